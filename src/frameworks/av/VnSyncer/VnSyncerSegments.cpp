// Segmented recording: the first file opens at the first video frame, and the video
// send thread switches to a new file each time the current one holds a segment's
// length of video. The finished file goes to the retire worker.
#include "VnEncoder.h"
#include "VnFFmpegHelper.h"
#include "VnMuxer.h"
#include "VnOutputNames.h"
#include "VnSyncer.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/mathematics.h>
#include <libavutil/time.h>
}

namespace {

std::string s(int64_t v)
{
    return std::to_string(v);
}

constexpr int64_t kTailWaitMs = 3000;
constexpr int64_t kPrepareAheadMs = 3000;

}  // namespace

std::string VnSyncer::segmentStamp() const
{
    const time_t t = static_cast<time_t>(nameClock_.nowMs() / 1000);
    struct tm local {};
    localtime_r(&t, &local);
    char buf[32];
    const size_t n = std::strftime(buf, sizeof(buf), "%Y%m%d-%H%M%S", &local);
    return std::string(buf, n);
}

// A stamp can repeat (a clock set back, two switches in one second): a name this
// recording used already, or a file already on disk, gets a counter before the
// extension instead of being truncated.
std::string VnSyncer::freeSegmentPath(const std::string& wanted)
{
    const auto taken = [this](const std::string& p) {
        std::error_code ec;
        return std::find(segUsedPaths_.begin(), segUsedPaths_.end(), p) != segUsedPaths_.end() ||
               std::filesystem::exists(p, ec);
    };
    std::string path = wanted;
    if (taken(path)) {
        const size_t slash = wanted.rfind('/');
        const size_t dot = wanted.rfind('.');
        const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string stem = hasExt ? wanted.substr(0, dot) : wanted;
        const std::string ext = hasExt ? wanted.substr(dot) : std::string();
        for (int n = 1; taken(path); ++n)
            path = stem + "-" + std::to_string(n) + ext;
        log("[SEGMENT] name in use, renamed: " + wanted + " -> " + path);
    }
    segUsedPaths_.push_back(path);
    return path;
}

int VnSyncer::createSegmentOutput(const std::string& path, std::shared_ptr<VnEncoder>& encoder,
                                  std::shared_ptr<VnMuxer>& muxer)
{
    if (!encoder) {
        encoder = std::make_shared<VnEncoder>();
        if (!encoder->init(segParams_, VnCommonTools::getPushType(path), path)) {
            log("[SEGMENT] encoder init failed url=" + path, -1);
            return -1;
        }
    }
    muxer = std::make_shared<VnMuxer>();
    if (!muxer->init(path, *encoder)) {
        log("[SEGMENT] muxer init failed url=" + path, -1);
        return -1;
    }
    const int r = muxer->start();
    if (r != 0) {
        log("[SEGMENT] muxer start failed url=" + path, r);
        return r;
    }
    encoder->attachMuxer(muxer);
    return 0;
}

// Runs for every prepared frame before it is sent; false ends the send thread at once.
bool VnSyncer::segmentStep()
{
    if (segmentDurationMs_ <= 0 || fatal_ || !outVFrame_)
        return true;
    if (!videoFirstSent_)
        return fromStart_ || openFirstSegment();  // a recording from its start has it open
    {
        // A file whose last sound never comes (the sound off or stalled) closes all the same.
        vn::LockGuard a(audioMtx_);
        if (tailEncoder_ && clock_.nowMs() - tailSinceMs_ > kTailWaitMs)
            retireTail();
    }
    const int64_t elapsedMs = (outVFrame_->pts - videoSegBasePts_) * 1000 / fps_;
    if (elapsedMs < segmentDurationMs_) {
        prepareNextOutput(elapsedMs);
        return true;
    }
    bool ready = false;
    {
        vn::LockGuard v(videoMtx_);
        ready = encoder_ && !senders_.empty();
    }
    if (!ready)
        return true;
    log("[SEGMENT] threshold reached elapsedMs=" + s(elapsedMs) + " rotating(before encode)");
    rotateSegment();
    return true;
}

