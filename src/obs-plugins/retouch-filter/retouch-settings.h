// The beauty settings as the filter keeps them, and their translation into composer nodes.
#pragma once

#include "EffectHandleInterface.h"

#include <string>

struct sdk_settings {
    bool smooth_enable = false;
    float smooth_value = 60;
    bool whiten_enable = false;
    int32_t whiten_type = 0;
    float whiten_value = 30;
    bool sharpen_enable = false;
    float sharpen_value = 40;
    bool clarity_enable = false;
    float clarity_value = 20;
    bool slim_face_enable = false;
    int32_t slim_face_type = 0;
    float slim_face_value = 30;
    bool big_eye_enable = false;
    float big_eye_value = 30;
};

// Replaces the handle's node set by the active features and sets their intensities.
void apply_sdk_settings(BYTED_EFFECT::IEffectHandle* handle, const sdk_settings& settings,
                        const std::string& resource_root);
