/*
 * Keeps in one process-wide state the factories, providers and settings that the upgrade framework
 * is given from outside, and forwards its calls to them. Something not set gives a plain fallback:
 * null from a factory, an empty string for an address or version, a built-in rule for the firmware
 * folder. No lock guards this state, so it has to be set before other threads read it; the note
 * about the missing key is atomic and stands apart.
 */
#include "VnUpgradeModule.h"

#include "VnDeviceUpgradeInfo.h"

#include <QDebug>
#include <QDir>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

#include <atomic>

namespace {

constexpr int kDefaultDownloadIdleMs = 60000;

struct ModuleState {
    VnUpgradeModule::ClientServiceFactory clientServiceFactory;
    VnUpgradeModule::UpgradeModelFactory upgradeModelFactory;
    VnUpgradeModule::ConfigUrlProvider configUrlProvider;
    std::function<QString()> appVersionProvider;
    std::function<QString()> firmwareFolderProvider;
    QByteArray signingKey;  // none until a deployment sets it
    int downloadIdleMs = kDefaultDownloadIdleMs;
};

ModuleState& state()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static ModuleState s;
    return s;
}

// Kept out of ModuleState because an atomic cannot be assigned, and reset() assigns the whole
// struct.
std::atomic<bool>& missingKeyNoted()
{
    static std::atomic<bool> noted{false};
    return noted;
}

}  // namespace

void VnUpgradeModule::registerDependencies(ClientServiceFactory clientServiceFactory,
                                           UpgradeModelFactory upgradeModelFactory, ConfigUrlProvider configUrlProvider)
{
    ModuleState& s = state();
    s.clientServiceFactory = std::move(clientServiceFactory);
    s.upgradeModelFactory = std::move(upgradeModelFactory);
    s.configUrlProvider = std::move(configUrlProvider);
}

std::shared_ptr<VnDeviceClientSevice> VnUpgradeModule::genClientService(DeviceType type, bool releaseEnv,
                                                                        QPointer<QNetworkAccessManager> manager)
{
    const auto& f = state().clientServiceFactory;
    return f ? f(type, releaseEnv, manager) : nullptr;
}

std::shared_ptr<VnUpgradeInfoModel> VnUpgradeModule::createUpgradeInfoModel(DeviceType type)
{
    const auto& f = state().upgradeModelFactory;
    return f ? f(type) : nullptr;
}

QString VnUpgradeModule::getConfigUrl(DeviceType type, bool releaseEnv)
{
    const auto& f = state().configUrlProvider;
    if (!f) {
        qCritical() << "ConfigUrlProvider not injected!";
        return {};
    }
    return f(type, releaseEnv);
}

void VnUpgradeModule::setAppVersionProvider(std::function<QString()> provider)
{
    state().appVersionProvider = std::move(provider);
}

QString VnUpgradeModule::appVersion()
{
    const auto& f = state().appVersionProvider;
    return f ? f() : QString();
}

void VnUpgradeModule::setFirmwareFolderProvider(std::function<QString()> provider)
{
    state().firmwareFolderProvider = std::move(provider);
}

QString VnUpgradeModule::firmwareFolder()
{
    const auto& f = state().firmwareFolderProvider;
    if (f)
        return f();
    // The cache location ends in the application's own folder, and "/.." steps out of it:
    // "/home/me/.cache/App" becomes "/home/me/.cache", below which the fixed folder name and
    // "firmware/" are added. A provider's path is returned as it is, so it must bring its own
    // final "/".
    const QString caches =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/.."));
    return QStringLiteral("%1/%2/firmware/").arg(caches, QStringLiteral("VANTREL STUDIO"));
}

void VnUpgradeModule::setSigningKey(const QByteArray& key)
{
    state().signingKey = key;
}

QByteArray VnUpgradeModule::signingKey()
{
    return state().signingKey;
}

bool VnUpgradeModule::firstMissingSigningKey()
{
    // exchange returns the old value in one step, so of two threads calling together just one gets
    // true.
    return !missingKeyNoted().exchange(true);
}

bool VnUpgradeModule::addTrustedCaFile(const QString& path)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certs.isEmpty()) {
        qWarning().noquote() << "[UPGRADE] no certificate in CA file" << path;
        return false;
    }
    // This is a copy, so the added certificates count only after it is set back as the default.
    // The CAs already in it stay.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(conf);
    qInfo().noquote() << "[UPGRADE] trusting" << certs.size() << "extra CA certificate(s) from" << path;
    return true;
}

void VnUpgradeModule::setDownloadIdleTimeoutMs(int ms)
{
    state().downloadIdleMs = ms;
}

int VnUpgradeModule::downloadIdleTimeoutMs()
{
    return state().downloadIdleMs;
}

void VnUpgradeModule::reset()
{
    // A fresh struct also brings the idle time back to 60000 ms.
    state() = ModuleState();
    missingKeyNoted().store(false);
}
