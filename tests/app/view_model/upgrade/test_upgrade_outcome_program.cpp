// The program under Xvfb with simulated cameras, driven by the mouse: each way a firmware
// upgrade fails ends in the upgrade dialog with the reason and a Close that closes it. The
// Sonix webcam waiting in upgrade mode has no firmware record (nothing offered, no
// network); the R4720 offered a newer version by the loopback firmware server is unplugged
// while its files come in, or its main chip stops answering while the flasher writes (the
// chip's fault switch). An image that is not firmware for the camera, one per flasher kind
// (the R4720's main chip, audio chip and motor MCU, a Sonix webcam, a camera flashed by
// dfu-util), is refused before anything is written, and the camera keeps working. A QML
// driver only reports where the named items are; every click goes through xdotool.
#include "FirmwareServer.h"
#include "ItemReports.h"
#include "R4720Offer.h"
#include "SonixImage.h"
#include "VnProgramRun.h"
#include "VnSimFic760x.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
// its chip's fault switches (%1), its audio chip and motor MCU behind its HID relay; an
// event (gated by the test) unplugs it. The device's own version is its main chip's
// (1.0.1), so an offer of 1.0.1 leaves the main chip alone.
const char kR4720Scenario[] = R"({
  "version": 1,
  "name": "upgrade-outcome",
  "devices": [
    {
      "vendorId": "0x328F", "productId": "0x0116", "product": "R4720", "serial": "VNSIMEXTR0116",
      "bus": 1, "ports": "2",
      "video": { "node": "/dev/video0", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      "hid": { "model": "gimbal-v2", "usagePage": "0x0083", "interface": 3, "version": "0x0101", "logCommands": true,
               "audioChip": "csk", "motorChip": "at32" },
      "chip": { "kind": "fic760x", "faults": { %1 } }
    }
  ],
  "events": [ { "atMs": 0, "action": "unplug", "device": 0 } ]
})";

// A camera on its own with a one-group offer of the model's firmware server record: its
// scenario (%1 the device's own part), its model's record name and its tile.
struct OneCamera {
    const char* device;
    const char* model;
    QString tile;
};

const char kOneCameraScenario[] = R"({
  "version": 1,
  "name": "upgrade-outcome-one-camera",
  "devices": [
    {
      "vendorId": "0x328F", "bus": 1, "ports": "3",
      "video": { "node": "/dev/video2", "formats": [ { "width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30] } ] },
      %1
    }
  ]
})";

// The P220 webcam (0x0105, 261) running on its Sonix chip, as the image-parameters scenario
// has it; the P210 (0x0140, 320), flashed by dfu-util, with its HID interface.
const OneCamera kSonixWebcam{
    R"("productId": "0x0105", "product": "P220", "serial": "VNSIMSNX0105", "chip": { "kind": "sonix" })",
    "P220-Ultra-WH", QStringLiteral("deviceTile_261_12943_VNSIMSNX0105")};
const OneCamera kDfuCamera{R"("productId": "0x0140", "product": "P210", "serial": "VNSIMDFU0140",
      "hid": { "model": "webcam-v2", "usagePage": "0xFFA0", "interface": 1 })",
                           "P210-0140", QStringLiteral("deviceTile_320_12943_VNSIMDFU0140")};

// The model's offer: one group, newer than any version the camera runs, with `image`.
void writeOneGroupOffer(const FirmwareServer& server, const OneCamera& camera, const QByteArray& image)
{
    const QString file = "20240607_153012_firmware.bin";
    const QString md5 = server.put("fw/" + file, image);
    const QJsonArray list{QJsonObject{{"name", "firmware.bin"}, {"url", server.url("/fw/" + file)}, {"md5", md5}}};
    const QJsonObject answer{
        {"code", 0},
        {"data",
         QJsonObject{{"display_version", "9.9.9"},
                     {"firmwares", QJsonArray{QJsonObject{{"group", 1}, {"version", "9.9.9"}, {"list", list}}}}}}};
    server.put(QStringLiteral("answers/%1.json").arg(camera.model), QJsonDocument(answer).toJson());
}

// A firmware file with the DFU suffix that dfu-util's own dfu-suffix adds for another
// product of the maker (0x0456).
QByteArray otherProductDfuFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.dfu");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QByteArray(0x2000, char(0x3C)));
    f.close();
    QProcess p;
    p.start("dfu-suffix", {"-v", "328f", "-p", "0456", "-d", "ffff", "-a", path});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A well-formed Sonix image for chip 0x76 (the simulated chip is a 0x85).
