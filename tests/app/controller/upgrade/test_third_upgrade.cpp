// The worker-thread controllers: the base's file choice, version guard, reports and
// lifetime; the DFU controller against a scripted dfu-util and Debian's own; the Sonix
// controller against a recording camera control.
#include "DfuUpgradeController.h"
#include "PostDeviceClientSevice.h"
#include "SonixCameraCtrl.h"
#include "SonixImage.h"
#include "SonixUpgradeController.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace {

// The common setup: a temporary firmware folder, a remote record and a model over both. The folder
// provider is global to the module, so only one of these may be alive at a time; a second would
// redirect the first, and its destructor would clear the provider for both.
struct Upgrade {
    QTemporaryDir dir;
    PostDeviceRemoteInfo remote;
    std::shared_ptr<VnUpgradeInfoModel> model;

    explicit Upgrade(DeviceType type = DeviceType(0x0140), const QString& sn = QStringLiteral("0123"))
        : model(std::make_shared<VnUpgradeInfoModel>(type, 1))
    {
        // The trailing slash matters, because file names are appended to the folder directly.
        const QString folder = dir.path() + QStringLiteral("/firmware/");
        QDir().mkpath(folder);
        VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
        remote.version = QStringLiteral("1.2.9");
        // The model works from this pointer: file groups and checksums that tests put into the
        // record later are seen by the controller. The record is declared before the model and so
        // outlives the fixture's own reference to it.
        model->configRemoteInfo(&remote);
        VnDeviceLocalInfo local;
        local.sn = sn;
        model->configLocalInfo(local);
    }
    // Clears the provider, since its folder is deleted with this object.
    ~Upgrade() { VnUpgradeModule::setFirmwareFolderProvider({}); }

    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = VnUpgradeModule::firmwareFolder() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    // Each call adds one group, so the order of calls is the order of groups. An empty list gives
    // a group without files.
    void group(const QStringList& names)
    {
        PostFirmwareGroup g;
        for (const QString& n : names)
            g.files.append({n, QStringLiteral("https://fw.vantrel.invalid/f/") + n, QString()});
        remote.firmwares.append(g);
    }
    void setDisplayVersion(const QString& v)
    {
        // Reads the record, changes one field and writes it back, so the serial number set in the
        // constructor is kept.
        VnDeviceLocalInfo local = model->getLocalInfo();
        local.displayVersion = v;
        model->configLocalInfo(local);
    }
};

// Runs a given function as the flash.
class ScriptedController : public BaseThirdUpgradeController {
public:
    // Has to be set before the start, as the worker thread calls it without a check.
    std::function<void(ScriptedController&, const QString&)> flash;
    using BaseThirdUpgradeController::finishUpgrade;
    // Joins here and not only in the base: the worker uses flash and the override below, and both
    // are gone by the time a base destructor runs.
    ~ScriptedController() override { joinWorker(); }

protected:
    void upgradeDeviceFunc(QString path) override { flash(*this, path); }
};

// Puts progress and states into one list, so that their order relative to each other can be
// checked. The connections capture this, so the object must not be moved or copied; the run
// fixtures keep it behind a pointer for that reason.
struct Spies {
    explicit Spies(BaseDeviceUpgradeController* c)
    {
        QObject::connect(c, &BaseDeviceUpgradeController::sigProgressUpdate, [this](int p) { events << p; });
        QObject::connect(c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged,
                         [this](UpgradeState s) { events << -int(s) - 1; });
    }
    // Progress as itself, state s as -(s + 1).
    QList<int> events;
    // True only while the last event is a state. Failed (2) is stored as -3 and Succeeded (3) as
    // -4; state() turns -4 back into 4 - 1 = 3. The extra 1 keeps state 0 apart from progress 0.
    bool ended() const { return !events.isEmpty() && events.last() < 0; }
    int state() const { return ended() ? -events.last() - 1 : -1; }
};

}  // namespace

// The empty last group is passed over, and within the group before it the last file, b.bin, is
// chosen. Only that file is written to disk, so any other choice would end in a refusal.
TEST(ThirdUpgrade, UsesTheLastFileOfTheLastGroupWithFiles)
{
    Upgrade u;
    u.group({"x.bin"});
    u.group({"a.bin", "b.bin"});
    u.group({});
    u.write("b.bin", "bbbb");
    ScriptedController c;
    QString used;
    c.flash = [&used](ScriptedController& self, const QString& path) {
        used = path;
        self.finishUpgrade(UpgradeSucceeded);
    };
    Spies spies(&c);
    ASSERT_TRUE(c.initUpgradeModel(u.model.get()));
    c.startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return spies.ended(); }));
    EXPECT_EQ(used, VnUpgradeModule::firmwareFolder() + "b.bin");
    // The function reports no progress itself, so the 100 before the success comes from
    // finishUpgrade().
    EXPECT_EQ(spies.events, QList<int>({100, -4}));
}

