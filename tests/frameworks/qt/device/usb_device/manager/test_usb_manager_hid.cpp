// HID channels of the manager (one cached channel for racing callers, a detach during
// the open, the loss and rebuild timeline on a manual clock, release of a failed channel
// off its own threads) and the routing of received messages (camera messages, the
// latency trace, remote key reports with long press, repeats and give-up).
#include "ManagerRig.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using rig::kCamPid;
using rig::kVid;

namespace {

// Opens through the real factory (or fails on demand) and wraps each channel so the
// test sees on which thread its last reference went.
struct Opener {
    // Checked after the call is counted and the hook has run, so a refused open still shows up in
    // calls.
    std::atomic<bool> fail{false};
    std::atomic<int> calls{0};
    // Runs on the opening thread before the real open. It is a plain std::function, so set or
    // clear it only while no open can be running.
    std::function<void()> during;
    // Guards releasedOn and releasedOnChannelThread, which are written on whichever thread drops
    // the last reference.
    std::mutex mutex;
    QThread* releasedOn = nullptr;
    bool releasedOnChannelThread = false;
    // Raised last in the deleter, so a test that sees the count also knows the two fields above
    // are set and the wrapper has let go of the real channel.
    std::atomic<int> released{0};

    // The returned function and each wrapped channel's deleter capture this, so the Opener must
    // outlive the rig and every channel it handed out. The tests declare it before the rig for
    // that reason.
    UsbDeviceManager::HidOpener fn()
    {
        return [this](quint16 vid, quint16 pid, std::string key, quint16 usage, std::shared_ptr<VnHidCmdRecvFsm> fsm,
                      HidDataCallback cb, bool bySerial) -> std::shared_ptr<UsbHidCtrl> {
            ++calls;
            if (during)
                during();
            if (fail)
                return nullptr;
            auto inner = UsbHidCtrlFactory::createOne(vid, pid, key, usage, fsm, cb, bySerial);
            if (!inner)
                return nullptr;
            UsbHidCtrl* raw = inner.get();
            // The wrapper points at the same object but owns it only through the captured inner
            // pointer. The deleter therefore never deletes p; it records the thread and then drops
            // inner. It is mutable because reset() changes the capture.
            return std::shared_ptr<UsbHidCtrl>(raw, [this, inner](UsbHidCtrl* p) mutable {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    releasedOn = QThread::currentThread();
                    // Has to be asked before inner.reset(), which may destroy the object p points
                    // to.
                    releasedOnChannelThread = p->isChannelThread();
                }
                // Done outside the lock, so tearing down the channel never runs with the mutex
                // held.
                inner.reset();
                ++released;
            });
        };
    }
};

// Looks up the manager's own record by serial number. An unknown serial gives a
// default-constructed device, not an error.
VnUsbDevice registered(rig::Rig& r, const std::string& serial)
{
    for (const VnUsbDevice& d : r.manager().getVnUsbDevices()) {
        if (d.serialNumber == serial)
            return d;
    }
    return {};
}

std::vector<char> bytes(std::initializer_list<int> list)
{
    // The list holds ints, so values such as 0xAB can be written without a narrowing error; the
    // range constructor converts each one to char.
    return std::vector<char>(list.begin(), list.end());
}

void sendFromThread(rig::Rig& r, quint16 pid, const std::string& sn, const std::vector<char>& data)
{
    // Joining before the return keeps data alive for the whole call. It does not mean the message
    // has been delivered: the recorder sees it later, so callers wait for the count.
    std::thread([&] { r.manager().onHidDataRecv(kVid, pid, sn, data.data(), data.size()); }).join();
}

}  // namespace

