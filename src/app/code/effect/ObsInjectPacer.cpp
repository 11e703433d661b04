#include "ObsInjectPacer.h"

#include "ObsCompat.h"

#include <QDebug>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

ObsInjectPacer* makePacer()
{
    return new ObsInjectPacer;
}

constinit vn::Installed<ObsInjectPacer> g_installed{"ObsInjectPacer", &makePacer};

}  // namespace

ObsInjectPacer& ObsInjectPacer::instance()
{
    ObsInjectPacer* pacer = g_installed.get();
    assert(pacer);
    return *pacer;
}

vn::Installed<ObsInjectPacer>& ObsInjectPacer::installed()
{
    return g_installed;
}

ObsInjectPacer::ObsInjectPacer() = default;

ObsInjectPacer::~ObsInjectPacer()
{
    shuttingDown_.store(true);
    if (hookInstalled_)
        vn::obs::removeMainRenderedCallback(&ObsInjectPacer::onTickThunk, this);
    std::map<quint32, ChannelPtr> channels;
    {
        std::lock_guard lock(mutex_);
        channels.swap(channels_);
    }
    for (auto& [i, c] : channels) {
        std::lock_guard lock(c->mutex);
        c->freeRing();
    }
}

int ObsInjectPacer::parseQueueDepth(const char* text)
{
    if (!text || !*text)
        return kDefaultDepth;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 8)
        return kDefaultDepth;
    return static_cast<int>(v);
}

int ObsInjectPacer::configuredQueueDepth()
{
    static const int depth = parseQueueDepth(std::getenv("VN_PACER_DEPTH"));
    return depth;
}

int ObsInjectPacer::prefillDepth(int depth)
{
    return depth < 3 ? 1 : depth - 1;
}

void ObsInjectPacer::Channel::freeRing()
{
    for (AVFrame*& f : ring)
        av_frame_free(&f);
    ring.clear();
    sigs.clear();
    hasShownSig = false;
    ready.clear();
    free.clear();
}

namespace {

void takeSignature(const AVFrame* f, ObsInjectPacer::Signature& sig)
{
    constexpr int cols = ObsInjectPacer::kSigColumns, rows = ObsInjectPacer::kSigRows;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = f->data[0] + static_cast<ptrdiff_t>((2 * y + 1) * f->height / (2 * rows)) * f->linesize[0];
        for (int x = 0; x < cols; ++x)
            sig[static_cast<size_t>(y * cols + x)] = row[(2 * x + 1) * f->width / (2 * cols)];
    }
}

int difference(const ObsInjectPacer::Signature& a, const ObsInjectPacer::Signature& b)
{
    int sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum;
}

}  // namespace

const ObsInjectPacer::Signature& ObsInjectPacer::signatureOf(const Channel& c, const AVFrame* f)
{
    const size_t i = static_cast<size_t>(std::find(c.ring.begin(), c.ring.end(), f) - c.ring.begin());
    return c.sigs[i];
}

void ObsInjectPacer::dropOne(Channel& c)
{
    std::array<int, 16> diffs{};
    const size_t n = std::min(c.ready.size(), diffs.size());
    int least = INT_MAX;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            diffs[i] = difference(signatureOf(c, c.ready[i]), signatureOf(c, c.ready[i - 1]));
        else if (c.hasShownSig)
            diffs[i] = difference(signatureOf(c, c.ready[0]), c.shownSig);
        least = std::min(least, diffs[i]);
    }
    // Frames that change about as much as the least changing one are equals: of them the
    // oldest goes, so that a steady motion keeps a regular step.
    const int equal = 2 * least + kSigSlack;
    size_t victim = 0;
    while (victim + 1 < n && diffs[victim] > equal)
        ++victim;
    c.free.push_back(c.ready[victim]);
    c.ready.erase(c.ready.begin() + static_cast<ptrdiff_t>(victim));
    ++c.overrunsSinceRead;
    ++c.overrunTotal;
    ++c.windowOverruns;
}

void ObsInjectPacer::ensureTickHook()
{
    // libobs holds its tick lock while it runs onTick, which takes mutex_: the hook is
    // installed with mutex_ released.
    {
        std::lock_guard lock(mutex_);
        if (hookInstalled_ || !installHook_)
            return;
        hookInstalled_ = true;
    }
    vn::obs::addMainRenderedCallback(&ObsInjectPacer::onTickThunk, this);
    qInfo() << "[PACER] tick hook installed (driven by OBS graphics tick)";
}

