#include "SonixCamera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace sonix {

namespace {

void sleepMs(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

bool Camera::spiBegin()
{
    return regWrite(regs_[kRegSpiDirect], 1);
}
bool Camera::spiEnd()
{
    return regWrite(regs_[kRegSpiDirect], 0);
}
bool Camera::spiSelect(bool selected)
{
    return regWrite(regs_[kRegSpiCs], selected ? 0 : 1);
}

bool Camera::spiCommand(std::initializer_list<uint8_t> bytes)
{
    if (!spiSelect(true))
        return false;
    for (uint8_t b : bytes)
        if (!regWriteToSF(b))
            return false;
    return spiSelect(false);
}

bool Camera::waitReadySF()
{
    for (int i = 0; i < 50; ++i) {
        uint8_t v = 0;
        if (!regRead(regs_[kRegSpiStatus], v))
            return false;
        if (v & 0x01)
            return true;
        sleepMs(1);
    }
    return false;
}

bool Camera::regWriteToSF(uint8_t value)
{
    return regWrite(regs_[kRegSpiTx], value) && regWrite(regs_[kRegSpiStart], 1) && waitReadySF();
}

bool Camera::regReadFromSF(uint8_t& value)
{
    return regWrite(regs_[kRegSpiRx], 0) && regWrite(regs_[kRegSpiStart], 2) && waitReadySF() &&
           regRead(regs_[kRegSpiRx], value);
}

bool Camera::waitWriteFinishWIP()
{
    for (int round = 0; round < 500; ++round) {
        uint8_t status = 0;
        if (!spiSelect(true) || !regWriteToSF(rdsrCmd_) || !regReadFromSF(status))
            return false;
        if (!(status & 0x01))
            return spiSelect(false);
        sleepMs(1);
    }
    return false;
}

bool Camera::readSFID(uint8_t command, uint8_t dummyBytes, uint8_t idLength)
{
    if (isSupportAIFlow()) {
        if (!lockSFC())
            return false;
        if (dummyBytes > 4) {
            unlockSFC();
            return false;
        }
        uint8_t b[4] = {};
        const bool ok = aiSpiIndirCtrl(2, command, 0, dummyBytes, b, 4);
        unlockSFC();
        if (!ok)
            return false;
        const int first = b[0] == 0x7F ? 1 : 0;
        sfId_[0] = b[first];
        sfId_[1] = b[first + 1];
        sfId_[2] = idLength > 2 ? b[first + 2] : 0xFF;
        return true;
    }
    if (!spiBegin() || !spiSelect(true) || !regWriteToSF(command))
        return false;
    for (uint8_t i = 0; i < dummyBytes; ++i)
        if (!regWriteToSF(0))
            return false;
    uint8_t id[3] = {0, 0, 0xFF};
    if (!regReadFromSF(id[0]))
        return false;
    if (id[0] == 0x7F && !regReadFromSF(id[0]))
        return false;
    if (!regReadFromSF(id[1]))
        return false;
    if (idLength > 2 && !regReadFromSF(id[2]))
        return false;
    if (!spiSelect(false) || !spiEnd())
        return false;
    std::memcpy(sfId_, id, 3);
    return true;
}

uint32_t Camera::getSerialFlashType()
{
    struct IdCommand {
        uint8_t command, dummy, length;
    };
    static const IdCommand kCommands[] = {{0x9F, 0, 3}, {0x15, 0, 2}, {0x90, 3, 2}, {0xAB, 3, 2}};
    for (const IdCommand& c : kCommands) {
        if (!readSFID(c.command, c.dummy, c.length))
            continue;
        flashTypeIndex_ = 0;
        flashCmdSet_ = 0;
        flashFamily_ = 0;
        for (uint16_t row = 1; row <= 64; ++row) {
            const SfRow& r = kSfLibId[row];
            if (r.manufacturer == sfId_[0] && (r.type == 0xFF || r.type == sfId_[1]) &&
                (r.capacity == 0xFF || r.capacity == sfId_[2])) {
                flashTypeIndex_ = row;
                flashCmdSet_ = r.cmdSet;
                flashFamily_ = r.family;
                break;
            }
        }
        if (flashFamily_ != 0)
            return flashFamily_;
    }
    return 0;
}

bool Camera::setControlSCK_SF()
{
    bool ok = true;
    switch (romIndex_) {
    case 16:
    case 17:
    case 28: ok = disableAsicRegBit(0x100D, 2) && regWrite(0x1090, 0x01); break;
    case 27: ok = regWrite(0x1002, 0x01) && regWrite(0x100D, 0x01) && regWrite(0x1090, 0x01); break;
    case 32:
    case 33: ok = regWrite(0x8045, 0x04) && regWrite(0x8E10, 0x04); break;
    case 34:
    case 35:
    case 36: ok = regWrite(0x8045, 0x04) && regWrite(0x8E10, 0x04) && regWrite(0x8018, 0x4C); break;
    case 37:
    case 40:
        ok = regWrite(0x8045, 0x04) && regWrite(0x8E10, 0x04) && regWrite(0x8E18, 0x4C) && regWrite(0x8E19, 0x44);
        break;
    case 38: {
        uint8_t v = 0;
        ok = regRead(0x8045, v) && regWrite(0x8045, uint8_t((v & 0xC0) | 0x05)) && regWrite(0x980B, 0x01) &&
             disableAsicRegBit(0x8052, 2);
        break;
    }
    default: break;
    }
    if (!ok)
        return false;
    regWrite(0x0DDB, 0x00);
    uint8_t info[64] = {};
    if (xuRead(kXuUnit, 0x10, info, 64) && (info[6] & 0x20))
        regWrite(0x0ABC, 0x01);
    return true;
}

bool Camera::windowRead(uint32_t address, uint8_t* data, uint32_t count)
{
    return flashChunk() == 64 ? xu6Read(address, data, count) : xu3Read(address, data, count);
}

bool Camera::windowWrite(uint32_t address, const uint8_t* data, uint32_t count)
{
    return flashChunk() == 64 ? xu6Write(address, data, count) : xu3Write(address, data, count);
}

bool Camera::sfReads(uint32_t address, uint8_t* data, uint32_t length)
{
    return sfReads(address, data, length, {}, uint16_t(flashChunk()));
}

bool Camera::sfWrites(uint32_t address, const uint8_t* data, uint32_t length)
{
    return sfWrites(address, data, length, {}, 0);
}

bool Camera::sfReads(uint32_t address, uint8_t* data, uint32_t length,
                     const std::function<bool(uint32_t, const uint8_t*, uint32_t)>& check, uint16_t step)
{
    if (!setControlSCK_SF())
        return false;
    // What lies past the window's reach is read through the direct SPI registers.
    const uint64_t reach = windowReach();
    if (uint64_t(address) + length > reach) {
        const uint32_t near = address >= reach ? 0 : uint32_t(reach - address);
        if (near > 0 && !sfReads(address, data, near, check, step))
            return false;
        std::vector<uint8_t> far(length - near);
        if (!customReadSF(address + near, far.data(), uint32_t(far.size())))
            return false;
        if (data)
            std::memcpy(data + near, far.data(), far.size());
        const uint32_t chunk = flashChunk();
        for (uint32_t at = 0; check && at < far.size(); at += chunk) {
            const uint32_t n = std::min<uint32_t>(chunk, uint32_t(far.size()) - at);
            if (!check(near + at, far.data() + at, n))
                return false;
        }
        return true;
    }
    const uint32_t chunk = flashChunk();
    const bool xu6 = chunk == 64;
    const uint32_t full = length / chunk, rest = length % chunk;
    std::vector<uint8_t> scratch(chunk);
    uint32_t offset = 0;
    if (length >= chunk) {
        const bool single = step == chunk;
        if (xu6 && single && !setReadXU6(address, length - rest, chunk))
            return false;
        for (uint32_t i = 0; i < std::max<uint32_t>(full, 1); ++i, offset += chunk) {
            if (step && offset % step != 0)
                continue;
            if (xu6 && !single && !setReadXU6(address + offset, chunk, chunk))
                return false;
            uint8_t* into = data ? data + offset : scratch.data();
            if (!windowRead(address + offset, into, chunk))
                return false;
            if (check && !check(offset, std::vector<uint8_t>(into, into + chunk).data(), chunk))
                return false;
        }
        offset = full * chunk;
    }
    if (rest > 0) {
        if (xu6 && !setReadXU6(address + offset, rest, rest))
            return false;
        uint8_t* into = data ? data + offset : scratch.data();
        if (!windowRead(address + offset, into, rest))
            return false;
        // The last partial chunk is checked like every other one.
        if (check && !check(offset, std::vector<uint8_t>(into, into + rest).data(), rest))
            return false;
    }
    return true;
}

bool Camera::sfWrites(uint32_t address, const uint8_t* data, uint32_t length,
                      const std::function<void(uint32_t)>& progress, uint16_t step)
{
    if (!data || !setControlSCK_SF())
        return false;
    const uint64_t reach = windowReach();
    if (uint64_t(address) + length > reach) {
        const uint32_t near = address >= reach ? 0 : uint32_t(reach - address);
        if (near > 0 && !sfWrites(address, data, near, progress, step))
            return false;
        return customWriteSF(address + near, data + near, length - near);
    }
    const uint32_t chunk = flashChunk();
    const bool xu6 = chunk == 64;
    const uint32_t full = length / chunk, rest = length % chunk;
    uint32_t offset = 0;
    if (length >= chunk) {
        if (xu6 && !setWriteXU6(address, length - rest, chunk))
            return false;
        for (uint32_t i = 0; i < std::max<uint32_t>(full, 1); ++i, offset += chunk) {
            if (!windowWrite(address + offset, data + offset, chunk))
                return false;
            if (progress && step && offset % step == 0)
                progress(offset);
        }
        offset = full * chunk;
    }
    if (rest > 0) {
        if (xu6 && !setWriteXU6(address + offset, rest, rest))
            return false;
        if (!windowWrite(address + offset, data + offset, rest))
            return false;
    }
    return true;
}

bool Camera::customReadSF(uint32_t address, uint8_t* data, uint32_t length)
{
    if (!data)
        return false;
    if (length == 0)
        return true;
    bool ok = spiBegin() && spiSelect(true) && regWriteToSF(0x03) && regWriteToSF(uint8_t(address >> 16)) &&
              regWriteToSF(uint8_t(address >> 8)) && regWriteToSF(uint8_t(address));
    for (uint32_t i = 0; ok && i < length; ++i)
        ok = regReadFromSF(data[i]);
    ok = spiSelect(false) && ok;
    return spiEnd() && ok;
}

bool Camera::customWriteSF(uint32_t address, const uint8_t* data, uint32_t length)
{
    if (!data)
        return false;
    bool ok = spiBegin();
    for (uint32_t done = 0; ok && done < length;) {
        // One page program never crosses a 256-byte page.
        const uint32_t at = address + done;
        const uint32_t n = std::min<uint32_t>(length - done, 256 - (at & 0xFF));
        if (std::all_of(data + done, data + done + n, [](uint8_t b) { return b == 0xFF; })) {
            done += n;
            continue;
        }
        ok = spiCommand({wrenCmd_}) && spiSelect(true) && regWriteToSF(programCmd_) &&
             regWriteToSF(uint8_t(at >> 16)) && regWriteToSF(uint8_t(at >> 8)) && regWriteToSF(uint8_t(at));
        for (uint32_t i = 0; ok && i < n; ++i)
            ok = regWriteToSF(data[done + i]);
        ok = ok && spiSelect(false) && waitWriteFinishWIP();
        done += n;
    }
    return spiEnd() && ok;
}

bool Camera::regSFAccess(OperationType op, uint32_t address, uint8_t* data, uint32_t length)
{
    if (!data)
        return false;
    switch (op) {
    case REG_READ: return regReads(uint16_t(address), data, length);
    case REG_WRITE: return regWrites(uint16_t(address), data, length);
    case SF_READ: return sfReads(address, data, length);
    case SF_WRITE: return sfWrites(address, data, length);
    default: return false;
    }
}

bool Camera::readStatusRegsSF(uint8_t* out, uint32_t count)
{
    const uint8_t opcodes[3] = {rdsrCmd_, 0x35, 0x15};
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 3); ++i) {
        if (!spiBegin() || !spiSelect(true) || !regWriteToSF(opcodes[i]) || !regReadFromSF(out[i]) ||
            !spiSelect(false) || !spiEnd())
            return false;
    }
    return true;
}

