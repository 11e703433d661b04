/*
 * Drives the Google and Apple sign-in handlers without a real browser or provider. Starting a
 * handler opens an authorize URL, which the URL catcher takes; the tests read the port and nonce
 * from it and send raw HTTP requests to that loopback port, as a browser would. The outcome comes
 * back as one of three signals, which spies record, while a manual clock decides when a time-out
 * falls due. The last two tests leave the handlers out and exercise the JWT payload decoder and
 * the callback listener directly.
 */
#include "AppleOAuthHandler.h"
#include "CloudSettings.h"
#include "GoogleOAuthHandler.h"
#include "OAuthTestSupport.h"
#include "RegionManager.h"
#include "VnApi.h"
#include "VnClock.h"
#include "VnSecureStore.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vn::test;
namespace ks = vn::os::keychain;

namespace {

// Records the three outcomes of a handler. A spy sees just the signals sent after it was built, so
// it has to be attached before the callback, time-out or cancellation under test. With no signal
// of a kind, the text getters return a null string, which compares equal to an empty one.
struct Spies {
    explicit Spies(IOAuthHandler* h)
        : succeeded(h, &IOAuthHandler::authorizationSucceeded), failed(h, &IOAuthHandler::authorizationFailed),
          cancelled(h, &IOAuthHandler::authorizationCancelled)
    {}
    int total() const { return int(succeeded.size() + failed.size() + cancelled.size()); }
    QString failure() const { return failed.isEmpty() ? QString() : failed.last().first().toString(); }
    QString credential() const { return succeeded.isEmpty() ? QString() : succeeded.last().first().toString(); }
    QSignalSpy succeeded, failed, cancelled;
};

// Probes with a real connection, dropped on return without a request. The kernel completes the
// handshake from the listen backlog, so a listener in this same thread is found even though its
// event loop is not running.
bool portAccepts(const QString& address, quint16 port)
{
    QTcpSocket s;
    s.connectToHost(address, port);
    return s.waitForConnected(2000);
}

class OAuthHandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The region manager reads its settings from here at first use.
        static PrivateHome home;
        ks::setSecureStore(ks::makeMemorySecureStore());
    }
    static void TearDownTestSuite() { ks::setSecureStore(nullptr); }

    // Builds a handler and starts it at once. The URL it opens lands in browser_, so the latest
    // nonce and port there belong to this handler until another one starts.
    template <class H> std::unique_ptr<H> started()
    {
        auto h = std::make_unique<H>(clock_.clock(), nullptr);
        h->startAuthorization();
        return h;
    }

    vn::ManualClock clock_{1'700'000'000'000};
    UrlCatcher browser_;
    LogCapture log_;
};

}  // namespace

