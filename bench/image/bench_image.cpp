// Image hot paths at 1920x1080 beside OpenCV and libyuv, all on the same images.
#include "bgr_to_yuv.h"
#include "convex_quad_to_rect_perspective_api.h"
#include "isp_scaler_yuv.h"
#include "merge_remap_image.h"
#include "perspective_merge_map_producor.h"
#include "yuv_to_bgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <libyuv.h>
#include <libyuv/scale_rgb.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <utility>
#include <vector>

namespace {

// Times remapping, scaling and colour conversion of one synthetic 1920x1080 frame held in several
// pixel formats, with an OpenCV or libyuv call beside many of the project's own. Source pixels
// come from images(), built once and only read after that, and the remap benchmarks share the quad
// from pitchQuad(), so rivals get equal input. Buffers are sized and stored maps built before the
// timing loop, and ClobberMemory makes the compiler treat the written pixels as used. The OpenCV
// cases are registered twice: by the macros at the end with OpenCV's default threads, and through
// oneThread with a single one.
constexpr int W = 1920, H = 1080, NW = 512, NH = 288;

// Holds random noise in each format. Only nv12 is derived from another buffer: it carries the same
// samples as i420, while yuyv, bgr and bgra are unrelated pictures.
struct Images {
    std::vector<uint8_t> i420, yuyv, bgr, bgra, nv12;
    Images()
    {
        // The fixed seed gives the same bytes in each run of a build, so timings from separate
        // runs compare.
        std::mt19937 rng(1);
        // Luma stays in 16..235 and chroma in 16..240, the limited video range, while the RGB
        // bytes use all of 0..255. The type is int because the standard does not define this
        // distribution for 8-bit types.
        std::uniform_int_distribution<int> dy(16, 235), dc(16, 240), d(0, 255);
        // One and a half bytes a pixel: 2073600 of Y, then 518400 of U, then 518400 of V, back to
        // back without padding.
        i420.resize(W * H * 3 / 2);
        for (size_t i = 0; i < i420.size(); ++i)
            i420[i] = uint8_t(i < size_t(W) * H ? dy(rng) : dc(rng));
        nv12.assign(i420.begin(), i420.begin() + W * H);
        // NV12 keeps the Y plane and interleaves the chroma as U, V, U, V. V starts at W * H * 5 /
        // 4 = 2592000, which is the Y plane plus a quarter.
        for (int i = 0; i < W * H / 4; ++i) {
            nv12.push_back(i420[W * H + i]);
            nv12.push_back(i420[W * H * 5 / 4 + i]);
        }
        yuyv.resize(2 * W * H);
        // Bytes run Y U Y V, so even indexes are luma and odd ones chroma.
        for (size_t i = 0; i < yuyv.size(); ++i)
            yuyv[i] = uint8_t((i & 1) ? dc(rng) : dy(rng));
        bgr.resize(3 * W * H);
        bgra.resize(4 * W * H);
        for (auto &b : bgr)
            b = uint8_t(d(rng));
        for (auto &b : bgra)
            b = uint8_t(d(rng));
    }
    const uint8_t *y() const { return i420.data(); }
    const uint8_t *u() const { return i420.data() + W * H; }
    const uint8_t *v() const { return i420.data() + W * H * 5 / 4; }
};

const Images &images()
{
    // Built on the first call and kept until the program ends, so pointers into it stay valid for
    // each benchmark.
    static Images img;
    return img;
}

// The 70/45 pitch trapezoid of a 1920x1080 camera.
const pointf_s *pitchQuad()
{
    static pointf_s q[4];
    // The comma expression runs the quad computation as part of a static's initialiser, so q is
    // filled once and later calls only return it.
    static bool done = (get_pitch_correction_quad(W, H, 70, 45, q), true);
    (void)done;
    return q;
}

// Gives the matrix from an output pixel to its source position. That is why the output corners go
// in as OpenCV's source argument: remapping asks where each output pixel comes from.
cv::Mat pitchHomography(int ow, int oh)
{
    const pointf_s *q = pitchQuad();
    // Corners run clockwise from the top left and are paired with q by index, so both lists must
    // keep the same order.
    std::vector<cv::Point2f> dst = {{0, 0}, {float(ow), 0}, {float(ow), float(oh)}, {0, float(oh)}}, src;
    // Moving all four corners by 0.499 moves each mapped position by the same amount, so a later
    // truncation rounds to nearest: 10.6 becomes 11.099 and gives 11, while 10.5 becomes 10.999
    // and gives 10.
    for (int k = 0; k < 4; ++k)
        src.emplace_back(q[k].x + 0.499f, q[k].y + 0.499f);
    return cv::getPerspectiveTransform(dst, src);
}

// ---- remap ----

void BM_RemapMapBuild_Ours(benchmark::State &st)
{
    remap_window_s win{0, 0, W, H, W, H};
    // The map's size depends on its type, so the type named here has to agree with the function
    // that fills the map and the one that reads it.
    std::vector<uint8_t> map(merge_remap_map_size(REMAP_TYPE_I420, win));
    for (auto _ : st)
        benchmark::DoNotOptimize(get_perspective_map_i420(pitchQuad(), map.data(), W, H, win));
}

// The map is built before the loop, so this times only its use; BM_RemapMapBuild_Ours times the
// building.
void BM_RemapI420_Ours(benchmark::State &st)
{
    const Images &img = images();
    remap_window_s win{0, 0, W, H, W, H};
    std::vector<uint8_t> map(merge_remap_map_size(REMAP_TYPE_I420, win)), out(W * H * 3 / 2);
    get_perspective_map_i420(pitchQuad(), map.data(), W, H, win);
    // Only the first plane pointer is set; in both buffers the chroma planes follow the luma
    // directly.
    image_planes_s s{const_cast<uint8_t *>(img.y()), nullptr, nullptr}, d{out.data(), nullptr, nullptr};
    for (auto _ : st) {
        remap_image_interpolation_i420_merge(&d, &s, map.data(), W, H, win);
        benchmark::ClobberMemory();
    }
}

// OpenCV's remap with stored maps, the same work as ours: luma bilinear from a fixed-point map,
// chroma nearest from integer maps of the chroma planes.
struct CvMaps {
    cv::Mat y1, y2;  // luma: integer positions and fixed-point fractions
    cv::Mat c;       // chroma: integer positions in the chroma planes, one per chroma output sample
};

// The pitch correction's source position of every output pixel; chroma from the luma position
// of its even column (and, for I420, even row), halved as ours does.
CvMaps cvMaps(int chromaRows)
{
    // Output and source are the same size here, so the matrix corrects the perspective without
    // scaling.
    cv::Mat M = pitchHomography(W, H);
    cv::Mat fx(H, W, CV_32F), fy(H, W, CV_32F);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            // The perspective divisor changes from pixel to pixel, so both coordinates are divided
            // by it. The sums stay in double and are narrowed to float only at the end.
            double w = M.at<double>(2, 0) * j + M.at<double>(2, 1) * i + M.at<double>(2, 2);
            fx.at<float>(i, j) = float((M.at<double>(0, 0) * j + M.at<double>(0, 1) * i + M.at<double>(0, 2)) / w);
            fy.at<float>(i, j) = float((M.at<double>(1, 0) * j + M.at<double>(1, 1) * i + M.at<double>(1, 2)) / w);
        }
    CvMaps m;
    // Converting once here spares each remap call the work of turning float positions into integer
    // positions and table indexes for the fractions.
    cv::convertMaps(fx, fy, m.y1, m.y2, CV_16SC2);
    // With 540 chroma rows the step is 2 and every other luma row is sampled; with 1080 it is 1.
    // chromaRows has to divide H.
    const int step = H / chromaRows;
    m.c.create(chromaRows, W / 2, CV_16SC2);
    for (int i = 0; i < chromaRows; ++i)
        for (int j = 0; j < W / 2; ++j) {
            // The clamp keeps the halved positions inside the 960x540 chroma planes: at most 1918
            // >> 1 = 959 across and 1078 >> 1 = 539 down. Positions off the frame thus take chroma
            // from its edge.
            float x = std::clamp(fx.at<float>(i * step, 2 * j), 0.0f, float(W - 2));
            float y = std::clamp(fy.at<float>(i * step, 2 * j), 0.0f, float(H - 2));
            // Truncate first, then halve: a luma x of 101.7 becomes 101 and then chroma column 50.
            m.c.at<cv::Vec2s>(i, j) = cv::Vec2s(short(int(x) >> 1), short(int(y) >> 1));
        }
    return m;
}

