/*
 * Holds the current region and decides which API host requests go to. initialize picks the region
 * and then one of three ways: a fixed test host, the provider's default, or a signed IP check
 * whose reply may set the resolved host. apiHost prefers the resolved host, then the provider's,
 * then the global one from the settings. Region and provider share one lock and the resolved host
 * has another; signals are emitted with neither held, so receivers can call back in.
 */
#include "RegionManager.h"

#include "AppConfig.h"
#include "FileStoreManager.h"
#include "HttpClient.h"
#include "RegionProviders.h"
#include "VnApi.h"
#include "VnApplication.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>

namespace {
// Indexed by the source number in apiHost, so the order must match its 0, 1 and 2.
const char* const kSourceLabels[] = {"ip-resolved", "region-default", "built-in-fallback"};

RegionManager* makeRegionManager()
{
    return new RegionManager(CloudSettings::instance());
}

constinit vn::Installed<RegionManager> g_installed{"RegionManager", &makeRegionManager};

}  // namespace

RegionManager* RegionManager::Instance()
{
    return g_installed.get();
}

vn::Installed<RegionManager>& RegionManager::installed()
{
    return g_installed;
}

RegionManager::RegionManager(CloudSettings settings, QObject* parent) : QObject(parent), settings_(std::move(settings))
{}

RegionManager::~RegionManager() = default;

void RegionManager::initialize()
{
    const AppConfig* config = AppConfig::Instance();
    initialize(VnApplication::Instance()->getInternal(), config->isReleaseMode(), config->isTestUseWan());
}

void RegionManager::initialize(bool internal, bool releaseMode, bool testUseWan)
{
    applyRegion(internal ? RegionType::Domestic : RegionType::Global);
    // Must be set before applyTestHost below, which picks the WAN or LAN test host by it.
    testUseWan_ = testUseWan;
    qInfo().noquote() << "[RegionManager] initialized, region:" << static_cast<int>(currentRegion())
                      << QStringLiteral("internal=%1").arg(internal ? "true" : "false")
                      << QStringLiteral("release=%1").arg(releaseMode ? "true" : "false");
    // A non-release run takes the test host whatever the region; only a global release run asks
    // the server.
    if (!releaseMode) {
        testMode_ = true;
        qInfo() << "[RegionManager] skip resolveApiHostByIp: test mode, use fixed test host instead";
        applyTestHost();
    } else if (internal) {
        qInfo() << "[RegionManager] skip resolveApiHostByIp: production domestic app, use provider default host";
    } else {
        qInfo() << "[RegionManager] dispatch resolveApiHostByIp: production global app";
        resolveApiHostByIp();
    }
}

void RegionManager::applyRegion(RegionType region)
{
    // The exclusive lock spans both changes, so no reader gets in between the new region and its
    // provider. The assignment destroys the old provider.
    std::unique_lock lock(regionLock_);
    region_ = region;
    if (region == RegionType::Global)
        provider_ = std::make_unique<GlobalRegionProvider>(settings_);
    else if (region == RegionType::Domestic)
        provider_ = std::make_unique<DomesticRegionProvider>(settings_);
}

void RegionManager::setResolvedHost(const QString& host)
{
    std::unique_lock lock(hostLock_);
    resolvedHost_ = host;
}

void RegionManager::applyTestHost()
{
    const QString host = testUseWan_ ? settings_.wanTestApiHost : settings_.lanTestApiHost;
    // Stored before the signal, so that a receiver that calls apiHost() already gets the new host.
    setResolvedHost(host);
    emit apiHostResolved(host);
    qInfo().noquote() << "[RegionManager] test mode, host:" << host;
}

QString RegionManager::ipCheckSignature(const QByteArray& key, const QString& content, qint64 timestampMs)
{
    // The timestamp follows the content as decimal digits with no separator: "ab" and 1700 are
    // signed as "ab1700".
    const QByteArray text = content.toUtf8() + QByteArray::number(timestampMs);
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toBase64());
}

