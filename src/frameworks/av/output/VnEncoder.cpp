/*
 * Turns raw frames into H.264 and AAC packets through FFmpeg and hands them to the attached
 * muxers. init opens the video encoder, then the audio one, with video settings that differ
 * between RTMP and file outputs. encodeVideo and encodeAudio send a frame, collect the packets
 * that are ready and pass them to dispatchPacket; flushTail belongs after the last frame, to fetch
 * what the encoders still hold. The muxer list and the flag for started video share muxerMtx_, so
 * muxers can come and go between packets. Closing the last video encoder of the process also gives
 * heap memory back.
 */
#include "VnEncoder.h"

#include "VnMuxer.h"
#include "VnOutputNames.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
}

namespace {

void log(const std::string& text, int code = 0)
{
    VnCommonTools::printLog(text, code);
}

// x264 preset of a file output by the smaller side of the picture.
const char* filePreset(int width, int height)
{
    // The smaller side gives portrait and landscape the same preset: 1920x1080 and 1080x1920 both
    // yield 1080 and "faster", while 1280x720 falls through to "slow".
    const int side = std::min(width, height);
    if (side >= 2160)
        return "veryfast";
    if (side >= 1440)
        return "fast";
    if (side >= 1080)
        return "faster";
    return "slow";
}

constexpr int kLeadHoleLines = 12;
// Slice threads of a file's encoder.
constexpr int kFileThreads = 8;
// Fixed when this source file is compiled, so a log line tells which build wrote it.
const char* const kBuild = __DATE__ "_" __TIME__;
// Shortest wall-clock span covered by one [ENC-RC] line, 10 s in microseconds.
constexpr int64_t kRcWindowUs = 10000000;

// Video encoders open in the process.
std::atomic<int> openVideoEncoders{0};

}  // namespace

// Walks /proc/self/smaps, where each mapping is a header line followed by "Name:" lines, and takes
// the huge-page advice off the private anonymous writable ranges that carry it. Returns how many
// ranges madvise accepted; where the block is not compiled in, the result is 0.
int VnEncoder::releaseHugePageAdvice()
{
    int cleared = 0;
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool anonymous = false;
    while (std::getline(smaps, line)) {
        const size_t space = line.find(' ');
        const std::string first = line.substr(0, space);
        // The first word of a header is an address range without a colon, that of a detail line
        // ends in one. The range is remembered until the VmFlags line of the same mapping comes
        // up.
        if (first.find(':') == std::string::npos) {
            // "start-end perms offset dev inode [path]": private writable memory of no file.
            const size_t dash = first.find('-');
            anonymous = false;
            if (dash == std::string::npos || space == std::string::npos)
                continue;
            // strtoull stops at the dash: "1000-3000" gives start 0x1000 and, parsed from behind
            // the dash, end 0x3000.
            start = std::strtoull(first.c_str(), nullptr, 16);
            end = std::strtoull(first.c_str() + dash + 1, nullptr, 16);
            anonymous = line.compare(space + 1, 4, "rw-p") == 0 && line.find(" 00:00 0") != std::string::npos;
        } else if (first == "VmFlags:" && anonymous && end > start && line.find(" hg") != std::string::npos) {
            // The "hg" flag marks a range advised for huge pages. A range that madvise refuses is
            // passed over and not counted.
            if (::madvise(reinterpret_cast<void*>(start), end - start, MADV_NOHUGEPAGE) == 0)
                ++cleared;
        }
    }
#endif
    return cleared;
}

// Called by the destructor that closes the last open video encoder. The advice comes off first, so
// the heap is trimmed when its ranges are no longer marked for huge pages.
void VnEncoder::giveBackMemory()
{
    const int cleared = releaseHugePageAdvice();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    log("[ENC-MEM] last video encoder closed: huge-page advice taken off " + std::to_string(cleared) +
        " heap ranges, freed pages given back");
}

