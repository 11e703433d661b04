// The UART package controllers over a socat pty pair, with a python3-serial device at
// the far end that checks partition numbers, sizes and MD5 texts.
#include "PostDeviceClientSevice.h"
#include "UartPackageControllers.h"
#include "UsbUartCtrl.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace {

// The record and the listed port share these two ids and the serial "SN9". All three have to agree
// in both places for the port to count as the record's device.
constexpr quint16 kVid = 0x328F;
constexpr quint16 kPid = 0x0139;

// Controllers take the record by address, so tests keep the result in a local that is declared
// before the controller and outlives it.
VnUsbDevice record()
{
    VnUsbDevice d;
    d.vendorId = kVid;
    d.productId = kPid;
    d.serialNumber = "SN9";
    return d;
}

// The same size and seed give the same bytes, so a test can rebuild its data. The product i * 131
// repeats every 256 bytes; i >> 9 adds one per 512, so one 2048-byte chunk differs from the next.
// With seed 5, byte 0 is 35 and byte 512 is 36. Another seed shifts the bytes by 7 per step.
QByteArray pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return b;
}

// socat pair + device peer; the link finds the host side by the record's ids.
struct Device {
    // Declared first and so destroyed last: the pty links inside it outlive both processes.
    QTemporaryDir dir;
    QString app, cam;
    vn::test::ChildProcess socat, peer;
    QByteArray out;

    // The options go to the device script unchanged and select its faults. If socat or its links
    // do not come up, the peer is never started and ready() returns false after its wait.
    explicit Device(const QStringList& options = {})
    {
        app = dir.path() + "/app";
        cam = dir.path() + "/cam";
        if (!socat.start("socat", {"pty,raw,echo=0,link=" + app, "pty,raw,echo=0,link=" + cam}))
            return;
        // socat makes the links some time after its start, and the peer opens cam at once, so both
        // have to exist first.
        if (!vn::test::waitUntil([&] { return QFileInfo::exists(app) && QFileInfo::exists(cam); }))
            return;
        peer.start("/usr/bin/python3", QStringList{QStringLiteral(VN_UART_DEVICE), cam} + options);
        // The lister keeps its own copy of the path, so it does not reach into this object when it
        // is called later.
        const QString port = app;
        UsbUartCtrl::setPortLister([port] { return QList<UartPortInfo>{UartPortInfo{port, kVid, kPid, "SN9"}}; });
    }
    // The port lister is shared by the whole process. It is cleared before the processes stop, so
    // no new lookup gets a port that is going away. As this also clears a lister set by someone
    // else, two Devices must not overlap.
    ~Device()
    {
        UsbUartCtrl::setPortLister({});
        peer.terminate();
        socat.terminate();
        peer.waitForFinished();
        socat.waitForFinished();
    }
    bool ready()
    {
        return vn::test::waitUntil([&] { return said("ready"); }, 10000);
    }
    // Output is gathered in out and never dropped here, so a line seen once stays seen. The
    // newline makes the match end with the line: "data 12" does not match "data 128". An empty
    // line argument just fetches what has arrived.
    bool said(const QByteArray& line)
    {
        out += peer.readAllStandardOutput();
        return out.contains(line + '\n');
    }
    QList<QByteArray> commands()
    {
        // Called only to pull pending output into out; the result does not matter.
        said("");
        QList<QByteArray> cmds;
        // The peer also prints lines such as "ready" and "data 128". The prefix keeps the protocol
        // commands alone, in the order they arrived.
        for (const QByteArray& l : out.split('\n'))
            if (l.startsWith("cmd "))
                cmds << l;
        return cmds;
    }
};

// Holds a firmware record, its files on disk and the model over both. The model gets the address
// of remote, and add() goes on filling remote afterwards, so a Model has to stay in place and
// outlive the controller that uses it.
struct Model {
    QTemporaryDir dir;
    PostDeviceRemoteInfo remote;
    std::shared_ptr<VnUpgradeInfoModel> model;
    QString folder;

