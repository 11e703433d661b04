// A 1080p YUV420P frame taken from FramePoolManager and given back, on one and on
// four threads sharing one source index; beside it FFmpeg's AVBufferPool sized to
// the same frame, with the same AVFrame shell work (allocate, attach, free).
#include "FramePool.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

void BM_FramePoolManager(benchmark::State& state)
{
    FramePoolManager* pools = FramePoolManager::instance();
    for (auto _ : state) {
        AVFrame* f = pools->getFrame(5, kW, kH);
        if (!f) {
            state.SkipWithError("pool exhausted");
            break;
        }
        benchmark::DoNotOptimize(f->data[0]);
        pools->returnFrame(5, f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramePoolManager)->Threads(1)->Threads(4)->UseRealTime();

AVBufferPool* sharedPool()
{
    static AVBufferPool* pool =
        av_buffer_pool_init(static_cast<size_t>(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, kW, kH, 1)), nullptr);
    return pool;
}

void BM_AVBufferPool(benchmark::State& state)
{
    AVBufferPool* pool = sharedPool();
    for (auto _ : state) {
        AVFrame* f = av_frame_alloc();
        f->buf[0] = av_buffer_pool_get(pool);
        if (!f->buf[0]) {
            av_frame_free(&f);
            state.SkipWithError("no buffer");
            break;
        }
        f->width = kW;
        f->height = kH;
        f->format = AV_PIX_FMT_YUV420P;
        av_image_fill_arrays(f->data, f->linesize, f->buf[0]->data, AV_PIX_FMT_YUV420P, kW, kH, 1);
        benchmark::DoNotOptimize(f->data[0]);
        av_frame_free(&f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AVBufferPool)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
