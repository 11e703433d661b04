#pragma once

#include "AvPerfStage.h"
#include "PusherTypes.h"
#include "VnAVFrame.h"
#include "VnClock.h"
#include "VnMediaParams.h"
#include "VnMutex.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/rational.h>
}

struct AVAudioFifo;
struct SwrContext;
struct SwsContext;
class VnEncoder;
class VnMuxer;

// Puts an owner's canvas video (and, with the audio side, its mixed audio) on one
// timeline and feeds one encoder whose packets go to one writer per output URL.
class VnSyncer {
public:
    using EventCallback = std::function<void(std::string url, PusherEvent_E event, const PusherErrInfo_T& err)>;
    using TimeCallback = std::function<void(std::string url, uint64_t elapsedMs)>;

    struct SegmentRetireJob {
        std::shared_ptr<VnEncoder> encoder;
        std::shared_ptr<VnMuxer> muxer;
        std::string url;
    };

    static constexpr int64_t DROP_VIDEO_MS = 1000;
    static constexpr size_t kVideoQueueBound = 11;

    VnSyncer(bool videoCompensate, unsigned audioCompFlags, std::string name);
    VnSyncer(bool videoCompensate, int audioCompFlags, std::string name)
        : VnSyncer(videoCompensate, static_cast<unsigned>(audioCompFlags), std::move(name))
    {}
    VnSyncer(bool videoCompensate, bool audioComp, std::string name);
    virtual ~VnSyncer();
    VnSyncer(const VnSyncer&) = delete;
    VnSyncer& operator=(const VnSyncer&) = delete;

    void setEventCallback(EventCallback cb);
    void setTimeCallback(TimeCallback cb);
    void setAudioEnable(bool enable);
    void setAudioDropPpm(double ppm);
    void setAudioLeadMs(int ms);
    void setRecAnchorVideo(bool on);
    // A recording from its start: set before the first output.
    void setRecordFromStart(bool on) { fromStart_ = on; }
    bool recordsFromStart() const { return fromStart_; }

    bool init(const VnEncoderParamContext* ctx);
    bool initAudioFifo();
    bool initSwrContext();
    bool initAFrame();
    bool audioDropExtraForNextFrame();

    bool addSender(std::string url, const VnEncoderParamContext* ctx, PusherErrInfo_T& err, int segmentSeconds);
    bool removeSender(std::string url);
    std::string getCurrentUrl();
    void interruptAllEncoders();
    void startSendThread();
    void stopSendThread();
    bool isOnSendThread() const;

    void pushVideoFrame(unsigned sourceIndex, AVFrame* frame);
    // Interleaved S32 stereo at 48 kHz, pts in ms of the producer's clock; takes the frame.
    void pushAudioFrame(AVFrame* frame);
    // Steady clock of the audio timeline (check thread, anchor window, ledger); set before start.
    void setClock(vn::Clock clock) { clock_ = clock; }
    // Wall clock (ms since the epoch) whose local time names segment files; set before start.
    void setNameClock(vn::Clock clock) { nameClock_ = clock; }
    void onPusherEvent(std::string url, PusherEvent_E event, int code);
    void onPusherEventRaw(std::string url, PusherEvent_E event, int code);
    void notifyXrun();

    void stop();
    void stopFollowupWork();
    void drainRetireQueue();
    void release();
    void clearFrames();
    void clearVideoFrames();
    void clearAudioFrames();
    void deinitAudioFifo();

    void enqueueRetireJob(SegmentRetireJob job);
    // 0 when the encoder and writer of `path` are ready and attached; -1 when either
    // cannot be made; the writer's start code when it cannot start.
    int createSegmentOutput(const std::string& path, std::shared_ptr<VnEncoder>& encoder,
                            std::shared_ptr<VnMuxer>& muxer);
    void notifyEventUnlocked(const std::string& url, PusherEvent_E event, PusherErrInfo_T err);

