// The program under Xvfb, in a private home, driven by the mouse and keyboard on the device
// page's camera modules. A QML driver only reports where the page's items are (and what they
// show); every click, drag and key goes through xdotool, and every effect is read from what
// the simulated camera received (its command log) or from the program's log.
//
// Fill light (0x0129): the light's reported mode is the highlighted card, a card click
// reaches the light and the highlight follows its answer, the ambient switch and card send
// the ambient mode and colour, "+" stores the shown colour in the device (its HSL text as
// Python's colorsys gives it) and a second "+" shows "This color is already a favorite"
// without a second save, a palette click sends its hue, and a supply report with the light
// on toasts once.
// Gimbal (0x0116): a joystick drag sends pitch with roll 0 and rest on release, a long up
// press moves pitch by 30, a new preset shows as "No.1" with its picture and applying it
// drives pitch back, the roll slider at 20 reaches the roll axis and is read back at 20,
// and the protection exit goes once the camera reports its motors on.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

using vn::test::runTool;
using vn::test::xdotool;

constexpr QPoint kDevicesButton(55, 136);
constexpr int kLogWaitMs = 120000;
constexpr int kScreenWaitMs = 90000;

// Reports, on every change, where each watched item is: its centre in the window, its size,
// whether it is visible inside every clipping parent, and a few of its properties. Items
// below a watched item named "slider" are reported as "<owner>/slider" with their value.
const QByteArray kDriver = QByteArray(R"(import QtQuick
QtObject {
  id: d
  property var root: null
  property var seen: ({})
  property var count: ({})
)") + vn::test::kDriverFindRoot +
                           R"(
  function watched(name) {
    return name.indexOf("ptz") === 0 || name.indexOf("deviceTab") === 0 || name === "trackingToast"
           || name === "deviceModuleArea"
  }
  function shown(it) {
    if (!it.visible || it.width <= 0 || it.height <= 0) return false
    for (var a = it.parent; a; a = a.parent) {
      if (a.clip) {
        var p = it.mapToItem(a, it.width / 2, it.height / 2)
        if (p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height) return false
      }
    }
    return true
  }
  function report(it, name) {
    var n = d.count[name] || 0
    d.count[name] = n + 1
    if (n > 0) name += "#" + n
    var c = it.mapToItem(null, it.width / 2, it.height / 2)
    var line = Math.round(c.x) + " " + Math.round(c.y) + " " + Math.round(it.width) + " " + Math.round(it.height)
               + " " + (d.shown(it) ? 1 : 0)
    if (it.primary !== undefined) line += " primary=" + it.primary
    if (it.enabled !== undefined) line += " enabled=" + it.enabled
    if (it.status !== undefined && it.source !== undefined) line += " status=" + it.status
    if (it.value !== undefined && typeof it.value === "number") line += " value=" + it.value
    if (typeof it.checked === "boolean") line += " checked=" + it.checked
    if (typeof it.text === "string") line += " text=" + it.text
    if (d.seen[name] !== line) {
      d.seen[name] = line
      console.info("[drive] at " + name + " " + line)
    }
  }
  function walk(it, owner) {
    var name = it.objectName || ""
    if (d.watched(name)) {
      d.report(it, name)
      owner = name
    } else if (name === "slider" && owner !== "") {
      d.report(it, owner + "/slider")
    }
    var k = it.children
    for (var i = 0; i < k.length; ++i)
      d.walk(k[i], owner)
  }
  property var ticker: Timer {
    interval: 200; repeat: true; running: true
    onTriggered: {
      if (!d.root) d.root = d.findRoot()
      if (!d.root) return
      d.count = ({})
      d.walk(d.root, "")
    }
  }
}
)";

