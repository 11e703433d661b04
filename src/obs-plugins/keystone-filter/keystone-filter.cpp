// Module entry: registers the perspective filter.
#include "keystone-warp.h"

#include <obs-module.h>

// obs_module_ver reports the libobs API this module is built against (LIBOBS_API_VER).
OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("keystone-filter", "en-US")

MODULE_EXPORT const char* obs_module_description(void)
{
    return "Perspective correction filter using homography transformation";
}

bool obs_module_load(void)
{
    register_perspective_filter();
    return true;
}
