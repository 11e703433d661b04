#pragma once

#include "DeviceType.h"
#include "UsbSupportDevice.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

#include <QNetworkAccessManager>
class BaseDeviceUpgradeController;
class VnUpgradeInfoModel;
class VnDeviceClientSevice;

// One row of the upgrade table.
struct UpgradeDeviceConfig {
    quint32 productId = 0;
    quint32 controllerKind = 0;     // 0..7, see createUpgController
    quint32 clientServiceKind = 0;  // 0..4, see genClientService
    quint32 fic760xParam = 0xFFFFFFFF;
    quint32 fileCount = 0;
    QString releaseUrl;
    QString testUrl;
};

// Upgrade controller to create for a model, with its table arguments.
enum class UpgControllerType {
    Fic760xSingle,  // Fic760xSingleUpgradeController(parent, fic760xParam)
    Kessa,          // KessaUpgradeController(parent, fic760xParam, variant)
    Dravik,         // DravikUpgradeController(parent, fic760xParam, variant)
    R4710,          // R4710UpgradeController(parent)
    V2Single,       // V2SingleUpgradeController(parent)
    Sonix,          // SonixUpgradeController(parent)
    Dfu,            // DfuUpgradeController(parent)
};

struct UpgControllerChoice {
    UpgControllerType type = UpgControllerType::Fic760xSingle;
    quint32 fic760xParam = 0xFFFFFFFF;
    int variant = 0;
};

// Firmware-server client to create for a model.
enum class UpgClientType {
    Fic760x,  // Fic760xDeviceClientSevice(type, release, manager)
    Kessa,    // KessaDeviceClientSevice(type, release, manager)
    Dravik,   // DravikDeviceClientSevice(type, release, manager)
    Post,     // PostDeviceClientSevice(type, release, manager, postFlag)
};

struct UpgClientEntry {
    UpgClientType type = UpgClientType::Fic760x;
    bool postFlag = false;
};

// Constructors of the firmware-upgrade classes, registered by the upgrade
// module at start-up. The table decides what to build; these build it.
struct UpgradeFactories {
    std::function<BaseDeviceUpgradeController*(const UpgControllerChoice&)> controller;
    std::function<std::shared_ptr<VnDeviceClientSevice>(const UpgClientEntry&, DeviceType, bool,
                                                        QPointer<QNetworkAccessManager>)>
        clientService;
    std::function<std::shared_ptr<VnUpgradeInfoModel>(DeviceType, int)> infoModel;
};

// Host names of the firmware-description addresses. The defaults are placeholders
// in the reserved .invalid domain: they never reach a server until configured.
struct UpgradeHosts {
    QString firmwareApiHost = QStringLiteral("firmware-api.vantrel.invalid");
    QString webHost = QStringLiteral("www.vantrel.invalid");
    QString testHost = QStringLiteral("test.vantrel.invalid");
};

// The supported-device table and the per-model upgrade table. Filled on the
// main thread during start-up, read without locks afterwards.
class SupportDeviceConfig {
public:
    SupportDeviceConfig() = delete;

    static void initSupportDeviceConfig();
    static QList<UsbSupportDevice> getSupportDevices();
    static bool isSupportUpgradeDevice(DeviceType type);
    static bool isSupportSonixDevice(DeviceType type);
    static bool isUpgradeFailedDevice(int type);
    static bool isSupportDfuDevice(quint16 vid, quint16 pid);
    static bool isUnknownDeviceType(DeviceType type);
    static quint16 getHidProtocolVer(quint16 vid, quint16 pid);

    // Adds a supported row (and an upgrade row) per mapping of deviceBackdoor.json.
    static void applyBackdoorDevices();

    // Upgrade configuration.
    static BaseDeviceUpgradeController* createUpgController(DeviceType type);
    static std::shared_ptr<VnUpgradeInfoModel> createUpglnfoModel(DeviceType type);
    static QString getConfigUrlWithType(DeviceType type, bool release);
    static std::shared_ptr<VnDeviceClientSevice> genClientService(DeviceType type, bool release,
                                                                  QPointer<QNetworkAccessManager> manager);
    static int getUpgradeFileCount(DeviceType type);

    // What createUpgController / genClientService would build for a type.
    static std::optional<UpgControllerChoice> upgControllerSpec(DeviceType type);
    static std::optional<UpgClientEntry> upgClientEntry(DeviceType type);
    static std::optional<UpgradeDeviceConfig> upgradeConfig(DeviceType type);

    static void setUpgradeFactories(UpgradeFactories factories);
    // Hosts take effect at the next initSupportDeviceConfig.
    static void setUpgradeHosts(const UpgradeHosts& hosts);

    // The constant tables, in order.
    static const QList<UsbSupportDevice>& supportDeviceTable();
    static QList<UpgradeDeviceConfig> upgradeDeviceTable();
    // Test-server path of a release path.
    static QString testPathForReleasePath(const QString& releasePath);

    // Empties both maps (for tests).
    static void reset();
};
