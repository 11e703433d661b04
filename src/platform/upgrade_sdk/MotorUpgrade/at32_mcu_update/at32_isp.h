#pragma once

// AT32 ROM boot loader over the camera's HID carrier reports: the USART boot-loader
// byte protocol (0x7F sync, ACK 0x79, NACK 0x1F, command + complement, big-endian
// addresses with an XOR checksum) plus the firmware-checksum command.
// One session per process; every function but at32_request_stop runs on the caller's
// thread and blocks it. Results: 0 success, -1 failure.

#include <cstdint>

namespace vn::os::hid {
class HidDevice;
}

constexpr uint8_t AT32_ACK = 0x79;
constexpr uint8_t AT32_NACK = 0x1F;
constexpr uint32_t AT32_RECV_MAX = 256;

int at32_set_hid_dev(vn::os::hid::HidDevice* dev);
void at32_release_hid_dev();
// Callable from any thread; stays set until the next at32_set_hid_dev.
void at32_request_stop();

uint8_t at32_xor_checksum(const uint8_t* data, uint32_t len);

int at32_sync_baudrate();
int at32_get_version_cmd(uint8_t* version, uint8_t* option1, uint8_t* option2);
int at32_get_device_id_cmd(uint8_t* id /* 5 bytes */);
int at32_erase_global_cmd();
int at32_erase_sectors_cmd(uint16_t first, uint16_t count);
int at32_erase_sector_cmd(uint16_t sector);
int at32_write_memory_cmd(uint32_t address, const uint8_t* data, uint32_t len);
void at32_flush_recv(uint32_t timeout_ms);
int at32_resync_cmd_session();
int at32_jump_cmd(uint32_t address);
int at32_firmware_crc_cmd(uint32_t address, uint16_t sector_count, uint32_t* crc);
// The checksum the Firmware CRC command answers, computed here: CRC-32 with polynomial
// 0x04C11DB7, not reflected, no final XOR, fed the bytes in order. Start with 0xFFFFFFFF.
uint32_t at32_crc32_update(uint32_t crc, const uint8_t* data, uint32_t length);

// Steps of the commands above.
int at32_cmd_send(const uint8_t* data, uint32_t len, uint32_t timeout_ms);
// Gathers the stream until it ends in ACK or NACK; *len is the buffer's capacity on
// entry (at most 256 is used) and the gathered length on return.
int at32_cmd_recv(uint8_t* buffer, uint32_t* len, uint32_t timeout_ms);
// Sends a command and takes its data reply (without the final ACK); *data_len is the
// capacity on entry and the data length on return.
int at32_cmd_process(const uint8_t* cmd, uint32_t cmd_len, uint8_t* data, uint32_t* data_len, uint32_t timeout_ms);
int at32_send_byte_wait_ack(uint8_t byte, uint32_t timeout_ms);
