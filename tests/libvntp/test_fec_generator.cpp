// FEC generator, FlexFEC sender and the two FEC receivers, unit cases and a packetized H.264
// stream with losses.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

extern "C" {
#include "fec/vntp_fec_generator.h"
#include "fec/vntp_fec_receiver.h"
#include "rtp/vntp_rtp.h"
}

#include "fec_test_util.h"

using fec_test::Bytes;
using fec_test::get16;
using fec_test::get32;
using fec_test::rtp;

namespace {

// The two must differ: both the FlexFEC sender and the receiver refuse to start with equal SSRCs.
constexpr uint32_t kMediaSsrc = 0x11110000, kFecSsrc = 0x33330000;

vntp_fec_params_s params(uint32_t rate, int frames) { return vntp_fec_params_s{rate, frames, 0}; }

// The fixture stream re-sent with a transport-wide sequence extension (a mutable field) on
// every packet, as a sender puts it on the wire.
std::vector<Bytes> h264WithTwseq()
{
    std::vector<Bytes> out;
    uint16_t tw = 40000;
    for (const Bytes &p : fec_test::readCapture(vntp_test::fixture("gst_h264.rtp"))) {
        vntp_rtp_header_s h;
        size_t off = 0, len = 0;
        if (vntp_rtp_parse(p.data(), p.size(), &h, &off, &len) < 0) continue;
        h.ssrc = kMediaSsrc;
        h.has_twseq = 1;
        h.twseq = tw++;
        Bytes q(1500);
        int hl = vntp_rtp_write_header(q.data(), q.size(), &h);
        // The rewritten header can make a packet longer. Those above 1460 bytes are left out,
        // because the FlexFEC sender does not take them and they would go unprotected.
        if (hl < 0 || size_t(hl) + len > 1460) continue;
        memcpy(&q[size_t(hl)], &p[off], len);
        q.resize(size_t(hl) + len);
        out.push_back(q);
    }
    return out;
}

// Works on a copy, so the packet as sent keeps its extension values. FEC is computed over this
// form, and so a recovered packet has this form too.
Bytes zeroed(const Bytes &p)
{
    Bytes z = p;
    vntp_rtp_zero_mutable_exts(z.data(), z.size());
    return z;
}

// Callback target for both receivers; the user pointer must be a Recovered. Packets are keyed by
// sequence number, so a second delivery of the same packet overwrites the first and does not show
// in the map size.
struct Recovered {
    std::map<uint16_t, Bytes> pkts;
    static void flex(void *u, const uint8_t *p, size_t n, uint32_t, uint32_t)
    {
        static_cast<Recovered *>(u)->pkts[get16(p + 2)] = Bytes(p, p + n);
    }
    static void ulp(void *u, const uint8_t *p, size_t n) { flex(u, p, n, 0, 0); }
};

// One protected group: its media packets and the FEC packets sent after them.
struct Group {
    std::vector<Bytes> media;
    std::vector<Bytes> fec;
};

// Runs the stream through a FlexFEC sender and cuts it into groups. Media goes into the open
// group, the last one in the vector; as soon as the sender reports FEC packets they are fetched
// into that group and a new one is opened.
std::vector<Group> flexfecGroups(const std::vector<Bytes> &stream, uint32_t rate)
{
    vntp_flexfec_sender_s s;
    vntp_flexfec_cfg_s cfg{110, kFecSsrc, kMediaSsrc, 1, 100, 5000, 7};
    EXPECT_EQ(vntp_flexfec_sender_init(&s, &cfg), 0);
    vntp_fec_params_s p = params(rate, 1);
    vntp_flexfec_sender_set_params(&s, &p, &p);
    std::vector<Group> groups(1);
    std::vector<vntp_fec_rtp_out_s> out(48);
    int64_t now_ms = 1000;
    for (const Bytes &m : stream) {
        groups.back().media.push_back(m);
        // The sender sees the zeroed form while the group keeps the packet as sent, which is what
        // the receiver will be fed.
        Bytes z = zeroed(m);
        int n = vntp_flexfec_sender_add(&s, z.data(), z.size(), 0, (m[1] & 0x80) != 0);
        if (n > 0) {
            int got = vntp_flexfec_sender_get_fec(&s, now_ms++, out.data(), int(out.size()));
            EXPECT_EQ(got, n);
            for (int i = 0; i < got; ++i)
                groups.back().fec.emplace_back(out[size_t(i)].data, out[size_t(i)].data + out[size_t(i)].len);
            groups.emplace_back();
        }
    }
    vntp_flexfec_sender_destroy(&s);
    // The last group is empty or still waits for its FEC packets, so no loss in it could be
    // repaired. The vector starts with one group, so there is always one to remove.
    groups.pop_back();
    return groups;
}

}  // namespace

