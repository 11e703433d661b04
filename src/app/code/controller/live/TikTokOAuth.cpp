#include "TikTokOAuth.h"

namespace LivePlatform {

namespace {

RelayApi tiktokApi()
{
    RelayApi a;
    a.shownName = QStringLiteral("TikTok");
    a.defaultExpiresIn = TikTokOAuth::kDefaultExpiresIn;
    a.clientItem = QStringLiteral("tiktok.clientKey");
    a.secretItem = QStringLiteral("tiktok.clientSecret");
    a.openIdIsUser = true;
    a.userReply = relay::tiktokEnvelope;
    a.readUser = [](const QJsonObject& data, OAuthCredentials& creds) {
        creds.userName = data.value(QLatin1String("user")).toObject().value(QLatin1String("display_name")).toString();
        if (creds.userName.isEmpty())
            creds.userName = QStringLiteral("TikTok User");
    };
    a.userNameLabel = QStringLiteral("display_name");
    a.streamReply = relay::tiktokEnvelope;
    a.noStreamText = QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.");
    a.refreshReply = [](const QByteArray& body) {
        return relay::envelopeRefresh(relay::tiktokEnvelope(body), TikTokOAuth::kDefaultExpiresIn);
    };
    return a;
}

}  // namespace

TikTokOAuth::TikTokOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayApiOAuth(parent, {QStringLiteral("TikTok"), QStringLiteral("[TikTokOAuth]")}, tiktokApi(), endpoints,
                    timings, clock)
{
    loadCredentials(appItems());
}

QUrl TikTokOAuth::authorizationUrl() const
{
    return authorizationPage(endpoints_.tiktokAuthOrigin + QStringLiteral("/v2/auth/authorize/"),
                             QStringLiteral("client_key"), appClient(), callbackUrl(), scope());
}

QNetworkReply* TikTokOAuth::requestUserInfo()
{
    return httpGet(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/user/info/?fields=open_id,display_name,avatar_url"),
                   bearer());
}

QNetworkReply* TikTokOAuth::requestStreamInfo()
{
    return httpGet(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/live/info/"), bearer());
}

QNetworkReply* TikTokOAuth::requestRefresh()
{
    return httpPostForm(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/oauth/token/"),
                        {{"client_key", appClient()},
                         {"client_secret", appSecret()},
                         {"grant_type", "refresh_token"},
                         {"refresh_token", credentials().refreshToken}},
                        {});
}

}  // namespace LivePlatform
