// Facebook and Instagram against the fake maker API (in the fake cloud), the fake relay
// and the fake Graph API (python, loopback HTTPS) with the browser stub: logins, targets,
// live videos, extensions, what a restart keeps, and pushes to a private nginx-rtmp.
#include "AuthCloudFixture.h"
#include "FacebookOAuth.h"
#include "FakePlatforms.h"
#include "InstagramOAuth.h"
#include "LiveTestSupport.h"
#include "RegionManager.h"
#include "VnRtmpServer.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace LivePlatform;
using vn::test::AuthCloud;
namespace ks = vn::os::keychain;

namespace {

// The service name the product's own classes use, so entries written or looked up here are the
// same ones the platforms work with.
const QString kService = OAuthBase::secretService();

// Refusals by a platform are scripted with this too, as an error object inside an ordinary JSON
// answer. status() is for failures of the HTTP request itself.
QJsonObject ok(const QJsonValue& json)
{
    return QJsonObject{{"json", json}};
}

// The body is not JSON, so no error message can be read from it. The tests therefore expect a
// fixed text up to the colon and leave the rest open.
QJsonObject status(int code)
{
    return QJsonObject{{"status", code}, {"raw", "oops"}};
}

// Whole seconds, the unit of OAuthCredentials::expiresAt.
qint64 nowSecs()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

// One environment for the whole process: the tests share the fake server, the secure store and the
// endpoints. Stored links outlive a test, so tests log out at their end or overwrite the link
// before they begin.
class GraphEnv {
public:
    static GraphEnv& get()
    {
        static GraphEnv env;
        return env;
    }
    vn::test::FakePlatforms platforms;
    LiveEndpoints endpoints;
    // Kept here as well as installed globally, so a test can look up what a platform stored or
    // removed.
    std::shared_ptr<ks::SecureStore> store = ks::makeMemorySecureStore();

    // The fake maker API's answers (in the fake cloud's script).
    void makerAnswers(const QJsonObject& byPath) { AuthCloud::get().fake().setScript({{"facebook", byPath}}); }
    // Clears the scripts and the recorded requests of both fakes. With no script, the fakes give
    // their own answers, which is where values such as "at-facebook" and "page-1" in the tests
    // come from. Stored links are not touched.
    void reset(const QJsonObject& graphScript = {})
    {
        platforms.setScript(graphScript);
        platforms.clearRequests();
        makerAnswers({});
        AuthCloud::get().fake().clearRequests();
    }
    QList<QJsonObject> makerRequests(const QString& path) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& r : AuthCloud::get().fake().requests())
            if (r.value("path").toString() == path)
                out << r;
        return out;
    }

private:
    GraphEnv()
    {
        AuthCloud::get();
        platforms.trust();
        ks::setSecureStore(store);
        // The app credentials are seeded before a platform object exists. Facebook gets no secret,
        // because its code exchange and extension go through the maker API, while Instagram sends
        // its secret itself when it extends a token.
        ks::saveItem(*store, kService, QStringLiteral("facebook.clientId"), "fb-client");
        ks::saveItem(*store, kService, QStringLiteral("instagram.appId"), "ig-app");
        ks::saveItem(*store, kService, QStringLiteral("instagram.appSecret"), "ig-secret");
        const QString o = platforms.origin();
        // Relay, login dialog and Graph API share one origin, so their requests end up in one
        // record and are told apart by path. The maker API is kept separate, and its requests are
        // read through makerRequests().
        endpoints.relayOrigin = endpoints.facebookDialogOrigin = endpoints.graphApiOrigin = o;
        endpoints.makerApiOrigin = QStringLiteral("https://maker.vantrel.invalid");
    }
};

// One login through the following browser: the callback keeps the code; the first poll
// one interval later takes it. Facebook ends with its targets, Instagram with its stream
// set-up.
template <class P> struct Login {
    // Declared first and so destroyed last, after the spies that watch it. The spies keep their
    // records when a test resets p early to imitate a restart.
    std::unique_ptr<P> p;
    std::unique_ptr<QSignalSpy> succeeded, failed, ready, streamFailed, targets;
};

// Network traffic runs in real time while the polling follows the manual clock, which moves only
// when told to. The callers declare clock and browser before the returned Login, so both outlive
// the platform object.
template <class P> Login<P> runLogin(vn::ManualClock& clock, vn::test::BrowserStub& browser)
{
    Login<P> l;
    l.p = std::make_unique<P>(nullptr, GraphEnv::get().endpoints, RelayTimings{}, clock);
    l.succeeded = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::loginSucceeded);
    l.failed = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::loginFailed);
    l.ready = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::streamInfoReady);
    l.streamFailed = std::make_unique<QSignalSpy>(l.p.get(), &OAuthBase::streamInfoFailed);
    // A spy on a Facebook signal would not compile for an Instagram object. There targets stays
    // null, which the wait below uses to choose its end condition.
    if constexpr (std::is_same_v<P, FacebookOAuth>)
        l.targets = std::make_unique<QSignalSpy>(l.p.get(), &FacebookOAuth::targetsReady);
    // Counted before the login starts, so that pages from an earlier use of the same browser do
    // not end the wait. A callback that fails adds to failures instead and lets the wait run out.
    const qsizetype pages = browser.pages.size();
    l.p->startLogin();
    EXPECT_TRUE(vn::test::waitUntil([&] { return browser.pages.size() > pages; }, 30000)) << "callback not reached";
    // The clock moves only after the callback page has arrived, so the code is already waiting
    // when the poll fires. An earlier step could spend that poll on nothing, and with the clock
    // standing still no further one would follow.
    clock.advance(1000);
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            // A failed login brings neither targets nor stream info, so without this check each
            // failure row would sit out the full 30 seconds.
            if (l.failed->count() > 0)
                return true;
            if (l.targets)
                return l.targets->count() > 0;
            // Either outcome of the stream set-up ends an Instagram login. Whether it had to
            // succeed is for the test to judge.
            return l.ready->count() + l.streamFailed->count() > 0;
        },
        30000));
    return l;
}

