// Live pushers: start on the global pool, the write-error debounce and the reconnection
// runs. URLs carry stream keys: log lines show them through vnLogUrl.

#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "PushPullParam.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnMediaController.h"
#include "VnOutputNames.h"
#include "VnStreamPusher.h"

#include <QDebug>
#include <QThreadPool>

namespace {

QString logUrl(const QString& url)
{
    return QString::fromStdString(vnLogUrl(url.toStdString()));
}

}  // namespace

void VnMediaController::enablePusher(QString url, bool enable)
{
    if (enable) {
        addPusher(url);
        return;
    }
    pusherReconnectStates_.remove(url);
    pusherWriteErrorUrls_.remove(url);
    removePusher(url);
}

void VnMediaController::addPusher(const QString& url)
{
    if (!streamPusher_)
        return;
    qInfo() << "++++++++++++addPusher++++++++++++";
    if (!isCanvasWork())
        startCanvasCaptureSlot(0, 0);
    const GlobalSettingInfo settings = GlobalSettingManage::Instance()->settingInfo();
    vn::output::LiveChoice choice;
    choice.config = UIToAVConverter::instance().convertOutputConfig();
    choice.liveResolution = int(settings.liveResolution());
    choice.liveBitrateChoice = int(settings.liveBitrate());
    choice.outputSize = PushPullParam::resolutionTranslation(settings.liveResolution());
    streamPusher_->setAudioEnabled(true);
    streamPusher_->setVideoEnabled(true);
    const VnEncoderParamContext ctx = vn::output::liveContext(pusherContext_, canvasState(), choice);
    pusherContext_ = ctx;
    qInfo() << "rate = " << ctx.bitrate;
    qInfo() << "PushInfo:colorSpace:" << ctx.colorSpace << ",colorRange:" << ctx.colorRange;
    // The RTMP connection blocks: never on this thread.
    QThreadPool::globalInstance()->start([pusher = streamPusher_, url, ctx] {
        pusher->setEncoderContext(ctx);
        pusher->addPusher(url);
    });
}

void VnMediaController::removePusher(const QString& url)
{
    if (!streamPusher_)
        return;
    qInfo() << "++++++++++++removePusher++++++++++++";
    streamPusher_->removePusher(url);
    if (streamPusher_->getUrlSet().isEmpty()) {
        {
            std::lock_guard<std::mutex> g(canvasMutex_);
            if (canvasCapture_)
                canvasCapture_->removeVideoSender(streamPusher_->getVideoSender());
        }
        if (mixer_)
            mixer_->removeAudioSender(streamPusher_->getAudioSender());
    }
    updateCanvasCaptureState();
}

void VnMediaController::onStartPushResp(QString url, bool success)
{
    qInfo().noquote() << "onStartPushResp, url:" << logUrl(url) << ", success:" << (success ? "true" : "false");
    auto it = pusherReconnectStates_.find(url);
    const bool reconnecting = it != pusherReconnectStates_.end() && it->reconnecting;
    if (success) {
        if (reconnecting) {
            qInfo().noquote() << "[Reconnect] Reconnect succeeded for url:" << logUrl(url);
            pusherReconnectStates_.erase(it);
            emit sigPusherReconnectSuccess(url);
        }
        if (mixer_)
            mixer_->insertAudioSender(streamPusher_->getAudioSender());
        std::lock_guard<std::mutex> g(canvasMutex_);
        if (canvasCapture_)
            canvasCapture_->insertVideoSender(streamPusher_->getVideoSender());
        return;
    }
    if (reconnecting)
        qInfo().noquote() << "[Reconnect] Attempt" << it->attempt << "failed for url:" << logUrl(url);
    if (reconnecting && it->attempt >= kPushMaxAttempts) {
        qInfo().noquote() << "[Reconnect] Max retries reached for url:" << logUrl(url);
        pusherReconnectStates_.erase(it);
        emit sigPusherReconnectFailed(url);
        removePusher(url);
        emit pusherStartFailed(url);
        return;
    }
    if (reconnecting) {
        // The pusher keeps a URL whose start failed; the next attempt must find it gone.
        removePusher(url);
        it = pusherReconnectStates_.find(url);
        it->delayMs = std::min(it->delayMs * 2, kPushMaxDelayMs);
        ++it->attempt;
        const int attempt = it->attempt;
        const int delay = it->delayMs;
        qInfo().noquote() << "[Reconnect] Retry" << attempt << "/" << kPushMaxAttempts << "scheduled in" << delay
                          << "ms for url:" << logUrl(url);
        emit sigPusherReconnecting(url, attempt);
        singleShot(delay, [this, url] { retryPusher(url); });
        return;
    }
    qInfo() << "onStartPushResp failed";
    removePusher(url);
    emit pusherStartFailed(url);
}

void VnMediaController::onStopPushResp(QString url)
{
    Q_UNUSED(url);
}

void VnMediaController::onPusherWriteError(const QString& url)
{
    const auto it = pusherReconnectStates_.constFind(url);
    if (it != pusherReconnectStates_.constEnd() && it->reconnecting)
        return;
    if (pusherWriteErrorUrls_.contains(url) || !streamPusher_ || !streamPusher_->getUrlSet().contains(url))
        return;
    qInfo().noquote() << "[Reconnect] Write error detected for url:" << logUrl(url) << ", debouncing for"
                      << kWriteErrorDebounceMs << "ms";
    pusherWriteErrorUrls_.insert(url);
    singleShot(kWriteErrorDebounceMs, [this, url] {
        pusherWriteErrorUrls_.remove(url);
        const auto s = pusherReconnectStates_.constFind(url);
        if (s != pusherReconnectStates_.constEnd() && s->reconnecting)
            return;
        startReconnect(url);
    });
}

void VnMediaController::startReconnect(const QString& url)
{
    if (!streamPusher_ || !streamPusher_->getUrlSet().contains(url))
        return;
    PusherReconnectState& state = pusherReconnectStates_[url];
    if (state.reconnecting)
        return;
    state = PusherReconnectState{true, 1, kPushFirstDelayMs};
    qInfo().noquote() << "[Reconnect] Stream disconnected. Starting reconnect (1/" << kPushMaxAttempts << ") in"
                      << kPushFirstDelayMs << "ms for url:" << logUrl(url);
    emit sigPusherReconnecting(url, 1);
    removePusher(url);
    singleShot(kPushFirstDelayMs, [this, url] { retryPusher(url); });
}

void VnMediaController::retryPusher(const QString& url)
{
    const auto it = pusherReconnectStates_.constFind(url);
    if (it != pusherReconnectStates_.constEnd() && it->reconnecting) {
        qInfo().noquote() << "[Reconnect] Attempting reconnect for url:" << logUrl(url);
        addPusher(url);
        return;
    }
    qInfo().noquote() << "[Reconnect] Retry cancelled (user stopped) for url:" << logUrl(url);
}

void VnMediaController::setPusherContext(const VnEncoderParamContext& context)
{
    if (!streamPusher_)
        return;
    pusherContext_ = context;
    streamPusher_->setEncoderContext(context);
}

VnEncoderParamContext VnMediaController::getPusherContext() const
{
    return pusherContext_;
}
