/*
 * Carries pictures from a producer to a set of outputs that share one encoder. pushVideoFrame()
 * queues frames; the video send thread takes them, places each on a frame-rate tick, fills small
 * gaps by repeating the last picture, scales or references the picture into outVFrame_ and encodes
 * it. The first addSender() initialises the syncer and starts the threads; removing the last
 * output stops them, flushes the encoder and releases the buffers. Finished files are closed on a
 * thread of their own. Where both are needed, videoMtx_ is taken before audioMtx_, and a failed
 * encode sets fatal_, which ends the video loop.
 */
#include "VnSyncer.h"

#include "VnEncoder.h"
#include "VnFFmpegHelper.h"
#include "VnMuxer.h"
#include "VnOutputNames.h"
#include "VnPictureCopy.h"
#include "VnThreadName.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Holds the syncer whose send thread is running on the current thread, null elsewhere. Being a
// pointer and not a flag, it lets one syncer's send thread stop another syncer in the ordinary
// way, joins included.
thread_local const VnSyncer* tl_sendThreadOwner = nullptr;
std::atomic<uint64_t> g_videoDiagCounter{0};

// fillAudioFifoForTest() writes up to 1024 stereo samples of 4 bytes from one such buffer, exactly
// 8192 bytes, so a smaller size needs a smaller step there.
constexpr size_t kSilenceBufBytes = 8192;
constexpr int64_t kRebuildJumpMs = 500;
constexpr int kDiagPeriod = 15;
// Owed samples of the drop rate are capped: at most one extra sample is read per
// frame, so any larger debt could never be paid.
constexpr double kAudioDropAccCap = 2.0;
constexpr int kAudioFifoInitialFrames = 16;

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%x", v);
    return buf;
}

}  // namespace

VnSyncer::VnSyncer(bool videoCompensate, unsigned audioCompFlags, std::string name)
    : videoCompensate_(videoCompensate), audioCompFlags_(audioCompFlags), name_(std::move(name))
{
    av_channel_layout_default(&inChLayout_, 2);
    av_channel_layout_default(&outChLayout_, 2);
    log("VnSyncer()");
}

// true sets the three low bits (7 = 1 + 2 + 4) and false none; startSendThread() tests the 2 to
// decide whether the audio check thread runs.
VnSyncer::VnSyncer(bool videoCompensate, bool audioComp, std::string name)
    : VnSyncer(videoCompensate, audioComp ? 7u : 0u, std::move(name))
{}

VnSyncer::~VnSyncer()
{
    // The owners remove their outputs first; stopping here covers one that did not.
    if (videoSendThread_.joinable() || audioSendThread_.joinable() || audioCheckThread_.joinable())
        stopSendThread();
    // Only a send thread that destroys its own syncer can still be running here.
    if (videoSendThread_.joinable())
        videoSendThread_.detach();
    drainRetireQueue();
    log("~VnSyncer()");
    release();
    av_channel_layout_uninit(&inChLayout_);
    av_channel_layout_uninit(&outChLayout_);
}

// Reads the system clock, which can be set back or forward. The latencies derived from it mean
// something only if the producer stamps its frames in milliseconds of the same clock.
int64_t VnSyncer::wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void VnSyncer::log(const std::string& text, int code) const
{
    VnCommonTools::printLog(name_ + text, code);
}

void VnSyncer::setEventCallback(EventCallback cb)
{
    // Written under both locks, so a reader needs to hold just one of them: sendVFrame() and
    // notifyEventUnlocked() read it under videoMtx_ alone.
    vn::LockGuard v(videoMtx_);
    vn::LockGuard a(audioMtx_);
    eventCallback_ = std::move(cb);
}

void VnSyncer::setTimeCallback(TimeCallback cb)
{
    vn::LockGuard v(videoMtx_);
    vn::LockGuard a(audioMtx_);
    timeCallback_ = std::move(cb);
}

void VnSyncer::setAudioEnable(bool enable)
{
    vn::LockGuard v(videoMtx_);
    vn::LockGuard a(audioMtx_);
    audioEnable_ = enable;
}

void VnSyncer::setAudioDropPpm(double ppm)
{
    // The comparison is false for NaN as well, so NaN and negative rates both become 0, which
    // turns the dropping off.
    const double next = ppm > 0 ? ppm : 0.0;
    const double old = audioDropPpm_.exchange(next);
    if (old != next || std::isnan(ppm))
        log("[VN-ADROP] audio drop ppm " + std::to_string(old) + " -> " + std::to_string(next));
}

void VnSyncer::setAudioLeadMs(int ms)
{
    const int32_t next = ms < 1 ? 0 : ms;
    const int32_t old = audioLeadMs_.exchange(next);
    if (old != next)
        log("[VN-ALEAD] audio lead ms " + std::to_string(old) + " -> " + std::to_string(next));
}

void VnSyncer::setRecAnchorVideo(bool on)
{
    const bool old = recAnchorVideo_.exchange(on);
    if (old != on) {
        log("[VN-REC-ANCHOR] request video-anchor " + std::to_string(old ? 1 : 0) + " -> " +
            std::to_string(on ? 1 : 0) + " (applied at baseline establishment)");
    }
}

bool VnSyncer::init(const VnEncoderParamContext* ctx)
{
    // Called by addSender() with both locks held. It can be repeated after a failure: the FIFO and
    // the silence buffers are kept if present, the resampler and the audio frames are built anew.
    if (!ctx)
        return false;
    // The send side divides by the frame rate (time base, time reports).
    if (ctx->fps < 1) {
        log("init rejected, fps=" + std::to_string(ctx->fps), -1);
        return false;
    }
    fps_ = ctx->fps;
    log("init fps=" + std::to_string(fps_) + " resolution=" + std::to_string(ctx->width) + "x" +
        std::to_string(ctx->height) + " channel=" + std::to_string(ctx->audioChannels) + " audioCompFlags=0x" +
        hex(audioCompFlags_) + " videoCompensate=" + std::to_string(videoCompensate_ ? 1 : 0));
    av_channel_layout_uninit(&outChLayout_);
    av_channel_layout_default(&outChLayout_, ctx->audioChannels);
    // The order counts: a context with 0 audio channels leaves an empty output layout, which
    // initSwrContext() turns into stereo, and initAFrame() then sizes outAFrame_ from the
    // corrected layout.
    return initAudioFifo() && initSwrContext() && initAFrame();
}

bool VnSyncer::initAudioFifo()
{
    // Room for audioFifoLimit() samples; the buffer starts at a few frames and grows
    // as the FIFO fills (a ring writes every page of its buffer in turn).
    if (!audioFifo_) {
        audioFifo_ = av_audio_fifo_alloc(static_cast<AVSampleFormat>(inSampleFmt_), inChLayout_.nb_channels,
                                         std::min(audioFifoLimit(), frameSize_ * kAudioFifoInitialFrames));
        if (!audioFifo_) {
            log("av_audio_fifo_alloc failed");
            return false;
        }
    }
    log("av_audio_fifo_space=" + std::to_string(audioFifoLimit() - av_audio_fifo_size(audioFifo_)));
    return true;
}

bool VnSyncer::initSwrContext()
{
    swr_free(&swrc_);
    if (inChLayout_.nb_channels < 1) {
        av_channel_layout_uninit(&inChLayout_);
        av_channel_layout_default(&inChLayout_, 2);
    }
    if (outChLayout_.nb_channels < 1) {
        av_channel_layout_uninit(&outChLayout_);
        av_channel_layout_default(&outChLayout_, 2);
    }
    int ret = swr_alloc_set_opts2(&swrc_, &outChLayout_, static_cast<AVSampleFormat>(outSampleFmt_), outSampleRate_,
                                  &inChLayout_, static_cast<AVSampleFormat>(inSampleFmt_), inSampleRate_, 0, nullptr);
    if (ret < 0 || !swrc_) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, "swrc_ create error", "swr_alloc_set_opts2", ret), ret);
        return false;
    }
    ret = swr_init(swrc_);
    if (ret < 0) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(ret).c_str(), "swr_init", ret),
            ret);
        return false;
    }
    return true;
}