TEST(ThirdUpgrade, MissingOrEmptyFileIsRefusedBeforeTheWorker)
{
    // A null array and an empty one compare equal but are different cases here: the null one
    // leaves the file unwritten, the empty one creates a file of zero bytes.
    for (const QByteArray& content : {QByteArray(), QByteArray("")}) {
        Upgrade u;
        u.group({"a.bin"});
        if (!content.isNull())
            u.write("a.bin", content);
        vn::test::LogCapture log;
        ScriptedController c;
        bool ran = false;
        c.flash = [&ran](ScriptedController&, const QString&) { ran = true; };
        Spies spies(&c);
        ASSERT_TRUE(c.initUpgradeModel(u.model.get()));
        c.startUpgradeDevice();
        ASSERT_TRUE(vn::test::waitUntil([&] { return spies.ended(); }));
        EXPECT_EQ(spies.state(), UpgradeFailed);
        EXPECT_TRUE(log.contains("Upg info err, filePath:"));
        EXPECT_FALSE(ran);
        // The refusal ends the run with a failed state, yet the controller does not count itself
        // as ready for release, unlike after a worker's finishUpgrade().
        EXPECT_FALSE(c.isReadyRelease());
    }
}

// The remote version is 1.2.9. 1.2.10 has to be compared number by number, because as text it
// would sort before 1.2.9 and be accepted. An equal version and an unknown one are let through, so
// a repeated upgrade stays possible.
TEST(ThirdUpgrade, VersionGuard)
{
    struct Case {
        const char* display;
        bool accepted;
    };
    for (const Case& k : {Case{"1.2.10", false}, Case{"1.2.9", true}, Case{"", true}, Case{"1.2.8", true}}) {
        SCOPED_TRACE(k.display);
        Upgrade u;
        u.setDisplayVersion(QString::fromLatin1(k.display));
        vn::test::LogCapture log;
        ScriptedController c;
        EXPECT_EQ(c.initUpgradeModel(u.model.get()), k.accepted);
        EXPECT_EQ(log.contains("no need to upgrade, local version:"), !k.accepted);
    }
}

TEST(ThirdUpgrade, FailureReportsOnlyTheStateAndReadyReleaseComesFirst)
{
    Upgrade u;
    u.group({"a.bin"});
    u.write("a.bin", "a");
    ScriptedController c;
    // Written on the worker thread and read by the test's thread, hence atomic.
    std::atomic<bool> readyAtOnce{false};
    c.flash = [&readyAtOnce](ScriptedController& self, const QString&) {
        self.finishUpgrade(UpgradeFailed);
        // Asked directly after finishUpgrade() and still on the worker: whoever receives the state
        // must already find the controller ready for release.
        readyAtOnce = self.isReadyRelease();
    };
    Spies spies(&c);
    ASSERT_TRUE(c.initUpgradeModel(u.model.get()));
    c.startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return spies.ended(); }));
    // The list holds the state alone. A failure must not add the 100 that a success reports first.
    EXPECT_EQ(spies.events, QList<int>({-3}));
    EXPECT_TRUE(readyAtOnce.load());
}

TEST(ThirdUpgrade, ControllerOutlivesItsWorker)
{
    Upgrade u;
    u.group({"a.bin"});
    u.write("a.bin", "a");
    std::atomic<bool> entered{false};
    std::atomic<bool> go{false};
    std::atomic<bool> returned{false};
    // Created on the heap so that the test chooses the moment of destruction, while the worker is
    // still inside the function.
    auto* c = new ScriptedController;
    c->flash = [&](ScriptedController& self, const QString&) {
        entered = true;
        // Keeps the worker inside the flash until the test lets it go, so that the deletion is
        // sure to begin with an unfinished run or to meet one just ending.
        while (!go.load())
            std::this_thread::yield();
        self.finishUpgrade(UpgradeSucceeded);
        returned = true;
    };
    ASSERT_TRUE(c->initUpgradeModel(u.model.get()));
    c->startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return entered.load(); }));
    // Another thread has to release the worker, because the delete below blocks this one until the
    // worker has ended.
    std::thread release([&] { go = true; });
    delete c;
    // The destructor waited for the worker.
    EXPECT_TRUE(returned.load());
    // Joined before the flags it writes go out of scope.
    release.join();
}

