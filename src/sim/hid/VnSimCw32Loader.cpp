/*
 * Plays a boot loader with length-prefixed, CRC-checked frames. Bytes collect in one buffer until
 * the length byte says the frame is complete; the frame is then checked, recorded, run against the
 * shared flash model and answered with a single reply. Silence and a power loss during a write are
 * the cases that send nothing. A reset drops a half-received frame but keeps the command record.
 */
#include "VnSimCw32Loader.h"

#include "VnLockedAccess.h"

#include <algorithm>

namespace vn::sim {

SimCw32Loader::SimCw32Loader(std::string chipId)
    : SimBootLoader(SimFlash(0, kFlashSize, kSectorSize)), chipId_(std::move(chipId))
{}

VN_LOCKED_SETTER(SimCw32Loader::setChipId, const std::string&, mutex_, chipId_)

VN_LOCKED_GETTER(std::vector<uint8_t> SimCw32Loader::commands, mutex_, commands_)

void SimCw32Loader::onReset()
{
    buf_.clear();
}

Bytes SimCw32Loader::reply(const Bytes& payload)
{
    Bytes r(payload.size() + 2);
    r[0] = 0x65;
    r[1] = uint8_t(payload.size());
    std::copy(payload.begin(), payload.end(), r.begin() + 2);
    // The CRC covers the marker and the length byte too. A bare status 0x00 becomes 65 01 00 and
    // two CRC bytes.
    const uint16_t crc = simCrc16X25(r.data(), r.size());
    r.push_back(uint8_t(crc));
    r.push_back(uint8_t(crc >> 8));
    return r;
}

void SimCw32Loader::onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out)
{
    for (size_t i = 0; i < length && powered_; ++i) {
        if (buf_.empty() && data[i] != 0x65)
            continue;  // between frames
        buf_.push_back(data[i]);
        // The length byte counts only the payload; the marker, the length itself and the CRC add
        // 4, so N = 1 completes at 5 bytes.
        if (buf_.size() >= 2 && buf_.size() == size_t(buf_[1]) + 4)
            frame(out);
    }
}

void SimCw32Loader::frame(std::vector<Bytes>& out)
{
    const Bytes f = std::move(buf_);
    // Must be empty again, since onBytes() looks for the start marker only while the buffer is
    // empty.
    buf_.clear();
    const size_t n = f[1];
    const uint16_t crc = uint16_t(f[n + 2] | (f[n + 3] << 8));
    // An empty payload has no command byte to read, so it is refused like a bad CRC.
    if (n == 0 || simCrc16X25(f.data(), n + 2) != crc) {
        commands_.push_back(0xFF);
        out.push_back(reply({0x02}));
        return;
    }
    const uint8_t* p = f.data() + 2;
    const uint8_t cmd = p[0];
    commands_.push_back(cmd);
    if (take(faults_.silence, cmd))
        return;
    Bytes r;
    if (take(faults_.nack, cmd)) {
        r = {0x01};
    } else {
        // The 16-bit address always lies inside the 64 KiB flash; only address plus length can run
        // past the end.
        const uint32_t a = n >= 3 ? uint32_t(p[1] | (p[2] << 8)) : 0;
        switch (cmd) {
        case 0x10:
            r.assign(5 + chipId_.size(), 0x00);
            std::copy(chipId_.begin(), chipId_.end(), r.begin() + 5);
            break;
        case 0x11:
        case 0x20:
        case 0x30: r = {0x00}; break;
        case 0x24:
            flash_.eraseAll();
            r = {0x00};
            break;
        // A length of 1 erases the whole sector around the address: 0x0201 clears 0x0200 to
        // 0x03FF.
        case 0x26: r = {uint8_t(n == 3 && flash_.erase(a, 1) ? 0x00 : 0x04)}; break;
        case 0x28: {
            // This wraps for n below 3, but the n < 4 test refuses the frame before the value is
            // used.
            const uint32_t len = uint32_t(n - 3);
            if (n < 4 || !flash_.contains(a, len)) {
                r = {0x04};
                break;
            }
            // Asked only after the range check, so a refused write does not use up the power-loss
            // count.
            if (!writeSurvives()) {
                flash_.program(a, p + 3, len / 2);
                return;
            }
            r = {uint8_t(store(a, p + 3, len) ? 0x00 : 0x03)};
            if (r[0] == 0)
                noteWrite();
            break;
        }
        case 0x2A: {
            const uint32_t len = n == 5 ? uint32_t(p[3] | (p[4] << 8)) : 0;
            if (n != 5 || !flash_.contains(a, len)) {
                r = {0x04};
                break;
            }
            const Bytes d = flash_.read(a, len);
            uint16_t c = simCrc16X25(d.data(), d.size());
            if (take(faults_.corrupt, cmd))
                c ^= 0x0101;  // a wrong checksum in a sound frame
            r = {0x00, uint8_t(c), uint8_t(c >> 8)};
            break;
        }
        case 0x40:
            if (n != 7) {
                r = {0x04};
                break;
            }
            // Only records the target; the loader goes on answering afterwards.
            jumpedTo_ = uint32_t(p[3]) | uint32_t(p[4]) << 8 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 24;
            r = {0x00};
            break;
        default: r = {0x05}; break;
        }
    }
    Bytes frameOut = reply(r);
    if (take(faults_.corrupt, cmd))
        frameOut.back() ^= 0x5A;
    out.push_back(std::move(frameOut));
}

}  // namespace vn::sim
