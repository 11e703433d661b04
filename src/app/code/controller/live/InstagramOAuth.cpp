#include "InstagramOAuth.h"

#include "GraphReplies.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkReply>

namespace LivePlatform {

namespace {

const QString kAccountField = QStringLiteral("instagramAccountId");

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
    return relayUrl(endpoints_.relayOrigin, QStringLiteral("/authorize/callback/"));
}

QString InstagramOAuth::pollUrl() const
{
    return relayUrl(endpoints_.relayOrigin, QStringLiteral("/authorize/poll/"));
}

QUrl InstagramOAuth::authorizationUrl() const
{
    return authorizationPage(endpoints_.facebookDialogOrigin + QStringLiteral("/v18.0/dialog/oauth"),
                             QStringLiteral("client_id"), appId_, callbackUrl(), scope());
}

QNetworkReply* InstagramOAuth::graphGet(const QString& path, const QString& token)
{
    // The token goes in the header, never in the address.
    return bearerGet(endpoints_.graphApiOrigin + path, token);
}

void InstagramOAuth::exchangeCodeForToken(const QString& code)
{
    QNetworkReply* reply =
        postCodeToRelay(relayUrl(endpoints_.relayOrigin, QStringLiteral("/token/")), code, callbackUrl());
    onReply(reply, Step::Login, QStringLiteral("Failed to exchange code for token: "), [this](const QByteArray& body) {
        const graph::InstagramGrant g = graph::instagramExchange(body, kDefaultExpiresIn);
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
    });
}

void InstagramOAuth::fetchUserInfo()
{
    const QString failed = QStringLiteral("Failed to fetch user info: ");
    QNetworkReply* reply = trackLogin(graphGet(QStringLiteral("/v18.0/me?fields=id,name"), credentials().accessToken));
    onReply(reply, Step::Login, failed, [this, failed](const QByteArray& body) {
        const QJsonObject o = graph::objectOf(body);
        if (const auto error = graph::errorMessage(o)) {
            failLogin(failed + *error);
            return;
        }
        OAuthCredentials creds = credentials();
        creds.userName = o.value(QLatin1String("name")).toString();
        if (creds.userName.isEmpty())
            creds.userName = QStringLiteral("Instagram User");
        if (creds.userId.isEmpty())
            creds.userId = o.value(QLatin1String("id")).toString();
        if (creds.userId.isEmpty()) {
            failLogin(failed + QStringLiteral("the reply holds no user id"));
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
    });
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
    QNetworkReply* account =
        trackLogin(graphGet(graph::nodePath(page->id, "?fields=instagram_business_account"), pageToken));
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
    if (requireLoggedIn())
        createLiveVideo();
}

void InstagramOAuth::createLiveVideo()
{
    if (instagramAccountId_.isEmpty()) {
        failStreamInfo(QStringLiteral(
            "Instagram Business Account not found. Please link your Instagram account to a Facebook Page."));
        return;
    }
    QNetworkReply* reply =
        httpPostForm(endpoints_.graphApiOrigin + graph::nodePath(instagramAccountId_, "/live_videos"),
                     {{"access_token", credentials().accessToken}}, {});
    onReply(reply, Step::Stream, QStringLiteral("Failed to create live video: "), [this](const QByteArray& body) {
        if (const auto error = graph::errorMessage(graph::objectOf(body))) {
            failStreamInfo(
                error->isEmpty()
                    ? QStringLiteral("Failed to create live video. Please ensure you have live streaming permission.")
                    : *error);
            return;
        }
        fetchLiveStreamInfo();
    });
}

void InstagramOAuth::fetchLiveStreamInfo()
{
    if (instagramAccountId_.isEmpty()) {
        failStreamInfo(QStringLiteral("Instagram Business Account not found"));
        return;
    }
    QNetworkReply* reply =
        graphGet(graph::nodePath(instagramAccountId_, "/live_videos?fields=stream_url,secure_stream_url,status"),
                 credentials().accessToken);
    onReply(reply, Step::Stream, QStringLiteral("Failed to fetch stream info: "), [this](const QByteArray& body) {
        const QJsonObject o = graph::objectOf(body);
        if (const auto error = graph::errorMessage(o)) {
            failStreamInfo(
                error->isEmpty()
                    ? QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.")
                    : *error);
            return;
        }
        const QJsonArray data = o.value(QLatin1String("data")).toArray();
        if (data.isEmpty()) {
            failStreamInfo(QStringLiteral("No live video found. Please create a live video first."));
            return;
        }
        const QJsonObject video = data.first().toObject();
        const QString streamUrl = graph::streamUrlOf(video);
        if (streamUrl.isEmpty()) {
            failStreamInfo(QStringLiteral("No push URL returned from Instagram"));
            return;
        }
        const relay::PushTarget t = graph::splitInstagramUrl(streamUrl);
        const StreamInfo info{t.rtmpUrl, t.streamKey, video.value(QLatin1String("id")).toString()};
        qInfo().noquote() << "[InstagramOAuth] Stream info ready, rtmpUrl:"
                          << QUrl(info.rtmpUrl).toString(QUrl::RemoveQuery);
        publishStreamInfo(info);
    });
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
    const QString failed = QStringLiteral("Token refresh failed: ");
    onReply(reply, Step::Refresh, failed, [this, failed](const QByteArray& body) {
        const QJsonObject o = graph::objectOf(body);
        if (const auto error = graph::errorMessage(o)) {
            failTokenRefresh(failed + *error);
            return;
        }
        const QString token = o.value(QLatin1String("access_token")).toString();
        if (token.isEmpty()) {
            failTokenRefresh(failed + QStringLiteral("the reply holds no access token"));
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
    });
}

}  // namespace LivePlatform
