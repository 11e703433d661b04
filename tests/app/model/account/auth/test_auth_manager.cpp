/*
 * Drives an AuthManager through sign-in, restore, renewal, sign-out and browser sign-in, and
 * checks the signals it emits, the requests it sends and what stays in storage. The fixture gives
 * each test a new manager, an in-memory secure store and a manual clock, while the fake cloud is
 * one shared object whose script and request list are emptied first. A test typically seeds
 * storage or signs in, scripts replies by RPC name, calls the manager or advances the clock, and
 * waits for an entry in the signal log. Checks that nothing happened usually follow settle(),
 * which gives late replies time to arrive.
 */
#include "AuthCloudFixture.h"
#include "AuthManager.h"
#include "OAuthTestSupport.h"
#include "TokenStorage.h"
#include "VnClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>

#include <memory>

using vn::test::AuthCloud;
namespace ks = vn::os::keychain;

namespace {

constexpr qint64 kT0 = 1'700'000'000;  // seconds since the epoch on the manual clock

// Every signal of the manager, in order, as text.
class SignalLog {
public:
    // The connections name no receiver object, so they last as long as the manager. The lambdas
    // write through this, so the log has to exist whenever the manager emits.
    explicit SignalLog(AuthManager* m)
    {
        auto add = [this](QString s) { events << std::move(s); };
        auto err = [](const AuthError& e) { return QStringLiteral("%1,%2").arg(e.code).arg(e.message); };
        // The new state comes first: "state 4<-3" is a change from LoggedIn to Refreshing. In
        // these texts 1 is LoggedOut, 2 LoggingIn, 3 LoggedIn and 4 Refreshing; 0 is the state
        // before initialize() or a first sign-in.
        QObject::connect(m, &AuthManager::stateChanged, [add](AuthState n, AuthState o) {
            add(QStringLiteral("state %1<-%2").arg(int(n)).arg(int(o)));
        });
        QObject::connect(m, &AuthManager::userInfoUpdated, [add](const UserInfo& u) { add("userInfo " + u.userId); });
        QObject::connect(m, &AuthManager::logoutCompleted, [add] { add("logoutCompleted"); });
        QObject::connect(m, &AuthManager::loginSucceeded,
                         [add](const UserInfo& u) { add("loginSucceeded " + u.userId); });
        QObject::connect(m, &AuthManager::loginFailed,
                         [add, err](const AuthError& e) { add("loginFailed " + err(e)); });
        QObject::connect(m, &AuthManager::registerSucceeded,
                         [add](const UserInfo& u) { add("registerSucceeded " + u.userId); });
        QObject::connect(m, &AuthManager::registerFailed,
                         [add, err](const AuthError& e) { add("registerFailed " + err(e)); });
        QObject::connect(m, &AuthManager::tokenRefreshed, [add] { add("tokenRefreshed"); });
        QObject::connect(m, &AuthManager::tokenRefreshFailed,
                         [add, err](const AuthError& e) { add("tokenRefreshFailed " + err(e)); });
        QObject::connect(m, &AuthManager::smsCodeSent, [add] { add("smsCodeSent"); });
        QObject::connect(m, &AuthManager::emailCodeSent, [add] { add("emailCodeSent"); });
        QObject::connect(m, &AuthManager::resetCodeSent, [add] { add("resetCodeSent"); });
        QObject::connect(m, &AuthManager::resetCodeFailed,
                         [add, err](const AuthError& e) { add("resetCodeFailed " + err(e)); });
        QObject::connect(m, &AuthManager::resetPasswordSucceeded, [add] { add("resetPasswordSucceeded"); });
        QObject::connect(m, &AuthManager::accountDeleted, [add] { add("accountDeleted"); });
        QObject::connect(m, &AuthManager::accountDeleteFailed,
                         [add, err](const AuthError& e) { add("accountDeleteFailed " + err(e)); });
    }
    QStringList events;
};

// expiresTs is an absolute time in seconds, sent as text. An expiry of 0 means that the token has
// none, and the manager then arms no renewal.
QJsonObject loginReply(const QString& token, qint64 expiresTs, int userId = 42)
{
    return AuthCloud::reply("LoginProto.LoginResp", {{"user", QJsonObject{{"userId", userId},
                                                                          {"nickname", "Nick"},
                                                                          {"token", token},
                                                                          {"expiresTs", QString::number(expiresTs)}}}});
}

QJsonObject renewalReply(const QString& token, qint64 expiresTs)
{
    return AuthCloud::reply("UserProto.RefreshUserTokenResp",
                            {{"token", token}, {"expiresTs", QString::number(expiresTs)}});
}

// Unlike the user in loginReply, the nested user here is wrapped in its own message name and
// values. It carries no sign-in method, which lets the restore test see that the cached method is
// kept.
QJsonObject profileReply(int userId, const QString& nickname)
{
    return AuthCloud::reply(
        "UserProto.GetUserInfoResp",
        {{"userInfo", QJsonObject{{"msg", "LoginProto.UserInfo"},
                                  {"values", QJsonObject{{"userId", userId}, {"nickname", nickname}}}}}});
}

// Ids of the threads of this process that run a network manager's requests.
QSet<QString> networkThreads()
{
    // Linux keeps only 15 characters of a thread name, so Qt's "QNetworkAccessManager" shows up
    // cut to this text.
    const QStringList ids = vn::test::threadsNamed("QNetworkAccessM");
    return {ids.begin(), ids.end()};
}

// Holds the manager under test and the surroundings it needs. Tests reach the manager's storage
// through a TokenStorage of their own, so they can seed it before initialize() and inspect it
// afterwards.
class AuthManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud().fake().isRunning()) << cloud().fake().error().toStdString();
        // The in-memory store has to be in place before clearAll(), so that the clearing and the
        // manager's later writes go there and not to the store that was set before.
        previous_ = ks::setSecureStore(ks::makeMemorySecureStore());
        storage_.clearAll();
        // The fake outlives the single test, so requests and scripted answers of an earlier test
        // would otherwise enter this one's counts.
        cloud().fake().clearRequests();
        cloud().answer({});
        m_ = std::make_unique<AuthManager>(clock_.clock());
        events_ = std::make_unique<SignalLog>(m_.get());
    }
    void TearDown() override
    {
        // The manager goes first, while the signal log and the in-memory store still exist, so
        // anything it does on its way out still finds both. Events already queued are delivered
        // before the old store returns.
        m_.reset();
        QCoreApplication::processEvents();
        ks::setSecureStore(previous_);
        // Tokens, passwords, codes and ID tokens all carry "SECRET" or are JWTs.
        for (const QString& line : log_.messages()) {
            // This runs after every test and after the manager's end, so its last log lines count
            // too. A new test gets this cover only if its tokens, passwords and codes contain the
            // marker.
            EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
            EXPECT_FALSE(line.contains("eyJ")) << line.toStdString();
        }
    }
    static AuthCloud& cloud() { return AuthCloud::get(); }
    QStringList& events() { return events_->events; }

    // Compares whole entries and searches the log from its start, so an event recorded earlier
    // satisfies the wait at once. Clear events() before waiting for a second occurrence of the
    // same text.
    bool waitFor(const QString& event, int timeoutMs = 20000)
    {
        return vn::test::waitUntil([&] { return events().contains(event); }, timeoutMs);
    }
    // Integer division drops the milliseconds: a clock at 1999 ms gives 1. Expiries built from
    // this are therefore whole seconds.
    qint64 nowSecs() const { return clock_.nowMs() / 1000; }
    int requestsOf(const QString& method) const { return int(cloud().requests(method).size()); }
    // Lets any stray reply arrive before "nothing more happened" is checked.
    static void settle()
    {
        // The condition never holds, so this spends the full 300 ms of real time. The manual clock
        // does not move meanwhile, and no renewal falls due through it.
        vn::test::waitUntil([] { return false; }, 300);
    }

    // Signs in with the e-mail and a password; the token expires expiresIn seconds on.
    void signIn(qint64 expiresIn, const QString& token = "SECRET-tok-A")
    {
        cloud().answer({{"login.loginWithEmailPwd", loginReply(token, nowSecs() + expiresIn)}});
        LoginRequest r;
        r.method = AuthMethod::Email;
        r.email = "u@example.invalid";
        r.password = "SECRET-pw";
        m_->login(r);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitFor("loginSucceeded 42"));
        ASSERT_EQ(m_->state(), AuthState::LoggedIn);
        // Tests begin counting after the sign-in: its own state changes and its login request do
        // not appear in their expected lists.
        events().clear();
        cloud().fake().clearRequests();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    vn::test::LogCapture log_;
    // The clock works in milliseconds and starts on a whole second, so an expiry of nowSecs() +
    // 301 is exactly 301,000 ms away in a new fixture.
    vn::ManualClock clock_{kT0 * 1000};
    TokenStorage storage_;
    std::shared_ptr<ks::SecureStore> previous_;
    // Held by pointer so that a test can end the manager early and look at what remains.
    std::unique_ptr<AuthManager> m_;
    std::unique_ptr<SignalLog> events_;
};

}  // namespace

