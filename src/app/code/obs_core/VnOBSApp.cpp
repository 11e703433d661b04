/*
 * Runs libobs inside a Qt application, from log file and start-up through video resets to an
 * ordered exit. initBeforeUI opens the log and starts libobs; initAfterUI then sets up video,
 * modules and the scene collection, and connects the handlers for ratio, frame rate and canvas
 * size. Those handlers go through resetVideoWithCanvasGuard, which pauses the previews and stops
 * the canvas capture around ResetVideo. At exit stopCanvasOutput, teardownForExit and
 * shutdownLibobs run in that order, and once the output is stopped no guarded reset starts. The
 * preview items can be registered before or after the video reset, since its output size is kept
 * in pendingW and pendingH.
 */
#include "VnOBSApp.h"

#include "CanvasPreviewItemBase.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "HeapTuning.h"
#include "ObsCanvasControl.h"
#include "ObsFrontendUtil.h"
#include "ObsLog.h"
#include "ObsModules.h"
#include "VnGlobalSignalSlot.h"
#include "VnGpuShare.h"
#include "VnOBSManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QVariant>

#include <X11/Xlib.h>
#include <malloc.h>
#include <obs-nix-platform.h>
#include <stdexcept>
#include <util/bmem.h>
#include <util/dstr.h>
#include <util/platform.h>

namespace {

// Read by the beauty module when a filter goes: "1" leaves its engine to the exit.
constexpr char kBeautyExitLeak[] = "VANTREL_BEAUTY_EXIT_LEAK";

// Filled in the constructor, before initBeforeUI installs the file handler, which receives it as
// the handler that was in place before.
vn::obs::LogHandlerFn g_savedDefaultHandler = nullptr;

const char* yesNo(bool b)
{
    return b ? "YES" : "NO";
}

}  // namespace

// Finds the instance through a dynamic property of the application object, so callers need no
// global. Gives null before the application exists, while the property is unset, or when it holds
// another type; callers must check.
VnOBSApp* getVnOBSApp()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const QVariant v = app->property("VnOBSAppPtr");
    if (!v.isValid())
        return nullptr;
    if (v.canConvert<VnOBSApp*>())
        return v.value<VnOBSApp*>();
    return nullptr;
}

VnOBSApp::VnOBSApp(QObject* parent) : QObject(parent)
{
    // base_get_log_handler also hands back the handler's parameter, which is not kept here.
    void* unused = nullptr;
    base_get_log_handler(&g_savedDefaultHandler, &unused);
    // A callable rather than a stored size, so the screen is asked at the time of use. It gives no
    // value under a plain QCoreApplication, where QGuiApplication's screen calls must not be used,
    // or when no screen is connected.
    screenSize_ = []() -> std::optional<QSize> {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return screen->size();
    };
}

VnOBSApp::~VnOBSApp()
{
    // config_close accepts null, so this also works when start-up ended before a configuration was
    // opened.
    config_close(basicConfig_);
    config_close(userConfig_);
    config_close(globalConfig_);
    basicConfig_ = userConfig_ = globalConfig_ = nullptr;
    vn::obs::closeLogFile(logFile_);
}

void VnOBSApp::initBeforeUI()
{
    // Set before AppInit and obs_startup, so that whatever they load already finds the variable in
    // the environment.
    qputenv("VANTREL_OBS_LOG_DIR", FileStoreManager::getLogPath().toUtf8());
    AppInit();

    const std::string name = vn::obs::GenerateTimeDateFilename("txt", false);
    char* path = GetAppLogPathPtr(name.c_str());
    if (path)
        logFile_.open(std::filesystem::path(path), std::ios::in | std::ios::out | std::ios::trunc);
    // The path was allocated with libobs's allocator and must go back through bfree, which accepts
    // null. The stream has its own copy of the path by now.
    bfree(path);
    if (logFile_.is_open()) {
        char folder[512];
        if (GetAppLogPath(folder, sizeof(folder), nullptr) > 0)
            vn::obs::deleteOldestLog(folder, config_get_uint(globalConfig_, "General", "MaxLogs"));
        // Installed before AppOBSInit, so the messages of obs_startup itself reach the file.
        // Without an open file the handler found at construction stays in place and start-up goes
        // on.
        vn::obs::installLogHandler(&logFile_, g_savedDefaultHandler);
    } else {
        blog(LOG_ERROR, "Failed to open log file");
    }
    AppOBSInit();
}

// Reports no result: on an early return libobs is simply not started, and later code finds that
// out through obs_initialized().
void VnOBSApp::AppOBSInit()
{
    char path[512];
    if (GetAppConfigPath(path, sizeof(path), "plugin_config") <= 0)
        return;
    // libobs renders through EGL on Qt's own X display, its images shared with Qt Quick;
    // with a software renderer it gets an X connection of its own and the preview copies
    // its frames (CanvasPreviewItemBase::copyFrames).
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Null when Qt runs on another platform plugin, such as Wayland or offscreen, or when there is
    // no GUI application; libobs is then not started.
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) {
        blog(LOG_ERROR, "No X11 display: libobs not started");
        return;
    }
    // libobs reads the platform and the display while it starts its graphics, so both must be set
    // before obs_startup.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(chooseObsDisplay(x11->display()));
    obs_startup(locale_.c_str(), path, nullptr);
}

