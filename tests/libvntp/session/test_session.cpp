// Sessions end to end on 127.0.0.1: a send session feeding a receive session, the host frame
// API, the link watchdog and the peer lock. FFmpeg and ffprobe are the oracles for the media.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../vntp_tools.h"
#include "VnSimVntpSender.h"
#include "pcm_decoder.h"
#include "relay_socket.h"

#include "../recv_pipeline.h"

extern "C" {
#include "core/vntp_session.h"
#include "recv/vntp_audio_nack.h"
#include "rtp/vntp_rtcp.h"
#include "rtp/vntp_rtp.h"
}

using namespace vntp_test;

namespace {

bool waitFor(const std::function<bool()> &pred, int timeout_ms = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

vntp_session_counters_s counters(vntp_session_s *s)
{
    vntp_session_counters_s c;
    vntp_session_get_counters(s, &c);
    return c;
}

// Library log lines from the last call of capturedLog() on. The record is never freed: a session
// thread may still be inside the callback when a test ends.
struct LogCapture {
    std::mutex mu;
    std::string all;
    void clear()
    {
        std::lock_guard<std::mutex> g(mu);
        all.clear();
    }
    bool has(const std::string &s)
    {
        std::lock_guard<std::mutex> g(mu);
        return all.find(s) != std::string::npos;
    }
    std::string text()
    {
        std::lock_guard<std::mutex> g(mu);
        return all;
    }
};

LogCapture &capturedLog()
{
    static LogCapture *c = new LogCapture;
    vntp_log_cfg_s cfg{};
    cfg.struct_size = sizeof cfg;
    cfg.cb = [](void *u, int32_t, const char *m) {
        auto *self = static_cast<LogCapture *>(u);
        std::lock_guard<std::mutex> g(self->mu);
        self->all += std::string(m) + "\n";
    };
    cfg.user = c;
    cfg.level = 3;
    vntp_set_log_callback(&cfg);  // again: another test may have replaced it
    c->clear();
    return *c;
}

vntp_config_s recvConfig()
{
    vntp_config_s c;
    vntp_config_default(&c);
    c.role = 1;
    strcpy(c.local_ip, "127.0.0.1");
    c.local_port = 0;
    return c;
}

vntp_config_s sendConfig(uint16_t port)
{
    vntp_config_s c;
    vntp_config_default(&c);
    c.role = 0;
    strcpy(c.remote_ip, "127.0.0.1");
    c.remote_port = port;
    return c;
}

// For fixtures handed in faster than real time: congestion control starts high and never goes
// below 20 Mbit/s, so the pacer (2.5 times the target) always outruns the burst.
vntp_config_s fastSendConfig(uint16_t port)
{
    vntp_config_s c = sendConfig(port);
    c.encoder_min_bps = 20000000;
    c.bwe_start_bps = 60000000;
    c.bwe_max = 100000000;
    return c;
}

// A 440 Hz AAC (ADTS) tone of the given seconds in dir; empty when FFmpeg fails.
std::string toneAac(const TempDir &dir, const std::string &name, int seconds)
{
    const std::string aac = dir.file(name);
    int st = 0;
    run(std::string(VNTP_FFMPEG) + " -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
            std::to_string(seconds) + " -c:a aac -f adts '" + aac + "'",
        &st);
    return st == 0 ? aac : std::string();
}

struct Unit {
    size_t pos, size;
    bool key;
};

// Access units of an elementary stream as FFmpeg's parser splits them.
std::vector<Unit> probeUnits(const std::string &path)
{
    std::string out =
        run(std::string(VNTP_FFPROBE) + " -v error -show_entries packet=pos,size,flags -of csv=p=0 '" + path + "'");
    std::vector<Unit> units;
    for (const auto &l : lines(out)) {
        if (l.empty()) continue;
        std::stringstream ss(l);
        std::string size, pos, flags;
        std::getline(ss, size, ',');
        std::getline(ss, pos, ',');
        std::getline(ss, flags, ',');
        units.push_back({size_t(std::stoull(pos)), size_t(std::stoull(size)), flags.find('K') != std::string::npos});
    }
    return units;
}

std::vector<std::string> framemd5(const std::string &path, const std::string &fmt)
{
    std::string out = run(std::string(VNTP_FFMPEG) + " -v error -f " + fmt + " -i '" + path + "' -f framemd5 -");
    std::vector<std::string> md5s;
    for (const auto &l : lines(out)) {
        if (l.empty() || l[0] == '#') continue;
        md5s.push_back(l.substr(l.rfind(',') + 1));
    }
    return md5s;
}

struct Pair {
    vntp_session_s *rx = nullptr, *tx = nullptr;
    uint16_t port = 0;
    explicit Pair(vntp_config_s rc = recvConfig())
    {
        rx = vntp_session_create(&rc);
        if (!rx) return;
        vntp_session_local_port(rx, &port);
        vntp_config_s sc = fastSendConfig(port);
        tx = vntp_session_create(&sc);
    }
    ~Pair()
    {
        vntp_session_destroy(tx);
        vntp_session_destroy(rx);
    }
};

// A relay between the two sessions on 127.0.0.1: seeded loss on the media direction and on
// the feedback direction, reordering (a held packet goes out after its successor) and, when
// set, a one-way delay with jitter in both directions. It counts the sequence numbers that the
// video NACKs it passes to the sender name.
struct Relay {
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        bool back;
        std::vector<uint8_t> bytes;
    };
    std::vector<Delayed> queue;
    std::atomic<int> delay_ms{0}, jitter_ms{0};
    std::atomic<uint32_t> nack_ssrc{0}, audio_ssrc{0};
    std::atomic<uint64_t> nack_seqs{0}, dropped_audio{0};
    std::mutex seq_mu;
    std::set<uint16_t> audio_seqs_dropped;  // distinct numbers: a resend can be dropped too
    // Set: an audio packet is dropped at most once, its resend always passes.
    std::atomic<bool> audio_drop_once{false};
    bool resendOfDroppedAudio(const uint8_t *d)
    {
        if (!audio_drop_once || !audio_ssrc) return false;
        uint32_t ssrc = uint32_t(d[8]) << 24 | uint32_t(d[9]) << 16 | uint32_t(d[10]) << 8 | d[11];
        if (ssrc != audio_ssrc) return false;
        std::lock_guard<std::mutex> g(seq_mu);
        return audio_seqs_dropped.count(uint16_t(d[2] << 8 | d[3])) != 0;
    }
    size_t distinctAudioDrops()
    {
        std::lock_guard<std::mutex> g(seq_mu);
        return audio_seqs_dropped.size();
    }
    int a = -1, b = -1;  // a faces the sender, b faces the receiver
    uint16_t a_port = 0, rx_port = 0;
    sockaddr_in sender{};
    bool have_sender = false;
    std::atomic<bool> stop{false}, lossy{true};
    std::atomic<uint64_t> dropped{0}, reordered{0}, policed{0};
    std::atomic<int64_t> cap_bps{0};  // media-direction policer, 0 = none
    // Damage to the video stream (nack_ssrc) on its way, in percent of its packets or frames: a
    // flipped payload bit and a frame stamped minutes ahead, or one of the sequence number's ten
    // low bits set. It counts the video packets it passes.
    std::atomic<int> corrupt_pct{0}, flip_seq_pct{0};
    std::atomic<uint64_t> video_passed{0};
    // Set: from now on both streams' timestamps (packets and sender reports) run this many
    // seconds ahead, as a camera whose clock stepped.
    std::atomic<uint32_t> ahead_s{0};
    void stampAhead(uint8_t *d, size_t n)
    {
        const uint32_t s = ahead_s.load();
        if (!s || n < 12) return;
        auto be32 = [](const uint8_t *p) {
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        auto put32 = [](uint8_t *p, uint32_t v) {
            p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
        };
        const bool sr = d[1] == 200 && n >= 20;
        const uint32_t ssrc = be32(sr ? d + 4 : d + 8);
        uint32_t rate = ssrc == nack_ssrc ? 90000u : ssrc == audio_ssrc ? 48000u : 0u;
        if (!rate) return;
        if (sr) put32(d + 16, be32(d + 16) + s * rate);
        else if (((d[1] >> 5) & 3) != 2) put32(d + 4, be32(d + 4) + s * rate);
    }
    uint32_t damage_x = 0x165667B1u, damaged_ts = 0;
    bool skew_frame = false;
    double bucket = 0;
    std::chrono::steady_clock::time_point last_fill = std::chrono::steady_clock::now();
    // One generator per decision, so that the forward loss falls on the same packet numbers
    // however the other directions and the idle flushes interleave.
    uint32_t loss_x = 0x9E3779B9u, reorder_x = 0x85EBCA6Bu, back_x = 0xC2B2AE35u, jitter_x = 0x27D4EB2Fu;
    int fwd_loss_pct, back_loss_pct;
    std::thread th;
    std::vector<uint8_t> held;
    int media_seen = 0;

    Relay(uint16_t receiver_port, int fwd, int back) : rx_port(receiver_port), fwd_loss_pct(fwd), back_loss_pct(back)
    {
        a = open(&a_port);
        uint16_t unused = 0;
        b = open(&unused);
        th = std::thread([this] { loop(); });
    }
    ~Relay()
    {
        stop = true;
        th.join();
        close(a);
        close(b);
    }
    static int open(uint16_t *port) { return openRelaySocket(port); }
    static uint32_t rnd(uint32_t &x) { return relayDraw(x); }
    void toReceiver(const uint8_t *d, size_t n) { later(false, d, n); }
    // Set: the video NACKs wait for the receiver's next report of the video stream (passed on or
    // lost), so that every loss shows in a report, and go on right after it; a repair waits at
    // most one report interval. Cleared: those held go on at once.
    std::atomic<bool> hold_nacks{false};
    std::vector<std::vector<uint8_t>> held_nacks;
    void toSender(const uint8_t *d, size_t n)
    {
        if (hold_nacks) {
            std::vector<uint8_t> kept = withoutVideoNacks(d, n);
            if (kept.size() < n) held_nacks.push_back(nacksOf(d, n));
            if (kept.empty()) return;
            countNacks(kept.data(), kept.size());
            return later(true, kept.data(), kept.size());
        }
        countNacks(d, n);
        later(true, d, n);
    }
    void releaseNacks()
    {
        for (const auto &h : held_nacks) {
            countNacks(h.data(), h.size());
            later(true, h.data(), h.size());
        }
        held_nacks.clear();
    }
    // A receiver report (RTCP 201) with a block of the video stream in the compound.
    bool hasVideoReport(const uint8_t *d, size_t n) const
    {
        size_t off = 0;
        while (off + 4 <= n) {
            size_t len = (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
            if (off + len > n) return false;
            const uint8_t *p = d + off;
            if (p[1] == 201 && (p[0] & 0x1F) >= 1 && len >= 32 &&
                (uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11]) == nack_ssrc)
                return true;
            off += len;
        }
        return false;
    }
    std::vector<uint8_t> nacksOf(const uint8_t *d, size_t n) const
    {
        std::vector<uint8_t> out;
        for (size_t off = 0; off + 4 <= n;) {
            size_t len = (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
            if (off + len > n) break;
            if (isVideoNack(d + off, len)) out.insert(out.end(), d + off, d + off + len);
            off += len;
        }
        return out;
    }
    bool isVideoNack(const uint8_t *p, size_t len) const
    {
        return p[1] == 205 && (p[0] & 0x1F) == 1 && len >= 12 &&
               (uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11]) == nack_ssrc;
    }
    std::vector<uint8_t> withoutVideoNacks(const uint8_t *d, size_t n) const
    {
        std::vector<uint8_t> out;
        size_t off = 0;
        while (off + 4 <= n) {
            size_t len = (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
            if (off + len > n) return std::vector<uint8_t>(d, d + n);  // not RTCP: as it came
            if (!isVideoNack(d + off, len)) out.insert(out.end(), d + off, d + off + len);
            off += len;
        }
        return off == n ? out : std::vector<uint8_t>(d, d + n);
    }
    void later(bool back, const uint8_t *d, size_t n)
    {
        if (delay_ms == 0 && jitter_ms == 0) return emit(back, d, n);
        int jitter = jitter_ms.load();
        int ms = delay_ms.load() + (jitter ? int(rnd(jitter_x) % uint32_t(jitter + 1)) : 0);
        queue.push_back(
            {std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), back, std::vector<uint8_t>(d, d + n)});
    }
    void flushDue()
    {
        auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < queue.size();) {
            if (queue[i].due <= now) {
                emit(queue[i].back, queue[i].bytes.data(), queue[i].bytes.size());
                queue.erase(queue.begin() + long(i));
            } else {
                i++;
            }
        }
    }
    // Generic NACKs (RTCP 205, FMT 1) of the video SSRC: each FCI names its PID and the set bits.
    void countNacks(const uint8_t *d, size_t n)
    {
        size_t off = 0;
        while (off + 4 <= n) {
            size_t len = (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
            if (off + len > n) break;
            if (d[off + 1] == 205 && (d[off] & 0x1F) == 1 && len >= 12) {
                uint32_t media =
                    uint32_t(d[off + 8]) << 24 | uint32_t(d[off + 9]) << 16 | uint32_t(d[off + 10]) << 8 | d[off + 11];
                if (media == nack_ssrc)
                    for (size_t f = off + 12; f + 4 <= off + len; f += 4) {
                        uint16_t blp = uint16_t(d[f + 2] << 8 | d[f + 3]);
                        nack_seqs += 1 + uint64_t(__builtin_popcount(blp));
                    }
            }
            off += len;
        }
    }
    void damage(uint8_t *d, size_t n)
    {
        if (int pct = corrupt_pct.load()) {
            // A bit flipped in the payload of some packets, and some whole frames stamped three
            // minutes ahead.
            if (int(rnd(damage_x) % 100) < pct) d[12 + rnd(damage_x) % (n - 12)] ^= uint8_t(1u << (rnd(damage_x) % 8));
            const uint32_t ts = uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7];
            if (ts != damaged_ts) {
                damaged_ts = ts;
                skew_frame = int(rnd(damage_x) % 100) < pct;
            }
            if (skew_frame) {
                const uint32_t ahead = ts + 180u * 90000u;
                d[4] = uint8_t(ahead >> 24);
                d[5] = uint8_t(ahead >> 16);
                d[6] = uint8_t(ahead >> 8);
                d[7] = uint8_t(ahead);
            }
        }
        if (int pct = flip_seq_pct.load(); pct && int(rnd(damage_x) % 100) < pct) {
            // A clear bit set: a jump ahead of 1 to 512.
            const uint16_t seq = uint16_t(d[2] << 8 | d[3]);
            unsigned bit = rnd(damage_x) % 10;
            for (int k = 0; k < 10 && (seq >> bit & 1); k++) bit = (bit + 1) % 10;
            const uint16_t flipped = uint16_t(seq | 1u << bit);
            d[2] = uint8_t(flipped >> 8);
            d[3] = uint8_t(flipped);
        }
    }
    void emit(bool back, const uint8_t *d, size_t n)
    {
        if (back) {
            sendto(a, d, n, 0, reinterpret_cast<sockaddr *>(&sender), sizeof sender);
            return;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(rx_port);
        sendto(b, d, n, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    void loop()
    {
        uint8_t buf[2048];
        while (!stop) {
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            ssize_t n = recvfrom(a, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fl);
            if (n > 0) {
                sender = from;
                have_sender = true;
                stampAhead(buf, size_t(n));
                bool media = n > 12 && ((buf[1] >> 5) & 3) != 2;
                if (media && nack_ssrc &&
                    (uint32_t(buf[8]) << 24 | uint32_t(buf[9]) << 16 | uint32_t(buf[10]) << 8 | buf[11]) == nack_ssrc) {
                    video_passed++;
                    damage(buf, size_t(n));
                }
                // A receiver cannot ask for what precedes the first packet it sees, so loss starts
                // after the first few.
                bool over = false;
                if (int64_t cap = cap_bps.load()) {
                    auto t = std::chrono::steady_clock::now();
                    bucket += std::chrono::duration<double>(t - last_fill).count() * double(cap) / 8;
                    last_fill = t;
                    if (bucket > 15000) bucket = 15000;
                    if (bucket < double(n)) over = true;
                    else bucket -= double(n);
                } else {
                    last_fill = std::chrono::steady_clock::now();
                    bucket = 15000;
                }
                if (over) {
                    policed++;
                } else if (media && ++media_seen <= 4) {
                    toReceiver(buf, size_t(n));
                } else if (media && lossy && int(rnd(loss_x) % 100) < fwd_loss_pct && !resendOfDroppedAudio(buf)) {
                    dropped++;
                    uint32_t ssrc = uint32_t(buf[8]) << 24 | uint32_t(buf[9]) << 16 | uint32_t(buf[10]) << 8 | buf[11];
                    if (audio_ssrc && ssrc == audio_ssrc) {
                        dropped_audio++;
                        std::lock_guard<std::mutex> g(seq_mu);
                        audio_seqs_dropped.insert(uint16_t(buf[2] << 8 | buf[3]));
                    }
                } else if (media && lossy && held.empty() && rnd(reorder_x) % 10 == 0) {
                    held.assign(buf, buf + n);
                    reordered++;
                } else {
                    toReceiver(buf, size_t(n));
                    if (!held.empty()) {
                        toReceiver(held.data(), held.size());
                        held.clear();
                    }
                }
            }
            ssize_t m = recv(b, buf, sizeof buf, MSG_DONTWAIT);
            if (m > 0 && have_sender) {
                const bool report = hold_nacks && hasVideoReport(buf, size_t(m));
                if (!(lossy && int(rnd(back_x) % 100) < back_loss_pct)) toSender(buf, size_t(m));
                if (report) releaseNacks();
            }
            if (!hold_nacks && !held_nacks.empty()) releaseNacks();
            flushDue();
            if (n <= 0 && m <= 0) {
                if (!held.empty()) {
                    toReceiver(held.data(), held.size());
                    held.clear();
                }
                pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
                poll(p, 2, queue.empty() ? 5 : 1);
            }
        }
    }
};

// A send and a receive session carry an FFmpeg-encoded H.264 stream and AAC; what the
// receiver pulls decodes to the sender's frames.
TEST(VntpSession, LoopbackCarriesH264AndAacBitExact)
{
    TempDir dir;
    const std::string h264 = fixture("ff_h264.h264");
    const std::string aac = dir.file("tone.aac");
    int st = 0;
    run(std::string(VNTP_FFMPEG) +
            " -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a aac -b:a 64k -f adts '" + aac +
            "'",
        &st);
    ASSERT_EQ(st, 0);
    auto vbytes = readFile(h264), abytes = readFile(aac);
    auto vunits = probeUnits(h264), aunits = probeUnits(aac);
    ASSERT_GT(vunits.size(), 10u);
    ASSERT_GT(aunits.size(), 10u);

    Pair p;
    ASSERT_NE(p.rx, nullptr);
    ASSERT_NE(p.tx, nullptr);
    ASSERT_EQ(vntp_session_start(p.rx), 0);
    ASSERT_EQ(vntp_session_start(p.tx), 0);

    int64_t t0 = vntp_plat_wallclock_us();
    size_t ai = 0;
    for (size_t i = 0; i < vunits.size(); i++) {
        const auto &u = vunits[i];
        ASSERT_EQ(vntp_send_encoded_frame(p.tx, 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(i * 3000),
                                          t0 + int64_t(i) * 33333, 0, u.key),
                  0);
        // Audio at its own rate beside the video: 1024 samples per frame at 48 kHz.
        while (ai < aunits.size() && ai * 1024 * 90000 / 48000 <= i * 3000) {
            const auto &a = aunits[ai];
            ASSERT_EQ(vntp_send_encoded_frame(p.tx, 1, abytes.data() + a.pos, uint32_t(a.size), uint32_t(ai * 1024),
                                              t0 + int64_t(ai) * 21333, 0, 1),
                      0);
            ai++;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // keep inside the socket buffers
    }
    const size_t asent = ai;

    std::vector<uint8_t> vout, aout;
    size_t vframes = 0, aframes = 0;
    std::vector<uint8_t> buf(1 << 20);
    ASSERT_TRUE(waitFor([&] {
        vntp_frame_s f;
        while (vntp_recv_frame(p.rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
            auto &dst = f.kind == 0 ? vout : aout;
            dst.insert(dst.end(), f.data, f.data + f.size);
            (f.kind == 0 ? vframes : aframes)++;
        }
        return vframes == vunits.size() && aframes == asent;
    })) << "video "
        << vframes << "/" << vunits.size() << " audio " << aframes << "/" << asent;

    ASSERT_TRUE(writeFile(dir.file("out.h264"), vout));
    ASSERT_TRUE(writeFile(dir.file("out.aac"), aout));
    std::vector<uint8_t> ain(abytes.begin(), abytes.begin() + long(aunits[asent - 1].pos + aunits[asent - 1].size));
    ASSERT_TRUE(writeFile(dir.file("in.aac"), ain));
    auto want = framemd5(h264, "h264");
    ASSERT_EQ(want.size(), vunits.size());
    EXPECT_EQ(framemd5(dir.file("out.h264"), "h264"), want);
    auto awant = framemd5(dir.file("in.aac"), "aac");
    ASSERT_FALSE(awant.empty());
    EXPECT_EQ(framemd5(dir.file("out.aac"), "aac"), awant);

    auto rc = counters(p.rx);
    vntp_stats_s rs{}, ts{};
    ASSERT_EQ(vntp_get_stats_sized(p.rx, &rs, sizeof rs), 0);
    ASSERT_EQ(vntp_get_stats_sized(p.tx, &ts, sizeof ts), 0);
    EXPECT_EQ(rs.rx_packets, ts.tx_packets);
    EXPECT_EQ(rs.frames_delivered, vunits.size() + asent);
    EXPECT_EQ(ts.tx_frames, vunits.size() + asent);
    EXPECT_EQ(rc.rx_foreign_ssrc, 0u);
    EXPECT_EQ(rc.rx_queue_drops, 0u);
    // The audio burst ran ahead of the playout schedule; the queue let it through whole and in order.
    EXPECT_GT(rc.playout_restarts, 0u);
}

// Through the relay at 5 % loss with reordering, NACK brings every frame back bit-exact. One
// key frame only: a later key frame would (rightly) let the receiver skip an unrepaired frame.
TEST(VntpSession, LossyRelayRecoversByNack)
{
    TempDir dir;
    const std::string h264 = dir.file("in.h264");
    int st = 0;
    run(std::string(VNTP_FFMPEG) + " -v error -f lavfi -i testsrc=size=640x360:rate=30:duration=5 -c:v libx264 " +
            "-preset ultrafast -g 300 -bsf:v h264_mp4toannexb -f h264 '" + h264 + "'",
        &st);
    ASSERT_EQ(st, 0);
    auto vbytes = readFile(h264);
    auto vunits = probeUnits(h264);
    ASSERT_EQ(vunits.size(), 150u);
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    Relay relay(port, 5, 2);
    auto scfg = sendConfig(relay.a_port);
    scfg.bwe_start_bps = 4000000;  // the fixture's encoder does not follow the target: pace above it
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_trace_set_enabled(rx, 1), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    for (size_t i = 0; i < vunits.size(); i++) {
        if (i + 5 == vunits.size()) relay.lossy = false;  // the tail arrives whole, so every gap is seen
        const auto &u = vunits[i];
        ASSERT_EQ(
            vntp_send_encoded_frame(tx, 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(i * 3000), 0, 0, u.key),
            0);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));  // the stream's own pace
    }
    std::vector<uint8_t> vout;
    size_t frames = 0;
    std::vector<uint8_t> buf(1 << 20);
    ASSERT_TRUE(waitFor(
        [&] {
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                vout.insert(vout.end(), f.data, f.data + f.size);
                frames++;
            }
            return frames == vunits.size();
        },
        20000))
        << frames << "/" << vunits.size() << " nacked " << counters(rx).nack_requested << " resent "
        << counters(tx).tx_resent << " rejected " << counters(tx).tx_resend_rejected[1] << ","
        << counters(tx).tx_resend_rejected[2] << "," << counters(tx).tx_resend_rejected[3] << " recovered "
        << counters(rx).nack_recovered << " dropped " << relay.dropped.load();
    ASSERT_TRUE(writeFile(dir.file("out.h264"), vout));
    EXPECT_EQ(framemd5(dir.file("out.h264"), "h264"), framemd5(h264, "h264"));
    // The loss generator takes 5 of the first 141 packets after the first four, and the
    // stream has more than that before the tail.
    EXPECT_GE(relay.dropped.load(), 5u);
    EXPECT_GT(relay.reordered.load(), 0u);
    auto rc = counters(rx), tc = counters(tx);
    EXPECT_GT(rc.nack_requested, 0u);
    EXPECT_GT(rc.nack_recovered, 0u);
    EXPECT_GT(tc.tx_resent, 0u);
    // Each recovery is traced (kind 1: sequence number, request count, delay).
    std::vector<vntp_trace_event_s> ev(64);
    uint64_t overflow = 1;
    int32_t n = vntp_trace_poll(rx, ev.data(), int32_t(ev.size()), &overflow);
    EXPECT_EQ(overflow, 0u);
    ASSERT_GT(n, 0);
    EXPECT_LE(uint64_t(n), rc.nack_recovered);
    for (int32_t i = 0; i < n; i++) {
        EXPECT_EQ(ev[size_t(i)].kind, 1);
        EXPECT_GE(ev[size_t(i)].b, 1);
        EXPECT_GT(ev[size_t(i)].value, 0u);
    }
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// Through the relay at 5 % loss with delay, jitter and reordering, NACK and FlexFEC together
// repair the video bit-exact, and audio RED fills the audio packets the relay dropped. The
// sender accounts for every sequence number the relay saw NACKed: resent or refused by reason.
TEST(VntpSession, LossyRelayRecoversByNackFecAndRed)
{
    TempDir dir;
    const std::string h264 = dir.file("in.h264"), aac = dir.file("in.aac");
    int st = 0;
    run(std::string(VNTP_FFMPEG) + " -v error -f lavfi -i testsrc=size=1280x720:rate=30:duration=6 -c:v libx264 " +
            "-preset ultrafast -b:v 2M -g 400 -bsf:v h264_mp4toannexb -f h264 '" + h264 + "'",
        &st);
    ASSERT_EQ(st, 0);
    run(std::string(VNTP_FFMPEG) +
            " -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 -c:a aac -b:a 64k -f adts '" + aac +
            "'",
        &st);
    ASSERT_EQ(st, 0);
    auto vbytes = readFile(h264), abytes = readFile(aac);
    auto vunits = probeUnits(h264), aunits = probeUnits(aac);
    ASSERT_EQ(vunits.size(), 180u);

    auto rcfg = recvConfig();
    rcfg.audio_red_pt = 100;
    rcfg.audio_nack = 0;  // the redundancy is audio's only repair here
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    Relay relay(port, 5, 2);
    relay.delay_ms = 40;  // a round trip above 20 ms lets the protection cover delta frames
    relay.jitter_ms = 10;
    relay.nack_ssrc = rcfg.video_ssrc;
    relay.audio_ssrc = rcfg.audio_ssrc;
    auto scfg = sendConfig(relay.a_port);
    scfg.bwe_start_bps = 4000000;  // the fixture's encoder does not follow the target: pace above it
    scfg.audio_red_pt = 100;
    scfg.audio_red_redundancy = 4;
    scfg.audio_nack = 0;
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    // The receiver's reports count a packet NACK repaired as received: with the round trip
    // shorter than their interval, they may show no loss for the whole stream, and the sender
    // then never protects it. Until the protection is on, its NACKs wait for its next report;
    // held longer, a repair would come after the receiver gave up waiting for it (2 s without a
    // frame), and this stream has no later key frame.
    relay.hold_nacks = true;

    std::vector<uint8_t> vout, buf(1 << 20);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> afr;
    size_t vframes = 0;
    auto drain = [&] {
        vntp_frame_s f;
        while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
            if (f.kind == 0) {
                vout.insert(vout.end(), f.data, f.data + f.size);
                vframes++;
            } else {
                afr.emplace_back(f.rtp_ts, std::vector<uint8_t>(f.data, f.data + f.size));
            }
        }
    };
    size_t ai = 0;
    for (size_t i = 0; i < vunits.size(); i++) {
        if (i + 5 == vunits.size()) relay.lossy = false;  // the tail arrives whole, so every gap is seen
        const auto &u = vunits[i];
        ASSERT_EQ(
            vntp_send_encoded_frame(tx, 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(i * 3000), 0, 0, u.key),
            0);
        while (ai < aunits.size() && ai * 1024 * 90000 / 48000 <= i * 3000) {
            const auto &a = aunits[ai];
            ASSERT_EQ(
                vntp_send_encoded_frame(tx, 1, abytes.data() + a.pos, uint32_t(a.size), uint32_t(ai * 1024), 0, 0, 1),
                0);
            ai++;
        }
        drain();
        if (relay.hold_nacks && counters(tx).tx_fec_packets > 0) relay.hold_nacks = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(33));  // the stream's own pace
    }
    const bool protected_in_stream = !relay.hold_nacks;
    relay.hold_nacks = false;
    const size_t asent = ai;
    auto tstats = [&] {
        vntp_stats_s t{};
        vntp_get_stats_sized(tx, &t, sizeof t);
        return t;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            drain();
            return vframes == vunits.size() && afr.size() == asent;
        },
        20000))
        << "video " << vframes << "/" << vunits.size() << " audio " << afr.size() << "/" << asent;
    // Every NACKed number that reached the sender is accounted for, by outcome.
    ASSERT_TRUE(waitFor([&] { return tstats().rtx[0] == relay.nack_seqs.load(); }))
        << tstats().rtx[0] << " vs " << relay.nack_seqs.load();

