// Folders, settings files and profiles of the OBS frontend.
#include "ObsFrontendUtil.h"
#include "VnOBSApp.h"

#include <filesystem>
#include <stdexcept>
#include <util/bmem.h>
#include <util/platform.h>
#include <util/profiler.hpp>
#include <util/util.hpp>

namespace fs = std::filesystem;

namespace {

fs::path u8(const std::string& s)
{
    return fs::path(s);
}

// An empty result stands for a path that could not be had; migrateLegacyConfig() tests for it
// before it touches the disk.
std::string configBasePath()
{
    char path[512];
    if (GetAppConfigPath(path, sizeof(path), nullptr) <= 0)
        return {};
    return path;
}

// Copies one folder level into another; "logs" and "crashes" stay behind. Folder links
// are not followed, so a link loop cannot recurse.
void copyLegacyFolder(const fs::path& from, const fs::path& to)
{
    // This call and the iterator are the throwing forms, so the first failure at any depth leaves
    // the whole recursion and reaches the catch in migrateLegacyConfig().
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            // The names are compared at every level, not just the top one. is_directory() follows
            // links, so a linked folder gets this far and needs the is_symlink() test to be left
            // out.
            if (name == "logs" || name == "crashes" || entry.is_symlink())
                continue;
            copyLegacyFolder(entry.path(), to / entry.path().filename());
        } else {
            // Without overwrite_existing, a file already in the target would count as an error and
            // end the whole migration.
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
}

// Copies the legacy folder only while the present one has no global.ini and the legacy one has. It
// must run before InitGlobalConfig(), whose CONFIG_OPEN_ALWAYS creates global.ini: from then on
// this test finds the file and the legacy settings would never be taken over.
void migrateLegacyConfig()
{
    const std::string base = configBasePath();
    // The string belongs to the caller and may be null. It is copied into legacyPath first, then
    // released with bfree(), which accepts null.
    char* legacy = os_get_config_path_ptr("VANTREL-STUDIO");
    const std::string legacyPath = legacy ? legacy : "";
    bfree(legacy);
    // With an error code, a path that cannot be probed counts as missing instead of throwing out
    // of start-up.
    std::error_code ec;
    if (base.empty() || legacyPath.empty() || fs::exists(u8(base) / "global.ini", ec) ||
        !fs::exists(u8(legacyPath) / "global.ini", ec))
        return;
    blog(LOG_INFO, "Migrating legacy OBS config: %s -> %s", legacyPath.c_str(), base.c_str());
    // A failed copy is logged and start-up goes on with whatever has arrived so far, since the
    // settings that are missing fall back to defaults.
    try {
        copyLegacyFolder(u8(legacyPath), u8(base));
    } catch (const fs::filesystem_error& e) {
        blog(LOG_WARNING, "Legacy OBS config migration failed: %s", e.what());
        return;
    }
    blog(LOG_INFO, "Legacy OBS config migration finished");
}

// Makes one folder: `name` under the config path or, when `name` is null, the log folder. Either
// failure throws, and AppInit() lets it pass to its own caller.
void makeDirectory(const char* name)
{
    char path[512];
    const int len = name ? GetAppConfigPath(path, sizeof(path), name) : GetAppLogPath(path, sizeof(path), nullptr);
    if (len <= 0)
        throw ObsMessageError{"Failed to create required user directories"};
    // An existing folder has a result of its own, different from MKDIR_ERROR, so every start after
    // the first passes here.
    if (os_mkdirs(path) == MKDIR_ERROR) {
        OBSErrorBox("Failed to create directory %s", path);
        throw ObsMessageError{"Failed to create required user directories"};
    }
}

// A migration's target folder, made when it is missing; false when it was there already
// (nothing to migrate) or cannot be made (logged after `failText`).
bool makeMigrationTarget(const fs::path& target, const char* failText)
{
    std::error_code ec;
    // The target folder doubles as the mark that this migration has run. For that reason AppInit()
    // calls the migrations before it creates the same folders itself; the other way round nothing
    // would ever be migrated.
    if (fs::exists(target, ec))
        return false;
    // create_directories() also returns false when there was nothing to create, so only false
    // together with a set error code is a failure.
    if (!fs::create_directories(target, ec) && ec) {
        blog(LOG_ERROR, "%s\n%s", failText, ec.message().c_str());
        return false;
    }
    return true;
}

// Gathers the loose files of "basic" into a profile folder named "Untitled", the name AppInit()
// gives as the default profile. The files are copied, so the originals stay where they were.
void migrateBasicProfile(const fs::path& configBase, const fs::path& profilesLocation)
{
    const fs::path basic = configBase / "basic";
    const fs::path target = profilesLocation / "basic/profiles";
    if (!makeMigrationTarget(target, "Failed to create profiles directory for migration from basic profile"))
        return;
    std::error_code ec;
    const fs::path untitled = target / "Untitled";
    // If the folder cannot be opened, the iterator equals the end and the loop does nothing.
    for (const fs::directory_entry& entry : fs::directory_iterator(basic, ec)) {
        // Skipping folders also keeps the target out of its own copy: when both locations are the
        // same, basic/profiles lies inside the folder being read. scenes.json is left for
        // migrateBasicSceneCollection().
        if (entry.is_directory() || entry.path().filename() == "scenes.json")
            continue;
        // The profile folder is made at the first file, so a "basic" without loose files yields no
        // "Untitled" profile.
        if (!fs::exists(untitled) && !fs::create_directory(untitled, ec) && ec) {
            blog(LOG_ERROR, "Failed to create profile directory for 'Untitled'\n%s", ec.message().c_str());
            return;
        }
        fs::copy_file(entry.path(), untitled / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            blog(LOG_ERROR, "Failed to copy basic profile file '%s' to new profile 'Untitled'\n%s",
                 entry.path().filename().string().c_str(), ec.message().c_str());
            return;
        }
    }
}

void migrateBasicSceneCollection(const fs::path& configBase, const fs::path& collectionsLocation)
{
    const fs::path target = collectionsLocation / "basic/scenes";
    if (!makeMigrationTarget(target,
                             "Failed to create scene collection directory for migration from basic scene collection"))
        return;
    std::error_code ec;
    const fs::path old = configBase / "basic/scenes.json";
    // The target folder exists by now, so a configuration without scenes.json ends up with an
    // empty scenes folder and is not looked at again.
    if (!fs::exists(old, ec))
        return;
    // Here the file is moved, not copied as the profile files are. A rename cannot cross file
    // systems; if the collections are kept on another one, the error is logged and the file stays
    // in place.
    fs::rename(old, target / "Untitled.json", ec);
    if (ec)
        blog(LOG_ERROR, "Failed to rename basic scene collection file:\n%s", ec.message().c_str());
}

}  // namespace

