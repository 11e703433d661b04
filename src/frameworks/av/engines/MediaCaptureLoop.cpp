// The network engine's capture thread: read, gate, decode, stamp, convert, deliver.
#include "AudioDelayFilter.h"
#include "FramePool.h"
#include "MediaCaptureImpl.h"
#include "VnCaptureProbes.h"
#include "VnEngineSupport.h"
#include "VnFFmpegHelper.h"
#include "VnMediaTool.h"
#include "VnThreadName.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

using Steady = std::chrono::steady_clock;

using vn_engine_text::format;
using vn_engine_text::str;

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
}

}  // namespace

void MediaCaptureImpl::captureLoop()
{
    vnSetThreadName("[AV][media capture]");
    printLog("[Thread] MediaCaptureImpl captureLoop started", 0);
    setInterruptTime(hooks_.readTimeoutUs);
    AVPacket* packet = av_packet_alloc();
    const auto pause = [this](int ms) {
        // Short slices, so a stop is not held up by the pause.
        for (int waited = 0; waited < ms && running_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, ms - waited)));
    };
    while (running_ && packet) {
        openInterruptCheck(av_gettime());
        const int ret = av_read_frame(formatCtx_, packet);
        const Steady::time_point arrival = Steady::now();
        closeInterruptCheck();
        if (ret < 0) {
            av_packet_unref(packet);
            if (ret == AVERROR_EXIT) {
                if (!running_) {
                    printLog("AVERROR_EXIT, blocking function aborted", ret);
                    break;
                }
                // The demuxer's I/O context keeps the error; let the next read try again.
                if (formatCtx_->pb) {
                    formatCtx_->pb->error = 0;
                    formatCtx_->pb->eof_reached = 0;
                }
                ++consecutiveTimeouts_;
                if (consecutiveTimeouts_ < 2) {
                    printLog("av_read_frame timeout, retrying... (" + str(consecutiveTimeouts_) + "/2)", ret);
                } else {
                    printLog("[RIST-WATCHDOG] " + str(consecutiveTimeouts_) +
                                 " consecutive timeouts, triggering restart",
                             ret);
                    consecutiveTimeouts_ = 0;
                    std::lock_guard<std::mutex> lock(errorCbMutex_);
                    if (errorCb_)
                        errorCb_();
                }
                pause(100);
                continue;
            }
            if (ret == AVERROR_EOF) {
                printLog("End of stream reached", ret);
                break;
            }
            if (ret == AVERROR(EIO)) {
                printLog("I/O error. Stream might be disconnected", ret);
                break;
            }
            pause(1);
            continue;
        }
        consecutiveTimeouts_ = 0;
        const bool hasPts = packet->pts != AV_NOPTS_VALUE;
        const bool corrupt = packet->flags & AV_PKT_FLAG_CORRUPT;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (packet->stream_index == videoStreamIndex_) {
            flow_.recordVideoPktArrival(hasPts, packet->pts, arrival);
            if (!firstVideoPktLogged_) {
                firstVideoPktLogged_ = true;
                printLog(format("[RIST-FIRST] firstVideoPkt sinceStart=%lldms | key=%d | size=%d | bufferMs=%s",
                                (long long)msSinceRistStart(), key ? 1 : 0, packet->size, ristBuffer_.c_str()),
                         0);
            }
            flow_.videoPacketLedger(hasPts, packet->pts, packet->dts, corrupt, packet->flags, packet->size);
            if (!firstKeySeen_) {
                if (!key) {
                    av_packet_unref(packet);
                    continue;
                }
                firstKeySeen_ = true;
                logFirstPacket("VIDEO", packet->pts, videoStream_);
                if (!firstKeyPktLogged_) {
                    firstKeyPktLogged_ = true;
                    printLog(format("[RIST-FIRST] firstKeyPkt sinceStart=%lldms | size=%d | bufferMs=%s",
                                    (long long)msSinceRistStart(), packet->size, ristBuffer_.c_str()),
                             0);
                }
                printLog("Received first key frame, start decoding", 0);
            }
            if (corrupt) {
                const uint64_t total = flow_.countCorruptPacket();
                const int64_t sinceFirst = flow_.markCorruptAndGetSinceFirstMs();
                if (admitLog(corruptPktLog_, "[RIST-CORRUPT] pkt"))
                    printLog(format("[RIST-CORRUPT] pkt type=%s | size=%d | pts=%lld | corruptPktTotal=%llu | "
                                    "sinceFirstCorrupt=%lldms | action=%s",
                                    key ? "I(byKeyFlag)" : "P/B(byKeyFlag)", packet->size, (long long)packet->pts,
                                    (unsigned long long)total, (long long)sinceFirst, "passThrough"),
                             0);
            }
            processVideoPacket(packet);
        } else if (audioStreamIndex_ >= 0 && packet->stream_index == audioStreamIndex_) {
            flow_.audioPacketLedger(hasPts, packet->pts, packet->dts, corrupt, packet->flags, packet->size);
            if (!audioMuted_)
                processAudioPacket(packet);
        }
        av_packet_unref(packet);
        flow_.logRistFps();
        flow_.logRistArrival();
    }
    av_packet_free(&packet);
    printLog("[Thread] MediaCaptureImpl captureLoop stopped", 0);
}

