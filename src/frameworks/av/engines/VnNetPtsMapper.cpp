/*
 * Turns a camera's 32-bit millisecond timestamps into epoch milliseconds. stamp() first asks
 * tryInversePts(), which rebuilds the full time from the host clock and zone and settles the mode
 * on the first frame. If that declines, the first frame fixes one offset for both streams,
 * checkNetPtsWrap() counts the 2^32 wraps per stream, and bakeOffset() supplies the sum to add.
 * mutex_ guards the offset and the wrap state; the gauges and the suspect count are used without
 * it.
 */
#include "VnNetPtsMapper.h"

#include <chrono>
#include <ctime>

namespace {

// Two's-complement arithmetic: arbitrary timestamps never overflow a signed type.
int64_t add(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}

int64_t sub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}

__int128 absDiff(int64_t a, int64_t b)
{
    const __int128 d = __int128(a) - __int128(b);
    return d < 0 ? -d : d;
}

bool inWindow(int64_t residual)
{
    // One unsigned comparison tests both ends: -1000 becomes 0 and passes, 10000 becomes 11000 and
    // passes, while -1001 wraps to a huge value and fails.
    return uint64_t(residual) + 1000u <= 11000u;
}

}  // namespace

VnNetPtsMapper::VnNetPtsMapper(NowFn now, ZoneFn zone, LogFn log)
    : now_(now ? std::move(now) : NowFn(&systemNowMs)), zone_(zone ? std::move(zone) : ZoneFn(&systemZoneOffsetMs)),
      log_(std::move(log))
{}

int64_t VnNetPtsMapper::systemNowMs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

int64_t VnNetPtsMapper::systemZoneOffsetMs(int64_t nowMs)
{
    // The zone at this instant, so a daylight-saving change during a long run applies.
    const std::time_t t = std::time_t(nowMs / 1000);
    std::tm local{};
    std::tm utc{};
    if (!localtime_r(&t, &local) || !gmtime_r(&t, &utc))
        return 0;
    // mktime() reads both broken-down times as local, so their difference is the offset: 14:00
    // against 12:00 gives 7200 s, or 7200000 ms. gmtime_r() leaves the flag at 0, which would lose
    // the summer hour.
    utc.tm_isdst = local.tm_isdst;
    return int64_t(std::difftime(std::mktime(&local), std::mktime(&utc))) * 1000;
}

void VnNetPtsMapper::log(const std::string& line) const
{
    if (log_)
        log_(line);
}

bool VnNetPtsMapper::tryInversePts(int64_t devicePts, int64_t& epochMs, const char* stream)
{
    if (mode_ == Bake)
        return false;
    const std::string name = stream ? stream : "";
    const int64_t now = now_();
    const int64_t offset = zone_(now);
    const int64_t local = add(now, offset);
    // Start of the 2^32 ms period holding the host's local time. With offset 0, now 1700000000000
    // gives base 1696512081920, and devicePts 3487917580 maps to 1699999999500, a residual of 500.
    const int64_t base = int64_t((__int128(local) / kWrap) * kWrap);
    const int64_t mid = sub(add(base, devicePts), offset);
    // The neighbouring periods matter near a wrap: with the host 50 ms past it and the camera 100
    // ms before it, mid lies almost 2^32 ahead, and mid - kWrap gives the residual of 150.
    int64_t mapped = sub(mid, kWrap);
    for (const int64_t candidate : {mid, add(mid, kWrap)}) {
        if (absDiff(candidate, now) < absDiff(mapped, now))
            mapped = candidate;
    }
    const int64_t residual = sub(now, mapped);

    if (mode_ == Undecided) {
        if (!inWindow(residual)) {
            mode_ = Bake;
            log("[PTS-INVERSE] session mode=bake fallback | first " + name + " residual=" + std::to_string(residual) +
                "ms out of [-1000,10000] - device NTP likely not synced yet");
            return false;
        }
        mode_ = Inverse;
        log("[PTS-INVERSE] session mode=inverse | first " + name + " residual=" + std::to_string(residual) +
            "ms (pipeline delay; was baked as D0)");
    }

    Gauge& gauge = isVideo(stream) ? video_ : audio_;
    const Gauge& other = isVideo(stream) ? audio_ : video_;
    if (!gauge.initialised) {
        gauge.initialised = true;
        gauge.firstResidual = residual;
        gauge.firstWallMs = now;
        log("[PTS-AXIS] first " + name + " residual=" + std::to_string(residual) + "ms");
        if (other.initialised && !anchorLogged_.exchange(true)) {
            log("[PTS-AXIS] anchor pair | vRes=" + std::to_string(video_.firstResidual) +
                "ms | aRes=" + std::to_string(audio_.firstResidual) +
                "ms | vMinusA=" + std::to_string(sub(video_.firstResidual, audio_.firstResidual)) + "ms");
        }
    } else {
        if (residual < gauge.windowMin)
            gauge.windowMin = residual;
        // The minimum filters out frames that were merely delayed. A drift of 6 ms over 60000 ms
        // reports 100 ppm; the minimum then restarts for the next 512 frames.
        if (++gauge.samples % 512 == 0) {
            const int64_t drift = sub(gauge.windowMin, gauge.firstResidual);
            const int64_t elapsed = sub(now, gauge.firstWallMs);
            const int64_t ppm = elapsed > 0 ? int64_t(__int128(drift) * 1000000 / elapsed) : 0;
            log("[PTS-AXIS] gauge " + name + " | winMinResid=" + std::to_string(gauge.windowMin) +
                "ms | drift=" + std::to_string(drift) + "ms | elapsed=" + std::to_string(elapsed / 1000) +
                "s | ppm=" + std::to_string(ppm));
            gauge.windowMin = std::numeric_limits<int64_t>::max();
        }
    }

    // In inverse mode a frame outside the window is still mapped; it is counted, and logged at
    // counts 1, 31, 61 and so on.
    if (!inWindow(residual)) {
        ++suspectCount_;
        if (suspectCount_ % 30 == 1) {
            log("[PTS-INVERSE] suspect residual=" + std::to_string(residual) + "ms on " + name +
                " | suspectCnt=" + std::to_string(suspectCount_));
        }
    }
    epochMs = mapped;
    return true;
}

