// Frame assembler and reference finder: packet scripts, then captures replayed
// through the whole receive pipeline and checked with FFmpeg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recv_pipeline.h"
#include "vntp_tools.h"

namespace {

// Drives the frame assembler and the reference finder with hand-written packet and frame
// sequences, then replays captures through the whole pipeline. Wpb and Finder each own one library
// object and pass themselves as its user pointer, so callbacks append results that the tests read
// right after an insert. The scripts use tiny payloads and chosen sequence numbers to make gaps,
// overflows and clears happen at a known step. The replays write the emitted stream to a file and
// let FFmpeg judge it, either by frame hashes against the sender's stream or by the absence of
// decoder errors.
struct Emitted {
    uint16_t first, last;
    int key;
    std::vector<uint8_t> bytes;
};

// Assembler plus a record of what it emitted. The callbacks hold this object's address, so it must
// stay where it was built and not be copied or moved.
struct Wpb {
    std::vector<Emitted> frames;
    int kfr = 0;
    vntp_wpb_s *w;
    Wpb()
    {
        // The lambdas capture nothing, which lets them convert to C function pointers; the object
        // comes back through u. Frame bytes are copied here, so tests can compare them after later
        // inserts.
        w = vntp_wpb_create(
            [](void *u, uint8_t, int key, uint32_t, uint64_t, uint64_t, int32_t, uint16_t first, uint16_t last,
               const uint8_t *d, size_t n) {
                static_cast<Wpb *>(u)->frames.push_back({first, last, key, std::vector<uint8_t>(d, d + n)});
            },
            this);
        vntp_wpb_set_kfr_cb(
            w, [](void *u) { static_cast<Wpb *>(u)->kfr++; }, this);
    }
    ~Wpb() { vntp_wpb_destroy(w); }
    void h264(uint16_t seq, uint32_t ts, bool marker, vntp_payload_desc_s d, uint8_t byte = 0)
    {
        // byte is a parameter and is gone once this returns, so the assembler has to keep its own
        // copy. With one byte per packet, a frame's size equals its packet count.
        vntp_wpb_insert(w, seq, marker, ts, 96, 0, 0, 0, &d, &byte, 1);
    }
    void h265(uint16_t seq, uint32_t ts, bool marker, std::vector<uint8_t> nalus)
    {
        // The descriptor stays all zero for H.265, so start and key information can only come from
        // the NAL units in the payload.
        vntp_payload_desc_s d{};
        vntp_wpb_insert(w, seq, marker, ts, 97, 0, 0, 0, &d, nalus.data(), nalus.size());
    }
};

const vntp_payload_desc_s kStart{1, 0, 0, 0, 0};
const vntp_payload_desc_s kNone{0, 0, 0, 0, 0};
const vntp_payload_desc_s kKeyStart{1, 1, 1, 1, 1};  // SPS, PPS and IDR
// A later packet of a key frame: the first field is 0 because it does not open the frame, and it
// brings no parameter sets.
const vntp_payload_desc_s kIdr{0, 1, 0, 0, 1};

TEST(FrameAssembler, ReorderedKeyFrameOnceComplete)
{
    Wpb a;
    // The marker packet comes first and the middle one last, so neither a known start nor a known
    // end is enough; only 101 closes the run 100..102.
    a.h264(102, 900, true, kIdr);
    a.h264(100, 900, false, kKeyStart);
    EXPECT_TRUE(a.frames.empty());
    a.h264(101, 900, false, kIdr);
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].first, 100);
    EXPECT_EQ(a.frames[0].last, 102);
    EXPECT_EQ(a.frames[0].key, 1);
    EXPECT_EQ(a.frames[0].bytes.size(), 3u);
    EXPECT_EQ(vntp_wpb_missing_count(a.w), 0u);
}

