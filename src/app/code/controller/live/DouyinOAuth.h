#pragma once

#include "RelayPortalOAuth.h"

namespace LivePlatform {

// Douyin: the code goes to the relay portal's token endpoint; user information, the
// push URL and the refresh come from Douyin's open platform (form POSTs).
class DouyinOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 1296000;
    static QString scope() { return QStringLiteral("user_info,livestream"); }

    explicit DouyinOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                         RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Douyin"); }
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
    static inline const QString kClientIdItem = QStringLiteral("douyin.clientId");
    QString clientId_;
};

}  // namespace LivePlatform
