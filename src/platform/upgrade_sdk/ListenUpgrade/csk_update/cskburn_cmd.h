#pragma once

// Single CSK boot-loader commands: each one request and its response. Requests are
// 0x00, opcode, payload length (16 bits), checksum (32 bits), payload; responses
// 0x01, opcode, payload length, value, then status, error (and the MD5 digest).

#include "cskburn_usb.h"

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    CSK_OP_FLASH_BEGIN = 0x02,
    CSK_OP_FLASH_BLOCK = 0x03,
    CSK_OP_FLASH_FINISH = 0x04,
    CSK_OP_SYNC = 0x08,
    CSK_OP_CHANGE_BAUD = 0x0F,
    CSK_OP_MD5 = 0x13,
    CSK_OP_ERASE_REGION = 0xD1,
};

// Sends the request whose payload is in dev->req_payload and waits for the response to
// the same opcode. When out is given, the response payload is copied (at most out_cap)
// and its length stored in *out_len; for MD5 the digest goes to out[2..17].
bool cmd_exchange(cskburn_usb_device_t* dev, uint8_t op, uint16_t payload_len, uint32_t checksum, uint8_t* out,
                  size_t out_cap, size_t* out_len, uint32_t timeout_ms);

bool cmd_sync(cskburn_usb_device_t* dev, uint16_t timeout_ms);
bool cmd_flash_begin(cskburn_usb_device_t* dev, uint32_t size, uint32_t blocks, uint32_t block_size, uint32_t addr);
bool cmd_flash_block(cskburn_usb_device_t* dev, const uint8_t* data, uint32_t len, uint32_t index);
bool cmd_flash_finish(cskburn_usb_device_t* dev);
bool cmd_flash_erase_region(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size);
bool cmd_flash_md5sum(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint8_t* md5);
bool cmd_change_baud(cskburn_usb_device_t* dev, uint32_t new_baud, uint32_t old_baud);

// Time limits of ERASE_REGION and MD5 for a region of size bytes.
uint32_t cmd_erase_timeout_ms(uint32_t size);
uint32_t cmd_md5_timeout_ms(uint32_t size);
