/*
 * Checks audio level metering, frame copying, raw YUV dumps and still-image saving on small
 * synthetic frames. The helpers build a silent audio block or a luma ramp, and a test plants
 * single samples or changes single fields so that the expected number can be worked out by hand.
 * Saved stills are judged from outside the library: ffprobe names the codec and size, ffmpeg
 * decodes the pixels and Python reads the PNG bytes. Those tests therefore need the external
 * programs at run time.
 */
#include "FramePool.h"
#include "VnMediaTool.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

using FramePtr = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

// Format, sample count and layout must be set before av_frame_get_buffer, which sizes the buffer
// from them. The new buffer holds garbage, so plane 0 is zeroed: the level tests rely on silence
// wherever no sample was put. The other planes of a planar format would stay unset.
FramePtr audio(AVSampleFormat fmt, int channels, int samples)
{
    FramePtr f(av_frame_alloc(), [](AVFrame* x) { av_frame_free(&x); });
    f->format = fmt;
    f->nb_samples = samples;
    f->sample_rate = 48000;
    av_channel_layout_default(&f->ch_layout, channels);
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    std::memset(f->data[0], 0, static_cast<size_t>(f->linesize[0]));
    return f;
}

// Writes one interleaved sample, so the frame must be packed and T must match its format. In
// stereo, sample 3 of channel 1 is element 3 * 2 + 1 = 7.
template <typename T> void put(AVFrame* f, int i, int ch, T v)
{
    reinterpret_cast<T*>(f->data[0])[i * f->ch_layout.nb_channels + ch] = v;
}

// A 64 x 48 YUV420P picture: a horizontal luma ramp, flat chroma, inside the RGB gamut.
AVFrame* ramp(int w = 64, int h = 48)
{
    // The caller owns the frame and releases it with i420Free. At the default width luma runs from
    // 60 to 60 + 63 * 120 / 64 = 178.
    AVFrame* f = VnVideoConvert::i420New(w, h, AV_PIX_FMT_YUV420P);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(60 + x * 120 / w);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < h / 2; ++y)
            std::memset(f->data[p] + y * f->linesize[p], p == 1 ? 110 : 150, static_cast<size_t>(w / 2));
    return f;
}

