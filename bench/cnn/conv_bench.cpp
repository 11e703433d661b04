// Int16 convolution layers at the whiteboard detector's shapes, beside OpenCV's float
// convolution on the same shapes (one thread each: the int16 kernels run on the caller's thread).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pictora_cnn/pictora_cnn.h"

#ifdef CNN_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#endif

namespace {

// Runs one convolution layer per benchmark, picked by index from a table of shapes, and reports
// throughput in multiply-accumulates so that layers of different size can be compared. The int16
// benchmark fills input and filters with seeded random values, then times either the bare integer
// sums or the convolution with its activation, at a chosen kernel level. The OpenCV benchmark,
// when compiled in, builds a one-layer network of the same shape and shares the same operation
// count.
struct Shape {
    int K, stride, pad, W, H, Cin, Cout;
};

// Layers of the 512 x 288 network: first packed layer, strided and plain 3x3, 1x1.
const Shape kShapes[] = {
    {1, 1, 0, 256, 144, 27, 16}, {3, 2, 1, 256, 144, 16, 32}, {3, 1, 1, 128, 72, 16, 16},
    {3, 2, 1, 128, 72, 32, 64},  {3, 1, 1, 64, 36, 32, 32},   {1, 1, 0, 32, 18, 128, 128},
    {3, 1, 1, 32, 18, 64, 64},   {3, 1, 1, 16, 9, 128, 128},
};

// Output size follows the usual padded, strided formula with integer division: width 256 with K 3,
// stride 2 and pad 1 gives 255 / 2 + 1 = 128. With height 72, 32 outputs and 16 inputs that makes
// 42,467,328 operations. Bias and activation are not counted.
int64_t macs(const Shape& s)
{
    const int ow = (s.W + 2 * s.pad - s.K) / s.stride + 1, oh = (s.H + 2 * s.pad - s.K) / s.stride + 1;
    return static_cast<int64_t>(ow) * oh * s.Cout * s.Cin * s.K * s.K;
}

// Whole layer: int16 convolution, SiLU into float (what the detector runs per layer).
void BM_Int16Conv(benchmark::State& state)
{
    const Shape s = kShapes[state.range(0)];
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> d(-2000, 2000);
    CDataBlob<short> in(s.W, s.H, s.Cin);
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x)
            for (int c = 0; c < s.Cin; ++c) in.pixel(x, y)[c] = static_cast<short>(d(rng));
    in.scale = {2000.0f};
    in.bias = {2000};
    std::vector<short> w(static_cast<size_t>(s.Cout) * s.K * s.K * s.Cin);
    for (auto& v : w) v = static_cast<short>(d(rng));
    std::vector<int> b(s.Cout, 7);
    Filters<short> f;
    // One group means that each filter spans all Cin input channels, which is what macs() assumes.
    f.pad = s.pad, f.stride = s.stride, f.group_num = 1, f.filter_num_per_group = s.Cout;
    for (int o = 0; o < s.Cout; ++o) {
        auto* blob = new CDataBlob<short>(s.K, s.K, s.Cin);
        // Filters lie one after another in w, each K * K * Cin values long, so filter o starts at
        // o times that length.
        blob->setFilterData(w.data() + static_cast<size_t>(o) * s.K * s.K * s.Cin, b[o], 500.0f, s.K, s.K, s.Cin);
        f.weights.push_back(blob);
    }
    CDataBlob<float> out;
    CDataBlob<int> sums;
    const bool sumsOnly = state.range(1) != 0;
    // Third argument: the kernel level asked for (1 SSE2, 2 AVX2, capped by the CPU).
    const int level = pictora_cnn_detail::set_kernel_level(static_cast<int>(state.range(2)));
    for (auto _ : state) {
        if (sumsOnly) convolutionInt16(&in, &f, &sums);
        else convolution_activate_s16_pkl(&in, &f, &out, ACTIVATE_FUNC_SILU, nullptr);
        benchmark::DoNotOptimize(out.data);
        benchmark::DoNotOptimize(sums.data);
    }
    // The library multiplies this per-iteration figure by the iterations and divides by time: 42.5
    // million operations in 2 ms show as about 21 GMAC/s.
    state.counters["GMAC/s"] = benchmark::Counter(static_cast<double>(macs(s)) * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    // The kernel level outlasts this function, so it is raised again after an SSE2 run.
    pictora_cnn_detail::set_kernel_level(2);
    state.SetLabel(std::string(level == 1 ? "SSE2 " : "") + (sumsOnly ? "sums only " : "with SiLU ") + std::to_string(s.K) + "x" + std::to_string(s.K) + "s" + std::to_string(s.stride) + " " +
                   std::to_string(s.Cin) + "->" + std::to_string(s.Cout) + " @" + std::to_string(s.W) + "x" +
                   std::to_string(s.H));
}

#ifdef CNN_BENCH_WITH_OPENCV
void BM_OpenCvFloatConv(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Shape s = kShapes[state.range(0)];
    cv::dnn::LayerParams lp;
    lp.type = "Convolution";
    lp.name = "conv";
    lp.set("kernel_size", s.K);
    lp.set("stride", s.stride);
    lp.set("pad", s.pad);
    lp.set("num_output", s.Cout);
    lp.set("bias_term", true);
    // OpenCV expects weights ordered as outputs, inputs, height, width.
    int wdims[] = {s.Cout, s.Cin, s.K, s.K};
    cv::Mat weights(4, wdims, CV_32F);
    cv::randu(weights, -1.0f, 1.0f);
    cv::Mat bias(1, s.Cout, CV_32F, cv::Scalar(0.1f));
    lp.blobs = {weights, bias};
    cv::dnn::Net net;
    net.addLayerToPrev(lp.name, lp.type, lp);
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    int idims[] = {1, s.Cin, s.H, s.W};
    cv::Mat input(4, idims, CV_32F);
    cv::randu(input, -1.0f, 1.0f);
    net.setInput(input);
    // One untimed pass first, so that the network's setup and allocation do not count in the loop.
    cv::Mat out = net.forward();
    for (auto _ : state) {
        net.setInput(input);
        out = net.forward();
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["GMAC/s"] = benchmark::Counter(static_cast<double>(macs(s)) * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}
// The range 0 to 7 must match the entries of kShapes, here and in the registrations below; a
// larger index would read past the table.
BENCHMARK(BM_OpenCvFloatConv)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_Int16Conv)->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {0, 1}, {2}})->Unit(benchmark::kMicrosecond);
// The SSE2 path alone (sums only), for machines without AVX2.
BENCHMARK(BM_Int16Conv)->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1}, {1}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
