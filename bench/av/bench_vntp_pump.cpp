// The vntp receiver's pump with 1, 4 and 16 lanes, each fed by a simulated camera on
// loopback: each pass's time from its start to its end (p50, p99 and worst), the part of it
// spent off the CPU (waiting for a lock or a core) and, of the passes over 5 ms, how many
// blocked and how many were preempted, the worst of its audio and picture pulls,
// the gap between consecutive mixed 10 ms blocks, and the latency of `add` while the pump runs.
#include "VnSimVntpSender.h"
#include "VntpReceiver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs ffmpeg and returns the file it wrote. pclose waits for the process to end, so the file is
// complete before it is read. If no file was made, the result is an empty vector and not an error.
std::vector<uint8_t> makeFixture(const std::string& path, const std::string& args)
{
    const std::string cmd = std::string(VN_FFMPEG_BIN) + " -v error -y " + args + " " + path + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r"))
        pclose(p);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two seconds each of elementary streams: 60 H.264 pictures in Annex B form and mono AAC with ADTS
// headers. They are read into memory, so the directory can go at once; the process id in its name
// keeps parallel runs apart.
struct Fixtures {
    std::vector<uint8_t> video, audio;
    Fixtures()
    {
        const std::string dir = "/tmp/vn-pump-bench-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        video = makeFixture(dir + "/v.h264", "-f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 60 -c:v libx264 "
                                             "-bf 0 -g 30 -bsf:v h264_mp4toannexb -f h264");
        audio = makeFixture(dir + "/a.aac",
                            "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a aac -ac 1 -f adts");
        std::filesystem::remove_all(dir);
    }
};

// Encoded once, on first use, and shared by the runs with 1, 4 and 16 lanes.
const Fixtures& fixtures()
{
    static const Fixtures f;
    return f;
}

// Takes a copy because it sorts. The rank is cut down to a whole index: with five values and p =
// 0.99, 3.96 becomes 3, the second largest. The worst value is therefore reported separately. No
// samples give 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1)))];
}

