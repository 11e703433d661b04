/*
 * Checks which API host RegionManager settles on and how it moves between regions. In global
 * production, initialize asks a fake cloud for a host and takes the answer if it passes the
 * checks; domestic production and test mode send no request. The suite shares one fake cloud and
 * one in-memory secure store holding the signing key, and the fake's record of requests is cleared
 * before each test. Tests that expect a request script the answer first, since initialize sends
 * it. The later tests cover the request signature, the region file and the providers' fixed
 * values.
 */
#include "FakeCloud.h"
#include "RegionManager.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vn::test::FakeCloud;
namespace ks = vn::os::keychain;

namespace {

const QByteArray kIpKey = "0123456789abcdef0123456789abcdef";
const QString kGlobal = QStringLiteral("https://api.vantrel.invalid");
const QString kEu = QStringLiteral("https://api-eu.vantrel.invalid");

class RegionManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The fake must exist before its CA file can be named in the settings below. Those
        // settings are a temporary, so what applyExtraCa sets has to last beyond them.
        cloud_ = new FakeCloud;
        ks::setSecureStore(ks::makeMemorySecureStore());
        ks::saveItem(*ks::secureStore(), CloudSettings::cloudSecretService(), CloudSettings::ipCheckKeyAccount(),
                     kIpKey);
        CloudSettings::fromJson(QJsonDocument(QJsonObject{{"extraCaFile", cloud_->caFile()}}).toJson()).applyExtraCa();
    }
    static void TearDownTestSuite()
    {
        delete cloud_;
        ks::setSecureStore(nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(cloud_->isRunning()) << cloud_->error().toStdString();
        // Clears the requests but not the script: the last answer stays in force until a test sets
        // its own.
        cloud_->clearRequests();
    }

    // Settings that point the IP check at the fake and allow the two global hosts. A key in
    // `extra` replaces the default of the same name, because insert overwrites.
    static CloudSettings settings(const QJsonObject& extra = {})
    {
        QJsonObject o{{"ipCheckOrigin", cloud_->origin()}, {"apiHostAllowList", QJsonArray{kGlobal, kEu}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return CloudSettings::fromJson(QJsonDocument(o).toJson());
    }

    static void answerIpCheck(const QJsonObject& answer)
    {
        // The fake gets the same key as the secure store, so that it can work out the signature
        // itself and report signatureOk.
        cloud_->setScript(QJsonObject{{"ipcheck", answer}, {"ipCheckKey", QString::fromLatin1(kIpKey)}});
    }

    static QJsonObject json(const QJsonObject& o) { return QJsonObject{{"json", o}}; }

    static FakeCloud* cloud_;
};

FakeCloud* RegionManagerTest::cloud_ = nullptr;

}  // namespace

TEST_F(RegionManagerTest, GlobalProductionTakesTheAnswersHostOnce)
{
    answerIpCheck(json({{"code", 0}, {"data", QJsonObject{{"host", kEu}, {"country_code", "DE"}, {"ip", "1.2.3.4"}}}}));
    RegionManager m(settings());
    EXPECT_EQ(m.apiHost(), kGlobal) << "before initialize: the built-in default";
    EXPECT_EQ(m.provider(), nullptr);
    // Attached before initialize so that no signal is missed. The host stays at the default until
    // the event loop runs and the answer is in.
    QSignalSpy resolved(&m, &RegionManager::apiHostResolved);
    vn::test::LogCapture log;
    m.initialize(false, true, true);
    EXPECT_EQ(m.apiHost(), kGlobal) << "before the answer";
    ASSERT_TRUE(resolved.wait(10000));
    EXPECT_EQ(resolved.size(), 1);
    EXPECT_EQ(resolved.first().first().toString(), kEu);
    EXPECT_EQ(m.apiHost(), kEu);
    EXPECT_EQ(m.productionApiHost(), kEu);
    EXPECT_EQ(m.currentRegion(), RegionType::Global);
    EXPECT_TRUE(log.contains("[RegionManager] initialized, region: 1 internal=false release=true"));
    EXPECT_TRUE(log.contains("[RegionManager] resolveApiHostByIp OK: host=" + kEu + " ip=1.2.3.4 country=DE"));
    // The read before initialize came ahead of the capture and is not among the two.
    EXPECT_EQ(log.count("[RegionManager] apiHost ->"), 2) << "one line per change";

    const auto reqs = cloud_->requests();
    ASSERT_EQ(reqs.size(), 1);
    const QJsonObject body = reqs.first().value("body").toObject();
    EXPECT_TRUE(reqs.first().value("signatureOk").toBool()) << "python's HMAC of the same key";
    EXPECT_TRUE(QRegularExpression("^[0-9a-z]{16}$").match(body.value("content").toString()).hasMatch());
    // An HMAC-SHA256 is 32 bytes, which base64 turns into 44 characters, padding included.
    EXPECT_EQ(body.value("signature").toString().size(), 44);
    EXPECT_NEAR(body.value("timestamp").toDouble(), QDateTime::currentMSecsSinceEpoch(), 60000);
    EXPECT_EQ(reqs.first().value("headers").toObject().value("Content-Type").toString(),
              "application/json; charset=utf-8");
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains(QString::fromLatin1(kIpKey))) << line.toStdString();
}

