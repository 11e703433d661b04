// The program under Xvfb with simulated cameras, driven by the mouse: each way a firmware
// upgrade fails ends in the upgrade dialog with the reason and a Close that closes it. The
// Sonix webcam waiting in upgrade mode has no firmware record (nothing offered, no
// network); the R4720 offered a newer version by the loopback firmware server is unplugged
// while its files come in, or its main chip stops answering while the flasher writes (the
// chip's fault switch). A QML driver only reports where the named items are; every click
// goes through xdotool.
#include "FirmwareServer.h"
#include "ItemReports.h"
#include "R4720Offer.h"
#include "VnProgramRun.h"
#include "VnSimFic760x.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#ifndef VN_CHIP_SCENARIO
#error "VN_CHIP_SCENARIO names the chip-cameras sample"
#endif

namespace {

using vn::test::ReportedItem;

constexpr int kWaitMs = 90000;
const QByteArray kSigningKey = "0123456789abcdef0123456789abcdef";
const QString kR4720Tile = QStringLiteral("deviceTile_278_12943_VNSIMEXTR0116");
// The Sonix webcam under its upgrade-mode ids, keyed by the model's product id (Y305, 259).
const QString kSonixTile = QStringLiteral("deviceTile_25463_3141_259");

const QStringList kReported = {"deviceButton",          "deviceTile_",  "upgradeModeButton",
                               "firmwareUpgradeButton", "upgradeStart", "upgradeStatusText",
                               "upgradeFailureText",    "upgradeClose", "upgradeProgress"};

// The R4720 with its running FIC760x main chip, as the device-extras scenario has it, and
// its chip's fault switches (%1); an event (gated by the test) unplugs it.
const char kR4720Scenario[] = R"({
  "version": 1,
  "name": "upgrade-outcome",
  "devices": [
    {
      "vendorId": "0x328F", "productId": "0x0116", "product": "R4720", "serial": "VNSIMEXTR0116",
      "bus": 1, "ports": "2",
      "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3 },
      "chip": { "kind": "fic760x", "faults": { %1 } }
    }
  ],
  "events": [ { "atMs": 0, "action": "unplug", "device": 0 } ]
})";

