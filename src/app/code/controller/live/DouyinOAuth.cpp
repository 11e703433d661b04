#include "DouyinOAuth.h"

#include "RelayReplies.h"

#include <QDebug>
#include <QNetworkReply>

namespace LivePlatform {

DouyinOAuth::DouyinOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(parent, {QStringLiteral("Douyin"), QStringLiteral("[DouyinOAuth]")}, timings, clock),
      endpoints_(endpoints)
{
    loadCredentials({kClientIdItem});
}

void DouyinOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    clientId_ = items.value(kClientIdItem);
}

QString DouyinOAuth::callbackUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/douyin/authorize/callback/");
}

QString DouyinOAuth::pollUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/douyin/authorize/poll/");
}

QUrl DouyinOAuth::authorizationUrl() const
{
    QUrl url(endpoints_.douyinOpenOrigin + QStringLiteral("/platform/oauth/connect/"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_key"), clientId_);
    q.addQueryItem(QStringLiteral("redirect_uri"), callbackUrl());
    q.addQueryItem(QStringLiteral("scope"), scope());
    q.addQueryItem(QStringLiteral("state"), attemptState());
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    url.setQuery(q);
    return url;
}

void DouyinOAuth::exchangeCodeForToken(const QString& code)
{
    QNetworkReply* reply =
        trackLogin(httpPostForm(endpoints_.relayOrigin + QStringLiteral("/authuser/api/douyin/token/"),
                                {{"code", code}, {"redirect_uri", callbackUrl()}}, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenReply(reply); });
}

void DouyinOAuth::handleTokenReply(QNetworkReply* reply)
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
        failLogin(QStringLiteral("No access token received from Douyin"));
        return;
    }
    OAuthCredentials creds;
    creds.accessToken = e.tokens.accessToken;
    creds.refreshToken = e.tokens.refreshToken.value_or(QString());
    creds.expiresAt = nowSecs() + e.tokens.expiresIn;
    creds.userId = e.tokens.openId;
    storeGrant(creds);
    qInfo().noquote() << "[DouyinOAuth] Token exchange successful, open_id:" << creds.userId;
    fetchUserInfo();
}

void DouyinOAuth::fetchUserInfo()
{
    QNetworkReply* reply =
        trackLogin(httpPostForm(endpoints_.douyinOpenOrigin + QStringLiteral("/oauth/userinfo/"),
                                {{"access_token", credentials().accessToken}, {"open_id", credentials().userId}}, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void DouyinOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + replyError(reply));
        return;
    }
    const relay::Envelope e = relay::douyinEnvelope(reply->readAll());
    if (!e.ok) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + e.error);
        return;
    }
    OAuthCredentials creds = credentials();
    creds.userName = e.data.value(QLatin1String("nickname")).toString();
    if (creds.userName.isEmpty())
        creds.userName = QStringLiteral("抖音用户");
    qInfo().noquote() << "[DouyinOAuth] User info fetched, nickname:" << creds.userName;
    finishLogin(creds);
}

void DouyinOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    fetchLiveStreamInfo();
}

void DouyinOAuth::fetchLiveStreamInfo()
{
    QNetworkReply* reply =
        httpPostForm(endpoints_.douyinOpenOrigin + QStringLiteral("/livestream/pusher/"),
                     {{"access_token", credentials().accessToken}, {"open_id", credentials().userId}}, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStreamInfoReply(reply); });
}

void DouyinOAuth::handleStreamInfoReply(QNetworkReply* reply)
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
    const relay::Envelope e = relay::douyinEnvelope(reply->readAll());
    if (!e.ok) {
        fail(e.error.isEmpty()
                 ? QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.")
                 : e.error);
        return;
    }
    const QString pushUrl = e.data.value(QLatin1String("rtmp_push_url")).toString();
    if (pushUrl.isEmpty()) {
        fail(QStringLiteral("No push URL returned from Douyin"));
        return;
    }
    const relay::PushTarget t = relay::splitPushUrl(pushUrl);
    if (t.streamKey.isEmpty()) {
        fail(QStringLiteral("No stream key returned from Douyin"));
        return;
    }
    StreamInfo info;
    info.rtmpUrl = t.rtmpUrl;
    info.streamKey = t.streamKey;
    qInfo().noquote() << "[DouyinOAuth] Stream info ready, rtmpUrl:" << QUrl(info.rtmpUrl).toString(QUrl::RemoveQuery);
    setStreamInfo(info);
    emit streamInfoReady(info);
}

void DouyinOAuth::refreshToken()
{
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    QNetworkReply* reply = httpPostForm(
        endpoints_.douyinOpenOrigin + QStringLiteral("/oauth/refresh_token/"),
        {{"client_key", clientId_}, {"grant_type", "refresh_token"}, {"refresh_token", credentials().refreshToken}},
        {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenRefreshReply(reply); });
}

void DouyinOAuth::handleTokenRefreshReply(QNetworkReply* reply)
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
    const relay::Envelope e = relay::douyinEnvelope(reply->readAll());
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
    qInfo().noquote() << "[DouyinOAuth] Token refreshed successfully";
    emit tokenRefreshed();
}

}  // namespace LivePlatform
