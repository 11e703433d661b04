// Simulated cameras, each through its own damaging proxy on 127.0.0.1, into receive sessions
// configured and joined in one multi-camera group as the application does it; a host pump pulls
// mixed sound every 10 ms and pictures every 16 ms. Only lane 0 is damaged, a phase at a time;
// in one more phase the last lane is removed and, a second later, added again with a new
// session, as the application does it. After each clean window every lane's picture and sound
// must be back and its lip sync where it settled; an undamaged lane's lip sync stays put
// throughout. What plays is read back from the media itself: the picture's camera timestamp and
// the camera's audio frame number carried in the sound's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../vntp_tools.h"
#include "VnSimVntpSender.h"
#include "damage_proxy.h"

extern "C" {
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"
#include "vntp/vntp_mcam.h"
#include "vntp/vntp_mix.h"
}

using namespace vntp_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeeds = 3, kMaxLanes = 3;
// The phases: the proxy's damage modes, then the removal and return of the last lane.
constexpr int kReadd = kModes, kPhases = kModes + 1;
const char *phaseName(int phase)
{
    return phase == kReadd ? "the last lane removed and added again" : kModeNames[phase];
}
// Phases after which the damaged lane must be back at its lip sync from the first second of the
// clean window on, not only at its end.
bool backWithinASecond(int phase) { return phase == ClockJump || phase == ClockBack || phase == kReadd; }
constexpr double kLipSyncToleranceMs = 60.0 + 10.0, kUndamagedToleranceMs = 40.0, kSettledMs = 5.0;
// Pictures are pulled every 16 ms: a camera's frames fall on one of two pulls, and the median
// of a second's pictures may change by one pull from one second to the next while nothing moves.
constexpr double kPicturePullMs = 16.0;
constexpr int kSettledS = 8;
constexpr uint64_t kNackBoundPerSecond = 300;
// Audio frames in the camera's sound file: longer than a run, so a frame number names one frame.
constexpr int kAudioFrames = 16384;

// An ADTS stream whose frame j carries j in its last two bytes.
std::vector<uint8_t> countingAdts()
{
    std::vector<uint8_t> a;
    const unsigned len = 11;
    for (int j = 0; j < kAudioFrames; j++) {
        const uint8_t f[len] = {0xFF,
                                0xF1,
                                0x4C,
                                uint8_t(0x40 | (len >> 11)),
                                uint8_t(len >> 3),
                                uint8_t((len & 7) << 5 | 0x1F),
                                0xFC,
                                0,
                                0,
                                uint8_t(j >> 8),
                                uint8_t(j)};
        a.insert(a.end(), f, f + len);
    }
    return a;
}

// Frame j decodes to 1024 samples of the level 1000 + j: a staircase that the group's
// resampling and stretching keep (a sample between two steps rounds to one of them), and that
// gives two lanes nothing to align on. A block that holds one step from j to j + 1 names the
// camera's sample number of its first sample.
struct CountingSound {
    static constexpr int kFloor = 1000;
    // The camera's sample number of pcm[0], or -1 when the block is not clean counted sound
    // with a step in it.
    static int64_t position(const int16_t *pcm, int n)
    {
        const int j = pcm[0] - kFloor;
        if (j < 0 || j + 1 >= kAudioFrames) return -1;
        int step = -1;
        for (int k = 1; k < n; k++) {
            if (pcm[k] == pcm[k - 1]) continue;
            if (step >= 0 || pcm[k] != pcm[k - 1] + 1) return -1;
            step = k;
        }
        return step < 0 ? -1 : int64_t(j + 1) * 1024 - step;
    }
    vntp_audio_decoder_s record()
    {
        vntp_audio_decoder_s d{};
        d.ctx = this;
        d.decode = [](void *, const uint8_t *data, int32_t length, int32_t, int16_t *pcm, int32_t capacity,
                      int32_t *type) -> int32_t {
            if (length < 2 || capacity < 1024) return -1;
            const int j = int(data[length - 2]) << 8 | data[length - 1];
            for (int s = 0; s < 1024; s++) pcm[s] = int16_t(kFloor + j);
            if (type) *type = 1;
            return 1024;
        };
        d.reset = [](void *) {};
        d.sample_rate_hz = [](void *) -> int32_t { return 48000; };
        d.channels = [](void *) -> int32_t { return 1; };
        d.packet_duration = [](void *, const uint8_t *, int32_t) -> int32_t { return 1024; };
        return d;
    }
};

