/*
 * Asks a firmware server for a model's offer, turns the JSON answer into a PostDeviceRemoteInfo
 * and decides whether a device should take it. getRemoteInfo either reads the local document or
 * posts a signed query, and both paths meet in fromJson, which fills the record through the three
 * apply functions. isNeedUpgrade then reads that record: gray release first, app version limits
 * next, version comparison last. Offers travel through the callback, so the bool returned by
 * getRemoteInfo does not say whether there is one.
 */
#include "PostDeviceClientSevice.h"

#include "HttpClient.h"
#include "VnUpgradeModule.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

PostDeviceClientSevice::PostDeviceClientSevice(DeviceType type, bool releaseEnv,
                                               QPointer<QNetworkAccessManager> manager, bool joinGroupVersions)
    : AbstractDeviceClientSevice(type, releaseEnv, std::move(manager)), joinGroupVersions_(joinGroupVersions)
{}

// The signature covers content followed by the decimal timestamp, so the same two values must go
// into the body as into the HMAC; changing one after signing would make them disagree.
QByteArray PostDeviceClientSevice::signedBody(const QByteArray& key, const QByteArray& content, qint64 timestamp)
{
    // QJsonObject keeps its keys sorted: "content", "signature", "timestamp".
    QJsonObject body;
    body.insert(QStringLiteral("timestamp"), timestamp);
    body.insert(QStringLiteral("content"), QString::fromLatin1(content));
    body.insert(QStringLiteral("signature"),
                QString::fromLatin1(VnDeviceUpgrade::hmacSha256Base64(key, content, timestamp)));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

bool PostDeviceClientSevice::getRemoteInfo(VnRemoteInfoCallback callback)
{
    const std::optional<bool> answered =
        answerLocally(callback, [this](const QJsonObject& document) { return fromJson(document, true); });
    // Tests whether an answer exists, not its value: a contained false still ends here, and only
    // an empty optional goes on to the server.
    if (answered)
        return *answered;
    const QString url = queryUrl(callback);
    if (url.isEmpty())
        return false;
    const QByteArray key = VnUpgradeModule::signingKey();
    if (key.isEmpty()) {
        // An optional key: a build without it only has no firmware queries. Said once a run.
        if (VnUpgradeModule::firstMissingSigningKey())
            qWarning() << "no firmware signing key is set: firmware queries are not sent";
        callback(false, nullptr);
        return false;
    }
    const qint64 timestamp = VnDeviceUpgrade::genTimestamp();
    const QByteArray content = VnDeviceUpgrade::genRandomContent();
    const QByteArray body = signedBody(key, content, timestamp);
    qDebug().noquote() << QStringLiteral("请求体：") << QString::fromUtf8(body);
    HttpClient client(url);
    client.json(QString::fromUtf8(body));
    // The handler can run after this function has returned, so it holds its own copy of the
    // callback; it also uses a plain this, so the service must live until the reply. A null record
    // goes out with true here, while local mode reports false for it.
    answerQuery(client, callback, true, [this, callback](const QJsonObject& object) {
        qInfo() << "deviceJsonInfo: " << object;
        callback(true, fromJson(object, false));
    });
    client.post();
    return true;
}

// The local document is the payload itself; a server reply wraps it in data beside a code. The
// caller receives a record made with new and must pass it on or delete it.
PostDeviceRemoteInfo* PostDeviceClientSevice::fromJson(QJsonObject document, bool local)
{
    QJsonObject payload;
    if (local) {
        payload = document;
    } else {
        const int code = document.value(QStringLiteral("code")).toInt(0);
        if (code != 0) {
            qCritical() << "code=" << code << ", msg=" << document.value(QStringLiteral("msg")).toString();
            return nullptr;
        }
        payload = document.value(QStringLiteral("data")).toObject();
    }
    if (payload.isEmpty())
        return nullptr;
    const QString displayVersion = payload.value(QStringLiteral("display_version")).toString();
    if (displayVersion.isEmpty())
        return nullptr;
    auto* record = new PostDeviceRemoteInfo;
    record->version = displayVersion;
    record->createTimeMs = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject notes = payload.value(QStringLiteral("release_notes_i18n")).toObject();
    // Languages are stored in lower case, for example en_US as en_us, so lookups must use lower
    // case too. Values that are not strings are skipped.
    for (auto it = notes.constBegin(); it != notes.constEnd(); ++it) {
        qDebug() << "Key:" << it.key() << "Value:" << it.value();
        if (it.value().isString())
            record->releaseNotesI18n.insert(it.key().toLower(), it.value().toString());
    }
    applyGrayRelease(record, payload);
    applyAppVerLimit(record, payload);
    // Must follow the assignment of display_version, which it may replace with the groups' own
    // versions.
    applyFirmwareInfo(record, payload);
    return record;
}

void PostDeviceClientSevice::applyGrayRelease(PostDeviceRemoteInfo* record, QJsonObject& payload)
{
    const QJsonObject gray = payload.value(QStringLiteral("gray_release")).toObject();
    if (gray.isEmpty())
        return;
    record->grayEnabled = gray.value(QStringLiteral("enabled")).toBool(false);
    for (const QJsonValue& v : gray.value(QStringLiteral("sns")).toArray())
        record->graySns << v.toString();
}

namespace {

// A missing bound becomes an empty string and stays as an open side. A reversed pair such as min
// 3.0.0, max 2.0.0 is dropped, since no version could fall inside it.
QList<VnDeviceVerRange> readRanges(const QJsonArray& array)
{
    QList<VnDeviceVerRange> list;
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        VnDeviceVerRange r{o.value(QStringLiteral("min")).toString(), o.value(QStringLiteral("max")).toString()};
        if (VnDeviceUpgrade::isVerRangeValid(r.minVer, r.maxVer))
            list << r;
    }
    return list;
}

}  // namespace