    ASSERT_TRUE(writeFile(dir.file("out.h264"), vout));
    EXPECT_EQ(framemd5(dir.file("out.h264"), "h264"), framemd5(h264, "h264"));
    // Audio frames filled from the redundancy arrive after their successors: order them by time.
    std::sort(afr.begin(), afr.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<uint8_t> aout,
        ain(abytes.begin(), abytes.begin() + long(aunits[asent - 1].pos + aunits[asent - 1].size));
    for (const auto &f : afr) aout.insert(aout.end(), f.second.begin(), f.second.end());
    ASSERT_TRUE(writeFile(dir.file("out.aac"), aout));
    ASSERT_TRUE(writeFile(dir.file("ref.aac"), ain));
    EXPECT_EQ(framemd5(dir.file("out.aac"), "aac"), framemd5(dir.file("ref.aac"), "aac"));

    vntp_stats_s rs{}, ts = tstats();
    ASSERT_EQ(vntp_get_stats_sized(rx, &rs, sizeof rs), 0);
    auto tc = counters(tx);
    EXPECT_GE(relay.dropped.load(), 10u);
    EXPECT_GT(relay.reordered.load(), 0u);
    EXPECT_TRUE(protected_in_stream) << "the losses in the receiver's reports turned no protection on";
    EXPECT_GT(tc.tx_fec_packets, 0u);
    EXPECT_GT(rs.nack_recovered, 0u);
    EXPECT_GT(rs.fec_recovered, 0u);
    EXPECT_GT(ts.rtx[5], 0u);
    EXPECT_EQ(ts.rtx[0], ts.rtx[1] + ts.rtx[2] + ts.rtx[3] + ts.rtx[4] + ts.rtx[5]);
    EXPECT_GT(rs.ared_rx_pkts, 0u);
    // Audio has no other repair here: every frame arrived although the relay dropped some.
    EXPECT_GT(relay.dropped_audio.load(), 0u);
    EXPECT_GE(rs.ared_recovered_frames, relay.dropped_audio.load());
    EXPECT_EQ(rs.ared_rx_bad, 0u);
    EXPECT_EQ(tc.tx_red, asent);
    // The sender's answers to the receiver's reference times measure the relay's round trip.
    EXPECT_EQ(rs.rtt_valid, 1u);
    EXPECT_GE(rs.rtt_ms, 2.0 * relay.delay_ms.load());
    EXPECT_LE(rs.rtt_ms, 2.0 * (relay.delay_ms.load() + relay.jitter_ms.load()) + 40);
    std::cerr << "dropped " << relay.dropped.load() << " nacked " << ts.rtx[0] << " resent " << ts.rtx[5]
              << " rejected " << ts.rtx[1] << "/" << ts.rtx[2] << "/" << ts.rtx[3] << " fec sent " << tc.tx_fec_packets
              << " fec recovered " << rs.fec_recovered << " red filled " << rs.ared_recovered_frames << "\n";
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// Audio NACK: without redundancy the audio packets the relay drops are requested by sequence
// number and resent from the sender's audio history; every AAC frame arrives. The relay drops
// each packet once only: the buffer waits 200 ms for a hole, and a second resend may follow the
// first only 105 ms later (an audio-only sender learns no round trip), too close to that edge.
TEST(VntpSession, AudioNackRepairsDroppedAudio)
{
    TempDir dir;
    const std::string aac = dir.file("in.aac");
    int st = 0;
    run(std::string(VNTP_FFMPEG) +
            " -v error -f lavfi -i sine=frequency=660:sample_rate=48000:duration=4 -c:a aac -b:a 64k -f adts '" + aac +
            "'",
        &st);
    ASSERT_EQ(st, 0);
    auto abytes = readFile(aac);
    auto aunits = probeUnits(aac);
    ASSERT_GT(aunits.size(), 150u);
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    Relay relay(port, 5, 0);
    relay.delay_ms = 10;
    relay.audio_ssrc = rcfg.audio_ssrc;
    relay.audio_drop_once = true;
    auto scfg = sendConfig(relay.a_port);
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> afr;
    std::vector<uint8_t> buf(1 << 16);
    auto drain = [&] {
        vntp_frame_s f;
        while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1)
            if (f.kind == 1) afr.emplace_back(f.rtp_ts, std::vector<uint8_t>(f.data, f.data + f.size));
    };
    for (size_t i = 0; i < aunits.size(); i++) {
        if (i + 10 == aunits.size()) relay.lossy = false;
        const auto &a = aunits[i];
        ASSERT_EQ(vntp_send_encoded_frame(tx, 1, abytes.data() + a.pos, uint32_t(a.size), uint32_t(i * 1024), 0, 0, 1),
                  0);
        drain();
        std::this_thread::sleep_for(std::chrono::microseconds(21333));
    }
    ASSERT_TRUE(waitFor([&] {
        drain();
        return afr.size() == aunits.size();
    })) << afr.size()
        << "/" << aunits.size() << " dropped " << relay.dropped_audio.load();
    std::sort(afr.begin(), afr.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<uint8_t> aout;
    for (const auto &f : afr) aout.insert(aout.end(), f.second.begin(), f.second.end());
    ASSERT_TRUE(writeFile(dir.file("out.aac"), aout));
    EXPECT_EQ(framemd5(dir.file("out.aac"), "aac"), framemd5(aac, "aac"));
    // Requests still on their way through the relay are counted once they land.
    EXPECT_TRUE(waitFor([&] { return counters(tx).tx_anack_requested == counters(rx).anack_requested; }));
    auto rc = counters(rx), tc = counters(tx);
    EXPECT_GT(relay.dropped_audio.load(), 0u);
    EXPECT_GT(rc.anack_requested, 0u);
    EXPECT_GE(rc.anack_late, relay.distinctAudioDrops());
    EXPECT_GE(tc.tx_audio_resent, relay.dropped_audio.load());
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// The simulated camera splits its streams as FFmpeg does, streams them to a vntp URL in a loop
// (the first loop decodes to the fixture's frames) and answers a key-frame request with the
// next key frame.
TEST(VntpSession, SimulatedSenderStreamsAndAnswersKeyframeRequests)
{
    TempDir dir;
    const std::string h264 = fixture("ff_h264.h264");
    const std::string aac = toneAac(dir, "tone.aac", 1);
    ASSERT_FALSE(aac.empty());
    auto vbytes = readFile(h264), abytes = readFile(aac);
    auto want = probeUnits(h264);
    auto split = vn::sim::vntpSplitH264(vbytes);
    ASSERT_EQ(split.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(split[i].pos, want[i].pos) << i;
        EXPECT_EQ(split[i].size, want[i].size) << i;
        EXPECT_EQ(split[i].key, want[i].key) << i;
    }
    auto awant = probeUnits(aac);
    auto asplit = vn::sim::vntpSplitAdts(abytes);
    ASSERT_EQ(asplit.size(), awant.size());

    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    vn::sim::VnSimVntpSender cam(vbytes, abytes);
    EXPECT_FALSE(cam.start("vntp://127.0.0.1"));
    const int kFps = 60;
    ASSERT_TRUE(cam.start("vntp://127.0.0.1:" + std::to_string(port), kFps));

    std::vector<uint8_t> vout, buf(1 << 20);
    size_t frames = 0;
    // Per frame the camera sent, by its number (from the RTP timestamp, 90 kHz): a key frame.
    std::map<uint64_t, bool> keyOf;
    uint32_t ts0 = 0;
    size_t audio = 0;
    auto pull = [&](size_t until) {
        vntp_frame_s f;
        while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
            if (f.kind == 1) {
                audio++;
                continue;
            }
            if (frames == 0) ts0 = f.rtp_ts;
            if (frames < want.size()) vout.insert(vout.end(), f.data, f.data + f.size);
            frames++;
            keyOf[uint32_t(f.rtp_ts - ts0) / (90000 / kFps)] = f.keyframe != 0;
        }
        return frames >= until;
    };
    ASSERT_TRUE(waitFor([&] { return pull(want.size()); }));
    ASSERT_TRUE(writeFile(dir.file("out.h264"), vout));
    EXPECT_EQ(framemd5(dir.file("out.h264"), "h264"), framemd5(h264, "h264"));
    EXPECT_GT(audio, 0u);

    // Mid-GOP, a key-frame request: the frame that answers it, the first one the camera sends
    // after it, is a key frame where the looping stream has none (until the answer, frame i
    // is unit i mod the unit count). Asked where the next 8 frames (133 ms) hold no key frame.
    const size_t n = want.size();
    const auto midGop = [&](uint64_t next) {
        for (uint64_t i = 0; i < 8; i++)
            if (want[(next + i) % n].key) return false;
        return true;
    };
    uint64_t asked = 0;
    // Frames are taken meanwhile: the receiver keeps a bounded number.
    ASSERT_TRUE(waitFor([&] {
        pull(0);
        asked = cam.videoFramesSent();
        return midGop(asked);
    }));
    ASSERT_EQ(vntp_request_keyframe(rx), 0);
    ASSERT_TRUE(waitFor([&] { return pull(0) && cam.keyframeAnswerFrame() >= 0; }));
    EXPECT_EQ(cam.keyframeRequests(), 1u);
    const size_t at = size_t(cam.keyframeAnswerFrame());
    EXPECT_GE(at, asked);
    ASSERT_TRUE(waitFor([&] { return pull(0) && keyOf.count(at) == 1; })) << "answered at " << at;
    EXPECT_TRUE(keyOf[at]) << "answered at " << at;
    EXPECT_FALSE(want[at % n].key) << "the looping stream has a key frame at " << at << " anyway";
    cam.stop();
    vntp_session_destroy(rx);
}

// A receive session with the PCM passthrough decoder and a send session toward it, both started.
void startPcmPair(vntp_session_s **rx, vntp_session_s **tx)
{
    auto rcfg = recvConfig();
    *rx = vntp_session_create(&rcfg);
    ASSERT_NE(*rx, nullptr);
    const vntp_audio_decoder_s dec = pcmPassthroughDecoder();
    ASSERT_EQ(vntp_set_audio_decoder(*rx, &dec), 0);
    uint16_t port = 0;
    vntp_session_local_port(*rx, &port);
    auto scfg = sendConfig(port);
    *tx = vntp_session_create(&scfg);
    ASSERT_NE(*tx, nullptr);
    ASSERT_EQ(vntp_session_start(*rx), 0);
    ASSERT_EQ(vntp_session_start(*tx), 0);
}

// A lossless run through a PCM passthrough decoder: after the start the pulled PCM is the sent
// PCM at one steady lag (cross-correlation of each half), with no concealment.
TEST(VntpSession, AudioPullPlaysTheSentPcmAtOneSteadyLag)
{
    ASSERT_FALSE(std::string(VNTP_TEST_PYTHON).empty());
    vntp_session_s *rx = nullptr, *tx = nullptr;
    ASSERT_NO_FATAL_FAILURE(startPcmPair(&rx, &tx));

    // Band-limited noise: one clear correlation peak.
    const int kBlocks = 300;  // 3 s of 10 ms packets
    std::vector<int16_t> sent(size_t(kBlocks) * 480);
    uint32_t x = 12345;
    double lp = 0;
    for (auto &v : sent) {
        x = x * 1103515245u + 12345u;
        lp = 0.7 * lp + 0.3 * (double(int32_t(x >> 16) & 0x7FFF) - 16384.0);
        v = int16_t(lp);
    }
    std::vector<int16_t> got;
    std::vector<int> concealed;
    // Packets the jitter buffer took in, read under its lock as the pull reads it.
    const auto inBuffer = [&] {
        vntp_mutex_lock(rx->nq_lock);
        vntp_nestat_lifetime_s lt;
        vntp_nestat_get_lifetime(&rx->nq->stats, &lt);
        vntp_mutex_unlock(rx->nq_lock);
        return lt.jitter_buffer_packets_received;
    };
    {
        // Sender and host pump in one loop, one block every 10 ms, for the sending time and
        // 300 ms more. Each pull comes after its block reached the jitter buffer: a pull run
        // ahead of a starved sender would be a late packet, which the buffer rightly conceals.
        auto t0 = std::chrono::steady_clock::now();
        std::vector<int16_t> blk(480);
        for (int b = 0; b < kBlocks + 30; b++) {
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10 * b));
            if (b < kBlocks) {
                ASSERT_EQ(vntp_send_encoded_frame(tx, 1,
                                                  reinterpret_cast<const uint8_t *>(sent.data() + size_t(b) * 480), 960,
                                                  uint32_t(b * 480), 0, 0, 1),
                          0);
                ASSERT_TRUE(waitFor([&] { return inBuffer() >= uint64_t(b + 1); })) << "block " << b;
            }
            vntp_audio_block_s info{};
            ASSERT_EQ(vntp_recv_audio_pcm(rx, blk.data(), 480, &info), 1);
            ASSERT_EQ(info.samples, 480u);
            got.insert(got.end(), blk.begin(), blk.end());
            concealed.push_back(int(info.concealed));
        }
    }
    // Concealment only before the first audio.
    size_t first = 0;
    while (first < concealed.size() && concealed[first]) first++;
    ASSERT_LT(first, size_t(50));
    for (size_t i = first; i < size_t(kBlocks); i++) EXPECT_EQ(concealed[i], 0) << "block " << i;

    TempDir dir;
    writeFile(dir.file("sent.raw"), std::vector<uint8_t>(reinterpret_cast<uint8_t *>(sent.data()),
                                                         reinterpret_cast<uint8_t *>(sent.data() + sent.size())));
    writeFile(dir.file("got.raw"), std::vector<uint8_t>(reinterpret_cast<uint8_t *>(got.data()),
                                                        reinterpret_cast<uint8_t *>(got.data() + got.size())));
    const std::string py = "import numpy as np,sys\n"
                           "s=np.fromfile(sys.argv[1],dtype=np.int16).astype(float)\n"
                           "g=np.fromfile(sys.argv[2],dtype=np.int16).astype(float)\n"
                           "def lag(a,b):\n"
                           "  n=len(a)+len(b)\n"
                           "  c=np.fft.irfft(np.fft.rfft(b,n)*np.conj(np.fft.rfft(a,n)),n)\n"
                           "  k=int(np.argmax(c))\n"
                           "  return k if k<len(b) else k-n\n"
                           "def match(a,b,k):\n"
                           "  w=b[k:k+len(a)]; a=a[:len(w)]\n"
                           "  return (a*w).sum()/np.sqrt((a*a).sum()*(w*w).sum())\n"
                           "h=len(s)//2\n"
                           "l1=lag(s[:h],g[:h+24000]); l2=lag(s[h:],g[h:])\n"
                           "p1=match(s[:h],g,l1); p2=match(s[h:],g[h:],l2)\n"
                           "print(l1, l2+0, '%.3f'%p1, '%.3f'%p2)\n";
    {
        std::ofstream(dir.file("xc.py")) << py;
    }
    std::string out = run(std::string(VNTP_TEST_PYTHON) + " " + dir.file("xc.py") + " " + dir.file("sent.raw") + " " +
                          dir.file("got.raw"));
    std::stringstream ss(out);
    long l1 = -1, l2 = -2;
    double p1 = 0, p2 = 0;
    ss >> l1 >> l2 >> p1 >> p2;
    EXPECT_GT(l1, 0) << out;
    EXPECT_LT(l1, 24000) << out;  // under 500 ms
    EXPECT_EQ(l1, l2) << out;     // the same lag in both halves
    EXPECT_GT(p1, 0.95) << out;
    EXPECT_GT(p2, 0.95) << out;
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// A camera whose clock steps back 6 s between two of its sender reports: its audio restarts,
// and its sound has capture times again from the first report of the new time line, on the
// same clock as before the step (each block's capture time is when the camera sent it).
TEST(VntpSession, RestartedAudioHasCaptureTimesFromTheFirstReportOfItsNewTimeLine)
{
    vntp_session_s *rx = nullptr, *tx = nullptr;
    ASSERT_NO_FATAL_FAILURE(startPcmPair(&rx, &tx));

    const uint32_t kStart = 20 * 48000, kBack = 6 * 48000;
    std::map<uint32_t, int64_t> sent_wall;  // time stamp -> the camera's clock when it went out
    std::vector<int16_t> pcm(480, 3000), blk(480);
    std::vector<int64_t> before;  // capture time minus send time, before the step
    bool stepped = false, back = false;
    uint64_t srs_at_restart = 0, srs_when_back = 0;
    int64_t off_after = 0;
    uint64_t prev_sr = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int b = 0; b < 800 && !back; b++) {
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10 * b));
        // Step right after a report went out: the stepped packets come before the next one.
        const uint64_t sr = counters(tx).tx_sr;
        if (!stepped && b >= 350 && sr != prev_sr) stepped = true;
        prev_sr = sr;
        const uint32_t ts = kStart + uint32_t(b) * 480 - (stepped ? kBack : 0);
        sent_wall[ts] = vntp_tx_clock_now_us(tx);
        ASSERT_EQ(vntp_send_encoded_frame(tx, 1, reinterpret_cast<const uint8_t *>(pcm.data()), 960, ts, 0, 0, 1), 0);
        vntp_audio_block_s info{};
        ASSERT_EQ(vntp_recv_audio_pcm(rx, blk.data(), 480, &info), 1);
        vntp_sync_snapshot_s snap{};
        ASSERT_EQ(vntp_get_sync_snapshot(rx, &snap, sizeof snap), 0);
        const auto rc = counters(rx);
        if (stepped && !srs_at_restart && rc.restarts[1] == 1) srs_at_restart = rc.rx_sr[1] + 1;
        if (info.concealed || !snap.audio_capture_us) continue;
        // The packet the block starts in, and how far into it.
        auto it = sent_wall.upper_bound(snap.audio_rtp_ts);
        if (it == sent_wall.begin()) continue;
        --it;
        if (snap.audio_rtp_ts - it->first >= 480) continue;
        const int64_t off = snap.audio_capture_us - it->second - int64_t(snap.audio_rtp_ts - it->first) * 1000 / 48;
        if (!stepped) {
            before.push_back(off);
        } else if (srs_at_restart && snap.audio_rtp_ts <= kStart + uint32_t(b) * 480 - kBack) {
            back = true;
            srs_when_back = rc.rx_sr[1] + 1;
            off_after = off;
        }
    }
    ASSERT_TRUE(stepped);
    ASSERT_GE(before.size(), size_t(50));
    ASSERT_NE(srs_at_restart, 0u) << "no restart";
    EXPECT_EQ(counters(rx).restarts[1], 1u);
    ASSERT_TRUE(back) << "no capture times after the restart";
    EXPECT_EQ(srs_when_back - srs_at_restart, 1u) << "reports of the new time line before capture times";
    std::nth_element(before.begin(), before.begin() + long(before.size() / 2), before.end());
    EXPECT_NEAR(double(off_after), double(before[before.size() / 2]), 20000.0);
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// A 1 Mbit/s cap on the relay pulls the send session's target bitrate below it; lifting the
// cap lets it recover.
TEST(VntpSession, TargetBitrateFollowsARateCap)
{
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    Relay relay(port, 0, 0);
    relay.lossy = false;
    auto scfg = sendConfig(relay.a_port);
    scfg.bwe_start_bps = 2000000;
    std::atomic<uint32_t> target{0};
    static std::atomic<uint64_t> pair{0};  // encoder target and the rest, as last handed over
    scfg.on_target_bitrate = [](void *u, uint32_t bps, uint32_t rest) {
        static_cast<std::atomic<uint32_t> *>(u)->store(bps);
        pair.store(uint64_t(bps) << 32 | rest);
    };
    scfg.on_target_bitrate_user = &target;
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(target.load(), 2000000u);  // the first target is the start value
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    // 2.4 Mbit/s of video: 10 kB frames at 30 fps.
    std::vector<uint8_t> au(10000, 0x5A);
    au[0] = 0, au[1] = 0, au[2] = 0, au[3] = 1, au[4] = 0x41;
    uint32_t frame = 0;
    auto sendFor = [&](int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), frame * 3000, 0, 0, 0);
            frame++;
            std::this_thread::sleep_for(std::chrono::milliseconds(33));  // the frame rate
        }
    };
    sendFor(1000);
    uint32_t free_run = target.load();
    relay.cap_bps = 1000000;
    uint32_t lowest = UINT32_MAX;
    for (int i = 0; i < 60 && lowest >= 1000000; i++) {
        sendFor(100);
        lowest = std::min(lowest, target.load());
    }
    EXPECT_LT(lowest, 1000000u) << "free run " << free_run << " policed " << relay.policed.load();
    relay.cap_bps = 0;
    uint32_t after = 0;
    for (int i = 0; i < 100 && after <= lowest * 3 / 2; i++) {
        sendFor(100);
        after = target.load();
    }
    EXPECT_GT(after, lowest * 3 / 2) << "lowest " << lowest;
    EXPECT_GT(counters(tx).twcc_fb_received, 0u);
    // With FlexFEC the encoder gets less than the congestion target: packet headers and
    // protection come out of it, and the rest is named beside it.
    vntp_stats_s st{};
    ASSERT_TRUE(waitFor([&] {
        vntp_get_stats_sized(tx, &st, sizeof st);
        return pair.load() == (uint64_t(st.enc_target_bps) << 32 | st.spare_bps);
    }));
    EXPECT_GT(st.enc_target_bps, 0u);
    EXPECT_LT(st.enc_target_bps, st.target_bps);
    EXPECT_LE(uint64_t(st.enc_target_bps) + st.spare_bps, uint64_t(st.target_bps));
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// A plain UDP socket on 127.0.0.1 for crafted packets.
struct Udp {
    int fd = -1;
    uint16_t port = 0;
    Udp()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t l = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &l);
        port = ntohs(a.sin_port);
        timeval tv{0, 200000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Udp() { close(fd); }
    void send(uint16_t to, const std::vector<uint8_t> &d) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(to);
        sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    // The datagrams that arrive within max_wait_ms, and no longer: callers pace streams by it.
    std::vector<std::vector<uint8_t>> drain(int max_wait_ms)
    {
        std::vector<std::vector<uint8_t>> out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_wait_ms);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            uint8_t b[2048];
            ssize_t n = recv(fd, b, sizeof b, MSG_DONTWAIT);
            if (n > 0) out.emplace_back(b, b + n);
        }
        return out;
    }
};

