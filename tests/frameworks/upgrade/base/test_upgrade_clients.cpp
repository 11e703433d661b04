/*
 * Checks the firmware clients from query to record and from record to downloaded file, mostly
 * against a real HTTPS server on the loopback address. The fixture starts one server for its whole
 * suite, while VnUpgradeModule, which is global, is reset and given its key and address callback
 * again around each test. A test puts an answer on the server, points configUrl_ at it, runs a
 * service and looks at the record, the reports, the log and the server's request list. The last
 * two tests feed JSON straight to the parsers with no network manager.
 */
#include "Fic760xDeviceClientSevice.h"
#include "FirmwareServer.h"
#include "PostDeviceClientSevice.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The server process is started with this key and SetUp gives the module the same one, so a
// signature matches unless a test changes the module's key.
const QByteArray kKey = "3f9a1c0e5b7d2468ace13579bdf02468";

// The outcome of one getRemoteInfo call. It has to outlive the callback made by into(), which
// holds a reference to it.
struct Query {
    bool called = false;
    bool ok = false;
    std::unique_ptr<VnDeviceRemoteInfo> info;
};

// The callback takes ownership of the record, so tests never delete it by hand. A null record on
// failure leaves q.info empty, which is what the failure tests compare with nullptr.
VnRemoteInfoCallback into(Query& q)
{
    return [&q](bool ok, VnDeviceRemoteInfo* info) {
        q.called = true;
        q.ok = ok;
        q.info.reset(info);
    };
}

// One call of a download callback. The state is kept as a number: the tests read 0 as ready, 1 as
// failed and 2 as still running.
struct Report {
    QString path;
    int state;
    int progress;
};

// Gives each test a freshly set up module on top of a shared server. The served files and the
// request log live as long as the suite, so tests that expect no traffic compare the log's size
// with one taken earlier instead of with zero.
class FirmwareServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new FirmwareServer(kKey);
        // The port stays 0 when openssl fails, python does not start or no port line arrives, so
        // this one check covers each of those cases.
        ASSERT_GT(server_->port(), 0) << "firmware server did not start";
        // Trust is added once, yet reset() runs before each test: the suite relies on added
        // certificates outliving a reset.
        ASSERT_TRUE(VnUpgradeModule::addTrustedCaFile(server_->certPath()));
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        // The reset comes first because it also clears the signing key; setting the key before it
        // would leave the queries unsigned.
        VnUpgradeModule::reset();
        VnUpgradeModule::setSigningKey(kKey);
        // The service and model factories stay null since these tests build their services
        // directly. The address callback reads configUrl_ when it is called, so a test may set the
        // address after SetUp.
        VnUpgradeModule::registerDependencies(nullptr, nullptr, [this](DeviceType, bool) { return configUrl_; });
    }
    // The registered callback captures this fixture, so it must be dropped before the fixture is
    // destroyed.
    void TearDown() override { VnUpgradeModule::reset(); }

    // Runs one download through the service and waits for its final report.
    QList<Report> download(AbstractDeviceClientSevice& service, const QString& url, const QString& md5,
                           const QString& path)
    {
        QList<Report> reports;
        // The callback may run before downloadFile returns, as for a refused address; the list
        // then already holds the final report when the wait below begins.
        service.downloadFile(url, md5, path, [&reports](QString p, VnDonwloadSta s, int progress) {
            reports.append({p, int(s), progress});
        });
        EXPECT_TRUE(vn::test::waitUntil([&] { return !reports.isEmpty() && reports.last().state != 2; }, 20000));
        return reports;
    }

    static FirmwareServer* server_;
    QString configUrl_;
    QNetworkAccessManager manager_;
};

// Null until SetUpTestSuite runs; the tests themselves never replace it.
FirmwareServer* FirmwareServerTest::server_ = nullptr;

// Mixes entries to keep with entries to drop: a release note that is not a string, rules for
// another platform and an allow range whose minimum lies above its maximum. Group 257 stands after
// group 2 so that reordering shows. The .invalid hosts never resolve, so nothing can be fetched by
// accident.
constexpr char kKessaAnswer[] = R"({"code":0,"data":{
  "display_version":"2.1.0",
  "release_notes_i18n":{"EN":"fixes","zh-CN":"修复","x":5},
  "gray_release":{"enabled":true,"sns":["SN1","SN2"]},
  "platforms":[{"platform":"windows","rules":{"deny_ranges":[{"min":"0.0.0"}]}},
               {"platform":"macOS","rules":{"allow_ranges":[{"min":"1.0.0","max":"3.0.0"},{"min":"3.0.0","max":"2.0.0"}],
                                            "deny_ranges":[{"min":"2.0.0","max":"2.0.5"}]}}],
  "firmwares":[{"group":2,"version":"5.0.1","list":[{"name":"ap","url":"https://h.invalid/f/k_ap.bin","md5":"aa"}]},
               {"group":257,"version":"1.4.0","list":[{"name":"main","url":"https://h.invalid/f/k_fic760.img","md5":"bb"}]}]
}})";

