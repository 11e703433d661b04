// The orientation of the controlled camera (rotation and flips), the upgrade's reset of
// the view and the tool bar mode.
#include "VnDeviceViewController.h"

void VnDeviceViewController::initUpgradeData()
{
    setPreviewedDeviceIndexList({});
    extendBaseView(false);
    emit sigWhiteBoardToggled(false);
    emit sigDeskModeToggled(false);
    emit sigGestureSwitchToggled(false);
    recording_->sureToggleRecording(false, recording_->recordDeviceIndex(), true);
    recording_->setIsOpenVirtualCamera(false);
}

void VnDeviceViewController::toggleToobarBtn(bool isToolBarMode)
{
    emit sigMainWindowVisible(!isToolBarMode);
    emit sigToogleToolBarVisible(isToolBarMode);
}

const VnDeviceViewConfig* VnDeviceViewController::controlledEntry() const
{
    for (const VnDeviceViewConfig& record : view_.devicesMap)
        if (record.deviceIndex == view_.controlledDeviceIndex)
            return &record;
    return nullptr;
}

void VnDeviceViewController::setRotation(const ViewMutexType& type, bool save)
{
    int r = int(getSceneRotationType());
    if (type == ViewMutexType::RotateClockwise) {
        r = r == 3 ? 0 : r + 1;
        emit sigClockwiseBtn();
    } else if (type == ViewMutexType::RotateAnticlockwise) {
        r = r == 0 ? 3 : r - 1;
        emit sigAnticlockwiseBtn();
    }
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return;
    const QString key = entry->deviceKey;
    if (isSceneMode())
        view_.scenesMap[view_.activeSceneOrder].devicesMap[key].setRotationType(RotationType(r));
    else
        view_.models->updateRotateValue(key, r);
    if (save)
        saveVideoConfig();
}

void VnDeviceViewController::initVideoConfig()
{
    setRotation(ViewMutexType::RotateAnticlockwise, false);
    setRotation(ViewMutexType::RotateClockwise, false);
}

RotationType VnDeviceViewController::getSceneRotationType()
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return RotationType::None;
    if (isSceneMode())
        return view_.scenesMap[view_.activeSceneOrder].devicesMap[entry->deviceKey].getRotationType();
    return RotationType(view_.models->getRotateValue(entry->deviceKey));
}

bool VnDeviceViewController::controlledFlip(bool horizontal)
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return false;
    if (isSceneMode()) {
        const auto& record = view_.scenesMap[view_.activeSceneOrder].devicesMap[entry->deviceKey];
        return horizontal ? record.getHorizontalFlip() : record.getVerticalFlip();
    }
    return horizontal ? view_.models->getHorizontalFlip(entry->deviceKey)
                      : view_.models->getVerticalFlip(entry->deviceKey);
}

void VnDeviceViewController::setControlledFlip(bool horizontal, bool value)
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return;
    if (isSceneMode()) {
        auto& record = view_.scenesMap[view_.activeSceneOrder].devicesMap[entry->deviceKey];
        if (horizontal)
            record.setHorizontalFlip(value);
        else
            record.setVerticalFlip(value);
    } else if (horizontal) {
        view_.models->updateHorizontalFlip(entry->deviceKey, value);
    } else {
        view_.models->updateVerticalFlip(entry->deviceKey, value);
    }
    saveVideoConfig();
}

bool VnDeviceViewController::getIsHorizontalFlip()
{
    return controlledFlip(true);
}

bool VnDeviceViewController::getIsVerticalFlip()
{
    return controlledFlip(false);
}

void VnDeviceViewController::setIsHorizontalFlip(bool value)
{
    setControlledFlip(true, value);
}

void VnDeviceViewController::setIsVerticalFlip(bool value)
{
    setControlledFlip(false, value);
}

void VnDeviceViewController::saveVideoConfig()
{
    view_.scenesMap[view_.activeSceneOrder].videoConfig = view_.videoConfig;
    saveScenesToJson(view_.deviceViewPath);
}