// Packets captured from FFmpeg's RTP muxer and GStreamer's rtph264pay / rtph265pay, replayed
// from 127.0.0.1 into a receive session: the frames decode as the senders' sources do.
TEST(VntpSession, RealSenderCapturesDecodeLikeTheirSources)
{
    struct Case {
        const char *capture, *source, *format;
        uint32_t pt;
    } cases[] = {
        {"ff_h264.rtp", "ff_h264.h264", "h264", 96},
        {"gst_h264.rtp", "gst_h264.h264", "h264", 96},
        {"gst_h265.rtp", "gst_h265.h265", "hevc", 97},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capture);
        auto pkts = splitCapture(readFile(fixture(c.capture)));
        ASSERT_FALSE(pkts.empty());
        restampIfConstant(pkts);
        auto rcfg = recvConfig();
        rcfg.video_pt = c.pt;
        vntp_session_s *rx = vntp_session_create(&rcfg);
        ASSERT_NE(rx, nullptr);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        ASSERT_EQ(vntp_session_start(rx), 0);
        Udp camera;
        for (size_t i = 0; i < pkts.size(); i++) {
            camera.send(port, pkts[i]);
            if (i % 32 == 31) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // within the socket buffer
        }
        auto want = framemd5(fixture(c.source), c.format);
        ASSERT_FALSE(want.empty());
        std::vector<uint8_t> out, buf(1 << 20);
        size_t frames = 0;
        ASSERT_TRUE(waitFor([&] {
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                out.insert(out.end(), f.data, f.data + f.size);
                frames++;
            }
            return frames == want.size();
        })) << frames
            << "/" << want.size();
        TempDir dir;
        ASSERT_TRUE(writeFile(dir.file("out.es"), out));
        EXPECT_EQ(framemd5(dir.file("out.es"), c.format), want);
        EXPECT_EQ(counters(rx).rx_packets, pkts.size());
        vntp_session_destroy(rx);
    }
}

std::vector<uint8_t> rtp(uint32_t ssrc, uint16_t seq, uint32_t ts, uint8_t pt, const std::vector<uint8_t> &payload,
                         bool marker = true)
{
    vntp_rtp_header_s h{};
    h.payload_type = pt;
    h.sequence = seq;
    h.timestamp = ts;
    h.ssrc = ssrc;
    h.marker = marker;
    std::vector<uint8_t> b(12 + payload.size());
    vntp_rtp_write_header(b.data(), b.size(), &h);
    memcpy(b.data() + 12, payload.data(), payload.size());
    return b;
}

// An IDR slice as a single NAL unit, preceded by SPS and PPS in a STAP-A is more than the
// checks below need: the receive path only has to see session SSRCs.
const std::vector<uint8_t> kAacFrame = {0x21, 0x10, 0x05, 0x00};

// What tshark reads in a list of datagrams (fields joined by '|', one line per datagram).
std::vector<std::string> tsharkFields(const std::vector<std::vector<uint8_t>> &dgrams, const std::string &fields)
{
    TempDir dir;
    {
        std::ofstream txt(dir.file("in.txt"));
        char hx[4];
        for (const auto &d : dgrams) {
            txt << "0000";
            for (uint8_t b : d) {
                snprintf(hx, sizeof hx, " %02x", b);
                txt << hx;
            }
            txt << "\n";
        }
    }
    std::string cmd = std::string(VNTP_TEXT2PCAP) + " -q -u 5006,5006 " + dir.file("in.txt") + " " +
                      dir.file("x.pcap") + " 2>/dev/null && " + VNTP_TSHARK + " -r " + dir.file("x.pcap") +
                      " -d udp.port==5006,rtcp -T fields -E separator='|' -E occurrence=a -E aggregator=',' " + fields +
                      " 2>/dev/null";
    auto out = lines(run(cmd));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// A single-NAL H.264 packet: IDR slice header bytes are enough for the receive path.
std::vector<uint8_t> h264Packet(uint32_t ssrc, uint16_t seq, uint32_t ts)
{
    return rtp(ssrc, seq, ts, 96, {0x65, 0x88, 0x84, 0x00, 0x33, 0xFF});
}

// RTCP on the wire as tshark reads it: nothing before media; one RR per stream on its own
// schedule (video and FlexFEC from 500 ms, audio from 2.5 s), XR on the media streams' reports,
// LSR only after that stream's SR, never on the FlexFEC report; a NACK naming the missing packet.
TEST(VntpSession, RtcpOnTheWire)
{
    ASSERT_FALSE(std::string(VNTP_TSHARK).empty() || std::string(VNTP_TEXT2PCAP).empty());
    auto rc = recvConfig();
    auto created = std::chrono::steady_clock::now();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    EXPECT_TRUE(camera.drain(400).empty());  // no RTCP before the first packet

    char v[16], a[16], f[16];
    snprintf(v, sizeof v, "0x%08x", rc.video_ssrc);
    snprintf(a, sizeof a, "0x%08x", rc.audio_ssrc);
    snprintf(f, sizeof f, "0x%08x", rc.flexfec_ssrc);
    struct Report {
        double at_ms;
        std::string pt, ssrcs, lsrs, row;
    };
    auto sinceCreate = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - created).count();
    };
    // Datagrams stamped as they arrive, then read by tshark in one go.
    auto collect = [&](const std::function<bool(const std::vector<double> &)> &enough) {
        std::vector<std::vector<uint8_t>> got;
        std::vector<double> at;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!enough(at) && std::chrono::steady_clock::now() < end) {
            uint8_t b[2048];
            ssize_t n = recv(camera.fd, b, sizeof b, 0);
            if (n <= 0) continue;
            got.emplace_back(b, b + n);
            at.push_back(sinceCreate());
        }
        std::vector<Report> out;
        auto rows = tsharkFields(got, "-e rtcp.pt -e rtcp.ssrc.identifier -e rtcp.ssrc.lsr -e rtcp.rtpfb.nack_pid");
        EXPECT_EQ(rows.size(), got.size());
        for (size_t i = 0; i < rows.size() && i < at.size(); i++) {
            Report r{at[i], "", "", "", rows[i]};
            std::stringstream fs(rows[i]);
            std::getline(fs, r.pt, '|');
            std::getline(fs, r.ssrcs, '|');
            std::getline(fs, r.lsrs, '|');
            if (r.pt.rfind("201", 0) == 0) r.ssrcs = r.ssrcs.substr(0, r.ssrcs.find(','));  // the block's source
            out.push_back(r);
        }
        return out;
    };
    auto reportsOf = [](const std::vector<Report> &all, const char *ssrc) {
        std::vector<Report> out;
        for (const auto &r : all)
            if (r.pt.rfind("201", 0) == 0 && r.ssrcs == ssrc) out.push_back(r);
        return out;
    };

    camera.send(port, h264Packet(rc.video_ssrc, 10, 0));
    camera.send(port, rtp(rc.audio_ssrc, 500, 0, 98, kAacFrame));
    camera.send(port, rtp(rc.flexfec_ssrc, 7, 0, uint8_t(rc.flexfec_pt), {0, 0, 0, 0, 0, 0, 0, 0}));
    camera.send(port, h264Packet(rc.video_ssrc, 12, 3000));  // 11 is missing
    auto first = collect([&](const std::vector<double> &at) { return !at.empty() && at.back() > 3500.0; });
    auto video = reportsOf(first, v), audio = reportsOf(first, a), fec = reportsOf(first, f);
    ASSERT_GE(video.size(), 2u);
    ASSERT_GE(fec.size(), 2u);
    ASSERT_FALSE(audio.empty());
    EXPECT_GE(video[0].at_ms, 450.0);
    EXPECT_GE(audio[0].at_ms, 2450.0);  // the audio report's first is due 2.5 s after create
    for (const auto *list : {&video, &fec})
        for (size_t i = 1; i < list->size(); i++)
            EXPECT_GE((*list)[i].at_ms - (*list)[i - 1].at_ms, 450.0) << (*list)[i].row;  // 0.5..1.5 s apart
    bool nack = false;
    for (const auto &r : first) {
        if (r.pt == "205") {
            nack = true;
            EXPECT_NE(r.row.find("|11"), std::string::npos) << r.row;
        } else if (r.ssrcs == f) {
            EXPECT_EQ(r.pt, "201") << r.row;  // FlexFEC: no XR, no LSR
            EXPECT_EQ(r.lsrs, "0") << r.row;
        } else if (r.pt.rfind("201", 0) == 0) {
            EXPECT_EQ(r.pt, "201,207") << r.row;
            EXPECT_EQ(r.lsrs, "0") << r.row;  // no SR yet
        }
    }
    EXPECT_TRUE(nack);

    vntp_rtcp_sr_s sr{};
    sr.ssrc = rc.video_ssrc;
    sr.ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
    sr.rtp_ts = 0;
    std::vector<uint8_t> srb(28);
    ASSERT_EQ(vntp_rtcp_write_sr(srb.data(), srb.size(), &sr, nullptr, 0), 28);
    // Fresh video beside the SR: a stream silent for 8 s has no block, however long tshark took.
    camera.send(port, h264Packet(rc.video_ssrc, 13, 6000));
    camera.send(port, srb);
    double sr_at = sinceCreate();
    char lsr[16];
    snprintf(lsr, sizeof lsr, "%u", vntp_rtcp_compact_ntp(sr.ntp));
    auto second = collect([&](const std::vector<double> &at) { return !at.empty() && at.back() > sr_at + 3200.0; });
    size_t with_lsr = 0;
    for (const auto &r : reportsOf(second, v)) {
        if (r.at_ms < sr_at + 50.0) continue;
        EXPECT_EQ(r.lsrs, lsr) << r.row;
        with_lsr++;
    }
    EXPECT_GE(with_lsr, 1u);
    for (const auto &r : reportsOf(second, a)) EXPECT_EQ(r.lsrs, "0") << r.row;  // still no audio SR
    for (const auto &r : reportsOf(second, f)) EXPECT_EQ(r.lsrs, "0") << r.row;
    vntp_session_destroy(rx);
}

// Transport-wide feedback every 100 ms names the packets that carried a transport-wide number.
TEST(VntpSession, TransportFeedbackOnTheWire)
{
    ASSERT_FALSE(std::string(VNTP_TSHARK).empty() || std::string(VNTP_TEXT2PCAP).empty());
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    for (uint16_t i = 0; i < 10; i++) {
        if (i == 4) continue;  // transport-wide 104 never arrives
        vntp_rtp_header_s h{};
        h.payload_type = 98;
        h.sequence = i;
        h.timestamp = i * 1024u;
        h.ssrc = rc.audio_ssrc;
        h.marker = 1;
        h.has_twseq = 1;
        h.twseq = uint16_t(100 + i);
        std::vector<uint8_t> b(64);
        int n = vntp_rtp_write_header(b.data(), b.size(), &h);
        ASSERT_GT(n, 0);
        b.resize(size_t(n));
        b.insert(b.end(), kAacFrame.begin(), kAacFrame.end());
        camera.send(port, b);
    }
    std::vector<std::vector<uint8_t>> fb;
    ASSERT_TRUE(waitFor(
        [&] {
            for (auto &d : camera.drain(50))
                if (d.size() > 1 && d[1] == 205 && (d[0] & 0x1F) == 15) fb.push_back(d);
            return !fb.empty();
        },
        2000));
    auto rows = tsharkFields(fb, "-e rtcp.rtpfb.transportcc.baseseq -e rtcp.rtpfb.transportcc.statuscount");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "100|10") << rows[0];
    EXPECT_GE(counters(rx).twcc_sent, 1u);
    vntp_session_destroy(rx);
}

// Every tenth video packet never arrives: the loss figures of the statistics follow the drops
// (transport-wide totals exactly, the last second's ratio and the video report's fraction).
TEST(VntpSession, LossFiguresFollowTheDrops)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    vntp_stats_s st;
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_EQ(st.fraction_lost_permille, -1);  // no video report yet
    EXPECT_EQ(st.rx_ratio_permille, -1);
    EXPECT_EQ(st.rx_ratio_total_permille, 0);
    Udp camera;
    uint64_t dropped = 0, checked = 0;
    uint16_t i = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    while (std::chrono::steady_clock::now() < end) {
        for (int k = 0; k < 10; k++, i++) {
            if (i % 10 == 3) {
                dropped++;
                continue;
            }
            vntp_rtp_header_s h{};
            h.payload_type = 96;
            h.sequence = i;
            h.timestamp = uint32_t(i / 10) * 3000u;
            h.ssrc = rc.video_ssrc;
            h.marker = 1;
            h.has_twseq = 1;
            h.twseq = uint16_t(1000 + i);
            std::vector<uint8_t> b(64);
            int n = vntp_rtp_write_header(b.data(), b.size(), &h);
            ASSERT_GT(n, 0);
            b.resize(size_t(n));
            b.insert(b.end(), {0x65, 0x88, 0x84, 0x00, 0x33, 0xFF});
            camera.send(port, b);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the stream's pace
        uint8_t d[2048];
        ssize_t n;
        while ((n = recv(camera.fd, d, sizeof d, MSG_DONTWAIT)) > 0) {
            // A video report (block source at offset 8): its fraction is what the statistics show.
            if (n < 32 || d[1] != 201 || (d[0] & 0x1F) != 1) continue;
            uint32_t src = uint32_t(d[8]) << 24 | uint32_t(d[9]) << 16 | uint32_t(d[10]) << 8 | d[11];
            if (src != rc.video_ssrc) continue;
            int fraction = d[12];
            ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
            EXPECT_EQ(st.fraction_lost_permille, (fraction * 1000 + 127) / 255);
            if (checked++ > 0) {          // the first report may cover the first packets only
                EXPECT_GE(fraction, 22);  // 10 % of 256, give or take a packet
                EXPECT_LE(fraction, 29);
            }
        }
    }
    EXPECT_GE(checked, 2u);
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == uint64_t(i) - dropped; }));
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    // The last number sent is i - 1, never a dropped one; the first is 1000.
    uint64_t span = uint64_t(i);
    EXPECT_EQ(st.tw_lost, dropped);
    EXPECT_EQ(st.rx_ratio_total_permille, int32_t(dropped * 1000 / span));
    EXPECT_GE(st.rx_ratio_permille, 90);
    EXPECT_LE(st.rx_ratio_permille, 110);
    EXPECT_GE(st.loss_window[0], 90);  // the feedback's covered and received packets
    EXPECT_LE(st.loss_window[0], 110);
    vntp_sync_snapshot_s snap;
    ASSERT_EQ(vntp_get_sync_snapshot(rx, &snap, sizeof snap), 0);
    EXPECT_GE(snap.rx_ratio_permille, 90);  // as of the last delivered frame
    EXPECT_LE(snap.rx_ratio_permille, 110);
    vntp_session_destroy(rx);
}

// The test drop: 250 % drops every video packet, a negative value turns it off; audio is kept
// unless VNTP_DROP_AUDIO asks otherwise.
// A sender restart (sequence numbers go on, the timestamps fall back by more than a second, or
// an SR's RTP time falls back) resets that stream once per second and asks for a key frame.
TEST(VntpSession, StreamRestartsAreDetectedOncePerSecond)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    for (uint16_t i = 0; i < 3; i++)
        camera.send(port, h264Packet(rc.video_ssrc, uint16_t(10 + i), 900000u + i * 3000u));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == 3; }));
    EXPECT_EQ(counters(rx).restarts[0], 0u);
    uint64_t pli = counters(rx).pli_sent;
    const auto before_restart = std::chrono::steady_clock::now();
    // 10 s back: one packet alone is not believed, the next one that agrees with it is a restart.
    camera.send(port, h264Packet(rc.video_ssrc, 13, 0));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == 4; }));
    EXPECT_EQ(counters(rx).restarts[0], 0u);
    camera.send(port, h264Packet(rc.video_ssrc, 14, 3000));
    ASSERT_TRUE(waitFor([&] { return counters(rx).restarts[0] == 1; }));
    EXPECT_GT(counters(rx).pli_sent, pli);
    // A second jump back within the second is not acted on at once, but kept and acted on
    // when the second has passed. The line it jumps back from takes two packets too.
    camera.send(port, h264Packet(rc.video_ssrc, 15, 900000));
    camera.send(port, h264Packet(rc.video_ssrc, 16, 903000));
    camera.send(port, h264Packet(rc.video_ssrc, 17, 3000));
    camera.send(port, h264Packet(rc.video_ssrc, 18, 6000));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == 9; }));
    EXPECT_EQ(counters(rx).restarts[0], 1u);
    EXPECT_EQ(counters(rx).restarts_deferred, 1u);
    ASSERT_TRUE(waitFor([&] { return counters(rx).restarts[0] == 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - before_restart, std::chrono::milliseconds(1000));

    // Audio, through its sender reports: a consistent later SR changes nothing; one whose RTP time
    // falls back by more than a second of audio, away from the packets, changes nothing by itself,
    // and the next packet that agrees with it is a restart.
    camera.send(port, rtp(rc.audio_ssrc, 1, 480000, 98, kAacFrame));
    int64_t wall = vntp_plat_wallclock_us();
    struct SrCase {
        int64_t wall_us;
        uint32_t rtp_ts;
        int packet_seq;  // > 0: an audio packet stamped rtp_ts goes first
        uint64_t restarts;
    } cases[] = {
        {wall, 480000, 0, 0}, {wall + 1000000, 528000, 0, 0}, {wall + 2000000, 0, 0, 0}, {wall + 2000000, 0, 2, 1}};
    for (const auto &c : cases) {
        if (c.packet_seq) {
            uint64_t audio = counters(rx).rx_audio_packets;
            camera.send(port, rtp(rc.audio_ssrc, uint16_t(c.packet_seq), c.rtp_ts, 98, kAacFrame));
            ASSERT_TRUE(waitFor([&] { return counters(rx).rx_audio_packets == audio + 1; }));
        }
        vntp_rtcp_sr_s sr{};
        sr.ssrc = rc.audio_ssrc;
        sr.ntp = vntp_rtcp_ntp_from_wallclock_us(c.wall_us);
        sr.rtp_ts = c.rtp_ts;
        std::vector<uint8_t> b(28);
        ASSERT_EQ(vntp_rtcp_write_sr(b.data(), b.size(), &sr, nullptr, 0), 28);
        uint64_t before = counters(rx).rx_rtcp;
        camera.send(port, b);
        ASSERT_TRUE(waitFor([&] { return counters(rx).rx_rtcp == before + 1; }));
        EXPECT_EQ(counters(rx).restarts[1], c.restarts) << c.rtp_ts;
    }
    vntp_stats_s st{};
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_EQ(st.stream_restarts, 3u);
    vntp_session_destroy(rx);
}

// A camera through a relay that damages its video in turn: reordering, its stream restarted twice
// within a second and corrupted packets right after, then flipped sequence numbers. After each, video is
// back within a second of clean traffic, and the flipped numbers (never sent, so never
// answered) draw no more requests than the camera sent packets plus the tracker's list.
TEST(VntpSession, VideoComesBackAfterDamagedBursts)
{
    TempDir dir;
    const std::string aac = toneAac(dir, "tone.aac", 1);
    ASSERT_FALSE(aac.empty());
    auto rc = recvConfig();
    rc.jitter_target_ms = 250;  // as the application receives
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Relay relay(port, 0, 0);
    relay.lossy = false;
    relay.nack_ssrc = rc.video_ssrc;
    vn::sim::VnSimVntpSender cam(readFile(fixture("ff_h264.h264")), readFile(aac));
    const std::string url = "vntp://127.0.0.1:" + std::to_string(relay.a_port);
    ASSERT_TRUE(cam.start(url, 30.0));

    // Delivered video: the newest capture time (the camera stamps its wall clock).
    std::atomic<int64_t> newest_capture{0};
    std::atomic<bool> pulling{true};
    std::thread puller([&] {
        std::vector<uint8_t> buf(1 << 20);
        while (pulling) {
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1)
                if (f.kind == 0 && f.capture_us > newest_capture) newest_capture = f.capture_us;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // How long after clean traffic resumed a picture captured after that moment came out.
    auto backAfter = [&](int64_t clean_wall_us) {
        waitFor([&] { return newest_capture >= clean_wall_us; }, 30000);
        return newest_capture >= clean_wall_us ? vntp_plat_wallclock_us() - clean_wall_us : INT64_MAX;
    };
    ASSERT_LE(backAfter(vntp_plat_wallclock_us()), 3000000) << "no video at the start";

    auto damageFor = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    struct Phase {
        const char *name;
        int64_t back_us;
    };
    std::vector<Phase> phases;
    // Reordering.
    relay.lossy = true;
    damageFor(std::chrono::milliseconds(1000));
    relay.lossy = false;
    phases.push_back({"reordered", backAfter(vntp_plat_wallclock_us())});

    // The camera restarts its stream twice within a second: a new session (sequence numbers
    // from 0), its timestamps each time from a new origin a minute back.
    const uint64_t restarts = counters(rx).restarts[0];
    for (uint32_t k = 1; k <= 2; k++) {
        cam.stop();
        cam.setTimestampOrigins(0u - k * 60u * 90000u, 0u - k * 60u * 48000u);
        ASSERT_TRUE(cam.start(url, 30.0));
        if (k == 1) damageFor(std::chrono::milliseconds(700));
    }
    phases.push_back({"restarted twice", backAfter(vntp_plat_wallclock_us())});
    // The second restart is acted on once the limit allows.
    EXPECT_TRUE(waitFor([&] { return counters(rx).restarts[0] >= restarts + 2; }, 3000))
        << "the second restart was not acted on";

    // At once corrupted packets: the frames stamped ahead look like restarts again, inside the
    // once-a-second limit.
    relay.corrupt_pct = 15;
    damageFor(std::chrono::milliseconds(700));
    relay.corrupt_pct = 0;
    phases.push_back({"restarted, then corrupted", backAfter(vntp_plat_wallclock_us())});

    // Flipped sequence numbers.
    const uint64_t nacks = relay.nack_seqs, passed = relay.video_passed;
    relay.flip_seq_pct = 5;
    damageFor(std::chrono::milliseconds(1500));
    relay.flip_seq_pct = 0;
    phases.push_back({"flipped sequence numbers", backAfter(vntp_plat_wallclock_us())});
    damageFor(std::chrono::milliseconds(1000));  // what the tracker still asks for afterwards
    const uint64_t asked = relay.nack_seqs - nacks, sent = relay.video_passed - passed;

    pulling = false;
    puller.join();
    cam.stop();
    for (const Phase &p : phases) {
        std::cout << "video back after " << p.name << ": " << p.back_us / 1000 << " ms\n";
        EXPECT_LE(p.back_us, 1000000) << p.name << ": " << p.back_us / 1000 << " ms";
    }
    std::cout << "retransmission requests " << asked << " for " << sent << " video packets\n";
    EXPECT_LE(asked, sent + 1000) << "requests for " << sent << " packets sent";
    vntp_session_destroy(rx);
}

// A camera whose clock steps: both streams' timestamps run 3 s ahead from one packet on. The
// receiver starts over on the new time line at once, so the picture stops for less than a
// second, not for the 3 s of the jump.
TEST(VntpSession, ForwardClockJumpOnBothStreamsLeavesAShortPictureGap)
{
    TempDir dir;
    const std::string aac = toneAac(dir, "tone.aac", 1);
    ASSERT_FALSE(aac.empty());
    auto rc = recvConfig();
    rc.jitter_target_ms = 250;  // as the application receives
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Relay relay(port, 0, 0);
    relay.lossy = false;
    relay.nack_ssrc = rc.video_ssrc;
    relay.audio_ssrc = rc.audio_ssrc;
    vn::sim::VnSimVntpSender cam(readFile(fixture("ff_h264.h264")), readFile(aac));
    ASSERT_TRUE(cam.start("vntp://127.0.0.1:" + std::to_string(relay.a_port), 30.0));
    std::mutex mu;
    std::vector<int64_t> out_us;  // when each video frame came out
    std::atomic<bool> pulling{true};
    std::thread puller([&] {
        std::vector<uint8_t> buf(1 << 20);
        while (pulling) {
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1)
                if (f.kind == 0) {
                    std::lock_guard<std::mutex> g(mu);
                    out_us.push_back(vntp_plat_now_us());
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto framesAfter = [&](int64_t t) {
        std::lock_guard<std::mutex> g(mu);
        return size_t(out_us.end() - std::upper_bound(out_us.begin(), out_us.end(), t));
    };
    ASSERT_TRUE(waitFor(
        [&] { return framesAfter(0) >= 30 && counters(rx).rx_sr[0] >= 2 && counters(rx).rx_sr[1] >= 2; }, 20000))
        << "no steady video and reports at the start";
    const int64_t jump_us = vntp_plat_now_us();
    relay.ahead_s = 3;
    ASSERT_TRUE(waitFor([&] { return framesAfter(jump_us + 2000000) >= 10; }, 10000)) << "no video after the jump";
    pulling = false;
    puller.join();
    cam.stop();
    int64_t gap = 0;
    {
        std::lock_guard<std::mutex> g(mu);
        for (size_t i = 1; i < out_us.size(); i++)
            if (out_us[i] > jump_us) gap = std::max(gap, out_us[i] - out_us[i - 1]);
    }
    const auto c = counters(rx);
    std::printf("picture gap after a +3 s jump: %lld ms; restarts video %llu audio %llu\n", (long long)(gap / 1000),
                (unsigned long long)c.restarts[0], (unsigned long long)c.restarts[1]);
    EXPECT_LT(gap, 1000000);
    EXPECT_EQ(c.restarts[0], 1u);
    EXPECT_EQ(c.restarts[1], 1u);
    vntp_session_destroy(rx);
}

// A datagram longer than the receive buffer is cut by the socket: it is counted and dropped,
// never parsed as the packet it no longer is.
TEST(VntpSession, DatagramsCutByTheReceiveBufferAreDroppedUnread)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    camera.send(port, h264Packet(rc.video_ssrc, 1, 0));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == 1; }));
    // A well-formed RTP packet of the video stream, 4096 bytes long.
    camera.send(port, rtp(rc.video_ssrc, 2, 3000, 96, std::vector<uint8_t>(4096 - 12, 0x41)));
    camera.send(port, h264Packet(rc.video_ssrc, 3, 6000));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == 2; }));
    const auto c = counters(rx);
    EXPECT_EQ(c.rx_truncated, 1u);
    EXPECT_EQ(c.rx_packets, 2u);
    EXPECT_EQ(c.rx_bytes, 2 * h264Packet(rc.video_ssrc, 1, 0).size());
    EXPECT_EQ(c.rx_drops[VNTP_RX_DROP_PARSE] + c.rx_drops[VNTP_RX_DROP_DEPACKETIZE], 0u);
    vntp_session_destroy(rx);
}

