/*
 * YouTube sign-in through a local redirect, with one request that finds the account's existing
 * live stream to push to.
 */
#pragma once

#include "LiveEndpoints.h"
#include "LocalRedirectOAuth.h"

namespace LivePlatform {

class YouTubeOAuth : public LocalRedirectOAuth {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 6001;

    explicit YouTubeOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                          quint16 port = kPort, vn::Clock clock = vn::Clock::wall());

    void fetchStreamInfo() override;

private:
    void handleLiveStreamsReply(QNetworkReply* reply);
    // Copied, because requests are sent after the constructor has returned.
    const LiveEndpoints endpoints_;
};

}  // namespace LivePlatform
