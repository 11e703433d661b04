/*
 * Frames a byte string with SLIP and moves it over fixed-size HID reports. slip_write encodes the
 * whole frame into tx_buf before it sends anything, then cuts it into numbered report payloads;
 * slip_read takes one report at a time and runs its payload through a byte-wise decoder whose
 * state sits in the slip_dev_t. Both poll the stop flag between steps and neither resets it. There
 * is no lock, so two reads or two writes on one channel must not overlap. The channel comes from
 * slip_init and goes back through slip_deinit, which leaves the HID device alone.
 */
#include "slip.h"

#include "VnHidTransport.h"
#include "hid_carrier.h"
#include "isp_timing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kEnd = 0xC0;
constexpr uint8_t kEsc = 0xDB;
constexpr uint8_t kEscEnd = 0xDC;
constexpr uint8_t kEscEsc = 0xDD;
constexpr int kReadSliceMs = 1000;

// Relaxed order is enough: the flag publishes no other data, and a loop only has to see it at one
// of its next checks.
bool stopped(const slip_dev_t* slip)
{
    return slip->stop.load(std::memory_order_relaxed) != 0;
}

}  // namespace

slip_dev_t* slip_init(vn::os::hid::HidDevice* hid, size_t tx_size, size_t rx_size)
{
    // The braces zero the members, so slip_deinit can run on a half-built channel: free accepts
    // the null of a buffer that was not allocated.
    slip_dev_t* slip = new (std::nothrow) slip_dev_t{};
    if (!slip)
        return nullptr;
    slip->hid = hid;
    slip->tx_buf = static_cast<uint8_t*>(std::malloc(tx_size));
    slip->rx_buf = static_cast<uint8_t*>(std::malloc(rx_size));
    if (!slip->tx_buf || !slip->rx_buf) {
        slip_deinit(&slip);
        return nullptr;
    }
    slip->tx_size = tx_size;
    slip->rx_size = rx_size;
    return slip;
}

void slip_deinit(slip_dev_t** slip)
{
    if (!slip || !*slip)
        return;
    (*slip)->stop = 0;
    (*slip)->state = 0;
    std::free((*slip)->tx_buf);
    std::free((*slip)->rx_buf);
    delete *slip;
    *slip = nullptr;
}

ptrdiff_t slip_write(slip_dev_t* slip, const uint8_t* data, size_t length, uint32_t timeout_ms)
{
    size_t n = 0;
    // Appends one encoded byte, or fails once tx_buf is full. Bytes 01 C0 become C0 01 DB DC C0,
    // five in all; the worst case is 2 * length + 2.
    auto put = [&](uint8_t b) {
        if (n >= slip->tx_size)
            return false;
        slip->tx_buf[n++] = b;
        return true;
    };
    if (!put(kEnd))
        return -ENOMEM;
    for (size_t i = 0; i < length; ++i) {
        if (stopped(slip))
            return -ENOMEM;
        const uint8_t b = data[i];
        const bool ok = b == kEnd ? put(kEsc) && put(kEscEnd) : b == kEsc ? put(kEsc) && put(kEscEsc) : put(b);
        if (!ok)
            return -ENOMEM;
    }
    if (!put(kEnd))
        return -ENOMEM;

    uint8_t report[HID_CARRIER_REPORT_SIZE] = {HID_CARRIER_PROTOCOL, HID_CARRIER_FUNCTION};
    // The clock starts after encoding and covers all reports of the frame together, not each one.
    const uint64_t start = get_system_timestamp_ms();
    uint8_t seq = 0;
    for (size_t off = 0; off < n; ++seq) {
        if (stopped(slip))
            return -ENOMEM;
        const size_t chunk = std::min(n - off, HID_CARRIER_PAYLOAD_MAX);
        hid_carrier_fill(report, seq, slip->tx_buf + off, chunk);
        // A failed write is repeated with the same report and sequence number. The deadline is
        // tested after the attempt, so a timeout of 0 still tries once.
        while (slip->hid->write(report, sizeof(report)) <= 0) {
            if (stopped(slip))
                return -ENOMEM;
            if (get_system_timestamp_ms() - start >= timeout_ms)
                return -ETIMEDOUT;
        }
        off += chunk;
    }
    return ptrdiff_t(n);
}

ptrdiff_t slip_read(slip_dev_t* slip, uint8_t* out, size_t capacity, uint32_t timeout_ms)
{
    // Decoding starts afresh on each call: bytes before the first 0xC0 are skipped, and what
    // follows the closing 0xC0 in the same report is dropped.
    slip->state = 0;
    size_t len = 0;
    const uint64_t start = get_system_timestamp_ms();
    uint8_t report[HID_CARRIER_REPORT_SIZE];
    while (!stopped(slip)) {
        const uint64_t elapsed = get_system_timestamp_ms() - start;
        const uint64_t left = elapsed >= timeout_ms ? 0 : timeout_ms - elapsed;
        // Waiting in slices of at most 1000 ms lets a stop request be noticed long before a long
        // timeout ends.
        const int got = slip->hid->readTimeout(report, sizeof(report), int(std::min<uint64_t>(left, kReadSliceMs)));
        const int count = got > 0 ? hid_carrier_payload_len(report, got) : -1;
        if (count > 0) {
            if (size_t(count) > slip->rx_size)
                return -ENOMEM;
            std::memcpy(slip->rx_buf, report + 4, size_t(count));
            for (int i = 0; i < count; ++i) {
                if (stopped(slip))
                    return -ENOMEM;
                uint8_t b = slip->rx_buf[i];
                if (slip->state == 0) {
                    if (b == kEnd)
                        slip->state = 1;
                    continue;
                }
                if (slip->state == 1) {
                    if (b == kEsc) {
                        slip->state = 2;
                        continue;
                    }
                    if (b == kEnd) {
                        slip->state = 0;
                        return ptrdiff_t(len);
                    }
                } else {
                    // The escaped byte is restored after the frame-end test, so DB DC is stored as
                    // the data byte C0 and does not close the frame.
                    if (b == kEscEnd)
                        b = kEnd;
                    else if (b == kEscEsc)
                        b = kEsc;
                    else
                        return -EINVAL;
                    slip->state = 1;
                }
                // Tested per data byte, so a frame of exactly capacity bytes fits; its closing
                // 0xC0 takes no room.
                if (len >= capacity)
                    return -ENOMEM;
                out[len++] = b;
            }
        }
        // Checked after every report, carrier or not, so a flood of other reports ends too.
        if (get_system_timestamp_ms() - start >= timeout_ms)
            return -ETIMEDOUT;
    }
    return -ENOMEM;
}
