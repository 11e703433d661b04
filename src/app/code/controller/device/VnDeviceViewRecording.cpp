// Recording state of the device view.
#include "VnDeviceViewRecording.h"

#include "TimeStrUtils.h"
#include "VnClockTimer.h"
#include "VnDeviceViewController.h"
#include "VnGlobalSignalSlot.h"

#include <QDebug>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

constexpr int kRecordClockMs = 1000;
constexpr int kDiskSpaceCheckMs = 5000;
// At most this many free bytes: no recording.
constexpr qint64 kMinFreeBytes = 2147483647;

}  // namespace

void VnDeviceViewRecording::initRecord()
{
    VnDeviceViewController* front = &view_.front;
    recordPath_ = view_.models->getOutputPath();
    QObject::connect(view_.models, &VnAppModels::sigUpdateRecordPath, front,
                     [this](const QString& path) { recordPath_ = path; });
    recordClockTimer_ = new vn::ClockTimer(view_.clock, front);
    QObject::connect(recordClockTimer_, &vn::ClockTimer::timeout, front, &VnDeviceViewController::updateRecordingTime);
    diskSpaceTimer_ = new vn::ClockTimer(view_.clock, front);
    QObject::connect(diskSpaceTimer_, &vn::ClockTimer::timeout, front, [this] { onDiskSpaceTick(); });
    segmentTimer_ = new vn::ClockTimer(view_.clock, front);
    QObject::connect(segmentTimer_, &vn::ClockTimer::timeout, front, [this] { onSegmentTimeout(); });
}

void VnDeviceViewRecording::sureToggleRecording(bool start, quint32 deviceIndex, bool isFollowControlled)
{
    if (start) {
        if (deviceIndex == 0)
            deviceIndex = view_.controlledDeviceIndex;
        setRecordDevicePair(deviceIndex, isFollowControlled);
        if (checkDiskSpace(recordPath_))
            return;
    }
    if (start == isRecording_)
        return;
    isRecording_ = start;
    view_.tell(&VnDeviceViewController::sigToogleRecord, isRecording_);
    toogleModelRecord(start);
    recordingSeconds_ = 0;
    if (start) {
        view_.tell(&VnDeviceViewController::sigRecordingTimeUpdated, TimeStrUtils::instance()->getRecordTimeStr(0));
        recordClockTimer_->start(kRecordClockMs);
        diskSpaceTimer_->start(kDiskSpaceCheckMs);
    } else {
        recordDeviceIndex_ = 0;
        isRecordFollowControlled_ = false;
        recordClockTimer_->stop();
        diskSpaceTimer_->stop();
    }
}

int VnDeviceViewRecording::oldRecordOrder() const
{
    for (auto it = view_.devicesMap.constBegin(); it != view_.devicesMap.constEnd(); ++it)
        if (it->deviceIndex == recordDeviceIndex_)
            return int(it.key());
    return -1;
}

void VnDeviceViewRecording::setRecordDevicePairByOrder(bool isFollowControlled, int order)
{
    view_.tell(&VnDeviceViewController::sigChangeRecordForCombox, isFollowControlled, order, oldRecordOrder());
    if (isFollowControlled) {
        sureToggleRecording(true, view_.controlledDeviceIndex, true);
        return;
    }
    auto it = view_.devicesMap.constFind(quint32(order));
    if (it != view_.devicesMap.constEnd() && it->deviceSetting.isPresent)
        sureToggleRecording(true, it->deviceIndex, false);
}

void VnDeviceViewRecording::onSureRecordOrder(bool isFollowControlled, int order)
{
    if (!checkDiskSpace(recordPath_))
        setRecordDevicePairByOrder(isFollowControlled, order);
}

void VnDeviceViewRecording::onToggleIsRecord(bool isRecording)
{
    if (isRecording_) {
        sureToggleRecording(false, isRecording ? recordDeviceIndex_ : 0, true);
        return;
    }
    if (isRecording || checkDiskSpace(recordPath_))
        return;
    view_.tell(&VnDeviceViewController::sigChangeRecordForCombox, true, 1, oldRecordOrder());
    sureToggleRecording(true, view_.controlledDeviceIndex, true);
}

bool VnDeviceViewRecording::checkDiskSpace(const QString& path)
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

void VnDeviceViewRecording::onDiskSpaceTick()
{
    if (checkDiskSpace(recordPath_)) {
        qDebug() << "停止";
        sureToggleRecording(false, 0, true);
    }
}

void VnDeviceViewRecording::toogleModelRecord(bool start)
{
    if (start) {
        const int minutes = view_.models->getRecordTime();
        qDebug() << "分段录制时长" << minutes;
        segmentTimer_->start(minutes * 60000);
    } else if (segmentTimer_->isActive()) {
        segmentTimer_->stop();
    }
}

void VnDeviceViewRecording::onSegmentTimeout()
{
    segmentTimer_->stop();
    toogleModelRecord(true);
}

void VnDeviceViewRecording::updateRecordingTime()
{
    ++recordingSeconds_;
    view_.tell(&VnDeviceViewController::sigRecordingTimeUpdated,
               TimeStrUtils::instance()->getRecordTimeStr(recordingSeconds_));
}

void VnDeviceViewRecording::setRecordDevicePair(quint32 deviceIndex, bool isFollowControlled)
{
    const quint32 old = recordDeviceIndex_;
    view_.tell(&VnDeviceViewController::sigChangeRecordForUI, deviceIndex, old, isFollowControlled);
    if (old != 0 && old != deviceIndex)
        view_.tell(&VnDeviceViewController::sigChangeRecordDeviceId, deviceIndex, old);
    recordDeviceIndex_ = deviceIndex;
    isRecordFollowControlled_ = isFollowControlled;
}

void VnDeviceViewRecording::stopIfRecordDeviceGone(const QList<VnDeviceSetting>& list)
{
    if (!isRecording_ || isRecordFollowControlled_)
        return;
    const bool present = std::any_of(list.begin(), list.end(), [this](const VnDeviceSetting& s) {
        return quint32(s.index) == recordDeviceIndex_ && s.isPresent;
    });
    if (!present)
        sureToggleRecording(false, recordDeviceIndex_, true);
}

void VnDeviceViewRecording::followControlledDevice()
{
    if (!isRecording_ || !isRecordFollowControlled_)
        return;
    const quint32 controlled = view_.controlledDeviceIndex;
    view_.tell(&VnDeviceViewController::sigChangeRecordForUI, controlled, recordDeviceIndex_, true);
    if (recordDeviceIndex_ != 0 && recordDeviceIndex_ != controlled)
        view_.tell(&VnDeviceViewController::sigChangeRecordDeviceId, controlled, recordDeviceIndex_);
    recordDeviceIndex_ = controlled;
}

void VnDeviceViewRecording::setIsOpenVirtualCamera(bool open)
{
    if (open == isVirtualCameraOpen_)
        return;
    isVirtualCameraOpen_ = open;
    view_.tell(&VnDeviceViewController::sigToogleVirtualCamera, open);
}
