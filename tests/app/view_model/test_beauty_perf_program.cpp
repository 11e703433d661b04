// The program itself with the simulated gimbal camera, under Xvfb, in a private home and
// IPC folder, driven through the beauty panel by pointer and keys: the settings file,
// the OBS filter's state in the log, a restart, and the window at its initial and its
// minimum size.
#include "VnTestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif

namespace {

class BeautyPerfProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("TMPDIR", tmp_.path());
        env_.insert("HOME", home_.path());
        env_.insert("XDG_CONFIG_HOME", home_.configHome());
        env_.insert("XDG_DATA_HOME", home_.dataHome());
        env_.insert("XDG_CACHE_HOME", home_.cacheHome());
        env_.insert("XDG_STATE_HOME", home_.stateHome());
        env_.insert("VN_SIMULATE", "gimbal-camera");
        if (!env_.contains("ASAN_OPTIONS"))
            env_.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env_.contains("TSAN_OPTIONS"))
            env_.insert("TSAN_OPTIONS", "exitcode=0");
    }

    std::unique_ptr<QProcess> start()
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(VN_APP_BINARY, {});
        return p;
    }

    bool waitFor(QProcess& p, QByteArray& out, const std::function<bool()>& done, int ms = 30000)
    {
        return vn::test::waitUntil(
                   [&] {
                       out += p.readAll();
                       return done() || p.state() == QProcess::NotRunning;
                   },
                   ms) &&
               p.state() == QProcess::Running;
    }

    void stop(QProcess& p)
    {
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_EQ(p.exitCode(), 0);
    }

    static bool run(const QString& program, const QStringList& args)
    {
        QProcess q;
        q.start(program, args);
        return vn::test::finishProcess(q, 20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
    }

    QImage screenshot(const QString& name)
    {
        const QString shot = QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
        if (!run("import", {"-window", "root", shot}))
            return {};
        return QImage(shot);
    }

    QString configFile() const { return home_.dataHome() + "/VANTREL STUDIO/BeautyFilter.json"; }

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
    static bool isPlainTab(QRgb c) { return colourDistance(c, 0x47484e) < 24; }

    static int colourDistance(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcessEnvironment env_;
};

}  // namespace

// Window coordinates of the side bar and the beauty panel (the window sits at the
// screen's origin).
constexpr int kBall[2] = {16 + 7, 16 + 18};
constexpr int kBeautyButton[2] = {40, 75};
constexpr int kSmoothTab[2] = {322, 80};
constexpr int kBeautyNoneTab[2] = {236, 80};
constexpr int kFaceNoneTab[2] = {236, 179};
constexpr int kBeautySlider[2] = {420, 111};

TEST_F(BeautyPerfProgram, PanelDrivesTheFilterAndTheSettingsSurviveARestart)
{
    auto p = start();
    QByteArray out;
    const QString file = configFile();
    ASSERT_TRUE(waitFor(*p, out, [&] { return out.contains("Camera permission granted:") && QFile::exists(file); }))
        << out.right(3000).toStdString();
    EXPECT_TRUE(out.contains("[VnOBSManager] addBeautyFilter: filter added"));
    EXPECT_EQ(pythonView(file).size(), 15);

    // No camera stream is reported, so the indicator stays empty and nothing is graded.
    QImage shot = screenshot("program_start.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(colourDistance(shot.pixel(kBall[0], kBall[1]), 0x3ccf6e), 60);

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
    ASSERT_TRUE(vn::test::waitUntil([&] {
        const QImage s = screenshot("program_panel.png");
        return !s.isNull() && isPlainTab(s.pixel(kSmoothTab[0] - 30, kSmoothTab[1])) &&
               isAccent(s.pixel(kBeautyNoneTab[0] - 30, kBeautyNoneTab[1]));
    }));
    const int writes = out.count("write to json file.");
    ASSERT_TRUE(click(kSmoothTab));
    ASSERT_TRUE(waitFor(*p, out, [&] { return out.contains("[VnOBSManager] applyBeautyFilter active = true"); }));

    // The slider takes the focus on a click; arrow keys then step it to 55, as the
    // saved file reports.
    ASSERT_TRUE(click(kBeautySlider));
    ASSERT_TRUE(waitFor(*p, out, [&] { return out.count("write to json file.") > writes; }));
    double v = smooth();
    for (int round = 0; round < 3 && v != 55; ++round) {
        const int steps = int(std::lround(55 - v));
        const int before = out.count("write to json file.");
        ASSERT_TRUE(run("xdotool", {"key", "--repeat", QString::number(std::abs(steps)), "--delay", "20",
                                    steps > 0 ? "Right" : "Left"}));
        ASSERT_TRUE(waitFor(*p, out, [&] { return out.count("write to json file.") > before && smooth() != v; }));
        v = smooth();
    }
    ASSERT_EQ(v, 55);
    EXPECT_TRUE(pythonView(file).contains("beautyEnabled bool True"));

    shot = screenshot("program_1440x760.png");
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(
        run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", "1124", "580"}));
    ASSERT_TRUE(vn::test::waitUntil([&] {
        shot = screenshot("program_1124x580.png");
        // Beyond the smaller window the root stays black; the panel is still whole.
        return !shot.isNull() && colourDistance(shot.pixel(1200, 700), 0) < 8 &&
               colourDistance(shot.pixel(190, 200), 0x2a2b31) < 8 &&
               isAccent(shot.pixel(kSmoothTab[0] - 30, kSmoothTab[1]));
    }));
    stop(*p);

    // After a restart the panel opens on the saved choice.
    out.clear();
    p = start();
    ASSERT_TRUE(waitFor(*p, out, [&] { return out.contains("Camera permission granted:"); }));
    EXPECT_TRUE(out.contains("[VnOBSManager] applyBeautyFilter active = true"));
    ASSERT_TRUE(click(kBeautyButton));
    ASSERT_TRUE(vn::test::waitUntil([&] {
        const QImage s = screenshot("program_restart.png");
        // The chosen tab in the accent colour, "None" of the beauty row not.
        return !s.isNull() && isAccent(s.pixel(kSmoothTab[0] - 30, kSmoothTab[1])) &&
               isPlainTab(s.pixel(kBeautyNoneTab[0] - 30, kBeautyNoneTab[1]));
    }));
    EXPECT_EQ(smooth(), 55);

    // "None" in both rows switches the filter off.
    const int offBefore = out.count("[VnOBSManager] applyBeautyFilter active = false");
    ASSERT_TRUE(click(kBeautyNoneTab));
    ASSERT_TRUE(click(kFaceNoneTab));
    ASSERT_TRUE(waitFor(*p, out, [&] {
        return out.count("[VnOBSManager] applyBeautyFilter active = false") > offBefore &&
               pythonView(file).contains("beautyEnabled bool False");
    }));
    EXPECT_EQ(smooth(), 55);
    EXPECT_FALSE(out.contains("[PerfStall]"));
    EXPECT_FALSE(out.contains("BeautyPanel.qml:")) << "QML warnings of the panel";
    EXPECT_FALSE(out.contains("PerfIndicator.qml:")) << "QML warnings of the indicator";
    stop(*p);
}
