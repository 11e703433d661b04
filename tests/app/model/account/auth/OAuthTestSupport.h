#pragma once

#include "VnTestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace vn::test {

// Takes the URLs the program opens in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;

    QUrlQuery lastQuery() const { return urls.isEmpty() ? QUrlQuery() : QUrlQuery(urls.last()); }
    quint16 lastPort() const { return lastQuery().queryItemValue(QStringLiteral("state")).toUShort(); }
    QString lastNonce() const { return lastQuery().queryItemValue(QStringLiteral("nonce")); }

public slots:
    void open(const QUrl& url) { urls << url; }
};

inline QString oauthClientScript()
{
    return QStringLiteral(VN_AUTH_TEST_DIR "/oauth_client.py");
}

inline QByteArray runOAuthClient(const QStringList& args, int timeoutMs = 20000)
{
    auto p = std::make_shared<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral("/usr/bin/python3"), QStringList{oauthClientScript()} + args);
    // The handler answers from this thread's event loop.
    waitUntil([p] { return p->state() == QProcess::NotRunning; }, timeoutMs);
    return p->readAllStandardOutput().trimmed();
}

// An ID token made by python's jwt module.
inline QString makeJwt(const QString& nonce)
{
    return QString::fromLatin1(runOAuthClient({QStringLiteral("jwt"), nonce}));
}

// Sends a request to the loopback port; the answer's bytes (empty when the handler
// closed the connection unanswered).
inline QByteArray sendCallback(quint16 port, const QByteArray& request, int split = -1)
{
    QStringList args{QStringLiteral("send"), QString::number(port), QString::fromLatin1(request.toHex())};
    if (split >= 0)
        args << QString::number(split);
    const QByteArray out = runOAuthClient(args);
    if (!out.startsWith("ANSWER"))
        return QByteArrayLiteral("<client failed>");
    return QByteArray::fromHex(out.mid(7));
}

inline QByteArray getRequest(const QString& query)
{
    return "GET /cb" + (query.isNull() ? QByteArray() : "?" + query.toUtf8()) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

inline QByteArray goldenAnswer()
{
    QFile f(QStringLiteral(VN_AUTH_TEST_DIR "/golden/oauth_answer.http"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace vn::test
