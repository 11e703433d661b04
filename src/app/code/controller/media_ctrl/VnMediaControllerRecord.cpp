// Recording of the media controller.

#include "VnMediaControllerRecord.h"

#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VideoCapturer.h"
#include "VnAudioMixer.h"
#include "VnMediaControllerVideo.h"
#include "VnMediaControllerVntp.h"
#include "VnMediaGraph.h"
#include "VnMediaRecorder.h"
#include "VnTsanPostedCall.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

// Runs a recording from request to finished file through the shared recorder, mixer and canvas.
// start() picks a free path, hands the encoder context to the recorder and asks it to work; the
// reply arrives queued in onStartResp(), which then attaches the recorder's senders to the mixer
// and the canvas. stop() takes the senders off again before it stops the recorder, and the queued
// stop reply ends in onStop(), which reports the file. connectRecorder() has to run before the
// first start(), or the replies reach nobody.
VnMediaControllerRecord::VnMediaControllerRecord(VnMediaGraph& graph, const VnMediaController::Hooks& hooks,
                                                 const VnMediaControllerVideo& cameras,
                                                 const VnMediaControllerVntp& vntp, Events events)
    : graph_(graph), hooks_(hooks), cameras_(cameras), vntp_(vntp), events_(std::move(events))
{}

// Needs an existing recorder, and one call per recorder: a second call would connect the lambdas
// again and handle each reply twice. The owner is the context object, so the queued replies run on
// its thread and Qt drops the connections when it is destroyed.
void VnMediaControllerRecord::connectRecorder()
{
    VnMediaRecorder* rec = graph_.recorder.get();
    QObject& owner = graph_.owner;
    QObject::connect(
        rec, &VnMediaRecorder::sigStopResp, &owner, [this](const QString& url) { onStop(url); }, Qt::QueuedConnection);
    QObject::connect(
        rec, &VnMediaRecorder::sigStartResp, &owner,
        [this](bool ok, int err) {
            // Stored before the call because onStartResp() gets just the success flag and reads
            // the code from this member when it reports a failure.
            startErr_ = err;
            onStartResp(ok);
        },
        Qt::QueuedConnection);
    QObject::connect(
        rec, &VnMediaRecorder::sigTimeRecv, &owner,
        [this](const QString& url, quint64 ms) { events_.timeRecv(url, ms); }, Qt::QueuedConnection);
    // Taken on the syncer's thread and posted to the owner's as a marked call.
    QObject::connect(
        rec, &VnMediaRecorder::sigEventRecv, &owner,
        [this, &owner](const QString& url, PusherEvent_E event, PusherErrType_E, int errCode) {
            // The filter runs on the emitting thread, so events outside these four cost no post to
            // the owner's thread.
            switch (event) {
            case PUSHER_EVENT_VIDEO_ERROR:
            case PUSHER_EVENT_AUDIO_ERROR:
            case PUSHER_EVENT_SEGMENT_CLOSED:
            case PUSHER_EVENT_SEGMENT_CREATE_FAILED:
                // The url is captured by value: the reference belongs to the signal and may be
                // gone when the posted call runs.
                QMetaObject::invokeMethod(&owner, vn::tsanPosted([this, url, event, errCode] {
                    events_.segmentEvent(url, int(event), errCode);
                }),
                                          Qt::QueuedConnection);
                break;
            default: break;
            }
        },
        Qt::DirectConnection);
}