// Packets on the RTX SSRC only feed the transport-wide feedback: counted, never media.
TEST(VntpSession, RtxPacketsAreCountedAndGoNowhere)
{
    auto rc = recvConfig();
    rc.rtx_ssrc = 0x44440000u;
    rc.rtx_pt = 99;
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    camera.send(port, h264Packet(rc.video_ssrc, 1, 0));
    for (uint16_t i = 0; i < 4; i++) camera.send(port, rtp(rc.rtx_ssrc, i, 0, 99, std::vector<uint8_t>(32, 0)));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_rtx == 4; }));
    auto c = counters(rx);
    EXPECT_EQ(c.rx_packets, 1u);
    EXPECT_EQ(c.rx_foreign_ssrc, 0u);
    vntp_session_destroy(rx);
}

TEST(VntpSession, TestDropCountsWhatItDrops)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    vntp_test_set_drop_pct(rx, 250);
    Udp camera;
    for (uint16_t i = 0; i < 10; i++) camera.send(port, h264Packet(rc.video_ssrc, i, i * 3000u));
    camera.send(port, rtp(rc.audio_ssrc, 1, 0, 98, kAacFrame));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_test_drops == 10 && counters(rx).rx_audio_packets == 1; }));
    vntp_test_set_drop_pct(rx, -5);
    camera.send(port, h264Packet(rc.video_ssrc, 10, 30000));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == 1; }));
    EXPECT_EQ(counters(rx).rx_test_drops, 10u);
    vntp_session_destroy(rx);
}

// FFmpeg receives the send session's stream through an SDP and decodes it to the source's frames.
TEST(VntpSession, FfmpegDecodesTheSentStreamFromAnSdp)
{
    TempDir dir;
    const std::string h264 = fixture("ff_h264.h264");
    auto vbytes = readFile(h264);
    auto vunits = probeUnits(h264);
    Udp probe;  // a free port for FFmpeg (released just before it binds)
    uint16_t port = probe.port;
    close(probe.fd);
    probe.fd = -1;
    {
        std::ofstream(dir.file("in.sdp")) << "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=vntp\nc=IN IP4 127.0.0.1\nt=0 0\n"
                                          << "m=video " << port << " RTP/AVP 96\na=rtpmap:96 H264/90000\n"
                                          << "a=fmtp:96 packetization-mode=1\n";
    }
    // FFmpeg ends by itself once it has written as many frames as the source has.
    std::string cmd = std::string(VNTP_FFMPEG) + " -nostdin -v error -protocol_whitelist file,udp,rtp -i '" +
                      dir.file("in.sdp") + "' -c copy -frames:v " + std::to_string(vunits.size()) + " -f h264 -y '" +
                      dir.file("out.h264") + "' >/dev/null 2>'" + dir.file("ff.log") + "' & echo $!";
    std::string pid = run(cmd);
    // FFmpeg is ready once its socket is bound.
    char local[16];
    snprintf(local, sizeof local, ":%04X ", unsigned(port));
    ASSERT_TRUE(waitFor([&] { return run("cat /proc/net/udp").find(local) != std::string::npos; }));
    auto scfg = fastSendConfig(port);
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    for (size_t i = 0; i < vunits.size(); i++) {
        ASSERT_EQ(vntp_send_encoded_frame(tx, 0, vbytes.data() + vunits[i].pos, uint32_t(vunits[i].size),
                                          uint32_t(i * 3000), 0, 0, vunits[i].key),
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A last frame lets FFmpeg close the one before.
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, vbytes.data() + vunits[0].pos, uint32_t(vunits[0].size),
                                      uint32_t(vunits.size() * 3000), 0, 0, 1),
              0);
    // Gone, or a zombie nobody reaps: either way it has written its file. One that never
    // got every frame is stopped and its file checked as it is.
    const std::string proc = "/proc/" + pid.substr(0, pid.find('\n'));
    auto gone = [&] {
        std::string st = run("cut -d' ' -f3 " + proc + "/stat 2>/dev/null");
        return st.empty() || st[0] == 'Z';
    };
    const bool ended = waitFor(gone, 60000);
    if (!ended) {
        run("kill -INT " + pid);
        ASSERT_TRUE(waitFor(gone));
    }
    EXPECT_TRUE(ended) << "FFmpeg did not receive every frame";
    vntp_session_destroy(tx);
    auto want = framemd5(h264, "h264");
    auto got = framemd5(dir.file("out.h264"), "h264");
    ASSERT_GE(got.size(), want.size()) << run("cat '" + dir.file("ff.log") + "'");
    got.resize(want.size());
    EXPECT_EQ(got, want);
}

// FFmpeg's RTP muxer sends video with its sender report: booked, but A/V sync waits (status 2)
// while no audio report exists. FFmpeg's report leaves before its first packet and from another
// port; replayed from one camera port as the program's cameras send, it is held until the
// camera's first packet shows that port is the camera's, and booked then.
TEST(VntpSession, FfmpegVideoReportsLeaveAvSyncWaiting)
{
    auto rc = recvConfig();
    strcpy(rc.remote_ip, "127.0.0.1");
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    TempDir dir;
    Udp camera;
    std::string cmd = std::string(VNTP_FFMPEG) + " -nostdin -v error -f h264 -i '" + fixture("ff_h264.h264") +
                      "' -c copy -f rtp -payload_type 96 -ssrc " + std::to_string(rc.video_ssrc) +
                      " 'rtp://127.0.0.1:" + std::to_string(camera.port) + "?rtcpport=" + std::to_string(camera.port) +
                      "' >/dev/null 2>'" + dir.file("ff.log") + "'";
    int st = -1;
    run(cmd, &st);
    ASSERT_EQ(st, 0) << run("cat '" + dir.file("ff.log") + "'");
    const auto sent = camera.drain(300);
    std::vector<uint8_t> report;
    size_t media = 0;
    for (const auto &d : sent) {
        if (d.size() >= 28 && d[1] == 200 && report.empty() && media == 0) report = d;
        if (d.size() >= 12 && (d[1] & 0x7F) == 96) media++;
    }
    ASSERT_FALSE(report.empty()) << "FFmpeg sent no report before its packets";
    ASSERT_GT(media, 0u);
    for (const auto &d : sent) camera.send(port, d);
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_video_packets == media && counters(rx).delivered_video > 0; }));
    EXPECT_GE(counters(rx).rx_foreign_peer, 1u);
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_sr[0] == 1; }));
    vntp_stats_s s0{};
    ASSERT_TRUE(waitFor([&] {
        vntp_get_stats_sized(rx, &s0, sizeof s0);
        return s0.av_status == 2;
    }));
    EXPECT_EQ(counters(rx).rx_sr[1], 0u);
    // An audio report is what A/V sync waited for: the next tick goes past status 2.
    for (uint16_t aseq = 1; aseq <= 3; aseq++)
        camera.send(port, rtp(rc.audio_ssrc, aseq, 48000u + 1024u * (aseq - 1u), 98, kAacFrame));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_audio_packets == 3; }));
    vntp_rtcp_sr_s sr{};
    sr.ssrc = rc.audio_ssrc;
    sr.ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
    sr.rtp_ts = 48000;
    std::vector<uint8_t> b(28);
    ASSERT_EQ(vntp_rtcp_write_sr(b.data(), b.size(), &sr, nullptr, 0), 28);
    camera.send(port, b);
    EXPECT_TRUE(waitFor([&] {
        vntp_get_stats_sized(rx, &s0, sizeof s0);
        return s0.av_status != 2;
    }));
    EXPECT_EQ(counters(rx).rx_sr[1], 1u);
    vntp_session_destroy(rx);
}

