/*
 * Encodes a synthetic moving picture on a thread of its own and writes it as MPEG-TS to the
 * configured URL, each packet stamped with the pts the callback returns. The thread goes through
 * setup, a paced frame loop and one cleanup section, which setup failures reach by goto. The owner
 * and the thread share three atomics: stop_ ends the loop, sent_ counts packets and error_ points
 * to a failure text.
 */
#include "VnSimRistPtsSender.h"

#include <chrono>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

VnSimRistPtsSender::VnSimRistPtsSender(Options options, PtsFn pts) : options_(std::move(options)), pts_(std::move(pts))
{
    // From here on pts_ is called on the new thread, so whatever the callback captures must
    // outlive this object and tolerate that.
    thread_ = std::thread([this] { run(); });
}

VnSimRistPtsSender::~VnSimRistPtsSender()
{
    // The loop checks stop_ once per frame, so the join can take about a frame period plus
    // whatever FFmpeg call is under way.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::string VnSimRistPtsSender::error() const
{
    // Only string literals are stored in error_, so the pointer stays valid without a lock or a
    // copy.
    const char* e = error_.load();
    return e ? e : "";
}

int64_t VnSimRistPtsSender::localClockPts()
{
    using namespace std::chrono;
    const int64_t utc = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t t = std::time_t(utc / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds and includes daylight saving time; at UTC+2 it adds 7,200,000 ms.
    // The remainder makes the value start again from 0 about every 49.7 days.
    return (utc + int64_t(local.tm_gmtoff) * 1000) % (int64_t(1) << 32);
}

void VnSimRistPtsSender::run()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFormatContext* out = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    AVStream* st = nullptr;
    const auto fail = [this](const char* what) { error_ = what; };
    const AVRational tb{1, 90000};
    // A missing codec leaves enc null, so this one check covers it too.
    if (!enc || !frame || !pkt) {
        fail("no libx264 encoder");
        goto done;
    }
    enc->width = options_.width;
    enc->height = options_.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = tb;
    enc->framerate = AVRational{options_.fps, 1};
    enc->gop_size = options_.fps;
    // Without B-frames packets leave in frame order, which the dts computed from the frame number
    // relies on.
    enc->max_b_frames = 0;
    av_opt_set(enc->priv_data, "preset", "ultrafast", 0);
    av_opt_set(enc->priv_data, "tune", "zerolatency", 0);
    if (avformat_alloc_output_context2(&out, nullptr, "mpegts", options_.url.c_str()) < 0 || !out) {
        fail("mpegts output");
        goto done;
    }
    if (avcodec_open2(enc, codec, nullptr) < 0) {
        fail("avcodec_open2");
        goto done;
    }
    st = avformat_new_stream(out, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, enc) < 0) {
        fail("stream");
        goto done;
    }
    // The time base is that of MPEG-TS, 90 kHz, and packets are not rescaled, so a chosen pts of
    // 1033 is written as 1033.
    st->time_base = tb;
    if (avio_open(&out->pb, options_.url.c_str(), AVIO_FLAG_WRITE) < 0) {
        fail("avio_open");
        goto done;
    }
    if (avformat_write_header(out, nullptr) < 0) {
        fail("write_header");
        goto done;
    }
    frame->format = enc->pix_fmt;
    frame->width = enc->width;
    frame->height = enc->height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        fail("frame buffer");
        goto done;
    }
    {
        // These variables live in a block of their own because C++ does not let a goto jump past
        // an initialisation into its scope.
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(1000000 / std::max(1, options_.fps));
        // Negative until the first packet, which fixes it at 100000 below its pts but not under 0:
        // a first pts of 5,000,000 gives 4,900,000, and 40,000 gives 0.
        int64_t dtsBase = -1;
        for (int64_t i = 0; !stop_; ++i) {
            // Deadlines are counted from the start, not from the last frame, so encoding time does
            // not add up to drift.
            std::this_thread::sleep_until(start + period * i);
            // The encoder may still hold a reference to the last picture; this gives the frame a
            // buffer of its own before it is overwritten.
            av_frame_make_writable(frame);
            for (int y = 0; y < frame->height; ++y)
                for (int x = 0; x < frame->width; ++x)
                    frame->data[0][y * frame->linesize[0] + x] = uint8_t(x + y + i * 3);
            for (int p = 1; p < 3; ++p)
                for (int y = 0; y < frame->height / 2; ++y)
                    for (int x = 0; x < frame->width / 2; ++x)
                        frame->data[p][y * frame->linesize[p] + x] = uint8_t(128 + p * 20);
            const int64_t chosen = pts_(i);
            frame->pts = i;  // the encoder's own order; the chosen pts goes on the packet
            if (avcodec_send_frame(enc, frame) < 0) {
                fail("send_frame");
                break;
            }
            while (avcodec_receive_packet(enc, pkt) == 0) {
                // The camera's ms are written as they are, whatever the time base says;
                // dts only has to rise and stay below every pts.
                if (dtsBase < 0)
                    dtsBase = std::max<int64_t>(0, chosen - 100000);
                pkt->pts = chosen;
                // Rises by one per frame whatever the pts does, since the muxer refuses a dts that
                // goes backwards.
                pkt->dts = dtsBase + i;
                pkt->stream_index = st->index;
                pkt->duration = 0;
                if (av_interleaved_write_frame(out, pkt) < 0) {
                    fail("write_frame");
                    stop_ = true;
                }
                ++sent_;
            }
        }
        // Reached only after the header was written; earlier failures jump past it.
        av_write_trailer(out);
    }
done:
    if (out) {
        // The output context does not close its I/O handle when freed, so that comes first. The
        // handle is null if opening it failed.
        if (out->pb)
            avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avcodec_free_context(&enc);
    av_frame_free(&frame);
    av_packet_free(&pkt);
}
