#pragma once
// A simulated wireless camera's media side: streams an H.264 elementary stream and an AAC
// (ADTS) stream through a libvntp send session to a vntp URL, looping, at their own pace.
// Retransmissions for NACKs come from the send session's history; a key-frame request
// (PLI or FIR) makes the next video frame sent the next key frame of the stream.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct vntp_session_s;

namespace vn::sim {

struct VntpAccessUnit {
    size_t pos = 0, size = 0;
    bool key = false;
};

// Access units of an Annex B H.264 stream: a new unit starts at an access unit delimiter,
// at SPS/PPS/SEI after a slice, or at a slice whose first_mb_in_slice is 0.
std::vector<VntpAccessUnit> vntpSplitH264(const std::vector<uint8_t> &es);
// Frames of an ADTS stream (by their 13-bit frame length); stops at the first bad header.
std::vector<VntpAccessUnit> vntpSplitAdts(const std::vector<uint8_t> &adts);

class VnSimVntpSender {
public:
    VnSimVntpSender(std::vector<uint8_t> h264, std::vector<uint8_t> aac);
    ~VnSimVntpSender();
    VnSimVntpSender(const VnSimVntpSender &) = delete;
    VnSimVntpSender &operator=(const VnSimVntpSender &) = delete;

    // Starts streaming to "vntp://host:port[?ssrc=...]" (ssrc: the video SSRC), from
    // localAddress when one is given. False when the URL does not parse, the stream has no
    // access unit or the session cannot be made.
    bool start(const std::string &url, double fps = 30.0, const std::string &localAddress = {});
    void stop();
    // RTP timestamps of the next start begin here (video at 90 kHz, audio at 48 kHz), as a camera
    // that picks new origins when it restarts its stream.
    void setTimestampOrigins(uint32_t video, uint32_t audio)
    {
        video_ts0_ = video;
        audio_ts0_ = audio;
    }

    // Once `trigger` exists, the audio frames due in the next `ms` milliseconds are held and
    // sent together when that time is over, with their own timestamps, as a link that stalls.
    // Set before start().
    void setAudioPause(const std::string &trigger, int ms)
    {
        audio_pause_trigger_ = trigger;
        audio_pause_ms_ = ms;
    }

    uint64_t videoFramesSent() const { return video_sent_.load(); }
    uint64_t audioFramesSent() const { return audio_sent_.load(); }
    uint64_t keyframeRequests() const { return kf_requests_.load(); }
    // The number of the video frame that answered the last key-frame request; -1 before one.
    int64_t keyframeAnswerFrame() const { return kf_answer_at_.load(); }
    size_t videoUnits() const { return vunits_.size(); }

private:
    void run(double fps);
    static void onKeyframe(void *user, int32_t, int32_t, int64_t);

    std::vector<uint8_t> h264_, aac_;
    std::vector<VntpAccessUnit> vunits_, aunits_;
    vntp_session_s *session_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> kf_wanted_{false};
    std::atomic<uint64_t> video_sent_{0}, audio_sent_{0}, kf_requests_{0};
    std::atomic<int64_t> kf_answer_at_{-1};
    uint32_t video_ts0_ = 0, audio_ts0_ = 0;
    std::string audio_pause_trigger_;
    int audio_pause_ms_ = 0;
};

}  // namespace vn::sim