// The tests compare this list as a whole, so an extra form field fails them just as a missing one
// does.
QStringList formKeys(const QJsonObject& request)
{
    QStringList keys;
    for (const QJsonValue& k : request.value("formKeys").toArray())
        keys << k.toString();
    return keys;
}

// An empty list passes, as does a request without a "problems" member. Where it matters that a
// request was made, the tests check the count separately.
void expectNoProblems(const QList<QJsonObject>& requests)
{
    for (const QJsonObject& r : requests)
        EXPECT_TRUE(r.value("problems").toArray().isEmpty()) << QJsonDocument(r).toJson().toStdString();
}

// Plain substring search in the links file and in each captured log line. The LogCapture has to
// exist before the steps it should cover, and a links file that cannot be opened counts as empty.
void expectNoSecrets(const vn::test::LogCapture& log, const QString& linksFile, const QStringList& secrets)
{
    QFile f(linksFile);
    const QString file = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    for (const QString& s : secrets) {
        EXPECT_FALSE(file.contains(s)) << "secret in the links file: " << s.toStdString();
        for (const QString& line : log.messages())
            EXPECT_FALSE(line.contains(s)) << "secret in log: " << line.toStdString();
    }
}

using FacebookLogin = Login<FacebookOAuth>;
using InstagramLogin = Login<InstagramOAuth>;

}  // namespace

// Takes one account through three objects in turn: the login itself, a restart that must find the
// link and the selected target again, and a run after logout that must find nothing.
TEST(FacebookLogin, LinksTheAccountAndListsItsTargets)
{
    GraphEnv& env = GraphEnv::get();
    // Only the group list is scripted. The profile and page-1 are the fake's own answers.
    env.reset(
        {{"/v18.0/me/groups", ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "g-1"}, {"name", "Club"}}}}})}});
    vn::test::LogCapture log;
    // The manual clock starts at the real time, so the saved expiry also lies in the future for
    // the later objects, which are not given this clock.
    vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    vn::test::BrowserStub browser;
    FacebookLogin l = runLogin<FacebookOAuth>(clock, browser);
    QSignalSpy* targets = l.targets.get();
    // gtest builds the message only when the check fails, that is when there is a first failure to
    // read. The same holds for the similar checks below.
    ASSERT_EQ(l.failed->count(), 0) << l.failed->at(0).at(0).toString().toStdString();
    EXPECT_EQ(l.succeeded->count(), 1);
    EXPECT_EQ(l.p->state(), LoggedIn);
    EXPECT_EQ(l.ready->count(), 0) << "no stream set-up of its own";
    EXPECT_EQ(l.p->credentials().accessToken, QStringLiteral("at-facebook"));
    // 5184000 seconds are 60 days. Exact equality works because the manual clock has stood still
    // since runLogin advanced it, before the exchange took place.
    EXPECT_EQ(l.p->credentials().expiresAt, clock.nowMs() / 1000 + 5184000);
    EXPECT_EQ(l.p->credentials().userId, QStringLiteral("graph-user"));
    EXPECT_EQ(l.p->credentials().userName, QStringLiteral("Graph User"));

    // The dialog sent the browser to the region's maker API, which took the code.
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrlQuery q(browser.opened[0]);
    EXPECT_EQ(browser.opened[0].path(), QStringLiteral("/v18.0/dialog/oauth"));
    EXPECT_EQ(q.queryItemValue("client_id"), QStringLiteral("fb-client"));
    EXPECT_EQ(q.queryItemValue("scope"), FacebookOAuth::scope());
    // Fully decoded, so that the address can be compared as plain text whatever percent-encoding
    // the dialog's URL used.
    EXPECT_EQ(q.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              RegionManager::Instance()->productionApiHost() + "/api/v1/facebook/oauth/callback");
    ASSERT_EQ(env.makerRequests("/api/v1/facebook/oauth/token").size(), 1);
    expectNoProblems(env.makerRequests("/api/v1/facebook/oauth/token"));
    expectNoProblems(env.platforms.requests());

    ASSERT_EQ(targets->count(), 1);
    const auto list = targets->at(0).at(0).value<QList<FacebookTarget>>();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].type, Personal);
    EXPECT_EQ(list[0].name, QStringLiteral("Graph User (Personal)"));
    EXPECT_EQ(list[0].accessToken, QStringLiteral("at-facebook"));
    // The test does not fix whether the page or the group comes first, so these two are looked up
    // by id. The personal target has to lead the list.
    QMap<QString, FacebookTarget> rest{{list[1].id, list[1]}, {list[2].id, list[2]}};
    EXPECT_EQ(rest.value("page-1").type, Page);
    EXPECT_EQ(rest.value("page-1").name, QStringLiteral("Page One (Page)"));
    // A page brings its own token. The personal target and the group carry the user's token, so
    // that one has to follow when the user's token is extended.
    EXPECT_EQ(rest.value("page-1").accessToken, QStringLiteral("pt-page-1"));
    EXPECT_EQ(rest.value("g-1").type, Group);
    EXPECT_EQ(rest.value("g-1").name, QStringLiteral("Club (Group)"));
    EXPECT_EQ(rest.value("g-1").accessToken, QStringLiteral("at-facebook"));
    // No test code selected it: the login picks the personal target by itself.
    EXPECT_EQ(l.p->selectedTarget().id, QStringLiteral("graph-user"));
    expectNoSecrets(log, l.p->credentialsFilePath(), {"at-facebook", "pt-page-1"});

    // A new run keeps the selected target, its token from the secure store.
    l.p.reset();
    // Built only after the first object is gone, so what it knows can come only from the links
    // file and the secure store.
    FacebookOAuth again(nullptr, env.endpoints);
    EXPECT_EQ(again.state(), LoggedIn);
    EXPECT_EQ(again.selectedTarget().id, QStringLiteral("graph-user"));
    EXPECT_EQ(again.selectedTarget().type, Personal);
    EXPECT_EQ(again.selectedTarget().accessToken, QStringLiteral("at-facebook"));
    QSignalSpy failed(&again, &OAuthBase::streamInfoFailed);
    again.fetchStreamInfo();
    ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() > 0; }, 20000));
    // The fake's own answer holds no stream URL, so this particular error shows that the request
    // reached the platform. The path checked next shows that it went to the restored target.
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("No stream URL returned from Facebook"));
    ASSERT_EQ(env.platforms.requests("/v18.0/graph-user/live_videos").size(), 1);

    // After a logout nothing is selected in the next run, and nothing is sent.
    again.logout();
    // Cleared so that the emptiness check below speaks for the third object alone.
    env.platforms.clearRequests();
    FacebookOAuth third(nullptr, env.endpoints);
    QSignalSpy none(&third, &OAuthBase::streamInfoFailed);
    third.fetchStreamInfo();
    // Checked without waiting: with no target selected, the failure is signalled inside
    // fetchStreamInfo() itself.
    ASSERT_EQ(none.count(), 1);
    EXPECT_EQ(none.at(0).at(0).toString(), QStringLiteral("No target selected for live streaming"));
    EXPECT_TRUE(env.platforms.requests().isEmpty());
    // The target's token has an entry of its own in the secure store, and logging out has to
    // remove that one as well.
    EXPECT_FALSE(env.store->find(kService, "facebook.targetToken").status == ks::StoreStatus::Ok);
}

