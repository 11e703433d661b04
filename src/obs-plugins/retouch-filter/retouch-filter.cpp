// The beauty filter: the target drawn into a texture, read to memory, processed by the effect
// handle on its GL worker, and the result drawn in the target's place once the library is ready.
#include "retouch-filter.h"

#include "EffectHandleInterface.h"
#include "VnTsanHandover.h"
#include "bef_effect_ai_api.h"
#include "retouch-clock.h"
#include "retouch-sdk-log.h"
#include "retouch-settings.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <util/platform.h>
#include <vector>

namespace {

// Thirty seconds, matching kRetrySeconds, which is used for the log text; change both together.
constexpr uint64_t kRetryNs = 30000000000ULL;
constexpr int kRetrySeconds = 30;
constexpr int64_t kStallWarnNs = 101000000;
// A frame waits this long for the library (for its own picture, or for a late one still
// running); after kStallLimit such waits in a row with no picture finished the library counts
// as failed and is re-created on the retry schedule.
constexpr int kFrameWaitMs = 250;
// Three waits of 250 ms hold up drawing for about 750 ms before the library is given up.
constexpr int kStallLimit = 3;

std::mutex g_manager_mutex;
BYTED_EFFECT::IEffectManager* g_effect_manager = nullptr;  // guarded by g_manager_mutex
int32_t g_effect_manager_refcnt = 0;                       // guarded by g_manager_mutex

// State of one filter, shared by the graphics thread, the init thread and whoever calls
// filter_update(). The init task owns handle while busy is set and ready is clear; the graphics
// thread feeds frames to it once ready is true. Settings cross threads as a copy plus the dirty
// flag, so filter_update() does not touch the handle.
struct beauty_filter_data {
    obs_source_t* source = nullptr;
    gs_texrender_t* texrender = nullptr;
    gs_texture_t* output = nullptr;
    // Written by the graphics thread, read by the SDK-init task.
    std::atomic<uint32_t> canvas_width{0};
    std::atomic<uint32_t> canvas_height{0};
    BYTED_EFFECT::IEffectHandle* handle = nullptr;
    std::mutex settings_mutex;
    sdk_settings settings;  // guarded by settings_mutex
    bool dirty = false;     // guarded by settings_mutex
    std::string resource_root;
    std::string model_dir;
    bool first_render = false;  // guarded by settings_mutex
    std::atomic<bool> has_output{false};
    std::thread init_thread;
    // Set before the init task starts and cleared by the task as its last step.
    std::atomic<bool> busy{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};
    // In retouch_now_ns() time, so the retry follows the clock that tests can move.
    std::atomic<int64_t> last_failure{0};
    gs_stagesurf_t* stage = nullptr;
    int stalls = 0;  // graphics thread only
    // Size of the frame that ran past its wait (graphics thread only).
    uint32_t late_width = 0;
    uint32_t late_height = 0;
};

// The settings' keys in the filter's data: switches, 0..100 sliders and list choices.
template <class M> struct settings_field {
    const char* key;
    M sdk_settings::*member;
};
// read_settings() and filter_get_defaults() both walk these tables, so a new entry is read and
// given a default at once; its control still has to be added in filter_get_properties().
constexpr settings_field<bool> kSwitches[] = {
    {"smooth_enable", &sdk_settings::smooth_enable},       {"whiten_enable", &sdk_settings::whiten_enable},
    {"sharpen_enable", &sdk_settings::sharpen_enable},     {"clarity_enable", &sdk_settings::clarity_enable},
    {"slim_face_enable", &sdk_settings::slim_face_enable}, {"big_eye_enable", &sdk_settings::big_eye_enable},
};
constexpr settings_field<float> kSliders[] = {
    {"smooth_value", &sdk_settings::smooth_value},       {"whiten_value", &sdk_settings::whiten_value},
    {"sharpen_value", &sdk_settings::sharpen_value},     {"clarity_value", &sdk_settings::clarity_value},
    {"slim_face_value", &sdk_settings::slim_face_value}, {"big_eye_value", &sdk_settings::big_eye_value},
};
constexpr settings_field<int32_t> kChoices[] = {
    {"whiten_type", &sdk_settings::whiten_type},
    {"slim_face_type", &sdk_settings::slim_face_type},
};

void read_settings(sdk_settings& s, obs_data_t* d)
{
    for (const auto& f : kSwitches)
        s.*f.member = obs_data_get_bool(d, f.key);
    for (const auto& f : kSliders)
        s.*f.member = static_cast<float>(obs_data_get_int(d, f.key));
    for (const auto& f : kChoices)
        s.*f.member = static_cast<int32_t>(obs_data_get_int(d, f.key));
}

// Must be called without g_manager_mutex held, as it takes the lock itself. The last reference
// removes the log callback while the manager still exists, then destroys the manager.
void release_manager_ref()
{
    std::lock_guard<std::mutex> lock(g_manager_mutex);
    if (g_effect_manager_refcnt <= 0)
        return;
    if (--g_effect_manager_refcnt == 0) {
        bef_effect_ai_remove_log_callback();
        g_effect_manager->unloadEGLDLL();
        destroyEffectManager(g_effect_manager);
        g_effect_manager = nullptr;
        blog(LOG_INFO, "[volcengine-beauty] EffectManager destroyed");
    }
}

// The pointer stays valid after the lock is dropped as long as the caller's filter still holds its
// reference.
BYTED_EFFECT::IEffectManager* manager()
{
    std::lock_guard<std::mutex> lock(g_manager_mutex);
    return g_effect_manager;
}

std::string log_fallback_path()
{
    char* p = obs_module_config_path("logs/beautySDK.log");
    std::string s = p ? p : "";
    bfree(p);
    return s;
}

// Runs on init_thread and reports through the atomics: ready on success, failed with its time
// otherwise. f outlives the task because filter_destroy() joins the thread before deleting.
void sdk_init_task(beauty_filter_data* f, std::string model_dir)
{
    // Linux limits a thread name to 15 characters, which this one fills exactly.
    pthread_setname_np(pthread_self(), "BEAUTY sdk init");
    BYTED_EFFECT::IEffectManager* m = manager();
    bool ok = false;
    if (m) {
        m->releaseHandle(f->handle);
        f->handle = m->createHandle();
    }
    if (!f->handle) {
        blog(LOG_ERROR, "[volcengine-beauty] Failed to recreate SDK handle");
    } else if (model_dir.empty()) {
        f->has_output = false;
    } else {
        const uint32_t cw = f->canvas_width, ch = f->canvas_height;
        // The first draw starts this task before it stores the canvas size, so a zero can be read
        // here, and 1920x1080 is used instead.
        const int w = cw ? static_cast<int>(cw) : 1920;
        const int h = ch ? static_cast<int>(ch) : 1080;
        ok = f->handle->initResource(model_dir, w, h);
        blog(LOG_INFO, "[volcengine-beauty] SDK handle reinitialized at %dx%d, init_ok=%d", w, h, ok ? 1 : 0);
        f->has_output = false;
    }
    if (ok) {
        blog(LOG_INFO, "[volcengine-beauty] SDK init done, model_path=%s", model_dir.c_str());
        f->failed = false;
        f->ready = true;
        std::lock_guard<std::mutex> lock(f->settings_mutex);
        // The draw that started this task took the settings without applying them, so they are
        // marked again for the new handle.
        f->dirty = true;
    } else {
        blog(LOG_ERROR, "[volcengine-beauty] SDK handle init failed, beauty effects disabled, retry in %d seconds",
             kRetrySeconds);
        f->ready = false;
        // Stored before failed, because a draw that sees failed goes on to compare this time.
        f->last_failure = static_cast<int64_t>(retouch_now_ns());
        f->failed = true;
    }
    // Comes last, because a draw that sees busy cleared may apply settings to the handle or start
    // the next task.
    f->busy = false;
}

void draw_texture(gs_texture_t* tex, uint32_t w, uint32_t h)
{
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_OPAQUE);
    gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
    gs_effect_set_texture(image, tex);
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(tex, 0, w, h);
}

}  // namespace

