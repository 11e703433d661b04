/*
 * Runs a virtual camera device that takes pictures from an app through a sink stream and sends
 * them to clients through a source stream. Pushed buffers are scaled to the client's format and
 * cached, and a frame timer sends the cached picture at the client's rate or draws a placeholder
 * when the app is silent. A second timer polls the stored canvas size and has both streams rebuilt
 * when it changes. state_ guards the streams, counters and pool, and latestFrameLock_ guards the
 * cached frame. Where both are needed, state_ is taken first.
 */
#include "ExtensionDeviceSource.h"

#include "VirtualCameraLogger.h"
#include "VnLockedAccess.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace vn::vcam;

namespace {

void log(const QString& message, const char* level = "INFO")
{
    VirtualCameraLogger::write(message, QStringLiteral("device"), QString::fromLatin1(level));
}

QString size(int w, int h)
{
    return QStringLiteral("%1x%2").arg(w).arg(h);
}

}  // namespace

std::string ExtensionDeviceSource::streamingCounterPropertyName()
{
    // Built on the first call and reused afterwards; C++ makes this initialisation thread-safe.
    static const std::string name = propertyName({fourcc("scnt")});
    return name;
}

std::string ExtensionDeviceSource::canvasSizePropertyName()
{
    static const std::string name = propertyName({fourcc("cvsz")});
    return name;
}

// Gets from a device back to the object behind it. A null source fails the cast just as a wrong
// type does, and both end the process.
ExtensionDeviceSource& ExtensionDeviceSource::of(const DeviceRef& device, const QString& category)
{
    auto* source = dynamic_cast<ExtensionDeviceSource*>(device->source());
    if (!source) {
        VirtualCameraLogger::write(QStringLiteral("Unexpected source type ") +
                                       QString::number(reinterpret_cast<quintptr>(device->source()), 16),
                                   category, QStringLiteral("ERROR"));
        // abort() skips normal exit handling, so the message is flushed first or it could be lost.
        VirtualCameraLogger::flush();
        std::abort();
    }
    return *source;
}

// Fills the gaps in the environment: the shared host clock, a private timer queue with its own
// thread, and the group defaults. mainQueue gets no fallback, so the environment must supply it
// for canvas changes to be carried out.
ExtensionDeviceSource::ExtensionDeviceSource(Environment environment) : env_(std::move(environment))
{
    if (!env_.clock)
        env_.clock = &HostClock::instance();
    timerQueue_ = env_.timerQueue;
    if (!timerQueue_) {
        ownTimerQueue_ = std::make_unique<SerialQueue>("timerQueue", SerialQueue::Mode::OwnThread, *env_.clock);
        timerQueue_ = ownTimerQueue_.get();
    }
    defaults_ = env_.openDefaults ? env_.openDefaults() : GroupDefaults::open();
}

ExtensionDeviceSource::~ExtensionDeviceSource()
{
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        if (timer_)
            timer_->cancel();
        if (readGroupTimer_)
            readGroupTimer_->cancel();
    }
    // The last reference can go inside a tick: the queue's thread cannot join itself,
    // so another thread ends the queue once the tick has returned.
    if (ownTimerQueue_ && ownTimerQueue_->isCurrent())
        std::thread([queue = std::move(ownTimerQueue_)]() mutable { queue.reset(); }).detach();
}

// Must not be called on the private timer queue, since it waits for that queue's thread. A queue
// supplied by the environment is left running, and only this object's timers on it are cancelled.
void ExtensionDeviceSource::shutdown()
{
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        // Set under the lock so that a later startStreaming returns false instead of making a
        // timer on a queue that is gone.
        shutDown_ = true;
        if (timer_)
            timer_->cancel();
        if (readGroupTimer_)
            readGroupTimer_->cancel();
    }
    // Joins the queue's thread outside the lock: a running tick may be waiting for it.
    ownTimerQueue_.reset();
}

