/*
 * Turns a device index and a picture size into frame-rate answers, and pins a camera's active
 * format to one rate. Devices are resolved through lookUp, so indices mean the same in all the
 * calls. The platform describes ranges as frame durations; boundsOf converts them to rates before
 * anything is compared. lockVideoFrameRate plans the rate first, then takes the configuration
 * lock, sets both durations, reads them back and releases the lock on success and failure alike.
 * The result struct carries the plan and the reason, even when the call stops early.
 */
#include "MacCameraMonitoring.h"

#include "VnCapturePlatform.h"
#include "VnUsbPlatform.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace vn::os::capture;

namespace {

// Rates in frames per second, with lo <= hi as boundsOf builds them.
struct Bounds {
    double lo;
    double hi;
};

// Admits only durations that can be inverted: zero would divide by zero, and an infinite or
// negative one gives no meaningful rate.
bool usable(const FrameDuration& d)
{
    const double s = d.seconds();
    return d.isValid() && s > 0 && std::isfinite(s);
}

std::optional<Bounds> boundsOf(const FrameRateRange& r)
{
    if (!usable(r.minFrameDuration) || !usable(r.maxFrameDuration))
        return std::nullopt;
    // Duration and rate are reciprocal, so the shortest duration gives the highest rate: 1/30 s
    // and 1/15 s become 30 and 15. Taking min and max afterwards keeps lo <= hi even if a device
    // reports the two durations swapped.
    const double a = 1.0 / r.minFrameDuration.seconds();
    const double b = 1.0 / r.maxFrameDuration.seconds();
    return Bounds{std::min(a, b), std::max(a, b)};
}

QString rangeText(const Bounds& b)
{
    return QStringLiteral("%1~%2").arg(b.lo, 0, 'f', 2).arg(b.hi, 0, 'f', 2);
}

// The device list and the addressed device; null device with `valid` false for a bad index.
struct Lookup {
    std::vector<std::shared_ptr<CaptureDevice>> list;
    bool valid = false;
    std::shared_ptr<CaptureDevice> device;
};

// Devices are counted as the system video index counts them (the USB layer's list of
// video inputs); the capture device at a position is the one on that entry's node.
// Capture devices that name no node (simulated ones) are taken by position.
Lookup lookUp(int index)
{
    Lookup l;
    l.list = captureBackend()->videoDevices();
    // One device with a node is enough to switch the whole lookup to node matching. An empty
    // capture list takes the positional branch and ends up invalid.
    const bool byNode =
        std::any_of(l.list.begin(), l.list.end(), [](const auto& d) { return d && !d->node().empty(); });
    if (!byNode) {
        const auto count = static_cast<int32_t>(l.list.size());
        l.valid = index >= 0 && !l.list.empty() && index < count;
        if (l.valid)
            l.device = l.list[static_cast<size_t>(index)];
        return l;
    }
    const auto inputs = vn::os::usb::usbBackend()->videoInputs();
    std::vector<std::shared_ptr<CaptureDevice>> ordered;
    for (const auto& input : inputs) {
        std::shared_ptr<CaptureDevice> match;
        // The scan does not stop at a hit, so if two capture devices share a node the later one is
        // taken.
        for (const auto& d : l.list) {
            if (d && d->node() == input.node)
                match = d;
        }
        // Dropping the null entry instead would shift each later device down by one and break the
        // agreement with the system video index.
        ordered.push_back(match);  // null: that node is no capture device
    }
    // From here the list counts video inputs, not capture devices, and that is the count callers
    // report.
    l.list = std::move(ordered);
    const auto count = static_cast<int32_t>(l.list.size());
    l.valid = index >= 0 && !l.list.empty() && index < count;
    if (l.valid)
        l.device = l.list[static_cast<size_t>(index)];
    return l;
}

}  // namespace

// The first format of the requested size decides the answer; later formats of the same size are
// not looked at. Zero tells MacFpsPolicy::prepare that no maximum is known.
int MacCameraMonitoring::maxFrameDuration(int deviceIndex, int width, int height)
{
    const Lookup l = lookUp(deviceIndex);
    if (!l.valid) {
        qWarning().noquote() << QString::asprintf("[MacFps] maxFrameDuration: invalid device index %d (deviceCount=%lu)",
                                                  deviceIndex, static_cast<unsigned long>(l.list.size()));
        return 0;
    }
    if (!l.device) {
        qWarning().noquote() << QString::asprintf("[MacFps] maxFrameDuration: nil device at index %d", deviceIndex);
        return 0;
    }
    const QString name = QString::fromStdString(l.device->name());
    for (const VideoFormat& f : l.device->formats()) {
        if (f.width != width || f.height != height)
            continue;
        // Starting at 30 makes it the floor: a range of 5~24 still yields 30, while 5~60 yields
        // 60.
        double best = 30.0;
        QStringList texts;
        for (const FrameRateRange& r : f.ranges) {
            if (const auto b = boundsOf(r)) {
                best = std::max(best, b->hi);
                texts << rangeText(*b);
            }
        }
        // The cast drops the fraction, so 59.94 becomes 59, whereas 29.97 has already been lifted
        // to 30.
        const int result = static_cast<int>(best);
        qInfo().nospace() << "[MacFps] maxFrameDuration: dev=" << deviceIndex << " name=" << name << " res=" << width
                          << "x" << height << " ranges=[" << texts.join(QStringLiteral(", ")).toUtf8().constData()
                          << "] => max=" << result << "fps";
        return result;
    }
    qWarning().noquote() << QStringLiteral("[MacFps] maxFrameDuration: no format matched %1x%2 on %3")
                                .arg(width)
                                .arg(height)
                                .arg(name);
    return 0;
}

