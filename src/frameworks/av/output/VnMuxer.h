#pragma once

#include "AvPerfStage.h"
#include "VnFFmpegHelper.h"
#include "VnIOInterrupt.h"
#include "VnMutex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVPacket;
struct AVStream;
class VnEncoder;

// Container writer of one output: an MP4/MOV file (fragmented) or FLV over RTMP, fed
// through a bounded packet queue and written on its own thread.
class VnMuxer : public VnIOInterrupt {
public:
    static constexpr int64_t kRtmpQueueBytes = 32LL * 1024 * 1024;
    static constexpr int64_t kFileQueueBytes = 128LL * 1024 * 1024;
    // An RTMP connect and header that take longer than this are given up.
    static constexpr int64_t kRtmpConnectTimeoutUs = 10000000;
    // Longest an RTMP packet waits in FFmpeg's interleaving for the other stream. An
    // output whose audio is switched off gets no audio packets, and FFmpeg's default of
    // 10 s would hold every picture that long, so a dead peer would show only then.
    static constexpr int64_t kRtmpInterleaveDeltaUs = 500000;
    // Longest the end of an RTMP output (the packet on its way, the FLV trailer, then
    // FCUnpublish and deleteStream at the close) may take once the owner asked for it.
    static constexpr int64_t kRtmpCloseTimeoutUs = 3000000;

    VnMuxer();
    ~VnMuxer() override;

    bool init(const std::string& name, const VnEncoder& encoder);
    int start();
    int pushPacket(const AVPacket* packet, bool isVideo, AVRational timeBase);
    int write(AVPacket* packet);
    // 0 when closed (or nothing to close), 1 when another stop is under way, or the
    // negative result of the trailer or the close.
    int stop();
    void stopMuxThread(bool drain);
    void interruptIfRtmp();
    void setWaitKeyframe();
    int takeVideoWriteError() { return lastVideoWriteErr_.exchange(0); }
    int takeAudioWriteError() { return lastAudioWriteErr_.exchange(0); }
    void onMuxWriteError(bool isVideo, int code);

    const std::string& outputName() const { return name_; }
    AVPushType pushType() const { return pushType_; }
    // For tests and the owner's diagnostics.
    struct QueueStats {
        int64_t queuedBytes = 0;
        int64_t queuedVideo = 0;
        int64_t queuedPackets = 0;
        int64_t dropV = 0;
        int64_t dropA = 0;
        int64_t purges = 0;
        int64_t waitKeyDrop = 0;
        int64_t blocks = 0;
        bool waitKeyframe = false;
    };
    QueueStats queueStats();
    // For tests: the wall clock of the write-error rate limit (null: av_gettime).
    static void setErrorClockForTest(int64_t (*clock)());
    // A fragmented MP4 or MOV cut back to the end of its last whole fragment (a moof with its
    // mdat) within its first `limit` bytes (-1: all of it), so that it plays to there. The
    // size kept; -1 when the file is no such file (no moov) and was left alone.
    // `fragments`, when given, gets the number of whole fragments kept.
    static int64_t cutToLastFragment(const std::string& path, int64_t limit = -1, int* fragments = nullptr);

private:
    // An MP4/MOV file is written unnamed (O_TMPFILE in its folder) and gets its name once its
    // moov and first fragment are in it: a kill before then leaves no file, not an empty or
    // unplayable one. A file system without unnamed files gets the file at the start.
    int openUnnamedFile();
    int nameFile() VN_REQUIRES(writeMtx_);
    int closeFile();
    void keepOnlyAPlayableFile(bool writeFailed) VN_REQUIRES(writeMtx_);
    static int writeFileCb(void* opaque, uint8_t* buf, int size);
    static int64_t seekFileCb(void* opaque, int64_t offset, int whence);
    int fileFd_ = -1;
    int dirFd_ = -1;
    bool unnamed_ = false;
    bool named_ = false;
    std::string baseName_;
    struct Entry {
        AVPacket* packet = nullptr;
        bool isVideo = false;
        int64_t enqueueUs = 0;
    };

    void purgeQueuedVideoLocked() VN_REQUIRES(queueMtx_);
    bool flvTakes(const AVPacket* packet) VN_REQUIRES(writeMtx_);
    void muxThreadFunc();
    void reportError(int line, const char* api, int code);
    static int interruptCallback(void* opaque);
    // An RTMP output is to end: a connect still under way is cut at once, a stream that
    // is up gets until kRtmpCloseTimeoutUs from the first such request to close itself.
    void beginRtmpEnd();
    int writeToContainer(AVPacket* packet) VN_REQUIRES(writeMtx_);
    int writeHeldPackets(bool* failedVideo) VN_REQUIRES(writeMtx_);

