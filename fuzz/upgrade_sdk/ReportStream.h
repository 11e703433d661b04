#pragma once

// What the chip flashers' fuzz targets share: a HID device whose reads hand out the
// input as reports (a length byte, then up to that many bytes, at most 64), and a
// virtual clock standing in for the flashers' timing helpers so that every wait ends
// after a few reads instead of seconds.

#include "VnHidTransport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

inline uint64_t g_fuzzNowMs = 0;

// The libraries print every step to standard output: that would be gigabytes a run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return std::freopen("/dev/null", "w", stdout) ? 0 : 0;
}

// Replace the libraries' timing helpers (isp_timing.cpp is then not linked).
uint64_t get_system_timestamp_ms()
{
    return g_fuzzNowMs += 50;
}
void sleep_ms(uint32_t ms)
{
    g_fuzzNowMs += ms;
}

class ReportStream final : public vn::os::hid::HidDevice {
public:
    ReportStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int write(const uint8_t*, size_t length) override { return int(length); }
    int read(uint8_t* data, size_t length) override { return readTimeout(data, length, 0); }
    int readTimeout(uint8_t* data, size_t length, int) override
    {
        if (used_ >= size_)
            return 0;
        size_t n = std::min<size_t>({data_[used_++], 64, length, size_ - used_});
        std::memcpy(data, data_ + used_, n);
        used_ += n;
        return int(n);
    }
    int setNonblocking(int) override { return 0; }
    std::wstring error() override { return {}; }
    bool info(vn::os::hid::HidDeviceInfo&) override { return false; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};
