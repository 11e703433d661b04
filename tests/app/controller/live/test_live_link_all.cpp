// Run by with_secret_service.sh: the program's platform manager links all nine platforms
// against the fakes with the Secret Service as its store; a new process then finds every
// link in storage.
#include "FakePlatforms.h"
#include "LiveCloudSupport.h"
#include "LiveEndpoints.h"
#include "LivePlatformManager.h"
#include "LiveTestSupport.h"
#include "OAuthBase.h"
#include "ThirdPartyKeyService.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace LivePlatform;
using vn::test::AuthCloud;
namespace ks = vn::os::keychain;

namespace {

// Links nine platforms in one run and then checks the result from a second process. Scripted
// answers, app credentials in the secret store and a hosts file pointing at the fake origin are
// all set up before the manager is built. The manager then logs in one platform at a time, and its
// links file and the captured log are searched for secrets. Once the manager is gone, a child
// program prints the links it finds, and the names in its output must be the ones the scripts gave
// out.
QJsonObject ok(const QJsonValue& json)
{
    return QJsonObject{{"json", json}};
}

// The user lookups of the members that answer from scripts.
QJsonObject userScript()
{
    // The nickname sits one level down, under data, beside a message field. The Douyin line
    // expected at the end takes its "DY Name" from here.
    const QJsonObject success{{"message", "success"}, {"data", QJsonObject{{"nickname", "DY Name"}}}};
    // Keyed by request path alone. All hosts share one origin in this test, so the path is what
    // tells one platform's lookup from another's, and two platforms with the same path would
    // collide.
    return QJsonObject{
        {"/oauth2/v2/userinfo", ok(QJsonObject{{"id", "yt-user"}, {"name", "YT Name"}})},
        {"/helix/users",
         ok(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "4242"}, {"display_name", "TW Name"}}}}})},
        {"/openplatform/getuserinfo", ok(QJsonObject{{"userId", "tr-1"}, {"nickName", "TR Name"}})},
        {"/oauth/userinfo/", ok(success)},
        {"/v2/user/info/", ok(QJsonObject{{"data", QJsonObject{{"user", QJsonObject{{"display_name", "TT Name"}}}}},
                                          {"error", QJsonObject{{"code", "ok"}}}})},
        {"/2/users/me", ok(QJsonObject{{"data", QJsonObject{{"id", "x-1"}, {"name", "X Name"}}}})},
        {"/openapi/user_info", ok(QJsonObject{{"user_info", QJsonObject{{"name", "KS Name"}}}})},
    };
}

}  // namespace