    Model(DeviceType type, const QString& version, const QString& remoteVersion)
        : model(std::make_shared<VnUpgradeInfoModel>(type, 1))
    {
        folder = dir.path() + "/firmware/";
        // The folder must exist before add(), which opens files in it without creating
        // directories.
        QDir().mkpath(folder);
        const QString f = folder;
        VnUpgradeModule::setFirmwareFolderProvider([f] { return f; });
        remote.version = remoteVersion;
        model->configRemoteInfo(&remote);
        VnDeviceLocalInfo local;
        local.version = version;
        model->configLocalInfo(local);
    }
    // The folder provider is shared like the port lister. Keep one Model alive at a time: the
    // first to go clears the provider for the other.
    ~Model() { VnUpgradeModule::setFirmwareFolderProvider({}); }

    // Adds a file to a group (made when missing) and writes it.
    QString add(int groupIndex, const QString& groupVersion, const QString& name, const QByteArray& data)
    {
        // Fills the gap with empty groups up to the index. On a fresh record, groupIndex 1 makes
        // groups 0 and 1.
        while (remote.firmwares.size() <= groupIndex)
            remote.firmwares.append(PostFirmwareGroup{});
        PostFirmwareGroup& g = remote.firmwares[groupIndex];
        // Set on each call, so the last file added decides the version of the group.
        g.version = groupVersion;
        // The disk file and the end of the URL carry a time prefix, while the record's name field
        // does not. For image_kernel the file is 20240607_153012_image_kernel.bin.
        const QString fileName = "20240607_153012_" + name + ".bin";
        // Taken from the bytes passed in. A test that overwrites the file later leaves the
        // record's MD5 as it was, which is how a wrong file is made.
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        g.files.append({name, "https://fw.vantrel.invalid/files/" + fileName, md5});
        QFile file(folder + fileName);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        // The full path, which the offline tests hand to addSendFile. The file is flushed and
        // closed when file goes out of scope.
        return file.fileName();
    }
};

// Records the signals of one controller. It has to be made before initUpgradeModel, because a
// refusal during that call is already reported through the status signal.
struct Watch {
    QList<int> progress;
    QList<int> states;
    QList<QByteArray> hid;
    explicit Watch(BaseDeviceUpgradeController* c)
    {
        QObject::connect(c, &BaseDeviceUpgradeController::sigProgressUpdate, [this](int p) { progress << p; });
        QObject::connect(c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged,
                         [this](UpgradeState s) { states << int(s); });
        QObject::connect(c, &BaseDeviceUpgradeController::sigSendHidCmd, [this](QByteArray cmd, int) { hid << cmd; });
    }
    // A run has ended once its last state is 2, which the tests expect for failures, or 3, which
    // they expect for a finished upgrade.
    bool ended() const { return !states.isEmpty() && (states.last() == 2 || states.last() == 3); }
    void expectRising() const
    {
        // Starts at 1 to have a predecessor; equal neighbours are allowed. With no entry or a
        // single one there is nothing to compare.
        for (qsizetype i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i], progress[i - 1]);
        for (int p : progress)
            EXPECT_LE(p, 100);
    }
};

// Waits until the device went quiet at that data frame, then moves the clock on until
// the run has ended.
bool endsAfterQuiet(Device& dev, vn::ManualClock& clock, const Watch& w, int frame)
{
    // Time may move only after the device has gone quiet. Moving it sooner could run out the wait
    // of an earlier step, and the run would end before the frame under test.
    if (!vn::test::waitUntil([&] { return dev.said("quiet from data frame " + QByteArray::number(frame)); }, 30000))
        return false;
    return vn::test::waitUntil(
        [&] {
            // One second per poll. The state machine lets a stream pause for 360000 ms, so this
            // takes more than 360 rounds of test clock but little real time.
            clock.advance(1000);
            return w.ended();
        },
        30000);
}

}  // namespace

