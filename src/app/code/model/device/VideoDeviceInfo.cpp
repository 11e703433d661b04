#include "VideoDeviceInfo.h"

#include "BackdoorDeviceConfig.h"
#include "JsonRead.h"
#include "SupportDeviceConfig.h"

#include <QDebug>
#include <QJsonArray>

namespace {

struct ModelRow {
    QList<quint32> types;
    const char* name;
    const char* image;        // file under the device image folder, or empty
    const char* rotateImage;  // file under the rotated-image folder, or null for "same as device image"
};

const QList<ModelRow>& modelTable()
{
    static const QList<ModelRow> rows = {
        {{0x009B}, "Quenta", "Quenta.png", nullptr},
        {{0x00A5, 0x00F3}, "Morrin 4K", "Morrin4K.png", nullptr},
        {{0x00C0}, "DRAVIK", "Dravik.png", "Dravik.png"},
        {{0x00C7}, "Kessa+", "Kessa_Plus.png", nullptr},
        {{0x00C8}, "Kessa", "Kessa.png", nullptr},
        {{0x00DB}, "REMOTE", "", nullptr},
        {{0x00DD, 0x0126}, "R4710", "R4710.png", "R4710.png"},
        {{0x00E1, 0x0137}, "Morrin 4K Dual", "Morrin_4K_Dual.png", nullptr},
        {{0x00E5, 0x0136, 0x0153}, "Morrin 4K", "P220_AF.png", nullptr},
        {{0x00E6}, "Orvel", "Orvel.png", nullptr},
        {{0x00E8, 0x013C}, "Tessal", "Tessal.png", nullptr},
        {{0x00E9, 0x013A}, "P220 2K", "P220_2K.png", nullptr},
        {{0x00EB}, "Tessal 4K", "P220_AF.png", nullptr},
        {{0x00EC, 0x013B}, "P220 4K", "P220_AF.png", nullptr},
        {{0x00ED}, "P220 AF", "P220_AF.png", nullptr},
        {{0x00EF, 0x014E}, "Orvel Light", "Orvel_Light.png", nullptr},
        {{0x00F1, 0x0134}, "P220 Ultra", "P220_Ultra.png", nullptr},
        {{0x00FC}, "Halvren", "R6830.png", nullptr},
        {{0x00FD, 0x013E}, "Tessal 4K Dual", "Tessal_4K_Dual.png", nullptr},
        {{0x0101}, "Kessa Dual", "Kessa_Dual.png", nullptr},
        {{0x0102}, "Dravik Dual", "Dravik.png", "Dravik.png"},
        {{0x0105}, "P220 Didoz Iduzu", "P220_Ultra_WH.png", nullptr},
        {{0x0110}, "X781", "X781.png", nullptr},
        {{0x0111, 0x013F}, "Q71T 4K Dual", "Morrin_4K_Dual.png", nullptr},
        {{0x0116}, "DRAVIK Pro", "Dravik_Pro.png", "Dravik_Pro.png"},
        {{0x0118}, "DRAVIK 2K", "Dravik2k.png", "Dravik2k.png"},
        {{0x0125}, "Morrin 4K Light", "Morrin_Light.png", nullptr},
        {{0x0128}, "Halvren SE", "R6831.png", nullptr},
        {{0x0129, 0x012D}, "OrvelLX", "OrvelLX.png", nullptr},
        {{0x012C, 0x0135}, "P220 UltraX", "P220_UX.png", nullptr},
        {{0x0140}, "P210", "P210.png", nullptr},
        {{0x0151, 0x0152}, "P220", "P220.png", nullptr},
    };
    return rows;
}

const ModelRow* modelRow(DeviceType type)
{
    const quint32 t = BackdoorDeviceConfig::resolveTemplate(type);
    for (const ModelRow& row : modelTable()) {
        if (row.types.contains(t)) {
            return &row;
        }
    }
    return nullptr;
}

const QString kImageDir = QStringLiteral(":res2/data/image/picture/device/");
const QString kRotateDir = QStringLiteral(":res2/data/image/picture/device_rotate/");

std::function<int()>& languageProvider()
{
    static std::function<int()> provider;
    return provider;
}

// Marks the preset virtual, with the view's zoom and window.
void setVirtualView(PresetPosConfig& p, float softZoom, float ptzX, float ptzY, float ptzW, float ptzH)
{
    p.isVirtualPreset = true;
    p.softZoom = softZoom;
    p.ptzX = ptzX;
    p.ptzY = ptzY;
    p.ptzW = ptzW;
    p.ptzH = ptzH;
}

}  // namespace

