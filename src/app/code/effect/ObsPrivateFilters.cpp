/*
 * Implements two libobs filters that camera sources carry as private children. The colour filter
 * generates its shader text from two fitted polynomials, compiles it per instance, and on each
 * draw picks a texture source and a sampling technique before putting the graphics state back. The
 * tap changes no frame: it counts and times those passing through and hands their timestamps to
 * PerfMonitor, CanvasCapture and an optional report function. For both, attaching registers the
 * type first, then reuses a filter found by name or creates one. Registration flags, clocks,
 * counters and the report function are shared by the whole process; the timing windows belong to
 * each tap.
 */
#include "ObsPrivateFilters.h"

#include "CanvasCapture.h"
#if VN_OBS_CAMERA_PICTURE
#include "ObsCameraPicture.h"
#endif
#include "PerfMonitor.h"
#include "RenderFrameProbe.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <graphics/matrix4.h>
#include <iterator>
#include <string>
#include <util/platform.h>

namespace {

// ---- colour transfer -------------------------------------------------------------------

const char* const kTrcEffectHead = R"(
uniform float4x4 ViewProj;
uniform texture2d image;

sampler_state def_sampler {
	Filter   = Linear;
	AddressU = Clamp;
	AddressV = Clamp;
};

sampler_state point_sampler {
	Filter   = Point;
	AddressU = Clamp;
	AddressV = Clamp;
};

struct VertInOut {
	float4 pos : POSITION;
	float2 uv  : TEXCOORD0;
};

VertInOut VSDefault(VertInOut vert_in)
{
	VertInOut vert_out;
	vert_out.pos = mul(float4(vert_in.pos.xyz, 1.0), ViewProj);
	vert_out.uv  = vert_in.uv;
	return vert_out;
}
)";

const char* const kTrcEffectTail = R"(
// Rec709ToSrgb(v), the sRGB encoding of v^1.961, goes in front of this text, written from
// kTrcLow and kTrcHigh by trcEffectText().
float4 ColorTrc(float4 c)
{
	float3 rgb = clamp(c.rgb, 0.0, 1.0);
	return float4(Rec709ToSrgb(rgb), c.a);
}

float4 PSColorTrc(VertInOut vert_in) : TARGET
{
	return ColorTrc(image.Sample(def_sampler, vert_in.uv));
}

// Each texel drawn on one pixel: the nearest texel is what bilinear sampling gives there.
float4 PSColorTrcPoint(VertInOut vert_in) : TARGET
{
	return ColorTrc(image.Sample(point_sampler, vert_in.uv));
}

technique Draw
{
	pass
	{
		vertex_shader = VSDefault(vert_in);
		pixel_shader  = PSColorTrc(vert_in);
	}
}

technique DrawPoint
{
	pass
	{
		vertex_shader = VSDefault(vert_in);
		pixel_shader  = PSColorTrcPoint(vert_in);
	}
}
)";

// ObsColorTrc::encode with its constant exponents folded: below the knee
// v = 0.0031308^(1/1.961) the linear segment 12.92 v^1.961, above it
// 1.055 v^(1.961/2.4) - 0.055, each fitted by a polynomial (coefficients from the highest
// power down; the low one has no constant term).
constexpr double kTrcKnee = 0.052835363;
// At the knee this gives about 0.0404, where the exact curve has 12.92 * 0.0031308 = 0.04045, so
// the two segments meet without a visible step. At 0 it gives exactly 0, having no constant term.
constexpr double kTrcLow[] = {-9.2133290, 14.8215976, 0.00794532735};
// The last entry is the constant term, and both trcEffectText() and fitted() rely on that
// position. At v = 1 the nine coefficients add up to about 0.99995, so white stays white at 8
// bits.
constexpr double kTrcHigh[] = {-2.933334376587008, 13.81901360296212,   -27.701950228145872,
                               30.940984693358303, -21.269511196976428, 9.508962162411224,
                               -3.029044576563528, 1.7072064995208598,  -0.04237681581440273};

