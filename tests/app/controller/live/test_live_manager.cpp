// The live platform manager over nine scripted platforms on a manual clock: key lookup,
// signal relays, the token tick and refresh-and-retry.
#include "LivePlatformManager.h"
#include "OAuthBase.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace LivePlatform;

// Drives the manager through its public calls and a hand-moved clock, with platforms that count
// requests and answer only when told to. A test links a platform with a chosen expiry, advances
// the clock or calls the manager, then compares the counters and the recorded signals. Time stands
// still between advances, so a tick falls on an exact millisecond and nothing has to wait. The
// printer here lets a failed list comparison show its entries in readable form, and it stands
// outside the unnamed namespace so that GoogleTest can find it by the argument's type.
void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
namespace ks = vn::os::keychain;

namespace {

// In milliseconds, while token expiries are in seconds: the clock starts at second 1,700,000,000.
constexpr qint64 kStartMs = 1'700'000'000'000;

// A platform whose requests are counted and whose answers the test gives.
class ScriptedPlatform : public OAuthBase {
public:
    ScriptedPlatform(QString name, vn::Clock clock) : OAuthBase(nullptr, clock), name_(std::move(name)) {}
    QString platformName() const override { return name_; }
    // Only counts. The login stays open until the test calls link() and succeedLogin().
    void startLogin() override { ++logins; }
    void fetchStreamInfo() override { ++fetches; }
    // Normally leaves the refresh pending until answerRefresh(). With failAtOnce the failure
    // signal is emitted inside this call, before the caller gets control back, and the state is
    // not touched.
    void refreshToken() override
    {
        ++refreshes;
        if (failAtOnce)
            emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
    }
    // Counts the call and still runs the base logout, so the link really ends.
    void logout() override
    {
        ++logouts;
        OAuthBase::logout();
    }
    // Puts the platform in a given state without any login. expiresAt is in seconds since the
    // epoch, and no refresh token is set.
    void link(qint64 expiresAt, OAuthState state = LoggedIn)
    {
        OAuthCredentials c;
        c.accessToken = QStringLiteral("at");
        c.expiresAt = expiresAt;
        c.userName = name_ + QStringLiteral(" User");
        setCredentials(c);
        setState(state);
    }
    void succeedLogin() { emit loginSucceeded(); }
    // The state is set before the signal goes out, so a handler that looks at it sees the outcome.
    // The credentials stay as they were: a successful answer does not move the expiry.
    void answerRefresh(bool ok)
    {
        if (ok) {
            setState(LoggedIn);
            emit tokenRefreshed();
        } else {
            setState(TokenExpired);
            emit tokenRefreshFailed(QStringLiteral("Token refresh failed: denied"));
        }
    }
    void deliver(const StreamInfo& info) { emit streamInfoReady(info); }

    int logins = 0, fetches = 0, refreshes = 0, logouts = 0;
    bool failAtOnce = false;

private:
    QString name_;
};

// The order matters twice: it gives the index of each platform in the fixture, and it is the order
// expected from supportedPlatforms().
const QStringList kNames{"YouTube", "Twitch",    "Facebook", "Kuaishou", "Douyin",
                         "TikTok",  "Instagram", "Twitter",  "Trovo"};

class LiveManagerTest : public ::testing::Test {
protected:
    // The memory store goes in before the platforms and the manager are created, so nothing built
    // here starts out on the store that was active before. p_ and the manager's array hold the
    // same pointers, which lets a test steer a platform the manager is using.
    LiveManagerTest() : clock_(kStartMs)
    {
        previous_ = ks::setSecureStore(ks::makeMemorySecureStore());
        LivePlatformManager::Platforms platforms{};
        for (int i = 0; i < LivePlatformManager::kPlatformCount; ++i) {
            p_[i] = new ScriptedPlatform(kNames[i], clock_);
            platforms[i] = p_[i];
        }
        manager_ = std::make_unique<LivePlatformManager>(platforms, clock_);
    }
    // The manager goes first, while the memory store is still the active one.
    ~LiveManagerTest() override
    {
        manager_.reset();
        ks::setSecureStore(previous_);
    }
    // The name must be spelled as in kNames. The lookup is case-sensitive and gives -1 for a name
    // it does not find, which is no valid index.
    ScriptedPlatform& p(const char* name) { return *p_[kNames.indexOf(QLatin1String(name))]; }
    // The second at which the next tick falls, provided the clock stands at the start or on a
    // tick. An expiry of tickSecs() + 299 therefore has 299 seconds left when that tick runs. The
    // value moves with the clock, so take it before advancing.
    qint64 tickSecs() const { return (clock_.nowMs() + LivePlatformManager::kTokenCheckMs) / 1000; }

