#pragma once

#include "RelayApiOAuth.h"

namespace LivePlatform {

// TikTok: the code goes to the relay portal's token endpoint; user information and the
// push URL come from TikTok's API with a bearer token, the refresh with the app's key.
class TikTokOAuth : public RelayApiOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 86400;
    static QString scope() { return QStringLiteral("user.info.basic,live.room.info,live.room.manage"); }

    explicit TikTokOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                         RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("TikTok"); }

protected:
    QNetworkReply* requestUserInfo() override;
    QNetworkReply* requestStreamInfo() override;
    QNetworkReply* requestRefresh() override;
};

}  // namespace LivePlatform
