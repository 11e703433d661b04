#pragma once

#include "FirmwareUpgradePeers.h"

// The upgrade entry points of the running program: the HID configuration service.
class FirmwareUpgradeProgramPeers final : public FirmwareUpgradePeers {
    Q_OBJECT
public:
    FirmwareUpgradeProgramPeers();
    bool upgradeFirmware(const QString& deviceKey) override;
    bool upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath) override;
    bool upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath) override;
    void cancelUpgrade(const QString& deviceKey) override;

private:
    void connectService();
    bool connected_ = false;
};
