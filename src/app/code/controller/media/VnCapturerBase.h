#pragma once

#include "PerfMonitor.h"
#include "VnAudioGainer.h"
#include "VnFrame.h"
#include "VnFrameGapMonitor.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaParams.h"
#include "VnMediaTool.h"
#include "VnStream.h"
#include "VnStreamInterfaces.h"
#include "VnTsanPostedCall.h"

#include <QDebug>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

namespace vn_capturer {

// A record of one engine frame for the senders, with the frame's time.
inline std::shared_ptr<vn::Frame> makeRecord(uint32_t index, vn::Frame::TYPE kind, AVFrame* frame)
{
    auto record = std::make_shared<vn::Frame>();
    record->index = index;
    record->kind = kind;
    record->frame = frame;
    record->pts = frame->pts;
    return record;
}

// A frame window of a video source: the gap monitor follows the wanted rate (when one is
// set) and the window goes to the performance monitor.
inline void reportWindow(VnFrameGapMonitor& monitor, int index, int targetFps, double fps, double minGapMs,
                         double recentMaxGapMs)
{
    if (targetFps > 0) {
        monitor.expectedFps = targetFps;
        monitor.thresholdMs = VnFrameGapMonitor::thresholdForFps(targetFps);
    }
    PerfMonitor::instance()->reportCaptureFps(index, fps, targetFps, minGapMs, recentMaxGapMs);
}

}  // namespace vn_capturer

// What the capture sources share: the working flag and the open and close tasks, which
// run off the caller's thread; the owner's destructor waits for the tasks still due.
class VnCapturerBase : public vn::StreamControllerInterface {
public:
    bool isWorking() const override { return working_; }

protected:
    // OwnThread: an open can block for its whole time-out, which would hold a thread of
    // the pool the rest of the program shares.
    enum class TaskThread {
        OwnThread,
        GlobalPool
    };
    explicit VnCapturerBase(TaskThread where) : taskThread_(where) {}

    void runTask(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(tasksMutex_);
            ++pendingTasks_;
        }
        auto run = [this, task = std::move(task)] {
            task();
            std::lock_guard<std::mutex> lock(tasksMutex_);
            --pendingTasks_;
            tasksDone_.notify_all();
        };
        if (taskThread_ == TaskThread::GlobalPool)
            QThreadPool::globalInstance()->start(vn::tsanPosted(std::move(run)));
        else
            std::thread(std::move(run)).detach();
    }
    void waitTasks()
    {
        std::unique_lock<std::mutex> lock(tasksMutex_);
        tasksDone_.wait(lock, [this] { return pendingTasks_ == 0; });
    }

    // A copy of the capture parameters; defaults when there are none.
    template <typename Info> static std::shared_ptr<Info> copyOf(const std::shared_ptr<Info>& info)
    {
        return info ? std::make_shared<Info>(*info) : std::make_shared<Info>();
    }

    template <typename Info> friend class VnCapturerInfo;

    std::atomic<bool> working_{false};

private:
    const TaskThread taskThread_;
    std::mutex tasksMutex_;
    std::condition_variable tasksDone_;
    int pendingTasks_ = 0;
};

// A capture source's parameters: set at construction or by init, which counts as set even
// without parameters; context() hands out a copy.
template <typename Info> class VnCapturerInfo {
public:
    void init(std::shared_ptr<Info> info)
    {
        info_ = std::move(info);
        initialized_ = true;
    }
    std::shared_ptr<Info> context() const { return VnCapturerBase::copyOf(info_); }

protected:
    explicit VnCapturerInfo(std::shared_ptr<Info> info) : info_(std::move(info)), initialized_(info_ != nullptr) {}

    std::shared_ptr<Info> info_;
    bool initialized_ = false;
};

// A capture source's video senders and their switch.
class VnCapturerVideoSenders : public vn::VideoSourceInterface {
public:
    void insertVideoSender(vn::FrameSenderPointer sender) override { videoSenders_.insert(sender); }
    void removeVideoSender(vn::FrameSenderPointer sender) override { videoSenders_.remove(sender); }
    void setVideoEnabled(bool enabled) override { videoEnabled_ = enabled; }
    bool isVideoEnabled() const override { return videoEnabled_; }

protected:
    vn::FrameSenderSet videoSenders_;
    std::atomic<bool> videoEnabled_{true};
};

