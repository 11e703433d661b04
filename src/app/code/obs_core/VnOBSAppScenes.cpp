// Scene collections, scenes and transitions.
#include "ObsFrontendUtil.h"
#include "VnOBSApp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QMetaObject>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The only references kept to the default transitions; lives until the process ends.
std::vector<OBSSource>& defaultTransitions()
{
    // Allocated with new and not deleted, so no OBSSource destructor runs during static teardown,
    // when libobs may already be shut down. The references must be dropped explicitly through
    // releaseDefaultTransitions().
    static auto* list = new std::vector<OBSSource>();
    return *list;
}

// Gives the name an unreadable collection file is moved to. replace_extension swaps the last
// extension, so "Main.json" becomes "Main.json.invalid", which the ".json" test in
// RefreshSceneCollectionCache() then passes over.
fs::path jsonInvalidPath(const fs::path& path)
{
    fs::path out = path;
    out.replace_extension(".json.invalid");
    return out;
}

void cleanBackupCollision(const OBS::SceneCollection& collection)
{
    fs::path backup = collection.getFilePath();
    backup.replace_extension(".json.bak");
    std::error_code ec;
    if (fs::exists(backup, ec)) {
        fs::remove(backup, ec);
        if (ec)
            throw std::logic_error("Failed to remove pre-existing scene collection backup file: " + backup.string());
    }
}

// Filter for obs_save_sources_filtered. param points to a bool: true keeps groups, false keeps
// everything that is not a group. Save() runs it once with each value.
bool isGroupFilter(void* param, obs_source_t* source)
{
    const bool wantGroups = *static_cast<bool*>(param);
    return obs_source_is_group(source) == wantGroups;
}

}  // namespace

void VnOBSApp::RefreshSceneCollections(bool refreshCache)
{
    if (refreshCache)
        RefreshSceneCollectionCache();
}

// Rebuilds the name-to-collection map from the files on disk. The result is gathered in a local
// map and moved in at the end, so the old cache stays in place if the folder is missing. The move
// destroys the old entries: a SceneCollection reference taken before a refresh must not be used
// after it.
void VnOBSApp::RefreshSceneCollectionCache()
{
    const fs::path folder = sceneCollectionsLocation_ / "basic/scenes/";
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        blog(LOG_WARNING, "Failed to get scene collections config path");
        return;
    }
    std::unordered_map<std::string, OBS::SceneCollection> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".json")
            continue;
        const std::string path = entry.path().string();
        // One set aside (a folder too) is not listed: start-up then makes the collection anew.
        vn::obs::checkFileForLibobs(path + ".bak", vn::obs::kMaxCollectionBytes);
        if (!vn::obs::checkFileForLibobs(path, vn::obs::kMaxCollectionBytes))
            continue;
        OBSDataAutoRelease data = obs_data_create_from_json_file_safe(path.c_str(), "bak");
        // A file that can't be parsed, or has no stored name, is still listed under its file name:
        // "Main.json" gives "Main". The text behind stored belongs to data, so it is copied into
        // name while data is alive.
        const char* stored = data ? obs_data_get_string(data, "name") : nullptr;
        const std::string name = stored && *stored ? stored : entry.path().stem().string();
        // If two files carry the same collection name, the one met first stays and the later one
        // is ignored.
        found.try_emplace(name, name, entry.path());
    }
    sceneCollectionCache_ = std::move(found);
}

// Returns a copy, so changes made to it don't reach the cache entry. LoadData() writes such a copy
// back with insert_or_assign.
std::optional<OBS::SceneCollection> VnOBSApp::GetSceneCollectionByName(const std::string& name) const
{
    auto it = sceneCollectionCache_.find(name);
    if (it == sceneCollectionCache_.end())
        return std::nullopt;
    return it->second;
}

