// The program with the tracking-camera scenario under Xvfb, in a private home, driven by
// the mouse: Privacy on the device page reaches the simulated camera as mode 2, a rename
// is sent trimmed, refused by the camera with a notice on the card, then taken and read
// back, a box drawn on the preview reaches the camera mapped and
// numbered, the camera's reports draw the frame and its close button ends tracking.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using vn::test::clickAt;
using vn::test::runTool;
using vn::test::xdotool;

// Screen points of the 1440x760 window (the window sits at the screen's origin).
constexpr QPoint kDevicesButton(55, 136);
constexpr QPoint kPrivacyButton(865, 426);
constexpr QPoint kManualButton(673, 426);
constexpr QPoint kNameField(954, 269);
constexpr QPoint kNameSave(1294, 269);
constexpr QPoint kPageClose(1408, 71);
// The same in the 1124x580 window.
constexpr QPoint kSmallDevicesButton(55, 136);
constexpr QPoint kSmallPrivacyButton(758, 426);
constexpr QPoint kSmallManualButton(566, 426);
constexpr QPoint kSmallNameSave(973, 269);
// A box on the preview from (500, 250) to (700, 420).
constexpr QPoint kBoxFrom(500, 250);
constexpr QPoint kBoxTo(700, 420);
// Generous limits: a loaded machine may hold the program up for many seconds.
constexpr int kLogWaitMs = 120000;
constexpr int kScreenWaitMs = 90000;

// Polls screenshots until the pixels around `at` pass `test`.
bool waitForPixel(QPoint at, const std::function<bool(const QColor&)>& test, const QString& file)
{
    return vn::test::waitUntil(
        [&] {
            if (!runTool("import", {"-window", "root", file}))
                return false;
            const QImage image(file);
            if (image.isNull())
                return false;
            // Most of a small patch around the point, so that a letter on a button
            // does not decide.
            int hits = 0;
            for (int dy = -6; dy <= 6; dy += 2)
                for (int dx = -6; dx <= 6; dx += 2)
                    hits += test(image.pixelColor(at + QPoint(dx, dy)));
            return hits > 49 / 2;
        },
        kScreenWaitMs);
}

bool isGrey(const QColor& c)
{
    return c.red() < 100 && c.green() < 100 && c.blue() < 110 && std::abs(c.red() - c.green()) < 20;
}

bool isAccent(const QColor& c)
{
    return c.blue() > 200 && c.red() > 100 && c.green() < 150;
}

// Width of the danger-coloured text under the name row (0: none).
int noticeSpan(const QString& file)
{
    if (!runTool("import", {"-window", "root", file}))
        return -1;
    const QImage image(file);
    if (image.isNull())
        return -1;
    int left = image.width(), right = -1;
    for (int y = kNameField.y() + 12; y < kNameField.y() + 70; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.red() - c.green() > 70 && std::abs(c.green() - c.blue()) < 25) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < 0 ? 0 : right - left + 1;
}

// Width of a text in the page's font.
int textWidth(const QString& text)
{
    QFont font;
    font.setPixelSize(14);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The tracking frame's outline in a screenshot (invalid: none).
QRect frameBox(const QString& file)
{
    const QImage image(file);
    QRect box;
    // Only long straight runs count: the moving test picture has specks of the colour.
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= image.width(); ++x) {
            const QColor c = x < image.width() ? image.pixelColor(x, y) : QColor(Qt::black);
            if (std::abs(c.red() - 0x36) < 16 && std::abs(c.green() - 0xd0) < 16 && std::abs(c.blue() - 0x7a) < 16) {
                ++run;
                continue;
            }
            if (run >= 40)
                box |= QRect(x - run, y, run, 1);
            run = 0;
        }
    }
    return box;
}

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

bool resizeWindow(int width, int height)
{
    return xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", QString::number(width),
                    QString::number(height)});
}

}  // namespace

