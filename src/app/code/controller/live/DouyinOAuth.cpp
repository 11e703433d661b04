#include "DouyinOAuth.h"

namespace LivePlatform {

DouyinOAuth::DouyinOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayApiOAuth(parent,
                    {{QStringLiteral("Douyin"), QStringLiteral("[DouyinOAuth]")},
                     kDefaultExpiresIn,
                     QStringLiteral("Douyin"),
                     &LiveEndpoints::douyinOpenOrigin,
                     QStringLiteral("/platform/oauth/connect/"),
                     QStringLiteral("client_key"),
                     scope(),
                     {QStringLiteral("douyin.clientId")},
                     true,
                     relay::douyinEnvelope,
                     {QStringLiteral("nickname")},
                     QStringLiteral("抖音用户")},
                    endpoints, timings, clock)
{}

QMap<QString, QString> DouyinOAuth::userForm() const
{
    return {{"access_token", credentials().accessToken}, {"open_id", credentials().userId}};
}

QNetworkReply* DouyinOAuth::requestUserInfo()
{
    return httpPostForm(endpoints_.douyinOpenOrigin + QStringLiteral("/oauth/userinfo/"), userForm(), {});
}

QNetworkReply* DouyinOAuth::requestStreamInfo()
{
    return httpPostForm(endpoints_.douyinOpenOrigin + QStringLiteral("/livestream/pusher/"), userForm(), {});
}

QNetworkReply* DouyinOAuth::requestRefresh()
{
    return httpPostForm(
        endpoints_.douyinOpenOrigin + QStringLiteral("/oauth/refresh_token/"),
        {{"client_key", appClient()}, {"grant_type", "refresh_token"}, {"refresh_token", credentials().refreshToken}},
        {});
}

}  // namespace LivePlatform
