#pragma once

#include "VnDeviceSetting.h"
#include "VnDeviceViewContext.h"

#include <QList>
#include <QString>

namespace vn {
class ClockTimer;
}

// Recording state of the device view: which camera records, following the controlled one
// or not, the recording clock, the free-space check and the segment timer, and the virtual
// camera flag. GUI thread.
class VnDeviceViewRecording : private VnDeviceViewConcern {
public:
    using VnDeviceViewConcern::VnDeviceViewConcern;

    // The timers and the record path; once, from the controller's constructor.
    void initRecord();

    // Start and stop, and the camera that records.
    void sureToggleRecording(bool start, quint32 deviceIndex, bool isFollowControlled);
    bool isRecording() const { return isRecording_; }
    void setIsRecording(bool recording) { isRecording_ = recording; }
    void setRecordDevicePair(quint32 deviceIndex, bool isFollowControlled);
    quint32 recordDeviceIndex() const { return recordDeviceIndex_; }
    bool isRecordFollowControlled() const { return isRecordFollowControlled_; }
    void setRecordDevicePairByOrder(bool isFollowControlled, int order);
    void onSureRecordOrder(bool isFollowControlled, int order);
    void onToggleIsRecord(bool isRecording);
    // The recording of a camera that left the list stops (unless it follows the controlled one).
    void stopIfRecordDeviceGone(const QList<VnDeviceSetting>& list);
    // A recording that follows the controlled camera moves to it.
    void followControlledDevice();

    // The clock, the free space and the segments.
    void updateRecordingTime();
    int recordingSeconds() const { return recordingSeconds_; }
    // True when recording must not run.
    bool checkDiskSpace(const QString& path);
    QString recordPath() const { return recordPath_; }
    void toogleModelRecord(bool start);

    void setIsOpenVirtualCamera(bool open);
    bool isVirtualCameraOpen() const { return isVirtualCameraOpen_; }

private:
    int oldRecordOrder() const;
    void onDiskSpaceTick();
    void onSegmentTimeout();

    bool isRecording_ = false;
    bool isVirtualCameraOpen_ = false;
    QString recordPath_;
    quint32 recordDeviceIndex_ = 0;
    bool isRecordFollowControlled_ = false;
    int recordingSeconds_ = 0;
    vn::ClockTimer* recordClockTimer_ = nullptr;
    vn::ClockTimer* diskSpaceTimer_ = nullptr;
    vn::ClockTimer* segmentTimer_ = nullptr;
};
