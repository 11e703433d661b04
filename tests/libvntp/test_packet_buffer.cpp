// Packet buffer: audio-mode order, give-up and skip rules, size limits, key-picture scan.
// Time is a manual clock given to the buffer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vntp_tools.h"

extern "C" {
#include "recv/vntp_packet_buffer.h"
#include "vntp/vntp.h"
}

namespace {

struct Rig {
    int64_t now = 1000000;
    std::vector<uint32_t> frames;  // timestamps in delivery order
    std::vector<size_t> sizes;
    std::vector<int> losses;
    vntp_pb_s *pb;
    static int64_t clock(void *u) { return static_cast<Rig *>(u)->now; }
    static void frame(void *u, uint8_t, int, uint32_t ts, uint64_t, uint32_t, const uint8_t *, size_t len)
    {
        static_cast<Rig *>(u)->frames.push_back(ts);
        static_cast<Rig *>(u)->sizes.push_back(len);
    }
    static void loss(void *u, int reason) { static_cast<Rig *>(u)->losses.push_back(reason); }
    explicit Rig(bool audio = true)
    {
        pb = vntp_pb_create(frame, this);
        vntp_pb_set_clock(pb, clock, this);
        vntp_pb_set_audio_mode(pb, audio);
        vntp_pb_set_kfr_cb(pb, loss, this);
    }
    ~Rig() { vntp_pb_destroy(pb); }
    void put(uint16_t seq, bool marker, uint32_t ts, size_t len = 100)
    {
        std::vector<uint8_t> d(len, uint8_t(seq));
        EXPECT_EQ(vntp_pb_insert(pb, seq, marker, ts, 98, 0, 0, d.data(), d.size()), 0);
    }
    vntp_pb_stats_s stats() const
    {
        vntp_pb_stats_s s{};
        vntp_pb_get_stats(pb, &s);
        return s;
    }
};

struct LogScope {
    std::string all;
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
    ~LogScope() { vntp_set_log_callback(nullptr); }
};

}  // namespace

TEST(VntpPacketBuffer, AudioFramesLeaveOnArrival)
{
    Rig r;
    r.put(10, true, 1000);
    r.put(12, true, 3000);
    r.put(11, true, 2000);
    EXPECT_EQ(r.frames, (std::vector<uint32_t>{1000, 3000, 2000}));
    EXPECT_EQ(vntp_pb_next_seq(r.pb), 13);
    EXPECT_EQ(r.stats().skipped, 0u);
    EXPECT_EQ(r.stats().late, 1u);
    r.put(11, true, 2000);  // a copy of a delivered packet is not delivered again
    EXPECT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.stats().late, 2u);
}

TEST(VntpPacketBuffer, LostPacketIsSkippedAfterTimeoutOrJump)
{
    for (bool by_jump : {false, true}) {
        Rig r;
        r.put(19, true, 0);
        for (uint16_t s = 21; s < 25; ++s) r.put(s, true, s * 1024u);
        EXPECT_EQ(r.frames.size(), 5u);  // 21.. went out on arrival
        EXPECT_EQ(vntp_pb_next_seq(r.pb), 20);
        if (by_jump) {
            r.put(uint16_t(20 + 1024), true, 99);  // 1024 ahead: not yet
            EXPECT_EQ(r.stats().skipped, 0u);
            r.put(uint16_t(20 + 1025), true, 100);
            EXPECT_GE(r.stats().skipped, 1u);
            EXPECT_EQ(r.losses.front(), 0);
        } else {
            r.now += 200000;
            r.put(25, true, 25 * 1024u);
            EXPECT_EQ(r.stats().skipped, 0u);
            r.now += 1;
            r.put(26, true, 26 * 1024u);
            EXPECT_EQ(r.stats().skipped, 1u);
            EXPECT_EQ(r.losses, std::vector<int>{1});
            EXPECT_EQ(vntp_pb_next_seq(r.pb), 27);
        }
    }
}

