// Framing, fragments, the receive state machine and its log lines, AES-128-CBC.
#include "VlinkTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace vlt;

namespace {

// The key starts with printable text so that EncryptedLink can search the log lines for "TEST-KEY"
// and notice the key leaking into them.
const uint8_t kKey[16] = { 'T', 'E', 'S', 'T', '-', 'K', 'E', 'Y', '-', '0', '1', '2', '3', '4', '5', '6' };

// One dispatch callback, kept by value. The comparison includes the payload bytes, so a vector of
// these checks order, header fields and content in one EXPECT_EQ.
struct Dispatched {
    uint8_t ft, cmd, sub, resp;
    Bytes payload;
    bool operator==(const Dispatched &o) const
    {
        return ft == o.ft && cmd == o.cmd && sub == o.sub && resp == o.resp && payload == o.payload;
    }
};
// Global because the dispatch callback is a plain function and can carry no state of its own.
// Packets from all receivers of a test land here, so a test that uses several receivers clears it
// in between.
std::vector<Dispatched> g_dispatched;

void onDispatch(lib_vlink_t *, uint8_t ft, uint8_t cmd, uint8_t sub, uint8_t resp, const uint8_t *p, uint16_t n)
{
    // The payload is copied, so the record stays usable after the callback returns.
    g_dispatched.push_back({ ft, cmd, sub, resp, Bytes(p, p + n) });
}

// Fixture for tests that need link instances. The log and sent-frame lists are shared by all
// instances, so SetUp empties them to keep one test's traffic out of the next.
class VlinkCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        logLines().clear();
        sentFrames().clear();
        g_dispatched.clear();
    }
    void TearDown() override
    {
        for (auto *i : instances_)
            lib_vlink_exit(i);
    }
    // The fixture owns the result: TearDown exits it, so a test must not call lib_vlink_exit on it
    // as well. Passing false for dispatch leaves the instance without a dispatch callback.
    lib_vlink_t *make(bool crypto = false, bool dispatch = true)
    {
        auto *i = makeInstance(crypto, kKey, dispatch ? onDispatch : nullptr);
        instances_.push_back(i);
        return i;
    }
    // A failed ASSERT here leaves only this helper. The calling test carries on, so its later
    // checks may fail as a consequence.
    void feed(lib_vlink_t *i, const Bytes &b) { ASSERT_EQ(lib_vlink_receive_stream(i, b.data(), b.size()), 0); }
    // Joins the sent frames into one byte stream in sending order, with the frame borders gone, as
    // a receiver on a serial link would see them.
    Bytes allSent() const
    {
        Bytes all;
        for (auto &f : sentFrames())
            all.insert(all.end(), f.begin(), f.end());
        return all;
    }
    std::vector<lib_vlink_t *> instances_;
};

// The bytes run 3, 10, 17 and so on, and repeat only after 256 because 7 is odd. A fragment of
// 1382 bytes is no multiple of 256, so neighbouring fragments differ and a swapped or repeated one
// shows up in a comparison.
Bytes pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

std::string hex(const uint8_t *p, size_t n)
{
    static const char *d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Takes two digits at a time. An odd last digit is dropped, and std::stoi throws if a pair does
// not start with a hex digit.
Bytes unhex(const std::string &s)
{
    Bytes b;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

} // namespace

TEST(VlinkChecks, XorChecksAndByteSwap)
{
    const uint8_t b[] = { 0x12, 0x34 };
    // Starts at a value that none of the checks yields, so a call that returned 0 without writing
    // its result would be noticed.
    uint8_t r = 0xFF;
    EXPECT_EQ(lib_vlink_xor4(&r, b, 2), 0);
    // xor4 folds all nibbles together: 1 ^ 2 ^ 3 ^ 4 = 4. xor8 works on whole bytes: 0x12 ^ 0x34 =
    // 0x26. Over zero bytes the result is 0.
    EXPECT_EQ(r, 0x4);
    EXPECT_EQ(lib_vlink_xor8(&r, b, 2), 0);
    EXPECT_EQ(r, 0x26);
    EXPECT_EQ(lib_vlink_xor8(&r, b, 0), 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(lib_vlink_xor4(nullptr, b, 2), -1);
    uint8_t e[] = { 1, 2, 3 };
    // The bytes are reversed in place; with an odd count the middle one keeps its position.
    EXPECT_EQ(lib_vlink_little_big_endian_convert(e, 3), 0);
    EXPECT_EQ(e[0], 3);
    EXPECT_EQ(e[2], 1);
}

// A reply's status_code: the two values the link defines, and everything else.
TEST(VlinkStatus, NamesAndTexts)
{
    // 96 is 32 | 64 and 33 is 32 with one more bit, so these rows prove that the code is compared
    // as a whole and not bit by bit.
    const struct {
        int32_t code;
        const char *name;
        const char *text;
    } table[] = {
        { 32, "LIB_VLINK_STATUS_SUCCESS", "success" },
        { 64, "LIB_VLINK_STATUS_FAIL", "failure" },
        { 0, "unknown status", "unknown status" },
        { -1, "unknown status", "unknown status" },
        { 33, "unknown status", "unknown status" },
        { 96, "unknown status", "unknown status" },
        { INT32_MIN, "unknown status", "unknown status" },
    };
    for (const auto &r : table) {
        EXPECT_STREQ(lib_vlink_status_name(r.code), r.name) << r.code;
        EXPECT_STREQ(lib_vlink_status_text(r.code), r.text) << r.code;
    }
    EXPECT_EQ(LIB_VLINK_STATUS_SUCCESS, 32);
    EXPECT_EQ(LIB_VLINK_STATUS_FAIL, 64);
}

TEST_F(VlinkCore, SingleFrameIsByteExact)
{
    auto *i = make();
    lib_vlink_packet_info_s info{ 5, 2, 1 };
    Bytes payload = text("{\"a\":1}");
    ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &info, 1, 6, 4, 13, payload.data(), payload.size()), 0);
    // The same message goes out twice so that the sequence number is the only header field that
    // may change. The check nibble that covers it changes along with it.
    ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &info, 1, 6, 4, 13, payload.data(), payload.size()), 0);
    ASSERT_EQ(sentFrames().size(), 2u);
    // The packet info 5, 2, 1 appears here as the seventh, third and eighth field, while 1, 6, 4,
    // 13 come straight from the call's arguments.
    HsHead h{ 0, 1, 2, 6, 4, 13, 5, 1 };
    EXPECT_EQ(sentFrames()[0], hsFrame(h, payload));
    h.seq = 1; // every frame takes the next sequence number
    EXPECT_EQ(sentFrames()[1], hsFrame(h, payload));
}

