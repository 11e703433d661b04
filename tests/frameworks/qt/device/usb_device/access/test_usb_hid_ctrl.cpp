/*
 * Drives one HID command channel against a simulated hidraw device and checks it from three sides:
 * the reports the device receives, the lines logged and the callbacks made. Each test builds its
 * channel through the fixture, disturbs it by pausing, closing the ready gate or injecting device
 * faults, then waits on a condition with a time limit, because sending, reading and heartbeats run
 * on the channel's own threads. Where a test needs a final count of writes or failures, it first
 * drops the channel, which joins those threads. Callback results are shared with the test thread
 * under one mutex.
 */
#include "PassThroughFsm.h"
#include "UsbCommonUtils.h"
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "UsbTestLog.h"
#include "VnSimHidDevice.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using vn::sim::Bytes;

namespace {

// This command has a special role: it still goes out while the channel is not ready, and the
// heartbeat sends it as its probe. Tests compare against it to tell such traffic from ordinary
// commands.
const Bytes kStatus = {0x09, 0x01, 0x00, 0x11};

// Uses the steady clock, so a change of the system time during a test cannot shorten or stretch a
// measured window.
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Shortens only the sending pace and the idle sleep. Heartbeat and park window keep their
// defaults, so a test that depends on those has to set them itself.
UsbHidCtrlTiming fastTiming()
{
    UsbHidCtrlTiming t;
    t.sendIntervalMs = 1;
    t.idleSleepMs = 1;
    return t;
}

struct Received {
    quint16 vid;
    quint16 pid;
    std::string sn;
    Bytes data;
};

// Holds the simulated device and the records that the channel's callbacks fill. The callbacks made
// here capture the fixture, so a channel must be gone before the fixture is; a local variable in
// the test body ensures that.
class HidCtrl : public ::testing::Test {
protected:
    // The log prints these ids in decimal: 0x1A2B is 6699 and 0x00C4 is 196, which is what the
    // expected log texts below contain.
    void SetUp() override { device_ = hid_.addDevice("/dev/hidraw9", 0x1A2B, 0x00C4, L"SN-1", 0xFF00); }

    // Builds a channel on the fixture's device. When sn is left out, the channel reports the
    // serial number of the device, SN-1.
    std::shared_ptr<UsbHidCtrl> make(const UsbHidCtrlTiming& timing, const std::string& sn = {})
    {
        auto ctrl = UsbHidCtrlFactory::fromDevice(
            hid_.openPath("/dev/hidraw9"), std::make_shared<PassThroughFsm>(),
            [this](quint16 vid, quint16 pid, std::string s, const char* data, size_t len) {
                // The callback can run on a channel thread while the test thread reads the
                // records.
                std::lock_guard<std::mutex> lock(mutex_);
                // The bytes are copied into the record, so it does not depend on the buffer after
                // the callback returns.
                received_.push_back({vid, pid, s, Bytes(data, data + len)});
            },
            sn, timing);
        // This callback is set only after the channel exists, so tests switch on read or write
        // faults after make() has returned; an earlier failure could go unrecorded.
        ctrl->setFailCallback([this](quint16, quint16, std::string, std::string why) {
            std::lock_guard<std::mutex> lock(mutex_);
            failures_.push_back(why);
        });
        return ctrl;
    }

    // Returns a copy taken under the lock, so the caller can keep and index it while a channel
    // thread adds more.
    std::vector<std::string> failures()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return failures_;
    }
    std::vector<Received> received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Written reports cut to their first n bytes.
    std::vector<Bytes> written(size_t n = 4)
    {
        std::vector<Bytes> out;
        // The cut makes padded 32-byte reports comparable with short commands; min() keeps the end
        // iterator valid for a report shorter than n.
        for (const auto& w : device_->writes())
            out.emplace_back(w.bytes.begin(), w.bytes.begin() + std::min(n, w.bytes.size()));
        return out;
    }