// Adds a cache entry and chooses its file path, but writes nothing to disk; the file appears with
// the first Save(). The returned reference points into the cache and survives later insertions,
// but not a refresh. Throws std::invalid_argument for a name in use or one that can't be turned
// into a file name.
OBS::SceneCollection& VnOBSApp::CreateSceneCollection(const std::string& name)
{
    if (sceneCollectionCache_.count(name))
        throw std::invalid_argument("Scene collection already exists: " + name);
    std::string safe;
    if (!GetFileSafeName(name.c_str(), safe))
        throw std::invalid_argument("Failed to create safe directory for new scene collection: " + name);
    std::string path = sceneCollectionsLocation_.string() + "/basic/scenes/" + safe;
    GetClosestUnusedFileName(path, "json");
    auto [it, inserted] = sceneCollectionCache_.try_emplace(name, name, fs::path(path));
    return it->second;
}

// Creates and switches to an empty collection. Load() finds no file for it, so it builds the
// default scene and requests the first save.
void VnOBSApp::SetupNewSceneCollection(const std::string& name)
{
    if (name.empty())
        throw std::logic_error("Cannot create new scene collection with empty collection name");
    OBS::SceneCollection& collection = CreateSceneCollection(name);
    // Must come before the activation, because Load() would pick up the backup file.
    cleanBackupCollision(collection);
    ActivateSceneCollection(collection);
    blog(LOG_INFO, "Created scene collection '%s' (clean, %s)", name.c_str(), collection.getFileName().c_str());
    blog(LOG_INFO, "------------------------------------------------");
}

// The config keys are set before Load(), since a save requested during loading looks up the
// current collection by the configured name and also writes that name into the file.
void VnOBSApp::ActivateSceneCollection(OBS::SceneCollection& collection)
{
    config_set_string(userConfig_, "Basic", "SceneCollection", collection.getName().c_str());
    config_set_string(userConfig_, "Basic", "SceneCollectionFile", collection.getFileName().c_str());
    Load(collection);
}

// Returns data that the caller owns, or null both for a missing file and for an unreadable one. In
// the second case the file is moved aside first, so that the default scene saved afterwards
// doesn't overwrite what was in it.
obs_data_t* VnOBSApp::readCollectionFile(const std::filesystem::path& path)
{
    // libobs reads both by path; a pipe or a folder in their place is set aside first.
    vn::obs::checkFileForLibobs(path.string() + ".bak", vn::obs::kMaxCollectionBytes);
    obs_data_t* data = vn::obs::checkFileForLibobs(path.string(), vn::obs::kMaxCollectionBytes)
                           ? obs_data_create_from_json_file_safe(path.string().c_str(), "bak")
                           : nullptr;
    if (data)
        return data;
    std::error_code ec;
    // Reaching this point with the file present means that neither it nor its backup gave usable
    // data.
    if (fs::exists(path, ec)) {
        const fs::path invalid = jsonInvalidPath(path);
        blog(LOG_WARNING, "File exists but appears to be corrupt, renaming to \"%s\" before continuing.",
             invalid.filename().string().c_str());
        // A failed rename is logged and loading goes on with the default scene. An earlier
        // ".json.invalid" file of the same name is replaced.
        fs::rename(path, invalid, ec);
        if (ec)
            blog(LOG_ERROR, "Failed renaming corrupt file:\n%s", ec.message().c_str());
    }
    return nullptr;
}

// Loads a collection, or makes a default scene when there is nothing to read. Saving is blocked
// from the first line, so a half-built state can't be written over the file.
void VnOBSApp::Load(OBS::SceneCollection& collection)
{
    ++savingBlockDepth_;
    // Forgets the size of the collection loaded before, which Save() would otherwise write into
    // this one as its "resolution".
    migrationBaseSize_.reset();
    collection.setMigrationResolution(OBS::Rect(0, 0));

    obs_data_t* data = readCollectionFile(collection.getFilePath());
    if (data) {
        // LoadData() takes over two duties here: it releases data and it undoes the increment of
        // savingBlockDepth_ made above.
        LoadData(data, collection);
        return;
    }
    // Lifted before the default scene is made, as CreateDefaultScene() has its own block and
    // SaveProject() ignores requests while the depth is above zero.
    --savingBlockDepth_;
    blog(LOG_INFO, "No scene file found, creating default scene");
    CreateDefaultScene(true);
    if (savingBlockDepth_ == 0)
        SaveProject();
}

