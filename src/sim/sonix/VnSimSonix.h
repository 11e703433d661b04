#pragma once

// A simulated Sonix webcam behind the UVC layer's simulated backend: the extension unit
// (unit 3) with its register file, ROM strings, flash windows (8-byte and 64-byte) and
// chip information block; the chip's SPI registers and its AI SPI controller over a NOR
// flash (JEDEC ids, block-protect bits, WP#, write enable, programming that only clears
// bits, sector, block and chip erase). Without a committed word at 0x160 the camera
// appears under the upgrade-mode ids. The lock register (0x166D: bit 0 exposure, bit 1
// focus, bit 2 white balance) can ignore a number of writes and reports each write.

#include "VnMutex.h"
#include "VnSimChipFaults.h"
#include "VnSimUsbBackend.h"
#include "VnSimUvc.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vn::sim {

struct SimSonixConfig {
    // The ids with a committed word at 0x160, and those of upgrade mode.
    uint16_t vendorId = 0x0C45;
    uint16_t productId = 0x636B;
    uint16_t bootVendorId = 0x0C45;
    uint16_t bootProductId = 0x6377;
    std::string product = "Sonix Webcam";
    std::string serial = "SN0001";
    uint32_t locationId = 0x03200000;
    // The camera's video node; empty: a node of its own at each arrival. A camera the UVC
    // backend already has at the node keeps its control table and gains the chip's unit.
    std::string videoNode;
    // What identification reads: register 0x101F, and 0x80F0/0x80F1/0x80F3 behind 0xAA.
    uint8_t reg101F = 0xAA;
    uint8_t reg80F0 = 0x85, reg80F1 = 0, reg80F3 = 0;
    // The ROM id string (8 bytes) and where it sits; empty for none.
    uint16_t romAddress = 0xAFF8;
    std::string romString = "272R0";
    uint8_t romVersion = 1;
    bool arch8000 = true;  // SPI and GPIO registers at 0x8xxx
    // Flash identity: the JEDEC id (0x9F), optionally after a 0x7F continuation byte,
    // and the two-byte answers of 0x15, 0x90 and 0xAB (none: the flash sends 0xFF).
    uint8_t jedec[3] = {0xEF, 0x30, 0x13};
    bool jedecContinuation = false;
    bool answersJedec = true;
    std::vector<uint8_t> id15, id90, idAB;
    uint32_t flashSize = 0x80000;
    uint8_t wpGpioMask = 0x04;
    uint8_t chipInfoByte6 = 0;
    int busyPolls = 1;  // status reads that report write-in-progress after an erase
    // Control reads of an I2C master that still show the transfer running after its start.
    int i2cBusyPolls = 1;
    uint8_t xu5Status = 0;  // byte 3 of the selector-5 block
};

class SimSonixCamera : public std::enable_shared_from_this<SimSonixCamera> {
public:
    explicit SimSonixCamera(SimSonixConfig config = {});

    void connect(std::shared_ptr<vn::os::usb::SimUsbBackend> usb, std::shared_ptr<SimUvcBackend> uvc)
        VN_EXCLUDES(mutex_);
    void powerOn() VN_EXCLUDES(mutex_);
    void powerOff() VN_EXCLUDES(mutex_);
    // A first extension unit with another GUID in front of the Sonix one.
    void setForeignUnitFirst(bool foreign) VN_EXCLUDES(mutex_);

    void writeFlash(uint32_t address, const std::vector<uint8_t>& bytes) VN_EXCLUDES(mutex_);
    std::vector<uint8_t> readFlash(uint32_t address, uint32_t length) const VN_EXCLUDES(mutex_);
    uint8_t statusRegister() const VN_EXCLUDES(mutex_);
    void setStatusRegister(uint8_t value) VN_EXCLUDES(mutex_);
    bool wpPinHigh() const VN_EXCLUDES(mutex_);
    uint8_t reg(uint16_t address) const VN_EXCLUDES(mutex_);
    void setReg(uint16_t address, uint8_t value) VN_EXCLUDES(mutex_);
    // Erase commands the flash carried out: (opcode, address).
    std::vector<std::pair<uint8_t, uint32_t>> erases() const VN_EXCLUDES(mutex_);

    bool present() const VN_EXCLUDES(mutex_);
    uint16_t productId() const VN_EXCLUDES(mutex_);
    std::shared_ptr<SimUvcCamera> camera() const VN_EXCLUDES(mutex_);
    const SimSonixConfig& config() const { return config_; }