// The page and group lists are extras. If one or both cannot be fetched, the login still succeeds
// and targetsReady still comes once, with whatever was found.
TEST(FacebookLogin, FailedTargetListsLeaveThePersonalTarget)
{
    GraphEnv& env = GraphEnv::get();
    // The second group has no name and must be listed all the same.
    const QJsonObject groups =
        ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "g-1"}, {"name", "A"}}, QJsonObject{{"id", "g-2"}}}}});
    struct Row {
        QJsonObject pages, groups;
        QStringList ids;
    } rows[] = {
        {status(500), status(403), {"graph-user"}},
        {status(500), groups, {"graph-user", "g-1", "g-2"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ids.join(',').toStdString());
        env.reset({{"/v18.0/me/accounts", r.pages}, {"/v18.0/me/groups", r.groups}});
        vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        vn::test::BrowserStub browser;
        FacebookLogin l = runLogin<FacebookOAuth>(clock, browser);
        QSignalSpy* targets = l.targets.get();
        ASSERT_EQ(targets->count(), 1);
        QStringList ids;
        for (const FacebookTarget& t : targets->at(0).at(0).value<QList<FacebookTarget>>())
            ids << t.id;
        // Compared in order: the personal target first, then the groups as the answer listed them.
        EXPECT_EQ(ids, r.ids);
        EXPECT_EQ(l.p->selectedTarget().id, QStringLiteral("graph-user"));
        EXPECT_EQ(l.p->state(), LoggedIn);
        // Removes the link from the file and the store, so the next row logs in from a clean
        // start.
        l.p->logout();
    }
}