// Returns the display libobs is to use. Either it is Qt's, which stays Qt's to close, or a new
// connection that obsXDisplay_ keeps until shutdownLibobs closes it.
void* VnOBSApp::chooseObsDisplay(Display* qtDisplay)
{
    // VN_PREVIEW_FRAMES: "copy" or "shared" instead of the renderer's choice.
    const QByteArray forced = qgetenv("VN_PREVIEW_FRAMES");
    // Checked before a second connection is opened, so "shared" skips the renderer test
    // altogether. The comparison is exact: "Shared" counts as no choice.
    if (forced == "shared") {
        qInfo() << "[VnOBSApp] preview frames shared (VN_PREVIEW_FRAMES)";
        return qtDisplay;
    }
    // The renderer is tested on a separate connection to the same X server, which leaves Qt's own
    // connection out of the test.
    Display* own = XOpenDisplay(DisplayString(qtDisplay));
    if (!own) {
        qWarning() << "[VnOBSApp] no X connection of libobs' own: preview frames shared";
        return qtDisplay;
    }
    std::string renderer;
    const bool software = vn::gpushare::softwareRenderer(own, renderer);
    // "copy" keeps the separate connection even on a hardware renderer: software is false, but
    // forced equals "copy", so the branch is skipped. With the variable unset, the same renderer
    // closes the connection and shares Qt's.
    if (!software && forced != "copy") {
        XCloseDisplay(own);
        qInfo() << "[VnOBSApp] renderer" << renderer.c_str() << ": preview frames shared";
        return qtDisplay;
    }
    obsXDisplay_ = own;
    // The copy mode and the separate connection go together: images are shared only when libobs
    // and Qt Quick use the same display.
    CanvasPreviewItemBase::setCopyFrames(true);
    qInfo() << "[VnOBSApp] renderer" << renderer.c_str()
            << ": libobs on an X connection of its own, preview frames copied";
    return own;
}

// Does the part of start-up that can fail, reporting failure by exception; initAfterUI turns that
// into false. The order matters: the configuration feeds ResetVideo, modules create graphics
// resources on a running video system, and scenes need the source types the modules register.
void VnOBSApp::BasicOBSInit()
{
    if (!InitBasicConfig())
        throw ObsMessageError{"Failed to load basic.ini"};
    const int code = ResetVideo();
    if (code != 0) {
        qCritical() << "ResetVideo failed:" << code;
        throw ObsMessageError{videoErrorText(code)};
    }
    RefreshSceneCollectionCache();
    loadModules();
    obs_log_loaded_modules();
    blog(LOG_INFO, "==== Startup complete ===============================================");

    const char* sceneCollection = config_get_string(userConfig_, "Basic", "SceneCollection");
    // A missing setting becomes an empty name, which is looked up like any other; when nothing is
    // found, a new collection is set up under that name.
    const std::string name = sceneCollection ? sceneCollection : "";
    if (auto found = GetSceneCollectionByName(name)) {
        ActivateSceneCollection(sceneCollectionCache_.at(name));
    } else {
        // Lowered so that the setup may save what it creates, then put back on both the normal and
        // the throwing way out. The decrement at the end of the function therefore counts once,
        // whichever branch ran.
        --savingBlockDepth_;
        try {
            SetupNewSceneCollection(name);
        } catch (...) {
            ++savingBlockDepth_;
            throw;
        }
        ++savingBlockDepth_;
    }
    // Reached only when everything above succeeded. An exception leaves the count as it was on
    // entry, so a failed start does not open the way for saving a half-loaded collection.
    --savingBlockDepth_;
}

void VnOBSApp::loadModules()
{
    vn::obs::loadAllowedModules();
}

std::string VnOBSApp::videoErrorText(int code)
{
    // Codes without a text of their own, such as OBS_VIDEO_FAIL, get the general driver message.
    switch (code) {
    case OBS_VIDEO_MODULE_NOT_FOUND: return "Failed to initialize video:  Graphics module not found";
    case OBS_VIDEO_INVALID_PARAM: return "Failed to initialize video:  Invalid parameters";
    case OBS_VIDEO_NOT_SUPPORTED:
        return "Failed to initialize video:\n\nRequired graphics API functionality not found.  Your GPU may not be "
               "supported.";
    default:
        return "Failed to initialize video.  Your GPU may not be supported, or your graphics drivers may need to be "
               "updated.";
    }
}

