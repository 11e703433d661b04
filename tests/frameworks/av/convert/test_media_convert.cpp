/*
 * Checks the conversions between the library's own format numbers, FFmpeg frames and QImage, and
 * then the frame queues that hand decoded frames to a reader. Where FFmpeg can compute the same
 * result, as for buffer sizes and frame references, its answer is the oracle instead of a fixed
 * number. The queue tests follow a frame from enQueue through peek, pop or fillBuffers, and use
 * buffer reference counts to show that the queue shares data with the caller and lets go of it
 * afterwards. Audio frames are filled with known bytes, so a lost, repeated or misplaced read is
 * visible.
 */
#include "VnFFFrameQueue.h"
#include "VnMediaConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Plane p is filled with fill + p, so a mix-up of planes shows: fill 5 gives 5 on the left and 6
// on the right. The size of plane 0 serves for the others because audio planes have equal sizes.
// For a packed format the loop stops after the single plane.
VnAVFramePtr audioFrame(AVSampleFormat fmt, int samples, int channels, uint8_t fill = 0, int64_t pts = 0)
{
    VnAVFramePtr f(av_frame_alloc());
    f->format = fmt;
    f->nb_samples = samples;
    f->sample_rate = 48000;
    f->pts = pts;
    av_channel_layout_default(&f->ch_layout, channels);
    EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
    for (int p = 0; p < 8 && f->extended_data[p]; ++p) {
        std::memset(f->extended_data[p], fill + p, size_t(f->linesize[0]));
    }
    return f;
}

// The pixels are left unset, so a test that reads them must write them first. The default
// alignment of 1 packs the lines tightly; 32 pads them, which exposes code that takes width for
// line size.
VnAVFramePtr videoFrame(AVPixelFormat fmt, int w, int h, int align = 1)
{
    VnAVFramePtr f(av_frame_alloc());
    f->format = fmt;
    f->width = w;
    f->height = h;
    EXPECT_GE(av_frame_get_buffer(f.get(), align), 0);
    return f;
}

}  // namespace

TEST(MediaConvertTest, PixelAndSampleFormatMaps)
{
    // Our number -> FFmpeg name, as listed in the format table.
    const std::vector<std::pair<int, std::string>> pixels = {
        {1, "yuv420p"}, {2, "nv12"},  {3, "nv21"},  {4, "nv16"},   {5, "uyvy422"},  {6, "yuv444p10le"}, {7, "yuyv422"},
        {8, "rgb24"},   {9, "0rgb"},  {10, "rgb0"}, {11, "rgba"},  {12, "argb"},    {13, "rgb555le"},   {14, "bgr0"},
        {15, "bgra"},   {16, "abgr"}, {17, "0bgr"}, {18, "bgr24"}, {20, "yuv420p"}, {-3, "yuv420p"},
    };
    for (const auto& [mr, name] : pixels) {
        EXPECT_EQ(av_pixel_fmt_to_string(MRPixelFormat2AV(mr)), name) << mr;
        // 20 and -3 lie outside the table and fall back to yuv420p, which maps back to 1, so the
        // round trip is only asked of numbers below 19.
        if (mr >= 0 && mr < 19) {
            EXPECT_EQ(AVPixelFormat2MR(MRPixelFormat2AV(mr)), mr) << name;
        }
    }
    // 0 and 19 give no format at all, unlike the numbers further out, which get the default.
    EXPECT_EQ(MRPixelFormat2AV(0), AV_PIX_FMT_NONE);
    EXPECT_EQ(MRPixelFormat2AV(19), AV_PIX_FMT_NONE);
    EXPECT_EQ(AVPixelFormat2MR(AV_PIX_FMT_NONE), 0);
    EXPECT_EQ(AVPixelFormat2MR(AV_PIX_FMT_GRAY8), 0);

    const std::vector<std::pair<int, std::string>> samples = {{1, "s16"},  {2, "flt"}, {3, "s16p"},
                                                              {4, "fltp"}, {9, "s16"}, {-1, "s16"}};
    for (const auto& [mr, name] : samples) {
        EXPECT_EQ(av_sample_fmt_to_string(MRSampleFormat2AV(mr)), name) << mr;
    }
    // The same split as for pixels: 0 and 5 give no format, whereas 9 and -1 fall back to s16.
    EXPECT_EQ(MRSampleFormat2AV(0), AV_SAMPLE_FMT_NONE);
    EXPECT_EQ(MRSampleFormat2AV(5), AV_SAMPLE_FMT_NONE);
    EXPECT_EQ(AVSampleFormat2MR(AV_SAMPLE_FMT_FLTP), 4);
    EXPECT_EQ(AVSampleFormat2MR(AV_SAMPLE_FMT_S16), 1);
    EXPECT_EQ(AVSampleFormat2MR(AV_SAMPLE_FMT_U8), 0);
    EXPECT_EQ(AVSampleFormat2MR(AV_SAMPLE_FMT_DBL), 0);
    // 42 is not an FFmpeg sample format, and the answer must still be 0.
    EXPECT_EQ(AVSampleFormat2MR(42), 0);
}

