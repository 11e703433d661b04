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
    return m;
}

const QString kClientIdItem = QStringLiteral("trovo.clientId");
const QString kClientSecretItem = QStringLiteral("trovo.clientSecret");

}  // namespace

TrovoOAuth::TrovoOAuth(QObject* parent, const LiveEndpoints& endpoints, quint16 port, vn::Clock clock)
    : LocalRedirectOAuth(parent, trovoMember(endpoints, port), clock), endpoints_(endpoints)
{
    loadCredentials({kClientIdItem, kClientSecretItem});
}

void TrovoOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    setAppCredentials(items.value(kClientIdItem), items.value(kClientSecretItem));
}

QMap<QString, QString> TrovoOAuth::trovoHeaders() const
{
    return {{"Authorization", QStringLiteral("OAuth ") + credentials().accessToken}, {"Client-ID", clientId()}};
}

void TrovoOAuth::fetchUserInfo()
{
    QNetworkReply* reply =
        trackLogin(httpGet(endpoints_.trovoApiOrigin + QStringLiteral("/openplatform/getuserinfo"), trovoHeaders()));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleUserInfoReply(reply); });
}

void TrovoOAuth::handleUserInfoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        failLogin(QStringLiteral("Failed to fetch user info: ") + reply->errorString());
        return;
    }
    const replies::User user = replies::trovoUser(reply->readAll());
    finishLogin(user.id, user.name);
}

void TrovoOAuth::fetchStreamInfo()
{
    if (state() != LoggedIn) {
        emit streamInfoFailed(QStringLiteral("Not authenticated"));
        return;
    }
    fetchStreamKey();
}

void TrovoOAuth::fetchStreamKey()
{
    QNetworkReply* reply =
        httpGet(endpoints_.trovoApiOrigin + QStringLiteral("/openplatform/getstreamkey"), trovoHeaders());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStreamKeyReply(reply); });
}

void TrovoOAuth::handleStreamKeyReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        setError(QStringLiteral("Failed to fetch stream key: ") + reply->errorString());
        emit streamInfoFailed(errorString());
        return;
    }
    const replies::Target target = replies::trovoStreamKey(reply->readAll());
    if (target.streamKey.isEmpty()) {
        setError(QStringLiteral("Invalid stream information received from Trovo"));
        emit streamInfoFailed(errorString());
        return;
    }
    StreamInfo info;
    info.streamKey = target.streamKey;
    info.rtmpUrl = target.rtmpUrl.isEmpty()
                       ? QStringLiteral("rtmp://") + endpoints_.trovoRtmpHost + QStringLiteral("/live")
                       : target.rtmpUrl;
    setStreamInfo(info);
    emit streamInfoReady(info);
}

}  // namespace LivePlatform
