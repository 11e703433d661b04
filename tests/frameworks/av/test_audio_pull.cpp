/*
 * Checks a byte ring and the pull-mode device that reads from it. The ring tests cover capacity,
 * wrap-around, blocking writes, and resets while other threads read and write. In the device
 * tests, bytes written to the ring come back through the device's read call. Those tests then
 * check what is returned (data, silence or nothing), how many frame requests were sent back, and
 * what was logged. The device keeps state between reads, such as the buffering flag, the request
 * accumulator and the empty-read count, so the order of pulls within a test matters.
 */
#include "AudioPullDevice.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace {
constexpr size_t kFrame = 7680;

// The step of 7 is odd, so the bytes repeat only after 256 positions and a shifted or swapped
// stretch shows up. For one seed, a shorter pattern is the prefix of a longer one, which lets
// tests compare just the first bytes read.
std::vector<char> pattern(size_t n, int seed)
{
    std::vector<char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = char((i * 7 + size_t(seed)) & 0xff);
    return v;
}

bool allZero(const char* p, size_t n)
{
    return std::all_of(p, p + n, [](char c) { return c == 0; });
}

// The sink's own call: readData, without QIODevice's read buffer in between.
struct Probe : AudioPullDevice {
    using AudioPullDevice::AudioPullDevice;
    qint64 pull(char* dst, qint64 n) { return readData(dst, n); }
};

// The buffer is declared before the device because members are built in that order and the device
// is given its address. The callback captures this, so an instance must stay where it was built.
struct Device {
    explicit Device(size_t cap) : buffer(cap), device(&buffer)
    {
        device.setFrameSize(kFrame);
        device.setRequestCallback([this] { ++requests; });
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(device.open(QIODevice::ReadOnly));
    }
    void fill(size_t bytes, int seed = 1)
    {
        auto v = pattern(bytes, seed);
        // A failed ASSERT here leaves only fill; the calling test carries on.
        ASSERT_EQ(buffer.write(v.data(), bytes), bytes);
    }
    AudioPullBuffer buffer;
    Probe device;
    int requests = 0;
};
}  // namespace

