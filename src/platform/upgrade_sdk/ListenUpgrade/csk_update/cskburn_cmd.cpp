#include "cskburn_cmd.h"

#include "isp_timing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// 0: success; 0xFE failed exchange; 0xFF short response; else the error byte (or 0xFD
// for a nonzero status with error 0).
int statusCommand(cskburn_usb_device_t* dev, uint8_t op, uint16_t len, uint32_t checksum, uint32_t timeout)
{
    uint8_t res[2];
    size_t n = 0;
    if (!cmd_exchange(dev, op, len, checksum, res, sizeof(res), &n, timeout)) {
        std::printf("CSK DEBUG: Failed to send command %02X\n", op);
        return 0xFE;
    }
    if (n < 2) {
        std::printf("CSK DEBUG: Interrupted serial read of command %02X\n", op);
        return 0xFF;
    }
    if (res[0] == 0)
        return 0;
    std::printf("CSK DEBUG: Unexpected device response of command %02X: 0x%02X\n", op, res[1]);
    // A nonzero status is a failure whatever the error byte says.
    return res[1] != 0 ? res[1] : 0xFD;
}

}  // namespace

uint32_t cmd_erase_timeout_ms(uint32_t size)
{
    return size < 0x100000 ? 4000 : 4000 * (size >> 20);
}

uint32_t cmd_md5_timeout_ms(uint32_t size)
{
    return size < 0x100000 ? 1000 : 1000 * (size >> 20);
}

bool cmd_exchange(cskburn_usb_device_t* dev, uint8_t op, uint16_t payload_len, uint32_t checksum, uint8_t* out,
                  size_t out_cap, size_t* out_len, uint32_t timeout_ms)
{
    uint8_t* head = dev->req_head;
    head[0] = 0x00;
    head[1] = op;
    head[2] = uint8_t(payload_len);
    head[3] = uint8_t(payload_len >> 8);
    put32(head + 4, checksum);
    if (slip_write(dev->slip, dev->req_buf, 8u + payload_len, timeout_ms) < 0) {
        std::printf("command_send err\n");
        return false;
    }
    const uint64_t start = get_system_timestamp_ms();
    for (;;) {
        const uint64_t elapsed = get_system_timestamp_ms() - start;
        const uint32_t left = elapsed >= timeout_ms ? 0 : uint32_t(timeout_ms - elapsed);
        const ptrdiff_t r = slip_read(dev->slip, dev->res_buf, CSKBURN_RES_BUF_SIZE, left);
        if (r == -ETIMEDOUT) {
            std::printf("command_recv err\n");
            return false;
        }
        if (r < 0) {
            std::printf("CSK DEBUG: Failed reading command %02X: %td (%s)\n", op, r, std::strerror(int(-r)));
            std::printf("command_recv err\n");
            return false;
        }
        const uint8_t* res = dev->res_buf;
        // Frames too short for a head, or of another direction or opcode, are skipped.
        if (r >= 8 && res[0] == 0x01 && res[1] == op) {
            if (out) {
                const size_t len = size_t(res[2] | (res[3] << 8));
                size_t n = std::min({len, size_t(r) - 8, out_cap});
                std::memcpy(out, res + 8, n);
                if (op == CSK_OP_MD5 && n >= 2 && r >= 26 && out_cap >= 18) {
                    std::memcpy(out + 2, res + 10, 16);
                    n = 18;
                }
                if (out_len)
                    *out_len = n;
            }
            return true;
        }
        if (get_system_timestamp_ms() - start >= timeout_ms) {
            std::printf("command_recv err\n");
            return false;
        }
    }
}

bool cmd_sync(cskburn_usb_device_t* dev, uint16_t timeout_ms)
{
    uint8_t* p = dev->req_payload;
    put32(p, 0x20120707);
    std::memset(p + 4, 0x55, 32);
    return cmd_exchange(dev, CSK_OP_SYNC, 36, 0, nullptr, 0, nullptr, timeout_ms);
}

bool cmd_flash_begin(cskburn_usb_device_t* dev, uint32_t size, uint32_t blocks, uint32_t /*block_size*/, uint32_t addr)
{
    uint8_t* p = dev->req_payload;
    put32(p, size);
    put32(p + 4, blocks);
    put32(p + 8, CSKBURN_BLOCK_SIZE);  // the boot loader always takes 4096-byte blocks
    put32(p + 12, addr);
    return statusCommand(dev, CSK_OP_FLASH_BEGIN, 16, 0, 200) == 0;
}

bool cmd_flash_block(cskburn_usb_device_t* dev, const uint8_t* data, uint32_t len, uint32_t index)
{
    if (len > CSKBURN_BLOCK_SIZE)
        return false;
    uint8_t* p = dev->req_payload;
    put32(p, len);
    put32(p + 4, index);
    put32(p + 8, 0);
    put32(p + 12, 0);
    std::memcpy(p + 16, data, len);
    uint8_t sum = 0xEF;
    for (uint32_t i = 0; i < len; ++i)
        sum ^= data[i];
    const int code = statusCommand(dev, CSK_OP_FLASH_BLOCK, uint16_t(16 + len), sum, 1000);
    if (code == 0)
        return true;
    std::printf("DEBUG: Failed writing block %d: %02X\n", int(index), unsigned(code));
    if (code == 0x0A)
        sleep_ms(250);
    return false;
}

bool cmd_flash_finish(cskburn_usb_device_t* dev)
{
    put32(dev->req_payload, 255);
    return statusCommand(dev, CSK_OP_FLASH_FINISH, 4, 0, 2000) == 0;
}

bool cmd_flash_erase_region(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size)
{
    put32(dev->req_payload, addr);
    put32(dev->req_payload + 4, size);
    return statusCommand(dev, CSK_OP_ERASE_REGION, 8, 0, cmd_erase_timeout_ms(size)) == 0;
}

bool cmd_flash_md5sum(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint8_t* md5)
{
    uint8_t* p = dev->req_payload;
    put32(p, addr);
    put32(p + 4, size);
    put32(p + 8, 0);
    put32(p + 12, 0);
    uint8_t res[18];
    size_t n = 0;
    if (!cmd_exchange(dev, CSK_OP_MD5, 16, 0, res, sizeof(res), &n, cmd_md5_timeout_ms(size)))
        return false;
    if (n < 2) {
        std::printf("CSK DEBUG: Interrupted serial read\n");
        return false;
    }
    if (res[0] != 0) {
        std::printf("CSK DEBUG: Unexpected device response: %02X%02X\n", res[0], res[1]);
        return false;
    }
    if (n < 18) {
        std::printf("CSK DEBUG: Interrupted serial read\n");
        return false;
    }
    std::memcpy(md5, res + 2, 16);
    return true;
}

bool cmd_change_baud(cskburn_usb_device_t* dev, uint32_t new_baud, uint32_t old_baud)
{
    put32(dev->req_payload, new_baud);
    put32(dev->req_payload + 4, old_baud);
    return cmd_exchange(dev, CSK_OP_CHANGE_BAUD, 8, 0, nullptr, 0, nullptr, 1000);
}