TEST_F(AuthManagerTest, NoStoredTokenStartsLoggedOutWithoutARequest)
{
    m_->initialize(true);
    settle();
    // The whole list is compared, so an extra signal fails the test as much as a missing one.
    EXPECT_EQ(events(), QStringList{"state 1<-0"});
    EXPECT_TRUE(cloud().fake().requests().isEmpty());
    EXPECT_TRUE(log_.contains("[AuthManager] no stored token, state -> LoggedOut"));
}

// Closed accounts lead to the same LoggedOut state as an empty storage, but the token and the
// cached user must survive, so that a later start with accounts open can still restore them.
TEST_F(AuthManagerTest, AccountsClosedLeaveTheStoredSessionAlone)
{
    ASSERT_TRUE(storage_.saveRefreshToken("SECRET-stored"));
    UserInfo u;
    u.userId = "42";
    ASSERT_TRUE(storage_.saveUserInfoCache(u));
    m_->initialize(false);
    settle();
    EXPECT_EQ(events(), QStringList{"state 1<-0"});
    EXPECT_TRUE(cloud().fake().requests().isEmpty());
    EXPECT_EQ(storage_.loadRefreshToken(), "SECRET-stored");
    EXPECT_EQ(storage_.loadUserInfoCache(), u);
    EXPECT_TRUE(log_.contains("[AuthManager] isAccountOpen=false, skip session restore"));
}

