#pragma once

#include "RelayPortalOAuth.h"

namespace LivePlatform {

// TikTok: the code goes to the relay portal's token endpoint; user information and the
// push URL come from TikTok's API with a bearer token, the refresh with the app's key.
class TikTokOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 86400;
    static QString scope() { return QStringLiteral("user.info.basic,live.room.info,live.room.manage"); }

    explicit TikTokOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                         RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("TikTok"); }
    void fetchStreamInfo() override;
    void refreshToken() override;

    QString callbackUrl() const;

protected:
    QUrl authorizationUrl() const override;
    QString pollUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void onLinkLoaded(const QMap<QString, QString>& items) override;

private:
    void handleTokenReply(QNetworkReply* reply);
    void fetchUserInfo();
    void handleUserInfoReply(QNetworkReply* reply);
    void fetchLiveStreamInfo();
    void handleStreamInfoReply(QNetworkReply* reply);
    void handleTokenRefreshReply(QNetworkReply* reply);

    const LiveEndpoints endpoints_;
    static inline const QString kClientKeyItem = QStringLiteral("tiktok.clientKey");
    static inline const QString kClientSecretItem = QStringLiteral("tiktok.clientSecret");
    QString clientKey_;
    QString clientSecret_;
    QMap<QString, QString> bearer() const;
};

}  // namespace LivePlatform
