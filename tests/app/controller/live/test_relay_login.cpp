// Logins of Douyin, TikTok, X and Kuaishou through the browser stub and the fake relay
// portal (python, loopback HTTPS), the members' reply tables, and their push targets
// published to a private nginx-rtmp.
#include "DouyinOAuth.h"
#include "FakePlatforms.h"
#include "KuaishouOAuth.h"
#include "LiveCloudSupport.h"
#include "LiveTestSupport.h"
#include "ThirdPartyKeyService.h"
#include "TikTokOAuth.h"
#include "TwitterOAuth.h"
#include "VnRtmpServer.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

using namespace LivePlatform;
using vn::test::AuthCloud;
namespace ks = vn::os::keychain;

namespace {

// The service name under which the members' client ids, client secrets and tokens are filed. The
// accounts below it start with the member's name in lower case.
const QString kService = OAuthBase::secretService();

// One answer in a script for the fake portal, where a script maps a request path to the answer it
// gets. This one carries a JSON body.
QJsonObject ok(const QJsonValue& json)
{
    return QJsonObject{{"json", json}};
}

// An HTTP error whose body is not JSON either, so a member has to cope with both at once.
QJsonObject status(int code)
{
    return QJsonObject{{"status", code}, {"raw", "oops"}};
}

// The envelope of message and data that Douyin and the relay's own endpoints use. Passing an empty
// data object gives an answer that claims success but lacks the expected value.
QJsonObject success(const QJsonObject& data)
{
    return QJsonObject{{"message", "success"}, {"data", data}};
}

// Answers that let a login and a stream request succeed for all four members. Tests take a copy
// and insert() one path, which replaces that entry and leaves the rest working. The poll and token
// paths are not listed, so a test that wants a special answer there adds it. Push hosts end in
// .invalid, a reserved domain that does not resolve.
QJsonObject defaultScript()
{
    return QJsonObject{
        {"/oauth/userinfo/", ok(success({{"nickname", "DY Name"}}))},
        {"/livestream/pusher/", ok(success({{"rtmp_push_url", "rtmp://push.dy.vantrel.invalid/app/dy-key?sign=1"}}))},
        {"/v2/user/info/", ok(QJsonObject{{"data", QJsonObject{{"user", QJsonObject{{"display_name", "TT Name"}}}}},
                                          {"error", QJsonObject{{"code", "ok"}}}})},
        {"/v2/live/info/",
         ok(QJsonObject{{"data", QJsonObject{{"rtmp_push_url", "rtmp://push.tt.vantrel.invalid:1935/live/tt-key"}}}})},
        {"/2/users/me", ok(QJsonObject{{"data", QJsonObject{{"id", "x-1"}, {"name", "X Name"}, {"username", "xn"}}}})},
        {"/2/spaces", ok(QJsonObject{{"data", QJsonObject{{"id", "sp-1"}}}})},
        {"/authuser/api/twitter/stream/", ok(success({{"rtmp_push_url", "rtmp://push.x.vantrel.invalid/x/x-key"}}))},
        {"/openapi/user_info", ok(QJsonObject{{"user_info", QJsonObject{{"name", "KS Name"}}}})},
        {"/openapi/kwaiUser/live/pushUrls",
         ok(QJsonObject{{"push_url", "rtmp://push.ks.vantrel.invalid:1935/live/ks-key?t=1"}})},
    };
}

// Holds the fake portal, the endpoints that point at it and the process-wide secure store. The
// tests share one instance, so each has to set the script it needs and clear the request log
// before it counts.
class RelayEnv {
public:
    static RelayEnv& get()
    {
        // Built on the first call. Some tests call get() and drop the result, purely to have the
        // setup below done.
        static RelayEnv env;
        return env;
    }
    vn::test::FakePlatforms platforms;
    LiveEndpoints endpoints;

private:
    RelayEnv()
    {
        AuthCloud::get();
        platforms.trust();
        // A memory store for the whole run, so links and client ids stay out of the real keychain.
        // It also outlives a single test, which is why tests restore or log out of links before
        // they rely on them.
        ks::setSecureStore(ks::makeMemorySecureStore());
        auto store = ks::secureStore();
        ks::saveItem(*store, ThirdPartyKeyService::keyService(), ThirdPartyKeyService::keyAccount(),
                     vn::test::kLiveKeyText);
        // These values reappear in the checks on authorisation pages, refresh forms and logs.
        // Kuaishou has no entry, as its app-id and app-secret come from the user.getThirdPartyKey
        // answer.
        ks::saveItem(*store, kService, QStringLiteral("douyin.clientId"), "dy-client");
        ks::saveItem(*store, kService, QStringLiteral("tiktok.clientKey"), "tt-client");
        ks::saveItem(*store, kService, QStringLiteral("tiktok.clientSecret"), "tt-secret");
        ks::saveItem(*store, kService, QStringLiteral("twitter.clientId"), "x-id");
        ks::saveItem(*store, kService, QStringLiteral("twitter.clientSecret"), "x-secret");
        AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
        // One origin serves all the roles, so in the request log the members are told apart by
        // path alone.
        const QString o = platforms.origin();
        endpoints.relayOrigin = endpoints.kuaishouRelayOrigin = o;
        endpoints.douyinOpenOrigin = endpoints.tiktokAuthOrigin = endpoints.tiktokApiOrigin = o;
        endpoints.twitterAuthOrigin = endpoints.twitterApiOrigin = endpoints.kuaishouOpenOrigin = o;
        // The host Kuaishou falls back to when an answer names no push URL; the stream target
        // table expects it in such a row.
        endpoints.kuaishouPushHost = QStringLiteral("ks-default.vantrel.invalid");
    }
};

// Builds a member by name. Without timings the member's own defaults apply, and without endpoints
// the shared fake portal is used. A name that matches none of the first three gives Kuaishou.
std::unique_ptr<RelayPortalOAuth> make(const QString& name, vn::Clock clock,
                                       std::optional<RelayTimings> timings = std::nullopt,
                                       const LiveEndpoints* endpoints = nullptr)
{
    const LiveEndpoints& e = endpoints ? *endpoints : RelayEnv::get().endpoints;
    if (name == QLatin1String("Douyin"))
        return std::make_unique<DouyinOAuth>(nullptr, e, timings.value_or(RelayTimings{}), clock);
    if (name == QLatin1String("TikTok"))
        return std::make_unique<TikTokOAuth>(nullptr, e, timings.value_or(RelayTimings{}), clock);
    if (name == QLatin1String("Twitter"))
        return std::make_unique<TwitterOAuth>(nullptr, e, timings.value_or(RelayTimings{}), clock);
    // Kuaishou brings its own default timings, where the other three share those of RelayTimings.
    return std::make_unique<KuaishouOAuth>(nullptr, e, timings.value_or(KuaishouOAuth::defaultTimings()), clock);
}

// Milliseconds, as the manual clock wants them. Expiry fields are in seconds, so callers divide by
// 1000.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Douyin becomes /authuser/api/douyin/authorize/poll/, and the other two follow the same pattern.
// Kuaishou's path has another last part and no closing slash.
QString pollPath(const QString& name)
{
    const QString key = name.toLower();
    return key == QLatin1String("kuaishou") ? QStringLiteral("/authuser/api/kuaishou/authorize/getCode")
                                            : QStringLiteral("/authuser/api/%1/authorize/poll/").arg(key);
}

// The manager's finished signal comes once per reply, so the spy's count is the number of replies
// that have ended, failed ones included.
int finishedReplies(QSignalSpy& spy)
{
    return int(spy.count());
}

// What a successful login of one member must show: the paths it calls, the parameters it sends and
// the values it ends up with under defaultScript().
struct Member {
    const char* name;
    const char* authPath;
    const char* tokenPath;
    const char* userPath;
    // The query parameter that names the client; it differs between the services, so the value is
    // looked up by this name.
    const char* clientParam;
    const char* clientValue;
    const char* scope;
    const char* userName;
    const char* rtmpUrl;
    const char* streamKey;
    // Seconds from the login to the expected expiry. RefreshTable expects the same numbers for
    // answers without expires_in.
    qint64 defaultExpiry;
};

const Member kMembers[] = {
    {"Douyin", "/platform/oauth/connect/", "/authuser/api/douyin/token/", "/oauth/userinfo/", "client_key", "dy-client",
     "user_info,livestream", "DY Name", "rtmp://push.dy.vantrel.invalid/app", "dy-key?sign=1", 1296000},
    {"TikTok", "/v2/auth/authorize/", "/authuser/api/tiktok/token/", "/v2/user/info/", "client_key", "tt-client",
     "user.info.basic,live.room.info,live.room.manage", "TT Name", "rtmp://push.tt.vantrel.invalid:1935/live", "tt-key",
     86400},
    {"Twitter", "/i/oauth2/authorize", "/authuser/api/twitter/token/", "/2/users/me", "client_id", "x-id",
     "tweet.read tweet.write users.read offline.access", "X Name", "rtmp://push.x.vantrel.invalid/x", "x-key", 7200},
    {"Kuaishou", "/oauth2/connect", "/oauth2/access_token", "/openapi/user_info", "app_id", "app-id",
     "user_info,user_base,user_video_live", "KS Name", "rtmp://push.ks.vantrel.invalid:1935/live", "ks-key?t=1",
     172800},
};

// A name not in the table yields the first entry, so the reference returned is valid in any case.
const Member& member(const char* name)
{
    for (const Member& m : kMembers)
        if (QLatin1String(m.name) == QLatin1String(name))
            return m;
    return kMembers[0];
}

// One login through the following browser: the relay gets the code at its callback,
// the first poll one interval later takes it.
struct Login {
    // Declared before the spies, so it is destroyed after them.
    std::unique_ptr<RelayPortalOAuth> p;
    // Held by pointer because a QSignalSpy is a QObject and cannot be moved, while a Login is
    // returned by value.
    std::unique_ptr<QSignalSpy> succeeded, failed, ready;
    QUrl opened;
    QString code;
};

// Drives one login from start to outcome. The browser stub follows the authorisation page to the
// relay's callback, and after that the manual clock lets the first poll fetch the code. It does
// not judge the outcome; callers read the spies.
Login runLogin(const Member& m, vn::ManualClock& clock, vn::test::BrowserStub& browser)
{
    Login l;
    l.p = make(QString::fromLatin1(m.name), clock);
    l.succeeded = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::loginSucceeded);
    l.failed = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::loginFailed);
    l.ready = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::streamInfoReady);
    // The number of pages before the start, so the wait below reacts to a page of this login and
    // not to an earlier one.
    const int pages = int(browser.pages.size());
    l.p->startLogin();
    EXPECT_TRUE(vn::test::waitUntil([&] { return browser.pages.size() > pages; }, 30000))
        << "relay callback not reached";
    // Avoids last() on an empty list. The expectation above has already recorded the failure, and
    // the caller gets a Login with p and its spies set but without URL and code.
    if (browser.opened.isEmpty() || browser.redirects.isEmpty())
        return l;
    l.opened = browser.opened.last();
    // The code is taken from the redirect that the browser followed, so callers can look for it in
    // logs and error texts.
    l.code = QUrlQuery(browser.redirects.last()).queryItemValue(QStringLiteral("code"));
    // 999 ms bring no poll and one more brings the first, so the interval is exactly 1000 ms and
    // polling does not begin at once.
    clock.advance(999);
    EXPECT_EQ(l.p->pollCount(), 0);
    clock.advance(1);
    EXPECT_EQ(l.p->pollCount(), 1);
    // From here the manual clock stands still; replies arrive in real time while waitUntil() runs.
    // LoggedIn also ends this wait, since a login can be complete before its stream target is
    // there.
    EXPECT_TRUE(vn::test::waitUntil(
        [&] { return l.failed->count() > 0 || l.ready->count() > 0 || l.p->state() == LoggedIn; }, 30000));
    // Gives the stream target time to follow the login. The result is dropped on purpose, as
    // callers check the counts themselves.
    vn::test::waitUntil([&] { return l.failed->count() > 0 || l.ready->count() > 0; }, 10000);
    return l;
}