void BM_PumpBlockGap(benchmark::State& state)
{
    const int lanes = int(state.range(0));
    // Guards both arrivals and passes, which the receiver's callbacks fill while this thread
    // sleeps or reads them.
    std::mutex m;
    std::vector<Clock::time_point> arrivals;
    VntpReceiver::Callbacks c;
    c.onAudioBlock = [&](VntpReceiver::AudioBlock) {
        std::lock_guard<std::mutex> lock(m);
        arrivals.push_back(Clock::now());
    };
    c.onPicture = [](unsigned, std::shared_ptr<AVFrame>) {};
    VntpReceiver receiver(std::move(c));
    std::vector<VntpReceiver::PassTiming> passes;
    // Room up front spares the pump's callback from reallocating, which would disturb the passes
    // being timed; clear keeps the capacity.
    passes.reserve(4096);
    receiver.setPassObserver([&](const VntpReceiver::PassTiming& p) {
        std::lock_guard<std::mutex> lock(m);
        passes.push_back(p);
    });
    std::vector<std::unique_ptr<vn::sim::VnSimVntpSender>> cameras;
    for (int i = 0; i < lanes; ++i) {
        std::string error;
        // The returned URL is where the simulated camera must send; an empty one means failure,
        // with the reason in error. Ids start at 1.
        const std::string url = receiver.add(uint32_t(i + 1), "127.0.0.1", "127.0.0.1", error);
        if (url.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        receiver.setMuted(uint32_t(i + 1), false);
        cameras.push_back(std::make_unique<vn::sim::VnSimVntpSender>(fixtures().video, fixtures().audio));
        cameras.back()->start(url);
    }
    std::vector<double> gaps, passMs, audioMs, picturesMs, offCpuMs;
    int64_t longPasses = 0, longBlocked = 0, longPreempted = 0;  // passes over 5 ms
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(m);
            // Throws away what came in during set-up, so cameras starting one by one do not count.
            arrivals.clear();
            passes.clear();
        }
        // The lock is not held here, so the callbacks can write. At one block per 10 ms, about 300
        // arrivals are expected.
        std::this_thread::sleep_for(std::chrono::seconds(3));  // the pump runs in real time
        std::lock_guard<std::mutex> lock(m);
        // Starting at 1 pairs each block with the one before it; with fewer than two blocks there
        // is no gap.
        for (size_t i = 1; i < arrivals.size(); ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
        for (const VntpReceiver::PassTiming& p : passes) {
            // Passes that served another number of lanes did a different amount of work and would
            // blur the figures.
            if (p.lanes != uint32_t(lanes))
                continue;
            passMs.push_back(double(p.endNs - p.startNs) / 1e6);
            // Wall time less CPU time: a pass of 8 ms that used 3 ms of CPU was off it for 5 ms.
            offCpuMs.push_back(double(p.endNs - p.startNs - p.cpuNs) / 1e6);  // waiting, not working
            if (p.endNs - p.startNs > 5000000) {
                ++longPasses;
                // A pass can be both blocked and preempted, so the two counts may add up to more
                // than the long passes.
                longBlocked += p.blocked > 0 ? 1 : 0;
                longPreempted += p.preempted > 0 ? 1 : 0;
            }
            // Passes without time spent on a pull are left out, as their zeros would pull the
            // percentiles down.
            if (p.audioNs > 0)
                audioMs.push_back(double(p.audioNs) / 1e6);
            if (p.picturesNs > 0)
                picturesMs.push_back(double(p.picturesNs) / 1e6);
        }
    }
    // The observer writes into passes, which was declared after the receiver and so is destroyed
    // before it; it is detached first.
    receiver.setPassObserver({});
    // The cameras stop before the receiver, so they do not send to a receiver that has already
    // stopped.
    for (auto& cam : cameras)
        cam->stop();
    receiver.stop();
    // Guards the empty case, where max_element returns the end iterator, which must not be
    // dereferenced.
    const auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    // The number of passes kept by the lane filter, which shows how much data stands behind the
    // percentiles.
    state.counters["passes"] = double(passMs.size());
    state.counters["pass_p50_ms"] = percentile(passMs, 0.50);
    state.counters["pass_p99_ms"] = percentile(passMs, 0.99);
    state.counters["pass_worst_ms"] = worst(passMs);
    state.counters["long_passes"] = double(longPasses);
    state.counters["long_blocked"] = double(longBlocked);
    state.counters["long_preempted"] = double(longPreempted);
    state.counters["offcpu_p99_ms"] = percentile(offCpuMs, 0.99);
    state.counters["offcpu_worst_ms"] = worst(offCpuMs);
    state.counters["audio_p99_ms"] = percentile(audioMs, 0.99);
    state.counters["audio_worst_ms"] = worst(audioMs);
    state.counters["pictures_p99_ms"] = percentile(picturesMs, 0.99);
    state.counters["pictures_worst_ms"] = worst(picturesMs);
    state.counters["gap_p50_ms"] = percentile(gaps, 0.50);
    state.counters["gap_p99_ms"] = percentile(gaps, 0.99);
    state.counters["gap_worst_ms"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
}
// One iteration is one three-second window, with a new receiver and new cameras for each lane
// count.
BENCHMARK(BM_PumpBlockGap)->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AddWhilePumping(benchmark::State& state)
{
    VntpReceiver::Callbacks c;
    c.onAudioBlock = [](VntpReceiver::AudioBlock) {};
    VntpReceiver receiver(std::move(c));
    std::string error;
    // This lane stays for the whole run, so the timed calls join a receiver that already has one.
    receiver.add(1, "127.0.0.1", "127.0.0.1", error);  // the pump runs
    // Starts well away from lane 1, so the timed ids do not collide with it.
    uint32_t index = 100;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::string url = receiver.add(index, "127.0.0.1", "127.0.0.1", error);
        const auto t1 = Clock::now();
        // Just the add call is reported; the removal below falls outside the manual time.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (url.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Removing the lane keeps the load the same for the next pass, and the increment gives
        // that pass an id not used before.
        receiver.remove(index++);
    }
}
BENCHMARK(BM_AddWhilePumping)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
