// The fill light of the light-equipped cameras: option lists by model and firmware,
// the state the pages highlight, brightness ranges, palette colours and favourites.
#include "LightColorTables.h"
#include "PtzDeviceOptVM.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"
#include "VnDeviceUpgrade.h"

#include <QCoreApplication>
#include <QDebug>

#include <array>
#include <utility>

namespace {

constexpr LedIndicatorType kAmbientSwitch = LedIndicatorType(4);
constexpr LedIndicatorType kMainSwitch = LedIndicatorType(255);
constexpr LightColorType kPresetColorType = LightColorType(0);
constexpr LightColorType kPaletteColorType = LightColorType(1);
constexpr quint8 kRainbow = 9;
constexpr const char* kMinNewFirmware = "1.0.22";

QString lightText(const char* key)
{
    return QCoreApplication::translate("VANTRELSTUDIO", key);
}

QString imageUrl(const char* folder, const char* file)
{
    if (!file || !*file)
        return {};
    return QStringLiteral("qrc:res2/data/image/picture/%1/%2").arg(QLatin1String(folder), QLatin1String(file));
}

struct LightRow {
    int value;
    const char* label;
    const char* imgUrl;
    const char* icon;
    const char* selIcon;
};

ListItemConfig* makeItem(const char* folder, const LightRow& r)
{
    auto* item = new ListItemConfig(QVariant(r.value), r.label ? lightText(r.label) : QString());
    if (r.imgUrl)
        item->setImgUrl(imageUrl(folder, r.imgUrl));
    if (r.icon)
        item->setIcon(imageUrl(folder, r.icon));
    if (r.selIcon)
        item->setSelIcon(imageUrl(folder, r.selIcon));
    return item;
}

// Display colours of the ambient presets, in the order the favourites are matched.
const std::array<std::pair<quint8, const char*>, 6>& lightColorUiColors()
{
    static const std::array<std::pair<quint8, const char*>, 6> table{
        {{3, "#1E90FF"}, {6, "#FF519B"}, {1, "#EA632B"}, {8, "#FDED53"}, {7, "#11FDF8"}, {2, "#D050EE"}}};
    return table;
}

QString lightColorUiColor(quint8 color)
{
    for (const auto& [c, ui] : lightColorUiColors())
        if (c == color)
            return QString::fromLatin1(ui);
    return {};
}

struct Range {
    int min;
    int max;
};

Range brightnessRange(quint8 mode)
{
    switch (mode) {
    case 0:
    case 1: return {55, 100};
    case 2: return {65, 100};
    default: return {20, 255};
    }
}

std::optional<FillLightConfig> fillLightOf(const std::optional<VideoDeviceInfo>& device)
{
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->fillLightConfig)
        return std::nullopt;
    return device->deviceCtrlConfig()->fillLightConfig;
}

bool isOrvelLight(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    return t == 0x00EF || t == 0x014E;
}

}  // namespace

// ---- properties

VN_VM_SETTER(PtzDeviceOptVM, setFillLightColorTempOptions, const QList<ListItemConfig*>&, fillLightColorTempOptions_,
             fillLightColorTempOptionsChanged)
VN_VM_SETTER(PtzDeviceOptVM, setFillLightAmbientColorOptions, const QList<ListItemConfig*>&,
             fillLightAmbientColorOptions_, fillLightAmbientColorOptionsChanged)
VN_VM_SETTER(PtzDeviceOptVM, setMorrinLightColorOptions, const QList<ListItemConfig*>&, morrinLightColorOptions_,
             morrinLightColorOptionsChanged)
VN_VM_SETTER(PtzDeviceOptVM, setFillLightShowAmbientColors, bool, fillLightShowAmbientColors_,
             fillLightShowAmbientColorsChanged)
VN_VM_SETTER(PtzDeviceOptVM, setFillLightHighlightedMode, int, fillLightHighlightedMode_,
             fillLightHighlightedModeChanged)
VN_VM_SETTER(PtzDeviceOptVM, setFillLightBreathingActive, bool, fillLightBreathingActive_,
             fillLightBreathingActiveChanged)

void PtzDeviceOptVM::replaceLightList(const QList<ListItemConfig*>& current, ListSetter setter,
                                      QList<ListItemConfig*> next)
{
    const QList<ListItemConfig*> old = current;
    (this->*setter)(next);
    for (ListItemConfig* item : old)
        if (!next.contains(item))
            delete item;
}

// ---- option lists

