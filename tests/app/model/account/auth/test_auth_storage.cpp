/*
 * Checks that auth tokens and user records survive their JSON forms, and that TokenStorage keeps
 * the refresh token in the secure store and the user record in a cache file. The first three tests
 * work on plain values and touch no storage. The others save through TokenStorage, then look
 * behind it at the store item or the file itself. They share the process-wide secure store, which
 * the fixture swaps for an in-memory one and puts back, and a private home that holds the cache
 * path.
 */
#include "AuthTypes.h"
#include "TokenStorage.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ks = vn::os::keychain;

TEST(AuthToken, ExpiryCountsTheSecondOfExpiryAsExpired)
{
    AuthToken t;
    EXPECT_TRUE(t.isAccessExpired()) << "an expiry of 0";
    EXPECT_TRUE(t.isRefreshExpired());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Five seconds of margin keep the default-time checks below from turning over while the test
    // runs.
    t.accessExpiresAt = now + 5;
    t.refreshExpiresAt = now - 1;
    EXPECT_FALSE(t.isAccessExpired());
    EXPECT_TRUE(t.isRefreshExpired());
    EXPECT_TRUE(t.isAccessExpired(now + 5)) << "the second of expiry";
    EXPECT_FALSE(t.isAccessExpired(now + 4));
}

TEST(AuthToken, JsonForm)
{
    // Each field breaks a different rule, so one parse shows that a bad field falls back alone and
    // leaves its neighbours intact.
    const QJsonObject parsed = QJsonDocument::fromJson(R"({"accessToken":"a","refreshToken":7,
        "accessExpiresAt":12.9,"refreshExpiresAt":"99","other":1})")
                                   .object();
    const AuthToken t = AuthToken::fromJson(parsed);
    EXPECT_EQ(t.accessToken, "a");
    EXPECT_EQ(t.refreshToken, "") << "a non-string token";
    EXPECT_EQ(t.accessExpiresAt, 12) << "truncated toward zero";
    EXPECT_EQ(t.refreshExpiresAt, 0) << "a non-numeric expiry";
    // A negative value tells truncation from rounding down: -3.7 gives -3, where a floor would
    // give -4.
    EXPECT_EQ(AuthToken::fromJson(QJsonObject{{"accessExpiresAt", -3.7}}).accessExpiresAt, -3);
    EXPECT_EQ(AuthToken::fromJson({}).accessExpiresAt, 0);

    // The first expiry needs more than 32 bits but stays below 2^53, so a JSON double holds it
    // exactly.
    AuthToken full{"tök", "r", 1700000000123LL, -5};
    const QJsonObject o = full.toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order of insertion.
    EXPECT_EQ(o.keys(), (QStringList{"accessExpiresAt", "accessToken", "refreshExpiresAt", "refreshToken"}));
    EXPECT_TRUE(o.value("accessExpiresAt").isDouble());
    EXPECT_EQ(AuthToken::fromJson(o), full);
}

TEST(UserInfo, JsonFormAndDefaults)
{
    const UserInfo empty = UserInfo::fromJson({});
    EXPECT_EQ(empty, UserInfo());
    EXPECT_EQ(empty.region, RegionType::Global);
    EXPECT_EQ(empty.authMethod, AuthMethod::Phone);
    EXPECT_EQ(empty.gender, 0);

    const UserInfo odd = UserInfo::fromJson(
        QJsonDocument::fromJson(R"({"hobbies":[1,"a"],"nickname":5,"region":256,"authMethod":259,"gender":2})")
            .object());
    // An element that is not a string becomes an empty one and keeps its place, so the list does
    // not shrink.
    EXPECT_EQ(odd.hobbies, (QStringList{"", "a"}));
    EXPECT_EQ(odd.nickname, "");
    // 256 is 0x100, whose low byte is 0, the domestic region. The default is global, so 0 here
    // shows a narrowed number and not a fallback. In the same way 259 is 256 + 3 and gives 3.
    EXPECT_EQ(static_cast<int>(odd.region), 0) << "low 8 bits";
    EXPECT_EQ(static_cast<int>(odd.authMethod), 3);
    EXPECT_EQ(odd.gender, 2);

    UserInfo u;
    u.userId = "42";
    u.nickname = "Ñame";
    u.headimg = "https://img.vantrel.invalid/a.png";
    u.email = "a@example.invalid";
    u.phone = "+86 1";
    u.gender = 1;
    u.country = "DE";
    u.hobbies = {"x", "y"};
    u.gmail = "g@example.invalid";
    u.hobbiesCfg = {"z"};
    u.region = RegionType::Domestic;
    u.authMethod = AuthMethod::Apple;
    const QJsonObject o = u.toJson();
    EXPECT_EQ(o.value("authMethod").toInt(), 4);
    EXPECT_EQ(o.value("region").toInt(), 0);
    EXPECT_TRUE(o.value("hobbies").isArray());
    EXPECT_EQ(UserInfo::fromJson(o), u);
}

