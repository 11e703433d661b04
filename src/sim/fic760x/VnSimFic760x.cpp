#include "VnSimFic760x.h"

#include "VnLockedAccess.h"
#include "VnSimFlash.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace vn::sim {

using vn::LockGuard;
using vn::Mutex;
using namespace vn::os::uvc;

namespace {

constexpr uint8_t kStart = 1, kCheck = 2, kVer = 3, kDataStart = 4, kAddrInfo = 5, kDatData = 6, kDatStop = 8,
                  kPacketUnit = 9;
constexpr uint32_t kFirstBlock = 0x10000;
constexpr uint8_t kRawSignature[12] = {0x08, 0x10, 0xF7, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01, 0x80, 0x41};

std::atomic<uint64_t> gSessions{0x46490000};

struct LoaderName {
    const char* name;
    uint32_t size;
};
const LoaderName kLoaders[6] = {
    {"au8Fic760MBoot.bin", 7468}, {"au8Fic760xBoot.bin", 9335}, {"au8Fic761xBoot.bin", 9001},
    {"au8Fic7628Boot.bin", 9684}, {"au8Fic762CBoot.bin", 7534}, {"au8Fic763xBoot.bin", 13878},
};

// Loaders the boot ROM of a chip takes (either use of the chip's row).
std::vector<const LoaderName*> loadersFor(uint32_t chip)
{
    switch (chip) {
    case 0x176: return {&kLoaders[0]};
    case 0x760: return {&kLoaders[1]};
    case 0x761: return {&kLoaders[2]};
    case 0x762: return {&kLoaders[3]};
    case 0x763: return {&kLoaders[5]};
    case 0xC76: return {&kLoaders[4]};
    default: return {};
    }
}

}  // namespace

std::vector<uint8_t> simFicBootLoaderTable(const std::string& name, uint32_t size)
{
    std::vector<uint8_t> out(size);
    uint32_t x = 2166136261u;
    for (char c : name)
        x = (x ^ uint8_t(c)) * 16777619u;
    for (uint32_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = uint8_t(x >> 16);
    }
    return out;
}

bool simFicWriteBootLoaders(const std::string& folder)
{
    for (const LoaderName& l : kLoaders) {
        const std::vector<uint8_t> bytes = simFicBootLoaderTable(l.name, l.size);
        FILE* f = std::fopen((folder + "/" + l.name).c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok)
            return false;
    }
    return true;
}

SimFic760xChip::SimFic760xChip(SimFicConfig config) : config_(config)
{
    LockGuard<Mutex> lock(mutex_);
    flash_.assign(config_.flashSize, 0xFF);
}

void SimFic760xChip::connect(std::shared_ptr<vn::os::usb::SimUsbBackend> usb, std::shared_ptr<SimUvcBackend> uvc)
{
    LockGuard<Mutex> lock(mutex_);
    usb_ = std::move(usb);
    uvc_ = std::move(uvc);
}

void SimFic760xChip::powerOn()
{
    {
        LockGuard<Mutex> lock(mutex_);
        if (present_)
            leaveLocked();
        restartPending_ = 0;
        state_ = bootBlockValid_ ? 256 : 1;
        arriveLocked();
    }
    finishArrival();
}

void SimFic760xChip::powerOff()
{
    {
        LockGuard<Mutex> lock(mutex_);
        leaveLocked();
        restartPending_ = 0;
    }
    finishArrival();
}

VN_LOCKED_GETTER(uint64_t SimFic760xChip::generation, mutex_, generation_)

VN_LOCKED_DO(SimFic760xChip::writeFlash(uint32_t address, const std::vector<uint8_t>& bytes), mutex_,
             simFlashStore(flash_, address, bytes))

std::vector<uint8_t> SimFic760xChip::readFlash(uint32_t address, uint32_t length) const
{
    LockGuard<Mutex> lock(mutex_);
    return simFlashCopy(flash_, address, length);
}

VN_LOCKED_SETTER(SimFic760xChip::setBootBlockValid, bool, mutex_, bootBlockValid_)

VN_LOCKED_GETTER(bool SimFic760xChip::bootBlockValid, mutex_, bootBlockValid_)

VN_LOCKED_GETTER(int SimFic760xChip::state, mutex_, state_)

VN_LOCKED_GETTER(bool SimFic760xChip::present, mutex_, present_)

VN_LOCKED_GETTER(uint16_t SimFic760xChip::vendorId, mutex_, vendorId_)

VN_LOCKED_GETTER(uint16_t SimFic760xChip::productId, mutex_, productId_)

VN_LOCKED_GETTER(std::string SimFic760xChip::serialNumber, mutex_, serial_)