// The restore runs in a fixed order: the stored token is renewed under the cached user's id, the
// cached user is announced, and then the profile is fetched with the new token and announced
// again.
TEST_F(AuthManagerTest, RestoreSignsInReloadsTheProfileAndArmsTheRenewal)
{
    ASSERT_TRUE(storage_.saveRefreshToken("SECRET-stored"));
    UserInfo cached;
    cached.userId = "42";
    cached.nickname = "Cached";
    cached.authMethod = AuthMethod::Apple;
    ASSERT_TRUE(storage_.saveUserInfoCache(cached));
    cloud().answer({{"user.refreshUserToken", renewalReply("SECRET-tok-2", kT0 + 3600)},
                    {"user.getUserInfo", profileReply(42, "Fresh")}});
    m_->initialize(true);
    EXPECT_EQ(m_->state(), AuthState::Refreshing);
    // The first "userInfo 42" comes from the cached user and the second from the profile reply, so
    // only a count of two shows that the reload is done.
    ASSERT_TRUE(vn::test::waitUntil([&] { return events().count("userInfo 42") == 2; }, 20000));
    EXPECT_EQ(events(), (QStringList{"state 4<-0", "state 3<-4", "userInfo 42", "loginSucceeded 42", "userInfo 42"}));
    EXPECT_TRUE(log_.contains("[AuthManager] session restored successfully"));

    const auto renewal = cloud().requests("user.refreshUserToken");
    ASSERT_EQ(renewal.size(), 1);
    EXPECT_EQ(renewal[0].value("userid").toString(), "42") << "the cached user's id";
    EXPECT_EQ(renewal[0].value("envelope").toObject().value("user_token").toString(), "SECRET-stored");
    const auto profile = cloud().requests("user.getUserInfo");
    ASSERT_EQ(profile.size(), 1);
    EXPECT_EQ(profile[0].value("envelope").toObject().value("user_token").toString(), "SECRET-tok-2");

    EXPECT_TRUE(m_->isLoggedIn());
    EXPECT_EQ(m_->accessToken(), "SECRET-tok-2");
    EXPECT_EQ(m_->authHeaders(), (QMap<QString, QString>{{"Authorization", "Bearer SECRET-tok-2"}}));
    EXPECT_EQ(m_->currentUser()->nickname, "Fresh");
    EXPECT_EQ(m_->currentUser()->authMethod, AuthMethod::Apple) << "the cached sign-in method";
    // The renewed token must replace the stored one, since the next start sends whatever is stored
    // here.
    EXPECT_EQ(storage_.loadRefreshToken(), "SECRET-tok-2");
    EXPECT_EQ(storage_.loadUserInfoCache()->nickname, "Fresh");
    EXPECT_EQ(storage_.loadUserInfoCache()->authMethod, AuthMethod::Apple);

    // Renewal 300 s before the expiry.
    cloud().fake().clearRequests();
    cloud().answer({{"user.refreshUserToken", renewalReply("SECRET-tok-3", kT0 + 7200)}});
    // The expiry lies 3600 s ahead and the clock has not moved since the restore, so the renewal
    // is due after 3300 s. At 3,299,999 ms nothing may be sent; one more millisecond triggers it.
    clock_.advance((3600 - 300) * 1000 - 1);
    settle();
    EXPECT_EQ(requestsOf("user.refreshUserToken"), 0);
    clock_.advance(1);
    ASSERT_TRUE(waitFor("tokenRefreshed"));
    EXPECT_EQ(cloud().requests("user.refreshUserToken")[0].value("envelope").toObject().value("user_token").toString(),
              "SECRET-tok-2");
    EXPECT_EQ(m_->accessToken(), "SECRET-tok-3");
    // The clock now stands at kT0 + 3300 and the new expiry is kT0 + 7200, which puts the next
    // renewal at kT0 + 6900, 3600 s from here.
    EXPECT_EQ(clock_.pendingTimers(), 1) << "re-armed from the new expiry";
}

