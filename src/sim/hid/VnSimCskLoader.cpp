/*
 * Plays a boot loader that talks in escaped frames. Bytes pass through a three-state decoder, and
 * each closed frame goes to the request handler, which works on the shared flash model and sends
 * at most one encoded response. Data blocks depend on an earlier begin request, which erases the
 * range and sets the address that block indexes count from. A reset forgets that begin request,
 * while the recorded opcodes and the sync count stay.
 */
#include "VnSimCskLoader.h"

#include "VnLockedAccess.h"

#include <algorithm>
#include <openssl/evp.h>

namespace vn::sim {

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

Bytes md5Of(const Bytes& data)
{
    Bytes digest(16, 0);
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &n, EVP_md5(), nullptr);
    return digest;
}

}  // namespace

SimCskLoader::SimCskLoader() : SimBootLoader(SimFlash(0, kFlashSize, kSectorSize)) {}

VN_LOCKED_GETTER(uint32_t SimCskLoader::baud, mutex_, baud_)

VN_LOCKED_GETTER(int SimCskLoader::syncs, mutex_, syncs_)

VN_LOCKED_GETTER(std::vector<uint8_t> SimCskLoader::opcodes, mutex_, opcodes_)

void SimCskLoader::onReset()
{
    // beginAddr_ may keep its old value, since begun_ being false refuses blocks until a new begin
    // request sets it.
    state_ = 0;
    frame_.clear();
    baud_ = 115200;
    begun_ = false;
}

Bytes SimCskLoader::encode(const Bytes& frame)
{
    // The end byte must not occur inside a frame, so the frame 01 C0 goes out as C0 01 DB DC C0.
    Bytes out{0xC0};
    for (uint8_t b : frame) {
        if (b == 0xC0) {
            out.push_back(0xDB);
            out.push_back(0xDC);
        } else if (b == 0xDB) {
            out.push_back(0xDB);
            out.push_back(0xDD);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(0xC0);
    return out;
}

void SimCskLoader::onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out)
{
    // Power is checked for every byte, because a request may cut it and the rest of the chunk must
    // then go unheard.
    for (size_t i = 0; i < length && powered_; ++i) {
        const uint8_t b = data[i];
        if (state_ == 0) {
            if (b == 0xC0) {
                state_ = 1;
                frame_.clear();
            }
        } else if (state_ == 1) {
            if (b == 0xDB) {
                state_ = 2;
            } else if (b == 0xC0) {
                state_ = 0;
                if (!frame_.empty())
                    request(out);
                else
                    state_ = 1;  // two ends in a row: the second opens the next frame
            } else {
                frame_.push_back(b);
            }
        } else {
            if (b == 0xDC || b == 0xDD) {
                frame_.push_back(b == 0xDC ? 0xC0 : 0xDB);
                state_ = 1;
            } else {
                // The closing 0xC0 of the dropped frame will then open an empty one; the next
                // frame's own 0xC0 falls into the two-ends case above, so decoding recovers.
                state_ = 0;  // bad escape: the frame is dropped
            }
        }
    }
}

void SimCskLoader::request(std::vector<Bytes>& out)
{
    const Bytes f = std::move(frame_);
    frame_.clear();
    // Malformed frames get no answer and are not recorded in opcodes_.
    if (f.size() < 8 || f[0] != 0x00)
        return;
    const uint8_t op = f[1];
    const size_t len = size_t(f[2] | (f[3] << 8));
    if (f.size() != 8 + len)
        return;
    // Recorded before the faults are tried, so a silenced or refused request still shows up.
    opcodes_.push_back(op);
    const uint32_t checksum = le32(f.data() + 4);
    const uint8_t* p = f.data() + 8;
    if (take(faults_.silence, op))
        return;
    Bytes payload{0x00, 0x00};
    if (take(faults_.nack, op)) {
        payload = {0x01, 0x05};
    } else {
        switch (op) {
        case 0x08: ++syncs_; break;
        case 0x0F:
            if (len >= 4)
                baud_ = le32(p);
            return;  // the line changes speed before an answer could go out
        case 0x02: {
            if (len < 16) {
                payload = {0x01, 0x06};
                break;
            }
            const uint32_t size = le32(p), addr = le32(p + 12);
            beginAddr_ = addr;
            // A range outside the flash leaves begun_ false, which also cancels an earlier
            // successful begin.
            begun_ = flash_.erase(addr, size);
            if (!begun_)
                payload = {0x01, 0x06};
            break;
        }
        case 0x03: {
            // The block's own size word must match the bytes that follow the 16-byte header.
            if (len < 16 || le32(p) != len - 16) {
                payload = {0x01, 0x06};
                break;
            }
            const uint32_t n = le32(p), index = le32(p + 4);
            uint8_t sum = 0xEF;
            for (uint32_t i = 0; i < n; ++i)
                sum ^= p[16 + i];
            // Computed in 64 bits so that a huge index fails the range check instead of wrapping.
            // Begin address 0x1000 and index 3 give 0x4000.
            const uint64_t addr = uint64_t(beginAddr_) + uint64_t(index) * kSectorSize;
            if (!begun_) {
                payload = {0x01, 0x09};  // no FLASH_BEGIN since the chip started
            } else if (sum != uint8_t(checksum)) {
                payload = {0x01, 0x07};
            } else if (addr + n > kFlashSize) {
                // writeSurvives() comes after the checks because it uses up the power-loss count;
                // refused blocks must not.
                payload = {0x01, 0x06};
            } else if (!writeSurvives()) {
                flash_.program(uint32_t(addr), p + 16, n / 2);
                return;
            } else if (!store(uint32_t(addr), p + 16, n)) {
                payload = {0x01, 0x08};
            } else {
                noteWrite();
            }
            break;
        }
        case 0x04: break;
        case 0xD1:
            if (len < 8 || !flash_.erase(le32(p), le32(p + 4)))
                payload = {0x01, 0x06};
            break;
        case 0x13: {
            // Short payloads read as zero here, and the length test below refuses them anyway.
            const uint32_t addr = len >= 8 ? le32(p) : 0, size = len >= 8 ? le32(p + 4) : 0;
            if (len < 16 || !flash_.contains(addr, size)) {
                payload = {0x01, 0x06};
                break;
            }
            const Bytes digest = md5Of(flash_.read(addr, size));
            payload.resize(18);
            std::copy(digest.begin(), digest.end(), payload.begin() + 2);
            // Damages the digest inside a well-formed frame; the frame damage further down leaves
            // this opcode out, so one answer uses up one count.
            if (take(faults_.corrupt, op))
                payload[2] ^= 0x80;
            break;
        }
        default: payload = {0x01, 0x05}; break;
        }
    }
    // Bytes 4 to 7, the value field, stay zero.
    Bytes res(8 + payload.size(), 0);
    res[0] = 0x01;
    res[1] = op;
    res[2] = uint8_t(payload.size());
    res[3] = uint8_t(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), res.begin() + 8);
    Bytes encoded = encode(res);
    if (op != 0x13 && take(faults_.corrupt, op)) {
        // Overwrites the opcode and the low length byte, so the receiver meets DB 00 where only DC
        // or DD may follow DB.
        encoded[2] = 0xDB;  // an escape that means nothing
        encoded[3] = 0x00;
    }
    out.push_back(std::move(encoded));
}

}  // namespace vn::sim