QString VideoDeviceInfo::normalizePackageSn(const QString& sn)
{
    if (sn.isEmpty()) {
        return {};
    }
    QString s = sn;
    while (s.endsWith(QChar(u'\0'))) {
        s.chop(1);
    }
    s = s.trimmed();
    if (s.isEmpty()) {
        return QStringLiteral("--");
    }
    bool allZero = true;
    for (QChar c : s) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E) {
            return QStringLiteral("--");
        }
        if (c != QLatin1Char('0')) {
            allZero = false;
        }
    }
    return allZero ? QStringLiteral("--") : s;
}

void VideoDeviceInfo::setPackageSn(const QString& sn) { packageSn_ = normalizePackageSn(sn); }

void VideoDeviceInfo::setIsInConfigWireless(bool b)
{
    isInConfigWireless_ = b;
    configuringNetInfo_.configSta = b ? 1 : 0;
}

bool VideoDeviceInfo::setPushPullParam(const QList<PushPullParam>& list)
{
    if (list == pushPullParam_) {
        return false;
    }
    pushPullParam_ = list;
    return true;
}

DeviceType VideoDeviceInfo::generateDeviceType(unsigned int productId) { return toDeviceType(productId); }

QString VideoDeviceInfo::generateDeviceName(const DeviceType& type)
{
    const ModelRow* row = modelRow(type);
    return row ? QString::fromUtf8(row->name) : QString();
}

QString VideoDeviceInfo::generateDeviceImgUrl(const DeviceType& type) const
{
    const ModelRow* row = modelRow(type);
    if (!row || !*row->image) {
        return {};
    }
    return kImageDir + QString::fromUtf8(row->image);
}

QString VideoDeviceInfo::generateDeviceRotateImgUrl(const DeviceType& type) const
{
    const ModelRow* row = modelRow(type);
    if (row && row->rotateImage) {
        return kRotateDir + QString::fromUtf8(row->rotateImage);
    }
    return generateDeviceImgUrl(type);
}

QString VideoDeviceInfo::deviceRotateImgUrl() const
{
    return QStringLiteral("qrc") + generateDeviceRotateImgUrl(deviceType_);
}

std::optional<PresetPosConfig> VideoDeviceInfo::findPresetPosConfig(const QString& key) const
{
    for (const PresetPosConfig& p : presetPosList_) {
        if (p.presetPosKey == key) {
            return p;
        }
    }
    return std::nullopt;
}

void VideoDeviceInfo::addPresetPos(PresetPosConfig preset)
{
    presetPosList_.append(std::move(preset));
    qDebug().noquote() << "List size after append:" << presetPosList_.size();
}

template <typename Fn>
bool VideoDeviceInfo::updatePreset(const QString& key, Fn&& fn)
{
    for (PresetPosConfig& p : presetPosList_) {
        if (p.presetPosKey == key) {
            fn(p);
            return true;
        }
    }
    return false;
}

bool VideoDeviceInfo::updatePresetPosByKey(const QString& key, PresetPosConfig preset)
{
    return updatePreset(key, [&](PresetPosConfig& p) { p = std::move(preset); });
}

bool VideoDeviceInfo::updatePresetPosYawByKey(const QString& key, float yaw)
{
    return updatePreset(key, [&](PresetPosConfig& p) { p.yawPos = yaw; });
}

bool VideoDeviceInfo::updatePresetPosPitchByKey(const QString& key, float pitch)
{
    return updatePreset(key, [&](PresetPosConfig& p) { p.pitchPos = pitch; });
}

bool VideoDeviceInfo::updatePresetPosRollByKey(const QString& key, float roll)
{
    return updatePreset(key, [&](PresetPosConfig& p) { p.rollPos = roll; });
}

bool VideoDeviceInfo::updatePresetPosZoomByKey(const QString& key, qint64 zoom)
{
    return updatePreset(key, [&](PresetPosConfig& p) { p.zoomValue = zoom; });
}

bool VideoDeviceInfo::updatePresetPosIconByKey(const QString& key, QString icon)
{
    return updatePreset(key, [&](PresetPosConfig& p) { p.icon = std::move(icon); });
}

bool VideoDeviceInfo::updatePresetPosVirtualParams(const QString& key, float softZoom, float ptzX, float ptzY,
                                                   float ptzW, float ptzH)
{
    return updatePreset(key, [&](PresetPosConfig& p) { setVirtualView(p, softZoom, ptzX, ptzY, ptzW, ptzH); });
}

