// The CSK upgrade control against the simulated camera's CSK boot loader: a firmware
// set written and verified by the chip's MD5, the two chip configurations, the ini
// table, the failure clean-up, a stop during a long erase and power loss.
#include "ListenUpgradeControl.h"
#include "VnSimCskLoader.h"
#include "VnSimHidCamera.h"
#include "VnTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <thread>

using namespace vn::sim;

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated and two sets built
// with equal sizes hold equal images.
QByteArray randomBytes(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, '\0');
    for (auto& x : b)
        x = char(rng());
    return b;
}

// A firmware set on disk: image files plus the ini, with the same bytes kept in memory for
// comparison with the flash. A cp size of 0 leaves the CP file out altogether. The directory is
// temporary and goes away with the object, so keep the set alive for the whole run.
struct FirmwareSet {
    FirmwareSet(int ap, int cp, int res, const QByteArray& ini = kIni)
        : apData(randomBytes(ap, 1)), cpData(randomBytes(cp, 2)), resData(randomBytes(res, 3))
    {
        write("csk_ap.bin", apData);
        if (cp > 0)
            write("csk_cp.bin", cpData);
        write("csk_res.bin", resData);
        write("csk.ini", ini);
    }
    void write(const QString& name, const QByteArray& data)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        files << f.fileName();
    }
    // Numbers are hexadecimal with or without the 0x prefix: 300000 means 0x300000 and 1000 means
    // a block of 4096 bytes. The comment line and the unknown key must be passed over.
    static inline const QByteArray kIni =
        "# CSK6012\nap_addr=0x0\ncp_addr=0x200000\n0ld_key=1\nres_addr=300000\nflash_block_size=1000\n";
    QTemporaryDir dir;
    QList<QString> files;
    QByteArray apData, cpData, resData;
};

// Simulated camera with the CSK boot loader behind relay target 2, and an open HID handle to it.
// The loader is created by its member initializer, so it exists when the constructor body hands it
// to the camera.
struct Rig {
    Rig()
    {
        camera = std::make_shared<SimHidCamera>(simModelPtzV2());
        camera->setBootLoader(2, csk);
        device = backend.addDevice("sim-cam", 0x1D6B, 0x0002, L"S", 0xFF00);
        camera->attach(device);
        handle = backend.openPath("sim-cam");
    }
    // Forwards a command as the session would, then reads with a zero timeout until nothing is
    // left, so that no reply to it is still queued when the flasher starts reading.
    void send(const QByteArray& report)
    {
        handle->write(reinterpret_cast<const uint8_t*>(report.constData()), size_t(report.size()));
        uint8_t in[32];
        while (handle->readTimeout(in, sizeof(in), 0) > 0) {
        }
    }
    QByteArray flash(uint32_t addr, int n) const
    {
        const Bytes b = csk->readFlash(addr, uint32_t(n));
        return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    }
    SimHidBackend backend;
    std::shared_ptr<SimCskLoader> csk = std::make_shared<SimCskLoader>();
    std::shared_ptr<SimHidCamera> camera;
    std::shared_ptr<SimHidDevice> device;
    std::unique_ptr<vn::os::hid::HidDevice> handle;
};

// The order of the two end signals, and every command sent.
struct Record {
    // Direct connections run these lambdas on the thread that emits, inside the emit. The order of
    // events is thus the true order of the signals, and the mutex is needed once the control works
    // on another thread.
    explicit Record(ListenUpgradeControl& c)
    {
        QObject::connect(
            &c, &ListenUpgradeControl::sigControlHidThread, &c, [this](bool v) { add(v ? "hid+" : "hid-"); },
            Qt::DirectConnection);
        QObject::connect(
            &c, &ListenUpgradeControl::sigUpgradeComplete, &c, [this](bool ok) { add(ok ? "done+" : "done-"); },
            Qt::DirectConnection);
        QObject::connect(
            &c, &ListenUpgradeControl::sigSendHidCmd, &c,
            [this](const QByteArray& r, int) { add("cmd " + r.left(4).toHex().toStdString()); }, Qt::DirectConnection);
        QObject::connect(
            &c, &ListenUpgradeControl::sigUpgradeProgress, &c,
            [this](int p) {
                // Kept apart from events, since the number of progress steps varies and the tests
                // compare the event list as a whole.
                std::lock_guard<std::mutex> lock(m);
                progress.push_back(p);
            },
            Qt::DirectConnection);
    }
    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(e);
    }
    std::vector<std::string> get() const
    {
        std::lock_guard<std::mutex> lock(m);
        return events;
    }
    mutable std::mutex m;
    std::vector<std::string> events;
    std::vector<int> progress;
};