VnEncoder::VnEncoder()
{
    // One packet per stream lives as long as the encoder and is refilled by each receive call, so
    // audio and video do not overwrite each other.
    videoPkt_ = av_packet_alloc();
    audioPkt_ = av_packet_alloc();
    log("VnEncoder()");
}

// Logs the totals, lets go of the muxers, then frees the codecs. Nothing is drained here: packets
// still inside the encoders are lost unless flushTail ran before.
VnEncoder::~VnEncoder()
{
    log("~VnEncoder()");
    // Sets the samples sent in against those that came out, at 1024 per packet: 100 packets are
    // logged as outSamples=102400.
    if (aInSamples_ > 0) {
        log("[ENC-AUDIT] name=" + logName_ + " inSamples=" + std::to_string(aInSamples_) +
            " outPkts=" + std::to_string(aOutPkts_) + " outSamples=" + std::to_string(aOutPkts_ * 1024) +
            " eagainRetry=" + std::to_string(aEagainRetry_) + " eagainSwallow=" + std::to_string(aEagainDrop_) +
            "cnt/" + std::to_string(aEagainDropSamples_) + "smp sendErr=" + std::to_string(aSendErr_));
    }
    videoPerf_.logTotals();
    audioPerf_.logTotals();
    {
        vn::LockGuard lock(muxerMtx_);
        muxers_.clear();
    }
    // Must be read before avcodec_free_context, which sets the pointer to null.
    const bool videoOpen = videoCtx_ && avcodec_is_open(videoCtx_);
    avcodec_free_context(&videoCtx_);
    avcodec_free_context(&audioCtx_);
    av_packet_free(&audioPkt_);
    av_packet_free(&videoPkt_);
    av_channel_layout_uninit(&chLayout_);
    // fetch_sub returns the count before the subtraction, so 1 means this was the last one. With
    // two open, the first to close sees 2 and leaves the memory alone.
    if (videoOpen && openVideoEncoders.fetch_sub(1) == 1)
        giveBackMemory();
}

void VnEncoder::reportError(int line, const char* api, int code)
{
    log(VnFFmpegLog::APIFatalError(__FILE__, line, VnCommonTools::ffmpegErr2str(code).c_str(), api, code), code);
}

// Expects a fresh object, since the codec contexts are allocated without freeing earlier ones. If
// only the audio part fails, the video encoder stays open until the destructor closes it.
bool VnEncoder::init(const VnEncoderParamContext& params, AVPushType type, const std::string& name)
{
    // Has to be set before initVideoCodec, which chooses between RTMP and file settings by it.
    pushType_ = type;
    name_ = name;
    logName_ = vnLogUrl(name);
    fps_ = params.fps;
    videoPerf_.tag = logName_;
    audioPerf_.tag = logName_;
    if (!initVideoCodec(params))
        return false;
    // The layout must be ready before initAudioCodec, which copies it into the codec context.
    av_channel_layout_uninit(&chLayout_);
    av_channel_layout_default(&chLayout_, params.audioChannels);
    return initAudioCodec(params);
}