// Exit status is not looked at here. A program that cannot start yields an empty string, which
// then fails the caller's comparison.
QString run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (out)
        *out = p.readAllStandardOutput();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(MediaTool, LinearAndDecibelLevels)
{
    auto s16 = audio(AV_SAMPLE_FMT_S16, 2, 64);
    put<int16_t>(s16.get(), 10, 0, 16384);
    // One loud sample among 64 gives the full 50 (16384 of 32768), so the level is a peak and not
    // an average.
    EXPECT_EQ(vn::CalculateLinerVolume(s16.get()), std::make_pair(50, 0));
    const auto db = vn::CalculateVolume(s16.get());
    // Decibels are taken from the raw sample value, not relative to full scale, so loud audio is
    // positive and silence is reported as 0 instead of minus infinity.
    EXPECT_NEAR(db.first, 20 * std::log10(16384.0), 1e-3);  // about 84.3 dB
    EXPECT_NEAR(db.first, 84.29, 0.01);
    EXPECT_FLOAT_EQ(db.second, 0.0f);
    put<int16_t>(s16.get(), 11, 1, -32768);
    EXPECT_EQ(vn::CalculateLinerVolume(s16.get()).second, 100);
    EXPECT_NEAR(vn::CalculateVolume(s16.get()).second, 90.31, 0.01);

    auto s32 = audio(AV_SAMPLE_FMT_S32, 2, 32);
    put<int32_t>(s32.get(), 0, 0, std::numeric_limits<int32_t>::max());
    // The magnitude of this value does not fit in int32_t, so a plain negation would overflow.
    put<int32_t>(s32.get(), 1, 1, std::numeric_limits<int32_t>::min());  // full scale negative
    EXPECT_EQ(vn::CalculateLinerVolume(s32.get()), std::make_pair(100, 100));

    auto flt = audio(AV_SAMPLE_FMT_FLT, 2, 16);
    put<float>(flt.get(), 3, 0, 0.5f);
    put<float>(flt.get(), 4, 1, -0.5f);
    EXPECT_EQ(vn::CalculateLinerVolume(flt.get()), std::make_pair(50, 50));

    // A mono block is read within its bounds: both levels from its one channel.
    auto mono = audio(AV_SAMPLE_FMT_S16, 1, 8);
    put<int16_t>(mono.get(), 7, 0, 32767);
    EXPECT_EQ(vn::CalculateLinerVolume(mono.get()), std::make_pair(100, 100));

    vn::test::LogCapture log;
    // Double samples are unsupported: both level functions return zeros and log one critical
    // message each, hence the count of 2.
    auto dbl = audio(AV_SAMPLE_FMT_DBL, 2, 8);
    EXPECT_EQ(vn::CalculateLinerVolume(dbl.get()), std::make_pair(0, 0));
    EXPECT_EQ(vn::CalculateVolume(dbl.get()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(log.count("Input sample fmt unexpected", QtCriticalMsg), 2);
    EXPECT_EQ(vn::CalculateAudioDataSize(s32.get()), 32 * 2 * 4);
    EXPECT_EQ(VnAudioConvert::GetAudioFrameDataSize(nullptr), 0);
}

TEST(MediaTool, CopiesAndDefaults)
{
    const VnSrcMediaParamContext d = vn::CreateDefaultMediaContext();
    EXPECT_EQ(d.width, -1);
    EXPECT_EQ(d.channelLayout, -1);
    EXPECT_EQ(d.sampleFormat, -1);
    EXPECT_EQ(d.timeBase.num, 0);

    // A pooled video frame copies into a frame of its own.
    FramePoolManager* pools = FramePoolManager::instance();
    auto pooled = std::make_shared<vn::Frame>();
    pooled->index = 43;
    pooled->kind = vn::Frame::VIDEO;
    pooled->fromPool = true;
    pooled->pts = 1234;
    // The pool number matches the index set above. The frame counts as in use until the last
    // reference to pooled goes.
    pooled->frame = pools->getFrame(43, 64, 48);
    ASSERT_NE(pooled->frame, nullptr);
    std::memset(pooled->frame->data[0], 77, 64 * 48);
    vn::FramePointer copy = vn::CopyFramePointer(pooled);
    EXPECT_EQ(copy->index, 0u);
    EXPECT_FALSE(copy->fromPool);
    EXPECT_EQ(copy->pts, 1234);
    EXPECT_EQ(copy->frame->data[0][64 * 48 - 1], 77);
    copy.reset();  // releasing the copy leaves the pool alone
    EXPECT_EQ(pools->inUseCount(43), 1);
    pooled.reset();
    EXPECT_EQ(pools->inUseCount(43), 0);

    auto a = std::make_shared<vn::Frame>();
    a->kind = vn::Frame::AUDIO;
    a->levelLeft = 12;
    auto src = audio(AV_SAMPLE_FMT_S32, 2, 4);
    put<int32_t>(src.get(), 3, 1, 99);
    a->frame = src.get();
    vn::FramePointer ac = vn::CopyFramePointer(a);
    // src owns the AVFrame that a->frame borrows, so the pointer is taken back before a is
    // destroyed and src alone is left to free it.
    a->frame = nullptr;
    EXPECT_TRUE(ac->ownsSamples);
    EXPECT_EQ(ac->levelLeft, 12);
    EXPECT_EQ(reinterpret_cast<int32_t*>(ac->frame->data[0])[7], 99);
}

TEST(MediaTool, I420CopyFieldsAndBottomUp)
{
    AVFrame* src = ramp(8, 4);
    src->pts = 9;
    AVFrame* dst = VnVideoConvert::i420New(8, 4, AV_PIX_FMT_YUV420P);
    // Luma is cleared first, so that a pixel copy made in spite of the false argument would show:
    // the source has 60 + 7 * 120 / 8 = 165 at column 7.
    std::memset(dst->data[0], 0, 32);
    EXPECT_EQ(VnVideoConvert::i420Copy(dst, src, false), 0);
    EXPECT_EQ(dst->pts, 9);
    EXPECT_EQ(dst->data[0][7], 0);  // no pixels copied
    // A bottom-up source (negative line sizes) is copied top-down.
    AVFrame view = *src;
    // view is a plain struct copy that borrows the planes of src, so it must not be freed. Each
    // plane pointer moves to its last row (luma by 3 lines, chroma by 1) and the negative line
    // size walks back up.
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? 4 : 2;
        view.data[p] = src->data[p] + (rows - 1) * src->linesize[p];
        view.linesize[p] = -src->linesize[p];
    }
    EXPECT_EQ(VnVideoConvert::i420Copy(dst, &view, true), 0);
    EXPECT_GT(dst->linesize[0], 0);
    EXPECT_EQ(dst->data[0][0], src->data[0][3 * src->linesize[0]]);
    EXPECT_EQ(VnVideoConvert::i420Copy(nullptr, src, true), -1);
    VnVideoConvert::i420Free(dst);
    VnVideoConvert::i420Free(src);
    VnVideoConvert::i420Free(nullptr);
}

TEST(MediaTool, RawYuvFile)
{
    QTemporaryDir dir;
    AVFrame* f = ramp(4, 2);
    const std::string path = (dir.path() + "/a.yuv").toStdString();
    ASSERT_TRUE(VnVideoConvert::saveYUVToFile(f, path));
    // The file holds only picture bytes: 4 * 2 of luma and 2 * 1 for each chroma plane, whatever
    // the line sizes are in memory.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 8 + 2 + 2);
    f->format = AV_PIX_FMT_RGB24;
    EXPECT_FALSE(VnVideoConvert::saveYUVToFile(f, path));
    // The real format is restored before the frame is freed; the RGB24 label only served to
    // provoke the refusal.
    f->format = AV_PIX_FMT_YUV420P;
    VnVideoConvert::i420Free(f);
}

// Stills decoded by ffprobe / ffmpeg: codec, size and pixels.
TEST(MediaTool, StillImagesDecodeElsewhere)
{
    QTemporaryDir dir;
    AVFrame* f = ramp();
    // The extension picks the codec regardless of letter case, and a name without one, or ending
    // in a dot, becomes a PNG. PNG needs a small tolerance for the trip from YUV to RGB and back;
    // JPEG needs more because it is lossy.
    struct Case {
        const char* name;
        const char* codec;
        int tolerance;
    } cases[] = {
        {"s.png", "png", 3}, {"s.JPG", "mjpeg", 6}, {"s.jpeg", "mjpeg", 6}, {"noext", "png", 3}, {"dot.", "png", 3}};
    for (const Case& c : cases) {
        const QString path = dir.path() + "/" + c.name;
        ASSERT_EQ(VnVideoConvert::saveI420ToImage(f, path.toStdString()), 0) << c.name;
        const QString probe = run(VN_FFPROBE_BIN, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "stream=codec_name,width,height", "-of", "csv=p=0", path});
        EXPECT_EQ(probe, QStringLiteral("%1,64,48").arg(c.codec)) << c.name;
        QByteArray raw;
        QProcess p;
        // The pixels are read straight from the process, because the text that run() returns is
        // decoded and trimmed. The expected 4608 bytes are 3072 of luma and twice 768 of chroma.
        p.start(VN_FFMPEG_BIN, {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
        ASSERT_TRUE(p.waitForFinished(30000));
        raw = p.readAllStandardOutput();
        ASSERT_EQ(raw.size(), 64 * 48 * 3 / 2) << c.name;
        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                worst =
                    std::max(worst, std::abs(int(uint8_t(raw[y * 64 + x])) - int(f->data[0][y * f->linesize[0] + x])));
        EXPECT_LE(worst, c.tolerance) << c.name;
        // The U plane follows the 64 * 48 luma bytes and is flat, so one sample near its start is
        // enough.
        const int u = uint8_t(raw[64 * 48 + 5]);
        EXPECT_NEAR(u, 110, c.tolerance) << c.name;
    }
    EXPECT_EQ(VnVideoConvert::saveI420ToImage(f, ""), -1);
    EXPECT_EQ(VnVideoConvert::saveI420ToImage(nullptr, (dir.path() + "/x.png").toStdString()), -1);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x.png"));
    VnVideoConvert::i420Free(f);
}

// A link planted where a still goes is replaced by a private file; its target is
// left untouched. A second save to the same name replaces the first.
TEST(MediaTool, StillReplacesPlantedLinkWithoutFollowingIt)
{
    QTemporaryDir dir;
    const QString victim = dir.path() + "/victim";
    {
        // The inner scope closes the file, so its content is on disk before the link is made.
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep");
    }
    const QString path = dir.path() + "/VANTREL-Screenshot-20260101-000000.png";
    ASSERT_TRUE(QFile::link(victim, path));
    AVFrame* f = ramp();
    ASSERT_EQ(VnVideoConvert::saveI420ToImage(f, path.toStdString()), 0);
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep"));
    const QFileInfo info(path);
    EXPECT_FALSE(info.isSymLink());
    // None of the group or other bits may be set: only the owner can read or write the still.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    const QString probe = run(VN_FFPROBE_BIN, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                               "stream=codec_name,width,height", "-of", "csv=p=0", path});
    EXPECT_EQ(probe, QStringLiteral("png,64,48"));
    ASSERT_EQ(VnVideoConvert::saveI420ToImage(f, path.toStdString()), 0);
    // The two entries are the victim and the still. QDir::System also lists broken links and
    // special files, so such leftovers would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2) << "no temporary file left";
    VnVideoConvert::i420Free(f);
}

// A PNG's pHYs chunk, read by Python from the file's bytes: square pixels for a frame that
// names no shape (a canvas shot), the frame's own shape otherwise.
TEST(MediaTool, PngStillsCarryThePixelShape)
{
    QTemporaryDir dir;
    // In FFmpeg a ratio of 0:1 means unknown, and it is written as 1 1. The final 0 is the unit
    // byte, which says that the two numbers give a ratio only.
    const struct {
        AVRational sar;
        const char* phys;
    } cases[] = {{{0, 1}, "1 1 0"}, {{1, 1}, "1 1 0"}, {{4, 3}, "4 3 0"}};
    for (const auto& c : cases) {
        AVFrame* f = ramp();
        f->sample_aspect_ratio = c.sar;
        const QString path = dir.path() + QStringLiteral("/s-%1-%2.png").arg(c.sar.num).arg(c.sar.den);
        ASSERT_EQ(VnVideoConvert::saveI420ToImage(f, path.toStdString()), 0);
        // The script skips the four bytes of the chunk name and unpacks nine: two big-endian
        // 32-bit numbers and the unit. A missing chunk prints none, which fails the comparison
        // readably.
        const QString phys = run("python3", {"-c",
                                             "import struct,sys\n"
                                             "d=open(sys.argv[1],'rb').read()\n"
                                             "i=d.find(b'pHYs')\n"
                                             "print(*struct.unpack('>IIB', d[i+4:i+13]) if i >= 0 else ['none'])",
                                             path});
        EXPECT_EQ(phys.toStdString(), c.phys) << c.sar.num << ":" << c.sar.den;
        VnVideoConvert::i420Free(f);
    }
}
