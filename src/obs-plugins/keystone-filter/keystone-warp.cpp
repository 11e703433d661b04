#include "keystone-warp.h"

#include "homography.h"

#include <graphics/vec3.h>

namespace {

struct corner_setting {
    const char* key;
    const char* label;
    double default_value;
};

const corner_setting corner_settings[8] = {
    {SETTING_CORNER_TL_X, "PerspectiveFilter.TopLeftX", 0.0},
    {SETTING_CORNER_TL_Y, "PerspectiveFilter.TopLeftY", 0.0},
    {SETTING_CORNER_TR_X, "PerspectiveFilter.TopRightX", 1.0},
    {SETTING_CORNER_TR_Y, "PerspectiveFilter.TopRightY", 0.0},
    {SETTING_CORNER_BR_X, "PerspectiveFilter.BottomRightX", 1.0},
    {SETTING_CORNER_BR_Y, "PerspectiveFilter.BottomRightY", 1.0},
    {SETTING_CORNER_BL_X, "PerspectiveFilter.BottomLeftX", 0.0},
    {SETTING_CORNER_BL_Y, "PerspectiveFilter.BottomLeftY", 1.0},
};

const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

const char* perspective_filter_get_name(void*)
{
    return obs_module_text("PerspectiveFilter");
}

void perspective_filter_update(void* data, obs_data_t* settings)
{
    auto* filter = static_cast<perspective_filter_data*>(data);
    for (int i = 0; i < 8; ++i)
        filter->corners[i] = static_cast<float>(obs_data_get_double(settings, corner_settings[i].key));
    if (!compute_homography(filter->corners, filter->homography)) {
        for (int i = 0; i < 9; ++i)
            filter->homography[i] = identity[i];
    }
}

void perspective_filter_defaults(obs_data_t* settings)
{
    for (const corner_setting& c : corner_settings)
        obs_data_set_default_double(settings, c.key, c.default_value);
}

bool reset_button_clicked(obs_properties_t*, obs_property_t*, void* data)
{
    auto* filter = static_cast<perspective_filter_data*>(data);
    if (!filter)
        return false;
    obs_data_t* settings = obs_source_get_settings(filter->context);
    for (const corner_setting& c : corner_settings)
        obs_data_set_double(settings, c.key, c.default_value);
    obs_source_update(filter->context, settings);
    obs_data_release(settings);
    return true;
}

obs_properties_t* perspective_filter_properties(void*)
{
    obs_properties_t* props = obs_properties_create();
    for (const corner_setting& c : corner_settings)
        obs_properties_add_float_slider(props, c.key, obs_module_text(c.label), 0.0, 1.0, 0.001);
    obs_properties_add_button(props, SETTING_RESET, obs_module_text("PerspectiveFilter.Reset"), reset_button_clicked);
    return props;
}

void perspective_filter_destroy(void* data)
{
    auto* filter = static_cast<perspective_filter_data*>(data);
    if (!filter)
        return;
    if (filter->effect) {
        obs_enter_graphics();
        gs_effect_destroy(filter->effect);
        obs_leave_graphics();
    }
    bfree(filter);
}

void* perspective_filter_create(obs_data_t* settings, obs_source_t* source)
{
    auto* filter = static_cast<perspective_filter_data*>(bzalloc(sizeof(perspective_filter_data)));
    filter->context = source;
    char* path = obs_module_file(PERSPECTIVE_FILTER_EFFECT);
    for (int i = 0; i < 8; ++i)
        filter->corners[i] = static_cast<float>(corner_settings[i].default_value);

    obs_enter_graphics();
    filter->effect = path ? gs_effect_create_from_file(path, nullptr) : nullptr;
    obs_leave_graphics();
    bfree(path);

    if (!filter->effect) {
        bfree(filter);
        return nullptr;
    }
    filter->homography_row0 = gs_effect_get_param_by_name(filter->effect, "homography_row0");
    filter->homography_row1 = gs_effect_get_param_by_name(filter->effect, "homography_row1");
    filter->homography_row2 = gs_effect_get_param_by_name(filter->effect, "homography_row2");
    perspective_filter_update(filter, settings);
    return filter;
}

uint32_t perspective_filter_width(void* data)
{
    return static_cast<perspective_filter_data*>(data)->width;
}

uint32_t perspective_filter_height(void* data)
{
    return static_cast<perspective_filter_data*>(data)->height;
}

void perspective_filter_tick(void* data, float)
{
    auto* filter = static_cast<perspective_filter_data*>(data);
    obs_source_t* target = obs_filter_get_target(filter->context);
    if (!target)
        return;
    filter->width = obs_source_get_base_width(target);
    filter->height = obs_source_get_base_height(target);
}

void set_row(gs_eparam_t* param, const float* row)
{
    vec3 v;
    vec3_set(&v, row[0], row[1], row[2]);
    gs_effect_set_vec3(param, &v);
}

void perspective_filter_render(void* data, gs_effect_t*)
{
    auto* filter = static_cast<perspective_filter_data*>(data);
    if (!obs_source_process_filter_begin(filter->context, GS_RGBA, OBS_ALLOW_DIRECT_RENDERING))
        return;
    set_row(filter->homography_row0, filter->homography + 0);
    set_row(filter->homography_row1, filter->homography + 3);
    set_row(filter->homography_row2, filter->homography + 6);

    gs_blend_state_push();
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
    obs_source_process_filter_end(filter->context, filter->effect, 0, 0);
    gs_blend_state_pop();
}

}  // namespace

struct obs_source_info perspective_filter = {};

void register_perspective_filter(void)
{
    perspective_filter = {};
    perspective_filter.id = PERSPECTIVE_FILTER_ID;
    perspective_filter.type = OBS_SOURCE_TYPE_FILTER;
    perspective_filter.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_SRGB;
    perspective_filter.get_name = perspective_filter_get_name;
    perspective_filter.create = perspective_filter_create;
    perspective_filter.destroy = perspective_filter_destroy;
    perspective_filter.get_width = perspective_filter_width;
    perspective_filter.get_height = perspective_filter_height;
    perspective_filter.get_defaults = perspective_filter_defaults;
    perspective_filter.get_properties = perspective_filter_properties;
    perspective_filter.update = perspective_filter_update;
    perspective_filter.video_tick = perspective_filter_tick;
    perspective_filter.video_render = perspective_filter_render;
    // Registered with the size of the obs_source_info this module is built against.
    obs_register_source(&perspective_filter);
}
