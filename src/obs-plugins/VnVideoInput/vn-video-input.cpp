#include "vn-video-input.h"

#include <exception>

const char* GetVnVideoInputName(void*)
{
    return VN_VIDEO_INPUT_NAME;
}

void* CreateVnVideoInput(obs_data_t*, obs_source_t* source)
{
    try {
        auto* context = new vn_video_input{};
        context->source = source;
        return context;
    } catch (const std::exception& e) {
        blog(LOG_ERROR, "Could not create device '%s': %s", obs_source_get_name(source), e.what());
        return nullptr;
    }
}

void DestroyVnVideoInput(void* data)
{
    delete static_cast<vn_video_input*>(data);
}

void RegisterVnVideoSource(void)
{
    obs_source_info info = {};
    info.id = VN_VIDEO_INPUT_ID;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_AUDIO | OBS_SOURCE_ASYNC | OBS_SOURCE_DO_NOT_DUPLICATE;
    info.get_name = GetVnVideoInputName;
    info.create = CreateVnVideoInput;
    info.destroy = DestroyVnVideoInput;
    // Registered with the size of the obs_source_info this module is built against.
    obs_register_source(&info);
}
