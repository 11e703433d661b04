#include "ColorGradingStartup.h"

#include "ColorGradingProgram.h"
#include "ColorGradingVM.h"
#include "VideoDeviceManage.h"

#include <QQmlContext>
#include <QtQml>

namespace color_grading_vm {

namespace {

struct Instances {
    ColorGradingProgramPeers* peers = nullptr;
    ColorGradingVM* vm = nullptr;
};

Instances& instances()
{
    static Instances i;
    return i;
}

}  // namespace

vn::startup::QmlEntries rows()
{
    using vn::startup::qmlAfterRow;
    using vn::startup::qmlRow;
    return {
        {qmlRow(24),
         [](QQmlContext* root) {
             Instances& i = instances();
             installColorLinkPorts();
             i.peers = new ColorGradingProgramPeers();
             i.vm = new ColorGradingVM(VideoDeviceManage::Instance(), i.peers);
             root->setContextProperty(QStringLiteral("colorGradingVM"), i.vm);
         },
         [] {
             vn::startup::release(instances().vm);
             vn::startup::release(instances().peers);
         }},
        {qmlAfterRow(24),
         [](QQmlContext*) {
             qmlRegisterUncreatableType<ColorGradingVM>("ColorGrading", 1, 0, "ColorGradingVM",
                                                        QString::fromLatin1(kColorGradingVMText));
         },
         {}},
    };
}

}  // namespace color_grading_vm
