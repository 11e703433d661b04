// A private GL context current on the test thread, with texture upload and read-back helpers.
#pragma once

#include "utils/BEFColorConverter.h"
#include "utils/BEFEffectGLContext.h"
#include "utils/BEImageUtil.h"

#include <cstdint>
#include <random>
#include <vector>

namespace retouch_test {

// Ties the helper's lifetime to the context. The destructor body runs before the members are
// destroyed, so util.destroy() still has its context. Tests must check ok before using upload or
// readRgba.
struct GLThreadContext {
    BEF::BEFEffectGLContext ctx;
    BEImageUtil util;
    bool ok = false;
    GLThreadContext()
    {
        // makeCurrentContext is not tried when initialisation fails, and util is set up just when
        // both steps worked.
        ok = ctx.initGLContext() && ctx.makeCurrentContext();
        if (ok)
            util.init();
    }
    ~GLThreadContext()
    {
        if (ok)
            util.destroy();
    }
    // The texture name is returned and not remembered here, so releasing it is up to the caller.
    unsigned int upload(const std::vector<uint8_t>& data, int w, int h, int layout)
    {
        unsigned int t = BEImageUtil::createTexture();
        BEImageUtil::transferBufferToTexture(data.data(), w, h, t, layout);
        return t;
    }
    std::vector<uint8_t> readRgba(unsigned int tex, int w, int h)
    {
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        util.readPixel(tex, out.data(), w, h, BEF::BEF_COLOR_RGBA);
        return out;
    }
};

// Smooth colour gradients with a sharp block edge and some noise, opaque.
inline std::vector<uint8_t> testImage(int w, int h, unsigned seed = 7)
{
    // A fixed seed repeats the same noise from run to run, so results stay comparable.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    std::vector<uint8_t> img(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img[(static_cast<size_t>(y) * w + x) * 4];
            // The bounds are exclusive: a width of 90 puts the block at x = 31 to 44.
            const bool block = x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2;
            // Multiplying before dividing keeps the integer gradient smooth; x = 45 of 90 gives 40
            // + 85 = 125.
            const int r = block ? 220 : 40 + 170 * x / w;
            const int g = block ? 60 : 30 + 180 * y / h;
            const int b = block ? 90 : 200 - 150 * (x + y) / (w + h);
            auto clip = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clip(r + noise(rng));
            p[1] = clip(g + noise(rng));
            p[2] = clip(b + noise(rng));
            p[3] = 255;
        }
    return img;
}

inline int maxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int stride = 1, int channels = 1)
{
    // 1000 is beyond any byte difference, so buffers of unequal size fail whatever the tolerance.
    int m = a.size() == b.size() ? 0 : 1000;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // With stride 4 and channels 3, bytes 3, 7, 11 and so on are skipped, which leaves alpha
        // out of an RGBA comparison.
        if (stride > 1 && static_cast<int>(i % static_cast<size_t>(stride)) >= channels)
            continue;
        const int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        m = d > m ? d : m;
    }
    return m;
}

}  // namespace retouch_test
