// Logins of YouTube, Twitch and Trovo through the real Qt NetworkAuth flow against the
// fake platforms, with a browser stub, and the members' refresh and reply tables.
#include "AuthCloudFixture.h"
#include "FakePlatforms.h"
#include "FileStoreManager.h"
#include "LiveCloudSupport.h"
#include "LiveTestSupport.h"
#include "ThirdPartyKeyService.h"
#include "TrovoOAuth.h"
#include "TwitchOAuth.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"
#include "YouTubeOAuth.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace LivePlatform;
using vn::test::AuthCloud;
namespace ks = vn::os::keychain;

namespace {

using vn::test::appCredentialsAnswer;
// LoginEnv saves this text under ThirdPartyKeyService's own service and account before a provider
// is built, so the key is in place when the app credentials are first asked for.
const QByteArray kKeyText = vn::test::kLiveKeyText;
// Used in two directions: LoginEnv plants Trovo's client values under this service, and the
// user-info failure test looks here for an access token that must not have stayed behind.
const QString kService = OAuthBase::secretService();

// Wraps a reply body as a script entry for FakePlatforms. Entries for failing replies are written
// out by hand instead, with "status" and either "raw" or "json".
QJsonObject ok(const QJsonValue& json)
{
    return QJsonObject{{"json", json}};
}

// The successful replies of all three platforms, keyed by request path. Tests copy it and insert()
// one path again, which replaces that reply and leaves the rest working. Token endpoints have no
// entry here: a login still gets "at-granted" and "rt-granted", and a refresh is scripted under
// "refresh:" plus the path.
QJsonObject defaultScript()
{
    // YouTube nests address and key under cdn.ingestionInfo. Two streams are scripted with
    // different values, so a provider that took the second would report yt-sk-2 and fail the
    // expected yt-sk-1. Twitch's ingest list below has two entries for the same reason.
    const auto ingest = [](const char* addr, const char* name) {
        return QJsonObject{
            {"cdn", QJsonObject{{"ingestionInfo", QJsonObject{{"ingestionAddress", addr}, {"streamName", name}}}}}};
    };
    return QJsonObject{
        {"/oauth2/v2/userinfo", ok(QJsonObject{{"id", "yt-user"}, {"name", "YT Name"}})},
        {"/youtube/v3/liveStreams",
         ok(QJsonObject{{"items", QJsonArray{ingest("rtmp://a.yt.vantrel.invalid/live2", "yt-sk-1"),
                                             ingest("rtmp://b.yt.vantrel.invalid/live2", "yt-sk-2")}}})},
        {"/helix/users",
         ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "4242"}, {"display_name", "Twitch Name"}}}}})},
        {"/helix/streams/key", ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"stream_key", "tw-sk-1"}}}}})},
        {"/ingests",
         ok(QJsonObject{
             {"ingests", QJsonArray{QJsonObject{{"url_template", "rtmp://in.vantrel.invalid/app/{stream_key}"}},
                                    QJsonObject{{"url_template", "rtmp://other.vantrel.invalid/app/{stream_key}"}}}}})},
        {"/openplatform/getuserinfo", ok(QJsonObject{{"userId", "tr-1"}, {"nickName", "Trovo Name"}})},
        {"/openplatform/getstreamkey",
         ok(QJsonObject{{"key", "tr-sk-1"}, {"url", "rtmp://push.trovo.vantrel.invalid/live"}})},
    };
}

// One per test program: the fake cloud (app credentials), the fake platforms and a
// memory store holding the credentials key and Trovo's client values.
class LoginEnv {
public:
    // Built on the first call and kept until the program ends, so scripts, recorded requests and
    // stored secrets outlive a single test. Tests that count requests therefore call
    // clearRequests() first.
    static LoginEnv& get()
    {
        static LoginEnv env;
        return env;
    }
    vn::test::FakePlatforms platforms;
    LiveEndpoints endpoints;

private:
    // The order matters: the memory store must be installed before secureStore() is asked for it,
    // or the saved items would land in whichever store was set before.
    LoginEnv()
    {
        AuthCloud::get();
        platforms.trust();
        ks::setSecureStore(ks::makeMemorySecureStore());
        auto store = ks::secureStore();
        ks::saveItem(*store, ThirdPartyKeyService::keyService(), ThirdPartyKeyService::keyAccount(), kKeyText);
        ks::saveItem(*store, kService, QStringLiteral("trovo.clientId"), "trovo-id");
        ks::saveItem(*store, kService, QStringLiteral("trovo.clientSecret"), "trovo-secret");
        AuthCloud::get().answer({{"user.getThirdPartyKey", appCredentialsAnswer()}});
        // All platforms share one origin and are told apart by path alone, for example /token for
        // YouTube and /oauth2/token for Twitch. A new scripted path must not collide with one of
        // another platform.
        const QString o = platforms.origin();
        endpoints.googleAuthOrigin = endpoints.googleTokenOrigin = endpoints.googleApiOrigin = o;
        endpoints.twitchIdOrigin = endpoints.twitchApiOrigin = endpoints.twitchIngestOrigin = o;
        endpoints.trovoLoginOrigin = endpoints.trovoApiOrigin = o;
        // Fallback hosts, deliberately different from those in defaultScript(), so a row of the
        // stream target table shows whether the address came from a reply or from the default.
        endpoints.twitchRtmpHost = QStringLiteral("tw-default.vantrel.invalid");
        endpoints.trovoRtmpHost = QStringLiteral("tr-default.vantrel.invalid");
    }
};

