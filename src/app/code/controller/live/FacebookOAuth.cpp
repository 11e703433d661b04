#include "FacebookOAuth.h"

#include "AppConfig.h"
#include "GraphReplies.h"
#include "RegionManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace LivePlatform {

namespace {

const char* const kRoundProperty = "vnFacebookRound";
const QString kTargetField = QStringLiteral("selectedTarget");
const QString kTargetToken = QStringLiteral("targetToken");

}  // namespace

FacebookOAuth::FacebookOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayPortalOAuth(parent,
                       {QStringLiteral("Facebook"), QStringLiteral("[FacebookOAuth]"), RelayMember::StateForm::Uuid,
                        false, false, false},
                       timings, clock),
      endpoints_(endpoints)
{
    loadCredentials({kClientIdItem});
}

void FacebookOAuth::onLinkLoaded(const QMap<QString, QString>& items)
{
    clientId_ = items.value(kClientIdItem);
    loadSelectedTarget(items.value(secretAccount(kTargetToken)));
}

QString FacebookOAuth::tokenUrl() const
{
    return RegionManager::Instance()->apiHost() + QStringLiteral("/api/v1/facebook/oauth/token");
}

QString FacebookOAuth::pollUrl() const
{
    return RegionManager::Instance()->apiHost() + QStringLiteral("/api/v1/facebook/oauth/poll");
}

QString FacebookOAuth::refreshUrl() const
{
    return RegionManager::Instance()->apiHost() + QStringLiteral("/api/v1/facebook/oauth/refresh");
}

QString FacebookOAuth::callbackUrl() const
{
    const QString host = AppConfig::Instance()->isReleaseMode() ? RegionManager::Instance()->productionApiHost()
                                                                : endpoints_.makerApiOrigin;
    return host + QStringLiteral("/api/v1/facebook/oauth/callback");
}

QString FacebookOAuth::oauthHost() const
{
    return RegionManager::Instance()->apiHost();
}

QUrl FacebookOAuth::authorizationUrl() const
{
    return authorizationPage(endpoints_.facebookDialogOrigin + QStringLiteral("/v18.0/dialog/oauth"),
                             QStringLiteral("client_id"), clientId_, callbackUrl(), scope());
}

void FacebookOAuth::startLogin()
{
    if (state() != Authorizing)
        targets_.clear();
    RelayPortalOAuth::startLogin();
}

void FacebookOAuth::logout()
{
    ++targetRound_;
    pendingTargetFetches_ = 0;
    RelayPortalOAuth::logout();
}

QNetworkReply* FacebookOAuth::graphGet(const QString& path, const QString& token)
{
    // The token goes in the header, never in the address.
    return bearerGet(endpoints_.graphApiOrigin + path, token);
}

void FacebookOAuth::postForToken(QNetworkReply* reply, Step step, const QString& errorPrefix,
                                 const QString& noTokenText, std::function<void(const graph::MakerToken&)> take)
{
    onReply(reply, step, errorPrefix, [this, step, noTokenText, take = std::move(take)](const QByteArray& answer) {
        const graph::MakerToken t = graph::makerToken(answer, kDefaultExpiresIn);
        if (!t.ok) {
            failStep(step, t.error);
            return;
        }
        if (t.accessToken.isEmpty()) {
            failStep(step, noTokenText);
            return;
        }
        take(t);
    });
}

void FacebookOAuth::exchangeCodeForToken(const QString& code)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"code", code}}).toJson(QJsonDocument::Compact);
    postForToken(trackLogin(httpPost(tokenUrl(), body, {})), Step::Login,
                 QStringLiteral("Failed to exchange code for token: "),
                 QStringLiteral("No access token received from Facebook"), [this](const graph::MakerToken& t) {
                     OAuthCredentials creds;
                     creds.accessToken = t.accessToken;
                     creds.expiresAt = nowSecs() + t.expiresIn;
                     storeGrant(creds);
                     fetchUserInfo();
                 });
}

void FacebookOAuth::fetchUserInfo()
{
    const QString failed = QStringLiteral("Failed to fetch user info: ");
    QNetworkReply* reply = trackLogin(graphGet(QStringLiteral("/v18.0/me?fields=id,name"), credentials().accessToken));
    onReply(reply, Step::Login, failed, [this, failed](const QByteArray& body) {
        const QJsonObject o = graph::objectOf(body);
        OAuthCredentials creds = credentials();
        creds.userId = o.value(QLatin1String("id")).toString();
        creds.userName = o.value(QLatin1String("name")).toString();
        if (creds.userId.isEmpty()) {
            failLogin(failed + graph::errorMessage(o).value_or(QStringLiteral("the reply holds no user id")));
            return;
        }
        targets_.append({Personal, creds.userId, creds.userName + QStringLiteral(" (Personal)"), creds.accessToken});
        finishLogin(creds, false);
        pendingTargetFetches_ = 2;
        ++targetRound_;
        fetchPages();
        fetchGroups();
    });
}

void FacebookOAuth::fetchPages()
{
    QNetworkReply* reply =
        graphGet(QStringLiteral("/v18.0/me/accounts?fields=id,name,access_token"), credentials().accessToken);
    reply->setProperty(kRoundProperty, targetRound_);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTargetsReply(reply, Page); });
}

