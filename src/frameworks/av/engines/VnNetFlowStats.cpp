#include "VnNetFlowStats.h"

#include "VnEngineSupport.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr size_t kLineSize = 1024;
using vn_engine_text::format;
constexpr auto s = vn_engine_text::str;

int32_t clampUs(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool VnNetFlowStats::LineLimit::allow(int64_t now)
{
    if (windowStartMs < 0 || now - windowStartMs >= 10001) {
        windowStartMs = now;
        lines = 0;
    }
    return lines++ < 40;
}

VnNetFlowStats::VnNetFlowStats(uint32_t deviceIndex, Clock clock, LogFn log)
    : deviceIndex_(deviceIndex),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })), log_(std::move(log))
{}

int64_t VnNetFlowStats::nowMs() const
{
    return duration_cast<milliseconds>(clock_().time_since_epoch()).count();
}

int64_t VnNetFlowStats::msSince(TimePoint t) const
{
    return duration_cast<milliseconds>(clock_() - t).count();
}

void VnNetFlowStats::resetForCapture()
{
    fpsWindowStart_ = clock_();
    framesInWindow_ = 0;
    corruptFramesWnd_ = 0;
    corruptPktsWnd_ = 0;
    arrivalWindowStart_.reset();
    lastArrival_.reset();
    lastPktPts_.reset();
    firstPts_.reset();
    firstPtsArrival_.reset();
    gapCount_ = deltaCount_ = jitterCount_ = dropped_ = 0;
}

void VnNetFlowStats::recordVideoPktArrival(bool hasPts, int64_t pts, TimePoint arrival)
{
    if (!arrivalWindowStart_)
        arrivalWindowStart_ = arrival;
    std::optional<int64_t> gap;
    if (lastArrival_) {
        gap = duration_cast<microseconds>(arrival - *lastArrival_).count();
        if (gapCount_ < kArrivalSlots)
            gaps_[size_t(gapCount_++)] = clampUs(*gap);
        else
            ++dropped_;
    }
    lastArrival_ = arrival;
    if (!hasPts)
        return;
    std::optional<int64_t> delta;
    if (lastPktPts_) {
        delta = int64_t(uint64_t(pts) - uint64_t(*lastPktPts_));
        if (deltaCount_ < kArrivalSlots)
            deltas_[size_t(deltaCount_++)] = clampUs(*delta);
    }
    lastPktPts_ = pts;
    if (!firstPts_) {
        firstPts_ = pts;
        firstPtsArrival_ = arrival;
    }
    if (gap && delta && jitterCount_ < kArrivalSlots)
        jitters_[size_t(jitterCount_++)] = clampUs(*gap - std::clamp<int64_t>(*delta, -INT32_MAX, INT32_MAX) * 1000);
}

void VnNetFlowStats::logRistArrival()
{
    if (!arrivalWindowStart_)
        return;
    const TimePoint now = clock_();
    const auto window = now - *arrivalWindowStart_;
    if (window < nanoseconds(1000000000))
        return;
    if (gapCount_ > 0) {
        const int n = gapCount_;
        const double nominal = requestedFps_ >= 1 ? 1000.0 / requestedFps_ : 33.3;
        const int lateUs = int(1.5 * nominal * 1000);
        const int burstUs = int(0.3 * nominal * 1000);
        int late = 0, burst = 0;
        for (int i = 0; i < n; ++i) {
            late += gaps_[size_t(i)] > lateUs;
            burst += gaps_[size_t(i)] < burstUs;
        }
        std::sort(gaps_.begin(), gaps_.begin() + n);
        const double gMin = gaps_[0] / 1000.0, gP50 = gaps_[size_t(n / 2)] / 1000.0,
                     gP95 = gaps_[size_t(std::min(n - 1, int(n * 0.95)))] / 1000.0,
                     gMax = gaps_[size_t(n - 1)] / 1000.0;
        int dMin = 0, dP50 = 0, dMax = 0;
        if (deltaCount_ > 0) {
            std::sort(deltas_.begin(), deltas_.begin() + deltaCount_);
            dMin = deltas_[0];
            dP50 = deltas_[size_t(deltaCount_ / 2)];
            dMax = deltas_[size_t(deltaCount_ - 1)];
        }
        double jMin = 0, jP50 = 0, jMax = 0;
        if (jitterCount_ > 0) {
            std::sort(jitters_.begin(), jitters_.begin() + jitterCount_);
            jMin = jitters_[0] / 1000.0;
            jP50 = jitters_[size_t(jitterCount_ / 2)] / 1000.0;
            jMax = jitters_[size_t(jitterCount_ - 1)] / 1000.0;
        }
        double drift = 0;
        if (firstPts_ && lastPktPts_ && lastArrival_ && firstPtsArrival_) {
            const int64_t wallMs = duration_cast<microseconds>(*lastArrival_ - *firstPtsArrival_).count() / 1000;
            drift = double(wallMs) - double(*lastPktPts_ - *firstPts_);
        }
        log_(format<kLineSize>(
            "[RIST-ARRIVAL] n=%d | gapMs min=%.1f p50=%.1f p95=%.1f max=%.1f | spread=%.1f | late(>%.0fms)=%d | "
            "burst(<%.0fms)=%d | ptsDeltaMs min=%d p50=%d max=%d | jitterMs min=%+.1f p50=%+.1f max=%+.1f | "
            "driftMs=%+.1f | nominal=%.1fms | winMs=%lld | dropped=%d | dev=%u",
            n, gMin, gP50, gP95, gMax, gMax - gMin, 1.5 * nominal, late, 0.3 * nominal, burst, dMin, dP50, dMax, jMin,
            jP50, jMax, drift, nominal, (long long)duration_cast<milliseconds>(window).count(), dropped_,
            deviceIndex_));
    }
    arrivalWindowStart_ = now;
    gapCount_ = deltaCount_ = jitterCount_ = dropped_ = 0;
}

