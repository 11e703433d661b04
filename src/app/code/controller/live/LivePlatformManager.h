#pragma once

#include "LivePlatformService.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QSet>

#include <array>

namespace vn {
class ClockTimer;
}

namespace LivePlatform {

class OAuthBase;

// The one owner of the nine platform objects: forwards requests by key, relays their
// signals with the platform's display name, and refreshes tokens within 300 s of their
// expiry once a minute. GUI thread only.
class LivePlatformManager : public LivePlatformService {
    Q_OBJECT
public:
    static constexpr int kTokenCheckMs = 60000;
    static constexpr qint64 kRefreshAheadSecs = 300;
    static constexpr int kPlatformCount = 9;
    // In the order YouTube, Twitch, Facebook, Kuaishou, Douyin, TikTok, Instagram,
    // Twitter, Trovo; the manager takes them over as its children.
    using Platforms = std::array<OAuthBase*, kPlatformCount>;

    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static LivePlatformManager* instance();
    // Where the start-up installs the one it owns (LivePlatformService::installed() answers
    // the service the view models reach).
    static vn::Installed<LivePlatformManager>& installed();
    explicit LivePlatformManager(QObject* parent = nullptr);
    // The clock gives the tick and "now" (milliseconds since the epoch).
    LivePlatformManager(const Platforms& platforms, vn::Clock clock, QObject* parent = nullptr);
    ~LivePlatformManager() override;

    void login(const QString& platform) override;
    void logout(const QString& platform) override;
    bool isLoggedIn(const QString& platform) const override;
    QString userName(const QString& platform) const override;
    bool needsTokenRefresh(const QString& platform) const override;
    void refreshTokenAndRetry(const QString& platform) override;
    void requestStreamInfo(const QString& platform) override;
    StreamInfo getStreamInfo(const QString& platform) const override;
    QStringList supportedPlatforms() const override;
    bool linksLoaded() const override;

    OAuthBase* getPlatform(const QString& platform) const;

public slots:
    void onTokenRefreshTimer();

private:
    void setupConnections();
    void setupTokenRefresh();

    Platforms platforms_{};
    vn::Clock clock_;
    QSet<QString> refreshing_;
    QSet<QString> pendingLogout_;
    vn::ClockTimer* tokenRefreshTimer_ = nullptr;
};

}  // namespace LivePlatform