void FacebookOAuth::fetchGroups()
{
    QNetworkReply* reply = graphGet(QStringLiteral("/v18.0/me/groups?fields=id,name"), credentials().accessToken);
    reply->setProperty(kRoundProperty, targetRound_);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTargetsReply(reply, Group); });
}

void FacebookOAuth::handleTargetsReply(QNetworkReply* reply, FacebookTargetType type)
{
    reply->deleteLater();
    // Replies of an earlier login do not join this one's list.
    if (reply->property(kRoundProperty).toULongLong() != targetRound_)
        return;
    if (reply->error() == QNetworkReply::NoError)
        targets_ += graph::targetsOf(reply->readAll(), type, credentials().accessToken);
    finishTargetFetching();
}

void FacebookOAuth::finishTargetFetching()
{
    const qint32 n = pendingTargetFetches_;
    pendingTargetFetches_ = n - 1;
    if (n > 1)
        return;
    emit targetsReady(targets_);
    if (!targets_.isEmpty())
        setSelectedTarget(targets_.first());
}

void FacebookOAuth::setSelectedTarget(const FacebookTarget& target)
{
    selectedTarget_ = target;
    saveSelectedTarget();
}

void FacebookOAuth::saveSelectedTarget()
{
    if (selectedTarget_.id.isEmpty()) {
        saveLinkField(kTargetField, QJsonValue());
        saveSecretField(kTargetToken, {});
        return;
    }
    saveLinkField(
        kTargetField,
        QJsonObject{{"type", int(selectedTarget_.type)}, {"id", selectedTarget_.id}, {"name", selectedTarget_.name}});
    saveSecretField(kTargetToken, selectedTarget_.accessToken);
}

void FacebookOAuth::loadSelectedTarget(const QString& token)
{
    if (state() == NotLoggedIn)
        return;
    const QJsonObject o = linkField(kTargetField).toObject();
    const int type = o.value(QLatin1String("type")).toInt(-1);
    const QString id = o.value(QLatin1String("id")).toString();
    if (type < Personal || type > Group || id.isEmpty() || token.isEmpty())
        return;
    selectedTarget_ = {FacebookTargetType(type), id, o.value(QLatin1String("name")).toString(), token};
}

void FacebookOAuth::fetchStreamInfo()
{
    if (selectedTarget_.id.isEmpty()) {
        emit streamInfoFailed(QStringLiteral("No target selected for live streaming"));
        return;
    }
    createLiveVideo(liveTitle(), QString());
}

void FacebookOAuth::createLiveVideo(const QString& title, const QString& description)
{
    QMap<QString, QString> form{
        {"title", title}, {"status", QStringLiteral("UNPUBLISHED")}, {"access_token", selectedTarget_.accessToken}};
    if (!description.isEmpty())
        form.insert(QStringLiteral("description"), description);
    QNetworkReply* reply =
        httpPostForm(endpoints_.graphApiOrigin + graph::nodePath(selectedTarget_.id, "/live_videos"), form, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleCreateLiveVideoReply(reply); });
}

void FacebookOAuth::handleCreateLiveVideoReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(text);
        emit liveVideoFailed(errorString());
        emit streamInfoFailed(errorString());
    };
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Failed to create live video: ") + replyError(reply));
        return;
    }
    const QJsonObject o = graph::objectOf(reply->readAll());
    if (const auto error = graph::errorMessage(o)) {
        fail(*error);
        return;
    }
    const QString streamUrl = graph::streamUrlOf(o);
    if (streamUrl.isEmpty()) {
        fail(QStringLiteral("No stream URL returned from Facebook"));
        return;
    }
    const relay::PushTarget t = graph::splitFacebookUrl(streamUrl);
    StreamInfo info;
    info.rtmpUrl = t.rtmpUrl;
    info.streamKey = t.streamKey;
    info.broadcastId = o.value(QLatin1String("id")).toString();
    setStreamInfo(info);
    emit liveVideoCreated(streamUrl);
    emit streamInfoReady(info);
}

void FacebookOAuth::refreshToken()
{
    // The extension needs the app secret, which only the maker's server holds.
    const QByteArray body =
        QJsonDocument(QJsonObject{{"access_token", credentials().accessToken}}).toJson(QJsonDocument::Compact);
    postForToken(
        httpPost(refreshUrl(), body, {}), Step::Refresh, QStringLiteral("Token refresh failed: "),
        QStringLiteral("Token refresh failed: the reply holds no access token"), [this](const graph::MakerToken& t) {
            const QString previous = credentials().accessToken;
            OAuthCredentials creds = credentials();
            creds.accessToken = t.accessToken;
            creds.expiresAt = nowSecs() + t.expiresIn;
            setCredentials(creds);
            // The timeline and groups post with the user's token: the selected one follows it.
            if (selectedTarget_.type != Page && selectedTarget_.accessToken == previous &&
                !selectedTarget_.id.isEmpty())
                setSelectedTarget({selectedTarget_.type, selectedTarget_.id, selectedTarget_.name, t.accessToken});
            setState(LoggedIn);
            emit tokenRefreshed();
        });
}

}  // namespace LivePlatform
