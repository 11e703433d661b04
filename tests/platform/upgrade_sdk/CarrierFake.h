#pragma once

// Scripted boot loader behind a simulated HID device: the stream inside the carrier
// reports (0x09 0x1F seq count payload) is cut into messages of the lengths the script
// expects, and each message is answered with the script's reply, in carrier reports.

#include "VnSimHidDevice.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace vn::test {

using Bytes = std::vector<uint8_t>;

// One carrier report holding bytes (at most 28), zero tail.
inline Bytes carrierReport(const Bytes& bytes, uint8_t seq = 0, uint8_t b0 = 0x09, uint8_t b1 = 0x1F)
{
    Bytes r(32, 0);
    r[0] = b0;
    r[1] = b1;
    r[2] = seq;
    r[3] = uint8_t(bytes.size());
    for (size_t i = 0; i < bytes.size() && i < 28; ++i)
        r[4 + i] = bytes[i];
    return r;
}

// The stream bytes as carrier reports of up to 28 bytes.
inline std::vector<Bytes> carrierReports(const Bytes& stream)
{
    std::vector<Bytes> out;
    for (size_t off = 0; off < stream.size(); off += 28) {
        const size_t n = std::min<size_t>(28, stream.size() - off);
        out.push_back(
            carrierReport(Bytes(stream.begin() + long(off), stream.begin() + long(off + n)), uint8_t(out.size())));
    }
    return out;
}

class CarrierFake {
public:
    struct Step {
        size_t length;               // bytes of the message to expect
        std::vector<Bytes> replies;  // raw reports sent back once it is complete
    };

    CarrierFake()
    {
        device = backend.addDevice("sim-carrier", 0x1D6B, 0x0001, L"S", 0xFF00);
        handle = backend.openPath("sim-carrier");
        device->setHandler([this](const Bytes& report) { return onReport(report); });
    }

    // Expect a message of length bytes and answer it with these stream bytes.
    void expect(size_t length, const Bytes& reply = {})
    {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back({length, reply.empty() ? std::vector<Bytes>{} : carrierReports(reply)});
    }
    void expectRaw(size_t length, std::vector<Bytes> replies)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back({length, std::move(replies)});
    }

    std::vector<Bytes> messages() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    // Output reports, as written.
    std::vector<Bytes> reports() const
    {
        std::vector<Bytes> out;
        for (const vn::sim::SimHidReport& r : device->writes())
            out.push_back(r.bytes);
        return out;
    }

    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidDevice> device;
    std::unique_ptr<vn::os::hid::HidDevice> handle;

private:
    std::vector<Bytes> onReport(const Bytes& report)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (report.size() < 4 || report[0] != 0x09 || report[1] != 0x1F)
            return {};
        const size_t n = std::min<size_t>(report[3], 28);
        pending_.insert(pending_.end(), report.begin() + 4, report.begin() + long(4 + n));
        if (steps_.empty()) {
            messages_.push_back(pending_);
            pending_.clear();
            return {};
        }
        if (pending_.size() < steps_.front().length)
            return {};
        messages_.push_back(pending_);
        pending_.clear();
        std::vector<Bytes> replies = std::move(steps_.front().replies);
        steps_.pop_front();
        return replies;
    }

    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    Bytes pending_;
    std::vector<Bytes> messages_;
};

}  // namespace vn::test