// Runs the same answer through a joining and a plain service, since the last constructor argument
// changes the record's version, group numbers and group order.
TEST_F(FirmwareServerTest, SignedQueryAnswerBecomesRecord)
{
    server_->put("answers/Kessa.json", kKessaAnswer);
    configUrl_ = server_->url("/api/v3/firmware/models/Kessa");
    for (bool join : {true, false}) {
        auto service = std::make_shared<PostDeviceClientSevice>(toDeviceType(0xC8), true, &manager_, join);
        Query q;
        EXPECT_TRUE(service->getRemoteInfo(into(q)));
        ASSERT_TRUE(vn::test::waitUntil([&] { return q.called; }, 20000));
        ASSERT_TRUE(q.ok);
        auto* r = dynamic_cast<PostDeviceRemoteInfo*>(q.info.get());
        ASSERT_NE(r, nullptr);
        // Language keys come out in lower case, EN as en and zh-CN as zh-cn, and the entry x is
        // gone because its value is the number 5.
        EXPECT_EQ(r->releaseNotesI18n, (QMap<QString, QString>{{"en", "fixes"}, {"zh-cn", "修复"}}));
        EXPECT_TRUE(r->grayEnabled);
        EXPECT_EQ(r->graySns, (QStringList{"SN1", "SN2"}));
        ASSERT_EQ(r->allowRanges.size(), 1);  // the inverted range is dropped
        EXPECT_EQ(r->allowRanges[0].maxVer, "3.0.0");
        // The answer holds two deny ranges, but the one starting at 0.0.0 belongs to the windows
        // entry; only the macOS range 2.0.0 to 2.0.5 is taken.
        ASSERT_EQ(r->denyRanges.size(), 1);
        ASSERT_EQ(r->firmwares.size(), 2);
        // Joined, group 257 comes first and is numbered 1, so the version reads 1.4.0 and then
        // 5.0.1.
        if (join) {
            EXPECT_EQ(r->version, "1.4.0/5.0.1");
            EXPECT_EQ(r->firmwares[0].group, 1);
            EXPECT_EQ(r->firmwares[0].files[0].url, "https://h.invalid/f/k_fic760.img");
        } else {
            // Not joined, the groups keep the order of the document, and with two of them the
            // version is display_version.
            EXPECT_EQ(r->version, "2.1.0");
            EXPECT_EQ(r->firmwares[0].group, 2);
        }
    }
}

// The refusal comes from the server, so the query is really sent and its failure arrives later
// through the callback, with no record.
TEST_F(FirmwareServerTest, WrongKeyIsRefusedAndGivesNoOffer)
{
    server_->put("answers/Kessa.json", kKessaAnswer);
    configUrl_ = server_->url("/api/v3/firmware/models/Kessa");
    VnUpgradeModule::setSigningKey("ffffffffffffffffffffffffffffffff");
    vn::test::LogCapture log;
    auto service = std::make_shared<PostDeviceClientSevice>(toDeviceType(0xC8), true, &manager_, true);
    Query q;
    service->getRemoteInfo(into(q));
    ASSERT_TRUE(vn::test::waitUntil([&] { return q.called; }, 20000));
    EXPECT_FALSE(q.ok);
    EXPECT_EQ(q.info, nullptr);
    EXPECT_TRUE(log.contains("get device upgrade json error!"));
    // The key never reaches the log, only the signature made with it.
    EXPECT_FALSE(log.messages().join('\n').contains("ffffffffffffffffffffffffffffffff"));
    EXPECT_FALSE(log.messages().join('\n').contains(QString::fromLatin1(kKey)));
}

