// Per-datagram receive cost of a session, socket to delivered frame: a 1080p30 H.264 stream
// (FFmpeg, libx264) packetized by a send session, replayed from a separate process to a
// receive session's port. Beside it GStreamer's udpsrc ! rtpjitterbuffer ! rtph264depay !
// fakesink on the same packets. Both sides are timed by one clock, the process CPU-time clock
// of the process doing the work (this one; gst-launch's), read just before the replay and once
// the work is done; one repetition is one replay, and bench/run.sh interleaves the repetitions.
// Heap allocations are counted in this whole process over the same span.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include "core/vntp_log.h"
#include "core/vntp_session.h"
}

extern char **environ;

// Every heap allocation of this process (all threads, every library) goes through here.
static std::atomic<uint64_t> g_allocs{0};
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

void *malloc(size_t n)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void *calloc(size_t a, size_t b)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
void *realloc(void *p, size_t n)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void *memalign(size_t a, size_t n)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(a, n);
}
void *aligned_alloc(size_t a, size_t n)
{
    return memalign(a, n);
}
int posix_memalign(void **out, size_t a, size_t n)
{
    void *p = memalign(a, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void free(void *p)
{
    __libc_free(p);
}
}

namespace {

constexpr double kPps = 20000;  // replay rate, datagrams per second

struct Capture {
    std::string path;
    size_t packets = 0, frames = 0;
};

std::string run(const std::string &cmd)
{
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char b[4096];
        size_t n;
        while ((n = fread(b, 1, sizeof b, p)) > 0)
            out.append(b, n);
        pclose(p);
    }
    return out;
}

// FFmpeg encodes 1080p30; a send session packetizes it toward a collecting socket.
const Capture &capture()
{
    static Capture c = [] {
        Capture cap;
        std::string es = "/tmp/vntp_bench_session.h264";
        cap.path = "/tmp/vntp_bench_session.rtp";
        run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=4 -c:v libx264 -preset "
            "ultrafast -g 30 -bsf:v h264_mp4toannexb -f h264 " +
            es);
        std::string probe = run("ffprobe -v error -show_entries packet=pos,size,flags -of csv=p=0 " + es);
        std::ifstream f(es, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t l = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &l);
        int sz = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &sz, sizeof sz);
        vntp_config_s sc;
        vntp_config_default(&sc);
        sc.role = 0;
        strcpy(sc.remote_ip, "127.0.0.1");
        sc.remote_port = ntohs(a.sin_port);
        // The capture is made faster than real time: keep the pacer well above it.
        sc.encoder_min_bps = 200000000;
        sc.bwe_start_bps = 400000000;
        sc.bwe_max = 1000000000;
        vntp_session_s *tx = vntp_session_create(&sc);
        std::ofstream out(cap.path, std::ios::binary);
        std::stringstream ps(probe);
        std::string line;
        uint32_t i = 0;
        auto take = [&](int flags) {
            uint8_t b[2048];
            ssize_t n;
            bool any = false;
            while ((n = recv(fd, b, sizeof b, flags)) > 0) {
                any = true;
                if (b[1] >= 200 && b[1] <= 207)
                    continue;  // the sender reports
                uint8_t len[2] = {uint8_t(n >> 8), uint8_t(n)};
                out.write(reinterpret_cast<const char *>(len), 2);
                out.write(reinterpret_cast<const char *>(b), n);
                cap.packets++;
                flags |= MSG_DONTWAIT;
            }
            return any;
        };
        while (std::getline(ps, line)) {
            size_t size = std::stoull(line), pos = std::stoull(line.substr(line.find(',') + 1));
            vntp_send_encoded_frame(tx, 0, bytes.data() + pos, uint32_t(size), i * 3000, 0, 0,
                                    line.find('K') != std::string::npos);
            i++;
            // Each frame leaves the pacer before the next comes: a key frame would flush what waits.
            for (;;) {
                take(MSG_DONTWAIT);
                vntp_stats_s st{};
                vntp_get_stats_sized(tx, &st, sizeof st);
                if (st.pacer_queue == 0)
                    break;
            }
        }
        // What the pacer still holds.
        timeval tv{0, 200000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        while (take(0)) {
        }
        cap.frames = i;
        vntp_session_destroy(tx);
        close(fd);
        return cap;
    }();
    return c;
}

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Context switches of a process's threads so far (voluntary and involuntary), from /proc.
uint64_t contextSwitches(const std::string &proc)
{
    uint64_t n = 0;
    if (DIR *d = opendir((proc + "/task").c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream f(proc + "/task/" + e->d_name + "/status");
            std::string key;
            uint64_t v = 0;
            while (f >> key)
                if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") && f >> v)
                    n += v;
        }
        closedir(d);
    }
    return n;
}

pid_t spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

