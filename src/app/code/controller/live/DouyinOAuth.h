#pragma once

#include "RelayApiOAuth.h"

namespace LivePlatform {

// Douyin: the code goes to the relay portal's token endpoint; user information, the
// push URL and the refresh come from Douyin's open platform (form POSTs).
class DouyinOAuth : public RelayApiOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 1296000;
    static QString scope() { return QStringLiteral("user_info,livestream"); }

    explicit DouyinOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                         RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Douyin"); }

protected:
    QNetworkReply* requestUserInfo() override;
    QNetworkReply* requestStreamInfo() override;
    QNetworkReply* requestRefresh() override;

private:
    // The open platform's form of the user's token and open id.
    QMap<QString, QString> userForm() const;
};

}  // namespace LivePlatform
