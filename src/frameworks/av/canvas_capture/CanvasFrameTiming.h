#pragma once

#include "VnClock.h"

#include <cstdint>
#include <functional>
#include <string>

// Chooses the time line of each canvas frame's pts (ms): the displayed network
// camera's frame time plus a bias, the network lag, or the compose wall clock; kept
// strictly increasing and bridged smoothly when the time line changes. Lives with its
// CanvasCapture across stop and start; only the capture thread calls next().
class CanvasFrameTiming {
public:
    enum Mode : int {
        None = -1,
        DisplayAxis = 0,
        LagAxis = 1,
        ComposeWall = 2,
        UsbSourceAxis = 3
    };

    static constexpr long long kDisplayBiasMs = 30;
    static constexpr long long kSpikeMs = 501;
    static constexpr long long kFrameMs = 33;
    // Slack when a compose time is matched with the tap's key of the tick that rendered it.
    static constexpr long long kTickMatchMs = 4;
    static constexpr long long kBridgeCapMs = 1000;
    static constexpr long long kBridgeMinMs = 17;
    static constexpr long long kBridgeDecayMs = 8;
    static constexpr long long kFreshMs = 501;
    static constexpr long long kAnchorMs = 30000;

    struct Counters {
        uint64_t dispAxis = 0, dispFb = 0, b2Anc = 0, b2Ema = 0, usbFrames = 0, usbFallbacks = 0;
        uint64_t aligned = 0, fallback = 0, monoGuard = 0, axisSwitch = 0, bridgesBuilt = 0, bridgesPassed = 0;
        uint64_t spikeBlk = 0, spikeConf = 0;
    };

    using LogFn = std::function<void(const std::string&)>;

    // mono: the clock of libobs' frame timestamps (ms); wall: ms since the Unix epoch.
    CanvasFrameTiming(LogFn log, vn::Clock mono, vn::Clock wall);
    // Before the first frame only.
    void setClocks(vn::Clock mono, vn::Clock wall)
    {
        mono_ = mono;
        wall_ = wall;
    }
    // libobs' own monotonic clock, rounded to ms.
    static vn::Clock obsMonotonic();

    // The pts (ms) of the composed frame stamped obsTimestampNs by libobs.
    long long next(uint64_t obsTimestampNs);

    int mode() const { return mode_; }
    long long bridge() const { return bridge_; }
    const Counters& counters() const { return c_; }

private:
    long long nextVntp(long long compose);
    void activateGauge();

    LogFn log_;
    vn::Clock mono_;
    vn::Clock wall_;

    long long lastRenderedSeen_ = -1;
    long long capToDispLatency_ = -1;
    long long renderedChangeWall_ = -1;
    long long ref_ = -1;
    int32_t hold_ = 0;
    long long lastBlockLogWall_ = 0;
    long long anchorPts_ = -1;
    long long anchorWall_ = -1;
    Counters c_;
    long long lastUsbLogWall_ = 0;
    long long lastBridgeLogWall_ = 0;
    int32_t mode_ = None;
    int32_t prevMode_ = None;
    bool confirm_ = false;
    bool gaugeActive_ = false;
    long long bridge_ = 0;
    long long lastRaw_ = 0;
    long long lastEmitted_ = 0;
};