// Every fed frame becomes one picture, on the decoder's own thread, that names its timestamp.
struct Picture {
    uint32_t rtp_ts;
};
struct EchoDecoder {
    const vntp_pic_sink_s *sink = nullptr;
    std::mutex m;
    std::condition_variable cv;
    struct Job {
        int64_t beat, capture;
        uint32_t ts;
        int32_t skip;
    };
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread worker;
    ~EchoDecoder()
    {
        {
            std::lock_guard<std::mutex> lk(m);
            stopping = true;
            cv.notify_all();
        }
        if (worker.joinable()) worker.join();
    }

    void loop()
    {
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            cv.wait(lk, [&] { return stopping || !jobs.empty(); });
            if (stopping) return;
            Job j = jobs.front();
            jobs.pop_front();
            lk.unlock();
            vntp_picture_s rec{};
            rec.beat = j.beat;
            rec.capture_us = j.capture;
            rec.picture = new Picture{j.ts};
            rec.skip = j.skip;
            sink->on_picture(sink->session, &rec);
            lk.lock();
        }
    }
    vntp_video_decoder_s record()
    {
        vntp_video_decoder_s d{};
        d.ctx = this;
        d.start = [](void *c, int32_t, int32_t, int32_t, const vntp_pic_sink_s *sink, vntp_session_s *) -> int32_t {
            auto *self = static_cast<EchoDecoder *>(c);
            self->sink = sink;
            if (!self->worker.joinable()) {
                self->stopping = false;
                self->jobs.clear();
                self->worker = std::thread([self] { self->loop(); });
            }
            return 0;
        };
        d.push = [](void *c, const uint8_t *, uint32_t, uint32_t ts, int64_t beat, int64_t capture, int32_t,
                    int32_t skip) -> int32_t {
            auto *self = static_cast<EchoDecoder *>(c);
            std::lock_guard<std::mutex> lk(self->m);
            self->jobs.push_back({beat, capture, ts, skip});
            self->cv.notify_one();
            return 0;
        };
        d.reset = [](void *) {};
        d.release = [](void *, void *pic) { delete static_cast<Picture *>(pic); };
        d.stop = [](void *c) {
            auto *self = static_cast<EchoDecoder *>(c);
            {
                std::lock_guard<std::mutex> lk(self->m);
                self->stopping = true;
                self->cv.notify_all();
            }
            if (self->worker.joinable()) self->worker.join();
        };
        return d;
    }
};

// One camera: its session, decoders, proxy and sender, and what the host saw of it: when each
// new picture came out and each clean block of sound played, with its time on the camera's
// time line in seconds (both streams start together at 0).
struct Lane {
    struct Out {
        int64_t at_us;
        double camera_s;
    };
    CountingSound sound;
    EchoDecoder video;
    vntp_session_s *rx = nullptr;
    std::unique_ptr<Proxy> proxy;
    std::unique_ptr<vn::sim::VnSimVntpSender> cam;
    int64_t last_beat = -1;
    std::mutex mu;
    std::vector<Out> pictures, sound_out;
    // The medians of the last lip sync measured: lateness of pictures and of sound.
    double picture_late_ms = 0, sound_late_ms = 0;