TEST_F(FirmwareServerTest, NoKeySendsNoQuery)
{
    // A server that would take a signature made with an all-zero key.
    FirmwareServer zeroKeyed(QByteArray(32, '0'));
    ASSERT_GT(zeroKeyed.port(), 0);
    // With this certificate trusted, a query that was sent could reach the server. The empty
    // request list at the end therefore shows that none was sent, not that the connection failed.
    ASSERT_TRUE(VnUpgradeModule::addTrustedCaFile(zeroKeyed.certPath()));
    zeroKeyed.put("answers/Kessa.json", kKessaAnswer);
    configUrl_ = zeroKeyed.url("/api/v3/firmware/models/Kessa");
    // Removes the key that SetUp set. The callbacks have to be registered again afterwards, or the
    // service would have no address to ask for.
    VnUpgradeModule::reset();
    VnUpgradeModule::registerDependencies(nullptr, nullptr, [this](DeviceType, bool) { return configUrl_; });
    ASSERT_TRUE(VnUpgradeModule::signingKey().isEmpty());
    vn::test::LogCapture log;
    auto service = std::make_shared<PostDeviceClientSevice>(toDeviceType(0xC8), true, &manager_, true);
    Query q;
    EXPECT_FALSE(service->getRemoteInfo(into(q)));
    // There is no wait here: with no key the callback has to run before getRemoteInfo returns
    // false.
    EXPECT_TRUE(q.called);
    EXPECT_FALSE(q.ok);
    EXPECT_EQ(q.info, nullptr);
    EXPECT_EQ(log.count("no firmware signing key is set: firmware queries are not sent"), 1);
    // A second query says it no more.
    Query again;
    EXPECT_FALSE(service->getRemoteInfo(into(again)));
    EXPECT_TRUE(again.called);
    // The capture still holds the line from the first query, so a count of 1 means that the second
    // one added nothing.
    EXPECT_EQ(log.count("no firmware signing key is set"), 1);
    // Nothing reached the server, so nothing was signed with a made-up key.
    EXPECT_TRUE(zeroKeyed.requests().isEmpty()) << zeroKeyed.requests().join('\n').toStdString();
}