// Nothing secret of the attempt in the captured lines.
void expectNoSecrets(const vn::test::LogCapture& log, const QStringList& secrets)
{
    // Empty secrets are skipped, because contains() is true for an empty string and each line
    // would fail. Callers rely on this when they pass a verifier or a key that the member does not
    // have.
    for (const QString& line : log.messages())
        for (const QString& s : secrets)
            if (!s.isEmpty()) {
                EXPECT_FALSE(line.contains(s)) << "secret in log: " << line.toStdString();
            }
}

}  // namespace

// The first two tests run before any app credentials are cached in this process.
TEST(KuaishouGate, MissingAppCredentialsFailEachStepAndAreAskedForAgain)
{
    // Called for its setup; the stores and endpoints must exist before the first member is built.
    RelayEnv::get();
    // The cloud refuses to hand out the app credentials, which Kuaishou needs for streaming,
    // refreshing and logging in.
    AuthCloud::get().answer({{"user.getThirdPartyKey", AuthCloud::serverError(30001, "none")}});
    // Cleared so that the count of three at the end covers this test's steps and nothing earlier.
    AuthCloud::get().fake().clearRequests();
    vn::test::BrowserStub browser(false);
    // The link is valid for another 1000 seconds, so the member starts as LoggedIn and a failure
    // below can be put down to the missing credentials.
    vn::test::restoreLink("kuaishou", OAuthCredentials{"at-x", "rt-x", nowMs() / 1000 + 1000, "oid-x", "N"});
    auto p = make(QStringLiteral("Kuaishou"), vn::Clock::wall());
    ASSERT_EQ(p->state(), LoggedIn);
    QSignalSpy streamFailed(p.get(), &OAuthBase::streamInfoFailed);
    QSignalSpy refreshFailed(p.get(), &OAuthBase::tokenRefreshFailed);
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    p->fetchStreamInfo();
    ASSERT_TRUE(vn::test::waitUntil([&] { return streamFailed.count() > 0; }, 20000));
    EXPECT_EQ(streamFailed.at(0).at(0).toString(), KuaishouOAuth::missingConfig());
    // Missing app credentials say nothing about the user's link, so the state stays LoggedIn here
    // and after the refresh.
    EXPECT_EQ(p->state(), LoggedIn);
    p->refreshToken();
    ASSERT_TRUE(vn::test::waitUntil([&] { return refreshFailed.count() > 0; }, 20000));
    EXPECT_EQ(refreshFailed.at(0).at(0).toString(), KuaishouOAuth::missingConfig());
    EXPECT_EQ(p->state(), LoggedIn);
    p->startLogin();
    p->startLogin();  // while the gate waits: still one attempt
    ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() > 0; }, 20000));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), KuaishouOAuth::missingConfig());
    EXPECT_EQ(p->state(), LoginFailed);
    // The gate comes before the browser: without an app id there is no authorisation page to open.
    EXPECT_TRUE(browser.opened.isEmpty());
    // One request each for stream, refresh and login. A failed answer is not kept, so the next
    // step asks again, while the two startLogin() calls share one request.
    EXPECT_EQ(AuthCloud::get().requests(QStringLiteral("user.getThirdPartyKey")).size(), 3);
}

TEST(KuaishouGate, AStoredLinkAsksOnceBeforeItsFirstStreamRequest)
{
    RelayEnv& env = RelayEnv::get();
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    AuthCloud::get().fake().clearRequests();
    env.platforms.setScript(defaultScript());
    env.platforms.clearRequests();
    vn::test::BrowserStub browser(false);
    vn::test::restoreLink("kuaishou", OAuthCredentials{"at-x", "rt-x", nowMs() / 1000 + 1000, "oid-x", "N"});
    auto p = make(QStringLiteral("Kuaishou"), vn::Clock::wall());
    // The cast holds because make() returns a KuaishouOAuth for this name; appCredentialsLoaded()
    // is not reachable through the base pointer.
    auto* k = static_cast<KuaishouOAuth*>(p.get());
    // Depends on the order of the tests: the one before had just refused answers, so nothing is
    // held yet.
    EXPECT_FALSE(k->appCredentialsLoaded());
    QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
    p->fetchStreamInfo();
    // The stream request has to wait for the app credentials, as its query contains the app id.
    EXPECT_TRUE(env.platforms.requests(QStringLiteral("/openapi/kwaiUser/live/pushUrls")).isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0; }, 20000));
    EXPECT_EQ(AuthCloud::get().requests(QStringLiteral("user.getThirdPartyKey")).size(), 1);
    const auto pushes = env.platforms.requests(QStringLiteral("/openapi/kwaiUser/live/pushUrls"));
    ASSERT_EQ(pushes.size(), 1);
    const QUrlQuery q(pushes[0].value("query").toString());
    EXPECT_EQ(q.queryItemValue("app_id"), QStringLiteral("app-id"));
    EXPECT_EQ(q.queryItemValue("access_token"), QStringLiteral("at-x"));

    // Later logins and requests of the run take the held credentials.
    p->startLogin();
    // Checked without a wait: once the credentials are held, startLogin() opens the browser within
    // the call.
    EXPECT_EQ(browser.opened.size(), 1) << "the browser opens at once";
    // Ends the first attempt. While one is running, a further startLogin() would open nothing.
    p->logout();
    p->startLogin();
    EXPECT_EQ(browser.opened.size(), 2);
    // Still one request after a stream request and two logins, so a successful answer is kept and
    // reused.
    EXPECT_EQ(AuthCloud::get().requests(QStringLiteral("user.getThirdPartyKey")).size(), 1);
}

