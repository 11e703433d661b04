// The UVC message worker against a control that holds the worker on demand.
#include "FakeUvcCtrl.h"
#include "UsbUvcMsgHandler.h"
#include "VnClock.h"
#include "VnTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// One call of the handler's callback, with the device reduced to its index.
struct Report {
    quint32 index;
    UvcKind kind;
    UVCParameter param;
    UvcParamSource source;
};

// Wraps a UsbUvcMsgHandler whose hooks and callback are answered from this object's own state. The
// handler may call them on its worker thread while the test thread reads the results, so mutex_
// guards every counter, set and list that both sides touch.
class Worker {
public:
    explicit Worker(vn::Clock clock)
    {
        UsbUvcMsgHandler::Hooks hooks;
        hooks.clock = clock;
        // Stands in for the device list: any index resolves except those in gone_. A gone device
        // returns -1 and leaves out untouched, which is the lookup failure that makes the handler
        // drop its messages.
        hooks.deviceByIndex = [this](quint32 index, VnUsbDevice& out) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (gone_.count(index))
                return -1;
            out = VnUsbDevice();
            out.index = index;
            return 0;
        };
        // Each request hands out the same FakeUvcCtrl, so the call list runs on across a rebuild
        // and a mismatch set up with configure persists after it. made_ counts every request,
        // including those answered with null.
        hooks.uvcCtrl = [this](const VnUsbDevice&) -> std::shared_ptr<UsbUvcCtrl> {
            std::lock_guard<std::mutex> lock(mutex_);
            ++made_;
            // Null needs both the flag and an earlier invalidation. A test can therefore set the
            // flag first and still get a working control for the passes before the rebuild.
            return remakeFails_ && invalidated_ > 0 ? nullptr : ctrl;
        };
        hooks.invalidateUvcCtrl = [this](const VnUsbDevice&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++invalidated_;
        };
        handler = std::make_unique<UsbUvcMsgHandler>(std::move(hooks));
        handler->setCallback([this](const VnUsbDevice& d, UvcKind k, UVCParameter p, UvcParamSource s) {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back({d.index, k, p, s});
        });
    }
    // The worker goes before what its callback and hooks touch.
    ~Worker() { handler.reset(); }
    // Returns the handler's own answer: 0 when the message is taken, or dropped during
    // destruction, and -1 when no device slot is free.
    int send(quint32 index, UvcType type, UvcKind kind, qint64 val = 0, bool isAuto = false,
             UvcParamSource source = UvcParamSource::Default)
    {
        VnUsbDevice d;
        d.index = index;
        return handler->sendMsg(d, type, kind, val, isAuto, source);
    }
    // Holds the worker inside a get of gain on device 1.
    void busy()
    {
        // The hold must be set before the message is posted, otherwise the get could finish before
        // the worker is caught in it.
        ctrl->hold();
        ASSERT_EQ(send(1, UvcType::Get, UvcKind::Gain), 0);
        // Returning only once the worker sits inside the get ensures that what is posted next
        // waits in the queue and is taken by a later pass. A failed ASSERT here leaves only
        // busy(), not the calling test.
        ASSERT_TRUE(vn::test::waitUntil([&] { return ctrl->waiting(); }));
    }
    // Returns a copy made under the lock, so a test can index into it while the worker adds more.
    std::vector<Report> reports() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    int made() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return made_;
    }
    int invalidated() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return invalidated_;
    }
    void setGone(quint32 index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gone_.insert(index);
    }
    void setRemakeFails()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        remakeFails_ = true;
    }
    bool awaitCalls(int n) const
    {
        return vn::test::waitUntil([&] { return ctrl->calls().size() >= n; });
    }
    bool awaitReports(size_t n) const
    {
        return vn::test::waitUntil([&] { return reports().size() >= n; });
    }

    std::shared_ptr<FakeUvcCtrl> ctrl = std::make_shared<FakeUvcCtrl>();
    // Declared before mutex_ and the lists, so the implicit member destruction would take those
    // away first and the handler last. The explicit reset in the destructor turns that order
    // round.
    std::unique_ptr<UsbUvcMsgHandler> handler;

private:
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    std::set<quint32> gone_;
    int made_ = 0;
    int invalidated_ = 0;
    bool remakeFails_ = false;
};

