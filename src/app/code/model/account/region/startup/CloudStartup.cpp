#include "CloudStartup.h"

#include "CloudSettings.h"
#include "RegionManager.h"
#include "VersionUtil.h"

#include <QCoreApplication>

namespace cloud {

vn::startup::Step regions(AppContext&)
{
    return {kRegions, [] {
                // Linux has no bundle version: the envelopes carry the build's version.
                if (QCoreApplication::applicationVersion().isEmpty())
                    QCoreApplication::setApplicationVersion(VersionUtil::getVersion());
                CloudSettings::instance().applyExtraCa();
                RegionManager::Instance()->initialize();
                return true;
            }};
}

}  // namespace cloud