TEST(FacebookLogin, ExchangeAndProfileFailuresKeepNothing)
{
    GraphEnv& env = GraphEnv::get();
    const QString token = "/api/v1/facebook/oauth/token";
    // The exchange counts as successful only with error_code as the number 0. The string "0" and
    // the value 0.5 are refused although an access token comes along, so neither a text nor a
    // truncated fraction may pass. An error_msg becomes the error text, and without one it is
    // "Token exchange failed". A 0 without a token fails too.
    struct Row {
        QJsonObject maker;  // answer of the token path
        QJsonObject graph;
        const char* text;  // the start of the error text
    } rows[] = {
        {ok(QJsonObject{{"error_code", "0"}, {"access_token", "at-x"}}), {}, "Token exchange failed"},
        {ok(QJsonObject{{"error_code", 0.5}, {"error_msg", "half"}, {"access_token", "at-x"}}), {}, "half"},
        {ok(QJsonObject{{"error_code", 190}, {"error_msg", "Invalid code"}}), {}, "Invalid code"},
        {ok(QJsonObject{{"error_code", 0}}), {}, "No access token received from Facebook"},
        {QJsonObject{{"status", 502}, {"raw", ""}}, {}, "Failed to exchange code for token: "},
        {{}, {{"/v18.0/me", status(500)}}, "Failed to fetch user info: "},
        {{},
         {{"/v18.0/me", ok(QJsonObject{{"error", QJsonObject{{"message", "expired"}}}})}},
         "Failed to fetch user info: expired"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        env.reset(r.graph);
        // reset() has just emptied the maker script. Rows without a maker answer get the fake
        // cloud's normal exchange, so their failure comes from the profile request that follows
        // it.
        if (!r.maker.isEmpty())
            env.makerAnswers({{token, r.maker}});
        vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        vn::test::BrowserStub browser;
        FacebookLogin l = runLogin<FacebookOAuth>(clock, browser);
        ASSERT_EQ(l.failed->count(), 1);
        // Only the start is compared, because rows whose text ends in a colon and a space go on
        // with details of the network error.
        EXPECT_TRUE(l.failed->at(0).at(0).toString().startsWith(QLatin1String(r.text)))
            << l.failed->at(0).at(0).toString().toStdString();
        EXPECT_EQ(l.succeeded->count(), 0);
        EXPECT_EQ(l.p->state(), LoginFailed);
        // A login that did not complete keeps no link for the next run.
        FacebookOAuth next(nullptr, env.endpoints);
        EXPECT_EQ(next.state(), NotLoggedIn);
        // The state alone would not reveal a member left behind in the file, since a link without
        // its token may also load as not linked.
        EXPECT_FALSE(vn::test::readJsonFile(next.credentialsFilePath()).contains("facebook"));
    }
}

namespace {

// A linked Facebook account with a selected page, as a login leaves it.
std::unique_ptr<FacebookOAuth> linkedFacebook()
{
    // Stored before the object is built, because the object takes up the link when it is
    // constructed. An hour of validity is left, so the token does not count as expired. Writing
    // the link replaces the whole file, which gives each row of a table the same start.
    vn::test::restoreLink("facebook", OAuthCredentials{"at-user", {}, nowSecs() + 3600, "u-1", "U"});
    auto p = std::make_unique<FacebookOAuth>(nullptr, GraphEnv::get().endpoints);
    // The page's token differs from the user's "at-user", so a test can see which of the two was
    // sent.
    p->setSelectedTarget({Page, QStringLiteral("page-9"), QStringLiteral("P (Page)"), QStringLiteral("pt-9")});
    return p;
}

}  // namespace

TEST(FacebookLive, LiveVideoTable)
{
    GraphEnv& env = GraphEnv::get();
    const QString path = "/v18.0/page-9/live_videos";
    // The secure URL is preferred. An empty one falls back to stream_url, and if neither is there
    // the row expects a failure.
    struct Row {
        QJsonObject answer;
        const char* rtmpUrl;  // empty: a failure with the text in streamKey
        const char* streamKey;
    } rows[] = {
        {ok(QJsonObject{{"id", "lv"}, {"secure_stream_url", "rtmps://live.fb.vantrel.invalid/rtmp/FB-1?s_bl=1&a=b"}}),
         "rtmps://live.fb.vantrel.invalid:443/rtmp", "FB-1?s_bl=1&a=b"},
        {ok(QJsonObject{
             {"id", "lv"}, {"secure_stream_url", ""}, {"stream_url", "rtmp://live.fb.vantrel.invalid/rtmp/K"}}),
         "rtmp://live.fb.vantrel.invalid/rtmp", "K"},
        {ok(QJsonObject{{"id", "lv"}, {"secure_stream_url", "rtmps://live.fb.vantrel.invalid:8443/a/b/K"}}),
         "rtmps://live.fb.vantrel.invalid:8443/a/b", "K"},
        {ok(QJsonObject{{"id", "lv"}, {"secure_stream_url", "rtmps://live.fb.vantrel.invalid/rtmp/"}}),
         "rtmps://live.fb.vantrel.invalid/rtmp/", ""},
        {ok(QJsonObject{{"error", QJsonObject{{"message", "No permission"}}}}), "", "No permission"},
        {ok(QJsonObject{{"id", "lv"}}), "", "No stream URL returned from Facebook"},
        {status(500), "", "Failed to create live video: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.streamKey);
        env.reset({{path, r.answer}});
        // The POST answers come from the script too.
        auto p = linkedFacebook();
        // Collects both signals in one list, so that their order can be checked as well as their
        // arrival.
        QStringList order;
        QObject::connect(p.get(), &FacebookOAuth::liveVideoCreated, p.get(), [&](const QString&) {
            // Read inside the handler, to prove that the stream info is already on disk when
            // liveVideoCreated is emitted. Reading it after the wait could not show that.
            const QJsonObject saved = vn::test::readJsonFile(p->credentialsFilePath())
                                          .value("facebook")
                                          .toObject()
                                          .value("streamInfo")
                                          .toObject();
            order << "created:" + saved.value("rtmpUrl").toString();
        });
        QObject::connect(p.get(), &OAuthBase::streamInfoReady, p.get(),
                         [&](const StreamInfo& i) { order << "ready:" + i.rtmpUrl; });
        QSignalSpy liveFailed(p.get(), &FacebookOAuth::liveVideoFailed);
        QSignalSpy failed(p.get(), &OAuthBase::streamInfoFailed);
        p->fetchStreamInfo();
        ASSERT_TRUE(vn::test::waitUntil([&] { return !order.isEmpty() || failed.count() > 0; }, 20000));
        const auto posts = env.platforms.requests(path);
        ASSERT_EQ(posts.size(), 1);
        expectNoProblems(posts);
        EXPECT_EQ(formKeys(posts[0]), QStringList({"access_token", "status", "title"}));
        const QJsonObject form = posts[0].value("form").toObject();
        // The page's own token, not the user's.
        EXPECT_EQ(form.value("access_token").toString(), QStringLiteral("pt-9"));
        EXPECT_EQ(form.value("status").toString(), QStringLiteral("UNPUBLISHED"));
        EXPECT_EQ(form.value("title").toString(), QStringLiteral("VANTREL Studio Live Stream"));
        if (QByteArray(r.rtmpUrl).isEmpty()) {
            // A failure is announced twice: by Facebook's own signal and by the base class signal
            // that general listeners use.
            ASSERT_EQ(liveFailed.count(), 1);
            ASSERT_EQ(failed.count(), 1);
            EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QLatin1String(r.streamKey)));
            EXPECT_EQ(p->errorString(), failed.at(0).at(0).toString());
            continue;
        }
        EXPECT_EQ(order, QStringList({QStringLiteral("created:") + r.rtmpUrl, QStringLiteral("ready:") + r.rtmpUrl}));
        EXPECT_EQ(p->streamInfo().rtmpUrl, QString::fromLatin1(r.rtmpUrl));
        EXPECT_EQ(p->streamInfo().streamKey, QString::fromLatin1(r.streamKey));
        EXPECT_EQ(p->streamInfo().broadcastId, QStringLiteral("lv"));
    }
}

