#pragma once

#include "ObsSceneCollection.h"
#include "SettingEnums.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <obs.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <util/config-file.h>
#include <utility>
#include <vector>

class CanvasPreviewItemBase;
class ObsCanvasControl;

// A failure of the OBS frontend reported by its message text.
struct ObsMessageError {
    std::string text;
};

struct OBSProfile {
    std::string name;
    std::string directoryName;
    std::filesystem::path path;
    std::filesystem::path profileFile;
};

// Hosts libobs in the application: its start-up, the OBS frontend files (settings,
// profiles, scene collections, the OBS log), the canvas video and the exit. One per
// process, GUI thread only.
class VnOBSApp : public QObject {
    Q_OBJECT
public:
    explicit VnOBSApp(QObject* parent = nullptr);
    ~VnOBSApp() override;

    // Folders, settings, the OBS log and obs_startup. Throws the message text of a folder
    // or settings failure.
    void initBeforeUI();
    // Profile, video, modules and scene collection; true when OBS is ready.
    bool initAfterUI();
    // From now on the OBS log drops every message.
    static void exitApp();
    // First at exit, before anything takes the graphics lock: the preview items write no
    // more frames, the canvas tap stops and the output channels are unbound, so that each
    // frame the graphics thread still draws is an empty one, neither converted nor read
    // back. From then on the canvas video is not reset.
    void stopCanvasOutput();
    bool canvasOutputStopped() const { return canvasOutputStopped_; }
    // Stops the canvas output (if not done yet) and removes the beauty filter before quitting; until
    // shutdownLibobs ends, a beauty filter that goes leaves its engine to the exit.
    void teardownForExit();
    // The end of libobs, before the application object and its X display go: the preview
    // items' OBS side, then every scene, source and transition the application holds, then
    // obs_shutdown (its graphics, video and audio threads end), then libobs' own X
    // connection. Whatever feeds sources (the media controller) has stopped before.
    // Safe to call again.
    void shutdownLibobs();
    bool isInitialized() const { return initialized_; }

    // Seams: the media controller's canvas calls, the camera render-state refresh run
    // after a guarded reset, the graphics module and the screen size basic.ini uses.
    void setCanvasControl(ObsCanvasControl* control) { canvasControl_ = control; }
    void setRenderStateRefresher(std::function<void()> refresh) { refreshRenderState_ = std::move(refresh); }
    void setGraphicsModule(std::string module) { graphicsModule_ = std::move(module); }
    void setScreenSizeSource(std::function<std::optional<QSize>()> source) { screenSize_ = std::move(source); }
    // How long the canvas capture stays stopped before libobs's output buffers are let go.
    void setOutputReleaseDelay(int ms) { outputReleaseDelayMs_ = ms; }

    // Folders, settings files and profiles.
    void AppInit();
    bool InitGlobalConfig();
    void InitGlobalConfigDefaults();
    bool InitGlobalLocationDefaults();
    bool InitUserConfig(const std::filesystem::path& location, int64_t lastVersion = 0);
    void InitUserConfigDefaults();
    bool InitBasicConfig();
    bool InitBasicConfigDefaults();
    void RefreshProfileCache();
    void RefreshProfiles(bool refreshCache);
    std::optional<OBSProfile> GetProfileByName(const std::string& name) const;
    const OBSProfile& CreateProfile(const std::string& name);
    void ActivateProfile(const OBSProfile& profile, bool reset = false);
    config_t* globalConfig() const { return globalConfig_; }
    config_t* userConfig() const { return userConfig_; }
    config_t* basicConfig() const { return basicConfig_; }

    // Canvas video.
    int ResetVideo();
    void resetVideoWithCanvasGuard();
    const char* GetRenderModule() const { return graphicsModule_.c_str(); }
    void updatePreviewScale();
    void ResizePreview(uint32_t, uint32_t) { updatePreviewScale(); }
    void logCameraChainDiagnostics() const;
    void enumSource();
    int canvasFps() const { return canvas_fps_; }
    std::pair<int, int> pendingSize() const { return {pendingW, pendingH}; }
    float previewScale() const { return previewScale_; }

    // The registered preview items (owned by QML), each possibly null.
    CanvasPreviewItemBase* canvasPreviewItem() const;
    CanvasPreviewItemBase* ptzFramePreviewItem() const;

    // Scene collections.
    void RefreshSceneCollections(bool refreshCache);
    void RefreshSceneCollectionCache();
    std::optional<OBS::SceneCollection> GetSceneCollectionByName(const std::string& name) const;
    OBS::SceneCollection& CreateSceneCollection(const std::string& name);
    void SetupNewSceneCollection(const std::string& name);
    void ActivateSceneCollection(OBS::SceneCollection& collection);
    void Load(OBS::SceneCollection& collection);
    // The collection file's data (a new reference), or null; a file that exists but
    // cannot be read, not even from its backup, is moved to its ".json.invalid" path.
    static obs_data_t* readCollectionFile(const std::filesystem::path& path);
    void LoadData(obs_data_t* data, OBS::SceneCollection& collection);
    void Save(OBS::SceneCollection& collection);
    obs_data_array_t* SaveSceneListOrder();
    OBS::SceneCollection& GetCurrentSceneCollection();
    int64_t savingBlockDepth() const { return savingBlockDepth_; }

