// The orientation of the controlled camera (rotation and flips) and the tool bar mode.
#include "VnDeviceViewOrientation.h"

#include "VnDeviceViewController.h"

void VnDeviceViewOrientation::toggleToobarBtn(bool isToolBarMode)
{
    view_.tell(&VnDeviceViewController::sigMainWindowVisible, !isToolBarMode);
    view_.tell(&VnDeviceViewController::sigToogleToolBarVisible, isToolBarMode);
}

const VnDeviceViewConfig* VnDeviceViewOrientation::controlledEntry() const
{
    return view_.recordOf(view_.controlledDeviceIndex);
}

void VnDeviceViewOrientation::setRotation(const ViewMutexType& type, bool save)
{
    int r = int(getSceneRotationType());
    if (type == ViewMutexType::RotateClockwise) {
        r = r == 3 ? 0 : r + 1;
        view_.tell(&VnDeviceViewController::sigClockwiseBtn);
    } else if (type == ViewMutexType::RotateAnticlockwise) {
        r = r == 0 ? 3 : r - 1;
        view_.tell(&VnDeviceViewController::sigAnticlockwiseBtn);
    }
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return;
    const QString key = entry->deviceKey;
    if (view_.front.isSceneMode())
        view_.scenesMap[view_.activeSceneOrder].devicesMap[key].setRotationType(RotationType(r));
    else
        view_.models->updateRotateValue(key, r);
    if (save)
        view_.storeVideoConfigInActiveScene();
}

void VnDeviceViewOrientation::initVideoConfig()
{
    setRotation(ViewMutexType::RotateAnticlockwise, false);
    setRotation(ViewMutexType::RotateClockwise, false);
}

RotationType VnDeviceViewOrientation::getSceneRotationType()
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return RotationType::None;
    if (view_.front.isSceneMode())
        return view_.scenesMap[view_.activeSceneOrder].devicesMap[entry->deviceKey].getRotationType();
    return RotationType(view_.models->getRotateValue(entry->deviceKey));
}

bool VnDeviceViewOrientation::controlledFlip(bool horizontal)
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return false;
    if (view_.front.isSceneMode()) {
        const auto& record = view_.scenesMap[view_.activeSceneOrder].devicesMap[entry->deviceKey];
        return horizontal ? record.getHorizontalFlip() : record.getVerticalFlip();
    }
    return horizontal ? view_.models->getHorizontalFlip(entry->deviceKey)
                      : view_.models->getVerticalFlip(entry->deviceKey);
}

void VnDeviceViewOrientation::setControlledFlip(bool horizontal, bool value)
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return;
    if (view_.front.isSceneMode()) {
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
    view_.storeVideoConfigInActiveScene();
}