// Both streams with sender reports: audio sent 200 ms after its capture time arrives 200 ms late
// relative to video, and A/V sync measures that through the RTP-to-NTP mappings.
TEST(VntpSession, AvSyncMeasuresTheAudioLag)
{
    TempDir dir;
    const std::string h264 = fixture("ff_h264.h264"), aac = dir.file("tone.aac");
    int st = 0;
    run(std::string(VNTP_FFMPEG) +
            " -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 -c:a aac -f adts '" + aac + "'",
        &st);
    ASSERT_EQ(st, 0);
    auto vbytes = readFile(h264), abytes = readFile(aac);
    auto vunits = probeUnits(h264), aunits = probeUnits(aac);
    Pair p;
    ASSERT_NE(p.rx, nullptr);
    ASSERT_NE(p.tx, nullptr);
    ASSERT_EQ(vntp_session_start(p.rx), 0);
    ASSERT_EQ(vntp_session_start(p.tx), 0);
    const int64_t lag_us = 200000;
    int64_t t0 = vntp_plat_wallclock_us();
    size_t vi = 0, ai = 0;
    std::vector<uint8_t> buf(1 << 20);
    vntp_stats_s rs{};
    bool measured = false;
    while (!measured && vntp_plat_wallclock_us() - t0 < 8000000) {
        int64_t now = vntp_plat_wallclock_us();
        // Video loops over the fixture from its first key frame; timestamps run on.
        while (t0 + int64_t(vi) * 33333 <= now) {
            const auto &u = vunits[vi % vunits.size()];
            ASSERT_EQ(vntp_send_encoded_frame(p.tx, 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(vi * 3000),
                                              t0 + int64_t(vi) * 33333, 0, u.key),
                      0);
            vi++;
        }
        while (ai < aunits.size() && t0 + int64_t(ai) * 21333 + lag_us <= now) {
            const auto &a = aunits[ai];
            ASSERT_EQ(vntp_send_encoded_frame(p.tx, 1, abytes.data() + a.pos, uint32_t(a.size), uint32_t(ai * 1024),
                                              t0 + int64_t(ai) * 21333, 0, 1),
                      0);
            ai++;
        }
        vntp_frame_s f;
        while (vntp_recv_frame(p.rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
        }
        ASSERT_EQ(vntp_get_stats_sized(p.rx, &rs, sizeof rs), 0);
        measured = rs.av_status == 0 || rs.av_status == 6;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the streams' own pace
    }
    ASSERT_TRUE(measured) << "status " << rs.av_status;
    EXPECT_NEAR(rs.av_rel_ms, -lag_us / 1000, 30);
}

// A video packet whose timestamp runs 300 ms ahead of the clock, the last before the streams'
// next reports: A/V sync keeps measuring from the packets that agree with the clock.
TEST(VntpSession, AvSyncIgnoresATimestampThatDisagreesWithTheClock)
{
    TempDir dir;
    const std::string h264 = fixture("ff_h264.h264"), aac = dir.file("tone.aac");
    int st = 0;
    run(std::string(VNTP_FFMPEG) +
            " -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 -c:a aac -f adts '" + aac + "'",
        &st);
    ASSERT_EQ(st, 0);
    auto vbytes = readFile(h264), abytes = readFile(aac);
    auto vunits = probeUnits(h264), aunits = probeUnits(aac);
    const auto smallest =
        *std::min_element(vunits.begin(), vunits.end(), [](const auto &a, const auto &b) { return a.size < b.size; });
    ASSERT_LT(smallest.size, 1000u) << "a picture that fits one packet";
    Pair p;
    ASSERT_NE(p.rx, nullptr);
    ASSERT_NE(p.tx, nullptr);
    ASSERT_EQ(vntp_session_start(p.rx), 0);
    ASSERT_EQ(vntp_session_start(p.tx), 0);
    const int64_t lag_us = 200000;
    const int64_t t0 = vntp_plat_wallclock_us();
    size_t vi = 0, ai = 0;
    std::vector<uint8_t> buf(1 << 20);
    vntp_stats_s rs{};
    bool measured = false;
    int64_t damagedAt = 0;
    std::vector<int32_t> after;
    while (vntp_plat_wallclock_us() - t0 < 12000000 &&
           (damagedAt == 0 || vntp_plat_wallclock_us() - damagedAt < 3000000)) {
        const int64_t now = vntp_plat_wallclock_us();
        // Pictures until the lag is measured, then one packet (the fixture's smallest picture)
        // whose timestamp is 300 ms ahead, then none.
        while (damagedAt == 0 && t0 + int64_t(vi) * 33333 <= now) {
            const auto &u = measured ? smallest : vunits[vi % vunits.size()];
            const uint32_t ts = uint32_t(vi * 3000) + (measured ? 27000u : 0u);
            ASSERT_EQ(vntp_send_encoded_frame(p.tx, 0, vbytes.data() + u.pos, uint32_t(u.size), ts,
                                              t0 + int64_t(vi) * 33333, 0, measured ? 0 : u.key),
                      0);
            vi++;
            if (measured) damagedAt = now;
        }
        while (ai < aunits.size() && t0 + int64_t(ai) * 21333 + lag_us <= now) {
            const auto &a = aunits[ai];
            ASSERT_EQ(vntp_send_encoded_frame(p.tx, 1, abytes.data() + a.pos, uint32_t(a.size), uint32_t(ai * 1024),
                                              t0 + int64_t(ai) * 21333, 0, 1),
                      0);
            ai++;
        }
        vntp_frame_s f;
        while (vntp_recv_frame(p.rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
        }
        ASSERT_EQ(vntp_get_stats_sized(p.rx, &rs, sizeof rs), 0);
        if (!measured) measured = rs.av_status == 0 || rs.av_status == 6;
        else if (damagedAt != 0 && (rs.av_status == 0 || rs.av_status == 6)) after.push_back(rs.av_rel_ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the streams' own pace
    }
    ASSERT_TRUE(measured) << "status " << rs.av_status;
    ASSERT_NE(damagedAt, 0);
    ASSERT_FALSE(after.empty());
    for (int32_t rel : after) EXPECT_NEAR(rel, -lag_us / 1000, 30);
}

// The one place in a pulled block of level-coded frames where the level rises by one, or -1 when
// the block has no such step, any other change or a level below the floor.
int levelStep(const std::vector<int16_t> &blk, int floor)
{
    int step = -1;
    if (blk.empty() || blk[0] < floor) return -1;
    for (size_t k = 1; k < blk.size(); k++) {
        if (blk[k] == blk[k - 1]) continue;
        if (step >= 0 || blk[k] != blk[k - 1] + 1) return -1;
        step = int(k);
    }
    return step;
}

// Video sent 200 ms after its capture, sound on time: A/V sync delays the sound to meet the
// pictures. Then the camera's clock steps back 6 s on both streams and its video comes 60 ms
// later still: the sound, once back, is never played earlier than before the step. Frame j of
// the sound holds the level 1000 + j, so a block with one step in it names the capture time of
// its first sample.
TEST(VntpSession, AvSyncKeepsTheSoundDelayThroughAStreamRestart)
{
    const std::string h264 = fixture("ff_h264.h264");
    auto vbytes = readFile(h264);
    auto vunits = probeUnits(h264);
    ASSERT_GT(vunits.size(), 10u);
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    // A frame is its number (two bytes); it decodes to 30 ms at the level 1000 + its number.
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *payload, int32_t length, int32_t, int16_t *out, int32_t capacity,
                    int32_t *type) -> int32_t {
        if (length != 2 || capacity < 1440) return -1;
        std::fill(out, out + 1440, int16_t(1000 + (payload[0] << 8 | payload[1])));
        if (type) *type = 1;
        return 1440;
    };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    dec.channels = [](void *) -> int32_t { return 1; };
    dec.packet_duration = [](void *, const uint8_t *, int32_t) -> int32_t { return 1440; };
    ASSERT_EQ(vntp_set_audio_decoder(rx, &dec), 0);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    auto scfg = fastSendConfig(port);
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);

    // 30 ms frames, pulled 10 ms at a time.
    constexpr int kFloor = 1000, kFrame = 1440, kTicks = 3000;
    std::vector<uint8_t> buf(1 << 20);
    std::vector<int16_t> blk(480);
    struct Played {
        int64_t at_us, lag_us;
    };
    std::vector<Played> played;
    // Median lag of the sound played in [from, to) (ms), or -1.
    auto lagMs = [&](int64_t from, int64_t to) -> double {
        std::vector<int64_t> v;
        for (const Played &p : played)
            if (p.at_us >= from && p.at_us < to) v.push_back(p.lag_us);
        if (v.size() < 10) return -1;
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return double(v[v.size() / 2]) / 1000.0;
    };
    const int64_t t0 = vntp_plat_wallclock_us();
    int64_t video_lag_us = 200000, stepped_at = 0;
    uint32_t back_v = 0, back_a = 0;
    double before_ms = -1;
    size_t vi = 0;
    for (int tick = 0; tick < kTicks; tick++) {
        const int64_t due = t0 + int64_t(tick) * 10000;
        while (vntp_plat_wallclock_us() < due) std::this_thread::sleep_for(std::chrono::microseconds(500));
        const int64_t now = vntp_plat_wallclock_us();
        while (t0 + int64_t(vi) * 33333 + video_lag_us <= now) {
            const auto &u = vunits[vi % vunits.size()];
            ASSERT_EQ(vntp_send_encoded_frame(tx, 0, vbytes.data() + u.pos, uint32_t(u.size),
                                              uint32_t(vi * 3000) - back_v, t0 + int64_t(vi) * 33333, 0, u.key),
                      0);
            vi++;
        }
        if (tick % 3 == 0) {
            const int a = tick / 3;
            const uint8_t frame[2] = {uint8_t(a >> 8), uint8_t(a)};
            ASSERT_EQ(vntp_send_encoded_frame(tx, 1, frame, 2, uint32_t(a) * uint32_t(kFrame) - back_a, due, 0, 1), 0);
        }
        vntp_frame_s f;
        while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
        }
        vntp_audio_block_s info{};
        if (vntp_recv_audio_pcm(rx, blk.data(), 480, &info) == 1 && !info.concealed) {
            const int step = levelStep(blk, kFloor);
            if (step > 0) {
                const int64_t captured = t0 + int64_t(blk[step] - kFloor) * 30000 - int64_t(step) * 1000 / 48;
                played.push_back({now, now - captured});
            }
        }
        if (stepped_at == 0 && tick % 100 == 0 && tick >= 1000) {
            // The sound held back more than 150 ms, and by less than 10 ms more than a second ago.
            const double a = lagMs(now - 2000000, now - 1000000), c = lagMs(now - 1000000, now);
            if (a > 0 && c > 0 && std::abs(a - c) < 10.0 && c > 150.0) {
                before_ms = c;
                stepped_at = now;
                back_v = 6u * 90000u;
                back_a = 6u * 48000u;
                video_lag_us = 260000;
            }
        }
        if (stepped_at && now - stepped_at >= 8000000) break;
    }
    ASSERT_GT(before_ms, 0) << "the sound was not delayed to meet the pictures";
    const auto c = counters(rx);
    EXPECT_GE(c.restarts[0], 1u);
    EXPECT_GE(c.restarts[1], 1u);
    // Back within 4 s of the step (the restart empties the audio buffer), then never earlier.
    int64_t back_at = 0;
    for (int64_t t = stepped_at; t + 1000000 <= stepped_at + 4000000 && !back_at; t += 100000)
        if (lagMs(t, t + 1000000) >= before_ms - 40.0) back_at = t + 1000000;
    ASSERT_NE(back_at, 0) << "sound " << lagMs(stepped_at + 3000000, stepped_at + 4000000) << " ms late, before "
                          << before_ms << " ms";
    double least = 1e9;
    for (int64_t t = back_at; t + 1000000 <= stepped_at + 8000000; t += 500000) {
        const double l = lagMs(t, t + 1000000);
        least = std::min(least, l);
        EXPECT_GE(l, before_ms - 40.0) << "sound earlier than before the step, " << (t - stepped_at) / 1000
                                       << " ms after it";
    }
    std::printf("sound %.0f ms late before the step, back after %lld ms, then at least %.0f ms late\n", before_ms,
                (long long)((back_at - stepped_at) / 1000), least);
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// The receiving process is stopped for 400 ms (SIGSTOP): for that time nothing reads its socket
// and nothing pulls its sound. The datagrams waited in its socket, not on the network: once it
// runs again, the sound and the pictures are played as late as before the stop. Frame j of the
// sound holds the level 1000 + j, so a pulled block with a step in it names the capture time it
// plays. The jitter buffer's target stays where it was.
TEST(VntpSession, AStoppedReceivingProcessIsNoNetworkDelay)
{
    const std::string h264 = fixture("ff_h264.h264");
    auto vbytes = readFile(h264);
    auto vunits = probeUnits(h264);
    ASSERT_GT(vunits.size(), 10u);
    TempDir dir;
    const std::string logPath = dir.file("played.bin");
    int portPipe[2];
    ASSERT_EQ(pipe(portPipe), 0);
    constexpr int kFloor = 1000, kFrame = 960;  // 20 ms frames
    constexpr int64_t kRunUs = 16000000, kStopAtUs = 7000000, kStopUs = 400000;
    // What the receiving process logs: a sound block's or a picture's lag, or the audio target.
    enum What : int32_t {
        kSound,
        kPicture,
        kTarget
    };
    struct Played {
        int64_t at_us, lag_us;
        int32_t what;
    };
    const int64_t t0 = vntp_plat_wallclock_us() + 500000;  // the first frames are sent then
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The receiving process: a 10 ms block on a 10 ms beat, a missed beat skipped as a
        // timer's is; every block and picture logged with how long ago it was captured.
        close(portPipe[0]);
        auto rcfg = recvConfig();
        vntp_session_s *rx = vntp_session_create(&rcfg);
        vntp_audio_decoder_s dec{};
        dec.decode = [](void *, const uint8_t *payload, int32_t length, int32_t, int16_t *out, int32_t capacity,
                        int32_t *type) -> int32_t {
            if (length != 2 || capacity < kFrame) return -1;
            std::fill(out, out + kFrame, int16_t(kFloor + (payload[0] << 8 | payload[1])));
            if (type) *type = 1;
            return kFrame;
        };
        dec.reset = [](void *) {};
        dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
        dec.channels = [](void *) -> int32_t { return 1; };
        dec.packet_duration = [](void *, const uint8_t *, int32_t) -> int32_t { return kFrame; };
        if (!rx || vntp_set_audio_decoder(rx, &dec) != 0 || vntp_session_start(rx) != 0) _exit(2);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        if (write(portPipe[1], &port, sizeof port) != ssize_t(sizeof port)) _exit(3);
        FILE *out = fopen(logPath.c_str(), "wb");
        if (!out) _exit(4);
        std::vector<uint8_t> buf(1 << 20);
        std::vector<int16_t> blk(480);
        int64_t due = vntp_plat_wallclock_us();
        for (int tick = 0; vntp_plat_wallclock_us() < t0 + kRunUs; tick++) {
            due += 10000;
            int64_t now = vntp_plat_wallclock_us();
            if (now < due) {
                std::this_thread::sleep_for(std::chrono::microseconds(due - now));
                now = vntp_plat_wallclock_us();
            } else if (now - due > 20000) {
                due = now;
            }
            vntp_stats_s st{};
            if (tick % 10 == 0 && vntp_get_stats_sized(rx, &st, sizeof st) == 0) {
                const Played p{now, int64_t(st.audio_target_ms) * 1000, kTarget};
                fwrite(&p, sizeof p, 1, out);
            }
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                const Played p{now, now - f.capture_us, kPicture};
                if (f.kind == 0 && f.capture_us > 0) fwrite(&p, sizeof p, 1, out);
            }
            vntp_audio_block_s info{};
            if (vntp_recv_audio_pcm(rx, blk.data(), 480, &info) != 1 || info.concealed) continue;
            const int step = levelStep(blk, kFloor);
            if (step <= 0) continue;
            const int64_t captured = t0 + int64_t(blk[step] - kFloor) * 20000 - int64_t(step) * 1000 / 48;
            const Played p{now, now - captured, kSound};
            fwrite(&p, sizeof p, 1, out);
        }
        fclose(out);
        vntp_session_destroy(rx);
        _exit(0);
    }
    close(portPipe[1]);
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reap{child};
    uint16_t port = 0;
    pollfd pfd{portPipe[0], POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 10000), 1) << "the receiving process did not start";
    ASSERT_EQ(read(portPipe[0], &port, sizeof port), ssize_t(sizeof port));
    close(portPipe[0]);
    auto scfg = fastSendConfig(port);
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    size_t vi = 0, ai = 0;
    int64_t stoppedAt = 0, resumedAt = 0;
    int status = -1;
    while (vntp_plat_wallclock_us() < t0 + kRunUs + 10000000) {
        const int64_t now = vntp_plat_wallclock_us();
        while (t0 + int64_t(vi) * 33333 <= now) {
            const auto &u = vunits[vi % vunits.size()];
            ASSERT_EQ(vntp_send_encoded_frame(tx, 0, vbytes.data() + u.pos, uint32_t(u.size), uint32_t(vi * 3000),
                                              t0 + int64_t(vi) * 33333, 0, u.key),
                      0);
            vi++;
        }
        while (t0 + int64_t(ai) * 20000 <= now) {
            const uint8_t frame[2] = {uint8_t(ai >> 8), uint8_t(ai)};
            ASSERT_EQ(vntp_send_encoded_frame(tx, 1, frame, 2, uint32_t(ai) * uint32_t(kFrame),
                                              t0 + int64_t(ai) * 20000, 0, 1),
                      0);
            ai++;
        }
        if (!stoppedAt && now >= t0 + kStopAtUs) {
            ASSERT_EQ(kill(child, SIGSTOP), 0);
            stoppedAt = now;
        }
        if (stoppedAt && !resumedAt && now >= stoppedAt + kStopUs) {
            ASSERT_EQ(kill(child, SIGCONT), 0);
            resumedAt = vntp_plat_wallclock_us();
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            reap.pid = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    vntp_session_destroy(tx);
    ASSERT_EQ(reap.pid, 0) << "the receiving process did not end";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_NE(resumedAt, 0);
    std::vector<Played> played;
    {
        std::ifstream in(logPath, std::ios::binary);
        Played p;
        while (in.read(reinterpret_cast<char *>(&p), sizeof p)) played.push_back(p);
    }
    // Median (ms) of what was logged in [from, to).
    auto medianMs = [&](int32_t what, int64_t from, int64_t to) -> double {
        std::vector<int64_t> v;
        for (const Played &p : played)
            if (p.what == what && p.at_us >= from && p.at_us < to) v.push_back(p.lag_us);
        if (v.size() < 5) return -1;
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return double(v[v.size() / 2]) / 1000.0;
    };
    const double target = medianMs(kTarget, t0 + 4000000, stoppedAt);
    ASSERT_GT(target, 0);
    int64_t highest = 0;
    for (const Played &p : played)
        if (p.what == kTarget && p.at_us >= resumedAt) highest = std::max(highest, p.lag_us / 1000);
    std::printf("audio target %.0f ms before the stop, at most %lld ms after it\n", target, (long long)highest);
    EXPECT_LE(double(highest), target + 30.0) << "the stop was taken for a delay of the network";
    // Once the sound the stop held up has been caught up: the sound as late as before, the
    // pictures no later than the later of the two was before (A/V sync may bring them to the
    // sound).
    const double soundBefore = medianMs(kSound, t0 + 4000000, stoppedAt);
    ASSERT_GT(soundBefore, 0) << "sound not played before the stop";
    for (int32_t what : {kSound, kPicture}) {
        const char *name = what == kPicture ? "pictures" : "sound";
        double before = medianMs(what, t0 + 4000000, stoppedAt);
        ASSERT_GT(before, 0) << name << " not played before the stop";
        std::vector<double> after;
        for (int64_t t = resumedAt + 4000000; t + 1000000 <= t0 + kRunUs; t += 1000000)
            after.push_back(medianMs(what, t, t + 1000000));
        std::string line;
        for (double a : after) line += " " + std::to_string(int(a));
        std::printf("%s: %.0f ms late before the stop; after it, second by second from the 5th:%s ms\n", name, before,
                    line.c_str());
        if (what == kPicture) before = std::max(before, soundBefore);
        for (double a : after) {
            EXPECT_GT(a, 0) << name << " not played in a second after the stop";
            EXPECT_LT(a, before + 30.0) << name << " later after the stop:" << line;
        }
    }
}

// The send role's capture clock under the receiver's corrections: the first one steps it at
// once, corrections within 25 s of a step are ignored, a small residual moves the target by a
// quarter and the clock slews there at 1 µs per 500 µs, a residual above 100 ms steps again.
// A first correction beyond an hour is not followed.
TEST(VntpSession, CaptureClockStepsThenSlews)
{
    const int64_t s_ = 1000000;
    struct Step {
        int64_t at_us, k_us;
        int result;
        int64_t target_us, offset_us;
    } steps[] = {
        {0, 2500000, VNTP_TX_CLOCK_STEPPED, -2500000, -2500000},
        {10 * s_, 1000000, VNTP_TX_CLOCK_QUIET, -2500000, -2500000},
        {30 * s_, 40000, VNTP_TX_CLOCK_MOVED, -2510000, -2500000},
        {61 * s_, 150000, VNTP_TX_CLOCK_STEPPED, -2660000, -2660000},
        {70 * s_, 40000, VNTP_TX_CLOCK_QUIET, -2660000, -2660000},
    };
    vntp_tx_clock_s c;
    vntp_tx_clock_init(&c);
    const int64_t base = 1000 * s_;
    EXPECT_EQ(vntp_tx_clock_read(&c, 777, base), 777);  // not synced: the steady clock itself
    for (const auto &st : steps) {
        SCOPED_TRACE(st.at_us);
        vntp_tx_clock_read(&c, 0, base + st.at_us);  // the host stamps frames all along
        EXPECT_EQ(vntp_tx_clock_on_correction(&c, st.k_us, base + st.at_us), st.result);
        EXPECT_EQ(c.target_us, st.target_us);
        EXPECT_EQ(c.offset_us, st.offset_us);
        if (st.result == VNTP_TX_CLOCK_MOVED) {
            // 10 ms at 1 µs per 500 µs takes 5 s: halfway after 2.5 s, there after 5 s, no further.
            EXPECT_EQ(vntp_tx_clock_read(&c, 0, base + st.at_us + 2500000), -2505000);
            EXPECT_EQ(vntp_tx_clock_read(&c, 0, base + st.at_us + 5000000), -2510000);
            EXPECT_EQ(vntp_tx_clock_read(&c, 0, base + st.at_us + 9000000), -2510000);
        }
    }
    EXPECT_EQ(c.steps, 1u);
    vntp_tx_clock_s far;
    vntp_tx_clock_init(&far);
    EXPECT_EQ(vntp_tx_clock_on_correction(&far, 5000 * s_, base), VNTP_TX_CLOCK_REFUSED);
    EXPECT_EQ(far.synced, 0);
    EXPECT_EQ(vntp_tx_clock_read(&far, 777, base + s_), 777);
}

// A camera whose capture clock runs 150 ms ahead: the receiver sends its first clock correction
// with the next report, then keeps quiet for 2 s while the device steps; a send session fed that
// correction by its receiver steps its capture clock back by it.
TEST(VntpSession, ClockCorrectionOnTheWireAndItsQuietPeriod)
{
    ASSERT_FALSE(std::string(VNTP_TSHARK).empty() || std::string(VNTP_TEXT2PCAP).empty());
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    const int64_t ahead_us = 150000;
    struct App {
        int64_t at_us;
        std::vector<uint8_t> dgram;
    };
    std::vector<App> apps;
    std::vector<std::vector<uint8_t>> reports;
    std::vector<int64_t> sent_at_us;
    auto t0 = std::chrono::steady_clock::now();
    auto elapsed_us = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    uint16_t seq = 0;
    while (apps.size() < 2 && elapsed_us() < 20000000) {
        vntp_rtp_header_s h{};
        h.payload_type = 98;
        h.sequence = seq;
        h.timestamp = uint32_t(seq) * 1024u;
        h.ssrc = rc.audio_ssrc;
        h.marker = 1;
        vntp_rtp_ext_elem_s e;
        vntp_rtp_ext_set_abs_capture_time(&e, vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us() + ahead_us),
                                          nullptr);
        std::vector<uint8_t> pkt(64);
        int hl = vntp_rtp_write_header_exts(pkt.data(), pkt.size(), &h, &e, 1);
        ASSERT_GT(hl, 0);
        pkt.resize(size_t(hl));
        pkt.insert(pkt.end(), kAacFrame.begin(), kAacFrame.end());
        sent_at_us.push_back(elapsed_us());
        camera.send(port, pkt);
        seq++;
        for (auto &d : camera.drain(20)) {  // the stream's pace: one packet per 20 ms
            reports.push_back(d);
            // APP (204) somewhere in the compound
            for (size_t off = 0; off + 4 <= d.size();) {
                size_t len = (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
                if (d[off + 1] == 204) apps.push_back({elapsed_us(), d});
                off += len;
            }
        }
    }
    ASSERT_GE(apps.size(), 2u);
    auto rows = tsharkFields({apps[0].dgram}, "-e rtcp.pt -e rtcp.app.name");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("204"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("VNTC"), std::string::npos) << rows[0];
    // The correction: 8 bytes after the APP header and name, big-endian.
    const auto &d = apps[0].dgram;
    size_t off = 0;
    while (d[off + 1] != 204) off += (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
    int64_t corr = 0;
    for (int i = 0; i < 8; i++) corr = corr << 8 | d[off + 16 + size_t(i)];
    EXPECT_NEAR(double(corr), double(ahead_us), 20000.0);
    // The next one follows the 2 s quiet period, from an estimator restarted after it: it counts
    // only packets sent after the quiet period (less half a second for their delivery).
    const auto &d1 = apps[1].dgram;
    size_t off1 = 0;
    while (d1[off1 + 1] != 204) off1 += (size_t(d1[off1 + 2]) << 8 | d1[off1 + 3]) * 4 + 4;
    unsigned samples1 = unsigned(d1[off1 + 24]) << 8 | d1[off1 + 25];
    EXPECT_GE(apps[1].at_us - apps[0].at_us, 1900000) << "a correction inside the quiet period";
    auto after_quiet = std::count_if(sent_at_us.begin(), sent_at_us.end(),
                                     [&](int64_t t) { return t >= apps[0].at_us + 1500000 && t <= apps[1].at_us; });
    EXPECT_LE(samples1, unsigned(after_quiet)) << "of " << sent_at_us.size() << " packets";

    // The send role follows the correction it receives from its receiver.
    vntp_session_destroy(rx);
    rx = nullptr;
    Udp receiver;
    auto scfg = sendConfig(receiver.port);
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    EXPECT_EQ(vntp_clock_is_synced(tx), 0);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 1, kAacFrame.data(), uint32_t(kAacFrame.size()), 0, 0, 0, 1), 0);
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    uint8_t b[2048];
    ASSERT_GT(recvfrom(receiver.fd, b, sizeof b, 0, reinterpret_cast<sockaddr *>(&from), &fl), 0);
    sendto(receiver.fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&from), sizeof from);
    ASSERT_TRUE(waitFor([&] { return vntp_clock_is_synced(tx) == 1; }));
    int64_t diff = vntp_tx_clock_now_us(tx) - vntp_plat_steady_wall_us();
    EXPECT_NEAR(double(diff), double(-corr), 1000.0);
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// The receiver's REMB caps the sender's target from the next transport feedback on; a REMB
// that names none of the sender's streams is counted and changes nothing.
TEST(VntpSession, RembCapsTheTargetBitrate)
{
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    auto scfg = sendConfig(port);
    scfg.bwe_start_bps = 2000000;
    std::atomic<uint32_t> target{0};
    scfg.on_target_bitrate = [](void *u, uint32_t bps, uint32_t) {
        static_cast<std::atomic<uint32_t> *>(u)->store(bps);
    };
    scfg.on_target_bitrate_user = &target;
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(vntp_send_remb(tx, 100000), -2);  // a send session sends no REMB
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    std::vector<uint8_t> au(3000, 0x5A);
    au[0] = 0, au[1] = 0, au[2] = 0, au[3] = 1, au[4] = 0x41;
    uint32_t frame = 0;
    auto sendUntil = [&](const std::function<bool()> &done) {
        for (int i = 0; i < 300 && !done(); i++) {
            vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), frame * 3000, 0, 0, 0);
            frame++;
            std::this_thread::sleep_for(std::chrono::milliseconds(33));  // the frame rate
        }
        return done();
    };
    ASSERT_TRUE(sendUntil([&] { return counters(tx).twcc_fb_received > 0; }));
    ASSERT_EQ(vntp_send_remb(rx, 400000), 0);
    ASSERT_TRUE(sendUntil([&] { return counters(tx).tx_remb_changes == 1 && target.load() <= 400000u; }))
        << "target " << target.load();
    {
        // Once the probing at the first feedback is over (a second), a higher cap lets the probe
        // controller probe up to it at once.
        uint64_t fb = counters(tx).twcc_fb_received;
        ASSERT_TRUE(sendUntil([&] { return counters(tx).twcc_fb_received >= fb + 15; }));
        auto &log = capturedLog();
        ASSERT_EQ(vntp_send_remb(rx, 3000000), 0);
        EXPECT_TRUE(sendUntil([&] { return counters(tx).tx_remb_changes == 2; }));
        EXPECT_TRUE(waitFor([&] { return log.has("target=3000000 bps count=5"); })) << log.text();
        EXPECT_TRUE(log.has("probe[remb]: cluster id="));
    }
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);

    // REMBs from a receiver of our own: one for another device's streams, then one for ours.
    Udp receiver;
    auto fcfg = sendConfig(receiver.port);
    tx = vntp_session_create(&fcfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 1, kAacFrame.data(), uint32_t(kAacFrame.size()), 0, 0, 0, 1), 0);
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    uint8_t b[2048];
    ASSERT_GT(recvfrom(receiver.fd, b, sizeof b, 0, reinterpret_cast<sockaddr *>(&from), &fl), 0);
    struct Case {
        uint32_t ssrc;
        uint64_t foreign, changes;
    } cases[] = {{0x12345678u, 1, 0}, {fcfg.audio_ssrc, 1, 1}};
    for (const auto &c : cases) {
        std::vector<uint8_t> remb(64);
        int n = vntp_rtcp_write_remb(remb.data(), remb.size(), 0, &c.ssrc, 1, 500000);
        ASSERT_GT(n, 0);
        sendto(receiver.fd, remb.data(), size_t(n), 0, reinterpret_cast<sockaddr *>(&from), sizeof from);
        EXPECT_TRUE(waitFor([&] {
            auto k = counters(tx);
            return k.tx_remb_foreign == c.foreign && k.tx_remb_changes == c.changes;
        })) << std::hex
            << c.ssrc;
    }
    vntp_session_destroy(tx);
}

// With VNTP_KFR_USE_FIR the key-frame requests are FIRs numbered 1, 2, 3.
TEST(VntpSession, FirSequenceNumbers)
{
    setenv("VNTP_KFR_USE_FIR", "1", 1);
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    unsetenv("VNTP_KFR_USE_FIR");
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    camera.send(port, rtp(rc.audio_ssrc, 1, 0, 98, kAacFrame));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_packets == 1; }));
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(waitFor([&] { return counters(rx).fir_sent == uint64_t(i); }));
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(210));  // past the 200 ms guard
        ASSERT_EQ(vntp_request_keyframe(rx), 0);
    }
    ASSERT_TRUE(waitFor([&] { return counters(rx).fir_sent == 3; }));
    std::vector<std::vector<uint8_t>> firs;
    for (auto &d : camera.drain(300))
        if (d.size() > 1 && d[1] == 206) firs.push_back(d);
    auto rows = tsharkFields(firs, "-e rtcp.psfb.fir.fci.csn");
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "2", "3"}));
    vntp_session_destroy(rx);
}

// The receiver as the program configures it: the camera's address, no port. While the camera
// sends, sender reports from another port of that address are refused, before and after the
// camera's own report, which alone is booked.
TEST(VntpSession, RtcpFromAnotherPortOfTheCamerasAddressChangesNothing)
{
    auto rc = recvConfig();
    strcpy(rc.remote_ip, "127.0.0.1");
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera, other;
    ASSERT_NE(camera.port, other.port);
    auto report = [&](uint32_t rtpTs) {
        vntp_rtcp_sr_s sr{};
        sr.ssrc = rc.audio_ssrc;
        sr.ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
        sr.rtp_ts = rtpTs;
        std::vector<uint8_t> b(28);
        EXPECT_EQ(vntp_rtcp_write_sr(b.data(), b.size(), &sr, nullptr, 0), 28);
        return b;
    };
    uint16_t seq = 1;
    auto cameraSends = [&](uint64_t packets) {
        camera.send(port, rtp(rc.audio_ssrc, seq, uint32_t(seq) * 1024, 98, kAacFrame));
        ++seq;
        return waitFor([&] { return counters(rx).rx_packets == packets; });
    };
    ASSERT_TRUE(cameraSends(1));
    // Handled in the order they came: the camera's next packet follows the other's report.
    other.send(port, report(999000));
    ASSERT_TRUE(cameraSends(2));
    EXPECT_EQ(counters(rx).rx_sr[1], 0u);
    EXPECT_EQ(counters(rx).rx_foreign_peer, 1u);
    camera.send(port, report(2048));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_sr[1] == 1; }));
    other.send(port, report(999000));
    ASSERT_TRUE(cameraSends(3));
    auto c = counters(rx);
    EXPECT_EQ(c.rx_sr[1], 1u);
    EXPECT_EQ(c.rx_foreign_peer, 2u);
    EXPECT_EQ(c.rx_audio_packets, 3u);
    vntp_session_destroy(rx);
}

// A camera reports before its media: its video and audio sender reports that come before its
// first RTP packet count once that packet shows their source, whether or not the camera's
// address is configured, and the first video receiver report answers the video one (LSR, the
// middle 32 bits of its NTP time). A report from another port before then counts for nothing.
TEST(VntpSession, ReportsBeforeTheFirstPacketCountOnceItComes)
{
    for (bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "address configured" : "no address configured");
        auto rc = recvConfig();
        if (configured) strcpy(rc.remote_ip, "127.0.0.1");
        vntp_session_s *rx = vntp_session_create(&rc);
        ASSERT_NE(rx, nullptr);
        uint16_t port = 0;
        ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
        ASSERT_EQ(vntp_session_start(rx), 0);
        Udp camera, other;
        auto report = [&](uint32_t ssrc, uint64_t ntp) {
            vntp_rtcp_sr_s sr{};
            sr.ssrc = ssrc;
            sr.ntp = ntp;
            sr.rtp_ts = 0;
            std::vector<uint8_t> b(28);
            EXPECT_EQ(vntp_rtcp_write_sr(b.data(), b.size(), &sr, nullptr, 0), 28);
            return b;
        };
        const uint64_t ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
        const uint64_t foreign_ntp = ntp - (uint64_t(7) << 32);
        other.send(port, report(rc.video_ssrc, foreign_ntp));
        camera.send(port, report(rc.video_ssrc, ntp));
        camera.send(port, report(rc.audio_ssrc, ntp + (uint64_t(1) << 28)));
        ASSERT_TRUE(waitFor([&] { return counters(rx).rx_foreign_peer == 3; }));
        EXPECT_EQ(counters(rx).rx_sr[0], 0u);
        camera.send(port, h264Packet(rc.video_ssrc, 1, 0));
        ASSERT_TRUE(waitFor([&] { return counters(rx).rx_sr[0] == 1 && counters(rx).rx_sr[1] == 1; }))
            << counters(rx).rx_sr[0] << " " << counters(rx).rx_sr[1];
        // The first video receiver report carries the camera's reference time.
        uint32_t lsr = 0;
        uint16_t seq = 2;
        ASSERT_TRUE(waitFor(
            [&] {
                camera.send(port, h264Packet(rc.video_ssrc, seq, uint32_t(seq) * 3000));
                seq++;
                uint8_t b[2048];
                ssize_t n = recv(camera.fd, b, sizeof b, 0);
                if (n < 32 || b[1] != 201 || (b[0] & 0x1F) == 0) return false;
                const uint32_t src = uint32_t(b[8]) << 24 | uint32_t(b[9]) << 16 | uint32_t(b[10]) << 8 | b[11];
                if (src != rc.video_ssrc) return false;
                lsr = uint32_t(b[24]) << 24 | uint32_t(b[25]) << 16 | uint32_t(b[26]) << 8 | b[27];
                return true;
            },
            5000));
        EXPECT_EQ(lsr, uint32_t(ntp >> 16));
        auto c = counters(rx);
        EXPECT_EQ(c.rx_sr[0], 1u);
        EXPECT_EQ(c.rx_sr[1], 1u);
        vntp_session_destroy(rx);
    }
}

// The camera's first RTP port is the session's for its life. Nothing from another port of its
// address is taken before the camera's first packet, nor after 2 s of the camera's silence:
// not packets that go on with its stream, not reports; the camera then goes on as before, and
// the receiver's reports still go to it. Only a sender that restarts the stream from a new port
// after the silence moves the session there, its reports with it.
TEST(VntpSession, AnotherPortOfTheCamerasAddressTakesNothingAfterItsSilence)
{
    auto rc = recvConfig();
    strcpy(rc.remote_ip, "127.0.0.1");
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera, other;
    ASSERT_NE(camera.port, other.port);
    auto report = [&](uint32_t rtpTs) {
        vntp_rtcp_sr_s sr{};
        sr.ssrc = rc.audio_ssrc;
        sr.ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
        sr.rtp_ts = rtpTs;
        std::vector<uint8_t> b(28);
        EXPECT_EQ(vntp_rtcp_write_sr(b.data(), b.size(), &sr, nullptr, 0), 28);
        return b;
    };
    // Both on the camera's time line: 1024 samples a packet from the time of its first one.
    uint16_t seq = 100;
    const auto t0 = std::chrono::steady_clock::now();
    auto tsNow = [&] {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        return uint32_t(480000 + us * 48 / 1000);
    };
    auto send = [&](const Udp &from) { from.send(port, rtp(rc.audio_ssrc, seq++, tsNow(), 98, kAacFrame)); };
    other.send(port, report(480000));
    send(camera);
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_packets == 1; }));
    EXPECT_EQ(counters(rx).rx_sr[1], 0u) << "a report before the camera's first packet was taken";
    EXPECT_EQ(counters(rx).rx_foreign_peer, 1u);
    for (int i = 0; i < 4; i++) send(camera);
    camera.send(port, report(tsNow()));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_packets == 5 && counters(rx).rx_sr[1] == 1; }));
    const auto silent_from = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() - silent_from >= std::chrono::seconds(2); }));
    // The other port goes on with the camera's stream and reports on it.
    for (int i = 0; i < 5; i++) send(other);
    other.send(port, report(tsNow()));
    for (int i = 0; i < 5; i++) send(other);
    // The camera goes on; what it sends is taken, the other port's is not.
    for (int i = 0; i < 5; i++) send(camera);
    camera.send(port, report(tsNow()));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_foreign_peer == 12 && counters(rx).rx_sr[1] == 2; }))
        << counters(rx).rx_foreign_peer << " refused, " << counters(rx).rx_sr[1] << " reports";
    auto c = counters(rx);
    EXPECT_EQ(c.rx_audio_packets, 10u);
    EXPECT_EQ(c.sender_changes, 0u);
    // Feedback goes to the camera only.
    other.drain(20);
    camera.drain(20);
    ASSERT_EQ(vntp_request_keyframe(rx), 0);
    vntp_session_fence(rx);
    bool pli = false;
    for (const auto &d : camera.drain(300))
        if (d.size() >= 12 && d[1] == 206 && (d[0] & 0x1F) == 1) pli = true;
    EXPECT_TRUE(pli);
    EXPECT_TRUE(other.drain(50).empty());
    // A sender restarted on the other port after the camera's silence: its report and its new
    // stream, far behind the old one, move the session there, and its reports with it.
    const auto silent_again = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        waitFor([&] { return std::chrono::steady_clock::now() - silent_again >= std::chrono::milliseconds(1200); }));
    uint16_t rseq = 7;
    other.send(port, report(0));
    for (int i = 0; i < 3; i++) other.send(port, rtp(rc.audio_ssrc, rseq++, 1024u * uint32_t(i), 98, kAacFrame));
    other.send(port, report(3 * 1024));
    ASSERT_TRUE(waitFor([&] { return counters(rx).sender_changes == 1 && counters(rx).rx_sr[1] == 3; }))
        << counters(rx).sender_changes << " sender changes, " << counters(rx).rx_sr[1] << " reports";
    const uint64_t refused = counters(rx).rx_foreign_peer;
    send(camera);
    other.send(port, rtp(rc.audio_ssrc, rseq++, 3 * 1024, 98, kAacFrame));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_foreign_peer == refused + 1; }));
    vntp_session_destroy(rx);
}

