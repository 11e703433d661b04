#include "KuaishouOAuth.h"

#include "RelayReplies.h"
#include "ThirdPartyKeyService.h"

#include <QNetworkReply>
#include <QPointer>

namespace LivePlatform {

KuaishouOAuth::KuaishouOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(parent,
                       {QStringLiteral("Kuaishou"), QStringLiteral("[KuaishouOAuth]"), RelayMember::StateForm::Hex64,
                        false, true, false},
                       timings, clock),
      endpoints_(endpoints)
{
    loadCredentials();
}

void KuaishouOAuth::ensureAppCredentials(std::function<void(bool)> callback)
{
    if (appCredentialsLoaded_) {
        if (callback)
            callback(true);
        return;
    }
    QPointer<KuaishouOAuth> self(this);
    ThirdPartyKeyService::instance()->fetchCredentials(
        QStringLiteral("kuaishou"), [self, callback](const ThirdPartyAppCredentials& creds) {
            if (!self)
                return;
            const bool ok = !creds.clientId.isEmpty() && !creds.clientSecret.isEmpty();
            if (ok) {
                self->appId_ = creds.clientId;
                self->appSecret_ = creds.clientSecret;
                self->appCredentialsLoaded_ = true;
            }
            if (callback)
                callback(ok);
        });
}

void KuaishouOAuth::prepareLogin(std::function<void(bool)> done)
{
    ensureAppCredentials(std::move(done));
}

QString KuaishouOAuth::callbackUrl() const
{
    return endpoints_.kuaishouRelayOrigin + QStringLiteral("/authuser/api/kuaishou/authorize/callback");
}

QString KuaishouOAuth::pollUrl() const
{
    return endpoints_.kuaishouRelayOrigin + QStringLiteral("/authuser/api/kuaishou/authorize/getCode");
}

QUrl KuaishouOAuth::authorizationUrl() const
{
    QUrl url(endpoints_.kuaishouOpenOrigin + QStringLiteral("/oauth2/connect"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("app_id"), appId_);
    q.addQueryItem(QStringLiteral("scope"), scope());
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("redirect_uri"), callbackUrl());
    q.addQueryItem(QStringLiteral("state"), attemptState());
    url.setQuery(q);
    return url;
}

QString KuaishouOAuth::openUrl(const QString& path, const QList<QPair<QString, QString>>& items) const
{
    QUrl url(endpoints_.kuaishouOpenOrigin + path);
    QUrlQuery q;
    for (const auto& item : items)
        q.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

void KuaishouOAuth::exchangeCodeForToken(const QString& code)
{
    const QString url =
        openUrl(QStringLiteral("/oauth2/access_token"),
                {{"app_id", appId_}, {"app_secret", appSecret_}, {"code", code}, {"grant_type", "authorization_code"}});
    QNetworkReply* reply = trackLogin(httpGet(url, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenReply(reply); });
}

void KuaishouOAuth::handleTokenReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to exchange code for token: ") + replyError(reply));
        return;
    }
    const relay::Refresh r = relay::kuaishouExchange(reply->readAll());
    if (!r.ok) {
        failLogin(QStringLiteral("Token exchange failed: ") + r.error);
        return;
    }
    if (r.tokens.accessToken.isEmpty()) {
        failLogin(QStringLiteral("No access token received from Kuaishou"));
        return;
    }
    OAuthCredentials creds;
    creds.accessToken = r.tokens.accessToken;
    creds.refreshToken = r.tokens.refreshToken.value_or(QString());
    creds.userId = r.tokens.openId;
    creds.expiresAt = nowSecs() + r.tokens.expiresIn;
    storeGrant(creds);
    fetchUserInfo();
}

void KuaishouOAuth::fetchUserInfo()
{
    const QString url = openUrl(QStringLiteral("/openapi/user_info"),
                                {{"app_id", appId_}, {"access_token", credentials().accessToken}});
    QNetworkReply* reply = trackLogin(httpGet(url, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void KuaishouOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + replyError(reply));
        return;
    }
    const relay::Envelope e = relay::kuaishouAnswer(reply->readAll());
    if (!e.ok) {
        failLogin(e.error);
        return;
    }
    OAuthCredentials creds = credentials();
    creds.userName = e.data.value(QLatin1String("user_info")).toObject().value(QLatin1String("name")).toString();
    finishLogin(creds);
}

void KuaishouOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    if (appCredentialsLoaded_) {
        fetchPushUrl();
        return;
    }
    QPointer<KuaishouOAuth> self(this);
    ensureAppCredentials([self](bool ok) {
        if (!self)
            return;
        if (ok) {
            self->fetchStreamInfo();
            return;
        }
        self->setError(missingConfig());
        emit self->streamInfoFailed(self->errorString());
    });
}

void KuaishouOAuth::fetchPushUrl()
{
    const QString url = openUrl(QStringLiteral("/openapi/kwaiUser/live/pushUrls"),
                                {{"app_id", appId_}, {"access_token", credentials().accessToken}});
    QNetworkReply* reply = httpGet(url, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handlePushUrlReply(reply); });
}

void KuaishouOAuth::handlePushUrlReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(text);
        emit streamInfoFailed(errorString());
    };
    // A lookup that failed names no target: nothing is guessed in its place.
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Failed to fetch stream info: ") + replyError(reply));
        return;
    }
    const relay::Envelope e = relay::kuaishouAnswer(reply->readAll());
    if (!e.ok) {
        fail(QStringLiteral("Failed to fetch stream info: ") + e.error);
        return;
    }
    const QString pushUrl = relay::kuaishouPushUrl(e.data);
    StreamInfo info;
    if (pushUrl.isEmpty()) {
        // The account's default room.
        if (credentials().userId.isEmpty()) {
            fail(QStringLiteral("No push URL returned from Kuaishou"));
            return;
        }
        info.rtmpUrl = QStringLiteral("rtmp://") + endpoints_.kuaishouPushHost + QStringLiteral("/gifshow");
        info.streamKey = credentials().userId;
    } else {
        const relay::PushTarget t = relay::splitPushUrl(pushUrl);
        if (t.streamKey.isEmpty()) {
            fail(QStringLiteral("No stream key returned from Kuaishou"));
            return;
        }
        info.rtmpUrl = t.rtmpUrl;
        info.streamKey = t.streamKey;
    }
    setStreamInfo(info);
    emit streamInfoReady(info);
}

void KuaishouOAuth::refreshToken()
{
    if (!appCredentialsLoaded_) {
        QPointer<KuaishouOAuth> self(this);
        ensureAppCredentials([self](bool ok) {
            if (!self)
                return;
            if (ok)
                self->refreshToken();
            else
                emit self->tokenRefreshFailed(missingConfig());
        });
        return;
    }
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    const QString url = openUrl(QStringLiteral("/oauth2/refresh_token"), {{"app_id", appId_},
                                                                          {"app_secret", appSecret_},
                                                                          {"refresh_token", credentials().refreshToken},
                                                                          {"grant_type", "refresh_token"}});
    QNetworkReply* reply = httpGet(url, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenRefreshReply(reply); });
}

void KuaishouOAuth::handleTokenRefreshReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(text);
        setState(TokenExpired);
        emit tokenRefreshFailed(errorString());
    };
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Token refresh failed: ") + replyError(reply));
        return;
    }
    const relay::Refresh r = relay::kuaishouRefresh(reply->readAll());
    if (!r.ok) {
        fail(r.error);
        return;
    }
    if (r.tokens.accessToken.isEmpty()) {
        fail(QStringLiteral("Token refresh failed: the reply holds no access token"));
        return;
    }
    OAuthCredentials creds = credentials();
    creds.accessToken = r.tokens.accessToken;
    if (r.tokens.refreshToken)
        creds.refreshToken = *r.tokens.refreshToken;
    creds.expiresAt = nowSecs() + r.tokens.expiresIn;
    setCredentials(creds);
    setState(LoggedIn);
    emit tokenRefreshed();
}

}  // namespace LivePlatform
