// Runs the program (under Xvfb) in a private home: the session step comes right after
// the regions; with a refresh token in the Secret Service (run inside
// with_secret_service.sh) and the fake cloud, the program restores the session.
#include "FakeCloud.h"
#include "TokenStorage.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace ks = vn::os::keychain;

namespace {

class AuthStartupProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
    }
    void TearDown() override
    {
        if (p_ && p_->state() != QProcess::NotRunning) {
            p_->terminate();
            if (!p_->waitForFinished(15000))
                p_->kill();
            p_->waitForFinished(5000);
        }
    }

    bool runUntil(const QByteArray& needle)
    {
        p_ = std::make_unique<QProcess>();
        p_->setProcessEnvironment(env_);
        p_->setProcessChannelMode(QProcess::MergedChannels);
        p_->start(VN_APP_BINARY, {});
        return vn::test::waitUntil(
                   [&] {
                       out_ += p_->readAll();
                       return out_.contains(needle) || p_->state() == QProcess::NotRunning;
                   },
                   60000) &&
               out_.contains(needle);
    }

    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> p_;
    QByteArray out_;
};

}  // namespace

TEST_F(AuthStartupProcess, NoStoredTokenAfterTheRegions)
{
    env_.insert("VN_SIMULATE", "gimbal-camera");  // the in-memory secure store: empty
    ASSERT_TRUE(runUntil("[AuthManager] no stored token, state -> LoggedOut")) << out_.toStdString();
    const qsizetype region = out_.indexOf("[RegionManager] initialized");
    ASSERT_GE(region, 0);
    EXPECT_LT(region, out_.indexOf("[AuthManager]")) << "the session step follows the regions";
    EXPECT_TRUE(out_.contains("[AuthManager] state: 0 -> 1"));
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
    const QString configDir = home_.dataHome() + "/VANTREL STUDIO";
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
    env_.remove("VN_SIMULATE");
    ASSERT_TRUE(runUntil("[AuthManager] session restored successfully")) << out_.toStdString();
    const auto reqs = cloud.requests();
    ASSERT_GE(reqs.size(), 1);
    EXPECT_EQ(reqs.first().value("method").toString(), "user.refreshUserToken");
    EXPECT_EQ(reqs.first().value("envelope").toObject().value("user_token").toString(), "tok-stored");
    EXPECT_FALSE(out_.contains("tok-stored")) << "no token in the log";
    EXPECT_FALSE(out_.contains("tok-2"));
}
