/*
 * Maps integer handles to libobs scenes, sources, scene items and filters, so that callers hold
 * numbers instead of raw pointers. Each scene entry keeps its own sources by handle; the methods
 * turn a scene and source handle into a scene item or filter target and then call libobs on it.
 * Creating a camera or an overlay adds the source to the scene, registers it to get a handle, and
 * then lets go of the creation reference. Camera indexes are a further key onto source handles,
 * and the beauty calls work on the active scene, so one has to be active first.
 */
#pragma once

#include "VnInstalled.h"
#include "VnOBSTypes.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <obs.hpp>
#include <optional>
#include <string>

// The one place the application touches libobs scenes, sources, items and filters,
// addressed by integer handles that are never reused. GUI thread only.
class VnOBSManager : public QObject {
    Q_OBJECT
public:
    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static VnOBSManager* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<VnOBSManager>& installed();
    // The constructor is private, so an owner gets its object from here.
    static std::unique_ptr<VnOBSManager> create();

    // Readiness and the main scene (the host's current scene).
    void onObsInitialized();
    bool isReady() const { return ready_; }
    // Before libobs shuts down: lets go of every scene and source; not ready afterwards.
    void releaseAll();
    VnSceneHandle registerRawScene(obs_scene_t* scene, const std::string& name, VnSceneType kind);
    VnOBSScene createScene(const std::string& name, VnSceneType kind);
    void destroyScene(VnSceneHandle h);
    void activateScene(VnSceneHandle h);
    VnOBSScene activeScene();
    VnOBSScene findScene(const std::string& name);
    bool isSceneValid(VnSceneHandle h) const;
    VnOBSSource findSource(VnSceneHandle scene, const std::string& name);
    bool isSourceValid(VnSceneHandle scene, VnSourceHandle source) const;

    obs_scene_t* scenePtr(VnSceneHandle h) const;
    // A new reference, or null.
    obs_source_t* sourcePtr(VnSourceHandle h) const;
    // Null when the pair names no item, which callers must test for. The result is borrowed: the
    // callers use it and don't release it.
    obs_sceneitem_t* sceneItemPtr(VnSceneHandle scene, VnSourceHandle source) const;
    obs_source_t* sceneSourcePtr(VnSceneHandle scene) const;
    // Also called with a source handle of -1, as the beauty filter code does. Callers don't
    // release the result.
    obs_source_t* filterTargetPtr(VnSceneHandle scene, VnSourceHandle source) const;
    // Counting starts at 0, which leaves -1 free to mean "none" in the fields below.
    VnSceneHandle allocSceneHandle() { return nextSceneHandle_++; }
    VnSourceHandle allocSourceHandle() { return nextSourceHandle_++; }

    // Camera sources.
    VnOBSSource addCameraSource(VnSceneHandle scene, const std::string& name, const std::string& kind);
    // Does the work of the overload above, then records which handle the camera index stands for.
    VnOBSSource addCameraSource(VnSceneHandle scene, quint32 camIndex, const std::string& name,
                                const std::string& kind);
    VnOBSSource getSourceByCamIndex(VnSceneHandle scene, quint32 camIndex);
    bool hasCamIndex(quint32 camIndex) const { return cameraMap_.count(camIndex) != 0; }
    std::string getSourceUuid(VnSourceHandle h) const;
    void removeSource(VnSceneHandle scene, VnSourceHandle source);
    void clearSourceFrame(VnSceneHandle scene, VnSourceHandle source);
    void setSourceSettings(VnSourceHandle source, obs_data_t* data);
    void dumpSceneSources(VnSceneHandle scene, const QString& tag);

    // Transforms and render state.
    VnSourceTransform getTransform(VnSceneHandle scene, VnSourceHandle source);
    // Width and height are the distances a flipped item is shifted by, not a size to scale to.
    static obs_transform_info toObsTransform(const VnSourceTransform& t, uint32_t width, uint32_t height);
    void applyTransform(VnSceneHandle scene, VnSourceHandle source, const VnSourceTransform& t);
    void setScale(VnSceneHandle scene, VnSourceHandle source, float x, float y);
    void setRotation(VnSceneHandle scene, VnSourceHandle source, float degrees);
    void setFlipH(VnSceneHandle scene, VnSourceHandle source, bool on);
    void setFlipV(VnSceneHandle scene, VnSourceHandle source, bool on);
    void setCrop(VnSceneHandle scene, VnSourceHandle source, int left, int top, int right, int bottom);
    void setPosition(VnSceneHandle scene, VnSourceHandle source, float x, float y);
    void setVisible(VnSceneHandle scene, VnSourceHandle source, bool visible);
    bool isVisible(VnSceneHandle scene, VnSourceHandle source);
    void setZOrder(VnSceneHandle scene, VnSourceHandle source, obs_order_movement movement);
    void setRenderState(VnSceneHandle scene, VnSourceHandle source, const VnSourceRenderState& state);
    void applyFullTransform(VnSceneHandle scene, VnSourceHandle source, const VnSourceRenderState& state);

