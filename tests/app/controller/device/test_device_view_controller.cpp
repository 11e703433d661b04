// The device view controller over fake application models and device services: its
// start-up, the saved device view, the debounced saves, the device lists, the
// previewed and controlled devices and the output-settings reactions.
#include "ImageSourceLoader.h"
#include "VnClock.h"
#include "VnDeviceViewController.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FakeModels final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> settings;
    QMap<int, VnDeviceScene> scenes;
    // Capability index 3 stands for "1080P", which has resolution id 2; this is the resolution a
    // fresh controller starts with.
    int capabilIndex = 3;
    // Optional hook. The controller asks for the output path while it is being constructed, so a
    // test can use this to make something happen in the middle of start-up.
    std::function<void()> onOutputPath;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
    QMap<int, VnDeviceScene> getSceneMap() override { return scenes; }
    int getOutputCapabilIndex() override { return capabilIndex; }
    QString getOutputPath() override
    {
        // Calling an empty std::function throws, so tests that set no hook need this check.
        if (onOutputPath)
            onOutputPath();
        return QStringLiteral("/tmp");
    }
};

class FakeServices final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> usb;
    QList<VnUsbDevice> getVnUsbDevices() override { return usb; }
    bool isHidReady(const QString&) override { return true; }
    // Only records the key, so a test can see for which devices HID set-up was asked.
    void initHidConfig(const QString& key) override { initCalls << key; }
    QStringList initCalls;
};

VnUsbDevice usbDevice(quint32 index, quint16 pid, const char* sn)
{
    VnUsbDevice d;
    d.index = index;
    d.vendorId = 11734;
    d.productId = pid;
    d.serialNumber = sn;
    return d;
}

// serialNumber holds the whole device key, not the bare serial: 0x00C0 and "A" give "192_11734_A".
// A setting finds its camera only when usbDevice() was given the same product id and serial.
VnDeviceSetting setting(int order, quint16 pid, const char* sn, bool present = true)
{
    VnDeviceSetting s;
    s.order = order;
    s.serialNumber = QStringLiteral("%1_11734_%2").arg(pid).arg(QLatin1String(sn));
    s.isPresent = present;
    return s;
}

// c is declared last, so the controller is destroyed before the models, services and clock it
// uses.
struct Rig {
    QTemporaryDir dir;
    vn::ManualClock clock;
    FakeModels models;
    FakeServices services;
    std::unique_ptr<VnDeviceViewController> c;

    void start()
    {
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.clock = clock;
        o.connectApplication = false;
        c = std::make_unique<VnDeviceViewController>(o);
    }
    QString scenesFile() const { return dir.filePath("deviceView.json"); }
    // Delivers the queued save requests, then moves the debouncers' clock on.
    void advance(qint64 ms)
    {
        // Must come before the clock moves. A save request takes its start time when its queued
        // event is handled; if the clock went first, the wait would be counted from too late a
        // time.
        QCoreApplication::processEvents();
        clock.advance(ms);
    }
};

TEST(DeviceViewController, StartsWithTheGeneralModeOnlyAndOnePathSeparator)
{
    vn::test::LogCapture log;
    Rig r;
    r.start();
    const auto scenes = r.c->getScenesMap();
    // Scene 0 is built in and exists without any scene from the models.
    ASSERT_EQ(scenes.keys(), QList<int>{0});
    EXPECT_EQ(scenes[0].order, 0);
    EXPECT_EQ(scenes[0].sceneName, "NormalModeKey");
    // Rig passes the folder with a trailing slash, and the path must still contain just one.
    EXPECT_EQ(r.c->scenesFilePath(), r.dir.path() + "/deviceView.json");
    EXPECT_EQ(log.count("Failed to loadPosAndSliderFromJson or parse JSON document."), 1);
    // An option's id is not its position: the third option has id 4.
    EXPECT_EQ(r.c->getResolutionOptions().at(2).id, 4);
}

