/*
 * Answers a simulated webcam's extension-unit requests from a register file, a few fixed blocks
 * and a NOR flash kept in memory. handle() takes each request, handleLocked() applies presence and
 * reply faults, and answerLocked() dispatches on the selector. Register writes can drive the SPI
 * side, which collects bytes while the chip is selected and executes the command at deselect. The
 * functions that touch this state rely on mutex_. An arrival has two halves: arriveLocked()
 * records it under the lock, and finishArrival() publishes it once the lock is released, so a path
 * that can restart the camera has to call both.
 */
#include "VnSimSonix.h"

#include "VnLockedAccess.h"
#include "VnSimFlash.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vn::sim {

using vn::LockGuard;
using vn::Mutex;
using namespace vn::os::uvc;

const uint8_t kSimSonixGuid[16] = {0x70, 0x33, 0xF0, 0x28, 0x11, 0x63, 0x2E, 0x4A,
                                   0xBA, 0x2C, 0x68, 0x90, 0xEB, 0x33, 0x40, 0x16};

namespace {

// Shared by the cameras of the process, so each arrival gets its own session id and, without a
// configured node, its own node name.
std::atomic<uint64_t> gSessions{0x534E0000};

// Register roles of the two register maps: restart, GPIO in, out, enable, SPI status,
// direct mode, chip select, transmit, receive, start.
enum Role {
    kRestart,
    kGpioIn,
    kGpioOut,
    kGpioOe,
    kSpiStatus,
    kSpiDirect,
    kSpiCs,
    kSpiTx,
    kSpiRx,
    kSpiStart
};
// Row 0 serves arch8000 == false and row 1 arch8000 == true. The columns follow the order of Role,
// so the enum and both rows change together.
const uint16_t kRoles[2][10] = {
    {0x1073, 0x1005, 0x1006, 0x1007, 0x1084, 0x1080, 0x1091, 0x1082, 0x1083, 0x1081},
    {0x8C00, 0x8200, 0x8201, 0x8202, 0x8E04, 0x8E00, 0x8E11, 0x8E02, 0x8E03, 0x8E01},
};

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> simSonixDescriptors(bool foreignUnitFirst)
{
    SimVideoControlLayout layout;
    layout.extensionUnit = true;
    layout.extensionUnitId = 3;
    std::vector<uint8_t> d = simVideoControlDescriptors(layout);
    size_t xu = 0;
    // The walk starts behind the 18-byte device descriptor and steps by each descriptor's own
    // length byte. A length below 2 ends it, since a zero length would loop forever. Type 0x24
    // with subtype 0x06 is a class-specific extension unit.
    for (size_t i = 18; i + 3 < d.size() && d[i] >= 2; i += d[i]) {
        if (d[i + 1] == 0x24 && d[i + 2] == 0x06) {
            xu = i;
            break;
        }
    }
    if (!xu)
        return d;
    std::vector<uint8_t> sonix(d.begin() + long(xu), d.begin() + long(xu + d[xu]));
    // The GUID of an extension unit starts at byte 4, after length, type, subtype and unit id. The
    // copy keeps unit id 3 from the layout.
    std::copy(kSimSonixGuid, kSimSonixGuid + 16, sonix.begin() + 4);
    if (foreignUnitFirst) {
        // The camera's vendor unit first (unit 6), the Sonix one after it.
        d[xu + 3] = 6;
        d.insert(d.begin() + long(xu + d[xu]), sonix.begin(), sonix.end());
        // Bytes 20 and 21 are the total length of the configuration descriptor, which starts at
        // 18. It has to grow by the inserted unit, or a parser would stop before the end.
        const uint16_t total = uint16_t((d[20] | (d[21] << 8)) + sonix.size());
        d[20] = uint8_t(total);
        d[21] = uint8_t(total >> 8);
    } else {
        std::copy(sonix.begin(), sonix.end(), d.begin() + long(xu));
    }
    return d;
}

SimSonixCamera::SimSonixCamera(SimSonixConfig config) : config_(std::move(config))
{
    LockGuard<Mutex> lock(mutex_);
    // Erased flash reads 0xFF, so a new camera has no word at 0x160 and arrives under the boot ids
    // until one is written.
    flash_.assign(config_.flashSize, 0xFF);
    // One byte for each 16-bit address, so no uint16_t index can run past the end.
    regs_.assign(0x10000, 0);
    regs_[r(kRestart)] = 0x01;
}

uint16_t SimSonixCamera::r(int role) const
{
    return kRoles[config_.arch8000 ? 1 : 0][role];
}

void SimSonixCamera::connect(std::shared_ptr<vn::os::usb::SimUsbBackend> usb, std::shared_ptr<SimUvcBackend> uvc)
{
    LockGuard<Mutex> lock(mutex_);
    usb_ = std::move(usb);
    uvc_ = std::move(uvc);
}

void SimSonixCamera::powerOn()
{
    {
        // Leaving first turns a second powerOn() into a replug with a new generation instead of a
        // second entry on the bus.
        LockGuard<Mutex> lock(mutex_);
        leaveLocked();
        arriveLocked();
    }
    finishArrival();
}

VN_LOCKED_DO(SimSonixCamera::powerOff(), mutex_, leaveLocked())

VN_LOCKED_SETTER(SimSonixCamera::setForeignUnitFirst, bool, mutex_, foreignFirst_)

VN_LOCKED_DO(SimSonixCamera::writeFlash(uint32_t address, const std::vector<uint8_t>& bytes), mutex_,
             simFlashStore(flash_, address, bytes))

std::vector<uint8_t> SimSonixCamera::readFlash(uint32_t address, uint32_t length) const
{
    LockGuard<Mutex> lock(mutex_);
    return simFlashCopy(flash_, address, length);
}

VN_LOCKED_GETTER(uint8_t SimSonixCamera::statusRegister, mutex_, status1_)

VN_LOCKED_SETTER(SimSonixCamera::setStatusRegister, uint8_t, mutex_, status1_)

VN_LOCKED_GETTER(bool SimSonixCamera::wpPinHigh, mutex_, wpLocked())

uint8_t SimSonixCamera::reg(uint16_t address) const
{
    LockGuard<Mutex> lock(mutex_);
    // This is the stored byte. The fixed answers, I2C busy bits and FIFO of regReadLocked() do not
    // show here, and nothing is consumed.
    return regs_[address];
}

// Stores the byte without the side effects of regWriteLocked(): no SPI command, restart or lock
// observer.
VN_LOCKED_DO(SimSonixCamera::setReg(uint16_t address, uint8_t value), mutex_, regs_[address] = value)

std::vector<std::pair<uint8_t, uint32_t>> SimSonixCamera::erases() const
{
    LockGuard<Mutex> lock(mutex_);
    return erases_;
}

VN_LOCKED_GETTER(bool SimSonixCamera::present, mutex_, present_)

VN_LOCKED_GETTER(uint16_t SimSonixCamera::productId, mutex_, productId_)

VN_LOCKED_GETTER(std::shared_ptr<SimUvcCamera> SimSonixCamera::camera, mutex_, camera_)

VN_LOCKED_DO(SimSonixCamera::powerLossAtFlashByte(uint64_t n), mutex_, lossAt_ = programmed_ + n)

VN_LOCKED_DO(SimSonixCamera::corruptNextWindowWrite(), mutex_, corruptWrite_ = true)

VN_LOCKED_SETTER(SimSonixCamera::corruptReadBackByte, uint32_t, mutex_, corruptReadAt_)

VN_LOCKED_SETTER(SimSonixCamera::setAnswering, bool, mutex_, answering_)

void SimSonixCamera::setFaults(const SimChipFaults& faults)
{
    LockGuard<Mutex> lock(mutex_);
    faults_ = faults;
    // The limit is absolute against requests_, which advances only while this fault is set. With
    // requests_ at 10 and repliesLostAfter 3, lostFrom_ is 13: requests 10, 11 and 12 are answered
    // and later ones lose their reply.
    lostFrom_ = faults.repliesLostAfter >= 0 ? requests_ + uint64_t(faults.repliesLostAfter) : 0;
}

VN_LOCKED_GETTER(uint64_t SimSonixCamera::flashBytesProgrammed, mutex_, programmed_)

void SimSonixCamera::leaveLocked()
{
    if (!present_)
        return;
    present_ = false;
    // The ids are those stored at arrival. Flash may have changed since, so deciding them again
    // here could name a device that was never plugged in.
    if (usb_)
        usb_->unplug(vendorId_, productId_, serial_);
}

void SimSonixCamera::arriveLocked()
{
    // A new generation makes handleLocked() refuse requests from the camera object of an earlier
    // arrival.
    ++generation_;
    // Only the open SPI command, the 64-byte window and the FIFO are dropped. Flash, register file
    // and status bytes carry over to the new arrival.
    spi_ = Spi{};
    xu6_ = Xu6{};
    fifo_.clear();
    // One byte other than 0xFF is enough to count as committed. The reads are unchecked, so
    // flashSize has to be at least 0x164.
    const bool committed =
        !(flash_[0x160] == 0xFF && flash_[0x161] == 0xFF && flash_[0x162] == 0xFF && flash_[0x163] == 0xFF);
    vendorId_ = committed ? config_.vendorId : config_.bootVendorId;
    productId_ = committed ? config_.productId : config_.bootProductId;
    serial_ = config_.serial;
    present_ = true;
    const uint64_t session = ++gSessions;
    Arrival a;
    a.pending = true;
    a.generation = generation_;
    a.foreignFirst = foreignFirst_;
    a.entry.vendorId = vendorId_;
    a.entry.productId = productId_;
    a.entry.hasSerial = !serial_.empty();
    a.entry.serialNumber = serial_;
    a.entry.productName = config_.product;
    a.entry.sessionId = session;
    a.entry.locationId = config_.locationId;
    a.entry.videoNode = config_.videoNode.empty() ? "/dev/video-sonix-" + std::to_string(session) : config_.videoNode;
    arrival_ = a;
}

// Takes the recorded arrival and clears its pending flag under the lock, so each one is published
// at most once, then works on copies. With no backends connected the arrival is dropped, so
// connect() has to come before powerOn().
void SimSonixCamera::finishArrival()
{
    Arrival a;
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb;
    std::shared_ptr<SimUvcBackend> uvc;
    std::shared_ptr<SimUvcCamera> installed;
    {
        LockGuard<Mutex> lock(mutex_);
        a = arrival_;
        arrival_.pending = false;
        usb = usb_;
        uvc = uvc_;
        installed = camera_;
    }
    if (!a.pending || !usb || !uvc)
        return;
    // weak_from_this() gives an empty pointer unless a shared_ptr owns this object, so the camera
    // has to be created as one.
    const std::shared_ptr<SimUvcCamera> cam =
        simChipCamera(*uvc, a.entry.videoNode, !config_.videoNode.empty(), installed, a.generation,
                      simSonixDescriptors(a.foreignFirst), weak_from_this());
    {
        LockGuard<Mutex> lock(mutex_);
        // The lock was free in between, so the camera may have left or arrived again. Plugging
        // this entry in would then announce a stale device.
        if (generation_ != a.generation || !present_)
            return;
        camera_ = cam;
    }
    usb->plug(a.entry);
}

bool SimSonixCamera::wpLocked() const
{
    // The pin counts as high only when it is both enabled as an output and driven to 1; an
    // undriven pin counts as low.
    const uint8_t m = config_.wpGpioMask;
    return (regs_[r(kGpioOe)] & m) && (regs_[r(kGpioOut)] & m);
}

bool SimSonixCamera::protectedLocked() const
{
    // These are the block-protect bits 2 to 4. Any of them protects the whole flash here, not just
    // a range.
    return (status1_ & 0x1C) != 0;
}

bool SimSonixCamera::programLocked(uint32_t address, uint8_t value)
{
    // A byte beyond the flash is dropped but reported as done; it neither counts as programmed nor
    // triggers the power loss.
    if (address >= flash_.size())
        return true;
    // lossAt_ is a total, and 0 means none. If it was set with n = 5 after 100 bytes, it is 105:
    // five more bytes are stored, and the attempt at the next one takes the camera off the bus.
    if (lossAt_ && programmed_ >= lossAt_) {
        lossAt_ = 0;
        leaveLocked();
        return false;
    }
    // Programming can only clear bits: 0x3C over a cell holding 0xF0 leaves 0x30. Getting a 1 back
    // takes an erase.
    flash_[address] &= simProgrammedByte(faults_, address, value);
    ++programmed_;
    return true;
}

IOReturn SimSonixCamera::handle(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                                uint32_t* transferred)
{
    const IOReturn status = handleLocked(generation, selector, request, data, length, transferred);
    // The request may have restarted the camera. The lock is released by now, so the new arrival
    // can be put on the bus.
    finishArrival();
    return status;
}

IOReturn SimSonixCamera::handleLocked(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data,
                                      uint16_t length, uint32_t* transferred)
{
    LockGuard<Mutex> lock(mutex_);
    // Generation 0: the camera of a fixed node, which serves every arrival.
    if (!present_ || (generation != 0 && generation != generation_))
        return kIOReturnNoDevice;
    if (!answering_)
        return kIOReturnTimeout;
    // The request is still carried out when its reply is lost, so flash and registers may have
    // changed although the caller sees a timeout.
    const bool lost = faults_.repliesLostAfter >= 0 && requests_++ >= lostFrom_;
    const IOReturn status = answerLocked(selector, request, data, length);
    if (lost)
        return kIOReturnTimeout;
    if (status == kIOReturnSuccess && transferred)
        *transferred = length;
    return status;
}

IOReturn SimSonixCamera::answerLocked(uint8_t selector, uint8_t request, uint8_t* data, uint16_t length)
{
    const bool set = request == kUvcSetCur;
    if (request != kUvcSetCur && request != kUvcGetCur)
        return kIOReturnNotResponding;
    switch (selector) {
    case 1: {
        if (length != 4)
            return kIOReturnNotResponding;
        // Bytes 0 and 1 are the address, byte 2 the value, and 0xFF in byte 3 marks a read.
        // Setting {0x1F, 0x10, 0, 0xFF} latches 0x101F, and the next get returns its value in byte
        // 2.
        const uint16_t address = uint16_t(data[0] | (data[1] << 8));
        if (!set) {
            data[0] = uint8_t(readLatch_);
            data[1] = uint8_t(readLatch_ >> 8);
            data[2] = readValue_;
            data[3] = 0xFF;
            return kIOReturnSuccess;
        }
        if (data[3] == 0xFF) {
            readLatch_ = address;
            // The register is read at the set, not at the get. Repeated gets return the same byte
            // and pop the FIFO only once.
            readValue_ = regReadLocked(address);
        } else {
            regWriteLocked(address, data[2]);
            // The write may have ended an SPI program command that hit the simulated power loss.
            if (!present_)
                return kIOReturnNoDevice;
        }
        return kIOReturnSuccess;
    }
    case 3: {
        if (length != 11)
            return kIOReturnNotResponding;
        if (!set) {
            for (uint32_t i = 0; i < 8; ++i) {
                const uint32_t at = xu3Address_ + i;
                // Bytes past the count or the end of the flash read as 0 here, while selector 6
                // gives 0xFF past the end of the flash.
                data[3 + i] = i < xu3Count_ && at < flash_.size() ? flash_[at] : 0;
                if (i < xu3Count_ && corruptReadAt_ >= 0 && at == uint32_t(corruptReadAt_)) {
                    data[3 + i] ^= 0x01;
                    corruptReadAt_ = -1;
                }
            }
            return kIOReturnSuccess;
        }
        // Bits 4 and 5 of byte 2 extend the address to 18 bits, the low nibble is the count, and
        // bit 7 marks a read. {0x60, 0x01, 0x14} writes 4 bytes at 0x10160.
        const uint32_t address = uint32_t(data[0] | (data[1] << 8)) | (uint32_t((data[2] >> 4) & 3) << 16);
        const uint32_t count = std::min<uint32_t>(data[2] & 0x0F, 8);
        if (data[2] & 0x80) {
            xu3Address_ = address;
            xu3Count_ = count;
            return kIOReturnSuccess;
        }
        if (corruptWrite_) {
            corruptWrite_ = false;
            return kIOReturnIOError;
        }
        if (protectedLocked())
            return kIOReturnSuccess;  // the flash ignores the program
        // A short write stores fewer bytes but still reports success; only a read-back shows it.
        const uint32_t stored = simStoredBytes(faults_, address, count);
        for (uint32_t i = 0; i < stored; ++i)
            if (!programLocked(address + i, data[3 + i]))
                return kIOReturnNoDevice;
        return kIOReturnSuccess;
    }
    case 4:
        if (length != 11)
            return kIOReturnNotResponding;
        if (set) {
            romLatch_ = uint16_t(data[0] | (data[1] << 8));
            return kIOReturnSuccess;
        }
        std::memset(data + 3, 0, 8);
        if (!config_.romString.empty() && romLatch_ == config_.romAddress) {
            // At most 5 characters go to bytes 3 to 7, followed by the version and 'V'. The
            // default gives "272R0", 1, 'V', 0.
            std::memcpy(data + 3, config_.romString.data(), std::min<size_t>(config_.romString.size(), 5));
            data[3 + 5] = config_.romVersion;
            data[3 + 6] = 'V';
        }
        return kIOReturnSuccess;
    case 2: return sensorLocked(set, data, length);
    case 5:
        if (set || length != 11)
            return kIOReturnNotResponding;
        std::memset(data, 0, length);
        data[3] = config_.xu5Status;
        return kIOReturnSuccess;
    case 6: {
        if (length > 64)
            return kIOReturnNotResponding;
        // While a write window is open, a set carries data, so this test has to come before the
        // header parsing. A window from 0x1000 to 0x1050 takes 64 bytes, then 16, and the next set
        // is a header again.
        if (set && xu6_.active && !xu6_.read && xu6_.position < xu6_.end) {
            if (corruptWrite_) {
                corruptWrite_ = false;
                return kIOReturnIOError;
            }
            const uint32_t n = std::min<uint32_t>(length, xu6_.end - xu6_.position);
            if (!protectedLocked()) {
                const uint32_t stored = simStoredBytes(faults_, xu6_.position, n);
                for (uint32_t i = 0; i < stored; ++i)
                    if (!programLocked(xu6_.position + i, data[i]))
                        return kIOReturnNoDevice;
            }
            // The position advances even when the flash is protected, so the transfer ends
            // normally and the data is silently not stored.
            xu6_.position += n;
            return kIOReturnSuccess;
        }
        if (set) {
            if (length != 64 || data[10] != 0x0B || data[11] != 0x01)
                return kIOReturnNotResponding;
            xu6_.active = true;
            xu6_.read = data[4] & 0x80;
            xu6_.position = le32(data);
            xu6_.end = le32(data + 6);
            return kIOReturnSuccess;
        }
        if (!xu6_.active || !xu6_.read)
            return kIOReturnNotResponding;
        std::memset(data, 0, length);
        // The comparison keeps the unsigned difference from wrapping. Once the window is used up,
        // gets still succeed with a block of zeros.
        const uint32_t n = std::min<uint32_t>(length, xu6_.end > xu6_.position ? xu6_.end - xu6_.position : 0);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t at = xu6_.position + i;
            data[i] = at < flash_.size() ? flash_[at] : 0xFF;
            if (corruptReadAt_ >= 0 && at == uint32_t(corruptReadAt_)) {
                data[i] ^= 0x01;
                corruptReadAt_ = -1;
            }
        }
        xu6_.position += n;
        return kIOReturnSuccess;
    }
    case 0x10:
        if (set || length != 64)
            return kIOReturnNotResponding;
        std::memset(data, 0, length);
        data[6] = config_.chipInfoByte6;
        return kIOReturnSuccess;
    default: return kIOReturnNotResponding;
    }
}

