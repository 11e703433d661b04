// Live pushers of the media controller. URLs carry stream keys: log lines show them
// through vnLogUrl.

#include "VnMediaControllerPush.h"

#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "PushPullParam.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnMediaGraph.h"
#include "VnOutputNames.h"
#include "VnStreamPusher.h"
#include "VnTsanPostedCall.h"

#include <QDebug>
#include <QThreadPool>

namespace {

// Starts and stops live pushes by URL and brings a broken one back. enable leads to add, which
// connects on a pool thread, and the result returns as a signal to onStartResp, which attaches the
// canvas and mixer senders or handles the failure. A write error on a running push goes through a
// debounce to startReconnect, which removes the URL and sets a timer for retry, which calls add
// again. The entry in reconnectStates_ ties these steps together: it tells a retry from a first
// start and carries the attempt number and the delay.
constexpr int kPushMaxAttempts = VnMediaController::kPushMaxAttempts;
constexpr int kPushFirstDelayMs = VnMediaController::kPushFirstDelayMs;
constexpr int kPushMaxDelayMs = VnMediaController::kPushMaxDelayMs;
constexpr int kWriteErrorDebounceMs = VnMediaController::kWriteErrorDebounceMs;

QString logUrl(const QString& url)
{
    return QString::fromStdString(vnLogUrl(url.toStdString()));
}

}  // namespace

VnMediaControllerPush::VnMediaControllerPush(VnMediaGraph& graph, Events events)
    : graph_(graph), events_(std::move(events))
{}