TEST_F(OAuthHandlerTest, AuthorizeUrlsCarryTheParametersInOrder)
{
    // Saved before the start, since the URL is built then. No item is saved for Apple, hence the
    // empty client id expected for it below.
    ks::saveItem(*ks::secureStore(), CloudSettings::cloudSecretService(), "google_client_id", "g-client.apps");
    struct Want {
        QString host, path, id, callback, type, scope;
    };
    const QString api = RegionManager::Instance()->productionApiHost();
    auto google = started<GoogleOAuthHandler>();
    auto apple = started<AppleOAuthHandler>();
    ASSERT_EQ(browser_.urls.size(), 2);
    const QList<std::tuple<QUrl, oauth::LoopbackOAuthHandler*, Want>> cases = {
        {browser_.urls[0],
         google.get(),
         {"accounts.google.com", "/o/oauth2/v2/auth", "g-client.apps", api + VnApi::kOAuthCallbackGoogle, "id_token",
          "openid email profile"}},
        {browser_.urls[1],
         apple.get(),
         {"appleid.apple.com", "/auth/authorize", "", api + VnApi::kOAuthCallbackApple, "code id_token", "name email"}},
    };
    for (const auto& [url, handler, want] : cases) {
        SCOPED_TRACE(want.host.toStdString());
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.host(), want.host);
        EXPECT_EQ(url.path(), want.path);
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        QStringList keys;
        for (const auto& [k, v] : items)
            keys << k;
        EXPECT_EQ(keys, (QStringList{"client_id", "redirect_uri", "response_type", "response_mode", "scope", "state",
                                     "nonce"}));
        // The indexed checks that follow need all seven items, so a wrong count has to end the
        // test here.
        ASSERT_EQ(items.size(), 7);
        EXPECT_EQ(items[0].second, want.id) << "the secure-store item, empty when unset";
        EXPECT_EQ(items[1].second, want.callback);
        EXPECT_EQ(items[2].second, want.type);
        EXPECT_EQ(items[3].second, "form_post");
        EXPECT_EQ(items[4].second, want.scope);
        // The redirect address names the API host and not the loopback port, so the port travels
        // in the state parameter.
        EXPECT_EQ(items[5].second.toUShort(), handler->port());
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                        .match(items[6].second)
                        .hasMatch())
            << items[6].second.toStdString();
        // Spaces must be sent as %20 and not as a plus sign, for example
        // scope=openid%20email%20profile. The decoded items above cannot show this.
        EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains("scope=" + QString(want.scope).replace(' ', "%20")));
        EXPECT_TRUE(portAccepts("127.0.0.1", handler->port()));
        EXPECT_TRUE(handler->isAuthorizing());
    }
    EXPECT_NE(browser_.urls[0].query(), browser_.urls[1].query());
    EXPECT_TRUE(log_.contains("[GoogleOAuth] redirect_uri resolved to:"));
    EXPECT_TRUE(log_.contains("[AppleOAuth] authorization started, callback port:"));

    // A second start while authorizing changes nothing.
    const quint16 port = google->port();
    clock_.advance(30000);
    google->startAuthorization();
    EXPECT_EQ(browser_.urls.size(), 2);
    EXPECT_EQ(google->port(), port);
    Spies spies(google.get());
    // 30000 + 29999 ms leaves the first attempt 1 ms short of its minute. A timer restarted by the
    // second start would not fire until 90000 ms.
    clock_.advance(29999);
    EXPECT_EQ(spies.total(), 0) << "the timer was not restarted";
    clock_.advance(1);
    EXPECT_EQ(spies.failure(), "Authorization timed out. Please try again.");
}