TEST(ThirdUpgrade, StopReleasesOnceTheWorkerHasEnded)
{
    Upgrade u;
    u.group({"a.bin"});
    u.write("a.bin", "a");
    ScriptedController c;
    std::atomic<bool> entered{false};
    std::atomic<bool> go{false};
    c.flash = [&](ScriptedController& self, const QString&) {
        entered = true;
        while (!go.load())
            std::this_thread::yield();
        self.finishUpgrade(UpgradeFailed);
    };
    QSignalSpy released(&c, &BaseDeviceUpgradeController::sigReadyReleaseSelf);
    // Without a worker the release is reported at once.
    {
        // With no worker to wait for, the release must still be reported, and once only, or an
        // owner waiting for it would never delete the controller.
        ScriptedController idle;
        QSignalSpy idleReleased(&idle, &BaseDeviceUpgradeController::sigReadyReleaseSelf);
        idle.stopUpgrade();
        EXPECT_TRUE(vn::test::waitUntil([&] { return idleReleased.count() == 1; }));
    }
    ASSERT_TRUE(c.initUpgradeModel(u.model.get()));
    c.startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return entered.load(); }));
    c.stopUpgrade();
    // Delivers anything already queued, so that a release sent too early would be counted by the
    // next line.
    QCoreApplication::processEvents();
    EXPECT_EQ(released.count(), 0);
    go = true;
    ASSERT_TRUE(vn::test::waitUntil([&] { return released.count() == 1; }));
    EXPECT_TRUE(c.isReadyRelease());
}

// ---- DFU --------------------------------------------------------------------------

namespace {

// A shell script that takes the place of dfu-util. It records its arguments before it runs the
// given body, so the existence of the argument file also proves that the program was started.
struct FakeDfu {
    QTemporaryDir dir;
    QString path() const { return dir.filePath("dfu-util"); }
    QString argsFile() const { return dir.filePath("args"); }
    // body: shell lines after the argument capture.
    void script(const QByteArray& body)
    {
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        // printf repeats its format for each argument, which gives one argument per line and keeps
        // a path with spaces whole. The file's path stands in single quotes, so it must not
        // contain one itself.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile().toUtf8() + "'\n" + body + "\n");
        // Closed before use, so that the whole script is on disk and no writer holds it open when
        // it is executed.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// `body` with the DFU suffix that dfu-util's own dfu-suffix adds for vid:pid.
QByteArray withDfuSuffix(const QByteArray& body, const QString& vid = "328f", const QString& pid = "0140")
{
    // The work is done on a private copy, because dfu-suffix changes the file in place; it is read
    // back after the tool has ended. An array without content means that the tool could not be run
    // or failed, and the callers notice it as a file that is refused.
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.dfu");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(body);
    f.close();
    vn::test::ChildProcess p;
    if (!p.start("dfu-suffix", {"-v", vid, "-p", pid, "-d", "ffff", "-a", path}) || !p.waitForFinished(30000) ||
        !p.exitedNormally() || p.exitCode() != 0)
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// One whole run: files, scripted program, manual clock, controller and spies. The fixture it rests
// on is declared first and so destroyed last.
struct DfuRun {
    Upgrade u;
    FakeDfu fake;
    vn::ManualClock clock;
    std::unique_ptr<DfuUpgradeController> c;
    std::unique_ptr<Spies> spies;

    explicit DfuRun(const QByteArray& body, const QString& sn = QStringLiteral("0123")) : u(DeviceType(0x0140), sn)
    {
        u.group({"fw.bin"});
        // The device type 0x0140 and the suffix's default 328f:0140 match, so the file passes the
        // controller's checks and the script decides the outcome.
        u.write("fw.bin", withDfuSuffix("firmware"));
        fake.script(body);
        c = std::make_unique<DfuUpgradeController>(nullptr, clock.clock());
        c->setProgramPath(fake.path());
        spies = std::make_unique<Spies>(c.get());
    }
    // Returns the final state, -2 when the model is refused and -1 when no state arrives within 20
    // seconds. Neither number is a state, so a comparison with one fails clearly.
    int run()
    {
        if (!c->initUpgradeModel(u.model.get()))
            return -2;
        c->startUpgradeDevice();
        return vn::test::waitUntil([&] { return spies->ended(); }, 20000) ? spies->state() : -1;
    }
};

}  // namespace

// The device is named by vendor and product in four-digit hex, so 0x0140 becomes 328f:0140 with
// its leading zero. The script prints nothing, which shows that exit code 0 alone is enough for
// success.
TEST(DfuUpgrade, ArgumentListExactly)
{
    DfuRun r("exit 0");
    ASSERT_EQ(r.run(), UpgradeSucceeded);
    QFile args(r.fake.argsFile());
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QString fw = VnUpgradeModule::firmwareFolder() + "fw.bin";
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"-d", "328f:0140", "-a", "0", "-D", fw, "-R", "-S", "0123"}));
    // Without a serial number the -S option is left out altogether, rather than passed with
    // nothing after it.
    EXPECT_EQ(DfuUpgradeController::arguments(0x0140, "f", QString()),
              QStringList({"-d", "328f:0140", "-a", "0", "-D", "f", "-R"}));
}

