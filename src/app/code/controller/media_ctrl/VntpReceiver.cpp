/*
 * Receives up to 16 camera sessions and hands their pictures, mixed 10 ms sound blocks and
 * statistics to the callbacks. add opens a session with its own decoders and joins it to a shared
 * group, from which the pump thread pulls; a second thread reads audio counters per session. One
 * mutex guards lanes and group, and the pump holds it except while waiting, so its callbacks must
 * not call the receiver's public methods. A lane's position in the vector is also its number in
 * group and mixer. stop joins both threads before tearing the group down.
 */
#include "VntpReceiver.h"

#include "VnMutex.h"
#include "VntpLaneDecoders.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>
#include <vntp/vntp.h>
#include <vntp/vntp_mcam.h>
#include <vntp/vntp_mix.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

// The build stops if the library's header no longer has this layout. That matters most for the two
// statistics records, which are read further down by byte offset, where a moved field would give
// wrong figures without an error.
static_assert(offsetof(vntp_config_s, role) == 4);
static_assert(offsetof(vntp_config_s, local_ip) == 8);
static_assert(offsetof(vntp_config_s, local_port) == 72);
static_assert(offsetof(vntp_config_s, video_ssrc) == 140);
static_assert(offsetof(vntp_config_s, audio_ssrc) == 144);
static_assert(offsetof(vntp_config_s, video_pt) == 148);
static_assert(offsetof(vntp_config_s, audio_clock_hz) == 152);
static_assert(offsetof(vntp_config_s, jitter_target_ms) == 160);
static_assert(offsetof(vntp_config_s, audio_target_ms) == 164);
static_assert(offsetof(vntp_config_s, flexfec_ssrc) == 176);
static_assert(offsetof(vntp_config_s, audio_red_pt) == 216);
static_assert(offsetof(vntp_config_s, audio_nack) == 268);
static_assert(offsetof(vntp_config_s, rtx_ssrc) == 288);
static_assert(offsetof(vntp_config_s, rtx_pt) == 292);
static_assert(sizeof(vntp_config_s) == 312);
static_assert(offsetof(vntp_mcam_config_s, frame_slots) == 20);
static_assert(offsetof(vntp_mcam_config_s, frame_slot_bytes) == 28);
static_assert(offsetof(vntp_mcam_config_s, align_enable) == 60);
static_assert(sizeof(vntp_mcam_config_s) == 68);
static_assert(sizeof(vntp_mcam_mix_cfg_s) == 44);
static_assert(sizeof(vntp_mcam_stats_s) == 4608);
static_assert(sizeof(vntp_stats_s) == 840);
static_assert(sizeof(vntp_audio_decoder_s) == 80);

// The returned pointer owns the frame and frees it through FFmpeg, so the caller must not free it
// as well.
std::shared_ptr<AVFrame> vnOwnFrame(AVFrame* frame)
{
    return std::shared_ptr<AVFrame>(frame, [](AVFrame* f) { av_frame_free(&f); });
}

