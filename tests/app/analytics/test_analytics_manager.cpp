/*
 * Steps the manager through batching, timing and persistence on a manual clock, with a fake
 * reporter in place of the network. A test builds a manager with make(), normally calls
 * initialize(), tracks events and then reads the batches recorded in calls_; running a recorded
 * done() plays the server's answer. calls_ stays null until the manager has asked for its
 * reporter. Events from failed batches, and those left at quit, land in one JSON file below the
 * temporary folder, which writePending() seeds and readPending() reads back.
 */
#include "AnalyticsEvents.h"
#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "FakeReporter.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using vn::test::FakeReporter;

namespace {

class AnalyticsManagerTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, so the in-memory store is in place by the
    // time auth_ is constructed.
    static void SetUpTestSuite() { vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore()); }

    // A manager on the manual clock with a fake reporter; initialize is left to the test.
    std::unique_ptr<AnalyticsManager> make(std::optional<bool> autoAnswer = std::nullopt)
    {
        AnalyticsManager::Options o;
        o.clock = clock_.clock();
        o.auth = &auth_;
        o.pendingFolder = dir_.path() + "/analytics";
        // Points calls_ at the list of the reporter made last: after a second make() the earlier
        // manager's batches are no longer reachable through it. With no autoAnswer the test must
        // run done() itself; true or false has the batch answered that way without the test's
        // help.
        o.makeReporter = [this, autoAnswer](QObject*) {
            auto r = std::make_unique<FakeReporter>();
            r->autoAnswer = autoAnswer;
            calls_ = r->calls;
            return r;
        };
        return std::make_unique<AnalyticsManager>(std::move(o));
    }

    QString pendingPath() const { return dir_.path() + "/analytics/analytics_pending.json"; }

    void writePending(const QByteArray& content)
    {
        // QFile creates no folders, and a test may seed the file before any manager has made the
        // directory.
        QDir().mkpath(dir_.path() + "/analytics");
        QFile f(pendingPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A missing file, unreadable JSON and JSON that is not an array all come back as an empty
    // array, so callers check the size before they index.
    QJsonArray readPending() const
    {
        QFile f(pendingPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).array();
    }

    // Ids and times count up together: eventsJson(2, "p-") gives p-0 at 1000 and p-1 at 1001.
    static QByteArray eventsJson(int n, const QString& prefix)
    {
        QJsonArray a;
        for (int i = 0; i < n; ++i) {
            AnalyticsEvent e;
            e.event = "old";
            e.eventId = prefix + QString::number(i);
            e.timestamp = 1000 + i;
            a.append(e.toJson());
        }
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    }

    // Declaration order matters: home_ is ready before auth_ is constructed and outlives it.
    vn::test::PrivateHome home_;
    QTemporaryDir dir_;
    // The start value is what untouched events carry as their timestamp. auth_ runs on the wall
    // clock, so advancing this one does not move it.
    vn::ManualClock clock_{1700000000000};
    AuthManager auth_{vn::Clock::wall()};
    std::shared_ptr<QList<FakeReporter::Call>> calls_;
};

TEST_F(AnalyticsManagerTest, TwentiethEventFlushesAtOnceAndTheRestFollowsAfter100ms)
{
    auto m = make();
    m->initialize();
    // Nineteen events stay one short of the default batch of 20, so nothing goes out yet.
    for (int i = 0; i < 19; ++i)
        m->track(QString("e%1").arg(i));
    EXPECT_TRUE(calls_->isEmpty());
    for (int i = 19; i < 25; ++i)
        m->track(QString("e%1").arg(i));
    // The call with i = 19 sends e0 to e19. The next five, e20 to e24, stay queued because the
    // first batch is unanswered.
    ASSERT_EQ(calls_->size(), 1) << "one batch in flight at a time";
    ASSERT_EQ(calls_->at(0).events.size(), 20);
    EXPECT_EQ(calls_->at(0).events.first().event, "e0");
    EXPECT_EQ(calls_->at(0).events.last().event, "e19");
    EXPECT_EQ(m->queuedCount(), 5);

    // Success does not send the rest at once: it goes 100 ms later, although five events are fewer
    // than a full batch.
    calls_->at(0).done(true);
    clock_.advance(99);
    EXPECT_EQ(calls_->size(), 1);
    clock_.advance(1);
    ASSERT_EQ(calls_->size(), 2);
    ASSERT_EQ(calls_->at(1).events.size(), 5);
    EXPECT_EQ(calls_->at(1).events.first().event, "e20");
    calls_->at(1).done(true);
    clock_.advance(1000);
    EXPECT_EQ(calls_->size(), 2) << "nothing left";
}

TEST_F(AnalyticsManagerTest, FlushTimerAndFlushStartOneBatch)
{
    auto m = make();
    m->track("early");  // before initialize: waits in the queue
    // A flush before initialize sends nothing and loses nothing; the event goes out with the first
    // timer tick, 30000 ms after initialize.
    m->flush();
    m->initialize();
    EXPECT_TRUE(calls_->isEmpty());
    clock_.advance(29999);
    EXPECT_TRUE(calls_->isEmpty());
    clock_.advance(1);
    ASSERT_EQ(calls_->size(), 1);
    EXPECT_EQ(calls_->at(0).events.first().event, "early");
    m->track("b");
    m->flush();
    EXPECT_EQ(calls_->size(), 1) << "a batch is in flight";
    calls_->at(0).done(true);
    // Pausing straight after the answer puts the 100 ms follow-up, the flush timer and an explicit
    // flush all inside the pause. "b" stays queued through it and leaves with the flush after
    // resume().
    m->pause();
    clock_.advance(60000);
    m->flush();
    EXPECT_EQ(calls_->size(), 1) << "paused";
    m->resume();
    m->flush();
    EXPECT_EQ(calls_->size(), 2);
}

TEST_F(AnalyticsManagerTest, EventStampsAndSuperProperties)
{
    auto m = make();
    m->initialize();
    m->track("a", QJsonObject{{"os", "mine"}, {"k", 1}});
    m->track("b");
    m->flush();
    ASSERT_EQ(calls_->size(), 1);
    const auto& ev = calls_->at(0).events;
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(ev[0].properties.value("os").toString(), "mine") << "the caller's key wins";
    EXPECT_EQ(ev[0].properties.value("k").toInt(), 1);
    EXPECT_EQ(ev[1].properties.value("os").toString(), QSysInfo::productType());
    EXPECT_EQ(ev[1].properties.value("platform").toString(), "linux");
    EXPECT_EQ(ev[1].properties.value("arch").toString(), QSysInfo::currentCpuArchitecture());
    // keys() is sorted, so the list is alphabetical; comparing it whole also shows that no further
    // property is added.
    EXPECT_EQ(ev[1].properties.keys(), (QStringList{"app_version", "arch", "os", "os_version", "platform"}));
    EXPECT_EQ(ev[0].timestamp, 1700000000000);
    EXPECT_EQ(ev[0].sessionId, m->sessionId());
    EXPECT_EQ(ev[0].eventId.size(), 36);
    EXPECT_NE(ev[0].eventId, ev[1].eventId);
}

TEST_F(AnalyticsManagerTest, LogoutStillCarriesTheUserLaterEventsNone)
{
    auto m = make();
    m->initialize();
    UserInfo user;
    user.userId = "42";
    // The signals are emitted by hand, so no real login happens; the manager turns them into
    // events in the order of emission.
    emit auth_.loginSucceeded(user);
    emit auth_.logoutCompleted();
    m->track("after");
    AuthError err;
    err.code = 20001;
    err.message = "no";
    emit auth_.loginFailed(err);
    emit auth_.registerSucceeded(UserInfo{});
    m->flush();
    ASSERT_EQ(calls_->size(), 1);
    const auto& ev = calls_->at(0).events;
    ASSERT_EQ(ev.size(), 5);
    EXPECT_EQ(ev[0].event, AnalyticsEvents::kLoginSuccess);
    EXPECT_EQ(ev[0].userId, "42");
    EXPECT_EQ(ev[1].event, "logout");
    // The user is cleared after the logout event has been stamped, not before; the plain event
    // that follows carries no user.
    EXPECT_EQ(ev[1].userId, "42");
    EXPECT_EQ(ev[1].properties.value("userId").toString(), "42");
    EXPECT_TRUE(ev[2].userId.isEmpty());
    EXPECT_FALSE(ev[2].properties.contains("userId"));
    EXPECT_EQ(ev[3].event, "login_failure");
    EXPECT_EQ(ev[3].properties.value("error_code").toInt(), 20001);
    EXPECT_EQ(ev[3].properties.value("error_msg").toString(), "no");
    EXPECT_EQ(ev[4].event, "register_success");
    // value() gives an empty string for an absent key too, so contains() is what tells this event
    // from ev[2], which has no userId property.
    EXPECT_TRUE(ev[4].properties.contains("userId")) << "identified with an empty id";
    EXPECT_EQ(ev[4].properties.value("userId").toString(), "");
}

TEST_F(AnalyticsManagerTest, BatchSizeAndIntervalClamps)
{
    auto m = make();
    // This early call leaves no trace: after initialize the interval is the default 30000, not
    // 6000.
    m->setFlushInterval(6000);
    EXPECT_EQ(m->flushInterval(), -1) << "no timer before initialize";
    // Sizes below 1 become 1, the rest pass unchanged.
    const std::pair<int, int> sizes[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {7, 7}};
    for (auto [in, out] : sizes) {
        m->setBatchSize(in);
        EXPECT_EQ(m->batchSize(), out) << in;
    }
    m->initialize();
    EXPECT_EQ(m->flushInterval(), 30000);
    // The floor is 5000 ms: 1000 and -1 are raised to it, 5001 is kept.
    const std::pair<int, int> intervals[] = {{1000, 5000}, {5000, 5000}, {5001, 5001}, {-1, 5000}};
    for (auto [in, out] : intervals) {
        m->setFlushInterval(in);
        EXPECT_EQ(m->flushInterval(), out) << in;
    }
    m->setBatchSize(1);
    m->track("one");
    EXPECT_EQ(calls_->size(), 1) << "a batch of one starts at once";
}

TEST_F(AnalyticsManagerTest, FailedBatchFillsThePendingFileUpTo500)
{
    auto m = make();
    m->initialize();
    // Seeded after initialize, which would otherwise load these events into the queue and remove
    // the file.
    writePending(eventsJson(490, "old-"));
    vn::test::LogCapture log;
    for (int i = 0; i < 20; ++i)
        m->track(QString("new%1").arg(i));
    ASSERT_EQ(calls_->size(), 1);
    calls_->at(0).done(false);
    // Without this wait the read below could come before the write and still find the 490 old
    // events.
    m->waitForPendingWrites();  // the pending file is written off the caller's thread
    EXPECT_TRUE(log.contains("[AnalyticsManager] report failed, persisted 20 events"));
    const QJsonArray a = readPending();
    // 490 stored events leave room for 10 of the 20 new ones: new0 to new9 are kept, new10 to
    // new19 are not. The older events stay in front.
    ASSERT_EQ(a.size(), 500);
    EXPECT_EQ(a[0].toObject().value("eventId").toString(), "old-0");
    EXPECT_EQ(a[489].toObject().value("eventId").toString(), "old-489");
    EXPECT_EQ(a[490].toObject().value("event").toString(), "new0");
    EXPECT_EQ(a[499].toObject().value("event").toString(), "new9");
    EXPECT_EQ(m->queuedCount(), 0) << "failed events do not go back into the queue";
}

// The pending file waits on the disk: the owner's thread hands the write on.
TEST_F(AnalyticsManagerTest, FailedBatchIsWrittenOffTheOwnersThread)
{
    auto m = make(false);
    m->initialize();
    m->setBatchSize(1);
    // A message handler must be a plain function pointer, so the lambda cannot capture; a static
    // is reachable without that. It is atomic because another thread stores to it, and it is
    // cleared below because a static keeps its value when the test is repeated.
    static std::atomic<Qt::HANDLE> writer{nullptr};
    writer = nullptr;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains("report failed, persisted 1 events"))
                writer = QThread::currentThreadId();
        });
    m->track("one");
    m->waitForPendingWrites();
    // Put back before the assertions, as a failing ASSERT would leave the test with the handler
    // still installed.
    qInstallMessageHandler(previous);
    ASSERT_NE(writer.load(), nullptr);
    EXPECT_NE(writer.load(), QThread::currentThreadId());
    ASSERT_EQ(readPending().size(), 1);
    EXPECT_EQ(readPending()[0].toObject().value("event").toString(), "one");
}

