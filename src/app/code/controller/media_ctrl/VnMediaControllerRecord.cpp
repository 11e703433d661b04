// Recording, the canvas capture's demand rule and the sinks' wiring.

#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VideoCapturer.h"
#include "VnAudioMixer.h"
#include "VnClockTimer.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnStreamPusher.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

void VnMediaController::connectSinks()
{
    VnMediaRecorder* rec = mediaRecorder_.get();
    connect(rec, &VnMediaRecorder::sigStopResp, this, &VnMediaController::onStopRecord, Qt::QueuedConnection);
    connect(
        rec, &VnMediaRecorder::sigStartResp, this,
        [this](bool ok, int err) {
            startRecordErr_ = err;
            onStartRecordResp(ok);
        },
        Qt::QueuedConnection);
    connect(rec, &VnMediaRecorder::sigTimeRecv, this, &VnMediaController::sigRecordTimeRecv, Qt::QueuedConnection);
    connect(
        rec, &VnMediaRecorder::sigEventRecv, this,
        [this](const QString& url, PusherEvent_E event, PusherErrType_E, int errCode) {
            switch (event) {
            case PUSHER_EVENT_VIDEO_ERROR:
            case PUSHER_EVENT_AUDIO_ERROR:
            case PUSHER_EVENT_SEGMENT_CLOSED:
            case PUSHER_EVENT_SEGMENT_CREATE_FAILED: emit sigRecordSegmentEvent(url, int(event), errCode); break;
            default: break;
            }
        },
        Qt::QueuedConnection);

    VnStreamPusher* push = streamPusher_.get();
    pusherContext_ = push->getEncoderContext();
    connect(push, &VnStreamPusher::sigStopResp, this, &VnMediaController::onStopPushResp, Qt::QueuedConnection);
    connect(
        push, &VnStreamPusher::sigStartResp, this,
        [this](const QString& url, bool ok, int) { onStartPushResp(url, ok); }, Qt::QueuedConnection);
    connect(
        push, &VnStreamPusher::sigEventRecv, this,
        [this](const QString& url, PusherEvent_E event, PusherErrType_E errType, int errCode) {
            emit sigPusherEventRecv(url, int(event), int(errType), errCode);
            if (event == PUSHER_EVENT_VIDEO_ERROR || event == PUSHER_EVENT_AUDIO_ERROR)
                onPusherWriteError(url);
        },
        Qt::QueuedConnection);
    connect(
        push, &VnStreamPusher::sigTimeRecv, this,
        [this](const QString& url, quint64 ms) { emit sigPusherTimeRecv(url, ms); }, Qt::QueuedConnection);

    if (mixer_)
        connect(mixer_.data(), &VnAudioMixer::sigAudioLinesChanged, this,
                &VnMediaController::updateRecorderAudioDropPpm, Qt::QueuedConnection);
}

void VnMediaController::singleShot(int ms, std::function<void()> f)
{
    auto* timer = new vn::ClockTimer(hooks_.clock, this);
    timer->setSingleShot(true);
    connect(timer, &vn::ClockTimer::timeout, this, [timer, f = std::move(f)] {
        timer->deleteLater();
        f();
    });
    timer->start(ms);
}

vn::output::CanvasState VnMediaController::canvasState() const
{
    vn::output::CanvasState s;
    const auto size = UIToAVConverter::instance().getOutputResolution();
    s.width = size.first;
    s.height = size.second;
    s.fps = VnGlobalSignalSlot::instance()->OBSCanvasFPS();
    s.portrait = GlobalSettingManage::Instance()->settingInfo().aspectRatio() == AspectRatio_Portrait;
    AVColorSpace space = AVCOL_SPC_BT709;
    AVColorRange range = AVCOL_RANGE_MPEG;
    s.colorKnown = CanvasCapture::getOutputColorInfo(space, range);
    if (s.colorKnown) {
        s.colorSpace = int(space);
        s.colorRange = int(range);
    } else {
        qWarning() << "getOutputColorInfo failed, fallback to default BT.709 + limited";
    }
    return s;
}