bool VnSyncer::initAFrame()
{
    for (auto& buf : silenceBuf_) {
        if (!buf) {
            buf = static_cast<uint8_t*>(av_mallocz(kSilenceBufBytes));
        }
    }
    // A second init after a stop on a send thread finds the old frames still there.
    av_frame_free(&outAFrame_);
    av_frame_free(&fifoReadFrame_);
    av_frame_free(&audioSendFrame_);

    outAFrame_ = av_frame_alloc();
    if (!outAFrame_)
        return false;
    outAFrame_->sample_rate = outSampleRate_;
    outAFrame_->format = outSampleFmt_;
    av_channel_layout_copy(&outAFrame_->ch_layout, &outChLayout_);
    outAFrame_->nb_samples = frameSize_;
    int ret = av_frame_get_buffer(outAFrame_, 0);
    if (ret < 0) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(ret).c_str(),
                                       "av_frame_get_buffer", ret),
            ret);
        return false;
    }
    fifoReadFrame_ = av_frame_alloc();
    if (!fifoReadFrame_)
        return false;
    // The buffer gets room for one sample more than a frame, then nb_samples goes back to the
    // frame size; the spare one is for the extra sample that audioDropExtraForNextFrame() may
    // grant.
    fifoReadFrame_->nb_samples = frameSize_ + 1;
    fifoReadFrame_->sample_rate = inSampleRate_;
    fifoReadFrame_->format = inSampleFmt_;
    av_channel_layout_copy(&fifoReadFrame_->ch_layout, &inChLayout_);
    ret = av_frame_get_buffer(fifoReadFrame_, 0);
    if (ret < 0) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(ret).c_str(),
                                       "av_frame_get_buffer", ret),
            ret);
        return false;
    }
    fifoReadFrame_->nb_samples = frameSize_;
    audioSendFrame_ = av_frame_alloc();
    if (!audioSendFrame_) {
        log("audioSendFrame_ alloc failed", -1);
        return false;
    }
    return true;
}

// Decides whether the next read takes one sample more than a frame, which is how the drop rate is
// paid off. The fraction owed adds up in audioDropAcc_: at 100 ppm and 1024 samples a frame it
// grows by 0.1024 a call, so the tenth call reaches 1.024, returns true and leaves 0.024. A rate
// of 0 forgets the debt.
bool VnSyncer::audioDropExtraForNextFrame()
{
    const double ppm = audioDropPpm_.load();
    if (ppm <= 0) {
        audioDropAcc_ = 0;
        return false;
    }
    audioDropAcc_ += ppm * frameSize_ / 1000000.0;
    if (audioDropAcc_ > kAudioDropAccCap) {
        audioDropAcc_ = kAudioDropAccCap;
        if (!audioDropCapLogged_) {
            audioDropCapLogged_ = true;
            log("[VN-ADROP] drop rate above one sample per frame, owed samples capped at 2");
        }
    }
    const int held = audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0;
    // The FIFO must hold at least frameSize_ + 1 samples, or the longer read would come up short.
    // Otherwise the debt stays for a later frame.
    if (audioDropAcc_ >= 1 && held > frameSize_) {
        audioDropAcc_ -= 1;
        return true;
    }
    return false;
}

int VnSyncer::audioFifoSize()
{
    vn::LockGuard a(audioMtx_);
    return audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0;
}

bool VnSyncer::fillAudioFifoForTest(int samples)
{
    vn::LockGuard a(audioMtx_);
    if (!audioFifo_)
        return false;
    // Interleaved: one plane of 8192 bytes holds 1024 stereo S32 samples.
    while (samples > 0) {
        const int n = std::min(samples, 1024);
        void* planes[1] = {silenceBuf_[0]};
        if (!growAudioFifo(n) || av_audio_fifo_write(audioFifo_, planes, n) != n)
            return false;
        samples -= n;
    }
    return true;
}

int VnSyncer::audioFifoAllocatedForTest()
{
    vn::LockGuard a(audioMtx_);
    return audioFifo_ ? av_audio_fifo_size(audioFifo_) + av_audio_fifo_space(audioFifo_) : 0;
}

// ---- Outputs and send threads ----

bool VnSyncer::addSender(std::string url, const VnEncoderParamContext* ctx, PusherErrInfo_T& err, int segmentSeconds)
{
    // Runs in three stages: with both locks held it starts the syncer if needed and picks the
    // shared encoder; with neither held it connects the muxer; with both held again it checks that
    // nothing changed meanwhile and attaches. A false return comes with err filled in.
    err = PusherErrInfo_T{};
    const std::string logUrl = vnLogUrl(url);
    // A send thread that stopped the syncer from inside itself is joined here, before
    // the locks it may still take.
    if (!sendRunning_ && !isOnSendThread() && videoSendThread_.joinable())
        videoSendThread_.join();
    std::shared_ptr<VnEncoder> encoder;
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        if (fatal_) {
            log("addSender rejected, syncer in fatal state, url=" + logUrl);
            err = PusherErrInfo_T{PUSHER_ERR_REJECTED, -1};
            return false;
        }
        if (senders_.empty() && !started_) {
            if (!init(ctx)) {
                err = PusherErrInfo_T{PUSHER_ERR_REJECTED, -1};
                return false;
            }
            // Without a size here, dstWidth_ and dstHeight_ keep their values, and where those are
            // below 1 videoSwscale() takes the first picture's size.
            if (ctx->width > 0 && ctx->height > 0) {
                dstWidth_ = ctx->width;
                dstHeight_ = ctx->height;
                log("Target resolution set to: " + std::to_string(dstWidth_) + "x" + std::to_string(dstHeight_));
            }
            if (segmentSeconds > 0) {
                segmentDurationMs_ = segmentSeconds * 1000;
                segParams_ = *ctx;
                segBaseUrl_ = url;
                const VnSegmentNames names = vnSegmentNames(url);
                segBasePath_ = names.basePath;
                segExt_ = names.ext;
                segDirHead_ = names.dirHead;
                log("[SEGMENT] enabled, durationMs=" + std::to_string(segmentDurationMs_) +
                    " basePath=" + segBasePath_ + " ext=" + segExt_ + " dirHead=" + segDirHead_);
            }
            sentVideoFirstPts_ = sentVideoLastPts_ = -1;
            // The video thread first asks for videoMtx_, held here, so it cannot touch the queue
            // or open a file before started_ is set and this block is left.
            startSendThread();
            started_ = true;
        }
        // Adding a url twice succeeds without a second muxer. With segments on none is made here
        // either, as the send thread opens the files.
        if (senders_.count(url) || segmentDurationMs_ != 0)
            return true;
        // The encoder is built from the parameters of the output that finds none; outputs added
        // later share it, and their ctx is not read.
        if (!encoder_) {
            auto created = std::make_shared<VnEncoder>();
            if (!ctx || !created->init(*ctx, VnCommonTools::getPushType(url), url)) {
                log("Init encoder error");
                err = PusherErrInfo_T{PUSHER_ERR_REJECTED, -1};
                return false;
            }
            encoder_ = created;
        }
        encoder = encoder_;
    }

    auto muxer = std::make_shared<VnMuxer>();
    if (!muxer->init(url, *encoder)) {
        log("Init muxer error, url=" + logUrl);
        err = PusherErrInfo_T{PUSHER_ERR_REJECTED, -1};
        return false;
    }
    // Connect and header outside the syncer's locks, so that a slow RTMP peer holds up
    // neither the send threads nor the other outputs; interruptAllEncoders reaches it.
    {
        vn::LockGuard i(interruptMtx_);
        interruptTargets_[url] = muxer;
    }
    const int r = muxer->start();
    if (r != 0) {
        {
            vn::LockGuard i(interruptMtx_);
            // While the connect ran, removeSender() may have taken the entry out or another call
            // for the same url replaced it; only this muxer's own entry may go.
            auto it = interruptTargets_.find(url);
            if (it != interruptTargets_.end() && it->second == muxer)
                interruptTargets_.erase(it);
        }
        log("Start muxer error, url=" + logUrl);
        err = PusherErrInfo_T{PUSHER_ERR_OUTPUT_CREATE, r};
        return false;
    }
    bool attached = false;
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        // With the locks free during the connect, the syncer may have been stopped, turned fatal,
        // changed its encoder or accepted the same url from another call. The muxer was
        // initialised from `encoder` and can join no other.
        if (started_ && !fatal_ && encoder_ == encoder && !senders_.count(url)) {
            senders_[url] = muxer;
            encoder_->attachMuxer(muxer);
            attached = true;
        }
    }
    if (!attached) {
        {
            vn::LockGuard i(interruptMtx_);
            auto it = interruptTargets_.find(url);
            if (it != interruptTargets_.end() && it->second == muxer)
                interruptTargets_.erase(it);
        }
        log("addSender rejected, syncer changed while connecting, url=" + logUrl);
        muxer->stop();
        err = PusherErrInfo_T{PUSHER_ERR_REJECTED, -1};
        return false;
    }
    return true;
}

