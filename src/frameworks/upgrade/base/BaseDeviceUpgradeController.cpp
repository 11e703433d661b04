/*
 * Shared start and end of a controller's life: the state type is registered so queued signals can
 * carry it.
 */
#include "BaseDeviceUpgradeController.h"

BaseDeviceUpgradeController::BaseDeviceUpgradeController(QObject* parent) : LineTaskObjet(parent)
{
    qRegisterMetaType<UpgradeState>("UpgradeState");
}

BaseDeviceUpgradeController::~BaseDeviceUpgradeController()
{
    // Connections go first, so receivers hear nothing from the cleanup.
    disconnect();
    if (upgradeModel_)
        upgradeModel_->cleanSendFile();
}

bool BaseDeviceUpgradeController::initUpgradeModel(VnUpgradeInfoModel* model)
{
    upgradeModel_ = model;
    return true;
}

void BaseDeviceUpgradeController::stopUpgradeComplete()
{
    emit sigReadyReleaseSelf();
}