TEST(UsbManagerHid, TwoThreadsGetOneCachedChannel)
{
    Opener opener;
    std::atomic<int> inside{0};
    // Each open waits until both are inside, so neither thread can find the other's channel
    // already cached. The 2000 ms limit keeps the test from hanging if only one call gets here.
    opener.during = [&] {
        ++inside;
        vn::test::waitUntil([&] { return inside.load() >= 2; }, 2000);  // both open at once
    };
    rig::Rig r({}, opener.fn());
    r.plugCamera(kCamPid, "A", 1, false);
    r.manager().onRefreshDevices();
    const VnUsbDevice cam = registered(r, "A");
    std::shared_ptr<UsbHidCtrl> a;
    std::shared_ptr<UsbHidCtrl> b;
    std::thread t1([&] { a = r.manager().getUsbHidCtrl(cam); });
    std::thread t2([&] { b = r.manager().getUsbHidCtrl(cam); });
    t1.join();
    t2.join();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Both threads really opened a channel, yet both received the same one, so the second had to
    // be dropped.
    EXPECT_EQ(opener.calls.load(), 2);
    EXPECT_EQ(opener.released.load(), 1);  // the loser
    opener.during = nullptr;
    // With the hook cleared, a later request is answered from the cache and the call count stays
    // at 2.
    EXPECT_EQ(r.manager().getUsbHidCtrl(cam), a);
    EXPECT_EQ(opener.calls.load(), 2);
}

TEST(UsbManagerHid, DetachDuringTheOpenDiscardsTheChannel)
{
    Opener opener;
    // The hook needs the rig, but the rig's constructor needs the opener, so the pointer is filled
    // in once the rig exists and before any open.
    rig::Rig* rp = nullptr;
    opener.during = [&] {
        // calls is raised before the hook runs, so 1 means the first open; a later one would not
        // unplug again.
        if (opener.calls.load() == 1) {
            rp->usb->unplug(kVid, kCamPid, "D");  // the HID interface is still there to open
            // The refresh completes inside the open, so the manager has already processed the
            // detach when the opened channel comes back to it.
            rp->manager().onRefreshDevices();
        }
    };
    vn::test::LogCapture log;
    rig::Rig r({}, opener.fn());
    rp = &r;
    r.plugCamera(kCamPid, "D", 2, false);
    r.manager().onRefreshDevices();
    const VnUsbDevice cam = registered(r, "D");
    std::shared_ptr<UsbHidCtrl> got;
    std::thread([&] { got = r.manager().getUsbHidCtrl(cam); }).join();
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(log.count("getUsbHidCtrl: device detached during createOne, discard, vid=", QtWarningMsg), 1);
    // One release proves that a channel was opened and then thrown away; a failed open would also
    // give null but release nothing.
    EXPECT_EQ(opener.released.load(), 1);
    opener.during = nullptr;
    EXPECT_EQ(r.manager().getUsbHidCtrl(cam), nullptr);
}

// A channel that others still hold (an upgrade session, the controlled camera) stops
// with the manager: its threads are joined and it sends nothing more.
TEST(UsbManagerHid, ChannelsHeldElsewhereCloseWithTheManager)
{
    // Declared outside the block, so this reference and the simulated device survive the rig and
    // can be examined afterwards.
    std::shared_ptr<UsbHidCtrl> held;
    std::shared_ptr<vn::sim::SimHidDevice> device;
    {
        rig::Rig r;
        device = r.plugCamera(kCamPid, "H", 4, false);
        r.manager().onRefreshDevices();
        held = r.manager().getUsbHidCtrl(registered(r, "H"));
        ASSERT_NE(held, nullptr);
        EXPECT_FALSE(held->isClosed());
    }
    EXPECT_TRUE(held->isClosed());
    EXPECT_TRUE(held->isReaderStopped());
    // Taken after the manager is gone, so the final comparison covers just the two sends below.
    const size_t before = device->writeCount();
    const quint8 status[4] = {0x09, 0x01, 0x00, 0x11};
    EXPECT_EQ(held->push(status, 4), -1);
    // The exchange path is tried as well as push(), since both can send; each must refuse with -1.
    EXPECT_EQ(held->beginExchange().write(status, 4), -1);
    EXPECT_EQ(device->writeCount(), before);
}

