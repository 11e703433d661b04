#pragma once

#include <QString>
#include <QUrl>

// What a browser sign-in provider is told and where it answers: shared by the Google
// and Apple handlers.
namespace oauth {

// The cloud's callback address for a provider: the production API host and `path`.
QString cloudCallbackUrl(const QString& path);

// A client id kept in the secure store under `account`; empty when unset or unreadable.
QString storedClientId(const QString& account);

// The provider's authorize page with the query every sign-in sends: client_id,
// redirect_uri, response_type, response_mode form_post, scope, state (the loopback
// port) and nonce.
struct AuthorizeRequest {
    QString endpoint;
    QString clientId;
    QString redirectUri;
    QString responseType;
    QString scope;
    quint16 port = 0;
    QString nonce;
};
QUrl authorizeUrlOf(const AuthorizeRequest& request);

}  // namespace oauth