// Gives the logged queue entries in log order. The prefix has 13 characters and mid(14) also drops
// the blank after it, leaving text that starts with "UvcMsg(".
QStringList queued(const vn::test::LogCapture& log)
{
    QStringList out;
    for (const QString& m : log.messages()) {
        if (m.startsWith(QStringLiteral("Msg in queue:")))
            out << m.mid(14);
    }
    return out;
}

}  // namespace

// A waiting set of the same device and kind is overwritten by the next one, so the camera gets
// only the newest value.
TEST(UvcMsgHandler, TenSetsWhileBusyBecomeOneWithTheLastValue)
{
    vn::ManualClock clock(1000);
    Worker w(clock);
    vn::test::LogCapture log;
    w.busy();
    for (int v = 1; v <= 10; ++v) {
        // The posts carry the times 1000 to 1009 and the values 10 to 100. The merged message
        // keeps the first time as begin, takes the last as end, and counts the 9 later posts as
        // repeat.
        EXPECT_EQ(w.send(1, UvcType::Set, UvcKind::Brightness, v * 10), 0);
        clock.advance(1);
    }
    w.ctrl->release();
    ASSERT_TRUE(w.awaitReports(2));  // gain, then the follow-up of the set
    EXPECT_EQ(w.ctrl->calls().count(QStringLiteral("set 1 100 0")), 1);
    EXPECT_EQ(w.ctrl->calls().filter(QRegularExpression(QStringLiteral("^set "))).size(), 1);
    // The capture began before busy(), so the gain's own queue line may be in it too; the check
    // looks for the merged line among the others instead of comparing the whole list.
    EXPECT_TRUE(queued(log).contains(
        QStringLiteral("UvcMsg(type: 1, msg: 1, begin: 1000, end: 1009, repeat: 9, val: 100, isAuto: 0, source: 0)")))
        << queued(log).join('\n').toStdString();
}

