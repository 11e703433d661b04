// The upgrade dialog's view model over the real registry: the target lock, the start
// checks, the progress and status reports, and the offline vetting of files and folders.
#include "FirmwareUpgradeVM.h"
#include "RegistryFakes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the upgrade dialog's view model from both sides: tests call its start, reset and inspect
// methods as the dialog would, and feed back reports either by calling its slots or by emitting
// the peers' signals. A start locks a device key, runs its checks and only then reaches the peers,
// whose recorded calls show whether a request got through. In the status numbers 0 is idle, 1
// running, 2 success and 3 failure. The inspect methods stand apart from that state: they read a
// file or folder and return a verdict map without calling the peers.
class FakePeers final : public FirmwareUpgradePeers {
public:
    bool upgradeFirmware(const QString& key) override
    {
        calls << "online " + key;
        return accept;
    }
    bool upgradeFirmwareOffline(const QString& key, const QString& path) override
    {
        calls << "offline " + key + " " + path;
        return accept;
    }
    bool upgradeFirmwareOfflineDir(const QString& key, const QString& path) override
    {
        calls << "dir " + key + " " + path;
        return accept;
    }
    void cancelUpgrade(const QString& key) override { calls << "cancel " + key; }

    QStringList calls;
    bool accept = true;
};

// Peers whose upgrade ends before the start call returns (no firmware record: the
// session fails at once, on the same thread), reporting the given reason first.
class AtOnceFailingPeers final : public FirmwareUpgradePeers {
public:
    // Both signals go out before the return, so the view model handles the failure while its own
    // start call is still on the stack, and is then told the start was accepted.
    bool end(const QString& key)
    {
        if (why >= 0)
            emit upgradeFailed(key, why);
        emit upgradeStatusChanged(key, 3);
        return true;
    }
    bool upgradeFirmware(const QString& key) override { return end(key); }
    bool upgradeFirmwareOffline(const QString& key, const QString&) override { return end(key); }
    bool upgradeFirmwareOfflineDir(const QString& key, const QString&) override { return end(key); }
    void cancelUpgrade(const QString&) override { ++cancels; }
    // A negative value sends the status alone, without a reason signal.
    int why = -1;
    int cancels = 0;
};

// Members initialise in order, so the view model is built last and destroyed before the peers and
// registry it points to. The constructor body runs after that, so the fakes are installed and
// devices added once the view model already exists.
struct Rig {
    Rig() { fx.installAll(*registry); }
    void add(const QString& key, quint32 pid, quint32 battery = 100)
    {
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, 4);
        d.setBatteryLevel(battery);
        registry->addVideoDevice(d);
    }
    RegistryFixture fx;
    VideoDeviceManage* registry = &fx.make();
    FakePeers peers;
    FirmwareUpgradeVM vm{registry, &peers};
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A fatal gtest assertion needs a function returning void, and it leaves only this helper: the
    // calling test goes on after a failed open.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(FirmwareUpgradeVM, BatteryOfAWirelessCameraGatesTheStart)
{
    Rig r;
    r.add("W49", 0x00DD, 49);
    r.add("W50", 0x00DD, 50);
    QSignalSpy dlg(&r.vm, &FirmwareUpgradeVM::sigShowFirmwareUpgradeAbnormalDlg);

    // One percent under the limit: 49 is refused and 50 passes below. An online refusal only
    // raises the warning and leaves the status at 0.
    r.vm.startUpgrade("W49");
    EXPECT_EQ(r.vm.upgradeStatusNum(), 0);
    EXPECT_TRUE(r.peers.calls.isEmpty());
    ASSERT_EQ(dlg.size(), 1);
    EXPECT_EQ(dlg[0][0].toString(), "W49");
    EXPECT_EQ(dlg[0][1].toString(), "FirmwareUpgradeBatteryLow");

    // The same refusal in an offline start fails the dialog.
    r.vm.startOfflineUpgradeFromDir("W49", "/tmp/pkg");
    EXPECT_EQ(r.vm.upgradeStatusNum(), 3);
    EXPECT_TRUE(r.peers.calls.isEmpty());
    EXPECT_EQ(dlg.size(), 2);

    // Takes the status from the failed 3 back to 0, so the accepted start below is seen to set it
    // to 1 itself.
    r.vm.initUpgradeStatus();
    r.vm.startUpgrade("W50");
    EXPECT_EQ(r.peers.calls, QStringList{"online W50"});
    EXPECT_EQ(r.vm.upgradeStatusNum(), 1);
    EXPECT_EQ(r.vm.upgradingDeviceKey(), "W50");
}