// An extension that fails leaves the old token in place and only moves the state to TokenExpired.
// One that succeeds replaces the user's token and also the copy held by the selected group.
TEST(FacebookLive, ExtensionGoesThroughTheMakerServer)
{
    GraphEnv& env = GraphEnv::get();
    const QString refresh = "/api/v1/facebook/oauth/refresh";
    // An empty answer leaves the fake cloud's normal reply in force, which extends the token. The
    // row with error_code 0 carries no token and therefore has to count as a failure.
    struct Row {
        QJsonObject answer;
        OAuthState state;
        const char* token;
    } rows[] = {
        {{}, LoggedIn, "at-facebook-extended"},
        {ok(QJsonObject{{"error_code", 100}, {"error_msg", "Session expired"}}), TokenExpired, "at-user"},
        {ok(QJsonObject{{"error_code", 0}}), TokenExpired, "at-user"},
        {status(500), TokenExpired, "at-user"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.token);
        env.reset();
        if (!r.answer.isEmpty())
            env.makerAnswers({{refresh, r.answer}});
        vn::test::LogCapture log;
        // 100 seconds remain, so the link still loads as valid. The extension is started by the
        // explicit call below.
        vn::test::restoreLink("facebook", OAuthCredentials{"at-user", {}, nowSecs() + 100, "u-1", "U"});
        FacebookOAuth p(nullptr, env.endpoints);
        // A group has no token of its own and holds the user's. If the extension missed this copy,
        // the group would go on posting with the old one.
        p.setSelectedTarget({Group, QStringLiteral("g-1"), QStringLiteral("G (Group)"), QStringLiteral("at-user")});
        QSignalSpy done(&p, &OAuthBase::tokenRefreshed);
        QSignalSpy failed(&p, &OAuthBase::tokenRefreshFailed);
        p.refreshToken();
        // Waits for either signal, so that failure rows end as soon as the failure is known.
        ASSERT_TRUE(vn::test::waitUntil([&] { return done.count() + failed.count() > 0; }, 20000));
        const auto requests = env.makerRequests(refresh);
        ASSERT_EQ(requests.size(), 1);
        expectNoProblems(requests);
        EXPECT_EQ(requests[0].value("body").toObject().value("access_token").toString(), QStringLiteral("at-user"));
        EXPECT_EQ(p.state(), r.state);
        EXPECT_EQ(p.credentials().accessToken, QString::fromLatin1(r.token));
        EXPECT_EQ(p.selectedTarget().accessToken, QString::fromLatin1(r.token))
            << "a group posts with the user's token";
        // Both the old and the new token are searched for, in failure rows too.
        expectNoSecrets(log, p.credentialsFilePath(), {"at-user", "at-facebook-extended"});
        p.logout();
    }
}

namespace {

// The list answer with one video.
QJsonObject videos(const QString& streamUrl)
{
    // The id "igv-1" comes back as StreamInfo::broadcastId in the login test.
    return ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "igv-1"}, {"stream_url", streamUrl}}}}});
}

}  // namespace

namespace {

// A linked Instagram account whose business account an earlier run found.
void linkInstagram(const QString& accountId, const QString& token = QStringLiteral("at-user"))
{
    // The same token is stored as access and refresh token. After a real login they differ: the
    // page's token is the access token and the user's is kept as the refresh token. An empty token
    // leaves no refresh token in the store.
    vn::test::restoreLink("instagram", OAuthCredentials{token, token, nowSecs() + 3600, "ig-user", "U"});
    const QString path = FileStoreManager::getConfigPath() + QStringLiteral("platform_auth.json");
    // restoreLink writes only the common members and replaces the file, so the account id has to
    // be merged in afterwards, next to what is already there.
    QJsonObject top = vn::test::readJsonFile(path);
    QJsonObject member = top.value("instagram").toObject();
    member.insert("instagramAccountId", accountId);
    top.insert("instagram", member);
    vn::test::writeFile(path, QJsonDocument(top).toJson());
}

void forgetInstagram()
{
    // Loads whatever link is stored and logs it out, so that file and store are cleared by the
    // platform's own code. Run before a login as well, because a failed ASSERT leaves a test
    // before its closing logout.
    InstagramOAuth(nullptr, GraphEnv::get().endpoints).logout();
}

}  // namespace

