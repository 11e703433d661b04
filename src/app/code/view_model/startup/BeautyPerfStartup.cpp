/*
 * Supplies the root-context rows for the beauty and performance view models, and two start-up
 * steps for the network and latency ones. The rows keep their view models themselves, while the
 * steps keep theirs in slots of the AppContext passed in, so that context has to outlive them.
 */
#include "BeautyPerfStartup.h"

#include "AppContext.h"
#include "BeautyFilterManager.h"
#include "BeautyFilterVM.h"
#include "InstalledStep.h"
#include "LatencyStatusVM.h"
#include "NetworkStatusVM.h"
#include "PerfStatusVM.h"
#include "VmRows.h"
#include "VnGlobalSignalSlot.h"
#include "VnScreenInfo.h"

#include <memory>

namespace beauty_perf {

using vn::startup::installedRow;
using vn::startup::qmlRow;

vn::startup::QmlEntries rows()
{
    // Two rows share place 32 and their order here matters. The first installs the view model that
    // the second fetches through `Instance()` and starts. Releases run backwards, so
    // `VnScreenInfo::stop()` comes before the view model is uninstalled.
    return {
        installedRow(qmlRow(6), QStringLiteral("beautyFileterVM"),
                     [] { return std::make_unique<BeautyFilterVM>(BeautyFilterManager::Instance()->beautyFilter()); }),
        installedRow(qmlRow(32), QStringLiteral("perfStatusVM"), [] { return PerfStatusVM::create(); }),
        {qmlRow(32),
         [](QQmlContext*) {
             PerfStatusVM* vm = PerfStatusVM::Instance();
             vm->start();
             // Another camera shown, or none: the indicator learns it at once, after the AV
             // layer has taken the new selection.
             QObject::connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::selectedCameraChanged, vm,
                              &PerfStatusVM::syncStreamState, Qt::QueuedConnection);
         },
         [] { VnScreenInfo::stop(); }},
    };
}

vn::startup::Step networkStatus(AppContext& ctx)
{
    return vn::startup::installedStep(kNetworkStatus, ctx.networkStatus,
                                      [] { return std::make_unique<NetworkStatusVM>(); });
}

vn::startup::Step latencyStatus(AppContext& ctx)
{
    return vn::startup::installedStep(kLatencyStatus, ctx.latencyStatus,
                                      [] { return std::make_unique<LatencyStatusVM>(); });
}

}  // namespace beauty_perf