TEST(UvcMsgHandler, MergeRulesOfAWaitingQueue)
{
    struct Case {
        const char* name;
        // The last number is a step from the previous post, not a time from the start: steps 0, 1,
        // 1 post at 0, 1 and 2 ms.
        std::vector<std::tuple<UvcType, UvcKind, qint64, int>> posts;  // type, kind, value, ms before the post
        QStringList expected;                                          // messages of the pass after the gain
    };
    // Sets separated by a get of the same kind stay apart, so the get still reads the state
    // between them. Gets of one kind merge when close in time: 2 ms apart does, 6 ms apart does
    // not. A merged get keeps its first begin time but takes the place of the newest post.
    const std::vector<Case> cases{
        {"set get set stay three",
         {{UvcType::Set, UvcKind::Brightness, 10, 0},
          {UvcType::Get, UvcKind::Brightness, 0, 0},
          {UvcType::Set, UvcKind::Brightness, 20, 0}},
         {"UvcMsg(type: 1, msg: 1, begin: 0, end: 0, repeat: 0, val: 10, isAuto: 0, source: 0)",
          "UvcMsg(type: 0, msg: 1, begin: 0, end: 0, repeat: 0, val: 0, isAuto: 0, source: 0)",
          "UvcMsg(type: 1, msg: 1, begin: 0, end: 0, repeat: 0, val: 20, isAuto: 0, source: 0)"}},
        {"gets 2 ms apart merge",
         {{UvcType::Get, UvcKind::Zoom, 0, 0}, {UvcType::Get, UvcKind::Zoom, 0, 2}},
         {"UvcMsg(type: 0, msg: 15, begin: 0, end: 2, repeat: 1, val: 0, isAuto: 0, source: 0)"}},
        {"gets 6 ms apart do not",
         {{UvcType::Get, UvcKind::Zoom, 0, 0}, {UvcType::Get, UvcKind::Zoom, 0, 6}},
         {"UvcMsg(type: 0, msg: 15, begin: 0, end: 0, repeat: 0, val: 0, isAuto: 0, source: 0)",
          "UvcMsg(type: 0, msg: 15, begin: 6, end: 6, repeat: 0, val: 0, isAuto: 0, source: 0)"}},
        {"a merged get moves behind what came after it",
         {{UvcType::Get, UvcKind::Zoom, 0, 0},
          {UvcType::Get, UvcKind::Focus, 0, 1},
          {UvcType::Get, UvcKind::Zoom, 0, 1}},
         {"UvcMsg(type: 0, msg: 18, begin: 1, end: 1, repeat: 0, val: 0, isAuto: 0, source: 0)",
          "UvcMsg(type: 0, msg: 15, begin: 0, end: 2, repeat: 1, val: 0, isAuto: 0, source: 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vn::ManualClock clock(0);
        Worker w(clock);
        w.busy();
        // Starts after busy(), so the gain's queue line is not captured and the first line belongs
        // to the posts of this case.
        vn::test::LogCapture log;
        for (const auto& [type, kind, value, after] : c.posts) {
            clock.advance(after);
            ASSERT_EQ(w.send(1, type, kind, value), 0);
        }
        w.ctrl->release();
        ASSERT_TRUE(vn::test::waitUntil([&] { return queued(log).size() >= c.expected.size(); }));
        // Only the leading lines are compared, because each set also queues a follow-up get that
        // is logged in a later pass.
        EXPECT_EQ(queued(log).mid(0, c.expected.size()), c.expected);
    }
}

// After a successful manual set the worker reads the value back, and a difference of 1 still
// passes with a step of 1: 50 was asked for and 51 read.
TEST(UvcMsgHandler, ReadBackVerifiesAManualSet)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    vn::test::LogCapture log;
    // The four values are the stored value, the step, the result of a set, and the amount added to
    // what a set stores.
    w.ctrl->configure(UvcKind::Brightness, {0, 1, 0, 1});  // reads back one more
    ASSERT_EQ(w.send(1, UvcType::Set, UvcKind::Brightness, 50, false, UvcParamSource::User), 0);
    ASSERT_TRUE(w.awaitReports(1));
    // The first get is the read-back and gives no report. The second is the follow-up, which
    // reports the value and carries the source of the set.
    EXPECT_EQ(w.ctrl->calls(), (QStringList{"set 1 50 0", "get 1", "get 1"}));
    EXPECT_EQ(log.count(QStringLiteral("[UvcMsg] SET verified | deviceIndex: 1 | uvcKind: 1 | want: 50 | read: 51")),
              1);
    ASSERT_EQ(w.reports().size(), 1u);
    EXPECT_EQ(w.reports()[0].kind, UvcKind::Brightness);
    EXPECT_EQ(w.reports()[0].param.val, 51);
    EXPECT_EQ(w.reports()[0].source, UvcParamSource::User);
    EXPECT_EQ(w.invalidated(), 0);
}

// With a step of 1 a difference of 2 is too much: 50 was asked for and 52 read. The worker then
// invalidates the control, fetches it again and repeats the set one time only; a second mismatch
// is logged and the follow-up get still runs.
TEST(UvcMsgHandler, ReadBackMismatchRemakesTheControlAndRetriesOnce)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    vn::test::LogCapture log;
    w.ctrl->configure(UvcKind::Brightness, {0, 1, 0, 2});
    ASSERT_EQ(w.send(1, UvcType::Set, UvcKind::Brightness, 50, false, UvcParamSource::User), 0);
    ASSERT_TRUE(w.awaitReports(1));
    EXPECT_EQ(log.count(QStringLiteral("[UvcMsg] SET not applied (readback mismatch), rebuild and retry | deviceIndex: "
                                       "1 | uvcKind: 1 | want: 50 | read: 52 | step: 1"),
                        QtWarningMsg),
              1);
    EXPECT_EQ(w.invalidated(), 1);
    EXPECT_EQ(w.made(), 3);  // the pass, the rebuild, the follow-up pass
    EXPECT_EQ(w.ctrl->calls(), (QStringList{"set 1 50 0", "get 1", "set 1 50 0", "get 1", "get 1"}));
    EXPECT_EQ(log.count(QStringLiteral("[UvcMsg] SET retry not applied"), QtWarningMsg), 1);
    EXPECT_EQ(w.reports()[0].source, UvcParamSource::User);
    // A step of 2 or more is the tolerance.
    w.ctrl->configure(UvcKind::Contrast, {0, 2, 0, 2});
    // The same difference of 2 passes here, since 42 lies within one step of 40.
    ASSERT_EQ(w.send(1, UvcType::Set, UvcKind::Contrast, 40), 0);
    ASSERT_TRUE(w.awaitReports(2));
    EXPECT_EQ(log.count(QStringLiteral("[UvcMsg] SET verified | deviceIndex: 1 | uvcKind: 2 | want: 40 | read: 42")),
              1);
}