const char* filter_get_name(void*)
{
    return obs_module_text("VolcengineBeautyFilter");
}

namespace {
// Raised at the end of filter_create() and lowered after the delete in filter_destroy(), so a
// filter leaves the count after its init thread has been joined.
std::atomic<int> g_live_filters{0};
}  // namespace

// Builds the filter without loading from model_dir, which is left to the init task started by the
// first draw. If no handle can be made, the manager reference is given back and null is returned.
void* filter_create(obs_data_t* settings, obs_source_t* source)
{
    auto* f = new beauty_filter_data;
    f->source = source;
    {
        // The block ends the lock before manager() is called below, since manager() takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_manager_mutex);
        if (g_effect_manager_refcnt == 0) {
            g_effect_manager = createEffectManager();
            g_effect_manager->loadEGLDLL();
            blog(LOG_INFO, "[volcengine-beauty] EffectManager created");
        }
        ++g_effect_manager_refcnt;
    }
    f->handle = manager()->createHandle();
    if (!f->handle) {
        blog(LOG_ERROR, "[volcengine-beauty] Failed to create SDK handle");
        release_manager_ref();
        delete f;
        return nullptr;
    }
    if (char* found = obs_module_file("resource")) {
        char* abs = os_get_abs_path_ptr(found);
        // The absolute form keeps the paths valid if the working directory changes. The string is
        // copied, so both buffers can be freed below.
        f->resource_root = abs ? abs : found;
        f->model_dir = f->resource_root + "/model";
        char cwd[PATH_MAX] = {0};
        if (!getcwd(cwd, sizeof cwd))
            cwd[0] = 0;
        blog(LOG_INFO, "[volcengine-beauty] CWD (string/ACP)          = %s", cwd);
        blog(LOG_INFO, "[volcengine-beauty] CWD (u8string/UTF-8)      = %s", cwd);
        blog(LOG_INFO, "[volcengine-beauty] obs_module_file(resource) = %s", found);
        blog(LOG_INFO, "[volcengine-beauty] resource_root (string/ACP)   = %s", f->resource_root.c_str());
        blog(LOG_INFO, "[volcengine-beauty] resource_root (u8string/UTF8)= %s", f->resource_root.c_str());
        bfree(abs);
        bfree(found);
    }
    {
        std::lock_guard<std::mutex> lock(f->settings_mutex);
        read_settings(f->settings, settings);
        f->dirty = true;
    }
    f->handle->initResource("", 1920, 1080);
    {
        std::lock_guard<std::mutex> lock(f->settings_mutex);
        f->first_render = true;
    }
    obs_enter_graphics();
    f->texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    obs_leave_graphics();
    filter_update(f, settings);
    blog(LOG_INFO, "[volcengine-beauty] '%s' Filter created", obs_source_get_name(source));
    g_live_filters.fetch_add(1);
    return f;
}

