// Recording state of the device view and the orientation of the controlled camera.
#include "TimeStrUtils.h"
#include "VnDeviceViewController.h"
#include "VnGlobalSignalSlot.h"

#include <QDebug>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

constexpr int kRecordClockMs = 1000;
constexpr int kDiskSpaceCheckMs = 5000;
// At most this many free bytes: no recording.
constexpr qint64 kMinFreeBytes = 2147483647;

}  // namespace

void VnDeviceViewController::initRecord()
{
    recordPath_ = models_->getOutputPath();
    connect(models_, &VnAppModels::sigUpdateRecordPath, this, [this](const QString& path) { recordPath_ = path; });
    recordClockTimer_ = new vn::ClockTimer(clock_, this);
    connect(recordClockTimer_, &vn::ClockTimer::timeout, this, &VnDeviceViewController::updateRecordingTime);
    diskSpaceTimer_ = new vn::ClockTimer(clock_, this);
    connect(diskSpaceTimer_, &vn::ClockTimer::timeout, this, &VnDeviceViewController::onDiskSpaceTick);
    segmentTimer_ = new vn::ClockTimer(clock_, this);
    connect(segmentTimer_, &vn::ClockTimer::timeout, this, &VnDeviceViewController::onSegmentTimeout);
}

void VnDeviceViewController::sureToggleRecording(bool start, bool, quint32 deviceIndex, bool isFollowControlled)
{
    if (start) {
        if (deviceIndex == 0)
            deviceIndex = controlledDeviceIndex_;
        setRecordDevicePair(deviceIndex, isFollowControlled);
        if (checkDiskSpace(recordPath_))
            return;
    }
    if (start == isRecording_)
        return;
    isRecording_ = start;
    emit sigToogleRecord(isRecording_);
    toogleModelRecord(start);
    recordingSeconds_ = 0;
    if (start) {
        emit sigRecordingTimeUpdated(TimeStrUtils::instance()->getRecordTimeStr(0));
        recordClockTimer_->start(kRecordClockMs);
        diskSpaceTimer_->start(kDiskSpaceCheckMs);
    } else {
        recordDeviceIndex_ = 0;
        isRecordFollowControlled_ = false;
        recordClockTimer_->stop();
        diskSpaceTimer_->stop();
    }
}

void VnDeviceViewController::setRecordDevicePairByOrder(bool isFollowControlled, int order)
{
    int oldOrder = -1;
    for (auto it = devicesMap_.constBegin(); it != devicesMap_.constEnd(); ++it)
        if (it->deviceIndex == recordDeviceIndex_) {
            oldOrder = int(it.key());
            break;
        }
    emit sigChangeRecordForCombox(isFollowControlled, order, oldOrder);
    if (isFollowControlled) {
        sureToggleRecording(true, false, controlledDeviceIndex_, true);
        return;
    }
    auto it = devicesMap_.constFind(quint32(order));
    if (it != devicesMap_.constEnd() && it->deviceSetting.isPresent)
        sureToggleRecording(true, false, it->deviceIndex, false);
}

void VnDeviceViewController::onSureRecordOrder(bool isFollowControlled, int order)
{
    if (!checkDiskSpace(recordPath_))
        setRecordDevicePairByOrder(isFollowControlled, order);
}

void VnDeviceViewController::onToggleIsRecord(bool isRecording)
{
    if (isRecording_) {
        sureToggleRecording(false, false, isRecording ? recordDeviceIndex_ : 0, true);
        return;
    }
    if (isRecording || checkDiskSpace(recordPath_))
        return;
    int oldOrder = -1;
    for (auto it = devicesMap_.constBegin(); it != devicesMap_.constEnd(); ++it)
        if (it->deviceIndex == recordDeviceIndex_) {
            oldOrder = int(it.key());
            break;
        }
    emit sigChangeRecordForCombox(true, 1, oldOrder);
    sureToggleRecording(true, false, controlledDeviceIndex_, true);
}

bool VnDeviceViewController::checkDiskSpace(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isDir()) {
        if (!isRecording_)
            emit VnGlobalSignalSlot::instance()->sigToOutSetting();
        return true;
    }
    const QStorageInfo storage(info.isRoot() ? info.absolutePath() : info.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady())
        return false;
    return storage.bytesFree() <= kMinFreeBytes;
}

