#include "YouTubeOAuth.h"

#include "LiveReplies.h"

#include <QDebug>
#include <QNetworkReply>

namespace LivePlatform {

namespace {

RedirectMember youtubeMember(const LiveEndpoints& e, quint16 port)
{
    RedirectMember m;
    m.name = QStringLiteral("YouTube");
    m.logTag = QStringLiteral("[YouTubeOAuth]");
    m.port = port;
    m.authUrl = e.googleAuthOrigin + QStringLiteral("/o/oauth2/v2/auth");
    m.tokenUrl = e.googleTokenOrigin + QStringLiteral("/token");
    m.refreshUrl = m.tokenUrl;
    m.scope = QStringLiteral("openid profile ") + e.googleApiOrigin + QStringLiteral("/auth/youtube");
    m.appCredentialGate = true;
    m.offlineAccess = true;
    m.setupLogText = QStringLiteral("[YouTubeOAuth] Callback URL:");
    m.missingConfigText = QStringLiteral("Unable to load YouTube OAuth configuration");
    return m;
}

}  // namespace

YouTubeOAuth::YouTubeOAuth(QObject* parent, const LiveEndpoints& endpoints, quint16 port, vn::Clock clock)
    : LocalRedirectOAuth(parent, youtubeMember(endpoints, port), clock), endpoints_(endpoints)
{
    loadCredentials();
}

void YouTubeOAuth::fetchUserInfo()
{
    QNetworkReply* reply =
        trackLogin(httpGet(endpoints_.googleApiOrigin + QStringLiteral("/oauth2/v2/userinfo"),
                           {{"Authorization", QStringLiteral("Bearer ") + credentials().accessToken}}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void YouTubeOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + reply->errorString());
        return;
    }
    const replies::User user = replies::youtubeUser(reply->readAll());
    finishLogin(user.id, user.name);
}

void YouTubeOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    fetchLiveStreams();
}

void YouTubeOAuth::fetchLiveStreams()
{
    QNetworkReply* reply = httpGet(endpoints_.googleApiOrigin +
                                       QStringLiteral("/youtube/v3/liveStreams?part=cdn,snippet,status&mine=true"),
                                   {{"Authorization", QStringLiteral("Bearer ") + credentials().accessToken}});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleLiveStreamsReply(reply); });
}

void YouTubeOAuth::handleLiveStreamsReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qInfo().noquote() << "[YouTubeOAuth] Live streams response - HTTP status:" << status;
    if (reply->error() != QNetworkReply::NoError) {
        setError(QStringLiteral("Failed to fetch live streams: ") +
                 replies::youtubeErrorText(body, reply->errorString()));
        emit streamInfoFailed(errorString());
        return;
    }
    const auto target = replies::youtubeLiveStream(body);
    if (!target) {
        setError(QStringLiteral("No active live stream found. Please create a live stream on YouTube Studio first."));
        emit streamInfoFailed(errorString());
        return;
    }
    if (target->rtmpUrl.isEmpty() || target->streamKey.isEmpty()) {
        setError(QStringLiteral("Invalid stream information received from YouTube"));
        emit streamInfoFailed(errorString());
        return;
    }
    StreamInfo info;
    info.rtmpUrl = target->rtmpUrl;
    info.streamKey = target->streamKey;
    setStreamInfo(info);
    emit streamInfoReady(info);
}

}  // namespace LivePlatform
