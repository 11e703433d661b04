#pragma once

#include "AvPerfStage.h"
#include "VnFFmpegHelper.h"
#include "VnMediaParams.h"
#include "VnMutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
class VnMuxer;

// H.264/AAC encoder of one output (or of several RTMP outputs of one stream). The
// packets go to every attached muxer by reference.
class VnEncoder {
public:
    // crf used for files when the parameters give none (x264's own default).
    static constexpr int kDefaultFileCrf = 23;

    VnEncoder();
    ~VnEncoder();
    VnEncoder(const VnEncoder&) = delete;
    VnEncoder& operator=(const VnEncoder&) = delete;

    bool init(const VnEncoderParamContext& params, AVPushType type, const std::string& name);
    // 0 or a negative FFmpeg error; a null frame drains.
    int encodeVideo(AVFrame* frame);
    int encodeAudio(AVFrame* frame);
    void dispatchPacket(AVPacket* packet, bool isVideo);
    // Video packets drained, or the negative result of the video drain's send.
    int flushTail();
    void attachMuxer(const std::shared_ptr<VnMuxer>& muxer);
    void detachMuxer(const std::shared_ptr<VnMuxer>& muxer);

    AVCodecContext* videoContext() const { return videoCtx_; }
    AVCodecContext* audioContext() const { return audioCtx_; }
    int fps() const { return fps_; }
    const std::string& name() const { return name_; }
    AVPushType pushType() const { return pushType_; }
    size_t muxerCount();

    // x264 advises its larger buffers for huge pages (madvise), and the advice stays on the
    // allocator's heap ranges once they are freed: khugepaged then fills those mostly free
    // ranges back into whole 2 MiB pages. Takes the advice off every private anonymous
    // range that has it; the number of ranges.
    static int releaseHugePageAdvice();

private:
    // After the last video encoder closed: the advice above taken off, and the pages the
    // allocator holds free given back to the system.
    static void giveBackMemory();

    bool initVideoCodec(const VnEncoderParamContext& params);
    bool initAudioCodec(const VnEncoderParamContext& params);
    void reportError(int line, const char* api, int code);
    void countVideoPacket(int size);
    // Ends one codec's stream and dispatches what it still holds, each packet counted
    // in `counted` too; the packets, or the negative result of the send.
    int drainTail(AVCodecContext* ctx, AVPacket* packet, bool isVideo, int64_t& counted);

    int fps_ = 0;
    int sampleFmt_ = 8;  // AV_SAMPLE_FMT_FLTP
    int sampleRate_ = 48000;
    AVChannelLayout chLayout_{};
    AVCodecContext* videoCtx_ = nullptr;
    AVCodecContext* audioCtx_ = nullptr;
    AVPacket* videoPkt_ = nullptr;
    AVPacket* audioPkt_ = nullptr;
    AVPushType pushType_ = AV_PUSH_FILE;
    std::string name_;
    std::string logName_;
    vn::Mutex muxerMtx_;
    std::vector<std::shared_ptr<VnMuxer>> muxers_ VN_GUARDED_BY(muxerMtx_);
    bool videoDispatched_ VN_GUARDED_BY(muxerMtx_) = false;
    std::atomic<bool> forceKeyframe_{false};

    // Rate-control statistics (files).
    int64_t rcTotalBytes_ = 0;
    int64_t rcTotalPkts_ = 0;
    int64_t rcMaxPkt_ = 0;
    int64_t rcWinBytes_ = 0;
    int64_t rcWinPkts_ = 0;
    int64_t rcWinMaxPkt_ = 0;
    int64_t rcWinStartUs_ = 0;
    uint64_t rcMaxrate_ = 0;
    int rcFps_ = 0;
    int rcCrf_ = 0;

    // Audio audit.
    int64_t aInSamples_ = 0;
    int64_t aEagainRetry_ = 0;
    int64_t aEagainDrop_ = 0;
    int64_t aEagainDropSamples_ = 0;
    int64_t aOutPkts_ = 0;
    int64_t aSendErr_ = 0;
    int32_t leadHoleIn_ = 0;
    int32_t leadHoleOut_ = 0;

    AvPerfStage videoPerf_{"videoEncode"};
    AvPerfStage audioPerf_{"audioEncode"};
};
