// The camera list over the real registry on a manual clock: display order, the hand-over
// of the controlled camera, removing and disconnecting, and the connection switching
// with its 15 s guard.
#include "FakeDevicePagePeers.h"
#include "RegistryFakes.h"
#include "VideoDeviceVM.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Runs VideoDeviceVM against a real device registry whose network link, page peers and clock are
// fakes. A test fills the registry through the rig, acts on the view model, and then checks three
// places: the registry's records, the signals caught by spies, and the calls noted by the peers.
// Delayed work needs fx.advance(), and a queued signal needs processEvents(), so a check made
// before either sees the earlier state. Every test builds its own rig, so no state passes between
// them.
struct ListRig {
    ListRig()
    {
        registry = &fx.make();
        fx.installAll(*registry);
        // The rig keeps its own pointer to the link after installing it, so that a test can still
        // change its answers later, as the reconnect test does with scanResult.
        link = std::make_shared<FakeNetLink>(fx.log);
        registry->installNetLink(link);
    }
    // Type 1 is a USB camera, 2 Wi-Fi, 3 user-disconnected and 0 not configured; sta 0 is offline.
    // The name, product and serial are derived from the key, so "K1" is later recognised in a peer
    // call as "K1-product K1-sn K1".
    void add(const QString& key, int type, int sta, quint32 index, quint32 pid = 0x0144)
    {
        VideoDeviceInfo d = makeDevice(key, pid, type, sta, index);
        d.setDeviceName(key + "-name");
        d.setProductName(key + "-product");
        d.setDeviceSn(key + "-sn");
        registry->addVideoDevice(d);
    }
    VideoDeviceVM& vm()
    {
        // Built on first use, so a test can put cameras and a controlled device into the registry
        // before the view model first sees it. Later calls return the same object, which keeps the
        // spies attached.
        if (!model)
            model = std::make_unique<VideoDeviceVM>(registry, &peers, fx.clock.clock());
        return *model;
    }
    QStringList shownKeys()
    {
        QStringList keys;
        for (const QJsonObject& o : vm().getDeviceGroupData())
            keys << o.value("buttonKey").toString();
        return keys;
    }
    // The order as the registry holds it, to be compared with shownKeys(): a move has to reach
    // both sides.
    QStringList registryDisplayOrder() const
    {
        QStringList keys;
        for (const auto& d : registry->getAllConfiguredDevicesInDisplayOrder())
            keys << d.deviceKey();
        return keys;
    }
    // The key must already be in the registry, because the lookup is dereferenced unchecked. The
    // 500 ms let the registry's delayed announcement go out here, so that it is not counted by a
    // spy the test creates afterwards.
    void controlRegistry(const QString& key)
    {
        registry->setControlledDevice({key, registry->findVideoDeviceByKey(key)->deviceIndex()});
        fx.advance(500);
    }

    // Members are destroyed in reverse order, so the model goes first, while the peers, the
    // registry and the clock it was given still exist. Keep it declared last.
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    std::shared_ptr<FakeNetLink> link;
    FakeDevicePagePeers peers;
    std::unique_ptr<VideoDeviceVM> model;
};

using Results = QList<std::tuple<QString, bool, int>>;

// Turns each caught signal into a (key, success, code) tuple so that a whole sequence can be
// compared at once. The signal must carry at least three arguments.
Results results(const QSignalSpy& spy)
{
    Results out;
    for (const auto& args : spy)
        out.append({args.at(0).toString(), args.at(1).toBool(), args.at(2).toInt()});
    return out;
}

}  // namespace

