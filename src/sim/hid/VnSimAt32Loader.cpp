/*
 * Plays a serial boot loader over a simulated flash, one byte at a time. onBytes() collects input
 * in buf_ until need() finds the message for the current state complete, then step() checks it,
 * queues the replies and picks the next state. Commands with arguments span several messages, and
 * address_ carries the accepted address to the later length, data or count step. Refused and
 * finished commands end in Idle, ready for a new command.
 */
#include "VnSimAt32Loader.h"

#include "VnLockedAccess.h"

#include <algorithm>

namespace vn::sim {

namespace {

constexpr uint8_t kAck = 0x79;
constexpr uint8_t kNack = 0x1F;

uint8_t xorOf(const uint8_t* p, size_t n)
{
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i)
        x ^= p[i];
    return x;
}

}  // namespace

SimAt32Loader::SimAt32Loader() : SimBootLoader(SimFlash(kFlashBase, kFlashSize, kSectorSize)) {}

VN_LOCKED_GETTER(std::vector<uint16_t> SimAt32Loader::lastErased, mutex_, lastErased_)

void SimAt32Loader::onReset()
{
    st_ = St::Idle;
    buf_.clear();
}

// Evaluated again after each byte, because the lengths of WriteData and EraseList depend on bytes
// already received.
size_t SimAt32Loader::need() const
{
    switch (st_) {
    case St::Idle: return 1;
    case St::Cmd: return 2;
    case St::ReadAddr:
    case St::GoAddr:
    case St::WriteAddr:
    case St::CrcAddr: return 5;
    case St::ReadLen: return 2;
    // Count byte, count + 1 data bytes and a checksum: a first byte of 3 means 4 data bytes, 6 in
    // all.
    case St::WriteData: return buf_.empty() ? 1 : size_t(buf_[0]) + 3;
    case St::EraseCount: return 2;
    case St::EraseList: {
        const uint16_t n = uint16_t((buf_[0] << 8) | buf_[1]);
        // Counts from 0xFFF0 up are special codes with no sector list. Otherwise n is one less
        // than the number of two-byte sectors: n = 1 gives 2 + 4 + 1 = 7 bytes.
        return n >= 0xFFF0 ? 3 : 2 + 2 * (size_t(n) + 1) + 1;
    }
    case St::CrcCount: return 3;
    }
    return 1;
}

void SimAt32Loader::onBytes(const uint8_t* data, size_t length, std::vector<Bytes>& out)
{
    // Power is tested for each byte, so the rest of a chunk is dropped once it goes.
    for (size_t i = 0; i < length && powered_; ++i) {
        buf_.push_back(data[i]);
        if (buf_.size() >= need())
            step(out);
    }
}

bool SimAt32Loader::addressOk(const Bytes& b, uint32_t* address)
{
    *address = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return xorOf(b.data(), 4) == b[4];
}