// Replaces all scene data with the content of data. It expects the caller to have raised
// savingBlockDepth_ once, and it owns data. The order matters: clear the old sources, create the
// transitions, load the sources, put a transition on the output, then show a scene through it.
void VnOBSApp::LoadData(obs_data_t* data, OBS::SceneCollection& collection)
{
    ClearSceneData();
    InitDefaultTransitions();

    OBSDataArrayAutoRelease sources = obs_data_get_array(data, "sources");
    OBSDataArrayAutoRelease groups = obs_data_get_array(data, "groups");
    OBSDataArrayAutoRelease transitions = obs_data_get_array(data, "transitions");
    OBSDataArrayAutoRelease canvases = obs_data_get_array(data, "canvases");
    const char* current = obs_data_get_string(data, "current_scene");
    const std::string currentName = current ? current : "";

    if (canvases)
        extraCanvases_ = OBS::Canvas::LoadCanvases(canvases);

    // Save() stores groups apart from the other sources. They are joined again here so that
    // obs_load_sources gets them in one call and scenes can find the groups they contain.
    if (groups) {
        if (sources) {
            const size_t n = obs_data_array_count(groups);
            for (size_t i = 0; i < n; ++i) {
                OBSDataAutoRelease item = obs_data_array_item(groups, i);
                obs_data_array_push_back(sources, item);
            }
        } else {
            sources = obs_data_array_create();
            obs_data_array_push_back_array(sources, groups);
        }
    }

    int width = 0;
    int height = 0;
    if (OBSDataAutoRelease resolution = obs_data_get_obj(data, "resolution")) {
        width = static_cast<int>(obs_data_get_int(resolution, "x"));
        height = static_cast<int>(obs_data_get_int(resolution, "y"));
        // Zero and negative sizes count as not set. With x = 1920 and y = 0 the collection gets
        // 1920 by 0, and migrationBaseSize_ below stays empty because it needs both values.
        width = width < 1 ? 0 : width;
        height = height < 1 ? 0 : height;
    }
    collection.setMigrationResolution(OBS::Rect(width, height));
    // The argument may be a copy from GetSceneCollectionByName(). Writing it back gives the cache
    // entry, which later saves use, the resolution just set.
    sceneCollectionCache_.insert_or_assign(collection.getName(), collection);

    // obs_load_sources drops its own references when it ends. The callback stores an OBSSource for
    // each source, and these references in collectionSources_ keep them alive.
    if (sources)
        obs_load_sources(
            sources,
            [](void* param, obs_source_t* source) {
                static_cast<std::vector<OBSSource>*>(param)->emplace_back(source);
            },
            &collectionSources_);
    if (transitions)
        LoadTransitions(transitions, nullptr, nullptr);

    // Needed before SetCurrentScene(), because ClearSceneData() emptied channel 0 and
    // TransitionToScene() does nothing if no transition is there.
    SetTransition(OBSSource(defaultFadeTransition_));

    OBSSourceAutoRelease scene = obs_get_source_by_name(currentName.c_str());
    // The lookup by name covers other sources as well as scenes, so a match that is not a scene is
    // refused too. The first scene that libobs lists is used instead.
    if (!scene || !obs_source_is_scene(scene)) {
        obs_source_t* first = nullptr;
        obs_enum_scenes(
            [](void* param, obs_source_t* source) {
                *static_cast<obs_source_t**>(param) = obs_source_get_ref(source);
                // Returning false ends the enumeration after one scene. The reference taken above
                // passes to the auto-release variable scene; with no scenes at all, first stays
                // null.
                return false;
            },
            &first);
        scene = first;
    }
    SetCurrentScene(OBSSource(scene.Get()), true);

    config_set_string(userConfig_, "Basic", "SceneCollection", collection.getName().c_str());
    config_set_string(userConfig_, "Basic", "SceneCollectionFile", collection.getFileName().c_str());
    if (width != 0 && height != 0)
        migrationBaseSize_ = std::make_pair(width, height);

    obs_data_release(data);
    --savingBlockDepth_;
}

