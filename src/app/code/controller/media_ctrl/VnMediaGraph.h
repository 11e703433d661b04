#pragma once

// What the media controller's concerns share: the effect stages of every camera kind, the
// canvas tap, the audio bus and the two output sinks. The controller makes one and hands
// it to each concern.

#include "VnMutex.h"
#include "VnOutputPlan.h"
#include "vn_thread_annotations.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class CanvasCapture;
class QObject;
class VideoEffectManager;
class VnAudioMixer;
class VnMediaRecorder;
class VnStreamPusher;

namespace vn {
class Clock;
class VideoSourceInterface;
}  // namespace vn

// The per-camera effect stages (USB, RIST and vntp cameras); any thread.
class VnMediaEffectStages {
public:
    bool has(quint32 index);
    // Makes and starts the camera's stage unless it has one.
    void start(quint32 index, std::pair<int, int> size, const QString& uuid, bool vntpSource);
    void stop(quint32 index);
    // Stops and forgets every stage, in index order.
    void stopAll();
    // Adds (`add`) or removes the index's stage as a receiver of the source's video; false
    // when there is no source or no stage, after `noSource` or `noStage`.
    bool link(quint32 index, const std::shared_ptr<vn::VideoSourceInterface>& source, bool add,
              const std::function<void()>& noSource, const std::function<void()>& noStage);
    // f(stage) under the lock, `none` without a stage at the index.
    template <typename F> auto with(quint32 index, F f, decltype(f(nullptr)) none)
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        const auto it = stages_.find(index);
        return it == stages_.end() ? none : f(it->second.get());
    }

private:
    vn::Mutex mutex_;
    std::map<quint32, std::shared_ptr<VideoEffectManager>> stages_ VN_GUARDED_BY(mutex_);
};

// The tap of the composed canvas; also reached from the OBS side around a video reset.
class VnMediaCanvasTap {
public:
    // Controller's thread, at its start and its end.
    void set(CanvasCapture* canvas);
    CanvasCapture* take();
    CanvasCapture* get() const;
    bool isWorking() const;
    void start(int width, int height);
    void stop();
    // f() under the lock when the capture is not working: a start waits until f returns.
    bool runWhileIdle(const std::function<void()>& f);
    // f(canvas) under the lock; the canvas is null when there is none.
    template <typename F> auto with(F f)
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        return f(canvas_.data());
    }
    // The demand rule: the capture runs while `needed` says so, and is kept while a
    // picture of it is pending. Set once before the thread starts.
    void setDemand(std::function<bool()> needed, std::function<bool()> shotPending);
    // Controller's thread.
    void updateCaptureState();
    // The canvas's size, rate, orientation and colours as the output plan takes them.
    static vn::output::CanvasState outputState();

private:
    mutable vn::Mutex mutex_;
    QPointer<CanvasCapture> canvas_ VN_GUARDED_BY(mutex_);
    std::function<bool()> needed_;
    std::function<bool()> shotPending_;
};

// The graph's shared pieces. The bus and the sinks are made at the controller thread's
// start (before `ready`) and used on that thread; `ready` and the sinks' own state may be
// read from any thread.
struct VnMediaGraph {
    VnMediaGraph(QObject& owner, const vn::Clock& clock);

    // A single shot on the controller's clock; the timer dies with the controller.
    void singleShot(int ms, std::function<void()> f);
    bool isReady() const { return ready.load(std::memory_order_acquire); }
    bool isRecording() const;
    bool isPushing() const;
    // Pauses or resumes the audio of the running sinks around a camera switch.
    void setSinksAudioEnabled(bool enabled, quint32 index, bool afterSwitch, bool success = true);

    // The controller: context of the graph's connections and parent of its timers.
    QObject& owner;
    const vn::Clock& clock;
    QPointer<VnAudioMixer> mixer;
    std::shared_ptr<VnMediaRecorder> recorder;
    std::shared_ptr<VnStreamPusher> pusher;
    std::atomic<bool> ready{false};
    VnMediaEffectStages stages;
    VnMediaCanvasTap canvas;
};

// The capturers of one kind by index, each with the serial its reports carry: a report
// still queued from a capturer already gone never matches a newer one.
template <typename Capturer> class VnCapturerTable {
public:
    // Holds the capturer at a free index; returns its serial.
    quint64 add(quint32 index, std::shared_ptr<Capturer> capturer)
    {
        capturers_.emplace(index, std::move(capturer));
        serials_[index] = ++nextSerial_;
        return nextSerial_;
    }
    void erase(quint32 index)
    {
        capturers_.erase(index);
        serials_.erase(index);
    }
    void clear() { capturers_.clear(); }
    bool contains(quint32 index) const { return capturers_.count(index) != 0; }
    size_t size() const { return capturers_.size(); }
    std::shared_ptr<Capturer> find(quint32 index) const
    {
        const auto it = capturers_.find(index);
        return it == capturers_.end() ? nullptr : it->second;
    }
    // The index whose capturer got the serial and is still held; 0 when there is none.
    quint32 indexOf(quint64 serial) const
    {
        for (const auto& [index, s] : serials_) {
            if (s == serial && capturers_.count(index))
                return index;
        }
        return 0;
    }
    const std::map<quint32, std::shared_ptr<Capturer>>& all() const { return capturers_; }

private:
    std::map<quint32, std::shared_ptr<Capturer>> capturers_;
    quint64 nextSerial_ = 0;
    std::map<quint32, quint64> serials_;
};

// The answers to the opens and releases of one kind of camera.
struct VnCaptureAnswers {
    std::function<void(bool success, uint index)> started;
    std::function<void(bool success, uint index, QString uuid)> stopped;
};
