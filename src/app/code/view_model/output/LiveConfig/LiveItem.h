#pragma once

#include "VnClock.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QUrl>

#include <functional>

class OutputPeers;

namespace LivePlatform {
class LivePlatformService;
}
namespace vn {
class ClockTimer;
}

// One live destination: starts and stops its push when `playing` changes, watches the
// start for 15 s, fetches a fresh stream key first for a linked platform, and goes idle
// when its pusher fails. The push it enabled is remembered, so a stop removes exactly
// that one even when `rtmpUrl` changed meanwhile. GUI thread only.
class LiveItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString platform READ platform WRITE setPlatform NOTIFY platformChanged)
    Q_PROPERTY(QUrl platformIcon READ platformIcon WRITE setPlatformIcon NOTIFY platformIconChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool connecting READ connecting WRITE setConnecting NOTIFY connectingChanged)
    Q_PROPERTY(QString playTimeStr READ playTimeStr WRITE setPlayTimeStr NOTIFY playTimeStrChanged)
    Q_PROPERTY(QString rtmpUrl READ rtmpUrl WRITE setRtmpUrl NOTIFY rtmpUrlChanged)
    Q_PROPERTY(bool needsRefresh READ needsRefresh WRITE setNeedsRefresh NOTIFY needsRefreshChanged)
    // The attempt of a reconnection under way (1 to reconnectAttemptsMax), 0 when none is.
    Q_PROPERTY(int reconnectAttempt READ reconnectAttempt NOTIFY reconnectAttemptChanged)
    Q_PROPERTY(int reconnectAttemptsMax READ reconnectAttemptsMax CONSTANT)
    // The push broke and every attempt to resume it failed; cleared by the next start.
    Q_PROPERTY(bool pushLost READ pushLost NOTIFY pushLostChanged)
public:
    static constexpr int kConnectTimeoutMs = 15000;
    // The media controller's attempts before it gives a broken push up.
    static constexpr int kReconnectAttemptsMax = 5;

    // Whether another destination already pushes to a URL (two destinations never share
    // one pusher).
    using UrlBusy = std::function<bool(const QString& url, const LiveItem* asking)>;

    LiveItem(OutputPeers* av, LivePlatform::LivePlatformService* platforms, vn::Clock clock = {},
             QObject* parent = nullptr);
    ~LiveItem() override;

    void setUrlBusy(UrlBusy busy) { urlBusy_ = std::move(busy); }

    int id() const { return id_; }
    QString platform() const { return platform_; }
    QUrl platformIcon() const { return platformIcon_; }
    QString name() const { return name_; }
    bool playing() const { return playing_; }
    bool connecting() const { return connecting_; }
    QString playTimeStr() const { return playTimeStr_; }
    QString rtmpUrl() const { return rtmpUrl_; }
    bool needsRefresh() const { return needsRefresh_; }
    int reconnectAttempt() const { return reconnectAttempt_; }
    static int reconnectAttemptsMax() { return kReconnectAttemptsMax; }
    bool pushLost() const { return pushLost_; }
    // The URL a push was requested for and not yet removed; empty when none.
    QString enabledUrl() const { return enabledUrl_; }
    // The URL the pusher events of this destination name: the enabled one while a push
    // runs, else `rtmpUrl`.
    QString activeUrl() const { return enabledUrl_.isEmpty() ? rtmpUrl_ : enabledUrl_; }

    void setId(int value);
    void setPlatform(const QString& value);
    void setPlatformIcon(const QUrl& value);
    void setName(const QString& value);
    void setPlaying(bool value);
    void setConnecting(bool value);
    void setPlayTimeStr(const QString& value);
    void setRtmpUrl(const QString& value);
    void setNeedsRefresh(bool value);

    // The push is being resumed (attempt `count`), or no longer (0).
    void showReconnecting(int count);
    // Resuming the push failed for good: said until the destination starts again.
    void showPushLost();

    // A time report of this destination's push: its running time. A push begun again in the
    // same session (a reconnect) counts from 0; the time shown goes on from the session's.
    void showPushTime(quint64 ms);

    bool isOAuthPlatform() const;
    void refreshStreamKeyAndStart();
    void startPusher();

signals:
    void idChanged(int value);
    void platformChanged(QString value);
    void platformIconChanged(QUrl value);
    void nameChanged(QString value);
    void playingChanged(bool value);
    void connectingChanged(bool value);
    void playTimeStrChanged(QString value);
    void rtmpUrlChanged(QString value);
    void needsRefreshChanged(bool value);
    void reconnectAttemptChanged(int value);
    void pushLostChanged(bool value);
    void startFailed();

public slots:
    void on_playingChanged(bool playing);
    void on_pusherFailed(const QString& url);
    void onStreamKeyReady(const QString& platform, const QString& rtmpUrl, const QString& streamKey);
    void onStreamKeyFailed(const QString& platform, const QString& error);
    void onPusherTimeRecv(const QString& url, qulonglong ms);
    void onConnectTimeout();

private:
    void stopToIdle();

    int id_ = -1;
    QString platform_;
    QUrl platformIcon_;
    QString name_;
    bool playing_ = false;
    bool connecting_ = false;
    QString playTimeStr_;
    QString rtmpUrl_;
    bool needsRefresh_ = false;
    int reconnectAttempt_ = 0;
    bool pushLost_ = false;
    QTime playTime_;
    vn::Clock clock_;
    qint64 sessionStartMs_ = 0;
    quint64 lastPushMs_ = 0;
    qint64 pushOffsetMs_ = 0;
    bool streamKeyRefreshPending_ = false;
    vn::ClockTimer* connectTimer_ = nullptr;

    OutputPeers* av_ = nullptr;
    LivePlatform::LivePlatformService* platforms_ = nullptr;
    QString enabledUrl_;
    UrlBusy urlBusy_;
};