bool Camera::writeStatusRegsSF(bool unprotect, uint32_t count)
{
    const uint8_t opcodes[3] = {wrsrCmd_, 0x31, 0x11};
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 3); ++i) {
        if (!spiBegin() || !spiCommand({wrenCmd_}) || !waitWriteFinishWIP() ||
            !spiCommand({opcodes[i], uint8_t(unprotect ? 0x00 : 0x8C)}) || !waitWriteFinishWIP() || !spiEnd())
            return false;
    }
    return true;
}

bool Camera::setStatusRegBitWP(uint8_t wpGpioMask, uint8_t rdsr, uint8_t wrsr, uint8_t wren, uint8_t program, uint8_t)
{
    wpGpioMask_ = wpGpioMask;
    rdsrCmd_ = rdsr;
    wrsrCmd_ = wrsr;
    wrenCmd_ = wren;
    programCmd_ = program;
    return true;
}

bool Camera::gpioWpHigh()
{
    for (Reg r : {kRegGpioOe, kRegGpioOut}) {
        uint8_t v = 0;
        const uint8_t next = regRead(regs_[r], v) ? uint8_t(v | wpGpioMask_) : wpGpioMask_;
        if (!regWrite(regs_[r], next))
            return false;
    }
    return true;
}

bool Camera::gpioWpLow()
{
    uint8_t v = 0;
    return regRead(regs_[kRegGpioOut], v) && regWrite(regs_[kRegGpioOut], uint8_t(v & ~wpGpioMask_));
}

