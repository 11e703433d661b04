#pragma once

#include "OAuthLoopback.h"

// Google sign-in in the browser (OpenID Connect, response by form post to the cloud's
// callback endpoint, which leads the browser to the loopback server).
class GoogleOAuthHandler : public oauth::LoopbackOAuthHandler {
    Q_OBJECT
public:
    explicit GoogleOAuthHandler(QObject* parent = nullptr) : GoogleOAuthHandler(vn::Clock(), parent) {}
    GoogleOAuthHandler(vn::Clock clock, QObject* parent);

    AuthMethod method() const override { return AuthMethod::Google; }

    static QString currentCallbackUrl();
    // The client id registered for the program: a secure-store item, empty when unset.
    static QString clientId();
    static QString clientIdAccount() { return QStringLiteral("google_client_id"); }

protected:
    QString logTag() const override { return QStringLiteral("[GoogleOAuth]"); }
    QUrl authorizeUrl(const QString& redirectUri) const override;
    QString redirectUri() const override { return currentCallbackUrl(); }
    bool queryRequired() const override { return true; }
    bool prefersCode() const override { return true; }
    QString noCredentialMessage() const override { return QStringLiteral("No credential in callback"); }
};