// Takes the multi-target controller through a whole run, with the test playing the HID side and
// the python peer the UART side.
TEST(UartUpgradePty, R4710WritesTheChangedTargetAndUpdatesTheVersionOverHid)
{
    vn::test::LogCapture log;
    Device dev;
    ASSERT_TRUE(dev.ready());
    // Five local versions, one per target. Group 0 brings 1.1 against the local 1.0 and is
    // written; group 1 brings 2.0 against 2.0 and is left out, so ai_ap never appears among the
    // commands.
    Model m(DeviceType(0x0138), "1.0/2.0/3.0/4.0/5.0", "1.1.0");
    const QByteArray vendor = pattern(3000, 1), kernel = pattern(5000, 2);
    // Vendor is added before kernel on purpose: the commands below show kernel as partition 1, so
    // the order does not come from the record.
    m.add(0, "1.1", "image_vendor", vendor);
    m.add(0, "1.1", "image_kernel", kernel);
    m.add(1, "2.0", "ai_ap", pattern(100, 3));
    const VnUsbDevice r = record();
    R4710UpgradeController c(nullptr, &r);
    Watch w(&c);
    // Answers each command from inside its own signal. Without the first answer the UART transfer
    // would not begin, and without the second the version step would be left waiting.
    QObject::connect(&c, &BaseDeviceUpgradeController::sigSendHidCmd, &c, [&c](QByteArray cmd, int) {
        // The HID side of the device: it accepts the upgrade start and the version.
        if (cmd.startsWith(QByteArray::fromHex("09090000")))
            c.startUpgradeIC(0);
        else if (cmd.startsWith(QByteArray::fromHex("0901000D")))
            c.onCmdVerUpdAck(0x20);
    });
    ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
    c.startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }, 30000)) << dev.out.constData();
    EXPECT_EQ(w.states.last(), 3);
    // The peer's output comes through a pipe and can lag behind the controller's end state, so its
    // last command is waited for on its own.
    ASSERT_TRUE(vn::test::waitUntil([&] { return dev.said("cmd 5"); }));
    const QString md5k = QString::fromLatin1(QCryptographicHash::hash(kernel, QCryptographicHash::Md5).toHex());
    const QString md5v = QString::fromLatin1(QCryptographicHash::hash(vendor, QCryptographicHash::Md5).toHex());
    // Names arrive without the time prefix, and each end of partition repeats the byte count and
    // the MD5 the device received. Target 2 has no "cmd 1", as its version is unchanged.
    EXPECT_EQ(dev.commands(),
              QList<QByteArray>({"cmd 0", "cmd 1 t=1", "cmd 2 n=1 size=5000 name=image_kernel.bin",
                                 "cmd 3 t=1 n=1 bytes=5000 md5=" + md5k.toLatin1(),
                                 "cmd 2 n=2 size=3000 name=image_vendor.bin",
                                 "cmd 3 t=1 n=2 bytes=3000 md5=" + md5v.toLatin1(), "cmd 4 t=1", "cmd 5"}));
    // One command for the upgrade start and one for the version, and nothing between them.
    ASSERT_EQ(w.hid.size(), 2);
    // 09 01 00 0D, 0, length 5 (16-bit LE), 5, then the text.
    EXPECT_EQ(w.hid[1].left(13), QByteArray::fromHex("0901000D0005000531") + ".1.0");
    EXPECT_TRUE(w.progress.contains(50));
    EXPECT_EQ(w.progress.last(), 100);
    w.expectRising();
    EXPECT_FALSE(dev.out.contains("BAD")) << dev.out.constData();
}

