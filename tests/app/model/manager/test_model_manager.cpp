// The model manager's files (checked with Python's json module), its device list, device
// types, version flags and remote receivers, against recorded neighbours.

#include "FakeModelManagerServices.h"
#include "VnModelManager.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<FakeModelManagerServices> fake = std::make_shared<FakeModelManagerServices>();

    Fixture()
    {
        fake->config = dir.path() + "/config/";
        fake->movies = dir.path() + "/Movies/app/";
        QDir().mkpath(fake->movies);
    }
    QString file(const QString& name) const { return dir.path() + "/config/" + name; }
    void write(const QString& name, const QByteArray& text) const
    {
        QDir().mkpath(dir.path() + "/config");
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::unique_ptr<VnModelManager> make() const { return std::make_unique<VnModelManager>(fake); }
};

// Evaluates a Python expression over the JSON file `path` bound to `d`.
QString py(const QString& path, const QString& expr)
{
    QProcess p;
    p.start("python3", {"-c", "import json,sys\nd=json.load(open(sys.argv[1]))\nprint(" + expr + ")", path});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
}

}  // namespace

TEST(ModelManagerFiles, FirstStartWithoutSettingsFile)
{
    Fixture f;
    vn::test::LogCapture log;
    auto m = f.make();
    EXPECT_TRUE(log.contains("Failed to load or parse JSON document."));
    EXPECT_EQ(m->agreeFlag(), "");
    EXPECT_EQ(m->outputCapabilIndex(), 3);
    EXPECT_EQ(m->outputModeIndex(), 0);
    EXPECT_EQ(m->outputChannelIndex(), 0);
    EXPECT_EQ(m->outputRateIndex(), 0);
    EXPECT_EQ(m->outputFormIndex(), 0);
    EXPECT_EQ(m->recordSegmentIndex(), 3);
    EXPECT_EQ(m->outputPath(), f.fake->movies);
    EXPECT_DOUBLE_EQ(m->getScaleValue("any"), 1.0);
    EXPECT_FALSE(m->getHorizontalFlip("any"));
    EXPECT_EQ(int(m->getRotateValue("any")), 0);
    EXPECT_TRUE(m->scenesMap().isEmpty());
}

TEST(ModelManagerFiles, FirstViewValueWritesOnlyTestFlagAndDevicesMap)
{
    Fixture f;
    {
        auto m = f.make();
        m->updateScaleValue("199_13199_A", 2.5);
        const QString path = f.file("settingViewConfig.json");
        EXPECT_EQ(py(path, "sorted(d.keys())"), "['devicesMap', 'testFlag']");
        EXPECT_EQ(py(path, "d['testFlag'] is True"), "True");
        EXPECT_EQ(py(path, "d['devicesMap']['199_13199_A']['scalingFactor']"), "2.5");
        EXPECT_EQ(py(path, "d['devicesMap']['199_13199_A']['horizontalFlip']"), "False");
        m->updateHorizontalFlip("199_13199_A", true);
        m->updateRotateValue("other", static_cast<RotationType>(2));
        EXPECT_EQ(py(path, "sorted(d['devicesMap'].keys())"), "['199_13199_A', 'other']");
    }
    auto again = f.make();
    EXPECT_DOUBLE_EQ(again->getScaleValue("199_13199_A"), 2.5);
    EXPECT_TRUE(again->getHorizontalFlip("199_13199_A"));
    EXPECT_EQ(int(again->getRotateValue("other")), 2);
    EXPECT_EQ(again->outputCapabilIndex(), 3);  // no index key was written yet
}

