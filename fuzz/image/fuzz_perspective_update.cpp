// Arbitrary corners, ratios, flips and modes through the general update, then a remap on
// buffers of exactly the frame size: nothing may be read or written outside them.
#include <cmath>
#include <vector>

#include "convex_quad_to_rect_perspective_api.h"
#include "fuzz_reader.h"
#include "merge_remap_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader in(data, size);
    int type = in.range(0, 2);
    int mode = in.range(-1, 1);
    int sw = 2 * in.range(1, 48), sh = 2 * in.range(1, 48);
    int ow = 2 * in.range(1, 48), oh = 2 * in.range(1, 48);
    int cw = 2 * in.range(1, 48), ch = 2 * in.range(1, 48);  // size the task is made for
    point_s quad[4];
    for (auto &p : quad) {
        p.x = in.take<int16_t>();
        p.y = in.take<int16_t>();
    }
    float ratio = in.take<float>();
    int flip = in.range(-1, 4);
    bool pitch = in.take<uint8_t>() & 1;
    float fov = in.take<float>(), tilt = in.take<float>();

    merge_remap_task_s *task = nullptr;
    if (merge_remap_task_create(cw, ch, type, mode, 0x101010, &task) != 0)
        return 0;
    int ret = pitch ? pitch_quad_perspective_task_mmap_update(task, sw, sh, ow, oh, fov, tilt)
                    : general_quad_perspective_task_mmap_update(task, sw, sh, ow, oh, quad, ratio, flip);
    if (ret == 0) {
        size_t src_size = type == 1 ? size_t(2) * sw * sh : size_t(sw) * sh * 3 / 2;
        size_t dst_size = type == 0 ? size_t(ow) * oh * 3 / 2 : size_t(2) * ow * oh;
        std::vector<uint8_t> src(src_size, 0x40), dst(dst_size);
        image_planes_s d{dst.data(), nullptr, nullptr}, s{src.data(), nullptr, nullptr};
        merge_remap_image_task_run(task, d, s);
    }
    merge_remap_task_destory(&task);
    return 0;
}
