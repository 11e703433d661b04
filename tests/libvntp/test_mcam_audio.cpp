// The group's audio path driven through its lane sources: speech from espeak-ng delayed per
// lane by sox, a quiet room, a late lane, a base lane that only conceals, and the tag clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "vntp_tools.h"

extern "C" {
#include "mcam/vntp_mcam_audio.h"
#include "mix/vntp_mcal.h"
#include "vntp/vntp.h"
#include "vntp/vntp_mcam.h"
#include "vntp/vntp_mix.h"
}

namespace {

constexpr uint32_t kWant = 480;
constexpr int64_t kWallBase = 1700000000000000LL;

// 48 kHz s16 mono speech, delayed at 48 kHz by delay_ms with sox and cut to the undelayed length, so that
// repeating it to n samples keeps every lane a delayed copy of the same loop.
std::vector<int16_t> speech(double delay_ms, size_t n)
{
    vntp_test::TempDir dir;
    std::string wav = dir.file("s.wav"), plain = dir.file("p.raw"), raw = dir.file("s.raw");
    const std::string to_raw = " -D -r 48000 -b 16 -c 1 -e signed-integer -t raw ";
    int st = 0;
    vntp_test::run(std::string(VNTP_ESPEAK) + " -w '" + wav +
                       "' 'Four cameras hear the same voice in the room, each a little later than the last one.' && " +
                       VNTP_SOX + " '" + wav + "'" + to_raw + "'" + plain + "'",
                   &st);
    EXPECT_EQ(st, 0);
    const size_t len = vntp_test::readFile(plain).size() / 2;
    EXPECT_GT(len, size_t(96000));
    char args[96];
    snprintf(args, sizeof args, " delay %.4f trim 0 %zus", delay_ms / 1000.0, len);
    const std::string raw_in = " -r 48000 -b 16 -c 1 -e signed-integer -t raw ";
    vntp_test::run(std::string(VNTP_SOX) + raw_in + "'" + plain + "'" + raw_in + "'" + raw + "'" + args, &st);
    EXPECT_EQ(st, 0);
    std::vector<uint8_t> b = vntp_test::readFile(raw);
    std::vector<int16_t> one(b.size() / 2), v(n);
    EXPECT_EQ(one.size(), len);
    if (!one.empty()) memcpy(one.data(), b.data(), one.size() * 2);
    for (size_t i = 0; i < n && !one.empty(); i++) v[i] = one[i % one.size()];
    return v;
}

// One lane's jitter buffer: at pull k it hands out capture samples [(k - late) * 480, +480).
struct FakeLane {
    std::vector<int16_t> sig;
    int64_t late_blocks = 0;
    int64_t start_pull = 0;
    bool conceal_only = false;
    double clock = 1.0;  // the lane's sample clock against the others
    int64_t *pull_no = nullptr;
    uint64_t concealed = 0;
    uint64_t seq = 0;
    int calls = 0;
    int32_t buffered_ms = -1;  // -1: no level to report
    int64_t gap_from = -1, gap_to = -1;  // pulls without audio; what was sent meanwhile is lost
    int64_t untimed_to = -1;             // pulls before this give sound without capture times
    uint32_t rtp_off = 0;                // the RTP timeline's offset (a camera that restarted)
    int64_t first_packet = -1;           // pulls before this conceal with time stamp 0 (no packet yet)
    int32_t target_ms = 60;              // the session's buffer target
    int64_t cs_offset_us = 0;            // the session's estimate of the camera's clock offset
    // Blocks waiting in the buffer beyond the lane's schedule: it plays that much later, and a
    // second pull in one group pull takes the next of them.
    int64_t lag = 0, last_k = -1;

    static int32_t buffered(void *ctx, int32_t *ms, int32_t *packets)
    {
        auto *f = static_cast<FakeLane *>(ctx);
        if (f->buffered_ms < 0) return -2;
        *ms = f->buffered_ms + int32_t(f->lag) * 10;
        *packets = *ms / 10;
        return 0;
    }

