/*
 * Copies, measures and saves AVFrames without keeping state between calls. PCMCopy and the i420New
 * family make frames whose data is one block at data[0], and PCMFree and i420Free release them
 * through one shared helper. CopyFramePointer uses these copies to duplicate a whole record. The
 * two level functions find the same peaks and differ in the scale of the result. Both file savers
 * end in writeFileReplacing, so a failed save leaves an earlier file at that path as it was.
 */
#include "VnMediaTool.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Frees a frame made with av_frame_alloc whose data[0] holds its own buffer.
void freeWithBuffer(AVFrame* frame)
{
    if (!frame)
        return;
    // av_frame_free only drops buffer references and these frames have none, so the block must be
    // freed first. A reference-counted frame must not come here, because its data[0] belongs to an
    // AVBuffer.
    if (frame->data[0])
        av_freep(&frame->data[0]);
    av_frame_free(&frame);
}

// Largest magnitude of the samples of channel `ch` (interleaved, `stride` per sample
// frame), in 64 bits so a full-scale negative sample is exact.
template <typename T> int64_t peak(const AVFrame* f, int ch, int stride)
{
    const T* s = reinterpret_cast<const T*>(f->data[0]);
    int64_t best = 0;
    for (int i = 0; i < f->nb_samples; ++i) {
        // With stride 2 and channel 1, sample frame 3 is element 7. Widening before the negation
        // is what lets -32768 become 32768.
        const int64_t v = static_cast<int64_t>(s[static_cast<ptrdiff_t>(i) * stride + ch]);
        best = std::max(best, v < 0 ? -v : v);
    }
    return best;
}

float peakFloat(const AVFrame* f, int ch, int stride)
{
    const float* s = reinterpret_cast<const float*>(f->data[0]);
    float best = 0;
    for (int i = 0; i < f->nb_samples; ++i)
        best = std::max(best, std::fabs(s[static_cast<ptrdiff_t>(i) * stride + ch]));
    return best;
}

// Channels per sample frame, and the index of the right channel (the left one for mono).
std::pair<int, int> layout(const AVFrame* f)
{
    // A frame without a channel count is read as stereo. Mono gives {1, 0}, so both sides report
    // the same samples; beyond two channels only the first two are measured.
    const int channels = f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 2;
    return {channels, channels >= 2 ? 1 : 0};
}

float toDb(double magnitude)
{
    // Zero is replaced by 1 so that silence gives 0 dB and not minus infinity; 32768 gives about
    // 90.3 dB.
    return 20.0f * std::log10(static_cast<float>(magnitude > 0 ? magnitude : 1.0));
}

int percent(double magnitude, double fullScale)
{
    return static_cast<int>(std::round(magnitude * 100.0 / fullScale));
}

}  // namespace

namespace vn {

FramePointer CopyFramePointer(const FramePointer& src)
{
    auto copy = std::make_shared<Frame>();
    copy->kind = src->kind;
    copy->pts = src->pts;
    copy->enabled = src->enabled;
    // Both copy functions return null on failure and the record is still returned, so a caller has
    // to check its frame.
    if (src->kind == Frame::AUDIO) {
        copy->frame = VnAudioConvert::PCMCopy(src->frame);
        // Set here and not taken from src, because PCMCopy allocates new samples.
        copy->ownsSamples = true;
        copy->levelLeft = src->levelLeft;
        copy->levelRight = src->levelRight;
    } else if (src->kind == Frame::VIDEO) {
        copy->frame = VnVideoConvert::i420Copy(src->frame);
    }
    return copy;
}

VnSrcMediaParamContext CreateDefaultMediaContext()
{
    VnSrcMediaParamContext c;
    // The struct starts with 0 in these fields, so -1 is written to tell an unset value from a
    // real zero.
    c.width = -1;
    c.height = -1;
    c.sampleRate = -1;
    c.channels = -1;
    c.channelLayout = -1;
    c.timeBase = AVRational{0, 1};
    c.sampleFormat = -1;
    return c;
}

std::pair<float, float> CalculateVolume(const AVFrame* frame)
{
    const auto [stride, right] = layout(frame);
    switch (frame->format) {
    case AV_SAMPLE_FMT_S16: {
        // Unsigned 16-bit magnitudes: -32768 counts as 32768.
        return {toDb(double(peak<int16_t>(frame, 0, stride))), toDb(double(peak<int16_t>(frame, right, stride)))};
    }
    case AV_SAMPLE_FMT_S32: {
        // Brings 32-bit peaks to the 16-bit scale so both formats give comparable levels: 2^30
        // becomes 0.5 * 32767, cut to 16383, about 84.3 dB. Peaks below about 65538 are cut to 0
        // and read as silence.
        auto scaled = [](int64_t m) { return std::trunc(static_cast<float>(m) * (1.0f / 2147483648.0f) * 32767.0f); };
        return {toDb(scaled(peak<int32_t>(frame, 0, stride))), toDb(scaled(peak<int32_t>(frame, right, stride)))};
    }
    // Float and planar formats end here, and the result looks the same as silence.
    default: qCritical() << "Input sample fmt unexpected"; return {0.0f, 0.0f};
    }
}

std::pair<int, int> CalculateLinerVolume(const AVFrame* frame)
{
    const auto [stride, right] = layout(frame);
    switch (frame->format) {
    case AV_SAMPLE_FMT_S16:
        // A peak of 32768 is 100.003 percent and rounds to 100.
        return {percent(double(peak<int16_t>(frame, 0, stride)), 32767.0),
                percent(double(peak<int16_t>(frame, right, stride)), 32767.0)};
    case AV_SAMPLE_FMT_S32:
        return {percent(double(peak<int32_t>(frame, 0, stride)), 2147483647.0),
                percent(double(peak<int32_t>(frame, right, stride)), 2147483647.0)};
    case AV_SAMPLE_FMT_FLT:
        // Float samples may lie beyond 1.0, so a peak of 1.5 reports 150.
        return {percent(peakFloat(frame, 0, stride), 1.0), percent(peakFloat(frame, right, stride), 1.0)};
    default: qCritical() << "Input sample fmt unexpected"; return {0, 0};
    }
}

int64_t CalculateAudioDataSize(const AVFrame* frame)
{
    // The first factor is widened so the product is formed in 64 bits. 1024 stereo 16-bit sample
    // frames give 1024 * 2 * 2 = 4096 bytes.
    return static_cast<int64_t>(frame->nb_samples) * frame->ch_layout.nb_channels *
           av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
}

}  // namespace vn

