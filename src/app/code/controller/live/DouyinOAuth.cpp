#include "DouyinOAuth.h"

namespace LivePlatform {

namespace {

RelayApi douyinApi()
{
    RelayApi a;
    a.shownName = QStringLiteral("Douyin");
    a.defaultExpiresIn = DouyinOAuth::kDefaultExpiresIn;
    a.clientItem = QStringLiteral("douyin.clientId");
    a.openIdIsUser = true;
    a.userReply = relay::douyinEnvelope;
    a.readUser = [](const QJsonObject& data, OAuthCredentials& creds) {
        creds.userName = data.value(QLatin1String("nickname")).toString();
        if (creds.userName.isEmpty())
            creds.userName = QStringLiteral("抖音用户");
    };
    a.userNameLabel = QStringLiteral("nickname");
    a.streamReply = relay::douyinEnvelope;
    a.noStreamText = QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.");
    a.refreshReply = [](const QByteArray& body) {
        return relay::envelopeRefresh(relay::douyinEnvelope(body), DouyinOAuth::kDefaultExpiresIn);
    };
    return a;
}

}  // namespace

DouyinOAuth::DouyinOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayApiOAuth(parent, {QStringLiteral("Douyin"), QStringLiteral("[DouyinOAuth]")}, douyinApi(), endpoints,
                    timings, clock)
{
    loadCredentials(appItems());
}

QUrl DouyinOAuth::authorizationUrl() const
{
    return authorizationPage(endpoints_.douyinOpenOrigin + QStringLiteral("/platform/oauth/connect/"),
                             QStringLiteral("client_key"), appClient(), callbackUrl(), scope());
}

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
