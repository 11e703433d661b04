// FEC decision with its log texts, the protection controller and the media-rate split.
// Cases that read the rate table rest only on its sampled entries (the rest of the table is
// interpolated); they are named ...SampledTable.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include "core/vntp_config.h"
#include "fec/vntp_fec_config.h"
#include "vntp/vntp.h"
}

namespace {

// Collects log messages while it is in scope. The library holds a pointer to the object, so it
// must not be copied or moved, and scopes must not be nested: the destructor clears the callback
// and does not restore an earlier one.
struct LogScope {
    std::string all;
    // A plain function pointer cannot carry the object, so it comes back through the user pointer.
    // Each message ends with a newline, which keeps a search from matching across two messages.
    static void cb(void *u, int32_t, const char *m) { static_cast<LogScope *>(u)->all += std::string(m) + "\n"; }
    LogScope()
    {
        vntp_log_cfg_s cfg{};
        cfg.struct_size = sizeof cfg;
        cfg.cb = cb;
        cfg.user = this;
        cfg.level = 3;
        vntp_set_log_callback(&cfg);
    }
    // Without this the library would keep calling into a destroyed object.
    ~LogScope() { vntp_set_log_callback(nullptr); }
    int count(const std::string &s) const
    {
        int n = 0;
        // The search resumes one character after each hit, and npos ends it.
        for (size_t p = all.find(s); p != std::string::npos; p = all.find(s, p + 1)) ++n;
        return n;
    }
};

vntp_config_s defaults()
{
    vntp_config_s c;
    vntp_config_default(&c);
    return c;
}

const char *kPictureId = "Transmitting payload type without picture ID using NACK+ULPFEC is a waste of bandwidth "
                         "since ULPFEC packets also have to be retransmitted. Disabling ULPFEC.";
const char *kOnlyOne = "Only RED or only ULPFEC enabled, but not both. Disabling both.";

}  // namespace

TEST(VntpFecDecision, CasesAndLogTexts)
{
    struct Case {
        const char *name;
        // Each edit changes fresh defaults. The defaults enable FlexFEC, which wins over ULPFEC,
        // so the cases about RED and ULPFEC first set flexfec_pt to -1.
        void (*edit)(vntp_config_s &);
        // 0 is no FEC, 1 is RED with ULPFEC and 2 is FlexFEC. A RED payload type other than -1 is
        // expected for kind 1 alone.
        int kind;
        int red_pt;
        int64_t overhead;
        // Null means that nothing at all may be logged. Otherwise the text must appear exactly
        // log_count times, and other messages may appear beside it.
        const char *log;
        int log_count;
    };
    const Case cases[] = {
        {"nothing", [](vntp_config_s &c) { c.flexfec_pt = -1; }, 0, -1, 0, nullptr, 0},
        {"red only", [](vntp_config_s &c) { c.flexfec_pt = -1, c.red_pt = 100; }, 0, -1, 0, kOnlyOne, 1},
        {"red+ulpfec with nack", [](vntp_config_s &c) { c.flexfec_pt = -1, c.red_pt = 100, c.ulpfec_pt = 101; }, 0, -1,
         0, kPictureId, 2},
        {"red+ulpfec without nack",
         [](vntp_config_s &c) { c.flexfec_pt = -1, c.red_pt = 100, c.ulpfec_pt = 101, c.nack_rtp_history_ms = 0; }, 1,
         100, 18, nullptr, 0},
        {"ulpfec off",
         [](vntp_config_s &c) {
             c.flexfec_pt = -1, c.red_pt = 100, c.ulpfec_pt = 101, c.nack_rtp_history_ms = 0, c.ulpfec_send_off = 1;
         },
         0, -1, 0, "Experiment to disable sending ULPFEC is enabled.", 2},
        {"flexfec ssrc = audio", [](vntp_config_s &c) { c.flexfec_ssrc = c.audio_ssrc; }, 0, -1, 0,
         "FlexFEC SSRC 0x22220000 collides with media SSRC. Therefore disabling FlexFEC.", 1},
        {"flexfec pt 128", [](vntp_config_s &c) { c.flexfec_pt = 128; }, 0, -1, 0,
         "FlexFEC payload type 128 out of range. Disabling FlexFEC.", 1},
        {"flexfec no ssrc", [](vntp_config_s &c) { c.flexfec_ssrc = 0; }, 0, -1, 0,
         "FlexFEC is enabled, but no FlexFEC SSRC given. Therefore disabling FlexFEC.", 1},
        {"flexfec with red+ulpfec",
         [](vntp_config_s &c) { c.red_pt = 100, c.ulpfec_pt = 101, c.nack_rtp_history_ms = 0; }, 2, -1, 40,
         "Both FlexFEC and ULPFEC are configured. Disabling ULPFEC.", 1},
        {"defaults", [](vntp_config_s &) {}, 2, -1, 40, nullptr, 0},
    };
    for (const auto &k : cases) {
        vntp_config_s c = defaults();
        k.edit(c);
        // Opened after the configuration is built, so that only messages of the decision are
        // counted.
        LogScope log;
        vntp_fec_decision_s d{};
        EXPECT_EQ(vntp_fec_decide(&c, &d), k.kind) << k.name;
        EXPECT_EQ(d.kind, k.kind) << k.name;
        EXPECT_EQ(d.red_pt, k.red_pt) << k.name;
        EXPECT_EQ(d.overhead, k.overhead) << k.name;
        if (k.log) EXPECT_EQ(log.count(k.log), k.log_count) << k.name << "\n" << log.all;
        else EXPECT_EQ(log.all, "") << k.name;
    }
    // With no configuration the result must still be filled in: red_pt starts at 0 here, so
    // reading -1 proves it was written.
    vntp_fec_decision_s d{};
    EXPECT_EQ(vntp_fec_decide(nullptr, &d), 0);
    EXPECT_EQ(d.red_pt, -1);
}