TEST(PtzProgram, PrivacyRenameAndTracking)
{
    vn::test::ProgramHome home;
    home.setScenario("ptz-tracking-camera");
    home.setEnglishSession();
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    ASSERT_TRUE(app.start());
    const auto waitFor = [&](const QByteArray& text, int ms = kLogWaitMs) { return app.waitForOutput(text, ms); };
    // A click a held-up program may lose: clicked again until the log shows its effect.
    const auto clickFor = [&](QPoint at, const QByteArray& text) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!clickAt(at))
                return false;
            if (waitFor(text, kLogWaitMs / 4))
                return true;
        }
        return false;
    };

    // The camera's mode is known: the page may offer its buttons.
    ASSERT_TRUE(waitFor("CMD_GET_DEVICE_MODE_VAL isSucced.deviceMode: 0")) << app.tail(3000);
    const QString probe = home.tmpFile("probe.png");
    ASSERT_TRUE(clickAt(kDevicesButton));
    // The page is up once Manual shows marked beside a plain Privacy.
    ASSERT_TRUE(waitForPixel(kManualButton, isAccent, probe)) << "no camera-mode buttons";
    ASSERT_TRUE(waitForPixel(kPrivacyButton, isGrey, probe)) << "no camera-mode buttons";
    ASSERT_TRUE(clickFor(kPrivacyButton, "hidCmdSendSetDeviceMode,deviceMode: 2")) << app.tail(3000);
    ASSERT_TRUE(waitFor("CMD_SET_DEVICE_MODE_VAL isSucced.code: 32")) << app.tail(3000);
    // Marked from the camera's stored mode, once it answered.
    ASSERT_TRUE(waitForPixel(kPrivacyButton, isAccent, probe)) << "Privacy not marked";

    ASSERT_TRUE(xdotool({"mousemove", QString::number(kNameField.x()), QString::number(kNameField.y()), "click",
                         "--repeat", "3", "1"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(xdotool({"type", "  Desk cam "}));
    ASSERT_TRUE(clickFor(kNameSave, "sendSetDeviceAlias: deviceKey= 278_12943_VNSIM4720011 alias= Desk cam\n"))
        << app.tail(3000);
    // The camera refuses the first rename: the card says so in the English text.
    ASSERT_TRUE(waitFor("CMD_SET_DEVICE_ALIAS_VAL fail code: 33")) << app.tail(3000);
    const int noticeWidth = textWidth("Failed to save device name");
    const QString refusedShot = QStringLiteral(VN_SCREENSHOT_DIR) + "/ptz_program_page_1440x760.png";
    int shown = 0;
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            shown = noticeSpan(refusedShot);
            return std::abs(shown - noticeWidth) <= noticeWidth / 10;
        },
        kScreenWaitMs))
        << "notice " << shown << " px wide, the text " << noticeWidth;
    // The typed name stays for a retry; the next rename is taken and clears the notice.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(kNameField.x()), QString::number(kNameField.y()), "click",
                         "--repeat", "3", "1"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(xdotool({"type", "Desk cam"}));
    ASSERT_TRUE(clickFor(kNameSave, "CMD_SET_DEVICE_ALIAS_VAL success")) << app.tail(3000);
    ASSERT_TRUE(waitFor("CMD_GET_DEVICE_ALIAS_VAL alias: Desk cam")) << app.tail(3000);
    EXPECT_TRUE(vn::test::waitUntil([&] { return noticeSpan(probe) == 0; }, kScreenWaitMs)) << "notice still shown";

    // Back to Manual, then a box on the preview.
    ASSERT_TRUE(clickFor(kManualButton, "hidCmdSendSetDeviceMode,deviceMode: 0")) << app.tail(3000);
    ASSERT_TRUE(waitForPixel(kManualButton, isAccent, probe)) << "Manual not marked";
    ASSERT_TRUE(clickAt(kPageClose));
    ASSERT_TRUE(waitForPixel(
        kNameSave, [](const QColor& c) { return !isAccent(c); }, probe))
        << "page still open";
    bool drawn = false;
    for (int attempt = 0; attempt < 3 && !drawn; ++attempt) {
        ASSERT_TRUE(
            xdotool({"mousemove", QString::number(kBoxFrom.x()), QString::number(kBoxFrom.y()), "mousedown", "1"}));
        ASSERT_TRUE(xdotool({"mousemove", "560", "300"}));
        ASSERT_TRUE(xdotool({"mousemove", QString::number(kBoxTo.x()), QString::number(kBoxTo.y()), "mouseup", "1"}));
        drawn = waitFor("hidCmdSendSetObjectTrack,mode: 1", kLogWaitMs / 3);
    }
    ASSERT_TRUE(drawn) << app.tail(3000);
    ASSERT_TRUE(waitFor("hidCmdSendSetObjectTrackReport,enable: true"));
    // The camera tracks the box under the id the request carried.
    ASSERT_TRUE(waitFor("mode=1 objId=1")) << app.tail(3000);

    // The frame is drawn over the box: its close button sits at its top-right corner.
    const QPoint closeAt(kBoxTo.x(), kBoxFrom.y());
    const QString shot = QStringLiteral(VN_SCREENSHOT_DIR) + "/ptz_program_tracking_1440x760.png";
    EXPECT_TRUE(waitForPixel(closeAt, isGrey, shot)) << "no close button at the frame's corner";
    const QRect wide = frameBox(shot);
    EXPECT_LE(std::abs(wide.left() - kBoxFrom.x()) + std::abs(wide.top() - kBoxFrom.y()), 6) << text(wide);
    EXPECT_LE(std::abs(wide.right() - kBoxTo.x()) + std::abs(wide.bottom() - kBoxTo.y()), 6) << text(wide);

    // In the small window the frame keeps its place on the picture: scaled alike in both
    // directions, whole, with its close button.
    ASSERT_TRUE(resizeWindow(1124, 580));
    const QString smallShot = QStringLiteral(VN_SCREENSHOT_DIR) + "/ptz_program_tracking_1124x580.png";
    QRect small;
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            small = runTool("import", {"-window", "root", smallShot}) ? frameBox(smallShot) : QRect();
            return small.isValid() && small.width() < wide.width() - 10;
        },
        kScreenWaitMs))
        << text(small);
    if (small.isValid()) {
        const double sx = double(small.width()) / wide.width();
        const double sy = double(small.height()) / wide.height();
        EXPECT_NEAR(sx, sy, 0.04) << text(small);
        EXPECT_TRUE(QRect(0, 0, 1124, 580).contains(small)) << text(small);
        EXPECT_TRUE(waitForPixel(QPoint(small.right(), small.top()), isGrey, smallShot)) << "no close button";
    }
    ASSERT_TRUE(resizeWindow(1440, 760));
    EXPECT_TRUE(waitForPixel(closeAt, isGrey, probe)) << "the frame did not come back";
    ASSERT_TRUE(clickFor(closeAt, "hidCmdSendSetObjectTrack,mode: 0")) << app.tail(3000);
    ASSERT_TRUE(waitFor("hidCmdSendSetObjectTrackReport,enable: false"));

    // The page in the small window: the same modules, whole, and they still work.
    ASSERT_TRUE(resizeWindow(1124, 580));
    ASSERT_TRUE(clickAt(kSmallDevicesButton));
    const QString smallPage = QStringLiteral(VN_SCREENSHOT_DIR) + "/ptz_program_page_1124x580.png";
    ASSERT_TRUE(waitForPixel(kSmallPrivacyButton, isGrey, smallPage)) << "no camera-mode buttons";
    EXPECT_TRUE(waitForPixel(kSmallNameSave, isAccent, smallPage)) << "no save button";
    EXPECT_TRUE(waitForPixel(kSmallManualButton, isAccent, smallPage)) << "Manual not marked";
    app.clearOutput();
    ASSERT_TRUE(clickFor(kSmallPrivacyButton, "hidCmdSendSetDeviceMode,deviceMode: 2")) << app.tail(3000);
    EXPECT_TRUE(waitForPixel(kSmallPrivacyButton, isAccent, probe)) << "Privacy not marked";

    ASSERT_TRUE(app.terminatesWith(0));
}
