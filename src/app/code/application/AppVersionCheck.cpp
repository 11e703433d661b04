/*
 * Fetches the upgrade manifest, reads it into a version record and decides whether to offer an
 * update. checkAppVersion starts the request; its reply passes through parseVersionJson and
 * evaluateOffer, and serverVersion is emitted only if the offered version is newer than the
 * running one. The comparison functions at the end treat dotted versions as numbers and order Beta
 * builds by a number of their own.
 */
#include "AppConfig.h"
#include "HttpClient.h"
#include "VersionUtil.h"
#include "VnApplication.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

QString leafSummary(const ChannelVersionInfo& c)
{
    return QStringLiteral("force_update:%1 force_update_below_version:%2 version:%3 url:%4 md5:%5")
        .arg(c.force_update ? 1 : 0)
        .arg(c.force_update_below_version, c.version, c.url, c.md5);
}

// Missing or mistyped keys read as false or empty text, so an incomplete entry does not fail the
// parse.
ChannelVersionInfo readLeaf(const QJsonObject& o)
{
    ChannelVersionInfo c;
    c.force_update = o.value("force_update").toBool(false);
    c.force_update_below_version = o.value("force_update_below_version").toString();
    c.version = o.value("version").toString();
    c.url = o.value("url").toString();
    c.md5 = o.value("md5").toString();
    const QJsonValue notes = o.value("release_notes_i18n");
    if (notes.isObject()) {
        const QJsonObject n = notes.toObject();
        for (auto it = n.begin(); it != n.end(); ++it)
            c.release_notes_i18n.insert(it.key(), it.value().toString());
    }
    return c;
}

// A region that is missing or not an object keeps its default entry.
ServerVersionInfo::Platform readPair(const QJsonObject& o)
{
    ServerVersionInfo::Platform p;
    if (o.value("cn").isObject())
        p.cn = readLeaf(o.value("cn").toObject());
    if (o.value("intl").isObject())
        p.intl = readLeaf(o.value("intl").toObject());
    return p;
}

// Base-10 value of a part; 0 when it is not a valid 32-bit decimal integer.
int partValue(const QStringList& parts, int i)
{
    // A missing part counts as 0, which makes "1.2" equal to "1.2.0".
    if (i >= parts.size())
        return 0;
    bool ok = false;
    const int v = parts[i].toInt(&ok, 10);
    return ok ? v : 0;
}

}  // namespace

QString ServerVersionInfo::summary() const
{
    return QStringLiteral("need_upgrade:%1").arg(need_upgrade ? 1 : 0) + QStringLiteral(" | linux.cn: ") +
           leafSummary(lnx.cn) + QStringLiteral(" | linux.intl: ") + leafSummary(lnx.intl) +
           QStringLiteral(" | mac.cn: ") + leafSummary(mac.cn) + QStringLiteral(" | mac.intl: ") +
           leafSummary(mac.intl) + QStringLiteral(" | win.cn: ") + leafSummary(win.cn) +
           QStringLiteral(" | win.intl: ") + leafSummary(win.intl);
}

QString VnApplication::manifestUrl(bool releaseMode, const QString& releaseHost, const QString& testHost)
{
    // HTTPS in both modes: the manifest names the installer and its digest, so it
    // must come from an authenticated server even on the test network.
    if (releaseMode)
        return QStringLiteral("https://%1/device_software/VANTREL_STUDIO/device_upgrade_VANTRELSTUDIO_2.json").arg(releaseHost);
    return QStringLiteral("https://%1:8081/VANTREL_STUDIO/device_upgrade_VANTRELSTUDIO_2.json").arg(testHost);
}

void VnApplication::checkAppVersion()
{
    const QString url = manifestUrl(AppConfig::Instance()->isReleaseMode(), releaseHost_, testHost_);
    qInfo() << QStringLiteral("checkAppVersion upgradeURL:%1").arg(url);
    startVersionRequest(url);
}

void VnApplication::startVersionRequest(const QString& url)
{
    // The request may outlive the application object; the guarded pointer then makes the reply do
    // nothing.
    QPointer<VnApplication> self(this);
    HttpClient(url)
        .success([self](const QString& body) {
            if (!self)
                return;
            // A failed parse leaves the record as it was, because parseVersionJson assigns nothing
            // until its required fields are checked.
            if (!parseVersionJson(body, self->serverVersionInfo_))
                return;
            qInfo() << "ServerVersionInfo =" << self->serverVersionInfo_.summary();
            if (evaluateOffer(self->serverVersionInfo_, self->internal_, VersionUtil::getVersion()))
                emit self->serverVersion(self->serverVersionInfo_);
        })
        .fail([](const QString& error, int code) { qInfo() << "get app upgrade json error!" << error << code; })
        .get();
}

