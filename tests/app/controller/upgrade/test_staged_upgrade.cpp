// The staged upgrade controller and its stages: Kessa and Dravik upgrades against the
// simulated main chip and the camera's CSK and AT32 boot loaders (the session's part
// played by the test), the progress bands, the need-flag table and the main chip's
// restart wait on a manual clock.
#include "FicFixtures.h"
#include "ListenUpgradeControl.h"
#include "StagedUpgradeController.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnSimAt32Loader.h"
#include "VnSimCskLoader.h"
#include "VnSimHidCamera.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using fic_fixture::ChipBench;

using namespace vn::sim;

namespace {

// The Mersenne Twister's output is fixed by the C++ standard, so the same seed gives the same
// bytes on every run and platform, and a flash comparison that fails can be repeated. Each byte is
// the low eight bits of one draw.
QByteArray randomBytes(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, '\0');
    for (auto& x : b)
        x = char(rng());
    return b;
}

// Builds Intel HEX text: one type 04 record with the upper 16 address bits, type 00 records of up
// to 16 bytes, then the end record. Only base >> 16 is used, so base has to be a multiple of
// 0x10000, and the 16-bit record offset limits the image to 64 KiB.
QByteArray hexOf(uint32_t base, const QByteArray& image)
{
    auto record = [](uint8_t type, uint16_t address, const QByteArray& data) {
        QByteArray b;
        b.append(char(data.size()));
        b.append(char(address >> 8));
        b.append(char(address));
        b.append(char(type));
        b.append(data);
        // The checksum is the two's complement of the byte sum, so a whole record adds up to 0
        // modulo 256. For base 0x08000000 the first record's bytes 02 00 00 04 08 00 sum to 0x0E,
        // which gives F2 and the line ":020000040800F2".
        uint8_t sum = 0;
        for (char c : b)
            sum = uint8_t(sum + uint8_t(c));
        b.append(char(uint8_t(-sum)));
        return ":" + b.toHex().toUpper() + "\n";
    };
    // The padding to four digits keeps the address field at two bytes: 0x08000000 >> 16 prints as
    // "800" and becomes "0800", and base 0 becomes "0000" where a bare "0" would give a one-byte
    // record.
    QByteArray hex = record(0x04, 0, QByteArray::fromHex(QByteArray::number(base >> 16, 16).rightJustified(4, '0')));
    for (int off = 0; off < image.size(); off += 16)
        hex += record(0x00, uint16_t(off), image.mid(off, 16));
    return hex + ":00000001FF\n";
}

// The simulated camera, its two boot loaders and the open handle that the stages write through.
// The loaders are shared with the test, which reads their flash back afterwards. The handle is
// declared after the backend, so it is closed before the backend goes away.
struct Camera {
    Camera()
    {
        camera = std::make_shared<SimHidCamera>(simModelPtzV2());
        // The numbers 2 and 3 are the chip numbers the protocol carries in the top three bits of a
        // report's second byte, so they have to agree with the acknowledgements that send()
        // decodes.
        camera->setBootLoader(2, csk);
        camera->setBootLoader(3, at32);
        device = backend.addDevice("sim-cam", 0x1D6B, 0x0002, L"S", 0xFF00);
        camera->attach(device);
        handle = backend.openPath("sim-cam");
    }
    // The session's part: write a command on the normal channel; the answer to a start
    // of a chip's upgrade goes to the controller as the acknowledgement it is.
    void send(StagedUpgradeController* controller, const QByteArray& report)
    {
        // Only the first four bytes are kept, as lower-case hex, which is enough to tell the chip
        // and the command apart in the expected lists.
        sent.push_back(report.left(4).toHex());
        handle->write(reinterpret_cast<const uint8_t*>(report.constData()), size_t(report.size()));
        uint8_t in[32];
        int ack = -1;
        // The zero timeout drains what is already queued and never blocks, so the simulated camera
        // has to have its answer ready when write() returns.
        while (handle->readTimeout(in, sizeof(in), 0) > 0) {
            // An acknowledgement has report id 9, 9 in the low five bits of byte 1, and the chip
            // number in the upper three. 0x49 is chip 2 (0x49 >> 5) and 0x69 is chip 3. If several
            // match, the last one counts.
            if (in[0] == 9 && (in[1] & 0x1F) == 9 && in[3] == 0x01 && in[8] == 0x20)
                ack = in[1] >> 5;
        }
        // Chip number 0 and the initial -1 are both left out. The controller is called from inside
        // its own send callback, so it has to cope with an acknowledgement arriving before that
        // callback returns.
        if (ack > 0 && controller)
            controller->startUpgradeIC(ack);
    }
    SimHidBackend backend;
    std::shared_ptr<SimCskLoader> csk = std::make_shared<SimCskLoader>();
    std::shared_ptr<SimAt32Loader> at32 = std::make_shared<SimAt32Loader>();
    std::shared_ptr<SimHidCamera> camera;
    std::shared_ptr<SimHidDevice> device;
    std::unique_ptr<vn::os::hid::HidDevice> handle;
    std::vector<QByteArray> sent;
};

