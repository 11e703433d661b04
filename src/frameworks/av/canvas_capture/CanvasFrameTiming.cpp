/*
 * Turns the libobs timestamp of a composed frame into a pts in ms. next() hands over to nextVntp()
 * while a vntp source is displayed; otherwise it picks a time line from the rendered timestamps
 * CanvasCapture records and the lag VnNetLagGauge reports. That gives a raw pts, to which a
 * shrinking bridge offset is added before the result is held above the last one emitted. Each call
 * builds on plain members left by the call before, so frames must come in order and from one
 * thread.
 */
#include "CanvasFrameTiming.h"

#include "CanvasCapture.h"
#include "VnNetLagGauge.h"

#include <algorithm>
#include <cstdlib>
#include <util/platform.h>

namespace {

class ObsMonotonicSource final : public vn::ClockSource {
public:
    qint64 nowMs() const override { return static_cast<qint64>((os_gettime_ns() + 500000) / 1000000); }
};

// Clocks hold this object's address, so it lives at namespace scope and outlasts them during
// normal running.
const ObsMonotonicSource g_obsMono;

}  // namespace

vn::Clock CanvasFrameTiming::obsMonotonic()
{
    return vn::Clock(&g_obsMono);
}

// log must hold a callable: next() invokes it without a check, and an empty std::function would
// throw.
CanvasFrameTiming::CanvasFrameTiming(LogFn log, vn::Clock mono, vn::Clock wall)
    : log_(std::move(log)), mono_(mono), wall_(wall)
{}

// Counts a switch only on the first frame after a spell without the gauge; the fallback branch of
// next() clears the flag and counts the way back.
void CanvasFrameTiming::activateGauge()
{
    if (!gaugeActive_) {
        gaugeActive_ = true;
        ++c_.axisSwitch;
    }
}

// Skips the gauge, the spike gate and the bridge, and leaves mode_, prevMode_ and lastRaw_ as they
// were. Only lastEmitted_ is shared with next(), which keeps the pts rising when the displayed
// source changes kind. With no recorded timestamp for the tick, the compose time stands in.
long long CanvasFrameTiming::nextVntp(long long compose)
{
    const long long rendered = CanvasCapture::renderedPtsAt(compose + kTickMatchMs);
    const long long source = rendered > 0 ? rendered : compose;
    // A camera frame shown again, at a tick libobs rendered late or had no newer frame for,
    // keeps its own capture time (1 ms later, as a repeat): advanced by the tick it would
    // take the time of the next frame, which then lands a tick after its own.
    const long long pts = std::max(source, lastEmitted_ + 1);
    lastEmitted_ = pts;
    return pts;
}

