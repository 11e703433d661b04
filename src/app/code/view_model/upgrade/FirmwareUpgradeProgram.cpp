#include "FirmwareUpgradeProgram.h"

#include "HidConfigManage.h"

FirmwareUpgradeProgramPeers::FirmwareUpgradeProgramPeers()
{
    HidConfigManage* hid = HidConfigManage::Instance();
    connect(hid, &HidConfigManage::sigUpgradeProgressChanged, this, &FirmwareUpgradePeers::upgradeProgressChanged);
    connect(hid, &HidConfigManage::sigUpgradeStatusChanged, this,
            [this](const QString& key, HidUpgradeStatus status) { emit upgradeStatusChanged(key, int(status)); });
    connect(hid, &HidConfigManage::sigFailedUpgradeStaDuaringUpgrade, this,
            &FirmwareUpgradePeers::failedUpgradeDuringUpgrade);
}

bool FirmwareUpgradeProgramPeers::upgradeFirmware(const QString& deviceKey)
{
    return HidConfigManage::Instance()->upgradeFirmware(deviceKey);
}

bool FirmwareUpgradeProgramPeers::upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath)
{
    return HidConfigManage::Instance()->upgradeFirmwareOffline(deviceKey, filePath);
}

bool FirmwareUpgradeProgramPeers::upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath)
{
    return HidConfigManage::Instance()->upgradeFirmwareOfflineDir(deviceKey, dirPath);
}

void FirmwareUpgradeProgramPeers::cancelUpgrade(const QString& deviceKey)
{
    HidConfigManage::Instance()->cancelUpgrade(deviceKey);
}