void VnNetFlowStats::logRistFps()
{
    const TimePoint now = clock_();
    if (!fpsWindowStart_) {
        fpsWindowStart_ = now;
        return;
    }
    const int64_t winMs = duration_cast<milliseconds>(now - *fpsWindowStart_).count();
    if (winMs < 1000)
        return;
    const double realFps = double(framesInWindow_) * 1000.0 / double(winMs);
    const long long sinceFirst = firstCorrupt_ ? (long long)msSince(*firstCorrupt_) : -1;
    log_(format<kLineSize>(
        "[RIST-FPS] realFps=%.1f | setFps=%d | deficit=%.1f | winMs=%lld | corruptFrameWnd=%llu | "
        "corruptPktWnd=%llu | corruptFrameTotal=%llu | corruptPktTotal=%llu | sinceFirstCorrupt=%lldms | dev=%u",
        realFps, requestedFps_, requestedFps_ - realFps, (long long)winMs, (unsigned long long)corruptFramesWnd_,
        (unsigned long long)corruptPktsWnd_, (unsigned long long)corruptFramesTotal_,
        (unsigned long long)corruptPktsTotal_, sinceFirst, deviceIndex_));
    fpsWindowStart_ = now;
    framesInWindow_ = corruptFramesWnd_ = corruptPktsWnd_ = 0;
}

uint64_t VnNetFlowStats::countCorruptPacket()
{
    ++corruptPktsWnd_;
    return ++corruptPktsTotal_;
}

uint64_t VnNetFlowStats::countCorruptFrame()
{
    ++corruptFramesWnd_;
    return ++corruptFramesTotal_;
}

int64_t VnNetFlowStats::markCorruptAndGetSinceFirstMs()
{
    if (!firstCorrupt_) {
        firstCorrupt_ = clock_();
        return 0;
    }
    return msSince(*firstCorrupt_);
}

void VnNetFlowStats::packetLedger(PacketLedger& l, bool video, bool hasPts, int64_t pts, int64_t dts, bool corrupt,
                                  int flags, int size)
{
    ++l.count;
    if (corrupt)
        ++l.corrupt;
    int64_t delta = -1;
    bool hasDelta = false;
    if (!hasPts) {
        ++l.noPts;
    } else {
        if (l.firstPts < 0)
            l.firstPts = pts;
        if (l.prevPts >= 0) {
            delta = int64_t(uint64_t(pts) - uint64_t(l.prevPts));
            hasDelta = true;
            if (video && delta >= 51)
                l.gapSum += delta - 33;
            if (!video && delta >= 501)
                l.gapSum += delta - 21;
        }
        l.prevPts = pts;
    }
    const int64_t now = nowMs();
    const bool anomaly = corrupt || !hasPts || (hasDelta && (video ? (delta < 0 || delta > 200) : delta > 500));
    if (anomaly && l.limit.allow(now)) {
        log_(std::string(video ? "[LEDGER_PKT][V][anomaly] pts=" : "[LEDGER_PKT][A][anomaly] pts=") + s(pts) +
             " | dts=" + s(dts) + " | delta=" + s(hasDelta ? delta : -1) + " | flags=" + s(flags) +
             " | size=" + s(size));
    }
    if (l.lastLineMs < 0)
        l.lastLineMs = now;
    if (now - l.lastLineMs > 1999 && l.prevPts >= 0) {
        l.lastLineMs = now;
        log_(std::string(video ? "[LEDGER_PKT][V] cnt=" : "[LEDGER_PKT][A] cnt=") + s(l.count) +
             " | ptsSpan=" + s(l.prevPts - l.firstPts) + " | gap=" + s(l.gapSum) + " | nopts=" + s(l.noPts) +
             " | corrupt=" + s(l.corrupt) + " | dev=" + std::to_string(deviceIndex_));
    }
}

