/*
 * Checks how a platform's link is loaded, saved and cleared when its public fields sit in one JSON
 * file and its tokens and stream key in a secure store. A test prepares the file and the store,
 * constructs a TestPlatform that reads both, acts on it, and then reads the file and the store
 * back. The preparation must come first, because loading starts in the constructor. The fixture
 * puts a memory store into the process-wide slot before a test and puts the earlier store back
 * afterwards. HeldStore wraps that memory store to hold a read open, so that the load on a worker
 * can be observed midway. The watchdog test drives time through a manual clock, so sixty seconds
 * pass without waiting.
 */
#include "LiveTestSupport.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using LivePlatform::OAuthCredentials;
using LivePlatform::OAuthState;
using LivePlatform::StreamInfo;
using vn::test::readJsonFile;
using vn::test::TestPlatform;
namespace ks = vn::os::keychain;

namespace {

// Initialised by a call before main() runs, so secretService() must not depend on a dynamically
// initialised global of another source file.
const QString kService = LivePlatform::OAuthBase::secretService();

// googletest builds a new fixture object per test, so home_ and store_ start fresh and a link
// saved by one test is not seen by the next.
class OAuthBaseTest : public ::testing::Test {
protected:
    // setSecureStore() hands back the store that was in place. It is process-wide state, so it has
    // to be kept here for TearDown() to restore.
    void SetUp() override { previous_ = ks::setSecureStore(store_); }
    void TearDown() override { ks::setSecureStore(previous_); }

    // The platform name plays no part in the path: the same file holds the youtube, twitch and
    // trovo members, so an instance named "X" is enough to find it.
    QString filePath() const { return TestPlatform(QStringLiteral("X")).credentialsFilePath(); }
    // The find status is dropped here. Where the absence of an item matters, the tests ask
    // hasSecret() instead.
    QString secret(const QString& account) const { return QString::fromUtf8(store_->find(kService, account).secret); }
    // Any status other than Ok counts as absent, a failing store included.
    bool hasSecret(const QString& account) const
    {
        return store_->find(kService, account).status == ks::StoreStatus::Ok;
    }
    void putSecret(const QString& account, const QString& value)
    {
        ks::saveItem(*store_, kService, account, value.toUtf8());
    }
    // top is the whole document with one member per platform, keyed in lower case, so a test must
    // include the other platforms it wants to see preserved.
    void writeLinks(const QJsonObject& top) { vn::test::writeFile(filePath(), QJsonDocument(top).toJson()); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    vn::test::PrivateHome home_;
    // Shared ownership lets HeldStore wrap this same store while the fixture's helpers go on
    // reading and writing it directly.
    std::shared_ptr<ks::SecureStore> store_ = ks::makeMemorySecureStore();
    std::shared_ptr<ks::SecureStore> previous_;
};

// Seconds, the unit of expiresAt in the links file.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A store that can wait: every find waits until release() (at most 10 s), then answers
// from the inner store.
class HeldStore final : public ks::SecureStore {
public:
    // The inner store stays shared with the fixture, so a test can change it or look into it while
    // a find() is held here.
    explicit HeldStore(std::shared_ptr<ks::SecureStore> inner) : inner_(std::move(inner)) {}
    ks::FindResult find(const QString& service, const QString& account) override
    {
        // A unique_lock is needed because wait_for() gives the mutex up while it sleeps; otherwise
        // findWaiting() and release() could not get in.
        std::unique_lock lock(mutex_);
        // Counted under the lock and before the wait, so once findWaiting() returns true the
        // reader has really arrived in find().
        ++waiting_;
        // The predicate covers a release() that came before the wait began. The result is ignored:
        // after a timeout the find goes on to the inner store, so a forgotten release() delays a
        // test but does not hang it.
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        --waiting_;
        // Unlocked before the inner call, so the inner store's own work does not run under this
        // mutex.
        lock.unlock();
        return inner_->find(service, account);
    }
    // Writes pass straight through add(), replace() and remove(), so a login can be saved while a
    // read is still held.
    ks::StoreStatus add(const QString& service, const QString& account, const QByteArray& secret) override
    {
        return inner_->add(service, account, secret);
    }
    ks::StoreStatus replace(const QString& service, const QString& account, const QByteArray& secret) override
    {
        return inner_->replace(service, account, secret);
    }
    ks::StoreStatus remove(const QString& service, const QString& account) override
    {
        return inner_->remove(service, account);
    }
    // This answer is what moves the platform's read onto a worker. With the plain memory store the
    // tests see the link as soon as the constructor returns.
    bool mayWait() const override { return true; }

