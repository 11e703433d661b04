/*
 * Sends HTTP requests from settings gathered in a chainable builder and reports through the
 * caller's handlers. Each call copies the handlers and the choice of network manager into a record
 * held by the reply's lambdas, so the builder may be destroyed while the request runs. Text
 * requests and uploads end in readReply and handleFinish; a download has its own ending, because
 * its body goes to disk. The reply, and the manager if it was made for this request, are deleted
 * after the handlers have run. Handlers must be set before the sending call, since later changes
 * do not reach a request already issued.
 */
#include "HttpClient.h"

#include "VnSafeFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

// The caller's reply handlers; the builder fills them, each issued request keeps a copy.
struct HttpClientHandlers {
    // Gets the decoded body, or a fixed text after a download.
    std::function<void(const QString&)> successHandler;
    // The number is the reply's QNetworkReply error code, or -1 when a local file could not be
    // opened or written.
    std::function<void(const QString&, int)> failHandler;
    // Runs before the success or fail handler of a finished reply. It does not run when a file
    // cannot be opened, as no request is sent then.
    std::function<void()> completeHandler;
    std::function<void(qint64, qint64)> downloadProgressHandler;
    std::function<void(qint64, qint64)> uploadProgressHandler;
    std::function<void()> timeoutHandler;
};

class HttpClientPrivate : public HttpClientHandlers {
public:
    explicit HttpClientPrivate(const QString& u) : url(u) {}

    QString url;
    QString jsonBody;
    QUrlQuery params;
    QString charset = QStringLiteral("UTF-8");
    QHash<QString, QString> headers;
    // The caller's manager, not owned; read only when useInternalManager is false.
    QNetworkAccessManager* manager = nullptr;
    bool useJson = false;
    bool debug = false;
    bool useInternalManager = true;
    // Read by executeQuery alone; downloads and uploads get no ReplyTimeout.
    int timeoutMs = HttpClient::kDefaultTimeoutMs;
};

namespace {

// The record of one issued request; every reply handler holds its own copy.
struct HttpClientPrivateCache : HttpClientHandlers {
    bool debug = false;
    bool useInternalManager = true;
    QString charset;
    QNetworkAccessManager* manager = nullptr;
};

HttpClientPrivateCache cache(HttpClientPrivate* d)
{
    HttpClientPrivateCache c;
    // Copies just the handler part of the builder's data, so a handler added to HttpClientHandlers
    // is carried over without a change here.
    static_cast<HttpClientHandlers&>(c) = *d;
    c.debug = d->debug;
    c.useInternalManager = d->useInternalManager;
    c.charset = d->charset;
    // Each call of cache() makes a new manager when none was given, and every way out after it has
    // to delete that manager.
    c.manager = d->useInternalManager ? new QNetworkAccessManager : d->manager;
    return c;
}

// Debug lines never carry credentials: values of names that look secret are masked.
bool looksSecret(const QString& name)
{
    // Matched as parts of the lower-case name, so "accessToken" is masked, and so is a harmless
    // "monkey", which contains "key". The list leans towards masking too much.
    static const char* const kWords[] = {"token", "password", "passwd", "pwd", "secret", "key", "sign", "auth", "cookie", "session"};
    const QString n = name.toLower();
    for (const char* w : kWords)
        if (n.contains(QLatin1String(w)))
            return true;
    return false;
}

// Walks objects and arrays to any depth and returns a changed copy. A secret-looking name hides
// its whole value, even when that is an object.
QJsonValue redactJson(const QJsonValue& v)
{
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = looksSecret(it.key()) ? QJsonValue(QStringLiteral("***")) : redactJson(it.value());
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            a[i] = redactJson(a.at(i));
        return a;
    }
    return v;
}

