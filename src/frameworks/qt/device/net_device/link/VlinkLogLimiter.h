#pragma once

#include "VnMutex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Holds back floods of the link library's log lines. Lines are grouped by shape (the text
// with its numbers taken out, so "calc:0x3" and "calc:0xB" are alike); of each shape the
// first kPassed lines of a window pass, the rest are only counted, and the count is handed
// back once the window is over. Thread-safe.
class VlinkLogLimiter {
public:
    static constexpr int64_t kWindowMs = 10000;
    static constexpr int kPassed = 3;
    static constexpr size_t kMaxShapes = 64;

    struct HeldBack {
        std::string shape;
        long count = 0;
        int64_t windowMs = 0;  // from the window's first line to its end
    };

    // True when `text` is to be logged. Windows over by `nowMs` hand back their counts in
    // `due`, oldest first (before the line, which may open a new window of its shape).
    bool admit(std::string_view text, int64_t nowMs, std::vector<HeldBack>* due);
    // The counts of windows over by `nowMs`; of every window with `all`.
    void takeDue(int64_t nowMs, std::vector<HeldBack>* due, bool all = false);

    // `text` with each number ("12", "0x1F") written as "#" ("0x#"); digits inside a word stay.
    static std::string shapeOf(std::string_view text);

private:
    struct Shape {
        std::string key;
        int64_t startMs = 0;
        int passed = 0;
        long held = 0;
    };
    void takeDueLocked(int64_t nowMs, std::vector<HeldBack>* due, bool all) VN_REQUIRES(mu_);

    vn::Mutex mu_;
    std::vector<Shape> shapes_ VN_GUARDED_BY(mu_);
};
