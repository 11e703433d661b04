#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class HttpClientPrivate;

enum class HttpClientRequestMethod { GET = 0, POST = 1, PUT = 2, DELETE = 3, UPLOAD = 4 };

// One-request HTTP builder. The issuing call copies what the request needs, so the
// client may go at once; callbacks run on the thread that owns the reply (the issuing
// thread with the internal manager), complete first, then success or fail.
class HttpClient {
public:
    explicit HttpClient(const QString& url);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpClient& manager(QNetworkAccessManager* manager);
    HttpClient& debug(bool debug);
    HttpClient& param(const QString& name, const QVariant& value);
    HttpClient& params(const QMap<QString, QVariant>& ps);
    HttpClient& json(const QString& json);
    HttpClient& header(const QString& name, const QString& value);
    HttpClient& headers(QMap<QString, QString> nameValues);
    HttpClient& success(std::function<void(const QString&)> successHandler);
    HttpClient& fail(std::function<void(const QString&, int)> failHandler);
    HttpClient& complete(std::function<void()> completeHandler);
    HttpClient& downloadProgress(std::function<void(qint64, qint64)> handler);
    HttpClient& uploadProgress(std::function<void(qint64, qint64)> handler);
    // Called when a plain request is aborted for taking too long, after fail.
    HttpClient& timeout(std::function<void()> timeoutHandler);
    HttpClient& charset(const QString& cs);
    // Time limit of plain requests (default 300000 ms).
    HttpClient& timeoutMs(int ms);

    QNetworkReply* get();
    QNetworkReply* post();
    QNetworkReply* put();
    QNetworkReply* remove();
    // The body goes to a temporary file beside savePath, which replaces savePath only
    // after a complete 2xx reply; an existing file survives a failed download.
    QNetworkReply* download(const QString& savePath);
    QNetworkReply* upload(const QString& path);
    QNetworkReply* upload(const QByteArray& data);
    QNetworkReply* upload(const QStringList& paths);

    static constexpr int kDefaultTimeoutMs = 300000;

private:
    HttpClientPrivate* d;
};

// Aborts a reply that still runs after the time limit.
class ReplyTimeout : public QObject {
    Q_OBJECT
public:
    ReplyTimeout(QNetworkReply* reply, int timeoutMs);

signals:
    void timeout();

private slots:
    void onTimeout();
};
