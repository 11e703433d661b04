// One 1920x1080 BGRA frame from a producer process into the extension process (sealed
// memfd passed once, then by id; consumed and cached uncopied for a 1920x1080 viewer),
// beside GStreamer's shmsink -> shmsrc pair moving 1920x1080 BGRA frames between two
// processes (its frames are also written by videotestsrc, ours are not).

#include "VcamSocket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vn::vcam;

namespace {

const char* kSrc = "B2F47D08-61C9-4A35-8E12-9D3C5A7E40F1";
const char* kSink = "0C9E5B27-D418-4F6A-B3E0-7A21F64C98D5";

// mkdtemp overwrites the X characters in place, hence the writable array. The result is empty when
// no directory could be made.
std::string tempDir()
{
    char tmpl[] = "/tmp/vcam-bench-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

void relay(benchmark::State& state)
{
    const std::string dir = tempDir();
    // Set before the fork so that the child inherits the same directories this process uses.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    const pid_t daemon = fork();
    if (daemon == 0) {
        execl(VN_VCAM_PROGRAM, VN_VCAM_PROGRAM, nullptr);
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the stdio buffers copied from the parent.
        _exit(127);
    }
    std::shared_ptr<Connection> app, viewer;
    // The child needs time to start, so the connection is retried up to 200 times with 20 ms
    // between tries, about four seconds of waiting at most.
    for (int i = 0; i < 200 && !(viewer = connectToService(wire::Role::Viewer)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app = connectToService(wire::Role::SinkClient);
    if (!app || !viewer) {
        state.SkipWithError("no extension");
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
        return;
    }
    viewer->setProperty(kSrc, prop::streamActiveFormatIndex(), int64_t(1));
    viewer->startStream(kSrc);
    app->startStream(kSink);
    auto pool = PixelBufferPool::create(1920, 1080);
    // Three buffers are made up front and sent in turn (0, 1, 2, 0, ...), so the timed loop
    // creates none itself.
    std::vector<PixelBufferRef> buffers;
    for (int i = 0; i < 3; ++i)
        buffers.push_back(pool->createPixelBuffer(0));
    size_t n = 0;
    for (auto _ : state) {
        SampleBuffer sb;
        makeSampleBuffer(buffers[n++ % buffers.size()], {kPixelFormatBGRA, 1920, 1080}, hostTimeNs(), &sb);
        if (app->enqueue(kSink, sb) != Status::Ok)
            state.SkipWithError("enqueue failed");
    }
    // The three buffers made above are subtracted, leaving what the pool allocated beyond them.
    state.counters["pool_allocs"] = double(pool->allocated() - 3);
    app.reset();
    viewer.reset();
    kill(daemon, SIGTERM);
    // The child is reaped before its directory is removed, so it can't write there during the
    // deletion.
    waitpid(daemon, nullptr, 0);
    std::system(("rm -rf " + dir).c_str());
}

// Seconds for `frames` frames, or a negative value when the pair failed.
double runGst(const std::string& socket, int frames)
{
    const std::string caps = "video/x-raw,format=BGRA,width=1920,height=1080,framerate=1000/1";
    const auto start = std::chrono::steady_clock::now();
    const pid_t sink = fork();
    if (sink == 0) {
        // timeout ends a stuck pipeline after 20 seconds with a non-zero status, which becomes the
        // negative result below. wait-for-connection holds the producer until the reader has
        // joined.
        execlp("timeout", "timeout", "20", "gst-launch-1.0", "-q", "videotestsrc", "pattern=black",
               ("num-buffers=" + std::to_string(frames)).c_str(), "!", caps.c_str(), "!", "shmsink",
               ("socket-path=" + socket).c_str(), "shm-size=100000000", "wait-for-connection=true", "sync=false",
               nullptr);
        _exit(127);
    }
    // shmsrc can connect only once the socket exists; the wait gives up after about 2000 steps of
    // 1 ms.
    for (int i = 0; i < 2000 && access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t src = fork();
    if (src == 0) {
        execlp("timeout", "timeout", "20", "gst-launch-1.0", "-q", "shmsrc", ("socket-path=" + socket).c_str(),
               "is-live=true", "!", caps.c_str(), "!", "fakesink", "sync=false", nullptr);
        _exit(127);
    }
    int status = 0;
    // The producer ends by itself after num-buffers frames, while the reader is interrupted and
    // then reaped.
    waitpid(sink, &status, 0);
    kill(src, SIGINT);
    waitpid(src, nullptr, 0);
    // A socket file left behind would end the next run's wait before its own producer is
    // listening.
    unlink(socket.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void gstShm(benchmark::State& state)
{
    const std::string dir = tempDir();
    for (auto _ : state) {
        // Per frame: the difference of a long and a short run, without start-up.
        const double longRun = runGst(dir + "/shm", 600);
        const double shortRun = runGst(dir + "/shm", 100);
        if (longRun < 0 || shortRun < 0) {
            state.SkipWithError("the shmsink/shmsrc pair failed (gstreamer1.0-plugins-bad)");
            break;
        }
        // The runs differ by 500 frames: 1.9 s against 0.9 s gives 1.0 / 500, or 2 ms per frame.
        // The floor of 1e-6 s keeps the reported time positive when noise makes the short run the
        // slower one.
        state.SetIterationTime(std::max(longRun - shortRun, 1e-6) / 500.0);
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace

BENCHMARK(relay)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(gstShm)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);
BENCHMARK_MAIN();
