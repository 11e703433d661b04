// Session configuration defaults, normalisation and the vntp URL.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

extern "C" {
#include "core/vntp_config.h"
#include "vntp/vntp.h"
}

// Callers pass this record together with its byte size, so field positions are part of the
// interface. Moving or resizing a field before one of these stops the build instead of letting
// host and library read different layouts.
static_assert(offsetof(vntp_config_s, audio_red_redundancy) == 220);
static_assert(offsetof(vntp_config_s, bwe_max) == 240);
static_assert(offsetof(vntp_config_s, audio_nack_floor_max_ms) == 276);
static_assert(offsetof(vntp_config_s, encoder_floor_bps) == 284);
static_assert(offsetof(vntp_config_s, alr_probing) == 296);
static_assert(offsetof(vntp_url_s, minkbps) == 76);
static_assert(offsetof(vntp_url_s, bwebeta) == 100);

namespace {

struct LogLines {
    std::string all;
    static void cb(void *u, int32_t, const char *m)
    {
        // The user pointer handed over at registration comes back here as u. Lines are only ever
        // appended, so a later search also sees messages from earlier steps of the same test.
        static_cast<LogLines *>(u)->all += std::string(m) + "\n";
    }
};

// Collects library log lines through the host callback for one scope.
struct LogScope {
    LogLines lines;
    LogScope()
    {
        vntp_log_cfg_s cfg{};
        cfg.struct_size = sizeof cfg;
        cfg.cb = LogLines::cb;
        // The library keeps the address of this object's own lines member, so the scope must
        // outlive every call that may log.
        cfg.user = &lines;
        cfg.level = 3;
        vntp_set_log_callback(&cfg);
    }
    // Unregisters before lines is destroyed. Otherwise the next log message would write through a
    // dangling pointer.
    ~LogScope() { vntp_set_log_callback(nullptr); }
};

} // namespace

TEST(VntpConfig, DefaultsMatchTable)
{
    vntp_config_s c;
    // The fill pattern makes a field that the defaults fail to set show up as 0x5A bytes instead
    // of a harmless-looking zero.
    memset(&c, 0x5A, sizeof c);
    vntp_config_default(&c);
    EXPECT_EQ(c.struct_size, 312u);
    EXPECT_EQ(c.role, 0u);
    EXPECT_STREQ(c.local_ip, "0.0.0.0");
    EXPECT_EQ(c.local_port, 0);
    EXPECT_STREQ(c.remote_ip, "");
    EXPECT_EQ(c.video_ssrc, 0x11110000u);
    EXPECT_EQ(c.audio_ssrc, 0x22220000u);
    EXPECT_EQ(c.video_pt, 96u);
    EXPECT_EQ(c.audio_clock_hz, 48000u);
    EXPECT_EQ(c.mtu, 1200);
    EXPECT_EQ(c.jitter_target_ms, 20u);
    EXPECT_EQ(c.audio_target_ms, 0u);
    EXPECT_EQ(c.flexfec_pt, 110);
    EXPECT_EQ(c.flexfec_ssrc, 0x33330000u);
    EXPECT_EQ(c.red_pt, -1);
    EXPECT_EQ(c.ulpfec_pt, -1);
    EXPECT_EQ(c.nack_rtp_history_ms, 1000);
    EXPECT_EQ(c.on_target_bitrate, nullptr);
    // -1 means no payload type is assigned. Normalising writes the same value back when it turns
    // audio RED off.
    EXPECT_EQ(c.audio_red_pt, -1);
    EXPECT_EQ(c.audio_red_redundancy, 1);
    EXPECT_EQ(c.badj_min_pct, 50);
    EXPECT_EQ(c.badj_max_pct, 100);
    EXPECT_EQ(c.audio_nack, 1);
    EXPECT_EQ(c.latency_mode, 1u);
    // RTX needs both an SSRC and a payload type, so 0 here and -1 below leave it off by default.
    EXPECT_EQ(c.rtx_ssrc, 0u);
    EXPECT_EQ(c.rtx_pt, -1);
    EXPECT_EQ(c.aimd_beta_pct, 85);
    EXPECT_EQ(c.aimd_gain_pct, 100);
    EXPECT_EQ(c.reserved1, 0u);
    EXPECT_EQ(c.bwe_max, 0);
}