bool replay(const Capture &cap, uint16_t port)
{
    pid_t pid =
        spawn({VNTP_BENCH_PYTHON, VNTP_REPLAY_SCRIPT, "send", cap.path, std::to_string(port), std::to_string(kPps)});
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Per datagram over one replay, as the counters give it.
void report(benchmark::State &state, const Capture &cap, double cpu, uint64_t switches)
{
    state.SetIterationTime(cpu);
    state.counters["ns_per_packet"] = cpu * 1e9 / double(cap.packets);
    state.counters["switches_per_packet"] = double(switches) / double(cap.packets);
    state.counters["packets"] = double(cap.packets);
}

void BM_VntpSessionReceive(benchmark::State &state)
{
    vntp_log_set_level(0);
    const Capture &cap = capture();
    if (cap.packets == 0) {
        state.SkipWithError("no capture (ffmpeg/ffprobe)");
        return;
    }
    struct Delivered {
        std::mutex m;
        std::condition_variable cv;
        uint64_t frames = 0;
        uint64_t half = 0, allocs_at_half = 0;  // once the session's pools have grown
    } got;
    for (auto _ : state) {
        vntp_config_s rc;
        vntp_config_default(&rc);
        rc.role = 1;
        strcpy(rc.local_ip, "127.0.0.1");
        vntp_session_s *rx = vntp_session_create(&rc);
        got.frames = 0;
        got.half = cap.frames / 2;
        vntp_set_frame_cb(
            rx,
            [](void *u, const vntp_frame_s *) {
                auto *d = static_cast<Delivered *>(u);
                std::lock_guard<std::mutex> l(d->m);
                if (++d->frames == d->half)
                    d->allocs_at_half = g_allocs.load();
                d->cv.notify_one();
            },
            &got);
        vntp_session_start(rx);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        // The sender is another process: only the receive side is counted in this one.
        uint64_t s0 = contextSwitches("/proc/self");
        double c0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        uint64_t a0 = g_allocs.load();
        if (!replay(cap, port)) {
            state.SkipWithError("replay failed");
            vntp_session_destroy(rx);
            return;
        }
        {
            std::unique_lock<std::mutex> l(got.m);
            got.cv.wait_for(l, std::chrono::seconds(3), [&] { return got.frames >= cap.frames; });
        }
        vntp_session_fence(rx);
        double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        uint64_t a1 = g_allocs.load();
        uint64_t frames = 0, late = 0;
        {
            std::lock_guard<std::mutex> l(got.m);
            frames = got.frames;
            late = a1 - got.allocs_at_half;
        }
        uint64_t s1 = contextSwitches("/proc/self");
        vntp_session_destroy(rx);
        report(state, cap, cpu, s1 - s0);
        state.counters["allocs_per_packet"] = double(a1 - a0) / double(cap.packets);
        // the second half of the frames, after the first half grew the pools
        state.counters["allocs_per_frame_late"] = frames > got.half ? double(late) / double(frames - got.half) : 0;
        state.counters["frames_out"] = double(frames);
        state.counters["frames_sent"] = double(cap.frames);
    }
}
BENCHMARK(BM_VntpSessionReceive)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A UDP port of the loopback address that some socket has bound (/proc/net/udp).
bool udpBound(uint16_t port)
{
    std::ifstream f("/proc/net/udp");
    char want[32];
    snprintf(want, sizeof want, "0100007F:%04X", unsigned(port));
    std::string line;
    while (std::getline(f, line))
        if (line.find(want) != std::string::npos)
            return true;
    return false;
}

// Waits until the process's CPU clock stands nearly still over a 50 ms window; returns the
// reading at that window's start, or a negative value when it never does within the limit.
double awaitQuiet(clockid_t clock, double limit_s)
{
    for (double waited = 0; waited < limit_s; waited += 0.05) {
        double a = cpuSeconds(clock);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (cpuSeconds(clock) - a < 0.0005)
            return a;
    }
    return -1;
}

// A loopback UDP port that was free a moment ago.
uint16_t freePort()
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    bool ok = bind(fd, reinterpret_cast<sockaddr *>(&a), l) == 0 &&
              getsockname(fd, reinterpret_cast<sockaddr *>(&a), &l) == 0;
    close(fd);
    return ok ? ntohs(a.sin_port) : 0;
}

void BM_GstUdpJitterbufferDepay(benchmark::State &state)
{
    const Capture &cap = capture();
    if (cap.packets == 0) {
        state.SkipWithError("no capture (ffmpeg/ffprobe)");
        return;
    }
    for (auto _ : state) {
        uint16_t port = freePort();
        pid_t pid = spawn(
            {"gst-launch-1.0", "-q", "udpsrc", "port=" + std::to_string(port), "address=127.0.0.1",
             "buffer-size=4194304", "caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96",
             "!", "rtpjitterbuffer", "latency=200", "mode=none", "!", "rtph264depay", "!", "fakesink", "sync=false"});
        clockid_t clock{};
        bool up = port != 0 && pid > 0 && clock_getcpuclockid(pid, &clock) == 0;
        for (int k = 0; up && k < 500 && !udpBound(port); k++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Start-up done: the socket is bound and the pipeline's threads are idle.
        double c0 = up && udpBound(port) ? awaitQuiet(clock, 5) : -1;
        std::string proc = "/proc/" + std::to_string(pid);
        uint64_t s0 = contextSwitches(proc);
        bool sent = c0 >= 0 && replay(cap, port);
        double c1 = sent ? awaitQuiet(clock, 5) : -1;
        uint64_t s1 = contextSwitches(proc);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (c1 < 0) {
            state.SkipWithError("gst-launch-1.0 with udpsrc, rtpjitterbuffer and rtph264depay did not run");
            return;
        }
        report(state, cap, c1 - c0, s1 - s0);
    }
}
BENCHMARK(BM_GstUdpJitterbufferDepay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
