/*
 * Simulates the I2C masters of a camera chip and the devices on its buses. i2cStartLocked
 * recognises a register write that starts a transfer, takes slave, length and data from regs_,
 * runs i2cWriteLocked or i2cReadLocked against i2c_, and puts results back into regs_.
 * i2cHoldDoneLocked and i2cBusyLocked then hide the done bits for a configured number of polls.
 * sensorLocked reaches the same devices on bus 0 without going through regs_. The methods ending
 * in Locked take no lock themselves, so mutex_ must already be held.
 */
#include "VnLockedAccess.h"
#include "VnSimSonix.h"

#include <algorithm>
#include <cstring>

namespace vn::sim {

using vn::LockGuard;
using vn::Mutex;
using namespace vn::os::uvc;

namespace {

// The classic master's registers by architecture: control, set-up A, start, set-up B,
// slave, first of five data registers.
struct Classic {
    uint16_t control, setupA, start, setupB, slave, data;
};
// Index 1 applies when config_.arch8000 is set, index 0 otherwise.
constexpr Classic kClassic[2] = {{0x10D0, 0x10D9, 0x10D7, 0x10D8, 0x10D1, 0x10D2},
                                 {0x8600, 0x8609, 0x8607, 0x8608, 0x8601, 0x8602}};

// These chips start bus 0 through the burst master at 0x8600, and i2cStartLocked refuses them the
// classic one.
bool burstChip(uint16_t chip)
{
    return chip == 0x86 || chip == 0x88 || chip == 0x89 || chip == 0x90 || chip == 0x98 || chip == 0x99;
}

// Base of the second master's register bank; 0 for none of that kind.
uint16_t secondBank(uint16_t chip)
{
    switch (chip) {
    case 0x86: return 0x8620;
    case 0x89:
    case 0x90: return 0x8640;
    case 0x98: return 0x8680;
    default: return 0;
    }
}

}  // namespace

// Adding a device at an occupied bus and slave replaces it, so its earlier register contents are
// lost.
void SimSonixCamera::addI2cDevice(int bus, uint8_t slave, uint8_t addressLength)
{
    LockGuard<Mutex> lock(mutex_);
    I2cDevice d;
    d.addressLength = addressLength;
    i2c_[{bus, slave}] = d;
}

// Looks at a register from outside the bus: the device's pointer does not move and nothing is
// logged. An absent device and a register never written both give 0.
uint8_t SimSonixCamera::i2cRegister(int bus, uint8_t slave, uint32_t address) const
{
    LockGuard<Mutex> lock(mutex_);
    const auto d = i2c_.find({bus, slave});
    if (d == i2c_.end())
        return 0;
    const auto v = d->second.registers.find(address);
    return v == d->second.registers.end() ? 0 : v->second;
}

void SimSonixCamera::setI2cRegister(int bus, uint8_t slave, uint32_t address, uint8_t value)
{
    LockGuard<Mutex> lock(mutex_);
    const auto d = i2c_.find({bus, slave});
    if (d != i2c_.end())
        d->second.registers[address] = value;
}

VN_LOCKED_GETTER(std::vector<SimSonixCamera::I2cTransfer> SimSonixCamera::i2cTransfers, mutex_, i2cLog_)

uint16_t SimSonixCamera::chipIdLocked() const
{
    return config_.reg101F != 0xAA ? config_.reg101F : config_.reg80F0;
}

// Sends one write to a device. The leading addressLength bytes form the register address, high
// byte first, and the rest fill consecutive registers. With a two-byte address, 30 0A 5C stores
// 0x5C at 0x300A and leaves the pointer at 0x300B. A write of the address alone stores nothing but
// sets the pointer for a following read.
bool SimSonixCamera::i2cWriteLocked(int bus, uint8_t slave, const std::vector<uint8_t>& bytes)
{
    // Logged before the checks, so a write that no device answers still shows up in the transfer
    // log.
    i2cLog_.push_back({bus, slave, false, bytes});
    const auto d = i2c_.find({bus, slave});
    if (d == i2c_.end() || bytes.size() < d->second.addressLength)
        return false;
    I2cDevice& dev = d->second;
    uint32_t at = 0;
    for (uint8_t i = 0; i < dev.addressLength; ++i)
        at = at << 8 | bytes[i];
    for (size_t i = dev.addressLength; i < bytes.size(); ++i)
        dev.registers[at++] = bytes[i];
    dev.pointer = at;
    return true;
}

// Reads on from where the last write or read left the pointer. Registers never written read as 0.
// Without a device the result is false and out stays empty, which the log entry shows too.
bool SimSonixCamera::i2cReadLocked(int bus, uint8_t slave, uint32_t count, std::vector<uint8_t>& out)
{
    out.clear();
    const auto d = i2c_.find({bus, slave});
    if (d != i2c_.end()) {
        I2cDevice& dev = d->second;
        for (uint32_t i = 0; i < count; ++i) {
            const auto v = dev.registers.find(dev.pointer++);
            out.push_back(v == dev.registers.end() ? 0 : v->second);
        }
    }
    i2cLog_.push_back({bus, slave, true, out});
    return d != i2c_.end();
}

// Overrides a read of the control register while a transfer should still look unfinished. Each
// such read uses up one poll; once none are left, or for another address, it returns false and
// leaves value alone. With 0x26 stored and mask 0x0C the caller sees 0x22.
bool SimSonixCamera::i2cBusyLocked(uint16_t address, uint8_t& value)
{
    if (i2cBusy_ <= 0 || address != i2cBusyAt_)
        return false;
    --i2cBusy_;
    value = uint8_t(regs_[address] & ~i2cBusyMask_);
    return true;
}

// The transfer is already complete when this is called; only its visibility is delayed. There is
// one set of busy fields, so a later start replaces the hold of an earlier one.
void SimSonixCamera::i2cHoldDoneLocked(uint16_t control, uint8_t mask)
{
    i2cBusyAt_ = control;
    i2cBusyMask_ = mask;
    i2cBusy_ = config_.i2cBusyPolls;
}

// Returns true when the write addressed a master's start register, even if no transfer ran or the
// slave did not answer; false means the write was not a start for this chip.
bool SimSonixCamera::i2cStartLocked(uint16_t address, uint8_t value)
{
    const uint16_t chip = chipIdLocked();
    const uint16_t bank = secondBank(chip);
    // Burst masters: slave at +1, data from +2, start at +10 (count - 1 in bits 5-7, bit 3
    // a read); done in bit 6 of the control, bit 7 when the slave did not answer.
    const uint16_t burstBase = config_.arch8000 && burstChip(chip) && address == 0x860A ? 0x8600
                               : config_.arch8000 && bank && address == bank + 10       ? bank
                                                                                        : 0;
    if (burstBase) {
        const int bus = burstBase == 0x8600 ? 0 : 1;
        // The count is stored less one, so 0xE8 means a read of 8 bytes, which fill +2 to +9, just
        // below the start register at +10.
        const uint32_t n = ((value >> 5) & 7) + 1u;
        const uint8_t slave = regs_[burstBase + 1];
        bool ok = false;
        if (value & 0x08) {
            std::vector<uint8_t> in;
            ok = i2cReadLocked(bus, slave, n, in);
            // Loops over what was read, not over n: with no device in is empty and the data
            // registers keep their old contents.
            for (uint32_t i = 0; i < in.size(); ++i)
                regs_[burstBase + 2 + i] = in[i];
        } else {
            ok = i2cWriteLocked(bus, slave, std::vector<uint8_t>(&regs_[burstBase + 2], &regs_[burstBase + 2] + n));
        }
        // The low six bits survive; the top two become 0x40 on success and 0xC0 when the slave
        // failed.
        regs_[burstBase] = uint8_t((regs_[burstBase] & 0x3F) | 0x40 | (ok ? 0 : 0x80));
        i2cHoldDoneLocked(burstBase, 0xC0);
        return true;
    }
    // The second master of chip 0x85: control 0x8620 (length in bits 4-6, bit 7 a read),
    // slave 0x8622, data 0x8628-0x862C, started by 0x8621 := 1.
    if (config_.arch8000 && chip == 0x85 && address == 0x8621 && value == 1) {
        const uint8_t control = regs_[0x8620];
        // Lengths 6 and 7 are cut to 5, the number of data registers.
        const uint32_t n = std::min<uint32_t>((control >> 4) & 7, 5);
        const uint8_t slave = regs_[0x8622];
        if (control & 0x80) {
            std::vector<uint8_t> in;
            i2cReadLocked(1, slave, n, in);
            for (uint32_t i = 0; i < in.size(); ++i)
                regs_[0x8628 + i] = in[i];
        } else {
            i2cWriteLocked(1, slave, std::vector<uint8_t>(&regs_[0x8628], &regs_[0x8628] + n));
        }
        // Completion shows here as the start register returning to 0; no status bit is set and no
        // poll delay applies.
        regs_[0x8621] = 0;
        return true;
    }
    // The classic master: runs only after both set-up registers were written 1; length in
    // bits 4-6 of the control, bit 1 a read; done in bit 2, bit 3 when the slave did not answer.
    const Classic& c = kClassic[config_.arch8000 ? 1 : 0];
    if (burstChip(chip) || address != c.start || value != 0x10)
        return false;
    // The start is consumed without a transfer: status and data registers stay as they were.
    if (regs_[c.setupA] != 1 || regs_[c.setupB] != 1)
        return true;
    const uint8_t control = regs_[c.control];
    const uint32_t n = std::min<uint32_t>((control >> 4) & 7, 5);
    const uint8_t slave = regs_[c.slave];
    bool ok = false;
    if (control & 0x02) {
        std::vector<uint8_t> in;
        ok = i2cReadLocked(0, slave, n, in);
        for (uint32_t i = 0; i < in.size(); ++i)
            regs_[c.data + i] = in[i];
    } else {
        ok = i2cWriteLocked(0, slave, std::vector<uint8_t>(&regs_[c.data], &regs_[c.data] + n));
    }
    // A two-byte read with control 0x22 ends as 0x26, or as 0x2E when the slave did not answer.
    regs_[c.control] = uint8_t((control & ~0x0C) | 0x04 | (ok ? 0 : 0x08));
    i2cHoldDoneLocked(c.control, 0x0C);
    return true;
}

// A set runs the transfer at once; for a read it latches the result in sensor_, and a later get
// returns it. The get may use either form, as the latch holds the data in plain device order.
IOReturn SimSonixCamera::sensorLocked(bool set, uint8_t* data, uint16_t length)
{
    // The 8-byte form: id, (address length << 4) | (address + data length), address, data,
    // byte 7 the direction. The 64-byte form: id, address length, address + data length,
    // address from byte 3, data last byte first, byte 63 the direction.
    if (length != 8 && length != 64)
        return kIOReturnNotResponding;
    const bool wide = length == 64;
    if (!set) {
        if (!sensor_.ok)
            return kIOReturnIOError;
        const uint8_t al = uint8_t(sensor_.address.size()), dl = uint8_t(sensor_.data.size());
        std::memset(data, 0, length);
        data[0] = sensor_.id;
        if (wide) {
            data[2] = dl;
            for (uint8_t j = 0; j < dl; ++j)
                data[3 + j] = sensor_.data[dl - 1 - j];
        } else {
            data[1] = uint8_t((al << 4) | dl);
            std::copy(sensor_.address.begin(), sensor_.address.end(), data + 2);
            std::copy(sensor_.data.begin(), sensor_.data.end(), data + 2 + al);
        }
        return kIOReturnSuccess;
    }
    const uint8_t id = data[0];
    const uint32_t al = wide ? data[1] : data[1] >> 4;
    const uint32_t total = wide ? data[2] : data[1] & 0x0F;
    const uint32_t from = wide ? 3 : 2, room = wide ? 60 : 5;
    const uint8_t direction = data[length - 1];
    // The payload must fit between its first byte and the direction byte: bytes 2 to 6 in the
    // short form, 3 to 62 in the wide one. Checking total against al also keeps the subtraction
    // for dl from wrapping.
    if (al > 4 || total < al || total > room || (direction != 0x00 && direction != 0xFF))
        return kIOReturnNotResponding;
    const std::vector<uint8_t> address(data + from, data + from + al);
    const uint32_t dl = total - al;
    if (direction == 0x00) {
        std::vector<uint8_t> bytes = address;
        // The wide form carries data reversed, so it is turned back here: two data bytes 34 12 go
        // to the device as 12 34.
        for (uint32_t j = 0; j < dl; ++j)
            bytes.push_back(wide ? data[from + al + dl - 1 - j] : data[from + al + j]);
        return i2cWriteLocked(0, id, bytes) ? kIOReturnSuccess : kIOReturnIOError;
    }
    sensor_ = SensorLatch{};
    sensor_.id = id;
    sensor_.address = address;
    // The address write must come first, since it sets the pointer the read starts from. A failure
    // is only latched: this set still returns success and the next get reports the I/O error.
    sensor_.ok = i2cWriteLocked(0, id, address) && i2cReadLocked(0, id, dl, sensor_.data);
    return kIOReturnSuccess;
}

}  // namespace vn::sim
