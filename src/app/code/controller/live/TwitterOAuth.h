#pragma once

#include "RelayApiOAuth.h"

namespace LivePlatform {

// X: PKCE on the authorisation; the code and its verifier go to the relay portal; the
// account and a broadcast come from the X API, the push URL from the relay; the refresh
// goes to X with the app's Basic credentials.
class TwitterOAuth : public RelayApiOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 7200;
    static QString scope() { return QStringLiteral("tweet.read tweet.write users.read offline.access"); }

    explicit TwitterOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                          RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Twitter"); }
    void fetchStreamInfo() override;

    QString broadcastId() const { return broadcastId_; }

protected:
    QNetworkReply* requestUserInfo() override;
    QNetworkReply* requestStreamInfo() override;
    QNetworkReply* requestRefresh() override;
    QString streamBroadcastId() const override { return broadcastId_; }

private:
    void createBroadcast();
    void handleCreateBroadcastReply(QNetworkReply* reply);

    QString broadcastId_;
};

}  // namespace LivePlatform
