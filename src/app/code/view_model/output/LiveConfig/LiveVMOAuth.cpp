// Platform logins, linked destinations and their restore at start-up.
#include "LiveItem.h"
#include "LivePlatformService.h"
#include "LiveUrl.h"
#include "LiveVM.h"

#include <QDebug>

using LivePlatform::LivePlatformService;

void LiveVM::setupOAuthConnections()
{
    if (!platforms_)
        return;
    connect(platforms_, &LivePlatformService::sigPlatformLoginStarted, this, &LiveVM::onPlatformLoginStarted);
    connect(platforms_, &LivePlatformService::sigPlatformLoggedIn, this, &LiveVM::onPlatformLoggedIn);
    connect(platforms_, &LivePlatformService::sigPlatformLoginFailed, this, &LiveVM::onPlatformLoginFailed);
    connect(platforms_, &LivePlatformService::sigStreamReady, this, &LiveVM::onStreamReady);
    connect(platforms_, &LivePlatformService::sigStreamFailed, this, &LiveVM::onStreamFailed);
    connect(platforms_, &LivePlatformService::sigPlatformLinkLoaded, this, &LiveVM::onPlatformLinkLoaded);
}

bool LiveVM::isPlatformLoggedIn(const QString& platform) const
{
    return platforms_ && platforms_->isLoggedIn(platform);
}

void LiveVM::loginPlatform(const QString& platform)
{
    qInfo().noquote() << QStringLiteral("loginPlatform: %1").arg(platform);
    if (platforms_)
        platforms_->login(platform);
}

void LiveVM::clearWaitingCard()
{
    setIsWaitingAuth(false);
    setPendingAuthPlatform(QString());
    setPendingAuthPlatformIcon(QString());
}

void LiveVM::emitLoginStateChanged(const QString& platform)
{
    using Signal = void (LiveVM::*)();
    static const std::pair<const char*, Signal> table[] = {
        {"YouTube", &LiveVM::youtubeLoggedInChanged},     {"Twitch", &LiveVM::twitchLoggedInChanged},
        {"Facebook", &LiveVM::facebookLoggedInChanged},   {"Kuaishou", &LiveVM::kuaishouLoggedInChanged},
        {"Douyin", &LiveVM::douyinLoggedInChanged},       {"TikTok", &LiveVM::tiktokLoggedInChanged},
        {"Instagram", &LiveVM::instagramLoggedInChanged}, {"Twitter", &LiveVM::twitterLoggedInChanged},
    };
    for (const auto& [name, signal] : table) {
        if (platform.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            emit(this->*signal)();
            return;
        }
    }
}

void LiveVM::onPlatformLoginStarted(const QString& platform)
{
    qInfo().noquote() << QStringLiteral("OAuth login started for platform: %1").arg(platform);
    pendingOAuthPlatform_ = platform;
    authCancelled_ = false;
    cancelledPlatform_.clear();
    setIsWaitingAuth(true);
    setPendingAuthPlatform(platform);
    setPendingAuthPlatformIcon(getPlatformIconPath(platform));
    emit sigOAuthLoginStarted(platform);
}

void LiveVM::onPlatformLoggedIn(const QString& platform, const QString& userName)
{
    qInfo().noquote() << QStringLiteral("OAuth login succeeded for platform: %1, user: %2").arg(platform, userName);
    pendingUserName_ = userName;
    emitLoginStateChanged(platform);
}

void LiveVM::onPlatformLoginFailed(const QString& platform, const QString& error)
{
    qInfo().noquote() << QStringLiteral("OAuth login failed for platform: %1, error: %2").arg(platform, error);
    clearWaitingCard();
    pendingOAuthPlatform_.clear();
    pendingUserName_.clear();
    emit sigOAuthLoginCompleted(platform, false, error);
}

void LiveVM::onStreamReady(const QString& platform, const QString& rtmpUrl, const QString& streamKey)
{
    qInfo().noquote() << QStringLiteral("Stream ready for platform: %1, rtmpUrl: %2").arg(platform, rtmpUrl);
    clearWaitingCard();
    if (authCancelled_ && platform.compare(cancelledPlatform_, Qt::CaseInsensitive) == 0) {
        qInfo().noquote() << QStringLiteral(
                                 "Auth was cancelled by user, not creating LiveItem, logging out platform: %1")
                                 .arg(platform);
        if (platforms_)
            platforms_->logout(platform);
        authCancelled_ = false;
        cancelledPlatform_.clear();
    } else if (isPlatformLoggedIn(platform)) {
        const QString user = pendingUserName_.isEmpty() ? platforms_->userName(platform) : pendingUserName_;
        creatLiveByOAuth(platform, user, rtmpUrl, streamKey);
        if (LiveItem* item = findLiveItemByPlatform(platform))
            item->setNeedsRefresh(false);
        if (!pendingOAuthPlatform_.isEmpty())
            emit sigOAuthLoginCompleted(platform, true, QString());
    } else {
        qInfo().noquote() << QStringLiteral("Ignoring stale stream info for platform %1: no longer logged in "
                                            "(removed/logged out while request was in flight)")
                                 .arg(platform);
    }
    pendingOAuthPlatform_.clear();
    pendingUserName_.clear();
}