// Unhooks an output in a fixed order: break off its network wait, take it out of the maps, flush
// the encoder if no output is left, detach and close the muxer, then stop the syncer if it has
// nothing more to feed. A url that is not known still returns true.
bool VnSyncer::removeSender(std::string url)
{
    {
        vn::LockGuard i(interruptMtx_);
        auto it = interruptTargets_.find(url);
        if (it != interruptTargets_.end()) {
            it->second->interruptIfRtmp();
            interruptTargets_.erase(it);
        }
    }
    // Removing the last output: the send thread is stopped first, so that the frames it
    // holds are still encoded into that output instead of finding no output left.
    bool last = false;
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        last = !senders_.empty() &&
               (senders_.size() == 1 ? senders_.count(url) == 1 : segmentDurationMs_ > 0 && !senders_.count(url));
    }
    if (last && !isOnSendThread())
        stopSendThread();
    std::vector<std::shared_ptr<VnMuxer>> writers;
    std::string matched;
    std::shared_ptr<VnEncoder> encoder;
    bool empty = false;
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        auto it = senders_.find(url);
        if (it != senders_.end()) {
            writers.push_back(it->second);
            matched = url;
            senders_.erase(it);
        } else if (segmentDurationMs_ > 0 && !senders_.empty()) {
            // With segments on, a url that matches no open file stands for the whole recording, so
            // all the open files are taken.
            for (auto& [u, w] : senders_) {
                writers.push_back(w);
                matched = u;
            }
            senders_.clear();
        }
        timeStartPts_.erase(url);
        timeLastReportPts_.erase(url);
        // When the last output goes, the encoder is moved out with it: sendVFrame() then finds
        // none and returns, while this call still holds it for the flush.
        empty = senders_.empty();
        if (empty)
            encoder = std::move(encoder_);
        else
            encoder = encoder_;
    }
    if (empty) {
        if (isOnSendThread()) {
            log("[REC-TAIL-FLUSH] skip: called on send thread");
        } else {
            stopSendThread();
            if (encoder) {
                const int flushed = encoder->flushTail();
                log("[REC-TAIL-FLUSH] file=" + vnLogUrl(matched.empty() ? url : matched) +
                    " requested=" + vnLogUrl(url) + " flushedVideoPkts=" + std::to_string(flushed));
            }
        }
    }
    // The flush above needed the muxers attached for the last packets to reach them. Detaching
    // comes before stop(), so an encoder that still feeds other outputs hands nothing more to one
    // being closed.
    for (auto& w : writers) {
        if (encoder)
            encoder->detachMuxer(w);
        w->stop();
    }
    encoder.reset();
    if (empty)
        stop();
    return true;
}

std::string VnSyncer::getCurrentUrl()
{
    vn::LockGuard v(videoMtx_);
    vn::LockGuard a(audioMtx_);
    return senders_.empty() ? std::string() : senders_.begin()->first;
}

void VnSyncer::interruptAllEncoders()
{
    // Takes interruptMtx_ alone, so it gets through while another thread holds the video or audio
    // lock or is waiting in a connect.
    vn::LockGuard i(interruptMtx_);
    for (auto& [url, muxer] : interruptTargets_)
        muxer->interruptIfRtmp();
}

void VnSyncer::startSendThread()
{
    if (sendRunning_)
        return;
    // A thread that stopped the syncer from inside itself was left to run out.
    if (videoSendThread_.joinable())
        videoSendThread_.join();
    if (audioSendThread_.joinable())
        audioSendThread_.join();
    if (audioCheckThread_.joinable())
        audioCheckThread_.join();
    // Set before the threads exist, because a thread that finds it false at its first test goes
    // straight to its exit.
    sendRunning_ = true;
    videoSendThread_ = std::thread(&VnSyncer::videoSendThread, this);
    audioSendThread_ = std::thread(&VnSyncer::audioSendThread, this);
    if (audioCompFlags_ & 2u)
        audioCheckThread_ = std::thread(&VnSyncer::audioCheckFunc, this);
}

// A thread cannot join itself, so a calling send thread is left joinable; the destructor,
// addSender() or the next startSendThread() deals with it later.
void VnSyncer::joinIfNotSelf(std::thread& t, const char* joining, const char* joined)
{
    if (!t.joinable() || t.get_id() == std::this_thread::get_id())
        return;
    log(joining);
    t.join();
    log(joined);
}

void VnSyncer::stopSendThread()
{
    const int64_t t0 = av_gettime();
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        // Changed under the locks the waiters test it with: a thread that has just found nothing
        // to do is either asleep before the change and gets the notify, or sees the new value.
        sendRunning_ = false;
    }
    {
        // Nothing to guard inside; taking the lock once means that a thread which tested the flag
        // under checkMtx_ has gone to sleep by now and hears the notify.
        vn::LockGuard c(checkMtx_);
    }
    videoCv_.notify_one();
    audioCv_.notify_all();
    checkCv_.notify_all();
    joinIfNotSelf(audioCheckThread_, "========stopEncodeThread audio check joining",
                  "========stopEncodeThread audio check joined");
    joinIfNotSelf(audioSendThread_, "========stopEncodeThread audio joining", "========stopEncodeThread audio joined");
    joinIfNotSelf(videoSendThread_, "========stopEncodeThread video joining", "========stopEncodeThread video joined");
    log("===stopEncodeThread duration:" + std::to_string(av_gettime() - t0));
}

bool VnSyncer::isOnSendThread() const
{
    return tl_sendThreadOwner == this;
}

// ---- Video intake and events ----

