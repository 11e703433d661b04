#pragma once

#include <obs.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The picture libobs last made of an asynchronous source's frame (its GPU conversion's
 * output, or the frame's own texture when it needed none), read from libobs 29.0.2's
 * source record; null when the source shows no frame or is rotated. *flip: the picture
 * is drawn upside down. Graphics thread. */
gs_texture_t *vn_obs_camera_picture(obs_source_t *source, bool *flip);

/* The running libobs is the one whose source record the build read. */
bool vn_obs_camera_picture_usable(void);

#ifdef __cplusplus
}
#endif
