/*
 * Reads a JSON object of switches into plain members and writes single keys back. The constructor
 * goes through load to readDocument, which fromDocument also uses on a document it is given.
 * Release mode decides whether the developer switches are read at all. Setters change the member
 * first and then the file through writeKey, which reads the file again and so keeps keys this
 * class doesn't know.
 */
#include "AppConfig.h"

#include "FileStoreManager.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace {

// Accepts only a real JSON boolean: a missing key, 1 or "true" all give the fallback.
bool boolOr(const QJsonObject& o, const char* key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

double scaleOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    const double d = v.isDouble() ? v.toDouble() : 1.5;
    // A missing or non-numeric value gives 1.5, and numbers are held to 0.5 to 4.0: 10 becomes 4.0
    // and 0 becomes 0.5.
    return std::clamp(d, 0.5, 4.0);
}

AppConfig* makeConfig()
{
    return new AppConfig();
}

// constinit makes this ready before any dynamic initialiser runs, so static initialisation order
// can't matter to its users.
constinit vn::Installed<AppConfig> g_installed{"AppConfig", &makeConfig};

}  // namespace

AppConfig* AppConfig::Instance()
{
    return g_installed.get();
}

vn::Installed<AppConfig>& AppConfig::installed()
{
    return g_installed;
}

AppConfig::AppConfig()
{
    load();
}

QString AppConfig::filePath() const
{
    // No separator is added, so the folder path has to end with its own.
    return FileStoreManager::getConfigPath() + QStringLiteral("appConfig.json");
}

void AppConfig::load()
{
    const QString path = filePath();
    qInfo() << "AppConfig path:" << path;
    readDocument(FileStoreManager::readJsonDocumentFromFile(path));
}

AppConfig AppConfig::fromDocument(const QJsonDocument& doc)
{
    // The NoLoad constructor leaves the members at their initial values; the public one would read
    // the file first.
    AppConfig config{NoLoad{}};
    config.readDocument(doc);
    return config;
}

void AppConfig::readDocument(const QJsonDocument& doc)
{
    // A JSON array ends here too. Members keep their initial values and loadedFromFile_ stays
    // false. isFirstUse_ then stays false, whereas an object without "GuideFlag" makes it true.
    if (doc.isNull() || !doc.isObject()) {
        qWarning() << "[AppConfig] failed to load" << "appConfig.json" << "— using defaults";
        isTestUseWan_ = true;
        return;
    }
    const QJsonObject o = doc.object();
    auto has = [&](const char* k) { return o.contains(QLatin1String(k)); };
    auto val = [&](const char* k) { return o.value(QLatin1String(k)); };

    // In this group the default applies only to a missing key. A value of the wrong type becomes
    // false or 0 instead: "isTestUseWan": "yes" gives false, and "LanguageType": "2" gives 0, not
    // -1.
    isTestUseWan_ = has("isTestUseWan") ? val("isTestUseWan").toBool() : true;
    isAccountOpen_ = has("isAccountOpen") ? val("isAccountOpen").toBool() : true;
    isReleaseMode_ = has("ReleaseMode") ? val("ReleaseMode").toBool() : true;
    isTestLive_ = has("isTestLive") ? val("isTestLive").toBool() : false;
    ffmpegLogLevel_ = has("ffmpegLogLevel") ? val("ffmpegLogLevel").toInt() : -1;
    macVideoOpenTimeout_ = has("macVideoOpenTimeout") ? val("macVideoOpenTimeout").toDouble() : 3.0;
    enableNetworkStatusWindow_ = has("enableNetworkStatusWindow") ? val("enableNetworkStatusWindow").toBool() : false;
    enableLatencyStatusWindow_ = has("enableLatencyStatusWindow") ? val("enableLatencyStatusWindow").toBool() : false;
    lastLanguageType_ = has("LanguageType") ? val("LanguageType").toInt() : -1;
    isFirstUse_ = has("GuideFlag") ? val("GuideFlag").toBool() : true;

    orvellxUseNewPresetRgb_ = boolOr(o, "orvellxUseNewPresetRgb", true);
    orvellxUseDeviceRgbForPresetFavorite_ = boolOr(o, "orvellxUseDeviceRgbForPresetFavorite", true);
    showTranslationKeyEntry_ = boolOr(o, "showTranslationKeyEntry", false);
    objectTrackManualGuideHidden_ = boolOr(o, "objectTrackManualGuideHidden", false);

    networkStatusWindowScale_ = scaleOf(o, "networkStatusWindowScale");
    latencyStatusWindowScale_ = scaleOf(o, "latencyStatusWindowScale");

    // Needs isReleaseMode_ from above. As that is true when the key is missing, a file must say
    // "ReleaseMode": false before these developer switches count.
    if (isReleaseMode_) {
        isUpdateAlways_ = false;
        isForceOpenPowerOnPos_ = false;
        showPaletteGuideRings_ = false;
        backgroundBlurDev_.reset();
    } else {
        // The key is "isUpdateRoot", unlike the member's name.
        isUpdateAlways_ = boolOr(o, "isUpdateRoot", false);
        isForceOpenPowerOnPos_ = boolOr(o, "isForceOpenPowerOnPos", false);
        showPaletteGuideRings_ = boolOr(o, "showPaletteGuideRings", false);
        const QJsonValue blur = val("backgroundBlur");
        // Without an object the optional stays empty, which differs from an object with enabled
        // false: the log shows "none" for the first and "off" for the second.
        if (blur.isObject()) {
            const QJsonObject b = blur.toObject();
            BackgroundBlurDev dev;
            dev.enabled = b.value(QLatin1String("enabled")).toBool(false);
            // A missing, non-numeric or fractional strength gives 50; 150 is cut to 100 and -5
            // raised to 0.
            dev.strength = std::clamp(b.value(QLatin1String("strength")).toInt(50), 0, 100);
            dev.model = b.value(QLatin1String("model")).toString();
            backgroundBlurDev_ = dev;
        }
    }

    // The index is the stored level, so the order has to match BeautyLogLevel and the loop bound
    // the number of names. "WARN" is lowered to "warn" and gives 5; an unknown or missing name
    // leaves the level unset.
    static const char* const kBeautyNames[] = {"none", "default", "verbose", "debug", "info",
                                               "warn", "error",   "fatal",   "silent"};
    const QString beauty = val("beautyLog").toString().toLower();
    for (int i = 0; i < 9; ++i) {
        if (beauty == QLatin1String(kBeautyNames[i])) {
            beautySdkLogLevel_ = i;
            break;
        }
    }

    // Set before the logging call, which prints it as the source of the values.
    loadedFromFile_ = true;
    logEffectiveConfig();
}