// Builds a provider on its real port, because the redirect addresses name these ports. Two
// attempts of the same platform therefore can't listen side by side, and a test has to end its
// attempt before the next one starts. The name isn't checked: whatever is neither YouTube nor
// Twitch yields Trovo.
std::unique_ptr<LocalRedirectOAuth> make(const QString& name, vn::Clock clock)
{
    const LiveEndpoints& e = LoginEnv::get().endpoints;
    if (name == QLatin1String("YouTube"))
        return std::make_unique<YouTubeOAuth>(nullptr, e, YouTubeOAuth::kPort, clock);
    if (name == QLatin1String("Twitch"))
        return std::make_unique<TwitchOAuth>(nullptr, e, TwitchOAuth::kPort, clock);
    return std::make_unique<TrovoOAuth>(nullptr, e, TrovoOAuth::kPort, clock);
}

// Tries IPv4 loopback only. waitForConnected() blocks without running the event loop, yet it works
// against a listener in this same process, since the kernel completes the handshake before the
// listener accepts. The socket closes again on return.
bool portAccepts(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return s.waitForConnected(3000);
}

// The local addresses listening on a port, from /proc/net/tcp and tcp6 (hex).
QStringList listeners(quint16 port)
{
    // Reads the kernel's table, so it sees sockets of other processes too. IPv4 entries come
    // first, and callers that compare the whole list depend on that order.
    QStringList out;
    for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(file));
        // A system without IPv6 has no tcp6 table; it's skipped and only the IPv4 entries are
        // returned.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> cols = line.simplified().split(' ');
            // The fourth column is the socket state, and 0A means listening. The same test drops
            // the header line, whose fourth column is "st", and the empty line at the end.
            if (cols.size() < 4 || cols[3] != "0A")
                continue;
            const QList<QByteArray> local = cols[1].split(':');
            if (local.size() == 2 && local[1].toUShort(nullptr, 16) == port)
                out << QString::fromLatin1(local[0]);
        }
    }
    return out;
}

// Real time, used to start a ManualClock and to build expiry times that lie in the future for
// providers on the wall clock.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

using vn::test::restoreLink;

// What one platform's full login must send and yield. kMembers fills it by position, so a new
// field has to be added at the same place in each row.
struct Expected {
    const char* name;
    const char* userName;
    const char* rtmpUrl;
    const char* streamKey;
    const char* authPath;
    const char* tokenPath;
    const char* userPath;
    const char* clientId;
    const char* clientSecret;
    const char* redirect;
    const char* scopeEnd;
    const char* authorization;  // the user request's Authorization value before the token
};

const Expected kMembers[] = {
    {"YouTube", "YT Name", "rtmp://a.yt.vantrel.invalid/live2", "yt-sk-1", "/o/oauth2/v2/auth", "/token",
     "/oauth2/v2/userinfo", "app-id", "app-secret", "http://127.0.0.1:6001/", "/auth/youtube", "Bearer "},
    {"Twitch", "Twitch Name", "rtmp://in.vantrel.invalid/app", "tw-sk-1", "/oauth2/authorize", "/oauth2/token",
     "/helix/users", "app-id", "app-secret", "http://localhost:6101", "openid", "Bearer "},
    {"Trovo", "Trovo Name", "rtmp://push.trovo.vantrel.invalid/live", "tr-sk-1", "/page/login.html",
     "/openplatform/exchangetoken", "/openplatform/getuserinfo", "trovo-id", "trovo-secret", "http://localhost:6107",
     "channel_update_self", "OAuth "},
};

