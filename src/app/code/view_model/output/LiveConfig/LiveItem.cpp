/*
 * Runs one push as a small state machine driven by the playing flag. Setting the flag resets the
 * session's counters, arms the connect timer and starts the push, either at once or after the
 * platform service has delivered a key; clearing it undoes this. Failures end in stopToIdle, which
 * clears the flag, so the push is released in one place, on_playingChanged. Signals from the
 * shared peers and service can concern other items, so each handler first checks that the URL or
 * platform is its own.
 */
#include "LiveItem.h"

#include "LivePlatformService.h"
#include "LiveUrl.h"
#include "OutputPeers.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
const QString kCustomized = QStringLiteral("Customized");
}

LiveItem::LiveItem(OutputPeers* av, LivePlatform::LivePlatformService* platforms, vn::Clock clock, QObject* parent)
    : QObject(parent), clock_(clock), connectTimer_(new vn::ClockTimer(clock, this)), av_(av), platforms_(platforms)
{
    // Connected before anyone outside can connect. Qt calls slots in connection order, so this
    // item has already acted on the change when other listeners of playingChanged run.
    connect(this, &LiveItem::playingChanged, this, &LiveItem::on_playingChanged);
    if (av_) {
        connect(av_, &OutputPeers::pusherFailed, this, &LiveItem::on_pusherFailed);
        connect(av_, &OutputPeers::pusherTimeRecv, this, &LiveItem::onPusherTimeRecv);
    }
    if (platforms_) {
        connect(platforms_, &LivePlatform::LivePlatformService::sigStreamReady, this, &LiveItem::onStreamKeyReady);
        connect(platforms_, &LivePlatform::LivePlatformService::sigStreamFailed, this, &LiveItem::onStreamKeyFailed);
    }
    connectTimer_->setSingleShot(true);
    connect(connectTimer_, &vn::ClockTimer::timeout, this, &LiveItem::onConnectTimeout);
}

LiveItem::~LiveItem() = default;

VN_VM_SETTER(LiveItem, setId, int, id_, idChanged)
VN_VM_SETTER(LiveItem, setPlatform, const QString&, platform_, platformChanged)
VN_VM_SETTER(LiveItem, setPlatformIcon, const QUrl&, platformIcon_, platformIconChanged)
VN_VM_SETTER(LiveItem, setName, const QString&, name_, nameChanged)
VN_VM_SETTER(LiveItem, setPlaying, bool, playing_, playingChanged)
VN_VM_SETTER(LiveItem, setConnecting, bool, connecting_, connectingChanged)
VN_VM_SETTER(LiveItem, setPlayTimeStr, const QString&, playTimeStr_, playTimeStrChanged)
VN_VM_SETTER(LiveItem, setRtmpUrl, const QString&, rtmpUrl_, rtmpUrlChanged)
VN_VM_SETTER(LiveItem, setNeedsRefresh, bool, needsRefresh_, needsRefreshChanged)

void LiveItem::showReconnecting(int count)
{
    const int attempt = std::max(0, count);
    if (attempt == reconnectAttempt_)
        return;
    reconnectAttempt_ = attempt;
    emit reconnectAttemptChanged(attempt);
}

void LiveItem::showPushLost()
{
    // Ends the attempt display first, so reconnectAttempt is already 0 when pushLostChanged goes
    // out.
    showReconnecting(0);
    if (pushLost_)
        return;
    qWarning().noquote() << "[LiveItem] push lost, reconnect gave up:" << live_url::masked(activeUrl());
    pushLost_ = true;
    emit pushLostChanged(true);
}

void LiveItem::showPushTime(quint64 ms)
{
    // A report lower than the last one means the push began again. With a session started at 0 and
    // a first new report of 1000 at clock time 71000, the offset becomes 70000 and the text shows
    // 00:01:11; a report of 2000 then shows 00:01:12. The lower bound of 0 keeps the later cast to
    // unsigned from wrapping.
    if (ms < lastPushMs_)
        pushOffsetMs_ = std::max<qint64>(0, clock_.nowMs() - sessionStartMs_ - qint64(ms));
    lastPushMs_ = ms;
    setPlayTimeStr(live_url::elapsedText(ms + quint64(pushOffsetMs_)));
}

bool LiveItem::isOAuthPlatform() const
{
    return !platform_.isEmpty() && platform_ != kCustomized;
}

