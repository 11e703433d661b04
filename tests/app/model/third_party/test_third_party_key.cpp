/*
 * Tests how third-party app credentials are fetched, decrypted and cached. Python seals the
 * fields, a fake cloud returns them, and the service must deliver the plain text to its callback.
 * A field is the base64 form of a 12-byte nonce, the ciphertext and a 16-byte tag. It is opened
 * with the key from the secure store, or with one carried in the reply's keyCipher. The service is
 * a shared instance whose cache outlives a test, so the tests use different platform names.
 */
#include "AuthCloudFixture.h"
#include "ThirdPartyKeyService.h"
#include "VnChildProcess.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace ks = vn::os::keychain;
using vn::test::AuthCloud;

namespace {

// 20 bytes of text; the service pads it with zeros to 32.
const QByteArray kKeyText("test-credentials-key");

// Builds the expected key independently of the service: replace overwrites the first 20 bytes and
// the length stays 32.
QByteArray paddedKey()
{
    QByteArray k(32, '\0');
    k.replace(0, kKeyText.size(), kKeyText);
    return k;
}

// Fields sealed by python3-cryptography's AESGCM.
QStringList seal(const QByteArray& key, const QStringList& texts)
{
    // The script prints one field per line, and callers match fields to texts by position. Those
    // that want a single field use value(0), which yields an empty string instead of an invalid
    // access if sealing failed.
    vn::test::ChildProcess p;
    EXPECT_TRUE(p.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{VN_SEAL_SCRIPT, QString::fromLatin1(key.toHex())} + texts));
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray randomKey()
{
    QByteArray k(32, '\0');
    // Eight 32-bit words fill the 32 bytes of an AES-256 key.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(k.data()), 8);
    return k;
}

class ThirdPartyKey : public ::testing::Test {
protected:
    // Runs once for the whole suite, so a test that changes the store has to put the key back for
    // those after it. The store must be installed before saveItem uses it.
    static void SetUpTestSuite()
    {
        AuthCloud::get();
        ks::setSecureStore(ks::makeMemorySecureStore());
        ks::saveItem(*ks::secureStore(), ThirdPartyKeyService::keyService(), ThirdPartyKeyService::keyAccount(),
                     kKeyText);
    }
    // Forgets requests of earlier tests, so the counts below cover the running test alone.
    void SetUp() override { AuthCloud::get().fake().clearRequests(); }
};

}  // namespace

TEST_F(ThirdPartyKey, PythonFieldsDecryptUnderTheCredentialsKeyAndAReplyKey)
{
    EXPECT_EQ(ThirdPartyKeyService::credentialsKey(), paddedKey());
    // The samples cover plain ASCII, a character that takes two bytes in UTF-8, and a text of 300
    // characters that spans many 16-byte cipher blocks.
    const QStringList texts{"client-id-1", "sëcret/with+chars", QString(300, QLatin1Char('x'))};
    const QStringList sealed = seal(paddedKey(), texts);
    ASSERT_EQ(sealed.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ThirdPartyKeyService::decryptAesGcm(sealed[i]), texts[i]);
    const QByteArray replyKey = randomKey();
    const QStringList underReply = seal(replyKey, texts);
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(ThirdPartyKeyService::decryptAesGcmWithKey(underReply[i], replyKey), texts[i]);
        // The wrong key must give an empty result, not garbled text, since the tag no longer
        // matches.
        EXPECT_TRUE(ThirdPartyKeyService::decryptAesGcm(underReply[i]).isEmpty());
    }
}