bool Camera::byPassFirstFrame()
{
    const uint8_t zeros[4] = {};
    const int r = romIndex_;
    if (r == 30 || (r >= 32 && r <= 38) || r == 40) {
        if (!regWrite(0x0A00, 0x01))
            return false;
        if (r == 30)
            return regWrites(0x02FF, zeros, 4);
        if (r >= 33 && !regWrites(0x0608, zeros, 4))
            return false;
        if (r == 37 || r == 38 || r == 40)
            return regWriteMask(0x8240, 0x70, 0) && regWriteMask(0x8244, 0x70, 0);
        return true;
    }
    if (r == 31)
        return regWrite(0x05FF, 0x5A) && regWrite(0x0A00, 0x01) && regWrite(0x0A0A, 0x01);
    return true;
}

bool Camera::setWriteProtectedSF(bool writable, uint32_t statusCount)
{
    if (writable && !byPassFirstFrame())
        return false;
    if (isSupportAIFlow()) {
        uint8_t s = 0;
        if (!aiRdsr(s))
            return false;
        const bool ok = aiSpiSetWriteProtect(writable);
        return aiRdsr(s) && ok;
    }
    const uint8_t mark = writable ? 0x12 : 0x34, mark2 = writable ? 0xED : 0x34;
    if (!regWrite(0x5F3, wrenCmd_) || !regWrite(0x5F5, programCmd_) || !regWrite(0x5F8, mark) ||
        !regWrite(0x5F9, mark) || !regWrite(0x5FA, mark2) || !regWrite(0x5FB, mark2))
        return false;
    if (!gpioWpHigh())
        return false;
    if (romIndex_ == 4 && (!enableAsicRegBit(0x17C1, 0) || !enableAsicRegBit(0x17C2, 0)))
        return false;
    uint8_t status = 0;
    if (writable)
        return writeStatusRegsSF(true, statusCount) && readStatusRegsSF(&status, 1) && (status & 0x1C) == 0;
    if (!writeStatusRegsSF(false, 1) || !readStatusRegsSF(&status, 1) || (status & 0x1C) != 0x0C)
        return false;
    return gpioWpLow();
}

