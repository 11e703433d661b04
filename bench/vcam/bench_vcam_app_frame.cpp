// Per canvas frame on the application side: a yuv420p canvas frame through the frame
// manager to the mirrored BGRA buffer the sink client enqueues, beside libyuv's
// H420ToARGB then ARGBMirror on the same planes.

#include "CoreMediaSinkStream.h"
#include "VirtualCameraManager.h"
#include "VirtualVideoManager.h"

#include <benchmark/benchmark.h>

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <QTemporaryDir>

#include <vector>

namespace {

// Takes every buffer; nothing is ever full.
class NullConnection : public vn::vcam::Connection {
public:
    // The device offers two streams: "src" with two default formats, which keeps the default
    // direction, and "sink" with one, marked as Direction::Sink. The name is CoreMediaSinkStream's
    // own constant, so the two stay equal if it changes.
    std::vector<vn::vcam::DeviceInfo> devices() override
    {
        vn::vcam::DeviceInfo d;
        d.uuid = "dev";
        d.name = CoreMediaSinkStream::kDeviceName;
        vn::vcam::StreamInfo src, sink;
        src.uuid = "src";
        src.formats.resize(2);
        sink.uuid = "sink";
        sink.direction = vn::vcam::Direction::Sink;
        sink.formats.resize(1);
        d.streams = {src, sink};
        return {d};
    }
    std::optional<vn::vcam::PropertyState> property(const std::string&, const std::string&) override { return {}; }
    vn::vcam::Error setProperty(const std::string&, const std::string&, const vn::vcam::PropertyValue&) override
    {
        return {};
    }
    vn::vcam::Error startStream(const std::string&) override { return {}; }
    vn::vcam::Error stopStream(const std::string&) override { return {}; }
    vn::vcam::Status enqueue(const std::string&, const vn::vcam::SampleBuffer&) override
    {
        return vn::vcam::Status::Ok;
    }
    bool queueFull(const std::string&) override { return false; }
    void setHandlers(std::shared_ptr<Handlers>) override {}
    void close() override {}
};

// Requests are dropped and no delegate is ever called back, so extension management adds no work
// to the run.
class NoService : public CameraExtensionService {
public:
    std::optional<CameraExtensionProperties> embeddedVersions() override { return {}; }
    void submitActivation(std::shared_ptr<Delegate>) override {}
    void submitDeactivation(std::shared_ptr<Delegate>) override {}
    void submitProperties(std::shared_ptr<Delegate>) override {}
};

const std::pair<int, int> kSizes[] = {{1920, 1080}, {3840, 2160}};

// The caller owns the returned frame and releases it with av_frame_free. Format, width and height
// must be set before av_frame_get_buffer, which sizes the planes from them. The colour tags say
// BT.709 limited range, the conversion that H420ToARGB applies.
AVFrame* canvasFrame(int w, int h)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
    av_frame_get_buffer(f, 32);
    // Planes 1 and 2 have half the width and height. Rows are addressed through linesize because
    // alignment can make them longer than the picture. Values stay within 16 to 235: at p=1, x=2,
    // y=1 the sum is 14+13+50=77, so the byte is 93.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? h / 2 : h); ++y)
            for (int x = 0; x < (p ? w / 2 : w); ++x)
                f->data[p][y * f->linesize[p] + x] = uint8_t(16 + ((x * 7 + y * 13 + p * 50) % 220));
    return f;
}

void ours(benchmark::State& state)
{
    const auto [w, h] = kSizes[state.range(0)];
    // Declared before the managers and so destroyed after them: the directory holding their
    // defaults and log still exists while they shut down.
    QTemporaryDir dir;
    CoreMediaSinkStream::Environment env;
    auto conn = std::make_shared<NullConnection>();
    env.connect = [conn]() -> std::shared_ptr<vn::vcam::Connection> { return conn; };
    const std::string defaults = (dir.path() + "/defaults.json").toStdString();
    env.openDefaults = [defaults] { return std::make_unique<vn::vcam::GroupDefaults>(defaults); };
    env.sinkLogPath = dir.path() + "/vcam_sink.log";
    VirtualCameraManager camera(std::make_unique<CoreMediaSinkStream>(env), std::make_shared<NoService>());
    VirtualVideoManager::Environment venv;
    // A raw pointer, so camera has to outlive video; the order of declaration ensures that.
    venv.camera = &camera;
    venv.openDefaults = env.openDefaults;
    VirtualVideoManager video(venv);
    video.changeResolution(w, h);
    video.startCameraExtension();
    AVFrame* f = canvasFrame(w, h);
    video.sendVideoFrame(f);  // makes the sink's buffer
    for (auto _ : state)
        benchmark::DoNotOptimize(video.sendVideoFrame(f));
    av_frame_free(&f);
}

void libyuvPair(benchmark::State& state)
{
    const auto [w, h] = kSizes[state.range(0)];
    AVFrame* f = canvasFrame(w, h);
    // The size_t cast widens the product before it is multiplied out. At 1920x1080 each buffer
    // takes 8294400 bytes, and both are allocated outside the timed loop.
    std::vector<uint8_t> argb(size_t(w) * h * 4), out(argb.size());
    for (auto _ : state) {
        // libyuv's ARGB is stored as B, G, R, A in memory, so this gives the same byte layout as
        // BGRA. The mirror needs a second buffer and a second pass over the whole picture.
        libyuv::H420ToARGB(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2],
                           argb.data(), w * 4, w, h);
        libyuv::ARGBMirror(argb.data(), w * 4, out.data(), w * 4, w, h);
        benchmark::DoNotOptimize(out.data());
    }
    av_frame_free(&f);
}

}  // namespace

// The arguments are indexes into kSizes: 0 is 1920x1080 and 1 is 3840x2160.
BENCHMARK(ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(libyuvPair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