uint8_t SimSonixCamera::regReadLocked(uint16_t address)
{
    // A running I2C transfer is asked first, because its busy answer has to hide the stored
    // control register.
    uint8_t busy = 0;
    if (i2cBusyLocked(address, busy))
        return busy;
    if (address == 0x101F)
        return config_.reg101F;
    if (address == 0x80F0)
        return config_.reg80F0;
    if (address == 0x80F1)
        return config_.reg80F1;
    if (address == 0x80F3)
        return config_.reg80F3;
    if (address == r(kSpiStatus))
        return 0x01;
    switch (address) {
    case 0x94B0:
    case 0x9842: return 0;
    case 0x9817: return 0x20;
    case 0x983E: return 0x10;  // write-enable latch in bit 1
    case 0x983F: return 0x00;  // busy in bit 0, set while busy
    case 0x980F: return fifo_.empty() ? 0x04 : 0x00;
    case 0x981F: {
        if (fifo_.empty())
            return 0xFF;
        // Reading the data register consumes a byte; 0x980F shows 0x04 once the FIFO is empty.
        const uint8_t v = fifo_.front();
        fifo_.erase(fifo_.begin());
        return v;
    }
    default: return regs_[address];
    }
}

VN_LOCKED_DO(SimSonixCamera::refuseLockWrites(int count), mutex_, lockRefusals_ = std::max(count, 0))