void VnDeviceViewController::onDiskSpaceTick()
{
    if (checkDiskSpace(recordPath_)) {
        qDebug() << "停止";
        sureToggleRecording(false, false, 0, true);
    }
}

void VnDeviceViewController::toogleModelRecord(bool start)
{
    if (start) {
        const int minutes = models_->getRecordTime();
        qDebug() << "分段录制时长" << minutes;
        segmentTimer_->start(minutes * 60000);
    } else if (segmentTimer_->isActive()) {
        segmentTimer_->stop();
    }
}

void VnDeviceViewController::onSegmentTimeout()
{
    segmentTimer_->stop();
    toogleModelRecord(true);
}

void VnDeviceViewController::updateRecordingTime()
{
    ++recordingSeconds_;
    emit sigRecordingTimeUpdated(TimeStrUtils::instance()->getRecordTimeStr(recordingSeconds_));
}

void VnDeviceViewController::setRecordDevicePair(quint32 deviceIndex, bool isFollowControlled)
{
    const quint32 old = recordDeviceIndex_;
    emit sigChangeRecordForUI(deviceIndex, old, isFollowControlled);
    if (old != 0 && old != deviceIndex)
        emit sigChangeRecordDeviceId(deviceIndex, old);
    recordDeviceIndex_ = deviceIndex;
    isRecordFollowControlled_ = isFollowControlled;
}

void VnDeviceViewController::initUpgradeData()
{
    setPreviewedDeviceIndexList({});
    extendBaseView(false);
    emit sigWhiteBoardToggled(false);
    emit sigDeskModeToggled(false);
    emit sigGestureSwitchToggled(false);
    sureToggleRecording(false, false, recordDeviceIndex_, true);
    if (isVirtualCameraOpen_) {
        isVirtualCameraOpen_ = false;
        emit sigToogleVirtualCamera(false);
    }
}

void VnDeviceViewController::setIsOpenVirtualCamera(bool open)
{
    if (open == isVirtualCameraOpen_)
        return;
    isVirtualCameraOpen_ = open;
    emit sigToogleVirtualCamera(open);
}

void VnDeviceViewController::toggleToobarBtn(bool isToolBarMode)
{
    emit sigMainWindowVisible(!isToolBarMode);
    emit sigToogleToolBarVisible(isToolBarMode);
}

// ---- orientation ----

const VnDeviceViewConfig* VnDeviceViewController::controlledEntry() const
{
    for (const VnDeviceViewConfig& record : devicesMap_)
        if (record.deviceIndex == controlledDeviceIndex_)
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
        scenesMap_[activeSceneOrder_].devicesMap[key].setRotationType(RotationType(r));
    else
        models_->updateRotateValue(key, r);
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
        return scenesMap_[activeSceneOrder_].devicesMap[entry->deviceKey].getRotationType();
    return RotationType(models_->getRotateValue(entry->deviceKey));
}

bool VnDeviceViewController::controlledFlip(bool horizontal)
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return false;
    if (isSceneMode()) {
        const auto& record = scenesMap_[activeSceneOrder_].devicesMap[entry->deviceKey];
        return horizontal ? record.getHorizontalFlip() : record.getVerticalFlip();
    }
    return horizontal ? models_->getHorizontalFlip(entry->deviceKey) : models_->getVerticalFlip(entry->deviceKey);
}

void VnDeviceViewController::setControlledFlip(bool horizontal, bool value)
{
    const VnDeviceViewConfig* entry = controlledEntry();
    if (!entry)
        return;
    if (isSceneMode()) {
        auto& record = scenesMap_[activeSceneOrder_].devicesMap[entry->deviceKey];
        if (horizontal)
            record.setHorizontalFlip(value);
        else
            record.setVerticalFlip(value);
    } else if (horizontal) {
        models_->updateHorizontalFlip(entry->deviceKey, value);
    } else {
        models_->updateVerticalFlip(entry->deviceKey, value);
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
    scenesMap_[activeSceneOrder_].videoConfig = videoConfig_;
    saveScenesToJson(deviceViewPath_);
}