TEST_F(RegionManagerTest, FailedAnswersKeepTheDefaultWithOneWarning)
{
    const auto raw = [](int status, const char* text) { return QJsonObject{{"status", status}, {"raw", text}}; };
    const auto hostAnswer = [this](const QString& host) {
        return json({{"code", 0}, {"data", QJsonObject{{"host", host}, {"ip", "1.2.3.4"}}}});
    };
    // The first six are failed or unusable answers. The last three are well formed but name a host
    // that must be refused: plain http, a host outside the allow list, and an allowed one with a
    // path added, which shows that a matching prefix is not enough.
    const std::pair<const char*, QJsonObject> cases[] = {
        {"code 1", json({{"code", 1}, {"msg", "no"}})},
        {"no code", json({{"data", QJsonObject{{"host", kEu}}}})},
        {"empty host", hostAnswer("")},
        {"array", raw(200, "[1]")},
        {"not JSON", raw(200, "nope")},
        {"transport error", raw(500, "{}")},
        {"http host", hostAnswer("http://api-eu.vantrel.invalid")},
        {"unlisted host", hostAnswer("https://evil.example.invalid")},
        {"host with a path", hostAnswer(kEu + "/x")},
    };
    for (const auto& [what, answer] : cases) {
        answerIpCheck(answer);
        cloud_->clearRequests();
        RegionManager m(settings());
        QSignalSpy resolved(&m, &RegionManager::apiHostResolved);
        vn::test::LogCapture log;
        m.initialize(false, true, true);
        // A failure sends no apiHostResolved, so the warning is what tells that the answer has
        // been handled.
        ASSERT_TRUE(log.waitFor("[RegionManager] resolveApiHostByIp FAIL", 10000)) << what;
        // Gives a second warning or a late signal a chance to show up before the counts are taken.
        QCoreApplication::processEvents();
        EXPECT_EQ(log.count("[RegionManager] resolveApiHostByIp FAIL", QtWarningMsg), 1) << what;
        EXPECT_EQ(resolved.size(), 0) << what;
        EXPECT_EQ(m.apiHost(), kGlobal) << what;
        EXPECT_TRUE(m.resolvedApiHost().isEmpty()) << what;
    }
}