void BM_RemapI420_OpenCvRemap(benchmark::State &st)
{
    const Images &img = images();
    const CvMaps m = cvMaps(H / 2);
    // These headers wrap the shared planes without copying. The const_cast is there because
    // cv::Mat takes a non-const pointer; remap only reads its source.
    cv::Mat y(H, W, CV_8UC1, const_cast<uint8_t *>(img.y())), u(H / 2, W / 2, CV_8UC1, const_cast<uint8_t *>(img.u())),
        v(H / 2, W / 2, CV_8UC1, const_cast<uint8_t *>(img.v()));
    // The outputs start empty; the first remap allocates them and later passes reuse the memory,
    // as size and type do not change.
    cv::Mat oy, ou, ov;
    for (auto _ : st) {
        cv::remap(y, oy, m.y1, m.y2, cv::INTER_LINEAR);
        // The chroma map has whole positions only, so there is no fraction map to pass and nearest
        // is the matching mode.
        cv::remap(u, ou, m.c, cv::noArray(), cv::INTER_NEAREST);
        cv::remap(v, ov, m.c, cv::noArray(), cv::INTER_NEAREST);
        benchmark::ClobberMemory();
    }
}

// I420 in, YUYV out: OpenCV's remap of the three planes (chroma to 4:2:2) and libyuv's packing.
void BM_RemapI420ToYuyv_OpenCvRemap(benchmark::State &st)
{
    const Images &img = images();
    // Asking for H chroma rows yields 960x1080 chroma, the 4:2:2 layout that YUYV needs. Two luma
    // rows can then read the same source chroma row.
    const CvMaps m = cvMaps(H);
    cv::Mat y(H, W, CV_8UC1, const_cast<uint8_t *>(img.y())), u(H / 2, W / 2, CV_8UC1, const_cast<uint8_t *>(img.u())),
        v(H / 2, W / 2, CV_8UC1, const_cast<uint8_t *>(img.v()));
    cv::Mat oy, ou, ov;
    std::vector<uint8_t> out(2 * W * H);
    for (auto _ : st) {
        cv::remap(y, oy, m.y1, m.y2, cv::INTER_LINEAR);
        cv::remap(u, ou, m.c, cv::noArray(), cv::INTER_NEAREST);
        cv::remap(v, ov, m.c, cv::noArray(), cv::INTER_NEAREST);
        // The strides W and W / 2 hold because remap allocated these outputs itself, which leaves
        // no gap between rows.
        libyuv::I422ToYUY2(oy.data, W, ou.data, W / 2, ov.data, W / 2, out.data(), 2 * W, W, H);
        benchmark::ClobberMemory();
    }
}