TEST(MediaConvertTest, AudioPlaneSize)
{
    // A packed plane holds both channels, 1024 * 2 * 4 bytes, while a planar one holds a single
    // channel, 1024 * 4.
    EXPECT_EQ(audio_buffer_size(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2).get()), 8192);
    EXPECT_EQ(audio_buffer_size(audioFrame(AV_SAMPLE_FMT_FLTP, 1024, 2).get()), 4096);
    EXPECT_EQ(audio_buffer_size(audioFrame(AV_SAMPLE_FMT_S16, 1000, 1).get()), 2000);
    EXPECT_EQ(audio_buffer_size(nullptr), -1);
}

// FFmpeg's own buffer size (alignment 1, one channel when planar) for every format,
// including invalid ones, empty and oversized frames.
TEST(MediaConvertTest, AudioPlaneSizeMatchesFFmpeg)
{
    // Only fields are set and no sample buffer is allocated, so huge sample counts cost nothing.
    AVFrame* f = av_frame_alloc();
    for (int fmt = -2; fmt <= AV_SAMPLE_FMT_NB + 1; ++fmt) {
        for (const int channels : {0, 1, 2, 6, 64}) {
            for (const int samples : {-1, 0, 1, 512, 1023, 1 << 20, INT_MAX / 8, INT_MAX}) {
                f->format = fmt;
                f->nb_samples = samples;
                f->ch_layout.nb_channels = channels;
                const auto sf = AVSampleFormat(fmt);
                // Error codes must agree as well: INT_MAX samples of 64 packed channels do not fit
                // in an int, and both sides have to return the same negative value.
                const int oracle =
                    av_samples_get_buffer_size(nullptr, av_sample_fmt_is_planar(sf) ? 1 : channels, samples, sf, 1);
                EXPECT_EQ(audio_buffer_size(f), oracle) << fmt << " " << channels << " " << samples;
            }
        }
    }
    f->ch_layout.nb_channels = 0;
    av_frame_free(&f);
}

TEST(MediaConvertTest, HsvToRgb)
{
    struct Case {
        double h, s, v, r, g, b;
    };
    // Hue is a fraction of a full turn, so 1.0 wraps round to red. Saturation of 0 or less gives a
    // grey of value v. In the last case 0.9 * 6 = 5.4 falls in sector 5 with remainder 0.4, so red
    // is 1, green 1 - 0.5 = 0.5 and blue 1 - 0.5 * 0.4 = 0.8.
    const Case cases[] = {
        {0.0, 1.0, 1.0, 1, 0, 0},        {1.0 / 3, 1.0, 1.0, 0, 1, 0},   {2.0 / 3, 1.0, 0.5, 0, 0, 0.5},
        {1.0, 1.0, 1.0, 1, 0, 0},        {0.5, 0.0, 0.3, 0.3, 0.3, 0.3}, {0.5, -1.0, 0.7, 0.7, 0.7, 0.7},
        {1.0 / 12, 1.0, 1.0, 1, 0.5, 0}, {0.9, 0.5, 1.0, 1, 0.5, 0.8},
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the valid range, makes an output that was never written fail.
        double r = -1, g = -1, b = -1;
        hsv2rgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-9) << c.h;
        EXPECT_NEAR(g, c.g, 1e-9) << c.h;
        EXPECT_NEAR(b, c.b, 1e-9) << c.h;
    }
}