// Fills the context and an option dictionary, opens the encoder and logs the resulting settings.
bool VnEncoder::initVideoCodec(const VnEncoderParamContext& params)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    videoCtx_ = avcodec_alloc_context3(codec);
    if (!videoCtx_)
        return false;
    const bool rtmp = pushType_ == AV_PUSH_RTMP;
    AVCodecContext* ctx = videoCtx_;
    if (ctx->priv_data)
        av_opt_set(ctx->priv_data, "coder", "1", 0);
    ctx->width = params.width;
    ctx->height = params.height;
    // Places the parameter sets in the context's extradata, where a muxer can take them for the
    // container header.
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // One tick is one frame: at 30 fps, pts 90 lies 3 seconds in. With gop_size equal to fps,
    // keyframes are at most one second of pictures apart.
    ctx->time_base = AVRational{1, params.fps};
    ctx->framerate = AVRational{params.fps, 1};
    ctx->gop_size = params.fps;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;

    rcTotalBytes_ = rcTotalPkts_ = rcMaxPkt_ = 0;
    rcWinBytes_ = rcWinPkts_ = rcWinMaxPkt_ = 0;
    rcWinStartUs_ = av_gettime_relative();
    rcMaxrate_ = static_cast<uint64_t>(params.maxrate);
    rcFps_ = params.fps;
    // RTMP runs average bitrate: a crf would take precedence over the bitrate in x264.
    // Files run capped crf; a crf of 0 (lossless, refused by the profiles used) means
    // "not given".
    const int fileCrf = params.crf > 0 ? params.crf : kDefaultFileCrf;
    rcCrf_ = rtmp ? 0 : fileCrf;

    // avcodec_open2 takes out the options it recognises and leaves the others in the dictionary,
    // so it is freed after the call on success and on failure alike.
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "preset", rtmp ? "fast" : filePreset(params.width, params.height), 0);
    if (rtmp) {
        av_dict_set(&opts, "tune", "zerolatency", 0);
    } else {
        // A recording cut short (a crash, a kill) loses what the encoder holds back: the
        // lookahead and one picture per frame thread, over a second with the defaults, and
        // more when the pictures come slowly. No lookahead (and so no macroblock tree), and
        // threads that share each picture: nothing is held back.
        av_dict_set(&opts, "x264-params", "rc-lookahead=0:sync-lookahead=0", 0);
        av_dict_set(&opts, "mbtree", "0", 0);
        ctx->thread_count = kFileThreads;
        ctx->thread_type = FF_THREAD_SLICE;
    }
    av_dict_set(&opts, "profile", rtmp ? "main" : "high", 0);
    if (!rtmp)
        av_dict_set(&opts, "crf", std::to_string(fileCrf).c_str(), 0);
    // maxrate holds over a buffer of bufsize bits: 4000000 with a bufsize of 8000000 means two
    // seconds at the cap.
    av_dict_set(&opts, "maxrate", std::to_string(params.maxrate).c_str(), 0);
    // RTMP gets a target bitrate. Files get none, and their B-frames are switched off here so that
    // packets leave in display order; for RTMP the zerolatency tune does that.
    if (rtmp)
        av_dict_set(&opts, "b", std::to_string(params.bitrate).c_str(), 0);
    else
        ctx->max_b_frames = 0;
    av_dict_set(&opts, "bufsize", std::to_string(params.bufsize).c_str(), 0);

    // These fields label the stream for players and convert no pixels.
    ctx->color_trc = AVCOL_TRC_IEC61966_2_1;
    ctx->colorspace = static_cast<AVColorSpace>(params.colorSpace);
    ctx->color_range = static_cast<AVColorRange>(params.colorRange);
    // The two BT.601 matrices go with SMPTE 170M primaries; other values of colorSpace are
    // labelled BT.709.
    ctx->color_primaries = (params.colorSpace == AVCOL_SPC_BT470BG || params.colorSpace == AVCOL_SPC_SMPTE170M)
                               ? AVCOL_PRI_SMPTE170M
                               : AVCOL_PRI_BT709;
    log("Encoder color metadata: colorspace=" + std::to_string(ctx->colorspace) +
        ", range=" + std::to_string(ctx->color_range) + ", primaries=" + std::to_string(ctx->color_primaries) +
        ", trc=" + std::to_string(ctx->color_trc));

    const int ret = avcodec_open2(ctx, codec, &opts);
    av_dict_free(&opts);
    const std::string size =
        std::to_string(params.width) + "x" + std::to_string(params.height) + "@" + std::to_string(params.fps) + "fps";
    const std::string bv = rtmp ? std::to_string(params.bitrate) : std::string("none(crf)");
    if (ret < 0) {
        reportError(__LINE__, "avcodec_open2", ret);
        log("[ENC-PARAMS][FAIL] ret=" + std::to_string(ret) + " " + size +
                " crf=" + (rtmp ? std::string("none(abr)") : std::to_string(fileCrf)) +
                " maxrate=" + std::to_string(params.maxrate) + " bufsize=" + std::to_string(params.bufsize) +
                " bv=" + bv + " name=" + logName_ + " schema=2",
            ret);
        // Resets videoCtx_ to null, so encodeVideo answers EINVAL and the destructor does not
        // lower a count that was not raised.
        avcodec_free_context(&videoCtx_);
        return false;
    }
    // Raised only after a successful open; the destructor lowers it for a context that is open.
    openVideoEncoders.fetch_add(1);

    // Read back from the encoder rather than repeated from the request, so the log shows the value
    // in effect. "n/a" means the encoder has no such option.
    int64_t mbtree = 0;
    const std::string mbtreeText = (ctx->priv_data && av_opt_get_int(ctx->priv_data, "mbtree", 0, &mbtree) >= 0)
                                       ? std::to_string(mbtree)
                                       : std::string("n/a");
    // The x264 settings given past the wrapper's own options (the lookahead), as x264 got them.
    std::string x264Params = "none";
    // av_opt_get allocates the string it returns, so the text is copied and the buffer freed;
    // av_free accepts null.
    uint8_t* paramsText = nullptr;
    if (ctx->priv_data && av_opt_get(ctx->priv_data, "x264-params", 0, &paramsText) >= 0 && paramsText &&
        paramsText[0] != '\0')
        x264Params = reinterpret_cast<const char*>(paramsText);
    av_free(paramsText);
    const char* pixName = av_get_pix_fmt_name(ctx->pix_fmt);
    std::string rc;
    if (rtmp)
        rc = params.bitrate > 0 ? "abr" : "crf(x264-default)";
    else
        rc = params.maxrate > 0 ? "capped-crf" : "crf";
    const std::string preset =
        rtmp ? std::string("fast(rtmp)") : std::string(filePreset(ctx->width, ctx->height)) + "(file)";
    // Values taken from ctx are read after the open and include what the encoder changed, such as
    // has_b_frames; those taken from params are the request.
    log("[ENC-PARAMS] " + std::to_string(ctx->width) + "x" + std::to_string(ctx->height) + "@" +
        std::to_string(ctx->framerate.num) + "fps rc=" + rc + " preset=" + preset +
        " tune=" + (rtmp ? "zerolatency(rtmp)" : "none(file)") + " codec=" + (codec->name ? codec->name : "n/a") +
        " pix_fmt=" + (pixName ? pixName : "unknown") + " profile=" + std::to_string(ctx->profile) +
        " level=" + std::to_string(ctx->level) + " gop=" + std::to_string(ctx->gop_size) +
        " thread_count(ctx)=" + std::to_string(ctx->thread_count) +
        " thread_type(ctx)=" + std::to_string(ctx->thread_type) + " has_b_frames=" + std::to_string(ctx->has_b_frames) +
        " max_b_frames(ctx)=" + std::to_string(ctx->max_b_frames) +
        " crf=" + (rtmp ? std::string("none(abr)") : std::to_string(fileCrf)) +
        " maxrate=" + std::to_string(params.maxrate) + " bv=" + bv + " bufsize=" + std::to_string(params.bufsize) +
        " mbtree=" + mbtreeText + " x264_params=" + x264Params + " inRes=" + std::to_string(params.inWidth) + "x" +
        std::to_string(params.inHeight) + " segmentTime=" + std::to_string(params.segmentTime) +
        " colorSpace=" + std::to_string(params.colorSpace) + " colorRange=" + std::to_string(params.colorRange) +
        " name=" + logName_ + " build=" + kBuild + " schema=2");
    if (!rtmp) {
        // Above 0, the encoder reorders pictures and packets no longer come in display order,
        // which the A/V sync of recordings relies on. This warns but does not fail the open.
        if (ctx->has_b_frames > 0) {
            log("[ENC-PARAMS][WARN] 录制路径 has_b_frames=" + std::to_string(ctx->has_b_frames) +
                "，A/V 同步依赖 bframes=0，请检查 max_b_frames=0 与 tune 是否被改动");
        }
        if (params.maxrate == 0)
            log("[ENC-PARAMS][WARN] 录制路径 maxrate=0，capped CRF 失去天花板，复杂画面码率会无上限");
    }
    return true;
}

