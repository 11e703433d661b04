#pragma once

// A simulated FIC760x camera chip behind the UVC layer's simulated backend: the
// extension-unit controls and handshake, chip states 1 (boot ROM, takes a RAM boot
// loader), 18 (boot loader running) and 256 (firmware running), transfer records with
// their check byte, a flash that keeps what was written across power loss, and the bus
// presence that follows it (its model's ids from the flash descriptor block, or the
// boot-mode ids when the first 64 KiB does not hold a firmware).

#include "VnMutex.h"
#include "VnSimChipFaults.h"
#include "VnSimUsbBackend.h"
#include "VnSimUvc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::sim {

struct SimFicConfig {
    uint32_t chipId = 0x760;
    uint16_t chipRegister = 0x7600;  // `ver` query 1 answer while running
    uint16_t parameter12 = 0;        // chip parameter 12; 0: the chip register
    uint16_t bootVendorId = 0x1D6B;
    uint16_t bootProductId = 0x7609;
    uint16_t packetUnit = 512;
    uint16_t parameterUnit = 8;
    uint32_t flashSize = 0x100000;
    uint8_t flashId[3] = {0xEF, 0x40, 0x14};
    uint32_t descriptorAddress = 0x20000;
    uint32_t firmwareVersion = 0x0100;  // parameter 7 when the flash is no raw image
    uint32_t locationId = 0x02100000;
    // The camera node the chip's device shows (empty: one of its own each attachment).
    // A node's camera already in the UVC backend keeps its control table and gets the
    // extension unit.
    std::string videoNode;
    // Milliseconds a restart from the run command keeps the device off the bus (0: it
    // comes back within that request).
    uint32_t restartMs = 0;
};

// The bytes of a generated boot-loader table; the simulated boot ROM accepts the one
// named for its chip. Writes all six into a folder under their names.
std::vector<uint8_t> simFicBootLoaderTable(const std::string& name, uint32_t size);
bool simFicWriteBootLoaders(const std::string& folder);

class SimFic760xChip : public std::enable_shared_from_this<SimFic760xChip> {
public:
    explicit SimFic760xChip(SimFicConfig config = {});

    // The bus the chip appears on; powerOn() plugs it in.
    void connect(std::shared_ptr<vn::os::usb::SimUsbBackend> usb, std::shared_ptr<SimUvcBackend> uvc)
        VN_EXCLUDES(mutex_);
    void powerOn() VN_EXCLUDES(mutex_);
    void powerOff() VN_EXCLUDES(mutex_);
    // The current attachment; requests of an earlier one find no device.
    uint64_t generation() const VN_EXCLUDES(mutex_);

    // Flash contents (persist across power loss) and whether the first 64 KiB holds a
    // complete firmware block.
    void writeFlash(uint32_t address, const std::vector<uint8_t>& bytes) VN_EXCLUDES(mutex_);
    std::vector<uint8_t> readFlash(uint32_t address, uint32_t length) const VN_EXCLUDES(mutex_);
    void setBootBlockValid(bool valid) VN_EXCLUDES(mutex_);
    bool bootBlockValid() const VN_EXCLUDES(mutex_);

    int state() const VN_EXCLUDES(mutex_);
    bool present() const VN_EXCLUDES(mutex_);
    uint16_t vendorId() const VN_EXCLUDES(mutex_);
    uint16_t productId() const VN_EXCLUDES(mutex_);
    std::string serialNumber() const VN_EXCLUDES(mutex_);
    std::shared_ptr<SimUvcCamera> camera() const VN_EXCLUDES(mutex_);
    const SimFicConfig& config() const { return config_; }
    // Called with the firmware's version word (what the version query answers) each time
    // the chip arrives running, before the bus sees it; and each time it leaves the bus.
    // Outside the chip's lock.
    void setRunObserver(std::function<void(uint32_t version)> observer) VN_EXCLUDES(mutex_);
    void setLeaveObserver(std::function<void()> observer) VN_EXCLUDES(mutex_);

    // Faults. Power loss: the device leaves at once and stays away until powerOn(); at
    // the n-th flash byte written from now (the bytes before it are kept), or at the
    // n-th request from now.
    void powerLossAtFlashByte(uint64_t n) VN_EXCLUDES(mutex_);
    void powerLossAtRequest(uint64_t n) VN_EXCLUDES(mutex_);
    void corruptNextDataPacket() VN_EXCLUDES(mutex_);                     // the SET fails as a broken transfer
    void corruptNextRecordCheck() VN_EXCLUDES(mutex_);                    // the chip sees a wrong check byte
    void corruptReadBackByte(uint32_t flashAddress) VN_EXCLUDES(mutex_);  // reads give a wrong byte
    void setAnswering(bool answering) VN_EXCLUDES(mutex_);                // false: every request times out
    // The n-th request (1 = the next) of this selector and request code answers `status`.
    void failRequest(uint8_t selector, uint8_t request, int nth, IOReturn status) VN_EXCLUDES(mutex_);
    // The next n `ver` reads after a flash record report busy.
    void setEraseBusyReads(int n) VN_EXCLUDES(mutex_);

    // The chip's fault set: flipped bit and short write at flash addresses, replies lost
    // after a number of extension-unit requests.
    void setFaults(const SimChipFaults& faults) VN_EXCLUDES(mutex_);
    uint64_t flashBytesWritten() const VN_EXCLUDES(mutex_);
    // Bytes of flash erased by the writes' sector erases since construction.
    uint64_t flashBytesErased() const VN_EXCLUDES(mutex_);
    uint64_t requestCount() const VN_EXCLUDES(mutex_);

