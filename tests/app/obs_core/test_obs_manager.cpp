// The scene manager on a running libobs (one start in this process, under Xvfb), with a
// test input type under the camera id and a recording stand-in under the beauty id.
#include "AvObsBinding.h"
#include "CanvasCapture.h"
#include "ObsCompat.h"
#include "ObsTestCamera.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <obs.h>

using vn::test::LogCapture;

namespace {

// Plays the camera table that the binding reads. A test fills states to decide which cameras exist
// and how they are placed. waiting and opens serve the start-up callbacks given to the binding in
// the set-up.
struct FakeTable : AvObsCameraTable {
    std::map<quint32, VnSourceRenderState> states;
    bool waiting = true;
    int opens = 0;
    std::vector<quint32> cameraIndexes() const override
    {
        std::vector<quint32> out;
        // The map is ordered, so the indexes come out ascending.
        for (const auto& [i, s] : states)
            out.push_back(i);
        return out;
    }
    std::optional<VnSourceRenderState> renderState(quint32 camIndex) const override
    {
        auto it = states.find(camIndex);
        // An unknown index gives nullopt, which is different from a camera that is known but whose
        // state has no usable size yet.
        return it == states.end() ? std::nullopt : std::optional<VnSourceRenderState>(it->second);
    }
};

// A filter type that passes the picture through unchanged, so the manager's handling of filters
// and their settings can be tested without the real effect.
obs_source_info beautyType()
{
    obs_source_info info{};
    info.id = "volcengine_beauty_filter";
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = [](void*) { return "Beauty stand-in"; };
    // The filter's own source serves as its private data. video_render needs just that pointer to
    // skip itself, and as nothing is allocated, destroy has nothing to free.
    info.create = [](obs_data_t*, obs_source_t* s) -> void* { return s; };
    info.destroy = [](void*) {};
    info.video_render = [](void* data, gs_effect_t*) {
        obs_source_skip_video_filter(static_cast<obs_source_t*>(data));
    };
    return info;
}

// Items of a scene from bottom to top.
std::vector<std::string> itemOrder(obs_scene_t* scene)
{
    std::vector<std::string> names;
    obs_scene_enum_items(
        scene,
        [](obs_scene_t*, obs_sceneitem_t* item, void* p) {
            // The callback is a plain C function pointer without captures, so the list travels
            // through the void pointer. The name is copied into a std::string at once.
            static_cast<std::vector<std::string>*>(p)->push_back(obs_source_get_name(obs_sceneitem_get_source(item)));
            // Returning false would end the walk after the first item.
            return true;
        },
        &names);
    return names;
}

// All tests share one running host and one manager, and they build on each other in the order
// written. The camera "cam-1" that the third test adds under index 1 is used by several tests
// after it.
class ObsManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome();
        // 64x36 has the canvas's 16:9 shape but not its size, so the overlay must be stretched to
        // fill 1920x1080.
        QImage pattern(64, 36, QImage::Format_RGB32);
        pattern.fill(Qt::red);
        patternPath_ = home_->path() + "/pattern.png";
        pattern.save(patternPath_);
        // Set before the host starts, because the overlay made from this picture is expected to
        // exist as soon as start-up is over.
        qputenv("VANTREL_TEST_PATTERN", patternPath_.toUtf8());
        host_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(host_));
        host_->initBeforeUI();
        // Registered ahead of initAfterUI, so both types are known to libobs before the manager or
        // a test asks for a source of either kind.
        static const obs_source_info camera = vn::test::cameraSourceType();
        static const obs_source_info beauty = beautyType();
        obs_register_source(&camera);
        obs_register_source(&beauty);
        table_ = new FakeTable();
        binding_ = new AvObsBinding(*table_);
        binding_->connectHost(host_);
        // The first callback tells whether cameras wait to be opened, the second opens them.
        // Opening clears waiting, so asking again gets a no. Both are in place before initAfterUI,
        // during which the opening is expected.
        binding_->setStartupOpen([] { return table_->waiting; },
                                 [] {
                                     ++table_->opens;
                                     table_->waiting = false;
                                 });
        log_ = new LogCapture();
        started_ = host_->initAfterUI();
    }
    static void TearDownTestSuite()
    {
        delete log_;
        // Null returns libobs to its default handler, so lines logged after the suite no longer go
        // through the one in use during the tests.
        base_set_log_handler(nullptr, nullptr);
    }

    static VnOBSManager* mgr() { return VnOBSManager::instance(); }
    // Looks the handle up at each call and does not store it, because the active scene can get
    // another handle once the collection is reloaded.
    static VnSceneHandle main() { return mgr()->activeScene().scene; }

    static vn::test::PrivateHome* home_;
    static QString patternPath_;
    static VnOBSApp* host_;
    static FakeTable* table_;
    static AvObsBinding* binding_;
    static LogCapture* log_;
    static bool started_;
};