// On failure it returns before any handler is connected and before obsInitialized is emitted, so
// no later setting change resets a video system that never came up.
bool VnOBSApp::initAfterUI()
{
    int fps = VnGlobalSignalSlot::instance()->OBSCanvasFPS();
    // Keeps the rate usable as a numerator over 1: a stored 0 becomes 1, and 240 becomes 120. It
    // must happen before BasicOBSInit, whose ResetVideo reads canvas_fps_.
    fps = std::clamp(fps, 1, 120);
    if (fps != canvas_fps_) {
        qInfo() << "[CanvasFps] restore canvas fps before OBS init:" << canvas_fps_ << "->" << fps;
        canvas_fps_ = fps;
    }

    try {
        BasicOBSInit();
        // Set before the previews are notified. An item registered later sees the flag in
        // setPtzFramePreviewItem and is notified there instead.
        initialized_ = true;
        if (canvasPreviewItem_)
            canvasPreviewItem_->notifyObsInitComplete();
        if (ptzFramePreviewItem_)
            ptzFramePreviewItem_->notifyObsInitComplete();
    } catch (const ObsMessageError& e) {
        qCritical() << "OBS initialization failed:" << e.text.c_str();
        initialized_ = false;
        return false;
    } catch (...) {
        qCritical() << "OBS initialization failed: unknown error";
        initialized_ = false;
        return false;
    }

    // Connected only after the first reset succeeded, so a signal cannot start a reset while
    // start-up is still running.
    connect(GlobalSettingManage::Instance(), &GlobalSettingManage::sigAspectRatioChanged, this,
            &VnOBSApp::onAspectRatioChanged);
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::OBSCanvasFPSChanged, this, &VnOBSApp::onFpsChanged);
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::OBSCanvasResolutionChanged, this,
            &VnOBSApp::onOBSCanvasResolution);
    // A size set before the handler was connected is applied now. The canvas was just
    // reset at its own size: when that is the size asked for, a second reset would only
    // restart the video thread with the same settings.
    const std::pair<int, int> size = VnGlobalSignalSlot::instance()->OBSCanvasResolution();
    if (size.first == base_width_ && size.second == base_height_ && size.first == output_width_ &&
        size.second == output_height_) {
        qInfo() << "Canvas resolution already" << size.first << size.second;
        // The other branch updates the scale inside onOBSCanvasResolution; with the reset skipped
        // it has to be done here.
        updatePreviewScale();
    } else {
        onOBSCanvasResolution(size);
    }
    emit obsInitialized();
    return true;
}

void VnOBSApp::exitApp()
{
    vn::obs::setExiting();
}

// Can be called more than once; only the first call acts. The flag is not cleared here, and it
// makes resetVideoWithCanvasGuard and releaseOutputBuffers return early, so neither a late setting
// change nor the release timer restarts video during the exit.
void VnOBSApp::stopCanvasOutput()
{
    if (canvasOutputStopped_)
        return;
    canvasOutputStopped_ = true;
    // No lock: a preview frame being drawn ends as it is, the next ones return at once.
    setPreviewsPaused(true);
    // Without the canvas tap libobs neither converts nor reads back the frames after it.
    if (canvasControl_ && canvasControl_->isCanvasWork())
        canvasControl_->stopCanvasCaptureSlot();
    // Waits at most for the scene being drawn; the frames after it draw nothing.
    if (obs_initialized()) {
        // Each output channel holds a reference to its source. Clearing the channels drops those
        // references and leaves the canvas with nothing to draw.
        for (uint32_t channel = 0; channel < MAX_CHANNELS; ++channel)
            obs_set_output_source(channel, nullptr);
    }
    qInfo() << "[VnOBSApp] canvas output stopped for the exit";
}