VN_LOCKED_SETTER(SimSonixCamera::setLockObserver, std::function<void(uint8_t value, bool taken)>, mutex_, lockObserver_)

void SimSonixCamera::regWriteLocked(uint16_t address, uint8_t value)
{
    if (address == kSimSonixLockRegister) {
        const bool taken = lockRefusals_ == 0;
        if (!taken)
            --lockRefusals_;
        // The observer runs with mutex_ held and before the register changes, so it also sees
        // refused writes.
        if (lockObserver_)
            lockObserver_(value, taken);
        if (!taken)
            return;
    }
    // The value is stored before the dispatch, because the direct-mode test and the SPI and AI
    // handlers below read it back from regs_.
    regs_[address] = value;
    if (i2cStartLocked(address, value))
        return;
    const bool direct = regs_[r(kSpiDirect)] == 1;
    if (address == r(kSpiCs) && direct) {
        // Chip select is active low: writing 0 starts a command, and another value ends and
        // executes it.
        spiSelectLocked(value == 0);
    } else if (address == r(kSpiStart) && direct) {
        if (value == 1)
            spiSendLocked(regs_[r(kSpiTx)]);
        else if (value == 2)
            regs_[r(kSpiRx)] = spiReceiveLocked();
    } else if (address == r(kSpiDirect) && value == 0 && spi_.selected) {
        // Leaving direct mode releases the chip, which executes a command still open.
        spiSelectLocked(false);
    } else if (address == r(kRestart) && !(value & 0x01)) {
        // The bit reads as set again after the restart. Arriving anew reads the word at 0x160
        // again, so the camera may come back under other ids.
        regs_[address] = 0x01;
        leaveLocked();
        arriveLocked();
    } else if (address == 0x9833 && (value & 0x02)) {
        aiStartLocked();
    }
}

