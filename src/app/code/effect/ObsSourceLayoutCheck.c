/* Compiled at configure time: the installed libobs is 29.0.2 and its source record has
 * the fields ObsCameraPicture.c reads, with these types. */
#include <obs-internal.h>

#if LIBOBS_API_MAJOR_VER != 29 || LIBOBS_API_MINOR_VER != 0 || LIBOBS_API_PATCH_VER != 2
#error "libobs is not 29.0.2"
#endif

#define VN_FIELD_IS(field, type) \
    _Static_assert(__builtin_types_compatible_p(__typeof__(((struct obs_source *)0)->field), type), #field)

VN_FIELD_IS(async_textures, gs_texture_t *[MAX_AV_PLANES]);
VN_FIELD_IS(async_texrender, gs_texrender_t *);
VN_FIELD_IS(async_active, bool);
VN_FIELD_IS(async_flip, bool);
VN_FIELD_IS(async_rotation, long);

int main(void)
{
    return 0;
}
