// Module entry: registers the beauty filter.
#include "retouch-filter.h"

#include <obs-module.h>

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("retouch-filter", "en-US")

MODULE_EXPORT const char* obs_module_description(void)
{
    return "火山引擎智能美化特效滤镜 (Volcengine Effect SDK Filter)";
}

bool obs_module_load(void)
{
    obs_register_source(&volcengine_beauty_filter_info);
    // The host asks this before it ends, so that no filter's render thread outlives it.
    proc_handler_add(
        obs_get_proc_handler(), "void retouch_live_filters(out int count)",
        [](void*, calldata_t* cd) { calldata_set_int(cd, "count", retouch_live_filter_count()); }, nullptr);
    blog(LOG_INFO, "[retouch-filter] 插件加载成功 v%s", "1.0.0");
    return true;
}

void obs_module_unload(void)
{
    blog(LOG_INFO, "[retouch-filter] 插件已卸载");
}
