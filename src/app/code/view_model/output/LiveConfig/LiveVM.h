#pragma once

#include "LiveCustomizedConfig.h"
#include "OutputPeers.h"
#include "VnClock.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariantList>

class LiveItem;

namespace LivePlatform {
class LivePlatformService;
}
namespace vn {
class ClockTimer;
}

// The live page's view model: the destinations (custom ones kept in "live.json", linked
// ones from the live platforms), the platform logins with their waiting card, the
// running time of each push and the resume of a push whose write broke. GUI thread only.
class LiveVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<LiveItem*> liveList READ liveList WRITE setLiveList NOTIFY liveListChanged)
    Q_PROPERTY(bool havePlaying READ havePlaying WRITE setHavePlaying NOTIFY havePlayingChanged)
    Q_PROPERTY(bool isWaitingAuth READ isWaitingAuth WRITE setIsWaitingAuth NOTIFY isWaitingAuthChanged)
    Q_PROPERTY(QString pendingAuthPlatform READ pendingAuthPlatform WRITE setPendingAuthPlatform NOTIFY
                   pendingAuthPlatformChanged)
    Q_PROPERTY(QString pendingAuthPlatformIcon READ pendingAuthPlatformIcon WRITE setPendingAuthPlatformIcon NOTIFY
                   pendingAuthPlatformIconChanged)
    Q_PROPERTY(bool youtubeLoggedIn READ youtubeLoggedIn NOTIFY youtubeLoggedInChanged)
    Q_PROPERTY(bool twitchLoggedIn READ twitchLoggedIn NOTIFY twitchLoggedInChanged)
    Q_PROPERTY(bool facebookLoggedIn READ facebookLoggedIn NOTIFY facebookLoggedInChanged)
    Q_PROPERTY(bool kuaishouLoggedIn READ kuaishouLoggedIn NOTIFY kuaishouLoggedInChanged)
    Q_PROPERTY(bool douyinLoggedIn READ douyinLoggedIn NOTIFY douyinLoggedInChanged)
    Q_PROPERTY(bool tiktokLoggedIn READ tiktokLoggedIn NOTIFY tiktokLoggedInChanged)
    Q_PROPERTY(bool instagramLoggedIn READ instagramLoggedIn NOTIFY instagramLoggedInChanged)
    Q_PROPERTY(bool twitterLoggedIn READ twitterLoggedIn NOTIFY twitterLoggedInChanged)
    Q_PROPERTY(QVariantList livePlatformList READ livePlatformList NOTIFY livePlatformListChanged)
public:
    static constexpr int kReconnectIntervalMs = 3000;
    static constexpr int kMaxReconnectAttempts = 5;
    static constexpr int kStartupRefreshMs = 1000;

    struct Options {
        OutputPeers* av = nullptr;
        LivePlatform::LivePlatformService* platforms = nullptr;
        // Folder of "live.json".
        QString configDir;
        // Watchdog, reconnect and start-up refresh timers.
        vn::Clock clock;
    };

    explicit LiveVM(Options options, QObject* parent = nullptr);
    ~LiveVM() override;

    QList<LiveItem*> liveList() const { return liveList_; }
    void setLiveList(const QList<LiveItem*>& value);
    bool havePlaying() const { return havePlaying_; }
    void setHavePlaying(bool value);
    bool isWaitingAuth() const { return isWaitingAuth_; }
    void setIsWaitingAuth(bool value);
    QString pendingAuthPlatform() const { return pendingAuthPlatform_; }
    void setPendingAuthPlatform(const QString& value);
    QString pendingAuthPlatformIcon() const { return pendingAuthPlatformIcon_; }
    void setPendingAuthPlatformIcon(const QString& value);
    QVariantList livePlatformList() const { return livePlatformList_; }
    void setLivePlatformList(const QVariantList& value);

    bool youtubeLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("YouTube")); }
    bool twitchLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("Twitch")); }
    bool facebookLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("Facebook")); }
    bool kuaishouLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("Kuaishou")); }
    bool douyinLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("Douyin")); }
    bool tiktokLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("TikTok")); }
    bool instagramLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("Instagram")); }
    bool twitterLoggedIn() const { return isPlatformLoggedIn(QStringLiteral("Twitter")); }

    Q_INVOKABLE void selectLiveAdd(const QString& Name, const QString& platformTitle = QString());
    Q_INVOKABLE void setLiveItem(QQuickItem* Item);
    Q_INVOKABLE void removeLive(int id);
    Q_INVOKABLE void editLive(int id);
    Q_INVOKABLE void customeConfirm(int id, const QString& name, const QString& url, const QString& key,
                                    const QString& iconName = QStringLiteral("customized"));
    Q_INVOKABLE void loginPlatform(const QString& platform);
    Q_INVOKABLE void logoutPlatform(const QString& platform);
    Q_INVOKABLE bool isPlatformLoggedIn(const QString& platform) const;
    Q_INVOKABLE void cancelPendingAuth();

    void readJson();
    void writeJson();
    QJsonObject Value2Json() const;
    void Value2Json(const QJsonObject& object);
    void initAllLivePlatform();
    void cleanLiveList();
    void creatLiveByCustome(const LiveCustomizedConfig::Config& config);
    void openCustomizedDialog(const LiveCustomizedConfig::Config& config, const QString& platformTitle);
    static QString getIconPathByName(const QString& name);
    static QString getPlatformIconPath(const QString& name);

    void creatLiveByOAuth(const QString& platform, const QString& userName, const QString& rtmpUrl,
                          const QString& streamKey);
    LiveItem* findLiveItemByPlatform(const QString& platform) const;
    bool restoreLiveItemFromCache(const QString& platform);
    void restoreLiveItemsFromCacheOnStartup();
    void refreshOAuthTokensOnStartup();
    // The start-up restore of one platform: its stream target, or a token refresh first.
    void restorePlatformOnStartup(const QString& platform);
    // A link read late: the login state changed; restored as at start-up once that has run.
    void onPlatformLinkLoaded(const QString& platform);
    void setupOAuthConnections();

    void startReconnect(const QString& url);
    void stopReconnect(const QString& url);
    void stopReconnect();
    bool isNetworkReachable() const;
    LiveItem* findLiveItemByUrl(const QString& url) const;
    // Looks done so far for a URL being resumed; 0 when none is.
    int reconnectAttempts(const QString& url) const;
    bool isReconnecting(const QString& url) const;

    QString jsonPath() const { return jsonPath_; }
    int nextId() const { return nextId_; }
    QMap<int, LiveCustomizedConfig::Config> customConfigs() const { return customConfigs_; }