TEST_F(VlinkCore, MessageSizeBoundaries)
{
    auto *i = make();
    lib_vlink_packet_info_s info{};
    struct Case {
        size_t len;
        std::vector<size_t> frames;
    };
    // An unfragmented frame adds 14 bytes to its payload, a fragment adds 18. So 1386 bytes still
    // fit one 1400-byte frame, 1387 bytes split into 1382 + 5, and ten full fragments give the
    // upper limit of 13820.
    const Case cases[] = {
        { 0, { 14 } },
        { 1386, { 1400 } },
        { 1387, { 1382 + 18, 5 + 18 } },
        { 13820, std::vector<size_t>(10, 1382 + 18) },
    };
    for (const auto &c : cases) {
        sentFrames().clear();
        Bytes p = pattern(c.len);
        ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &info, 1, 1, 0, 3, p.data(), p.size()), 0) << c.len;
        ASSERT_EQ(sentFrames().size(), c.frames.size()) << c.len;
        for (size_t k = 0; k < c.frames.size(); ++k)
            EXPECT_EQ(sentFrames()[k].size(), c.frames[k]) << c.len << " frame " << k;
    }
    sentFrames().clear();
    Bytes big = pattern(13821);
    EXPECT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &info, 1, 1, 0, 3, big.data(), big.size()), -1);
    // The size is checked before anything goes out: an oversized message must not leave a partial
    // run of fragments on the wire.
    EXPECT_TRUE(sentFrames().empty());
    EXPECT_TRUE(hasLog(3, "send data too big : 13821\n"));
}

TEST_F(VlinkCore, FragmentsAreByteExact)
{
    auto *i = make();
    lib_vlink_packet_info_s info{ 1, 0, 0 };
    // 2774 bytes give two full fragments and a rest of 10, so there is one first, one middle and
    // one last fragment. The middle one carries neither flag.
    Bytes p = pattern(1382 * 2 + 10);
    ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &info, 5, 4, 0, 14, p.data(), p.size()), 0);
    ASSERT_EQ(sentFrames().size(), 3u);
    HsHead h{ 0, 5, 0, 4, 0, 14, 1, 0 };
    EXPECT_EQ(sentFrames()[0], hsFragment(h, true, false, Bytes(p.begin(), p.begin() + 1382)));
    h.seq = 1;
    EXPECT_EQ(sentFrames()[1], hsFragment(h, false, false, Bytes(p.begin() + 1382, p.begin() + 2764)));
    h.seq = 2;
    EXPECT_EQ(sentFrames()[2], hsFragment(h, false, true, Bytes(p.begin() + 2764, p.end())));
}

