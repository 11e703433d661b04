#pragma once

// Intel HEX to a flash image. Offset 0 of the buffer is the file's base address (the
// first type 02 or 04 record's value << 16 plus its address field; 0 without one).
// The buffer holds HEX2BIN_IMAGE_SIZE bytes; data past it, data below the base, a
// count above 64 and a record whose bytes do not sum to 0 are refused. Messages go to
// standard output.

#include <cstdint>

constexpr long HEX2BIN_IMAGE_SIZE = 0x20000;

// 0 with *size the number of data bytes (not the address span), or -1.
int hex2Bin(const char* hexPath, uint8_t* buffer, long* size);