    AVFormatContext* fmtCtx_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    int fps_ = 0;
    std::atomic<bool> headerWritten_{false};
    std::atomic<bool> stopping_{false};
    // The owner is ending an RTMP output (interruptIfRtmp or stop): a write the interrupt
    // cuts short is part of that end, not a write error.
    std::atomic<bool> endRequested_{false};
    std::atomic<bool> endCutLogged_{false};
    // av_gettime_relative() past which the interrupt callback cuts the output's I/O; 0: none.
    std::atomic<int64_t> closeDeadlineUs_{0};
    std::atomic<bool> closeLimitLogged_{false};
    std::string name_;
    std::string logName_;
    AVPushType pushType_ = AV_PUSH_FILE;
    vn::Mutex writeMtx_;
    vn::Mutex queueMtx_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<Entry> queue_ VN_GUARDED_BY(queueMtx_);
    int64_t queuedBytes_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t queuedVideo_ VN_GUARDED_BY(queueMtx_) = 0;
    bool accepting_ VN_GUARDED_BY(queueMtx_) = false;
    bool stopRequested_ VN_GUARDED_BY(queueMtx_) = false;
    bool drainOnStop_ VN_GUARDED_BY(queueMtx_) = false;
    bool dropUntilKey_ VN_GUARDED_BY(queueMtx_) = false;
    bool waitKeyframe_ VN_GUARDED_BY(queueMtx_) = false;
    std::unique_ptr<std::thread> thread_;
    std::atomic<int> lastVideoWriteErr_{0};
    std::atomic<int> lastAudioWriteErr_{0};

    int64_t dropV_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t dropA_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t waitKeyDrop_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t purges_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t maxQueuedBytes_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t blocks_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t blockedUs_ VN_GUARDED_BY(queueMtx_) = 0;
    int64_t lastBacklogLogUs_ VN_GUARDED_BY(queueMtx_) = 0;

    // FLV takes no packet dated before the first one it wrote, and FFmpeg's interleaving
    // lets out the earliest packet it holds once it holds both streams or once what it
    // holds spans more than max_interleave_delta. Audio that starts later than that (no
    // source until the syncer's silence, a late join) has its early packets dropped here
    // instead of failing the write. Under writeMtx_.
    bool flv_ = false;
    bool flvFirstKnown_ = false;
    bool flvHeldVideo_ = false;
    bool flvHeldAudio_ = false;
    int64_t flvFirstUs_ = 0;
    int64_t flvHeldEndUs_ = 0;
    int64_t earlyAudioDrops_ = 0;

    // An MP4/MOV holds back its moov (for the edit list) until it is flushed: that is done
    // once each track's first packet has left FFmpeg's interleaving, so that the file is
    // playable from its first fragment. Under writeMtx_.
    bool moovPending_ = false;
    int64_t firstDtsUs_[2] = {-1, -1};
    int64_t lastDtsUs_[2] = {-1, -1};
    bool flushMoovWhenTracksHaveData(bool isVideo, int64_t dtsUs) VN_REQUIRES(writeMtx_);

    // MP4/MOV, until the early flush of the moov: each track's latest packet waits for the
    // track's next one, which gives it its true duration (the gap to the next), so that the
    // first fragment ends where each track's next one starts whatever FFmpeg's interleaving
    // holds at that moment. (FFmpeg's own fragment cuts come when every track has a packet
    // queued, and take their ends from those.)
    static constexpr int kHeldStreams = 2;
    bool holdLast_ = false;
    AVPacket* held_[kHeldStreams] VN_GUARDED_BY(writeMtx_) = {nullptr, nullptr};

    // Writer thread only.
    // The file's size on disk at the first write error (-1: none): what came after may have
    // holes where writes failed.
    int64_t sizeAtFirstError_ = -1;
    int64_t writeErrV_ = 0;
    int64_t writeErrA_ = 0;
    int64_t lastErrLogUs_ = 0;
    bool errLogged_ = false;
    int32_t suppressedErrLines_ = 0;

    // Under writeMtx_ (written by write, read by the summary after the join).
    int64_t vPkts_ = 0;
    int64_t vBytes_ = 0;
    int64_t aPkts_ = 0;
    int64_t aBytes_ = 0;
    int64_t maxVideoPkt_ = 0;
    int64_t vFirstUs_ = -1;
    int64_t vEndUs_ = -1;
    int64_t aFirstUs_ = -1;
    int64_t aEndUs_ = -1;

    AvPerfStage writePerf_{"write"};
    AvPerfStage queueDelayPerf_{"queueDelay"};
};
