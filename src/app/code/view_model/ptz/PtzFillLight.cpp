#include "PtzFillLight.h"

#include "LightColorTables.h"
#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"
#include "PtzPeers.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgrade.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr LedIndicatorType kAmbientSwitch = LedIndicatorType(4);
constexpr LedIndicatorType kMainSwitch = LedIndicatorType(255);
constexpr LightColorType kPresetColorType = LightColorType(0);
constexpr LightColorType kPaletteColorType = LightColorType(1);
constexpr quint8 kRainbow = 9;
constexpr const char* kMinNewFirmware = "1.0.22";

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
    auto* item = new ListItemConfig(QVariant(r.value), r.label ? ptz_vm::text(r.label) : QString());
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

PtzFillLight::PtzFillLight(const PtzDeviceContext& context) : PtzFeature(context) {}

PtzFillLight::~PtzFillLight()
{
    for (auto* list : {&fillLightColorTempOptions_, &fillLightAmbientColorOptions_, &morrinLightColorOptions_})
        qDeleteAll(*list);
}

// ---- properties

VN_PTZ_SETTER(PtzFillLight, setFillLightColorTempOptions, const List&, fillLightColorTempOptions_,
              fillLightColorTempOptionsChanged)
VN_PTZ_SETTER(PtzFillLight, setFillLightAmbientColorOptions, const QList<ListItemConfig*>&,
              fillLightAmbientColorOptions_, fillLightAmbientColorOptionsChanged)
VN_PTZ_SETTER(PtzFillLight, setMorrinLightColorOptions, const List&, morrinLightColorOptions_,
              morrinLightColorOptionsChanged)
VN_PTZ_SETTER(PtzFillLight, setFillLightShowAmbientColors, bool, fillLightShowAmbientColors_,
              fillLightShowAmbientColorsChanged)
VN_PTZ_SETTER(PtzFillLight, setFillLightHighlightedMode, int, fillLightHighlightedMode_,
              fillLightHighlightedModeChanged)
VN_PTZ_SETTER(PtzFillLight, setFillLightBreathingActive, bool, fillLightBreathingActive_,
              fillLightBreathingActiveChanged)

void PtzFillLight::replaceLightList(const List& current, Setter setter, List next)
{
    const QList<ListItemConfig*> old = current;
    (this->*setter)(next);
    for (ListItemConfig* item : old)
        if (!next.contains(item))
            delete item;
}

// ---- option lists

void PtzFillLight::initFillLightColorTempOptions(bool newFirmware)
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
    replaceLightList(fillLightColorTempOptions_, &PtzFillLight::setFillLightColorTempOptions, items);
}

void PtzFillLight::initOrvelLXLightModeOptions()
{
    static constexpr const char* folder = "orvellx_light";
    QList<ListItemConfig*> items;
    items << makeItem(folder, {0, "Cool", nullptr, "cool_white_light.png", "cool_white_light_sel.png"})
          << makeItem(folder, {1, "Warm", nullptr, "warm_yellow_light.png", "warm_yellow_light_sel.png"})
          << makeItem(folder, {2, "Balanced", nullptr, "mixed_light.png", "mixed_light_sel.png"})
          << makeItem(folder, {3, "Ambient", nullptr, "ambient_light.png", "ambient_light_sel.png"});
    replaceLightList(fillLightColorTempOptions_, &PtzFillLight::setFillLightColorTempOptions, items);
}

void PtzFillLight::initFillLightAmbientColorOptions(bool newFirmware)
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
    replaceLightList(fillLightAmbientColorOptions_, &PtzFillLight::setFillLightAmbientColorOptions, items);
}

void PtzFillLight::initMorrinLightColorOptions()
{
    static constexpr const char* folder = "morrin_light";
    QList<ListItemConfig*> items;
    items << makeItem(folder, {0, "Cool", "cool_device.png", "cool.png", "cool_sel.png"})
          << makeItem(folder, {1, "Warm", "warm_device.png", "warm.png", "warm_sel.png"})
          << makeItem(folder, {2, "Balanced", "mixed_device.png", "mixed.png", "mixed_sel.png"});
    replaceLightList(morrinLightColorOptions_, &PtzFillLight::setMorrinLightColorOptions, items);
}