    // The longest stretch of [from, to) without a clean block of sound (us).
    int64_t longestSilenceUs(int64_t from, int64_t to)
    {
        std::lock_guard<std::mutex> g(mu);
        int64_t last = from, worst = 0;
        for (const Out &o : sound_out) {
            if (o.at_us < from || o.at_us >= to) continue;
            worst = std::max(worst, o.at_us - last);
            last = o.at_us;
        }
        return std::max(worst, to - last);
    }
    int64_t firstAtOrAfter(bool vid, double camera_s, int64_t from_us)
    {
        std::lock_guard<std::mutex> g(mu);
        for (const Out &o : vid ? pictures : sound_out)
            if (o.at_us >= from_us && o.camera_s >= camera_s - 1e-6) return o.at_us;
        return -1;
    }
    // Picture lateness minus sound lateness (ms), medians over [from, to).
    bool lipSyncMs(int64_t from, int64_t to, double *out)
    {
        std::lock_guard<std::mutex> g(mu);
        auto median = [&](const std::vector<Out> &v) {
            std::vector<double> d;
            for (const Out &o : v)
                if (o.at_us >= from && o.at_us < to) d.push_back(double(o.at_us) / 1000.0 - o.camera_s * 1000.0);
            if (d.size() < 5) return std::nan("");
            std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
            return d[d.size() / 2];
        };
        const double v = median(pictures), a = median(sound_out);
        if (std::isnan(v) || std::isnan(a)) return false;
        *out = v - a;
        picture_late_ms = v;
        sound_late_ms = a;
        return true;
    }
};

struct PhaseResult {
    int64_t video_back_us[kMaxLanes] = {-1, -1, -1}, audio_back_us[kMaxLanes] = {-1, -1, -1};
    // Lip sync at the end of the clean window; for backWithinASecond phases, the one of its
    // last two seconds furthest from where it settled.
    double lip_ms[kMaxLanes] = {0, 0, 0};
    double picture_moved_ms[kMaxLanes] = {0, 0, 0}, sound_moved_ms[kMaxLanes] = {0, 0, 0};
    bool lip_ok[kMaxLanes] = {false, false, false};
    int64_t silence_us = -1;  // the re-added lane's longest silence after its return
};

struct SeedResult {
    int lanes = 1;
    std::string error;
    double lip_before_ms[kMaxLanes] = {0, 0, 0};
    double picture_late_before_ms[kMaxLanes] = {0, 0, 0}, sound_late_before_ms[kMaxLanes] = {0, 0, 0};
    double undamaged_worst_ms = 0;  // the lanes not damaged, each second from the first damage on
    int undamaged_worst_mode = -1, undamaged_worst_lane = -1;
    PhaseResult phase[kPhases];
    uint64_t worst_nacks[kMaxLanes] = {0, 0, 0};
    int worst_nacks_mode[kMaxLanes] = {-1, -1, -1};
    vntp_session_counters_s counters{};
    uint64_t refused_video = 0, refused_sound = 0;
};

// The group and its pump, made and driven as the application does.
struct Group {
    vntp_mcam_group *g = nullptr;
    vntp_mcam_mixer_t *mixer = nullptr;
    // The pump holds mu for a pass; lanes are added and removed under it (as the application's
    // receiver does).
    std::mutex mu;
    std::vector<Lane *> lanes;
    std::atomic<bool> stop{false};
    std::thread pump;