// For a query "?token=abc&x=1" the log shows "?token=***&x=1". The path is not examined, and an
// address without a query is returned unchanged.
QString redactedUrl(const QString& url)
{
    QUrl u(url);
    if (!u.hasQuery())
        return url;
    QUrlQuery q(u);
    QUrlQuery out;
    for (const auto& item : q.queryItems(QUrl::FullyDecoded))
        out.addQueryItem(item.first, looksSecret(item.first) ? QStringLiteral("***") : item.second);
    u.setQuery(out);
    return u.toString();
}

// A JSON text with its secret-looking members masked; other text unchanged.
QString redactedText(const QString& text)
{
    // Text that does not parse as a JSON object or array gives neither kind of document, and is
    // returned as it came.
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isObject())
        doc.setObject(redactJson(doc.object()).toObject());
    else if (doc.isArray())
        doc.setArray(redactJson(doc.array()).toArray());
    else
        return text;
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

// Completes the builder's address and headers and turns them into a request. It also does the
// debug logging, with secrets masked.
QNetworkRequest createRequest(HttpClientPrivate* d, HttpClientRequestMethod method)
{
    const bool withBody = method == HttpClientRequestMethod::POST || method == HttpClientRequestMethod::PUT ||
                          method == HttpClientRequestMethod::DELETE;
    const bool jsonBody = withBody && d->useJson;
    const bool formBody = withBody && !d->useJson;

    // Params "a=1" and "b=2" turn the address into "...?a=1&b=2". The "?" is added without
    // looking, so an address used with params must not have a query yet. Downloads pass GET and so
    // get their params here too.
    if (method == HttpClientRequestMethod::GET && !d->params.isEmpty())
        d->url += QStringLiteral("?") + d->params.toString(QUrl::FullyEncoded);

    if (d->debug) {
        qDebug().noquote() << "[网址]" << redactedUrl(d->url);
        if (jsonBody) {
            QJsonDocument doc = QJsonDocument::fromJson(d->jsonBody.toUtf8());
            if (doc.isObject())
                doc.setObject(redactJson(doc.object()).toObject());
            else if (doc.isArray())
                doc.setArray(redactJson(doc.array()).toArray());
            // A body that is not a JSON object or array cannot be masked by name, so its size is
            // logged in place of its content.
            const QString shown = doc.isNull() ? QStringLiteral("<%1 bytes>").arg(d->jsonBody.size())
                                               : QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
            qDebug().noquote() << "[参数]" << shown;
        } else if (method == HttpClientRequestMethod::UPLOAD || formBody) {
            QString text;
            const auto items = d->params.queryItems(QUrl::FullyDecoded);
            for (int i = 0; i < items.size(); ++i) {
                const QString value = looksSecret(items[i].first) ? QStringLiteral("***") : items[i].second;
                text += (i == 0 ? QStringLiteral("[参数] %1=%2\n") : QStringLiteral("       %1=%2\n")).arg(items[i].first, value);
            }
            if (!items.isEmpty())
                qDebug().noquote() << text;
        }
    }

    // Overwrites a Content-Type the caller set under this exact name. An upload gets neither
    // value, because the multipart body brings its own type with the boundary that separates its
    // parts.
    if (formBody)
        d->headers[QStringLiteral("Content-Type")] = QStringLiteral("application/x-www-form-urlencoded");
    else if (jsonBody)
        d->headers[QStringLiteral("Content-Type")] = QStringLiteral("application/json; charset=utf-8");

    // Tolerant mode accepts and repairs small errors in the address, such as a stray space.
    QNetworkRequest request(QUrl(d->url, QUrl::TolerantMode));
    for (auto it = d->headers.cbegin(); it != d->headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    return request;
}

// Names under the reserved "invalid" domain never resolve: such a request fails at
// once, as a failed name lookup does, without asking any name server.
bool isReservedInvalidHost(const QUrl& url)
{
    // "a.invalid" and "a.invalid." match, while "notinvalid" does not, because the dot before the
    // word is required.
    const QString host = url.host().toLower();
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid")) ||
           host.endsWith(QLatin1String(".invalid."));
}

// Stands in for a real reply and fails with HostNotFoundError, so the handlers take their usual
// path for a failed request.
class InvalidHostReply : public QNetworkReply {
public:
    InvalidHostReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        // Opened so that the readAll of the finish handlers works on it and gives an empty result.
        QIODevice::open(QIODevice::ReadOnly);
        // The zero timer fires on the next turn of the event loop. By then the caller has
        // connected to finished(); a signal emitted in the constructor would reach nobody.
        QTimer::singleShot(0, this, [this] {
            setError(QNetworkReply::HostNotFoundError, QStringLiteral("Host %1 not found").arg(url().host()));
            setFinished(true);
            emit errorOccurred(QNetworkReply::HostNotFoundError);
            emit finished();
        });
    }
    // Nothing is under way that could be stopped, and the failure arrives by itself.
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

QNetworkReply* sendRequest(QNetworkAccessManager* manager, QNetworkAccessManager::Operation op,
                           const QNetworkRequest& request, const QByteArray& body = QByteArray(),
                           QHttpMultiPart* multiPart = nullptr)
{
    if (isReservedInvalidHost(request.url()))
        return new InvalidHostReply(request, op, manager);
    switch (op) {
    case QNetworkAccessManager::PostOperation:
        return multiPart ? manager->post(request, multiPart) : manager->post(request, body);
    case QNetworkAccessManager::PutOperation: return manager->put(request, body);
    case QNetworkAccessManager::DeleteOperation: return manager->deleteResource(request);
    default: return manager->get(request);
    }
}

QString readReply(QNetworkReply* reply, const QString& charset)
{
    // The body of a failed reply is not read: a 404 with an error page gives an empty string, and
    // the fail handler gets the reply's error text.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "Network error:" << reply->errorString();
        return QString();
    }
    const QByteArray body = reply->readAll();
    QStringDecoder decoder(charset.toUtf8().constData());
    if (!decoder.isValid()) {
        qWarning() << "Unsupported charset:" << charset << ", use UTF-8 instead";
        return QString::fromUtf8(body);
    }
    return decoder.decode(body);
}

