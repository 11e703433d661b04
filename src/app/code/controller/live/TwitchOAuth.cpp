/*
 * Feeds Twitch's endpoints and texts to the base class's local-redirect login and collects the
 * push data in two chained requests. fetchStreamInfo checks the login and the app credentials,
 * fetchStreamKey stores the key, and fetchIngestServers then looks for a server URL. Between the
 * two replies the key waits in the stored stream info. A failed key request ends the run with a
 * text, while a failed server request falls back to a default URL.
 */
#include "TwitchOAuth.h"

#include "LiveReplies.h"

#include <QNetworkReply>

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
    // Copied from tokenUrl, so it has to stay after the line that sets it.
    m.refreshUrl = m.tokenUrl;
    m.scope = QStringLiteral("channel:read:stream_key openid");
    m.appCredentialGate = true;
    m.fixedRedirectUri = true;
    m.verbose = true;
    m.setupLogText = QStringLiteral("Twitch OAuth callback URL:");
    m.missingConfigText = QStringLiteral("Unable to load Twitch OAuth configuration");
    m.clientIdHeader = QStringLiteral("Client-Id");
    m.userInfoUrl = e.twitchApiOrigin + QStringLiteral("/helix/users");
    m.readUser = replies::twitchUser;
    m.noUserText = QStringLiteral("No user data returned from Twitch");
    return m;
}

}  // namespace

TwitchOAuth::TwitchOAuth(QObject* parent, const LiveEndpoints& endpoints, quint16 port, vn::Clock clock)
    : LocalRedirectOAuth(parent, twitchMember(endpoints, port), clock), endpoints_(endpoints)
{
    loadCredentials();
}

QString TwitchOAuth::defaultIngestUrl() const
{
    return QStringLiteral("rtmp://") + endpoints_.twitchRtmpHost + QStringLiteral("/app");
}

void TwitchOAuth::fetchStreamInfo()
{
    if (!requireLoggedIn())
        return;
    // The first callback restarts this method from the top, login check included, so a login lost
    // in the meantime is noticed. The second reports the missing configuration.
    if (appCredentialsReady([this] { fetchStreamInfo(); }, [this] { failStreamInfo(member().missingConfigText); }))
        fetchStreamKey();
}

void TwitchOAuth::fetchStreamKey()
{
    // The user id is percent-encoded so that a character such as & or # cannot split the query.
    // The encoded bytes are ASCII, so the Latin-1 conversion loses nothing.
    const QString url = endpoints_.twitchApiOrigin + QStringLiteral("/helix/streams/key?broadcaster_id=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(credentials().userId));
    onStreamReply(
        httpGet(url, apiHeaders()), QStringLiteral("Failed to fetch stream key: "), [this](const QByteArray& body) {
            const auto key = replies::twitchStreamKey(body);
            // No key entry and an empty key are told apart: the first gets the hint about the
            // account's status, the second the message about an invalid answer.
            if (!key) {
                failStreamInfo(QStringLiteral("No stream key data returned from Twitch. You may need to be a Twitch "
                                              "Affiliate or Partner to get a stream key."));
                return;
            }
            if (key->isEmpty()) {
                failStreamInfo(QStringLiteral("Invalid stream information received from Twitch"));
                return;
            }
            StreamInfo info;
            info.streamKey = *key;
            // Stored but not yet published: rtmpUrl is still empty, and handleIngestServersReply
            // reads this info back to complete it.
            setStreamInfo(info);
            fetchIngestServers();
        });
}

void TwitchOAuth::fetchIngestServers()
{
    QNetworkReply* reply = httpGet(endpoints_.twitchIngestOrigin + QStringLiteral("/ingests"), {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleIngestServersReply(reply); });
}

// Runs after success and failure alike, because finished is emitted in both cases. It ends in a
// publish either way, since the key is already known.
void TwitchOAuth::handleIngestServersReply(QNetworkReply* reply)
{
    reply->deleteLater();
    StreamInfo info = streamInfo();
    std::optional<QString> url;
    if (reply->error() == QNetworkReply::NoError)
        url = replies::twitchIngestUrl(reply->readAll());
    // An entry without a URL template is no address to push to: the default is.
    info.rtmpUrl = url && !url->isEmpty() ? *url : defaultIngestUrl();
    publishStreamInfo(info);
}

}  // namespace LivePlatform