// Runs one login from startLogin() to the stream target, then checks the three kinds of request
// the fake recorded, the page shown and the log. An ASSERT only leaves this function, so a caller
// that adds steps after it has to check for a fatal failure itself.
void fullLogin(const Expected& m)
{
    LoginEnv& env = LoginEnv::get();
    ASSERT_TRUE(env.platforms.isRunning());
    env.platforms.setScript(defaultScript());
    env.platforms.clearRequests();
    // Capture starts before the provider exists, so the search for secrets at the end also covers
    // lines logged during construction.
    vn::test::LogCapture log;
    vn::ManualClock clock(nowMs());
    vn::test::BrowserStub browser;
    auto p = make(QString::fromLatin1(m.name), clock);
    EXPECT_FALSE(portAccepts(p->port())) << "listening outside an attempt";
    QSignalSpy succeeded(p.get(), &OAuthBase::loginSucceeded);
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
    p->startLogin();
    // Stream info is the last step of a login, so waiting for it lets loginSucceeded be counted
    // afterwards. A failure ends the wait as well, and the next line then reports its text instead
    // of a timeout.
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0 || failed.count() > 0; }, 30000));
    ASSERT_EQ(failed.count(), 0) << failed.at(0).at(0).toString().toStdString();
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_EQ(p->state(), LoggedIn);
    EXPECT_EQ(p->credentials().accessToken, QStringLiteral("at-granted"));
    EXPECT_EQ(p->credentials().refreshToken, QStringLiteral("rt-granted"));
    // The provider's clock stands still at its start value while nowMs() moves on, so the two
    // sides drift apart by the time the login took. The wait allows 30 seconds for that, and 120
    // leaves room.
    EXPECT_NEAR(double(p->credentials().expiresAt), double(nowMs() / 1000 + 3600), 120.0);
    EXPECT_EQ(p->credentials().userName, QString::fromUtf8(m.userName));
    const StreamInfo info = ready.at(0).at(0).value<StreamInfo>();
    EXPECT_EQ(info.rtmpUrl, QString::fromLatin1(m.rtmpUrl));
    EXPECT_EQ(info.streamKey, QString::fromLatin1(m.streamKey));
    EXPECT_EQ(p->streamInfo().streamKey, info.streamKey);

    // The authorisation request.
    const auto auths = env.platforms.requests(QString::fromLatin1(m.authPath));
    ASSERT_EQ(auths.size(), 1);
    const QJsonObject params = auths[0].value("params").toObject();
    EXPECT_TRUE(auths[0].value("problems").toArray().isEmpty()) << QJsonDocument(auths[0]).toJson().toStdString();
    EXPECT_EQ(params.value("client_id").toString(), QString::fromLatin1(m.clientId));
    EXPECT_EQ(params.value("redirect_uri").toString(), QString::fromLatin1(m.redirect));
    EXPECT_TRUE(params.value("scope").toString().endsWith(QString::fromLatin1(m.scopeEnd)));
    // Only YouTube sends these two parameters. For the others the key is absent, toString() gives
    // an empty string, and the comparison proves that nothing was sent.
    const bool youtube = QLatin1String(m.name) == QLatin1String("YouTube");
    EXPECT_EQ(params.value("access_type").toString(), youtube ? QStringLiteral("offline") : QString());
    EXPECT_EQ(params.value("prompt").toString(), youtube ? QStringLiteral("consent") : QString());

    // The code exchange: the fake checked the code, the redirect and the verifier.
    const auto tokens = env.platforms.requests(QString::fromLatin1(m.tokenPath));
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_TRUE(tokens[0].value("problems").toArray().isEmpty()) << QJsonDocument(tokens[0]).toJson().toStdString();
    const QJsonObject form = tokens[0].value("form").toObject();
    EXPECT_EQ(form.value("grant_type").toString(), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.value("client_secret").toString(), QString::fromLatin1(m.clientSecret));
    // 43 characters is the shortest verifier PKCE allows, and the length of 32 bytes in base64url
    // without padding: 256 bits at 6 per character, rounded up.
    EXPECT_EQ(form.value("code_verifier").toString().size(), 43);

    const auto users = env.platforms.requests(QString::fromLatin1(m.userPath));
    ASSERT_EQ(users.size(), 1);
    const QJsonObject headers = users[0].value("headers").toObject();
    // The scheme before the token differs: Trovo expects "OAuth at-granted", the other two "Bearer
    // at-granted".
    EXPECT_EQ(headers.value("Authorization").toString(), QString::fromLatin1(m.authorization) + "at-granted");
    EXPECT_EQ(headers.value("User-Agent").toString(), QStringLiteral("VANTREL Studio/1.0"));

    ASSERT_EQ(browser.pages.size(), 1);
    EXPECT_TRUE(browser.pages[0].contains(LocalRedirectOAuth::callbackPageText().toUtf8()));
    EXPECT_FALSE(p->isListening());
    EXPECT_FALSE(portAccepts(p->port())) << "listening after the attempt";

    // value(0) gives an empty URL when no redirect was recorded, so the ASSERT below fails
    // cleanly. The code must not be empty, because every log line contains the empty string and
    // the search would report each of them.
    const QString code = QUrlQuery(browser.redirects.value(0)).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());
    // Both client secrets are searched for whichever platform logs in, along with the granted
    // tokens, the one-time code and the stream key.
    for (const QString& line : log.messages())
        for (const QString& s :
             {QStringLiteral("at-granted"), QStringLiteral("rt-granted"), code, QStringLiteral("app-secret"),
              QStringLiteral("trovo-secret"), QString::fromLatin1(m.streamKey)})
            EXPECT_FALSE(line.contains(s)) << "secret in log: " << line.toStdString();
}

}  // namespace

TEST(LocalRedirectLogin, YouTube)
{
    fullLogin(kMembers[0]);
}

TEST(LocalRedirectLogin, Twitch)
{
    fullLogin(kMembers[1]);
}

TEST(LocalRedirectLogin, Trovo)
{
    fullLogin(kMembers[2]);
}

