/*
 * Declares the QML-facing object behind the SD-card recording controls. QML reads the option lists
 * and the record info as properties and calls the invokable methods to change a setting, while the
 * slots take in what the registry and the peers report. A change made by the user goes out as a
 * command and does not touch recordInfo_, which is filled from reported state. Two timers drive
 * the delayed work: one waits for format reports to calm down, the other polls the card.
 */
#pragma once

#include "ListItemConfig.h"
#include "SdCardPeers.h"
#include "VnClock.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <optional>
#include <utility>

class VideoDeviceManage;
namespace vn {
class ClockTimer;
}

// The device page's SD-card recording sections: the resolutions and frame rates the
// controlled device can record to its card, the file-length choices, the record switch,
// the capacity refresh while the card page is open, and the recording notices. GUI thread.
class SdCardOptVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ListItemConfig*> sdRecordResolutions READ sdRecordResolutions WRITE setSdRecordResolutions NOTIFY
                   sdRecordResolutionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> sdRecordFpsOptions READ sdRecordFpsOptions WRITE setSdRecordFpsOptions NOTIFY
                   sdRecordFpsOptionsChanged)
    Q_PROPERTY(QList<ListItemConfig*> sdRecordSegDurationOptions READ sdRecordSegDurationOptions WRITE
                   setSdRecordSegDurationOptions NOTIFY sdRecordSegDurationOptionsChanged)
    Q_PROPERTY(
        QJsonObject sdCardRecordInfo READ sdCardRecordInfo WRITE setSdCardRecordInfo NOTIFY sdCardRecordInfoChanged)
public:
    // The value reaches changeSdRecordParam() as a plain int, and an unknown one is ignored there.
    enum RecordParamType {
        Resolution = 0,
        Fps = 1,
        SegDuration = 2,
    };
    Q_ENUM(RecordParamType)

    static constexpr int kDebounceMs = 200;
    // Period of the card polling in milliseconds, so one request every ten seconds while it runs.
    static constexpr int kFetchMs = 10000;

    // connectLanguage: also follow the language manager.
    SdCardOptVM(VideoDeviceManage* registry, SdCardPeers* peers, vn::Clock clock = {}, bool connectLanguage = true,
                QObject* parent = nullptr);
    ~SdCardOptVM() override;

    QList<ListItemConfig*> sdRecordResolutions() const { return resolutions_; }
    // Code that replaces a list remains responsible for the old items; the rebuild methods in the
    // .cpp file release them after calling the setter.
    void setSdRecordResolutions(const QList<ListItemConfig*>& value);
    QList<ListItemConfig*> sdRecordFpsOptions() const { return fpsOptions_; }
    void setSdRecordFpsOptions(const QList<ListItemConfig*>& value);
    QList<ListItemConfig*> sdRecordSegDurationOptions() const { return segOptions_; }
    void setSdRecordSegDurationOptions(const QList<ListItemConfig*>& value);
    QJsonObject sdCardRecordInfo() const { return recordInfo_; }
    void setSdCardRecordInfo(const QJsonObject& value);

    Q_INVOKABLE void changeSdRecordResolution(const QString& deviceKey, int val);
    Q_INVOKABLE void changeSdRecordFps(const QString& deviceKey, int fps);
    Q_INVOKABLE void changeSdRecordSegDuration(const QString& deviceKey, int val);
    Q_INVOKABLE void changeSdRecordParam(const QString& deviceKey, int val, int type);
    Q_INVOKABLE void toggleRecord(const QString& deviceKey);
    // Stopping works for any key, even an unknown one; starting needs a known camera that is
    // recording.
    Q_INVOKABLE void timedFetchSdInfo(const QString& deviceKey, bool isStart);

    // Also false before the first start, when the timer does not exist yet.
    bool isFetchTimerActive() const;

public slots:
    // The body uses only the new device; the default for oldDevice allows a call with one
    // argument.
    void onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                   std::pair<QString, quint32> oldDevice = {QString(), 0});
    void onSdCardRecordInfoChanged(const QString& deviceKey, std::optional<SDCardRecordInfo> info);
    void onTimedFetchTriggered();
    void onShowSdCardRecordAbnormalInfo(const QString& deviceKey, SdRecordErrType err);
    void onSdRecordSupportVideoParamChanged(const QString& deviceKey, const QList<SupportVideoParam>& list);

signals:
    void sdRecordResolutionsChanged(QList<ListItemConfig*> value);
    void sdRecordFpsOptionsChanged(QList<ListItemConfig*> value);
    void sdRecordSegDurationOptionsChanged(QList<ListItemConfig*> value);
    void sdCardRecordInfoChanged(QJsonObject value);
    void sigShowSdCardRecordAbnormalDlg(QString deviceKey, QString errTips = QString());
    void sigShowSdCardRecordAbnormalToast(QString deviceKey, QString errTips = QString());

private slots:
    void retranslateOptions();
    void onParamDebounceTimeout();

private:
    // repairSelection allows a command to the camera when the current selection is no longer
    // offered; pass false when only the labels change.
    void generateOptions(const QList<SupportVideoParam>& params, bool repairSelection);
    void buildSegOptions();

    // This class does not delete the registry or the peers, so both must stay alive as long as it
    // uses them.
    VideoDeviceManage* registry_;
    SdCardPeers* peers_;
    vn::Clock clock_;
    // The items built in the .cpp file have this object as parent, so those still listed are
    // deleted with it.
    QList<ListItemConfig*> resolutions_;
    QList<ListItemConfig*> fpsOptions_;
    QList<ListItemConfig*> segOptions_;
    QJsonObject recordInfo_;
    // The formats behind the current lists, whereas pending_ holds the latest report until the
    // debounce timer fires.
    QList<SupportVideoParam> saved_;
    QList<SupportVideoParam> pending_;
    vn::ClockTimer* debounce_ = nullptr;
    vn::ClockTimer* fetchTimer_ = nullptr;
    // Camera being polled; empty means no polling request is sent.
    QString fetchKey_;
    // State from the previous report, needed to notice the end of a recording.
    bool wasRecording_ = false;
};