void AppConfig::logEffectiveConfig() const
{
    qInfo() << "[AppConfig] effective" << "source:" << (loadedFromFile_ ? "file" : "defaults") << "path:" << filePath();
    qInfo() << "[AppConfig] basic" << "isTestUseWan:" << isTestUseWan_ << "isAccountOpen:" << isAccountOpen_
            << "isReleaseMode:" << isReleaseMode_ << "isUpdateAlways:" << isUpdateAlways_;
    qInfo() << "[AppConfig] test" << "isTestLive:" << isTestLive_ << "isForceOpenPowerOnPos:" << isForceOpenPowerOnPos_;
    qInfo() << "[AppConfig] media" << "ffmpegLogLevel:" << ffmpegLogLevel_ << "macVideoOpenTimeout:" << macVideoOpenTimeout_;
    // An unset level is logged as -1, which is no index in the name table.
    qInfo() << "[AppConfig] beauty" << "beautySdkLogLevel:" << beautySdkLogLevel_.value_or(-1);
    qInfo() << "[AppConfig] window" << "enableNetworkStatusWindow:" << enableNetworkStatusWindow_
            << "networkStatusWindowScale:" << networkStatusWindowScale_;
    qInfo() << "[AppConfig] latency" << "enableLatencyStatusWindow:" << enableLatencyStatusWindow_
            << "latencyStatusWindowScale:" << latencyStatusWindowScale_;
    qInfo() << "[AppConfig] palette" << "showPaletteGuideRings:" << showPaletteGuideRings_
            << "orvellxUseNewPresetRgb:" << orvellxUseNewPresetRgb_;
    qInfo() << "[AppConfig] orvellx" << "orvellxUseDeviceRgbForPresetFavorite:" << orvellxUseDeviceRgbForPresetFavorite_;
    qInfo() << "[AppConfig] translation" << "showTranslationKeyEntry:" << showTranslationKeyEntry_;
    qInfo() << "[AppConfig] dev" << "backgroundBlurDev:"
            << (backgroundBlurDev_ ? (backgroundBlurDev_->enabled ? "on" : "off") : "none");
    qInfo() << "[AppConfig] misc" << "lastLanguageType:" << lastLanguageType_ << "isFirstUse:" << isFirstUse_
            << "objectTrackManualGuideHidden:" << objectTrackManualGuideHidden_;
}

void AppConfig::writeKey(const QString& key, const QJsonValue& value)
{
    const QString path = filePath();
    // Tells a missing file from an unreadable one: the first starts a new object with just this
    // key, the second is left untouched.
    const bool exists = QFileInfo::exists(path);
    const QJsonDocument doc = FileStoreManager::readJsonDocumentFromFile(path);
    QJsonObject o;
    // A file with valid JSON that isn't an object, such as an array, also falls to the skip below.
    if (doc.isObject()) {
        o = doc.object();
    } else if (exists) {
        qWarning() << "[AppConfig] config exists but unreadable, skip write to avoid clobbering:" << path;
        return;
    }
    // Replaces the value if the key exists; the other keys are written back as read.
    o.insert(key, value);
    FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(o));
}

void AppConfig::setLastLanguageType(int value)
{
    // Memory changes first, so the new value holds for this run even when writeKey skips the file.
    // The same goes for the two setters below.
    lastLanguageType_ = value;
    writeKey(QStringLiteral("LanguageType"), value);
}

void AppConfig::setFirstUse(bool value)
{
    isFirstUse_ = value;
    writeKey(QStringLiteral("GuideFlag"), value);
}

void AppConfig::setObjectTrackManualGuideHidden(bool value)
{
    objectTrackManualGuideHidden_ = value;
    writeKey(QStringLiteral("objectTrackManualGuideHidden"), value);
}