TEST(VntpPacketBuffer, ThreePacketFrameLosingItsMiddle)
{
    Rig r;
    r.put(1, true, 100);  // synced
    r.put(2, false, 200);
    r.put(4, true, 200);  // waits: a multi-packet frame was seen and 3 is missing
    EXPECT_EQ(r.frames.size(), 1u);
    r.now += 200001;
    r.put(5, true, 300, 10);
    EXPECT_EQ(r.stats().dropped, 1u);  // the first packet of the frame given up
    EXPECT_EQ(vntp_pb_next_seq(r.pb), 3);
    r.now += 200001;
    r.put(6, true, 400, 10);
    EXPECT_EQ(r.stats().skipped, 1u);
    // 5 and 6 follow a present packet of another timestamp and go out on arrival; 4 goes out
    // alone once 3 is skipped
    EXPECT_EQ(r.frames, (std::vector<uint32_t>{100, 300, 400, 200}));
    EXPECT_EQ(r.sizes.back(), 100u);
    EXPECT_EQ(vntp_pb_next_seq(r.pb), 7);
}

TEST(VntpPacketBuffer, MultiPacketFramesAreJoined)
{
    Rig r(false);
    r.put(100, false, 9000, 1000);
    r.put(102, true, 9000, 500);
    EXPECT_TRUE(r.frames.empty());
    EXPECT_EQ(vntp_pb_can_fill(r.pb, 101), 1);
    EXPECT_EQ(vntp_pb_can_fill(r.pb, 102), 0);
    r.put(101, false, 9000, 700);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.sizes[0], 2200u);
    EXPECT_EQ(vntp_pb_can_fill(r.pb, 100), 0);
}

TEST(VntpPacketBuffer, OversizedPacketIsWarnedAndDropped)
{
    Rig r;
    LogScope log;
    std::vector<uint8_t> d(2049, 1);
    EXPECT_EQ(vntp_pb_insert(r.pb, 1, 1, 0, 98, 0, 0, d.data(), d.size()), 0);
    EXPECT_EQ(r.stats().packets, 0u);
    EXPECT_NE(log.all.find("packet payload 2049 > slot cap, dropped"), std::string::npos) << log.all;
    r.put(2, true, 0, 2048);
    EXPECT_EQ(r.stats().packets, 1u);
    EXPECT_EQ(vntp_pb_insert(nullptr, 1, 1, 0, 98, 0, 0, d.data(), 1), -1);
}

TEST(VntpPacketBuffer, KeyPictureScan)
{
    const uint8_t h264[] = {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x65, 0x88, 0x80};
    EXPECT_EQ(vntp_pb_scan_keyframe(96, h264, sizeof h264), 1);
    EXPECT_EQ(vntp_pb_scan_keyframe(98, h264, sizeof h264), 0);
    const uint8_t h264p[] = {0, 0, 0, 1, 0x41, 0x9a, 0, 0};
    EXPECT_EQ(vntp_pb_scan_keyframe(96, h264p, sizeof h264p), 0);
    const uint8_t h265[] = {0, 0, 1, 0x26, 0x01, 0xaf, 0x00};
    EXPECT_EQ(vntp_pb_scan_keyframe(97, h265, sizeof h265), 1);
}

// FFmpeg's access units of an open GOP (IDR_N_LP, CRA, RASL) and a closed one (IDR_W_RADL,
// RADL): exactly the units FFmpeg flags as key frames are key pictures, up to the last key type,
// the CRA (21).
TEST(VntpPacketBuffer, KeyPictureScanAgreesWithFfmpegUpToTheCra)
{
    const auto units = vntp_test::hevcUnitsByFfmpeg(VNTP_FFMPEG, vntp_test::fixture("ff_irap.h265"));
    ASSERT_EQ(units.size(), 24u);
    std::set<int> keyTypes;
    for (size_t i = 0; i < units.size(); ++i) {
        const auto &u = units[i];
        std::string types;
        for (int t : u.nal_types) types += std::to_string(t) + " ";
        EXPECT_EQ(vntp_pb_scan_keyframe(97, u.bytes.data(), u.bytes.size()), u.key ? 1 : 0)
            << "unit " << i << ", NAL types " << types;
        if (u.key) keyTypes.insert(u.nal_types.back());
    }
    EXPECT_EQ(keyTypes, (std::set<int>{19, 20, 21}));
    // The types either side of the key range: 15 and 22 are not key pictures, 16 is.
    for (auto [type, key] : {std::pair{15, 0}, {16, 1}, {21, 1}, {22, 0}}) {
        const uint8_t au[] = {0, 0, 0, 1, 0x40, 0x01, 0x0c, 0, 0, 1, uint8_t(type << 1), 0x01, 0xaf};
        EXPECT_EQ(vntp_pb_scan_keyframe(97, au, sizeof au), key) << "type " << type;
    }
}
