#pragma once

#include "LiveEndpoints.h"
#include "LocalRedirectOAuth.h"

namespace LivePlatform {

// CLIENT_ID and CLIENT_SECRET are secure-store items ("trovo.clientId", "trovo.clientSecret"
// under secretService()), empty until configured.
class TrovoOAuth : public LocalRedirectOAuth {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 6107;

    explicit TrovoOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                        quint16 port = kPort, vn::Clock clock = vn::Clock::wall());

    void fetchStreamInfo() override;

protected:
    void onLinkLoaded(const QMap<QString, QString>& items) override;

private:
    const LiveEndpoints endpoints_;
};

}  // namespace LivePlatform
