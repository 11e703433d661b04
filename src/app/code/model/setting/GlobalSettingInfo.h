#pragma once

#include "NotifyingField.h"
#include "SettingEnums.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// The user's application-wide settings as one value record: copying and assignment
// transfer field values only. Not locked; the live record is guarded by its manager.
class GlobalSettingInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(AspectRatioType aspectRatio READ aspectRatio WRITE setAspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(VideoResolution recordResolution READ recordResolution WRITE setRecordResolution NOTIFY recordResolutionChanged)
    Q_PROPERTY(VideoFps recordFps READ recordFps WRITE setRecordFps NOTIFY recordFpsChanged)
    Q_PROPERTY(VideoBitrate recordBitrate READ recordBitrate WRITE setRecordBitrate NOTIFY recordBitrateChanged)
    Q_PROPERTY(RecordQuality recordQuality READ recordQuality WRITE setRecordQuality NOTIFY recordQualityChanged)
    Q_PROPERTY(TimeType recordSegDuration READ recordSegDuration WRITE setRecordSegDuration NOTIFY recordSegDurationChanged)
    Q_PROPERTY(QString recordFilePath READ recordFilePath WRITE setRecordFilePath NOTIFY recordFilePathChanged)
    Q_PROPERTY(VideoResolution liveResolution READ liveResolution WRITE setLiveResolution NOTIFY liveResolutionChanged)
    Q_PROPERTY(VideoFps liveFps READ liveFps WRITE setLiveFps NOTIFY liveFpsChanged)
    Q_PROPERTY(VideoBitrate liveBitrate READ liveBitrate WRITE setLiveBitrate NOTIFY liveBitrateChanged)
    Q_PROPERTY(bool landscapeModeTips READ landscapeModeTips WRITE setLandscapeModeTips NOTIFY landscapeModeTipsChanged)
    Q_PROPERTY(LanguageType language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)

public:
    explicit GlobalSettingInfo(QObject* parent = nullptr);
    GlobalSettingInfo(const GlobalSettingInfo& other);
    GlobalSettingInfo& operator=(const GlobalSettingInfo& other);
    ~GlobalSettingInfo() override = default;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

    VN_NOTIFYING_FIELD(AspectRatioType, aspectRatio, AspectRatio)
    VN_NOTIFYING_FIELD(VideoResolution, recordResolution, RecordResolution)
    VN_NOTIFYING_FIELD(VideoFps, recordFps, RecordFps)
    VN_NOTIFYING_FIELD(VideoBitrate, recordBitrate, RecordBitrate)
    VN_NOTIFYING_FIELD(RecordQuality, recordQuality, RecordQuality)
    VN_NOTIFYING_FIELD(TimeType, recordSegDuration, RecordSegDuration)
    VN_NOTIFYING_FIELD(QString, recordFilePath, RecordFilePath)
    VN_NOTIFYING_FIELD(VideoResolution, liveResolution, LiveResolution)
    VN_NOTIFYING_FIELD(VideoFps, liveFps, LiveFps)
    VN_NOTIFYING_FIELD(VideoBitrate, liveBitrate, LiveBitrate)
    VN_NOTIFYING_FIELD(bool, landscapeModeTips, LandscapeModeTips)
    VN_NOTIFYING_FIELD(LanguageType, language, Language)
    VN_NOTIFYING_FIELD(ThemeMode, themeMode, ThemeMode)

signals:
    void aspectRatioChanged(AspectRatioType value);
    void recordResolutionChanged(VideoResolution value);
    void recordFpsChanged(VideoFps value);
    void recordBitrateChanged(VideoBitrate value);
    void recordQualityChanged(RecordQuality value);
    void recordSegDurationChanged(TimeType value);
    void recordFilePathChanged(QString value);
    void liveResolutionChanged(VideoResolution value);
    void liveFpsChanged(VideoFps value);
    void liveBitrateChanged(VideoBitrate value);
    void landscapeModeTipsChanged(bool value);
    void languageChanged(LanguageType value);
    void themeModeChanged(ThemeMode value);

private:
    AspectRatioType aspectRatio_ = AspectRatio_Landscape;
    VideoResolution recordResolution_ = Resolution_1080P;
    VideoFps recordFps_ = Fps_30;
    VideoBitrate recordBitrate_ = Bitrate_Middle;
    RecordQuality recordQuality_ = Quality_Lossless;
    TimeType recordSegDuration_ = Time_1Hour;
    QString recordFilePath_;
    VideoResolution liveResolution_ = Resolution_1080P;
    VideoFps liveFps_ = Fps_30;
    VideoBitrate liveBitrate_ = Bitrate_Auto;
    bool landscapeModeTips_ = false;
    LanguageType language_ = Language_NotChosen;
    ThemeMode themeMode_ = Theme_Dark;
};

Q_DECLARE_METATYPE(GlobalSettingInfo)

// A JSON number of the settings files as an int: a fraction or a value outside 32 bits gives 0.
qint32 settingInt32(const QJsonValue& v);