// A token without a cached user still reaches LoggedIn, but there is nobody to announce. The test
// therefore waits for the state change, because loginSucceeded never comes.
TEST_F(AuthManagerTest, RestoreWithoutACachedUserCarriesUserIdZero)
{
    ASSERT_TRUE(storage_.saveRefreshToken("SECRET-stored"));
    cloud().answer({{"user.refreshUserToken", renewalReply("SECRET-tok-2", 0)}});
    m_->initialize(true);
    ASSERT_TRUE(waitFor("state 3<-4"));
    settle();
    EXPECT_EQ(cloud().requests("user.refreshUserToken")[0].value("userid").toString(), "0");
    EXPECT_EQ(events(), (QStringList{"state 4<-0", "state 3<-4"})) << "no user: no sign-in announced";
    EXPECT_EQ(requestsOf("user.getUserInfo"), 0) << "no user id: no profile reload";
    EXPECT_EQ(clock_.pendingTimers(), 0) << "no expiry: nothing armed";
}

TEST_F(AuthManagerTest, RenewalPointsAndTheTimerRange)
{
    struct Case {
        qint64 expiresIn;
        bool renewsAtOnce;
        qint64 armedMs;  // -1: nothing armed
    };
    // With 300 s left the lead time is already reached, so the renewal starts at once. With 301 s
    // left it is armed for 301 - 300 = 1 s. An expiry of 0 arms nothing.
    for (const Case c : {Case{300, true, -1}, Case{301, false, 1000}, Case{0, false, -1}}) {
        SCOPED_TRACE(c.expiresIn);
        // The 0 case must send a literal 0. Adding it to the current time would make a token that
        // expires now instead of one without an expiry.
        const qint64 expiresAt = c.expiresIn == 0 ? 0 : nowSecs() + c.expiresIn;
        // The renewed token has no expiry, so after a renewal no new timer is armed and the count
        // of pending timers shows only what the sign-in did.
        cloud().answer({{"login.loginWithEmailPwd", loginReply("SECRET-tok-A", expiresAt)},
                        {"user.refreshUserToken", renewalReply("SECRET-tok-B", 0)}});
        LoginRequest r;
        r.method = AuthMethod::Email;
        m_->login(r);
        ASSERT_TRUE(waitFor("loginSucceeded 42"));
        if (c.renewsAtOnce) {
            EXPECT_TRUE(waitFor("tokenRefreshed"));
        }
        settle();
        EXPECT_EQ(requestsOf("user.refreshUserToken"), c.renewsAtOnce ? 1 : 0);
        EXPECT_EQ(clock_.pendingTimers(), c.armedMs < 0 ? 0 : 1);
        if (c.armedMs > 0) {
            clock_.advance(c.armedMs - 1);
            settle();
            EXPECT_EQ(requestsOf("user.refreshUserToken"), 0);
            clock_.advance(1);
            EXPECT_TRUE(waitFor("tokenRefreshed"));
        }
        // Each case starts signed out with empty lists; otherwise a tokenRefreshed from the case
        // before would satisfy the next wait.
        m_->logout();
        events().clear();
        cloud().fake().clearRequests();
    }

    // Beyond the 32-bit range of the timer: the largest interval, then re-armed.
    const qint64 far = 300 + 3'000'000;  // about 35 days
    signIn(far);
    // The renewal is due after 3,000,000,000 ms, more than a signed 32-bit interval can hold. The
    // first timer runs for 2,147,483,647 ms and on firing must arm another instead of renewing.
    clock_.advance(2147483647);
    settle();
    EXPECT_EQ(requestsOf("user.refreshUserToken"), 0);
    EXPECT_EQ(clock_.pendingTimers(), 1);
    cloud().answer({{"user.refreshUserToken", renewalReply("SECRET-tok-B", 0)}});
    // This stops 1 ms short of the due time, at 2,999,999,999 ms since the sign-in.
    clock_.advance(3'000'000'000LL - 2147483647 - 1);
    settle();
    EXPECT_EQ(requestsOf("user.refreshUserToken"), 0);
    // The first timer fired 647 ms into a second. Counted from the start of that second, 852,517 s
    // remain, so the renewal comes at 3,000,000,647 ms, and a step of 1 ms would not reach it.
    clock_.advance(1000);  // the re-armed interval counts from a whole second
    EXPECT_TRUE(waitFor("tokenRefreshed"));
}

// An answer from the server that refuses the token ends the session for good: the state falls to
// LoggedOut, the storage is erased and a sign-out request goes out. tokenRefreshFailed comes last,
// so waiting for it covers the whole sequence.
TEST_F(AuthManagerTest, RefusedRenewalSignsOutCompletely)
{
    signIn(301);
    cloud().answer({{"user.refreshUserToken", AuthCloud::serverError(20105, "token expired")}});
    clock_.advance(1000);
    ASSERT_TRUE(waitFor("tokenRefreshFailed 20105,token expired"));
    EXPECT_EQ(events(),
              (QStringList{"state 4<-3", "state 1<-4", "logoutCompleted", "tokenRefreshFailed 20105,token expired"}));
    // The request reaches the fake on its own time, after the signals, so it is waited for and not
    // checked at once.
    EXPECT_TRUE(vn::test::waitUntil([&] { return requestsOf("login.loginOut") == 1; }, 20000));
    EXPECT_TRUE(storage_.loadRefreshToken().isNull());
    EXPECT_FALSE(storage_.loadUserInfoCache());
    EXPECT_FALSE(m_->currentUser());
    EXPECT_TRUE(m_->accessToken().isEmpty());
}

// A lost connection says nothing about the token. The signals come in the same order as for a
// refusal and the user in memory goes, but the stored token and cached user stay, and no sign-out
// is sent.
TEST_F(AuthManagerTest, RenewalFailingOfflineKeepsTheStoredLogin)
{
    signIn(301);
    cloud().answer({{"user.refreshUserToken", QJsonObject{{"mode", "drop"}}}});
    clock_.advance(1000);
    // The error text depends on how the connection broke, so the test waits for the fourth event
    // and compares only its beginning.
    ASSERT_TRUE(vn::test::waitUntil([&] { return events().size() == 4; }, 20000));
    EXPECT_EQ(events().mid(0, 3), (QStringList{"state 4<-3", "state 1<-4", "logoutCompleted"}));
    EXPECT_TRUE(events()[3].startsWith("tokenRefreshFailed "));
    settle();
    EXPECT_EQ(requestsOf("login.loginOut"), 0) << "no sign-out request";
    EXPECT_EQ(storage_.loadRefreshToken(), "SECRET-tok-A") << "the next start restores it";
    EXPECT_TRUE(storage_.loadUserInfoCache());
    EXPECT_FALSE(m_->currentUser());
}

TEST_F(AuthManagerTest, RestoreWithTheCloudDownKeepsTheStoredLogin)
{
    ASSERT_TRUE(storage_.saveRefreshToken("SECRET-stored"));
    UserInfo u;
    u.userId = "42";
    ASSERT_TRUE(storage_.saveUserInfoCache(u));
    cloud().fake().stop();
    m_->initialize(true);
    // The result is kept and checked only after the restart, because a failed ASSERT here would
    // leave the shared fake stopped for the tests that follow.
    const bool done = waitFor("state 1<-4");
    ASSERT_TRUE(cloud().fake().restart()) << cloud().fake().error().toStdString();
    ASSERT_TRUE(done);
    // A restore that fails emits only state changes, without the logoutCompleted and
    // tokenRefreshFailed that follow a renewal failing during a session.
    EXPECT_EQ(events(), (QStringList{"state 4<-0", "state 1<-4"}));
    EXPECT_TRUE(log_.contains("[AuthManager] session restore failed:"));
    EXPECT_EQ(storage_.loadRefreshToken(), "SECRET-stored");
    EXPECT_EQ(storage_.loadUserInfoCache(), u);
    EXPECT_FALSE(m_->currentUser());

    // With the cloud back, a refusal of the stored login erases it.
    cloud().fake().clearRequests();
    cloud().answer({{"user.refreshUserToken", AuthCloud::status(401)}});
    // A second manager on the same storage stands for the next start of the program.
    AuthManager second(clock_.clock());
    SignalLog secondEvents(&second);
    second.initialize(true);
    ASSERT_TRUE(vn::test::waitUntil([&] { return secondEvents.events.contains("state 1<-4"); }, 20000));
    EXPECT_TRUE(storage_.loadRefreshToken().isNull());
    EXPECT_FALSE(storage_.loadUserInfoCache());
}

// logout() ends the local session before the server answers. The refusal that arrives later leads
// to a renewal attempt, which finds the token already erased and fails without a request, a state
// change or a second logoutCompleted.
TEST_F(AuthManagerTest, RefusedLogoutTriesARenewalAndFindsNoToken)
{
    // An HTTP 401 and the server's own code 10004 must be handled alike.
    for (const QJsonObject& refusal : {AuthCloud::status(401), AuthCloud::serverError(10004, "unauthorized")}) {
        signIn(3600);
        cloud().answer({{"login.loginOut", refusal}});
        m_->logout();
        // Checked without waiting: both signals are emitted before logout() returns.
        EXPECT_EQ(events(), (QStringList{"state 1<-3", "logoutCompleted"}));
        ASSERT_TRUE(waitFor("tokenRefreshFailed 0,No token available"));
        settle();
        EXPECT_EQ(events(), (QStringList{"state 1<-3", "logoutCompleted", "tokenRefreshFailed 0,No token available"}));
        const auto out = cloud().requests("login.loginOut");
        ASSERT_EQ(out.size(), 1);
        // The request still carries the user id and token of the ended session, although both are
        // gone from the manager by now.
        EXPECT_EQ(out[0].value("userid").toString(), "42");
        EXPECT_EQ(out[0].value("envelope").toObject().value("user_token").toString(), "SECRET-tok-A");
        EXPECT_EQ(requestsOf("user.refreshUserToken"), 0);
        events().clear();
    }
    // Signed out already: no request, storage erased, logoutCompleted, no state change.
    storage_.saveRefreshToken("SECRET-x");
    cloud().fake().clearRequests();
    m_->logout();
    EXPECT_EQ(events(), QStringList{"logoutCompleted"});
    EXPECT_TRUE(storage_.loadRefreshToken().isNull());
    settle();
    EXPECT_TRUE(cloud().fake().requests().isEmpty());
}

// A 401 on another call would normally start a renewal, as after a refused logout. With one
// already in flight it must only fail its own call, leaving the request count at 1 and the state
// at Refreshing.
TEST_F(AuthManagerTest, UnauthorizedWhileRefreshingStartsNoSecondRenewal)
{
    signIn(301);
    // The renewal stays in flight.
    cloud().answer(
        {{"user.refreshUserToken", QJsonObject{{"mode", "hang"}}}, {"login.resetPwd", AuthCloud::status(401)}});
    clock_.advance(1000);
    ASSERT_EQ(m_->state(), AuthState::Refreshing);
    // A password reset refused for its credentials meanwhile.
    QSignalSpy failed(m_.get(), &AuthManager::resetPasswordFailed);
    m_->resetForgotPassword(false, "u@example.invalid", "SECRET-npw", "SECRET-code");
    // Waits on a spy because SignalLog does not turn this signal into text.
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed.first().first().value<AuthError>().code, 204);
    settle();
    EXPECT_EQ(requestsOf("user.refreshUserToken"), 1);
    EXPECT_EQ(m_->state(), AuthState::Refreshing);
}

