#pragma once

#include "VnChildProcess.h"

#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback UDP port pair (p, p + 1) that nothing is bound to right now.
inline int freeUdpPortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        int port = ntohs(a.sin_port) & ~1;
        ::close(fd);
        bool ok = port > 1024;
        for (int p = port; ok && p <= port + 1; ++p) {
            int t = ::socket(AF_INET, SOCK_DGRAM, 0);
            a.sin_port = htons(uint16_t(p));
            ok = ::bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(t);
        }
        if (ok)
            return port;
    }
    return 0;
}

// The picture size the capture tests send and ask for. The ThreadSanitizer build is
// unoptimised and instrumented: there the capture thread cannot keep pace with 1080p at
// 30 fps on a loaded machine, its RIST queue drops payloads and corrupt pictures follow,
// so the same paths run on a smaller picture.
#if defined(__SANITIZE_THREAD__)
constexpr int kCaptureTestWidth = 640;
constexpr int kCaptureTestHeight = 360;
#else
constexpr int kCaptureTestWidth = 1920;
constexpr int kCaptureTestHeight = 1080;
#endif

// ffmpeg pushing H.264 + AAC in MPEG-TS over RIST, paced in real time.
class RistSender {
public:
    RistSender(const QString& ffmpeg, int port, int width = 1920, int height = 1080, int seconds = 60)
    {
        QStringList args{"-v",
                         "error",
                         "-re",
                         "-f",
                         "lavfi",
                         "-i",
                         QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(width).arg(height),
                         "-f",
                         "lavfi",
                         "-i",
                         "sine=frequency=440:sample_rate=48000",
                         "-t",
                         QString::number(seconds),
                         "-c:v",
                         "libx264",
                         "-preset",
                         "ultrafast",
                         "-tune",
                         "zerolatency",
                         "-g",
                         "30",
                         "-c:a",
                         "aac",
                         "-ac",
                         "2",
                         "-f",
                         "mpegts",
                         QStringLiteral("rist://127.0.0.1:%1").arg(port)};
        process_.start(ffmpeg, args);
    }
    ~RistSender() { stop(); }
    void stop()
    {
        if (process_.running()) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    // Started with posix_spawn, not QProcess (see VnChildProcess.h): the sender may start
    // while the receiver's threads run.
    vn::test::ChildProcess process_;
};