// Uses the channel layout that init prepared. The bitrate is chosen from the picture size, so
// changing the video size can change the audio bitrate too.
bool VnEncoder::initAudioCodec(const VnEncoderParamContext& params)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return false;
    audioCtx_ = avcodec_alloc_context3(codec);
    if (!audioCtx_)
        return false;
    AVCodecContext* ctx = audioCtx_;
    ctx->bit_rate = VnCommonTools::getAudioBitrate({params.width, params.height});
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ctx->sample_rate = sampleRate_;
    ctx->sample_fmt = static_cast<AVSampleFormat>(sampleFmt_);
    av_channel_layout_copy(&ctx->ch_layout, &chLayout_);
    // One tick is one sample: at 48000 Hz, pts 48000 is one second.
    ctx->time_base = AVRational{1, sampleRate_};
    const int ret = avcodec_open2(ctx, codec, nullptr);
    if (ret < 0) {
        reportError(__LINE__, "avcodec_open2", ret);
        return false;
    }
    log(std::string("[ENC-AUDIO-PARAMS] codec=") + (codec->name ? codec->name : "n/a") +
        " sampleRate=" + std::to_string(ctx->sample_rate) + " channels=" + std::to_string(ctx->ch_layout.nb_channels) +
        " bitrate=" + std::to_string(ctx->bit_rate) + " sampleFmt=" + std::to_string(ctx->sample_fmt) + " timeBase=1/" +
        std::to_string(ctx->time_base.den) + " name=" + logName_ + " schema=2");
    return true;
}