TEST_F(VlinkCore, SplitsDoNotChangeWhatIsDispatched)
{
    auto *tx = make();
    lib_vlink_packet_info_s info{ 0, 0, 1 };
    std::vector<Dispatched> expected;
    // The lengths cover an empty packet, single frames up to the 1386 limit, and fragmented
    // messages up to the maximum. The third header value is len % 200, for example 186 for 1386,
    // which keeps it within a byte.
    for (size_t len : { 0, 1, 100, 1386, 1387, 5000, 13820 }) {
        Bytes p = pattern(len);
        ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 1, 2, 3, static_cast<uint8_t>(len % 200), p.data(), p.size()), 0);
        expected.push_back({ 2, 3, static_cast<uint8_t>(len % 200), 1, p });
    }
    // None of these letters is 0x55 or 0xAA, so the receiver must skip them without logging, which
    // the empty-log check in run relies on.
    Bytes stream = text("garbage");
    Bytes sent = allSent();
    stream.insert(stream.end(), sent.begin(), sent.end());

    // Each run gets a new receiver, so a half-read frame cannot carry over from one way of cutting
    // the stream to the next. The log's front() is evaluated only when the check fails, that is,
    // when the list is not empty.
    auto run = [&](const std::function<void(lib_vlink_t *)> &how) {
        g_dispatched.clear();
        logLines().clear();
        auto *rx = make();
        how(rx);
        EXPECT_EQ(g_dispatched, expected);
        EXPECT_TRUE(logLines().empty()) << logLines().front().text;
    };
    run([&](lib_vlink_t *rx) { feed(rx, stream); });
    run([&](lib_vlink_t *rx) {
        for (uint8_t b : stream)
            ASSERT_EQ(lib_vlink_receive(rx, &b, 1), 0);
    });
    // The fixed seed makes the cuts the same on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
        run([&](lib_vlink_t *rx) {
            size_t off = 0;
            while (off < stream.size()) {
                // Pieces are 0 to 2999 bytes long, which stays under the single-read limit. A
                // piece of 0 is a valid call that must not disturb a frame in progress.
                size_t n = std::min<size_t>(stream.size() - off, rng() % 3000);
                ASSERT_EQ(lib_vlink_receive(rx, stream.data() + off, static_cast<uint16_t>(n)), 0);
                off += n;
            }
        });
    }
}

TEST_F(VlinkCore, ReceiveLimits)
{
    auto *rx = make();
    // Zero bytes contain no start code, so the accepted 13830 are skipped and the receiver is
    // still idle when the burst arrives.
    Bytes big(13831, 0);
    EXPECT_EQ(lib_vlink_receive(rx, big.data(), 13831), -1);
    EXPECT_EQ(lib_vlink_receive(rx, big.data(), 13830), 0);
    EXPECT_EQ(lib_vlink_receive(rx, big.data(), 0), 0);
    EXPECT_EQ(lib_vlink_receive(rx, nullptr, 1), -1);
    EXPECT_EQ(lib_vlink_receive(nullptr, big.data(), 1), -1);
    // a burst above the single-read limit is taken in pieces, nothing refused
    auto *tx = make();
    lib_vlink_packet_info_s info{};
    Bytes p = pattern(13820);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 1, 1, 0, 0, p.data(), p.size()), 0);
    Bytes burst = allSent();
    // Three messages of ten 1400-byte frames make 42000 bytes, just above 3 * 13830 = 41490, so
    // more than three full-sized reads are needed.
    ASSERT_GT(burst.size(), 3u * 13830u);
    feed(rx, burst);
    EXPECT_EQ(g_dispatched.size(), 3u);
    // stopped: nothing is taken
    lib_vlink_stop(rx);
    EXPECT_EQ(lib_vlink_receive(rx, big.data(), 1), -1);
    EXPECT_EQ(lib_vlink_receive_stream(rx, burst.data(), burst.size()), -1);
    // Stopping is not final: the same instance accepts bytes again after a new start.
    lib_vlink_start(rx);
    EXPECT_EQ(lib_vlink_receive(rx, big.data(), 1), 0);
}