// The caller owns the returned array. Each item is released at the end of its callback, as the
// array holds its own reference.
obs_data_array_t* VnOBSApp::SaveSceneListOrder()
{
    obs_data_array_t* order = obs_data_array_create();
    // The names of the scenes that exist, in libobs' order.
    obs_enum_scenes(
        [](void* param, obs_source_t* source) {
            OBSDataAutoRelease item = obs_data_create();
            obs_data_set_string(item, "name", obs_source_get_name(source));
            obs_data_array_push_back(static_cast<obs_data_array_t*>(param), item);
            return true;
        },
        order);
    return order;
}

// Writes the current state to the collection's file. The stored name comes from the config, not
// from the argument, so the argument must be the current collection, as it is in
// SaveProjectDeferred().
void VnOBSApp::Save(OBS::SceneCollection& collection)
{
    // This OBSScene holds a reference to the end of the method, which keeps sceneSource and the
    // sceneName text valid. With no current scene, empty names are stored.
    OBSScene scene = GetCurrentScene();
    obs_source_t* sceneSource = scene ? obs_scene_get_source(scene) : nullptr;
    const char* sceneName = sceneSource ? obs_source_get_name(sceneSource) : "";
    const char* collectionName = config_get_string(userConfig_, "Basic", "SceneCollection");

    OBSDataAutoRelease data = obs_data_create();
    obs_data_set_string(data, "current_scene", sceneName ? sceneName : "");
    obs_data_set_string(data, "current_program_scene", sceneName ? sceneName : "");
    OBSDataArrayAutoRelease order = SaveSceneListOrder();
    obs_data_set_array(data, "scene_order", order);
    obs_data_set_string(data, "name", collectionName ? collectionName : "");

    // The filter reads the flag through the pointer during the call, so one variable serves both
    // passes: false collects the ordinary sources, true the groups.
    bool groups = false;
    OBSDataArrayAutoRelease sources = obs_save_sources_filtered(isGroupFilter, &groups);
    groups = true;
    OBSDataArrayAutoRelease groupSources = obs_save_sources_filtered(isGroupFilter, &groups);
    obs_data_set_array(data, "sources", sources);
    obs_data_set_array(data, "groups", groupSources);
    obs_data_set_array(data, "quick_transitions", nullptr);
    obs_data_set_array(data, "transitions", nullptr);
    obs_data_set_array(data, "saved_projectors", nullptr);
    OBSDataArrayAutoRelease canvases = OBS::Canvas::SaveCanvases(extraCanvases_);
    obs_data_set_array(data, "canvases", canvases);

    OBSSourceAutoRelease transition = obs_get_output_source(0);
    obs_data_set_string(data, "current_transition", transition ? obs_source_get_name(transition) : "");
    obs_data_set_int(data, "transition_duration", 300);
    // Written back so that the size survives a load and save cycle; without it the next load would
    // see 0 by 0.
    if (migrationBaseSize_) {
        OBSDataAutoRelease resolution = obs_data_create();
        obs_data_set_int(resolution, "x", migrationBaseSize_->first);
        obs_data_set_int(resolution, "y", migrationBaseSize_->second);
        obs_data_set_obj(data, "resolution", resolution);
    }
    obs_data_set_int(data, "version", collection.getCoordinateMode() == OBS::SceneCoordinateMode::Relative ? 2 : 1);

    const std::string path = collection.getFilePathString();
    // Writes through a "tmp" file and keeps the former file as "bak", the same suffix the loading
    // code asks for as its fallback.
    if (!vn::obs::dataSaveJsonPrettySafe(data, path.c_str(), "tmp", "bak"))
        blog(LOG_ERROR, "Could not save scene data to %s", path.c_str());
}