// The rules in short: exit code 0 succeeds, 74 succeeds only after "Download done.", and any other
// code fails. A DFUERROR in the output, in upper or lower case, overrides both kinds of success.
TEST(DfuUpgrade, RunsAreJudged)
{
    struct Case {
        const char* name;
        const char* body;
        int state;
        QList<int> progress;
        const char* log;
    };
    // In the first row 45 arrives twice but is reported once, 250 is dropped as out of range, and
    // 100 comes from the success. In the second row 100 appears twice: once from the output and
    // once from the success. The shell's printf needs %% for one percent sign.
    const QList<Case> cases{
        {"45 once, 250 ignored",
         R"(printf 'Download\t[=====     ]  45%%\r'; printf 'Download\t[=====     ]  45%%\r';)"
         R"( printf 'Download\t[==========] 250%%\r'; printf 'Download done.\n'; exit 0)",
         UpgradeSucceeded,
         {45, 100},
         "dfu-util upgrade completed"},
        {"done then 74, last line without a break",
         R"(printf 'Download\t[==========] 100%%\r'; printf 'Download done.'; exit 74)",
         UpgradeSucceeded,
         {100, 100},
         "reset phase interrupted"},
        {"DFUERROR after done",
         R"(printf 'Download done.\nDFUERROR state\n'; exit 74)",
         UpgradeFailed,
         {},
         "dfu-util output tail:"},
        {"dfuerror with exit 0", R"(printf 'dfuerror seen\n'; exit 0)", UpgradeFailed, {}, "dfu-util exit code 0"},
        {"done then another failure code",
         R"(printf 'Download done.\n'; exit 1)",
         UpgradeFailed,
         {},
         "dfu-util exit code 1"},
        {"no download",
         R"(printf 'No DFU capable USB device available\n' >&2; exit 74)",
         UpgradeFailed,
         {},
         "No DFU capable USB device available"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::test::LogCapture log;
        DfuRun r(k.body);
        EXPECT_EQ(r.run(), k.state);
        QList<int> progress = r.spies->events;
        // The last event is the state, already compared through run(); what is left is progress
        // alone.
        progress.removeLast();
        EXPECT_EQ(progress, k.progress);
        EXPECT_TRUE(log.contains(QString::fromUtf8(k.log)));
    }
}

// Covers what is checked before the program starts: a suffix at the end of the file, its CRC, its
// vendor and product, and the MD5 of the firmware record where there is one.
TEST(DfuUpgrade, FilesThatAreNotFirmwareForThisDeviceNeverReachDfuUtil)
{
    QByteArray body(64 * 1024, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char((i * 7 + (i >> 8)) & 0xFF);
    const QByteArray good = withDfuSuffix(body);
    // The suffix is 16 bytes long. The check also stops the test here, with the package named,
    // when dfu-suffix is not available.
    ASSERT_EQ(good.size(), body.size() + 16) << "dfu-suffix (package dfu-util)";
    QByteArray flipped = good;
    // One bit in the body changes while the suffix stays intact, so the file still looks like
    // firmware for this device and only the CRC can reveal the damage.
    flipped[100] = char(flipped[100] ^ 0x01);
    QByteArray noise(good.size(), '\0');
    std::mt19937 rng(140);
    for (auto& b : noise)
        b = char(rng());
    QByteArray tail = good;
    // The suffix is looked for at the very end of the file, so data appended after it hides it.
    tail.append(QByteArray(1024 * 1024, '\x5a'));
    const QString goodMd5 = QString::fromLatin1(QCryptographicHash::hash(good, QCryptographicHash::Md5).toHex());
    struct Case {
        const char* name;
        QByteArray file;
        bool withRecord;  // the firmware record gives the good file's MD5
        const char* why;
    };
    // The last row has a valid suffix for the right device, so nothing but the record's MD5 can
    // tell it from the expected file.
    const QList<Case> cases{
        {"half the file", good.left(good.size() / 2), false, "no DFU suffix"},
        {"one byte flipped", flipped, false, "the DFU suffix's CRC"},
        {"another product", withDfuSuffix(body, "328f", "0456"), false,
         "the file is for device 328f:0456, the camera is 328f:0140"},
        {"another vendor", withDfuSuffix(body, "1234", "0140"), false, "the file is for device 1234:0140"},
        {"random bytes", noise, false, "no DFU suffix"},
        {"1 MiB after the suffix", tail, false, "no DFU suffix"},
        {"without a suffix", body, false, "no DFU suffix"},
        {"ten bytes", good.left(10), false, "no DFU suffix"},
        {"another firmware of this device, against the record", withDfuSuffix(body.left(1000)), true,
         "is not the file of the firmware record"},
    };
    // Its folder, script and model are shared by all the cases; its own controller is not started
    // until the end.
    DfuRun r("exit 0");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        r.u.write("fw.bin", k.file);
        r.u.remote.firmwares[0].files[0].md5 = k.withRecord ? goodMd5 : QString();
        // Removes the trace of an earlier run, so that the file's absence is evidence about this
        // case alone.
        QFile::remove(r.fake.argsFile());
        // A new controller for each case, so that no state of a finished run carries over.
        DfuUpgradeController c(nullptr, r.clock.clock());
        c.setProgramPath(r.fake.path());
        Spies spies(&c);
        QStringList refused;
        QObject::connect(&c, &BaseDeviceUpgradeController::sigImageRefused,
                         [&refused](const QString& why) { refused << why; });
        ASSERT_TRUE(c.initUpgradeModel(r.u.model.get()));
        c.startUpgradeDevice();
        ASSERT_TRUE(vn::test::waitUntil([&] { return spies.ended(); }, 20000));
        EXPECT_EQ(spies.state(), UpgradeFailed);
        EXPECT_EQ(refused.size(), 1);
        EXPECT_TRUE(!refused.isEmpty() && refused[0].contains(QString::fromUtf8(k.why)))
            << refused.join('|').toStdString();
        // dfu-util never ran: nothing reached the device.
        EXPECT_FALSE(QFile::exists(r.fake.argsFile()));
    }
    // The good file goes to dfu-util after them, also against its record.
    r.u.write("fw.bin", good);
    // The same MD5 that refused the other firmware has to let the right file through, and the
    // argument file then shows that dfu-util was started.
    r.u.remote.firmwares[0].files[0].md5 = goodMd5;
    EXPECT_EQ(r.run(), UpgradeSucceeded);
    EXPECT_TRUE(QFile::exists(r.fake.argsFile()));
}

TEST(DfuUpgrade, EveryFlashOrLinkFaultEndsInFailure)
{
    // A DFU device checks its image itself during manifestation and reports the verdict
    // in its status; dfu-util prints what the device and the link did.
    struct Case {
        const char* name;
        const char* body;
    };
    // In the first row the download finishes and the error comes only afterwards, so "Download
    // done." must not settle the result. In the last the script kills itself with SIGKILL and so
    // leaves no exit code to judge.
    const QList<Case> cases{
        {"bit flipped: the device finds its firmware corrupt",
         R"(printf 'Download\t[==========] 100%%\r'; printf 'Download done.\n';)"
         R"( printf 'state(10) = dfuERROR, status(7) = Device firmware is corrupt\n'; exit 74)"},
        {"short write: the transfer stalls",
         R"(printf 'Download\t[=====     ]  45%%\r'; printf 'dfu-util: Error during download (LIBUSB_ERROR_PIPE)\n' >&2;)"
         R"( exit 74)"},
        {"lost reply: the status request times out",
         R"(printf 'Download\t[=====     ]  45%%\r';)"
         R"( printf 'dfu-util: Error during download get_status (LIBUSB_ERROR_TIMEOUT)\n' >&2; exit 74)"},
        {"dfu-util killed mid-download", R"(printf 'Download\t[===       ]  30%%\r'; kill -9 $$)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::test::LogCapture log;
        DfuRun r(k.body);
        EXPECT_EQ(r.run(), UpgradeFailed);
        EXPECT_FALSE(log.contains("dfu-util upgrade completed"));
    }
}

TEST(DfuUpgrade, HangIsKilledAtTheLimit)
{
    vn::test::LogCapture log;
    // Prints, then waits on its input for ever.
    DfuRun r(R"(printf 'Download done.\n'; exec cat)");
    ASSERT_TRUE(r.c->initUpgradeModel(r.u.model.get()));
    r.c->startUpgradeDevice();
    // The clock may only move once the program is running and its line has been read. Otherwise
    // the limit might pass before there was anything to kill.
    ASSERT_TRUE(log.waitFor("[dfu-util] Download done."));
    r.clock.advance(DfuUpgradeController::kKillAfterMs);
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.spies->ended(); }, 20000));
    EXPECT_TRUE(log.contains("dfu-util upgrade timeout, kill process"));
    // A killed run is a failure even after "Download done.".
    EXPECT_EQ(r.spies->state(), UpgradeFailed);
}

