// The program with the simulated gimbal camera under Xvfb, in a private home, its window
// at 1124x580: a QML driver inside the program opens the settings dialog on each page
// (each screenshot shows the dialog whole and nothing of a page past its margins), then
// switches the canvas to portrait (the progress animates to 1.0, the setting is stored
// after it, libobs resets to 1080x1920) and, on the way back, turns round at 0.4.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QStringList kPages = {"AspectRatio", "Recording", "LiveStreaming", "RemoteControl", "Language",
                            "Hotkey",      "Feedback",  "Display",       "About"};

// Steps 1..9 show the pages; 10 portrait; 11 (and each later odd step up to 19, for a try
// again) landscape, turning back to portrait at 0.4; 21 logs "settled" once timers started
// before it (the 24 ms store) have run.
QString driverQml(const QString& stepFile)
{
    return QStringLiteral(
               "import QtQuick\n"
               "QtObject {\n"
               "  id: d\n"
               "  property int step: 0\n"
               "  property real t0: 0\n"
               "  property bool turnAt04: false\n"
               "  readonly property var pages: [%2]\n"
               "  function requested() {\n"
               "    var x = new XMLHttpRequest()\n"
               "    x.open('GET', '%1', false)\n"
               "    x.send()\n"
               "    return parseInt(x.responseText) || 0\n"
               "  }\n"
               "  property var watch: Connections {\n"
               "    target: cppGlobalViewModel\n"
               "    function onAspectRatioProgressChanged() {\n"
               "      var v = cppGlobalViewModel.aspectRatioProgress\n"
               "      console.info('[drive] progress', Date.now() - d.t0, v, 'end')\n"
               "      if (d.turnAt04 && v <= 0.4) {\n"
               "        d.turnAt04 = false\n"
               "        Qt.callLater(function() {\n"
               "          console.info('[drive] turn at', cppGlobalViewModel.aspectRatioProgress, 'end')\n"
               "          cppGlobalViewModel.changeAspectRatio(1)\n"
               "        })\n"
               "      }\n"
               "    }\n"
               "    function onIsPortraitAppliedChanged() {\n"
               "      console.info('[drive] applied', Date.now() - d.t0, cppGlobalViewModel.isPortraitApplied, 'end')\n"
               "    }\n"
               "  }\n"
               "  property var settle: Timer {\n"
               "    interval: 200\n"
               "    onTriggered: console.info('[drive] settled')\n"
               "  }\n"
               "  property var ticker: Timer {\n"
               "    interval: 100; repeat: true; running: true\n"
               "    onTriggered: {\n"
               "      var want = d.requested()\n"
               "      if (want <= d.step) return\n"
               "      d.step = want\n"
               "      if (want === 1) cppGlobalViewModel.globalSettingOpen()\n"
               "      if (want <= 9) {\n"
               "        cppGlobalViewModel.changeActiveSettingMenu(d.pages[want - 1])\n"
               "        console.info('[drive] page', cppGlobalViewModel.activeSettingMenu)\n"
               "      } else if (want === 10) {\n"
               "        cppGlobalViewModel.changeActiveSettingMenu('AspectRatio')\n"
               "        d.t0 = Date.now()\n"
               "        console.info('[drive] portrait from', cppGlobalViewModel.aspectRatioProgress)\n"
               "        cppGlobalViewModel.changeAspectRatio(1)\n"
               "      } else if (want >= 11 && want <= 19 && want % 2 === 1) {\n"
               "        d.t0 = Date.now()\n"
               "        d.turnAt04 = true\n"
               "        console.info('[drive] landscape from', cppGlobalViewModel.aspectRatioProgress)\n"
               "        cppGlobalViewModel.changeAspectRatio(0)\n"
               "      } else if (want === 21) {\n"
               "        settle.start()\n"
               "      }\n"
               "    }\n"
               "  }\n"
               "}\n")
        .arg(QUrl::fromLocalFile(stepFile).toString(), "'" + kPages.join("','") + "'");
}

struct Sample {
    double t;
    double v;
};

class SettingProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        stepFile_ = home_.tmpFile("step");
        ASSERT_TRUE(setStep(0));
        ASSERT_TRUE(home_.setDriver(driverQml(stepFile_).toUtf8()));
        home_.setScenario("gimbal-camera");
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        // Xvfb does not hold swaps to a refresh rate, so Qt's vsync-driven animation driver
        // would step 16.7 ms a frame however fast frames come; told there is no vsync, Qt
        // drives the GUI thread's animations from the system clock the timings below read.
        home_.setEnv("QSG_NO_VSYNC", "1");
    }

    bool setStep(int step)
    {
        QFile f(stepFile_);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray::number(step)) > 0;
    }

    bool waitFor(const std::function<bool()>& done, int ms = 30000) { return run_.waitFor(done, ms); }

    static bool run(const QString& program, const QStringList& args) { return vn::test::runTool(program, args, 20000); }

    // What X reports of the program's windows: for failure messages.
    static std::string windows()
    {
        QProcess q;
        q.setProcessChannelMode(QProcess::MergedChannels);
        q.start("xdotool", {"search", "--name", "VANTREL", "getwindowname", "%@", "getwindowgeometry", "%@"});
        vn::test::finishProcess(q, 20000);
        return q.readAll().toStdString();
    }

    static QImage screenshot(const QString& name)
    {
        return vn::test::screenshot(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name);
    }

    // The "aspectRatio" of the stored settings as Python's json module reads the file.
    QString storedAspect() const
    {
        const QString file = home_.appDataDir() + "/globalSettingConfig.json";
        QProcess q;
        q.start("/usr/bin/python3",
                {"-c", "import json,sys; print(json.load(open(sys.argv[1])).get('aspectRatio'))", file});
        if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
            return {};
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
    }

    // The driver's progress lines after `from` in the output, up to `to` (or the end).
    QList<Sample> progress(qsizetype from, qsizetype to = -1) const
    {
        const QString text = QString::fromUtf8(out_.mid(from, to < 0 ? -1 : to - from));
        static const QRegularExpression line("\\[drive\\] progress (-?[0-9.]+) ([-0-9.e]+) end");
        QList<Sample> samples;
        for (auto it = line.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            samples.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        return samples;
    }

    qsizetype at(const char* needle, qsizetype from = 0) const { return out_.indexOf(needle, from); }

    vn::test::ProgramHome home_;
    QString stepFile_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
    // The program's output so far.
    const QByteArray& out_ = run_.output();
};

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of the rectangle [x0, x1) x [y0, y1) farther than `tolerance` from `colour`.
int strays(const QImage& s, int x0, int y0, int x1, int y1, QRgb colour, int tolerance = 24)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += distance(s.pixel(x, y), colour) > tolerance;
    return n;
}

// A pixel of `colour` within two pixels of (x, y).
bool near(const QImage& s, int x, int y, QRgb colour)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (distance(s.pixel(x + dx, y + dy), colour) < 40)
                return true;
    return false;
}

// The window is 1124x580 at the origin; the dialog 1104x560 centred in it: its menu
// on the left 200 wide (over the dialog's left edge), the page beside it with margins of 24.
constexpr int kLeft = 10, kTop = 10, kRight = 1114, kBottom = 570, kMenuRight = kLeft + 200;
constexpr QRgb kBackground = 0x1e1f24, kSurface = 0x2a2b31, kBorder = 0x44454d, kText = 0xe8e8ec, kAccent = 0x8f6bff;
// The menu's rows, 40 apart, the first centred here; the chosen one is raised.
constexpr int kMenuRow0 = kTop + 69;
constexpr QRgb kRaised = 0x34353c;