TEST(MediaConvertTest, PixelFormatCodes)
{
    struct Case {
        AVPixelFormat fmt;
        AVColorRange range;
        uint32_t code;
    };
    using U = FFTConvertUtil;
    // The colour range matters for NV12 and YUV420P, where an unspecified range counts as full.
    // RGB24 and 0RGB give plain bit depths, and a format without a code gives 0.
    const Case cases[] = {
        {AV_PIX_FMT_NV12, AVCOL_RANGE_MPEG, U::fourcc('4', '2', '0', 'v')},
        {AV_PIX_FMT_NV12, AVCOL_RANGE_JPEG, U::fourcc('4', '2', '0', 'f')},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, U::fourcc('y', '4', '2', '0')},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, U::fourcc('f', '4', '2', '0')},
        {AV_PIX_FMT_UYVY422, AVCOL_RANGE_MPEG, U::fourcc('2', 'v', 'u', 'y')},
        {AV_PIX_FMT_BGR0, AVCOL_RANGE_JPEG, U::fourcc('B', 'G', 'R', 'A')},
        {AV_PIX_FMT_RGB24, AVCOL_RANGE_JPEG, 24},
        {AV_PIX_FMT_0RGB, AVCOL_RANGE_JPEG, 32},
        {AV_PIX_FMT_GRAY8, AVCOL_RANGE_JPEG, 0},
    };
    for (const Case& c : cases) {
        VnAVFramePtr f = videoFrame(c.fmt, 4, 4);
        f->color_range = c.range;
        EXPECT_EQ(U::pixelFormatCode(f.get()), c.code) << av_pixel_fmt_to_string(c.fmt);
    }
    // The first character lands in the highest byte: 0x34 is '4' and 0x76 is 'v'.
    EXPECT_EQ(U::fourcc('4', '2', '0', 'v'), 0x34323076u);
}

TEST(MediaConvertTest, RgbFramesToImages)
{
    // One pixel R=10 G=20 B=30 A=40 in each byte order.
    struct Case {
        AVPixelFormat fmt;
        uint8_t bytes[4];
        // A format whose fourth byte is only padding must come out opaque, 255, although that byte
        // is 0 here.
        int alpha;
    };
    const Case cases[] = {
        {AV_PIX_FMT_ARGB, {40, 10, 20, 30}, 40}, {AV_PIX_FMT_0RGB, {0, 10, 20, 30}, 255},
        {AV_PIX_FMT_RGBA, {10, 20, 30, 40}, 40}, {AV_PIX_FMT_RGB0, {10, 20, 30, 0}, 255},
        {AV_PIX_FMT_ABGR, {40, 30, 20, 10}, 40}, {AV_PIX_FMT_0BGR, {0, 30, 20, 10}, 255},
        {AV_PIX_FMT_BGRA, {30, 20, 10, 40}, 40}, {AV_PIX_FMT_BGR0, {30, 20, 10, 0}, 255},
    };
    for (const Case& c : cases) {
        // Three pixels take 12 bytes but a line is padded to a multiple of 32, so pixel (2, 1) is
        // right only if the conversion steps by linesize.
        VnAVFramePtr f = videoFrame(c.fmt, 3, 2, 32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                std::memcpy(f->data[0] + y * f->linesize[0] + x * 4, c.bytes, 4);
            }
        }
        const QImage img = FFTConvertUtil::imageFromRGB32orBGR32Frame(f.get());
        ASSERT_FALSE(img.isNull()) << av_pixel_fmt_to_string(c.fmt);
        EXPECT_EQ(img.size(), QSize(3, 2));
        const QColor px = img.pixelColor(2, 1);
        EXPECT_EQ(px.red(), 10) << av_pixel_fmt_to_string(c.fmt);
        EXPECT_EQ(px.green(), 20);
        EXPECT_EQ(px.blue(), 30);
        EXPECT_EQ(px.alpha(), c.alpha);
    }
    EXPECT_TRUE(FFTConvertUtil::imageFromRGB32orBGR32Frame(videoFrame(AV_PIX_FMT_YUV420P, 4, 4).get()).isNull());

    VnAVFramePtr rgb = videoFrame(AV_PIX_FMT_RGB24, 2, 2);
    const uint8_t px[3] = {200, 100, 50};
    // Only pixel (1, 1) is written: one line down and three bytes in. The others stay unset and
    // are not checked.
    std::memcpy(rgb->data[0] + rgb->linesize[0] + 3, px, 3);
    const QImage img = FFTConvertUtil::imageFromRGBFrame(rgb.get());
    EXPECT_EQ(img.pixelColor(1, 1), QColor(200, 100, 50));
    EXPECT_TRUE(FFTConvertUtil::imageFromRGBFrame(videoFrame(AV_PIX_FMT_BGRA, 2, 2).get()).isNull());
}

