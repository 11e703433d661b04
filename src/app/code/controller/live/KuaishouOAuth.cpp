#include "KuaishouOAuth.h"

#include "RelayReplies.h"

#include <QNetworkReply>

namespace LivePlatform {

KuaishouOAuth::KuaishouOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(parent,
                       {QStringLiteral("Kuaishou"), QStringLiteral("[KuaishouOAuth]"), RelayMember::StateForm::Hex64,
                        false, true, false},
                       timings, clock),
      appCredentials_(this,
                      [this](const QString& id, const QString& secret) {
                          appId_ = id;
                          appSecret_ = secret;
                      }),
      endpoints_(endpoints)
{
    loadCredentials();
}

void KuaishouOAuth::ensureAppCredentials(std::function<void(bool)> callback)
{
    appCredentials_.ensure(std::move(callback));
}

void KuaishouOAuth::prepareLogin(std::function<void(bool)> done)
{
    ensureAppCredentials(std::move(done));
}

QString KuaishouOAuth::callbackUrl() const
{
    return relayUrl(endpoints_.kuaishouRelayOrigin, QStringLiteral("/authorize/callback"));
}

QString KuaishouOAuth::pollUrl() const
{
    return relayUrl(endpoints_.kuaishouRelayOrigin, QStringLiteral("/authorize/getCode"));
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
    onReply(trackLogin(httpGet(url, {})), Step::Login, QStringLiteral("Failed to exchange code for token: "),
            [this](const QByteArray& body) {
                const relay::Refresh r = relay::kuaishouExchange(body);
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
            });
}

void KuaishouOAuth::fetchUserInfo()
{
    const QString url = openUrl(QStringLiteral("/openapi/user_info"),
                                {{"app_id", appId_}, {"access_token", credentials().accessToken}});
    onReply(trackLogin(httpGet(url, {})), Step::Login, QStringLiteral("Failed to fetch user info: "),
            [this](const QByteArray& body) {
                const relay::Envelope e = relay::kuaishouAnswer(body);
                if (!e.ok) {
                    failLogin(e.error);
                    return;
                }
                OAuthCredentials creds = credentials();
                creds.userName =
                    e.data.value(QLatin1String("user_info")).toObject().value(QLatin1String("name")).toString();
                finishLogin(creds);
            });
}

void KuaishouOAuth::fetchStreamInfo()
{
    if (!requireLoggedIn())
        return;
    if (appCredentials_.ready([this] { fetchStreamInfo(); }, [this] { failStreamInfo(missingConfig()); }))
        fetchPushUrl();
}

void KuaishouOAuth::fetchPushUrl()
{
    const QString url = openUrl(QStringLiteral("/openapi/kwaiUser/live/pushUrls"),
                                {{"app_id", appId_}, {"access_token", credentials().accessToken}});
    // A lookup that failed names no target: nothing is guessed in its place.
    onReply(httpGet(url, {}), Step::Stream, QStringLiteral("Failed to fetch stream info: "),
            [this](const QByteArray& body) {
                const relay::Envelope e = relay::kuaishouAnswer(body);
                if (!e.ok) {
                    failStreamInfo(QStringLiteral("Failed to fetch stream info: ") + e.error);
                    return;
                }
                const QString pushUrl = relay::kuaishouPushUrl(e.data);
                StreamInfo info;
                if (pushUrl.isEmpty()) {
                    // The account's default room.
                    if (credentials().userId.isEmpty()) {
                        failStreamInfo(QStringLiteral("No push URL returned from Kuaishou"));
                        return;
                    }
                    info.rtmpUrl = QStringLiteral("rtmp://") + endpoints_.kuaishouPushHost + QStringLiteral("/gifshow");
                    info.streamKey = credentials().userId;
                } else {
                    const relay::PushTarget t = relay::splitPushUrl(pushUrl);
                    if (t.streamKey.isEmpty()) {
                        failStreamInfo(QStringLiteral("No stream key returned from Kuaishou"));
                        return;
                    }
                    info.rtmpUrl = t.rtmpUrl;
                    info.streamKey = t.streamKey;
                }
                publishStreamInfo(info);
            });
}

void KuaishouOAuth::refreshToken()
{
    if (!appCredentials_.ready([this] { refreshToken(); }, [this] { emit tokenRefreshFailed(missingConfig()); }))
        return;
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    const QString url = openUrl(QStringLiteral("/oauth2/refresh_token"), {{"app_id", appId_},
                                                                          {"app_secret", appSecret_},
                                                                          {"refresh_token", credentials().refreshToken},
                                                                          {"grant_type", "refresh_token"}});
    onReply(httpGet(url, {}), Step::Refresh, QStringLiteral("Token refresh failed: "), [this](const QByteArray& body) {
        const relay::Refresh r = relay::kuaishouRefresh(body);
        if (!r.ok) {
            failTokenRefresh(r.error);
            return;
        }
        if (r.tokens.accessToken.isEmpty()) {
            failTokenRefresh(QStringLiteral("Token refresh failed: the reply holds no access token"));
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
    });
}

}  // namespace LivePlatform
