// Runs the program (under Xvfb) in a private home: the session step comes right after
// the regions; with a refresh token in the Secret Service (run inside
// with_secret_service.sh) and the fake cloud, the program restores the session.
#include "FakeCloud.h"
#include "TokenStorage.h"
#include "VnProgramRun.h"
#include "VnSecureStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ks = vn::os::keychain;

namespace {

class AuthStartupProcess : public ::testing::Test {
protected:
    bool runUntil(const QByteArray& needle) { return run_.start() && run_.waitForOutput(needle, 60000); }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

TEST_F(AuthStartupProcess, NoStoredTokenAfterTheRegions)
{
    home_.setScenario("gimbal-camera");  // the in-memory secure store: empty
    ASSERT_TRUE(runUntil("[AuthManager] no stored token, state -> LoggedOut")) << run_.output().toStdString();
    const qsizetype region = run_.output().indexOf("[RegionManager] initialized");
    ASSERT_GE(region, 0);
    EXPECT_LT(region, run_.output().indexOf("[AuthManager]")) << "the session step follows the regions";
    EXPECT_TRUE(run_.output().contains("[AuthManager] state: 0 -> 1"));
}

TEST_F(AuthStartupProcess, StoredTokenIsRestoredAtTheFakeCloud)
{
    VN_REQUIRE_OR_SKIP(qgetenv("VN_SECRET_SERVICE") == "1",
                       "a Secret Service (dbus-run-session, gnome-keyring-daemon)");
    vn::test::FakeCloud cloud;
    ASSERT_TRUE(cloud.isRunning()) << cloud.error().toStdString();
    cloud.setScript(QJsonObject{
        {"rpc", QJsonObject{{"user.refreshUserToken",
                             QJsonObject{{"reply", QJsonObject{{"msg", "UserProto.RefreshUserTokenResp"},
                                                               {"values", QJsonObject{{"token", "tok-2"}}}}}}}}}});
    // The program's configuration folder in the private home: the fake for both regions.
    const QString configDir = home_.appDataDir();
    ASSERT_TRUE(QDir().mkpath(configDir));
    QFile settings(configDir + "/cloud.json");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{"globalApiHost", cloud.origin()},
                                             {"domesticApiHost", cloud.origin()},
                                             {"extraCaFile", cloud.caFile()}})
                       .toJson());
    settings.close();
    auto store = ks::makeSecretServiceStore(10000);
    ASSERT_EQ(ks::saveItem(*store, TokenStorage::keychainService(), TokenStorage::keychainAccount(), "tok-stored"),
              ks::StoreStatus::Ok);

    // The Linux backends (no VN_SIMULATE), so that the program reads the Secret Service.
    home_.setScenario({});
    ASSERT_TRUE(runUntil("[AuthManager] session restored successfully")) << run_.output().toStdString();
    const auto reqs = cloud.requests();
    ASSERT_GE(reqs.size(), 1);
    EXPECT_EQ(reqs.first().value("method").toString(), "user.refreshUserToken");
    EXPECT_EQ(reqs.first().value("envelope").toObject().value("user_token").toString(), "tok-stored");
    EXPECT_FALSE(run_.output().contains("tok-stored")) << "no token in the log";
    EXPECT_FALSE(run_.output().contains("tok-2"));
}