bool Camera::setSectorSize(uint32_t size, uint8_t command)
{
    if (size % 4096 != 0)
        return false;
    sectorSize_ = size;
    sectorEraseCmd_ = command;
    return true;
}

bool Camera::setBlockSize(uint32_t size, uint8_t command)
{
    if (size % 4096 != 0)
        return false;
    blockSize_ = size;
    blockEraseCmd_ = command;
    return true;
}

static bool saveAiRegisters(Camera& c, bool& saved1200, uint8_t& value1200, bool& saved8001, uint8_t& value8001)
{
    if (!saved1200) {
        if (!c.regRead(0x1200, value1200) || !c.regWrite(0x1200, 0x00))
            return false;
        saved1200 = true;
    }
    if (!saved8001) {
        if (!c.regRead(0x8001, value8001) || !c.regWrite(0x8001, uint8_t(value8001 & ~0x40)))
            return false;
        saved8001 = true;
    }
    return true;
}

bool Camera::addrEraseSF(uint32_t address, uint8_t command)
{
    if (isSupportAIFlow()) {
        if (!saveAiRegisters(*this, reg1200Saved_, reg1200Value_, reg8001Saved_, reg8001Value_) || !lockSFC())
            return false;
        uint8_t s = 0;
        bool ok = aiSpiWrEnWidthChkWEL() && aiRdsr(s) && aiSpiIndirCtrl(0, command, address, 3, nullptr, 0);
        if (ok)
            ok = aiSpiGetStatus();
        unlockSFC();
        return ok;
    }
    return spiBegin() && spiCommand({wrenCmd_}) &&
           spiCommand({command, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)}) &&
           waitWriteFinishWIP() && spiEnd();
}