TEST_F(AnalyticsManagerTest, PendingFileLoadsItsObjectsAndIsRemoved)
{
    QJsonArray a = QJsonDocument::fromJson(eventsJson(2, "p-")).array();
    // The array becomes p-0, 7, p-1, 3.5; the two numbers are skipped and do not spoil the load.
    a.insert(1, 7);
    a.append(3.5);
    writePending(QJsonDocument(a).toJson());
    auto m = make();
    vn::test::LogCapture log;
    m->initialize();
    // Once the events are in the queue the file must go, or the next start would load them a
    // second time.
    EXPECT_FALSE(QFile::exists(pendingPath()));
    EXPECT_EQ(m->queuedCount(), 2);
    EXPECT_TRUE(log.contains("[AnalyticsManager] loaded 2 persisted events"));
    EXPECT_TRUE(log.contains("[AnalyticsManager] initialized, session: " + m->sessionId()));
    m->flush();
    ASSERT_EQ(calls_->size(), 1);
    EXPECT_EQ(calls_->at(0).events[0].eventId, "p-0") << "loaded events keep their ids";
    EXPECT_EQ(calls_->at(0).events[1].timestamp, 1001);
}

TEST_F(AnalyticsManagerTest, PendingObjectStaysOnDisk)
{
    // Sound JSON, but an object where the loader needs an array.
    const QByteArray object = R"({"event":"x"})";
    writePending(object);
    auto m = make();
    m->initialize();
    EXPECT_EQ(m->queuedCount(), 0);
    // Kept beside as ".bad", so that the next failed batch starts a sound file.
    EXPECT_FALSE(QFile::exists(pendingPath()));
    QFile f(pendingPath() + ".bad");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), object);
}