TEST_F(RegionManagerTest, DomesticProductionSendsNothing)
{
    // The script offers a usable host, so a domestic manager that did ask would be given a
    // different one.
    answerIpCheck(json({{"code", 0}, {"data", QJsonObject{{"host", kEu}}}}));
    RegionManager domestic(settings());
    vn::test::LogCapture log;
    domestic.initialize(true, true, true);
    EXPECT_EQ(domestic.currentRegion(), RegionType::Domestic);
    EXPECT_EQ(domestic.apiHost(), "https://api-cn.vantrel.invalid");
    EXPECT_EQ(domestic.provider()->defaultAuthMethod(), AuthMethod::Phone);
    // A global manager's check afterwards is the only request the fake sees.
    RegionManager global(settings());
    QSignalSpy resolved(&global, &RegionManager::apiHostResolved);
    global.initialize(false, true, true);
    ASSERT_TRUE(resolved.wait(10000));
    // Waiting for nothing to arrive proves little. The global check serves as a marker instead:
    // once it is answered, an earlier domestic request would make the count two.
    EXPECT_EQ(cloud_->requests().size(), 1);
    EXPECT_TRUE(log.contains("[RegionManager] skip resolveApiHostByIp: production domestic app"));
    EXPECT_EQ(domestic.apiHost(), "https://api-cn.vantrel.invalid");
}

TEST_F(RegionManagerTest, TestModeHosts)
{
    // The WAN flag picks the test host and the internal flag picks the production host, each
    // without affecting the other. Uploads go to the LAN host in all four combinations.
    for (bool wan : {true, false}) {
        for (bool internal : {true, false}) {
            RegionManager m(settings({{"wanTestApiHost", "https://wan.vantrel.invalid:9443"},
                                      {"lanTestApiHost", "http://lan.vantrel.invalid:8080"}}));
            QSignalSpy resolved(&m, &RegionManager::apiHostResolved);
            m.initialize(internal, false, wan);
            const QString lan = "https://api-lan.vantrel.invalid:8443";  // plain http refused: default kept
            EXPECT_TRUE(m.isTestMode());
            EXPECT_EQ(m.apiHost(), wan ? "https://wan.vantrel.invalid:9443" : lan);
            EXPECT_EQ(m.productionApiHost(), internal ? "https://api-cn.vantrel.invalid" : kGlobal);
            EXPECT_EQ(m.fileUploadHost(), lan);
            // The signal comes from within initialize: no event loop has run since the spy was
            // attached.
            EXPECT_EQ(resolved.size(), 1);
        }
    }
    EXPECT_TRUE(cloud_->requests().isEmpty());
}

TEST_F(RegionManagerTest, ApiHostLogsOncePerChange)
{
    RegionManager m(settings());
    vn::test::LogCapture log;
    m.apiHost();
    m.apiHost();
    // Two reads with the same result log one line. The count is cumulative, so the 2 further down
    // means one more line after initialize, however often the host is read.
    EXPECT_EQ(log.count("[RegionManager] apiHost ->"), 1);
    EXPECT_TRUE(log.contains("[RegionManager] apiHost -> " + kGlobal + " (source: built-in-fallback )"));
    m.initialize(true, true, true);
    m.apiHost();
    m.apiHost();
    EXPECT_EQ(log.count("[RegionManager] apiHost ->"), 2);
    EXPECT_TRUE(log.contains("(source: region-default )"));
}

TEST_F(RegionManagerTest, IpCheckSignatureEqualsOpenssl)
{
    const std::pair<QByteArray, QString> cases[] = {
        {kIpKey, "abcdefghij012345"},
        {"ffffffffffffffffffffffffffffffff", "zzzzzzzzzzzzzzzz"},
        {"", "0000000000000000"},
    };
    for (const auto& [key, content] : cases) {
        const qint64 ts = 1766137000123;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passed through the environment and quoted in the command, so the shell hands the key to
        // openssl as one unchanged argument. Its characters serve as the key as they stand and are
        // not decoded from hex.
        env.insert("KEY", QString::fromLatin1(key));
        p.setProcessEnvironment(env);
        p.start("sh", {"-c", "openssl dgst -sha256 -hmac \"$KEY\" -binary | base64"});
        // The signed message is the content followed directly by the decimal timestamp, for
        // example abcdefghij0123451766137000123, with no separator or line end.
        p.write((content + QString::number(ts)).toUtf8());
        // openssl reads until end of input, so without this the process would not finish.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString expected = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        EXPECT_EQ(RegionManager::ipCheckSignature(key, content, ts), expected) << content.toStdString();
        EXPECT_EQ(expected.size(), 44);
    }
}