// A full set of upgrade files in a temporary folder that is deleted with the object. The images
// are default member values, so they exist before the constructor body writes them out.
struct Files {
    Files()
    {
        write("dravik_ap.bin", ap);
        write("dravik_res.bin", res);
        write("firmware_config.ini", "ap_addr=0\nres_addr=300000\nflash_block_size=1000\n");
        // The motor image begins exactly at the region's start address in flash_info.ini, and its
        // 2048 bytes end well before 0x0801FFFF.
        write("motor.hex", hexOf(0x08000000, motor));
        write("flash_info.ini",
              "app_flash_start_addr=0x08000000\napp_flash_end_addr=0x0801FFFF\nflash_page_size=800\n");
    }
    // Writing a name that exists already replaces its content but appends its path to the list
    // once more.
    void write(const QString& name, const QByteArray& data)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        paths << f.fileName();
    }
    QTemporaryDir dir;
    // Separate seeds make the three images differ, so data flashed to the wrong chip or address
    // cannot pass a comparison by chance.
    QByteArray ap = randomBytes(6000, 1), res = randomBytes(3000, 2), motor = randomBytes(2048, 3);
    QStringList paths;
};

VnDeviceRemoteInfo remoteOf(const QString& version)
{
    VnDeviceRemoteInfo r;
    r.version = version;
    return r;
}

}  // namespace

