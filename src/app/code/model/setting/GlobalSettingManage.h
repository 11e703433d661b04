#pragma once

#include "GlobalSettingInfo.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <shared_mutex>

class Debouncer;

// Owner of the live settings record: "globalSettingConfig.json" (saved 500 ms after the
// last change) and "languageSetting.json" (saved at once). Any thread may read copies
// and update; the manager's signals are emitted after the record lock is released.
class GlobalSettingManage : public QObject {
    Q_OBJECT
public:
    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static GlobalSettingManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<GlobalSettingManage>& installed();
    // A manager of its own, loaded from the current configuration folder (tests; the
    // process installs one). saveDelayMs is the debounce of the general file,
    // counted on `clock`.
    explicit GlobalSettingManage(int saveDelayMs = 500, vn::Clock clock = {});
    ~GlobalSettingManage() override;

    GlobalSettingInfo settingInfo() const;

    void updateAspectRatio(AspectRatioType val, bool save);
    void updateRecordResolution(VideoResolution val, bool save);
    void updateRecordFps(VideoFps val, bool save);
    void updateRecordBitrate(VideoBitrate val, bool save);
    void updateRecordQuality(RecordQuality val, bool save);
    void updateRecordSegDuration(TimeType val, bool save);
    void updateRecordFilePath(QString val, bool save);
    void updateLiveResolution(VideoResolution val, bool save);
    void updateLiveFps(VideoFps val, bool save);
    void updateLiveBitrate(VideoBitrate val, bool save);
    void updateLandscapeModeTips(bool val, bool save);
    void updateThemeMode(ThemeMode val, bool save);
    void updateLanguage(const LanguageType& val, bool save);

    void setSettingInfo(const GlobalSettingInfo& info, bool save);

    // Switches the UI language when the stored language changes (the language manager
    // installs it at start-up). Called on the manager's thread; unset, a change is only
    // stored and announced.
    static void setLanguageApplier(std::function<void(LanguageType)> apply);

    void saveLanguageSettingFile();
    void onSaveGlobalSettingFile();
    // A save of the general file still waiting (its debounce, or the hand-over to the
    // manager's thread) is written now, on the caller's thread.
    void flushPendingSave();
    bool loadGlobalSettingConfig();
    bool loadLanguageSettingConfig();
    void initialize();
    void initGlobalSettingFilePath();
    void initLanguageSettingFilePath();

    QString globalFilePath() const { return globalFilePath_; }
    QString languageFilePath() const { return languageFilePath_; }
    // Writes of the general file so far (diagnostics).
    int globalFileWrites() const { return globalFileWrites_.load(); }

signals:
    void sigAspectRatioChanged(const AspectRatioType& val, const AspectRatioType& oldVal);
    void sigRecordResolutionChanged(const VideoResolution& val, const VideoResolution& oldVal);
    void sigRecordFpsChanged(const VideoFps& val, const VideoFps& oldVal);
    void sigRecordBitrateChanged(const VideoBitrate& val, const VideoBitrate& oldVal);
    void sigRecordQualityChanged(const RecordQuality& val, const RecordQuality& oldVal);
    void sigRecordSegDurationChanged(const TimeType& val, const TimeType& oldVal);
    void sigRecordFilePathChanged(const QString& val, const QString& oldVal);
    void sigLiveResolutionChanged(const VideoResolution& val, const VideoResolution& oldVal);
    void sigLiveFpsChanged(const VideoFps& val, const VideoFps& oldVal);
    void sigLiveBitrateChanged(const VideoBitrate& val, const VideoBitrate& oldVal);
    void sigLanguageChanged(const LanguageType& val, const LanguageType& oldVal);
    void sigLandscapeModeTipsChanged(bool val, bool oldVal);
    void sigThemeModeChanged(ThemeMode val, ThemeMode oldVal);

private slots:
    void saveGlobalSettingFile();
    void onLanguageChanged(LanguageType val, LanguageType oldVal);

private:
    template <typename T, typename Sig>
    void updateField(T val, bool save, T (GlobalSettingInfo::*get)() const, void (GlobalSettingInfo::*set)(T), Sig sig);

    GlobalSettingInfo info_;
    mutable std::shared_mutex recordLock_;
    QString globalFilePath_;
    QMutex globalFileMutex_;
    QPointer<Debouncer> debouncer_;
    QString languageFilePath_;
    QMutex languageFileMutex_;
    int saveDelayMs_;
    vn::Clock clock_;
    std::atomic_int globalFileWrites_{0};
    // A change asked for a save of the general file that has not been written yet.
    std::atomic_bool savePending_{false};
};
