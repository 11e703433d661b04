#pragma once

// The camera source the effect tests put on the canvas: the program's asynchronous video
// input type, registered by the test, and a scene where it is the only visible item.

#include "VnOBSApp.h"

#include <obs.h>

namespace vn::test {

inline obs_source_info cameraSourceType()
{
    obs_source_info info{};
    info.id = "vn_video_input";
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_ASYNC_VIDEO | OBS_SOURCE_DO_NOT_DUPLICATE;
    info.get_name = [](void*) { return "VantrelVideoInput"; };
    info.create = [](obs_data_t*, obs_source_t* s) -> void* { return s; };
    info.destroy = [](void*) {};
    return info;
}

// A camera source in `app`'s current scene, the only visible item.
inline obs_source_t* addOnlyCamera(VnOBSApp* app, const char* name)
{
    obs_source_t* s = obs_source_create("vn_video_input", name, nullptr, nullptr);
    OBSScene scene = app->GetCurrentScene();
    obs_scene_enum_items(
        scene,
        [](obs_scene_t*, obs_sceneitem_t* item, void*) {
            obs_sceneitem_set_visible(item, false);
            return true;
        },
        nullptr);
    obs_scene_add(scene, s);
    return s;
}

}  // namespace vn::test
