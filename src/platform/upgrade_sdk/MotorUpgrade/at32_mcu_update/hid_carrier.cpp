#include "hid_carrier.h"

#include <cstring>

void hid_carrier_fill(uint8_t* report, uint8_t sequence, const uint8_t* chunk, size_t n)
{
    report[2] = sequence;
    report[3] = static_cast<uint8_t>(n);
    std::memset(report + 4, 0, HID_CARRIER_PAYLOAD_MAX);
    std::memcpy(report + 4, chunk, n);
}

int hid_carrier_payload_len(const uint8_t* report, int length)
{
    if (length < 4 || report[0] != HID_CARRIER_PROTOCOL || (report[1] & 0x1F) != 0x1F)
        return -1;
    const int count = report[3];
    // A count of 0 or above 28 would name bytes outside the report: not a carrier.
    if (count < 1 || count > int(HID_CARRIER_PAYLOAD_MAX) || 4 + count > length)
        return -1;
    return count;
}
