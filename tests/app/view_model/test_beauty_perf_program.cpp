// The program itself with the simulated gimbal camera, under Xvfb, in a private home and
// IPC folder, driven through the beauty panel by pointer and keys: the settings file,
// the OBS filter's state in the log, a restart, and the window at its initial and its
// minimum size.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

class BeautyPerfProgram : public ::testing::Test {
protected:
    void SetUp() override { home_.setScenario("gimbal-camera"); }

    bool waitFor(const std::function<bool()>& done, int ms = 30000) { return run_.waitFor(done, ms); }

    static bool run(const QString& program, const QStringList& args) { return vn::test::runTool(program, args, 20000); }

    QImage screenshot(const QString& name)
    {
        return vn::test::screenshot(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name);
    }

    QString configFile() const { return home_.appDataDir() + "/BeautyFilter.json"; }

    // "key type value" per key, sorted, as Python's json module reads the file.
    static QStringList pythonView(const QString& path)
    {
        QProcess q;
        q.start("/usr/bin/python3", {"-c",
                                     "import json,sys; d=json.load(open(sys.argv[1])); "
                                     "[print(k, type(v).__name__, v) for k, v in sorted(d.items())]",
                                     path});
        if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
            return {"python failed"};
        return QString::fromUtf8(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // A tab in the accent colour (the style lightens it) or a plain one.
    static bool isAccent(QRgb c) { return qBlue(c) > 200 && qBlue(c) - qGreen(c) > 40; }
    static bool isPlainTab(QRgb c) { return colourDistance(c, 0x34353c) < 24; }

    static int colourDistance(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    // The status lines of the performance indicator in `out`, in order.
    struct StatusLine {
        QString state;
        int percent;
        int cam;
        double expectedFps;
    };
    static QList<StatusLine> statusLines(const QByteArray& out)
    {
        static const QRegularExpression re(
            QStringLiteral(R"(\[PerfStall\] state=(\w+) percent=(\d+) cam=(-?\d+) fps_expected=([0-9.]+) )"));
        QList<StatusLine> lines;
        for (auto it = re.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
            const auto m = it.next();
            lines.append({m.captured(1), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toDouble()});
        }
        return lines;
    }

    // What is wrong with the status lines of one run, which lasts less than the 30 s
    // between periodic lines: each line is a change of grade, its state the grade of its
    // percentage (90 or more good, 70 to 89 mid, below 70 bad), for camera 1 at the
    // scenario's 30 fps.
    static QStringList statusProblems(const QList<StatusLine>& lines)
    {
        QStringList problems;
        QString previous = QStringLiteral("idle");
        for (const StatusLine& l : lines) {
            const QString grade = l.state == QLatin1String("idle") ? QStringLiteral("idle")
                                  : l.percent >= 90                ? QStringLiteral("good")
                                  : l.percent >= 70                ? QStringLiteral("mid")
                                                                   : QStringLiteral("bad");
            if (l.state != grade)
                problems << QStringLiteral("state %1 at %2%").arg(l.state).arg(l.percent);
            if (l.state == previous)
                problems << QStringLiteral("%1 again without a change").arg(l.state);
            if (l.state != QLatin1String("idle") && (l.cam != 1 || l.expectedFps != 30))
                problems << QStringLiteral("cam %1 at %2 fps").arg(l.cam).arg(l.expectedFps);
            previous = l.state;
        }
        return problems;
    }

    // The ball's colour for a state; none for "idle" (no ball).
    static std::optional<QRgb> ballColour(const QString& state)
    {
        if (state == QLatin1String("good"))
            return 0x3ccf6e;
        if (state == QLatin1String("mid"))
            return 0xf0b429;
        if (state == QLatin1String("bad"))
            return 0xf05252;
        return std::nullopt;
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

// Window coordinates of the side bar and the beauty panel (the window sits at the
// screen's origin).
constexpr int kBall[2] = {16 + 7, 16 + 18};
constexpr int kBeautyButton[2] = {40, 75};
constexpr int kSmoothTab[2] = {322, 121};
constexpr int kBeautyNoneTab[2] = {236, 121};
constexpr int kFaceNoneTab[2] = {236, 238};
constexpr int kBeautySlider[2] = {420, 158};

TEST_F(BeautyPerfProgram, PanelDrivesTheFilterAndTheSettingsSurviveARestart)
{
    ASSERT_TRUE(run_.start());
    const QString file = configFile();
    // The window's first expose holds the GUI thread until its first frame is swapped (over
    // 10 s under load); a click before then finds no panel button yet.
    ASSERT_TRUE(waitFor([&] {
        return run_.output().contains("Camera permission granted:") && QFile::exists(file) &&
               run_.output().contains("first frame: swapped");
    })) << run_.tail();
    EXPECT_TRUE(run_.output().contains("[VnOBSManager] addBeautyFilter: filter added"));
    EXPECT_EQ(pythonView(file).size(), 15);

    // The scenario's camera streams, so the indicator grades it: a status line at its first
    // graded tick (in every run that outlasts that tick, which at full load is the restart's
    // too; the line is the grade's log, not a sign of a stall), and the ball in the colour
    // of the latest grade.
    QImage shot;
    QString lastState;
    bool matched = false;  // waitFor asks once more after a true answer; the grade may move on
    ASSERT_TRUE(waitFor([&] {
        if (matched)
            return true;
        if (statusLines(run_.output()).isEmpty())
            return false;
        shot = screenshot("program_start.png");
        if (shot.isNull())
            return false;
        lastState = statusLines(run_.output()).constLast().state;
        const QRgb ball = shot.pixel(kBall[0], kBall[1]);
        const auto want = ballColour(lastState);
        matched = want ? colourDistance(ball, *want) < 24
                       : colourDistance(ball, 0x3ccf6e) > 60 && colourDistance(ball, 0xf0b429) > 60 &&
                             colourDistance(ball, 0xf05252) > 60;
        return matched;
    })) << lastState.toStdString()
        << "\n"
        << run_.tail();

    const auto click = [](const int* at) {
        return run("xdotool", {"mousemove", QString::number(at[0]), QString::number(at[1]), "click", "1"});
    };
    const auto smooth = [&] {
        for (const QString& line : pythonView(file))
            if (line.startsWith("beautySmooth "))
                return line.section(' ', 2).toDouble();
        return -1.0;
    };
    ASSERT_TRUE(click(kBeautyButton));
    ASSERT_TRUE(waitFor([&] {
        const QImage s = screenshot("program_panel.png");
        return !s.isNull() && isPlainTab(s.pixel(kSmoothTab[0] - 30, kSmoothTab[1])) &&
               isAccent(s.pixel(kBeautyNoneTab[0] - 30, kBeautyNoneTab[1]));
    }));
    const int writes = run_.output().count("write to json file.");
    ASSERT_TRUE(click(kSmoothTab));
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("[VnOBSManager] applyBeautyFilter active = true"); }));

    // The slider takes the focus on a click; arrow keys then step it to 55, as the
    // saved file reports.
    ASSERT_TRUE(click(kBeautySlider));
    ASSERT_TRUE(waitFor([&] { return run_.output().count("write to json file.") > writes; }));
    double v = smooth();
    for (int round = 0; round < 3 && v != 55; ++round) {
        const int steps = int(std::lround(55 - v));
        const int before = run_.output().count("write to json file.");
        ASSERT_TRUE(run("xdotool", {"key", "--repeat", QString::number(std::abs(steps)), "--delay", "20",
                                    steps > 0 ? "Right" : "Left"}));
        ASSERT_TRUE(waitFor([&] { return run_.output().count("write to json file.") > before && smooth() != v; }));
        v = smooth();
    }
    ASSERT_EQ(v, 55);
    EXPECT_TRUE(pythonView(file).contains("beautyEnabled bool True"));

    shot = screenshot("program_1440x760.png");
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(
        run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    ASSERT_TRUE(waitFor([&] {
        shot = screenshot("program_1124x580.png");
        // Beyond the smaller window the root stays black; the panel is still whole.
        return !shot.isNull() && colourDistance(shot.pixel(1200, 700), 0) < 8 &&
               colourDistance(shot.pixel(190, 200), 0x2a2b31) < 8 &&
               isAccent(shot.pixel(kSmoothTab[0] - 30, kSmoothTab[1]));
    }));
    EXPECT_EQ(statusProblems(statusLines(run_.output())).join("; ").toStdString(), "") << run_.tail();
    ASSERT_TRUE(run_.terminatesWith(0));

    // After a restart the panel opens on the saved choice.
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(waitFor([&] {
        return run_.output().contains("Camera permission granted:") && run_.output().contains("first frame: swapped");
    }));
    EXPECT_TRUE(run_.output().contains("[VnOBSManager] applyBeautyFilter active = true"));
    ASSERT_TRUE(click(kBeautyButton));
    ASSERT_TRUE(waitFor([&] {
        const QImage s = screenshot("program_restart.png");
        // The chosen tab in the accent colour, "None" of the beauty row not.
        return !s.isNull() && isAccent(s.pixel(kSmoothTab[0] - 30, kSmoothTab[1])) &&
               isPlainTab(s.pixel(kBeautyNoneTab[0] - 30, kBeautyNoneTab[1]));
    }));
    EXPECT_EQ(smooth(), 55);

    // "None" in both rows switches the filter off.
    const int offBefore = run_.output().count("[VnOBSManager] applyBeautyFilter active = false");
    ASSERT_TRUE(click(kBeautyNoneTab));
    ASSERT_TRUE(click(kFaceNoneTab));
    ASSERT_TRUE(waitFor([&] {
        return run_.output().count("[VnOBSManager] applyBeautyFilter active = false") > offBefore &&
               pythonView(file).contains("beautyEnabled bool False");
    }));
    EXPECT_EQ(smooth(), 55);
    EXPECT_EQ(statusProblems(statusLines(run_.output())).join("; ").toStdString(), "") << run_.tail();
    EXPECT_FALSE(run_.output().contains("BeautyPanel.qml:")) << "QML warnings of the panel";
    EXPECT_FALSE(run_.output().contains("PerfIndicator.qml:")) << "QML warnings of the indicator";
    ASSERT_TRUE(run_.terminatesWith(0));
}
