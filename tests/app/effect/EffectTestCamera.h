#pragma once

// The camera source the effect tests put on the canvas: a scene where the program's camera
// input (ObsTestCamera.h) is the only visible item.

#include "ObsTestCamera.h"
#include "VnOBSApp.h"

#include <obs.h>

namespace vn::test {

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