// A shader literal as the C locale writes it, whatever LC_NUMERIC says; always with a
// point or an exponent so that the compiler takes it as a float.
std::string literal(double value)
{
    char buf[64];
    // The shortest text that reads back as the same double is at most 24 characters, so the buffer
    // cannot run out and the error code needs no check.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, r.ptr);
    // A whole value such as 12 comes out as "12" and becomes "12.0"; 14.8215976 already has its
    // point and stays as it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// Writes one shader statement per coefficient, each ending in a product with v, so the result has
// no constant term. For kTrcLow it yields lo = c0 * v, then (lo + c1) * v, then (lo + c2) * v,
// which is c0 v^3 + c1 v^2 + c2 v. Needs n of at least 1, as c[0] is read unconditionally.
std::string hornerText(const char* name, const double* c, size_t n)
{
    std::string text = std::string("\tfloat3 ") + name + " = " + literal(c[0]) + " * v;\n";
    for (size_t i = 1; i < n; ++i)
        text += std::string("\t") + name + " = (" + name + " + " + literal(c[i]) + ") * v;\n";
    return text;
}

// The generated function has to stand between head and tail, because ColorTrc in the tail calls
// it. fitted() repeats the same arithmetic on the CPU, so a change to the steps here must be made
// there too.
std::string trcEffectText()
{
    std::string text = kTrcEffectHead;
    text += "\nfloat3 Rec709ToSrgb(float3 v)\n{\n";
    text += hornerText("lo", kTrcLow, std::size(kTrcLow));
    // The high polynomial has a constant term: its last step adds it without a product.
    text += hornerText("hi", kTrcHigh, std::size(kTrcHigh) - 1);
    text += "\thi = hi + " + literal(kTrcHigh[std::size(kTrcHigh) - 1]) + ";\n";
    const std::string knee = literal(kTrcKnee);
    // step() works per component and gives 1 from the knee upwards, so red may take the high
    // polynomial while blue takes the low one. The lerp then has weights of only 0 or 1 and
    // selects instead of blending.
    text += "\tfloat3 t = step(float3(" + knee + ", " + knee + ", " + knee + "), v);\n";
    text += "\treturn lerp(lo, hi, t);\n}\n";
    return text + kTrcEffectTail;
}

// One per filter instance. The effect is owned and destroyed in trcDestroy(); context is the
// libobs source that owns this object, so no reference is taken or released.
struct TrcFilter {
    obs_source_t* context = nullptr;
    gs_effect_t* effect = nullptr;
    // The way the last draw took (graphics thread), to log each change: -1 none yet.
    int direct = -1;
};

std::atomic<uint64_t> g_trcSkips{0};
std::atomic<uint64_t> g_trcDraws{0};
std::atomic_flag g_trcRegistered = ATOMIC_FLAG_INIT;

void* trcCreate(obs_data_t*, obs_source_t* source)
{
    // Effects can only be created and destroyed inside the graphics context. It is left again
    // before the logging, so that other threads do not wait for it longer than the compile takes.
    obs_enter_graphics();
    char* errors = nullptr;
    const std::string text = trcEffectText();
    gs_effect_t* effect = gs_effect_create(text.c_str(), "vn_color_trc.effect", &errors);
    obs_leave_graphics();
    if (!effect) {
        qCritical() << "[COLOR-TRC] gs_effect_create failed:" << (errors ? errors : "(no error string)");
        bfree(errors);
        // Null data is the sign by which attachIfNeeded() recognises a filter that could not be
        // built.
        return nullptr;
    }
    bfree(errors);
    qInfo() << "[COLOR-TRC] filter created";
    return new TrcFilter{source, effect};
}

void trcDestroy(void* data)
{
    auto* f = static_cast<TrcFilter*>(data);
    if (!f)
        return;
    if (f->effect) {
        obs_enter_graphics();
        gs_effect_destroy(f->effect);
        obs_leave_graphics();
    }
    delete f;
}

// The picture libobs already converted of the camera the filter draws, when the filter's
// input is that picture as libobs would draw it: an asynchronous parent drawn without
// deinterlacing, with nothing but frame taps (which draw nothing of their own) between it
// and the filter, its picture at 8 bits. Null otherwise, and in a build or with a libobs
// that cannot read it.
gs_texture_t* cameraPicture(obs_source_t* filter, bool* flip)
{
#if VN_OBS_CAMERA_PICTURE
    static const bool usable = vn_obs_camera_picture_usable();
    obs_source_t* parent = obs_filter_get_parent(filter);
    if (!usable || !parent)
        return nullptr;
    const uint32_t flags = obs_source_get_output_flags(parent);
    if (!(flags & OBS_SOURCE_ASYNC) || (flags & OBS_SOURCE_CUSTOM_DRAW) ||
        obs_source_get_deinterlace_mode(parent) != OBS_DEINTERLACE_MODE_DISABLE)
        return nullptr;
    // Walks from the filter towards the camera. With only a tap in between, the first target is
    // the tap and the next is the parent, which ends the loop. Another kind of filter, or a null
    // target, sends the draw through the filter chain, since its effect would be missing from the
    // camera's own picture.
    for (obs_source_t* t = obs_filter_get_target(filter); t != parent; t = obs_filter_get_target(t))
        if (!t || std::strcmp(obs_source_get_id(t), ObsFrameTap::kId) != 0)
            return nullptr;
    gs_texture_t* picture = vn_obs_camera_picture(parent, flip);
    if (!picture)
        return nullptr;
    const gs_color_format format = gs_texture_get_color_format(picture);
    return format == GS_BGRX || format == GS_BGRA || format == GS_RGBA ? picture : nullptr;
#else
    (void)filter;
    (void)flip;
    return nullptr;
#endif
}

// Draws either the camera's converted picture directly or the texture libobs renders for the
// filter chain. Both ways use the same effect and techniques, so only the number of passes
// differs.
void trcVideoRender(void* data, gs_effect_t*)
{
    auto* f = static_cast<TrcFilter*>(data);
    if (!f)
        return;
    if (!f->effect) {
        obs_source_skip_video_filter(f->context);
        return;
    }
    bool flip = false;
    gs_texture_t* picture = cameraPicture(f->context, &flip);
    const bool direct = picture != nullptr;
    if (int(direct) != f->direct) {
        f->direct = int(direct);
        qInfo() << "[COLOR-TRC]" << obs_source_get_name(obs_filter_get_parent(f->context))
                << (direct ? "drawn in one pass from the camera's converted picture"
                           : "drawn from the filter chain's picture");
    }
    // Comes before the state changes below: libobs may render the chain's input here, which has to
    // happen under the caller's sRGB settings, and an early return then leaves nothing to restore.
    if (!direct && !obs_source_process_filter_begin(f->context, GS_RGBA, OBS_ALLOW_DIRECT_RENDERING))
        return;
    // The shader reads coded values and writes sRGB-coded ones itself. With linear sampling or
    // framebuffer encoding left on, the GPU would apply a curve of its own on top.
    const bool previousLinear = gs_set_linear_srgb(false);
    const bool previousFramebuffer = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);
    // Asked anew for each draw, because the answer depends on the current matrix and viewport, and
    // the same source can be drawn with different ones.
    const bool nearest = ObsColorTrc::texelOnPixel();
    const char* technique = nearest ? "DrawPoint" : "Draw";
    if (direct) {
        // Drawn as libobs draws the camera: at its size, at the origin.
        gs_effect_set_texture(gs_effect_get_param_by_name(f->effect, "image"), picture);
        while (gs_effect_loop(f->effect, technique))
            gs_draw_sprite(picture, flip ? GS_FLIP_V : 0, 0, 0);
    } else {
        obs_source_process_filter_tech_end(f->context, f->effect, 0, 0, technique);
    }
    // Counts from 1 over all instances. The first three draws are logged, then each 18000th, which
    // is every five minutes at 60 draws per second.
    const uint64_t n = g_trcDraws.fetch_add(1) + 1;
    if (n <= 3 || n % 18000 == 0)
        qInfo() << "[COLOR-TRC] video_render active, n=" << n << (nearest ? "texel on pixel" : "resampled")
                << (direct ? "one pass" : "filter texture");
    gs_enable_framebuffer_srgb(previousFramebuffer);
    gs_set_linear_srgb(previousLinear);
}

