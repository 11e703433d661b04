// Handles, scenes, lookups and the value handles of the OBS scene manager.
#include "VnOBSManager.h"

#include "CanvasCapture.h"
#include "ObsCompat.h"
#include "VnOBSApp.h"

#include <QDebug>

#include <cassert>

namespace {

// Gives up the unique_ptr's ownership, so the returned object belongs to whoever calls this
// factory.
VnOBSManager* makeManager()
{
    return VnOBSManager::create().release();
}

// constinit makes the initial value a compile-time constant. Other static initialisers can
// therefore use the holder in any order, and the manager is not created during static
// initialisation.
constinit vn::Installed<VnOBSManager> g_installed{"VnOBSManager", &makeManager};

}  // namespace

VnOBSManager* VnOBSManager::instance()
{
    VnOBSManager* manager = g_installed.get();
    assert(manager);
    return manager;
}

vn::Installed<VnOBSManager>& VnOBSManager::installed()
{
    return g_installed;
}

std::unique_ptr<VnOBSManager> VnOBSManager::create()
{
    return std::unique_ptr<VnOBSManager>(new VnOBSManager());
}

// Expects VnOBSApp to have made a scene current already, since it adopts that scene as "main". If
// there is none, the error is logged and obsReady is still emitted, so receivers should check
// activeScene().isValid().
void VnOBSManager::onObsInitialized()
{
    ready_ = true;
    qInfo() << "[VnOBSManager] ready";
    VnOBSApp* host = getVnOBSApp();
    OBSScene current = host ? host->GetCurrentScene() : OBSScene();
    if (current) {
        activeScene_ = registerRawScene(current, "main", 0);
        qInfo() << "[VnOBSManager] main scene registered, handle:" << activeScene_;
    } else {
        qCritical() << "[VnOBSManager] onObsInitialized: GetCurrentScene returned null";
    }
    emit obsReady();
}

// Drops the scene and source references held in scenes_, so it belongs before the libobs shutdown.
// Handles still held elsewhere become invalid, because their validity is looked up in these maps,
// and createScene() refuses to work until onObsInitialized() runs again.
void VnOBSManager::releaseAll()
{
    ready_ = false;
    cameraMap_.clear();
    handleByUuid_.clear();
    uuidByHandle_.clear();
    scenes_.clear();
    activeScene_ = -1;
    loadingOverlay_ = -1;
    testPattern_ = -1;
}

// Adopts a scene made elsewhere. The entry takes its own reference and the caller keeps its own.
// Registering the same scene again returns the existing handle and ignores the new name and kind.
// Null gives -1.
VnSceneHandle VnOBSManager::registerRawScene(obs_scene_t* scene, const std::string& name, VnSceneType kind)
{
    if (!scene)
        return -1;
    for (const auto& [h, entry] : scenes_) {
        if (entry.scene.Get() == scene) {
            qInfo() << "[VnOBSManager] registerRawScene: already registered, name:" << name.c_str() << "handle:" << h;
            return h;
        }
    }
    const VnSceneHandle h = allocSceneHandle();
    scenes_[h] = SceneEntry{OBSScene(scene), kind, name, {}};
    qInfo() << "[VnOBSManager] registerRawScene:" << name.c_str() << "handle:" << h;
    return h;
}

// Returns an empty handle before onObsInitialized() or when libobs can't create the scene; callers
// test it with isValid().
VnOBSScene VnOBSManager::createScene(const std::string& name, VnSceneType kind)
{
    if (!ready_) {
        qWarning() << "[VnOBSManager] createScene called before ready, name:" << name.c_str();
        return {};
    }
    obs_scene_t* scene = obs_scene_create(name.c_str());
    if (!scene) {
        qCritical() << "[VnOBSManager] obs_scene_create failed, name:" << name.c_str();
        return {};
    }
    const VnSceneHandle h = allocSceneHandle();
    scenes_[h] = SceneEntry{OBSScene(scene), kind, name, {}};
    // The entry above has its own reference, so the one from obs_scene_create is given back: the
    // count goes from 1 to 2 and back to 1.
    obs_scene_release(scene);
    qInfo() << "[VnOBSManager] createScene:" << name.c_str() << "handle:" << h;
    return {this, h};
}

