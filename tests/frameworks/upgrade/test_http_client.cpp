/*
 * Runs HttpClient against a local Python server that echoes each request as JSON, and checks both
 * what arrived there and which callbacks ran, in what order. EchoServer owns the server process,
 * hook() records the callbacks in an Outcome, and a test waits on that Outcome before it reads the
 * result. Tests on the fixture get a fresh server each. The last two stand apart: one uses a
 * loopback proxy to see whether a connection is made, the other a TLS server with a certificate
 * made on the spot. python3 and openssl must be on the PATH.
 */
#include "HttpClient.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The echo server script lives beside this test's sources.
QString serverScript()
{
    // The macro is glued to the literal at compile time, so the build must define it as a quoted
    // string.
    return QStringLiteral(VN_TEST_SOURCE_DIR "/http_echo_server.py");
}

// Owns the server process and learns its port from the first line the script prints. The port
// stays 0 if the process does not start, prints nothing in time or prints something that is not a
// number, so users check for a port above 0.
class EchoServer {
public:
    explicit EchoServer(const QStringList& extra = {})
    {
        // The -u switch turns off Python's output buffering; without it the port line could stay
        // in the buffer and the wait below would run out.
        proc_.start("python3", QStringList{"-u", serverScript()} + extra);
        if (proc_.waitForStarted(5000) && proc_.waitForReadyRead(10000))
            port_ = QString::fromUtf8(proc_.readLine()).trimmed().toInt();
    }
    ~EchoServer()
    {
        proc_.kill();
        // Waiting after the kill lets the child be reaped before the QProcess member is destroyed,
        // which would otherwise happen with the process still running.
        proc_.waitForFinished(5000);
    }
    int port() const { return port_; }
    QString url(const QString& path, const QString& scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port_).arg(path);
    }

private:
    QProcess proc_;
    int port_ = 0;
};

// Collects what the callbacks report for one request. They write into it by reference, so it must
// outlive the request; the tests declare it before the client.
struct Outcome {
    QStringList order;  // "complete", "success", "fail", "timeout"
    QString body;
    QString failText;
    int failCode = 0;
    // "complete" does not count, since it comes before the verdict, and neither does "timeout",
    // which follows "fail".
    bool done() const { return order.contains("success") || order.contains("fail"); }
};

// Returns the same client, so a test can go on chaining parameters and then issue the request.
HttpClient& hook(HttpClient& c, Outcome& o)
{
    return c.complete([&o] { o.order << "complete"; })
        .success([&o](const QString& b) {
            o.order << "success";
            o.body = b;
        })
        .fail([&o](const QString& t, int code) {
            o.order << "fail";
            o.failText = t;
            o.failCode = code;
        });
}

// A body that is not JSON gives an empty object, so lookups return empty values and the comparison
// fails instead of crashing.
QJsonObject echoed(const Outcome& o)
{
    return QJsonDocument::fromJson(o.body.toUtf8()).object();
}

}  // namespace

class HttpClientTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs against port 0.
    void SetUp() override { ASSERT_GT(server.port(), 0) << "echo server did not start"; }
    EchoServer server;
};

TEST_F(HttpClientTest, GetEncodesParametersLikeCurl)
{
    // Lives outside the inner block because the callbacks still write to it after the client is
    // destroyed.
    Outcome o;
    {
        HttpClient c(server.url("/q"));
        hook(c, o).param("a", 1).param("b", "x y").get();
    }  // the client may go at once
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
    EXPECT_EQ(o.order, (QStringList{"complete", "success"}));
    // The echoed path includes the query. A space is sent as %20, not as a plus sign, and the
    // integer 1 as plain text.
    EXPECT_EQ(echoed(o)["path"].toString(), "/q?a=1&b=x%20y");
    EXPECT_EQ(echoed(o)["method"].toString(), "GET");
}