// Keeps rate statistics for file outputs. The window is closed by the first packet that arrives 10
// s or more after its start, so a line covers a longer span when pictures are rare.
void VnEncoder::countVideoPacket(int size)
{
    if (pushType_ != AV_PUSH_FILE)
        return;
    rcTotalBytes_ += size;
    ++rcTotalPkts_;
    rcMaxPkt_ = std::max<int64_t>(rcMaxPkt_, size);
    rcWinBytes_ += size;
    ++rcWinPkts_;
    rcWinMaxPkt_ = std::max<int64_t>(rcWinMaxPkt_, size);
    const int64_t now = av_gettime_relative();
    const int64_t elapsed = now - rcWinStartUs_;
    if (elapsed < kRcWindowUs)
        return;
    // Playing time of the window's packets: 300 packets at 30 fps are 10000 ms. A value well below
    // winWallMs means that pictures came slower than the nominal rate.
    const int64_t winMediaMs = rcFps_ < 1 ? 0 : rcWinPkts_ * 1000 / rcFps_;
    // For example, 5000000 bytes in 10000000 us give 4000 kbps; with a maxrate of 8000000 the cap
    // is 8000 kbps and the usage 50%.
    const int64_t avgKbps = rcWinBytes_ * 8 * 1000 / elapsed;  // bytes*8/1000 per second
    const int64_t capKbps = static_cast<int64_t>(rcMaxrate_ / 1000);
    // A maxrate below 1000 rounds to a cap of 0, for which the usage is reported as 0 instead of
    // dividing by zero.
    const int64_t usage = capKbps == 0 ? 0 : avgKbps * 100 / capKbps;
    log("[ENC-RC] winWallMs=" + std::to_string(elapsed / 1000) + " winMediaMs=" + std::to_string(winMediaMs) + " avg=" +
        std::to_string(avgKbps) + "kbps cap=" + std::to_string(capKbps) + "kbps capUsage=" + std::to_string(usage) +
        "% crf=" + std::to_string(rcCrf_) + " winPkts=" + std::to_string(rcWinPkts_) +
        " winMaxPkt=" + std::to_string(rcWinMaxPkt_) + " totalPkts=" + std::to_string(rcTotalPkts_) +
        " totalBytes=" + std::to_string(rcTotalBytes_) + " name=" + logName_ + " schema=2");
    rcWinBytes_ = rcWinPkts_ = rcWinMaxPkt_ = 0;
    rcWinStartUs_ = now;
}

