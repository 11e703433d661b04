#include "Lut3dCdcManage.h"

#include "VnDeviceUpgradeManager.h"

#include <QDebug>

Lut3dCdcManage* Lut3dCdcManage::Instance()
{
    static Lut3dCdcManage instance(VnDeviceUpgradeManager::Instance());
    return &instance;
}

Lut3dCdcManage::Lut3dCdcManage(VnDeviceUpgradeManager* upgrade, UsbLut3dCdcCtrl::LinkFactory factory, QObject* parent)
    : QObject(parent), link_(std::move(factory))
{
    connect(&link_, &UsbLut3dCdcCtrl::sigOpenResult, this, &Lut3dCdcManage::sigOpenResult);
    connect(&link_, &UsbLut3dCdcCtrl::sigSimpleHslRecv, this, &Lut3dCdcManage::sigSimpleHslRecv);
    connect(&link_, &UsbLut3dCdcCtrl::sigWriteFailed, this, &Lut3dCdcManage::sigWriteFailed);
    if (upgrade)
        connect(upgrade, &VnDeviceUpgradeManager::sigStartOrDone, this, &Lut3dCdcManage::onUpgradeStartOrDone);
}

void Lut3dCdcManage::onUpgradeStartOrDone(bool started)
{
    upgrading_ = started;
    if (!started)
        return;
    qInfo() << "[Lut3dCdcManage] upgrade started, release cdc for firmware upgrade";
    link_.close();
}

void Lut3dCdcManage::open(const VnUsbDevice& device)
{
    if (upgrading_) {
        qWarning() << "[Lut3dCdcManage] open rejected: firmware upgrade in progress";
        emit sigOpenResult(false);
        return;
    }
    link_.open(device);
}