// ---- frame tap -------------------------------------------------------------------------

std::atomic<vn::Clock> g_tapSteady{vn::Clock::steady()};
std::atomic<vn::Clock> g_tapWall{vn::Clock::wall()};
std::atomic<ObsFrameTap::LatencyReportFn> g_tapLatencyReport{nullptr};
std::atomic_flag g_tapRegistered = ATOMIC_FLAG_INIT;

// The atomics carry settings from tapCreate() and tapUpdate() to the frame callback. The plain
// fields are touched by tapFilterVideo() alone and need no lock, which is why tapUpdate() asks for
// a reset by flag instead of clearing them.
struct FrameTap {
    obs_source_t* context = nullptr;
    std::atomic<bool> writePts{true};
    std::atomic<int> camIndex{-1};
    std::atomic<bool> resetPending{false};
    // Zero means that no window is open yet; the next measured frame starts one.
    int64_t windowStart = 0;
    uint64_t frames = 0;
    int64_t lastFrame = 0;
    int64_t minInterval = -1;
    int64_t maxInterval = 0;
    // Longest interval of each of the last five windows, overwritten in turn; ringCount tells how
    // many entries are filled.
    int64_t recentMax[5] = {};
    int ringIndex = 0;
    int ringCount = 0;
};

void* tapCreate(obs_data_t* settings, obs_source_t* context)
{
    auto* t = new FrameTap();
    t->context = context;
    // Without settings the defaults stay: timestamps are written, and camera index -1 keeps the
    // rate measurement off.
    if (settings) {
        t->writePts.store(obs_data_get_bool(settings, "write_pts"));
        t->camIndex.store(static_cast<int>(obs_data_get_int(settings, "cam_index")));
    }
    return t;
}

