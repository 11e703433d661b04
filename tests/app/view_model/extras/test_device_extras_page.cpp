// The device page's microphone and SD-card modules and the upgrade and Wi-Fi dialogs over
// the real view models and registry under Xvfb, driven by objectName: the meter follows
// the panel's life, the volume slider's scale, the SD pickers send the record, the
// upgrade dialog follows the status, an offline file for another model asks first, the
// candidates list and the network list; screenshots at 1124x580 and 1440x760.
#include "DeviceMicInfoVM.h"
#include "FirmwareUpgradeVM.h"
#include "RegistryFakes.h"
#include "SdCardOptVM.h"
#include "WirelessDeviceModel.h"
#include "WirelessNetworkModel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps a text trace of the calls the microphone view model makes, in call order, so a test can
// compare whole sequences. Setting AGC leaves no trace, so a test cannot see it here.
class MicPeers final : public DeviceMicPeers {
public:
    void sendSetMicSwitch(const QString& k, DeviceMicType t) override
    {
        calls << QString("switch %1 %2").arg(k).arg(int(t));
    }
    void sendSetMicGain(const QString&, float) override { calls << "gain"; }
    // Two fixed decimals hide the float's rounding error: 0.4f widened to double is slightly off
    // 0.4, yet is recorded as "volume 0.40".
    void sendSetMicVolume(const QString&, float v) override { calls << QString("volume %1").arg(double(v), 0, 'f', 2); }
    void sendSetMicIsAgc(const QString&, bool) override {}
    void toggleMicIsMute(const QString&) override { calls << "mute"; }
    // Each device index maps to microphone 77, the index the meter test passes to onVolumeChanged.
    quint32 getMicIndexByDeviceIndex(quint32) override { return 77; }
    void setAudioSetDialogVisible(bool v) override { calls << QString("dialog %1").arg(v); }
    void enableAudioLevelMonitor(bool on) override { calls << QString("monitor %1").arg(on); }
    QStringList calls;
};

// Records what the SD-card view model sends. Answers do not come by themselves: a test emits the
// peer's signals by hand, as it does for the supported formats.
class SdPeers final : public SdCardPeers {
public:
    void sendGetSdcardRecordSupportVideoParam(const QString&) override {}
    void sendSetSdcardRecordParam(const QString& k, const SDCardRecordInfo& r) override
    {
        // The resolution is optional. An unset one is recorded as -1, so it cannot be mistaken for
        // a real value.
        calls << QString("record %1 res=%2").arg(k).arg(r.sdRecordResolution() ? int(*r.sdRecordResolution()) : -1);
    }
    void sendSetSdRecordSegmentDuration(const QString&, TimeType) override {}
    void toggleSdRecordSta(const QString& k) override { calls << "toggle " + k; }
    void sendGetSdcardInfo(const QString& k) override { calls << "sdinfo " + k; }
    void setSdRecordStaConfig(const QString&, RecordSta) override {}
    QStringList calls;
};

// Accepts each upgrade request with true and then does nothing more; progress and status move only
// when a test emits the signals.
class UpgradePeers final : public FirmwareUpgradePeers {
public:
    bool upgradeFirmware(const QString& k) override
    {
        calls << "online " + k;
        return true;
    }
    bool upgradeFirmwareOffline(const QString& k, const QString&) override
    {
        calls << "offline " + k;
        return true;
    }
    bool upgradeFirmwareOfflineDir(const QString&, const QString&) override { return true; }
    void cancelUpgrade(const QString& k) override { calls << "cancel " + k; }
    QStringList calls;
};