// --- canvas demand ---------------------------------------------------------------------

bool VnMediaController::isCanvasCapturing() const
{
    std::lock_guard<std::mutex> g(canvasMutex_);
    return canvasCapture_ && canvasCapture_->isWorking();
}

// --- recording -------------------------------------------------------------------------

void VnMediaController::enableRecording(bool enable, int segmentDurationS)
{
    if (enable)
        startRecord(segmentDurationS);
    else
        stopRecord();
}

void VnMediaController::startRecord(int segmentDurationS)
{
    if (!mediaRecorder_ || mediaRecorder_->isWorking())
        return;
    qInfo() << "++++++++++++startRecord++++++++++++";
    if (mixer_)
        mixer_->logActiveAudioSources(QStringLiteral("startRecord"));
    if (!isCanvasWork())
        startCanvasCaptureSlot(0, 0);

    const AvOutputConfig config = UIToAVConverter::instance().convertOutputConfig();
    const GlobalSettingInfo settings = GlobalSettingManage::Instance()->settingInfo();
    recordDir_ = settings.recordFilePath();
    if (!QDir(recordDir_).exists()) {
        QDir().mkpath(recordDir_);
        qInfo() << "Record directory recreated:" << recordDir_;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString base = QStringLiteral("VANTREL-REC-") + stamp;
    QString fullPath = vn::output::recordPath(recordDir_, base, config.container);
    // A second start within the same second would overwrite the first file.
    for (int n = 1; QFile::exists(fullPath); ++n) {
        base = QStringLiteral("VANTREL-REC-%1-%2").arg(stamp).arg(n);
        fullPath = vn::output::recordPath(recordDir_, base, config.container);
    }
    recordFileName_ = base + QLatin1Char('.') + config.container;
    qInfo() << "fullPath:" << fullPath;
    mediaRecorder_->setPath(fullPath);
    mediaRecorder_->setAudioEnabled(true);
    mediaRecorder_->setVideoEnabled(true);

    const vn::output::CanvasState canvas = canvasState();
    vn::output::RecordChoice choice;
    choice.quality = int(settings.recordQuality());
    choice.config = config;
    choice.crfFor = [](int side, int fps, bool high) {
        return UIToAVConverter::instance().crfForRecordQuality(side, fps, high);
    };
    const VnEncoderParamContext ctx = vn::output::recordContext(mediaRecorder_->getEncoderContext(), canvas, choice);
    mediaRecorder_->setEncoderContext(ctx);
    qInfo().noquote() << QStringLiteral("[REC-START] file=%1 quality=%2 inRes=%3x%4 outRes=%5x%6 fps=%7 crf=%8 "
                                        "maxrate=%9 bufsize=%10 expectRate=%11 channel=%12 colorSpace=%13 "
                                        "colorRange=%14 container=%15 segmentTime=%16 canvasRes=%17x%18 "
                                        "canvasFps=%19 aspectRatio=%20 build=%21 schema=2")
                             .arg(fullPath, QLatin1String(vn::output::recordQualityName(choice.quality)))
                             .arg(ctx.inWidth)
                             .arg(ctx.inHeight)
                             .arg(ctx.width)
                             .arg(ctx.height)
                             .arg(ctx.fps)
                             .arg(ctx.crf)
                             .arg(ctx.maxrate)
                             .arg(ctx.bufsize)
                             .arg(ctx.bitrate)
                             .arg(ctx.audioChannels)
                             .arg(ctx.colorSpace)
                             .arg(ctx.colorRange)
                             .arg(config.container)
                             .arg(ctx.segmentTime)
                             .arg(canvas.width)
                             .arg(canvas.height)
                             .arg(canvas.fps)
                             .arg(int(settings.aspectRatio()))
                             .arg(QStringLiteral(__DATE__ " " __TIME__));

    const bool vntpOnly =
        vntpDeviceUuids_.size() == 1 && mixer_ && mixer_->hasOnlyVntpBus() && CanvasCapture::isDisplayingVntpSource();
    mediaRecorder_->startWork(segmentDurationS, vntpOnly);
}

void VnMediaController::onStartRecordResp(bool success)
{
    qInfo() << "onStartRecordResp";
    if (!success) {
        qInfo() << "onStartRecordResp failed";
        // Tell the user interface, and let the canvas go when nothing else needs it.
        emit sigRecordStartFailed(startRecordErr_);
        updateCanvasCaptureState();
        return;
    }
    if (!mediaRecorder_->isWorking()) {
        // Stopped before its start was answered: nothing to attach, and the canvas may go.
        qInfo() << "onStartRecordResp after the recording stopped, senders not attached";
        updateCanvasCaptureState();
        return;
    }
    if (mixer_)
        mixer_->insertAudioSender(mediaRecorder_->getAudioSender());
    {
        std::lock_guard<std::mutex> g(canvasMutex_);
        if (canvasCapture_)
            canvasCapture_->insertVideoSender(mediaRecorder_->getVideoSender());
    }
    for (auto& [index, capturer] : indexVideoCapMap_) {
        if (capturer)
            capturer->resetVideoCapFrameCnt();
    }
}

void VnMediaController::stopRecord()
{
    if (!mediaRecorder_ || !mediaRecorder_->isWorking())
        return;
    qInfo() << "++++++++++++stopRecord++++++++++++";
    {
        std::lock_guard<std::mutex> g(canvasMutex_);
        if (canvasCapture_)
            canvasCapture_->removeVideoSender(mediaRecorder_->getVideoSender());
    }
    if (mixer_)
        mixer_->removeAudioSender(mediaRecorder_->getAudioSender());
    mediaRecorder_->stopWork();
    QMetaObject::invokeMethod(
        this, [this] { updateCanvasCaptureState(); }, Qt::QueuedConnection);
}

void VnMediaController::onStopRecord(QString url)
{
    for (auto& [index, capturer] : indexVideoCapMap_) {
        if (capturer)
            capturer->printVideoCapFrameCnt();
    }
    emit sigRecordFinish(url);
}

void VnMediaController::setRecorderContext(const VnEncoderParamContext& context)
{
    if (mediaRecorder_)
        mediaRecorder_->setEncoderContext(context);
}

VnEncoderParamContext VnMediaController::getRecorderContext() const
{
    return mediaRecorder_ ? mediaRecorder_->getEncoderContext() : VnEncoderParamContext{};
}

void VnMediaController::updateRecorderAudioDropPpm()
{
    if (!mixer_ || !mediaRecorder_)
        return;
    const std::vector<QString> keys = mixer_->activeUsbAudioDeviceKeys();
    const bool netLine = mixer_->hasNetworkAudioLine();
    const bool vntpBus = !mixer_->getAudioReceiver(VnAudioMixer::kVntpBusIndex).expired();
    const vn::output::UsbAudioTiming t =
        vn::output::usbAudioTiming(keys, netLine, vntpBus, hooks_.env ? hooks_.env : vn::output::processEnv());
    if (!usbTimingLogged_ || !t.sameValues(lastUsbTiming_)) {
        usbTimingLogged_ = true;
        lastUsbTiming_ = t;
        qInfo() << "[VN_USB_AUDIO_RATE] recorder audio drop ppm:" << t.dropPpm << "lead ms:" << t.leadMs
                << "anchor video:" << t.anchorVideo << "| usbLines:" << keys.size() << "| netLine:" << netLine
                << "| key:" << t.key;
    }
    mediaRecorder_->setAudioDropPpm(t.dropPpm);
    mediaRecorder_->setAudioLeadMs(t.leadMs);
    mediaRecorder_->setRecAnchorVideo(t.anchorVideo);
}
