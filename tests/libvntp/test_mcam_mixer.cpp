// The multi-camera mixer and its weighting and limiter, against the figures the
// mixer's rules give by hand (dB tables, ramps, shares, limiter gain).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include "core/vntp_log.h"
#include "mix/vntp_mmix.h"
#include "vntp/vntp_mix.h"
}

namespace {

// Raw pointers tie the three members together: each item points into its own vector in pcm, and
// info.items points at items. Neither vector may grow after construction, and a copied Set would
// still point at the original's buffers.
struct Set {
    std::vector<std::vector<int16_t>> pcm;
    std::vector<vntp_pcm_lane_s> items;
    vntp_pcm_info_s info{};

    Set(int lanes, uint32_t samples, int16_t value)
    {
        pcm.assign(size_t(lanes), std::vector<int16_t>(samples, value));
        // Value-initialised records start with far and held at 0, so a test sets just the flags it
        // is about.
        items.assign(size_t(lanes), vntp_pcm_lane_s{});
        for (int i = 0; i < lanes; ++i) {
            items[size_t(i)].lane = i;
            items[size_t(i)].pcm = pcm[size_t(i)].data();
            items[size_t(i)].samples = int32_t(samples);
        }
        info.lanes = lanes;
        info.items = items.data();
    }
};

// Mono at 48 kHz, so 480 samples make one 10 ms block. The caller owns the mixer and must destroy
// it.
vntp_mcam_mixer_t* sumMixer()
{
    vntp_mcam_mix_cfg_s cfg;
    vntp_mcam_mix_cfg_default(&cfg);
    cfg.mode = VNTP_MIX_SUM;
    return vntp_mcam_mixer_create(1, 48000, &cfg);
}

vntp_mcam_mix_stats_s stats(const vntp_mcam_mixer_t* m)
{
    vntp_mcam_mix_stats_s s{};
    EXPECT_EQ(vntp_mcam_mix_get_stats_sized(m, &s, sizeof s), 0);
    return s;
}

// The block length is out.size(), so a lane counts only if its samples field covers that many. The
// tests read the effect of a block from out or through stats() afterwards.
int mixOnce(vntp_mcam_mixer_t* m, Set& set, std::vector<int16_t>& out)
{
    // Neither a lane index nor the -1 reported for no selection, so a value left unwritten can be
    // told apart.
    int32_t selected = -2;
    EXPECT_EQ(vntp_mcam_mix_block(m, &set.info, out.data(), uint32_t(out.size()), &selected), 0);
    return selected;
}

}  // namespace

// Gains are Q15, with 32768 as unity. A trim is given in tenths of a dB: -200 is -20 dB, so 32768
// x 0.1 gives 3277. Positive trims stop at unity, which is why 30 yields 32768.
TEST(McamMixer, BusTrimFollowsTheDbTables)
{
    struct Case {
        int32_t db10;
        int32_t gain;
    };
    // 18427 x 30935 / 32768 for -5.5 dB; -1000 is clamped at -40.0 dB.
    for (const Case& c : {Case{-55, 17396}, Case{-1000, 328}, Case{-400, 328}, Case{0, 32768}, Case{30, 32768},
                          Case{-200, 3277}, Case{-1, 32393}}) {
        vntp_mcam_mixer_t* m = sumMixer();
        vntp_mcam_mixer_set_bus_trim_db10(m, c.db10);
        // Two lanes are needed here, because a mixer fed one lane leaves the trim out.
        Set set(2, 480, 1000);
        std::vector<int16_t> out(480);
        mixOnce(m, set, out);
        EXPECT_EQ(stats(m).bus_gain_q15, c.gain) << c.db10;
        // With lane, far and hold gains at unity, the lane's weight is the bus gain alone. One
        // block on a new mixer is enough, so a fixed trim does not ramp in from unity.
        EXPECT_EQ(stats(m).weight_q15[0], c.gain) << c.db10;
        vntp_mcam_mixer_destroy(m);
    }
}

// If any of the three reductions reached a lone lane, out[0] would fall below 1000; the trim alone
// would bring it to about 100.
TEST(McamMixer, OneLaneIgnoresTrimFarDuckAndHold)
{
    vntp_mcam_mixer_t* m = sumMixer();
    vntp_mcam_mixer_set_bus_trim_db10(m, -200);
    Set set(1, 480, 1000);
    set.items[0].far = 1;
    set.items[0].held = 1;
    std::vector<int16_t> out(480);
    // Five blocks are as long as the far duck takes to reach its floor and longer than the three a
    // held lane needs to go silent, so either would show in full by now.
    for (int i = 0; i < 5; ++i) mixOnce(m, set, out);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(stats(m).bus_gain_q15, 32768);
    vntp_mcam_mixer_destroy(m);
}

