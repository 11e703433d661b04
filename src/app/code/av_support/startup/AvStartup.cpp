#include "AvStartup.h"

#include "AvDeviceManager.h"
#include "AvGlobalProperties.h"
#include "LatencyStats.h"
#include "MediaCapturer.h"
#include "VideoCapturer.h"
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
                // The capturers report each frame handed to a receiver; the statistics
                // ignore it until the latency overlay switches them on.
                const auto enqueue = [](int node, int64_t ptsMs) {
                    LatencyStats::Instance().report(LatencyStats::Node(node), ptsMs);
                };
                VideoCapturer::setLatencyReport(enqueue);
                MediaCapturer::setLatencyReport(enqueue);
                AvDeviceManager* manager = AvDeviceManager::instance();
                if (engine)
                    engine->rootContext()->setContextProperty(QStringLiteral("avDeviceManager"), manager);
                return true;
            }};
}

void detachLatencyProbes()
{
    qInfo() << "[main] detaching latency probes before quit...";
    LatencyStats::Instance().setEnabled(false);
    VideoCapturer::setLatencyReport({});
    MediaCapturer::setLatencyReport({});
    av::setLatencyProbe(nullptr);
    av::setDecodeCostProbe(nullptr);
    qInfo() << "[main] latency probes detached";
}

}  // namespace av_startup
