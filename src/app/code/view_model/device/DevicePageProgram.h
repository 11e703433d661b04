#pragma once

#include "DevicePagePeers.h"

// The device page's peers in the running program: the USB manager, the network-camera
// services, the device controls and the global hub. GUI thread.
class DevicePageProgramPeers final : public DevicePagePeers {
    Q_OBJECT
public:
    DevicePageProgramPeers();

    void removeUsbDeviceByIndex(quint32 index) override;
    QStringList videoLessDevices() const override;
    std::optional<NetLink> netLink(const QString& deviceKey) const override;
    bool isSameNetAsComputer(const QString& deviceKey) const override;
    bool isComputerUseWifi() const override;
    WirelessValidation canConnectWirelessWithoutPwd(const QString& deviceKey) const override;
    bool connectedWirelessWithoutPwd(const QString& deviceKey) override;
    void disconnectNetDev(const QString& productName, const QString& deviceSn, const QString& deviceKey) override;
    void sendSetDeviceMode(const QString& deviceKey, int deviceMode) override;
    void formatSdCard(const QString& deviceKey) override;
    void announceDeviceCount(int count) override;
};