// Calls the complete handler, then exactly one of fail and success, provided they are set.
void handleFinish(const HttpClientPrivateCache& c, QNetworkReply* reply, const QString& successMessage,
                  const QString& failMessage)
{
    if (c.completeHandler)
        c.completeHandler();
    if (reply->error() != QNetworkReply::NoError) {
        if (c.debug)
            qDebug().noquote() << QStringLiteral("[结束] 失败: %1").arg(failMessage);
        if (c.failHandler)
            c.failHandler(failMessage, reply->error());
    } else {
        if (c.debug)
            qDebug().noquote() << QStringLiteral("[结束] 成功: %1").arg(redactedText(successMessage));
        if (c.successHandler)
            c.successHandler(successMessage);
    }
    // This runs inside the reply's own finished signal, so the reply and its manager are deleted
    // later, from the event loop.
    reply->deleteLater();
    if (c.useInternalManager)
        c.manager->deleteLater();
}

// The common path of get, post, put and remove. It returns the running reply, which deletes itself
// after it has finished, so a caller must not keep the bare pointer beyond that.
QNetworkReply* executeQuery(HttpClientPrivate* d, HttpClientRequestMethod method)
{
    const HttpClientPrivateCache c = cache(d);
    const QNetworkRequest request = createRequest(d, method);
    const QByteArray body = d->useJson ? d->jsonBody.toUtf8() : d->params.toString(QUrl::FullyEncoded).toUtf8();
    QNetworkReply* reply = nullptr;
    switch (method) {
    case HttpClientRequestMethod::POST:
        reply = sendRequest(c.manager, QNetworkAccessManager::PostOperation, request, body);
        break;
    case HttpClientRequestMethod::PUT:
        reply = sendRequest(c.manager, QNetworkAccessManager::PutOperation, request, body);
        break;
    case HttpClientRequestMethod::DELETE:
        reply = sendRequest(c.manager, QNetworkAccessManager::DeleteOperation, request);
        break;
    default: reply = sendRequest(c.manager, QNetworkAccessManager::GetOperation, request); break;
    }
    // Connecting after the send is early enough, since finished() comes from the event loop. With
    // the reply as context, the lambda and its copy of the handlers go away together with the
    // reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, [c, reply] {
        const QString message = readReply(reply, c.charset);
        handleFinish(c, reply, message, reply->errorString());
    });
    // A child of the reply, so it is destroyed with it and needs no cleanup here.
    auto* watch = new ReplyTimeout(reply, d->timeoutMs);
    QObject::connect(watch, &ReplyTimeout::timeout, reply, [c] {
        qDebug() << "Timeout";
        if (c.timeoutHandler)
            c.timeoutHandler();
    });
    return reply;
}

