/*
 * Forwards upgrade requests to the HID configuration service and passes the service's signals on
 * as its own. Because the service may appear later than this object, the constructor and each
 * request try to join its signals, and the first try that finds the service does it for good.
 */
#include "FirmwareUpgradeProgram.h"

#include "HidConfigManage.h"

FirmwareUpgradeProgramPeers::FirmwareUpgradeProgramPeers()
{
    // The HID configuration service starts after the view models: its reports are joined
    // when it exists, at the latest with the first request.
    connectService();
}

void FirmwareUpgradeProgramPeers::connectService()
{
    HidConfigManage* hid = HidConfigManage::Instance();
    // Without the flag each further request would connect again, and every report would then
    // arrive several times.
    if (!hid || connected_)
        return;
    connected_ = true;
    connect(hid, &HidConfigManage::sigUpgradeProgressChanged, this, &FirmwareUpgradePeers::upgradeProgressChanged);
    // The status enum is turned into a plain int here because the peer interface's signal carries
    // an int.
    connect(hid, &HidConfigManage::sigUpgradeStatusChanged, this,
            [this](const QString& key, HidUpgradeStatus status) { emit upgradeStatusChanged(key, int(status)); });
    connect(hid, &HidConfigManage::sigUpgradeFailed, this, &FirmwareUpgradePeers::upgradeFailed);
    connect(hid, &HidConfigManage::sigFailedUpgradeStaDuaringUpgrade, this,
            &FirmwareUpgradePeers::failedUpgradeDuringUpgrade);
}

bool FirmwareUpgradeProgramPeers::upgradeFirmware(const QString& deviceKey)
{
    connectService();
    HidConfigManage* hid = HidConfigManage::Instance();
    // With no service the answer is false, which callers treat like an upgrade the framework
    // refused.
    return hid && hid->upgradeFirmware(deviceKey);
}

bool FirmwareUpgradeProgramPeers::upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath)
{
    connectService();
    HidConfigManage* hid = HidConfigManage::Instance();
    return hid && hid->upgradeFirmwareOffline(deviceKey, filePath);
}

bool FirmwareUpgradeProgramPeers::upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath)
{
    connectService();
    HidConfigManage* hid = HidConfigManage::Instance();
    return hid && hid->upgradeFirmwareOfflineDir(deviceKey, dirPath);
}

void FirmwareUpgradeProgramPeers::cancelUpgrade(const QString& deviceKey)
{
    connectService();
    if (HidConfigManage* hid = HidConfigManage::Instance())
        hid->cancelUpgrade(deviceKey);
}