// Follows a complete login per member and then compares what the portal received, what the object
// holds, what was saved and what was logged.
TEST(RelayLogin, EachMemberLogsInAndGetsItsTarget)
{
    RelayEnv& env = RelayEnv::get();
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        env.platforms.setScript(defaultScript());
        env.platforms.clearRequests();
        vn::test::LogCapture log;
        // Starts at the present so that the expiry it produces is still ahead for the reloaded
        // member, which runs on the wall clock.
        vn::ManualClock clock(nowMs());
        vn::test::BrowserStub browser;
        Login l = runLogin(m, clock, browser);
        ASSERT_TRUE(l.p);
        // googletest evaluates the streamed message only when the check fails, so at(0) is not
        // reached on an empty spy.
        ASSERT_EQ(l.failed->count(), 0) << l.failed->at(0).at(0).toString().toStdString();
        EXPECT_EQ(l.succeeded->count(), 1);
        ASSERT_EQ(l.ready->count(), 1);
        EXPECT_EQ(l.p->state(), LoggedIn);
        const QString key = QString::fromLatin1(m.name).toLower();
        EXPECT_EQ(l.p->credentials().accessToken, "at-" + key);
        EXPECT_EQ(l.p->credentials().refreshToken, "rt-" + key);
        // Exact equality is possible because the manual clock has not moved since the poll: it
        // stands at the start plus 1000 ms, and the expiry was computed from that value.
        EXPECT_EQ(l.p->credentials().expiresAt, clock.nowMs() / 1000 + m.defaultExpiry);
        EXPECT_EQ(l.p->credentials().userName, QString::fromUtf8(m.userName));
        const StreamInfo info = l.ready->at(0).at(0).value<StreamInfo>();
        EXPECT_EQ(info.rtmpUrl, QString::fromLatin1(m.rtmpUrl));
        EXPECT_EQ(info.streamKey, QString::fromLatin1(m.streamKey));

        // The authorisation page: its items in order, a state of the member's form.
        const auto auths = env.platforms.requests(QString::fromLatin1(m.authPath));
        ASSERT_EQ(auths.size(), 1);
        // The portal does its own checks on a request and lists what it objects to under
        // "problems"; an empty list means it accepted the page.
        EXPECT_TRUE(auths[0].value("problems").toArray().isEmpty()) << QJsonDocument(auths[0]).toJson().toStdString();
        const QJsonObject params = auths[0].value("params").toObject();
        EXPECT_EQ(params.value(m.clientParam).toString(), QString::fromLatin1(m.clientValue));
        EXPECT_EQ(params.value("scope").toString(), QString::fromLatin1(m.scope));
        QStringList order;
        // The order is read from the opened URL, because the params object sorts its keys and no
        // longer shows it.
        for (const auto& item : QUrlQuery(l.opened).queryItems())
            order << item.first;
        const bool kuaishou = key == QLatin1String("kuaishou");
        const bool x = key == QLatin1String("twitter");
        // Kuaishou puts the scope before the redirect and the state last; the other three share
        // one order that differs in the name of the client parameter.
        QStringList expectedOrder = kuaishou
                                        ? QStringList{"app_id", "scope", "response_type", "redirect_uri", "state"}
                                        : QStringList{m.clientParam, "redirect_uri", "scope", "state", "response_type"};
        // X adds the two PKCE items behind the common ones.
        if (x)
            expectedOrder << "code_challenge"
                          << "code_challenge_method";
        EXPECT_EQ(order, expectedOrder);
        const QString state = params.value("state").toString();
        // A random UUID of version 4: the third group starts with 4 and the fourth with 8, 9, a or
        // b.
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        // Kuaishou's state is 1 to 16 hex digits without a leading zero, so its length varies and
        // must not be taken as fixed.
        static const QRegularExpression hex(QStringLiteral("^[1-9a-f][0-9a-f]{0,15}$"));
        EXPECT_TRUE((kuaishou ? hex : uuid).match(state).hasMatch()) << state.toStdString();

        // The polls carried the state; the code exchange was checked by the relay.
        const auto polls = env.platforms.requests(pollPath(QString::fromLatin1(m.name)));
        ASSERT_EQ(polls.size(), 1);
        // The relay finds the code by the state, so the poll has to carry exactly the one from the
        // authorisation page.
        EXPECT_EQ(polls[0].value("query").toString(), "state=" + state);
        const auto tokens = env.platforms.requests(QString::fromLatin1(m.tokenPath));
        ASSERT_EQ(tokens.size(), 1);
        EXPECT_TRUE(tokens[0].value("problems").toArray().isEmpty()) << QJsonDocument(tokens[0]).toJson().toStdString();
        QString verifier;
        // The verifier is the secret half of PKCE. It must be sent with the code exchange and must
        // not appear in the log, so it is kept for the check at the end.
        if (x) {
            verifier = tokens[0].value("form").toObject().value("code_verifier").toString();
            EXPECT_EQ(verifier.size(), 64);
            // The full list of form fields, so an additional one, such as a client secret, would
            // fail.
            EXPECT_EQ(tokens[0].value("formKeys").toArray(), (QJsonArray{"code", "code_verifier", "redirect_uri"}));
        }
        const auto users = env.platforms.requests(QString::fromLatin1(m.userPath));
        ASSERT_EQ(users.size(), 1);
        const QJsonObject headers = users[0].value("headers").toObject();
        EXPECT_EQ(headers.value("User-Agent").toString(), QStringLiteral("VANTREL Studio/1.0"));
        // The access token travels differently per service: in the body for Douyin, as a Bearer
        // header for TikTok and X, and in the query for Kuaishou.
        if (key == QLatin1String("douyin")) {
            EXPECT_EQ(users[0].value("body").toString(), QStringLiteral("access_token=at-douyin&open_id=oid-douyin"));
        } else if (key == QLatin1String("tiktok") || x) {
            EXPECT_EQ(headers.value("Authorization").toString(), "Bearer at-" + key);
        } else {
            const QUrlQuery q(users[0].value("query").toString());
            EXPECT_EQ(q.queryItemValue("app_id"), QStringLiteral("app-id"));
            EXPECT_EQ(q.queryItemValue("access_token"), QStringLiteral("at-kuaishou"));
        }
        // X needs two steps for its target: it first creates a space, then asks the relay for the
        // push URL with the id of that space. sp-1 therefore shows up both in the result and in
        // the second request.
        if (x) {
            const auto spaces = env.platforms.requests(QStringLiteral("/2/spaces"));
            ASSERT_EQ(spaces.size(), 1);
            EXPECT_EQ(QJsonDocument::fromJson(spaces[0].value("body").toString().toUtf8()).object(),
                      (QJsonObject{{"is_audio_only", false}}));
            EXPECT_EQ(info.broadcastId, QStringLiteral("sp-1"));
            const auto streams = env.platforms.requests(QStringLiteral("/authuser/api/twitter/stream/"));
            ASSERT_EQ(streams.size(), 1);
            // The form is sorted by key, so the body can be compared as one string.
            EXPECT_EQ(streams[0].value("body").toString(),
                      QStringLiteral("access_token=at-twitter&broadcast_id=sp-1&user_id=x-1"));
        }

        // The link is kept.
        auto reloaded = make(QString::fromLatin1(m.name), vn::Clock::wall());
        EXPECT_EQ(reloaded->state(), LoggedIn);
        EXPECT_EQ(reloaded->credentials().userName, QString::fromUtf8(m.userName));
        EXPECT_EQ(reloaded->streamInfo().streamKey, info.streamKey);

        // What the log shows of the attempt.
        const QString opening = QStringLiteral("[%1OAuth] Opening browser for authorization:").arg(m.name);
        if (kuaishou) {
            // Kuaishou is expected to log nothing under its own tag, so the checks on the opening
            // line apply to the other three.
            EXPECT_EQ(log.count(QStringLiteral("[KuaishouOAuth]")), 0);
        } else {
            ASSERT_EQ(log.count(opening), 1);
            // The line is compared whole: the address must appear without its query, since that
            // holds the state.
            for (const QString& line : log.messages())
                if (line.contains(opening)) {
                    EXPECT_EQ(line, opening + " " + l.opened.toString(QUrl::RemoveQuery));
                }
            EXPECT_EQ(log.count(QStringLiteral("[%1OAuth] Authorization code received").arg(m.name)), 1);
        }
        // For members other than X the verifier is empty here, and expectNoSecrets() passes over
        // it.
        expectNoSecrets(log, {"at-" + key, "rt-" + key, l.code, verifier, state, QStringLiteral("app-secret"),
                              QStringLiteral("tt-secret"), QStringLiteral("x-secret"), info.streamKey});
    }
}