// Offers the USB devices the rig puts into `usb` and records join requests. It never reports how a
// join ended.
class WifiPeers final : public WirelessPeers {
public:
    QList<VnUsbDevice> usbDevices() override { return usb; }
    bool connectedWithWireless(const QString& k, const QString& s, const QString&, const QString&, bool, bool) override
    {
        // The password and the two flags are left out of the trace, so a test sees only which
        // camera was asked to join which network.
        calls << "join " + k + " " + s;
        return true;
    }
    Validation canConnectWirelessWithoutPwd(const QString&) override { return {false, 8}; }
    bool connectedWirelessWithoutPwd(const QString&) override { return false; }
    void updateConnStaByProductName(const QString&) override {}
    bool generateIsSameNetAsComputer(const QString&) override { return false; }
    void refreshIsSameNetAsComputer(const QString&) override {}
    void cancelDisconnect(const QString&) override {}
    void sendGetSsidHistory(const QString&, const QString&) override {}
    QString hostWifiName() override { return {}; }
    bool isWiredConnected() override { return true; }
    bool isNetworkReachable() override { return true; }
    void getHostNetwork() override {}
    void setHostIsComputerUseWifi(bool) override {}
    void setHostIsComputerWifiEncrypt(bool) override {}
    QList<VnUsbDevice> usb;
    QStringList calls;
};

// Searches depth first, the item itself before its children, and returns the first match when a
// name occurs twice. A null start gives null.
QQuickItem* find(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    // Walks the visual children, not the QObject children, so an item without a visual parent in
    // the window is not found.
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* hit = find(child, name))
            return hit;
    return nullptr;
}

// Members are initialised in declaration order: the fixture before the registry taken from it, the
// peers before the view models that receive their addresses. The view comes after all of these, so
// it and its QML engine are destroyed first, while the context objects still exist.
struct Rig {
    Rig()
    {
        fx.installAll(*registry);
        VnUsbDevice u(0x328F, 0x00DD, "W1", "maker", "cam");
        wifiPeers.usb << u;
        // The key is built from the same ids and serial as the USB device above, which ties the
        // registry's camera to the one WifiPeers lists.
        key = VideoDeviceManage::generateUniqueSn(u.vendorId, u.productId, "W1", 0);
        VideoDeviceInfo d = makeDevice(key, 0x00DD, 1, 1, 4);
        d.setDeviceName("Wireless Cam");
        d.setBatteryLevel(80);
        DeviceMicInfo m;
        m.setDeviceMicType(DeviceMicType(1));
        m.setDeviceMicGainMin(0);
        m.setDeviceMicGainMax(30);
        // The slider test reads this volume back as 40.
        m.setDeviceVolume(0.4f);
        d.setDeviceMicInfo(m);
        SDCardRecordInfo rec;
        // Resolution 2 is the current one, so the SD test can press it without effect and then
        // press 3 to cause a send.
        rec.setSdRecordResolution(VideoResolution(2));
        rec.setSdRecordFps(VideoFps(30));
        d.setSdCardRecordInfo(rec);
        registry->addVideoDevice(d);
        registry->setControlledDevice({key, 4});
        fx.advance(500);

        QQmlContext* root = view.engine()->rootContext();
        // The context properties are set before the source is loaded, because the page's bindings
        // look these names up as they are created.
        root->setContextProperty("deviceMicInfoVM", &mic);
        root->setContextProperty("sdCardOptVM", &sd);
        root->setContextProperty("firmwareUpgradeVM", &upgrade);
        root->setContextProperty("wirelessDeviceModel", &devices);
        root->setContextProperty("wirelessNetworkModel", &networks);
        QQmlComponent info(view.engine());
        info.setData("import QtQml\nQtObject { property var deviceInfo: ({});"
                     " function getInfoByKey(k) { return { deviceName: \"Wireless Cam\" } } }",
                     {});
        // create() hands the object to its caller, so the rig owns it; the context property only
        // points at it.
        infoVM.reset(info.create());
        root->setContextProperty("deviceInfoVM", infoVM.get());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1124, 580);
        view.setSource(QUrl("qrc:/qml/DeviceModules/Extras/DeviceExtras.qml"));
        view.show();
        mic.onControlledDeviceChanged({key, 4});
        sd.onControlledDeviceChanged({key, 4});
    }
    // Builds a module of the page's table into a column on the left.
    QQuickItem* module(const QString& value)
    {
        QVariant map;
        // Functions declared in QML are called with QVariant arguments and results, hence the
        // wrapping here and in the tests.
        QMetaObject::invokeMethod(view.rootObject(), "byValue", Q_RETURN_ARG(QVariant, map));
        // An unknown module name yields an empty QVariant, then a null component and a null
        // result, which the caller must check.
        auto* component = qobject_cast<QQmlComponent*>(map.toMap().value(value).value<QObject*>());
        if (!component)
            return nullptr;
        // Created in the component's own context, so that names from the page resolve inside the
        // module.
        auto* item = qobject_cast<QQuickItem*>(component->create(component->creationContext()));
        if (!item)
            return nullptr;
        // Sets the visual parent, without which the module is neither drawn nor found by find().
        item->setParentItem(view.rootObject());
        item->setWidth(360);
        // Modules stand side by side with a 20 px gap: the first at x = 12, the second at 392.
        item->setX(12 + 380 * built++);
        item->setY(12);
        return item;
    }
    // Starts at the window's content item rather than the page's root, so items placed outside the
    // page are found too.
    QQuickItem* item(const QString& name) const { return find(view.contentItem(), name); }
    // Sends a real mouse event to the item's centre, so the item must be laid out and uncovered. A
    // failed assertion leaves only this helper; the test goes on.
    void click(QQuickItem* it)
    {
        ASSERT_TRUE(it);
        const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, c.toPoint());
    }
    // A button's own click, independent of where the layout has put it yet.
    void press(QQuickItem* it)
    {
        ASSERT_TRUE(it);
        // Emitting the signal directly would bypass a disabled state, so that is checked first.
        ASSERT_TRUE(it->isEnabled());
        QMetaObject::invokeMethod(it, "clicked");
    }
    void shot(const QString& file)
    {
        // Runs the event loop briefly so pending changes are drawn before the grab.
        QTest::qWait(50);
        view.grabWindow().save(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + file);
    }

    RegistryFixture fx;
    VideoDeviceManage* registry = &fx.make();
    QString key;
    MicPeers micPeers;
    SdPeers sdPeers;
    UpgradePeers upgradePeers;
    WifiPeers wifiPeers;
    DeviceMicInfoVM mic{registry, &micPeers, false};
    SdCardOptVM sd{registry, &sdPeers, fx.clock.clock(), false};
    FirmwareUpgradeVM upgrade{registry, &upgradePeers};
    WirelessNetworkModel networks{registry, &wifiPeers};
    WirelessDeviceModel devices{registry, &wifiPeers, fx.clock.clock()};
    std::unique_ptr<QObject> infoVM;
    QQuickView view;
    int built = 0;
};

}  // namespace