// Output arrives in arbitrary pieces, so the parser has to collect bytes until a line ends.
// Feeding one byte at a time covers each possible split.
TEST(DfuUpgrade, LinesSplitAnywhere)
{
    QList<int> seen;
    DfuOutputLines lines([&seen](int p) { seen << p; });
    const QByteArray out = "Download\t[===   ]  12%\rDownload\t[====  ]  37%\r\nDownload done.";
    for (qsizetype i = 0; i < out.size(); ++i)
        lines.feed(out.mid(i, 1));
    // A carriage return ends a line just as a newline does, and the two together do not make 37
    // appear twice.
    EXPECT_EQ(seen, QList<int>({12, 37}));
    // The last line has no line break, so it stays buffered and does not count until finish()
    // closes it.
    EXPECT_FALSE(lines.downloadDone());
    lines.finish();
    EXPECT_TRUE(lines.downloadDone());
}

// With both copies present the one directly in the application's folder is chosen; once it is
// removed, the one under tools is found. The files only need to be executable, as neither is run.
TEST(DfuUpgrade, ProgramBesideTheApplicationComesFirst)
{
    QTemporaryDir app;
    QDir().mkpath(app.filePath("tools"));
    for (const QString& p : {app.filePath("dfu-util"), app.filePath("tools/dfu-util")}) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(DfuUpgradeController::findProgram(app.path()), app.filePath("dfu-util"));
    QFile::remove(app.filePath("dfu-util"));
    EXPECT_EQ(DfuUpgradeController::findProgram(app.path()), app.filePath("tools/dfu-util"));
}