    UsbTestLog log_;
    vn::sim::SimHidBackend hid_;
    std::shared_ptr<vn::sim::SimHidDevice> device_;
    // Guards both failures_ and received_.
    std::mutex mutex_;
    std::vector<std::string> failures_;
    std::vector<Received> received_;
};

}  // namespace

TEST_F(HidCtrl, WritesGoOutAsPaced32ByteReports)
{
    UsbHidCtrlTiming t;  // production pacing: 20 ms
    t.idleSleepMs = 1;
    auto ctrl = make(t);
    EXPECT_EQ(ctrl->getSn(), "SN-1");  // taken from the device
    for (quint8 i = 1; i <= 6; ++i) {
        // The lengths run 5, 10 and so on up to 30, and each command is filled with its own
        // number, so a report shows which command it carries and where its padding starts.
        Bytes cmd(i * 5 > 32 ? 32 : i * 5, i);
        ASSERT_EQ(ctrl->push(cmd.data(), static_cast<quint32>(cmd.size())), 0);
    }
    ASSERT_TRUE(device_->waitForWrites(6, 10000));
    const auto writes = device_->writes();
    for (size_t i = 0; i < writes.size(); ++i) {
        ASSERT_EQ(writes[i].bytes.size(), 32u);
        // Report 0 must hold five bytes of 1 followed by 27 zeros, report 1 ten bytes of 2
        // followed by 22 zeros.
        const size_t len = std::min<size_t>((i + 1) * 5, 32);
        for (size_t k = 0; k < 32; ++k)
            EXPECT_EQ(writes[i].bytes[k], k < len ? i + 1 : 0) << "report " << i << " byte " << k;
        if (i > 0) {
            // The times are in microseconds, so 20000 is the 20 ms pacing. Only a lower bound is
            // checked, since a busy machine may stretch a gap.
            EXPECT_GE(writes[i].timeUs - writes[i - 1].timeUs, 20000) << "gap before report " << i;
        }
    }
}

// A queued command may be 1 to 32 bytes long, and both ends of that range are tried along with the
// lengths just outside it.
TEST_F(HidCtrl, PushLengthLimits)
{
    auto ctrl = make(fastTiming());
    Bytes buf(33, 1);
    EXPECT_EQ(ctrl->push(buf.data(), 0), -1);
    EXPECT_EQ(ctrl->push(buf.data(), 33), -1);
    EXPECT_TRUE(log_.contains("length is err:0"));
    EXPECT_TRUE(log_.contains("length is err:33"));
    // The length 4 passes the length check, so the null pointer is refused at the copy and leaves
    // a different log line.
    EXPECT_EQ(ctrl->push(nullptr, 4), -1);
    EXPECT_TRUE(log_.contains("failed to copy HID command"));
    EXPECT_EQ(ctrl->push(buf.data(), 1), 0);
    EXPECT_EQ(ctrl->push(buf.data(), 32), 0);
    EXPECT_TRUE(device_->waitForWrites(2, 5000));
    // A synchronous write checks the length itself and logs its own text. On success it returns
    // the size of the padded report, 32, and not the 4 bytes passed in.
    EXPECT_EQ(ctrl->beginExchange().write(buf.data(), 33), -1);
    EXPECT_TRUE(log_.contains("length is over"));
    EXPECT_EQ(ctrl->beginExchange().write(buf.data(), 4), 32);
}

