/*
 * Carries the steps that firmware clients share: answering from a local JSON document, querying a
 * server, and bringing files to disk with their MD5 checked. A query goes through answerLocally
 * first, then queryUrl, then answerQuery, since only the first checks for a null callback. For
 * files, fetchFiles hands each entry to fetchFile, which calls downloadFile only when no matching
 * file is in place. Local mode, set by setLocalUpgradeSource, changes both paths: the document is
 * read from disk and the files must already be there.
 */
#include "VnDeviceClientSevice.h"

#include "HttpClient.h"
#include "VnDeviceUpgrade.h"
#include "VnUpgradeModule.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

VnDeviceClientSevice::VnDeviceClientSevice(DeviceType type, bool releaseEnv, QPointer<QNetworkAccessManager> manager)
    : type_(type), releaseEnv_(releaseEnv), manager_(std::move(manager))
{}

void VnDeviceClientSevice::setLocalUpgradeSource(QString dir, QString jsonName)
{
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    localDir_ = dir;
    localJsonName_ = jsonName;
    localUpgrade_ = true;
}

void AbstractDeviceClientSevice::downloadFile(QString url, QString md5, QString filePath, VnDownloadCallback callback)
{
    // fetchFile accepts a matching file before it gets here, so on that path local mode reaches
    // this point only when the file is absent or differs.
    if (localUpgrade_) {
        qCritical() << "local upgrade: firmware file missing or md5 mismatch, path:" << filePath;
        callback(filePath, VnDownloadFailed, 0);
        return;
    }
    if (!VnDeviceUpgrade::isAllowedFirmwareUrl(url)) {
        callback(filePath, VnDownloadFailed, 0);
        return;
    }
    // One final report per file, whatever the network layer does after it.
    auto done = std::make_shared<bool>(false);
    HttpClient client(url);
    client.manager(manager_.data())
        .success([callback, filePath, md5, done](const QString& text) {
            if (*done)
                return;
            *done = true;
            qDebug() << text;
            // A finished transfer is not enough: the saved file is hashed, and an empty or
            // different MD5 makes it a failure.
            if (VnDeviceUpgrade::isLocalFileNewest(filePath, md5)) {
                callback(filePath, VnDownloadReady, 100);
            } else {
                qCritical() << "download failed!";
                callback(filePath, VnDownloadFailed, 0);
            }
        })
        .fail([callback, filePath, done](const QString& text, int code) {
            if (*done)
                return;
            *done = true;
            qDebug() << text << code;
            callback(filePath, VnDownloadFailed, 0);
        })
        .downloadProgress([callback, filePath, done](qint64 received, qint64 total) {
            qDebug() << "bytesTotal:" << total << ", bytesReceived:" << received;
            // Progress after the final report is dropped. An unknown size comes as -1, and a total
            // of 0 would divide by zero.
            if (*done || total <= 0)
                return;
            // 50 of 200 bytes gives 25; the clamp holds the result at 100 when more arrives than
            // was announced.
            callback(filePath, VnDownloadProgress, static_cast<int>(qMin<qint64>(received, total) * 100 / total));
        });
    QNetworkReply* reply = client.download(filePath);
    if (!reply)
        return;
    // A download that goes silent is given up; every byte restarts the watch.
    auto* idle = new QTimer(reply);
    // As a child of reply the timer is deleted with it, so it cannot fire on a reply that is gone.
    idle->setSingleShot(true);
    idle->setInterval(VnUpgradeModule::downloadIdleTimeoutMs());
    QObject::connect(idle, &QTimer::timeout, reply, [reply] {
        qWarning() << "[UPGRADE] firmware download stalled, aborted:"
                   << reply->url().toDisplayString(QUrl::RemoveQuery);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, idle, qOverload<>(&QTimer::start));
    // Started once by hand, so that a server that never sends a byte is timed out too.
    idle->start();
}

void AbstractDeviceClientSevice::fetchFile(const QString& dir, const QString& url, const QString& md5,
                                           const VnDownloadCallback& callback)
{
    const QString name = VnDeviceUpgrade::getFileNameFromUrl(url);
    if (name.isEmpty()) {
        qCritical() << "[UPGRADE] firmware address has no usable file name:" << url;
        // No path can be built without a name, so the report carries the folder instead.
        callback(dir, VnDownloadFailed, 0);
        return;
    }
    // Plain joining: dir must end with a separator, or /tmp/fw and a.bin would become
    // /tmp/fwa.bin.
    const QString path = dir + name;
    if (VnDeviceUpgrade::isLocalFileNewest(path, md5)) {
        callback(path, VnDownloadReady, 100);
        return;
    }
    downloadFile(url, md5, path, callback);
}

// True means that the files were handed on, not that they arrived; results come through the
// callback. An empty list gives true and no report.
bool AbstractDeviceClientSevice::fetchFiles(const QString& dir, const QList<VnRemoteFile>& files,
                                            const VnDownloadCallback& callback)
{
    if (!callback)
        return false;
    for (const VnRemoteFile& f : files)
        fetchFile(dir, f.url, f.md5, callback);
    return true;
}

QString AbstractDeviceClientSevice::queryUrl(const VnRemoteInfoCallback& callback) const
{
    const QString url = VnUpgradeModule::getConfigUrl(type_, releaseEnv_);
    if (url.isEmpty()) {
        qCritical() << "url is null!";
        callback(false, nullptr);
        return {};
    }
    if (!VnDeviceUpgrade::isAllowedFirmwareUrl(url)) {
        callback(false, nullptr);
        return {};
    }
    return url;
}

// parsed must call the callback itself, since a valid object is reported only through it. The
// handlers keep their own copies because they can run after this function has ended.
void AbstractDeviceClientSevice::answerQuery(HttpClient& client, const VnRemoteInfoCallback& callback, bool logReply,
                                             std::function<void(const QJsonObject&)> parsed)
{
    client
        .success([callback, logReply, parsed = std::move(parsed)](const QString& text) {
            if (logReply)
                qDebug().noquote() << "get device upgrade json: " << text;
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (!doc.isObject()) {
                qCritical() << "json error!";
                callback(false, nullptr);
                return;
            }
            parsed(doc.object());
        })
        .fail([callback](const QString& text, int code) {
            qCritical() << "get device upgrade json error!" << text << code;
            callback(false, nullptr);
        });
}

std::optional<bool>
AbstractDeviceClientSevice::answerLocally(const VnRemoteInfoCallback& callback,
                                          const std::function<VnDeviceRemoteInfo*(const QJsonObject&)>& parse)
{
    if (!callback) {
        qCritical() << "callback is null!";
        return false;
    }
    if (!localUpgrade_)
        return std::nullopt;
    QJsonObject document;
    if (!readLocalJson(document)) {
        callback(false, nullptr);
        return false;
    }
    VnDeviceRemoteInfo* record = parse(document);
    // The record passes to the receiver of the callback as a bare pointer. A null one is reported
    // as false, yet the function returns true because the question was answered.
    callback(record != nullptr, record);
    return true;
}

// out is written only on success, so a failed read leaves it as it was.
bool AbstractDeviceClientSevice::readLocalJson(QJsonObject& out)
{
    const QString path = VnDeviceUpgrade::resolveLocalUpgradeJsonPath(localDir_, localJsonName_);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "open local upgrade json failed:" << path;
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        qCritical() << "local upgrade json parse error!";
        return false;
    }
    out = doc.object();
    return true;
}