TEST(MediaConvertTest, AlignedCopiesAndImageRoundTrip)
{
    // The source has tight 50-byte lines and the copy needs lines that are a multiple of 32, so
    // the planes must be copied line by line. The last byte of the last line is checked in each
    // plane; for luma it is 49 + 9 = 58.
    VnAVFramePtr src = videoFrame(AV_PIX_FMT_NV12, 50, 10, 1);
    src->color_range = AVCOL_RANGE_MPEG;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 50; ++x) {
            src->data[0][y * src->linesize[0] + x] = uint8_t(x + y);
        }
    }
    // NV12 has half as many chroma lines as luma lines, hence 5.
    std::memset(src->data[1], 77, size_t(src->linesize[1] * 5));
    VnAVFramePtr copy = FFTConvertUtil::pixelBufferFromAVFrame(src.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->linesize[0] % 32, 0);
    EXPECT_EQ(copy->data[0][9 * copy->linesize[0] + 49], uint8_t(58));
    EXPECT_EQ(copy->data[1][4 * copy->linesize[1] + 49], 77);
    EXPECT_FALSE(FFTConvertUtil::pixelBufferFromAVFrame(videoFrame(AV_PIX_FMT_GRAY8, 4, 4).get()));

    // Five pixels are 20 bytes, so the aligned frame has padded lines. The odd pixel sits in the
    // last column of the last row, where a wrong line step would miss it.
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(1, 2, 3));
    image.setPixelColor(4, 2, QColor(9, 8, 7));
    VnAVFramePtr bgra = FFTConvertUtil::frameFromImage(image);
    ASSERT_TRUE(bgra);
    EXPECT_EQ(bgra->format, AV_PIX_FMT_BGRA);
    EXPECT_EQ(bgra->linesize[0] % 32, 0);
    EXPECT_EQ(FFTConvertUtil::imageFromRGB32orBGR32Frame(bgra.get()).pixelColor(4, 2), QColor(9, 8, 7));
}

TEST(MediaConvertTest, TestPatterns)
{
    // Three bars over 100 pixels are 33 wide and start at columns 0, 33 and 66, with levels rising
    // by 85. Column 99 is left over by the division.
    VnAVFramePtr bars = FFTConvertUtil::grayColorBarPixelBuffer(100, 4, 3);
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->color_range, AVCOL_RANGE_JPEG);
    const uint8_t* row = bars->data[0] + 3 * bars->linesize[0];
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[33], 85);
    EXPECT_EQ(row[66], 170);
    EXPECT_EQ(row[99], 170);  // the last bar runs to the end of the row
    EXPECT_EQ(bars->data[1][0], 128);

    VnAVFramePtr snow = FFTConvertUtil::snowPixelBuffer(64, 64);
    ASSERT_TRUE(snow);
    // Marks each luma value seen in the first eight rows, 512 samples. More than 100 different
    // values out of 256 tells noise from a flat or barely changing picture.
    int distinct[256] = {};
    for (int x = 0; x < 64 * 8; ++x) {
        distinct[snow->data[0][(x / 64) * snow->linesize[0] + x % 64]] = 1;
    }
    int n = 0;
    for (int v : distinct) {
        n += v;
    }
    EXPECT_GT(n, 100);
    EXPECT_EQ(snow->data[1][snow->linesize[1] + 10], 128);

    // t = 0: hue 0.5 at saturation 0.5 is (128, 255, 255); the first disc lies right of centre.
    const QImage balls = FFTConvertUtil::ball3PixelBuffer(400, 300, 0.0);
    EXPECT_EQ(balls.pixelColor(0, 0), QColor(Qt::white));
    // The centre of the picture is (200, 150), so this point is 40 pixels to its right.
    const QColor disc = balls.pixelColor(200 + 40, 150);
    // Red is half of full scale, 127.5, so the check allows for rounding either way.
    EXPECT_NEAR(disc.red(), 128, 1);
    EXPECT_EQ(disc.green(), 255);
    EXPECT_EQ(disc.blue(), 255);
}