VN_LOCKED_GETTER(std::shared_ptr<SimUvcCamera> SimFic760xChip::camera, mutex_, camera_)

VN_LOCKED_DO(SimFic760xChip::powerLossAtFlashByte(uint64_t n), mutex_, lossAtByte_ = flashWritten_ + n)

VN_LOCKED_DO(SimFic760xChip::powerLossAtRequest(uint64_t n), mutex_, lossAtRequest_ = requests_ + n)

VN_LOCKED_DO(SimFic760xChip::corruptNextDataPacket(), mutex_, corruptPacket_ = true)

VN_LOCKED_DO(SimFic760xChip::corruptNextRecordCheck(), mutex_, corruptRecord_ = true)

VN_LOCKED_SETTER(SimFic760xChip::corruptReadBackByte, uint32_t, mutex_, corruptReadAt_)

VN_LOCKED_SETTER(SimFic760xChip::setAnswering, bool, mutex_, answering_)

VN_LOCKED_DO(SimFic760xChip::failRequest(uint8_t selector, uint8_t request, int nth, IOReturn status), mutex_,
             failures_.push_back({selector, request, nth, status}))

VN_LOCKED_SETTER(SimFic760xChip::setEraseBusyReads, int, mutex_, eraseBusy_)

void SimFic760xChip::setFaults(const SimChipFaults& faults)
{
    LockGuard<Mutex> lock(mutex_);
    faults_ = faults;
    lostFrom_ = requests_ + uint64_t(std::max<int64_t>(faults.repliesLostAfter, 0));
}

VN_LOCKED_GETTER(uint64_t SimFic760xChip::flashBytesWritten, mutex_, flashWritten_)

VN_LOCKED_GETTER(uint64_t SimFic760xChip::flashBytesErased, mutex_, flashErased_)

VN_LOCKED_GETTER(uint64_t SimFic760xChip::requestCount, mutex_, requests_)

VN_LOCKED_SETTER(SimFic760xChip::setRunObserver, std::function<void(uint32_t version)>, mutex_, runObserver_)

VN_LOCKED_SETTER(SimFic760xChip::setLeaveObserver, std::function<void()>, mutex_, leaveObserver_)

void SimFic760xChip::restartLater(uint64_t generation)
{
    // The chip boots on its own time: the device stays away meanwhile.
    std::weak_ptr<SimFic760xChip> weak = weak_from_this();
    const uint32_t ms = config_.restartMs;
    std::thread([weak, generation, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        const auto chip = weak.lock();
        if (!chip)
            return;
        {
            LockGuard<Mutex> lock(chip->mutex_);
            if (chip->restartPending_ != generation || chip->present_)
                return;
            chip->restartPending_ = 0;
            chip->arriveLocked();
        }
        chip->finishArrival();
    }).detach();
}

uint32_t SimFic760xChip::firmwareVersionLocked() const
{
    return std::memcmp(flash_.data(), kRawSignature, sizeof kRawSignature) == 0
               ? uint32_t((flash_[0x14004] << 8) | flash_[0x14005])
               : config_.firmwareVersion;
}

uint16_t SimFic760xChip::flashDescriptorU16(uint32_t offset) const
{
    const uint32_t at = config_.descriptorAddress + offset;
    return at + 1 < flash_.size() ? uint16_t(flash_[at] | (flash_[at + 1] << 8)) : 0;
}

std::string SimFic760xChip::flashDescriptorString(uint32_t indexOffset) const
{
    const uint32_t base = config_.descriptorAddress;
    if (base + 4096 > flash_.size())
        return {};
    const uint8_t index = flash_[base + indexOffset];
    if (index == 0 || index > 15)
        return {};
    const uint8_t* slot = flash_.data() + base + 3072 + 64 * index;
    if (slot[1] != 3 || slot[0] < 4 || slot[0] > 64 || slot[0] % 2)
        return {};
    std::string out;
    for (int i = 2; i < slot[0]; i += 2)
        out.push_back(slot[i + 1] ? '?' : char(slot[i]));
    return out;
}

void SimFic760xChip::leaveLocked()
{
    if (!present_)
        return;
    present_ = false;
    leftUnannounced_ = true;
    if (usb_)
        usb_->unplug(vendorId_, productId_, serial_);
}

