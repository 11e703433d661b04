#include "DeviceExtrasStartup.h"

#include "DeviceMicInfoVM.h"
#include "DeviceMicProgram.h"
#include "FirmwareUpgradeProgram.h"
#include "FirmwareUpgradeVM.h"
#include "SdCardOptVM.h"
#include "SdCardProgram.h"
#include "VideoDeviceManage.h"
#include "VnDeviceViewController.h"
#include "WirelessDeviceModel.h"
#include "WirelessNetworkModel.h"
#include "WirelessProgram.h"

#include <QQmlContext>

namespace device_extras {

namespace {

using vn::startup::release;

struct Instances {
    DeviceMicProgramPeers* micPeers = nullptr;
    DeviceMicInfoVM* mic = nullptr;
    SdCardProgramPeers* sdPeers = nullptr;
    SdCardOptVM* sd = nullptr;
    FirmwareUpgradeProgramPeers* upgradePeers = nullptr;
    FirmwareUpgradeVM* upgrade = nullptr;
    WirelessProgramPeers* wirelessPeers = nullptr;
    WirelessNetworkModel* networks = nullptr;
    WirelessDeviceModel* devices = nullptr;
};

Instances& instances()
{
    static Instances i;
    return i;
}

}  // namespace

vn::startup::QmlEntries rows()
{
    using vn::startup::qmlRow;
    return {
        {qmlRow(16),
         [](QQmlContext* root) {
             Instances& i = instances();
             DeviceMicProgramPeers::installControllerHooks(
                 {[](quint32 index) { return VnDeviceViewController::Instance()->getMicIndexByDeviceIndex(index); },
                  [](bool visible) { VnDeviceViewController::Instance()->setAudioSetDialogVisible(visible); }});
             i.micPeers = new DeviceMicProgramPeers();
             i.mic = new DeviceMicInfoVM(VideoDeviceManage::Instance(), i.micPeers);
             root->setContextProperty(QStringLiteral("deviceMicInfoVM"), i.mic);
         },
         [] {
             release(instances().mic);
             release(instances().micPeers);
         }},
        {qmlRow(17),
         [](QQmlContext* root) {
             Instances& i = instances();
             i.sdPeers = new SdCardProgramPeers();
             i.sd = new SdCardOptVM(VideoDeviceManage::Instance(), i.sdPeers);
             root->setContextProperty(QStringLiteral("sdCardOptVM"), i.sd);
         },
         [] {
             release(instances().sd);
             release(instances().sdPeers);
         }},
        {qmlRow(21),
         [](QQmlContext* root) {
             Instances& i = instances();
             i.upgradePeers = new FirmwareUpgradeProgramPeers();
             i.upgrade = new FirmwareUpgradeVM(VideoDeviceManage::Instance(), i.upgradePeers);
             root->setContextProperty(QStringLiteral("firmwareUpgradeVM"), i.upgrade);
         },
         [] {
             release(instances().upgrade);
             release(instances().upgradePeers);
         }},
        // Both list models are built here, before either is set.
        {qmlRow(33),
         [](QQmlContext* root) {
             Instances& i = instances();
             i.wirelessPeers = new WirelessProgramPeers();
             i.networks = new WirelessNetworkModel(VideoDeviceManage::Instance(), i.wirelessPeers);
             i.devices = new WirelessDeviceModel(VideoDeviceManage::Instance(), i.wirelessPeers);
             root->setContextProperty(QStringLiteral("wirelessNetworkModel"), i.networks);
         },
         [] {
             release(instances().networks);
             release(instances().wirelessPeers);
         }},
        {qmlRow(34),
         [](QQmlContext* root) {
             root->setContextProperty(QStringLiteral("wirelessDeviceModel"), instances().devices);
         },
         [] { release(instances().devices); }},
    };
}

}  // namespace device_extras