// The accent outline of the canvas shape on the aspect page: its size.
QSize aspectShape(const QImage& s)
{
    // Below the buttons' row: the title and the buttons take the first ~100 pixels.
    int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
    for (int y = kTop + 110; y < kBottom - 24; ++y)
        for (int x = kMenuRight + 4; x < kRight - 24; ++x)
            if (distance(s.pixel(x, y), kAccent) < 60) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? QSize() : QSize(x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace

TEST_F(SettingProgram, PagesFitAndPortraitAnimatesThenStoresAndResetsTheCanvas)
{
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(waitFor([&] { return out_.contains("QML driver loaded:") && out_.contains("base resolution"); }))
        << out_.right(3000).toStdString();
    ASSERT_TRUE(
        run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    // Taken and drawn at the new size: the top bar ends at the window's right edge. (The
    // canvas below stays black until the camera's first picture, which a loaded machine
    // may not show for a long time.)
    QImage shot;
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            shot = screenshot("setting_program_window.png");
            return !shot.isNull() && distance(shot.pixel(1200, 700), 0) < 8 &&
                   distance(shot.pixel(1120, 10), kSurface) < 8 && distance(shot.pixel(1130, 10), 0) < 8 &&
                   windows().find("Geometry: 1124x580") != std::string::npos;
        },
        20000))
        << windows();

    // Every page: the dialog's four edges in the window, nothing of the page in its
    // bottom or right margin, nothing of the menu at its foot, a title drawn.
    QImage previous;
    for (int i = 0; i < kPages.size(); ++i) {
        const QString page = kPages[i];
        ASSERT_TRUE(setStep(i + 1));
        ASSERT_TRUE(waitFor([&] { return out_.contains("[drive] page " + page.toUtf8()); }))
            << out_.right(3000).toStdString();
        const QString name = "setting_program_" + page + ".png";
        const bool drawn = vn::test::waitUntil(
            [&] {
                shot = screenshot(name);
                if (shot.isNull() || distance(shot.pixel(kLeft, 300), kSurface) > 8 ||
                    !near(shot, kRight - 1, 300, kBorder))
                    return false;
                // A frame of the page before still has the earlier row raised.
                if (distance(shot.pixel(kLeft + 170, kMenuRow0 + 40 * i), kRaised) > 6)
                    return false;
                const QRect title(kMenuRight + 24, kTop + 24, 400, 30);
                return previous.isNull() || shot.copy(title) != previous.copy(title);
            },
            15000);
        ASSERT_TRUE(drawn) << page.toStdString();
        previous = shot;
        EXPECT_TRUE(near(shot, (kLeft + kRight) / 2, kTop, kBorder)) << page.toStdString();
        EXPECT_TRUE(near(shot, (kLeft + kRight) / 2, kBottom - 1, kBorder)) << page.toStdString();
        EXPECT_EQ(strays(shot, kMenuRight + 4, kBottom - 22, kRight - 4, kBottom - 3, kBackground), 0)
            << page.toStdString();
        EXPECT_EQ(strays(shot, kRight - 22, kTop + 44, kRight - 4, kBottom - 4, kBackground), 0) << page.toStdString();
        EXPECT_EQ(strays(shot, kLeft + 12, kBottom - 20, kMenuRight - 12, kBottom - 6, kSurface), 0)
            << page.toStdString();
        const int titleArea = 400 * 30;
        EXPECT_GT(titleArea - strays(shot, kMenuRight + 24, kTop + 24, kMenuRight + 424, kTop + 54, kText, 60), 5)
            << page.toStdString();
        if (page == "AspectRatio") {
            EXPECT_EQ(aspectShape(shot), QSize(192, 108));
        }
    }

    // Portrait.
    const qsizetype portraitAt = out_.size();
    ASSERT_TRUE(setStep(10));
    ASSERT_TRUE(waitFor([&] {
        const qsizetype a = at("[drive] applied", portraitAt);
        return a >= 0 && at("base resolution", a) >= 0;
    })) << out_.mid(portraitAt).toStdString();
    const qsizetype appliedAt = at("[drive] applied", portraitAt);
    EXPECT_TRUE(out_.mid(appliedAt, 40).contains("true")) << out_.mid(appliedAt, 60).toStdString();
    const QList<Sample> up = progress(portraitAt, appliedAt);
    // A GUI thread held up past a frame skips values, so only the bounds are checked here.
    ASSERT_FALSE(up.isEmpty());
    int inside = 0;
    // Qt's animation clock ticks for all running animations at once: one started between
    // two ticks is credited at its first tick with the time since the tick before, and
    // Qt brings that clock up to date first only when more than 50 ms have passed. Without
    // vsync the clock is stepped by a 16 ms system timer, 1000/60 ms a step, on a fixed
    // grid: a tick the GUI thread delays is followed by one sooner, so a value may lag
    // the clock but never leads the call by more than the catch-up and the step's excess.
    constexpr double kQtCatchUpMs = 50.0;
    constexpr double kQtStepRate = (1000.0 / 60.0) / 16.0;
    for (int i = 0; i < up.size(); ++i) {
        EXPECT_LE(up[i].v * 125.0, up[i].t * kQtStepRate + kQtCatchUpMs + 1) << i << ": " << up[i].t << " ms";
        if (i > 0) {
            EXPECT_GE(up[i].v, up[i - 1].v) << i;
        }
        inside += up[i].v > 0.0 && up[i].v < 1.0;
    }
    std::printf("portrait progress: %d values, %d between 0 and 1\n", int(up.size()), inside);
    EXPECT_DOUBLE_EQ(up.last().v, 1.0);
    EXPECT_LT(up.last().t, 5000);
    static const QRegularExpression appliedLine("\\[drive\\] applied (-?[0-9]+) true end");
    const auto applied = appliedLine.match(QString::fromUtf8(out_.mid(appliedAt)));
    ASSERT_TRUE(applied.hasMatch());
    // Stored after the 24 ms pause that follows the last frame.
    EXPECT_GE(applied.captured(1).toDouble() - up.last().t, 20);
    EXPECT_LT(applied.captured(1).toDouble() - up.last().t, 3000);
    const QByteArray reset = out_.mid(at("base resolution", appliedAt), 40);
    EXPECT_TRUE(reset.contains("1080x1920")) << reset.toStdString();
    EXPECT_TRUE(vn::test::waitUntil([&] { return storedAspect() == "1"; }));
    ASSERT_TRUE(vn::test::waitUntil([&] {
        shot = screenshot("setting_program_aspect_portrait.png");
        return aspectShape(shot) == QSize(108, 192);
    }));

    // Landscape, turned back at 0.4: the new animation starts where the progress stands.
    // A GUI thread held up for longer than the 125 ms animation lets it end before the
    // driver turns; the turn then goes back to portrait from 0, and the test tries again.
    static const QRegularExpression turnLine("\\[drive\\] turn at ([0-9.e-]+) end");
    qsizetype backAt = -1;
    qsizetype turnAt = -1;
    double turnValue = 0.0;
    for (int step = 11; step <= 19 && turnValue <= 0.0; step += 2) {
        if (step > 11) {
            std::printf("the landscape animation ended before the turn: again\n");
            // Landscape was applied, then portrait again after the turn's animation.
            static const QRegularExpression portraitApplied("\\[drive\\] applied -?[0-9]+ true end");
            ASSERT_TRUE(waitFor([&] { return portraitApplied.match(QString::fromUtf8(out_.mid(turnAt))).hasMatch(); }))
                << out_.mid(turnAt).toStdString();
            ASSERT_TRUE(vn::test::waitUntil([&] { return storedAspect() == "1"; }, 15000));
        }
        backAt = out_.size();
        ASSERT_TRUE(setStep(step));
        ASSERT_TRUE(waitFor([&] {
            const qsizetype turn = at("[drive] turn at", backAt);
            return turn >= 0 && at("anim finished", turn) >= 0;
        })) << out_.mid(backAt).toStdString();
        turnAt = at("[drive] turn at", backAt);
        const auto turn = turnLine.match(QString::fromUtf8(out_.mid(turnAt)));
        ASSERT_TRUE(turn.hasMatch());
        turnValue = turn.captured(1).toDouble();
    }
    EXPECT_GT(turnValue, 0.0);
    EXPECT_LE(turnValue, 0.4);
    static const QRegularExpression startLine("START anim from ([0-9.e-]+) to 1");
    const auto start = startLine.match(QString::fromUtf8(out_.mid(turnAt)));
    ASSERT_TRUE(start.hasMatch()) << out_.mid(turnAt).toStdString();
    EXPECT_NEAR(start.captured(1).toDouble(), turnValue, 1e-4);
    const QList<Sample> again = progress(turnAt, at("anim finished", turnAt));
    // As above, a GUI thread held up for the whole 125 ms shows the end only; where the
    // animation starts is the START line's.
    ASSERT_FALSE(again.isEmpty());
    for (int i = 0; i < again.size(); ++i) {
        EXPECT_GE(again[i].v, turnValue - 1e-4) << i;
        if (i > 0) {
            EXPECT_GE(again[i].v, again[i - 1].v) << i;
        }
    }
    EXPECT_DOUBLE_EQ(again.last().v, 1.0);
    // The turned-back landscape was never stored: no canvas reset to it.
    ASSERT_TRUE(setStep(21));
    ASSERT_TRUE(waitFor([&] { return at("[drive] settled", turnAt) >= 0; })) << out_.mid(turnAt).toStdString();
    EXPECT_LT(at("Aspect ratio changed to: 0", backAt), 0) << out_.mid(backAt).toStdString();
    EXPECT_EQ(storedAspect(), "1");

    ASSERT_TRUE(run_.terminatesWith(0));
}
