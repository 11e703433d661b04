#pragma once

#include <cstdint>

// CRC-16/X-25 (reflected 0x1021, init 0xFFFF, final XOR 0xFFFF); 0 for an empty block.
uint16_t crc16_x25(const uint8_t* data, uint32_t length);