// trigger, the session's forwarding of the start command, then the run on this thread.
void arm(ListenUpgradeControl& c, Rig& rig, const FirmwareSet& fw)
{
    // The spy must be in place before the trigger, because the start command is emitted during
    // that call.
    QSignalSpy cmds(&c, &ListenUpgradeControl::sigSendHidCmd);
    c.initFilePathList(fw.files);
    c.initCskHandle(rig.handle.get());
    c.triggerUpgrade();
    ASSERT_EQ(cmds.size(), 1);
    EXPECT_EQ(cmds.at(0).at(0).toByteArray().left(4).toHex(), "09490001");
    // Only this forwarding switches the camera's relay to the chip; the control just emits the
    // command. Without it the flasher would have no boot loader to talk to.
    rig.send(cmds.at(0).at(0).toByteArray());
    ASSERT_EQ(rig.camera->relayTarget(), 2);
}

}  // namespace

TEST(ListenUpgradeControl, FirmwareSetWrittenAndVerified)
{
    struct Case {
        const char* name;
        bool needChgBaud, hasCp;
        quint32 eraseSize;
        uint32_t erasedMark, keptMark;  // old data inside and outside the erased range
    };
    // In the first case the erase covers 0 up to 0x700000, so the marks are the last 4 KiB inside
    // and the first 4 KiB beyond. In the second only 0x900000 to 0xA00000 is erased, and the kept
    // mark lies just below that MiB.
    const Case cases[] = {
        {"with CP, whole range erased", false, true, 0x700000, 0x6FF000, 0x700000},
        {"variant 2: baud change, last MiB erased", true, false, 0xA00000, 0x9FF000, 0x8FF000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        // Zeros stand out against erased flash, which reads 0xFF; on blank flash neither check
        // below would tell anything.
        rig.csk->programFlash(k.erasedMark, Bytes(4096, 0x00));
        rig.csk->programFlash(k.keptMark, Bytes(4096, 0x00));
        // 3000 bytes fit one 4096-byte block, while 9001 bytes need three, the last with 809
        // bytes. Both thus cover an incomplete final block.
        FirmwareSet fw(3000, k.hasCp ? 5000 : 0, 1000 * 9 + 1);
        ListenUpgradeControl c(k.needChgBaud, k.hasCp, k.eraseSize);
        Record r(c);
        arm(c, rig, fw);
        EXPECT_EQ(c.ap().md5, QCryptographicHash::hash(fw.apData, QCryptographicHash::Md5).toHex());
        c.startUpgrade();
        // The HID thread is told to let go before the flashing, and the closing command goes out
        // before completion is reported.
        EXPECT_EQ(r.get(), (std::vector<std::string>{"cmd 09490001", "hid-", "cmd 09490004", "done+"}));
        EXPECT_EQ(rig.flash(0x0, fw.apData.size()), fw.apData);
        EXPECT_EQ(rig.flash(0x300000, fw.resData.size()), fw.resData);
        if (k.hasCp) {
            EXPECT_EQ(rig.flash(0x200000, fw.cpData.size()), fw.cpData);
        }
        EXPECT_EQ(rig.csk->baud(), k.needChgBaud ? 460800u : 115200u);
        EXPECT_EQ(rig.flash(k.erasedMark, 4096), QByteArray(4096, char(0xFF)));
        EXPECT_EQ(rig.flash(k.keptMark, 4096), QByteArray(4096, char(0x00)));
        ASSERT_FALSE(r.progress.empty());
        EXPECT_EQ(r.progress.back(), 100);
        // Progress must not step back when the run moves from one image to the next.
        EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
        EXPECT_FALSE(c.isActive());
    }
}

TEST(ListenUpgradeControl, IniTable)
{
    struct Case {
        const char* name;
        QByteArray ini;
        int result;
        quint32 ap, res, block;
    };
    // The rows use different key names for the same value, and a blank before a number. In the
    // second row the bad address ends the parse with -1: the AP address read before it stays set,
    // while the block size on the line after it remains 0.
    const Case cases[] = {
        {"addresses and block size", "#x\n0x=5\nap_addr=1000\nres_flash_addr=0x20000\nflash_size= 0x1000 \n", 0, 0x1000,
         0x20000, 0x1000},
        {"value not a number", "ap_addr=1000\nres_addr=zz\nflash_bs=1000\n", -1, 0x1000, 0, 0},
        {"no block size", "ap_addr=1000\nres_addr=2000\n", -1, 0x1000, 0x2000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FirmwareSet fw(10, 0, 10, k.ini);
        ListenUpgradeControl c;
        EXPECT_EQ(c.parseConfigFile(fw.dir.filePath("csk.ini").toUtf8().constData()), k.result);
        EXPECT_EQ(c.ap().flashAddr, k.ap);
        EXPECT_EQ(c.res().flashAddr, k.res);
        EXPECT_EQ(c.flashBlockSize(), k.block);
    }
}

TEST(ListenUpgradeControl, FailuresCleanUpTheFirstBlock)
{
    struct Case {
        const char* name;
        QByteArray ini;
        SimLoaderFaults faults;
    };
    // The ini value 1001 is hexadecimal, so the block is 4097 bytes, one past the limit. Opcode
    // 0x13 in the first row is the MD5 request.
    const Case cases[] = {
        {"chip digest differs", FirmwareSet::kIni, {0, 0, 1, -1, 0x13}},
        {"block size past 4096", "ap_addr=0\nres_addr=300000\nflash_block_size=1001\n", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        // Old content that is not 0xFF, so that the check at the end can tell an erased first
        // block from one left alone.
        rig.csk->programFlash(0, Bytes(4096, 0x11));
        FirmwareSet fw(3000, 0, 2000, k.ini);
        ListenUpgradeControl c(false, false, 0xA00000);
        Record r(c);
        arm(c, rig, fw);
        // Set after arm, so the start command goes through and the failure falls within the run
        // itself.
        rig.csk->setFaults(k.faults);
        c.startUpgrade();
        const std::vector<std::string> e = r.get();
        // Start command, release of the HID thread, failure. The closing command 09490004 seen on
        // success must be absent.
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[1], "hid-");
        EXPECT_EQ(e[2], "done-");
        if (c.flashBlockSize() != 0) {
            // Compares at most the 4096 bytes programmed above: a block size of 4097 is cut to
            // 4096.
            EXPECT_EQ(rig.flash(0, int(std::min<quint32>(c.flashBlockSize(), 4096))),
                      QByteArray(int(std::min<quint32>(c.flashBlockSize(), 4096)), char(0xFF)));
        }
    }
}

TEST(ListenUpgradeControl, AFailureBeforeTheEraseKeepsTheFirmware)
{
    Rig rig;
    const Bytes old(4096, 0x11);
    rig.csk->programFlash(0, old);
    FirmwareSet fw(3000, 5000, 2000);
    // The baud change is switched on because it is the step made to fail here.
    ListenUpgradeControl c(true, true, 0x700000);
    Record r(c);
    arm(c, rig, fw);
    // The baud-rate change, the last step before the erase, finds the boot loader silent
    // to its handshake.
    rig.csk->setFaults({0, 1000, 0, -1, 0x08});
    // Read after the setup, so the difference counts only what the run erases.
    const uint64_t erasedBefore = rig.csk->erasedBytes();
    c.startUpgrade();
    EXPECT_EQ(r.get().back(), "done-");
    EXPECT_EQ(rig.csk->erasedBytes() - erasedBefore, 0u);
    EXPECT_EQ(rig.flash(0, 4096), QByteArray(4096, char(0x11)));
    // The same chip takes the set once the link answers.
    rig.csk->setFaults({});
    // A new session gets a new control, while the rig and its chip with the old firmware stay the
    // same.
    ListenUpgradeControl next(true, true, 0x700000);
    Record done(next);
    arm(next, rig, fw);
    next.startUpgrade();
    EXPECT_EQ(done.get().back(), "done+");
    EXPECT_EQ(rig.flash(0, fw.apData.size()), fw.apData);
}

TEST(ListenUpgradeControl, StopDuringALongEraseEndsTheRun)
{
    Rig rig;
    FirmwareSet fw(3000, 5000, 1000);
    ListenUpgradeControl c(false, true, 0x700000);
    Record r(c);  // locked: the run's signals come from the worker
    arm(c, rig, fw);
    rig.csk->setFaults({0, 100, 0, -1, 0xD1});  // the erase never answers (28 s a try)
    QThread worker;
    // Moved only after arm has finished on this thread. The queued call below then runs
    // startUpgrade in the worker's event loop, leaving this thread free to call upgradeStop.
    c.moveToThread(&worker);
    worker.start();
    QMetaObject::invokeMethod(&c, "startUpgrade", Qt::QueuedConnection);
    // Stopping before the erase opcode is seen would test an early exit and not the interruption
    // of a pending erase.
    ASSERT_TRUE(vn::test::waitUntil([&] {
        const std::vector<uint8_t> ops = rig.csk->opcodes();
        return std::find(ops.begin(), ops.end(), 0xD1) != ops.end();
    }));
    c.upgradeStop();
    // The pending erase would take 28 s a try: the run ending at all shows the stop cut it.
    const bool ended = vn::test::waitUntil([&] {
        const std::vector<std::string> e = r.get();
        return std::find(e.begin(), e.end(), "done-") != e.end();
    });
    // The thread is joined before the assertion, because a failed ASSERT returns at once and
    // destroying a running QThread aborts the program.
    worker.quit();
    worker.wait();
    ASSERT_TRUE(ended);
    EXPECT_EQ(r.get(), (std::vector<std::string>{"cmd 09490001", "hid-", "done-"}));
    const std::vector<uint8_t> ops = rig.csk->opcodes();
    // A single erase request shows that the stop also prevents the retries.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xD1), 1);
}

TEST(ListenUpgradeControl, PowerLossNeverSucceedsAndTheNextSessionCompletes)
{
    // At the second block, and at a random one of the five (seeded, shown in the trace).
    std::mt19937 rng(20261228);
    // The AP image of 12293 bytes takes four blocks and the RES image one, so the random index 0
    // to 4 can hit each of the five.
    for (int lossAfter : {1, std::uniform_int_distribution<int>(0, 4)(rng)}) {
        SCOPED_TRACE(lossAfter);
        Rig rig;
        FirmwareSet fw(4096 * 3 + 5, 0, 100);
        {
            ListenUpgradeControl c(false, false, 0xA00000);
            Record r(c);
            arm(c, rig, fw);
            rig.csk->setFaults({0, 0, 0, lossAfter, -1});
            // Power comes back while the host waits: the chip has forgotten its FLASH_BEGIN.
            std::thread watcher([&] {
                // Power is restored from a second thread because startUpgrade blocks this one, and
                // only after the loss has been seen, so the cycle cannot come too early.
                vn::test::waitUntil([&] { return !rig.csk->powered(); }, 20000);
                rig.csk->powerCycle();
            });
            c.startUpgrade();
            watcher.join();
            const std::vector<std::string> e = r.get();
            ASSERT_FALSE(e.empty());
            EXPECT_EQ(e.back(), "done-");
            EXPECT_EQ(std::count(e.begin(), e.end(), "done-"), 1);
            // The first block must be blank even if it had been written before the loss, so the
            // half-written image does not keep its beginning.
            EXPECT_EQ(rig.flash(0, 4096), QByteArray(4096, char(0xFF)));
        }
        // The first control and its record are gone with their scope; the second session starts
        // with nothing but the state of the chip.
        ListenUpgradeControl c(false, false, 0xA00000);
        Record r(c);
        arm(c, rig, fw);
        c.startUpgrade();
        EXPECT_EQ(r.get().back(), "done+");
        EXPECT_EQ(rig.flash(0, fw.apData.size()), fw.apData);
    }
}

TEST(ListenUpgradeControl, NoHandleFailsWithoutErase)
{
    {
        ListenUpgradeControl c;
        Record r(c);
        c.startUpgrade();
        // Without a handle the run still releases the HID thread and reports its failure, and it
        // emits no command.
        EXPECT_EQ(r.get(), (std::vector<std::string>{"hid-", "done-"}));
    }
    // The trigger sends nothing, and its failure reaches the stage (else the session waits out its limit).
    ListenUpgradeControl c;
    Record r(c);
    QSignalSpy cmds(&c, &ListenUpgradeControl::sigSendHidCmd);
    c.triggerUpgrade();
    EXPECT_EQ(r.get(), (std::vector<std::string>{"done-"}));
    EXPECT_EQ(cmds.size(), 0);
}

TEST(ListenUpgradeControl, EveryFlashOrLinkFaultEndsInFailure)
{
    struct Case {
        const char* name;
        // Here the chip or the link misbehaves without the loader reporting an error, so the MD5
        // check or the missing replies have to reveal it.
        vn::sim::SimChipFaults faults;
        bool armedAtFirstProgress;
    };
    // AP: 3000 bytes at 0; RES: 9001 bytes at 0x300000; each checked by the chip's MD5.
    const Case cases[] = {
        {"bit flipped in the last AP byte", {.flipBitAt = 2999}, false},
        {"bit flipped in the last RES byte", {.flipBitAt = 0x300000 + 9000}, false},
        {"short write in RES", {.shortWriteAt = 0x300000 + 5000}, false},
        {"replies lost from the first block on", {.repliesLostAfter = 0}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        FirmwareSet fw(3000, 0, 1000 * 9 + 1);
        ListenUpgradeControl c(false, false, 0xA00000);
        Record r(c);
        arm(c, rig, fw);
        if (!k.armedAtFirstProgress)
            rig.csk->setChipFaults(k.faults);
        bool armed = false;
        QObject::connect(
            &c, &ListenUpgradeControl::sigUpgradeProgress, &c,
            [&](int) {
                // Losing replies from the start would stop the run before it writes. The fault is
                // therefore set once, inside the first progress signal, and takes effect before
                // the emitting code goes on.
                if (k.armedAtFirstProgress && !armed)
                    rig.csk->setChipFaults(k.faults);
                armed = true;
            },
            Qt::DirectConnection);
        vn::test::LogCapture log;
        c.startUpgrade();
        const std::vector<std::string> e = r.get();
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e.back(), "done-");
        EXPECT_EQ(std::count(e.begin(), e.end(), "done+"), 0);
        // The log must agree with the signal: a success line followed by a failed completion would
        // mislead whoever reads it.
        EXPECT_FALSE(log.contains("startUpgrade success"));
    }
}

TEST(ListenUpgradeControl, SetsThatAreNotFirmwareForThisChipEraseNothing)
{
    // The AP image at 0, CP at 0x200000, RES at 0x300000; the chip's flash ends at 0x700000.
    FirmwareSet good(3000, 5000, 1000);
    const QString apMd5 = QString::fromLatin1(QCryptographicHash::hash(good.apData, QCryptographicHash::Md5).toHex());
    // 3000 bytes plus 1 MiB still end below CP at 0x200000, so the layout check passes and only
    // the recorded MD5 can refuse this file.
    QByteArray tail = good.apData + randomBytes(1024 * 1024, 9);
    struct Case {
        const char* name;
        QByteArray ap;  // the AP file's bytes
        QByteArray res;
        QByteArray ini;
        bool withRecord;  // the firmware record gives the good AP file's MD5
        const char* why;
    };
    // The rows without a record must fail on size, layout or ini. RES at 0x300000 with 0x400001
    // bytes ends one byte past 0x700000. The rows with a record have a valid layout, and random
    // bytes of the right length show that the digest decides, not the size.
    const QList<Case> cases{
        {"empty AP image", QByteArray(), good.resData, FirmwareSet::kIni, false, "AP image missing or empty"},
        {"AP of 2.5 MiB reaching into CP", randomBytes(0x280000, 4), good.resData, FirmwareSet::kIni, false,
         "reaches past 0x200000 (the CP partition)"},
        {"RES past the flash end", good.apData, randomBytes(0x400001, 5), FirmwareSet::kIni, false,
         "reaches past 0x700000 (the flash end)"},
        {"RES starting past the flash", good.apData, good.resData,
         "ap_addr=0\ncp_addr=0x200000\nres_addr=800000\nflash_block_size=1000\n", false,
         "reaches past 0x700000 (the flash end)"},
        {"CP where the module boots, AP after it", good.apData, good.resData,
         "ap_addr=0x200000\ncp_addr=0\nres_addr=300000\nflash_block_size=1000\n", false,
         "the ini puts the AP image at 0x200000, the module starts it at 0x0"},
        {"RES before CP", good.apData, good.resData,
         "ap_addr=0\ncp_addr=0x300000\nres_addr=200000\nflash_block_size=1000\n", false,
         "the ini puts the RES image at 0x200000, not after the CP image at 0x300000"},
        {"AP 4 KiB into the flash", good.apData, good.resData,
         "ap_addr=0x1000\ncp_addr=0x200000\nres_addr=300000\nflash_block_size=1000\n", false,
         "the ini puts the AP image at 0x1000, the module starts it at 0x0"},
        {"no block size in the ini", good.apData, good.resData, "ap_addr=0\ncp_addr=0x200000\nres_addr=300000\n", false,
         "firmware_config.ini missing or not readable"},
        {"half the AP image", good.apData.left(1500), good.resData, FirmwareSet::kIni, true,
         "is not the file of the firmware record"},
        {"the CP file as AP", good.cpData, good.resData, FirmwareSet::kIni, true,
         "is not the file of the firmware record"},
        {"random bytes as AP", randomBytes(3000, 6), good.resData, FirmwareSet::kIni, true,
         "is not the file of the firmware record"},
        {"AP with a 1 MiB tail", tail, good.resData, FirmwareSet::kIni, true, "is not the file of the firmware record"},
    };
    Rig rig;
    // Replaces a file the set has already written. Truncation matters for the empty and the
    // shorter images, which would otherwise be followed by old bytes.
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FirmwareSet fw(3000, 5000, 1000, k.ini);
        put(fw.dir.filePath("csk_ap.bin"), k.ap);
        put(fw.dir.filePath("csk_res.bin"), k.res);
        const uint64_t erasedBefore = rig.csk->erasedBytes();
        ListenUpgradeControl c(false, true, 0x700000);
        Record r(c);
        QStringList refused;
        QObject::connect(
            &c, &ListenUpgradeControl::sigImageRefused, &c, [&refused](const QString& why) { refused << why; },
            Qt::DirectConnection);
        c.initFilePathList(fw.files);
        // The record must be given before the trigger, since the refusal is expected there, ahead
        // of any command.
        if (k.withRecord)
            c.setRecordedMd5({{fw.dir.filePath("csk_ap.bin"), apMd5}});
        QSignalSpy cmds(&c, &ListenUpgradeControl::sigSendHidCmd);
        c.initCskHandle(rig.handle.get());
        c.triggerUpgrade();
        // What the session does with a start command: forward it and run the flasher.
        if (!cmds.isEmpty()) {
            rig.send(cmds.at(0).at(0).toByteArray());
            c.startUpgrade();
        }
        // No command and no HID release: the set is turned down before the session changes
        // anything.
        EXPECT_EQ(r.get(), (std::vector<std::string>{"done-"}));
        EXPECT_EQ(refused.size(), 1);
        EXPECT_TRUE(!refused.isEmpty() && refused[0].contains(QString::fromUtf8(k.why)))
            << refused.join('|').toStdString();
        EXPECT_EQ(rig.csk->erasedBytes() - erasedBefore, 0u);
        // The rig is shared by all rows, so the total of zero means the loader has received
        // nothing from any of them.
        EXPECT_EQ(rig.csk->opcodes().size(), 0u);
    }
    // The same chip takes the good set after them, checked against its record.
    ListenUpgradeControl c(false, true, 0x700000);
    Record r(c);
    // Built from the path in the good set's own directory, since the record is looked up for that
    // file; the bytes match, so the run goes through.
    c.setRecordedMd5({{good.dir.filePath("csk_ap.bin"), apMd5}});
    arm(c, rig, good);
    c.startUpgrade();
    EXPECT_EQ(r.get().back(), "done+");
    EXPECT_EQ(rig.flash(0, good.apData.size()), good.apData);
    EXPECT_EQ(rig.flash(0x200000, good.cpData.size()), good.cpData);
}
