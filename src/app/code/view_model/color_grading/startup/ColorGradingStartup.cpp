/*
 * Builds the start-up entries that let QML reach the colour-grading object and, after it, the
 * enums of its class.
 */
#include "ColorGradingStartup.h"

#include "ColorGradingProgram.h"
#include "ColorGradingVM.h"
#include "VideoDeviceManage.h"
#include "VmRows.h"

#include <QtQml>

namespace color_grading_vm {

vn::startup::QmlEntries rows()
{
    using vn::startup::qmlAfterRow;
    using vn::startup::qmlRow;
    // Static, so the holder outlives this call and a repeated call shares it.
    static vn::startup::PeeredVm<ColorGradingVM, ColorGradingProgramPeers> grading;
    return {
        vn::startup::peeredVmRow(qmlRow(24), QStringLiteral("colorGradingVM"), grading, VideoDeviceManage::Instance,
                                 installColorLinkPorts),
        {qmlAfterRow(24),
         [](QQmlContext*) {
             // QML can read enum values through this name but gets the message text when it tries
             // to create an object.
             qmlRegisterUncreatableType<ColorGradingVM>("ColorGrading", 1, 0, "ColorGradingVM",
                                                        QString::fromLatin1(kColorGradingVMText));
         },
         {}},
    };
}

}  // namespace color_grading_vm
