/*
 * Sends one local file as a signed multipart POST and reports the outcome through one of two
 * callbacks. upload() signs the client values, builds the form, posts it and arms a hard timer
 * beside Qt's transfer timeout. The timer's handler and the reply's finished handler share one
 * flag, and whichever sets it first does the reporting. Once the transport has succeeded,
 * parseReply() decides between a URL and a message. The file belongs to the form and the form to
 * the reply, so the body lives as long as the transfer.
 */
#include "FileUploader.h"

#include "CloudSettings.h"
#include "RpcClient.h"
#include "VnApi.h"
#include "VnClockTimer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace {

// The name goes into the header unescaped, so it has to be a plain literal like those upload()
// passes; the value travels in the part's body and needs no quoting.
QHttpPart textPart(const char* name, const QString& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value.toUtf8());
    return part;
}

// A file name inside a quoted header parameter: quotes and line breaks escaped as
// browsers do, so the name cannot end the header.
QByteArray quotedFileName(const QString& name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

}  // namespace

QString FileUploader::signature(const QByteArray& key, const QString& version, const QString& deviceName,
                                qint64 timestamp, const QString& token)
{
    // This text is the HMAC message, so names, order and the client type 4 are all part of the
    // result. upload() sends the same five values as form parts, and a change on one side has to
    // be made on the other.
    const QString text = QStringLiteral("client_version=%1&client_type=%2&device_name=%3&timestamp=%4&user_token=%5")
                             .arg(version)
                             .arg(4)
                             .arg(deviceName)
                             .arg(timestamp)
                             .arg(token);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256).toBase64());
}

bool FileUploader::parseReply(const QByteArray& body, QString* urlOrMessage)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) {
        qWarning().noquote() << "[FileUploader] invalid json response:" << QString::fromUtf8(body.left(1024));
        *urlOrMessage = QStringLiteral("Invalid upload response");
        return false;
    }
    const QJsonObject o = doc.object();
    const QJsonValue code = o.value(QStringLiteral("error_code"));
    // Only a numeric zero passes. A missing code, a string such as "0" or a fraction such as 0.5
    // becomes -1 and is treated as a failure, with error_msg as the message, possibly empty.
    if ((code.isDouble() ? code.toInt(-1) : -1) != 0) {
        *urlOrMessage = o.value(QStringLiteral("error_msg")).toString();
        return false;
    }
    const QString url = o.value(QStringLiteral("url")).toString();
    if (url.isEmpty()) {
        qWarning().noquote() << "[FileUploader] success but empty url:" << QString::fromUtf8(body.left(1024));
        *urlOrMessage = QStringLiteral("Upload succeeded but server returned empty url");
        return false;
    }
    *urlOrMessage = url;
    return true;
}

void FileUploader::upload(const QString& host, const QString& method, qint32 userId, const QString& token,
                          const QString& filePath, SuccessCallback success, ErrorCallback error, int timeoutMs)
{
    upload(host, method, userId, token, filePath, std::move(success), std::move(error), timeoutMs, vn::Clock());
}

void FileUploader::upload(const QString& host, const QString& method, qint32 userId, const QString& token,
                          const QString& filePath, SuccessCallback success, ErrorCallback error, int timeoutMs,
                          vn::Clock hardTimeoutClock)
{
    const QString version = QCoreApplication::applicationVersion();
    const QString device = RpcClient::deviceName();
    // The clock is read once because the value is both signed and sent; two readings could fall in
    // different seconds and make the signature disagree with the form.
    const qint64 ts = QDateTime::currentSecsSinceEpoch();
    const QString sig = signature(CloudSettings::uploadSigningKey(), version, device, ts, token);
    const QString url = QStringLiteral("%1%2?rpc_method=%3&userid=%4")
                            .arg(host, VnApi::kFileUploadPath, method, QString::number(userId));
    qInfo().noquote() << "[FileUploader] POST" << url << "method:" << method << "file:" << filePath
                      << "timeout:" << QStringLiteral("%1ms").arg(timeoutMs);

    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multi->append(textPart("client_version", version));
    multi->append(textPart("client_type", QStringLiteral("4")));
    multi->append(textPart("device_name", device));
    multi->append(textPart("timestamp", QString::number(ts)));
    multi->append(textPart("user_token", token));
    multi->append(textPart("signature", sig));

    // setBodyDevice() does not take ownership, so the file is made a child of the form. Deleting
    // the form after a failed open therefore frees the file as well.
    auto* file = new QFile(filePath, multi);
    if (!file->open(QIODevice::ReadOnly)) {
        delete multi;
        if (error)
            error(QStringLiteral("Cannot open file: ") + filePath);
        return;
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=\"" +
                                                     quotedFileName(QFileInfo(filePath).fileName()) + '"');
    filePart.setRawHeader("Content-Type", QMimeDatabase().mimeTypeForFile(filePath).name().toUtf8());
    filePart.setBodyDevice(file);
    multi->append(filePart);

    auto* manager = new QNetworkAccessManager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager->post(request, multi);
    // The reply reads the form while sending, so the form must not go before it; as a child it is
    // freed together with the reply.
    multi->setParent(reply);

    auto* timer = new vn::ClockTimer(hardTimeoutClock);
    timer->setSingleShot(true);
    // Both handlers run after this function has returned, so the flag lives on the heap and each
    // lambda holds a share of it.
    auto finished = std::make_shared<bool>(false);
    QPointer<QNetworkReply> replyGuard(reply);
    QPointer<QNetworkAccessManager> managerGuard(manager);

    // The lambda copies the callbacks, the path and the guards, since the arguments of upload()
    // are gone by the time it fires.
    QObject::connect(timer, &vn::ClockTimer::timeout, timer, [=] {
        if (*finished) {
            timer->deleteLater();
            return;
        }
        *finished = true;
        qWarning().noquote() << "[FileUploader] hard timeout triggered for:" << filePath;
        if (replyGuard) {
            // abort() emits finished() straight away, so the reply handler runs inside this call.
            // The flag is already set, which makes that handler return before it reports a second
            // result.
            replyGuard->abort();
            replyGuard->deleteLater();
        }
        if (managerGuard)
            managerGuard->deleteLater();
        timer->deleteLater();
        if (error)
            error(QStringLiteral("Upload timeout"));
    });
    QPointer<vn::ClockTimer> timerGuard(timer);
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        // This comes before the flag test, so the timer is stopped on every way through the
        // handler, including the one entered from abort().
        if (timerGuard) {
            timerGuard->stop();
            timerGuard->deleteLater();
        }
        if (*finished)
            return;
        *finished = true;
        // deleteLater() waits for the event loop. The reply is a child of the manager and is still
        // needed below, so an immediate delete would destroy it in the middle of its own signal.
        if (managerGuard)
            managerGuard->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            // The status is 0 when no HTTP response arrived, as for a refused connection, because
            // an unset attribute converts to 0.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
            const QString text = reply->errorString();
            qWarning().noquote() << "[FileUploader] network error" << url << "httpStatus:" << status
                                 << "qtError:" << (name ? name : "?") << "msg:" << text;
            reply->deleteLater();
            if (error)
                error(text);
            return;
        }
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        qInfo().noquote() << "[FileUploader] response:" << QString::fromUtf8(body.left(1024));
        QString result;
        if (parseReply(body, &result)) {
            if (success)
                success(result);
        } else if (error) {
            error(result);
        }
    });
    // This limit runs from the start and is not extended by progress: with timeoutMs 30000, an
    // upload that is still moving data ends after 35000 ms.
    timer->start(timeoutMs + kHardTimeoutExtraMs);
}
