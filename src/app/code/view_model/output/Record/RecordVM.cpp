/*
 * Turns the record button into recorder requests, and recorder reports back into button state. A
 * start goes through setRecording(), which may hold it until confirmRecordFpsLimit(); the change
 * of recording_ is announced by recordingChanged, and on_RecodingChanged() answers that by
 * resetting the clock and calling OutputPeers::enableRecording(). Time reports then drive the
 * shown text, while write errors and a refused start come back through setRecording(false), so
 * they stop the recorder by the same route as the button. The peers are optional: without them the
 * state still changes, but no recorder is addressed.
 */
#include "RecordVM.h"

#include "OutputPeers.h"
#include "VmProperty.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

OutputPeers*& configuredPeers()
{
    static OutputPeers* peers = nullptr;
    return peers;
}

// The translation of a key; the English text where none is loaded.
QString text(const char* key, const char* english)
{
    // translate() hands the key back when it finds no translation, so a result equal to the key
    // selects the English text.
    const QString t = QCoreApplication::translate("VANTRELSTUDIO", key);
    return t == QLatin1String(key) ? QString::fromUtf8(english) : t;
}

// 90061000 ms leaves 3661000 after the modulo and shows 01:01:01; the remainder stays below
// 86400000, so it fits an int.
QString elapsedText(qint64 ms)
{
    // A time of day: wraps after 24 hours.
    return QTime(0, 0).addMSecs(int(ms % 86400000)).toString(QStringLiteral("hh:mm:ss"));
}

RecordVM* makeRecordVM()
{
    return new RecordVM(configuredPeers());
}

constinit vn::Installed<RecordVM> g_installed{"RecordVM", &makeRecordVM};

}  // namespace

void RecordVM::configure(OutputPeers* peers)
{
    // The constructor copies this pointer, so a call made after the view model exists does not
    // reach it.
    configuredPeers() = peers;
}

RecordVM* RecordVM::Instance()
{
    return g_installed.get();
}

vn::Installed<RecordVM>& RecordVM::installed()
{
    return g_installed;
}

RecordVM::RecordVM(OutputPeers* peers, QObject* parent) : QObject(parent), peers_(peers)
{
    // Connected before an outside listener can be, so the clock is reset and the recorder
    // addressed before others hear of the change.
    connect(this, &RecordVM::recordingChanged, this, &RecordVM::on_RecodingChanged);
    if (peers_) {
        connect(peers_, &OutputPeers::canvasScreenshotSaved, this, &RecordVM::sigCanvasScreenshotSaved);
        connect(peers_, &OutputPeers::recordFinish, this, &RecordVM::on_RecordFinish);
        connect(peers_, &OutputPeers::recordTimeRecv, this, &RecordVM::on_VideoTimeRecv);
        connect(peers_, &OutputPeers::recordSegmentEvent, this, &RecordVM::on_RecordSegmentEvent);
        connect(peers_, &OutputPeers::recordStartFailed, this, &RecordVM::on_RecordStartFailed);
    }
}

VN_VM_SETTER(RecordVM, setRecordingDateTime, const QString&, recordingDateTime_, recordingDateTimeChanged)

void RecordVM::setRecording(const bool& value)
{
    if (value) {
        if (recording_)
            return;
        const double fps = peers_ ? peers_->canvasFps() : 0;
        const auto [w, h] = peers_ ? peers_->outputResolution() : std::pair<int, int>{0, 0};
        // The shorter side decides: 3840x2160 and 2160x3840 both ask at 60 fps, while exactly 30
        // fps starts at once.
        if (fps > 30 && std::min(w, h) >= 2160) {
            if (fpsLimitPending_)
                return;
            fpsLimitPending_ = true;
            emit sigRecordFpsLimitConfirmRequired();
            return;
        }
        fpsLimitPending_ = false;
        // The flag changes before the signal, so a slot that asks for the same state again returns
        // without a second start.
        recording_ = true;
        emit recordingChanged(true);
        return;
    }
    fpsLimitPending_ = false;
    if (recording_) {
        recording_ = false;
        emit recordingChanged(false);
    }
}