TEST(FrameAssembler, DeltaWaitsForMissingPredecessor)
{
    Wpb a;
    a.h264(10, 1000, true, kKeyStart);
    // Packets 12 and 13 form a complete delta, but 11 is unknown, so the frame is held back.
    // Inserting 11 then emits two frames in one call, in sequence order.
    a.h264(12, 3000, false, kStart);
    a.h264(13, 3000, true, kNone);
    ASSERT_EQ(a.frames.size(), 1u);
    a.h264(11, 2000, true, kStart);  // a complete one-packet delta
    ASSERT_EQ(a.frames.size(), 3u);
    EXPECT_EQ(a.frames[1].first, 11);
    EXPECT_EQ(a.frames[2].first, 12);
    EXPECT_EQ(a.frames[2].last, 13);
    EXPECT_EQ(a.frames[2].key, 0);
}

TEST(FrameAssembler, OverflowClearsWithOneKeyFrameRequest)
{
    Wpb a;
    a.h264(5, 100, false, kStart);  // never completed
    // 2053 lies 2048 after 5, so in a ring of 2048 both want the same slot (2053 % 2048 = 5). The
    // collision empties the ring and asks for a key frame once.
    a.h264(5 + 2048, 200, true, kStart);
    EXPECT_EQ(a.kfr, 1);
    EXPECT_TRUE(a.frames.empty());
    a.h264(5 + 2048, 200, true, kKeyStart);  // the ring is empty again: accepted after the clear
    EXPECT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.kfr, 1);
}

TEST(FrameAssembler, IdrWithoutParameterSetsStillKey)
{
    Wpb a;
    a.h264(1, 100, true, {1, 1, 0, 0, 1});
    a.h264(2, 200, true, {1, 1, 0, 0, 1});
    EXPECT_EQ(vntp_wpb_idr_no_ps_frames(a.w), 2u);
    ASSERT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.frames[1].key, 1);
    // With this switched on, the same kind of packet is still emitted but no longer flagged as a
    // key frame.
    vntp_wpb_force_sps_pps_idr(a.w, 1);
    a.h264(3, 300, true, {1, 1, 0, 0, 1});
    EXPECT_EQ(a.frames.back().key, 0);
}

TEST(FrameAssembler, FrameAboveTwoMebibytesIsDropped)
{
    Wpb a;
    std::vector<uint8_t> chunk(1100, 0x11);
    // The limit is 2 097 152 bytes, passed at the 1907th packet. The count also stays under 2048,
    // so the ring does not overflow and size alone causes the drop.
    const uint16_t n = 1950;  // 2 145 000 bytes
    for (uint16_t i = 0; i < n; i++) {
        vntp_payload_desc_s d = i == 0 ? kKeyStart : kNone;
        vntp_wpb_insert(a.w, uint16_t(1 + i), i == n - 1, 500, 96, 0, 0, 0, &d, chunk.data(), chunk.size());
    }
    EXPECT_TRUE(a.frames.empty());
    a.h264(uint16_t(1 + n), 600, true, kKeyStart);  // the ring was emptied: the next frame goes out
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].first, 1 + n);
}