void VnSyncer::pushVideoFrame(unsigned sourceIndex, AVFrame* frame)
{
    // The frame belongs to this method from the call on: each path that turns it away frees it,
    // and a queued one is freed with its record. Stamps have to be in milliseconds.
    if (!frame || frame->time_base.num != 1 || frame->time_base.den != 1000) {
        log("pushVideoFrame frame is error");
        av_frame_free(&frame);
        return;
    }
    if (!firstVideoEventSent_) {
        firstVideoEventSent_ = true;
        onPusherEvent("", PUSHER_EVENT_VIDEO_FIRST_RECV, 0);
    }
    const int64_t pts = frame->pts;
    // Stamps must rise strictly. After 1000 has been queued, a second 1000 or a 990 is dropped and
    // 1001 passes; frames that were dropped do not raise the bar.
    if (pts <= videoPtsRecvPre_) {
        log("pushVideoFrame pts jump back, curPts:" + std::to_string(pts) +
            ", prePts:" + std::to_string(videoPtsRecvPre_));
        av_frame_free(&frame);
        return;
    }
    if (++g_videoDiagCounter % kDiagPeriod == 0) {
        const int64_t now = wallMs();
        log("[DIAG_AVWALL][V] wallMs=" + std::to_string(now) + ", recvPts=" + std::to_string(pts) +
            ", dWall=" + std::to_string(now - pts));
    }
    vn::LockGuard v(videoMtx_);
    // stopSendThread() clears the flag under the same lock, so nothing is queued after it and the
    // drain loop of the video thread comes to an end.
    if (!started_ || !sendRunning_) {
        av_frame_free(&frame);
        return;
    }
    if (!firstVideoAcceptedSent_) {
        firstVideoAcceptedSent_ = true;
        onPusherEventRaw("", PUSHER_EVENT_VIDEO_FIRST_ACCEPTED, 0);
    }
    if (!videoDropDone_) {
        // A start-up stretch is cut off: frames less than DROP_VIDEO_MS after the first one are
        // dropped. With fromStart_ the limit is the frame's own stamp, so the first frame already
        // passes.
        if (normalVideoPtsFirst_ == 0)
            normalVideoPtsFirst_ = pts;
        // The time base is 1/1000. A recorder hands over only frames of its own run.
        const int64_t dropUntil = fromStart_ ? pts : normalVideoPtsFirst_ + DROP_VIDEO_MS;
        if (pts < dropUntil) {
            log("drop Video Manually pts: " + std::to_string(pts));
            av_frame_free(&frame);
            return;
        }
        videoDropDone_ = true;
    }
    auto record = std::make_shared<vn::ffmpeg::VnAVFrame>();
    record->frame = frame;
    // From here on the record frees the frame, so the paths below must not.
    record->ownership = 1;
    record->sourceIndex = sourceIndex;
    // 0 means that no frame has been queued yet. The first one sets the origin of the video time
    // line and, in the same step, the audio side's last active time.
    if (videoPtsFirst_ == 0) {
        vn::LockGuard a(audioMtx_);
        videoPtsFirst_ = pts;
        log("videoPtsFirst_=" + std::to_string(pts));
        lastMediaSteady_ = std::chrono::steady_clock::now();
        audioLastActiveTime_ = clock_.nowMs() + 1;
        firstVideoWallMs_ = wallMs();
    }
    vn::LockGuard a(audioMtx_);
    if (lastSourceIndex_ != 0 && lastSourceIndex_ != sourceIndex)
        log("Camera changed from=" + std::to_string(lastSourceIndex_) + " ,to=" + std::to_string(sourceIndex));
    if (videoPtsRecvPre_ > 0 && sourceIndex == lastSourceIndex_ && pts - videoPtsRecvPre_ > kRebuildJumpMs) {
        rebuildWindowStartMs_ = clock_.nowMs();
        log("[LEDGER_SYNC] REBUILD_FP video pts jump=" + std::to_string(pts - videoPtsRecvPre_) +
            "ms, avDelta fill suppressed for window");
    }
    lastSourceIndex_ = sourceIndex;
    videoPtsRecvPre_ = pts;
    videoLatencyMs_ = wallMs() - pts;
    // Queued stamps count from the first frame: with an origin of 5000, a frame of 5040 goes in as
    // 40. videoPtsRecvPre_ above keeps the producer's own stamp, which the order check compares.
    frame->pts -= videoPtsFirst_;
    // When the encoder falls behind, the oldest picture goes and the newest stays, so the delay is
    // bounded by the queue's length.
    if (videoFrames_.size() >= kVideoQueueBound) {
        videoFrames_.pop_front();
        ++videoDropCnt_;
        log("========Video dropped frame!" + std::to_string(videoDropCnt_));
    }
    videoFrames_.push_back(std::move(record));
    videoCv_.notify_one();
    ++recvVideoFrames_;
}

void VnSyncer::onPusherEvent(std::string url, PusherEvent_E event, int code)
{
    vn::LockGuard v(videoMtx_);
    vn::LockGuard a(audioMtx_);
    onPusherEventRaw(url, event, code);
}

// The caller holds the lock, and the callback runs under it, so a slow callback holds up the
// producers too. code gets through only with the two error events; with others the callback sees
// PUSHER_ERR_NONE.
void VnSyncer::onPusherEventRaw(std::string url, PusherEvent_E event, int code) VN_NO_THREAD_SAFETY_ANALYSIS
{
    PusherErrInfo_T err;
    if (event == PUSHER_EVENT_VIDEO_ERROR)
        err = PusherErrInfo_T{PUSHER_ERR_VIDEO_SEND, code};
    else if (event == PUSHER_EVENT_AUDIO_ERROR)
        err = PusherErrInfo_T{PUSHER_ERR_AUDIO_SEND, code};
    if (eventCallback_)
        eventCallback_(std::move(url), event, err);
}

void VnSyncer::notifyXrun()
{
    xrunPending_ = true;
    log("notifyXrun: xrun gap pending");
}

// Copies the callback under the lock and calls it after letting go, so the callback does not hold
// up the video side. The retire thread reports closed files this way.
void VnSyncer::notifyEventUnlocked(const std::string& url, PusherEvent_E event, PusherErrInfo_T err)
{
    EventCallback cb;
    {
        vn::LockGuard v(videoMtx_);
        cb = eventCallback_;
    }
    if (cb)
        cb(url, event, err);
}

// ---- Video send thread ----

void VnSyncer::videoSendThread()
{
    vnSetThreadName("[VnSyncer][videoSendThread]");
    tl_sendThreadOwner = this;
    // Frames queued before the thread ran are dropped; the start line comes after, so
    // that whatever is pushed once it is seen stays queued.
    {
        vn::LockGuard v(videoMtx_);
        videoFrames_.clear();
    }
    log("========Thread [videoSendThread] startded!");
    // A recording from its start opens its first file at once, so that its encoder is
    // ready when the first picture comes.
    if (fromStart_ && segmentDurationMs_ > 0 && !openFirstSegment())
        return;
    const AVRational timeBase{1, fps_};
    while (sendRunning_) {
        std::shared_ptr<vn::ffmpeg::VnAVFrame> frame;
        if (!takeVideoFrame(true, frame))
            break;
        const VideoStep step = sendVideoFrame(frame, timeBase);
        if (step == VideoStep::Skipped)
            continue;
        if (step == VideoStep::Stop)
            break;
        if (step == VideoStep::Quit)
            return;
        if (fatal_) {
            log("[FATAL] Encode loop terminated due to fatal error, stopping videoSendThread");
            break;
        }
        statusLineIfDue();
    }
    // Encodes what was queued before the stop, without waiting for more. After a fatal error it
    // does not run at all, and the queued frames are left to clearFrames().
    while (!fatal_) {
        std::shared_ptr<vn::ffmpeg::VnAVFrame> frame;
        if (!takeVideoFrame(false, frame))
            break;
        const VideoStep step = sendVideoFrame(frame, timeBase);
        if (step == VideoStep::Stop)
            break;
        if (step == VideoStep::Quit)
            return;
    }
    log("========Thread [videoSendThread] exited!");
}

// With wait it sleeps until there is a frame or a stop, and a stop wins even if frames are queued.
// Without wait it takes what is there and returns false on an empty queue, which ends the drain.
bool VnSyncer::takeVideoFrame(bool wait, std::shared_ptr<vn::ffmpeg::VnAVFrame>& frame)
{
    vn::UniqueLock v(videoMtx_);
    if (wait) {
        videoCv_.wait(v.native(),
                      [&]() VN_NO_THREAD_SAFETY_ANALYSIS { return !videoFrames_.empty() || !sendRunning_; });
        if (!sendRunning_)
            return false;
    } else if (videoFrames_.empty()) {
        return false;
    }
    frame = videoFrames_.front();
    videoFrames_.pop_front();
    return true;
}

VnSyncer::VideoStep VnSyncer::sendVideoFrame(std::shared_ptr<vn::ffmpeg::VnAVFrame>& frame, AVRational timeBase)
{
    // The answers are 0 for a picture ready in outVFrame_, 1 for one to skip, 2 for a fatal error
    // while a gap was filled and 3 for a picture that could not be made.
    const int r = prepareVideoFrame(frame, timeBase);
    if (r == 1)
        return VideoStep::Skipped;
    if (r == 2)
        return VideoStep::Stop;
    if (r == 3) {
        failVideoSend(lastSwsError_);
        return VideoStep::Quit;
    }
    // Comes before the encoding, so that a picture due in the next file is not written to the old
    // one.
    if (!segmentStep())
        return VideoStep::Quit;
    sendVFrame();
    videoFirstSent_ = true;
    return VideoStep::Sent;
}