// Prepares everything the later start-up steps read from disk. The order matters: legacy files
// first, then the base folders, then global.ini, which yields the three locations, then the
// migrations and folders that lie under those locations. A folder or settings failure leaves as
// ObsMessageError.
void VnOBSApp::AppInit()
{
    ProfileScope("OBSApp::AppInit");
    migrateLegacyConfig();
    makeDirectory("basic");
    makeDirectory(nullptr);
    if (!InitGlobalConfig())
        throw ObsMessageError{"Failed to initialize global config"};

    // Defaults live in memory and answer only when the file has no value of its own, so they have
    // to be set again after each opening of user.ini.
    config_set_default_string(userConfig_, "Basic", "Profile", "Untitled");
    config_set_default_string(userConfig_, "Basic", "ProfileDir", "Untitled");
    config_set_default_string(userConfig_, "Basic", "SceneCollection", "Untitled");
    config_set_default_string(userConfig_, "Basic", "SceneCollectionFile", "Untitled");
    config_set_default_bool(userConfig_, "Basic", "ConfigOnNewProfile", true);
    const char* profile = config_get_string(userConfig_, "Basic", "Profile");
    // An empty value that is really stored hides the default, so it is replaced here. Name and
    // folder are set together, so that they keep naming the same profile.
    if (!profile || !*profile) {
        config_set_string(userConfig_, "Basic", "Profile", "Untitled");
        config_set_string(userConfig_, "Basic", "ProfileDir", "Untitled");
    }
    const char* collection = config_get_string(userConfig_, "Basic", "SceneCollection");
    if (!collection || !*collection) {
        config_set_string(userConfig_, "Basic", "SceneCollection", "Untitled");
        config_set_string(userConfig_, "Basic", "SceneCollectionFile", "Untitled");
    }

    // The old single-profile layout is looked for under the config path, while its files go to the
    // configured locations, which may be elsewhere.
    const fs::path base = u8(configBasePath());
    std::error_code ec;
    if (fs::exists(base / "basic", ec)) {
        migrateBasicProfile(base, profilesLocation_);
        migrateBasicSceneCollection(base, sceneCollectionsLocation_);
    }

    const fs::path profiles = profilesLocation_ / "basic/profiles";
    const fs::path scenes = sceneCollectionsLocation_ / "basic/scenes";
    // Usually the migration has made this folder already. It is still missing when there was no
    // "basic" folder or when the migration could not create it; in that second case the failure
    // now ends start-up.
    if (!fs::exists(profiles, ec)) {
        fs::create_directories(profiles, ec);
        if (ec) {
            blog(LOG_ERROR, "Failed to create user profile directory '%s'\n%s", profiles.string().c_str(),
                 ec.message().c_str());
            throw ObsMessageError{"Failed to create profile directories"};
        }
    }
    if (!fs::exists(scenes, ec)) {
        fs::create_directories(scenes, ec);
        if (ec) {
            blog(LOG_ERROR, "Failed to create user scene collection directory '%s'\n%s", scenes.string().c_str(),
                 ec.message().c_str());
            throw ObsMessageError{"Failed to create profile directories"};
        }
    }
}