void SimFic760xChip::arriveLocked()
{
    ++generation_;
    ram_.clear();
    unlocked_ = false;
    checkStage_ = 0;
    transfer_ = Transfer{};
    std::string name;
    if (state_ >= 256) {
        const bool descriptor =
            flash_[config_.descriptorAddress + 64] == 18 && flash_[config_.descriptorAddress + 65] == 1;
        vendorId_ = descriptor ? flashDescriptorU16(72) : 0x328F;
        productId_ = descriptor ? flashDescriptorU16(74) : 0;
        serial_ = descriptor ? flashDescriptorString(80) : std::string();
        name = descriptor ? flashDescriptorString(79) : std::string("Camera");
    } else {
        vendorId_ = config_.bootVendorId;
        productId_ = config_.bootProductId;
        serial_.clear();
        name = "USB Boot";
    }
    present_ = true;
    session_ = ++gSessions;
    Arrival a;
    a.pending = true;
    a.running = state_ >= 256;
    a.version = firmwareVersionLocked();
    a.generation = generation_;
    a.entry.vendorId = vendorId_;
    a.entry.productId = productId_;
    a.entry.hasSerial = !serial_.empty();
    a.entry.serialNumber = serial_;
    a.entry.productName = name;
    a.entry.sessionId = session_;
    a.entry.locationId = config_.locationId;
    a.entry.videoNode = config_.videoNode.empty() ? "/dev/video-fic-" + std::to_string(session_) : config_.videoNode;
    arrival_ = a;
}

void SimFic760xChip::finishArrival()
{
    Arrival a;
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb;
    std::shared_ptr<SimUvcBackend> uvc;
    std::shared_ptr<SimUvcCamera> installed;
    std::function<void(uint32_t)> observer;
    std::function<void()> left;
    {
        LockGuard<Mutex> lock(mutex_);
        a = arrival_;
        arrival_.pending = false;
        usb = usb_;
        uvc = uvc_;
        installed = camera_;
        observer = runObserver_;
        if (leftUnannounced_)
            left = leaveObserver_;
        leftUnannounced_ = false;
    }
    if (left)
        left();
    if (!a.pending || !usb || !uvc)
        return;
    SimVideoControlLayout layout;
    layout.extensionUnit = true;
    layout.extensionControls = {0xFF, 0x01};
    const std::shared_ptr<SimUvcCamera> cam =
        simChipCamera(*uvc, a.entry.videoNode, !config_.videoNode.empty(), installed, a.generation,
                      simVideoControlDescriptors(layout), weak_from_this());
    {
        LockGuard<Mutex> lock(mutex_);
        if (generation_ != a.generation || !present_)
            return;
        camera_ = cam;
    }
    if (a.running && observer)
        observer(a.version);
    usb->plug(a.entry);
}

bool SimFic760xChip::loaderAcceptedLocked() const
{
    for (const LoaderName* l : loadersFor(config_.chipId)) {
        std::vector<uint8_t> table = simFicBootLoaderTable(l->name, l->size);
        // Padded with zeros to whole kilobytes and then to whole packets.
        if (ram_.size() >= table.size() && std::equal(table.begin(), table.end(), ram_.begin()) &&
            std::all_of(ram_.begin() + long(table.size()), ram_.end(), [](uint8_t b) { return b == 0; }))
            return true;
    }
    return false;
}

IOReturn SimFic760xChip::handle(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                                uint32_t* transferred)
{
    const IOReturn status = handleLocked(generation, selector, request, data, length, transferred);
    uint64_t restart = 0;
    {
        LockGuard<Mutex> lock(mutex_);
        if (restartAfterRequest_)
            restart = restartPending_;
        restartAfterRequest_ = false;
    }
    finishArrival();
    if (restart)
        restartLater(restart);
    return status;
}

IOReturn SimFic760xChip::handleLocked(uint64_t generation, uint8_t selector, uint8_t request, uint8_t* data,
                                      uint16_t length, uint32_t* transferred)
{
    LockGuard<Mutex> lock(mutex_);
    if (!present_ || (generation != 0 && generation != generation_))
        return kIOReturnNoDevice;
    ++requests_;
    if (lossAtRequest_ && requests_ >= lossAtRequest_) {
        lossAtRequest_ = 0;
        leaveLocked();
        return kIOReturnNoDevice;
    }
    if (!answering_)
        return kIOReturnTimeout;
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->selector == selector && it->request == request && --it->remaining <= 0) {
            const IOReturn status = it->status;
            failures_.erase(it);
            return status;
        }
    }
    const IOReturn status = answerLocked(selector, request, data, length);
    if (faults_.repliesLostAfter >= 0 && requests_ > lostFrom_)
        return kIOReturnTimeout;
    if (status == kIOReturnSuccess && transferred)
        *transferred = length;
    return status;
}