// An attempt can be ended by the poll budget, by the login timer or by the sixty-second watchdog.
// Whichever comes first must give one failure, and those that come later must stay silent.
TEST(RelayLogin, PollBudgetAndTimersGiveOneOutcome)
{
    RelayEnv& env = RelayEnv::get();
    env.platforms.setScript(defaultScript());
    struct Row {
        const char* name;
        // The fields are the poll interval in ms, the login timer in ms and the largest number of
        // polls. nullopt leaves the member's defaults.
        std::optional<RelayTimings> timings;
        // ticks times tickMs is the simulated time. It goes past the expected end so that a second
        // outcome would have time to appear.
        int ticks;
        int tickMs;
        const char* error;
        int polls;
        // Where a timer ends the attempt, the last poll falls on the same instant and may or may
        // not reach the portal, so the count has a range.
        int minPolls;
    };
    // Douyin polls each 100 ms, so its 120 polls are used up after 12 of the 14 simulated seconds,
    // well before its huge login timer or the watchdog. Twitter and Kuaishou poll each second
    // until the watchdog at 60 s, giving 59 or 60 requests. TikTok's login timer ends it at 30 s
    // with 29 or 30.
    const Row rows[] = {
        {"Douyin", RelayTimings{100, 100000000, 120}, 140, 100, "Login timed out", 120, 120},
        {"Twitter", std::nullopt, 200, 1000, "Authorization timed out. Please try again.", 60, 59},
        {"Kuaishou", std::nullopt, 200, 1000, "Authorization timed out. Please try again.", 60, 59},
        {"TikTok", RelayTimings{1000, 30000, 120}, 200, 1000, "Login timed out", 30, 29},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        env.platforms.clearRequests();
        vn::ManualClock clock(nowMs());
        vn::test::BrowserStub browser(false);
        auto p = make(QString::fromLatin1(r.name), clock, r.timings);
        // The member owns its network manager as a child object, which gives the test access to
        // its replies without a special accessor.
        auto* network = p->findChild<QNetworkAccessManager*>();
        ASSERT_TRUE(network);
        QSignalSpy finished(network, &QNetworkAccessManager::finished);
        QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
        QSignalSpy succeeded(p.get(), &OAuthBase::loginSucceeded);
        p->startLogin();
        // The browser may open after the call has returned, because Kuaishou can first have to
        // fetch its app credentials.
        ASSERT_TRUE(vn::test::waitUntil([&] { return browser.opened.size() == 1; }, 20000));
        ASSERT_TRUE(p->isPolling());
        int sent = 0;
        // Time moves in single ticks and not in one leap, so replies can be handled in between as
        // in a real run.
        for (int i = 0; i < r.ticks; ++i) {
            const int before = p->pollCount();
            clock.advance(r.tickMs);
            // A poll is counted only if polling goes on after the tick. The one sent in the tick
            // that ends the attempt is left out, so the waits below do not depend on its reply.
            if (p->pollCount() > before && p->isPolling())
                ++sent;
            if (i % 20 == 0)  // let the replies come, as the event loop would
                vn::test::waitUntil([&] { return finishedReplies(finished) >= sent; }, 20000);
        }
        ASSERT_TRUE(vn::test::waitUntil([&] { return finishedReplies(finished) >= sent; }, 30000));
        // Checked after the ticks that follow the end, so it also shows that no second failure was
        // raised in that time.
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(r.error));
        EXPECT_EQ(succeeded.count(), 0);
        EXPECT_EQ(p->state(), LoginFailed);
        EXPECT_FALSE(p->isPolling());
        const auto polls = env.platforms.requests(pollPath(QString::fromLatin1(r.name)));
        EXPECT_LE(polls.size(), r.polls);
        EXPECT_GE(polls.size(), r.minPolls);
    }
}

