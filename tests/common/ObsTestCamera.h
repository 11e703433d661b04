#pragma once

// The program's asynchronous camera input type as the tests register it in libobs.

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

}  // namespace vn::test