// The picture cannot be produced: the outputs hear of it and the syncer turns fatal,
// instead of going on without video.
void VnSyncer::failVideoSend(int code)
{
    const int rc = code < 0 ? code : AVERROR(EINVAL);
    vn::LockGuard v(videoMtx_);
    for (const auto& [url, muxer] : senders_)
        onPusherEventRaw(url, PUSHER_EVENT_VIDEO_ERROR, rc);
    if (!fatal_.exchange(true))
        log("[FATAL] video picture could not be produced (ret=" + std::to_string(rc) + "), stopping videoSendThread");
}

void VnSyncer::statusLineIfDue()
{
    if (fatal_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (lastStatLogTime_ != std::chrono::steady_clock::time_point{} &&
        now - lastStatLogTime_ <= std::chrono::nanoseconds(4999999999LL))
        return;
    lastStatLogTime_ = now;
    int64_t vPts = 0;
    int64_t drop = 0;
    size_t queued = 0;
    {
        vn::LockGuard v(videoMtx_);
        vPts = videoPtsRecvPre_ - videoPtsFirst_;
        drop = videoDropCnt_;
        queued = videoFrames_.size();
    }
    int64_t aRecv = 0, aSent = 0, aDrop = 0, silenceMs = 0, aPts = 0, fifo = 0;
    {
        vn::LockGuard a(audioMtx_);
        aRecv = recvAudioFrames_;
        aSent = sentAudioFrames_;
        aDrop = audioDropCnt_;
        silenceMs = inSampleRate_ < 1 ? 0 : silenceSamplesCnt_ * 1000 / inSampleRate_;
        aPts = audioPtsFirst_ < 1 ? 0 : audioPtsOriginPre_ - audioPtsFirst_;
        fifo = audioFifo_ ? av_audio_fifo_size(audioFifo_) : 0;
    }
    log("[STAT-FRAMES] V:recv=" + std::to_string(recvVideoFrames_.load()) +
        " sent=" + std::to_string(sentVideoFrames_.load()) + " comp=" + std::to_string(videoCompensateCnt_) +
        " compSkip=" + std::to_string(videoCompSkipTotal_) + " drop=" + std::to_string(drop) +
        " dupSkip=" + std::to_string(videoDupPtsSkipCnt_) + " | A:recv=" + std::to_string(aRecv) +
        " sent=" + std::to_string(aSent) + " drop=" + std::to_string(aDrop) + " silence=" + std::to_string(silenceMs) +
        "ms | vPts=" + std::to_string(vPts) + " aPts=" + std::to_string(aPts) +
        " avDelta=" + std::to_string(vPts - aPts) + "ms | vQueue=" + std::to_string(queued) +
        " aFifo=" + std::to_string(fifo) + "samples");
}

// Gives the picture its tick, repeats the last picture over a gap, then makes the new one in
// outVFrame_. Until that last step outVFrame_ holds the previous picture and its absolute tick,
// which the choices below compare with.
int VnSyncer::prepareVideoFrame(std::shared_ptr<vn::ffmpeg::VnAVFrame>& frame, AVRational timeBase)
{
    if (!frame || !frame->frame)
        return 1;
    AVFrame* f = frame->frame;
    const int64_t raw = f->pts;
    // Rounds to the nearest tick: at 30 fps, 40 ms is 1.2 and becomes 1, 67 ms is 2.01 and becomes
    // 2.
    const int64_t own = av_rescale_q(f->pts, f->time_base, timeBase);
    int64_t p = own;
    f->time_base = timeBase;
    if (outVFrame_) {
        const int64_t d = outVFrame_->pts;
        // A picture a millisecond or two after the last one is that picture shown again (its
        // stamp only raised to keep the order): it has no slot of its own (a recording fills
        // a slot left empty). A picture displaced into the next slot does not displace the
        // ones after it: the next one whose slot it took is dropped instead, so that every
        // later picture keeps the slot of its own time, in a recording and a live stream alike.
        // Only a picture on the half tick itself (whole-ms stamps of a camera whose frames fall
        // between two ticks) goes on to the next slot, at most half a tick and its stamp's
        // rounding late, and keeps its picture.
        const bool halfTick = (d + 1) * 1000 - raw * fps_ <= 500 + kStampRoundingMs * fps_;
        // halfTick measures the way to the tick after d in thousandths of a tick. At 30 fps with d
        // = 2, a stamp of 83 is 3000 - 2490 = 510 away, which is within the limit once
        // kStampRoundingMs * 30 is at least 10. A stamp of 67 is 3000 - 2010 = 990 away, nearly a
        // whole tick.
        const bool chained = lastVideoDisplaced_ && !halfTick;
        // Example at 30 fps: the picture of 33 ms has tick 1, and one of 48 ms, 1.44 ticks, rounds
        // to 1 too. If 15 ms is more than kRepeatedPictureMs and the first was not displaced, the
        // second moves to tick 2.
        if (p == d && raw > lastRawVideoPts_ + kRepeatedPictureMs && !chained) {
            p = d + 1;
        } else if (videoFirstSent_ && raw > lastRawVideoPts_ && d - p == 1 && !chained) {
            p = d + 1;
            ++videoMicroSpliceCnt_;
        }
    }
    f->pts = p;
    lastRawVideoPts_ = raw;
    if (videoFirstSent_ && outVFrame_ && p <= outVFrame_->pts) {
        ++videoDupPtsSkipCnt_;
        return 1;
    }
    // Not reached for a skipped picture: an earlier displacement then still stands, and a further
    // picture for the taken tick is dropped too.
    lastVideoDisplaced_ = p != own;
    // Has to come before videoSwscale(), which overwrites outVFrame_: the gap is filled with the
    // picture still in there.
    compensateVideoGap(p);
    if (fatal_)
        return 2;
    if (!videoSwscale(frame)) {
        log("===videoSwscale failed");
        return 3;
    }
    return 0;
}

void VnSyncer::compensateVideoGap(int64_t thisPts)
{
    if (!videoCompensate_ || !videoFirstSent_ || !outVFrame_)
        return;
    // The number of empty ticks between the two pictures: after tick 10, a picture for 13 leaves a
    // gap of 2, filled by sending the old picture as 11 and 12.
    const int64_t gap = thisPts - outVFrame_->pts - 1;
    if (gap <= 0)
        return;
    size_t backlog = 0;
    {
        vn::LockGuard v(videoMtx_);
        backlog = videoFrames_.size();
    }
    // Before the picture that opens the next file the gap is filled whatever the load (up to
    // a second): the file it closes keeps pictures up to the cut, so the files joined have no
    // hole.
    const bool cut = segmentDurationMs_ > 0 && (thisPts - videoSegBasePts_) * 1000 / fps_ >= segmentDurationMs_;
    // Outside a cut both limits apply, because each repeat costs an encode: with three frames
    // waiting or three ticks missing, the gap stays and the time line passes over it.
    if ((backlog < 3 && gap < 3) || (cut && gap <= fps_)) {
        for (int64_t i = 0; i < gap && !fatal_; ++i) {
            ++outVFrame_->pts;
            ++videoCompensateCnt_;
            sendVFrame();
        }
        return;
    }
    videoCompSkipTotal_ += gap;
    if (lastCompLogPts_ == 0 || thisPts - lastCompLogPts_ >= fps_) {
        lastCompLogPts_ = thisPts;
        log("[COMP] encode overload: skip filling gap=" + std::to_string(gap) +
            " donePts=" + std::to_string(outVFrame_->pts) + " thisPts=" + std::to_string(thisPts) +
            " backlog=" + std::to_string(backlog) + " totalSkip=" + std::to_string(videoCompSkipTotal_) +
            " (timeline follows real pts, fps degrades)");
    }
}

// A buffer of outVFrame_'s own, width x height, in place of what it held.
bool VnSyncer::allocVFrame(int width, int height)
{
    if (!outVFrame_)
        outVFrame_ = av_frame_alloc();
    if (!outVFrame_) {
        lastSwsError_ = AVERROR(ENOMEM);
        return false;
    }
    av_frame_unref(outVFrame_);
    outVFrameOwnsBuffer_ = false;
    outVFrame_->format = AV_PIX_FMT_YUV420P;
    outVFrame_->width = width;
    outVFrame_->height = height;
    outVFrame_->pts = 0;
    // One block for all three planes, its size in ret. Alignment 1 makes each stride equal its
    // plane's width, which lets vnCopyI420Picture() copy a tightly packed input plane in one go.
    const int ret = av_image_alloc(outVFrame_->data, outVFrame_->linesize, width, height, AV_PIX_FMT_YUV420P, 1);
    if (ret < 0) {
        log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(ret).c_str(), "av_image_alloc",
                                       ret),
            ret);
        av_frame_free(&outVFrame_);
        lastSwsError_ = ret;
        return false;
    }
    // Reference counted: the encoder takes a reference to the picture instead of copying
    // it into a buffer of its own at every frame.
    outVFrame_->buf[0] =
        av_buffer_create(outVFrame_->data[0], static_cast<size_t>(ret), av_buffer_default_free, nullptr, 0);
    if (!outVFrame_->buf[0]) {
        // Without a buffer reference av_frame_free() does not know of the planes, so the block is
        // freed by hand first.
        av_freep(&outVFrame_->data[0]);
        av_frame_free(&outVFrame_);
        lastSwsError_ = AVERROR(ENOMEM);
        return false;
    }
    outVFrameOwnsBuffer_ = true;
    return true;
}