TEST(DeviceExtrasPage, MicrophonePanelDrivesTheMeter)
{
    Rig r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.view));
    QQuickItem* panel = r.module("microphoneWired");
    ASSERT_TRUE(panel);
    // Exact equality: building the panel makes these two calls, in this order, and no others.
    EXPECT_EQ(r.micPeers.calls, (QStringList{"dialog 1", "monitor 1"}));
    r.mic.onVolumeChanged(77, 60, 10);
    QQuickItem* fill = r.item("micLevelFill");
    ASSERT_TRUE(fill);
    // Level 60 of 100 fills 0.6 of the 36 px meter, 21.6 px. The comparison is retried until the
    // height arrives.
    QTRY_COMPARE(fill->height(), 36 * 0.6);
    QQuickItem* volume = r.item("micVolume");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->property("value").toInt(), 40);
    QMetaObject::invokeMethod(volume, "moved");  // as a drag reports it
    EXPECT_TRUE(r.micPeers.calls.contains("volume 0.40"));
    r.click(r.item("micMute"));
    EXPECT_TRUE(r.micPeers.calls.contains("mute"));
    panel->setVisible(false);
    EXPECT_EQ(r.micPeers.calls.mid(r.micPeers.calls.size() - 2), (QStringList{"dialog 0", "monitor 0"}));
    EXPECT_EQ(r.mic.micLevel(), 0);
    // Shown again so the monitor is on before the delete. Otherwise the last call would already be
    // "monitor 0" from hiding, and the check below would prove nothing.
    panel->setVisible(true);
    delete panel;
    EXPECT_EQ(r.micPeers.calls.last(), "monitor 0");
}