    static int32_t pull(void *ctx, int16_t *buf, uint32_t cap, vntp_audio_block_s *blk, vntp_sync_snapshot_s *snap,
                        int32_t *snap_ok)
    {
        auto *f = static_cast<FakeLane *>(ctx);
        f->calls++;
        int64_t k = *f->pull_no;
        if (k < f->start_pull || cap < kWant || (k >= f->gap_from && k < f->gap_to)) return -1;
        if (k == f->last_k && f->lag > 0) f->lag--;
        f->last_k = k;
        int64_t first = (k - f->late_blocks - f->lag) * kWant;
        blk->samples = kWant;
        blk->channels = 1;
        blk->rate_hz = 48000;
        blk->rtp_ts = uint32_t(first) + f->rtp_off;
        memset(snap, 0, sizeof *snap);
        snap->seq = ++f->seq;
        snap->cs_ready = 1;
        snap->cs_offset_us = f->cs_offset_us;
        snap->audio_valid = 1;
        snap->audio_rate_hz = 48000;
        snap->audio_rtp_ts = uint32_t(first) + f->rtp_off;
        snap->audio_target_ms = f->target_ms;
        if (k < f->first_packet) {
            blk->rtp_ts = 0;
            snap->audio_rtp_ts = 0;
        }
        if (f->conceal_only || first < 0 || k < f->first_packet) {
            memset(buf, 0, kWant * 2);
            f->concealed += kWant;
            snap->audio_capture_us = 0;
        } else {
            for (uint32_t i = 0; i < kWant; i++) buf[i] = f->sig[size_t(first + i) % f->sig.size()];
            snap->audio_capture_us =
                k < f->untimed_to ? 0 : kWallBase + int64_t(std::llround(double(first) * 1e6 / (48000.0 * f->clock)));
        }
        snap->neteq_pair[1] = f->concealed;
        blk->concealed = f->conceal_only || k < f->first_packet;
        *snap_ok = 1;
        return 0;
    }
};

struct Group {
    vntp_mcam_agroup_s g{};
    std::vector<std::unique_ptr<FakeLane>> fakes;
    std::vector<std::unique_ptr<vntp_mcam_alane_s>> lanes;
    std::vector<vntp_mcam_alane_s *> ptrs;
    int64_t pull_no = 0;
    vntp_pcm_info_s info{};

    Group()
    {
        vntp_mcam_agroup_init(&g);
        g.align_enable = 1;
    }
    ~Group()
    {
        for (auto &l : lanes) vntp_mcam_alane_free(l.get());
        vntp_mcam_agroup_free(&g);
    }
    FakeLane &add(std::vector<int16_t> sig)
    {
        fakes.push_back(std::make_unique<FakeLane>());
        FakeLane &f = *fakes.back();
        f.sig = std::move(sig);
        f.pull_no = &pull_no;
        vntp_mcam_asrc_s src{};
        src.ctx = &f;
        src.pull = FakeLane::pull;
        src.buffered = FakeLane::buffered;
        lanes.push_back(std::make_unique<vntp_mcam_alane_s>());
        vntp_mcam_alane_init(lanes.back().get(), &src);
        ptrs.push_back(lanes.back().get());
        return f;
    }
    void pull()
    {
        std::vector<int32_t> states(ptrs.size(), 1);
        ASSERT_EQ(
            vntp_mcam_audio_pull(&g, ptrs.data(), states.data(), int32_t(ptrs.size()), kWant, pull_no * 10000, &info),
            0);
        pull_no++;
    }
    const vntp_pcm_lane_s &item(int i) const { return info.items[i]; }
    // How late lane i plays its capture times, in µs (a constant offset aside).
    int64_t lag(int i) const { return (pull_no - 1) * 10000 - item(i).tag_us; }
    // Pulls 1500 times and gives each of the first `lanes` lanes' median lag over the last 100.
    std::vector<int64_t> settledLags(int lanes)
    {
        std::vector<std::vector<int64_t>> settled(static_cast<size_t>(lanes));
        for (int p = 0; p < 1500; p++) {
            pull();
            if (p >= 1400)
                for (int i = 0; i < lanes; i++) settled[size_t(i)].push_back(lag(i));
        }
        std::vector<int64_t> medians;
        for (auto &v : settled) {
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            medians.push_back(v[v.size() / 2]);
        }
        return medians;
    }
    // The last lane leaves the group; what it kept for its return.
    vntp_mcam_akept_s removeLast()
    {
        vntp_mcam_akept_s k{};
        EXPECT_EQ(vntp_mcam_alane_keep(ptrs.back(), &k), 1);
        vntp_mcam_alane_free(lanes.back().get());
        lanes.pop_back();
        ptrs.pop_back();
        vntp_mcam_agroup_lane_removed(&g, ptrs.data(), int32_t(ptrs.size()), int32_t(ptrs.size()));
        return k;
    }
};

bool all_zero(const vntp_pcm_lane_s &it)
{
    if (!it.pcm) return true;
    for (int i = 0; i < it.samples; i++)
        if (it.pcm[i]) return false;
    return true;
}

int max_step(const std::vector<int16_t> &v)
{
    int m = 0;
    for (size_t i = 1; i < v.size(); i++) m = std::max(m, std::abs(int(v[i]) - int(v[i - 1])));
    return m;
}

// Splice discontinuities: samples whose step is far above the steps around them (a cut in the
// waveform); smooth signals and cross-faded splices have none.
int cuts(const std::vector<int16_t> &v)
{
    int n = 0;
    for (size_t i = 25; i + 25 < v.size(); i++) {
        int step = std::abs(int(v[i]) - int(v[i - 1]));
        int around = 0;
        for (size_t j = i - 24; j <= i + 24; j++)
            if (j != i) around = std::max(around, std::abs(int(v[j]) - int(v[j - 1])));
        if (step > 4 * around + 64) n++;
    }
    return n;
}

struct LogCount {
    static inline std::vector<std::string> lines;
    LogCount()
    {
        lines.clear();
        vntp_log_cfg_s cfg{};
        cfg.struct_size = sizeof cfg;
        cfg.cb = [](void *, int32_t, const char *m) { lines.emplace_back(m); };
        cfg.level = 2;
        vntp_set_log_callback(&cfg);
    }
    ~LogCount() { vntp_set_log_callback(nullptr); }
    static int count(const char *needle)
    {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string &s) { return s.find(needle) != std::string::npos; }));
    }
};

