// The .cube reader: tables written here, checked against the stated arithmetic and
// against FFmpeg's lut3d filter (trilinear) on the 729 grid points.
#include "ColorGradingVM.h"
#include "FakeColorGradingPeers.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using Fn = std::function<std::array<double, 3>(double, double, double)>;

quint16 at(const QByteArray& t, int plane, int r, int g, int b)
{
    // A plane has 729 samples of two bytes, 1458 in all, with red running fastest. Green's sample
    // at r 0, g 4, b 0 is at 1458 + 2 * 36 = 1530, low byte first.
    const int i = plane * 1458 + 2 * (r + 9 * g + 81 * b);
    return quint16(quint8(t[i]) | (quint8(t[i + 1]) << 8));
}

QString cube(int n, const Fn& fn, const QString& head = {})
{
    // The default header is used when no head is given. The test is for null, so a caller can pass
    // its own header text.
    QString s = head.isNull() ? QString("# test\nLUT_3D_SIZE %1\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n").arg(n) : head;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // A table of size 1 has a single point at 0; dividing by 1 instead of n - 1 = 0
                // keeps its coordinate a number.
                const double d = n > 1 ? n - 1 : 1;
                // The function is called once per row in file order, red fastest. The random
                // tables depend on this.
                const auto o = fn(i / d, j / d, k / d);
                s += QString::asprintf("%.6f %.6f %.6f\n", o[0], o[1], o[2]);
            }
    return s;
}

class LutCube : public ::testing::Test {
protected:
    QString write(const QString& name, const QString& text)
    {
        // The file is closed when it goes out of scope, so the text is on disk before the path is
        // used. The same name overwrites the earlier file.
        const QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return p;
    }
    QByteArray parse(const QString& text) { return rig.vm->parseCubeToLut3d(write("t.cube", text)); }

    // FFmpeg's trilinear lut3d at the 729 grid points u/8, v/8, w/8: three planes of
    // floats in the view model's sample order (r + 9g + 81b).
    std::array<std::vector<float>, 3> ffmpegGrid(const QString& cubePath)
    {
        std::vector<float> g(729), b(729), r(729);
        for (int w = 0; w < 9; ++w)
            for (int v = 0; v < 9; ++v)
                for (int u = 0; u < 9; ++u) {
                    const int i = u + 9 * v + 81 * w;
                    r[i] = u / 8.f;
                    g[i] = v / 8.f;
                    b[i] = w / 8.f;
                }
        // The gbrpf32le format stores whole planes in the order green, blue, red, so the input is
        // written that way.
        QByteArray raw;
        for (const auto* plane : {&g, &b, &r})
            raw.append(reinterpret_cast<const char*>(plane->data()), 729 * 4);
        // The empty write just provides the path; the binary samples follow below, as they must
        // not pass through a text conversion.
        const QString in = write("grid.raw", QString());
        QFile f(in);
        f.open(QIODevice::WriteOnly);
        f.write(raw);
        f.close();
        const QString out = dir.filePath("out.raw");
        QProcess p;
        // The 729 points form a picture of 729 by 1 pixels, so each pixel is one grid point and
        // keeps its place in the output.
        p.start(VN_FFMPEG,
                {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s", "729x1", "-i", in, "-vf",
                 "lut3d=file=" + cubePath + ":interp=trilinear", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", out});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile o(out);
        o.open(QIODevice::ReadOnly);
        const QByteArray res = o.readAll();
        EXPECT_EQ(res.size(), 729 * 4 * 3);
        std::array<std::vector<float>, 3> planes{std::vector<float>(729), std::vector<float>(729),
                                                 std::vector<float>(729)};
        // Copy only a complete result. Otherwise the planes stay at zero and the size check above
        // has already recorded the failure.
        if (res.size() == 729 * 12) {
            // A plane takes 729 * 4 = 2916 bytes. The result is put in the order red, green, blue,
            // to match the planes of the parsed table.
            std::memcpy(planes[1].data(), res.constData(), 729 * 4);         // green
            std::memcpy(planes[2].data(), res.constData() + 2916, 729 * 4);  // blue
            std::memcpy(planes[0].data(), res.constData() + 5832, 729 * 4);  // red
        }
        return planes;
    }

    void expectAgreesWithFfmpeg(const QString& cubePath)
    {
        const QByteArray t = rig.vm->parseCubeToLut3d(cubePath);
        ASSERT_EQ(t.size(), 4374);
        const auto ref = ffmpegGrid(cubePath);
        // Red and blue use ten bits and green twelve, so full scale is 1023 and 4095.
        const float scale[3] = {1023.f, 4095.f, 1023.f};
        int worst = 0;
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 729; ++i) {
                const int want = int(std::clamp(ref[p][i], 0.f, 1.f) * scale[p]);
                // The index is split back into grid coordinates: 100 gives r 1, g 2, b 1, since 1
                // + 18 + 81 = 100.
                const int got = at(t, p, i % 9, (i / 9) % 9, i / 81);
                worst = std::max(worst, std::abs(want - got));
            }
        // Both sides cut off the fraction, so a tiny difference in the float arithmetic next to a
        // whole number may shift a sample by 1.
        EXPECT_LE(worst, 1) << cubePath.toStdString();
    }

    // The fixture is made anew for each test, and the directory with its files is removed along
    // with it.
    QTemporaryDir dir;
    GradingRig rig;
};

const Fn identity = [](double r, double g, double b) { return std::array<double, 3>{r, g, b}; };

}  // namespace