TEST(VntpConfig, SizedDefaults)
{
    unsigned char buf[400];
    memset(buf, 0xEE, sizeof buf);
    auto *c = reinterpret_cast<vntp_config_s *>(buf);
    // Eight bytes hold struct_size and role only. The size stored is the caller's and not the full
    // 312, so later code can tell how much of the record exists.
    vntp_config_default_sized(c, 8);
    EXPECT_EQ(c->struct_size, 8u);
    EXPECT_EQ(c->role, 0u);
    EXPECT_EQ(buf[8], 0xEE); // local_ip untouched

    memset(buf, 0xEE, sizeof buf);
    // A size of 3 is too small to hold struct_size, so nothing is written.
    vntp_config_default_sized(c, 3);
    EXPECT_EQ(buf[0], 0xEE);

    // A caller with a larger record keeps its own size in struct_size, while the writes end after
    // the 312 bytes the library knows.
    vntp_config_default_sized(c, 400);
    EXPECT_EQ(c->struct_size, 400u);
    EXPECT_EQ(c->aimd_gain_pct, 100);
    EXPECT_EQ(buf[312], 0xEE); // nothing beyond the known size
}

TEST(VntpConfig, ShortRecordGetsLibraryDefaults)
{
    vntp_config_s host;
    memset(&host, 0, sizeof host);
    // The host record ends at byte 200 and is zero where not set. Fields beyond that must come
    // from the defaults: if they were copied from the host, latency_mode would be 0 instead of 1
    // and aimd_beta_pct 0 instead of 85.
    host.struct_size = 200;
    host.role = 1;
    host.mtu = 900;
    vntp_config_s priv;
    ASSERT_EQ(vntp_config_copy(&priv, &host, host.struct_size), 0);
    EXPECT_EQ(priv.struct_size, 200u);
    EXPECT_EQ(priv.mtu, 900);
    EXPECT_EQ(priv.role, 1u);
    EXPECT_EQ(priv.latency_mode, 1u);
    EXPECT_EQ(priv.aimd_beta_pct, 85);
    EXPECT_EQ(priv.audio_red_pt, -1);
    EXPECT_EQ(vntp_config_copy(&priv, &host, 2), -1);
}

TEST(VntpConfig, NormaliseFields)
{
    struct Case {
        uint16_t mtu_in, mtu_out;
        uint32_t pt_in, pt_out;
    } cases[] = {{50, 64, 98, 96}, {1501, 1500, 97, 97}, {0, 1200, 0, 96}, {700, 700, 96, 96}};
    // The MTU is clamped to 64 to 1500, so 50 becomes 64 and 1501 becomes 1500, but 0 means unset
    // and gives 1200. The video payload type accepts 96 and 97, and 98 or 0 fall back to 96.
    for (auto &k : cases) {
        vntp_config_s c;
        vntp_config_default(&c);
        c.mtu = k.mtu_in;
        c.video_pt = k.pt_in;
        // Zero in these fields stands for unset and is replaced by the default.
        c.video_ssrc = 0;
        c.audio_clock_hz = 0;
        c.jitter_target_ms = 0;
        vntp_config_normalize(&c, nullptr, nullptr);
        EXPECT_EQ(c.mtu, k.mtu_out);
        EXPECT_EQ(c.video_pt, k.pt_out);
        EXPECT_EQ(c.video_ssrc, 0x11110000u);
        EXPECT_EQ(c.audio_clock_hz, 48000u);
        EXPECT_EQ(c.jitter_target_ms, 20u);
    }
}

