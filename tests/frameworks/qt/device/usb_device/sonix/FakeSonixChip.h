/*
 * Keeps a set of in-memory cameras and fills the chip-library table with lambdas that act on them.
 * Most of these calls go through find(), which first applies the failure set for that function
 * name, then turns the record's handle back into a camera, counts the call and keeps the record's
 * name. The lambdas read the members when they are called, so cameras, failures and the FIC answer
 * may be set before or after install(). They also hold a pointer to the fake, which therefore has
 * to outlive its use through the table.
 */
#pragma once

// A fake chip library behind the chip-library table: Sonix cameras whose ASIC registers
// and serial flash live in memory, a version text and a serial-number descriptor per
// camera, failures and exceptions on demand, and a FIC760x device search answer.
// install() puts it in the table; the destructor takes it out again.

#include "VnChipLib.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Copying is deleted because the installed lambdas capture this object's address; a copy would
// share none of the state they use.
class FakeSonixChip {
public:
    struct Camera {
        uint16_t vendorId = 0x0C45;
        uint16_t productId = 0x6377;
        uint32_t locationId = 0;
        uint16_t chipId = 0x2231;
        std::string name = "Sonix Camera";
        bool withHandle = true;
        std::map<uint16_t, uint8_t> registers;
        // 0x50000 bytes of 0xFF, the erased state that sonixBlockEraseSF also writes. A test can
        // shrink it to make reads at higher addresses fail.
        std::vector<uint8_t> flash = std::vector<uint8_t>(0x50000, 0xFF);
        std::vector<uint8_t> version;     // bytes the library writes (cut at the buffer length)
        std::vector<uint8_t> descriptor;  // serial-number descriptor text
        // When set, reads of LOCK_CTRL give this value after a write (a lock that does not hold).
        std::optional<uint8_t> lockReadBack;
    };
    // False makes the library function return false; Throw raises a std::runtime_error out of the
    // call, before any camera is touched.
    enum class Fail {
        None,
        False,
        Throw
    };

    FakeSonixChip() = default;
    ~FakeSonixChip() { vnSetChipLibTable(nullptr); }
    FakeSonixChip(const FakeSonixChip&) = delete;
    FakeSonixChip& operator=(const FakeSonixChip&) = delete;

