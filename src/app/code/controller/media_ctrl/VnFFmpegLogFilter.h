#pragma once

#include "VnClock.h"
#include "VnMutex.h"

#include <QString>

#include <functional>
#include <string>
#include <unordered_map>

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

private:
    struct Entry {
        qint64 startMs = -1;
        int suppressed = 0;
    };

    const std::function<void()> onCaptureDrop_;
    const vn::Clock clock_;
    mutable vn::Mutex mutex_;
    std::unordered_map<std::string, Entry> entries_ VN_GUARDED_BY(mutex_);
};
