#pragma once

#include "DeviceControlTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the device page's view models need beyond the registry: the USB manager, the
// network-camera configuration and link, the host network and the device controls.
// Lives on the GUI thread.
class DevicePagePeers : public QObject {
    Q_OBJECT
public:
    // The camera's network link object as the link layer holds it.
    struct NetLink {
        int state = 0;  // 6: connected and verified
        quint32 deviceIndex = 0;
    };
    // Whether a join with the saved credentials may start; type 6 or 8 when not.
    struct WirelessValidation {
        bool ok = false;
        int type = 6;
    };

    // USB manager: announces that the user removed this USB camera.
    virtual void removeUsbDeviceByIndex(quint32 index) = 0;
    // The product names of the cameras on the bus that the system gives no video device for.
    virtual QStringList videoLessDevices() const { return {}; }

    // Network cameras. A key without a link object gives none.
    virtual std::optional<NetLink> netLink(const QString& deviceKey) const = 0;
    virtual bool isSameNetAsComputer(const QString& deviceKey) const = 0;
    virtual bool isComputerUseWifi() const = 0;
    virtual WirelessValidation canConnectWirelessWithoutPwd(const QString& deviceKey) const = 0;
    virtual bool connectedWirelessWithoutPwd(const QString& deviceKey) = 0;
    virtual void disconnectNetDev(const QString& productName, const QString& deviceSn, const QString& deviceKey) = 0;

    // Device controls; an empty key stands for the controlled device.
    virtual void sendSetDeviceMode(const QString& deviceKey, int deviceMode) = 0;
    virtual void formatSdCard(const QString& deviceKey) = 0;

    // The global hub's camera count.
    virtual void announceDeviceCount(int count) = 0;

signals:
    void videoLessDevicesChanged();
    // A network-camera scan ended.
    void deviceScanEnd(qulonglong tid, bool autoFlag);
    // A device's answer to an SD-card format.
    void sdFormatted(QString deviceKey, RequestSta sta);
    // A factory reset finished.
    void resetFactoryResult(bool isSuccess, bool isRestart);
};