TEST(VntpFecGenerator, RateThirtyOverTenPacketsGivesOneFec)
{
    vntp_fec_gen_s g;
    vntp_ulpfec_gen_init(&g, kMediaSsrc);
    vntp_fec_params_s d = params(30, 1), k = params(30, 1);
    vntp_ulpfec_gen_set_params(&g, &d, &k);
    int n = 0;
    // The packet is a temporary that dies with the statement, so the generator cannot rely on the
    // caller's bytes later. The size is 12 header bytes plus 100 of payload, and the last argument
    // marks the end of the frame.
    for (uint16_t i = 0; i < 10; ++i) n = vntp_ulpfec_gen_add(&g, rtp(i, 900, kMediaSsrc, 100).data(), 112, 0, i == 9);
    EXPECT_EQ(n, 1);
    std::vector<vntp_fec_rtp_out_s> out(2);
    // With no room for the waiting packet the call fails but keeps the group, so the next call can
    // still fetch it.
    EXPECT_EQ(vntp_ulpfec_gen_get_fec(&g, out.data(), 0), -1);
    ASSERT_EQ(vntp_ulpfec_gen_get_fec(&g, out.data(), 2), 1);
    const uint8_t *p = out[0].data;
    EXPECT_EQ(p[1] & 0x7F, 110);
    EXPECT_EQ(get16(p + 2), 10);    // last media + 1
    EXPECT_EQ(get32(p + 4), 900u);  // last media timestamp
    EXPECT_EQ(get32(p + 8), kMediaSsrc);
    // 20 bytes ahead of the FEC payload, then the 14-byte ULPFEC header and the longest protected
    // payload.
    EXPECT_EQ(out[0].len, 20u + 14u + 100u);
    EXPECT_EQ(vntp_ulpfec_gen_get_fec(&g, out.data(), 2), 0);  // group reset after writing
}

TEST(VntpFecGenerator, HighRateHoldsSmallFrames)
{
    vntp_fec_gen_s g;
    vntp_ulpfec_gen_init(&g, kMediaSsrc);
    vntp_fec_params_s d = params(100, 3), k = params(100, 3);
    vntp_ulpfec_gen_set_params(&g, &d, &k);
    EXPECT_EQ(vntp_ulpfec_gen_add(&g, rtp(1, 0, kMediaSsrc, 50).data(), 62, 0, 1), 0);
    // At this rate the generator wants four media packets before it makes FEC. One-packet frames
    // never reach that here, so the first two are held and only the frame limit releases the
    // group.
    EXPECT_EQ(g.min_media_packets, 4);
    EXPECT_EQ(vntp_ulpfec_gen_add(&g, rtp(2, 3000, kMediaSsrc, 50).data(), 62, 0, 1), 0);
    // the third complete frame reaches max FEC frames
    EXPECT_GT(vntp_ulpfec_gen_add(&g, rtp(3, 6000, kMediaSsrc, 50).data(), 62, 0, 1), 0);
}

