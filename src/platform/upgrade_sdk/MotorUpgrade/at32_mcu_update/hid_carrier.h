#pragma once

// Carrier report: the 32-byte HID report in which the camera relays a sub-chip's
// boot-loader byte stream. Bytes: 0x09, 0x1F, chunk sequence, count (1..28), payload.

#include <cstddef>
#include <cstdint>

constexpr size_t HID_CARRIER_REPORT_SIZE = 32;
constexpr size_t HID_CARRIER_PAYLOAD_MAX = 28;
constexpr uint8_t HID_CARRIER_PROTOCOL = 0x09;
constexpr uint8_t HID_CARRIER_FUNCTION = 0x1F;

// Fills bytes 2..31 of report with one chunk of n (1..28) bytes; the tail after the
// chunk is zeroed. Bytes 0 and 1 are left as they are.
void hid_carrier_fill(uint8_t* report, uint8_t sequence, const uint8_t* chunk, size_t n);

// Payload byte count of a received report of length bytes when it is a carrier
// (byte 0 0x09, low five bits of byte 1 set, count 1..28 and within the report);
// -1 for any other report.
int hid_carrier_payload_len(const uint8_t* report, int length);