TEST(VntpMcamAudio, DelayedSpeechLocksToTheAppliedDelaysAndFadesIn)
{
    const size_t n = size_t(48000) * 40;
    const double delays[3] = {0, 3, 12};
    Group grp;
    for (double d : delays) grp.add(speech(d, n));
    const int pulls = 3500;
    std::vector<std::vector<int16_t>> out(3);
    std::vector<int> zero_run(3, 0);
    std::vector<bool> opened(3, false);
    int locked_at = -1;
    for (int p = 0; p < pulls; p++) {
        grp.pull();
        if (!grp.g.locked) {
            // Before the lock the items carry the raw blocks.
            ASSERT_EQ(grp.item(1).samples, int(kWant));
            continue;
        }
        if (locked_at < 0) locked_at = p;
        for (int i = 1; i < 3; i++) {
            const vntp_pcm_lane_s &it = grp.item(i);
            ASSERT_EQ(it.samples, int(kWant));
            int readout = p - locked_at + 1;
            if (readout <= 399) {
                EXPECT_TRUE(all_zero(it)) << "lane " << i << " readout " << readout;
            } else if (readout == 400) {
                // First of the 20 fade pulls: gain m / (480 * 20) at sample m.
                for (uint32_t m = 0; m < kWant; m++)
                    ASSERT_LE(std::abs(int(it.pcm[m])), int(32768.0 * (m + 1) / 9600.0) + 1) << m;
            }
            if (readout > 420) out[i].insert(out[i].end(), it.pcm, it.pcm + kWant);
        }
        out[0].insert(out[0].end(), grp.item(0).pcm, grp.item(0).pcm + kWant);
    }
    ASSERT_GE(locked_at, 0);
    EXPECT_LT(locked_at, 300);
    for (int i = 1; i < 3; i++) {
        const vntp_mcam_alane_s *l = grp.ptrs[i];
        EXPECT_TRUE(l->locked) << i;
        EXPECT_NEAR(double(l->acou_off), delays[i] * 1000.0, 1000.0) << "lane " << i;
        EXPECT_EQ(grp.item(i).held, 0) << "lane " << i << " still held";
        EXPECT_FALSE(all_zero(grp.item(i)) && all_zero(grp.item(0)));
    }
    // Aligned output: the lanes' readouts line up with the base's at lag 0 (within 1 ms).
    for (int i = 1; i < 3; i++) {
        size_t len = std::min(out[0].size() - 480 * 400, out[i].size());
        const int16_t *b = out[0].data() + (out[0].size() - len);
        const int16_t *x = out[i].data() + (out[i].size() - len);
        int best_lag = 0;
        double best = -1;
        for (int lag = -960; lag <= 960; lag += 4) {
            double r = 0, eb = 0, ex = 0;
            for (size_t k = 1000; k + 1000 < len; k += 3) {
                double u = b[k], v = x[k + lag];
                r += u * v;
                eb += u * u;
                ex += v * v;
            }
            double c = r / std::sqrt(eb * ex + 1);
            if (c > best) best = c, best_lag = lag;
        }
        EXPECT_LE(std::abs(best_lag), 48) << "lane " << i;
        EXPECT_GT(best, 0.8) << "lane " << i;
    }
    // No splice makes a larger step than the speech itself holds, nor cuts the waveform.
    const int natural = max_step(grp.fakes[0]->sig);
    for (int i = 0; i < 3; i++) {
        EXPECT_LE(max_step(out[i]), natural + natural / 4) << "lane " << i;
        EXPECT_EQ(cuts(out[i]), 0) << "lane " << i;
    }
}

TEST(VntpMcamAudio, QuietRoomNeverLocksAndTheHoldReleases)
{
    LogCount logs;
    Group grp;
    std::mt19937 rng(7);
    for (int i = 0; i < 2; i++) {
        std::vector<int16_t> hiss(size_t(48000) * 4);
        std::uniform_int_distribution<int> d(-3, 3);
        for (auto &s : hiss) s = int16_t(d(rng));
        grp.add(hiss);
    }
    int held_pulls = 0, released_at = -1;
    for (int p = 0; p < 2500; p++) {
        grp.pull();
        EXPECT_FALSE(grp.ptrs[1]->locked) << p;
        if (grp.item(1).held) held_pulls++;
        else if (grp.g.locked && released_at < 0) released_at = p;
    }
    ASSERT_GE(released_at, 0);
    EXPECT_GE(held_pulls, 1000);  // 10 s of hold at 10 ms a pull
    EXPECT_LE(released_at, 1600);
    EXPECT_TRUE(grp.ptrs[1]->released);
    EXPECT_EQ(grp.g.releases, 1u);
    EXPECT_EQ(LogCount::count("静音已 10 s"), 1);
}

