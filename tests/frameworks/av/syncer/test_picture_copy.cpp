// The send thread's picture copy against av_frame_copy and libyuv's I420Copy, on whole buffers
// (the padding between rows included), over odd sizes and strides.
#include "VnPictureCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <libyuv.h>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// One picture in its own buffer: plane p has rows of `stride[p]` bytes (negative: stored bottom
// up), the buffer filled with `seed`'s noise, padding included.
struct Picture {
    std::vector<uint8_t> buf;
    AVFrame* f = av_frame_alloc();
    Picture(int w, int h, const int (&pad)[3], bool flipped, unsigned seed)
    {
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        const int widths[3] = {w, cw, cw}, heights[3] = {h, ch, ch};
        size_t offs[3], total = 0;
        for (int p = 0; p < 3; ++p) {
            offs[p] = total;
            total += size_t(widths[p] + pad[p]) * size_t(heights[p]);
        }
        buf.resize(total + 16);
        std::mt19937 rng(seed);
        for (auto& b : buf)
            b = uint8_t(rng());
        f->format = AV_PIX_FMT_YUV420P;
        f->width = w;
        f->height = h;
        f->pts = 1234 + seed;
        for (int p = 0; p < 3; ++p) {
            const int stride = widths[p] + pad[p];
            f->data[p] = buf.data() + offs[p] + (flipped ? size_t(stride) * size_t(heights[p] - 1) : 0);
            f->linesize[p] = flipped ? -stride : stride;
        }
    }
    Picture(const Picture& o) : buf(o.buf)
    {
        av_frame_copy_props(f, o.f);
        f->format = o.f->format;
        f->width = o.f->width;
        f->height = o.f->height;
        for (int p = 0; p < 3; ++p) {
            f->data[p] = buf.data() + (o.f->data[p] - o.buf.data());
            f->linesize[p] = o.f->linesize[p];
        }
    }
    ~Picture() { av_frame_free(&f); }
};

struct Case {
    int w, h;
    int srcPad[3], dstPad[3];
    bool srcFlipped, dstFlipped;
};

}  // namespace

TEST(VnPictureCopy, SameBytesAsAvFrameCopyAndI420Copy)
{
    const Case cases[] = {
        {1920, 1080, {0, 0, 0}, {0, 0, 0}, false, false},  // both planes dense: one memcpy each
        {1, 1, {0, 0, 0}, {0, 0, 0}, false, false},
        {3, 5, {0, 0, 0}, {0, 0, 0}, false, false},  // odd: chroma 2x3
        {641, 359, {0, 0, 0}, {0, 0, 0}, false, false},
        {641, 359, {31, 15, 15}, {0, 0, 0}, false, false},  // source padded only
        {641, 359, {0, 0, 0}, {63, 1, 7}, false, false},    // destination padded only
        {641, 359, {5, 3, 9}, {5, 3, 9}, false, false},     // equal, wider than a row
        {640, 360, {0, 0, 0}, {0, 0, 0}, true, false},      // source bottom up
        {17, 9, {3, 0, 1}, {0, 2, 0}, false, true},         // destination bottom up
        {1280, 720, {0, 0, 0}, {0, 0, 0}, true, true},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " src pad " + std::to_string(c.srcPad[0]) +
                     " dst pad " + std::to_string(c.dstPad[0]));
        Picture src(c.w, c.h, c.srcPad, c.srcFlipped, seed++);
        Picture dst(c.w, c.h, c.dstPad, c.dstFlipped, seed++);
        Picture byFfmpeg(dst), byLibyuv(dst);
        const std::vector<uint8_t> srcBefore = src.buf;

        ASSERT_EQ(vnCopyI420Picture(dst.f, src.f), 0);
        ASSERT_EQ(av_frame_copy(byFfmpeg.f, src.f), 0);
        ASSERT_EQ(libyuv::I420Copy(src.f->data[0], src.f->linesize[0], src.f->data[1], src.f->linesize[1],
                                   src.f->data[2], src.f->linesize[2], byLibyuv.f->data[0], byLibyuv.f->linesize[0],
                                   byLibyuv.f->data[1], byLibyuv.f->linesize[1], byLibyuv.f->data[2],
                                   byLibyuv.f->linesize[2], c.w, c.h),
                  0);
        // every byte of the destination buffer: the picture's rows and the padding left alone
        EXPECT_TRUE(dst.buf == byFfmpeg.buf);
        EXPECT_TRUE(dst.buf == byLibyuv.buf);
        EXPECT_TRUE(src.buf == srcBefore);
        // and row by row against the source itself
        for (int p = 0; p < 3; ++p) {
            const int pw = p ? (c.w + 1) / 2 : c.w, ph = p ? (c.h + 1) / 2 : c.h;
            for (int y = 0; y < ph; ++y)
                ASSERT_EQ(std::memcmp(dst.f->data[p] + ptrdiff_t(y) * dst.f->linesize[p],
                                      src.f->data[p] + ptrdiff_t(y) * src.f->linesize[p], size_t(pw)),
                          0)
                    << "plane " << p << " row " << y;
        }
        // the frame's own fields are the caller's: untouched, as by av_frame_copy
        EXPECT_EQ(dst.f->pts, byFfmpeg.f->pts);
        EXPECT_EQ(dst.f->width, c.w);
        EXPECT_EQ(dst.f->height, c.h);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(dst.f->linesize[p], byFfmpeg.f->linesize[p]);
            EXPECT_EQ(dst.f->data[p] - dst.buf.data(), byFfmpeg.f->data[p] - byFfmpeg.buf.data());
        }
    }
}

// A larger destination takes the source's size, as av_frame_copy does; a mismatch in format or a
// smaller destination is refused the same way.
TEST(VnPictureCopy, SizesAndFormatsAsAvFrameCopy)
{
    const int none[3] = {0, 0, 0};
    Picture src(33, 21, none, false, 7);
    Picture big(40, 30, none, false, 8);
    Picture bigRef(big);
    ASSERT_EQ(vnCopyI420Picture(big.f, src.f), av_frame_copy(bigRef.f, src.f));
    EXPECT_TRUE(big.buf == bigRef.buf);

    Picture small(32, 21, none, false, 9);
    Picture smallRef(small);
    EXPECT_EQ(vnCopyI420Picture(small.f, src.f), av_frame_copy(smallRef.f, src.f));
    EXPECT_LT(vnCopyI420Picture(small.f, src.f), 0);
    EXPECT_TRUE(small.buf == smallRef.buf);

    Picture other(33, 21, none, false, 10);
    other.f->format = AV_PIX_FMT_YUVJ420P;
    EXPECT_EQ(vnCopyI420Picture(other.f, src.f), AVERROR(EINVAL));
}