TEST(UsbManagerHid, FailedChannelGoesOnAPoolThread)
{
    Opener opener;
    rig::Rig r({}, opener.fn());
    auto device = r.plugCamera(kCamPid, "F", 3, false);
    r.manager().onRefreshDevices();
    const VnUsbDevice cam = registered(r, "F");
    // The returned pointer is a temporary that dies with this statement. If the test kept it, the
    // failure would not drop the last reference.
    ASSERT_NE(r.manager().getUsbHidCtrl(cam), nullptr);  // only the cache keeps it
    // Set before the failure is triggered, so a rebuild attempt cannot open a second channel and
    // disturb the release count.
    opener.fail = true;
    device->setReadFailure(true);  // the read thread marks the channel failed
    ASSERT_TRUE(vn::test::waitUntil([&] { return opener.released.load() == 1; }));
    std::lock_guard<std::mutex> lock(opener.mutex);
    EXPECT_FALSE(opener.releasedOnChannelThread);
    // Together with the check above, this rules out both the channel's own threads and the test's
    // thread as the place of release.
    EXPECT_NE(opener.releasedOn, QThread::currentThread());
    EXPECT_EQ(r.recorder().count("hidLost"), 1);
}

// Runs the manager on a manual clock, so rebuild attempts happen only when a test advances time
// and their delays can be checked to the millisecond.
class Rebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<rig::Rig>(clock_.clock(), opener_.fn());
        rig_->plugCamera(kCamPid, "T", 4, false);
        rig_->manager().onRefreshDevices();
        cam_ = registered(*rig_, "T");
    }
    // The rig goes first, while the clock and the opener it uses still exist. The member order
    // below gives the same sequence.
    void TearDown() override { rig_.reset(); }

    // The channel fails on a thread of its own; the rebuild timer is armed afterwards.
    void lose(const std::shared_ptr<UsbHidCtrl>& ch, int lostBefore)
    {
        // Read before the loss, so timers already pending are not mistaken for the one this loss
        // arms.
        const int armed = clock_.pendingTimers();
        std::thread([ch] { ch->markFailed("read:gone"); }).join();
        ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("hidLost") == lostBefore + 1; }));
        // The lost event alone is not enough to go on: advancing the clock before the timer is
        // armed would shift every delay measured afterwards.
        ASSERT_TRUE(vn::test::waitUntil([&] { return clock_.pendingTimers() > armed; }));
    }
    // Advances to just before the next attempt, then onto it; true when the attempt
    // ran exactly then.
    bool attemptAfter(int ms)
    {
        const int before = opener_.calls.load();
        // For ms = 200 this moves 199 ms, where any open means the attempt came too early, and the
        // last millisecond must then trigger it.
        clock_.advance(ms - 1);
        if (opener_.calls.load() != before)
            return false;
        clock_.advance(1);
        // Compared with > because one attempt may call the opener several times. There is no wait,
        // so this relies on the attempt running inside advance().
        return opener_.calls.load() > before;
    }

    vn::test::LogCapture log_;  // outlives the manager and its threads
    vn::ManualClock clock_{1'000'000};
    Opener opener_;
    std::unique_ptr<rig::Rig> rig_;
    VnUsbDevice cam_;
};