// Construction takes two steps because the timers need weak references, which exist only once a
// shared_ptr owns the object. The poll timer holds such a weak reference, so it doesn't keep the
// device alive.
std::shared_ptr<ExtensionDeviceSource> ExtensionDeviceSource::create(const QString& localizedName,
                                                                     Environment environment)
{
    std::shared_ptr<ExtensionDeviceSource> self(new ExtensionDeviceSource(std::move(environment)));
    self->setup(localizedName);
    std::weak_ptr<ExtensionDeviceSource> weak = self;
    auto timer = self->timerQueue_->makeTimer(0, kCanvasPollNs, [weak] {
        if (auto s = weak.lock())
            s->canvasPollTick();
    });
    vn::LockGuard<vn::Mutex> lock(self->state_);
    self->readGroupTimer_ = std::move(timer);
    return self;
}

// Builds the streams for the stored canvas size, both at creation and after each canvas change.
// The order matters: the modes and the pool must be in place before the streams are attached, and
// the applied size is recorded last, so an early return leaves the poll still seeing a difference.
void ExtensionDeviceSource::setup(const QString& localizedName)
{
    // 1. Placeholder image.
    {
        QImage decoded;
        // A missing or unreadable picture doesn't stop the setup. icon_ keeps what it had, and
        // frameTick copes with a null one.
        bool missing = env_.placeholderPath.isEmpty() || !QFileInfo(env_.placeholderPath).isFile();
        if (missing) {
            log(QStringLiteral("Placeholder image missing from bundle resources"), "ERROR");
        } else if (!decoded.load(env_.placeholderPath, "PNG")) {
            log(QStringLiteral("Unable to decode placeholder image"), "ERROR");
        } else {
            vn::LockGuard<vn::Mutex> lock(state_);
            // On little-endian machines this format lies in memory as B, G, R, A, the byte order
            // of the stream's pixel format.
            icon_ = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            placeholderMissingLogged_ = false;
        }
    }
    // 2. The device, once.
    if (!device_)
        device_ = std::make_shared<Device>(localizedName.toStdString(), kDeviceID, std::nullopt, this);

    // 3. Canvas size.
    int64_t w = VirtualCameraConstants::fixedCamWidth;
    int64_t h = VirtualCameraConstants::fixedCamHeight;
    if (defaults_) {
        w = defaults_->integerForKey("ResolutionNextWidth");
        h = defaults_->integerForKey("ResolutionNextHeight");
        // A missing or non-positive side falls back to the fixed size on its own: a stored 0 by
        // 720 becomes the fixed width by 720.
        if (w < 1)
            w = VirtualCameraConstants::fixedCamWidth;
        if (h < 1)
            h = VirtualCameraConstants::fixedCamHeight;
    }
    // Clamped before the cast, because a larger stored value would not fit in 32 bits.
    const int32_t width = int32_t(std::min<int64_t>(w, INT32_MAX));
    const int32_t height = int32_t(std::min<int64_t>(h, INT32_MAX));
    log(QStringLiteral("Setting up device at ") + size(width, height));

    // 5, 6. Modes and formats.
    const std::vector<VirtualCameraMode>& modes =
        width < height ? VirtualCameraModes::portrait() : VirtualCameraModes::landscape();
    std::vector<FormatDescription> descriptions;
    std::vector<StreamFormat> formats;
    for (const VirtualCameraMode& mode : modes) {
        auto d = makeVideoFormatDescription(kPixelFormatBGRA, mode.width, mode.height);
        if (!d) {
            log(QStringLiteral("Failed to create format description for ") + size(mode.width, mode.height), "ERROR");
            continue;
        }
        descriptions.push_back(*d);
        // One frame per 1/30 s stands in when a mode lists no rates.
        StreamFormat f{*d, {1, 30}, {1, 30}, {}};
        if (!mode.fpsList.empty()) {
            for (int32_t fps : mode.fpsList)
                f.validFrameDurations.push_back({1, fps});
            // Duration is the inverse of rate, so the lowest rate gives the longest duration.
            // Rates of 30 and 60 give a maximum of 1/30 and a minimum of 1/60.
            f.maxFrameDuration = {1, *std::min_element(mode.fpsList.begin(), mode.fpsList.end())};
            f.minFrameDuration = {1, *std::max_element(mode.fpsList.begin(), mode.fpsList.end())};
        }
        formats.push_back(std::move(f));
    }
    // 7-9. Descriptions, pool threshold, the pool of mode 0.
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        modes_ = modes;
        formatDescriptions_ = descriptions;
        bufferAuxThreshold_ = kPoolThreshold;
        // Forces a new pool. After a canvas change index 0 can mean another size, and an unchanged
        // index would otherwise keep the old pool.
        activePoolIndex_ = -1;
        ensureBufferPoolLocked(0);
    }
    // 10. Source stream.
    auto source = ExtensionStreamSource::create(kSourceStreamName, kSourceStreamID, formats, modes, device_);
    // 11, 12. Sink format and stream.
    auto sinkDescription = makeVideoFormatDescription(kPixelFormatBGRA, width, height);
    if (!sinkDescription) {
        log(QStringLiteral("Failed to create format description for ") + size(width, height), "ERROR");
        return;
    }
    const Duration sinkDuration{1, VirtualCameraConstants::kFrameRate};
    auto sink = ExtensionSinkStreamSource::create(
        kSinkStreamName, kSinkStreamID, StreamFormat{*sinkDescription, sinkDuration, sinkDuration, {}}, device_);
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        streamSource_ = source;
        sinkStreamSource_ = sink;
    }
    // 13. Attach both.
    Error e = device_->addStream(source->stream());
    if (e.ok())
        e = device_->addStream(sink->stream());
    if (!e.ok()) {
        log(QStringLiteral("Failed to add streams: ") + QString::fromStdString(e.localizedDescription()), "ERROR");
        return;
    }
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        appliedWidth_ = width;
        appliedHeight_ = height;
    }
    log(QStringLiteral("Streams attached with %1 formats at ").arg(modes.size()) + size(width, height));
}

