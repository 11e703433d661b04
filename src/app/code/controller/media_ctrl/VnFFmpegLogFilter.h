#pragma once

#include "VnClock.h"
#include "VnMutex.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Rate limit for FFmpeg's log lines: lines that differ only in their numbers share one
// key, logged at most once per 5 s with the count of the repeats held back meanwhile.
// Any thread.
class VnFFmpegLogFilter {
public:
    static constexpr qint64 kWindowMs = 5000;
    static constexpr int kMaxKeys = 128;

    // `onCaptureDrop` runs for every line about a dropped frame, suppressed or not.
    explicit VnFFmpegLogFilter(std::function<void()> onCaptureDrop = {}, vn::Clock clock = vn::Clock::steady());

    void filter(const std::string& line);
    // The text logged for `line`, or an empty string when it is held back.
    QString admit(const std::string& line);
    int keyCount() const;

    // The line with every run of decimal digits replaced by "#".
    static std::string keyOf(const std::string& line);
    // The level a line is logged at: FFmpeg's warnings as warnings, its version line and its
    // informational lines as info, everything else (errors, lines without a letter) critical.
    static QtMsgType levelOf(const std::string& line);

private:
    // One key of the table. Slots are kept when the table empties (a new generation), so
    // their strings keep their room and a steady flow of lines allocates nothing.
    struct Slot {
        uint64_t hash = 0;
        uint32_t generation = 0;
        std::string key;
        qint64 startMs = -1;
        int suppressed = 0;
    };
    static constexpr int kSlots = 256;  // open addressing, at most kMaxKeys + 1 in use
    static_assert(kSlots > kMaxKeys + 1);

    Slot& slotFor(std::string_view key, uint64_t hash) VN_REQUIRES(mutex_);

    const std::function<void()> onCaptureDrop_;
    const vn::Clock clock_;
    mutable vn::Mutex mutex_;
    std::array<Slot, kSlots> slots_ VN_GUARDED_BY(mutex_);
    uint32_t generation_ VN_GUARDED_BY(mutex_) = 1;
    int used_ VN_GUARDED_BY(mutex_) = 0;
};
