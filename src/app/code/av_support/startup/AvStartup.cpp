/*
 * Builds the startup steps for the audio and video services, each pairing an install action with
 * its undo. The objects are stored in AppContext, which the step lambdas capture by reference, so
 * the context must outlive the steps. The device manager step also routes the per-frame latency
 * reports to LatencyStats through reportNode, and detachLatencyProbes cuts those routes before
 * quitting.
 */
#include "AvStartup.h"

#include "AppContext.h"
#include "AvDeviceManager.h"
#include "AvGlobalProperties.h"
#include "BeautyFilterManager.h"
#include "InstalledStep.h"
#include "LatencyStats.h"
#include "MediaCapturer.h"
#include "ObsPrivateFilters.h"
#include "PerfMonitor.h"
#include "UIToAVConverter.h"
#include "VideoCapturer.h"
#include "VideoEffectManager.h"
#include "VnCaptureProbes.h"
#include "VnInstalled.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

// A plain function, so its address fits each stage's report hook. The stages pass the node as an
// int, and it becomes a LatencyStats::Node only here.
void reportNode(int node, int64_t ptsMs)
{
    LatencyStats::Instance().report(LatencyStats::Node(node), ptsMs);
}

}  // namespace

namespace av_startup {

vn::startup::Step avGlobalProperties(AppContext& ctx)
{
    return vn::startup::installedStep(kAvGlobalProperties, ctx.avProperties,
                                      [] { return AvGlobalProperties::create(); });
}

vn::startup::Step avConverter(AppContext& ctx)
{
    return vn::startup::installedStep(kAvConverter, ctx.avConverter, [] { return UIToAVConverter::create(); });
}

vn::startup::Step perfStatistics(AppContext& ctx)
{
    return {kPerfStatistics,
            [&ctx] {
                vn::installOwned(ctx.perfMonitor, std::make_unique<PerfMonitor>());
                vn::installOwned(ctx.latencyStats, std::make_unique<LatencyStats>());
                return true;
            },
            [&ctx] {
                // Removed in the reverse order of installation.
                vn::uninstallOwned(ctx.latencyStats);
                vn::uninstallOwned(ctx.perfMonitor);
            }};
}

vn::startup::Step avDeviceManager(AppContext& ctx)
{
    // The hooks are set before the manager is created, so they are in place for any frame its
    // capture produces. The undo action removes only the manager; detachLatencyProbes clears the
    // hooks.
    return {kAvDeviceManager,
            [&ctx] {
                // The capture and effect stages report each frame at their nodes; the statistics
                // ignore it until the latency overlay switches them on.
                VideoCapturer::setLatencyReport(&reportNode);
                MediaCapturer::setLatencyReport(&reportNode);
                VideoEffectManager::setLatencyReport(&reportNode);
                ObsFrameTap::setLatencyReport(&reportNode);
                vn::installOwned(ctx.avDevices, AvDeviceManager::create());
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.avDevices); }};
}

vn::startup::Step beautySettings(AppContext& ctx)
{
    return {kBeautySettings,
            [&ctx] {
                vn::installOwned(ctx.beautyFilters, BeautyFilterManager::create());
                // Called through the context, so it has to follow installOwned, which fills that
                // pointer.
                ctx.beautyFilters->initOBSConnections();
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.beautyFilters); }};
}

vn::startup::QmlEntries rows()
{
    // The instance is fetched when the lambda runs, not when the row is built, so rows() can be
    // called before the device manager exists.
    return {{vn::startup::qmlRow(18),
             [](QQmlContext* root) {
                 root->setContextProperty(QStringLiteral("avDeviceManager"), AvDeviceManager::instance());
             },
             {}}};
}

void detachLatencyProbes()
{
    qInfo() << "[main] detaching latency probes before quit...";
    // Switched off first, so a frame reported while the hooks are being cleared one by one is
    // ignored by the statistics.
    LatencyStats::Instance().setEnabled(false);
    VideoCapturer::setLatencyReport({});
    MediaCapturer::setLatencyReport({});
    VideoEffectManager::setLatencyReport(nullptr);
    ObsFrameTap::setLatencyReport(nullptr);
    // These two probes are cleared here as well, although the device manager step doesn't set
    // them.
    av::setLatencyProbe(nullptr);
    av::setDecodeCostProbe(nullptr);
    qInfo() << "[main] latency probes detached";
}

}  // namespace av_startup