vn::test::PrivateHome* ObsManager::home_ = nullptr;
QString ObsManager::patternPath_;
VnOBSApp* ObsManager::host_ = nullptr;
FakeTable* ObsManager::table_ = nullptr;
AvObsBinding* ObsManager::binding_ = nullptr;
LogCapture* ObsManager::log_ = nullptr;
bool ObsManager::started_ = false;

}  // namespace

TEST_F(ObsManager, InitialisationRegistersTheMainSceneOverlaysAndOpensTheCamera)
{
    ASSERT_TRUE(started_);
    EXPECT_TRUE(mgr()->isReady());
    // The first scene registered gets handle 0, and later tests pass that 0 directly for the main
    // scene.
    EXPECT_EQ(main(), 0);
    EXPECT_EQ(binding_->mainScene(), 0);
    // Opened once, not once for each signal that start-up might send.
    EXPECT_EQ(table_->opens, 1);
    OBSScene current = host_->GetCurrentScene();
    // The manager must work on the very scene object that the host shows, not on one of its own.
    EXPECT_EQ(mgr()->scenePtr(0), current.Get());

    // The loading overlay: hidden, centred for 80x80, read from the user's own cache
    // folder, rewritten from the resource.
    ASSERT_NE(mgr()->loadingOverlay(), -1);
    const QString gif = QString::fromStdString(mgr()->loadingGifPath());
    EXPECT_TRUE(gif.startsWith(home_->cacheHome())) << gif.toStdString();
    QFile res(":/res/data/image/gif/loading.gif"), out(gif);
    ASSERT_TRUE(res.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Compares the bytes, so a stale or half-written copy in the cache folder would not pass.
    EXPECT_EQ(res.readAll(), out.readAll());
    obs_sceneitem_t* loading = mgr()->sceneItemPtr(0, mgr()->loadingOverlay());
    ASSERT_TRUE(loading);
    EXPECT_FALSE(obs_sceneitem_visible(loading));
    vec2 pos;
    obs_sceneitem_get_pos(loading, &pos);
    // An 80x80 picture centred on 1920x1080 starts at (1920 - 80) / 2 = 920 and (1080 - 80) / 2 =
    // 500.
    EXPECT_FLOAT_EQ(pos.x, 920);
    EXPECT_FLOAT_EQ(pos.y, 500);

    // The test pattern: visible, stretched over the canvas, on top.
    ASSERT_NE(mgr()->testPattern(), -1);
    obs_sceneitem_t* pattern = mgr()->sceneItemPtr(0, mgr()->testPattern());
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(obs_sceneitem_visible(pattern));
    EXPECT_EQ(obs_sceneitem_get_bounds_type(pattern), OBS_BOUNDS_STRETCH);
    vec2 bounds;
    obs_sceneitem_get_bounds(pattern, &bounds);
    EXPECT_FLOAT_EQ(bounds.x, 1920);
    EXPECT_FLOAT_EQ(bounds.y, 1080);
    // itemOrder lists from bottom to top, so back() is the item drawn over the others.
    EXPECT_EQ(itemOrder(mgr()->scenePtr(0)).back(), "VANTREL Test Pattern");

    // Again: both only log that they exist.
    log_->clear();
    mgr()->createLoadingOverlay(0);
    mgr()->createTestPatternOverlay(0);
    EXPECT_TRUE(log_->contains("[VnOBSManager] createLoadingOverlay: already created"));
    EXPECT_TRUE(log_->contains("[VnOBSManager] createTestPatternOverlay: already created"));
}

TEST_F(ObsManager, HandlesAreNeverReused)
{
    // Registering a scene that is already known returns the handle it has, even under another
    // name, and uses up no number. That is why the next scene gets 1.
    EXPECT_EQ(mgr()->registerRawScene(mgr()->scenePtr(0), "again", 0), 0);
    VnOBSScene a = mgr()->createScene("extra", 0);
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.scene, 1);
    mgr()->destroyScene(a.scene);
    // The value in a was not touched: isValid asks the manager, so copies held elsewhere become
    // invalid too when the scene is destroyed.
    EXPECT_FALSE(a.isValid());
    VnOBSScene b = mgr()->createScene("extra", 0);
    // 2 and not 1, although the name is the same and 1 is free again. An old handle can therefore
    // not end up pointing at a new scene.
    EXPECT_EQ(b.scene, 2);
    EXPECT_EQ(mgr()->findScene("extra").scene, 2);
    EXPECT_EQ(mgr()->findScene("main").scene, 0);
    log_->clear();
    EXPECT_EQ(mgr()->scenePtr(1), nullptr);
    EXPECT_TRUE(log_->contains("[VnOBSManager] invalid sceneHandle: 1"));
    // Source -1 means the scene itself as the target. The filter test below adds its filters this
    // way.
    EXPECT_EQ(mgr()->filterTargetPtr(0, -1), obs_scene_get_source(mgr()->scenePtr(0)));
}

