#pragma once

// CSK boot loader: SLIP frames carrying requests (0x00, opcode, length, checksum,
// payload) and responses (0x01, opcode, length, value, status, error[, MD5 digest]).
// SYNC, FLASH_BEGIN (erases the range), FLASH_BLOCK (4096-byte blocks from the begin
// address, checksum 0xEF ^ data; refused without a FLASH_BEGIN since the chip started), FLASH_FINISH, ERASE_REGION, MD5
// over the flash and CHANGE_BAUD (not answered: the line changes speed). Flash: 16 MiB of 4 KiB sectors.

#include "VnSimBootLoader.h"

namespace vn::sim {

class SimCskLoader final : public SimBootLoader {
public:
    static constexpr uint32_t kFlashSize = 16 * 1024 * 1024;
    static constexpr uint32_t kSectorSize = 4096;

    SimCskLoader();
    const char* name() const override { return "csk"; }

    uint32_t baud() const;
    int syncs() const;
    // Opcodes of the requests received in order.
    std::vector<uint8_t> opcodes() const;

protected:
    void onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out) override;
    void onReset() override;

private:
    void request(std::vector<Bytes>& out);
    static Bytes encode(const Bytes& frame);

    int state_ = 0;  // 0 outside a frame, 1 inside, 2 after an escape
    Bytes frame_;
    uint32_t beginAddr_ = 0;
    bool begun_ = false;
    uint32_t baud_ = 115200;
    int syncs_ = 0;
    std::vector<uint8_t> opcodes_;
};

}  // namespace vn::sim