int64_t VnSyncer::senderQueuedPacketsForTest(const std::string& url)
{
    std::shared_ptr<VnMuxer> muxer;
    {
        vn::LockGuard v(videoMtx_);
        if (const auto it = senders_.find(url); it != senders_.end())
            muxer = it->second;
    }
    return muxer ? muxer->queueStats().queuedPackets : 0;
}

// outVFrame_ as a reference to `in`'s buffers and properties.
bool VnSyncer::referVFrame(const AVFrame* in)
{
    if (!outVFrame_)
        outVFrame_ = av_frame_alloc();
    if (!outVFrame_) {
        lastSwsError_ = AVERROR(ENOMEM);
        return false;
    }
    // The memory is the input's: the next picture that has to be copied or scaled must not be
    // written into it.
    outVFrameOwnsBuffer_ = false;
    if (const int ret = vnReferPicture(outVFrame_, in); ret < 0) {
        av_frame_free(&outVFrame_);
        lastSwsError_ = ret;
        return false;
    }
    return true;
}

bool VnSyncer::videoSwscale(std::shared_ptr<vn::ffmpeg::VnAVFrame> frame)
{
    // Puts the picture into outVFrame_ by the cheapest way that fits: a reference for a counted
    // frame of the right size and format, a plain copy for an uncounted one, scaling for the rest.
    // A failed step leaves its code in lastSwsError_ for failVideoSend().
    if (!frame || !frame->frame)
        return false;
    AVFrame* in = frame->frame;
    const int64_t start = av_gettime_relative();
    // The output keeps the size of its first picture.
    const int w = outVFrame_ ? outVFrame_->width : dstWidth_ < 1 ? in->width : dstWidth_;
    // A target below 1 means none was given. If the first picture was 1280x720 with no target, a
    // later 1920x1080 one is scaled down to 1280x720.
    const int h = outVFrame_ ? outVFrame_->height : dstHeight_ < 1 ? in->height : dstHeight_;
    const int64_t pts = in->pts;
    const bool sameSize = in->width == w && in->height == h && in->format == AV_PIX_FMT_YUV420P;
    if (sameSize && in->buf[0]) {
        // No copy: the encoder reads the input's own buffer. Its owner (the frame pool)
        // takes that memory back only when the last reference to it goes.
        if (!referVFrame(in))
            return false;
        outVFrame_->pts = pts;
        swsPerf_.record(av_gettime_relative() - start);
        return true;
    }
    // Written whole below: a buffer that is not outVFrame_'s alone (an input's, or one the
    // encoder still holds) is replaced, not copied first.
    if ((!outVFrame_ || !outVFrameOwnsBuffer_ || !av_frame_is_writable(outVFrame_)) && !allocVFrame(w, h))
        return false;
    if (sameSize) {
        const int ret = vnCopyI420Picture(outVFrame_, in);
        if (ret < 0) {
            lastSwsError_ = ret;
            return false;
        }
    } else {
        // Built for the frame's real pixel format: a producer of another layout is
        // converted, not read past its planes.
        if (!swsc_ || swsInWidth_ != in->width || swsInHeight_ != in->height || swsInFormat_ != in->format) {
            // Only the input side is compared, as the output keeps its size. On the first picture
            // the context is null, which sws_freeContext() accepts.
            sws_freeContext(swsc_);
            swsc_ =
                sws_getContext(in->width, in->height, static_cast<AVPixelFormat>(in->format), outVFrame_->width,
                               outVFrame_->height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
            if (!swsc_) {
                log(VnFFmpegLog::APIFatalError(__FILE__, __LINE__, "sws_getContext error", "sws_getContext", 0));
                swsInWidth_ = swsInHeight_ = 0;
                swsInFormat_ = -1;
                lastSwsError_ = AVERROR(EINVAL);
                return false;
            }
            swsInWidth_ = in->width;
            swsInHeight_ = in->height;
            swsInFormat_ = in->format;
            log("Video scale context created: " + std::to_string(in->width) + "x" + std::to_string(in->height) +
                " -> " + std::to_string(outVFrame_->width) + "x" + std::to_string(outVFrame_->height));
        }
        const int ret = sws_scale(swsc_, in->data, in->linesize, 0, in->height, outVFrame_->data, outVFrame_->linesize);
        if (ret <= 0) {
            lastSwsError_ = ret < 0 ? ret : AVERROR(EINVAL);
            return false;
        }
    }
    av_frame_copy_props(outVFrame_, in);
    outVFrame_->pts = pts;
    swsPerf_.record(av_gettime_relative() - start);
    return true;
}

void VnSyncer::sendVFrame()
{
    vn::UniqueLock v(videoMtx_);
    if (!encoder_ || senders_.empty())
        return;
    const int64_t absolute = outVFrame_->pts;
    // The file's own time line starts at 0: with a base of 300, tick 305 is encoded as 5. The
    // absolute tick is put back at the end, because prepareVideoFrame() and compensateVideoGap()
    // reckon with it.
    outVFrame_->pts = absolute - videoSegBasePts_;
    // The copies keep the encoder and the muxers alive while the lock is open, even if
    // removeSender() takes them out meanwhile. The lock is opened so that producers can queue
    // frames during the encode.
    std::shared_ptr<VnEncoder> encoder = encoder_;
    const auto senders = senders_;
    v.unlock();
    const int rc = encoder->encodeVideo(outVFrame_);
    v.lock();
    ++sentVideoFrames_;
    if (rc >= 0) {
        if (sentVideoFirstPts_ < 0)
            sentVideoFirstPts_ = absolute;
        sentVideoLastPts_ = std::max(sentVideoLastPts_, absolute);
    }
    std::vector<std::string> failed;
    // A failed encode hits all the outputs and ends the loop; a write error belongs to one muxer,
    // and that output alone is removed at the end.
    if (rc < 0) {
        for (const auto& [url, muxer] : senders)
            onPusherEventRaw(url, PUSHER_EVENT_VIDEO_ERROR, rc);
        if (!fatal_.exchange(true))
            log("[FATAL] encodeVideo failed (ret=" + std::to_string(rc) + "), stopping encode loop");
    } else {
        for (const auto& [url, muxer] : senders) {
            const int werr = muxer->takeVideoWriteError();
            if (werr < 0) {
                onPusherEventRaw(url, PUSHER_EVENT_VIDEO_ERROR, werr);
                failed.push_back(url);
            }
        }
    }
    const int64_t h = outVFrame_->pts;
    if (fps_ > 0) {
        // Where the picture ends in audio samples: tick 29 at 30 fps and 48000 Hz gives 30 * 1600
        // = 48000. Waiters on audioCv_ are woken because the value has moved.
        videoSentEndSample_ = av_rescale_q(absolute + 1, AVRational{1, fps_}, AVRational{1, outSampleRate_});
        audioCv_.notify_all();
    }
    for (const auto& [url, muxer] : senders) {
        // Each url reports about twice a second, counted from its first picture: at 30 fps, with h
        // starting at 0, nothing happens up to tick 14, and tick 15 reports 15 * 1000 / 30 = 500
        // ms.
        auto base = timeStartPts_.try_emplace(url, h).first->second;
        auto it = timeLastReportPts_.find(url);
        const int64_t last = it == timeLastReportPts_.end() ? 0 : it->second;
        if (last <= h - fps_ / 2) {
            if (timeCallback_)
                timeCallback_(url, static_cast<uint64_t>((h - base) * 1000 / fps_));
            timeLastReportPts_[url] = h;
        }
    }
    outVFrame_->pts = absolute;
    const int64_t n = segVideoFrames_++;
    if (n < 5) {
        log("[SEG-V#" + std::to_string(segIndex_) + "] frame#" + std::to_string(n + 1) +
            " encodedPts=" + std::to_string(h) + " (" + std::to_string(fps_ < 1 ? 0 : h * 1000 / fps_) + "ms)");
    }
    if (!failed.empty())
        removeFailedSenders(v, failed);
}

// Entered and left with videoLock held, but it is open while the muxers close. They leave the maps
// first, under the lock, so no further picture is sent to them.
void VnSyncer::removeFailedSenders(vn::UniqueLock& videoLock,
                                   const std::vector<std::string>& urls) VN_NO_THREAD_SAFETY_ANALYSIS
{
    std::vector<std::shared_ptr<VnMuxer>> removed;
    size_t remaining = 0;
    {
        vn::LockGuard a(audioMtx_);
        for (const auto& url : urls) {
            auto it = senders_.find(url);
            if (it == senders_.end())
                continue;
            if (encoder_)
                encoder_->detachMuxer(it->second);
            removed.push_back(it->second);
            senders_.erase(it);
            timeStartPts_.erase(url);
            timeLastReportPts_.erase(url);
        }
        remaining = senders_.size();
    }
    {
        // interruptMtx_ is taken with videoMtx_ still held, so code holding interruptMtx_ must not
        // ask for videoMtx_.
        vn::LockGuard i(interruptMtx_);
        for (const auto& url : urls)
            interruptTargets_.erase(url);
    }
    for (const auto& m : removed) {
        log("[SENDER] output write failed, removed url=" + vnLogUrl(m->outputName()) +
            ", remaining=" + std::to_string(remaining));
    }
    if (remaining == 0 && !fatal_.exchange(true))
        log("[FATAL] all outputs failed, stopping encode loop");
    videoLock.unlock();
    for (const auto& m : removed) {
        m->interruptIfRtmp();
        m->stop();
    }
    videoLock.lock();
}

// ---- Segment retirement ----

void VnSyncer::enqueueRetireJob(SegmentRetireJob job)
{
    {
        vn::LockGuard r(retireMtx_);
        // The thread is started by the first job, and again by the first one after
        // drainRetireQueue() has taken it away.
        if (!retireThread_) {
            retireStop_ = false;
            retireThread_ = std::make_unique<std::thread>(&VnSyncer::retireThread, this);
        }
        retireQueue_.push_back(std::move(job));
    }
    retireCv_.notify_one();
}

void VnSyncer::retireThread()
{
    while (true) {
        SegmentRetireJob job;
        {
            vn::UniqueLock r(retireMtx_);
            retireCv_.wait(r.native(),
                           [&]() VN_NO_THREAD_SAFETY_ANALYSIS { return !retireQueue_.empty() || retireStop_; });
            // The stop flag counts only when the queue is empty, so the files already handed over
            // are still closed, in their order.
            if (retireQueue_.empty())
                return;
            job = std::move(retireQueue_.front());
            retireQueue_.pop_front();
        }
        const int64_t t0 = av_gettime_relative();
        int flushed = 0;
        if (job.encoder) {
            // The encoder's last packets need the muxer attached; then it is detached, so that
            // nothing reaches it once stop() has closed the file.
            flushed = job.encoder->flushTail();
            if (job.muxer)
                job.encoder->detachMuxer(job.muxer);
        }
        int closed = 0;
        if (job.muxer) {
            {
                vn::LockGuard i(interruptMtx_);
                interruptTargets_.erase(job.url);
            }
            closed = job.muxer->stop();
            job.muxer.reset();
        }
        job.encoder.reset();
        log("[SEG-RETIRE] url=" + vnLogUrl(job.url) + " flushedVideoPkts=" + std::to_string(flushed) +
            " cost=" + std::to_string((av_gettime_relative() - t0) / 1000) + "ms");
        if (!job.url.empty()) {
            // The file is closed; a failed drain or trailer goes with the event.
            PusherErrInfo_T err;
            // The first failure wins: a drain error hides a later one from closing.
            if (flushed < 0)
                err = PusherErrInfo_T{PUSHER_ERR_VIDEO_SEND, flushed};
            else if (closed < 0)
                err = PusherErrInfo_T{PUSHER_ERR_VIDEO_SEND, closed};
            notifyEventUnlocked(job.url, PUSHER_EVENT_SEGMENT_CLOSED, err);
        }
    }
}

void VnSyncer::drainRetireQueue()
{
    std::unique_ptr<std::thread> thread;
    {
        vn::LockGuard r(retireMtx_);
        retireStop_ = true;
        // The thread is taken over under the lock but joined outside it, as it needs retireMtx_ to
        // empty the queue.
        thread = std::move(retireThread_);
    }
    retireCv_.notify_all();
    if (thread && thread->joinable())
        thread->join();
    vn::LockGuard r(retireMtx_);
    retireStop_ = false;
}

// ---- Stop and release ----

void VnSyncer::stop()
{
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        // A second call ends here, and clearing the flag under the locks makes addSender() refuse
        // an output that is still connecting.
        if (!started_)
            return;
        started_ = false;
    }
    log("VnSyncer::stop 1");
    // The threads end first, then the remaining outputs are closed, and only then release() frees
    // the frames and contexts they used.
    stopSendThread();
    stopFollowupWork();
    swsPerf_.logTotals();
    const auto ms = [this](int64_t samples) { return outSampleRate_ < 1 ? 0 : samples * 1000 / outSampleRate_; };
    int64_t vElapsed = 0;
    int64_t fifoRemain = 0;
    int64_t vSpan = 0;
    {
        vn::LockGuard v(videoMtx_);
        vElapsed = videoPtsRecvPre_ - videoPtsFirst_;
        // Both ends count, hence the + 1: ticks 0 to 299 at 30 fps are 300 * 1000 / 30 = 10000 ms.
        if (sentVideoFirstPts_ >= 0 && fps_ > 0)
            vSpan = (sentVideoLastPts_ - sentVideoFirstPts_ + 1) * 1000 / fps_;
    }
    {
        vn::LockGuard a(audioMtx_);
        fifoRemain = audioFifo_ ? ms(av_audio_fifo_size(audioFifo_)) : 0;
    }
    const int64_t sentV = sentVideoFrames_.load();
    const int64_t vFrm = fps_ < 1 ? 0 : sentV * 1000 / fps_;
    log("[LEDGER_FINAL] vElapsed=" + std::to_string(vElapsed) + "ms, aEnd=" + std::to_string(audioEndMs_) +
        "ms, real=" + std::to_string(audioRealMs_) + "ms, vFrm=" + std::to_string(vFrm) +
        "ms, fifoRemain=" + std::to_string(fifoRemain) + "ms, sentA=" + std::to_string(sentAudioFrames_) +
        ", sentV=" + std::to_string(sentV) + ", vInst=" + std::to_string(videoLatencyMs_) +
        "ms, aInst=" + std::to_string(audioInstLatencyMs_) + "ms, aIn=" + std::to_string(ms(audioInSamples_)) + "ms/" +
        std::to_string(audioInFrames_) + "f" + ", aOut=" + std::to_string(ms(audioOutSamples_)) +
        "ms, aInDup=" + std::to_string(audioInDupCnt_) + "cnt, aInOdd=" + std::to_string(audioInOddCnt_) + "cnt" +
        ", fifoWReal=" + std::to_string(ms(fifoWriteRealSamples_)) +
        "ms, fifoWSil=" + std::to_string(ms(fifoWriteSilenceSamples_)) +
        "ms, fifoDrain=" + std::to_string(fifoDrainMs_) + "ms" + ", fwdDrop=" + std::to_string(fwdDropMs_) + "ms/" +
        std::to_string(fwdDropCnt_) + "cnt" + ", realSmp=" + std::to_string(ms(realSamples_)) + "ms");
    // A stop from inside the video send thread leaves the objects that thread still
    // touches to the destructor or the next stop.
    if (!isOnSendThread()) {
        release();
#if defined(__GLIBC__)
        // The output's pictures and buffers, freed after its encoder closed, sit in the
        // allocator's free lists: their pages go back to the system with the output.
        malloc_trim(0);
#endif
    }
    log("VnSyncer::stop 2");
    int64_t dropCnt = 0;
    {
        vn::LockGuard v(videoMtx_);
        dropCnt = videoDropCnt_;
    }
    log("===recvVideoFrames_ count:" + std::to_string(recvVideoFrames_.load()));
    log("===sentVideoFrames_ count:" + std::to_string(sentV));
    log("===recvAudioFrames_ count:" + std::to_string(recvAudioFrames_));
    log("===sentAudioFrames_ count:" + std::to_string(sentAudioFrames_));
    log("===videoCompensateCnt_ count:" + std::to_string(videoCompensateCnt_));
    log("===videoDropCnt_ count:" + std::to_string(dropCnt));
    log("===videoDupPtsSkipCnt_ count:" + std::to_string(videoDupPtsSkipCnt_));
    log("===videoMicroSpliceCnt_ count:" + std::to_string(videoMicroSpliceCnt_));
    log("===audioDropCnt_ count:" + std::to_string(audioDropCnt_));
    log("===silenceSamplesCnt_ count:" + std::to_string(silenceSamplesCnt_) + " (" +
        std::to_string(inSampleRate_ < 1 ? 0 : silenceSamplesCnt_ * 1000 / inSampleRate_) + "ms)");
    log("===finalVideoDuration(rawPtsDiff):" + std::to_string(videoPtsFirst_ < 1 ? 0 : vElapsed) + "ms" +
        "  finalVideoDuration(sentFrames/fps):" + std::to_string(vFrm));
    log("===videoPtsFirst_:" + std::to_string(videoPtsFirst_) +
        "  videoPtsRecvPre_:" + std::to_string(videoPtsRecvPre_) + "  fps_:" + std::to_string(fps_));
    log("===DROP_VIDEO_MS:" + std::to_string(DROP_VIDEO_MS) + "ms  normalVideoPtsFirst_:" +
        std::to_string(normalVideoPtsFirst_) + "  videoDropDone_:" + std::to_string(videoDropDone_ ? 1 : 0));
    const int64_t aDur = ms(audioWriteNbSamples_);
    // The pictures' time line, not their count: a source slower than the output leaves gaps
    // between the pictures' times that the file plays all the same.
    log("===audioDuration:" + std::to_string(aDur) + "ms" + "  videoDuration:" + std::to_string(vSpan) + "ms" +
        "  avDiff(audio-video):" + std::to_string(aDur - vSpan) + "ms");
}