void PtzDeviceOptVM::initFillLightColorTempOptions(bool newFirmware)
{
    static constexpr const char* folder = "orvel_light";
    QList<ListItemConfig*> items;
    items << makeItem(folder,
                      {0, "Cool", "cool_white_light_device.png", "cool_white_light.png", "cool_white_light_sel.png"})
          << makeItem(folder,
                      {1, "Warm", "warm_yellow_light_device.png", "warm_yellow_light.png", "warm_yellow_light_sel.png"})
          << makeItem(folder, {2, "Balanced", "mixed_light_device.png", "mixed_light.png", "mixed_light_sel.png"});
    if (newFirmware)
        items << makeItem(folder, {5, "Blue", "blue_light_device.png", "blue_light.png", "blue_light_sel.png"});
    // The ambient card stays last: the pages enable it with the ambient switch.
    items << makeItem(folder,
                      {3, "Ambient", "ambient_purple_light_device.png", "ambient_light.png", "ambient_light_sel.png"});
    replaceLightList(fillLightColorTempOptions_, &PtzDeviceOptVM::setFillLightColorTempOptions, items);
}

void PtzDeviceOptVM::initOrvelLXLightModeOptions()
{
    static constexpr const char* folder = "orvellx_light";
    QList<ListItemConfig*> items;
    items << makeItem(folder, {0, "Cool", nullptr, "cool_white_light.png", "cool_white_light_sel.png"})
          << makeItem(folder, {1, "Warm", nullptr, "warm_yellow_light.png", "warm_yellow_light_sel.png"})
          << makeItem(folder, {2, "Balanced", nullptr, "mixed_light.png", "mixed_light_sel.png"})
          << makeItem(folder, {3, "Ambient", nullptr, "ambient_light.png", "ambient_light_sel.png"});
    replaceLightList(fillLightColorTempOptions_, &PtzDeviceOptVM::setFillLightColorTempOptions, items);
}

void PtzDeviceOptVM::initFillLightAmbientColorOptions(bool newFirmware)
{
    static constexpr const char* folder = "orvel_light";
    static const std::array<LightRow, 7> rows{
        {{9, nullptr, "ambient_mix_light_device.png", "ambient_mix_light.png", nullptr},
         {3, nullptr, "ambient_blue_light_device.png", nullptr, nullptr},
         {6, nullptr, "ambient_pink_light_device.png", nullptr, nullptr},
         {1, nullptr, "ambient_orange_light_device.png", nullptr, nullptr},
         {8, nullptr, "ambient_yellow_light_device.png", nullptr, nullptr},
         {7, nullptr, "ambient_cyan_light_device.png", nullptr, nullptr},
         {2, nullptr, "ambient_purple_light_device.png", nullptr, nullptr}}};
    QList<ListItemConfig*> items;
    for (const LightRow& r : rows) {
        // New firmware shows blue as a light mode of its own.
        if (newFirmware && r.value == 3)
            continue;
        ListItemConfig* item = makeItem(folder, r);
        const QString colour = lightColorUiColor(quint8(r.value));
        if (!colour.isEmpty())
            item->setColor(colour);
        items << item;
    }
    replaceLightList(fillLightAmbientColorOptions_, &PtzDeviceOptVM::setFillLightAmbientColorOptions, items);
}

void PtzDeviceOptVM::initMorrinLightColorOptions()
{
    static constexpr const char* folder = "morrin_light";
    QList<ListItemConfig*> items;
    items << makeItem(folder, {0, "Cool", "cool_device.png", "cool.png", "cool_sel.png"})
          << makeItem(folder, {1, "Warm", "warm_device.png", "warm.png", "warm_sel.png"})
          << makeItem(folder, {2, "Balanced", "mixed_device.png", "mixed.png", "mixed_sel.png"});
    replaceLightList(morrinLightColorOptions_, &PtzDeviceOptVM::setMorrinLightColorOptions, items);
}

// ---- following the device

bool PtzDeviceOptVM::isOrvelLXDevice(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    return t == 0x0129 || t == 0x012D;
}

