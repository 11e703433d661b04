#pragma once

// CW32 ISP boot loader over the camera's HID carrier reports. Frames: 0x65, N, N payload
// bytes (command code and parameters; a reply's first byte is its status, 0 success),
// CRC-16/X-25 of the preceding bytes, low byte first. Each command is tried up to ten
// times. One session per process; results 0 success, -1 failure; messages go to stdout.

#include <cstdint>

namespace vn::os::hid {
class HidDevice;
}

constexpr int CW_MCU_ISP_CMD_TRY_COUNT = 10;
constexpr uint32_t MCU_ISP_REPLY_MAX = 32;

int mcu_isp_set_hid_dev(vn::os::hid::HidDevice* dev);

// *chip_id_len: the buffer's capacity on entry, the chip id's length on return.
int mcu_isp_query_cmd(uint8_t* chip_id, uint32_t* chip_id_len);
int mcu_isp_pps_cmd();
int mcu_isp_set_base_addr_cmd();
int mcu_isp_erase_flash_chip_cmd();
int mcu_isp_erase_flash_sector_cmd(uint16_t address);
// At most 252 data bytes.
int mcu_isp_write_data_cmd(uint16_t address, const uint8_t* data, uint32_t length);
int mcu_isp_set_flash_read_out_level_cmd();
int mcu_isp_jump_cmd(uint32_t address);
int mcu_isp_verify_data_crc_cmd(uint16_t address, uint16_t length, uint16_t* crc);

// One exchange: sends the frame of payload[0..n) and gathers its reply frame into
// reply (capacity *reply_len, at most 32); *reply_len is the reply's length on return.
int mcu_isp_cmd_process(const uint8_t* payload, uint8_t n, uint8_t* reply, uint32_t* reply_len);
