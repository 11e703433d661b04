#pragma once

// Boot loaders of the sub-chips that the simulated camera relays carrier reports to
// (0x09 0x1F seq count payload). Each one takes the relayed byte stream, keeps a flash
// model and answers with stream messages; every message goes back in carrier reports
// of its own (sequence from 0). Faults are armed by tests and used up as they strike.

#include "VnSimChipFaults.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vn::sim {

using Bytes = std::vector<uint8_t>;

// Flash of a sub-chip: erased bytes read 0xFF, a write can only clear bits.
class SimFlash {
public:
    SimFlash(uint32_t base, uint32_t size, uint32_t sectorSize);

    uint32_t base() const { return base_; }
    uint32_t size() const { return uint32_t(bytes_.size()); }
    uint32_t sectorSize() const { return sectorSize_; }
    bool contains(uint32_t address, uint32_t length) const;
    // Erases every sector that the range touches; false outside the flash.
    bool erase(uint32_t address, uint32_t length);
    bool eraseSector(uint32_t index);
    void eraseAll();
    // False outside the flash or where a byte is neither erased nor equal (programming error).
    bool program(uint32_t address, const uint8_t* data, uint32_t length);
    Bytes read(uint32_t address, uint32_t length) const;
    // Whether every byte of the range reads 0xFF.
    bool erased(uint32_t address, uint32_t length) const;
    // Bytes erased since the flash was made.
    uint64_t erasedBytes() const { return erasedBytes_; }

private:
    uint32_t base_;
    uint64_t erasedBytes_ = 0;
    uint32_t sectorSize_;
    Bytes bytes_;
};

// Faults, each a count of the commands or messages it strikes (0: off). "Command" is
// one complete command of the chip's protocol.
struct SimLoaderFaults {
    int nack = 0;     // the next commands are refused (NACK, a failure status)
    int silence = 0;  // the next commands get no answer at all
    int corrupt = 0;  // the next answers are damaged (frame, checksum or digest)
    // Power is lost in the data write that comes after this many more data writes
    // (-1: never): half of its bytes reach the flash, and nothing answers until powerCycle().
    int powerLossAfterWrites = -1;
    // Only commands with this code are struck by nack, silence and corrupt (-1: any).
    int onlyCode = -1;
};

class SimBootLoader {
public:
    virtual ~SimBootLoader() = default;
    virtual const char* name() const = 0;

    // Relayed bytes in, answer messages out.
    std::vector<Bytes> feed(const uint8_t* data, size_t length);

    void setFaults(const SimLoaderFaults& faults);
    SimLoaderFaults faults() const;
    // The chip's fault set: flipped bit and short write at offsets from the flash's start,
    // answer messages lost after a number of them.
    void setChipFaults(const SimChipFaults& faults);
    // The camera restarts the chip into its boot loader: protocol state cleared, flash,
    // power and faults kept.
    void enterBootLoader();
    // Power back after a loss: the chip starts its boot loader again, flash as it is.
    void powerCycle();
    bool powered() const;
    // Data writes that reached the flash in full.
    int writes() const;
    // Bytes the chip erased (the test's own programFlash included).
    uint64_t erasedBytes() const;
    // Address of the last jump to the application (0 before one).
    uint32_t jumpedTo() const;
    // The flash, read under the loader's lock.
    Bytes readFlash(uint32_t address, uint32_t length) const;
    void programFlash(uint32_t address, const Bytes& data);
    uint32_t flashBase() const;
    uint32_t flashSize() const;

protected:
    explicit SimBootLoader(SimFlash flash) : flash_(std::move(flash)) {}

    // Protocol side, called under the lock.
    virtual void onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out) = 0;
    virtual void onReset() = 0;

    // Fault helpers for the protocols: whether a fault strikes this command.
    bool take(int& counter, int code);
    // Before a data write: false when power is lost now (the protocol writes half and stops).
    bool writeSurvives();
    void noteWrite() { ++writes_; }
    // A data write into the flash, as the chip's fault set lets it land.
    bool store(uint32_t address, const uint8_t* data, uint32_t length);

    mutable std::mutex mutex_;
    SimFlash flash_;
    SimLoaderFaults faults_;
    SimChipFaults chipFaults_;
    uint64_t messages_ = 0;
    uint64_t lostFrom_ = 0;
    bool powered_ = true;
    uint32_t jumpedTo_ = 0;

private:
    int writes_ = 0;
};

// CRCs the boot loaders compute, written without the host libraries.
uint16_t simCrc16X25(const uint8_t* data, size_t length);
// CRC-32 as the AT32 computes it over words (polynomial 0x04C11DB7, init 0xFFFFFFFF,
// not reflected), fed the bytes in order.
uint32_t simCrc32Mpeg2(const uint8_t* data, size_t length);

}  // namespace vn::sim