// Runs with the main chip already up to date. The first local part, 9.9.9, is not compared with a
// stage: 1.0.0 equals the remote 1.0.0, while 2.0.0 against 2.1.0 and 3.0.0 against 3.1.0 make the
// audio and motor stages needed.
TEST(StagedUpgrade, DravikRunsAudioThenMotorAfterThePreArm)
{
    vn::ManualClock clock;
    Camera cam;
    Files files;
    // The environment is copied into the controller's constructor, so the callbacks have to exist
    // before the controller does. They capture this pointer by reference and see the controller
    // once it is assigned below.
    StagedUpgradeController* ctrl = nullptr;
    std::vector<bool> hidPauses;
    UpgradeStageEnv env;
    env.clock = clock;
    env.usbRecord = [] { return std::optional<UpgradeStageDevice>(UpgradeStageDevice{0x1D6B, 0x0002, 0, "S", 0}); };
    // The stages get a borrowed pointer; the handle stays owned by the camera.
    env.hidDevice = [&] { return cam.handle.get(); };
    env.controlHidThread = [&](bool pause) { hidPauses.push_back(pause); };
    env.sendHidCmd = [&](QByteArray cmd, int) { cam.send(ctrl, cmd); };
    // The model outlives the controller, which empties its file list at the end.
    VnUpgradeInfoModel model(toDeviceType(0x137), files.paths.size());
    for (const QString& p : files.paths)
        model.addSendFile(p);
    VnDeviceLocalInfo local;
    local.version = "9.9.9/1.0.0/2.0.0/3.0.0";
    model.configLocalInfo(local);
    VnDeviceRemoteInfo remote = remoteOf("1.0.0/2.1.0/3.1.0");
    model.configRemoteInfo(&remote);
    DravikUpgradeController dravik(nullptr, -1, 2, env);
    ctrl = &dravik;
    ASSERT_EQ(dravik.stages().size(), 3);
    EXPECT_EQ(dravik.stages()[1].startPercent, 20);
    EXPECT_EQ(dravik.stages()[2].startPercent, 90);
    ASSERT_TRUE(dravik.initUpgradeModel(&model));

    // The spies are attached before the start because skipping a stage and the first reports can
    // happen inside startUpgradeDevice() itself.
    QSignalSpy status(&dravik, &BaseDeviceUpgradeController::sigUpgradeStatusChanged);
    QSignalSpy progress(&dravik, &BaseDeviceUpgradeController::sigProgressUpdate);
    QSignalSpy endCmds(&dravik, &BaseDeviceUpgradeController::sigSendHidCmd);
    dravik.startUpgradeDevice();
    EXPECT_EQ(dravik.currentIndex(), 1);  // the main chip is current already
    // The audio chip flashes; then the motor stage waits for its pre-arm delay.
    ASSERT_TRUE(vn::test::waitUntil([&] { return dravik.currentIndex() == 2 || !status.isEmpty(); }, 30000));
    // The wait above also ends when a state is reported, so that an early failure shows at once
    // and not after 30 seconds. This line tells the two outcomes apart.
    ASSERT_TRUE(status.isEmpty());
    EXPECT_EQ(cam.csk->readFlash(0, 6000), Bytes(files.ap.begin(), files.ap.end()));
    // The one pending timer is the motor's pre-arm delay. Stopping at 4999 ms and then adding 1 ms
    // pins the delay to exactly 5000 ms.
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(4999);
    EXPECT_EQ(cam.camera->relayTarget(), 0);  // the audio chip is done, the motor not asked yet
    clock.advance(1);
    ASSERT_TRUE(status.wait(30000));
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.at(0).at(0).value<UpgradeState>(), UpgradeSucceeded);
    EXPECT_EQ(cam.at32->readFlash(0x08000000, 2048), Bytes(files.motor.begin(), files.motor.end()));
    // The controller emits its own end-device command as a signal, which nothing here forwards to
    // the camera. The 09090005 at the end of cam.sent is therefore a separate one that came
    // through env.sendHidCmd.
    ASSERT_EQ(endCmds.size(), 1);
    EXPECT_EQ(endCmds.at(0).at(0).toByteArray().left(4).toHex(), "09090005");
    // Audio chip started after its acknowledgement, the motor after the pre-arm and its own.
    const std::vector<QByteArray> expected{"09490001", "09490004", "09690001", "09690004", "09090005"};
    EXPECT_EQ(cam.sent, expected);

    std::vector<int> p;
    for (const auto& a : progress)
        p.push_back(a.at(0).toInt());
    ASSERT_FALSE(p.empty());
    // Equal neighbours are allowed: progress may repeat a value but may not go back, also not
    // where one stage hands over to the next.
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    // The skipped main chip's band lies below 20, so nothing from it may be reported.
    EXPECT_GE(p.front(), 20);
    EXPECT_EQ(p.back(), 100);
    EXPECT_NE(std::find(p.begin(), p.end(), 90), p.end());  // the audio band ends where the motor's begins
    EXPECT_TRUE(dravik.isReadyRelease());
}

