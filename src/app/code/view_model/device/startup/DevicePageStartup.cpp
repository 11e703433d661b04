#include "DevicePageStartup.h"

#include "DeviceInfoVM.h"
#include "DeviceModuleConfigVM.h"
#include "DevicePageProgram.h"
#include "RemoteDeviceVM.h"
#include "VideoDeviceManage.h"
#include "VideoDeviceVM.h"

#include <QQmlContext>

namespace device_page {

namespace {

using vn::startup::release;

struct Instances {
    DevicePageProgramPeers* peers = nullptr;
    VideoDeviceVM* videoDevice = nullptr;
    RemoteDeviceVM* remoteDevice = nullptr;
    DeviceModuleConfigVM* moduleConfig = nullptr;
    DeviceInfoVM* deviceInfo = nullptr;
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
        {qmlRow(14),
         [](QQmlContext* root) {
             Instances& i = instances();
             i.peers = new DevicePageProgramPeers();
             i.videoDevice = new VideoDeviceVM(VideoDeviceManage::Instance(), i.peers);
             root->setContextProperty(QStringLiteral("videoDeviceVM"), i.videoDevice);
         },
         [] {
             release(instances().videoDevice);
             release(instances().peers);
         }},
        {qmlRow(15),
         [](QQmlContext* root) {
             instances().remoteDevice = new RemoteDeviceVM(&RemoteDeviceManage::Instance());
             root->setContextProperty(QStringLiteral("remoteDeviceVM"), instances().remoteDevice);
         },
         [] { release(instances().remoteDevice); }},
        {qmlRow(19),
         [](QQmlContext* root) {
             instances().moduleConfig = new DeviceModuleConfigVM(
                 VideoDeviceManage::Instance(), DeviceModuleManage::Instance()->getFullDeviceModules());
             root->setContextProperty(QStringLiteral("deviceModuleConfigVM"), instances().moduleConfig);
         },
         [] { release(instances().moduleConfig); }},
        {qmlRow(20),
         [](QQmlContext* root) {
             instances().deviceInfo = new DeviceInfoVM(VideoDeviceManage::Instance(), instances().peers);
             root->setContextProperty(QStringLiteral("deviceInfoVM"), instances().deviceInfo);
         },
         [] { release(instances().deviceInfo); }},
    };
}

}  // namespace device_page
