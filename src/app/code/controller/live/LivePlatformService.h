#pragma once

#include "FacebookTarget.h"
#include "LiveTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace LivePlatform {

// What the live view models use of the live platforms: a platform is named by a text
// key (case does not matter; "x" is Twitter); values cross by copy. GUI thread only.
class LivePlatformService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void login(const QString& platform) = 0;
    virtual void logout(const QString& platform) = 0;
    virtual bool isLoggedIn(const QString& platform) const = 0;
    virtual QString userName(const QString& platform) const = 0;
    virtual bool needsTokenRefresh(const QString& platform) const = 0;
    virtual void refreshTokenAndRetry(const QString& platform) = 0;
    virtual void requestStreamInfo(const QString& platform) = 0;
    virtual StreamInfo getStreamInfo(const QString& platform) const = 0;
    virtual QStringList supportedPlatforms() const = 0;
    // False while a platform's stored link is still being read (sigPlatformLinkLoaded follows).
    virtual bool linksLoaded() const { return true; }

    // The service the view models reach; null until start-up installs one.
    static LivePlatformService* installed();
    static void install(LivePlatformService* service);

signals:
    void sigPlatformLoginStarted(const QString& platform);
    void sigPlatformLoggedIn(const QString& platform, const QString& userName);
    void sigPlatformLoginFailed(const QString& platform, const QString& error);
    void sigPlatformLoggedOut(const QString& platform);
    void sigStreamReady(const QString& platform, const QString& rtmpUrl, const QString& streamKey);
    void sigStreamFailed(const QString& platform, const QString& error);
    void sigFacebookTargetsReady(const QList<LivePlatform::FacebookTarget>& targets);
    // A platform's stored link was read after start-up: its state may have changed.
    void sigPlatformLinkLoaded(const QString& platform);
};

}  // namespace LivePlatform