void LiveVM::onStreamFailed(const QString& platform, const QString& error)
{
    qInfo().noquote() << QStringLiteral("Stream info failed for platform: %1, error: %2").arg(platform, error);
    clearWaitingCard();
    restoreLiveItemFromCache(platform);
    emit sigOAuthLoginCompleted(platform, false, error);
    pendingOAuthPlatform_.clear();
    pendingUserName_.clear();
}

void LiveVM::cancelPendingAuth()
{
    qInfo().noquote() << QStringLiteral("User cancelled pending auth for platform: %1").arg(pendingAuthPlatform_);
    authCancelled_ = true;
    cancelledPlatform_ = pendingOAuthPlatform_.isEmpty() ? pendingAuthPlatform_ : pendingOAuthPlatform_;
    clearWaitingCard();
    if (!pendingOAuthPlatform_.isEmpty() && platforms_)
        platforms_->logout(pendingOAuthPlatform_);
    pendingOAuthPlatform_.clear();
    pendingUserName_.clear();
}

void LiveVM::logoutPlatform(const QString& platform)
{
    qInfo().noquote() << QStringLiteral("logoutPlatform: %1").arg(platform);
    if (platforms_)
        platforms_->logout(platform);
    emitLoginStateChanged(platform.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Twitter")
                                                                                         : platform);
}

void LiveVM::creatLiveByOAuth(const QString& platform, const QString& userName, const QString& rtmpUrl,
                              const QString& streamKey)
{
    const QString url = live_url::publishUrl(rtmpUrl, streamKey);
    if (LiveItem* item = findLiveItemByPlatform(platform)) {
        // A running push keeps the URL it enabled until it stops.
        item->setName(userName);
        item->setRtmpUrl(url);
        qInfo().noquote() << QStringLiteral("Updated existing LiveItem for platform: %1").arg(platform);
        return;
    }
    LiveItem* item = newItem();
    item->setPlatform(platform);
    item->setPlatformIcon(QUrl(getPlatformIconPath(platform)));
    item->setName(userName);
    item->setId(nextId_++);
    item->setRtmpUrl(url);
    adopt(item);
    qInfo().noquote() << QStringLiteral("Created LiveItem for platform: %1, user: %2, url: %3")
                             .arg(platform, userName, live_url::masked(url));
}

LiveItem* LiveVM::findLiveItemByPlatform(const QString& platform) const
{
    for (LiveItem* item : liveList_) {
        if (item->platform().compare(platform, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

bool LiveVM::restoreLiveItemFromCache(const QString& platform)
{
    if (findLiveItemByPlatform(platform) || !platforms_)
        return false;
    const LivePlatform::StreamInfo info = platforms_->getStreamInfo(platform);
    if (info.rtmpUrl.isEmpty() || info.streamKey.isEmpty())
        return false;
    creatLiveByOAuth(platform, platforms_->userName(platform), info.rtmpUrl, info.streamKey);
    if (LiveItem* item = findLiveItemByPlatform(platform))
        item->setNeedsRefresh(true);
    qInfo().noquote() << QStringLiteral("Restored LiveItem for platform: %1 from cached stream info").arg(platform);
    return true;
}

void LiveVM::restoreLiveItemsFromCacheOnStartup()
{
    if (!platforms_)
        return;
    for (const QString& platform : platforms_->supportedPlatforms()) {
        if (platforms_->isLoggedIn(platform) || platforms_->needsTokenRefresh(platform))
            restoreLiveItemFromCache(platform);
    }
}

void LiveVM::refreshOAuthTokensOnStartup()
{
    qInfo() << "Refreshing OAuth tokens on startup...";
    startupRefreshDone_ = true;
    if (!platforms_)
        return;
    for (const QString& platform : platforms_->supportedPlatforms())
        restorePlatformOnStartup(platform);
}

void LiveVM::restorePlatformOnStartup(const QString& platform)
{
    if (platforms_->isLoggedIn(platform)) {
        qInfo().noquote() << QStringLiteral("Platform %1 is logged in, requesting stream info...").arg(platform);
        platforms_->requestStreamInfo(platform);
    } else if (platforms_->needsTokenRefresh(platform)) {
        qInfo().noquote()
            << QStringLiteral("Platform %1 token expired, refreshing before restoring stream info...").arg(platform);
        platforms_->refreshTokenAndRetry(platform);
    }
}

void LiveVM::onPlatformLinkLoaded(const QString& platform)
{
    qInfo().noquote() << QStringLiteral("Stored link of %1 read").arg(platform);
    emitLoginStateChanged(platform);
    if (startupRefreshDone_)
        restorePlatformOnStartup(platform);
}