// Returns a reference into the cache. An empty or unknown name throws std::invalid_argument, the
// type that SaveProjectDeferred() catches and logs.
OBS::SceneCollection& VnOBSApp::GetCurrentSceneCollection()
{
    const char* stored = config_get_string(userConfig_, "Basic", "SceneCollection");
    const std::string name = stored ? stored : "";
    if (name.empty())
        throw std::invalid_argument("No valid scene collection name in configuration Basic->SceneCollection");
    auto it = sceneCollectionCache_.find(name);
    if (it == sceneCollectionCache_.end())
        throw std::invalid_argument("Scene collection not found in collection list: " + name);
    return it->second;
}

// Queues a save for the event loop, so a burst of changes costs one write: after three calls, the
// first SaveProjectDeferred() saves and clears the flag, and the other two return. A request made
// while saving is blocked is dropped, so the code that lifts the block must ask again, as Load()
// does.
void VnOBSApp::SaveProject()
{
    if (savingBlockDepth_ != 0)
        return;
    saveRequested_ = true;
    QMetaObject::invokeMethod(this, "SaveProjectDeferred", Qt::QueuedConnection);
}

void VnOBSApp::SaveProjectDeferred()
{
    // The depth is tested again because ClearSceneData() delivers posted events while saving is
    // blocked. A save queued earlier could run there and write a half-cleared collection.
    if (savingBlockDepth_ != 0 || !saveRequested_)
        return;
    saveRequested_ = false;
    try {
        Save(GetCurrentSceneCollection());
    } catch (const std::invalid_argument& e) {
        blog(LOG_ERROR, "%s", e.what());
    }
}

// ---- scenes and transitions ---------------------------------------------------------

void VnOBSApp::ClearSceneData()
{
    ++savingBlockDepth_;
    // The output channels hold references of their own, so they are emptied first.
    for (uint32_t channel = 0; channel < MAX_CHANNELS; ++channel)
        obs_set_output_source(channel, nullptr);
    auto remove = [](void*, obs_source_t* source) {
        obs_source_remove(source);
        return true;
    };
    obs_enum_scenes(remove, nullptr);
    obs_enum_sources(remove, nullptr);
    // The canvases' scenes are removed while extraCanvases_ still holds the canvases; clearing the
    // list comes after.
    for (OBS::Canvas& canvas : extraCanvases_)
        vn::obs::canvasEnumScenes(canvas.get(), remove, nullptr);
    extraCanvases_.clear();
    collectionSources_.clear();

    // Objects waiting in deleteLater() may still hold source references. Deferred deletes are
    // asked for by type, since a plain sendPostedEvents() can leave them pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Event handlers can release more sources, and destroying sources can post more events. The
    // loop repeats until a wait finds nothing left to destroy.
    do {
        QCoreApplication::sendPostedEvents();
    } while (obs_wait_for_destroy_queue());
    QCoreApplication::sendPostedEvents();

    --savingBlockDepth_;
    blog(LOG_INFO, "All scene data cleared");
    blog(LOG_INFO, "------------------------------------------------");
}

// Creates one private instance of each transition type that has no settings to configure. Private
// sources are not enumerated by libobs, so ClearSceneData() doesn't remove them and Save() doesn't
// store them. If the fade type is not registered, defaultFadeTransition_ stays null and
// SetTransition() then empties channel 0.
void VnOBSApp::InitDefaultTransitions()
{
    std::vector<OBSSource>& list = defaultTransitions();
    list.clear();
    defaultFadeTransition_ = nullptr;
    const char* id = nullptr;
    for (size_t i = 0; obs_enum_transition_types(i, &id); ++i) {
        if (obs_is_source_configurable(id))
            continue;
        const char* name = obs_source_get_display_name(id);
        OBSSourceAutoRelease transition = obs_source_create_private(id, name, nullptr);
        // The list takes its own reference, and the one from creation goes when transition leaves
        // scope.
        list.emplace_back(transition.Get());
        if (strcmp(id, "fade_transition") == 0)
            defaultFadeTransition_ = transition;
    }
}