PropertyNames ExtensionDeviceSource::availableProperties()
{
    return {prop::deviceTransportType(), prop::deviceModel(), streamingCounterPropertyName(), canvasSizePropertyName()};
}

// Returns only the properties asked for. The canvas size is text, such as "1920x1080", and shows
// the size last attached, not one still waiting in the defaults.
PropertyStates ExtensionDeviceSource::deviceProperties(const PropertyNames& names)
{
    vn::LockGuard<vn::Mutex> lock(state_);
    PropertyStates out;
    if (names.count(prop::deviceTransportType()))
        out[prop::deviceTransportType()] = {int64_t(kTransportVirtual)};
    if (names.count(prop::deviceModel()))
        out[prop::deviceModel()] = {std::string(kModel)};
    if (names.count(streamingCounterPropertyName()))
        out[streamingCounterPropertyName()] = {int64_t(streamingCounter_)};
    if (names.count(canvasSizePropertyName()))
        out[canvasSizePropertyName()] = {size(appliedWidth_, appliedHeight_).toStdString()};
    return out;
}

// Ignores the values and still reports success.
Error ExtensionDeviceSource::setDeviceProperties(const PropertyValues&)
{
    return Error::none();
}

VN_LOCKED_GETTER(uint32_t ExtensionDeviceSource::streamingCounter, state_, streamingCounter_)

bool ExtensionDeviceSource::startStreaming()
{
    vn::LockGuard<vn::Mutex> lock(state_);
    if (!bufferPool_ || shutDown_)
        return false;
    ++streamingCounter_;
    log(QStringLiteral("Streaming count is %1").arg(streamingCounter_));
    if (timer_)
        timer_->cancel();
    std::weak_ptr<ExtensionDeviceSource> weak = weak_from_this();
    // The origin of the slot grid in frameTick, so it is renewed together with the timer.
    frameTimerStartNs_ = env_.clock->nowNs();
    timer_ = timerQueue_->makeTimer(0, kFrameTickNs, [weak] {
        if (auto s = weak.lock())
            s->frameTick();
    });
    return true;
}

