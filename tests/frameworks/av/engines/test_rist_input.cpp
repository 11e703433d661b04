// The RIST input's sender pin (a listener told its camera's address reads that sender
// only) and its reader falling behind; ffmpeg pushes on loopback.

#include "RistTestUtil.h"
#include "VnRistInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

extern "C" {
#include <libavformat/avio.h>
}

namespace {

using Steady = std::chrono::steady_clock;

int pastDeadline(void* opaque)
{
    return Steady::now() > *static_cast<Steady::time_point*>(opaque) ? 1 : 0;
}

// Bytes read from the input within ms, at most about 200 kB.
size_t readFor(const std::string& url, int ms)
{
    Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(ms);
    std::string error;
    auto input = VnRistInput::open(url, 300, AVIOInterruptCB{&pastDeadline, &deadline}, error);
    EXPECT_TRUE(input) << error;
    if (!input)
        return 0;
    uint8_t buf[4096];
    size_t total = 0;
    while (total < 200000) {
        const int n = avio_read(input->avio(), buf, sizeof buf);
        if (n <= 0)
            break;
        total += size_t(n);
    }
    return total;
}

}  // namespace

TEST(VnRistInput, PeerIpOption)
{
    VnRistInput::Address a;
    std::string error;
    ASSERT_TRUE(VnRistInput::parseUrl("rist://@127.0.0.1:5000?buffer_size=300&peer_ip=10.1.2.3", a, error));
    EXPECT_EQ(a.peer, "rist://@127.0.0.1:5000");
    EXPECT_EQ(a.peerIp, "10.1.2.3");
    EXPECT_EQ(a.bufferMs, 300);
    ASSERT_TRUE(VnRistInput::parseUrl("rist://@127.0.0.1:5000", a, error));
    EXPECT_TRUE(a.peerIp.empty());
    for (const char* bad : {"rist://@127.0.0.1:5000?peer_ip=", "rist://@127.0.0.1:5000?peer_ip=camera.invalid",
                            "rist://@127.0.0.1:5000?peer_ip=10.1.2"}) {
        EXPECT_FALSE(VnRistInput::parseUrl(bad, a, error)) << bad;
        EXPECT_NE(error.find("peer_ip"), std::string::npos) << error;
    }
}

TEST(VnRistInput, OnlyThePinnedSenderIsRead)
{
    const int port = freeUdpPortPair();
    ASSERT_GT(port, 0);
    RistSender sender(VN_FFMPEG_BIN, port, 320, 240);
    const std::string url = "rist://@127.0.0.1:" + std::to_string(port);
    EXPECT_GE(readFor(url + "?peer_ip=127.0.0.1", 10000), 200000u);
    EXPECT_EQ(readFor(url + "?peer_ip=127.0.0.2", 3000), 0u);
    EXPECT_GE(readFor(url, 10000), 200000u);
}

// A reader that stops reading loses whole payloads beyond its queue, and what it reads
// afterwards is still whole transport packets: ffmpeg sends seven 188-byte packets a
// datagram, so every 188th byte read is a sync byte.
TEST(VnRistInput, AReaderThatFallsBehindReadsWholePacketsAgain)
{
    const int port = freeUdpPortPair();
    ASSERT_GT(port, 0);
    RistSender sender(VN_FFMPEG_BIN, port);  // 1080p fills the queue in seconds
    Steady::time_point deadline = Steady::now() + std::chrono::seconds(90);
    std::string error;
    auto input = VnRistInput::open("rist://@127.0.0.1:" + std::to_string(port), 300,
                                   AVIOInterruptCB{&pastDeadline, &deadline}, error);
    ASSERT_TRUE(input) << error;
    uint8_t buf[4096];
    size_t total = 0;
    size_t badSync = 0;
    const auto readUpTo = [&](size_t until) {
        while (total < until) {
            const int n = avio_read(input->avio(), buf, sizeof buf);
            if (n <= 0)
                return false;
            for (int i = 0; i < n; ++i)
                if ((total + size_t(i)) % 188 == 0 && buf[i] != 0x47)
                    ++badSync;
            total += size_t(n);
        }
        return true;
    };
    ASSERT_TRUE(readUpTo(64 * 1024));
    EXPECT_EQ(input->droppedPayloads(), 0u);
    while (input->droppedPayloads() == 0 && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(input->droppedPayloads(), 0u);
    ASSERT_TRUE(readUpTo(total + 2 * VnRistInput::kQueuedPayloads * 1316));
    EXPECT_EQ(badSync, 0u);
}