// The manual clock lets the whole authorisation timeout pass in one call. Until then the attempt
// has to survive a redirect with a wrong state; after it, even the right state must have no
// effect.
TEST(LocalRedirectLogin, WrongStateNeverReachesTheTokenEndpointAndLateRedirectChangesNothing)
{
    LoginEnv& env = LoginEnv::get();
    env.platforms.setScript(defaultScript());
    env.platforms.clearRequests();
    vn::ManualClock clock(nowMs());
    // With false the stub only records the address it was asked to open. The test then makes the
    // redirects itself through visit().
    vn::test::BrowserStub browser(false);
    auto p = make(QStringLiteral("Twitch"), clock);
    QSignalSpy succeeded(p.get(), &OAuthBase::loginSucceeded);
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    p->startLogin();
    p->startLogin();  // while the credential gate waits: still one attempt
    ASSERT_TRUE(vn::test::waitUntil([&] { return !browser.opened.isEmpty(); }, 20000));
    EXPECT_EQ(p->state(), Authorizing);
    EXPECT_TRUE(p->isListening());
    // "localhost" names both loopback addresses: both are ours for the attempt.
    EXPECT_EQ(listeners(p->port()), (QStringList{"0100007F", "00000000000000000000000001000000"}))
        << "listens beyond loopback";

    const QUrlQuery q(browser.opened[0]);
    const QString redirect = q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString state = q.queryItemValue(QStringLiteral("state"));
    ASSERT_FALSE(state.isEmpty());
    browser.visit(QUrl(redirect + QStringLiteral("/?code=forged&state=not-") + state));
    ASSERT_TRUE(vn::test::waitUntil([&] { return browser.pages.size() + browser.failures.size() == 1; }, 10000));
    // The condition never holds, so this simply lets 300 ms pass with events running. A token
    // request that was wrongly sent would have reached the fake by then; without the pause the
    // next check could pass too early.
    vn::test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(env.platforms.requests(QStringLiteral("/oauth2/token")).isEmpty());
    EXPECT_EQ(p->state(), Authorizing);

    // The timeout has to fire inside advance(): the count is checked directly afterwards, with no
    // wait in between.
    clock.advance(OAuthBase::kAuthTimeoutMs);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(p->state(), LoginFailed);
    EXPECT_FALSE(p->isListening());
    EXPECT_FALSE(portAccepts(p->port()));

    // The right state, too late: refused, nothing exchanged, no second outcome.
    browser.visit(QUrl(redirect + QStringLiteral("/?code=late&state=") + state));
    ASSERT_TRUE(vn::test::waitUntil([&] { return browser.pages.size() + browser.failures.size() == 2; }, 10000));
    // The forged redirect got a page, but this one finds the port closed, so of the two visits
    // exactly one is a failure.
    EXPECT_EQ(browser.failures.size(), 1);
    EXPECT_TRUE(env.platforms.requests(QStringLiteral("/oauth2/token")).isEmpty());
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(p->state(), LoginFailed);
    // One opened address for the whole test shows that the second startLogin() didn't begin an
    // attempt of its own.
    EXPECT_EQ(browser.opened.size(), 1);
}

// A child process takes the port on one loopback address per round. The provider must then fail
// and leave the browser closed, although the other address is still free.
TEST(LocalRedirectLogin, PortHeldByAnotherProcessFailsAtOnce)
{
    LoginEnv::get();
    // Either loopback address: the redirect to "localhost" may reach the one held.
    for (const char* bind : {"socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); "
                             "s.bind(('127.0.0.1', 6107))",
                             "socket.socket(socket.AF_INET6); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); "
                             "s.bind(('::1', 6107))"}) {
        SCOPED_TRACE(bind);
        vn::test::ChildProcess holder;
        // READY is printed only after listen(), so once output arrives the port is really taken.
        // SO_REUSEADDR lets the child bind even if closed connections from earlier tests still
        // linger on the port.
        ASSERT_TRUE(holder.start(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), QStringLiteral("import socket,time; s=%1; s.listen(); "
                                                                       "print('READY', flush=True); time.sleep(600)")
                                                            .arg(QString::fromLatin1(bind))}));
        ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
        vn::test::BrowserStub browser(false);
        auto p = make(QStringLiteral("Trovo"), vn::Clock::wall());
        QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
        p->startLogin();
        // No wait is needed: Trovo's client values are in the local store, so startLogin() reaches
        // the listening step, and its failure, before it returns.
        ASSERT_EQ(failed.count(), 1);
        EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("6107")));
        EXPECT_EQ(p->state(), LoginFailed);
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_FALSE(p->isListening());
        // The holder has to be gone before the next round, which tests the other address alone,
        // and before later Trovo tests, which need port 6107 themselves.
        holder.kill();
        holder.waitForFinished(5000);
    }
}

TEST(LocalRedirectLogin, RedirectWithoutTheAttemptsStateLeavesTheAttemptOpen)
{
    LoginEnv& env = LoginEnv::get();
    env.platforms.setScript(defaultScript());
    env.platforms.clearRequests();
    vn::test::LogCapture log;
    vn::test::BrowserStub browser(false);
    auto p = make(QStringLiteral("Twitch"), vn::Clock::wall());
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    p->startLogin();
    ASSERT_TRUE(vn::test::waitUntil([&] { return !browser.opened.isEmpty(); }, 20000));
    const QString state = QUrlQuery(browser.opened[0]).queryItemValue(QStringLiteral("state"));
    ASSERT_FALSE(state.isEmpty());
    // Forged errors at both loopback addresses: without the state, or with another.
    const QStringList forged{"http://127.0.0.1:6101/?error=access_denied",
                             "http://[::1]:6101/?error=access_denied&state=x" + state,
                             "http://[::1]:6101/?code=forged"};
    // The visits go out together, without waiting for each other. All three must be answered with
    // a page, so an ignored redirect neither closes the listener nor blocks the next one.
    for (const QString& url : forged)
        browser.visit(QUrl(url));
    ASSERT_TRUE(vn::test::waitUntil([&] { return browser.pages.size() + browser.failures.size() == 3; }, 10000));
    EXPECT_EQ(browser.pages.size(), 3);
    EXPECT_EQ(log.count("[TwitchOAuth] redirect without this attempt's state ignored"), 3);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(p->state(), Authorizing);
    EXPECT_TRUE(p->isListening());
    EXPECT_TRUE(env.platforms.requests(QStringLiteral("/oauth2/token")).isEmpty());

    // The platform's own error answer carries the state and ends the attempt.
    browser.visit(QUrl("http://[::1]:6101/?error=access_denied&state=" + state));
    ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() == 1; }, 10000));
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("access_denied")));
    EXPECT_EQ(p->state(), LoginFailed);
    EXPECT_FALSE(p->isListening());
    EXPECT_TRUE(listeners(6101).isEmpty());
}