// The automatic target is 32768 divided by the number of contributing lanes: 32768 for one, 16384
// for two, 10922 for three. The gain falls by 1639 a block, a twentieth of full scale rounded up,
// and climbs by 328, a hundredth rounded up.
TEST(McamMixer, AutomaticTrimMovesFromOneLaneToThree)
{
    vntp_mcam_mixer_t* m = sumMixer();
    vntp_mcam_mixer_set_bus_trim_db10(m, VNTP_MIX_TRIM_AUTO);
    Set set(3, 480, 100);
    // Two lanes carry nothing at first: one contributing lane, target 32768.
    set.items[1].pcm = nullptr;
    set.items[1].samples = 0;
    set.items[2].pcm = nullptr;
    set.items[2].samples = 0;
    std::vector<int16_t> out(480);
    mixOnce(m, set, out);
    EXPECT_EQ(stats(m).bus_gain_q15, 32768);
    // The lanes join after the bus gain has settled at unity, so the ramp starts from a known
    // value.
    set.items[1].pcm = set.pcm[1].data();
    set.items[1].samples = 480;
    set.items[2].pcm = set.pcm[2].data();
    set.items[2].samples = 480;
    std::vector<int32_t> gains;
    // Thirteen full steps leave 32768 - 21307 = 11461. Another full step would give 9822, past the
    // target, so the fourteenth block moves only 539.
    for (int i = 0; i < 14; ++i) {
        mixOnce(m, set, out);
        gains.push_back(stats(m).bus_gain_q15);
    }
    EXPECT_EQ(gains[0], 32768 - 1639);
    EXPECT_EQ(gains[12], 32768 - 13 * 1639);
    EXPECT_EQ(gains[13], 10922) << "the fourteenth block takes the remainder";
    // A held lane no longer counts: the gain climbs toward 16384 by 328 per block.
    set.items[2].held = 1;
    mixOnce(m, set, out);
    EXPECT_EQ(stats(m).bus_gain_q15, 10922 + 328);
    vntp_mcam_mixer_destroy(m);
}

// The floor of 3277 is -20 dB. The way down covers 29491 in five blocks, so the step is 5899,
// rounded up. Four steps reach 9172 and a fifth would give 3273, so the last one stops at the
// floor.
TEST(McamMixer, FarDuckRampsDownInFiveBlocksAndBackInTwenty)
{
    vntp_mcam_mixer_t* m = sumMixer();
    Set set(2, 480, 1000);
    set.items[1].far = 1;
    std::vector<int16_t> out(480);
    std::vector<int32_t> down;
    for (int i = 0; i < 5; ++i) {
        mixOnce(m, set, out);
        down.push_back(stats(m).far_gain_q15[1]);
    }
    EXPECT_EQ(down[0], 32768 - 5899);
    EXPECT_GT(down[3], 3277);
    EXPECT_EQ(down[4], 3277);
    EXPECT_EQ(stats(m).far_gain_q15[0], 32768);
    set.items[1].far = 0;
    int blocks = 0;
    // The limit of 100 turns a gain that never returns into a failed count instead of an endless
    // loop.
    while (stats(m).far_gain_q15[1] < 32768 && blocks < 100) {
        mixOnce(m, set, out);
        ++blocks;
    }
    // Twenty blocks for the same 29491 is about 1475 a block, a quarter of the downward speed.
    EXPECT_EQ(blocks, 20);
    // A depth of 0 dB makes the duck target unity, so the gain stays at 32768 although the lane is
    // marked far again.
    vntp_mcam_mixer_set_far_duck_db(m, 0);
    set.items[1].far = 1;
    mixOnce(m, set, out);
    EXPECT_EQ(stats(m).far_gain_q15[1], 32768) << "far ducking off";
    vntp_mcam_mixer_destroy(m);
}