TEST_F(AuthManagerTest, AccessorsAndUserIds)
{
    EXPECT_EQ(m_->currentUserId(), 0);
    EXPECT_TRUE(m_->authHeaders().isEmpty());
    // The largest int32 is still a valid id. The second sign-in replaces the first user without a
    // logout in between.
    for (auto [id, want] : {std::pair{1, 1}, std::pair{2147483647, 2147483647}}) {
        cloud().answer({{"login.loginWithEmailPwd", loginReply("SECRET-t", 0, id)}});
        LoginRequest r;
        r.method = AuthMethod::Email;
        m_->login(r);
        ASSERT_TRUE(waitFor(QStringLiteral("loginSucceeded %1").arg(id)));
        EXPECT_EQ(m_->currentUserId(), want);
    }
    // A cached id that is not a decimal int32.
    for (const char* text : {"abc", "2147483648", "-", ""}) {
        UserInfo u;
        u.userId = text;
        storage_.saveUserInfoCache(u);
        storage_.saveRefreshToken("SECRET-stored");
        cloud().answer({{"user.refreshUserToken", AuthCloud::status(500)}});
        AuthManager other(clock_.clock());
        other.initialize(true);
        // Read straight after initialize(), while the cached user is held and the renewal is
        // unanswered. The text 2147483648 is one above the int32 range and gives 0, as do text
        // without a number and empty text.
        EXPECT_EQ(other.currentUserId(), 0) << text;
    }
}