QStringList at(QPoint p)
{
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

bool isAccent(const QColor& c)
{
    return c.blue() > 200 && c.red() > 100 && c.green() < 150;
}

// Python's colorsys on an RGB colour: hue in whole degrees (cut), saturation and lightness
// in percent rounded half away from zero.
QString pythonHsl(int r, int g, int b)
{
    QProcess q;
    q.start("/usr/bin/python3", {"-c",
                                 "import colorsys,sys,math\n"
                                 "r,g,b=[int(x)/255 for x in sys.argv[1:4]]\n"
                                 "h,l,s=colorsys.rgb_to_hls(r,g,b)\n"
                                 "rd=lambda v: int(math.floor(v*100+0.5))\n"
                                 "print('%d,%d,%d' % (int(h*360), rd(s), rd(l)))\n",
                                 QString::number(r), QString::number(g), QString::number(b)});
    if (!vn::test::finishProcess(q, 20000) || q.exitCode() != 0)
        return {};
    return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
}

float floatAt(const QList<int>& bytes, int offset)
{
    if (offset + 4 > bytes.size())
        return -1e9f;
    const uint32_t u = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                       uint32_t(bytes[offset + 3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

struct Item {
    QPoint centre;
    QSize size;
    bool shown = false;
    QString rest;
    qint64 changedMs = 0;
    bool has(const QString& field) const
    {
        return (" " + rest + " ").contains(" " + field + " ") || rest.endsWith(field);
    }
    QString value(const QString& key) const
    {
        const QRegularExpression re(QStringLiteral("(?:^| )%1=(\\S*)").arg(QRegularExpression::escape(key)));
        const auto m = re.match(rest);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    QString text() const
    {
        const int i = rest.indexOf("text=");
        return i < 0 ? QString() : rest.mid(i + 5);
    }
};

class PtzModulesProgram : public ::testing::Test {
protected:
    void SetUp() override { clock_.start(); }

    void start(const QByteArray& scenario)
    {
        const QString scenarioFile = home_.writeFile("scenario.json", scenario);
        ASSERT_FALSE(scenarioFile.isEmpty());
        ASSERT_TRUE(home_.setDriver(kDriver));
        home_.setScenario(scenarioFile);
        home_.setEnglishSession();
        ASSERT_TRUE(run_.start());
    }

    // Reads what the program wrote and takes in the driver's reports.
    void pump()
    {
        run_.output();
        static const QRegularExpression line(
            QStringLiteral("\\[drive\\] at (\\S+) (-?\\d+) (-?\\d+) (\\d+) (\\d+) ([01]) ?(.*)$"));
        for (qsizetype nl; (nl = out_.indexOf('\n', parsed_)) >= 0; parsed_ = nl + 1) {
            const QString l = QString::fromUtf8(out_.mid(parsed_, nl - parsed_));
            const auto m = line.match(l);
            if (!m.hasMatch())
                continue;
            Item it;
            it.centre = {m.captured(2).toInt(), m.captured(3).toInt()};
            it.size = {m.captured(4).toInt(), m.captured(5).toInt()};
            it.shown = m.captured(6) == "1";
            it.rest = m.captured(7);
            it.changedMs = clock_.elapsed();
            items_[m.captured(1)] = it;
        }
    }

    bool waitUntil(const std::function<bool()>& done, int ms = kLogWaitMs)
    {
        return run_.waitFor(
            [&] {
                pump();
                return done();
            },
            ms);
    }

    bool waitLog(const QByteArray& text, qsizetype from = 0, int ms = kLogWaitMs)
    {
        return waitUntil([&] { return out_.indexOf(text, from) >= 0; }, ms);
    }

    std::optional<Item> item(const QString& name) const
    {
        const auto it = items_.find(name);
        return it == items_.end() ? std::nullopt : std::optional<Item>(it->second);
    }

    // Waits until the item is reported, passes `test` and has not moved for 800 ms.
    bool waitItem(const QString& name, const std::function<bool(const Item&)>& test = {}, int ms = kScreenWaitMs)
    {
        return waitUntil(
            [&] {
                const auto i = item(name);
                return i && (!test || test(*i)) && clock_.elapsed() - i->changedMs > 800;
            },
            ms);
    }

    // Scrolls the module area with the wheel until the item is shown whole and still.
    bool reveal(const QString& name)
    {
        if (!waitItem(name))
            return false;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const Item i = *item(name);
            // The device card's scrolled area, which holds the tab bar and the modules.
            const auto area = item("deviceModuleArea");
            if (!area)
                return false;
            const int top = area->centre.y() - area->size.height() / 2;
            const int bottom = area->centre.y() + area->size.height() / 2;
            if (i.shown && i.centre.y() - i.size.height() / 2 >= top && i.centre.y() + i.size.height() / 2 <= bottom)
                return true;
            const bool down = i.centre.y() + i.size.height() / 2 > bottom;
            const int offset =
                down ? i.centre.y() + i.size.height() / 2 - bottom : top - (i.centre.y() - i.size.height() / 2);
            if (i.shown && offset > 0 && offset < bottom - top - 40) {
                // Near: a slow drag of the content by the offset, held still before the release
                // so that it does not flick on (the wheel's steps may straddle the fit). The
                // content follows the pointer once it passed the drag threshold (16 px covers it).
                const QPoint from(windowSize_.width() - 40, down ? bottom - 30 : top + 10);
                const int drag = offset + 4 + 16;
                QStringList args = at(from) + QStringList{"mousedown", "1"};
                for (int step = 1; step <= 8; ++step)
                    args << at(from + QPoint(0, (down ? -1 : 1) * drag * step / 8)) << "sleep"
                         << "0.03";
                args << "sleep"
                     << "0.4"
                     << "mouseup"
                     << "1";
                if (!xdotool(args))
                    return false;
            } else if (!xdotool(at(area->centre) + QStringList{"click", down ? "5" : "4"})) {
                return false;
            }
            const qint64 before = i.changedMs;
            waitUntil([&] { return item(name)->changedMs != before; }, 3000);
            waitItem(name);
        }
        return false;
    }

    // Clicks the item's centre until the log shows `effect` after the click (a held-up
    // program may lose a click).
    bool clickFor(const QString& name, const QByteArray& effect, const QString& button = "1")
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!reveal(name))
                return false;
            const qsizetype from = out_.size();
            if (!xdotool(at(item(name)->centre) + QStringList{"click", button}))
                return false;
            if (waitLog(effect, from, kLogWaitMs / 4))
                return true;
        }
        return false;
    }

    // Payloads (bytes) of the commands named `function` the simulated camera received after `from`.
    QList<QList<int>> received(const QString& function, qsizetype from = 0) const
    {
        const QRegularExpression re(
            QStringLiteral("\\[sim\\] camera \\S+ command [0-9a-f ]+ \"%1\" payload ([0-9a-f ]*) at")
                .arg(QRegularExpression::escape(function)));
        QList<QList<int>> all;
        for (auto it = re.globalMatch(QString::fromUtf8(out_.mid(from))); it.hasNext();) {
            QList<int> bytes;
            for (const QString& b : it.next().captured(1).split(' ', Qt::SkipEmptyParts))
                bytes << b.toInt(nullptr, 16);
            all << bytes;
        }
        return all;
    }

    QByteArray sim(const char* function) const { return QByteArray("\"") + function + "\" payload "; }

    // Most of a small patch around the point passes `test` in a fresh screenshot.
    bool waitForPixel(QPoint p, const std::function<bool(const QColor&)>& test)
    {
        const QString file = home_.tmpFile("probe.png");
        return waitUntil(
            [&] {
                if (!runTool("import", {"-window", "root", file}))
                    return false;
                const QImage image(file);
                if (image.isNull())
                    return false;
                int hits = 0;
                for (int dy = -6; dy <= 6; dy += 2)
                    for (int dx = -6; dx <= 6; dx += 2)
                        hits += test(image.pixelColor(p + QPoint(dx, dy)));
                return hits > 49 / 2;
            },
            kScreenWaitMs);
    }

    bool highlighted(const QString& name) { return reveal(name) && waitForPixel(item(name)->centre, isAccent); }
    bool plain(const QString& name)
    {
        return reveal(name) && waitForPixel(item(name)->centre, [](const QColor& c) { return !isAccent(c); });
    }

    bool resize(int width, int height)
    {
        windowSize_ = {width, height};
        return xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize", QString::number(width),
                        QString::number(height)});
    }

    // The window's picture, saved in the build folder.
    bool shoot(const QString& name)
    {
        const QString file = QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
        return runTool("import",
                       {"-window", "root", "-crop",
                        QStringLiteral("%1x%2+0+0").arg(windowSize_.width()).arg(windowSize_.height()), file});
    }

    bool openTab(const QString& tab)
    {
        if (!xdotool(at(kDevicesButton) + QStringList{"click", "1"}))
            return false;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!waitItem("deviceTab_" + tab, [](const Item& i) { return i.shown; }))
                return false;
            if (!xdotool(at(item("deviceTab_" + tab)->centre) + QStringList{"click", "1"}))
                return false;
            if (waitUntil([&] { return item("deviceTabBar").has_value(); }, 5000))
                return true;
        }
        return false;
    }

    std::string tail() const { return out_.right(4000).toStdString(); }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
    // The program's output so far.
    const QByteArray& out_ = run_.output();
    qsizetype parsed_ = 0;
    std::map<QString, Item> items_;
    QElapsedTimer clock_;
    QSize windowSize_{1440, 760};
};

}  // namespace

