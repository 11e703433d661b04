#include "EffectStartup.h"

#include "AppContext.h"
#include "FramePool.h"
#include "InstalledStep.h"
#include "ObsInjectPacer.h"

#include <memory>

namespace effect_startup {

vn::startup::Step framePools()
{
    return {kFramePools, [] {
                FramePoolManager::installed().install(FramePoolManager::createForProcess());
                return true;
            }};
}

vn::startup::Step injectPacer(AppContext& ctx)
{
    return vn::startup::installedStep(kInjectPacer, ctx.injectPacer, [] { return std::make_unique<ObsInjectPacer>(); });
}

}  // namespace effect_startup