void VnSyncer::stopFollowupWork() VN_NO_THREAD_SAFETY_ANALYSIS
{
    {
        vn::LockGuard a(audioMtx_);
        retireTail();
    }
    if (!isOnSendThread())
        discardPreparedOutput();
    // Waits until the jobs queued so far are closed; the outputs collected next are those nobody
    // retired.
    drainRetireQueue();
    std::vector<std::shared_ptr<VnMuxer>> writers;
    std::shared_ptr<VnEncoder> encoder;
    {
        vn::LockGuard v(videoMtx_);
        vn::LockGuard a(audioMtx_);
        // Finds something when stop() ran with outputs still attached, since removeSender() takes
        // its own out of senders_ before it calls stop().
        for (auto& [url, w] : senders_)
            writers.push_back(w);
        senders_.clear();
        encoder = std::move(encoder_);
    }
    {
        vn::LockGuard i(interruptMtx_);
        for (const auto& w : writers)
            interruptTargets_.erase(w->outputName());
    }
    // An orphan output still gets the frames its encoder holds.
    if (encoder && !writers.empty() && !isOnSendThread())
        encoder->flushTail();
    for (const auto& w : writers) {
        if (encoder)
            encoder->detachMuxer(w);
        log("[SEGMENT] closing orphan output after stop, url=" + vnLogUrl(w->outputName()));
        w->stop();
    }
}