TEST(VntpMcamAudio, LateLaneRaisesTheDeepen)
{
    const size_t n = size_t(48000) * 20;
    Group grp;
    grp.add(speech(0, n));
    grp.add(speech(0, n));
    FakeLane &late = *grp.fakes[1];
    FakeLane &third = grp.add(speech(0, n));
    (void)third;
    // Lane 1 arrives 250 ms behind the others and joins after 8 s.
    late.late_blocks = 25;
    late.start_pull = 800;
    for (int p = 0; p < 800; p++) grp.pull();
    EXPECT_EQ(grp.g.deepen, 0);
    for (int p = 0; p < 1500; p++) grp.pull();
    // The base played 180 ms behind its head; the lane needs at least 70 ms more.
    EXPECT_GE(grp.g.deepen, 70 * 48);
    EXPECT_LE(grp.g.deepen, grp.g.ceiling);
    const vntp_mcam_alane_s *l = grp.ptrs[1];
    ASSERT_TRUE(l->placed);
    EXPECT_TRUE(l->has_est);
    EXPECT_LE(std::abs(l->resid), 2000);
}

// The base lane's session gives no audio for a second (a restart), then goes on where its
// capture times are: it plays its own sound at its own delay again a second later, and the
// other lanes, the common deepen and the group's sound clock do not move.
// A second without audio, and one of 1.4 s: the base's cursor runs on with the group's clock over
// the whole gap (not only its first second), so it comes back where its tags left it. After 2.5 s
// it is placed again, on its new audio only: what it had played is not played again, and no lane
// follows it there.
TEST(VntpMcamAudio, BaseWithoutAudioForASecondOrMoreComesBackInPlaceAndMovesNoLane)
{
    const size_t n = size_t(48000) * 30;
    for (const int gap : {100, 140, 250}) {
        const bool padded = gap * 10000 <= VNTP_MCAM_PAD_MAX_US;
        SCOPED_TRACE("gap of " + std::to_string(gap) + " pulls");
        Group grp;
        for (int i = 0; i < 3; i++) grp.add(speech(0, n));
        grp.fakes[0]->gap_from = 1500;
        grp.fakes[0]->gap_to = 1500 + gap;
        auto lag = [&](int i) { return grp.lag(i); };
        const std::vector<int64_t> before = grp.settledLags(3);
        ASSERT_TRUE(grp.g.locked);
        const int64_t deepen = grp.g.deepen, played = grp.item(0).tag_us;
        int64_t worst_other = 0, worst_base = 0;
        int base_fills = 0, replayed = 0;
        // The lanes' arrival clock is the monotonic one: the gap passes on it, a pull each 10 ms,
        // however long a pull takes.
        const auto gap_start = std::chrono::steady_clock::now();
        for (int p = 1500; p < 2500; p++) {
            if (p <= 1500 + gap) std::this_thread::sleep_until(gap_start + std::chrono::milliseconds(10 * (p - 1500)));
            grp.pull();
            for (int i = 1; i < 3; i++) worst_other = std::max(worst_other, std::abs(lag(i) - before[size_t(i)]));
            // The base plays nothing again that it had played before the gap.
            if (!grp.item(0).concealed && grp.item(0).tag_us && grp.item(0).tag_us <= played) replayed++;
            if (p < 1600 + gap) continue;
            if (grp.item(0).concealed) base_fills++;
            else worst_base = std::max(worst_base, std::abs(lag(0) - before[0]));
        }
        EXPECT_LE(worst_other, 5000) << "an undamaged lane moved";
        EXPECT_EQ(replayed, 0) << "the base played again what it had played before its gap";
        EXPECT_EQ(base_fills, 0) << "the base is not playing its sound a second after the gap";
        if (padded) EXPECT_LE(worst_base, 5000) << "the base came back at another delay";
        EXPECT_EQ(grp.g.deepen, deepen);
        EXPECT_EQ(grp.g.relocations, padded ? 0u : 1u);
    }
}

