/*
 * Tests the multipart upload over real HTTPS against the local fake server. A test scripts the
 * answer, starts an upload and waits in the event loop until a callback has counted a success or
 * an error. It then looks at the callback text, the captured log and the request as the server
 * recorded it. The server, the key store and the trusted test certificate are set up once and
 * shared, while the image file is made anew for each test.
 */
#include "CloudSettings.h"
#include "FakeCloud.h"
#include "FileUploader.h"
#include "RpcClient.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vn::test::FakeCloud;
namespace ks = vn::os::keychain;

namespace {

const QByteArray kUploadKey = "fedcba9876543210fedcba9876543210";

// What the callbacks reported. Counters are used instead of flags so that a second callback shows
// up, and beforeReturn tells whether one ran while upload() was still on the stack.
struct Outcome {
    int successes = 0;
    int errors = 0;
    QString text;
    bool beforeReturn = false;
};

class FileUploaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cloud_ = new FakeCloud;
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0"));
        // The memory store has to be in place before the key is saved, so that the key goes there
        // and not into the system keychain.
        ks::setSecureStore(ks::makeMemorySecureStore());
        ks::saveItem(*ks::secureStore(), CloudSettings::cloudSecretService(), CloudSettings::uploadKeyAccount(),
                     kUploadKey);
        // Makes TLS accept the fake's own certificate authority; the file exists only after the
        // fake has started.
        CloudSettings::fromJson(QJsonDocument(QJsonObject{{"extraCaFile", cloud_->caFile()}}).toJson()).applyExtraCa();
    }
    static void TearDownTestSuite()
    {
        delete cloud_;
        ks::setSecureStore(nullptr);
    }
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so a server that did not start gives its
        // reason here instead of a timeout in each test.
        ASSERT_TRUE(cloud_->isRunning()) << cloud_->error().toStdString();
        // The server outlives the single test, so requests recorded by the previous one have to be
        // dropped before counting.
        cloud_->clearRequests();
        // The space in the name checks that the part's filename comes through whole.
        file_ = dir_.filePath("avatar picture.png");
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(file_, "PNG"));
    }

    // Scripts the answer and begins one upload; the caller waits with done(). The script must be
    // written first, since the server reads it when the request arrives. It also carries the
    // signing key, with which the server checks the signature itself.
    std::shared_ptr<Outcome> start(const QJsonObject& answer, int timeoutMs, const QString& path = {},
                                   vn::Clock clock = {})
    {
        cloud_->setScript(QJsonObject{{"upload", answer}, {"uploadKey", QString::fromLatin1(kUploadKey)}});
        // Both values are shared with the callbacks, which may run after this function has
        // returned.
        auto o = std::make_shared<Outcome>();
        auto inCall = std::make_shared<bool>(true);
        FileUploader::upload(
            cloud_->origin(), "user.uploadAvatar", 42, "tok-secret-upload", path.isEmpty() ? file_ : path,
            [o, inCall](const QString& url) {
                ++o->successes;
                o->text = url;
                o->beforeReturn |= *inCall;
            },
            [o, inCall](const QString& m) {
                ++o->errors;
                o->text = m;
                o->beforeReturn |= *inCall;
            },
            timeoutMs, clock);
        *inCall = false;
        return o;
    }

    // True as soon as one callback has run, false if none did within ms. Which one it was is left
    // to the test.
    static bool done(const std::shared_ptr<Outcome>& o, int ms = 20000)
    {
        return vn::test::waitUntil([o] { return o->successes + o->errors > 0; }, ms);
    }

    static FakeCloud* cloud_;
    QTemporaryDir dir_;
    QString file_;
};

FakeCloud* FileUploaderTest::cloud_ = nullptr;