// The login goes from the code exchange to the profile, the page list, the page's business account
// and the live video. The exchange yields at-instagram. Once page-1 leads to ig-account, that
// page's pt-page-1 becomes the access token and at-instagram moves to refreshToken.
TEST(InstagramLogin, FindsTheBusinessAccountThroughTheFirstPage)
{
    GraphEnv& env = GraphEnv::get();
    forgetInstagram();
    // The key names no method, so it answers the POST that creates the video as well as the GET
    // that lists it. The creation step accepts the list because it holds no error.
    env.reset({{"/v18.0/ig-account/live_videos", videos("rtmp://ig.vantrel.invalid:1935/live/ig-key?x=1")}});
    vn::test::LogCapture log;
    vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    vn::test::BrowserStub browser;
    InstagramLogin l = runLogin<InstagramOAuth>(clock, browser);
    ASSERT_EQ(l.failed->count(), 0) << l.failed->at(0).at(0).toString().toStdString();
    ASSERT_EQ(l.streamFailed->count(), 0) << l.streamFailed->at(0).at(0).toString().toStdString();
    EXPECT_EQ(l.succeeded->count(), 1);
    ASSERT_EQ(l.ready->count(), 1);
    EXPECT_EQ(l.p->state(), LoggedIn);
    EXPECT_EQ(l.p->instagramAccountId(), QStringLiteral("ig-account"));
    EXPECT_EQ(l.p->credentials().accessToken, QStringLiteral("pt-page-1")) << "the page's token replaces the user's";
    EXPECT_EQ(l.p->credentials().refreshToken, QStringLiteral("at-instagram"));
    EXPECT_EQ(l.p->credentials().userId, QStringLiteral("ig-user"));
    EXPECT_EQ(l.p->credentials().userName, QStringLiteral("Graph User"));
    // The page's token takes over the expiry of the user's token, 60 days from the exchange.
    EXPECT_EQ(l.p->credentials().expiresAt, clock.nowMs() / 1000 + 5184000);
    const StreamInfo info = l.ready->at(0).at(0).value<StreamInfo>();
    // Split at the last slash as for Facebook: the given port stays with the server, and the query
    // x=1 stays with the key.
    EXPECT_EQ(info.rtmpUrl, QStringLiteral("rtmp://ig.vantrel.invalid:1935/live"));
    EXPECT_EQ(info.streamKey, QStringLiteral("ig-key?x=1"));
    EXPECT_EQ(info.broadcastId, QStringLiteral("igv-1"));

    ASSERT_EQ(browser.opened.size(), 1);
    const QUrlQuery q(browser.opened[0]);
    EXPECT_EQ(q.queryItemValue("client_id"), QStringLiteral("ig-app"));
    EXPECT_EQ(q.queryItemValue("scope"), InstagramOAuth::scope());
    expectNoProblems(env.platforms.requests());
    const auto token = env.platforms.requests("/authuser/api/instagram/token/");
    ASSERT_EQ(token.size(), 1);
    // The relay gets just the code and the redirect address. An app secret in this form would fail
    // the comparison.
    EXPECT_EQ(formKeys(token[0]), QStringList({"code", "redirect_uri"}));
    const auto page = env.platforms.requests("/v18.0/page-1");
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].value("token").toString(), QStringLiteral("pt-page-1"));
    const auto live = env.platforms.requests("/v18.0/ig-account/live_videos");
    // Two requests on one path, and their order matters: the POST creates the live video, then the
    // GET reads its push URL.
    ASSERT_EQ(live.size(), 2);
    EXPECT_EQ(live[0].value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(formKeys(live[0]), QStringList({"access_token"}));
    EXPECT_EQ(live[0].value("form").toObject().value("access_token").toString(), QStringLiteral("pt-page-1"));
    EXPECT_EQ(live[1].value("token").toString(), QStringLiteral("pt-page-1"));
    // The stream key counts as a secret too, so it may appear in neither the links file nor the
    // log.
    expectNoSecrets(log, l.p->credentialsFilePath(), {"at-instagram", "pt-page-1", "ig-key", "ig-secret"});

    // A new run keeps the business account.
    l.p.reset();
    env.platforms.clearRequests();
    InstagramOAuth again(nullptr, env.endpoints);
    // Known as soon as the object is built, so it comes from the saved link and not from a new
    // page lookup.
    EXPECT_EQ(again.instagramAccountId(), QStringLiteral("ig-account"));
    QSignalSpy ready(&again, &OAuthBase::streamInfoReady);
    again.fetchStreamInfo();
    ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0; }, 20000));
    again.logout();
}

// Tells apart where the business account may come from. An id in the exchange answer is used
// directly. Otherwise the first page decides, even if a later one would have an account.
TEST(InstagramLogin, AccountOfTheExchangeOrOnlyTheFirstPage)
{
    GraphEnv& env = GraphEnv::get();
    const QJsonObject direct = ok(QJsonObject{{"message", "success"},
                                              {"data", QJsonObject{{"access_token", "at-instagram"},
                                                                   {"user_id", "ig-user"},
                                                                   {"instagram_account_id", "ig-direct"}}}});
    // Only page-b has a business account in the script. It must not be asked, so the login ends
    // without an account.
    const QJsonObject twoPages =
        ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "page-a"}, {"access_token", "pt-a"}},
                                           QJsonObject{{"id", "page-b"}, {"access_token", "pt-b"}}}}});
    struct Row {
        const char* name;
        QJsonObject script;
        // Empty for the rows that end without a business account. The loop takes that as the sign
        // to expect a stream failure.
        const char* accountId;
        const char* token;
        // How often the page list is requested: 0 if the exchange already named the account.
        int pageLookups;
    } rows[] = {
        {"from the exchange",
         {{"/authuser/api/instagram/token/", direct},
          {"/v18.0/ig-direct/live_videos", videos("rtmp://ig.vantrel.invalid/live/k")}},
         "ig-direct",
         "at-instagram",
         0},
        {"first page only",
         {{"/v18.0/me/accounts", twoPages},
          {"/v18.0/page-a", ok(QJsonObject{})},
          {"/v18.0/page-b", ok(QJsonObject{{"instagram_business_account", QJsonObject{{"id", "ig-b"}}}})}},
         "",
         "at-instagram",
         1},
        {"no page", {{"/v18.0/me/accounts", ok(QJsonObject{{"data", QJsonArray{}}})}}, "", "at-instagram", 1},
        {"pages fail", {{"/v18.0/me/accounts", status(500)}}, "", "at-instagram", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        forgetInstagram();
        env.reset(r.script);
        vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        vn::test::BrowserStub browser;
        InstagramLogin l = runLogin<InstagramOAuth>(clock, browser);
        ASSERT_EQ(l.failed->count(), 0);
        // A missing business account does not undo the login. The account stays linked, and the
        // failure shows only in the stream set-up.
        EXPECT_EQ(l.succeeded->count(), 1);
        EXPECT_EQ(l.p->state(), LoggedIn);
        EXPECT_EQ(l.p->instagramAccountId(), QString::fromLatin1(r.accountId));
        // The page's token takes over only together with an account found through that page. In
        // these rows the user's token stays.
        EXPECT_EQ(l.p->credentials().accessToken, QString::fromLatin1(r.token));
        EXPECT_EQ(env.platforms.requests("/v18.0/me/accounts").size(), r.pageLookups);
        EXPECT_TRUE(env.platforms.requests("/v18.0/page-b").isEmpty());
        if (QByteArray(r.accountId).isEmpty()) {
            ASSERT_EQ(l.streamFailed->count(), 1);
            EXPECT_EQ(
                l.streamFailed->at(0).at(0).toString(),
                QStringLiteral(
                    "Instagram Business Account not found. Please link your Instagram account to a Facebook Page."));
        } else {
            EXPECT_EQ(l.ready->count(), 1);
        }
        l.p->logout();
    }
}

