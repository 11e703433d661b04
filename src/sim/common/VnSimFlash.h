#pragma once

// A simulated chip's flash image as tests reach it: writes past its end are dropped,
// reads past it give 0xFF.

#include <cstdint>
#include <vector>

namespace vn::sim {

inline void simFlashStore(std::vector<uint8_t>& flash, uint32_t address, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size() && address + i < flash.size(); ++i)
        flash[address + i] = bytes[i];
}

inline std::vector<uint8_t> simFlashCopy(const std::vector<uint8_t>& flash, uint32_t address, uint32_t length)
{
    std::vector<uint8_t> out(length, 0xFF);
    for (uint32_t i = 0; i < length && uint64_t(address) + i < flash.size(); ++i)
        out[i] = flash[address + i];
    return out;
}

}  // namespace vn::sim