// The caller holds state_. Ends the whole session whatever the count was. lastSinkBuffer_ is kept
// on purpose: refreshCachedFrame makes the next client's first picture from it.
void ExtensionDeviceSource::stopFrameTimerLocked()
{
    log(QStringLiteral("Streaming stopped, session stats: live %1 frames, placeholder %2 frames")
            .arg(sessionLiveFrames_)
            .arg(sessionPlaceholderFrames_));
    streamingCounter_ = 0;
    sessionLiveFrames_ = 0;
    sessionPlaceholderFrames_ = 0;
    deliveringLiveFrames_ = false;
    if (timer_)
        timer_->cancel();
    timer_.reset();
    // The next client starts from the app's current picture, not this session's last frame.
    vn::LockGuard<vn::Mutex> lock(latestFrameLock_);
    latestPixelBuffer_.reset();
    latestFormatDescription_.reset();
    latestFormatIndex_ = -1;
}

void ExtensionDeviceSource::stopStreaming()
{
    vn::LockGuard<vn::Mutex> lock(state_);
    // With several clients only the count drops: from 2 it goes to 1 and the timer runs on. From 1
    // or 0 the session ends, so the unsigned count can't wrap below zero.
    if (streamingCounter_ >= 2) {
        --streamingCounter_;
        log(QStringLiteral("Streaming count is %1").arg(streamingCounter_));
        return;
    }
    stopFrameTimerLocked();
}

// Runs on the timer queue and compares the stored canvas size with the applied one. Unlike setup,
// it ignores an unusable size rather than replacing it, so a half-written setting causes no
// rebuild.
void ExtensionDeviceSource::canvasPollTick()
{
    if (!defaults_)
        return;
    const int64_t w = defaults_->integerForKey("ResolutionNextWidth");
    const int64_t h = defaults_->integerForKey("ResolutionNextHeight");
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX)
        return;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        if (w == appliedWidth_ && h == appliedHeight_) {
            deferredRebuildTicks_ = 0;
            return;
        }
        // Frames from the last second mean the app may still be pushing at the old size. Two polls
        // in a row are put off; on the third the count reaches 3 and the rebuild goes ahead even
        // if frames keep coming.
        if (sinking_ && now() - lastSinkFrameTime_ < 1.0) {
            ++deferredRebuildTicks_;
            if (deferredRebuildTicks_ <= 2) {
                log(QStringLiteral("Canvas ") + size(int(w), int(h)) +
                    QStringLiteral(" pending, app is still pushing"));
                return;
            }
        }
        deferredRebuildTicks_ = 0;
    }
    std::weak_ptr<ExtensionDeviceSource> weak = weak_from_this();
    const QString name = QString::fromStdString(device_->name());
    // The rebuild is handed to the main queue with a weak reference, so it is dropped if the
    // device goes away first.
    env_.mainQueue->async([weak, w, h, name] {
        if (auto s = weak.lock())
            s->rebuild(int32_t(w), int32_t(h), name);
    });
}

// Replaces both streams but keeps device_, so clients go on seeing the same camera. Streams are
// stopped first, then the session is cleared, then the streams are detached, and only then does
// setup make new ones.
void ExtensionDeviceSource::rebuild(int32_t w, int32_t h, const QString& localizedName)
{
    log(QStringLiteral("Canvas size changed to ") + size(w, h) + QStringLiteral(", rebuilding streams"));
    std::shared_ptr<ExtensionStreamSource> source;
    std::shared_ptr<ExtensionSinkStreamSource> sink;
    {
        // The references are copied so that the stops below run without state_ held.
        vn::LockGuard<vn::Mutex> lock(state_);
        source = streamSource_;
        sink = sinkStreamSource_;
    }
    if (source)
        source->stopStream();
    if (sink)
        sink->stopStream();
    {
        // Every client of the old stream is gone with it, not only the one stop above.
        vn::LockGuard<vn::Mutex> lock(state_);
        if (streamingCounter_ > 0 || timer_)
            stopFrameTimerLocked();
    }
    Error e;
    if (source)
        e = device_->removeStream(source->stream());
    if (e.ok() && sink)
        e = device_->removeStream(sink->stream());
    // Setup is skipped on failure, since it would attach new streams beside one still in place.
    if (!e.ok()) {
        log(QStringLiteral("Failed to tear down streams: ") + QString::fromStdString(e.localizedDescription()),
            "ERROR");
        return;
    }
    if (defaults_) {
        defaults_->removeObjectForKey("ResolutionNextSwitch");
        defaults_->synchronize();
    }
    setup(localizedName);
}