TEST_F(RegionManagerTest, SwitchRegionOrderAndFile)
{
    // Comes before the region path is asked for, so that the file lies in the private home.
    vn::test::PrivateHome home;
    RegionManager m(settings());
    m.initialize(false, false, true);  // test mode: no request
    QStringList events;
    const QString path = RegionManager::regionFilePath();
    // Reads the file at the moment of the call, which lets each signal handler record what was on
    // disk when it ran.
    const auto file = [path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    };
    QObject::connect(&m, &RegionManager::regionWillChange, [&](RegionType from, RegionType to) {
        events << QStringLiteral("will %1->%2 file=%3").arg(int(from)).arg(int(to)).arg(file());
    });
    QObject::connect(&m, &RegionManager::regionDidChange,
                     [&](RegionType r) { events << QStringLiteral("did %1 file=%2").arg(int(r)).arg(file()); });
    // Switching to the current region does nothing: no signals, no file.
    m.switchRegion(RegionType::Global);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    m.switchRegion(RegionType::Domestic);
    // The file is written between the two signals: a listener to the first still finds the old
    // state on disk, and one to the second finds the new.
    EXPECT_EQ(events, (QStringList{"will 1->0 file=<none>", R"(did 0 file={"region":0})"}));
    EXPECT_EQ(m.currentRegion(), RegionType::Domestic);
    EXPECT_EQ(m.provider()->regionType(), RegionType::Domestic);
    EXPECT_EQ(m.apiHost(), "https://api-test.vantrel.invalid:8443") << "a resolved host survives the switch";
    EXPECT_EQ(m.loadPersistedRegion(), RegionType::Domestic);
}

TEST_F(RegionManagerTest, LoadPersistedRegionTable)
{
    vn::test::PrivateHome home;
    RegionManager m(settings());
    const QString path = RegionManager::regionFilePath();
    EXPECT_EQ(m.loadPersistedRegion(), RegionType::Global) << "missing file";
    // Just a numeric 0 selects the domestic region; 0.0 is the same JSON number. Text, other
    // numbers, a wrong top-level type and an empty file all give global. An out-of-range number is
    // not narrowed to its low bits.
    const std::pair<const char*, RegionType> cases[] = {
        {R"({"region":0})", RegionType::Domestic},
        {R"({"region":1})", RegionType::Global},
        {R"({"region":7})", RegionType::Global},
        {R"({"region":"0"})", RegionType::Global},
        {"", RegionType::Global},
        {"[0]", RegionType::Global},
        {R"({"region":0.0})", RegionType::Domestic},
        {R"({"region":-1})", RegionType::Global},
    };
    for (const auto& [text, want] : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_EQ(m.loadPersistedRegion(), want) << text;
    }
}

TEST(RegionProviders, FixedValues)
{
    vn::test::PrivateHome home;
    const CloudSettings s = CloudSettings::fromJson(R"({"globalWebHost":"https://web.vantrel.invalid"})");
    RegionManager m(s);
    // Test mode avoids a request, and the provider still reports the production address as its
    // base URL.
    m.initialize(false, false, true);
    const IRegionProvider* g = m.provider();
    EXPECT_EQ(g->baseUrl(), "https://api.vantrel.invalid");
    EXPECT_EQ(g->supportedAuthMethods(), (QList<AuthMethod>{AuthMethod::Email, AuthMethod::Google, AuthMethod::Apple}));
    EXPECT_EQ(g->loginQmlPage(), "qrc:/qml/View/Account/LoginDlgGlobal.qml");
    EXPECT_EQ(g->compliance().termsOfServiceUrl, "https://web.vantrel.invalid/pages/vantrelstudio-terms");
    m.switchRegion(RegionType::Domestic);
    // Fetched again after the switch, because the manager now answers with the provider of the
    // other region.
    const IRegionProvider* d = m.provider();
    EXPECT_EQ(d->registerQmlPage(), "qrc:/qml/View/Account/RegisterDlgCn.qml");
    EXPECT_EQ(d->compliance().privacyPolicyUrl, "https://www-cn.vantrel.invalid/pages/vantrelstudio-privacy-cn");
}