// Judges the Linux entry only, "cn" for internal and "intl" otherwise. The entry is a reference
// into the record, so a raised force_update also reaches the receivers of the signal.
bool VnApplication::evaluateOffer(ServerVersionInfo& record, bool internal, const QString& running)
{
    ChannelVersionInfo& leaf = internal ? record.lnx.cn : record.lnx.intl;
    qInfo() << QStringLiteral("version:%1").arg(leaf.version);
    // A Beta offer is compared with the running version plus the Beta suffix, so that both sides
    // have a Beta number to compare.
    const bool newer = leaf.version.contains(QStringLiteral("Beta"))
                           ? versionSuffixAppGreaterThan(leaf.version, running + QLatin1String(kRunningBetaSuffix))
                           : versionAppGreaterThan(leaf.version, running);
    if (!newer)
        return false;
    // Considered only once the offer is known to be newer. Running 1.2.0 with an offer of 1.4.0
    // and a limit of 1.3.0 is forced; with a limit of 1.2.0 it is not, since the running version
    // must be below it.
    if (!leaf.force_update && isVersionBelow(leaf.force_update_below_version, running))
        leaf.force_update = true;
    record.need_upgrade = true;
    return true;
}

bool VnApplication::parseVersionJson(const QString& text, ServerVersionInfo& record)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError) {
        qWarning() << "json parse error:" << err.errorString();
        return false;
    }
    const QJsonValue platforms = doc.object().value("platforms");
    // For a document that is not an object, object() above gives an empty one, so the lookup is
    // harmless and the case is caught here.
    if (!doc.isObject() || !platforms.isObject()) {
        qWarning() << "platforms field missing or not an object";
        return false;
    }
    // Linux is required; mac and win are optional, and when absent they keep what the record held
    // before.
    const QJsonValue lnx = platforms.toObject().value("linux");
    if (!lnx.isObject()) {
        qWarning() << "linux field missing or not an object";
        return false;
    }
    record.lnx = readPair(lnx.toObject());
    const QJsonValue mac = platforms.toObject().value("mac");
    if (mac.isObject())
        record.mac = readPair(mac.toObject());
    const QJsonValue win = platforms.toObject().value("win");
    if (win.isObject())
        record.win = readPair(win.toObject());
    return true;
}

bool VnApplication::versionAppGreaterThan(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const int n = int(qMax(pa.size(), pb.size()));
    for (int i = 0; i < n; ++i) {
        const int va = partValue(pa, i);
        const int vb = partValue(pb, i);
        qInfo() << QStringLiteral("part1:%1 part2:%2").arg(va).arg(vb);
        if (va != vb)
            return va > vb;
    }
    return false;
}

// Compares the bases first and the Beta numbers only when the bases are equal. So 1.5.0-Beta.1 is
// greater than 1.4.0-Beta.9, and 1.4.0-Beta.10 is greater than 1.4.0-Beta.9.
bool VnApplication::versionSuffixAppGreaterThan(const QString& a, const QString& b)
{
    // "1.4.0-Beta.3" splits into the base "1.4.0" and the suffix "Beta.3". Text without "Beta" is
    // used whole for both.
    auto split = [](const QString& s, QString& base, QString& suffix) {
        const int dash = int(s.indexOf(QStringLiteral("-Beta")));
        base = dash < 0 ? s : s.left(dash);
        const int beta = int(s.indexOf(QStringLiteral("Beta")));
        suffix = beta < 0 ? s : s.mid(beta);
    };
    QString baseA, sufA, baseB, sufB;
    split(a, baseA, sufA);
    split(b, baseB, sufB);
    qInfo() << QStringLiteral("Version1:%1 VersionSuffix1:%2").arg(baseA, sufA);
    qInfo() << QStringLiteral("Version2:%1 VersionSuffix2:%2").arg(baseB, sufB);
    if (versionAppGreaterThan(baseA, baseB))
        return true;
    if (versionAppGreaterThan(baseB, baseA))
        return false;
    // Takes the text after the first dot, so "Beta.3" gives 3. A suffix without a valid number,
    // such as "Beta", gives 0.
    auto number = [](const QString& suffix) {
        const int dot = int(suffix.indexOf(QLatin1Char('.')));
        const QString text = dot < 0 ? suffix : suffix.mid(dot + 1);
        bool ok = false;
        const int v = text.toInt(&ok, 10);
        return ok ? v : 0;
    };
    const int na = number(sufA), nb = number(sufB);
    qInfo() << QStringLiteral("VersionSuffix1:%1 VersionSuffix2:%2").arg(na).arg(nb);
    return na > nb;
}

// True when the running version is strictly older than v; an equal one is not below.
bool VnApplication::isVersionBelow(const QString& v, const QString& running)
{
    // An empty limit means there is none, so no version is below it.
    if (v.isEmpty())
        return false;
    if (!v.contains(QStringLiteral("Beta")))
        return versionAppGreaterThan(v, running);
    return versionSuffixAppGreaterThan(v, running + QLatin1String(kRunningBetaSuffix));
}

// Applies the same rule as evaluateOffer to the version this program reports for itself.
bool VnApplication::isCurrentVersionBelow(const QString& v) const
{
    return isVersionBelow(v, VersionUtil::getVersion());
}
