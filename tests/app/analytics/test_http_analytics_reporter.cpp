/*
 * Checks how a list of events becomes log_report.logReport requests and what outcome the caller
 * hears. A test scripts the reply with cloud().answer(), passes events to report(), which turns
 * the reporter's callback into a return value, and then reads what reached the fake through
 * cloud().requests(). The field mapping is tested directly through toLogInfo(), without a request.
 * The last test puts a manager on top and follows a refused batch into its pending file. The fake
 * is shared between tests, so SetUp() clears its requests and replies each time.
 */
#include "AnalyticsManager.h"
#include "AuthCloudFixture.h"
#include "AuthManager.h"
#include "HttpAnalyticsReporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QSysInfo>

#include <memory>

using vn::test::AuthCloud;

namespace {

// The fixed user "9" has a use: the report test expects user 0 in the request, so the user of an
// event is not the one the request names.
AnalyticsEvent event(const QString& name, const QJsonObject& props = {}, qint64 ts = 0)
{
    AnalyticsEvent e;
    e.event = name;
    e.properties = props;
    e.timestamp = ts;
    e.userId = "9";
    e.eventId = "id";
    return e;
}

class HttpAnalyticsReporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore()); }
    void SetUp() override
    {
        ASSERT_TRUE(cloud().fake().isRunning()) << cloud().fake().error().toStdString();
        cloud().fake().clearRequests();
        // With no scripted answer the fake gives an empty reply, which the reporter counts as
        // success; some tests below rely on that.
        cloud().answer({});
    }
    static AuthCloud& cloud() { return AuthCloud::get(); }

    // Runs one report; the outcome, or nullopt when done never came.
    std::optional<bool> report(const QList<AnalyticsEvent>& events)
    {
        // Shared with the callback rather than held on the stack: after a timeout this function
        // returns, and a late done() must still find valid memory.
        auto outcome = std::make_shared<std::optional<bool>>();
        auto count = std::make_shared<int>(0);
        reporter_.reportEvents(events, [outcome, count](bool ok) {
            ++*count;
            *outcome = ok;
        });
        vn::test::waitUntil([outcome] { return outcome->has_value(); }, 20000);
        // One more turn of the event loop gives a second, unwanted done() the chance to show up in
        // count.
        QCoreApplication::processEvents();
        EXPECT_LE(*count, 1) << "done runs once";
        return *outcome;
    }

    HttpAnalyticsReporter reporter_;
};

TEST_F(HttpAnalyticsReporterTest, LogInfoFields)
{
    // A known ending is cut from the name and becomes the result, with "failure" shortened to
    // "fail". Just the last ending counts, so "a_success_b_failure" keeps "a_success_b", and the
    // match is case-sensitive, so "LOGIN_SUCCESS" passes through whole.
    struct Case {
        const char* name;
        const char* base;
        const char* result;
    } cases[] = {
        {"login_failure", "login", "fail"},
        {"register_attempt", "register", "attempt"},
        {"oauth_success", "oauth", "success"},
        {"app_launch", "app_launch", ""},
        {"a_success_b_failure", "a_success_b", "fail"},
        {"LOGIN_SUCCESS", "LOGIN_SUCCESS", ""},
    };
    for (const Case& c : cases) {
        const auto info = reporter_.toLogInfo(event(c.name));
        EXPECT_EQ(info.eventName, c.base) << c.name;
        EXPECT_EQ(info.result, c.result) << c.name;
    }
    // Milliseconds are cut down to whole seconds, not rounded: 1999 gives 1.
    EXPECT_EQ(reporter_.toLogInfo(event("x", {}, 1999)).eventTime, 1);
    EXPECT_EQ(reporter_.toLogInfo(event("x")).properties, "{}");
    // A success event gets error_code 0 and an empty error_msg where they are missing; a given
    // value such as 5 stays. A failure gets nothing added, as the case without error_msg shows.
    // Comparing text works because a QJsonObject writes its keys in sorted order.
    EXPECT_EQ(reporter_.toLogInfo(event("login_success")).properties, R"({"error_code":0,"error_msg":""})");
    EXPECT_EQ(reporter_.toLogInfo(event("oauth_success", {{"error_code", 5}})).properties,
              R"({"error_code":5,"error_msg":""})");
    EXPECT_EQ(reporter_.toLogInfo(event("login_failure", {{"error_code", 3}, {"os", "o"}})).properties,
              R"({"error_code":3,"os":"o"})");
    EXPECT_EQ(reporter_.platform(), "linux");
    EXPECT_EQ(reporter_.name(), "HttpAnalyticsReporter");
}