// Runs a whole SPI command at once: opcode, parameters, optional read, deselect. The start bit is
// cleared at the end, so a caller polling it sees the command finished.
void SimSonixCamera::aiStartLocked()
{
    const uint8_t mode = (regs_[0x9833] >> 4) & 3;
    const uint8_t length = std::min<uint8_t>(regs_[0x9831] & 7, 4);
    spiSelectLocked(true);
    spiSendLocked(regs_[0x9837]);
    // The parameters are right-aligned below 0x983C: a length of 3 sends 0x9839, 0x983A and
    // 0x983B.
    for (uint8_t i = 0; i < length; ++i)
        spiSendLocked(regs_[0x983C - length + i]);
    fifo_.clear();
    if (mode == 2)
        for (uint8_t i = 0; i < regs_[0x9853]; ++i)
            fifo_.push_back(spiReceiveLocked());
    spiSelectLocked(false);
    regs_[0x9833] &= uint8_t(~0x02);
}

// Only the change from selected to deselected executes the collected bytes. Selecting again while
// selected discards them, since the buffer is reset either way.
void SimSonixCamera::spiSelectLocked(bool selected)
{
    if (spi_.selected && !selected)
        spiExecuteLocked();
    spi_ = Spi{};
    spi_.selected = selected;
}