TEST(DfuUpgrade, DebianDfuUtilWithoutDeviceFails)
{
    VN_REQUIRE_OR_SKIP(QFileInfo::exists("/usr/bin/dfu-util"), "/usr/bin/dfu-util (package dfu-util)");
    vn::test::LogCapture log;
    DfuRun r("exit 0");
    // Replaces the script with the installed program. The file's suffix is valid, so the run gets
    // past the controller's own checks and the failure comes from dfu-util finding no device.
    r.c->setProgramPath("/usr/bin/dfu-util");
    EXPECT_EQ(r.run(), UpgradeFailed);
    EXPECT_TRUE(log.contains("dfu-util output tail:"));
    EXPECT_TRUE(log.contains("No DFU capable USB device available"));
}

// ---- Sonix ------------------------------------------------------------------------

namespace {

// Records the calls that act on the camera and answers with the results set beforehand. The mutex
// is needed because the controller calls from its worker while the test reads.
class RecordingCamera : public SonixCameraCtrl {
public:
    vn::ManualClock* clock = nullptr;
    qint64 eraseMs = 120;
    int failEraseAt = -1;
    int burnResult = 0;
    int restartResult = 0;
    int chipId = -1;  // -1: not known
    qint64 flashSize = -1;
    std::mutex mutex;
    QStringList calls;