// Idle connections to both loopback addresses of the redirect, under the usual soft
// limit of 1024 descriptors: the listener holds few of them and the sign-in completes.
TEST(LocalRedirectLogin, TwoThousandIdleConnectionsLeaveTheSignInWorking)
{
    LoginEnv& env = LoginEnv::get();
    env.platforms.setScript(defaultScript());
    env.platforms.clearRequests();
    // The destructor puts the limits back on every way out, including an ASSERT that ends the test
    // early. Otherwise the lowered limit would stay in force for the tests that follow in this
    // process.
    struct SoftLimit {
        rlimit saved{};
        ~SoftLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    } limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit.saved), 0);
    rlimit usual = limit.saved;
    // A soft limit can't be above the hard one, so a system with a hard limit below 1024 uses that
    // instead. The hard limit isn't touched, which is why an ordinary user can raise the soft one
    // again.
    usual.rlim_cur = std::min<rlim_t>(1024, limit.saved.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
    const auto openFds = [] { return int(QDir(QStringLiteral("/proc/self/fd")).count()); };
    // Taken before the provider and its listener exist, so the later comparison shows what the
    // attempt added.
    const int fdsBefore = openFds();
    vn::test::BrowserStub browser(false);
    auto p = make(QStringLiteral("Twitch"), vn::Clock::wall());
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
    p->startLogin();
    ASSERT_TRUE(vn::test::waitUntil([&] { return !browser.opened.isEmpty(); }, 20000));

    // The flood opens its connections in turn while this loop accepts them.
    vn::test::ChildProcess flood;
    // The flood needs its own process, since its 2000 descriptors wouldn't fit under the limit set
    // above. It inherits that limit and first raises it to the hard one. Odd numbers connect over
    // IPv4 and even ones over IPv6, 1000 each. arg() replaces only %1; the "% 2" in the script has
    // a space and isn't a place marker.
    ASSERT_TRUE(flood.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import resource, socket, time\n"
                        "h = resource.getrlimit(resource.RLIMIT_NOFILE)[1]\n"
                        "resource.setrlimit(resource.RLIMIT_NOFILE, (h, h))\n"
                        "held = []\n"
                        "for i in range(2000):\n"
                        "    fam, addr = (socket.AF_INET, '127.0.0.1') if i % 2 else (socket.AF_INET6, '::1')\n"
                        "    s = socket.socket(fam)\n"
                        "    s.connect((addr, %1))\n"
                        "    held.append(s)\n"
                        "print('HELD', len(held), flush=True)\n"
                        "time.sleep(600)\n")
             .arg(p->port())}));
    QByteArray out;
    // Waiting this way keeps the event loop running, so the listener can go on accepting. Output
    // may arrive in pieces and is collected up to the newline. A child that exits early ends the
    // wait too, and the comparison below then shows its error output.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            out += flood.readAllStandardOutput();
            return out.contains('\n') || !flood.running();
        },
        60000))
        << "the flood's connections were not taken";
    ASSERT_EQ(out.trimmed(), "HELD 2000") << flood.readAllStandardError().toStdString();
    // Allows kMaxConnections twice, as the redirect has two loopback addresses, plus 16 for
    // whatever else was opened meanwhile. Holding all 2000 connections would go far beyond it.
    EXPECT_LE(openFds(), fdsBefore + 2 * oauth::CallbackListener::kMaxConnections + 16);

    // The real sign-in starts while the idle connections are still held; the flood is killed only
    // after the login has been checked.
    browser.follow(browser.opened[0]);
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0 || failed.count() > 0; }, 30000));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(p->state(), LoggedIn);
    ASSERT_EQ(browser.pages.size(), 1);
    EXPECT_TRUE(browser.pages[0].contains(LocalRedirectOAuth::callbackPageText().toUtf8()));
    flood.kill();
    flood.waitForFinished(5000);
}

// Trovo gets as far as opening the browser inside startLogin(), so the state can be checked
// without waiting. A logout is the user's choice and not a failed login: the port closes, but
// loginFailed isn't sent.
TEST(LocalRedirectLogin, LogoutDuringAnAttemptClosesTheListener)
{
    LoginEnv::get();
    vn::test::BrowserStub browser(false);
    auto p = make(QStringLiteral("Trovo"), vn::Clock::wall());
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    p->startLogin();
    ASSERT_EQ(p->state(), Authorizing);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(portAccepts(p->port()));
    p->logout();
    EXPECT_EQ(p->state(), NotLoggedIn);
    EXPECT_FALSE(p->isListening());
    EXPECT_FALSE(portAccepts(p->port()));
    EXPECT_EQ(failed.count(), 0);
}

