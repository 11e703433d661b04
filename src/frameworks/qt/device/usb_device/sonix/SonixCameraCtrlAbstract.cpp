/*
 * Carries out the camera operations through SonixLib on one device_, turning its true or false
 * into 0 or -1. Most failures pass through checked() or go straight to printErrorCode, while the
 * chip id, flash size and table id queries fail silently. The three locks are bits of one
 * register, changed by reading, modifying, writing and reading back, so two such calls must not
 * overlap. In upgrade mode the PCBA code and version are answered without asking the camera.
 */
#include "SonixCameraCtrlAbstract.h"

#include "SonixLib.h"
#include "UsbCommonUtils.h"

#include <cstdio>
#include <cstring>

namespace {

// Serial number and ids lie 0x40 bytes apart in the serial flash, within the same 64 KB block.
constexpr uint32_t kSnAddress = 0x40000;
constexpr uint32_t kSnLength = 12;
constexpr uint32_t kVidPidAddress = 0x40040;
constexpr uint16_t kLockCtrl = 0x166D;
constexpr uint16_t kPowerLineFreq = 0x0233;
constexpr uint16_t kPowerLineSave = 0x166E;
// Bits of kLockCtrl: a value of 0x05 means exposure and white balance are locked and focus is not.
constexpr uint8_t kExposureLock = 0x01;
constexpr uint8_t kFocusLock = 0x02;
constexpr uint8_t kWhiteBalanceLock = 0x04;
constexpr uint8_t kBlockErase64k = 0xD8;
constexpr size_t kTextBuffer = 128;

std::string hex(unsigned value)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%x", value);
    return buf;
}

bool isDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

SonixCameraCtrlAbstract::SonixCameraCtrlAbstract(const scDevice_t& device, bool upgradeMode)
    : device_(device), upgradeMode_(upgradeMode)
{}

int SonixCameraCtrlAbstract::restart()
{
    return checked(SonixLib::restart(&device_), "restart");
}

int SonixCameraCtrlAbstract::getPcbaCode(std::string& code)
{
    // An empty code with status 0 is the answer in upgrade mode, so callers have to allow for it.
    if (upgradeMode_) {
        code.clear();
        return 0;
    }
    uint8_t buffer[kTextBuffer] = {};
    if (!SonixLib::getDevDescriptor(&device_, SC_PARAM_SERIAL_NUMBER, buffer, kTextBuffer, nullptr, 0)) {
        printErrorCode("getDevDescriptor SerialNumber for PCBA");
        return -1;
    }
    // strnlen stops at the buffer's end should the text fill it without a terminating zero.
    code.assign(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), kTextBuffer));
    return 0;
}

// A version that cannot be read or is malformed gives "0.0.0" with status 0 as well; the status
// alone does not tell the cases apart.
int SonixCameraCtrlAbstract::getDeviceVer(std::string& version)
{
    if (upgradeMode_) {
        version = "0.0.0";
        return 0;
    }
    uint8_t buffer[kTextBuffer] = {};
    const bool ok = SonixLib::getVersion(&device_, buffer, kTextBuffer, nullptr);
    const size_t len = strnlen(reinterpret_cast<const char*>(buffer), kTextBuffer);
    // The first four characters must be digits, and so must the last four, which give
    // the numbers.
    bool wellFormed = ok && len >= 4;
    for (size_t i = 0; wellFormed && i < 4; ++i)
        wellFormed = isDigit(buffer[i]) && isDigit(buffer[len - 4 + i]);
    if (!wellFormed) {
        printErrorCode("getVersion");
        version = "0.0.0";
        return 0;
    }
    // Only the last four digits count, the final two as one number: "1234" gives "1.2.34" and
    // "1205" gives "1.2.5".
    const uint8_t* d = buffer + len - 4;
    const int first = d[0] - '0';
    const int second = d[1] - '0';
    const int third = (d[2] - '0') * 10 + (d[3] - '0');
    version = std::to_string(first) + "." + std::to_string(second) + "." + std::to_string(third);
    return 0;
}

int SonixCameraCtrlAbstract::setFactoryReset()
{
    // Fails without contacting the camera or logging anything.
    return -1;
}

int SonixCameraCtrlAbstract::setStatusRegBitWP(uint8_t bits)
{
    return checked(SonixLib::setStatusRegBitWP(&device_, bits), "setStatusRegBitWP");
}

int SonixCameraCtrlAbstract::setWriteProtectedSF(bool protect)
{
    return checked(SonixLib::setWriteProtectedSF(&device_, protect), "setWriteProtectedSF");
}