TEST_F(VlinkCore, EveryReceiveFailureLogsItsLine)
{
    HsHead h{ 0, 1, 0, 1, 0, 0, 0, 0 };
    // Layout used by the edits below: start codes at 0 and 1, little-endian length at 2 and 3,
    // check nibble in the low half of byte 10, payload xor8 at 11, payload from 12, then the two
    // end codes.
    Bytes good = hsFrame(h, text("{}"));
    auto withByte = [](Bytes b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    Bytes badHead = good;
    badHead[2 + 8] ^= 0x01; // check nibble
    Bytes badXor8 = good;
    // The payload "{}" gives 0x7B ^ 0x7D = 0x06, and the flipped byte reads 0xF9. These are the
    // two values in the expected log line.
    badXor8[2 + 9] ^= 0xFF;
    Bytes shortBody = good;
    // The length counts from the length field itself, so 5 ends the packet inside the 10-byte
    // head.
    shortBody[2] = 5;
    Bytes longBody = good;
    longBody[2] = 0xD0; // 2000
    longBody[3] = 0x07;
    // The new length would otherwise fail the head check before the overstep is reached. The
    // nibble is therefore recomputed over the eight bytes before it and the high half of its own
    // byte, whose upper bits are kept.
    longBody[2 + 8] = static_cast<uint8_t>((longBody[2 + 8] & 0xF0) | ((xor4(longBody.data() + 2, 8) ^ (longBody[2 + 8] >> 4)) & 15));
    // Padding so that enough bytes arrive to reach index 1400. The value 0x11 is no start code, so
    // whatever is left after the failure is skipped.
    longBody.resize(longBody.size() + 1500, 0x11);
    HsHead d31 = h;
    d31.functionType = 31;
    Bytes plainCtrlBad = plainFrame(false, 1, 2, 3, text("x"));
    plainCtrlBad[2 + 5] ^= 1;
    Bytes plainDataBad = plainFrame(true, 0, 0, 0, text("x"));
    plainDataBad[2 + 3] ^= 1;
    Bytes plainDataXor = plainFrame(true, 0, 0, 0, text("xy"));
    // Two different characters are used because their xor, 0x78 ^ 0x79 = 0x01, is easily told from
    // the damaged check byte.
    plainDataXor[2 + 4] ^= 0x55;
    Bytes plainLong = { 0xAA, 0xBB, 0x00, 0x02 }; // length 512
    Bytes plainLongBody(300, 0x01);
    plainLongBody[0] = 1; // type byte: function type 1
    plainLong.insert(plainLong.end(), plainLongBody.begin(), plainLongBody.end());
    // fix the plain control header check at byte 5
    {
        uint8_t *b = plainLong.data() + 2;
        // Covers the two length bytes, the type byte and the two bytes after it: nibbles 2, 1, 1,
        // 1 give 3. Without a valid check here the frame would be refused at its head and never
        // reach index 256.
        b[5] = xor4(b, 5);
    }
    struct Case {
        const char *name;
        Bytes bytes;
        int level;
        std::string line;
    };
    // The two "ok" rows belong here because a plain frame that arrives intact is logged at level 7
    // but not dispatched. In "hs second start" the second 0x55 is used up by the failure: were it
    // taken as a new start, the following 0x66 would complete it and the good frame sent next
    // would be read as its body.
    const Case cases[] = {
        { "plain second start", { 0xAA, 0x00 }, 4, "second start code[0x0] != 0xBB, fail\n" },
        { "hs second start", { 0x55, 0x55, 0x66 }, 4, "second start code[0x55] != 0x66, fail\n" },
        { "hs head xor", badHead, 4, "data packet head xor fail, calc:0x" + std::string(1, "0123456789ABCDEF"[good[10] & 15]) + ", obj:0x" + std::string(1, "0123456789ABCDEF"[badHead[10] & 15]) + "\n" },
        { "hs function 31", hsFrame(d31, text("{}")), 4, "high speed is not define data function type\n" },
        { "hs short", shortBody, 4, "packet recv finish fail, packet_index[5]\n" },
        { "hs overstep", longBody, 4, "vlink_instance->packet_index[1400] overstep\n" },
        { "hs first end", withByte(good, good.size() - 2, 0x00), 4, "first end code[0x0] != 0x77, fail\n" },
        { "hs second end", withByte(good, good.size() - 1, 0x12), 4, "second end code[0x12] != 0x88, fail\n" },
        { "hs xor8", badXor8, 4, "ctrl packet data xor8 fail, calc:0x6, obj:0xF9\n" },
        { "plain ctrl ok", plainFrame(false, 1, 2, 3, text("x")), 7, "ctrl packet recv finish...\n" },
        { "plain data ok", plainFrame(true, 0, 0, 0, text("x")), 7, "data packet recv finish...\n" },
        { "plain ctrl head", plainCtrlBad, 4, "ctrl packet head xor fail, calc:0x" + std::string(1, "0123456789ABCDEF"[(plainCtrlBad[7] ^ 1) & 15]) + ", obj:0x" + std::string(1, "0123456789ABCDEF"[plainCtrlBad[7] & 15]) + "\n" },
        { "plain data head", plainDataBad, 4, "data packet head xor fail, calc:0x" + std::string(1, "0123456789ABCDEF"[(plainDataBad[5] ^ 1) & 15]) + ", obj:0x" + std::string(1, "0123456789ABCDEF"[plainDataBad[5] & 15]) + "\n" },
        { "plain data xor8", plainDataXor, 4, "data packet data xor8 fail, calc:0x" + [] { char s[8]; std::snprintf(s, sizeof s, "%X", 'x' ^ 'y'); return std::string(s); }() + ", obj:0x" + [&] { char s[8]; std::snprintf(s, sizeof s, "%X", plainDataXor[6]); return std::string(s); }() + "\n" },
        { "plain overstep", plainLong, 4, "vlink_instance->packet_index[256] overstep\n" },
        { "plain first end", withByte(plainFrame(false, 1, 2, 3, text("x")), 10, 0x01), 4, "first end code[0x1] != 0xCC, fail\n" },
        { "plain second end", withByte(plainFrame(false, 1, 2, 3, text("x")), 11, 0x02), 4, "second end code[0x2] != 0xDD, fail\n" },
        { "plain ctrl short", [] { Bytes b = { 0xAA, 0xBB, 6, 0, 1, 2, 3, 0 }; b[7] = xor4(b.data() + 2, 5); return b; }(), 4, "packet recv finish fail, packet_index[6]\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logLines().clear();
        g_dispatched.clear();
        // A new receiver per row, so that a row that leaves the state machine stuck cannot spoil
        // the rows after it.
        auto *rx = make();
        feed(rx, c.bytes);
        EXPECT_TRUE(g_dispatched.empty());
        ASSERT_FALSE(logLines().empty());
        EXPECT_EQ(logLines().front().level, c.level);
        // Only the first line is compared. The rest of a broken frame is still scanned after the
        // failure and may add lines of its own.
        EXPECT_EQ(logLines().front().text, c.line);
        // the state machine is back in Idle: a good frame right after is taken
        g_dispatched.clear();
        feed(rx, good);
        EXPECT_EQ(g_dispatched.size(), 1u);
    }
    // bytes before a start code are skipped silently
    logLines().clear();
    g_dispatched.clear();
    auto *rx = make();
    // 0x77 and 0x88 are the end codes of a high-speed frame; outside a frame they mean nothing and
    // are skipped like other bytes.
    Bytes junk = { 0x00, 0x77, 0x88, 0x13 };
    junk.insert(junk.end(), good.begin(), good.end());
    feed(rx, junk);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(g_dispatched.size(), 1u);
}

TEST_F(VlinkCore, PlainSendersUseThePlainFraming)
{
    auto *tx = make();
    lib_vlink_packet_info_s info{ 2, 1, 1 };
    ASSERT_EQ(lib_vlink_send_ctrl_packet(tx, &info, 4, 5, 6, reinterpret_cast<const uint8_t *>("ab"), 2), 0);
    ASSERT_EQ(lib_vlink_send_data_packet(tx, &info, 31, reinterpret_cast<const uint8_t *>("cd"), 2), 0);
    Bytes big(250, 1);
    // A plain ctrl frame has 7 bytes besides payload, start and end codes, so 250 bytes would make
    // 257, beyond the index of 256 at which the receiver reports an overstep.
    EXPECT_EQ(lib_vlink_send_ctrl_packet(tx, &info, 4, 5, 6, big.data(), 250), -1);
    EXPECT_EQ(lib_vlink_send_data_packet(tx, &info, 31, big.data(), 252), -1);
    // The two refused calls must not have sent anything.
    ASSERT_EQ(sentFrames().size(), 2u);
    Bytes ctrl = plainFrame(false, 0x20 | 4, 5, 6, text("ab"));
    // The upper half, 0x40 | 0x10 = 0x50, has to be set first with the low half zero: the check
    // nibble added next also covers this byte.
    ctrl[2 + 5] = static_cast<uint8_t>((2 << 5) | (1 << 4));
    ctrl[2 + 5] |= xor4(ctrl.data() + 2, 6);
    EXPECT_EQ(sentFrames()[0], ctrl);
    auto *rx = make();
    feed(rx, allSent());
    EXPECT_TRUE(hasLog(7, "ctrl packet recv finish...\n"));
    EXPECT_TRUE(hasLog(7, "data packet recv finish...\n"));
    EXPECT_TRUE(g_dispatched.empty()); // plain frames are never dispatched
}

TEST_F(VlinkCore, Reassembly)
{
    HsHead h{ 10, 1, 0, 1, 0, 3, 0, 1 };
    Bytes a = pattern(1382), b = pattern(700);
    // Builds fragments by hand, with any sequence number and flags, to produce orders that the
    // sender would not. The sequence number in h is replaced each time.
    auto frag = [&](uint16_t seq, bool first, bool last, const Bytes &p) {
        HsHead x = h;
        x.seq = seq;
        return hsFragment(x, first, last, p);
    };
    Bytes msg = a;
    msg.insert(msg.end(), b.begin(), b.end());
    {
        SCOPED_TRACE("both flags");
        logLines().clear();
        g_dispatched.clear();
        auto *rx = make();
        // The error must not linger: the regular pair that follows has to be put together as
        // usual.
        feed(rx, frag(1, true, true, a));
        EXPECT_TRUE(hasLog(3, "lib_vlink_fragment_packet_rebuild_process, wrong fragment flag\n"));
        feed(rx, frag(2, true, false, a));
        feed(rx, frag(3, false, true, b));
        ASSERT_EQ(g_dispatched.size(), 1u);
        EXPECT_EQ(g_dispatched[0].payload, msg);
    }
    {
        SCOPED_TRACE("sequence gap");
        logLines().clear();
        g_dispatched.clear();
        auto *rx = make();
        feed(rx, frag(1, true, false, a));
        // After 1 the receiver expects 2, so 3 ends the reassembly. Fragment 4 follows 3 in order
        // but is still dropped, because the start of the message has been given up.
        feed(rx, frag(3, false, false, a));
        EXPECT_TRUE(hasLog(3, "rebuild process, error seq num!!!\n"));
        logLines().clear();
        feed(rx, frag(4, false, true, b)); // dropped silently while waiting for a first fragment
        EXPECT_TRUE(logLines().empty());
        EXPECT_TRUE(g_dispatched.empty());
    }
    {
        SCOPED_TRACE("sequence wraps");
        g_dispatched.clear();
        auto *rx = make();
        feed(rx, frag(65535, true, false, a));
        // The sequence number has 16 bits, so 0 is the valid successor of 65535 and not a gap.
        feed(rx, frag(0, false, true, b));
        EXPECT_EQ(g_dispatched.size(), 1u);
    }
    {
        SCOPED_TRACE("too long");
        logLines().clear();
        g_dispatched.clear();
        auto *rx = make();
        feed(rx, frag(0, true, false, a));
        // With the first fragment these make 10 * 1382 = 13820 bytes, which fills the buffer
        // exactly and must not log. The single byte sent next is the one too many.
        for (uint16_t s = 1; s <= 9; ++s)
            feed(rx, frag(s, false, false, a));
        EXPECT_TRUE(logLines().empty());
        feed(rx, frag(10, false, true, text("z")));
        EXPECT_TRUE(hasLog(3, "lib_vlink_fragment_packet_rebuild_process, over rebuild buf size\n"));
        EXPECT_TRUE(g_dispatched.empty());
    }
    {
        SCOPED_TRACE("lost last fragment");
        logLines().clear();
        g_dispatched.clear();
        auto *rx = make();
        feed(rx, frag(0, true, false, a)); // its last fragment never comes
        // Its number 1 would continue the open message, so only the first flag tells the receiver
        // to start over. The result must be b followed by a, with nothing left of the abandoned
        // fragment.
        feed(rx, frag(1, true, false, b));
        feed(rx, frag(2, false, true, a));
        ASSERT_EQ(g_dispatched.size(), 1u);
        Bytes second = b;
        second.insert(second.end(), a.begin(), a.end());
        EXPECT_EQ(g_dispatched[0].payload, second);
    }
}

TEST(VlinkCrypto, NistCbcVector)
{
    // SP 800-38A F.2.1 CBC-AES128.Encrypt
    lib_vlink_crypto_ctx_s ctx{ LIB_VLINK_CRYPTO_AES_128_CBC, {}, 1 };
    Bytes key = unhex("2b7e151628aed2a6abf7158809cf4f3c");
    std::memcpy(ctx.key, key.data(), 16);
    Bytes iv = unhex("000102030405060708090a0b0c0d0e0f");
    Bytes pt = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string ct = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                           "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    uint8_t out[128];
    uint32_t n = 0;
    // The caller supplies the IV here, which makes the output predictable enough to compare with a
    // published vector.
    ASSERT_EQ(lib_vlink_crypto_encrypt_with_iv(&ctx, iv.data(), pt.data(), 64, out, sizeof out, &n), 0);
    ASSERT_EQ(n, 16u + 64u + 16u); // IV, four blocks, one block of padding
    EXPECT_EQ(hex(out, 16), hex(iv.data(), 16));
    // The vector has no padding, so only the four data blocks are compared and the extra padding
    // block after them is left out.
    EXPECT_EQ(hex(out + 16, 64), ct);
    uint8_t back[128];
    uint32_t m = 0;
    ASSERT_EQ(lib_vlink_crypto_decrypt(&ctx, out, n, back, sizeof back, &m), 0);
    EXPECT_EQ(Bytes(back, back + m), pt);
}

TEST(VlinkCrypto, SizesAndRefusals)
{
    lib_vlink_crypto_ctx_s ctx{ LIB_VLINK_CRYPTO_AES_128_CBC, {}, 1 };
    uint8_t in[64] = {}, out[128];
    uint32_t n = 0;
    ASSERT_EQ(lib_vlink_crypto_encrypt(&ctx, in, 15, out, sizeof out, &n), 0);
    // 16 bytes of IV plus the padded message. Padding is always added: 15 bytes fill one block, 16
    // bytes need a second one (48 in total), and an empty message still becomes one block.
    EXPECT_EQ(n, 32u);
    ASSERT_EQ(lib_vlink_crypto_encrypt(&ctx, in, 16, out, sizeof out, &n), 0);
    EXPECT_EQ(n, 48u);
    uint8_t out2[48];
    ASSERT_EQ(lib_vlink_crypto_encrypt(&ctx, in, 0, out2, sizeof out2, &n), 0);
    EXPECT_EQ(n, 32u);
    EXPECT_EQ(lib_vlink_crypto_encrypt(&ctx, in, 16, out2, 47, &n), -1); // 16 + 32 > 47
    uint8_t plain[64];
    uint32_t m;
    // The smallest valid input is 32 bytes, the IV and one block. 31 falls short of that, and 16
    // is an IV with nothing behind it.
    EXPECT_EQ(lib_vlink_crypto_decrypt(&ctx, out, 31, plain, sizeof plain, &m), -1);
    EXPECT_EQ(lib_vlink_crypto_decrypt(&ctx, out, 16, plain, sizeof plain, &m), -1);
    // The out buffer still holds the 48-byte result of the 16-byte message, since the later calls
    // wrote to out2.
    Bytes tampered(out, out + 48);
    tampered[47] ^= 0xFF; // breaks the padding
    EXPECT_EQ(lib_vlink_crypto_decrypt(&ctx, tampered.data(), 48, plain, sizeof plain, &m), -1);
    // Each refusal starts from a copy of the working context and changes one field, so that field
    // alone explains the failure.
    lib_vlink_crypto_ctx_s other = ctx;
    other.type = 2;
    EXPECT_EQ(lib_vlink_crypto_encrypt(&other, in, 16, out, sizeof out, &n), -1);
    other = ctx;
    other.enabled = 0;
    EXPECT_EQ(lib_vlink_crypto_encrypt(&other, in, 16, out, sizeof out, &n), -1);
    EXPECT_EQ(lib_vlink_crypto_encrypt(nullptr, in, 16, out, sizeof out, &n), -1);
}

namespace {

// Returns what the command writes to standard output. The bytes are appended by count, so zero
// bytes in binary output survive. If the command cannot be started, the result is empty.
std::string runCmd(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

bool haveOpenssl()
{
    return system("openssl version >/dev/null 2>&1") == 0;
}

} // namespace

TEST(VlinkCrypto, OpensslAgrees)
{
    ASSERT_TRUE(haveOpenssl()) << "openssl not installed (scripts/install-deps.sh installs it)";
    lib_vlink_crypto_ctx_s ctx{ LIB_VLINK_CRYPTO_AES_128_CBC, {}, 1 };
    std::memcpy(ctx.key, kKey, 16);
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // string literal.
    char dir[] = "/tmp/vlink_ossl_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string d = dir;
    for (size_t len : { 0, 15, 16, 100, 1000 }) {
        SCOPED_TRACE(len);
        Bytes pt = pattern(len);
        // An empty vector may return a null data(). Reserving a byte gives it storage, so the
        // zero-length case passes a real pointer.
        pt.reserve(1);
        uint8_t out[1100];
        uint32_t n = 0;
        ASSERT_EQ(lib_vlink_crypto_encrypt(&ctx, pt.data(), static_cast<uint32_t>(len), out, sizeof out, &n), 0);
        {
            // The inner block closes the stream, and so flushes the file, before openssl reads it.
            std::ofstream f(d + "/ct.bin", std::ios::binary);
            // The first 16 bytes are the IV, which openssl takes on its command line, so the file
            // holds the ciphertext only.
            f.write(reinterpret_cast<const char *>(out + 16), n - 16);
        }
        std::string dec = runCmd("openssl enc -d -aes-128-cbc -K " + hex(kKey, 16) + " -iv " + hex(out, 16) + " -in " + d +
                                 "/ct.bin");
        EXPECT_EQ(Bytes(dec.begin(), dec.end()), pt);
        // and the other way round
        {
            std::ofstream f(d + "/pt.bin", std::ios::binary);
            f.write(reinterpret_cast<const char *>(pt.data()), pt.size());
        }
        const std::string iv = "00112233445566778899aabbccddeeff";
        std::string enc = runCmd("openssl enc -aes-128-cbc -K " + hex(kKey, 16) + " -iv " + iv + " -in " + d + "/pt.bin");
        // lib_vlink_crypto_decrypt expects the IV in front of the ciphertext, while openssl with
        // -K and -iv writes the ciphertext alone.
        Bytes wire = unhex(iv);
        wire.insert(wire.end(), enc.begin(), enc.end());
        uint8_t plain[1100];
        uint32_t m = 0;
        ASSERT_EQ(lib_vlink_crypto_decrypt(&ctx, wire.data(), static_cast<uint32_t>(wire.size()), plain, sizeof plain, &m), 0);
        EXPECT_EQ(Bytes(plain, plain + m), pt);
    }
    runCmd("rm -rf " + d);
}

TEST_F(VlinkCore, EncryptedLink)
{
    auto *tx = make(true);
    auto *rx = make(true);
    lib_vlink_packet_info_s info{};
    Bytes p15 = pattern(15);
    ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 5, 1, 0, 5, p15.data(), 15), 0);
    ASSERT_EQ(sentFrames().size(), 1u);
    // 15 bytes are padded to 16 and get a 16-byte IV, which makes 32; the frame adds its usual 14.
    EXPECT_EQ(sentFrames()[0].size(), 32u + 14u);
    // The largest message an encrypted link can carry: 13791 pads to 13792, and with the IV that
    // is 13808, within the limit of 13820. One byte more needs another padding block and comes to
    // 13824, so the size check applies to the encrypted length.
    Bytes p = pattern(13791);
    ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 5, 1, 0, 5, p.data(), p.size()), 0);
    ASSERT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 5, 1, 0, 5, nullptr, 0), 0); // clear, nothing to hide
    Bytes p2 = pattern(13792);
    EXPECT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 5, 1, 0, 5, p2.data(), p2.size()), -1);
    EXPECT_TRUE(hasLog(3, "send data too big : 13824\n"));
    Bytes p3 = pattern(20000);
    EXPECT_EQ(lib_vlink_high_speed_send_ctrl_packet(tx, &info, 5, 1, 0, 5, p3.data(), p3.size()), -1);
    // This one already fails in the encryption step, hence a different log line from the message
    // that was encrypted and then found too big.
    EXPECT_TRUE(hasLog(3, "encrypt failed, dat_len: 20000\n"));
    feed(rx, allSent());
    ASSERT_EQ(g_dispatched.size(), 3u);
    EXPECT_EQ(g_dispatched[0].payload, p15);
    EXPECT_EQ(g_dispatched[1].payload, p);
    EXPECT_TRUE(g_dispatched[2].payload.empty());
    for (const auto &l : logLines())
        EXPECT_EQ(l.text.find("TEST-KEY"), std::string::npos) << l.text;
}