// Tests the server itself. The tests that expect a refusal or an accepted query mean something
// only if the server really compares the signature with the body.
TEST_F(FirmwareServerTest, ServerRefusesAlteredBody)
{
    server_->put("answers/Kessa.json", kKessaAnswer);
    // A correctly signed body passes, the same body with one digit changed does not.
    for (bool alter : {false, true}) {
        // Changing 12345678123 to 12345678124 turns 1234567812345678 into 1234567812445678: the
        // length and the JSON stay valid and only the signature no longer fits.
        QByteArray body = PostDeviceClientSevice::signedBody(kKey, "1234567812345678", 1700000000000);
        if (alter)
            body.replace("12345678123", "12345678124");
        QNetworkRequest req(QUrl(server_->url("/api/v3/firmware/models/Kessa")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
        QNetworkReply* reply = manager_.post(req, body);
        ASSERT_TRUE(vn::test::waitUntil([&] { return reply->isFinished(); }, 20000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), alter ? 401 : 200);
        // The network manager keeps finished replies until it is destroyed itself, so each one is
        // released here.
        reply->deleteLater();
    }
}

// Covers two refusals at different stages: a plain http address is turned down before anything is
// sent, an unknown certificate during the TLS handshake.
TEST_F(FirmwareServerTest, PlainHttpAndUntrustedCertificateFailWithLogLine)
{
    server_->put("answers/Kessa.json", kKessaAnswer);
    // Earlier tests have already left lines in the shared server's log, so the check is that this
    // number does not grow.
    const int before = server_->requests().size();
    {
        vn::test::LogCapture log;
        configUrl_ = server_->url("/api/v3/firmware/models/Kessa", "http");
        auto service = std::make_shared<PostDeviceClientSevice>(toDeviceType(0xC8), true, &manager_, true);
        Query q;
        EXPECT_FALSE(service->getRemoteInfo(into(q)));
        EXPECT_TRUE(q.called);
        EXPECT_FALSE(q.ok);
        EXPECT_TRUE(log.contains("refused firmware address without https"));
        // A refused download still reports, once and as failed, so a caller waiting for a final
        // state is not left hanging.
        QList<Report> reports = download(*service, server_->url("/files/a.bin", "http"), "00", QDir::tempPath() + "/x");
        EXPECT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.last().state, 1);
        EXPECT_EQ(server_->requests().size(), before);
    }
    {
        // This server has the right key and a valid answer; its certificate was not added, which
        // leaves that as the only reason for the query to fail.
        FirmwareServer untrusted(kKey);
        ASSERT_GT(untrusted.port(), 0);
        untrusted.put("answers/Kessa.json", kKessaAnswer);
        vn::test::LogCapture log;
        configUrl_ = untrusted.url("/api/v3/firmware/models/Kessa");
        auto service = std::make_shared<PostDeviceClientSevice>(toDeviceType(0xC8), true, &manager_, true);
        Query q;
        service->getRemoteInfo(into(q));
        ASSERT_TRUE(vn::test::waitUntil([&] { return q.called; }, 20000));
        EXPECT_FALSE(q.ok);
        EXPECT_TRUE(log.contains("get device upgrade json error!"));
        // The handshake ends before any HTTP is exchanged, so the server has no request to log.
        EXPECT_TRUE(untrusted.requests().isEmpty());
    }
}

// One download that succeeds and five that must each end in a single failure with progress 0.
TEST_F(FirmwareServerTest, DownloadOutcomes)
{
    QByteArray image(300000, Qt::Uninitialized);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + 3);
    const QString md5 = server_->put("files/fw_fic760.img", image);
    // As long as the real image but with other bytes, so a length check cannot tell them apart and
    // only the MD5 can.
    server_->put("files/other_model.img", QByteArray(300000, 'x'));
    // Half a second without data ends the stalled download well inside the 20 seconds that
    // download() waits.
    VnUpgradeModule::setDownloadIdleTimeoutMs(500);
    QTemporaryDir out;
    PostDeviceClientSevice service(toDeviceType(0xE1), true, &manager_, false);

    // put() returns the MD5 in lower case; passing it in upper case checks that the comparison
    // ignores case.
    const QList<Report> good =
        download(service, server_->url("/files/fw_fic760.img"), md5.toUpper(), out.filePath("a"));
    EXPECT_EQ(good.last().state, 0);
    EXPECT_EQ(good.last().progress, 100);
    for (int i = 1; i < good.size(); ++i)
        EXPECT_GE(good[i].progress, good[i - 1].progress);

    const QString failing[] = {"/truncated/files/fw_fic760.img", "/oversized/files/fw_fic760.img",
                               "/files/other_model.img", "/files/missing.img", "/stalled/files/fw_fic760.img"};
    for (const QString& path : failing) {
        const QList<Report> r = download(service, server_->url(path), md5, out.filePath("b"));
        // Stops here if no report came in time, because last() on an empty list is undefined.
        ASSERT_FALSE(r.isEmpty()) << path.toStdString();
        EXPECT_EQ(r.last().state, 1) << path.toStdString();
        EXPECT_EQ(r.last().progress, 0) << path.toStdString();
        int finals = 0;
        for (const Report& x : r)
            finals += x.state != 2;
        EXPECT_EQ(finals, 1) << path.toStdString();
    }
}

// A file already in the folder counts as downloaded when its MD5 matches, and is reported without
// asking the server.
TEST_F(FirmwareServerTest, FilePresentWithRightMd5IsNotFetched)
{
    const QByteArray data = "firmware bytes";
    const QString md5 = server_->put("files/p_fic760.img", data);
    QTemporaryDir out;
    QFile f(out.filePath("p_fic760.img"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    // QFile buffers its writes, so the file must be closed before the service computes its MD5.
    f.close();
    auto record = std::make_unique<PostDeviceRemoteInfo>();
    // The address ends in ?x=1 but the local file is p_fic760.img, so the query part must not
    // become part of the file name.
    record->firmwares.append({1, "1.0.0", {{"main", server_->url("/files/p_fic760.img?x=1"), md5.toUpper()}}});
    PostDeviceClientSevice service(toDeviceType(0xE1), true, &manager_, false);
    const int before = server_->requests().size();
    QList<Report> reports;
    EXPECT_TRUE(service.downloadNeedFiles(out.path() + "/", record.get(), [&](QString p, VnDonwloadSta s, int pr) {
        reports.append({p, int(s), pr});
    }));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].path, out.filePath("p_fic760.img"));
    EXPECT_EQ(reports[0].state, 0);
    EXPECT_EQ(server_->requests().size(), before);
}

