// FEC encode per media packet (groups of 10 and 48 packets of 1200 bytes, one FEC packet per
// group) and FlexFEC / ULPFEC receive per packet with one loss per group, beside GStreamer's
// rtpulpfecenc and rtpulpfecdec timed on the same kind of packets by gst_ulpfec_bench.py in the
// same run. Our benchmarks report "ratio" = our time per packet / GStreamer's (bar: <= 1.0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include "fec/vntp_fec.h"
#include "fec/vntp_fec_generator.h"
#include "fec/vntp_fec_receiver.h"
}

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSsrc = 0x11110000, kFecSsrc = 0x33330000;

// Builds a 1200-byte RTP packet: a 12-byte header with payload type 96, then filler. Equal
// arguments give equal bytes.
Bytes media(uint16_t seq, bool marker)
{
    Bytes p(1200);
    p[0] = 0x80;
    p[1] = uint8_t(96 | (marker ? 0x80 : 0));
    p[2] = uint8_t(seq >> 8);
    p[3] = uint8_t(seq);
    // Ten consecutive sequence numbers share a timestamp: seq 25 gives 2 * 3000 = 6000.
    uint32_t ts = uint32_t(seq / 10) * 3000u;
    // Timestamp and SSRC are written in network byte order, highest byte first.
    for (int i = 0; i < 4; ++i)
        p[4 + size_t(i)] = uint8_t(ts >> (24 - 8 * i)), p[8 + size_t(i)] = uint8_t(kSsrc >> (24 - 8 * i));
    // The filler depends on seq, so neighbouring packets differ and their XOR is not simply zero.
    for (size_t i = 12; i < p.size(); ++i)
        p[i] = uint8_t(i * 7 + seq);
    return p;
}

// One protection factor per group size that gives one FEC packet per group.
uint8_t protectionFor(int group)
{
    return group == 10 ? 25 : 5;
}

// The times are seconds per packet and mean something only while ok is true.
struct GstFigures {
    bool ok = false;
    double enc_s_per_pkt = 0, dec_s_per_pkt = 0;
};

// The script runs at most once per group size and its figures are kept for later callers. Slot 0
// is for groups of 10; other sizes share slot 1, so a third size would need its own slot.
const GstFigures &gst(int group)
{
    static GstFigures figs[2];
    static bool done[2];
    int k = group == 10 ? 0 : 1;
    if (!done[k]) {
        // Set before the script starts, so a failed run is not tried again.
        done[k] = true;
        std::string cmd =
            std::string(VNTP_BENCH_PYTHON) + " " + VNTP_GST_FEC_SCRIPT + " " + std::to_string(group) + " 20000";
        if (FILE *p = popen(cmd.c_str(), "r")) {
            double n = 0, enc = 0, base = 0, dn = 0, dec = 0, dbase = 0;
            if (fscanf(p, "packets=%lf enc=%lf enc_base=%lf dec_packets=%lf dec=%lf dec_base=%lf", &n, &enc, &base, &dn,
                       &dec, &dbase) == 6 &&
                n > 0 && dn > 0) {
                // The baseline run is taken off so that the element's own cost remains: 0.30 s
                // less 0.10 s over 20000 packets is 10 microseconds each.
                figs[k].enc_s_per_pkt = (enc - base) / n;
                figs[k].dec_s_per_pkt = (dec - dbase) / dn;
                // Noise can make a difference zero or negative; such figures are rejected and no
                // ratio is reported.
                figs[k].ok = figs[k].enc_s_per_pkt > 0 && figs[k].dec_s_per_pkt > 0;
            }
            pclose(p);
        }
    }
    return figs[k];
}

void setRatio(benchmark::State &state, double ours_s_per_pkt, double gst_s_per_pkt)
{
    state.counters["gst_ns_per_packet"] = gst_s_per_pkt * 1e9;
    state.counters["ratio"] = gst_s_per_pkt > 0 ? ours_s_per_pkt / gst_s_per_pkt : 0;
}

void BM_FecEncode(benchmark::State &state)
{
    int group = int(state.range(0));
    std::vector<Bytes> pkts;
    for (int i = 0; i < group; ++i)
        pkts.push_back(media(uint16_t(i), i == group - 1));
    // The references point into the packets' storage, so pkts must not change while they are in
    // use.
    std::vector<vntp_fec_media_ref_s> refs;
    for (auto &p : pkts)
        refs.push_back({p.data(), uint32_t(p.size())});
    std::vector<vntp_fec_pkt_s> out(4);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int n = vntp_fec_encode(refs.data(), group, protectionFor(group), &vntp_fec_hdr_ops_ulpfec, out.data(), 4);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Read before gst() is called, because that may start the script and its run time would count
    // as ours.
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(int64_t(state.iterations()) * group);
    const GstFigures &g = gst(group);
    // One iteration encodes a whole group, so the time is divided by iterations times group size.
    if (g.ok)
        setRatio(state, s / double(state.iterations() * uint64_t(group)), g.enc_s_per_pkt);
}
BENCHMARK(BM_FecEncode)->Arg(10)->Arg(48);