void RegionManager::resolveApiHostByIp()
{
    static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString content;
    for (int i = 0; i < 16; ++i) {
        const quint64 r = QRandomGenerator::global()->generate();
        // Scales a 32-bit random value to an index from 0 to 35; the 64-bit type keeps the product
        // from overflowing. For example 2147483648 * 36 >> 32 is 18, the letter "i", and the
        // largest value gives 35, "z".
        content += QLatin1Char(kAlphabet[(r * 36) >> 32]);
    }
    const qint64 ts = QDateTime::currentMSecsSinceEpoch();
    QJsonObject body;
    body.insert(QStringLiteral("content"), content);
    body.insert(QStringLiteral("timestamp"), ts);
    // Signs the same content and timestamp that the body carries, as the signature covers exactly
    // these two.
    body.insert(QStringLiteral("signature"), ipCheckSignature(CloudSettings::ipCheckSigningKey(), content, ts));
    const QString url = settings_.ipCheckOrigin + VnApi::kIpCheckPath;
    qInfo().noquote() << "[RegionManager] resolveApiHostByIp POST" << url << QStringLiteral("ts=%1").arg(ts);
    // The reply may come after the manager is gone; the pointer is then null and the reply is
    // ignored.
    QPointer<RegionManager> self(this);
    HttpClient(url)
        .header(QStringLiteral("Content-Type"), QStringLiteral("application/json"))
        .json(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)))
        .success([self](const QString& text) {
            if (self)
                self->handleIpCheckReply(text);
        })
        .fail([](const QString& text, int code) {
            // A failure is only logged: no resolved host is set, so apiHost keeps falling back to
            // the provider's.
            qWarning().noquote() << QStringLiteral("[RegionManager] resolveApiHostByIp FAIL: qtErr=%1").arg(code)
                                 << QStringLiteral("error=%1").arg(text);
        })
        .post();
}

void RegionManager::handleIpCheckReply(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        qWarning().noquote() << "[RegionManager] resolveApiHostByIp FAIL: invalid JSON response,"
                             << QStringLiteral("raw=%1").arg(text.left(512));
        return;
    }
    const QJsonObject o = doc.object();
    const QJsonValue codeValue = o.value(QStringLiteral("code"));
    // A code that is missing, not a number or not whole, such as 0.5, becomes -1 and counts as a
    // failure.
    const int code = codeValue.isDouble() ? codeValue.toInt(-1) : -1;
    if (code != 0) {
        qWarning().noquote()
            << QStringLiteral("[RegionManager] resolveApiHostByIp FAIL: server returned code=%1").arg(code)
            << QStringLiteral("msg=%1").arg(o.value(QStringLiteral("msg")).toString());
        return;
    }
    // If "data" is missing or no object, this is an empty object, the host comes out empty and the
    // check below ends the handling.
    const QJsonObject data = o.value(QStringLiteral("data")).toObject();
    const QString host = data.value(QStringLiteral("host")).toString();
    const QString country = data.value(QStringLiteral("country_code")).toString();
    const QString ip = data.value(QStringLiteral("ip")).toString();
    if (host.isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("[RegionManager] resolveApiHostByIp FAIL: server returned empty host. ip=%1").arg(ip)
            << QStringLiteral("country=%1").arg(country);
        return;
    }
    // Every later request, credentials included, goes to this host: only an https
    // origin of the allow-list is taken.
    if (!settings_.isAllowedApiHost(host)) {
        qWarning().noquote() << QStringLiteral(
                                    "[RegionManager] resolveApiHostByIp FAIL: host is not an allowed https origin, "
                                    "default kept. host=%1")
                                    .arg(host.left(256));
        return;
    }
    // What is kept and announced is the result of httpsOrigin, not the reply's own text.
    const QString origin = CloudSettings::httpsOrigin(host);
    setResolvedHost(origin);
    emit apiHostResolved(origin);
    qInfo().noquote() << "[RegionManager] resolveApiHostByIp OK:" << QStringLiteral("host=%1").arg(origin)
                      << QStringLiteral("ip=%1").arg(ip) << QStringLiteral("country=%1").arg(country);
}