// With a local source set, both the description and the files come from the folder, and a file
// that is not there fails instead of being fetched.
TEST_F(FirmwareServerTest, LocalFolderNeedsNoRequest)
{
    QTemporaryDir local;
    const QByteArray fw = "local firmware";
    QFile bin(local.filePath("l_fic760.img"));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(fw);
    bin.close();
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(fw, QCryptographicHash::Md5).toHex());
    QFile json(local.filePath("desc.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // The single arg() call fills both %1 marks, so the two entries carry the same MD5;
    // missing.img can fail only because it is absent.
    json.write(QStringLiteral(R"({"display_version":"3.0.0","firmwares":[{"group":1,"version":"3.0.1","list":[
        {"name":"m","url":"https://h.invalid/l_fic760.img","md5":"%1"},
        {"name":"n","url":"https://h.invalid/missing.img","md5":"%1"}]}]})")
                   .arg(md5)
                   .toUtf8());
    json.close();
    // A working server address is still set, so a client that fell back to the network would show
    // up in the request count.
    configUrl_ = server_->url("/api/v3/firmware/models/Kessa");
    const int before = server_->requests().size();
    auto service = std::make_shared<PostDeviceClientSevice>(toDeviceType(0xE1), true, &manager_, false);
    service->setLocalUpgradeSource(local.path(), QString());
    Query q;
    EXPECT_TRUE(service->getRemoteInfo(into(q)));
    ASSERT_TRUE(q.called);  // before returning
    ASSERT_TRUE(q.ok);
    // The only group's version 3.0.1 wins over the display_version 3.0.0.
    EXPECT_EQ(q.info->version, "3.0.1");
    QList<Report> reports;
    service->downloadNeedFiles(local.path() + "/", q.info.get(), [&](QString p, VnDonwloadSta s, int pr) {
        reports.append({p, int(s), pr});
    });
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].state, 0);
    EXPECT_EQ(reports[1].state, 1);
    EXPECT_EQ(server_->requests().size(), before);
}

TEST_F(FirmwareServerTest, PerModelDocumentBecomesRecord)
{
    server_->put("device_software/m/device_upgrade_m.json",
                 R"({"fic760x_url":"https://h.invalid/fw/m_fic760.img","fic760x_md5":"AB","fic760x_version":"1.0.3",
                     "kernel_url":"https://h.invalid/fw/k.img","kernel_version":"2.0.0","ap_version":"9.9"})");
    configUrl_ = server_->url("/device_software/m/device_upgrade_m.json");
    auto service = std::make_shared<Fic760xDeviceClientSevice>(toDeviceType(0xE1), true, &manager_);
    Query q;
    service->getRemoteInfo(into(q));
    ASSERT_TRUE(vn::test::waitUntil([&] { return q.called; }, 20000));
    ASSERT_TRUE(q.ok);
    auto* r = dynamic_cast<Fic760xDeviceRemoteInfo*>(q.info.get());
    ASSERT_NE(r, nullptr);
    // Only parts with an address count: fic760x and kernel make two, while ap has just a version
    // and is left out.
    ASSERT_EQ(r->parts.size(), 2);
    EXPECT_EQ(r->parts[0].md5, "AB");
    EXPECT_EQ(r->parts[1].name, "kernel");
    // The version is that of the fic760x part, although the kernel's 2.0.0 is higher.
    EXPECT_EQ(r->version, "1.0.3");
    VnDeviceLocalInfo local;
    local.version = "1.0.3";
    EXPECT_FALSE(service->isNeedUpgrade(r, local));
    local.version = "1.0.2";
    EXPECT_TRUE(service->isNeedUpgrade(r, local));
}

// ---- documents without the network ----

TEST(UpgradeDocuments, PartVersionComposition)
{
    // One document and the version that each of the three services should compose from it.
    struct Case {
        const char* doc;
        const char* fic;
        const char* kessa;
        const char* dravik;
    };
    // For the two joining services a missing last part leaves its slash behind, as in 1.2.0/,
    // while a missing earlier part leaves none: without ap the third service gives 1.2.0/0.9. The
    // first service falls back to the kernel's version and ignores ap and mcu.
    const Case cases[] = {
        {R"({"kernel_url":"u","kernel_version":"2.0.0"})", "2.0.0", "", ""},
        {R"({"fic760x_url":"u","fic760x_version":"1.2.0","ap_url":"u","ap_version":"3.4.0","mcu_url":"u","mcu_version":"0.9"})",
         "1.2.0", "1.2.0/3.4.0", "1.2.0/3.4.0/0.9"},
        {R"({"fic760x_url":"u","fic760x_version":"1.2.0","mcu_url":"u","mcu_version":"0.9"})", "1.2.0", "1.2.0/",
         "1.2.0/0.9"},
        {R"({"ap_url":"u","ap_version":"3.4.0"})", "", "3.4.0", "3.4.0/"},
        {R"({})", "", "", ""},
    };
    for (const Case& c : cases) {
        const QJsonObject doc = QJsonDocument::fromJson(c.doc).object();
        Fic760xDeviceClientSevice fic(toDeviceType(1), true, nullptr);
        KessaDeviceClientSevice kessa(toDeviceType(1), true, nullptr);
        DravikDeviceClientSevice dravik(toDeviceType(1), true, nullptr);
        const std::pair<Fic760xDeviceClientSevice*, const char*> rows[] = {
            {&fic, c.fic}, {&kessa, c.kessa}, {&dravik, c.dravik}};
        for (const auto& [service, expected] : rows) {
            // Each service gets a newly parsed record, because applyRemoteVer writes the version
            // into it and a leftover from the service before could hide an error.
            std::unique_ptr<Fic760xDeviceRemoteInfo> r(Fic760xDeviceClientSevice::parseFic760xRemoteInfo(doc));
            service->applyRemoteVer(r.get());
            EXPECT_EQ(r->version, QString(expected)) << c.doc;
        }
    }
}