bool MediaCaptureImpl::admitLog(VnLogWindow& window, const char* tag)
{
    uint64_t heldBack = 0;
    int64_t spanMs = 0;
    const bool admitted = window.admit(steadyMs(), heldBack, spanMs);
    if (heldBack > 0)
        printLog(format("%s: %llu similar lines not logged in the last %lld s", tag, (unsigned long long)heldBack,
                        (long long)(spanMs / 1000)),
                 0);
    return admitted;
}

void MediaCaptureImpl::processVideoPacket(AVPacket* packet)
{
    if (rebuildRequested_) {
        rebuildRequested_ = false;
        AVCodecContext* oldDecoder = videoDecoder_;
        SwsContext* oldSws = sws_;
        videoDecoder_ = nullptr;
        sws_ = nullptr;
        if (initVideoDecoder()) {
            avcodec_free_context(&oldDecoder);
            if (oldSws)
                sws_freeContext(oldSws);
            firstKeySeen_ = false;
            printLog("[FIX_DEC_REBUILD] video decoder rebuilt after OOO burst, waiting key frame", 0);
            return;
        }
        avcodec_free_context(&videoDecoder_);
        if (sws_)
            sws_freeContext(sws_);
        videoDecoder_ = oldDecoder;
        sws_ = oldSws;
        printLog("[FIX_DEC_REBUILD] initVideoDecoder FAILED, rolled back to old decoder", 0);
    }
    const auto t0 = Steady::now();
    int ret = avcodec_send_packet(videoDecoder_, packet);
    if (ret < 0) {
        if (admitLog(sendFailLog_, "video avcodec_send_packet failed"))
            printLog("video avcodec_send_packet failed: " + VnFFmpegHelper::err2str(ret), ret);
        return;
    }
    AVFrame* frame = av_frame_alloc();
    while (frame && running_) {
        ret = avcodec_receive_frame(videoDecoder_, frame);
        if (ret == AVERROR(EAGAIN))
            break;
        if (ret < 0) {
            if (ret != AVERROR_EOF && admitLog(receiveFailLog_, "video avcodec_receive_frame failed"))
                printLog("video avcodec_receive_frame failed: " + VnFFmpegHelper::err2str(ret), ret);
            break;
        }
        av::reportDecodeCost(std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - t0).count());

        const char* errType = nullptr;
        if (frame->decode_error_flags & FF_DECODE_ERROR_DECODE_SLICES)
            errType = "slice decode error";
        else if (frame->decode_error_flags)
            errType = "concealment active";
        else if (frame->flags & AV_FRAME_FLAG_CORRUPT)
            errType = "frame corrupt flag";
        if (errType) {
            const uint64_t total = flow_.countCorruptFrame();
            ++corruptVideoFrames_;
            const int64_t sinceFirst = flow_.markCorruptAndGetSinceFirstMs();
            if (admitLog(corruptFrameLog_, "[RIST-CORRUPT] frame")) {
                printLog(format("[RIST-CORRUPT] frame pictType=%c | errType=%s | decodeErrFlags=%d | frameFlags=%d | "
                                "pts=%lld | corruptFrameTotal=%llu | sinceFirstCorrupt=%lldms | outputFrameCnt=%d | "
                                "action=%s",
                                av_get_picture_type_char(frame->pict_type), errType, frame->decode_error_flags,
                                frame->flags, (long long)frame->pts, (unsigned long long)total, (long long)sinceFirst,
                                outputFrameCount_.load(), "renderAnyway"),
                         0);
                printLog(std::string("[FILTER-OFF] Video frame ") + errType +
                             ", render anyway, decode_error_flags: " + str(frame->decode_error_flags),
                         0);
            }
        }
        FramePoolManager* pools = FramePoolManager::instance();
        if (!pools) {
            av_frame_unref(frame);
            break;
        }
        const int64_t devicePts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
        const int64_t ts = pts_.stamp(devicePts == AV_NOPTS_VALUE ? 0 : devicePts, "video");
        if (highestDelivered_ >= 0 && __int128(ts) < __int128(highestDelivered_) - 500) {
            ++oooDropped_;
            const int64_t now = steadyMs();
            if (oooWindowStartMs_ < 0 || now - oooWindowStartMs_ >= 10001) {
                oooWindowStartMs_ = now;
                oooWindowLines_ = 0;
            }
            if (oooWindowLines_++ < 40) {
                printLog("[FIX_OOO_DROP] drop out-of-order video frame | pts=" + str(devicePts) +
                             " | behindMs=" + str(int64_t(uint64_t(highestDelivered_) - uint64_t(ts))) +
                             " | totalDrop=" + str(oooDropped_),
                         0);
            }
            av_frame_unref(frame);
            continue;
        }
        highestDelivered_ = std::max(highestDelivered_, ts);
        av::reportLatency(av::LatencyStage::Decoded, ts);
        AVFrame* out = convertVideoFrame(frame);
        if (!out) {
            printLog("convertVideoFrame failed, deviceIndex: " + str(deviceIndex_), 0);
            av_frame_unref(frame);
            continue;
        }
        av::reportLatency(av::LatencyStage::Converted, ts);
        out->pts = ts;
        out->time_base = AVRational{1, 1000};
        out->color_range = frame->color_range;
        out->color_primaries = frame->color_primaries;
        out->color_trc = frame->color_trc;
        out->colorspace = frame->colorspace;
        flow_.videoSourceLedger(ts, devicePts, pts_.bakeOffset("video"), frame->decode_error_flags, frame->flags);
        if (++flowVideoCount_ % 150 == 0)
            captureDelayLatch(ts);
        handleScreenshot(out);
        {
            std::lock_guard<std::mutex> lock(videoCbMutex_);
            if (videoCb_)
                videoCb_(out);
            else
                pools->returnFrame(deviceIndex_, out);
        }
        if (!firstDecodedLogged_) {
            firstDecodedLogged_ = true;
            printLog(format("[RIST-FIRST] firstDecodedFrame sinceStart=%lldms | pictType=%c | bufferMs=%s | setFps=%d",
                            (long long)msSinceRistStart(), av_get_picture_type_char(frame->pict_type),
                            ristBuffer_.c_str(), requestedFps_),
                     0);
        }
        ++videoFrames_;
        ++outputFrameCount_;
        flow_.countDeliveredFrame();
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

void MediaCaptureImpl::captureDelayLatch(int64_t timestamp)
{
    const int64_t now = VnNetPtsMapper::systemNowMs();
    const int64_t delay = int64_t(uint64_t(now) - uint64_t(timestamp));
    printLog("[FLOW-NET-V] captureDelay=" + str(delay) + "ms | pts=" + str(timestamp) + " | wallClock=" + str(now) +
                 " | frameN=" + std::to_string(flowVideoCount_),
             0);
    int64_t floor = delay;
    int64_t rise = 0;
    const bool empty = latchFill_ == 0;
    for (int i = 0; i < latchFill_; ++i)
        floor = std::min(floor, latchRing_[size_t(i)]);
    if (delay >= -1000) {
        latchRing_[size_t(latchIndex_)] = delay;
        latchIndex_ = (latchIndex_ + 1) % int(latchRing_.size());
        latchFill_ = std::min(latchFill_ + 1, int(latchRing_.size()));
    }
    if (empty) {
        ++latchNormal_;
        latchStreak_ = 0;
    } else {
        rise = int64_t(uint64_t(delay) - uint64_t(floor));
        if (rise <= 50) {
            ++latchNormal_;
            latchStreak_ = 0;
        } else if (rise <= 100) {
            ++latchSub_;
            latchStreak_ = 0;
        } else {
            ++latchHigh_;
            if (latchFill_ < 6) {
                ++latchWarmup_;
                latchStreak_ = 0;
            } else {
                const bool second = latchStreak_ >= 1;
                ++latchStreak_;
                if (second) {
                    const int64_t nowSteady = steadyMs();
                    if (lastRebuildMs_ != 0 && nowSteady - lastRebuildMs_ < 30000) {
                        ++latchCooldown_;
                    } else {
                        lastRebuildMs_ = nowSteady;
                        latchStreak_ = 0;
                        ++latchRebuilds_;
                        rebuildRequested_ = true;
                        printLog("[FIX_DEC_REBUILD] sustained captureDelay rise (delay=" + str(delay) +
                                     "ms, floor=" + str(floor) + "ms, rise=" + str(rise) +
                                     "ms, streak=2 samples), decoder rebuild requested",
                                 0);
                    }
                }
            }
        }
    }
    if (++latchTrace_ % 12 == 0) {
        printLog("[DEC_LATCH_TRACE] normal=" + std::to_string(latchNormal_) + " | sub(rise 50-100]=" +
                     std::to_string(latchSub_) + " | high(rise>100)=" + std::to_string(latchHigh_) + " | rebuilds=" +
                     std::to_string(latchRebuilds_) + " | cooldownSkip=" + std::to_string(latchCooldown_) +
                     " | warmupSkip=" + std::to_string(latchWarmup_) + " | floor=" + str(floor) +
                     " | lastRise=" + str(rise) + " | dev=" + std::to_string(deviceIndex_),
                 0);
    }
}

AVFrame* MediaCaptureImpl::convertVideoFrame(AVFrame* frame)
{
    FramePoolManager* pools = FramePoolManager::instance();
    if (!pools) {
        printLog("FramePoolMgr nullptr", 0);
        return nullptr;
    }
    // A picture whose size changed mid-stream would not fit the pool frame's rows.
    if (frame->width != requestedWidth_ || frame->height != requestedHeight_)
        return nullptr;
    AVFrame* dst = pools->getFrame(deviceIndex_, requestedWidth_, requestedHeight_);
    if (!dst) {
        printLog("dstFrame nullptr", 0);
        return nullptr;
    }
    if (!sws_) {
        if (frame->format != AV_PIX_FMT_YUV420P || av_frame_copy(dst, frame) < 0) {
            pools->returnFrame(deviceIndex_, dst);
            return nullptr;
        }
        return dst;
    }
    const int rows = sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst->data, dst->linesize);
    if (rows < 1) {
        printLog("sws_scale failed", 0);
        pools->returnFrame(deviceIndex_, dst);
        return nullptr;
    }
    return dst;
}