// Packet copies are recycled between frames: each frame still carries exactly its own bytes,
// for sizes either side of the recycled buffers' 2048, for a frame whose packets come out of
// order, and past a clear.
TEST(FrameAssembler, RecycledPacketCopiesKeepEachFramesBytes)
{
    Wpb a;
    const size_t sizes[][3] = {{1, 1200, 2048}, {2049, 7, 1500}, {2, 4000, 300}, {1400, 1400, 1}};
    std::vector<std::vector<uint8_t>> want;
    uint16_t seq = 1;
    uint32_t ts = 100;
    // Bytes count up from a start that depends on frame and packet: frame 1, packet 2 begins at 53
    // + 34 = 87. Bytes left over from another packet in a reused buffer would break the pattern.
    auto packet = [](size_t frame, size_t k, size_t len) {
        std::vector<uint8_t> p(len);
        for (size_t i = 0; i < len; i++) p[i] = uint8_t(frame * 53 + k * 17 + i);
        return p;
    };
    for (int round = 0; round < 3; round++) {
        for (size_t f = 0; f < 4; f++, ts += 3000) {
            std::vector<std::vector<uint8_t>> parts;
            std::vector<uint8_t> whole;
            for (size_t k = 0; k < 3; k++) {
                parts.push_back(packet(f + size_t(round) * 4, k, sizes[f][k]));
                whole.insert(whole.end(), parts.back().begin(), parts.back().end());
            }
            want.push_back(whole);
            // the key frame of each round comes last packet first and waits for the other two
            const int order[2][3] = {{0, 1, 2}, {2, 0, 1}};
            for (int j : order[f == 0 ? 1 : 0]) {
                vntp_payload_desc_s d = j == 0 ? (f == 0 ? kKeyStart : kStart) : (f == 0 ? kIdr : kNone);
                vntp_wpb_insert(a.w, uint16_t(seq + j), j == 2, ts, 96, 0, 0, 0, &d, parts[size_t(j)].data(),
                                parts[size_t(j)].size());
            }
            seq = uint16_t(seq + 3);
        }
        // Clears up to the round's last number, 12 after the first round. The next round opens
        // with a key frame, which needs no predecessor from before the clear.
        vntp_wpb_clear_to(a.w, uint16_t(seq - 1));
    }
    ASSERT_EQ(a.frames.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(a.frames[i].bytes, want[i]) << "frame " << i;
}

// One Annex B NAL unit: start code, two-byte header, one byte of body. The type sits above the
// lowest bit of the first header byte, so VPS (32) becomes 0x40.
std::vector<uint8_t> nal265(uint8_t type) { return {0, 0, 0, 1, uint8_t(type << 1), 1, 0xAA}; }
std::vector<uint8_t> cat(std::vector<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> v;
    for (auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST(FrameAssembler, H265WaitsForVps)
{
    Wpb a;
    a.h265(50, 100, true, nal265(1));  // no VPS: no run
    EXPECT_TRUE(a.frames.empty());
    // All three parameter sets arrive in one packet with the IDR's timestamp, so 51 and 52 make
    // one key frame. Packet 50 stays out of it.
    a.h265(51, 200, false, cat({nal265(32), nal265(33), nal265(34)}));
    a.h265(52, 200, true, nal265(19));  // IDR_W_RADL
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].first, 51);
    EXPECT_EQ(a.frames[0].key, 1);
    a.h265(53, 300, true, nal265(1));  // continues the run
    ASSERT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(a.frames[1].key, 0);
    // a CRA without parameter sets after a frame that brought them (open GOP): a key frame
    a.h265(54, 400, true, nal265(21));
    ASSERT_EQ(a.frames.size(), 3u);
    EXPECT_EQ(a.frames[2].key, 1);
    // an IRAP without its parameter sets by its own packet is never emitted before any were seen
    Wpb b;
    b.h265(10, 100, false, nal265(32));
    b.h265(11, 100, true, nal265(19));
    EXPECT_TRUE(b.frames.empty());
}

// Reference finder plus its two outcomes: frames it placed, and payload tags it gave back without
// placing them. Tests read both lists to see which way a frame went.
struct Finder {
    std::vector<vntp_rf_frame_s> found;
    std::vector<intptr_t> released;
    vntp_ref_finder_s *rf;
    Finder()
    {
        rf = vntp_ref_finder_create([](void *u, vntp_rf_frame_s *f) { static_cast<Finder *>(u)->found.push_back(*f); },
                                    this);
        vntp_ref_finder_set_release_cb(
            rf, [](void *u, void *p) { static_cast<Finder *>(u)->released.push_back(reinterpret_cast<intptr_t>(p)); },
            this);
    }
    ~Finder() { vntp_ref_finder_destroy(rf); }
    void frame(uint16_t first, uint16_t last, uint32_t ts, bool key, intptr_t tag)
    {
        vntp_rf_frame_s f{};
        f.first_seq = first;
        f.last_seq = last;
        f.ts = ts;
        f.keyframe = key;
        // The tag is a plain number in pointer clothing, never dereferenced here; it only
        // identifies the frame when the release callback returns it.
        f.payload = reinterpret_cast<void *>(tag);
        vntp_ref_finder_manage(rf, &f);
    }
};

TEST(ReferenceFinder, PaddingPlacesNextDelta)
{
    Finder f;
    f.frame(390, 400, 1000, true, 1);
    f.frame(404, 405, 4000, false, 2);  // 401..403 not seen yet
    EXPECT_EQ(f.found.size(), 1u);
    vntp_ref_finder_padding_received(f.rf, 401);
    vntp_ref_finder_padding_received(f.rf, 403);
    EXPECT_EQ(f.found.size(), 1u);
    // 402 closes the gap, so padding 401..403 links the key frame's last number, 400, to the delta
    // starting at 404. The delta's id is its last number, 405, and it refers to 400, not to a
    // padding number.
    vntp_ref_finder_padding_received(f.rf, 402);
    ASSERT_EQ(f.found.size(), 2u);
    EXPECT_EQ(f.found[1].id, 405);
    EXPECT_EQ(f.found[1].num_refs, 1u);
    EXPECT_EQ(f.found[1].refs[0], 400);
    EXPECT_TRUE(f.released.empty());
}

TEST(ReferenceFinder, StashOverflowReleasesOldest)
{
    Finder f;
    // No key frame ever comes, so these deltas cannot be placed and wait in the stash. Numbers go
    // up by two per frame: i = 100 covers 210 and 211.
    for (int i = 0; i < 101; i++)
        f.frame(uint16_t(10 + 2 * i), uint16_t(11 + 2 * i), uint32_t(3000 * i), false, 100 + i);
    EXPECT_EQ(vntp_ref_finder_stash_count(f.rf), 101u);
    EXPECT_TRUE(f.released.empty());
    f.frame(300, 301, 900000, false, 999);  // the 102nd
    ASSERT_EQ(f.released.size(), 1u);
    EXPECT_EQ(f.released[0], 100);  // the oldest
    uint64_t rel = 0, nogop = 0;
    vntp_ref_finder_dropped(f.rf, &rel, &nogop);
    EXPECT_EQ(rel, 1u);
}

TEST(ReferenceFinder, ClearPointByTimestampAndRekey)
{
    Finder f;
    f.frame(1, 2, 1000, true, 1);
    // Clears below sequence number 10, with timestamp 5000 as the second condition. A frame must
    // be older by both measures to be discarded.
    vntp_ref_finder_clear_to(f.rf, 10, 1, 5000);
    f.frame(5, 6, 4000, false, 2);  // older than the clear point and its timestamp: discarded
    EXPECT_EQ(f.released.size(), 1u);
    f.frame(3, 9, 5000, false, 3);  // older, but timestamp equals clear_ts: decided normally
    ASSERT_EQ(f.found.size(), 2u);
    EXPECT_EQ(f.found[1].id, 9);

    // 10001 numbers after its key frame the GOP is re-keyed at the current number
    Finder g;
    g.frame(1, 1, 0, true, 1);
    // The key frame is 1 and the loop ends at 10002, exactly 10001 numbers later, where the
    // re-keying happens. Each frame refers to the one before it, hence 10001 as the last
    // reference.
    for (uint16_t s = 2; s <= 10002; s++) g.frame(s, s, 0, false, s);
    ASSERT_EQ(g.found.size(), 10002u);
    EXPECT_EQ(g.found.back().refs[0], 10001);
    // The delta after the re-keying is still placed, so the change of key does not interrupt the
    // stream.
    g.frame(10003, 10003, 0, false, 10003);
    EXPECT_EQ(g.found.size(), 10003u);
    g.frame(20, 20, 0, true, 20);  // a key frame older than the re-keyed entry is its own GOP
    g.frame(21, 21, 0, false, 21);
    uint64_t rel = 0, nogop = 0;
    vntp_ref_finder_dropped(g.rf, &rel, &nogop);
    EXPECT_EQ(nogop, 0u);
    // Same run as g but without a new key frame at 20, so frame 30..31 has nothing to belong to.
    // It is counted in the second drop counter and its payload is released.
    Finder h;
    h.frame(1, 1, 0, true, 1);
    for (uint16_t s = 2; s <= 10002; s++) h.frame(s, s, 0, false, s);
    h.frame(30, 31, 0, false, 31);  // before the re-keyed entry: no GOP covers it
    vntp_ref_finder_dropped(h.rf, &rel, &nogop);
    EXPECT_EQ(nogop, 1u);
    EXPECT_EQ(h.released.back(), 31);
}

// -------- captures replayed through the pipeline --------

std::vector<std::string> framemd5(const std::string &path, int *status)
{
    // FFmpeg's own messages are discarded so that they cannot be mistaken for hash lines; failure
    // is reported through status.
    std::string out =
        vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + path + "' -f framemd5 - 2>/dev/null", status);
    std::vector<std::string> md5;
    for (auto &l : vntp_test::lines(out))
        if (!l.empty() && l[0] != '#') md5.push_back(l.substr(l.rfind(',') + 1));
    return md5;
}