// A refusing chip flasher ends the run through its stage with the reason before the
// failure, that chip erased nowhere; the chips before it were flashed.
TEST(StagedUpgrade, AFlasherRefusalReachesTheControllerBeforeTheFailure)
{
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        const char* why;
        // Tells which chip is refused, and so whether the audio chip has to be untouched or
        // completely flashed at the end.
        bool audioRefused;
    };
    // The motor case uses the same 2048 bytes as the valid file but places them at address 0,
    // below the ini's 0x08000000, so the address alone causes the refusal.
    const QList<Case> cases{
        {"empty AP image", "dravik_ap.bin", QByteArray(), "AP image missing or empty", true},
        {"motor hex for another chip's flash", "motor.hex", hexOf(0, randomBytes(2048, 3)),
         "outside the flash region of the ini", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::ManualClock clock;
        Camera cam;
        Files files;
        // Replaces one valid file before the model is filled; the rest of the set stays valid, so
        // the refusal can only come from this one.
        files.write(k.file, k.bytes);
        StagedUpgradeController* ctrl = nullptr;
        UpgradeStageEnv env;
        env.clock = clock;
        env.usbRecord = [] { return std::optional<UpgradeStageDevice>(UpgradeStageDevice{0x1D6B, 0x0002, 0, "S", 0}); };
        env.hidDevice = [&] { return cam.handle.get(); };
        env.controlHidThread = [](bool) {};
        env.sendHidCmd = [&](QByteArray cmd, int) { cam.send(ctrl, cmd); };
        VnUpgradeInfoModel model(toDeviceType(0x137), files.paths.size());
        for (const QString& p : files.paths)
            model.addSendFile(p);
        VnDeviceLocalInfo local;
        local.version = "9.9.9/1.0.0/2.0.0/3.0.0";
        model.configLocalInfo(local);
        VnDeviceRemoteInfo remote = remoteOf("1.0.0/2.1.0/3.1.0");
        model.configRemoteInfo(&remote);
        DravikUpgradeController dravik(nullptr, -1, 2, env);
        ctrl = &dravik;
        ASSERT_TRUE(dravik.initUpgradeModel(&model));
        QStringList events;
        QObject::connect(&dravik, &BaseDeviceUpgradeController::sigImageRefused,
                         [&events](const QString& why) { events << "refused: " + why; });
        QObject::connect(&dravik, &BaseDeviceUpgradeController::sigUpgradeStatusChanged,
                         [&events](UpgradeState s) { events << QString("state %1").arg(int(s)); });
        dravik.startUpgradeDevice();
        // The predicate also drives the clock: once the motor stage is current and its timer is
        // armed, it advances the 5000 ms. Advancing earlier would be lost, since the timer would
        // only start afterwards. In the audio case the run ends before that stage.
        ASSERT_TRUE(vn::test::waitUntil(
            [&] {
                if (dravik.currentIndex() == 2 && clock.pendingTimers() == 1)
                    clock.advance(5000);  // the motor's pre-arm
                return events.contains("state 2");
            },
            30000));
        // Exactly two events: the reason first, then one state. State 2 is UpgradeFailed, so a
        // listener already knows the reason when the failure arrives.
        ASSERT_EQ(events.size(), 2) << events.join('|').toStdString();
        EXPECT_TRUE(events[0].startsWith("refused: ") && events[0].contains(k.why)) << events[0].toStdString();
        EXPECT_EQ(events[1], "state 2");
        if (k.audioRefused)
            EXPECT_EQ(cam.csk->erasedBytes(), 0u);
        else
            EXPECT_EQ(cam.csk->readFlash(0, 6000), Bytes(files.ap.begin(), files.ap.end()));
        EXPECT_EQ(cam.at32->erasedBytes(), 0u);
    }
}

// The main chip's flasher copies its image into the caches folder: a private one.
struct PrivateCaches {
    // Members are initialised in declaration order before this body runs, so the old value is
    // saved before it is overwritten. The object has to be created before the first flasher runs.
    PrivateCaches() { qputenv("XDG_CACHE_HOME", dir.path().toUtf8()); }
    ~PrivateCaches() { qputenv("XDG_CACHE_HOME", saved); }
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CACHE_HOME");
};

// A camera whose main chip runs firmware 1 (0x328F:0x0123, serial A123456789012345),
// the files of a full upgrade with a newer main-chip image, and the stages' environment
// over both. `controller` receives the camera's acknowledgements once set.
struct MainChipRig {
    // The callbacks capture this, so a rig must stay where it was built and outlive the controller
    // that uses its environment. Both tests declare the controller after the rig, which destroys
    // it first.
    MainChipRig()
    {
        // The image has to be written before the model is built below, because the model is sized
        // and filled from the list of paths.
        files.write("cam_fic760.bin", QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size())));
        env.clock = clock;
        env.usbRecord = [] {
            return std::optional<UpgradeStageDevice>(UpgradeStageDevice{0x328F, 0x0123, 0, "A123456789012345", 0});
        };
        env.hidDevice = [this] { return cam.handle.get(); };
        env.controlHidThread = [](bool) {};
        // The controller is read at each call, not when the callback is made, so it may be set
        // after construction. While it is null, commands still reach the camera but
        // acknowledgements go nowhere.
        env.sendHidCmd = [this](QByteArray cmd, int) { cam.send(controller, cmd); };
        model = std::make_unique<VnUpgradeInfoModel>(toDeviceType(0x137), files.paths.size());
        for (const QString& p : files.paths)
            model->addSendFile(p);
        model->configRemoteInfo(&remote);
    }
    vn::ManualClock clock;
    ChipBench main;
    Camera cam;
    Files files;
    const fic_fixture::Bytes image = fic_fixture::typicalImage(3);
    // Each part differs from the local 1.0.0/2.0.0/3.0.0 that the full run configures, so no stage
    // is skipped there.
    VnDeviceRemoteInfo remote = remoteOf("1.1.0/2.1.0/3.1.0");
    std::unique_ptr<VnUpgradeInfoModel> model;
    StagedUpgradeController* controller = nullptr;
    UpgradeStageEnv env;
};