TEST(LiveLinkAll, NinePlatformsLinkAndANewProcessFindsThem)
{
    VN_REQUIRE_OR_SKIP(qgetenv("VN_SECRET_SERVICE") == "1",
                       "a Secret Service (dbus-run-session, gnome-keyring-daemon)");
    AuthCloud::get();
    vn::test::FakePlatforms platforms;
    ASSERT_TRUE(platforms.isRunning());
    platforms.trust();
    // The call hands back the store that was active before, which is kept so that the last line of
    // the test can put it back.
    auto previous = ks::setSecureStore(ks::makeSecretServiceStore(10000));
    auto store = ks::secureStore();
    const QString service = OAuthBase::secretService();
    ks::saveItem(*store, ThirdPartyKeyService::keyService(), ThirdPartyKeyService::keyAccount(),
                 vn::test::kLiveKeyText);
    // A credential that could not be stored ends the test here, instead of showing up later as a
    // login that fails for no visible reason.
    for (const auto& [account, value] : {std::pair{"trovo.clientId", "trovo-id"},
                                         {"trovo.clientSecret", "trovo-secret"},
                                         {"douyin.clientId", "dy-client"},
                                         {"tiktok.clientKey", "tt-client"},
                                         {"tiktok.clientSecret", "tt-secret"},
                                         {"twitter.clientId", "x-id"},
                                         {"twitter.clientSecret", "x-secret"},
                                         {"facebook.clientId", "fb-client"},
                                         {"instagram.appId", "ig-app"},
                                         {"instagram.appSecret", "ig-secret"}})
        ASSERT_EQ(ks::saveItem(*store, service, QString::fromLatin1(account), value), ks::StoreStatus::Ok);
    AuthCloud::get().answer({{"user.getThirdPartyKey", vn::test::appCredentialsAnswer()}});
    platforms.setScript(userScript());

    // Every host at the fakes, as a user's settings file would say.
    const QString o = platforms.origin();
    // Each key gets the same origin, so a host missing from this list would not be redirected by
    // the file.
    QJsonObject hosts;
    for (const char* key :
         {"googleAuthOrigin", "googleTokenOrigin", "googleApiOrigin", "twitchIdOrigin", "twitchApiOrigin",
          "twitchIngestOrigin", "trovoLoginOrigin", "trovoApiOrigin", "relayOrigin", "kuaishouRelayOrigin",
          "douyinOpenOrigin", "tiktokAuthOrigin", "tiktokApiOrigin", "twitterAuthOrigin", "twitterApiOrigin",
          "kuaishouOpenOrigin", "facebookDialogOrigin", "graphApiOrigin"})
        hosts.insert(QLatin1String(key), o);
    vn::test::writeFile(LiveEndpoints::filePath(), QJsonDocument(hosts).toJson());

    // Capturing starts before the manager exists, so the search for secrets also covers what is
    // logged while it is built.
    vn::test::LogCapture log;
    vn::test::BrowserStub browser;
    {
        LivePlatformManager manager;
        QSignalSpy in(&manager, &LivePlatformService::sigPlatformLoggedIn);
        QSignalSpy failed(&manager, &LivePlatformService::sigPlatformLoginFailed);
        const QStringList names = manager.supportedPlatforms();
        ASSERT_EQ(names.size(), 9);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            // The spy keeps counting over all nine logins, so success means one more signal than
            // before this login, not a count of one.
            const qsizetype before = in.count();
            manager.login(name);
            // A failure also ends the wait, so a refused login is reported at once instead of
            // using up the whole timeout.
            ASSERT_TRUE(vn::test::waitUntil([&] { return in.count() > before || failed.count() > 0; }, 90000));
            // The message reads the first recorded failure. It is evaluated only when the
            // assertion fails, so at(0) is not reached on an empty spy.
            ASSERT_EQ(failed.count(), 0) << failed.at(0).at(1).toString().toStdString();
            EXPECT_EQ(in.last().at(0).toString(), name);
            EXPECT_TRUE(manager.isLoggedIn(name));
        }
        // Six values are listed here and the loop adds an access and a refresh token for four more
        // platforms, for example "at-douyin" and "rt-douyin", which makes fourteen.
        QStringList secrets{"at-granted", "rt-granted", "at-facebook", "at-instagram", "pt-page-1", "ig-secret"};
        for (const char* m : {"douyin", "tiktok", "twitter", "kuaishou"})
            secrets << QStringLiteral("at-") + m << QStringLiteral("rt-") + m;
        // Read while the manager is still alive, so the links must already be on disk after the
        // logins and not only once it is destroyed.
        QFile f(FileStoreManager::getConfigPath() + QStringLiteral("platform_auth.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        for (const QString& s : secrets) {
            EXPECT_FALSE(file.contains(s.toUtf8())) << "secret in the links file: " << s.toStdString();
            for (const QString& line : log.messages())
                EXPECT_FALSE(line.contains(s)) << "secret in log: " << line.toStdString();
        }
    }

    // A new process: the links come from the file and the Secret Service.
    int code = -1;
    // The manager's scope has closed by now, so the child shares no live object with it. The code
    // starts at -1, so a run that never sets it fails the check for 0.
    const QByteArray out = vn::test::runProgram(QStringLiteral(VN_LINK_CHECK), {}, &code);
    EXPECT_EQ(code, 0);
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Compared as a list, so the order counts too. Facebook and Instagram show "Graph User", a
    // name that does not come from userScript().
    EXPECT_EQ(lines, QStringList({"YouTube 1 YT Name", "Twitch 1 TW Name", "Facebook 1 Graph User",
                                  "Kuaishou 1 KS Name", "Douyin 1 DY Name", "TikTok 1 TT Name",
                                  "Instagram 1 Graph User", "Twitter 1 X Name", "Trovo 1 TR Name"}))
        << out.toStdString();
    ks::setSecureStore(previous);
}