TEST_F(Rebuild, LossGivesTheTimelineAndReattachRebuildsAtOnce)
{
    vn::test::LogCapture& log = log_;
    log.clear();
    auto ch = rig_->manager().getUsbHidCtrl(cam_);
    ASSERT_NE(ch, nullptr);
    // Set before the loss so that the rebuild attempts fail and the whole retry schedule plays
    // out.
    opener_.fail = true;
    lose(ch, 0);
    const auto lost = rig_->recorder().events();
    EXPECT_TRUE(log.contains("[HID][Health] channel lost, vid=" + QString::number(kVid) +
                             " pid=" + QString::number(kCamPid) + " sn=\"T\" reason=\"read:gone\" failStreak=1"));
    // Ordinary callers get nothing while the channel is lost, and nothing is opened.
    const int calls = opener_.calls.load();
    EXPECT_EQ(rig_->manager().getUsbHidCtrl(cam_), nullptr);
    EXPECT_EQ(opener_.calls.load(), calls);

    EXPECT_TRUE(attemptAfter(200));  // streak 1
    // One failed attempt calls the opener five times, so the four attempts of a fast cycle add up
    // to the 20 checked below.
    EXPECT_EQ(opener_.calls.load(), calls + 5);
    EXPECT_EQ(log.count("[HID][Rebuild] retry, vid=", QtWarningMsg), 1);
    EXPECT_TRUE(log.contains("attempt=0 devicePresent=true"));
    // The delays of 200, 200, 500 and 1000 ms put the four attempts at 200, 400, 900 and 1900 ms
    // after the loss. Unavailable is reported only after the last of them.
    EXPECT_TRUE(attemptAfter(200));
    EXPECT_TRUE(attemptAfter(500));
    EXPECT_EQ(rig_->recorder().count("hidUnavailable"), 0);
    EXPECT_TRUE(attemptAfter(1000));
    EXPECT_EQ(rig_->recorder().count("hidUnavailable"), 1);
    EXPECT_EQ(log.count("[HID][Rebuild] fast retries exhausted, retry every 5s until device returns", QtCriticalMsg),
              1);
    EXPECT_EQ(opener_.calls.load(), calls + 20);

    // A slow cycle every 5 s, each with its attempt-0 warning, unavailable said once.
    EXPECT_TRUE(attemptAfter(5000 + 200));
    EXPECT_EQ(log.count("[HID][Rebuild] retry, vid=", QtWarningMsg), 2);
    // After its 5 s wait the slow cycle repeats the fast spacing. The retry warning count stood at
    // 1 after four attempts and is now 2, so only attempt 0 writes it.
    EXPECT_TRUE(attemptAfter(200));
    EXPECT_TRUE(attemptAfter(500));
    EXPECT_TRUE(attemptAfter(1000));
    EXPECT_EQ(rig_->recorder().count("hidUnavailable"), 1);

    // The device comes back: rebuilt at once, whatever was armed.
    rig_->unplugCamera(kCamPid, "T", 4, false);
    // Refreshing between unplug and plug lets the manager see the device leave, so the next
    // refresh finds a return and not an unchanged list.
    rig_->manager().onRefreshDevices();
    opener_.fail = false;
    rig_->plugCamera(kCamPid, "T", 4, false);
    rig_->manager().onRefreshDevices();
    EXPECT_TRUE(log.contains("[HID][Recover] device re-attached, rebuild immediately, vid="));
    // Time does not move here, so the restored channel cannot come from the pending 5 s retry.
    clock_.advance(0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("hidRestored") == 1; }));
    EXPECT_TRUE(log.contains("[HID][Recover] channel restored, vid="));
    // Fetched again because cam_ is a copy made before the device left and came back.
    const VnUsbDevice back = registered(*rig_, "T");
    EXPECT_NE(rig_->manager().getUsbHidCtrl(back), nullptr);
    // The armed slow-retry timer finds the key restored and does nothing.
    const int after = opener_.calls.load();
    // 20 s would cover several 5 s cycles, so a retry that was still active would show up as extra
    // opens.
    clock_.advance(20000);
    EXPECT_EQ(opener_.calls.load(), after);
    QCoreApplication::processEvents();
}

