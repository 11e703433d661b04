// ULPFEC both ways with GStreamer: our FEC packets let rtpulpfecdec restore dropped packets,
// and rtpulpfecenc's FEC packets are recovered by our receiver.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include "fec/vntp_fec_generator.h"
#include "fec/vntp_fec_receiver.h"
}

#include "fec_test_util.h"

using fec_test::Bytes;
using fec_test::get16;

namespace {

// Runs the FEC code against GStreamer in both directions, with losses placed so that one side's
// FEC packets have to repair them. The first test groups packets with our generator, drops some,
// and hands a capture plus the list of lost numbers to a GStreamer script. The second lets
// gst-launch add the FEC and feeds the thinned stream to our receiver. Both end by comparing whole
// packets, the first with sequence numbers blanked.
constexpr uint32_t kSsrc = 0x11110000;

Bytes withoutSeq(Bytes p)
{
    p[2] = p[3] = 0;
    return p;
}

// The receiver's callback: u must be the map passed along with it. Packets are stored under the
// number in their own header, so a number delivered twice leaves one entry.
void collect(void *u, const uint8_t *p, size_t n)
{
    (*static_cast<std::map<uint16_t, Bytes> *>(u))[get16(p + 2)] = Bytes(p, p + n);
}

}  // namespace

TEST(VntpFecInterop, GstreamerDecoderRestoresWhatOurFecProtects)
{
    std::vector<Bytes> stream = fec_test::readCapture(vntp_test::fixture("gst_h264.rtp"));
    ASSERT_GT(stream.size(), 60u);
    vntp_fec_gen_s g;
    vntp_ulpfec_gen_init(&g, kSsrc);
    vntp_fec_params_s p{30, 1, 0};
    vntp_ulpfec_gen_set_params(&g, &p, &p);
    std::vector<vntp_fec_rtp_out_s> out(48);
    std::vector<Bytes> sent, media;
    std::string lost;
    std::vector<Bytes> group;
    std::mt19937 rng(11);
    size_t dropped = 0;
    uint16_t seq = 2000;
    for (Bytes m : stream) {
        fec_test::put16(&m[2], seq++);
        fec_test::put32(&m[8], kSsrc);
        media.push_back(m);
        group.push_back(m);
        // A result above 0 means the group is complete and its FEC can be fetched; until then
        // packets only gather in group.
        if (vntp_ulpfec_gen_add(&g, m.data(), m.size(), 0, (m[1] & 0x80) != 0) <= 0) continue;
        int n = vntp_ulpfec_gen_get_fec(&g, out.data(), 48);
        ASSERT_GT(n, 0);
        // drop one packet of the group, but never the group's last (the decoder needs a later
        // media packet to notice the gap)
        size_t drop = group.size() > 1 ? rng() % (group.size() - 1) : group.size();
        for (size_t i = 0; i < group.size(); ++i) {
            if (i == drop) {
                lost += std::to_string(get16(&group[i][2])) + ",";
                ++dropped;
            } else {
                sent.push_back(group[i]);
            }
        }
        for (int i = 0; i < n; ++i) sent.emplace_back(out[size_t(i)].data, out[size_t(i)].data + out[size_t(i)].len);
        // Leaves room in the numbering for the FEC packets: after media 2000..2004 and n = 2, the
        // next media packet is 2007.
        seq = uint16_t(seq + n);
        group.clear();
    }
    ASSERT_GT(dropped, 10u);
    vntp_test::TempDir tmp;
    fec_test::writeCapture(tmp.file("in.rtp"), sent);
    std::string cmd = std::string(VNTP_TEST_PYTHON) + " " + VNTP_GST_ULPFEC + " " + tmp.file("in.rtp") + " " +
                      std::to_string(kSsrc) + " " + lost + " " + tmp.file("out.rtp") + " 2>&1";
    int st = 0;
    std::string log = vntp_test::run(cmd, &st);
    ASSERT_EQ(st, 0) << log;
    EXPECT_NE(log.find("recovered=" + std::to_string(dropped)), std::string::npos) << log;
    std::vector<Bytes> restored = fec_test::readCapture(tmp.file("out.rtp"));
    // A tail that never produced FEC was not put into sent, so it is taken off: 100 media packets
    // with 3 left over make 97.
    size_t expect = media.size() - (group.empty() ? 0 : group.size());
    ASSERT_EQ(restored.size(), expect);
    // recovered packets come out after their group: compare as sets, without the renumbering
    std::multiset<Bytes> got, want;
    for (size_t i = 0; i < restored.size(); ++i) {
        got.insert(withoutSeq(restored[i]));
        want.insert(withoutSeq(media[i]));
    }
    EXPECT_TRUE(got == want);
}

TEST(VntpFecInterop, OurReceiverRecoversGstreamerFec)
{
    vntp_test::TempDir tmp;
    std::string caps = "application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96";
    std::string cmd = "gst-launch-1.0 -q filesrc location='" + vntp_test::fixture("gst_h264.rtp") +
                      "' ! application/x-rtp-stream ! rtpstreamdepay ! '" + caps +
                      "' ! rtpulpfecenc pt=110 percentage=34 ! rtpstreampay ! filesink location='" +
                      tmp.file("fec.rtp") + "' 2>&1";
    int st = 0;
    std::string log = vntp_test::run(cmd, &st);
    ASSERT_EQ(st, 0) << log;
    std::vector<Bytes> pkts = fec_test::readCapture(tmp.file("fec.rtp"));
    ASSERT_GT(pkts.size(), 60u);
    uint32_t ssrc = fec_test::get32(&pkts[0][8]);
    vntp_ulpfec_recv_s rx;
    ASSERT_EQ(vntp_ulpfec_receiver_init(&rx, ssrc), 0);
    std::map<uint16_t, Bytes> recovered, dropped;
    // drop the media packet just before every FEC packet (the last one it protects)
    for (size_t i = 0; i < pkts.size(); ++i) {
        // The mask strips the marker bit, so 0xEE and 0x6E both read as payload type 110.
        bool fec = (pkts[i][1] & 0x7F) == 110;
        // With media A, B and then two FEC packets, only B is dropped: the packet before the
        // second FEC packet is itself FEC. That keeps it to one loss per run of FEC.
        bool next_fec = i + 1 < pkts.size() && (pkts[i + 1][1] & 0x7F) == 110;
        if (!fec && next_fec) {
            dropped[get16(&pkts[i][2])] = pkts[i];
            continue;
        }
        vntp_ulpfec_receiver_on_packet(&rx, pkts[i].data(), pkts[i].size(), collect, &recovered);
    }
    EXPECT_GT(dropped.size(), 10u);
    // Equal maps mean every loss came back bit for bit and the callback reported no other packet.
    EXPECT_EQ(recovered, dropped);
    vntp_ulpfec_receiver_reset(&rx);
}