TEST_F(ObsManager, CameraSourcesAreReusedOrCreatedAndStayBelowTheTestPattern)
{
    // Not registered before, so this creates the source and its scene item. The calls after it
    // with the same name must find this one again.
    VnOBSSource cam = mgr()->addCameraSource(0, 1, "cam-1", "vn_video_input");
    ASSERT_TRUE(cam.isValid());
    EXPECT_EQ(CanvasCapture::displayedSource(), mgr()->sourcePtr(cam.source));  // added visible
    EXPECT_NE(cam.source, mgr()->testPattern());
    // Sources also take rising numbers: the overlays were registered at start-up, so the camera's
    // handle is higher.
    EXPECT_GT(cam.source, mgr()->testPattern());
    const std::string uuid = mgr()->getSourceUuid(cam.source);
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(uuid.size(), 36u);
    std::vector<std::string> order = itemOrder(mgr()->scenePtr(0));
    // A new item would normally land on top, so the manager has to put the camera below the
    // pattern.
    EXPECT_EQ(order.back(), "VANTREL Test Pattern");
    EXPECT_EQ(std::count(order.begin(), order.end(), "cam-1"), 1);

    log_->clear();
    VnOBSSource again = mgr()->addCameraSource(0, 1, "cam-1", "vn_video_input");
    EXPECT_EQ(again.source, cam.source);
    EXPECT_TRUE(log_->contains("[VnOBSManager] addCameraSource: reuse by UUID, name: cam-1"));
    order = itemOrder(mgr()->scenePtr(0));
    EXPECT_EQ(std::count(order.begin(), order.end(), "cam-1"), 1);

    // A second index on the same source takes the mapping over.
    mgr()->addCameraSource(0, 2, "cam-1", "vn_video_input");
    // One source answers to one camera index at a time: giving it index 2 takes index 1 away.
    EXPECT_FALSE(mgr()->hasCamIndex(1));
    EXPECT_TRUE(mgr()->hasCamIndex(2));
    // Gives index 1 back to the source, as the tests further down look the camera up by it.
    mgr()->addCameraSource(0, 1, "cam-1", "vn_video_input");
    EXPECT_TRUE(mgr()->hasCamIndex(1));
    EXPECT_EQ(mgr()->getSourceByCamIndex(0, 1).source, cam.source);

    // An input type nobody registered fails; the camera map stays.
    log_->clear();
    EXPECT_FALSE(mgr()->addCameraSource(0, 7, "cam-7", "no_such_input").isValid());
    EXPECT_TRUE(log_->contains("[VnOBSManager] addCameraSource: obs_source_create failed, name: cam-7"));
    // The index is entered only once the source exists. Otherwise a failed camera would leave a
    // mapping to nothing.
    EXPECT_FALSE(mgr()->hasCamIndex(7));

    // A source known to libobs by name but not in the scene is registered, not added.
    OBSSourceAutoRelease lonely = obs_source_create("vn_video_input", "lonely", nullptr, nullptr);
    // This overload takes no camera index. The source found by name gets a handle, but no scene
    // item is made for it.
    VnOBSSource byName = mgr()->addCameraSource(0, "lonely", "vn_video_input");
    ASSERT_TRUE(byName.isValid());
    log_->clear();
    EXPECT_EQ(mgr()->sceneItemPtr(0, byName.source), nullptr);
    EXPECT_TRUE(log_->contains("[VnOBSManager] obs_scene_find_source failed, name: lonely"));

    // A source removed in libobs: its entry is dropped and a new handle comes.
    OBSSourceAutoRelease other = obs_source_create("vn_video_input", "cam-9", nullptr, nullptr);
    VnOBSSource nine = mgr()->addCameraSource(0, "cam-9", "vn_video_input");
    // The source is marked as removed, yet other still holds a reference, so the object is alive.
    // The manager has to go by the mark and not by whether the pointer can be found.
    obs_source_remove(other);
    log_->clear();
    VnOBSSource nineAgain = mgr()->addCameraSource(0, "cam-9", "vn_video_input");
    EXPECT_TRUE(log_->contains("[VnOBSManager] addCameraSource: stale UUID for name: cam-9 , clearing"));
    EXPECT_NE(nineAgain.source, nine.source);
    // The old handle stays dead after the name is in use again. The lookups below give null and an
    // empty UUID for it, not the new source.
    EXPECT_FALSE(nine.isValid());
    log_->clear();
    EXPECT_EQ(mgr()->sourcePtr(nine.source), nullptr);
    EXPECT_TRUE(log_->contains("[VnOBSManager] invalid sourceHandle:"));
    EXPECT_EQ(mgr()->getSourceUuid(nine.source), "");
}