namespace {

constexpr size_t kMaxLanes = 16;
// 480 samples at 48 kHz last 10 ms, the same as kAudioStep. The two have to change together, or
// the pull rate no longer fits the sound.
constexpr uint32_t kBlockSamples = 480;
constexpr int64_t kMs = 1000000;  // nanoseconds
constexpr int64_t kAudioStep = 10 * kMs;
constexpr int64_t kPictureStep = 16 * kMs;
constexpr int64_t kStallLimit = 40 * kMs;
constexpr int64_t kStatisticsStep = 1000 * kMs;
constexpr int64_t kMixReportStep = 5000 * kMs;
constexpr auto kAudioStatsPeriod = std::chrono::seconds(5);
constexpr const char* kInvalid = "Invalid receiver state or address";

// Copying the bytes avoids alignment and aliasing trouble. The caller must keep offset plus the
// size of T inside the record.
template <typename T> T readAt(const void* base, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

std::string libraryError()
{
    const char* text = vntp_last_error_message();
    return text && *text ? text : "vntp error";
}

// CPU time of the calling thread, so a difference is only meaningful between two calls on the same
// thread.
int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Voluntary switches first, then involuntary ones; a pass reports them as blocked and preempted.
std::pair<int64_t, int64_t> threadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct VntpReceiver::Impl {
    struct Lane {
        uint32_t index = 0;
        std::shared_ptr<VntpLaneDecoders> decoders;
        std::shared_ptr<vntp_session_s> session;  // keeps its decoders alive until destroyed
        double volume = 1.0;
        // A new lane is silent until setMuted(index, false) is called.
        bool muted = true;
        // The beat of the last picture handed out; the same picture offered again by a later pull
        // is passed over.
        int64_t lastPictureId = -1;
        int32_t gain = 0;
        uint32_t ssrcBase = 0;
        // The lane's sound stamps (counted samples) minus its capture tags, in us: the playout
        // delay the library added since the lane's first block, with the capture time from
        // which each value holds. A picture takes the value of its own capture time.
        struct SoundShift {
            int64_t fromCaptureUs = 0;
            int64_t shiftUs = 0;
        };
        std::deque<SoundShift> soundShifts;

        // Searches from the newest change point back. With shifts of 40000 from capture time
        // 1000000 and 50000 from 1500000, a picture captured at 1200000 gets 40000 and one at
        // 1600000 gets 50000. A picture older than both takes the first value, and without entries
        // the shift is 0.
        int64_t soundShiftAt(int64_t captureUs) const
        {
            for (auto it = soundShifts.rbegin(); it != soundShifts.rend(); ++it)
                if (it->fromCaptureUs <= captureUs)
                    return it->shiftUs;
            return soundShifts.empty() ? 0 : soundShifts.front().shiftUs;
        }
    };

    // Set before the threads start and not changed after.
    Callbacks callbacks;
    SteadyClock clock;
    // Wall time minus the library's clock, measured once by the constructor. Adding it turns
    // capture and pull times into wall time, and a later change of the system clock does not make
    // the stamps jump.
    int64_t wallClockOffsetUs = 0;
    // Started by the constructor, joined by stop.
    std::thread pumpThread;
    // Runs only when onAudioDiagnostics is set, which is why statsLoop calls it unchecked.
    std::thread statsThread;

    mutable vn::Mutex mutex;
    std::condition_variable wakeup;
    PassObserver passObserver VN_GUARDED_BY(mutex);
    RandomSource randomSource VN_GUARDED_BY(mutex);
    bool stopping VN_GUARDED_BY(mutex) = false;
    std::vector<Lane> lanes VN_GUARDED_BY(mutex);

    // 0 means that no block is scheduled; the next pass then starts the rhythm at its own time.
    int64_t nextAudioTick VN_GUARDED_BY(mutex) = 0;
    int64_t nextMixReport VN_GUARDED_BY(mutex) = 0;
    AudioMixDiagnostics mix VN_GUARDED_BY(mutex);
    DeliveryTiming timing VN_GUARDED_BY(mutex);
    vntp_mcam_group* group VN_GUARDED_BY(mutex) = nullptr;
    vntp_mcam_mixer_t* mixer VN_GUARDED_BY(mutex) = nullptr;
    // Raised for each new group and after each stall and not set back by a teardown, so a change
    // tells the consumer that samplePosition has started again at 0.
    uint64_t epoch VN_GUARDED_BY(mutex) = 0;
    uint64_t samplePosition VN_GUARDED_BY(mutex) = 0;
    // Stamp of the current epoch's first sample; 0 means that the next block has to set it.
    int64_t audioBaseUs VN_GUARDED_BY(mutex) = 0;
    int64_t lastPicturePullUs VN_GUARDED_BY(mutex) = 0;

    int64_t now() const { return clock ? clock() : steadyNowNs(); }

    void waitUntil(vn::UniqueLock& lock, int64_t deadline) VN_REQUIRES(mutex)
    {
        // An injected clock has no relation to steady_clock, so its deadline cannot be waited for.
        // The pump then looks again after 1 ms of real time.
        if (clock) {
            wakeup.wait_for(lock.native(), std::chrono::milliseconds(1));
            return;
        }
        wakeup.wait_until(lock.native(), std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
    }

    Lane* find(uint32_t index) VN_REQUIRES(mutex)
    {
        for (Lane& lane : lanes)
            if (lane.index == index)
                return &lane;
        return nullptr;
    }

    void clearTiming() VN_REQUIRES(mutex) { timing = DeliveryTiming{}; }

    // The session's four SSRCs for a base.
    static std::array<uint32_t, 4> ssrcsOf(uint32_t base)
    {
        // The sums wrap at 32 bits: base 0xEEEF0000 gives 0 for the second value, which
        // freshSsrcBase refuses.
        return {base, base + 0x11110000u, base + 0x22220000u, base + 0x33330000u};
    }

    // A random base per receive session, none of whose SSRCs is 0 or another lane's.
    uint32_t freshSsrcBase() VN_REQUIRES(mutex)
    {
        std::random_device device;
        // Tries until a base fits, so an injected source has to change its value: one that keeps
        // returning a base in use would hold this loop, and with it the lock, forever.
        for (;;) {
            const uint32_t base = randomSource ? randomSource() : uint32_t(device());
            bool clash = false;
            for (uint32_t mine : ssrcsOf(base)) {
                clash = clash || mine == 0;
                for (const Lane& lane : lanes)
                    for (uint32_t theirs : ssrcsOf(lane.ssrcBase))
                        clash = clash || mine == theirs;
            }
            if (!clash)
                return base;
        }
    }

    // Rewrites the gains of all lanes, because a removal shifts the positions of the lanes behind
    // it and the mixer knows lanes by position.
    void applyLaneGains() VN_REQUIRES(mutex)
    {
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane& lane = lanes[i];
            // Full volume is 32768 and 0.5 is 16384. A muted lane gets 0 but keeps its volume for
            // when it is unmuted.
            lane.gain = lane.muted ? 0 : int32_t(lane.volume * 32768.0);
            if (mixer)
                vntp_mcam_mixer_set_lane_gain(mixer, int32_t(i), lane.gain);
        }
    }

    void teardownGroup() VN_REQUIRES(mutex)
    {
        // The sinks are cleared before anything is destroyed, so that no decode thread delivers a
        // picture into a session on its way out.
        for (Lane& lane : lanes)
            VntpLaneDecoders::videoStop(lane.decoders.get());
        if (group)
            vntp_mcam_destroy(group);
        if (mixer)
            vntp_mcam_mixer_destroy(mixer);
        group = nullptr;
        mixer = nullptr;
        while (!lanes.empty()) {
            // Session before decoders: the session's deleter holds its decoders.
            lanes.back().session.reset();
            lanes.pop_back();
        }
        nextAudioTick = 0;
        nextMixReport = 0;
        mix = AudioMixDiagnostics{};
        clearTiming();
        samplePosition = 0;
        audioBaseUs = 0;
    }

    // The first block of an epoch. After a stall the sound goes on at its capture tag plus the
    // lane's shift, where the lane's pictures are: the shifts carry over, so the sound's stamps
    // follow on from the last epoch's instead of stepping back by the shift.
    int64_t epochBaseUs(const vntp_pcm_info_s& info) const VN_REQUIRES(mutex)
    {
        for (size_t i = 0; info.items && i < size_t(std::max(info.lanes, 0)) && i < lanes.size(); ++i) {
            const int64_t tag = info.items[i].tag_us;
            if (tag > 0 && !lanes[i].soundShifts.empty())
                return wallClockOffsetUs + tag + lanes[i].soundShiftAt(tag);
        }
        // No lane has a shift yet. With one lane the block starts at that lane's capture tag, so
        // its first shift comes out as 0. With several lanes there is no single capture time, and
        // the pull time serves instead.
        const int64_t tag = (info.lanes == 1 && info.items && info.items[0].tag_us > 0) ? info.items[0].tag_us : 0;
        return wallClockOffsetUs + (tag > 0 ? tag : info.t_us);
    }

    // Each lane's shift follows its blocks' capture tags, so its pictures and its sound stay
    // on one time line while the playout delay changes. The library stretches the sound by
    // whole blocks; between stretches the shift moves by microseconds.
    void followSoundShifts(const vntp_pcm_info_s& info, int64_t ptsUs) VN_REQUIRES(mutex)
    {
        constexpr int64_t kShiftStepUs = 2000;
        constexpr size_t kKeptShifts = 64;
        for (size_t i = 0; info.items && i < size_t(std::max(info.lanes, 0)) && i < lanes.size(); ++i) {
            const int64_t tag = info.items[i].tag_us;
            if (tag <= 0)
                continue;
            Lane& lane = lanes[i];
            // How much later the sound is stamped than it was captured. With a wall clock offset
            // of 0, a tag of 1000000 and a stamp of 1040000 give 40000.
            const int64_t shift = ptsUs - (tag + wallClockOffsetUs);
            // Changes under 2 ms are not recorded. After 40000 a shift of 41500 is passed over,
            // while 50000 becomes a new entry. The comparison is with the last stored value, so
            // slow drift is still caught once it adds up to 2 ms.
            if (!lane.soundShifts.empty() && std::llabs(shift - lane.soundShifts.back().shiftUs) < kShiftStepUs)
                continue;
            // A tag before the last change point (the camera's clock stepped back) starts anew.
            if (!lane.soundShifts.empty() && tag <= lane.soundShifts.back().fromCaptureUs)
                lane.soundShifts.clear();
            lane.soundShifts.push_back({tag, shift});
            if (lane.soundShifts.size() > kKeptShifts)
                lane.soundShifts.pop_front();
        }
    }

    bool createGroup(std::string& error) VN_REQUIRES(mutex)
    {
        vntp_mcam_config_s cfg;
        vntp_mcam_config_default_sized(&cfg, sizeof cfg);
        cfg.frame_slots = 48;
        // The same number of bytes as VntpLaneDecoders::kMaxUnitBytes, the largest unit that push
        // accepts.
        cfg.frame_slot_bytes = 4194304;
        cfg.align_enable = 1;
        group = vntp_mcam_create_sized(&cfg, sizeof cfg);

        vntp_mcam_mix_cfg_s mixCfg;
        vntp_mcam_mix_cfg_default_sized(&mixCfg, sizeof mixCfg);
        mixCfg.mode = VNTP_MIX_SUM;
        mixCfg.coherence = 0;
        mixCfg.duck = 1;
        mixer = vntp_mcam_mixer_create_sized(1, 48000, &mixCfg, sizeof mixCfg);
        // Either of the two may have been created; teardownGroup destroys the one that exists.
        // There are no lanes to lose, since add only comes here while there is no group.
        if (!group || !mixer) {
            teardownGroup();
            error = "Cannot create VNTP group";
            return false;
        }
        vntp_mcam_mixer_set_bus_trim_db10(mixer, VNTP_MIX_TRIM_AUTO);
        vntp_mcam_set_mixer(group, mixer);
        ++epoch;
        return true;
    }

    std::string add(uint32_t index, const std::string& localAddress, const std::string& cameraAddress,
                    std::string& error) VN_EXCLUDES(mutex)
    {
        vn::LockGuard<vn::Mutex> lock(mutex);
        const auto unset = [](const std::string& a) { return a.empty() || a == "0.0.0.0"; };
        // After stop no thread would serve a new lane, so it is refused. A camera address that
        // would not fit with its terminating zero is refused too, as cutting it would name another
        // host.
        if (stopping || unset(localAddress) || unset(cameraAddress) ||
            cameraAddress.size() >= sizeof(vntp_config_s::remote_ip) || lanes.size() >= kMaxLanes) {
            error = kInvalid;
            return {};
        }
        if (find(index)) {
            error = "Duplicate device";
            return {};
        }
        // If a later step fails, the new group stays without lanes and the next add uses it.
        if (!group && !createGroup(error))
            return {};

        Lane lane;
        lane.index = index;
        lane.decoders = VntpLaneDecoders::create();
        if (!lane.decoders || !lane.decoders->audioReady()) {
            error = "AAC decoder unavailable";
            return {};
        }

        const uint32_t base = freshSsrcBase();
        lane.ssrcBase = base;
        vntp_config_s cfg;
        vntp_config_default_sized(&cfg, sizeof cfg);
        cfg.role = 1;
        std::memset(cfg.local_ip, 0, sizeof cfg.local_ip);
        std::strncpy(cfg.local_ip, localAddress.c_str(), sizeof cfg.local_ip - 1);
        // Port 0 lets the system choose a free port; it is read back after the start and put into
        // the URL.
        cfg.local_port = 0;
        // Only the camera's address may send (its RTP port once known, RTCP from that port).
        std::memset(cfg.remote_ip, 0, sizeof cfg.remote_ip);
        std::strncpy(cfg.remote_ip, cameraAddress.c_str(), sizeof cfg.remote_ip - 1);
        cfg.remote_port = 0;
        const std::array<uint32_t, 4> ssrcs = ssrcsOf(base);
        cfg.video_ssrc = ssrcs[0];
        cfg.audio_ssrc = ssrcs[1];
        cfg.video_pt = 96;
        cfg.audio_clock_hz = 48000;
        cfg.jitter_target_ms = 250;
        cfg.audio_target_ms = 20;
        cfg.flexfec_ssrc = ssrcs[2];
        cfg.audio_red_pt = 100;
        cfg.audio_nack = 1;
        cfg.rtx_ssrc = ssrcs[3];
        cfg.rtx_pt = 99;

        vntp_session_s* raw = vntp_session_create_sized(&cfg, sizeof cfg);
        if (!raw) {
            error = libraryError();
            return {};
        }
        // The session holds only a raw pointer to the decoders. The copy in the deleter keeps them
        // alive until vntp_session_destroy has returned, even if the statistics thread drops the
        // last reference.
        std::shared_ptr<VntpLaneDecoders> decoders = lane.decoders;
        lane.session = std::shared_ptr<vntp_session_s>(raw, [decoders](vntp_session_s* s) { vntp_session_destroy(s); });

        const vntp_video_decoder_s video = lane.decoders->videoDecoder();
        const vntp_audio_decoder_s audio = lane.decoders->audioDecoder();
        uint16_t port = 0;
        // The decoders are set before the start, so that the first packets already find them, and
        // the port is asked for last because it comes from the started session. On failure the
        // local lane takes session and decoders down with it.
        if (vntp_set_video_decoder(raw, &video) != 0 || vntp_set_audio_decoder_sized(raw, &audio, sizeof audio) != 0 ||
            vntp_session_start(raw) != 0 || vntp_session_local_port(raw, &port) != 0) {
            error = libraryError();
            return {};
        }
        const std::string key = std::to_string(index);
        // Joined to the group before the push to lanes. Both happen under the lock, so the pump
        // does not see one without the other.
        if (vntp_mcam_add(group, raw, key.c_str()) < 0) {
            error = libraryError();
            return {};
        }

        char url[160];
        std::snprintf(url, sizeof url, "vntp://%s:%u?ssrc=0x%08X", localAddress.c_str(), unsigned(port), base);
        lanes.push_back(std::move(lane));
        // Delivery timing describes a single lane, so figures gathered before the set of lanes
        // changed are dropped.
        clearTiming();
        applyLaneGains();
        // Without lanes the pump waits with no time limit, and this wakes it.
        wakeup.notify_all();
        return url;
    }

    void remove(uint32_t index) VN_EXCLUDES(mutex)
    {
        vn::LockGuard<vn::Mutex> lock(mutex);
        auto it = std::find_if(lanes.begin(), lanes.end(), [index](const Lane& l) { return l.index == index; });
        if (it == lanes.end())
            return;
        // Cleared first because the statistics thread may still hold the session: the reset below
        // then does not destroy it, and its decoders must no longer deliver pictures.
        VntpLaneDecoders::videoStop(it->decoders.get());
        // Uses the position in the vector, so it has to come before the erase.
        if (group)
            vntp_mcam_remove(group, int32_t(it - lanes.begin()));
        it->session.reset();
        lanes.erase(it);
        clearTiming();
        if (lanes.empty()) {
            // The last lane takes the group with it; the next add builds a new one and begins a
            // new epoch.
            teardownGroup();
            wakeup.notify_all();
        } else {
            applyLaneGains();
        }
    }

    // Pulls one mixed block, stamps it, updates the lanes' shifts and hands it on. A failed pull
    // is only counted; the sample count stays where it is.
    void pullAudioBlock() VN_REQUIRES(mutex)
    {
        int16_t pcm[kBlockSamples] = {};
        vntp_pcm_info_s info{};
        if (vntp_mcam_recv_pcm_mixed_ex(group, kBlockSamples, pcm, nullptr, &info) != 0) {
            ++mix.pullErrors;
            return;
        }
        ++mix.blocks;
        if (audioBaseUs == 0)
            audioBaseUs = epochBaseUs(info);
        // Computed from the running count instead of adding up steps, so rounding does not
        // accumulate: position 1440 lies 30000 us after the base.
        const int64_t ptsUs = audioBaseUs + int64_t(samplePosition * 1000000 / 48000);
        const int64_t ptsMs = ptsUs / 1000;
        // Has to run before the next picture pull, which reads these shifts to stamp its pictures
        // on the same time line.
        followSoundShifts(info, ptsUs);
        const uint64_t sequence = uint64_t(info.pull);

        // With more than one lane the block has no single capture time to compare with a picture,
        // so timing is traced for one lane only.
        const bool timed = callbacks.onDeliveryTiming && lanes.size() == 1;
        if (callbacks.onMixDiagnostics || timed) {
            int32_t peak = 0;
            for (int16_t s : pcm)
                peak = std::max(peak, std::abs(int32_t(s)));
            mix.peakS16 = std::max(mix.peakS16, peak);
            if (timed) {
                timing.device = lanes.front().index;
                timing.aCaptureUs = (info.lanes == 1 && info.items) ? info.items[0].tag_us : 0;
                timing.aPullUs = info.t_us;
                timing.aPtsMs = ptsMs;
                // Equal peaks count too, so after the reset to 0 below even a silent block
                // replaces the old times.
                if (peak >= timing.peakS16) {
                    timing.peakS16 = peak;
                    timing.peakPullUs = info.t_us;
                    timing.peakCaptureUs = timing.aCaptureUs;
                }
                if (sequence % 25 == 0) {
                    callbacks.onDeliveryTiming(timing);
                    timing.peakS16 = 0;
                }
            }
        }

        AVFrame* frame = av_frame_alloc();
        if (frame) {
            frame->sample_rate = 48000;
            frame->format = AV_SAMPLE_FMT_S16;
            av_channel_layout_default(&frame->ch_layout, 1);
            frame->nb_samples = int(kBlockSamples);
            frame->pts = ptsMs;
            frame->time_base = AVRational{1, 1000};
            // A failed allocation leaves frame null, so both failures end in the check below.
            if (av_frame_get_buffer(frame, 0) < 0)
                av_frame_free(&frame);
        }
        if (!frame) {
            // The position moves on although the block is lost, so later blocks keep their right
            // stamps and the consumer sees a gap of 480 samples.
            samplePosition += kBlockSamples;
            return;
        }
        std::memcpy(frame->data[0], pcm, sizeof pcm);
        if (callbacks.onAudioBlock)
            callbacks.onAudioBlock(AudioBlock{vnOwnFrame(frame), epoch, sequence, samplePosition});
        else
            av_frame_free(&frame);
        // Moved on after the hand-over, because the block carries the position of its first
        // sample.
        samplePosition += kBlockSamples;

        // Levels go out on each fifth pull number, which is every 50 ms at 10 ms a block.
        if (callbacks.onLaneLevel && sequence % 5 == 0) {
            for (size_t i = 0; i < size_t(std::max(info.lanes, 0)) && i < lanes.size(); ++i) {
                double rms = 0.0;
                if (info.items && info.items[i].pcm && info.items[i].samples > 0) {
                    double sum = 0.0;
                    for (int32_t k = 0; k < info.items[i].samples; ++k) {
                        const double v = info.items[i].pcm[k] / 32768.0;
                        sum += v * v;
                    }
                    // Samples are scaled to the range -1 to 1 first, so a constant 16384 gives
                    // 0.5. A lane without samples reports 0, which lets a meter fall back.
                    rms = std::sqrt(sum / info.items[i].samples);
                }
                callbacks.onLaneLevel(lanes[i].index, rms);
            }
        }
    }

    // Called back by vntp_mcam_recv_pictures on the pump thread, which holds the lock; the
    // analysis does not follow the call through the library.
    static void pictures(void* user, const vntp_picture_s* set, int32_t n,
                         const vntp_pictures_info_s*) VN_NO_THREAD_SAFETY_ANALYSIS
    {
        static_cast<Impl*>(user)->takePictures(set, n);
    }

    // Entry i belongs to the lane at position i. Missing, skipped and repeated pictures are passed
    // over, so a lane gets no callback for a pull that brought nothing new.
    void takePictures(const vntp_picture_s* set, int32_t n) VN_REQUIRES(mutex)
    {
        for (size_t i = 0; set && i < size_t(std::max(n, 0)) && i < lanes.size(); ++i) {
            const vntp_picture_s& entry = set[i];
            Lane& lane = lanes[i];
            if (!entry.picture || entry.skip != 0 || entry.beat == lane.lastPictureId)
                continue;
            // A clone is a new reference to the same buffers, so the consumer can keep the picture
            // after the library has released its own. The pixels are shared and not copied.
            AVFrame* clone = av_frame_clone(static_cast<const AVFrame*>(entry.picture));
            if (!clone)
                continue;
            // Noted only once the clone exists, so after a failed allocation the same picture is
            // tried again if it is offered again.
            lane.lastPictureId = entry.beat;
            // Capture 2000000 with offset 5000000 and shift 40000 gives 7040 ms. A picture without
            // a capture time is stamped with the time of this pull.
            clone->pts = entry.capture_us > 0
                             ? (entry.capture_us + wallClockOffsetUs + lane.soundShiftAt(entry.capture_us)) / 1000
                             : (lastPicturePullUs + wallClockOffsetUs) / 1000;
            clone->time_base = AVRational{1, 1000};
            if (callbacks.onDeliveryTiming && lanes.size() == 1) {
                timing.vCaptureUs = entry.capture_us;
                timing.vPullUs = lastPicturePullUs;
                timing.vPtsMs = clone->pts;
            }
            if (callbacks.onPicture)
                callbacks.onPicture(lane.index, vnOwnFrame(clone));
            else
                av_frame_free(&clone);
        }
    }

    void reportLinks() VN_REQUIRES(mutex)
    {
        if (!callbacks.onLinkStatistics)
            return;
        auto stats = std::make_unique<vntp_mcam_stats_s>();
        std::memset(stats.get(), 0, sizeof *stats);
        if (vntp_mcam_get_stats_sized(group, stats.get(), sizeof *stats) != 0)
            return;
        const void* raw = stats.get();
        const int32_t count = readAt<int32_t>(raw, 112);
        // The bound of 16 lanes also keeps the offsets in the record: the last link state read
        // lies at 124 + 128 * 15 = 2044. The buffer figure at 56 does not depend on the lane, so
        // all lanes of a report get the same one.
        for (size_t j = 0; j < size_t(std::max(count, 0)) && j < lanes.size() && j < kMaxLanes; ++j) {
            callbacks.onLinkStatistics(lanes[j].index, readAt<int32_t>(raw, 2184 + 4 * j),
                                       readAt<int32_t>(raw, 3160 + 4 * j), readAt<int32_t>(raw, 56),
                                       readAt<int32_t>(raw, 124 + 128 * j) == VNTP_MCAM_LIVE);
        }
    }

    // Holds the lock through each pass and gives it up only inside the waits, so add, remove and
    // the setters take effect between passes.
    void pumpLoop() VN_EXCLUDES(mutex)
    {
        vn::UniqueLock lock(mutex);
        int64_t pictureDeadline = now();
        int64_t statisticsDeadline = pictureDeadline;
        while (!stopping) {
            if (lanes.empty()) {
                while (lanes.empty() && !stopping)
                    wakeup.wait(lock.native());
                // The time spent asleep must not count as lateness; a new lane gets its first
                // picture pull and report at once.
                pictureDeadline = statisticsDeadline = now();
                continue;
            }
            const int64_t t = now();
            const bool observed = bool(passObserver);
            PassTiming pass;
            int64_t mark = observed ? steadyNowNs() : 0;
            pass.startNs = mark;
            const int64_t cpuStart = observed ? threadCpuNs() : 0;
            const std::pair<int64_t, int64_t> switchesStart =
                observed ? threadSwitches() : std::pair<int64_t, int64_t>{};
            bool worked = false;
            // Measures from the end of the previous section and always in real time, even with an
            // injected clock.
            const auto lap = [&](int64_t& section) {
                const int64_t at = steadyNowNs();
                section = at - mark;
                mark = at;
                worked = true;
            };
            if (nextAudioTick == 0)
                nextAudioTick = t;
            if (t >= nextAudioTick) {
                // A short delay is caught up: woken at 135 ms with a block due at 100, the loop
                // pulls for 100, 110, 120 and 130 without waiting. From 40 ms on the missed blocks
                // are given up and a new epoch starts at the present.
                if (t - nextAudioTick >= kStallLimit) {
                    nextAudioTick = t;
                    samplePosition = 0;
                    audioBaseUs = 0;
                    ++epoch;
                }
                pullAudioBlock();
                // Counted from the planned time and not from t, so late wakeups do not slow the
                // sound down.
                nextAudioTick += kAudioStep;
                if (callbacks.onMixDiagnostics && t >= nextMixReport) {
                    callbacks.onMixDiagnostics(mix);
                    mix = AudioMixDiagnostics{};
                    nextMixReport = t + kMixReportStep;
                }
                if (observed)
                    lap(pass.audioNs);
            }
            if (t >= pictureDeadline) {
                lastPicturePullUs = vntp_clock_now_us();
                vntp_mcam_recv_pictures(group, &Impl::pictures, this);
                // Counted from t, so missed picture pulls are not made up, unlike sound.
                pictureDeadline = t + kPictureStep;
                if (observed)
                    lap(pass.picturesNs);
            }
            if (t >= statisticsDeadline) {
                reportLinks();
                statisticsDeadline = t + kStatisticsStep;
                if (observed)
                    lap(pass.statisticsNs);
            }
            // Passes that found nothing due are not reported. The observer runs under the lock, so
            // it must not call setPassObserver.
            if (worked && passObserver) {
                pass.endNs = mark;
                pass.cpuNs = threadCpuNs() - cpuStart;
                const std::pair<int64_t, int64_t> switches = threadSwitches();
                pass.blocked = switches.first - switchesStart.first;
                pass.preempted = switches.second - switchesStart.second;
                pass.lanes = uint32_t(lanes.size());
                passObserver(pass);
            }
            // The statistics deadline is left out on purpose of the wait: the sound rhythm wakes
            // the loop every 10 ms anyway, so a report is late by about that much at most.
            const int64_t next = std::min(nextAudioTick, pictureDeadline);
            // The clock is read again because the callbacks took time; if the next step is already
            // due, the loop goes straight on.
            if (now() < next && !stopping && !lanes.empty())
                waitUntil(lock, next);
        }
    }

    void statsLoop() VN_EXCLUDES(mutex)
    {
        vn::UniqueLock lock(mutex);
        for (;;) {
            // The due time is fixed before the loop, so the notifications from add and remove,
            // which share this condition variable, do not shorten or stretch the 5 seconds.
            const auto due = std::chrono::steady_clock::now() + kAudioStatsPeriod;
            while (!stopping && wakeup.wait_until(lock.native(), due) != std::cv_status::timeout) {
            }
            if (stopping)
                return;
            // Holding the session pointer keeps the session alive while its counters are read
            // without the lock, even if remove takes the lane away meanwhile.
            struct Copy {
                std::shared_ptr<vntp_session_s> session;
                uint32_t index;
                bool muted;
                double volume;
            };
            std::vector<Copy> copies;
            for (const Lane& lane : lanes)
                copies.push_back({lane.session, lane.index, lane.muted, lane.volume});
            lock.unlock();
            for (const Copy& c : copies) {
                {
                    vn::LockGuard<vn::Mutex> guard(mutex);
                    // stop may be waiting to join this thread, so the remaining lanes are left
                    // out.
                    if (stopping)
                        break;
                }
                auto stats = std::make_unique<vntp_stats_s>();
                std::memset(stats.get(), 0, sizeof *stats);
                if (vntp_get_stats_sized(c.session.get(), stats.get(), sizeof *stats) != 0)
                    continue;
                const void* raw = stats.get();
                callbacks.onAudioDiagnostics(AudioDiagnostics{c.index, readAt<uint64_t>(raw, 200),
                                                              readAt<uint64_t>(raw, 768), readAt<uint64_t>(raw, 776),
                                                              readAt<uint32_t>(raw, 800), c.muted, c.volume});
            }
            // May drop the last reference to a removed session, and destroying it must not happen
            // under the lock that the pump needs.
            copies.clear();
            lock.lock();
        }
    }
};

// Callbacks, clock and offset are set before the threads start, since the threads read them
// without the lock. The threads hold a raw pointer to Impl, which stays valid because the
// destructor joins them first.
VntpReceiver::VntpReceiver(Callbacks callbacks, SteadyClock clock) : impl_(std::make_unique<Impl>())
{
    impl_->callbacks = std::move(callbacks);
    impl_->clock = std::move(clock);
    const int64_t wallUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    impl_->wallClockOffsetUs = wallUs - vntp_clock_now_us();
    impl_->pumpThread = std::thread([impl = impl_.get()] { impl->pumpLoop(); });
    if (impl_->callbacks.onAudioDiagnostics)
        impl_->statsThread = std::thread([impl = impl_.get()] { impl->statsLoop(); });
}

VntpReceiver::~VntpReceiver()
{
    stop();
}

std::string VntpReceiver::add(uint32_t index, const std::string& localAddress, const std::string& cameraAddress,
                              std::string& error)
{
    return impl_->add(index, localAddress, cameraAddress, error);
}

void VntpReceiver::remove(uint32_t index)
{
    impl_->remove(index);
}

void VntpReceiver::setVolume(uint32_t index, double volume)
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    if (Impl::Lane* lane = impl_->find(index)) {
        // NaN is caught first, because clamp would let it through and its conversion to an integer
        // gain is undefined. An unknown index is ignored.
        lane->volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
        impl_->applyLaneGains();
    }
}

void VntpReceiver::setMuted(uint32_t index, bool muted)
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    if (Impl::Lane* lane = impl_->find(index)) {
        lane->muted = muted;
        impl_->applyLaneGains();
    }
}

