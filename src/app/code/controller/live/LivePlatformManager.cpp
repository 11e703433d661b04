#include "LivePlatformManager.h"

#include "DouyinOAuth.h"
#include "FacebookOAuth.h"
#include "InstagramOAuth.h"
#include "KuaishouOAuth.h"
#include "TikTokOAuth.h"
#include "TrovoOAuth.h"
#include "TwitchOAuth.h"
#include "TwitterOAuth.h"
#include "VnClockTimer.h"
#include "YouTubeOAuth.h"

#include <memory>

namespace LivePlatform {

namespace {

const char* const kDisplayNames[LivePlatformManager::kPlatformCount] = {
    "YouTube", "Twitch", "Facebook", "Kuaishou", "Douyin", "TikTok", "Instagram", "Twitter", "Trovo"};

int indexOf(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("x"))
        return 7;
    for (int i = 0; i < LivePlatformManager::kPlatformCount; ++i)
        if (k.compare(QLatin1String(kDisplayNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

LivePlatformManager* makeLivePlatformManager()
{
    return new LivePlatformManager();
}

constinit vn::Installed<LivePlatformManager> g_installed{"LivePlatformManager", &makeLivePlatformManager};

}  // namespace

LivePlatformManager* LivePlatformManager::instance()
{
    return g_installed.get();
}

vn::Installed<LivePlatformManager>& LivePlatformManager::installed()
{
    return g_installed;
}

LivePlatformManager::LivePlatformManager(QObject* parent)
    : LivePlatformManager(
          [] {
              return Platforms{new YouTubeOAuth(nullptr),   new TwitchOAuth(nullptr),  new FacebookOAuth(nullptr),
                               new KuaishouOAuth(nullptr),  new DouyinOAuth(nullptr),  new TikTokOAuth(nullptr),
                               new InstagramOAuth(nullptr), new TwitterOAuth(nullptr), new TrovoOAuth(nullptr)};
          }(),
          vn::Clock::wall(), parent)
{}

LivePlatformManager::LivePlatformManager(const Platforms& platforms, vn::Clock clock, QObject* parent)
    : LivePlatformService(parent), platforms_(platforms), clock_(clock)
{
    for (OAuthBase* p : platforms_)
        p->setParent(this);
    setupConnections();
    setupTokenRefresh();
}

LivePlatformManager::~LivePlatformManager() = default;

void LivePlatformManager::setupConnections()
{
    for (int i = 0; i < kPlatformCount; ++i) {
        OAuthBase* p = platforms_[i];
        const QString name = QString::fromLatin1(kDisplayNames[i]);
        connect(p, &OAuthBase::loginSucceeded, this,
                [this, p, name] { emit sigPlatformLoggedIn(name, p->credentials().userName); });
        connect(p, &OAuthBase::loginFailed, this,
                [this, name](const QString& error) { emit sigPlatformLoginFailed(name, error); });
        connect(p, &OAuthBase::streamInfoReady, this,
                [this, name](const StreamInfo& info) { emit sigStreamReady(name, info.rtmpUrl, info.streamKey); });
        connect(p, &OAuthBase::streamInfoFailed, this,
                [this, name](const QString& error) { emit sigStreamFailed(name, error); });
        connect(p, &OAuthBase::linkLoaded, this, [this, name] { emit sigPlatformLinkLoaded(name); });
    }
    if (auto* facebook = qobject_cast<FacebookOAuth*>(platforms_[2]))
        connect(facebook, &FacebookOAuth::targetsReady, this, &LivePlatformService::sigFacebookTargetsReady);
}

void LivePlatformManager::setupTokenRefresh()
{
    tokenRefreshTimer_ = new vn::ClockTimer(clock_, this);
    connect(tokenRefreshTimer_, &vn::ClockTimer::timeout, this, &LivePlatformManager::onTokenRefreshTimer);
    tokenRefreshTimer_->start(kTokenCheckMs);
}

OAuthBase* LivePlatformManager::getPlatform(const QString& platform) const
{
    const int i = indexOf(platform);
    return i < 0 ? nullptr : platforms_[i];
}

void LivePlatformManager::login(const QString& platform)
{
    OAuthBase* p = getPlatform(platform);
    if (!p)
        return;
    emit sigPlatformLoginStarted(platform);
    p->startLogin();
}

void LivePlatformManager::logout(const QString& platform)
{
    OAuthBase* p = getPlatform(platform);
    if (!p)
        return;
    if (refreshing_.contains(platform))
        pendingLogout_.insert(platform);
    p->logout();
    emit sigPlatformLoggedOut(platform);
}

bool LivePlatformManager::isLoggedIn(const QString& platform) const
{
    const OAuthBase* p = getPlatform(platform);
    return p && p->state() == LoggedIn;
}

QString LivePlatformManager::userName(const QString& platform) const
{
    const OAuthBase* p = getPlatform(platform);
    return p ? p->credentials().userName : QString();
}

bool LivePlatformManager::needsTokenRefresh(const QString& platform) const
{
    const OAuthBase* p = getPlatform(platform);
    return p && p->state() == TokenExpired;
}

void LivePlatformManager::requestStreamInfo(const QString& platform)
{
    if (OAuthBase* p = getPlatform(platform))
        p->fetchStreamInfo();
}

StreamInfo LivePlatformManager::getStreamInfo(const QString& platform) const
{
    const OAuthBase* p = getPlatform(platform);
    return p ? p->streamInfo() : StreamInfo{};
}

bool LivePlatformManager::linksLoaded() const
{
    for (const OAuthBase* p : platforms_)
        if (!p->isLinkLoaded())
            return false;
    return true;
}

QStringList LivePlatformManager::supportedPlatforms() const
{
    QStringList names;
    for (const char* n : kDisplayNames)
        names << QString::fromLatin1(n);
    return names;
}

void LivePlatformManager::refreshTokenAndRetry(const QString& platform)
{
    OAuthBase* p = getPlatform(platform);
    if (!p || refreshing_.contains(platform))
        return;
    refreshing_.insert(platform);
    // One outcome per attempt: whichever signal comes first drops both connections.
    auto done = std::make_shared<QMetaObject::Connection>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    const auto drop = [done, failed] {
        QObject::disconnect(*done);
        QObject::disconnect(*failed);
    };
    *done = connect(p, &OAuthBase::tokenRefreshed, this, [this, platform, drop] {
        drop();
        refreshing_.remove(platform);
        if (pendingLogout_.remove(platform)) {
            if (OAuthBase* q = getPlatform(platform))
                q->logout();
            return;
        }
        if (OAuthBase* q = getPlatform(platform))
            q->fetchStreamInfo();
    });
    *failed = connect(p, &OAuthBase::tokenRefreshFailed, this, [this, platform, drop](const QString& error) {
        drop();
        refreshing_.remove(platform);
        pendingLogout_.remove(platform);
        emit sigStreamFailed(platform, error);
    });
    p->refreshToken();
}

void LivePlatformManager::onTokenRefreshTimer()
{
    const qint64 now = clock_.nowMs() / 1000;
    for (OAuthBase* p : platforms_) {
        if (p->state() != LoggedIn)
            continue;
        const qint64 expiresAt = p->credentials().expiresAt;
        if (now > expiresAt - kRefreshAheadSecs)
            p->refreshToken();
        // Past its expiry with no new token: the link waits for a refresh.
        if (p->state() == LoggedIn && expiresAt > 0 && now >= p->credentials().expiresAt)
            p->markTokenExpired();
    }
}

}  // namespace LivePlatform
