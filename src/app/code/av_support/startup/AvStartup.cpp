#include "AvStartup.h"

#include "AvDeviceManager.h"
#include "AvGlobalProperties.h"
#include "BeautyFilterManager.h"
#include "VnCaptureProbes.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

namespace av_startup {

vn::startup::Step avGlobalProperties()
{
    return {kAvGlobalProperties, [] {
                AvGlobalProperties::instance()->init();
                return true;
            }};
}

vn::startup::Step avDeviceManager(QQmlEngine*& engine)
{
    return {kAvDeviceManager, [&engine] {
                AvDeviceManager* manager = AvDeviceManager::instance();
                BeautyFilterManager::Instance()->initOBSConnections();
                if (engine)
                    engine->rootContext()->setContextProperty(QStringLiteral("avDeviceManager"), manager);
                return true;
            }};
}

void detachLatencyProbes()
{
    qInfo() << "[main] detaching latency probes before quit...";
    av::setLatencyProbe(nullptr);
    av::setDecodeCostProbe(nullptr);
    qInfo() << "[main] latency probes detached";
}

}  // namespace av_startup
