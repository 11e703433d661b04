#pragma once

#include "UsbDeviceManager.h"

#include <chrono>
#include <memory>
#include <shared_mutex>
#include <vector>

// Shared with every task, job and callback the manager hands to other threads. They
// enter the manager only while holding the gate (shared) with alive set; the
// destructor clears alive under the gate (exclusive), wakes the sleepers and waits for
// the channel-release jobs.
struct UsbDeviceManager::Life {
    std::shared_mutex gate;
    bool alive = true;  // under gate
    std::atomic<bool> ending{false};
    std::mutex sleepMutex;
    std::condition_variable sleepCv;
    int jobs = 0;  // under sleepMutex: channel-release jobs still running
    // Every channel the manager opened: the destructor closes those that others still hold.
    std::mutex openedMutex;
    std::vector<std::weak_ptr<UsbHidCtrl>> opened;  // under openedMutex

    void keepOpened(const std::shared_ptr<UsbHidCtrl>& ctrl)
    {
        std::lock_guard<std::mutex> lock(openedMutex);
        std::erase_if(opened, [](const std::weak_ptr<UsbHidCtrl>& w) { return w.expired(); });
        opened.push_back(ctrl);
    }

    // Sleeps ms unless the manager ends first; false when it ended.
    bool sleepFor(int ms)
    {
        std::unique_lock<std::mutex> lock(sleepMutex);
        return !sleepCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ending.load(); });
    }
};

namespace vn::usbmgr {

// Steady-clock microseconds, comparable across threads.
inline qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline QString qs(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace vn::usbmgr