TEST_F(LutCube, Identity32)
{
    const QByteArray t = parse(cube(32, identity));
    ASSERT_EQ(t.size(), 4374);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(at(t, p, 0, 0, 0), 0);
    EXPECT_EQ(at(t, 0, 8, 8, 8), 1023);
    EXPECT_EQ(at(t, 1, 8, 8, 8), 4095);
    EXPECT_EQ(at(t, 2, 8, 8, 8), 1023);
    // Point 4 falls halfway between the file's points 15 and 16.
    const float mean = (15.f / 31.f + 16.f / 31.f) / 2.f;
    EXPECT_NEAR(at(t, 0, 4, 0, 0), int(mean * 1023.f), 1);
    EXPECT_NEAR(at(t, 1, 0, 4, 0), int(mean * 4095.f), 1);
    EXPECT_NEAR(at(t, 2, 0, 0, 4), int(mean * 1023.f), 1);
    // Red alone is raised here, so the green plane has to stay at 0; a value would mean that axes
    // or planes were mixed up.
    EXPECT_EQ(at(t, 1, 4, 0, 0), 0);
}

TEST_F(LutCube, Size9PassesRowsThrough)
{
    QString text = "LUT_3D_SIZE 9\n";
    // With nine points per axis the file's grid is the table's own, so each row lands unblended.
    // Row 100 stands out to prove its place at r 1, g 2, b 1.
    for (int i = 0; i < 729; ++i)
        text += i == 100 ? "1.0 0.5 0.0\n" : QString::asprintf("%.6f 0 0\n", (i % 9) / 8.0);
    const QByteArray t = parse(text);
    ASSERT_EQ(t.size(), 4374);
    EXPECT_EQ(at(t, 0, 100 % 9, (100 / 9) % 9, 100 / 81), 1023);
    // 0.5 * 4095 = 2047.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(at(t, 1, 100 % 9, (100 / 9) % 9, 100 / 81), 2047);
    EXPECT_EQ(at(t, 2, 100 % 9, (100 / 9) % 9, 100 / 81), 0);
    EXPECT_EQ(at(t, 0, 3, 0, 0), int(3 / 8.f * 1023.f));
}

TEST_F(LutCube, Sizes1And2)
{
    // A single row fills the whole grid. 0.25 * 1023 = 255.75 becomes 255, 0.5 * 4095 becomes 2047
    // and 0.75 * 1023 = 767.25 becomes 767.
    const QByteArray one = parse("LUT_3D_SIZE 1\n0.25 0.5 0.75\n");
    ASSERT_EQ(one.size(), 4374);
    for (int i : {0, 4, 8})
        EXPECT_EQ(at(one, 0, i, 8 - i, i), 255) << i;
    EXPECT_EQ(at(one, 1, 3, 3, 3), 2047);
    EXPECT_EQ(at(one, 2, 8, 8, 8), 767);
    const QByteArray two = parse(cube(2, identity));
    ASSERT_EQ(two.size(), 4374);
    // Between two points the nine samples are even steps of an eighth, for example 4 * 0.125 *
    // 1023 = 511.5, stored as 511.
    for (int u = 0; u < 9; ++u)
        EXPECT_EQ(at(two, 0, u, 0, 0), int(float(u) * 0.125f * 1023.f)) << u;
}

