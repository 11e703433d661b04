// Depacketizing throughput on a real H.264 capture (GStreamer rtph264pay, MTU 1200), beside
// GStreamer's rtph264depay timed on the same packets by gst_depay_bench.py in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include "recv/vntp_depacketizer.h"
#include "rtp/vntp_rtp.h"
}

namespace {

std::vector<std::vector<uint8_t>> loadCapture()
{
    std::ifstream f(VNTP_BENCH_CAPTURE, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
    std::vector<std::vector<uint8_t>> pkts;
    for (size_t i = 0; i + 2 <= d.size();) {
        size_t n = size_t(d[i] << 8 | d[i + 1]);
        if (i + 2 + n > d.size()) break;
        pkts.emplace_back(d.begin() + long(i + 2), d.begin() + long(i + 2 + n));
        i += 2 + n;
    }
    return pkts;
}

const std::vector<std::vector<uint8_t>> &capture()
{
    static const auto pkts = loadCapture();
    return pkts;
}

void depacketizeAll(benchmark::State &state, const std::vector<const std::vector<uint8_t> *> &pkts)
{
    uint8_t out[2048];
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto *p : pkts) {
            vntp_rtp_header_s h;
            size_t off = 0, len = 0;
            if (vntp_rtp_parse(p->data(), p->size(), &h, &off, &len) < 0) continue;
            vntp_payload_desc_s d;
            vntp_depacketize_info(h.payload_type, p->data() + off, len, &d);
            int n = vntp_depacketize(h.payload_type, p->data() + off, len, out, sizeof out);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(d);
        }
    }
    for (const auto *p : pkts) bytes += p->size();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pkts.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["avg_packet_bytes"] = pkts.empty() ? 0.0 : double(bytes) / double(pkts.size());
}

// Every packet of the capture: parse, describe, depacketize.
void BM_VntpDepacketize_Capture(benchmark::State &state)
{
    std::vector<const std::vector<uint8_t> *> pkts;
    for (const auto &p : capture()) pkts.push_back(&p);
    depacketizeAll(state, pkts);
}
BENCHMARK(BM_VntpDepacketize_Capture);

// Only the full-size packets (the FU-A fragments at the 1200-byte MTU).
void BM_VntpDepacketize_1200BytePackets(benchmark::State &state)
{
    std::vector<const std::vector<uint8_t> *> pkts;
    for (const auto &p : capture())
        if (p.size() >= 1150) pkts.push_back(&p);
    depacketizeAll(state, pkts);
}
BENCHMARK(BM_VntpDepacketize_1200BytePackets);

// GStreamer's rtph264depay on the same packets repeated: the CPU time of the pipeline with the
// depayloader minus the same pipeline without it, measured anew for every repetition so that it
// interleaves with ours.
struct GstFigure {
    double packets = 0, seconds = 0;
    bool ok = false;
};

GstFigure gstFigure()
{
    GstFigure g;
    std::string cmd = std::string(VNTP_BENCH_PYTHON) + " " + VNTP_GST_SCRIPT + " " + VNTP_BENCH_CAPTURE + " 2000";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return g;
    double with = 0, without = 0;
    if (fscanf(p, "packets=%lf with_depay=%lf without_depay=%lf", &g.packets, &with, &without) == 3) {
        g.seconds = with - without;
        g.ok = g.seconds > 0;
    }
    pclose(p);
    return g;
}

void BM_GstRtph264depay_Capture(benchmark::State &state)
{
    GstFigure g = gstFigure();
    if (!g.ok) {
        state.SkipWithError("gst-launch-1.0 with rtph264depay did not run");
        return;
    }
    for (auto _ : state) state.SetIterationTime(g.seconds);
    state.SetItemsProcessed(int64_t(g.packets) * int64_t(state.iterations()));
}
BENCHMARK(BM_GstRtph264depay_Capture)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
