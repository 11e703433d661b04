/*
 * Tests the image compressor with generated pictures and judges its output with separate tools:
 * ImageMagick, file and exiftool. The cases follow its order of work: return a file that fits,
 * refuse one too big to decode, lower the JPEG quality, and only then reduce the size. Most tests
 * start the "within" flag at the opposite of the expected value, so that a call that never sets it
 * fails.
 */
#include "ImageCompressor.h"
#include "VnTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the trimmed standard output. A tool that is missing or fails normally gives an empty
// string, which the comparisons then reject.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// identify's view of a file: "<format> <width>x<height> <quality>".
QString identify(const QString& path)
{
    return run("identify", {"-format", "%m %wx%h %Q", path});
}

// Random colours hardly compress, so this picture stays large at any quality. The fixed seed makes
// the same picture on every run.
QImage noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        // The top byte is unused in RGB32 but expected to be ff; the random bits fill only the
        // three colour bytes.
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (rng.generate() & 0x00ffffffu);
    }
    return img;
}

// A gradient with a little grain: large as PNG, compressible as JPEG, so the
// quality steps matter.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(3);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int g = int(rng.generate() % 24);
            // The highest value is 199 + 23 = 222, so no channel overflows. The same grain goes to
            // all three channels and changes brightness more than hue.
            line[x] = qRgb((x * 200) / w + g, (y * 200) / h + g, 100 + g);
        }
    }
    return img;
}

class ImageCompressorTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ImageCompressorTest, FileWithinTheLimitIsReturnedUnchanged)
{
    const QString p = path("exact.png");
    ASSERT_TRUE(gradient(64, 64).save(p));
    bool within = false;
    // The limit equals the file size exactly, so the limit itself still counts as fitting.
    EXPECT_EQ(ImageCompressor::compressIfNeeded(p, QFileInfo(p).size(), &within), p);
    EXPECT_TRUE(within);
    EXPECT_EQ(ImageCompressor::compressIfNeeded(p, QFileInfo(p).size(), nullptr), p);
}

TEST_F(ImageCompressorTest, FileAboveTheDecodeLimitIsNotDecoded)
{
    const QString p = path("huge.png");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte above 200 MiB (200 * 1024 * 1024 = 209715200).
    ASSERT_TRUE(f.resize(209715201));  // sparse
    f.close();
    vn::test::LogCapture log;
    bool within = true;
    // On failure the source path comes back, so only the flag tells that the limit was missed.
    EXPECT_EQ(ImageCompressor::compressIfNeeded(p, 2097152, &within), p);
    EXPECT_FALSE(within);
    EXPECT_TRUE(log.contains("[ImageCompressor] file too large to attempt decode:"));
    EXPECT_FALSE(log.contains("decode failed"));
}

TEST_F(ImageCompressorTest, UndecodableFileFailsWithTheSourcePath)
{
    const QString p = path("not-an-image.png");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5000 bytes exceed the limit of 1000; a smaller file would be returned before decoding was
    // tried.
    f.write(QByteArray(5000, 'x'));
    f.close();
    vn::test::LogCapture log;
    bool within = true;
    EXPECT_EQ(ImageCompressor::compressIfNeeded(p, 1000, &within), p);
    EXPECT_FALSE(within);
    EXPECT_TRUE(log.contains("[ImageCompressor] decode failed:"));
}

TEST_F(ImageCompressorTest, TransparencyBecomesWhite)
{
    // JPEG has no alpha channel, so the clear half has to be given a colour.
    QImage img(400, 400, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QRandomGenerator rng(4);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 200; ++x)  // left half: opaque blue grain
            img.setPixel(
                x, y, qRgba(int(rng.generate() % 40), int(rng.generate() % 40), 200 + int(rng.generate() % 56), 255));
    const QString p = path("alpha.png");
    ASSERT_TRUE(img.save(p));
    bool within = false;
    // One byte below the file's size is the mildest limit that still forces a compression.
    const QString out = ImageCompressor::compressIfNeeded(p, QFileInfo(p).size() - 1, &within);
    ASSERT_NE(out, p);
    EXPECT_TRUE(within);
    EXPECT_EQ(run("file", {"--mime-type", "-b", out}), "image/jpeg");
    // ImageMagick's reading of the pixels: blue on the left, white where it was clear.
    const QString right = run("convert", {out, "-format", "%[fx:int(255*u.r)],%[fx:int(255*u.g)],%[fx:int(255*u.b)]",
                                          "-crop", "1x1+300+200", "info:"});
    const QStringList rgb = right.split(',');
    ASSERT_EQ(rgb.size(), 3) << right.toStdString();
    // JPEG is lossy, so nearly white is accepted instead of exactly 255.
    for (const QString& c : rgb)
        EXPECT_GE(c.toInt(), 245) << right.toStdString();
    const QString left = run("convert", {out, "-format", "%[fx:int(255*u.b)]", "-crop", "1x1+50+200", "info:"});
    // The source has at least 200 of blue here; 180 leaves room for the loss.
    EXPECT_GE(left.toInt(), 180);
}

TEST_F(ImageCompressorTest, SmallImageStopsAtQualityFortyWithoutDownscaling)
{
    const QString p = path("small.png");
    // Noise of this size cannot fit into 1000 bytes, so the quality goes down to its lowest step.
    // The result is still a new file, returned with the flag false.
    ASSERT_TRUE(noise(400, 300, 1).save(p));
    vn::test::LogCapture log;
    bool within = true;
    const QString out = ImageCompressor::compressIfNeeded(p, 1000, &within);
    ASSERT_NE(out, p);
    EXPECT_FALSE(within);
    EXPECT_EQ(identify(out), "JPEG 400x300 40");
    EXPECT_TRUE(log.contains("[ImageCompressor] still exceeds limit after compression:"));
}