TEST_F(AuthManagerTest, SignInEdgeCases)
{
    // A failed sign-in while a session is held keeps its token until logout.
    signIn(3600);
    // The refusal travels inside an ordinary login reply: the code and message of the message
    // itself become those of loginFailed.
    cloud().answer({{"login.loginWithPhonePwd",
                     AuthCloud::reply("LoginProto.LoginResp", {{"code", 20003}, {"msg", "wrong password"}})}});
    // The method keeps its default, which leads to the phone RPC scripted above.
    LoginRequest phone;
    phone.phone = "+1";
    phone.password = "SECRET-pw";
    m_->login(phone);
    ASSERT_TRUE(waitFor("loginFailed 20003,wrong password"));
    // The state does not return to LoggedIn after the failure. The old token can still be read,
    // but isLoggedIn() goes by the state and is false.
    EXPECT_EQ(events(), (QStringList{"state 2<-3", "state 1<-2", "loginFailed 20003,wrong password"}));
    EXPECT_EQ(m_->accessToken(), "SECRET-tok-A");
    EXPECT_FALSE(m_->isLoggedIn());
    m_->logout();
    events().clear();

    // A registration from LoggedOut: signed out after it, nothing stored.
    m_->registerAccount(RegisterRequest{AuthMethod::Email, "n@example.invalid", {}, "SECRET-pw", "SECRET-code", "N"});
    // The entry ends in a space because the user in the signal has an empty id.
    ASSERT_TRUE(waitFor("registerSucceeded "));
    EXPECT_EQ(events(), (QStringList{"state 2<-1", "state 1<-2", "registerSucceeded "}));
    EXPECT_TRUE(storage_.loadRefreshToken().isNull());
    events().clear();

    // Codes and the forgotten-password reset leave the state alone.
    m_->sendSmsCode("+1 2", 2);
    m_->sendEmailCode("c@example.invalid", 1);
    m_->sendCodeForResetPassword("+1 3", true);
    m_->resetForgotPassword(true, "+1 3", "SECRET-npw", "SECRET-code");
    // Four independent requests may be answered in any order, so the entries are counted first and
    // sorted before the comparison.
    ASSERT_TRUE(vn::test::waitUntil([&] { return events().size() == 4; }, 20000));
    events().sort();
    EXPECT_EQ(events(), (QStringList{"emailCodeSent", "resetCodeSent", "resetPasswordSucceeded", "smsCodeSent"}));
    const auto reset = cloud().requests("login.resetPwdByPhone");
    ASSERT_EQ(reset.size(), 1);
    // Sent while signed out, so the request carries user id 0 and an empty token.
    EXPECT_EQ(reset[0].value("userid").toString(), "0");
    EXPECT_EQ(reset[0].value("envelope").toObject().value("user_token").toString(), "");
    // The SMS code and the reset code for a phone number use the same RPC, hence two requests.
    EXPECT_EQ(cloud().requests("login.sendVerifyCodeByPhone").size(), 2);
    events().clear();

    // The account deletion fails before it returns.
    m_->deleteAccount();
    EXPECT_EQ(events(), QStringList{"accountDeleteFailed -1,Delete account not yet implemented"});
}

