/*
 * Builds the start-up steps that put the live platform manager and the key service in place. The
 * overload over AppContext keeps its objects in the context and has a stop half that undoes them
 * in reverse; the plain one registers an existing instance and has no stop half.
 */
#include "LiveStartup.h"

#include "AppContext.h"
#include "InstalledStep.h"
#include "LiveEndpoints.h"
#include "LivePlatformManager.h"
#include "ThirdPartyKeyService.h"

namespace live {

vn::startup::Step platformManager()
{
    return {kPlatformManager, [] {
                LivePlatform::LivePlatformService::install(LivePlatform::LivePlatformManager::instance());
                return true;
            }};
}

vn::startup::Step platformManager(AppContext& ctx)
{
    // Both halves capture the context by reference, so it must outlive the step.
    return {kPlatformManager,
            [&ctx] {
                vn::installOwned(ctx.liveEndpoints,
                                 std::make_unique<LivePlatform::LiveEndpoints>(LivePlatform::LiveEndpoints::read()));
                vn::installOwned(ctx.livePlatforms, std::make_unique<LivePlatform::LivePlatformManager>());
                LivePlatform::LivePlatformService::install(ctx.livePlatforms.get());
                return true;
            },
            [&ctx] {
                // Cleared first, so the service no longer points to the manager while that is
                // destroyed.
                LivePlatform::LivePlatformService::install(nullptr);
                vn::uninstallOwned(ctx.livePlatforms);
                vn::uninstallOwned(ctx.liveEndpoints);
            }};
}

vn::startup::Step thirdPartyKeys(AppContext& ctx)
{
    return vn::startup::installedStep(kThirdPartyKeys, ctx.thirdPartyKeys, &ThirdPartyKeyService::create);
}

}  // namespace live
