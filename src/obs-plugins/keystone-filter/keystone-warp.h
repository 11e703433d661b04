// The video filter "perspective_filter": draws the corner quadrilateral of its input
// stretched over the whole output.
#pragma once

#include <obs-module.h>

#define PERSPECTIVE_FILTER_ID "perspective_filter"
#define PERSPECTIVE_FILTER_EFFECT "keystone_warp.effect"

// Settings keys, in the order of the context's corners.
#define SETTING_CORNER_TL_X "corner_tl_x"
#define SETTING_CORNER_TL_Y "corner_tl_y"
#define SETTING_CORNER_TR_X "corner_tr_x"
#define SETTING_CORNER_TR_Y "corner_tr_y"
#define SETTING_CORNER_BR_X "corner_br_x"
#define SETTING_CORNER_BR_Y "corner_br_y"
#define SETTING_CORNER_BL_X "corner_bl_x"
#define SETTING_CORNER_BL_Y "corner_bl_y"
#define SETTING_RESET "reset"

struct perspective_filter_data {
    obs_source_t* context;
    gs_effect_t* effect;
    gs_eparam_t* homography_row0;
    gs_eparam_t* homography_row1;
    gs_eparam_t* homography_row2;
    float corners[8];
    float homography[9];
    uint32_t width;
    uint32_t height;
};

extern struct obs_source_info perspective_filter;

void register_perspective_filter(void);