// The parameter pairs an RTP capture with the elementary stream holding the frames it should give
// back.
class Replay : public ::testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(Replay, ReorderedDecodesToTheSendersFrames)
{
    const auto [capture, elementary] = GetParam();
    auto pkts = vntp_test::splitCapture(vntp_test::readFile(vntp_test::fixture(capture)));
    vntp_test::restampIfConstant(pkts);
    ASSERT_GT(pkts.size(), 40u);
    vntp_test::RecvPipeline p;
    uint64_t now = 1000000;
    // The 0 here is the loss setting, which the lossy test sets to 5, and 42 is the seed. All
    // packets arrive, only out of order, so no key frame may be requested.
    for (auto &pk : vntp_test::lossyOrder(pkts, 0, 42)) p.packet(pk.data(), pk.size(), now += 1000);
    EXPECT_EQ(p.keyframe_requests, 0u);
    // Payload ownership check: every payload handed out along the pipeline must have been given
    // back by now.
    EXPECT_EQ(p.payloads_live, 0u);

    vntp_test::TempDir tmp;
    // Keeps the fixture's extension, .h264 or .h265, so FFmpeg picks the matching demuxer for the
    // raw stream.
    std::string ext = std::string(elementary).substr(std::string(elementary).rfind('.'));
    std::string out = tmp.file("out" + ext);
    ASSERT_TRUE(vntp_test::writeFile(out, p.stream));
    int st1 = 0, st2 = 0;
    auto want = framemd5(vntp_test::fixture(elementary), &st1);
    auto got = framemd5(out, &st2);
    ASSERT_EQ(st1, 0);
    // Two empty lists would compare equal, so the reference must have produced hashes first.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
}

