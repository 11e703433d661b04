#pragma once

#include "DeviceMicPeers.h"
#include "DeviceType.h"
#include "ListItemConfig.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>
#include <utility>

class VideoDeviceManage;

// The microphone part of the device settings page: the controlled device's microphone
// state as JSON, the input choices of the wireless models, the live input level while an
// audio panel is on screen, and the user's microphone changes. GUI thread.
class DeviceMicInfoVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ListItemConfig*> deviceMicOptions READ deviceMicOptions WRITE setDeviceMicOptions NOTIFY
                   deviceMicOptionsChanged)
    Q_PROPERTY(QJsonObject deviceMicInfo READ deviceMicInfo WRITE setDeviceMicInfo NOTIFY deviceMicInfoChanged)
    Q_PROPERTY(int micLevel READ micLevel WRITE setMicLevel NOTIFY micLevelChanged)
public:
    // peers outlives the view model. connectHub: also follow the language manager and the
    // global hub's level reports (the registry's signals are always followed).
    DeviceMicInfoVM(VideoDeviceManage* registry, DeviceMicPeers* peers, bool connectHub = true,
                    QObject* parent = nullptr);
    ~DeviceMicInfoVM() override;

    QList<ListItemConfig*> deviceMicOptions() const { return deviceMicOptions_; }
    void setDeviceMicOptions(const QList<ListItemConfig*>& value);
    QJsonObject deviceMicInfo() const { return deviceMicInfo_; }
    void setDeviceMicInfo(const QJsonObject& value);
    int micLevel() const { return micLevel_; }
    void setMicLevel(int value);

    Q_INVOKABLE void setAudioPanelVisible(QObject* panel, bool visible);
    Q_INVOKABLE void changeActiveDeviceMic(const QString& deviceKey, int type);
    Q_INVOKABLE void changeDeviceMicGain(const QString& deviceKey, float val);
    Q_INVOKABLE void changeDeviceVolume(const QString& deviceKey, int val);
    Q_INVOKABLE void changeIsAutoGain(const QString& deviceKey, bool isAgc);
    Q_INVOKABLE void toggleMicIsMute(const QString& deviceKey);

    void initDeviceMicOptions();
    void filterDeviceMicOptions(DeviceType type);
    void applyAudioPanelVisible(bool visible);
    int visiblePanelCount() const { return int(panels_.size()); }

public slots:
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {QString(), 0});
    void onDeviceMicInfoChanged(const QString& deviceKey, std::optional<DeviceMicInfo> info);
    void retranslateOptions();
    void onVolumeChanged(uint micDeviceIndex, int leftVolume, int rightVolume);
    void onAudioPanelDestroyed(QObject* panel);

signals:
    void deviceMicOptionsChanged(QList<ListItemConfig*> value);
    void deviceMicInfoChanged(QJsonObject value);
    void micLevelChanged(int value);

private:
    VideoDeviceManage* registry_;
    DeviceMicPeers* peers_;
    QList<ListItemConfig*> deviceMicOptions_;
    QJsonObject deviceMicInfo_;
    int micLevel_ = 0;
    // The last panel hid and turned the level monitor off: reports are dropped until one shows.
    bool monitorOffByPanels_ = false;
    QList<ListItemConfig*> fullOptions_;
    // Items of replaced lists, freed once no published list holds them.
    QList<ListItemConfig*> retired_;
    quint32 deviceIndex_ = 0;
    QSet<QObject*> panels_;
};