void MediaCaptureImpl::logFirstPacket(const char* kind, int64_t pts, const AVStream* stream)
{
    const int64_t firstPts = streamPtsMs(pts, stream);
    const int64_t now = VnNetPtsMapper::systemNowMs();
    printLog(std::string("[FIRST-FRAME-") + kind + "] | firstPts: " + str(firstPts) + "ms | systemTime: " + str(now) +
                 "ms | diff: " + str(now - firstPts) + "ms",
             0);
}

void MediaCaptureImpl::processAudioPacket(AVPacket* packet)
{
    if (audioDiscarded_ < kAudioDiscardPackets) {
        ++audioDiscarded_;
        return;
    }
    if (!firstAudioPktLogged_) {
        firstAudioPktLogged_ = true;
        logFirstPacket("AUDIO", packet->pts, audioStream_);
    }
    int ret = avcodec_send_packet(audioDecoder_, packet);
    if (ret < 0) {
        printLog("audio avcodec_send_packet failed: " + VnFFmpegHelper::err2str(ret), ret);
        return;
    }
    while (true) {
        AVFrame* frame = av_frame_alloc();
        if (!frame)
            return;
        ret = avcodec_receive_frame(audioDecoder_, frame);
        if (ret < 0) {
            if (ret != AVERROR(EAGAIN))
                printLog("audio avcodec_receive_frame failed: " + VnFFmpegHelper::err2str(ret), ret);
            av_frame_free(&frame);
            return;
        }
        if (!running_) {
            av_frame_free(&frame);
            return;
        }
        if (!firstAudioFrameLogged_) {
            firstAudioFrameLogged_ = true;
            printLog("[PTS-FIX] Device PTS treated as milliseconds | rawPts: " + str(frame->pts) + " | originalPts: " +
                         str(frame->pts) + "ms | stream_time_base: " + str(audioStream_->time_base.num) + "/" +
                         str(audioStream_->time_base.den) + " | actual_time_base: 1/1000",
                     0);
        }
        const int64_t devicePts = frame->pts != AV_NOPTS_VALUE ? frame->pts : 0;
        const int64_t ts = pts_.stamp(devicePts, "audio");
        frame->pts = ts;
        frame->time_base = AVRational{1, 1000};
        flow_.audioSourceLedger(ts, frame->nb_samples, frame->sample_rate);
        if (++flowAudioCount_ % 250 == 0) {
            const int64_t now = VnNetPtsMapper::systemNowMs();
            printLog("[FLOW-NET-A] captureDelay=" + str(int64_t(uint64_t(now) - uint64_t(ts))) + "ms | pts=" + str(ts) +
                         " | wallClock=" + str(now) + " | frameN=" + std::to_string(flowAudioCount_),
                     0);
        }
        AVFrame* delayed = audioDelayHandle(frame);
        if (!delayed)
            continue;
        AVFrame* resampled = resampleAudioFrame(delayed);
        if (!resampled) {
            printLog("resampledFrame is null", 0);
            av_frame_free(&delayed);
            continue;
        }
        resampled->pts = delayed->pts;
        resampled->time_base = delayed->time_base;
        {
            std::lock_guard<std::mutex> lock(audioCbMutex_);
            if (audioCb_)
                audioCb_(resampled);
        }
        av_freep(&resampled->data[0]);
        av_frame_free(&resampled);
        av_frame_free(&delayed);
        ++audioFrames_;
    }
}