TEST(McamMixer, HeldLaneIsSilentAfterThreeBlocksAndReturnsOverTwenty)
{
    vntp_mcam_mixer_t* m = sumMixer();
    // Lane 0 is muted so that the output is lane 1 alone and its hold gain can be heard directly
    // in out[0].
    vntp_mcam_mixer_set_lane_gain(m, 0, 0);
    Set set(2, 480, 1000);
    set.items[1].held = 1;
    std::vector<int16_t> out(480);
    for (int i = 0; i < 3; ++i) mixOnce(m, set, out);
    EXPECT_EQ(stats(m).hold_gain_q15[1], 0);
    // out[0] is the first sample of the third block and is already 0, so a block's new gain
    // applies from its start, not as a ramp inside it. The return to 1000 below relies on the same
    // rule.
    EXPECT_EQ(out[0], 0);
    set.items[1].held = 0;
    int blocks = 0;
    while (stats(m).hold_gain_q15[1] < 32768 && blocks < 100) {
        mixOnce(m, set, out);
        ++blocks;
    }
    EXPECT_EQ(blocks, 20);
    EXPECT_EQ(out[0], 1000);
    vntp_mcam_mixer_destroy(m);
}

// Lane indexes run from 0 to 15 and gains from 0 to 32768. The setter returns -1 outside these
// ranges or for a null mixer, and a refused call leaves the stored gains as they were.
TEST(McamMixer, LaneGainsAndArguments)
{
    vntp_mcam_mixer_t* m = sumMixer();
    EXPECT_EQ(vntp_mcam_mixer_set_lane_gain(m, 16, 100), -1);
    EXPECT_EQ(vntp_mcam_mixer_set_lane_gain(m, 0, 32769), -1);
    EXPECT_EQ(vntp_mcam_mixer_set_lane_gain(m, -1, 100), -1);
    EXPECT_EQ(vntp_mcam_mixer_set_lane_gain(nullptr, 0, 100), -1);
    EXPECT_EQ(vntp_mcam_mixer_set_lane_gain(m, 1, 16384), 0);

    Set set(2, 480, 1000);
    std::vector<int16_t> out(480, 7);
    mixOnce(m, set, out);
    // 1000 + 1000 x 16384 / 32768 = 1500. The sum also shows that the refused calls on lane 0 did
    // not change its unity gain.
    EXPECT_EQ(out[0], 1500) << "lane 0 whole, lane 1 at half";

    EXPECT_EQ(vntp_mcam_mix_block(m, &set.info, out.data(), 0, nullptr), -1);
    EXPECT_EQ(vntp_mcam_mix_block(m, nullptr, out.data(), 480, nullptr), -1);

    vntp_mcam_mixer_t* stereo = vntp_mcam_mixer_create(2, 48000, nullptr);
    ASSERT_NE(stereo, nullptr);
    // The sample count covers both channels of the interleaved output, so an odd count such as 481
    // cannot be whole stereo frames. The fill of 7 shows that a refused call writes nothing.
    std::vector<int16_t> untouched(481, 7);
    EXPECT_EQ(vntp_mcam_mix_block(stereo, &set.info, untouched.data(), 481, nullptr), -1);
    EXPECT_EQ(untouched[0], 7);

    // No lanes: silence, a block counted, no lane selected.
    vntp_pcm_info_s empty{};
    // Starts at a plausible lane number, so the -1 expected below must have been written by the
    // call.
    int32_t selected = 5;
    EXPECT_EQ(vntp_mcam_mix_block(m, &empty, out.data(), 480, &selected), 0);
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(out[0], 0);
    // One block with two lanes and one without: the calls refused above are not counted.
    EXPECT_EQ(stats(m).blocks, 2u);
    EXPECT_EQ(stats(m).lanes, 0);

    // Too few samples: left out and counted as a short block.
    Set shortSet(2, 480, 1000);
    shortSet.items[1].samples = 100;
    mixOnce(m, shortSet, out);
    // Lane 1 still has its half gain, so using even its first 100 samples would make out[0] 1500.
    // A short lane is dropped for the whole block.
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(stats(m).short_blocks, 1u);
    vntp_mcam_mixer_destroy(stereo);
    vntp_mcam_mixer_destroy(m);
}