void PostDeviceClientSevice::applyAppVerLimit(PostDeviceRemoteInfo* record, QJsonObject& payload)
{
    for (const QJsonValue& v : payload.value(QStringLiteral("platforms")).toArray()) {
        const QJsonObject element = v.toObject();
        if (element.value(QStringLiteral("platform")).toString() != QLatin1String("macOS"))
            continue;
        const QJsonObject rules = element.value(QStringLiteral("rules")).toObject();
        if (rules.isEmpty())
            break;
        const QJsonArray allow = rules.value(QStringLiteral("allow_ranges")).toArray();
        if (!allow.isEmpty())
            record->allowRanges = readRanges(allow);
        const QJsonArray deny = rules.value(QStringLiteral("deny_ranges")).toArray();
        if (!deny.isEmpty())
            record->denyRanges = readRanges(deny);
    }
}

void PostDeviceClientSevice::applyFirmwareInfo(PostDeviceRemoteInfo* record, QJsonObject& payload)
{
    const QJsonArray firmwares = payload.value(QStringLiteral("firmwares")).toArray();
    for (const QJsonValue& v : firmwares) {
        const QJsonObject o = v.toObject();
        PostFirmwareGroup g;
        // Only the low byte is kept, so 257 would become group 1; a missing number gives group 0.
        g.group = static_cast<quint8>(o.value(QStringLiteral("group")).toInteger(0) & 0xFF);
        g.version = o.value(QStringLiteral("version")).toString();
        for (const QJsonValue& f : o.value(QStringLiteral("list")).toArray()) {
            const QJsonObject fo = f.toObject();
            g.files << PostFirmwareFile{fo.value(QStringLiteral("name")).toString(),
                                        fo.value(QStringLiteral("url")).toString(),
                                        fo.value(QStringLiteral("md5")).toString()};
        }
        record->firmwares << g;
    }
    // One group: its own version replaces display_version. Several groups with joining on: group 2
    // at 1.4 and group 1 at 2.0 are sorted and give 2.0/1.4, the form that compareVersionString
    // matches group by group. With no groups, or several and joining off, display_version stays.
    if (record->firmwares.size() == 1) {
        record->version = record->firmwares.first().version;
    } else if (record->firmwares.size() > 1 && joinGroupVersions_) {
        std::stable_sort(record->firmwares.begin(), record->firmwares.end(),
                         [](const PostFirmwareGroup& a, const PostFirmwareGroup& b) { return a.group < b.group; });
        QStringList versions;
        for (const PostFirmwareGroup& g : record->firmwares)
            versions << g.version;
        record->version = versions.join(QLatin1Char('/'));
    }
}

