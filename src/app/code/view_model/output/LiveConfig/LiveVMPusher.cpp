// Pusher events: the running time, the failure relay and the resume of a broken push.
#include "LiveItem.h"
#include "LiveUrl.h"
#include "LiveVM.h"
#include "VnClockTimer.h"

#include <QDebug>

void LiveVM::onPusherTimeRecv(const QString& url, qulonglong ms)
{
    qInfo().noquote() << QStringLiteral("url:%1 event:%2").arg(live_url::masked(url)).arg(ms);
    if (viewResumes_.remove(url))
        qInfo().noquote()
            << QStringLiteral("[Reconnect] Resume by the live view succeeded for url:%1").arg(live_url::masked(url));
    for (LiveItem* item : std::as_const(liveList_)) {
        if (item->playing() && item->activeUrl() == url) {
            item->showPushTime(ms);
            return;
        }
    }
}

void LiveVM::onPusherFailed(const QString& url)
{
    if (const LiveItem* item = findLiveItemByUrl(url))
        qInfo().noquote()
            << QStringLiteral("Pusher failed for platform: %1, url: %2").arg(item->platform(), live_url::masked(url));
    if (viewResumes_.remove(url))
        qInfo().noquote()
            << QStringLiteral("[Reconnect] Resume by the live view failed for url:%1").arg(live_url::masked(url));
    // The pusher is gone: nothing left to resume.
    controllerRuns_.remove(url);
    stopReconnect(url);
}

// One policy acts per failure. A write failure the media controller takes up is resumed
// by its own attempts; resuming it here as well would publish the stream twice. The looks
// still run: five without a network take the destination back to idle.
void LiveVM::onControllerReconnecting(const QString& url, int count)
{
    controllerRuns_.insert(url);
    if (LiveItem* item = playingItemByUrl(url))
        item->showReconnecting(count);
    const auto it = reconnects_.find(url);
    if (it != reconnects_.end() && !it->controllerResumes) {
        it->controllerResumes = true;
        qInfo().noquote() << QStringLiteral("Media controller reconnecting url:%1 (attempt %2), resume left to it")
                                 .arg(live_url::masked(url))
                                 .arg(count);
    }
}

void LiveVM::onControllerReconnectFailed(const QString& url)
{
    // Before the failure that takes the destination idle, or after it.
    if (LiveItem* item = findLiveItemByUrl(url))
        item->showPushLost();
    onControllerReconnectEnded(url);
}

void LiveVM::onControllerReconnectEnded(const QString& url)
{
    controllerRuns_.remove(url);
    if (LiveItem* item = playingItemByUrl(url))
        item->showReconnecting(0);
    // Its run is over, either way: a look still waiting has nothing left to resume.
    if (const auto it = reconnects_.constFind(url); it != reconnects_.constEnd() && it->controllerResumes) {
        qInfo().noquote() << QStringLiteral("Media controller's reconnect ended for url:%1, looks stopped")
                                 .arg(live_url::masked(url));
        stopReconnect(url);
    }
}

void LiveVM::onPusherEventRecv(const QString& url, int event, int errType, int errCode)
{
    qInfo().noquote() << QStringLiteral("url:%1 event:%2 errType:%3 errCode:%4")
                             .arg(live_url::masked(url))
                             .arg(event)
                             .arg(errType)
                             .arg(errCode);
    if ((errType == 2 || errType == 3) && errCode == -32) {
        qInfo().noquote() << QStringLiteral(
                                 "Network disconnected error detected during write, starting reconnect for url:%1")
                                 .arg(live_url::masked(url));
        startReconnect(url);
        // An output write error (events 3 and 6) is always taken up by the media
        // controller's own run, which starts after its debounce: decided here, so that a
        // late start of that run cannot leave both resuming the stream.
        if (event == 3 || event == 6) {
            auto it = reconnects_.find(url);
            if (it != reconnects_.end() && !it->controllerResumes) {
                it->controllerResumes = true;
                qInfo().noquote() << QStringLiteral("[Reconnect] Resume of url:%1 left to the media controller")
                                         .arg(live_url::masked(url));
            }
        }
    }
}