    void rec(const QString& s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls << s;
    }
    // Returns a copy made under the lock, so the caller can examine it while calls are still
    // coming in.
    QStringList recorded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    int restart() override
    {
        rec("restart");
        return restartResult;
    }
    int setWriteProtectedSF(bool p) override
    {
        rec(QStringLiteral("wp %1").arg(p));
        return 0;
    }
    int blockEraseSF(uint32_t address) override
    {
        rec(QStringLiteral("erase %1").arg(address, 0, 16));
        // Lets the erase take time on the manual clock, which is how the controller comes to see a
        // fast or a slow one.
        if (clock)
            clock->advance(eraseMs);
        // Compares by 64 KiB block number, so failEraseAt = 2 makes the erase at 0x20000 fail,
        // which is the third.
        return int(address / 0x10000) == failEraseAt ? -1 : 0;
    }
    int burnerFW(uint8_t* image, uint32_t size, scDevDescriptor_t* d, ScProgressFn progress, void* context,
                 bool flag) override
    {
        // The last byte is recorded as proof that the image arrived in full length, and the null
        // check shows whether a descriptor was passed.
        rec(QStringLiteral("burn %1 %2 %3 %4").arg(size).arg(d == nullptr).arg(flag).arg(image[size - 1]));
        // The fractions test the rounding: 0.999 must become 99 and not 100, so that 100 is shown
        // only for a finished burn.
        progress(context, 0.5f);
        progress(context, 0.999f);
        progress(context, 1.0f);
        return burnResult;
    }
    // From here on, calls that these tests do not depend on: they report failure and are not
    // recorded, so they cannot disturb the expected lists.
    int getPcbaCode(std::string&) override { return -1; }
    int getDeviceVer(std::string&) override { return -1; }
    int setFactoryReset() override { return -1; }
    int setStatusRegBitWP(uint8_t) override { return -1; }
    int getDeviceSn(std::string&) override { return -1; }
    int getRealVidAndPid(uint16_t&, uint16_t&) override { return -1; }
    int triggerDefaultPlfSave() override { return -1; }
    int getDefaultPlf(uint8_t&) override { return -1; }
    int getWholeLock(uint8_t&) override { return -1; }
    int setExposureLock(bool) override { return -1; }
    int getExposureLock(bool&) override { return -1; }
    int setWhiteBalanceLock(bool) override { return -1; }
    int getWhiteBalanceLock(bool&) override { return -1; }
    int setFocusLock(bool) override { return -1; }
    int getFocusLock(bool&) override { return -1; }
    void printErrorCode(std::string) override {}
    // The two queries below are not recorded either. That lets a refused image be checked by an
    // empty list of calls although the camera was asked about its chip.
    int getChipId(uint16_t& id) override
    {
        if (chipId < 0)
            return -1;
        id = uint16_t(chipId);
        return 0;
    }
    int getFlashSize(uint32_t& size) override
    {
        if (flashSize < 0)
            return -1;
        size = uint32_t(flashSize);
        return 0;
    }
};

struct SonixRun {
    Upgrade u{DeviceType(0x636B)};
    vn::ManualClock clock;
    std::shared_ptr<RecordingCamera> camera = std::make_shared<RecordingCamera>();
    std::unique_ptr<SonixUpgradeController> c;
    std::unique_ptr<Spies> spies;
    std::mutex pauseMutex;
    QList<qint64> pauses;

    explicit SonixRun(int imageSize, const QByteArray& chip = QByteArray())
    {
        camera->clock = &clock;
        u.group({"sonix.bin"});
        // Matches the image built below. The flash size stays unknown by default, which the
        // controller accepts, so image sizes can be chosen freely.
        camera->chipId = 0x85;
        const sonix_fixture::Bytes built = sonix_fixture::image85(0x5A, "SN20240001", uint32_t(imageSize));
        QByteArray image(reinterpret_cast<const char*>(built.data()), qsizetype(built.size()));
        // Marks the final byte with 0x7E, which appears as 126 in the recorded burn.
        image[imageSize - 1] = '\x7E';
        // The chip id text at offset 4, as the chip's images carry it.
        if (!chip.isEmpty())
            image.replace(4, 4, chip);
        u.write("sonix.bin", image);
        c = std::make_unique<SonixUpgradeController>(nullptr, true, camera, clock.clock());
        // Replaces the real sleep with a record of its length. It is called from the worker, hence
        // the lock.
        c->setPauseFunc([this](qint64 ms) {
            std::lock_guard<std::mutex> lock(pauseMutex);
            pauses << ms;
        });
        spies = std::make_unique<Spies>(c.get());
    }
    int run()
    {
        if (!c->initUpgradeModel(u.model.get()))
            return -2;
        c->startUpgradeDevice();
        return vn::test::waitUntil([&] { return spies->ended(); }) ? spies->state() : -1;
    }
};

}  // namespace

TEST(SonixUpgrade, ErasesWhatTheImageNeedsThenBurnsAndRestarts)
{
    // 327,680 - 7 = 327,673 bytes, which does not fill the fifth 64 KiB block. The block has to be
    // erased all the same, so five erases are expected, the last at 0x40000.
    SonixRun r(5 * 0x10000 - 7);
    ASSERT_EQ(r.run(), UpgradeSucceeded);
    EXPECT_EQ(r.camera->recorded(), QStringList({"wp 1", "erase 0", "erase 10000", "erase 20000", "erase 30000",
                                                 "erase 40000", "burn 327673 1 1 126", "restart"}));
    // An erase takes 120 ms on the clock, and the pause fills it up to one second: 1000 - 120 =
    // 880, after each of the five blocks.
    EXPECT_EQ(r.pauses, QList<qint64>({880, 880, 880, 880, 880}));
    // 50, 99 and the first 100 come from the burn's progress, the second 100 from the successful
    // end.
    EXPECT_EQ(r.spies->events, QList<int>({50, 99, 100, 100, -4}));
}