void SimSonixCamera::spiSendLocked(uint8_t byte)
{
    if (spi_.selected)
        spi_.in.push_back(byte);
}

uint8_t SimSonixCamera::spiReceiveLocked()
{
    if (!spi_.selected || spi_.in.empty())
        return 0xFF;
    // k counts the bytes already answered in this command, so each receive yields the next one.
    // Past the end of an id the flash sends 0xFF.
    const size_t k = spi_.received++;
    const auto from = [k](const std::vector<uint8_t>& bytes) -> uint8_t { return k < bytes.size() ? bytes[k] : 0xFF; };
    switch (spi_.in[0]) {
    case 0x9F: {
        if (!config_.answersJedec)
            return 0xFF;
        std::vector<uint8_t> id;
        if (config_.jedecContinuation)
            id.push_back(0x7F);
        id.insert(id.end(), config_.jedec, config_.jedec + 3);
        return from(id);
    }
    case 0x15: return config_.id15.empty() ? 0x00 : from(config_.id15);
    case 0x90: return from(config_.id90);
    case 0xAB: return from(config_.idAB);
    case 0x05:
        // Each status read uses up one busy poll. With busyPolls at 1, the first read after an
        // erase has bit 0 set and the second does not.
        if (busy_ > 0) {
            --busy_;
            return uint8_t(status1_ | 0x01);
        }
        return status1_;
    case 0x35: return status2_;
    case 0x03: {
        if (spi_.in.size() < 4)
            return 0xFF;
        const uint32_t at = (uint32_t(spi_.in[1]) << 16 | uint32_t(spi_.in[2]) << 8 | spi_.in[3]) + uint32_t(k);
        return at < flash_.size() ? flash_[at] : 0xFF;
    }
    default: return 0xFF;
    }
}