    // Faults: power loss at the n-th flash byte programmed from now; a corrupted data
    // transfer (the next window write fails); one read-back byte wrong; silence.
    void powerLossAtFlashByte(uint64_t n) VN_EXCLUDES(mutex_);
    void corruptNextWindowWrite() VN_EXCLUDES(mutex_);
    void corruptReadBackByte(uint32_t address) VN_EXCLUDES(mutex_);
    void setAnswering(bool answering) VN_EXCLUDES(mutex_);
    // The next `count` writes of the lock register leave it unchanged. The observer sees
    // each write (the value written, whether it was taken), under the camera's lock.
    void refuseLockWrites(int count) VN_EXCLUDES(mutex_);
    void setLockObserver(std::function<void(uint8_t value, bool taken)> observer) VN_EXCLUDES(mutex_);
    uint64_t flashBytesProgrammed() const VN_EXCLUDES(mutex_);
    // The chip's fault set: flipped bit and short write at flash addresses, replies lost
    // after a number of extension-unit requests.
    void setFaults(const SimChipFaults& faults) VN_EXCLUDES(mutex_);

    // I2C devices behind the chip: bus 0 carries the image sensor (selector 2) and the first
    // master, bus 1 the second master. A device takes `addressLength` register-address
    // bytes (most significant first) at the start of a write, then data at consecutive
    // registers; a read continues from the last address. An absent slave does not answer.
    void addI2cDevice(int bus, uint8_t slave, uint8_t addressLength) VN_EXCLUDES(mutex_);
    uint8_t i2cRegister(int bus, uint8_t slave, uint32_t address) const VN_EXCLUDES(mutex_);
    void setI2cRegister(int bus, uint8_t slave, uint32_t address, uint8_t value) VN_EXCLUDES(mutex_);
    // Transfers seen by the devices: (bus, slave, read, bytes).
    struct I2cTransfer {
        int bus;
        uint8_t slave;
        bool read;
        std::vector<uint8_t> bytes;
    };
    std::vector<I2cTransfer> i2cTransfers() const VN_EXCLUDES(mutex_);

    IOReturn handle(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                    uint32_t* transferred) VN_EXCLUDES(mutex_);

private:
    struct Spi {
        bool selected = false;
        std::vector<uint8_t> in;  // bytes sent in this command
        size_t received = 0;      // bytes answered in this command
    };
    struct Xu6 {
        bool active = false;
        bool read = false;
        uint32_t position = 0;
        uint32_t end = 0;
    };

    struct I2cDevice {
        uint8_t addressLength = 1;
        std::map<uint32_t, uint8_t> registers;
        uint32_t pointer = 0;
    };
    struct SensorLatch {
        uint8_t id = 0;
        bool ok = false;
        std::vector<uint8_t> address;
        std::vector<uint8_t> data;
    };

    IOReturn answerLocked(uint8_t selector, uint8_t request, uint8_t* data, uint16_t length) VN_REQUIRES(mutex_);
    IOReturn sensorLocked(bool set, uint8_t* data, uint16_t length) VN_REQUIRES(mutex_);
    bool i2cWriteLocked(int bus, uint8_t slave, const std::vector<uint8_t>& bytes) VN_REQUIRES(mutex_);
    bool i2cReadLocked(int bus, uint8_t slave, uint32_t count, std::vector<uint8_t>& out) VN_REQUIRES(mutex_);
    // The masters: a start written to a register; false when the write started nothing.
    bool i2cStartLocked(uint16_t address, uint8_t value) VN_REQUIRES(mutex_);
    bool i2cBusyLocked(uint16_t address, uint8_t& value) VN_REQUIRES(mutex_);
    // The done bits of the control register held back for the configured number of reads.
    void i2cHoldDoneLocked(uint16_t control, uint8_t mask) VN_REQUIRES(mutex_);
    uint16_t chipIdLocked() const;
    void regWriteLocked(uint16_t address, uint8_t value) VN_REQUIRES(mutex_);
    uint8_t regReadLocked(uint16_t address) VN_REQUIRES(mutex_);
    void spiSelectLocked(bool selected) VN_REQUIRES(mutex_);
    void spiSendLocked(uint8_t byte) VN_REQUIRES(mutex_);
    uint8_t spiReceiveLocked() VN_REQUIRES(mutex_);
    void spiExecuteLocked() VN_REQUIRES(mutex_);
    void aiStartLocked() VN_REQUIRES(mutex_);
    bool programLocked(uint32_t address, uint8_t value) VN_REQUIRES(mutex_);
    bool protectedLocked() const VN_REQUIRES(mutex_);
    bool wpLocked() const VN_REQUIRES(mutex_);
    void leaveLocked() VN_REQUIRES(mutex_);
    // Decides the presence; finishArrival() then puts the camera on the bus, outside the
    // camera's own lock (requests take the UVC camera's lock before this one).
    void arriveLocked() VN_REQUIRES(mutex_);
    void finishArrival() VN_EXCLUDES(mutex_);
    IOReturn handleLocked(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                          uint32_t* transferred) VN_EXCLUDES(mutex_);
    uint16_t r(int role) const;

