#include "UpgradeStartup.h"

#include "AppContext.h"
#include "DeviceUpgradeHelper.h"
#include "Fic760xDeviceClientSevice.h"
#include "FileStoreManager.h"
#include "PostDeviceClientSevice.h"
#include "SupportDeviceConfig.h"
#include "UpgradeControllerFactory.h"
#include "UsbDeviceManager.h"
#include "VersionUtil.h"
#include "VnDeviceUpgradeManager.h"
#include "VnInstalled.h"
#include "VnUpgradeModule.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace upgrade {

namespace {

QString hostOrEmpty(const QJsonObject& o, const char* key)
{
    const QString v = o.value(QLatin1String(key)).toString();
    if (v.isEmpty())
        return {};
    const QUrl url(QStringLiteral("https://") + v, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment()) {
        qWarning().noquote() << "[UPGRADE] setting" << key << "is not a host name, default kept";
        return {};
    }
    return v;
}

std::shared_ptr<VnDeviceClientSevice> makeClient(const UpgClientEntry& client, DeviceType type, bool release,
                                                 QPointer<QNetworkAccessManager> manager)
{
    switch (client.type) {
    case UpgClientType::Fic760x: return std::make_shared<Fic760xDeviceClientSevice>(type, release, manager);
    case UpgClientType::Kessa: return std::make_shared<KessaDeviceClientSevice>(type, release, manager);
    case UpgClientType::Dravik: return std::make_shared<DravikDeviceClientSevice>(type, release, manager);
    case UpgClientType::Post: return std::make_shared<PostDeviceClientSevice>(type, release, manager, client.postFlag);
    }
    return nullptr;
}

}  // namespace

UpgradeSettings UpgradeSettings::fromJson(const QByteArray& json)
{
    UpgradeSettings s;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    s.firmwareApiHost = hostOrEmpty(o, "firmwareApiHost");
    s.webHost = hostOrEmpty(o, "webHost");
    s.testHost = hostOrEmpty(o, "testHost");
    static const QRegularExpression keyForm(QStringLiteral("^[0-9a-f]{32}$"));
    const QString key = o.value(QLatin1String("signingKey")).toString();
    if (keyForm.match(key).hasMatch())
        s.signingKey = key.toLatin1();
    else if (!key.isEmpty())
        qWarning().noquote() << "[UPGRADE] setting signingKey is not 32 lower-case hex digits, no key set";
    s.extraCaFile = o.value(QLatin1String("extraCaFile")).toString();
    return s;
}

QString UpgradeSettings::filePath()
{
    return FileStoreManager::getConfigPath() + QStringLiteral("upgrade.json");
}

vn::startup::Step upgradeModule()
{
    return {kUpgradeModule, [] {
                UpgradeSettings s;
                QJsonObject o;
                if (FileStoreManager::readSettingsObject(UpgradeSettings::filePath(), o, 1 << 16) ==
                    FileStoreManager::SettingsRead::Ok)
                    s = UpgradeSettings::fromJson(QJsonDocument(o).toJson(QJsonDocument::Compact));
                if (!s.firmwareApiHost.isEmpty() || !s.webHost.isEmpty() || !s.testHost.isEmpty()) {
                    UpgradeHosts hosts;
                    if (!s.firmwareApiHost.isEmpty())
                        hosts.firmwareApiHost = s.firmwareApiHost;
                    if (!s.webHost.isEmpty())
                        hosts.webHost = s.webHost;
                    if (!s.testHost.isEmpty())
                        hosts.testHost = s.testHost;
                    SupportDeviceConfig::setUpgradeHosts(hosts);
                    // The tables carry the addresses: build them again with the hosts.
                    SupportDeviceConfig::reset();
                    SupportDeviceConfig::initSupportDeviceConfig();
                }
                if (!s.signingKey.isEmpty())
                    VnUpgradeModule::setSigningKey(s.signingKey);
                if (!s.extraCaFile.isEmpty()) {
                    QByteArray pem;
                    QString why;
                    if (FileStoreManager::readRegularFile(s.extraCaFile, pem, &why, 1 << 20) ==
                        FileStoreManager::ReadResult::Ok)
                        VnUpgradeModule::addTrustedCaFile(s.extraCaFile);
                    else
                        qWarning().noquote() << "[UPGRADE] extraCaFile not read:" << why;
                }
                VnUpgradeModule::setAppVersionProvider([] { return VersionUtil::getVersion(); });
                VnUpgradeModule::setFirmwareFolderProvider(
                    [] { return FileStoreManager::getCachesPath() + QStringLiteral("firmware/"); });
                UpgradeFactories factories;
                factories.controller = makeUpgradeController;
                factories.clientService = makeClient;
                factories.infoModel = [](DeviceType type, int count) {
                    return std::make_shared<VnUpgradeInfoModel>(type, count);
                };
                SupportDeviceConfig::setUpgradeFactories(std::move(factories));
                VnUpgradeModule::registerDependencies(SupportDeviceConfig::genClientService,
                                                      SupportDeviceConfig::createUpglnfoModel,
                                                      SupportDeviceConfig::getConfigUrlWithType);
                return true;
            }};
}

vn::startup::Step deviceUpgradeManager(AppContext& ctx)
{
    return {kDeviceUpgradeManager,
            [&ctx] {
                vn::installOwned(ctx.deviceUpgrades, std::make_unique<VnDeviceUpgradeManager>());
                vn::installOwned(ctx.upgradeSession, DeviceUpgradeHelper::createUnbound(ctx.deviceUpgrades.get(),
                                                                                        &UsbDeviceManager::instance));
                return true;
            },
            [&ctx] {
                // The coordinator's controllers may still reach the session while they stop.
                vn::uninstallOwned(ctx.deviceUpgrades);
                vn::uninstallOwned(ctx.upgradeSession);
            }};
}

}  // namespace upgrade