// Takes the beauty filter down while libobs and its threads still run. It has to come before
// shutdownLibobs, which also restores the environment variable changed here.
void VnOBSApp::teardownForExit()
{
    // Handling a posted event can release a source, and destroying one can post further events, so
    // both are repeated until the wait reports that no destroy was pending.
    auto pump = [] {
        do {
            QCoreApplication::sendPostedEvents(nullptr, 0);
        } while (obs_wait_for_destroy_queue());
    };
    stopCanvasOutput();
    // Gives libobs's threads time to finish work begun before the channels were cleared; the pump
    // then collects what they let go.
    os_sleep_ms(100);
    pump();
    // Read by the beauty module when its filter goes; no libobs thread reads the
    // environment per frame.
    if (!exitLeakBefore_) {
        // Two nested optionals: the outer one says that the old value was recorded, the inner one
        // is empty when the variable was not set. The guard keeps a second call from recording the
        // "1" written below as the original value.
        exitLeakBefore_.emplace();
        if (qEnvironmentVariableIsSet(kBeautyExitLeak))
            exitLeakBefore_->emplace(qgetenv(kBeautyExitLeak));
    }
    // Must precede removeBeautyFilter, because the variable is read at the moment the filter goes.
    qputenv(kBeautyExitLeak, "1");
    VnOBSManager::instance()->removeBeautyFilter();
    pump();
    // The frame being drawn may hold the filter's last reference, and its destroy runs on
    // libobs's destruction thread: wait until the module has no filter left, so that no
    // render thread is still drawing while the process ends and the GL driver unloads.
    auto liveBeautyFilters = [] {
        calldata_t cd = {};
        long long count = 0;
        // If no module registered this procedure the call returns false and the count stays 0, so
        // the exit does not wait for a module that is not loaded.
        if (proc_handler_call(obs_get_proc_handler(), "retouch_live_filters", &cd))
            count = calldata_int(&cd, "count");
        calldata_free(&cd);
        return count;
    };
    QElapsedTimer waited;
    waited.start();
    while (liveBeautyFilters() > 0) {
        // The limit keeps a filter reference that is never released from blocking the exit; past 5
        // s only a warning is logged.
        if (waited.hasExpired(5000)) {
            qWarning() << "[VnOBSApp] beauty filter still alive after 5000 ms at exit";
            break;
        }
        os_sleep_ms(5);
        // Pumping inside the loop matters: a release that sits in a posted event would otherwise
        // not run, and the count would not fall.
        pump();
    }
}

// Releases holders of sources from the outside in, then libobs, then what libobs was using. When
// libobs is not running, the environment variable and the X connection are still put back.
void VnOBSApp::shutdownLibobs()
{
    if (obs_initialized()) {
        qInfo() << "[VnOBSApp] libobs shutdown: begin";
        // The previews drop their libobs side first, while the graphics system they created it on
        // still exists.
        for (CanvasPreviewItemBase* item : {canvasPreviewItem(), ptzFramePreviewItem()}) {
            if (item)
                item->shutdownObsSide();
        }
        // A save still pending goes out before the scenes go; nothing is saved after.
        SaveProjectDeferred();
        // Not lowered again, so the clearing of the scenes below cannot be saved over the user's
        // collection.
        ++savingBlockDepth_;
        // Start-up may have ended before the manager was made.
        if (VnOBSManager* manager = VnOBSManager::instance())
            manager->releaseAll();
        // The transitions hold the scene they show: they go before the scene data.
        releaseDefaultTransitions();
        ClearSceneData();
        currentScene_ = nullptr;
        // Also stops releaseOutputBuffers, whose timer may still be pending, from resetting a
        // libobs that is being shut down.
        initialized_ = false;
        // The video thread lets go of the last frame's sources on its next tick, and an
        // input is destroyed on libobs' destruction thread: wait for both, a while.
        auto sourceCount = [] {
            size_t n = 0;
            obs_enum_all_sources(
                [](void* param, obs_source_t*) {
                    ++*static_cast<size_t*>(param);
                    return true;
                },
                &n);
            return n;
        };
        QElapsedTimer waited;
        waited.start();
        // Polls every 10 ms and ends as soon as no source is left, so a clean exit hardly waits; a
        // source that is still held costs at most about 2 s.
        while (sourceCount() > 0 && !waited.hasExpired(2000)) {
            os_sleep_ms(10);
            obs_wait_for_destroy_queue();
        }
        // What is left here has an owner that did not let go; obs_shutdown frees it under
        // that owner.
        obs_enum_all_sources(
            [](void*, obs_source_t* source) {
                // Only names the leftovers for the log. The pointer is borrowed from the
                // enumeration and must not be released here.
                qWarning() << "[VnOBSApp] libobs shutdown: source still held:" << obs_source_get_name(source)
                           << obs_source_get_id(source);
                return true;
            },
            nullptr);
        obs_shutdown();
        qInfo() << "[VnOBSApp] libobs shutdown: end";
    }
    if (exitLeakBefore_) {
        // A variable that was unset before is removed again rather than set to an empty string,
        // since a reader can tell the two apart.
        if (*exitLeakBefore_)
            qputenv(kBeautyExitLeak, **exitLeakBefore_);
        else
            qunsetenv(kBeautyExitLeak);
        exitLeakBefore_.reset();
    }
    // Only after obs_shutdown, because the EGL display of libobs lives on this connection. When
    // Qt's display was shared the pointer is null and Qt's connection is left alone.
    if (obsXDisplay_) {
        XCloseDisplay(static_cast<Display*>(obsXDisplay_));
        obsXDisplay_ = nullptr;
    }
}

// ---- canvas video -------------------------------------------------------------------

