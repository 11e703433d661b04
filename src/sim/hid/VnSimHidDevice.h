#pragma once

// Simulated HID device behind the HID transport seam. It records every output report
// with its own timestamp, answers from a script or a handler, sends unsolicited
// reports, and can delay, drop or corrupt replies and fail reads or writes.

#include "VnHidTransport.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vn::sim {

using Bytes = std::vector<uint8_t>;

struct SimHidReport {
    int64_t timeUs = 0;         // steady clock, microseconds
    Bytes bytes;
};

class SimHidDevice {
public:
    explicit SimHidDevice(vn::os::hid::HidDeviceInfo info);

    const vn::os::hid::HidDeviceInfo& info() const { return info_; }

    // Replies. The handler sees every output report and returns the reports to answer
    // with; script rules answer reports that start with a prefix (first match wins; a
    // rule made with once is used up by its first match). The handler goes first.
    using Handler = std::function<std::vector<Bytes>(const Bytes& report)>;
    void setHandler(Handler handler);
    void addScript(Bytes prefix, std::vector<Bytes> replies, bool once = false);
    void clearScript();

    // Unsolicited input report (subject to the delay but not to drop or corrupt).
    void sendReport(Bytes report);

    // A reply queued to arrive delayMs (steady clock) from now; input that is due
    // earlier is read first.
    void sendReplyAfter(Bytes report, int delayMs);

    // Faults.
    void setReplyDelayMs(int ms);
    void dropNextReplies(int count);
    // The next count replies are passed through corrupt (default: every byte after the
    // first inverted).
    void corruptNextReplies(int count, std::function<void(Bytes&)> corrupt = {});
    void setReadFailure(bool fail, std::wstring error = L"simulated read error");
    // Writes fail from now on (count < 0) or for the next count writes.
    void failWrites(int count, std::wstring error = L"simulated write error");

    // Observation.
    std::vector<SimHidReport> writes() const;
    size_t writeCount() const;
    bool waitForWrites(size_t count, int timeoutMs) const;
    int openCount() const;
    int closeCount() const;
    size_t pendingInput() const;

    // Transport side (called by the opened handle).
    int hostWrite(const uint8_t* data, size_t length);
    int hostRead(uint8_t* data, size_t length, bool nonblocking);
    // Waits at most timeoutMs for a report (-1: without limit, 0: not at all); 0 when none came.
    int hostReadTimeout(uint8_t* data, size_t length, int timeoutMs);
    std::wstring lastError() const;
    void noteOpen();
    void noteClose();

private:
    struct Rule {
        Bytes prefix;
        std::vector<Bytes> replies;
        bool once;
    };
    void queueInput(Bytes report, bool isReply);

    vn::os::hid::HidDeviceInfo info_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    Handler handler_;
    std::vector<Rule> rules_;
    std::deque<std::pair<int64_t, Bytes>> input_;
    std::vector<SimHidReport> writes_;
    int delayMs_ = 0;
    int dropCount_ = 0;
    int corruptCount_ = 0;
    std::function<void(Bytes&)> corrupt_;
    bool readFails_ = false;
    std::wstring readError_;
    int writeFailures_ = 0;
    std::wstring writeError_;
    std::wstring lastError_;
    int opens_ = 0;
    int closes_ = 0;
};

// HID backend over simulated devices, listed in the order they were added.
class SimHidBackend final : public vn::os::hid::HidBackend {
public:
    void addDevice(std::shared_ptr<SimHidDevice> device);
    // Adds a device made from these facts and returns it.
    std::shared_ptr<SimHidDevice> addDevice(const std::string& path, uint16_t vendorId, uint16_t productId,
                                            const std::wstring& serial, uint16_t usagePage,
                                            const std::string& pathId = {});
    void removeDevice(const std::string& path);
    // The next count opens of path fail.
    void failOpen(const std::string& path, int count);
    std::vector<std::string> openedPaths() const;
    int initCount() const;
    int exitCount() const;

    int init() override;
    int exit() override;
    std::vector<vn::os::hid::HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<vn::os::hid::HidDevice> openPath(const std::string& path) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimHidDevice>> devices_;
    std::map<std::string, int> openFailures_;
    std::vector<std::string> opened_;
    int inits_ = 0;
    int exits_ = 0;
};

}  // namespace vn::sim