// A protected stream with one media packet per group lost, as the receiver sees it.
std::vector<Bytes> protectedStream(int group, int kind, int groups)
{
    std::vector<Bytes> out;
    std::vector<vntp_fec_pkt_s> fec(4);
    // Both counters wrap at 16 bits. With ULPFEC and groups of 10, 6000 groups use 66000 numbers,
    // so the stream passes from 65535 to 0.
    uint16_t seq = 0, fec_seq = 0;
    for (int gi = 0; gi < groups; ++gi) {
        std::vector<Bytes> pkts;
        for (int i = 0; i < group; ++i)
            pkts.push_back(media(seq++, i == group - 1));
        std::vector<vntp_fec_media_ref_s> refs;
        for (auto &p : pkts)
            refs.push_back({p.data(), uint32_t(p.size())});
        int n = vntp_fec_encode(refs.data(), group, protectionFor(group), vntp_fec_hdr_ops(kind), fec.data(), 4);
        // The lost position moves from group to group: for groups of 10 it runs 0, 7, 4, 1 and so
        // on.
        size_t drop = size_t(gi * 7) % size_t(group);
        for (size_t i = 0; i < pkts.size(); ++i)
            if (i != drop)
                out.push_back(pkts[i]);
        for (int f = 0; f < n; ++f) {
            Bytes r(12);
            r[0] = 0x80;
            r[1] = kind == VNTP_FEC_KIND_ULPFEC ? 110 : 111;
            // ULPFEC packets share the media's SSRC and sequence numbers, so after media 0 to 9
            // the FEC packet takes 10 and the next group starts at 11. FlexFEC has its own SSRC
            // and counter, leaving media numbers unbroken.
            uint16_t s = kind == VNTP_FEC_KIND_ULPFEC ? seq++ : fec_seq++;
            r[2] = uint8_t(s >> 8);
            r[3] = uint8_t(s);
            uint32_t ssrc = kind == VNTP_FEC_KIND_ULPFEC ? kSsrc : kFecSsrc;
            for (int i = 0; i < 4; ++i)
                r[8 + size_t(i)] = uint8_t(ssrc >> (24 - 8 * i));
            r.insert(r.end(), fec[size_t(f)].data, fec[size_t(f)].data + fec[size_t(f)].len);
            out.push_back(r);
        }
    }
    return out;
}

// The user pointer is the benchmark's size_t counter; the recovered bytes are not inspected.
void countRecovered(void *u, const uint8_t *, size_t)
{
    ++*static_cast<size_t *>(u);
}
void countRecoveredFlex(void *u, const uint8_t *, size_t, uint32_t, uint32_t)
{
    ++*static_cast<size_t *>(u);
}

void BM_UlpfecReceive(benchmark::State &state)
{
    int group = int(state.range(0));
    std::vector<Bytes> stream = protectedStream(group, VNTP_FEC_KIND_ULPFEC, 60000 / group);
    auto *rx = new vntp_ulpfec_recv_s;
    size_t recovered = 0, fed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Starting afresh on each pass keeps the receiver from meeting the same sequence numbers
        // again as old packets.
        vntp_ulpfec_receiver_init(rx, kSsrc);
        for (const Bytes &p : stream)
            vntp_ulpfec_receiver_on_packet(rx, p.data(), p.size(), countRecovered, &recovered);
        vntp_ulpfec_receiver_reset(rx);
        // Counts packets delivered, FEC included and losses excluded. A group of 10 with one FEC
        // packet delivers 9 + 1 = 10.
        fed += stream.size();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(int64_t(fed));
    // The counter runs across all passes, hence the division. Groups of 10 lose 6000 packets per
    // pass, the figure reached if each one is recovered.
    state.counters["recovered_per_pass"] = double(recovered) / double(state.iterations());
    const GstFigures &g = gst(group);
    if (g.ok)
        setRatio(state, s / double(fed), g.dec_s_per_pkt);
    delete rx;
}
BENCHMARK(BM_UlpfecReceive)->Arg(10)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_FlexfecReceive(benchmark::State &state)
{
    int group = int(state.range(0));
    std::vector<Bytes> stream = protectedStream(group, VNTP_FEC_KIND_FLEXFEC03, 60000 / group);
    auto *rx = new vntp_flexfec_recv_s;
    size_t recovered = 0, fed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The callback and its counter are registered here once per pass, whereas the ULPFEC
        // receiver takes them with each packet.
        vntp_flexfec_recv_init(rx, kFecSsrc, kSsrc, countRecoveredFlex, &recovered);
        for (const Bytes &p : stream)
            vntp_flexfec_recv_on_rtp(rx, p.data(), p.size(), 0);
        vntp_flexfec_recv_reset(rx);
        fed += stream.size();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(int64_t(fed));
    state.counters["recovered_per_pass"] = double(recovered) / double(state.iterations());
    const GstFigures &g = gst(group);
    if (g.ok)
        setRatio(state, s / double(fed), g.dec_s_per_pkt);
    delete rx;
}
BENCHMARK(BM_FlexfecReceive)->Arg(10)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_GstRtpulpfec(benchmark::State &state)
{
    const GstFigures &g = gst(int(state.range(0)));
    if (!g.ok) {
        state.SkipWithError("gst_ulpfec_bench.py did not run");
        return;
    }
    // Nothing is executed here: the cached encode and decode times for one packet are added and
    // reported as manual time.
    for (auto _ : state)
        state.SetIterationTime(g.enc_s_per_pkt + g.dec_s_per_pkt);
    state.counters["enc_ns_per_packet"] = g.enc_s_per_pkt * 1e9;
    state.counters["dec_ns_per_packet"] = g.dec_s_per_pkt * 1e9;
}
// A single iteration is enough, since repeating it would report the same cached figures.
BENCHMARK(BM_GstRtpulpfec)->Arg(10)->Arg(48)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