// Sends one frame and dispatches the packets that are ready, possibly none. A null frame starts
// the encoder's drain. Returns 0 or a negative FFmpeg error; a frame dropped after a second EAGAIN
// still gives 0.
int VnEncoder::encodeVideo(AVFrame* frame)
{
    if (!videoCtx_)
        return AVERROR(EINVAL);
    av_packet_unref(videoPkt_);
    const int64_t start = av_gettime_relative();
    int64_t dispatchUs = 0;
    const AVPictureType savedType = frame ? frame->pict_type : AV_PICTURE_TYPE_NONE;
    // exchange clears the request as it reads it, so one request forces one keyframe. A null frame
    // leaves the request for the next real one.
    if (frame && forceKeyframe_.exchange(false))
        frame->pict_type = AV_PICTURE_TYPE_I;
    // Each exit after this point goes through finish, so the caller gets the frame back with its
    // own picture type.
    auto finish = [&](int rc) {
        if (frame)
            frame->pict_type = savedType;
        return rc;
    };

    int rc = avcodec_send_frame(videoCtx_, frame);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
        reportError(__LINE__, "avcodec_send_frame", rc);
        return finish(rc);
    }
    // EAGAIN means the encoder did not take the frame because its output must be read first. The
    // loop empties it, then sends the same frame again.
    bool resendPending = rc == AVERROR(EAGAIN);
    while (true) {
        rc = avcodec_receive_packet(videoCtx_, videoPkt_);
        if (rc == 0) {
            const int64_t t0 = av_gettime_relative();
            // The size is taken now because dispatchPacket unreferences the packet, which resets
            // it to 0.
            const int size = videoPkt_->size;
            dispatchPacket(videoPkt_, true);
            countVideoPacket(size);
            dispatchUs += av_gettime_relative() - t0;
            continue;
        }
        if (rc == AVERROR(EAGAIN)) {
            if (!resendPending)
                break;
            const int s = avcodec_send_frame(videoCtx_, frame);
            if (s == AVERROR(EAGAIN)) {
                log("[VnEncoder] video resend EAGAIN, frame dropped pts=" + std::to_string(frame ? frame->pts : -1) +
                        " name=" + logName_,
                    -35);
                break;
            }
            resendPending = false;
            // After a successful resend the loop goes on, to collect packets the resent frame may
            // have produced.
            if (s == 0 || s == AVERROR_EOF)
                continue;
            reportError(__LINE__, "avcodec_send_frame", s);
            return finish(s);
        }
        if (rc == AVERROR_EOF)
            break;
        reportError(__LINE__, "avcodec_receive_packet", rc);
        return finish(rc);
    }
    // Time spent handing packets to the muxers is taken off, so the figure reflects the encoder
    // alone.
    videoPerf_.record(av_gettime_relative() - start - dispatchUs);
    return finish(0);
}

