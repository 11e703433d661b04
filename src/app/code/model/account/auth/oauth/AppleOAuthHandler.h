#pragma once

#include "OAuthLoopback.h"

// Apple sign-in in the browser (OpenID Connect, response by form post to the cloud's
// callback endpoint, which leads the browser to the loopback server).
class AppleOAuthHandler : public oauth::LoopbackOAuthHandler {
    Q_OBJECT
public:
    explicit AppleOAuthHandler(QObject* parent = nullptr) : AppleOAuthHandler(vn::Clock(), parent) {}
    AppleOAuthHandler(vn::Clock clock, QObject* parent);

    AuthMethod method() const override { return AuthMethod::Apple; }

    static QString currentCallbackUrl();
    // The client id registered for the program: a secure-store item, empty when unset.
    static QString clientId();
    static QString clientIdAccount() { return QStringLiteral("apple_client_id"); }

protected:
    QString logTag() const override { return QStringLiteral("[AppleOAuth]"); }
    QUrl authorizeUrl(const QString& redirectUri) const override;
    QString redirectUri() const override { return currentCallbackUrl(); }
    bool queryRequired() const override { return false; }
    bool prefersCode() const override { return false; }
    QString noCredentialMessage() const override { return QStringLiteral("No credential in Apple callback"); }
};