TEST(VntpSession, ForeignSsrcAndForeignSourceAreCountedAndDropped)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera, intruder;
    // A foreign SSRC before any peer: dropped, and it does not become the peer.
    intruder.send(port, rtp(0xDEADBEEF, 1, 0, 98, kAacFrame));
    camera.send(port, rtp(rc.audio_ssrc, 1, 0, 98, kAacFrame));
    // Once the camera is the peer, a session SSRC from another source is refused.
    intruder.send(port, rtp(rc.audio_ssrc, 2, 1024, 98, kAacFrame));
    camera.send(port, rtp(rc.audio_ssrc, 3, 2048, 98, kAacFrame));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_packets == 2; }));
    auto c = counters(rx);
    EXPECT_EQ(c.rx_foreign_ssrc, 1u);
    EXPECT_EQ(c.rx_foreign_peer, 1u);
    EXPECT_EQ(c.rx_audio_packets, 2u);
    // Key-frame requests go to the camera, never to the intruder.
    ASSERT_EQ(vntp_request_keyframe(rx), 0);
    vntp_session_fence(rx);
    auto got = camera.drain(300);
    bool pli = false;
    for (const auto &d : got)
        if (d.size() >= 12 && d[1] == 206 && (d[0] & 0x1F) == 1) pli = true;
    EXPECT_TRUE(pli);
    EXPECT_TRUE(intruder.drain(50).empty());
    vntp_session_destroy(rx);
}

// Single crafted datagrams from the camera's own address between its audio packets: each belongs
// by its SSRC to a stream that does not carry its payload type, so it is dropped and counted, and
// the audio goes on as before: no restart, every real frame delivered, nothing on the video side.
TEST(VntpSession, DatagramsOfAnotherStreamsPayloadTypeAreDropped)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    uint16_t seq = 1000;
    uint32_t ts = 4800000;  // 100 s into the stream
    uint64_t sent = 0;
    auto realAudio = [&](int n) {
        for (int i = 0; i < n; i++, seq++, ts += 1024, sent++)
            camera.send(port, rtp(rc.audio_ssrc, seq, ts, 98, kAacFrame));
        return waitFor([&] { return counters(rx).delivered_audio == sent; });
    };
    // Video SSRC, audio payload type: a CSRC list of ten and no payload, 52 bytes.
    auto noPayload = rtp(rc.video_ssrc, 5000, 0, 98, {});
    noPayload[0] |= 10;
    noPayload.resize(52, 0x11);
    // The camera's video packet with payload type 96 turned into 98 by one bit.
    auto flipped = h264Packet(rc.video_ssrc, 30000, 270000);
    flipped[1] ^= 96 ^ 98;
    struct Case {
        const char *name;
        std::vector<uint8_t> datagram;
    } cases[] = {
        {"video SSRC, audio payload type, no payload", noPayload},
        {"audio SSRC, video payload type", rtp(rc.audio_ssrc, 1010, 0, 96, kAacFrame)},
        {"video packet, payload type bit flipped to audio", flipped},
    };
    ASSERT_TRUE(realAudio(5));
    uint64_t dropped = 0;
    for (const auto &c : cases) {
        uint64_t rtcp_before = counters(rx).rx_rtcp;
        camera.send(port, c.datagram);
        ASSERT_TRUE(realAudio(5)) << c.name << ": " << counters(rx).delivered_audio << "/" << sent;
        auto k = counters(rx);
        EXPECT_EQ(k.rx_drops[VNTP_RX_DROP_PT], ++dropped) << c.name;
        EXPECT_EQ(k.restarts[1], 0u) << c.name;
        EXPECT_EQ(k.restarts_deferred, 0u) << c.name;
        EXPECT_EQ(k.rx_audio_packets, sent) << c.name;
        EXPECT_EQ(k.rx_video_packets, 0u) << c.name;
        EXPECT_EQ(k.rx_rtcp, rtcp_before) << c.name;
    }
    EXPECT_EQ(counters(rx).anack_requested, 0u);
    vntp_session_destroy(rx);
}

// Audio NACK at the camera's pace (50 packets a second): steady loss of every tenth packet asks for
// each loss at most VNTP_ANACK_MAX_RETRIES times; then one forged packet 20,000 numbers ahead clears
// the list, and the second after it asks for no more than its packets and the banked budget.
TEST(VntpSession, AudioRetransmissionRequestsStayBounded)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    uint16_t seq = 1;
    uint32_t ts = 0;
    uint64_t arrived = 0, lost = 0;
    auto stream = [&](int n, bool lossy) {
        for (int i = 0; i < n; i++, seq++, ts += 960) {
            if (lossy && seq % 10 == 5) {
                lost++;
                continue;
            }
            camera.send(port, rtp(rc.audio_ssrc, seq, ts, 98, kAacFrame));
            arrived++;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return waitFor([&] { return counters(rx).rx_audio_packets == arrived; });
    };
    ASSERT_TRUE(stream(100, true));
    // The last losses may still be young; a second of clean packets lets every loss run its course.
    ASSERT_TRUE(stream(50, false));
    uint64_t steady = counters(rx).anack_requested;
    std::printf("steady loss: %llu losses, %llu requests (limit %d per loss)\n", (unsigned long long)lost,
                (unsigned long long)steady, VNTP_ANACK_MAX_RETRIES);
    EXPECT_GT(steady, 0u);
    EXPECT_LE(steady, lost * VNTP_ANACK_MAX_RETRIES);

    camera.send(port, rtp(rc.audio_ssrc, uint16_t(seq + 20000), ts + 20000u * 960u, 98, kAacFrame));
    arrived++;
    ASSERT_TRUE(stream(50, false));
    uint64_t after = counters(rx).anack_requested - steady;
    std::printf("+20000 jump: %llu requests in the second after it (bound %d + 51 packets)\n",
                (unsigned long long)after, VNTP_ANACK_BUDGET_MAX);
    EXPECT_LE(after, uint64_t(VNTP_ANACK_BUDGET_MAX + 51));
    vntp_session_destroy(rx);
}

// Video packets that never make a frame (slices of frames that reference one never received): after
// 2 s without a frame into the frame buffer the video receive state starts over, with a key-frame
// request, once per 2 s while they keep coming and never while nothing comes.
TEST(VntpSession, VideoThatNeverAssemblesResetsTheReceiveState)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    ASSERT_EQ(vntp_session_local_port(rx, &port), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    auto &log = capturedLog();
    uint16_t seq = 100;
    uint32_t ts = 90000;
    auto slices = [&](int frames) {
        for (int i = 0; i < frames; i++, seq++, ts += 3000) {
            camera.send(port, rtp(rc.video_ssrc, seq, ts, 96, {0x41, 0x9A, 0x02, 0x04, 0x33, 0xFF}));
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    };
    slices(45);  // 1.5 s: no reset yet
    EXPECT_EQ(counters(rx).rx_video_resets, 0u);
    slices(60);  // 3.5 s in all
    auto k = counters(rx);
    EXPECT_EQ(k.rx_video_resets, 1u);
    EXPECT_EQ(k.delivered_video, 0u);
    EXPECT_TRUE(log.has("没有帧进入帧缓冲")) << log.text();
    // Silence: nothing to reset for.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(counters(rx).rx_video_resets, 1u);
    vntp_session_destroy(rx);
}

TEST(VntpSession, TwoKeyframeRequestsWithin200msSendOnePli)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    camera.send(port, rtp(rc.audio_ssrc, 1, 0, 98, kAacFrame));
    ASSERT_TRUE(waitFor([&] { return counters(rx).rx_packets == 1; }));
    ASSERT_EQ(vntp_request_keyframe(rx), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the interval under test
    ASSERT_EQ(vntp_request_keyframe(rx), 0);
    vntp_session_fence(rx);
    EXPECT_EQ(counters(rx).pli_sent, 1u);
    vntp_session_destroy(rx);
}

TEST(VntpSession, LifecycleRefusals)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(vntp_session_reconnect_now(rx), -2);
    EXPECT_STREQ(vntp_last_error_message(), "vntp_session_reconnect_now: 会话还没 start");
    vntp_stream_info_s info{};
    info.struct_size = sizeof info;
    ASSERT_EQ(vntp_session_get_stream_info(rx, &info), 0);
    EXPECT_EQ(info.role, 1);
    EXPECT_NE(info.local_port, 0);
    EXPECT_EQ(info.running, 0u);
    ASSERT_EQ(vntp_session_start(rx), 0);
    EXPECT_EQ(vntp_session_start(rx), -2);  // a second start is refused
    ASSERT_EQ(vntp_session_get_stream_info(rx, &info), 0);
    EXPECT_EQ(info.running, 1u);

    // Decoders only before start.
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *, int32_t, int32_t, int16_t *, int32_t, int32_t *) -> int32_t { return 0; };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    dec.channels = [](void *) -> int32_t { return 1; };
    EXPECT_EQ(vntp_set_audio_decoder(rx, &dec), -2);
    vntp_session_destroy(rx);

    // A bad local address fails creation and says why.
    strcpy(rc.local_ip, "not-an-ip");
    EXPECT_EQ(vntp_session_create(&rc), nullptr);
    EXPECT_EQ(vntp_last_error_status(), VNTP_ERR_SOCKET);

    // Sending is for send sessions only.
    strcpy(rc.local_ip, "127.0.0.1");
    rx = vntp_session_create(&rc);
    uint8_t b[4] = {};
    EXPECT_EQ(vntp_send_encoded_frame(rx, 0, b, 4, 0, 0, 0, 1), -2);
    vntp_session_destroy(rx);
}

TEST(VntpSession, DecoderRateMustMatchTheAudioClock)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *, int32_t, int32_t, int16_t *, int32_t, int32_t *) -> int32_t { return 0; };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 44100; };
    dec.channels = [](void *) -> int32_t { return 1; };
    EXPECT_EQ(vntp_set_audio_decoder(rx, &dec), -1);
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    EXPECT_EQ(vntp_set_audio_decoder(rx, &dec), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    // Before any audio the pull conceals: 480 silent samples; 479 is too small.
    std::vector<int16_t> pcm(480, 7);
    vntp_audio_block_s blk{};
    EXPECT_EQ(vntp_recv_audio_pcm(rx, pcm.data(), 479, &blk), -5);
    EXPECT_EQ(vntp_recv_audio_pcm(rx, pcm.data(), 480, &blk), 1);
    EXPECT_EQ(blk.samples, 480u);
    EXPECT_EQ(blk.channels, 1u);
    EXPECT_EQ(blk.concealed, 1u);
    for (int16_t v : pcm) ASSERT_EQ(v, 0);
    vntp_session_destroy(rx);
}

// A host video decoder: registration rules, start retried until it succeeds, nothing pushed
// before a key frame (again after a break), pictures to the bound lane unless decode-only, back
// to the decoder otherwise; stop once at destroy.
struct FakeVideoDecoder {
    int starts = 0, start_fails = 1, resets = 0, stops = 0;
    std::vector<uint32_t> pushed;  // RTP timestamps
    std::vector<void *> released;
    const vntp_pic_sink_s *sink = nullptr;
    vntp_session_s *session = nullptr;
    vntp_video_decoder_s record()
    {
        vntp_video_decoder_s d{};
        d.ctx = this;
        d.start = [](void *c, int32_t, int32_t, int32_t, const vntp_pic_sink_s *sink, vntp_session_s *s) -> int32_t {
            auto *self = static_cast<FakeVideoDecoder *>(c);
            self->starts++;
            self->sink = sink;
            self->session = s;
            return self->starts <= self->start_fails ? -1 : 0;
        };
        d.push = [](void *c, const uint8_t *, uint32_t, uint32_t ts, int64_t, int64_t, int32_t, int32_t) -> int32_t {
            static_cast<FakeVideoDecoder *>(c)->pushed.push_back(ts);
            return 0;
        };
        d.reset = [](void *c) { static_cast<FakeVideoDecoder *>(c)->resets++; };
        d.release = [](void *c, void *pic) { static_cast<FakeVideoDecoder *>(c)->released.push_back(pic); };
        d.stop = [](void *c) { static_cast<FakeVideoDecoder *>(c)->stops++; };
        return d;
    }
};

std::vector<vntp_picture_s> g_lane_pictures;

TEST(VntpSession, VideoDecoderFeedingAndPictures)
{
    FakeVideoDecoder fake;
    auto dec = fake.record();
    auto sc = sendConfig(9);
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(vntp_set_video_decoder(tx, &dec), -2);  // receive sessions only
    vntp_session_destroy(tx);

    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(vntp_set_video_decoder(rx, nullptr), -1);
    auto incomplete = dec;
    incomplete.stop = nullptr;
    EXPECT_EQ(vntp_set_video_decoder(rx, &incomplete), -1);
    EXPECT_EQ(vntp_session_video_ready(rx), 0);
    ASSERT_EQ(vntp_set_video_decoder(rx, &dec), 0);
    EXPECT_EQ(vntp_session_video_ready(rx), 1);
    ASSERT_EQ(vntp_session_start(rx), 0);
    EXPECT_EQ(vntp_set_video_decoder(rx, &dec), -2);  // after start

    std::vector<uint8_t> bytes(100, 0x11);
    auto frame = [&](uint32_t ts, bool key) {
        vntp_frame_s f{};
        f.kind = 0;
        f.pt = 96;
        f.data = bytes.data();
        f.size = uint32_t(bytes.size());
        f.rtp_ts = ts;
        f.keyframe = key ? 1 : 0;
        return f;
    };
    auto f1 = frame(1, true);
    EXPECT_EQ(vntp_session_video_feed(rx, &f1, 0, 0, 0), -2);  // start fails
    auto f2 = frame(2, false), f3 = frame(3, true), f4 = frame(4, false), f5 = frame(5, false), f6 = frame(6, true);
    EXPECT_EQ(vntp_session_video_feed(rx, &f2, 0, 0, 0), 0);  // started now, waits for a key frame
    EXPECT_EQ(fake.starts, 2);
    EXPECT_EQ(vntp_session_video_feed(rx, &f3, 0, 0, 0), 0);
    EXPECT_EQ(vntp_session_video_feed(rx, &f4, 0, 0, 0), 0);
    vntp_session_video_break(rx);
    vntp_session_video_break(rx);  // already waiting: no second reset
    EXPECT_EQ(fake.resets, 1);
    EXPECT_EQ(vntp_session_video_feed(rx, &f5, 0, 0, 0), 0);
    EXPECT_EQ(vntp_session_video_feed(rx, &f6, 0, 0, 0), 0);
    EXPECT_EQ(fake.pushed, (std::vector<uint32_t>{3, 4, 6}));
    EXPECT_EQ(fake.starts, 2);

    // Pictures: unbound ones go back; bound ones reach the lane with its index, decode-only back.
    ASSERT_NE(fake.sink, nullptr);
    EXPECT_EQ(fake.session, rx);
    int handles[3];
    vntp_picture_s pic{};
    pic.lane = 7;
    pic.picture = &handles[0];
    fake.sink->on_picture(fake.sink->session, &pic);
    vntp_pic_sink_s lane{};
    lane.session = rx;
    lane.on_picture = [](vntp_session_s *, const vntp_picture_s *p) { g_lane_pictures.push_back(*p); };
    g_lane_pictures.clear();
    vntp_session_video_bind(rx, &lane, 2);
    pic.picture = &handles[1];
    fake.sink->on_picture(fake.sink->session, &pic);
    pic.picture = &handles[2];
    pic.skip = 1;  // decode-only
    fake.sink->on_picture(fake.sink->session, &pic);
    ASSERT_EQ(g_lane_pictures.size(), 1u);
    EXPECT_EQ(g_lane_pictures[0].lane, 2);
    EXPECT_EQ(g_lane_pictures[0].picture, &handles[1]);
    vntp_session_video_release_picture(rx, g_lane_pictures[0].picture);
    vntp_session_video_unbind(rx);
    EXPECT_EQ(fake.released, (std::vector<void *>{&handles[0], &handles[2], &handles[1]}));
    EXPECT_EQ(fake.stops, 0);
    vntp_session_destroy(rx);
    EXPECT_EQ(fake.stops, 1);
}

// Playout delays and the latency mode: range checks, the video floor taking the host's base,
// NetEq's minimum accepted only with a decoder.
TEST(VntpSession, PlayoutDelaysAndLatencyMode)
{
    EXPECT_EQ(vntp_get_latency_mode(nullptr), 1);
    EXPECT_EQ(vntp_set_latency_mode(nullptr, 0), -1);
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    EXPECT_EQ(vntp_get_latency_mode(rx), 1);
    EXPECT_EQ(vntp_set_latency_mode(rx, 3), -1);
    EXPECT_EQ(vntp_get_latency_mode(rx), 1);
    EXPECT_EQ(vntp_set_latency_mode(rx, 2), 0);
    EXPECT_EQ(vntp_get_latency_mode(rx), 2);
    vntp_stats_s st;
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_EQ(st.latency_mode, 2u);

    EXPECT_EQ(vntp_set_video_base_min_playout_delay_ms(rx, 10001), -1);
    EXPECT_EQ(vntp_set_video_base_min_playout_delay_ms(rx, 300), 0);
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_EQ(st.playout_delay_ms, 300);
    EXPECT_EQ(vntp_set_video_base_min_playout_delay_ms(rx, 0), 0);
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_EQ(st.playout_delay_ms, int32_t(rc.jitter_target_ms));  // back to the configured floor
    EXPECT_EQ(vntp_set_audio_min_playout_delay_ms(rx, 100), 0);    // the frame-level audio delay
    EXPECT_EQ(vntp_set_audio_min_playout_delay_ms(rx, 100000), -1);
    vntp_session_destroy(rx);

    rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *, int32_t, int32_t, int16_t *, int32_t, int32_t *) -> int32_t { return 0; };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    dec.channels = [](void *) -> int32_t { return 1; };
    ASSERT_EQ(vntp_set_audio_decoder(rx, &dec), 0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    EXPECT_EQ(vntp_set_audio_min_playout_delay_ms(rx, 100), 0);
    EXPECT_EQ(vntp_set_audio_min_playout_delay_ms(rx, -1), -1);
    EXPECT_EQ(vntp_set_audio_min_playout_delay_ms(rx, 100000), -1);  // beyond what the buffer holds
    EXPECT_EQ(vntp_set_audio_base_min_playout_delay_ms(rx, 50), 0);
    vntp_session_destroy(rx);
}

// Frames that arrive unevenly raise the video target delay through the jitter estimate; frames
// on time leave it near the floor.
TEST(VntpSession, ArrivalJitterRaisesTheVideoTarget)
{
    auto target = [](int jitter_ms) {
        auto rc = recvConfig();
        vntp_session_s *rx = vntp_session_create(&rc);
        EXPECT_NE(rx, nullptr);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        EXPECT_EQ(vntp_session_start(rx), 0);
        Udp camera;
        auto t0 = std::chrono::steady_clock::now();
        for (uint16_t i = 0; i < 90; i++) {
            // Frame i is due at i * 33 ms; odd frames come jitter_ms late.
            auto due = t0 + std::chrono::milliseconds(i * 33 + ((i & 1) ? jitter_ms : 0));
            std::this_thread::sleep_until(due);
            camera.send(port, h264Packet(rc.video_ssrc, i, uint32_t(i) * 3000u));
        }
        vntp_sync_snapshot_s snap{};
        EXPECT_TRUE(waitFor([&] { return counters(rx).delivered_video >= 80; }));
        vntp_get_sync_snapshot(rx, &snap, sizeof snap);
        vntp_session_destroy(rx);
        return snap.video_target_ms;
    };
    int32_t steady = target(0), uneven = target(60);
    EXPECT_GE(uneven, steady + 30) << "steady " << steady << " ms, uneven " << uneven << " ms";
}

// A frame stamped ahead of the time line its predecessors kept: with its render time less than
// the maximum playout delay (4 s) ahead it renders when due, the timing kept; beyond that the
// video timing starts over (counted and logged) and the frame renders at once, so the next frame
// on its new time line needs no second restart.
// 320 frames on time come first, enough for the timing to take the stamped-ahead frame for an
// outlier instead of learning from it.
TEST(VntpSession, RenderTimeBeyondTheMaximumPlayoutDelayRestartsTheVideoTiming)
{
    struct Case {
        const char *name;
        uint32_t ahead_ms;
        bool restart;
    };
    for (const Case &c : {Case{"2 s ahead", 2000, false}, Case{"6 s ahead", 6000, true}}) {
        SCOPED_TRACE(c.name);
        auto rc = recvConfig();
        rc.max_playout_delay_ms = 4000;
        LogCapture &log = capturedLog();
        vntp_session_s *rx = vntp_session_create(&rc);
        ASSERT_NE(rx, nullptr);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        ASSERT_EQ(vntp_session_start(rx), 0);
        Udp camera;
        const uint16_t n = 320;
        const auto t0 = std::chrono::steady_clock::now();
        for (uint16_t i = 0; i < n; i++) {
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(5 * i));  // 200 frames a second
            camera.send(port, h264Packet(rc.video_ssrc, i, i * 450u));
        }
        ASSERT_TRUE(waitFor([&] { return counters(rx).delivered_video == n; }));
        const uint32_t ahead_ts = n * 450u + c.ahead_ms * 90u;
        camera.send(port, h264Packet(rc.video_ssrc, n, ahead_ts));
        if (c.restart) camera.send(port, h264Packet(rc.video_ssrc, n + 1, ahead_ts + 450u));
        const uint64_t frames = n + (c.restart ? 2u : 1u);
        ASSERT_TRUE(waitFor([&] { return counters(rx).delivered_video == frames; }));
        EXPECT_EQ(counters(rx).render_discontinuities, c.restart ? 1u : 0u);
        EXPECT_EQ(log.has("超过最大播放延迟 4000 ms ⇒ 视为时间轴断裂，复位计时并立即渲染"), c.restart) << log.text();
        vntp_session_destroy(rx);
    }
}

// A decoder that never decodes: after ten seconds of audio packets without normal playout the
// session warns once, naming the packets received and the decode failures.
TEST(VntpSession, AudioThatNeverPlaysIsReportedOnce)
{
    static std::mutex m;
    static std::vector<std::string> warnings;
    {
        std::lock_guard<std::mutex> l(m);
        warnings.clear();
    }
    vntp_log_cfg_s lc{};
    lc.struct_size = sizeof lc;
    lc.level = 1;
    lc.cb = [](void *, int32_t level, const char *msg) {
        std::lock_guard<std::mutex> l(m);
        if (level == 1 && strstr(msg, "从未正常播放")) warnings.emplace_back(msg);
    };
    ASSERT_EQ(vntp_set_log_callback(&lc), 0);
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *, int32_t, int32_t, int16_t *, int32_t, int32_t *) -> int32_t { return -1; };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    dec.channels = [](void *) -> int32_t { return 1; };
    ASSERT_EQ(vntp_set_audio_decoder(rx, &dec), 0);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    Udp camera;
    std::vector<int16_t> pcm(480);
    vntp_audio_block_s blk{};
    auto t0 = std::chrono::steady_clock::now();
    auto end = t0 + std::chrono::seconds(15);
    size_t seen = 0;
    for (uint32_t b = 0; std::chrono::steady_clock::now() < end; b++) {
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10 * b));  // the host's pump
        if (b % 2 == 0) camera.send(port, rtp(rc.audio_ssrc, uint16_t(b / 2), b / 2 * 1024, 98, kAacFrame));
        vntp_recv_audio_pcm(rx, pcm.data(), uint32_t(pcm.size()), &blk);
        std::lock_guard<std::mutex> l(m);
        seen = warnings.size();
        if (seen > 0 && std::chrono::steady_clock::now() > t0 + std::chrono::seconds(12)) break;
    }
    vntp_session_destroy(rx);
    vntp_set_log_callback(nullptr);
    std::lock_guard<std::mutex> l(m);
    ASSERT_EQ(warnings.size(), 1u);  // once, not every second
    EXPECT_NE(warnings[0].find("10 秒"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("解码失败 0 次"), std::string::npos) << warnings[0];
}

TEST(VntpSession, FrameQueueRetryAndOverflow)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    std::vector<uint8_t> big(4000, 0x5A);
    vntp_frame_s f{};
    f.kind = 0;
    f.pt = 96;
    f.data = big.data();
    f.size = uint32_t(big.size());
    f.rtp_ts = 1;
    ASSERT_EQ(vntp_session_test_push_pull_frame(rx, &f), 0);
    std::vector<uint8_t> small(10), dst(4000);
    vntp_frame_s out{};
    EXPECT_EQ(vntp_recv_frame(rx, small.data(), 10, &out), -5);
    EXPECT_EQ(out.size, 4000u);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(vntp_recv_frame(rx, dst.data(), 4000, &out), 1);
    EXPECT_EQ(out.rtp_ts, 1u);
    EXPECT_EQ(dst, big);
    EXPECT_EQ(vntp_recv_frame(rx, dst.data(), 4000, &out), 0);

    uint8_t b = 0;
    f.data = &b;
    f.size = 1;
    for (uint32_t i = 0; i < 257; i++) {
        f.rtp_ts = i;
        ASSERT_EQ(vntp_session_test_push_pull_frame(rx, &f), 0);
    }
    EXPECT_EQ(counters(rx).fq_drops, 1u);
    ASSERT_EQ(vntp_recv_frame_alloc(rx, &out), 1);
    EXPECT_EQ(out.rtp_ts, 1u);  // frame 0 was dropped
    vntp_frame_free(&out);
    EXPECT_EQ(out.data, nullptr);
    vntp_session_destroy(rx);
}