bool isHttpSuccess(QNetworkReply* reply)
{
    // Used by download to keep an answer outside the 2xx range from replacing the file: 204
    // passes, 304 does not.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Non-HTTP schemes (file:, data:) carry no status.
    if (!status.isValid())
        return true;
    const int code = status.toInt();
    return code >= 200 && code < 300;
}

}  // namespace

HttpClient::HttpClient(const QString& url) : d(new HttpClientPrivate(url)) {}

// Frees the settings only; requests already sent go on with their own copies.
HttpClient::~HttpClient()
{
    delete d;
}

// Passing null goes back to a private manager for each request. A given manager stays the caller's
// and must live until its requests have finished.
HttpClient& HttpClient::manager(QNetworkAccessManager* m)
{
    d->manager = m;
    d->useInternalManager = (m == nullptr);
    return *this;
}

HttpClient& HttpClient::debug(bool on)
{
    d->debug = on;
    return *this;
}

// Adds and never replaces: setting "a" twice sends it twice, whereas header() keeps the last
// value.
HttpClient& HttpClient::param(const QString& name, const QVariant& value)
{
    d->params.addQueryItem(name, value.toString());
    return *this;
}

HttpClient& HttpClient::params(const QMap<QString, QVariant>& ps)
{
    for (auto it = ps.cbegin(); it != ps.cend(); ++it)
        d->params.addQueryItem(it.key(), it.value().toString());
    return *this;
}

HttpClient& HttpClient::json(const QString& json)
{
    // From here on POST and PUT send this text as their body, and the params are left out of it.
    d->jsonBody = json;
    d->useJson = true;
    return *this;
}

HttpClient& HttpClient::header(const QString& name, const QString& value)
{
    d->headers[name] = value;
    return *this;
}

HttpClient& HttpClient::headers(QMap<QString, QString> nameValues)
{
    for (auto it = nameValues.cbegin(); it != nameValues.cend(); ++it)
        d->headers[it.key()] = it.value();
    return *this;
}

HttpClient& HttpClient::success(std::function<void(const QString&)> h)
{
    d->successHandler = std::move(h);
    return *this;
}

HttpClient& HttpClient::fail(std::function<void(const QString&, int)> h)
{
    d->failHandler = std::move(h);
    return *this;
}

HttpClient& HttpClient::complete(std::function<void()> h)
{
    d->completeHandler = std::move(h);
    return *this;
}

HttpClient& HttpClient::downloadProgress(std::function<void(qint64, qint64)> h)
{
    d->downloadProgressHandler = std::move(h);
    return *this;
}

HttpClient& HttpClient::uploadProgress(std::function<void(qint64, qint64)> h)
{
    d->uploadProgressHandler = std::move(h);
    return *this;
}

HttpClient& HttpClient::timeout(std::function<void()> h)
{
    d->timeoutHandler = std::move(h);
    return *this;
}

HttpClient& HttpClient::charset(const QString& cs)
{
    d->charset = cs;
    return *this;
}