TEST(VntpConfig, NormaliseAudioRedAndRtxWarnings)
{
    LogScope log;
    vntp_config_s c;
    vntp_config_default(&c);
    // 97 is refused although this session sends video as 96: the payload types of both video
    // codecs are reserved whichever is in use.
    c.audio_red_pt = 97;
    vntp_config_derived_s d;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(c.audio_red_pt, -1);
    // The wording is compared exactly, so changing a log text in the library means changing it
    // here too.
    EXPECT_NE(log.lines.all.find("audio-red: pt=97 非法或与其它 PT 冲突（H264=96/H265=97/AAC=98/flexfec=110/red=-1/ulpfec=-1）→ 音频 RED 关闭"),
              std::string::npos);

    vntp_config_default(&c);
    // Only the SSRC is given and rtx_pt stays at -1. Half a pair disables RTX and is reported.
    c.rtx_ssrc = 0x44440000;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_FALSE(d.rtx_enabled);
    EXPECT_NE(log.lines.all.find("**只配了一个**"), std::string::npos);

    vntp_config_default(&c);
    c.rtx_pt = 99;
    // Sharing the video SSRC would mix two streams under one identifier. The log prints it in
    // decimal: 0x11110000 is 286326784.
    c.rtx_ssrc = c.video_ssrc;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_FALSE(d.rtx_enabled);
    EXPECT_NE(log.lines.all.find("rtx: ssrc=286326784 与既有流冲突（video=286326784/audio=572653568/flexfec=858980352）→ RTX 关闭"),
              std::string::npos);
    EXPECT_EQ(c.rtx_pt, 99); // fields stay, RTX is off

    vntp_config_default(&c);
    // The accepted case: 99 and 0x44440000 collide with no other stream in the configuration.
    c.rtx_pt = 99;
    c.rtx_ssrc = 0x44440000;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_TRUE(d.rtx_enabled);

    vntp_config_default(&c);
    c.rtx_pt = 110; // FlexFEC payload type
    c.rtx_ssrc = 0x44440000;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_FALSE(d.rtx_enabled);
}

TEST(VntpConfig, NormaliseRedundancyCcBadjPlayout)
{
    LogScope log;
    // -1 asks for the maximum and becomes 9. Values from 0 to 9 are kept, and others such as 12 or
    // -5 fall back to the default 1.
    const std::map<int, int> redundancy = {{12, 1}, {-1, 9}, {-5, 1}, {0, 0}, {9, 9}};
    for (auto [in, out] : redundancy) {
        vntp_config_s c;
        vntp_config_default(&c);
        c.audio_red_redundancy = in;
        vntp_config_normalize(&c, nullptr, nullptr);
        EXPECT_EQ(c.audio_red_redundancy, out) << in;
    }

    vntp_config_s c;
    vntp_config_default(&c);
    vntp_config_derived_s d;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(d.cc_min_bps, 5000);
    EXPECT_EQ(d.cc_start_bps, 300000);
    EXPECT_EQ(d.cc_max_bps, 30000000);

    // The encoder minimum lifts the lower bound to 400000. The default start of 300000 and the
    // maximum of 200000 both lie below it, so all three end up at 400000 and min <= start <= max
    // still holds.
    c.encoder_min_bps = 400000;
    c.bwe_max = 200000; // below the lower bound: raised to it
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(d.cc_min_bps, 400000);
    EXPECT_EQ(d.cc_max_bps, 400000);
    EXPECT_EQ(d.cc_start_bps, 400000);
    EXPECT_NE(log.lines.all.find("cc: 编码器最低码率 400000 bps → BWE 下界 min=400000 start=400000 max=400000"),
              std::string::npos);

    // Starts from defaults again, since c still carries the encoder minimum and the maximum from
    // the step before.
    vntp_config_default(&c);
    c.aimd_beta_pct = 90;
    c.aimd_gain_pct = 50;
    vntp_config_normalize(&c, nullptr, &d);
    // (90/10)/(85/15) * 0.5 = 0.79
    EXPECT_NE(log.lines.all.find("均衡点约为默认的 0.79 倍"), std::string::npos);

    vntp_config_default(&c);
    c.badj_enable = 1;
    // Each percentage is plausible alone, but the minimum exceeds the maximum. Both return to the
    // defaults 50 and 100. They are not swapped, and neither is kept.
    c.badj_min_pct = 80;
    c.badj_max_pct = 60;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(c.badj_min_pct, 50);
    EXPECT_EQ(c.badj_max_pct, 100);
    EXPECT_NE(log.lines.all.find("badj: pct 非法(min=80 max=60) → 退回默认 50/100"), std::string::npos);

    vntp_config_default(&c);
    c.role = 1;
    c.jitter_target_ms = 300;
    // The upper playout limit lies below the jitter target, so it is raised to 300. The configured
    // target wins over the configured limit.
    c.max_playout_delay_ms = 100;
    // A history of 0 ms turns NACK off on the receiving side. No environment record is passed
    // here, which is why the message reports the variable as unset.
    c.nack_rtp_history_ms = 0;
    vntp_config_normalize(&c, nullptr, &d);
    EXPECT_EQ(d.playout_max_ms, 300u);
    EXPECT_TRUE(d.rx_nack_off);
    EXPECT_NE(log.lines.all.find("cfg: max_playout_delay_ms(100) < jitter_target_ms(300) ⇒ 上界按下界处理"),
              std::string::npos);
    EXPECT_NE(log.lines.all.find("nack(rx): 已关闭（nack_rtp_history_ms=0, VNTP_NACK_OFF=unset）"), std::string::npos);
}

