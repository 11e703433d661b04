/*
 * Runs LiveVM against fakes: signals emitted by the output and platform fakes and steps of a
 * manual clock go in, and recorded pusher requests, platform calls, item state and log text are
 * checked. Starting or stopping a destination only posts its pusher request, so a test must flush
 * before it reads the recorded pushes. Timeouts (the 1 s start-up refresh, the 3 s network look,
 * the 15 s watchdog) come due as the clock is advanced. View models made within one test share a
 * folder, so a later one loads the live.json an earlier one wrote.
 */
#include "LiveItem.h"
#include "LiveUrl.h"
#include "LiveVM.h"
#include "OutputFakes.h"
#include "VnClock.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The live page's root item: records what the dialog was opened with.
class FakePage : public QQuickItem {
    Q_OBJECT
public:
    // Q_INVOKABLE registers the method with Qt's meta-object system, so it can be called by name.
    // The moc output included at the end of the file supplies that registration.
    Q_INVOKABLE void openCustom(const QVariant& id, const QVariant& name, const QVariant& url, const QVariant& key,
                                const QVariant& icon, const QVariant& title)
    {
        // The order matters: AddAndEditDialogs compares the whole list, with id -1 for a new
        // destination and the stored id for an edit.
        opened.append({id, name, url, key, icon, title});
    }
    QList<QVariantList> opened;
};

// What Python's json module reads from a file: one line per destination.
QStringList pythonRead(const QString& path)
{
    // Reading the file with a second JSON parser checks the real key names and value types on
    // disk, independent of the view model's own reader. A missing key raises an error in the
    // script, so that entry prints no line.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys\nd=json.load(open(sys.argv[1]))\n"
                            "for e in d['array']: print(e['ID'],e['RTMPName'],e['RTMPURL'],e['StreamingKey'],"
                            "e['PlatformIcon'],sep='|')"),
             path});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeFile(const QString& path, const QByteArray& text)
{
    // The file is closed when f goes out of scope, so the text is on disk before the caller makes
    // a view model that reads it.
    QFile f(path);
    // ASSERT_TRUE returns from the function it stands in, which therefore has to return void. It
    // ends this helper and not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

// GoogleTest builds a new fixture for each test, so the folder, clock and fakes start fresh there.
// Within a test they live on across several view models, which is why the looping tests reset them
// by hand.
class LiveVMTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    vn::ManualClock clock_;
    // Stands in for the media side. A push is recorded as a URL with true for start or false for
    // stop, and active tells how many pushers are running.
    FakeOutputPeers av_;
    // Stands in for the account side. Its lists and maps are keyed by lower-case names
    // ("youtube"), while recorded calls keep the spelling the view model used ("request:YouTube").
    FakePlatforms platforms_;

    std::unique_ptr<LiveVM> make()
    {
        // The options hold pointers to fixture members. These outlive the view model, because each
        // test keeps it in a local variable that is gone before the fixture is destroyed.
        return std::make_unique<LiveVM>(LiveVM::Options{&av_, &platforms_, dir_.path(), clock_});
    }
    // Lets the posted pusher requests run.
    static void flush() { QCoreApplication::processEvents(); }
    // Breaks a live push and follows the looks for a network, one every 3000 ms. Only the sign of
    // resumeAtMs is used: positive expects a resume at the first look, otherwise five looks must
    // fail and leave the destination idle.
    void runReconnect(OutputPeers::Reachability reach, int resumeAtMs)
    {
        // ReconnectLooks calls this three times on one fixture, so the counts of the previous
        // round have to go. Its live.json stays, and first() is then the destination loaded from
        // it, which has the same URL.
        av_.pushes.clear();
        av_.active = 0;
        av_.reach = reach;
        auto vm = make();
        vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
        LiveItem* item = vm->liveList().first();
        item->setPlaying(true);
        flush();
        // A running time above 0 ends the connecting state and with it the 15 s watchdog. The
        // offline branch advances 2999 + 1 + 9000 + 3000 = 15000 ms, so the watchdog would
        // otherwise come due together with the fifth look.
        emit av_.pusherTimeRecv("rtmp://h/live/KEY", 1000);
        const int before = av_.pushes.size();
        vn::test::LogCapture log;
        emit av_.pusherEventRecv("rtmp://h/live/KEY", 7, 1, -32);  // not a write error
        emit av_.pusherEventRecv("rtmp://h/live/KEY", 7, 2, -104);
        // Both values have to match. The first report has -32 but a 1 before it, the second has a
        // 2 but -104, so neither starts a reconnect; 3 with -32 does.
        EXPECT_TRUE(!vm->isReconnecting("rtmp://h/live/KEY"));
        emit av_.pusherEventRecv("rtmp://h/live/KEY", 7, 3, -32);
        EXPECT_TRUE(vm->isReconnecting("rtmp://h/live/KEY"));
        // One millisecond short of the first look, so nothing may have been asked of the pusher
        // yet.
        clock_.advance(2999);
        EXPECT_EQ(av_.pushes.size(), before);
        if (resumeAtMs > 0) {
            // No flush follows: the stop and the start are expected as soon as the look runs, in
            // that order.
            clock_.advance(1);
            // The broken pusher first, then a new one: one pusher runs.
            EXPECT_EQ(av_.pushes.mid(before),
                      (QList<QPair<QString, bool>>{{"rtmp://h/live/KEY", false}, {"rtmp://h/live/KEY", true}}));
            EXPECT_EQ(av_.active, 1);
            EXPECT_TRUE(!vm->isReconnecting("rtmp://h/live/KEY"));
            EXPECT_TRUE(item->playing());
        } else {
            // The 1 completes the first look at 3000 ms, and 3000 * 3 adds the looks at 6000, 9000
            // and 12000. That makes four attempts with the destination still playing.
            clock_.advance(1 + 3000 * 3);
            EXPECT_TRUE(item->playing());
            EXPECT_EQ(vm->reconnectAttempts("rtmp://h/live/KEY"), 4);
            // The fifth look, at 15000 ms, is the last one. It gives up and sets the destination
            // idle, and the stop it posts runs at the flush below.
            clock_.advance(3000);
            for (int i = 1; i <= 5; ++i)
                EXPECT_TRUE(log.contains(QStringLiteral("Reconnect timeout, attempt %1/5").arg(i)));
            EXPECT_TRUE(!item->playing());
            flush();
            EXPECT_EQ(av_.active, 0);
        }
        // The stream key must not reach the log, so URLs are logged in masked form.
        EXPECT_EQ(log.count("KEY"), 0);
    }
};

