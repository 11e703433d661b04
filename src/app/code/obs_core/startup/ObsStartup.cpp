/*
 * Builds the steps that create, initialise and end the OBS host, and the close handler's calls
 * into it. The host is owned by the AppContext, while later code finds it through getVnOBSApp and
 * copes with null. Two stop halves call shutdownLibobs: exitLog's on a normal exit, and
 * application's for a start-up that failed before that step.
 */
#include "ObsStartup.h"

#include "AppContext.h"
#include "InstalledStep.h"
#include "VnApplication.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"

#include <QDebug>
#include <QVariant>

#include <util/base.h>

using vn::startup::Step;

namespace obs {

Step application(AppContext& ctx)
{
    return {kApplication,
            [&ctx] {
                auto* host = new VnOBSApp();
                // The context takes ownership before the first phase runs, so a host whose
                // initBeforeUI throws still gets destroyed by the stop half.
                ctx.obsApp.reset(host);
                ctx.app->setProperty("VnOBSAppPtr", QVariant::fromValue(host));
                // Only ObsMessageError is handled here; another exception type leaves the step.
                try {
                    host->initBeforeUI();
                } catch (const ObsMessageError& e) {
                    // initAfterUI then fails and start-up goes on without a canvas.
                    qCritical() << "initBeforeUI failed:" << e.text.c_str();
                }
                qInfo() << "initBeforeUI succeeded";
                return true;
            },
            [&ctx] {
                // After a failed start-up the exit-log step never ran: libobs ends here.
                if (VnOBSApp* host = getVnOBSApp())
                    host->shutdownLibobs();
                base_set_log_handler(nullptr, nullptr);
                // The property holds a bare pointer, so it is emptied before the host it points to
                // is destroyed.
                ctx.app->setProperty("VnOBSAppPtr", QVariant());
                ctx.obsApp.reset();
            }};
}

Step manager(AppContext& ctx)
{
    return vn::startup::installedStep(kManager, ctx.obsManager, [] { return VnOBSManager::create(); });
}

Step afterUI(AppContext&)
{
    // Returns true even when there is no host or initAfterUI fails: the failure is only logged.
    return {kAfterUI, [] {
                VnOBSApp* host = getVnOBSApp();
                if (host && host->initAfterUI())
                    qInfo() << "initAfterUI succeeded";
                else
                    qCritical() << "initAfterUI failed";
                return true;
            }};
}

Step exitLog(AppContext& ctx)
{
    // The start half does nothing; the step is there for its stop half's place in the shutdown
    // order.
    return {kExitLog, [] { return true; },
            [&ctx] {
                qInfo() << "OBS_DEV exit start" << ctx.rc;
                // While the X display and EGL are still there, and before the exit lines.
                if (VnOBSApp* host = getVnOBSApp())
                    host->shutdownLibobs();
                // Comes after shutdownLibobs, so messages libobs writes while shutting down still
                // reach the handler installed until then.
                base_set_log_handler(nullptr, nullptr);
                qInfo() << "OBS_DEV exit end" << ctx.rc;
            }};
}

void closingStopCanvas()
{
    if (VnOBSApp* host = getVnOBSApp())
        host->stopCanvasOutput();
}

void closingExit()
{
    VnOBSApp::exitApp();
}

void closingTeardown()
{
    VnOBSApp* host = getVnOBSApp();
    if (!host)
        return;
    qInfo() << "[main] tearing down OBS/beauty before quit...";
    host->teardownForExit();
    qInfo() << "[main] OBS/beauty teardown complete";
}

}  // namespace obs