void tapDestroy(void* data)
{
    delete static_cast<FrameTap*>(data);
}

void tapUpdate(void* data, obs_data_t* settings)
{
    auto* t = static_cast<FrameTap*>(data);
    if (!t || !settings)
        return;
    t->writePts.store(obs_data_get_bool(settings, "write_pts"));
    const int cam = static_cast<int>(obs_data_get_int(settings, "cam_index"));
    // Only another camera discards the running statistics; a change of write_pts alone leaves the
    // window intact.
    if (t->camIndex.exchange(cam) != cam)
        t->resetPending.store(true);
}

// Each path returns the frame it was given, which passes it on along the filter chain. Nothing
// here keeps or frees it.
obs_source_frame* tapFilterVideo(void* data, obs_source_frame* frame)
{
    auto* t = static_cast<FrameTap*>(data);
    if (!t || !frame)
        return frame;
    if (t->resetPending.exchange(false)) {
        t->windowStart = 0;
        t->frames = 0;
        t->lastFrame = 0;
        t->minInterval = -1;
        t->maxInterval = 0;
        std::fill(std::begin(t->recentMax), std::end(t->recentMax), 0);
        t->ringIndex = 0;
        t->ringCount = 0;
    }
    const int cam = t->camIndex.load();
    // A negative index turns off only the probe and the rate windows. The latency report and the
    // rendered timestamps below still run.
    if (cam >= 0) {
        vnprobe::noteCameraFrameTaken();
        const int64_t now = g_tapSteady.load().nowMs();
        if (t->windowStart == 0)
            t->windowStart = now;
        if (t->lastFrame != 0) {
            const int64_t interval = now - t->lastFrame;
            if (t->minInterval == -1 || interval < t->minInterval)
                t->minInterval = interval;
            if (interval > t->maxInterval)
                t->maxInterval = interval;
        }
        t->lastFrame = now;
        ++t->frames;
        // A window closes on the first frame at or after 1000 ms, so the rate is divided by the
        // real length: 20 frames in 1020 ms give 19.6 fps.
        if (now - t->windowStart >= 1000) {
            t->recentMax[t->ringIndex] = t->maxInterval;
            t->ringIndex = (t->ringIndex + 1) % 5;
            t->ringCount = std::min(t->ringCount + 1, 5);
            // The reported peak spans up to five windows while the minimum covers just this one. A
            // single 120 ms gap is therefore still reported in the four windows after its own.
            int64_t peak = 0;
            for (int i = 0; i < t->ringCount; ++i)
                peak = std::max(peak, t->recentMax[i]);
            PerfMonitor::instance()->reportOutputFps(cam, double(t->frames) * 1000.0 / double(now - t->windowStart),
                                                     double(t->minInterval), double(peak));
            // lastFrame is kept, so the interval that crosses the window boundary counts in the
            // new window.
            t->windowStart = now;
            t->frames = 0;
            t->minInterval = -1;
            t->maxInterval = 0;
        }
    }
    const long long ptsMs = static_cast<long long>(frame->timestamp / 1000000);
    // Loaded once into a local, so the pointer tested is the pointer called even if
    // setLatencyReport() stores null meanwhile.
    if (const auto report = g_tapLatencyReport.load(std::memory_order_relaxed))
        report(7, ptsMs);
    if (t->writePts.load()) {
        // Keyed by the wall time of the video tick that shows the frame, the time the canvas
        // frame of that tick carries; the filter itself may run some way into the tick.
        long long key = g_tapWall.load().nowMs();
        // Shifts the wall time by the distance between the tick and the present on the OBS clock:
        // for a tick 5 ms ago the key is now - 5. The casts to signed matter, as the unsigned
        // difference would wrap for a past tick. A tick of 0 leaves the plain wall time.
        if (const uint64_t tick = obs_get_video_frame_time(); tick > 0)
            key += (static_cast<long long>(tick) - static_cast<long long>(os_gettime_ns())) / 1000000;
        CanvasCapture::pushRenderedPts(key, ptsMs, obs_filter_get_parent(t->context));
    }
    return frame;
}

}  // namespace

