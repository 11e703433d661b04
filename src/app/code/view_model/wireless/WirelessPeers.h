#pragma once

#include "VnUsbDevice.h"

#include <QList>
#include <QObject>
#include <QString>

// What the Wi-Fi provisioning and network list models need beyond the registry: the USB
// device list, the network-camera configuration, the camera's SSID history over HID and
// the host network. GUI thread; the program's implementation forwards the services'
// signals.
class WirelessPeers : public QObject {
    Q_OBJECT
public:
    struct Validation {
        bool ok = false;
        int type = 6;  // 6: camera not in the registry, 8: no saved configuration
    };
    using QObject::QObject;

    virtual QList<VnUsbDevice> usbDevices() = 0;

    // Network-camera configuration.
    virtual bool connectedWithWireless(const QString& key, const QString& ssid, const QString& bssid,
                                       const QString& psk, bool isEncrypted, bool isSaved) = 0;
    virtual Validation canConnectWirelessWithoutPwd(const QString& key) = 0;
    virtual bool connectedWirelessWithoutPwd(const QString& key) = 0;
    virtual void updateConnStaByProductName(const QString& productName) = 0;
    virtual bool generateIsSameNetAsComputer(const QString& key) = 0;
    virtual void refreshIsSameNetAsComputer(const QString& key) = 0;
    virtual void cancelDisconnect(const QString& key) = 0;
    virtual void sendGetSsidHistory(const QString& key, const QString& ssid) = 0;

    // Host network.
    virtual QString hostWifiName() = 0;
    virtual bool isWiredConnected() = 0;
    virtual bool isNetworkReachable() = 0;
    virtual void getHostNetwork() = 0;
    virtual void setHostIsComputerUseWifi(bool use) = 0;
    virtual void setHostIsComputerWifiEncrypt(bool encrypted) = 0;

signals:
    void startDisconnecting(QString deviceKey);
    void finishDisconnecting(QString deviceKey);
    void wifiNameReady(QString ssid);
    void wifiEncryptReady(bool encrypted);
};
