#include "CloudSettings.h"
#include "FakeCloud.h"
#include "LoginProto.h"
#include "RpcClient.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUrl>

#include <gtest/gtest.h>

using vn::test::FakeCloud;

namespace {

struct Outcome {
    int successes = 0;
    int errors = 0;
    QByteArray data;
    int code = 0;
    QString message;
    bool calledDuringCall = false;
};

class RpcClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cloud_ = new FakeCloud;
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0"));
        ASSERT_TRUE(CloudSettings::fromJson(QJsonDocument(QJsonObject{{"extraCaFile", cloud_->caFile()}}).toJson())
                        .applyExtraCa());
    }
    static void TearDownTestSuite()
    {
        delete cloud_;
        cloud_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(cloud_->isRunning()) << cloud_->error().toStdString();
        cloud_->clearRequests();
    }

    // One call; returns once a callback ran (or the wait ran out).
    static Outcome call(const QString& host, const QString& method, const QString& userId, const QString& token,
                        const QByteArray& body)
    {
        auto o = std::make_shared<Outcome>();
        auto inCall = std::make_shared<bool>(true);
        RpcClient::call(
            host, method, userId, token, body,
            [o, inCall](const QByteArray& d) {
                ++o->successes;
                o->data = d;
                o->calledDuringCall |= *inCall;
            },
            [o, inCall](int c, const QString& m) {
                ++o->errors;
                o->code = c;
                o->message = m;
                o->calledDuringCall |= *inCall;
            });
        *inCall = false;
        vn::test::waitUntil([o] { return o->successes + o->errors > 0; }, 20000);
        // A second callback would come from the same reply; let queued events run.
        QCoreApplication::processEvents();
        return *o;
    }

    static FakeCloud* cloud_;
};

FakeCloud* RpcClientTest::cloud_ = nullptr;

}  // namespace

TEST_F(RpcClientTest, EnvelopeAtTheFakeAndNoSecretInTheLog)
{
    vn::test::LogCapture log;
    LoginProto::LoginWithEmailPwdReq req;
    req.email = QStringLiteral("user@example.invalid");
    req.password = QStringLiteral("pässwörd-S3cret");
    const QString token = QStringLiteral("tok-very-secret-0123456789");
    const Outcome o = call(cloud_->origin(), QStringLiteral("login.loginWithEmailPwd"), QString(), token, req.encode());
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(o.errors, 0);
    EXPECT_FALSE(o.calledDuringCall);

    const auto reqs = cloud_->requests();
    ASSERT_EQ(reqs.size(), 1);
    const QJsonObject r = reqs.first();
    EXPECT_EQ(r.value("path").toString(), "/api/v1");
    EXPECT_EQ(r.value("query").toString(), "rpc_method=login.loginWithEmailPwd&userid=0");
    EXPECT_EQ(r.value("problems").toArray().size(), 0) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(r.value("headers").toObject().value("Content-Type").toString(), "application/json; charset=utf-8");
    const QJsonObject env = r.value("envelope").toObject();
    EXPECT_EQ(env.value("client_type").toInt(), 4);
    EXPECT_EQ(env.value("client_version").toString(), "2.1.0");
    EXPECT_EQ(env.value("device_name").toString(), QSysInfo::machineHostName());
    EXPECT_EQ(env.value("user_token").toString(), token);
    EXPECT_EQ(r.value("req").toObject().value("email").toString(), req.email);
    EXPECT_EQ(r.value("req").toObject().value("password").toString(), req.password);

    EXPECT_TRUE(log.contains("[RpcClient] POST")) << "the info line";
    EXPECT_TRUE(log.contains("[RpcClient] body:"));
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(line.contains(env.value("req_body").toString())) << line.toStdString();
    }
}