TEST_F(LutCube, KeywordsAndBrokenFiles)
{
    // The eight corners of a size 2 table, red fastest. A header that asks for another number of
    // rows makes this text invalid.
    const QString rows8 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    struct Case {
        const char* name;
        QString text;
        bool valid;
    };
    // Lines that are not recognised as keywords count as rows, and a row that holds no numbers
    // spoils the file. 4294967298 is 2^32 + 2 and would pass as 2 if it were cut to 32 bits. The
    // short case loses its last six characters, which is exactly the eighth row.
    const Case cases[] = {
        {"lower-case size", "lut_3d_size 2\n" + rows8, true},
        {"title and 1D size skipped", "TITLE \"a b c\"\nLUT_1D_SIZE 2\nLUT_3D_SIZE 2\n" + rows8, true},
        {"fourth field and comment", "LUT_3D_SIZE 2\n" + QString(rows8).replace("\n", " 9 # x\n"), true},
        {"later size wins", "LUT_3D_SIZE 3\nLUT_3D_SIZE 2\n" + rows8, true},
        {"lower-case domain is a row", "LUT_3D_SIZE 2\ndomain_min 0 0 0\n" + rows8, false},
        {"input range is a row", "LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0.0 1.0\n" + rows8, false},
        {"no size", rows8, false},
        {"size no number", "LUT_3D_SIZE two\n" + rows8, false},
        {"size zero", "LUT_3D_SIZE 0\n", false},
        {"size negative", "LUT_3D_SIZE -2\n" + rows8, false},
        {"size beyond 32 bits", "LUT_3D_SIZE 4294967298\n" + rows8, false},
        {"row short", "LUT_3D_SIZE 2\n" + rows8.left(rows8.size() - 6), false},
        // 2048 cubed wraps to 0 in 32 bits; an empty table is still no table.
        {"cube wraps 32 bits", "LUT_3D_SIZE 2048\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).size(), c.valid ? 4374 : 0) << c.name;
    // A file that cannot be opened gives the same empty result as a broken one.
    EXPECT_TRUE(rig.vm->parseCubeToLut3d(dir.filePath("absent.cube")).isEmpty());
}

TEST_F(LutCube, DomainLinesDoNotRescale)
{
    const QString head = "LUT_3D_SIZE 2\nDOMAIN_MIN -1 -1 -1\nDOMAIN_MAX 2 2 2\n";
    // The rows are the same and just the domain lines differ, so equal tables show that the domain
    // is read over and not applied.
    EXPECT_EQ(parse(cube(2, identity, head)), parse(cube(2, identity)));
}

TEST_F(LutCube, OutOfRangeOutputsAreHeldToThePlane)
{
    // The three outputs leave the range at the top, at the bottom and from the top edge upwards.
    // They must stop at 0 or full scale and not wrap in the 16-bit sample.
    const QByteArray t = parse(cube(9, [](double r, double, double) {
        return std::array<double, 3>{r * 1.5, -0.1, 1.0 + r};
    }));
    ASSERT_EQ(t.size(), 4374);
    EXPECT_EQ(at(t, 0, 8, 0, 0), 1023);
    // Inside the range the value is untouched: 0.5 * 1.5 = 0.75, and 0.75 * 1023 is stored as 767.
    EXPECT_EQ(at(t, 0, 4, 0, 0), int(0.75f * 1023.f));
    EXPECT_EQ(at(t, 1, 3, 3, 3), 0);
    EXPECT_EQ(at(t, 2, 0, 0, 0), 1023);
    EXPECT_EQ(at(t, 2, 5, 0, 0), 1023);
}

TEST_F(LutCube, ResourcesAgreeWithFfmpeg)
{
    for (const char* name : {"posi", "nega", "jfilm", "bleach", "mono"}) {
        QFile res(QString(":/res2/data/lut/%1.cube").arg(name));
        ASSERT_TRUE(res.open(QIODevice::ReadOnly)) << name;
        const QString text = QString::fromUtf8(res.readAll());
        EXPECT_TRUE(text.contains("LUT_3D_SIZE 32"));
        // 32 cubed is 32768 rows; the other five are lines that hold no row.
        EXPECT_EQ(text.count('\n'), 32768 + 5) << name;
        // FFmpeg cannot open a Qt resource path, so the text is first copied to a real file.
        expectAgreesWithFfmpeg(write(QString(name) + ".cube", text));
        // The view model reads the resource itself the same way.
        EXPECT_EQ(rig.vm->parseCubeToLut3d(QString(":/res2/data/lut/%1.cube").arg(name)),
                  rig.vm->parseCubeToLut3d(dir.filePath(QString(name) + ".cube")));
    }
}

TEST_F(LutCube, RandomTablesAgreeWithFfmpeg)
{
    // The fixed seed gives the same tables on each run, so a failure can be repeated.
    QRandomGenerator gen(69);
    // With 17 points the nine samples fall on file points (16 / 8 = 2 steps), with 5 they fall on
    // points and halfway between, and with 32 the fractions vary.
    for (int n : {17, 32, 5}) {
        std::vector<std::array<double, 3>> rows(size_t(n) * n * n);
        for (auto& r : rows)
            r = {gen.bounded(1.0), gen.bounded(1.0), gen.bounded(1.0)};
        // The coordinates are ignored and the rows handed out in order, so the counter must start
        // at 0 for each table.
        size_t next = 0;
        expectAgreesWithFfmpeg(
            write(QString("rand%1.cube").arg(n), cube(n, [&](double, double, double) { return rows[next++]; })));
    }
}
