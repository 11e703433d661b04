#pragma once

// SLIP channel over HID carrier reports: each frame is 0xC0, the bytes with 0xDB as
// 0xDB 0xDD and 0xC0 as 0xDB 0xDC, and 0xC0; the encoded bytes travel as the payload of
// 32-byte carrier reports (sequence from 0 per write, wrapping at 256).

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vn::os::hid {
class HidDevice;
}

typedef struct _slip_dev_t {
    vn::os::hid::HidDevice* hid;  // not owned
    uint8_t* tx_buf;
    size_t tx_size;
    uint8_t* rx_buf;
    size_t rx_size;
    // 1: every write and read fails at its next check; may be raised from any thread.
    std::atomic<uint8_t> stop;
    uint8_t state;  // 0 outside a frame, 1 inside, 2 after an escape
} slip_dev_t;

slip_dev_t* slip_init(vn::os::hid::HidDevice* hid, size_t tx_size, size_t rx_size);
void slip_deinit(slip_dev_t** slip);
// Encoded bytes sent, or -ENOMEM (no room, or stopped) / -ETIMEDOUT.
ptrdiff_t slip_write(slip_dev_t* slip, const uint8_t* data, size_t length, uint32_t timeout_ms);
// Decoded frame length (0 for an empty frame), or -ENOMEM (no room, or stopped),
// -EINVAL (bad escape) / -ETIMEDOUT.
ptrdiff_t slip_read(slip_dev_t* slip, uint8_t* out, size_t capacity, uint32_t timeout_ms);
