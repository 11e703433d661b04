// The sink consumer's per-frame work: pool take plus BGRA scale or letterbox, beside
// libyuv's ARGBScale on the same sizes. "allocs" counts buffers the pool had to make
// after warm-up (0 when every frame reuses pooled memory).

#include "FrameScaler.h"
#include "VcamPixelBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <libyuv/scale_argb.h>
#include <vector>

using namespace vn::vcam;

namespace {

// Source width and height, then destination width and height, in pixels.
struct Case {
    int sw, sh, dw, dh;
};
const Case kCases[] = {{1920, 1080, 1280, 720}, {3840, 2160, 1920, 1080}, {1440, 1080, 1920, 1080}};

std::vector<uint8_t> picture(int w, int h)
{
    std::vector<uint8_t> v(size_t(w) * size_t(h) * 4);
    // A multiplicative hash gives a repeatable, noisy picture, the same for both benchmarks. The
    // cast keeps bits 24 to 31 of the product: i=1 gives 0x9E3779B1 and so 0x9E, or 158.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t((i * 2654435761u) >> 24);
    return v;
}

void ours(benchmark::State& state)
{
    const Case c = kCases[state.range(0)];
    const std::vector<uint8_t> src = picture(c.sw, c.sh);
    auto pool = PixelBufferPool::create(c.dw, c.dh);
    FrameScaler scaler;
    const bool box = needsLetterbox(c.sw, c.sh, c.dw, c.dh);
    const LetterboxRegion r = box ? letterboxRegion(c.sw, c.sh, c.dw, c.dh) : LetterboxRegion{0, 0, c.dw, c.dh};
    auto once = [&] {
        // The reference is dropped when the lambda returns, so the pool can hand the same buffer
        // out again on the next call.
        PixelBufferRef dst = pool->createPixelBuffer(5);
        uint8_t* out = dst->lock(false);
        // A reused buffer may still hold old pixels, and the scaler writes only inside the region,
        // so the bars have to be cleared each time.
        if (box)
            std::memset(out, 0, dst->dataSize());
        // The output starts at the region's top left corner. Rows are stepped by bytesPerRow,
        // which may exceed the width times 4; the source is tightly packed.
        scaler.scale(src.data(), c.sw, c.sh, c.sw * 4, out + size_t(r.y) * size_t(dst->bytesPerRow()) + size_t(r.x) * 4,
                     r.width, r.height, dst->bytesPerRow());
        dst->unlock();
    };
    // One untimed call makes the first buffer, so its allocation is not counted in "allocs".
    once();
    const int warm = pool->allocated();
    for (auto _ : state)
        once();
    state.counters["allocs"] = double(pool->allocated() - warm);
    state.SetLabel(std::to_string(c.sw) + "x" + std::to_string(c.sh) + "->" + std::to_string(c.dw) + "x" +
                   std::to_string(c.dh) + (box ? " letterbox" : ""));
}

void libyuvAnchor(benchmark::State& state)
{
    const Case c = kCases[state.range(0)];
    const std::vector<uint8_t> src = picture(c.sw, c.sh);
    std::vector<uint8_t> dst(size_t(c.dw) * size_t(c.dh) * 4);
    const bool box = needsLetterbox(c.sw, c.sh, c.dw, c.dh);
    const LetterboxRegion r = box ? letterboxRegion(c.sw, c.sh, c.dw, c.dh) : LetterboxRegion{0, 0, c.dw, c.dh};
    for (auto _ : state) {
        // Clearing is timed here too, so both sides do the same work.
        if (box)
            std::memset(dst.data(), 0, dst.size());
        libyuv::ARGBScale(src.data(), c.sw * 4, c.sw, c.sh, dst.data() + (size_t(r.y) * size_t(c.dw) + size_t(r.x)) * 4,
                          c.dw * 4, r.width, r.height, libyuv::kFilterBox);
    }
    state.SetLabel(std::to_string(c.sw) + "x" + std::to_string(c.sh) + "->" + std::to_string(c.dw) + "x" +
                   std::to_string(c.dh) + (box ? " letterbox" : ""));
}

}  // namespace

// The range covers the indexes of kCases; a new case needs a higher upper bound here and below.
BENCHMARK(ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(libyuvAnchor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
