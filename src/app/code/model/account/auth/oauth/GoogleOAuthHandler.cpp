#include "GoogleOAuthHandler.h"

#include "OAuthProviderConfig.h"
#include "VnApi.h"

GoogleOAuthHandler::GoogleOAuthHandler(vn::Clock clock, QObject* parent) : oauth::LoopbackOAuthHandler(clock, parent) {}

QString GoogleOAuthHandler::currentCallbackUrl()
{
    return oauth::cloudCallbackUrl(VnApi::kOAuthCallbackGoogle);
}

QString GoogleOAuthHandler::clientId()
{
    return oauth::storedClientId(clientIdAccount());
}

QUrl GoogleOAuthHandler::authorizeUrl(const QString& redirectUri) const
{
    return oauth::authorizeUrlOf({QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"), clientId(),
                                  redirectUri, QStringLiteral("id_token"), QStringLiteral("openid email profile"),
                                  port(), nonce()});
}