TEST(VideoDeviceVM, DragOrderIsHandedToTheRegistryAndOfflineCamerasStayLast)
{
    ListRig rig;
    rig.add("K1", 1, 1, 1);
    rig.add("K2", 1, 1, 2);
    rig.add("K3", 1, 1, 3);
    rig.add("K4", 2, 0, 0);  // offline Wi-Fi camera
    // Creating the spy also creates the view model, after the four cameras were added, so only the
    // moves below are counted.
    QSignalSpy listSpy(&rig.vm(), &VideoDeviceVM::deviceListChanged);
    EXPECT_EQ(rig.shownKeys(), QStringList({"K1", "K2", "K3", "K4"}));

    struct Step {
        QString moving, reference;
        QStringList expected;
    };
    // The steps build on each other: each starts from the order the one before left. An empty
    // reference means the end of the online cameras, so K2 goes from second place to third, still
    // ahead of the offline K4.
    const Step steps[] = {
        {"K2", "", {"K1", "K3", "K2", "K4"}},   {"K3", "K1", {"K3", "K1", "K2", "K4"}},
        {"K1", "K4", {"K3", "K2", "K1", "K4"}},  // offline reference: last among the online ones
        {"K4", "K3", {"K3", "K2", "K1", "K4"}},  // an offline camera is not dragged
        {"K2", "K2", {"K3", "K2", "K1", "K4"}},
    };
    for (const Step& s : steps) {
        rig.vm().moveDeviceBefore(s.moving, s.reference);
        EXPECT_EQ(rig.shownKeys(), s.expected) << s.moving.toStdString() << " before " << s.reference.toStdString();
        EXPECT_EQ(rig.registryDisplayOrder(), s.expected);
    }
    // Five moves but three signals: dragging the offline K4 and dropping K2 on itself change
    // nothing and must stay silent.
    EXPECT_EQ(listSpy.count(), 3);
    // The stored order holds the online cameras only; K4 is shown last without being part of it.
    EXPECT_EQ(rig.vm().displayOrder(), QStringList({"K3", "K2", "K1"}));

    // A camera that comes online later, not in the order, goes after those that are.
    rig.add("K5", 1, 1, 5);
    EXPECT_EQ(rig.shownKeys(), QStringList({"K3", "K2", "K1", "K5", "K4"}));
}

TEST(VideoDeviceVM, DisplayRecordsOfOnlineAndOfflineCameras)
{
    ListRig rig;
    rig.add("ON", 1, 1, 1);
    rig.add("OFF", 2, 0, 0);
    rig.add("GONE", 0, 0, 0);  // not configured
    rig.registry->updateDeviceIsNeedUpdateFirmware("ON", true);
    rig.registry->updateCustomDeviceName("OFF", "Desk");
    const auto records = rig.vm().getDeviceGroupData();
    // Three cameras were added, but the one of type 0 gets no record and is not counted.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(rig.vm().deviceCount(), 2);
    const QJsonObject on = records[0];
    EXPECT_EQ(on.value("bottomTagText").toString(), "ON-name");
    EXPECT_FALSE(on.value("isOffline").toBool());
    EXPECT_FALSE(on.value("isShowEnabled").toBool());
    EXPECT_EQ(on.value("topRightTagText").toString(), "");
    // The whole object is compared, so this also proves that the firmware badge of an online
    // camera carries no badgeIcon.
    EXPECT_EQ(on.value("badgeConfig").toObject(), QJsonObject({{"isShow", true}, {"width", 10}, {"height", 10}}));
    const QJsonObject off = records[1];
    // The custom name wins over the device name, which would have been "OFF-name".
    EXPECT_EQ(off.value("bottomTagText").toString(), "Desk");
    EXPECT_TRUE(off.value("isOffline").toBool());
    EXPECT_TRUE(off.value("isShowEnabled").toBool());
    EXPECT_EQ(off.value("badgeConfig").toObject(),
              QJsonObject({{"isShow", true},
                           {"badgeIcon", "qrc:res2/data/image/icon/device_page/offline/line.svg"},
                           {"width", 16},
                           {"height", 16}}));
}

// Cameras enumerated under a chip's boot-loader ids (the upgrade-mode rows of the supported
// device table), named after the model their flash carries, as the model table names them.
TEST(VideoDeviceVM, UpgradeModeCamerasShowTheirModelAndTheirState)
{
    struct Case {
        quint16 usbPid;
        quint32 flashPid;
        bool upgradeMode;
        const char* model;
    };
    const Case cases[] = {
        {0x6377, 0x0103, true, "Y305"},     // Sonix upgrade mode
        {0x7609, 0x0112, true, "Y305 4K"},  // FIC760x boot ROM
        {0x0116, 0x0116, false, ""},        // a camera running its firmware
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usbPid);
        // Every row uses the key "UP", so each needs a registry of its own.
        ListRig rig;
        VideoDeviceInfo d = makeDevice("UP", c.flashPid, 1, 1, 1);
        // The camera is made with its flash id, then only the product id is replaced by the one
        // seen on USB. The first row is made as 0x0103, enumerates as 0x6377 and must still be
        // shown as Y305.
        d.setProductId(c.usbPid);
        rig.registry->addVideoDevice(d);
        const auto records = rig.vm().getDeviceGroupData();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].value("isUpgradeMode").toBool(), c.upgradeMode);
        EXPECT_EQ(VideoDeviceVM::isUpgradeModeDevice(d), c.upgradeMode);
        // The name is compared for upgrade mode only; the empty model in the last row is never
        // checked.
        if (c.upgradeMode)
            EXPECT_EQ(records[0].value("bottomTagText").toString(), c.model);
    }
}