// The base lane's session holds 110 ms more than the others, and then its target comes down
// (its jitter fell after damage): the base takes what is above the target into its ring and
// plays on where its own tags are. No other lane is late, so nothing else moves: not the
// undamaged lanes' sound, not the common deepen (every lane's pictures wait by it).
TEST(VntpMcamAudio, BaseCatchingUpOnItsBufferMovesNoLane)
{
    const size_t n = size_t(48000) * 30;
    Group grp;
    for (int i = 0; i < 3; i++) grp.add(speech(0, n)).buffered_ms = 60;
    FakeLane &base = *grp.fakes[0];
    base.lag = 11;
    base.target_ms = 170;
    auto lag = [&](int i) { return grp.lag(i); };
    const std::vector<int64_t> before = grp.settledLags(3);
    ASSERT_TRUE(grp.g.locked);
    const int64_t deepen = grp.g.deepen;
    const int calls = base.calls;
    base.target_ms = 60;
    int64_t worst[3] = {0, 0, 0};
    int base_fills = 0;
    for (int p = 1500; p < 2500; p++) {
        grp.pull();
        for (int i = 0; i < 3; i++) {
            if (grp.item(i).concealed) {
                if (i == 0) base_fills++;
                continue;
            }
            worst[i] = std::max(worst[i], std::abs(lag(i) - before[size_t(i)]));
        }
    }
    // It did catch up: more blocks than pulls, and nothing is left above its target.
    EXPECT_GE(base.calls - calls, 1000 + 5);
    EXPECT_LE(base.lag, 6);
    EXPECT_EQ(base_fills, 0) << "the base ran out of sound";
    EXPECT_LE(worst[0], 5000) << "the base plays at another delay";
    EXPECT_LE(worst[1], 5000) << "an undamaged lane moved";
    EXPECT_LE(worst[2], 5000) << "an undamaged lane moved";
    EXPECT_EQ(grp.g.deepen, deepen) << "every lane's pictures moved";
}

// Cosine of the middle of block a with block b shifted by up to 1 ms either way, at its best:
// near 1 when they are the same sound within a millisecond of each other.
double likeness(const int16_t *a, const int16_t *b)
{
    constexpr int kShift = 48;
    double best = 0;
    for (int d = -kShift; d <= kShift; d++) {
        double ab = 0, aa = 0, bb = 0;
        for (int i = kShift; i < int(kWant) - kShift; i++) {
            ab += double(a[i]) * b[i + d];
            aa += double(a[i]) * a[i];
            bb += double(b[i + d]) * b[i + d];
        }
        if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// A lane removed and added again with a new session that conceals until its first packet, then
// plays 100 ms earlier than the old one and has no capture times for its first 1.5 s (as a
// session before its second sender report):
// what it plays is the same sound as the undamaged lane beside it (all lanes hear one voice at
// once); the other lanes do not move. When its camera's RTP timeline went on, it plays within a
// second of its return; when the camera restarted meanwhile, it stays silent until its capture
// times place it.
TEST(VntpMcamAudio, LaneAddedAgainPlaysInItsPlace)
{
    const size_t n = size_t(48000) * 30;
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "camera restarted while out" : "camera's timeline went on");
        Group grp;
        for (int i = 0; i < 3; i++) grp.add(speech(0, n));
        auto lag = [&](int i) { return grp.lag(i); };
        const std::vector<int64_t> before = grp.settledLags(2);
        ASSERT_TRUE(grp.g.locked);
        ASSERT_EQ(grp.ptrs[2]->opened, 1);
        // Out for a second on the arrival clock, then back.
        const auto out_at = std::chrono::steady_clock::now();
        const vntp_mcam_akept_s kept = grp.removeLast();
        for (int p = 1500; p < 1600; p++) {
            std::this_thread::sleep_until(out_at + std::chrono::milliseconds(10 * (p - 1500)));
            grp.pull();
        }
        FakeLane &back = grp.add(speech(0, n));
        back.late_blocks = -10;
        back.first_packet = 1610;
        back.untimed_to = 1750;
        if (restarted) back.rtp_off = 0x40000000u;
        vntp_mcam_alane_take_back(grp.ptrs[2], &kept);
        int64_t worst_other = 0;
        int first_heard = -1, unlike = 0, compared = 0;
        for (int p = 1600; p < 2600; p++) {
            if (p < 1800) std::this_thread::sleep_until(out_at + std::chrono::milliseconds(10 * (p - 1500)));
            grp.pull();
            for (int i = 0; i < 2; i++) worst_other = std::max(worst_other, std::abs(lag(i) - before[size_t(i)]));
            const vntp_pcm_lane_s &it = grp.item(2), &ref = grp.item(1);
            if (!it.pcm || it.held || it.concealed || it.samples < int(kWant) || all_zero(it)) continue;
            if (first_heard < 0) first_heard = p;
            // Blocks of the fade-in and of quiet speech aside.
            if (p - first_heard < 20 || !ref.pcm || all_zero(ref)) continue;
            double e = 0;
            for (uint32_t i = 0; i < kWant; i++) e += double(ref.pcm[i]) * ref.pcm[i];
            if (e < kWant * 250.0 * 250.0) continue;
            compared++;
            if (likeness(it.pcm, ref.pcm) < 0.9) unlike++;
        }
        EXPECT_GE(first_heard, restarted ? 1750 : 1600);
        if (!restarted) EXPECT_LT(first_heard, 1700) << "the lane added again was silent for more than a second";
        EXPECT_GT(compared, 200);
        EXPECT_EQ(unlike, 0) << "of " << compared << " blocks, the lane added again played others than its neighbour";
        EXPECT_LE(worst_other, 5000) << "an undamaged lane moved";
    }
}

