#include "TikTokOAuth.h"

#include "RelayReplies.h"

#include <QDebug>
#include <QNetworkReply>

namespace LivePlatform {

TikTokOAuth::TikTokOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(parent, {QStringLiteral("TikTok"), QStringLiteral("[TikTokOAuth]")}, timings, clock),
      endpoints_(endpoints)
{
    loadCredentials({kClientKeyItem, kClientSecretItem});
}

void TikTokOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    clientKey_ = items.value(kClientKeyItem);
    clientSecret_ = items.value(kClientSecretItem);
}

QString TikTokOAuth::callbackUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/tiktok/authorize/callback/");
}

QString TikTokOAuth::pollUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/tiktok/authorize/poll/");
}

QUrl TikTokOAuth::authorizationUrl() const
{
    QUrl url(endpoints_.tiktokAuthOrigin + QStringLiteral("/v2/auth/authorize/"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_key"), clientKey_);
    q.addQueryItem(QStringLiteral("redirect_uri"), callbackUrl());
    q.addQueryItem(QStringLiteral("scope"), scope());
    q.addQueryItem(QStringLiteral("state"), attemptState());
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    url.setQuery(q);
    return url;
}

void TikTokOAuth::exchangeCodeForToken(const QString& code)
{
    QNetworkReply* reply =
        trackLogin(httpPostForm(endpoints_.relayOrigin + QStringLiteral("/authuser/api/tiktok/token/"),
                                {{"code", code}, {"redirect_uri", callbackUrl()}}, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenReply(reply); });
}

void TikTokOAuth::handleTokenReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to exchange code for token: ") + replyError(reply));
        return;
    }
    const relay::Exchange e = relay::relayExchange(reply->readAll(), kDefaultExpiresIn);
    if (!e.ok) {
        failLogin(e.error.isEmpty() ? QStringLiteral("Token exchange failed") : e.error);
        return;
    }
    if (e.tokens.accessToken.isEmpty()) {
        failLogin(QStringLiteral("No access token received from TikTok"));
        return;
    }
    OAuthCredentials creds;
    creds.accessToken = e.tokens.accessToken;
    creds.refreshToken = e.tokens.refreshToken.value_or(QString());
    creds.expiresAt = nowSecs() + e.tokens.expiresIn;
    creds.userId = e.tokens.openId;
    storeGrant(creds);
    qInfo().noquote() << "[TikTokOAuth] Token exchange successful, open_id:" << creds.userId;
    fetchUserInfo();
}

void TikTokOAuth::fetchUserInfo()
{
    QNetworkReply* reply = trackLogin(
        httpGet(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/user/info/?fields=open_id,display_name,avatar_url"),
                bearer()));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void TikTokOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + replyError(reply));
        return;
    }
    const relay::Envelope e = relay::tiktokEnvelope(reply->readAll());
    if (!e.ok) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + e.error);
        return;
    }
    OAuthCredentials creds = credentials();
    creds.userName = e.data.value(QLatin1String("user")).toObject().value(QLatin1String("display_name")).toString();
    if (creds.userName.isEmpty())
        creds.userName = QStringLiteral("TikTok User");
    qInfo().noquote() << "[TikTokOAuth] User info fetched, display_name:" << creds.userName;
    finishLogin(creds);
}

QMap<QString, QString> TikTokOAuth::bearer() const
{
    return {{"Authorization", QStringLiteral("Bearer ") + credentials().accessToken}};
}

void TikTokOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    fetchLiveStreamInfo();
}

void TikTokOAuth::fetchLiveStreamInfo()
{
    QNetworkReply* reply = httpGet(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/live/info/"), bearer());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStreamInfoReply(reply); });
}

void TikTokOAuth::handleStreamInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(text);
        emit streamInfoFailed(errorString());
    };
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Failed to fetch stream info: ") + replyError(reply));
        return;
    }
    const relay::Envelope e = relay::tiktokEnvelope(reply->readAll());
    if (!e.ok) {
        fail(e.error.isEmpty()
                 ? QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.")
                 : e.error);
        return;
    }
    const QString pushUrl = e.data.value(QLatin1String("rtmp_push_url")).toString();
    if (pushUrl.isEmpty()) {
        fail(QStringLiteral("No push URL returned from TikTok"));
        return;
    }
    const relay::PushTarget t = relay::splitPushUrl(pushUrl);
    if (t.streamKey.isEmpty()) {
        fail(QStringLiteral("No stream key returned from TikTok"));
        return;
    }
    StreamInfo info;
    info.rtmpUrl = t.rtmpUrl;
    info.streamKey = t.streamKey;
    qInfo().noquote() << "[TikTokOAuth] Stream info ready, rtmpUrl:" << QUrl(info.rtmpUrl).toString(QUrl::RemoveQuery);
    setStreamInfo(info);
    emit streamInfoReady(info);
}

void TikTokOAuth::refreshToken()
{
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    QNetworkReply* reply = httpPostForm(endpoints_.tiktokApiOrigin + QStringLiteral("/v2/oauth/token/"),
                                        {{"client_key", clientKey_},
                                         {"client_secret", clientSecret_},
                                         {"grant_type", "refresh_token"},
                                         {"refresh_token", credentials().refreshToken}},
                                        {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenRefreshReply(reply); });
}

void TikTokOAuth::handleTokenRefreshReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(QStringLiteral("Token refresh failed: ") + text);
        setState(TokenExpired);
        emit tokenRefreshFailed(errorString());
    };
    if (reply->error() != QNetworkReply::NoError) {
        fail(replyError(reply));
        return;
    }
    const relay::Envelope e = relay::tiktokEnvelope(reply->readAll());
    if (!e.ok) {
        fail(e.error);
        return;
    }
    const relay::Tokens t = relay::tokensOf(e.data, kDefaultExpiresIn);
    // An answer without a new access token keeps the stored tokens.
    if (t.accessToken.isEmpty()) {
        fail(QStringLiteral("the reply holds no access token"));
        return;
    }
    OAuthCredentials creds = credentials();
    creds.accessToken = t.accessToken;
    creds.refreshToken = t.refreshToken.value_or(creds.refreshToken);
    if (creds.refreshToken.isEmpty())
        creds.refreshToken = credentials().refreshToken;
    creds.expiresAt = nowSecs() + t.expiresIn;
    setCredentials(creds);
    setState(LoggedIn);
    qInfo().noquote() << "[TikTokOAuth] Token refreshed successfully";
    emit tokenRefreshed();
}

}  // namespace LivePlatform