TEST(DeviceViewController, SavedViewUpdatesExistingScenesOnly)
{
    vn::test::LogCapture log;
    Rig r;
    r.models.scenes.insert(2, VnDeviceScene{"Two", 2, {}, {}});
    r.start();
    // Written after start(), so the explicit load below is what reads it and not the one made at
    // start-up.
    QFile f(r.scenesFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Scene 0 tries to rename a scene, scene 2 mixes a string with a real device, and 9 is a scene
    // that does not exist.
    f.write(R"({"0": {"sceneName": "ignored", "devicesMap": {"a": {"deviceKey": "a"}}},
                "2": {"devicesMap": {"b": "not a device", "c": {"deviceKey": "c", "scalingFactor": 1.5}}},
                "9": {"devicesMap": {"z": {}}}})");
    f.close();
    r.c->loadScenesFromJson(r.scenesFile());
    const auto scenes = r.c->getScenesMap();
    EXPECT_EQ(scenes.keys(), (QList<int>{0, 2}));
    // Only the devices are taken from the file; the name stays that of the existing scene.
    EXPECT_EQ(scenes[0].sceneName, "NormalModeKey");
    EXPECT_EQ(scenes[0].devicesMap.keys(), QStringList{"a"});
    EXPECT_EQ(scenes[2].sceneName, "Two");
    EXPECT_EQ(scenes[2].devicesMap.keys(), QStringList{"c"});
    EXPECT_EQ(scenes[2].devicesMap["c"].getScalingFactor(), 1.5);
    // Only "b" is reported. Scene 9 is skipped as a whole, so its entry "z" is not looked at.
    EXPECT_EQ(log.count("[SceneConfig] Invalid device entry:"), 1);
    EXPECT_EQ(log.count("场景加载成功，加载了"), 1);
}

