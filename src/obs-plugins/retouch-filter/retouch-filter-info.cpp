// The registration record of the beauty filter.
#include "retouch-filter.h"

// Fills the record that obs_register_source() receives at module load, tying the filter's id to
// its callbacks; members not assigned stay zero, so libobs finds no callback there.
struct obs_source_info volcengine_beauty_filter_info = [] {
    obs_source_info info{};
    info.id = "volcengine_beauty_filter";
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = filter_get_name;
    info.create = filter_create;
    info.destroy = filter_destroy;
    info.get_defaults = filter_get_defaults;
    info.get_properties = filter_get_properties;
    info.update = filter_update;
    info.video_render = filter_video_render;
    return info;
}();
