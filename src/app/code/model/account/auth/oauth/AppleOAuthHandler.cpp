#include "AppleOAuthHandler.h"

#include "CloudSettings.h"
#include "RegionManager.h"
#include "VnApi.h"
#include "VnSecureStore.h"

#include <QUrl>
#include <QUrlQuery>

AppleOAuthHandler::AppleOAuthHandler(vn::Clock clock, QObject* parent) : oauth::LoopbackOAuthHandler(clock, parent) {}

QString AppleOAuthHandler::currentCallbackUrl()
{
    return RegionManager::Instance()->productionApiHost() + VnApi::kOAuthCallbackApple;
}

QString AppleOAuthHandler::clientId()
{
    const auto store = vn::os::keychain::secureStore();
    if (!store)
        return {};
    const auto found = store->find(CloudSettings::cloudSecretService(), clientIdAccount());
    return found.status == vn::os::keychain::StoreStatus::Ok ? QString::fromUtf8(found.secret) : QString();
}

QUrl AppleOAuthHandler::authorizeUrl(const QString& redirectUri) const
{
    QUrl url(QStringLiteral("https://appleid.apple.com/auth/authorize"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), clientId());
    q.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code id_token"));
    q.addQueryItem(QStringLiteral("response_mode"), QStringLiteral("form_post"));
    q.addQueryItem(QStringLiteral("scope"), QStringLiteral("name email"));
    q.addQueryItem(QStringLiteral("state"), QString::number(port()));
    q.addQueryItem(QStringLiteral("nonce"), nonce());
    url.setQuery(q);
    return url;
}
