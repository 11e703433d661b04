#pragma once

#include "RelayPortalOAuth.h"

namespace LivePlatform {

// X: PKCE on the authorisation; the code and its verifier go to the relay portal; the
// account and a broadcast come from the X API, the push URL from the relay; the refresh
// goes to X with the app's Basic credentials.
class TwitterOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 7200;
    static QString scope() { return QStringLiteral("tweet.read tweet.write users.read offline.access"); }

    explicit TwitterOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                          RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Twitter"); }
    void fetchStreamInfo() override;
    void refreshToken() override;

    QString callbackUrl() const;
    QString broadcastId() const { return broadcastId_; }

protected:
    QUrl authorizationUrl() const override;
    QString pollUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void onLinkLoaded(const QMap<QString, QString>& items) override;

private:
    void handleTokenReply(QNetworkReply* reply);
    void fetchUserInfo();
    void handleUserInfoReply(QNetworkReply* reply);
    void createBroadcast();
    void handleCreateBroadcastReply(QNetworkReply* reply);
    void fetchLiveStreamInfo();
    void handleStreamInfoReply(QNetworkReply* reply);
    void handleTokenRefreshReply(QNetworkReply* reply);
    QMap<QString, QString> bearer() const;

    const LiveEndpoints endpoints_;
    static inline const QString kClientIdItem = QStringLiteral("twitter.clientId");
    static inline const QString kClientSecretItem = QStringLiteral("twitter.clientSecret");
    QString clientId_;
    QString clientSecret_;
    QString broadcastId_;
};

}  // namespace LivePlatform
