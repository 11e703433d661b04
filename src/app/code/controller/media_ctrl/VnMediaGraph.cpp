/*
 * Keeps the pieces the media controller's concerns share: a locked map of effect stages by camera
 * index, a locked pointer to the canvas capture, and the graph that holds both next to the mixer,
 * recorder and pusher. Camera code starts a stage, links its sender to a source and later stops
 * it. The canvas capture follows two demand callbacks, which have to be set before the first
 * updateCaptureState(). The recorder and pusher are touched only once the ready flag is seen, so
 * it must be raised after they are made.
 */
#include "VnMediaGraph.h"

#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VideoEffectManager.h"
#include "VnClockTimer.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaRecorder.h"
#include "VnStreamPusher.h"

#include <QDebug>

// --- effect stages ------------------------------------------------------------------

bool VnMediaEffectStages::has(quint32 index)
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    return stages_.count(index) != 0;
}

// The map is checked twice because the stage is built without the lock, which keeps users of other
// stages from waiting for the constructor. If two threads start the same index, the second emplace
// fails, and that thread's stage is dropped without ever being started.
void VnMediaEffectStages::start(quint32 index, std::pair<int, int> size, const QString& uuid, bool vntpSource)
{
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        if (stages_.count(index)) {
            qInfo().noquote() << QStringLiteral("indexEffectMap_ cameraIndex %1 exist!").arg(index);
            return;
        }
    }
    qInfo() << "startVideoEffectManager: create VEM cameraIndex:" << index << "uuid:" << uuid << "res:" << size.first
            << "x" << size.second;
    auto stage = std::make_shared<VideoEffectManager>(index, size, uuid, nullptr, vntpSource);
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        if (!stages_.emplace(index, stage).second) {
            qInfo().noquote() << QStringLiteral("indexEffectMap_ cameraIndex %1 exist (race)!").arg(index);
            return;
        }
    }
    stage->startWork();
}

void VnMediaEffectStages::stop(quint32 index)
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    const auto it = stages_.find(index);
    if (it == stages_.end()) {
        qInfo().noquote() << QStringLiteral("indexEffectMap_ cameraIndex %1 not exist!").arg(index);
        return;
    }
    // Stopped and erased under one lock, so with() and link() can't meet a stage that is stopped
    // but still listed. The shared_ptr in the map is the one this class holds, so the erase gives
    // up its ownership.
    it->second->stopWork();
    stages_.erase(it);
}

void VnMediaEffectStages::stopAll()
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    for (auto& [index, effect] : stages_) {
        if (effect) {
            effect->stopWork();
        }
    }
    stages_.clear();
}

// A missing source is reported before the lock is taken, a missing stage while it is held. The
// sender is added or removed under the lock too, so the stage can't go away midway.
bool VnMediaEffectStages::link(quint32 index, const std::shared_ptr<vn::VideoSourceInterface>& source, bool add,
                               const std::function<void()>& noSource, const std::function<void()>& noStage)
{
    if (!source) {
        noSource();
        return false;
    }
    vn::LockGuard<vn::Mutex> lock(mutex_);
    const auto it = stages_.find(index);
    if (it == stages_.end()) {
        noStage();
        return false;
    }
    if (add)
        source->insertVideoSender(it->second->getVideoSender());
    else
        source->removeVideoSender(it->second->getVideoSender());
    return true;
}

// --- canvas tap ---------------------------------------------------------------------

void VnMediaCanvasTap::set(CanvasCapture* canvas)
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    canvas_ = canvas;
}

// Empties the tap and hands the pointer to the caller in one step. From then on start() only warns
// and isWorking() is false.
CanvasCapture* VnMediaCanvasTap::take()
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    CanvasCapture* canvas = canvas_.data();
    canvas_.clear();
    return canvas;
}

// The lock covers the reading of the pointer, not its later use; with() keeps it for the whole
// call. The result is null when no canvas was set or the object was destroyed, as QPointer clears
// itself.
CanvasCapture* VnMediaCanvasTap::get() const
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    return canvas_.data();
}

bool VnMediaCanvasTap::isWorking() const
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    return canvas_ && canvas_->isWorking();
}

void VnMediaCanvasTap::start(int width, int height)
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    if (!canvas_) {
        qWarning() << "canvasCapture_ is null";
        return;
    }
    if (canvas_->isWorking()) {
        qInfo() << "Canvas capture already running";
        return;
    }
    // The size is set before the work starts, and a running capture keeps the one it has, since
    // the check above returns first.
    canvas_->setResolution(width, height);
    canvas_->startWork();
}