void BM_RemapI420ToYuyv_Ours(benchmark::State &st)
{
    const Images &img = images();
    remap_window_s win{0, 0, W, H, W, H};
    // This map type goes with the YUYV builder and remapper below, and the output takes two bytes
    // a pixel.
    std::vector<uint8_t> map(merge_remap_map_size(REMAP_TYPE_I420_TO_YUYV, win)), out(2 * W * H);
    get_perspective_map_i420_to_yuyv(pitchQuad(), map.data(), W, H, win);
    image_planes_s s{const_cast<uint8_t *>(img.y()), nullptr, nullptr};
    for (auto _ : st) {
        remap_image_interpolation_i420_to_yuyv_merge(out.data(), &s, map.data(), W, H, win);
        benchmark::ClobberMemory();
    }
}

// ---- scale: 1920x1080 to the detector's 512x288 ----

void BM_ScaleI420_Ours(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(NW * NH * 3 / 2);
    image_planes_s s{const_cast<uint8_t *>(img.y()), nullptr, nullptr}, d{out.data(), nullptr, nullptr};
    for (auto _ : st) {
        // The crop rectangle is the whole frame, so this is pure scaling, by 3.75 in both
        // directions (1920 / 512 and 1080 / 288).
        image_scale_crop_yuv420p(crect_s{0, 0, W, H}, W, H, NW, NH, &s, &d);
        benchmark::ClobberMemory();
    }
}

void BM_ScaleI420_Libyuv(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(NW * NH * 3 / 2);
    // The output planes are packed like the input: 147456 bytes of Y, then 36864 each of U and V.
    uint8_t *y = out.data(), *u = y + NW * NH, *v = u + NW * NH / 4;
    for (auto _ : st) {
        // libyuv applies the bilinear filter to chroma as well, whereas the OpenCV version below
        // filters only luma, so the two do not do equal work.
        libyuv::I420Scale(img.y(), W, img.u(), W / 2, img.v(), W / 2, W, H, y, NW, u, NW / 2, v, NW / 2, NW, NH,
                          libyuv::kFilterBilinear);
        benchmark::ClobberMemory();
    }
}