// Decrypt vectors of the GCM reference (AES-256, 96-bit IV, no additional data).
TEST_F(ThirdPartyKey, GcmReferenceVectors)
{
    struct Vector {
        const char *key, *iv, *cipher, *tag, *plain;
    };
    const Vector vectors[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
         "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919", "00000000000000000000000000000000"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0a"
         "bcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657b"
         "a637b391aafd255"},
    };
    for (const Vector& v : vectors) {
        const QByteArray key = QByteArray::fromHex(v.key);
        const QByteArray field = QByteArray::fromHex(v.iv) + QByteArray::fromHex(v.cipher) + QByteArray::fromHex(v.tag);
        // The second plaintext is not valid UTF-8: 0xd9 opens a two-byte sequence that 0x31 cannot
        // continue. Both sides are therefore compared after the same conversion with replacement
        // characters, and the exact bytes are vouched for by the tag.
        EXPECT_EQ(ThirdPartyKeyService::decryptAesGcmWithKey(QString::fromLatin1(field.toBase64()), key),
                  QString::fromUtf8(QByteArray::fromHex(v.plain)));
        // One altered byte anywhere (nonce, ciphertext, tag) fails.
        for (const qsizetype at :
             {qsizetype(0), qsizetype(12), field.size() - 17, field.size() - 16, field.size() - 1}) {
            // The positions are the first nonce byte, the first and last ciphertext bytes, and the
            // first and last tag bytes. For the first vector, 12 + 16 + 16 = 44 bytes long, they
            // are 0, 12, 27, 28 and 43.
            QByteArray bad = field;
            bad[at] = static_cast<char>(bad[at] ^ 0x01);
            EXPECT_TRUE(ThirdPartyKeyService::decryptAesGcmWithKey(QString::fromLatin1(bad.toBase64()), key).isEmpty())
                << "altered byte " << at;
        }
        // A key passed in directly is not padded: 31 bytes are refused, whereas the shorter text
        // in the secure store is filled up to 32.
        EXPECT_TRUE(
            ThirdPartyKeyService::decryptAesGcmWithKey(QString::fromLatin1(field.toBase64()), key.left(31)).isEmpty());
    }
}

TEST_F(ThirdPartyKey, ShortFieldsFail)
{
    // Python's seal of an empty text is nonce and tag only: exactly 28 bytes.
    const QString empty = seal(paddedKey(), {QString()}).value(0);
    ASSERT_EQ(QByteArray::fromBase64(empty.toLatin1()).size(), 28);
    // An empty result stands for failure, so a caller cannot tell a sealed empty text from a field
    // that did not decrypt.
    EXPECT_TRUE(ThirdPartyKeyService::decryptAesGcm(empty).isEmpty());
    EXPECT_TRUE(ThirdPartyKeyService::decryptAesGcm(QString()).isEmpty());
    // Qt's lenient base64 decoder skips the spaces and the mark; the 14 characters left make 10
    // bytes, still short of the 28 for nonce and tag.
    EXPECT_TRUE(ThirdPartyKeyService::decryptAesGcm(QStringLiteral("not base64 at all!")).isEmpty());
}

namespace {

QJsonObject keyReply(const QJsonObject& values)
{
    return AuthCloud::reply("UserProto.GetThirdPartyKeyResp", values);
}

// Records one callback. calledBeforeReturn separates an answer from the cache, given inside the
// call, from one that came over the network later.
struct Fetch {
    bool called = false;
    bool calledBeforeReturn = false;
    ThirdPartyAppCredentials creds;
};

std::shared_ptr<Fetch> fetch(const QString& platform)
{
    // The callback holds its own reference, so a reply that arrives after the test stopped waiting
    // still writes to live memory.
    auto f = std::make_shared<Fetch>();
    ThirdPartyKeyService::instance()->fetchCredentials(platform, [f](const ThirdPartyAppCredentials& c) {
        EXPECT_FALSE(f->called) << "callback ran twice";
        f->called = true;
        f->creds = c;
    });
    // Has to be read straight after the call, before an event loop runs and lets a network reply
    // in.
    f->calledBeforeReturn = f->called;
    return f;
}

std::shared_ptr<Fetch> fetchAndWait(const QString& platform)
{
    auto f = fetch(platform);
    EXPECT_TRUE(vn::test::waitUntil([&] { return f->called; }, 20000));
    return f;
}

// Besides listing the platforms, each call checks the recorded requests themselves: no problems
// noted by the fake cloud, and user id "0".
QStringList requestedPlatforms()
{
    QStringList out;
    for (const QJsonObject& r : AuthCloud::get().requests(QStringLiteral("user.getThirdPartyKey"))) {
        EXPECT_TRUE(r.value("problems").toArray().isEmpty()) << QJsonDocument(r).toJson().toStdString();
        EXPECT_EQ(r.value("userid").toString(), QStringLiteral("0"));
        out << r.value("req").toObject().value("platform").toString();
    }
    return out;
}

}  // namespace

