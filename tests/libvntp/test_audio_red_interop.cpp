// Audio RED against outside readers and writers: tshark's RFC 2198 dissector shows the block
// headers we write, GStreamer's rtpreddec reads our RED and our splitter reads rtpredenc's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include "send/vntp_audio_red.h"
}

#include "fec_test_util.h"

using fec_test::Bytes;
using fec_test::get16;

namespace {

// The command strings below spell these numbers out again (rtp.pt==100, payload=98, pt=100), so a
// change here must be made there too.
constexpr uint8_t kRedPt = 100, kAacPt = 98;

// Length and fill byte both follow from i, so a swapped or cut frame fails the comparison: frame 1
// is 61 bytes of 0x11. Lengths repeat every seven frames, the fill does not within these tests.
Bytes audioFrame(int i) { return Bytes(size_t(60 + i % 7), uint8_t(0x10 + i)); }

// RTP packets of RED payloads for frames 0..n-1 (1024 units apart), redundancy 1 or more.
std::vector<Bytes> ourRed(int n, uint32_t redundancy)
{
    // One encoder serves the whole run, since the redundancy in packet i comes from the frames
    // encoded before it; packet 0 therefore carries none.
    vntp_ared_enc_s e;
    EXPECT_EQ(vntp_ared_enc_init(&e, kRedPt, redundancy, 1000), 0);
    std::vector<Bytes> out;
    for (int i = 0; i < n; ++i) {
        Bytes f = audioFrame(i);
        Bytes red(1500);
        size_t len = 0;
        int pass = 0;
        EXPECT_EQ(vntp_ared_encode(&e, kAacPt, uint32_t(i * 1024), f.data(), uint32_t(f.size()), 1, red.data(),
                                   red.size(), &len, &pass),
                  0);
        // The sequence number is 100 + i and the timestamp equals the one given to the encoder, so
        // a reader can work the frame index back out of either.
        Bytes p = fec_test::rtp(uint16_t(100 + i), uint32_t(i * 1024), 0x22220000, 0, kRedPt, true);
        p.insert(p.end(), red.begin(), red.begin() + long(len));
        out.push_back(p);
    }
    return out;
}

// One text2pcap input line: offset 0000, which starts a packet, then each byte as two hex digits.
std::string hexline(const Bytes &p)
{
    std::ostringstream s;
    s << "0000";
    for (uint8_t c : p) {
        static const char *d = "0123456789abcdef";
        s << ' ' << d[c >> 4] << d[c & 15];
    }
    return s.str();
}

}  // namespace

TEST(VntpAudioRedInterop, TsharkShowsOurBlockHeaders)
{
    // Packet 2 is the first with two earlier frames to carry.
    std::vector<Bytes> pkts = ourRed(3, 2);
    vntp_test::TempDir tmp;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // text2pcap opens it.
    std::ofstream(tmp.file("in.txt")) << hexline(pkts[2]) << "\n\n";
    // text2pcap wraps the bytes in dummy UDP on port 5004; the -d options then make tshark decode
    // that port as RTP and payload type 100 as RFC 2198.
    std::string cmd = std::string(VNTP_TEXT2PCAP) + " -q -u 5004,5004 " + tmp.file("in.txt") + " " +
                      tmp.file("x.pcap") + " && " + VNTP_TSHARK + " -r " + tmp.file("x.pcap") +
                      " -d udp.port==5004,rtp -d rtp.pt==100,rtp_rfc2198 -T fields -E occurrence=a -E aggregator=','"
                      " -e rtp.follow -e rtp.timestamp-offset -e rtp.block-length 2>/dev/null";
    // The follow bit prints three times but offset and length only twice, because the final header
    // is a single byte without them.
    std::string out = vntp_test::run(cmd);
    // two redundant headers (frames 0 and 1, 2048 and 1024 units back), then the final header
    EXPECT_EQ(out, "1,1,0\t2048,1024\t60,61\n") << out;
}

