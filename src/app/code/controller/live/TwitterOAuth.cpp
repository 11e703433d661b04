#include "TwitterOAuth.h"

#include "RelayReplies.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace LivePlatform {

TwitterOAuth::TwitterOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(
          parent, {QStringLiteral("Twitter"), QStringLiteral("[TwitterOAuth]"), RelayMember::StateForm::Uuid, true},
          timings, clock),
      endpoints_(endpoints)
{
    loadCredentials({kClientIdItem, kClientSecretItem});
}

void TwitterOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    clientId_ = items.value(kClientIdItem);
    clientSecret_ = items.value(kClientSecretItem);
}

QString TwitterOAuth::callbackUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/twitter/authorize/callback/");
}

QString TwitterOAuth::pollUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/twitter/authorize/poll/");
}

QUrl TwitterOAuth::authorizationUrl() const
{
    QUrl url(endpoints_.twitterAuthOrigin + QStringLiteral("/i/oauth2/authorize"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), clientId_);
    q.addQueryItem(QStringLiteral("redirect_uri"), callbackUrl());
    q.addQueryItem(QStringLiteral("scope"), scope());
    q.addQueryItem(QStringLiteral("state"), attemptState());
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("code_challenge"), generateCodeChallenge(codeVerifier()));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(q);
    return url;
}

QMap<QString, QString> TwitterOAuth::bearer() const
{
    return {{"Authorization", QStringLiteral("Bearer ") + credentials().accessToken}};
}

void TwitterOAuth::exchangeCodeForToken(const QString& code)
{
    QNetworkReply* reply = trackLogin(
        httpPostForm(endpoints_.relayOrigin + QStringLiteral("/authuser/api/twitter/token/"),
                     {{"code", code}, {"redirect_uri", callbackUrl()}, {"code_verifier", codeVerifier()}}, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenReply(reply); });
}

void TwitterOAuth::handleTokenReply(QNetworkReply* reply)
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
        failLogin(QStringLiteral("No access token received from X"));
        return;
    }
    OAuthCredentials creds;
    creds.accessToken = e.tokens.accessToken;
    creds.refreshToken = e.tokens.refreshToken.value_or(QString());
    creds.expiresAt = nowSecs() + e.tokens.expiresIn;
    storeGrant(creds);
    qInfo().noquote() << "[TwitterOAuth] Token exchange successful";
    fetchUserInfo();
}

void TwitterOAuth::fetchUserInfo()
{
    QNetworkReply* reply = trackLogin(httpGet(
        endpoints_.twitterApiOrigin + QStringLiteral("/2/users/me?user.fields=id,name,username,profile_image_url"),
        bearer()));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void TwitterOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + replyError(reply));
        return;
    }
    const relay::Envelope e = relay::xErrors(reply->readAll());
    if (!e.ok) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + e.error);
        return;
    }
    OAuthCredentials creds = credentials();
    creds.userId = e.data.value(QLatin1String("id")).toString();
    creds.userName = e.data.value(QLatin1String("name")).toString();
    const QString username = e.data.value(QLatin1String("username")).toString();
    if (creds.userName.isEmpty())
        creds.userName = username.isEmpty() ? QStringLiteral("X User") : QStringLiteral("@") + username;
    qInfo().noquote() << "[TwitterOAuth] User info fetched, name:" << creds.userName;
    finishLogin(creds);
}

void TwitterOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    createBroadcast();
}

void TwitterOAuth::createBroadcast()
{
    QMap<QString, QString> headers = bearer();
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{"is_audio_only", false}}).toJson(QJsonDocument::Indented);
    QNetworkReply* reply = httpPost(endpoints_.twitterApiOrigin + QStringLiteral("/2/spaces"), body, headers);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleCreateBroadcastReply(reply); });
}

void TwitterOAuth::handleCreateBroadcastReply(QNetworkReply* reply)
{
    reply->deleteLater();
    // A broadcast that cannot be made here is left to the relay's lookup.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[TwitterOAuth] Failed to create broadcast directly, trying server endpoint";
    } else {
        const relay::Envelope e = relay::xErrors(reply->readAll());
        if (!e.ok) {
            qWarning().noquote() << "[TwitterOAuth] Create broadcast error, trying server endpoint";
        } else {
            broadcastId_ = e.data.value(QLatin1String("id")).toString();
            qInfo().noquote() << "[TwitterOAuth] Broadcast created, id:" << broadcastId_;
        }
    }
    fetchLiveStreamInfo();
}

void TwitterOAuth::fetchLiveStreamInfo()
{
    QMap<QString, QString> form{{"access_token", credentials().accessToken}, {"user_id", credentials().userId}};
    if (!broadcastId_.isEmpty())
        form.insert(QStringLiteral("broadcast_id"), broadcastId_);
    QNetworkReply* reply =
        httpPostForm(endpoints_.relayOrigin + QStringLiteral("/authuser/api/twitter/stream/"), form, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStreamInfoReply(reply); });
}

void TwitterOAuth::handleStreamInfoReply(QNetworkReply* reply)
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
    const relay::Envelope e = relay::relayStream(reply->readAll());
    if (!e.ok) {
        fail(e.error.isEmpty()
                 ? QStringLiteral("Failed to get stream info. X Live streaming may require special permissions.")
                 : e.error);
        return;
    }
    const QString pushUrl = e.data.value(QLatin1String("rtmp_push_url")).toString();
    if (pushUrl.isEmpty()) {
        fail(QStringLiteral("No push URL returned from X. Live streaming may require special permissions."));
        return;
    }
    const relay::PushTarget t = relay::splitPushUrl(pushUrl);
    if (t.streamKey.isEmpty()) {
        fail(QStringLiteral("No stream key returned from X. Live streaming may require special permissions."));
        return;
    }
    StreamInfo info{t.rtmpUrl, t.streamKey, broadcastId_};
    qInfo().noquote() << "[TwitterOAuth] Stream info ready, rtmpUrl:" << QUrl(info.rtmpUrl).toString(QUrl::RemoveQuery);
    setStreamInfo(info);
    emit streamInfoReady(info);
}

void TwitterOAuth::refreshToken()
{
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    const QByteArray basic = (clientId_ + QLatin1Char(':') + clientSecret_).toUtf8().toBase64();
    QNetworkReply* reply = httpPostForm(
        endpoints_.twitterApiOrigin + QStringLiteral("/2/oauth2/token"),
        {{"client_id", clientId_}, {"grant_type", "refresh_token"}, {"refresh_token", credentials().refreshToken}},
        {{"Authorization", QStringLiteral("Basic ") + QString::fromLatin1(basic)}});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenRefreshReply(reply); });
}

void TwitterOAuth::handleTokenRefreshReply(QNetworkReply* reply)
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
    const relay::Refresh r = relay::xRefresh(reply->readAll());
    if (!r.ok) {
        fail(r.error);
        return;
    }
    if (r.tokens.accessToken.isEmpty()) {
        fail(QStringLiteral("the reply holds no access token"));
        return;
    }
    OAuthCredentials creds = credentials();
    creds.accessToken = r.tokens.accessToken;
    // A reply without a new refresh token leaves the old one usable.
    creds.refreshToken = r.tokens.refreshToken.value_or(creds.refreshToken);
    if (creds.refreshToken.isEmpty())
        creds.refreshToken = credentials().refreshToken;
    creds.expiresAt = nowSecs() + r.tokens.expiresIn;
    setCredentials(creds);
    setState(LoggedIn);
    qInfo().noquote() << "[TwitterOAuth] Token refreshed successfully";
    emit tokenRefreshed();
}

}  // namespace LivePlatform