TEST(FrameQueueTest, CapDropsOldest)
{
    VnFFAudioFrameQueue q;
    // The ninth frame pushes out the one with pts 0, so the head is number 1, at 1 * 0.5 seconds.
    // Durations come from the sample count and rate, not from the time base.
    q.maxCount = 8;
    q.streamTimeBase = 0.5;
    for (int i = 0; i < 9; ++i) {
        q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 0, i).get());
    }
    EXPECT_EQ(q.count(), 8);
    EXPECT_DOUBLE_EQ(q.peek()->pts, 0.5);
    EXPECT_DOUBLE_EQ(q.peekNext()->pts, 1.0);
    EXPECT_NEAR(q.peek()->duration, 1024.0 / 48000, 1e-12);
    q.pop();
    EXPECT_DOUBLE_EQ(q.peekLast()->pts, 0.5);
    q.clear();
    EXPECT_EQ(q.count(), 0);
    // Clearing drops the queued items but leaves the clock at the popped item's time.
    EXPECT_DOUBLE_EQ(q.clock(), 0.5);

    // After a cancel the queue takes no more frames, so a late producer cannot fill it again.
    q.cancel();
    q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 16, 2).get());
    EXPECT_EQ(q.count(), 0);
    EXPECT_FALSE(q.peek());
}

TEST(FrameQueueTest, ByteWiseFill)
{
    VnFFAudioFrameQueue q;
    std::vector<uint8_t> out(16384, 0xee);
    // An empty queue returns 0 and leaves the destination as it was, so the reader must supply its
    // own silence.
    EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 4096), 0);
    EXPECT_EQ(out[0], 0xee);

    q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 1).get());  // 8192 bytes
    EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 4096), 4096);
    EXPECT_EQ(q.count(), 1);
    // A partly read item stays at the head, and the offset remembers how far the reader got. The
    // item goes only with its last byte.
    EXPECT_EQ(q.readOffset(), 4096);
    EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 4096), 4096);
    EXPECT_EQ(q.count(), 0);

    q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 1).get());
    q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 2).get());
    // One read may span items: 8192 bytes come from the first frame and 4096 from the second,
    // which stays at the head half read.
    EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 12288), 12288);
    EXPECT_EQ(q.count(), 1);
    EXPECT_EQ(q.readOffset(), 4096);
    EXPECT_EQ(out[8191], 1);
    EXPECT_EQ(out[8192], 2);
    EXPECT_EQ(out[12288], 0xee);

    // Planar: both planes filled, 4096 bytes each.
    VnFFAudioFrameQueue planar;
    planar.enQueue(audioFrame(AV_SAMPLE_FMT_FLTP, 1024, 2, 5).get());
    std::vector<uint8_t> left(4096), right(4096);
    // The size asked for and the count returned are bytes per plane. The frame has only 1024 * 4 =
    // 4096 in each, so the read comes back short.
    EXPECT_EQ(planar.fillBuffers(left.data(), right.data(), 8192), 4096);
    EXPECT_EQ(left[4095], 5);
    EXPECT_EQ(right[4095], 6);
}