// A well-formed main-chip image of 9.8.7 whose descriptor block names another product.
QByteArray otherProductImage()
{
    vn::sim::ficimage::BlockLayout layout;
    layout.vendorId = 0x328F;
    layout.productId = 0x0456;
    layout.serial = u"VNSIMEXTR0116";
    layout.product = u"R4720";
    const auto image = vn::sim::ficimage::firmwareImage(0x0987, layout, 7);
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

// The window alone (it sits at the screen's origin).
bool windowShot(const QString& name, QSize size)
{
    const QImage shot = vn::test::screenshot(shotPath(name));
    return !shot.isNull() && shot.copy(QRect(QPoint(0, 0), size)).save(shotPath(name));
}

struct Case {
    const char* name;
    // The R4720 with the firmware server, or the chip-cameras sample.
    bool r4720;
    // The main chip's image the server offers, and the chip's fault switches.
    QByteArray mainImage;
    const char* faults;
    // The last file held back and the camera unplugged once the others are in.
    bool unplugMidway;
    // The model the session took (the tile's camera, not another one in upgrade mode).
    QByteArray type;
    // The reason the dialog shows, and the session's log line of it.
    QString reason;
    QByteArray why;
    // Screenshots of this outcome at both window sizes.
    bool screenshots;
    // Closed with Escape rather than with its Close.
    bool escape;
    // The camera is left as it was: it never left the bus and is still listed after Close.
    bool cameraKept = false;
};

class UpgradeOutcomeProgram : public ::testing::TestWithParam<Case> {};

TEST_P(UpgradeOutcomeProgram, TheDialogShowsTheFailureAndCloses)
{
    const Case& c = GetParam();
    vn::test::ProgramHome home;
    home.setEnglishSession();
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver(kReported)));
    std::optional<FirmwareServer> server;
    QTemporaryDir boot;
    if (c.r4720) {
        server.emplace(kSigningKey);
        ASSERT_GT(server->port(), 0);
        writeR4720Offer(*server, c.mainImage, c.unplugMidway);
        ASSERT_TRUE(QDir().mkpath(home.appDataDir()));
        QFile f(home.appDataDir() + "/upgrade.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"firmwareApiHost", QStringLiteral("127.0.0.1:%1").arg(server->port())},
                                          {"signingKey", QString::fromLatin1(kSigningKey)},
                                          {"extraCaFile", server->certPath()}})
                    .toJson());
        f.close();
        const QString scenario =
            home.writeFile("upgrade-outcome.json", QString::fromLatin1(kR4720Scenario).arg(c.faults).toUtf8());
        ASSERT_FALSE(scenario.isEmpty());
        home.setScenario(scenario);
        home.setEnv("VN_SIM_EVENT_GATE", home.tmpFile("unplug-"));
    } else {
        // Offline: no firmware server is named, and the FIC760x camera in boot mode needs its loaders.
        ASSERT_TRUE(vn::sim::simFicWriteBootLoaders(boot.path().toStdString()));
        home.setEnv("VN_FIC760X_BOOT_DIR", boot.path());
        home.setScenario(VN_CHIP_SCENARIO);
    }
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    struct KeepLog {
        vn::test::ProgramRun& app;
        QString name;
        ~KeepLog()
        {
            QFile f(shotPath("upgrade_outcome_" + name + ".log"));
            if (f.open(QIODevice::WriteOnly))
                f.write(app.output());
        }
    } keepLog{app, QString::fromLatin1(c.name)};
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(6000).toStdString(); };
    const auto shownItem = [&](const QString& name, const std::function<bool(const ReportedItem&)>& also = {}) {
        const ReportedItem found = vn::test::settledItem(app, name, kWaitMs, also);
        EXPECT_TRUE(found.shown) << "not shown: " << name.toStdString() << "\n" << tail();
        return found;
    };
    const auto current = [&](const QString& name) {
        const auto all = vn::test::reportedItems(out);
        const auto it = all.find(name);
        return it == all.end() ? ReportedItem{} : it->second;
    };
    // The first tile whose name starts with `prefix`.
    const auto tileName = [&](const QString& prefix) {
        QString name;
        app.waitFor(
            [&] {
                for (const auto& [n, item] : vn::test::reportedItems(out))
                    if (n.startsWith(prefix) && item.shown)
                        name = n;
                return !name.isEmpty();
            },
            kWaitMs);
        return name;
    };
    const auto click = [](const ReportedItem& item) { return vn::test::clickItem(item); };

    // The device page, the camera, its upgrade entry, the dialog's Upgrade.
    if (c.r4720) {
        ASSERT_TRUE(
            app.waitFor([&] { return server->requests().contains("POST /api/v3/firmware/models/R4720"); }, kWaitMs))
            << tail();
    }
    ASSERT_TRUE(click(shownItem("deviceButton")));
    const QString tile = tileName(c.r4720 ? kR4720Tile : kSonixTile);
    ASSERT_FALSE(tile.isEmpty()) << tail();
    ASSERT_TRUE(click(shownItem(tile)));
    ASSERT_TRUE(click(shownItem(c.r4720 ? "firmwareUpgradeButton" : "upgradeModeButton"))) << tail();
    ASSERT_TRUE(click(shownItem("upgradeStart")));

    if (c.unplugMidway) {
        // Under way: the bar shows and the offer's first five files are in; then the camera goes.
        EXPECT_TRUE(shownItem("upgradeProgress").shown);
        const auto fetched = [&] {
            int n = 0;
            for (const QString& r : server->requests())
                n += r.startsWith("GET /fw/20240607_153012_");
            return n;
        };
        ASSERT_TRUE(vn::test::waitUntil([&] { return fetched() == 5; }, kWaitMs))
            << server->requests().join('\n').toStdString();
        EXPECT_FALSE(current("upgradeClose").shown) << "Close while the upgrade runs";
        QFile gate(home.tmpFile("unplug-0"));
        ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
        gate.close();
        ASSERT_TRUE(app.waitForOutput("[sim] event at 0 ms: unplug", kWaitMs)) << tail();
    }

    // The outcome: the failure, its reason, Close.
    const ReportedItem status =
        shownItem("upgradeStatusText", [](const ReportedItem& i) { return i.text == "Upgrade failed"; });
    ASSERT_EQ(status.text, "Upgrade failed");
    const ReportedItem reason =
        shownItem("upgradeFailureText", [&](const ReportedItem& i) { return !i.text.isEmpty(); });
    EXPECT_EQ(reason.text, c.reason) << tail();
    EXPECT_TRUE(out.contains("upgrade session failed, why: " + c.why + "\n")) << tail();
    EXPECT_TRUE(out.contains("] deviceType: " + c.type + "\n")) << tail();
    EXPECT_FALSE(current("upgradeProgress").shown);
    const ReportedItem close = shownItem("upgradeClose");
    ASSERT_TRUE(close.shown);

    if (c.screenshots) {
        const auto resize = [&](int w, int h) {
            return vn::test::xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize",
                                      QString::number(w), QString::number(h)});
        };
        ASSERT_TRUE(resize(1124, 580));
        const ReportedItem small =
            shownItem("upgradeClose", [&](const ReportedItem& i) { return i.centre != close.centre; });
        EXPECT_TRUE(small.shown);
        EXPECT_TRUE(windowShot(QStringLiteral("upgrade-%1-1124x580.png").arg(c.name), {1124, 580}));
        ASSERT_TRUE(resize(1440, 760));
        const ReportedItem large =
            shownItem("upgradeClose", [&](const ReportedItem& i) { return i.centre != small.centre; });
        EXPECT_TRUE(large.shown);
        EXPECT_TRUE(windowShot(QStringLiteral("upgrade-%1-1440x760.png").arg(c.name), {1440, 760}));
    }

    // Close (or Escape) ends it: the dialog and its items are gone, the session reset.
    if (c.escape)
        ASSERT_TRUE(vn::test::xdotool({"key", "Escape"}));
    else
        ASSERT_TRUE(click(shownItem("upgradeClose")));
    ASSERT_TRUE(app.waitForOutput("[DeviceExtras] upgrade dialog closed", kWaitMs)) << tail();
    EXPECT_TRUE(app.waitFor(
        [&] {
            return !current("upgradeClose").shown && !current("upgradeFailureText").shown &&
                   !current("upgradeStatusText").shown;
        },
        kWaitMs))
        << tail();
    if (c.cameraKept) {
        EXPECT_TRUE(out.contains("upgrade file refused, not firmware for this camera:")) << tail();
        EXPECT_FALSE(out.contains("leaves the bus")) << tail();
        // Still the firmware it started with, run once at power-on.
        EXPECT_EQ(out.count("runs firmware version"), 1) << tail();
        EXPECT_TRUE(out.contains("runs firmware version 0x0101")) << tail();
        EXPECT_TRUE(app.waitFor([&] { return current(tile).shown; }, kWaitMs)) << tail();
        // Still answering: the same camera's upgrade entry opens the dialog again.
        ASSERT_TRUE(click(shownItem(tile)));
        EXPECT_TRUE(click(shownItem("firmwareUpgradeButton"))) << tail();
        EXPECT_TRUE(shownItem("upgradeStart").shown) << tail();
    }
    ASSERT_TRUE(app.terminatesWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UpgradeOutcomeProgram,
    ::testing::Values(
        Case{"no-package",
             false,
             {},
             "",
             false,
             "259",
             "No firmware package for this camera was found. Check the network connection, then try again.",
             "1",
             true,
             false},
        Case{"unplugged", true, r4720MainChipImage(), "", true, "278",
             "The camera was disconnected. Plug it in again, then start the upgrade again.", "2", false, false},
        Case{"flasher", true, r4720MainChipImage(), R"("repliesLostAfter": 300)", false, "278",
             "The camera did not take the firmware. Keep it plugged in and start the upgrade again.", "3", false, true},
        Case{"not-firmware", true, otherProductImage(), "", false, "278",
             "This file is not firmware for this camera; nothing was written. Choose the firmware file made for this "
             "model (or download it again), then start the upgrade again.",
             "5", false, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
        QString name = QString::fromLatin1(info.param.name);
        return name.remove('-').toStdString();
    });

}  // namespace