void LiveItem::on_playingChanged(bool playing)
{
    showReconnecting(0);
    if (playing) {
        if (std::exchange(pushLost_, false))
            emit pushLostChanged(false);
        playTime_ = QTime(0, 0, 0, 0);
        setPlayTimeStr(playTime_.toString(QStringLiteral("hh:mm:ss")));
        sessionStartMs_ = clock_.nowMs();
        lastPushMs_ = 0;
        pushOffsetMs_ = 0;
        // Set before the push is started, because startPusher and the key request can fail at once
        // and call stopToIdle from inside this call; set afterwards, they would leave an idle item
        // connecting. The timer also covers the key request: a key that takes 6 s leaves the push
        // 9 s.
        setConnecting(true);
        connectTimer_->start(kConnectTimeoutMs);
        if (isOAuthPlatform())
            refreshStreamKeyAndStart();
        else
            startPusher();
        return;
    }
    // A key that arrives after the stop is then ignored and cannot start a push.
    streamKeyRefreshPending_ = false;
    setConnecting(false);
    connectTimer_->stop();
    // Only a push that was requested is removed, and only once.
    if (!enabledUrl_.isEmpty()) {
        // The lambda holds its own copy of the URL and does not touch this item, so the item may
        // be deleted before the removal runs.
        const QString url = std::exchange(enabledUrl_, QString());
        if (av_)
            QTimer::singleShot(0, av_, [av = av_, url] { av->enablePusher(url, false); });
    }
}

void LiveItem::startPusher()
{
    if (rtmpUrl_.isEmpty()) {
        qWarning() << "[LiveItem] rtmpUrl is empty, cannot start pusher";
        stopToIdle();
        emit startFailed();
        return;
    }
    // A push is already requested, so a second call changes nothing.
    if (!enabledUrl_.isEmpty())
        return;
    if (urlBusy_ && urlBusy_(rtmpUrl_, this)) {
        qWarning().noquote() << "[LiveItem] another destination already pushes to url:" << live_url::masked(rtmpUrl_);
        stopToIdle();
        emit startFailed();
        return;
    }
    // Recorded at the request, not when the deferred call runs, so a stop in between still finds a
    // URL to remove and other items already see it as taken.
    enabledUrl_ = rtmpUrl_;
    const QString url = enabledUrl_;
    if (av_)
        QTimer::singleShot(0, av_, [av = av_, url] { av->enablePusher(url, true); });
}

void LiveItem::refreshStreamKeyAndStart()
{
    qInfo() << "[LiveItem] Refreshing stream key for OAuth platform:" << platform_;
    // Set before anything can answer: both key handlers drop an answer while this is false,
    // including the direct failure call just below.
    streamKeyRefreshPending_ = true;
    if (!platforms_) {
        onStreamKeyFailed(platform_, QStringLiteral("no live platforms"));
        return;
    }
    if (platforms_->needsTokenRefresh(platform_)) {
        qInfo() << "[LiveItem] Token expired, refreshing before fetching stream key:" << platform_;
        platforms_->refreshTokenAndRetry(platform_);
    } else {
        platforms_->requestStreamInfo(platform_);
    }
}

void LiveItem::onStreamKeyReady(const QString& platform, const QString& rtmpUrl, const QString& streamKey)
{
    if (!streamKeyRefreshPending_ || platform.compare(platform_, Qt::CaseInsensitive) != 0)
        return;
    qInfo() << "[LiveItem] Stream key refreshed for:" << platform_;
    streamKeyRefreshPending_ = false;
    // Must come before startPusher, which reads the URL from rtmpUrl_.
    setRtmpUrl(live_url::publishUrl(rtmpUrl, streamKey));
    startPusher();
}

void LiveItem::onStreamKeyFailed(const QString& platform, const QString& error)
{
    if (!streamKeyRefreshPending_ || platform.compare(platform_, Qt::CaseInsensitive) != 0)
        return;
    qWarning() << "[LiveItem] Failed to refresh stream key for:" << platform_ << "error:" << error;
    streamKeyRefreshPending_ = false;
    stopToIdle();
}

void LiveItem::onPusherTimeRecv(const QString& url, qulonglong ms)
{
    // Only a non-zero time proves that the push is running, so a report of 0 leaves the connect
    // timer armed.
    if (ms == 0 || !connecting_ || url != activeUrl())
        return;
    qInfo().noquote() << "[LiveItem] pusher connected successfully:" << live_url::masked(url);
    connectTimer_->stop();
    setConnecting(false);
}

void LiveItem::onConnectTimeout()
{
    if (!connecting_)
        return;
    qWarning().noquote() << "[LiveItem] Connection timeout after" << kConnectTimeoutMs
                         << "ms, url:" << live_url::masked(activeUrl());
    stopToIdle();
    emit startFailed();
}

void LiveItem::on_pusherFailed(const QString& url)
{
    if (!playing_ || url != activeUrl())
        return;
    qWarning().noquote() << "[LiveItem] pusher failed, stopping live:" << live_url::masked(url);
    stopToIdle();
}

// Playing is cleared last: its signal runs on_playingChanged, which releases the push, and
// listeners then find connecting already false.
void LiveItem::stopToIdle()
{
    connectTimer_->stop();
    setConnecting(false);
    setPlaying(false);
}
