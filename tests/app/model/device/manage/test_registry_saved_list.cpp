#include "RegistryFakes.h"
#include "VnTestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Pair = std::pair<QString, quint32>;

// Member names and each entry's deviceKey/connectedType, read by Python's json module.
QString pyRead(const QString& path)
{
    QProcess p;
    p.start("python3",
            {"-c",
             "import json,sys\n"
             "d=json.load(open(sys.argv[1]))\n"
             "print(';'.join(k+'='+str(v['deviceKey'])+','+str(v['connectedType']) for k,v in sorted(d.items())))",
             path});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(RegistrySavedList, ThreeRequestsGiveOneWrite)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("K1", 0x012D, 1, 0));  // requests a save
    f.advance(100);
    r.saveWiressDeviceListToJson(r.savedListPath());
    f.advance(100);
    r.saveWiressDeviceListToJson(r.savedListPath());
    f.advance(499);
    EXPECT_FALSE(QFileInfo::exists(f.savedPath()));
    f.advance(1);
    ASSERT_TRUE(QFileInfo::exists(f.savedPath()));
    EXPECT_EQ(pyRead(f.savedPath()), "K1=K1,1");
    QFile::remove(f.savedPath());
    f.advance(2000);
    EXPECT_FALSE(QFileInfo::exists(f.savedPath()));  // no second write
}

TEST(RegistrySavedList, FlushWritesPendingSaveOnly)
{
    RegistryFixture f;
    auto& r = f.make();
    r.flushPendingSave();
    EXPECT_FALSE(QFileInfo::exists(f.savedPath()));
    r.addVideoDevice(makeDevice("K1", 0x012D, 2, 0));
    f.advance(200);
    r.flushPendingSave();
    ASSERT_TRUE(QFileInfo::exists(f.savedPath()));
    QFile::remove(f.savedPath());
    f.advance(1000);
    EXPECT_FALSE(QFileInfo::exists(f.savedPath()));
}

// A quit right after a change, before the event loop has run again, still writes it.
TEST(RegistrySavedList, FlushRightAfterARequestWritesIt)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("K1", 0x012D, 1, 0));  // requests a save
    r.flushPendingSave();
    ASSERT_TRUE(QFileInfo::exists(f.savedPath()));
    EXPECT_EQ(pyRead(f.savedPath()), "K1=K1,1");
}

TEST(RegistrySavedList, OnlyConfiguredRecordsAreWritten)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("T0", 0x012D, 0, 0));
    r.addVideoDevice(makeDevice("T1", 0x012D, 1, 0));
    r.addVideoDevice(makeDevice("T2", 0x00DD, 2, 0));
    f.advance(0);
    r.flushPendingSave();
    EXPECT_EQ(pyRead(f.savedPath()), "T1=T1,1;T2=T2,2");
}

TEST(RegistrySavedList, KeyRepair)
{
    struct Case {
        const char* key;
        int realPid;
        QString expected;
    } cases[] = {{"301_12943_", 165, "301_12943_165"},
                 {"301_12943", 165, "301_12943_165"},
                 {"301_12943_", 0, "301_12943_"},
                 {"301_70000_", 165, "301_70000_"},
                 {"x_12943_", 165, "x_12943_"}};
    for (const auto& c : cases) {
        RegistryFixture f;
        auto& r = f.make();
        QJsonObject entry{{"deviceKey", c.key},
                          {"deviceSn", ""},
                          {"realProductId", c.realPid},
                          {"deviceType", 301},
                          {"connectedType", 1}};
        EXPECT_EQ(r.loadDeviceInfo(entry).deviceKey(), c.expected) << c.key;
    }
}

TEST(RegistrySavedList, ArrayFileLoadsNothing)
{
    vn::test::LogCapture logs;
    RegistryFixture f("[1, 2]");
    auto& r = f.make();
    EXPECT_TRUE(r.getAllVideoDevices().isEmpty());
    EXPECT_EQ(logs.count("Failed to load or parse JSON document.", QtWarningMsg), 1);
}

TEST(RegistrySavedList, LoadStartsDisconnectedAndKeepsUnknownModels)
{
    RegistryFixture f(R"({
      "301_12943_A": {"deviceKey": "301_12943_A", "deviceType": 301, "productId": 301, "connectedType": 1,
                      "customDeviceName": "desk"},
      "2748_12943_Z": {"deviceKey": "2748_12943_Z", "deviceType": 2748, "connectedType": 1, "note": "kept"}
    })");
    auto& r = f.make();
    auto all = r.getAllVideoDevices();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].deviceKey(), "301_12943_A");
    EXPECT_EQ(all[0].connectedSta(), CONNECTED_STA_INITIAL);
    EXPECT_FALSE(all[0].isUsbInserted());
    r.updateCustomDeviceName("301_12943_A", "desk 2");  // requests a save
    f.advance(500);
    EXPECT_EQ(pyRead(f.savedPath()), "2748_12943_Z=2748_12943_Z,1;301_12943_A=301_12943_A,1");
    QProcess p;
    p.start("python3", {"-c",
                        "import json,sys; d=json.load(open(sys.argv[1])); "
                        "print(d['2748_12943_Z']['note'], d['301_12943_A']['customDeviceName'])",
                        f.savedPath()});
    p.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "kept desk 2");
}

