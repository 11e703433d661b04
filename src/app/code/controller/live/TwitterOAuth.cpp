/*
 * Sets up X for the relay sign-in flow and supplies its requests and answer readers. Fetching the
 * stream info first tries to create a broadcast through the X API; whatever comes of that, the
 * relay is then asked for the stream. broadcastId_ links the two steps: the reply to the first
 * fills it and the form of the second includes it when it is not empty.
 */
#include "TwitterOAuth.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace LivePlatform {

namespace {

// Takes the display name first, then the username with an @ before it, then a fixed text, so
// userName does not end up empty. An empty name with the username "studio1" gives "@studio1".
void readXUser(const QJsonObject& data, OAuthCredentials& creds)
{
    creds.userId = data.value(QLatin1String("id")).toString();
    creds.userName = data.value(QLatin1String("name")).toString();
    const QString username = data.value(QLatin1String("username")).toString();
    if (creds.userName.isEmpty())
        creds.userName = username.isEmpty() ? QStringLiteral("X User") : QStringLiteral("@") + username;
}

RelayApi twitterApi()
{
    RelayApi a{{QStringLiteral("Twitter"), QStringLiteral("[TwitterOAuth]"), RelayMember::StateForm::Uuid, true},
               TwitterOAuth::kDefaultExpiresIn,
               QStringLiteral("X"),
               &LiveEndpoints::twitterAuthOrigin,
               QStringLiteral("/i/oauth2/authorize"),
               QStringLiteral("client_id"),
               TwitterOAuth::scope(),
               {QStringLiteral("twitter.clientId"), QStringLiteral("twitter.clientSecret")}};
    // This platform's answers come in several forms, so the account, the stream lookup and the
    // refresh each get their own reader.
    a.envelope = relay::xErrors;
    a.userNamePath = {QStringLiteral("name")};
    a.readUser = readXUser;
    a.streamReply = relay::relayStream;
    a.refreshReply = relay::xRefresh;
    a.noStreamText = QStringLiteral("Failed to get stream info. X Live streaming may require special permissions.");
    a.pushHint = QStringLiteral(". Live streaming may require special permissions.");
    return a;
}

}  // namespace

TwitterOAuth::TwitterOAuth(QObject* parent, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock)
    : RelayApiOAuth(parent, twitterApi(), endpoints, timings, clock)
{}

QNetworkReply* TwitterOAuth::requestUserInfo()
{
    return httpGet(endpoints_.twitterApiOrigin +
                       QStringLiteral("/2/users/me?user.fields=id,name,username,profile_image_url"),
                   bearer());
}

// Tries a broadcast before the relay lookup; without a login neither is requested.
void TwitterOAuth::fetchStreamInfo()
{
    if (requireLoggedIn())
        createBroadcast();
}

void TwitterOAuth::createBroadcast()
{
    QMap<QString, QString> headers = bearer();
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{"is_audio_only", false}}).toJson(QJsonDocument::Indented);
    QNetworkReply* reply = httpPost(endpoints_.twitterApiOrigin + QStringLiteral("/2/spaces"), body, headers);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleCreateBroadcastReply(reply); });
}

void TwitterOAuth::handleCreateBroadcastReply(QNetworkReply* reply)
{
    reply->deleteLater();
    // A broadcast that cannot be made here is left to the relay's lookup.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[TwitterOAuth] Failed to create broadcast directly, trying server endpoint";
    } else {
        // A reply without a network error can still carry an error list, so the body has to be
        // checked as well.
        const relay::Envelope e = relay::xErrors(reply->readAll());
        if (!e.ok) {
            qWarning().noquote() << "[TwitterOAuth] Create broadcast error, trying server endpoint";
        } else {
            // An answer without a text "id" gives an empty string, and requestStreamInfo then
            // leaves broadcast_id out.
            broadcastId_ = e.data.value(QLatin1String("id")).toString();
            qInfo().noquote() << "[TwitterOAuth] Broadcast created, id:" << broadcastId_;
        }
    }
    // Comes last, once broadcastId_ is settled, because the lookup's form is built from that
    // member.
    fetchLiveStreamInfo();
}

// The relay receives the access token and the user id as form fields, with no extra headers.
QNetworkReply* TwitterOAuth::requestStreamInfo()
{
    QMap<QString, QString> form{{"access_token", credentials().accessToken}, {"user_id", credentials().userId}};
    if (!broadcastId_.isEmpty())
        form.insert(QStringLiteral("broadcast_id"), broadcastId_);
    return httpPostForm(relayUrl(endpoints_.relayOrigin, QStringLiteral("/stream/")), form, {});
}

QNetworkReply* TwitterOAuth::requestRefresh()
{
    // HTTP Basic credentials: id and secret joined by a colon, then Base64. The id "a" with the
    // secret "b" gives "a:b" and the header value "Basic YTpi".
    const QByteArray basic = (appClient() + QLatin1Char(':') + appSecret()).toUtf8().toBase64();
    return httpPostForm(
        endpoints_.twitterApiOrigin + QStringLiteral("/2/oauth2/token"),
        {{"client_id", appClient()}, {"grant_type", "refresh_token"}, {"refresh_token", credentials().refreshToken}},
        {{"Authorization", QStringLiteral("Basic ") + QString::fromLatin1(basic)}});
}

}  // namespace LivePlatform