    // Scenes and transitions.
    void ClearSceneData();
    void InitDefaultTransitions();
    void SetCurrentScene(obs_scene_t* scene, bool force);
    OBSScene GetCurrentScene();
    void CreateDefaultScene(bool firstStart);
    void LoadTransitions(obs_data_array_t* transitions, void (*callback)(void* param, obs_source_t* source),
                         void* param);
    size_t defaultTransitionCount() const;

    // Text of a failed video reset, as start-up reports it.
    static std::string videoErrorText(int code);

signals:
    void obsInitialized();

public slots:
    void onAspectRatioChanged(const AspectRatioType& newRatio, const AspectRatioType& oldRatio);
    void onFpsChanged(int fps);
    void onOBSCanvasResolution(std::pair<int, int> size);
    // The last output stopped taking the canvas: once it stays so for the release delay, a
    // guarded reset gives back the frames libobs kept for its outputs.
    void onCanvasCaptureStopped();
    void setCanvasPreviewItem(CanvasPreviewItemBase* item);
    void setPtzFramePreviewItem(CanvasPreviewItemBase* item);
    void SaveProjectDeferred();
    void SaveProject();
    void SetCurrentScene(OBSSource scene, bool force = false);
    void SetTransition(OBSSource transition);
    void TransitionToScene(OBSSource scene, bool force = false, bool quickTransition = false, int quickDuration = 0,
                           bool black = false, bool manual = false);

private:
    void releaseOutputBuffers();
    // The canvas item, then the PTZ item, each when set.
    void setPreviewsPaused(bool paused);
    void AppOBSInit();
    // The X display libobs is to use: Qt's, or with a software renderer one of its own.
    void* chooseObsDisplay(struct _XDisplay* qtDisplay);
    void BasicOBSInit();
    void loadModules();
    void releaseDefaultTransitions();
    bool isCanvasWork() const;

    std::filesystem::path configLocation_;
    std::filesystem::path sceneCollectionsLocation_;
    std::filesystem::path profilesLocation_;
    int pendingW = 0;
    int pendingH = 0;
    std::fstream logFile_;
    std::string locale_ = "en-US";
    config_t* globalConfig_ = nullptr;
    config_t* userConfig_ = nullptr;
    config_t* basicConfig_ = nullptr;
    std::string userConfigPath_;
    std::string basicConfigPath_;
    bool initialized_ = false;
    bool canvasOutputStopped_ = false;
    float previewScale_ = 0;
    std::map<std::string, OBSProfile> profiles_;

    std::unordered_map<std::string, OBS::SceneCollection> sceneCollectionCache_;
    int64_t savingBlockDepth_ = 1;
    bool saveRequested_ = false;
    std::vector<OBS::Canvas> extraCanvases_;
    std::optional<std::pair<int, int>> migrationBaseSize_;
    std::atomic<obs_scene_t*> currentScene_{nullptr};
    obs_source_t* defaultFadeTransition_ = nullptr;
    // libobs 29's source list holds no reference: the scenes and sources of the active
    // collection are kept here until the scene data is cleared.
    std::vector<OBSSource> collectionSources_;

    int canvas_fps_ = 30;
    int base_width_ = 1920;
    int base_height_ = 1080;
    int output_width_ = 1920;
    int output_height_ = 1080;

    // Guarded: QML may destroy an item before it unregisters.
    QPointer<CanvasPreviewItemBase> canvasPreviewItem_;
    QPointer<CanvasPreviewItemBase> ptzFramePreviewItem_;

    ObsCanvasControl* canvasControl_ = nullptr;
    QTimer* outputReleaseTimer_ = nullptr;
    int outputReleaseDelayMs_ = 3000;
    std::function<void()> refreshRenderState_;
    std::string graphicsModule_ = vn::obs::kGraphicsModule;
    std::function<std::optional<QSize>()> screenSize_;
    // The beauty module's exit switch as it was before teardownForExit set it; put back
    // once libobs is shut down, so that the process keeps nothing of this run's exit.
    std::optional<std::optional<QByteArray>> exitLeakBefore_;
    // libobs's own X connection (an Xlib Display*) when the renderer is a software one;
    // it must stay open while libobs runs.
    void* obsXDisplay_ = nullptr;
};

// The application's VnOBSApp (dynamic property "VnOBSAppPtr"), or null.
VnOBSApp* getVnOBSApp();

Q_DECLARE_METATYPE(VnOBSApp*)