HttpClient& HttpClient::timeoutMs(int ms)
{
    d->timeoutMs = ms;
    return *this;
}

QNetworkReply* HttpClient::get()
{
    return executeQuery(d, HttpClientRequestMethod::GET);
}

QNetworkReply* HttpClient::post()
{
    return executeQuery(d, HttpClientRequestMethod::POST);
}

QNetworkReply* HttpClient::put()
{
    return executeQuery(d, HttpClientRequestMethod::PUT);
}

QNetworkReply* HttpClient::remove()
{
    return executeQuery(d, HttpClientRequestMethod::DELETE);
}

// Streams the body to disk and reports success only after the finished file is in place. Returns
// null when the target cannot be opened; the fail handler has then already been called.
QNetworkReply* HttpClient::download(const QString& savePath)
{
    // Written to a temporary file that replaces the target only after a complete 2xx
    // reply, so a failed download never destroys an existing file.
    auto file = std::make_shared<vn::SafeFileWriter>(savePath);
    // Checked before cache() makes a manager, so this early return has nothing to free.
    if (!file->open()) {
        const QString message = QStringLiteral("[Error] Error opening file: %1").arg(savePath);
        if (d->debug)
            qDebug().noquote() << message;
        if (d->failHandler)
            d->failHandler(message, -1);
        return nullptr;
    }
    HttpClientPrivateCache c = cache(d);
    const QNetworkRequest request = createRequest(d, HttpClientRequestMethod::GET);
    QNetworkReply* reply = sendRequest(c.manager, QNetworkAccessManager::GetOperation, request);
    // Each piece is written as it arrives, so a large file is not held in memory. A failed write
    // aborts the transfer, which leads to the finish handler below.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file] {
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty() && !file->write(chunk))
            reply->abort();
    });
    if (c.downloadProgressHandler)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, c.downloadProgressHandler);
    QObject::connect(reply, &QNetworkReply::finished, reply, [c, reply, file, savePath] {
        // Bytes that arrived after the last readyRead are still in the reply and belong to the
        // file.
        const QByteArray rest = reply->readAll();
        bool writeOk = !file->failed() && (rest.isEmpty() || file->write(rest));
        const bool replyOk = reply->error() == QNetworkReply::NoError && isHttpSuccess(reply);
        QString fileError;
        if (replyOk && writeOk) {
            // Replacing the target can fail even when all writes went well, and that must count as
            // a write failure, not as a success.
            if (!file->commit()) {
                writeOk = false;
                fileError = file->errorString();
            }
        } else {
            if (!writeOk)
                fileError = file->errorString();
            file->cancel();
        }
        // Called after commit or cancel, so the handlers find the target in its final state.
        if (c.completeHandler)
            c.completeHandler();
        // A write that failed during the transfer also ends here, because the abort gave the reply
        // an error. A failure of the last write or of the commit goes to the next branch, with
        // code -1.
        if (reply->error() != QNetworkReply::NoError) {
            if (c.debug)
                qDebug().noquote() << QStringLiteral("[结束] 失败: %1").arg(reply->errorString());
            if (c.failHandler)
                c.failHandler(reply->errorString(), reply->error());
        } else if (!writeOk) {
            const QString message = QStringLiteral("[Error] Error writing file: %1 (%2)").arg(savePath, fileError);
            if (c.debug)
                qDebug().noquote() << message;
            if (c.failHandler)
                c.failHandler(message, -1);
        } else if (!replyOk) {
            // Only reached for a non-2xx status that Qt did not report as an error.
            const QString message = QStringLiteral("HTTP status %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            if (c.failHandler)
                c.failHandler(message, QNetworkReply::UnknownContentError);
        } else {
            if (c.debug)
                qDebug().noquote() << QStringLiteral("[结束] 成功: %1").arg(QStringLiteral("下载完成"));
            if (c.successHandler)
                c.successHandler(QStringLiteral("下载完成"));
        }
        reply->deleteLater();
        if (c.useInternalManager)
            c.manager->deleteLater();
    });
    return reply;
}

