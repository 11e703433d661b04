// The OBS members of the AV device manager.
#include "AvDeviceManager.h"
#include "AvObsBinding.h"
#include "CanvasPreviewItemBase.h"
#include "PtzFramePreviewItemMac.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"

#include <obs.h>

// The camera table as the OBS side reads it.
class AvDeviceManager::ObsCameras : public AvObsCameraTable {
public:
    explicit ObsCameras(AvDeviceManager& manager) : manager_(manager) {}

    // Returns a snapshot. A camera may leave the table once the lock is gone, which is why
    // renderState looks its index up again.
    std::vector<quint32> cameraIndexes() const override
    {
        std::lock_guard lock(manager_.mutex_);
        std::vector<quint32> out;
        for (const auto& [index, info] : manager_.cameras_)
            out.push_back(index);
        return out;
    }

    // Builds the state from one camera's settings and the OBS canvas size. The lock covers only
    // the lookup: the copied shared_ptr keeps the camera's info alive if its entry is removed
    // meanwhile, and the mutex isn't held during the OBS call.
    std::optional<VnSourceRenderState> renderState(quint32 camIndex) const override
    {
        std::shared_ptr<AvDeviceInfo> info;
        {
            std::lock_guard lock(manager_.mutex_);
            auto it = manager_.cameras_.find(camIndex);
            if (it == manager_.cameras_.end())
                return std::nullopt;
            info = it->second;
        }
        const QSize size = info->resolution();
        // Either side below 20 pixels gives no state: 1920x19 is refused, 20x20 is accepted. This
        // also covers a camera that has no resolution yet.
        if (size.width() < 20 || size.height() < 20)
            return std::nullopt;
        VnSourceRenderState s;
        s.srcWidth = size.width();
        s.srcHeight = size.height();
        // obs_get_video_info fails while OBS video isn't set up; the canvas fields then keep their
        // initial values.
        obs_video_info ovi{};
        if (obs_get_video_info(&ovi) && ovi.base_width && ovi.base_height) {
            s.canvasWidth = int32_t(ovi.base_width);
            s.canvasHeight = int32_t(ovi.base_height);
        }
        s.rotation = float(info->rotation());
        s.softZoom = info->softZoom();
        s.areaClip = info->areaClip();
        s.hFlip = info->hFlip();
        s.vFlip = info->vFlip();
        s.virtualPtzEnabled = info->virtualPtzEnabled();
        s.ptzX = info->ptzX();
        s.ptzY = info->ptzY();
        s.ptzW = info->ptzW();
        s.ptzH = info->ptzH();
        return s;
    }

private:
    AvDeviceManager& manager_;
};

// Must run before the other OBS members, which use obs_ without a null check. The table is created
// first because the binding is constructed from a reference to it.
void AvDeviceManager::connectObs()
{
    obsCameras_ = std::make_shared<ObsCameras>(*this);
    obs_ = std::make_shared<AvObsBinding>(*obsCameras_);
    if (VnOBSApp* host = getVnOBSApp()) {
        connect(host, &VnOBSApp::obsInitialized, this, &AvDeviceManager::onObsInitialized);
        host->setRenderStateRefresher([this] { refreshRenderStateForAllCams(); });
    }
}

void AvDeviceManager::onObsInitialized()
{
    obs_->onObsInitialized();
}

VnSceneHandle AvDeviceManager::obsMainScene() const
{
    return obs_->mainScene();
}

void AvDeviceManager::refreshRenderStateForAllCams()
{
    obs_->refreshRenderStateForAllCams();
}

void AvDeviceManager::applyRenderStateForCam(quint32 camIndex)
{
    // The binding is updated even when there is no preview item or camera info; what follows only
    // sets the preview's aspect ratio.
    obs_->applyRenderStateForCam(camIndex);
    VnOBSApp* host = getVnOBSApp();
    CanvasPreviewItemBase* item = host ? host->canvasPreviewItem() : nullptr;
    const std::shared_ptr<AvDeviceInfo> info = getAvDeviceInfo(camIndex);
    if (!item || !info)
        return;
    const QSize size = info->resolution();
    // A missing size falls back to 16:9, which also avoids a division by zero.
    double aspect = size.width() < 1 || size.height() <= 0 ? 16.0 / 9.0 : double(size.width()) / size.height();
    // The % operator keeps the sign in C++, so the angle is shifted into 0..359: -90 becomes 270.
    // A quarter turn swaps the sides, taking 1920x1080 from about 1.78 to 0.5625.
    const int rotation = ((info->rotation() % 360) + 360) % 360;
    if (rotation == 90 || rotation == 270)
        aspect = 1.0 / aspect;
    item->setSourceAspect(aspect);
}

void AvDeviceManager::updatePtzFramePreview(quint32 camIndex)
{
    VnOBSApp* host = getVnOBSApp();
    // The cast yields null for a missing item as well as for one of another type.
    auto* item = host ? qobject_cast<PtzFramePreviewItemMac*>(host->ptzFramePreviewItem()) : nullptr;
    if (!item)
        return;
    VnOBSManager* mgr = VnOBSManager::instance();
    const VnOBSScene scene = mgr->activeScene();
    const std::shared_ptr<AvDeviceInfo> info = camIndex == kNoCamera ? nullptr : getAvDeviceInfo(camIndex);
    // The source is looked up only for a real camera in a valid scene that the manager knows.
    // Every other case leaves an empty source, which clears the preview below.
    const VnOBSSource source = camIndex != kNoCamera && scene.isValid() && mgr->hasCamIndex(camIndex)
                                   ? mgr->getSourceByCamIndex(scene.scene, camIndex)
                                   : VnOBSSource{};
    // The scene manager holds the source while it is the camera's.
    obs_source_t* raw = source.isValid() ? mgr->sourcePtr(source.source) : nullptr;
    if (raw)
        obs_source_release(raw);
    if (!raw) {
        item->setSource(nullptr, 0, false, false);
        return;
    }
    // The source can exist while the camera info is gone; the frame is then drawn unrotated and
    // unflipped.
    item->setSource(raw, info ? float(info->rotation()) : 0.0f, info && info->hFlip(), info && info->vFlip());
}

void AvDeviceManager::moveSceneItem(quint32 cameraIndex, obs_order_movement movement)
{
    obs_->moveSceneItem(cameraIndex, movement);
}