// Follows the same send, drain and resend pattern as encodeVideo, with counters for the audit line
// of the destructor. The first 12 frames and packets are logged with their timestamps, which shows
// how the audio starts.
int VnEncoder::encodeAudio(AVFrame* frame)
{
    if (!audioCtx_)
        return AVERROR(EINVAL);
    av_packet_unref(audioPkt_);
    const int64_t start = av_gettime_relative();
    int64_t dispatchUs = 0;
    if (frame && leadHoleIn_ < kLeadHoleLines) {
        ++leadHoleIn_;
        log("[LEAD-HOLE] encIn#" + std::to_string(leadHoleIn_) + " framePts=" + std::to_string(frame->pts) +
            " name=" + logName_);
    }
    // Counted before the send, so samples of frames that are later dropped or refused are
    // included.
    if (frame)
        aInSamples_ += frame->nb_samples;
    int rc = avcodec_send_frame(audioCtx_, frame);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
        reportError(__LINE__, "avcodec_send_frame", rc);
        ++aSendErr_;
        return rc;
    }
    bool resendPending = false;
    if (rc == AVERROR(EAGAIN)) {
        log("[LEAD-HOLE] audio send_frame EAGAIN, drain then resend pts=" + std::to_string(frame ? frame->pts : -1));
        resendPending = true;
    }
    auto handlePacket = [&]() {
        ++aOutPkts_;
        if (leadHoleOut_ < kLeadHoleLines) {
            ++leadHoleOut_;
            log("[LEAD-HOLE] encOut#" + std::to_string(leadHoleOut_) + " pktPts=" + std::to_string(audioPkt_->pts) +
                " pktDts=" + std::to_string(audioPkt_->dts) + " dur=" + std::to_string(audioPkt_->duration));
        }
        const int64_t t0 = av_gettime_relative();
        dispatchPacket(audioPkt_, false);
        dispatchUs += av_gettime_relative() - t0;
    };
    while (true) {
        rc = avcodec_receive_packet(audioCtx_, audioPkt_);
        if (rc == 0) {
            handlePacket();
            continue;
        }
        if (rc == AVERROR_EOF)
            break;
        if (rc == AVERROR(EAGAIN)) {
            if (!resendPending)
                break;
            const int s = avcodec_send_frame(audioCtx_, frame);
            if (s == AVERROR(EAGAIN)) {
                log("[VnEncoder] audio resend EAGAIN, frame dropped pts=" + std::to_string(frame ? frame->pts : -1) +
                        " name=" + logName_,
                    -35);
                if (frame) {
                    ++aEagainDrop_;
                    aEagainDropSamples_ += frame->nb_samples;
                }
                break;
            }
            if (s < 0 && s != AVERROR_EOF) {
                reportError(__LINE__, "avcodec_send_frame", s);
                ++aSendErr_;
                return s;
            }
            // The resend worked. One packet is tried at once: if there is one, the outer loop
            // resumes with nothing pending; if not, the frame is inside the encoder and the call
            // ends normally.
            ++aEagainRetry_;
            const int r = avcodec_receive_packet(audioCtx_, audioPkt_);
            if (r == 0) {
                resendPending = false;
                handlePacket();
                continue;
            }
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                break;
            reportError(__LINE__, "avcodec_receive_packet", r);
            return r;
        }
        reportError(__LINE__, "avcodec_receive_packet", rc);
        return rc;
    }
    audioPerf_.record(av_gettime_relative() - start - dispatchUs);
    return 0;
}

// Hands one packet to each muxer of the current list and leaves the packet empty for reuse.
// pushPacket therefore has to keep its own reference or copy of what it needs later.
void VnEncoder::dispatchPacket(AVPacket* packet, bool isVideo)
{
    std::vector<std::shared_ptr<VnMuxer>> muxers;
    {
        vn::LockGuard lock(muxerMtx_);
        // The copy lets the pushes run without the lock, and its shared pointers keep the muxers
        // alive. A muxer detached meanwhile can still receive this packet.
        muxers = muxers_;
        // Set in the same locked section as the copy. A muxer attached around the first video
        // packet is therefore either in the copy or sees the flag and waits for a keyframe.
        if (isVideo)
            videoDispatched_ = true;
    }
    AVCodecContext* ctx = isVideo ? videoCtx_ : audioCtx_;
    const AVRational timeBase = ctx ? ctx->time_base : AVRational{1, 1};
    // Fills in a missing duration in ticks of the time base: one frame for video, one codec frame
    // of samples for audio, or 1024 if the codec gives no size.
    if (packet->duration < 1) {
        if (isVideo)
            packet->duration = 1;
        else
            packet->duration = (ctx && ctx->frame_size >= 1) ? ctx->frame_size : 1024;
    }
    for (const auto& muxer : muxers)
        muxer->pushPacket(packet, isVideo, timeBase);
    av_packet_unref(packet);
}

