#include "VnSimHidDevice.h"

#include "VnLockedAccess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>

namespace vn::sim {

namespace {

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class SimHidHandle final : public vn::os::hid::HidDevice {
public:
    explicit SimHidHandle(std::shared_ptr<SimHidDevice> device) : device_(std::move(device)) { device_->noteOpen(); }
    ~SimHidHandle() override { device_->noteClose(); }

    int write(const uint8_t* data, size_t length) override { return device_->hostWrite(data, length); }
    int read(uint8_t* data, size_t length) override { return device_->hostRead(data, length, nonblocking_); }
    int readTimeout(uint8_t* data, size_t length, int milliseconds) override
    {
        return device_->hostReadTimeout(data, length, milliseconds);
    }
    int setNonblocking(int nonblock) override
    {
        nonblocking_ = nonblock != 0;
        return 0;
    }
    std::wstring error() override { return device_->lastError(); }
    bool info(vn::os::hid::HidDeviceInfo& out) override
    {
        out = device_->info();
        return true;
    }

private:
    std::shared_ptr<SimHidDevice> device_;
    std::atomic<bool> nonblocking_{false};
};

}  // namespace

SimHidDevice::SimHidDevice(vn::os::hid::HidDeviceInfo info) : info_(std::move(info)) {}

VN_LOCKED_SETTER(SimHidDevice::setHandler, Handler, mutex_, handler_)

VN_LOCKED_DO(SimHidDevice::addScript(Bytes prefix, std::vector<Bytes> replies, bool once), mutex_,
             rules_.push_back({std::move(prefix), std::move(replies), once}))

VN_LOCKED_DO(SimHidDevice::clearScript(), mutex_, rules_.clear())

VN_LOCKED_DO(SimHidDevice::sendReport(Bytes report), mutex_, queueInput(std::move(report), false))

VN_LOCKED_SETTER(SimHidDevice::setReplyDelayMs, int, mutex_, delayMs_)

VN_LOCKED_SETTER(SimHidDevice::dropNextReplies, int, mutex_, dropCount_)

void SimHidDevice::corruptNextReplies(int count, std::function<void(Bytes&)> corrupt)
{
    std::lock_guard<std::mutex> lock(mutex_);
    corruptCount_ = count;
    corrupt_ = std::move(corrupt);
}

void SimHidDevice::setReadFailure(bool fail, std::wstring error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    readFails_ = fail;
    readError_ = std::move(error);
    cv_.notify_all();
}

void SimHidDevice::failWrites(int count, std::wstring error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    writeFailures_ = count;
    writeError_ = std::move(error);
}

VN_LOCKED_GETTER(std::vector<SimHidReport> SimHidDevice::writes, mutex_, writes_)

VN_LOCKED_GETTER(size_t SimHidDevice::writeCount, mutex_, writes_.size())

bool SimHidDevice::waitForWrites(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return writes_.size() >= count; });
}

VN_LOCKED_GETTER(int SimHidDevice::openCount, mutex_, opens_)

VN_LOCKED_GETTER(int SimHidDevice::closeCount, mutex_, closes_)

VN_LOCKED_GETTER(size_t SimHidDevice::pendingInput, mutex_, input_.size())

void SimHidDevice::queueInput(Bytes report, bool isReply)
{
    if (isReply) {
        if (dropCount_ > 0) {
            --dropCount_;
            return;
        }
        if (corruptCount_ > 0) {
            --corruptCount_;
            if (corrupt_) {
                corrupt_(report);
            } else {
                for (size_t i = 1; i < report.size(); ++i)
                    report[i] = static_cast<uint8_t>(~report[i]);
            }
        }
    }
    input_.emplace_back(nowUs() + static_cast<int64_t>(delayMs_) * 1000, std::move(report));
    cv_.notify_all();
}

void SimHidDevice::sendReplyAfter(Bytes report, int delayMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t due = nowUs() + static_cast<int64_t>(delayMs_ + delayMs) * 1000;
    auto it = input_.end();
    while (it != input_.begin() && std::prev(it)->first > due)
        --it;
    input_.emplace(it, due, std::move(report));
    cv_.notify_all();
}