// --- frame path -----------------------------------------------------------------------

VN_LOCKED_DO(ExtensionDeviceSource::ensureBufferPool(int index), state_, ensureBufferPoolLocked(index))

void ExtensionDeviceSource::ensureBufferPoolLocked(int i)
{
    // The index comes from the client's active format and may be out of range for the current
    // modes, in which case the present pool stays. The pool, its description and its index are
    // replaced together so that they always match.
    if (i < 0 || size_t(i) >= modes_.size() || size_t(i) >= formatDescriptions_.size())
        return;
    if (i == activePoolIndex_ && bufferPool_)
        return;
    const VirtualCameraMode& mode = modes_[size_t(i)];
    auto pool = PixelBufferPool::create(mode.width, mode.height);
    if (!pool) {
        log(QStringLiteral("Failed to create buffer pool for ") + size(mode.width, mode.height), "ERROR");
        return;
    }
    bufferPool_ = std::move(pool);
    videoDescription_ = formatDescriptions_[size_t(i)];
    activePoolIndex_ = i;
}

// Opens the path from the app. The callback holds a weak reference because this object owns the
// sink, and a strong one would keep both alive in a cycle.
void ExtensionDeviceSource::startSinkStreaming()
{
    std::shared_ptr<ExtensionSinkStreamSource> sink;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        sinking_ = true;
        // Set before any frame has arrived, so the canvas poll treats a newly started sink as
        // pushing for its first second.
        lastSinkFrameTime_ = now();
        sink = sinkStreamSource_;
    }
    log(QStringLiteral("Sink forwarding enabled"));
    std::weak_ptr<ExtensionDeviceSource> weak = weak_from_this();
    if (sink)
        sink->setConsumeSampleBuffer([weak](const SampleBuffer& b) {
            if (auto s = weak.lock())
                s->consumeSinkBuffer(b);
        });
}

// Drops both the raw buffer and the scaled copy, so a later client can't be shown a picture from
// an app that has stopped.
void ExtensionDeviceSource::stopSinkStreaming()
{
    std::shared_ptr<ExtensionSinkStreamSource> sink;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        sinking_ = false;
        lastSinkBuffer_ = {};
        sink = sinkStreamSource_;
    }
    {
        vn::LockGuard<vn::Mutex> lock(latestFrameLock_);
        latestPixelBuffer_.reset();
        latestFormatDescription_.reset();
        latestFormatIndex_ = -1;
    }
    log(QStringLiteral("Sink forwarding disabled"));
    if (sink)
        sink->setConsumeSampleBuffer(nullptr);
}

// Called for each buffer the app pushes. Its arrival time is noted even with no client, as both
// the canvas poll and the placeholder choice depend on it. Scaling is done only while a client
// streams.
void ExtensionDeviceSource::consumeSinkBuffer(const SampleBuffer& b)
{
    int i = 0;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        lastSinkFrameTime_ = now();
        // Kept unscaled while no client streams, for the first frame of the next one.
        lastSinkBuffer_ = b;
        if (streamingCounter_ == 0 || !streamSource_)
            return;
        i = streamSource_->activeFormatIndex();
    }
    forwardSinkBuffer(b, i);
}

