// Between a simulated camera and its receive session on 127.0.0.1: a proxy that damages the
// media direction in one of a table of ways while its mode is set, and counts the sequence
// numbers the receiver's NACKs ask for, per second. Shared by the damage tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "relay_socket.h"

namespace vntp_test {

constexpr int64_t kDamageUs = 1000000, kBackUs = 1000000, kCleanUs = 3000000, kPhaseSpanUs = kDamageUs + kCleanUs;

inline int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum Mode {
    Drop,
    Duplicate,
    Reorder,
    Truncate,
    BitFlip,
    Garbage,
    HeaderRewrite,
    ForgedRtcp,
    Mix,
    // Single crafted datagrams.
    VideoSsrcAudioPt,
    SeqJump,
    PtFlip,
    ForgedTs,
    SrOff,
    RttOff,
    // Over the damage window.
    ShiftedSr,
    ShiftedSrBoth,
    ClockJump,
    Oversize,
    ClockBack,
    kModes
};
inline const char *const kModeNames[kModes] = {"drops",
                                               "duplicates",
                                               "reordering",
                                               "truncation",
                                               "bit flips",
                                               "garbage",
                                               "header rewrites",
                                               "forged RTCP",
                                               "a mix",
                                               "video SSRC + audio PT, 52 bytes",
                                               "sequence +20000",
                                               "PT bit flip 96->98",
                                               "forged timestamp",
                                               "sender report 500 ms off",
                                               "round trip 3 s off",
                                               "ten audio sender reports 150 ms off",
                                               "ten sender reports of each stream 150 ms off",
                                               "timestamps +3 s on both streams",
                                               "datagrams of 4096 bytes",
                                               "timestamps -6 s on both streams"};

// VNTP_DAMAGE_ONLY=5,6 runs only the phases of those modes (by their number), to chase one.
inline bool phaseRuns(int mode)
{
    const char *only = std::getenv("VNTP_DAMAGE_ONLY");
    if (!only || !*only) return true;
    for (const char *c = only; *c;) {
        char *end = nullptr;
        const long m = std::strtol(c, &end, 10);
        if (end == c) break;
        if (m == mode) return true;
        c = *end ? end + 1 : end;
    }
    return false;
}

inline int phasesRun()
{
    int n = 0;
    for (int m = 0; m < kModes; m++) n += phaseRuns(m);
    return n;
}

// The seeds to run: 0 to count - 1, or those VNTP_DAMAGE_SEEDS lists ("1,1,3").
inline std::vector<uint32_t> seedsToRun(int count)
{
    std::vector<uint32_t> v;
    if (const char *e = std::getenv("VNTP_DAMAGE_SEEDS"); e && *e)
        for (const char *c = e; *c;) {
            char *end = nullptr;
            const unsigned long n = std::strtoul(c, &end, 10);
            if (end == c) break;
            v.push_back(uint32_t(n));
            c = *end ? end + 1 : end;
        }
    if (v.empty())
        for (int i = 0; i < count; i++) v.push_back(uint32_t(i));
    return v;
}

// Between the camera (socket a) and the receiver (socket b). Damages the media direction while
// `mode` is set, and counts the sequence numbers the receiver's NACKs ask for, per second.
struct Proxy {
    int a = -1, b = -1;
    uint16_t a_port = 0;
    std::atomic<uint16_t> rx_port{0};
    uint32_t vssrc, assrc;
    sockaddr_in camera{};
    bool have_camera = false;
    std::atomic<int> mode{-1};
    std::atomic<bool> stop{false};
    std::atomic<bool> crafted_due{false};
    // The first undamaged media timestamps after the damage ended (set when `clean_mark` is).
    std::atomic<bool> clean_mark{false}, have_clean_v{false}, have_clean_a{false};
    std::atomic<uint32_t> clean_vts{0}, clean_ats{0};
    std::atomic<uint32_t> clean_camera_vts{0};  // clean_vts as it left the camera
    // The camera's clock steps: what its timestamps have been moved ahead by so far (90 kHz,
    // 48 kHz), every amount the video's have been moved by, and the camera's newest video
    // timestamp.
    std::atomic<uint32_t> ahead_v{0}, ahead_a{0}, camera_vts{0};
    std::mutex steps_mu;
    std::vector<uint32_t> video_steps{0};
    // The newest sender report of each stream (video, audio) as passed on: NTP, RTP, arrival.
    struct LastSr {
        bool have = false;
        uint64_t ntp = 0;
        uint32_t rtp = 0;
        int64_t at_us = 0;
    } last_sr[2];
    int forged_srs[2] = {0, 0};
    int64_t next_forge_us = 0;
    uint32_t x;
    std::vector<std::vector<uint8_t>> held;
    std::mutex mu;
    std::map<int64_t, uint64_t> nacks_per_s;  // second since start -> requested numbers
    std::map<int64_t, int> phase_of_second;   // second since start -> the mode damaging in it
    int64_t t0 = nowUs();
    std::thread th;

