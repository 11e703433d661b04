// The links file under SIGKILL, and the secrets in a real Secret Service.
#include "LiveTestSupport.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ks = vn::os::keychain;

// The home is created outside the loop, so from the second round on the child saves over the file
// that the previous kill left behind.
TEST(LinksFile, KilledDuringSavesAlwaysLeavesAParsableFile)
{
    vn::test::PrivateHome home;
    const QString path = vn::test::TestPlatform(QStringLiteral("X")).credentialsFilePath();
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        vn::test::ChildProcess saver;
        // VN_SAVER must be a string literal defined by the build, as QStringLiteral accepts
        // nothing else.
        ASSERT_TRUE(saver.start(QStringLiteral(VN_SAVER)));
        // At least one full turn of the three platforms, then a kill at a random moment.
        const int lines = 3 + QRandomGenerator::global()->bounded(40);
        QByteArray out;
        // The line count is a lower bound, since one read may bring several lines. The loop also
        // ends when nothing arrives for 20 seconds.
        while (out.count('\n') < lines && saver.waitForReadyRead(20000))
            out += saver.readAllStandardOutput();
        // kill() sends SIGKILL on Unix, so the child gets no chance to finish or tidy up a write.
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(10000));
        int code = -1;
        const QByteArray members = vn::test::runProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys; print(' '.join(sorted(json.load(open(sys.argv[1])))))"), path},
            &code);
        // json.load raises on a truncated file and python then exits with a non-zero code.
        ASSERT_EQ(code, 0) << "unparsable after a kill";
        EXPECT_EQ(members.trimmed(), QByteArray("trovo twitch youtube"));
    }
}

// Run by with_secret_service.sh: a private session bus with an unlocked keyring.
TEST(SecretService, SecretsLiveInTheStoreOnly)
{
    VN_REQUIRE_OR_SKIP(qgetenv("VN_SECRET_SERVICE") == "1",
                       "a Secret Service (dbus-run-session, gnome-keyring-daemon)");
    vn::test::PrivateHome home;
    auto previous = ks::setSecureStore(ks::makeSecretServiceStore(10000));
    // Reads items with a separate program, so the check does not depend on the store code that
    // wrote them.
    const auto lookup = [](const QString& account, int* code) {
        // QtKeychain's items carry "server" (service) and "user" (account), bytes as Base64.
        return QByteArray::fromBase64(
            vn::test::runProgram(QStringLiteral("secret-tool"),
                                 {QStringLiteral("lookup"), QStringLiteral("server"),
                                  LivePlatform::OAuthBase::secretService(), QStringLiteral("user"), account},
                                 code));
    };
    {
        vn::test::TestPlatform yt(QStringLiteral("YouTube"));
        yt.setCredentials(LivePlatform::OAuthCredentials{"ss-access", "ss-refresh",
                                                         QDateTime::currentSecsSinceEpoch() + 600, "u", "n"});
        yt.setStreamInfo(LivePlatform::StreamInfo{"rtmp://y/live2", "ss-key", ""});
    }
    int code = -1;
    EXPECT_EQ(lookup(QStringLiteral("youtube.accessToken"), &code), QByteArray("ss-access"));
    EXPECT_EQ(lookup(QStringLiteral("youtube.refreshToken"), &code), QByteArray("ss-refresh"));
    EXPECT_EQ(lookup(QStringLiteral("youtube.streamKey"), &code), QByteArray("ss-key"));
    QFile f(vn::test::TestPlatform(QStringLiteral("X")).credentialsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The secrets share the prefix "ss-", so one search covers all three.
    EXPECT_FALSE(f.readAll().contains("ss-"));

    // The Secret Service is read on a worker: the link arrives after the constructor.
    vn::test::TestPlatform again(QStringLiteral("YouTube"));
    EXPECT_FALSE(again.isLinkLoaded());
    QSignalSpy loaded(&again, &LivePlatform::OAuthBase::linkLoaded);
    // Nothing between the constructor and this point runs the event loop, so a signal delivered
    // through it is still to come and wait() will see it.
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(again.state(), LivePlatform::LoggedIn);
    EXPECT_EQ(again.credentials().accessToken, QStringLiteral("ss-access"));
    again.logout();
    for (const char* account : {"youtube.accessToken", "youtube.refreshToken", "youtube.streamKey"}) {
        EXPECT_TRUE(lookup(QString::fromLatin1(account), &code).isEmpty());
        // An empty output alone could also mean an item with an empty secret; the failing exit
        // code shows that the item is gone.
        EXPECT_NE(code, 0);
    }
    ks::setSecureStore(previous);
}