TEST_F(HidCtrl, FullQueueDropsOnlyTheOldest)
{
    auto ctrl = make(fastTiming());
    // With sending paused nothing leaves the queue, so the number of pending commands is exactly
    // the number pushed.
    ctrl->setPause(true);
    // The number is spread over two bytes because 256 does not fit in one: command 256 becomes 01
    // 00 01 and stays distinct from command 0, which is 01 00 00.
    auto cmd = [](int i) { return Bytes{0x01, static_cast<uint8_t>(i & 0xFF), static_cast<uint8_t>(i >> 8)}; };
    for (int i = 0; i < 256; ++i) {
        const Bytes c = cmd(i);
        ASSERT_EQ(ctrl->push(c.data(), 3), 0) << i;
    }
    EXPECT_FALSE(log_.contains("[HID][Queue] overflow"));
    const Bytes extra = cmd(256);
    // The push that overflows still succeeds; the command that is lost is number 0, and the queue
    // stays at 256.
    EXPECT_EQ(ctrl->push(extra.data(), 3), 0);
    EXPECT_EQ(log_.count("[HID][Queue] overflow, drop oldest, pending=256, vid=6699, pid=196"), 1);
    ctrl->setPause(false);
    ASSERT_TRUE(device_->waitForWrites(256, 20000));
    ctrl.reset();  // joins the threads: nothing more is written
    const auto w = written(3);
    ASSERT_EQ(w.size(), 256u);
    EXPECT_EQ(w.front(), cmd(1));
    EXPECT_EQ(w.back(), cmd(256));
    // Command 0 is gone, so write i carries command i + 1; checking each one shows that the order
    // survived and nothing else was lost.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(w[i], cmd(i + 1));
}

// Follows commands through the ready gate. While it is closed, queued and newly pushed commands
// are parked, the status command passes, and synchronous writes of other commands are refused.
// Opening it releases the parked ones, oldest first.
TEST_F(HidCtrl, ReadyGateParksThenReleasesInOrder)
{
    UsbHidCtrlTiming t = fastTiming();
    t.parkWindowMs = 300;
    // The wait for the end of the window counts from here, before the channel exists, and adds 20
    // ms of margin.
    const int64_t before = steadyMs();
    auto ctrl = make(t);
    const Bytes x1{0x02, 1}, q1{0x02, 2}, p1{0x02, 3}, p2{0x02, 4};
    ASSERT_EQ(ctrl->push(x1.data(), 2), 0);  // the gate starts open
    ASSERT_TRUE(device_->waitForWrites(1, 5000));

    // The pause keeps q1 in the send queue, so closing the gate finds it there unsent.
    ctrl->setPause(true);
    ASSERT_EQ(ctrl->push(q1.data(), 2), 0);
    ctrl->setHidReady(false);  // q1 goes back to the parked list
    EXPECT_EQ(ctrl->getHealth(), 0);
    EXPECT_EQ(ctrl->push(p1.data(), 2), 0);  // parked inside the window
    EXPECT_EQ(ctrl->push(kStatus.data(), 4), 0);
    ctrl->setPause(false);
    // The second write is the status command although q1 and p1 were pushed before it, which shows
    // that it does not wait behind parked commands.
    ASSERT_TRUE(device_->waitForWrites(2, 5000));
    EXPECT_EQ(written()[1], kStatus);
    // The line gives the result of a write that the device has already seen, so it may appear a
    // moment later and has to be awaited.
    EXPECT_TRUE(vn::test::waitUntil([&] { return log_.contains("[HID][Ready][TX] writeRet=32, cmd=09010011"); }, 5000));
    // A synchronous caller needs its result at once, so this command is refused with -1 and not
    // parked, even inside the window.
    EXPECT_EQ(ctrl->beginExchange().write(p2.data(), 2), -1);
    EXPECT_TRUE(log_.contains("HID command blocked before ready: 0204"));

    ASSERT_TRUE(vn::test::waitUntil([&] { return steadyMs() - before > t.parkWindowMs + 20; }, 5000));
    EXPECT_EQ(ctrl->push(p2.data(), 2), -1);  // the window is over
    // The two pending commands are q1 and p1. The end of the window stops new commands from being
    // parked but does not discard those already held.
    EXPECT_TRUE(log_.contains("[HID][Guard] not ready, push rejected, vid=6699, pid=196, sn=SN-1, pending=2, rejectedTotal=1"));

    ctrl->setHidReady(true);
    EXPECT_EQ(ctrl->getHealth(), 1);
    // Four writes in all: x1, the status command, q1 and p1. Both attempts with p2 were refused,
    // so it must not appear.
    ASSERT_TRUE(device_->waitForWrites(4, 5000));
    ctrl.reset();
    const auto w = written(2);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[2], q1);
    EXPECT_EQ(w[3], p1);
}