TEST(ModelManagerFiles, SettingsKeysReadAsDecimalText)
{
    struct Case {
        const char* json;
        int capabil, mode, form;
        bool movies;
    };
    Fixture f0;
    const QString existingDir = f0.dir.path();
    const QString existingFile = f0.dir.path() + "/plain.txt";
    QFile(existingFile).open(QIODevice::WriteOnly);
    const Case cases[] = {
        {R"({"outputCapabilIndex":"5","outputModeIndex":1,"outputFormIndex":"x"})", 5, 0, 0, true},
        {R"({"outputModeIndex":"1","outputFormIndex":"2","outputPath":"@DIR@"})", 3, 1, 2, false},
        {R"({"outputPath":"@FILE@"})", 3, 0, 0, true},
        {R"([1,2])", 3, 0, 0, true},
        {R"(not json)", 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        QByteArray json(c.json);
        json.replace("@DIR@", existingDir.toUtf8()).replace("@FILE@", existingFile.toUtf8());
        f.write("settingViewConfig.json", json);
        auto m = f.make();
        SCOPED_TRACE(c.json);
        EXPECT_EQ(m->outputCapabilIndex(), c.capabil);
        EXPECT_EQ(m->outputModeIndex(), c.mode);
        EXPECT_EQ(m->outputFormIndex(), c.form);
        EXPECT_EQ(m->outputPath(), c.movies ? f.fake->movies : existingDir);
    }
}

TEST(ModelManagerFiles, SaveKeepsOtherKeysAndDropsInvalidDeviceEntries)
{
    Fixture f;
    f.write("settingViewConfig.json",
            R"({"isAgree":"agree","extra":7,"devicesMap":{"bad":"text","good":{"scalingFactor":3}}})");
    vn::test::LogCapture log;
    auto m = f.make();
    EXPECT_TRUE(log.contains("[SceneConfig] Invalid device entry: \"bad\""));
    EXPECT_EQ(m->agreeFlag(), "agree");
    EXPECT_DOUBLE_EQ(m->getScaleValue("good"), 3.0);
    QSignalSpy path(m.get(), &VnModelManager::sigUpdateRecordPath);
    m->updateForm(2);
    m->updatePath("/x.invalid");
    EXPECT_EQ(path.count(), 1);
    const QString p = f.file("settingViewConfig.json");
    EXPECT_EQ(py(p, "repr(d['outputFormIndex'])"), "'2'");
    EXPECT_EQ(py(p, "d['outputPath']"), "/x.invalid");
    EXPECT_EQ(py(p, "repr((d['extra'], d['isAgree']))"), "(7, 'agree')");
    EXPECT_EQ(py(p, "sorted(d['devicesMap'].keys())"), "['good']");
    m->updateRecordTime(1, 30);  // kept in memory only
    EXPECT_EQ(m->recordSegmentIndex(), 1);
    EXPECT_EQ(py(p, "'recordSegmentIndex' in d or 'recordTime' in d"), "False");
}

TEST(ModelManagerFiles, ViewValuesInSceneModeStoreNothing)
{
    Fixture f;
    auto m = f.make();
    bool scene = true;
    m->setSceneModeSource([&scene] { return scene; });
    m->updateHorizontalFlip("k", true);
    m->updateScaleValue("k", 2.0);
    m->updateCapabil(7);
    EXPECT_FALSE(QFile::exists(f.file("settingViewConfig.json")));
    EXPECT_FALSE(m->getHorizontalFlip("k"));
    EXPECT_EQ(m->outputCapabilIndex(), 3);
    scene = false;
    m->updateCapabil(7);
    EXPECT_EQ(py(f.file("settingViewConfig.json"), "d['outputCapabilIndex']"), "7");
}

// Image parameters the user set are kept under the device's entry of "devicesMap", beside its
// view values, in the layout of the view records (read with Python's json module), and read
// back by the next start; in scene mode nothing is stored.
TEST(ModelManagerFiles, UserImageParametersAreKeptWithTheViewValues)
{
    Fixture f;
    const QString path = f.file("settingViewConfig.json");
    {
        auto m = f.make();
        m->updateScaleValue("278_12943_B", 1.5);
        m->updateUvcParam("278_12943_B", FilterParamKey::Brightness, 40, false);
        m->updateUvcParam("278_12943_B", FilterParamKey::Brightness, 201, false);  // the last one counts
        m->updateUvcParam("278_12943_B", FilterParamKey::WhiteBalance, 4600, true);
        m->updateUvcParam("", FilterParamKey::Contrast, 9, false);
        EXPECT_EQ(py(path, "sorted(d['devicesMap'].keys())"), "['278_12943_B']");
        EXPECT_EQ(py(path, "d['devicesMap']['278_12943_B']['scalingFactor']"), "1.5");
        EXPECT_EQ(py(path, "sorted((k, v['key'], v['UvcParameter']['val'], v['UvcParameter']['flags']) "
                           "for k, v in d['devicesMap']['278_12943_B']['uvcParamsMap'].items())"),
                  "[('Brightness', 'Brightness', 201, 2), ('WhiteBalance', 'WhiteBalance', 4600, 1)]");
        bool scene = true;
        m->setSceneModeSource([&scene] { return scene; });
        m->updateUvcParam("278_12943_B", FilterParamKey::Brightness, 7, false);
        EXPECT_EQ(py(path, "d['devicesMap']['278_12943_B']['uvcParamsMap']['Brightness']['UvcParameter']['val']"),
                  "201");
    }
    auto again = f.make();
    EXPECT_EQ(again->viewDeviceKeys(), QStringList{"278_12943_B"});
    const auto params = again->getUvcParamsMap("278_12943_B");
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params.value(FilterParamKey::Brightness).getVal(), 201);
    EXPECT_FALSE(params.value(FilterParamKey::Brightness).getIsAutoByFlags());
    EXPECT_EQ(params.value(FilterParamKey::WhiteBalance).getVal(), 4600);
    EXPECT_TRUE(params.value(FilterParamKey::WhiteBalance).getIsAutoByFlags());
    EXPECT_DOUBLE_EQ(again->getScaleValue("278_12943_B"), 1.5);
    EXPECT_TRUE(again->getUvcParamsMap("other").isEmpty());
}

