#include "BeautyPerfStartup.h"

#include "BeautyFilterVM.h"
#include "PerfStatusVM.h"

#include <QQmlContext>

namespace beauty_perf {

using vn::startup::qmlRow;

vn::startup::QmlEntries rows()
{
    return {
        {qmlRow(6),
         [](QQmlContext* root) {
             root->setContextProperty(QStringLiteral("beautyFileterVM"), BeautyFilterVM::Instance());
         },
         {}},
        {qmlRow(32),
         [](QQmlContext* root) {
             root->setContextProperty(QStringLiteral("perfStatusVM"), PerfStatusVM::Instance());
             PerfStatusVM::Instance()->start();
         },
         {}},
    };
}

}  // namespace beauty_perf
