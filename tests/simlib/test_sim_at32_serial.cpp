// The AT32 boot loader's byte core on a serial line: Debian's stm32flash programs,
// verifies and reads back an image through a socat pty pair (8N1: a pty takes no parity).
#include "VnChildProcess.h"
#include "VnSimAt32Loader.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <thread>
#include <unistd.h>

using namespace vn::sim;

namespace {

// Feeds what arrives on the loader's end of the line to the core and writes its answers back.
class LineBridge {
public:
    // Starts the worker from the initializer list, so it may call run() before the constructor has
    // returned. The bridge borrows both the descriptor and the core: the caller must keep them
    // alive until the bridge is destroyed.
    LineBridge(int fd, SimAt32Loader& core) : fd_(fd), core_(core), thread_([this] { run(); }) {}
    // The worker sees the flag within one 50 ms poll timeout, so the join is short. After it
    // nothing touches fd_ or core_ any more.
    ~LineBridge()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void run()
    {
        uint8_t buf[512];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The timeout lets the loop look at stop_ on a quiet line. A plain blocking read would
            // leave the destructor waiting in join().
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buf, sizeof(buf));
            if (n <= 0)
                continue;
            for (const Bytes& m : core_.feed(buf, size_t(n))) {
                size_t off = 0;
                // A write may take only part of an answer, so off moves on by what was accepted. A
                // failed write drops the rest of this answer and goes on with the next one.
                while (off < m.size()) {
                    const ssize_t w = ::write(fd_, m.data() + off, m.size() - off);
                    if (w <= 0)
                        break;
                    off += size_t(w);
                }
            }
        }
    }
    int fd_;
    SimAt32Loader& core_;
    std::atomic<bool> stop_{false};
    // Declared last because members are initialized in this order: fd_, core_ and stop_ must be
    // ready before run() uses them.
    std::thread thread_;
};

// True only for a normal exit with code 0. The output is filled once the program has finished, so
// a failed start or a timeout leaves it as it was.
bool runStm32flash(const QStringList& args, QByteArray* out)
{
    vn::test::ChildProcess p;
    if (!p.start("stm32flash", args) || !p.waitForFinished(60000))
        return false;
    *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitedNormally() && p.exitCode() == 0;
}

}  // namespace

TEST(SimAt32Serial, Stm32flashWritesVerifiesAndReadsBack)
{
    VN_REQUIRE_OR_SKIP(!QStandardPaths::findExecutable("stm32flash").isEmpty(), "stm32flash (package stm32flash)");
    VN_REQUIRE_OR_SKIP(!QStandardPaths::findExecutable("socat").isEmpty(), "socat (package socat)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString loaderEnd = dir.filePath("loader"), hostEnd = dir.filePath("host");
    vn::test::ChildProcess socat;
    ASSERT_TRUE(socat.start("socat", {"pty,raw,echo=0,link=" + loaderEnd, "pty,raw,echo=0,link=" + hostEnd}));
    // socat makes the links some time after its start, and open() needs them to be there.
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFileInfo::exists(loaderEnd) && QFileInfo::exists(hostEnd); }));
    const int fd = ::open(loaderEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);

    SimAt32Loader core;
    // An odd length, 19 * 256 + 137 bytes, so the image ends in a short piece.
    Bytes img(5001);
    std::mt19937 rng(42);
    for (auto& b : img)
        b = uint8_t(rng());
    const QString imgPath = dir.filePath("image.bin"), backPath = dir.filePath("back.bin");
    {
        // The inner scope closes the file, which flushes it before stm32flash reads it.
        QFile f(imgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(img.data()), qint64(img.size()));
    }
    {
        // This scope ends the bridge thread before the descriptor is closed below.
        LineBridge bridge(fd, core);
        QByteArray out;
        EXPECT_TRUE(runStm32flash({"-b", "115200", "-m", "8n1", "-w", imgPath, "-v", hostEnd}, &out))
            << out.constData();
        EXPECT_TRUE(out.contains("0x0414")) << out.constData();
        EXPECT_EQ(core.readFlash(SimAt32Loader::kFlashBase, uint32_t(img.size())), img);
        EXPECT_TRUE(
            runStm32flash({"-b", "115200", "-m", "8n1", "-S", "0x08000000:5001", "-r", backPath, hostEnd}, &out))
            << out.constData();
    }
    ::close(fd);
    socat.terminate();
    socat.waitForFinished();
    QFile back(backPath);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray b = back.readAll();
    EXPECT_EQ(Bytes(b.begin(), b.end()), img);
}
