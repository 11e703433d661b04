#include "CloudStartup.h"

#include "AppContext.h"
#include "CloudSettings.h"
#include "InstalledStep.h"
#include "RegionManager.h"
#include "VersionUtil.h"

#include <QCoreApplication>

namespace cloud {

vn::startup::Step regions(AppContext& ctx)
{
    return {kRegions,
            [&ctx] {
                // Linux has no bundle version: the envelopes carry the build's version.
                if (QCoreApplication::applicationVersion().isEmpty())
                    QCoreApplication::setApplicationVersion(VersionUtil::getVersion());
                vn::installOwned(ctx.cloudSettings, std::make_unique<CloudSettings>(CloudSettings::read()));
                ctx.cloudSettings->applyExtraCa();
                vn::installOwned(ctx.regions, std::make_unique<RegionManager>(*ctx.cloudSettings));
                ctx.regions->initialize();
                return true;
            },
            [&ctx] {
                vn::uninstallOwned(ctx.regions);
                vn::uninstallOwned(ctx.cloudSettings);
            }};
}

}  // namespace cloud