TEST_F(OAuthHandlerTest, CallbacksAndTheirOutcomes)
{
    struct Case {
        const char* name;
        bool google;
        QString query;  // NONCE stands for the attempt's nonce, JWT(x) for a token with nonce x
        QString succeeded, failed;
        // False means the connection closes without a byte of answer and the attempt stays open.
        bool answered = true;
        // Byte offset at which the request is cut into two writes; -1 sends it in one piece.
        int split = -1;
    };
    // The nonce is checked in the ID token even when Google would hand out the code, so a code
    // alone or beside a token with another nonce fails. An error parameter is reported as its
    // decoded text. A null query means a request without one, which differs from an empty query:
    // Apple answers both, while Google reports a failure and leaves a request without a query
    // unanswered.
    const QList<Case> cases = {
        {"apple prefers the id token", false, "id_token=JWT(NONCE)&code=the-code", "JWT(NONCE)", {}},
        {"google prefers the code", true, "code=the-code&id_token=JWT(NONCE)", "the-code", {}},
        {"google id token only", true, "id_token=JWT(NONCE)", "JWT(NONCE)", {}},
        {"wrong nonce", true, "id_token=JWT(other)&code=the-code", {}, "Invalid nonce in id_token"},
        {"code without id token", true, "code=the-code", {}, "Invalid nonce in id_token"},
        {"apple code without id token", false, "code=the-code", {}, "Invalid nonce in id_token"},
        {"one-part token", false, "id_token=abc", {}, "Invalid nonce in id_token"},
        {"not base64url", false, "id_token=a.%21%21%21.c", {}, "Invalid nonce in id_token"},
        {"error only", true, "error=access_denied", {}, "access_denied"},
        {"apple error, percent-decoded", false, "error=user%20cancelled&state=1", {}, "user cancelled"},
        {"google nothing", true, "state=1", {}, "No credential in callback"},
        {"apple nothing", false, "", {}, "No credential in Apple callback"},
        {"apple no query", false, QString(), {}, "No credential in Apple callback"},
        {"google no query", true, QString(), {}, "Invalid OAuth callback", false},
        {"two writes", true, "id_token=JWT(NONCE)", "JWT(NONCE)", {}, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<oauth::LoopbackOAuthHandler> h;
        if (c.google)
            h = started<GoogleOAuthHandler>();
        else
            h = started<AppleOAuthHandler>();
        // Declared after the handler, so the spies are gone before the handler's destructor
        // announces its cancellation.
        Spies spies(h.get());
        const QString nonce = browser_.lastNonce();
        ASSERT_EQ(browser_.lastPort(), h->port());
        // Replaces the markers one at a time until none is left. It is applied to the query and to
        // the expected credential alike, so makeJwt has to give the same text for the same nonce.
        const auto fill = [&](QString s) {
            static const QRegularExpression jwtRe("JWT\\(([A-Za-z]+)\\)");
            for (auto m = jwtRe.match(s); m.hasMatch(); m = jwtRe.match(s)) {
                const QString n = m.captured(1) == "NONCE" ? nonce : m.captured(1);
                s.replace(m.capturedStart(), m.capturedLength(), makeJwt(n));
            }
            return s;
        };
        const QString query = c.query.isNull() ? QString() : fill(c.query);
        const QByteArray answer = sendCallback(h->port(), getRequest(query), c.split);
        EXPECT_EQ(answer, c.answered ? goldenAnswer() : QByteArray()) << answer.toStdString();
        // The answer can reach the client before the outcome signal is seen, so the check waits
        // for the signal and then demands exactly one.
        waitUntil([&] { return spies.total() > 0; }, 2000);
        EXPECT_EQ(spies.total(), 1);
        EXPECT_EQ(spies.credential(), fill(c.succeeded));
        EXPECT_EQ(spies.failure(), c.failed);
        EXPECT_EQ(h->isAuthorizing(), !c.answered) << "an answered callback ends the attempt";
        if (c.answered) {
            // The port may close a little after the signal, so it is polled before the final
            // check.
            waitUntil([&] { return !portAccepts("127.0.0.1", h->port()); }, 2000);
            EXPECT_FALSE(portAccepts("127.0.0.1", h->port()));
        }
    }
    // The log covers all the cases above. "eyJ" is how base64 renders the opening of a JSON object
    // that starts with a quoted key, so it catches the header of a token whatever its nonce.
    for (const QString& line : log_.messages()) {
        EXPECT_FALSE(line.contains("the-code")) << line.toStdString();
        EXPECT_FALSE(line.contains("eyJ")) << "no ID token in the log: " << line.toStdString();
    }
    EXPECT_TRUE(log_.contains("[GoogleOAuth] authorization succeeded, emit code"));
    EXPECT_TRUE(log_.contains("[AppleOAuth] authorization succeeded, emit id_token"));
}

TEST_F(OAuthHandlerTest, OnlyAGetRequestLineWithinTheCapIsRead)
{
    auto h = started<GoogleOAuthHandler>();
    Spies spies(h.get());
    const QString token = makeJwt(browser_.lastNonce());
    // The request line with its CR LF: exactly the cap, then one byte more.
    const auto line = [&](int total) {
        const QByteArray head = "GET /cb?id_token=" + token.toLatin1() + "&pad=";
        const QByteArray tail = " HTTP/1.1\r\n";
        // The padding makes the request line, CR LF included, exactly `total` bytes long. The
        // closing CR LF is the blank line after it and does not count towards the cap.
        return head + QByteArray(total - head.size() - tail.size(), 'x') + tail + "\r\n";
    };
    const int cap = oauth::CallbackRequestReader::kMaxRequestLine;
    ASSERT_EQ(cap, 16384);
    // One handler takes all four requests in turn: each refusal must leave the attempt open for
    // the valid request at the end. The method is matched by case, so a lower-case "get" is
    // refused too.
    for (const QByteArray& refused :
         {line(cap + 1), QByteArray("POST /cb?id_token=" + token.toLatin1() + " HTTP/1.1\r\n\r\n"),
          QByteArray("get /cb?id_token=" + token.toLatin1() + " HTTP/1.1\r\n\r\n"),
          QByteArray("\x16\x03\x01\x02", 4)}) {
        EXPECT_EQ(sendCallback(h->port(), refused), QByteArray()) << "closed unanswered";
        EXPECT_EQ(spies.total(), 0);
        EXPECT_TRUE(h->isAuthorizing());
    }
    // The first write stops at byte 16284, before any line end, so the reader has to keep the
    // partial line and join it to the rest.
    EXPECT_EQ(sendCallback(h->port(), line(cap), cap - 100), goldenAnswer());
    waitUntil([&] { return spies.total() > 0; }, 2000);
    EXPECT_EQ(spies.credential(), token);
}

TEST_F(OAuthHandlerTest, TimeOutCancelAndDestruction)
{
    auto h = started<AppleOAuthHandler>();
    // Kept as a value, because the port probed later is that of this attempt and the handler is
    // started again afterwards.
    const quint16 port = h->port();
    Spies spies(h.get());
    clock_.advance(oauth::LoopbackOAuthHandler::kTimeoutMs);
    ASSERT_EQ(spies.failed.size(), 1);
    EXPECT_EQ(spies.failure(), "Authorization timed out. Please try again.");
    EXPECT_EQ(spies.cancelled.size(), 0) << "the time-out does not announce a cancellation";
    EXPECT_FALSE(h->isAuthorizing());
    waitUntil([&] { return !portAccepts("127.0.0.1", port); }, 2000);
    EXPECT_FALSE(portAccepts("127.0.0.1", port));
    EXPECT_TRUE(log_.contains("[AppleOAuth] authorization timeout"));

    // Started again: a new port and a new nonce.
    const QString nonce = browser_.lastNonce();
    h->startAuthorization();
    EXPECT_NE(browser_.lastNonce(), nonce);
    EXPECT_TRUE(h->isAuthorizing());
    h->cancelAuthorization();
    EXPECT_EQ(spies.cancelled.size(), 1);
    EXPECT_FALSE(h->isAuthorizing());
    // Twice the time-out: had the cancelled attempt left its timer running, a second failure would
    // be counted.
    clock_.advance(120000);
    EXPECT_EQ(spies.failed.size(), 1) << "a cancelled attempt does not time out";

    // Idle: cancel still announces; so does destruction.
    GoogleOAuthHandler idle(clock_.clock(), nullptr);
    Spies idleSpies(&idle);
    idle.cancelAuthorization();
    EXPECT_EQ(idleSpies.cancelled.size(), 1);
    int announced = 0;
    // The handler is idle by now, so the announcement comes from its destruction and not from an
    // attempt being broken off. The counter must outlive the handler, as the slot runs during
    // reset().
    QObject::connect(h.get(), &IOAuthHandler::authorizationCancelled, [&] { ++announced; });
    h.reset();
    EXPECT_EQ(announced, 1);
}

TEST_F(OAuthHandlerTest, NothingListensBeyondTheLoopbackAddress)
{
    auto h = started<GoogleOAuthHandler>();
    // Shows first that the port is open, otherwise the two refusals below would prove nothing.
    ASSERT_TRUE(portAccepts("127.0.0.1", h->port()));
    EXPECT_FALSE(portAccepts("127.0.0.2", h->port()));
    EXPECT_FALSE(portAccepts("::1", h->port()));
}

TEST(JwtPayload, Base64UrlWithAndWithoutPadding)
{
    // 16 bytes (padded), with a "/" in the standard alphabet where base64url has "_".
    const QByteArray json = R"({"nonce":"a?>b"})";
    const QByteArray url = json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray padded = json.toBase64(QByteArray::Base64UrlEncoding);
    ASSERT_EQ(padded, "eyJub25jZSI6ImE_PmIifQ==") << "python's urlsafe_b64encode";
    // 16 bytes leave one over after five groups of three, so the padded form has 24 characters,
    // two of them "=", and the bare form 22.
    ASSERT_EQ(url + "==", padded);
    for (const QByteArray& part : {url, padded})
        EXPECT_EQ(oauth::decodeJwtPayload("h." + part + ".s").value("nonce").toString(), "a?>b");
    EXPECT_EQ(oauth::decodeJwtPayload("h." + url).value("nonce").toString(), "a?>b") << "two parts suffice";
    EXPECT_TRUE(oauth::decodeJwtPayload(QString::fromLatin1(url)).isEmpty()) << "one part";
    // The two alphabets differ here in one character, "/" for "_". That is enough for the whole
    // payload to be refused, not decoded in part.
    EXPECT_TRUE(oauth::decodeJwtPayload("h." + json.toBase64() + ".s").isEmpty()) << "standard alphabet: + and /";
    EXPECT_TRUE(oauth::decodeJwtPayload("h." + QByteArray("WzFd") + ".s").isEmpty()) << "an array";
    EXPECT_TRUE(oauth::decodeJwtPayload("").isEmpty());
}

// Idle connections: the listener holds at most its cap (the oldest go first) and none past
// the read limit; a request line still gets through.
TEST(CallbackListener, ConnectionCapAndReadLimit)
{
    vn::ManualClock clock(1'700'000'000'000);
    // Filled by the listener's callback through a reference, so it is declared first and outlives
    // the listener.
    QList<std::optional<QString>> queries;
    oauth::CallbackListener listener(
        QStringLiteral("[Test]"), clock.clock(),
        [&](QTcpSocket* socket, const std::optional<QString>& query) {
            queries << query;
            socket->close();
        },
        nullptr);
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const int cap = oauth::CallbackListener::kMaxConnections;
    const int extra = 5;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Counts closures as the clients see them. A client notices a close when its events are
    // processed, so the counts are mostly checked through waitUntil.
    const auto closedCount = [&] {
        return int(std::count_if(idle.begin(), idle.end(),
                                 [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }));
    };
    for (int i = 0; i < cap + extra; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, listener.port());
        // One at a time, so that the order of arrival is known.
        ASSERT_TRUE(waitUntil([&] { return listener.waitingCount() == std::min(i + 1, cap); }, 5000)) << i;
    }
    // From i = cap on, the expected waiting count stays at the cap, so that wait cannot tell
    // whether the late connections have arrived. The five closures counted here do.
    ASSERT_TRUE(waitUntil([&] { return closedCount() == extra; }, 5000)) << closedCount();
    for (int i = 0; i < cap + extra; ++i)
        EXPECT_EQ(idle[size_t(i)]->state() == QAbstractSocket::UnconnectedState, i < extra) << i;

    QTcpSocket caller;
    caller.connectToHost(QHostAddress::LocalHost, listener.port());
    ASSERT_TRUE(caller.waitForConnected(2000));
    // The request line alone, without headers or the blank line: the callback must not wait for
    // more.
    caller.write("GET /cb?code=c1 HTTP/1.1\r\n");
    ASSERT_TRUE(waitUntil([&] { return !queries.isEmpty(); }, 5000));
    EXPECT_EQ(queries.value(0), std::optional<QString>(QStringLiteral("code=c1")));
    EXPECT_EQ(listener.waitingCount(), cap - 1) << "the caller took the place of the oldest";

    // The manual clock stood still while the connections arrived, so they all reach the read limit
    // on the same millisecond: none goes 1 ms before it, and all go at it.
    clock.advance(oauth::CallbackListener::kReadLimitMs - 1);
    EXPECT_EQ(listener.waitingCount(), cap - 1);
    clock.advance(1);
    EXPECT_EQ(listener.waitingCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return closedCount() == cap + extra; }, 5000)) << closedCount();
    EXPECT_TRUE(listener.isListening());
}
