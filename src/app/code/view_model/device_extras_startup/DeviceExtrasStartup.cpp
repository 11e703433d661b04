/*
 * Builds the table rows for the microphone, SD-card, firmware-upgrade and Wi-Fi view models. The
 * first three each own a pair of view model and peers, while the two Wi-Fi list models share one
 * peers object and are spread over two rows. Row 33 creates all three Wi-Fi objects and row 34
 * only publishes and releases the second model, so 33 has to be set before 34.
 */
#include "DeviceExtrasStartup.h"

#include "DeviceMicInfoVM.h"
#include "DeviceMicProgram.h"
#include "FirmwareUpgradeProgram.h"
#include "FirmwareUpgradeVM.h"
#include "SdCardOptVM.h"
#include "SdCardProgram.h"
#include "VideoDeviceManage.h"
#include "VmRows.h"
#include "VnDeviceViewController.h"
#include "WirelessDeviceModel.h"
#include "WirelessNetworkModel.h"
#include "WirelessProgram.h"

namespace device_extras {

namespace {

using vn::startup::release;

struct Instances {
    vn::startup::PeeredVm<DeviceMicInfoVM, DeviceMicProgramPeers> mic;
    vn::startup::PeeredVm<SdCardOptVM, SdCardProgramPeers> sd;
    vn::startup::PeeredVm<FirmwareUpgradeVM, FirmwareUpgradeProgramPeers> upgrade;
    WirelessProgramPeers* wirelessPeers = nullptr;
    WirelessNetworkModel* networks = nullptr;
    WirelessDeviceModel* devices = nullptr;
};

// The hooks fetch the controller at each call, so installing them does not create or touch it.
void installMicHooks()
{
    DeviceMicProgramPeers::installControllerHooks(
        {[](quint32 index) { return VnDeviceViewController::Instance()->getMicIndexByDeviceIndex(index); },
         [](bool visible) { VnDeviceViewController::Instance()->setAudioSetDialogVisible(visible); }});
}

}  // namespace

vn::startup::QmlEntries rows()
{
    using vn::startup::peeredVmRow;
    using vn::startup::qmlRow;
    // Static because the rows' functions use it after this call has returned; they need no capture
    // for it.
    static Instances i;
    return {
        peeredVmRow(qmlRow(16), QStringLiteral("deviceMicInfoVM"), i.mic, VideoDeviceManage::Instance, installMicHooks),
        peeredVmRow(qmlRow(17), QStringLiteral("sdCardOptVM"), i.sd, VideoDeviceManage::Instance),
        peeredVmRow(qmlRow(21), QStringLiteral("firmwareUpgradeVM"), i.upgrade, VideoDeviceManage::Instance),
        // Both list models are built here, before either is set.
        {qmlRow(33),
         [](QQmlContext* root) {
             i.wirelessPeers = new WirelessProgramPeers();
             i.networks = new WirelessNetworkModel(VideoDeviceManage::Instance(), i.wirelessPeers);
             i.devices = new WirelessDeviceModel(VideoDeviceManage::Instance(), i.wirelessPeers);
             root->setContextProperty(QStringLiteral("wirelessNetworkModel"), i.networks);
         },
         [] {
             release(i.networks);
             // Released after the network model that was given it. The device model holds the same
             // peers, so row 34 has to be released before this row.
             release(i.wirelessPeers);
         }},
        {qmlRow(34),
         [](QQmlContext* root) { root->setContextProperty(QStringLiteral("wirelessDeviceModel"), i.devices); },
         [] { release(i.devices); }},
    };
}

}  // namespace device_extras
