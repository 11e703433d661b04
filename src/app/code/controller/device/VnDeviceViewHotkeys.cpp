// The keyboard hotkeys, the mediator's calibration requests, the whiteboard and desk
// flags of the controlled camera and the rules for switching resolution or screen mode.
#include "MediatorController.h"
#include "VnDeviceViewController.h"

#include <QDebug>

void VnDeviceViewController::bindHotKey()
{
    // "Large" widens the picture: one zoom step down; "Reduce" one step up.
    connect(view_.models, &VnAppModels::sigLarge, this, [this] { hotKeyUpdateUVCParam(FilterParamKey::Zoom, 1, 1); });
    connect(view_.models, &VnAppModels::sigReduce, this, [this] { hotKeyUpdateUVCParam(FilterParamKey::Zoom, 0, 1); });
    connect(view_.models, &VnAppModels::sigSwitchDevice, this, &VnDeviceViewController::setControlledDeviceByOrder);
    connect(view_.models, &VnAppModels::sigAi, this, &VnDeviceViewController::onAiHotkey);
    connect(view_.models, &VnAppModels::sigBoard, this, &VnDeviceViewController::onWhiteBoardHotkey);
    connect(view_.models, &VnAppModels::sigDesk, this, &VnDeviceViewController::onDeskModeHotkey);
    connect(view_.models, &VnAppModels::sigTripodMove, this,
            [this](CloudPlatformDirect direct) { onUpdateRelativePos(direct); });
    connect(view_.models, &VnAppModels::sigPosition, this, &VnDeviceViewController::onSwitchPresetPosForHotkey);
}

void VnDeviceViewController::initCalibrate()
{
    MediatorController* mediator = MediatorController::Instance();
    connect(mediator, &MediatorController::sigResetUVCParam, this, &VnDeviceViewController::resetUVCParam,
            Qt::UniqueConnection);
    connect(mediator, &MediatorController::sigRegetUVCParam, this, &VnDeviceViewController::getUvc,
            Qt::UniqueConnection);
}

VnDeviceViewConfig* VnDeviceViewController::controlledRecord()
{
    return view_.controlledDeviceIndex == 0 ? nullptr : view_.recordOf(view_.controlledDeviceIndex);
}

const VnDeviceViewConfig* VnDeviceViewController::controlledRecord() const
{
    return view_.controlledDeviceIndex == 0 ? nullptr : view_.recordOf(view_.controlledDeviceIndex);
}

bool VnDeviceViewController::getIsWhiteBoardActive() const
{
    const VnDeviceViewConfig* record = controlledRecord();
    return record && record->getWhiteBoardStatus();
}

bool VnDeviceViewController::getIsDeskModeActive() const
{
    const VnDeviceViewConfig* record = controlledRecord();
    return record && record->getDeskModeStatus();
}

bool VnDeviceViewController::getWhiteBoardActiveByDevice(quint32 deviceIndex) const
{
    const VnDeviceViewConfig* record = deviceIndex == 0 ? controlledRecord() : view_.recordOf(deviceIndex);
    return record && record->getWhiteBoardStatus();
}

bool VnDeviceViewController::getDeskModeActiveByDevice(quint32 deviceIndex) const
{
    const VnDeviceViewConfig* record = deviceIndex == 0 ? controlledRecord() : view_.recordOf(deviceIndex);
    return record && record->getDeskModeStatus();
}

void VnDeviceViewController::setWhiteBoardMode(bool automatic)
{
    if (VnDeviceViewConfig* record = controlledRecord())
        record->setWhiteBoardMode(automatic);
}

bool VnDeviceViewController::isWhiteBoardAuto() const
{
    const VnDeviceViewConfig* record = controlledRecord();
    return record && record->getWhiteBoardMode();
}

void VnDeviceViewController::setManualWhiteBoardData(const QVariant& data)
{
    if (VnDeviceViewConfig* record = controlledRecord())
        record->setManualWhiteBoardData(data);
}

void VnDeviceViewController::setDeskModeStatus(bool status)
{
    if (VnDeviceViewConfig* record = controlledRecord())
        record->setDeskModeStatus(status);
}

void VnDeviceViewController::setLastDeviceMode(DeviceMode mode)
{
    if (VnDeviceViewConfig* record = controlledRecord())
        record->setLastDeviceMode(mode);
}

void VnDeviceViewController::restoreLastDeviceMode()
{
    const VnDeviceViewConfig* record = controlledRecord();
    if (record && record->getLastDeviceMode() == DeviceMode(1))
        onSetActiveDeviceMode(DeviceMode(1), 0);
}

bool VnDeviceViewController::isEnableToSwitchResolution() const
{
    if (getIsRecording() || getIsOpenVirtualCamera())
        return false;
    return !getIsWhiteBoardActive() && !getIsDeskModeActive();
}

bool VnDeviceViewController::isEnableToSwitchScreenMode() const
{
    return !getIsOpenVirtualCamera() && !getIsRecording();
}