QString RegionManager::providerHost() const
{
    // Held while the provider is in use, so that applyRegion cannot destroy it between the test
    // and the read.
    std::shared_lock lock(regionLock_);
    if (provider_ && !provider_->baseUrl().isEmpty())
        return provider_->baseUrl();
    return {};
}

QString RegionManager::apiHost() const
{
    QString host = resolvedApiHost();
    int source = 0;
    if (host.isEmpty()) {
        host = providerHost();
        source = 1;
    }
    if (host.isEmpty()) {
        host = settings_.globalApiHost;
        source = 2;
    }
    // Only the log state is guarded. The line is written when host or source differs from the last
    // one logged, so frequent calls do not flood the log.
    std::lock_guard lock(logMutex_);
    if (host != lastLoggedHost_ || source != lastLoggedSource_) {
        qInfo().noquote() << "[RegionManager] apiHost ->" << host << "(source:" << kSourceLabels[source] << ")";
        lastLoggedHost_ = host;
        lastLoggedSource_ = source;
    }
    return host;
}

QString RegionManager::productionApiHost() const
{
    // In test mode the resolved host is the test host, so it is passed over here.
    if (!testMode_) {
        const QString host = resolvedApiHost();
        if (!host.isEmpty())
            return host;
    }
    const QString host = providerHost();
    return host.isEmpty() ? settings_.globalApiHost : host;
}

QString RegionManager::fileUploadHost() const
{
    // Test mode uploads go to the LAN host, whatever testUseWan_ says.
    return testMode_ ? settings_.lanTestApiHost : apiHost();
}

QString RegionManager::resolvedApiHost() const
{
    std::shared_lock lock(hostLock_);
    return resolvedHost_;
}

RegionType RegionManager::currentRegion() const
{
    std::shared_lock lock(regionLock_);
    return region_;
}

const IRegionProvider* RegionManager::provider() const
{
    std::shared_lock lock(regionLock_);
    // The lock covers only the reading of the pointer. The object lives until the next
    // applyRegion, so callers should use it at once and not keep it.
    return provider_.get();
}

void RegionManager::switchRegion(RegionType region)
{
    const RegionType old = currentRegion();
    if (old == region)
        return;
    // Receivers of this signal still see the old region and provider; those of regionDidChange see
    // the new ones, after the write to disk was made.
    emit regionWillChange(old, region);
    applyRegion(region);
    persistRegion(region);
    emit regionDidChange(region);
    qInfo().noquote() << "[RegionManager] region switched from" << static_cast<int>(old) << "to"
                      << static_cast<int>(region);
}

QString RegionManager::regionFilePath()
{
    return FileStoreManager::getConfigPath() + QStringLiteral("region.json");
}

void RegionManager::persistRegion(RegionType region) const
{
    const QString path = regionFilePath();
    QJsonObject o;
    // Stores the enum's number, which parsePersistedRegion reads back with 0 as Domestic;
    // renumbering RegionType would change the meaning of files already written.
    o.insert(QStringLiteral("region"), static_cast<int>(region));
    FileStoreManager::writeFileAtomically(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

RegionType RegionManager::parsePersistedRegion(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return RegionType::Global;
    const QJsonValue v = doc.object().value(QStringLiteral("region"));
    // Missing, non-numeric and fractional values become -1 and so end up as Global, like every
    // number but 0.
    const int region = v.isDouble() ? v.toInt(-1) : -1;
    if (region == 0)
        return RegionType::Domestic;
    return RegionType::Global;
}

RegionType RegionManager::loadPersistedRegion() const
{
    QByteArray bytes;
    // A file that cannot be read, or does not exist, means Global too.
    if (FileStoreManager::readSettingsFile(regionFilePath(), bytes, 1 << 16) != FileStoreManager::SettingsRead::Ok)
        return RegionType::Global;
    return parsePersistedRegion(bytes);
}