TEST_F(HttpClientTest, PostPutDeleteBodiesAndContentTypes)
{
    struct Case {
        const char* name;
        std::function<QNetworkReply*(HttpClient&)> issue;
        QString method, body, contentType;
    };
    // In the form row the ampersand inside the value becomes %26, so it cannot be taken for a
    // separator. In the put row json() wins over the Content-Type set before it. The delete row
    // carries the JSON content type, yet its body arrives empty.
    const QList<Case> cases = {
        {"post empty", [](HttpClient& c) { return c.post(); }, "POST", "", "application/x-www-form-urlencoded"},
        {"post form", [](HttpClient& c) { return c.param("k", "a&b").param("n", 2).post(); }, "POST", "k=a%26b&n=2",
         "application/x-www-form-urlencoded"},
        {"put json", [](HttpClient& c) { return c.header("Content-Type", "text/plain").json("{\"x\":1}").put(); }, "PUT",
         "{\"x\":1}", "application/json; charset=utf-8"},
        {"delete json", [](HttpClient& c) { return c.json("{\"x\":1}").remove(); }, "DELETE", "",
         "application/json; charset=utf-8"},
    };
    for (const auto& k : cases) {
        Outcome o;
        HttpClient c(server.url("/e"));
        hook(c, o).header("X-Probe", "yes");
        // A null reply would mean no request was started, and the wait below would only run into
        // its limit.
        ASSERT_NE(k.issue(c), nullptr);
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); })) << k.name;
        const QJsonObject e = echoed(o);
        EXPECT_EQ(e["method"].toString(), k.method) << k.name;
        EXPECT_EQ(e["body"].toString(), k.body) << k.name;
        EXPECT_EQ(e["headers"].toObject()["content-type"].toString(), k.contentType) << k.name;
        EXPECT_EQ(e["headers"].toObject()["x-probe"].toString(), "yes") << k.name;
    }
}

TEST_F(HttpClientTest, BodyLineBreaksArePreserved)
{
    Outcome o;
    HttpClient c(server.url("/lines"));
    hook(c, o).get();
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
    // The CR LF pair must arrive as sent, neither turned into a single newline nor dropped.
    EXPECT_EQ(o.body, "line1\r\nline2");
}

TEST_F(HttpClientTest, NotFoundGivesCompleteThenFailWith203)
{
    vn::test::LogCapture log;
    Outcome o;
    HttpClient c(server.url("/status/404"));
    hook(c, o).get();
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
    EXPECT_EQ(o.order, (QStringList{"complete", "fail"}));
    EXPECT_EQ(o.failCode, int(QNetworkReply::ContentNotFoundError));
    // The code is Qt's NetworkError value, not the HTTP status: a 404 reply is reported as 203.
    EXPECT_EQ(o.failCode, 203);
    EXPECT_FALSE(o.failText.isEmpty());
    EXPECT_TRUE(log.contains("Network error:"));
}

TEST_F(HttpClientTest, AbortAndTimeout)
{
    {
        Outcome o;
        HttpClient c(server.url("/hang"));
        QNetworkReply* reply = hook(c, o).get();
        ASSERT_NE(reply, nullptr);
        // Gives the event loop one turn so the request can get under way before it is aborted.
        QCoreApplication::processEvents();
        reply->abort();
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
        EXPECT_EQ(o.order, (QStringList{"complete", "fail"}));
        EXPECT_EQ(o.failCode, int(QNetworkReply::OperationCanceledError));
    }
    {
        vn::test::LogCapture log;
        Outcome o;
        HttpClient c(server.url("/hang"));
        hook(c, o).timeoutMs(300).timeout([&o] { o.order << "timeout"; }).get();
        // Waits for "timeout" itself, since done() is already true once "fail" is recorded and the
        // last entry could be missed. A timeout thus reports as a cancelled request first, with
        // the same code as abort().
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.order.contains("timeout"); }, 10000));
        EXPECT_EQ(o.order, (QStringList{"complete", "fail", "timeout"}));
        EXPECT_EQ(o.failCode, int(QNetworkReply::OperationCanceledError));
        EXPECT_TRUE(log.contains("Timeout"));
    }
}

TEST_F(HttpClientTest, DownloadWritesFileAndReportsProgress)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("fw.bin");
    Outcome o;
    qint64 lastReceived = 0, lastTotal = 0;
    HttpClient c(server.url("/file/100000"));
    hook(c, o).downloadProgress([&](qint64 r, qint64 t) {
        lastReceived = r;
        lastTotal = t;
    });
    ASSERT_NE(c.download(target), nullptr);
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
    EXPECT_EQ(o.order, (QStringList{"complete", "success"}));
    // For a download the success text is a fixed message, not the file content, which goes to
    // disk.
    EXPECT_EQ(o.body, "下载完成");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    ASSERT_EQ(got.size(), 100000);
    // The server fills byte i with i % 251, so byte 997 must be 244. As 251 does not divide the
    // usual power-of-two buffer sizes, a lost or doubled block shifts the pattern. Steps of 997
    // sample 101 positions.
    for (int i = 0; i < got.size(); i += 997)
        ASSERT_EQ(quint8(got[i]), quint8(i % 251));
    // The final progress report must reach the full size, with the total known from the reply.
    EXPECT_EQ(lastReceived, 100000);
    EXPECT_EQ(lastTotal, 100000);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"fw.bin"}) << "no temporary file left";
}