// The code exchange succeeds here, so tokens have already been granted when the user request
// fails. They must be gone from memory and from the store, and a provider built afterwards must
// not find a link.
TEST(LocalRedirectLogin, UserInfoFailureEndsTheLoginWithoutKeepingTokens)
{
    LoginEnv& env = LoginEnv::get();
    QJsonObject script = defaultScript();
    // Both replies fit in one script because each platform reads only its own path. Trovo gets an
    // HTTP error, Twitch a successful reply with no user in it, so both kinds of failure are
    // covered.
    script.insert("/openplatform/getuserinfo", QJsonObject{{"status", 500}, {"raw", "oops"}});
    script.insert("/helix/users", ok(QJsonObject{{"data", QJsonArray{}}}));
    env.platforms.setScript(script);
    vn::test::BrowserStub browser;
    struct Row {
        const char* name;
        const char* text;
    };
    for (const Row& r :
         {Row{"Trovo", "Failed to fetch user info: "}, Row{"Twitch", "No user data returned from Twitch"}}) {
        SCOPED_TRACE(r.name);
        auto p = make(QString::fromLatin1(r.name), vn::Clock::wall());
        QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
        QSignalSpy succeeded(p.get(), &OAuthBase::loginSucceeded);
        p->startLogin();
        ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() > 0; }, 30000));
        EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QString::fromLatin1(r.text)));
        EXPECT_EQ(succeeded.count(), 0);
        EXPECT_EQ(p->state(), LoginFailed);
        EXPECT_TRUE(p->credentials().accessToken.isEmpty());
        EXPECT_NE(ks::secureStore()->find(kService, p->secretAccount("accessToken")).status, ks::StoreStatus::Ok);
        auto reloaded = make(QString::fromLatin1(r.name), vn::Clock::wall());
        EXPECT_EQ(reloaded->state(), NotLoggedIn);
    }
}

TEST(LocalRedirectLogin, MissingAppCredentialsFailTheLoginAndAreAskedForAgain)
{
    LoginEnv::get();
    // This answer stays set in the shared fake cloud after the test. Clearing the requests makes
    // the count at the end cover only the two calls made here.
    AuthCloud::get().answer({{"user.getThirdPartyKey", AuthCloud::serverError(30001, "none")}});
    AuthCloud::get().fake().clearRequests();
    vn::test::BrowserStub browser(false);
    auto p = make(QStringLiteral("YouTube"), vn::Clock::wall());
    QSignalSpy failed(p.get(), &OAuthBase::loginFailed);
    QSignalSpy refreshFailed(p.get(), &OAuthBase::tokenRefreshFailed);
    p->startLogin();
    ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() > 0; }, 20000));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Unable to load YouTube OAuth configuration"));
    EXPECT_EQ(p->state(), LoginFailed);
    // The failed lookup must not be remembered: the refresh asks the cloud again, hence two
    // requests at the end. It also leaves the state at LoginFailed instead of changing it to
    // TokenExpired.
    p->refreshToken();
    ASSERT_TRUE(vn::test::waitUntil([&] { return refreshFailed.count() > 0; }, 20000));
    EXPECT_EQ(refreshFailed.at(0).at(0).toString(), QStringLiteral("Unable to load YouTube OAuth configuration"));
    EXPECT_EQ(p->state(), LoginFailed);
    EXPECT_EQ(AuthCloud::get().requests(QStringLiteral("user.getThirdPartyKey")).size(), 2);
    EXPECT_TRUE(browser.opened.isEmpty());
}