TEST_F(HidCtrl, FailedChannelStaysFailedAndLogsRejectionsQuietly)
{
    auto ctrl = make(fastTiming());
    ctrl->markStaleForRebuild();
    // Reporting ready must not revive a failed channel: health stays at 2 and does not become 1.
    ctrl->setHidReady(true);
    EXPECT_EQ(ctrl->getHealth(), 2);
    EXPECT_FALSE(ctrl->isHealthy());
    const Bytes c{0x03};
    EXPECT_EQ(ctrl->push(c.data(), 1), -1);
    EXPECT_EQ(ctrl->push(c.data(), 1), -1);
    // Two pushes are refused but only one line is logged, so a caller that keeps pushing does not
    // flood the log.
    EXPECT_EQ(log_.count("[HID][Guard] push rejected, channel failed"), 1);
    EXPECT_TRUE(log_.contains("rejectedTotal=1"));
    EXPECT_TRUE(failures().empty());  // a stale mark calls nobody
}

// The device has no scripted answer here, so each probe goes unanswered. The third miss in a row
// fails the channel, and the failure is reported a single time.
TEST_F(HidCtrl, ThreeUnansweredHeartbeatsFailTheChannelOnce)
{
    UsbHidCtrlTiming t = fastTiming();
    // All the heartbeat times are cut to milliseconds, so that three rounds of silence and waiting
    // end well inside the 10 s limit.
    t.heartbeatTickMs = 5;
    t.heartbeatCheckMs = 40;
    t.heartbeatSilenceMs = 80;
    t.probeWaitMs = 40;
    auto ctrl = make(t);
    ctrl->setHidReady(true);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !failures().empty(); }, 10000));
    // Joining the threads first makes the counts below final; a late fourth probe or second
    // failure would otherwise escape them.
    ctrl.reset();
    const auto f = failures();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NE(f[0].find("heartbeat: no response, silentMs="), std::string::npos) << f[0];
    EXPECT_NE(f[0].find(", misses=3"), std::string::npos) << f[0];
    EXPECT_EQ(written(), (std::vector<Bytes>{kStatus, kStatus, kStatus}));
    // The first two misses are logged as warnings on the way; the third is reported through the
    // fail callback instead.
    EXPECT_EQ(log_.count("[HID][Heartbeat] no response"), 2);
    EXPECT_TRUE(log_.contains("miss=2/3"));
    EXPECT_EQ(log_.count("[HID][Heartbeat][TX] writeRet=32"), 3);
}

TEST_F(HidCtrl, AnsweredHeartbeatKeepsTheChannel)
{
    UsbHidCtrlTiming t = fastTiming();
    t.heartbeatTickMs = 5;
    t.heartbeatCheckMs = 40;
    t.heartbeatSilenceMs = 80;
    t.probeWaitMs = 40;
    // The scripted answer repeats the four bytes of the probe and adds one byte of its own, giving
    // the five bytes expected in the log.
    device_->addScript(kStatus, {Bytes{0x09, 0x01, 0x00, 0x11, 0x20}});
    // Losing the first answer forces one miss, so the test covers recovery and not just a
    // heartbeat that never failed.
    device_->dropNextReplies(1);
    auto ctrl = make(t);
    ctrl->setHidReady(true);
    ASSERT_TRUE(vn::test::waitUntil([&] { return log_.contains("[HID][Heartbeat] responded after 1 miss"); }, 10000));
    EXPECT_TRUE(log_.contains("[HID][Ready][RX] length=5, data=0901001120"));
    EXPECT_EQ(ctrl->getHealth(), 1);
    ctrl.reset();
    EXPECT_TRUE(failures().empty());
}