// Ends a stream by draining its encoder, adding each packet to counted. Returns the number of
// packets, or a negative error if the drain could not begin; an error while receiving ends the
// loop but keeps the count so far.
int VnEncoder::drainTail(AVCodecContext* ctx, AVPacket* packet, bool isVideo, int64_t& counted)
{
    // A null frame puts the encoder into draining, after which it takes no more frames.
    // AVERROR_EOF means draining had already begun and is accepted, so a repeated flush returns 0
    // packets.
    int rc = avcodec_send_frame(ctx, nullptr);
    if (rc < 0 && rc != AVERROR_EOF) {
        reportError(__LINE__, isVideo ? "avcodec_send_frame(video flush)" : "avcodec_send_frame(audio flush)", rc);
        return rc;
    }
    int packets = 0;
    while (true) {
        av_packet_unref(packet);
        rc = avcodec_receive_packet(ctx, packet);
        if (rc == AVERROR_EOF || rc == AVERROR(EAGAIN))
            break;
        if (rc < 0) {
            reportError(__LINE__,
                        isVideo ? "avcodec_receive_packet(video flush)" : "avcodec_receive_packet(audio flush)", rc);
            break;
        }
        dispatchPacket(packet, isVideo);
        ++counted;
        ++packets;
    }
    return packets;
}

// Call after the last encodeVideo and encodeAudio, while the muxers are still attached. Returns
// the number of video packets or the error of the video drain, in which case audio is not drained;
// the audio result is not reported.
int VnEncoder::flushTail()
{
    int videoPkts = 0;
    if (videoCtx_) {
        videoPkts = drainTail(videoCtx_, videoPkt_, true, rcTotalPkts_);
        if (videoPkts < 0)
            return videoPkts;
    }
    if (audioCtx_)
        drainTail(audioCtx_, audioPkt_, false, aOutPkts_);
    return videoPkts;
}

// Null and already attached muxers are ignored. A muxer that joins after video has started cannot
// decode from the middle of a GOP, so it is told to wait and a keyframe is requested.
void VnEncoder::attachMuxer(const std::shared_ptr<VnMuxer>& muxer)
{
    if (!muxer)
        return;
    bool late = false;
    {
        vn::LockGuard lock(muxerMtx_);
        if (std::find(muxers_.begin(), muxers_.end(), muxer) != muxers_.end())
            return;
        late = videoDispatched_;
        // Done before the muxer enters the list and under the lock, so no packet can reach it
        // before it knows that it must wait.
        if (late)
            muxer->setWaitKeyframe();
        muxers_.push_back(muxer);
    }
    if (late) {
        // Taken up by the next frame given to encodeVideo, so the newcomer need not wait for the
        // regular keyframe. Several late joins before that frame share one keyframe.
        forceKeyframe_ = true;
        log("[VnEncoder] late join, wait keyframe and force IDR, name=" + logName_ +
            " url=" + vnLogUrl(muxer->outputName()));
    }
}

// Removing a muxer that is not in the list does nothing. A dispatch already under way holds its
// own copy of the list and may still push to this muxer after the return.
void VnEncoder::detachMuxer(const std::shared_ptr<VnMuxer>& muxer)
{
    vn::LockGuard lock(muxerMtx_);
    muxers_.erase(std::remove(muxers_.begin(), muxers_.end(), muxer), muxers_.end());
}

// A snapshot: the number can be out of date as soon as the lock is released.
size_t VnEncoder::muxerCount()
{
    vn::LockGuard lock(muxerMtx_);
    return muxers_.size();
}