TEST(VntpMcamAudio, ConcealingBaseHandsTheBaseOver)
{
    LogCount logs;
    const size_t n = size_t(48000) * 10;
    Group grp;
    grp.add(speech(0, n));
    grp.add(speech(0, n));
    for (int p = 0; p < 300; p++) grp.pull();
    ASSERT_TRUE(grp.g.locked);
    ASSERT_TRUE(grp.ptrs[1]->placed);
    grp.fakes[0]->conceal_only = true;
    for (int p = 1; p <= 499; p++) {
        grp.pull();
        ASSERT_EQ(grp.g.base, 0) << p;
    }
    grp.pull();
    EXPECT_EQ(grp.g.base, 1);
    EXPECT_EQ(grp.g.base_switches, 1u);
    EXPECT_EQ(LogCount::count("换路 1 当基准"), 1);
    for (int p = 0; p < 300; p++) grp.pull();
    EXPECT_EQ(grp.g.base, 1);
    EXPECT_TRUE(grp.ptrs[1]->placed);
    EXPECT_FALSE(all_zero(grp.item(1)));
}

// A lane whose sample clock runs 300 ppm fast (its speech resampled, its capture times in step)
// is kept on the base by small splices; none of them cuts the waveform, in the lane or the mix.
TEST(VntpMcamAudio, SplicesOfADriftingLaneStaySmooth)
{
    const size_t n = size_t(48000) * 40;
    const double fast = 1.0003;
    Group grp;
    std::vector<int16_t> base = speech(0, n + 1000), drifting(n);
    for (size_t i = 0; i < n; i++) {
        double x = double(i) / fast;
        size_t k = size_t(x);
        double fr = x - double(k);
        drifting[i] = int16_t(std::lround(base[k] * (1.0 - fr) + base[k + 1] * fr));
    }
    grp.add(base);
    grp.add(drifting).clock = fast;
    vntp_mcam_mix_cfg_s mcfg;
    vntp_mcam_mix_cfg_default(&mcfg);
    vntp_mcam_mixer_t *mixer = vntp_mcam_mixer_create(1, 48000, &mcfg);
    ASSERT_NE(mixer, nullptr);
    std::vector<int16_t> lane, mixed;
    std::vector<int16_t> blk(kWant);
    const int pulls = 3000;
    for (int p = 0; p < pulls; p++) {
        grp.pull();
        if (p < 700) continue;  // opened and faded in
        const vntp_pcm_lane_s &it = grp.item(1);
        ASSERT_EQ(it.samples, int(kWant));
        lane.insert(lane.end(), it.pcm, it.pcm + kWant);
        int32_t sel = 0;
        ASSERT_EQ(vntp_mcam_mix_block(mixer, &grp.info, blk.data(), kWant, &sel), 0);
        mixed.insert(mixed.end(), blk.begin(), blk.end());
    }
    vntp_mcam_mixer_destroy(mixer);
    // 3000 pulls at 0.144 samples a pull: the lane consumed about 430 samples more than the base.
    const vntp_mcam_alane_s *l = grp.ptrs[1], *b = grp.ptrs[0];
    EXPECT_NEAR(double(int64_t(l->cursor) - int64_t(b->cursor)), 3000 * 480 * 0.0003, 48.0);
    EXPECT_LE(std::abs(l->resid), 1000);
    EXPECT_EQ(cuts(drifting), 0);  // the resampled speech itself has none
    EXPECT_EQ(cuts(lane), 0);
    EXPECT_EQ(cuts(mixed), 0);
}

// Elastic pull: a jitter buffer this far above its 60 ms target, with the ring holding data and
// no cursor placed yet, is drained by extra blocks.
TEST(VntpMcamAudio, ElasticPullDrainsAFullJitterBuffer)
{
    struct Case {
        int32_t above_ms;
        int blocks;
    } cases[] = {{140, 4}, {120, 3}, {110, 2}, {100, 1}, {500, 4}};
    for (const Case &c : cases) {
        Group grp;
        FakeLane &f = grp.add(std::vector<int16_t>(48000, 100));
        grp.g.elastic = 1;
        grp.pull();  // the first block fills the ring
        ASSERT_EQ(f.calls, 1);
        f.buffered_ms = 60 + c.above_ms;
        grp.pull();
        EXPECT_EQ(f.calls - 1, c.blocks) << c.above_ms;
        EXPECT_TRUE(grp.g.elastic_active);
    }
}

// The periodic refine visits the non-base lanes in turn: with base 0 lanes 1 and 2, with base 1
// only lane 2 (lane 0 never).
TEST(VntpMcamAudio, PeriodicRefineRotatesOverTheLanes)
{
    const size_t n = size_t(48000) * 12;
    const double delays[3] = {0, 3, 6};
    std::vector<int16_t> sig[3];
    for (int i = 0; i < 3; i++) sig[i] = speech(delays[i], n);
    for (int base : {0, 1}) {
        Group grp;
        for (int i = 0; i < 3; i++) grp.add(sig[i]);
        grp.g.base = base;
        for (int p = 0; p < 800; p++) grp.pull();
        for (int i = 0; i < 3; i++) {
            const vntp_mcam_alane_s *l = grp.ptrs[i];
            const bool visited = l->refines > 0;
            const bool expect = base == 0 ? i != 0 : i == 2;
            EXPECT_EQ(visited, expect) << "base " << base << " lane " << i;
        }
        // A visit counts once as a measured median, a gated or a weak refine, or not at all
        // while the windows are not in the rings yet.
        uint64_t outcomes = grp.g.refine_skipped + grp.g.refine_weak;
        for (uint64_t b : grp.g.refine_bins) outcomes += b;
        EXPECT_GT(outcomes, 0u);
        EXPECT_LE(outcomes, uint64_t(grp.ptrs[0]->refines + grp.ptrs[1]->refines + grp.ptrs[2]->refines));
    }
}