    // Read-only views for the owner's diagnostics and tests.
    struct Counters {
        int64_t recvVideoFrames = 0;
        int64_t sentVideoFrames = 0;
        int64_t videoDropCnt = 0;
        int64_t videoCompensateCnt = 0;
        int64_t videoCompSkipTotal = 0;
        int64_t videoDupPtsSkipCnt = 0;
        int64_t videoMicroSpliceCnt = 0;
        size_t queuedVideoFrames = 0;
        size_t senders = 0;
        bool started = false;
        bool fatal = false;
        int dstWidth = 0;
        int dstHeight = 0;
        int segmentDurationMs = 0;
        std::string segBaseUrl;
        std::string segBasePath;
        std::string segExt;
        std::string segDirHead;
    };
    Counters counters();
    struct AudioCounters {
        int64_t recv = 0;
        int64_t sent = 0;
        int64_t dropCnt = 0;
        int64_t silenceSamples = 0;
        int64_t writeNbSamples = 0;
        int64_t fifoWriteSamples = 0;
        int64_t writeEndMs = 0;
        int64_t ptsBegin = 0;
        int64_t fillXrun = 0;
        int64_t fillAvDelta = 0;
        int64_t fillMidGap = 0;
        int64_t fillTimeout = 0;
        int64_t capLeak = 0;
        int64_t rectifyMs = 0;
        int64_t rectifyCnt = 0;
        int64_t avdCapSkipCnt = 0;
        int64_t avdRbSupCnt = 0;
        int64_t dropBackCnt = 0;
        int64_t dupHits = 0;
        int64_t dupMisses = 0;
        int64_t fwdDropCnt = 0;
        int64_t inDup = 0;
        int64_t inOdd = 0;
        int64_t droppedBeforeAttach = 0;
        // Rounds the audio check thread has finished.
        int64_t checkPasses = 0;
        int fifoSize = 0;
    };
    AudioCounters audioCounters();
    double audioDropAccForTest() const { return audioDropAcc_; }
    // Samples the FIFO holds, 0 without one.
    int audioFifoSize();
    // Writes n samples of silence into the FIFO (tests of the drop rule).
    bool fillAudioFifoForTest(int samples);
    // Samples the FIFO has room allocated for (held ones included), 0 without one.
    int audioFifoAllocatedForTest();
    int outChannelsForTest() const { return outChLayout_.nb_channels; }
    // True while the audio send thread sleeps for want of a whole frame (tests).
    bool audioSendIdleForTest();
    // For tests: packets waiting in the queue of the output `url` (0 when there is none).
    int64_t senderQueuedPacketsForTest(const std::string& url);

private:
    // Wall-clock milliseconds since the epoch: the frames' pts are on this clock.
    static int64_t wallMs();
    void videoSendThread();
    bool segmentStep();
    bool openFirstSegment();
    void rotateSegment();
    // Makes the new segment's encoder and file the current ones (at the cut).
    void attachSegment(const std::string& path, const std::shared_ptr<VnEncoder>& encoder,
                       const std::shared_ptr<VnMuxer>& muxer) VN_REQUIRES(videoMtx_, audioMtx_);
    // The next file's encoder, started on a thread of its own ahead of the cut so that the
    // pictures do not wait for it (video send thread only).
    struct PreparedOutput {
        int rc = -1;
        std::shared_ptr<VnEncoder> encoder;
    };
    void prepareNextOutput(int64_t elapsedMs);
    void discardPreparedOutput();
    std::future<PreparedOutput> nextOutput_;
    std::string segmentStamp() const;
    std::string freeSegmentPath(const std::string& wanted);
    bool writeToAudioFifo(AVFrame* frame) VN_REQUIRES(audioMtx_);
    bool writeSilenceToAudioFifo(int64_t ms) VN_REQUIRES(audioMtx_);
    bool makeFifoRoom(int64_t needed) VN_REQUIRES(audioMtx_);
    bool growAudioFifo(int64_t needed) VN_REQUIRES(audioMtx_);
    int audioFifoLimit() const { return frameSize_ * 1000; }
    int64_t runGapRules(bool xrun, int64_t pts, int64_t dur, int64_t half) VN_REQUIRES(audioMtx_);
    void establishAudioBaseline(int64_t pts) VN_REQUIRES(audioMtx_);
    // One frame into the time line (the intake's rules), taking it.
    void acceptAudioFrame(AVFrame* frame, int64_t wallNow) VN_REQUIRES(audioMtx_);
    // Drops a packed frame's first `ms` of samples; false when nothing would be left.
    bool trimAudioHead(AVFrame* frame, int64_t ms) VN_REQUIRES(audioMtx_);
    void audioLedgerLine(int64_t pts) VN_REQUIRES(audioMtx_);
    void audioSendThread();
    void audioCheckFunc();
    // gated: only the frames that begin before the end of the pictures sent (see audioMayGo).
    bool consumeAudioFifo(vn::UniqueLock& lock, bool gated) VN_REQUIRES(audioMtx_);
    // A segmented recording encodes no sound ahead of its pictures, so that a cut finds the
    // sound after it still in the FIFO, for the next file.
    bool audioMayGo() const VN_REQUIRES(audioMtx_);
    bool readAudioFrame() VN_REQUIRES(audioMtx_);
    bool audioResample(AVFrame* input, int count) VN_REQUIRES(audioMtx_);
    void sendAFrame(vn::UniqueLock* lock) VN_REQUIRES(audioMtx_);
    // Hands the file that a cut left waiting for its last sound to the retire worker.
    void retireTail() VN_REQUIRES(audioMtx_);
    bool countsSamples() const { return sharedOrigin() && (audioCompFlags_ & 4u); }
    void failAudioSend(int code) VN_REQUIRES(audioMtx_);
    int64_t ms48(int64_t samples) const { return outSampleRate_ < 1 ? 0 : samples * 1000 / outSampleRate_; }
    int prepareVideoFrame(std::shared_ptr<vn::ffmpeg::VnAVFrame>& frame, AVRational timeBase);
    // What became of one frame taken from the queue: sent, skipped, the loop to be left
    // (Stop) or the thread to end at once (Quit).
    enum class VideoStep {
        Sent,
        Skipped,
        Stop,
        Quit
    };
    // The queue's next frame into `frame`; false when there is none. wait: waits for one
    // and is false once sending stops.
    bool takeVideoFrame(bool wait, std::shared_ptr<vn::ffmpeg::VnAVFrame>& frame);
    VideoStep sendVideoFrame(std::shared_ptr<vn::ffmpeg::VnAVFrame>& frame, AVRational timeBase);
    void compensateVideoGap(int64_t thisPts);
    bool videoSwscale(std::shared_ptr<vn::ffmpeg::VnAVFrame> frame);
    bool allocVFrame(int width, int height);
    bool referVFrame(const AVFrame* in);
    void sendVFrame();
    void statusLineIfDue();
    void failVideoSend(int code);
    void removeFailedSenders(vn::UniqueLock& videoLock, const std::vector<std::string>& urls) VN_REQUIRES(videoMtx_);
    void retireThread();
    void log(const std::string& text, int code = 0) const;
    void joinIfNotSelf(std::thread& t, const char* joining, const char* joined);