TEST(ModelManagerFiles, SceneFilesLocksTypesAndIndex)
{
    Fixture f;
    f.write("scene_1.json", R"({"sceneName":"Desk","order":1,"lock_1":true,"lock_2":true,"lock_3":true,"lock_4":true,
        "deviceList":[{"order":2,"serialNumber":"199_1234_X","realProductId":0,"index":"7"},
                      {"order":4,"serialNumber":"199_1234_Y","realProductId":198,"index":5},
                      {"order":9,"serialNumber":"7_1_Z","realProductId":300},
                      "not an object"]})");
    f.write("scene_3.json", R"({"sceneName":"Talk","order":3,"deviceList":[]})");
    f.write("scene_4.json", "");
    auto m = f.make();
    const auto scenes = m->scenesMap();
    EXPECT_EQ(scenes.keys(), (QList<int>{1, 3}));
    const VnDeviceScene s = scenes.value(1);
    EXPECT_EQ(s.sceneName, "Desk");
    EXPECT_EQ(s.slotLocks, (QMap<int, bool>{{1, false}, {2, true}, {3, false}, {4, true}}));
    ASSERT_EQ(s.deviceList.size(), 4);
    EXPECT_EQ(quint32(s.deviceList[0].deviceType), 199u);
    EXPECT_EQ(quint32(s.deviceList[1].deviceType), 198u);
    EXPECT_EQ(quint32(s.deviceList[2].deviceType), 0xFFFFu);
    EXPECT_EQ(s.deviceList[0].index, 7);  // written as text, read back
    EXPECT_EQ(s.deviceList[1].index, 5);
    EXPECT_FALSE(s.deviceList[0].isPresent);

    // Written back: the index as text, lock flags for the numbers held.
    m->updateSceneLockStatus(1, 2, false);  // saves through sigSaveDataToFile
    const QString p = f.file("scene_1.json");
    EXPECT_EQ(py(p, "repr(d['deviceList'][0]['index'])"), "'7'");
    EXPECT_EQ(py(p, "[d['lock_%d' % i] for i in range(1, 5)]"), "[False, False, False, True]");
    EXPECT_EQ(py(f.file("scene_2.json"), "d"), "{}");
    EXPECT_EQ(py(p, "repr((d['deviceList'][3]['serialNumber'], d['deviceList'][3]['status']))"), "('', '')");
    auto again = f.make();
    EXPECT_EQ(again->scenesMap().value(1).deviceList.size(), 4);
    EXPECT_EQ(again->scenesMap().value(1).deviceList[0].index, 7);
}

