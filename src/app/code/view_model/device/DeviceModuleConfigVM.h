#pragma once

#include "DeviceModuleConfig.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <utility>

class VideoDeviceManage;

// Which tabs and setting modules the device page shows for the controlled camera: the
// full module tree, filtered by the camera's model. GUI thread only.
class DeviceModuleConfigVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QList<QVariantMap> controlledDeviceModules READ controlledDeviceModules NOTIFY controlledDeviceModulesChanged)
public:
    // tree: the full module tree, copied once.
    DeviceModuleConfigVM(VideoDeviceManage* registry, QList<DeviceModuleConfig> tree, QObject* parent = nullptr);

    QList<QVariantMap> controlledDeviceModules() const { return controlledDeviceModules_; }

    // The nodes that support the model, each with its supported children; the
    // connection state does not change the answer.
    Q_INVOKABLE QList<QVariantMap> getModulesByDeviceType(const QList<DeviceModuleConfig>& modules,
                                                          DeviceType currentDeviceType,
                                                          ConnectedSta connectedSta) const;

    void setControlledDeviceModules(const QList<QVariantMap>& modules);

signals:
    void controlledDeviceModulesChanged();

private slots:
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {QString(), 0});
    void onDeviceUpdated(QString deviceKey, VideoDeviceInfo newDevice, VideoDeviceInfo oldDevice);
    void onDeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType connectedType,
                                     quint32 deviceIndex);

private:
    void refresh(DeviceType type, ConnectedSta sta);

    VideoDeviceManage* registry_;
    QList<DeviceModuleConfig> fullTree_;
    QList<QVariantMap> controlledDeviceModules_;
};