TEST_F(AnalyticsManagerTest, QuitWritesTheBatchInFlightAndTheQueue)
{
    auto m = make();
    m->initialize();
    for (int i = 0; i < 22; ++i)
        m->track(QString("q%1").arg(i));
    ASSERT_EQ(calls_->size(), 1);  // 20 in flight, 2 queued
    m->persistAtQuit(0);
    // No waitForPendingWrites() here: the file is complete when persistAtQuit() returns, with the
    // batch in flight first and the queue behind it.
    const QJsonArray a = readPending();
    ASSERT_EQ(a.size(), 22);
    EXPECT_EQ(a[0].toObject().value("event").toString(), "q0");
    EXPECT_EQ(a[21].toObject().value("event").toString(), "q21");
    // Handled like a normal failure, this answer would append the 20 events again and make 42.
    calls_->at(0).done(false);  // a late answer writes nothing more
    EXPECT_EQ(readPending().size(), 22);

    auto next = make();
    next->initialize();
    EXPECT_EQ(next->queuedCount(), 22) << "they come back at the next start";
}

TEST_F(AnalyticsManagerTest, QuitAfterADeliveredBatchWritesOnlyTheRest)
{
    auto m = make(true);
    m->initialize();
    m->track("a");
    m->flush();
    m->persistAtQuit(1000);
    // The batch was answered with success and the queue is empty, so no file is created at all.
    EXPECT_FALSE(QFile::exists(pendingPath()));
    auto later = make();
    later->initialize();
    later->track("b");
    later.reset();  // destruction writes the queue
    const QJsonArray a = readPending();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].toObject().value("event").toString(), "b");
}

}  // namespace
