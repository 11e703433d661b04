// Per 1920x1080 frame: the canvas tap's copy of the composed I420 planes into a pooled
// frame and its fan-out to two senders, beside libyuv's I420Copy and swscale on the
// same planes; the pacer's submit copy of an NV12 frame beside av_image_copy.
#include "CanvasCapture.h"
#include "FramePool.h"
#include "ObsInjectPacer.h"
#include "VnFrame.h"
#include "VnStream.h"

#include <benchmark/benchmark.h>

#include <libyuv.h>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Times full-HD frame copies in the program's own classes and, on images of the same size, in
// library functions that serve as yardsticks. The canvas benchmarks take frames from a shared
// pool, and each must get its frame back there before the next iterations can go on. The pacer
// benchmark drives submit and tick by hand in one thread. Source pixels are constant, since the
// copies do not depend on their values.
constexpr int kW = 1920;
constexpr int kH = 1080;

// One I420 image of 3,110,400 bytes with tightly packed rows. The data pointers refer to the
// object's own vectors, so those must be declared first, and a copied Planes would still point
// into the original; the vectors below construct their elements in place and never resize.
struct Planes {
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kW) * kH, 100);
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kW / 2) * (kH / 2), 120);
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kW / 2) * (kH / 2), 140);
    uint8_t* data[3] = {y.data(), u.data(), v.data()};
    uint32_t lines[3] = {kW, kW / 2, kW / 2};
};

// Keeps no reference to the pushed frame, so a frame's life ends with the fan-out and sender
// queues add nothing to the measured time.
class NullSender : public vn::FrameSender {
public:
    void push(const vn::FramePointer& f) override { benchmark::DoNotOptimize(f.get()); }
    vn::FramePointer front() const override { return nullptr; }
    vn::FramePointer back() const override { return nullptr; }
    bool empty() const override { return true; }
    size_t size() const override { return 0; }
};

void BM_CanvasCopyAndFanOut(benchmark::State& state)
{
    Planes p;
    CanvasCapture capture;
    auto a = std::make_shared<NullSender>();
    auto b = std::make_shared<NullSender>();
    capture.insertVideoSender(vn::FrameSenderPointer(a));
    capture.insertVideoSender(vn::FrameSenderPointer(b));
    for (auto _ : state) {
        AVFrame* f = CanvasCapture::copyIntoPool(p.data, p.lines, kW, kH);
        // A null frame means the pool had none to give; the loop must end here, as the fan-out
        // needs a real frame.
        if (!f) {
            state.SkipWithError("pool exhausted");
            break;
        }
        capture.onVideoFrameComing(f);  // shared frame to both, back to the pool after
    }
}
BENCHMARK(BM_CanvasCopyAndFanOut)->Unit(benchmark::kMicrosecond);

void BM_CanvasCopyOnly(benchmark::State& state)
{
    Planes p;
    for (auto _ : state) {
        AVFrame* f = CanvasCapture::copyIntoPool(p.data, p.lines, kW, kH);
        benchmark::DoNotOptimize(f->data[0]);
        // Handing the frame back under the same source index it was taken from keeps the pool from
        // running dry over many iterations.
        FramePoolManager::instance()->returnFrame(CanvasCapture::kSourceIndex, f);
    }
}
BENCHMARK(BM_CanvasCopyOnly)->Unit(benchmark::kMicrosecond);

// The anchors write into as many distinct images as the pool or ring cycles through, so
// that every side copies into memory that is not in the cache.
void BM_LibyuvI420Copy(benchmark::State& state)
{
    Planes p;
    std::vector<Planes> outs(FramePoolManager::kPoolImages);
    size_t i = 0;
    for (auto _ : state) {
        Planes& out = outs[i++ % outs.size()];
        libyuv::I420Copy(p.data[0], kW, p.data[1], kW / 2, p.data[2], kW / 2, out.data[0], kW, out.data[1], kW / 2,
                         out.data[2], kW / 2, kW, kH);
        benchmark::DoNotOptimize(out.data[0]);
    }
}
BENCHMARK(BM_LibyuvI420Copy)->Unit(benchmark::kMicrosecond);

void BM_SwscaleI420Copy(benchmark::State& state)
{
    Planes p;
    std::vector<Planes> outs(FramePoolManager::kPoolImages);
    size_t i = 0;
    // Equal size and format on both sides leave swscale with nothing to scale or convert. The
    // context is made once, so its setup is not timed.
    SwsContext* sws =
        sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    const int lines[3] = {kW, kW / 2, kW / 2};
    for (auto _ : state) {
        Planes& out = outs[i++ % outs.size()];
        sws_scale(sws, p.data, lines, 0, kH, out.data, lines);
        benchmark::DoNotOptimize(out.data[0]);
    }
    sws_freeContext(sws);
}
BENCHMARK(BM_SwscaleI420Copy)->Unit(benchmark::kMicrosecond);

// Returns a frame the caller must release with av_frame_free. Size and format have to be set
// before av_frame_get_buffer, which derives the planes from them. The fills use linesize, as rows
// may be padded, and the interleaved chroma plane has full row length but half the rows.
AVFrame* nv12Frame()
{
    AVFrame* f = av_frame_alloc();
    f->width = kW;
    f->height = kH;
    f->format = AV_PIX_FMT_NV12;
    av_frame_get_buffer(f, 32);
    memset(f->data[0], 90, size_t(f->linesize[0]) * kH);
    memset(f->data[1], 128, size_t(f->linesize[1]) * kH / 2);
    return f;
}

void BM_PacerSubmit(benchmark::State& state)
{
    ObsInjectPacer pacer;
    pacer.setInstallHook(false);
    pacer.registerChannel(1, [](AVFrame* f) { benchmark::DoNotOptimize(f->data[0]); });
    AVFrame* f = nv12Frame();
    for (auto _ : state) {
        // The same source frame is submitted again and again and freed only after the loop, so it
        // stays the caller's. One tick follows each submit, which puts the tick's work in the
        // measured time too.
        pacer.submitFrame(1, f);
        pacer.onTick();
    }
    av_frame_free(&f);
}
BENCHMARK(BM_PacerSubmit)->Unit(benchmark::kMicrosecond);

void BM_AvImageCopyNv12(benchmark::State& state)
{
    AVFrame* src = nv12Frame();
    std::vector<AVFrame*> dsts;
    // Two images more than the pacer's default depth, visited in turn.
    for (int k = 0; k < ObsInjectPacer::kDefaultDepth + 2; ++k)
        dsts.push_back(nv12Frame());
    size_t i = 0;
    for (auto _ : state) {
        AVFrame* dst = dsts[i++ % dsts.size()];
        av_image_copy(dst->data, dst->linesize, const_cast<const uint8_t**>(src->data), src->linesize, AV_PIX_FMT_NV12,
                      kW, kH);
        benchmark::DoNotOptimize(dst->data[0]);
    }
    av_frame_free(&src);
    // Taken by reference because av_frame_free also sets the caller's pointer to null.
    for (AVFrame*& d : dsts)
        av_frame_free(&d);
}
BENCHMARK(BM_AvImageCopyNv12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