void BM_ScaleI420_OpenCvResize(benchmark::State &st)
{
    const Images &img = images();
    cv::Mat y(H, W, CV_8UC1, const_cast<uint8_t *>(img.y())), u(H / 2, W / 2, CV_8UC1, const_cast<uint8_t *>(img.u())),
        v(H / 2, W / 2, CV_8UC1, const_cast<uint8_t *>(img.v()));
    cv::Mat oy, ou, ov;
    for (auto _ : st) {
        cv::resize(y, oy, cv::Size(NW, NH), 0, 0, cv::INTER_LINEAR);
        cv::resize(u, ou, cv::Size(NW / 2, NH / 2), 0, 0, cv::INTER_NEAREST);
        cv::resize(v, ov, cv::Size(NW / 2, NH / 2), 0, 0, cv::INTER_NEAREST);
        benchmark::ClobberMemory();
    }
}

void BM_ScaleYuyv_Ours(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(2 * NW * NH);
    for (auto _ : st) {
        image_scale_crop_yuyv(crect_s{0, 0, W, H}, W, H, NW, NH, img.yuyv.data(), out.data());
        benchmark::ClobberMemory();
    }
}

void BM_ScaleBgr_Ours(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(3 * NW * NH);
    for (auto _ : st) {
        image_scale_crop_bgr(crect_s{0, 0, W, H}, W, H, NW, NH, img.bgr.data(), out.data());
        benchmark::ClobberMemory();
    }
}

void BM_ScaleBgr_OpenCvResize(benchmark::State &st)
{
    const Images &img = images();
    cv::Mat in(H, W, CV_8UC3, const_cast<uint8_t *>(img.bgr.data())), out;
    for (auto _ : st) {
        cv::resize(in, out, cv::Size(NW, NH), 0, 0, cv::INTER_LINEAR);
        benchmark::ClobberMemory();
    }
}

void BM_ScaleBgr_LibyuvRgb(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(3 * NW * NH);
    for (auto _ : st) {
        // libyuv takes strides in bytes, hence three times the width.
        libyuv::RGBScale(img.bgr.data(), 3 * W, W, H, out.data(), 3 * NW, NW, NH, libyuv::kFilterBilinear);
        benchmark::ClobberMemory();
    }
}

// ---- colour conversion at 1920x1080 ----

void BM_I420ToBgr_Ours(benchmark::State &st)
{
    std::vector<uint8_t> out(3 * W * H);
    for (auto _ : st) {
        yuv420p_to_bgr24(images().i420.data(), out.data(), W, H);
        benchmark::ClobberMemory();
    }
}

void BM_I420ToBgr_Libyuv(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(3 * W * H);
    for (auto _ : st) {
        libyuv::I420ToRGB24(img.y(), W, img.u(), W / 2, img.v(), W / 2, out.data(), 3 * W, W, H);
        benchmark::ClobberMemory();
    }
}

void BM_I420ToBgr_OpenCv(benchmark::State &st)
{
    // OpenCV expects I420 as one single-channel image of one and a half times the height: 1620
    // rows of 1920 bytes.
    cv::Mat in(H * 3 / 2, W, CV_8UC1, const_cast<uint8_t *>(images().i420.data())), out;
    for (auto _ : st) {
        cv::cvtColor(in, out, cv::COLOR_YUV2BGR_I420);
        benchmark::ClobberMemory();
    }
}

void BM_Nv12ToBgr_Ours(benchmark::State &st)
{
    std::vector<uint8_t> out(3 * W * H);
    for (auto _ : st) {
        yuv420sp_to_bgr24(images().nv12.data(), out.data(), W, H);
        benchmark::ClobberMemory();
    }
}

void BM_Nv12ToBgr_Libyuv(benchmark::State &st)
{
    const Images &img = images();
    std::vector<uint8_t> out(3 * W * H);
    for (auto _ : st) {
        // The interleaved chroma plane starts after W * H bytes and has stride W, as a row holds
        // 960 pairs of two bytes.
        libyuv::NV12ToRGB24(img.nv12.data(), W, img.nv12.data() + W * H, W, out.data(), 3 * W, W, H);
        benchmark::ClobberMemory();
    }
}