// The order matters: first the init thread, then the handle that thread may replace, then the
// graphics objects, and last the manager reference that keeps the result of manager() valid.
void filter_destroy(void* data)
{
    auto* f = static_cast<beauty_filter_data*>(data);
    if (!f)
        return;
    vn::tsanAcquire(f);
    f->busy = true;
    if (f->init_thread.joinable())
        f->init_thread.join();
    if (f->handle) {
        if (BYTED_EFFECT::IEffectManager* m = manager())
            m->releaseHandle(f->handle);
        f->handle = nullptr;
    }
    // The gs_ calls need the graphics context. output and stage are still null if nothing was
    // drawn, which libobs accepts here.
    obs_enter_graphics();
    gs_texrender_destroy(f->texrender);
    gs_texture_destroy(f->output);
    gs_stagesurface_destroy(f->stage);
    obs_leave_graphics();
    release_manager_ref();
    blog(LOG_INFO, "[volcengine-beauty] '%s' Filter destroyed", obs_source_get_name(f->source));
    delete f;
    g_live_filters.fetch_sub(1);
}

int retouch_live_filter_count()
{
    return g_live_filters.load();
}

// The defaults come from a default-constructed sdk_settings, so the tables carry no second copy of
// them; slider values lose any fraction on the way to integers.
void filter_get_defaults(obs_data_t* s)
{
    const sdk_settings defaults;
    for (const auto& f : kSwitches)
        obs_data_set_default_bool(s, f.key, defaults.*f.member);
    for (const auto& f : kSliders)
        obs_data_set_default_int(s, f.key, static_cast<long long>(defaults.*f.member));
    for (const auto& f : kChoices)
        obs_data_set_default_int(s, f.key, defaults.*f.member);
    obs_data_set_default_bool(s, "sdk_log_enable", false);
    obs_data_set_default_int(s, "sdk_log_level", 5);
}