// Looks through every format of the size, unlike maxFrameDuration, and matches the rate against
// the top end of each range only.
bool MacCameraMonitoring::isFrameRateSupported(int deviceIndex, int width, int height, double fps)
{
    if (fps <= 0)
        return false;
    const Lookup l = lookUp(deviceIndex);
    if (!l.valid || !l.device)
        return false;
    for (const VideoFormat& f : l.device->formats()) {
        if (f.width != width || f.height != height)
            continue;
        for (const FrameRateRange& r : f.ranges) {
            const auto b = boundsOf(r);
            // The half-frame tolerance lets 30 match a range ending at 29.97. A rate inside the
            // range does not count: 25 in 15~30 is 5 away from the top, so the answer is false.
            if (b && std::fabs(fps - b->hi) <= 0.5)
                return true;
        }
    }
    return false;
}

// Sets the minimum and maximum frame duration to the same value, which holds the stream at one
// rate. It works on the format active at the time, so the camera must already be open at the
// wanted size.
MacFpsLockResult MacCameraMonitoring::lockVideoFrameRate(int deviceIndex, double targetFps)
{
    MacFpsLockResult res;
    res.deviceIndex = deviceIndex;
    res.targetFps = targetFps;
    const Lookup l = lookUp(deviceIndex);
    res.deviceCount = static_cast<int32_t>(l.list.size());
    if (!l.valid) {
        res.reason = QStringLiteral("device index out of range");
        return res;
    }
    if (!l.device) {
        res.reason = QStringLiteral("device is nil");
        return res;
    }
    CaptureDevice& dev = *l.device;
    const std::optional<VideoFormat> active = dev.activeFormat();
    if (!active || active->ranges.empty()) {
        res.reason = QStringLiteral("activeFormat has no frame rate range");
        return res;
    }

    // Planning: the target clamped into each range; the closest wins, the earlier on a tie.
    double best = -1;
    // Points into the ranges held by active, so active has to stay alive and unchanged until the
    // duration has been worked out.
    const FrameRateRange* chosen = nullptr;
    QStringList texts;
    for (const FrameRateRange& r : active->ranges) {
        const auto b = boundsOf(r);
        if (!b)
            continue;
        // Zero means that no range has been recorded yet; usable rates are above zero, so the two
        // cannot be confused.
        if (res.rangeMinFps == 0 || b->lo < res.rangeMinFps)
            res.rangeMinFps = b->lo;
        res.rangeMaxFps = std::max(res.rangeMaxFps, b->hi);
        texts << rangeText(*b);
        // With a range of 15~30 a target of 25 stays 25, 60 becomes 30 and 10 becomes 15. With
        // ranges 5~15 and 20~30 and a target of 18, the candidates are 15 and 20, and 20 wins by
        // being 2 away instead of 3.
        const double candidate = std::min(std::max(b->lo, targetFps), b->hi);
        if (best < 0 || std::fabs(best - targetFps) > std::fabs(candidate - targetFps)) {
            best = candidate;
            chosen = &r;
        }
    }
    // best is still -1 when each range was skipped as unusable.
    if (!(best > 0)) {
        res.reason = QStringLiteral("no usable frame rate range");
        return res;
    }
    res.rangesText = texts.join(QStringLiteral(", "));
    res.plannedFps = best;
    const double planned = best;
    qInfo().nospace() << "[MacFps] lock enter: dev=" << deviceIndex << "/" << res.deviceCount << " target=" << targetFps
                      << " planned=" << planned << " curMinDuration=" << dev.activeMinFrameDuration().seconds()
                      << " curMaxDuration=" << dev.activeMaxFrameDuration().seconds() << " ranges=["
                      << res.rangesText.toUtf8().constData() << "]";

    // The preset text stays in place if a failing lock call leaves the string untouched.
    std::string lockError = "unknown";
    if (!dev.lockForConfiguration(&lockError)) {
        res.reason = QStringLiteral("lockForConfiguration failed: %1")
                         .arg(lockError.empty() ? QStringLiteral("unknown") : QString::fromStdString(lockError));
        return res;
    }

    // The frame duration: the range's own duration at either end, else 1/planned
    // kept inside the range.
    const FrameDuration exact = FrameDuration::fromSeconds(1.0 / planned, 1000000);
    FrameDuration d;
    if (chosen && usable(chosen->minFrameDuration) && usable(chosen->maxFrameDuration)) {
        // Sorts the two ends by length, so s is the highest rate of the range and L the lowest,
        // whatever order the device gave them in.
        const bool minIsShorter = chosen->minFrameDuration.seconds() <= chosen->maxFrameDuration.seconds();
        const FrameDuration s = minIsShorter ? chosen->minFrameDuration : chosen->maxFrameDuration;
        const FrameDuration L = minIsShorter ? chosen->maxFrameDuration : chosen->minFrameDuration;
        if (const auto b = boundsOf(*chosen)) {
            // Near an end the device's own duration is used as it is, because 1/planned rounded to
            // a timescale could land just outside the range. A plan of 30 against 29.97 therefore
            // takes the exact 29.97 duration.
            if (std::fabs(planned - b->hi) <= 0.5) {
                d = s;
            } else if (std::fabs(planned - b->lo) <= 0.5) {
                d = L;
            } else {
                // Away from both ends the computed duration is used, for example 0.04 s for 25 in
                // 15~30, and the two comparisons catch any rounding past an end.
                d = exact;
                if (compare(d, s) < 0)
                    d = s;
                if (compare(d, L) > 0)
                    d = L;
            }
        }
    }
    if (!d.isValid())
        d = exact;
    qInfo().nospace() << "[MacFps] lock duration: target=" << planned << " duration=" << d.seconds() << "s ("
                      << static_cast<qint64>(d.value) << "/" << d.timescale << ") from device range (not 1/" << planned
                      << "=" << 1.0 / planned << ")";

    // Shortening the frame below the current maximum must set the minimum first, and
    // lengthening it past the maximum the maximum first.
    const bool maxFirst = compare(d, dev.activeMaxFrameDuration()) > 0;
    auto setBoth = [&](bool maxFirstOrder) -> std::optional<SetError> {
        if (maxFirstOrder) {
            if (auto e = dev.setActiveMaxFrameDuration(d))
                return e;
            return dev.setActiveMinFrameDuration(d);
        }
        if (auto e = dev.setActiveMinFrameDuration(d))
            return e;
        return dev.setActiveMaxFrameDuration(d);
    };
    // If either setter fails, the whole pair is tried again in the opposite order. Only when both
    // orders fail does the call give up, and it must release the configuration lock before
    // returning.
    if (const auto first = setBoth(maxFirst)) {
        if (const auto second = setBoth(!maxFirst)) {
            auto orNil = [](const std::string& s) {
                return s.empty() ? QStringLiteral("(nil)") : QString::fromStdString(s);
            };
            res.reason = QStringLiteral("ObjC exception: %1 / %2 (first try: %3)")
                             .arg(orNil(second->name), orNil(second->reason), orNil(first->reason));
            dev.unlockForConfiguration();
            return res;
        }
    }

    // Read back while the lock is still held, so the result reflects what the device accepted, not
    // what was asked for.
    const double m = dev.activeMinFrameDuration().seconds();
    const double M = dev.activeMaxFrameDuration().seconds();
    // The rate of the average duration: with both at 0.04 s this is 2 / 0.08 = 25. A missing
    // duration gives 0 and avoids the division.
    res.appliedFps = (m > 0 && M > 0) ? 2.0 / (m + M) : 0.0;
    // Success is measured against the planned rate, not the target: a target of 60 limited to 30
    // is ok when the minimum duration reads back as 1/30 s.
    res.ok = m > 0 && std::fabs(1.0 / m - planned) < 0.5;
    res.reason = res.ok ? QStringLiteral("ok")
                        : QStringLiteral("readback mismatch: expect %1fps, got minDuration=%2s maxDuration=%3s")
                              .arg(planned, 0, 'f', 2)
                              .arg(m, 0, 'f', 5)
                              .arg(M, 0, 'f', 5);
    dev.unlockForConfiguration();
    return res;
}

namespace {

// The device at a valid index for a configuration lock; null (with a warning when the
// index is valid but names no device) otherwise.
std::shared_ptr<CaptureDevice> deviceToConfigure(int deviceIndex)
{
    const Lookup l = lookUp(deviceIndex);
    if (l.valid && !l.device)
        qWarning() << "not found camera device";
    // An index out of range gives null without a warning.
    return l.valid ? l.device : nullptr;
}

}  // namespace

// Takes the configuration lock and leaves it held after returning; unlockVideo with the same index
// is its counterpart. Both resolve the device afresh, so the index must still name the same camera
// when it is released.
void MacCameraMonitoring::lockVideo(int deviceIndex)
{
    if (const auto device = deviceToConfigure(deviceIndex)) {
        std::string error;
        device->lockForConfiguration(&error);
    }
}

void MacCameraMonitoring::unlockVideo(int deviceIndex)
{
    if (const auto device = deviceToConfigure(deviceIndex))
        device->unlockForConfiguration();
}