TEST(VntpSession, StatisticsRecordCopyRulesAndRoleDefaults)
{
    Pair p;
    ASSERT_NE(p.tx, nullptr);
    std::vector<uint8_t> big(1000, 0xEE);
    ASSERT_EQ(vntp_get_stats_sized(p.rx, reinterpret_cast<vntp_stats_s *>(big.data()), big.size()), 0);
    for (size_t i = 840; i < 1000; i++) ASSERT_EQ(big[i], 0) << i;
    vntp_stats_s st;
    memcpy(&st, big.data(), sizeof st);
    EXPECT_EQ(st.bwe_loss_permille, -1);
    EXPECT_EQ(st.tx_packets, 0u);
    EXPECT_EQ(st.fraction_lost_permille, -1);
    ASSERT_EQ(vntp_get_stats_sized(p.tx, &st, sizeof st), 0);
    EXPECT_EQ(st.rx_ratio_permille, -1);
    uint8_t au[] = {0, 0, 0, 1, 0x65, 0x88};
    ASSERT_EQ(vntp_send_encoded_frame(p.tx, 0, au, sizeof au, 0, 0, 0, 1), 0);
    std::vector<uint8_t> eight(16, 0xEE);
    ASSERT_EQ(vntp_get_stats_sized(p.tx, reinterpret_cast<vntp_stats_s *>(eight.data()), 8), 0);
    uint64_t txp;
    memcpy(&txp, eight.data(), 8);
    EXPECT_EQ(txp, 1u);
    for (size_t i = 8; i < 16; i++) EXPECT_EQ(eight[i], 0xEE);  // nothing past len
    EXPECT_EQ(vntp_get_stats_sized(p.tx, &st, 0), -1);
}

TEST(VntpSession, TraceRingOverflowAndOldestFirst)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint64_t overflow = 7;
    EXPECT_EQ(vntp_trace_poll(rx, nullptr, 0, &overflow), 0);  // no ring yet
    EXPECT_EQ(overflow, 0u);
    ASSERT_EQ(vntp_trace_set_enabled(rx, 1), 0);
    for (int i = 0; i < 20; i++) vntp_trace_push(rx, 1, i, i, 0, 0, 0);
    vntp_trace_event_s ev[10];
    ASSERT_EQ(vntp_trace_poll(rx, ev, 10, &overflow), 10);
    for (int i = 0; i < 10; i++) EXPECT_EQ(ev[i].a, i);
    ASSERT_EQ(vntp_trace_poll(rx, ev, 10, &overflow), 10);
    EXPECT_EQ(ev[0].a, 10);
    // Off keeps what was recorded; a full ring counts what it cannot keep.
    vntp_trace_push(rx, 1, 0, 99, 0, 0, 0);
    ASSERT_EQ(vntp_trace_set_enabled(rx, 0), 0);
    vntp_trace_push(rx, 1, 0, 100, 0, 0, 0);
    ASSERT_EQ(vntp_trace_set_enabled(rx, 1), 0);
    ASSERT_EQ(vntp_trace_poll(rx, ev, 10, &overflow), 1);
    EXPECT_EQ(ev[0].a, 99);
    for (int i = 0; i < 4097; i++) vntp_trace_push(rx, 1, 0, i, 0, 0, 0);
    std::vector<vntp_trace_event_s> all(5000);
    EXPECT_EQ(vntp_trace_poll(rx, all.data(), 5000, &overflow), 4096);
    EXPECT_EQ(overflow, 1u);
    vntp_session_destroy(rx);
}

// The watchdog's transitions on a scaled timeline: stall, attempts with doubling back-off, give up.
TEST(VntpSession, WatchdogTimeline)
{
    vntp_reconnect_cfg_s c{24, 1, 3000, 500, 8000, 0};
    const int64_t start = 1000000;  // started at 1 s on the monotonic clock, no media since
    vntp_wd_state_s wd{};
    wd.state_since_us = start;
    std::vector<std::pair<int64_t, int32_t>> events;
    for (int64_t t = start; t <= start + 40000000; t += 100000) {
        int32_t r = vntp_reconnect_step(&wd, t, &c);
        if (r) events.push_back({t - start, r});
    }
    ASSERT_GE(events.size(), 8u);
    EXPECT_EQ(events[0], std::make_pair(int64_t(3000000), 2));  // stalled
    // Attempts from the next tick on, 0.5 s apart, doubling up to the 8 s cap.
    const int64_t gaps[] = {100000, 500000, 1000000, 2000000, 4000000, 8000000, 8000000};
    int64_t at = 3000000;
    for (size_t i = 0; i < 7; i++) {
        at += gaps[i];
        EXPECT_EQ(events[i + 1], std::make_pair(at, 4)) << i;
    }
    c.max_attempts = 3;
    wd = vntp_wd_state_s{};
    wd.state_since_us = start;
    events.clear();
    for (int64_t t = start; t <= start + 20000000; t += 100000) {
        int32_t r = vntp_reconnect_step(&wd, t, &c);
        if (r) events.push_back({t - start, r});
    }
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4], std::make_pair(int64_t(3100000 + 500000 + 1000000 + 2000000), 8));  // the fourth due attempt
    // Media brings it back.
    wd.last_media_us = start + 20000000;
    EXPECT_EQ(vntp_reconnect_step(&wd, start + 20100000, &c), 1);
}

TEST(VntpSession, ReconnectNowGivesEventFive)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    struct Seen {
        std::mutex m;
        std::vector<vntp_link_event_s> ev;
    } seen;
    ASSERT_EQ(vntp_session_set_link_event_cb(
                  rx,
                  [](void *u, const vntp_link_event_s *e) {
                      auto *s = static_cast<Seen *>(u);
                      std::lock_guard<std::mutex> g(s->m);
                      s->ev.push_back(*e);
                  },
                  &seen),
              0);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_reconnect_now(rx), 0);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> g(seen.m);
        return !seen.ev.empty();
    }));
    {
        std::lock_guard<std::mutex> g(seen.m);
        EXPECT_EQ(seen.ev[0].event, 5u);
        EXPECT_EQ(seen.ev[0].state, 2u);
        EXPECT_EQ(seen.ev[0].attempt, 1u);
    }
    vntp_session_destroy(rx);
}

// A flood larger than the pending cap while the queue is blocked: the excess is counted, and
// destroy frees what is still queued.
TEST(VntpSession, PendingDatagramsAreCappedAndDestroyIsClean)
{
    auto rc = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rc);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    ASSERT_EQ(vntp_session_start(rx), 0);
    std::atomic<bool> release{false};
    std::atomic<bool> blocked{false};
    struct Block {
        std::atomic<bool> *release, *blocked;
    } blk{&release, &blocked};
    vntp_tq_post_fn(
        rx->tq,
        [](void *u) {
            auto *b = static_cast<Block *>(u);
            b->blocked->store(true);
            while (!b->release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        nullptr, &blk);
    ASSERT_TRUE(waitFor([&] { return blocked.load(); }));
    Udp camera;
    int bufsz = 8 << 20;
    setsockopt(camera.fd, SOL_SOCKET, SO_SNDBUF, &bufsz, sizeof bufsz);
    for (uint16_t i = 0; i < 6000; i++) {
        camera.send(port, rtp(rc.audio_ssrc, i, i * 1024u, 98, kAacFrame));
        if (i % 200 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // let the I/O thread read
    }
    ASSERT_TRUE(waitFor([&] {
        return __atomic_load_n(&rx->c.rx_queue_drops, __ATOMIC_RELAXED) > 0 &&
               vntp_atomic_load_int(&rx->rx_pending) == VNTP_RX_MAX_PENDING;
    }));
    EXPECT_LE(vntp_atomic_load_int(&rx->rx_pending), VNTP_RX_MAX_PENDING);
    release.store(true);
    vntp_session_destroy(rx);  // queued datagrams go through their cancel path (ASan checks the frees)
}

// The send side takes key-frame requests from its receiver only, at most once per 300 ms, and
// resends what a NACK names.
// The send role's checks of what the encoder hands in: a frame the pacer needs 150 ms or more
// for at 2.5 times the target, timestamps that run away from real time over 300 frames, and a
// key-frame request left unserved for 2 s each set their warning bit.
TEST(VntpSession, SendSelfChecksSetTheirWarningBits)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    EXPECT_EQ(vntp_suggest_max_frame_bytes(tx), 1000000u * 3 / 80);  // 120 ms at 2.5 times the target
    auto flags = [&] {
        vntp_stats_s st{};
        vntp_get_stats_sized(tx, &st, sizeof st);
        return st.flags;
    };
    auto au = [](size_t n, uint8_t nal) {
        std::vector<uint8_t> b(n, 0x5A);
        b[0] = 0, b[1] = 0, b[2] = 0, b[3] = 1, b[4] = nal;
        return b;
    };
    auto small = au(10000, 0x65);  // 32 ms at 2.5 Mbit/s
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, small.data(), uint32_t(small.size()), 0, 0, 0, 1), 0);
    EXPECT_EQ(flags(), 0u);
    auto big = au(100000, 0x65);  // 320 ms
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, big.data(), uint32_t(big.size()), 3000, 0, 0, 1), 0);
    EXPECT_EQ(flags(), 1u);
    EXPECT_EQ(tx->sc_longest_ms, 320);

    // 300 more frames stamped 30 fps apart but handed in back to back: far more RTP time than real time.
    auto delta = au(200, 0x41);
    for (uint32_t i = 2; i < 302; i++) {
        ASSERT_EQ(vntp_send_encoded_frame(tx, 0, delta.data(), uint32_t(delta.size()), i * 3000, 0, 0, 0), 0);
        receiver.drain(0);
    }
    EXPECT_EQ(flags() & 4, 4u);
    EXPECT_EQ(tx->sc_ts_ppm, 10000000);  // clamped

    // A key-frame request from the receiver, then only delta frames for more than 2 s.
    uint16_t txport = 0;
    {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        getsockname(tx->sock, reinterpret_cast<sockaddr *>(&a), &l);
        txport = ntohs(a.sin_port);
    }
    std::vector<uint8_t> pli(12);
    vntp_rtcp_write_pli(pli.data(), pli.size(), 0, sc.video_ssrc);
    receiver.send(txport, pli);
    ASSERT_TRUE(waitFor([&] { return counters(tx).fb_kfr_delivered == 1; }));
    EXPECT_EQ(flags() & 16, 0u);
    uint32_t ts = 302 * 3000;
    ASSERT_TRUE(waitFor(
        [&] {
            vntp_send_encoded_frame(tx, 0, delta.data(), uint32_t(delta.size()), ts += 3000, 0, 0, 0);
            return (flags() & 16) != 0;
        },
        6000));
    // A served request sets nothing.
    receiver.send(txport, pli);
    ASSERT_TRUE(waitFor([&] { return counters(tx).fb_kfr_delivered == 2; }));
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, small.data(), uint32_t(small.size()), ts += 3000, 0, 0, 1), 0);
    EXPECT_EQ(tx->kfr_pending_us, 0);
    vntp_session_destroy(tx);
}

TEST(VntpSession, SendSideFeedback)
{
    Udp receiver, intruder;
    auto sc = sendConfig(receiver.port);
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    std::atomic<int> kf{0};
    vntp_set_keyframe_cb(
        tx, [](void *u, int32_t, int32_t, int64_t) { static_cast<std::atomic<int> *>(u)->fetch_add(1); }, &kf);
    ASSERT_EQ(vntp_session_start(tx), 0);
    // One frame so the socket has a port and the history a packet.
    std::vector<uint8_t> au = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x10};
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), 0, 0, 0, 1), 0);
    auto first = receiver.drain(100);
    uint16_t txport = 0;
    {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        getsockname(tx->sock, reinterpret_cast<sockaddr *>(&a), &l);
        txport = ntohs(a.sin_port);
    }
    ASSERT_NE(txport, 0);
    std::vector<uint8_t> pli(12);
    vntp_rtcp_write_pli(pli.data(), pli.size(), 0, sc.video_ssrc);
    intruder.send(txport, pli);
    ASSERT_TRUE(waitFor([&] { return counters(tx).fb_foreign_peer == 1; }));
    EXPECT_EQ(kf.load(), 0);
    receiver.send(txport, pli);
    receiver.send(txport, pli);
    ASSERT_TRUE(waitFor([&] { return counters(tx).fb_kfr_suppressed == 1; }));
    EXPECT_EQ(kf.load(), 1);

    // The first video packet had sequence number 0.
    std::vector<uint8_t> nack(64);
    uint16_t seq = 0;
    int n = vntp_rtcp_write_nack(nack.data(), nack.size(), 0, sc.video_ssrc, &seq, 1);
    nack.resize(size_t(n));
    receiver.send(txport, nack);
    auto again = receiver.drain(300);
    bool resent = false;
    for (const auto &d : again)
        if (d.size() > 12 && (d[1] & 0x7F) == 96 && d[2] == 0 && d[3] == 0) resent = true;
    EXPECT_TRUE(resent);
    EXPECT_EQ(counters(tx).tx_resent, 1u);
    vntp_session_destroy(tx);
}

// What a plain socket received, with the arrival times.
struct Arrival {
    std::chrono::steady_clock::time_point at;
    std::vector<uint8_t> bytes;
};

// One datagram and when the kernel took it in, on the steady clock: a reader that runs late
// on a busy machine still sees the times on the wire.
ssize_t receiveStamped(int fd, uint8_t *b, size_t size, std::chrono::steady_clock::time_point *at)
{
    iovec iov{b, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &m, 0);
    const auto steadyNow = std::chrono::steady_clock::now();
    const auto wallNow = std::chrono::system_clock::now();
    *at = steadyNow;
    for (cmsghdr *c = CMSG_FIRSTHDR(&m); n > 0 && c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts{};
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            const auto stamped =
                std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
            *at = steadyNow - (wallNow - stamped);
        }
    return n;
}

// RTP of one payload type until the packet with the marker and the given timestamp, or the timeout.
std::vector<Arrival> receiveUntil(Udp &u, std::vector<Arrival> &other, uint32_t last_ts, int timeout_ms)
{
    std::vector<Arrival> video;
    const int on = 1;
    EXPECT_EQ(setsockopt(u.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        uint8_t b[2048];
        std::chrono::steady_clock::time_point at;
        ssize_t n = receiveStamped(u.fd, b, sizeof b, &at);
        if (n <= 0) continue;
        Arrival a{at, std::vector<uint8_t>(b, b + n)};
        if (vntp_rtcp_is_rtcp(b, size_t(n))) continue;
        vntp_rtp_header_s h;
        size_t off = 0, plen = 0;
        if (vntp_rtp_parse(b, size_t(n), &h, &off, &plen) < 0) continue;
        if (h.payload_type != 96) {
            other.push_back(std::move(a));
            continue;
        }
        video.push_back(std::move(a));
        if (h.marker && h.timestamp == last_ts) break;
    }
    return video;
}

vntp_rtp_header_s header(const std::vector<uint8_t> &d)
{
    vntp_rtp_header_s h{};
    size_t off = 0, plen = 0;
    vntp_rtp_parse(d.data(), d.size(), &h, &off, &plen);
    return h;
}

// The transport-wide numbers of everything received form one run from 0.
void expectOneTransportRun(const std::vector<Arrival> &a, const std::vector<Arrival> &b)
{
    std::vector<uint16_t> tw;
    for (const auto *v : {&a, &b})
        for (const auto &x : *v) {
            auto h = header(x.bytes);
            EXPECT_TRUE(h.has_twseq);
            tw.push_back(h.twseq);
        }
    std::sort(tw.begin(), tw.end());
    for (size_t i = 0; i < tw.size(); i++) EXPECT_EQ(tw[i], uint16_t(i));
}

std::vector<uint8_t> accessUnit(size_t n, uint8_t nal)
{
    std::vector<uint8_t> b(n, 0x5A);
    b[0] = 0, b[1] = 0, b[2] = 0, b[3] = 1, b[4] = nal;
    return b;
}

// Video leaves at 2.5 times the target, a burst of at most 40 ms at once; audio handed in after
// a large frame overtakes it. The numbers on the wire run without gaps.
TEST(VntpSession, PacerSpreadsVideoAndLetsAudioThrough)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;  // pacing 2.5 Mbit/s
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    auto big = accessUnit(100000, 0x65);  // 320 ms at the pacing rate
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, big.data(), uint32_t(big.size()), 0, 0, 0, 1), 0);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 1, kAacFrame.data(), uint32_t(kAacFrame.size()), 0, 0, 0, 1), 0);
    std::vector<Arrival> audio;
    auto video = receiveUntil(receiver, audio, 0, 5000);
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(header(video.back().bytes).marker) << video.size() << " packets";
    auto span = std::chrono::duration_cast<std::chrono::milliseconds>(video.back().at - video.front().at).count();
    EXPECT_GE(span, 200) << "the frame left in " << span << " ms";
    auto aac =
        std::find_if(audio.begin(), audio.end(), [](const Arrival &a) { return header(a.bytes).payload_type == 98; });
    ASSERT_NE(aac, audio.end());
    EXPECT_LT(aac->at, video.back().at - std::chrono::milliseconds(100));
    // One run of sequence numbers for the video, one of transport-wide numbers for everything.
    for (size_t i = 0; i < video.size(); i++) EXPECT_EQ(header(video[i].bytes).sequence, uint16_t(i));
    expectOneTransportRun(video, audio);
    vntp_stats_s st{};
    ASSERT_EQ(vntp_get_stats_sized(tx, &st, sizeof st), 0);
    EXPECT_EQ(st.pacer_queue, 0u);
    EXPECT_EQ(st.tx_packets, video.size() + audio.size());
    vntp_session_destroy(tx);
}

// A key frame flushes the video still waiting in the pacer; the packets that do go out are
// numbered without gaps, so the receiver asks for nothing, and a NACK of the last one is answered.
TEST(VntpSession, KeyFrameFlushesQueuedVideoWithoutGaps)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    // A large delta frame still queued when the key frame comes (a queued key frame would be kept).
    auto big = accessUnit(100000, 0x41), key = accessUnit(3000, 0x65), delta = accessUnit(3000, 0x41);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, big.data(), uint32_t(big.size()), 0, 0, 0, 0), 0);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, key.data(), uint32_t(key.size()), 3000, 0, 0, 1), 0);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, delta.data(), uint32_t(delta.size()), 6000, 0, 0, 0), 0);
    std::vector<Arrival> other;
    auto video = receiveUntil(receiver, other, 6000, 5000);
    ASSERT_FALSE(video.empty());
    vntp_stats_s st{};
    ASSERT_EQ(vntp_get_stats_sized(tx, &st, sizeof st), 0);
    EXPECT_EQ(st.pacer_purge_events, 1u);
    EXPECT_GT(st.pacer_purged, 0u);
    EXPECT_EQ(st.pacer_queue, 0u);
    EXPECT_EQ(st.tx_packets, video.size() + other.size());
    expectOneTransportRun(video, other);
    // The two later frames arrived whole, after what was left of the first.
    size_t bytes[2] = {0, 0};
    for (size_t i = 0; i < video.size(); i++) {
        auto h = header(video[i].bytes);
        EXPECT_EQ(h.sequence, uint16_t(i));
        if (h.timestamp) bytes[h.timestamp / 3000 - 1] += video[i].bytes.size();
    }
    EXPECT_GT(bytes[0], key.size());
    EXPECT_GT(bytes[1], delta.size());
    auto last = header(video.back().bytes).sequence;
    uint16_t txport = 0;
    {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        getsockname(tx->sock, reinterpret_cast<sockaddr *>(&a), &l);
        txport = ntohs(a.sin_port);
    }
    std::vector<uint8_t> nack(64);
    int n = vntp_rtcp_write_nack(nack.data(), nack.size(), 0, sc.video_ssrc, &last, 1);
    nack.resize(size_t(n));
    receiver.send(txport, nack);
    bool resent = false;
    for (const auto &d : receiver.drain(500))
        if (d.size() > 12 && (d[1] & 0x7F) == 96 && header(d).sequence == last && header(d).timestamp == 6000)
            resent = true;
    EXPECT_TRUE(resent);
    vntp_session_destroy(tx);
}

// The NACK tracker waits 40 ms for FlexFEC before asking: from the start while FlexFEC is on and
// has not acted yet, then while a recovery lies within the last 500 ms. Without FlexFEC it asks at once.
TEST(VntpSession, FecAllowanceFollowsFecActivity)
{
    struct Probe {
        uint32_t allowance_ms;
        int64_t extra_us;
    };
    auto probe = [](vntp_session_s *s) {
        Probe p{};
        vntp_stats_s st{};
        vntp_get_stats_sized(s, &st, sizeof st);
        p.allowance_ms = st.fec_allowance_ms;
        struct X {
            vntp_session_s *s;
            int64_t v;
        } x{s, 0};
        vntp_tq_invoke(
            s->tq, [](void *u) { static_cast<X *>(u)->v = static_cast<X *>(u)->s->jit.recovery_extra_us; }, &x);
        p.extra_us = x.v;
        return p;
    };
    auto plain = recvConfig();
    plain.flexfec_pt = -1;
    vntp_session_s *rx = vntp_session_create(&plain);
    ASSERT_NE(rx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    EXPECT_TRUE(waitFor([&] { return probe(rx).allowance_ms == 0 && probe(rx).extra_us == 0; }));
    vntp_session_destroy(rx);

    auto fec = recvConfig();
    rx = vntp_session_create(&fec);
    ASSERT_NE(rx, nullptr);
    ASSERT_NE(rx->ffec, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // five ticks
    EXPECT_EQ(probe(rx).allowance_ms, 40u);
    EXPECT_EQ(probe(rx).extra_us, 60000);
    // A recovery (as the FlexFEC receiver reports one) keeps the allowance for 500 ms, then it ends.
    vntp_tq_invoke(
        rx->tq,
        [](void *u) {
            static const uint8_t none[4] = {};
            vntp_fec_on_recovered(u, none, sizeof none, 0, 0);
        },
        rx);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(probe(rx).allowance_ms, 40u);
    ASSERT_TRUE(waitFor([&] { return probe(rx).allowance_ms == 0; }, 3000));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(480));
    EXPECT_EQ(probe(rx).extra_us, 0);
    EXPECT_EQ(counters(rx).fec_recovered, 1u);
    vntp_session_destroy(rx);
}

// With rtx_rate_limit the resends of the last 500 ms stay within the target (here 1 Mbit/s); a
// refused packet can be asked for again. Each resend carries a transport-wide number of its own.
TEST(VntpSession, RetransmissionsStayWithinTheRateLimit)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;
    sc.rtx_rate_limit = 1;
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    auto big = accessUnit(100000, 0x65);
    ASSERT_EQ(vntp_send_encoded_frame(tx, 0, big.data(), uint32_t(big.size()), 0, 0, 0, 1), 0);
    std::vector<Arrival> other;
    auto video = receiveUntil(receiver, other, 0, 5000);
    ASSERT_GT(video.size(), 80u);
    uint16_t highest_tw = 0;
    for (const auto *v : {&video, &other})
        for (const auto &a : *v) highest_tw = std::max(highest_tw, header(a.bytes).twseq);
    uint16_t txport = 0;
    {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        getsockname(tx->sock, reinterpret_cast<sockaddr *>(&a), &l);
        txport = ntohs(a.sin_port);
    }
    auto nack = [&](uint16_t seq) {
        std::vector<uint8_t> b(64);
        int n = vntp_rtcp_write_nack(b.data(), b.size(), 0, sc.video_ssrc, &seq, 1);
        b.resize(size_t(n));
        receiver.send(txport, b);
    };
    auto tstats = [&] {
        vntp_stats_s t{};
        vntp_get_stats_sized(tx, &t, sizeof t);
        return t;
    };
    // One request every 5 ms: about 2 Mbit/s of resends asked for, twice the limit.
    auto t0 = std::chrono::steady_clock::now();
    for (uint16_t seq = 0; seq < video.size(); seq++) {
        nack(seq);
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(5 * (seq + 1)));
    }
    ASSERT_TRUE(waitFor([&] { return tstats().rtx[0] == video.size(); }));
    auto st = tstats();
    auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(st.rtx[4], 0u);
    EXPECT_GT(st.rtx[5], 0u);
    EXPECT_EQ(st.rtx[4] + st.rtx[5], video.size());
    // What was resent fits the limit over the time it took, with one window's slack.
    EXPECT_LE(double(st.rtx[5]) * 1200 * 8, 1000000.0 * (double(elapsed_ms) / 1000.0 + 0.5));
    std::vector<Arrival> resent;
    for (auto &d : receiver.drain(300)) resent.push_back({std::chrono::steady_clock::now(), d});
    std::set<uint16_t> got;
    for (const auto &a : resent) {
        auto h = header(a.bytes);
        if (h.payload_type != 96) continue;
        got.insert(h.sequence);
        EXPECT_GT(h.twseq, highest_tw);  // a number of its own
    }
    EXPECT_EQ(got.size(), st.rtx[5]);
    // A refused one is served when asked again after the window.
    uint16_t refused = 0;
    while (got.count(refused)) refused++;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    nack(refused);
    bool again = false;
    for (const auto &d : receiver.drain(300))
        if (d.size() > 12 && (d[1] & 0x7F) == 96 && header(d).sequence == refused) again = true;
    EXPECT_TRUE(again);
    vntp_session_destroy(tx);
}

