#include "FaultHooks.h"

#include "AppContext.h"
#include "StyleProbe.h"
#include "VnLog.h"
#include "VnOBSApp.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

namespace fault_hooks {

vn::startup::Step switches(AppContext& ctx)
{
    return {"fault switches", [&ctx] {
                const QString root = qEnvironmentVariable("VN_TEST_ROOT_DOCUMENT");
                if (!root.isEmpty())
                    ctx.rootDocument = QUrl::fromLocalFile(root).toString();
                const QByteArray module = qgetenv("VN_TEST_GRAPHICS_MODULE");
                if (auto* host = qobject_cast<VnOBSApp*>(ctx.obsApp.get()); host && !module.isEmpty())
                    host->setGraphicsModule(module.toStdString());
                if (ctx.engine)
                    ctx.engine->rootContext()->setContextProperty(QStringLiteral("styleProbe"),
                                                                  new StyleProbe(ctx.engine));
                return true;
            }};
}

vn::startup::Step logConfig()
{
    return {"fault log config", [] {
                const QString xml = qEnvironmentVariable("VN_TEST_LOG_XML");
                if (!xml.isEmpty())
                    vnlog::testing::setConfigPath(xml);
                return true;
            }};
}

}  // namespace fault_hooks