TEST_F(ImageCompressorTest, LargeImageThatFitsAtSeventyKeepsItsSize)
{
    const QImage img = gradient(4000, 3000);
    const QString p = path("large.png");
    ASSERT_TRUE(img.save(p));
    // A limit between ImageMagick's encodings at 80 and 70 of the same picture.
    const QString at80 = path("80.jpg");
    const QString at70 = path("70.jpg");
    run("convert", {p, "-quality", "80", at80});
    run("convert", {p, "-quality", "70", at70});
    const qint64 s80 = QFileInfo(at80).size();
    const qint64 s70 = QFileInfo(at70).size();
    ASSERT_LT(s70, s80);
    bool within = false;
    // Halfway between the two sizes, quality 80 is too large and 70 fits. If 80 and 70 gave equal
    // sizes there would be no such limit, hence the assertion above.
    const QString out = ImageCompressor::compressIfNeeded(p, (s70 + s80) / 2, &within);
    ASSERT_NE(out, p);
    EXPECT_TRUE(within);
    EXPECT_EQ(identify(out), "JPEG 4000x3000 70");
    EXPECT_LE(QFileInfo(out).size(), (s70 + s80) / 2);
    EXPECT_EQ(ImageCompressor::compressIfNeeded(p, (s70 + s80) / 2, nullptr), out) << "same source, same output";
    // The name is the MD5 of the source path, not of the content, so the same source leads to the
    // same output file.
    EXPECT_EQ(QFileInfo(out).fileName(),
              QString::fromLatin1(QCryptographicHash::hash(p.toUtf8(), QCryptographicHash::Md5).toHex()) + ".jpg");
    EXPECT_EQ(QFileInfo(out).absolutePath(), QDir::tempPath() + "/VANTREL_STUDIO_CompressedImages");
}

TEST_F(ImageCompressorTest, DownscalesStepByStepUntilItFits)
{
    const QString p = path("noise.png");
    // Noise is still above 200000 bytes at quality 40, which forces the size steps.
    ASSERT_TRUE(noise(2000, 1500, 2).save(p));
    bool within = false;
    const QString out = ImageCompressor::compressIfNeeded(p, 200000, &within);
    ASSERT_NE(out, p);
    EXPECT_TRUE(within);
    EXPECT_LE(QFileInfo(out).size(), 200000);
    const QStringList id = identify(out).split(' ');
    ASSERT_EQ(id.size(), 3);
    EXPECT_EQ(id[0], "JPEG");
    EXPECT_EQ(id[2], "40") << "the size steps come after the lowest quality";
    const QStringList wh = id[1].split('x');
    EXPECT_LT(wh[0].toInt(), 2000);
    // The source is 4:3, and the cross product tests that without rounding: 1000 x 750 would give
    // 3000 on both sides.
    EXPECT_EQ(wh[0].toInt() * 3, wh[1].toInt() * 4) << "aspect ratio kept";
}

TEST_F(ImageCompressorTest, ExifOrientationSixIsApplied)
{
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    QPainter(&img).fillRect(0, 0, 300, 400, QColor(255, 0, 0));  // left half red
    const QString p = path("rotated.jpg");
    ASSERT_TRUE(img.save(p, "JPG", 100));
    // Only the tag is changed; the stored pixels stay 600 x 400. With -n the value is taken as a
    // number.
    ASSERT_EQ(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Orientation=6", "-n", p}), 0);
    ASSERT_EQ(run("exiftool", {"-s3", "-n", "-Orientation", p}), "6");
    bool within = false;
    // The size is read after the tag was written, as exiftool changes the file's length.
    const QString out = ImageCompressor::compressIfNeeded(p, QFileInfo(p).size() - 1, &within);
    ASSERT_NE(out, p);
    EXPECT_TRUE(within);
    // A decoder that ignored the tag would leave 600x400 here.
    EXPECT_EQ(identify(out).section(' ', 1, 1), "400x600") << "turned a quarter clockwise";
    // The left of the stored picture is now at the top.
    const QString top = run("convert", {out, "-format", "%[fx:int(255*u.r)]", "-crop", "1x1+200+100", "info:"});
    const QString bottom = run("convert", {out, "-format", "%[fx:int(255*u.r)]", "-crop", "1x1+200+500", "info:"});
    // The two points lie in the middle of the upper and lower halves, far from the edge at row 300
    // where the colours blend. Red on top and blue below also rules out a turn in the wrong
    // direction.
    EXPECT_GT(top.toInt(), 200);
    EXPECT_LT(bottom.toInt(), 60);
}

TEST_F(ImageCompressorTest, PictureAboveQtsDefaultAllocationLimitIsCompressed)
{
    // 6000 x 6000 x 4 bytes = 144 MB, above Qt's default limit of 128 MB.
    const QString p = path("big.png");
    ASSERT_TRUE(gradient(6000, 6000).save(p));
    bool within = false;
    const QString out = ImageCompressor::compressIfNeeded(p, 2097152, &within);
    // If the picture were refused at decoding, the source path would come back and this would
    // fail.
    ASSERT_NE(out, p);
    EXPECT_TRUE(within);
    EXPECT_LE(QFileInfo(out).size(), 2097152);
    EXPECT_EQ(run("file", {"--mime-type", "-b", out}), "image/jpeg");
}