// Computes the HMAC-SHA256 with the openssl tool, so the expected value does not come from the
// code under test. The text goes in on standard input, and openssl gives no result until that
// channel is closed.
QString opensslSignature(const QByteArray& key, const QString& text)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KEY", QString::fromLatin1(key));
    p.setProcessEnvironment(env);
    p.start("sh", {"-c", "openssl dgst -sha256 -hmac \"$KEY\" -binary | base64"});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST_F(FileUploaderTest, SevenSignedPartsInOrder)
{
    vn::test::LogCapture log;
    // An empty answer object leaves the server to its default reply, a success with a fixed url.
    auto o = start({}, 30000);
    ASSERT_TRUE(done(o));
    EXPECT_EQ(o->successes, 1);
    EXPECT_EQ(o->text, "https://files.vantrel.invalid/f");
    const auto reqs = cloud_->requests();
    ASSERT_EQ(reqs.size(), 1);
    const QJsonObject r = reqs.first();
    EXPECT_EQ(r.value("path").toString(), "/api/v1/file_upload");
    EXPECT_EQ(r.value("query").toString(), "rpc_method=user.uploadAvatar&userid=42");
    const QJsonArray parts = r.value("parts").toArray();
    QStringList names;
    for (const QJsonValue& p : parts)
        names << p.toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"client_version", "client_type", "device_name", "timestamp", "user_token",
                                  "signature", "file"}));
    // Stops here on a wrong count, as the lines below index the parts by position.
    ASSERT_EQ(parts.size(), 7);
    const auto value = [&](int i) { return parts[i].toObject().value("value").toString(); };
    EXPECT_EQ(value(0), "2.1.0");
    EXPECT_EQ(value(1), "4");
    EXPECT_EQ(value(2), RpcClient::deviceName());
    EXPECT_NEAR(value(3).toLongLong(), QDateTime::currentSecsSinceEpoch(), 60);
    EXPECT_EQ(value(4), "tok-secret-upload");
    // The signed text is the first five parts in sending order, beginning
    // client_version=2.1.0&client_type=4. The arg() call with several arguments replaces all the
    // markers in one pass, so a percent sign in a device name is not taken for a marker.
    const QString text = QStringLiteral("client_version=%1&client_type=%2&device_name=%3&timestamp=%4&user_token=%5")
                             .arg(value(0), value(1), value(2), value(3), value(4));
    EXPECT_EQ(value(5), opensslSignature(kUploadKey, text));
    // 32 bytes of HMAC make 44 base64 characters: 11 groups of 4, padding included.
    EXPECT_EQ(value(5).size(), 44);
    EXPECT_TRUE(r.value("signatureOk").toBool()) << "python's HMAC agrees";
    const QJsonObject file = parts[6].toObject();
    EXPECT_EQ(file.value("filename").toString(), "avatar picture.png");
    // The file tool gives an independent opinion on the content type.
    QProcess mime;
    mime.start("file", {"--mime-type", "-b", file_});
    mime.waitForFinished();
    EXPECT_EQ(file.value("contentType").toString(), QString::fromLatin1(mime.readAll()).trimmed());
    QFile f(file_);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.value("sha256").toString(),
              QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()));
    // Neither the user token nor the signature may reach the log, even on a successful upload.
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains("tok-secret-upload")) << line.toStdString();
        EXPECT_FALSE(line.contains(value(5))) << line.toStdString();
    }
}

TEST_F(FileUploaderTest, UnopenableFileFailsBeforeUploadReturns)
{
    const QString missing = dir_.filePath("missing.png");
    auto o = start({}, 30000, missing);
    EXPECT_EQ(o->errors, 1);
    EXPECT_TRUE(o->beforeReturn);
    EXPECT_EQ(o->text, "Cannot open file: " + missing);
    // Lets queued events run, so that a second, delayed callback would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(o->errors + o->successes, 1);
}

TEST_F(FileUploaderTest, ReplyTable)
{
    const auto json = [](const QJsonObject& o) { return QJsonObject{{"json", o}}; };
    // "raw" is sent as the body as it stands, "json" as an object. "[]" is valid JSON but not an
    // object, so it counts as invalid. A reply without error_code is an error with an empty
    // message even though it has a url, and success without a url is an error too.
    const std::pair<QJsonObject, const char*> cases[] = {
        {QJsonObject{{"raw", "<html>"}}, "Invalid upload response"},
        {QJsonObject{{"raw", "[]"}}, "Invalid upload response"},
        {json({{"error_code", 20403}, {"error_msg", "bad type"}}), "bad type"},
        {json({{"url", "https://x.invalid/y"}}), ""},
        {json({{"error_code", 0}}), "Upload succeeded but server returned empty url"},
        {json({{"error_code", 0}, {"url", ""}}), "Upload succeeded but server returned empty url"},
    };
    for (const auto& [answer, message] : cases) {
        auto o = start(answer, 30000);
        ASSERT_TRUE(done(o)) << message;
        EXPECT_EQ(o->errors, 1) << message;
        EXPECT_EQ(o->text, QString::fromUtf8(message));
    }
}