bool VnSyncer::openFirstSegment() VN_NO_THREAD_SAFETY_ANALYSIS
{
    const std::string path =
        freeSegmentPath(segBaseUrl_.empty() ? segDirHead_ + segmentStamp() + segExt_ : segBaseUrl_);
    std::shared_ptr<VnEncoder> encoder;
    std::shared_ptr<VnMuxer> muxer;
    const int r = createSegmentOutput(path, encoder, muxer);
    if (r != 0) {
        fatal_ = true;
        log("[SEGMENT] first output create failed ret=" + s(r) + ": " + path);
        notifyEventUnlocked(path, PUSHER_EVENT_SEGMENT_CREATE_FAILED, PusherErrInfo_T{PUSHER_ERR_OUTPUT_CREATE, r});
        return false;
    }
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        encoder_ = encoder;
        senders_[path] = muxer;
        // Opened before the first picture: the pictures' time line starts at 0.
        videoSegBasePts_ = outVFrame_ ? outVFrame_->pts : 0;
        if (sharedOrigin()) {
            audioSegBaseSamples_ = av_rescale_q(videoSegBasePts_, AVRational{1, fps_}, AVRational{1, outSampleRate_});
            audioCv_.notify_all();
        } else {
            if (audioFifo_)
                av_audio_fifo_reset(audioFifo_);
            audioSegBaseSamples_ = audioWriteNbSamples_;
            log("[SEG-BASE-ALIGN] audioSegBaseSamples_=" + s(audioSegBaseSamples_) +
                ", droppedBeforeAttach=" + s(droppedBeforeAttach_));
        }
        segIndex_ = 0;
        segVideoFrames_ = 0;
        segAudioFrames_ = 0;
        segSilenceBase_ = silenceSamplesCnt_;
    }
    log("[SEGMENT] first encoder created: " + path + " videoSegBasePts_=" + s(videoSegBasePts_));
    return true;
}

void VnSyncer::prepareNextOutput(int64_t elapsedMs)
{
    const int64_t ahead = std::min<int64_t>(kPrepareAheadMs, segmentDurationMs_ / 2);
    if (nextOutput_.valid() || elapsedMs < segmentDurationMs_ - ahead)
        return;
    // The encoder's start is the slow part; the file itself is made at the cut, with its name.
    const std::string ext = segExt_;
    nextOutput_ = std::async(std::launch::async, [this, ext] {
        PreparedOutput p;
        p.encoder = std::make_shared<VnEncoder>();
        p.rc = p.encoder->init(segParams_, VnCommonTools::getPushType(ext), segDirHead_ + ext) ? 0 : -1;
        if (p.rc != 0)
            p.encoder.reset();
        return p;
    });
}

// An encoder made for a cut that never came.
void VnSyncer::discardPreparedOutput()
{
    if (nextOutput_.valid())
        nextOutput_.get();
}

void VnSyncer::attachSegment(const std::string& path, const std::shared_ptr<VnEncoder>& encoder,
                             const std::shared_ptr<VnMuxer>& muxer)
{
    encoder_ = encoder;
    senders_.clear();
    timeStartPts_.clear();
    timeLastReportPts_.clear();
    senders_[path] = muxer;
    ++segIndex_;
    segAudioFrames_ = 0;
    segSilenceBase_ = silenceSamplesCnt_;
}