TEST(VntpConfig, EnvironmentSwitches)
{
    // Static because the getter is passed as a plain function pointer. A lambda converts to one
    // only without captures, and static variables can be used without capturing.
    static std::map<std::string, std::string> env;
    env = {{"VNTP_DROP_PCT", "150"}, {"VNTP_H264_OUT_SPS_REWRITE", "1"}, {"VNTP_NACK_OFF", "0"},
           {"VNTP_KFR_USE_FIR", "0"}, {"VNTP_H264_PS_GATE", "2"}};
    auto getter = [](const char *name) -> const char * {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    vntp_env_s e;
    vntp_env_read(&e, getter);
    // 150 is cut to 100, and further down -4 is raised to 0, so the percentage always lies within
    // 0 to 100.
    EXPECT_EQ(e.drop_pct, 100);
    EXPECT_EQ(e.h264_out_sps_rewrite, 1);
    EXPECT_EQ(e.nack_off, 1); // "set" is enough, even "0"
    EXPECT_EQ(e.kfr_use_fir, 0);
    // Any non-zero number counts as on, so "2" is stored as 1. A variable that is not set, such as
    // the one behind drop_audio, gives 0.
    EXPECT_EQ(e.h264_ps_gate, 1);
    EXPECT_EQ(e.drop_audio, 0);
    env["VNTP_DROP_PCT"] = "-4";
    vntp_env_read(&e, getter);
    EXPECT_EQ(e.drop_pct, 0);

    vntp_config_s c;
    vntp_config_default(&c);
    // The environment can switch an option on that the configuration left alone. The null third
    // argument shows that the derived values are optional.
    vntp_config_normalize(&c, &e, nullptr);
    EXPECT_EQ(c.h264_out_sps_rewrite, 1u);
}

TEST(VntpUrl, Accepted)
{
    vntp_url_s u;
    ASSERT_EQ(vntp_url_parse("vntp://192.0.2.10:5000?ssrc=0x1A2B0000&minpct=250", &u), 0);
    EXPECT_STREQ(u.host, "192.0.2.10");
    EXPECT_EQ(u.port, 5000u);
    EXPECT_EQ(u.has_ssrc, 1u);
    // The has_ flags separate a parameter that was given from one that was not, because 0 is a
    // possible SSRC.
    EXPECT_EQ(u.ssrc, 0x1A2B0000u);
    EXPECT_EQ(u.has_minpct, 1u);
    // 250 is capped at 100 and still counts as given.
    EXPECT_EQ(u.minpct, 100u);
    EXPECT_EQ(u.has_maxkbps, 0u);

    ASSERT_EQ(vntp_url_parse("vntp://192.0.2.10:1?bwebeta=0", &u), 0);
    // A bwebeta of 0 counts as not given, unlike an SSRC of 0 further down.
    EXPECT_EQ(u.has_bwebeta, 0u);
    EXPECT_EQ(u.port, 1u);

    ASSERT_EQ(vntp_url_parse("vntp://cam.local:6000/path?ssrc=123&maxkbps=9999999&minkbps=12&bwegain=10000&bwebeta=1000&"
                             "ssrcx=5&flag&ssrc2=1",
                             &u),
              0);
    EXPECT_STREQ(u.host, "cam.local");
    // Names must match in full: ssrcx and ssrc2 follow later in the query and would otherwise
    // overwrite 123. The path before the question mark and the bare word flag are skipped.
    EXPECT_EQ(u.ssrc, 123u);
    // Capped from 9999999, the same treatment as minpct.
    EXPECT_EQ(u.maxkbps, 4000000u);
    EXPECT_EQ(u.minkbps, 12u);
    EXPECT_EQ(u.bwegain, 10000u);
    EXPECT_EQ(u.bwebeta, 1000u);

    // Saturation, a hex prefix with no digits, a value without a digit.
    ASSERT_EQ(vntp_url_parse("vntp://h:2?ssrc=0xFFFFFFFFFF&bwegain=10001&minpct=x", &u), 0);
    EXPECT_EQ(u.ssrc, 0xFFFFFFFFu);
    // 10001 is one above the largest accepted gain. It is dropped and not capped, so the flag
    // stays clear.
    EXPECT_EQ(u.has_bwegain, 0u);
    EXPECT_EQ(u.has_minpct, 0u);
    ASSERT_EQ(vntp_url_parse("vntp://h:2?ssrc=0xg1", &u), 0);
    EXPECT_EQ(u.has_ssrc, 1u); // "0" read as decimal
    EXPECT_EQ(u.ssrc, 0u);
    ASSERT_EQ(vntp_url_parse("vntp://h:2?ssrc=", &u), 0);
    EXPECT_EQ(u.has_ssrc, 0u); // SSRC is optional: parsed values are the sender's to apply
}

TEST(VntpUrl, Refused)
{
    const char *bad[] = {
        "vntp://192.0.2.10:70000", "vntp://:5000", "vntp://192.0.2.10", "vntp://192.0.2.10:", "vntp://h:0",
        "http://h:5000", "vntp:/h:5000", "", "vntp://h:abc", "garbage",
        "vntp://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa:1", // 64-character host
        "vntp://h:99999999999999",
    };
    // The overlong port must be refused by value: keeping only its low bits could turn it into a
    // number that looks valid.
    for (const char *text : bad) {
        vntp_url_s u;
        EXPECT_EQ(vntp_url_parse(text, &u), -1) << text;
    }
    // 11 characters plus 510 make 521. An unknown word in the query is normally ignored, as flag
    // is above, so only the total length causes this refusal.
    std::string longurl = "vntp://h:1?" + std::string(510, 'a');
    vntp_url_s u;
    EXPECT_EQ(vntp_url_parse(longurl.c_str(), &u), -1);
    // the parser reports only its result; the thread's last error stays as it was
    vntp_check_abi(0);
    // The ABI check before this has set the thread's last error. The failed parse must not replace
    // it, and the next two lines still find the ABI message.
    EXPECT_EQ(vntp_url_parse("vntp://:1", &u), -1);
    EXPECT_EQ(vntp_last_error_status(), -1);
    EXPECT_STREQ(vntp_last_error_message(), "ABI 检查需要调用方传入 VNTP_ABI_VERSION（收到 0）");
    EXPECT_EQ(vntp_url_parse(nullptr, &u), -1);
    EXPECT_EQ(vntp_url_parse("vntp://h:1", nullptr), -1);
    // a 63-character host is the longest accepted
    EXPECT_EQ(vntp_url_parse(("vntp://" + std::string(63, 'b') + ":1").c_str(), &u), 0);
}
