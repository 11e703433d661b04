/*
 * Builds the table rows that create the device page's four view models. The rows hold functions
 * that run later, so order matters between them: the device-info row reads the peers belonging to
 * the video-device row and depends on that one having been made.
 */
#include "DevicePageStartup.h"

#include "DeviceInfoVM.h"
#include "DeviceModuleConfigVM.h"
#include "DevicePageProgram.h"
#include "RemoteDeviceVM.h"
#include "VideoDeviceManage.h"
#include "VideoDeviceVM.h"
#include "VmRows.h"

namespace device_page {

vn::startup::QmlEntries rows()
{
    using vn::startup::madeRow;
    using vn::startup::qmlRow;
    // The device-info view model shares the video-device view model's peers.
    static vn::startup::PeeredVm<VideoDeviceVM, DevicePageProgramPeers> videoDevice;
    return {
        vn::startup::peeredVmRow(qmlRow(14), QStringLiteral("videoDeviceVM"), videoDevice, VideoDeviceManage::Instance),
        madeRow(qmlRow(15), QStringLiteral("remoteDeviceVM"),
                [] { return new RemoteDeviceVM(&RemoteDeviceManage::Instance()); }),
        madeRow(qmlRow(19), QStringLiteral("deviceModuleConfigVM"),
                [] {
                    // The module list is fetched when this row is made, not when the table is
                    // built.
                    return new DeviceModuleConfigVM(VideoDeviceManage::Instance(),
                                                    DeviceModuleManage::Instance()->getFullDeviceModules());
                }),
        madeRow(qmlRow(20), QStringLiteral("deviceInfoVM"),
                [] { return new DeviceInfoVM(VideoDeviceManage::Instance(), videoDevice.peers); }),
    };
}

}  // namespace device_page