void SimSonixCamera::spiExecuteLocked()
{
    // This refers to the live buffer, so spi_ may be reset only after this function returns.
    const std::vector<uint8_t>& in = spi_.in;
    if (in.empty())
        return;
    const bool wel = status1_ & 0x02;
    const auto address = [&]() { return uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3]; };
    switch (in[0]) {
    case 0x06:
    case 0x50: status1_ |= 0x02; return;
    case 0x04: status1_ &= uint8_t(~0x02); return;
    case 0x01:
        // The status register is locked when its bit 7 is set and WP# is low. Otherwise the new
        // value loses its busy and write-enable bits: 0x1E is stored as 0x1C.
        if (in.size() >= 2 && wel && !((status1_ & 0x80) && !wpLocked())) {
            status1_ = uint8_t(in[1] & 0xFC);
            if (in.size() >= 3)
                status2_ = in[2];
        }
        // Write enable is used up even by a refused command, so each write, program or erase needs
        // its own 0x06 or 0x50.
        status1_ &= uint8_t(~0x02);
        return;
    case 0x31:
        if (in.size() >= 2 && wel)
            status2_ = in[1];
        status1_ &= uint8_t(~0x02);
        return;
    case 0x20:
    case 0xD7:
    case 0x52:
    case 0xD8: {
        if (in.size() >= 4 && wel && !protectedLocked()) {
            const uint32_t size = in[0] == 0xD8 ? 0x10000 : in[0] == 0x52 ? 0x8000 : 0x1000;
            // Rounds down to the start of the block: 0x52 at 0x1A123 erases 0x18000 to 0x1FFFF.
            const uint32_t from = address() / size * size;
            for (uint32_t i = from; i < from + size && i < flash_.size(); ++i)
                flash_[i] = 0xFF;
            // The log keeps the address as sent, not the rounded start, and refused erases are not
            // entered.
            erases_.push_back({in[0], address()});
            busy_ = config_.busyPolls;
        }
        status1_ &= uint8_t(~0x02);
        return;
    }
    case 0x60:
    case 0xC7:
        if (wel && !protectedLocked()) {
            std::fill(flash_.begin(), flash_.end(), 0xFF);
            erases_.push_back({in[0], 0});
            busy_ = config_.busyPolls;
        }
        status1_ &= uint8_t(~0x02);
        return;
    case 0x02:
        if (in.size() > 4 && wel && !protectedLocked()) {
            const uint32_t base = address();
            const size_t stored = 4 + simStoredBytes(faults_, base, uint32_t(in.size() - 4));
            for (size_t i = 4; i < stored; ++i) {
                // The address wraps within its 256-byte page: three bytes from 0x1FE go to 0x1FE,
                // 0x1FF and 0x100.
                const uint32_t at = (base & ~0xFFu) | ((base + uint32_t(i - 4)) & 0xFF);
                // After a power loss the bytes already programmed stay and the rest of the page is
                // not written.
                if (!programLocked(at, in[i]))
                    break;
            }
        }
        status1_ &= uint8_t(~0x02);
        return;
    default: return;
    }
}

}  // namespace vn::sim
