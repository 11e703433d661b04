// A session that survives a restart of the manager, its token kept by the Secret
// Service (run inside with_secret_service.sh) and read back with secret-tool.
#include "AuthCloudFixture.h"
#include "AuthManager.h"
#include "TokenStorage.h"

#include <QProcess>
#include <QSignalSpy>

namespace ks = vn::os::keychain;
using vn::test::AuthCloud;

namespace {

// Reads the token with an outside tool, so the check does not depend on the code that wrote it.
// The result is empty when no such item exists.
QByteArray secretToolLookup()
{
    QProcess p;
    // QtKeychain's attributes: "server" is the service, "user" the account; data as Base64.
    p.start("secret-tool",
            {"lookup", "server", TokenStorage::keychainService(), "user", TokenStorage::keychainAccount()});
    p.waitForFinished(10000);
    return QByteArray::fromBase64(p.readAllStandardOutput().trimmed());
}

}  // namespace

TEST(AuthRestart, StoredTokenRestoresTheSessionAfterARestart)
{
    VN_REQUIRE_OR_SKIP(qgetenv("VN_SECRET_SERVICE") == "1",
                       "a Secret Service (dbus-run-session, gnome-keyring-daemon)");
    AuthCloud& cloud = AuthCloud::get();
    ASSERT_TRUE(cloud.fake().isRunning()) << cloud.fake().error().toStdString();
    ks::setSecureStore(ks::makeSecretServiceStore(10000));
    // Both managers run on real time here. Two hours are far beyond the renewal lead of 300 s, so
    // the restore sends the only renewal.
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 7200;
    cloud.answer(
        {{"login.loginWithPhonePwd",
          AuthCloud::reply("LoginProto.LoginResp", {{"user", QJsonObject{{"userId", 77},
                                                                         {"token", "tok-ßecret-1"},
                                                                         {"expiresTs", QString::number(expires)}}}})},
         {"user.refreshUserToken", AuthCloud::reply("UserProto.RefreshUserTokenResp",
                                                    {{"token", "tok-2"}, {"expiresTs", QString::number(expires)}})}});
    {
        // The block ends the first manager without a logout, which leaves its token and cached
        // user for the second.
        AuthManager first;
        QSignalSpy in(&first, &AuthManager::loginSucceeded);
        LoginRequest r;
        r.phone = "+1 5";
        r.password = "pw";
        first.login(r);
        ASSERT_TRUE(in.wait(20000));
    }
    // The ß takes two bytes in UTF-8, so this also shows that text beyond ASCII is stored intact.
    EXPECT_EQ(secretToolLookup(), QByteArray("tok-ßecret-1"));

    AuthManager second;
    QSignalSpy restored(&second, &AuthManager::loginSucceeded);
    second.initialize(true);
    ASSERT_TRUE(restored.wait(20000));
    // The renewal reply names no user, so 77 can only come from the cache written by the first
    // manager.
    EXPECT_EQ(restored.first().first().value<UserInfo>().userId, "77") << "the cached user";
    const auto renewal = cloud.requests("user.refreshUserToken");
    ASSERT_EQ(renewal.size(), 1);
    EXPECT_EQ(renewal[0].value("envelope").toObject().value("user_token").toString(), "tok-ßecret-1");
    EXPECT_EQ(renewal[0].value("userid").toString(), "77");
    // The renewed token has replaced the old one under the same service and account.
    EXPECT_EQ(secretToolLookup(), QByteArray("tok-2"));

    second.logout();
    // Signing out removes the item from the Secret Service itself, not just from the manager's
    // memory.
    EXPECT_TRUE(secretToolLookup().isEmpty());
    ks::setSecureStore(nullptr);
}