TEST_F(PtzModulesProgram, FillLightCardsFavouritesPaletteAndSupply)
{
    // The light reports a short supply at connection.
    start(R"({
      "version": 1,
      "devices": [{
        "vendorId": "0x328F", "productId": "0x0129", "product": "Light Cam", "serial": "VNSIMLIGHT0129",
        "bus": 1, "ports": "2",
        "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
        "hid": { "model": "webcam-v2", "usagePage": "0x0083", "interface": 3, "logCommands": true, "adjustAllowed": 1 }
      }]
    })");
    // The light's own mode: Warm.
    ASSERT_TRUE(waitLog("CMD_GET_LIGHT_MODE_VAL success.ledId: 0 | mode: 1")) << tail();

    // An insufficient supply with the light on: one notice, on the preview, although the
    // light is asked more than once.
    ASSERT_TRUE(waitLog("CMD_GET_LIGHT_ADJUST_ALLOW_STA_VAL success.sta: 1")) << tail();
    EXPECT_TRUE(waitItem("trackingToast", [](const Item& i) {
        return i.shown && i.text() == "Insufficient USB power will reduce the light brightness";
    })) << tail();
    ASSERT_TRUE(waitUntil([&] { return out_.count("CMD_GET_LIGHT_ADJUST_ALLOW_STA_VAL success.sta: 1") >= 2; }))
        << "the supply is asked once only";
    EXPECT_EQ(out_.count("[PtzDeviceOptVM] insufficient supply for the fill light"), 1);

    ASSERT_TRUE(openTab("assistance")) << tail();
    EXPECT_TRUE(highlighted("ptzFillLightMode_1")) << "Warm not highlighted";
    EXPECT_TRUE(plain("ptzFillLightMode_0"));
    EXPECT_TRUE(waitItem("ptzFillLightMode_3", [](const Item& i) { return i.value("enabled") == "false"; }))
        << "the ambient card is offered while the ambient light is off";
    shoot("ptz_modules_fill_light_1440x760.png");

    // Cool reaches the light; the highlight follows the light's answer.
    qsizetype from = out_.size();
    ASSERT_TRUE(clickFor("ptzFillLightMode_0", sim("set light mode") + "00 00")) << tail();
    ASSERT_TRUE(waitLog("CMD_GET_LIGHT_MODE_VAL success.ledId: 0 | mode: 0", from)) << tail();
    EXPECT_TRUE(highlighted("ptzFillLightMode_0")) << "Cool not highlighted";
    EXPECT_TRUE(plain("ptzFillLightMode_1"));

    // The ambient switch, then the ambient card: mode 3 with the stored colour.
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzFillLightAmbientSwitch_switch", sim("set LED switch") + "03 01 01 01")) << tail();
    ASSERT_TRUE(waitItem("ptzFillLightMode_3", [](const Item& i) { return i.value("enabled") == "true"; })) << tail();
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzFillLightMode_3", sim("set light mode") + "00 03")) << tail();
    ASSERT_TRUE(waitLog(sim("set LED colour") + "00", from)) << tail();
    ASSERT_TRUE(waitLog("CMD_GET_LIGHT_MODE_VAL success.ledId: 0 | mode: 3", from)) << tail();
    EXPECT_TRUE(highlighted("ptzFillLightMode_3")) << "Ambient not highlighted";
    EXPECT_TRUE(plain("ptzFillLightMode_0"));
    const QList<QList<int>> colours = received("set LED colour", from);
    ASSERT_FALSE(colours.isEmpty());
    ASSERT_EQ(colours.last().size(), 4);
    const QString expected = pythonHsl(colours.last()[1], colours.last()[2], colours.last()[3]);
    ASSERT_FALSE(expected.isEmpty());

    // "+" stores the colour the light shows, in the device, which lists it after.
    ASSERT_TRUE(waitItem("ptzFillLightFavorite_1")) << "the device's two favourites are not shown";
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzFillLightAddFavorite", sim("save favourite colour"))) << tail();
    const QList<QList<int>> saved = received("save favourite colour", from);
    ASSERT_EQ(saved.size(), 1);
    ASSERT_EQ(saved[0].size(), 4);
    EXPECT_EQ(QStringLiteral("%1,%2,%3").arg(saved[0][0] | saved[0][1] << 8).arg(saved[0][2]).arg(saved[0][3]),
              expected);
    ASSERT_TRUE(waitLog(sim("get favourite colours"), from)) << tail();
    EXPECT_TRUE(waitItem("ptzFillLightFavorite_2")) << "the stored favourite is not listed";
    // A second "+": the notice, and nothing sent.
    from = out_.size();
    ASSERT_TRUE(reveal("ptzFillLightAddFavorite"));
    ASSERT_TRUE(xdotool(at(item("ptzFillLightAddFavorite")->centre) + QStringList{"click", "1"}));
    EXPECT_TRUE(waitItem("ptzFillLightToast", [](const Item& i) {
        return i.shown && i.text() == "This color is already a favorite";
    })) << tail();
    EXPECT_TRUE(received("save favourite colour", from).isEmpty());
    shoot("ptz_modules_fill_light_toast_1440x760.png");

    // A palette click two thirds along the strip: hue 240 at S 100, L 50.
    ASSERT_TRUE(reveal("ptzFillLightPalette"));
    const Item strip = *item("ptzFillLightPalette");
    const int left = strip.centre.x() - strip.size.width() / 2;
    const QPoint hue240(left + (strip.size.width() * 2) / 3, strip.centre.y());
    from = out_.size();
    bool sent = false;
    for (int attempt = 0; attempt < 4 && !sent; ++attempt) {
        ASSERT_TRUE(xdotool(at(hue240) + QStringList{"click", "1"}));
        sent = waitLog(sim("set palette colour"), from, kLogWaitMs / 4);
    }
    ASSERT_TRUE(sent) << tail();
    const QList<QList<int>> palette = received("set palette colour", from);
    ASSERT_EQ(palette.size(), 1);
    EXPECT_EQ(palette[0], (QList<int>{240, 0, 100, 50}));
    EXPECT_TRUE(waitItem("ptzFillLightPaletteColor", [](const Item& i) { return i.shown; }))
        << "the palette colour the light shows is not shown";

    // The light off, then on again with the supply still short: within ten minutes of the
    // first notice, no second one.
    const auto lightIs = [](const char* on) { return [on](const Item& i) { return i.value("checked") == on; }; };
    ASSERT_TRUE(waitItem("ptzFillLightSwitch", lightIs("true")));
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzFillLightSwitch_switch", sim("set LED switch"))) << tail();
    ASSERT_TRUE(waitItem("ptzFillLightSwitch", lightIs("false"))) << "the light is not reported off\n" << tail();
    EXPECT_EQ(out_.count("[PtzDeviceOptVM] insufficient supply for the fill light"), 1);
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzFillLightSwitch_switch", sim("set LED switch"))) << tail();
    ASSERT_TRUE(waitItem("ptzFillLightSwitch", lightIs("true"))) << tail();
    EXPECT_EQ(out_.count("[PtzDeviceOptVM] insufficient supply for the fill light"), 1);

    // The small window: the module scrolls inside the panel and keeps its cards.
    ASSERT_TRUE(resize(1124, 580));
    EXPECT_TRUE(reveal("ptzFillLightMode_0"));
    EXPECT_TRUE(reveal("ptzFillLightMode_3"));
    EXPECT_LT(item("ptzFillLightMode_3")->centre.x() + item("ptzFillLightMode_3")->size.width() / 2, 1124);
    shoot("ptz_modules_fill_light_1124x580.png");
    EXPECT_TRUE(reveal("ptzFillLightPalette"));
    shoot("ptz_modules_fill_light_palette_1124x580.png");
    // Still one supply notice: all of the above came within ten minutes.
    EXPECT_EQ(out_.count("[PtzDeviceOptVM] insufficient supply for the fill light"), 1);
    ASSERT_TRUE(run_.terminatesWith(0));
}

