#pragma once

// The host clock (CLOCK_MONOTONIC, nanoseconds) and a clock tests set by hand.

#include "VnInstalled.h"

#include <atomic>
#include <cstdint>

namespace vn::vcam {

// Monotonic host time in nanoseconds.
uint64_t hostTimeNs();

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t nowNs() const = 0;
    double nowSeconds() const { return double(nowNs()) / 1e9; }
};

class HostClock final : public Clock {
public:
    uint64_t nowNs() const override { return hostTimeNs(); }
    // The process's clock: the one the start-up installed (made on the first call when
    // make-on-first-use is on).
    static HostClock& instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<HostClock>& installed();
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t startNs = 1'000'000'000ull) : now_(startNs) {}
    uint64_t nowNs() const override { return now_.load(); }
    void setNs(uint64_t ns) { now_.store(ns); }
    void advanceNs(uint64_t ns) { now_.fetch_add(ns); }

private:
    std::atomic<uint64_t> now_;
};

}  // namespace vn::vcam
