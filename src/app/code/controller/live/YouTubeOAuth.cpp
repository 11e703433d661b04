/*
 * Sets up Google's sign-in for the base class's local-redirect login and reads the push target
 * from the account's live streams. fetchStreamInfo sends a single request once the login is there,
 * and handleLiveStreamsReply turns the answer into a published server URL and key or into a
 * failure text. No stream is created here, so one has to exist on the account already.
 */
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
    // The last scope is itself a URL under the API origin, so a changed googleApiOrigin changes
    // the requested scope too.
    m.scope = QStringLiteral("openid profile ") + e.googleApiOrigin + QStringLiteral("/auth/youtube");
    m.appCredentialGate = true;
    // Google hands out a refresh token only when offline access is requested.
    m.offlineAccess = true;
    m.setupLogText = QStringLiteral("[YouTubeOAuth] Callback URL:");
    m.missingConfigText = QStringLiteral("Unable to load YouTube OAuth configuration");
    m.userInfoUrl = e.googleApiOrigin + QStringLiteral("/oauth2/v2/userinfo");
    m.readUser = [](const QByteArray& body) { return std::optional(replies::youtubeUser(body)); };
    return m;
}

}  // namespace

YouTubeOAuth::YouTubeOAuth(QObject* parent, const LiveEndpoints& endpoints, quint16 port, vn::Clock clock)
    : LocalRedirectOAuth(parent, youtubeMember(endpoints, port), clock), endpoints_(endpoints)
{
    loadCredentials();
}

void YouTubeOAuth::fetchStreamInfo()
{
    if (!requireLoggedIn())
        return;
    // mine=true limits the list to the signed-in account, and the cdn part is the one that carries
    // the ingest address and the stream key.
    QNetworkReply* reply = httpGet(endpoints_.googleApiOrigin +
                                       QStringLiteral("/youtube/v3/liveStreams?part=cdn,snippet,status&mine=true"),
                                   apiHeaders());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleLiveStreamsReply(reply); });
}

void YouTubeOAuth::handleLiveStreamsReply(QNetworkReply* reply)
{
    reply->deleteLater();
    // Read before the error check, because the body of a failed answer can hold YouTube's own
    // explanation; youtubeErrorText gets it together with Qt's error text.
    const QByteArray body = reply->readAll();
    // Gives 0 when no HTTP status was received, for example after a failed connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qInfo().noquote() << "[YouTubeOAuth] Live streams response - HTTP status:" << status;
    if (reply->error() != QNetworkReply::NoError) {
        failStreamInfo(QStringLiteral("Failed to fetch live streams: ") +
                       replies::youtubeErrorText(body, reply->errorString()));
        return;
    }
    const auto target = replies::youtubeLiveStream(body);
    if (!target) {
        failStreamInfo(
            QStringLiteral("No active live stream found. Please create a live stream on YouTube Studio first."));
        return;
    }
    // A target with only one half filled is refused, since pushing needs both the server and the
    // key.
    if (target->rtmpUrl.isEmpty() || target->streamKey.isEmpty()) {
        failStreamInfo(QStringLiteral("Invalid stream information received from YouTube"));
        return;
    }
    publishStreamInfo({target->rtmpUrl, target->streamKey, {}});
}

}  // namespace LivePlatform