// The configuration carries its own size in struct_size, and the sized create call takes a second
// one. Both are checked before a mixer is made.
TEST(McamMixer, CreateChecksSizesAndArguments)
{
    vntp_mcam_mix_cfg_s cfg;
    vntp_mcam_mix_cfg_default(&cfg);
    EXPECT_EQ(cfg.struct_size, 44u);
    cfg.struct_size = 0;
    cfg.mode = VNTP_MIX_SUM;
    vntp_mcam_mixer_t* m = vntp_mcam_mixer_create(1, 48000, &cfg);
    EXPECT_NE(m, nullptr) << "size 0 is the whole record";
    vntp_mcam_mixer_destroy(m);
    cfg.struct_size = 3;
    EXPECT_EQ(vntp_mcam_mixer_create(1, 48000, &cfg), nullptr);
    EXPECT_EQ(vntp_err_status(), -1);

    struct Case {
        int32_t channels;
        int32_t rate;
        const vntp_mcam_mix_cfg_s* cfg;
        size_t size;
        bool ok;
    };
    vntp_mcam_mix_cfg_s good;
    vntp_mcam_mix_cfg_default(&good);
    vntp_mcam_mix_cfg_s shorter;
    // Fills and stamps only the first 36 bytes. The rest of the local record stays unset, so
    // create must not read beyond the stated size.
    vntp_mcam_mix_cfg_default_sized(&shorter, 36);
    EXPECT_EQ(shorter.struct_size, 36u);
    // A null configuration goes with size 0 only. A size of 40 against a record stamped 44 is
    // refused, while 36 against one stamped 36 is accepted. The last three rows vary channels and
    // rate with a good record.
    for (const Case& c :
         {Case{1, 48000, nullptr, 0, true}, Case{1, 48000, nullptr, 44, false}, Case{1, 48000, &good, 3, false},
          Case{1, 48000, &good, 40, false}, Case{1, 48000, &good, 44, true}, Case{1, 48000, &shorter, 36, true},
          Case{3, 48000, &good, 44, false}, Case{0, 48000, &good, 44, false}, Case{2, 0, &good, 44, false}}) {
        // Cleared each time, so the -1 checked below belongs to this case and not to an earlier
        // refusal.
        vntp_err_clear();
        vntp_mcam_mixer_t* x = vntp_mcam_mixer_create_sized(c.channels, c.rate, c.cfg, c.size);
        EXPECT_EQ(x != nullptr, c.ok) << c.channels << " " << c.rate << " " << c.size;
        if (!c.ok) {
            EXPECT_EQ(vntp_err_status(), -1);
        }
        // Refused cases pass null here, so destroy has to accept it.
        vntp_mcam_mixer_destroy(x);
    }

    vntp_mcam_mix_stats_s big[2];
    // The nonzero fill makes bytes that the call did not write visible in the second element.
    std::memset(big, 0xAB, sizeof big);
    m = vntp_mcam_mixer_create(1, 48000, nullptr);
    ASSERT_EQ(vntp_mcam_mix_get_stats_sized(m, big, sizeof big), 0);
    EXPECT_EQ(big[0].selected, -1);
    EXPECT_EQ(big[1].blocks, 0u) << "the rest of a larger record is zeroed";
    EXPECT_EQ(vntp_mcam_mix_get_stats_sized(m, big, 0), -1);
    vntp_mcam_mixer_destroy(m);
}

// Each step stands for 10 ms and returns the selected lane. The state carries the lead timer, hold
// and smoothed weights from step to step, so the phases below depend on their order.
TEST(MixWeighting, SelectStepPicksTheLeadingLaneAndHoldsIt)
{
    vntp_mmix_state_s st;
    vntp_mmix_init(&st);
    int32_t w[2];
    const double lead[2] = {0.02, 0.01};  // 3.01 dB ahead
    int sel = -1;
    // Five steps of 10 ms; sel keeps the result of the last one.
    for (int ms = 0; ms < 50; ms += 10) sel = vntp_mmix_step(&st, nullptr, lead, nullptr, 2, 10, w);
    EXPECT_EQ(sel, 0) << "selected after 50 ms of lead";
    // Smoothing carries the weights toward 27821 / 4947 (duck 15 dB: 0.1778 / 1.1778).
    for (int i = 0; i < 200; ++i) vntp_mmix_step(&st, nullptr, lead, nullptr, 2, 10, w);
    EXPECT_NEAR(w[1], 4947, 30);
    EXPECT_EQ(w[0] + w[1], 32768);
    const double equal[2] = {0.01, 0.01};
    // Counts the milliseconds for which lane 0 is still returned after the powers become equal.
    // The bound of 1000 ends the loop if the selection never lapses.
    int held = 0;
    while (vntp_mmix_step(&st, nullptr, equal, nullptr, 2, 10, w) == 0 && held < 1000) held += 10;
    EXPECT_GE(held, 590);
    EXPECT_LE(held, 700) << "the selection ends about 600 ms after the lead";
    // Three seconds is ample for the weights to settle. Here k is 2978 and 32768 / 2978 is about
    // 11, which sets the tolerance below.
    for (int i = 0; i < 300; ++i) vntp_mmix_step(&st, nullptr, equal, nullptr, 2, 10, w);
    // Integer smoothing (k = 10 x 32768 / 110) stops within 32768 / k of the target.
    EXPECT_NEAR(w[0], 16384, 11);
    EXPECT_EQ(w[0] + w[1], 32768);

    EXPECT_EQ(vntp_mmix_step(&st, nullptr, equal, nullptr, 0, 10, w), -1);
    EXPECT_EQ(vntp_mmix_step(&st, nullptr, equal, nullptr, 17, 10, w), -1);
    EXPECT_EQ(vntp_mmix_step_share(&st, nullptr, equal, nullptr, 17, 10, w), -1);
    EXPECT_EQ(vntp_mmix_step_share(&st, nullptr, equal, nullptr, 2, 10, w), 0) << "a tie gives slot 0";
}

