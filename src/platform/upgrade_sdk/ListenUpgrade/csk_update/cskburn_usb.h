#pragma once

// CSK boot loader through the HID carrier channel: one open transport and the session
// operations with their retry policies. Every call is synchronous on the caller's thread.

#include "slip.h"

#include <cstdint>

namespace vn::os::hid {
class HidDevice;
}

constexpr size_t CSKBURN_REQ_BUF_SIZE = 4120;  // 8 head + 16 block head + 4096 data
constexpr size_t CSKBURN_RES_BUF_SIZE = 74;
constexpr uint32_t CSKBURN_BLOCK_SIZE = 4096;

typedef struct _cskburn_usb_device_t {
    vn::os::hid::HidDevice* hid;  // not owned
    slip_dev_t* slip;
    uint8_t* req_head;     // req_buf
    uint8_t* req_payload;  // req_buf + 8
    uint8_t* req_buf;
    uint8_t* res_buf;
    uint32_t open_arg;
} cskburn_usb_device_t;

cskburn_usb_device_t* cskburn_usb_open(vn::os::hid::HidDevice* hid, uint32_t arg);
void cskburn_usb_close(cskburn_usb_device_t** dev);

bool cskburn_burn_start(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint32_t blocks);
bool cskburn_usb_write_one(cskburn_usb_device_t* dev, const uint8_t* data, uint32_t len, uint32_t index);
bool cskburn_usb_finish(cskburn_usb_device_t* dev);
bool cskburn_usb_verify(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint8_t* md5 /* 16 bytes */);
bool cskburn_usb_erase_region(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint8_t attempts);
bool cskburn_usb_change_baud(cskburn_usb_device_t* dev, uint32_t new_baud, uint32_t old_baud);
