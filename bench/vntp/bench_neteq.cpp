// Jitter buffer per 10 ms block at 48 kHz mono on the normal, concealment and
// stretch paths, insert per packet, and 16 concealing instances; beside it
// SoundTouch's time stretch on the same blocks and libopus's loss concealment.
#include "../../tests/libvntp/neteq_l16.h"

#include <benchmark/benchmark.h>

#include <SoundTouch.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <opus.h>
#include <vector>

extern "C" {
#include "neteq/vntp_neteq.h"
}

namespace {

// A receiver fed by a sender whose 20 ms packets come every `period_us`;
// drop(k) removes packet k. One step inserts what is due, then pulls a block.
struct Stream {
    nqtest::L16 dec;
    std::unique_ptr<vntp_neteq_s> nq{new vntp_neteq_s()};
    std::vector<int16_t> src = nqtest::speechlike(48000 * 20);
    std::vector<int16_t> block = std::vector<int16_t>(480);
    double period_us;
    int (*drop)(int);
    int k = 0, b = 0;
    Stream(double period, int (*d)(int)) : period_us(period), drop(d) { vntp_neteq_init(nq.get(), &dec.rec, 48000, 1); }
    ~Stream() { vntp_neteq_destroy(nq.get()); }
    void step()
    {
        int64_t now = int64_t(b++) * 10000;
        while (int64_t(k * period_us) <= now) {
            if (!drop(k)) {
                size_t from = size_t(k % 900) * 960;
                auto p = nqtest::l16_payload(src, from, 960);
                vntp_neteq_insert_packet(nq.get(), uint32_t(k) * 960, uint16_t(k), p.data(), int32_t(p.size()), now);
            }
            k++;
        }
        vntp_neteq_get_audio(nq.get(), block.data(), 480, nullptr, now);
    }
};

int no_loss(int)
{
    return 0;
}
int heavy_loss(int k)
{
    return k > 50 && k % 4 != 0;
}  // concealing three packets of four

void run(benchmark::State &state, double period, int (*drop)(int))
{
    Stream s(period, drop);
    for (int i = 0; i < 500; i++)
        s.step();
    for (auto _ : state)
        s.step();
    vntp_nestat_lifetime_s lt;
    vntp_nestat_get_lifetime(&s.nq->stats, &lt);
    state.counters["concealed_ms"] = double(lt.concealed_samples) / 48;
    state.counters["stretched_ms"] =
        double(lt.removed_samples_for_acceleration + lt.inserted_samples_for_deceleration) / 48;
}

void BM_NetEqNormal(benchmark::State &state)
{
    run(state, 20000.0, no_loss);
}
void BM_NetEqConcealment(benchmark::State &state)
{
    run(state, 20000.0, heavy_loss);
}
void BM_NetEqAccelerate(benchmark::State &state)
{
    run(state, 20000.0 / 1.05, no_loss);
}
void BM_NetEqPreemptive(benchmark::State &state)
{
    run(state, 20000.0 / 0.95, no_loss);
}

void BM_NetEqInsertPerPacket(benchmark::State &state)
{
    nqtest::L16 dec;
    auto nq = std::make_unique<vntp_neteq_s>();
    vntp_neteq_init(nq.get(), &dec.rec, 48000, 1);
    std::vector<uint8_t> payload(1920, 1);
    uint32_t k = 0;
    for (auto _ : state) {
        // Mild reorder: every 8th packet comes one slot late.
        uint32_t slot = (k % 8 == 7) ? k - 1 : (k % 8 == 6 ? k + 1 : k);
        vntp_neteq_insert_packet(nq.get(), slot * 960, uint16_t(slot), payload.data(), 1920, int64_t(k) * 20000);
        if (++k % 150 == 0)
            vntp_neteq_flush(nq.get());
    }
    vntp_neteq_destroy(nq.get());
}

void BM_NetEq16Concealing(benchmark::State &state)
{
    std::vector<std::unique_ptr<Stream>> lanes;
    for (int i = 0; i < 16; i++)
        lanes.emplace_back(new Stream(20000.0, heavy_loss));
    for (auto &l : lanes)
        for (int i = 0; i < 500; i++)
            l->step();
    for (auto _ : state)
        for (auto &l : lanes)
            l->step();
}

// Anchor of the stretch path: SoundTouch at 5 % tempo on the same 10 ms blocks.
void BM_SoundTouchStretch(benchmark::State &state)
{
    soundtouch::SoundTouch st;
    st.setSampleRate(48000);
    st.setChannels(1);
    st.setTempo(1.05);
    std::vector<int16_t> src = nqtest::speechlike(48000 * 20);
    std::vector<float> in(480), out(4800);
    size_t pos = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < 480; i++)
            in[i] = float(src[(pos + i) % src.size()]) / 32768.0f;
        pos += 480;
        st.putSamples(in.data(), 480);
        benchmark::DoNotOptimize(st.receiveSamples(out.data(), 4800));
    }
}

// Anchor of the concealment path: libopus decoding a lost 10 ms frame.
void BM_OpusPlc(benchmark::State &state)
{
    int err = 0;
    OpusEncoder *enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
    OpusDecoder *dec = opus_decoder_create(48000, 1, &err);
    std::vector<int16_t> src = nqtest::speechlike(48000);
    std::vector<unsigned char> pkt(1500);
    std::vector<int16_t> pcm(480);
    for (int i = 0; i < 50; i++) {
        int n = opus_encode(enc, src.data() + i * 480, 480, pkt.data(), int(pkt.size()));
        benchmark::DoNotOptimize(opus_decode(dec, pkt.data(), n, pcm.data(), 480, 0));
    }
    int lost = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(opus_decode(dec, nullptr, 0, pcm.data(), 480, 0));
        if (++lost % 4 == 0) {  // a real packet now and then, as in the NetEq pattern
            int n = opus_encode(enc, src.data() + (lost % 90) * 480, 480, pkt.data(), int(pkt.size()));
            benchmark::DoNotOptimize(opus_decode(dec, pkt.data(), n, pcm.data(), 480, 0));
        }
    }
    opus_decoder_destroy(dec);
    opus_encoder_destroy(enc);
}

BENCHMARK(BM_NetEqNormal);
BENCHMARK(BM_NetEqConcealment);
BENCHMARK(BM_OpusPlc);
BENCHMARK(BM_NetEqAccelerate);
BENCHMARK(BM_NetEqPreemptive);
BENCHMARK(BM_SoundTouchStretch);
BENCHMARK(BM_NetEqInsertPerPacket);
BENCHMARK(BM_NetEq16Concealing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
