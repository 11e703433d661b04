#include "SupportDeviceConfig.h"

#include "BackdoorDeviceConfig.h"

#include <QDebug>

namespace {

struct ConfigState {
    QHash<DeviceType, UsbSupportDevice> supportDeviceMap;
    QHash<DeviceType, UpgradeDeviceConfig> upgradeConfigMap;
    UpgradeFactories factories;
};

ConfigState& state()
{
    static ConfigState s;
    return s;
}

QString hex(quint32 v) { return QString::number(v, 16); }

const UsbSupportDevice* supportRow(DeviceType type)
{
    const auto& map = state().supportDeviceMap;
    auto it = map.constFind(type);
    return it == map.constEnd() ? nullptr : &it.value();
}

const UsbSupportDevice* supportRowOrLog(DeviceType type)
{
    const UsbSupportDevice* row = supportRow(type);
    if (!row) {
        qDebug().noquote() << "Device type not found in support device map:" << hex(type);
    }
    return row;
}

const UpgradeDeviceConfig* upgradeRowOrLog(DeviceType type)
{
    const auto& map = state().upgradeConfigMap;
    auto it = map.constFind(type);
    if (it == map.constEnd()) {
        qDebug().noquote() << "Device type not found in upgrade config map:" << hex(type);
        return nullptr;
    }
    return &it.value();
}

std::optional<UpgControllerChoice> controllerSpecOf(const UpgradeDeviceConfig& row)
{
    const quint32 p = row.fic760xParam;
    switch (row.controllerKind) {
    case 0: return UpgControllerChoice{UpgControllerType::Fic760xSingle, p, 0};
    case 1: return UpgControllerChoice{UpgControllerType::Kessa, p, 1};
    case 2: return UpgControllerChoice{UpgControllerType::Dravik, p, 1};
    case 3: return UpgControllerChoice{UpgControllerType::Dravik, p, 2};
    case 4: return UpgControllerChoice{UpgControllerType::R4710, p, 0};
    case 5: return UpgControllerChoice{UpgControllerType::V2Single, p, 0};
    case 6: return UpgControllerChoice{UpgControllerType::Sonix, p, 0};
    case 7: return UpgControllerChoice{UpgControllerType::Dfu, p, 0};
    default: return std::nullopt;
    }
}

std::optional<UpgClientEntry> clientEntryOf(const UpgradeDeviceConfig& row)
{
    switch (row.clientServiceKind) {
    case 0: return UpgClientEntry{UpgClientType::Fic760x, false};
    case 1: return UpgClientEntry{UpgClientType::Kessa, false};
    case 2: return UpgClientEntry{UpgClientType::Dravik, false};
    case 3: return UpgClientEntry{UpgClientType::Post, false};
    case 4: return UpgClientEntry{UpgClientType::Post, true};
    default: return std::nullopt;
    }
}

}  // namespace

void SupportDeviceConfig::initSupportDeviceConfig()
{
    ConfigState& s = state();
    for (const UsbSupportDevice& row : supportDeviceTable()) {
        const DeviceType type = toDeviceType(row.productId);
        if (s.supportDeviceMap.contains(type)) {
            qWarning().noquote() << QStringLiteral("Duplicate PID found in support device list: ") + hex(row.productId);
            continue;
        }
        s.supportDeviceMap.insert(type, row);
    }
    for (const UpgradeDeviceConfig& row : upgradeDeviceTable()) {
        const DeviceType type = toDeviceType(row.productId);
        if (s.upgradeConfigMap.contains(type)) {
            qWarning().noquote() << QStringLiteral("Duplicate PID found in upgrade config list: ") + hex(row.productId);
            continue;
        }
        s.upgradeConfigMap.insert(type, row);
    }
}

QList<UsbSupportDevice> SupportDeviceConfig::getSupportDevices()
{
    QList<UsbSupportDevice> list = supportDeviceTable();
    for (const BackdoorDeviceEntry& e : BackdoorDeviceConfig::entries()) {
        if (const UsbSupportDevice* row = supportRow(toDeviceType(e.pid))) {
            list.append(*row);
        }
    }
    return list;
}

bool SupportDeviceConfig::isSupportUpgradeDevice(DeviceType type)
{
    const UsbSupportDevice* row = supportRowOrLog(type);
    return row && (row->flags & SUPPORT_UPGRADE);
}

bool SupportDeviceConfig::isSupportSonixDevice(DeviceType type)
{
    const UsbSupportDevice* row = supportRowOrLog(type);
    return row && (row->flags & SUPPORT_SONIX);
}

bool SupportDeviceConfig::isUpgradeFailedDevice(int type)
{
    const UsbSupportDevice* row = supportRowOrLog(toDeviceType(static_cast<quint32>(type)));
    return row && row->kind == static_cast<quint16>(UsbSupportKind::Upgrade);
}

bool SupportDeviceConfig::isSupportDfuDevice(quint16 /*vid*/, quint16 pid)
{
    const UsbSupportDevice* row = supportRow(toDeviceType(pid));
    if (!row) {
        qInfo().noquote() << "Device type not found in support device map:" << hex(pid);
        return false;
    }
    return row->flags & SUPPORT_DFU;
}

bool SupportDeviceConfig::isUnknownDeviceType(DeviceType type)
{
    return type == kUnknownDeviceType || !supportRow(type);
}