// Runs the same image both ways. Online it comes from the firmware record; offline the model is
// given the path of the file to send.
TEST(UartUpgradePty, V2SingleOnlineAndOffline)
{
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        Device dev;
        ASSERT_TRUE(dev.ready());
        Model m(DeviceType(0x0139), "1.0", "1.1");
        const QString path = m.add(0, "1.1", "single", pattern(9000, 5));
        if (offline) {
            m.model->setOfflineMode(true);
            m.model->addSendFile(path);
        }
        const VnUsbDevice r = record();
        V2SingleUpgradeController c(nullptr, &r);
        Watch w(&c);
        ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
        c.startUpgradeDevice();
        ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }, 30000)) << dev.out.constData();
        EXPECT_EQ(w.states.last(), 3);
        EXPECT_EQ(w.progress.last(), 100);
        w.expectRising();
        ASSERT_TRUE(vn::test::waitUntil([&] { return dev.said("cmd 5"); }));
        // One target with one partition needs each of the commands 0 to 5 once.
        EXPECT_EQ(dev.commands().size(), 6);
        // Unlike the R4710 run, this controller sends no HID command, neither for the start nor
        // for the version.
        EXPECT_TRUE(w.hid.isEmpty());
        EXPECT_FALSE(dev.out.contains("BAD")) << dev.out.constData();
    }
}

TEST(UartUpgradePty, CancelStopsTheTransferAndReleases)
{
    Device dev;
    ASSERT_TRUE(dev.ready());
    Model m(DeviceType(0x0139), "1.0", "1.1");
    // 4 MiB is 2048 frames of 2048 bytes. Cancelling at frame 128 leaves fifteen sixteenths
    // unsent, so the transfer cannot finish before the stop takes hold.
    m.add(0, "1.1", "single", pattern(4 * 1024 * 1024, 6));
    const VnUsbDevice r = record();
    // On the heap, so that the test can delete it as soon as it reports that it may be released,
    // while w and released still exist.
    auto* c = new V2SingleUpgradeController(nullptr, &r);
    Watch w(c);
    QSignalSpy released(c, &BaseDeviceUpgradeController::sigReadyReleaseSelf);
    ASSERT_TRUE(c->initUpgradeModel(m.model.get()));
    c->startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return dev.said("data 128"); }, 30000));
    c->stopUpgrade();
    // stopUpgrade does not finish the shutdown by itself. The controller may be deleted only after
    // this signal, which must come once.
    ASSERT_TRUE(vn::test::waitUntil([&] { return released.count() == 1; }));
    delete c;
    // Whatever was in flight has landed; no end of partition ever follows.
    dev.said("");
    EXPECT_FALSE(dev.out.contains("cmd 3"));
    EXPECT_FALSE(w.states.contains(3));
    // With no progress reported the value counts as 0, because last() needs a filled list.
    EXPECT_LT(w.progress.isEmpty() ? 0 : w.progress.last(), 50);
}

TEST(UartUpgradePty, NoLinkWithinTenSecondsFails)
{
    vn::test::LogCapture log;
    vn::ManualClock clock(1'000'000);
    std::atomic<bool> release{false};
    std::atomic<bool> asked{false};
    // Holds the port lookup open until release is set. The lookup runs on another thread than the
    // test, hence the atomics, and asked shows that it has begun before the clock is moved.
    UsbUartCtrl::setPortLister([&] {
        asked = true;
        while (!release.load())
            std::this_thread::yield();
        return QList<UartPortInfo>{};
    });
    Model m(DeviceType(0x0139), "1.0", "1.1");
    m.add(0, "1.1", "single", pattern(10, 7));
    const VnUsbDevice r = record();
    {
        V2SingleUpgradeController c(nullptr, &r, clock.clock());
        Watch w(&c);
        ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
        c.startUpgradeDevice();
        ASSERT_TRUE(vn::test::waitUntil([&] { return asked.load(); }));
        // Exactly 10000 ms is still in time. Events are handled before the check, so a timeout
        // already queued would show up here.
        clock.advance(10000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.states.isEmpty());
        clock.advance(100);
        ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }));
        EXPECT_EQ(w.states, QList<int>({2}));
        EXPECT_TRUE(log.contains("Wait uart create timeout."));
        // The controller counts as releasable although its lookup is still held in the lister.
        EXPECT_TRUE(c.isReadyRelease());
        // Lets the lister return its empty list, which gives the late error the next lines wait
        // for.
        release = true;
        // The late answer of the link is not reported again.
        ASSERT_TRUE(log.waitFor("resCreateSig err"));
        QCoreApplication::processEvents();
        EXPECT_EQ(w.states, QList<int>({2}));
    }
    UsbUartCtrl::setPortLister({});
}

