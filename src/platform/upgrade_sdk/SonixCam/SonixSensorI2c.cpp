#include "SonixCamera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace sonix {

namespace {

constexpr uint16_t kSensorSelector = 2;
constexpr uint16_t kBurstBase = 0x8600;
// The second master of chip 0x85: control, start, slave and its five data registers.
constexpr uint16_t k85Control = 0x8620, k85Start = 0x8621, k85Slave = 0x8622, k85Data = 0x8628;
constexpr int kPolls = 10;

void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Reads the control register until `done` shows, ten tries 1 ms apart; false when a read
// fails. `status` holds the last value read.
bool pollDone(Camera& c, uint16_t control, uint8_t done, uint8_t& status)
{
    for (int i = 0; i < kPolls; ++i) {
        if (!c.regRead(control, status))
            return false;
        if (status & done)
            return true;
        if (i + 1 < kPolls)
            pause();
    }
    return true;
}

// The address bytes, most significant first.
void putAddress(uint8_t* out, uint32_t address, uint8_t n)
{
    for (uint8_t i = 0; i < n; ++i)
        out[i] = uint8_t(address >> (8 * (n - 1 - i)));
}

}  // namespace

bool Camera::xu5Read(uint8_t& out)
{
    uint8_t b[11] = {};
    if (!xuRead(kXuUnit, 5, b, 11))
        return false;
    out = b[3];
    return true;
}

bool Camera::sensorRead(uint8_t sensorId, uint32_t address, uint8_t addressLength, uint8_t* data, uint8_t length)
{
    const uint8_t n = std::min<uint8_t>(addressLength, 4);
    const uint8_t count = n + length < 6 ? length : uint8_t(5 - n);
    uint8_t b[8] = {sensorId, uint8_t((n << 4) | ((n + count) & 0x0F))};
    putAddress(b + 2, address, n);
    b[7] = 0xFF;
    if (!xuWrite(kXuUnit, kSensorSelector, b, 8))
        return false;
    uint8_t r[8] = {sensorId, uint8_t((n << 4) | count)};
    if (!xuRead(kXuUnit, kSensorSelector, r, 8))
        return false;
    std::memcpy(data, r + 2 + n, count);
    return true;
}

bool Camera::sensorWrite(uint8_t sensorId, uint32_t address, uint8_t addressLength, const uint8_t* data, uint8_t length)
{
    const uint8_t n = std::min<uint8_t>(addressLength, 4);
    const uint8_t count = n + length < 6 ? length : uint8_t(5 - n);
    uint8_t b[8] = {sensorId, uint8_t((n << 4) | ((n + count) & 0x0F))};
    putAddress(b + 2, address, n);
    std::memcpy(b + 2 + n, data, count);
    b[7] = 0x00;
    return xuWrite(kXuUnit, kSensorSelector, b, 8);
}

bool Camera::readI2C64(uint8_t sensorId, uint32_t address, uint8_t addressLength, uint8_t* data, uint8_t length)
{
    const uint8_t n = std::min<uint8_t>(addressLength, 4);
    const uint8_t count = std::min<uint8_t>(length, 60);
    uint8_t b[64] = {sensorId, n, uint8_t(n + count)};
    putAddress(b + 3, address, n);
    b[63] = 0xFF;
    if (!xuWrite(kXuUnit, kSensorSelector, b, 64))
        return false;
    uint8_t r[64] = {sensorId, 0, count};
    if (!xuRead(kXuUnit, kSensorSelector, r, 64))
        return false;
    // The data comes last byte first.
    for (uint8_t i = 0; i < count; ++i)
        data[i] = r[2 + count - i];
    return true;
}

bool Camera::writeI2C64(uint8_t sensorId, uint32_t address, uint8_t addressLength, const uint8_t* data, uint8_t length)
{
    const uint8_t n = std::min<uint8_t>(addressLength, 4);
    const uint8_t count = std::min<uint8_t>(length, uint8_t(60 - n));
    uint8_t b[64] = {sensorId, n, uint8_t(n + count)};
    putAddress(b + 3, address, n);
    for (uint8_t i = 0; i < count; ++i)
        b[3 + n + i] = data[count - 1 - i];
    b[63] = 0x00;
    return xuWrite(kXuUnit, kSensorSelector, b, 64);
}

// The burst master at `base`: control, slave at +1, eight data registers from +2, start at
// +10 with the count in bits 5-7; done is bit 6 of the control, bit 7 an error.
bool Camera::burstTransfer(uint16_t base, uint8_t slave, uint8_t* data, uint8_t length, bool read)
{
    // The start register cannot say zero bytes.
    if (length == 0)
        return false;
    const uint8_t n = std::min<uint8_t>(length, 8);
    uint8_t control = 0;
    if (!regWrite(uint16_t(base + 1), slave))
        return false;
    if (!read && !regWrites(uint16_t(base + 2), data, n))
        return false;
    if (!regRead(base, control))
        return false;
    const bool first = base == kBurstBase;
    // The second master's control takes bits 0 and 4 either way.
    const uint8_t setup = !first ? 0x11 : read ? 0x19 : 0x09;
    const uint8_t kept = first && !read ? 0xE6 : 0xFF;
    if (!regWrite(base, uint8_t((control & kept) | setup)))
        return false;
    const uint8_t start = uint8_t(((n - 1) << 5) | (read ? 0x19 : 0x11));
    if (!regWrite(uint16_t(base + 10), start))
        return false;
    uint8_t status = 0;
    if (!pollDone(*this, base, 0x40, status) || !(status & 0x40) || (status & 0x80))
        return false;
    // The first master hands back at most seven bytes.
    return !read || regReads(uint16_t(base + 2), data, first ? std::min<uint8_t>(n, 7) : n);
}