// Tag clock fed directly: a tag step with continuous RTP timestamps goes into the bias and is
// folded as a device clock step after 500 blocks; a step equal to a clock correction folds at once.
TEST(VntpMcamAudio, TagClockBiasAndCorrectionFolds)
{
    LogCount logs;
    struct Case {
        const char *name;
        bool correction;
    } cases[] = {{"device step", false}, {"clock correction", true}};
    for (const Case &c : cases) {
        vntp_mcam_agroup_s g;
        vntp_mcam_agroup_init(&g);
        auto l = std::make_unique<vntp_mcam_alane_s>();
        vntp_mcam_alane_init(l.get(), nullptr);
        vntp_sync_snapshot_s snap{};
        snap.audio_valid = 1;
        snap.audio_rate_hz = 48000;
        int64_t t = 5000000;
        auto block = [&](int64_t step_us) {
            l->wpos += kWant;
            g.pull++;
            vntp_mcam_audio_tag_clock(&g, l.get(), &snap, kWant, t + step_us, 0, 0);
            snap.audio_rtp_ts += kWant;
            t += 10000;
        };
        for (int i = 0; i < 100; i++) block(0);
        EXPECT_LE(std::abs(l->offset_us), 1) << c.name;
        if (c.correction) {
            snap.cs_sent = 1;
            snap.cs_last_us = -40000;  // the correction moved the clock by -40 ms
            block(0);
            for (int i = 0; i < 29; i++) block(0);
        }
        const uint64_t folds = g.clock_folds;
        const int64_t raw_before = l->raw;
        block(40000);
        if (c.correction) {
            EXPECT_EQ(g.clock_folds, folds + 1) << c.name;
            EXPECT_EQ(l->bias, 0);
            EXPECT_EQ(LogCount::count("时钟校正"), 0);  // debug level is not delivered at level 2
            EXPECT_GE(l->raw - raw_before, 40000);
        } else {
            EXPECT_EQ(l->bias, -40000) << c.name;
            EXPECT_EQ(g.ignored_jumps, 1u);
            for (int i = 0; i < 499; i++) block(40000);
            EXPECT_EQ(g.clock_steps, 0u);
            block(40000);
            EXPECT_EQ(g.clock_steps, 1u);
            EXPECT_EQ(l->bias, 0);
            EXPECT_EQ(LogCount::count("判为设备钟 step"), 1);
            for (int i = 0; i < 50; i++) block(40000);
            EXPECT_LE(std::abs(l->offset_us), 1);
        }
        vntp_mcam_alane_free(l.get());
        vntp_mcam_agroup_free(&g);
    }
}

// A camera's pictures are put on the group clock with the session's clock estimate of the
// moment; its sound must be, too, or the pair plays apart by however far the estimate moved
// since the first block.
TEST(VntpMcamAudio, SoundFollowsTheClockEstimateAsThePicturesDo)
{
    Group grp;
    FakeLane &f = grp.add(speech(0, 48000));
    f.cs_offset_us = -5000;  // the first estimate, from a handful of delayed samples
    for (int p = 0; p < 100; p++) grp.pull();
    f.cs_offset_us = 300;  // settled
    for (int p = 0; p < 300; p++) {
        grp.pull();
        // The block's first sample was taken at its RTP position; a picture taken then gets this.
        const int64_t first = (grp.pull_no - 1) * int64_t(kWant);
        const int64_t picture =
            vntp_mcal_to_group_mono(kWallBase + first * 1000000 / 48000, f.cs_offset_us, grp.g.clock_base);
        ASSERT_NEAR(double(grp.item(0).tag_us), double(picture), 1000.0) << "pull " << grp.pull_no;
    }
}