void VnNetPtsMapper::checkNetPtsWrap(int64_t devicePts, const char* stream)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Each stream unwraps against its own last timestamp; the epoch advances once
    // per wrap of the camera clock, whichever stream sees it first.
    Unwrap& u = isVideo(stream) ? videoWrap_ : audioWrap_;
    const Unwrap& other = isVideo(stream) ? audioWrap_ : videoWrap_;
    if (u.previous < 0) {
        // A stream joining late starts on the other stream's epoch (or the one before,
        // for a timestamp from just before the other's wrap).
        u.wraps = epochWraps_;
        // With the other stream at 40 after one wrap, a first timestamp of 4294967200 lies over
        // 2^31 ahead, so it belongs to wrap 0.
        if (other.previous >= 0 && u.wraps > 0 && __int128(devicePts) - other.previous > (__int128(1) << 31))
            --u.wraps;
    } else if (__int128(u.previous) - devicePts > (__int128(1) << 31)) {
        // A fall of more than half the range is a wrap, 4294967290 to 10 for example; a smaller
        // step back leaves the count alone.
        ++u.wraps;
        if (u.wraps > epochWraps_) {
            epochWraps_ = u.wraps;
            log(std::string("[NET-PTS-WRAP] devicePts wrapped, offset advanced by 2^32 | on ") +
                (stream ? stream : "") + " | prevDevicePts=" + std::to_string(u.previous) +
                " | curDevicePts=" + std::to_string(devicePts) + " | bumpCnt=" + std::to_string(epochWraps_));
        }
    } else if (u.wraps > 0 && __int128(devicePts) - u.previous > (__int128(1) << 31)) {
        // A late frame from before this stream's last wrap: it takes the wrap before, and
        // the stream keeps its place, so its next frame is not taken for another wrap.
        u.applied = u.wraps - 1;
        return;
    }
    u.applied = u.wraps;
    u.previous = devicePts;
}

int64_t VnNetPtsMapper::bakeOffset(const char* stream) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Unwrap& u = isVideo(stream) ? videoWrap_ : audioWrap_;
    return add(bakeOffset_, int64_t(u.applied * uint64_t(kWrap)));
}

uint64_t VnNetPtsMapper::wrapCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return epochWraps_;
}

int64_t VnNetPtsMapper::stamp(int64_t devicePts, const char* stream)
{
    int64_t mapped = 0;
    if (tryInversePts(devicePts, mapped, stream))
        return mapped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!bakeOffsetSet_) {
            const int64_t now = now_();
            // The first frame lands exactly on now. The other stream reuses this offset, so the
            // camera's own spacing between the two is kept.
            bakeOffset_ = sub(now, devicePts);
            bakeOffsetSet_ = true;
            log(std::string("[NET-PTS-SYNC] ") + (stream ? stream : "") +
                " first frame | offset=" + std::to_string(bakeOffset_) + "ms | devicePts=" + std::to_string(devicePts) +
                " | epochTime=" + std::to_string(now));
        }
    }
    // Must run before bakeOffset(), which reads the wrap count stored in applied. Both lock
    // mutex_, which is not recursive, hence the closed scope above.
    checkNetPtsWrap(devicePts, stream);
    return add(devicePts, bakeOffset(stream));
}