// Decides for one poll reply whether the login goes on waiting, fails or takes the code.
TEST(RelayLogin, PollReplyTable)
{
    RelayEnv& env = RelayEnv::get();
    enum Outcome {
        Pending,
        Fails,
        TakesCode
    };
    struct Row {
        QJsonObject answer;
        Outcome outcome;
        const char* error;
    };
    // A non-empty text as code wins, even next to an error. Otherwise an "error" member ends the
    // login: its text becomes the message, and an object in its place gives an empty message.
    // Anything else keeps polling, including HTTP errors, a body that is not JSON and the number
    // 4711 as code, so a passing fault of the relay does not end the attempt.
    const Row rows[] = {
        {ok(QJsonObject{}), Pending, ""},
        {ok(QJsonObject{{"code", ""}}), Pending, ""},
        {ok(QJsonObject{{"code", 4711}}), Pending, ""},
        {status(404), Pending, ""},
        {status(500), Pending, ""},
        {QJsonObject{{"raw", "<html>not json</html>"}}, Pending, ""},
        {ok(QJsonObject{{"code", ""}, {"error", "access_denied"}}), Fails, "access_denied"},
        {ok(QJsonObject{{"code", 4711}, {"error", "access_denied"}}), Fails, "access_denied"},
        {ok(QJsonObject{{"error", QJsonObject{{"message", "m"}}}}), Fails, ""},
        {ok(QJsonObject{{"code", "c-table"}, {"error", "x"}}), TakesCode, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QJsonDocument(r.answer).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject script = defaultScript();
        // defaultScript() has no entry for the poll path, so this adds one for the row.
        script.insert(pollPath("Douyin"), r.answer);
        env.platforms.setScript(script);
        env.platforms.clearRequests();
        vn::ManualClock clock(nowMs());
        vn::test::BrowserStub browser(false);
        auto p = make(QStringLiteral("Douyin"), clock);
        QSignalSpy finished(p->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
        p->startLogin();
        // Exactly one interval, so a single poll is sent and one finished reply settles the row.
        clock.advance(1000);
        ASSERT_TRUE(vn::test::waitUntil([&] { return finished.count() >= 1; }, 20000));
        switch (r.outcome) {
        case Pending:
            // Pending must leave the attempt wholly intact: no failure, the state unchanged and
            // the poll timer still running.
            EXPECT_EQ(failed.count(), 0);
            EXPECT_TRUE(p->isPolling());
            EXPECT_EQ(p->state(), Authorizing);
            break;
        case Fails:
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(r.error));
            EXPECT_EQ(p->state(), LoginFailed);
            EXPECT_FALSE(p->isPolling());
            break;
        case TakesCode:
            // Polling stops when the code is taken, before the exchange has been answered, so no
            // further poll can bring the code a second time.
            EXPECT_FALSE(p->isPolling());
            // The exchange is a request of its own and needs the event loop before the portal has
            // seen it.
            ASSERT_TRUE(vn::test::waitUntil(
                [&] { return !env.platforms.requests(QStringLiteral("/authuser/api/douyin/token/")).isEmpty(); },
                20000));
            EXPECT_EQ(env.platforms.requests(QStringLiteral("/authuser/api/douyin/token/"))[0]
                          .value("form")
                          .toObject()
                          .value("code")
                          .toString(),
                      QStringLiteral("c-table"));
            break;
        }
    }
}

TEST(RelayLogin, SecondStartChangesNothingAndLateRepliesAreIgnored)
{
    RelayEnv& env = RelayEnv::get();
    QJsonObject script = defaultScript();
    QJsonObject late = ok(QJsonObject{{"code", "late-code"}});
    // Holds the replies back in real time. The manual clock can meanwhile run through the whole
    // attempt, so they come in after it has ended.
    late.insert("delay", 0.5);
    script.insert(pollPath("Douyin"), late);
    env.platforms.setScript(script);
    env.platforms.clearRequests();
    vn::ManualClock clock(nowMs());
    vn::test::BrowserStub browser(false);
    // A poll each 1000 ms and a login timer of 3000 ms.
    auto p = make(QStringLiteral("Douyin"), clock, RelayTimings{1000, 3000, 120});
    QSignalSpy finished(p->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    QSignalSpy succeeded(p.get(), &OAuthBase::loginSucceeded);
    p->startLogin();
    clock.advance(500);
    p->startLogin();
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(p->state(), Authorizing);
    clock.advance(500);
    // 500 + 500 ms since the first start make one poll. Had the second start begun the interval
    // anew, the poll would be due at 1500 ms and the count would still be 0.
    EXPECT_EQ(p->pollCount(), 1) << "the second start restarted nothing";
    clock.advance(2000);  // two polls in flight, then the login timer
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Login timed out"));

    // A new attempt; the earlier one's replies, all with a code, come during it.
    script.insert(pollPath("Douyin"), ok(QJsonObject{}));
    env.platforms.setScript(script);
    p->startLogin();
    EXPECT_EQ(browser.opened.size(), 2);
    // Both finished replies belong to the ended attempt: the clock has not moved since the new
    // start, so the new attempt has sent no poll yet.
    ASSERT_TRUE(vn::test::waitUntil([&] { return finished.count() >= 2; }, 20000));
    EXPECT_EQ(p->state(), Authorizing);
    EXPECT_TRUE(p->isPolling());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(succeeded.count(), 0);
    // The late code must not be exchanged. It belongs to an attempt that the user has already seen
    // fail.
    EXPECT_TRUE(env.platforms.requests(QStringLiteral("/authuser/api/douyin/token/")).isEmpty());

    // Two replies with the code of one attempt: one exchange.
    p->logout();
    QJsonObject twice = ok(QJsonObject{{"code", "one-code"}});
    script.insert(pollPath("Douyin"), twice);
    env.platforms.setScript(script);
    env.platforms.clearRequests();
    // The spy goes on counting over the attempts, so the two replies expected next are measured
    // from here.
    const int before = int(finished.count());
    p->startLogin();
    clock.advance(1000);
    // The event loop does not run between the two steps, so both polls are out before either reply
    // is handled and both bring the same code.
    clock.advance(1000);
    // One failure is already on record from the timeout above, hence more than one.
    ASSERT_TRUE(vn::test::waitUntil([&] { return succeeded.count() > 0 || failed.count() > 1; }, 20000));
    ASSERT_TRUE(vn::test::waitUntil([&] { return finished.count() >= before + 2; }, 20000));
    EXPECT_EQ(env.platforms.requests(QStringLiteral("/authuser/api/douyin/token/")).size(), 1);
    EXPECT_EQ(succeeded.count(), 1);
}

TEST(RelayLogin, EachAttemptHasItsOwnVerifierAndChallenge)
{
    RelayEnv::get();
    vn::ManualClock clock(nowMs());
    vn::test::BrowserStub browser(false);
    auto p = make(QStringLiteral("Twitter"), clock);
    p->startLogin();
    // Needed between the starts, because a start during a running attempt is ignored and would
    // open no second page.
    p->logout();
    p->startLogin();
    ASSERT_EQ(browser.opened.size(), 2);
    const QUrlQuery a(browser.opened[0]), b(browser.opened[1]);
    // S256 sends a SHA-256 digest in unpadded base64url: 256 bits at 6 bits per character need 43
    // characters.
    EXPECT_EQ(a.queryItemValue("code_challenge").size(), 43);
    EXPECT_NE(a.queryItemValue("code_challenge"), b.queryItemValue("code_challenge"));
    EXPECT_NE(a.queryItemValue("state"), b.queryItemValue("state"));
    EXPECT_EQ(a.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
}

// One answer in the chain of a login is replaced per row, either that of the token exchange or
// that of the user info, and the rest succeed. This shows at which step the login breaks off and
// with which text.
TEST(RelayLogin, LoginFailureTable)
{
    RelayEnv& env = RelayEnv::get();
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    struct Row {
        const char* name;
        const char* path;
        QJsonObject answer;
        const char* error;  // empty: the login succeeds
        // Set where the text goes on with a description of the network error, so only its
        // beginning is compared.
        bool prefix;
        // Looked at in rows without an error. It is the display name the link ends up with.
        const char* userName;
    };
    const Row rows[] = {
        {"Douyin", "/authuser/api/douyin/token/",
         ok(QJsonObject{{"message", "success"}, {"error", QJsonObject{{"message", "bad code"}}}}), "bad code", false,
         ""},
        {"Douyin", "/authuser/api/douyin/token/", ok(QJsonObject{}), "Token exchange failed", false, ""},
        {"Douyin", "/authuser/api/douyin/token/", status(500), "Failed to exchange code for token: ", true, ""},
        {"Douyin", "/authuser/api/douyin/token/", ok(success({})), "No access token received from Douyin", false, ""},
        {"Douyin", "/oauth/userinfo/", ok(QJsonObject{{"message", "fail"}, {"description", "no scope"}}),
         "Failed to fetch user info: no scope", false, ""},
        {"Douyin", "/oauth/userinfo/", status(500), "Failed to fetch user info: ", true, ""},
        {"Douyin", "/oauth/userinfo/", ok(success({{"nickname", ""}})), "", false, "抖音用户"},
        {"TikTok", "/authuser/api/tiktok/token/", ok(QJsonObject{{"description", "nope"}}), "nope", false, ""},
        {"TikTok", "/v2/user/info/",
         ok(QJsonObject{{"error", QJsonObject{{"code", "access_token_invalid"}, {"message", "bad"}}}}),
         "Failed to fetch user info: bad", false, ""},
        {"TikTok", "/v2/user/info/", ok(QJsonObject{{"error", QJsonObject{{"code", 0}, {"message", "num"}}}}),
         "Failed to fetch user info: num", false, ""},
        {"TikTok", "/v2/user/info/", QJsonObject{{"raw", "not json"}}, "", false, "TikTok User"},
        {"Twitter", "/authuser/api/twitter/token/", ok(QJsonObject{{"message", "fail"}, {"description", "d"}}), "d",
         false, ""},
        {"Twitter", "/2/users/me", ok(QJsonObject{{"errors", QJsonArray{}}}),
         "Failed to fetch user info: Unknown error", false, ""},
        {"Twitter", "/2/users/me", ok(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "Unauthorized"}}}}}),
         "Failed to fetch user info: Unauthorized", false, ""},
        {"Twitter", "/2/users/me",
         ok(QJsonObject{{"data", QJsonObject{{"id", "x-2"}, {"name", ""}, {"username", "abc"}}}}), "", false, "@abc"},
        {"Twitter", "/2/users/me", ok(QJsonObject{{"data", QJsonObject{{"id", "x-2"}}}}), "", false, "X User"},
        {"Kuaishou", "/oauth2/access_token", ok(QJsonObject{{"error_code", 0}, {"error_msg", "bad"}}),
         "Token exchange failed: bad", false, ""},
        {"Kuaishou", "/oauth2/access_token", ok(QJsonObject{{"error", "invalid_grant"}}),
         "Token exchange failed: invalid_grant", false, ""},
        {"Kuaishou", "/openapi/user_info", ok(QJsonObject{{"error_code", 100}, {"error_msg", "expired"}}), "expired",
         false, ""},
        {"Kuaishou", "/openapi/user_info", status(500), "Failed to fetch user info: ", true, ""},
        {"Kuaishou", "/openapi/user_info", ok(QJsonObject{{"error_code", 0}}), "", false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.path + " " +
                     QJsonDocument(r.answer).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject script = defaultScript();
        script.insert(QString::fromLatin1(r.path), r.answer);
        env.platforms.setScript(script);
        env.platforms.clearRequests();
        // The store and the links file last longer than a row. Without this logout, a link from an
        // earlier login could be what the reload below finds.
        make(QString::fromLatin1(r.name), vn::Clock::wall())->logout();  // no link from earlier tests
        vn::test::LogCapture log;
        vn::ManualClock clock(nowMs());
        vn::test::BrowserStub browser;
        Login l = runLogin(member(r.name), clock, browser);
        ASSERT_TRUE(l.p);
        // Rows with an empty error text are logins that must succeed in spite of the odd answer.
        if (!*r.error) {
            ASSERT_EQ(l.failed->count(), 0) << l.failed->at(0).at(0).toString().toStdString();
            EXPECT_EQ(l.succeeded->count(), 1);
            EXPECT_EQ(l.p->credentials().userName, QString::fromUtf8(r.userName));
            continue;
        }
        ASSERT_EQ(l.failed->count(), 1);
        const QString text = l.failed->at(0).at(0).toString();
        if (r.prefix) {
            EXPECT_TRUE(text.startsWith(QString::fromLatin1(r.error))) << text.toStdString();
        } else {
            EXPECT_EQ(text, QString::fromUtf8(r.error));
        }
        // The success signal waits for the user info as well, so a login that breaks off there has
        // not reported success first.
        EXPECT_EQ(l.succeeded->count(), 0);
        EXPECT_EQ(l.p->state(), LoginFailed);
        // A login that failed after the exchange leaves no link behind.
        EXPECT_TRUE(l.p->credentials().accessToken.isEmpty());
        // The store is asked directly, as the emptied object does not show whether the token's
        // item was removed. Any status other than Ok passes.
        EXPECT_NE(ks::secureStore()->find(kService, l.p->secretAccount("accessToken")).status, ks::StoreStatus::Ok);
        // A new object confirms the same from the side of a later start of the program.
        auto reloaded = make(QString::fromLatin1(r.name), vn::Clock::wall());
        EXPECT_EQ(reloaded->state(), NotLoggedIn);
        const QString key = QString::fromLatin1(r.name).toLower();
        expectNoSecrets(log, {"at-" + key, l.code, QStringLiteral("app-secret")});
        // The text is what the user gets to see, so it must not contain token, secret or code. The
        // values must not be empty here, because contains() is true for an empty string.
        for (const QString& s : {"at-" + key, QStringLiteral("app-secret"), l.code})
            EXPECT_FALSE(text.contains(s)) << text.toStdString();
    }
}