int SimHidDevice::hostWrite(const uint8_t* data, size_t length)
{
    Bytes report(data, data + length);
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writeFailures_ != 0) {
            if (writeFailures_ > 0)
                --writeFailures_;
            lastError_ = writeError_;
            return -1;
        }
        writes_.push_back({nowUs(), report});
        cv_.notify_all();
        handler = handler_;
    }
    // The handler runs outside the lock so that it may drive the device itself.
    std::vector<Bytes> replies;
    if (handler)
        replies = handler(report);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handler) {
        for (auto it = rules_.begin(); it != rules_.end(); ++it) {
            if (report.size() >= it->prefix.size() &&
                std::equal(it->prefix.begin(), it->prefix.end(), report.begin())) {
                replies = it->replies;
                if (it->once)
                    rules_.erase(it);
                break;
            }
        }
    }
    for (auto& r : replies)
        queueInput(std::move(r), true);
    return static_cast<int>(length);
}

int SimHidDevice::hostRead(uint8_t* data, size_t length, bool nonblocking)
{
    return hostReadTimeout(data, length, nonblocking ? 0 : -1);
}

int SimHidDevice::hostReadTimeout(uint8_t* data, size_t length, int timeoutMs)
{
    const int64_t deadline = timeoutMs < 0 ? INT64_MAX : nowUs() + int64_t(timeoutMs) * 1000;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (readFails_) {
            lastError_ = readError_;
            return -1;
        }
        const int64_t now = nowUs();
        if (!input_.empty() && input_.front().first <= now) {
            Bytes report = std::move(input_.front().second);
            input_.pop_front();
            const size_t n = std::min(length, report.size());
            std::memcpy(data, report.data(), n);
            return static_cast<int>(n);
        }
        if (now >= deadline)
            return 0;
        int64_t until = deadline;
        if (!input_.empty())
            until = std::min(until, input_.front().first);
        if (until == INT64_MAX)
            cv_.wait(lock);
        else
            cv_.wait_for(lock, std::chrono::microseconds(until - now));
    }
}

VN_LOCKED_GETTER(std::wstring SimHidDevice::lastError, mutex_, lastError_)

VN_LOCKED_DO(SimHidDevice::noteOpen(), mutex_, ++opens_)

VN_LOCKED_DO(SimHidDevice::noteClose(), mutex_, ++closes_)

VN_LOCKED_DO(SimHidBackend::addDevice(std::shared_ptr<SimHidDevice> device), mutex_,
             devices_.push_back(std::move(device)))

std::shared_ptr<SimHidDevice> SimHidBackend::addDevice(const std::string& path, uint16_t vendorId, uint16_t productId,
                                                       const std::wstring& serial, uint16_t usagePage,
                                                       const std::string& pathId)
{
    vn::os::hid::HidDeviceInfo info;
    info.path = path;
    info.pathId = pathId;
    info.vendorId = vendorId;
    info.productId = productId;
    info.hasSerial = !serial.empty();
    info.serialNumber = serial;
    info.usagePage = usagePage;
    auto device = std::make_shared<SimHidDevice>(info);
    addDevice(device);
    return device;
}

void SimHidBackend::removeDevice(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    devices_.erase(
        std::remove_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d->info().path == path; }),
        devices_.end());
}

VN_LOCKED_DO(SimHidBackend::failOpen(const std::string& path, int count), mutex_, openFailures_[path] = count)

VN_LOCKED_GETTER(std::vector<std::string> SimHidBackend::openedPaths, mutex_, opened_)

VN_LOCKED_GETTER(int SimHidBackend::initCount, mutex_, inits_)

VN_LOCKED_GETTER(int SimHidBackend::exitCount, mutex_, exits_)

int SimHidBackend::init()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++inits_;
    return 0;
}

int SimHidBackend::exit()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++exits_;
    return 0;
}

std::vector<vn::os::hid::HidDeviceInfo> SimHidBackend::enumerate(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<vn::os::hid::HidDeviceInfo> out;
    for (const auto& d : devices_) {
        if ((vendorId == 0 || d->info().vendorId == vendorId) && (productId == 0 || d->info().productId == productId))
            out.push_back(d->info());
    }
    return out;
}

std::unique_ptr<vn::os::hid::HidDevice> SimHidBackend::openPath(const std::string& path)
{
    std::shared_ptr<SimHidDevice> device;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto failure = openFailures_.find(path);
        if (failure != openFailures_.end() && failure->second > 0) {
            --failure->second;
            return nullptr;
        }
        for (const auto& d : devices_) {
            if (d->info().path == path) {
                device = d;
                break;
            }
        }
        if (!device)
            return nullptr;
        opened_.push_back(path);
    }
    return std::make_unique<SimHidHandle>(device);
}

}  // namespace vn::sim