TEST(VntpAudioRedInterop, GstreamerReadsOurRed)
{
    std::vector<Bytes> pkts = ourRed(10, 1);
    pkts.erase(pkts.begin() + 5);  // frame 5 survives only as the redundancy of packet 6
    vntp_test::TempDir tmp;
    fec_test::writeCapture(tmp.file("red.rtp"), pkts);
    std::string cmd = "gst-launch-1.0 -q filesrc location='" + tmp.file("red.rtp") +
                      "' ! application/x-rtp-stream ! rtpstreamdepay ! "
                      "'application/x-rtp,media=audio,clock-rate=48000,encoding-name=MP4A-LATM,payload=100' ! "
                      "rtpreddec pt=100 ! rtpstreampay ! filesink location='" +
                      tmp.file("out.rtp") + "' 2>&1";
    int st = 0;
    std::string log = vntp_test::run(cmd, &st);
    ASSERT_EQ(st, 0) << log;
    std::vector<Bytes> out = fec_test::readCapture(tmp.file("out.rtp"));
    // Nine packets went in, so the tenth has to be frame 5 rebuilt from redundancy.
    ASSERT_EQ(out.size(), 10u);
    for (const Bytes &p : out) {
        int i = get16(&p[2]) - 100;
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 10);
        EXPECT_EQ(p[1] & 0x7F, kAacPt);
        // For the rebuilt frame this checks the block offset: packet 6 has 6144, less 1024 gives
        // 5120.
        EXPECT_EQ(fec_test::get32(&p[4]), uint32_t(i * 1024));
        EXPECT_EQ(Bytes(p.begin() + 12, p.end()), audioFrame(i)) << i;
    }
}

TEST(VntpAudioRedInterop, OurSplitterReadsGstreamerRed)
{
    std::vector<Bytes> plain;
    for (int i = 0; i < 10; ++i) {
        Bytes p = fec_test::rtp(uint16_t(500 + i), uint32_t(i * 1024), 0x22220000, 0, kAacPt, true);
        Bytes f = audioFrame(i);
        p.insert(p.end(), f.begin(), f.end());
        plain.push_back(p);
    }
    vntp_test::TempDir tmp;
    fec_test::writeCapture(tmp.file("in.rtp"), plain);
    // With distance=1 each packet repeats the frame just before it.
    std::string cmd = "gst-launch-1.0 -q filesrc location='" + tmp.file("in.rtp") +
                      "' ! application/x-rtp-stream ! rtpstreamdepay ! "
                      "'application/x-rtp,media=audio,clock-rate=48000,encoding-name=MP4A-LATM,payload=98' ! "
                      "rtpredenc pt=100 distance=1 ! rtpstreampay ! filesink location='" +
                      tmp.file("red.rtp") + "' 2>&1";
    int st = 0;
    std::string log = vntp_test::run(cmd, &st);
    ASSERT_EQ(st, 0) << log;
    std::vector<Bytes> red = fec_test::readCapture(tmp.file("red.rtp"));
    ASSERT_EQ(red.size(), 10u);
    int with_redundancy = 0;
    for (size_t k = 0; k < red.size(); ++k) {
        const Bytes &p = red[k];
        ASSERT_EQ(p[1] & 0x7F, kRedPt);
        uint32_t ts = fec_test::get32(&p[4]);
        int i = int(ts / 1024);
        vntp_red_block_s items[32];
        int trunc = 0;
        // The splitter takes the RED payload alone, so the 12-byte RTP header is skipped.
        int n = vntp_ared_split(p.data() + 12, p.size() - 12, ts, items, 32, &trunc);
        ASSERT_GE(n, 1);
        EXPECT_EQ(trunc, 0);
        // A result of n means no block was dropped for its payload type, so the items below are
        // still as split.
        EXPECT_EQ(vntp_ared_check_payloads(items, n, kRedPt), n);
        // The primary frame comes last in the packet but first in items.
        EXPECT_EQ(Bytes(items[0].data, items[0].data + items[0].len), audioFrame(i));
        EXPECT_EQ(items[0].level, 0u);
        if (n > 1) {
            ++with_redundancy;
            EXPECT_EQ(items[1].level, 1u);
            EXPECT_EQ(items[1].timestamp, ts - 1024);
            EXPECT_EQ(Bytes(items[1].data, items[1].data + items[1].len), audioFrame(i - 1));
        }
    }
    // Packet 0 has no predecessor, so nine at most can carry redundancy; without this check a run
    // with none would pass.
    EXPECT_GE(with_redundancy, 8);
}