void LiveVM::startReconnect(const QString& url)
{
    Reconnect& r = reconnects_[url];
    if (!r.timer) {
        r.timer = new vn::ClockTimer(clock_, this);
        r.timer->setSingleShot(true);
        connect(r.timer, &vn::ClockTimer::timeout, this, [this, url] { onReconnectTimeout(url); });
        r.attempts = 0;
    }
    r.controllerResumes = r.controllerResumes || controllerRuns_.contains(url);
    qInfo().noquote() << QStringLiteral("Starting reconnect attempt for url:%1, count:%2/%3")
                             .arg(live_url::masked(url))
                             .arg(r.attempts + 1)
                             .arg(kMaxReconnectAttempts);
    r.timer->start(kReconnectIntervalMs);
}

void LiveVM::onReconnectTimeout(const QString& url)
{
    auto it = reconnects_.find(url);
    if (it == reconnects_.end())
        return;
    const int attempts = ++it->attempts;
    qInfo().noquote() << QStringLiteral("Reconnect timeout, attempt %1/%2 for url:%3")
                             .arg(attempts)
                             .arg(kMaxReconnectAttempts)
                             .arg(live_url::masked(url));
    if (isNetworkReachable()) {
        qInfo().noquote() << QStringLiteral("Network is reachable, attempting to resume streaming for url:%1")
                                 .arg(live_url::masked(url));
        LiveItem* item = findLiveItemByUrl(url);
        const bool controllerResumes = it->controllerResumes;
        stopReconnect(url);
        if (controllerResumes) {
            qInfo().noquote() << QStringLiteral("Resume left to the media controller's reconnect for url:%1")
                                     .arg(live_url::masked(url));
            return;
        }
        if (item && item->playing() && av_) {
            // The broken pusher goes first, so one pusher runs afterwards.
            av_->enablePusher(url, false);
            av_->enablePusher(url, true);
            viewResumes_.insert(url);
            qInfo().noquote() << QStringLiteral("Pusher re-enabled for url:%1").arg(live_url::masked(url));
            qInfo().noquote() << QStringLiteral("[Reconnect] Resume by the live view attempted for url:%1")
                                     .arg(live_url::masked(url));
        }
        return;
    }
    if (attempts < kMaxReconnectAttempts) {
        qInfo() << "Network not reachable, scheduling next reconnect attempt";
        it->timer->start(kReconnectIntervalMs);
        return;
    }
    qInfo().noquote()
        << QStringLiteral("Max reconnect attempts reached for url:%1, stopping").arg(live_url::masked(url));
    stopReconnect(url);
    for (LiveItem* item : std::as_const(liveList_)) {
        if (item->playing() && item->activeUrl() == url) {
            item->showPushLost();
            item->setPlaying(false);
        }
    }
}

void LiveVM::stopReconnect(const QString& url)
{
    const auto it = reconnects_.find(url);
    if (it == reconnects_.end())
        return;
    it->timer->stop();
    it->timer->deleteLater();
    reconnects_.erase(it);
}

void LiveVM::stopReconnect()
{
    const QStringList urls = reconnects_.keys();
    for (const QString& url : urls)
        stopReconnect(url);
}

bool LiveVM::isNetworkReachable() const
{
    // Without a way to tell, a look counts as worth a try.
    return !av_ || av_->reachability() != OutputPeers::Reachability::Offline;
}

LiveItem* LiveVM::findLiveItemByUrl(const QString& url) const
{
    for (LiveItem* item : liveList_) {
        if (item->activeUrl() == url)
            return item;
    }
    return nullptr;
}

LiveItem* LiveVM::playingItemByUrl(const QString& url) const
{
    for (LiveItem* item : liveList_) {
        if (item->playing() && item->activeUrl() == url)
            return item;
    }
    return nullptr;
}

int LiveVM::reconnectAttempts(const QString& url) const
{
    return reconnects_.value(url).attempts;
}

bool LiveVM::isReconnecting(const QString& url) const
{
    return reconnects_.contains(url);
}