    // Identity and configuration.
    bool videoCompensate_ = false;
    uint32_t audioCompFlags_ = 0;
    int32_t fps_ = 0;
    int32_t dstWidth_ = 0;
    int32_t dstHeight_ = 0;
    int32_t swsInWidth_ = 0;
    int32_t swsInHeight_ = 0;
    int32_t swsInFormat_ = -1;

    // Audio format.
    int outSampleFmt_ = 8;  // AV_SAMPLE_FMT_FLTP
    int inSampleFmt_ = 2;   // AV_SAMPLE_FMT_S32
    int outSampleRate_ = 48000;
    int32_t frameSize_ = 1024;
    int inSampleRate_ = 48000;
    AVChannelLayout inChLayout_{};
    AVChannelLayout outChLayout_{};
    SwrContext* swrc_ = nullptr;
    std::atomic<double> audioDropPpm_{0.0};
    double audioDropAcc_ = 0;
    bool audioDropCapLogged_ = false;
    std::atomic<int32_t> audioLeadMs_{0};
    std::atomic<bool> recAnchorVideo_{false};

    SwsContext* swsc_ = nullptr;
    AvPerfStage swsPerf_{"videoSwscale"};
    // The picture sent last: a buffer of its own (scaled or copied into), or a reference to
    // the input's when it came at the output size.
    AVFrame* outVFrame_ = nullptr;
    bool outVFrameOwnsBuffer_ = false;
    AVFrame* outAFrame_ = nullptr;
    AVFrame* audioSendFrame_ = nullptr;
    int64_t videoPtsFirst_ = 0;
    int64_t videoPtsRecvPre_ = 0;

