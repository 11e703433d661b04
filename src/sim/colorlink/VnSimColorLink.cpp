/*
 * Plays the device side of a serial colour link over a pseudo-terminal. One thread per link waits
 * for bytes on the master end, cuts them into frames, checks them, applies or logs the command and
 * writes a reply. Callers on other threads read the colour state and the log under mutex_, while a
 * process-wide registry with its own mutex lists the running links. The constructor registers a
 * link and starts its thread only once the descriptors are ready, and the destructor undoes this
 * in the order unregister, stop, close.
 */
#include "VnSimColorLink.h"

#include "VnLockedAccess.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace vn::sim {

namespace {

constexpr uint8_t kColourType = 0x24;
constexpr uint8_t kHslSet = 0, kHslGet = 1, kCubeSet = 4, kReset = 6;
// An anchor's index here is also the index of its 6-byte record in presets_, so the order is part
// of the reply format.
constexpr uint8_t kAnchors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// A function-local static is built on first use, so links created during static initialisation
// find it ready.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::vector<SimColorLink*>& registry()
{
    static std::vector<SimColorLink*> links;
    return links;
}

// Folds each byte's two halves together, so 0x24 contributes 2 ^ 4 = 6. The result fits the low
// four bits of a header byte.
uint8_t xor4(const QByteArray& b)
{
    uint8_t x = 0;
    for (char c : b)
        x ^= uint8_t((uint8_t(c) >> 4) ^ (uint8_t(c) & 0xF));
    return x & 0xF;
}

uint8_t xor8(const QByteArray& b)
{
    uint8_t x = 0;
    for (char c : b)
        x ^= uint8_t(c);
    return x;
}

// Only an exact match counts; a colour one step off an anchor is treated as a picked colour. The
// caller must supply at least three readable bytes.
int anchorOf(const char* rec)
{
    for (int i = 0; i < 6; ++i)
        if (uint8_t(rec[0]) == kAnchors[i][0] && uint8_t(rec[1]) == kAnchors[i][1] && uint8_t(rec[2]) == kAnchors[i][2])
            return i;
    return -1;
}

}  // namespace

SimColorLink::SimColorLink(uint16_t vendorId, uint16_t productId, const QString& serialNumber, Form form) : form_(form)
{
    // Each record is the anchor's three bytes and three values of 128, which makes 6 * 6 = 36
    // bytes.
    for (const auto& a : kAnchors)
        presets_.append(QByteArray::fromRawData(reinterpret_cast<const char*>(a), 3)).append(3, char(128));
    port_.vendorId = vendorId;
    port_.productId = productId;
    port_.serialNumber = serialNumber;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On failure the link stays out of the registry and has no thread, and master_ is put back to
    // -1 so that isRunning answers false.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        qWarning().noquote() << "[sim] colour link: no pseudo-terminal:" << strerror(errno);
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        return;
    }
    port_.path = QString::fromLocal8Bit(::ptsname(master_));
    // Held open so the master never sees a hang-up between the program's opens, and
    // set raw so every byte passes unchanged.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode also turns echo off. With echo on, the link's replies would come back to the master
    // and be parsed as incoming frames.
    termios t{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    {
        // port_ is complete by now and does not change afterwards, which lets ports() read it
        // without taking mutex_.
        std::lock_guard lock(registryMutex());
        registry().push_back(this);
    }
    thread_ = std::thread([this] { run(); });
}

