// The passive asynchronous input "vn_video_input": the host pushes camera frames into it.
#pragma once

#include <obs-module.h>

#define VN_VIDEO_INPUT_ID "vn_video_input"
#define VN_VIDEO_INPUT_NAME "VantrelVideoInput"

// One per input; the source is borrowed.
struct vn_video_input {
    obs_source_t* source;
};

const char* GetVnVideoInputName(void* type_data);
void* CreateVnVideoInput(obs_data_t* settings, obs_source_t* source);
void DestroyVnVideoInput(void* data);
void RegisterVnVideoSource(void);
