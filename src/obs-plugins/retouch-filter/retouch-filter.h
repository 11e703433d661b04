// The beauty video filter "volcengine_beauty_filter".
#pragma once

#include <obs-module.h>

extern struct obs_source_info volcengine_beauty_filter_info;

const char* filter_get_name(void* type_data);
void* filter_create(obs_data_t* settings, obs_source_t* source);
void filter_destroy(void* data);
// Filters created and not yet wholly destroyed (their render threads included).
int retouch_live_filter_count();
void filter_get_defaults(obs_data_t* settings);
obs_properties_t* filter_get_properties(void* data);
void filter_update(void* data, obs_data_t* settings);
void filter_video_render(void* data, gs_effect_t* effect);
