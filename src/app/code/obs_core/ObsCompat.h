#pragma once

// The one place that gives the newer libobs calls their meaning on libobs 29.

#include <obs.h>
#include <string>

namespace vn::obs {

// A source's own UUID, kept in its private settings so that it is saved with the scene
// collection and found again after a reload. Made on first use; empty for null.
std::string sourceUuid(obs_source_t* source);
// New reference to the live source (input, scene or transition) with that UUID, or null.
obs_source_t* sourceByUuid(const std::string& uuid);

// The latest version of an input type, or null when no loaded module registered it
// (libobs 29 asserts on an unknown id).
const char* latestInputTypeId(const char* unversionedId);

// The item transform without the fields libobs 29 lacks (crop to bounds).
inline void sceneItemGetInfo2(obs_sceneitem_t* item, obs_transform_info* info)
{
    obs_sceneitem_get_info(item, info);
}
inline void sceneItemSetInfo2(obs_sceneitem_t* item, const obs_transform_info* info)
{
    obs_sceneitem_set_info(item, info);
}

// libobs 29 has only the main canvas: no extra canvas can exist, load or save.
struct Canvas29;
inline Canvas29* canvasLoad(obs_data_t*)
{
    return nullptr;
}
inline obs_data_t* canvasSave(Canvas29*)
{
    return nullptr;
}
inline void canvasRemoveAndRelease(Canvas29*) {}
inline void canvasEnumScenes(Canvas29*, bool (*)(void*, obs_source_t*), void*) {}

// Pretty-printed safe write of a JSON file (libobs 29 writes it compact).
inline bool dataSaveJsonPrettySafe(obs_data_t* data, const char* file, const char* tempExt, const char* backupExt)
{
    return obs_data_save_json_safe(data, file, tempExt, backupExt);
}

// libobs 29 has no P216 and P416 formats: those names fall back like unknown ones.
inline constexpr video_format kVideoFormatP216 = VIDEO_FORMAT_BGRA;
inline constexpr video_format kVideoFormatP416 = VIDEO_FORMAT_BGRA;

// The post-render hook: libobs 29 has no main-rendered callback, so a tick callback (once
// per video frame, on the graphics thread) stands in for it.
void addMainRenderedCallback(void (*callback)(void* param), void* param);
void removeMainRenderedCallback(void (*callback)(void* param), void* param);

// Graphics module name on this platform.
inline constexpr const char* kGraphicsModule = "libobs-opengl";

}  // namespace vn::obs
