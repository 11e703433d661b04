/*
 * Runs the fake platforms as a child process and talks to it through files in a temporary folder:
 * script.json carries the scripted answers, requests.jsonl is read back as the record of requests,
 * and ca.pem is the CA to trust. The constructor blocks until the port is known, so origin() is
 * usable right after it if isRunning() holds. BrowserStub takes over the opening of https URLs in
 * this process and turns them into GETs whose outcomes land in its public lists, which needs a
 * running event loop.
 */
#include "FakePlatforms.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace vn::test {

FakePlatforms::FakePlatforms()
{
    if (!process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VN_FAKE_PLATFORMS), dir_.path()}))
        return;
    QByteArray out;
    // The line can arrive in pieces, so output is gathered up to the newline. A minute of silence
    // or the end of the process also ends the loop.
    while (!out.contains('\n') && process_.waitForReadyRead(60000))
        out += process_.readAllStandardOutput();
    // "READY 40123" gives 40123. Other output gives 0, which isRunning() reports as not running.
    port_ = out.startsWith("READY ") ? out.mid(6).trimmed().toInt() : 0;
}

FakePlatforms::~FakePlatforms()
{
    process_.kill();
    process_.waitForFinished(5000);
}

void FakePlatforms::trust() const
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(QSslCertificate::fromPath(caFile()));
    QSslConfiguration::setDefaultConfiguration(conf);
}

void FakePlatforms::setScript(const QJsonObject& script)
{
    QFile f(dir_.filePath(QStringLiteral("script.json.tmp")));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QJsonDocument(script).toJson());
    f.close();
    // QFile::rename does not overwrite, so the old script has to go before the finished file takes
    // its name.
    QFile::remove(dir_.filePath(QStringLiteral("script.json")));
    f.rename(dir_.filePath(QStringLiteral("script.json")));
}

QList<QJsonObject> FakePlatforms::requests() const
{
    QList<QJsonObject> out;
    QFile f(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // The piece after the last newline is empty and must not become an empty request.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QList<QJsonObject> FakePlatforms::requests(const QString& path) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : requests())
        if (r.value("path").toString() == path)
            out << r;
    return out;
}

void FakePlatforms::clearRequests()
{
    QFile::remove(dir_.filePath(QStringLiteral("requests.jsonl")));
}

BrowserStub::BrowserStub(bool follow) : follow_(follow), network_(new QNetworkAccessManager(this))
{
    // Qt calls the handler by its name, so open has to stay a slot.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

BrowserStub::~BrowserStub()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void BrowserStub::open(const QUrl& url)
{
    opened << url;
    if (follow_)
        follow(url);
}

void BrowserStub::follow(const QUrl& url)
{
    QNetworkRequest req(url);
    // Qt must not follow the redirect itself: the Location header is read below, so that visit()
    // can record the target.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QUrl target(QString::fromUtf8(reply->rawHeader("Location")));
        if (target.isValid() && !target.isEmpty())
            visit(target);
    });
}

void BrowserStub::visit(const QUrl& url)
{
    redirects << url;
    QNetworkReply* reply = network_->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            failures << reply->error();
        else
            pages << reply->readAll();
    });
}

}  // namespace vn::test