TEST_F(HttpClientTest, FailedDownloadKeepsExistingFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("fw.bin");
    {
        // The inner scope closes the file, which flushes the old content to disk before the
        // download starts.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("good firmware");
    }
    Outcome o;
    HttpClient c(server.url("/status/500"));
    hook(c, o).download(target);
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
    // After the 500 reply the old bytes must still be there and no second file may be left in the
    // folder.
    EXPECT_EQ(o.order, (QStringList{"complete", "fail"}));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "good firmware");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"fw.bin"});
}

TEST_F(HttpClientTest, DownloadTargetThatCannotBeOpened)
{
    Outcome o;
    const QString target = "/nonexistent-folder-for-test/x.bin";
    HttpClient c(server.url("/file/10"));
    // The target is opened before any request is sent. No event loop runs between this call and
    // the checks, so the fail callback has to come from inside download() itself, with -1 in place
    // of a network error code.
    EXPECT_EQ(hook(c, o).download(target), nullptr);
    EXPECT_EQ(o.order, QStringList{"fail"}) << "no reply, so no complete";
    EXPECT_EQ(o.failText, "[Error] Error opening file: " + target);
    EXPECT_EQ(o.failCode, -1);
}

TEST_F(HttpClientTest, MultipartUploads)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.log"), b = dir.filePath("b.log");
    // The second text ends in CR LF, the same bytes that precede a multipart boundary, so trimming
    // one pair too many would show up.
    for (const auto& [p, text] : {std::pair{a, QByteArray("alpha")}, std::pair{b, QByteArray("beta\r\n")}}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    auto parts = [](const Outcome& o) { return echoed(o)["parts"].toArray(); };
    {
        Outcome o;
        HttpClient c(server.url("/up"));
        // The length is given because the data holds a zero byte: 3 + 1 + 4 makes 8, while the
        // plain constructor would stop after "raw". Parameters come first in the body, and raw
        // data gets the default part name "file" and file name "no-name".
        hook(c, o).param("uid", "7").upload(QByteArray("raw\0data", 8));
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
        const QJsonArray p = parts(o);
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(p[0].toObject()["name"].toString(), "uid");
        EXPECT_EQ(p[0].toObject()["data"].toString(), "7");
        EXPECT_EQ(p[1].toObject()["name"].toString(), "file");
        EXPECT_EQ(p[1].toObject()["filename"].toString(), "no-name");
        EXPECT_EQ(p[1].toObject()["data"].toString(), QString::fromLatin1("raw\0data", 8));
        EXPECT_TRUE(echoed(o)["headers"].toObject()["content-type"].toString().startsWith("multipart/form-data; boundary="));
    }
    {
        Outcome o;
        HttpClient c(server.url("/up"));
        // A list sends one part per path, in list order, with "files" as the part name.
        hook(c, o).upload(QStringList{a, b});
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
        const QJsonArray p = parts(o);
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(p[0].toObject()["name"].toString(), "files");
        EXPECT_EQ(p[0].toObject()["filename"].toString(), "a.log") << "only the base name leaves the machine";
        EXPECT_EQ(p[0].toObject()["data"].toString(), "alpha");
        EXPECT_EQ(p[1].toObject()["filename"].toString(), "b.log");
        EXPECT_EQ(p[1].toObject()["data"].toString(), "beta\r\n");
    }
    {
        Outcome o;
        HttpClient c(server.url("/up"));
        // An empty path adds no file part, so only the parameter is sent.
        hook(c, o).param("only", "params").upload(QString());
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
        const QJsonArray p = parts(o);
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].toObject()["name"].toString(), "only");
    }
    {
        Outcome o;
        HttpClient c(server.url("/up"));
        // One unreadable path fails the whole upload: although a.log exists, there is no reply and
        // hence no "complete".
        EXPECT_EQ(hook(c, o).upload(QStringList{a, dir.filePath("missing.log")}), nullptr);
        EXPECT_EQ(o.order, QStringList{"fail"});
        EXPECT_EQ(o.failCode, -1);
        // Only the start and the end of the message are checked; the part in the brackets is left
        // open.
        EXPECT_TRUE(o.failText.startsWith("打开文件失败[")) << o.failText.toStdString();
        EXPECT_TRUE(o.failText.endsWith("]: " + dir.filePath("missing.log")));
    }
}

