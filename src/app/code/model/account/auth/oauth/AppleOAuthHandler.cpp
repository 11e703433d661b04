#include "AppleOAuthHandler.h"

#include "OAuthProviderConfig.h"
#include "VnApi.h"

AppleOAuthHandler::AppleOAuthHandler(vn::Clock clock, QObject* parent) : oauth::LoopbackOAuthHandler(clock, parent) {}

QString AppleOAuthHandler::currentCallbackUrl()
{
    return oauth::cloudCallbackUrl(VnApi::kOAuthCallbackApple);
}

QString AppleOAuthHandler::clientId()
{
    return oauth::storedClientId(clientIdAccount());
}

QUrl AppleOAuthHandler::authorizeUrl(const QString& redirectUri) const
{
    return oauth::authorizeUrlOf({QStringLiteral("https://appleid.apple.com/auth/authorize"), clientId(), redirectUri,
                                  QStringLiteral("code id_token"), QStringLiteral("name email"), port(), nonce()});
}