// Turns the answers to a stream request into a server and a key, or into a failure text, starting
// from a stored link and without a login.
TEST(RelayMembers, StreamTargetTable)
{
    RelayEnv& env = RelayEnv::get();
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    const char* perm = "Failed to get stream info. Please ensure you have live streaming permission.";
    struct Row {
        const char* name;
        const char* path;
        QJsonObject answer;
        const char* error;  // empty: ready
        bool prefix;
        const char* rtmpUrl;
        const char* streamKey;
    };
    // The split is at the last slash: .../app/k1 gives the key k1, while .../app/ gives an empty
    // key and is refused. X's failed space is not fatal, as it goes on to the relay. For Kuaishou
    // an empty push_url leads to the first of push_urls, and with neither the target is the
    // default host with /gifshow and the user id oid-x as key.
    const Row rows[] = {
        {"Douyin", "/livestream/pusher/", ok(QJsonObject{{"message", "fail"}, {"description", "no perm"}}), "no perm",
         false, "", ""},
        {"Douyin", "/livestream/pusher/", ok(QJsonObject{{"message", "fail"}}), perm, false, "", ""},
        {"Douyin", "/livestream/pusher/", ok(success({})), "No push URL returned from Douyin", false, "", ""},
        {"Douyin", "/livestream/pusher/", status(500), "Failed to fetch stream info: ", true, "", ""},
        // A push URL without a key is refused, not handed on as a target with an empty key.
        {"Douyin", "/livestream/pusher/", ok(success({{"rtmp_push_url", "rtmp://h.dy.vantrel.invalid/app/"}})),
         "No stream key returned from Douyin", false, "", ""},
        {"Douyin", "/livestream/pusher/", ok(success({{"rtmp_push_url", "rtmp://h.dy.vantrel.invalid/app/k1"}})), "",
         false, "rtmp://h.dy.vantrel.invalid/app", "k1"},
        {"TikTok", "/v2/live/info/", ok(QJsonObject{{"error", QJsonObject{{"code", "x"}, {"message", ""}}}}), perm,
         false, "", ""},
        {"TikTok", "/v2/live/info/", QJsonObject{{"raw", "not json"}}, "No push URL returned from TikTok", false, "",
         ""},
        {"TikTok", "/v2/live/info/",
         ok(QJsonObject{{"data", QJsonObject{{"rtmp_push_url", "rtmp://push.tt.vantrel.invalid:1935/live/"}}}}),
         "No stream key returned from TikTok", false, "", ""},
        {"Twitter", "/2/spaces", status(500), "", false, "rtmp://push.x.vantrel.invalid/x", "x-key"},
        {"Twitter", "/authuser/api/twitter/stream/", ok(success({{"rtmp_push_url", "rtmp://push.x.vantrel.invalid"}})),
         "No stream key returned from X. Live streaming may require special permissions.", false, "", ""},
        {"Twitter", "/authuser/api/twitter/stream/", ok(QJsonObject{{"message", "fail"}}),
         "Failed to get stream info. X Live streaming may require special permissions.", false, "", ""},
        {"Twitter", "/authuser/api/twitter/stream/", ok(success({})),
         "No push URL returned from X. Live streaming may require special permissions.", false, "", ""},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls",
         ok(QJsonObject{{"push_url", ""}, {"push_urls", QJsonArray{"rtmp://a.ks.vantrel.invalid/live/k2"}}}), "", false,
         "rtmp://a.ks.vantrel.invalid/live", "k2"},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls", ok(QJsonObject{}), "", false,
         "rtmp://ks-default.vantrel.invalid/gifshow", "oid-x"},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls",
         ok(QJsonObject{{"push_url", "rtmp://h.ks.vantrel.invalid/abc"}}), "", false, "rtmp://h.ks.vantrel.invalid",
         "abc"},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls",
         ok(QJsonObject{{"push_url", "rtmp://h.ks.vantrel.invalid/abc/"}}), "No stream key returned from Kuaishou",
         false, "", ""},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls", ok(QJsonObject{{"error_code", 5}, {"error_msg", "no room"}}),
         "Failed to fetch stream info: no room", false, "", ""},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls", status(500), "Failed to fetch stream info: ", true, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.path);
        QJsonObject script = defaultScript();
        script.insert(QString::fromLatin1(r.path), r.answer);
        env.platforms.setScript(script);
        env.platforms.clearRequests();
        vn::test::LogCapture log;
        const QString key = QString::fromLatin1(r.name).toLower();
        // Written anew for each row, so a stream target saved by an earlier row cannot stand in
        // for this one's.
        vn::test::restoreLink(key, OAuthCredentials{"at-x", "rt-x", nowMs() / 1000 + 1000, "oid-x", "N"});
        auto p = make(QString::fromLatin1(r.name), vn::Clock::wall());
        ASSERT_EQ(p->state(), LoggedIn);
        QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
        QSignalSpy failed(p.get(), &OAuthBase::streamInfoFailed);
        p->fetchStreamInfo();
        // Either signal ends the wait, so a wrong outcome shows at once in the counts below
        // instead of as a timeout.
        ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() + failed.count() > 0; }, 20000));
        // A failed stream request concerns the target alone; the link stays usable.
        EXPECT_EQ(p->state(), LoggedIn);
        // The stream key is checked as well, since whoever has it can publish to the channel. Rows
        // that fail have an empty key, which is skipped.
        expectNoSecrets(log, {QStringLiteral("at-x"), QStringLiteral("app-secret"), QString::fromLatin1(r.streamKey)});
        if (*r.error) {
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(ready.count(), 0);
            const QString text = failed.at(0).at(0).toString();
            if (r.prefix) {
                EXPECT_TRUE(text.startsWith(QString::fromLatin1(r.error))) << text.toStdString();
            } else {
                EXPECT_EQ(text, QString::fromLatin1(r.error));
            }
            EXPECT_FALSE(text.contains(QStringLiteral("at-x")) || text.contains(QStringLiteral("app-secret")))
                << text.toStdString();
            continue;
        }
        ASSERT_EQ(ready.count(), 1);
        const StreamInfo info = ready.at(0).at(0).value<StreamInfo>();
        EXPECT_EQ(info.rtmpUrl, QString::fromLatin1(r.rtmpUrl));
        EXPECT_EQ(info.streamKey, QString::fromLatin1(r.streamKey));
    }
}