// Restricts the offer only when it is enabled and names serials; enabled with an empty list lets
// every device through. The serial must match exactly, case included.
bool PostDeviceClientSevice::checkByGrayRelease(const PostDeviceRemoteInfo* record, const VnDeviceLocalInfo& local)
{
    if (!record->grayEnabled || record->graySns.isEmpty())
        return true;
    if (record->graySns.contains(local.sn, Qt::CaseSensitive)) {
        qDebug() << "Gray release contain sn";
        return true;
    }
    qDebug() << "Gray release not contain sn";
    return false;
}

bool PostDeviceClientSevice::checkByAppVerLimit(const PostDeviceRemoteInfo* record)
{
    QString appVer = VnUpgradeModule::appVersion();
    qDebug() << "Current app version:" << appVer;
    // An app version not of the form 1.2.3 is not measured against the ranges, so the limits are
    // passed over.
    if (appVer.isEmpty() || !VnDeviceUpgrade::isAppVerValid(appVer)) {
        qInfo() << "Current app version is invalid, appVer:" << appVer;
        return true;
    }
    for (const VnDeviceVerRange& r : record->denyRanges) {
        if (VnDeviceUpgrade::isInVerRange(r, appVer)) {
            qDebug() << "Versoin is deny, appVer:" << appVer << ", minVer:" << r.minVer << ", maxVer:" << r.maxVer;
            return false;
        }
    }
    if (record->allowRanges.isEmpty())
        return true;
    for (const VnDeviceVerRange& r : record->allowRanges) {
        if (VnDeviceUpgrade::isInVerRange(r, appVer))
            return true;
    }
    qDebug() << "Versoin is not allow, appVer:" << appVer;
    return false;
}

bool PostDeviceClientSevice::isNeedUpgrade(VnDeviceRemoteInfo* info, const VnDeviceLocalInfo& local)
{
    auto* record = recordOf<PostDeviceRemoteInfo>(info);
    if (!record)
        return false;
    if (!checkByGrayRelease(record, local) || !checkByAppVerLimit(record))
        return false;
    const QString localVer = local.displayVersion.isEmpty() ? local.version : local.displayVersion;
    // A device that reports no version at all is offered the firmware.
    if (localVer.isEmpty())
        return true;
    // Both sides must be joined versions for the group comparison: 2.0/1.4 against 2.0/1.5 gives
    // -1, an upgrade. Otherwise compareSingleVersion applies, where 1.2 is older than 1.2.0. Equal
    // or newer local versions are left alone.
    if (localVer.contains(QLatin1Char('/')) && record->version.contains(QLatin1Char('/')))
        return VnDeviceUpgrade::compareVersionString(localVer, record->version) == -1;
    return VnDeviceUpgrade::compareSingleVersion(localVer, record->version) == -1;
}

QList<VnRemoteFile> PostDeviceRemoteInfo::files() const
{
    QList<VnRemoteFile> out;
    for (const PostFirmwareGroup& g : firmwares) {
        for (const PostFirmwareFile& f : g.files)
            out.append({f.url, f.md5});
    }
    return out;
}

bool PostDeviceClientSevice::downloadNeedFiles(QString folder, VnDeviceRemoteInfo* info, VnDownloadCallback callback)
{
    return fetchFilesOf<PostDeviceRemoteInfo>(folder, info, callback);
}
