#include "GlobalSettingInfo.h"

#include <cmath>
#include <limits>

void registerSettingMetaTypes()
{
    qRegisterMetaType<AspectRatioType>("AspectRatioType");
    qRegisterMetaType<VideoResolution>("VideoResolution");
    qRegisterMetaType<VideoFps>("VideoFps");
    qRegisterMetaType<VideoBitrate>("VideoBitrate");
    qRegisterMetaType<RecordQuality>("RecordQuality");
    qRegisterMetaType<TimeType>("TimeType");
    qRegisterMetaType<ThemeMode>("ThemeMode");
    qRegisterMetaType<LanguageType>("LanguageType");
    qRegisterMetaType<GlobalSettingInfo>("GlobalSettingInfo");
}

qint32 settingInt32(const QJsonValue& v)
{
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < double(std::numeric_limits<qint32>::min()) ||
        d > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(d);
}

namespace {

// Hands the value at `key` to `use` when `is` holds for it (isDouble, isString, isBool).
template <typename Use> void withValue(const QJsonObject& o, const char* key, bool (QJsonValue::*is)() const, Use use)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if ((v.*is)())
        use(v);
}

template <typename E>
void applyByte(const QJsonObject& o, const char* key, void (GlobalSettingInfo::*setter)(E), GlobalSettingInfo* info)
{
    withValue(o, key, &QJsonValue::isDouble,
              [&](const QJsonValue& v) { (info->*setter)(static_cast<E>(quint8(settingInt32(v) & 0xFF))); });
}

}  // namespace

GlobalSettingInfo::GlobalSettingInfo(QObject* parent) : QObject(parent) {}

GlobalSettingInfo::GlobalSettingInfo(const GlobalSettingInfo& other) : QObject(nullptr)
{
    *this = other;
}

GlobalSettingInfo& GlobalSettingInfo::operator=(const GlobalSettingInfo& other)
{
    if (this == &other)
        return *this;
    setAspectRatio(other.aspectRatio_);
    setRecordResolution(other.recordResolution_);
    setRecordFps(other.recordFps_);
    setRecordBitrate(other.recordBitrate_);
    setRecordQuality(other.recordQuality_);
    setRecordSegDuration(other.recordSegDuration_);
    setRecordFilePath(other.recordFilePath_);
    setLiveResolution(other.liveResolution_);
    setLiveFps(other.liveFps_);
    setLiveBitrate(other.liveBitrate_);
    setLanguage(other.language_);
    setLandscapeModeTips(other.landscapeModeTips_);
    setThemeMode(other.themeMode_);
    return *this;
}

QJsonObject GlobalSettingInfo::toJson() const
{
    QJsonObject o;
    o.insert("aspectRatio", int(aspectRatio_));
    o.insert("recordResolution", int(recordResolution_));
    o.insert("recordFps", int(recordFps_));
    o.insert("recordBitrate", int(recordBitrate_));
    o.insert("recordQuality", int(recordQuality_));
    o.insert("recordSegDuration", int(recordSegDuration_));
    o.insert("recordFilePath", recordFilePath_);
    o.insert("liveResolution", int(liveResolution_));
    o.insert("liveFps", int(liveFps_));
    o.insert("liveBitrate", int(liveBitrate_));
    o.insert("landscapeModeTips", landscapeModeTips_);
    o.insert("themeMode", int(themeMode_));
    return o;
}

void GlobalSettingInfo::fromJson(const QJsonObject& o)
{
    applyByte(o, "aspectRatio", &GlobalSettingInfo::setAspectRatio, this);
    applyByte(o, "recordResolution", &GlobalSettingInfo::setRecordResolution, this);
    applyByte(o, "recordFps", &GlobalSettingInfo::setRecordFps, this);
    applyByte(o, "recordBitrate", &GlobalSettingInfo::setRecordBitrate, this);
    withValue(o, "recordQuality", &QJsonValue::isDouble, [this](const QJsonValue& v) {
        const double q = v.toDouble();
        if (q == 0 || q == 1 || q == 2)
            setRecordQuality(static_cast<RecordQuality>(int(q)));
    });
    withValue(o, "recordSegDuration", &QJsonValue::isDouble,
              [this](const QJsonValue& v) { setRecordSegDuration(static_cast<TimeType>(settingInt32(v))); });
    withValue(o, "recordFilePath", &QJsonValue::isString,
              [this](const QJsonValue& v) { setRecordFilePath(v.toString()); });
    applyByte(o, "liveResolution", &GlobalSettingInfo::setLiveResolution, this);
    applyByte(o, "liveFps", &GlobalSettingInfo::setLiveFps, this);
    applyByte(o, "liveBitrate", &GlobalSettingInfo::setLiveBitrate, this);
    withValue(o, "language", &QJsonValue::isDouble,
              [this](const QJsonValue& v) { setLanguage(static_cast<LanguageType>(settingInt32(v))); });
    withValue(o, "landscapeModeTips", &QJsonValue::isBool,
              [this](const QJsonValue& v) { setLandscapeModeTips(v.toBool()); });
    setThemeMode(Theme_Dark);
    withValue(o, "themeMode", &QJsonValue::isDouble, [this](const QJsonValue& v) {
        const double t = v.toDouble();
        if (t == 0 || t == 1)
            setThemeMode(static_cast<ThemeMode>(int(t)));
    });
}
