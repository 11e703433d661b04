#include "BeautyPerfStartup.h"

#include "BeautyFilterVM.h"
#include "PerfStatusVM.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace beauty_perf {

vn::startup::Step viewModels(QQmlEngine*& engine)
{
    return {kViewModels, [&engine] {
                QQmlContext* root = engine->rootContext();
                root->setContextProperty(QStringLiteral("beautyFileterVM"), BeautyFilterVM::Instance());
                root->setContextProperty(QStringLiteral("perfStatusVM"), PerfStatusVM::Instance());
                PerfStatusVM::Instance()->start();
                return true;
            }};
}

}  // namespace beauty_perf