    vn::test::PrivateHome home_;
    std::shared_ptr<ks::SecureStore> previous_;
    vn::ManualClock clock_;
    ScriptedPlatform* p_[LivePlatformManager::kPlatformCount] = {};
    std::unique_ptr<LivePlatformManager> manager_;
};

// Every manager signal in order, as "name(args)".
class Recorder : public QObject {
public:
    // The recorder is the context object of each connection, so the connections end with it. A
    // test can create a new one per round and start from an empty log.
    explicit Recorder(LivePlatformManager* m)
    {
        QObject::connect(m, &LivePlatformService::sigPlatformLoginStarted, this,
                         [this](const QString& p) { log << "started(" + p + ")"; });
        QObject::connect(m, &LivePlatformService::sigPlatformLoggedIn, this,
                         [this](const QString& p, const QString& u) { log << "in(" + p + "," + u + ")"; });
        QObject::connect(m, &LivePlatformService::sigPlatformLoginFailed, this,
                         [this](const QString& p, const QString& e) { log << "loginFailed(" + p + "," + e + ")"; });
        QObject::connect(m, &LivePlatformService::sigPlatformLoggedOut, this,
                         [this](const QString& p) { log << "out(" + p + ")"; });
        QObject::connect(m, &LivePlatformService::sigStreamReady, this,
                         [this](const QString& p, const QString& u, const QString& k) {
                             log << "ready(" + p + "," + u + "," + k + ")";
                         });
        QObject::connect(m, &LivePlatformService::sigStreamFailed, this,
                         [this](const QString& p, const QString& e) { log << "streamFailed(" + p + "," + e + ")"; });
    }
    QStringList log;
};

TEST_F(LiveManagerTest, KeysIgnoreCaseAndXIsTwitter)
{
    p("YouTube").link(tickSecs() + 3600);
    for (const char* key : {"YouTube", "youtube", "YOUTUBE"}) {
        EXPECT_TRUE(manager_->isLoggedIn(QLatin1String(key))) << key;
        EXPECT_EQ(manager_->userName(QLatin1String(key)), QStringLiteral("YouTube User")) << key;
    }
    EXPECT_FALSE(manager_->isLoggedIn(QStringLiteral("Twitch")));
    manager_->login(QStringLiteral("x"));
    manager_->login(QStringLiteral("twitter"));
    EXPECT_EQ(p("Twitter").logins, 2);

    // Created after the two logins above, so their started signals are not in the log and it must
    // stay empty.
    Recorder r(manager_.get());
    const QString unknown = QStringLiteral("myspace");
    manager_->login(unknown);
    manager_->logout(unknown);
    manager_->refreshTokenAndRetry(unknown);
    manager_->requestStreamInfo(unknown);
    EXPECT_FALSE(manager_->isLoggedIn(unknown));
    EXPECT_FALSE(manager_->needsTokenRefresh(unknown));
    EXPECT_TRUE(manager_->userName(unknown).isEmpty());
    EXPECT_TRUE(manager_->getStreamInfo(unknown).rtmpUrl.isEmpty());
    EXPECT_TRUE(r.log.isEmpty()) << r.log.join(' ').toStdString();
    // Twitter keeps the two logins from above. Zero elsewhere shows that the unknown key reached
    // no platform.
    for (ScriptedPlatform* q : p_)
        EXPECT_EQ(q->logins + q->logouts + q->refreshes + q->fetches, q == &p("Twitter") ? 2 : 0);
}

TEST_F(LiveManagerTest, RelaysCarryTheDisplayName)
{
    Recorder r(manager_.get());
    manager_->login(QStringLiteral("YouTube"));
    EXPECT_EQ(p("YouTube").logins, 1);
    // The link must be in place before the success signal, because the relayed signal carries the
    // user name from the credentials.
    p("YouTube").link(tickSecs() + 3600);
    p("YouTube").succeedLogin();
    manager_->login(QStringLiteral("x"));
    StreamInfo info{QStringLiteral("rtmp://h/app"), QStringLiteral("key"), QStringLiteral("b")};
    p("Twitter").deliver(info);
    // The started signal repeats the key as the caller typed it, "x", while signals that begin in
    // the platform carry its own name, "Twitter". The third field of the stream info is not passed
    // on.
    EXPECT_EQ(r.log, QStringList({"started(YouTube)", "in(YouTube,YouTube User)", "started(x)",
                                  "ready(Twitter,rtmp://h/app,key)"}));
    EXPECT_EQ(manager_->supportedPlatforms(), kNames);
}

TEST_F(LiveManagerTest, TickRefreshesWithinThreeHundredSeconds)
{
    struct Case {
        const char* platform;
        // Seconds left at the moment of the first tick. 300 is still enough and 299 is not, and
        // only a platform in the LoggedIn state is refreshed: 10, -50 and 299 seconds in other
        // states lead to no request.
        qint64 left;
        OAuthState state;
        int refreshes;
    } cases[] = {
        {"YouTube", 301, LoggedIn, 0},     {"Twitch", 300, LoggedIn, 0},     {"Facebook", 299, LoggedIn, 1},
        {"Kuaishou", 10, TokenExpired, 0}, {"Douyin", -50, TokenExpired, 0}, {"TikTok", 299, NotLoggedIn, 0},
    };
    for (const Case& c : cases)
        p(c.platform).link(tickSecs() + c.left, c.state);
    // One millisecond short of the tick nothing may have been asked for. The advance by 1 below
    // then sets it off.
    clock_.advance(LivePlatformManager::kTokenCheckMs - 1);
    for (const Case& c : cases)
        EXPECT_EQ(p(c.platform).refreshes, 0) << c.platform;
    clock_.advance(1);
    for (const Case& c : cases)
        EXPECT_EQ(p(c.platform).refreshes, c.refreshes) << c.platform;
    EXPECT_EQ(manager_->supportedPlatforms().size(), 9);
    EXPECT_EQ(manager_->supportedPlatforms().last(), QStringLiteral("Trovo"));
}

TEST_F(LiveManagerTest, LinkPastItsExpiryWithoutNewTokenNeedsRefresh)
{
    ScriptedPlatform& yt = p("YouTube");
    yt.failAtOnce = true;  // refuses at once, leaving the state alone
    // At the first tick 100 seconds are left: few enough to ask for a refresh, but the token still
    // holds, so the refusal does not end the link.
    yt.link(tickSecs() + 100);
    clock_.advance(LivePlatformManager::kTokenCheckMs);
    EXPECT_TRUE(manager_->isLoggedIn(QStringLiteral("YouTube")));
    clock_.advance(LivePlatformManager::kTokenCheckMs);
    clock_.advance(LivePlatformManager::kTokenCheckMs);
    // Each of the three ticks asked again, since a refused refresh leaves the platform logged in
    // until its token has run out.
    EXPECT_EQ(yt.refreshes, 3);
    EXPECT_FALSE(manager_->isLoggedIn(QStringLiteral("YouTube")));
    EXPECT_TRUE(manager_->needsTokenRefresh(QStringLiteral("YouTube")));
    // The link now needs a refresh and no longer counts as logged in, so a fourth tick asks for
    // nothing.
    clock_.advance(LivePlatformManager::kTokenCheckMs);
    EXPECT_EQ(yt.refreshes, 3);
}

TEST_F(LiveManagerTest, RefreshAndRetryRunsOnceAndFetches)
{
    Recorder r(manager_.get());
    ScriptedPlatform& tw = p("Twitch");
    tw.link(tickSecs() - 10, TokenExpired);
    manager_->refreshTokenAndRetry(QStringLiteral("Twitch"));
    manager_->refreshTokenAndRetry(QStringLiteral("Twitch"));
    // The second call came while the first refresh was still open and was dropped, so one answer
    // leads to one fetch.
    EXPECT_EQ(tw.refreshes, 1);
    tw.answerRefresh(true);
    EXPECT_EQ(tw.fetches, 1);
    EXPECT_TRUE(r.log.isEmpty()) << r.log.join(' ').toStdString();

    // Later refreshes of the tick find no handler of that attempt.
    tw.answerRefresh(false);
    tw.answerRefresh(true);
    EXPECT_EQ(tw.fetches, 1);
    EXPECT_TRUE(r.log.isEmpty()) << r.log.join(' ').toStdString();
    // A new attempt is accepted again.
    manager_->refreshTokenAndRetry(QStringLiteral("Twitch"));
    EXPECT_EQ(tw.refreshes, 2);
    tw.answerRefresh(false);
    EXPECT_EQ(r.log, QStringList({"streamFailed(Twitch,Token refresh failed: denied)"}));
    // The failure closed the attempt as well, so a late success must not start a fetch.
    tw.answerRefresh(true);
    EXPECT_EQ(tw.fetches, 1);
}

TEST_F(LiveManagerTest, LogoutDuringRefresh)
{
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        ScriptedPlatform& fb = p("Facebook");
        // Linked anew in each round, because the first round ends with a successful refresh that
        // leaves the state at LoggedIn.
        fb.link(tickSecs() - 10, TokenExpired);
        Recorder r(manager_.get());
        // The platform and its counters live through both rounds, so the checks compare with these
        // starting values.
        const int logouts = fb.logouts, fetches = fb.fetches;
        manager_->refreshTokenAndRetry(QStringLiteral("facebook"));
        manager_->logout(QStringLiteral("facebook"));
        EXPECT_EQ(r.log, QStringList({"out(facebook)"}));
        EXPECT_EQ(fb.logouts, logouts + 1);
        fb.answerRefresh(succeeds);
        if (succeeds) {
            // The late success has set the platform to LoggedIn again, so the manager logs it out
            // a second time. It does so silently: the log still holds a single out signal.
            EXPECT_EQ(fb.logouts, logouts + 2);
            EXPECT_EQ(r.log, QStringList({"out(facebook)"}));
        } else {
            EXPECT_EQ(fb.logouts, logouts + 1);
            // A failed refresh brings no link back, so there is no second logout, but the waiting
            // caller is still told, under the key it used.
            EXPECT_EQ(r.log, QStringList({"out(facebook)", "streamFailed(facebook,Token refresh failed: denied)"}));
        }
        // In neither case may the answer lead to a fetch, as the user has logged out in the
        // meantime.
        EXPECT_EQ(fb.fetches, fetches);
        // The key is idle again: a new attempt goes out.
        const int refreshes = fb.refreshes;
        manager_->refreshTokenAndRetry(QStringLiteral("facebook"));
        EXPECT_EQ(fb.refreshes, refreshes + 1);
        fb.answerRefresh(true);
        EXPECT_EQ(fb.fetches, fetches + 1);
    }
}

TEST_F(LiveManagerTest, RefreshFailingAtOnceIsReported)
{
    Recorder r(manager_.get());
    p("Trovo").failAtOnce = true;
    // The failure arrives while refreshToken() is still running, so the manager has to be
    // listening before it makes that call or the signal would be lost.
    manager_->refreshTokenAndRetry(QStringLiteral("TROVO"));
    EXPECT_EQ(r.log, QStringList({"streamFailed(TROVO,No refresh token available)"}));
    manager_->refreshTokenAndRetry(QStringLiteral("TROVO"));
    // A second request went out, so the failure inside the call also cleared the open attempt. Had
    // the key stayed busy, the count would be 1.
    EXPECT_EQ(p("Trovo").refreshes, 2);
}

}  // namespace