// Each package is turned down by initUpgradeModel itself. The lookup counter has to stay at 0,
// which shows that no port was even searched for.
TEST(UartUpgradePty, BadPackagesAreRefusedBeforeTheLinkOpens)
{
    struct Case {
        const char* name;
        std::function<void(Model&)> setup;
        bool r4710;
        const char* log;
    };
    // A missing and an empty file give the same message. In the changed-target case version 9.9
    // differs from the local 1.0, so the target is due for writing, yet ai_model is no partition
    // file of it.
    const QList<Case> cases{
        {"missing file", [](Model& m) { QFile::remove(m.add(0, "1.1", "single", "abc")); }, false,
         "partition file missing or of another size:"},
        {"empty file", [](Model& m) { m.add(0, "1.1", "single", ""); }, false,
         "partition file missing or of another size:"},
        {"two groups",
         [](Model& m) {
             m.add(0, "1.1", "a", "a");
             m.add(1, "1.1", "b", "b");
         },
         false, "firmwareItems size is not 1, size:"},
        {"changed target without partition file", [](Model& m) { m.add(0, "9.9", "ai_model", "x"); }, true,
         "has no partition file"},
        {"four version parts",
         [](Model& m) {
             // Replaces the five versions set by Model with four, one fewer than the R4710
             // controller accepts.
             VnDeviceLocalInfo local;
             local.version = "1/2/3/4";
             m.model->configLocalInfo(local);
         },
         true, "LocalVersion not ok"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::test::LogCapture log;
        std::atomic<int> lookups{0};
        UsbUartCtrl::setPortLister([&] {
            ++lookups;
            return QList<UartPortInfo>{};
        });
        Model m(DeviceType(0x0139), "1.0/2.0/3.0/4.0/5.0", "1.1");
        k.setup(m);
        const VnUsbDevice r = record();
        std::unique_ptr<UartUpgradeController> c;
        if (k.r4710)
            c = std::make_unique<R4710UpgradeController>(nullptr, &r);
        else
            c = std::make_unique<V2SingleUpgradeController>(nullptr, &r);
        Watch w(c.get());
        EXPECT_FALSE(c->initUpgradeModel(m.model.get()));
        // The failure also comes as a status signal, so both the return value and the single state
        // 2 are checked.
        ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }));
        EXPECT_EQ(w.states, QList<int>({2}));
        EXPECT_TRUE(log.contains(QString::fromUtf8(k.log)));
        EXPECT_EQ(lookups.load(), 0);
        // The controller goes first, then the lister, which refers to this round's lookups
        // counter.
        c.reset();
        UsbUartCtrl::setPortLister({});
    }
}