void VnOBSManager::destroyScene(VnSceneHandle h)
{
    auto it = scenes_.find(h);
    if (it == scenes_.end()) {
        qWarning() << "[VnOBSManager] destroyScene: invalid handle:" << h;
        return;
    }
    // The UUID maps are cleaned first, as the source list that names the entries to remove goes
    // away with the scene.
    for (const auto& [sh, entry] : it->second.sources) {
        handleByUuid_.erase(entry.uuid);
        uuidByHandle_.erase(sh);
    }
    scenes_.erase(it);
    qInfo() << "[VnOBSManager] destroyScene handle:" << h;
}

// Sets the scene's source directly on channel 0, in place of whatever VnOBSApp::SetTransition()
// put there. With an unknown handle nothing changes and no signal is sent.
void VnOBSManager::activateScene(VnSceneHandle h)
{
    obs_scene_t* scene = scenePtr(h);
    if (!scene)
        return;
    obs_set_output_source(0, obs_scene_get_source(scene));
    activeScene_ = h;
    qInfo() << "[VnOBSManager] activateScene handle:" << h;
    emit sceneActivated(h);
}

VnOBSScene VnOBSManager::activeScene()
{
    if (activeScene_ == -1)
        return {};
    return {this, activeScene_};
}

// Names are not checked for uniqueness when scenes are created. With duplicates, the first match
// in the order of scenes_ is returned.
VnOBSScene VnOBSManager::findScene(const std::string& name)
{
    for (const auto& [h, entry] : scenes_)
        if (entry.name == name)
            return {this, h};
    return {};
}

bool VnOBSManager::isSceneValid(VnSceneHandle h) const
{
    return scenes_.count(h) != 0;
}

VnOBSSource VnOBSManager::findSource(VnSceneHandle scene, const std::string& name)
{
    auto it = scenes_.find(scene);
    if (it == scenes_.end())
        return {};
    for (const auto& [h, entry] : it->second.sources)
        if (entry.name == name)
            return {this, scene, h};
    return {};
}

bool VnOBSManager::isSourceValid(VnSceneHandle scene, VnSourceHandle source) const
{
    auto it = scenes_.find(scene);
    return it != scenes_.end() && it->second.sources.count(source) != 0;
}

// Returns a borrowed pointer that stays valid while the entry is in scenes_. Unlike
// isSceneValid(), a miss is logged as critical, so this suits handles that are expected to exist.
obs_scene_t* VnOBSManager::scenePtr(VnSceneHandle h) const
{
    auto it = scenes_.find(h);
    if (it == scenes_.end()) {
        qCritical() << "[VnOBSManager] invalid sceneHandle:" << h;
        return nullptr;
    }
    if (!it->second.scene) {
        qCritical() << "[VnOBSManager] null obs_scene_t, name:" << it->second.name.c_str();
        return nullptr;
    }
    return it->second.scene;
}

// Goes from the handle to the UUID and asks libobs for the source. A known handle can therefore
// still give null, once libobs no longer finds that source.
obs_source_t* VnOBSManager::sourcePtr(VnSourceHandle h) const
{
    auto it = uuidByHandle_.find(h);
    if (it == uuidByHandle_.end()) {
        qCritical() << "[VnOBSManager] invalid sourceHandle:" << h;
        return nullptr;
    }
    obs_source_t* source = vn::obs::sourceByUuid(it->second);
    if (!source)
        qCritical() << "[VnOBSManager] obs_get_source_by_uuid failed, uuid:" << it->second.c_str();
    return source;
}

// Finds the scene item behind a pair of handles. The source must belong to this very scene; a
// handle from another scene gives null.
obs_sceneitem_t* VnOBSManager::sceneItemPtr(VnSceneHandle scene, VnSourceHandle source) const
{
    obs_scene_t* s = scenePtr(scene);
    if (!s)
        return nullptr;
    // at() can't throw here, because scenePtr() has just found the same handle.
    const auto& sources = scenes_.at(scene).sources;
    auto it = sources.find(source);
    if (it == sources.end()) {
        qCritical() << "[VnOBSManager] sourceHandle not in scene, handle:" << source;
        return nullptr;
    }
    // The search uses the name stored by registerSource(), so that name must still match the one
    // the source has in libobs.
    obs_sceneitem_t* item = obs_scene_find_source(s, it->second.name.c_str());
    if (!item)
        qCritical() << "[VnOBSManager] obs_scene_find_source failed, name:" << it->second.name.c_str();
    return item;
}