int VnOBSApp::ResetVideo()
{
    // The size members stay in landscape order and are swapped only for libobs: 1920x1080 becomes
    // a 1080x1920 canvas in portrait. The ratio is read anew at each reset, so a ratio change
    // needs no other state.
    const bool portrait = GlobalSettingManage::Instance()->settingInfo().aspectRatio() == AspectRatio_Portrait;
    obs_video_info ovi{};
    ovi.graphics_module = graphicsModule_.c_str();
    ovi.fps_num = static_cast<uint32_t>(canvas_fps_);
    ovi.fps_den = 1;
    ovi.base_width = static_cast<uint32_t>(portrait ? base_height_ : base_width_);
    ovi.base_height = static_cast<uint32_t>(portrait ? base_width_ : base_height_);
    ovi.output_width = static_cast<uint32_t>(portrait ? output_height_ : output_width_);
    ovi.output_height = static_cast<uint32_t>(portrait ? output_width_ : output_height_);

    const char* colorFormat = config_get_string(basicConfig_, "Video", "ColorFormat");
    const char* colorSpace = config_get_string(basicConfig_, "Video", "ColorSpace");
    const char* colorRange = config_get_string(basicConfig_, "Video", "ColorRange");
    const char* scaleType = config_get_string(basicConfig_, "Video", "ScaleType");
    // Both helpers take null for a missing setting and report no match, which selects the last
    // value of each chain. Format, range and scale names ignore case; colour space names do not,
    // so "nv12" selects NV12 while "2100pq" ends up as sRGB.
    auto is = [](const char* a, const char* b) { return a && astrcmpi(a, b) == 0; };
    auto eq = [](const char* a, const char* b) { return a && strcmp(a, b) == 0; };

    ovi.output_format = is(colorFormat, "I420")   ? VIDEO_FORMAT_I420
                        : is(colorFormat, "NV12") ? VIDEO_FORMAT_NV12
                        : is(colorFormat, "I444") ? VIDEO_FORMAT_I444
                        : is(colorFormat, "I010") ? VIDEO_FORMAT_I010
                        : is(colorFormat, "P010") ? VIDEO_FORMAT_P010
                        : is(colorFormat, "P216") ? vn::obs::kVideoFormatP216
                        : is(colorFormat, "P416") ? vn::obs::kVideoFormatP416
                                                  : VIDEO_FORMAT_BGRA;
    ovi.adapter = static_cast<uint32_t>(config_get_uint(userConfig_, "Video", "AdapterIdx"));
    ovi.gpu_conversion = true;
    ovi.colorspace = eq(colorSpace, "601")       ? VIDEO_CS_601
                     : eq(colorSpace, "709")     ? VIDEO_CS_709
                     : eq(colorSpace, "2100PQ")  ? VIDEO_CS_2100_PQ
                     : eq(colorSpace, "2100HLG") ? VIDEO_CS_2100_HLG
                                                 : VIDEO_CS_SRGB;
    ovi.range = is(colorRange, "Full") ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
    ovi.scale_type = is(scaleType, "bilinear")  ? OBS_SCALE_BILINEAR
                     : is(scaleType, "lanczos") ? OBS_SCALE_LANCZOS
                     : is(scaleType, "area")    ? OBS_SCALE_AREA
                                                : OBS_SCALE_BICUBIC;

    // Handled before the output size, which falls back to the base. With a base of 16x16 and an
    // output of 0x0, both end up as 1920x1080. The values go into the configuration as well.
    if (ovi.base_width < 32 || ovi.base_height < 32) {
        ovi.base_width = 1920;
        ovi.base_height = 1080;
        config_set_uint(basicConfig_, "Video", "BaseCX", 1920);
        config_set_uint(basicConfig_, "Video", "BaseCY", 1080);
    }
    if (ovi.output_width < 32 || ovi.output_height < 32) {
        ovi.output_width = ovi.base_width;
        ovi.output_height = ovi.base_height;
        config_set_uint(basicConfig_, "Video", "OutputCX", ovi.base_width);
        config_set_uint(basicConfig_, "Video", "OutputCY", ovi.base_height);
    }

    // The video output's frames (a few canvas pictures) are mapped on their own, not taken
    // from the heap: a later reset then unmaps them, and the new ones take no memory until an
    // output writes them (the heap would hand back the freed ones, still resident).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // 1 << 20 is 1 MiB, and a 1920x1080 BGRA picture takes 1920 * 1080 * 4 = 8,294,400 bytes, well
    // above it. The threshold holds for the whole process, so it is put back right after the call,
    // before any of the returns below.
    const int code = obs_reset_video(&ovi);
    mallopt(M_MMAP_THRESHOLD, vn::heap::kMmapThreshold);
    // This code is negative too, so it is tested first. It means an output is still running and
    // libobs kept its present video settings, which deserves a warning rather than an error.
    if (code == OBS_VIDEO_CURRENTLY_ACTIVE) {
        qWarning() << "Tried to reset when already active";
        return code;
    }
    if (code < 0) {
        qCritical() << QStringLiteral("AttemptToResetVideo failed, code:%1").arg(code);
        return code;
    }
    if (code == 0) {
        // Recorded only on success, already swapped for portrait. A preview item registered later
        // takes its size from here, while the ones already present are set up again just below.
        pendingW = static_cast<int>(ovi.output_width);
        pendingH = static_cast<int>(ovi.output_height);
        if (canvasPreviewItem_) {
            canvasPreviewItem_->prepareVideoReset();
            canvasPreviewItem_->initObsSide(pendingW, pendingH);
        }
        if (ptzFramePreviewItem_) {
            qInfo() << "[PtzPiP] OBS init: calling initObsSide for ptzFramePreviewItem_"
                    << QStringLiteral("%1x%2").arg(pendingW).arg(pendingH);
            ptzFramePreviewItem_->prepareVideoReset();
            ptzFramePreviewItem_->initObsSide(pendingW, pendingH);
        }
    }
    return code;
}