TEST_F(Rebuild, CloseLossesRaiseTheStreakAndItsDelay)
{
    vn::test::LogCapture& log = log_;
    log.clear();
    auto ch = rig_->manager().getUsbHidCtrl(cam_);
    lose(ch, 0);
    // The opener is not failing in this test, so the first attempt succeeds 200 ms after the loss,
    // which is the elapsed time logged below.
    ASSERT_TRUE(attemptAfter(200));  // restored at attempt 0
    ASSERT_EQ(rig_->recorder().count("hidRestored"), 1);
    EXPECT_TRUE(log.contains(" attempt=0 elapsedMs=200"));
    clock_.advance(800);  // the second loss 1 s after the first
    auto again = rig_->manager().getUsbHidCtrl(cam_);
    ASSERT_NE(again, nullptr);
    // ch is still held, so its address cannot be reused and a different pointer really means a new
    // channel.
    EXPECT_NE(again, ch);
    lose(again, 1);
    EXPECT_TRUE(log.contains("failStreak=2"));
    // With a streak of 2 the first attempt waits 500 ms, not 200.
    EXPECT_TRUE(attemptAfter(500));
    ASSERT_EQ(rig_->recorder().count("hidRestored"), 2);

    // The second loss is now 500 + 3500 = 4000 ms back, against 1000 ms between the first two.
    clock_.advance(3500);  // well past the window: a new streak
    auto third = rig_->manager().getUsbHidCtrl(cam_);
    lose(third, 2);
    // The first and third losses each log a streak of 1, and the delay falls back to 200 ms with
    // it.
    EXPECT_EQ(log.count("failStreak=1"), 2);
    EXPECT_TRUE(attemptAfter(200));
}

TEST(UsbManagerRouting, CameraMessagesArriveUnchangedOnTheManagersThread)
{
    rig::Rig r;
    const auto data = bytes({0x09, 0x21, 0x05, 0x07, 0x00, 0x02, 0x00, 0x00, 0xAB, 0xCD});
    sendFromThread(r, kCamPid, "CAM", data);
    // Delivery happens on this very thread, so the wait has to let queued events run while it
    // polls.
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("hidData") == 1; }));
    const rig::Event e = r.recorder().events().back();
    // The payload arrives as lower-case hex followed by its length, here 10 bytes.
    EXPECT_EQ(e.args,
              (QStringList{QString::number(kVid), QString::number(kCamPid), "CAM", "0921050700020000abcd", "10"}));
    EXPECT_EQ(e.thread, QThread::currentThread());
}

TEST(UsbManagerRouting, ObjectTrackingHeadGivesSixTraceLines)
{
    vn::test::LogCapture log;
    rig::Rig r;
    // Neither message may be traced: the first has other values in its second and fourth bytes,
    // and the second is only three bytes long. Waiting for both to arrive keeps the zero count
    // from being merely early.
    sendFromThread(r, kCamPid, "CAM", bytes({9, 4, 1, 2, 0, 0, 0, 0}));
    sendFromThread(r, kCamPid, "CAM", bytes({9, 0x24, 1}));
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("hidData") == 2; }));
    EXPECT_EQ(log.count("[VizaLatency]"), 0);

    sendFromThread(r, kCamPid, "CAM", bytes({9, 0xE4, 1, 3, 0, 0, 0, 0}));
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.recorder().count("hidData") == 3; }));
    QStringList trace;
    for (const QString& m : log.messages()) {
        if (m.startsWith("[VizaLatency]"))
            trace << m;
    }
    ASSERT_EQ(trace.size(), 6);
    const QStringList stages = {"usb.callback.begin", "usb.convert.done", "usb.callback.prepare",
                                "usb.enqueue.done",   "usb.task.begin",   "usb.task.done"};
    static const QRegularExpression begin(QStringLiteral("callbackBeginUs=(\\d+)"));
    static const QRegularExpression thread(QStringLiteral(" thread=(0x[0-9a-f]+)"));
    // The start stamp of the first line must reappear in all six, which ties them to one message.
    const QString id = begin.match(trace[0]).captured(1);
    ASSERT_FALSE(id.isEmpty());
    QStringList threads;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(trace[i].startsWith("[VizaLatency] stage=" + stages[i] + " ")) << trace[i].toStdString();
        EXPECT_EQ(begin.match(trace[i]).captured(1), id) << i;
        threads << thread.match(trace[i]).captured(1);
    }
    EXPECT_TRUE(trace[1].endsWith(" raw=09 e4 01 03 00 00 00 00"));
    EXPECT_EQ(threads[2], threads[3]);  // the reading thread
    EXPECT_EQ(threads[4], threads[5]);  // the manager's thread
    EXPECT_NE(threads[3], threads[4]);
    const auto num = [&](const QString& line, const char* name) {
        // The leading space makes the whole field name match, not the tail of a longer one.
        const QRegularExpression re(QStringLiteral(" %1=(-?\\d+)").arg(QLatin1String(name)));
        return re.match(line).captured(1).toLongLong();
    };
    // The logged durations must equal the difference of the stamps in the same line exactly, not
    // just roughly.
    EXPECT_EQ(num(trace[4], "enqueueToTaskUs"), num(trace[4], "taskBeginUs") - num(trace[4], "enqueueBeginUs"));
    EXPECT_EQ(num(trace[5], "emitUs"), num(trace[5], "emitDoneUs") - num(trace[5], "emitBeginUs"));
}