bool Camera::addrEraseRangeSF(uint32_t address, uint32_t length)
{
    if (length == 0)
        return true;
    if (sectorSize_ == 0 || uint64_t(address) + length - 1 > 0xFFFFFFFFull)
        return false;
    const uint32_t last = (address + length - 1) / sectorSize_;
    for (uint32_t sector = address / sectorSize_; sector <= last; ++sector) {
        if (!addrEraseSF(sector * sectorSize_, sectorEraseCmd_))
            return false;
        sleepMs(10);
    }
    return true;
}

bool Camera::chipEraseSF(uint8_t command)
{
    if (isSupportAIFlow()) {
        uint8_t s = 0;
        if (!saveAiRegisters(*this, reg1200Saved_, reg1200Value_, reg8001Saved_, reg8001Value_) || !aiRdsr(s) ||
            !lockSFC())
            return false;
        const bool ok = sfChipEraseByAIByFlash(command);
        unlockSFC();
        return ok;
    }
    return spiBegin() && spiCommand({wrenCmd_}) && spiCommand({command}) && waitWriteFinishWIP() && spiEnd();
}

bool Camera::tryLockSFC()
{
    uint8_t v = 0;
    if (!regRead(0x94B0, v) || v != 0 || !regWrite(0x9434, 0x01) || !regRead(0x94B0, v))
        return false;
    if (v == 0)
        return true;
    regWrite(0x9434, 0);
    return false;
}

bool Camera::lockSFC()
{
    for (int i = 0; i < 6; ++i)
        if (tryLockSFC())
            return true;
    return false;
}

bool Camera::unlockSFC()
{
    return regWrite(0x9434, 0);
}

bool Camera::aiSpiDirectAccess(bool on)
{
    uint8_t v = 0;
    if (!regRead(0x08E2, v))
        return false;
    if (bool(v & 1) == on)
        return true;
    if (on) {
        if (!disableAsicRegBit(0x9843, 0))
            return false;
    } else {
        if (!enableAsicRegBit(0x9843, 0))
            return false;
        for (int i = 0; i < 5; ++i) {
            uint8_t busy = 0;
            if (!regRead(0x9842, busy))
                return false;
            if (!(busy & 0x80))
                break;
        }
    }
    if (!regWriteMask(0x08E2, 0x01, on ? 1 : 0))
        return false;
    return regRead(0x08E2, v);
}

static bool pollBit(Camera& c, uint16_t address, uint8_t mask, bool wantSet, int tries)
{
    for (int i = 0; i < tries; ++i) {
        uint8_t v = 0;
        if (!c.regRead(address, v))
            return false;
        if (bool(v & mask) == wantSet)
            return true;
    }
    return false;
}

bool Camera::aiSpiIndirCtrl(uint8_t mode, uint8_t command, uint32_t address, uint8_t addressLength, uint8_t* data,
                            uint32_t length)
{
    if (!aiSpiDirectAccess(false) || !regWriteMask(0x9832, 0xF3, 0) || !regWriteMask(0x9831, 0x07, addressLength))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!regWrite(uint16_t(0x9838 + i), uint8_t(address >> (24 - 8 * i))))
            return false;
    if (!regWriteMask(0x9833, 0x30, uint8_t(mode << 4)) || !regWrite(0x9837, command))
        return false;
    bool ok = true;
    if (mode == 2) {
        ok = regWriteMask(0x9850, 0xC0, 0x40) && regWrite(0x9853, uint8_t(length)) && aiSpiReceive(data, length);
    } else {
        ok = regWriteMask(0x9850, 0xC0, 0x00) && enableAsicRegBit(0x9833, 1) && pollBit(*this, 0x9817, 0x20, true, 50);
    }
    return aiSpiDirectAccess(true) && ok;
}