TEST(UvcMsgHandler, AControlThatCannotBeRemadeDropsTheRestOfThePass)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    vn::test::LogCapture log;
    w.setRemakeFails();
    w.ctrl->configure(UvcKind::Brightness, {0, 1, 0, 5});
    // Holding the worker lets both messages gather, so they are handled in one pass and the failed
    // rebuild of the first can drop the second.
    w.busy();
    ASSERT_EQ(w.send(1, UvcType::Set, UvcKind::Brightness, 50), 0);
    ASSERT_EQ(w.send(1, UvcType::Get, UvcKind::Hue), 0);
    w.ctrl->release();
    // Brightness reads back 55 instead of 50, the control is invalidated, and the hook then
    // returns null. The hue get behind it must not reach the old control.
    ASSERT_TRUE(log.waitFor(QStringLiteral("[UvcMsg] pUvcCtrl is null, drop remained msgs | deviceIndex: 1")));
    EXPECT_FALSE(w.ctrl->calls().contains(QStringLiteral("get 3")));
}

TEST(UvcMsgHandler, SetsWithoutReadBackOnlyGetTheFollowUp)
{
    // Pan, roll and focus are not read back even when set by hand, and an automatic set is not
    // read back for brightness either. The call list is therefore one set and one get.
    const std::vector<std::tuple<UvcKind, bool>> cases{
        {UvcKind::Pan, false}, {UvcKind::Roll, false}, {UvcKind::Focus, false}, {UvcKind::Brightness, true}};
    for (const auto& [kind, isAuto] : cases) {
        SCOPED_TRACE(int(kind));
        vn::ManualClock clock(0);
        Worker w(clock);
        vn::test::LogCapture log;
        ASSERT_EQ(w.send(2, UvcType::Set, kind, 5, isAuto), 0);
        ASSERT_TRUE(w.awaitReports(1));
        EXPECT_EQ(w.ctrl->calls(), (QStringList{QStringLiteral("set %1 5 %2").arg(quint16(kind)).arg(isAuto ? 1 : 0),
                                                QStringLiteral("get %1").arg(quint16(kind))}));
        EXPECT_FALSE(log.contains(QStringLiteral("[UvcMsg] SET verified")));
        EXPECT_EQ(w.reports()[0].index, 2u);
    }
}

TEST(UvcMsgHandler, AFailedSetWarnsAndStillGetsItsFollowUp)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    vn::test::LogCapture log;
    // A set fails with -1 and the stored value stays 7, so the follow-up reports 7 and not the 9
    // that was asked for.
    w.ctrl->configure(UvcKind::Gain, {7, 1, -1, 0});
    ASSERT_EQ(w.send(3, UvcType::Set, UvcKind::Gain, 9, false, UvcParamSource::User), 0);
    ASSERT_TRUE(w.awaitReports(1));
    EXPECT_EQ(log.count(QStringLiteral("[UvcMsg] SET failed, hr: -1 | deviceIndex: 3 | uvcKind: 10 | val: 9 | isAuto: "
                                       "false | source: 1"),
                        QtWarningMsg),
              1);
    // One get only: a failed set skips the read-back and the rebuild, and goes straight to the
    // follow-up.
    EXPECT_EQ(w.ctrl->calls(), (QStringList{"set 10 9 0", "get 10"}));
    EXPECT_EQ(w.reports()[0].param.val, 7);
    EXPECT_EQ(w.reports()[0].source, UvcParamSource::User);
}

TEST(UvcMsgHandler, SixteenSlotsAndTheSeventeenthDevice)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    w.busy();  // device 1 holds slot 0
    for (quint32 i = 2; i <= 16; ++i)
        ASSERT_EQ(w.send(i, UvcType::Get, UvcKind::Hue), 0);
    vn::test::LogCapture log;
    EXPECT_EQ(w.send(17, UvcType::Get, UvcKind::Hue), -1);
    EXPECT_EQ(log.count(QStringLiteral("[UvcMsg] device map is full, drop msg, MAX_DEVICE_NUM: 16 | deviceIndex: 17 | "
                                       "uvcKind: 3"),
                        QtWarningMsg),
              1);
    VnUsbDevice five;
    five.index = 5;
    w.handler->onDeviceRemove(five);
    // Removing device 5 freed its slot. Contrast is used because the recorded calls carry no
    // device index, so another kind is what tells this get from the hues.
    EXPECT_EQ(w.send(17, UvcType::Get, UvcKind::Contrast), 0);
    w.ctrl->release();
    // 1 gain, 14 hues (device 5's was dropped), 17's contrast.
    ASSERT_TRUE(w.awaitReports(16));
    EXPECT_EQ(w.ctrl->calls().count(QStringLiteral("get 3")), 14);
    EXPECT_EQ(w.ctrl->calls().count(QStringLiteral("get 2")), 1);
}