    // The extension unit, as a camera's handler calls it.
    IOReturn handle(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                    uint32_t* transferred) VN_EXCLUDES(mutex_);

private:
    struct Transfer {
        bool started = false;
        bool recorded = false;
        uint8_t mode = 0;
        uint32_t address = 0;
        uint32_t size = 0;
        uint32_t position = 0;
        bool broken = false;
    };
    struct Failure {
        uint8_t selector;
        uint8_t request;
        int remaining;
        IOReturn status;
    };

    IOReturn handleLocked(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                          uint32_t* transferred) VN_EXCLUDES(mutex_);
    IOReturn answerLocked(uint8_t selector, uint8_t request, uint8_t* data, uint16_t length) VN_REQUIRES(mutex_);
    IOReturn dataSetLocked(const uint8_t* data, uint16_t length) VN_REQUIRES(mutex_);
    IOReturn dataGetLocked(uint8_t* data, uint16_t length) VN_REQUIRES(mutex_);
    IOReturn stopLocked() VN_REQUIRES(mutex_);
    void leaveLocked() VN_REQUIRES(mutex_);
    // Decides the presence; finishArrival() then puts the camera on the bus, outside the
    // chip's lock (a camera's requests take the camera's lock before the chip's).
    void arriveLocked() VN_REQUIRES(mutex_);
    void finishArrival() VN_EXCLUDES(mutex_);
    uint16_t flashDescriptorU16(uint32_t offset) const VN_REQUIRES(mutex_);
    uint32_t firmwareVersionLocked() const VN_REQUIRES(mutex_);
    std::string flashDescriptorString(uint32_t indexOffset) const VN_REQUIRES(mutex_);
    bool loaderAcceptedLocked() const VN_REQUIRES(mutex_);

    const SimFicConfig config_;
    mutable vn::Mutex mutex_;
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<SimUvcBackend> uvc_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<SimUvcCamera> camera_ VN_GUARDED_BY(mutex_);
    std::vector<uint8_t> flash_ VN_GUARDED_BY(mutex_);
    bool bootBlockValid_ VN_GUARDED_BY(mutex_) = false;
    std::vector<uint8_t> ram_ VN_GUARDED_BY(mutex_);
    int state_ VN_GUARDED_BY(mutex_) = 1;
    bool present_ VN_GUARDED_BY(mutex_) = false;
    uint64_t generation_ VN_GUARDED_BY(mutex_) = 0;
    uint16_t vendorId_ VN_GUARDED_BY(mutex_) = 0;
    uint16_t productId_ VN_GUARDED_BY(mutex_) = 0;
    std::string serial_ VN_GUARDED_BY(mutex_);
    bool unlocked_ VN_GUARDED_BY(mutex_) = false;
    int checkStage_ VN_GUARDED_BY(mutex_) = 0;
    uint16_t verQuery_ VN_GUARDED_BY(mutex_) = 0;
    uint8_t parameter_ VN_GUARDED_BY(mutex_) = 0;
    Transfer transfer_ VN_GUARDED_BY(mutex_);
    uint64_t flashWritten_ VN_GUARDED_BY(mutex_) = 0;
    uint64_t flashErased_ VN_GUARDED_BY(mutex_) = 0;
    uint64_t requests_ VN_GUARDED_BY(mutex_) = 0;
    uint64_t lossAtByte_ VN_GUARDED_BY(mutex_) = 0;  // absolute count, 0 none
    uint64_t lossAtRequest_ VN_GUARDED_BY(mutex_) = 0;
    bool corruptPacket_ VN_GUARDED_BY(mutex_) = false;
    bool corruptRecord_ VN_GUARDED_BY(mutex_) = false;
    int64_t corruptReadAt_ VN_GUARDED_BY(mutex_) = -1;
    bool answering_ VN_GUARDED_BY(mutex_) = true;
    SimChipFaults faults_ VN_GUARDED_BY(mutex_);
    uint64_t lostFrom_ VN_GUARDED_BY(mutex_) = 0;
    int eraseBusy_ VN_GUARDED_BY(mutex_) = 0;
    int eraseBusyPending_ VN_GUARDED_BY(mutex_) = 0;
    std::vector<Failure> failures_ VN_GUARDED_BY(mutex_);
    uint64_t session_ VN_GUARDED_BY(mutex_) = 0;
    std::function<void(uint32_t)> runObserver_ VN_GUARDED_BY(mutex_);
    std::function<void()> leaveObserver_ VN_GUARDED_BY(mutex_);
    bool leftUnannounced_ VN_GUARDED_BY(mutex_) = false;
    bool restartAfterRequest_ VN_GUARDED_BY(mutex_) = false;
    uint64_t restartPending_ VN_GUARDED_BY(mutex_) = 0;  // the generation that left for a restart
    void restartLater(uint64_t generation) VN_EXCLUDES(mutex_);
    struct Arrival {
        bool pending = false;
        bool running = false;
        uint32_t version = 0;
        uint64_t generation = 0;
        vn::os::usb::UsbWalkEntry entry;
    };
    Arrival arrival_ VN_GUARDED_BY(mutex_);
};

}  // namespace vn::sim