// Feeds raw remote reports through the manager with the long-press timing on a manual clock. The
// path string stands where cameras have their serial number.
class RemoteRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is shared by the whole process, so what is registered here must be cleared
        // again or it would leak into other tests.
        RemoteInterpretRegistry::instance().registerInterpret(kVid, rig::kRemotePid,
                                                              [] { return std::make_unique<RemoteInterpretVn>(); });
        rig_ = std::make_unique<rig::Rig>(clock_.clock());
        rig_->plugRemote(rig::kRemotePid, kPath.toStdString(), 40);
        rig_->manager().initialize(rig::table());  // also ties the long-press machine to the manager
        ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->manager().isRemoteOnline(kVid, rig::kRemotePid, kPath); }));
    }
    void TearDown() override
    {
        // The rig is destroyed before the registry is cleared, so the manager never runs with its
        // interpreter entry gone.
        rig_.reset();
        RemoteInterpretRegistry::instance().clearForTest();
    }
    void key(int code, int state)
    {
        // The state is the fourth byte and the key code the ninth. State 0 means pressed and
        // reaches listeners as value 1.
        sendFromThread(*rig_, rig::kRemotePid, kPath.toStdString(), bytes({9, 3, 4, state, 0, 0, 0, 0, code}));
    }
    void advanceTo(qint64 ms)
    {
        // Takes a time on the test's scale, not a step: after advanceTo(1450), advanceTo(1500)
        // moves 50 ms. Targets must not go backwards.
        clock_.advance(start_ + ms - clock_.nowMs());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    const QString kPath = QStringLiteral("usb-1-3:1.0");
    vn::test::LogCapture log_;  // outlives the manager and its threads
    vn::ManualClock clock_{0};
    qint64 start_ = 0;
    std::unique_ptr<rig::Rig> rig_;
};

