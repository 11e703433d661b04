/*
 * Gathers what an authorize request needs, the callback address and the stored client id, and
 * builds the provider's URL from a filled AuthorizeRequest.
 */
#include "OAuthProviderConfig.h"

#include "CloudSettings.h"
#include "RegionManager.h"
#include "VnSecureStore.h"

#include <QUrlQuery>

namespace oauth {

QString cloudCallbackUrl(const QString& path)
{
    // productionApiHost() leaves out the test host, so the callback address stays the production
    // one in test mode too. The parts are joined without a separator.
    return RegionManager::Instance()->productionApiHost() + path;
}

QString storedClientId(const QString& account)
{
    const auto store = vn::os::keychain::secureStore();
    if (!store)
        return {};
    const auto found = store->find(CloudSettings::cloudSecretService(), account);
    return found.status == vn::os::keychain::StoreStatus::Ok ? QString::fromUtf8(found.secret) : QString();
}

QUrl authorizeUrlOf(const AuthorizeRequest& request)
{
    QUrl url(request.endpoint);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), request.clientId);
    q.addQueryItem(QStringLiteral("redirect_uri"), request.redirectUri);
    q.addQueryItem(QStringLiteral("response_type"), request.responseType);
    q.addQueryItem(QStringLiteral("response_mode"), QStringLiteral("form_post"));
    q.addQueryItem(QStringLiteral("scope"), request.scope);
    q.addQueryItem(QStringLiteral("state"), QString::number(request.port));
    q.addQueryItem(QStringLiteral("nonce"), request.nonce);
    // Replaces any query the endpoint already had.
    url.setQuery(q);
    return url;
}

}  // namespace oauth