// Rounding each share on its own can lose units: three lanes of 10922 add up to 32766. The weights
// must still add up to 32768 exactly, also when the lane count or the stepping function changes
// between rounds on the same state.
TEST(MixWeighting, WeightsAlwaysSumToFullScale)
{
    vntp_mmix_state_s st;
    vntp_mmix_init(&st);
    int32_t w[16];
    double powers[16];
    unsigned seed = 7;
    for (int round = 0; round < 2000; ++round) {
        const uint32_t lanes = 1 + (seed % 16);
        for (uint32_t i = 0; i < lanes; ++i) {
            seed = seed * 1103515245u + 12345u;
            // About a third of the powers are exactly zero, to mix silent lanes with active ones.
            powers[i] = (seed >> 8) % 3 == 0 ? 0.0 : double((seed >> 4) % 1000) / 1000.0;
        }
        seed = seed * 1103515245u + 12345u;
        const bool share = seed & 1;
        if (share) vntp_mmix_step_share(&st, nullptr, powers, nullptr, lanes, 10, w);
        else vntp_mmix_step(&st, nullptr, powers, nullptr, lanes, 10, w);
        int64_t sum = 0;
        for (uint32_t i = 0; i < lanes; ++i) {
            EXPECT_GE(w[i], 0);
            sum += w[i];
        }
        ASSERT_EQ(sum, 32768) << "round " << round << " lanes " << lanes;
    }
}

// Gain is held with 1 << 30 as unity. Two lanes of 32767 at full weight add up to 65534, so the
// gain has to drop to half for the output to be 32767. The return value counts the one sample over
// the limit.
TEST(MixLimiter, PeakOf65534HalvesTheGainAndRecovers)
{
    vntp_mmix_lim_s lim;
    vntp_mmix_lim_init(&lim, 48000, 1);
    std::vector<int16_t> a(480, 0), b(480, 0);
    a[0] = 32767;
    b[0] = 32767;
    const int16_t* lanes[2] = {a.data(), b.data()};
    const int32_t w[2] = {32768, 32768};
    std::vector<int16_t> out(480);
    EXPECT_EQ(vntp_mmix_apply_lim(lanes, w, 2, out.data(), 480, &lim), 1u);
    EXPECT_EQ(out[0], 32767);
    EXPECT_LT(lim.gain, int64_t(1) << 30);
    // Recovers with a time constant of rate / 5 frames (200 ms) and snaps to unity
    // 16384 below it: about ten time constants from half gain.
    a[0] = 0;
    b[0] = 0;
    int blocks = 0;
    while (lim.gain < (int64_t(1) << 30) && blocks < 1000) {
        vntp_mmix_apply_lim(lanes, w, 2, out.data(), 480, &lim);
        ++blocks;
    }
    EXPECT_EQ(lim.gain, int64_t(1) << 30);
    // From 2^29 short of unity to 2^14 short is a factor of 2^15, or about 10.4 time constants of
    // 200 ms: roughly 208 blocks of 10 ms.
    EXPECT_GT(blocks, 100);
    EXPECT_LT(blocks, 300);

    // Nine channels: a plain saturating sum, clipped values counted.
    vntp_mmix_lim_s nine;
    vntp_mmix_lim_init(&nine, 48000, 9);
    // Nine samples are one frame of nine channels. Each sum is 60000, so all nine values clip at
    // 32767.
    std::vector<int16_t> c(9, 30000), d(9, 30000);
    const int16_t* two[2] = {c.data(), d.data()};
    std::vector<int16_t> o(9);
    EXPECT_EQ(vntp_mmix_apply_lim(two, w, 2, o.data(), 9, &nine), 9u);
    EXPECT_EQ(o[0], 32767);
}
