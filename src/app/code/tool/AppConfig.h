#pragma once

#include "VnInstalled.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <optional>

// Developer and test switches from "appConfig.json" in the configuration folder,
// read once when made. Read from any thread; the setters run on the GUI thread.
class AppConfig {
public:
    enum class BeautyLogLevel { none = 0, Default = 1, verbose, debug, info, warn, error, fatal, silent };
    struct BackgroundBlurDev {
        bool enabled = false;
        int strength = 50;
        QString model;
    };

    // The process's switches: the ones the start-up installed (read on the first call when
    // make-on-first-use is on); null once the start-up took them down.
    static AppConfig* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AppConfig>& installed();
    // Reads the file.
    AppConfig();

    bool isTestUseWan() const { return isTestUseWan_; }
    bool isAccountOpen() const { return isAccountOpen_; }
    bool isReleaseMode() const { return isReleaseMode_; }
    bool isUpdateAlways() const { return isUpdateAlways_; }
    bool isTestLive() const { return isTestLive_; }
    bool isForceOpenPowerOnPos() const { return isForceOpenPowerOnPos_; }
    bool enableLatencyStatusWindow() const { return enableLatencyStatusWindow_; }
    double latencyStatusWindowScale() const { return latencyStatusWindowScale_; }
    bool enableNetworkStatusWindow() const { return enableNetworkStatusWindow_; }
    double networkStatusWindowScale() const { return networkStatusWindowScale_; }
    bool showPaletteGuideRings() const { return showPaletteGuideRings_; }
    bool orvellxUseNewPresetRgb() const { return orvellxUseNewPresetRgb_; }
    bool orvellxUseDeviceRgbForPresetFavorite() const { return orvellxUseDeviceRgbForPresetFavorite_; }
    bool showTranslationKeyEntry() const { return showTranslationKeyEntry_; }
    const std::optional<BackgroundBlurDev>& backgroundBlurDev() const { return backgroundBlurDev_; }
    int ffmpegLogLevel() const { return ffmpegLogLevel_; }
    double macVideoOpenTimeout() const { return macVideoOpenTimeout_; }
    std::optional<int> beautySdkLogLevel() const { return beautySdkLogLevel_; }
    int lastLanguageType() const { return lastLanguageType_; }
    bool isFirstUse() const { return isFirstUse_; }
    bool objectTrackManualGuideHidden() const { return objectTrackManualGuideHidden_; }
    bool isLoadedFromFile() const { return loadedFromFile_; }

    void logEffectiveConfig() const;
    // Read-modify-write of one key of the file; the values in memory stay.
    void writeKey(const QString& key, const QJsonValue& value);
    void setLastLanguageType(int value);
    void setFirstUse(bool value);
    void setObjectTrackManualGuideHidden(bool value);

    QString filePath() const;

    // A fresh record read from the current file, for tests (Instance() reads once).
    static AppConfig loadFresh() { return AppConfig(); }
    // A record read from an already parsed "appConfig.json" document, as load()
    // reads the file's document (for tests and fuzzing; no file is touched).
    static AppConfig fromDocument(const QJsonDocument& doc);

private:
    struct NoLoad {};
    explicit AppConfig(NoLoad) {}
    void load();
    void readDocument(const QJsonDocument& doc);

    bool isTestUseWan_ = true;
    bool isAccountOpen_ = true;
    bool isReleaseMode_ = true;
    bool isUpdateAlways_ = false;
    bool isTestLive_ = false;
    bool isForceOpenPowerOnPos_ = false;
    bool enableLatencyStatusWindow_ = false;
    double latencyStatusWindowScale_ = 1.5;
    bool enableNetworkStatusWindow_ = false;
    double networkStatusWindowScale_ = 1.5;
    bool showPaletteGuideRings_ = false;
    bool orvellxUseNewPresetRgb_ = true;
    bool orvellxUseDeviceRgbForPresetFavorite_ = true;
    bool showTranslationKeyEntry_ = false;
    std::optional<BackgroundBlurDev> backgroundBlurDev_;
    int ffmpegLogLevel_ = -1;
    double macVideoOpenTimeout_ = 3.0;
    std::optional<int> beautySdkLogLevel_;
    int lastLanguageType_ = -1;
    bool isFirstUse_ = false;
    bool objectTrackManualGuideHidden_ = false;
    bool loadedFromFile_ = false;
};
