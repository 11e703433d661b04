/*
 * Checks the functions of `preview_formats` as plain calls, mostly against tables of inputs and
 * wanted results. Convexity is the exception: its answers come from a Python process that works
 * the same quads out independently, so python3 must be present. The other tests follow a camera's
 * formats from rate range, through the reduced list of formats, to the one chosen, and end with
 * the bitrate and buffer lookups.
 */
#include "FakePreviewPeers.h"
#include "PreviewFormats.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using Quad = std::array<QPoint, 4>;

// Convex or not by exact integer cross products, computed by Python.
QList<bool> pythonConvex(const QList<Quad>& quads)
{
    // Each quad becomes one line of eight integers, x before y, in corner order. The script relies
    // on that layout and answers with one line per quad, so results match the quads by position.
    QStringList lines;
    for (const Quad& q : quads) {
        QStringList nums;
        for (const QPoint& p : q)
            nums << QString::number(p.x()) << QString::number(p.y());
        lines << nums.join(' ');
    }
    // Takes the cross product at each corner and calls the quad convex when the nonzero signs all
    // agree. The triangle with a straight corner gives 0, 25, 50, 25, so it counts as convex; the
    // bow-tie has both -100 and 100, so it doesn't. Collinear corners give only zeros, which makes
    // `pos` and `neg` equal and the answer 0.
    const QString script = "import sys\n"
                           "for line in sys.stdin:\n"
                           "    v = [int(x) for x in line.split()]\n"
                           "    p = [(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])]\n"
                           "    c = []\n"
                           "    for i in range(4):\n"
                           "        a, b, d = p[i], p[(i + 1) % 4], p[(i + 2) % 4]\n"
                           "        c.append((b[0] - a[0]) * (d[1] - b[1]) - (b[1] - a[1]) * (d[0] - b[0]))\n"
                           "    pos = any(x > 0 for x in c)\n"
                           "    neg = any(x < 0 for x in c)\n"
                           "    print(1 if pos != neg else 0)\n";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script});
    py.write(lines.join('\n').toUtf8() + '\n');
    // The script reads until its input ends, so without this it would keep waiting and the call
    // below would time out.
    py.closeWriteChannel();
    // A missing interpreter, a timeout or a script error all end as an empty list, which the
    // caller has to tell apart by its size.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    QList<bool> out;
    for (const QString& s : QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        out << (s.trimmed() == "1");
    return out;
}

}  // namespace

TEST(PreviewFormats, ConvexityMatchesExactCrossProducts)
{
    QList<Quad> quads = {
        {QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)},  // square, one winding
        {QPoint(0, 0), QPoint(0, 10), QPoint(10, 10), QPoint(10, 0)},  // the other winding
        {QPoint(0, 0), QPoint(10, 10), QPoint(10, 0), QPoint(0, 10)},  // bow-tie
        {QPoint(0, 0), QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)},      // collinear
        {QPoint(0, 0), QPoint(10, 0), QPoint(2, 2), QPoint(0, 10)},    // concave
        {QPoint(0, 0), QPoint(5, 0), QPoint(10, 0), QPoint(5, 5)},     // triangle with a straight corner
        {QPoint(3, 3), QPoint(3, 3), QPoint(3, 3), QPoint(3, 3)},      // one point
    };
    // The fixed seed makes a failing index point to the same quad on the next run of the same
    // build.
    std::mt19937 rng(6401);
    std::uniform_int_distribution<int> coord(-40, 40);
    for (int i = 0; i < 400; ++i)
        quads << Quad{QPoint(coord(rng), coord(rng)), QPoint(coord(rng), coord(rng)), QPoint(coord(rng), coord(rng)),
                      QPoint(coord(rng), coord(rng))};
    const QList<bool> expected = pythonConvex(quads);
    // Must stop the test here, because the lines below index `expected` by position and an empty
    // list would be read out of range.
    ASSERT_EQ(expected.size(), quads.size()) << "python3 is needed";
    // Pins the reference itself to shapes whose answer is plain, so a broken script can't pass by
    // agreeing with equally wrong code.
    EXPECT_TRUE(expected[0] && expected[1]);
    EXPECT_FALSE(expected[2] || expected[3] || expected[4]);
    // Counts the convex quads so that the sample is known to hold both kinds: of the 407 quads,
    // between 11 and 396 must be convex.
    int convex = 0;
    for (int i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        EXPECT_EQ(preview_formats::isConvexQuadrilateral(q[0], q[1], q[2], q[3]), expected[i]) << i;
        convex += expected[i];
    }
    EXPECT_GT(convex, 10);
    EXPECT_LT(convex, quads.size() - 10);
}