int SonixCameraCtrlAbstract::getChipId(uint16_t& chipId)
{
    // A chip id of 0 counts as not known.
    if (device_.chipId == 0)
        return -1;
    chipId = device_.chipId;
    return 0;
}

int SonixCameraCtrlAbstract::getFlashSize(uint32_t& size)
{
    // Read into a local so that size keeps its value on failure.
    uint32_t s = 0;
    if (!SonixLib::flashSize(&device_, &s))
        return -1;
    size = s;
    return 0;
}

int SonixCameraCtrlAbstract::getTableIds(uint16_t& vendorId, uint16_t& productId)
{
    uint8_t id[4] = {};
    if (!SonixLib::getDevDescriptor(&device_, SC_PARAM_ID, id, sizeof id, nullptr, 0))
        return -1;
    // Both ids are stored low byte first: 34 12 is 0x1234.
    const uint16_t vendor = static_cast<uint16_t>(id[0] | (id[1] << 8));
    const uint16_t product = static_cast<uint16_t>(id[2] | (id[3] << 8));
    // Erased or cleared flash names no camera.
    if ((vendor == 0xFFFF && product == 0xFFFF) || (vendor == 0 && product == 0))
        return -1;
    vendorId = vendor;
    productId = product;
    return 0;
}

int SonixCameraCtrlAbstract::blockEraseSF(uint32_t address)
{
    // The command erases the whole 64 KB block around the address, so an address from 0x40000 to
    // 0x4FFFF takes the serial number and the ids with it.
    return checked(SonixLib::blockEraseSF(&device_, address, kBlockErase64k),
                   "blockEraseSF addr=" + std::to_string(address));
}

int SonixCameraCtrlAbstract::getDeviceSn(std::string& sn)
{
    // The extra byte stays zero, so the text is terminated even when all 12 bytes are used; a
    // shorter serial number ends at its first zero byte.
    uint8_t buffer[kSnLength + 1] = {};
    if (!SonixLib::readFromSF(&device_, kSnAddress, buffer, kSnLength)) {
        printErrorCode("readFromSF for SN");
        return -1;
    }
    sn.assign(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), kSnLength));
    return 0;
}

// Reads the ids from a fixed flash address and, unlike getTableIds, passes blank values on: erased
// flash gives 0xFFFF for both with status 0.
int SonixCameraCtrlAbstract::getRealVidAndPid(uint16_t& vendorId, uint16_t& productId)
{
    uint8_t buffer[4] = {};
    if (!SonixLib::readFromSF(&device_, kVidPidAddress, buffer, sizeof(buffer))) {
        printErrorCode("readFromSF for VID_PID");
        return -1;
    }
    vendorId = static_cast<uint16_t>(buffer[0] | (buffer[1] << 8));
    productId = static_cast<uint16_t>(buffer[2] | (buffer[3] << 8));
    return 0;
}

int SonixCameraCtrlAbstract::triggerDefaultPlfSave()
{
    uint8_t one = 1;
    // Writes to kPowerLineSave, not to kPowerLineFreq, which is the register getDefaultPlf reads.
    return checked(SonixLib::asicRegisterWrite(&device_, kPowerLineSave, &one, 1), "asicRegisterWrite POWERLINE_FREQ");
}

int SonixCameraCtrlAbstract::getDefaultPlf(uint8_t& value)
{
    return readByte(kPowerLineFreq, value, "asicRegisterRead POWERLINE_FREQ");
}

// Gives the register byte as it is, with the bits of all three locks together: 0x06 is focus and
// white balance.
int SonixCameraCtrlAbstract::getWholeLock(uint8_t& value)
{
    return readByte(kLockCtrl, value, "asicRegisterRead LOCK_CTRL for whole lock");
}

int SonixCameraCtrlAbstract::setExposureLock(bool lock)
{
    return setLockBit(kExposureLock, lock);
}

int SonixCameraCtrlAbstract::getExposureLock(bool& locked)
{
    return getLockBit(kExposureLock, locked);
}

int SonixCameraCtrlAbstract::setWhiteBalanceLock(bool lock)
{
    return setLockBit(kWhiteBalanceLock, lock);
}

int SonixCameraCtrlAbstract::getWhiteBalanceLock(bool& locked)
{
    return getLockBit(kWhiteBalanceLock, locked);
}

int SonixCameraCtrlAbstract::setFocusLock(bool lock)
{
    return setLockBit(kFocusLock, lock);
}

