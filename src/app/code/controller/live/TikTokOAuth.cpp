/*
 * Describes TikTok to the shared relay sign-in flow as one set of texts, origins and readers
 * passed to the base constructor, and builds the three requests that are particular to TikTok:
 * user information, stream information and token refresh. Each request method only sends and
 * returns its reply; nothing here reads the answer.
 */
#include "TikTokOAuth.h"

namespace LivePlatform {

// The settings are matched by position, so a value added or moved here must follow the field order
// of the structure it fills.
TikTokOAuth::TikTokOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayApiOAuth(parent,
                    {{QStringLiteral("TikTok"), QStringLiteral("[TikTokOAuth]")},
                     kDefaultExpiresIn,
                     QStringLiteral("TikTok"),
                     &LiveEndpoints::tiktokAuthOrigin,
                     QStringLiteral("/v2/auth/authorize/"),
                     QStringLiteral("client_key"),
                     scope(),
                     {QStringLiteral("tiktok.clientKey"), QStringLiteral("tiktok.clientSecret")},
                     true,
                     relay::tiktokEnvelope,
                     {QStringLiteral("user"), QStringLiteral("display_name")},
                     QStringLiteral("TikTok User")},
                    endpoints, timings, clock)
{}

QNetworkReply* TikTokOAuth::requestUserInfo()
{
    return httpGet(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/user/info/?fields=open_id,display_name,avatar_url"),
                   bearer());
}

QNetworkReply* TikTokOAuth::requestStreamInfo()
{
    return httpGet(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/live/info/"), bearer());
}

// The app's key and secret travel as form fields, and the empty last argument adds no headers, so
// the refresh does not depend on the access token it replaces.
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