    // Counters.
    int64_t recvAudioFrames_ = 0;
    int64_t videoDropCnt_ = 0;
    std::atomic<int64_t> videoCompensateCnt_{0};   // written by the video send thread
    std::atomic<int64_t> videoCompSkipTotal_{0};   // written by the video send thread
    std::atomic<int64_t> videoDupPtsSkipCnt_{0};   // written by the video send thread
    std::atomic<int64_t> videoMicroSpliceCnt_{0};  // written by the video send thread
    int64_t audioDropCnt_ = 0;
    int64_t silenceSamplesCnt_ = 0;
    int64_t audioWriteNbSamples_ = 0;
    // Ledger of the audio side (all 0 until it runs).
    int64_t audioEndMs_ = 0;
    int64_t audioRealMs_ = 0;
    // Written by the producer before it takes audioMtx_; read by stop's ledger and counters().
    std::atomic<int64_t> audioInstLatencyMs_{0};
    std::atomic<int64_t> audioInSamples_{0};
    std::atomic<int64_t> audioInFrames_{0};
    int64_t audioOutSamples_ = 0;
    std::atomic<int64_t> audioInDupCnt_{0};
    std::atomic<int64_t> audioInOddCnt_{0};
    int64_t fifoWriteRealSamples_ = 0;
    int64_t fifoWriteSilenceSamples_ = 0;
    int64_t fifoDrainMs_ = 0;
    int64_t fwdDropMs_ = 0;
    int64_t fwdDropCnt_ = 0;
    int64_t realSamples_ = 0;
    int64_t audioPtsFirst_ = 0;
    int64_t audioPtsOriginPre_ = 0;
    int64_t videoLatencyMs_ = 0;
    int64_t firstVideoWallMs_ = 0;
    int64_t rebuildWindowStartMs_ = 0;
    uint32_t lastSourceIndex_ = 0;
    std::chrono::steady_clock::time_point lastMediaSteady_{};

    std::atomic<bool> audioEnable_{true};
    std::atomic<bool> started_{false};
    std::atomic<bool> fatal_{false};
    std::atomic<bool> xrunPending_{false};
    std::atomic<bool> sendRunning_{false};
    std::thread videoSendThread_;
    std::thread audioSendThread_;
    std::thread audioCheckThread_;
    std::array<uint8_t*, 8> silenceBuf_{};

    vn::Mutex videoMtx_;
    vn::Mutex audioMtx_ VN_ACQUIRED_AFTER(videoMtx_);
    vn::Mutex encodeMtx_;
    std::deque<std::shared_ptr<vn::ffmpeg::VnAVFrame>> videoFrames_ VN_GUARDED_BY(videoMtx_);
    std::condition_variable videoCv_;
    AVAudioFifo* audioFifo_ = nullptr;
    std::condition_variable audioCv_;
    AVFrame* fifoReadFrame_ = nullptr;
    std::atomic<int64_t> recvVideoFrames_{0};
    std::atomic<int64_t> sentVideoFrames_{0};
    std::atomic<int64_t> sentAudioFrames_{0};
    // The first and the last picture sent, on the output's time line (-1: none yet): the
    // files' video lasts from one to the end of the other, however many came between.
    int64_t sentVideoFirstPts_ VN_GUARDED_BY(videoMtx_) = -1;
    int64_t sentVideoLastPts_ VN_GUARDED_BY(videoMtx_) = -1;