obs_source_t* VnOBSManager::sceneSourcePtr(VnSceneHandle scene) const
{
    obs_scene_t* s = scenePtr(scene);
    if (!s)
        return nullptr;
    obs_source_t* source = obs_scene_get_source(s);
    if (!source)
        qCritical() << "[VnOBSManager] obs_scene_get_source returned null";
    return source;
}

// Chooses what a filter is attached to. A source handle of -1 means the scene itself, which is
// what the filter methods of VnOBSScene pass; any other value means that source in the scene.
obs_source_t* VnOBSManager::filterTargetPtr(VnSceneHandle scene, VnSourceHandle source) const
{
    if (source == -1)
        return sceneSourcePtr(scene);
    obs_sceneitem_t* item = sceneItemPtr(scene, source);
    return item ? obs_sceneitem_get_source(item) : nullptr;
}

// Records the source in three places that must agree: the scene's own list, handle to UUID and
// UUID to handle. dropSourceEntry() and destroyScene() undo all three. The scene handle must
// exist, as operator[] would add an empty scene for an unknown one.
VnSourceHandle VnOBSManager::registerSource(VnSceneHandle scene, obs_source_t* source)
{
    const VnSourceHandle h = allocSourceHandle();
    const std::string uuid = vn::obs::sourceUuid(source);
    scenes_[scene].sources[h] = SourceEntry{OBSSource(source), uuid, obs_source_get_name(source)};
    uuidByHandle_[h] = uuid;
    handleByUuid_[uuid] = h;
    return h;
}

void VnOBSManager::dropSourceEntry(VnSceneHandle scene, VnSourceHandle h)
{
    // The UUID is needed as the key for handleByUuid_, so that entry is erased before the one that
    // holds the UUID.
    auto it = uuidByHandle_.find(h);
    if (it != uuidByHandle_.end()) {
        handleByUuid_.erase(it->second);
        uuidByHandle_.erase(it);
    }
    scenes_[scene].sources.erase(h);
}

// Adds a source to a scene and applies its whole setup as one step. The graphics lock and the
// atomic update keep the renderer from drawing the item with default position, crop or visibility
// in between. The item is returned through setup.item, which keeps its earlier value if libobs
// refuses the source.
obs_sceneitem_t* VnOBSManager::addToScene(obs_scene_t* scene, obs_source_t* source, ItemSetup& setup)
{
    // The callback is a plain function pointer and can't capture, so its inputs travel in this
    // struct. It can live on the stack because the update runs before the call returns.
    struct Args {
        obs_source_t* source;
        ItemSetup* setup;
    } args{source, &setup};
    obs_enter_graphics();
    obs_scene_atomic_update(
        scene,
        [](void* data, obs_scene_t* s) {
            auto* a = static_cast<Args*>(data);
            obs_sceneitem_t* item = obs_scene_add(s, a->source);
            if (!item)
                return;
            if (a->setup->transform)
                vn::obs::sceneItemSetInfo2(item, &*a->setup->transform);
            if (a->setup->crop)
                obs_sceneitem_set_crop(item, &*a->setup->crop);
            obs_sceneitem_set_visible(item, a->setup->visible);
            if (a->setup->visible)
                CanvasCapture::setDisplayedSource(a->source);
            // Applied after the transform, so an explicit scale replaces the one the transform
            // carried. The same factor is used for both axes.
            if (a->setup->scale) {
                // The nested braces follow the layout of vec2: the struct, the union in it, and
                // the x and y pair inside that.
                const vec2 scale{{{*a->setup->scale, *a->setup->scale}}};
                obs_sceneitem_set_scale(item, &scale);
            }
            a->setup->item = item;
        },
        &args);
    obs_leave_graphics();
    return setup.item;
}

// ---- value handles --------------------------------------------------------------------

