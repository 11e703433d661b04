/*
 * Models a sub-chip's flash and the parts its boot loaders share: power state, armed faults, write
 * counting and checksums. Relayed bytes enter through feed(), which holds the lock while the
 * derived protocol parses them, writes through store() and adds its answers; feed() then drops the
 * answers that the chip's fault set loses. A protocol asks writeSurvives() before a data write,
 * because that call may cut the power.
 */
#include "VnSimBootLoader.h"

#include "VnLockedAccess.h"

#include <algorithm>

namespace vn::sim {

SimFlash::SimFlash(uint32_t base, uint32_t size, uint32_t sectorSize)
    : base_(base), sectorSize_(sectorSize), bytes_(size, 0xFF)
{}

// The sum is taken in 64 bits, so a length near 0xFFFFFFFF cannot wrap round and pass. A zero
// length is accepted up to and including the first address past the end.
bool SimFlash::contains(uint32_t address, uint32_t length) const
{
    return address >= base_ && uint64_t(address - base_) + length <= bytes_.size();
}

bool SimFlash::erase(uint32_t address, uint32_t length)
{
    if (!contains(address, length))
        return false;
    // Without this exit, length - 1 below would wrap for an empty range.
    if (length == 0)
        return true;
    const uint32_t first = (address - base_) / sectorSize_;
    // The range's last byte picks the last sector. With 2048-byte sectors, offset 2047 and length
    // 2 give sectors 0 and 1, so both are erased whole.
    const uint32_t last = (address - base_ + length - 1) / sectorSize_;
    for (uint32_t s = first; s <= last; ++s)
        eraseSector(s);
    return true;
}

bool SimFlash::eraseSector(uint32_t index)
{
    const uint64_t from = uint64_t(index) * sectorSize_;
    if (from >= bytes_.size())
        return false;
    // Clips the last sector when the flash size is not a multiple of the sector size.
    const uint64_t to = std::min<uint64_t>(from + sectorSize_, bytes_.size());
    std::fill(bytes_.begin() + long(from), bytes_.begin() + long(to), 0xFF);
    // Counts the bytes of the sector even if they were already 0xFF.
    erasedBytes_ += to - from;
    return true;
}

void SimFlash::eraseAll()
{
    std::fill(bytes_.begin(), bytes_.end(), 0xFF);
    erasedBytes_ += bytes_.size();
}

bool SimFlash::program(uint32_t address, const uint8_t* data, uint32_t length)
{
    if (!contains(address, length))
        return false;
    uint8_t* p = bytes_.data() + (address - base_);
    bool ok = true;
    for (uint32_t i = 0; i < length; ++i) {
        // A mismatch is remembered but does not stop the write. Programming 0x0F over 0xF0 leaves
        // 0x00 and makes the result false.
        if (p[i] != 0xFF && p[i] != data[i])
            ok = false;
        p[i] &= data[i];
    }
    return ok;
}

Bytes SimFlash::read(uint32_t address, uint32_t length) const
{
    if (!contains(address, length))
        return {};
    const auto from = bytes_.begin() + long(address - base_);
    return Bytes(from, from + long(length));
}

bool SimFlash::erased(uint32_t address, uint32_t length) const
{
    if (!contains(address, length))
        return false;
    const auto from = bytes_.begin() + long(address - base_);
    return std::all_of(from, from + long(length), [](uint8_t b) { return b == 0xFF; });
}

std::vector<Bytes> SimBootLoader::feed(const uint8_t* data, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Bytes> out;
    if (!powered_)
        return out;
    onBytes(data, length, out);
    if (chipFaults_.repliesLostAfter >= 0) {
        std::vector<Bytes> kept;
        // messages_ advances only while this fault is armed. If 5 messages were counted when a
        // limit of 2 was set, lostFrom_ is 7: numbers 5 and 6 pass and later ones are dropped.
        for (Bytes& m : out)
            if (messages_++ < lostFrom_)
                kept.push_back(std::move(m));
        out.swap(kept);
    }
    return out;
}

void SimBootLoader::setChipFaults(const SimChipFaults& faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    chipFaults_ = faults;
    lostFrom_ = messages_ + uint64_t(std::max<int64_t>(faults.repliesLostAfter, 0));
}

bool SimBootLoader::store(uint32_t address, const uint8_t* data, uint32_t length)
{
    const uint64_t offset = uint64_t(address) - flash_.base();
    const uint32_t stored = simStoredBytes(chipFaults_, offset, length);
    Bytes bytes(data, data + stored);
    for (uint32_t i = 0; i < stored; ++i)
        bytes[i] = simProgrammedByte(chipFaults_, offset + i, bytes[i]);
    // The result covers only the bytes that landed, so a short write still looks successful to the
    // protocol, and the host can notice it only by checking the flash contents.
    return flash_.program(address, bytes.data(), stored) || stored == 0;
}

VN_LOCKED_SETTER(SimBootLoader::setFaults, const SimLoaderFaults&, mutex_, faults_)

VN_LOCKED_GETTER(SimLoaderFaults SimBootLoader::faults, mutex_, faults_)

VN_LOCKED_DO(SimBootLoader::enterBootLoader(), mutex_, onReset())

void SimBootLoader::powerCycle()
{
    std::lock_guard<std::mutex> lock(mutex_);
    powered_ = true;
    // Clears the armed loader faults but leaves chipFaults_, so flipped bits, short writes and
    // lost replies outlast the power cycle.
    faults_ = SimLoaderFaults{};
    onReset();
}

VN_LOCKED_GETTER(bool SimBootLoader::powered, mutex_, powered_)

VN_LOCKED_GETTER(int SimBootLoader::writes, mutex_, writes_)

VN_LOCKED_GETTER(uint32_t SimBootLoader::jumpedTo, mutex_, jumpedTo_)

uint64_t SimBootLoader::erasedBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return flash_.erasedBytes();
}

