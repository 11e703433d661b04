/*
 * Builds the two start-up entries for row 22, the power-on position service first and the PTZ view
 * model second.
 */
#include "PtzStartup.h"

#include "PowerOnPosManage.h"
#include "PtzDeviceOptVM.h"
#include "PtzProgram.h"
#include "VideoDeviceManage.h"
#include "VmRows.h"

namespace ptz_startup {

vn::startup::QmlEntries rows()
{
    // Static, so the holder outlives this call and is shared by later calls.
    static vn::startup::PeeredVm<PtzDeviceOptVM, PtzProgramPeers> ptz;
    return {
        // Before the peers, which connect to it.
        vn::startup::installedRow(
            vn::startup::qmlRow(22), QString(),
            [] { return std::make_unique<PowerOnPosManage>(PowerOnPosManage::processOptions()); }),
        vn::startup::peeredVmRow(vn::startup::qmlRow(22), QStringLiteral("ptzDeviceOptVM"), ptz,
                                 VideoDeviceManage::Instance),
    };
}

}  // namespace ptz_startup