    bool findWaiting() const
    {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    // One way: released_ is not set back, so later finds pass at once and a test that wants to
    // hold again needs a new HeldStore.
    void release()
    {
        // The flag changes under the mutex so that a reader cannot test it as false and then miss
        // the notification before it sleeps.
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::shared_ptr<ks::SecureStore> inner_;
    // Mutable because findWaiting() is const and still has to lock.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int waiting_ = 0;
    bool released_ = false;
};

}  // namespace

// Reading is lenient only for expiresAt, where the text "1234" becomes 1234. The number 5 as
// userId is not turned into text, and missing members come out empty.
TEST(OAuthRecords, JsonForms)
{
    const OAuthCredentials c = OAuthCredentials::fromJson(
        QJsonObject{{"accessToken", "a"}, {"expiresAt", "1234"}, {"userId", 5}, {"userName", "N"}});
    EXPECT_EQ(c.accessToken, QStringLiteral("a"));
    EXPECT_EQ(c.refreshToken, QString());
    EXPECT_EQ(c.expiresAt, 1234);
    EXPECT_EQ(c.userId, QString());  // not a string
    EXPECT_EQ(c.userName, QStringLiteral("N"));
    const QJsonObject j = c.toJson();
    // QJsonObject keeps its keys sorted, so the expected list is alphabetical. All five keys are
    // written, also those whose value is empty.
    EXPECT_EQ(j.keys(), (QStringList{"accessToken", "expiresAt", "refreshToken", "userId", "userName"}));
    // The expiry read as text goes out as a number, so one load and save brings the old form to
    // the new one.
    EXPECT_TRUE(j.value("expiresAt").isDouble());
    const StreamInfo s = StreamInfo::fromJson(QJsonObject{{"rtmpUrl", "rtmp://h/app"}});
    EXPECT_EQ(s.rtmpUrl, QStringLiteral("rtmp://h/app"));
    EXPECT_TRUE(s.streamKey.isEmpty() && s.broadcastId.isEmpty());
}

// The state follows from two facts: without an access token it is NotLoggedIn whatever the expiry
// says, and with one the expiry decides between LoggedIn and TokenExpired.
TEST_F(OAuthBaseTest, LoadTable)
{
    struct Row {
        const char* name;
        QJsonObject member;
        const char* storedAccess;  // nullptr: no item
        OAuthState state;
        const char* access;
    };
    // An hour ahead, so a slow run does not let the unexpired rows lapse.
    const qint64 later = now() + 3600;
    // An expired link keeps its token, as the "past" row expects "tok" together with TokenExpired.
    // Expiry 0 counts as past, not as unlimited. With "old" in the file and "new" in the store,
    // the store wins; the file's token is used when the store has none.
    const Row rows[] = {
        {"unexpired", {{"expiresAt", later}, {"userName", "U"}}, "tok", LivePlatform::LoggedIn, "tok"},
        {"past", {{"expiresAt", now() - 10}}, "tok", LivePlatform::TokenExpired, "tok"},
        {"zero expiry", {{"expiresAt", 0}}, "tok", LivePlatform::TokenExpired, "tok"},
        {"no token", {{"expiresAt", later}}, nullptr, LivePlatform::NotLoggedIn, ""},
        {"expiry as text", {{"expiresAt", QString::number(later)}}, "tok", LivePlatform::LoggedIn, "tok"},
        {"legacy token in file",
         {{"expiresAt", later}, {"accessToken", "old"}},
         nullptr,
         LivePlatform::LoggedIn,
         "old"},
        {"store over file", {{"expiresAt", later}, {"accessToken", "old"}}, "new", LivePlatform::LoggedIn, "new"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // store_ lives through all rows, so the previous row's token has to go first; otherwise
        // the "no token" row would find "tok" and log in.
        store_->remove(kService, QStringLiteral("youtube.accessToken"));
        if (r.storedAccess)
            putSecret(QStringLiteral("youtube.accessToken"), QString::fromLatin1(r.storedAccess));
        writeLinks({{"youtube", r.member}});
        // Constructed after the store and the file are ready, since the constructor reads them.
        TestPlatform p(QStringLiteral("YouTube"));
        EXPECT_EQ(p.state(), r.state);
        EXPECT_EQ(p.credentials().accessToken, QString::fromLatin1(r.access));
        // Going through QVariant turns both a number and a decimal text into the same integer, so
        // one check serves the "expiry as text" row too.
        EXPECT_EQ(p.credentials().expiresAt, r.member.value("expiresAt").toVariant().toLongLong());
    }
}

// Two kinds of neighbours must survive a save: the other platform's member, and the streamInfo
// inside the platform's own member when only the credentials are set.
TEST_F(OAuthBaseTest, SaveKeepsOtherMembersAndPutsSecretsInTheStore)
{
    const QJsonObject twitch{{"expiresAt", 7}, {"userId", "t"}, {"userName", "T"}};
    const QJsonObject stream{{"rtmpUrl", "rtmp://a/app"}, {"broadcastId", "b"}};
    writeLinks({{"twitch", twitch}, {"youtube", QJsonObject{{"userId", "old"}, {"streamInfo", stream}}}});
    TestPlatform yt(QStringLiteral("YouTube"));
    const qint64 expiry = now() + 100;
    yt.setCredentials(OAuthCredentials{"acc-1", "ref-1", expiry, "id-1", "Name"});

    const QJsonObject top = readJsonFile(filePath());
    EXPECT_EQ(top.value("twitch").toObject(), twitch);
    const QJsonObject y = top.value("youtube").toObject();
    // The whole member is compared, so a token key left in the file would fail here, as would a
    // lost streamInfo. userId "old" has been replaced by "id-1".
    EXPECT_EQ(y,
              (QJsonObject{{"expiresAt", expiry}, {"userId", "id-1"}, {"userName", "Name"}, {"streamInfo", stream}}));
    EXPECT_EQ(secret(QStringLiteral("youtube.accessToken")), QStringLiteral("acc-1"));
    EXPECT_EQ(secret(QStringLiteral("youtube.refreshToken")), QStringLiteral("ref-1"));

    // The key goes to the store and is absent from the file, while an empty broadcastId is still
    // written and replaces the earlier "b".
    yt.setStreamInfo(StreamInfo{"rtmp://b/live", "key-1", ""});
    EXPECT_EQ(readJsonFile(filePath()).value("youtube").toObject().value("streamInfo").toObject(),
              (QJsonObject{{"rtmpUrl", "rtmp://b/live"}, {"broadcastId", ""}}));
    EXPECT_EQ(secret(QStringLiteral("youtube.streamKey")), QStringLiteral("key-1"));

    // An empty token removes its item.
    yt.setCredentials(OAuthCredentials{"acc-2", "", now() + 100, "id-1", "Name"});
    EXPECT_FALSE(hasSecret(QStringLiteral("youtube.refreshToken")));

    // A second object shares no memory with yt, so what it reports must have come from the file
    // and the store.
    TestPlatform again(QStringLiteral("YouTube"));
    EXPECT_EQ(again.state(), LivePlatform::LoggedIn);
    EXPECT_EQ(again.credentials().accessToken, QStringLiteral("acc-2"));
    EXPECT_EQ(again.streamInfo().streamKey, QStringLiteral("key-1"));
    EXPECT_EQ(again.streamInfo().rtmpUrl, QStringLiteral("rtmp://b/live"));
}

// Older files carry the secrets in clear. Loading accepts them, and the next save of the same
// record moves them to the store and takes them out of the file.
TEST_F(OAuthBaseTest, LegacySecretsMoveToTheStore)
{
    writeLinks(
        {{"trovo", QJsonObject{{"accessToken", "la"},
                               {"refreshToken", "lr"},
                               {"expiresAt", now() + 50},
                               {"streamInfo", QJsonObject{{"rtmpUrl", "rtmp://t/live"}, {"streamKey", "lk"}}}}}});
    TestPlatform p(QStringLiteral("Trovo"));
    EXPECT_EQ(p.credentials().refreshToken, QStringLiteral("lr"));
    EXPECT_EQ(p.streamInfo().streamKey, QStringLiteral("lk"));
    // Saving unchanged credentials is enough to move the two tokens. The stream key belongs to the
    // other record and waits for setStreamInfo().
    p.setCredentials(p.credentials());
    QJsonObject t = readJsonFile(filePath()).value("trovo").toObject();
    EXPECT_FALSE(t.contains("accessToken"));
    EXPECT_FALSE(t.contains("refreshToken"));
    EXPECT_TRUE(t.value("streamInfo").toObject().contains("streamKey"));  // not saved yet
    p.setStreamInfo(p.streamInfo());
    t = readJsonFile(filePath()).value("trovo").toObject();
    EXPECT_FALSE(t.value("streamInfo").toObject().contains("streamKey"));
    EXPECT_EQ(secret(QStringLiteral("trovo.accessToken")), QStringLiteral("la"));
    EXPECT_EQ(secret(QStringLiteral("trovo.refreshToken")), QStringLiteral("lr"));
    EXPECT_EQ(secret(QStringLiteral("trovo.streamKey")), QStringLiteral("lk"));
}

// Logout drops the platform's member together with its nested streamInfo, and its items in the
// store. The twitch member and token must come through unchanged.
TEST_F(OAuthBaseTest, ClearRemovesTheWholeMemberOnly)
{
    const QJsonObject twitch{{"expiresAt", 7}, {"userId", "t"}};
    writeLinks(
        {{"twitch", twitch}, {"youtube", QJsonObject{{"expiresAt", now() + 99}, {"streamInfo", QJsonObject{}}}}});
    putSecret(QStringLiteral("youtube.accessToken"), QStringLiteral("a"));
    putSecret(QStringLiteral("youtube.streamKey"), QStringLiteral("k"));
    putSecret(QStringLiteral("twitch.accessToken"), QStringLiteral("ta"));
    TestPlatform yt(QStringLiteral("YouTube"));
    // Makes sure there was a link to clear; without it the checks after logout() could pass on a
    // platform that had loaded nothing.
    ASSERT_EQ(yt.state(), LivePlatform::LoggedIn);
    yt.logout();
    EXPECT_EQ(yt.state(), LivePlatform::NotLoggedIn);
    // The complete document is compared, so an empty youtube member left behind would fail too.
    EXPECT_EQ(readJsonFile(filePath()), (QJsonObject{{"twitch", twitch}}));
    EXPECT_FALSE(hasSecret(QStringLiteral("youtube.accessToken")));
    EXPECT_FALSE(hasSecret(QStringLiteral("youtube.streamKey")));
    EXPECT_EQ(secret(QStringLiteral("twitch.accessToken")), QStringLiteral("ta"));
    EXPECT_TRUE(yt.credentials().accessToken.isEmpty());
    EXPECT_TRUE(yt.streamInfo().rtmpUrl.isEmpty());
}

// Each non-empty secret here contains the same marker, so one search of the file's contents covers
// them all.
TEST_F(OAuthBaseTest, NoSecretInTheFile)
{
    TestPlatform yt(QStringLiteral("YouTube"));
    TestPlatform tw(QStringLiteral("Twitch"));
    yt.setCredentials(OAuthCredentials{"yt-access-S3CRET", "yt-refresh-S3CRET", now() + 9, "u", "n"});
    yt.setStreamInfo(StreamInfo{"rtmp://y/live2", "yt-key-S3CRET", "bid"});
    tw.setCredentials(OAuthCredentials{"tw-access-S3CRET", "", now() + 9, "u2", "n2"});
    // Every string and every key of the file, read by jq.
    int code = -1;
    // The filter lists string values and then the last step of each path. For array elements that
    // step is a number, which the second "strings" drops, so object keys remain. Reading parsed
    // text means JSON escapes cannot hide a match.
    const QByteArray all = vn::test::runProgram(
        QStringLiteral("jq"),
        {QStringLiteral("-r"), QStringLiteral("[.. | strings] + [paths | .[-1] | strings] | .[]"), filePath()}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(all.contains("S3CRET")) << all.toStdString();
    // Split into lines so that a key name must match a whole line; a longer text that merely
    // contains it does not count.
    for (const char* key : {"accessToken", "refreshToken", "streamKey"})
        EXPECT_FALSE(all.split('\n').contains(key)) << key;
    // Shows that the output held the file's contents, so the absences above are not those of an
    // empty result.
    EXPECT_TRUE(all.contains("rtmp://y/live2"));
}

TEST_F(OAuthBaseTest, RefusingStoreKeepsSecretsInMemoryAndNeverInClear)
{
    // Replaces the fixture's memory store for this test. previous_ is untouched, so TearDown()
    // still restores the right one.
    ks::setSecureStore(std::make_shared<vn::test::RefusingStore>());
    vn::test::LogCapture log;
    writeLinks({{"twitch", QJsonObject{{"accessToken", "legacy-tok"}, {"expiresAt", now() + 60}}}});
    TestPlatform tw(QStringLiteral("Twitch"));
    ASSERT_EQ(tw.credentials().accessToken, QStringLiteral("legacy-tok"));
    // The legacy token the store would not take stays where it was.
    tw.setCredentials(tw.credentials());
    EXPECT_EQ(readJsonFile(filePath()).value("twitch").toObject().value("accessToken").toString(),
              QStringLiteral("legacy-tok"));
    // A new token is never written out.
    tw.setCredentials(OAuthCredentials{"fresh-tok", "fresh-ref", now() + 60, "u", "n"});
    tw.setStreamInfo(StreamInfo{"rtmp://x/app", "fresh-key", ""});
    EXPECT_EQ(tw.credentials().accessToken, QStringLiteral("fresh-tok"));
    EXPECT_EQ(tw.streamInfo().streamKey, QStringLiteral("fresh-key"));
    QFile f(filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // "legacy-tok" is gone as well: once a fresh token replaces it, the old copy in the file is
    // removed although the store refused the new one.
    EXPECT_FALSE(bytes.contains("fresh-") || bytes.contains("legacy-tok")) << bytes.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("kept in memory only")));
}

// The JSON is cut off in the middle, so no member of it can be read, not even the twitch one that
// looks complete.
TEST_F(OAuthBaseTest, CorruptFileIsSetAsideAndOthersStay)
{
    const QByteArray corrupt = R"({"twitch": {"userId": "t"}, "youtube": {)";
    vn::test::writeFile(filePath(), corrupt);
    vn::test::LogCapture log;
    TestPlatform yt(QStringLiteral("YouTube"));
    EXPECT_EQ(yt.state(), LivePlatform::NotLoggedIn);
    // Constructed while the file is still corrupt, so both platforms load from it before either
    // saves.
    TestPlatform tw(QStringLiteral("Twitch"));
    tw.setCredentials(OAuthCredentials{"a", "r", now() + 5, "t2", "T"});
    yt.setCredentials(OAuthCredentials{"b", "r", now() + 5, "y", "Y"});
    const QJsonObject top = readJsonFile(filePath());
    EXPECT_EQ(top.keys(), (QStringList{"twitch", "youtube"}));
    // Two saves follow the damage but one copy is expected: the first save sets the file aside,
    // and the second finds a readable file and adds its member to it.
    const QStringList aside =
        QDir(QFileInfo(filePath()).path()).entryList({QStringLiteral("platform_auth.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile f(QFileInfo(filePath()).path() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The copy is byte for byte the damaged file, so its contents can still be recovered by hand.
    EXPECT_EQ(f.readAll(), corrupt);
    EXPECT_TRUE(log.contains(QStringLiteral("set aside")));
}

TEST_F(OAuthBaseTest, UnwritableFileLogsAndKeepsTheRecordInMemory)
{
    // A folder at that path makes the write fail whatever the user's permissions are, so the test
    // also works for root.
    QDir().mkpath(filePath());  // a folder where the file should be
    vn::test::LogCapture log;
    TestPlatform yt(QStringLiteral("YouTube"));
    yt.setCredentials(OAuthCredentials{"a", "r", now() + 5, "y", "Y"});
    EXPECT_EQ(yt.credentials().userName, QStringLiteral("Y"));
    EXPECT_TRUE(log.contains(QStringLiteral("not saved")));
    // The obstacle is left in place; a failed save does not remove it to make room.
    EXPECT_TRUE(QFileInfo(filePath()).isDir());
}

TEST_F(OAuthBaseTest, WatchdogFiresAfterSixtySeconds)
{
    // Time stands still unless advance() is called, so the exact millisecond of the timeout can be
    // tested.
    vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    vn::test::LogCapture log;
    TestPlatform p(QStringLiteral("YouTube"), clock);
    QSignalSpy states(&p, &LivePlatform::OAuthBase::stateChanged);
    QSignalSpy failed(&p, &LivePlatform::OAuthBase::loginFailed);
    p.setState(LivePlatform::Authorizing);
    // Setting the state it already has emits no signal and starts no second timer, as the two
    // counts below show.
    p.setState(LivePlatform::Authorizing);
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(log.count(QStringLiteral("[OAuthBase] Started auth timeout timer ( 60 s) for YouTube")), 1);
    // 59999 ms and then 1 ms make 60000, the first moment at which the timeout may fire.
    clock.advance(59999);
    EXPECT_EQ(failed.count(), 0);
    clock.advance(1);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Authorization timed out. Please try again."));
    EXPECT_EQ(p.state(), LivePlatform::LoginFailed);
    EXPECT_TRUE(log.contains(QStringLiteral("[OAuthBase] Auth timeout for YouTube")));

    // Leaving the state stops the watchdog; logout during an attempt logs the stop.
    p.setState(LivePlatform::Authorizing);
    // The first attempt's lines are dropped so that the count below covers this logout alone.
    log.clear();
    p.logout();
    EXPECT_EQ(log.count(QStringLiteral("[OAuthBase] Stopped auth timeout timer for YouTube")), 1);
    // Twice the timeout with no further failure; pendingTimers() then shows that the timer was
    // removed, not just ignored.
    clock.advance(120000);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// The refusal comes within the call itself, so the spy is read without waiting.
TEST_F(OAuthBaseTest, BaseRefreshRefuses)
{
    TestPlatform p(QStringLiteral("YouTube"));
    QSignalSpy failed(&p, &LivePlatform::OAuthBase::tokenRefreshFailed);
    p.refreshToken();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Token refresh not implemented for this platform"));
}

TEST(OAuthForm, BodyEqualsPythonUrlencode)
{
    // QMap orders by key, so the first form, given as b then a, comes out as a=x%20y&b=2. The
    // value with a literal %20 must have its percent sign encoded again, or a reader would decode
    // it to a space.
    const QList<QMap<QString, QString>> forms{
        {{"b", "2"}, {"a", "x y"}},
        {{"refresh_token", "a+b/c=="}, {"client_id", "id&x=y"}, {"grant_type", "refresh_token"}},
        {{"redirect_uri", "http://localhost:6101"}, {"name", QStringLiteral("Zoë ~ %20")}},
        {{"empty", ""}},
    };
    EXPECT_EQ(LivePlatform::OAuthBase::formBody(forms[0]), QByteArray("a=x%20y&b=2"));
    for (const auto& form : forms) {
        QJsonObject o;
        for (auto it = form.cbegin(); it != form.cend(); ++it)
            o.insert(it.key(), it.value());
        // Python serves as an independent reference. Its items are sorted to match QMap's order,
        // and quote with an empty safe set encodes a space as %20 instead of + and does not exempt
        // the slash.
        const QByteArray py = vn::test::runProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys,urllib.parse as u; d=json.loads(sys.argv[1]); "
                            "sys.stdout.write(u.urlencode(sorted(d.items()), quote_via=u.quote, safe=''))"),
             QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))});
        EXPECT_EQ(LivePlatform::OAuthBase::formBody(form), py);
    }
}

// A store that can wait is read on a worker: the constructor returns while the read
// waits, the stored link comes with linkLoaded; a link set meanwhile is newer and stays.
TEST_F(OAuthBaseTest, AStoreThatWaitsIsReadOffTheConstructorsThread)
{
    putSecret(QStringLiteral("youtube.accessToken"), QStringLiteral("stored"));
    writeLinks({{"youtube", QJsonObject{{"expiresAt", now() + 3600}, {"userName", "U"}}}});
    for (const bool loginMeanwhile : {false, true}) {
        SCOPED_TRACE(loginMeanwhile ? "login while the read waits" : "nothing meanwhile");
        // A new wrapper per pass, because a released one no longer holds anything back. It must be
        // in place before the platform is constructed.
        auto held = std::make_shared<HeldStore>(store_);
        ks::setSecureStore(held);
        TestPlatform p(QStringLiteral("YouTube"));
        // Attached after the constructor without missing the signal, since the load cannot finish
        // before release().
        QSignalSpy loaded(&p, &LivePlatform::OAuthBase::linkLoaded);
        EXPECT_FALSE(p.isLinkLoaded());
        EXPECT_EQ(p.state(), LivePlatform::NotLoggedIn);
        // Waits until the worker is inside find(), so that the login below really falls into the
        // time of the read.
        ASSERT_TRUE(vn::test::waitUntil([&] { return held->findWaiting(); }, 10000));
        if (loginMeanwhile)
            p.setCredentials(OAuthCredentials{"fresh", "", now() + 100, "id", "N"});
        held->release();
        // The signal may already have come, and wait() reacts only to a new one, so the count is
        // looked at first.
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
        EXPECT_TRUE(p.isLinkLoaded());
        EXPECT_EQ(p.credentials().accessToken, QString::fromLatin1(loginMeanwhile ? "fresh" : "stored"));
        // setCredentials() stores the fresh token without changing the state, and the late result
        // is not applied over it, so the state remains NotLoggedIn in that pass.
        EXPECT_EQ(p.state(), loginMeanwhile ? LivePlatform::NotLoggedIn : LivePlatform::LoggedIn);
        // Takes the wrapper out of the slot and puts back the token a pass starts with, since the
        // login pass saved "fresh" over it.
        ks::setSecureStore(store_);
        putSecret(QStringLiteral("youtube.accessToken"), QStringLiteral("stored"));
    }
}
