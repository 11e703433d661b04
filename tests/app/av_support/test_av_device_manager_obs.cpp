// The AV device manager's OBS members on a running libobs (one start in this process,
// under Xvfb): the obsInitialized connection, the render state of its cameras and the
// item order.
#include "AvDeviceManager.h"
#include "CanvasPreviewItemMac.h"
#include "ObsTestCamera.h"
#include "PtzFramePreviewItemMac.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"
#include "VnTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <obs.h>

namespace {

float itemScale(obs_sceneitem_t* item)
{
    vec2 scale;
    obs_sceneitem_get_scale(item, &scale);
    return scale.x;
}

}  // namespace

TEST(AvDeviceManagerObs, FollowsTheHostAndPlacesItsCameras)
{
    vn::test::PrivateHome home;
    VnOBSApp host;
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(&host));
    host.initBeforeUI();
    static const obs_source_info camera = vn::test::cameraSourceType();
    obs_register_source(&camera);

    // Created after the host is published, as main does.
    AvDeviceManager* av = AvDeviceManager::instance();
    av->AvDeviceInfoAdd(1, "cam-key-1");
    av->AvDeviceInfoAdd(2, "cam-key-2");
    std::shared_ptr<AvDeviceInfo> info = av->getAvDeviceInfo(1u);
    ASSERT_TRUE(info);
    info->set_resolution(QSize(1280, 720));

    vn::test::LogCapture log;
    ASSERT_TRUE(host.initAfterUI());
    VnOBSManager* mgr = VnOBSManager::instance();
    EXPECT_TRUE(mgr->isReady());
    EXPECT_EQ(av->obsMainScene(), 0);
    EXPECT_NE(mgr->loadingOverlay(), -1);

    const VnSceneHandle main = av->obsMainScene();
    const VnOBSSource src = mgr->addCameraSource(main, 1, "cam-1", "vn_video_input");
    ASSERT_TRUE(src.isValid());
    obs_sceneitem_t* item = mgr->sceneItemPtr(main, src.source);
    ASSERT_TRUE(item);

    // A guarded reset re-applies the render state of every camera.
    log.clear();
    host.resetVideoWithCanvasGuard();
    EXPECT_NEAR(itemScale(item), 1.5, 1e-4);
    // Camera 2 has no valid resolution yet.
    EXPECT_TRUE(log.contains("[AvDeviceManager] render state skipped, invalid resolution, camIndex: 2"));

    info->set_rotation(90);
    info->set_resolution(QSize(1920, 1080));
    av->applyRenderStateForCam(1);
    EXPECT_NEAR(itemScale(item), 0.5625, 1e-4);
    EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), 90);

    // The canvas item learns the camera's aspect, inverted for a quarter turn; a camera
    // without a valid size gives 16:9.
    CanvasPreviewItemMac canvasItem;
    host.setCanvasPreviewItem(&canvasItem);
    av->applyRenderStateForCam(1);
    EXPECT_DOUBLE_EQ(canvasItem.sourceAspect(), 1080.0 / 1920.0);
    info->set_rotation(180);
    av->applyRenderStateForCam(1);
    EXPECT_DOUBLE_EQ(canvasItem.sourceAspect(), 1920.0 / 1080.0);
    av->getAvDeviceInfo(2u)->set_rotation(270);
    av->applyRenderStateForCam(2);
    EXPECT_DOUBLE_EQ(canvasItem.sourceAspect(), 9.0 / 16.0);
    info->set_rotation(90);
    av->applyRenderStateForCam(1);

    // A change of the record alone places the camera again (a camera that starts at another
    // resolution than the canvas, a flip or a zoom from the remote).
    const auto settled = [&](float want) {
        for (int i = 0; i < 100 && std::fabs(itemScale(item) - want) > 1e-4f; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return itemScale(item);
    };
    info->set_resolution(QSize(1280, 720));
    EXPECT_NEAR(settled(0.84375f), 0.84375, 1e-4);
    info->set_softZoom(2.0f);
    EXPECT_NEAR(settled(1.6875f), 1.6875, 1e-4);
    info->set_softZoom(1.0f);
    info->set_resolution(QSize(1920, 1080));
    EXPECT_NEAR(settled(0.5625f), 0.5625, 1e-4);

    // The PTZ item shows the camera's own source with its rotation and flips; no camera,
    // or one without a source, clears it.
    PtzFramePreviewItemMac ptzItem;
    host.setPtzFramePreviewItem(&ptzItem);
    info->set_hFlip(true);
    obs_source_t* camSource = mgr->sourcePtr(src.source);
    ASSERT_TRUE(camSource);
    log.clear();
    av->updatePtzFramePreview(1);
    const QString expected =
        QStringLiteral("[PtzFramePreviewMac] setSource: source= %1 rotation= 90 hFlip= true vFlip= false")
            .arg(QString::asprintf("%p", static_cast<void*>(camSource)));
    EXPECT_EQ(log.count(expected), 1) << log.messages().join("\n").toStdString();
    av->updatePtzFramePreview(1);  // the same values: no second line
    EXPECT_EQ(log.count("[PtzFramePreviewMac] setSource:"), 1);
    av->updatePtzFramePreview(2);
    EXPECT_EQ(log.count("[PtzFramePreviewMac] setSource: source= 0x0 rotation= 0 hFlip= false vFlip= false"), 1);
    av->updatePtzFramePreview(1);
    av->updatePtzFramePreview(AvDeviceManager::kNoCamera);
    EXPECT_EQ(log.count("[PtzFramePreviewMac] setSource: source= 0x0 rotation= 0"), 2);
    obs_source_release(camSource);
    ptzItem.shutdownObsSide();
    canvasItem.shutdownObsSide();
    host.setPtzFramePreviewItem(nullptr);
    host.setCanvasPreviewItem(nullptr);

    av->moveSceneItem(1, OBS_ORDER_MOVE_BOTTOM);
    obs_sceneitem_t* bottom = nullptr;
    obs_scene_enum_items(
        mgr->scenePtr(main),
        [](obs_scene_t*, obs_sceneitem_t* i, void* p) {
            auto** first = static_cast<obs_sceneitem_t**>(p);
            if (!*first)
                *first = i;
            return true;
        },
        &bottom);
    EXPECT_EQ(bottom, item);
    log.clear();
    av->moveSceneItem(2, OBS_ORDER_MOVE_TOP);
    EXPECT_EQ(log.count("moveSceneItem: source not found for camIndex: 2", QtCriticalMsg), 1);
    base_set_log_handler(nullptr, nullptr);
}