TEST_F(FileUploaderTest, Http413GivesTheNetworkText)
{
    vn::test::LogCapture log;
    // The body alone would be a success, so the error shows that the HTTP status decides.
    auto o = start(QJsonObject{{"status", 413}, {"raw", R"({"error_code":0,"url":"https://x.invalid/y"})"}}, 30000);
    ASSERT_TRUE(done(o));
    EXPECT_EQ(o->successes, 0);
    EXPECT_EQ(o->errors, 1);
    EXPECT_TRUE(o->text.contains("server replied")) << o->text.toStdString();
    EXPECT_TRUE(log.contains("[FileUploader] network error"));
    EXPECT_TRUE(log.contains("httpStatus: 413"));
    EXPECT_FALSE(log.contains("[FileUploader] response:")) << "the body is not read";
}

TEST_F(FileUploaderTest, SilentReceiverEndsWithTheTransferTimeout)
{
    vn::ManualClock hard;  // never advanced: only the transfer timeout can end it
    vn::test::LogCapture log;
    QElapsedTimer t;
    t.start();
    auto o = start(QJsonObject{{"mode", "hang"}}, 800, {}, hard);
    ASSERT_TRUE(done(o));
    // The 50 ms allow for a coarse timer that fires up to 5 % early, which is 40 ms of 800.
    EXPECT_GE(t.elapsed(), 800 - 50) << "not before timeoutMs without traffic";
    EXPECT_EQ(o->errors, 1);
    // The hard timeout has this text of its own, so another text means the other timeout ended the
    // upload.
    EXPECT_NE(o->text, "Upload timeout");
    EXPECT_FALSE(o->text.isEmpty());
    EXPECT_TRUE(log.contains("[FileUploader] network error")) << "the network layer ended it";
    EXPECT_TRUE(log.contains("msg: " + o->text));
}

TEST_F(FileUploaderTest, TricklingReceiverEndsWithTheHardTimeoutAndNothingAfter)
{
    vn::test::LogCapture log;
    QElapsedTimer t;
    t.start();
    // No clock is passed, so this test waits in real time: 800 ms plus 5 s, with 5510 ms as the
    // earliest accepted end.
    auto o = start(QJsonObject{{"mode", "trickle"}}, 800);
    ASSERT_TRUE(done(o));
    EXPECT_EQ(o->errors, 1);
    EXPECT_EQ(o->text, "Upload timeout");
    // Long after the transfer timeout, which the trickle kept from firing; Qt's coarse
    // timers may fire up to 5 % early.
    EXPECT_GE(t.elapsed(), (800 + 5000) * 95 / 100) << "at timeoutMs + 5 s";
    EXPECT_TRUE(log.contains("[FileUploader] hard timeout triggered for:"));
    // The aborted reply finishes after the timeout: nothing more reaches the caller.
    vn::test::waitUntil([o] { return o->errors + o->successes > 1; }, 500);
    EXPECT_EQ(o->errors + o->successes, 1);
}

TEST_F(FileUploaderTest, HardTimeoutOnAManualClock)
{
    vn::ManualClock hard;
    auto o = start(QJsonObject{{"mode", "trickle"}}, 30000, {}, hard);
    // The clock may move only once the server has the request, so that the timeout hits an upload
    // that is under way.
    ASSERT_TRUE(vn::test::waitUntil([] { return !cloud_->requests().isEmpty(); }, 20000));
    // One millisecond short of the limit of 30000 + 5000 ms; nothing may have happened yet.
    hard.advance(30000 + 4999);
    QCoreApplication::processEvents();
    EXPECT_EQ(o->errors + o->successes, 0);
    hard.advance(1);
    // No events are processed in between: the callback runs inside advance().
    EXPECT_EQ(o->errors, 1);
    EXPECT_EQ(o->text, "Upload timeout");
}