// ---- models, firmware and colour texts

bool PtzFillLight::isFillLightCapableDevice(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    return t == 0x00EF || t == 0x0125 || t == 0x014E || t == 0x0129 || t == 0x012D;
}

QString PtzFillLight::quantizeColorToHslStr(const QColor& color)
{
    const QColor hsl = color.toHsl();
    const int h = std::max(0, hsl.hslHue());
    const long s = std::lround(float(hsl.hslSaturationF()) * 100.0f);
    const long l = std::lround(float(hsl.lightnessF()) * 100.0f);
    return QStringLiteral("%1,%2,%3").arg(h).arg(s).arg(l);
}

bool PtzFillLight::parseHslStr(const QString& text, int& h, int& s, int& l)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    bool okH = false, okS = false, okL = false;
    h = parts[0].toInt(&okH, 10);
    s = parts[1].toInt(&okS, 10);
    l = parts[2].toInt(&okL, 10);
    return okH && okS && okL && h >= 0 && h <= 360 && s >= 0 && s <= 100 && l >= 0 && l <= 100;
}

bool PtzFillLight::isOrvelLXDevice(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    return t == 0x0129 || t == 0x012D;
}

bool PtzFillLight::checkOrvelLightNewFirmware(const QString& version)
{
    QString v = version.trimmed();
    // Devices may report "V1.0.23"; the letter would otherwise count as a zero.
    if (v.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        v.remove(0, 1);
    if (v.isEmpty())
        return false;
    return VnDeviceUpgrade::compareSingleVersion(v, QString::fromLatin1(kMinNewFirmware)) > 0;
}

// ---- following the device

void PtzFillLight::updateFillLightUIState(int lightMode, bool breathingEnabled)
{
    const bool ambient = lightMode == 3 || lightMode == 4;
    setFillLightShowAmbientColors(ambient);
    setFillLightHighlightedMode(lightMode == 4 ? 3 : lightMode);
    setFillLightBreathingActive(breathingEnabled && ambient);
}

void PtzFillLight::updateFillLightOptionsForDevice(QString deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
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

void PtzFillLight::followFillLightState(const VideoDeviceInfo& device, const std::optional<DeviceCtrlConfig>& config)
{
    const DeviceType type = device.deviceType();
    if (!isOrvelLight(type) && !isOrvelLXDevice(type))
        return;
    if (config && config->fillLightConfig)
        updateFillLightUIState(config->fillLightConfig->lightMode, config->fillLightConfig->breathingEnabled);
}

// ---- commands

void PtzFillLight::changeFillLightEnabled(QString deviceKey, bool enabled)
{
    context_.peers()->sendSetLedLightSwitch(deviceKey, kMainSwitch, enabled);
}

void PtzFillLight::changeFillLightColorTemp(QString deviceKey, int colorTemp)
{
    context_.peers()->sendSetLightMode(deviceKey, RepairLightMode(quint8(colorTemp & 0xFF)));
}

void PtzFillLight::changeFillLightAmbientEnabled(QString deviceKey, bool enabled)
{
    context_.peers()->sendSetLedLightSwitch(deviceKey, kAmbientSwitch, enabled);
    if (enabled)
        return;
    // Turning the ambient light off while it shows leaves the light in cool white.
    const auto light = fillLightOf(context_.deviceOrControlled(deviceKey));
    if (light && (light->lightMode == 3 || light->lightMode == 4))
        context_.peers()->sendSetLightMode(deviceKey, RepairLightMode(0));
}

void PtzFillLight::changeFillLightAmbientColor(QString deviceKey, int color)
{
    const quint8 c = quint8(color & 0xFF);
    const auto device = context_.deviceOrControlled(deviceKey);
    const bool orvelLX = device && isOrvelLXDevice(device->deviceType());
    if (c == kRainbow) {
        context_.peers()->sendSetLightMode(deviceKey, RepairLightMode(4));
        if (orvelLX)
            context_.peers()->ensureLightColorType(deviceKey, kPresetColorType);
        resendBreathingIfEnabled(deviceKey);
        return;
    }
    context_.peers()->sendSetLightMode(deviceKey, RepairLightMode(3));
    if (orvelLX)
        context_.peers()->ensureLightColorType(deviceKey, kPresetColorType);
    context_.peers()->sendSetLightRgbColor(deviceKey, LightColor(c));
}

QVariantMap PtzFillLight::getFillLightBrightnessRange(int colorTemp) const
{
    const Range r = brightnessRange(quint8(colorTemp & 0xFF));
    return {{QStringLiteral("min"), r.min}, {QStringLiteral("max"), r.max}};
}

void PtzFillLight::changeFillLightBrightness(QString deviceKey, int brightness, int colorTemp)
{
    context_.peers()->sendSetLightBrightness(deviceKey, RepairLightMode(quint8(colorTemp & 0xFF)),
                                             quint8(brightness & 0xFF));
}

void PtzFillLight::changeFillLightBreathingEnabled(QString deviceKey, bool enabled)
{
    context_.peers()->sendSetLightBreathingSwitch(deviceKey, enabled);
}

void PtzFillLight::changeFillLightPowerOnEffectEnabled(QString deviceKey, bool enabled)
{
    context_.peers()->sendSetLightPowerOnEffectSwitch(deviceKey, enabled);
}

void PtzFillLight::resendBreathingIfEnabled(QString deviceKey)
{
    const auto device = context_.deviceOrControlled(deviceKey);
    if (!device || !isOrvelLXDevice(device->deviceType()))
        return;
    const auto light = fillLightOf(device);
    if (light && light->breathingEnabled)
        context_.peers()->sendSetLightBreathingSwitch(deviceKey, true);
}

void PtzFillLight::changeFillLightPaletteHsl(QString deviceKey, QString hslStr)
{
    int h = 0, s = 0, l = 0;
    if (!parseHslStr(hslStr, h, s, l)) {
        qWarning() << "[PtzDeviceOptVM] changeFillLightPaletteHsl: invalid colour text:" << hslStr;
        return;
    }
    context_.peers()->sendSetLightMode(deviceKey, RepairLightMode(3));
    context_.peers()->ensureLightColorType(deviceKey, kPaletteColorType);
    context_.peers()->sendSetLightPaletteColor(deviceKey, quint16(h), quint8(s), quint8(l));
}

// ---- favourites

bool PtzFillLight::addFillLightFavoriteColor(QString hexColor)
{
    const auto light = fillLightOf(context_.controlledDeviceInfo());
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
        const LightColorRgbMap& table =
            context_.peers()->useNewPresetRgb() ? getLightColorRgbMap() : getLightColorLegacyRgbMap();
        const auto entry = table.constFind(LightColor(light->ambientColor));
        if (entry != table.constEnd() && context_.peers()->useDeviceRgbForPresetFavorite() &&
            light->ambientColor != kRainbow)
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
        context_.tell(&PtzDeviceOptVM::sigShowFillLightFavoriteExistToast);
        return false;
    }
    int h = 0, s = 0, l = 0;
    if (!parseHslStr(candidate, h, s, l)) {
        qWarning() << "[PtzDeviceOptVM] addFillLightFavoriteColor: invalid colour text:" << candidate;
        return false;
    }
    qInfo() << "[PtzDeviceOptVM] addFillLightFavoriteColor:" << candidate;
    context_.peers()->sendSaveLightFavoriteColor(QString(), quint16(h), quint8(s), quint8(l));
    return true;
}

void PtzFillLight::removeFillLightFavoriteColor(QString hslStr)
{
    int h = 0, s = 0, l = 0;
    if (!parseHslStr(hslStr, h, s, l))
        return;
    context_.peers()->sendDeleteLightFavoriteColor(QString(), quint16(h), quint8(s), quint8(l));
}

QString PtzFillLight::getFillLightFavoriteUiColor(QString hslStr) const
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