// ---- ObsColorTrc -----------------------------------------------------------------------

void ObsColorTrc::registerFilterType()
{
    // test_and_set() returns the earlier state, so the first caller registers and later ones
    // return until forgetRegistration().
    if (g_trcRegistered.test_and_set())
        return;
    static obs_source_info info{};
    info.id = kId;
    info.type = OBS_SOURCE_TYPE_FILTER;
    // Without the async flag libobs treats this as an effect filter and calls video_render when
    // the source is drawn.
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = [](void*) { return ObsColorTrc::kName; };
    info.create = trcCreate;
    info.destroy = trcDestroy;
    info.video_render = trcVideoRender;
    obs_register_source_s(&info, sizeof(info));
    qInfo() << "[COLOR-TRC] filter type registered:" << kId;
#if VN_OBS_CAMERA_PICTURE
    qInfo() << "[COLOR-TRC] cameras drawn in one pass from libobs's converted picture:"
            << (vn_obs_camera_picture_usable() ? "yes" : "no, libobs is not the version this build read");
#else
    qInfo() << "[COLOR-TRC] cameras drawn in one pass from libobs's converted picture: no, not in this build";
#endif
}

// Clears the flag only and unregisters nothing, so it belongs after the libobs shutdown; earlier,
// the next attach would register the same id a second time.
void ObsColorTrc::forgetRegistration()
{
    g_trcRegistered.clear();
}

