#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Holds back floods of log lines from one place. Lines are grouped by shape (the text with
// its numbers taken out, so "calc:0x3" and "calc:0xB" are alike); of each shape the first
// kPassed lines of a window pass, the rest are only counted, and the count is handed back
// once the window is over. A line given a value (a duration, a gap) also passes when the
// value is above every value of its shape so far in the window, so the largest one of a
// window is always written. Thread-safe.
class VnLogLimiter {
public:
    static constexpr int64_t kWindowMs = 10000;
    static constexpr int kPassed = 3;
    static constexpr size_t kMaxShapes = 64;
    static constexpr int64_t kNoValue = INT64_MIN;

    struct HeldBack {
        std::string shape;
        long count = 0;
        int64_t windowMs = 0;        // from the window's first line to its end
        int64_t largest = kNoValue;  // largest value of the lines held back
    };

    // True when `text` is to be logged. Windows over by `nowMs` hand back their counts in
    // `due`, oldest first (before the line, which may open a new window of its shape).
    bool admit(std::string_view text, int64_t nowMs, std::vector<HeldBack>* due, int64_t value = kNoValue);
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
        int64_t top = kNoValue;      // largest value of the window
        int64_t heldTop = kNoValue;  // largest value held back
    };
    // Called with mu_ held.
    void takeDueLocked(int64_t nowMs, std::vector<HeldBack>* due, bool all);

    std::mutex mu_;
    std::vector<Shape> shapes_;  // guarded by mu_
};
