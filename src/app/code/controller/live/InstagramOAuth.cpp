#include "InstagramOAuth.h"

#include "GraphReplies.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkReply>

namespace LivePlatform {

namespace {

const QString kAccountField = QStringLiteral("instagramAccountId");

QString graphPath(const QString& id, const char* rest)
{
    return QStringLiteral("/v18.0/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QLatin1String(rest);
}

}  // namespace

InstagramOAuth::InstagramOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(parent, {QStringLiteral("Instagram"), QStringLiteral("[InstagramOAuth]")}, timings, clock),
      endpoints_(endpoints)
{
    loadCredentials({kAppIdItem, kAppSecretItem});
}

void InstagramOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    appId_ = items.value(kAppIdItem);
    appSecret_ = items.value(kAppSecretItem);
    if (state() != NotLoggedIn)
        instagramAccountId_ = linkField(kAccountField).toString();
}

QString InstagramOAuth::callbackUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/instagram/authorize/callback/");
}

QString InstagramOAuth::pollUrl() const
{
    return endpoints_.relayOrigin + QStringLiteral("/authuser/api/instagram/authorize/poll/");
}

QUrl InstagramOAuth::authorizationUrl() const
{
    QUrl url(endpoints_.facebookDialogOrigin + QStringLiteral("/v18.0/dialog/oauth"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), appId_);
    q.addQueryItem(QStringLiteral("redirect_uri"), callbackUrl());
    q.addQueryItem(QStringLiteral("scope"), scope());
    q.addQueryItem(QStringLiteral("state"), attemptState());
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    url.setQuery(q);
    return url;
}

QNetworkReply* InstagramOAuth::graphGet(const QString& path, const QString& token)
{
    // The token goes in the header, never in the address.
    return httpGet(endpoints_.graphApiOrigin + path, {{"Authorization", QStringLiteral("Bearer ") + token}});
}

void InstagramOAuth::exchangeCodeForToken(const QString& code)
{
    QNetworkReply* reply =
        trackLogin(httpPostForm(endpoints_.relayOrigin + QStringLiteral("/authuser/api/instagram/token/"),
                                {{"code", code}, {"redirect_uri", callbackUrl()}}, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenReply(reply); });
}

void InstagramOAuth::handleTokenReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to exchange code for token: ") + replyError(reply));
        return;
    }
    const graph::InstagramGrant g = graph::instagramExchange(reply->readAll(), kDefaultExpiresIn);
    if (!g.ok) {
        failLogin(g.error.isEmpty() ? QStringLiteral("Token exchange failed") : g.error);
        return;
    }
    if (g.accessToken.isEmpty()) {
        failLogin(QStringLiteral("No access token received from Instagram"));
        return;
    }
    OAuthCredentials creds;
    creds.accessToken = g.accessToken;
    creds.refreshToken = g.accessToken;
    creds.expiresAt = nowSecs() + g.expiresIn;
    creds.userId = g.userId;
    if (g.accountId)
        instagramAccountId_ = *g.accountId;
    storeGrant(creds);
    qInfo().noquote() << "[InstagramOAuth] Token exchange successful, user_id:" << creds.userId;
    fetchUserInfo();
}

void InstagramOAuth::fetchUserInfo()
{
    QNetworkReply* reply = trackLogin(graphGet(QStringLiteral("/v18.0/me?fields=id,name"), credentials().accessToken));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void InstagramOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + replyError(reply));
        return;
    }
    const QJsonObject o = graph::objectOf(reply->readAll());
    if (const auto error = graph::errorMessage(o)) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + *error);
        return;
    }
    OAuthCredentials creds = credentials();
    creds.userName = o.value(QLatin1String("name")).toString();
    if (creds.userName.isEmpty())
        creds.userName = QStringLiteral("Instagram User");
    if (creds.userId.isEmpty())
        creds.userId = o.value(QLatin1String("id")).toString();
    if (creds.userId.isEmpty()) {
        failLogin(QStringLiteral("Failed to fetch user info: the reply holds no user id"));
        return;
    }
    storeGrant(creds);
    qInfo().noquote() << "[InstagramOAuth] User info fetched, name:" << creds.userName;
    if (!instagramAccountId_.isEmpty()) {
        completeLogin();
        return;
    }
    QNetworkReply* pages = trackLogin(graphGet(QStringLiteral("/v18.0/me/accounts"), creds.accessToken));
    connect(pages, &QNetworkReply::finished, this, [this, pages] { handlePagesReply(pages); });
}

void InstagramOAuth::handlePagesReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[InstagramOAuth] Failed to fetch pages";
        completeLogin();
        return;
    }
    const std::optional<graph::PageRef> page = graph::firstPage(reply->readAll());
    if (!page) {
        qWarning().noquote() << "[InstagramOAuth] No Facebook pages found";
        completeLogin();
        return;
    }
    const QString pageToken = page->accessToken;
    QNetworkReply* account = trackLogin(graphGet(graphPath(page->id, "?fields=instagram_business_account"), pageToken));
    connect(account, &QNetworkReply::finished, this,
            [this, account, pageToken] { handleBusinessAccountReply(account, pageToken); });
}