bool VnOBSApp::isCanvasWork() const
{
    return canvasControl_ && canvasControl_->isCanvasWork();
}

// The common path for a change of ratio, frame rate or size. libobs refuses a video reset while an
// output is active, so the canvas capture is stopped first and started again afterwards; the
// previews stay paused for the whole change.
void VnOBSApp::resetVideoWithCanvasGuard()
{
    if (canvasOutputStopped_) {
        qInfo() << "[AspectSwitch] no video reset: the canvas output is stopped for the exit";
        return;
    }
    QElapsedTimer timer;
    timer.start();
    auto t = [&timer] { return static_cast<long long>(timer.elapsed()); };
    auto line = [](const QString& text) { qInfo().noquote() << "[AspectSwitch]" << text; };
    // Remembered before the stop, because afterwards isCanvasWork() can no longer tell whether a
    // restart is due.
    const bool wasCanvasWorking = isCanvasWork();
    line(QStringLiteral("aspect switch BEGIN t=0ms wasCanvasWorking=%1").arg(wasCanvasWorking ? "true" : "false"));
    setPreviewsPaused(true);
    if (wasCanvasWorking) {
        canvasControl_->stopCanvasCaptureSlot();
        line(QStringLiteral("aspect switch: canvas STOPPED at t=%1ms").arg(t()));
    }
    // The result is not used for control: ResetVideo logs a failure itself, and the steps below
    // still run, so a refused reset leaves neither the canvas stopped nor the previews paused.
    ResetVideo();
    line(QStringLiteral("aspect switch: ResetVideo done at t=%1ms").arg(t()));
    if (refreshRenderState_)
        refreshRenderState_();
    line(QStringLiteral("aspect switch: render state refreshed at t=%1ms").arg(t()));
    if (wasCanvasWorking) {
        canvasControl_->startCanvasCaptureSlot(0, 0);
        line(QStringLiteral("aspect switch: canvas RESTARTED at t=%1ms").arg(t()));
    }
    setPreviewsPaused(false);
    line(QStringLiteral("aspect switch END at t=%1ms").arg(t()));
}

void VnOBSApp::setPreviewsPaused(bool paused)
{
    if (canvasPreviewItem_)
        canvasPreviewItem_->setFramePublishPaused(paused);
    if (ptzFramePreviewItem_)
        ptzFramePreviewItem_->setFramePublishPaused(paused);
}

// Starts a delayed release instead of resetting at once. Starting a running timer restarts it, so
// several stops in quick succession lead to one release, counted from the last stop.
void VnOBSApp::onCanvasCaptureStopped()
{
    if (!outputReleaseTimer_) {
        outputReleaseTimer_ = new QTimer(this);
        outputReleaseTimer_->setSingleShot(true);
        connect(outputReleaseTimer_, &QTimer::timeout, this, &VnOBSApp::releaseOutputBuffers);
    }
    outputReleaseTimer_->start(outputReleaseDelayMs_);
}

// libobs keeps the frames of its video output (six canvas pictures) from the first output
// to the next video reset; a reset while no output runs gives them back.
void VnOBSApp::releaseOutputBuffers()
{
    if (canvasOutputStopped_ || !canvasControl_ || !initialized_)
        return;
    QElapsedTimer timer;
    timer.start();
    bool active = false;
    int code = 0;
    // The check for activity and the reset both run inside the canvas control's idle call, so its
    // answer and the reset belong together.
    const bool idle = canvasControl_->runWhileCanvasIdle([&] {
        // Another output than the canvas may be running, and libobs would refuse the reset then.
        // Leaving before the pause means there is nothing to undo on the early return below.
        active = obs_video_active();
        if (active)
            return;
        setPreviewsPaused(true);
        code = ResetVideo();
    });
    if (!idle || active) {
        qInfo() << "[OutputRelease] the canvas is taken again: nothing released";
        return;
    }
    if (refreshRenderState_)
        refreshRenderState_();
    setPreviewsPaused(false);
    // A failure is already logged by ResetVideo, so only a success is reported here; the previews
    // resume either way.
    if (code == 0)
        qInfo().noquote() << QStringLiteral("[OutputRelease] output frames given back by a video reset in %1 ms")
                                 .arg(timer.elapsed());
}