TEST(ModelManagerDevices, FiveDevicesGiveFiveSettingsFourInTheMap)
{
    Fixture f;
    auto m = f.make();
    QSignalSpy listed(m.get(), &VnModelManager::sigDeviceSettingListChanged);
    for (quint32 i = 0; i < 5; ++i)
        f.fake->usb.append(usbDevice(10 + i, 199, QByteArray("SN").append(char('A' + i)).constData(), 199));
    m->getDeviceList();
    const auto list = m->deviceSettingList();
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].order, i + 1);
        EXPECT_TRUE(list[i].isPresent);
    }
    EXPECT_EQ(list[0].serialNumber, QString("199_%1_SNA").arg(0x328F));
    EXPECT_EQ(quint32(list[0].deviceType), 199u);
    EXPECT_EQ(m->getDeviceSettingMap().keys(), (QList<int>{1, 2, 3, 4}));
    ASSERT_EQ(listed.count(), 4);
    EXPECT_EQ(listed.at(0).at(4).toString(), "SNA");
}

// Each step sets the connected USB devices and names the device list (keys in order,
// each with its device index) and the map keys the manager must then hold, and the
// notices it must give: one map announcement per real change, none otherwise.
TEST(ModelManagerDevices, DeviceListFollowsArrivalsAndDepartures)
{
    Fixture f;
    const auto key = [](const char* sn) { return QString("199_%1_%2").arg(0x328F).arg(sn); };
    f.fake->usb = {usbDevice(10, 199, "A"), usbDevice(11, 199, "B")};
    auto m = f.make();
    QSignalSpy mapped(m.get(), &VnModelManager::sigDeviceSettingMapChanged);
    QSignalSpy listed(m.get(), &VnModelManager::sigDeviceSettingListChanged);

    struct Step {
        QList<VnUsbDevice> usb;
        QStringList list;  // "sn@index" in list order
        int mapSize;
        bool announced;
        QStringList added, removed;
    };
    const Step steps[] = {
        // a third camera arrives behind the two
        {{usbDevice(10, 199, "A"), usbDevice(11, 199, "B"), usbDevice(12, 199, "C")},
         {"A@10", "B@11", "C@12"},
         3,
         true,
         {"C"},
         {}},
        // the same devices again: nothing to tell
        {{usbDevice(12, 199, "C"), usbDevice(10, 199, "A"), usbDevice(11, 199, "B")},
         {"A@10", "B@11", "C@12"},
         3,
         false,
         {},
         {}},
        // the first leaves: the others move up
        {{usbDevice(11, 199, "B"), usbDevice(12, 199, "C")}, {"B@11", "C@12"}, 2, true, {}, {"A"}},
        // it comes back under a new index, behind the others
        {{usbDevice(20, 199, "A"), usbDevice(11, 199, "B"), usbDevice(12, 199, "C")},
         {"B@11", "C@12", "A@20"},
         3,
         true,
         {"A"},
         {}},
        // a camera re-enumerated under another index keeps its place
        {{usbDevice(20, 199, "A"), usbDevice(31, 199, "B"), usbDevice(12, 199, "C")},
         {"B@31", "C@12", "A@20"},
         3,
         true,
         {},
         {}},
        // six devices: all listed, four in the map
        {{usbDevice(20, 199, "A"), usbDevice(31, 199, "B"), usbDevice(12, 199, "C"), usbDevice(13, 199, "D"),
          usbDevice(14, 199, "E"), usbDevice(15, 199, "F")},
         {"B@31", "C@12", "A@20", "D@13", "E@14", "F@15"},
         4,
         true,
         {"D", "E", "F"},
         {}},
        // all gone: an empty map is announced
        {{}, {}, 0, true, {}, {"B", "C", "A", "D", "E", "F"}},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        mapped.clear();
        listed.clear();
        f.fake->usb = step.usb;
        m->checkDevicesConnect();

        QStringList got;
        const auto list = m->deviceSettingList();
        for (int p = 0; p < list.size(); ++p) {
            EXPECT_EQ(list[p].order, p + 1);
            EXPECT_TRUE(list[p].isPresent);
            got.append(QString("%1@%2").arg(list[p].serialNumber.section('_', 2)).arg(list[p].index));
        }
        EXPECT_EQ(got, step.list);

        const QMap<int, VnDeviceSetting> map = m->getDeviceSettingMap();
        ASSERT_EQ(map.size(), step.mapSize);
        for (int p = 1; p <= step.mapSize; ++p) {
            EXPECT_EQ(map.value(p).serialNumber, key(step.list[p - 1].section('@', 0, 0).toLatin1().constData()));
            EXPECT_EQ(map.value(p).order, p);
        }
        ASSERT_EQ(mapped.count(), step.announced ? 1 : 0);
        using SettingMap = QMap<int, VnDeviceSetting>;
        if (step.announced)
            EXPECT_EQ(mapped.at(0).at(0).value<SettingMap>().keys(), map.keys());

        QStringList added, removed;
        for (const auto& args : listed)
            (args.at(1).toBool() ? added : removed).append(args.at(0).toString().section('_', 2));
        EXPECT_EQ(added, step.added);
        EXPECT_EQ(removed, step.removed);
    }
}