bool VnOBSScene::isValid() const
{
    return mgr && mgr->isSceneValid(scene);
}
void VnOBSScene::activate() const
{
    if (isValid())
        mgr->activateScene(scene);
}
VnOBSSource VnOBSScene::addCameraSource(const std::string& name, const std::string& kind) const
{
    return isValid() ? mgr->addCameraSource(scene, name, kind) : VnOBSSource{};
}
VnOBSSource VnOBSScene::findSource(const std::string& name) const
{
    return isValid() ? mgr->findSource(scene, name) : VnOBSSource{};
}
void VnOBSScene::removeSource(const VnOBSSource& source) const
{
    if (isValid())
        mgr->removeSource(scene, source.source);
}
VnOBSFilter VnOBSScene::addFilter(const VnFilterDesc& desc) const
{
    // The -1 in place of a source handle makes the scene itself the filter's target, see
    // filterTargetPtr().
    return isValid() ? mgr->addFilter(scene, -1, desc) : VnOBSFilter{};
}
VnOBSFilter VnOBSScene::findFilter(const std::string& name) const
{
    return isValid() ? mgr->findFilter(scene, -1, name) : VnOBSFilter{};
}
void VnOBSScene::removeFilter(const std::string& name) const
{
    if (isValid())
        mgr->removeFilter(scene, -1, name);
}

// Tests the pair, not just the source: the handle must be listed under this scene, so it also
// fails once the scene is gone.
bool VnOBSSource::isValid() const
{
    return mgr && mgr->isSourceValid(scene, source);
}
// An invalid handle gives a default-made transform, which looks the same as a real one with those
// values. Check isValid() where the difference matters.
VnSourceTransform VnOBSSource::getTransform() const
{
    return isValid() ? mgr->getTransform(scene, source) : VnSourceTransform{};
}
void VnOBSSource::applyTransform(const VnSourceTransform& t) const
{
    if (isValid())
        mgr->applyTransform(scene, source, t);
}
void VnOBSSource::setScale(float x, float y) const
{
    if (isValid())
        mgr->setScale(scene, source, x, y);
}
void VnOBSSource::setRotation(float degrees) const
{
    if (isValid())
        mgr->setRotation(scene, source, degrees);
}
void VnOBSSource::setFlipH(bool on) const
{
    if (isValid())
        mgr->setFlipH(scene, source, on);
}
void VnOBSSource::setFlipV(bool on) const
{
    if (isValid())
        mgr->setFlipV(scene, source, on);
}
void VnOBSSource::setCrop(int left, int top, int right, int bottom) const
{
    if (isValid())
        mgr->setCrop(scene, source, left, top, right, bottom);
}
void VnOBSSource::setPosition(float x, float y) const
{
    if (isValid())
        mgr->setPosition(scene, source, x, y);
}
void VnOBSSource::setVisible(bool visible) const
{
    if (isValid())
        mgr->setVisible(scene, source, visible);
}
// False means either hidden or no longer valid.
bool VnOBSSource::isVisible() const
{
    return isValid() && mgr->isVisible(scene, source);
}
void VnOBSSource::setZOrder(obs_order_movement movement) const
{
    if (isValid())
        mgr->setZOrder(scene, source, movement);
}
// The caller hands over its reference to data and must not release it afterwards. A valid handle
// passes it on to the manager; otherwise it is released here so that it doesn't leak.
void VnOBSSource::setSourceSettings(obs_data_t* data) const
{
    if (isValid())
        mgr->setSourceSettings(source, data);
    else
        obs_data_release(data);
}
VnOBSFilter VnOBSSource::addFilter(const VnFilterDesc& desc) const
{
    return isValid() ? mgr->addFilter(scene, source, desc) : VnOBSFilter{};
}
VnOBSFilter VnOBSSource::findFilter(const std::string& name) const
{
    return isValid() ? mgr->findFilter(scene, source, name) : VnOBSFilter{};
}
void VnOBSSource::removeFilter(const std::string& name) const
{
    if (isValid())
        mgr->removeFilter(scene, source, name);
}

// A filter has no handle number of its own. It is looked up by name on its target, and a source of
// -1 stands for a filter on the scene.
bool VnOBSFilter::isValid() const
{
    return mgr && mgr->isFilterValid(scene, source, name);
}
void VnOBSFilter::enable(bool enabled) const
{
    if (isValid())
        mgr->enableFilter(scene, source, name, enabled);
}
// Takes over data in the same way as VnOBSSource::setSourceSettings(), also when the filter is
// gone.
void VnOBSFilter::update(obs_data_t* data) const
{
    if (isValid())
        mgr->updateFilter(scene, source, name, data);
    else
        obs_data_release(data);
}
// Returns null when the filter can't be found, so the result must be tested before use.
obs_data_t* VnOBSFilter::getSettings() const
{
    return isValid() ? mgr->getFilterSettings(scene, source, name) : nullptr;
}