TEST(FirmwareUpgradeVM, RefusedStarts)
{
    struct Case {
        QString key;
        bool dir;
        QString path;
        bool serviceAccepts;
        int status;
        bool serviceCalled;
    };
    // The first four rows fail in the view model's own checks and never reach the peers. The fifth
    // passes them and is turned down by the service, which is why it alone has status 3 with a
    // recorded call.
    const Case cases[] = {
        {"ONE", false, "", true, 3, false},              // empty path
        {"MULTI", false, "/tmp/f.bin", true, 3, false},  // a ten-file model given one file
        {"ONE", true, "/tmp/pkg", true, 3, false},       // a one-file model given a folder
        {"GONE", false, "/tmp/f.bin", true, 3, false},   // not in the registry: count 0
        {"ONE", false, "/tmp/f.bin", false, 3, true},    // the service refuses
        {"ONE", false, "/tmp/f.bin", true, 1, true},
        {"MULTI", true, "/tmp/pkg", true, 1, true},
    };
    for (const Case& c : cases) {
        // A fresh rig for each row, since the status, the locked key and the recorded calls would
        // otherwise carry over.
        Rig r;
        r.add("ONE", 0x00E1);
        // A charge of 80 clears the battery limit, so MULTI's refusal can only come from the file
        // count.
        r.add("MULTI", 0x00DD, 80);
        r.peers.accept = c.serviceAccepts;
        if (c.dir)
            r.vm.startOfflineUpgradeFromDir(c.key, c.path);
        else
            r.vm.startOfflineUpgrade(c.key, c.path);
        EXPECT_EQ(r.vm.upgradeStatusNum(), c.status) << c.key.toStdString() << " " << c.path.toStdString();
        EXPECT_EQ(!r.peers.calls.isEmpty(), c.serviceCalled) << c.key.toStdString();
        // The key is locked even when the start is refused, so the failed dialog still knows its
        // device.
        EXPECT_EQ(r.vm.upgradingDeviceKey(), c.key);
    }
}

TEST(FirmwareUpgradeVM, OnlineRefusalKeepsTheStatus)
{
    Rig r;
    r.add("CAM", 0x00E1);
    r.peers.accept = false;
    r.vm.startUpgrade("CAM");
    // Unlike an offline start, which goes to 3 when the service refuses, an online one stays at 0.
    EXPECT_EQ(r.vm.upgradeStatusNum(), 0);
    // A key missing from the registry is stopped before the service, so the list below holds CAM's
    // call alone.
    r.vm.startUpgrade("NONE");
    EXPECT_EQ(r.peers.calls, QStringList{"online CAM"});
}

// Success only from the status report: a progress of 100 ends the transfer, and a
// restart failure after it must still show.
TEST(FirmwareUpgradeVM, ProgressAndStatusTable)
{
    Rig r;
    r.add("CAM", 0x00E1);
    r.add("OTHER", 0x00E1);
    QSignalSpy progress(&r.vm, &FirmwareUpgradeVM::upgradeProgressChanged);
    QSignalSpy status(&r.vm, &FirmwareUpgradeVM::upgradeStatusChanged);

    // Nothing locked: reports are dropped.
    r.vm.onUpgradeProgressChanged("CAM", 10);
    r.vm.onUpgradeStatusChanged("CAM", 2);
    EXPECT_EQ(progress.size(), 0);
    EXPECT_EQ(status.size(), 0);

    r.vm.startUpgrade("CAM");
    ASSERT_EQ(r.vm.upgradeStatusNum(), 1);
    // The same value twice must signal once, as the count of 1 shows.
    r.vm.onUpgradeProgressChanged("CAM", 40);
    r.vm.onUpgradeProgressChanged("CAM", 40);
    EXPECT_EQ(progress.size(), 1);
    // The running upgrade under another key (a re-enumerated device) still moves the bar.
    r.vm.onUpgradeProgressChanged("BOOT", 60);
    EXPECT_EQ(r.vm.upgradeProgress(), 60);
    r.vm.onUpgradeProgressChanged("CAM", 100);
    EXPECT_EQ(r.vm.upgradeProgress(), 100);
    EXPECT_EQ(r.vm.upgradeStatusNum(), 1);
    // The failure still lands because the status was left at 1 when progress hit 100.
    r.vm.onUpgradeStatusChanged("CAM", 3);
    EXPECT_EQ(r.vm.upgradeStatusNum(), 3);

    // After the end, another device's reports do not move this dialog.
    r.vm.onUpgradeStatusChanged("OTHER", 2);
    // The bar stays at 100 after the failure; neither the failure nor a foreign report resets it.
    r.vm.onUpgradeProgressChanged("OTHER", 5);
    EXPECT_EQ(r.vm.upgradeStatusNum(), 3);
    EXPECT_EQ(r.vm.upgradeProgress(), 100);

    // A failure outside an upgrade is ignored; success is taken in any status and resets the bar.
    r.vm.onUpgradeStatusChanged("CAM", 2);
    EXPECT_EQ(r.vm.upgradeStatusNum(), 2);
    EXPECT_EQ(r.vm.upgradeProgress(), 0);
    r.vm.onUpgradeStatusChanged("CAM", 3);
    EXPECT_EQ(r.vm.upgradeStatusNum(), 2);
}