// Every stage needed: the main chip is flashed first and the run waits for its restart
// (seen by the session, played here by the test once the chip is back on the bus), then
// the audio chip after its acknowledgement, then (Dravik) the motor after the pre-arm and
// its own, then one end-device command.
TEST(StagedUpgrade, KessaAndDravikFlashTheMainChipFirstAndWaitForItsRestart)
{
    PrivateCaches caches;
    for (const bool dravikRun : {false, true}) {
        SCOPED_TRACE(dravikRun ? "Dravik" : "Kessa");
        // A new rig for each controller gives unwritten flash, an empty command list and a clock
        // without leftover timers.
        MainChipRig rig;
        vn::ManualClock& clock = rig.clock;
        ChipBench& main = rig.main;
        Camera& cam = rig.cam;
        Files& files = rig.files;
        const fic_fixture::Bytes& image = rig.image;
        UpgradeStageEnv& env = rig.env;
        VnDeviceLocalInfo local;
        local.version = "9.9.9/1.0.0/2.0.0/3.0.0";
        rig.model->configLocalInfo(local);
        std::unique_ptr<StagedUpgradeController> c;
        if (dravikRun)
            c = std::make_unique<DravikUpgradeController>(nullptr, 0x51000, 2, env);
        else
            c = std::make_unique<KessaUpgradeController>(nullptr, 0x51000, 2, env);
        StagedUpgradeController* ctrl = rig.controller = c.get();
        ASSERT_TRUE(c->initUpgradeModel(rig.model.get()));
        QSignalSpy status(ctrl, &BaseDeviceUpgradeController::sigUpgradeStatusChanged);
        QSignalSpy waiting(ctrl, &BaseDeviceUpgradeController::sigWaitingRestart);
        QSignalSpy progress(ctrl, &BaseDeviceUpgradeController::sigProgressUpdate);
        QSignalSpy endCmds(ctrl, &BaseDeviceUpgradeController::sigSendHidCmd);

        c->startUpgradeDevice();
        // QSignalSpy::wait() only counts a signal that arrives while it runs. The second condition
        // accepts one that was recorded before the wait began.
        ASSERT_TRUE(waiting.wait(60000) || !waiting.isEmpty());
        ASSERT_TRUE(status.isEmpty());
        // The new firmware runs; nothing else was asked of the camera yet.
        EXPECT_EQ(main.chip->state(), 256);
        EXPECT_TRUE(main.chip->present());
        // Reads the image's own section table: byte 20 holds the number of sections, and 12-byte
        // entries start at offset 60 with address, file offset and size. Section 1 is therefore
        // read at 72, 76 and 80.
        const uint32_t sections = uint32_t(image[20]);
        for (uint32_t i = 0; i < sections; ++i) {
            // Assembles a little-endian 32-bit value. Each byte is widened to unsigned before the
            // shift, so a top byte of 0x80 or more does not run into a signed int's sign bit.
            auto rd = [&](size_t at) {
                return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
                       uint32_t(image[at + 3]) << 24;
            };
            const uint32_t addr = rd(60 + 12 * i), off = rd(64 + 12 * i), size = rd(68 + 12 * i);
            EXPECT_EQ(main.chip->readFlash(addr, size),
                      fic_fixture::Bytes(image.begin() + off, image.begin() + off + size))
                << "section " << i;
        }
        EXPECT_TRUE(cam.sent.empty());
        EXPECT_EQ(c->currentIndex(), 0);
        EXPECT_FALSE(c->isReadyRelease());
        c->startUpgradeIC(2);  // an acknowledgement before the restart starts nothing
        // One minute stays below the 90-second restart limit, so the wait goes on and neither a
        // failure nor a command to another chip may appear.
        clock.advance(60000);
        EXPECT_TRUE(cam.sent.empty());
        EXPECT_TRUE(status.isEmpty());

        // The session sees the camera come back.
        c->onDeviceRestartComplete();
        // Dravik has to reach the motor stage before the clock moves, because its delay is only
        // armed there. Kessa has no delay, so index 1 is enough and the wait below covers its
        // flashing.
        ASSERT_TRUE(
            vn::test::waitUntil([&] { return c->currentIndex() == (dravikRun ? 2 : 1) || !status.isEmpty(); }, 60000));
        if (dravikRun) {
            ASSERT_TRUE(status.isEmpty());
            EXPECT_EQ(cam.csk->readFlash(0, 6000), Bytes(files.ap.begin(), files.ap.end()));
            clock.advance(5000);
        }
        ASSERT_TRUE(status.wait(60000) || !status.isEmpty());
        ASSERT_EQ(status.size(), 1);
        EXPECT_EQ(status.at(0).at(0).value<UpgradeState>(), UpgradeSucceeded);
        EXPECT_EQ(cam.csk->readFlash(0, 6000), Bytes(files.ap.begin(), files.ap.end()));
        if (dravikRun) {
            EXPECT_EQ(cam.at32->readFlash(0x08000000, 2048), Bytes(files.motor.begin(), files.motor.end()));
        }
        // One end-device command for the session; the motor's flasher sends its own too.
        ASSERT_EQ(endCmds.size(), 1);
        EXPECT_EQ(endCmds.at(0).at(0).toByteArray().left(4).toHex(), "09090005");
        // Kessa ends after the audio chip's two commands. Dravik adds the motor's two and the end
        // command that its flasher sends.
        std::vector<QByteArray> expected{"09490001", "09490004"};
        if (dravikRun)
            expected.insert(expected.end(), {"09690001", "09690004", "09090005"});
        EXPECT_EQ(cam.sent, expected);

        std::vector<int> p;
        for (const auto& a : progress)
            p.push_back(a.at(0).toInt());
        ASSERT_FALSE(p.empty());
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_LE(p.front(), 20);  // the main chip's band is 10 to 20
        // The value 20 itself has to be reported: the main chip's stage fills its band before the
        // audio stage goes on from there.
        EXPECT_NE(std::find(p.begin(), p.end(), 20), p.end());
        EXPECT_EQ(p.back(), 100);
        EXPECT_TRUE(c->isReadyRelease());
    }
}

