#include "ObsCameraPicture.h"

#include <obs-internal.h>

gs_texture_t *vn_obs_camera_picture(obs_source_t *source, bool *flip)
{
    if (!source || !source->async_active || !source->async_textures[0] || source->async_rotation != 0)
        return NULL;
    *flip = source->async_flip;
    return source->async_texrender ? gs_texrender_get_texture(source->async_texrender) : source->async_textures[0];
}

bool vn_obs_camera_picture_usable(void)
{
    return obs_get_version() == LIBOBS_API_VER;
}