// The files here have a valid name and record but other content than the record's MD5 describes. A
// working device is attached, so a refusal cannot come from a missing port.
TEST(UartUpgradePty, FilesThatAreNotTheRecordsAreRefusedBeforeTheLinkOpens)
{
    Device dev;
    ASSERT_TRUE(dev.ready());
    std::atomic<int> lookups{0};
    const QString port = dev.app;
    // Replaces the lister that Device installed with one that offers the same port and also counts
    // the lookups.
    UsbUartCtrl::setPortLister([&lookups, port] {
        ++lookups;
        return QList<UartPortInfo>{UartPortInfo{port, kVid, kPid, "SN9"}};
    });
    const QByteArray good = pattern(9000, 5);
    QByteArray flipped = good;
    // A single bit differs and the size stays 9000, so only the checksum can notice it.
    flipped[4000] = char(flipped[4000] ^ 0x01);
    QByteArray noise(9000, '\0');
    // The fixed seed gives the same noise in each run.
    std::mt19937 rng(140);
    for (auto& b : noise)
        b = char(rng());
    struct Case {
        const char* name;
        QByteArray file;  // on disk in place of the downloaded one
    };
    // Sizes of 4500 and 1057576 bytes differ from the record; the other three files keep 9000. All
    // five must be refused with the same reason.
    const QList<Case> cases{
        {"half the file", good.left(4500)},
        {"one byte flipped", flipped},
        {"another model's image", pattern(9000, 6)},
        {"random bytes", noise},
        {"1 MiB after it", good + QByteArray(1024 * 1024, '\x33')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Model m(DeviceType(0x0139), "1.0", "1.1");
        // The record is made from the good bytes first. Only then is the file replaced, so the MD5
        // still belongs to good.
        const QString path = m.add(0, "1.1", "single", good);
        {
            // The block closes the file, and so writes it out, before the controller reads it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(k.file);
        }
        const VnUsbDevice r = record();
        V2SingleUpgradeController c(nullptr, &r);
        Watch w(&c);
        QStringList refused;
        QObject::connect(&c, &BaseDeviceUpgradeController::sigImageRefused,
                         [&refused](const QString& why) { refused << why; });
        EXPECT_FALSE(c.initUpgradeModel(m.model.get()));
        EXPECT_TRUE(vn::test::waitUntil([&] { return w.ended(); }));
        EXPECT_EQ(w.states, QList<int>({2}));
        EXPECT_EQ(refused.size(), 1);
        // EXPECT_EQ does not stop the test, so the list is tested for being empty before its first
        // entry is read.
        EXPECT_TRUE(!refused.isEmpty() && refused[0].contains("is not the file of the firmware record"))
            << refused.join('|').toStdString();
        EXPECT_EQ(lookups.load(), 0);
        EXPECT_TRUE(dev.commands().isEmpty());
    }
    // The same device takes the record's file after them.
    Model m(DeviceType(0x0139), "1.0", "1.1");
    m.add(0, "1.1", "single", good);
    const VnUsbDevice r = record();
    V2SingleUpgradeController c(nullptr, &r);
    Watch w(&c);
    ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
    c.startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }, 30000)) << dev.out.constData();
    EXPECT_EQ(w.states.last(), 3);
    ASSERT_TRUE(vn::test::waitUntil([&] { return dev.said("cmd 5"); }));
    EXPECT_EQ(dev.commands().size(), 6);
    // Shows that the counter does count, which gives the zeros of the refused cases their meaning.
    EXPECT_GT(lookups.load(), 0);
    EXPECT_FALSE(dev.out.contains("BAD")) << dev.out.constData();
}

