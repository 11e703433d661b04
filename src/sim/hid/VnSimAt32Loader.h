#pragma once

// AT32 ROM boot loader: the USART boot-loader byte protocol (0x7F sync, ACK 0x79,
// NACK 0x1F, command and complement, big-endian address with XOR) with Get, Get
// Version, Get ID, Read and Write Memory, Go, Extended Erase and the firmware-checksum
// command 0xAC. Flash: 512 KiB of 2 KiB sectors from 0x08000000. Its byte core also
// serves a serial line (the pty bridge).

#include "VnSimBootLoader.h"

namespace vn::sim {

class SimAt32Loader final : public SimBootLoader {
public:
    static constexpr uint32_t kFlashBase = 0x08000000;
    static constexpr uint32_t kFlashSize = 512 * 1024;
    static constexpr uint32_t kSectorSize = 2048;
    static constexpr uint8_t kVersion = 0x31;
    // Get ID's five bytes: product id 0x0414, then three more.
    static constexpr uint8_t kId[5] = {0x04, 0x14, 0x41, 0x54, 0x33};
    static constexpr uint8_t kOption1 = 0x00, kOption2 = 0x00;

    SimAt32Loader();
    const char* name() const override { return "at32"; }

    // Sectors named by the last Extended Erase (or all of them after a mass erase).
    std::vector<uint16_t> lastErased() const;

protected:
    void onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out) override;
    void onReset() override;

private:
    enum class St {
        Idle,
        Cmd,
        ReadAddr,
        ReadLen,
        GoAddr,
        WriteAddr,
        WriteData,
        EraseCount,
        EraseList,
        CrcAddr,
        CrcCount
    };
    void step(std::vector<Bytes>& out);
    // Bytes the current state still needs.
    size_t need() const;
    static bool addressOk(const Bytes& b, uint32_t* address);

    St st_ = St::Idle;
    Bytes buf_;
    uint32_t address_ = 0;
    std::vector<uint16_t> lastErased_;
};

}  // namespace vn::sim