Bytes SimBootLoader::readFlash(uint32_t address, uint32_t length) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return flash_.read(address, length);
}

void SimBootLoader::programFlash(uint32_t address, const Bytes& data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Erases whole sectors first, so other data in the touched sectors is lost as well.
    flash_.erase(address, uint32_t(data.size()));
    flash_.program(address, data.data(), uint32_t(data.size()));
}

VN_LOCKED_GETTER(uint32_t SimBootLoader::flashBase, mutex_, flash_.base())

VN_LOCKED_GETTER(uint32_t SimBootLoader::flashSize, mutex_, flash_.size())

bool SimBootLoader::take(int& counter, int code)
{
    // A command whose code does not match onlyCode leaves the counter untouched for a later one.
    if (counter <= 0 || (faults_.onlyCode >= 0 && faults_.onlyCode != code))
        return false;
    --counter;
    return true;
}

bool SimBootLoader::writeSurvives()
{
    if (faults_.powerLossAfterWrites < 0)
        return true;
    // Starting from 2, two writes pass (2 to 1, 1 to 0) and the third cuts the power. The caller
    // must then stop without answering.
    if (faults_.powerLossAfterWrites > 0) {
        --faults_.powerLossAfterWrites;
        return true;
    }
    faults_.powerLossAfterWrites = -1;
    powered_ = false;
    return false;
}

uint16_t simCrc16X25(const uint8_t* data, size_t length)
{
    if (length == 0)
        return 0;
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Reflected form, lowest bit first; the ASCII digits 123456789 give 0x906E.
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return uint16_t(~crc);
}

uint32_t simCrc32Mpeg2(const uint8_t* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        // Each byte enters at the top because this CRC shifts left; the ASCII digits 123456789
        // give 0x0376E6E7.
        crc ^= uint32_t(data[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

}  // namespace vn::sim
