#pragma once

// The fake live platforms (fake_platforms.py) and a browser that follows the
// authorisation page's redirect, for the login tests.
#include "VnChildProcess.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

class QNetworkAccessManager;

namespace vn::test {

class FakePlatforms {
public:
    FakePlatforms();
    ~FakePlatforms();
    bool isRunning() const { return port_ > 0; }
    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    // Trusts the fake's CA in every later TLS connection.
    void trust() const;
    void setScript(const QJsonObject& script);
    QList<QJsonObject> requests() const;
    QList<QJsonObject> requests(const QString& path) const;
    void clearRequests();

private:
    QTemporaryDir dir_;
    ChildProcess process_;
    int port_ = 0;
};

// Catches QDesktopServices::openUrl for https. Following, it loads the page and takes
// its redirect to the loopback address, as a browser does; holding, it only records.
class BrowserStub : public QObject {
    Q_OBJECT
public:
    explicit BrowserStub(bool follow = true);
    ~BrowserStub() override;

    QList<QUrl> opened;
    QList<QUrl> redirects;    // the loopback addresses the platform sent the browser to
    QList<QByteArray> pages;  // what the loopback answered
    QList<int> failures;      // network errors of the loopback request

    // GETs a loopback address as the browser would; the page, or empty on an error.
    void visit(const QUrl& url);
    // Opens the platform's page and visits where it sends the browser back to.
    void follow(const QUrl& url);

public slots:
    void open(const QUrl& url);

private:
    bool follow_;
    QNetworkAccessManager* network_;
};

}  // namespace vn::test
