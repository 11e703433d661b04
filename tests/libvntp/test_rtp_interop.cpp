// RTP/RTCP interop: packets our writers produce are dissected by tshark (through text2pcap)
// and parsed by aiortc with the intended fields; packets written by aiortc, scapy or
// struct from the RFC layouts parse to the same fields with our readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "vntp_tools.h"

extern "C" {
#include "rtp/vntp_rtcp.h"
#include "rtp/vntp_rtp.h"
}

using Bytes = std::vector<uint8_t>;

namespace {
// The tables spell this value two ways: tshark prints 0x11110000, aiortc prints 286326784.
// Changing it means changing the expected strings in both forms.
constexpr uint32_t kSsrc = 0x11110000;
// The halves differ so that swapped words show up: tshark must report 3777185127 (0xE1234567) as
// the seconds and 2882400001 (0xABCDEF01) as the fraction.
constexpr uint64_t kNtp = 0xE1234567ABCDEF01ull;

std::string hex(const Bytes &b)
{
    static const char *d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

// Takes two digits at a time, so an odd digit at the end is dropped. std::stoul throws when a pair
// does not start with a hex digit, which fails the running test.
Bytes unhex(const std::string &s)
{
    Bytes b;
    for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(uint8_t(std::stoul(s.substr(i, 2), nullptr, 16)));
    return b;
}

// Runs a writer on a 1500-byte buffer and trims the result to the length it returns. Zero or a
// negative return gives an empty vector, so a caller sees a failed write as an empty packet.
Bytes written(const std::function<int(uint8_t *, size_t)> &w)
{
    Bytes b(1500);
    int n = w(b.data(), b.size());
    b.resize(n > 0 ? size_t(n) : 0);
    return b;
}

// The values exercise the awkward fields: -5 needs sign extension of the 24-bit loss count, and
// 0x10010 (65552) is sequence 16 after one wrap, so the cycle count in the upper half must survive
// too.
vntp_rtcp_rb_s block() { return vntp_rtcp_rb_s{kSsrc, 25, -5, 0x10010, 77, 0x12345678, 65536}; }

// A feedback list with losses, reordered-looking negative steps and long gaps, so that all
// three chunk forms appear; arrivals are whole 250 µs ticks apart.
std::vector<vntp_twcc_pkt_s> mixedTwcc()
{
    std::vector<vntp_twcc_pkt_s> v;
    // Starts exactly on a 64 ms boundary, three units in. As the step for i = 0 is zero, the
    // expected reference time is 3 and the first delta is 0. The tshark test repeats this start
    // value, so the two must change together.
    int64_t t = 3 * 64000;
    uint16_t seq = 65500;
    for (int i = 0; i < 60; i++) {
        // In 250 µs ticks, -1500 is -6 and 90000 is 360. Both fall outside 0..255 and need the
        // two-byte delta, while 250 * (i % 5) gives 0 to 4 ticks and fits in one byte.
        t += (i % 9 == 4) ? -1500 : (i % 17 == 3 ? 90000 : 250 * (i % 5));
        v.push_back({seq, t});
        // Sequence numbers run through the 16-bit wrap: entry 30 gets 0 and entry 31 gets 21,
        // leaving 20 losses between them. From first to last the distance is 59 steps + 5 * 2 + 20
        // = 89, so the list ends at 53.
        seq = uint16_t(seq + 1 + (i % 11 == 7 ? 2 : 0) + (i == 30 ? 20 : 0));
    }
    return v;
}

// Our packets, one per message type.
std::vector<std::pair<std::string, Bytes>> ourRtcp()
{
    // The names are keys into the expected tables of the tests, and the order is the packet order
    // in the capture. A new entry needs a matching entry in the tshark table.
    std::vector<std::pair<std::string, Bytes>> v;
    v.emplace_back("sr", written([](uint8_t *b, size_t c) {
                       vntp_rtcp_sr_s sr{kSsrc, kNtp, 900000, 10, 20000};
                       vntp_rtcp_rb_s rb = block();
                       // The report returns its length, which becomes the offset for the SDES
                       // packet. With one block that is 52 bytes, and the two together form one
                       // compound packet that tshark lists as types 200 and 202.
                       int n = vntp_rtcp_write_sr(b, c, &sr, &rb, 1);
                       return n + vntp_rtcp_write_sdes(b + n, c - size_t(n), kSsrc, "vntp", 4);
                   }));
    v.emplace_back("rr", written([](uint8_t *b, size_t c) {
                       vntp_rtcp_rb_s rb = block();
                       return vntp_rtcp_write_rr(b, c, VNTP_RTCP_RECEIVER_SSRC, &rb, 1);
                   }));
    // The arguments are correction, delay, samples, but on the wire the samples come before the
    // delay: tshark's data ends in fffffffffffffb2e (-1234), 0007 (7 samples), 0014 (delay 20).
    v.emplace_back("app", written([](uint8_t *b, size_t c) {
                       return vntp_rtcp_write_app_clk(b, c, VNTP_RTCP_RECEIVER_SSRC, -1234, 20, 7);
                   }));
    v.emplace_back("nack", written([](uint8_t *b, size_t c) {
                       // Makes three PID/mask pairs. From PID 100, 101 sets bit 0 and 116 sets bit
                       // 15, giving 0x8001; 117 is 17 away, one past the reach of the mask, so it
                       // starts a new pair, and so does 200.
                       const uint16_t s[] = {100, 101, 116, 117, 200};
                       return vntp_rtcp_write_nack(b, c, 0, kSsrc, s, 5);
                   }));
    v.emplace_back("pli", written([](uint8_t *b, size_t c) { return vntp_rtcp_write_pli(b, c, 0, kSsrc); }));
    // The target stream goes into the FCI entry together with command number 3. The media SSRC in
    // the packet header is expected to be zero, unlike in PLI.
    v.emplace_back("fir", written([](uint8_t *b, size_t c) { return vntp_rtcp_write_fir(b, c, 0, kSsrc, 3); }));
    v.emplace_back("remb", written([](uint8_t *b, size_t c) {
                       const uint32_t s[] = {kSsrc, 0x22220000};
                       // The rate is sent as an 18-bit mantissa and an exponent. 500000 is still
                       // above the limit of 262143, so 1000000 becomes 250000 with exponent 2,
                       // with nothing lost in rounding.
                       return vntp_rtcp_write_remb(b, c, 0, s, 2, 1000000);
                   }));
    v.emplace_back("twcc", written([](uint8_t *b, size_t c) {
                       // 64000000 µs is 1000 units of 64 ms, the expected reference time. Arrivals
                       // then step by 40, 4, 4 and -32 ticks, the last one negative and so two
                       // bytes wide (0xffe0). Sequences 12 and 13 are missing, so four arrivals
                       // span six statuses.
                       vntp_twcc_pkt_s p[4] = {{10, 64000000 + 10000}, {11, 64000000 + 11000},
                                               {14, 64000000 + 12000}, {15, 64000000 + 4000}};
                       return vntp_rtcp_write_twcc(b, c, VNTP_RTCP_RECEIVER_SSRC, kSsrc, 7, p, 4);
                   }));
    v.emplace_back("twcc_mixed", written([](uint8_t *b, size_t c) {
                       auto pk = mixedTwcc();
                       return vntp_rtcp_write_twcc(b, c, VNTP_RTCP_RECEIVER_SSRC, kSsrc, 200, pk.data(), pk.size());
                   }));
    v.emplace_back("xr_rrtr", written([](uint8_t *b, size_t c) {
                       return vntp_rtcp_write_xr_rrtr(b, c, VNTP_RTCP_RECEIVER_SSRC, kNtp);
                   }));
    v.emplace_back("xr_dlrr", written([](uint8_t *b, size_t c) {
                       return vntp_rtcp_write_xr_dlrr(b, c, kSsrc, VNTP_RTCP_RECEIVER_SSRC, 0xAABBCCDD, 65536);
                   }));
    return v;
}

Bytes ourRtp()
{
    return written([](uint8_t *b, size_t c) {
        // Zero-initialised so that the fields not set here have a defined value when the writer
        // reads them.
        vntp_rtp_header_s h{};
        h.marker = 1;
        h.payload_type = 96;
        h.sequence = 4660;
        h.timestamp = 90000;
        h.ssrc = kSsrc;
        // The elements come out in array order as ids 3, 4 and 5 with lengths 2, 8 and 1; the
        // tshark table depends on that order.
        vntp_rtp_ext_elem_s e[3];
        vntp_rtp_ext_set_twseq(&e[0], 513);
        // With no clock offset given, the element carries just the 8-byte NTP time. The longer
        // form with an offset is covered on the reading side by the rtp_twobyte packet.
        vntp_rtp_ext_set_abs_capture_time(&e[1], kNtp, nullptr);
        // Voice activity is the top bit and the level the lower seven, so 1 and 42 give 0x80 |
        // 0x2a = 0xaa.
        vntp_rtp_ext_set_audio_level(&e[2], 1, 42);
        int n = vntp_rtp_write_header_exts(b, c, &h, e, 3);
        // The two payload bytes must be in place before the padding, which is added after the
        // length passed in. Readers have to strip the three padding bytes and return 6588.
        b[n++] = 0x65;
        b[n++] = 0x88;
        return vntp_rtp_set_padding(b, size_t(n), 3, c);
    });
}

// tshark's fields for each packet of a pcap built by text2pcap on the given UDP port.
std::vector<std::map<std::string, std::string>> dissect(const std::vector<Bytes> &pkts, int port, const char *proto,
                                                        const std::vector<std::string> &fields)
{
    vntp_test::TempDir tmp;
    std::ostringstream txt;
    for (const Bytes &p : pkts) {
        // An offset of zero tells text2pcap that a new packet starts, so the whole packet is put
        // on one line and several packets can share the file.
        txt << "0000";
        for (uint8_t c : p) txt << ' ' << hex(Bytes{c});
        txt << "\n\n";
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before text2pcap opens it.
    std::ofstream(tmp.file("in.txt")) << txt.str();
    std::string ports = std::to_string(port) + "," + std::to_string(port);
    // text2pcap wraps each packet in dummy UDP headers, and -d forces the wanted dissector for
    // that port. Repeated fields are joined with commas, so columns are separated by '|' instead.
    // The stderr redirect added when the command is run applies to tshark, the last command of the
    // chain.
    std::string cmd = std::string(VNTP_TEXT2PCAP) + " -q -u " + ports + " " + tmp.file("in.txt") + " " +
                      tmp.file("x.pcap") + " && " + VNTP_TSHARK + " -r " + tmp.file("x.pcap") + " -d udp.port==" +
                      std::to_string(port) + "," + proto + " -T fields -E separator='|' -E occurrence=a -E aggregator=','";
    for (auto &f : fields) cmd += " -e " + f;
    std::string out = vntp_test::run(cmd + " 2>/dev/null");
    std::vector<std::map<std::string, std::string>> rows;
    for (auto &l : vntp_test::lines(out)) {
        std::map<std::string, std::string> row;
        size_t pos = 0;
        for (auto &f : fields) {
            size_t e = l.find('|', pos);
            row[f] = l.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
            // The last column has no separator after it. Moving to the end of the line makes later
            // fields read as empty strings, since substr accepts a position equal to the size.
            pos = e == std::string::npos ? l.size() : e + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

using Expect = std::map<std::string, std::string>;
} // namespace

TEST(VntpRtpInterop, TsharkDissectsOurRtp)
{
    std::vector<std::string> f = {"rtp.version",        "rtp.marker",         "rtp.p_type",        "rtp.seq",
                                  "rtp.timestamp",      "rtp.ssrc",           "rtp.ext.profile",   "rtp.ext.rfc5285.id",
                                  "rtp.ext.rfc5285.len", "rtp.ext.rfc5285.data", "rtp.padding.count", "rtp.payload"};
    // The row count is asserted before rows[0] is used, so a failed tool run, which gives no rows,
    // stops the test instead of indexing an empty vector.
    auto rows = dissect({ourRtp()}, 5004, "rtp", f);
    ASSERT_EQ(rows.size(), 1u);
    Expect want = {{"rtp.version", "2"},
                   {"rtp.marker", "1"},
                   {"rtp.p_type", "96"},
                   {"rtp.seq", "4660"},
                   {"rtp.timestamp", "90000"},
                   {"rtp.ssrc", "0x11110000"},
                   {"rtp.ext.profile", "0xbede"},
                   {"rtp.ext.rfc5285.id", "3,4,5"},
                   {"rtp.ext.rfc5285.len", "2,8,1"},
                   {"rtp.ext.rfc5285.data", "0201,e1234567abcdef01,aa"},
                   {"rtp.padding.count", "3"},
                   {"rtp.payload", "6588"}};
    for (auto &[k, v] : want) EXPECT_EQ(rows[0][k], v) << k;
}

TEST(VntpRtpInterop, TsharkDissectsOurRtcp)
{
    auto ours = ourRtcp();
    // intended fields, one table per message type
    std::map<std::string, Expect> want = {
        {"sr",
         {{"rtcp.pt", "200,202"}, {"rtcp.senderssrc", "0x11110000"}, {"rtcp.timestamp.ntp.msw", "3777185127"},
          {"rtcp.timestamp.ntp.lsw", "2882400001"}, {"rtcp.timestamp.rtp", "900000"}, {"rtcp.sender.packetcount", "10"},
          {"rtcp.sender.octetcount", "20000"}, {"rtcp.ssrc.identifier", "0x11110000,0x11110000"},
          {"rtcp.ssrc.fraction", "25"}, {"rtcp.ssrc.cum_nr", "-5"}, {"rtcp.ssrc.ext_high", "65552"},
          {"rtcp.ssrc.jitter", "77"}, {"rtcp.ssrc.lsr", "305419896"}, {"rtcp.ssrc.dlsr", "65536"},
          {"rtcp.sdes.text", "vntp"}}},
        {"rr",
         {{"rtcp.pt", "201"}, {"rtcp.senderssrc", "0x52435652"}, {"rtcp.ssrc.identifier", "0x11110000"},
          {"rtcp.ssrc.fraction", "25"}, {"rtcp.ssrc.cum_nr", "-5"}, {"rtcp.ssrc.ext_high", "65552"},
          {"rtcp.ssrc.jitter", "77"}, {"rtcp.ssrc.lsr", "305419896"}, {"rtcp.ssrc.dlsr", "65536"}}},
        {"app",
         {{"rtcp.pt", "204"}, {"rtcp.ssrc.identifier", "0x52435652"}, {"rtcp.app.name", "VNTC"},
          {"rtcp.app.subtype", "0"}, {"rtcp.app.data", "564e5443fffffffffffffb2e00070014"}}},
        {"nack",
         {{"rtcp.pt", "205"}, {"rtcp.rtpfb.fmt", "1"}, {"rtcp.senderssrc", "0x00000000"},
          {"rtcp.mediassrc", "0x11110000"}, {"rtcp.rtpfb.nack_pid", "100,101,116,117,200"},
          {"rtcp.rtpfb.nack_blp", "0x8001,0x0000,0x0000"}}},
        {"pli", {{"rtcp.pt", "206"}, {"rtcp.psfb.fmt", "1"}, {"rtcp.mediassrc", "0x11110000"}}},
        {"fir",
         {{"rtcp.pt", "206"}, {"rtcp.psfb.fmt", "4"}, {"rtcp.mediassrc", "0x00000000"},
          {"rtcp.psfb.fir.fci.ssrc", "0x11110000"}, {"rtcp.psfb.fir.fci.csn", "3"}}},
        {"remb",
         {{"rtcp.pt", "206"}, {"rtcp.psfb.fmt", "15"}, {"rtcp.psfb.remb.fci.number_ssrcs", "2"},
          {"rtcp.psfb.remb.fci.br_exp", "2"}, {"rtcp.psfb.remb.fci.br_mantissa", "250000"},
          {"rtcp.psfb.remb.fci.ssrc", "0x11110000,0x22220000"}}},
        {"twcc",
         {{"rtcp.pt", "205"}, {"rtcp.rtpfb.fmt", "15"}, {"rtcp.senderssrc", "0x52435652"},
          {"rtcp.mediassrc", "0x11110000"}, {"rtcp.rtpfb.transportcc.baseseq", "10"},
          {"rtcp.rtpfb.transportcc.statuscount", "6"}, {"rtcp.rtpfb.transportcc.reftime", "1000"},
          {"rtcp.rtpfb.transportcc.pktcount", "7"},
          // 10 ms, +1 ms, +1 ms, then -8 ms as a large delta
          {"rtcp.rtpfb.transportcc.recv_delta", "0x28,0x04,0x04,0xffe0"}}},
        {"xr_rrtr",
         {{"rtcp.pt", "207"}, {"rtcp.senderssrc", "0x52435652"}, {"rtcp.xr.bt", "4"},
          {"rtcp.xr.timestamp", "Sep 11, 2019 10:05:27.671111047 UTC"}}},
        {"xr_dlrr",
         {{"rtcp.pt", "207"}, {"rtcp.senderssrc", "0x11110000"}, {"rtcp.xr.bt", "5"},
          {"rtcp.ssrc.identifier", "0x52435652"}, {"rtcp.xr.lrr", "2864434397"}, {"rtcp.xr.dlrr", "65536"}}},
    };
    {
        // the mixed list: tshark's status count and deltas against the arrival steps
        auto pk = mixedTwcc();
        Expect e = {{"rtcp.pt", "205"}, {"rtcp.rtpfb.transportcc.baseseq", "65500"},
                    {"rtcp.rtpfb.transportcc.pktcount", "200"}, {"rtcp.rtpfb.transportcc.reftime", "3"}};
        // The 16-bit cast undoes the wrap: 53 - 65500 becomes 89, and adding one counts both ends,
        // giving 90. The addition stays outside the cast so that it cannot wrap.
        e["rtcp.rtpfb.transportcc.statuscount"] = std::to_string(uint16_t(pk.back().seq - pk.front().seq) + 1);
        std::string deltas;
        // The first delta is measured from the reference time rather than from a previous packet.
        int64_t prev = 3 * 64000;
        char tmp[16];
        for (auto &p : pk) {
            // The division is exact because arrivals are whole ticks; otherwise rounding error
            // would have to be carried in prev.
            int64_t ticks = (p.arrival_us - prev) / 250;
            prev = p.arrival_us;
            // Mirrors the two wire sizes, which tshark prints with two or four digits: 4 ticks is
            // 0x04, 360 is 0x0168 and -6 is 0xfffa.
            if (ticks >= 0 && ticks <= 255)
                std::snprintf(tmp, sizeof tmp, "0x%02x", unsigned(ticks));
            else
                std::snprintf(tmp, sizeof tmp, "0x%04x", unsigned(uint16_t(int16_t(ticks))));
            deltas += (deltas.empty() ? "" : ",") + std::string(tmp);
        }
        e["rtcp.rtpfb.transportcc.recv_delta"] = deltas;
        want["twcc_mixed"] = e;
    }
    std::vector<std::string> fields;
    // One tshark run serves every packet, so the fields of the separate tables are merged without
    // duplicates. A packet that lacks a field gets an empty column, which is not compared unless
    // its own table names it.
    for (auto &[n, e] : want)
        for (auto &[k, v] : e)
            if (std::find(fields.begin(), fields.end(), k) == fields.end()) fields.push_back(k);
    fields.push_back("_ws.expert");
    std::vector<Bytes> pkts;
    for (auto &[n, b] : ours) {
        // Catches a writer that failed, and does so before the capture is built, where an empty
        // packet could upset the pairing of rows with packets.
        ASSERT_FALSE(b.empty()) << n;
        pkts.push_back(b);
    }
    auto rows = dissect(pkts, 5005, "rtcp", fields);
    ASSERT_EQ(rows.size(), ours.size());
    for (size_t i = 0; i < ours.size(); i++) {
        SCOPED_TRACE(ours[i].first);
        // Rows are matched to packets by position, tables by name. at() throws for a packet
        // without a table, so it cannot pass unchecked.
        for (auto &[k, v] : want.at(ours[i].first)) EXPECT_EQ(rows[i][k], v) << k;
        EXPECT_EQ(rows[i]["_ws.expert"], ""); // no malformed-packet or length warnings
    }
}

namespace {
// Splits "name key=value ..." on whitespace and drops the leading name. Tokens without '=' are
// ignored, a value may itself contain '=', and the last of two equal keys wins.
std::map<std::string, std::string> parseFields(const std::string &line)
{
    std::map<std::string, std::string> kv;
    std::istringstream is(line);
    std::string name, tok;
    is >> name;
    while (is >> tok) {
        size_t eq = tok.find('=');
        if (eq != std::string::npos) kv[tok.substr(0, eq)] = tok.substr(eq + 1);
    }
    return kv;
}
} // namespace

TEST(VntpRtpInterop, AiortcParsesOurPackets)
{
    vntp_test::TempDir tmp;
    std::ofstream in(tmp.file("ours.txt"));
    in << "rtp " << hex(ourRtp()) << "\n";
    // Passes on the types that have an entry in the expected table below. Adding a type here
    // without a table entry would send it but compare nothing.
    for (auto &[n, b] : ourRtcp())
        if (n == "sr" || n == "rr" || n == "nack" || n == "pli" || n == "remb") in << n << " " << hex(b) << "\n";
    // Closed by hand because the stream is still in scope when the script reads the file; buffered
    // lines could otherwise be missing.
    in.close();
    int st = 0;
    std::string out = vntp_test::run(std::string(VNTP_TEST_PYTHON) + " " + VNTP_INTEROP_SCRIPT + " read < " +
                                         tmp.file("ours.txt"),
                                     &st);
    ASSERT_EQ(st, 0) << out;
    std::map<std::string, std::map<std::string, std::string>> got;
    for (auto &l : vntp_test::lines(out))
        if (!l.empty()) got[l.substr(0, l.find(' '))] = parseFields(l);
    // SSRCs are decimal here: 1380144722 is 0x52435652, the receiver's. The number before the dot
    // is the position inside a compound packet, so the sender report is 0 and the SDES that
    // follows it is 1.
    const std::map<std::string, Expect> want = {
        {"rtp",
         {{"pt", "96"}, {"marker", "1"}, {"seq", "4660"}, {"ts", "90000"}, {"ssrc", "286326784"}, {"twseq", "513"},
          {"level", "42"}, {"vad", "1"}, {"padding", "3"}, {"payload", "6588"}}},
        {"sr",
         {{"0.type", "RtcpSrPacket"}, {"0.ssrc", "286326784"}, {"0.ntp", std::to_string(kNtp)}, {"0.rtp", "900000"},
          {"0.packets", "10"}, {"0.octets", "20000"}, {"0.rb.lost", "-5"}, {"0.rb.fraction", "25"},
          {"0.rb.high", "65552"}, {"0.rb.jitter", "77"}, {"0.rb.lsr", "305419896"}, {"0.rb.dlsr", "65536"},
          {"1.type", "RtcpSdesPacket"}, {"1.ssrc", "286326784"}, {"1.item1", "vntp"}}},
        {"rr", {{"0.type", "RtcpRrPacket"}, {"0.ssrc", "1380144722"}, {"0.rb.ssrc", "286326784"}, {"0.rb.lost", "-5"}}},
        {"nack", {{"0.fmt", "1"}, {"0.ssrc", "0"}, {"0.media", "286326784"}, {"0.lost", "100,101,116,117,200"}}},
        {"pli", {{"0.type", "RtcpPsfbPacket"}, {"0.fmt", "1"}, {"0.media", "286326784"}}},
        {"remb", {{"0.fmt", "15"}, {"0.bitrate", "1000000"}, {"0.ssrcs", "286326784,572653568"}}},
    };
    for (auto &[n, e] : want) {
        SCOPED_TRACE(n);
        // Needed because got[n] would quietly create an empty entry for a packet the script did
        // not report; this names the missing packet instead.
        ASSERT_TRUE(got.count(n));
        for (auto &[k, v] : e) EXPECT_EQ(got[n][k], v) << k;
    }
}

TEST(VntpRtpInterop, IndependentWritersParseToTheSameFields)
{
    int st = 0;
    std::string out = vntp_test::run(std::string(VNTP_TEST_PYTHON) + " " + VNTP_INTEROP_SCRIPT + " write", &st);
    ASSERT_EQ(st, 0) << out;
    std::map<std::string, Bytes> pk;
    for (auto &l : vntp_test::lines(out)) {
        size_t sp = l.find(' ');
        if (sp != std::string::npos) pk[l.substr(0, sp)] = unhex(l.substr(sp + 1));
    }
    // One for each name looked up below. pk[...] inserts an empty packet for an unknown name, so
    // the count catches missing output before the parsers run.
    ASSERT_EQ(pk.size(), 14u);

    vntp_rtp_header_s h;
    size_t off = 0, len = 0;
    const Bytes &one = pk["rtp_onebyte"];
    ASSERT_GT(vntp_rtp_parse(one.data(), one.size(), &h, &off, &len), 0);
    EXPECT_EQ(h.marker, 1u);
    EXPECT_EQ(h.payload_type, 96);
    EXPECT_EQ(h.sequence, 4660);
    EXPECT_EQ(h.timestamp, 90000u);
    EXPECT_EQ(h.ssrc, kSsrc);
    EXPECT_TRUE(h.has_twseq);
    EXPECT_EQ(h.twseq, 513);
    EXPECT_TRUE(h.has_audio_level);
    EXPECT_EQ(h.voice_activity, 1u);
    EXPECT_EQ(h.audio_level, 42);
    EXPECT_EQ(h.padding_len, 4);
    // off and len mark the payload alone, so neither the extensions before it nor the four padding
    // bytes after it may show up here.
    EXPECT_EQ(Bytes(one.begin() + long(off), one.begin() + long(off + len)), (Bytes{0x65, 0x88}));

    const Bytes &two = pk["rtp_twobyte"];
    ASSERT_GT(vntp_rtp_parse(two.data(), two.size(), &h, &off, &len), 0);
    EXPECT_EQ(h.payload_type, 97);
    EXPECT_TRUE(h.has_abs_capture_time);
    EXPECT_TRUE(h.has_capture_clock_offset);
    // Each byte of the two 8-byte values is different, so a wrong byte order or a mix-up of time
    // and offset gives a mismatch.
    EXPECT_EQ(h.abs_capture_ntp, 0x0102030405060708ull);
    EXPECT_EQ(h.capture_clock_offset, 0x090A0B0C0D0E0F10ull);
    EXPECT_EQ(Bytes(two.begin() + long(off), two.begin() + long(off + len)), (Bytes{0x40, 0x01}));

    const Bytes &sc = pk["rtp_scapy"];
    ASSERT_GT(vntp_rtp_parse(sc.data(), sc.size(), &h, &off, &len), 0);
    // Sequence and timestamp are at their maximum here, which would expose a sign extension or a
    // narrowing in the reader.
    EXPECT_EQ(h.sequence, 65535);
    EXPECT_EQ(h.timestamp, 0xFFFFFFFFu);
    EXPECT_EQ(h.twseq, 0xABCD);
    EXPECT_EQ(len, 1u);

    for (const char *name : {"sr", "sr_scapy"}) {
        SCOPED_TRACE(name);
        vntp_rtcp_sr_s sr;
        vntp_rtcp_rb_s rb[2];
        // The result is a length in bytes: 8 for the header and SSRC, 20 of sender information and
        // 24 for the one report block. The RR, NACK and DLRR readers below are checked against the
        // number of items instead.
        ASSERT_EQ(vntp_rtcp_parse_sr(pk[name].data(), pk[name].size(), &sr, rb, 2), 52);
        EXPECT_EQ(sr.ssrc, kSsrc);
        EXPECT_EQ(sr.ntp, kNtp);
        EXPECT_EQ(sr.rtp_ts, 900000u);
        EXPECT_EQ(sr.packet_count, 10u);
        EXPECT_EQ(sr.octet_count, 20000u);
        EXPECT_EQ(rb[0].ssrc, kSsrc);
        EXPECT_EQ(rb[0].fraction_lost, 25);
        EXPECT_EQ(rb[0].cumulative_lost, -5);
        EXPECT_EQ(rb[0].ext_highest_seq, 0x10010u);
        EXPECT_EQ(rb[0].jitter, 77u);
        EXPECT_EQ(rb[0].lsr, 0x12345678u);
        EXPECT_EQ(rb[0].dlsr, 65536u);
    }
    uint32_t s = 0, m = 0;
    vntp_rtcp_rb_s rb[1];
    ASSERT_EQ(vntp_rtcp_parse_rr(pk["rr"].data(), pk["rr"].size(), &s, rb, 1), 1);
    EXPECT_EQ(s, VNTP_RTCP_RECEIVER_SSRC);
    EXPECT_EQ(rb[0].cumulative_lost, -5);

    uint16_t seqs[32];
    // Five sequence numbers must come back although they travel as PIDs and mask bits; 32 is the
    // room in seqs.
    ASSERT_EQ(vntp_rtcp_parse_nack(pk["nack"].data(), pk["nack"].size(), &s, &m, seqs, 32), 5);
    EXPECT_EQ(m, kSsrc);
    EXPECT_EQ(std::vector<uint16_t>(seqs, seqs + 5), (std::vector<uint16_t>{100, 101, 116, 117, 200}));
    EXPECT_EQ(vntp_rtcp_parse_pli(pk["pli"].data(), pk["pli"].size(), &s, &m), 0);
    EXPECT_EQ(m, kSsrc);

    uint64_t bps = 0;
    uint32_t ss[4], n = 0;
    ASSERT_EQ(vntp_rtcp_parse_remb(pk["remb"].data(), pk["remb"].size(), &s, &bps, ss, &n, 4), 0);
    EXPECT_EQ(bps, 1000000u);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(ss[1], 0x22220000u);

    uint8_t csn = 0;
    ASSERT_EQ(vntp_rtcp_parse_fir(pk["fir"].data(), pk["fir"].size(), &s, &m, &csn), 0);
    EXPECT_EQ(m, kSsrc);
    EXPECT_EQ(csn, 3);

    int64_t corr = 0;
    uint16_t delay = 0, samples = 0;
    // Delay comes before samples in the argument list, the same order as in the writer. Both are
    // uint16_t, so swapping them would compile; the different values 20 and 7 reveal it.
    ASSERT_EQ(vntp_rtcp_parse_app_clk(pk["app"].data(), pk["app"].size(), &corr, &delay, &samples), 1);
    EXPECT_EQ(corr, -1234);
    EXPECT_EQ(samples, 7);
    EXPECT_EQ(delay, 20);

    uint64_t ntp = 0;
    ASSERT_EQ(vntp_rtcp_parse_rrtr(pk["xr_rrtr"].data(), pk["xr_rrtr"].size(), &s, &ntp), 0);
    EXPECT_EQ(s, VNTP_RTCP_RECEIVER_SSRC);
    EXPECT_EQ(ntp, kNtp);
    vntp_xr_dlrr_item_s it[2];
    ASSERT_EQ(vntp_rtcp_parse_dlrr(pk["xr_dlrr"].data(), pk["xr_dlrr"].size(), &s, it, 2), 1);
    EXPECT_EQ(it[0].ssrc, VNTP_RTCP_RECEIVER_SSRC);
    EXPECT_EQ(it[0].lrr, 0xAABBCCDDu);
    EXPECT_EQ(it[0].dlrr, 65536u);

    vntp_twcc_status_s st2[16];
    uint16_t base = 0;
    uint8_t fb = 0;
    int64_t ref = 0;
    // The result counts statuses, lost packets included: nine here, of which eight were received.
    ASSERT_EQ(vntp_rtcp_parse_twcc(pk["twcc"].data(), pk["twcc"].size(), &s, &m, &base, &fb, &ref, st2, 16), 9);
    EXPECT_EQ(base, 100);
    EXPECT_EQ(fb, 9);
    // The reference time is given in microseconds, so five 64 ms units read as 320000.
    EXPECT_EQ(ref, 5 * 64000);
    const int rec[9] = {1, 1, 0, 1, 1, 1, 1, 1, 1};
    // The lost packet at index 2 must read 0. From index 3 the values rise by 500, 750, 1000, 1250
    // and 1500 µs, and negative ones check that the sign is kept.
    const int64_t at[9] = {1000, -1000, 0, -750, -250, 500, 1500, 2750, 4250};
    for (int i = 0; i < 9; i++) {
        // A lost packet gets its sequence number too, so index 2 must read 102.
        EXPECT_EQ(st2[i].seq, 100 + i);
        EXPECT_EQ(int(st2[i].received), rec[i]) << i;
        EXPECT_EQ(st2[i].delta_us, at[i]) << i;
    }
}

// NACK bit order: losses that are not symmetric inside the 16-bit mask (bit i is PID + i + 1),
// written by us and read by tshark and aiortc, and written by aiortc and read by us.
TEST(VntpRtpInterop, NackBitmaskOrderAgreesWithTsharkAndAiortc)
{
    struct Case {
        std::vector<uint16_t> lost;
        std::vector<std::pair<uint16_t, uint16_t>> fci; // PID, BLP on the wire
    };
    // In the first case 1001 and 1003 are bits 0 and 2, so 0x0005; read backwards it would be
    // 0xa000. In the second, 502 and 516 are bits 1 and 15, 517 is out of reach and starts a pair,
    // and 520 is its bit 2. A mask such as 0x8001 reads the same both ways and would not show a
    // reversed order.
    const std::vector<Case> cases = {
        {{1000, 1001, 1003}, {{1000, 0x0005}}},
        {{500, 502, 516, 517, 520}, {{500, 0x8002}, {517, 0x0004}}},
    };
    // The comma list without spaces serves three purposes: an argument for the script, tshark's
    // joined PID column and aiortc's "lost" value.
    auto joined = [](const std::vector<uint16_t> &v) {
        std::string s;
        for (uint16_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
        return s;
    };
    auto blps = [](const Case &c) {
        std::string s;
        char tmp[8];
        for (auto &[pid, blp] : c.fci) {
            std::snprintf(tmp, sizeof tmp, "0x%04x", unsigned(blp));
            s += (s.empty() ? "" : ",") + std::string(tmp);
        }
        return s;
    };

    // Ours, from both writers.
    std::vector<Bytes> ours;
    for (const Case &c : cases) {
        // The lambda may capture the case by reference because written() calls it before
        // returning.
        ours.push_back(written([&](uint8_t *b, size_t cap) {
            return vntp_rtcp_write_nack(b, cap, 0, kSsrc, c.lost.data(), c.lost.size());
        }));
        Bytes frag;
        // The callback replaces the contents of frag on each call, so a second fragment would
        // overwrite the first. Requiring exactly one packet makes that harmless. The lambda
        // captures nothing, as a plain function pointer cannot, and reaches frag through the
        // context pointer.
        int sent = vntp_rtcp_write_nack_fragmented(
            0, kSsrc, c.lost.data(), c.lost.size(), 1200,
            [](void *ctx, const uint8_t *d, size_t n) { static_cast<Bytes *>(ctx)->assign(d, d + n); }, &frag);
        ASSERT_EQ(sent, 1);
        // Each case adds two packets in a row, plain then fragmented, so i / 2 leads from a packet
        // back to its case further down.
        ours.push_back(frag);
    }

    // aiortc's, for the same loss lists.
    std::string cmd = std::string(VNTP_TEST_PYTHON) + " " + VNTP_INTEROP_SCRIPT + " nack";
    for (const Case &c : cases) cmd += " " + joined(c.lost);
    int st = 0;
    std::string out = vntp_test::run(cmd, &st);
    ASSERT_EQ(st, 0) << out;
    std::vector<Bytes> theirs;
    for (auto &l : vntp_test::lines(out))
        if (l.find(' ') != std::string::npos) theirs.push_back(unhex(l.substr(l.find(' ') + 1)));
    // theirs is matched to cases by position, so the script has to answer once per list and in the
    // same order.
    ASSERT_EQ(theirs.size(), cases.size());

    // tshark reads all of them: the PIDs it lists (each FCI's PID, then one per set bit) and the raw masks.
    std::vector<Bytes> all = ours;
    all.insert(all.end(), theirs.begin(), theirs.end());
    auto rows = dissect(all, 5006, "rtcp", {"rtcp.rtpfb.nack_pid", "rtcp.rtpfb.nack_blp", "_ws.expert"});
    ASSERT_EQ(rows.size(), all.size());
    for (size_t i = 0; i < all.size(); i++) {
        // The first four packets are ours, two per case, then one of aiortc's per case: index 3
        // belongs to case 1, and index 5 gives 5 - 4 = 1 as well.
        const Case &c = cases[i < ours.size() ? i / 2 : i - ours.size()];
        SCOPED_TRACE(i < ours.size() ? "ours " + std::to_string(i) : "aiortc " + std::to_string(i - ours.size()));
        EXPECT_EQ(rows[i]["rtcp.rtpfb.nack_pid"], joined(c.lost));
        EXPECT_EQ(rows[i]["rtcp.rtpfb.nack_blp"], blps(c));
        EXPECT_EQ(rows[i]["_ws.expert"], "");
    }

    // aiortc reads ours.
    vntp_test::TempDir tmp;
    {
        // The inner block ends the stream's life, so the file is complete before the script reads
        // it.
        std::ofstream in(tmp.file("nack.txt"));
        // The index makes the names distinct. Results are stored by name, and equal names would
        // leave just the last one.
        for (size_t i = 0; i < ours.size(); i++) in << "nack" << i << " " << hex(ours[i]) << "\n";
    }
    out = vntp_test::run(std::string(VNTP_TEST_PYTHON) + " " + VNTP_INTEROP_SCRIPT + " read < " + tmp.file("nack.txt"),
                         &st);
    ASSERT_EQ(st, 0) << out;
    std::map<std::string, std::map<std::string, std::string>> got;
    for (auto &l : vntp_test::lines(out))
        if (!l.empty()) got[l.substr(0, l.find(' '))] = parseFields(l);
    for (size_t i = 0; i < ours.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got["nack" + std::to_string(i)]["0.lost"], joined(cases[i / 2].lost));
    }

    // We read aiortc's: its wire masks are the ones named above, and the losses come back in order.
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(i);
        const Bytes &p = theirs[i];
        // Twelve bytes of header and the two SSRCs, then four per pair, so 16 and 20 bytes here.
        // The check must come first, as the loop below indexes the raw bytes.
        ASSERT_EQ(p.size(), 12 + 4 * cases[i].fci.size());
        for (size_t k = 0; k < cases[i].fci.size(); k++) {
            // Both halves of a pair are big-endian, the PID in bytes 0 and 1 and the mask in bytes
            // 2 and 3.
            EXPECT_EQ((p[12 + 4 * k] << 8) | p[13 + 4 * k], cases[i].fci[k].first);
            EXPECT_EQ((p[14 + 4 * k] << 8) | p[15 + 4 * k], cases[i].fci[k].second);
        }
        uint16_t seqs[64];
        // Preset to values other than the expected 0 and kSsrc, so the checks at the end fail if
        // the reader leaves them untouched.
        uint32_t s = 1, m = 0;
        int n = vntp_rtcp_parse_nack(p.data(), p.size(), &s, &m, seqs, 64);
        // Has to stop the test on a mismatch, because a negative n would make seqs + n an invalid
        // end for the vector below.
        ASSERT_EQ(n, int(cases[i].lost.size()));
        EXPECT_EQ(std::vector<uint16_t>(seqs, seqs + n), cases[i].lost);
        EXPECT_EQ(s, 0u);
        EXPECT_EQ(m, kSsrc);
    }
}