int SonixCameraCtrlAbstract::getFocusLock(bool& locked)
{
    return getLockBit(kFocusLock, locked);
}

int SonixCameraCtrlAbstract::burnerFW(uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor,
                                      ScProgressFn progress, void* context, bool flag)
{
    return checked(SonixLib::burnerFW(&device_, image, size, descriptor, progress, context, flag), "burnerFW");
}

// The current value is read first so that the other locks keep their state: from 0x01, setting
// mask 0x04 writes 0x05, and clearing mask 0x01 from that writes 0x04.
int SonixCameraCtrlAbstract::setLockBit(uint8_t mask, bool lock)
{
    uint8_t current = 0;
    if (readByte(kLockCtrl, current, "asicRegisterRead LOCK_CTRL") != 0)
        return -1;
    UsbCommonUtils::printLog(LOG_LEVEL_INFO, "setLockBit: read current regVal=0x" + hex(current) + ", bitMask=0x" +
                                                 hex(mask) + ", lock=" + (lock ? "true" : "false"));
    uint8_t wanted = lock ? static_cast<uint8_t>(current | mask) : static_cast<uint8_t>(current & ~mask);
    if (checked(SonixLib::asicRegisterWrite(&device_, kLockCtrl, &wanted, 1), "asicRegisterWrite LOCK_CTRL") != 0)
        return -1;
    uint8_t verify = 0;
    if (readByte(kLockCtrl, verify, "asicRegisterRead LOCK_CTRL verify") != 0)
        return -1;
    UsbCommonUtils::printLog(LOG_LEVEL_INFO,
                             "setLockBit: verify regVal=0x" + hex(verify) + ", expected=0x" + hex(wanted));
    // The whole byte is compared, so a different value in any other bit also ends in -2, although
    // the write itself succeeded.
    if (verify == wanted)
        return 0;
    UsbCommonUtils::printLog(LOG_LEVEL_ERROR,
                             "setLockBit: verification failed! expected=0x" + hex(wanted) + ", got=0x" + hex(verify));
    return -2;
}

int SonixCameraCtrlAbstract::getLockBit(uint8_t mask, bool& set)
{
    uint8_t value = 0;
    if (readByte(kLockCtrl, value, "asicRegisterRead LOCK_CTRL") != 0)
        return -1;
    set = (value & mask) != 0;
    return 0;
}

int SonixCameraCtrlAbstract::readRegister(uint16_t address, uint8_t* data, uint32_t length)
{
    // Checked before the cast to 16 bits, which would turn a length of 0x10001 into 1.
    if (length > 0xFFFF || !SonixLib::asicRegisterRead(&device_, address, data, static_cast<uint16_t>(length))) {
        printErrorCode("asicRegisterRead addr=" + std::to_string(address));
        return -1;
    }
    return 0;
}

int SonixCameraCtrlAbstract::writeRegister(uint16_t address, uint8_t* data, uint32_t length)
{
    if (length > 0xFFFF || !SonixLib::asicRegisterWrite(&device_, address, data, static_cast<uint16_t>(length))) {
        printErrorCode("asicRegisterWrite addr=" + std::to_string(address));
        return -1;
    }
    return 0;
}

bool SonixCameraCtrlAbstract::formatUsbRevision(uint16_t bcd, std::string& out)
{
    out.clear();
    if (bcd > 0x9FFF)
        return false;
    const int digits[4] = {(bcd >> 12) & 0xF, (bcd >> 8) & 0xF, (bcd >> 4) & 0xF, bcd & 0xF};
    for (const int d : digits)
        if (d > 9)
            return false;
    std::string text;
    for (int i = digits[0] == 0 ? 1 : 0; i < 4; ++i) {
        if (!text.empty())
            text += ".";
        text += std::to_string(digits[i]);
    }
    out = text;
    return true;
}

// The library call has already run when this is entered, as its result is the argument; what is
// used only for the failure message.
int SonixCameraCtrlAbstract::checked(bool ok, const std::string& what)
{
    if (ok)
        return 0;
    printErrorCode(what);
    return -1;
}

int SonixCameraCtrlAbstract::readByte(uint16_t address, uint8_t& value, const std::string& what)
{
    // The local keeps value untouched when the read fails, which the getters built on this rely
    // on.
    uint8_t v = 0;
    if (checked(SonixLib::asicRegisterRead(&device_, address, &v, 1), what) != 0)
        return -1;
    value = v;
    return 0;
}
