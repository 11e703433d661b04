#pragma once

// Intel HEX to a flash image. Offset 0 of the buffer is the file's base address (the
// first type 02 or 04 record's value << 16 plus its address field; 0 without one).
// The buffer holds HEX2BIN_IMAGE_SIZE bytes; data past it, data below the base, a
// count above 64 and a record whose bytes do not sum to 0 are refused. Messages go to
// standard output.

#include <cstdint>

constexpr long HEX2BIN_IMAGE_SIZE = 0x20000;

// 0 with *size the number of data bytes (not the address span), or -1. A binary byte
// in the text, anything but line ends and blanks after the end-of-file record, and two
// records writing the same address are refused too.
int hex2Bin(const char* hexPath, uint8_t* buffer, long* size);

// A flash region by its first and last address (inclusive).
struct Hex2BinRegion {
    uint32_t start = 0;
    uint32_t end = 0;
};

// As hex2Bin, with offset 0 of the buffer at region.start, every data byte inside the
// region and the lowest data byte at region.start; *span is the bytes from region.start to the end of the highest data
// byte. On -1, *fault (when given) names what was wrong.
int hex2BinInRegion(const char* hexPath, const Hex2BinRegion& region, uint8_t* buffer, long* size, long* span,
                    const char** fault);