bool ObsColorTrc::texelOnPixel()
{
    // The filter draws its picture at its own size at the origin of the current transform.
    // With no scale, rotation or shear, a whole-pixel offset and the canvas as the
    // viewport (libobs draws the canvas through an ortho of its own size), each texel
    // lands on one pixel.
    matrix4 m;
    gs_matrix_get(&m);
    // Absorbs float rounding: an offset of 100.00005 counts as whole, 100.5 does not.
    constexpr float eps = 1e-4f;
    const auto near = [](float a, float b) { return std::abs(a - b) < eps; };
    const auto whole = [&](float v) { return near(v, std::round(v)); };
    if (!near(m.x.x, 1.0f) || !near(m.x.y, 0.0f) || !near(m.x.z, 0.0f) || !near(m.y.x, 0.0f) || !near(m.y.y, 1.0f) ||
        !near(m.y.z, 0.0f) || !near(m.z.x, 0.0f) || !near(m.z.y, 0.0f) || !near(m.z.z, 1.0f) || !whole(m.t.x) ||
        !whole(m.t.y))
        return false;
    gs_rect viewport{};
    gs_get_viewport(&viewport);
    obs_video_info ovi{};
    // A 1920x1080 canvas shown in a 960x540 viewport fails here although its matrix may pass.
    // False is also the answer when there is no video info, and leads to the bilinear technique,
    // which suits any transform.
    return obs_get_video_info(&ovi) && viewport.cx == int(ovi.base_width) && viewport.cy == int(ovi.base_height);
}

bool ObsColorTrc::attachIfNeeded(obs_source_t* source, int colorTrc)
{
    if (!source)
        return false;
    if (colorTrc != 1) {
        // fetch_add() returns the count before this call, so the 1st, 301st and 601st skip are
        // logged.
        const uint64_t n = g_trcSkips.fetch_add(1);
        if (n % 300 == 0)
            qInfo() << "[COLOR-TRC] skip attach, color_trc=" << colorTrc << "(expect BT709 =" << 1 << ")";
        return false;
    }
    registerFilterType();
    // The lookup returns a new reference, released at once because only the filter's existence
    // matters. This keeps repeated calls from stacking filters, which would apply the curve twice.
    if (obs_source_t* existing = obs_source_get_filter_by_name(source, kName)) {
        obs_source_release(existing);
        return true;
    }
    obs_source_t* filter = obs_source_create_private(kId, kName, nullptr);
    // libobs hands back a source even when its create callback failed.
    if (filter && !obs_obj_get_data(filter)) {
        obs_source_release(filter);
        filter = nullptr;
    }
    if (!filter) {
        qCritical() << "[COLOR-TRC] create filter failed";
        return false;
    }
    obs_source_filter_add(source, filter);
    // Adding gave the source its own reference, so this drops the one from creation and the filter
    // then lives as long as the source holds it.
    obs_source_release(filter);
    qInfo() << "[COLOR-TRC] attached to source" << obs_source_get_name(source) << "color_trc=" << 1;
    return true;
}

