#include "mcu_isp.h"

#include "VnHidTransport.h"
#include "crc16_x25.h"
#include "hid_carrier.h"
#include "isp_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kTimeoutMs = 1000;

vn::os::hid::HidDevice* g_dev = nullptr;
uint8_t g_send[HID_CARRIER_REPORT_SIZE];
uint8_t g_recv[HID_CARRIER_REPORT_SIZE];
uint8_t g_frame[2 + 255 + 2];
uint8_t g_param[512];

bool sendFrame(uint32_t len)
{
    const uint64_t start = get_system_timestamp_ms();
    uint32_t offset = 0;
    for (uint8_t seq = 0; offset < len; ++seq) {
        const uint32_t n = std::min<uint32_t>(len - offset, HID_CARRIER_PAYLOAD_MAX);
        hid_carrier_fill(g_send, seq, g_frame + offset, n);
        while (g_dev->write(g_send, sizeof(g_send)) == -1) {
            if (get_system_timestamp_ms() - start >= kTimeoutMs)
                return false;
        }
        offset += n;
    }
    return true;
}

// 1 judged good, 0 failed.
int recvFrame(uint8_t* reply, uint32_t cap, uint32_t* got)
{
    uint32_t len = 0;
    uint32_t expected = 0;
    const uint64_t start = get_system_timestamp_ms();
    for (;;) {
        const uint64_t elapsed = get_system_timestamp_ms() - start;
        const int left = elapsed >= kTimeoutMs ? 0 : int(kTimeoutMs - elapsed);
        const int r = g_dev->readTimeout(g_recv, sizeof(g_recv), left);
        if (r > 0) {
            const int count = hid_carrier_payload_len(g_recv, r);
            if (count > 0) {
                if (len + uint32_t(count) > cap) {
                    std::printf("mcu isp cmd recv err\n");
                    return 0;
                }
                if (len == 0 && g_recv[4] == 0x65)
                    expected = (count >= 2 ? g_recv[5] : 0u) + 4u;
                std::memcpy(reply + len, g_recv + 4, size_t(count));
                len += uint32_t(count);
            }
            if (len == expected) {
                *got = len;
                if (len <= 2) {
                    std::printf("resp_len err, value: %d\n", int(len));
                    std::printf("mcu isp cmd recv err\n");
                    return 0;
                }
                const uint16_t crc = crc16_x25(reply, len - 2);
                if (crc != uint16_t(reply[len - 2] | (reply[len - 1] << 8))) {
                    std::printf("recv crc16 verify err\n");
                    std::printf("mcu isp cmd recv err\n");
                    return 0;
                }
                if (reply[2] != 0) {
                    std::printf("mcu_isp_cmd_process resp: 0x%x\n", reply[2]);
                    return 0;
                }
                return 1;
            }
        }
        if (get_system_timestamp_ms() - start >= kTimeoutMs) {
            std::printf("lib_hid_device_read elapsed >= timeout\n");
            std::printf("mcu isp cmd recv err\n");
            return 0;
        }
    }
}

// Runs the exchange up to ten times; name is printed with each failed attempt.
int attempts(const char* name, const uint8_t* payload, uint8_t n, uint8_t* reply, uint32_t* reply_len,
             uint32_t pause_ms = 0)
{
    const uint32_t cap = *reply_len;
    for (int attempt = 1; attempt <= CW_MCU_ISP_CMD_TRY_COUNT; ++attempt) {
        *reply_len = cap;
        if (mcu_isp_cmd_process(payload, n, reply, reply_len) == 0)
            return 0;
        std::printf("%s :: CW_MCU_ISP_CMD_TRY_COUNT cmd send fail, try %d num\n", name, attempt);
        sleep_ms(pause_ms);
    }
    return -1;
}

int statusCommand(const char* name, const uint8_t* payload, uint8_t n, uint32_t pause_ms = 0)
{
    uint8_t reply[MCU_ISP_REPLY_MAX];
    uint32_t len = sizeof(reply);
    return attempts(name, payload, n, reply, &len, pause_ms);
}

}  // namespace

int mcu_isp_set_hid_dev(vn::os::hid::HidDevice* dev)
{
    if (!dev) {
        std::printf("mcu_isp_set_hid_dev nullptr\n");
        return -1;
    }
    g_dev = dev;
    std::memset(g_send, 0, sizeof(g_send));
    g_send[0] = HID_CARRIER_PROTOCOL;
    g_send[1] = HID_CARRIER_FUNCTION;
    return 0;
}