// Without a new space X goes on with the id of the last one, both in the request to the relay and
// in the reported target.
TEST(RelayMembers, XFailedBroadcastKeepsTheEarlierId)
{
    RelayEnv& env = RelayEnv::get();
    env.platforms.setScript(defaultScript());
    vn::test::restoreLink("twitter", OAuthCredentials{"at-x", "rt-x", nowMs() / 1000 + 1000, "x-1", "N"});
    auto p = make(QStringLiteral("Twitter"), vn::Clock::wall());
    QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
    p->fetchStreamInfo();
    // The first request has to finish, as it is what gives the member the id sp-1.
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() == 1; }, 20000));
    QJsonObject script = defaultScript();
    script.insert("/2/spaces", ok(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "no"}}}}}));
    env.platforms.setScript(script);
    // Cleared along with the change of script, so the single stream request counted below is the
    // second one.
    env.platforms.clearRequests();
    vn::test::LogCapture log;
    p->fetchStreamInfo();
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() == 2; }, 20000));
    EXPECT_EQ(ready.at(1).at(0).value<StreamInfo>().broadcastId, QStringLiteral("sp-1"));
    EXPECT_EQ(log.count(QStringLiteral("[TwitterOAuth] Create broadcast error, trying server endpoint")), 1);
    const auto streams = env.platforms.requests(QStringLiteral("/authuser/api/twitter/stream/"));
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0].value("form").toObject().value("broadcast_id").toString(), QStringLiteral("sp-1"));
}

TEST(RelayMembers, NotAuthenticatedWithoutARequest)
{
    RelayEnv& env = RelayEnv::get();
    env.platforms.clearRequests();
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        // An expiry of 5 means five seconds after the epoch, long past, so the link loads as
        // TokenExpired although it has a token.
        vn::test::restoreLink(QString::fromLatin1(m.name).toLower(), OAuthCredentials{"at-x", "rt-x", 5, "u", "N"});
        auto p = make(QString::fromLatin1(m.name), vn::Clock::wall());
        ASSERT_EQ(p->state(), TokenExpired);
        QSignalSpy failed(p.get(), &OAuthBase::streamInfoFailed);
        p->fetchStreamInfo();
        // Read straight after the call: the refusal is given at once and does not go through the
        // network.
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Not authenticated"));
    }
    // Runs the event loop for 200 ms with a condition that stays false, so a request sent by
    // mistake would have time to reach the portal before its log is checked.
    vn::test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(env.platforms.requests().isEmpty());
}

// Checks what a refresh does to the tokens, the expiry and the state. A refused one keeps both old
// tokens and marks the link TokenExpired.
TEST(RelayMembers, RefreshTable)
{
    RelayEnv& env = RelayEnv::get();
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    struct Row {
        const char* name;
        const char* path;
        QJsonObject answer;
        // An empty value stands for a link without a refresh token; no request may be sent for it.
        const char* storedRefresh;
        bool succeeds;
        const char* error;  // prefix
        const char* access;
        const char* refresh;
        // Seconds from the answer to the new expiry, looked at when the refresh succeeds.
        qint64 expiresIn;
        OAuthState state;
    };
    // An answer without a new refresh token keeps rt-old, and one without expires_in takes the
    // member's default, such as 86400 for TikTok. TikTok's tokens count only inside "data", so
    // at-top at the top level is a failure, while X and Kuaishou have them at the top. Without a
    // stored refresh token the call fails but the state stays LoggedIn, since the access token has
    // not expired.
    const Row rows[] = {
        {"Douyin", "/oauth/refresh_token/",
         ok(success({{"access_token", "at-n"}, {"refresh_token", "rt-n"}, {"expires_in", 100}})), "rt-old", true, "",
         "at-n", "rt-n", 100, LoggedIn},
        {"Douyin", "/oauth/refresh_token/", ok(success({{"access_token", "at-n"}})), "rt-old", true, "", "at-n",
         "rt-old", 1296000, LoggedIn},
        {"Douyin", "/oauth/refresh_token/", ok(success({})), "rt-old", false, "Token refresh failed: ", "at-old",
         "rt-old", 0, TokenExpired},
        {"Douyin", "/oauth/refresh_token/", ok(QJsonObject{{"message", "x"}, {"description", "d"}}), "rt-old", false,
         "Token refresh failed: d", "at-old", "rt-old", 0, TokenExpired},
        {"Douyin", "/oauth/refresh_token/", ok(success({})), "", false, "No refresh token available", "at-old", "", 0,
         LoggedIn},
        {"TikTok", "/v2/oauth/token/",
         ok(QJsonObject{{"data", QJsonObject{{"access_token", "at-n"}, {"refresh_token", "rt-n"}}}}), "rt-old", true,
         "", "at-n", "rt-n", 86400, LoggedIn},
        {"TikTok", "/v2/oauth/token/", ok(QJsonObject{{"access_token", "at-top"}}), "rt-old", false,
         "Token refresh failed: ", "at-old", "rt-old", 0, TokenExpired},
        {"TikTok", "/v2/oauth/token/", ok(QJsonObject{{"error", QJsonObject{{"code", "bad"}, {"message", "m"}}}}),
         "rt-old", false, "Token refresh failed: m", "at-old", "rt-old", 0, TokenExpired},
        {"Twitter", "/2/oauth2/token", ok(QJsonObject{{"access_token", "at-n"}, {"expires_in", 60}}), "rt-old", true,
         "", "at-n", "rt-old", 60, LoggedIn},
        {"Twitter", "/2/oauth2/token", ok(QJsonObject{{"error", "invalid_request"}, {"error_description", "expired"}}),
         "rt-old", false, "Token refresh failed: expired", "at-old", "rt-old", 0, TokenExpired},
        {"Twitter", "/2/oauth2/token", status(401), "rt-old", false, "Token refresh failed: ", "at-old", "rt-old", 0,
         TokenExpired},
        {"Kuaishou", "/oauth2/refresh_token", ok(QJsonObject{{"access_token", "at-n"}}), "rt-old", true, "", "at-n",
         "rt-old", 172800, LoggedIn},
        {"Kuaishou", "/oauth2/refresh_token", ok(QJsonObject{{"error_code", 7}, {"error_msg", "m"}}), "rt-old", false,
         "m", "at-old", "rt-old", 0, TokenExpired},
        {"Kuaishou", "/oauth2/refresh_token", ok(QJsonObject{}), "", false, "No refresh token available", "at-old", "",
         0, LoggedIn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + QJsonDocument(r.answer).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject script = defaultScript();
        script.insert(QString::fromLatin1(r.path), r.answer);
        env.platforms.setScript(script);
        env.platforms.clearRequests();
        vn::test::LogCapture log;
        // Nothing advances this clock, so the new expiry can be compared to the second.
        vn::ManualClock clock(nowMs());
        const QString key = QString::fromLatin1(r.name).toLower();
        // The old token has 1000 seconds left on the member's own clock, so it starts as LoggedIn
        // and a change to TokenExpired must come from the refresh.
        vn::test::restoreLink(key, OAuthCredentials{"at-old", r.storedRefresh, clock.nowMs() / 1000 + 1000, "u", "N"});
        auto p = make(QString::fromLatin1(r.name), clock);
        ASSERT_EQ(p->state(), LoggedIn);
        QSignalSpy refreshed(p.get(), &OAuthBase::tokenRefreshed);
        QSignalSpy failed(p.get(), &OAuthBase::tokenRefreshFailed);
        p->refreshToken();
        ASSERT_TRUE(vn::test::waitUntil([&] { return refreshed.count() + failed.count() > 0; }, 20000));
        EXPECT_EQ(refreshed.count(), r.succeeds ? 1 : 0);
        // The expected text is a prefix, because some failures add a description that the row does
        // not fix.
        if (!r.succeeds) {
            EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QString::fromLatin1(r.error)))
                << failed.at(0).at(0).toString().toStdString();
        }
        EXPECT_EQ(p->state(), r.state);
        EXPECT_EQ(p->credentials().accessToken, QString::fromLatin1(r.access));
        EXPECT_EQ(p->credentials().refreshToken, QString::fromLatin1(r.refresh));
        if (r.succeeds) {
            EXPECT_EQ(p->credentials().expiresAt, clock.nowMs() / 1000 + r.expiresIn);
        }
        // Old and new tokens are both looked for, as the refresh handles the two sets at the same
        // time.
        expectNoSecrets(log, {QStringLiteral("at-old"), QStringLiteral("rt-old"), QStringLiteral("at-n"),
                              QStringLiteral("rt-n"), QStringLiteral("app-secret"), QStringLiteral("x-secret"),
                              QStringLiteral("tt-secret")});
        const auto sent = env.platforms.requests(QString::fromLatin1(r.path));
        // Without a stored refresh token there is no form to look at, so the row ends here.
        if (!*r.storedRefresh) {
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        const QJsonArray keys = sent[0].value("formKeys").toArray();
        const QJsonObject form = sent[0].value("form").toObject();
        // The services differ in how the client proves itself: Douyin sends its key alone, TikTok
        // puts the secret in the form, X uses the Authorization header and leaves the secret out
        // of the form, and Kuaishou sends all of it in the query.
        if (key == QLatin1String("douyin")) {
            EXPECT_EQ(keys, (QJsonArray{"client_key", "grant_type", "refresh_token"}));
            EXPECT_EQ(form.value("client_key").toString(), QStringLiteral("dy-client"));
        } else if (key == QLatin1String("tiktok")) {
            EXPECT_EQ(keys, (QJsonArray{"client_key", "client_secret", "grant_type", "refresh_token"}));
            EXPECT_EQ(form.value("client_secret").toString(), QStringLiteral("tt-secret"));
        } else if (key == QLatin1String("twitter")) {
            EXPECT_EQ(keys, (QJsonArray{"client_id", "grant_type", "refresh_token"}));
            EXPECT_EQ(sent[0].value("headers").toObject().value("Authorization").toString(),
                      QStringLiteral("Basic eC1pZDp4LXNlY3JldA=="));
        } else {
            const QUrlQuery q(sent[0].value("query").toString());
            EXPECT_EQ(q.queryItemValue("app_id"), QStringLiteral("app-id"));
            EXPECT_EQ(q.queryItemValue("app_secret"), QStringLiteral("app-secret"));
            EXPECT_EQ(q.queryItemValue("refresh_token"), QStringLiteral("rt-old"));
            EXPECT_EQ(q.queryItemValue("grant_type"), QStringLiteral("refresh_token"));
        }
        // Kuaishou's refresh token was checked in the query above, so the form is compared for the
        // other three.
        if (key != QLatin1String("kuaishou")) {
            EXPECT_EQ(form.value("refresh_token").toString(), QStringLiteral("rt-old"));
        }
    }
}

