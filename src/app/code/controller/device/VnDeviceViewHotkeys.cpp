// The keyboard hotkeys, the mediator's calibration requests, the whiteboard and desk
// flags of the controlled camera and the rules for switching resolution or screen mode.
#include "VnDeviceViewHotkeys.h"

#include "MediatorController.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewPtz.h"
#include "VnDeviceViewRecording.h"

#include <QDebug>

// To be called once: these connections are not unique, so a second call would make each key act
// twice. The controller is the context object of all of them, so they end when it is destroyed.
void VnDeviceViewHotkeys::bindHotKey()
{
    // "Large" widens the picture: one zoom step down; "Reduce" one step up.
    QObject::connect(view_.models, &VnAppModels::sigLarge, &view_.front,
                     [front = &view_.front] { front->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 1, 1); });
    QObject::connect(view_.models, &VnAppModels::sigReduce, &view_.front,
                     [front = &view_.front] { front->hotKeyUpdateUVCParam(FilterParamKey::Zoom, 0, 1); });
    QObject::connect(view_.models, &VnAppModels::sigSwitchDevice, &view_.front,
                     &VnDeviceViewController::setControlledDeviceByOrder);
    QObject::connect(view_.models, &VnAppModels::sigAi, &view_.front, &VnDeviceViewController::onAiHotkey);
    QObject::connect(view_.models, &VnAppModels::sigBoard, &view_.front, &VnDeviceViewController::onWhiteBoardHotkey);
    QObject::connect(view_.models, &VnAppModels::sigDesk, &view_.front, &VnDeviceViewController::onDeskModeHotkey);
    // The lambda captures this object while the connection lives as long as the controller, so
    // this object must not be destroyed before the controller.
    QObject::connect(view_.models, &VnAppModels::sigTripodMove, &view_.front,
                     [this](CloudPlatformDirect direct) { ptz_.onUpdateRelativePos(direct); });
    QObject::connect(view_.models, &VnAppModels::sigPosition, &view_.front,
                     &VnDeviceViewController::onSwitchPresetPosForHotkey);
}

// Unlike bindHotKey this may be called again: Qt::UniqueConnection refuses a duplicate, which
// works here because the slots are member functions and not lambdas.
void VnDeviceViewHotkeys::initCalibrate()
{
    MediatorController* mediator = MediatorController::Instance();
    QObject::connect(mediator, &MediatorController::sigResetUVCParam, &view_.front,
                     &VnDeviceViewController::resetUVCParam, Qt::UniqueConnection);
    QObject::connect(mediator, &MediatorController::sigRegetUVCParam, &view_.front, &VnDeviceViewController::getUvc,
                     Qt::UniqueConnection);
}

// Index 0 selects the controlled camera's record, any other index that camera's own. No record
// counts as not active.
bool VnDeviceViewHotkeys::whiteBoardActive(quint32 deviceIndex) const
{
    const VnDeviceViewConfig* record = deviceIndex == 0 ? view_.controlledRecord() : view_.recordOf(deviceIndex);
    return record && record->getWhiteBoardStatus();
}

bool VnDeviceViewHotkeys::deskModeActive(quint32 deviceIndex) const
{
    const VnDeviceViewConfig* record = deviceIndex == 0 ? view_.controlledRecord() : view_.recordOf(deviceIndex);
    return record && record->getDeskModeStatus();
}

void VnDeviceViewHotkeys::setWhiteBoardMode(bool automatic)
{
    if (VnDeviceViewConfig* record = view_.controlledRecord())
        record->setWhiteBoardMode(automatic);
}

bool VnDeviceViewHotkeys::isWhiteBoardAuto() const
{
    const VnDeviceViewConfig* record = view_.controlledRecord();
    return record && record->getWhiteBoardMode();
}

void VnDeviceViewHotkeys::setManualWhiteBoardData(const QVariant& data)
{
    if (VnDeviceViewConfig* record = view_.controlledRecord())
        record->setManualWhiteBoardData(data);
}

// Only sets the flag in the record. isEnableToSwitchResolution consults it through
// deskModeActive(0).
void VnDeviceViewHotkeys::setDeskModeStatus(bool status)
{
    if (VnDeviceViewConfig* record = view_.controlledRecord())
        record->setDeskModeStatus(status);
}

void VnDeviceViewHotkeys::setLastDeviceMode(DeviceMode mode)
{
    if (VnDeviceViewConfig* record = view_.controlledRecord())
        record->setLastDeviceMode(mode);
}

// Only mode 1 is restored; with another last mode, or without a controlled record, the camera is
// left as it is.
void VnDeviceViewHotkeys::restoreLastDeviceMode()
{
    const VnDeviceViewConfig* record = view_.controlledRecord();
    if (record && record->getLastDeviceMode() == DeviceMode(1))
        ptz_.onSetActiveDeviceMode(DeviceMode(1), 0);
}

bool VnDeviceViewHotkeys::isEnableToSwitchResolution() const
{
    // Checked first, as these two forbid the switch whatever the whiteboard and desk flags say.
    if (recording_.isRecording() || recording_.isVirtualCameraOpen())
        return false;
    // Without a controlled record both flags read false, so the switch is then allowed.
    return !whiteBoardActive(0) && !deskModeActive(0);
}

// Whiteboard and desk mode play no part here: with desk mode on and nothing recording or virtual,
// the screen mode may change while the resolution may not.
bool VnDeviceViewHotkeys::isEnableToSwitchScreenMode() const
{
    return !recording_.isVirtualCameraOpen() && !recording_.isRecording();
}