// The relay's message has to be "success" in lower case: "Success" is refused although a token
// comes with it. The error text is taken from error.message or from description, and a fixed text
// is used when neither is given.
TEST(InstagramLogin, ExchangeAndProfileFailures)
{
    GraphEnv& env = GraphEnv::get();
    const QString token = "/authuser/api/instagram/token/";
    struct Row {
        QJsonObject script;
        const char* text;
    } rows[] = {
        {{{token, ok(QJsonObject{{"message", "Success"}, {"data", QJsonObject{{"access_token", "at"}}}})}},
         "Token exchange failed"},
        {{{token, ok(QJsonObject{{"error", QJsonObject{{"message", "bad code"}}}})}}, "bad code"},
        {{{token, ok(QJsonObject{{"message", "fail"}, {"description", "denied"}})}}, "denied"},
        {{{token, ok(QJsonObject{{"message", "success"}, {"data", QJsonObject{}}})}},
         "No access token received from Instagram"},
        {{{token, status(500)}}, "Failed to exchange code for token: "},
        {{{"/v18.0/me", ok(QJsonObject{{"error", QJsonObject{{"message", "expired"}}}})}},
         "Failed to fetch user info: expired"},
        {{{"/v18.0/me", status(500)}}, "Failed to fetch user info: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        forgetInstagram();
        // Each row scripts a single path, so the other steps run on the fake's own answers and the
        // failure can be put down to that one step.
        env.reset(r.script);
        vn::ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        vn::test::BrowserStub browser;
        InstagramLogin l = runLogin<InstagramOAuth>(clock, browser);
        ASSERT_EQ(l.failed->count(), 1);
        EXPECT_TRUE(l.failed->at(0).at(0).toString().startsWith(QLatin1String(r.text)))
            << l.failed->at(0).at(0).toString().toStdString();
        EXPECT_EQ(l.p->state(), LoginFailed);
        // A fresh object shows what was stored. The state of the failed object would not tell.
        InstagramOAuth next(nullptr, env.endpoints);
        EXPECT_EQ(next.state(), NotLoggedIn) << "a login that did not complete keeps no link";
    }
}

// The set-up has two steps on one path, a POST that creates the video and a GET that lists it.
// Each has its own wording for an HTTP failure and for an error without a message, so the text
// tells which step failed.
TEST(InstagramLive, StreamFailureTable)
{
    GraphEnv& env = GraphEnv::get();
    const QString list = "/v18.0/ig-9/live_videos";
    // An error object with an empty message has to be taken as an error still, and to give a
    // readable text in place of the empty one.
    const QJsonObject errorEmpty = ok(QJsonObject{{"error", QJsonObject{{"message", ""}}}});
    struct Row {
        QJsonObject script;
        const char* text;
    } rows[] = {
        {{{"POST " + list, status(500)}}, "Failed to create live video: "},
        {{{"POST " + list, ok(QJsonObject{{"error", QJsonObject{{"message", "no live"}}}})}}, "no live"},
        {{{"POST " + list, errorEmpty}},
         "Failed to create live video. Please ensure you have live streaming permission."},
        {{{list, status(500)}}, "Failed to fetch stream info: "},
        {{{list, errorEmpty}}, "Failed to get stream info. Please ensure you have live streaming permission."},
        {{{list, ok(QJsonObject{{"data", QJsonArray{}}})}}, "No live video found. Please create a live video first."},
        {{{list, ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "v"}}}}})}},
         "No push URL returned from Instagram"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        QJsonObject script = r.script;
        // A plain path would answer the POST too. Rows aimed at the list need a POST that succeeds
        // first, or they would fail one step too early.
        if (!script.contains("POST " + list))
            script.insert("POST " + list, ok(QJsonObject{{"id", "v"}}));
        env.reset(script);
        // With the account id already in the link no page lookup is needed, so the row's failure
        // can come only from the live video requests.
        linkInstagram(QStringLiteral("ig-9"));
        InstagramOAuth p(nullptr, env.endpoints);
        ASSERT_EQ(p.state(), LoggedIn);
        QSignalSpy failed(&p, &OAuthBase::streamInfoFailed);
        p.fetchStreamInfo();
        ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() > 0; }, 20000));
        EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QLatin1String(r.text)))
            << failed.at(0).at(0).toString().toStdString();
        EXPECT_EQ(p.errorString(), failed.at(0).at(0).toString());
        // A failed stream set-up must not cost the user the login.
        EXPECT_EQ(p.state(), LoggedIn);
        expectNoProblems(env.platforms.requests());
    }
}