// Queued items are reused once let go: a later frame must not inherit anything of an
// earlier one, and every reference to the caller's buffers ends with the queue.
TEST(FrameQueueTest, ReusedItemsStartClean)
{
    // The two frames differ in layout, length, timestamp and metadata, so a field left over from
    // one shows up in the other.
    VnAVFramePtr a = audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 1, 7);
    av_dict_set(&a->metadata, "lavfi.key", "value", 0);
    VnAVFramePtr b = audioFrame(AV_SAMPLE_FMT_S16P, 100, 2, 9);
    b->pts = AV_NOPTS_VALUE;
    VnFFFrameItemPtr held;
    {
        VnFFAudioFrameQueue q;
        q.streamTimeBase = 1.0;
        std::vector<uint8_t> out(8192);
        // Four rounds take both frames through items that were used before.
        for (int round = 0; round < 4; ++round) {
            q.enQueue(a.get());
            EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 8192), 8192);
            q.enQueue(b.get());
            const VnFFFrameItemPtr head = q.peek();
            ASSERT_TRUE(head);
            // Without a timestamp the item starts at 0.0; a 7.0 here would be left over from the
            // other frame.
            EXPECT_EQ(head->pts, 0.0);
            EXPECT_EQ(head->frame->format, AV_SAMPLE_FMT_S16P);
            EXPECT_EQ(head->frame->nb_samples, 100);
            EXPECT_EQ(head->frame->metadata, nullptr);
            EXPECT_EQ(head->frame->extended_data[0], b->extended_data[0]);  // shared, not copied
            // 100 samples of two bytes make 200 bytes per plane, so this read uses up the item.
            std::vector<uint8_t> left(200), right(200);
            EXPECT_EQ(q.fillBuffers(left.data(), right.data(), 200), 200);
            EXPECT_EQ(left[199], 9);
            EXPECT_EQ(right[0], 10);
        }
        q.enQueue(a.get());
        held = q.peek();
        EXPECT_GT(av_buffer_get_ref_count(a->buf[0]), 1);
    }
    // The item a caller kept outlives its queue and still holds the frame.
    ASSERT_TRUE(held);
    EXPECT_STREQ(av_dict_get(held->frame->metadata, "lavfi.key", nullptr, 0)->value, "value");
    EXPECT_EQ(held->pts, 7.0);
    // This was the last reference besides the caller's own, so the counts return to 1. The planar
    // frame has one buffer for each channel, so both are checked.
    held.reset();
    EXPECT_EQ(av_buffer_get_ref_count(a->buf[0]), 1);
    EXPECT_EQ(av_buffer_get_ref_count(b->buf[0]), 1);
    EXPECT_EQ(av_buffer_get_ref_count(b->buf[1]), 1);
}

// A producer and a reader on two threads: every byte arrives once, in order.
TEST(FrameQueueTest, ProducerAndReaderOnTwoThreads)
{
    constexpr int kFrames = 2000;
    std::vector<VnAVFramePtr> frames;
    // The frames are built before the thread starts, so the producer does nothing but queue them.
    // Frame i is 64 * 2 * 4 = 512 bytes of the value i modulo 256.
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(audioFrame(AV_SAMPLE_FMT_FLT, 64, 2, uint8_t(i)));
    }
    VnFFAudioFrameQueue q;
    std::thread producer([&] {
        for (const VnAVFramePtr& f : frames) {
            q.enQueue(f.get());
        }
    });
    std::vector<uint8_t> all;
    // 300 does not divide 512, so reads keep stopping inside frames and crossing from one to the
    // next.
    std::vector<uint8_t> chunk(300);
    const size_t expected = size_t(kFrames) * 512;
    // The loop ends only once the full byte count has arrived, so the default maxCount must not
    // drop frames when the producer runs ahead.
    while (all.size() < expected) {
        const int n = q.fillBuffers(chunk.data(), nullptr, int(chunk.size()));
        all.insert(all.end(), chunk.begin(), chunk.begin() + n);
        if (n == 0) {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(q.fillBuffers(chunk.data(), nullptr, 300), 0);
    ASSERT_EQ(all.size(), expected);
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != uint8_t(i / 512)) {
            FAIL() << "byte " << i << " is " << int(all[i]);
        }
    }
    // Only the last frame is still referenced: it is kept as the last one taken out.
    q.clear();
    ASSERT_TRUE(q.peekLast());
    EXPECT_EQ(q.peekLast()->frame->extended_data[0], frames.back()->extended_data[0]);
    // The last frame is left out because peekLast still refers to it. The others must have only
    // the caller's reference left.
    for (int i = 0; i + 1 < kFrames; ++i) {
        ASSERT_EQ(av_buffer_get_ref_count(frames[size_t(i)]->buf[0]), 1) << i;
    }
}