TEST_F(RpcClientTest, EmptyBodyAndAnUserId)
{
    const Outcome o = call(cloud_->origin(), QStringLiteral("user.getUserInfo"), QStringLiteral("42"), QString(), {});
    EXPECT_EQ(o.successes, 1);
    const auto reqs = cloud_->requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_EQ(reqs.first().value("query").toString(), "rpc_method=user.getUserInfo&userid=42");
    EXPECT_EQ(reqs.first().value("envelope").toObject().value("req_body").toString(), "");
    EXPECT_EQ(reqs.first().value("envelope").toObject().value("user_token").toString(), "");
}

TEST_F(RpcClientTest, ReplyTable)
{
    struct Case {
        const char* method;
        QJsonObject answer;
        bool success;
        QByteArray data;  // hex
        int code;
        const char* message;
    };
    const auto raw = [](int status, const char* text) { return QJsonObject{{"status", status}, {"raw", text}}; };
    const QString env500 = R"({"error_code":0,"error_msg":"","data":"CJYB"})";
    const Case cases[] = {
        {"t.notJson", raw(200, "<html>oops</html>"), false, {}, -1, "Invalid JSON response"},
        {"t.array", raw(200, "[1,2]"), false, {}, -1, "Invalid JSON response"},
        {"t.empty", raw(200, ""), false, {}, -1, "Invalid JSON response"},
        {"t.noCode", raw(200, R"({"error_msg":"no code here"})"), false, {}, -1, "no code here"},
        {"t.textCode", raw(200, R"({"error_code":"0","data":"CJYB"})"), false, {}, -1, ""},
        {"t.server", raw(200, R"({"error_code":20105,"error_msg":"expired"})"), false, {}, 20105, "expired"},
        {"t.noData", raw(200, R"({"error_code":0})"), true, {}, 0, ""},
        {"t.emptyData", raw(200, R"({"error_code":0,"data":""})"), true, {}, 0, ""},
        {"t.data", raw(200, R"({"error_code":0,"error_msg":"ignored","data":"CJYB"})"), true, "089601", 0, ""},
        {"t.dataJunk", raw(200, R"({"error_code":0,"data":"CJ*YB"})"), true, "089601", 0, ""},
        {"t.http500", raw(500, env500.toUtf8().constData()), false, {}, 401, nullptr},
        {"t.http401", raw(401, env500.toUtf8().constData()), false, {}, 204, nullptr},
    };
    QJsonObject rpc;
    for (const Case& c : cases)
        rpc.insert(c.method, c.answer);
    cloud_->setScript(QJsonObject{{"rpc", rpc}});
    for (const Case& c : cases) {
        const Outcome o = call(cloud_->origin(), c.method, QStringLiteral("0"), QString(), {});
        EXPECT_EQ(o.successes + o.errors, 1) << c.method;
        EXPECT_EQ(o.successes == 1, c.success) << c.method;
        if (c.success) {
            EXPECT_EQ(o.data.toHex(), c.data) << c.method;
        } else {
            EXPECT_EQ(o.code, c.code) << c.method;
            if (c.message)
                EXPECT_EQ(o.message, QString::fromUtf8(c.message)) << c.method;
            else
                EXPECT_FALSE(o.message.isEmpty()) << c.method << ": the transport's text";
        }
    }
}

TEST_F(RpcClientTest, UnresolvableHostGivesOneErrorCall)
{
    vn::test::LogCapture log;
    const Outcome o = call(QStringLiteral("https://api.nowhere.vantrel.invalid"), QStringLiteral("login.loginOut"),
                           QString(), QString(), {});
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.code, 3) << "host not found";
    EXPECT_TRUE(log.contains("[RpcClient] FAIL"));
}

TEST_F(RpcClientTest, UntrustedCertificateIsATransportError)
{
    FakeCloud stranger;  // its own CA, which nobody trusts
    ASSERT_TRUE(stranger.isRunning()) << stranger.error().toStdString();
    const Outcome o = call(stranger.origin(), QStringLiteral("login.loginOut"), QString(), QString(), {});
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.code, 6) << "TLS handshake failed";
    EXPECT_TRUE(stranger.requests().isEmpty());
}