// The new ratio is only logged here: ResetVideo reads the current one from GlobalSettingManage.
void VnOBSApp::onAspectRatioChanged(const AspectRatioType& newRatio, const AspectRatioType&)
{
    qInfo() << "Aspect ratio changed to:" << static_cast<int>(newRatio);
    resetVideoWithCanvasGuard();
}

void VnOBSApp::onFpsChanged(int fps)
{
    qInfo() << "Forced FPS change to:" << fps;
    // The same range as at start-up: a rate of 0 would fail every later reset.
    canvas_fps_ = std::clamp(fps, 1, 120);
    resetVideoWithCanvasGuard();
}

void VnOBSApp::onOBSCanvasResolution(std::pair<int, int> size)
{
    qInfo() << "Forced resolution change to:" << size.first << size.second;
    // A negative size would reach libobs as a huge unsigned one.
    if (size.first <= 0 || size.second <= 0) {
        qWarning() << "Invalid resluton " << size.first << size.second;
        return;
    }
    // Base and output are kept equal, so libobs does not scale between them. The pair is in
    // landscape order, as ResetVideo expects.
    base_width_ = output_width_ = size.first;
    base_height_ = output_height_ = size.second;
    resetVideoWithCanvasGuard();
    updatePreviewScale();
}

// Publishes how many screen pixels one canvas pixel takes across the width. It needs a registered
// item and a known canvas width, and leaves the old scale in place otherwise.
void VnOBSApp::updatePreviewScale()
{
    if (!canvasPreviewItem_) {
        qWarning() << "[PreviewScale] canvasPreviewItem_ is null, skip";
        return;
    }
    if (base_width_ == 0) {
        qWarning() << "[PreviewScale] base_width_ is 0, skip";
        return;
    }
    QQuickWindow* win = canvasPreviewItem_->window();
    const double dpr = win ? win->devicePixelRatio() : 1.0;
    const double itemPixelW = canvasPreviewItem_->width() * dpr;
    // An item 960 units wide at a device pixel ratio of 2 covers 1920 pixels; on a canvas 1920
    // wide the scale is 1.0. At a ratio of 1 it would be 0.5.
    previewScale_ = static_cast<float>(itemPixelW) / static_cast<float>(base_width_);
    qInfo() << "[PreviewScale] itemLogicW=" << canvasPreviewItem_->width() << " dpr=" << dpr
            << " itemPixelW=" << itemPixelW << " base_width_=" << base_width_ << " => previewScale=" << previewScale_;
    VnGlobalSignalSlot::instance()->setPreviewScale(previewScale_);
}

CanvasPreviewItemBase* VnOBSApp::canvasPreviewItem() const
{
    return canvasPreviewItem_;
}

CanvasPreviewItemBase* VnOBSApp::ptzFramePreviewItem() const
{
    return ptzFramePreviewItem_;
}

// Works in either order with ResetVideo: an item that comes first is set up by the reset, a later
// one from the size the reset recorded. Null detaches the item, and the pointer is stored without
// taking ownership.
void VnOBSApp::setCanvasPreviewItem(CanvasPreviewItemBase* item)
{
    canvasPreviewItem_ = item;
    if (item && pendingW > 0 && pendingH > 0)
        item->initObsSide(pendingW, pendingH);
}

void VnOBSApp::setPtzFramePreviewItem(CanvasPreviewItemBase* item)
{
    qInfo() << "[PtzPiP] setPtzFramePreviewItem: item=" << static_cast<const void*>(item) << pendingW << pendingH;
    ptzFramePreviewItem_ = item;
    if (item && pendingW > 0 && pendingH > 0) {
        qInfo() << "[PtzPiP] setPtzFramePreviewItem: calling initObsSide"
                << QStringLiteral("%1x%2").arg(pendingW).arg(pendingH);
        item->initObsSide(pendingW, pendingH);
    } else {
        qWarning() << "[PtzPiP] setPtzFramePreviewItem: initObsSide SKIPPED"
                   << "(item=" << static_cast<const void*>(item) << pendingW << pendingH << ")";
    }
    // An item created after start-up has missed the notification sent by initAfterUI, so it gets
    // its own here, after its libobs side is set up.
    if (item && initialized_) {
        qInfo() << "[PtzPiP] setPtzFramePreviewItem: OBS already initialized, notifyObsInitComplete";
        item->notifyObsInitComplete();
    }
}