// Must run before libobs is shut down, as the list itself outlives it. The fade pointer is reset
// together with the list that keeps its target alive.
void VnOBSApp::releaseDefaultTransitions()
{
    defaultFadeTransition_ = nullptr;
    defaultTransitions().clear();
}

size_t VnOBSApp::defaultTransitionCount() const
{
    return defaultTransitions().size();
}

// Puts a transition on channel 0. When one is already there, the swap calls carry its current
// scene over, so the picture doesn't drop out. A null transition empties the channel.
void VnOBSApp::SetTransition(OBSSource transition)
{
    OBSSourceAutoRelease old = obs_get_output_source(0);
    if (old && transition) {
        obs_transition_swap_begin(transition, old);
        obs_set_output_source(0, transition);
        obs_transition_swap_end(transition, old);
    } else {
        obs_set_output_source(0, transition);
    }
}

void VnOBSApp::SetCurrentScene(obs_scene_t* scene, bool force)
{
    SetCurrentScene(OBSSource(obs_scene_get_source(scene)), force);
}

void VnOBSApp::SetCurrentScene(OBSSource scene, bool force)
{
    TransitionToScene(scene, force);
    obs_scene_t* s = obs_scene_from_source(scene);
    if (!s)
        qCritical() << "obs_scene_from_source failed";
    // A source that is not a scene leaves currentScene_ null, so GetCurrentScene() then returns an
    // empty OBSScene.
    currentScene_.exchange(s);
    if (scene)
        blog(LOG_INFO, "%s to scene '%s'", force || savingBlockDepth_ != 0 ? "Switched" : "User switched",
             obs_source_get_name(scene));
}

void VnOBSApp::TransitionToScene(OBSSource scene, bool force, bool, int, bool, bool)
{
    if (!obs_scene_from_source(scene))
        return;
    OBSSourceAutoRelease transition = obs_get_output_source(0);
    // obs_transition_set shows the scene at once, without an animation.
    if (transition && force)
        obs_transition_set(transition, scene);
}

OBSScene VnOBSApp::GetCurrentScene()
{
    return OBSScene(currentScene_.load());
}

// Follows the same order as LoadData(): clear, transitions, fade on the output, then the scene. It
// raises the save block itself, so it can be called with or without an outer one.
void VnOBSApp::CreateDefaultScene(bool)
{
    ++savingBlockDepth_;
    ClearSceneData();
    InitDefaultTransitions();
    SetTransition(OBSSource(defaultFadeTransition_));
    obs_scene_t* scene = obs_scene_create("Basic.Scene");
    // The list must take its reference before the release below drops the one from
    // obs_scene_create, or the new scene would lose its owner.
    collectionSources_.emplace_back(obs_scene_get_source(scene));
    SetCurrentScene(scene, true);
    --savingBlockDepth_;
    obs_scene_release(scene);
}

// Creates a private source for each saved transition. The callback gets a borrowed pointer that is
// released at the end of the round, so it must take its own reference to keep the source. Entries
// that libobs can't create are skipped.
void VnOBSApp::LoadTransitions(obs_data_array_t* transitions, void (*callback)(void*, obs_source_t*), void* param)
{
    const size_t count = obs_data_array_count(transitions);
    for (size_t i = 0; i < count; ++i) {
        OBSDataAutoRelease item = obs_data_array_item(transitions, i);
        const char* name = obs_data_get_string(item, "name");
        const char* id = obs_data_get_string(item, "id");
        OBSDataAutoRelease settings = obs_data_get_obj(item, "settings");
        OBSSourceAutoRelease source = obs_source_create_private(id, name, settings);
        if (source && callback)
            callback(param, source);
    }
}