void VnMediaCanvasTap::stop()
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    if (canvas_)
        canvas_->stopWork();
}

// Having no canvas counts as idle, so f runs then as well. False means that f was not called.
bool VnMediaCanvasTap::runWhileIdle(const std::function<void()>& f)
{
    vn::LockGuard<vn::Mutex> lock(mutex_);
    if (canvas_ && canvas_->isWorking())
        return false;
    f();
    return true;
}

// Stored without the lock, hence the rule that it comes before the thread starts. Both must be
// callable: updateCaptureState() calls them unchecked, and an empty std::function throws.
void VnMediaCanvasTap::setDemand(std::function<bool()> needed, std::function<bool()> shotPending)
{
    needed_ = std::move(needed);
    shotPending_ = std::move(shotPending);
}

// The demand callbacks run without the lock, so they may ask the tap themselves. isWorking() is
// only a shortcut here: start() checks again under its own lock, so a capture begun in between
// isn't started twice.
void VnMediaCanvasTap::updateCaptureState()
{
    if (needed_()) {
        if (isWorking())
            return;
        start(0, 0);
        qInfo() << "updateCanvasCaptureState: started canvas capture";
        return;
    }
    // A canvas picture still asked for keeps the capture: it stops itself once the
    // picture is written and no sender is left (or the request times out).
    if (shotPending_()) {
        qInfo() << "updateCanvasCaptureState: canvas screenshot pending, capture kept";
        return;
    }
    // Check and stop share one lock, so the capture can't change state between them.
    vn::LockGuard<vn::Mutex> lock(mutex_);
    if (canvas_ && canvas_->isWorking()) {
        canvas_->stopWork();
        qInfo() << "updateCanvasCaptureState: stopped canvas capture";
    }
}

vn::output::CanvasState VnMediaCanvasTap::outputState()
{
    vn::output::CanvasState s;
    const auto size = UIToAVConverter::instance().getOutputResolution();
    s.width = size.first;
    s.height = size.second;
    s.fps = VnGlobalSignalSlot::instance()->OBSCanvasFPS();
    s.portrait = GlobalSettingManage::Instance()->settingInfo().aspectRatio() == AspectRatio_Portrait;
    // Starting values for the query. When it fails they are not copied into the state; colorKnown
    // stays false and the output plan puts in its own defaults.
    AVColorSpace space = AVCOL_SPC_BT709;
    AVColorRange range = AVCOL_RANGE_MPEG;
    s.colorKnown = CanvasCapture::getOutputColorInfo(space, range);
    if (s.colorKnown) {
        s.colorSpace = int(space);
        s.colorRange = int(range);
    } else {
        qWarning() << "getOutputColorInfo failed, fallback to default BT.709 + limited";
    }
    return s;
}

// --- graph --------------------------------------------------------------------------

VnMediaGraph::VnMediaGraph(QObject& owner, const vn::Clock& clock) : owner(owner), clock(clock) {}

void VnMediaGraph::singleShot(int ms, std::function<void()> f)
{
    auto* timer = new vn::ClockTimer(clock, &owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &vn::ClockTimer::timeout, &owner, [timer, f = std::move(f)] {
        // deleteLater() only marks the timer, which goes once control is back in the event loop. A
        // plain delete would destroy this lambda, and f with it, before f had run.
        timer->deleteLater();
        f();
    });
    timer->start(ms);
}

bool VnMediaGraph::isRecording() const
{
    // isReady() must stand first: before it is true the recorder pointer may still be empty.
    return isReady() && recorder->isWorking();
}

bool VnMediaGraph::isPushing() const
{
    return isReady() && pusher->isWorking();
}

// Only sinks at work are touched, and nothing happens before the graph is ready. The flags
// afterSwitch and success merely shape the log line: a failed camera start still calls this with
// enabled true, so the audio comes back.
void VnMediaGraph::setSinksAudioEnabled(bool enabled, quint32 index, bool afterSwitch, bool success)
{
    if (!isReady())
        return;
    const char* result = success ? "true" : "false";
    const auto apply = [&](auto& sink, const char* resumed, const char* paused) {
        if (!sink->isWorking())
            return;
        sink->setAudioEnabled(enabled);
        if (afterSwitch)
            qInfo() << resumed << index << "success:" << result;
        else
            qInfo() << paused << index;
    };
    apply(recorder,
          "Camera switch done: resume recorder audio, index:", "Camera switch: pause recorder audio, cameraIndex:");
    apply(pusher, "Camera switch done: resume pusher audio, index:", "Camera switch: pause pusher audio, cameraIndex:");
}
