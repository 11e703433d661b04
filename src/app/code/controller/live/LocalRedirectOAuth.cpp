#include "LocalRedirectOAuth.h"

#include "LiveReplies.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthOobReplyHandler>
#include <QTcpSocket>
#include <QUrlQuery>

namespace LivePlatform {

namespace {

// The flow's reply handler: names the redirect address and reads the token replies. The
// listeners' callbacks reach it only through onAuthorizationCallbackReceived.
class RedirectRelay : public QOAuthOobReplyHandler {
public:
    RedirectRelay(QString uri, QObject* parent) : QOAuthOobReplyHandler(parent), uri_(std::move(uri)) {}
    QString callback() const override { return uri_; }

private:
    QString uri_;
};

}  // namespace

LocalRedirectOAuth::LocalRedirectOAuth(QObject* parent, RedirectMember member, vn::Clock clock)
    : OAuthBase(parent, clock), member_(std::move(member)),
      appCredentials_(this, [this](const QString& id, const QString& secret) { setAppCredentials(id, secret); })
{
    setupOAuth();
}

void LocalRedirectOAuth::setupOAuth()
{
    qInfo().noquote() << member_.setupLogText << redirectUri();
}

QString LocalRedirectOAuth::redirectUri() const
{
    if (member_.fixedRedirectUri)
        return QStringLiteral("http://localhost:%1").arg(member_.port);
    return QStringLiteral("http://127.0.0.1:%1/").arg(member_.port);
}

bool LocalRedirectOAuth::isListening() const
{
    return handler_ && handler_->isListening();
}

void LocalRedirectOAuth::setAppCredentials(const QString& clientId, const QString& clientSecret)
{
    clientId_ = clientId;
    clientSecret_ = clientSecret;
    if (flow_) {
        flow_->setClientIdentifier(clientId_);
        flow_->setClientIdentifierSharedKey(clientSecret_);
    }
}

void LocalRedirectOAuth::startLogin()
{
    if (state() == Authorizing || loginPending_)
        return;
    loginPending_ = true;
    if (!member_.appCredentialGate) {
        beginAttempt();
        return;
    }
    ensureAppCredentials([this](bool ok) {
        if (ok) {
            beginAttempt();
            return;
        }
        loginPending_ = false;
        reportLoginFailure(member_.missingConfigText);
    });
}

void LocalRedirectOAuth::logout()
{
    forgetLoginAttempt();
    endAttempt();
    OAuthBase::logout();
}

void LocalRedirectOAuth::beginAttempt()
{
    // A redirect to "localhost" may reach ::1 as well: that port is held too, so that no
    // other process answers there.
    const auto onRequest = [this](QTcpSocket* socket, const std::optional<QString>& query) {
        onRedirectRequest(socket, query);
    };
    auto* handler = new oauth::CallbackListener(member_.logTag, clock(), onRequest, this);
    oauth::CallbackListener* handler6 = nullptr;
    bool listening = handler->listen(QHostAddress(QHostAddress::LocalHost), member_.port);
    if (listening && member_.fixedRedirectUri) {
        handler6 = new oauth::CallbackListener(member_.logTag, clock(), onRequest, this);
        if (!handler6->listen(QHostAddress(QHostAddress::LocalHostIPv6), member_.port)) {
            // Without an IPv6 loopback nothing can answer there; a port in use is another's.
            listening = handler6->serverError() != QAbstractSocket::AddressInUseError;
            delete handler6;
            handler6 = nullptr;
        }
    }
    if (!listening) {
        delete handler;
        delete handler6;
        loginPending_ = false;
        qWarning().noquote() << member_.logTag << "cannot listen for the redirect on port" << member_.port;
        reportLoginFailure(QStringLiteral("Unable to receive the %1 sign-in: local port %2 is in use")
                               .arg(member_.name)
                               .arg(member_.port));
        return;
    }
    handler_ = handler;
    handler6_ = handler6;
    relay_ = new RedirectRelay(redirectUri(), this);

    flow_ = new QOAuth2AuthorizationCodeFlow(this);
    flow_->setNetworkAccessManager(network());
    flow_->setReplyHandler(relay_);
    pkce_ = oauth::Pkce::generate();
    const RedirectMember m = member_;
    const oauth::Pkce pkce = pkce_;
    const QString redirect = redirectUri();
    flow_->setModifyParametersFunction(
        [m, pkce, redirect](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* params) {
            const auto put = [params](const QString& key, const QVariant& value) {
                params->remove(key);
                params->insert(key, value);
            };
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                if (m.fixedRedirectUri)
                    put(QStringLiteral("redirect_uri"), redirect);
                if (m.offlineAccess) {
                    put(QStringLiteral("access_type"), QStringLiteral("offline"));
                    put(QStringLiteral("prompt"), QStringLiteral("consent"));
                }
                put(QStringLiteral("code_challenge"), QString::fromLatin1(pkce.challenge));
                put(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                if (m.fixedRedirectUri)
                    put(QStringLiteral("redirect_uri"), redirect);
                put(QStringLiteral("code_verifier"), QString::fromLatin1(pkce.verifier));
            }
        });
    flow_->setAuthorizationUrl(QUrl(member_.authUrl));
    flow_->setAccessTokenUrl(QUrl(member_.tokenUrl));
    flow_->setScope(member_.scope);
    flow_->setClientIdentifier(clientId_);
    flow_->setClientIdentifierSharedKey(clientSecret_);

    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this,
            [](const QUrl& url) { QDesktopServices::openUrl(url); });
    connect(flow_, &QAbstractOAuth::granted, this, &LocalRedirectOAuth::onGranted);
    connect(flow_, &QAbstractOAuth2::error, this, &LocalRedirectOAuth::onError);
    if (member_.verbose) {
        const QString tag = member_.logTag;
        connect(flow_, &QAbstractOAuth::statusChanged, this, [tag](QAbstractOAuth::Status status) {
            qInfo().noquote() << tag << "Status changed:" << static_cast<int>(status);
        });
        connect(relay_, &QAbstractOAuthReplyHandler::tokensReceived, this,
                [tag](const QVariantMap& tokens) { qInfo().noquote() << tag << "Tokens received:" << tokens.keys(); });
    }

