/*
 * Builds the start-up steps that initialise the analytics manager, record the launch and save the
 * remaining events at quit. The manager step has to run first, as the other two use the instance
 * it initialises.
 */
#include "AnalyticsStartup.h"

#include "AnalyticsEvents.h"
#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "RegionManager.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace analytics {

vn::startup::Step manager(AppContext&)
{
    return {kAnalytics, [] {
                AnalyticsManager::Instance()->initialize();
                return true;
            }};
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
    return {kQuitFlush, [] {
                // The manager is the context object, so its destruction also ends the connection.
                // The direct connection runs the handler inside the signal, before the application
                // goes on quitting.
                QObject::connect(
                    QCoreApplication::instance(), &QCoreApplication::aboutToQuit, AnalyticsManager::Instance(),
                    [] {
                        AnalyticsManager* m = AnalyticsManager::Instance();
                        m->track(AnalyticsEvents::kAppExit, QJsonObject());
                        // Sends nothing if a batch is already out; persistAtQuit then writes the
                        // exit event to the pending file.
                        m->flush();
                        m->persistAtQuit(kQuitWaitMs);
                    },
                    Qt::DirectConnection);
                return true;
            }};
}

}  // namespace analytics