    Proxy(uint16_t receiver, uint32_t v, uint32_t au, uint32_t seed) : rx_port(receiver), vssrc(v), assrc(au), x(seed)
    {
        a = open(&a_port);
        uint16_t unused = 0;
        b = open(&unused);
        th = std::thread([this] { loop(); });
    }
    ~Proxy()
    {
        stop = true;
        th.join();
        close(a);
        close(b);
    }
    static int open(uint16_t *port) { return openRelaySocket(port); }
    uint32_t rnd() { return relayDraw(x); }
    bool chance(int pct) { return int(rnd() % 100) < pct; }
    static uint32_t be32(const uint8_t *d)
    {
        return uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
    }
    static void put32(uint8_t *d, uint32_t v)
    {
        d[0] = uint8_t(v >> 24);
        d[1] = uint8_t(v >> 16);
        d[2] = uint8_t(v >> 8);
        d[3] = uint8_t(v);
    }
    // RTCP packet types are 192-223 in the second byte.
    static bool isRtp(const std::vector<uint8_t> &p) { return p.size() >= 12 && (p[1] < 192 || p[1] > 223); }
    void toReceiver(const std::vector<uint8_t> &d)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(rx_port.load());
        sendto(b, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    std::vector<uint8_t> randomBytes(size_t n)
    {
        std::vector<uint8_t> g(n);
        for (auto &c : g) c = uint8_t(rnd());
        return g;
    }
    // A sender report of one of the session's streams with random clock readings.
    std::vector<uint8_t> forgedSr()
    {
        std::vector<uint8_t> sr(28, 0);
        sr[0] = 0x80;
        sr[1] = 200;
        sr[3] = 6;
        put32(&sr[4], rnd() % 2 ? vssrc : assrc);
        put32(&sr[8], rnd());
        put32(&sr[12], rnd());
        put32(&sr[16], rnd());
        return sr;
    }
    void damage(int m, std::vector<uint8_t> &p, std::vector<std::vector<uint8_t>> &out)
    {
        const bool rtp = isRtp(p);
        switch (m) {
        case Drop:
            if (chance(20)) return;
            break;
        case Duplicate:
            if (chance(20)) out.push_back(p);
            break;
        case Reorder:
            if (chance(25)) {
                held.push_back(p);
                return;
            }
            break;
        case Truncate:
            if (chance(20)) p.resize(rnd() % p.size());
            break;
        case BitFlip:
            if (chance(10)) p[rnd() % p.size()] ^= uint8_t(1u << (rnd() % 8));
            break;
        case Garbage:
            if (chance(10)) {
                auto g = randomBytes(1 + rnd() % 1400);
                if (g.size() >= 12 && rnd() % 2) {
                    g[0] = 0x80;
                    g[1] = uint8_t(rnd() % 2 ? 96 : 98);
                    put32(&g[8], rnd() % 2 ? vssrc : assrc);
                }
                out.push_back(g);
            }
            break;
        case HeaderRewrite:
            if (rtp && chance(10)) {
                switch (rnd() % 5) {
                case 0: p[2] = uint8_t(rnd()), p[3] = uint8_t(rnd()); break;
                case 1: put32(&p[4], rnd()); break;
                case 2: p[1] = uint8_t((p[1] & 0x80) | (rnd() % 128)); break;
                case 3: put32(&p[8], be32(&p[8]) == vssrc ? assrc : vssrc); break;
                default: p[1] ^= 0x80; break;
                }
            }
            break;
        case ForgedRtcp:
            if (chance(10)) out.push_back(forgedSr());
            break;
        case Oversize:
            if (rtp && chance(10)) {
                auto tail = randomBytes(4096 - p.size());
                p.insert(p.end(), tail.begin(), tail.end());
            }
            break;
        case Mix:
            if (int k = int(rnd() % 8); k != Reorder || held.empty()) {
                // One of the kinds above at a quarter of its rate, except the crafted ones.
                if (chance(25)) return damage(k, p, out);
            }
            break;
        default: break;
        }
        out.push_back(p);
    }
    // The crafted datagram of a single-datagram mode, made from the packet about to pass.
    bool crafted(int m, std::vector<uint8_t> &p, std::vector<std::vector<uint8_t>> &out)
    {
        if (p.size() < 12) return false;
        const uint32_t ssrc = be32(&p[8]);
        std::vector<uint8_t> c = p;
        if (m == SrOff || m == RttOff) {
            if (m == SrOff && p.size() >= 28 && p[1] == 200) {
                const uint64_t ntp = (uint64_t(be32(&p[8])) << 32 | be32(&p[12])) + (uint64_t(1) << 31);
                put32(&c[8], uint32_t(ntp >> 32));
                put32(&c[12], uint32_t(ntp));
            } else if (m == RttOff && p.size() == 24 && p[1] == 207 && p[8] == 5) {
                put32(&c[16], be32(&p[16]) - (3u << 16));  // the reference time it answers, 3 s earlier
            } else {
                return false;
            }
            out.push_back(c);
            return true;  // in place of the camera's report
        }
        if (!isRtp(p)) return false;
        switch (m) {
        case VideoSsrcAudioPt:
            c.assign(52, 0x11);
            c[0] = 0x80 | 10;  // a CSRC list of ten, no payload
            c[1] = 98;
            c[2] = p[2], c[3] = p[3];
            put32(&c[4], be32(&p[4]));
            put32(&c[8], vssrc);
            break;
        case SeqJump:
            if (ssrc != assrc) return false;
            {
                uint16_t s = uint16_t((p[2] << 8 | p[3]) + 20000);
                c[2] = uint8_t(s >> 8), c[3] = uint8_t(s);
            }
            break;
        case PtFlip:
            if (ssrc != vssrc || (p[1] & 0x7F) != 96) return false;
            c[1] ^= 96 ^ 98;
            out.push_back(c);
            return true;  // the flipped packet replaces the camera's
        case ForgedTs:
            if (ssrc != assrc) return false;
            put32(&c[4], be32(&p[4]) + 600u * 48000u);  // ten minutes ahead
            break;
        default: return false;
        }
        out.push_back(c);
        out.push_back(p);
        return true;
    }
    // The camera's timestamp as it left the camera, for a video timestamp passed on: of the
    // amounts it may have been moved by, the one that puts it nearest the camera's newest.
    uint32_t cameraVideoTs(uint32_t ts)
    {
        std::lock_guard<std::mutex> g(steps_mu);
        const uint32_t newest = camera_vts;
        uint32_t best = ts;
        for (uint32_t a : video_steps)
            if (std::abs(int64_t(int32_t(newest - (ts - a)))) < std::abs(int64_t(int32_t(newest - best))))
                best = ts - a;
        return best;
    }
    void stampAhead(std::vector<uint8_t> &p)
    {
        if (p.size() < 12) return;
        if (p[1] == 200 && p.size() >= 20) {
            const uint32_t s = be32(&p[4]);
            if (s == vssrc || s == assrc) put32(&p[16], be32(&p[16]) + (s == vssrc ? ahead_v : ahead_a));
            return;
        }
        if (!isRtp(p)) return;
        const uint32_t s = be32(&p[8]);
        if (s == vssrc || s == assrc) put32(&p[4], be32(&p[4]) + (s == vssrc ? ahead_v : ahead_a));
    }
    void noteSr(const std::vector<uint8_t> &p)
    {
        if (p.size() < 28 || p[1] != 200) return;
        const uint32_t s = be32(&p[4]);
        if (s != vssrc && s != assrc) return;
        LastSr &l = last_sr[s == assrc];
        l.have = true;
        l.ntp = uint64_t(be32(&p[8])) << 32 | be32(&p[12]);
        l.rtp = be32(&p[16]);
        l.at_us = nowUs();
    }
    // A sender report of stream k (0 video, 1 audio) carried on from its newest one to now, its
    // NTP time 150 ms late.
    std::vector<uint8_t> shiftedSr(int k)
    {
        const LastSr &l = last_sr[k];
        const int64_t el = nowUs() - l.at_us;
        const uint64_t ntp = l.ntp + (uint64_t(el) << 32) / 1000000 + (uint64_t(150) << 32) / 1000;
        std::vector<uint8_t> sr(28, 0);
        sr[0] = 0x80;
        sr[1] = 200;
        sr[3] = 6;
        put32(&sr[4], k ? assrc : vssrc);
        put32(&sr[8], uint32_t(ntp >> 32));
        put32(&sr[12], uint32_t(ntp));
        put32(&sr[16], l.rtp + uint32_t(el * (k ? 48 : 90) / 1000));
        return sr;
    }
    void countNacks(const uint8_t *d, size_t n)
    {
        uint64_t seqs = 0;
        for (size_t off = 0; off + 4 <= n;) {
            size_t len = (size_t(d[off + 2]) << 8 | d[off + 3]) * 4 + 4;
            if (off + len > n) break;
            if (d[off + 1] == 205 && (d[off] & 0x1F) == 1)
                for (size_t f = off + 12; f + 4 <= off + len; f += 4)
                    seqs += 1 + uint64_t(__builtin_popcount(uint16_t(d[f + 2] << 8 | d[f + 3])));
            off += len;
        }
        if (!seqs) return;
        std::lock_guard<std::mutex> g(mu);
        nacks_per_s[(nowUs() - t0) / 1000000] += seqs;
    }
    // The most numbers requested in one second, and that second's phase.
    uint64_t worstNacksPerSecond(int *phase_mode)
    {
        std::lock_guard<std::mutex> g(mu);
        uint64_t w = 0;
        for (auto &[s, n] : nacks_per_s)
            if (n > w) {
                w = n;
                *phase_mode = phase_of_second.count(s) ? phase_of_second[s] : -1;
            }
        return w;
    }
    void notePhase(int m)
    {
        std::lock_guard<std::mutex> g(mu);
        for (int64_t s = (nowUs() - t0) / 1000000; s <= (nowUs() - t0 + kPhaseSpanUs) / 1000000; s++)
            if (!phase_of_second.count(s)) phase_of_second[s] = m;
    }
    void loop()
    {
        std::vector<uint8_t> buf(4096);
        while (!stop) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            poll(p, 2, 5);
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            ssize_t n = recvfrom(a, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fl);
            if (n > 0) {
                camera = from;
                have_camera = true;
                std::vector<uint8_t> pkt(buf.begin(), buf.begin() + n);
                std::vector<std::vector<uint8_t>> out;
                const int m = mode.load();
                if (isRtp(pkt) && be32(&pkt[8]) == vssrc) camera_vts = be32(&pkt[4]);
                if ((m == ClockJump || m == ClockBack) && crafted_due && isRtp(pkt) && be32(&pkt[8]) == vssrc) {
                    // From this packet on, both streams run 3 s ahead or 6 s behind.
                    crafted_due = false;
                    const int32_t by_s = m == ClockJump ? 3 : -6;
                    ahead_v = ahead_v + uint32_t(by_s * 90000);
                    ahead_a = ahead_a + uint32_t(by_s * 48000);
                    std::lock_guard<std::mutex> g(steps_mu);
                    video_steps.push_back(ahead_v);
                }
                stampAhead(pkt);
                const bool media = isRtp(pkt);
                const bool sr = pkt.size() >= 28 && pkt[1] == 200;
                const bool shifting = m == ShiftedSr || m == ShiftedSrBoth;
                if (sr && shifting && (be32(&pkt[4]) == assrc || (m == ShiftedSrBoth && be32(&pkt[4]) == vssrc))) {
                    // The camera's report gives way to the shifted ones.
                } else if (m == Oversize) {
                    damage(m, pkt, out);
                } else if (m >= 0 && m < VideoSsrcAudioPt) {
                    damage(m, pkt, out);
                } else if (m >= VideoSsrcAudioPt && m < ShiftedSr && crafted_due && crafted(m, pkt, out)) {
                    crafted_due = false;
                } else {
                    if (sr) noteSr(pkt);
                    out.push_back(pkt);
                    if (clean_mark && media) {
                        const uint32_t ssrc = be32(&pkt[8]), ts = be32(&pkt[4]);
                        if (ssrc == vssrc && !have_clean_v) {
                            clean_vts = ts;
                            clean_camera_vts = ts - ahead_v;
                            have_clean_v = true;
                        }
                        if (ssrc == assrc && !have_clean_a) clean_ats = ts, have_clean_a = true;
                    }
                }
                if (shifting && crafted_due) {
                    crafted_due = false;
                    forged_srs[0] = forged_srs[1] = 0;
                    next_forge_us = 0;
                }
                if (shifting && nowUs() >= next_forge_us) {
                    // Ten reports 100 ms apart over the damage window.
                    next_forge_us = nowUs() + 100000;
                    for (int k = m == ShiftedSr ? 1 : 0; k < 2; k++)
                        if (last_sr[k].have && forged_srs[k] < 10) {
                            out.push_back(shiftedSr(k));
                            forged_srs[k]++;
                        }
                }
                for (auto &o : out)
                    if (!o.empty()) toReceiver(o);
                // Held packets go out a few packets late.
                if (!held.empty() && (m != Reorder || held.size() > 3 || chance(30))) {
                    for (auto &h : held) toReceiver(h);
                    held.clear();
                }
            }
            ssize_t k = recv(b, buf.data(), buf.size(), MSG_DONTWAIT);
            if (k > 0 && have_camera) {
                countNacks(buf.data(), size_t(k));
                sendto(a, buf.data(), size_t(k), 0, reinterpret_cast<sockaddr *>(&camera), sizeof camera);
            }
        }
    }
};

}  // namespace vntp_test