    openLoginAttempt();
    setState(Authorizing);
    loginPending_ = false;
    flow_->grant();
}

void LocalRedirectOAuth::endAttempt()
{
    for (QPointer<oauth::CallbackListener>* h : {&handler_, &handler6_}) {
        if (*h) {
            (*h)->close();
            (*h)->deleteLater();
            *h = nullptr;
        }
    }
    if (relay_) {
        relay_->disconnect(this);
        relay_->deleteLater();
        relay_ = nullptr;
    }
    if (flow_) {
        flow_->disconnect(this);
        flow_->deleteLater();
        flow_ = nullptr;
    }
}

void LocalRedirectOAuth::onAuthorizationTimedOut()
{
    closeLoginOutcome();
    endAttempt();
    dropGrant();
}

void LocalRedirectOAuth::onRedirectRequest(QTcpSocket* socket, const std::optional<QString>& query)
{
    const QByteArray html = QByteArrayLiteral("<html><head><title>") + qApp->applicationName().toUtf8() +
                            QByteArrayLiteral("</title></head><body>") + callbackPageText().toUtf8() +
                            QByteArrayLiteral("</body></html>");
    socket->write(QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                                    "Content-Length: ") +
                  QByteArray::number(html.size()) + QByteArrayLiteral("\r\n\r\n") + html);
    socket->flush();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    QVariantMap values;
    for (const auto& item : QUrlQuery(query.value_or(QString())).queryItems())
        values.insert(item.first, item.second);
    onAuthorizationCallbackReceived(values);
}

void LocalRedirectOAuth::onAuthorizationCallbackReceived(const QVariantMap& values)
{
    if (member_.verbose)
        qInfo().noquote() << member_.logTag << "Callback received with values:" << values.keys();
    if (!flow_ || !relay_ || !loginOutcomeOpen())
        return;
    // Anyone on this computer can reach the port: a redirect without the attempt's state
    // (an error as much as a code) is not the platform's answer and leaves the attempt open.
    const QString state = QUrl::fromPercentEncoding(values.value(QStringLiteral("state")).toString().toUtf8());
    if (state.isEmpty() || state != flow_->state()) {
        qWarning().noquote() << member_.logTag << "redirect without this attempt's state ignored";
        return;
    }
    emit relay_->callbackReceived(values);
}