    // Filters and the beauty filter.
    VnOBSFilter addFilter(VnSceneHandle scene, VnSourceHandle source, const VnFilterDesc& desc);
    void removeFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name);
    void enableFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name, bool enabled);
    // Takes over the caller's reference to data and releases it even when no filter is found.
    void updateFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name, obs_data_t* data);
    // Returns a reference that the caller must release, or null when the target or filter is
    // missing.
    obs_data_t* getFilterSettings(VnSceneHandle scene, VnSourceHandle source, const std::string& name);
    VnOBSFilter findFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name);
    bool isFilterValid(VnSceneHandle scene, VnSourceHandle source, const std::string& name) const;
    void addBeautyFilter();
    void setBeautyParams(const BeautyParams& p);
    void applyBeautyFilter();
    void setBeautySdkLogLevel(std::optional<BeautyLogLevel> level);
    void removeBeautyFilter();
    const BeautyParams& beautyParams() const { return beauty_; }

    // Overlays.
    void createLoadingOverlay(VnSceneHandle scene);
    void showLoadingOverlay(VnSceneHandle scene);
    void hideLoadingOverlay(VnSceneHandle scene);
    void createTestPatternOverlay(VnSceneHandle scene);
    VnSourceHandle loadingOverlay() const { return loadingOverlay_; }
    VnSourceHandle testPattern() const { return testPattern_; }
    std::string loadingGifPath() const { return loadingGifPath_; }

signals:
    void obsReady();
    void sceneActivated(int handle);

private:
    VnOBSManager() = default;

    // The OBSSource member keeps the source alive while the entry exists. The uuid tells whether
    // libobs still knows the source, and the name is what finds its scene item.
    struct SourceEntry {
        OBSSource source;
        std::string uuid;
        std::string name;
    };
    struct SceneEntry {
        OBSScene scene;
        VnSceneType kind = 0;
        std::string name;
        std::map<VnSourceHandle, SourceEntry> sources;
    };
    // Choices for one new scene item, handed to addToScene by reference. The defaults describe a
    // visible item with no transform, crop or scale given.
    struct ItemSetup {
        bool visible = true;
        std::optional<obs_transform_info> transform;
        std::optional<obs_sceneitem_crop> crop;
        std::optional<float> scale;
        obs_sceneitem_t* item = nullptr;
    };

    // Callers release their own reference straight after this, so the entry has to hold one of its
    // own.
    VnSourceHandle registerSource(VnSceneHandle scene, obs_source_t* source);
    obs_sceneitem_t* addToScene(obs_scene_t* scene, obs_source_t* source, ItemSetup& setup);
    void dropSourceEntry(VnSceneHandle scene, VnSourceHandle h);
    const char* imageSourceType() const;

    std::map<VnSceneHandle, SceneEntry> scenes_;
    VnSceneHandle activeScene_ = -1;
    int32_t nextSceneHandle_ = 0;
    // This map and the next hold the same pairing in both directions, so a change to one needs its
    // match in the other.
    std::map<VnSourceHandle, std::string> uuidByHandle_;
    std::map<std::string, VnSourceHandle> handleByUuid_;
    int32_t nextSourceHandle_ = 0;
    // Not keyed by scene. Adding a camera leaves at most one index for its handle.
    std::map<quint32, VnSourceHandle> cameraMap_;
    // Used to shift flipped items and to place the overlays; the full fit asks libobs for the real
    // canvas instead.
    uint32_t canvasWidth_ = 1920;
    uint32_t canvasHeight_ = 1080;
    bool ready_ = false;
    // The last values set, or read back from a filter that was already there.
    BeautyParams beauty_;
    // -1 until the overlay exists, which is also what lets a failed creation be tried again.
    VnSourceHandle loadingOverlay_ = -1;
    // Empty until the first attempt to create the overlay, then kept.
    std::string loadingGifPath_;
    VnSourceHandle testPattern_ = -1;
};