// Power leaves the main chip while it is written: the run fails and no other chip is
// asked for anything.
TEST(StagedUpgrade, MainChipPowerLossFailsTheRunBeforeTheOtherChips)
{
    PrivateCaches caches;
    // Cuts the power at the very start of writing and again at 0x12000 (73,728) bytes, when part
    // of the image is already in flash.
    for (const uint64_t at : {uint64_t(1), uint64_t(0x12000)}) {
        SCOPED_TRACE(at);
        MainChipRig rig;
        DravikUpgradeController c(nullptr, 0x51000, 2, rig.env);
        ASSERT_TRUE(c.initUpgradeModel(rig.model.get()));
        QSignalSpy status(&c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged);
        QSignalSpy waiting(&c, &BaseDeviceUpgradeController::sigWaitingRestart);
        // The fault is armed before the start, so that it is in place when the first byte is
        // written.
        rig.main.chip->powerLossAtFlashByte(at);
        c.startUpgradeDevice();
        ASSERT_TRUE(status.wait(60000) || !status.isEmpty());
        ASSERT_EQ(status.size(), 1);
        EXPECT_EQ(status.at(0).at(0).value<UpgradeState>(), UpgradeFailed);
        EXPECT_TRUE(waiting.isEmpty());
        EXPECT_FALSE(rig.main.chip->present());
        // Two minutes is more than the 90-second restart limit. A restart wait left armed by
        // mistake would fire here and report a second state.
        rig.clock.advance(120000);
        EXPECT_EQ(status.size(), 1);
        EXPECT_TRUE(rig.cam.sent.empty());
    }
}