// A lane's sound capture times against its RTP timeline and pull clock: when the stream fell behind
// the pull clock by up to 1 s (the pulls stopped, a hole was concealed, a backlog came at once),
// capture times that keep to the RTP timeline are taken at once; one off the RTP timeline (a
// shifted sender report, the camera's clock), a stream that jumped ahead with its capture times (a
// timestamp stamped ahead) and a longer step are still refused, until the 10 s hold.
TEST(VntpMcamAudio, SoundCaptureTimesOnTheRtpTimelineFollowAPlayoutStep)
{
    struct Case {
        const char *name;
        int64_t stepUs;    // the pull clock's extra advance
        int64_t offRtpUs;  // the capture time off the RTP timeline
        int64_t jumpUs;    // the RTP timestamp and the capture time ahead
        bool taken;
    } cases[] = {{"pull stalled 400 ms", 400000, 0, 0, true},
                 {"playout 1 s later", 1000000, 0, 0, true},
                 {"pull stalled 1.5 s", 1500000, 0, 0, false},
                 {"capture 300 ms off the RTP timeline", 0, 300000, 0, false},
                 {"pull stalled 400 ms, capture 300 ms before the RTP timeline", 400000, -300000, 0, false},
                 {"RTP timestamp and capture 300 ms ahead", 0, 0, 300000, false},
                 {"RTP timestamp and capture 300 ms behind", 0, 0, -300000, true}};
    for (const Case &c : cases) {
        vntp_mcam_tl_s tl{};
        uint32_t rtp = 0x7fff0000u;
        int64_t cap = kWallBase, local = 1000000;
        for (int i = 0; i < 10; i++) {
            EXPECT_EQ(vntp_mcam_tl_take(&tl, nullptr, rtp, 48000, cap, local, 100000), cap) << c.name;
            rtp += kWant;
            cap += 10000;
            local += 10000;
        }
        local += c.stepUs;
        rtp += uint32_t(int32_t(c.jumpUs * 48 / 1000));
        cap += c.jumpUs;
        // The next blocks follow on in RTP and in the pull clock.
        for (int i = 0; i < 3; i++) {
            const int64_t got = vntp_mcam_tl_take(&tl, nullptr, rtp, 48000, cap + c.offRtpUs, local, 100000);
            if (c.taken) EXPECT_EQ(got, cap) << c.name << " block " << i;
            else EXPECT_NE(got, cap + c.offRtpUs) << c.name << " block " << i;
            rtp += kWant;
            cap += 10000;
            local += 10000;
        }
        EXPECT_EQ(tl.refused, c.taken ? 0u : 3u) << c.name;
    }
}

// The pull entry points of a group: sizes, the one-puller rule, the empty group, the mixer.
TEST(VntpMcamAudio, PullEntryPointsCheckTheirArguments)
{
    vntp_mcam_config_s cfg;
    vntp_mcam_config_default(&cfg);
    cfg.align_enable = 1;
    vntp_mcam_group *g = vntp_mcam_create(&cfg);
    ASSERT_NE(g, nullptr);
    vntp_pcm_info_s info;
    memset(&info, 0x5a, sizeof info);
    const vntp_pcm_info_s untouched = info;
    EXPECT_EQ(vntp_mcam_recv_pcm_sized(g, kWant, &info, 39), -1);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_mcam_recv_pcm_sized: out_size=39 小于 1.0 尺寸 40");
    EXPECT_EQ(vntp_mcam_recv_pcm(nullptr, kWant, &info), -1);
    EXPECT_EQ(vntp_mcam_recv_pcm(g, 0, &info), -1);
    ASSERT_EQ(vntp_mcam_test_lock(g), 0);
    EXPECT_EQ(vntp_mcam_recv_pcm(g, kWant, &info), -7);
    int16_t pcm[kWant];
    uint32_t count = 0;
    EXPECT_EQ(vntp_mcam_recv_pcm_mixed(g, kWant, pcm, &count), -7);
    ASSERT_EQ(vntp_mcam_test_unlock(g), 0);
    EXPECT_EQ(memcmp(&info, &untouched, sizeof info), 0);

    ASSERT_EQ(vntp_mcam_recv_pcm(g, kWant, &info), 0);
    EXPECT_EQ(info.pull, 1);
    EXPECT_EQ(info.lanes, 0);
    EXPECT_EQ(info.live, 0);
    EXPECT_NE(info.items, nullptr);
    EXPECT_EQ(info.spread_us, 0);

    // Without a mixer: -2, and the lock is released again.
    EXPECT_EQ(vntp_mcam_recv_pcm_mixed_ex(g, kWant, pcm, &count, &info), -2);
    EXPECT_EQ(vntp_mcam_recv_pcm(g, kWant, &info), 0);
    EXPECT_EQ(info.pull, 2);
    EXPECT_EQ(vntp_mcam_recv_pcm_mixed(g, 0, pcm, &count), -1);

    vntp_mcam_mixer_t *mixer = vntp_mcam_mixer_create(1, 48000, nullptr);
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(vntp_mcam_set_mixer(g, mixer), 0);
    // A too small info record is refused before anything is pulled.
    EXPECT_EQ(vntp_mcam_recv_pcm_mixed_sized(g, kWant, pcm, &count, &info, 39), -1);
    for (auto &v : pcm) v = 77;
    EXPECT_EQ(vntp_mcam_recv_pcm_mixed_ex(g, kWant, pcm, &count, &info), 0);
    EXPECT_EQ(info.pull, 3);
    EXPECT_EQ(info.lanes, 0);
    EXPECT_TRUE(std::all_of(pcm, pcm + kWant, [](int16_t v) { return v == 0; }));
    vntp_mcam_destroy(g);
    vntp_mcam_mixer_destroy(mixer);
}

}  // namespace
