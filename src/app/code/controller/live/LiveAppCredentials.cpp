#include "LiveAppCredentials.h"

#include "OAuthBase.h"
#include "ThirdPartyKeyService.h"

namespace LivePlatform {

LiveAppCredentials::LiveAppCredentials(OAuthBase* owner, Take take) : owner_(owner), take_(std::move(take)) {}

void LiveAppCredentials::ensure(std::function<void(bool)> callback)
{
    if (loaded_) {
        if (callback)
            callback(true);
        return;
    }
    QPointer<OAuthBase> owner = owner_;
    ThirdPartyKeyService::instance()->fetchCredentials(
        owner_->platformKey(), [this, owner, callback](const ThirdPartyAppCredentials& creds) {
            if (!owner)
                return;
            const bool ok = !creds.clientId.isEmpty() && !creds.clientSecret.isEmpty();
            if (ok) {
                take_(creds.clientId, creds.clientSecret);
                loaded_ = true;
            }
            if (callback)
                callback(ok);
        });
}

bool LiveAppCredentials::ready(std::function<void()> retry, std::function<void()> failed)
{
    if (loaded_)
        return true;
    ensure([retry = std::move(retry), failed = std::move(failed)](bool ok) {
        if (ok)
            retry();
        else
            failed();
    });
    return false;
}

}  // namespace LivePlatform