// A capture source's audio senders, their switch and the volume stage in front of them.
class VnCapturerAudioSenders : public vn::AudioSourceInterface, public vn::VolumeProperty {
public:
    void insertAudioSender(vn::FrameSenderPointer sender) override { audioSenders_.insert(sender); }
    void removeAudioSender(vn::FrameSenderPointer sender) override { audioSenders_.remove(sender); }
    void setAudioEnabled(bool enabled) override { audioEnabled_ = enabled; }
    bool isAudioEnabled() const override { return audioEnabled_; }
    void setVolume(double volume) override
    {
        std::lock_guard<std::mutex> lock(gainMutex_);
        gainer_.setVolume(volume);
    }
    double getVolume() const override
    {
        std::lock_guard<std::mutex> lock(gainMutex_);
        return gainer_.getVolume();
    }

protected:
    VnCapturerAudioSenders() : srcParams_(vn::CreateDefaultMediaContext()) {}

    // The opened engine's format and the starting volume, linear.
    void setUpGain(const VnSrcMediaParamContext& params, double volume)
    {
        srcParams_ = params;
        std::lock_guard<std::mutex> gain(gainMutex_);
        gainer_.setInputFormat({srcParams_.sampleFormat, srcParams_.sampleRate, uint64_t(srcParams_.channelLayout)});
        gainer_.setVolumeSettingMode(VOLUME_LINEAR);
        gainer_.setVolume(volume);
    }
    // An opened engine's volume stage and delay set up and its capture started; `who`
    // names the capturer and `delayName` its delay in the log.
    template <typename Engine>
    void startOpened(Engine& engine, const VnSrcMediaParamContext& params, double volume, int delayMs, const char* who,
                     const char* delayName)
    {
        qInfo().nospace() << who << "::open succeeded";
        setUpGain(params, volume);
        qInfo().nospace() << who << " initial volume: " << volume;
        if (delayMs > 0) {
            engine.setAudioDelay(delayMs);
            qInfo().nospace() << who << " initial " << delayName << ": " << delayMs;
        }
        engine.startCapture();
    }
    // The frame through the volume stage with the input's timing; null while the stage
    // holds it back.
    AVFrame* applyGain(AVFrame* frame)
    {
        AVFrame* gained = nullptr;
        {
            std::lock_guard<std::mutex> lock(gainMutex_);
            gainer_.pushFrame(frame);
            gained = gainer_.popFrame();
        }
        if (gained) {
            gained->pts = frame->pts;
            gained->time_base = frame->time_base;
        }
        return gained;
    }
    // Copies the gained frame into samples of its own and frees it; null when the copy fails.
    static AVFrame* takeCopy(AVFrame* gained)
    {
        AVFrame* copy = VnAudioConvert::PCMCopy(gained);
        if (copy) {
            copy->pts = gained->pts;
            copy->time_base = gained->time_base;
        }
        av_frame_free(&gained);
        return copy;
    }
    // Wraps the copy into a record for the senders, with its levels; the input's levels go
    // to the settings dialog while dialogVisible answers yes.
    template <typename DialogVisible>
    void deliverAudio(uint32_t index, AVFrame* copy, const AVFrame* input, DialogVisible&& dialogVisible)
    {
        auto record = vn_capturer::makeRecord(index, vn::Frame::AUDIO, copy);
        record->enabled = isAudioEnabled();
        record->ownsSamples = true;
        const auto levels = vn::CalculateLinerVolume(copy);
        record->levelLeft = levels.first;
        record->levelRight = levels.second;
        if (dialogVisible()) {
            const auto levelsIn = vn::CalculateLinerVolume(input);
            emit VnGlobalSignalSlot::instance()->sigVolumeChanged(index, levelsIn.first, levelsIn.second);
        }
        const vn::FramePointer shared = record;
        audioSenders_.deliver(shared);
    }

    VnSrcMediaParamContext srcParams_;
    vn::FrameSenderSet audioSenders_;
    std::atomic<bool> audioEnabled_{true};

private:
    VnAudioGainer gainer_;
    mutable std::mutex gainMutex_;  // the gain stage is not safe across threads on its own
};