TEST_F(AuthManagerTest, BrowserSignInReactions)
{
    // Collects the sign-in addresses the manager opens, from which the tests take the callback
    // port and the nonce. It must exist before the first startOAuth().
    vn::test::UrlCatcher browser;
    // Unsupported methods: one warning, nothing else.
    m_->startOAuth(static_cast<AuthMethod>(2));
    m_->startOAuth(static_cast<AuthMethod>(5));
    EXPECT_EQ(log_.count("[AuthManager] unsupported OAuth method:", QtWarningMsg), 2);
    // Without an attempt in progress, cancelling neither logs nor emits.
    m_->cancelOAuth();
    EXPECT_FALSE(log_.contains("cancelOAuth"));
    EXPECT_TRUE(events().isEmpty());

    // A restart cancels the first attempt; the second one completes.
    m_->startOAuth(AuthMethod::Google);
    m_->startOAuth(AuthMethod::Google);
    EXPECT_EQ(events(), (QStringList{"state 2<-0", "state 1<-2", "state 2<-1"}));
    // The old handler is deleted through the event loop, after the second attempt has begun. Its
    // end must not clear the new handler or change the state.
    settle();  // the first handler is deleted meanwhile
    EXPECT_EQ(events().size(), 3) << "the old handler's deletion changes nothing";
    ASSERT_NE(m_->oauthHandler(), nullptr);
    ASSERT_EQ(browser.urls.size(), 2);
    cloud().answer({{"login.loginWithGoogleOrApple", loginReply("SECRET-tok-G", 0)}});
    // The token is built with the nonce of the second attempt and goes to that attempt's port.
    const QString jwt = vn::test::makeJwt(browser.lastNonce());
    EXPECT_EQ(vn::test::sendCallback(browser.lastPort(), vn::test::getRequest("id_token=" + jwt)),
              vn::test::goldenAnswer());
    ASSERT_TRUE(waitFor("loginSucceeded 42"));
    const auto req = cloud().requests("login.loginWithGoogleOrApple");
    ASSERT_EQ(req.size(), 1);
    // The ID token from the browser is passed on unchanged as authCode; loginType 1 goes with
    // Google.
    EXPECT_EQ(req[0].value("req").toObject().value("authCode").toString(), jwt);
    EXPECT_EQ(req[0].value("req").toObject().value("loginType").toInt(), 1);
    EXPECT_EQ(m_->currentUser()->authMethod, AuthMethod::Google);
    EXPECT_EQ(m_->oauthHandler(), nullptr);
    m_->logout();
    events().clear();

    // A browser failure while LoggingIn.
    m_->startOAuth(AuthMethod::Apple);
    // The browser gets the same page for an error as for a success. The failure shows only in
    // loginFailed, with code 0 and the callback's error text as the message.
    EXPECT_EQ(vn::test::sendCallback(browser.lastPort(), vn::test::getRequest("error=access_denied")),
              vn::test::goldenAnswer());
    ASSERT_TRUE(waitFor("loginFailed 0,access_denied"));
    EXPECT_EQ(events(), (QStringList{"state 2<-1", "state 1<-2", "loginFailed 0,access_denied"}));
    events().clear();

    // A credential that arrives after a password sign-in: discarded.
    cloud().fake().clearRequests();
    m_->startOAuth(AuthMethod::Google);
    // Port and nonce belong to the attempt that the password sign-in is about to overtake, whose
    // callback port still answers.
    const quint16 port = browser.lastPort();
    const QString late = vn::test::makeJwt(browser.lastNonce());
    signIn(3600);
    EXPECT_EQ(vn::test::sendCallback(port, vn::test::getRequest("id_token=" + late)), vn::test::goldenAnswer());
    ASSERT_TRUE(log_.waitFor("[AuthManager] OAuth succeeded but state is 3", 5000));
    settle();
    // The late credential must not reach the cloud: a second sign-in would replace the token and
    // user of the session now held.
    EXPECT_EQ(requestsOf("login.loginWithGoogleOrApple"), 0);
    EXPECT_TRUE(events().isEmpty());
    EXPECT_EQ(m_->accessToken(), "SECRET-tok-A");

    // Cancelling the attempt in progress.
    m_->logout();
    events().clear();
    m_->startOAuth(AuthMethod::Apple);
    // Cancelling returns the state to LoggedOut and drops the handler before the call returns,
    // without a loginFailed.
    m_->cancelOAuth();
    EXPECT_EQ(events(), (QStringList{"state 2<-1", "state 1<-2"}));
    EXPECT_TRUE(log_.contains("[AuthManager] cancelOAuth: cancelling current handler"));
    EXPECT_EQ(m_->oauthHandler(), nullptr);
}