    const SimSonixConfig config_;
    mutable vn::Mutex mutex_;
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<SimUvcBackend> uvc_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<SimUvcCamera> camera_ VN_GUARDED_BY(mutex_);
    bool foreignFirst_ VN_GUARDED_BY(mutex_) = false;
    std::vector<uint8_t> flash_ VN_GUARDED_BY(mutex_);
    std::vector<uint8_t> regs_ VN_GUARDED_BY(mutex_);
    uint8_t status1_ VN_GUARDED_BY(mutex_) = 0;
    uint8_t status2_ VN_GUARDED_BY(mutex_) = 0;
    int busy_ VN_GUARDED_BY(mutex_) = 0;
    Spi spi_ VN_GUARDED_BY(mutex_);
    std::vector<uint8_t> fifo_ VN_GUARDED_BY(mutex_);
    uint16_t readLatch_ VN_GUARDED_BY(mutex_) = 0;
    uint8_t readValue_ VN_GUARDED_BY(mutex_) = 0;
    uint32_t xu3Address_ VN_GUARDED_BY(mutex_) = 0;
    uint32_t xu3Count_ VN_GUARDED_BY(mutex_) = 0;
    uint16_t romLatch_ VN_GUARDED_BY(mutex_) = 0;
    Xu6 xu6_ VN_GUARDED_BY(mutex_);
    std::vector<std::pair<uint8_t, uint32_t>> erases_ VN_GUARDED_BY(mutex_);
    bool present_ VN_GUARDED_BY(mutex_) = false;
    uint64_t generation_ VN_GUARDED_BY(mutex_) = 0;
    uint16_t vendorId_ VN_GUARDED_BY(mutex_) = 0;
    uint16_t productId_ VN_GUARDED_BY(mutex_) = 0;
    int lockRefusals_ VN_GUARDED_BY(mutex_) = 0;
    std::function<void(uint8_t, bool)> lockObserver_ VN_GUARDED_BY(mutex_);
    std::string serial_ VN_GUARDED_BY(mutex_);
    uint64_t programmed_ VN_GUARDED_BY(mutex_) = 0;
    uint64_t lossAt_ VN_GUARDED_BY(mutex_) = 0;
    bool corruptWrite_ VN_GUARDED_BY(mutex_) = false;
    int64_t corruptReadAt_ VN_GUARDED_BY(mutex_) = -1;
    bool answering_ VN_GUARDED_BY(mutex_) = true;
    SimChipFaults faults_ VN_GUARDED_BY(mutex_);
    uint64_t requests_ VN_GUARDED_BY(mutex_) = 0;
    uint64_t lostFrom_ VN_GUARDED_BY(mutex_) = 0;
    std::map<std::pair<int, uint8_t>, I2cDevice> i2c_ VN_GUARDED_BY(mutex_);
    std::vector<I2cTransfer> i2cLog_ VN_GUARDED_BY(mutex_);
    SensorLatch sensor_ VN_GUARDED_BY(mutex_);
    // The master control register still showing busy, and for how many more reads.
    uint16_t i2cBusyAt_ VN_GUARDED_BY(mutex_) = 0;
    int i2cBusy_ VN_GUARDED_BY(mutex_) = 0;
    uint8_t i2cBusyMask_ VN_GUARDED_BY(mutex_) = 0;
    struct Arrival {
        bool pending = false;
        uint64_t generation = 0;
        bool foreignFirst = false;
        vn::os::usb::UsbWalkEntry entry;
    };
    Arrival arrival_ VN_GUARDED_BY(mutex_);
};

// Descriptors of a Sonix webcam: a composite device whose first extension unit is the
// Sonix one, or one with another extension unit first.
std::vector<uint8_t> simSonixDescriptors(bool foreignUnitFirst);
extern const uint8_t kSimSonixGuid[16];
constexpr uint16_t kSimSonixLockRegister = 0x166D;

}  // namespace vn::sim