// Needs the "cam-1" item from the test above. Every expected number assumes the 1920x1080 canvas.
TEST_F(ObsManager, RenderStateGivesThePlacementNumbers)
{
    const VnOBSSource cam = mgr()->getSourceByCamIndex(0, 1);
    ASSERT_TRUE(cam.isValid());
    obs_sceneitem_t* item = mgr()->sceneItemPtr(0, cam.source);
    ASSERT_TRUE(item);
    struct Case {
        const char* what;
        VnSourceRenderState s;
        // The expected scale, position and rotation of the scene item. The four integers after
        // them are the crop in source pixels: left, top, right and bottom.
        float scaleX, scaleY, posX, posY, rot;
        int l, t, r, b;
    };
    auto state = [](int w, int h) {
        VnSourceRenderState s;
        s.srcWidth = w;
        s.srcHeight = h;
        return s;
    };
    VnSourceRenderState rot90 = state(1920, 1080);
    rot90.rotation = 90;
    VnSourceRenderState rotMinus90 = rot90;
    // Expected as 270 below: the rotation is brought into the range from 0 up, so -90 and 270 must
    // give the same placement.
    rotMinus90.rotation = -90;
    VnSourceRenderState rot270 = rot90;
    rot270.rotation = 270;
    VnSourceRenderState zoom2 = state(1920, 1080);
    // Zoom 2 keeps the middle half of each side: 1920 / 4 = 480 is cropped left and right, 1080 /
    // 4 = 270 above and below. The remaining 960x540 at scale 2 fills the canvas again.
    zoom2.softZoom = 2;
    VnSourceRenderState zoomClip = zoom2;
    // With the area clip set, the zoom must not be applied here as well: scale 1 and no crop.
    zoomClip.areaClip = true;
    VnSourceRenderState ptz = zoom2;
    ptz.virtualPtzEnabled = true;
    // The window is given in fractions of the source: a start at 0.25 with a size of 0.5 is 480
    // and 270 pixels in, the same crop as the plain zoom of 2.
    ptz.ptzX = ptz.ptzY = 0.25f;
    ptz.ptzW = ptz.ptzH = 0.5f;
    VnSourceRenderState ptzEdge = ptz;
    // The window would run past the right edge: it starts at 0.8 * 1920 = 1536 and is 960 wide,
    // which leaves 1920 - 1536 - 960 = -576 for the right crop. That is held at 0, while the scale
    // stays 2.
    ptzEdge.ptzX = 0.8f;
    VnSourceRenderState ptzNoZoom = ptz;
    // A window without zoom has no effect: the whole picture is shown.
    ptzNoZoom.softZoom = 1;
    VnSourceRenderState flip = state(1280, 720);
    // A mirrored item has a negative horizontal scale and so extends to the left of its position.
    // It is placed at x = 1920 to cover the canvas from the right edge.
    flip.hFlip = true;
    // In the quarter turns the picture is 1080 wide and 1920 high, so it fits at 1080 / 1920 =
    // 0.5625 and is 607.5 wide. The margin is (1920 - 607.5) / 2 = 656.25. An item turns about its
    // top left corner, which lands at the top right for 90 degrees, x = 656.25 + 607.5 = 1263.75,
    // and at the bottom left for 270, (656.25, 1080).
    const Case cases[] = {
        {"720p fit", state(1280, 720), 1.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0},
        {"quarter turn", rot90, 0.5625f, 0.5625f, 1263.75f, 0, 90, 0, 0, 0, 0},
        {"minus quarter", rotMinus90, 0.5625f, 0.5625f, 656.25f, 1080, 270, 0, 0, 0, 0},
        {"three quarters", rot270, 0.5625f, 0.5625f, 656.25f, 1080, 270, 0, 0, 0, 0},
        {"soft zoom 2", zoom2, 2, 2, 0, 0, 0, 480, 270, 480, 270},
        {"zoom with area clip", zoomClip, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {"ptz window", ptz, 2, 2, 0, 0, 0, 480, 270, 480, 270},
        {"ptz past the edge", ptzEdge, 2, 2, 0, 0, 0, 1536, 270, 0, 270},
        {"ptz without zoom", ptzNoZoom, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {"mirror", flip, -1.5f, 1.5f, 1920, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twice: the result does not depend on what the item held.
        for (int i = 0; i < 2; ++i)
            mgr()->setRenderState(0, cam.source, c.s);
        vec2 scale, pos;
        obs_sceneitem_get_scale(item, &scale);
        obs_sceneitem_get_pos(item, &pos);
        obs_sceneitem_crop crop;
        obs_sceneitem_get_crop(item, &crop);
        EXPECT_NEAR(scale.x, c.scaleX, 1e-4);
        EXPECT_NEAR(scale.y, c.scaleY, 1e-4);
        EXPECT_NEAR(pos.x, c.posX, 0.01);
        EXPECT_NEAR(pos.y, c.posY, 0.01);
        EXPECT_NEAR(obs_sceneitem_get_rot(item), c.rot, 1e-4);
        EXPECT_EQ(crop.left, c.l);
        EXPECT_EQ(crop.top, c.t);
        EXPECT_EQ(crop.right, c.r);
        EXPECT_EQ(crop.bottom, c.b);
    }

    // A caller canvas across the real one: the warning, and the real canvas is used.
    VnSourceRenderState portraitCaller = state(1280, 720);
    portraitCaller.canvasWidth = 1080;
    portraitCaller.canvasHeight = 1920;
    log_->clear();
    mgr()->setRenderState(0, cam.source, portraitCaller);
    EXPECT_EQ(log_->count("SELFCHECK: fit called across canvas switch", QtWarningMsg), 1);
    vec2 scale;
    obs_sceneitem_get_scale(item, &scale);
    // 1920 / 1280 = 1.5. Fitting into the caller's 1080x1920 would have given 1080 / 1280 =
    // 0.84375.
    EXPECT_NEAR(scale.x, 1.5, 1e-4);

    // The transform record reads back what was written.
    VnSourceTransform t;
    t.scaleX = 0.5f;
    t.scaleY = 0.25f;
    t.posX = 100;
    t.posY = 50;
    t.cropLeft = 4;
    cam.applyTransform(t);
    const VnSourceTransform back = cam.getTransform();
    EXPECT_FLOAT_EQ(back.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(back.scaleY, 0.25f);
    EXPECT_FLOAT_EQ(back.posX, 100);
    EXPECT_EQ(back.cropLeft, 4);
    EXPECT_FALSE(back.flipH);
}

TEST_F(ObsManager, GuardedResetRefreshesTheCamerasThroughTheBinding)
{
    VnSourceRenderState s;
    s.srcWidth = 1280;
    s.srcHeight = 720;
    // Camera 1 has a usable size. Camera 5 has a default state without one, so it must be skipped
    // with a log line and must not keep camera 1 from being refreshed.
    table_->states = {{1, s}, {5, VnSourceRenderState{}}};
    const VnOBSSource cam = mgr()->getSourceByCamIndex(0, 1);
    VnSourceTransform t;
    // Overwrites the placement left by the test before, so the 1.5 checked below can only come
    // from the refresh that follows the reset.
    cam.applyTransform(t);
    log_->clear();
    host_->resetVideoWithCanvasGuard();
    obs_sceneitem_t* item = mgr()->sceneItemPtr(0, cam.source);
    vec2 scale;
    obs_sceneitem_get_scale(item, &scale);
    EXPECT_NEAR(scale.x, 1.5, 1e-4);
    EXPECT_TRUE(log_->contains("[AvDeviceManager] render state skipped, invalid resolution, camIndex: 5"));

    binding_->moveSceneItem(1, OBS_ORDER_MOVE_BOTTOM);
    // The bottom item comes first in itemOrder.
    EXPECT_EQ(itemOrder(mgr()->scenePtr(0)).front(), "cam-1");
    log_->clear();
    binding_->moveSceneItem(42, OBS_ORDER_MOVE_TOP);
    EXPECT_EQ(log_->count("moveSceneItem: source not found for camIndex: 42", QtCriticalMsg), 1);
}

TEST_F(ObsManager, LoadingOverlayShowsOnTopAndHides)
{
    // Clears what earlier tests left, so the displayed source checked below was set by showing the
    // overlay.
    CanvasCapture::setDisplayedSource(nullptr);
    mgr()->showLoadingOverlay(0);
    obs_sceneitem_t* loading = mgr()->sceneItemPtr(0, mgr()->loadingOverlay());
    EXPECT_TRUE(obs_sceneitem_visible(loading));
    EXPECT_EQ(CanvasCapture::displayedSource(), mgr()->sourcePtr(mgr()->loadingOverlay()));
    mgr()->setVisible(0, mgr()->testPattern(), false);
    // Hiding a source that is not the displayed one leaves the displayed one as it is.
    EXPECT_EQ(CanvasCapture::displayedSource(), mgr()->sourcePtr(mgr()->loadingOverlay()));
    mgr()->setVisible(0, mgr()->testPattern(), true);
    // The displayed source follows what was made visible last, not the stacking: the loading
    // overlay is still the top item, as the next check shows.
    EXPECT_EQ(CanvasCapture::displayedSource(), mgr()->sourcePtr(mgr()->testPattern()));
    EXPECT_EQ(itemOrder(mgr()->scenePtr(0)).back(), "vantrel_loading_overlay");
    mgr()->hideLoadingOverlay(0);
    EXPECT_FALSE(obs_sceneitem_visible(loading));
}

TEST_F(ObsManager, FiltersAndTheBeautyFilter)
{
    const VnFilterDesc desc{"volcengine_beauty_filter", "plain"};
    VnOBSFilter f1 = mgr()->addFilter(0, -1, desc);
    // The same name again must not stack a second filter. Both returned handles are valid, yet the
    // target holds one filter.
    VnOBSFilter f2 = mgr()->addFilter(0, -1, desc);
    EXPECT_TRUE(f1.isValid());
    EXPECT_TRUE(f2.isValid());
    obs_source_t* target = mgr()->sceneSourcePtr(0);
    EXPECT_EQ(obs_source_filter_count(target), 1u);
    mgr()->removeFilter(0, -1, "plain");
    EXPECT_FALSE(f1.isValid());

    mgr()->addBeautyFilter();
    // This lookup returns a new reference, so beauty stays valid to the end of the test whatever
    // the manager does with the filter.
    OBSSourceAutoRelease beauty = obs_source_get_filter_by_name(target, "vantrel_volcengine_beauty");
    ASSERT_TRUE(beauty);
    {
        OBSDataAutoRelease s = obs_source_get_settings(beauty);
        // Checks for a value that was set explicitly, since a default would read the same through
        // the getter.
        EXPECT_TRUE(obs_data_has_user_value(s, "sdk_log_enable"));
        EXPECT_EQ(obs_data_get_int(s, "sdk_log_level"), 6);
    }

    BeautyParams p;
    p.smoothEnable = true;
    p.smoothValue = 77;
    p.bigEyeValue = 12;
    mgr()->setBeautyParams(p);
    EXPECT_TRUE(obs_source_enabled(beauty));
    {
        OBSDataAutoRelease s = obs_source_get_settings(beauty);
        int keys = 0;
        // obs_data_item_next releases the item it leaves, so the loop has to run to its end.
        // Breaking out early would leak the current one.
        for (obs_data_item_t* it = obs_data_first(s); it; obs_data_item_next(&it))
            keys += obs_data_item_has_user_value(it) ? 1 : 0;
        EXPECT_EQ(keys, 14 + 2);  // the parameters and the two SDK log keys
        EXPECT_TRUE(obs_data_get_bool(s, "smooth_enable"));
        EXPECT_EQ(obs_data_get_int(s, "smooth_value"), 77);
        EXPECT_EQ(obs_data_get_int(s, "big_eye_value"), 12);
        // Not set in this test, so 30 is the default of BeautyParams. All 14 parameters are
        // written, not only those that were changed.
        EXPECT_EQ(obs_data_get_int(s, "whiten_value"), 30);
        EXPECT_FALSE(obs_data_get_bool(s, "slim_face_enable"));
    }

    // All off: only disabled, the settings stay as they were.
    BeautyParams off;
    // A value that differs from the stored 77, to show that it is not written while every effect
    // is off.
    off.smoothValue = 1;
    mgr()->setBeautyParams(off);
    EXPECT_FALSE(obs_source_enabled(beauty));
    {
        OBSDataAutoRelease s = obs_source_get_settings(beauty);
        EXPECT_EQ(obs_data_get_int(s, "smooth_value"), 77);
    }

    mgr()->setBeautySdkLogLevel(0);
    {
        OBSDataAutoRelease s = obs_source_get_settings(beauty);
        EXPECT_FALSE(obs_data_get_bool(s, "sdk_log_enable"));
    }
    // Adding again adopts the filter and reads its parameters back.
    mgr()->addBeautyFilter();
    // 77 and the enabled switch come from the filter's settings and replace the all-off parameters
    // passed last.
    EXPECT_EQ(mgr()->beautyParams().smoothValue, 77);
    EXPECT_TRUE(mgr()->beautyParams().smoothEnable);
    EXPECT_EQ(obs_source_filter_count(target), 1u);

    log_->clear();
    mgr()->updateFilter(0, -1, "missing", obs_data_create());
    EXPECT_EQ(log_->count("[VnOBSManager] updateFilter: not found, name: missing", QtWarningMsg), 1);
}

TEST_F(ObsManager, CameraSourceIsFoundByUuidAfterSaveAndReload)
{
    const VnOBSSource cam = mgr()->getSourceByCamIndex(0, 1);
    // Taken before the reload, because the UUID is the part of the source that is saved with the
    // collection and can still identify it afterwards.
    const std::string uuid = mgr()->getSourceUuid(cam.source);
    OBS::SceneCollection& collection = host_->GetCurrentSceneCollection();
    host_->Save(collection);
    obs_source_t* before = mgr()->sourcePtr(cam.source);
    ASSERT_TRUE(before);
    obs_source_release(before);

    host_->ActivateSceneCollection(collection);
    // The lookup goes to libobs and not through the manager, whose scene entries still date from
    // before the reload.
    OBSSourceAutoRelease found = vn::obs::sourceByUuid(uuid);
    ASSERT_TRUE(found);
    EXPECT_STREQ(obs_source_get_name(found), "cam-1");
    EXPECT_NE(found.Get(), before);
    OBSScene current = host_->GetCurrentScene();
    ASSERT_TRUE(current);
    // The source must also be back in the scene, not merely exist in libobs.
    EXPECT_NE(obs_scene_find_source(current, "cam-1"), nullptr);
}

TEST_F(ObsManager, TeardownRemovesTheBeautyFilter)
{
    // The reload left a new main scene: register it as start-up would.
    mgr()->onObsInitialized();
    mgr()->addBeautyFilter();
    // Uses main() and not 0, as the scene registered above may have a new handle.
    obs_source_t* target = mgr()->sceneSourcePtr(main());
    ASSERT_TRUE(target);
    OBSSourceAutoRelease beauty = obs_source_get_filter_by_name(target, "vantrel_volcengine_beauty");
    ASSERT_TRUE(beauty);
    host_->teardownForExit();
    // beauty still holds a reference, so the filter object itself is alive. Not finding it by name
    // shows that the teardown took it off the scene.
    OBSSourceAutoRelease gone = obs_source_get_filter_by_name(target, "vantrel_volcengine_beauty");
    EXPECT_FALSE(gone);
}
