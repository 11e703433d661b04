#include "Lut3dCdcManage.h"

#include "VnDeviceUpgradeManager.h"

#include <QDebug>

namespace {

Lut3dCdcManage* makeColourLink()
{
    return new Lut3dCdcManage(VnDeviceUpgradeManager::Instance());
}

constinit vn::Installed<Lut3dCdcManage> g_installed{"Lut3dCdcManage", &makeColourLink};

}  // namespace

Lut3dCdcManage* Lut3dCdcManage::Instance()
{
    return g_installed.get();
}

vn::Installed<Lut3dCdcManage>& Lut3dCdcManage::installed()
{
    return g_installed;
}

Lut3dCdcManage::Lut3dCdcManage(VnDeviceUpgradeManager* upgrade, UsbLut3dCdcCtrl::LinkFactory factory, QObject* parent)
    : QObject(parent), upgrade_(upgrade), link_(std::move(factory))
{
    connect(&link_, &UsbLut3dCdcCtrl::sigOpenResult, this, &Lut3dCdcManage::sigOpenResult);
    connect(&link_, &UsbLut3dCdcCtrl::sigSimpleHslRecv, this, &Lut3dCdcManage::sigSimpleHslRecv);
    connect(&link_, &UsbLut3dCdcCtrl::sigWriteFailed, this, &Lut3dCdcManage::sigWriteFailed);
    if (upgrade) {
        connect(upgrade, &VnDeviceUpgradeManager::sigStartOrDone, this, &Lut3dCdcManage::onUpgradeStartOrDone);
        // Queued: the last controller reports its end from inside its destruction.
        connect(upgrade, &VnDeviceUpgradeManager::sigControllersGone, this, &Lut3dCdcManage::onUpgradeControllersGone,
                Qt::QueuedConnection);
    }
}

void Lut3dCdcManage::onUpgradeStartOrDone(bool started)
{
    upgrading_ = started;
    pendingOpen_.reset();
    if (!started) {
        // The upgrade's own link holds the port until its controller is destroyed.
        portHeldByUpgrade_ = upgrade_ && upgrade_->hasLiveController();
        return;
    }
    portHeldByUpgrade_ = false;
    qInfo() << "[Lut3dCdcManage] upgrade started, release cdc for firmware upgrade";
    link_.close();
}

void Lut3dCdcManage::onUpgradeControllersGone()
{
    if (upgrading_ || !portHeldByUpgrade_)
        return;
    portHeldByUpgrade_ = false;
    if (!pendingOpen_)
        return;
    const VnUsbDevice device = *pendingOpen_;
    pendingOpen_.reset();
    qInfo() << "[Lut3dCdcManage] upgrade released the port, open cdc";
    link_.open(device);
}

void Lut3dCdcManage::open(const VnUsbDevice& device)
{
    if (upgrading_) {
        qWarning() << "[Lut3dCdcManage] open rejected: firmware upgrade in progress";
        emit sigOpenResult(false);
        return;
    }
    if (portHeldByUpgrade_) {
        qInfo() << "[Lut3dCdcManage] open waits for the upgrade to release the port";
        pendingOpen_ = device;
        return;
    }
    link_.open(device);
}

void Lut3dCdcManage::close()
{
    pendingOpen_.reset();
    link_.close();
}