void BM_YuyvToBgr_Ours(benchmark::State &st)
{
    std::vector<uint8_t> out(3 * W * H);
    for (auto _ : st) {
        yuyv_to_bgr24(images().yuyv.data(), out.data(), W, H);
        benchmark::ClobberMemory();
    }
}

void BM_YuyvToBgr_OpenCv(benchmark::State &st)
{
    cv::Mat in(H, W, CV_8UC2, const_cast<uint8_t *>(images().yuyv.data())), out;
    for (auto _ : st) {
        cv::cvtColor(in, out, cv::COLOR_YUV2BGR_YUY2);
        benchmark::ClobberMemory();
    }
}

// The output has four bytes a pixel against three in the other YUYV benchmarks, so it writes a
// third more memory.
void BM_YuyvToBgra_Libyuv(benchmark::State &st)
{
    std::vector<uint8_t> out(4 * W * H);
    for (auto _ : st) {
        libyuv::YUY2ToARGB(images().yuyv.data(), 2 * W, out.data(), 4 * W, W, H);
        benchmark::ClobberMemory();
    }
}

void BM_BgraToYuyv_Ours(benchmark::State &st)
{
    std::vector<uint8_t> out(2 * W * H);
    for (auto _ : st) {
        bgr_to_yuyv(images().bgra.data(), out.data(), W, H, 0, 1);
        benchmark::ClobberMemory();
    }
}

void BM_BgraToYuyv_Libyuv(benchmark::State &st)
{
    std::vector<uint8_t> out(2 * W * H);
    for (auto _ : st) {
        // libyuv names ARGB by the little-endian word, so in memory it is B, G, R, A, the order of
        // the bgra buffer.
        libyuv::ARGBToYUY2(images().bgra.data(), 4 * W, out.data(), 2 * W, W, H);
        benchmark::ClobberMemory();
    }
}

// The OpenCV benchmarks again with OpenCV held to one thread, as ours run: like with like.
template <void (*F)(benchmark::State &)> void oneThread(benchmark::State &st)
{
    // OpenCV's thread count is global to the process. It is put back after the run, or later
    // benchmarks would also be held to one thread.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    F(st);
    cv::setNumThreads(threads);
}

// The initialiser runs before main, so these entries exist when the benchmarks are chosen. It also
// runs before the macros below, so the one-thread versions are registered first. The bool only
// gives the lambda something to initialise.
const bool kOneThreadRegistered = [] {
    // Each oneThread instance is a plain function with its target compiled in, so an ordinary
    // function pointer is enough.
    const std::pair<const char *, void (*)(benchmark::State &)> runs[] = {
        {"BM_RemapI420_OpenCvRemap/threads:1", oneThread<BM_RemapI420_OpenCvRemap>},
        {"BM_RemapI420ToYuyv_OpenCvRemap/threads:1", oneThread<BM_RemapI420ToYuyv_OpenCvRemap>},
        {"BM_ScaleI420_OpenCvResize/threads:1", oneThread<BM_ScaleI420_OpenCvResize>},
        {"BM_ScaleBgr_OpenCvResize/threads:1", oneThread<BM_ScaleBgr_OpenCvResize>},
        {"BM_I420ToBgr_OpenCv/threads:1", oneThread<BM_I420ToBgr_OpenCv>},
        {"BM_YuyvToBgr_OpenCv/threads:1", oneThread<BM_YuyvToBgr_OpenCv>},
    };
    for (const auto &r : runs)
        benchmark::RegisterBenchmark(r.first, r.second)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

// The unit only changes how times are printed.
BENCHMARK(BM_RemapMapBuild_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapI420_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapI420_OpenCvRemap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapI420ToYuyv_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapI420ToYuyv_OpenCvRemap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleI420_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleI420_Libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleI420_OpenCvResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleYuyv_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBgr_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBgr_OpenCvResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBgr_LibyuvRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_I420ToBgr_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_I420ToBgr_Libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_I420ToBgr_OpenCv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nv12ToBgr_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nv12ToBgr_Libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YuyvToBgr_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YuyvToBgr_OpenCv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YuyvToBgra_Libyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgraToYuyv_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgraToYuyv_Libyuv)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