void SimAt32Loader::step(std::vector<Bytes>& out)
{
    const St st = st_;
    Bytes b = std::move(buf_);
    buf_.clear();
    // Idle is set before the message is examined, so an early return abandons the command; only
    // accepted steps move on.
    st_ = St::Idle;
    auto nack = [&] { out.push_back({kNack}); };
    switch (st) {
    case St::Idle:
        if (b[0] == 0x7F) {
            out.push_back({kAck});
            return;
        }
        // This byte is the first half of a command pair, so it goes back into the buffer to be
        // checked with its complement.
        buf_ = std::move(b);
        st_ = St::Cmd;
        return;
    case St::Cmd: {
        const uint8_t cmd = b[0];
        // The second byte must be the complement of the first, as in 0x31 0xCE.
        if (uint8_t(cmd ^ b[1]) != 0xFF)
            return nack();
        if (take(faults_.silence, cmd))
            return;
        if (take(faults_.nack, cmd))
            return nack();
        switch (cmd) {
        case 0x00: {
            const Bytes cmds{0x00, 0x01, 0x02, 0x11, 0x21, 0x31, 0x44, 0xAC};
            Bytes r(cmds.size() + 4, kAck);
            r[1] = uint8_t(cmds.size());
            r[2] = kVersion;
            std::copy(cmds.begin(), cmds.end(), r.begin() + 3);
            out.push_back(r);
            return;
        }
        case 0x01:
            out.push_back({kAck});
            out.push_back({kVersion, kOption1, kOption2, kAck});
            return;
        case 0x02:
            out.push_back({kAck});
            out.push_back({0x04, kId[0], kId[1], kId[2], kId[3], kId[4], kAck});
            return;
        case 0x11: st_ = St::ReadAddr; break;
        case 0x21: st_ = St::GoAddr; break;
        case 0x31: st_ = St::WriteAddr; break;
        case 0x44: st_ = St::EraseCount; break;
        case 0xAC: st_ = St::CrcAddr; break;
        default: return nack();
        }
        out.push_back({kAck});
        return;
    }
    case St::ReadAddr:
    case St::GoAddr:
    case St::WriteAddr:
    case St::CrcAddr: {
        uint32_t a = 0;
        // Only the first byte's address can be checked here; the whole range is checked once the
        // length is known.
        if (!addressOk(b, &a) || !flash_.contains(a, 1))
            return nack();
        address_ = a;
        out.push_back({kAck});
        if (st == St::GoAddr)
            jumpedTo_ = a;
        else
            st_ = st == St::ReadAddr ? St::ReadLen : st == St::WriteAddr ? St::WriteData : St::CrcCount;
        return;
    }
    case St::ReadLen: {
        if (uint8_t(b[0] ^ b[1]) != 0xFF || !flash_.contains(address_, uint32_t(b[0]) + 1))
            return nack();
        const Bytes d = flash_.read(address_, uint32_t(b[0]) + 1);
        Bytes r(d.size() + 1, kAck);
        std::copy(d.begin(), d.end(), r.begin() + 1);
        out.push_back(r);
        return;
    }
    case St::WriteData: {
        const uint32_t n = uint32_t(b[0]) + 1;
        if (take(faults_.corrupt, 0x31))
            b[1] ^= 0x01;  // damaged on its way: the checksum no longer matches
        // The checksum covers the count byte as well as the data, hence n + 1 bytes.
        if (xorOf(b.data(), n + 1) != b[n + 1] || !flash_.contains(address_, n))
            return nack();
        if (!writeSurvives()) {
            // Power fails mid-write: the first half of the data stays in flash and no reply is
            // sent.
            flash_.program(address_, b.data() + 1, n / 2);
            return;
        }
        if (!store(address_, b.data() + 1, n))
            return nack();
        noteWrite();
        out.push_back({kAck});
        return;
    }
    case St::EraseCount:
        // The count stays in front of the list because need() and the checksum both use it.
        buf_ = std::move(b);
        st_ = St::EraseList;
        return;
    case St::EraseList: {
        const uint16_t n = uint16_t((b[0] << 8) | b[1]);
        if (xorOf(b.data(), b.size() - 1) != b.back())
            return nack();
        lastErased_.clear();
        if (n >= 0xFFF0) {
            if (n < 0xFFFD)
                return nack();
            flash_.eraseAll();
            for (uint32_t s = 0; s < kFlashSize / kSectorSize; ++s)
                lastErased_.push_back(uint16_t(s));
        } else {
            // Sectors are erased in list order; a refused one ends the command with a nack, while
            // those before it stay erased and recorded.
            for (size_t i = 0; i <= n; ++i) {
                const uint16_t s = uint16_t((b[2 + 2 * i] << 8) | b[3 + 2 * i]);
                if (!flash_.eraseSector(s))
                    return nack();
                lastErased_.push_back(s);
            }
        }
        out.push_back({kAck});
        return;
    }
    case St::CrcCount: {
        // Unlike the other checksums, this is the complemented XOR: count 00 03 needs FC.
        if (uint8_t(~(b[0] ^ b[1])) != b[2])
            return nack();
        const uint32_t len = (uint32_t((b[0] << 8) | b[1]) + 1) * kSectorSize;
        if (!flash_.contains(address_, len))
            return nack();
        const Bytes d = flash_.read(address_, len);
        uint32_t crc = simCrc32Mpeg2(d.data(), d.size());
        // Alters only the reported value; the flash keeps its contents.
        if (take(faults_.corrupt, 0xAC))
            crc ^= 0x00010000u;
        out.push_back({kAck});
        out.push_back({uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
        return;
    }
    }
}

}  // namespace vn::sim
