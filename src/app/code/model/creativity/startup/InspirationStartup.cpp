/*
 * Describes the view model as one root-context row, whose factory hands over ownership through a
 * unique_ptr.
 */
#include "InspirationStartup.h"

#include "InspirationSceneVM.h"
#include "VmRows.h"

namespace inspiration {

vn::startup::QmlEntries rows()
{
    return {vn::startup::installedRow(vn::startup::qmlRow(35), QStringLiteral("inspirationSceneVM"),
                                      [] { return std::make_unique<InspirationSceneVM>(); })};
}

}  // namespace inspiration