int mcu_isp_cmd_process(const uint8_t* payload, uint8_t n, uint8_t* reply, uint32_t* reply_len)
{
    const uint32_t cap = std::min(*reply_len, MCU_ISP_REPLY_MAX);
    *reply_len = 0;
    if (!g_dev)
        return -1;
    g_frame[0] = 0x65;
    g_frame[1] = n;
    std::memcpy(g_frame + 2, payload, n);
    const uint16_t crc = crc16_x25(g_frame, uint32_t(n) + 2);
    g_frame[2 + n] = uint8_t(crc);
    g_frame[3 + n] = uint8_t(crc >> 8);
    if (!sendFrame(uint32_t(n) + 4)) {
        std::printf("mcu isp cmd send err\n");
        return -1;
    }
    return recvFrame(reply, cap, reply_len) == 1 ? 0 : -1;
}

int mcu_isp_query_cmd(uint8_t* chip_id, uint32_t* chip_id_len)
{
    if (!chip_id || !chip_id_len) {
        std::printf("query nullptr\n");
        return -1;
    }
    static const uint8_t payload[1] = {0x10};
    uint8_t reply[MCU_ISP_REPLY_MAX];
    for (int attempt = 1; attempt <= CW_MCU_ISP_CMD_TRY_COUNT; ++attempt) {
        uint32_t len = sizeof(reply);
        // The chip id starts at reply offset 7 and ends before the CRC.
        if (mcu_isp_cmd_process(payload, 1, reply, &len) == 0 && len >= 9 && len - 9 <= *chip_id_len) {
            *chip_id_len = len - 9;
            std::memcpy(chip_id, reply + 7, len - 9);
            return 0;
        }
        std::printf("mcu_isp_query_cmd :: CW_MCU_ISP_CMD_TRY_COUNT cmd send fail, try %d num\n", attempt);
    }
    return -1;
}

int mcu_isp_pps_cmd()
{
    static const uint8_t payload[3] = {0x11, 0x34, 0x00};
    uint8_t reply[MCU_ISP_REPLY_MAX];
    for (int attempt = 1; attempt <= CW_MCU_ISP_CMD_TRY_COUNT; ++attempt) {
        uint32_t len = sizeof(reply);
        if (mcu_isp_cmd_process(payload, 3, reply, &len) == 0)
            return 0;
        std::printf("mcu_isp_pps_cmd ::CW_MCU_ISP_CMD_TRY_COUNT cmd send fail, try %d num\n", attempt);
    }
    return -1;
}

int mcu_isp_set_base_addr_cmd()
{
    static const uint8_t payload[7] = {0x20, 0, 0, 0, 0, 0, 0};
    return statusCommand("mcu_isp_set_base_addr_cmd", payload, 7);
}

int mcu_isp_erase_flash_chip_cmd()
{
    static const uint8_t payload[1] = {0x24};
    return statusCommand("mcu_isp_erase_flash_chip_cmd", payload, 1);
}

int mcu_isp_erase_flash_sector_cmd(uint16_t address)
{
    const uint8_t payload[3] = {0x26, uint8_t(address), uint8_t(address >> 8)};
    return statusCommand("mcu_isp_erase_flash_sector_cmd", payload, 3);
}

int mcu_isp_write_data_cmd(uint16_t address, const uint8_t* data, uint32_t length)
{
    if (!data || length == 0 || length > 252)
        return -1;
    g_param[0] = 0x28;
    g_param[1] = uint8_t(address);
    g_param[2] = uint8_t(address >> 8);
    std::memcpy(g_param + 3, data, length);
    return statusCommand("mcu_isp_write_data_cmd", g_param, uint8_t(length + 3), 20);
}

int mcu_isp_set_flash_read_out_level_cmd()
{
    static const uint8_t payload[2] = {0x30, 0x00};
    return statusCommand("mcu_isp_set_flash_read_out_level_cmd", payload, 2);
}

int mcu_isp_jump_cmd(uint32_t address)
{
    const uint8_t payload[7] = {
        0x40, 0x00, 0x00, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), uint8_t(address >> 24)};
    return statusCommand("mcu_isp_jump_cmd", payload, 7);
}

int mcu_isp_verify_data_crc_cmd(uint16_t address, uint16_t length, uint16_t* crc)
{
    const uint8_t payload[5] = {0x2A, uint8_t(address), uint8_t(address >> 8), uint8_t(length), uint8_t(length >> 8)};
    uint8_t reply[MCU_ISP_REPLY_MAX];
    for (int attempt = 1; attempt <= CW_MCU_ISP_CMD_TRY_COUNT; ++attempt) {
        uint32_t len = sizeof(reply);
        // The checksum sits in reply bytes 3 and 4, before the CRC: a reply of at least 7 bytes.
        if (mcu_isp_cmd_process(payload, 5, reply, &len) == 0 && len >= 7) {
            if (crc)
                *crc = uint16_t(reply[3] | (reply[4] << 8));
            return 0;
        }
        std::printf("mcu_isp_verify_data_crc_cmd :: CW_MCU_ISP_CMD_TRY_COUNT cmd send fail, try %d num\n", attempt);
    }
    return -1;
}
