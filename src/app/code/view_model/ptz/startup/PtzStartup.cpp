#include "PtzStartup.h"

#include "PtzDeviceOptVM.h"
#include "PtzProgram.h"
#include "VideoDeviceManage.h"
#include "VmRows.h"

namespace ptz_startup {

vn::startup::QmlEntries rows()
{
    static vn::startup::PeeredVm<PtzDeviceOptVM, PtzProgramPeers> ptz;
    return {
        vn::startup::peeredVmRow(vn::startup::qmlRow(22), QStringLiteral("ptzDeviceOptVM"), ptz,
                                 VideoDeviceManage::Instance),
    };
}

}  // namespace ptz_startup
