// The simulated HID device itself: later tests build on these behaviours.
#include "VnSimHidDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using vn::sim::Bytes;

namespace {

// Members are built in the order they stand: addDevice must put "sim0" in the backend before
// openPath can find it, so handle has to stay last.
struct Opened {
    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidDevice> device = backend.addDevice("sim0", 1, 2, L"S", 0xFF00);
    std::unique_ptr<vn::os::hid::HidDevice> handle = backend.openPath("sim0");

    // No data (0) and a failed read (-1) both come back as empty Bytes; a test that must tell them
    // apart calls handle->read itself.
    Bytes readNow()
    {
        uint8_t buf[64];
        const int n = handle->read(buf, sizeof(buf));
        return n > 0 ? Bytes(buf, buf + n) : Bytes{};
    }
};

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST(SimHidDevice, ScriptRulesAnswerByPrefixAndOnceRulesAreUsedUp)
{
    Opened o;
    o.handle->setNonblocking(1);
    o.device->addScript({0x09, 0x01}, {{0xA1}}, true);
    // The first write uses up the once rule and queues A1; the second matches the shorter prefix
    // 09 and queues A2 and A3.
    o.device->addScript({0x09}, {{0xA2}, {0xA3}});
    const Bytes req{0x09, 0x01, 0x00};
    EXPECT_EQ(o.handle->write(req.data(), req.size()), 3);
    EXPECT_EQ(o.handle->write(req.data(), req.size()), 3);
    EXPECT_EQ(o.readNow(), Bytes{0xA1});
    EXPECT_EQ(o.readNow(), Bytes{0xA2});
    EXPECT_EQ(o.readNow(), Bytes{0xA3});
    EXPECT_EQ(o.readNow(), Bytes{});
    ASSERT_EQ(o.device->writes().size(), 2u);
    EXPECT_EQ(o.device->writes()[0].bytes, req);
}

TEST(SimHidDevice, HandlerGoesFirst)
{
    Opened o;
    o.handle->setNonblocking(1);
    o.device->addScript({0x01}, {{0xBB}});
    // The handler answers 01 + 1 = 02, and the script's BB is not queued after it.
    o.device->setHandler([](const Bytes& r) { return std::vector<Bytes>{{static_cast<uint8_t>(r[0] + 1)}}; });
    const Bytes req{0x01};
    o.handle->write(req.data(), 1);
    EXPECT_EQ(o.readNow(), Bytes{0x02});
    EXPECT_EQ(o.readNow(), Bytes{});
}

TEST(SimHidDevice, DelayDropAndCorrupt)
{
    Opened o;
    o.handle->setNonblocking(1);
    o.device->addScript({0x01}, {{0x01, 0x0F}});
    const Bytes req{0x01};

    o.device->dropNextReplies(1);
    o.handle->write(req.data(), 1);
    EXPECT_EQ(o.device->pendingInput(), 0u);

    // The drop count was used up by the write before. Corruption inverts the last byte, 0F to F0,
    // and leaves the first.
    o.device->corruptNextReplies(1);
    o.handle->write(req.data(), 1);
    EXPECT_EQ(o.readNow(), (Bytes{0x01, 0xF0}));

    o.device->setReplyDelayMs(50);
    // Taken before the write, so the 50 ms delay lies wholly within the measured time; checking
    // just a lower bound tolerates a slow machine.
    const int64_t t0 = nowUs();
    o.handle->write(req.data(), 1);
    EXPECT_EQ(o.readNow(), Bytes{});  // not yet there
    o.handle->setNonblocking(0);       // a blocking read waits for it
    EXPECT_EQ(o.readNow(), (Bytes{0x01, 0x0F}));
    EXPECT_GE(nowUs() - t0, 50000);
}

TEST(SimHidDevice, FailuresAndUnsolicitedReports)
{
    Opened o;
    o.handle->setNonblocking(1);
    o.device->sendReport({0x55});
    EXPECT_EQ(o.readNow(), Bytes{0x55});

    o.device->failWrites(1, L"w-err");
    const Bytes req{0x01};
    EXPECT_EQ(o.handle->write(req.data(), 1), -1);
    EXPECT_EQ(o.handle->error(), L"w-err");
    EXPECT_EQ(o.handle->write(req.data(), 1), 1);
    EXPECT_EQ(o.device->writeCount(), 1u);  // failed writes are not recorded

    o.device->setReadFailure(true, L"r-err");
    uint8_t buf[4];
    EXPECT_EQ(o.handle->read(buf, 4), -1);
    EXPECT_EQ(o.handle->error(), L"r-err");

    o.backend.failOpen("sim0", 1);
    EXPECT_FALSE(o.backend.openPath("sim0"));
    // The handle returned here is a temporary that closes at the end of the statement. With the
    // one in Opened that makes two opens and one close; refused opens do not count.
    EXPECT_TRUE(o.backend.openPath("sim0"));
    EXPECT_FALSE(o.backend.openPath("nope"));
    EXPECT_EQ(o.device->openCount(), 2);
    EXPECT_EQ(o.device->closeCount(), 1);  // the second handle went at once
}
