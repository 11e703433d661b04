// One whiteboard detection at 512 x 288 on one thread, beside OpenCV dnn running the float
// ONNX export of the same network. Peak memory of a pass is reported as a counter.

#include "whiteboard_kpts_detect.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

namespace {

// Heap in use through operator new and malloc of this process, sampled around a pass.
size_t heapInUse()
{
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

std::vector<uint8_t> image()
{
    cv::Mat bgr = cv::imread(WB_IMAGE, cv::IMREAD_COLOR), rgb;
    if (bgr.empty())
        return {};
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return std::vector<uint8_t>(rgb.data, rgb.data + rgb.total() * 3);
}

// Peak heap over one pass, sampled by a thread while the pass runs.
class PeakSampler {
public:
    PeakSampler() : base_(heapInUse()), peak_(base_)
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                size_t h = heapInUse();
                if (h > peak_)
                    peak_ = h;
            }
        });
    }
    size_t stop()
    {
        stop_ = true;
        thread_.join();
        return peak_ > base_ ? peak_ - base_ : 0;
    }

private:
    size_t base_;
    std::atomic<size_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_Int16Detect(benchmark::State& state)
{
    whiteboard_detect_yolov8_model_init();
    whiteboard_kpts_detect_task_s* task = nullptr;
    whiteboard_detect_yolov8_task_create(&task, 512, 288);
    const auto rgb = image();
    if (rgb.empty() || !task) {
        state.SkipWithError("no fixture image or task");
        return;
    }
    whiteboard_kpts_detect_result_s r{};
    whiteboard_detect_yolov8_task_run_direct(task, &r, rgb.data(), 512, 288);  // builds the anchors
    for (auto _ : state) {
        whiteboard_detect_yolov8_task_run_direct(task, &r, rgb.data(), 512, 288);
        benchmark::DoNotOptimize(r.count);
    }
    PeakSampler peak;
    whiteboard_detect_yolov8_task_run_direct(task, &r, rgb.data(), 512, 288);
    state.counters["peak_heap_MiB"] = static_cast<double>(peak.stop()) / (1 << 20);
    state.counters["boards"] = r.count;
    whiteboard_detect_yolov8_task_snap_exit(task);
    whiteboard_detect_yolov8_task_destory(&task);
}
BENCHMARK(BM_Int16Detect)->Unit(benchmark::kMillisecond);

void BM_OpenCvDnnFloat(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::dnn::Net net = cv::dnn::readNetFromONNX(WB_ONNX);
    const auto rgb = image();
    if (net.empty() || rgb.empty()) {
        state.SkipWithError("no network or fixture image");
        return;
    }
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    cv::Mat img(288, 512, CV_8UC3, const_cast<uint8_t*>(rgb.data()));
    cv::Mat blob = cv::dnn::blobFromImage(img, 1.0 / 255.0);
    net.setInput(blob);
    net.forward();
    for (auto _ : state) {
        net.setInput(blob);
        cv::Mat out = net.forward();
        benchmark::DoNotOptimize(out.data);
    }
    PeakSampler peak;
    net.setInput(blob);
    net.forward();
    state.counters["peak_heap_MiB"] = static_cast<double>(peak.stop()) / (1 << 20);
}
BENCHMARK(BM_OpenCvDnnFloat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
