/*
 * Connects the cameras in the table to their sources in the active OBS scene. OBS initialisation
 * fixes the main scene, adds its overlays and may open the selected camera. Render states are read
 * from the table and pushed to the sources, for one camera or for all of them. The scene and
 * source are looked up again on each call, so no source handle is kept between calls.
 */
#include "AvObsBinding.h"

#include "VnOBSApp.h"
#include "VnOBSManager.h"

#include <QDebug>

AvObsBinding::AvObsBinding(AvObsCameraTable& table, QObject* parent) : QObject(parent), table_(table) {}

void AvObsBinding::connectHost(VnOBSApp* host)
{
    if (!host)
        return;
    connect(host, &VnOBSApp::obsInitialized, this, &AvObsBinding::onObsInitialized);
    // The callback captures this, so the binding has to live as long as the host may call it.
    host->setRenderStateRefresher([this] { refreshRenderStateForAllCams(); });
}

void AvObsBinding::setStartupOpen(std::function<bool()> waiting, std::function<void()> open)
{
    startupWaiting_ = std::move(waiting);
    openSelected_ = std::move(open);
}

void AvObsBinding::onObsInitialized()
{
    VnOBSManager* mgr = VnOBSManager::instance();
    // The manager is told first, and only then is its active scene read as the main scene.
    mgr->onObsInitialized();
    mainScene_ = mgr->activeScene().scene;
    // -1 means there is no scene to put the overlays in; the start-up open below is still
    // considered.
    if (mainScene_ != -1) {
        mgr->createLoadingOverlay(mainScene_);
        mgr->createTestPatternOverlay(mainScene_);
    }
    VnOBSApp* host = getVnOBSApp();
    // Both callbacks must be set before the first is called, since calling an empty std::function
    // throws. The camera opens only if the timer still waits and the host reports itself
    // initialised.
    if (startupWaiting_ && openSelected_ && startupWaiting_() && host && host->isInitialized())
        openSelected_();
}

void AvObsBinding::refreshRenderStateForAllCams()
{
    for (quint32 camIndex : table_.cameraIndexes())
        applyRenderStateForCam(camIndex);
}

void AvObsBinding::applyRenderStateForCam(quint32 camIndex)
{
    VnOBSManager* mgr = VnOBSManager::instance();
    const VnOBSScene scene = mgr->activeScene();
    if (!scene.isValid()) {
        qInfo() << "[AvDeviceManager] render state skipped, no active scene, camIndex:" << camIndex;
        return;
    }
    const std::optional<VnSourceRenderState> state = table_.renderState(camIndex);
    // Both sides need at least 20 pixels: 1920x16 is skipped, 20x20 passes.
    if (!state || state->srcWidth < 20 || state->srcHeight < 20) {
        qInfo() << "[AvDeviceManager] render state skipped, invalid resolution, camIndex:" << camIndex;
        return;
    }
    if (!mgr->hasCamIndex(camIndex)) {
        qInfo() << "[AvDeviceManager] render state skipped, no source, camIndex:" << camIndex;
        return;
    }
    const VnOBSSource source = mgr->getSourceByCamIndex(scene.scene, camIndex);
    if (source.isValid())
        mgr->setRenderState(scene.scene, source.source, *state);
}

void AvObsBinding::moveSceneItem(quint32 camIndex, obs_order_movement movement)
{
    VnOBSManager* mgr = VnOBSManager::instance();
    const VnOBSScene scene = mgr->activeScene();
    // The conditional applies to both checks together, so the lookup runs only for a known camera
    // in a valid scene; otherwise an empty source reaches the test below.
    const VnOBSSource source =
        mgr->hasCamIndex(camIndex) && scene.isValid() ? mgr->getSourceByCamIndex(scene.scene, camIndex) : VnOBSSource{};
    if (!source.isValid()) {
        qCritical() << "moveSceneItem: source not found for camIndex:" << camIndex;
        return;
    }
    source.setZOrder(movement);
}