bool VntpReceiver::contains(uint32_t index) const
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    return impl_->find(index) != nullptr;
}

bool VntpReceiver::empty() const
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    return impl_->lanes.empty();
}

void VntpReceiver::stop()
{
    {
        vn::LockGuard<vn::Mutex> lock(impl_->mutex);
        // The first call does the work and later ones return at once, which lets the destructor
        // call stop again.
        if (std::exchange(impl_->stopping, true))
            return;
    }
    impl_->wakeup.notify_all();
    // Joined without the lock, because both threads need it to wake up and see stopping. For the
    // same reason stop must not be called from a callback: the thread would wait for itself.
    if (impl_->pumpThread.joinable())
        impl_->pumpThread.join();
    if (impl_->statsThread.joinable())
        impl_->statsThread.join();
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    // No pull or statistics read can be running any more, so the group, mixer and sessions can go.
    impl_->teardownGroup();
}

// The gain last computed for the lane: 8192 at volume 0.25, 0 when muted, -1 for an unknown index.
int32_t VntpReceiver::laneGain(uint32_t index) const
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    const Impl::Lane* lane = impl_->find(index);
    return lane ? lane->gain : -1;
}

void VntpReceiver::setPassObserver(PassObserver observer)
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    impl_->passObserver = std::move(observer);
}

// Applies to sessions added from now on; the existing lanes keep their bases.
void VntpReceiver::setRandomSource(RandomSource source)
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    impl_->randomSource = std::move(source);
}

uint64_t VntpReceiver::epoch() const
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    return impl_->epoch;
}

// Feeds pictures in without a library pull. It takes the lock itself, unlike the Impl method it
// calls, which expects the lock to be held.
void VntpReceiver::takePictures(const vntp_picture_s* pictures, int32_t n)
{
    vn::LockGuard<vn::Mutex> lock(impl_->mutex);
    impl_->takePictures(pictures, n);
}