// Archives written by Python's own modules.
QByteArray pythonArchive(const QString& module)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a");
    // Any name but "zip" gives a tar. Both archives hold one member, fw.bin, of 9000 bytes.
    const QString script = module == "zip"
                               ? "import sys,zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1],'w') as z: z.writestr('fw.bin', b'x'*9000)\n"
                               : "import io,sys,tarfile\n"
                                 "with tarfile.open(sys.argv[1],'w') as t:\n"
                                 "  i=tarfile.TarInfo('fw.bin'); i.size=9000\n"
                                 "  t.addfile(i, io.BytesIO(b'x'*9000))\n";
    vn::test::ChildProcess p;
    // A failed start, a wait beyond 30 seconds or a nonzero exit code all give an empty array,
    // which the caller asserts against.
    if (!p.start("/usr/bin/python3", {"-c", script, path}) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Covers the two situations in which no record MD5 can expose a wrong file: offline, and online
// with the MD5 missing. The refusal then has to come from the content alone.
TEST(UartUpgradePty, FilesThatAreNotFirmwareAreRefusedOfflineAndWithoutARecord)
{
    Device dev;
    ASSERT_TRUE(dev.ready());
    std::atomic<int> lookups{0};
    const QString port = dev.app;
    UsbUartCtrl::setPortLister([&lookups, port] {
        ++lookups;
        return QList<UartPortInfo>{UartPortInfo{port, kVid, kPid, "SN9"}};
    });
    const QByteArray zip = pythonArchive("zip"), tar = pythonArchive("tar");
    ASSERT_FALSE(zip.isEmpty());
    ASSERT_FALSE(tar.isEmpty());
    struct Case {
        const char* name;
        QByteArray file;
        const char* why;
    };
    // Two cases put firmware-like bytes behind a foreign header, so the header has to decide. The
    // second HTML case has a byte-order mark, blanks and an upper-case tag in front of it. The
    // archives are real ones made by Python.
    const QList<Case> cases{
        {"an HTML page", "<!DOCTYPE html>\n<html><body>404 Not Found</body></html>\n" + pattern(9000, 5),
         "is an HTML page, not firmware"},
        {"an HTML page after a byte-order mark and blanks", "\xEF\xBB\xBF \r\n<HTML><head></head></HTML>",
         "is an HTML page, not firmware"},
        {"an XML document", "<?xml version=\"1.0\"?><Error>AccessDenied</Error>", "is an XML document, not firmware"},
        {"a ZIP archive", zip, "is a ZIP archive, not firmware"},
        {"a tar archive", tar, "is a tar archive, not firmware"},
        {"a PDF document", "%PDF-1.7\n" + pattern(9000, 5), "is a PDF document, not firmware"},
    };
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "online without a record MD5");
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            Model m(DeviceType(0x0139), "1.0", "1.1");
            const QString path = m.add(0, "1.1", "single", k.file);
            // Without this the online cases would be refused for their MD5 and never reach the
            // content check.
            m.remote.firmwares[0].files[0].md5.clear();
            if (offline) {
                // Offline, the file to send is named by its path; the record is still there but
                // does not choose the file.
                m.model->setOfflineMode(true);
                m.model->addSendFile(path);
            }
            const VnUsbDevice r = record();
            V2SingleUpgradeController c(nullptr, &r);
            Watch w(&c);
            QStringList refused;
            QObject::connect(&c, &BaseDeviceUpgradeController::sigImageRefused,
                             [&refused](const QString& why) { refused << why; });
            EXPECT_FALSE(c.initUpgradeModel(m.model.get()));
            EXPECT_TRUE(vn::test::waitUntil([&] { return w.ended(); }));
            EXPECT_EQ(w.states, QList<int>({2}));
            EXPECT_EQ(refused.size(), 1);
            EXPECT_TRUE(!refused.isEmpty() && refused[0].contains(QString::fromUtf8(k.why)))
                << refused.join('|').toStdString();
            EXPECT_EQ(lookups.load(), 0);
            EXPECT_TRUE(dev.commands().isEmpty());
        }
        // The same device takes a firmware file after them (online its record's MD5 goes to
        // the device at the partition's end).
        Model m(DeviceType(0x0139), "1.0", "1.1");
        // The MD5 stays in the record this time, as nothing here is meant to be refused.
        const QString path = m.add(0, "1.1", "single", pattern(9000, 5));
        if (offline) {
            m.model->setOfflineMode(true);
            m.model->addSendFile(path);
        }
        const VnUsbDevice r = record();
        V2SingleUpgradeController c(nullptr, &r);
        Watch w(&c);
        ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
        c.startUpgradeDevice();
        ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }, 30000)) << dev.out.constData();
        EXPECT_EQ(w.states.last(), 3);
        ASSERT_TRUE(vn::test::waitUntil([&] { return dev.said("cmd 5"); }));
        EXPECT_GT(lookups.load(), 0);
        EXPECT_FALSE(dev.out.contains("BAD")) << dev.out.constData();
        // The second pass shares the device and the counter. Its refused cases expect no lookups
        // and no commands, and an old "cmd 5" left in the output would satisfy the wait at once.
        lookups = 0;
        dev.out.clear();
    }
}

TEST(UartUpgradePty, RemoveTimePrefix)
{
    // Only the full form of eight digits, underscore, six digits and underscore is cut off. A name
    // without it, or with just 2024_ in front, comes back unchanged.
    EXPECT_EQ(R4710UpgradeController::removeTimePrefix("20240607_153012_image_kernel.bin"), "image_kernel.bin");
    EXPECT_EQ(R4710UpgradeController::removeTimePrefix("image.bin"), "image.bin");
    EXPECT_EQ(R4710UpgradeController::removeTimePrefix("2024_image.bin"), "2024_image.bin");
}