TEST_F(HidCtrl, PausedChannelNeitherProbesNorCountsMisses)
{
    UsbHidCtrlTiming t = fastTiming();
    t.heartbeatTickMs = 5;
    t.heartbeatCheckMs = 40;
    t.heartbeatSilenceMs = 80;
    t.probeWaitMs = 40;
    auto ctrl = make(t);
    ctrl->setPause(true);
    ctrl->setHidReady(true);

    // An unpaused channel with the same timing: once its heartbeat has failed it, the
    // paused one has been silent for as long.
    auto otherDevice = hid_.addDevice("/dev/hidraw8", 0x1A2B, 0x00C5, L"SN-2", 0xFF00);
    // Declared before the channel whose callback sets it, so it outlives that channel.
    std::atomic<bool> otherFailed{false};
    // The helper make() is tied to /dev/hidraw9, so the second channel is built directly.
    auto other = UsbHidCtrlFactory::fromDevice(
        hid_.openPath("/dev/hidraw8"), std::make_shared<PassThroughFsm>(),
        [](quint16, quint16, std::string, const char*, size_t) {}, {}, t);
    other->setFailCallback([&](quint16, quint16, std::string, std::string) { otherFailed = true; });
    other->setHidReady(true);
    ASSERT_TRUE(vn::test::waitUntil([&] { return otherFailed.load(); }, 10000));
    EXPECT_FALSE(otherDevice->writes().empty());

    EXPECT_TRUE(device_->writes().empty());
    EXPECT_TRUE(failures().empty());
    EXPECT_EQ(ctrl->getHealth(), 1);
    // The other channel logs pid=197, so a line with pid=196 could only come from the paused one.
    for (const auto& line : log_.lines())
        EXPECT_EQ(line.text.find("vid=6699, pid=196"), std::string::npos) << line.text;

    // Resumed, the silent channel is probed again.
    ctrl->setPause(false);
    EXPECT_TRUE(vn::test::waitUntil(
        [&] { return log_.contains("[HID][Heartbeat][TX] writeRet=32, vid=6699, pid=196"); }, 10000));
}

TEST_F(HidCtrl, UpgradeModeRecordsIoErrorsInsteadOfFailing)
{
    auto ctrl = make(fastTiming());
    ctrl->setUpgrade(true);
    device_->failWrites(-1);
    const Bytes c{0x04, 0x01};
    // The push only queues the command, so it returns 0 even though the write is going to fail.
    ASSERT_EQ(ctrl->push(c.data(), 2), 0);
    // The time is kept before the line is logged: await both.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            return ctrl->upgradeIoBrokenMs() != 0 &&
                   log_.contains("[HID][Health] io error during upgrade, ignored, vid=6699, pid=196, "
                                 "why=write:simulated write error");
        },
        5000));
    EXPECT_TRUE(failures().empty());
    EXPECT_TRUE(ctrl->isHealthy());
    // Switching upgrade mode on again clears the recorded time, so an error from an earlier
    // upgrade is not taken for one in the next.
    ctrl->setUpgrade(true);
    EXPECT_EQ(ctrl->upgradeIoBrokenMs(), 0);
}

TEST_F(HidCtrl, WriteErrorFailsTheChannelWithoutLoggingThePayload)
{
    auto ctrl = make(fastTiming());
    device_->failWrites(-1);
    // A network command carrying a key: only its head may reach the log.
    const Bytes secret{0x09, 0x23, 0x04, 0x01, 'S', 'E', 'C', 'R', 'E', 'T', 'P', 'W'};
    ASSERT_EQ(ctrl->push(secret.data(), static_cast<quint32>(secret.size())), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !failures().empty(); }, 5000));
    EXPECT_EQ(failures()[0], "write:simulated write error");
    EXPECT_TRUE(log_.contains("Hid write error: simulated write error, vid=6699, pid=196, sn=SN-1, length=12"));
    // The first four bytes are the head that may be logged; the dump covers the eight payload
    // bytes after it.
    const std::string hex = UsbCommonUtils::hexDump(secret.data() + 4, 8);
    // Every line is searched, not just the error line, since any log call that sees the command
    // could print it.
    for (const auto& line : log_.lines())
        EXPECT_EQ(line.text.find(hex), std::string::npos) << line.text;
    EXPECT_EQ(ctrl->getHealth(), 2);
    EXPECT_EQ(ctrl->beginExchange().write(secret.data(), 4), -1);  // still reaches the device, which fails
    // The second write error does not call the fail callback again.
    EXPECT_EQ(failures().size(), 1u);
}