TEST(VntpFecDecision, NormalizeRunsTheDecision)
{
    vntp_config_s c = defaults();
    EXPECT_EQ(c.flexfec_pt, 110);
    EXPECT_EQ(c.flexfec_ssrc, 0x33330000u);
    EXPECT_EQ(c.video_ssrc, 0x11110000u);
    vntp_config_derived_s d{};
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(d.fec_kind, 2);
    EXPECT_EQ(d.fec_overhead, 40);
    EXPECT_EQ(d.fec_red_pt, -1);
    // The same derived struct is used again, so the second run must overwrite the kind left by the
    // first. Without FlexFEC the defaults have no other FEC to fall back on.
    c.flexfec_pt = -1;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(d.fec_kind, 0);
}

TEST(VntpFecControl, ConvertAndOverheadFigures)
{
    // The results fit 255 * r / (255 - r), rounded and capped at 255. A rate of 51 gives 63.75, so
    // 64; 127 gives 253; 128 would give 257 and is capped.
    EXPECT_EQ(vntp_fec_ctrl_convert_fec_rate(0), 0u);
    EXPECT_EQ(vntp_fec_ctrl_convert_fec_rate(51), 64u);
    EXPECT_EQ(vntp_fec_ctrl_convert_fec_rate(127), 253u);
    EXPECT_EQ(vntp_fec_ctrl_convert_fec_rate(128), 255u);
    // 1000000 bps in 1200-byte packets is 104.2 packets per second, rounded up to 105, and 105 *
    // 20 bytes * 8 is 16800. The last case must stop at the 32-bit maximum and not wrap.
    EXPECT_EQ(vntp_overhead_rate_bps(1000000, 1200, 20), 16800u);
    EXPECT_EQ(vntp_overhead_rate_bps(0, 1200, 20), 0u);
    EXPECT_EQ(vntp_overhead_rate_bps(0xFFFFFFFFu, 1, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(VntpFecControl, ProtectionOverheadSplitsThePayload)
{
    vntp_fec_ctrl_s c;
    vntp_fec_ctrl_init(&c, 704, 576);
    vntp_fec_params_s d{}, k{};
    // The last three rates say what was sent: media first, then two kinds of protection. Here
    // protection is 200000 of 1000000, so a fifth of the target is held back. In the next call the
    // share is 60 percent, but at most half is taken. With nothing sent there is no share to
    // compute, and the full target is returned.
    EXPECT_EQ(vntp_fec_ctrl_update(&c, 1000000, 30, 0, 50, 1000, 800000, 100000, 100000, &d, &k), 800000u);
    EXPECT_EQ(vntp_fec_ctrl_update(&c, 1000000, 30, 0, 50, 2000, 400000, 300000, 300000, &d, &k), 500000u);
    EXPECT_EQ(vntp_fec_ctrl_update(&c, 1000000, 30, 0, 50, 3000, 0, 0, 0, &d, &k), 1000000u);
}

TEST(VntpFecControl, ZeroLossGivesNoProtection)
{
    for (uint32_t bps : {100000u, 2000000u, 20000000u}) {
        vntp_fec_ctrl_s c;
        vntp_fec_ctrl_init(&c, 1280, 720);
        vntp_fec_params_s d{}, k{};
        vntp_fec_ctrl_update(&c, bps, 30, 0, 100, 1000, 0, 0, 0, &d, &k);
        EXPECT_EQ(d.fec_rate, 0u);
        EXPECT_EQ(k.fec_rate, 0u);
    }
}

TEST(VntpFecControl, LowRttKeepsOnlyKeyProtectionSampledTable)
{
    vntp_fec_ctrl_s c;
    vntp_fec_ctrl_init(&c, 704, 576);
    // The size given at init is replaced before the first update, so the figures below belong to
    // 1280x720.
    vntp_fec_ctrl_set_resolution(&c, 1280, 720);
    vntp_fec_params_s d{}, k{};
    vntp_fec_ctrl_update(&c, 2000000, 30, 26, 10, 1000, 0, 0, 0, &d, &k);
    EXPECT_EQ(d.fec_rate, 0u);
    EXPECT_GT(k.fec_rate, 0u);
    EXPECT_EQ(d.max_fec_frames, 1);
    EXPECT_EQ(k.max_fec_frames, 1);
    // 2000000 bps at 30 fps is 66.67 kbits per frame, cut to 66.
    EXPECT_EQ(c.diag_bits_per_frame, 66);
    // the key factor is at least twice the delta factor (rate index 9: between the samples 69
    // and 97 of rows 5 and 10), capped at 128, which converts to 255
    EXPECT_EQ(c.diag_rate_index, 9);
    EXPECT_EQ(c.diag_key_rate_index, 20);
    EXPECT_EQ(c.diag_key_factor, 128u);
    EXPECT_EQ(k.fec_rate, 255u);
}

TEST(VntpFecControl, ModestRateIsNotTooLowAndSpansThreeFrames)
{
    vntp_fec_ctrl_s c;
    vntp_fec_ctrl_init(&c, 640, 360);
    vntp_fec_params_s d{}, k{};
    // 10 kbits per frame is 1250 bytes, above the 700-byte floor that the second update falls
    // below.
    vntp_fec_ctrl_update(&c, 300000, 30, 26, 50, 1000, 0, 0, 0, &d, &k);
    EXPECT_EQ(c.diag_bits_per_frame, 10);
    EXPECT_EQ(c.diag_too_low, 0);
    EXPECT_EQ(d.max_fec_frames, 3);
    EXPECT_GT(d.fec_rate, 0u);
    // 100 kbps at 30 fps: 3 kbits, 375 bytes per frame, below 700 for this size
    vntp_fec_ctrl_update(&c, 100000, 30, 26, 50, 1100, 0, 0, 0, &d, &k);
    EXPECT_EQ(c.diag_too_low, 1);
    // The rates were nonzero after the first update, so they must be cleared and not left at their
    // old values.
    EXPECT_EQ(d.fec_rate, 0u);
    EXPECT_EQ(k.fec_rate, 0u);
}

TEST(VntpFecControl, LossHistoryKeepsTheWorstOfTenSeconds)
{
    vntp_fec_ctrl_s c;
    vntp_fec_ctrl_init(&c, 640, 480);
    vntp_fec_params_s d{}, k{};
    vntp_fec_ctrl_update(&c, 1000000, 30, 51, 50, 1000, 0, 0, 0, &d, &k);
    EXPECT_EQ(c.diag_max_loss, 51);
    vntp_fec_ctrl_update(&c, 1000000, 30, 5, 50, 5000, 0, 0, 0, &d, &k);
    EXPECT_EQ(c.diag_max_loss, 51);
    // The loss of 51 was reported at 1000 ms, now 10001 ms ago and just outside the window. At
    // 5000 ms it still outweighed the newer, lower figure.
    vntp_fec_ctrl_update(&c, 1000000, 30, 5, 50, 11001, 0, 0, 0, &d, &k);
    EXPECT_EQ(c.diag_max_loss, 5);
}

TEST(VntpFecControl, MediaRateSplit)
{
    vntp_rate_split_in_s in{1000000, 900000, 100000, 1200, 20, 20};
    vntp_rate_split_out_s out{};
    vntp_media_rate_split(&in, &out);
    EXPECT_EQ(out.post_encode_overhead, 100000u);
    EXPECT_EQ(out.encoder_target, 800000u);
    // 800000 bps over 1180-byte packets: 84.7 -> 85 packets/s x 20 bytes x 8
    EXPECT_EQ(out.encoder_overhead, 13600u);
    // The media rate is the 800000 for the encoder, the 100000 charged after encoding and the
    // 13600 of packet overhead. What is left of the 1000000 target, 86400, goes to protection.
    EXPECT_EQ(out.media_rate, 913600u);
    EXPECT_EQ(out.protection_rate, 86400u);
    EXPECT_EQ(out.clamped, 0u);
    // Media still needs 913600, more than this target. The remainder would be negative, so
    // protection stops at 0 and the clamp is reported.
    in.target = 900000;
    vntp_media_rate_split(&in, &out);
    EXPECT_EQ(out.clamped, 1u);
    EXPECT_EQ(out.protection_rate, 0u);
    in.post_encode_overhead = 800000;  // at most half the encoder rate is charged
    vntp_media_rate_split(&in, &out);
    // Half of the 900000 encoder rate, although 800000 was asked for.
    EXPECT_EQ(out.post_encode_overhead, 450000u);
    // A null input must clear the output, which still holds the figures of the call before.
    vntp_media_rate_split(nullptr, &out);
    EXPECT_EQ(out.media_rate, 0u);
}
