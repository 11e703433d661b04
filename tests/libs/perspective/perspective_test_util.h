// Map inspection helpers for the perspective tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "merge_remap_image.h"

namespace vn::psptest {

inline uint32_t rd32(const uint8_t *p)
{
    uint32_t v;
    // Copies the bytes because a map is a plain byte buffer with no promised alignment; the value
    // is in the machine's byte order.
    std::memcpy(&v, p, 4);
    return v;
}

// Every read a remap makes through this map stays inside a src_width x src_height source.
inline void expectMapInside(int type, const uint8_t *map, remap_window_s w, int sw, int sh)
{
    const uint64_t area = uint64_t(sw) * sh;
    if (type == REMAP_TYPE_I420) {
        size_t n = size_t(w.width) * w.height;
        for (size_t k = 0; k < n; ++k) {
            uint32_t o = rd32(map + 8 * k);
            // The offset names the top left pixel of a 2 x 2 block, so the farthest read is one
            // row and one column on.
            ASSERT_LT(o + sw + 1, area) << "entry " << k;
            // The weights are products of eighths, so they sum to 8 * 8 = 64.
            ASSERT_EQ(map[8 * k + 4] + map[8 * k + 5] + map[8 * k + 6] + map[8 * k + 7], 64);
        }
        size_t nc = size_t(merge_remap_chroma_count(w.x, w.width, w.out_width)) *
                    merge_remap_chroma_count(w.y, w.height, w.out_height);
        // Twice the count, because the U table is followed by a V table of the same length.
        for (size_t k = 0; k < 2 * nc; ++k)
            ASSERT_LT(rd32(map + 8 * n + 4 * k), uint64_t(sw / 2) * (sh / 2));
        return;
    }
    size_t pairs = size_t(w.width / 2) * w.height;
    for (size_t k = 0; k < pairs; ++k) {
        // One 24-byte entry serves two pixels: luma offsets at 0 and 12, chroma offsets at 8 and
        // 20.
        const uint8_t *e = map + 24 * k;
        if (type == REMAP_TYPE_YUYV) {
            // YUYV offsets count bytes, two to a pixel, so the next row is 2 * sw away and the
            // next luma 2.
            ASSERT_LT(rd32(e) + 2 * sw + 2, 2 * area);
            ASSERT_LT(rd32(e + 12) + 2 * sw + 2, 2 * area);
            ASSERT_LT(rd32(e + 20), 2 * area);
        } else {
            ASSERT_LT(rd32(e) + sw + 1, area);
            ASSERT_LT(rd32(e + 12) + sw + 1, area);
            ASSERT_LT(rd32(e + 8), uint64_t(sw / 2) * (sh / 2));
        }
    }
}

} // namespace vn::psptest
