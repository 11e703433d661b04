#pragma once

#include "WirelessPeers.h"

// The Wi-Fi models' peers in the running program: the USB manager, the network-camera
// configuration, the HID configuration, the host network and the global hub.
class WirelessProgramPeers final : public WirelessPeers {
    Q_OBJECT
public:
    WirelessProgramPeers();

    QList<VnUsbDevice> usbDevices() override;
    bool connectedWithWireless(const QString& key, const QString& ssid, const QString& bssid, const QString& psk,
                               bool isEncrypted, bool isSaved) override;
    Validation canConnectWirelessWithoutPwd(const QString& key) override;
    bool connectedWirelessWithoutPwd(const QString& key) override;
    void updateConnStaByProductName(const QString& productName) override;
    bool generateIsSameNetAsComputer(const QString& key) override;
    void refreshIsSameNetAsComputer(const QString& key) override;
    void cancelDisconnect(const QString& key) override;
    void sendGetSsidHistory(const QString& key, const QString& ssid) override;
    QString hostWifiName() override;
    bool isWiredConnected() override;
    bool isNetworkReachable() override;
    void getHostNetwork() override;
    void setHostIsComputerUseWifi(bool use) override;
    void setHostIsComputerWifiEncrypt(bool encrypted) override;
};