TEST(VntpFecGenerator, KeyPacketSwitchesToKeyParameters)
{
    vntp_fec_gen_s g;
    vntp_ulpfec_gen_init(&g, kMediaSsrc);
    vntp_fec_params_s d = params(0, 1), k = params(255, 1);
    vntp_ulpfec_gen_set_params(&g, &d, &k);
    // Only the first packet is flagged as key and it does not end the frame, yet the key
    // parameters must hold for the whole group: three packets at 255 give three FEC packets, while
    // the delta rate would give none.
    vntp_ulpfec_gen_add(&g, rtp(1, 0, kMediaSsrc, 50).data(), 62, 1, 0);
    vntp_ulpfec_gen_add(&g, rtp(2, 0, kMediaSsrc, 50).data(), 62, 0, 0);
    EXPECT_EQ(vntp_ulpfec_gen_add(&g, rtp(3, 0, kMediaSsrc, 50).data(), 62, 0, 1), 3);
    // Throws away the three waiting FEC packets and the key state. Otherwise the next packet would
    // still be protected at the key rate.
    vntp_ulpfec_gen_reset(&g);
    EXPECT_EQ(vntp_ulpfec_gen_add(&g, rtp(4, 0, kMediaSsrc, 50).data(), 62, 0, 1), 0);  // delta: rate 0
}

TEST(VntpFlexfecSender, NumberingAndRefusals)
{
    vntp_flexfec_sender_s s;
    vntp_flexfec_cfg_s bad{110, kMediaSsrc, kMediaSsrc, 0, 0, 0, 1};
    EXPECT_EQ(vntp_flexfec_sender_init(&s, &bad), -1);
    vntp_flexfec_cfg_s cfg{110, kFecSsrc, kMediaSsrc, 0, 0, 0, 12345};
    ASSERT_EQ(vntp_flexfec_sender_init(&s, &cfg), 0);
    EXPECT_GE(s.next_seq, 1);
    EXPECT_LE(s.next_seq, 0x7FFF);
    EXPECT_EQ(vntp_flexfec_sender_max_overhead(&s), 40u);
    vntp_fec_params_s p = params(255, 1);
    vntp_flexfec_sender_set_params(&s, &p, &p);
    // This and the next packet end a frame at full rate, so each would give a FEC packet if it
    // were taken. The second is one byte over the 1460-byte limit. Neither may stay in the group,
    // or the count of 1 expected in the loop would be higher.
    EXPECT_EQ(vntp_flexfec_sender_add(&s, rtp(1, 0, 0x999, 50).data(), 62, 0, 1), 0);  // other SSRC
    EXPECT_EQ(vntp_flexfec_sender_add(&s, rtp(1, 0, kMediaSsrc, 1461 - 12).data(), 1461, 0, 1), 0);
    std::vector<vntp_fec_rtp_out_s> out(4);
    std::vector<uint16_t> seqs;
    std::vector<uint32_t> tss;
    for (int grp = 0; grp < 2; ++grp) {
        ASSERT_EQ(vntp_flexfec_sender_add(&s, rtp(uint16_t(10 + grp), 0, kMediaSsrc, 60).data(), 72, 0, 1), 1);
        ASSERT_EQ(vntp_flexfec_sender_get_fec(&s, 1000 + grp, out.data(), 4), 1);
        EXPECT_EQ(out[0].data[1] & 0x7F, 110);
        EXPECT_EQ(get32(out[0].data + 8), kFecSsrc);
        seqs.push_back(get16(out[0].data + 2));
        tss.push_back(get32(out[0].data + 4));
    }
    EXPECT_EQ(uint16_t(seqs[1] - seqs[0]), 1);
    // The groups are 1 ms apart, which is 90 ticks of a 90 kHz clock.
    EXPECT_EQ(tss[1] - tss[0], 90u);
    // the largest packet the sender takes gives a 1480-byte payload with the 14-byte mask
    std::vector<Bytes> span = {rtp(100, 0, kMediaSsrc, 1448), rtp(147, 0, kMediaSsrc, 20)};
    vntp_flexfec_sender_add(&s, span[0].data(), span[0].size(), 0, 0);
    ASSERT_EQ(vntp_flexfec_sender_add(&s, span[1].data(), span[1].size(), 0, 1), 2);
    EXPECT_EQ(s.gen->fec[0].len, 1480u);
    ASSERT_EQ(vntp_flexfec_sender_get_fec(&s, 3000, out.data(), 4), 2);
    // a 1481-byte FEC payload (a longer packet given to the generator) drops the group
    Bytes big = rtp(200, 0, kMediaSsrc, 1461);
    // Handed straight to the generator, because the sender's own size check would refuse it. Being
    // alone it needs just the 20-byte header, and 20 + 1461 is 1481.
    ASSERT_EQ(vntp_ulpfec_gen_add(s.gen, big.data(), big.size(), 0, 1), 1);
    EXPECT_EQ(s.gen->fec[0].len, 1481u);
    uint16_t before = s.next_seq;
    EXPECT_EQ(vntp_flexfec_sender_get_fec(&s, 4000, out.data(), 4), -1);
    EXPECT_EQ(s.gen->fec_count, 0);
    EXPECT_EQ(s.gen->media_count, 0);
    // The dropped group used no sequence number, so the receiver sees no gap from it.
    EXPECT_EQ(s.next_seq, before);
    vntp_flexfec_sender_destroy(&s);
}