// Each row restores a stored link, scripts one refresh reply and checks the outcome, the tokens
// kept and the form that was sent.
TEST(LocalRedirectRefresh, Rows)
{
    LoginEnv& env = LoginEnv::get();
    struct Row {
        const char* name;
        const char* path;
        QJsonObject answer;
        const char* storedRefresh;
        bool succeeds;
        const char* error;  // prefix
        const char* access;
        const char* refresh;
        qint64 expiresIn;
        OAuthState state;
    };
    // Twitch's first reply names neither a refresh token nor a lifetime, so rt-old stays and 3600
    // seconds are assumed; YouTube's replaces both. A reply without an access token fails even
    // with HTTP success, and its refresh token "x" isn't taken over. A failed request gives
    // TokenExpired, while a missing refresh token leaves the state alone.
    const Row rows[] = {
        {"Twitch", "refresh:/oauth2/token", ok(QJsonObject{{"access_token", "at-new"}}), "rt-old", true, "", "at-new",
         "rt-old", 3600, LoggedIn},
        {"YouTube", "refresh:/token",
         ok(QJsonObject{{"access_token", "at-y"}, {"refresh_token", "rt-y"}, {"expires_in", 100}}), "rt-old", true, "",
         "at-y", "rt-y", 100, LoggedIn},
        {"Trovo", "refresh:/openplatform/refreshtoken", QJsonObject{{"status", 400}, {"raw", "{}"}}, "rt-old", false,
         "Token refresh failed: ", "at-old", "rt-old", 0, TokenExpired},
        {"Twitch", "refresh:/oauth2/token", ok(QJsonObject{{"refresh_token", "x"}}), "rt-old", false,
         "Token refresh failed: ", "at-old", "rt-old", 0, TokenExpired},
        {"Trovo", "refresh:/openplatform/refreshtoken", ok(QJsonObject{}), "", false, "No refresh token available",
         "at-old", "", 0, LoggedIn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.path);
        QJsonObject script = defaultScript();
        script.insert(QString::fromLatin1(r.path), r.answer);
        env.platforms.setScript(script);
        env.platforms.clearRequests();
        vn::ManualClock clock(nowMs());
        // The old token is valid for another 1000 seconds, so the provider starts as LoggedIn. A
        // change to TokenExpired then comes from the failed refresh and not from the time.
        const qint64 oldExpiry = clock.nowMs() / 1000 + 1000;
        // The link has to be stored before make(), because the provider's state is checked
        // straight after construction.
        restoreLink(QString::fromLatin1(r.name).toLower(),
                    OAuthCredentials{"at-old", r.storedRefresh, oldExpiry, "4242", "N"});
        auto p = make(QString::fromLatin1(r.name), clock);
        ASSERT_EQ(p->state(), LoggedIn);
        QSignalSpy refreshed(p.get(), &OAuthBase::tokenRefreshed);
        QSignalSpy failed(p.get(), &OAuthBase::tokenRefreshFailed);
        p->refreshToken();
        ASSERT_TRUE(vn::test::waitUntil([&] { return refreshed.count() + failed.count() > 0; }, 20000));
        EXPECT_EQ(refreshed.count(), r.succeeds ? 1 : 0);
        if (!r.succeeds) {
            EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QString::fromLatin1(r.error)))
                << failed.at(0).at(0).toString().toStdString();
        }
        EXPECT_EQ(p->state(), r.state);
        EXPECT_EQ(p->credentials().accessToken, QString::fromLatin1(r.access));
        EXPECT_EQ(p->credentials().refreshToken, QString::fromLatin1(r.refresh));
        if (r.succeeds) {
            // Exact equality works because the manual clock isn't advanced: with expires_in 100
            // the expiry is the clock's second plus 100.
            EXPECT_EQ(p->credentials().expiresAt, clock.nowMs() / 1000 + r.expiresIn);
        }
        // Cuts off the 8 characters of "refresh:", so "refresh:/oauth2/token" becomes
        // /oauth2/token, the path under which the request is recorded.
        const QString path = QString::fromLatin1(r.path).mid(8);
        const auto posts = env.platforms.requests(path);
        if (QByteArray(r.storedRefresh).isEmpty()) {
            EXPECT_TRUE(posts.isEmpty());
            continue;
        }
        ASSERT_EQ(posts.size(), 1);
        // Names the complete set of fields, so one left over from the code exchange, such as a
        // redirect or a verifier, would fail the row.
        EXPECT_EQ(posts[0].value("formKeys").toArray(),
                  (QJsonArray{"client_id", "client_secret", "grant_type", "refresh_token"}));
        const QJsonObject form = posts[0].value("form").toObject();
        EXPECT_EQ(form.value("client_id").toString(), QLatin1String(r.name) == QLatin1String("Trovo")
                                                          ? QStringLiteral("trovo-id")
                                                          : QStringLiteral("app-id"));
        EXPECT_EQ(form.value("refresh_token").toString(), QStringLiteral("rt-old"));
    }
}