TEST(VideoDeviceVM, TwoChoicesShowAtOnceAndTheRegistryAnnouncesTheSecond)
{
    ListRig rig;
    rig.add("K1", 1, 1, 1);
    rig.add("K2", 1, 1, 2);
    rig.add("K3", 1, 1, 3);
    rig.controlRegistry("K1");
    EXPECT_EQ(rig.vm().controlledDeviceKey(), "K1");

    QSignalSpy keySpy(&rig.vm(), &VideoDeviceVM::deviceKeyChanged);
    QSignalSpy announced(rig.registry, &VideoDeviceManage::controlledDeviceChanged);
    rig.vm().changeControlledDeviceKey("K2");
    EXPECT_EQ(rig.vm().controlledDeviceKey(), "K2");
    // Less than the registry's 500 ms delay, so the second choice arrives while the first is still
    // waiting to be announced.
    rig.fx.advance(100);
    rig.vm().changeControlledDeviceKey("K3");
    EXPECT_EQ(rig.vm().controlledDeviceKey(), "K3");
    EXPECT_EQ(keySpy.count(), 2);
    // This is 599 ms after K2 was chosen, so silence here shows that choosing K3 restarted the
    // wait and dropped K2's announcement. One more millisecond completes 500 ms for K3.
    rig.fx.advance(499);
    EXPECT_EQ(announced.count(), 0);
    rig.fx.advance(1);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).value<VideoDeviceManage::DevicePair>(), VideoDeviceManage::DevicePair("K3", 3));
    // The view model already held K3 when the registry announced it, so the key is not signalled a
    // second time.
    EXPECT_EQ(keySpy.count(), 2);

    // The current key, an unknown key and an announced empty device change nothing.
    rig.vm().changeControlledDeviceKey("K3");
    rig.vm().changeControlledDeviceKey("NOPE");
    rig.fx.advance(600);
    EXPECT_EQ(rig.vm().controlledDeviceKey(), "K3");
    EXPECT_EQ(rig.registry->controlledDeviceKey(), "K3");
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(keySpy.count(), 2);
}

TEST(VideoDeviceVM, RemovingTheControlledCameraHandsControlToTheFirstInRegistryOrder)
{
    ListRig rig;
    rig.add("K1", 2, 1, 0x80000001u);
    rig.add("K2", 1, 1, 2);
    rig.add("K3", 1, 1, 3);
    // The display order is now K3, K1, K2 while the registry still has K1 first. Only with this
    // difference can the hand-over to K1 below show which order is used.
    rig.vm().moveDeviceBefore("K3", "K1");  // display order differs from registry order
    rig.controlRegistry("K2");

    rig.vm().removeDevice("K2");
    // A USB camera is removed through its device index, here 2, and not through its key.
    EXPECT_EQ(rig.peers.calls, QStringList({"removeUsb 2"}));
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("K2")->connectedType(), ConnectedType(0));
    rig.fx.advance(500);
    EXPECT_EQ(rig.registry->controlledDevice(), VideoDeviceManage::DevicePair("K1", 0x80000001u));
    EXPECT_EQ(rig.vm().deviceCount(), 2);

    // Wi-Fi: the record is user-disconnected before the link is closed.
    rig.peers.calls.clear();
    // Starts at a value the check below rejects, so the test also fails if the disconnect callback
    // never runs.
    ConnectedType typeAtDisconnect = ConnectedType(0);
    rig.peers.onDisconnect = [&] { typeAtDisconnect = rig.registry->findVideoDeviceByKey("K1")->connectedType(); };
    rig.vm().removeDevice("");  // the controlled one
    EXPECT_EQ(typeAtDisconnect, USER_DISCONNECTED);
    EXPECT_EQ(rig.peers.calls, QStringList({"disconnectNetDev K1-product K1-sn K1"}));
    rig.fx.advance(500);
    EXPECT_EQ(rig.registry->controlledDeviceKey(), "K3");

    rig.vm().removeDevice("K3");
    rig.fx.advance(500);
    // With no configured camera left, control passes to the empty pair: no key and index 0.
    EXPECT_EQ(rig.registry->controlledDevice(), VideoDeviceManage::DevicePair(QString(), 0));
    EXPECT_EQ(rig.vm().deviceCount(), 0);
    EXPECT_TRUE(rig.vm().getDeviceGroupData().isEmpty());
    EXPECT_EQ(rig.peers.counts.last(), 0);
    // The records stay in the registry.
    EXPECT_EQ(rig.registry->getAllVideoDevices().size(), 3);
}