TEST_F(ThirdPartyKey, CachesSuccessUnderTheKeyAsGiven)
{
    vn::test::LogCapture log;
    const QStringList sealed = seal(paddedKey(), {"twitch-app-id", "twitch-app-secret"});
    AuthCloud::get().answer(
        {{"user.getThirdPartyKey", keyReply({{"appIdCipher", sealed[0]}, {"appSecretCipher", sealed[1]}})}});

    auto first = fetchAndWait(QStringLiteral("Twitch"));
    EXPECT_FALSE(first->calledBeforeReturn);
    EXPECT_TRUE(first->creds.valid);
    EXPECT_EQ(first->creds.clientId, QStringLiteral("twitch-app-id"));
    EXPECT_EQ(first->creds.clientSecret, QStringLiteral("twitch-app-secret"));

    // The second fetch is answered inside the call and adds no request. The one recorded request
    // says "twitch" although the caller wrote "Twitch".
    auto cached = fetch(QStringLiteral("Twitch"));
    EXPECT_TRUE(cached->calledBeforeReturn);
    EXPECT_EQ(cached->creds.clientSecret, QStringLiteral("twitch-app-secret"));
    EXPECT_EQ(requestedPlatforms(), QStringList{"twitch"});

    // Another spelling is another cache entry, asked for with the same text.
    auto lower = fetchAndWait(QStringLiteral("twitch"));
    // The request text is lowercased but the cache key is not, so this spelling misses the entry
    // stored for "Twitch".
    EXPECT_FALSE(lower->calledBeforeReturn);
    EXPECT_TRUE(lower->creds.valid);
    EXPECT_EQ(requestedPlatforms(), (QStringList{"twitch", "twitch"}));
    EXPECT_TRUE(fetch(QStringLiteral("twitch"))->calledBeforeReturn);
    EXPECT_EQ(requestedPlatforms().size(), 2);

    // Neither credential may appear in the log in plain text, whether from the fetches over the
    // network or from the cached ones.
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains(QStringLiteral("twitch-app-secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("twitch-app-id"))) << line.toStdString();
    }
}

TEST_F(ThirdPartyKey, ReplyKeyOfField3)
{
    const QByteArray rawKey = randomKey();
    const QStringList underRaw = seal(rawKey, {"yt-id", "yt-secret"});
    // Field 3 as the key's own 32 bytes.
    AuthCloud::get().answer({{"user.getThirdPartyKey", keyReply({{"keyCipher", QString::fromLatin1(rawKey.toBase64())},
                                                                 {"appIdCipher", underRaw[0]},
                                                                 {"appSecretCipher", underRaw[1]}})}});
    auto a = fetchAndWait(QStringLiteral("youtube-raw"));
    EXPECT_EQ(a->creds.clientId, QStringLiteral("yt-id"));
    EXPECT_EQ(a->creds.clientSecret, QStringLiteral("yt-secret"));

    // Field 3 sealed under the credentials key, its plaintext 32 characters.
    const QByteArray textKey("0123456789abcdef0123456789ABCDEF");
    // Sealed, the key takes 12 + 32 + 16 = 60 bytes, against 32 for the raw form above.
    const QString sealedKey = seal(paddedKey(), {QString::fromLatin1(textKey)}).value(0);
    const QStringList underText = seal(textKey, {"k-id", "k-secret"});
    AuthCloud::get().answer(
        {{"user.getThirdPartyKey",
          keyReply({{"keyCipher", sealedKey}, {"appIdCipher", underText[0]}, {"appSecretCipher", underText[1]}})}});
    auto b = fetchAndWait(QStringLiteral("kuaishou"));
    EXPECT_EQ(b->creds.clientId, QStringLiteral("k-id"));
    EXPECT_EQ(b->creds.clientSecret, QStringLiteral("k-secret"));
}

TEST_F(ThirdPartyKey, NoStoredKeyDecryptsNothing)
{
    // Swaps in an empty store for this test; the destructor restores the key however the test
    // ends, because later tests decrypt with it.
    struct EmptyStore {
        EmptyStore() { ks::setSecureStore(ks::makeMemorySecureStore()); }
        ~EmptyStore()
        {
            ks::setSecureStore(ks::makeMemorySecureStore());
            ks::saveItem(*ks::secureStore(), ThirdPartyKeyService::keyService(), ThirdPartyKeyService::keyAccount(),
                         kKeyText);
        }
    } empty;
    vn::test::LogCapture log;
    EXPECT_TRUE(ThirdPartyKeyService::credentialsKey().isEmpty());
    // Sealed under the all-zero key a missing key must not turn into.
    const QStringList underZero = seal(QByteArray(32, '\0'), {"z-id", "z-secret"});
    EXPECT_TRUE(ThirdPartyKeyService::decryptAesGcm(underZero[0]).isEmpty());
    AuthCloud::get().answer(
        {{"user.getThirdPartyKey", keyReply({{"appIdCipher", underZero[0]}, {"appSecretCipher", underZero[1]}})}});
    auto f = fetchAndWait(QStringLiteral("no-stored-key"));
    EXPECT_FALSE(f->creds.valid);
    EXPECT_TRUE(f->creds.clientSecret.isEmpty());
    EXPECT_TRUE(log.contains("[ThirdPartyKeyService] no credentials key in the secure store"))
        << log.messages().join('\n').toStdString();

    // A reply that carries its own key needs no stored one.
    const QByteArray rawKey = randomKey();
    const QStringList underRaw = seal(rawKey, {"r-id", "r-secret"});
    AuthCloud::get().answer({{"user.getThirdPartyKey", keyReply({{"keyCipher", QString::fromLatin1(rawKey.toBase64())},
                                                                 {"appIdCipher", underRaw[0]},
                                                                 {"appSecretCipher", underRaw[1]}})}});
    // Succeeds with the store still empty, so the reply's own key is used without needing the
    // stored one.
    auto r = fetchAndWait(QStringLiteral("no-stored-key-raw"));
    EXPECT_TRUE(r->creds.valid);
    EXPECT_EQ(r->creds.clientSecret, QStringLiteral("r-secret"));
}

TEST_F(ThirdPartyKey, FailuresAreNotCached)
{
    vn::test::LogCapture log;
    const QStringList good = seal(paddedKey(), {"id", "secret"});
    // Sealed under a key nobody else knows, so this field fails while its partner decrypts; the
    // result must then be invalid as a whole, with the client id empty too.
    const QString wrongKey = seal(randomKey(), {"secret"}).value(0);
    struct Case {
        const char* name;
        QJsonObject answer;
        const char* warning;
    };
    // The first row carries two good fields, which shows that a non-zero code alone rejects the
    // reply. An HTTP failure and a server error envelope are both reported as transport errors.
    const Case cases[] = {
        {"result code", keyReply({{"code", 7}, {"msg", "no"}, {"appIdCipher", good[0]}, {"appSecretCipher", good[1]}}),
         "[ThirdPartyKeyService] RPC error platform: failing code: 7 msg: no"},
        {"transport", AuthCloud::status(500), "[ThirdPartyKeyService] RPC transport error platform: failing"},
        {"server envelope", AuthCloud::serverError(20105, "x"),
         "[ThirdPartyKeyService] RPC transport error platform: failing"},
        {"one field fails, no field 3", keyReply({{"appIdCipher", good[0]}, {"appSecretCipher", wrongKey}}),
         "[ThirdPartyKeyService] credential decryption failed platform: failing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthCloud::get().fake().clearRequests();
        // Two rows expect the same warning, so without clearing, the later one could pass on the
        // earlier one's message.
        log.clear();
        AuthCloud::get().answer({{"user.getThirdPartyKey", c.answer}});
        auto f = fetchAndWait(QStringLiteral("failing"));
        EXPECT_FALSE(f->creds.valid);
        EXPECT_TRUE(f->creds.clientId.isEmpty());
        EXPECT_TRUE(f->creds.clientSecret.isEmpty());
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning))) << log.messages().join('\n').toStdString();
        // The same platform is asked for again: a cached failure would answer inside the call and
        // leave the request count at 1 instead of 2.
        auto again = fetchAndWait(QStringLiteral("failing"));
        EXPECT_FALSE(again->calledBeforeReturn);
        EXPECT_EQ(requestedPlatforms().size(), 2);
    }
}
