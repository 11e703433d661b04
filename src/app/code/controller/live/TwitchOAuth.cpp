#include "TwitchOAuth.h"

#include "LiveReplies.h"

#include <QNetworkReply>
#include <QPointer>

namespace LivePlatform {

namespace {

RedirectMember twitchMember(const LiveEndpoints& e, quint16 port)
{
    RedirectMember m;
    m.name = QStringLiteral("Twitch");
    m.logTag = QStringLiteral("[TwitchOAuth]");
    m.port = port;
    m.authUrl = e.twitchIdOrigin + QStringLiteral("/oauth2/authorize");
    m.tokenUrl = e.twitchIdOrigin + QStringLiteral("/oauth2/token");
    m.refreshUrl = m.tokenUrl;
    m.scope = QStringLiteral("channel:read:stream_key openid");
    m.appCredentialGate = true;
    m.fixedRedirectUri = true;
    m.verbose = true;
    m.setupLogText = QStringLiteral("Twitch OAuth callback URL:");
    m.missingConfigText = QStringLiteral("Unable to load Twitch OAuth configuration");
    return m;
}

}  // namespace

TwitchOAuth::TwitchOAuth(QObject* parent, const LiveEndpoints& endpoints, quint16 port, vn::Clock clock)
    : LocalRedirectOAuth(parent, twitchMember(endpoints, port), clock), endpoints_(endpoints)
{
    loadCredentials();
}

QMap<QString, QString> TwitchOAuth::helixHeaders() const
{
    return {{"Authorization", QStringLiteral("Bearer ") + credentials().accessToken}, {"Client-Id", clientId()}};
}

QString TwitchOAuth::defaultIngestUrl() const
{
    return QStringLiteral("rtmp://") + endpoints_.twitchRtmpHost + QStringLiteral("/app");
}

void TwitchOAuth::fetchUserInfo()
{
    QNetworkReply* reply =
        trackLogin(httpGet(endpoints_.twitchApiOrigin + QStringLiteral("/helix/users"), helixHeaders()));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void TwitchOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + reply->errorString());
        return;
    }
    const auto user = replies::twitchUser(reply->readAll());
    if (!user) {
        failLogin(QStringLiteral("No user data returned from Twitch"));
        return;
    }
    finishLogin(user->id, user->name);
}

void TwitchOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    if (appCredentialsLoaded()) {
        fetchStreamKey();
        return;
    }
    QPointer<TwitchOAuth> self(this);
    ensureAppCredentials([self](bool ok) {
        if (!self)
            return;
        if (ok) {
            self->fetchStreamInfo();
            return;
        }
        self->setError(self->member().missingConfigText);
        emit self->streamInfoFailed(self->errorString());
    });
}

void TwitchOAuth::fetchStreamKey()
{
    const QString url = endpoints_.twitchApiOrigin + QStringLiteral("/helix/streams/key?broadcaster_id=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(credentials().userId));
    QNetworkReply* reply = httpGet(url, helixHeaders());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStreamKeyReply(reply); });
}

void TwitchOAuth::handleStreamKeyReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        setError(QStringLiteral("Failed to fetch stream key: ") + reply->errorString());
        emit streamInfoFailed(errorString());
        return;
    }
    const auto key = replies::twitchStreamKey(reply->readAll());
    if (!key) {
        setError(QStringLiteral("No stream key data returned from Twitch. You may need to be a Twitch Affiliate or "
                                "Partner to get a stream key."));
        emit streamInfoFailed(errorString());
        return;
    }
    if (key->isEmpty()) {
        setError(QStringLiteral("Invalid stream information received from Twitch"));
        emit streamInfoFailed(errorString());
        return;
    }
    StreamInfo info;
    info.streamKey = *key;
    setStreamInfo(info);
    fetchIngestServers();
}

void TwitchOAuth::fetchIngestServers()
{
    QNetworkReply* reply = httpGet(endpoints_.twitchIngestOrigin + QStringLiteral("/ingests"), {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleIngestServersReply(reply); });
}

void TwitchOAuth::handleIngestServersReply(QNetworkReply* reply)
{
    reply->deleteLater();
    StreamInfo info = streamInfo();
    std::optional<QString> url;
    if (reply->error() == QNetworkReply::NoError)
        url = replies::twitchIngestUrl(reply->readAll());
    // An entry without a URL template is no address to push to: the default is.
    info.rtmpUrl = url && !url->isEmpty() ? *url : defaultIngestUrl();
    setStreamInfo(info);
    emit streamInfoReady(info);
}

}  // namespace LivePlatform