void RecordVM::confirmRecordFpsLimit()
{
    // An answer without an open question is ignored, for instance after setRecording(false)
    // withdrew it.
    if (!fpsLimitPending_)
        return;
    fpsLimitPending_ = false;
    if (!recording_) {
        recording_ = true;
        emit recordingChanged(true);
    }
}

void RecordVM::cancelRecordFpsLimit()
{
    fpsLimitPending_ = false;
}

void RecordVM::on_RecodingChanged(bool recording)
{
    accumulatedMs_ = 0;
    lastSegmentMs_ = 0;
    if (recording) {
        const int setting = peers_ ? peers_->recordSegDuration() : 3600;
        // The double modulo keeps negative settings in 0..86399 as well: 90000 gives 3600, -1
        // gives 86399.
        const int seconds = setting == 0 ? 86399 : ((setting % 86400) + 86400) % 86400;
        segmentLength_ = QTime(0, 0).addSecs(seconds);
        setRecordingDateTime(QStringLiteral("00:00:00"));
        // From 82800 seconds (23 hours) up the recorder gets 0, so a setting of 0 also arrives as
        // 0, by way of 86399.
        const int segmentSeconds = seconds < 82800 ? seconds : 0;
        if (peers_)
            peers_->enableRecording(true, segmentSeconds);
        return;
    }
    setRecordingDateTime(QString());
    if (peers_)
        peers_->enableRecording(false, 0);
}

void RecordVM::on_VideoTimeRecv(const QString&, qulonglong ms)
{
    if (!recording_)
        return;
    // Time that runs backwards means a new segment began. After 3599000 a report of 40 adds
    // 3599000 to the total, and the display stays at 00:59:59 instead of falling to zero. A drop
    // from 1000 ms or less is not added.
    if (ms < lastSegmentMs_ && lastSegmentMs_ > 1000)
        accumulatedMs_ += qint64(lastSegmentMs_);
    lastSegmentMs_ = ms;
    setRecordingDateTime(elapsedText(qint64(ms) + accumulatedMs_));
}

void RecordVM::on_RecordFinish(const QString& filePath)
{
    emit sigRecordFinish(filePath);
}

void RecordVM::on_RecordSegmentEvent(const QString& url, int event, int errCode)
{
    switch (event) {
    case 10: qInfo().noquote() << QStringLiteral("[SEGMENT] 分片完成:") << url; return;
    case 11:
        qInfo().noquote() << QStringLiteral("[SEGMENT] 分片切换失败, errCode=") << errCode << "url=" << url;
        return;
    case 3:
    case 6: break;
    default: return;
    }
    // The first failure clears recording_, so further reports about the same recording end here.
    if (!recording_)
        return;
    if (errCode == -28) {
        qInfo().noquote() << "[RECORD_ERROR] disk full, event=" << event << "url=" << url;
        emit sigRecordError(text("RecordDiskFull", "Disk space is full. Recording stopped."));
    } else {
        qWarning().noquote() << "[RECORD_ERROR] write error, event=" << event << "errCode=" << errCode << "url=" << url;
    }
    setRecording(false);
}

// The recorder refused to start: the button goes back to idle with the reason.
void RecordVM::on_RecordStartFailed(int errCode)
{
    if (!recording_)
        return;
    qWarning() << "[RECORD_ERROR] recorder did not start, errCode=" << errCode;
    emit sigRecordError(text("RecordStartFailed", "Recording could not start."));
    setRecording(false);
}

void RecordVM::canvasScreenshot()
{
    // The canvas capture names the file itself.
    if (peers_)
        peers_->canvasScreenshot(peers_->recordFilePath(), QString(), QStringLiteral("png"));
}