// Opens global.ini, works out the three locations from it and then opens user.ini, which lies in
// the first of them. False means that one of the two files could not be opened or that there is no
// config path.
bool VnOBSApp::InitGlobalConfig()
{
    char path[512];
    if (GetAppConfigPath(path, sizeof(path), "global.ini") <= 0)
        return false;
    // config_close() accepts null, so the first call and a repeated one take the same way.
    // Clearing the member keeps it from pointing at a closed config if a return below is taken.
    config_close(globalConfig_);
    globalConfig_ = nullptr;
    // The check has to come before libobs reads the file. If the file has been set aside,
    // CONFIG_OPEN_ALWAYS starts a new one.
    vn::obs::checkFileForLibobs(path);
    const int code = config_open(&globalConfig_, path, CONFIG_OPEN_ALWAYS);
    if (code != CONFIG_SUCCESS) {
        OBSErrorBox("Failed to open global.ini: %d", code);
        return false;
    }
    (void)config_get_uint(globalConfig_, "General", "LastVersion");
    InitGlobalConfigDefaults();
    // The lookup below falls back on these defaults, so they must be in place first.
    InitGlobalLocationDefaults();

    // A stored location counts only while it exists. With Profiles on a drive that is not mounted,
    // the default folder is used for this run; the stored value is left alone and counts again
    // once the folder is back. The fallback asks for the default explicitly, as
    // config_get_string() would return the stored value again.
    auto location = [this](const char* key) {
        const char* value = config_get_string(globalConfig_, "Locations", key);
        std::error_code ec;
        if (value && *value && fs::exists(u8(value), ec))
            return u8(value);
        const char* def = config_get_default_string(globalConfig_, "Locations", key);
        return u8(def ? def : "");
    };
    configLocation_ = location("Configuration");
    sceneCollectionsLocation_ = location("SceneCollections");
    profilesLocation_ = location("Profiles");
    return InitUserConfig(configLocation_);
}

// Values set as defaults are not written to the file. They belong to the open config object, so
// this has to follow each config_open() of global.ini.
void VnOBSApp::InitGlobalConfigDefaults()
{
    config_set_default_uint(globalConfig_, "General", "MaxLogs", 10);
    config_set_default_int(globalConfig_, "General", "InfoIncrement", -1);
    config_set_default_string(globalConfig_, "General", "ProcessPriority", "Normal");
    config_set_default_bool(globalConfig_, "General", "EnableAutoUpdates", true);
    config_set_default_bool(globalConfig_, "General", "BrowserHWAccel", true);
    config_set_default_string(globalConfig_, "Video", "Renderer", "OpenGL");
    config_set_default_bool(globalConfig_, "Video", "DisableOSXVSync", true);
    config_set_default_bool(globalConfig_, "Video", "ResetOSXVSyncOnExit", true);
}

bool VnOBSApp::InitGlobalLocationDefaults()
{
    char path[512];
    if (GetAppConfigPath(path, sizeof(path), nullptr) <= 0) {
        OBSErrorBox("Unable to get global configuration path.");
        return false;
    }
    // All three locations may share one folder without clashing: user.ini lies directly in it,
    // profiles under basic/profiles and collections under basic/scenes.
    config_set_default_string(globalConfig_, "Locations", "Configuration", path);
    config_set_default_string(globalConfig_, "Locations", "SceneCollections", path);
    config_set_default_string(globalConfig_, "Locations", "Profiles", path);
    return true;
}