signals:
    void liveListChanged(QList<LiveItem*> value);
    void havePlayingChanged(bool value);
    void isWaitingAuthChanged(bool value);
    void pendingAuthPlatformChanged(QString value);
    void pendingAuthPlatformIconChanged(QString value);
    void livePlatformListChanged();
    void sigLiveStartFailed();
    void sigOAuthLoginStarted(QString platform);
    void sigOAuthLoginCompleted(QString platform, bool success, QString error);
    void youtubeLoggedInChanged();
    void twitchLoggedInChanged();
    void facebookLoggedInChanged();
    void kuaishouLoggedInChanged();
    void douyinLoggedInChanged();
    void tiktokLoggedInChanged();
    void instagramLoggedInChanged();
    void twitterLoggedInChanged();

public slots:
    void on_playingChanged();
    void onPusherEventRecv(const QString& url, int event, int errType, int errCode);
    void onPusherTimeRecv(const QString& url, qulonglong ms);
    void onReconnectTimeout(const QString& url);
    void onPusherFailed(const QString& url);
    // The media controller's own reconnection run for a URL: an attempt scheduled, the run
    // ended with the push back, or ended with every attempt failed.
    void onControllerReconnecting(const QString& url, int count);
    void onControllerReconnectEnded(const QString& url);
    void onControllerReconnectFailed(const QString& url);
    void onPlatformLoginStarted(const QString& platform);
    void onPlatformLoggedIn(const QString& platform, const QString& userName);
    void onPlatformLoginFailed(const QString& platform, const QString& error);
    void onStreamReady(const QString& platform, const QString& rtmpUrl, const QString& streamKey);
    void onStreamFailed(const QString& platform, const QString& error);

private:
    struct Reconnect {
        vn::ClockTimer* timer = nullptr;
        int attempts = 0;
        // The media controller runs its own reconnect for the URL: a look finding the
        // network leaves the resume to it.
        bool controllerResumes = false;
    };

    LiveItem* newItem();
    void adopt(LiveItem* item);
    void clearWaitingCard();
    void emitLoginStateChanged(const QString& platform);
    bool urlBusy(const QString& url, const LiveItem* asking) const;
    // The playing destination whose push is `url`; null when none.
    LiveItem* playingItemByUrl(const QString& url) const;

    QList<LiveItem*> liveList_;
    bool havePlaying_ = false;
    bool isWaitingAuth_ = false;
    QString pendingAuthPlatform_;
    QString pendingAuthPlatformIcon_;
    QVariantList livePlatformList_;
    QMap<int, LiveCustomizedConfig::Config> customConfigs_;
    QPointer<QQuickItem> liveItem_;
    int nextId_ = 0;
    QString jsonPath_;
    QString pendingOAuthPlatform_;
    QString pendingUserName_;
    bool authCancelled_ = false;
    // The platform whose login was cancelled: only its answer is discarded.
    QString cancelledPlatform_;
    // One resume per URL.
    QHash<QString, Reconnect> reconnects_;
    // URLs in a reconnection run of the media controller.
    QSet<QString> controllerRuns_;
    // URLs this view model re-enabled whose outcome (running time or failure) is awaited.
    QSet<QString> viewResumes_;

    OutputPeers* av_ = nullptr;
    LivePlatform::LivePlatformService* platforms_ = nullptr;
    vn::Clock clock_;
    vn::ClockTimer* startupRefreshTimer_ = nullptr;
    bool startupRefreshDone_ = false;
};