// Keys must match those in the tables above and in filter_update(); labels are locale keys
// resolved by obs_module_text(). Lists store the integer, not the position, so entries can be
// reordered but their numbers must stay.
obs_properties_t* filter_get_properties(void*)
{
    obs_properties_t* p = obs_properties_create();
    auto slider = [p](const char* key, const char* label) {
        obs_properties_add_int_slider(p, key, obs_module_text(label), 0, 100, 1);
    };
    auto list = [p](const char* key, const char* label,
                    std::initializer_list<std::pair<long long, const char*>> entries) {
        obs_property_t* l =
            obs_properties_add_list(p, key, obs_module_text(label), OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
        for (const auto& e : entries)
            obs_property_list_add_int(l, obs_module_text(e.second), e.first);
    };
    obs_properties_add_bool(p, "smooth_enable", obs_module_text("SmoothEnable"));
    slider("smooth_value", "SmoothValue");
    obs_properties_add_bool(p, "whiten_enable", obs_module_text("WhitenEnable"));
    list("whiten_type", "WhitenType", {{0, "WhitenNatural"}, {1, "WhitenFair"}, {2, "WhitenPink"}, {3, "WhitenRosy"}});
    slider("whiten_value", "WhitenValue");
    obs_properties_add_bool(p, "sharpen_enable", obs_module_text("SharpenEnable"));
    slider("sharpen_value", "SharpenValue");
    obs_properties_add_bool(p, "clarity_enable", obs_module_text("ClarityEnable"));
    slider("clarity_value", "ClarityValue");
    obs_properties_add_bool(p, "slim_face_enable", obs_module_text("SlimFaceEnable"));
    list("slim_face_type", "SlimFaceType", {{0, "SlimFaceNatural"}, {1, "SlimFaceGoddess"}, {2, "SlimFaceMale"}});
    slider("slim_face_value", "SlimFaceValue");
    obs_properties_add_bool(p, "big_eye_enable", obs_module_text("BigEyeEnable"));
    slider("big_eye_value", "BigEyeValue");
    obs_properties_add_bool(p, "sdk_log_enable", obs_module_text("SdkLogEnable"));
    list("sdk_log_level", "SdkLogLevel",
         {{2, "SdkLogVerbose"}, {3, "SdkLogDebug"}, {4, "SdkLogInfo"}, {5, "SdkLogWarn"}, {6, "SdkLogError"}});
    return p;
}

// Copies the settings and marks them dirty; passing them to the handle is left to
// filter_video_render(). The log part is not per filter: file, level and callback are shared, and
// the latest update decides.
void filter_update(void* data, obs_data_t* settings)
{
    auto* f = static_cast<beauty_filter_data*>(data);
    std::lock_guard<std::mutex> lock(f->settings_mutex);
    read_settings(f->settings, settings);
    f->dirty = true;
    const bool enabled = obs_data_get_bool(settings, "sdk_log_enable");
    const int level = static_cast<int>(obs_data_get_int(settings, "sdk_log_level"));
    FILE* fp = nullptr;
    {
        std::lock_guard<std::mutex> logLock(s_sdk_log_mtx);
        if (enabled && !s_sdk_log_fp)
            sdk_log_open_locked(log_fallback_path);
        else if (!enabled)
            sdk_log_close_locked();
        fp = s_sdk_log_fp;
    }
    if (enabled) {
        bef_effect_ai_set_log_level(level);
        bef_effect_ai_set_log_callback(sdk_log_callback);
        blog(LOG_INFO, "[volcengine-beauty] SDK log enabled, level=%d, fp=%p", level, static_cast<void*>(fp));
    } else {
        bef_effect_ai_remove_log_callback();
    }
}

// One draw takes pending settings, starts or retries the init task, follows a size change, then
// renders the target, reads it back, passes it to the handle and draws the result. The early
// returns go through obs_source_skip_video_filter(), which leaves the picture unfiltered.
void filter_video_render(void* data, gs_effect_t*)
{
    auto* f = static_cast<beauty_filter_data*>(data);
    // libobs hands the filter from its last draw to its destroy through reference counts the
    // race detector cannot see: each draw releases here, the destroy acquires.
    struct ReleaseOnReturn {
        beauty_filter_data* f;
        ~ReleaseOnReturn() { vn::tsanRelease(f); }
    } handover{f};
    obs_source_t* target = obs_filter_get_target(f->source);
    obs_source_t* parent = obs_filter_get_parent(f->source);
    const uint32_t w = target ? obs_source_get_base_width(target) : 0;
    const uint32_t h = target ? obs_source_get_base_height(target) : 0;
    if (!target || !parent || !w || !h) {
        obs_source_skip_video_filter(f->source);
        return;
    }

    bool first = false, apply = false;
    sdk_settings local;
    {
        std::lock_guard<std::mutex> lock(f->settings_mutex);
        first = f->first_render;
        f->first_render = false;
        if (f->dirty) {
            local = f->settings;
            f->dirty = false;
            apply = true;
        }
    }

    bool candidate = first;
    // No timer is involved: a failure at 100 s is retried by the first draw at or after 130 s.
    if (!first && f->failed && !f->busy &&
        static_cast<int64_t>(retouch_now_ns()) - f->last_failure.load() >= static_cast<int64_t>(kRetryNs)) {
        blog(LOG_INFO, "[volcengine-beauty] Retrying SDK init after previous failure");
        f->failed = false;
        candidate = true;
    }
    if (candidate && !f->busy && f->handle && !f->resource_root.empty()) {
        // Set before the thread exists, so a following draw cannot start a second one; clearing
        // ready makes the draws pass the target through meanwhile.
        f->busy = true;
        f->ready = false;
        f->has_output = false;
        f->stalls = 0;
        // busy was clear, so an earlier thread is past its last step and the join is short.
        // Assigning over a joinable std::thread would terminate the process.
        if (f->init_thread.joinable())
            f->init_thread.join();
        f->init_thread = std::thread(sdk_init_task, f, f->model_dir);
        // The handle is about to be replaced; the task sets dirty again once the new one is up.
        apply = false;
    }

    // A size change replaces the texture and the staging surface but leaves the handle as it is.
    // The new texture holds no picture yet, so has_output is cleared to keep it from being drawn.
    if (w != f->canvas_width || h != f->canvas_height) {
        blog(LOG_INFO, "[volcengine-beauty] [resolution] Canvas (filter input) resolution = %dx%d", w, h);
        gs_texture_destroy(f->output);
        gs_stagesurface_destroy(f->stage);
        f->output = gs_texture_create(w, h, GS_RGBA, 1, nullptr, GS_DYNAMIC);
        f->stage = gs_stagesurface_create(w, h, GS_RGBA);
        f->canvas_width = w;
        f->canvas_height = h;
        f->has_output = false;
    }

    if (apply && !f->busy && f->ready && f->handle)
        apply_sdk_settings(f->handle, local, f->resource_root);

    // Until the library is ready the target is drawn unchanged: straight into the frame,
    // with no copy into a texture of its own and back.
    if (!f->ready) {
        obs_source_skip_video_filter(f->source);
        return;
    }

    const enum gs_color_space preferred[] = {GS_CS_SRGB};
    const enum gs_color_space space = obs_source_get_color_space(target, 1, preferred);
    const uint32_t flags = obs_source_get_output_flags(target);

    gs_texrender_reset(f->texrender);
    gs_blend_state_push();
    // Copies colour and alpha as they are instead of blending them with the cleared texture.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    if (!gs_texrender_begin_with_color_space(f->texrender, w, h, space)) {
        gs_blend_state_pop();
        obs_source_skip_video_filter(f->source);
        return;
    }
    vec4 clear{};
    gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
    gs_ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -100.0f, 100.0f);
    // Default drawing is used when the target is the filtered source itself and it is neither
    // custom-drawn nor asynchronous; other sources, and filters in between, go through the general
    // call.
    if (target == parent && !(flags & (OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_ASYNC)))
        obs_source_default_render(target);
    else
        obs_source_video_render(target);
    gs_texrender_end(f->texrender);
    gs_blend_state_pop();
    gs_texture_t* input = gs_texrender_get_texture(f->texrender);

    if (f->handle && f->stage && f->output) {
        // The pixels are on the GPU, so they are copied to a staging surface; mapping it waits for
        // that copy, which yields this frame and not an earlier one.
        gs_stage_texture(f->stage, input);
        uint8_t* mapped = nullptr;
        uint32_t linesize = 0;
        if (gs_stagesurface_map(f->stage, &mapped, &linesize)) {
            std::vector<uint8_t> packed;
            const uint8_t* pixels = mapped;
            // Rows may be padded: at w = 1918 a row has 7672 bytes, and a linesize of 7680 leaves
            // 8 to drop. Unpadded rows are passed on without a copy.
            if (linesize != w * 4) {
                packed.resize(static_cast<size_t>(w) * h * 4);
                for (uint32_t y = 0; y < h; ++y)
                    std::copy_n(mapped + static_cast<size_t>(y) * linesize, w * 4, packed.data() + y * w * 4);
                pixels = packed.data();
            }
            // A real clock instead of retouch_now_ns(), which tests can shift or hold.
            const auto t0 = std::chrono::steady_clock::now();
            const int r = f->handle->setInputWithin(static_cast<int>(w), static_cast<int>(h), pixels,
                                                    BYTED_EFFECT::RGBA, kFrameWaitMs);
            const int64_t elapsed =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
            if (elapsed >= kStallWarnNs)
                blog(LOG_WARNING, "[volcengine-beauty] setInput blocked for %lld ms (possible SDK stall)",
                     static_cast<long long>(elapsed / 1000000));
            // pixels may point into the mapped memory, so it stays mapped until the call has
            // returned.
            gs_stagesurface_unmap(f->stage);
            if (r == -2) {
                // Result 1 on a later draw delivers this picture, whose size may no longer be the
                // canvas size.
                f->late_width = w;
                f->late_height = h;
            }
            if (r == 0 || r == 1) {
                // This frame, or one that finished late: the library is making progress. A late
                // picture of an earlier size is not shown.
                f->stalls = 0;
                const uint8_t* out = f->handle->getOutput();
                // A 1280x720 picture that finishes after a change to 1920x1080 has 3686400 bytes,
                // while the upload would read 8294400; it resets stalls but is not uploaded.
                if (out && (r == 0 || (f->late_width == w && f->late_height == h))) {
                    gs_texture_set_image(f->output, out, w * 4, false);
                    f->has_output = true;
                }
            } else if ((r == -1 || r == -2) && ++f->stalls >= kStallLimit) {
                // kStallLimit waits in a row ran out with no frame finished in between.
                blog(LOG_ERROR,
                     "[volcengine-beauty] SDK stalled on %d frames, beauty effects disabled, retry in %d "
                     "seconds",
                     kStallLimit, kRetrySeconds);
                // Clearing ready stops frames going to the handle, and clearing has_output makes
                // this draw fall back to the unprocessed input. A later draw that finds the retry
                // time passed starts a new init task.
                f->ready = false;
                f->has_output = false;
                f->last_failure = static_cast<int64_t>(retouch_now_ns());
                f->failed = true;
            }
        }
    }
    // While the library is behind, the last processed picture stays (no flicker back to the
    // unprocessed one); without one yet, or once given up, the target is drawn unchanged.
    draw_texture(f->ready && f->has_output ? f->output : input, w, h);
}
