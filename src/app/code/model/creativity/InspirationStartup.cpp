/*
 * Builds the start-up step that publishes the inspiration view model to QML; the engine pointer is
 * captured by reference and read only when the step runs.
 */
#include "InspirationStartup.h"

#include "InspirationSceneVM.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace inspiration {

vn::startup::Step viewModel(QQmlEngine*& engine)
{
    return {kViewModel, [&engine] {
                engine->rootContext()->setContextProperty(QStringLiteral("inspirationSceneVM"),
                                                          InspirationSceneVM::instance());
                return true;
            }};
}

}  // namespace inspiration
