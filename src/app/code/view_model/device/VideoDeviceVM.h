#pragma once

#include "DevicePagePeers.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

class VideoDeviceManage;

namespace vn {
class ClockTimer;
}

// The camera list of the device page: the configured cameras as display records in
// display order, the hand-over of the user's choice of camera to the registry, drag
// reordering, removing and disconnecting, and the switches between USB and Wi-Fi.
// GUI thread only; never talks to a device.
class VideoDeviceVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(QList<QJsonObject> deviceGroupData READ getDeviceGroupData NOTIFY deviceListChanged)
    Q_PROPERTY(QString controlledDeviceKey READ controlledDeviceKey NOTIFY deviceKeyChanged)
    // The cameras on the bus without a usable video device (product names): they get no tile.
    Q_PROPERTY(QStringList videoLessDevices READ videoLessDevices NOTIFY videoLessDevicesChanged)
public:
    static constexpr int kRefreshGuardMs = 15000;

    VideoDeviceVM(VideoDeviceManage* registry, DevicePagePeers* peers, vn::Clock clock = {}, QObject* parent = nullptr);
    ~VideoDeviceVM() override;

    int deviceCount() const;
    QString controlledDeviceKey() const { return controlledDeviceKey_; }
    QStringList videoLessDevices() const;
    // The display order chosen by drag (keys of the cameras online at the last drop).
    QStringList displayOrder() const { return displayOrder_; }
    // The reconnect waiting for a scan or a verification; empty when none.
    QString pendingReconnectKey() const { return pendingKey_; }

    Q_INVOKABLE void changeControlledDeviceKey(const QString& key);
    Q_INVOKABLE void removeDevice(const QString& key);
    Q_INVOKABLE void moveDeviceBefore(const QString& movingKey, const QString& referenceKey);
    Q_INVOKABLE void toggleConnectedType(const QString& deviceKey);
    Q_INVOKABLE void toggleToWireless(const QString& deviceKey, ConnectedType connectedType);
    Q_INVOKABLE bool sureSwitchToUsb(const QString& deviceKey);
    Q_INVOKABLE void refreshConnect(const QString& deviceKey);
    Q_INVOKABLE void disConnect(const QString& deviceKey);
    Q_INVOKABLE QList<QJsonObject> getDeviceGroupData() const;
    Q_INVOKABLE bool findDeviceIsNetConfiged(const QString& deviceKey);
    Q_INVOKABLE bool findIsComputerUseWifi();

    // A camera enumerated under its chip's boot-loader ids: it waits for a firmware upgrade
    // and offers nothing else.
    static bool isUpgradeModeDevice(const VideoDeviceInfo& device);
    // The model's name of such a camera (it reports none itself), from its flash's product id.
    static QString upgradeModeModelName(const VideoDeviceInfo& device);

signals:
    void deviceCountChanged();
    void deviceListChanged();
    void deviceKeyChanged();
    void videoLessDevicesChanged();
    void sigShowUsbNotConnectedDlg(QString deviceKey);
    void sigShowUsbConnectedDlg(QString deviceKey);
    void sigShowWirelessConnectTipsDlg(QString deviceKey);

private slots:
    void onDeviceListSizeChanged();
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {QString(), 0});
    void onIsNeedUpdateFirewareChanged(QString deviceKey, bool isNeedUpdate);
    void onUsbDeviceAdded(QString deviceKey, ConnectedSta sta, ConnectedType connectedType, bool isWirelessDev);
    void onRefreshScanEnd(qulonglong tid, bool autoFlag);
    void onRefreshGuardTimeout();

private:
    QList<VideoDeviceInfo> inDisplayOrder(const QList<VideoDeviceInfo>& devices) const;
    static QJsonObject displayRecord(const VideoDeviceInfo& device, const QString& name);
    void report(const QString& deviceKey, bool isConnected, int type, quint32 deviceIndex = 0);
    void scanThenConnect(const QString& deviceKey, ConnectedType connectedType);
    void endPendingReconnect();

    VideoDeviceManage* registry_;
    DevicePagePeers* peers_;
    QString controlledDeviceKey_;
    QStringList displayOrder_;
    QString pendingKey_;
    ConnectedType pendingType_ = ConnectedType(0);
    vn::ClockTimer* guardTimer_ = nullptr;
    QMetaObject::Connection scanEndConnection_;
};