    bool create()
    {
        vntp_mcam_config_s cfg;
        vntp_mcam_config_default_sized(&cfg, sizeof cfg);
        cfg.frame_slots = 48;
        cfg.frame_slot_bytes = 4194304;
        cfg.align_enable = 1;
        g = vntp_mcam_create_sized(&cfg, sizeof cfg);
        vntp_mcam_mix_cfg_s mix;
        vntp_mcam_mix_cfg_default_sized(&mix, sizeof mix);
        mix.mode = VNTP_MIX_SUM;
        mix.coherence = 0;
        mix.duck = 1;
        mixer = vntp_mcam_mixer_create_sized(1, 48000, &mix, sizeof mix);
        if (!g || !mixer) return false;
        vntp_mcam_mixer_set_bus_trim_db10(mixer, VNTP_MIX_TRIM_AUTO);
        vntp_mcam_set_mixer(g, mixer);
        return true;
    }
    static void onPictures(void *u, const vntp_picture_s *set, int32_t n, const vntp_pictures_info_s *)
    {
        auto *self = static_cast<Group *>(u);
        const int64_t now = nowUs();
        for (size_t i = 0; set && i < size_t(std::max(n, 0)) && i < self->lanes.size(); i++) {
            const vntp_picture_s &e = set[i];
            Lane *l = self->lanes[i];
            if (!e.picture || e.skip != 0 || e.beat == l->last_beat) continue;
            l->last_beat = e.beat;
            const uint32_t ts = l->proxy->cameraVideoTs(static_cast<const Picture *>(e.picture)->rtp_ts);
            std::lock_guard<std::mutex> g(l->mu);
            l->pictures.push_back({now, double(ts) / 90000.0});
        }
    }
    void start()
    {
        pump = std::thread([this] {
            auto next_audio = Clock::now(), next_pictures = next_audio;
            int16_t pcm[480];
            while (!stop) {
                const auto due = std::min(next_audio, next_pictures);
                std::this_thread::sleep_until(due);
                std::lock_guard<std::mutex> pass(mu);
                const auto t = Clock::now();
                if (t >= next_audio) {
                    next_audio += std::chrono::milliseconds(10);
                    vntp_pcm_info_s info{};
                    if (vntp_mcam_recv_pcm_mixed_ex(g, 480, pcm, nullptr, &info) == 0) {
                        const int64_t now = nowUs();
                        for (int32_t k = 0; k < info.lanes && info.items; k++) {
                            const vntp_pcm_lane_s &it = info.items[k];
                            if (it.lane < 0 || size_t(it.lane) >= lanes.size() || !it.pcm || it.samples < 480 ||
                                it.concealed || it.held)
                                continue;
                            Lane *l = lanes[size_t(it.lane)];
                            const int64_t p = CountingSound::position(it.pcm, 480);
                            if (p < 0) continue;
                            std::lock_guard<std::mutex> lg(l->mu);
                            l->sound_out.push_back({now, double(p) / 48000.0});
                        }
                    }
                }
                if (t >= next_pictures) {
                    next_pictures = t + std::chrono::milliseconds(16);
                    vntp_mcam_recv_pictures(g, &Group::onPictures, this);
                }
            }
        });
    }
    ~Group()
    {
        stop = true;
        if (pump.joinable()) pump.join();
        vntp_mcam_destroy(g);
        vntp_mcam_mixer_destroy(mixer);
    }
};

// A receive session for camera i, configured as the application configures one, with the
// lane's decoders; 0 and its port, or -1.
int openSession(Lane &l, int i, uint16_t *port)
{
    const uint32_t base = 0x56000000u + uint32_t(i) * 0x10000u;
    vntp_config_s cfg;
    vntp_config_default_sized(&cfg, sizeof cfg);
    cfg.role = 1;
    strcpy(cfg.local_ip, "127.0.0.1");
    strcpy(cfg.remote_ip, "127.0.0.1");
    cfg.video_ssrc = base;
    cfg.audio_ssrc = base + 0x11110000u;
    cfg.video_pt = 96;
    cfg.audio_clock_hz = 48000;
    cfg.jitter_target_ms = 250;
    cfg.audio_target_ms = 20;
    cfg.flexfec_ssrc = base + 0x22220000u;
    cfg.audio_red_pt = 100;
    cfg.audio_nack = 1;
    cfg.rtx_ssrc = base + 0x33330000u;
    cfg.rtx_pt = 99;
    l.rx = vntp_session_create_sized(&cfg, sizeof cfg);
    const vntp_video_decoder_s vd = l.video.record();
    const vntp_audio_decoder_s ad = l.sound.record();
    if (!l.rx || vntp_set_video_decoder(l.rx, &vd) != 0 || vntp_set_audio_decoder_sized(l.rx, &ad, sizeof ad) != 0 ||
        vntp_session_start(l.rx) != 0 || vntp_session_local_port(l.rx, port) != 0)
        return -1;
    return 0;
}