// getNeedFlagArray() writes one byte per compared stage, gives their number in count and returns
// how many are needed. A part counts as needed when it differs, not only when the remote one is
// higher.
TEST(StagedUpgrade, NeedFlagTable)
{
    struct Case {
        const char* name;
        int kind;  // 0 single, 1 Kessa, 2 Dravik
        QString local, remote;
        bool hasRemote;
        QByteArray flags;
        int needed;
    };
    // The lengths are explicit because "\x00\x01" begins with a zero byte and would otherwise give
    // an empty array. In the fallback row the local stage part is 0.0.0, so the first part, 1.0.0,
    // is compared and equals the remote. With two remote parts, Dravik's third stage gets no flag.
    const Case cases[] = {
        {"only the audio chip differs", 1, "9.9.9/1.0.3/2.0.0", "1.0.3/2.1.0", true, QByteArray("\x00\x01", 2), 1},
        {"single version", 0, "1.0.2", "1.0.3", true, QByteArray("\x01", 1), 1},
        {"first part as fallback", 0, "1.0.0/0.0.0", "1.0.0", true, QByteArray("\x00", 1), 0},
        {"fewer remote parts than stages", 2, "x/1.0.0/1.0.0/1.0.0", "1.0.0/2.0.0", true, QByteArray("\x00\x01", 2), 1},
        {"newer local counts too", 0, "x/2.0.0", "1.0.0", true, QByteArray("\x01", 1), 1},
        {"no remote record", 2, "1.0.0", "", false, QByteArray("\x01\x01\x01", 3), 3},
    };
    UpgradeStageEnv env;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VnUpgradeInfoModel model(toDeviceType(0x137), 1);
        VnDeviceRemoteInfo remote = remoteOf(k.remote);
        std::unique_ptr<StagedUpgradeController> c;
        if (k.kind == 0)
            c = std::make_unique<Fic760xSingleUpgradeController>(nullptr, -1, env);
        else if (k.kind == 1)
            c = std::make_unique<KessaUpgradeController>(nullptr, -1, 1, env);
        else
            c = std::make_unique<DravikUpgradeController>(nullptr, -1, 1, env);
        VnDeviceLocalInfo local;
        local.version = k.local;
        model.configLocalInfo(local);
        if (k.hasRemote)
            model.configRemoteInfo(&remote);
        c->initUpgradeModel(&model);
        QByteArray flags;
        int count = 0;
        EXPECT_EQ(c->getNeedFlagArray(flags, count), k.needed);
        EXPECT_EQ(flags, k.flags);
        EXPECT_EQ(count, k.flags.size());
    }
}

// Drives the stage directly, without a chip or a transfer, so that only the waiting is tested and
// 90 seconds pass in no real time.
TEST(StagedUpgrade, MainChipRestartWaitOnTheInjectedClock)
{
    struct Case {
        const char* name;
        qint64 restartAtMs;  // -1: never
        bool ok;
    };
    const Case cases[] = {{"restart seen", 89999, true}, {"no restart within 90 s", -1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::ManualClock clock;
        UpgradeStageEnv env;
        env.clock = clock;
        Fic760xSingleUpgradeController c(nullptr, -1, env);
        QSignalSpy status(&c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged);
        QSignalSpy waiting(&c, &BaseDeviceUpgradeController::sigWaitingRestart);
        // The cast is unchecked and relies on the single controller's first stage being a
        // Fic760xUpgradeStage.
        auto* stage = static_cast<Fic760xUpgradeStage*>(c.stages()[0].stage);
        c.onDeviceRestartComplete();  // before a transfer ended: ignored
        // The flasher's report that the data are written.
        stage->onUpgradeComplete(true);
        EXPECT_EQ(waiting.size(), 1);
        EXPECT_FALSE(c.isReadyRelease());
        c.startUpgradeIC(2);  // not for this stage
        if (k.restartAtMs >= 0) {
            // 89,999 ms is the last moment at which a restart still counts; the other case shows
            // the wait failing one millisecond later.
            clock.advance(k.restartAtMs);
            stage->onDeviceRestartComplete();
        } else {
            clock.advance(89999);
            EXPECT_TRUE(status.isEmpty());
            clock.advance(1);
        }
        ASSERT_EQ(status.size(), 1);
        EXPECT_EQ(status.at(0).at(0).value<UpgradeState>(), k.ok ? UpgradeSucceeded : UpgradeFailed);
    }
}

// Chip 2 is the audio chip that the listening stage would handle, so the call is ignored because
// of its time and not because of its number.
TEST(StagedUpgrade, StagesOutsideTheirTurnIgnoreAcknowledgements)
{
    UpgradeStageEnv env;
    KessaUpgradeController c(nullptr, -1, 2, env);
    auto* listen = static_cast<ListenUpgradeStage*>(c.stages()[1].stage);
    QSignalSpy trigger(listen, &ListenUpgradeStage::sigStartListenUpgrade);
    c.startUpgradeIC(2);  // before the start: no current stage
    EXPECT_EQ(trigger.size(), 0);
}
