/*
 * Fetches a model's document, turns it into a record of parts, and derives from those parts the
 * one version string that is compared with the device's. Local and network answers take the same
 * path: parse, compose the version, then hand the record on. The version step is virtual, so a
 * subclass changes the composition without touching the fetch.
 */
#include "Fic760xDeviceClientSevice.h"

#include "HttpClient.h"
#include "VnDeviceUpgrade.h"
#include "VnUpgradeModule.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>

const QStringList& Fic760xPartNames()
{
    static const QStringList names{QStringLiteral("fic760x"),   QStringLiteral("ap"),     QStringLiteral("cp"),
                                   QStringLiteral("res"),       QStringLiteral("config"), QStringLiteral("mcu"),
                                   QStringLiteral("mcuConfig"), QStringLiteral("kernel")};
    return names;
}

// The caller receives a newly allocated record. A part exists only if its "_url" key does; a
// missing md5 or version simply stays empty. Walking the name list rather than the document fixes
// the order of the parts.
Fic760xDeviceRemoteInfo* Fic760xDeviceClientSevice::parseFic760xRemoteInfo(const QJsonObject& document)
{
    auto* record = new Fic760xDeviceRemoteInfo;
    record->createTimeMs = QDateTime::currentMSecsSinceEpoch();
    for (const QString& p : Fic760xPartNames()) {
        if (!document.contains(p + QStringLiteral("_url")))
            continue;
        Fic760xRemotePart part;
        part.name = p;
        part.url = document.value(p + QStringLiteral("_url")).toString();
        part.md5 = document.value(p + QStringLiteral("_md5")).toString();
        part.version = document.value(p + QStringLiteral("_version")).toString();
        record->parts << part;
    }
    return record;
}

bool Fic760xDeviceClientSevice::getRemoteInfo(VnRemoteInfoCallback callback)
{
    const std::optional<bool> answered = answerLocally(callback, [this](const QJsonObject& document) {
        Fic760xDeviceRemoteInfo* record = parseFic760xRemoteInfo(document);
        applyRemoteVer(record);
        return record;
    });
    // A local answer, successful or not, ends the call here and no request is sent.
    if (answered)
        return *answered;
    const QString url = queryUrl(callback);
    if (url.isEmpty())
        return false;
    HttpClient client(url);
    answerQuery(client, callback, false, [this, callback](const QJsonObject& object) {
        qInfo() << "devicejsonInfo: " << object;
        Fic760xDeviceRemoteInfo* record = parseFic760xRemoteInfo(object);
        applyRemoteVer(record);
        callback(true, record);
    });
    // The handler is attached before the request starts. From here true means only that the query
    // was issued; its outcome arrives through the callback.
    client.get();
    return true;
}

namespace {

// The found flag tells an absent part from one whose version is empty, which the returned string
// alone cannot.
QString partVersion(const Fic760xDeviceRemoteInfo* record, const QString& name, bool* found = nullptr)
{
    for (const Fic760xRemotePart& p : record->parts) {
        if (p.name == name) {
            if (found)
                *found = true;
            return p.version;
        }
    }
    if (found)
        *found = false;
    return {};
}

// Each present part's version followed by "/", the last part's without.
QString composeVersion(const Fic760xDeviceRemoteInfo* record, const QStringList& names)
{
    QString version;
    for (int i = 0; i < names.size(); ++i) {
        bool found = false;
        const QString v = partVersion(record, names.at(i), &found);
        if (!found)
            continue;
        version += v;
        if (i + 1 < names.size())
            version += QLatin1Char('/');
    }
    return version;
}

}  // namespace

// Parts follow the name list, so "fic760x" wins over "kernel" when both are present. With neither,
// the version is left as it was.
void Fic760xDeviceClientSevice::applyRemoteVer(VnDeviceRemoteInfo* info)
{
    auto* record = recordOf<Fic760xDeviceRemoteInfo>(info);
    if (!record)
        return;
    for (const Fic760xRemotePart& p : record->parts) {
        if (p.name == QLatin1String("fic760x") || p.name == QLatin1String("kernel")) {
            record->version = p.version;
            return;
        }
    }
}

void KessaDeviceClientSevice::applyRemoteVer(VnDeviceRemoteInfo* info)
{
    auto* record = recordOf<Fic760xDeviceRemoteInfo>(info);
    if (!record)
        return;
    // Parts versioned 1.2 and 3.4 give "1.2/3.4".
    record->version = composeVersion(record, {QStringLiteral("fic760x"), QStringLiteral("ap")});
}

void DravikDeviceClientSevice::applyRemoteVer(VnDeviceRemoteInfo* info)
{
    auto* record = recordOf<Fic760xDeviceRemoteInfo>(info);
    if (!record)
        return;
    // Versions 1.2, 3.4 and 5.6 give "1.2/3.4/5.6"; without "ap" the result is "1.2/5.6".
    record->version = composeVersion(record, {QStringLiteral("fic760x"), QStringLiteral("ap"), QStringLiteral("mcu")});
}

bool Fic760xDeviceClientSevice::isNeedUpgrade(VnDeviceRemoteInfo* info, const VnDeviceLocalInfo& local)
{
    auto* record = recordOf<Fic760xDeviceRemoteInfo>(info);
    if (!record)
        return false;
    QString appVer = VnUpgradeModule::appVersion();
    qDebug() << "Current app version:" << appVer;
    if (appVer.isEmpty() || !VnDeviceUpgrade::isAppVerValid(appVer))
        qInfo() << "Current app version is invalid, appVer:" << appVer;
    // Relies on the version having been composed when the record was fetched. Only a comparison
    // result of exactly 1 asks for an upgrade.
    return VnDeviceUpgrade::compareVersionString(record->version, local.version) == 1;
}

QList<VnRemoteFile> Fic760xDeviceRemoteInfo::files() const
{
    QList<VnRemoteFile> out;
    for (const Fic760xRemotePart& p : parts)
        out.append({p.url, p.md5});
    return out;
}

bool Fic760xDeviceClientSevice::downloadNeedFiles(QString folder, VnDeviceRemoteInfo* info, VnDownloadCallback callback)
{
    return fetchFilesOf<Fic760xDeviceRemoteInfo>(folder, info, callback);
}
