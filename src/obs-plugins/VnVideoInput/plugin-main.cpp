// Module entry: registers the input and logs load and unload.
#include "plugin-support.h"
#include "vn-video-input.h"

#include <obs-module.h>

// obs_module_ver reports the libobs API this module is built against (LIBOBS_API_VER).
OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE(PLUGIN_NAME, "en-US")

MODULE_EXPORT const char* obs_module_description(void)
{
    return "VANTREL STUDIO video source";
}

bool obs_module_load(void)
{
    RegisterVnVideoSource();
    obs_log(LOG_INFO, "VnVideoInput av plugin loaded successfully (version %s)", PLUGIN_VERSION);
    return true;
}

void obs_module_unload(void)
{
    obs_log(LOG_INFO, "VnVideoInput plugin unloaded");
}