void VnMediaControllerPush::connectPusher()
{
    VnStreamPusher* push = graph_.pusher.get();
    QObject& owner = graph_.owner;
    // Takes over the pusher's own encoder settings as the base on which add builds the first live
    // context.
    context_ = push->getEncoderContext();
    // A stopped push needs nothing more.
    QObject::connect(
        push, &VnStreamPusher::sigStopResp, &owner, [](const QString&) {}, Qt::QueuedConnection);
    // Queued, so onStartResp runs on the owner's thread, where the timers and the reconnect maps
    // are used, and not on the thread that made the connection.
    QObject::connect(
        push, &VnStreamPusher::sigStartResp, &owner, [this](const QString& url, bool ok, int) { onStartResp(url, ok); },
        Qt::QueuedConnection);
    // Taken on the syncer's thread and posted to the owner's as a marked call.
    QObject::connect(
        push, &VnStreamPusher::sigEventRecv, &owner,
        [this, &owner](const QString& url, PusherEvent_E event, PusherErrType_E errType, int errCode) {
            // The values are copied into the posted call because the signal's references may be
            // gone when it runs. The event is reported first, then a video or audio error may
            // start the reconnect, so listeners hear of the error before the reconnect.
            QMetaObject::invokeMethod(&owner, vn::tsanPosted([this, url, event, errType, errCode] {
                events_.eventRecv(url, int(event), int(errType), errCode);
                if (event == PUSHER_EVENT_VIDEO_ERROR || event == PUSHER_EVENT_AUDIO_ERROR)
                    onWriteError(url);
            }),
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QObject::connect(
        push, &VnStreamPusher::sigTimeRecv, &owner,
        [this](const QString& url, quint64 ms) { events_.timeRecv(url, ms); }, Qt::QueuedConnection);
}

void VnMediaControllerPush::enable(const QString& url, bool enable)
{
    if (enable) {
        add(url);
        return;
    }
    // Dropping the entry is what cancels a reconnect: the timer still fires, but retry finds no
    // state and does nothing. It is done before remove, so that the URL is no longer held as
    // reconnecting while it is taken down.
    reconnectStates_.remove(url);
    writeErrorUrls_.remove(url);
    remove(url);
}

void VnMediaControllerPush::add(const QString& url)
{
    if (!graph_.pusher)
        return;
    qInfo() << "++++++++++++addPusher++++++++++++";
    if (!graph_.canvas.isWorking())
        graph_.canvas.start(0, 0);
    const GlobalSettingInfo settings = GlobalSettingManage::Instance()->settingInfo();
    vn::output::LiveChoice choice;
    choice.config = UIToAVConverter::instance().convertOutputConfig();
    choice.liveResolution = int(settings.liveResolution());
    choice.liveBitrateChoice = int(settings.liveBitrate());
    choice.outputSize = PushPullParam::resolutionTranslation(settings.liveResolution());
    graph_.pusher->setAudioEnabled(true);
    graph_.pusher->setVideoEnabled(true);
    const VnEncoderParamContext ctx = vn::output::liveContext(context_, VnMediaCanvasTap::outputState(), choice);
    // Kept so that the next add or retry starts from the settings used last.
    context_ = ctx;
    qInfo() << "rate = " << ctx.bitrate;
    qInfo() << "PushInfo:colorSpace:" << ctx.colorSpace << ",colorRange:" << ctx.colorRange;
    // The RTMP connection blocks: never on this thread.
    QThreadPool::globalInstance()->start(vn::tsanPosted([pusher = graph_.pusher, url, ctx] {
        pusher->setEncoderContext(ctx);
        pusher->addPusher(url);
    }));
}

void VnMediaControllerPush::remove(const QString& url)
{
    VnStreamPusher* pusher = graph_.pusher.get();
    if (!pusher)
        return;
    qInfo() << "++++++++++++removePusher++++++++++++";
    pusher->removePusher(url);
    // All URLs share one video and one audio sender, so these are detached only when the last URL
    // has gone. With two pushes running, removing one leaves the other supplied.
    if (pusher->getUrlSet().isEmpty()) {
        graph_.canvas.with([&](CanvasCapture* canvas) {
            if (canvas)
                canvas->removeVideoSender(pusher->getVideoSender());
        });
        if (graph_.mixer)
            graph_.mixer->removeAudioSender(pusher->getAudioSender());
    }
    graph_.canvas.updateCaptureState();
}

void VnMediaControllerPush::onStartResp(const QString& url, bool success)
{
    qInfo().noquote() << "onStartPushResp, url:" << logUrl(url) << ", success:" << (success ? "true" : "false");
    auto it = reconnectStates_.find(url);
    // Only a URL with an active entry is a retry. A first start that fails is not tried again and
    // goes straight to the last lines of this method.
    const bool reconnecting = it != reconnectStates_.end() && it->reconnecting;
    if (success) {
        if (reconnecting) {
            qInfo().noquote() << "[Reconnect] Reconnect succeeded for url:" << logUrl(url);
            // Erased before the event, so a later write error on this URL can start a new
            // reconnect with a fresh attempt count.
            reconnectStates_.erase(it);
            events_.reconnectSuccess(url);
        }
        if (graph_.mixer)
            graph_.mixer->insertAudioSender(graph_.pusher->getAudioSender());
        graph_.canvas.with([&](CanvasCapture* canvas) {
            if (canvas)
                canvas->insertVideoSender(graph_.pusher->getVideoSender());
        });
        return;
    }
    if (reconnecting)
        qInfo().noquote() << "[Reconnect] Attempt" << it->attempt << "failed for url:" << logUrl(url);
    // The attempt number is that of the try that just failed, so the last permitted one ends here.
    // Listeners get both reconnectFailed and startFailed, with the URL removed in between.
    if (reconnecting && it->attempt >= kPushMaxAttempts) {
        qInfo().noquote() << "[Reconnect] Max retries reached for url:" << logUrl(url);
        reconnectStates_.erase(it);
        events_.reconnectFailed(url);
        remove(url);
        events_.startFailed(url);
        return;
    }
    if (reconnecting) {
        // The pusher keeps a URL whose start failed; the next attempt must find it gone.
        remove(url);
        it = reconnectStates_.find(url);
        // The wait doubles up to the cap: starting from d, the waits are d, 2d, 4d and so on,
        // never above kPushMaxDelayMs.
        it->delayMs = std::min(it->delayMs * 2, kPushMaxDelayMs);
        ++it->attempt;
        // Copied out because a handler of the event below may disable the URL, which erases the
        // entry the iterator points to.
        const int attempt = it->attempt;
        const int delay = it->delayMs;
        qInfo().noquote() << "[Reconnect] Retry" << attempt << "/" << kPushMaxAttempts << "scheduled in" << delay
                          << "ms for url:" << logUrl(url);
        events_.reconnecting(url, attempt);
        graph_.singleShot(delay, [this, url] { retry(url); });
        return;
    }
    qInfo() << "onStartPushResp failed";
    remove(url);
    events_.startFailed(url);
}

// Gathers a burst of errors into one reconnect: the first error starts the timer, and further ones
// for the same URL are ignored until it fires. Errors during a reconnect are ignored too, since
// the retries already deal with the stream.
void VnMediaControllerPush::onWriteError(const QString& url)
{
    const auto it = reconnectStates_.constFind(url);
    if (it != reconnectStates_.constEnd() && it->reconnecting)
        return;
    if (writeErrorUrls_.contains(url) || !graph_.pusher || !graph_.pusher->getUrlSet().contains(url))
        return;
    qInfo().noquote() << "[Reconnect] Write error detected for url:" << logUrl(url) << ", debouncing for"
                      << kWriteErrorDebounceMs << "ms";
    writeErrorUrls_.insert(url);
    graph_.singleShot(kWriteErrorDebounceMs, [this, url] {
        writeErrorUrls_.remove(url);
        // Checked again because the state may have changed during the wait. startReconnect in turn
        // checks that the pusher still has the URL, so a push stopped meanwhile is not revived.
        const auto s = reconnectStates_.constFind(url);
        if (s != reconnectStates_.constEnd() && s->reconnecting)
            return;
        startReconnect(url);
    });
}

void VnMediaControllerPush::startReconnect(const QString& url)
{
    if (!graph_.pusher || !graph_.pusher->getUrlSet().contains(url))
        return;
    VnMediaController::PusherReconnectState& state = reconnectStates_[url];
    if (state.reconnecting)
        return;
    // Marks the URL as reconnecting, at attempt 1 with the shortest wait. This must precede the
    // timer, as retry gives up without the mark.
    state = VnMediaController::PusherReconnectState{true, 1, kPushFirstDelayMs};
    qInfo().noquote() << "[Reconnect] Stream disconnected. Starting reconnect (1/" << kPushMaxAttempts << ") in"
                      << kPushFirstDelayMs << "ms for url:" << logUrl(url);
    events_.reconnecting(url, 1);
    // Takes the broken stream out now, so that the coming add opens the URL afresh.
    remove(url);
    graph_.singleShot(kPushFirstDelayMs, [this, url] { retry(url); });
}

void VnMediaControllerPush::retry(const QString& url)
{
    const auto it = reconnectStates_.constFind(url);
    if (it != reconnectStates_.constEnd() && it->reconnecting) {
        qInfo().noquote() << "[Reconnect] Attempting reconnect for url:" << logUrl(url);
        // The entry stays in place, so onStartResp knows the result belongs to a retry and can
        // count it.
        add(url);
        return;
    }
    qInfo().noquote() << "[Reconnect] Retry cancelled (user stopped) for url:" << logUrl(url);
}

void VnMediaControllerPush::setContext(const VnEncoderParamContext& context)
{
    if (!graph_.pusher)
        return;
    // Updated together with the pusher, because add derives its settings from context_ and would
    // otherwise build on the old ones.
    context_ = context;
    graph_.pusher->setEncoderContext(context);
}