// Fits one buffer to format i and caches it; sending is left to frameTick. A failed scale leaves
// the previous cached picture in place.
void ExtensionDeviceSource::forwardSinkBuffer(const SampleBuffer& b, int i)
{
    ensureBufferPool(i);
    ScaleResult r = scaledSampleBuffer(b, i);
    switch (r.kind) {
    case ScaleKind::Unchanged: cacheLatestFrame(b.image, i); break;
    case ScaleKind::Scaled: cacheLatestFrame(r.buffer.image, i); break;
    case ScaleKind::Failed: {
        vn::LockGuard<vn::Mutex> lock(state_);
        ++scaleFailureCount_;
        // Logs failures 1, 61, 121 and so on, so a lasting fault doesn't write a line per frame.
        if ((scaleFailureCount_ - 1) % 60 == 0)
            log(QStringLiteral("Dropping frame, scale failed (total %1)").arg(scaleFailureCount_), "ERROR");
        break;
    }
    }
}

void ExtensionDeviceSource::cacheLatestFrame(const PixelBufferRef& pb, int i)
{
    std::optional<FormatDescription> description;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        if (pb && i >= 0 && size_t(i) < formatDescriptions_.size())
            description = formatDescriptions_[size_t(i)];
    }
    // Without a picture or a description for this index the cache is left alone. Otherwise
    // picture, description and index change under one lock, so a reader gets a matching set.
    if (!description)
        return;
    vn::LockGuard<vn::Mutex> lock(latestFrameLock_);
    latestPixelBuffer_ = pb;
    latestFormatDescription_ = description;
    latestFormatIndex_ = i;
}

// Makes the cache fit format i. If the client changed format, or streaming began after the app's
// last push, the kept raw buffer is scaled again rather than waiting for the app to push.
void ExtensionDeviceSource::refreshCachedFrame(int i)
{
    {
        vn::LockGuard<vn::Mutex> lock(latestFrameLock_);
        if (latestPixelBuffer_ && latestFormatIndex_ == i)
            return;
    }
    SampleBuffer b;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        b = lastSinkBuffer_;
    }
    if (b.image)
        forwardSinkBuffer(b, i);
}

// Settings and the pool reference are copied under state_, and the pixels are handled after it is
// released, so slow scaling doesn't hold up the counters or the timers' state.
ExtensionDeviceSource::ScaleResult ExtensionDeviceSource::scaledSampleBuffer(const SampleBuffer& b, int i)
{
    ScaleResult failed;
    std::shared_ptr<PixelBufferPool> pool;
    FormatDescription description;
    int threshold = 0;
    int tw = 0, th = 0;
    const int sw = b.image ? b.image->width() : 0;
    const int sh = b.image ? b.image->height() : 0;
    bool letterbox = false;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        if (i < 0 || size_t(i) >= modes_.size() || size_t(i) >= formatDescriptions_.size() || !b.image)
            return failed;
        tw = modes_[size_t(i)].width;
        th = modes_[size_t(i)].height;
        letterbox = needsLetterbox(sw, sh, tw, th);
        const QString route = size(sw, sh) + QStringLiteral(" -> ") + size(tw, th) +
                              (letterbox ? QStringLiteral(" (letterbox)") : QString());
        // Logged only when the sizes change, for example from "1280x720 -> 1920x1080" to another
        // pair, not per frame.
        if (route != lastForwardRoute_) {
            lastForwardRoute_ = route;
            log(QStringLiteral("Forwarding ") + route);
        }
        // Equal sizes need no copy: the caller caches the app's own buffer.
        if (sw == tw && sh == th)
            return {ScaleKind::Unchanged, {}};
        if (!bufferPool_)
            return failed;
        pool = bufferPool_;
        description = formatDescriptions_[size_t(i)];
        threshold = bufferAuxThreshold_;
    }
    Status status = Status::Ok;
    PixelBufferRef dst = pool->createPixelBuffer(threshold, &status);
    if (!dst) {
        log(QStringLiteral("Out of pixel buffers while scaling"), "ERROR");
        return failed;
    }
    const uint8_t* src = b.image->lock(true);
    uint8_t* out = dst->lock(false);
    auto unlockBoth = [&] {
        b.image->unlock();
        dst->unlock();
    };
    if (!src || !out) {
        unlockBoth();
        return failed;
    }
    const int dw = dst->width(), dh = dst->height(), dbpr = dst->bytesPerRow();
    uint8_t* region = out;
    int rw = dw, rh = dh;
    if (letterbox) {
        // The scaler writes only the inner region, so the bars must be cleared first or old buffer
        // contents could show there.
        std::fill(out, out + size_t(dh) * size_t(dbpr), uint8_t(0));
        const LetterboxRegion r = letterboxRegion(sw, sh, dw, dh);
        // Pixels are 4 bytes wide: a region at x 240, y 0 starts 960 bytes into the first row. The
        // full row stride is still passed to the scaler, so each line skips the bars.
        region = out + size_t(r.y) * size_t(dbpr) + size_t(r.x) * 4;
        rw = r.width;
        rh = r.height;
    }
    int rc = 0;
    {
        // The app's push and the frame tick can both arrive here, and they share one scaler.
        vn::LockGuard<vn::Mutex> lock(scalerMutex_);
        rc = scaler_.scale(src, sw, sh, b.image->bytesPerRow(), region, rw, rh, dbpr);
    }
    if (rc != 0) {
        log(QStringLiteral("Scale failed: %1").arg(rc), "ERROR");
        unlockBoth();
        return failed;
    }
    ScaleResult result{ScaleKind::Scaled, {}};
    const Status wrapped = makeSampleBuffer(dst, description, env_.clock->nowNs(), &result.buffer);
    unlockBoth();
    if (wrapped != Status::Ok) {
        log(QStringLiteral("Failed to wrap scaled buffer: %1").arg(int(wrapped)), "ERROR");
        return failed;
    }
    return result;
}