// A profile reply arriving after the sign-out belongs to the ended session: neither the
// user nor the cached record comes back.
TEST_F(AuthManagerTest, ProfileReplyAfterSignOutIsDropped)
{
    signIn(3600);
    QJsonObject late = profileReply(42, "Late");
    // The fake holds this reply back until a file of this name appears in its directory, which
    // lets the test place the sign-out between request and reply.
    late.insert("hold", "profile-gate");
    cloud().answer({{"user.getUserInfo", late}});
    m_->fetchUserProfile();
    // The request must have reached the fake before logout(), or the reply would not belong to a
    // session that ended while waiting.
    ASSERT_TRUE(vn::test::waitUntil([&] { return requestsOf("user.getUserInfo") == 1; }));
    m_->logout();
    ASSERT_FALSE(m_->currentUser().has_value());
    const QString gate = cloud().fake().dir() + "/profile-gate";
    QFile f(gate);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The client's log line shows that the reply did arrive, so the checks below see a dropped
    // reply and not one still on its way.
    const bool answered = log_.waitFor("[AuthApiClient] getUserInfo resp", 20000);
    // Removed before the ASSERT, which may leave the test. A file left behind would let a later
    // reply held under this name through at once.
    QFile::remove(gate);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(m_->currentUser().has_value());
    EXPECT_FALSE(events().contains("userInfo 42"));
    EXPECT_FALSE(storage_.loadUserInfoCache().has_value());
    EXPECT_TRUE(log_.contains("[AuthManager] profile reply of an ended session dropped"));
}

// A request still open when the manager goes is aborted with it: no network thread of it
// is left running (one left would still run while the program ends, under its teardown).
TEST_F(AuthManagerTest, RequestOpenWhenTheManagerGoesEndsWithIt)
{
    cloud().answer({{"login.loginWithEmailPwd", QJsonObject{{"mode", "hang"}}}});
    // Threads already running belong to other network users in this process, so only those added
    // by this login are watched.
    const QSet<QString> before = networkThreads();
    LoginRequest r;
    r.method = AuthMethod::Email;
    r.email = "u@example.invalid";
    r.password = "SECRET-pw";
    m_->login(r);
    ASSERT_TRUE(vn::test::waitUntil([&] { return requestsOf("login.loginWithEmailPwd") == 1; }));
    const QSet<QString> started = networkThreads() - before;
    // Guards the last check: an empty set intersects nothing, and the test would pass without
    // having seen a thread.
    EXPECT_FALSE(started.isEmpty());
    m_.reset();
    // The thread may take a moment to disappear from the process's list, so its end is waited for.
    EXPECT_TRUE(vn::test::waitUntil([&] { return !networkThreads().intersects(started); }));
}
