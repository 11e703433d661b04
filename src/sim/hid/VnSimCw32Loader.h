#pragma once

// CW32 ISP boot loader: frames 0x65, N, N payload bytes, CRC-16/X-25 low byte first; a
// reply's payload starts with its status (0 success). Commands: query 0x10, PPS 0x11,
// base address 0x20, chip erase 0x24, sector erase 0x26, write 0x28, checksum 0x2A,
// read-out level 0x30, jump 0x40. Flash: 64 KiB of 512-byte sectors from address 0.

#include "VnSimBootLoader.h"

namespace vn::sim {

class SimCw32Loader final : public SimBootLoader {
public:
    static constexpr uint32_t kFlashSize = 64 * 1024;
    static constexpr uint32_t kSectorSize = 512;

    explicit SimCw32Loader(std::string chipId = "CW32F030C8");
    const char* name() const override { return "cw32"; }

    void setChipId(const std::string& chipId);
    // Commands received in order (their codes), bad frames included as 0xFF.
    std::vector<uint8_t> commands() const;

protected:
    void onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out) override;
    void onReset() override;

private:
    void frame(std::vector<Bytes>& out);
    static Bytes reply(const Bytes& payload);

    std::string chipId_;
    Bytes buf_;
    std::vector<uint8_t> commands_;
};

}  // namespace vn::sim