TEST_F(HttpAnalyticsReporterTest, PythonReadsTheReport)
{
    cloud().answer({{"log_report.logReport", AuthCloud::reply("LogReportProto.LogReportResp", {})}});
    ASSERT_EQ(report({event("login_failure", {{"error_code", 3}, {"error_msg", "m"}}, 1700000001999),
                      event("app_launch", {{"region", 1}}, 5000)}),
              std::optional<bool>(true));
    const auto reqs = cloud().requests("log_report.logReport");
    ASSERT_EQ(reqs.size(), 1);
    const QJsonObject r = reqs[0];
    EXPECT_TRUE(r.value("problems").toArray().isEmpty()) << QJsonDocument(r).toJson().constData();
    // The request is made without a session: user 0 and an empty token, although both events carry
    // user "9".
    EXPECT_EQ(r.value("userid").toString(), "0") << "nobody signed in";
    EXPECT_EQ(r.value("envelope").toObject().value("user_token").toString(), "");
    const QJsonObject req = r.value("req").toObject();
    EXPECT_EQ(req.value("userId").toInt(), 0);
    const QJsonArray logs = req.value("logs").toArray();
    ASSERT_EQ(logs.size(), 2);
    const QJsonObject a = logs[0].toObject();
    // 1700000001999 ms loses its last three digits. The time is a 64-bit number, which the JSON
    // form of protobuf writes as a string.
    EXPECT_EQ(a.value("eventTime").toString(), "1700000001");
    EXPECT_EQ(a.value("eventName").toString(), "login");
    EXPECT_EQ(a.value("result").toString(), "fail");
    EXPECT_EQ(a.value("deviceId").toString(), QString::fromLatin1(QSysInfo::machineUniqueId()));
    EXPECT_EQ(a.value("appName").toString(), "VANTREL STUDIO");
    EXPECT_EQ(a.value("appVersion").toString(), QCoreApplication::applicationVersion());
    EXPECT_EQ(a.value("osVersion").toString(), QSysInfo::productVersion());
    EXPECT_EQ(a.value("platform").toString(), "linux");
    EXPECT_EQ(a.value("properties").toString(), R"({"error_code":3,"error_msg":"m"})");
    for (const char* unused : {"field9", "field10", "field11"})
        EXPECT_EQ(a.value(unused).toString(), "") << unused;
    EXPECT_EQ(logs[1].toObject().value("eventName").toString(), "app_launch");
    EXPECT_EQ(logs[1].toObject().value("result").toString(), "");
    EXPECT_EQ(logs[1].toObject().value("eventTime").toString(), "5");
}

TEST_F(HttpAnalyticsReporterTest, LongBatchGoesAsRequestsOf100)
{
    QList<AnalyticsEvent> events;
    // 150 events make one request of 100 and one of 50; the seam lies between e99 and e100, and
    // the order is kept across it.
    for (int i = 0; i < 150; ++i)
        events << event(QString("e%1").arg(i));
    EXPECT_EQ(report(events), std::optional<bool>(true));
    const auto reqs = cloud().requests("log_report.logReport");
    ASSERT_EQ(reqs.size(), 2) << "no event is dropped";
    const QJsonArray first = reqs[0].value("req").toObject().value("logs").toArray();
    const QJsonArray second = reqs[1].value("req").toObject().value("logs").toArray();
    ASSERT_EQ(first.size(), 100);
    ASSERT_EQ(second.size(), 50);
    EXPECT_EQ(first[99].toObject().value("eventName").toString(), "e99");
    EXPECT_EQ(second[0].toObject().value("eventName").toString(), "e100");

    // A failing first request ends the batch as failed; the rest is not sent.
    cloud().fake().clearRequests();
    cloud().answer({{"log_report.logReport", AuthCloud::serverError(500, "x")}});
    EXPECT_EQ(report(events), std::optional<bool>(false));
    // The requests of a batch go one after the other, so an error on the first means the second is
    // never started.
    EXPECT_EQ(cloud().requests("log_report.logReport").size(), 1);
}

TEST_F(HttpAnalyticsReporterTest, OutcomesOfReplies)
{
    // Nothing is sent, yet done must still run, or a caller would wait for an answer that never
    // comes.
    EXPECT_EQ(report({}), std::optional<bool>(true));
    EXPECT_TRUE(cloud().requests("log_report.logReport").isEmpty()) << "an empty list sends nothing";

    // proto3 leaves code 0 unwritten: an empty reply is the server's success.
    EXPECT_EQ(report({event("a")}), std::optional<bool>(true));

    vn::test::LogCapture log;
    // The transport succeeds here and the refusal is in the reply's own code; the 503 below fails
    // before there is a reply to read. Both end as false but are logged differently.
    cloud().answer(
        {{"log_report.logReport", AuthCloud::reply("LogReportProto.LogReportResp", {{"code", 7}, {"msg", "busy"}})}});
    EXPECT_EQ(report({event("a")}), std::optional<bool>(false));
    EXPECT_TRUE(log.contains("[HttpAnalyticsReporter] backend error_code: 7 , error_msg: busy"))
        << log.messages().join('\n').toStdString();

    cloud().answer({{"log_report.logReport", AuthCloud::status(503)}});
    EXPECT_EQ(report({event("a")}), std::optional<bool>(false));
    EXPECT_TRUE(log.contains("[HttpAnalyticsReporter] rpc failed:"));
}

TEST_F(HttpAnalyticsReporterTest, ManagerWritesARefusedBatchToThePendingFile)
{
    cloud().answer(
        {{"log_report.logReport", AuthCloud::reply("LogReportProto.LogReportResp", {{"code", 7}, {"msg", "busy"}})}});
    QTemporaryDir dir;
    AuthManager auth;
    // No makeReporter is set, so the manager uses its default reporter, whose request reaches the
    // same fake cloud.
    AnalyticsManager::Options o;
    o.auth = &auth;
    o.pendingFolder = dir.filePath("analytics");
    AnalyticsManager m(std::move(o));
    m.initialize();
    m.track("app_launch", {{"is_logged_in", false}});
    m.track("app_exit");
    m.flush();
    const QString path = dir.filePath("analytics/analytics_pending.json");
    // The write happens in the background after the reply, so the test waits for the file itself.
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFile::exists(path); }, 20000));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray a = QJsonDocument::fromJson(f.readAll()).array();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[1].toObject().value("event").toString(), "app_exit");
    // The refused batch goes to disk and is not sent again straight away.
    EXPECT_EQ(cloud().requests("log_report.logReport").size(), 1);
}

}  // namespace