TEST(InstagramLive, ExtensionTable)
{
    GraphEnv& env = GraphEnv::get();
    const QString path = "/v18.0/oauth/access_token";
    struct Row {
        // "+" and "/" have to survive the query string. An unescaped "+" may be read as a space,
        // and the comparison of fb_exchange_token below would then fail.
        const char* token;  // the held access token
        QJsonObject answer;
        OAuthState state;
        const char* result;  // the error text, or the new token
        int requests;
    } rows[] = {
        {"at+user/1", {}, LoggedIn, "at-extended", 1},
        {"at-user", ok(QJsonObject{{"error", QJsonObject{{"message", "bad"}}}}), TokenExpired,
         "Token refresh failed: bad", 1},
        {"at-user", ok(QJsonObject{{"expires_in", 10}}), TokenExpired,
         "Token refresh failed: the reply holds no access token", 1},
        {"at-user", status(500), TokenExpired, "Token refresh failed: ", 1},
        {"", {}, LoggedIn, "No access token available", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.result);
        env.reset(r.answer.isEmpty() ? QJsonObject{} : QJsonObject{{path, r.answer}});
        vn::test::LogCapture log;
        linkInstagram(QStringLiteral("ig-9"), QString::fromLatin1(r.token));
        InstagramOAuth p(nullptr, env.endpoints);
        if (QByteArray(r.token).isEmpty()) {
            // A link without a token loads as no link: give the object one to refresh.
            EXPECT_EQ(p.state(), NotLoggedIn);
        }
        QSignalSpy done(&p, &OAuthBase::tokenRefreshed);
        QSignalSpy failed(&p, &OAuthBase::tokenRefreshFailed);
        p.refreshToken();
        // A refusal for want of a token may already be there when refreshToken() returns. The wait
        // covers that case as well as an answer from the network.
        ASSERT_TRUE(vn::test::waitUntil([&] { return done.count() + failed.count() > 0; }, 20000));
        const auto requests = env.platforms.requests(path);
        ASSERT_EQ(requests.size(), r.requests);
        // The row without a token sends nothing, so there are no parameters to look at, and its
        // state column is not compared.
        if (r.requests) {
            expectNoProblems(requests);
            const QJsonObject params = requests[0].value("params").toObject();
            EXPECT_EQ(params.value("client_id").toString(), QStringLiteral("ig-app"));
            EXPECT_EQ(params.value("client_secret").toString(), QStringLiteral("ig-secret"));
            EXPECT_EQ(params.value("fb_exchange_token").toString(), QString::fromLatin1(r.token));
            EXPECT_EQ(p.state(), r.state);
        }
        if (done.count()) {
            EXPECT_EQ(p.credentials().accessToken, QString::fromLatin1(r.result));
            // After an extension both fields hold the new token, unlike after a login, where
            // access and refresh token differ.
            EXPECT_EQ(p.credentials().refreshToken, QString::fromLatin1(r.result));
        } else {
            EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QLatin1String(r.result)))
                << failed.at(0).at(0).toString().toStdString();
        }
        expectNoSecrets(log, p.credentialsFilePath(), {"ig-secret", "at-extended"});
    }
}

// Runs the whole way from a platform's answer to a recorded video. The fake hands out an address
// on the private nginx, the platform splits it into server and key, and ffmpeg pushes to the two
// joined again with a slash.
TEST(GraphRtmp, FacebookAndInstagramTargetsPublishAsServerSlashKey)
{
    using vn::test::RtmpServer;
    VN_REQUIRE_OR_SKIP(RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    GraphEnv& env = GraphEnv::get();
    RtmpServer rtmp;
    ASSERT_TRUE(rtmp.start());
    const QString base = QStringLiteral("rtmp://127.0.0.1:%1").arg(rtmp.port());
    for (const bool facebook : {true, false}) {
        SCOPED_TRACE(facebook ? "Facebook" : "Instagram");
        std::unique_ptr<OAuthBase> p;
        if (facebook) {
            // The key carries a query, yet the recording is looked up below as plain "fb-key",
            // because the RTMP module keeps the query apart from the stream name.
            env.reset({{"/v18.0/page-9/live_videos",
                        ok(QJsonObject{{"id", "lv"}, {"stream_url", base + "/live/fb-key?s_bl=1"}})}});
            p = linkedFacebook();
        } else {
            env.reset({{"/v18.0/ig-9/live_videos", videos(base + "/app/ig-key")}});
            linkInstagram(QStringLiteral("ig-9"));
            p = std::make_unique<InstagramOAuth>(nullptr, env.endpoints);
        }
        QSignalSpy ready(p.get(), &OAuthBase::streamInfoReady);
        p->fetchStreamInfo();
        ASSERT_TRUE(vn::test::waitUntil([&] { return ready.count() > 0; }, 20000));
        const StreamInfo info = ready.at(0).at(0).value<StreamInfo>();
        // For Facebook the base address, "/live", a slash and "fb-key?s_bl=1" have to give back
        // exactly the URL the platform returned.
        const QString target = info.rtmpUrl + QLatin1Char('/') + info.streamKey;
        // Not 0, so that an ffmpeg that could not be started does not pass as a success.
        int code = -1;
        // One second of generated test picture, sent at its natural speed (-re) as a live source
        // would be.
        vn::test::runProgram(QStringLiteral("/usr/bin/ffmpeg"),
                             {"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                              "testsrc2=size=320x240:rate=25", "-t", "1", "-c:v", "libx264", "-preset", "ultrafast",
                              "-f", "flv", target},
                             &code);
        EXPECT_EQ(code, 0) << target.toStdString();
        const QString file = facebook ? rtmp.recording("live", "fb-key") : rtmp.recording("app", "ig-key");
        QString codec;
        // nginx may still be finishing the file when ffmpeg has ended. Until it is readable,
        // ffprobe prints no codec name and the loop tries again. Its exit code is not looked at,
        // so an early try does not fail the test.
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
        p->logout();
    }
}