TEST(ModelManagerDevices, SceneDevicesFollowConnectedDevices)
{
    Fixture f;
    const QString key = QString("199_%1_SNA").arg(0x328F);
    f.write("scene_2.json", QString(R"({"order":2,"deviceList":[{"order":1,"serialNumber":"%1"},
        {"order":2,"serialNumber":"1_1_gone"}]})")
                                .arg(key)
                                .toUtf8());
    f.fake->usb = {usbDevice(33, 199, "SNA")};
    auto m = f.make();
    const auto devices = m->scenesMap().value(2).deviceList;
    EXPECT_TRUE(devices[0].isPresent);
    EXPECT_EQ(devices[0].index, 33);
    EXPECT_FALSE(devices[1].isPresent);
    EXPECT_TRUE(m->checkDeviceOnline(key));
    EXPECT_FALSE(m->checkDeviceOnline("1_1_gone"));
}

TEST(ModelManagerDevices, DeviceTypesFromKeysAndRealProductIds)
{
    const std::pair<const char*, quint32> keys[] = {
        {"192_1234_ABC", 192}, {"", 0}, {"abc_1_2", 0}, {"70000_1_x", 4464}};
    for (const auto& [key, type] : keys)
        EXPECT_EQ(quint32(VnModelManager::getDeviceType(key)), type) << key;
    Fixture f;
    auto m = f.make();
    VnDeviceSetting s;
    s.serialNumber = "199_1234_X";
    const std::pair<quint16, quint32> pids[] = {{0, 199}, {198, 198}, {300, 0xFFFF}, {230, 230}};
    for (const auto& [pid, type] : pids) {
        s.realProductId = pid;
        EXPECT_EQ(quint32(m->storedDeviceType(s)), type) << pid;
    }
    EXPECT_EQ(m->getDeviceName(toDeviceType(192)), "VANTREL DRAVIK");
    EXPECT_EQ(m->getDeviceName(toDeviceType(198)), "");
    EXPECT_EQ(m->getErrorVersion(toDeviceType(192)), "0.0.0/0.0.0/0.0.0");
    EXPECT_EQ(m->getErrorVersion(toDeviceType(199)), "0.0.0/0.0.0");
}

