/*
 * Fills the settings record for the base class's local-redirect login and adds Trovo's own step,
 * fetching the stream key. The constructor hands over the record, keeps a copy of the endpoints
 * and asks for the two app credentials, which onLinkLoaded passes on to the base. A stream request
 * needs a login and then ends in a published key and server URL or in a failure text.
 */
#include "TrovoOAuth.h"

#include "LiveReplies.h"

#include <QNetworkReply>

namespace LivePlatform {

namespace {

RedirectMember trovoMember(const LiveEndpoints& e, quint16 port)
{
    RedirectMember m;
    m.name = QStringLiteral("Trovo");
    m.logTag = QStringLiteral("[TrovoOAuth]");
    m.port = port;
    m.authUrl = e.trovoLoginOrigin + QStringLiteral("/page/login.html");
    m.tokenUrl = e.trovoApiOrigin + QStringLiteral("/openplatform/exchangetoken");
    m.refreshUrl = e.trovoApiOrigin + QStringLiteral("/openplatform/refreshtoken");
    m.scope = QStringLiteral("channel_details_self channel_update_self");
    m.fixedRedirectUri = true;
    m.verbose = true;
    m.setupLogText = QStringLiteral("Trovo OAuth callback URL:");
    // The space that HTTP puts between scheme and token is part of this text.
    m.authScheme = QStringLiteral("OAuth ");
    m.clientIdHeader = QStringLiteral("Client-ID");
    m.userInfoUrl = e.trovoApiOrigin + QStringLiteral("/openplatform/getuserinfo");
    m.readUser = [](const QByteArray& body) { return std::optional(replies::trovoUser(body)); };
    return m;
}

// The same two names serve the request in the constructor and the lookup in onLinkLoaded, so both
// must keep using them.
const QString kClientIdItem = QStringLiteral("trovo.clientId");
const QString kClientSecretItem = QStringLiteral("trovo.clientSecret");

}  // namespace

TrovoOAuth::TrovoOAuth(QObject* parent, const LiveEndpoints& endpoints, quint16 port, vn::Clock clock)
    : LocalRedirectOAuth(parent, trovoMember(endpoints, port), clock), endpoints_(endpoints)
{
    loadCredentials({kClientIdItem, kClientSecretItem});
}

// QMap::value gives an empty string for a missing item, so an app that is not configured gets
// empty credentials here rather than an error.
void TrovoOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    setAppCredentials(items.value(kClientIdItem), items.value(kClientSecretItem));
}

void TrovoOAuth::fetchStreamInfo()
{
    if (!requireLoggedIn())
        return;
    QNetworkReply* reply =
        httpGet(endpoints_.trovoApiOrigin + QStringLiteral("/openplatform/getstreamkey"), apiHeaders());
    onStreamReply(reply, QStringLiteral("Failed to fetch stream key: "), [this](const QByteArray& body) {
        const replies::Target target = replies::trovoStreamKey(body);
        // Only the key is required. An answer with a key but no server URL is still published,
        // with the default server put together below.
        if (target.streamKey.isEmpty()) {
            failStreamInfo(QStringLiteral("Invalid stream information received from Trovo"));
            return;
        }
        StreamInfo info;
        info.streamKey = target.streamKey;
        info.rtmpUrl = target.rtmpUrl.isEmpty()
                           ? QStringLiteral("rtmp://") + endpoints_.trovoRtmpHost + QStringLiteral("/live")
                           : target.rtmpUrl;
        publishStreamInfo(info);
    });
}

}  // namespace LivePlatform