// Wraps the cached picture again with the current time. One picture can thus go out several times:
// an app pushing 15 frames a second to a 30 fps client has each sent about twice. Returns false
// when nothing was sent, which makes frameTick use the placeholder.
bool ExtensionDeviceSource::sendCachedFrame()
{
    PixelBufferRef pb;
    std::optional<FormatDescription> description;
    {
        vn::LockGuard<vn::Mutex> lock(latestFrameLock_);
        pb = latestPixelBuffer_;
        description = latestFormatDescription_;
    }
    if (!pb || !description)
        return false;
    SampleBuffer sb;
    const Status s = makeSampleBuffer(pb, *description, env_.clock->nowNs(), &sb);
    if (s != Status::Ok) {
        log(QStringLiteral("Failed to wrap cached frame: %1").arg(int(s)), "ERROR");
        return false;
    }
    std::shared_ptr<ExtensionStreamSource> source = streamSource();
    if (!source)
        return false;
    source->stream()->sendSampleBuffer(sb, 0, sb.timing.presentationNs);
    return true;
}

// Allows a send up to 2 ms early, so small timing differences don't cost a whole tick. At 30 fps
// the interval is 33.3 ms: a gap of 32 ms passes and 30 ms does not. A rate below 1 is treated as
// 1, which avoids dividing by zero.
bool ExtensionDeviceSource::paceAllows(double now, double lastSend, int32_t fps)
{
    const double interval = 1.0 / double(std::max(fps, 1));
    return !(now - lastSend < interval - 0.002);
}