void VnNetFlowStats::videoPacketLedger(bool hasPts, int64_t pts, int64_t dts, bool corrupt, int flags, int size)
{
    packetLedger(videoPkt_, true, hasPts, pts, dts, corrupt, flags, size);
}

void VnNetFlowStats::audioPacketLedger(bool hasPts, int64_t pts, int64_t dts, bool corrupt, int flags, int size)
{
    packetLedger(audioPkt_, false, hasPts, pts, dts, corrupt, flags, size);
}

void VnNetFlowStats::videoSourceLedger(int64_t ts, int64_t devicePts, int64_t bakeOffset, int decodeErrorFlags,
                                       int frameFlags)
{
    VideoSource& v = videoSrc_;
    const int64_t now = nowMs();
    ++v.count;
    if (v.first < 0)
        v.first = ts;
    if (v.prev >= 0) {
        const int64_t delta = int64_t(uint64_t(ts) - uint64_t(v.prev));
        if (delta >= 50)
            v.gapSum += delta - 33;
        if ((delta >= 201 || delta < 0) && v.limit.allow(now)) {
            log_("[LEDGER_SRC][V][anomaly] pts=" + s(devicePts) +
                 " | prev=" + s(int64_t(uint64_t(v.prev) - uint64_t(bakeOffset))) + " | delta=" + s(delta) +
                 " | decErr=" + s(decodeErrorFlags) + " | fFlags=" + s(frameFlags));
        }
    }
    v.prev = ts;
    if (v.high >= 0 && ts < v.high - 100) {
        ++v.totalLate;
        if (v.burstStart == 0) {
            ++v.burst;
            v.burstStart = std::max<int64_t>(now, 1);
            v.burstLate = v.burstMaxLag = v.kept = v.maxKeptGap = 0;
            v.prevKept = v.high;
        }
        ++v.burstLate;
        v.lastLate = now;
        v.burstMaxLag = std::max(v.burstMaxLag, v.high - ts);
    } else {
        if (v.burstStart != 0) {
            if (v.prevKept >= 0)
                v.maxKeptGap = std::max(v.maxKeptGap, ts - v.prevKept);
            ++v.kept;
            v.prevKept = ts;
            if (now - v.lastLate > 1000) {
                log_("[LEDGER_SRC][V][ooo] burst#" + s(v.burst) + " | oooFrames=" + s(v.burstLate) +
                     " | maxBehindMs=" + s(v.burstMaxLag) + " | burstWallMs=" + s(v.lastLate - v.burstStart) +
                     " | keptFrames=" + s(v.kept) + " | maxKeptGapMs=" + s(v.maxKeptGap) +
                     " | totalOoo=" + s(v.totalLate));
                v.burstStart = 0;
            }
        }
        v.high = std::max(v.high, ts);
    }
    if (v.lastLineMs < 0)
        v.lastLineMs = now;
    if (now - v.lastLineMs > 1999) {
        v.lastLineMs = now;
        const int64_t contentMs = v.count * 33;
        const int64_t span = ts - v.first;
        const int64_t excess = span - contentMs;
        log_("[LEDGER_SRC][V] contentMs=" + s(contentMs) + " | ptsSpan=" + s(span) + " | slip=" + s(excess) +
             " | gap=" + s(v.gapSum) + " | hidden=" + s(excess - v.gapSum) + " | dev=" + std::to_string(deviceIndex_));
    }
}

void VnNetFlowStats::audioSourceLedger(int64_t ts, int samples, int sampleRate)
{
    AudioSource& a = audioSrc_;
    const int64_t rate = sampleRate < 1 ? 48000 : sampleRate;
    a.contentUs += int64_t(samples) * 1000000 / rate;
    const int64_t durationMs = int64_t(samples) * 1000 / rate;
    if (a.first < 0)
        a.first = ts;
    if (a.prev >= 0 && ts - a.prev > 500)
        a.gapSum += ts - a.prev - durationMs;
    a.prev = ts;
    const int64_t now = nowMs();
    if (a.lastLineMs < 0)
        a.lastLineMs = now;
    if (now - a.lastLineMs > 1999) {
        a.lastLineMs = now;
        const int64_t contentMs = a.contentUs / 1000;
        const int64_t span = ts - a.first;
        const int64_t excess = span - contentMs;
        log_("[LEDGER_SRC][A] contentMs=" + s(contentMs) + " | ptsSpan=" + s(span) + " | slip=" + s(excess) +
             " | gap=" + s(a.gapSum) + " | hidden=" + s(excess - a.gapSum) + " | dev=" + std::to_string(deviceIndex_));
    }
}