void LocalRedirectOAuth::onGranted()
{
    if (!flow_ || sender() != flow_ || !loginOutcomeOpen())
        return;
    const QString token = flow_->token();
    if (member_.verbose) {
        qInfo().noquote() << member_.logTag << "onGranted called - Authorization successful!";
        qInfo().noquote() << member_.logTag << "Access token received:" << (token.isEmpty() ? "false" : "true");
    }
    OAuthCredentials creds;
    creds.accessToken = token;
    creds.refreshToken = flow_->refreshToken();
    const QDateTime expiry = flow_->expirationAt();
    creds.expiresAt = expiry.isValid() ? expiry.toSecsSinceEpoch() : nowSecs() + 3600;
    endAttempt();
    if (token.isEmpty()) {
        failLogin(QStringLiteral("No access token received from %1").arg(member_.name));
        return;
    }
    storeGrant(creds);
    fetchUserInfo();
}

void LocalRedirectOAuth::onError(const QString& error, const QString& errorDescription, const QUrl& uri)
{
    if (!flow_ || sender() != flow_)
        return;
    if (member_.verbose)
        qWarning().noquote() << member_.logTag << "onError called - error:" << error
                             << "description:" << errorDescription << "uri:" << uri.toString(QUrl::RemoveQuery);
    QString text = error;
    if (!errorDescription.isEmpty())
        text += QStringLiteral(": ") + errorDescription;
    failLogin(text);
}

QMap<QString, QString> LocalRedirectOAuth::apiHeaders() const
{
    QMap<QString, QString> headers{{"Authorization", member_.authScheme + credentials().accessToken}};
    if (!member_.clientIdHeader.isEmpty())
        headers.insert(member_.clientIdHeader, clientId_);
    return headers;
}

void LocalRedirectOAuth::fetchUserInfo()
{
    QNetworkReply* reply = trackLogin(httpGet(member_.userInfoUrl, apiHeaders()));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (!isCurrentLogin(reply))
            return;
        if (reply->error() != QNetworkReply::NoError) {
            failLogin(QStringLiteral("Failed to fetch user info: ") + reply->errorString());
            return;
        }
        const std::optional<replies::User> user = member_.readUser(reply->readAll());
        if (!user) {
            failLogin(member_.noUserText);
            return;
        }
        finishLogin(user->id, user->name);
    });
}

void LocalRedirectOAuth::onStreamReply(QNetworkReply* reply, const QString& errorPrefix,
                                       std::function<void(const QByteArray&)> read)
{
    connect(reply, &QNetworkReply::finished, this, [this, reply, errorPrefix, read = std::move(read)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            failStreamInfo(errorPrefix + reply->errorString());
            return;
        }
        read(reply->readAll());
    });
}

void LocalRedirectOAuth::finishLogin(const QString& userId, const QString& userName)
{
    OAuthCredentials creds = credentials();
    creds.userId = userId;
    creds.userName = userName;
    if (succeedLogin(creds))
        fetchStreamInfo();
}

void LocalRedirectOAuth::failLogin(const QString& error)
{
    if (!closeLoginOutcome())
        return;
    endAttempt();
    dropGrant();
    reportLoginFailure(error);
}

void LocalRedirectOAuth::refreshToken()
{
    if (member_.appCredentialGate &&
        !appCredentialsReady([this] { refreshToken(); },
                             [this] { emit tokenRefreshFailed(member_.missingConfigText); }))
        return;
    if (credentials().refreshToken.isEmpty()) {
        emit tokenRefreshFailed(QStringLiteral("No refresh token available"));
        return;
    }
    const QMap<QString, QString> form{{"client_id", clientId_},
                                      {"client_secret", clientSecret_},
                                      {"grant_type", "refresh_token"},
                                      {"refresh_token", credentials().refreshToken}};
    QNetworkReply* reply = httpPostForm(member_.refreshUrl, form, {});
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleTokenRefreshReply(reply); });
}

void LocalRedirectOAuth::handleTokenRefreshReply(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto fail = [this](const QString& text) {
        setError(text);
        setState(TokenExpired);
        emit tokenRefreshFailed(errorString());
    };
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Token refresh failed: ") + reply->errorString());
        return;
    }
    const replies::TokenReply r = replies::token(reply->readAll());
    if (r.accessToken.isEmpty()) {
        fail(QStringLiteral("Token refresh failed: the reply holds no access token"));
        return;
    }
    OAuthCredentials creds = credentials();
    creds.accessToken = r.accessToken;
    // A reply without a new refresh token leaves the old one usable.
    creds.refreshToken = r.refreshToken.value_or(creds.refreshToken);
    creds.expiresAt = nowSecs() + r.expiresIn;
    setCredentials(creds);
    setState(LoggedIn);
    emit tokenRefreshed();
}

}  // namespace LivePlatform