AVFrame* MediaCaptureImpl::audioDelayHandle(AVFrame* frame)
{
    std::lock_guard<std::mutex> lock(delayMutex_);
    if (!delayFilter_)
        return frame;
    return delayFilter_->handle(frame);
}

AVFrame* MediaCaptureImpl::resampleAudioFrame(AVFrame* frame)
{
    std::lock_guard<std::mutex> lock(swrMutex_);
    if (!frame || frame->sample_rate <= 0 || frame->ch_layout.nb_channels < 1)
        return nullptr;
    if (!swr_ || frame->sample_rate != swrInRate_ || frame->format != swrInFormat_ ||
        frame->ch_layout.nb_channels != swrInChannels_) {
        if (!initAudioSwrContextLocked(frame->sample_rate, frame->format, frame->ch_layout.nb_channels, outSampleRate_,
                                       outSampleFormat_, outChannels_))
            return nullptr;
        printLog("Audio resampler set up from the decoded audio: " + str(frame->sample_rate) + "Hz, " +
                     str(frame->ch_layout.nb_channels) + " channels",
                 0);
    }
    const int samples = swr_get_out_samples(swr_, frame->nb_samples);
    if (samples < 1)
        return nullptr;
    AVFrame* out = createAudioFrame(outSampleRate_, outSampleFormat_, outChannels_, samples);
    if (!out)
        return nullptr;
    if (swr_convert_frame(swr_, out, frame) < 0) {
        av_freep(&out->data[0]);
        av_frame_free(&out);
        return nullptr;
    }
    return out;
}

void MediaCaptureImpl::handleScreenshot(AVFrame* frame)
{
    screenshot_.take(frame, shotCbMutex_, shotCb_,
                     [this](const std::string& message, int code) { printLog(message, code); });
}
