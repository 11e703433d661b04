// Per-packet cost of the video receive path (depacketizer, frame assembler,
// reference finder, frame buffer) on the FFmpeg H.264 capture, repeated with
// renumbered sequence numbers and timestamps, at 0 %, 5 % and 20 % loss with
// reordering; beside it GStreamer's rtpjitterbuffer ! rtph264depay timed on the
// same lossy packet list by gst_jitterbuffer_bench.py in the same run. Also the
// NACK tracker's per-packet cost while it holds 1000 missing entries.
#include "../../tests/libvntp/recv_pipeline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include "recv/vntp_nack_tracker.h"
}

namespace {

using Packets = std::vector<std::vector<uint8_t>>;

// Joins copies of the capture into one continuous stream by rewriting the RTP sequence number and
// timestamp of each packet. A capture that yields no packets gives an empty list.
Packets repeated(int times)
{
    std::ifstream f(VNTP_BENCH_CAPTURE, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
    Packets one = vntp_test::splitCapture(d), out;
    if (one.empty())
        return out;
    auto ts = [](const std::vector<uint8_t> &p) { return uint32_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7]; };
    // The extra 3000 ticks keep a copy's first timestamp apart from the last one before it: if the
    // capture spans 87000 ticks, span is 90000 and the next copy starts 3000 after the previous
    // one ended.
    uint32_t span = ts(one.back()) - ts(one.front()) + 3000;
    // Runs on across the copies and wraps from 65535 to 0, as RTP sequence numbers do.
    uint16_t seq = 0;
    for (int r = 0; r < times; r++)
        for (auto p : one) {
            // p is a copy of the captured packet, so the offset is added to the original timestamp
            // and does not build up from one round to the next.
            uint32_t t = ts(p) + uint32_t(r) * span;
            p[2] = uint8_t(seq >> 8);
            p[3] = uint8_t(seq);
            p[4] = uint8_t(t >> 24);
            p[5] = uint8_t(t >> 16);
            p[6] = uint8_t(t >> 8);
            p[7] = uint8_t(t);
            seq++;
            out.push_back(p);
        }
    return out;
}

const Packets &lossy(int loss_pct)
{
    // Both receive benchmarks take their packets from here, so they see the same losses in the
    // same order. References into a std::map stay valid when other loss rates are added.
    static std::map<int, Packets> cache;
    auto it = cache.find(loss_pct);
    if (it == cache.end())
        it = cache.emplace(loss_pct, vntp_test::lossyOrder(repeated(200), loss_pct, 99)).first;
    return it->second;
}

void BM_VntpRecvPipeline(benchmark::State &state)
{
    const Packets &pkts = lossy(int(state.range(0)));
    size_t frames = 0;
    for (auto _ : state) {
        // Each iteration pushes the whole list through a new pipeline, so no state carries over,
        // and its set-up and tear-down are timed as well.
        vntp_test::RecvPipeline p;
        p.keep_stream = false;
        uint64_t now = 1;
        // Time is simulated and advances by 500 per packet, however fast the machine runs.
        for (const auto &pk : pkts)
            p.packet(pk.data(), pk.size(), now += 500);
        frames = p.frames_out;
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pkts.size()));
    state.counters["frames_out"] = double(frames);
    // The inverted rate is in seconds per packet, which the console shows with a suffix: 10000
    // packets in 2 ms give 2e-7, printed as 200n.
    state.counters["ns_per_packet"] = benchmark::Counter(
        double(pkts.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VntpRecvPipeline)->Arg(0)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

struct GstFigure {
    double packets = 0, seconds = 0;
    bool ok = false;
};

// Hands the packet list to the script through a temporary file and reads back one line of results.
// ok stays false if any step fails.
GstFigure gstFigure(int loss_pct)
{
    GstFigure g;
    char path[] = "/tmp/vntp_bench_XXXXXX";
    // mkstemp fills in the X characters in place, so path must be a writable array. The descriptor
    // is closed because the file is reopened by name.
    int fd = mkstemp(path);
    if (fd < 0)
        return g;
    close(fd);
    {
        // The inner scope closes the stream, so everything is flushed before the script opens the
        // file.
        std::ofstream f(path, std::ios::binary);
        for (const auto &p : lossy(loss_pct)) {
            // Each packet follows its length as two bytes, high byte first: 1400 is written as 05
            // 78.
            uint8_t len[2] = {uint8_t(p.size() >> 8), uint8_t(p.size())};
            f.write(reinterpret_cast<const char *>(len), 2);
            f.write(reinterpret_cast<const char *>(p.data()), std::streamsize(p.size()));
        }
    }
    std::string cmd = std::string(VNTP_BENCH_PYTHON) + " " + VNTP_GST_JB_SCRIPT + " " + path;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        double with = 0, without = 0;
        // All three values must parse, and only the difference counts: with=0.9 and without=0.6
        // give 0.3 seconds. A zero or negative difference is rejected.
        if (fscanf(p, "packets=%lf with=%lf without=%lf", &g.packets, &with, &without) == 3) {
            g.seconds = with - without;
            g.ok = g.seconds > 0;
        }
        pclose(p);
    }
    unlink(path);
    return g;
}

void BM_GstJitterbufferDepay(benchmark::State &state)
{
    GstFigure g = gstFigure(int(state.range(0)));
    if (!g.ok) {
        state.SkipWithError("gst-launch-1.0 with rtpjitterbuffer and rtph264depay did not run");
        return;
    }
    // The work was already done and timed by the script, so the loop only passes its figure on as
    // manual time.
    for (auto _ : state)
        state.SetIterationTime(g.seconds);
    state.SetItemsProcessed(int64_t(g.packets) * int64_t(state.iterations()));
    state.counters["ns_per_packet"] = g.seconds * 1e9 / g.packets;
}
BENCHMARK(BM_GstJitterbufferDepay)
    ->Arg(0)
    ->Arg(5)
    ->Arg(20)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One arriving packet and one periodic pass while 1000 numbers are missing.
void BM_VntpNack_1000Missing(benchmark::State &state)
{
    size_t requests = 0;
    auto cb = [](void *u, const uint16_t *, int32_t n) { *static_cast<size_t *>(u) += size_t(n); };
    vntp_nack_s *t = nullptr;
    uint16_t highest = 0;
    uint64_t now = 1000000;
    // Starts again with a full list. The request total and the clock carry on across rebuilds.
    auto rebuild = [&] {
        vntp_nack_destroy(t);
        t = vntp_nack_create(cb, &requests, nullptr, nullptr);
        vntp_nack_set_send_delay_us(t, 0);
        vntp_nack_update_rtt(t, 30000, now);
        vntp_nack_on_received(t, 0, 0, now);
        vntp_nack_on_received(t, 1001, 0, now);  // 1..1000 missing
        highest = 1001;
    };
    rebuild();
    int64_t n = 0;
    for (auto _ : state) {
        now += 20000;
        vntp_nack_update_rtt(t, 30000, now);
        // The next number in order opens no new gap. highest climbs from 1001 to at most 1051
        // before a rebuild resets it, so it never wraps.
        vntp_nack_on_received(t, ++highest, 0, now);
        vntp_nack_process(t, now);
        if (++n % 50 == 0) {  // entries give up after 100 requests: keep the list full
            state.PauseTiming();
            rebuild();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(requests);
    state.SetItemsProcessed(state.iterations());
    vntp_nack_destroy(t);
}
BENCHMARK(BM_VntpNack_1000Missing);

}  // namespace

BENCHMARK_MAIN();