// The timer runs at a fixed tick, and paceAllows thins it to the client's rate. A live picture
// needs an active sink and a push within the last second; failing that, the placeholder is drawn.
void ExtensionDeviceSource::frameTick()
{
    std::shared_ptr<ExtensionStreamSource> source = streamSource();
    if (!source)
        return;
    const int32_t fps = source->activeFps();
    const uint64_t nowNs = env_.clock->nowNs();
    double age = 0;
    bool sinking = false;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        // Paced by the tick's slot on the timer's grid, not by when it ran: a tick that runs
        // late must not push the next frame a whole tick further.
        const uint64_t sinceStart = nowNs >= frameTimerStartNs_ ? nowNs - frameTimerStartNs_ : 0;
        // The integer division rounds down to a tick boundary: a tick that runs 2.4 ticks after
        // the start is counted as slot 2.
        const double slot = double(frameTimerStartNs_ + sinceStart / kFrameTickNs * kFrameTickNs) / 1e9;
        if (!paceAllows(slot, lastSendTime_, fps))
            return;
        // Recorded before the frame is made, so a tick that fails later still uses up its slot and
        // the next attempt keeps to the pace.
        lastSendTime_ = slot;
        age = double(nowNs) / 1e9 - lastSinkFrameTime_;
        sinking = sinking_;
    }
    if (sinking && age < 1.0)
        refreshCachedFrame(source->activeFormatIndex());
    if (sinking && age < 1.0 && sendCachedFrame()) {
        vn::LockGuard<vn::Mutex> lock(state_);
        if (!deliveringLiveFrames_) {
            log(QStringLiteral("Live frames flowing from app"));
            deliveringLiveFrames_ = true;
        }
        ++sessionLiveFrames_;
        return;
    }
    std::shared_ptr<PixelBufferPool> pool;
    std::optional<FormatDescription> description;
    QImage icon;
    int threshold = 0;
    {
        vn::LockGuard<vn::Mutex> lock(state_);
        // True only after live frames, so the fallback is logged once per interruption.
        if (deliveringLiveFrames_) {
            log(QString::asprintf("No frame from app for %.1fs, output falls back to placeholder", age), "ERROR");
            deliveringLiveFrames_ = false;
        }
        ++sessionPlaceholderFrames_;
        // The Locked form is called directly, as state_ is already held. It runs before the copies
        // below so that pool and description belong to the active format.
        ensureBufferPoolLocked(source->activeFormatIndex());
        pool = bufferPool_;
        description = videoDescription_;
        icon = icon_;
        threshold = bufferAuxThreshold_;
        if (pool && icon.isNull()) {
            // Logged once until the picture is back, not on every tick.
            if (!placeholderMissingLogged_)
                log(QStringLiteral("Placeholder image is unavailable"), "ERROR");
            placeholderMissingLogged_ = true;
            return;
        }
    }
    if (!pool)
        return;
    Status status = Status::Ok;
    PixelBufferRef buffer = pool->createPixelBuffer(threshold, &status);
    if (status != Status::Ok)
        log(QStringLiteral("Out of pixel buffers: %1").arg(int(status)), "ERROR");
    if (!buffer)
        return;
    uint8_t* base = buffer->lock(false);
    if (!base) {
        buffer->unlock();
        return;
    }
    drawPlaceholder(base, buffer->width(), buffer->height(), buffer->bytesPerRow(), icon);
    buffer->unlock();
    SampleBuffer sb;
    const Status wrapped =
        description ? makeSampleBuffer(buffer, *description, env_.clock->nowNs(), &sb) : Status::InvalidArgument;
    if (wrapped != Status::Ok) {
        log(QStringLiteral("Failed to create sample buffer: %1").arg(int(wrapped)), "ERROR");
        return;
    }
    source->stream()->sendSampleBuffer(sb, 0, sb.timing.presentationNs);
}

// Hands out a shared reference, so a tick can finish with its stream even while setup puts a new
// one in the member.
VN_LOCKED_GETTER(std::shared_ptr<ExtensionStreamSource> ExtensionDeviceSource::streamSource, state_, streamSource_)

VN_LOCKED_GETTER(std::shared_ptr<ExtensionSinkStreamSource> ExtensionDeviceSource::sinkStreamSource, state_,
                 sinkStreamSource_)

VN_LOCKED_GETTER(uint64_t ExtensionDeviceSource::scaleFailureCount, state_, scaleFailureCount_)

VN_LOCKED_GETTER(bool ExtensionDeviceSource::frameTimerRunning, state_, timer_ && !timer_->cancelled())

VN_LOCKED_GETTER(int ExtensionDeviceSource::activePoolIndex, state_, activePoolIndex_)

VN_LOCKED_GETTER(std::shared_ptr<PixelBufferPool> ExtensionDeviceSource::bufferPool, state_, bufferPool_)

VN_LOCKED_GETTER(PixelBufferRef ExtensionDeviceSource::latestPixelBuffer, latestFrameLock_, latestPixelBuffer_)