// Opens user.ini in `location` and makes it the current user config. A config_t* or a string
// obtained from the previous one is no longer valid afterwards.
bool VnOBSApp::InitUserConfig(const fs::path& location, int64_t)
{
    const std::string path = location.string() + "/user.ini";
    config_close(userConfig_);
    userConfig_ = nullptr;
    vn::obs::checkFileForLibobs(path);
    // ActivateProfile() saves user.ini through this path, so it has to name the same file that
    // userConfig_ was opened from.
    userConfigPath_ = path;
    const int code = config_open(&userConfig_, path.c_str(), CONFIG_OPEN_ALWAYS);
    if (code != CONFIG_SUCCESS) {
        OBSErrorBox("Failed to open user.ini: %d", code);
        return false;
    }
    InitUserConfigDefaults();
    return true;
}

void VnOBSApp::InitUserConfigDefaults()
{
    config_set_default_bool(userConfig_, "General", "ConfirmOnExit", true);
    config_set_default_string(userConfig_, "General", "HotkeyFocusType", "NeverDisableHotkeys");
    // These options start switched on and the next group off. An option found in neither list and
    // not stored in the file reads as false.
    for (const char* key :
         {"PreviewEnabled", "SceneDuplicationMode", "SwapScenesMode", "SnappingEnabled", "ScreenSnapping",
          "SourceSnapping", "SpacingHelpersEnabled", "SysTrayEnabled", "ShowTransitions", "ShowListboxToolbars",
          "ShowStatusBar", "ShowSourceIcons", "ShowContextToolbars", "StudioModeLabels", "MultiviewMouseSwitch",
          "MultiviewDrawNames", "MultiviewDrawAreas", "MediaControlsCountdownTimer"})
        config_set_default_bool(userConfig_, "BasicWindow", key, true);
    for (const char* key :
         {"PreviewProgramMode", "CenterSnapping", "RecordWhenStreaming", "KeepRecordingWhenStreamStops",
          "SysTrayWhenStarted", "SaveProjectors", "VerticalVolControl"})
        config_set_default_bool(userConfig_, "BasicWindow", key, false);
    config_set_default_double(userConfig_, "BasicWindow", "SnapDistance", 10.0);
    config_set_default_int(userConfig_, "Appearance", "FontScale", 10);
    config_set_default_int(userConfig_, "Appearance", "Density", 1);
}

// With false nothing happens and the cached list stays as the last scan left it.
void VnOBSApp::RefreshProfiles(bool refreshCache)
{
    if (refreshCache)
        RefreshProfileCache();
}

