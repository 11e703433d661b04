// The companion-app link: its configuration served on loopback, the opened link
// captured through the desktop services' URL handler.

#include "LinkAppDownloadVM.h"
#include "VnTestSupport.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers every GET with one fixed body and counts the requests.
class ConfigServer : public QObject {
public:
    QByteArray body;
    int status = 200;
    int requests = 0;
    QStringList paths;

    ConfigServer()
    {
        // No port is given, so the system picks a free one, and origin() reads it back from the
        // listening server.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces, so bytes are collected until the blank line
                    // that ends the headers. One buffer serves all connections, so requests have
                    // to come one after another.
                    buffer_ += s->readAll();
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // The request line has the form "GET /path HTTP/1.1", so the second part
                    // between spaces is the path.
                    paths << QString::fromLatin1(buffer_.split(' ').value(1));
                    buffer_.clear();
                    s->write("HTTP/1.1 " + QByteArray::number(status) +
                             " X\r\nContent-Type: application/json\r\n"
                             "Content-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes of the answer have been written.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    QByteArray buffer_;
};

// QDesktopServices calls its handler by slot name through the meta-object system, which is why
// this class needs Q_OBJECT, a public slot and the moc include at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

struct Fixture {
    ConfigServer server;
    UrlCatcher catcher;
    Fixture()
    {
        // The file and vantrel schemes are caught as well, so a link that should have been refused
        // would land in the list and not reach the desktop.
        for (const char* scheme : {"https", "http", "file", "vantrel"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    }
    ~Fixture()
    {
        // The handlers are process-wide and point to the catcher, so they are removed before it is
        // destroyed.
        for (const char* scheme : {"https", "http", "file", "vantrel"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    std::unique_ptr<LinkAppDownloadVM> make(bool internal)
    {
        // Both base addresses lead to the same server. The /store prefix on the second is what
        // shows, in the recorded path, which of them was used.
        return std::make_unique<LinkAppDownloadVM>(
            LinkAppDownloadVM::Options{internal, server.origin(), server.origin() + "/store", {}});
    }
};

}  // namespace

TEST(LinkAppDownloadVM, OpensTheChannelLinkOnce)
{
    struct Case {
        bool internal;
        QByteArray body;
        QString opened;  // empty: ends false, nothing opened
        const char* path;
        const char* warning;
    };
    // The internal channel reads mac_cn_url and the other one mac_global_url. There is no fallback
    // between them: the internal channel with only a global link ends with the empty-address
    // warning. Addresses with the file or vantrel scheme are refused even though they parse.
    const std::vector<Case> cases = {
        {true, R"({"mac_cn_url":"https://cn.example.invalid/a.dmg","mac_global_url":"https://g.example.invalid/b"})",
         "https://cn.example.invalid/a.dmg", "/software/VantrelLink/software_upgrade_config.json", nullptr},
        {false, R"({"mac_cn_url":"https://cn.example.invalid/a.dmg","mac_global_url":"https://g.example.invalid/b"})",
         "https://g.example.invalid/b", "/store/vantrel_link/software_upgrade_config.json", nullptr},
        {true, R"({"mac_global_url":"https://g.example.invalid/b"})", "", nullptr,
         "link app download url is empty. internal:true"},
        {true, R"(["https://cn.example.invalid/a.dmg"])", "", nullptr, "parse link app config failed:"},
        {true, R"({"mac_cn_url":42})", "", nullptr, "link app download url is empty."},
        {true, R"({"mac_cn_url":"file:///etc/passwd"})", "", nullptr, "refused"},
        {true, R"({"mac_cn_url":"vantrel://run"})", "", nullptr, "refused"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.server.body = c.body;
        auto vm = f.make(c.internal);
        vn::test::LogCapture log;
        QSignalSpy downloading(vm.get(), &LinkAppDownloadVM::downloadingChanged);
        QSignalSpy finished(vm.get(), &LinkAppDownloadVM::downloadFinished);
        vm->startDownload();
        // The second call comes before any events are processed, so the first is still running. It
        // must leave only a log line: one request, one finish, and the two state changes to busy
        // and back.
        vm->startDownload();
        EXPECT_TRUE(log.contains("link app download already in progress."));
        ASSERT_TRUE(finished.wait(10000)) << c.body.toStdString();
        // Gives a surplus finish signal that is already queued the chance to arrive before the
        // counts are checked.
        QTest::qWait(0);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(f.server.requests, 1);
        ASSERT_EQ(downloading.count(), 2);
        EXPECT_FALSE(downloading[1][0].toBool());
        EXPECT_EQ(finished[0][0].toBool(), !c.opened.isEmpty()) << c.body.toStdString();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(f.catcher.urls.isEmpty());
        } else {
            EXPECT_EQ(f.catcher.urls, QList<QUrl>{QUrl(c.opened)});
            EXPECT_EQ(f.server.paths.value(0), c.path);
        }
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << c.warning;
        }
    }
}

TEST(LinkAppDownloadVM, NetworkFailureEndsFalse)
{
    Fixture f;
    // The body is valid JSON, so the expected message about fetching shows that the status alone
    // ends the attempt, before the configuration is looked at.
    f.server.status = 500;
    f.server.body = "{}";
    auto vm = f.make(true);
    vn::test::LogCapture log;
    QSignalSpy finished(vm.get(), &LinkAppDownloadVM::downloadFinished);
    vm->startDownload();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(vm->downloading());
    EXPECT_TRUE(log.contains("fetch link app config failed. error:"));
}

#include "test_link_app_download.moc"
