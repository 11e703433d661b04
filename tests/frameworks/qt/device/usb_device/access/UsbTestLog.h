/*
 * Registers a callback with the USB layer's print hook on construction and stores every line it
 * receives with its level and the calling thread's id. The queries search that list by substring,
 * and a mutex guards it because lines may arrive from other threads. The destructor clears the
 * hook, so one instance should be alive at a time: a second would take the hook over.
 */
#pragma once

// Collects the USB layer's log lines (through its log hook) for the test's lifetime.

#include "UsbCommonUtils.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct UsbLogLine {
    LogLevel level;
    std::string text;
    std::thread::id thread;
};

class UsbTestLog {
public:
    UsbTestLog()
    {
        UsbCommonUtils::registerPrintCallback([this](LogLevel level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, text, std::this_thread::get_id()});
        });
    }
    ~UsbTestLog() { UsbCommonUtils::registerPrintCallback(nullptr); }
    // The registered callback holds this object's address, so a copy would neither receive lines
    // nor own the hook.
    UsbTestLog(const UsbTestLog&) = delete;
    UsbTestLog& operator=(const UsbTestLog&) = delete;

    std::vector<UsbLogLine> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    int count(const std::string& needle) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& l : lines_)
            n += l.text.find(needle) != std::string::npos;
        return n;
    }
    // count() takes the lock itself; taking it here as well would deadlock, as std::mutex is not
    // recursive.
    bool contains(const std::string& needle) const { return count(needle) > 0; }
    // The first line containing needle, or an empty line.
    UsbLogLine first(const std::string& needle) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : lines_)
            if (l.text.find(needle) != std::string::npos)
                return l;
        return {LOG_LEVEL_DEBUG, {}, {}};
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<UsbLogLine> lines_;
};