TEST_F(LiveVMTest, PublishUrlAndMask)
{
    const struct {
        const char *server, *key, *url, *masked;
    } rows[] = {
        {"rtmp://h/live", "", "rtmp://h/live", "rtmp://h/****"},
        {"rtmp://h:1935/live", "KEY", "rtmp://h:1935/live/KEY", "rtmp://h:1935/live/****"},
        {"rtmp://h/app", "k?x=1", "rtmp://h/app/k?x=1", "rtmp://h/app/****"},
        {" rtmp://h/a ", " K", " rtmp://h/a / K", " rtmp://h/a /****"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(live_url::publishUrl(r.server, r.key), QString(r.url));
        EXPECT_EQ(live_url::masked(r.url), QString(r.masked));
    }
}

TEST_F(LiveVMTest, ElapsedPast24Hours)
{
    EXPECT_EQ(live_url::elapsedText(5000), QStringLiteral("00:00:05"));
    // 90061000 ms is 25 h, 1 min and 1 s. The hours run on past 24 instead of wrapping into days.
    EXPECT_EQ(live_url::elapsedText(3600000ull * 25 + 61000), QStringLiteral("25:01:01"));
}

TEST_F(LiveVMTest, FileIdsAndNextId)
{
    // The next id depends on the kind of file as well as on the ids. With no file or a root that
    // is not an object it is 0; with an object that has no usable entries it is 1; otherwise it is
    // the largest id plus one. In the last row the first 2 is kept, the other four entries become
    // 3, 4, 5 and 6, and the next id is 7.
    const struct {
        QByteArray file;
        QList<int> ids;
        int next;
    } rows[] = {
        {QByteArray(), {}, 0},
        {R"({"array":[]})", {}, 1},
        {R"({"array":{}})", {}, 1},
        {"[1]", {}, 0},
        {R"({"array":[{"ID":3,"RTMPName":"a"},{"ID":7,"RTMPName":"b"}]})", {3, 7}, 8},
        // Missing, invalid and repeated ids are renumbered after the largest.
        {R"({"array":[{"ID":2},{"RTMPName":"n"},{"ID":"x"},{"ID":2},{"ID":-1}]})", {2, 3, 4, 5, 6}, 7},
    };
    for (const auto& r : rows) {
        // The rows share one folder, so the previous row's file would be loaded again in the row
        // that stands for no file.
        QFile::remove(dir_.filePath("live.json"));
        if (!r.file.isEmpty())
            writeFile(dir_.filePath("live.json"), r.file);
        // The list is filled during construction, so the file has to be in place before this.
        auto vm = make();
        QList<int> got;
        for (LiveItem* item : vm->liveList())
            got << item->id();
        EXPECT_EQ(got, r.ids) << r.file.constData();
        EXPECT_EQ(vm->nextId(), r.next) << r.file.constData();
    }
}

TEST_F(LiveVMTest, LoadFieldsAndDefaults)
{
    writeFile(dir_.filePath("live.json"),
              R"({"array":[{"ID":3,"RTMPName":"a","RTMPURL":"rtmp://h/live","StreamingKey":"K"},)"
              R"({"ID":7,"RTMPName":"b","RTMPURL":"rtmp://h/x","PlatformIcon":""}]})");
    auto vm = make();
    EXPECT_EQ(vm->liveList().size(), 2);
    LiveItem* a = vm->liveList().at(0);
    EXPECT_EQ(a->platform(), QStringLiteral("Customized"));
    EXPECT_EQ(a->rtmpUrl(), QStringLiteral("rtmp://h/live/K"));
    // This entry has no PlatformIcon field and gets the customized icon. A field that is present
    // but empty gives the RTMP icon, so the two cases must stay apart when loading.
    EXPECT_EQ(a->platformIcon(), QUrl("qrc:res2/data/image/icon/live/customized.png"));
    // An empty icon name gives the RTMP icon on creation.
    EXPECT_EQ(vm->liveList().at(1)->platformIcon(), QUrl("qrc:res2/data/image/icon/live/intel/RTMP.png"));
}

TEST_F(LiveVMTest, ConfirmWritesFileReadByPython)
{
    auto vm = make();
    QSignalSpy listSpy(vm.get(), &LiveVM::liveListChanged);
    // Id -1 asks for a new destination. With no file on disk the numbering starts at 0, so the two
    // calls make ids 0 and 1, and each emits the list change once.
    vm->customeConfirm(-1, "Mine", "rtmp://127.0.0.1:1935/live", "KEY", "RTMP");
    vm->customeConfirm(-1, "Other", "rtmp://h/app", "", "customized");
    EXPECT_EQ(listSpy.count(), 2);
    EXPECT_EQ(vm->liveList().at(0)->id(), 0);
    EXPECT_EQ(vm->liveList().at(1)->rtmpUrl(), QStringLiteral("rtmp://h/app"));
    const QString path = dir_.filePath("live.json");
    EXPECT_EQ(pythonRead(path),
              (QStringList{"0|Mine|rtmp://127.0.0.1:1935/live|KEY|RTMP", "1|Other|rtmp://h/app||customized"}));
    // The file holds keys: the user's only.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Update in place; an empty icon name fills the template.
    vm->customeConfirm(0, "Renamed", "rtmp://h/b", "K2", "");
    EXPECT_EQ(vm->liveList().size(), 2);
    EXPECT_EQ(vm->liveList().at(0)->rtmpUrl(), QStringLiteral("rtmp://h/b/K2"));
    EXPECT_EQ(vm->liveList().at(0)->platformIcon(), QUrl("qrc:res2/data/image/icon/live/.png"));
    EXPECT_EQ(pythonRead(path).first(), QStringLiteral("0|Renamed|rtmp://h/b|K2|"));

    // A fresh view model reads the same; a removed id keeps nothing in the file.
    vm.reset();
    // The first view model is gone by now, so what this one lists comes from the file alone.
    auto again = make();
    EXPECT_EQ(again->liveList().size(), 2);
    again->removeLive(0);
    // An unknown id is ignored: the remaining destination stays in the file unchanged.
    again->removeLive(42);
    EXPECT_EQ(pythonRead(path), QStringList{"1|Other|rtmp://h/app||customized"});
}

TEST_F(LiveVMTest, AddAndEditDialogs)
{
    auto vm = make();
    FakePage page;
    // Without a page the request is not kept for later: the first dialog to open below is the one
    // asked for after setLiveItem, and it opens once.
    vm->selectLiveAdd("Customized", "Kick");  // no page yet: dropped
    vm->setLiveItem(&page);
    vm->selectLiveAdd("Customized", "Kick");
    vm->selectLiveAdd("Bilibili");
    // Platform names are matched with their exact case here, so "youtube" starts no login, while
    // "Trovo" below does.
    vm->selectLiveAdd("youtube");
    EXPECT_TRUE(page.opened.isEmpty());  // queued
    // The call to the page is queued, so the event loop has to run before it arrives. The page
    // receives just one call, so "Bilibili" and "youtube" opened no dialog.
    EXPECT_TRUE(vn::test::waitUntil([&] { return page.opened.size() == 1; }));
    EXPECT_EQ(page.opened.at(0), (QVariantList{-1, "", "", "", "customized", "Kick"}));
    EXPECT_TRUE(!platforms_.calls.contains("login:youtube"));
    vm->selectLiveAdd("Trovo");
    EXPECT_EQ(platforms_.calls.last(), QStringLiteral("login:Trovo"));

    vm->customeConfirm(-1, "N", "rtmp://h/a", "K", "RTMP");
    vm->editLive(0);
    EXPECT_TRUE(vn::test::waitUntil([&] { return page.opened.size() == 2; }));
    // An edit hands over the server and the key as stored, not the joined publish URL, and leaves
    // the title empty.
    EXPECT_EQ(page.opened.at(1), (QVariantList{0, "N", "rtmp://h/a", "K", "RTMP", ""}));
}

TEST_F(LiveVMTest, EmptyUrlFailsAtOnce)
{
    auto vm = make();
    vm->customeConfirm(-1, "N", "", "", "RTMP");
    LiveItem* item = vm->liveList().first();
    QSignalSpy failed(vm.get(), &LiveVM::sigLiveStartFailed);
    QSignalSpy playing(item, &LiveItem::playingChanged);
    item->setPlaying(true);
    // playingChanged fires twice inside the one setPlaying call: on for the request, then off
    // again because there is no URL to push to.
    EXPECT_EQ(playing.count(), 2);
    EXPECT_TRUE(!item->playing() && !item->connecting());
    EXPECT_EQ(failed.count(), 1);
    flush();
    // The start is refused before a pusher request is posted, so even after the flush nothing was
    // pushed.
    EXPECT_TRUE(av_.pushes.isEmpty());
    EXPECT_TRUE(!vm->havePlaying());
}

TEST_F(LiveVMTest, CustomStartLiveAndStop)
{
    auto vm = make();
    vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
    LiveItem* item = vm->liveList().first();
    QSignalSpy have(vm.get(), &LiveVM::havePlayingChanged);
    item->setPlaying(true);
    EXPECT_TRUE(item->connecting());
    EXPECT_EQ(item->playTimeStr(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(av_.pushes.isEmpty());  // posted
    flush();
    EXPECT_EQ(av_.pushes, (QList<QPair<QString, bool>>{{"rtmp://h/live/KEY", true}}));
    EXPECT_EQ(have.count(), 1);

    // A time of 0 does not count as live yet, and a report for another URL must not touch this
    // destination. Both leave it connecting.
    emit av_.pusherTimeRecv("rtmp://h/live/KEY", 0);
    emit av_.pusherTimeRecv("rtmp://h/other", 5000);
    EXPECT_TRUE(item->connecting());
    emit av_.pusherTimeRecv("rtmp://h/live/KEY", 5000);
    EXPECT_TRUE(!item->connecting());
    EXPECT_EQ(item->playTimeStr(), QStringLiteral("00:00:05"));
    // 20000 ms is well past the 15000 ms limit, so a watchdog still armed would have stopped the
    // destination here.
    clock_.advance(20000);  // no watchdog once live
    EXPECT_TRUE(item->playing());

    item->setPlaying(false);
    flush();
    EXPECT_EQ(av_.pushes.last(), (QPair<QString, bool>{"rtmp://h/live/KEY", false}));
    EXPECT_EQ(av_.active, 0);
    EXPECT_TRUE(!vm->havePlaying());
    // A time report for a stopped destination changes nothing.
    emit av_.pusherTimeRecv("rtmp://h/live/KEY", 9000);
    EXPECT_EQ(item->playTimeStr(), QStringLiteral("00:00:05"));
}

// The push's own clock within a push; after a push begun again (its clock from 0) the time
// goes on from the session's start, not from 0.
TEST_F(LiveVMTest, RunningTimeGoesOnAfterAReconnect)
{
    auto vm = make();
    vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
    LiveItem* item = vm->liveList().first();
    item->setPlaying(true);
    flush();
    const QString url = "rtmp://h/live/KEY";
    // advanceMs is the time that passes before a report, and pushMs is what the pusher then claims
    // as its own running time.
    struct Step {
        qint64 advanceMs;
        quint64 pushMs;
        QString shown;
    };
    // The first report comes 2000 ms into the session but shows 00:00:00, since the push itself
    // has run only 500 ms. At 26000 ms the push time falls from 4600 to 0, which marks a new push,
    // and the session time 00:00:26 is shown. From there the push time is added on: 1000 gives 27
    // s and 3000 gives 29 s. The fall to 200 at 39000 ms does the same again.
    const QList<Step> steps = {
        {2000, 500, "00:00:00"},
        {3000, 3500, "00:00:03"},
        {1000, 4600, "00:00:04"},
        {20000, 0, "00:00:26"},
        {1000, 1000, "00:00:27"},
        {2000, 3000, "00:00:29"},
        // A second break, reported from a push that starts again below the last time.
        {10000, 200, "00:00:39"},
        {1000, 1200, "00:00:40"},
    };
    for (const Step& st : steps) {
        clock_.advance(st.advanceMs);
        emit av_.pusherTimeRecv(url, st.pushMs);
        EXPECT_EQ(item->playTimeStr().toStdString(), st.shown.toStdString()) << "push time " << st.pushMs;
    }
    // A new session counts from 0 again.
    item->setPlaying(false);
    // Lets the posted stop run before the new start, so the two sessions do not overlap.
    flush();
    item->setPlaying(true);
    flush();
    clock_.advance(1000);
    emit av_.pusherTimeRecv(url, 1000);
    EXPECT_EQ(item->playTimeStr(), QStringLiteral("00:00:01"));
}

TEST_F(LiveVMTest, WatchdogAfter15Seconds)
{
    auto vm = make();
    vm->customeConfirm(-1, "N", "rtmp://127.0.0.1:9/live", "KEY", "RTMP");
    LiveItem* item = vm->liveList().first();
    QSignalSpy failed(vm.get(), &LiveVM::sigLiveStartFailed);
    item->setPlaying(true);
    flush();
    clock_.advance(14999);
    EXPECT_TRUE(item->playing());
    // Reaches exactly 15000 ms without any time report, which is when the watchdog fires.
    clock_.advance(1);
    EXPECT_TRUE(!item->playing());
    EXPECT_EQ(failed.count(), 1);
    flush();
    EXPECT_EQ(av_.active, 0);
    // One start and one stop: the watchdog also withdraws the push it gave up on.
    EXPECT_EQ(av_.pushes.size(), 2);
}

TEST_F(LiveVMTest, PusherFailureStopsWithoutStartFailed)
{
    auto vm = make();
    vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
    LiveItem* item = vm->liveList().first();
    QSignalSpy itemFailed(item, &LiveItem::startFailed);
    QSignalSpy failed(vm.get(), &LiveVM::sigLiveStartFailed);
    // No destination has this URL, yet the view model passes the failure on, so the count is
    // already 1 before the real case begins.
    emit av_.pusherFailed("rtmp://nobody/x");  // relayed whatever the URL
    EXPECT_EQ(failed.count(), 1);
    item->setPlaying(true);
    flush();
    emit av_.pusherFailed("rtmp://h/live/KEY");
    EXPECT_TRUE(!item->playing());
    // A pusher failure reaches the user through the view model's signal only. The item's own
    // startFailed stays silent.
    EXPECT_EQ(itemFailed.count(), 0);
    EXPECT_EQ(failed.count(), 2);
    flush();
    EXPECT_EQ(av_.active, 0);
}

TEST_F(LiveVMTest, DuplicateUrlAndRemoveWhilePlaying)
{
    auto vm = make();
    vm->customeConfirm(-1, "A", "rtmp://h/live", "KEY", "RTMP");
    vm->customeConfirm(-1, "B", "rtmp://h/live", "KEY", "RTMP");
    LiveItem* a = vm->liveList().at(0);
    LiveItem* b = vm->liveList().at(1);
    QSignalSpy failed(vm.get(), &LiveVM::sigLiveStartFailed);
    a->setPlaying(true);
    // Both destinations publish to the same URL, and a URL may have one pusher only. The second
    // start is refused and reported, and the first goes on.
    b->setPlaying(true);
    EXPECT_TRUE(!b->playing());
    EXPECT_EQ(failed.count(), 1);
    flush();
    EXPECT_EQ(av_.active, 1);
    // Removing a destination that is playing has to stop its push too, otherwise the pusher would
    // run on with no item to control it.
    vm->removeLive(a->id());
    flush();
    EXPECT_EQ(av_.active, 0);
    EXPECT_TRUE(!vm->havePlaying());
}

TEST_F(LiveVMTest, LinkedDestinationFetchesKeyFirst)
{
    platforms_.loggedIn = {"youtube"};
    platforms_.users["youtube"] = "me";
    auto vm = make();
    // The first target for a linked platform creates its destination, named after the platform's
    // user. Later targets for the same platform update that item.
    vm->onStreamReady("YouTube", "rtmp://yt/live2", "OLD");
    LiveItem* item = vm->liveList().first();
    EXPECT_EQ(item->platformIcon(), QUrl("qrc:res2/data/image/icon/live/intel/YouTube.png"));
    EXPECT_EQ(item->name(), QStringLiteral("me"));

    item->setPlaying(true);
    // A linked destination does not push with its stored key: it asks for a current one, and the
    // push starts when the answer arrives. Nothing is pushed with "OLD".
    EXPECT_EQ(platforms_.calls.last(), QStringLiteral("request:YouTube"));
    emit platforms_.sigStreamReady("Twitch", "rtmp://tw/app", "T");  // another platform
    flush();
    EXPECT_TRUE(av_.pushes.isEmpty());
    // The answer is matched to the destination without regard to case: "youtube" serves the item
    // made for "YouTube".
    emit platforms_.sigStreamReady("youtube", "rtmp://yt/live2", "NEW");
    flush();
    EXPECT_EQ(av_.pushes, (QList<QPair<QString, bool>>{{"rtmp://yt/live2/NEW", true}}));

    // A new target under a running push: the stop removes the push that runs.
    vm->onStreamReady("YouTube", "rtmp://yt/live3", "NEWER");
    EXPECT_EQ(item->rtmpUrl(), QStringLiteral("rtmp://yt/live3/NEWER"));
    item->setPlaying(false);
    flush();
    // The stop has to name the URL the push was started with. Taking it from rtmpUrl() would name
    // live3 and leave the live2 push running.
    EXPECT_EQ(av_.pushes.last(), (QPair<QString, bool>{"rtmp://yt/live2/NEW", false}));

    // Stopped while fetching: a later answer does not start it; an expired token refreshes first.
    platforms_.expired = {"youtube"};
    item->setPlaying(true);
    EXPECT_EQ(platforms_.calls.last(), QStringLiteral("refresh:YouTube"));
    item->setPlaying(false);
    emit platforms_.sigStreamReady("YouTube", "rtmp://yt/live2", "X");
    flush();
    // Still the start and stop of the first session, so the late answer with key "X" pushed
    // nothing.
    EXPECT_EQ(av_.pushes.size(), 2);

    // A failed key request: idle, no error message.
    QSignalSpy failed(vm.get(), &LiveVM::sigLiveStartFailed);
    item->setPlaying(true);
    emit platforms_.sigStreamFailed("YouTube", "denied");
    EXPECT_TRUE(!item->playing());
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(LiveVMTest, LoginCycle)
{
    auto vm = make();
    QSignalSpy started(vm.get(), &LiveVM::sigOAuthLoginStarted);
    QSignalSpy completed(vm.get(), &LiveVM::sigOAuthLoginCompleted);
    QSignalSpy ytState(vm.get(), &LiveVM::youtubeLoggedInChanged);
    vm->selectLiveAdd("YouTube");
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(vm->isWaitingAuth());
    EXPECT_EQ(vm->pendingAuthPlatform(), QStringLiteral("YouTube"));
    EXPECT_EQ(vm->pendingAuthPlatformIcon(), QStringLiteral("qrc:res2/data/image/icon/live/intel/YouTube.png"));

    // The fake has to count as logged in before its signals arrive, because a target for a
    // platform that is not logged in is dropped as stale.
    platforms_.loggedIn << "youtube";
    emit platforms_.sigPlatformLoggedIn("YouTube", "alice");
    EXPECT_EQ(ytState.count(), 1);
    EXPECT_TRUE(vm->youtubeLoggedIn());
    // Being logged in is only half of the cycle. The wait ends when the stream target arrives,
    // since there is no destination to show before that.
    EXPECT_TRUE(vm->isWaitingAuth());
    emit platforms_.sigStreamReady("YouTube", "rtmp://yt/live2", "K1");
    EXPECT_TRUE(!vm->isWaitingAuth());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0), (QVariantList{"YouTube", true, ""}));
    EXPECT_EQ(vm->liveList().size(), 1);
    EXPECT_EQ(vm->liveList().first()->name(), QStringLiteral("alice"));

    // A second login updates the one destination.
    vm->loginPlatform("YouTube");
    emit platforms_.sigPlatformLoggedIn("YouTube", "bob");
    emit platforms_.sigStreamReady("YouTube", "rtmp://yt/live2", "K2");
    EXPECT_EQ(vm->liveList().size(), 1);
    EXPECT_EQ(vm->liveList().first()->name(), QStringLiteral("bob"));
    EXPECT_EQ(vm->liveList().first()->rtmpUrl(), QStringLiteral("rtmp://yt/live2/K2"));
    // Linked destinations never go to live.json.
    vm->writeJson();
    // The list holds one linked destination at this point, so the file is written with an empty
    // array.
    EXPECT_EQ(pythonRead(dir_.filePath("live.json")), QStringList{});

    // Failure: card cleared, completion false.
    vm->loginPlatform("Twitch");
    emit platforms_.sigPlatformLoginFailed("Twitch", "nope");
    EXPECT_TRUE(!vm->isWaitingAuth());
    EXPECT_EQ(completed.last(), (QVariantList{"Twitch", false, "nope"}));

    // Log out: "X" selects Twitter; Trovo has no state signal.
    QSignalSpy twState(vm.get(), &LiveVM::twitterLoggedInChanged);
    vm->logoutPlatform("X");
    EXPECT_EQ(twState.count(), 1);
    vm->logoutPlatform("Trovo");
    EXPECT_EQ(twState.count(), 1);
    // Removing a linked destination logs its platform out.
    vm->removeLive(vm->liveList().first()->id());
    EXPECT_EQ(platforms_.calls.last(), QStringLiteral("logout:YouTube"));
}

TEST_F(LiveVMTest, CancelAndStaleTargets)
{
    auto vm = make();
    vm->loginPlatform("Twitch");
    // The login has gone through at the platform while the card is still waiting, so cancelling
    // has to log it out again.
    platforms_.loggedIn << "twitch";
    vm->cancelPendingAuth();
    EXPECT_TRUE(!vm->isWaitingAuth());
    EXPECT_EQ(platforms_.calls.last(), QStringLiteral("logout:Twitch"));

    // Another platform's target meanwhile is kept, not logged out.
    platforms_.loggedIn << "youtube";
    emit platforms_.sigStreamReady("YouTube", "rtmp://yt/live2", "K");
    EXPECT_EQ(vm->liveList().size(), 1);
    EXPECT_TRUE(!platforms_.calls.contains("logout:YouTube"));

    // The cancelled login's own answer: nothing made, platform logged out.
    platforms_.loggedIn << "twitch";
    // The platform counts as logged in again, so the stale check would let this target through. It
    // is the remembered cancel that keeps a destination from being made.
    emit platforms_.sigStreamReady("Twitch", "rtmp://tw/app", "K");
    EXPECT_EQ(vm->liveList().size(), 1);
    EXPECT_EQ(platforms_.calls.last(), QStringLiteral("logout:Twitch"));

    // Logged out while the request ran: stale, nothing made.
    vn::test::LogCapture log;
    // Facebook was never marked as logged in, so its target is ignored with a log line.
    emit platforms_.sigStreamReady("Facebook", "rtmp://fb/app", "K");
    EXPECT_EQ(vm->liveList().size(), 1);
    EXPECT_TRUE(log.contains("Ignoring stale stream info for platform Facebook"));
}

TEST_F(LiveVMTest, RestoreFromCacheAndStartupRefresh)
{
    platforms_.loggedIn = {"twitch"};
    platforms_.expired = {"youtube"};
    platforms_.users["twitch"] = "tw";
    // The cached target and key are enough to list the destination at once. It is marked as
    // needing a refresh until a current answer arrives.
    platforms_.cache["twitch"] = {"rtmp://tw/app", "TK", {}};
    platforms_.cache["youtube"] = {"rtmp://yt/live2", "", {}};  // no key: nothing
    // The restore from the cache happens during construction, so the fakes have to be filled
    // before this.
    auto vm = make();
    EXPECT_EQ(vm->liveList().size(), 1);
    LiveItem* item = vm->liveList().first();
    EXPECT_TRUE(item->needsRefresh());
    EXPECT_EQ(item->rtmpUrl(), QStringLiteral("rtmp://tw/app/TK"));
    EXPECT_TRUE(platforms_.calls.isEmpty());
    clock_.advance(999);
    EXPECT_TRUE(platforms_.calls.isEmpty());
    clock_.advance(1);
    // An expired login is refreshed and a valid one asks for its target directly. YouTube is
    // refreshed even though its cache entry had no key and gave no destination.
    EXPECT_EQ(platforms_.calls, (QStringList{"refresh:YouTube", "request:Twitch"}));

    // A failed answer keeps the cached target and reports it.
    QSignalSpy completed(vm.get(), &LiveVM::sigOAuthLoginCompleted);
    emit platforms_.sigStreamFailed("Twitch", "net");
    EXPECT_EQ(completed.last(), (QVariantList{"Twitch", false, "net"}));
    EXPECT_TRUE(item->needsRefresh());
    emit platforms_.sigStreamReady("Twitch", "rtmp://tw/app", "FRESH");
    EXPECT_TRUE(!item->needsRefresh());
    EXPECT_EQ(item->rtmpUrl(), QStringLiteral("rtmp://tw/app/FRESH"));
    // The count is still the one from the failure above: the later success updates the item
    // without reporting a completed login.
    EXPECT_EQ(completed.count(), 1);  // no login was under way
}

// A link read after start-up: before the start-up restore it waits for it; after it, it is
// restored at once; the login state is announced either way.
TEST_F(LiveVMTest, LateLinkIsRestoredOnceTheStartupRestoreHasRun)
{
    auto vm = make();
    QSignalSpy youtube(vm.get(), &LiveVM::youtubeLoggedInChanged);
    platforms_.loggedIn = {"youtube"};
    // The link is announced at once, but the request waits for the start-up restore at 1000 ms.
    // Asking here as well would send it twice.
    emit platforms_.sigPlatformLinkLoaded("YouTube");
    EXPECT_EQ(youtube.count(), 1);
    EXPECT_TRUE(platforms_.calls.isEmpty());
    clock_.advance(1000);
    EXPECT_EQ(platforms_.calls, (QStringList{"request:YouTube"}));

    platforms_.calls.clear();
    platforms_.expired = {"twitch"};
    emit platforms_.sigPlatformLinkLoaded("Twitch");
    // No clock step is needed now: the start-up restore has run, so the late link is handled
    // straight away.
    EXPECT_EQ(platforms_.calls, (QStringList{"refresh:Twitch"}));
    emit platforms_.sigPlatformLinkLoaded("Douyin");  // nothing stored
    EXPECT_EQ(platforms_.calls, (QStringList{"refresh:Twitch"}));
}

TEST_F(LiveVMTest, ReconnectLooks)
{
    // An unknown network state counts as usable and resumes like an online one. Only a definite
    // offline holds the resume back.
    for (const auto& [reach, resumeAtMs] :
         {std::pair{OutputPeers::Reachability::Online, 3000}, std::pair{OutputPeers::Reachability::Unknown, 3000},
          std::pair{OutputPeers::Reachability::Offline, -1}})
        runReconnect(reach, resumeAtMs);
}

TEST_F(LiveVMTest, ReconnectCancelledByStopAndPerUrl)
{
    av_.reach = OutputPeers::Reachability::Offline;
    auto vm = make();
    vm->customeConfirm(-1, "A", "rtmp://h/live", "A1", "RTMP");
    vm->customeConfirm(-1, "B", "rtmp://h/live", "B1", "RTMP");
    LiveItem* a = vm->liveList().at(0);
    LiveItem* b = vm->liveList().at(1);
    a->setPlaying(true);
    b->setPlaying(true);
    flush();
    emit av_.pusherEventRecv("rtmp://h/live/A1", 7, 2, -32);
    // A's first look at 3000 ms finds no network and counts as attempt 1. B breaks at that moment
    // and has its own first look due at 6000 ms.
    clock_.advance(3000);
    // A second URL breaking does not drop the first one's resume.
    emit av_.pusherEventRecv("rtmp://h/live/B1", 7, 2, -32);
    EXPECT_EQ(vm->reconnectAttempts("rtmp://h/live/A1"), 1);
    EXPECT_TRUE(vm->isReconnecting("rtmp://h/live/B1"));
    b->setPlaying(false);
    flush();
    EXPECT_TRUE(!vm->isReconnecting("rtmp://h/live/B1"));
    av_.reach = OutputPeers::Reachability::Online;
    // Taken after B's stop has run, so that only requests made from here on are compared.
    const int before = av_.pushes.size();
    // At 6000 ms A's second look finds the network and restarts A. B's look would be due at the
    // same time, but stopping B cancelled it, so no request for B appears.
    clock_.advance(3000);
    flush();
    EXPECT_EQ(av_.pushes.mid(before),
              (QList<QPair<QString, bool>>{{"rtmp://h/live/A1", false}, {"rtmp://h/live/A1", true}}));
    EXPECT_TRUE(a->playing());
}

// A write failure the media controller reconnects itself is resumed by it alone: the look
// that finds the network asks for no second pusher. Its run ending (either way) ends the
// looks; five looks without a network still take the destination back to idle.
TEST_F(LiveVMTest, ControllerReconnectGovernsItsFailure)
{
    // The ways a controller run can meet the view model's looks. RunBeforeReport differs in the
    // order of signals: the run is announced before the write error that caused it.
    enum class Then {
        LookOnline,
        RunSucceeds,
        RunFails,
        OfflineFiveLooks,
        RunBeforeReport
    };
    for (const Then then :
         {Then::LookOnline, Then::RunSucceeds, Then::RunFails, Then::OfflineFiveLooks, Then::RunBeforeReport}) {
        SCOPED_TRACE(static_cast<int>(then));
        const QString url = QStringLiteral("rtmp://h/live/KEY");
        // All passes share one fixture, so the records of the previous pass are cleared. Its saved
        // destination is loaded again and has the same URL.
        av_.pushes.clear();
        av_.active = 0;
        av_.reach =
            then == Then::OfflineFiveLooks ? OutputPeers::Reachability::Offline : OutputPeers::Reachability::Online;
        auto vm = make();
        vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
        LiveItem* item = vm->liveList().first();
        item->setPlaying(true);
        flush();
        emit av_.pusherTimeRecv(url, 1000);
        const int before = av_.pushes.size();
        vn::test::LogCapture log;
        if (then == Then::RunBeforeReport)
            emit av_.pusherReconnecting(url, 2);
        emit av_.pusherEventRecv(url, 3, 2, -32);
        ASSERT_TRUE(vm->isReconnecting(url));
        clock_.advance(1000);
        // The controller's debounce second ends and its run begins.
        emit av_.pusherReconnecting(url, 1);
        switch (then) {
        case Then::LookOnline:
        case Then::RunBeforeReport:
            // 1000 + 2000 = 3000 ms, the first look. The network is there, but the controller's
            // run is under way, so the look only logs that it leaves the resume alone.
            clock_.advance(2000);
            EXPECT_TRUE(log.contains(QStringLiteral("Resume left to the media controller's reconnect")));
            break;
        case Then::RunSucceeds:
            // 1000 + 1500 = 2500 ms, before the first look, so it is the end of the run and not a
            // look that ends the reconnecting state.
            clock_.advance(1500);
            emit av_.pusherReconnectSuccess(url);
            break;
        case Then::RunFails:
            clock_.advance(1500);
            emit av_.pusherReconnectFailed(url);
            break;
        case Then::OfflineFiveLooks:
            // Together with the 1000 ms above this makes 15000 ms, the fifth look. With no network
            // the looks still give up, even though a run was announced.
            clock_.advance(2000 + 3000 * 4);
            EXPECT_TRUE(log.contains(QStringLiteral("Reconnect timeout, attempt 5/5")));
            EXPECT_TRUE(!item->playing());
            break;
        }
        EXPECT_TRUE(!vm->isReconnecting(url));
        // Long enough for a leftover look or timer to show itself as an extra request or a stopped
        // destination.
        clock_.advance(30000);
        flush();
        if (then == Then::OfflineFiveLooks) {
            // Giving up posts a stop and no start.
            EXPECT_EQ(av_.pushes.mid(before), (QList<QPair<QString, bool>>{{url, false}}));
        } else {
            EXPECT_TRUE(av_.pushes.mid(before).isEmpty());
            // This holds for RunFails too: the end of the controller's run does not stop the
            // destination, that takes pusherFailed.
            EXPECT_TRUE(item->playing());
        }
        EXPECT_EQ(log.count("KEY"), 0);
    }

    // After the run succeeded, a broken pipe the controller does not take up (not an
    // output write error, so no run follows) is resumed here again.
    av_.pushes.clear();
    av_.reach = OutputPeers::Reachability::Online;
    // No destination is added here: the first one comes from the live.json the passes above have
    // written.
    auto vm = make();
    LiveItem* item = vm->liveList().first();
    item->setPlaying(true);
    flush();
    const QString url = item->activeUrl();
    emit av_.pusherReconnecting(url, 1);
    emit av_.pusherReconnectSuccess(url);
    const int before = av_.pushes.size();
    // The earlier run has ended and must not be held against this failure. Event 7 brings no run
    // of its own, so the view model has to stop and restart the push itself.
    emit av_.pusherEventRecv(url, 7, 2, -32);
    clock_.advance(3000);
    EXPECT_EQ(av_.pushes.mid(before), (QList<QPair<QString, bool>>{{url, false}, {url, true}}));
}

// An output write error (event 3 or 6) is the media controller's to resume even when its
// run is announced only after the look (a busy controller thread): the look asks for no
// second pusher. A resume of the live view logs its outcome: the running time again, or
// the pusher's failure.
TEST_F(LiveVMTest, WriteErrorsAreTheControllersAndTheViewsResumeLogsItsOutcome)
{
    const QString url = QStringLiteral("rtmp://h/live/KEY");
    for (const int event : {3, 6}) {
        SCOPED_TRACE(event);
        av_.pushes.clear();
        av_.reach = OutputPeers::Reachability::Online;
        auto vm = make();
        vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
        LiveItem* item = vm->liveList().first();
        item->setPlaying(true);
        flush();
        const int before = av_.pushes.size();
        vn::test::LogCapture log;
        // No run has been announced yet, so the event number alone has to tell the look that the
        // controller will resume this push.
        emit av_.pusherEventRecv(url, event, 3, -32);
        clock_.advance(3000);
        flush();
        EXPECT_TRUE(av_.pushes.mid(before).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("Resume left to the media controller's reconnect")));
        // The late run is accepted after the look has already passed, and the destination goes on
        // playing.
        emit av_.pusherReconnecting(url, 1);
        emit av_.pusherReconnectSuccess(url);
        EXPECT_TRUE(item->playing());
        EXPECT_EQ(log.count("KEY"), 0);
    }

    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        auto vm = make();
        LiveItem* item = vm->liveList().first();
        item->setPlaying(true);
        flush();
        vn::test::LogCapture log;
        // Event 7 makes this the view model's own resume. The network is still set to online from
        // the loop above, so the look at 3000 ms tries it.
        emit av_.pusherEventRecv(url, 7, 3, -32);
        clock_.advance(3000);
        ASSERT_TRUE(log.contains(QStringLiteral("[Reconnect] Resume by the live view attempted for url:")));
        if (succeeds)
            emit av_.pusherTimeRecv(url, 2000);
        else
            emit av_.pusherFailed(url);
        EXPECT_EQ(log.count(QStringLiteral("[Reconnect] Resume by the live view succeeded for url:")),
                  succeeds ? 1 : 0);
        EXPECT_EQ(log.count(QStringLiteral("[Reconnect] Resume by the live view failed for url:")), succeeds ? 0 : 1);
        // One outcome per attempt.
        emit av_.pusherTimeRecv(url, 3000);
        // The prefix matches the "attempted" line and one outcome line. The time report just
        // before must not add a second outcome.
        EXPECT_EQ(log.count(QStringLiteral("[Reconnect] Resume by the live view")), 2);
    }
}

// What the card is told of a broken push: each attempt of the media controller's run while
// the destination stays live; nothing once the push is back; the loss, kept after the
// destination went idle, until it is started again. Five looks without a network end in
// the same loss.
TEST_F(LiveVMTest, ReconnectAttemptsAndTheLossReachTheCard)
{
    const QString url = QStringLiteral("rtmp://h/live/KEY");
    // Failure and FailureAfterIdle send the same two signals in opposite order. In the latter
    // pusherFailed has already made the item idle when the run's failure arrives, and the loss
    // must be kept either way.
    enum class End {
        Success,
        Failure,
        FailureAfterIdle,
        OfflineLooks
    };
    for (const End end : {End::Success, End::Failure, End::FailureAfterIdle, End::OfflineLooks}) {
        SCOPED_TRACE(static_cast<int>(end));
        av_.reach = end == End::OfflineLooks ? OutputPeers::Reachability::Offline : OutputPeers::Reachability::Online;
        auto vm = make();
        vm->customeConfirm(-1, "N", "rtmp://h/live", "KEY", "RTMP");
        LiveItem* item = vm->liveList().first();
        item->setPlaying(true);
        flush();
        emit av_.pusherTimeRecv(url, 1000);
        QSignalSpy attempts(item, &LiveItem::reconnectAttemptChanged);
        EXPECT_EQ(item->reconnectAttempt(), 0);
        EXPECT_EQ(LiveItem::reconnectAttemptsMax(), 5);
        if (end == End::OfflineLooks) {
            emit av_.pusherEventRecv(url, 7, 2, -32);
            // Five looks, from 3000 to 15000 ms. The time report above has ended the connecting
            // state, so it is the looks and not the 15 s watchdog that stop the item.
            clock_.advance(3000 * 5);
        } else {
            for (int count = 1; count <= 5; ++count) {
                emit av_.pusherReconnecting(url, count);
                EXPECT_EQ(item->reconnectAttempt(), count);
                EXPECT_TRUE(item->playing());
            }
            // One change signal per attempt, and the loss is not announced while the controller is
            // still trying.
            EXPECT_EQ(attempts.count(), 5);
            EXPECT_FALSE(item->pushLost());
            if (end == End::Success) {
                emit av_.pusherReconnectSuccess(url);
            } else if (end == End::Failure) {
                emit av_.pusherReconnectFailed(url);
                emit av_.pusherFailed(url);
            } else {
                emit av_.pusherFailed(url);
                emit av_.pusherReconnectFailed(url);
            }
        }
        EXPECT_EQ(item->reconnectAttempt(), 0);
        EXPECT_EQ(item->pushLost(), end != End::Success);
        // Only a push that came back leaves the item playing, so playing and pushLost are
        // opposites at this point.
        EXPECT_EQ(item->playing(), end == End::Success);
        if (end == End::Success)
            continue;
        // Idle, the loss stays: later reports of other pushes change nothing.
        clock_.advance(60000);
        emit av_.pusherFailed(QStringLiteral("rtmp://other/live"));
        EXPECT_TRUE(item->pushLost());
        QSignalSpy lost(item, &LiveItem::pushLostChanged);
        item->setPlaying(true);
        EXPECT_FALSE(item->pushLost());
        // ASSERT rather than EXPECT, because the next line reads the first recorded signal and
        // there has to be one.
        ASSERT_EQ(lost.count(), 1);
        EXPECT_EQ(lost.first().first().toBool(), false);
    }
}

#include "test_live_vm.moc"