// Reads land byte for byte at any placement of the destination and at any size, and
// nothing outside the asked range is written.
TEST(FrameQueueTest, ReadsAreExactAtAnyPlacement)
{
    VnAVFramePtr f = audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2);  // 8192 bytes
    for (int i = 0; i < 8192; ++i) {
        // The i / 251 term breaks the 256-byte period of i * 7. Byte 0 is 0 and byte 256 is 1, so
        // data shifted by a whole block is noticed.
        f->data[0][i] = uint8_t(i * 7 + i / 251);
    }
    // The extra 256 bytes leave 64 guard bytes before the destination and, at the largest shift of
    // 63 and a full read, 129 after it.
    std::vector<uint8_t> out(8192 + 256);
    for (const int size : {1, 31, 32, 33, 255, 256, 257, 300, 2048, 4095, 4096, 4097, 8192}) {
        for (int shift = 0; shift < 64; shift += (size < 4096 ? 1 : 3)) {
            for (const int start : {0, 1, 29, 4064}) {
                VnFFAudioFrameQueue q;
                q.enQueue(f.get());
                // A first read of start bytes moves the read offset into the item, so the checked
                // read begins in the middle of the frame.
                std::vector<uint8_t> skip(static_cast<size_t>(start));
                ASSERT_EQ(q.fillBuffers(skip.data(), nullptr, start), start);
                std::fill(out.begin(), out.end(), 0xa5);
                // Only one frame is queued, so a read from 4064 can give at most 8192 - 4064 =
                // 4128 bytes.
                const int want = std::min(size, 8192 - start);
                ASSERT_EQ(q.fillBuffers(out.data() + 64 + shift, nullptr, size), want);
                for (size_t i = 0; i < out.size(); ++i) {
                    const bool inside = int(i) >= 64 + shift && int(i) < 64 + shift + want;
                    // Maps a position in the output back to the frame: take off the guard and
                    // shift, then add the bytes already skipped.
                    const uint8_t expected = inside ? f->data[0][int(i) - 64 - shift + start] : 0xa5;
                    ASSERT_EQ(out[i], expected)
                        << "size " << size << " shift " << shift << " start " << start << " byte " << i;
                }
            }
        }
    }
}

TEST(FrameQueueTest, ClearRestartsReadOffset)
{
    VnFFAudioFrameQueue q;
    std::vector<uint8_t> out(8192);
    q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 1).get());
    EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 1000), 1000);
    q.clear();
    q.enQueue(audioFrame(AV_SAMPLE_FMT_FLT, 1024, 2, 3).get());
    // Had the old offset of 1000 survived the clear, only 7192 bytes of the new frame would be
    // delivered.
    EXPECT_EQ(q.fillBuffers(out.data(), nullptr, 8192), 8192);
    EXPECT_EQ(q.count(), 0);
}

TEST(FrameQueueTest, VideoClock)
{
    VnFFVideoFrameQueue q;
    q.streamTimeBase = 1.0 / 90000;
    q.averageDuration = 1.0 / 30;
    VnAVFramePtr f = videoFrame(AV_PIX_FMT_YUV420P, 8, 8);
    // 180000 ticks of 1/90000 second are 2.0 seconds. A video frame has no sample count to derive
    // a duration from, so averageDuration supplies it.
    f->pts = 180000;
    q.enQueue(f.get());
    EXPECT_DOUBLE_EQ(q.clock(), 2.0);
    EXPECT_DOUBLE_EQ(q.peek()->duration, 1.0 / 30);
    // The copy shares the reference-counted buffer.
    EXPECT_EQ(q.peek()->frame->data[0], f->data[0]);
    q.pop();
    EXPECT_DOUBLE_EQ(q.clock(), 2.0);
}