TEST(SonixUpgrade, SlowEraseIsNotFollowedByAPause)
{
    SonixRun r(0x10000);
    // Filling up to one second would give a pause of 500 ms here, but none is expected, so a slow
    // erase is treated differently from a fast one. The image is exactly one block long.
    r.camera->eraseMs = 500;
    ASSERT_EQ(r.run(), UpgradeSucceeded);
    EXPECT_TRUE(r.pauses.isEmpty());
}

TEST(SonixUpgrade, FailuresNeverReportSuccess)
{
    struct Case {
        const char* name;
        std::function<void(RecordingCamera&)> setup;
        int state;
        bool burned;
    };
    // A failed erase ends the run before the burn. A failed restart does not undo the result,
    // because the firmware is already written by then.
    const QList<Case> cases{
        {"third erase fails", [](RecordingCamera& c) { c.failEraseAt = 2; }, UpgradeFailed, false},
        {"interrupted burn", [](RecordingCamera& c) { c.burnResult = -1; }, UpgradeFailed, true},
        {"restart fails after a good burn", [](RecordingCamera& c) { c.restartResult = -1; }, UpgradeSucceeded, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SonixRun r(4 * 0x10000);
        k.setup(*r.camera);
        EXPECT_EQ(r.run(), k.state);
        const QStringList calls = r.camera->recorded();
        EXPECT_EQ(calls.filter("burn").size(), k.burned ? 1 : 0);
        if (!k.burned) {
            // The image has four blocks; the three recorded erases show that the run stopped at
            // the failing one and did not go on to the fourth.
            EXPECT_EQ(calls.filter("erase").size(), 3);
        }
    }
}

TEST(SonixUpgrade, ImagesThatDoNotFitAreRefusedBeforeAnyErase)
{
    struct Case {
        const char* name;
        QByteArray chip;
        int cameraChip;
        qint64 flash;
        int state;
        const char* log;
    };
    // The two unknowns are treated differently: without the camera's chip id the image is refused,
    // while an unknown flash size is only logged and the burn goes ahead.
    const QList<Case> cases{
        {"same chip, fits", "0085", 0x85, 0x80000, UpgradeSucceeded, "burnerFW ret:"},
        {"another chip", "0085", 0x76, 0x80000, UpgradeFailed, "image is for chip: 0x85, camera chip: 0x76"},
        {"camera chip unknown", "0085", -1, 0x80000, UpgradeFailed, "camera chip id unknown"},
        {"larger than the flash", "0085", 0x85, 0x40000, UpgradeFailed, "image larger than the serial flash"},
        {"no chip named", QByteArray(4, '\0'), 0x85, 0x80000, UpgradeFailed, "not a firmware image: no chip id"},
        {"flash size unknown", "0085", 0x85, -1, UpgradeSucceeded, "serial flash size unknown"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::test::LogCapture log;
        // 0x40001 bytes is one more than the 0x40000 flash of the size case, the smallest excess
        // there is, and fits easily into 0x80000.
        SonixRun r(0x40001, k.chip);
        r.camera->chipId = k.cameraChip;
        r.camera->flashSize = k.flash;
        EXPECT_EQ(r.run(), k.state);
        EXPECT_TRUE(log.contains(QString::fromLatin1(k.log)));
        if (k.state == UpgradeFailed) {
            // Not even the write protection call may have been made: the refusal comes before
            // anything that changes the camera.
            EXPECT_TRUE(r.camera->recorded().isEmpty());
        }
    }
}

TEST(SonixUpgrade, NoRecordFailsOnceAfterConstruction)
{
    vn::test::LogCapture log;
    // The constructor must not report the failure itself, since nobody can be connected to the new
    // object yet. The list is therefore still empty below, and the state arrives through the event
    // loop.
    SonixUpgradeController c(nullptr, false, nullptr);
    Spies spies(&c);
    EXPECT_TRUE(spies.events.isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([&] { return spies.ended(); }));
    // One more round of events, so that a second report would show up in the comparison that
    // follows.
    QCoreApplication::processEvents();
    EXPECT_EQ(spies.events, QList<int>({-3}));
    EXPECT_TRUE(log.contains("handle is null!"));
}