TEST_F(HidCtrl, ChannelWhoseReaderEndedRefusesCommands)
{
    auto ctrl = make(fastTiming());
    // Upgrade mode keeps the read error from failing the channel. That leaves a channel that is
    // healthy but has no reader, so the refusal below has to come from the reader check and not
    // from the failed state.
    ctrl->setUpgrade(true);
    device_->setReadFailure(true);
    ASSERT_TRUE(vn::test::waitUntil([&] { return ctrl->isReaderStopped(); }, 5000));
    EXPECT_TRUE(failures().empty());
    EXPECT_TRUE(ctrl->isHealthy());
    EXPECT_NE(ctrl->upgradeIoBrokenMs(), 0);
    const Bytes c{0x05};
    EXPECT_EQ(ctrl->push(c.data(), 1), -1);
    EXPECT_TRUE(log_.contains("[HID][Guard] push rejected, reader stopped"));
}

TEST_F(HidCtrl, ReadErrorFailsTheChannel)
{
    auto ctrl = make(fastTiming());
    device_->setReadFailure(true, L"gone");
    ASSERT_TRUE(vn::test::waitUntil([&] { return !failures().empty(); }, 5000));
    EXPECT_EQ(failures()[0], "read:gone");
    EXPECT_TRUE(log_.contains("Hid read error: gone"));
    EXPECT_EQ(ctrl->getHealth(), 2);
}

TEST_F(HidCtrl, MarkFailedActsOnce)
{
    auto ctrl = make(fastTiming());
    // The pause holds all three commands in the queue, which gives the droppedCmds=3 expected in
    // the log.
    ctrl->setPause(true);
    const Bytes c{0x06};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ctrl->push(c.data(), 1), 0);
    ctrl->markFailed("first");
    ctrl->markFailed("second");
    // The callback runs before markFailed() returns, so no wait is needed. The first reason is
    // kept and the second call adds neither a callback nor a log line.
    EXPECT_EQ(failures(), (std::vector<std::string>{"first"}));
    EXPECT_EQ(log_.count("[HID][Health] failed vid=6699, pid=196, sn=SN-1, droppedCmds=3, why=first"), 1);
    EXPECT_EQ(log_.count("[HID][Health] failed"), 1);
}

TEST_F(HidCtrl, CompleteMessagesReachTheDataCallback)
{
    // A serial number passed in takes precedence over the device's own SN-1.
    auto ctrl = make(fastTiming(), "GIVEN");
    EXPECT_EQ(ctrl->getSn(), "GIVEN");
    device_->sendReport({0xEE, 1});           // more needed: no callback
    device_->sendReport({0xEF, 1});           // rejected: no callback
    device_->sendReport({0x09, 0x01, 0x00});  // 3 bytes: not logged as a status reply
    device_->sendReport({0x09, 0x44, 0x01, 0x03, 0x7F});  // object tracking: traced
    // Four reports are sent but only the last two are complete messages, so exactly two records
    // are expected.
    ASSERT_TRUE(vn::test::waitUntil([&] { return received().size() == 2; }, 5000));
    const auto r = received();
    EXPECT_EQ(r[0].vid, 0x1A2B);
    EXPECT_EQ(r[0].pid, 0x00C4);
    EXPECT_EQ(r[0].sn, "GIVEN");
    EXPECT_EQ(r[0].data, (Bytes{0x09, 0x01, 0x00}));
    EXPECT_EQ(r[1].data, (Bytes{0x09, 0x44, 0x01, 0x03, 0x7F}));
    EXPECT_FALSE(log_.contains("[HID][Ready][RX]"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return log_.contains("[VizaLatency] stage=hid.read.callback"); }, 5000));
    EXPECT_TRUE(log_.contains(" readLen=5 packetLen=5 "));
    EXPECT_TRUE(log_.contains(" raw=094401037f"));

    // A synchronous request hands on a message that was not its reply.
    const Bytes other{0x09, 0x02, 0x00, 0x01};
    ctrl->beginExchange().notifyDataRecv(other.data(), other.size());
    // The message reaches the callback before notifyDataRecv() returns, so it can be checked
    // straight away.
    EXPECT_EQ(received().back().data, other);
}