TEST(UvcMsgHandler, MessagesOfARemovedCameraNeverRun)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    w.busy();
    ASSERT_EQ(w.send(4, UvcType::Set, UvcKind::Hue, 3), 0);
    VnUsbDevice four;
    four.index = 4;
    w.handler->onDeviceRemove(four);
    // A dropped message leaves nothing to wait for. This get on another device shows that the
    // worker went on after the removal.
    ASSERT_EQ(w.send(6, UvcType::Get, UvcKind::Contrast), 0);
    w.ctrl->release();
    ASSERT_TRUE(w.awaitReports(2));
    EXPECT_FALSE(w.ctrl->calls().contains(QStringLiteral("set 3 3 0")));
}

TEST(UvcMsgHandler, AnUnknownDeviceDropsItsMessagesWithOneWarning)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    w.setGone(8);
    vn::test::LogCapture log;
    w.busy();
    ASSERT_EQ(w.send(8, UvcType::Get, UvcKind::Hue), 0);
    // A different kind, so the two gets cannot merge and the warning counts 2 messages.
    ASSERT_EQ(w.send(8, UvcType::Get, UvcKind::Zoom), 0);
    w.ctrl->release();
    ASSERT_TRUE(
        log.waitFor(QStringLiteral("[UvcMsg] drop 2 msg(s), getDeviceByIndex failed, ret: -1 | deviceIndex: 8")));
    EXPECT_FALSE(w.ctrl->calls().contains(QStringLiteral("get 3")));
}

TEST(UvcMsgHandler, SendDuringDestructionAnswersZero)
{
    vn::ManualClock clock(0);
    auto w = std::make_unique<Worker>(clock);
    w->busy();
    // Fills the other 15 slots. A full map answers -1, which makes the later change to 0 a visible
    // sign that destruction has begun.
    for (quint32 i = 2; i <= 16; ++i)
        ASSERT_EQ(w->send(i, UvcType::Get, UvcKind::Hue), 0);
    ASSERT_EQ(w->send(99, UvcType::Get, UvcKind::Hue), -1);  // full while running
    // reset() clears the unique_ptr before it runs the destructor, so the handler can no longer be
    // reached through w->handler once the other thread starts.
    UsbUvcMsgHandler* h = w->handler.get();
    std::thread ender([&] { w->handler.reset(); });
    // Once destruction began the same message is dropped with 0.
    VnUsbDevice d;
    d.index = 99;
    ASSERT_TRUE(vn::test::waitUntil([&] { return h->sendMsg(d, UvcType::Get, UvcKind::Hue, 0, false, {}) == 0; }));
    // The held gain get is already in this count. The 15 waiting hue gets must not add to it after
    // the release.
    const int before = int(w->ctrl->calls().size());
    w->ctrl->release();
    ender.join();
    EXPECT_EQ(int(w->ctrl->calls().size()), before);  // nothing more ran
}

TEST(UvcMsgHandler, DetachWaitsForTheRunningDeviceAndStopsTheHooks)
{
    vn::ManualClock clock(0);
    Worker w(clock);
    w.busy();
    std::atomic<bool> detached{false};
    std::thread owner([&] {
        w.handler->detach();
        detached = true;
    });
    EXPECT_FALSE(detached);  // the gain get still runs
    w.ctrl->release();
    owner.join();
    EXPECT_TRUE(detached);
    // The message is still accepted after detach, but no control is fetched for it, so the zoom
    // get never appears in the calls.
    ASSERT_EQ(w.send(1, UvcType::Get, UvcKind::Zoom), 0);
    w.handler.reset();  // joins the worker after its last pass
    EXPECT_EQ(w.ctrl->calls(), (QStringList{"get 10"}));
    EXPECT_EQ(w.reports().size(), 1u);  // the gain, reported before detach returned
}