TEST(ModelManagerDevices, VersionRefreshFlagsAndTexts)
{
    Fixture f;
    f.fake->usb = {usbDevice(1, 192, "P"), usbDevice(2, 199, "K"), usbDevice(3, 155, "L")};
    f.fake->legacy = {155};
    f.fake->upgradeSupported = {199};
    auto m = f.make();
    const quint16 vid = 0x328F;
    // Nothing read yet: no module version is known to be broken.
    QSignalSpy version(m.get(), &VnModelManager::sigUpdateVersion);
    m->checkUpgradeByJson();
    ASSERT_EQ(version.count(), 3);
    for (const auto& args : version)
        EXPECT_FALSE(args.at(2).toBool()) << args.at(0).toString().toStdString();
    EXPECT_FALSE(m->checkDeviceVersion());

    for (const char* sn : {"P", "K", "L"}) {
        const quint16 pid = sn[0] == 'P' ? 192 : sn[0] == 'K' ? 199 : 155;
        m->updateVersion(0, 0x102, sn, pid, vid);
        m->updateVersion(1, 0x100, sn, pid, vid);
        m->updateVersion(2, 0x0, sn, pid, vid);
    }
    version.clear();
    f.fake->upgradeAsked.clear();
    m->checkUpgradeByJson();
    ASSERT_EQ(version.count(), 3);
    EXPECT_EQ(version[0].at(1).toString(), "1.0.2/1.0.0/0.0.0");
    EXPECT_TRUE(version[0].at(2).toBool());
    EXPECT_EQ(version[1].at(1).toString(), "1.0.2/1.0.0");
    EXPECT_FALSE(version[1].at(2).toBool());
    EXPECT_EQ(f.fake->upgradeAsked, QStringList{QString("199 199_%1_K 1.0.2/1.0.0").arg(vid)});
    EXPECT_FALSE(version[2].at(2).toBool());
    EXPECT_TRUE(m->checkDeviceVersion());

    f.fake->needUpgradeAnswer = true;
    f.fake->updateRoot = true;
    const QString legacyText = m->deviceSettingList()[2].version;
    version.clear();
    m->checkUpgradeByJson();
    EXPECT_TRUE(version[1].at(2).toBool());
    EXPECT_FALSE(version[2].at(2).toBool());  // the legacy device never is
    EXPECT_EQ(version[2].at(1).toString(), legacyText);
}

TEST(ModelManagerDevices, RemoteReceiversOrdersAndCounts)
{
    Fixture f;
    f.fake->remotes = {VnRemoteDevice(0x328F, 0xDB, "/dev/hidraw9", 0)};
    f.fake->remotes[0].index = 90;
    auto m = f.make();
    ASSERT_EQ(m->getRemoteDeviceNum(), 1);  // present at start
    m->clearRemoteDevices();
    EXPECT_EQ(f.fake->removedRemotes, QList<quint32>{90});

    QSignalSpy counts(m.get(), &VnModelManager::sigRemoteDevicesChanged);
    QSignalSpy added(m.get(), &VnModelManager::sigRemoteDeviceAdded);
    QSignalSpy removed(m.get(), &VnModelManager::sigRemoteDeviceRemoved);
    m->onRemoteAdded(0x328F, 0xDB, "a", 1);
    m->onRemoteAdded(0x328F, 0xDB, "b", 2);
    m->onRemoteRemoved(0, 0, "", 1);
    m->onRemoteAdded(0x328F, 0xDB, "c", 3);
    m->onRemoteRemoved(0, 0, "", 77);
    QList<int> seen;
    for (const auto& a : counts)
        seen.append(a.at(0).toInt());
    EXPECT_EQ(seen, (QList<int>{1, 2, 1, 2, 2}));
    const auto r = m->remoteDevices();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].second.order, 2);
    EXPECT_EQ(r[1].second.order, 2);
    EXPECT_EQ(r[1].second.product, "Remote");
    EXPECT_EQ(quint32(r[1].second.deviceType), 219u);
    EXPECT_EQ(r[1].second.serialNumber, QString("219_%1_c").arg(0x328F));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0].at(0).toString(), QString("219_%1_a").arg(0x328F));
    EXPECT_EQ(added[2].at(2).toString(), "c");
    EXPECT_TRUE(m->findDeviceByUniqueSn(QString("219_%1_c").arg(0x328F)).has_value());
}

TEST(ModelManagerDevices, ReleaseModeOffSwitchesUpgradeToTestServer)
{
    Fixture f;
    f.fake->release = false;
    auto m = f.make();
    EXPECT_EQ(f.fake->alphaCalls, 1);
}