long long CanvasFrameTiming::next(uint64_t obsTimestampNs)
{
    // Rounded to the nearest ms just as obsMonotonic() does, so that the difference from mono
    // carries no bias: 16666667 ns becomes 17.
    const long long obsMs = static_cast<long long>((obsTimestampNs + 500000) / 1000000);
    const long long mono = mono_.nowMs();
    const long long wall = wall_.nowMs();
    const long long compose = wall + (obsMs - mono);

    if (CanvasCapture::isDisplayingVntpSource())
        return nextVntp(compose);

    // 1. The displayed source frame's timestamp.
    long long displayed = -1;
    long long pipe = 0;
    const long long rendered = CanvasCapture::renderedPtsMs();
    if (rendered > 0) {
        if (rendered != lastRenderedSeen_) {
            lastRenderedSeen_ = rendered;
            capToDispLatency_ = wall - rendered;
            renderedChangeWall_ = wall;
        }
        // Age of the tick, so wall - pipe equals compose. With wall 10000, mono 5000 and obsMs
        // 4960, pipe is 40 and the lookup below asks for 9964.
        pipe = mono - obsMs;
        displayed = rendered;
        if (pipe >= 1) {
            // The tap keys a frame by its tick's wall time in whole ms, as this compose time
            // is: the two may differ by a ms either way, far less than a tick. A busy canvas
            // may hand a tick over more than half a second late; it still shows the frame of
            // its tick, not the newest one (the ring answers -1 past what it holds).
            const long long at = CanvasCapture::renderedPtsAt(wall - pipe + kTickMatchMs);
            if (at > 0)
                displayed = at;
        }
    }
    // 2, 3. The gauge and the freshness of the rendered timestamp.
    long long lag = 0;
    const bool valid = VnNetLagGauge::query(lag);
    // Freshness counts from the last change of the timestamp, not from the last read, so a frozen
    // source stops driving the pts after 501 ms though its old value can still be read.
    const bool fresh = renderedChangeWall_ >= 0 && wall - renderedChangeWall_ < kFreshMs;

    long long out = 0;
    if (valid && displayed > 0 && fresh) {
        const long long candidate = displayed + kDisplayBiasMs;
        mode_ = DisplayAxis;
        // The first frame after another time line has no reference, so its jump is 0 and it passes
        // the gate.
        if (ref_ < 0)
            ref_ = candidate;
        const long long jump = candidate - ref_;
        // Backward moves pass here too; only a forward jump of 501 ms or more is held. With ref_
        // 1000 and candidates near 2000, two frames get 1033 and 1066, and the third is taken as
        // real. One normal frame in between resets the count.
        if (jump < kSpikeMs) {
            hold_ = 0;
            out = candidate;
        } else if (hold_++ < 2) {
            ++c_.spikeBlk;
            if (wall - lastBlockLogWall_ >= 1000) {
                lastBlockLogWall_ = wall;
                log_("[CANVAS-SPIKE-GATE] blocked jump=" + std::to_string(jump) +
                     "ms | pureRendered=" + std::to_string(displayed) + " | ref=" + std::to_string(ref_) +
                     " | inst=" + std::to_string(VnNetLagGauge::lastInstLag()) + " | hold=" + std::to_string(hold_) +
                     " | blk=" + std::to_string(c_.spikeBlk));
            }
            out = ref_ + kFrameMs;
        } else {
            ++c_.spikeConf;
            log_("[CANVAS-SPIKE-GATE] real jump confirmed: follow to " + std::to_string(candidate) +
                 " (ref=" + std::to_string(ref_) + ", confirm=" + std::to_string(c_.spikeConf) + ")");
            hold_ = 0;
            // Makes the bridge below treat the accepted jump like a change of time line, though
            // the mode stays the same.
            confirm_ = true;
            out = candidate;
        }
        ref_ = out;
        if (prevMode_ == DisplayAxis && lastRaw_ > 0 && out <= lastRaw_) {
            out = lastRaw_ + 1;
            ++c_.monoGuard;
        }
        // Remembers where the display axis stood, so that the lag axis can carry on from it.
        anchorPts_ = out;
        anchorWall_ = wall;
        activateGauge();
        ++c_.dispAxis;
        ++c_.aligned;
    } else if (valid) {
        ++c_.dispFb;
        ref_ = -1;
        hold_ = 0;
        mode_ = LagAxis;
        // Runs on from the anchor at wall speed rather than stepping to wall - lag: an anchor of
        // 5000 set at wall 5200 gives 5100 at wall 5300. After 30 s the smoothed lag takes over.
        if (anchorWall_ > 0 && wall - anchorWall_ <= kAnchorMs) {
            out = anchorPts_ + (wall - anchorWall_);
            ++c_.b2Anc;
        } else {
            out = wall - lag;
            ++c_.b2Ema;
        }
        if (lastRaw_ > 0 && out <= lastRaw_) {
            out = lastRaw_ + 1;
            ++c_.monoGuard;
        }
        activateGauge();
        ++c_.aligned;
    } else {
        ref_ = -1;
        hold_ = 0;
        out = compose;
        const long long capToDispMs = displayed > 0 ? out - displayed : -1;
        bool hit = false;
        const bool usb = CanvasCapture::usbSourceAxisEnabled();
        if (usb && displayed > 0 && fresh) {
            // Compares only with a raw value of this same axis; a change from another axis is left
            // to the bridge.
            if (prevMode_ == UsbSourceAxis && lastRaw_ > 0 && displayed <= lastRaw_) {
                displayed = lastRaw_ + 1;
                ++c_.monoGuard;
            }
            mode_ = UsbSourceAxis;
            out = displayed;
            ++c_.usbFrames;
            hit = true;
        } else if (usb) {
            ++c_.usbFallbacks;
        }
        if (usb && wall - lastUsbLogWall_ >= 10000) {
            log_("[CANVAS-USB-AXIS] frames=" + std::to_string(c_.usbFrames) +
                 " fallback=" + std::to_string(c_.usbFallbacks) +
                 " foreignDrop=" + std::to_string(CanvasCapture::tapForeignDropCount()) +
                 " capToDispMs=" + std::to_string(capToDispMs) + " pipeMs=" + std::to_string(pipe) +
                 " monoGuard=" + std::to_string(c_.monoGuard) + " hit=" + (hit ? "1" : "0"));
            lastUsbLogWall_ = wall;
        }
        if (!hit)
            mode_ = ComposeWall;
        if (gaugeActive_) {
            gaugeActive_ = false;
            ++c_.axisSwitch;
            log_("[CANVAS-PTS-ALIGN] gauge stale, fell back to compose wall clock | axisSwitch=" +
                 std::to_string(c_.axisSwitch));
        }
        ++c_.fallback;
    }

    // 7. Periodic report.
    if ((mode_ == DisplayAxis || mode_ == LagAxis) && c_.aligned % 512 == 0) {
        const bool display = mode_ == DisplayAxis;
        const long long queueMs = capToDispLatency_ >= 0 ? capToDispLatency_ - lag : -1;
        std::string line =
            std::string("[CANVAS-PTS-ALIGN] mode=") + (display ? "display" : "ema") + " | lag=" + std::to_string(lag) +
            "ms | inst=" + std::to_string(VnNetLagGauge::lastInstLag()) + " | queueMs=" + std::to_string(queueMs);
        if (display)
            line += "ms | pipeMs=" + std::to_string(pipe) + " | bias=" + std::to_string(kDisplayBiasMs);
        else
            line += "ms | b2Anc=" + std::to_string(c_.b2Anc) + " | b2Ema=" + std::to_string(c_.b2Ema);
        line += " | aligned=" + std::to_string(c_.aligned) + " | dispAxis=" + std::to_string(c_.dispAxis) +
                " | dispFb=" + std::to_string(c_.dispFb) + " | fallback=" + std::to_string(c_.fallback) +
                " | monoGuard=" + std::to_string(c_.monoGuard);
        if (display)
            line += " | spikeBlk=" + std::to_string(c_.spikeBlk) + " | spikeConf=" + std::to_string(c_.spikeConf);
        line += " | bridge=" + std::to_string(bridge_) + "ms/" + std::to_string(c_.bridgesBuilt) + "b/" +
                std::to_string(c_.bridgesPassed) + "p | axisSwitch=" + std::to_string(c_.axisSwitch) +
                " | gaugeSnap=" + std::to_string(VnNetLagGauge::snapCount()) +
                " | gaugeClamp=" + std::to_string(VnNetLagGauge::clampCount());
        log_(line);
    }

    // 8. Bridge between time lines.
    const long long raw = out;
    const bool switched = prevMode_ >= 0 && prevMode_ != mode_;
    const bool confirm = confirm_;
    confirm_ = false;
    prevMode_ = mode_;
    if ((switched || confirm) && lastEmitted_ > 0) {
        // The offset that puts this frame 33 ms after the last one. With lastEmitted_ 10000 and
        // raw 10200, gap is -167 and the pts 10033. Gaps over 1000 ms are not bridged, and those
        // under 17 ms build no new bridge.
        const long long gap = lastEmitted_ - raw + kFrameMs;
        const char* event = confirm ? "confirm" : "axisSwitch";
        if (std::llabs(gap) > kBridgeCapMs) {
            ++c_.bridgesPassed;
            bridge_ = 0;
            log_("[CANVAS-AXIS-BRIDGE] pass-through: gap=" + std::to_string(gap) +
                 "ms exceeds bridge cap (event=" + event + ", pass=" + std::to_string(c_.bridgesPassed) + ")");
        } else if (std::llabs(gap) >= kBridgeMinMs) {
            bridge_ = gap;
            ++c_.bridgesBuilt;
            if (wall - lastBridgeLogWall_ >= 1000) {
                lastBridgeLogWall_ = wall;
                log_("[CANVAS-AXIS-BRIDGE] built: gap=" + std::to_string(gap) + "ms | event=" + event +
                     " | mode=" + std::to_string(mode_) + " | build=" + std::to_string(c_.bridgesBuilt));
            }
        }
    } else if (bridge_ != 0) {
        // Sheds at most 8 ms a frame and stops exactly at 0, so a bridge of -167 is gone after 21
        // frames.
        const long long step = std::min<long long>(kBridgeDecayMs, std::llabs(bridge_));
        bridge_ += bridge_ > 0 ? -step : step;
    }

    // 9. Strictly increasing.
    lastRaw_ = raw;
    long long pts = raw + bridge_;
    // Last guard, needed even with a bridge: an unbridged step backward would otherwise repeat or
    // reverse the pts. It then creeps by 1 ms a frame until raw catches up.
    if (lastEmitted_ > 0 && pts <= lastEmitted_) {
        pts = lastEmitted_ + 1;
        ++c_.monoGuard;
    }
    lastEmitted_ = pts;
    return pts;
}