TEST(RegistrySavedList, SavedWifiCameraState)
{
    const QByteArray file = R"({"221_12943_S1": {"deviceKey": "221_12943_S1", "deviceType": 221, "productId": 221,
                                 "connectedType": 2, "productName": "CAM-1", "deviceSn": "S1"}})";
    struct Case {
        std::optional<int> state;
        int sta;
        bool saved;
        QString call;
        int scans;
    } cases[] = {{6, 1, true, "", 1}, {3, 0, true, "connect 2147483653", 1}, {std::nullopt, 0, false, "", 2}};
    for (const auto& c : cases) {
        RegistryFixture f(file);
        auto link = std::make_shared<FakeNetLink>(f.log);
        if (c.state) {
            link->cameras = {{"model", "CAM-1", 0x80000005u}};
            link->states.insert(0x80000005u, *c.state);
        }
        VideoDeviceManage r(VideoDeviceManage::Options{f.dir.path(), f.clock.clock(), link, nullptr, {}});
        auto d = r.findVideoDeviceByKey("221_12943_S1");
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(int(d->connectedSta()), c.sta);
        EXPECT_EQ(d->isSaved(), c.saved);
        EXPECT_EQ(d->deviceName(), "CAM-1");  // a Wi-Fi-capable model is named by its product name
        if (!c.call.isEmpty()) {
            EXPECT_TRUE(f.log->calls.contains(c.call)) << f.log->calls.join(",").toStdString();
        }
        EXPECT_EQ(f.log->calls.count("scan"), c.scans);  // start-up scan, plus one when the camera is not seen
    }
}

// The user's pick of the controlled camera is marked on its entry only; after a restart it
// is taken once its camera connects, over the automatic choice of a camera that came first,
// and then the ordinary rule holds again (a camera that comes back does not take control).
TEST(RegistrySavedList, ChosenControlledDeviceIsTakenAgainAfterARestart)
{
    const auto chosenEntries = [](const QString& path) {
        QProcess p;
        p.start("python3", {"-c",
                            "import json,sys; d=json.load(open(sys.argv[1])); "
                            "print(','.join(sorted(k for k,v in d.items() if v.get('controlled') is True)))",
                            path});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    QByteArray saved;
    {
        RegistryFixture f;
        auto& r = f.make();
        r.addVideoDevice(makeDevice("P", 0x012D, 1, 1, 1));
        r.addVideoDevice(makeDevice("Q", 0x012D, 1, 1, 2));
        f.advance(500);
        ASSERT_EQ(r.controlledDeviceKey(), "P");
        r.flushPendingSave();
        EXPECT_EQ(chosenEntries(f.savedPath()), "");  // an automatic choice is not kept
        r.chooseControlledDevice({"Q", 2});
        f.advance(600);
        EXPECT_EQ(r.controlledDevice(), Pair("Q", 2));
        ASSERT_TRUE(QFileInfo::exists(f.savedPath()));
        EXPECT_EQ(chosenEntries(f.savedPath()), "Q");
        QFile file(f.savedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    }
    RegistryFixture f(saved);
    auto& r = f.make();
    EXPECT_EQ(r.chosenControlledDeviceKey(), "Q");
    QSignalSpy changed(&r, &VideoDeviceManage::controlledDeviceChanged);
    f.advance(600);
    r.addVideoDevice(makeDevice("P", 0x012D, 1, 1, 3));
    f.advance(600);
    EXPECT_EQ(r.controlledDeviceKey(), "P");  // the chosen camera is not there yet
    r.addVideoDevice(makeDevice("Q", 0x012D, 1, 1, 4));
    r.addVideoDevice(makeDevice("R", 0x012D, 1, 1, 5));  // a later arrival within the debounce
    f.advance(600);
    EXPECT_EQ(r.controlledDevice(), Pair("Q", 4));
    // Q leaves and comes back: P took over and keeps control.
    r.updateDeviceConnectedSta("Q", CONNECTED_STA_INITIAL);
    r.addVideoDevice(makeDevice("P", 0x012D, 1, 1, 3));
    f.advance(600);
    EXPECT_EQ(r.controlledDeviceKey(), "P");
    r.addVideoDevice(makeDevice("Q", 0x012D, 1, 1, 6));
    f.advance(600);
    EXPECT_EQ(r.controlledDeviceKey(), "P");
    ASSERT_FALSE(changed.isEmpty());
    r.flushPendingSave();
    EXPECT_EQ(chosenEntries(f.savedPath()), "Q");  // the pick stays until the user picks another
}

// The saved list names the chosen camera first, so it is the placeholder choice until the
// cameras arrive; a start slow enough for that placeholder to be applied before any camera
// connects still gives control to the chosen camera once it connects.
TEST(RegistrySavedList, ChosenCameraFirstInTheListIsTakenAfterASlowStart)
{
    QByteArray saved;
    {
        RegistryFixture f;
        auto& r = f.make();
        r.addVideoDevice(makeDevice("Q", 0x012D, 1, 1, 1));
        r.addVideoDevice(makeDevice("P", 0x012D, 1, 1, 2));
        f.advance(600);
        ASSERT_EQ(r.controlledDeviceKey(), "Q");
        r.chooseControlledDevice({"P", 2});
        f.advance(600);
        ASSERT_EQ(r.controlledDevice(), Pair("P", 2));
        r.flushPendingSave();
        QFile file(f.savedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    }
    RegistryFixture f(saved);
    auto& r = f.make();
    ASSERT_EQ(r.chosenControlledDeviceKey(), "P");
    f.advance(600);  // no camera yet when the placeholder choice is applied
    r.addVideoDevice(makeDevice("Q", 0x012D, 1, 1, 1));
    f.advance(600);
    EXPECT_EQ(r.controlledDeviceKey(), "Q");
    r.addVideoDevice(makeDevice("P", 0x012D, 1, 1, 2));
    f.advance(600);
    EXPECT_EQ(r.controlledDevice(), Pair("P", 2));
}
