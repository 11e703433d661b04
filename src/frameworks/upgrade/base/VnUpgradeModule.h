#pragma once

#include "DeviceType.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class VnDeviceClientSevice;
class VnUpgradeInfoModel;

// The device-specific pieces the upgrade framework is given at start-up: which client
// service and upgrade model a device type gets, its configuration address, and the
// settings the framework reads. Set on the GUI thread before the framework runs.
class VnUpgradeModule {
public:
    using ClientServiceFactory =
        std::function<std::shared_ptr<VnDeviceClientSevice>(DeviceType, bool, QPointer<QNetworkAccessManager>)>;
    using UpgradeModelFactory = std::function<std::shared_ptr<VnUpgradeInfoModel>(DeviceType)>;
    using ConfigUrlProvider = std::function<QString(DeviceType, bool)>;

    VnUpgradeModule() = delete;

    static void registerDependencies(ClientServiceFactory clientServiceFactory, UpgradeModelFactory upgradeModelFactory,
                                     ConfigUrlProvider configUrlProvider);
    static std::shared_ptr<VnDeviceClientSevice> genClientService(DeviceType type, bool releaseEnv,
                                                                  QPointer<QNetworkAccessManager> manager);
    static std::shared_ptr<VnUpgradeInfoModel> createUpgradeInfoModel(DeviceType type);
    static QString getConfigUrl(DeviceType type, bool releaseEnv);

    // The application's short version ("2.1.15"); empty until a provider is set.
    static void setAppVersionProvider(std::function<QString()> provider);
    static QString appVersion();

    // The one folder of downloaded firmware, ending in "/": the application's caches
    // folder + "firmware/". The provider replaces the built-in rule (same place).
    static void setFirmwareFolderProvider(std::function<QString()> provider);
    static QString firmwareFolder();

    // Key of the firmware server's request signature, empty until set (no query is
    // signed or sent then). Never logged.
    static void setSigningKey(const QByteArray& key);
    static QByteArray signingKey();
    // True for the first caller since the start (or reset()) that found no signing key: the
    // missing optional key is said once. Any thread.
    static bool firstMissingSigningKey();

    // Adds the PEM certificates of a file to the CAs that verify the firmware server
    // (and every other TLS peer of the process); false after a log line when it holds none.
    static bool addTrustedCaFile(const QString& path);

    // Longest silence of a firmware download before it is given up.
    static void setDownloadIdleTimeoutMs(int ms);
    static int downloadIdleTimeoutMs();

    // Forgets everything set above (tests).
    static void reset();
};
