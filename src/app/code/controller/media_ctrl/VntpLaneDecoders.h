#pragma once

#include "VnMutex.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>
#include <vntp/vntp.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// One access unit waiting for the video decoder.
struct VntpAccessUnit {
    std::vector<uint8_t> data;
    uint64_t pictureId = 0;
    uint64_t captureUs = 0;
    int32_t tag = 0;
    uint64_t generation = 0;
};

// The decoders one receiving session asks its host for: AAC to mono s16 48 kHz, and
// H.264/H.265 on a thread of its own behind a short queue. Handed to the session as
// the two callback records of videoDecoder() and audioDecoder().
class VntpLaneDecoders {
public:
    static constexpr size_t kQueueLimit = 12;
    static constexpr uint32_t kMaxUnitBytes = 4194304;

    static std::shared_ptr<VntpLaneDecoders> create();
    ~VntpLaneDecoders();
    VntpLaneDecoders(const VntpLaneDecoders&) = delete;
    VntpLaneDecoders& operator=(const VntpLaneDecoders&) = delete;

    // False when the AAC decoder could not be opened (the receiver refuses the lane).
    bool audioReady() const { return aacContext_ && aacFrame_; }

    vntp_video_decoder_s videoDecoder();
    vntp_audio_decoder_s audioDecoder();

    // The records' entries; ctx is the VntpLaneDecoders.
    static int32_t videoStart(void* ctx, int32_t payloadType, int32_t, int32_t, const vntp_pic_sink_s* output,
                              vntp_session_s*);
    static int32_t videoPush(void* ctx, const uint8_t* data, uint32_t length, uint32_t, int64_t pictureId,
                             int64_t captureUs, int32_t keyframe, int32_t tag);
    static void videoReset(void* ctx);
    static void videoRelease(void*, void* picture);
    static void videoStop(void* ctx);
    static int32_t aacDecode(void* ctx, const uint8_t* payload, int32_t length, int32_t sampleRate, int16_t* pcm,
                             int32_t capacity, int32_t* speechType);
    static void aacReset(void* ctx);
    static int32_t aacSampleRate(void*) { return 48000; }
    static int32_t aacChannels(void*) { return 1; }
    static int32_t aacPacketDuration(void*, const uint8_t*, int32_t) { return 1024; }

    size_t queuedUnits() const;
    // While held, the decode thread takes no unit from the queue (tests).
    void holdDecoding(bool held);

private:
    struct Identity {
        uint64_t pictureId = 0;
        uint64_t captureUs = 0;
        int32_t tag = 0;
    };

    VntpLaneDecoders();
    int32_t push(const uint8_t* data, uint32_t length, uint64_t pictureId, uint64_t captureUs, bool keyframe,
                 int32_t tag) VN_EXCLUDES(queueMutex_);
    void reset() VN_EXCLUDES(queueMutex_);
    int32_t decodeAac(const uint8_t* payload, int32_t length, int32_t sampleRate, int16_t* pcm, int32_t capacity,
                      int32_t* speechType);
    void decodeLoop();
    bool openVideo(int32_t payloadType);
    void decodeUnit(VntpAccessUnit& unit);
    void receiveFrames(uint64_t generation);
    void deliverPicture(AVFrame* picture, const Identity& identity, bool corrupt, uint64_t generation)
        VN_EXCLUDES(queueMutex_, outputMutex_);
    void freeResampler();

    // The AAC side: the session calls decode and reset one at a time, under its own lock.
    AVCodecContext* aacContext_ = nullptr;
    AVFrame* aacFrame_ = nullptr;
    AVPacket* aacPacket_ = nullptr;  // reused by every AAC decode
    SwrContext* resampler_ = nullptr;
    AVChannelLayout resamplerLayout_{};
    int32_t resamplerRate_ = 0;
    int32_t resamplerFormat_ = -1;

    mutable vn::Mutex queueMutex_;
    vn::Mutex outputMutex_ VN_ACQUIRED_AFTER(queueMutex_);
    std::condition_variable queueReady_;
    std::deque<VntpAccessUnit> units_ VN_GUARDED_BY(queueMutex_);
    vntp_pic_sink_s output_ VN_GUARDED_BY(outputMutex_) = {};
    std::thread decodeThread_;  // started by the constructor, joined by the destructor
    uint64_t generation_ VN_GUARDED_BY(queueMutex_) = 0;
    int32_t payloadType_ VN_GUARDED_BY(queueMutex_) = 96;
    bool stopping_ VN_GUARDED_BY(queueMutex_) = false;
    bool needKeyframe_ VN_GUARDED_BY(queueMutex_) = true;
    bool held_ VN_GUARDED_BY(queueMutex_) = false;

    // Decode thread only: FFmpeg 5.1 carries no opaque reference from packet to frame, so
    // each packet's pts is a sequence number and its identity waits here until its frame.
    AVCodecContext* videoContext_ = nullptr;
    int32_t videoPayloadType_ = -1;
    uint64_t decodedGeneration_ = 0;
    int64_t nextSeq_ = 0;
    std::map<int64_t, Identity> pending_;
    AVPacket* videoPacket_ = nullptr;  // reused for every unit
    AVFrame* spareFrame_ = nullptr;    // the next frame to decode into
};