bool PtzDeviceOptVM::checkOrvelLightNewFirmware(const QString& version)
{
    QString v = version.trimmed();
    // Devices may report "V1.0.23"; the letter would otherwise count as a zero.
    if (v.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        v.remove(0, 1);
    if (v.isEmpty())
        return false;
    return VnDeviceUpgrade::compareSingleVersion(v, QString::fromLatin1(kMinNewFirmware)) > 0;
}

void PtzDeviceOptVM::updateFillLightUIState(int lightMode, bool breathingEnabled)
{
    const bool ambient = lightMode == 3 || lightMode == 4;
    setFillLightShowAmbientColors(ambient);
    setFillLightHighlightedMode(lightMode == 4 ? 3 : lightMode);
    setFillLightBreathingActive(breathingEnabled && ambient);
}

void PtzDeviceOptVM::updateFillLightOptionsForDevice(QString deviceKey)
{
    const auto device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device) {
        orvelLightNewFirmware_ = false;
        return;
    }
    const DeviceType type = device->deviceType();
    if (isOrvelLXDevice(type)) {
        orvelLightNewFirmware_ = false;
        initOrvelLXLightModeOptions();
        initFillLightAmbientColorOptions(false);
    } else if (isOrvelLight(type)) {
        QString version;
        if (const auto& fw = device->firmwareConfig()) {
            version = fw->firmwareVer(FirmwareModule(0));
            if (version.isEmpty())
                version = fw->firmwareVersion();
        }
        orvelLightNewFirmware_ = checkOrvelLightNewFirmware(version);
        qInfo() << "[PtzDeviceOptVM] fill light firmware:" << version << "new:" << orvelLightNewFirmware_;
        initFillLightColorTempOptions(orvelLightNewFirmware_);
        initFillLightAmbientColorOptions(orvelLightNewFirmware_);
    } else {
        orvelLightNewFirmware_ = false;
        return;
    }
    if (const auto light = fillLightOf(device))
        updateFillLightUIState(light->lightMode, light->breathingEnabled);
}

void PtzDeviceOptVM::followFillLightState(const VideoDeviceInfo& device, const std::optional<DeviceCtrlConfig>& config)
{
    const DeviceType type = device.deviceType();
    if (!isOrvelLight(type) && !isOrvelLXDevice(type))
        return;
    if (config && config->fillLightConfig)
        updateFillLightUIState(config->fillLightConfig->lightMode, config->fillLightConfig->breathingEnabled);
}

// ---- commands

void PtzDeviceOptVM::changeFillLightEnabled(QString deviceKey, bool enabled)
{
    peers_->sendSetLedLightSwitch(deviceKey, kMainSwitch, enabled);
}

void PtzDeviceOptVM::changeFillLightColorTemp(QString deviceKey, int colorTemp)
{
    peers_->sendSetLightMode(deviceKey, RepairLightMode(quint8(colorTemp & 0xFF)));
}

void PtzDeviceOptVM::changeFillLightAmbientEnabled(QString deviceKey, bool enabled)
{
    peers_->sendSetLedLightSwitch(deviceKey, kAmbientSwitch, enabled);
    if (enabled)
        return;
    // Turning the ambient light off while it shows leaves the light in cool white.
    const auto light = fillLightOf(deviceOrControlled(deviceKey));
    if (light && (light->lightMode == 3 || light->lightMode == 4))
        peers_->sendSetLightMode(deviceKey, RepairLightMode(0));
}

void PtzDeviceOptVM::changeFillLightAmbientColor(QString deviceKey, int color)
{
    const quint8 c = quint8(color & 0xFF);
    const auto device = deviceOrControlled(deviceKey);
    const bool orvelLX = device && isOrvelLXDevice(device->deviceType());
    if (c == kRainbow) {
        peers_->sendSetLightMode(deviceKey, RepairLightMode(4));
        if (orvelLX)
            peers_->ensureLightColorType(deviceKey, kPresetColorType);
        resendBreathingIfEnabled(deviceKey);
        return;
    }
    peers_->sendSetLightMode(deviceKey, RepairLightMode(3));
    if (orvelLX)
        peers_->ensureLightColorType(deviceKey, kPresetColorType);
    peers_->sendSetLightRgbColor(deviceKey, LightColor(c));
}

QVariantMap PtzDeviceOptVM::getFillLightBrightnessRange(int colorTemp) const
{
    const Range r = brightnessRange(quint8(colorTemp & 0xFF));
    return {{QStringLiteral("min"), r.min}, {QStringLiteral("max"), r.max}};
}

void PtzDeviceOptVM::changeFillLightBrightness(QString deviceKey, int brightness, int colorTemp)
{
    peers_->sendSetLightBrightness(deviceKey, RepairLightMode(quint8(colorTemp & 0xFF)), quint8(brightness & 0xFF));
}

void PtzDeviceOptVM::changeFillLightBreathingEnabled(QString deviceKey, bool enabled)
{
    peers_->sendSetLightBreathingSwitch(deviceKey, enabled);
}

