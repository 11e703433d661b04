#include "LiveStartup.h"

#include "LivePlatformManager.h"

namespace live {

vn::startup::Step platformManager()
{
    return {kPlatformManager, [] {
                LivePlatform::LivePlatformService::install(LivePlatform::LivePlatformManager::instance());
                return true;
            }};
}

}  // namespace live