QByteArray otherSonixChipImage()
{
    sonix_fixture::Bytes image = sonix_fixture::image85(3);
    const std::string chip = "0076";
    std::copy(chip.begin(), chip.end(), image.begin() + 4);
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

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

// One Intel HEX data record of `data` at the 16-bit address `at`.
QByteArray hexRecord(quint16 at, const QByteArray& data)
{
    QByteArray r;
    r.append(char(data.size())).append(char(at >> 8)).append(char(at & 0xFF)).append('\0').append(data);
    quint8 sum = 0;
    for (char b : r)
        sum += quint8(b);
    r.append(char(quint8(-sum)));
    return ":" + r.toHex().toUpper() + "\n";
}

// The R4720's audio-chip set whose AP image (96 KiB) reaches into its RES partition (at 64 KiB).
QHash<QString, QByteArray> apIntoResSet()
{
    return {{"ai_ap.bin", QByteArray(0x18000, char(0x5A))},
            {"ai_res.bin", QByteArray(0x1000, char(0xA5))},
            {"firmware_config.ini", "ap_addr=0x0\nres_addr=0x10000\nflash_block_size=1000\n"}};
}

// The other motor chip's package (CW32: its flash from 0) for the R4720's AT32.
QHash<QString, QByteArray> cw32MotorPackage()
{
    QByteArray hex;
    for (quint16 at = 0; at < 0x100; at += 16)
        hex += hexRecord(at, QByteArray(16, char(at)));
    hex += ":00000001FF\n";
    return {{"motor.hex", hex},
            {"flash_info.ini",
             "app_flash_start_addr=0\napp_flash_end_addr=0xFFFF\nflash_page_size=0x200\nchipname=CW32F030C8\n"}};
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

// The camera under upgrade: the chip-cameras sample's Sonix webcam in upgrade mode (no
// network), or one of the scenarios above with the firmware server.
enum class Camera {
    SonixInUpgradeMode,
    R4720,
    SonixWebcam,
    DfuCamera
};

struct Case {
    const char* name;
    Camera camera;
    // The main chip's image the server offers (the Sonix webcam: its image), and the chip's
    // fault switches.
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
    // The offer's group versions and the other files' bytes (by name).
    R4720OfferVersions versions = {};
    QHash<QString, QByteArray> files = {};
    // The check's own words in the log's refusal line.
    const char* refusal = "";
};

const QString kNotFirmware =
    "This file is not firmware for this camera; nothing was written. Choose the firmware file made for this model (or "
    "download it again), then start the upgrade again.";

class UpgradeOutcomeProgram : public ::testing::TestWithParam<Case> {};

TEST_P(UpgradeOutcomeProgram, TheDialogShowsTheFailureAndCloses)
{
    const Case& c = GetParam();
    vn::test::ProgramHome home;
    home.setEnglishSession();
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver(kReported)));
    std::optional<FirmwareServer> server;
    QTemporaryDir boot;
    const bool r4720 = c.camera == Camera::R4720;
    const OneCamera& one = c.camera == Camera::DfuCamera ? kDfuCamera : kSonixWebcam;
    if (c.camera != Camera::SonixInUpgradeMode) {
        server.emplace(kSigningKey);
        ASSERT_GT(server->port(), 0);
        if (r4720)
            writeR4720Offer(*server, c.mainImage, c.unplugMidway, c.versions, c.files);
        else
            writeOneGroupOffer(*server, one, c.mainImage);
        ASSERT_TRUE(QDir().mkpath(home.appDataDir()));
        QFile f(home.appDataDir() + "/upgrade.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"firmwareApiHost", QStringLiteral("127.0.0.1:%1").arg(server->port())},
                                          {"signingKey", QString::fromLatin1(kSigningKey)},
                                          {"extraCaFile", server->certPath()}})
                    .toJson());
        f.close();
        const QString scenario =
            home.writeFile("upgrade-outcome.json",
                           (r4720 ? QString::fromLatin1(kR4720Scenario).arg(c.faults)
                                  : QString::fromLatin1(kOneCameraScenario).arg(QString::fromLatin1(one.device)))
                               .toUtf8());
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
    if (server) {
        const QString query = QStringLiteral("POST /api/v3/firmware/models/%1").arg(r4720 ? "R4720" : one.model);
        ASSERT_TRUE(app.waitFor([&] { return server->requests().contains(query); }, kWaitMs)) << tail();
    }
    ASSERT_TRUE(click(shownItem("deviceButton")));
    const QString tile = tileName(r4720 ? kR4720Tile : server ? one.tile : kSonixTile);
    ASSERT_FALSE(tile.isEmpty()) << tail();
    ASSERT_TRUE(click(shownItem(tile)));
    ASSERT_TRUE(click(shownItem(server ? "firmwareUpgradeButton" : "upgradeModeButton"))) << tail();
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
    const qsizetype closedAt = out.lastIndexOf("[DeviceExtras] upgrade dialog closed");
    EXPECT_TRUE(app.waitFor(
        [&] {
            return !current("upgradeClose").shown && !current("upgradeFailureText").shown &&
                   !current("upgradeStatusText").shown;
        },
        kWaitMs))
        << tail();
    if (c.cameraKept) {
        EXPECT_TRUE(out.contains(QByteArray("upgrade file refused, not firmware for this camera: ") + c.refusal))
            << tail();
        EXPECT_FALSE(out.contains("leaves the bus")) << tail();
        if (r4720) {
            // Neither sub-chip was asked to start its upgrade (the start-target commands of
            // chips 2 and 3), so neither erased anything.
            EXPECT_FALSE(out.contains("command 09 49 00 01") || out.contains("command 09 69 00 01")) << tail();
            // Still the firmware it started with, run once at power-on.
            EXPECT_EQ(out.count("runs firmware version"), 1) << tail();
            EXPECT_TRUE(out.contains("runs firmware version 0x0101")) << tail();
            // Its HID channel still answers the program's commands.
            EXPECT_TRUE(app.waitFor(
                [&] { return out.indexOf("[HID][Transport] sync response matched", closedAt) >= 0; }, kWaitMs))
                << tail();
        }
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
             Camera::SonixInUpgradeMode,
             {},
             "",
             false,
             "259",
             "No firmware package for this camera was found. Check the network connection, then try again.",
             "1",
             true,
             false},
        Case{"unplugged", Camera::R4720, r4720MainChipImage(), "", true, "278",
             "The camera was disconnected. Plug it in again, then start the upgrade again.", "2", false, false},
        Case{"flasher", Camera::R4720, r4720MainChipImage(), R"("repliesLostAfter": 300)", false, "278",
             "The camera did not take the firmware. Keep it plugged in and start the upgrade again.", "3", false, true},
        Case{"not-firmware",
             Camera::R4720,
             otherProductImage(),
             "",
             false,
             "278",
             kNotFirmware,
             "5",
             false,
             false,
             true,
             {},
             {},
             "USB descriptor block 0 is for product id 0x0456, the camera is 0x0116"},
        // The main chip's group as the camera has it, the audio chip's newer.
        Case{"audio-not-firmware",
             Camera::R4720,
             r4720MainChipImage(),
             "",
             false,
             "278",
             kNotFirmware,
             "5",
             false,
             false,
             true,
             {"1.0.1", "1.0.6", "0.0.0"},
             apIntoResSet(),
             "AP image of 98304 bytes at 0x0 reaches past 0x10000 (the RES partition)"},
        // Only the motor's group newer.
        Case{"motor-not-firmware",
             Camera::R4720,
             r4720MainChipImage(),
             "",
             false,
             "278",
             kNotFirmware,
             "5",
             false,
             false,
             true,
             {"1.0.1", "1.0.5", "0.0.1"},
             cw32MotorPackage(),
             "the ini's flash region 0x00000000-0x0000ffff is not in this chip's flash (0x08000000-0x083fffff)"},
        // A well-formed image of another Sonix chip.
        Case{"sonix-not-firmware",
             Camera::SonixWebcam,
             otherSonixChipImage(),
             "",
             false,
             "261",
             kNotFirmware,
             "5",
             false,
             false,
             true,
             {},
             {},
             "the image is for chip 0x76, the camera's chip is 0x85"},
        Case{"dfu-not-firmware",
             Camera::DfuCamera,
             otherProductDfuFile(),
             "",
             false,
             "320",
             kNotFirmware,
             "5",
             false,
             false,
             true,
             {},
             {},
             "the file is for device 328f:0456, the camera is 328f:0140"}),
    [](const ::testing::TestParamInfo<Case>& info) {
        QString name = QString::fromLatin1(info.param.name);
        return name.remove('-').toStdString();
    });

}  // namespace