TEST(VntpFlexfecReceiver, InitAndForeignPackets)
{
    vntp_flexfec_recv_s rx;
    EXPECT_EQ(vntp_flexfec_recv_init(&rx, 5, 5, nullptr, nullptr), -1);
    Recovered r;
    ASSERT_EQ(vntp_flexfec_recv_init(&rx, kFecSsrc, kMediaSsrc, Recovered::flex, &r), 0);
    // 19 bytes of FEC payload, one less than the shortest FlexFEC header.
    Bytes fec19 = rtp(1, 0, kFecSsrc, 19, 110);
    EXPECT_EQ(vntp_flexfec_recv_on_rtp(&rx, fec19.data(), fec19.size(), 0), 0);
    EXPECT_EQ(rx.fec_packets, 0u);
    Bytes other = rtp(1, 0, 0x4444, 100);
    EXPECT_EQ(vntp_flexfec_recv_on_rtp(&rx, other.data(), other.size(), 0), 0);
    EXPECT_EQ(rx.fed, 0u);
    vntp_flexfec_recv_reset(&rx);
}

TEST(VntpFlexfecReceiver, RecoversOneLossPerGroupOfAnH264Stream)
{
    std::vector<Bytes> stream = h264WithTwseq();
    // This check and the one on the groups keep the test from passing on a missing or tiny stream.
    ASSERT_GT(stream.size(), 60u);
    std::vector<Group> groups = flexfecGroups(stream, 30);
    ASSERT_GT(groups.size(), 20u);
    vntp_flexfec_recv_s rx;
    Recovered r;
    ASSERT_EQ(vntp_flexfec_recv_init(&rx, kFecSsrc, kMediaSsrc, Recovered::flex, &r), 0);
    // A fixed seed makes every run drop the same packets.
    std::mt19937 rng(4);
    std::map<uint16_t, Bytes> dropped;
    for (const Group &g : groups) {
        ASSERT_GE(g.fec.size(), 1u);
        size_t drop = rng() % g.media.size();
        for (size_t i = 0; i < g.media.size(); ++i) {
            if (i == drop) {
                // The expected packet is the zeroed form, since that is what the FEC packets
                // protect.
                dropped[get16(&g.media[i][2])] = zeroed(g.media[i]);
                continue;
            }
            // Surviving packets go in with their extension values still set. The receiver has to
            // zero them before decoding, or the XOR would carry those values into the rebuilt
            // packet.
            vntp_flexfec_recv_on_rtp(&rx, g.media[i].data(), g.media[i].size(), 0);
        }
        for (const Bytes &f : g.fec) vntp_flexfec_recv_on_rtp(&rx, f.data(), f.size(), 0);
    }
    EXPECT_EQ(r.pkts.size(), dropped.size());
    EXPECT_EQ(r.pkts, dropped);
    // Counts deliveries on the receiver's side, which would reveal a packet recovered twice that
    // the map hides.
    EXPECT_EQ(rx.recovered, dropped.size());
    vntp_flexfec_recv_reset(&rx);
    EXPECT_EQ(rx.decoder.buffers_alive, 0);
}