IOReturn SimFic760xChip::answerLocked(uint8_t selector, uint8_t request, uint8_t* data, uint16_t length)
{
    if (request == kUvcGetLen) {
        uint16_t n = 0;
        switch (selector) {
        case kStart:
        case kCheck:
        case kDataStart:
        case kDatStop: n = 1; break;
        case kVer: n = 2; break;
        case kAddrInfo: n = 10; break;
        case kDatData: n = config_.packetUnit; break;
        case kPacketUnit: n = config_.parameterUnit; break;
        default: return kIOReturnNotResponding;
        }
        data[0] = uint8_t(n);
        data[1] = uint8_t(n >> 8);
        return kIOReturnSuccess;
    }
    const bool set = request == kUvcSetCur;
    switch (selector) {
    case kStart:
        if (!set || length != 1)
            return kIOReturnNotResponding;
        if (data[0] == 0xAA) {
            unlocked_ = false;
            checkStage_ = 0;
            eraseBusyPending_ = 0;
            return kIOReturnSuccess;
        }
        if (data[0] == 0x76) {
            // Run: the chip restarts from its flash.
            leaveLocked();
            state_ = bootBlockValid_ ? 256 : 1;
            if (config_.restartMs == 0) {
                arriveLocked();
            } else {
                restartPending_ = generation_;
                restartAfterRequest_ = true;
            }
            return kIOReturnSuccess;
        }
        return kIOReturnNotResponding;
    case kCheck:
        if (length != 1)
            return kIOReturnNotResponding;
        if (!set) {
            data[0] = unlocked_ ? 0x99 : checkStage_ == 1 ? 0x78 : 0x00;
            return kIOReturnSuccess;
        }
        if (data[0] == 0x87) {
            checkStage_ = 1;
        } else if (data[0] == 0xC3 && checkStage_ == 1) {
            unlocked_ = true;
            checkStage_ = 0;
        } else {
            checkStage_ = 0;
        }
        return kIOReturnSuccess;
    case kVer:
        if (length != 2)
            return kIOReturnNotResponding;
        if (set) {
            verQuery_ = uint16_t(data[0] | (data[1] << 8));
            return kIOReturnSuccess;
        }
        if (eraseBusyPending_ > 0) {
            --eraseBusyPending_;
            return kIOReturnNotResponding;
        }
        if (verQuery_ == 0) {
            data[0] = uint8_t(state_);
            data[1] = uint8_t(state_ >> 8);
        } else if (verQuery_ == 1) {
            const uint16_t reg = state_ == 1 ? uint16_t(config_.chipId << 4) : config_.chipRegister;
            data[0] = uint8_t(reg);
            data[1] = uint8_t(reg >> 8);
        } else {
            return kIOReturnNotResponding;
        }
        return kIOReturnSuccess;
    case kPacketUnit: {
        if (length != config_.parameterUnit)
            return kIOReturnNotResponding;
        if (set) {
            if (data[0] != 0xFE)
                return kIOReturnNotResponding;
            parameter_ = data[1];
            return kIOReturnSuccess;
        }
        uint32_t value = 0;
        if (parameter_ == 7 && state_ >= 256) {
            value = firmwareVersionLocked();
        } else if (parameter_ == 12) {
            value = config_.parameter12 ? config_.parameter12 : config_.chipRegister;
        } else {
            return kIOReturnNotResponding;
        }
        std::memset(data, 0, length);
        for (uint32_t i = 0; i < 4 && i < length; ++i)
            data[i] = uint8_t(value >> (8 * i));
        return kIOReturnSuccess;
    }
    case kDataStart:
        if (!set || length != 1 || data[0] != 0x33 || !unlocked_)
            return kIOReturnNotResponding;
        transfer_ = Transfer{};
        transfer_.started = true;
        eraseBusyPending_ = 0;
        return kIOReturnSuccess;
    case kAddrInfo: {
        if (!set || length != 10 || !transfer_.started)
            return kIOReturnNotResponding;
        uint8_t record[10];
        std::memcpy(record, data, 10);
        if (corruptRecord_) {
            corruptRecord_ = false;
            record[9] ^= 0x5A;
        }
        uint8_t sum = 0;
        for (int i = 0; i < 9; ++i)
            sum = uint8_t(sum + record[i]);
        if (uint8_t(sum ^ 0xFF) != record[9]) {
            transfer_.broken = true;
            return kIOReturnNotResponding;
        }
        Transfer& t = transfer_;
        t.mode = record[0];
        t.address = (uint32_t(record[1]) << 24) | (uint32_t(record[2]) << 16) | (uint32_t(record[3]) << 8) | record[4];
        t.size = (uint32_t(record[5]) << 24) | (uint32_t(record[6]) << 16) | (uint32_t(record[7]) << 8) | record[8];
        t.position = 0;
        if (t.mode == 1) {
            if (state_ != 1 || t.address != 0 || t.size > 0x10000)
                return kIOReturnNotResponding;
            ram_.clear();
        } else if (t.mode == 2) {
            if (state_ == 1 || uint64_t(t.address) + t.size > flash_.size())
                return kIOReturnNotResponding;
            // The chip erases the range (whole 4 KiB sectors) before it takes data.
            const uint32_t from = t.address / 4096 * 4096;
            const uint64_t to = std::min<uint64_t>(flash_.size(), (uint64_t(t.address) + t.size + 4095) / 4096 * 4096);
            std::fill(flash_.begin() + from, flash_.begin() + long(to), 0xFF);
            if (to > from)
                flashErased_ += to - from;
            if (from < kFirstBlock && t.size > 0)
                bootBlockValid_ = false;
            eraseBusyPending_ = eraseBusy_;
        } else if (t.mode == 0x82) {
            if (state_ == 1)
                return kIOReturnNotResponding;
        } else if (t.mode == 0x40) {
            if (state_ == 1)
                return kIOReturnNotResponding;
        } else {
            return kIOReturnNotResponding;
        }
        t.recorded = true;
        return kIOReturnSuccess;
    }
    case kDatData: return set ? dataSetLocked(data, length) : dataGetLocked(data, length);
    case kDatStop:
        if (!set || length != 1 || data[0] != 0x44)
            return kIOReturnNotResponding;
        return stopLocked();
    default: return kIOReturnNotResponding;
    }
}

