#include "RelayApiOAuth.h"

#include <QDebug>
#include <QNetworkReply>

namespace LivePlatform {

RelayApiOAuth::RelayApiOAuth(QObject* parent, RelayApi api, const LiveEndpoints& endpoints, RelayTimings timings,
                             vn::Clock clock)
    : RelayPortalOAuth(parent, api.member, timings, clock), endpoints_(endpoints), api_(std::move(api))
{
    loadCredentials(api_.appItems);
}

void RelayApiOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    client_ = items.value(api_.appItems.value(0));
    if (api_.appItems.size() > 1)
        secret_ = items.value(api_.appItems.value(1));
}

QString RelayApiOAuth::callbackUrl() const
{
    return relayUrl(endpoints_.relayOrigin, QStringLiteral("/authorize/callback/"));
}

QString RelayApiOAuth::pollUrl() const
{
    return relayUrl(endpoints_.relayOrigin, QStringLiteral("/authorize/poll/"));
}

QUrl RelayApiOAuth::authorizationUrl() const
{
    return authorizationPage(endpoints_.*api_.authOrigin + api_.authPath, api_.clientParam, client_, callbackUrl(),
                             api_.scope);
}

QMap<QString, QString> RelayApiOAuth::bearer() const
{
    return {{"Authorization", QStringLiteral("Bearer ") + credentials().accessToken}};
}

void RelayApiOAuth::exchangeCodeForToken(const QString& code)
{
    QNetworkReply* reply =
        postCodeToRelay(relayUrl(endpoints_.relayOrigin, QStringLiteral("/token/")), code, callbackUrl());
    onReply(reply, Step::Login, QStringLiteral("Failed to exchange code for token: "), [this](const QByteArray& body) {
        const relay::Exchange e = relay::relayExchange(body, api_.defaultExpiresIn);
        if (!e.ok) {
            failLogin(e.error.isEmpty() ? QStringLiteral("Token exchange failed") : e.error);
            return;
        }
        if (e.tokens.accessToken.isEmpty()) {
            failLogin(QStringLiteral("No access token received from ") + api_.shownName);
            return;
        }
        OAuthCredentials creds;
        creds.accessToken = e.tokens.accessToken;
        creds.refreshToken = e.tokens.refreshToken.value_or(QString());
        creds.expiresAt = nowSecs() + e.tokens.expiresIn;
        if (api_.openIdIsUser)
            creds.userId = e.tokens.openId;
        storeGrant(creds);
        if (api_.openIdIsUser)
            qInfo().noquote() << member().logTag << "Token exchange successful, open_id:" << creds.userId;
        else
            qInfo().noquote() << member().logTag << "Token exchange successful";
        fetchUserInfo();
    });
}

void RelayApiOAuth::fetchUserInfo()
{
    const QString failed = QStringLiteral("Failed to fetch user info: ");
    onReply(trackLogin(requestUserInfo()), Step::Login, failed, [this, failed](const QByteArray& body) {
        const relay::Envelope e = api_.envelope(body);
        if (!e.ok) {
            failLogin(failed + e.error);
            return;
        }
        OAuthCredentials creds = credentials();
        readUser(e.data, creds);
        qInfo().noquote() << member().logTag << QStringLiteral("User info fetched, %1:").arg(api_.userNamePath.last())
                          << creds.userName;
        finishLogin(creds);
    });
}

void RelayApiOAuth::readUser(const QJsonObject& data, OAuthCredentials& creds) const
{
    if (api_.readUser) {
        api_.readUser(data, creds);
        return;
    }
    QJsonObject o = data;
    for (qsizetype i = 0; i + 1 < api_.userNamePath.size(); ++i)
        o = o.value(api_.userNamePath.at(i)).toObject();
    creds.userName = o.value(api_.userNamePath.last()).toString();
    if (creds.userName.isEmpty())
        creds.userName = api_.defaultUserName;
}

void RelayApiOAuth::fetchStreamInfo()
{
    if (requireLoggedIn())
        fetchLiveStreamInfo();
}

void RelayApiOAuth::fetchLiveStreamInfo()
{
    onReply(requestStreamInfo(), Step::Stream, QStringLiteral("Failed to fetch stream info: "),
            [this](const QByteArray& body) {
                const relay::Envelope e = api_.streamReply ? api_.streamReply(body) : api_.envelope(body);
                if (!e.ok) {
                    failStreamInfo(e.error.isEmpty() ? api_.noStreamText : e.error);
                    return;
                }
                const QString pushUrl = e.data.value(QLatin1String("rtmp_push_url")).toString();
                if (pushUrl.isEmpty()) {
                    failStreamInfo(QStringLiteral("No push URL returned from ") + api_.shownName + api_.pushHint);
                    return;
                }
                const relay::PushTarget t = relay::splitPushUrl(pushUrl);
                if (t.streamKey.isEmpty()) {
                    failStreamInfo(QStringLiteral("No stream key returned from ") + api_.shownName + api_.pushHint);
                    return;
                }
                const StreamInfo info{t.rtmpUrl, t.streamKey, streamBroadcastId()};
                qInfo().noquote() << member().logTag
                                  << "Stream info ready, rtmpUrl:" << QUrl(info.rtmpUrl).toString(QUrl::RemoveQuery);
                publishStreamInfo(info);
            });
}

void RelayApiOAuth::refreshToken()
{
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    const QString failed = QStringLiteral("Token refresh failed: ");
    onReply(requestRefresh(), Step::Refresh, failed, [this, failed](const QByteArray& body) {
        const relay::Refresh r = api_.refreshReply ? api_.refreshReply(body)
                                                   : relay::envelopeRefresh(api_.envelope(body), api_.defaultExpiresIn);
        if (!r.ok) {
            failTokenRefresh(failed + r.error);
            return;
        }
        // An answer without a new access token keeps the stored tokens.
        if (r.tokens.accessToken.isEmpty()) {
            failTokenRefresh(failed + QStringLiteral("the reply holds no access token"));
            return;
        }
        OAuthCredentials creds = credentials();
        creds.accessToken = r.tokens.accessToken;
        // A reply without a new refresh token leaves the old one usable.
        creds.refreshToken = r.tokens.refreshToken.value_or(creds.refreshToken);
        if (creds.refreshToken.isEmpty())
            creds.refreshToken = credentials().refreshToken;
        creds.expiresAt = nowSecs() + r.tokens.expiresIn;
        setCredentials(creds);
        setState(LoggedIn);
        qInfo().noquote() << member().logTag << "Token refreshed successfully";
        emit tokenRefreshed();
    });
}

}  // namespace LivePlatform