quint16 SupportDeviceConfig::getHidProtocolVer(quint16 vid, quint16 pid)
{
    for (const UsbSupportDevice& row : supportDeviceTable()) {
        if (row.vendorId == vid && row.productId == pid) {
            return row.protocolVer;
        }
    }
    // A mapped device speaks its template's protocol, as the USB device manager
    // (which reads the list from getSupportDevices) already assumes.
    const DeviceType type = toDeviceType(pid);
    if (BackdoorDeviceConfig::isBackdoorDevice(type)) {
        const UsbSupportDevice* row = supportRow(type);
        if (row && row->vendorId == vid) {
            return row->protocolVer;
        }
    }
    return 0;
}

void SupportDeviceConfig::applyBackdoorDevices()
{
    BackdoorDeviceConfig::load();
    ConfigState& s = state();
    for (const BackdoorDeviceEntry& e : BackdoorDeviceConfig::entries()) {
        const DeviceType pid = toDeviceType(e.pid);
        if (s.supportDeviceMap.contains(pid)) {
            qWarning().noquote() << "[SupportDeviceConfig] backdoor pid already in support list, skip:" << hex(e.pid);
            continue;
        }
        const UsbSupportDevice* tmpl = supportRow(e.templatePid);
        if (!tmpl) {
            qWarning().noquote() << "[SupportDeviceConfig] backdoor template not found, skip pid:" << hex(e.pid)
                                 << "| templatePid:" << hex(e.templatePid);
            continue;
        }
        UsbSupportDevice row = *tmpl;
        row.vendorId = e.vid;
        row.productId = e.pid;
        s.supportDeviceMap.insert(pid, row);

        auto up = s.upgradeConfigMap.constFind(e.templatePid);
        if (up != s.upgradeConfigMap.constEnd()) {
            UpgradeDeviceConfig copy = up.value();
            copy.productId = e.pid;
            s.upgradeConfigMap.insert(pid, copy);
        } else {
            qWarning().noquote()
                << "[SupportDeviceConfig] backdoor template has no upgrade config, cannot flash back, pid:"
                << hex(e.pid);
        }
        qWarning().noquote() << "[SupportDeviceConfig] backdoor device applied, pid:" << hex(e.pid)
                             << "| template:" << hex(e.templatePid) << "| note:" << e.note;
    }
}

std::optional<UpgradeDeviceConfig> SupportDeviceConfig::upgradeConfig(DeviceType type)
{
    const auto& map = state().upgradeConfigMap;
    auto it = map.constFind(type);
    if (it == map.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

std::optional<UpgControllerChoice> SupportDeviceConfig::upgControllerSpec(DeviceType type)
{
    const auto row = upgradeConfig(type);
    return row ? controllerSpecOf(*row) : std::nullopt;
}

std::optional<UpgClientEntry> SupportDeviceConfig::upgClientEntry(DeviceType type)
{
    const auto row = upgradeConfig(type);
    return row ? clientEntryOf(*row) : std::nullopt;
}

BaseDeviceUpgradeController* SupportDeviceConfig::createUpgController(DeviceType type)
{
    const UpgradeDeviceConfig* row = upgradeRowOrLog(type);
    if (!row) {
        return nullptr;
    }
    const auto desc = controllerSpecOf(*row);
    if (!desc) {
        return nullptr;
    }
    const auto& factory = state().factories.controller;
    if (!factory) {
        qWarning().noquote() << "[SupportDeviceConfig] no upgrade controller factory registered, type:" << hex(type);
        return nullptr;
    }
    return factory(*desc);
}

std::shared_ptr<VnUpgradeInfoModel> SupportDeviceConfig::createUpglnfoModel(DeviceType type)
{
    const UpgradeDeviceConfig* row = upgradeRowOrLog(type);
    if (!row) {
        return {};
    }
    const auto& factory = state().factories.infoModel;
    if (!factory) {
        qWarning().noquote() << "[SupportDeviceConfig] no upgrade info model factory registered, type:" << hex(type);
        return {};
    }
    return factory(type, static_cast<int>(row->fileCount));
}

QString SupportDeviceConfig::getConfigUrlWithType(DeviceType type, bool release)
{
    const UpgradeDeviceConfig* row = upgradeRowOrLog(type);
    if (!row) {
        return {};
    }
    return release ? row->releaseUrl : row->testUrl;
}

std::shared_ptr<VnDeviceClientSevice> SupportDeviceConfig::genClientService(DeviceType type, bool release,
                                                                           QPointer<QNetworkAccessManager> manager)
{
    const UpgradeDeviceConfig* row = upgradeRowOrLog(type);
    if (!row) {
        return {};
    }
    const auto desc = clientEntryOf(*row);
    if (!desc) {
        return {};
    }
    const auto& factory = state().factories.clientService;
    if (!factory) {
        qWarning().noquote() << "[SupportDeviceConfig] no firmware client factory registered, type:" << hex(type);
        return {};
    }
    return factory(*desc, type, release, manager);
}

int SupportDeviceConfig::getUpgradeFileCount(DeviceType type)
{
    const auto& map = state().upgradeConfigMap;
    auto it = map.constFind(type);
    return it == map.constEnd() ? 0 : static_cast<int>(it.value().fileCount);
}

void SupportDeviceConfig::setUpgradeFactories(UpgradeFactories factories)
{
    state().factories = std::move(factories);
}

void SupportDeviceConfig::reset()
{
    ConfigState& s = state();
    s.supportDeviceMap.clear();
    s.upgradeConfigMap.clear();
}