// Covers the step from a stored link to a stream target without a login. A row replaces at most
// one reply; an empty path leaves the default script as it is.
TEST(LocalRedirectMembers, StreamTargetTable)
{
    LoginEnv& env = LoginEnv::get();
    // A stream that exists but has no cdn part. It must give a different error from an empty list,
    // which tells the user to create a stream.
    const QJsonObject noCdn{{"items", QJsonArray{QJsonObject{{"snippet", QJsonObject{}}}}}};
    // The error text is put together from this reply: status 403, then the error's own status and
    // message, giving "HTTP 403: PERMISSION_DENIED - no access".
    const QJsonObject forbidden{
        {"status", 403},
        {"json", QJsonObject{{"error",
                              QJsonObject{{"code", 403}, {"status", "PERMISSION_DENIED"}, {"message", "no access"}}}}}};
    struct Row {
        const char* name;
        const char* path;
        QJsonObject answer;
        const char* error;  // empty: ready
        const char* rtmpUrl;
        const char* streamKey;
    };
    // Not every failed request is fatal. Twitch without a usable ingest list and Trovo without a
    // url fall back to the default hosts and still report ready, but a missing stream key always
    // ends in an error.
    const Row rows[] = {
        {"YouTube", "", {}, "", "rtmp://a.yt.vantrel.invalid/live2", "yt-sk-1"},
        {"YouTube", "/youtube/v3/liveStreams", forbidden,
         "Failed to fetch live streams: HTTP 403: PERMISSION_DENIED - no access", "", ""},
        {"YouTube", "/youtube/v3/liveStreams", ok(QJsonObject{{"items", QJsonArray{}}}),
         "No active live stream found. Please create a live stream on YouTube Studio first.", "", ""},
        {"YouTube", "/youtube/v3/liveStreams", ok(noCdn), "Invalid stream information received from YouTube", "", ""},
        {"Twitch", "", {}, "", "rtmp://in.vantrel.invalid/app", "tw-sk-1"},
        {"Twitch", "/ingests", QJsonObject{{"status", 500}, {"raw", ""}}, "", "rtmp://tw-default.vantrel.invalid/app",
         "tw-sk-1"},
        {"Twitch", "/ingests", ok(QJsonObject{{"ingests", QJsonArray{QJsonObject{}}}}), "",
         "rtmp://tw-default.vantrel.invalid/app", "tw-sk-1"},
        {"Twitch", "/helix/streams/key", ok(QJsonObject{{"data", QJsonArray{}}}),
         "No stream key data returned from Twitch. You may need to be a Twitch Affiliate or Partner to get a stream key.",
         "", ""},
        {"Twitch", "/helix/streams/key", ok(QJsonObject{{"data", QJsonArray{QJsonObject{}}}}),
         "Invalid stream information received from Twitch", "", ""},
        {"Trovo", "", {}, "", "rtmp://push.trovo.vantrel.invalid/live", "tr-sk-1"},
        {"Trovo", "/openplatform/getstreamkey", ok(QJsonObject{{"key", "k2"}}), "",
         "rtmp://tr-default.vantrel.invalid/live", "k2"},
        {"Trovo", "/openplatform/getstreamkey", ok(QJsonObject{}), "Invalid stream information received from Trovo", "",
         ""},
    };
    // Set here because another test makes the shared fake cloud answer with an error; the table
    // then doesn't depend on which test ran before it.
    AuthCloud::get().answer({{"user.getThirdPartyKey", appCredentialsAnswer()}});
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.path);
        QJsonObject script = defaultScript();
        if (*r.path)
            script.insert(QString::fromLatin1(r.path), r.answer);
        env.platforms.setScript(script);
        env.platforms.clearRequests();
        restoreLink(QString::fromLatin1(r.name).toLower(),
                    OAuthCredentials{"at-x", "rt-x", nowMs() / 1000 + 1000, "4242", "N"});
        auto p = make(QString::fromLatin1(r.name), vn::Clock::wall());
        ASSERT_EQ(p->state(), LoggedIn);
        const StreamInfo before = p->streamInfo();
        QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
        QSignalSpy failed(p.get(), &OAuthBase::streamInfoFailed);
        p->fetchStreamInfo();
        ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() + failed.count() > 0; }, 20000));
        // Gives a second signal 100 ms to show up, so the exact counts below also catch a provider
        // that reports twice or reports both outcomes.
        vn::test::waitUntil([] { return false; }, 100);
        if (*r.error) {
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(ready.count(), 0);
            EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(r.error));
            // A failed fetch must leave the earlier stream info and the login alone: the user may
            // still be signed in with a valid token.
            EXPECT_EQ(p->streamInfo().streamKey, before.streamKey);
            EXPECT_EQ(p->state(), LoggedIn);
            continue;
        }
        ASSERT_EQ(ready.count(), 1);
        const StreamInfo info = ready.at(0).at(0).value<StreamInfo>();
        EXPECT_EQ(info.rtmpUrl, QString::fromLatin1(r.rtmpUrl));
        EXPECT_EQ(info.streamKey, QString::fromLatin1(r.streamKey));
        EXPECT_TRUE(info.broadcastId.isEmpty());
        if (QLatin1String(r.name) == QLatin1String("Twitch")) {
            const auto keys = env.platforms.requests(QStringLiteral("/helix/streams/key"));
            ASSERT_EQ(keys.size(), 1);
            // The 4242 comes from the user id in the restored link, so the provider uses the
            // stored id and needs no new user request for it.
            EXPECT_EQ(keys[0].value("query").toString(), QStringLiteral("broadcaster_id=4242"));
            EXPECT_EQ(keys[0].value("headers").toObject().value("Client-Id").toString(), QStringLiteral("app-id"));
        }
        if (QLatin1String(r.name) == QLatin1String("Trovo")) {
            const auto keys = env.platforms.requests(QStringLiteral("/openplatform/getstreamkey"));
            ASSERT_EQ(keys.size(), 1);
            // QJsonObject keys are case-sensitive, so the spelling matters in these lookups:
            // Client-ID for Trovo, Client-Id for Twitch.
            EXPECT_EQ(keys[0].value("headers").toObject().value("Client-ID").toString(), QStringLiteral("trovo-id"));
            EXPECT_EQ(keys[0].value("headers").toObject().value("Authorization").toString(),
                      QStringLiteral("OAuth at-x"));
        }
    }
}

TEST(LocalRedirectMembers, NotAuthenticatedWithoutARequest)
{
    LoginEnv& env = LoginEnv::get();
    env.platforms.clearRequests();
    for (const char* name : {"YouTube", "Twitch", "Trovo"}) {
        SCOPED_TRACE(name);
        // An expiry of 5 is five seconds after the epoch, long past on the wall clock, so the
        // provider comes up as TokenExpired although it has both tokens.
        restoreLink(QString::fromLatin1(name).toLower(), OAuthCredentials{"at-x", "rt-x", 5, "4242", "N"});
        auto p = make(QString::fromLatin1(name), vn::Clock::wall());
        ASSERT_EQ(p->state(), TokenExpired);
        QSignalSpy failed(p.get(), &OAuthBase::streamInfoFailed);
        p->fetchStreamInfo();
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Not authenticated"));
    }
    // Time for a stray request from any of the three providers to arrive. requests() without a
    // path covers every endpoint, so a silent refresh would be noticed as well.
    vn::test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(env.platforms.requests().isEmpty());
}
