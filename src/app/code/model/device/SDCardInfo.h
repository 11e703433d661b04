#pragma once

#include "HidDeviceParams.h"
#include "SettingEnumsFwd.h"
#include "VnClock.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Capacity and use of a camera's SD card.
struct SDCardInfo {
    qint64 totalSpace = 0;
    qint64 usedSpace = 0;
    bool isMounted = false;
    bool isLowSpeed = false;  // not part of the JSON form

    // Percentage of used space as the JSON form carries it.
    quint8 spacePercent() const;
    QJsonObject toJson() const;
    bool fromJson(const QJsonObject& object);
};

// Recording state of the SD recorder; values other than 1 count as not recording.
enum class RecordSta : quint8 {
    NotRecording = 0,
    Recording = 1,
};

// An SD-card error a device reported; no value is interpreted.
enum class SdErrorType : quint8 {
};

// Settings and state of recording onto the card. Used as a value: copies held
// by device records have no parent; copying emits nothing.
class SDCardRecordInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<VideoResolution> sdRecordResolution READ sdRecordResolution WRITE setSdRecordResolution NOTIFY sdRecordResolutionChanged)
    Q_PROPERTY(std::optional<VideoFps> sdRecordFps READ sdRecordFps WRITE setSdRecordFps NOTIFY sdRecordFpsChanged)
    Q_PROPERTY(std::optional<VideoFormat> sdRecordVideoFormat READ sdRecordVideoFormat WRITE setSdRecordVideoFormat NOTIFY sdRecordVideoFormatChanged)
    Q_PROPERTY(int sdRecordVideoBitrate READ sdRecordVideoBitrate WRITE setSdRecordVideoBitrate NOTIFY sdRecordVideoBitrateChanged)
    Q_PROPERTY(std::optional<AudioFormat> sdRecordAudioFormat READ sdRecordAudioFormat WRITE setSdRecordAudioFormat NOTIFY sdRecordAudioFormatChanged)
    Q_PROPERTY(int sdRecordAudioBitrate READ sdRecordAudioBitrate WRITE setSdRecordAudioBitrate NOTIFY sdRecordAudioBitrateChanged)
    Q_PROPERTY(int sdRecordAudioChannel READ sdRecordAudioChannel WRITE setSdRecordAudioChannel NOTIFY sdRecordAudioChannelChanged)
    Q_PROPERTY(quint16 sdRecordSegDuration READ sdRecordSegDuration WRITE setSdRecordSegDuration NOTIFY sdRecordSegDurationChanged)
    Q_PROPERTY(RecordSta sdRecordSta READ sdRecordSta WRITE setSdRecordSta NOTIFY sdRecordStaChanged)
    Q_PROPERTY(int recordTime READ recordTime WRITE setRecordTime NOTIFY recordTimeChanged)
    Q_PROPERTY(int lastRecordTime READ lastRecordTime WRITE setLastRecordTime NOTIFY lastRecordTimeChanged)
    Q_PROPERTY(int totalRecordTime READ totalRecordTime WRITE setTotalRecordTime NOTIFY totalRecordTimeChanged)
    Q_PROPERTY(QString recordTimeStr READ recordTimeStr WRITE setRecordTimeStr NOTIFY recordTimeStrChanged)
public:
    explicit SDCardRecordInfo(QObject* parent = nullptr);
    SDCardRecordInfo(const SDCardRecordInfo& other);
    SDCardRecordInfo& operator=(const SDCardRecordInfo& other);

    // Clock of the recording times, monotonic; tests substitute their own (vn::Clock::steady() restores).
    static void setClockForTest(vn::Clock clock);

    std::optional<VideoResolution> sdRecordResolution() const { return sdRecordResolution_; }
    std::optional<VideoFps> sdRecordFps() const { return sdRecordFps_; }
    std::optional<VideoFormat> sdRecordVideoFormat() const { return sdRecordVideoFormat_; }
    int sdRecordVideoBitrate() const { return sdRecordVideoBitrate_; }
    std::optional<AudioFormat> sdRecordAudioFormat() const { return sdRecordAudioFormat_; }
    int sdRecordAudioBitrate() const { return sdRecordAudioBitrate_; }
    int sdRecordAudioChannel() const { return sdRecordAudioChannel_; }
    quint16 sdRecordSegDuration() const { return sdRecordSegDuration_; }
    RecordSta sdRecordSta() const { return sdRecordSta_; }
    int recordTime() const { return recordTime_; }
    int lastRecordTime() const { return lastRecordTime_; }
    int totalRecordTime() const { return totalRecordTime_; }
    QString recordTimeStr() const { return recordTimeStr_; }

    void setSdRecordResolution(const std::optional<VideoResolution>& v);
    void setSdRecordFps(const std::optional<VideoFps>& v);
    void setSdRecordVideoFormat(const std::optional<VideoFormat>& v);
    void setSdRecordVideoBitrate(int v);
    void setSdRecordAudioFormat(const std::optional<AudioFormat>& v);
    void setSdRecordAudioBitrate(int v);
    void setSdRecordAudioChannel(int v);
    void setSdRecordSegDuration(quint16 v);
    // Stores a changed state: 1 stamps lastRecordTime, anything else clears the total. Emits nothing.
    void setSdRecordSta(const RecordSta& sta);
    void setRecordTime(int v);
    void setLastRecordTime(int v);
    void setTotalRecordTime(int v);
    void setRecordTimeStr(const QString& v);

    // While recording, adds the time since lastRecordTime to totalRecordTime.
    void updateRecordingTime();

    QJsonObject toJson() const;
    bool fromJson(const QJsonObject& object);

signals:
    void sdRecordResolutionChanged(std::optional<VideoResolution> value);
    void sdRecordFpsChanged(std::optional<VideoFps> value);
    void sdRecordVideoFormatChanged(std::optional<VideoFormat> value);
    void sdRecordVideoBitrateChanged(int value);
    void sdRecordAudioFormatChanged(std::optional<AudioFormat> value);
    void sdRecordAudioBitrateChanged(int value);
    void sdRecordAudioChannelChanged(int value);
    void sdRecordSegDurationChanged(quint16 value);
    void recordTimeChanged(int value);
    void lastRecordTimeChanged(int value);
    void totalRecordTimeChanged(int value);
    void recordTimeStrChanged(QString value);
    void sdRecordStaChanged(RecordSta value);

private:
    void copyFrom(const SDCardRecordInfo& other);

    std::optional<VideoResolution> sdRecordResolution_;
    std::optional<VideoFps> sdRecordFps_;
    std::optional<VideoFormat> sdRecordVideoFormat_;
    int sdRecordVideoBitrate_ = 0;
    std::optional<AudioFormat> sdRecordAudioFormat_;
    int sdRecordAudioBitrate_ = 0;
    int sdRecordAudioChannel_ = 0;
    quint16 sdRecordSegDuration_ = 0;
    int recordTime_ = 0;
    int lastRecordTime_ = 0;
    int totalRecordTime_ = 0;
    QString recordTimeStr_ = QStringLiteral("00:00:00");
    RecordSta sdRecordSta_ = RecordSta::NotRecording;
};

// Byte count in gigabytes with two decimals ("32.00 GB").
QString sdBytesToGbString(qint64 bytes);
// "hh:mm:ss", hours at least two digits.
QString sdRecordTimeString(int seconds);