// Covers which answers yield a record at all, then how the application version, the device version
// and the serial number list decide whether an upgrade is needed.
TEST(UpgradeDocuments, AnswerEnvelopeAndNeedTest)
{
    PostDeviceClientSevice service(toDeviceType(1), true, nullptr, false);
    // The caller owns what fromJson returns. The local flag is for a document whose fields stand
    // at the top level, with no data object around them.
    const auto parse = [&](const char* text, bool local = false) {
        return std::unique_ptr<PostDeviceRemoteInfo>(service.fromJson(QJsonDocument::fromJson(text).object(), local));
    };
    // An error code refuses the answer even though usable data comes with it.
    EXPECT_EQ(parse(R"({"code":3,"msg":"no","data":{"display_version":"1.0.0"}})"), nullptr);
    EXPECT_EQ(parse(R"({"code":0})"), nullptr);
    EXPECT_EQ(parse(R"({"data":{"display_version":""}})"), nullptr);
    // An answer with no code is accepted, and the version of a single group, 2.1.3, replaces
    // display_version.
    EXPECT_EQ(parse(R"({"data":{"display_version":"2.1.0","firmwares":[{"version":"2.1.3"}]}})")->version, "2.1.3");
    EXPECT_EQ(parse(R"({"display_version":"2.1.0"})", true)->version, "2.1.0");

    // Release by serial number is on with an empty list, which must not hold anyone back. The deny
    // range has no maximum, so it covers 2.0.0 and everything above it.
    auto record = parse(R"({"data":{"display_version":"1.3.0","gray_release":{"enabled":true,"sns":[]},
        "platforms":[{"platform":"macOS","rules":{"deny_ranges":[{"min":"2.0.0"}]}}]}})");
    ASSERT_NE(record, nullptr);
    struct Need {
        const char* app;
        const char* display;
        const char* version;
        bool expected;
    };
    const Need cases[] = {
        {"2.0.3", "1.2.0", "", false},       // denied application version
        {"1.9.0", "1.2.0", "", true},        // older device
        {"1.9.0", "1.3.0", "", false},       // same version
        {"1.9.0", "", "1.2.3/4.5.6", true},  // "/" on one side only: single versions
        {"1.9.0", "", "", true},             // no version at all
        {"bad", "1.2.0", "", true},          // invalid application version skips the ranges
    };
    for (const Need& c : cases) {
        const QString app = c.app;
        // The provider keeps its own copy of the string and stays set until the next one replaces
        // it.
        VnUpgradeModule::setAppVersionProvider([app] { return app; });
        VnDeviceLocalInfo local;
        local.displayVersion = c.display;
        local.version = c.version;
        EXPECT_EQ(service.isNeedUpgrade(record.get(), local), c.expected)
            << c.app << " " << c.display << " " << c.version;
    }
    // Serial numbers are compared with case: ab12 is not on the list, AB12 is.
    auto gray = parse(R"({"data":{"display_version":"9.0.0","gray_release":{"enabled":true,"sns":["AB12"]}}})");
    VnDeviceLocalInfo local;
    local.sn = "ab12";
    EXPECT_FALSE(service.isNeedUpgrade(gray.get(), local));
    local.sn = "AB12";
    EXPECT_TRUE(service.isNeedUpgrade(gray.get(), local));
    // These tests have no fixture to clean up, so the version provider is removed here.
    VnUpgradeModule::reset();
}

}  // namespace
