#pragma once

#include "LiveAppCredentials.h"
#include "LiveReplies.h"
#include "OAuthBase.h"
#include "OAuthLoopback.h"
#include "Pkce.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QAbstractOAuthReplyHandler;
class QOAuth2AuthorizationCodeFlow;
class QTcpSocket;

namespace LivePlatform {

// What tells the members of the local-redirect family apart.
struct RedirectMember {
    QString name;    // "Twitch"
    QString logTag;  // "[TwitchOAuth]"
    quint16 port = 0;
    QString authUrl;
    QString tokenUrl;
    QString refreshUrl;
    QString scope;
    bool appCredentialGate = false;  // client id and secret from the cloud
    bool fixedRedirectUri = false;   // "http://localhost:<port>" in both stages
    bool offlineAccess = false;      // "access_type" and "prompt" on the authorisation
    bool verbose = false;            // status, token-name and callback log lines
    QString setupLogText;
    QString missingConfigText;
    // The platform API's headers: "Authorization" with the scheme and the access token,
    // and the client id under its header name (none when empty).
    QString authScheme = QStringLiteral("Bearer ");
    QString clientIdHeader;
    // The user information: its address, its reader, and the failure without a user.
    QString userInfoUrl;
    std::optional<replies::User> (*readUser)(const QByteArray&) = nullptr;
    QString noUserText;
};

// The authorisation-code login through a redirect to a loopback port (Qt NetworkAuth),
// with PKCE (S256). The redirect listener exists only during an attempt and only on
// loopback: 127.0.0.1, and ::1 as well where the redirect names "localhost"; it holds
// few connections, each for a short time (oauth::CallbackListener). Only a redirect
// carrying the attempt's state reaches the flow; each attempt has one outcome.
// GUI thread only.
class LocalRedirectOAuth : public OAuthBase {
    Q_OBJECT
public:
    static QString callbackPageText()
    {
        return QStringLiteral("Authorization successful! You can close this page now.");
    }

    QString platformName() const override { return member_.name; }
    void startLogin() override;
    // Also ends a running attempt: its listener closes and its outcome is dropped.
    void logout() override;
    void refreshToken() override;

    quint16 port() const { return member_.port; }
    bool isListening() const;
    bool appCredentialsLoaded() const { return appCredentials_.loaded(); }
    // The redirect address the platform is given.
    QString redirectUri() const;

protected:
    LocalRedirectOAuth(QObject* parent, RedirectMember member, vn::Clock clock);

    void ensureAppCredentials(std::function<void(bool)> callback) { appCredentials_.ensure(std::move(callback)); }
    // True when the app's credentials are held; else false, and `retry` or `failed` runs
    // once the cloud answered.
    bool appCredentialsReady(std::function<void()> retry, std::function<void()> failed)
    {
        return appCredentials_.ready(std::move(retry), std::move(failed));
    }
    void setAppCredentials(const QString& clientId, const QString& clientSecret);
    const QString& clientId() const { return clientId_; }
    const QString& clientSecret() const { return clientSecret_; }
    const RedirectMember& member() const { return member_; }

    // The headers of the platform API's requests (see RedirectMember).
    QMap<QString, QString> apiHeaders() const;
    // Once a stream-target reply is done: a transfer error fails the lookup with
    // `errorPrefix` and the error text; else `read` gets the body.
    void onStreamReply(QNetworkReply* reply, const QString& errorPrefix, std::function<void(const QByteArray&)> read);
    // The two ends of a login after the tokens came.
    void finishLogin(const QString& userId, const QString& userName);
    void failLogin(const QString& error);

    void handleTokenRefreshReply(QNetworkReply* reply);

private slots:
    void onGranted();
    void onError(const QString& error, const QString& errorDescription, const QUrl& uri);
    void onAuthorizationCallbackReceived(const QVariantMap& values);

private:
    void setupOAuth();
    // One request line at the listener: answered with the page, its query to the flow.
    void onRedirectRequest(QTcpSocket* socket, const std::optional<QString>& query);
    void fetchUserInfo();
    void beginAttempt();
    void endAttempt();
    void onAuthorizationTimedOut() override;

    RedirectMember member_;
    QPointer<QOAuth2AuthorizationCodeFlow> flow_;
    QPointer<oauth::CallbackListener> handler_;        // 127.0.0.1
    QPointer<oauth::CallbackListener> handler6_;       // ::1, for "localhost"
    QPointer<QAbstractOAuthReplyHandler> relay_;       // the flow's handler
    QString clientId_;
    QString clientSecret_;
    LiveAppCredentials appCredentials_;
    bool loginPending_ = false;  // from startLogin until the attempt runs or failed
    oauth::Pkce pkce_;
};

}  // namespace LivePlatform