TEST(FirmwareUpgradeVM, DeviceArrivalFailsOnlyARunningUpgrade)
{
    Rig r;
    r.add("CAM", 0x00E1);
    // This signal carries no key, so the running status alone decides whether it counts: at 0 it
    // is ignored, at 1 it becomes 3. Emitting it from the peers also exercises the connection made
    // by the view model.
    emit r.peers.failedUpgradeDuringUpgrade();
    EXPECT_EQ(r.vm.upgradeStatusNum(), 0);
    r.vm.startUpgrade("CAM");
    emit r.peers.failedUpgradeDuringUpgrade();
    EXPECT_EQ(r.vm.upgradeStatusNum(), 3);
}

TEST(FirmwareUpgradeVM, ResetsAndCancel)
{
    Rig r;
    r.add("CAM", 0x00E1);
    // A close with nothing running sends no cancel.
    r.vm.setUpgradeDevice("CAM");
    // The status is still 0 here, so cancelling only releases the key that setUpgradeDevice
    // locked.
    r.vm.cancelUpgrade();
    EXPECT_TRUE(r.peers.calls.isEmpty());
    EXPECT_EQ(r.vm.upgradingDeviceKey(), "");

    r.vm.startUpgrade("CAM");
    r.vm.onUpgradeProgressChanged("CAM", 30);
    // Resets the status but not the bar, which keeps its 30. It also stops the dialog from taking
    // CAM's reports: the success below is dropped, although success for a locked device is
    // accepted in any status.
    r.vm.initUpgradeStatus();
    EXPECT_EQ(r.vm.upgradeStatusNum(), 0);
    EXPECT_EQ(r.vm.upgradeProgress(), 30);
    r.vm.onUpgradeStatusChanged("CAM", 2);
    EXPECT_EQ(r.vm.upgradeStatusNum(), 0);

    r.vm.startUpgrade("CAM");
    // Now the status is 1, so the cancel reaches the service, and the bar and key are cleared as
    // well.
    r.vm.cancelUpgrade();
    EXPECT_EQ(r.peers.calls, (QStringList{"online CAM", "online CAM", "cancel CAM"}));
    EXPECT_EQ(r.vm.upgradeProgress(), 0);
    EXPECT_EQ(r.vm.upgradingDeviceKey(), "");
}

