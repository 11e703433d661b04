#pragma once

// One set of faults for every simulated chip that takes firmware, armed by tests. Each
// flash fault strikes once and is then used up; offsets count from the flash's start.

#include <cstdint>

namespace vn::sim {

struct SimChipFaults {
    // The byte programmed at this offset keeps bit 4 flipped (-1: off): reads, checksums
    // and digests of the chip see the flipped byte.
    int64_t flipBitAt = -1;
    // The data write that reaches this offset stores only the bytes before it, and answers
    // as if it had stored them all (-1: off).
    int64_t shortWriteAt = -1;
    // From this many requests on (0: the next one), every request is still carried out
    // but its reply is lost (-1: off).
    int64_t repliesLostAfter = -1;
};

// How many of the n bytes a write at offset stores, using up a short write it reaches.
inline uint32_t simStoredBytes(SimChipFaults& faults, uint64_t offset, uint32_t n)
{
    if (faults.shortWriteAt < 0 || offset + n <= uint64_t(faults.shortWriteAt))
        return n;
    const uint64_t at = uint64_t(faults.shortWriteAt);
    faults.shortWriteAt = -1;
    return at <= offset ? 0 : uint32_t(at - offset);
}

// The byte to program at offset, using up a flipped bit it reaches.
inline uint8_t simProgrammedByte(SimChipFaults& faults, uint64_t offset, uint8_t value)
{
    if (faults.flipBitAt < 0 || offset != uint64_t(faults.flipBitAt))
        return value;
    faults.flipBitAt = -1;
    return uint8_t(value ^ 0x10);
}

}  // namespace vn::sim