class TokenStorageTest : public ::testing::Test {
protected:
    // setSecureStore hands back the store it replaces; keeping that is what lets TearDown restore
    // it.
    void SetUp() override { previous_ = ks::setSecureStore(ks::makeMemorySecureStore()); }
    void TearDown() override { ks::setSecureStore(previous_); }

    // The parent folder must exist already, because QFile::open does not create it. The file is
    // closed when the helper returns, so a load that follows sees all the bytes.
    static void writeCache(const TokenStorage& s, const QByteArray& bytes)
    {
        QFile f(s.userCachePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    vn::test::PrivateHome home_;
    std::shared_ptr<ks::SecureStore> previous_;
};

TEST_F(TokenStorageTest, OneStoreItemUnderTheServiceAndAccount)
{
    TokenStorage s;
    EXPECT_TRUE(s.loadRefreshToken().isNull());
    ASSERT_TRUE(s.saveRefreshToken("first"));
    ASSERT_TRUE(s.saveRefreshToken("zweiter-Tokén-✓"));
    EXPECT_EQ(s.loadRefreshToken(), "zweiter-Tokén-✓") << "non-ASCII reads back unchanged";
    // Reads the store directly: a changed service or account name would still round-trip through
    // TokenStorage but would no longer find tokens saved earlier.
    const ks::FindResult item = ks::secureStore()->find("com.vantrel.studio2", "refresh_token");
    EXPECT_EQ(item.status, ks::StoreStatus::Ok);
    EXPECT_EQ(item.secret, QByteArray("zweiter-Tokén-✓")) << "UTF-8 bytes, the second save replaced the first";
    ASSERT_EQ(ks::secureStore()->remove("com.vantrel.studio2", "refresh_token"), ks::StoreStatus::Ok);
    EXPECT_EQ(ks::secureStore()->find("com.vantrel.studio2", "refresh_token").status, ks::StoreStatus::NotFound)
        << "one item only";
}

TEST_F(TokenStorageTest, CacheFileIsCompactJsonOwnerOnlyAndReplacedWhole)
{
    TokenStorage s;
    EXPECT_TRUE(s.userCachePath().endsWith("/account/user_cache.dat"));
    UserInfo u;
    u.userId = "7";
    u.email = "secret@example.invalid";
    ASSERT_TRUE(s.saveUserInfoCache(u));
    QFile f(s.userCachePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes, QJsonDocument(u.toJson()).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(bytes.contains('\n'));
    struct stat st1 {};
    ASSERT_EQ(stat(s.userCachePath().toLocal8Bit().constData(), &st1), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st1.st_mode & 0777, 0600u);

    u.nickname = "n";
    ASSERT_TRUE(s.saveUserInfoCache(u));
    struct stat st2 {};
    ASSERT_EQ(stat(s.userCachePath().toLocal8Bit().constData(), &st2), 0);
    EXPECT_NE(st1.st_ino, st2.st_ino) << "written beside and renamed, never rewritten in place";
    EXPECT_EQ(st2.st_mode & 0777, 0600u);
    EXPECT_EQ(s.loadUserInfoCache(), u);
}

TEST_F(TokenStorageTest, CacheFilesWithoutAnObjectGiveNoUser)
{
    TokenStorage s;
    EXPECT_FALSE(s.loadUserInfoCache()) << "no file";
    // An empty object counts as no user, just like a wrong top-level type, broken JSON or an empty
    // file. One known field is enough to make a user, as the last check shows.
    for (const QByteArray& bytes :
         {QByteArray("{}"), QByteArray("[]"), QByteArray("null"), QByteArray("not json"), QByteArray(""),
          QByteArray("{\"nickname\":"), QByteArray("[{\"nickname\":\"a\"}]")}) {
        writeCache(s, bytes);
        EXPECT_FALSE(s.loadUserInfoCache()) << bytes.toStdString();
    }
    writeCache(s, R"({"nickname":"only"})");
    UserInfo want;
    want.nickname = "only";
    EXPECT_EQ(s.loadUserInfoCache(), want);
}

TEST_F(TokenStorageTest, ClearAllLeavesNothingToLoad)
{
    TokenStorage s;
    ASSERT_TRUE(s.saveRefreshToken("t"));
    ASSERT_TRUE(s.saveUserInfoCache(UserInfo()));
    s.clearAll();
    EXPECT_TRUE(s.loadRefreshToken().isNull());
    EXPECT_FALSE(s.loadUserInfoCache());
    EXPECT_FALSE(QFile::exists(s.userCachePath()));
    s.clearAll();  // nothing left: no error
}

TEST_F(TokenStorageTest, UnwritableCacheFailsWithAWarning)
{
    TokenStorage s;
    // A folder where the file belongs: the save cannot happen.
    ASSERT_TRUE(QDir().mkpath(s.userCachePath()));
    // Capturing starts after the folder is made, so the single line counted below comes from the
    // save.
    vn::test::LogCapture log;
    EXPECT_FALSE(s.saveUserInfoCache(UserInfo()));
    EXPECT_EQ(log.count("Saving " + s.userCachePath() + " failed (", QtWarningMsg), 1);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(QFileInfo(s.userCachePath()).isDir());
}