    std::shared_ptr<VnEncoder> encoder_ VN_GUARDED_BY(videoMtx_);
    std::map<std::string, std::shared_ptr<VnMuxer>> senders_ VN_GUARDED_BY(videoMtx_);
    vn::Mutex interruptMtx_ VN_ACQUIRED_AFTER(videoMtx_, audioMtx_);
    std::map<std::string, std::shared_ptr<VnMuxer>> interruptTargets_ VN_GUARDED_BY(interruptMtx_);
    std::string name_;

    // Segments: set up here, files rotated by the send side.
    int32_t segmentDurationMs_ = 0;
    int64_t videoSegBasePts_ = 0;
    std::string segBasePath_;
    std::string segDirHead_;
    std::string segExt_;
    std::string segBaseUrl_;
    VnEncoderParamContext segParams_;
    uint32_t segIndex_ = 0;
    int64_t segVideoFrames_ = 0;
    int64_t segSilenceBase_ = 0;
    vn::Clock nameClock_ = vn::Clock::wall();
    // Video send thread only: every file name this recording has opened.
    std::vector<std::string> segUsedPaths_;

    std::unique_ptr<std::thread> retireThread_ VN_GUARDED_BY(retireMtx_);
    vn::Mutex retireMtx_;
    std::condition_variable retireCv_;
    std::deque<SegmentRetireJob> retireQueue_ VN_GUARDED_BY(retireMtx_);
    bool retireStop_ VN_GUARDED_BY(retireMtx_) = false;

    bool firstVideoEventSent_ = false;
    bool firstVideoAcceptedSent_ = false;
    std::map<std::string, int64_t> timeStartPts_ VN_GUARDED_BY(videoMtx_);
    std::map<std::string, int64_t> timeLastReportPts_ VN_GUARDED_BY(videoMtx_);
    EventCallback eventCallback_ VN_GUARDED_BY(videoMtx_);
    TimeCallback timeCallback_ VN_GUARDED_BY(videoMtx_);
    int64_t normalVideoPtsFirst_ = 0;
    bool videoDropDone_ = false;
    // Set by a recorder: every picture from the start is kept (no first second dropped),
    // and the sound is put on the pictures' origin as with bit 8 of the audio flags. Every
    // output with a shared origin follows the same sound rules (head silence, pre-roll).
    std::atomic<bool> fromStart_{false};
    bool sharedOrigin() const { return (audioCompFlags_ & 8u) || fromStart_; }