TEST(KuaishouQuery, ReservedCharactersOfATokenArriveIntact)
{
    RelayEnv& env = RelayEnv::get();
    env.platforms.setScript(defaultScript());
    env.platforms.clearRequests();
    // Contains the characters that change meaning in a query. Sent unencoded, this token would be
    // cut off at & and its + would be read as a space, leaving "a b".
    const QString token = QStringLiteral("a+b&c=d%e f");
    vn::test::restoreLink("kuaishou", OAuthCredentials{token, "rt", nowMs() / 1000 + 1000, "oid", "N"});
    auto p = make(QStringLiteral("Kuaishou"), vn::Clock::wall());
    QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
    p->fetchStreamInfo();
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0; }, 20000));
    const auto pushes = env.platforms.requests(QStringLiteral("/openapi/kwaiUser/live/pushUrls"));
    ASSERT_EQ(pushes.size(), 1);
    // python's parser as the reader of the query
    const QString query = pushes[0].value("query").toString();
    // An independent parser that, like many servers, turns + into a space, so a plus sign that was
    // not encoded would be noticed.
    const QByteArray parsed = vn::test::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys,urllib.parse;print(dict(urllib.parse.parse_qsl(sys.argv[1]))['access_token'])"),
         query});
    // print() ends its output with a newline, which chopped(1) takes off. trimmed() would also
    // remove spaces that belong to a token.
    EXPECT_EQ(QString::fromUtf8(parsed).chopped(1), token) << query.toStdString();
}

using vn::test::RtmpServer;

// Joins the reported server and key with a slash, publishes a short video there and looks for the
// recording. It shows that the split made from a push URL can be put together again into a working
// address.
TEST(RelayRtmp, EachTargetPublishesAsServerSlashKey)
{
    VN_REQUIRE_OR_SKIP(RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    RelayEnv& env = RelayEnv::get();
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    RtmpServer rtmp;
    ASSERT_TRUE(rtmp.start());
    const QString base = QStringLiteral("rtmp://127.0.0.1:%1").arg(rtmp.port());
    // A copy, so that the push host of this test does not stay in the shared environment.
    LiveEndpoints endpoints = env.endpoints;
    // The port is part of the host text, since the fallback address is built from this value
    // alone.
    endpoints.kuaishouPushHost = QStringLiteral("127.0.0.1:%1").arg(rtmp.port());
    struct Row {
        const char* name;
        const char* path;
        QJsonObject answer;
        const char* app;
        // The name under which the server files the stream: the key without its query, so
        // dy-key?sign=1 is recorded as dy-key.
        const char* recorded;
    };
    // The last row has no push URL in its answer, so it covers the fallback: the local host from
    // endpoints, the app gifshow and the link's user id oid-ks as key.
    const Row rows[] = {
        {"Douyin", "/livestream/pusher/", ok(success({{"rtmp_push_url", base + "/app/dy-key?sign=1"}})), "app",
         "dy-key"},
        {"TikTok", "/v2/live/info/", ok(QJsonObject{{"data", QJsonObject{{"rtmp_push_url", base + "/live/tt-key"}}}}),
         "live", "tt-key"},
        {"Twitter", "/authuser/api/twitter/stream/", ok(success({{"rtmp_push_url", base + "/x/x-key"}})), "x", "x-key"},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls", ok(QJsonObject{{"push_url", base + "/live/ks-key?t=1"}}),
         "live", "ks-key"},
        {"Kuaishou", "/openapi/kwaiUser/live/pushUrls", ok(QJsonObject{}), "gifshow", "oid-ks"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.recorded);
        QJsonObject script = defaultScript();
        script.insert(QString::fromLatin1(r.path), r.answer);
        env.platforms.setScript(script);
        vn::test::restoreLink(QString::fromLatin1(r.name).toLower(),
                              OAuthCredentials{"at-x", "rt-x", nowMs() / 1000 + 1000, "oid-ks", "N"});
        // endpoints is declared outside the loop, so the pointer stays valid for as long as the
        // member lives.
        auto p = make(QString::fromLatin1(r.name), vn::Clock::wall(), std::nullopt, &endpoints);
        QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
        p->fetchStreamInfo();
        ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0; }, 20000));
        const StreamInfo info = ready.at(0).at(0).value<StreamInfo>();
        // With an empty key the address below would end in a slash and name no stream.
        ASSERT_FALSE(info.streamKey.isEmpty());
        const QString target = info.rtmpUrl + QLatin1Char('/') + info.streamKey;
        int code = -1;
        // Sends one second of a generated picture, 25 frames paced in real time by -re. ffmpeg
        // exits with a non-zero code when the server does not accept the stream.
        vn::test::runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                             {"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                              "testsrc2=size=320x240:rate=25", "-t", "1", "-c:v", "libx264", "-preset", "ultrafast",
                              "-f", "flv", target},
                             &code);
        EXPECT_EQ(code, 0) << target.toStdString();
        const QString file = rtmp.recording(QString::fromLatin1(r.app), QString::fromLatin1(r.recorded));
        // Declared outside the lambda and filled by reference, so the failure message can show
        // what the last try read.
        QString codec;
        // The server may still be writing the recording when ffmpeg has already ended, so the file
        // is probed again until a readable h264 stream is found or 20 seconds have passed.
        EXPECT_TRUE(vn::test::waitUntil(
            [&] {
                codec = QString::fromLatin1(vn::test::runProgram(QStringLiteral("/usr/bin/ffprobe"),
                                                                 {"-v", "error", "-show_entries", "stream=codec_name",
                                                                  "-of", "csv=p=0", file}))
                            .trimmed();
                return codec == QLatin1String("h264");
            },
            20000))
            << file.toStdString() << " codec " << codec.toStdString();
    }
}