TEST(AudioPullBuffer, SevenFramesPlusOneByteTakesSevenBlocks)
{
    // One byte of the ring always stays unused: 53761 bytes hold seven blocks of 7680. The eighth
    // write is refused whole, not cut short.
    AudioPullBuffer b(7 * kFrame + 1);
    auto block = pattern(kFrame, 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(b.write(block.data(), kFrame), kFrame) << i;
    EXPECT_EQ(b.write(block.data(), kFrame), 0u);
    EXPECT_EQ(b.available(), 7 * kFrame);
    EXPECT_EQ(b.freeSpace(), 0u);
    // n >= capacity never fits, even empty.
    AudioPullBuffer small(100);
    std::vector<char> big(100);
    EXPECT_EQ(small.write(big.data(), 100), 0u);
    EXPECT_EQ(small.write(big.data(), 99), 99u);
    EXPECT_EQ(small.write(nullptr, 1), 0u);
}

TEST(AudioPullBuffer, WrapsAcrossTheEndInOrder)
{
    AudioPullBuffer b(1000);
    std::vector<char> sink(700);
    auto first = pattern(700, 1);
    ASSERT_EQ(b.write(first.data(), 700), 700u);
    ASSERT_EQ(b.read(sink.data(), 700), 700u);
    auto second = pattern(600, 9);  // crosses the end at 1000
    // The write starts at offset 700, so 300 bytes go up to the end and 300 continue from the
    // start.
    ASSERT_EQ(b.write(second.data(), 600), 600u);
    std::vector<char> out(600);
    // Asks for more than is stored; out has room for 600 bytes, so the read must stop at what is
    // available.
    EXPECT_EQ(b.read(out.data(), 1000), 600u);
    EXPECT_EQ(out, second);
    EXPECT_EQ(b.read(out.data(), 10), 0u);
}

TEST(AudioPullBuffer, WriteBlockingZeroTimeoutOnFullRingReturnsAtOnce)
{
    AudioPullBuffer b(kFrame + 1);
    auto block = pattern(kFrame, 2);
    ASSERT_EQ(b.write(block.data(), kFrame), kFrame);
    EXPECT_EQ(b.writeBlocking(block.data(), kFrame, 0), 0u);
    // A reader making room lets a waiting writer through.
    std::thread reader([&] {
        std::vector<char> out(kFrame);
        while (b.read(out.data(), kFrame) == 0)
            std::this_thread::yield();
    });
    // Can succeed only once the reader has emptied the ring, since one frame fills it.
    EXPECT_EQ(b.writeBlocking(block.data(), kFrame, 10000), kFrame);
    reader.join();
}

TEST(AudioPullBuffer, ResizeDiscardsContentsAndKeepsZeroedStorage)
{
    AudioPullBuffer b(100);
    auto v = pattern(50, 4);
    b.write(v.data(), 50);
    b.resize(300);
    EXPECT_EQ(b.capacity(), 300u);
    EXPECT_EQ(b.available(), 0u);
    EXPECT_EQ(b.freeSpace(), 299u);
    b.write(v.data(), 50);
    b.clear();
    EXPECT_EQ(b.available(), 0u);
    EXPECT_EQ(b.capacity(), 300u);
}

// A reset while a reader and a writer run: every read sees whole blocks of one
// writer round, never a mixture of old and reset positions.
TEST(AudioPullBuffer, ClearAndResizeUnderRunningReaderAndWriter)
{
    constexpr size_t kBlock = 64;
    AudioPullBuffer b(kBlock * 8 + 1);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread writer([&] {
        unsigned char seq = 0;
        std::vector<unsigned char> block(kBlock);
        while (!stop) {
            std::fill(block.begin(), block.end(), seq);
            // The value moves on only after an accepted write, so a refused block is tried again
            // with the same value.
            if (b.write(block.data(), kBlock) == kBlock)
                ++seq;
            else
                std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        std::vector<unsigned char> block(kBlock);
        while (!stop) {
            const size_t got = b.read(block.data(), kBlock);
            if (got == 0)
                continue;
            // Block-sized reads of block-sized writes: one value throughout.
            if (got != kBlock ||
                std::any_of(block.begin(), block.end(), [&](unsigned char c) { return c != block[0]; }))
                ++bad;
        }
    });
    // Even rounds resize to 513 or 641 bytes, which is 8 or 10 blocks plus the unused byte, so
    // whole blocks fit at either size.
    for (int i = 0; i < 2000; ++i) {
        if (i % 2)
            b.clear();
        else
            b.resize(kBlock * (8 + size_t(i % 4)) + 1);
    }
    // Must come before the joins, as both loops run until it is set.
    stop = true;
    writer.join();
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(AudioPullDevice, WatermarkHoldsSilenceUntilReached)
{
    Device d(7 * kFrame + 1);
    d.device.setWatermark(23040);
    d.fill(15360);
    // Filled with 'x' so that zeros afterwards prove the device wrote the silence itself.
    std::vector<char> out(4096, 'x');
    EXPECT_EQ(d.device.pull(out.data(), 4096), 4096);
    EXPECT_TRUE(allZero(out.data(), out.size()));
    // Silence is handed out without consuming anything: both stored frames are still there.
    EXPECT_EQ(d.buffer.available(), 15360u);
    EXPECT_TRUE(d.device.isBuffering());
    EXPECT_EQ(d.requests, 1);  // room for a frame: one request while buffering
    auto rest = pattern(7680, 5);
    // The third frame brings the level to exactly 23040, so reaching the watermark is enough to
    // start.
    ASSERT_EQ(d.buffer.write(rest.data(), 7680), 7680u);
    vn::test::LogCapture log;
    EXPECT_EQ(d.device.pull(out.data(), 4096), 4096);
    EXPECT_FALSE(d.device.isBuffering());
    EXPECT_EQ(std::vector<char>(out.begin(), out.end()), pattern(4096, 1));
    EXPECT_EQ(log.count("[AudioPullDevice] Watermark reached, buffered: 23040 bytes, start playing", QtWarningMsg), 1);
}

TEST(AudioPullDevice, ZeroWatermarkMeansNoBufferingPhase)
{
    Device d(kFrame * 2 + 1);
    // Far less than one frame, yet it plays at once.
    d.fill(100);
    std::vector<char> out(100);
    EXPECT_EQ(d.device.pull(out.data(), 100), 100);
    EXPECT_EQ(std::vector<char>(out.begin(), out.end()), pattern(100, 1));
}

TEST(AudioPullDevice, ShortReadIsPaddedWithSilence)
{
    Device d(2 * kFrame + 1);
    d.fill(7680);
    // 7680 stored bytes answer a request for 10000, leaving 2320 bytes of padding.
    std::vector<char> out(10000, 'x');
    EXPECT_EQ(d.device.pull(out.data(), 10000), 10000);
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + 7680), pattern(7680, 1));
    EXPECT_TRUE(allZero(out.data() + 7680, 2320));
}

TEST(AudioPullDevice, OneRequestPerFrameConsumed)
{
    Device d(4 * kFrame + 1);
    d.fill(3 * 4096);
    std::vector<char> out(4096);
    std::vector<int> after;
    for (int i = 0; i < 3; ++i) {
        d.device.pull(out.data(), 4096);
        after.push_back(d.requests);
    }
    // Consumed bytes add up and each full 7680 costs one request: 4096 gives none, 8192 gives one
    // and leaves 512, then 4608 gives none.
    EXPECT_EQ(after, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(d.device.requestAccumulator(), 4608u);
    int source = 0;
    d.device.setSourceRequestCallback([&] { ++source; });
    d.fill(2 * kFrame);
    std::vector<char> big(kFrame * 2);
    d.device.pull(big.data(), qint64(big.size()));
    // 4608 carried over plus 15360 makes 19968, which is two frames with 4608 left again.
    EXPECT_EQ(source, 2);
}

TEST(AudioPullDevice, EmptyReadsCatchUpAndShapeBytesAvailable)
{
    Device d(2 * kFrame + 1);
    vn::test::LogCapture log;
    std::vector<char> out(8192);
    EXPECT_EQ(d.device.bytesAvailable(), qint64(2 * kFrame + 1));
    for (int i = 1; i <= 4; ++i) {
        // An empty ring returns 0 rather than silence; padding applies once there is some data.
        EXPECT_EQ(d.device.pull(out.data(), 8192), 0);
        EXPECT_EQ(d.requests, 2 * i);  // ceil(8192 / 7680) = 2 per empty read
        // The first two empty reads still report the full capacity; from the third on, the device
        // reports 0.
        EXPECT_EQ(d.device.bytesAvailable(), i < 3 ? qint64(2 * kFrame + 1) : 0) << i;
    }
    EXPECT_EQ(log.count("[AudioPullDevice] Empty read #"), 3);
    EXPECT_EQ(log.count("[AudioPullDevice] Empty read # 1 | catch-up: 2 frames | maxSize: 8192 | available: 0 | "
                        "watermark: 0"),
              1);
    // A little data ends the run of empty reads: the count returns to 0 and the full capacity is
    // reported again.
    d.fill(100);
    EXPECT_EQ(d.device.pull(out.data(), 8192), 8192);
    EXPECT_EQ(d.device.emptyReadCount(), 0u);
    EXPECT_EQ(d.device.bytesAvailable(), qint64(2 * kFrame + 1));
}

TEST(AudioPullDevice, FrameSizeZeroTurnsPacingOff)
{
    AudioPullBuffer b(1000);
    // Built without the Device helper, which would set a frame size.
    Probe dev(&b);
    int requests = 0;
    dev.setRequestCallback([&] { ++requests; });
    ASSERT_TRUE(dev.open(QIODevice::ReadOnly));
    vn::test::LogCapture log;
    std::vector<char> out(500);
    EXPECT_EQ(dev.pull(out.data(), 500), 0);
    std::vector<char> in(200, 1);
    b.write(in.data(), 200);
    EXPECT_EQ(dev.pull(out.data(), 500), 500);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(log.count("Empty read"), 0);
}

TEST(AudioPullDevice, OpenOnlyReadOnlyWithBuffer)
{
    vn::test::LogCapture log;
    AudioPullBuffer b(10);
    AudioPullDevice dev(&b);
    // The mode must be exactly ReadOnly; even an added Unbuffered flag is refused.
    EXPECT_FALSE(dev.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_EQ(log.count("AudioPullDevice only supports ReadOnly mode", QtWarningMsg), 1);
    AudioPullDevice none(nullptr);
    EXPECT_FALSE(none.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.count("AudioPullDevice: buffer is null", QtWarningMsg), 1);
    EXPECT_EQ(none.bytesAvailable(), 0);
}