TEST_F(HidCtrl, PausedReaderLeavesReportsToSynchronousReads)
{
    auto ctrl = make(fastTiming());
    {
        // The exchange pauses the channel for as long as it lives; the inner block ends it.
        auto ex = ctrl->beginExchange();
        ASSERT_TRUE(ctrl->getPause());
        device_->sendReport({0x09, 0x01, 0x00, 0x11, 0x20});
        quint8 buf[32] = {};
        // The report stays pending at the device because the paused reader leaves it there;
        // without the pause the reader could take it first.
        ASSERT_TRUE(vn::test::waitUntil([&] { return device_->pendingInput() == 1; }, 1000));
        // The result is the length of the report, 5, not the size of the buffer.
        EXPECT_EQ(ex.read(buf, 32), 5);
        EXPECT_EQ(buf[4], 0x20);
        EXPECT_EQ(ex.read(nullptr, 32), -1);
        EXPECT_TRUE(received().empty());
    }
    EXPECT_FALSE(ctrl->getPause());  // the exchange gives back the previous state
}

TEST_F(HidCtrl, DestructionIsPrompt)
{
    UsbHidCtrlTiming t;  // production sleeps
    {
        auto ctrl = make(t);
        // Teardown has to end the paused threads within a second even with the default sleeps.
        ctrl->setPause(true);
        const auto t0 = std::chrono::steady_clock::now();
        ctrl.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    }
    // While the heartbeat waits for an answer.
    t.heartbeatTickMs = 5;
    t.heartbeatCheckMs = 10;
    t.heartbeatSilenceMs = 20;
    // The wait for an answer is 60 s against a limit of 1 s, so the test passes only if
    // destruction interrupts that wait.
    t.probeWaitMs = 60000;
    auto ctrl = make(t);
    ctrl->setHidReady(true);
    // Nothing was pushed, so the first write is the probe; from then on the heartbeat is waiting
    // for its answer.
    ASSERT_TRUE(device_->waitForWrites(1, 5000));
    const auto t0 = std::chrono::steady_clock::now();
    ctrl.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    // One close for each of the two channels made in this test.
    EXPECT_EQ(device_->closeCount(), 2);
    EXPECT_TRUE(log_.contains("[HID][Health] hid_dispose_done, vid=6699, pid=196, sn=SN-1"));
}

TEST_F(HidCtrl, ClosedChannelNeitherSendsNorReadsWhileOthersStillHoldIt)
{
    auto ctrl = make(fastTiming());
    // The second owner keeps the object alive, so the effects of close() can be told apart from
    // those of destruction.
    auto other = ctrl;
    ASSERT_EQ(ctrl->push(kStatus.data(), 4), 0);
    ASSERT_TRUE(device_->waitForWrites(1, 5000));
    ctrl->close();
    EXPECT_TRUE(ctrl->isClosed());
    EXPECT_TRUE(ctrl->isReaderStopped());
    EXPECT_EQ(ctrl->push(kStatus.data(), 4), -1);
    {
        auto exchange = ctrl->beginExchange();
        quint8 buffer[32] = {};
        EXPECT_EQ(exchange.write(kStatus.data(), 4), -1);
        EXPECT_EQ(exchange.read(buffer, sizeof(buffer)), -1);
    }
    // A report that arrives now stays unread: no thread of the channel is left.
    device_->sendReport(kStatus);
    // Closing twice is allowed and changes nothing. The single write counted below is the one sent
    // before the first close.
    ctrl->close();
    EXPECT_EQ(device_->writeCount(), 1u);
    EXPECT_EQ(device_->pendingInput(), 1u);
    EXPECT_TRUE(received().empty());
    // The device itself closes with the last owner.
    EXPECT_EQ(device_->closeCount(), 0);
    ctrl.reset();
    other.reset();
    EXPECT_EQ(device_->closeCount(), 1);
}