TEST_F(VlinkCore, EncryptionRulesOnReceive)
{
    // Data type 5 marks a packet that the receiver treats as encrypted; the last part switches to
    // 1 for a clear one.
    HsHead h{ 0, 5, 0, 1, 0, 0, 0, 1 };
    {
        SCOPED_TRACE("encrypted packet on a clear link");
        auto *rx = make(false);
        feed(rx, hsFrame(h, pattern(32)));
        EXPECT_TRUE(hasLog(3, "received encrypted packet but encryption not enabled\n"));
        EXPECT_TRUE(g_dispatched.empty());
    }
    {
        SCOPED_TRACE("undecryptable");
        auto *rx = make(true);
        // 17 bytes cannot be an IV plus a whole number of blocks, so decryption has to refuse
        // them.
        feed(rx, hsFrame(h, pattern(17)));
        EXPECT_TRUE(hasLog(3, "decrypt failed, cipher_len: 17\n"));
        EXPECT_TRUE(g_dispatched.empty());
    }
    {
        SCOPED_TRACE("clear packet on an encrypted link");
        // The parts above have logged already, and the check below only asks for some line, so the
        // list must be empty first.
        logLines().clear();
        auto *rx = make(true);
        HsHead clear = h;
        clear.dataType = 1;
        feed(rx, hsFrame(clear, text("{\"status_code\":32}")));
        // A clear packet is refused even though it is well formed; otherwise unencrypted input
        // could reach the dispatch callback of an encrypted link.
        EXPECT_TRUE(g_dispatched.empty());
        EXPECT_FALSE(logLines().empty());
        // the owner may allow clear packets explicitly
        lib_vlink_init_info info{};
        info.crypto_enable = 1;
        info.crypto_type = 1;
        info.allow_clear = 1;
        info.dispatch_cb = onDispatch;
        lib_vlink_t *lax = lib_vlink_create(&info);
        // Created without make(), so it has to be registered for TearDown and started by hand.
        instances_.push_back(lax);
        lib_vlink_start(lax);
        feed(lax, hsFrame(clear, text("{}")));
        // The count is 1 because the strict receiver above dispatched nothing.
        EXPECT_EQ(g_dispatched.size(), 1u);
    }
}

