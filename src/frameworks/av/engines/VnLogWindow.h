#pragma once

#include <cstdint>

// Rate limit for one kind of log line: at most `burst` lines per window; the lines held
// back are counted and handed over with the first line of the next window.
class VnLogWindow {
public:
    VnLogWindow(int burst, int64_t windowMs) : burst_(burst), windowMs_(windowMs) {}

    // True when a line at `nowMs` may be logged; `heldBack` is then the count of lines held
    // back in the window just ended (0 when none), and `windowSpanMs` how long that window ran.
    bool admit(int64_t nowMs, uint64_t& heldBack, int64_t& windowSpanMs)
    {
        heldBack = 0;
        windowSpanMs = 0;
        if (startMs_ < 0 || nowMs - startMs_ >= windowMs_ || nowMs < startMs_) {
            heldBack = heldBack_;
            windowSpanMs = startMs_ < 0 ? 0 : nowMs - startMs_;
            startMs_ = nowMs;
            lines_ = 0;
            heldBack_ = 0;
        }
        if (lines_ >= burst_) {
            ++heldBack_;
            return false;
        }
        ++lines_;
        return true;
    }

private:
    const int burst_;
    const int64_t windowMs_;
    int64_t startMs_ = -1;
    int lines_ = 0;
    uint64_t heldBack_ = 0;
};