    // Adds a camera; its handle is its position + 1.
    void add(const Camera& camera)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cameras_.push_back(camera);
    }
    // The reference points into a vector, so a later add() can invalidate it. An index out of
    // range throws.
    Camera& camera(size_t i) { return cameras_.at(i); }
    // The record of camera i as the library lists it.
    scDevice_t record(size_t i) const
    {
        scDevice_t d;
        const Camera& c = cameras_.at(i);
        d.vendorId = c.vendorId;
        d.productId = c.productId;
        d.locationId = c.locationId;
        d.chipId = c.chipId;
        // The last byte of the field is not written here, so a longer name is cut.
        std::strncpy(d.name, c.name.c_str(), sizeof(d.name) - 1);
        d.cameraHandle = c.withHandle ? handleOf(i) : nullptr;
        return d;
    }
    // Every call of the named library function fails (or throws) while set.
    void setFailure(const std::string& function, Fail how) { failures_[function] = how; }
    // Calls that reached a camera (any function).
    int calls() const { return calls_; }
    // A register that was not written reads as 0, the same answer sonixAsicRegisterRead gives.
    uint8_t reg(size_t i, uint16_t address) const
    {
        auto it = cameras_.at(i).registers.find(address);
        return it == cameras_.at(i).registers.end() ? 0 : it->second;
    }
    // The name field of the record the last camera call came with.
    std::string lastName() const { return lastName_; }
    std::vector<uint8_t> lastStatusRegArgs() const { return statusRegArgs_; }
    std::vector<uint32_t> lastEraseArgs() const { return eraseArgs_; }

    // FIC760x answer: product id and handle, or nothing.
    void setFicDevice(std::optional<std::pair<uint16_t, uint64_t>> device) { fic_ = device; }

    void install()
    {
        auto t = std::make_shared<VnChipLibTable>();
        t->sonixEnumCameras = [this](uint32_t* count, scDevice_t* out, int maximum) {
            if (!check("EnumCameras"))
                return false;
            *count = 0;
            // Cameras without a handle are listed too, with a null cameraHandle; sorting them out
            // is left to the caller.
            for (size_t i = 0; i < cameras_.size() && static_cast<int>(i) < maximum; ++i)
                out[(*count)++] = record(i);
            // An empty list counts as a failed call, not as a success with zero cameras.
            return *count > 0;
        };
        t->sonixRestart = [this](scDevice_t* d) { return find(d, "Restart") != nullptr; };
        t->sonixGetDevDescriptor = [this](scDevice_t* d, scParamType_t type, uint8_t* buffer, uint32_t length, uint8_t*,
                                          int) {
            Camera* c = find(d, "GetDevDescriptor");
            if (!c || type != SC_PARAM_SERIAL_NUMBER)
                return false;
            // Copies the shorter of buffer and descriptor and adds no terminator; bytes of the
            // buffer past the text keep what the caller had there.
            std::memcpy(buffer, c->descriptor.data(), std::min<size_t>(length, c->descriptor.size()));
            return true;
        };
        t->sonixGetVersion = [this](scDevice_t* d, uint8_t* buffer, uint32_t length, uint8_t*) {
            Camera* c = find(d, "GetVersion");
            if (!c)
                return false;
            // Same cut as for the descriptor: a version of 4 bytes in a buffer of 128 changes 4
            // bytes, while one of 128 fills it and leaves no NUL.
            std::memcpy(buffer, c->version.data(), std::min<size_t>(length, c->version.size()));
            return true;
        };
        t->sonixAsicRegisterRead = [this](scDevice_t* d, uint16_t address, uint8_t* data, int length) {
            Camera* c = find(d, "AsicRegisterRead");
            if (!c)
                return false;
            for (int i = 0; i < length; ++i) {
                const uint16_t a = static_cast<uint16_t>(address + i);
                // The count() test comes first because operator[] alone would insert the missing
                // register.
                data[i] = c->registers.count(a) ? c->registers[a] : 0;
                // The forced value applies after the first register write. The read that precedes
                // a lock change still sees the stored register, and the read that verifies it sees
                // lockReadBack.
                if (a == 0x166D && c->lockReadBack && written_)
                    data[i] = *c->lockReadBack;
            }
            return true;
        };
        t->sonixAsicRegisterWrite = [this](scDevice_t* d, uint16_t address, uint8_t* data, uint32_t length) {
            Camera* c = find(d, "AsicRegisterWrite");
            if (!c)
                return false;
            for (uint32_t i = 0; i < length; ++i)
                c->registers[static_cast<uint16_t>(address + i)] = data[i];
            written_ = true;
            return true;
        };
        t->sonixReadFromSF = [this](scDevice_t* d, uint32_t address, uint8_t* data, uint32_t length) {
            Camera* c = find(d, "ReadFromSF");
            // The sum is taken in 64 bits so that a large address cannot wrap round to a small
            // one. A range ending exactly at the flash size is accepted.
            if (!c || address + static_cast<uint64_t>(length) > c->flash.size())
                return false;
            std::memcpy(data, c->flash.data() + address, length);
            return true;
        };
        t->sonixWriteToSF = [this](scDevice_t* d, uint32_t address, uint8_t* data, uint32_t length) {
            Camera* c = find(d, "WriteToSF");
            if (!c || address + static_cast<uint64_t>(length) > c->flash.size())
                return false;
            std::memcpy(c->flash.data() + address, data, length);
            return true;
        };
        t->sonixBlockEraseSF = [this](scDevice_t* d, uint32_t address, uint8_t opcode) {
            Camera* c = find(d, "BlockEraseSF");
            if (!c)
                return false;
            // Keeps the address as it was passed, before rounding, so that tests see the caller's
            // own value.
            eraseArgs_ = {address, opcode};
            // Erases the whole 64 KiB block that holds the address: 0x40010 gives 0x40000 up to
            // 0x4FFFF, cut at the end of the flash.
            const uint32_t start = address & ~0xFFFFu;
            for (uint32_t a = start; a < start + 0x10000 && a < c->flash.size(); ++a)
                c->flash[a] = 0xFF;
            return true;
        };
        t->sonixSetStatusRegBitWP = [this](scDevice_t* d, uint8_t bits, uint8_t rs, uint8_t ws, uint8_t we,
                                           uint8_t extra) {
            if (!find(d, "SetStatusRegBitWP"))
                return false;
            statusRegArgs_ = {bits, rs, ws, we, extra};
            return true;
        };
        t->sonixSetWriteProtectedSF = [this](scDevice_t* d, bool) { return find(d, "SetWriteProtectedSF") != nullptr; };
        t->sonixBurnerFW = [this](scDevice_t* d, uint8_t* image, uint32_t size, scDevDescriptor_t*,
                                  ScProgressFn progress, void* context, bool) {
            Camera* c = find(d, "BurnerFW");
            // An image larger than the flash is refused before a byte is written; a smaller one
            // replaces the start and leaves the rest.
            if (!c || size > c->flash.size())
                return false;
            std::memcpy(c->flash.data(), image, size);
            if (progress)
                progress(context, 1.0f);
            return true;
        };
        // Both outputs are zeroed before the failure check, so they are 0 even when the call fails
        // or throws.
        t->fic760xGetDevices = [this](uint16_t& pid, uint64_t& handle) {
            pid = 0;
            handle = 0;
            if (!check("Fic760xGetDevices") || !fic_)
                return false;
            pid = fic_->first;
            handle = fic_->second;
            return true;
        };
        vnSetChipLibTable(t);
    }

private:
    // Position plus one, so that camera 0 gets handle 1 and null stays free to mean no handle.
    void* handleOf(size_t i) const { return reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)); }

    // Returns true when the call may go on. A function name with no entry counts as Fail::None,
    // and the name must match the text used in install() exactly.
    bool check(const std::string& function)
    {
        auto it = failures_.find(function);
        const Fail how = it == failures_.end() ? Fail::None : it->second;
        if (how == Fail::Throw)
            throw std::runtime_error("chip library failure");
        return how == Fail::None;
    }

    // Gives the camera for a record, or null on a set failure, a null record or a handle outside 1
    // to the number of cameras. Calls turned away here are not counted and do not change
    // lastName_.
    Camera* find(scDevice_t* d, const std::string& function)
    {
        if (!check(function) || !d)
            return nullptr;
        const auto h = reinterpret_cast<uintptr_t>(d->cameraHandle);
        if (h == 0 || h > cameras_.size())
            return nullptr;
        ++calls_;
        // strnlen bounds the read to the field, in case the name fills it without a NUL.
        lastName_.assign(d->name, strnlen(d->name, sizeof(d->name)));
        return &cameras_[h - 1];
    }

    std::mutex mutex_;
    std::vector<Camera> cameras_;
    std::map<std::string, Fail> failures_;
    std::optional<std::pair<uint16_t, uint64_t>> fic_;
    std::vector<uint8_t> statusRegArgs_;
    std::vector<uint32_t> eraseArgs_;
    std::string lastName_;
    bool written_ = false;
    int calls_ = 0;
};