// Can run twice, as it does when the destructor follows stop(): each pointer is null afterwards.
// sws_freeContext() and av_audio_fifo_free() do not reset the pointer themselves, so that is done
// here. No send thread may still use these objects.
void VnSyncer::release()
{
    swr_free(&swrc_);
    sws_freeContext(swsc_);
    swsc_ = nullptr;
    swsInWidth_ = swsInHeight_ = 0;
    swsInFormat_ = -1;
    av_frame_free(&outVFrame_);
    av_frame_free(&outAFrame_);
    av_frame_free(&fifoReadFrame_);
    av_frame_free(&audioSendFrame_);
    clearFrames();
    av_audio_fifo_free(audioFifo_);
    audioFifo_ = nullptr;
    for (auto& buf : silenceBuf_)
        av_freep(&buf);
}

void VnSyncer::clearFrames() VN_NO_THREAD_SAFETY_ANALYSIS
{
    videoFrames_.clear();
    {
        // A producer may still be handing sound in.
        vn::LockGuard a(audioMtx_);
        // The pre-roll holds bare frames that must be freed one by one; the video records free
        // theirs when the queue is cleared.
        for (AVFrame*& f : preRoll_)
            av_frame_free(&f);
        preRoll_.clear();
    }
    if (audioFifo_)
        av_audio_fifo_reset(audioFifo_);
}

void VnSyncer::clearVideoFrames() VN_NO_THREAD_SAFETY_ANALYSIS
{
    videoFrames_.clear();
}

void VnSyncer::clearAudioFrames()
{
    if (audioFifo_)
        av_audio_fifo_reset(audioFifo_);
}

void VnSyncer::deinitAudioFifo()
{
    av_audio_fifo_free(audioFifo_);
    audioFifo_ = nullptr;
}

VnSyncer::Counters VnSyncer::counters()
{
    Counters c;
    // One hold of the lock covers the whole snapshot, so queue length, drop count and output count
    // belong to the same moment.
    vn::LockGuard v(videoMtx_);
    c.recvVideoFrames = recvVideoFrames_.load();
    c.sentVideoFrames = sentVideoFrames_.load();
    c.videoDropCnt = videoDropCnt_;
    c.videoCompensateCnt = videoCompensateCnt_;
    c.videoCompSkipTotal = videoCompSkipTotal_;
    c.videoDupPtsSkipCnt = videoDupPtsSkipCnt_;
    c.videoMicroSpliceCnt = videoMicroSpliceCnt_;
    c.queuedVideoFrames = videoFrames_.size();
    c.senders = senders_.size();
    c.started = started_;
    c.fatal = fatal_;
    c.dstWidth = dstWidth_;
    c.dstHeight = dstHeight_;
    c.segmentDurationMs = segmentDurationMs_;
    c.segBaseUrl = segBaseUrl_;
    c.segBasePath = segBasePath_;
    c.segExt = segExt_;
    c.segDirHead = segDirHead_;
    return c;
}