// --- VnAudioConvert ---------------------------------------------------------------------

AVFrame* VnAudioConvert::PCMCopy(AVFrame* src)
{
    if (!src)
        return nullptr;
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    if (av_channel_layout_copy(&f->ch_layout, &src->ch_layout) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    f->nb_samples = src->nb_samples;
    f->format = src->format;
    f->time_base = src->time_base;
    f->pts = src->pts;
    f->sample_rate = src->sample_rate;
    const int channels = src->ch_layout.nb_channels;
    // Alignment 1 adds no padding, so for packed samples the block is exactly as long as the
    // memcpy below. On failure there is no sample block yet, and av_frame_free is enough.
    if (av_samples_alloc(f->data, f->linesize, channels, src->nb_samples, static_cast<AVSampleFormat>(src->format), 1) <
        0) {
        av_frame_free(&f);
        return nullptr;
    }
    std::memcpy(f->data[0], src->data[0], static_cast<size_t>(vn::CalculateAudioDataSize(src)));
    return f;
}

int VnAudioConvert::GetAudioFrameDataSize(const AVFrame* frame)
{
    return frame ? static_cast<int>(vn::CalculateAudioDataSize(frame)) : 0;
}

void VnAudioConvert::PCMFree(AVFrame* frame)
{
    freeWithBuffer(frame);
}

// --- VnVideoConvert ---------------------------------------------------------------------

AVFrame* VnVideoConvert::i420New(int width, int height, int format)
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->width = width;
    f->height = height;
    f->format = format;
    // Works for any pixel format FFmpeg can lay out, with unpadded rows: 1920x1080 YUV420P gets
    // line sizes 1920, 960 and 960 in 3110400 bytes. The pixels are not initialised.
    if (av_image_alloc(f->data, f->linesize, width, height, static_cast<AVPixelFormat>(format), 1) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    return f;
}

AVFrame* VnVideoConvert::i420New(AVFrame* like)
{
    return like ? i420New(like->width, like->height, like->format) : nullptr;
}

AVFrame* VnVideoConvert::i420Copy(AVFrame* src)
{
    if (!src)
        return nullptr;
    AVFrame* f = i420New(src);
    if (!f)
        return nullptr;
    // av_frame_copy moves pixels only, so the timing is set by hand. Other properties, such as the
    // sample aspect ratio, stay at their defaults, and saveI420ToImage then treats the copy as
    // having square pixels.
    f->time_base = src->time_base;
    f->pts = src->pts;
    if (av_frame_copy(f, src) < 0) {
        i420Free(f);
        return nullptr;
    }
    return f;
}

int VnVideoConvert::i420Copy(AVFrame* dst, AVFrame* src, bool copyData)
{
    if (!dst || !src)
        return -1;
    dst->width = src->width;
    dst->height = src->height;
    dst->format = src->format;
    dst->time_base = src->time_base;
    dst->pts = src->pts;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        dst->linesize[i] = src->linesize[0] > 0 ? src->linesize[i] : -src->linesize[i];
    // With copyData false only the description changes and dst's planes are not written.
    return copyData ? av_frame_copy(dst, src) : 0;
}

void VnVideoConvert::i420Free(AVFrame* frame)
{
    freeWithBuffer(frame);
}

int VnVideoConvert::saveI420ToImage(AVFrame* frame, const std::string& path)
{
    if (!frame || path.empty())
        return -1;
    std::string ext;
    if (const size_t dot = path.find_last_of('.'); dot != std::string::npos) {
        ext = path.substr(dot + 1);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    // Any other ending, or none, selects PNG: shot.JPG becomes a JPEG, while shot.bmp holds PNG
    // data under that name.
    const bool jpeg = ext == "jpg" || ext == "jpeg";
    const AVCodecID id = jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG;
    const AVPixelFormat pix = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_RGB24;

    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        return -2;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(codec),
                                                                   [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!ctx)
        return -3;
    ctx->width = frame->width;
    ctx->height = frame->height;
    // The encoder needs a valid time base to open; for a single image its value does not matter.
    ctx->time_base = AVRational{1, 1};
    ctx->pix_fmt = pix;
    // The PNG's pHYs: the frame's pixel shape, square when the frame gives none.
    const AVRational sar = frame->sample_aspect_ratio;
    ctx->sample_aspect_ratio = sar.num > 0 && sar.den > 0 ? sar : AVRational{1, 1};
    if (jpeg) {
        // Lower quantisers keep more detail, so this range bounds the JPEG loss.
        ctx->qmin = 2;
        ctx->qmax = 5;
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return -4;
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> out(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (!out)
        return -5;
    out->format = pix;
    out->width = frame->width;
    out->height = frame->height;
    // Needs the format and size set above. This buffer is reference-counted, so av_frame_free
    // alone releases it.
    if (av_frame_get_buffer(out.get(), 32) < 0)
        return -6;
    // The size stays the same; only the pixel format is converted.
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     frame->width, frame->height, pix, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return -7;
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    sws_freeContext(sws);
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!pkt)
        return -8;
    // Both codecs code each picture on its own, so one frame yields its packet without a flush.
    if (avcodec_send_frame(ctx.get(), out.get()) < 0)
        return -9;
    if (avcodec_receive_packet(ctx.get(), pkt.get()) < 0)
        return -10;
    const auto size = static_cast<size_t>(pkt->size);
    if (!writeFileReplacing(path, [&](FILE* file) { return std::fwrite(pkt->data, 1, size, file) == size; }))
        return -11;
    return 0;
}

bool VnVideoConvert::writeFileReplacing(const std::string& path, const std::function<bool(FILE*)>& write)
{
    // The temporary file lies in the target's directory so that rename stays on one filesystem and
    // swaps the name in one step. mkostemp fills in the X characters in place, so temp then holds
    // the real name.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0)
        return false;
    // On success the stream owns fd and fclose closes it; only the failure path closes it
    // directly.
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = write(file);
    // Buffered data may fail to reach the disk only here or in fclose. Having ok last makes both
    // calls run even after a failed write, while rename has it first and is skipped.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

std::string VnVideoConvert::defaultScreenshotDir()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // mkpath also succeeds for an existing folder, so the home folder is used only when there is
    // no usable pictures path.
    if (pictures.isEmpty() || !QDir().mkpath(pictures))
        return QDir::homePath().toStdString();
    return pictures.toStdString();
}

bool VnVideoConvert::saveYUVToFile(AVFrame* frame, const std::string& path)
{
    if (!frame)
        return false;
    // Chroma rows, bytes per row and planes after the luma. For 1920x1080, YUV420P has two planes
    // of 540 rows by 960 bytes and NV12 one of 540 by 1920, so both files take 3110400 bytes.
    int chromaRows = 0, chromaBytes = 0, chromaPlanes = 0;
    switch (frame->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        chromaRows = frame->height / 2;
        chromaBytes = frame->width / 2;
        chromaPlanes = 2;
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        chromaRows = frame->height;
        chromaBytes = frame->width / 2;
        chromaPlanes = 2;
        break;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
        chromaRows = frame->height;
        chromaBytes = frame->width;
        chromaPlanes = 2;
        break;
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
        chromaRows = frame->height / 2;
        chromaBytes = frame->width;
        chromaPlanes = 1;
        break;
    // Returns before any file is created.
    default: return false;
    }
    return writeFileReplacing(path, [&](FILE* file) {
        bool ok = true;
        // Rows are written one by one because a line size may exceed the visible width, and the
        // padding must not reach the file. A failed row keeps ok false to the end, which makes
        // writeFileReplacing drop the temporary file.
        for (int r = 0; r < frame->height; ++r)
            ok = std::fwrite(frame->data[0] + static_cast<ptrdiff_t>(r) * frame->linesize[0], 1,
                             static_cast<size_t>(frame->width), file) == static_cast<size_t>(frame->width) &&
                 ok;
        // Planes follow in memory order without a header, so a reader must know the size and
        // format; NV12 and NV21 files differ only in chroma byte order.
        for (int p = 1; p <= chromaPlanes; ++p) {
            for (int r = 0; r < chromaRows; ++r)
                ok = std::fwrite(frame->data[p] + static_cast<ptrdiff_t>(r) * frame->linesize[p], 1,
                                 static_cast<size_t>(chromaBytes), file) == static_cast<size_t>(chromaBytes) &&
                     ok;
        }
        return ok;
    });
}