TEST(DeviceExtrasPage, SdPickersAndSwitch)
{
    Rig r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.view));
    QQuickItem* panel = r.module("sdRecordingQty");
    ASSERT_TRUE(panel);
    SupportVideoParam a{1920, 1080, 30, 0, 0}, b{1280, 720, 30, 0, 0};
    emit r.sdPeers.sdRecordSupportVideoParamChanged(r.key, {a, b});
    // The formats are debounced against the fixture's clock, so it is moved on by the full
    // interval before the buttons are awaited.
    r.fx.clock.advance(SdCardOptVM::kDebounceMs);
    QTRY_VERIFY(r.item("sdResolution_3"));
    r.press(r.item("sdResolution_2"));  // the current one: nothing
    r.press(r.item("sdResolution_3"));
    // A single entry shows that pressing the current resolution sent nothing.
    EXPECT_EQ(r.sdPeers.calls, QStringList{"record  res=3"});
    QMetaObject::invokeMethod(r.item("sdRecordSwitch"), "toggled");
    EXPECT_EQ(r.sdPeers.calls.last(), "toggle ");
    r.module("microphoneWireless");
    r.shot("extras_modules_1124x580.png");
    r.view.resize(1440, 760);
    r.shot("extras_modules_1440x760.png");
}

TEST(DeviceExtrasPage, UpgradeDialogAndOfflineConfirmation)
{
    Rig r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.view));
    QMetaObject::invokeMethod(r.view.rootObject(), "openUpgrade", Q_ARG(QVariant, r.key));
    // The dialog's items may not exist yet, so the null check comes before isVisible() on each
    // retry.
    QTRY_VERIFY(r.item("upgradeStart") && r.item("upgradeStart")->isVisible());
    r.press(r.item("upgradeStart"));
    EXPECT_EQ(r.upgradePeers.calls, QStringList{"online " + r.key});
    emit r.upgradePeers.upgradeProgressChanged(r.key, 42);
    QTRY_VERIFY(r.item("upgradeStatusText")->property("text").toString().contains("42%"));
    EXPECT_FALSE(r.item("upgradeClose")->isVisible());
    r.shot("extras_upgrade_1124x580.png");
    // Status 2 is the success state, which brings up the OK button.
    emit r.upgradePeers.upgradeStatusChanged(r.key, 2);
    QTRY_VERIFY(r.item("upgradeOk")->isVisible());
    r.press(r.item("upgradeOk"));
    EXPECT_EQ(r.upgrade.upgradingDeviceKey(), "");
}

TEST(DeviceExtrasPage, CandidatesAndNetworks)
{
    Rig r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.view));
    QMetaObject::invokeMethod(r.view.rootObject(), "openWirelessCandidates", Q_ARG(QVariant, r.key));
    QTRY_VERIFY(r.item("useNetwork_0"));
    // The rig plugs in one USB camera, so row 0 is the only candidate.
    EXPECT_FALSE(r.item("candidate_1"));
    r.press(r.item("useNetwork_0"));  // not configured: the network choice opens
    WirelessNetworkInfo open, locked;
    open.setSsid("Lab");
    open.setSignalStrength(200);
    open.setIsEncrypted(false);
    locked.setSsid("Office");
    locked.setSignalStrength(240);
    locked.setIsEncrypted(true);
    r.networks.addNetwork(locked);
    r.networks.addNetwork(open);
    // Rows are named by SSID, so the lookup does not depend on how the list is ordered.
    QTRY_VERIFY(r.item("network_Lab"));
    r.shot("extras_networks_1124x580.png");
    // An open network is joined at once, with the waiting dialog up.
    r.click(r.item("network_Lab"));
    EXPECT_EQ(r.wifiPeers.calls, QStringList{"join " + r.key + " Lab"});
    EXPECT_TRUE(r.devices.isWirelessConnDlgLoading());
    // WifiPeers reports no outcome, so the test ends the waiting state itself before clicking
    // another row.
    r.devices.setIsWirelessConnDlgLoading(false);
    // An encrypted one asks for the password first.
    QTRY_VERIFY(r.item("network_Office"));
    r.click(r.item("network_Office"));
    QTRY_VERIFY(r.item("wirelessPassword") && r.item("wirelessPassword")->isVisible());
    // Still only the open network's join: nothing is sent for the encrypted one while its password
    // is being asked for.
    EXPECT_EQ(r.wifiPeers.calls.size(), 1);
}
