// The program with the device-page scenario under Xvfb, in a private home, driven by the
// mouse: both USB cameras are saved and listed, the Wi-Fi camera plugged in again raises
// its notice, a click on the second camera hands control over, the copy icon fills the
// clipboard with the card's rows, a drag reorders the cameras, the receiver is listed and
// leaves at its unplug, and removing both cameras empties the saved list.
#include "VnProgramRun.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray kGimbalKey = "278_12943_VNSIMPAGE0116";
const QByteArray kWebcamKey = "337_12943_VNSIMPAGE0151";
const QByteArray kWifiKey = "221_12943_VNSIMPAGE00DD";

// Screen points of the 1440x760 window (the window sits at the screen's origin).
constexpr QPoint kDevicesButton(55, 136);
// The copy icon of the card's second row, and that row's value and icon as drawn.
constexpr QPoint kCopyIcon(1403, 164);
constexpr QRect kSerialRow(1260, 150, 160, 28);
// The tile menu's "Remove" from the point the menu opened at, and a strip of that entry
// that only its text draws light.
constexpr QPoint kMenuRemove(150, 40);
constexpr QRect kMenuRemoveText(30, 34, 30, 18);
constexpr int kPageLeft = 180;
constexpr int kPageTop = 48;
// The grid: a 12 px margin, 8 px inside, cells of 136 x 116 at this width.
QPoint tile(int i)
{
    return {kPageLeft + 12 + 8 + 68 + i * 136, kPageTop + 48 + 12 + 8 + 58};
}

class DevicePageProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.setScenario("device-page");
        home_.setEnglishSession();
    }

    bool waitFor(const std::function<bool()>& done, int ms = 30000) { return run_.waitFor(done, ms); }

    static bool run(const QString& program, const QStringList& args)
    {
        QProcess q;
        q.start(program, args);
        return vn::test::finishProcess(q, 20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
    }
    static bool mouse(QPoint at, int button = 1)
    {
        return run("xdotool",
                   {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", QString::number(button)});
    }
    // Press at one point, move there in steps the window sees one by one, release.
    static bool drag(QPoint from, QPoint to)
    {
        QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = from + (to - from) * step / 8;
            args << "sleep"
                 << "0.05"
                 << "mousemove" << QString::number(at.x()) << QString::number(at.y());
        }
        args << "sleep"
             << "0.05"
             << "mouseup"
             << "1";
        return run("xdotool", args);
    }

    QImage screenshot(const QString& name)
    {
        const QString shot = QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
        if (!run("import", {"-window", "root", shot}))
            return {};
        return QImage(shot);
    }

    // The keys in the saved list, as Python's json module reads the file.
    QString savedKeys() const
    {
        const QString path = home_.appDataDir() + "/wiressDeviceListConfig.json";
        if (!QFile::exists(path))
            return {};
        QProcess q;
        q.start(
            "/usr/bin/python3",
            {"-c",
             "import json,sys; d=json.load(open(sys.argv[1])); "
             "print(' '.join(sorted('%s:%s' % (k, v.get('connectedType')) for k,v in d.items() if isinstance(v,dict))))",
             path});
        if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
            return {};
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
};

}  // namespace

TEST_F(DevicePageProgram, CamerasOnThePage)
{
    ASSERT_TRUE(run_.start());
    const QString both = QString("%1:1 %2:1").arg(QString(kGimbalKey), QString(kWebcamKey));
    ASSERT_TRUE(waitFor([&] { return savedKeys() == both; })) << run_.tail();
    ASSERT_TRUE(mouse(kDevicesButton));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !screenshot("device_program_page.png").isNull(); }));

    // The Wi-Fi-capable camera plugged in later, not in the list: its notice. (Its first
    // arrival may be gone again before a loaded program has read it: the notice is awaited
    // after the scenario's plug.)
    const QByteArray notice = "[VideoDeviceVM] wireless camera not in the list, deviceKey: \"" + kWifiKey + "\"";
    const QByteArray replug = "[sim] event at 12000 ms: plug ";
    ASSERT_TRUE(waitFor([&] {
        const QByteArray& out = run_.output();
        const qsizetype at = out.indexOf(replug);
        return at >= 0 && out.indexOf(notice, at) >= 0;
    })) << run_.tail();
    const QImage webcamCard = screenshot("device_program_wireless.png");
    ASSERT_FALSE(webcamCard.isNull());
    ASSERT_TRUE(run("xdotool", {"key", "Escape"}));

    // The webcam comes first and is controlled; a click on the second camera hands control over.
    // The notice also opens the Wi-Fi candidates over the page: a click outside closes them
    // first, so the click is repeated until the control changes.
    const auto handedOver = [&] {
        const QByteArray& out = run_.output();
        const qsizetype asked = out.indexOf("[VideoDeviceVM] changeControlledDeviceKey: \"" + kGimbalKey + "\"");
        return asked >= 0 && out.indexOf("newKey= " + kGimbalKey, asked) >= 0;
    };
    for (int i = 0; i < 3 && !handedOver(); ++i) {
        ASSERT_TRUE(mouse(tile(1)));
        waitFor(handedOver, 15000);
    }
    ASSERT_TRUE(handedOver()) << run_.tail();
    // The card's rows are made anew and laid out at the window's next frame; a click before
    // that meets rows not in place yet. Clicked once the serial row is drawn anew.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            const QImage shot = screenshot("device_program_webcam.png");
            return !shot.isNull() && shot.copy(kSerialRow) != webcamCard.copy(kSerialRow);
        },
        30000));

    // The copy icon of the serial row fills the clipboard.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(mouse(kCopyIcon));
    ASSERT_TRUE(vn::test::waitUntil([&] { return QGuiApplication::clipboard()->text().contains("PID:0X0116"); }))
        << QGuiApplication::clipboard()->text().toStdString();

    // The receiver of the scenario is listed; both cameras stay saved.
    EXPECT_TRUE(run_.output().contains("[RemoteDeviceVM] Device added:"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !screenshot("device_program_card.png").isNull(); }));
    EXPECT_EQ(savedKeys(), both);

    // A drag of the second camera onto the first puts it first.
    ASSERT_TRUE(drag(tile(1), tile(0)));
    ASSERT_TRUE(waitFor([&] {
        return run_.output().contains("[VideoDeviceVM] display order: \"" + kGimbalKey + "," + kWebcamKey + "\"");
    })) << run_.tail();

    // The receiver's unplug (20 s into the scenario) reaches the remote list.
    ASSERT_TRUE(waitFor([&] { return run_.output().contains("[RemoteDeviceVM] Device removed:"); }, 60000))
        << run_.tail();

    // Removing both cameras through the tile menu: the saved list holds neither (cameras
    // that are only discovered are not written).
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(mouse(tile(0), 3));
        // The menu's light text on its dark surface: click once it shows.
        ASSERT_TRUE(vn::test::waitUntil([&] {
            const QImage shot = screenshot("device_program_menu.png");
            if (shot.isNull())
                return false;
            const QRect strip = kMenuRemoveText.translated(tile(0));
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x)
                    if (qGray(shot.pixel(x, y)) > 200)
                        return true;
            return false;
        })) << i;
        ASSERT_TRUE(mouse(tile(0) + kMenuRemove));
        ASSERT_TRUE(waitFor([&] { return run_.output().count("[VideoDeviceVM] removed:") >= i + 1; })) << run_.tail();
    }
    ASSERT_TRUE(waitFor([&] { return savedKeys().isEmpty(); })) << run_.tail();
    ASSERT_TRUE(vn::test::waitUntil([&] { return !screenshot("device_program_empty.png").isNull(); }));

    ASSERT_TRUE(run_.terminatesWith(0));
}