TEST(VideoDeviceVM, DisconnectOfAUserDisconnectedOrUnknownCameraDoesNothing)
{
    ListRig rig;
    rig.add("K1", 3, 0, 0);
    rig.vm().disConnect("K1");
    rig.vm().disConnect("NOPE");
    EXPECT_TRUE(rig.peers.calls.isEmpty());
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("K1")->connectedType(), USER_DISCONNECTED);
}

TEST(VideoDeviceVM, ToggleOutcomes)
{
    ListRig rig;
    rig.add("USB", 1, 1, 1);
    rig.add("WIFI", 2, 1, 0x80000002u);
    rig.add("OFF", 3, 0, 0);
    QSignalSpy outcome(rig.registry, &VideoDeviceManage::sigConnectedWifiResult);
    QSignalSpy notPlugged(&rig.vm(), &VideoDeviceVM::sigShowUsbNotConnectedDlg);

    // An unknown key is not ignored: it reports failure code 6, the first entry in the results
    // compared below.
    rig.vm().toggleConnectedType("NOPE");
    // Verified link, computer not on Wi-Fi: success at once with the link's index.
    rig.peers.links["USB"] = {6, 0x80000007u};
    rig.vm().toggleConnectedType("USB");
    // The record takes over the link's index, 0x80000007, in place of its USB index 1.
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("USB")->deviceIndex(), 0x80000007u);
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("USB")->connectedType(), WIFI_CONNECTED);
    // On another Wi-Fi than the camera: validation, which finds no saved configuration.
    rig.registry->updateDeviceConnectedType("USB", USB_CONNECTED, 1, false);
    rig.peers.computerOnWifi = true;
    rig.peers.validations["USB"] = {false, 8};
    rig.vm().toggleConnectedType("USB");
    // Valid: the join starts and its outcome comes later.
    rig.peers.validations["USB"] = {true, 0};
    rig.vm().toggleConnectedType("USB");
    // Four toggles but three outcomes: the last one only starts the join, which reports nothing
    // yet.
    EXPECT_EQ(results(outcome), Results({{"NOPE", false, 6}, {"USB", true, 0}, {"USB", false, 8}}));
    EXPECT_EQ(rig.peers.calls, QStringList({"validate USB", "validate USB", "join USB"}));

    // Wi-Fi camera without a cable: the notice, the camera stays on Wi-Fi.
    rig.peers.calls.clear();
    rig.vm().toggleConnectedType("WIFI");
    EXPECT_EQ(notPlugged.count(), 1);
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("WIFI")->connectedType(), WIFI_CONNECTED);
    // With the cable: USB, and the link closes without the disconnecting notice.
    rig.fx.usb->plug(0x0144, "wifi-sn", 9);
    rig.fx.usb->devices.last().serialNumber = "wifi-sn";
    // The key is computed from the ids and serial of the plugged camera, so the record added under
    // it can be matched to the cable. The product id agrees with the default in add().
    const QString usbKey = VideoDeviceManage::generateUniqueSn(0x328F, 0x0144, "wifi-sn", 0);
    rig.add(usbKey, 2, 1, 0x80000003u);
    rig.vm().toggleConnectedType(usbKey);
    EXPECT_EQ(rig.registry->findVideoDeviceByKey(usbKey)->connectedType(), USB_CONNECTED);
    EXPECT_EQ(rig.registry->findVideoDeviceByKey(usbKey)->deviceIndex(), 9u);
    // The last field, the key, is empty here, whereas removing a Wi-Fi camera passes it; the
    // expected text therefore ends in a space.
    EXPECT_EQ(rig.peers.calls, QStringList({QStringLiteral("disconnectNetDev %1-product %1-sn ").arg(usbKey)}));

    // A user-disconnected camera has nothing to switch: neither an outcome nor a notice follows,
    // so both counts stay as they were.
    rig.vm().toggleConnectedType("OFF");
    EXPECT_EQ(outcome.count(), 3);
    EXPECT_EQ(notPlugged.count(), 1);
}

