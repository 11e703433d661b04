#include "PtzStartup.h"

#include "PtzDeviceOptVM.h"
#include "PtzProgram.h"
#include "VideoDeviceManage.h"

#include <QQmlContext>

namespace ptz_startup {

namespace {

struct Instances {
    PtzProgramPeers* peers = nullptr;
    PtzDeviceOptVM* vm = nullptr;
};

Instances& instances()
{
    static Instances i;
    return i;
}

}  // namespace

vn::startup::QmlEntries rows()
{
    return {
        {vn::startup::qmlRow(22),
         [](QQmlContext* root) {
             Instances& i = instances();
             i.peers = new PtzProgramPeers();
             i.vm = new PtzDeviceOptVM(VideoDeviceManage::Instance(), i.peers);
             root->setContextProperty(QStringLiteral("ptzDeviceOptVM"), i.vm);
         },
         [] {
             vn::startup::release(instances().vm);
             vn::startup::release(instances().peers);
         }},
    };
}

}  // namespace ptz_startup