void PtzDeviceOptVM::changeFillLightPowerOnEffectEnabled(QString deviceKey, bool enabled)
{
    peers_->sendSetLightPowerOnEffectSwitch(deviceKey, enabled);
}

void PtzDeviceOptVM::resendBreathingIfEnabled(QString deviceKey)
{
    const auto device = deviceOrControlled(deviceKey);
    if (!device || !isOrvelLXDevice(device->deviceType()))
        return;
    const auto light = fillLightOf(device);
    if (light && light->breathingEnabled)
        peers_->sendSetLightBreathingSwitch(deviceKey, true);
}

void PtzDeviceOptVM::changeFillLightPaletteHsl(QString deviceKey, QString hslStr)
{
    int h = 0, s = 0, l = 0;
    if (!parseHslStr(hslStr, h, s, l)) {
        qWarning() << "[PtzDeviceOptVM] changeFillLightPaletteHsl: invalid colour text:" << hslStr;
        return;
    }
    peers_->sendSetLightMode(deviceKey, RepairLightMode(3));
    peers_->ensureLightColorType(deviceKey, kPaletteColorType);
    peers_->sendSetLightPaletteColor(deviceKey, quint16(h), quint8(s), quint8(l));
}

// ---- favourites

bool PtzDeviceOptVM::addFillLightFavoriteColor(QString hexColor)
{
    const auto light = fillLightOf(controlledDeviceInfo());
    if (!light) {
        qWarning() << "[PtzDeviceOptVM] addFillLightFavoriteColor: no fill-light state of the controlled device";
        return false;
    }
    QString candidate;
    if (!light->paletteHsl.isEmpty()) {
        // A palette colour is stored as the device reported it.
        candidate = light->paletteHsl;
    } else {
        QString colourText = hexColor;
        // The preset table the device control uses for the flag.
        const LightColorRgbMap& table = peers_->useNewPresetRgb() ? getLightColorRgbMap() : getLightColorLegacyRgbMap();
        const auto entry = table.constFind(LightColor(light->ambientColor));
        if (entry != table.constEnd() && peers_->useDeviceRgbForPresetFavorite() && light->ambientColor != kRainbow)
            colourText = QColor(entry->red, entry->green, entry->blue).name();
        const QColor colour = QColor::fromString(colourText);
        if (!colour.isValid()) {
            qWarning() << "[PtzDeviceOptVM] addFillLightFavoriteColor: not a colour:" << colourText;
            return false;
        }
        candidate = quantizeColorToHslStr(colour);
    }
    if (light->favoriteHslColors.size() >= kFillLightFavoriteColorsMax) {
        qWarning() << "[PtzDeviceOptVM] addFillLightFavoriteColor: already" << light->favoriteHslColors.size()
                   << "favourites";
        return false;
    }
    if (light->favoriteHslColors.contains(candidate)) {
        qInfo() << "[PtzDeviceOptVM] addFillLightFavoriteColor: already a favourite:" << candidate;
        emit sigShowFillLightFavoriteExistToast();
        return false;
    }
    int h = 0, s = 0, l = 0;
    if (!parseHslStr(candidate, h, s, l)) {
        qWarning() << "[PtzDeviceOptVM] addFillLightFavoriteColor: invalid colour text:" << candidate;
        return false;
    }
    qInfo() << "[PtzDeviceOptVM] addFillLightFavoriteColor:" << candidate;
    peers_->sendSaveLightFavoriteColor(QString(), quint16(h), quint8(s), quint8(l));
    return true;
}

void PtzDeviceOptVM::removeFillLightFavoriteColor(QString hslStr)
{
    int h = 0, s = 0, l = 0;
    if (!parseHslStr(hslStr, h, s, l))
        return;
    peers_->sendDeleteLightFavoriteColor(QString(), quint16(h), quint8(s), quint8(l));
}

QString PtzDeviceOptVM::getFillLightFavoriteUiColor(QString hslStr) const
{
    for (const LightColorRgbMap* table : {&getLightColorRgbMap(), &getLightColorLegacyRgbMap()}) {
        for (const auto& [color, ui] : lightColorUiColors()) {
            const auto rgb = table->constFind(LightColor(color));
            if (rgb == table->constEnd())
                continue;
            if (quantizeColorToHslStr(QColor(rgb->red, rgb->green, rgb->blue)) == hslStr)
                return QString::fromLatin1(ui);
        }
    }
    return {};
}