// The fail callback runs on the read thread and drops the last reference there. Destroying the
// channel on that thread would make it join itself, so the teardown has to happen on another
// thread.
TEST_F(HidCtrl, LastOwnerOnTheReadThreadDoesNotFreeTheChannelThere)
{
    std::mutex holderMutex;
    auto holder = make(fastTiming());
    std::atomic<std::thread::id> callbackThread{};
    holder->setFailCallback([&](quint16, quint16, std::string, std::string) {
        callbackThread = std::this_thread::get_id();
        std::shared_ptr<UsbHidCtrl> last;
        {
            // The pointer is moved out under the lock and released after it, so holderMutex is not
            // held while the channel goes away.
            std::lock_guard<std::mutex> lock(holderMutex);
            last = std::move(holder);
        }
        last.reset();  // the last owner lets go on the read thread
    });
    device_->setReadFailure(true);
    // No owner is left to join the threads through, so the log line is the sign that teardown has
    // finished.
    ASSERT_TRUE(vn::test::waitUntil([&] { return log_.contains("hid_dispose_done"); }, 5000));
    const UsbLogLine start = log_.first("hid_dispose_start");
    // The disposal must run neither on the read thread nor on the thread of this test.
    EXPECT_NE(start.thread, callbackThread.load());
    EXPECT_NE(start.thread, std::this_thread::get_id());
    EXPECT_FALSE(log_.contains("join failed"));
    EXPECT_EQ(device_->closeCount(), 1);
}

TEST_F(HidCtrl, WorksThroughTheLinkInterface)
{
    auto ctrl = make(fastTiming());
    // The channel converts to the link interface, and lock() shares ownership of the same object,
    // so link and ctrl act on one channel.
    std::weak_ptr<VnDeviceLink> weak = ctrl;
    auto link = weak.lock();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->state(), VnDeviceLink::State::Open);
    // An open link counts as unconfirmed until the device is reported ready.
    EXPECT_EQ(link->health(), VnDeviceLink::Health::Unconfirmed);
    ctrl->setHidReady(true);
    EXPECT_EQ(link->health(), VnDeviceLink::Health::Ready);

    const Bytes cmd{0x09, 0x02, 0x00, 0x01, 0x05};
    ASSERT_EQ(link->send(cmd.data(), static_cast<quint32>(cmd.size())), 0);
    ASSERT_TRUE(device_->waitForWrites(1, 5000));
    EXPECT_EQ(written(5)[0], cmd);

    // The new callback takes over from the one the channel was made with.
    std::mutex m;
    std::vector<Bytes> got;
    link->setReceiveCallback([&](const std::uint8_t* data, size_t len) {
        std::lock_guard<std::mutex> lock(m);
        got.emplace_back(data, data + len);
    });
    device_->sendReport({0x09, 0x02, 0x00, 0x01, 0x07});
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return !got.empty();
        },
        5000));
    EXPECT_EQ(got[0], (Bytes{0x09, 0x02, 0x00, 0x01, 0x07}));
    // The callback given at creation is replaced, not called alongside the new one.
    EXPECT_TRUE(received().empty());

    device_->setReadFailure(true, L"gone");
    // A read error ends the link as well: it becomes closed and failed, and sending is refused
    // from then on.
    ASSERT_TRUE(vn::test::waitUntil([&] { return link->state() == VnDeviceLink::State::Closed; }, 5000));
    EXPECT_EQ(link->health(), VnDeviceLink::Health::Failed);
    EXPECT_EQ(link->send(cmd.data(), static_cast<quint32>(cmd.size())), -1);
}