TEST(VideoDeviceVM, ReconnectScansOnceAndTheGuardDecides)
{
    ListRig rig;
    rig.add("CAM", 2, 0, 0);
    rig.add("CAM2", 2, 0, 0);
    QSignalSpy outcome(rig.registry, &VideoDeviceManage::sigConnectedWifiResult);
    rig.fx.log->calls.clear();

    rig.vm().refreshConnect("NOPE");
    EXPECT_EQ(results(outcome), Results({{"NOPE", false, 6}}));

    // Twice within 15 s: one scan. The scan ends without a link object: 10.
    rig.vm().refreshConnect("CAM");
    // Only 5 s into the 15 s guard, so the second request for the same camera must not start
    // another scan.
    rig.fx.advance(5000);
    rig.vm().refreshConnect("CAM");
    EXPECT_EQ(rig.fx.log->calls.count("scan"), 1);
    emit rig.peers.deviceScanEnd(1, false);
    EXPECT_EQ(outcome.count(), 1);  // queued
    QCoreApplication::processEvents();
    EXPECT_EQ(results(outcome).last(), std::make_tuple(QString("CAM"), false, 10));
    // The finished attempt frees the pending key, so CAM2 can be tried at once although CAM's 15 s
    // have not run out.
    EXPECT_TRUE(rig.vm().pendingReconnectKey().isEmpty());

    // Found but not verified: nothing until 15 s, then 10.
    rig.vm().refreshConnect("CAM2");
    // The link is set after the request and before the scan end, as if the scan had found it.
    // State 3 is a link not yet verified; 6, used further down, is a verified one.
    rig.peers.links["CAM2"] = {3, 0x80000004u};
    emit rig.peers.deviceScanEnd(2, false);
    QCoreApplication::processEvents();
    // The clock has not moved since refreshConnect("CAM2"), so the guard is tested to the
    // millisecond: silent at 14999, failure 10 at 15000.
    rig.fx.advance(14999);
    EXPECT_EQ(outcome.count(), 2);
    rig.fx.advance(1);
    EXPECT_EQ(results(outcome).last(), std::make_tuple(QString("CAM2"), false, 10));

    // Connected by then: no outcome from the view model.
    rig.peers.links.clear();
    rig.vm().refreshConnect("CAM");
    rig.peers.links["CAM"] = {3, 0x80000005u};
    emit rig.peers.deviceScanEnd(3, false);
    QCoreApplication::processEvents();
    // The guard looks at the record when it runs out; marked connected before then, the camera
    // gets no failure and the count stays at 3.
    rig.registry->updateDeviceConnectedSta("CAM", CONNECTED_STA_CONNECTED);
    rig.fx.advance(15000);
    EXPECT_EQ(outcome.count(), 3);

    // Scan end with a verified link: the toggle reports success with its index.
    rig.peers.links.clear();
    rig.registry->updateDeviceConnectedSta("CAM2", CONNECTED_STA_INITIAL);
    rig.vm().refreshConnect("CAM2");
    rig.peers.links["CAM2"] = {6, 0x80000006u};
    emit rig.peers.deviceScanEnd(4, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(results(outcome).last(), std::make_tuple(QString("CAM2"), true, 0));
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("CAM2")->deviceIndex(), 0x80000006u);
    // Runs past the guard time to show that the success already reported is not followed by a late
    // failure.
    rig.fx.advance(15000);
    EXPECT_EQ(outcome.count(), 4);

    // No local network: 5 and nothing pending.
    rig.peers.links.clear();
    rig.link->scanResult = -1;
    rig.vm().refreshConnect("CAM");
    // The failed scan is reported within the call itself, with no scan end, event processing or
    // clock step needed.
    EXPECT_EQ(results(outcome).last(), std::make_tuple(QString("CAM"), false, 5));
    EXPECT_TRUE(rig.vm().pendingReconnectKey().isEmpty());
}

TEST(VideoDeviceVM, UsbArrivalNotices)
{
    ListRig rig;
    QSignalSpy usbConnected(&rig.vm(), &VideoDeviceVM::sigShowUsbConnectedDlg);
    QSignalSpy wirelessTips(&rig.vm(), &VideoDeviceVM::sigShowWirelessConnectTipsDlg);
    // The signals are emitted by hand with no camera in the registry, so the arguments alone
    // decide. A, already connected over Wi-Fi, gets the USB notice and B the wireless tips. C
    // differs from B only in the last flag and gets nothing, and neither does D, which is
    // connected over USB.
    emit rig.registry->sigUsbDeviceAdded("A", CONNECTED_STA_CONNECTED, WIFI_CONNECTED, true);
    emit rig.registry->sigUsbDeviceAdded("B", CONNECTED_STA_INITIAL, ConnectedType(0), true);
    emit rig.registry->sigUsbDeviceAdded("C", CONNECTED_STA_INITIAL, ConnectedType(0), false);
    emit rig.registry->sigUsbDeviceAdded("D", CONNECTED_STA_CONNECTED, USB_CONNECTED, false);
    ASSERT_EQ(usbConnected.count(), 1);
    EXPECT_EQ(usbConnected.at(0).at(0).toString(), "A");
    ASSERT_EQ(wirelessTips.count(), 1);
    EXPECT_EQ(wirelessTips.at(0).at(0).toString(), "B");
}