void ObsInjectPacer::registerChannel(quint32 camIndex, InjectFn fn)
{
    if (!fn)
        return;
    std::unique_lock lock(mutex_);
    const int depth = configuredQueueDepth();
    int ringSize = depth + 2;
    auto it = channels_.find(camIndex);
    if (it == channels_.end()) {
        auto c = std::make_shared<Channel>();
        c->inject = std::move(fn);
        c->camIndex = camIndex;
        c->queueDepth = depth;
        c->ringSize = depth + 2;
        channels_.emplace(camIndex, std::move(c));
    } else {
        Channel& c = *it->second;
        std::lock_guard channelLock(c.mutex);
        c.inject = std::move(fn);
        c.queueDepth = depth;
        c.ringSize = std::max(c.ringSize, depth + 2);
        c.filled = false;
        c.fillStart = 0;
        c.surplusSince = 0;
        ringSize = c.ringSize;
    }
    lock.unlock();
    ensureTickHook();
    qInfo().nospace() << "[PACER] channel registered, cam=" << camIndex << " queueDepth=" << depth << " (queue holds "
                      << depth - 1 << " frames) prefill=" << prefillDepth(depth) << " ringSize=" << ringSize;
}

void ObsInjectPacer::unregisterChannel(quint32 camIndex)
{
    ChannelPtr c;
    {
        std::lock_guard lock(mutex_);
        auto it = channels_.find(camIndex);
        if (it == channels_.end())
            return;
        c = it->second;
        channels_.erase(it);
    }
    std::lock_guard lock(c->mutex);
    c->freeRing();
    qInfo().nospace() << "[PACER] channel unregistered, cam=" << camIndex;
}

void ObsInjectPacer::submitFrame(quint32 camIndex, const AVFrame* frame)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return;
    const ChannelPtr c = channel(camIndex);
    if (!c)
        return;
    std::lock_guard lock(c->mutex);
    if (frame->width != c->ringWidth || frame->height != c->ringHeight || frame->format != c->ringFormat) {
        c->freeRing();
        c->ringWidth = frame->width;
        c->ringHeight = frame->height;
        c->ringFormat = frame->format;
        c->filled = false;
        c->fillStart = 0;
        c->surplusSince = 0;
        qInfo().nospace() << "[PACER] ring (re)built, cam=" << camIndex << " " << frame->width << "x" << frame->height
                          << " fmt=" << frame->format << " ringSize=" << c->ringSize;
    }
    const size_t limit = static_cast<size_t>((c->queueDepth > 0 ? c->queueDepth : 2) + kLateFrames);
    while (c->ready.size() >= limit)
        dropOne(*c);
    // Ring frames are made as the queue first needs them, up to ringSize: a queue that
    // never fills keeps fewer.
    if (c->free.empty() && static_cast<int>(c->ring.size()) < c->ringSize) {
        AVFrame* f = av_frame_alloc();
        if (f) {
            f->width = frame->width;
            f->height = frame->height;
            f->format = frame->format;
        }
        if (!f || av_frame_get_buffer(f, 32) < 0) {
            av_frame_free(&f);
            qCritical().nospace() << "[PACER] alloc ring frame failed, cam=" << camIndex;
        } else {
            c->ring.push_back(f);
            c->sigs.emplace_back();
            c->free.push_back(f);
        }
    }
    if (c->free.empty())
        return;
    AVFrame* slot = c->free.front();
    c->free.pop_front();
    if (av_frame_copy(slot, frame) < 0) {
        c->free.push_back(slot);
        return;
    }
    slot->pts = frame->pts;
    slot->time_base = frame->time_base;
    slot->color_range = frame->color_range;
    slot->colorspace = frame->colorspace;
    slot->color_trc = frame->color_trc;
    slot->color_primaries = frame->color_primaries;
    const auto at = std::find(c->ring.begin(), c->ring.end(), slot) - c->ring.begin();
    takeSignature(slot, c->sigs[static_cast<size_t>(at)]);
    c->ready.push_back(slot);
}

int ObsInjectPacer::ringFrames(quint32 camIndex) const
{
    const ChannelPtr c = channel(camIndex);
    if (!c)
        return -1;
    std::lock_guard lock(c->mutex);
    return static_cast<int>(c->ring.size());
}

ObsInjectPacer::ChannelPtr ObsInjectPacer::channel(quint32 camIndex) const
{
    std::lock_guard lock(mutex_);
    auto it = channels_.find(camIndex);
    return it == channels_.end() ? nullptr : it->second;
}

std::vector<ObsInjectPacer::ChannelPtr> ObsInjectPacer::snapshot() const
{
    std::lock_guard lock(mutex_);
    std::vector<ChannelPtr> out;
    out.reserve(channels_.size());
    for (const auto& [i, c] : channels_)
        out.push_back(c);
    return out;
}

void ObsInjectPacer::onTickThunk(void* param)
{
    if (param)
        static_cast<ObsInjectPacer*>(param)->onTick();
}