void VnSyncer::rotateSegment() VN_NO_THREAD_SAFETY_ANALYSIS
{
    const int64_t t0 = av_gettime_relative();
    const std::string newPath = freeSegmentPath(segDirHead_ + segmentStamp() + segExt_);
    std::shared_ptr<VnEncoder> newEncoder;
    std::shared_ptr<VnMuxer> newMuxer;
    if (nextOutput_.valid())
        newEncoder = nextOutput_.get().encoder;  // null when it failed: made again below
    const int r = createSegmentOutput(newPath, newEncoder, newMuxer);
    if (r != 0) {
        fatal_ = true;
        notifyEventUnlocked(newPath, PUSHER_EVENT_SEGMENT_CREATE_FAILED, PusherErrInfo_T{PUSHER_ERR_OUTPUT_CREATE, r});
        return;
    }

    const int64_t videoMs = (outVFrame_->pts - videoSegBasePts_) * 1000 / fps_;
    {
        vn::LockGuard a(audioMtx_);
        const int64_t audioMs =
            outSampleRate_ > 0 ? (audioWriteNbSamples_ - audioSegBaseSamples_) * 1000 / outSampleRate_ : 0;
        const int64_t silenceMs = inSampleRate_ > 0 ? (silenceSamplesCnt_ - segSilenceBase_) * 1000 / inSampleRate_ : 0;
        const int64_t fifo = audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0;
        log("[SEG-CLOSE#" + std::to_string(segIndex_) + "]" + " videoMs=" + s(videoMs) + " audioMs=" + s(audioMs) +
            " avOffset(A-V)=" + s(audioMs - videoMs) + "ms" + " silenceInSeg=" + s(silenceMs) + "ms" +
            " vFrames=" + s(segVideoFrames_) + " aFrames=" + s(segAudioFrames_) + " fifo=" + s(fifo) + "samples" +
            " audioWriteNb=" + s(audioWriteNbSamples_) + " audioSegBase=" + s(audioSegBaseSamples_));
    }

    std::shared_ptr<VnEncoder> oldEncoder;
    std::shared_ptr<VnMuxer> oldMuxer;
    std::string oldFile;
    int k = 0;
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        const int64_t tHold = av_gettime_relative();
        log("[SEGMENT] rotate begin elapsed=" + s(videoMs) + "ms" + " keyFrame=" + s(outVFrame_->key_frame) +
            " videoBasePts=" + s(videoSegBasePts_) + " outVFrame_->pts=" + s(outVFrame_->pts));
        if (countsSamples()) {
            // One time line: the new file's sound begins with the sample captured at its first
            // picture. The old file keeps every frame that begins before it, also those still
            // to come; samples past the cut go into the new file.
            retireTail();
            oldEncoder = encoder_;
            if (!senders_.empty()) {
                oldFile = senders_.begin()->first;
                oldMuxer = senders_.begin()->second;
            }
            tailEncoder_ = oldEncoder;
            tailMuxer_ = oldMuxer;
            tailUrl_ = oldFile;
            tailBaseSamples_ = audioSegBaseSamples_;
            audioCutSample_ = av_rescale_q(outVFrame_->pts, AVRational{1, fps_}, AVRational{1, outSampleRate_});
            tailSinceMs_ = clock_.nowMs();
            videoSegBasePts_ = outVFrame_->pts;
            audioSegBaseSamples_ = audioCutSample_;
            oldEncoder.reset();
            oldMuxer.reset();
            attachSegment(newPath, newEncoder, newMuxer);
            while (audioFifo_ && av_audio_fifo_size(audioFifo_) >= frameSize_ &&
                   audioWriteNbSamples_ < audioCutSample_) {
                if (!readAudioFrame())
                    break;
                ++k;
                sendAFrame(nullptr);
            }
            {
                vn::LockGuard e(encodeMtx_);
            }
            log("[SEGMENT] cut at sample " + s(audioCutSample_) + ", queued frames sent=" + s(k) +
                " new videoSegBasePts_=" + s(videoSegBasePts_) + " audioSegBaseSamples_=" + s(audioSegBaseSamples_));
        }
        // Whole encoder frames still queued belong to the old file.
        while (!countsSamples() && audioFifo_ && av_audio_fifo_size(audioFifo_) >= frameSize_) {
            fifoReadFrame_->nb_samples = frameSize_;
            const int got = av_audio_fifo_read(audioFifo_, reinterpret_cast<void**>(fifoReadFrame_->data), frameSize_);
            if (got < frameSize_) {
                log("[SEGMENT] audio drain read error, nbread=" + s(got), -1);
                break;
            }
            if (!audioResample(fifoReadFrame_, 0))
                continue;
            ++k;
            log("[SEG-DRAIN#" + std::to_string(segIndex_) + "]" + " frame#" + s(k) + " pts=" + s(outAFrame_->pts) +
                " (" + s(ms48(outAFrame_->pts)) + "ms)");
            sendAFrame(nullptr);
        }
        log("[SEGMENT] audio drain done frames=" + s(k) +
            " tailKept=" + s(audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0) + "samples" +
            " audioWriteNbSamples_=" + s(audioWriteNbSamples_));
        if (countsSamples()) {
            // Handed over above.
        } else {
            oldEncoder = encoder_;
            if (!senders_.empty()) {
                oldFile = senders_.begin()->first;
                oldMuxer = senders_.begin()->second;
            }
            double drift = 0;
            if (outSampleRate_ > 0) {
                const int64_t videoTerm =
                    fps_ > 0 ? static_cast<int64_t>(double(outSampleRate_) *
                                                    double(outVFrame_->pts - videoSegBasePts_) / double(fps_))
                             : 0;
                drift = double((audioSegBaseSamples_ + videoTerm - audioWriteNbSamples_) * 1000) / outSampleRate_;
            }
            videoSegBasePts_ = outVFrame_->pts;
            audioSegBaseSamples_ = audioWriteNbSamples_;
            log("[SEGMENT] audioDrift=" + std::to_string(drift) + "ms(监控项，不再用于对齐)" +
                " new videoSegBasePts_=" + s(videoSegBasePts_) + " audioSegBaseSamples_=" + s(audioSegBaseSamples_));
            attachSegment(newPath, newEncoder, newMuxer);
            // An audio encode begun on the old encoder before the locks were taken ends first.
            {
                vn::LockGuard e(encodeMtx_);
            }
        }
        log("[SEGMENT] audioMtx_ hold time=" + s((av_gettime_relative() - tHold) / 1000) + "ms" + " (drain=" + s(k) +
            "frames)");
    }
    segVideoFrames_ = 0;
    log("[SEG-OPEN#" + std::to_string(segIndex_) + "]" + " videoBasePts=" + s(videoSegBasePts_) + " audioBaseSamples=" +
        s(audioSegBaseSamples_) + " audioBaseMs=" + s(ms48(audioSegBaseSamples_)) + "ms" + " newFile=" + newPath);
    if (!countsSamples() && (oldEncoder || oldMuxer))
        enqueueRetireJob(SegmentRetireJob{oldEncoder, oldMuxer, oldFile});
    log("[SEGMENT] rotate done oldFile=" + oldFile + " newFile=" + newPath +
        " cost=" + s((av_gettime_relative() - t0) / 1000) + "ms (retire queued)");
}
