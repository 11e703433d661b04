/*
 * Builds three start-up steps, each a name with a start half and a stop half; calling a function
 * here only returns its step. The pools and the pacer are owned by the AppContext, which therefore
 * has to outlive their steps.
 */
#include "EffectStartup.h"

#include "AppContext.h"
#include "FramePool.h"
#include "InstalledStep.h"
#include "ObsInjectPacer.h"
#include "ObsPrivateFilters.h"

#include <QDebug>

#include <memory>

namespace effect_startup {

vn::startup::Step framePools(AppContext& ctx)
{
    return {kFramePools,
            [&ctx] {
                vn::installOwned(ctx.framePools,
                                 std::unique_ptr<FramePoolManager>(FramePoolManager::createForProcess()));
                return true;
            },
            [&ctx] {
                if (ctx.mediaShutdownTimedOut) {
                    qInfo() << "frame pools kept for the process: the media shutdown timed out";
                    (void)ctx.framePools.release();
                    return;
                }
                vn::uninstallOwned(ctx.framePools);
            }};
}

vn::startup::Step injectPacer(AppContext& ctx)
{
    return vn::startup::installedStep(kInjectPacer, ctx.injectPacer, [] { return std::make_unique<ObsInjectPacer>(); });
}

vn::startup::Step obsFilterTypes()
{
    return {kObsFilterTypes, [] { return true; },
            [] {
                ObsColorTrc::forgetRegistration();
                ObsFrameTap::forgetRegistration();
            }};
}

}  // namespace effect_startup