    // Audio timeline, under audioMtx_ unless atomic.
    vn::Clock clock_;
    vn::Mutex checkMtx_;
    std::condition_variable checkCv_;
    int64_t audioPtsBegin_ = 0;
    int64_t fifoWriteSamples_ = 0;
    int64_t audioLastActiveTime_ = 0;  // clock ms + 1, 0 = not yet
    int64_t audioSegBaseSamples_ = 0;
    // The sample the last frame read from the FIFO began with, on the recording's time line.
    int64_t lastFirstSample_ = 0;
    // A recording's sound that came before its first picture: the last kPreRollMs of it, for
    // a first picture that a busy canvas hands over seconds after its capture (and at most
    // kPreRollFrames frames).
    static constexpr int64_t kPreRollMs = 6000;
    static constexpr size_t kPreRollFrames = 1000;
    // Stamps this close to the last picture's mark a repeat of it.
    static constexpr int64_t kRepeatedPictureMs = 2;
    // How far a picture's whole-ms stamp may be from its capture time.
    static constexpr int64_t kStampRoundingMs = 2;
    std::deque<AVFrame*> preRoll_ VN_GUARDED_BY(audioMtx_);
    // End of the last picture sent, in samples of the recording's time line (-1: none yet).
    std::atomic<int64_t> videoSentEndSample_{-1};
    // After a cut, the file before it keeps the sound captured before its last picture: the
    // frames that begin before audioCutSample_ still go to its encoder, until one does not.
    int64_t audioCutSample_ = -1;
    std::shared_ptr<VnEncoder> tailEncoder_;
    std::shared_ptr<VnMuxer> tailMuxer_;
    std::string tailUrl_;
    int64_t tailBaseSamples_ = 0;
    int64_t tailSinceMs_ = 0;
    int64_t segAudioFrames_ = 0;
    int64_t droppedBeforeAttach_ = 0;
    bool audioSendWaiting_ = false;
    int64_t leadPendingSamples_ = 0;
    int64_t leadDropCnt_ = 0;
    int64_t compApplied_ = 0;
    int64_t compShort_ = 0;
    int64_t compStale_ = 0;
    int64_t compErr_ = 0;
    bool anchorHeadActive_ = false;
    bool anchorHeadDone_ = false;
    int64_t anchorSkewMs_ = 0;
    int64_t anchorHeadFillMs_ = 0;
    int64_t anchorStartMs_ = 0;
    int64_t anchorFallbackCount_ = 0;
    int fwdJumpStreak_ = 0;
    std::array<int64_t, 4> fwdDropRing_{};
    size_t fwdDropNext_ = 0;
    std::array<int64_t, 64> dupRing_{};
    size_t dupNext_ = 0;
    int64_t wobbleGapMs_ = -1;
    int64_t wobbleStreak_ = 0;
    int64_t fillXrunMs_ = 0;
    int64_t fillAvDeltaMs_ = 0;
    int64_t fillMidGapMs_ = 0;
    int64_t fillTimeoutMs_ = 0;
    int64_t checkPasses_ = 0;
    // Silence a recording wrote before its first sound.
    int64_t fillHeadMs_ = 0;
    int64_t capLeakMs_ = 0;
    int64_t avdCapSkipMs_ = 0;
    int64_t avdCapSkipCnt_ = 0;
    int64_t avdRbSupMs_ = 0;
    int64_t avdRbSupCnt_ = 0;
    int64_t rectifyMs_ = 0;
    int64_t rectifyCnt_ = 0;
    int64_t dropBackMs_ = 0;
    int64_t dropBackCnt_ = 0;
    int64_t dupHits_ = 0;
    int64_t dupMisses_ = 0;
    int64_t dupMissMs_ = 0;
    int64_t unfilledMs_ = 0;
    int64_t roundErrUs_ = 0;
    int64_t roundPos_ = 0;
    int64_t roundNeg_ = 0;
    int64_t roundZero_ = 0;
    int64_t nbSmpMin_ = 0;
    int64_t nbSmpMax_ = 0;
    int64_t firstRebasedPts_ = -1;
    int64_t firstAcceptMs_ = 0;
    int64_t lastLedgerMs_ = -1;
    bool baselineSet_ = false;
    bool audioFirstEventSent_ = false;
    bool audioAcceptedEventSent_ = false;
    bool anchor0Logged_ = false;
    // Producer thread only (arrival statistics).
    int64_t firstFrameSamples_ = -1;
    int64_t prevAudioPts_ = -1;
    int64_t prevArrivalMs_ = -1;
    int64_t aGapMin_ = -1;
    int64_t aGapMax_ = 0;

    // Video send thread only.
    int64_t lastRawVideoPts_ = 0;
    // The last picture sent went into the slot after its own.
    bool lastVideoDisplaced_ = false;
    bool videoFirstSent_ = false;
    int64_t lastCompLogPts_ = 0;
    std::chrono::steady_clock::time_point lastStatLogTime_{};
    int lastSwsError_ = 0;
};
