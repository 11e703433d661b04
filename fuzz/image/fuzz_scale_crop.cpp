// Arbitrary crops and sizes through every scaler on exact-size buffers.
#include <vector>

#include "fuzz_reader.h"
#include "isp_scaler_yuv.h"

// Picks sizes, rectangles and one of six scalers from the input, then runs that scaler once on
// buffers resized to its pixel formats.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzReader in(data, size);
    int sw = in.range(0, 80), sh = in.range(0, 80), dw = in.range(0, 120), dh = in.range(0, 120);
    // Each field is drawn on its own, so a crop can start below zero, reach past the 80-pixel
    // maximum source side or have a negative extent.
    crect_s crop{in.range(-4, 84), in.range(-4, 84), in.range(-4, 84), in.range(-4, 84)};
    crect_s map{in.range(-4, 124), in.range(-4, 124), in.range(-4, 124), in.range(-4, 124)};
    int which = in.range(0, 5);
    size_t sa = size_t(sw) * sh, da = size_t(dw) * dh;
    // Three bytes per pixel is the largest format, so the resizes below only shrink and keep the
    // 0x80 fill; the extra byte gives even a zero-area image an allocation.
    std::vector<uint8_t> src(3 * sa + 1, 0x80), dst(3 * da + 1);
    // the buffers hold exactly the image of the member's format
    switch (which) {
    case 0:
        src.resize(2 * sa), dst.resize(2 * da);
        image_scale_crop_yuyv(crop, sw, sh, dw, dh, src.data(), dst.data());
        break;
    case 1:
        src.resize(2 * sa), dst.resize(da);
        image_scale_crop_yuyv2grey(crop, sw, sh, dw, dh, src.data(), dst.data());
        break;
    case 2:
        src.resize(3 * sa), dst.resize(3 * da);
        image_scale_crop_bgr(crop, sw, sh, dw, dh, src.data(), dst.data());
        break;
    case 3: {
        // 4:2:0 takes one and a half bytes per pixel: 80x80 gives 6400 * 3 / 2 = 9600.
        src.resize(sa * 3 / 2), dst.resize(da * 3 / 2);
        image_planes_s s{src.data(), nullptr, nullptr}, d{dst.data(), nullptr, nullptr};
        image_scale_crop_yuv420p(crop, sw, sh, dw, dh, &s, &d);
        break;
    }
    case 4:
        src.resize(sa * 3 / 2), dst.resize(da * 3 / 2);
        image_scale_crop_yuv420sp(crop, sw, sh, dw, dh, src.data(), dst.data());
        break;
    default:
        src.resize(sa * 3 / 2), dst.resize(2 * da);
        image_scale_crop_i420toyuyv(crop, map, sw, sh, dw, dh, src.data(), dst.data());
        break;
    }
    return 0;
}