SimColorLink::~SimColorLink()
{
    {
        // Leaving the registry first keeps ports() from reaching a link that is being destroyed.
        std::lock_guard lock(registryMutex());
        auto& r = registry();
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    // The byte makes poll return in run(), whatever its value. The join must come before the
    // closes, or the thread could poll a closed or reused descriptor. For the same reason an
    // observer must not destroy its link: a thread cannot join itself.
    if (thread_.joinable()) {
        const char c = 0;
        (void)::write(wake_[1], &c, 1);
        thread_.join();
    }
    for (int fd : {master_, slave_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

QList<SimColorLink::Port> SimColorLink::ports()
{
    std::lock_guard lock(registryMutex());
    QList<Port> out;
    for (const SimColorLink* l : registry())
        out.append(l->port_);
    return out;
}

QByteArray SimColorLink::state() const
{
    std::lock_guard lock(mutex_);
    if (form_ == Form::Legacy)
        return presets_;
    // The count covers presets and picked colours: two picked colours are 12 bytes, so it is 6 + 2
    // = 8 and the reply is 1 + 48 = 49 bytes.
    QByteArray out(1, char(uint8_t(6 + picked_.size() / 6)));
    return out + presets_ + picked_;
}

VN_LOCKED_GETTER(std::vector<SimColorLink::Record> SimColorLink::records, mutex_, records_)

VN_LOCKED_SETTER(SimColorLink::setObserver, std::function<void(const Record&)>, mutex_, observer_)

QByteArray SimColorLink::encodeFrame(uint8_t type, uint8_t cmd, uint8_t subcmd, const QByteArray& payload)
{
    // The length counts its own two bytes, the rest of the head and the payload check, but not the
    // markers. It has 16 bits, so a payload can have at most 65528 bytes.
    const int length = int(payload.size()) + 7;
    QByteArray head(6, '\0');
    head[0] = char(length & 0xFF);
    head[1] = char(length >> 8);
    head[2] = char(type);
    head[3] = char(cmd);
    head[4] = char(subcmd);
    // Computed while head[5] is still 0; onFrame clears the same bits before comparing. For type
    // 0x24, cmd 0, subcmd 6 and a one-byte payload, the length is 8 and the check is 8 ^ 2 ^ 4 ^ 6
    // = 8.
    head[5] = char(xor4(head));
    QByteArray out("\xAA\xBB", 2);
    out += head;
    out.append(char(xor8(payload)));
    out += payload;
    out.append("\xCC\xDD", 2);
    return out;
}

void SimColorLink::run()
{
    QByteArray buf;
    for (;;) {
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Tested before the data, so a busy link still stops promptly.
        if (p[1].revents)
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        char chunk[4096];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        // Bytes are kept across reads, because a frame may arrive in pieces or several may arrive
        // at once.
        buf.append(chunk, n);
        // Frames: AA BB, a little-endian length of the body, the body, CC DD.
        while (buf.size() >= 4) {
            if (!buf.startsWith("\xAA\xBB")) {
                const qsizetype next = buf.indexOf("\xAA\xBB", 1);
                buf = next < 0 ? QByteArray() : buf.mid(next);
                continue;
            }
            const int length = uint8_t(buf[2]) | (uint8_t(buf[3]) << 8);
            // Too short for the head and payload check that onFrame indexes. Dropping one byte
            // makes the next pass search for a later start marker.
            if (length < 7) {
                buf.remove(0, 1);
                continue;
            }
            if (buf.size() < length + 4)
                break;
            // With a length of 8 the end marker sits at bytes 10 and 11 of 12. On a mismatch only
            // one byte goes, since a real frame may begin inside the supposed body.
            if (uint8_t(buf[length + 2]) != 0xCC || uint8_t(buf[length + 3]) != 0xDD) {
                buf.remove(0, 1);
                continue;
            }
            onFrame(buf.mid(2, length));
            buf.remove(0, length + 4);
        }
    }
}

void SimColorLink::onFrame(const QByteArray& body)
{
    QByteArray head = body.left(6);
    // Only the low four bits hold the check; the high four stay in place and are covered by it.
    const uint8_t check = uint8_t(head[5]) & 0xF;
    head[5] = char(uint8_t(head[5]) & 0xF0);
    if (xor4(head) != check || uint8_t(body[2]) != kColourType)
        return;
    const uint8_t subcmd = uint8_t(body[4]);
    const QByteArray payload = body.mid(7);
    // A frame that fails a check is dropped without a reply or a record.
    if (xor8(payload) != uint8_t(body[6]))
        return;
    switch (subcmd) {
    case kHslSet: {
        const qsizetype n = payload.size();
        // The size alone tells the forms apart, as 36 is never 1 + 6 N. A counted set needs at
        // least six records and a matching count byte: 43 bytes must start with 7.
        const bool counted = n != 36;
        if (counted && (n < 37 || (n - 1) % 6 != 0 || uint8_t(payload[0]) != (n - 1) / 6))
            return;
        {
            std::lock_guard lock(mutex_);
            QByteArray picked;
            for (qsizetype at = counted ? 1 : 0; at + 6 <= n; at += 6) {
                // Counted records are matched by colour and may come in any order; legacy ones go
                // by position and their colour bytes are not compared.
                const int i = counted ? anchorOf(payload.constData() + at) : int(at / 6);
                if (i >= 0)
                    presets_.replace(6 * i + 3, 3, payload.mid(at + 3, 3));
                else if (form_ == Form::Counted)
                    picked += payload.mid(at, 6);
            }
            // A counted set replaces the whole list, so one without picked colours empties it. A
            // 36-byte set leaves the list alone.
            if (form_ == Form::Counted && counted)
                picked_ = picked;
        }
        // Called after the lock is released, because record takes mutex_ itself. Logging before
        // replying means a program that has seen the reply will find the set in records().
        record("set", payload);
        reply(kHslSet, QByteArray(1, '\0'));
        return;
    }
    case kHslGet: reply(kHslGet, state()); return;
    // The table is only logged; it does not alter what a later read returns.
    case kCubeSet:
        record("cube", payload);
        reply(kCubeSet, QByteArray(1, '\0'));
        return;
    case kReset:
        record("reset", payload);
        reply(kReset, QByteArray(1, '\0'));
        return;
    default: return;
    }
}

void SimColorLink::reply(uint8_t subcmd, const QByteArray& payload)
{
    const QByteArray frame = encodeFrame(kColourType, 0, subcmd, payload);
    qsizetype done = 0;
    while (done < frame.size()) {
        // A write may take only part of the frame, so the loop continues from done. On an error
        // the rest is dropped.
        const ssize_t n = ::write(master_, frame.constData() + done, size_t(frame.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

void SimColorLink::record(const QByteArray& kind, const QByteArray& payload)
{
    std::function<void(const Record&)> observer;
    Record r{kind, payload};
    {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
        // The observer is copied and called outside the lock, so it can call records(), state() or
        // setObserver() without deadlocking.
        observer = observer_;
    }
    if (observer)
        observer(r);
}

}  // namespace vn::sim