double ObsColorTrc::encode(double rec709)
{
    // Input outside 0..1 is clamped, as in the shader. 0.05 becomes 0.00281 in linear light, under
    // the threshold, and gives 0.0363; 0.5 becomes 0.2569 and gives about 0.544.
    const double v = std::clamp(rec709, 0.0, 1.0);
    const double l = std::pow(v, 1.961);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

std::string ObsColorTrc::effectText()
{
    return trcEffectText();
}

double ObsColorTrc::fitted(double rec709)
{
    // As the shader: in float, Horner's steps, the knee by step().
    const float v = static_cast<float>(std::clamp(rec709, 0.0, 1.0));
    // With a constant term the loop stops one coefficient early and the last is added without a
    // product: for kTrcHigh, i runs from 1 to 7 and c[8] is added. Coefficients are cast one by
    // one so that rounding follows the shader's float literals.
    auto horner = [v](const double* c, size_t n, bool constant) {
        float r = static_cast<float>(c[0]) * v;
        for (size_t i = 1; i + (constant ? 1 : 0) < n; ++i)
            r = (r + static_cast<float>(c[i])) * v;
        return constant ? r + static_cast<float>(c[n - 1]) : r;
    };
    const float lo = horner(kTrcLow, std::size(kTrcLow), false);
    const float hi = horner(kTrcHigh, std::size(kTrcHigh), true);
    // Includes the knee itself in the high branch, as step() does.
    return v >= static_cast<float>(kTrcKnee) ? hi : lo;
}

// ---- ObsFrameTap -----------------------------------------------------------------------

void ObsFrameTap::setLatencyReport(LatencyReportFn report)
{
    // Takes effect with the next frame of every tap; null turns the reports off.
    g_tapLatencyReport.store(report);
}

// Applies to all taps at once. Swapping the steady clock while a window is open would subtract
// times of two different clocks, so set it before frames flow.
void ObsFrameTap::setClocks(vn::Clock steady, vn::Clock wall)
{
    g_tapSteady.store(steady);
    g_tapWall.store(wall);
}

void ObsFrameTap::registerFilterType()
{
    if (g_tapRegistered.test_and_set())
        return;
    static obs_source_info info{};
    info.id = kId;
    info.type = OBS_SOURCE_TYPE_FILTER;
    // The async flag makes libobs pass the source's frames through filter_video; this filter has
    // no drawing callback.
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
    info.get_name = [](void*) { return ObsFrameTap::kName; };
    info.create = tapCreate;
    info.destroy = tapDestroy;
    info.update = tapUpdate;
    info.filter_video = tapFilterVideo;
    obs_register_source_s(&info, sizeof(info));
    qInfo() << "[FRAME-TAP] filter type registered:" << kId;
}

void ObsFrameTap::forgetRegistration()
{
    g_tapRegistered.clear();
}

// Leaves the source with one tap carrying the given values. A source that already has one is
// updated in place, so calling again with the same values changes nothing.
void ObsFrameTap::attachTo(obs_source_t* source, bool writePts, int camIndex)
{
    if (!source)
        return;
    registerFilterType();
    if (obs_source_t* existing = obs_source_get_filter_by_name(source, kName)) {
        obs_data_t* settings = obs_source_get_settings(existing);
        // The old values have to be read before the setters below, because settings is the
        // filter's own object and not a copy.
        const int oldCam = static_cast<int>(obs_data_get_int(settings, "cam_index"));
        const bool oldWrite = obs_data_get_bool(settings, "write_pts");
        if (oldCam != camIndex || oldWrite != writePts) {
            obs_data_set_bool(settings, "write_pts", writePts);
            obs_data_set_int(settings, "cam_index", camIndex);
            // Needed to reach tapUpdate(); changing the settings object alone would leave the
            // tap's atomics at their old values.
            obs_source_update(existing, settings);
            qInfo() << "[FRAME-TAP] re-sync on reused source" << obs_source_get_name(source) << "cam" << oldCam << "->"
                    << camIndex;
            if (oldWrite != writePts)
                qInfo() << "[FRAME-TAP] re-sync write_pts" << oldWrite << "->" << writePts;
        }
        obs_data_release(settings);
        obs_source_release(existing);
        return;
    }
    obs_data_t* settings = obs_data_create();
    obs_data_set_bool(settings, "write_pts", writePts);
    obs_data_set_int(settings, "cam_index", camIndex);
    obs_source_t* filter = obs_source_create_private(kId, kName, settings);
    // tapCreate() has read the values by now, and releasing ahead of the null check covers the
    // failure path as well.
    obs_data_release(settings);
    if (!filter) {
        qCritical() << "[FRAME-TAP] create filter failed";
        return;
    }
    obs_source_filter_add(source, filter);
    obs_source_release(filter);
    qInfo() << "[FRAME-TAP] attached to source" << obs_source_get_name(source) << "write_pts=" << writePts
            << "cam=" << camIndex;
}