// With no recorder, or with one already working, this returns without an event. Otherwise the
// outcome comes later through onStartResp(), so the return of this method does not mean that
// recording has begun.
void VnMediaControllerRecord::start(int segmentDurationS)
{
    VnMediaRecorder* recorder = graph_.recorder.get();
    if (!recorder || recorder->isWorking())
        return;
    qInfo() << "++++++++++++startRecord++++++++++++";
    if (graph_.mixer)
        graph_.mixer->logActiveAudioSources(QStringLiteral("startRecord"));
    // Started before the canvas state is read for the encoder context below. If the start then
    // fails, onStartResp() has the canvas check whether it is still needed.
    if (!graph_.canvas.isWorking())
        graph_.canvas.start(0, 0);

    const AvOutputConfig config = UIToAVConverter::instance().convertOutputConfig();
    const GlobalSettingInfo settings = GlobalSettingManage::Instance()->settingInfo();
    dir_ = settings.recordFilePath();
    // The folder may have vanished since it was chosen in the settings; mkpath() also creates
    // missing parent folders.
    if (!QDir(dir_).exists()) {
        QDir().mkpath(dir_);
        qInfo() << "Record directory recreated:" << dir_;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString base = QStringLiteral("VANTREL-REC-") + stamp;
    QString fullPath = vn::output::recordPath(dir_, base, config.container);
    // A second start within the same second would overwrite the first file.
    for (int n = 1; QFile::exists(fullPath); ++n) {
        // The counter is added to the same stamp until a free name turns up: after BASE come
        // BASE-1, BASE-2 and so on. The full path is rebuilt each time because the existence check
        // works on that, not on the base name.
        base = QStringLiteral("VANTREL-REC-%1-%2").arg(stamp).arg(n);
        fullPath = vn::output::recordPath(dir_, base, config.container);
    }
    // Bare name without the folder, as returned by fileName(); base already carries the counter if
    // one was needed.
    fileName_ = base + QLatin1Char('.') + config.container;
    qInfo() << "fullPath:" << fullPath;
    recorder->setPath(fullPath);
    recorder->setAudioEnabled(true);
    recorder->setVideoEnabled(true);

    // One snapshot serves both the encoder context and the log line, so the two cannot disagree
    // when the canvas changes meanwhile.
    const vn::output::CanvasState canvas = VnMediaCanvasTap::outputState();
    vn::output::RecordChoice choice;
    choice.quality = int(settings.recordQuality());
    choice.config = config;
    choice.crfFor = [](int side, int fps, bool high) {
        return UIToAVConverter::instance().crfForRecordQuality(side, fps, high);
    };
    // The recorder's present context goes in and the result replaces it. This must come before
    // startWork() below, as must the path and the two enable flags.
    const VnEncoderParamContext ctx = vn::output::recordContext(recorder->getEncoderContext(), canvas, choice);
    recorder->setEncoderContext(ctx);
    // Each arg() with one value fills the lowest marker still left, so the calls must keep the
    // order of the numbers: the first call takes %1 and %2, inWidth takes %3, and the build stamp
    // ends at %21. A new field needs both a marker and a call in the matching place.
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

    // True just when one VNTP camera is counted, the mixer carries nothing but the VNTP bus and
    // the canvas shows a VNTP source. With two cameras the first test already fails and the mixer
    // is not asked.
    const bool vntpOnly =
        vntp_.count() == 1 && graph_.mixer && graph_.mixer->hasOnlyVntpBus() && CanvasCapture::isDisplayingVntpSource();
    recorder->startWork(segmentDurationS, vntpOnly);
}

// The reply is queued, so stop() may have run in between; that is why the working state is checked
// again after a success. The senders are attached here rather than in start(), so a failed start
// leaves nothing to detach.
void VnMediaControllerRecord::onStartResp(bool success)
{
    qInfo() << "onStartRecordResp";
    if (!success) {
        qInfo() << "onStartRecordResp failed";
        // Tell the user interface, and let the canvas go when nothing else needs it.
        events_.startFailed(startErr_);
        graph_.canvas.updateCaptureState();
        return;
    }
    if (!graph_.recorder->isWorking()) {
        // Stopped before its start was answered: nothing to attach, and the canvas may go.
        qInfo() << "onStartRecordResp after the recording stopped, senders not attached";
        graph_.canvas.updateCaptureState();
        return;
    }
    if (graph_.mixer)
        graph_.mixer->insertAudioSenderWithRecent(graph_.recorder->getAudioSender());
    // The callback may be handed a null canvas, hence the check inside it.
    graph_.canvas.with([&](CanvasCapture* canvas) {
        if (canvas)
            canvas->insertVideoSender(graph_.recorder->getVideoSender());
    });
    // Reset here and printed in onStop(), so the logged counts belong to this recording.
    cameras_.forEach([](VideoCapturer& c) { c.resetVideoCapFrameCnt(); });
}

// Both senders come off before stopWork(), so the mixer and the canvas no longer feed a recorder
// that is closing. Stopping an idle recorder does nothing and sends no event.
void VnMediaControllerRecord::stop()
{
    if (!graph_.recorder || !graph_.recorder->isWorking())
        return;
    qInfo() << "++++++++++++stopRecord++++++++++++";
    graph_.canvas.with([&](CanvasCapture* canvas) {
        if (canvas)
            canvas->removeVideoSender(graph_.recorder->getVideoSender());
    });
    if (graph_.mixer)
        graph_.mixer->removeAudioSender(graph_.recorder->getAudioSender());
    graph_.recorder->stopWork();
    // Posted, so the canvas decides whether to go on after this call has returned to the event
    // loop, not in the middle of the stop.
    QMetaObject::invokeMethod(&graph_.owner, vn::tsanPosted([this] { graph_.canvas.updateCaptureState(); }),
                              Qt::QueuedConnection);
}

void VnMediaControllerRecord::onStop(const QString& url)
{
    cameras_.forEach([](VideoCapturer& c) { c.printVideoCapFrameCnt(); });
    events_.finished(url);
}

void VnMediaControllerRecord::setContext(const VnEncoderParamContext& context)
{
    if (graph_.recorder)
        graph_.recorder->setEncoderContext(context);
}

// Without a recorder the caller gets a default-built context, which looks like any other result.
VnEncoderParamContext VnMediaControllerRecord::context() const
{
    return graph_.recorder ? graph_.recorder->getEncoderContext() : VnEncoderParamContext{};
}

// Works out the recorder's audio timing afresh from the lines now on the mixer. Nothing here
// watches the mixer, so it has to be called again after the lines change.
void VnMediaControllerRecord::updateAudioDropPpm()
{
    VnAudioMixer* mixer = graph_.mixer.data();
    if (!mixer || !graph_.recorder)
        return;
    const std::vector<QString> keys = mixer->activeUsbAudioDeviceKeys();
    const bool netLine = mixer->hasNetworkAudioLine();
    const bool vntpBus = !mixer->getAudioReceiver(VnAudioMixer::kVntpBusIndex).expired();
    // An environment given through the hooks takes the place of the process environment.
    const vn::output::UsbAudioTiming t =
        vn::output::usbAudioTiming(keys, netLine, vntpBus, hooks_.env ? hooks_.env : vn::output::processEnv());
    // Only the log depends on a change; the three setters below run on every call that gets this
    // far.
    if (!usbTimingLogged_ || !t.sameValues(lastUsbTiming_)) {
        usbTimingLogged_ = true;
        lastUsbTiming_ = t;
        qInfo() << "[VN_USB_AUDIO_RATE] recorder audio drop ppm:" << t.dropPpm << "lead ms:" << t.leadMs
                << "anchor video:" << t.anchorVideo << "| usbLines:" << keys.size() << "| netLine:" << netLine
                << "| key:" << t.key;
    }
    graph_.recorder->setAudioDropPpm(t.dropPpm);
    graph_.recorder->setAudioLeadMs(t.leadMs);
    graph_.recorder->setRecAnchorVideo(t.anchorVideo);
}