void InstagramOAuth::handleBusinessAccountReply(QNetworkReply* reply, const QString& pageToken)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    const QString id =
        reply->error() == QNetworkReply::NoError ? graph::businessAccountOf(reply->readAll()) : QString();
    if (!id.isEmpty()) {
        instagramAccountId_ = id;
        qInfo().noquote() << "[InstagramOAuth] Instagram account ID:" << id;
        OAuthCredentials creds = credentials();
        creds.accessToken = pageToken;
        storeGrant(creds);
    }
    completeLogin();
}

void InstagramOAuth::completeLogin()
{
    saveLinkField(kAccountField, instagramAccountId_.isEmpty() ? QJsonValue() : QJsonValue(instagramAccountId_));
    finishLogin(credentials());
}

void InstagramOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    createLiveVideo();
}

void InstagramOAuth::createLiveVideo()
{
    if (instagramAccountId_.isEmpty()) {
        setError(QStringLiteral(
            "Instagram Business Account not found. Please link your Instagram account to a Facebook Page."));
        emit streamInfoFailed(errorString());
        return;
    }
    QNetworkReply* reply = httpPostForm(endpoints_.graphApiOrigin + graphPath(instagramAccountId_, "/live_videos"),
                                        {{"access_token", credentials().accessToken}}, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleCreateLiveReply(reply); });
}

void InstagramOAuth::handleCreateLiveReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(text);
        emit streamInfoFailed(errorString());
    };
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Failed to create live video: ") + replyError(reply));
        return;
    }
    if (const auto error = graph::errorMessage(graph::objectOf(reply->readAll()))) {
        fail(error->isEmpty()
                 ? QStringLiteral("Failed to create live video. Please ensure you have live streaming permission.")
                 : *error);
        return;
    }
    fetchLiveStreamInfo();
}

void InstagramOAuth::fetchLiveStreamInfo()
{
    if (instagramAccountId_.isEmpty()) {
        setError(QStringLiteral("Instagram Business Account not found"));
        emit streamInfoFailed(errorString());
        return;
    }
    QNetworkReply* reply =
        graphGet(graphPath(instagramAccountId_, "/live_videos?fields=stream_url,secure_stream_url,status"),
                 credentials().accessToken);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStreamInfoReply(reply); });
}

void InstagramOAuth::handleStreamInfoReply(QNetworkReply* reply)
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
    const QJsonObject o = graph::objectOf(reply->readAll());
    if (const auto error = graph::errorMessage(o)) {
        fail(error->isEmpty()
                 ? QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.")
                 : *error);
        return;
    }
    const QJsonArray data = o.value(QLatin1String("data")).toArray();
    if (data.isEmpty()) {
        fail(QStringLiteral("No live video found. Please create a live video first."));
        return;
    }
    const QJsonObject video = data.first().toObject();
    const QString streamUrl = graph::streamUrlOf(video);
    if (streamUrl.isEmpty()) {
        fail(QStringLiteral("No push URL returned from Instagram"));
        return;
    }
    const relay::PushTarget t = graph::splitInstagramUrl(streamUrl);
    StreamInfo info;
    info.rtmpUrl = t.rtmpUrl;
    info.streamKey = t.streamKey;
    info.broadcastId = video.value(QLatin1String("id")).toString();
    qInfo().noquote() << "[InstagramOAuth] Stream info ready, rtmpUrl:"
                      << QUrl(info.rtmpUrl).toString(QUrl::RemoveQuery);
    setStreamInfo(info);
    emit streamInfoReady(info);
}

void InstagramOAuth::refreshToken()
{
    if (credentials().accessToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No access token available"));
        return;
    }
    // Every value percent-encoded, "+" and "/" too.
    QByteArray query;
    for (const auto& [key, value] :
         {std::pair{"grant_type", QStringLiteral("fb_exchange_token")}, std::pair{"client_id", appId_},
          std::pair{"client_secret", appSecret_}, std::pair{"fb_exchange_token", credentials().accessToken}})
        query += (query.isEmpty() ? "" : "&") + QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    QNetworkReply* reply = httpGet(
        endpoints_.graphApiOrigin + QStringLiteral("/v18.0/oauth/access_token?") + QString::fromLatin1(query), {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenRefreshReply(reply); });
}

void InstagramOAuth::handleTokenRefreshReply(QNetworkReply* reply)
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
    const QJsonObject o = graph::objectOf(reply->readAll());
    if (const auto error = graph::errorMessage(o)) {
        fail(*error);
        return;
    }
    const QString token = o.value(QLatin1String("access_token")).toString();
    if (token.isEmpty()) {
        fail(QStringLiteral("the reply holds no access token"));
        return;
    }
    OAuthCredentials creds = credentials();
    creds.accessToken = token;
    creds.refreshToken = token;
    creds.expiresAt = nowSecs() + relay::expiresIn(o, kDefaultExpiresIn);
    setCredentials(creds);
    setState(LoggedIn);
    qInfo().noquote() << "[InstagramOAuth] Token refreshed successfully";
    emit tokenRefreshed();
}

}  // namespace LivePlatform