// A queued item is what av_frame_ref makes of the frame: every field alike, its own
// references to the same buffers, its own copies of side data and metadata.
TEST(FrameQueueTest, ItemIsTheReferenceCopyFFmpegMakes)
{
    std::vector<VnAVFramePtr> frames;
    frames.push_back(audioFrame(AV_SAMPLE_FMT_FLT, 512, 2, 3, 90));
    frames.push_back(audioFrame(AV_SAMPLE_FMT_S16P, 100, 2, 4, 91));
    frames.push_back(videoFrame(AV_PIX_FMT_YUV420P, 16, 8));
    // This reference is valid only until the next push_back, which may move the elements of the
    // vector.
    VnAVFramePtr& v = frames.back();
    v->pts = 1234;
    v->pkt_dts = 1200;
    v->key_frame = 1;
    v->pict_type = AV_PICTURE_TYPE_I;
    v->sample_aspect_ratio = {4, 3};
    v->color_range = AVCOL_RANGE_JPEG;
    v->crop_left = 2;
    v->time_base = {1, 90000};
    v->opaque = &frames;
    frames.push_back(audioFrame(AV_SAMPLE_FMT_FLT, 64, 2, 5, 92));
    // Side data and opaque_ref get a frame each, because a reference copy has to duplicate them
    // instead of sharing the pointer.
    av_frame_new_side_data(frames.back().get(), AV_FRAME_DATA_REPLAYGAIN, 16);
    frames.push_back(audioFrame(AV_SAMPLE_FMT_FLT, 64, 2, 6, 93));
    frames.back()->opaque_ref = av_buffer_alloc(8);

    for (const VnAVFramePtr& f : frames) {
        VnFFVideoFrameQueue q;
        q.enQueue(f.get());
        q.enQueue(f.get());  // a second item from the spare list
        q.pop();
        const VnFFFrameItemPtr item = q.peek();
        ASSERT_TRUE(item);
        AVFrame* ours = item->frame.get();
        // FFmpeg's own reference copy of the same frame is what the queued item is measured
        // against.
        VnAVFramePtr ref(av_frame_alloc());
        ASSERT_EQ(av_frame_ref(ref.get(), f.get()), 0);
        for (size_t i = 0; i < std::size(f->buf); ++i) {
            ASSERT_EQ(ours->buf[i] != nullptr, f->buf[i] != nullptr);
            if (f->buf[i]) {
                // The item needs its own AVBufferRef to the same underlying buffer. Sharing the
                // caller's AVBufferRef would release it twice.
                EXPECT_NE(ours->buf[i], f->buf[i]);
                EXPECT_EQ(ours->buf[i]->buffer, f->buf[i]->buffer);
            }
        }
        // The pointer must lead to the item's own data array. Copied as it stands it would point
        // into the caller's frame and dangle once that is freed.
        EXPECT_EQ(ours->extended_data, ours->data);
        EXPECT_EQ(ours->nb_side_data, f->nb_side_data);
        if (f->nb_side_data > 0) {
            EXPECT_NE(ours->side_data, f->side_data);
            EXPECT_TRUE(av_frame_get_side_data(ours, AV_FRAME_DATA_REPLAYGAIN));
        }
        EXPECT_EQ(ours->opaque_ref != nullptr, f->opaque_ref != nullptr);
        // Every other byte as FFmpeg's copy has it.
        AVFrame a = *ours;
        AVFrame b = *ref;
        // These pointers rightly differ between two copies, so they are blanked before the byte
        // comparison. a and b are plain struct copies, so nothing is leaked and neither may be
        // unreferenced. No frame here carries metadata, so that pointer is null on both sides and
        // stays in the comparison.
        for (AVFrame* x : {&a, &b}) {
            std::fill(std::begin(x->buf), std::end(x->buf), nullptr);
            x->extended_data = nullptr;
            x->side_data = nullptr;
            x->opaque_ref = nullptr;
        }
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(AVFrame)), 0) << "frame " << (&f - frames.data());
    }
    // The queues and FFmpeg's copies are gone by now, so only the caller's own reference may
    // remain.
    for (const VnAVFramePtr& f : frames) {
        EXPECT_EQ(av_buffer_get_ref_count(f->buf[0]), 1);
    }
}
