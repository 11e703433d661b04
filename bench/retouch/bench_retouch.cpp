// Per-frame costs of the beauty filter's handle outside the GPU work.
#include "BEAsyncTaskQueue.h"
#include "EffectHandle.h"
#include "utils/BEImageUtil.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <libyuv.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Measures three costs around a filter frame: handing a task to a worker thread and waiting for
// it, turning RGBA into RGB, and passing a whole frame through an effect handle. The first two
// have a rival, a std::packaged_task worker and libyuv. Threads and buffers are set up before the
// timing loops; only the fresh-handle case makes objects inside one, with the clock paused.
void BM_QueueWaitRoundTrip(benchmark::State& state)
{
    BEAsyncTaskQueue q(nullptr, nullptr);
    q.Start();
    int n = 0;
    for (auto _ : state)
        q.Wait([&n] { ++n; }, -1);
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_QueueWaitRoundTrip);

// One worker thread taking std::packaged_task from a queue; the caller waits on the future.
void BM_PackagedTaskRoundTrip(benchmark::State& state)
{
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::packaged_task<void()>> tasks;
    bool quit = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> l(m);
        for (;;) {
            // The predicate is checked under the lock before sleeping, so a task pushed before the
            // worker gets here is not missed.
            cv.wait(l, [&] { return quit || !tasks.empty(); });
            if (quit)
                return;
            auto t = std::move(tasks.front());
            tasks.pop_front();
            // The task runs unlocked. Otherwise the caller, woken by the future, would block on
            // the mutex when pushing its next task.
            l.unlock();
            t();
            l.lock();
        }
    });
    int n = 0;
    for (auto _ : state) {
        std::packaged_task<void()> t([&n] { ++n; });
        // The future must be taken before the move, which leaves t without a task.
        auto f = t.get_future();
        {
            std::lock_guard<std::mutex> l(m);
            tasks.push_back(std::move(t));
        }
        cv.notify_one();
        // Waiting on the future also orders the accesses to n, so a plain int is enough.
        f.wait();
    }
    {
        // Setting quit under the mutex stops it from falling between the worker's check and its
        // sleep, where the notify would be lost.
        std::lock_guard<std::mutex> l(m);
        quit = true;
    }
    cv.notify_one();
    // The worker uses these locals by reference, so it must end before they do.
    worker.join();
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_PackagedTaskRoundTrip);

constexpr int W = 1920, H = 1080;

// Argument 0: an opaque frame (the filter's canvas); 1: every alpha value.
void BM_RGBA2RGB(benchmark::State& state)
{
    std::vector<uint8_t> src(static_cast<size_t>(W) * H * 4, 128), dst(static_cast<size_t>(W) * H * 3);
    // Alpha is each fourth byte, from index 3. With argument 1 it runs 3, 7, 11 up to 255 and
    // repeats every 64 pixels.
    for (size_t i = 3; i < src.size(); i += 4)
        src[i] = state.range(0) ? static_cast<uint8_t>(i) : 255;
    for (auto _ : state) {
        BEImageUtil::RGBA2RGB(src.data(), dst.data(), W, H);
        benchmark::ClobberMemory();
    }
    // Counts source bytes, as the libyuv benchmark does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_RGBA2RGB)->Arg(0)->Arg(1);

void BM_LibyuvARGBToRGB24(benchmark::State& state)
{
    std::vector<uint8_t> src(static_cast<size_t>(W) * H * 4, 128), dst(static_cast<size_t>(W) * H * 3);
    for (auto _ : state) {
        libyuv::ARGBToRGB24(src.data(), W * 4, dst.data(), W * 3, W, H);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_LibyuvARGBToRGB24);

// The handle's frame at 1080p with smoothing on, on the real GL worker (Mesa): upload, the
// library's pass, read-back. Argument 1 times each frame on a fresh handle, so it holds the
// first frame's one-time costs; 0 times steady frames on one handle.
void BM_HandleSmoothFrame(benchmark::State& state)
{
    const std::string resource = VN_RETOUCH_RESOURCE_DIR;
    const std::string smooth = resource + "/ComposeMakeup/beauty_IOS_lite";
    std::vector<uint8_t> frame(static_cast<size_t>(W) * H * 4);
    // Scrambles the index into varied colour bytes that are the same in each run; alpha stays at
    // 255.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 2654435761u >> 24);
    BYTED_EFFECT::EffectManager manager;
    auto make = [&] {
        auto* h = static_cast<BYTED_EFFECT::EffectHandle*>(manager.createHandle());
        if (!h->initResource(resource + "/model", W, H)) {
            state.SkipWithError("no GL context or model");
            return h;
        }
        h->updateComposerNodes({smooth}, {"smooth"});
        h->updateComposerNodeIntensity(smooth, "smooth", 1.0f);
        return h;
    };
    const bool fresh = state.range(0) != 0;
    BYTED_EFFECT::EffectHandle* h = make();
    // This untimed frame absorbs the first-frame costs, so the loop sees steady frames only.
    if (!fresh)
        h->setInput(W, H, frame.data(), BYTED_EFFECT::RGBA);
    for (auto _ : state) {
        // Even the first pass replaces the handle made above, and the pause keeps release and
        // setup out of the time.
        if (fresh) {
            state.PauseTiming();
            manager.releaseHandle(h);
            h = make();
            state.ResumeTiming();
        }
        h->setInput(W, H, frame.data(), BYTED_EFFECT::RGBA);
    }
    manager.releaseHandle(h);
}
// Wall time is reported because work on another thread would not show in this thread's CPU time.
BENCHMARK(BM_HandleSmoothFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
