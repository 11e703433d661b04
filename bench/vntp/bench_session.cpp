// Per-datagram receive cost of a session, socket to delivered frame: a 1080p30 H.264 stream
// (FFmpeg, libx264) packetized by a send session, replayed from a separate process to a
// receive session's port. The figure is the process CPU time over the replay per datagram,
// with the heap allocations per datagram; beside it GStreamer's
// udpsrc ! rtpjitterbuffer ! rtph264depay ! fakesink on the same packets in the same run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include "core/vntp_log.h"
#include "core/vntp_session.h"
}

// Heap allocations of the library code linked into this program.
static std::atomic<uint64_t> g_allocs{0};
extern "C" void *__real_malloc(size_t);
extern "C" void *__real_calloc(size_t, size_t);
extern "C" void *__wrap_malloc(size_t n)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(n);
}
extern "C" void *__wrap_calloc(size_t a, size_t b)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(a, b);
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

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void BM_VntpSessionReceive(benchmark::State &state)
{
    vntp_log_set_level(0);
    const Capture &cap = capture();
    if (cap.packets == 0) {
        state.SkipWithError("no capture (ffmpeg/ffprobe)");
        return;
    }
    double cpu = 0;
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        vntp_config_s rc;
        vntp_config_default(&rc);
        rc.role = 1;
        strcpy(rc.local_ip, "127.0.0.1");
        vntp_session_s *rx = vntp_session_create(&rc);
        std::atomic<uint64_t> got{0};
        vntp_set_frame_cb(
            rx, [](void *u, const vntp_frame_s *) { static_cast<std::atomic<uint64_t> *>(u)->fetch_add(1); }, &got);
        vntp_session_start(rx);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        char cmd[512];
        snprintf(cmd, sizeof cmd, "%s %s send %s %u %f", VNTP_BENCH_PYTHON, VNTP_REPLAY_SCRIPT, cap.path.c_str(),
                 unsigned(port), kPps);
        // The sender is another process: only the receive side is counted in this one.
        double c0 = cpuSeconds();
        uint64_t a0 = g_allocs.load();
        if (std::system(cmd) != 0) {
            state.SkipWithError("replay failed");
            vntp_session_destroy(rx);
            return;
        }
        for (int k = 0; k < 2000 && got.load() < cap.frames; k++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        vntp_session_fence(rx);
        cpu += cpuSeconds() - c0;
        allocs += g_allocs.load() - a0;
        frames = got.load();
        vntp_session_destroy(rx);
    }
    double n = double(cap.packets) * double(state.iterations());
    state.counters["ns_per_packet"] = cpu * 1e9 / n;
    state.counters["allocs_per_packet"] = double(allocs) / n;
    state.counters["frames_out"] = double(frames);
    state.counters["frames_sent"] = double(cap.frames);
    state.counters["packets"] = double(cap.packets);
}
BENCHMARK(BM_VntpSessionReceive)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GstUdpJitterbufferDepay(benchmark::State &state)
{
    const Capture &cap = capture();
    char cmd[512];
    snprintf(cmd, sizeof cmd, "%s %s gst %s %f", VNTP_BENCH_PYTHON, VNTP_REPLAY_SCRIPT, cap.path.c_str(), kPps);
    double packets = 0, cpu = 0, idle = 0;
    if (sscanf(run(cmd).c_str(), "packets=%lf cpu=%lf idle=%lf", &packets, &cpu, &idle) != 3 || packets == 0) {
        state.SkipWithError("gst-launch-1.0 with udpsrc, rtpjitterbuffer and rtph264depay did not run");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(cpu - idle);
    state.counters["ns_per_packet"] = (cpu - idle) * 1e9 / packets;
}
BENCHMARK(BM_GstUdpJitterbufferDepay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
