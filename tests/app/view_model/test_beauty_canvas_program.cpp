// The program itself with the simulated gimbal camera under Xvfb, in a private home: canvas
// screenshots taken with the beauty panel off and then with smoothing alone at full strength.
// OpenCV measures the fine detail (mean absolute Laplacian of the luma) in the camera pattern's
// noise squares; the effect library's edge-preserving blur, run by Python on testsrc2's frames,
// brings it from about 36 to about 26.5 there, so the smoothed shots must lose a clear share.
#include "VnProgramRun.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// The QML driver: three canvas shots with the panel off, then smoothing alone at 100 (every
// other strength 0, so nothing else changes the picture), a pause for the library to start,
// and shots every two seconds. Each saved shot is reported as "[drive] shot <on|off> <path>".
const char* const kDriver = R"(import QtQuick
QtObject {
  id: driver
  property int tick: 0
  property int shots: 0
  property bool on: false
  property var saved: Connections {
    target: recordVM
    function onSigCanvasScreenshotSaved(ok, path) {
      console.info('[drive] shot', driver.on ? 'on' : 'off', ok ? path : 'failed')
      driver.shots += 1
    }
  }
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      driver.tick += 1
      if (driver.tick < 80 || driver.tick % 20 !== 0) return
      if (!driver.on && driver.shots < 3) { recordVM.canvasScreenshot(); return }
      if (!driver.on) {
        var vm = beautyFileterVM
        vm.beautyWhitenNatural = 0; vm.beautyWhitenFair = 0; vm.beautyWhitenRosy = 0
        vm.beautyWhitenRuddy = 0; vm.beautySharpen = 0; vm.beautyClarity = 0
        vm.beautySmooth = 100
        vm.beautySelect = 1
        driver.on = true
        driver.tick = 0
        console.info('[drive] smoothing on')
        return
      }
      if (driver.shots < 12) recordVM.canvasScreenshot()
    }
  }
}
)";

// Fine detail in the pattern's block of noise squares (1920x1080 canvas).
double detail(const QString& path)
{
    const cv::Mat shot = cv::imread(path.toStdString(), cv::IMREAD_GRAYSCALE);
    if (shot.cols != 1920 || shot.rows != 1080)
        return -1;
    cv::Mat lap;
    cv::Laplacian(shot(cv::Rect(1200, 680, 480, 250)), lap, CV_32F);
    return cv::mean(cv::abs(lap))[0];
}

class BeautyCanvasProgram : public ::testing::Test {
protected:
    void SetUp() override { home_.setScenario("gimbal-camera"); }

    vn::test::ProgramHome home_;
};

}  // namespace

TEST_F(BeautyCanvasProgram, SmoothingOnTheCanvasTakesAwayFineDetail)
{
    ASSERT_TRUE(home_.setDriver(kDriver));
    vn::test::ProgramRun run(home_, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return run.output().count("[drive] shot on") >= 9; }, 150000)) << run.tail(4000);
    const QString log = QString::fromUtf8(run.output());
    ASSERT_TRUE(run.terminatesWith(0));

    EXPECT_TRUE(log.contains("[volcengine-beauty] SDK init done")) << log.right(4000).toStdString();
    EXPECT_FALSE(log.contains("SDK stalled on")) << "the effect was given up";
    EXPECT_FALSE(log.contains("[drive] shot on failed"));
    EXPECT_TRUE(QFileInfo(home_.logDir() + "/retouch-filter/beautySDK.log").exists());

    // Shots taken once the library is ready (its line comes before them in the log).
    const int ready = log.indexOf("[volcengine-beauty] SDK init done");
    QList<double> off, on;
    const QRegularExpression shot(QStringLiteral("\\[drive\\] shot (on|off) (.+\\.png)"));
    for (auto it = shot.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double d = detail(m.captured(2));
        ASSERT_GE(d, 0) << "not a 1920x1080 canvas: " << m.captured(2).toStdString();
        if (m.captured(1) == "off")
            off << d;
        else if (m.capturedStart() > ready)
            on << d;
    }
    ASSERT_EQ(off.size(), 3);
    ASSERT_GE(on.size(), 3);
    std::sort(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    // The pattern as the camera sends it (about 36), and the last shots smoothed: the library's
    // expected share is 0.73, the bar at 0.85 leaves room for the canvas's colour conversion.
    EXPECT_GT(off.first(), 30.0);
    EXPECT_LT(on[on.size() / 2], 0.85 * off[1]) << "off " << off[1] << " on " << on[on.size() / 2];
}