TEST_F(RemoteRouting, KeyReportGivesEventLongPressRepeatsAndGiveUp)
{
    vn::test::LogCapture& log = log_;
    log.clear();
    // No release follows, so the key counts as held for the rest of the test.
    key(14, 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("hidData") == 1; }));
    const QStringList names = rig_->recorder().names().filter(QRegularExpression("^(remoteEvent|hidData)$"));
    // The interpreted key event must reach listeners before the raw data of the same report.
    EXPECT_EQ(names, (QStringList{"remoteEvent", "hidData"}));
    EXPECT_EQ(rig_->recorder().events()[size_t(rig_->recorder().names().indexOf("remoteEvent"))].args,
              (QStringList{QString::number(kVid), QString::number(rig::kRemotePid), kPath, "14", "1"}));
    EXPECT_TRUE(log.contains("keyType= 14 ,valType= 1"));

    advanceTo(1450);
    EXPECT_EQ(rig_->recorder().count("remoteLong"), 0);
    advanceTo(1500);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("remoteLong") == 1; }));
    // From 1500 to 3500 ms there are 100 repeats, one every 20 ms. The wait accepts more than 100
    // so that the exact check after it catches any surplus.
    advanceTo(3500);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("remoteRepeat") >= 100; }));
    EXPECT_EQ(rig_->recorder().count("remoteRepeat"), 100);
    // 925 repeats of 20 ms take 18500 ms, which after the long press at 1500 ms ends exactly at
    // 20000 ms.
    advanceTo(20000);
    EXPECT_EQ(log.count("Long Over: 14"), 1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("remoteRepeat") == 925; }));
    // Another second with the key still down must add nothing once the machine has given up.
    advanceTo(21000);
    EXPECT_EQ(rig_->recorder().count("remoteRepeat"), 925);
    EXPECT_EQ(rig_->recorder().count("remoteLong"), 1);
}

TEST_F(RemoteRouting, RejectedReportGivesNothingAndARemovedRemoteNoKeyEvents)
{
    vn::test::LogCapture& log = log_;
    log.clear();
    key(14, 2);                                                                        // neither down nor up: dropped
    sendFromThread(*rig_, rig::kRemotePid, kPath.toStdString(), bytes({9, 3, 4, 0}));  // too short
    rig_->manager().reqRefreshDevices();  // a later task, to know the queue has run
    QCoreApplication::processEvents();
    EXPECT_EQ(rig_->recorder().count("hidData"), 0);
    EXPECT_EQ(rig_->recorder().count("remoteEvent"), 0);

    const VnRemoteDevice remote = rig_->manager().getVnRemoteDevices().value(0);
    rig_->manager().removeRemoteByIndex(remote.index);
    // Raw data is still reported for a removed remote; only the interpreted event is held back.
    key(6, 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("hidData") == 1; }));
    EXPECT_EQ(rig_->recorder().count("remoteEvent"), 0);
    EXPECT_TRUE(
        log.contains(QString("Remote removed, vid: %1 pid: %2 sn: \"%3\"").arg(kVid).arg(rig::kRemotePid).arg(kPath)));
    EXPECT_EQ(rig_->fsm().heldKeyCount(), 1);  // the machine still hears the key
    // Past the 1500 ms at which a registered remote gets its long press, so silence here comes
    // from the removal.
    advanceTo(1600);
    EXPECT_EQ(rig_->recorder().count("remoteLong"), 0);
}

TEST_F(RemoteRouting, WideKeyCodesArriveUnsigned)
{
    // Accepts any report by returning 0 and gives the largest 16-bit values, which would read as
    // -1 if they were passed on as signed 16-bit numbers.
    class Wide final : public RemoteInterpret {
    public:
        int interpret(const char*, unsigned, KeyType& key, ValType& val) override
        {
            key = 0xFFFF;
            val = 0xFFFF;
            return 0;
        }
    };
    // Registering the same ids again takes over from the interpreter set in SetUp, even though the
    // manager is already running.
    RemoteInterpretRegistry::instance().registerInterpret(kVid, rig::kRemotePid,
                                                          [] { return std::make_unique<Wide>(); });
    key(1, 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig_->recorder().count("remoteEvent") == 1; }));
    const auto events = rig_->recorder().events();
    for (const rig::Event& e : events) {
        if (e.name == "remoteEvent") {
            // The first three arguments are vid, pid and path, so mid(3) leaves the key and its
            // value.
            EXPECT_EQ(e.args.mid(3), (QStringList{"65535", "65535"}));
        }
    }
}