TEST(VntpFlexfecReceiver, TwoLossesUnderOneFecStayLost)
{
    std::vector<Group> groups = flexfecGroups(h264WithTwseq(), 30);
    vntp_flexfec_recv_s rx;
    Recovered r;
    ASSERT_EQ(vntp_flexfec_recv_init(&rx, kFecSsrc, kMediaSsrc, Recovered::flex, &r), 0);
    std::map<uint16_t, Bytes> originals;
    size_t lost = 0;
    for (const Group &g : groups) {
        // Groups with several FEC packets or a single media packet are fed without loss, so
        // nothing can be recovered from them and the final count must stay 0.
        for (size_t i = 0; i < g.media.size(); ++i) {
            originals[get16(&g.media[i][2])] = zeroed(g.media[i]);
            // with one FEC packet per group over all its packets, dropping two loses both
            if (g.fec.size() == 1 && g.media.size() >= 2 && i < 2) {
                ++lost;
                continue;
            }
            vntp_flexfec_recv_on_rtp(&rx, g.media[i].data(), g.media[i].size(), 0);
        }
        for (const Bytes &f : g.fec) vntp_flexfec_recv_on_rtp(&rx, f.data(), f.size(), 0);
    }
    EXPECT_GT(lost, 10u);
    for (const auto &[seq, pkt] : r.pkts) EXPECT_EQ(pkt, originals[seq]) << seq;  // nothing wrong
    EXPECT_EQ(r.pkts.size(), 0u);
    vntp_flexfec_recv_reset(&rx);
}

TEST(VntpUlpfecReceiver, RecoversOneLossPerGroupOfAnH264Stream)
{
    // ULPFEC shares the media sequence space: media after a FEC packet move up by one.
    std::vector<Bytes> stream = fec_test::readCapture(vntp_test::fixture("gst_h264.rtp"));
    vntp_fec_gen_s g;
    vntp_ulpfec_gen_init(&g, kMediaSsrc);
    vntp_fec_params_s p = params(30, 1);
    vntp_ulpfec_gen_set_params(&g, &p, &p);
    std::vector<vntp_fec_rtp_out_s> out(48);
    std::vector<Group> groups(1);
    uint16_t seq = 1000;
    // Taken by value because the sequence number and SSRC are rewritten before the packet is
    // protected and stored.
    for (Bytes m : stream) {
        fec_test::put16(&m[2], seq++);
        fec_test::put32(&m[8], kMediaSsrc);
        groups.back().media.push_back(m);
        if (vntp_ulpfec_gen_add(&g, m.data(), m.size(), 0, (m[1] & 0x80) != 0) > 0) {
            int n = vntp_ulpfec_gen_get_fec(&g, out.data(), 48);
            ASSERT_GT(n, 0);
            for (int i = 0; i < n; ++i)
                groups.back().fec.emplace_back(out[size_t(i)].data, out[size_t(i)].data + out[size_t(i)].len);
            // The FEC packets take the next n numbers. If media ends at 1003 and one FEC packet
            // takes 1004, the next media packet must be 1005, or the two would collide.
            seq = uint16_t(seq + n);
            groups.emplace_back();
        }
    }
    groups.pop_back();
    vntp_ulpfec_recv_s rx;
    ASSERT_EQ(vntp_ulpfec_receiver_init(&rx, kMediaSsrc), 0);
    Recovered r;
    std::map<uint16_t, Bytes> dropped;
    std::mt19937 rng(9);
    for (const Group &gr : groups) {
        size_t drop = rng() % gr.media.size();
        for (size_t i = 0; i < gr.media.size(); ++i) {
            // Stored unchanged, unlike in the FlexFEC test, because the generator was given these
            // very bytes with nothing zeroed.
            if (i == drop) dropped[get16(&gr.media[i][2])] = gr.media[i];
            else vntp_ulpfec_receiver_on_packet(&rx, gr.media[i].data(), gr.media[i].size(), Recovered::ulp, &r);
        }
        for (const Bytes &f : gr.fec) vntp_ulpfec_receiver_on_packet(&rx, f.data(), f.size(), Recovered::ulp, &r);
    }
    EXPECT_GT(dropped.size(), 20u);
    // Comparing whole maps demands that each dropped packet came back byte for byte and that no
    // other packet was delivered.
    EXPECT_EQ(r.pkts, dropped);
    vntp_ulpfec_receiver_reset(&rx);
}