// A range yields the multiples of ten inside it, so 7.5 to 60.5 starts at 10 and ends at 60. A
// single fixed rate is rounded instead: 29.97 gives 30, and 25 stays 25. The range 1 to 9 holds no
// multiple and gives an empty list.
TEST(PreviewFormats, RateCandidates)
{
    struct Row {
        double min, max;
        QList<int> rates;
    };
    const QList<Row> rows = {
        {5, 30, {10, 20, 30}}, {7.5, 60.5, {10, 20, 30, 40, 50, 60}},
        {29.97, 29.97, {30}},  {30, 30, {30}},
        {25, 25, {25}},        {1, 9, {}},
        {59.94, 59.94, {60}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(preview_formats::rateCandidates(r.min, r.max), r.rates) << r.min << "-" << r.max;
}

TEST(PreviewFormats, SupportedFormatsKeepSixteenByNineOnce)
{
    // Each input is width, height, lowest and highest rate. The 640x480 entry is dropped for its
    // shape, and 1280x720 at 5 to 60 expands to six rates. The order of the inputs is kept, so
    // 1920x1080@60 comes last and isn't sorted next to @30.
    const QList<PushPullParam> list = preview_formats::supportedFormats({
        {1920, 1080, 30, 30},
        {1080, 1920, 30, 30},  // portrait: the same format
        {640, 480, 5, 30},
        {1280, 720, 5, 60},
        {1920, 1080, 60, 60},
    });
    QStringList got;
    for (const PushPullParam& p : list)
        got << QStringLiteral("%1x%2@%3").arg(p.width()).arg(p.height()).arg(p.fps());
    EXPECT_EQ(got, QStringList({"1920x1080@30", "1280x720@10", "1280x720@20", "1280x720@30", "1280x720@40",
                                "1280x720@50", "1280x720@60", "1920x1080@60"}));
}

TEST(PreviewFormats, TargetChoice)
{
    const QList<PushPullParam> list = {format(1280, 720, 30), format(1920, 1080, 30), format(1920, 1080, 60),
                                       format(1280, 720, 60)};
    struct Row {
        std::optional<PushPullParam> def;
        PushPullParam want;
        bool configured;
    };
    // `configured` tells whether the default decided the choice. A 3840x2160 default is not in the
    // list, so it is ignored and the greatest format wins with the flag false.
    const QList<Row> rows = {
        {std::nullopt, format(1920, 1080, 60), false},
        {format(1280, 720, 60), format(1280, 720, 60), true},
        // The configured default wins even as the first entry.
        {format(1280, 720, 30), format(1280, 720, 30), true},
        {format(3840, 2160, 30), format(1920, 1080, 60), false},
    };
    for (const Row& r : rows) {
        const auto t = preview_formats::chooseTarget(list, r.def);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->format == r.want) << t->format.print().toStdString();
        EXPECT_EQ(t->configured, r.configured);
    }
    // Equal height: the wider; equal size: the higher rate.
    EXPECT_EQ(preview_formats::chooseTarget({format(1280, 720, 60), format(1920, 1080, 30)}, {})->format.width(),
              1920u);
    EXPECT_EQ(preview_formats::chooseTarget({format(1920, 1080, 30), format(1920, 1080, 60)}, {})->format.fps(), 60u);
    // With no formats there is nothing to choose, even when a default is given, so callers must
    // test the result before using it.
    EXPECT_FALSE(preview_formats::chooseTarget({}, format(1920, 1080, 30)));
}

TEST(PreviewFormats, BitratesAndBuffers)
{
    // The name is matched with its case: "720P" gives 3500 but "720p" falls to the general 3000.
    // The rate counts too, as 1080P has 4500 at 30 and 3000 at 60.
    EXPECT_EQ(preview_formats::bitrateFor("1080P", 30), 4500);
    EXPECT_EQ(preview_formats::bitrateFor("1080P", 60), 3000);
    EXPECT_EQ(preview_formats::bitrateFor("4K", 30), 3000);
    EXPECT_EQ(preview_formats::bitrateFor("720p", 30), 3000);
    EXPECT_EQ(preview_formats::bitrateFor("720P", 30), 3500);
    // An index outside 0 to 2 gives 1000 ms, and an unlisted time such as 450 gives index 2, so
    // both directions fall back to the longest buffer.
    const QList<std::pair<int, int>> ms = {{0, 300}, {1, 600}, {2, 1000}, {5, 1000}, {-1, 1000}};
    for (auto [index, value] : ms)
        EXPECT_EQ(preview_formats::transportBufferMsFromIndex(index), value);
    const QList<std::pair<int, int>> idx = {{300, 0}, {600, 1}, {1000, 2}, {450, 2}};
    for (auto [value, index] : idx)
        EXPECT_EQ(preview_formats::transportBufferIndexFromMs(value), index);
}