// The classic master of the register map (#13 to #18): five data registers, done in bit 2
// of the control, error in bit 3.
bool Camera::classicTransfer(uint8_t slave, uint8_t* data, uint8_t length, bool read)
{
    const uint8_t n = std::min<uint8_t>(length, 5);
    const uint16_t control = regs_[kRegI2cControl], first = regs_[kRegI2cData];
    uint8_t v = 0;
    if (!regWrite(regs_[kRegI2cSetupA], 1) || !regWrite(regs_[kRegI2cSetupB], 1) || !regRead(control, v))
        return false;
    const uint8_t mode = read ? uint8_t((n << 4) | (v & 0x0D) | 0x82) : uint8_t((v & 0x8D) | (n << 4));
    if (!regWrite(control, mode) || !regWrite(regs_[kRegI2cSlave], slave))
        return false;
    uint8_t out[5] = {};
    if (!read)
        std::memcpy(out, data, n);
    if (!regWrites(first, out, 5) || !regWrite(regs_[kRegI2cStart], 0x10))
        return false;
    if (!pollDone(*this, control, 0x04, v) || (v & 0x0C) != 0x04)
        return false;
    if (!read)
        return true;
    for (int i = 4; i >= 0; --i)
        if (!regRead(uint16_t(first + i), out[i]))
            return false;
    std::memcpy(data, out, n);
    return true;
}

bool Camera::i2cRead(uint8_t slave, uint8_t* data, uint8_t length)
{
    return i2cBurst_ ? burstTransfer(kBurstBase, slave, data, length, true)
                     : classicTransfer(slave, data, length, true);
}

bool Camera::i2cWrite(uint8_t slave, const uint8_t* data, uint8_t length)
{
    // A write only reads from the buffer.
    uint8_t* bytes = const_cast<uint8_t*>(data);
    return i2cBurst_ ? burstTransfer(kBurstBase, slave, bytes, length, false)
                     : classicTransfer(slave, bytes, length, false);
}

bool Camera::i2cRead(uint8_t slave, uint32_t address, uint8_t addressLength, uint8_t* data, uint8_t length)
{
    const uint8_t n = std::min<uint8_t>(addressLength, 4);
    uint8_t a[4] = {};
    putAddress(a, address, n);
    return i2cWrite(slave, a, n) && i2cRead(slave, data, length);
}

bool Camera::i2cWrite(uint8_t slave, uint32_t address, uint8_t addressLength, const uint8_t* data, uint8_t length)
{
    const uint8_t n = std::min<uint8_t>(addressLength, 4);
    const uint8_t room = i2cBurst_ ? 8 : 5;
    uint8_t b[8] = {};
    putAddress(b, address, n);
    const uint8_t count = std::min<uint8_t>(length, uint8_t(room > n ? room - n : 0));
    std::memcpy(b + n, data, count);
    return i2cWrite(slave, b, uint8_t(n + count));
}

bool Camera::i2c2Transfer(uint8_t slave, uint8_t* data, uint8_t length, bool read)
{
    uint16_t base = 0;
    switch (chipId_) {
    case 0x86: base = 0x8620; break;
    case 0x89:
    case 0x90: base = 0x8640; break;
    case 0x98: base = 0x8680; break;
    case 0x85: break;
    default: return false;
    }
    if (base)
        return burstTransfer(base, slave, data, length, read);
    // Chip 0x85: length in bits 4-6 of the control, bit 7 for a read, bit 0 kept.
    const uint8_t n = std::min<uint8_t>(length, 5);
    uint8_t v = 0;
    if (!regRead(k85Control, v) || !regWrite(k85Control, uint8_t(v & 0x7F)))
        return false;
    const uint8_t mode = uint8_t((n << 4) | ((v & 0x01) ? 7 : 6) | (read ? 0x80 : 0));
    if (!regWrite(k85Control, mode) || !regWrite(k85Slave, slave))
        return false;
    uint8_t out[5] = {};
    if (!read)
        std::memcpy(out, data, n);
    if (!regWrites(k85Data, out, 5) || !regWrite(k85Start, 1))
        return false;
    return !read || regReads(k85Data, data, n);
}

bool Camera::i2c2Read(uint8_t slave, uint8_t* data, uint8_t length)
{
    return i2c2Transfer(slave, data, length, true);
}

bool Camera::i2c2Write(uint8_t slave, const uint8_t* data, uint8_t length)
{
    return i2c2Transfer(slave, const_cast<uint8_t*>(data), length, false);
}

}  // namespace sonix