void runSeed(uint32_t seed, int nlanes, const std::vector<uint8_t> &h264, const std::vector<uint8_t> &aac,
             SeedResult *r)
{
    r->lanes = nlanes;
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int i = 0; i < nlanes; i++) lanes.push_back(std::make_unique<Lane>());
    {
        Group grp;
        if (!grp.create()) return void(r->error = "no group");
        for (int i = 0; i < nlanes && r->error.empty(); i++) {
            Lane &l = *lanes[size_t(i)];
            uint16_t port = 0;
            if (openSession(l, i, &port) != 0 || vntp_mcam_add(grp.g, l.rx, std::to_string(i).c_str()) < 0) {
                r->error = "lane " + std::to_string(i) + " did not start";
                break;
            }
            const uint32_t base = 0x56000000u + uint32_t(i) * 0x10000u;
            l.proxy = std::make_unique<Proxy>(port, base, base + 0x11110000u, 0x9E3779B9u * (seed + 1) + uint32_t(i));
            grp.lanes.push_back(&l);
        }
        if (r->error.empty()) grp.start();
        for (int i = 0; i < nlanes && r->error.empty(); i++) {
            Lane &l = *lanes[size_t(i)];
            char url[96];
            std::snprintf(url, sizeof url, "vntp://127.0.0.1:%u?ssrc=0x%08X", unsigned(l.proxy->a_port),
                          0x56000000u + uint32_t(i) * 0x10000u);
            l.cam = std::make_unique<vn::sim::VnSimVntpSender>(h264, aac);
            if (!l.cam->start(url, 30.0)) r->error = "camera " + std::to_string(i) + " did not start";
        }
        if (r->error.empty()) {
            // Clean start: every lane's lip sync settles (as in the session's damage test).
            std::this_thread::sleep_for(std::chrono::seconds(4));
            std::vector<double> level(size_t(nlanes), 1e9), last(size_t(nlanes), 1e9);
            std::vector<int> steady(size_t(nlanes), 0);
            const auto settle_end = Clock::now() + std::chrono::seconds(90);
            auto settled = [&] { return *std::min_element(steady.begin(), steady.end()) >= kSettledS; };
            while (!settled() && Clock::now() < settle_end) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const int64_t t = nowUs();
                for (int i = 0; i < nlanes; i++) {
                    if (steady[size_t(i)] >= kSettledS) continue;
                    double v = 0;
                    if (!lanes[size_t(i)]->lipSyncMs(t - 1000000, t, &v)) continue;
                    last[size_t(i)] = v;
                    if (std::abs(v - level[size_t(i)]) <= kSettledMs + kPicturePullMs) {
                        steady[size_t(i)]++;
                    } else {
                        level[size_t(i)] = v;
                        steady[size_t(i)] = 0;
                    }
                }
            }
            for (int i = 0; i < nlanes; i++) {
                r->lip_before_ms[i] = last[size_t(i)];
                r->picture_late_before_ms[i] = lanes[size_t(i)]->picture_late_ms;
                r->sound_late_before_ms[i] = lanes[size_t(i)]->sound_late_ms;
            }
            if (!settled()) {
                r->error = "picture and sound did not settle at the start:";
                for (int i = 0; i < nlanes; i++)
                    r->error += " lane " + std::to_string(i) + " " + std::to_string(last[size_t(i)]) + " ms (" +
                                std::to_string(steady[size_t(i)]) + " s steady)";
            }
            Proxy &proxy = *lanes[0]->proxy;
            // The lanes not damaged in this phase, each second (the one out of the group aside).
            auto watch = [&](int phase, int damaged) {
                const int64_t t = nowUs();
                for (int i = 0; i < nlanes; i++) {
                    if (i == damaged) continue;
                    double v = 0;
                    double moved = 1e9;
                    if (lanes[size_t(i)]->lipSyncMs(t - 1000000, t, &v)) moved = std::abs(v - r->lip_before_ms[i]);
                    if (moved > r->undamaged_worst_ms) {
                        r->undamaged_worst_ms = moved;
                        r->undamaged_worst_mode = phase;
                        r->undamaged_worst_lane = i;
                    }
                }
            };
            const int last_lane = nlanes - 1;
            for (int m = 0; m < kPhases && r->error.empty(); m++) {
                const int phase = int((uint32_t(m) + seed * 7u) % kPhases);
                // A lane goes and comes back while the others play: with others only.
                if (!phaseRuns(phase) || (phase == kReadd && nlanes < 2)) continue;
                const int damaged = phase == kReadd ? last_lane : 0;
                int64_t clean = 0;
                if (phase == kReadd) {
                    // Out of the group while the others play, then back with a new session.
                    Lane &l = *lanes[size_t(last_lane)];
                    {
                        std::lock_guard<std::mutex> g(grp.mu);
                        vntp_mcam_remove(grp.g, last_lane);
                        grp.lanes.pop_back();
                    }
                    vntp_session_destroy(l.rx);
                    l.rx = nullptr;
                    std::this_thread::sleep_for(std::chrono::microseconds(kDamageUs));
                    watch(phase, damaged);
                    for (auto &o : lanes) o->proxy->have_clean_v = o->proxy->have_clean_a = false;
                    uint16_t port = 0;
                    if (openSession(l, last_lane, &port) != 0) {
                        r->error = "the lane did not start again";
                        break;
                    }
                    {
                        std::lock_guard<std::mutex> g(grp.mu);
                        l.last_beat = -1;
                        if (vntp_mcam_add(grp.g, l.rx, std::to_string(last_lane).c_str()) != last_lane) {
                            r->error = "the lane was not added again";
                            break;
                        }
                        grp.lanes.push_back(&l);
                    }
                    l.proxy->rx_port = port;
                    clean = nowUs();
                    for (auto &o : lanes) o->proxy->clean_mark = true;
                } else {
                    proxy.notePhase(phase);
                    proxy.crafted_due = true;
                    proxy.mode = phase;
                    std::this_thread::sleep_for(std::chrono::microseconds(kDamageUs));
                    watch(phase, damaged);
                    for (auto &l : lanes) l->proxy->have_clean_v = l->proxy->have_clean_a = false;
                    for (auto &l : lanes) l->proxy->clean_mark = true;
                    proxy.mode = -1;
                    clean = nowUs();
                }
                PhaseResult &p = r->phase[phase];
                std::vector<double> worst_dl(size_t(nlanes), 0);
                std::vector<bool> lip_seen(size_t(nlanes), false);
                for (int s = 0; s < int(kCleanUs / 1000000); s++) {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    watch(phase, damaged);
                    if (s == 0 || !backWithinASecond(phase)) continue;
                    const int64_t t = nowUs();
                    double v = 0;
                    if (!lanes[size_t(damaged)]->lipSyncMs(t - 1000000, t, &v)) continue;
                    if (!lip_seen[size_t(damaged)] ||
                        std::abs(v - r->lip_before_ms[damaged]) > std::abs(worst_dl[size_t(damaged)])) {
                        worst_dl[size_t(damaged)] = v - r->lip_before_ms[damaged];
                        lip_seen[size_t(damaged)] = true;
                    }
                }
                const int64_t end = nowUs();
                for (int i = 0; i < nlanes; i++) {
                    Lane &l = *lanes[size_t(i)];
                    l.proxy->clean_mark = false;
                    if (l.proxy->have_clean_v) {
                        const double at_s = double(l.proxy->clean_camera_vts.load()) / 90000.0;
                        const int64_t at = l.firstAtOrAfter(true, at_s, clean);
                        p.video_back_us[i] = at < 0 ? -1 : at - clean;
                    }
                    if (l.proxy->have_clean_a) {
                        const double at_s = double(l.proxy->clean_ats - l.proxy->ahead_a) / 48000.0;
                        const int64_t at = l.firstAtOrAfter(false, at_s, clean);
                        p.audio_back_us[i] = at < 0 ? -1 : at - clean;
                    }
                    p.lip_ok[i] = l.lipSyncMs(end - 1000000, end, &p.lip_ms[i]);
                    p.picture_moved_ms[i] = l.picture_late_ms - r->picture_late_before_ms[i];
                    p.sound_moved_ms[i] = l.sound_late_ms - r->sound_late_before_ms[i];
                    if (i == damaged && lip_seen[size_t(i)] &&
                        std::abs(worst_dl[size_t(i)]) > std::abs(p.lip_ms[i] - r->lip_before_ms[i]))
                        p.lip_ms[i] = r->lip_before_ms[i] + worst_dl[size_t(i)];
                }
                if (phase == kReadd) p.silence_us = lanes[size_t(damaged)]->longestSilenceUs(clean, end);
            }
        }
        for (auto &l : lanes)
            if (l->cam) l->cam->stop();
        for (int i = 0; i < nlanes; i++)
            if (lanes[size_t(i)]->proxy)
                r->worst_nacks[i] = lanes[size_t(i)]->proxy->worstNacksPerSecond(&r->worst_nacks_mode[i]);
        if (grp.g && grp.g->count > 0) {
            vntp_mcam_lane *l0 = grp.g->lanes[0];
            vntp_mutex_lock(l0->mutex);
            r->refused_video = l0->vtl.refused;
            vntp_mutex_unlock(l0->mutex);
            r->refused_sound = l0->audio.tl.refused;
        }
        if (lanes[0]->rx) vntp_session_get_counters(lanes[0]->rx, &r->counters);
    }
    // The group is gone: the sessions go, their decoders with them.
    for (auto &l : lanes) {
        l->proxy.reset();
        vntp_session_destroy(l->rx);
    }
}

