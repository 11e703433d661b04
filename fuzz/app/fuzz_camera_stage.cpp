// The camera stage's intake of outside values: the frame mapping into OBS (any format,
// size, line sizes and colour fields) and the whiteboard corners drawn by the user,
// clamped and handed to the quadrilateral map builder at a fuzzed size, then remapped.
#include "FuzzQuiet.h"
#include "VideoEffectManager.h"

#include <QList>
#include <QPoint>

#include <cstring>
#include <obs.h>
#include <vector>

extern "C" {
#include "convex_quad_to_rect_perspective_api.h"
#include "merge_remap_image.h"

#include <libavutil/frame.h>
}

namespace {

template <typename T> T take(const uint8_t*& p, size_t& n)
{
    T v{};
    const size_t k = std::min(sizeof(T), n);
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vn::fuzz::check;
    const uint8_t* p = data;
    size_t n = size;

    // Frame mapping: pointers and line sizes are borrowed, never read through.
    AVFrame f{};
    uint8_t pixel = 0;
    f.format = take<int16_t>(p, n);
    f.width = take<int16_t>(p, n);
    f.height = take<int16_t>(p, n);
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        f.data[i] = &pixel;
        f.linesize[i] = take<int16_t>(p, n);
    }
    f.colorspace = static_cast<AVColorSpace>(take<uint8_t>(p, n));
    f.color_trc = static_cast<AVColorTransferCharacteristic>(take<uint8_t>(p, n));
    f.color_primaries = static_cast<AVColorPrimaries>(take<uint8_t>(p, n));
    f.color_range = static_cast<AVColorRange>(take<uint8_t>(p, n) % 4);
    obs_source_frame2 out{};
    if (VideoEffectManager::avframeToObsFrame(&f, &out))
        check(out.format != VIDEO_FORMAT_NONE && out.data[0] == &pixel, "mapped frame");

    // Corners at a size of up to 256 x 256.
    const int w = 2 + 2 * (take<uint8_t>(p, n) % 128);
    const int h = 2 + 2 * (take<uint8_t>(p, n) % 128);
    QList<QPoint> points;
    for (int i = 0; i < 4; ++i) {
        const int x = take<int32_t>(p, n);
        const int y = take<int32_t>(p, n);
        points.append(QPoint(x, y));
    }
    std::array<point_s, 4> corners = VideoEffectManager::clampCorners(points, w, h);
    for (const point_s& c : corners)
        check(c.x >= 0 && c.x <= w && c.y >= 0 && c.y <= h, "corner inside the frame");
    merge_remap_task_s* task = nullptr;
    if (merge_remap_task_create(w, h, 0, 0, 0x101010, &task) != 0)
        return 0;
    if (general_quad_perspective_task_mmap_update(task, w, h, w, h, corners.data(), -1.0f, 0) == 0) {
        std::vector<uint8_t> src(size_t(w) * h * 3 / 2, 90), dst(size_t(w) * h * 3 / 2);
        image_planes_s s{src.data(), src.data() + size_t(w) * h, src.data() + size_t(w) * h * 5 / 4};
        image_planes_s d{dst.data(), dst.data() + size_t(w) * h, dst.data() + size_t(w) * h * 5 / 4};
        merge_remap_image_task_run(task, d, s);
    }
    merge_remap_task_destory(&task);
    return 0;
}