// Rebuilds the profile list from the folders on disk. Replacing the map ends the life of its
// entries, so references returned by CreateProfile() must not be kept across a call. When the
// profiles folder is missing, the previous list remains.
void VnOBSApp::RefreshProfileCache()
{
    const fs::path folder = profilesLocation_ / "basic/profiles/";
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        blog(LOG_WARNING, "Failed to get profiles config path");
        return;
    }
    // The scan fills a local map, and the member changes only once the scan is through.
    std::map<std::string, OBSProfile> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_directory())
            continue;
        const fs::path ini = entry.path() / "basic.ini";
        const std::string dir = entry.path().filename().string();
        // A profile whose file was set aside keeps its folder and starts from the defaults.
        if (!vn::obs::checkFileForLibobs(ini.string())) {
            // The file cannot tell its profile name here, so the folder name serves as both.
            found.try_emplace(dir, OBSProfile{dir, dir, entry.path(), ini});
            continue;
        }
        ConfigFile config;
        // CONFIG_OPEN_EXISTING creates nothing, so a folder that holds no basic.ini does not
        // become a profile just by being scanned.
        if (config.Open(ini.string().c_str(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
            continue;
        // The name in the file wins over the folder's. A folder "My_Show" whose file says "My
        // Show" is listed as "My Show", with "My_Show" kept as directoryName.
        const char* name = config_get_string(config, "General", "Name");
        const std::string profileName = name ? name : dir;
        // When two folders carry the same profile name, the one read first is kept. Directory
        // order is unspecified, so which one that is cannot be relied on.
        found.try_emplace(profileName, OBSProfile{profileName, dir, entry.path(), ini});
    }
    profiles_ = std::move(found);
}

// Searches only the cached list, not the disk. The result is a copy and stays usable after the
// cache is rebuilt.
std::optional<OBSProfile> VnOBSApp::GetProfileByName(const std::string& name) const
{
    auto it = profiles_.find(name);
    if (it == profiles_.end())
        return std::nullopt;
    return it->second;
}

// Opens the profile named in user.ini and creates it when the scan does not find it. AppInit()
// must have run, as it opens user.ini and makes the profiles folder.
bool VnOBSApp::InitBasicConfig()
{
    RefreshProfileCache();
    const char* profile = config_get_string(userConfig_, "Basic", "Profile");
    const std::string name = profile ? profile : "";
    try {
        // CreateProfile() also throws std::invalid_argument, which derives from std::logic_error,
        // so the one handler covers a refused name, a folder that cannot be made and a file that
        // cannot be opened.
        if (auto found = GetProfileByName(name))
            ActivateProfile(*found, false);
        else
            ActivateProfile(CreateProfile(name), false);
    } catch (const std::logic_error&) {
        qCritical("Failed to open basic.ini");
        return false;
    }
    return true;
}

// Makes the folder and the cache entry but no basic.ini; that file appears when ActivateProfile()
// opens it. The returned reference points into profiles_ and lasts until the next
// RefreshProfileCache().
const OBSProfile& VnOBSApp::CreateProfile(const std::string& name)
{
    if (profiles_.count(name))
        throw std::invalid_argument("Profile already exists: " + name);
    std::string folder;
    if (!GetFileSafeName(name.c_str(), folder))
        throw std::invalid_argument("Failed to create safe directory for new profile: " + name);
    // Different profile names can lead to the same file-safe name, so the path is moved on to an
    // unused one. The folder may therefore differ from the profile's name, which is why
    // directoryName is read back from the final path.
    std::string path = profilesLocation_.string() + "/basic/profiles/" + folder;
    GetClosestUnusedFileName(path, nullptr);
    std::error_code ec;
    // create_directory() makes one level only and relies on basic/profiles being there.
    fs::create_directory(u8(path), ec);
    if (ec)
        throw std::logic_error("Failed to create directory for new profile: " + path);
    const fs::path dir = u8(path);
    auto [it, inserted] =
        profiles_.try_emplace(name, OBSProfile{name, dir.filename().string(), dir, dir / "basic.ini"});
    return it->second;
}

// Switches to the given profile: opens its file, saves and closes the previous one, records the
// choice in user.ini and completes the new config with defaults. A config_t* taken from
// basicConfig() earlier is invalid afterwards.
void VnOBSApp::ActivateProfile(const OBSProfile& profileIn, bool)
{
    // The argument may be an entry of profiles_, so a copy makes the rest independent of that map.
    const OBSProfile profile = profileIn;
    config_t* config = nullptr;
    const std::string file = profile.profileFile.string();
    vn::obs::checkFileForLibobs(file);
    // The file is opened into a local pointer, so if this throws, the previous profile is still
    // open and current.
    if (config_open(&config, file.c_str(), CONFIG_OPEN_ALWAYS) != CONFIG_SUCCESS)
        throw std::logic_error("failed to open configuration file of new profile: " + file);
    config_set_string(config, "General", "Name", profile.name.c_str());
    // Saving at once puts the name on disk, where RefreshProfileCache() looks for it; otherwise
    // the next scan would list the profile under its folder name.
    vn::obs::saveConfigFile(config, file);
    // Closing discards what has not been saved, so the old profile is written first. At the first
    // activation there is none.
    if (basicConfig_)
        vn::obs::saveConfigFile(basicConfig_, basicConfigPath_);
    config_close(basicConfig_);
    basicConfig_ = config;
    basicConfigPath_ = file;
    config_set_string(userConfig_, "Basic", "Profile", profile.name.c_str());
    config_set_string(userConfig_, "Basic", "ProfileDir", profile.directoryName.c_str());
    // InitBasicConfig() reads this choice at the next start.
    vn::obs::saveConfigFile(userConfig_, userConfigPath_);
    // This works on basicConfig_ and may save it to basicConfigPath_, so both must already belong
    // to the new profile.
    InitBasicConfigDefaults();
}

// Brings old keys of the open profile up to date, sets the defaults and derives the canvas and
// output sizes from the screen. Without a screen size it returns false before it has changed
// anything.
bool VnOBSApp::InitBasicConfigDefaults()
{
    const std::optional<QSize> screen = screenSize_ ? screenSize_() : std::nullopt;
    if (!screen) {
        OBSErrorBox("There appears to be no monitors.  Er, this technically shouldn't be possible.");
        return false;
    }
    const uint32_t cx = static_cast<uint32_t>(screen->width());
    const uint32_t cy = static_cast<uint32_t>(screen->height());
    const bool oldDefaults = config_get_bool(userConfig_, "General", "Pre19Defaults");
    config_t* c = basicConfig_;
    bool changed = false;

    // A track number becomes a bit mask with one bit per track: track 3 gives 1 << 2 = 4. The flag
    // set with it keeps the conversion from running again over a mask changed later.
    if (config_has_user_value(c, "AdvOut", "FFAudioTrack") && !config_has_user_value(c, "AdvOut", "Pre22.1Settings")) {
        // Tracks are 1 to 6; another number takes track 1.
        int64_t track = config_get_int(c, "AdvOut", "FFAudioTrack");
        if (track < 1 || track > 6)
            track = 1;
        config_set_int(c, "AdvOut", "FFAudioMixes", int64_t(1) << (track - 1));
        config_set_bool(c, "AdvOut", "Pre22.1Settings", true);
        changed = true;
    }
    // Same conversion for the recording track: index 3 gives mask 4. Here the presence of
    // RecTracks is what prevents a second run, and the old key is removed.
    if (config_has_user_value(c, "AdvOut", "RecTrackIndex") && !config_has_user_value(c, "AdvOut", "RecTracks")) {
        uint64_t index = config_get_uint(c, "AdvOut", "RecTrackIndex");
        if (index < 1 || index > 6)
            index = 1;
        config_set_uint(c, "AdvOut", "RecTracks", uint64_t(1) << (index - 1));
        config_remove_value(c, "AdvOut", "RecTrackIndex");
        changed = true;
    }
    if (config_get_bool(userConfig_, "General", "Pre24.1Defaults") &&
        !config_has_user_value(c, "Twitch", "AddonChoice")) {
        config_set_int(c, "Twitch", "AddonChoice", 3);
        changed = true;
    }
    if (config_has_user_value(c, "SimpleOutput", "EnforceBitrate") &&
        !config_has_user_value(c, "Stream1", "IgnoreRecommended") &&
        !config_has_user_value(c, "Stream1", "MovedOldEnforce")) {
        // The meaning is reversed in the new key: EnforceBitrate true becomes IgnoreRecommended
        // false. The old key remains, so MovedOldEnforce records that it has been dealt with.
        const bool enforce = config_get_bool(c, "SimpleOutput", "EnforceBitrate");
        config_set_bool(c, "Stream1", "IgnoreRecommended", !enforce);
        config_set_bool(c, "Stream1", "MovedOldEnforce", true);
        changed = true;
    }
    // Only a stored delay is corrected. The cast also catches a negative number that was saved as
    // unsigned: 4294967295 becomes -1 and is replaced by 1.
    if (config_has_user_value(c, "Output", "RetryDelay") &&
        static_cast<int32_t>(config_get_int(c, "Output", "RetryDelay")) < 1) {
        config_set_uint(c, "Output", "RetryDelay", 1);
        changed = true;
    }
    // RecFormat2 takes over from RecFormat. A lone RecFormat "ts" is stored as RecFormat2
    // "mpegts", and "mp4" is carried over unchanged. An existing RecFormat2 is read in preference,
    // and once it holds a new name nothing is written again.
    for (const char* section : {"AdvOut", "SimpleOutput"}) {
        const bool has2 = config_has_user_value(c, section, "RecFormat2");
        if (!has2 && !config_has_user_value(c, section, "RecFormat"))
            continue;
        const char* cur = config_get_string(c, section, has2 ? "RecFormat2" : "RecFormat");
        const std::string format = cur ? cur : "";
        const std::string mapped = format == "ts"     ? "mpegts"
                                   : format == "m3u8" ? "hls"
                                   : format == "fmp4" ? "fragmented_mp4"
                                   : format == "fmov" ? "fragmented_mov"
                                                      : format;
        if (mapped != format || !has2) {
            config_set_string(c, section, "RecFormat2", mapped.c_str());
            changed = true;
        }
    }
    // A filter that was chosen is kept; one is filled in only where rescaling is on and none is
    // stored.
    if (config_get_bool(c, "AdvOut", "Rescale") && !config_has_user_value(c, "AdvOut", "RescaleFilter"))
        config_set_int(c, "AdvOut", "RescaleFilter", 3);
    if (config_get_bool(c, "AdvOut", "RecRescale") && !config_has_user_value(c, "AdvOut", "RecRescaleFilter"))
        config_set_int(c, "AdvOut", "RecRescaleFilter", 3);
    if (changed)
        vn::obs::saveConfigFile(c, basicConfigPath_);

    config_set_default_string(c, "Output", "Mode", "Simple");
    config_set_default_string(c, "Output", "FilenameFormatting", "%CCYY-%MM-%DD %hh-%mm-%ss");
    config_set_default_bool(c, "Output", "DelayEnable", false);
    config_set_default_uint(c, "Output", "DelaySec", 20);
    config_set_default_bool(c, "Output", "DelayPreserve", true);
    config_set_default_bool(c, "Output", "Reconnect", true);
    config_set_default_uint(c, "Output", "RetryDelay", 2);
    config_set_default_uint(c, "Output", "MaxRetries", 25);
    config_set_default_string(c, "Output", "BindIP", "default");
    config_set_default_string(c, "Output", "IPFamily", "IPv4+IPv6");
    config_set_default_bool(c, "Output", "NewSocketLoopEnable", false);
    config_set_default_bool(c, "Output", "LowLatencyEnable", false);

    config_set_default_bool(c, "Stream1", "IgnoreRecommended", false);
    config_set_default_bool(c, "Stream1", "EnableMultitrackVideo", false);
    config_set_default_bool(c, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto", true);
    config_set_default_bool(c, "Stream1", "MultitrackVideoMaximumVideoTracksAuto", true);

    config_set_default_uint(c, "SimpleOutput", "VBitrate", 2500);
    config_set_default_uint(c, "SimpleOutput", "ABitrate", 160);
    config_set_default_bool(c, "SimpleOutput", "UseAdvanced", false);
    config_set_default_string(c, "SimpleOutput", "Preset", "veryfast");
    config_set_default_string(c, "SimpleOutput", "NVENCPreset2", "p5");
    config_set_default_string(c, "SimpleOutput", "RecQuality", "Stream");
    config_set_default_bool(c, "SimpleOutput", "RecRB", false);
    config_set_default_int(c, "SimpleOutput", "RecRBTime", 20);
    config_set_default_int(c, "SimpleOutput", "RecRBSize", 512);
    config_set_default_string(c, "SimpleOutput", "RecRBPrefix", "Replay");
    config_set_default_string(c, "SimpleOutput", "StreamAudioEncoder", "aac");
    config_set_default_string(c, "SimpleOutput", "RecAudioEncoder", "aac");
    config_set_default_uint(c, "SimpleOutput", "RecTracks", 1);

    config_set_default_bool(c, "AdvOut", "ApplyServiceSettings", true);
    config_set_default_bool(c, "AdvOut", "UseRescale", false);
    config_set_default_uint(c, "AdvOut", "TrackIndex", 1);
    config_set_default_uint(c, "AdvOut", "VodTrackIndex", 2);
    config_set_default_string(c, "AdvOut", "Encoder", "obs_x264");
    config_set_default_string(c, "AdvOut", "RecType", "Standard");
    config_set_default_bool(c, "AdvOut", "RecUseRescale", false);
    // A bit mask like the one written by the conversion above: 1 means track 1 alone, 3 would mean
    // tracks 1 and 2.
    config_set_default_uint(c, "AdvOut", "RecTracks", 1);
    config_set_default_string(c, "AdvOut", "RecEncoder", "none");
    config_set_default_uint(c, "AdvOut", "FLVTrack", 1);
    config_set_default_uint(c, "AdvOut", "StreamMultiTrackAudioMixes", 1);
    config_set_default_bool(c, "AdvOut", "FFOutputToFile", true);
    config_set_default_string(c, "AdvOut", "FFExtension", "mp4");
    config_set_default_uint(c, "AdvOut", "FFVBitrate", 2500);
    config_set_default_uint(c, "AdvOut", "FFVGOPSize", 250);
    config_set_default_bool(c, "AdvOut", "FFUseRescale", false);
    config_set_default_bool(c, "AdvOut", "FFIgnoreCompat", false);
    config_set_default_uint(c, "AdvOut", "FFABitrate", 160);
    config_set_default_uint(c, "AdvOut", "FFAudioMixes", 1);
    for (const char* key :
         {"Track1Bitrate", "Track2Bitrate", "Track3Bitrate", "Track4Bitrate", "Track5Bitrate", "Track6Bitrate"})
        config_set_default_uint(c, "AdvOut", key, 160);
    config_set_default_uint(c, "AdvOut", "RecSplitFileTime", 15);
    config_set_default_uint(c, "AdvOut", "RecSplitFileSize", 2048);
    config_set_default_bool(c, "AdvOut", "RecRB", false);
    config_set_default_uint(c, "AdvOut", "RecRBTime", 20);
    config_set_default_int(c, "AdvOut", "RecRBSize", 512);

    uint32_t baseX = cx;
    uint32_t baseY = cy;
    // The limit is the pixel count of 1920x1080. A 2560x1440 screen has 3686400 pixels and gets a
    // 1920x1080 canvas, while 1600x1200 with 1920000 keeps its own size. The product is taken in
    // 64 bits so that it cannot overflow.
    if (!oldDefaults && uint64_t(cx) * cy > 2073600) {
        baseX = 1920;
        baseY = 1080;
    }
    config_set_default_uint(c, "Video", "BaseCX", baseX);
    config_set_default_uint(c, "Video", "BaseCY", baseY);
    // If either side is missing, both are written, so a stored width never meets a height from
    // another size. Being stored values, they stay the same when a later start finds a different
    // screen.
    if (!config_has_user_value(c, "Video", "BaseCX") || !config_has_user_value(c, "Video", "BaseCY")) {
        config_set_uint(c, "Video", "BaseCX", baseX);
        config_set_uint(c, "Video", "BaseCY", baseY);
        vn::obs::saveConfigFile(c, basicConfigPath_);
    }

    uint32_t outX = baseX;
    uint32_t outY = baseY;
    if (uint64_t(baseX) * baseY > 921600) {
        // Takes the first factor that brings the picture down to 921600 pixels, the count of
        // 1280x720. For 1920x1080, 1.25 gives 1536x864 and 4/3 gives 1440x810, both too large; 1.5
        // gives 1280x720 and ends the search. Fractions are cut off, so 1366x768 becomes 1092x614.
        // If no factor is enough, the result for 3.0 stands.
        for (double factor : {1.0, 1.25, 4.0 / 3.0, 1.5, 5.0 / 3.0, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0}) {
            outX = static_cast<uint32_t>(baseX / factor);
            outY = static_cast<uint32_t>(baseY / factor);
            if (uint64_t(outX) * outY <= 921600)
                break;
        }
    }
    config_set_default_uint(c, "Video", "OutputCX", outX);
    config_set_default_uint(c, "Video", "OutputCY", outY);
    // Stored as a pair for the same reason as the canvas size.
    if (!config_has_user_value(c, "Video", "OutputCX") || !config_has_user_value(c, "Video", "OutputCY")) {
        config_set_uint(c, "Video", "OutputCX", outX);
        config_set_uint(c, "Video", "OutputCY", outY);
        vn::obs::saveConfigFile(c, basicConfigPath_);
    }

    // The separate rate keys all describe 30 frames per second, the last two as the fraction 30/1,
    // so the default rate is the same whichever of them is read.
    config_set_default_uint(c, "Video", "FPSType", 0);
    config_set_default_string(c, "Video", "FPSCommon", "30");
    config_set_default_uint(c, "Video", "FPSInt", 30);
    config_set_default_uint(c, "Video", "FPSNum", 30);
    config_set_default_uint(c, "Video", "FPSDen", 1);
    config_set_default_string(c, "Video", "ScaleType", "bicubic");
    config_set_default_string(c, "Video", "ColorFormat", "NV12");
    config_set_default_string(c, "Video", "ColorSpace", "709");
    config_set_default_string(c, "Video", "ColorRange", "Partial");
    config_set_default_uint(c, "Video", "SdrWhiteLevel", 300);
    config_set_default_uint(c, "Video", "HdrNominalPeakLevel", 1000);

    config_set_default_string(c, "Audio", "MonitoringDeviceId", "default");
    config_set_default_string(c, "Audio", "MonitoringDeviceName",
                              "Basic.Settings.Advanced.Audio.MonitoringDevice.Default");
    config_set_default_uint(c, "Audio", "SampleRate", 48000);
    config_set_default_string(c, "Audio", "ChannelSetup", "Stereo");
    config_set_default_uint(c, "Audio", "PeakMeterType", 0);
    return true;
}