TEST(VntpGroupDamage, EveryLaneHoldsPictureSoundAndLipSyncWhileOneIsDamaged)
{
    const auto h264 = readFile(fixture("ff_h264.h264"));
    ASSERT_FALSE(h264.empty());
    const auto aac = countingAdts();
    // One lane alone (seeds below kSeeds), and three lanes with damage on the first, each in
    // several seeds at once.
    const std::vector<uint32_t> seed_list = seedsToRun(2 * kSeeds);
    std::vector<SeedResult> results(seed_list.size());
    {
        std::vector<std::thread> seeds;
        for (size_t i = 0; i < seed_list.size(); i++)
            seeds.emplace_back([&, i] {
                runSeed(seed_list[i], seed_list[i] < uint32_t(kSeeds) ? 1 : kMaxLanes, h264, aac, &results[i]);
            });
        for (auto &t : seeds) t.join();
    }
    int64_t worst_video = 0, worst_audio = 0, worst_silence = 0;
    double worst_lip = 0, worst_undamaged = 0;
    uint64_t worst_nacks = 0;
    int phases = 0;
    for (int m = 0; m < kPhases; m++) phases += phaseRuns(m);
    for (size_t i = 0; i < seed_list.size(); i++) {
        const int s = int(seed_list[i]);
        const SeedResult &r = results[i];
        ASSERT_TRUE(r.error.empty()) << "seed " << s << ": " << r.error;
        for (int i = 0; i < r.lanes; i++) {
            worst_nacks = std::max(worst_nacks, r.worst_nacks[i]);
            EXPECT_LE(r.worst_nacks[i], kNackBoundPerSecond)
                << "seed " << s << " lane " << i << ": in a second of "
                << (r.worst_nacks_mode[i] < 0 ? "clean start" : phaseName(r.worst_nacks_mode[i]));
        }
        for (int m = 0; m < kPhases; m++) {
            if (!phaseRuns(m) || (m == kReadd && r.lanes < 2)) continue;
            const PhaseResult &p = r.phase[m];
            for (int i = 0; i < r.lanes; i++) {
                const std::string what = "seed " + std::to_string(s) + " (" + std::to_string(r.lanes) +
                                         " lanes) lane " + std::to_string(i) + ", " + phaseName(m);
                EXPECT_GE(p.video_back_us[i], 0) << what << ": no picture in the clean window";
                EXPECT_LE(p.video_back_us[i], kBackUs)
                    << what << ": picture back after " << p.video_back_us[i] / 1000 << " ms";
                EXPECT_GE(p.audio_back_us[i], 0) << what << ": no sound in the clean window";
                EXPECT_LE(p.audio_back_us[i], kBackUs)
                    << what << ": sound back after " << p.audio_back_us[i] / 1000 << " ms";
                EXPECT_TRUE(p.lip_ok[i]) << what << ": lip sync not measurable";
                const double dl = p.lip_ms[i] - r.lip_before_ms[i];
                std::printf(
                    "seed %d, %d lanes, lane %d, %s: picture %lld ms, sound %lld ms, lip sync %.0f ms (pictures "
                    "%+.0f ms, sound %+.0f ms later than at the start)\n",
                    s, r.lanes, i, phaseName(m), (long long)(p.video_back_us[i] / 1000),
                    (long long)(p.audio_back_us[i] / 1000), p.lip_ms[i], p.picture_moved_ms[i], p.sound_moved_ms[i]);
                EXPECT_LE(std::abs(dl), kLipSyncToleranceMs)
                    << what << ": lip sync " << p.lip_ms[i] << " ms, before the damage " << r.lip_before_ms[i] << " ms";
                worst_video = std::max(worst_video, p.video_back_us[i]);
                worst_audio = std::max(worst_audio, p.audio_back_us[i]);
                if (p.lip_ok[i]) worst_lip = std::max(worst_lip, std::abs(dl));
            }
            if (m == kReadd) {
                std::printf("seed %d, %d lanes: the lane added again silent for %lld ms at most\n", s, r.lanes,
                            (long long)(p.silence_us / 1000));
                EXPECT_GE(p.silence_us, 0);
                EXPECT_LE(p.silence_us, kBackUs) << "seed " << s << ": the lane added again fell silent";
                worst_silence = std::max(worst_silence, p.silence_us);
            }
        }
        if (r.lanes > 1) {
            worst_undamaged = std::max(worst_undamaged, r.undamaged_worst_ms);
            EXPECT_LE(r.undamaged_worst_ms, kUndamagedToleranceMs)
                << "seed " << s << ": an undamaged lane's lip sync moved, worst lane " << r.undamaged_worst_lane
                << " in " << (r.undamaged_worst_mode < 0 ? "?" : phaseName(r.undamaged_worst_mode));
        }
        const auto &c = r.counters;
        std::printf("seed %d, %d lanes: lip sync before %.0f / %.0f / %.0f ms; undamaged lanes moved %.0f ms at most; "
                    "lane 0: truncated %llu, restarts %llu/%llu, capture times refused: pictures %llu sound %llu\n",
                    s, r.lanes, r.lip_before_ms[0], r.lip_before_ms[1], r.lip_before_ms[2], r.undamaged_worst_ms,
                    (unsigned long long)c.rx_truncated, (unsigned long long)c.restarts[0],
                    (unsigned long long)c.restarts[1], (unsigned long long)r.refused_video,
                    (unsigned long long)r.refused_sound);
    }
    std::printf("worst over %d seeds x %d phases: picture back %lld ms, sound back %lld ms (bound %lld ms); lip sync "
                "moved %.0f ms (tolerance %.0f ms); undamaged lanes moved %.0f ms (tolerance %.0f ms); the lane added "
                "again silent %lld ms (bound %lld ms); retransmission requests %llu per second (bound %llu)\n",
                int(seed_list.size()), phases, (long long)(worst_video / 1000), (long long)(worst_audio / 1000),
                (long long)(kBackUs / 1000), worst_lip, kLipSyncToleranceMs, worst_undamaged, kUndamagedToleranceMs,
                (long long)(worst_silence / 1000), (long long)(kBackUs / 1000), (unsigned long long)worst_nacks,
                (unsigned long long)kNackBoundPerSecond);
}

}  // namespace