TEST_F(HttpClientTest, DebugLinesMaskSecrets)
{
    vn::test::LogCapture log;
    Outcome o;
    HttpClient c(server.url("/e"));
    // Masking goes by parameter name: user stays readable in the log, while the value of
    // access_token is shown as three asterisks.
    hook(c, o).debug(true).param("user", "ann").param("access_token", "s3cr3t").post();
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }));
    EXPECT_TRUE(log.contains("[参数] user=ann"));
    for (const QString& m : log.messages()) {
        if (m.startsWith("[参数]") || m.startsWith("[网址]")) {
            EXPECT_FALSE(m.contains("s3cr3t")) << m.toStdString();
        }
    }
    EXPECT_TRUE(log.contains("access_token=***"));
    EXPECT_EQ(echoed(o)["body"].toString(), "user=ann&access_token=s3cr3t") << "the request itself is unchanged";
}

// A host under the reserved "invalid" domain fails as an unknown host without leaving
// the client: a loopback proxy in front of the manager sees no connection for it,
// while an ordinary name does reach the proxy.
TEST(HttpClientReservedNames, InvalidDomainFailsWithoutAnyConnection)
{
    QTcpServer proxy;
    // No port is given, so the system picks a free one, which serverPort() then reports. The
    // server never accepts; a connection simply stays pending and can be seen.
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));

    struct Case {
        const char* url;
        std::function<QNetworkReply*(HttpClient&)> issue;
    };
    QTemporaryDir dir;
    const QString target = dir.filePath("fw.bin");
    // The rows vary the scheme, letter case, depth of the name and request kind, including the
    // bare name "invalid" and a download.
    const Case cases[] = {
        {"http://update.vantrel.invalid/manifest.json", [](HttpClient& c) { return c.get(); }},
        {"https://FIRMWARE.Example.INVALID/x", [](HttpClient& c) { return c.post(); }},
        {"http://invalid/x", [](HttpClient& c) { return c.remove(); }},
        {"http://a.b.invalid/fw.bin", [&target](HttpClient& c) { return c.download(target); }},
    };
    for (const Case& k : cases) {
        Outcome o;
        HttpClient c(QString::fromLatin1(k.url));
        c.manager(&manager);
        // The failure still comes through a real reply, so callers see the usual order of complete
        // and then fail instead of a null pointer.
        ASSERT_NE(k.issue(hook(c, o)), nullptr) << k.url;
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); })) << k.url;
        EXPECT_EQ(o.order, (QStringList{"complete", "fail"})) << k.url;
        EXPECT_EQ(o.failCode, int(QNetworkReply::HostNotFoundError)) << k.url;
        EXPECT_TRUE(o.failText.contains(QStringLiteral("not found"))) << k.url;
        EXPECT_FALSE(proxy.hasPendingConnections()) << k.url;
    }
    // The failed download must not have created its target either.
    EXPECT_FALSE(QFile::exists(target));

    // The same client with an ordinary name goes out through the proxy.
    Outcome o;
    HttpClient c(QStringLiteral("http://update.vantrel.test/manifest.json"));
    c.manager(&manager);
    hook(c, o).get();
    // This is the counterpart to the loop: it shows that the manager's proxy is really used,
    // without which an empty queue above would prove nothing. The proxy never answers, so the wait
    // is for the connection and not for an outcome.
    EXPECT_TRUE(vn::test::waitUntil([&] { return proxy.hasPendingConnections(); }));
}

TEST(HttpClientTls, SelfSignedServerIsRejectedUntilTrusted)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("c.pem"), key = dir.filePath("k.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    EchoServer server({"--tls", cert, key});
    ASSERT_GT(server.port(), 0);
    {
        // This half must run before the certificate is added below, since the handshake is meant
        // to fail for lack of trust.
        Outcome o;
        HttpClient c(server.url("/x", "https"));
        hook(c, o).get();
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }, 10000));
        EXPECT_EQ(o.order, (QStringList{"complete", "fail"}));
        EXPECT_EQ(o.failCode, int(QNetworkReply::SslHandshakeFailedError));
    }
    // The default configuration is shared by the whole process and is used by requests that set
    // none of their own. Changing a copy has no effect until it is set back.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(cert);
    QSslConfiguration::setDefaultConfiguration(conf);
    {
        Outcome o;
        HttpClient c(server.url("/x", "https"));
        hook(c, o).get();
        ASSERT_TRUE(vn::test::waitUntil([&] { return o.done(); }, 10000));
        // Server and certificate are the same as before; only the added CA turns the failure into
        // a success.
        EXPECT_EQ(o.order, (QStringList{"complete", "success"})) << o.failText.toStdString();
        EXPECT_EQ(echoed(o)["path"].toString(), "/x");
    }
}
