#pragma once

// The far end of a pseudo-terminal pair: the link opens the pty by name, the test
// reads and writes the master side as the device would.

#include "VnTestSupport.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPeer {
public:
    PtyPeer()
    {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        name_ = QString::fromLocal8Bit(name);
    }
    ~PtyPeer()
    {
        closeMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return master_ >= 0 && !name_.isEmpty(); }
    QString name() const { return name_; }

    void write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                pollFor(POLLOUT);
        }
    }
    // Processes events until n bytes arrived (or the time is up); takes them.
    QByteArray read(qsizetype n, int timeoutMs = 5000)
    {
        vn::test::waitUntil(
            [&] {
                drain();
                return buffer_.size() >= n;
            },
            timeoutMs);
        const QByteArray out = buffer_.left(n);
        buffer_.remove(0, out.size());
        return out;
    }
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    void drain()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof(buf));
            if (n <= 0)
                return;
            buffer_.append(buf, n);
        }
    }
    void pollFor(short events)
    {
        pollfd p{master_, events, 0};
        ::poll(&p, 1, 10);
    }

    int master_ = -1;
    int slave_ = -1;
    QString name_;
    QByteArray buffer_;
};

// The test's own frame builder: AA BB, length, type byte, cmd, subcmd, flags with the
// xor4, the xor8 byte, payload, CC DD.
inline QByteArray controlFrame(quint8 type, quint8 cmd, quint8 subcmd, const QByteArray& payload, quint8 flags = 0,
                               int xor4Flip = 0)
{
    const int length = int(payload.size()) + 7;
    QByteArray h;
    h.append(char(length & 0xFF)).append(char(length >> 8)).append(char(type)).append(char(cmd)).append(char(subcmd));
    quint8 x4 = 0;
    for (char c : h)
        x4 ^= quint8((quint8(c) >> 4) ^ (quint8(c) & 0xF));
    x4 ^= quint8(flags >> 4);
    h.append(char((flags & 0xF0) | ((x4 ^ xor4Flip) & 0xF)));
    quint8 x8 = 0;
    for (char c : payload)
        x8 ^= quint8(c);
    return QByteArray("\xAA\xBB", 2) + h + char(x8) + payload + QByteArray("\xCC\xDD", 2);
}

// A data frame as the device acknowledges a stream frame.
inline QByteArray ackFrame(const QByteArray& data, int xor4Flip = 0)
{
    const int length = int(data.size()) + 5;
    QByteArray h;
    h.append(char(length & 0xFF)).append(char(length >> 8)).append(char(0x3F));
    quint8 x4 = 0;
    for (char c : h)
        x4 ^= quint8((quint8(c) >> 4) ^ (quint8(c) & 0xF));
    h.append(char((x4 ^ xor4Flip) & 0xF));
    quint8 x8 = 0;
    for (char c : data)
        x8 ^= quint8(c);
    return QByteArray("\xAA\xBB", 2) + h + char(x8) + data + QByteArray("\xCC\xDD", 2);
}
