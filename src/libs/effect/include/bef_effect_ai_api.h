/* The effect library: image effects applied texture to texture in the caller's current
 * OpenGL context, driven by composer nodes read from descriptor files on disk. */
#ifndef BEF_EFFECT_AI_API_H
#define BEF_EFFECT_AI_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* Default visibility keeps these symbols exported even when the library is built with hidden
   visibility as the compiler default. */
#define BEF_EXPORT __attribute__((visibility("default")))

/* An opaque pointer. As a plain void* it accepts any object pointer without a compiler warning, so
   callers must take care to pass only handles. */
typedef void* bef_effect_handle_t;
typedef int bef_effect_result_t;

/* Results: 0 success, negative failure. */
#define BEF_RESULT_SUC 0
/* The parentheses keep the minus sign bound to the number when the macro expands inside a larger
   expression. Testing for a negative result covers all failure codes at once. */
#define BEF_RESULT_FAIL (-1)
#define BEF_RESULT_INVALID_HANDLE (-2)
#define BEF_RESULT_INVALID_ARG (-3)
#define BEF_RESULT_NO_MODEL (-4)
#define BEF_RESULT_BAD_NODE (-5)
#define BEF_RESULT_NOT_INITED (-6)
#define BEF_RESULT_GL (-7)

/* Log levels handed to the callback: 2 verbose, 3 debug, 4 info, 5 warn, 6 error. */
typedef int (*bef_effect_log_callback)(int level, const char* text);

/* Describes an image in memory. The struct holds only a pointer to the pixels, not the pixels
   themselves, and the const means they are not to be modified through it. */
typedef struct bef_render_cache_buffer {
    const unsigned char* data;
    int width;
    int height;
    int stride;
    int format;
} bef_render_cache_buffer;

/* The return value carries the result code, so the new handle comes back through the pointer
   argument. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_create(bef_effect_handle_t* handle);
/* Takes the handle by value, so the caller's own variable keeps its old value and must not be used
   afterwards. */
BEF_EXPORT void bef_effect_ai_destroy(bef_effect_handle_t handle);
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_render_api(bef_effect_handle_t handle, int api);
BEF_EXPORT bef_effect_result_t bef_effect_ai_init(bef_effect_handle_t handle, int width, int height,
                                                  const char* model_dir, const char* device_name);
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_set_mode(bef_effect_handle_t handle, int mode, int order_type);
/* Allows the size given to bef_effect_ai_init to be set again on an existing handle. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_width_height(bef_effect_handle_t handle, int width, int height);
BEF_EXPORT bef_effect_result_t bef_effect_ai_algorithm_texture(bef_effect_handle_t handle, unsigned int texture,
                                                               double timestamp);
/* Textures are passed as OpenGL names, which have meaning only in the context that created them or
   one sharing objects with it. That context must be current on the calling thread. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_process_texture(bef_effect_handle_t handle, unsigned int src_texture,
                                                             unsigned int dst_texture, double timestamp);

/* A pointer to an array carries no length, so count must match the number of entries in paths. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_set_nodes(bef_effect_handle_t handle, const char** paths,
                                                                int count);
/* C linkage permits no overloading, hence the separate name. One count covers both arrays, so tags
   needs as many entries as paths. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_set_nodes_with_tags(bef_effect_handle_t handle,
                                                                          const char** paths, const char** tags,
                                                                          int count);
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_append_nodes(bef_effect_handle_t handle, const char** paths,
                                                                   int count);
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_append_nodes_with_tags(bef_effect_handle_t handle,
                                                                             const char** paths, const char** tags,
                                                                             int count);
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_remove_nodes(bef_effect_handle_t handle, const char** paths,
                                                                   int count);
/* Carries one key and one value, so changing several parameters of a node takes one call for each. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_composer_update_node(bef_effect_handle_t handle, const char* path,
                                                                  const char* key, float value);
/* The timeout is given in milliseconds. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_load_resource_with_timeout(bef_effect_handle_t handle, int timeout_ms);

/* The logging functions take no handle, so a setting cannot be addressed to a single effect
   instance. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_log_level(int level);
/* The callback receives no user pointer, so a receiver that needs state must reach it through
   globals or statics. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_log_callback(bef_effect_log_callback callback);
/* In C, the explicit void makes this a full prototype, so the compiler rejects calls with
   arguments. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_remove_log_callback(void);

/* Accepted and recorded; they change no picture. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_color_filter_v2(bef_effect_handle_t handle, const char* path);
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_intensity(bef_effect_handle_t handle, int type, float value);
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_effect(bef_effect_handle_t handle, const char* path);
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_render_cache_texture(bef_effect_handle_t handle, const char* key,
                                                                      const char* path);
/* Takes the image from memory through a descriptor, where the function above takes a path. */
BEF_EXPORT bef_effect_result_t bef_effect_ai_set_render_cache_texture_with_buffer(bef_effect_handle_t handle,
                                                                                  const char* key,
                                                                                  const bef_render_cache_buffer* buf);
BEF_EXPORT bef_effect_result_t bef_effect_ai_process_touch(bef_effect_handle_t handle, int type, float x, float y,
                                                           float force, float major_radius, int pointer_id,
                                                           int pointer_count);
BEF_EXPORT bef_effect_result_t bef_effect_ai_process_gesture(bef_effect_handle_t handle, int type, float x, float y,
                                                             float dx, float dy, float factor);

#ifdef __cplusplus
}
#endif

#endif