bool VideoDeviceInfo::updatePresetPosVirtualParams(const QString& key, float softZoom, float ptzX, float ptzY,
                                                   float ptzW, float ptzH, int resolutionWidth,
                                                   int resolutionHeight, float fps, qint64 hardwareZoom)
{
    return updatePreset(key, [&](PresetPosConfig& p) {
        setVirtualView(p, softZoom, ptzX, ptzY, ptzW, ptzH);
        p.resolutionWidth = resolutionWidth;
        p.resolutionHeight = resolutionHeight;
        p.fps = fps;
        p.hardwareZoom = hardwareZoom;
    });
}

void VideoDeviceInfo::deletePresetPos(const QString& key)
{
    presetPosList_.removeIf([&key](const PresetPosConfig& p) { return p.presetPosKey == key; });
}

qint64 VideoDeviceInfo::getUvcValueByKey(const FilterParamKey& key) const
{
    if (uvcParams_.isEmpty()) {
        return -1;
    }
    return uvcParams_.value(key, FilterParam()).getVal();
}

QString VideoDeviceInfo::releaseNoteLanguageCode(int languageType)
{
    static const QHash<int, QString> codes = {
        {1, QStringLiteral("en")}, {2, QStringLiteral("zh-hans")}, {3, QStringLiteral("zh-hant")},
        {4, QStringLiteral("ja")}, {5, QStringLiteral("de")},      {6, QStringLiteral("fr")},
        {7, QStringLiteral("es")}, {8, QStringLiteral("it")},      {9, QStringLiteral("pt")},
        {10, QStringLiteral("th")}, {11, QStringLiteral("vi")},    {12, QStringLiteral("id")},
        {13, QStringLiteral("ms")}, {14, QStringLiteral("fil")},
    };
    return codes.value(languageType, QStringLiteral("en"));
}

void VideoDeviceInfo::setLanguageProvider(std::function<int()> provider) { languageProvider() = std::move(provider); }

QJsonObject VideoDeviceInfo::toJsonForSaveFile() const
{
    QJsonObject o;
    o.insert(QStringLiteral("packageSn"), packageSn_);
    o.insert(QStringLiteral("deviceSn"), deviceSn_);
    o.insert(QStringLiteral("deviceKey"), deviceKey_);
    o.insert(QStringLiteral("deviceName"), deviceName_);
    o.insert(QStringLiteral("customDeviceName"), customDeviceName_);
    o.insert(QStringLiteral("productName"), productName_);
    o.insert(QStringLiteral("deviceVersion"), deviceVersion_);
    o.insert(QStringLiteral("deviceImgUrl"), deviceImgUrl_);
    o.insert(QStringLiteral("deviceType"), qint64(quint32(deviceType_)));
    o.insert(QStringLiteral("productId"), int(productId_));
    o.insert(QStringLiteral("realProductId"), int(realProductId_));
    o.insert(QStringLiteral("connectedType"), int(connectedType_));
    if (!netLinkMac_.isEmpty()) {
        o.insert(QStringLiteral("netLinkId"), netLinkId_);
        o.insert(QStringLiteral("netLinkMac"), netLinkMac_);
    }
    if (!netLinkAddress_.isEmpty())
        o.insert(QStringLiteral("netLinkAddress"), netLinkAddress_);
    if (!netWifiMac_.isEmpty())
        o.insert(QStringLiteral("netWifiMac"), netWifiMac_);
    if (deviceCtrlConfig_) {
        o.insert(QStringLiteral("deviceCtrlConfig"), deviceCtrlConfig_->toJson());
    }
    QJsonArray presets;
    for (const PresetPosConfig& p : presetPosList_) {
        presets.append(p.toJson());
    }
    o.insert(QStringLiteral("presetPosConfig"), presets);
    if (!powerOnPosScreenshotPath_.isEmpty()) {
        o.insert(QStringLiteral("powerOnPosScreenshotPath"), powerOnPosScreenshotPath_);
    }
    o.insert(QStringLiteral("gradingFilter"), int(gradingFilter_));
    return o;
}