TEST_F(VlinkCore, LifecycleAndLog)
{
    EXPECT_EQ(lib_vlink_create(nullptr), nullptr);
    EXPECT_EQ(lib_vlink_start(nullptr), -1);
    EXPECT_EQ(lib_vlink_exit(nullptr), -1);
    // No callbacks are set, so the steps below also show that an instance works without them.
    lib_vlink_init_info info{};
    lib_vlink_t *i = lib_vlink_create(&info);
    ASSERT_NE(i, nullptr);
    lib_vlink_packet_info_s pi{};
    EXPECT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &pi, 1, 0, 0, 0, nullptr, 0), -1); // not started
    EXPECT_EQ(lib_vlink_start(i), 0);
    // A null payload is accepted with length 0, as EncryptedLink shows, but not with a length of
    // 1.
    EXPECT_EQ(lib_vlink_high_speed_send_ctrl_packet(i, &pi, 1, 0, 0, 0, nullptr, 1), -1);
    EXPECT_EQ(lib_vlink_log(i, 3, "x"), -1); // no log callback: silent
    // A broken start code, which is normally logged. Without a log callback the receiver must
    // still take the bytes and return 0.
    Bytes bad = { 0x55, 0x00 };
    EXPECT_EQ(lib_vlink_receive(i, bad.data(), 2), 0);
    EXPECT_EQ(lib_vlink_exit(i), 0);
    auto *l = make();
    std::string longText(2000, 'a');
    // Level 12 is brought down to 7, and the 2000 characters are cut to 1023, while the call still
    // reports success.
    EXPECT_EQ(lib_vlink_log(l, 12, "%s", longText.c_str()), 0);
    EXPECT_EQ(logLines().back().level, 7);
    EXPECT_EQ(logLines().back().text.size(), 1023u);
}