TEST_P(Replay, LossyFramesDecodeWithoutErrors)
{
    const auto [capture, elementary] = GetParam();
    auto pkts = vntp_test::splitCapture(vntp_test::readFile(vntp_test::fixture(capture)));
    vntp_test::restampIfConstant(pkts);
    for (uint32_t seed : {7u, 11u, 13u}) {
        SCOPED_TRACE(seed);
        // A fresh pipeline for each seed, so no gap or reference state carries over from the
        // previous loss pattern.
        vntp_test::RecvPipeline p;
        uint64_t now = 1000000;
        for (auto &pk : vntp_test::lossyOrder(pkts, 5, seed)) p.packet(pk.data(), pk.size(), now += 1000);
        ASSERT_GT(p.frames_out, 0u);
        vntp_test::TempDir tmp;
        std::string ext = std::string(elementary).substr(std::string(elementary).rfind('.'));
        std::string out = tmp.file("out" + ext);
        ASSERT_TRUE(vntp_test::writeFile(out, p.stream));
        int st = 0;
        // Decodes to nowhere and merges stderr into the result, so any complaint about a missing
        // reference or damaged frame makes the text non-empty.
        std::string errs = vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + out + "' -f null - 2>&1", &st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(errs, "");
        int st2 = 0;
        EXPECT_EQ(framemd5(out, &st2).size(), p.frames_out);  // every emitted frame is a decoded picture
    }
}

// Each of the two replay tests runs once per pair, covering H.264 from two capture sources and
// H.265 from one.
INSTANTIATE_TEST_SUITE_P(Captures, Replay,
                         ::testing::Values(std::make_pair("gst_h264.rtp", "gst_h264.h264"),
                                           std::make_pair("ff_h264.rtp", "ff_h264.h264"),
                                           std::make_pair("gst_h265.rtp", "gst_h265.h265")));

}  // namespace