namespace {

// Builds a multipart form with the params first, then either the files or, when paths is empty,
// data as one part.
QNetworkReply* uploadImpl(HttpClientPrivate* d, const QStringList& paths, const QByteArray& data)
{
    HttpClientPrivateCache c = cache(d);
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& item : d->params.queryItems(QUrl::FullyDecoded)) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(item.first));
        part.setBody(item.second.toUtf8());
        multiPart->append(part);
    }
    if (paths.isEmpty()) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"file\"; filename=\"no-name\""));
        part.setBody(data);
        multiPart->append(part);
    } else {
        // One path is sent under the field name "file", several under a repeated "files". Empty
        // paths are skipped below but counted here, so a real path plus an empty one uses "files".
        const QString field = paths.size() == 1 ? QStringLiteral("file") : QStringLiteral("files");
        for (const QString& path : paths) {
            if (path.isEmpty())
                continue;
            // Owned by the multipart, so the file stays open while the body is being sent and is
            // closed when the multipart goes.
            auto* file = new QFile(path, multiPart);
            if (!file->open(QIODevice::ReadOnly)) {
                const QString message = QStringLiteral("打开文件失败[%2]: %1").arg(path, file->errorString());
                if (d->debug)
                    qDebug().noquote() << message;
                if (d->failHandler)
                    d->failHandler(message, -1);
                // Nothing has been sent yet, so no finish handler will clean up. The multipart
                // takes the files opened so far with it.
                multiPart->deleteLater();
                if (c.useInternalManager)
                    c.manager->deleteLater();
                return nullptr;
            }
            // Only the file's own name goes out, never the local folders.
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, QFileInfo(path).fileName()));
            // The part reads from the device during the sending and does not own it.
            part.setBodyDevice(file);
            multiPart->append(part);
        }
    }
    const QNetworkRequest request = createRequest(d, HttpClientRequestMethod::UPLOAD);
    QNetworkReply* reply =
        sendRequest(c.manager, QNetworkAccessManager::PostOperation, request, QByteArray(), multiPart);
    if (c.uploadProgressHandler)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, c.uploadProgressHandler);
    QObject::connect(reply, &QNetworkReply::finished, reply, [c, reply, multiPart] {
        // The reply does not own the multipart, which had to last for the whole transfer, so it is
        // released here.
        multiPart->deleteLater();
        const QString message = readReply(reply, c.charset);
        handleFinish(c, reply, message, reply->errorString());
    });
    return reply;
}

}  // namespace

QNetworkReply* HttpClient::upload(const QString& path)
{
    return uploadImpl(d, QStringList{path}, QByteArray());
}

QNetworkReply* HttpClient::upload(const QByteArray& data)
{
    return uploadImpl(d, QStringList(), data);
}

// An empty list is taken as raw data and sends one empty part named "no-name".
QNetworkReply* HttpClient::upload(const QStringList& paths)
{
    return uploadImpl(d, paths, QByteArray());
}

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int timeoutMs) : QObject(reply)
{
    // Limits the whole request, not its silence: a reply still running after timeoutMs is stopped
    // even if data is flowing. A reply that has already finished gets no timer.
    if (reply && reply->isRunning())
        QTimer::singleShot(timeoutMs, this, &ReplyTimeout::onTimeout);
}

void ReplyTimeout::onTimeout()
{
    auto* reply = qobject_cast<QNetworkReply*>(parent());
    // The reply may have finished before the timer fired, while its deletion was still waiting.
    if (!reply || !reply->isRunning())
        return;
    // Aborting emits finished(), so the complete and fail handlers have run before the timeout
    // handler is called.
    reply->abort();
    // Deferred, because this object is the reply's child and still has to emit its signal.
    reply->deleteLater();
    emit timeout();
}