TEST(FirmwareUpgradeVM, FileVerdicts)
{
    Rig r;
    r.add("CAM", 0x00E1);
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray bytes;
        QString key;
        QString level;
        QString pidText;
        bool weak;
        bool blocking;
    };
    // The vendor id 328F and product id 00E1 as big-endian bytes. The length must be given,
    // because the third byte is zero and would otherwise end the array after two bytes.
    const QByteArray confirmed("\x32\x8F\x00\xE1", 4);
    // The product id comes from the file name, and the bytes only settle how strong the evidence
    // is: the same name is weak with "nothing" inside and strong with the id pair. Another model's
    // id blocks only when the camera is known, so 0116 blocks for CAM but not for NOKEY, while an
    // unsupported id blocks either way. A name holding the pair twice stays weak even with
    // matching bytes.
    const Case cases[] = {
        {"firmware.bin", "x", "CAM", "unknown", "", true, false},
        {"fw_328F_00E1.bin", confirmed, "CAM", "ok", "0X00E1", false, false},
        {"fw_328F_00E1.bin", "nothing", "CAM", "ok", "0X00E1", true, false},
        {"fw_328F_0116_x.bin", "x", "CAM", "modelChange", "0X0116", true, true},
        {"fw_328F_0116_y.bin", "x", "NOKEY", "ok", "0X0116", true, false},
        {"fw_328F_ABCD.bin", "x", "NOKEY", "unsupported", "0XABCD", true, true},
        {"a_328F_00E1_328F_00E1.bin", confirmed, "CAM", "ok", "0X00E1", true, false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        // Rows that share a name overwrite the earlier file, since opening write-only truncates
        // it.
        writeFile(path, c.bytes);
        const QVariantMap v = r.vm.inspectOfflineFirmware(c.key, path);
        EXPECT_EQ(v.value("level").toString(), c.level) << c.name.toStdString();
        EXPECT_EQ(v.value("pidText").toString(), c.pidText) << c.name.toStdString();
        EXPECT_EQ(v.value("weakEvidence").toBool(), c.weak) << c.name.toStdString();
        EXPECT_EQ(v.value("blocking").toBool(), c.blocking) << c.name.toStdString();
        // The count belongs to folder verdicts; its key must be absent here, not zero.
        EXPECT_FALSE(v.contains("fileCount"));
    }
}

TEST(FirmwareUpgradeVM, FolderVerdicts)
{
    Rig r;
    r.add("CAM", 0x00DD, 90);
    struct Case {
        QList<QPair<QString, QByteArray>> files;
        QString level;
        QString pidText;
        int fileCount;
        bool blocking;
    };
    // Counts to 2 + 1 + 0 = 3 files; the last group has no list and must add nothing rather than
    // spoil the count.
    const QByteArray lists = R"("firmwares":[{"list":[1,2]},{"list":[3]},{}])";
    // The id is trimmed and read as hex with or without a prefix, so "beef" becomes 0XBEEF. Zero,
    // non-hex text and "10000", which is past 16 bits, give unknown, yet the files are still
    // counted. Two JSON files also give unknown, although either alone names the camera's own id.
    // Unknown never blocks in these rows.
    const Case cases[] = {
        {{{"a.json", "{" + lists + R"(,"device":{"pid":" 0X00DD "}})"}}, "ok", "0X00DD", 3, false},
        {{{"a.json", "{" + lists + R"(,"device":{"pid":"0x0116"}})"}}, "modelChange", "0X0116", 3, true},
        {{{"a.json", "{" + lists + R"(,"device":{"pid":"beef"}})"}}, "unsupported", "0XBEEF", 3, true},
        {{{"a.json", "{" + lists + R"(,"device":{"pid":"10000"}})"}}, "unknown", "", 3, false},
        {{{"a.json", "{" + lists + R"(,"device":{"pid":"0"}})"}}, "unknown", "", 3, false},
        {{{"a.json", "{" + lists + R"(,"device":{"pid":"zz"}})"}}, "unknown", "", 3, false},
        {{{"a.json", "{" + lists + "}"}}, "unknown", "", 3, false},
        {{{"a.json", "[1,2]"}}, "unknown", "", 0, false},
        {{{"a.json", "{broken"}}, "unknown", "", 0, false},
        {{{"a.json", R"({"device":{"pid":"00DD"}})"}, {"b.json", R"({"device":{"pid":"00DD"}})"}},
         "unknown",
         "",
         0,
         false},
        {{{"fw.bin", "x"}}, "unknown", "", 0, false},
    };
    for (const Case& c : cases) {
        // Each row needs an empty folder, because a JSON file left from the row before would turn
        // the verdict into unknown.
        QTemporaryDir dir;
        for (const auto& f : c.files)
            writeFile(dir.filePath(f.first), f.second);
        const QVariantMap v = r.vm.inspectOfflineFirmwareDir("CAM", dir.path());
        const std::string what = c.files.first().second.toStdString();
        EXPECT_EQ(v.value("level").toString(), c.level) << what;
        EXPECT_EQ(v.value("pidText").toString(), c.pidText) << what;
        EXPECT_EQ(v.value("fileCount").toInt(), c.fileCount) << what;
        EXPECT_EQ(v.value("blocking").toBool(), c.blocking) << what;
        EXPECT_FALSE(v.value("weakEvidence").toBool());
    }
    // A folder that does not exist gives the same answer as one without a package, not an error.
    const QVariantMap missing = r.vm.inspectOfflineFirmwareDir("CAM", "/nonexistent/fw-dir");
    EXPECT_EQ(missing.value("level").toString(), "unknown");
    EXPECT_EQ(missing.value("fileCount").toInt(), 0);
}