TEST_F(PtzModulesProgram, GimbalJoystickPresetRollAndProtection)
{
    // The camera starts with its motors off (its protection).
    start(R"({
      "version": 1,
      "devices": [{
        "vendorId": "0x328F", "productId": "0x0116", "product": "R4720", "serial": "VNSIM4720001",
        "bus": 1, "ports": "2",
        "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
        "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3, "logCommands": true, "motorsOff": true }
      }]
    })");
    ASSERT_TRUE(waitLog("CMD_GET_MOTOR_ENABLE_VAL success.motorType: 0 | enable: false")) << tail();
    ASSERT_TRUE(openTab("view")) << tail();
    shoot("ptz_modules_view_1440x760.png");

    // A drag up on the pad: pitch up, yaw and roll 0 (the drag starts at the pad's centre);
    // the release stops the motors.
    ASSERT_TRUE(reveal("ptzJoystick"));
    const QPoint pad = item("ptzJoystick")->centre;
    qsizetype from = out_.size();
    ASSERT_TRUE(xdotool(at(pad) + QStringList{"mousedown", "1"}));
    ASSERT_TRUE(xdotool(at(pad + QPoint(0, -20))));
    ASSERT_TRUE(xdotool(at(pad + QPoint(0, -50))));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& b : received("set motor running", from))
            if (floatAt(b, 4) > 0.5f)
                return true;
        return false;
    })) << tail();
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitUntil([&] {
        const auto all = received("set motor running", from);
        return !all.isEmpty() && all.last() == QList<int>(12, 0);
    })) << "the release did not stop the gimbal\n"
        << tail();
    for (const auto& b : received("set motor running", from)) {
        ASSERT_EQ(b.size(), 12);
        EXPECT_GE(floatAt(b, 4), 0.f);
        EXPECT_EQ(floatAt(b, 8), 0.f) << "roll sent";
    }
    // The content did not scroll under the drag.
    EXPECT_EQ(item("ptzJoystick")->centre, pad);

    // A long press on up: pitch moves by 30 at once.
    ASSERT_TRUE(reveal("ptzArrow_0"));
    from = out_.size();
    ASSERT_TRUE(xdotool(at(item("ptzArrow_0")->centre) + QStringList{"mousedown", "1"}));
    ASSERT_TRUE(waitLog(sim("move motor by"), from)) << tail();
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    QList<QList<int>> moves = received("move motor by", from);
    ASSERT_EQ(moves.size(), 1);
    ASSERT_EQ(moves[0].size(), 5);
    EXPECT_EQ(moves[0][0], 2) << "not the pitch motor";
    EXPECT_EQ(floatAt(moves[0], 1), 30.f);

    // A new preset keeps this view: "No.1" with its picture.
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzPresetAdd", "updatePresetPosPitchByKey")) << tail();
    EXPECT_TRUE(waitLog("| PitchPos: 30", from)) << tail();
    EXPECT_TRUE(waitItem("ptzPresetTag_0", [](const Item& i) { return i.shown && i.text() == "No.1"; })) << tail();
    EXPECT_TRUE(waitItem("ptzPresetImage_0", [](const Item& i) { return i.value("status") == "1"; })) << "no picture\n"
                                                                                                      << tail();
    // Down by 30, then the preset drives pitch back to 30.
    ASSERT_TRUE(reveal("ptzArrow_1"));
    from = out_.size();
    ASSERT_TRUE(xdotool(at(item("ptzArrow_1")->centre) + QStringList{"mousedown", "1"}));
    ASSERT_TRUE(waitLog(sim("move motor by"), from)) << tail();
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    moves = received("move motor by", from);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(floatAt(moves[0], 1), -30.f);
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzPreset_0", sim("set motor position"))) << tail();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& b : received("set motor position", from))
            if (b.size() == 5 && b[0] == 2 && floatAt(b, 1) == 30.f)
                return true;
        return false;
    })) << "pitch not driven back to 30\n"
        << tail();
    shoot("ptz_modules_presets_1440x760.png");

    // The roll slider to 20 with the keyboard after a click on its handle; the roll axis is
    // read back at 20.
    ASSERT_TRUE(reveal("ptzRollAxis"));
    ASSERT_TRUE(waitItem("ptzRollAxis/slider"));
    from = out_.size();
    const auto rollValue = [&] { return item("ptzRollAxis/slider")->value("value").toDouble(); };
    {
        const Item s = *item("ptzRollAxis/slider");
        ASSERT_TRUE(xdotool(at(s.centre) + QStringList{"click", "1"}));
        // The slider follows the camera's read-back, which lags under load and can set an
        // older angle back: each key waits until the camera has its step and the slider shows it.
        for (int steps = 0; steps < 80 && rollValue() != 20; ++steps) {
            const double before = rollValue();
            const float next = float(before < 20 ? before + 1 : before - 1);
            ASSERT_TRUE(xdotool({"key", before < 20 ? "Right" : "Left"}));
            waitUntil(
                [&] {
                    const auto all = received("set motor position", from);
                    return rollValue() == next && !all.isEmpty() && all.last().size() == 5 && all.last()[0] == 3 &&
                           floatAt(all.last(), 1) == next;
                },
                5000);
        }
    }
    ASSERT_EQ(rollValue(), 20);
    ASSERT_TRUE(waitUntil([&] {
        const auto all = received("set motor position", from);
        return !all.isEmpty() && all.last().size() == 5 && all.last()[0] == 3 && floatAt(all.last(), 1) == 20.f;
    })) << tail();
    EXPECT_TRUE(waitLog("toPos: 20 | curPos: 20", from)) << "the roll axis is not read back at 20\n" << tail();

    // Protection: the exit is busy until the camera reports its motors on, then goes.
    ASSERT_TRUE(reveal("ptzExitProtect"));
    shoot("ptz_modules_gimbal_1440x760.png");
    from = out_.size();
    ASSERT_TRUE(clickFor("ptzExitProtect", sim("set motor enable") + "00 01")) << tail();
    ASSERT_TRUE(waitLog("CMD_GET_MOTOR_ENABLE_VAL success.motorType: 0 | enable: true", from)) << tail();
    // The camera's report ends it (the simulated camera answers faster than the driver
    // polls, so the busy state in between is left to the view model's tests).
    EXPECT_TRUE(waitItem("ptzExitProtect", [](const Item& i) { return !i.shown; })) << "the exit stays";

    // The small window: the same modules, whole.
    ASSERT_TRUE(resize(1124, 580));
    EXPECT_TRUE(reveal("ptzJoystick"));
    EXPECT_TRUE(reveal("ptzArrow_3"));
    EXPECT_LT(item("ptzArrow_3")->centre.x() + 22, 1124);
    shoot("ptz_modules_view_1124x580.png");
    EXPECT_TRUE(reveal("ptzRollAxis"));
    shoot("ptz_modules_gimbal_1124x580.png");
    ASSERT_TRUE(run_.terminatesWith(0));
}