TEST(DeviceViewController, SaveBurstWritesOnceAfterTheLastRequest)
{
    Rig r;
    r.start();
    // Lets far more than the save delay pass, to show that starting up does not ask for a save by
    // itself.
    r.advance(1000);
    ASSERT_FALSE(QFileInfo::exists(r.scenesFile()));
    for (int i = 0; i < 3; ++i) {
        r.c->saveScenesToJson(r.scenesFile());
        // Requests fall at 0, 150 and 300 ms, each restarting the wait of 400 ms, and the loop
        // ends at 450 ms. The write is then due at 300 + 400 = 700 ms.
        r.advance(150);
    }
    // 150 ms after the last request: nothing yet; 400 ms after it: one write.
    EXPECT_FALSE(QFileInfo::exists(r.scenesFile()));
    // 450 + 249 = 699 ms, one short of the deadline; the next advance reaches it exactly.
    r.advance(249);
    EXPECT_FALSE(QFileInfo::exists(r.scenesFile()));
    r.advance(1);
    ASSERT_TRUE(QFileInfo::exists(r.scenesFile()));
    QFile f(r.scenesFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(root.keys(), QStringList{"0"});
    EXPECT_EQ(root["0"].toObject()["sceneName"].toString(), "NormalModeKey");
}

TEST(DeviceViewController, SaveAskedDuringConstructionLandsAfterIt)
{
    Rig r;
    // A resolution change arriving while the controller is still starting up.
    r.models.onOutputPath = [&r] { emit r.models.sigUpdateCapabilToView(0); };
    // The hook fires inside the constructor, when r.c is still null, so it can reach the
    // controller only through the models' signal.
    r.start();
    EXPECT_EQ(r.c->getVideoConfig().getResolutionId(), 0);
    // The change has been taken over, but its save is still a queued request, so nothing is
    // written while the constructor runs.
    EXPECT_FALSE(QFileInfo::exists(r.scenesFile()));
    r.advance(399);
    EXPECT_FALSE(QFileInfo::exists(r.scenesFile()));
    r.advance(1);
    EXPECT_TRUE(QFileInfo::exists(r.scenesFile()));
}

TEST(DeviceViewController, PendingSaveIsWrittenAtQuit)
{
    Rig r;
    r.start();
    r.c->saveScenesToJson(r.scenesFile());
    // No event has been processed and the clock has not moved, so the flush has to pick up a
    // request that is still waiting.
    r.c->flushPendingSaves();
    EXPECT_TRUE(QFileInfo::exists(r.scenesFile()));
}

TEST(DeviceViewController, ConnectionsOnceAndSilentAfterQuit)
{
    Rig r;
    r.start();
    QSignalSpy extend(r.c.get(), &VnDeviceViewController::sigExtendBaseView);
    emit r.models.sigToggleExtendBaseView();
    // One signal for one toggle: a doubled connection would count 2 and switch the view back
    // again.
    ASSERT_EQ(extend.count(), 1);
    EXPECT_TRUE(r.c->getIsExtended());
    r.c->destroyView();
    emit r.models.sigToggleExtendBaseView();
    EXPECT_EQ(extend.count(), 1);
    EXPECT_FALSE(r.c->getIsExtended());  // the slot still ran; nothing heard it
}

TEST(DeviceViewController, AboutToQuitCutsTheOutgoingSignals)
{
    Rig r;
    // Built by hand because Rig::start() turns connectApplication off, and this test needs the
    // connection to the application. The folder is given without a trailing slash here.
    VnDeviceViewController::Options o;
    o.models = &r.models;
    o.services = &r.services;
    o.configFolder = r.dir.path();
    VnDeviceViewController c(o);
    QSignalSpy extend(&c, &VnDeviceViewController::sigExtendBaseView);
    // aboutToQuit is a private signal and cannot be emitted from outside, so it is invoked by
    // name. The direct call makes its slots finish before the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    emit r.models.sigToggleExtendBaseView();
    EXPECT_EQ(extend.count(), 0);
    // The state still changes, so the incoming connection is intact and only the outgoing signals
    // are cut.
    EXPECT_TRUE(c.getIsExtended());
}

TEST(DeviceViewController, UpgradeHoldsBackControlledDeviceSetUp)
{
    vn::test::LogCapture log;
    Rig r;
    r.start();
    emit r.services.sigStartOrDone(true);
    EXPECT_TRUE(log.contains("VnDeviceViewController enter upgrade mode"));
    log.clear();
    // During an upgrade the change of controlled device is noticed and logged, but its HID
    // configuration is not loaded.
    r.c->setControledDeviceIndex(5);
    EXPECT_EQ(log.count("sigControledDeviceIndexChanged do nothing"), 1);
    EXPECT_EQ(log.count("loadHidConfigByDevicesMap"), 0);
    r.models.settings = {{1, setting(1, 0x00C0, "A")}};
    r.services.usb = {usbDevice(5, 0x00C0, "A")};
    r.c->onSettingDeviceListChanged(r.models.settings.values());
    EXPECT_TRUE(r.c->getDevicesMap().isEmpty());  // lists wait for the upgrade's end
    emit r.services.sigStartOrDone(false);
    log.clear();
    // 6 is not a connected device; only the path taken matters here, which now includes loading
    // the HID configuration.
    r.c->setControledDeviceIndex(6);
    EXPECT_EQ(log.count("sigControledDeviceIndexChanged do nothing"), 0);
    EXPECT_EQ(log.count("loadHidConfigByDevicesMap"), 1);
}

TEST(DeviceViewController, DeviceListBuildsAtMostFourRecords)
{
    Rig r;
    r.start();
    r.services.usb = {usbDevice(11, 0x00C0, "A"), usbDevice(12, 0x00C0, "B"), usbDevice(13, 0x00C0, "C"),
                      usbDevice(14, 0x00C0, "D"), usbDevice(15, 0x00C0, "E")};
    QList<VnDeviceSetting> list;
    const char* sns[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        list << setting(i + 1, 0x00C0, sns[i]);
    // The records are built from the list passed in; models.settings is empty in this test.
    r.c->onSettingDeviceListChanged(list);
    const auto map = r.c->getDevicesMap();
    // Keyed by the setting's order, not by device index: order 1 leads to device 11, order 4 to
    // device 14. The fifth setting gets no record, though its camera is connected.
    EXPECT_EQ(map.keys(), (QList<quint32>{1, 2, 3, 4}));
    EXPECT_EQ(map[1].deviceIndex, 11u);
    EXPECT_EQ(map[1].deviceKey, "192_11734_A");
    EXPECT_EQ(map[1].deviceType, 0x00C0);
    // Without a record, device 15 must be neither previewed nor controlled.
    EXPECT_FALSE(r.c->checkPreviewedDevice(15));
    EXPECT_NE(r.c->getControlledDeviceIndex(), 15u);
    EXPECT_EQ(r.c->getControlledDeviceIndex(), 11u);
    EXPECT_EQ(r.c->getPreviewedDeviceList(), QList<quint32>{11});  // extended on first connection

    // Two settings of one order: the later one stays.
    r.c->onSettingDeviceListChanged({setting(1, 0x00C0, "A"), setting(1, 0x00C0, "B")});
    EXPECT_EQ(r.c->getDevicesMap().size(), 1);
    // Both settings have order 1, so they share one record, which ends up with camera B, device
    // 12.
    EXPECT_EQ(r.c->getDevicesMap()[1].deviceIndex, 12u);

    // A device that is not connected: index 0, empty key, no HID set-up asked.
    r.c->onSettingDeviceListChanged({setting(1, 0x00C0, "Z")});
    EXPECT_EQ(r.c->getDevicesMap()[1].deviceIndex, 0u);
    EXPECT_TRUE(r.c->getDevicesMap()[1].deviceKey.isEmpty());
    EXPECT_FALSE(r.c->getPreviewedDeviceList().contains(12));  // devices that left the map are dropped
    EXPECT_TRUE(r.services.initCalls.isEmpty());
}

TEST(DeviceViewController, PreviewListDiffs)
{
    vn::test::LogCapture log;
    Rig r;
    r.start();
    r.services.usb = {usbDevice(3, 0x00C0, "A"), usbDevice(5, 0x00C0, "B"), usbDevice(7, 0x00C0, "C")};
    r.c->onSettingDeviceListChanged({setting(1, 0x00C0, "A"), setting(2, 0x00C0, "B"), setting(3, 0x00C0, "C")});
    r.c->setControledDeviceIndex(3);
    // Sets the starting point, controlled 3 and previewed {3, 5}, before the slots below are
    // connected, so these changes are not recorded in order.
    r.c->setPreviewedDeviceIndexList({3, 5});

    QStringList order;
    auto* c = r.c.get();
    QObject::connect(c, &VnDeviceViewController::sigAddPreviewedDevice, c,
                     [&](quint32 i) { order << QStringLiteral("add %1").arg(i); });
    QObject::connect(c, &VnDeviceViewController::sigRemovePreviewedDevice, c,
                     [&](quint32 i) { order << QStringLiteral("remove %1").arg(i); });
    QObject::connect(c, &VnDeviceViewController::sigSetSingleButtonHide, c, [&] { order << "hide"; });
    QSignalSpy changed(c, &VnDeviceViewController::sigPreviewedDeviceIndexListChanged);
    // From {3, 5} to {5, 7}: 7 is added and 3 removed, while 5 is in both lists and gets no
    // signal. Additions are announced before removals, and the list as a whole changes once.
    r.c->setPreviewedDeviceIndexList({5, 7});
    EXPECT_EQ(order, (QStringList{"add 7", "remove 3", "hide"}));
    EXPECT_EQ(changed.count(), 1);

    log.clear();
    r.c->setPreviewedDeviceIndexList({5, 7});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(log.count("previewedDeviceIndexList_没变"), 1);

    // Toggling from the last order wraps to the first.
    r.c->setControledDeviceIndex(7);
    r.c->onToggleControlledDevice();
    EXPECT_EQ(r.c->getControlledDeviceIndex(), 3u);
    // Choosing by order previews only that device.
    emit r.models.sigSetControlledAndPreviewedDevice(2);
    EXPECT_EQ(r.c->getControlledDeviceIndex(), 5u);
    EXPECT_EQ(r.c->getPreviewedDeviceList(), QList<quint32>{5});
    // No device has order 9, so the controlled device stays.
    emit r.models.sigSetControlledAndPreviewedDevice(9);
    EXPECT_EQ(r.c->getControlledDeviceIndex(), 5u);
}

TEST(DeviceViewController, UpgradeBootCameraLeavesTheFilters)
{
    const int cameraType = int(ImageSourceLoader::getFilterType(toDeviceType(0x0116)));
    // If both products had the same filter type, the checks below would pass without showing
    // anything.
    ASSERT_NE(cameraType, int(ImageSourceLoader::getFilterType(toDeviceType(0x7609))));
    Rig r;
    r.start();
    const QMap<int, Filter> presets{{1, Filter(1, FilterKey::Bright, "Bright", {}, false, false)}};
    // Presets are stored for the first camera's type only; the second camera's type has none from
    // this test.
    r.c->setDeviceTypeFilters(cameraType, presets);
    r.services.usb = {usbDevice(3, 0x0116, "A"), usbDevice(4, 0x7609, "B")};
    QSignalSpy inited(r.c.get(), &VnDeviceViewController::sigFiltersMapInited);
    r.c->onSettingDeviceListChanged({setting(1, 0x0116, "A"), setting(2, 0x7609, "B")});
    r.c->setControledDeviceIndex(3);
    EXPECT_EQ(r.c->getControlledDeviceIndex(), 3u);
    EXPECT_EQ(r.c->getFiltersMap(), presets);
    // Taken after device 3 is selected, so the comparison below counts only what selecting device
    // 4 announces.
    const int announced = inited.count();
    r.c->setControledDeviceIndex(4);
    // Switching to device 4 keeps the filters of device 3 and must not announce a new map.
    EXPECT_EQ(r.c->getFiltersMap(), presets);
    EXPECT_EQ(inited.count(), announced);
}

TEST(DeviceViewController, OutputResolutionReactions)
{
    Rig r;
    r.start();
    ASSERT_EQ(r.c->getVideoConfig().getResolutionId(), 2);
    QSignalSpy zoom(r.c.get(), &VnDeviceViewController::sigDisableZoom);
    QSignalSpy resolution(r.c.get(), &VnDeviceViewController::sigResolution);
    // The signal carries a capability index, which is translated to a resolution id: 3 gives id 2,
    // 2 gives id 4 and 0 gives id 0. An unchanged id or an index past the options has no effect.
    emit r.models.sigUpdateCapabilToView(3);  // "1080P", the current id
    emit r.models.sigUpdateCapabilToView(7);  // beyond the options
    EXPECT_EQ(zoom.count(), 0);
    EXPECT_EQ(resolution.count(), 0);
    emit r.models.sigUpdateCapabilToView(2);  // "1080P 60FPS"
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_TRUE(zoom[0][0].toBool());
    ASSERT_EQ(resolution.count(), 1);
    EXPECT_EQ(int(resolution[0][0].value<OptionConfigId>()), 4);
    emit r.models.sigUpdateCapabilToView(1);  // "2K"
    // Leaving the 60 FPS resolution sends the signal again with false, which allows zooming again.
    EXPECT_FALSE(zoom[1][0].toBool());
    r.models.capabilIndex = 0;
    // A negative index makes the controller ask getOutputCapabilIndex(), which is why the fake's
    // value is changed first.
    emit r.models.sigUpdateCapabilToView(-1);  // the model's own index: "4K"
    EXPECT_EQ(r.c->getVideoConfig().getResolutionId(), 0);
    // The changes above ask for saves at the same clock time, so one wait of 400 ms covers them,
    // and the file holds the last resolution.
    r.advance(400);
    QFile f(r.scenesFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll())["0"]["videoConfig"]["resolutionId"].toInt(), 0);
}

TEST(DeviceViewController, NoSceneSwitchWhileRecording)
{
    Rig r;
    // The scene brings its own device list, so a switch to it can be seen in the devices map as
    // well as in the active order.
    r.models.scenes.insert(2, VnDeviceScene{"Two", 2, {setting(1, 0x00C0, "A")}, {}});
    r.start();
    QSignalSpy active(r.c.get(), &VnDeviceViewController::sigActiveScenesChanged);
    r.c->setIsRecording(true);
    // Refused while recording: the active scene stays 0 and nothing is announced.
    r.c->setActiveScene(2);
    EXPECT_EQ(r.c->getActiveSceneOrder(), 0);
    EXPECT_EQ(active.count(), 0);
    r.c->setIsRecording(false);
    // The camera has to be listed before the switch, which looks up the device index for the
    // scene's settings; without it the record would have index 0.
    r.services.usb = {usbDevice(3, 0x00C0, "A")};
    r.c->setActiveScene(2);
    EXPECT_EQ(r.c->getActiveSceneOrder(), 2);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(r.c->getDevicesMap().value(1).deviceIndex, 3u);  // scene 2's list was handed on
}

}  // namespace
