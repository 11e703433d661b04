#pragma once

#include "VnTaskWorker.h"
#include "VnTsanPostedCall.h"
#include "VnTsanUnrecorded.h"

#include <QList>
#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>

#include <functional>
#include <memory>
#include <utility>

class VnDeviceViewController;

// What the HID, image-parameter, reset and restore code of the device view share across
// threads: the HID update queue with its lock, the serial thread of the image-parameter
// tasks and the way back to the controller's thread. Any thread.
class VnDeviceViewTasks {
public:
    // Steps still to send after a HID reply: (step type, value).
    using HidSyncQueue = QList<std::pair<int, quint8>>;

    // The calls posted back run on the controller's thread.
    explicit VnDeviceViewTasks(VnDeviceViewController& front);
    VnDeviceViewTasks(const VnDeviceViewTasks&) = delete;
    VnDeviceViewTasks& operator=(const VnDeviceViewTasks&) = delete;

    // Runs `edit` on the HID update queue under its lock. The lock is recursive: what
    // `edit` calls may take it again on the same thread.
    template <typename Edit> decltype(auto) withHidQueue(Edit&& edit)
    {
        QMutexLocker lock(&hidSyncMutex_);
        return std::forward<Edit>(edit)(hidSyncQueue_);
    }

    // Writes and single reads, one at a time in order, on the task thread.
    void enqueueUvcTask(std::function<void()> task);
    // Blocks until the queued tasks have run.
    void waitForUvcTasks();
    // Runs what is still queued, then ends the task thread.
    void stopUvcTasks() { uvcTaskPool_.reset(); }

    // Runs `call` on the controller's thread (from the task threads). What the poster did
    // before is handed over to the call for the race detector too; Qt's own posting is
    // not recorded (its lock is invisible to the tool).
    template <typename Call> void postToGui(Call&& call)
    {
        auto handed = vn::tsanPosted(std::forward<Call>(call));
        vn::tsanUnrecorded([&] { QMetaObject::invokeMethod(&gui_, std::move(handed), Qt::QueuedConnection); });
    }
    // Announces the end of a reset (a VnDeviceViewController::ResetType) from the
    // controller's thread.
    void postResetComplete(int type);

private:
    VnDeviceViewController& front_;
    QObject& gui_;
    QRecursiveMutex hidSyncMutex_;
    HidSyncQueue hidSyncQueue_;
    std::unique_ptr<VnTaskWorker> uvcTaskPool_;
};
