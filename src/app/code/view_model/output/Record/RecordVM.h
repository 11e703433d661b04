#pragma once

#include "VnInstalled.h"

#include <QObject>
#include <QString>
#include <QTime>

class OutputPeers;

// The record button's view model: asks for the 4K-above-30-fps consent, starts and
// stops the recorder, shows the elapsed time across segments and stops on a write
// failure. GUI thread only.
class RecordVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(
        QString recordingDateTime READ recordingDateTime WRITE setRecordingDateTime NOTIFY recordingDateTimeChanged)
public:
    // The process's view model: the one the start-up installed, or with make-on-first-use
    // on the one made on the first call (configure() before it); null once taken down.
    static RecordVM* Instance();
    static void configure(OutputPeers* peers);
    // Where the start-up installs the one it owns.
    static vn::Installed<RecordVM>& installed();

    explicit RecordVM(OutputPeers* peers, QObject* parent = nullptr);

    bool recording() const { return recording_; }
    void setRecording(const bool& value);
    QString recordingDateTime() const { return recordingDateTime_; }
    void setRecordingDateTime(const QString& value);

    Q_INVOKABLE void confirmRecordFpsLimit();
    Q_INVOKABLE void cancelRecordFpsLimit();
    Q_INVOKABLE void canvasScreenshot();

signals:
    void recordingDateTimeChanged(QString value);
    void recordingChanged(bool recording);
    void sigRecordFpsLimitConfirmRequired();
    void sigCanvasScreenshotSaved(bool suc, QString filePath);
    void sigRecordFinish(QString filePath);
    void sigRecordError(QString message);

private slots:
    void on_RecodingChanged(bool recording);
    void on_VideoTimeRecv(const QString& url, qulonglong ms);
    void on_RecordFinish(const QString& filePath);
    void on_RecordSegmentEvent(const QString& url, int event, int errCode);
    void on_RecordStartFailed(int errCode);

private:
    QString recordingDateTime_;
    bool recording_ = false;
    bool fpsLimitPending_ = false;
    QTime segmentLength_;
    qint64 accumulatedMs_ = 0;
    quint64 lastSegmentMs_ = 0;
    OutputPeers* peers_ = nullptr;
};
