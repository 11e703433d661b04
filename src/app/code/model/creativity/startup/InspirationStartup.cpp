#include "InspirationStartup.h"

#include "InspirationSceneVM.h"

#include <QQmlContext>

namespace inspiration {

vn::startup::QmlEntries rows()
{
    return {{vn::startup::qmlRow(35),
             [](QQmlContext* root) {
                 root->setContextProperty(QStringLiteral("inspirationSceneVM"), InspirationSceneVM::instance());
             },
             {}}};
}

}  // namespace inspiration