// Logs the chain from libobs through video settings, preview item and output channel 0 down to the
// scene items, without changing any of it. The first link reported as missing shows where the
// picture stops.
void VnOBSApp::logCameraChainDiagnostics() const
{
    auto tf = [](bool b) { return b ? "true" : "false"; };
    qInfo() << "===== [OBS Camera Chain Diagnostics BEGIN] =====";
    qInfo() << "[OBS ] obs_initialized      :" << yesNo(obs_initialized());
    qInfo() << "[OBS ] VnOBSApp initialized :" << yesNo(initialized_);
    obs_video_info ovi{};
    if (obs_get_video_info(&ovi)) {
        qInfo() << "[Video] base   :" << ovi.base_width << "x" << ovi.base_height << " output:" << ovi.output_width
                << "x" << ovi.output_height << " fps:" << ovi.fps_num << "/" << ovi.fps_den;
        qInfo() << "[Video] graphics_module:" << (ovi.graphics_module ? ovi.graphics_module : "(null)");
    } else {
        qInfo() << "[Video] obs_get_video_info FAILED - OBS video subsystem not initialized";
    }
    CanvasPreviewItemBase* item = canvasPreviewItem_;
    qInfo() << "[Prev ] canvasPreviewItem_  :" << static_cast<const void*>(item);
    if (item) {
        const QQuickWindow* win = item->window();
        const double dpr = win ? win->devicePixelRatio() : 1.0;
        qInfo() << "[Prev ] item logic size     :" << item->width() << "x" << item->height() << "  dpr=" << dpr
                << "  pixel size=" << item->width() * dpr << "x" << item->height() * dpr;
        qInfo() << "[Prev ] previewScale        :" << previewScale_ << "  base_width_=" << base_width_;
    } else {
        qInfo() << "[Prev ] canvasPreviewItem_ is NULL - setCanvasPreviewItem not called yet";
    }

    // obs_get_output_source adds a reference, so a non-null result must be released once it has
    // been logged.
    obs_source_t* ch0 = obs_get_output_source(0);
    qInfo() << "[Ch0  ] output source ptr   :" << static_cast<const void*>(ch0);
    if (ch0) {
        qInfo() << "[Ch0  ] name    :" << obs_source_get_name(ch0) << " active:" << tf(obs_source_active(ch0))
                << " showing:" << tf(obs_source_showing(ch0));
        obs_source_release(ch0);
    } else {
        qInfo() << "[Ch0  ] EMPTY - no transition on channel 0, scene will NOT render!";
    }

    // Loaded once from the atomic, so that the null test and the uses below see the same pointer.
    obs_scene_t* scene = currentScene_.load();
    qInfo() << "[Scene] currentScene ptr    :" << static_cast<const void*>(scene);
    if (!scene) {
        qInfo() << "[Scene] NONE - no active scene, nothing to render!";
    } else {
        // Unlike the channel source above, this one is borrowed from the scene and is not
        // released.
        obs_source_t* src = obs_scene_get_source(scene);
        const char* name = src ? obs_source_get_name(src) : nullptr;
        qInfo() << "[Scene] name    :" << (name ? name : "(null)") << " active:" << tf(src && obs_source_active(src))
                << " showing:" << tf(src && obs_source_showing(src));
        qInfo() << "[Scene] --- enumerating scene items ---";
        int count = 0;
        // Passed to libobs as a plain function pointer, so it cannot capture anything: the counter
        // comes in through param, and the true/false helper is defined again inside.
        auto each = [](obs_scene_t*, obs_sceneitem_t* item, void* param) {
            int& n = *static_cast<int*>(param);
            ++n;
            obs_source_t* s = obs_sceneitem_get_source(item);
            // Held in a local string so that the c_str() in the log statement below stays valid.
            const std::string uuid = s ? vn::obs::sourceUuid(s) : std::string();
            auto tf2 = [](bool b) { return b ? "true" : "false"; };
            qInfo() << "[Item " << n << "]"
                    << " name:" << (s ? obs_source_get_name(s) : "(null)") << " uuid:" << (s ? uuid.c_str() : "(null)")
                    << " visible:" << tf2(obs_sceneitem_visible(item)) << " locked:" << tf2(obs_sceneitem_locked(item))
                    << " active:" << tf2(s && obs_source_active(s)) << " showing:" << tf2(s && obs_source_showing(s))
                    << " srcSize:" << (s ? obs_source_get_width(s) : 0u) << "x" << (s ? obs_source_get_height(s) : 0u);
            // Returning false would end the enumeration, and the total would then be too low.
            return true;
        };
        obs_scene_enum_items(scene, each, &count);
        if (count == 0)
            qInfo() << "[Scene] NO scene items - scene is empty, will render BLACK!";
        else
            qInfo() << "[Scene] total items:" << count;
    }
    qInfo() << "===== [OBS Camera Chain Diagnostics END] =====";
}

void VnOBSApp::enumSource()
{
    // Visits inputs but not filters or transitions, unlike the obs_enum_all_sources used at
    // shutdown, so its list can be shorter than the one logged there.
    obs_enum_sources(
        [](void*, obs_source_t* source) {
            qDebug() << "source name:" << obs_source_get_name(source);
            return true;
        },
        nullptr);
}