IOReturn SimFic760xChip::dataSetLocked(const uint8_t* data, uint16_t length)
{
    Transfer& t = transfer_;
    if (!t.recorded || (t.mode != 1 && t.mode != 2) || length != config_.packetUnit ||
        uint64_t(t.position) + length > t.size) {
        t.broken = true;
        return kIOReturnNotResponding;
    }
    if (corruptPacket_) {
        corruptPacket_ = false;
        t.broken = true;
        return kIOReturnIOError;
    }
    if (t.mode == 1) {
        ram_.insert(ram_.end(), data, data + length);
        t.position += length;
        return kIOReturnSuccess;
    }
    const uint32_t stored = simStoredBytes(faults_, uint64_t(t.address) + t.position, length);
    for (uint16_t i = 0; i < stored; ++i) {
        if (lossAtByte_ && flashWritten_ >= lossAtByte_) {
            lossAtByte_ = 0;
            leaveLocked();
            return kIOReturnNoDevice;
        }
        const uint64_t at = uint64_t(t.address) + t.position + i;
        if (at < flash_.size())
            flash_[at] &= simProgrammedByte(faults_, at, data[i]);
        ++flashWritten_;
    }
    t.position += length;
    return kIOReturnSuccess;
}

IOReturn SimFic760xChip::dataGetLocked(uint8_t* data, uint16_t length)
{
    Transfer& t = transfer_;
    if (!t.recorded || length != config_.packetUnit)
        return kIOReturnNotResponding;
    std::memset(data, 0, length);
    if (t.mode == 0x40) {
        std::memcpy(data, config_.flashId, 3);
        return kIOReturnSuccess;
    }
    if (t.mode != 0x82 || uint64_t(t.position) + length > t.size)
        return kIOReturnNotResponding;
    for (uint16_t i = 0; i < length; ++i) {
        const uint64_t at = uint64_t(t.address) + t.position + i;
        data[i] = at < flash_.size() ? flash_[at] : 0xFF;
        if (corruptReadAt_ >= 0 && at == uint64_t(corruptReadAt_)) {
            data[i] ^= 0x01;
            corruptReadAt_ = -1;
        }
    }
    t.position += length;
    return kIOReturnSuccess;
}

IOReturn SimFic760xChip::stopLocked()
{
    Transfer t = transfer_;
    transfer_ = Transfer{};
    if (!t.recorded || t.broken)
        return kIOReturnNotResponding;
    if (t.mode == 1) {
        if (t.position != t.size || !loaderAcceptedLocked())
            return kIOReturnNotResponding;
        state_ = 18;
        return kIOReturnSuccess;
    }
    if (t.mode == 2) {
        if (t.position != t.size)
            return kIOReturnNotResponding;
        if (t.address == 0 && t.size >= kFirstBlock) {
            bool blank = true;
            for (uint32_t i = 0; i < 16 && blank; ++i)
                blank = flash_[i] == 0xFF;
            bootBlockValid_ = !blank;
        }
        return kIOReturnSuccess;
    }
    return kIOReturnSuccess;
}

}  // namespace vn::sim