bool Camera::aiSpiReceive(uint8_t* data, uint32_t length)
{
    if (!enableAsicRegBit(0x9833, 1))
        return false;
    for (uint32_t i = 0; i < length; ++i) {
        if (!pollBit(*this, 0x980F, 0x04, false, 50) || !regRead(0x981F, data[i]))
            return false;
    }
    return pollBit(*this, 0x9817, 0x20, true, 50);
}

bool Camera::aiRdsr(uint8_t& status)
{
    return aiSpiIndirCtrl(2, 0x05, 0, 0, &status, 1);
}

bool Camera::aiSpiWrEnWidthChkWEL()
{
    uint8_t pos = 0;
    if (!regRead(0x983E, pos))
        return false;
    const uint8_t bit = uint8_t(1u << ((pos >> 4) & 7));
    for (int i = 0; i < 3; ++i) {
        uint8_t s = 0;
        if (!aiSpiIndirCtrl(0, 0x06, 0, 0, nullptr, 0) || !aiRdsr(s))
            return false;
        if (s & bit)
            return true;
    }
    return false;
}

bool Camera::aiSpiGetStatus()
{
    uint8_t cfg = 0;
    if (!regRead(0x983F, cfg))
        return false;
    const uint8_t bit = uint8_t(1u << ((cfg >> 4) & 7));
    const bool busyWhenSet = !(cfg & 0x80);
    for (int i = 0; i < 5; ++i) {
        uint8_t s = 0;
        if (!aiRdsr(s))
            return false;
        if (bool(s & bit) != busyWhenSet)
            return true;
    }
    return false;
}

bool Camera::aiSpiSetWriteEnable()
{
    uint8_t s = 0;
    return aiSpiWrEnWidthChkWEL() && aiRdsr(s);
}

bool Camera::sfChipEraseByAIByFlash(uint8_t command)
{
    uint8_t s = 0;
    if (!aiSpiWrEnWidthChkWEL() || !aiRdsr(s) || !aiSpiDirectAccess(false) || !regWriteMask(0x9832, 0xF3, 0) ||
        !regWrite(0x9837, command) || !regWriteMask(0x9833, 0x30, 0) || !regWriteMask(0x9831, 0x07, 0) ||
        !regWriteMask(0x9850, 0xC0, 0) || !enableAsicRegBit(0x9833, 1) || !aiSpiDirectAccess(true))
        return false;
    aiSpiGetStatus();
    aiRdsr(s);
    return true;
}

bool Camera::aiSpiSetWriteProtect(bool writable)
{
    for (Reg r : {kRegGpioOe, kRegGpioOut})
        if (!enableAsicRegBit(regs_[r], 1))
            return false;
    uint8_t s1 = 0;
    if (tryLockSFC()) {
        aiRdsr(s1);
        unlockSFC();
    }
    const uint8_t mark = writable ? 0x12 : 0x34, mark2 = writable ? 0xED : 0x34;
    if (!regWrite(0x5F8, mark) || !regWrite(0x5F9, mark) || !regWrite(0x5FA, mark2) || !regWrite(0x5FB, mark2))
        return false;
    uint32_t value = writable ? uint32_t(s1 & 0x43) : uint32_t(s1 | 0xFC);
    if (writable) {
        regWrite(0x5F5, programCmd_);
        regWrite(0x08E3, 0x00);
    }
    uint8_t bytes = 1;
    const uint8_t* cmds = kSfLibCmd[std::min<uint8_t>(flashCmdSet_, 7)];
    if (flashTypeIndex_ != 0 && cmds[9] != 0 && kSfLibId[flashTypeIndex_].layout == 2) {
        uint8_t s2 = 0;
        if (aiSpiIndirCtrl(2, 0x35, 0, 0, &s2, 1)) {
            value = (value << 8) | s2;
            bytes = 2;
        }
    }
    if (tryLockSFC()) {
        uint8_t s = 0;
        if (flashFamily_ == 3)
            aiSpiIndirCtrl(0, 0x50, 0, 0, nullptr, 0);
        else if (aiSpiWrEnWidthChkWEL())
            aiRdsr(s);
        aiSpiIndirCtrl(0, cmds[3] ? cmds[3] : 0x01, value, bytes, nullptr, 0);
        aiRdsr(s);
        aiSpiGetStatus();
        unlockSFC();
    }
    if (!writable)
        gpioWpLow();
    return true;
}

}  // namespace sonix