TEST(FirmwareUpgradeVM, FileCountByModel)
{
    Rig r;
    r.add("ONE", 0x00E1);
    r.add("TEN", 0x00DD);
    r.add("NONE", 0x0117);
    EXPECT_EQ(r.vm.offlineUpgradeFileCount("ONE"), 1);
    EXPECT_EQ(r.vm.offlineUpgradeFileCount("TEN"), 10);
    // A registered model can also answer 0, so 0 does not prove that the device is gone.
    EXPECT_EQ(r.vm.offlineUpgradeFileCount("NONE"), 0);
    EXPECT_EQ(r.vm.offlineUpgradeFileCount(""), 0);
    EXPECT_EQ(r.vm.offlineUpgradeFileCount("GONE"), 0);
}

// A session that ends inside the start call still ends the dialog, with its reason; the
// reason goes with the reset.
TEST(FirmwareUpgradeVM, AnUpgradeEndingWhileHandedOverShowsItsEnd)
{
    struct Case {
        const char* what;
        int why;
        const char* key;
        std::function<void(FirmwareUpgradeVM&)> start;
    };
    // Pairs each reason code with its text key, spread over the three kinds of start. The folder
    // row uses PKG because CAM is a one-file model, whose folder start would be refused before
    // reaching the peers.
    const QList<Case> cases{
        {"online, no package", 1, "FirmwareUpgradeNoPackage", [](FirmwareUpgradeVM& vm) { vm.startUpgrade("CAM"); }},
        {"offline file, flasher", 3, "FirmwareUpgradeFlasherFailed",
         [](FirmwareUpgradeVM& vm) { vm.startOfflineUpgrade("CAM", "/tmp/fw.img"); }},
        {"folder, disconnected", 2, "FirmwareUpgradeDisconnected",
         [](FirmwareUpgradeVM& vm) { vm.startOfflineUpgradeFromDir("PKG", "/tmp/pkg"); }},
        {"online, timed out", 4, "FirmwareUpgradeTimedOut", [](FirmwareUpgradeVM& vm) { vm.startUpgrade("CAM"); }},
        {"offline file, not firmware for the camera", 5, "FirmwareUpgradeNotFirmware",
         [](FirmwareUpgradeVM& vm) { vm.startOfflineUpgrade("CAM", "/tmp/fw.img"); }},
        {"online, no reason", -1, "", [](FirmwareUpgradeVM& vm) { vm.startUpgrade("CAM"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryFixture fx;
        VideoDeviceManage* registry = &fx.make();
        fx.installAll(*registry);
        registry->addVideoDevice(makeDevice("CAM", 0x00E1, 1, 1, 4));
        registry->addVideoDevice(makeDevice("PKG", 0x0116, 1, 1, 5));
        AtOnceFailingPeers peers;
        peers.why = c.why;
        FirmwareUpgradeVM vm(registry, &peers);
        QSignalSpy reason(&vm, &FirmwareUpgradeVM::upgradeFailureKeyChanged);
        c.start(vm);
        // The peers returned true after reporting the failure, so setting the status to running
        // once the call returns would overwrite the 3 and leave the dialog waiting for an end that
        // has already come.
        EXPECT_EQ(vm.upgradeStatusNum(), 3);
        EXPECT_EQ(vm.upgradeFailureKey(), QString::fromLatin1(c.key));
        vm.cancelUpgrade();
        EXPECT_EQ(vm.upgradeStatusNum(), 0);
        EXPECT_EQ(vm.upgradeFailureKey(), "");
        // The session was already over, so closing the dialog must not send a cancel.
        EXPECT_EQ(peers.cancels, 0);
        // Two signals when there is a reason, one as it is set and one as the reset clears it.
        // Without a reason the key stays empty throughout and nothing is signalled.
        EXPECT_EQ(reason.size(), c.why >= 0 ? 2 : 0);
    }
    // A reason for another device, or with nothing running, is not this dialog's.
    Rig r;
    r.add("CAM", 0x00E1);
    r.vm.startUpgrade("CAM");
    // Ends the upgrade with success first, so the reason that follows has the right key but no
    // running upgrade to belong to.
    r.vm.onUpgradeStatusChanged("CAM", 2);
    emit r.peers.upgradeFailed("CAM", 1);
    EXPECT_EQ(r.vm.upgradeFailureKey(), "");
}