TEST(UartUpgradePty, EveryFlashOrLinkFaultEndsInFailure)
{
    // The device checks each partition by its size and MD5 and answers the end of the
    // partition with its verdict; a link gone quiet ends in the stream's time-out.
    struct Case {
        const char* name;
        QStringList options;
    };
    // The image has 9000 bytes, so 8999 is the index of its last byte and 5000 stops the write
    // partway. It travels as five frames, 4 * 2048 + 808, so losing replies from the third falls
    // in the middle.
    const QList<Case> cases{
        {"bit flipped in the last byte", {"--flip", "8999"}},
        {"short write", {"--short", "5000"}},
        {"replies lost from the third data frame", {"--lost", "3"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vn::test::LogCapture log;
        // The clock stands still unless the test moves it. The first two cases therefore cannot
        // end by a timeout, only by the device's verdict.
        vn::ManualClock clock(1'000'000);
        Device dev(k.options);
        ASSERT_TRUE(dev.ready());
        Model m(DeviceType(0x0139), "1.0", "1.1");
        m.add(0, "1.1", "single", pattern(9000, 8));
        const VnUsbDevice r = record();
        V2SingleUpgradeController c(nullptr, &r, clock.clock());
        Watch w(&c);
        ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
        c.startUpgradeDevice();
        // Only the lost-reply case needs time to pass. Its last option is the number of the frame
        // at which the device goes quiet.
        if (k.options.first() == "--lost") {
            ASSERT_TRUE(endsAfterQuiet(dev, clock, w, k.options.last().toInt()));
        }
        ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }, 30000)) << dev.out.constData();
        EXPECT_EQ(w.states.last(), 2);
        EXPECT_FALSE(w.states.contains(3));
        // said() fetches the latest output before it looks, so a late "cmd 5" would still be
        // found.
        EXPECT_FALSE(dev.said("cmd 5"));
    }
}

TEST(UartUpgradePty, LinkLostAtARandomFrameNeverSucceedsAndTheNextRunCompletes)
{
    // Nothing after the lost frame is answered: the run ends without the end of the
    // device, and the next run sends the whole package again.
    std::mt19937 rng(20261228);
    // 9000 bytes make five frames, so 1 to 5 covers each of them, the short last one included.
    const int frame = std::uniform_int_distribution<int>(1, 5)(rng);
    SCOPED_TRACE(frame);
    // The same Model serves both runs, so the second sends exactly the package the first one broke
    // off.
    Model m(DeviceType(0x0139), "1.0", "1.1");
    m.add(0, "1.1", "single", pattern(9000, 9));
    const VnUsbDevice r = record();
    {
        vn::ManualClock clock(1'000'000);
        // This Device has to be gone before the next one is built, because its destructor clears
        // the shared port lister. The enclosing block ensures that.
        Device dev({"--lost", QString::number(frame)});
        ASSERT_TRUE(dev.ready());
        V2SingleUpgradeController c(nullptr, &r, clock.clock());
        Watch w(&c);
        ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
        c.startUpgradeDevice();
        ASSERT_TRUE(endsAfterQuiet(dev, clock, w, frame));
        EXPECT_EQ(w.states.last(), 2);
        EXPECT_FALSE(w.states.contains(3));
        // A device end after a broken transfer would let the device take an incomplete image as
        // finished.
        EXPECT_FALSE(dev.said("cmd 5"));
    }
    // A fresh peer without options, so nothing from the first run is left in its output. The
    // record is looked up again and the controller starts from the first partition.
    Device dev;
    ASSERT_TRUE(dev.ready());
    V2SingleUpgradeController c(nullptr, &r);
    Watch w(&c);
    ASSERT_TRUE(c.initUpgradeModel(m.model.get()));
    c.startUpgradeDevice();
    ASSERT_TRUE(vn::test::waitUntil([&] { return w.ended(); }, 30000)) << dev.out.constData();
    EXPECT_EQ(w.states.last(), 3);
    EXPECT_FALSE(dev.out.contains("BAD")) << dev.out.constData();
}
