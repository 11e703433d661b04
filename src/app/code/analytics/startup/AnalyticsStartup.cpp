/*
 * Builds the start-up steps that create the analytics manager, record the launch and save the
 * remaining events at quit. The application context owns the manager, and the stop half of its
 * step takes it down again. The other two steps reach it through AnalyticsManager::Instance, so
 * they depend on the first having run.
 */
#include "AnalyticsStartup.h"

#include "AnalyticsEvents.h"
#include "AnalyticsManager.h"
#include "AppContext.h"
#include "AuthManager.h"
#include "InstalledStep.h"
#include "RegionManager.h"
#include "VnGlobalSignalSlot.h"

#include <QJsonObject>

namespace analytics {

// The lambdas keep a reference to the context, so it must outlive the step.
vn::startup::Step manager(AppContext& ctx)
{
    return {kAnalytics,
            [&ctx] {
                AnalyticsManager::Options options;
                // Borrowed, not owned: the session has to exist before this step runs.
                options.auth = ctx.auth.get();
                // Installed before initialize, so Instance already has the manager while it sets
                // itself up.
                vn::installOwned(ctx.analytics, std::make_unique<AnalyticsManager>(std::move(options)));
                ctx.analytics->initialize();
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.analytics); }};
}

vn::startup::Step appLaunch(AppContext&)
{
    return {
        kAppLaunch, [] {
            AnalyticsManager::Instance()->track(
                AnalyticsEvents::kAppLaunch,
                QJsonObject{{QStringLiteral("is_logged_in"), AuthManager::Instance()->isLoggedIn()},
                            {QStringLiteral("region"), static_cast<int>(RegionManager::Instance()->currentRegion())}});
            return true;
        }};
}

vn::startup::Step quitFlush(AppContext&)
{
    // The about-to-quit handler announces the quit on the hub after its first line and
    // before it deletes the engine: the exit event and the last batch go there.
    return {kQuitFlush, [] {
                // With a direct connection the wait of up to kQuitWaitMs ends before the signal
                // returns to its sender.
                QObject::connect(
                    VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigAppQuit, AnalyticsManager::Instance(),
                    [] {
                        AnalyticsManager* m = AnalyticsManager::Instance();
                        m->track(AnalyticsEvents::kAppExit, QJsonObject());
                        m->flush();
                        m->persistAtQuit(kQuitWaitMs);
                    },
                    Qt::DirectConnection);
                return true;
            }};
}

}  // namespace analytics