void ObsInjectPacer::onTick()
{
    if (shuttingDown_.load())
        return;
    const auto channels = snapshot();
    const int64_t t = now();
    for (const ChannelPtr& cp : channels) {
        Channel& c = *cp;
        std::lock_guard lock(c.mutex);
        if (c.statsWindowStart == 0)
            c.statsWindowStart = t;
        if (c.logWindowStart == 0)
            c.logWindowStart = t;
        if (!c.filled) {
            const int target = c.queueDepth > 0 ? prefillDepth(c.queueDepth) : 1;
            if (c.fillStart == 0)
                c.fillStart = t;
            const bool timedOut = t - c.fillStart > kPrefillTimeoutMs;
            if (static_cast<int>(c.ready.size()) < target && !timedOut)
                continue;
            c.filled = true;
            qInfo().nospace() << "[PACER] channel ready, cam=" << c.camIndex << " queued=" << c.ready.size()
                              << " target=" << target << (timedOut ? " (timeout)" : "")
                              << " elapsedMs=" << t - c.fillStart;
        }
        c.windowDepthSum += static_cast<int>(c.ready.size());
        ++c.windowTicks;
        if (c.ready.empty()) {
            ++c.underrunsSinceRead;
            ++c.underrunTotal;
            ++c.windowUnderruns;
            continue;
        }
        AVFrame* f = c.ready.front();
        c.ready.pop_front();
        if (c.lastOutput != 0) {
            c.intervalSum += static_cast<double>(t - c.lastOutput);
            ++c.intervalCount;
        }
        c.lastOutput = t;
        if (c.inject)
            c.inject(f);
        c.shownSig = signatureOf(c, f);
        c.hasShownSig = true;
        c.free.push_back(f);
        dropSurplus(c, t);
        const int64_t elapsed = t - c.logWindowStart;
        if (elapsed >= kLogWindowMs) {
            qInfo().nospace() << "[PACER] cam=" << c.camIndex
                              << " depth(avg)=" << (c.windowTicks ? c.windowDepthSum / c.windowTicks : 0) << "/"
                              << c.queueDepth << " depth(now)=" << c.ready.size() << " underrun=" << c.windowUnderruns
                              << " (" << c.windowUnderruns * 1000 / elapsed << "/s) overrun=" << c.windowOverruns
                              << " (" << c.windowOverruns * 1000 / elapsed << "/s) totals=" << c.underrunTotal << "/"
                              << c.overrunTotal;
            c.windowUnderruns = 0;
            c.windowOverruns = 0;
            c.windowDepthSum = 0;
            c.windowTicks = 0;
            c.logWindowStart = t;
        }
    }
}

void ObsInjectPacer::dropSurplus(Channel& c, int64_t t)
{
    const size_t target = static_cast<size_t>(c.queueDepth > 0 ? prefillDepth(c.queueDepth) : 1);
    if (c.ready.size() <= target) {
        c.surplusSince = 0;
        return;
    }
    if (c.surplusSince == 0)
        c.surplusSince = t;
    if (t - c.surplusSince < kCatchUpMs)
        return;
    dropOne(c);
    c.surplusSince = c.ready.size() > target ? t : 0;
}

ObsInjectPacer::Stats ObsInjectPacer::stats(quint32 camIndex) const
{
    const ChannelPtr c = channel(camIndex);
    if (!c)
        return {};
    const int64_t t = now();
    std::lock_guard lock(c->mutex);
    Stats s;
    s.valid = true;
    s.depth = static_cast<int>(c->ready.size());
    if (c->intervalCount > 0)
        s.feedMs = c->intervalSum / c->intervalCount;
    s.underrunTotal = c->underrunTotal;
    s.overrunTotal = c->overrunTotal;
    if (c->statsWindowStart > 0 && t - c->statsWindowStart > 0) {
        const int64_t elapsed = t - c->statsWindowStart;
        s.underrunPerSec = static_cast<int>(c->underrunsSinceRead * 1000 / elapsed);
        s.overrunPerSec = static_cast<int>(c->overrunsSinceRead * 1000 / elapsed);
    }
    c->intervalSum = 0;
    c->intervalCount = 0;
    c->underrunsSinceRead = 0;
    c->overrunsSinceRead = 0;
    c->statsWindowStart = t;
    return s;
}

void ObsInjectPacer::resetTotals()
{
    for (const ChannelPtr& c : snapshot()) {
        std::lock_guard lock(c->mutex);
        c->underrunTotal = 0;
        c->overrunTotal = 0;
        c->windowUnderruns = 0;
        c->windowOverruns = 0;
        c->logWindowStart = 0;
    }
    qInfo() << "[PACER] totals reset by user";
}

QList<quint32> ObsInjectPacer::channels() const
{
    std::lock_guard lock(mutex_);
    QList<quint32> out;
    for (const auto& [i, c] : channels_)
        out.append(i);
    return out;
}