// A sender far below its target is application-limited; a burst that spends the budget ends it.
TEST(VntpSession, AlrFollowsTheSendRate)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;  // a budget of 800 kbit/s
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    auto alr = [&] {
        vntp_stats_s st{};
        vntp_get_stats_sized(tx, &st, sizeof st);
        return st.alr;
    };
    EXPECT_EQ(alr(), 0u);
    auto small = accessUnit(200, 0x41), big = accessUnit(20000, 0x41);
    uint32_t ts = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            vntp_send_encoded_frame(tx, 0, small.data(), uint32_t(small.size()), ts += 3000, 0, 0, 0);
            receiver.drain(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            return alr() == 1;
        },
        5000));
    // 200 kB at once: the pacer sends it at 2.5 Mbit/s for some 640 ms, far above the budget.
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(vntp_send_encoded_frame(tx, 0, big.data(), uint32_t(big.size()), ts += 3000, 0, 0, 0), 0);
    EXPECT_TRUE(waitFor(
        [&] {
            receiver.drain(0);
            return alr() == 0;
        },
        5000));
    vntp_session_destroy(tx);
}

// The probe clusters at stream start (and again at the first feedback) measure the path, so the
// target leaves a low start value within a few seconds instead of creeping up by increments.
TEST(VntpSession, ProbesLiftTheTargetFromItsStart)
{
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    auto scfg = sendConfig(port);
    scfg.bwe_start_bps = 300000;
    static std::atomic<uint32_t> highest{0};
    highest = 0;
    scfg.on_target_bitrate = [](void *, uint32_t bps, uint32_t) {
        uint32_t h = highest.load();
        while (bps > h && !highest.compare_exchange_weak(h, bps)) {
        }
    };
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    auto au = accessUnit(10000, 0x41);  // 2.4 Mbit/s at 30 fps
    uint32_t frame = 0;
    std::vector<uint8_t> buf(1 << 20);
    // Counted in feedback messages, not in time: what the first three brought.
    ASSERT_TRUE(waitFor(
        [&] {
            vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), frame++ * 3000, 0, 0, 0);
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            return counters(tx).twcc_fb_received >= 3;
        },
        5000));
    std::cerr << "highest " << highest.load() << "\n";
    EXPECT_GE(highest.load(), 900000u);  // the first cluster's rate, three times the start
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// With pacer padding and RTX the probes at stream start are padded on the RTX stream: packets of
// min(mtu, 275) bytes, 20 of header and the rest RTP padding, numbered on their own stream.
TEST(VntpSession, ProbesArePaddedOnTheRtxStream)
{
    struct Case {
        uint16_t mtu;
        size_t size;
    } cases[] = {{1200, 275}, {250, 250}};  // a probe starts with a packet of at least 200 bytes
    for (const auto &c : cases) {
        Udp receiver;
        auto sc = sendConfig(receiver.port);
        sc.mtu = c.mtu;
        sc.pacer_padding = 1;
        sc.rtx_ssrc = 0x44440000u;
        sc.rtx_pt = 107;
        vntp_session_s *tx = vntp_session_create(&sc);
        ASSERT_NE(tx, nullptr);
        ASSERT_TRUE(tx->der.rtx_enabled);
        ASSERT_EQ(vntp_session_start(tx), 0);
        auto key = accessUnit(3000, 0x65);
        ASSERT_EQ(vntp_send_encoded_frame(tx, 0, key.data(), uint32_t(key.size()), 0, 0, 0, 1), 0);
        std::vector<Arrival> other;
        auto video = receiveUntil(receiver, other, 0, 3000);
        for (auto &d : receiver.drain(300)) other.push_back({std::chrono::steady_clock::now(), d});
        ASSERT_FALSE(video.empty());
        size_t n = 0;
        for (const auto &a : other) {
            auto h = header(a.bytes);
            if (h.ssrc != sc.rtx_ssrc) continue;
            EXPECT_EQ(h.payload_type, 107);
            EXPECT_EQ(a.bytes.size(), c.size);
            EXPECT_TRUE(h.has_padding);
            EXPECT_EQ(size_t(a.bytes.back()), c.size - 20);
            EXPECT_EQ(h.sequence, uint16_t(n));
            n++;
        }
        EXPECT_GT(n, 0u) << "mtu " << c.mtu;
        EXPECT_EQ(counters(tx).tx_rtx_padding, n);
        std::vector<Arrival> rtp;
        for (const auto &a : other)
            if (!vntp_rtcp_is_rtcp(a.bytes.data(), a.bytes.size())) rtp.push_back(a);
        expectOneTransportRun(video, rtp);
        vntp_session_destroy(tx);
    }
}

// With h264_out_sps_rewrite the SPS of outgoing key frames says: no reordering, a decoder buffer of
// the reference frames (FFmpeg's trace of the received stream); without it the SPS goes as it was.
TEST(VntpSession, OutgoingSpsIsRewrittenForLowLatency)
{
    TempDir dir;
    const std::string h264 = dir.file("in.h264");
    int st = 0;
    run(std::string(VNTP_FFMPEG) + " -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=1 -c:v libx264 " +
            "-preset medium -bf 2 -refs 3 -g 10 -bsf:v h264_mp4toannexb -f h264 '" + h264 + "'",
        &st);
    ASSERT_EQ(st, 0);
    auto trace = [](const std::string &path, const char *field) {
        std::string out =
            run(std::string(VNTP_FFMPEG) + " -v info -i '" + path + "' -c:v copy -bsf:v trace_headers -f null - 2>&1");
        std::vector<std::string> v;
        for (const auto &l : lines(out))
            if (l.find(std::string(" ") + field + " ") != std::string::npos) v.push_back(l.substr(l.rfind('=') + 2));
        return v;
    };
    auto reorder_in = trace(h264, "max_num_reorder_frames");
    ASSERT_FALSE(reorder_in.empty());
    ASSERT_NE(reorder_in[0], "0");
    auto vbytes = readFile(h264);
    auto vunits = probeUnits(h264);
    for (int rewrite : {1, 0}) {
        auto rcfg = recvConfig();
        vntp_session_s *rx = vntp_session_create(&rcfg);
        ASSERT_NE(rx, nullptr);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        auto scfg = fastSendConfig(port);
        scfg.h264_out_sps_rewrite = uint32_t(rewrite);
        vntp_session_s *tx = vntp_session_create(&scfg);
        ASSERT_NE(tx, nullptr);
        ASSERT_EQ(vntp_session_start(rx), 0);
        ASSERT_EQ(vntp_session_start(tx), 0);
        for (size_t i = 0; i < vunits.size(); i++) {
            ASSERT_EQ(vntp_send_encoded_frame(tx, 0, vbytes.data() + vunits[i].pos, uint32_t(vunits[i].size),
                                              uint32_t(i * 3000), 0, 0, vunits[i].key),
                      0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::vector<uint8_t> vout, buf(1 << 20);
        size_t frames = 0;
        ASSERT_TRUE(waitFor([&] {
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                vout.insert(vout.end(), f.data, f.data + f.size);
                frames++;
            }
            return frames == vunits.size();
        })) << frames;
        ASSERT_TRUE(writeFile(dir.file("out.h264"), vout));
        auto reorder = trace(dir.file("out.h264"), "max_num_reorder_frames");
        auto dpb = trace(dir.file("out.h264"), "max_dec_frame_buffering");
        auto refs = trace(dir.file("out.h264"), "max_num_ref_frames");
        ASSERT_EQ(reorder.size(), reorder_in.size());
        ASSERT_EQ(dpb.size(), reorder.size());
        ASSERT_EQ(refs.size(), reorder.size());
        for (size_t i = 0; i < reorder.size(); i++) {
            EXPECT_EQ(reorder[i], rewrite ? "0" : reorder_in[i]);
            if (rewrite) EXPECT_EQ(dpb[i], refs[i]);
        }
        vntp_session_destroy(tx);
        vntp_session_destroy(rx);
    }
}

// A send session whose congestion target is pinned at 1 Mbit/s, without FlexFEC, so that what
// the encoder is told is the target as the compensation moves it.
vntp_config_s pinnedSendConfig(uint16_t port)
{
    vntp_config_s c = sendConfig(port);
    c.encoder_min_bps = 1000000;
    c.bwe_start_bps = 1000000;
    c.bwe_max = 1000000;
    c.flexfec_pt = -1;
    return c;
}

// An encoder that overshoots its 1 Mbit/s target threefold is told half the target (the lower
// bound of 50 %); once it undershoots (0.4 Mbit/s) it gets the full target back, capped at 100 %.
// Without the compensation the encoder is always told the target.
TEST(VntpSession, BitrateAdjusterCompensatesEncoderOvershoot)
{
    for (int enabled : {1, 0}) {
        auto rcfg = recvConfig();
        vntp_session_s *rx = vntp_session_create(&rcfg);
        ASSERT_NE(rx, nullptr);
        uint16_t port = 0;
        vntp_session_local_port(rx, &port);
        auto scfg = pinnedSendConfig(port);
        scfg.badj_enable = enabled;
        struct Seen {
            std::mutex mu;
            std::vector<uint32_t> values;
            uint32_t last()
            {
                std::lock_guard<std::mutex> g(mu);
                return values.empty() ? 0 : values.back();
            }
        } seen;
        scfg.on_target_bitrate = [](void *u, uint32_t bps, uint32_t) {
            auto *s = static_cast<Seen *>(u);
            std::lock_guard<std::mutex> g(s->mu);
            s->values.push_back(bps);
        };
        scfg.on_target_bitrate_user = &seen;
        vntp_session_s *tx = vntp_session_create(&scfg);
        ASSERT_NE(tx, nullptr);
        ASSERT_EQ(vntp_session_start(rx), 0);
        ASSERT_EQ(vntp_session_start(tx), 0);
        std::vector<uint8_t> buf(1 << 20);
        uint32_t frame = 0;
        // Frames of the given size at 30 fps until the encoder is told `want` or the time is up.
        auto feedUntil = [&](size_t bytes, uint32_t want, int ms) {
            auto au = accessUnit(bytes, 0x41);
            return waitFor(
                [&] {
                    vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), frame++ * 3000, 0, 0, 0);
                    vntp_frame_s f;
                    while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(33));
                    return seen.last() == want;
                },
                ms);
        };
        if (enabled) {
            EXPECT_TRUE(feedUntil(12500, 500000, 8000)) << "last " << seen.last();
            EXPECT_TRUE(feedUntil(1667, 1000000, 8000)) << "last " << seen.last();
            std::lock_guard<std::mutex> g(seen.mu);
            for (uint32_t v : seen.values) EXPECT_TRUE(v >= 500000 && v <= 1000000) << v;
        } else {
            EXPECT_FALSE(feedUntil(12500, 500000, 3000));
            EXPECT_GT(counters(tx).twcc_fb_received, 10u);
            std::lock_guard<std::mutex> g(seen.mu);
            for (uint32_t v : seen.values) EXPECT_EQ(v, 1000000u);
        }
        vntp_session_destroy(tx);
        vntp_session_destroy(rx);
    }
}

// Feedback about packets sent more than 3 s ago backs the target off by a fifth, at most once a
// second: 1000000, then 800000 (a second stale report at once changes nothing), then 640000.
TEST(VntpSession, StaleFeedbackBacksOffOncePerSecond)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;
    sc.flexfec_pt = -1;
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(tx), 0);
    uint16_t txport = 0;
    auto au = accessUnit(200, 0x65);
    for (uint32_t i = 0; i < 30; i++) {
        ASSERT_EQ(vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), i * 3000, 0, 0, i == 0), 0);
        au[4] = 0x41;
    }
    // What arrived, by transport-wide number, with the arrival time.
    std::vector<vntp_twcc_pkt_s> got;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto &d : receiver.drain(300)) {
        if (vntp_rtcp_is_rtcp(d.data(), d.size())) continue;
        auto h = header(d);
        if (!h.has_twseq) continue;
        got.push_back(
            {h.twseq,
             int64_t(
                 std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count()) +
                 int64_t(got.size()) * 1000});
    }
    ASSERT_GE(got.size(), 30u);
    std::sort(got.begin(), got.end(), [](const vntp_twcc_pkt_s &a, const vntp_twcc_pkt_s &b) { return a.seq < b.seq; });
    {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        getsockname(tx->sock, reinterpret_cast<sockaddr *>(&a), &l);
        txport = ntohs(a.sin_port);
    }
    auto target = [&] {
        vntp_stats_s st{};
        vntp_get_stats_sized(tx, &st, sizeof st);
        return st.target_bps;
    };
    EXPECT_EQ(target(), 1000000u);
    uint8_t fbc = 0;
    auto feedback = [&](size_t from, size_t to) {
        std::vector<uint8_t> fb(1200);
        std::vector<vntp_twcc_pkt_s> part(got.begin() + long(from), got.begin() + long(to));
        int n = vntp_rtcp_write_twcc(fb.data(), fb.size(), 1, sc.video_ssrc, fbc++, part.data(), part.size());
        ASSERT_GT(n, 0);
        fb.resize(size_t(n));
        uint64_t before = counters(tx).twcc_fb_received;
        receiver.send(txport, fb);
        ASSERT_TRUE(waitFor([&] { return counters(tx).twcc_fb_received == before + 1; }));
    };
    // The packets age past 3 s (the scenario, not a wait for an event).
    std::this_thread::sleep_for(std::chrono::milliseconds(3300));
    feedback(0, 10);
    EXPECT_EQ(target(), 800000u);
    feedback(10, 20);
    EXPECT_EQ(target(), 800000u);
    vntp_stats_s st{};
    ASSERT_EQ(vntp_get_stats_sized(tx, &st, sizeof st), 0);
    EXPECT_EQ(st.loss_window[0], 0);  // every status so far received
    EXPECT_EQ(st.loss_window[1], 0);
    EXPECT_EQ(st.loss_window[2], 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    feedback(20, 30);
    EXPECT_EQ(target(), 640000u);
    vntp_session_destroy(tx);
}

// An encoder floor above the upper bound cannot be met: the warning names the figures once and
// the lower bound rises to the upper bound, so the target sits there.
TEST(VntpSession, UnreachableEncoderFloorIsReportedAndRaisesTheLowerBound)
{
    auto &log = capturedLog();
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    auto scfg = sendConfig(port);
    scfg.flexfec_pt = -1;
    scfg.bwe_start_bps = 300000;
    scfg.bwe_max = 30000000;
    scfg.encoder_floor_bps = 40000000;
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    auto au = accessUnit(1000, 0x41);
    std::vector<uint8_t> buf(1 << 20);
    uint32_t frame = 0;
    vntp_stats_s st{};
    EXPECT_TRUE(waitFor(
        [&] {
            vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), frame++ * 3000, 0, 0, 0);
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            vntp_get_stats_sized(tx, &st, sizeof st);
            return st.target_bps == 30000000u;
        },
        5000))
        << st.target_bps;
    EXPECT_TRUE(log.has("cc: 编码器实得下限 40000000 bps 在当前开销 0 bps 下需要 BWE >= 40000000 bps，超过上限 "
                        "30000000 bps ⇒ **达不成**，编码器实际只能拿到约 30000000 bps。"));
    EXPECT_TRUE(log.has("ccfb: fb#"));
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// Without NetEq, audio frames wait in the playout queue for their target: the base minimum
// delay set by the host raises how long they wait. They come out whole and in order.
TEST(VntpSession, AudioWithoutNetEqIsReleasedByItsTarget)
{
    auto rcfg = recvConfig();
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    auto scfg = sendConfig(port);
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    std::vector<uint8_t> buf(1 << 16);
    uint32_t next = 0;
    // Frames every 21.3 ms (1024 samples at 48 kHz); the median time from handing a frame in to
    // pulling it out.
    auto run = [&](int frames) {
        std::vector<std::chrono::steady_clock::time_point> sent;
        std::vector<double> lag;
        auto t0 = std::chrono::steady_clock::now();
        uint32_t first = next;
        for (int i = 0; i < frames || lag.size() < size_t(frames);) {
            if (i < frames && std::chrono::steady_clock::now() >= t0 + std::chrono::microseconds(21333 * i)) {
                std::vector<uint8_t> a(200, uint8_t(next));
                a[0] = uint8_t(next >> 8);
                EXPECT_EQ(vntp_send_encoded_frame(tx, 1, a.data(), uint32_t(a.size()), next * 1024, 0, 0, 1), 0);
                sent.push_back(std::chrono::steady_clock::now());
                next++;
                i++;
            }
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
                uint32_t k = first + uint32_t(lag.size());
                if (f.kind != 1 || f.rtp_ts != k * 1024 || f.size != 200 || f.data[0] != uint8_t(k >> 8) ||
                    f.data[199] != uint8_t(k)) {
                    ADD_FAILURE() << "frame " << k << " kind " << f.kind << " ts " << f.rtp_ts << " size " << f.size;
                    return -1.0;
                }
                lag.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent[lag.size()])
                        .count());
            }
            if (std::chrono::steady_clock::now() > t0 + std::chrono::seconds(20)) {
                ADD_FAILURE() << lag.size() << " of " << frames << " frames came out";
                return -1.0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::sort(lag.begin(), lag.end());
        return lag[lag.size() / 2];
    };
    run(60);  // until a sender report puts the frames on the sender's timeline
    double plain = run(60);
    vntp_stats_s st{};
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_GE(st.audio_target_ms, int32_t(rcfg.jitter_target_ms));
    // The target adapts to the arrivals but never goes below the base minimum.
    EXPECT_GE(plain, 0.7 * rcfg.jitter_target_ms) << "target now " << st.audio_target_ms;
    ASSERT_EQ(vntp_set_audio_base_min_playout_delay_ms(rx, 400), 0);
    ASSERT_EQ(vntp_get_stats_sized(rx, &st, sizeof st), 0);
    EXPECT_EQ(st.audio_target_ms, 400);
    double held = run(60);
    EXPECT_GE(held, 300.0) << "before " << plain;
    // Destroyed with frames still waiting in the queue.
    uint64_t before = counters(rx).delivered_audio;
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(vntp_send_encoded_frame(tx, 1, kAacFrame.data(), uint32_t(kAacFrame.size()), next++ * 1024, 0, 0, 1),
                  0);
    ASSERT_TRUE(waitFor([&] { return counters(rx).delivered_audio >= before + 5; }));
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// With audio NACK and a 200 ms round trip through the relay, the audio buffer keeps room for a
// resend: the floor is the round trip plus 22 ms on a 20 ms grid (the first report's own round
// trip is the median of one), and the audio target follows it.
TEST(VntpSession, AudioNackFloorFollowsTheRoundTrip)
{
    auto rcfg = recvConfig();
    rcfg.audio_nack = 1;
    vntp_session_s *rx = vntp_session_create(&rcfg);
    ASSERT_NE(rx, nullptr);
    uint16_t port = 0;
    vntp_session_local_port(rx, &port);
    Relay relay(port, 0, 0);
    relay.lossy = false;
    relay.delay_ms = 100;
    auto scfg = sendConfig(relay.a_port);
    scfg.audio_nack = 1;
    vntp_session_s *tx = vntp_session_create(&scfg);
    ASSERT_NE(tx, nullptr);
    auto &log = capturedLog();
    ASSERT_EQ(vntp_session_start(rx), 0);
    ASSERT_EQ(vntp_session_start(tx), 0);
    std::vector<uint8_t> buf(1 << 16);
    uint32_t k = 0;
    const std::string mark = "音频 NACK: 缓冲下限 -> ";
    ASSERT_TRUE(waitFor(
        [&] {
            vntp_send_encoded_frame(tx, 1, kAacFrame.data(), uint32_t(kAacFrame.size()), k++ * 1024, 0, 0, 1);
            vntp_frame_s f;
            while (vntp_recv_frame(rx, buf.data(), uint32_t(buf.size()), &f) == 1) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(21));
            return log.has(mark);
        },
        10000));
    std::string text = log.text();
    size_t at = text.find(mark) + mark.size();
    unsigned floor = 0;
    unsigned long long rtt = 0;
    ASSERT_EQ(sscanf(text.c_str() + at, "%u ms（22ms 检出 + RTT 5 点中值（瞬时 %llu ms）", &floor, &rtt), 2)
        << text.substr(at, 200);
    EXPECT_GE(rtt, 200u);
    EXPECT_EQ(floor, std::min<unsigned long long>((rtt + 41) / 20 * 20, 300));
    vntp_stats_s st{};
    ASSERT_TRUE(waitFor([&] {
        vntp_get_stats_sized(rx, &st, sizeof st);
        return st.audio_target_ms >= int32_t(floor);
    })) << st.audio_target_ms;
    vntp_session_destroy(tx);
    vntp_session_destroy(rx);
}

// Feedback that shows the queueing delay growing (each packet arrives 3 ms later than its
// spacing from the last one) makes the delay-based estimate overuse at once; in the first 2 s of feedback,
// while the loss-based estimate is not ready, that alone cannot lower the target. Once the loss
// estimate is ready it does.
TEST(VntpSession, DelayEstimateCannotLowerTheTargetInTheFirstTwoSeconds)
{
    Udp receiver;
    auto sc = sendConfig(receiver.port);
    sc.bwe_start_bps = 1000000;
    sc.flexfec_pt = -1;
    vntp_session_s *tx = vntp_session_create(&sc);
    ASSERT_NE(tx, nullptr);
    auto &log = capturedLog();
    ASSERT_EQ(vntp_session_start(tx), 0);
    uint16_t txport = 0;
    auto target = [&] {
        vntp_stats_s st{};
        vntp_get_stats_sized(tx, &st, sizeof st);
        return st.target_bps;
    };
    auto au = accessUnit(600, 0x41);
    std::vector<vntp_twcc_pkt_s> pending;
    int64_t arrivals = 0;
    uint8_t fbc = 0;
    std::vector<std::pair<double, uint32_t>> seen;  // seconds since the first feedback, target
    auto t0 = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point first{}, last_fb = t0;
    for (uint32_t i = 0; std::chrono::steady_clock::now() < t0 + std::chrono::milliseconds(3800); i++) {
        ASSERT_EQ(vntp_send_encoded_frame(tx, 0, au.data(), uint32_t(au.size()), i * 900, 0, 0, i == 0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        uint8_t b[2048];
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        ssize_t n;
        while ((n = recvfrom(receiver.fd, b, sizeof b, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fl)) > 0) {
            txport = ntohs(from.sin_port);
            std::vector<uint8_t> d(b, b + n);
            if (vntp_rtcp_is_rtcp(d.data(), d.size())) continue;
            auto h = header(d);
            // Arrival: the time it came in here plus 3 ms more queueing for each packet, so the
            // delay grows however the sender's pace slips on a loaded machine.
            const int64_t here =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
            if (h.has_twseq) pending.push_back({h.twseq, 1000000 + here + arrivals++ * 3000});
        }
        auto now = std::chrono::steady_clock::now();
        if (pending.empty() || now - last_fb < std::chrono::milliseconds(100)) continue;
        last_fb = now;
        std::sort(pending.begin(), pending.end(),
                  [](const vntp_twcc_pkt_s &a, const vntp_twcc_pkt_s &c) { return a.seq < c.seq; });
        std::vector<uint8_t> fb(1200);
        int len = vntp_rtcp_write_twcc(fb.data(), fb.size(), 1, sc.video_ssrc, fbc++, pending.data(), pending.size());
        ASSERT_GT(len, 0);
        fb.resize(size_t(len));
        pending.clear();
        uint64_t before = counters(tx).twcc_fb_received;
        receiver.send(txport, fb);
        ASSERT_TRUE(waitFor([&] { return counters(tx).twcc_fb_received == before + 1; }));
        if (before == 0) first = now;
        seen.emplace_back(std::chrono::duration<double>(now - first).count(), target());
    }
    ASSERT_GT(seen.size(), 25u);
    // Each step's line, one per feedback in the order of `seen`: in the first 2 s, while the loss
    // estimate is not ready, the target is the larger of the current one and the delay-based
    // one, so an overusing delay estimate never lowers it.
    int overuse_early = 0;
    long long current = 1000000;
    size_t k = 0;
    for (const auto &l : lines(log.text())) {
        if (l.find("ccfb: ") == std::string::npos) continue;
        const size_t step = k++;
        long long tgt = -1;
        int state = -1, ready = -1;
        const char *at = strstr(l.c_str(), "target=");
        ASSERT_NE(at, nullptr) << l;
        ASSERT_EQ(sscanf(at, "target=%lld state=%d lready=%d", &tgt, &state, &ready), 3) << l;
        if (ready != 0 || step >= seen.size() || seen[step].first >= 2.0) continue;
        EXPECT_GE(tgt, current) << l;
        current = tgt;
        overuse_early += state == 2;
    }
    EXPECT_GT(overuse_early, 0) << "the delay estimate never overused before the loss estimate";
    EXPECT_LT(seen.back().second, 1000000u) << "at " << seen.back().first << " s";
    vntp_session_destroy(tx);
}

}  // namespace
