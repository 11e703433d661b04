/*
 * Twitch login over a local redirect, with a fetch of the stream key followed by one for the
 * ingest server.
 */
#pragma once

#include "LiveEndpoints.h"
#include "LocalRedirectOAuth.h"

namespace LivePlatform {

class TwitchOAuth : public LocalRedirectOAuth {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 6101;

    explicit TwitchOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                         quint16 port = kPort, vn::Clock clock = vn::Clock::wall());

    void fetchStreamInfo() override;

private:
    void fetchStreamKey();
    void fetchIngestServers();
    void handleIngestServersReply(QNetworkReply* reply);
    QString defaultIngestUrl() const;
    // An own copy, so requests sent later do not depend on the constructor argument's lifetime.
    const LiveEndpoints endpoints_;
};

}  // namespace LivePlatform