QJsonObject VideoDeviceInfo::toJson() const
{
    QJsonObject o = toJsonForSaveFile();
    o.insert(QStringLiteral("batteryLevel"), qint64(batteryLevel_));
    o.insert(QStringLiteral("isCharging"), isCharging_);
    o.insert(QStringLiteral("isSaved"), isSaved_);
    o.insert(QStringLiteral("connectedSta"), int(connectedSta_));
    o.insert(QStringLiteral("isUsbInserted"), isUsbInserted_ ? 1 : 0);
    o.insert(QStringLiteral("pid"),
             QStringLiteral("0X") + QStringLiteral("%1").arg(quint32(deviceType_) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());
    if (connWifiInfo_) {
        o.insert(QStringLiteral("connWifiInfo"), connWifiInfo_->toJson());
        o.insert(QStringLiteral("macAddress"), connWifiInfo_->macAddress());
    }
    if (firmwareConfig_) {
        o.insert(QStringLiteral("firmwareConfig"), firmwareConfig_->toJson());
        o.insert(QStringLiteral("firmwareVersion"), firmwareConfig_->firmwareVersion());
        o.insert(QStringLiteral("majorVer"), firmwareConfig_->majorVer());
        o.insert(QStringLiteral("newestVersion"), firmwareConfig_->firmwareVer(FirmwareModule(8)));
    }
    o.insert(QStringLiteral("isNeedUpdateFireware"), isNeedUpdateFireware_);
    if (!releaseNotesI18n_.isEmpty()) {
        const auto& provider = languageProvider();
        const QString code = releaseNoteLanguageCode(provider ? provider() : 1);
        QString text = releaseNotesI18n_.value(code);
        if (text.isEmpty()) {
            text = releaseNotesI18n_.value(QStringLiteral("en"));
        }
        if (!text.isEmpty()) {
            QJsonArray lines;
            for (const QString& part : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString line = part.trimmed();
                if (!line.isEmpty()) {
                    lines.append(line);
                }
            }
            o.insert(QStringLiteral("releaseNotes"), lines);
        }
    }
    if (sdCardInfo_) {
        o.insert(QStringLiteral("sdCardInfo"), sdCardInfo_->toJson());
    }
    o.insert(QStringLiteral("deviceRotateImgUrl"), deviceRotateImgUrl());
    return o;
}

void VideoDeviceInfo::fromJson(const QJsonObject& o)
{
    using namespace vn::json;
    readString(o, "deviceSn", deviceSn_);
    const QJsonValue packageSn = o.value(QLatin1String("packageSn"));
    if (packageSn.isString()) {
        setPackageSn(packageSn.toString());
    }
    readString(o, "deviceKey", deviceKey_);
    readString(o, "deviceName", deviceName_);
    readString(o, "customDeviceName", customDeviceName_);
    readString(o, "productName", productName_);
    readString(o, "netLinkId", netLinkId_);
    readString(o, "netLinkMac", netLinkMac_);
    readString(o, "netLinkAddress", netLinkAddress_);
    readString(o, "netWifiMac", netWifiMac_);
    readString(o, "deviceVersion", deviceVersion_);
    readString(o, "deviceImgUrl", deviceImgUrl_);
    auto number = [&o](const char* key) -> std::optional<qint32> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble()) {
            return std::nullopt;
        }
        return toInt32OrZero(v);
    };
    if (const auto v = number("batteryLevel")) {
        batteryLevel_ = static_cast<quint32>(*v);
    }
    if (const auto v = number("deviceType")) {
        const DeviceType type = toDeviceType(static_cast<quint32>(*v));
        deviceType_ = SupportDeviceConfig::isUnknownDeviceType(type) ? kUnknownDeviceType : type;
    }
    if (const auto v = number("productId")) {
        productId_ = static_cast<quint16>(*v & 0xFFFF);
    }
    if (const auto v = number("realProductId")) {
        realProductId_ = static_cast<quint16>(*v & 0xFFFF);
    }
    if (const auto v = number("connectedType")) {
        connectedType_ = static_cast<ConnectedType>(*v & 0xFF);
    }
    const QJsonValue wifi = o.value(QLatin1String("connWifiInfo"));
    if (wifi.isObject() && connWifiInfo_) {
        connWifiInfo_->fromJson(wifi.toObject());
    }
    const QJsonValue firmware = o.value(QLatin1String("firmwareConfig"));
    if (firmware.isObject() && firmwareConfig_) {
        firmwareConfig_->fromJson(firmware.toObject());
    }
    readBool(o, "isNeedUpdateFireware", isNeedUpdateFireware_);
    const QJsonValue ctrl = o.value(QLatin1String("deviceCtrlConfig"));
    if (ctrl.isObject()) {
        DeviceCtrlConfig config;
        config.fromJson(ctrl.toObject());
        deviceCtrlConfig_ = config;
    }
    if (const auto v = number("gradingFilter")) {
        gradingFilter_ = static_cast<ColorGrading::Filter>(*v);
    }
    const QJsonValue presets = o.value(QLatin1String("presetPosConfig"));
    if (presets.isArray()) {
        qInfo().noquote() << "clear before read json file";
        presetPosList_.clear();
        for (const QJsonValue& item : presets.toArray()) {
            PresetPosConfig p;
            p.fromJson(item.toObject());
            presetPosList_.append(p);
        }
    }
    readString(o, "powerOnPosScreenshotPath", powerOnPosScreenshotPath_);
}
