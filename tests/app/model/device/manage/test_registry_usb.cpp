/*
 * Feeds USB arrivals, removals and raw reply bytes into a device registry backed by fakes, then
 * checks the stored records, the Qt signals sent and the calls noted in a shared log. A camera is
 * first plugged into the fake USB manager and then announced with onUsbDeviceAdded, since the
 * registry drops a device the manager does not list. Later tests pass hand-built replies through
 * receiveDataSync to cover Wi-Fi scan and connect answers.
 */
#include "RegistryFakes.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A key joins the decimal product id, the decimal vendor id and the serial: 0x012D is 301 and
// 0x328F is 12943, so serial S1 gives 301_12943_S1.
const QString kPlain = "301_12943_S1";  // 0x012D, not Wi-Fi-capable
const QString kWifi = "221_12943_W1";   // 0x00DD, Wi-Fi-capable

}  // namespace

// A camera without Wi-Fi gets USB_CONNECTED, the connected state and its USB index 5 straight from
// the arrival call.
TEST(RegistryUsb, PlainCameraArrivalAndRemoval)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    QSignalSpy usbAdded(&r, &VideoDeviceManage::sigUsbDeviceAdded);
    f.usb->plug(0x012D, "S1", 5);
    r.onUsbDeviceAdded(0x328F, 0x012D, "S1", 5, "cam", 0);
    auto d = r.findVideoDeviceByKey(kPlain);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->connectedType(), USB_CONNECTED);
    EXPECT_EQ(d->connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_TRUE(d->isUsbInserted());
    EXPECT_EQ(d->deviceIndex(), 5u);
    ASSERT_EQ(usbAdded.count(), 1);
    // The fourth signal argument is false here, and true for the camera that stays on its Wi-Fi
    // link in WifiCameraKeepsLiveWifiConnection.
    EXPECT_FALSE(usbAdded.at(0).at(3).toBool());
    EXPECT_TRUE(f.log->calls.contains("init " + kPlain + " 1 5"));
    EXPECT_TRUE(f.log->calls.contains("needUpdate " + kPlain));
    // The choice of controlled camera is debounced, so time has to move on before the key can be
    // expected.
    f.advance(500);
    EXPECT_EQ(r.controlledDeviceKey(), kPlain);

    // The manager's list is emptied before the removal call, so that list and event agree.
    f.usb->devices.clear();
    r.onUsbDeviceRemoved(0x328F, 0x012D, "S1", 5, 0, true);
    d = r.findVideoDeviceByKey(kPlain);
    ASSERT_TRUE(d.has_value());  // the record stays
    EXPECT_EQ(d->connectedSta(), CONNECTED_STA_INITIAL);
    EXPECT_FALSE(d->isUsbInserted());
}

TEST(RegistryUsb, UnknownUsbDeviceDropped)
{
    RegistryFixture f;
    auto& r = f.make();
    r.onUsbDeviceAdded(0x328F, 0x012D, "S1", 5, "cam", 0);  // not in the manager's list
    EXPECT_TRUE(r.getAllVideoDevices().isEmpty());
}

// Plugging a cable into a camera with a live Wi-Fi link only marks it as inserted. Type, state and
// index stay those of the wireless link.
TEST(RegistryUsb, WifiCameraKeepsLiveWifiConnection)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    auto w = makeDevice(kWifi, 0x00DD, WIFI_CONNECTED, 1, 0x80000001u);
    r.addVideoDevice(w);
    QSignalSpy usbAdded(&r, &VideoDeviceManage::sigUsbDeviceAdded);
    QSignalSpy wAdded(&r, &VideoDeviceManage::wirelessDeviceAdded);
    QSignalSpy wRemoved(&r, &VideoDeviceManage::wirelessDeviceRemoved);
    // Adding the record may already have logged calls; clearing leaves only what the USB arrival
    // causes.
    f.log->calls.clear();
    f.hostWifi = "office";
    f.usb->plug(0x00DD, "W1", 6, "CAM-W");
    r.onUsbDeviceAdded(0x328F, 0x00DD, "W1", 6, "CAM-W", 0);
    EXPECT_TRUE(f.log->calls.contains("ssidHistory " + kWifi));
    auto d = r.findVideoDeviceByKey(kWifi);
    EXPECT_EQ(d->connectedType(), WIFI_CONNECTED);
    EXPECT_EQ(d->connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_TRUE(d->isUsbInserted());
    // The index is still the network one, not the USB index 6 passed in the arrival call.
    EXPECT_EQ(d->deviceIndex(), 0x80000001u);
    // The wireless signals follow the cable here: one wirelessDeviceAdded on insertion and one
    // wirelessDeviceRemoved on removal, while the Wi-Fi connection state stays connected.
    EXPECT_EQ(wAdded.count(), 1);
    ASSERT_EQ(usbAdded.count(), 1);
    EXPECT_EQ(usbAdded.at(0).at(2).value<ConnectedType>(), WIFI_CONNECTED);
    EXPECT_TRUE(usbAdded.at(0).at(3).toBool());
    EXPECT_TRUE(f.log->calls.contains("battery " + kWifi));
    EXPECT_TRUE(f.log->calls.contains("charge " + kWifi));
    EXPECT_TRUE(f.log->calls.contains("funcUsage " + kWifi));

    f.usb->devices.clear();
    r.onUsbDeviceRemoved(0x328F, 0x00DD, "W1", 6, 0, true);
    d = r.findVideoDeviceByKey(kWifi);
    EXPECT_FALSE(d->isUsbInserted());
    EXPECT_EQ(d->connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_EQ(wRemoved.count(), 1);
}

// The record is of Wi-Fi type but its state is 0, not connected, so the cable takes over: the type
// turns to USB and index 0x80000001 is replaced by 6.
TEST(RegistryUsb, WifiCameraWithWifiDownBecomesUsb)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice(kWifi, 0x00DD, WIFI_CONNECTED, 0, 0x80000001u));
    f.usb->plug(0x00DD, "W1", 6, "CAM-W");
    r.onUsbDeviceAdded(0x328F, 0x00DD, "W1", 6, "CAM-W", 0);
    auto d = r.findVideoDeviceByKey(kWifi);
    EXPECT_EQ(d->connectedType(), USB_CONNECTED);
    EXPECT_EQ(d->connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_EQ(d->deviceIndex(), 6u);
}

// A Wi-Fi-capable camera seen for the first time is recorded under its reported name, but its
// connection type stays 0 on arrival, unlike a plain camera's.
TEST(RegistryUsb, NewWifiCapableCameraHasNoType)
{
    RegistryFixture f;
    auto& r = f.make();
    f.usb->plug(0x00DD, "W1", 6, "CAM-W");
    r.onUsbDeviceAdded(0x328F, 0x00DD, "W1", 6, "CAM-W", 0);
    auto d = r.findVideoDeviceByKey(kWifi);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(int(d->connectedType()), 0);
    EXPECT_EQ(d->deviceName(), "CAM-W");
}

// With an empty serial, the last part of the key is the real product id in decimal: 0x00A5 gives
// 165.
TEST(RegistryUsb, NoSerialKeyUsesRealProductId)
{
    RegistryFixture f;
    auto& r = f.make();
    f.usb->plug(0x012D, "", 5, "cam", 0x00A5);
    r.onUsbDeviceAdded(0x328F, 0x012D, "", 5, "cam", 0x00A5);
    EXPECT_TRUE(r.findVideoDeviceByKey("301_12943_165").has_value());
}

// The update flag depends on the HID channel and the model: 0x012D is flagged without a channel
// and not with one, while 0x0105 is not flagged even without a channel. The needUpdate call is
// logged once in all three cases, whatever the flag.
TEST(RegistryUsb, UpgradeFlagAndSpecialModel)
{
    struct Case {
        quint16 pid;
        bool channel;
        bool flagged;
    } cases[] = {{0x012D, false, true}, {0x012D, true, false}, {0x0105, false, false}};
    for (const auto& c : cases) {
        // A new fixture for each case keeps the log counts and the channel setting apart.
        RegistryFixture f;
        auto& r = f.make();
        f.installAll(r);
        f.usb->hidChannel = c.channel;
        f.usb->plug(c.pid, "S", 5);
        const QString key = VideoDeviceManage::generateUniqueSn(0x328F, c.pid, "S", 0);
        r.onUsbDeviceAdded(0x328F, c.pid, "S", 5, "cam", 0);
        EXPECT_EQ(r.findVideoDeviceByKey(key)->isNeedUpdateFireware(), c.flagged) << c.pid;
        EXPECT_EQ(f.log->calls.count("needUpdate " + key), 1) << c.pid;
    }
}

TEST(RegistryUsb, ExcludedNotice)
{
    RegistryFixture f;
    auto& r = f.make();
    // The signal comes from a shared instance, so the spy must exist before the calls whose
    // notices it counts.
    QSignalSpy notice(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigShowNotSupportDeviceNotice);
    r.onExcludedUsbDeviceAdded(0x328F, 0x0ABC, "X");
    r.onExcludedUsbDeviceAdded(0x328F, 0x00A5, "X");
    ASSERT_EQ(notice.count(), 2);
    // A product id without a known name is shown as four lower-case hex digits, so 0x0ABC becomes
    // PID_0x0abc. No record is made for either excluded device.
    EXPECT_EQ(notice.at(0).at(0).toString(), "PID_0x0abc");
    EXPECT_EQ(notice.at(1).at(0).toString(), "Morrin 4K");
    EXPECT_TRUE(r.getAllVideoDevices().isEmpty());
}

namespace {

// Builds a 64-byte scan reply with the BSSID in bytes 15 to 20, the SSID length in byte 21 and the
// SSID from byte 22. The length is a separate argument, so a test can state one that does not
// match the text.
QByteArray wifiListReply(const QByteArray& ssid, int ssidLen)
{
    QByteArray m(64, '\0');
    m[0] = 0x09;
    m[1] = 0x06;
    m[2] = 0x01;
    m[3] = 0x00;
    m[10] = char(200);
    m[11] = 1;
    // The casts are needed where char is signed, because 0xFF and 0xC3 would then be narrowing
    // errors in the braces. Such values also show that the text form has two digits per byte, with
    // 0x0B printed as 0B.
    const char bssid[6] = {0x00, 0x1A, char(0xFF), 0x10, 0x0B, char(0xC3)};
    for (int i = 0; i < 6; ++i)
        m[15 + i] = bssid[i];
    m[21] = char(ssidLen);
    // The second bound stops a long SSID at the end of the buffer, after 64 - 22 = 42 bytes.
    for (int i = 0; i < ssid.size() && 22 + i < m.size(); ++i)
        m[22 + i] = ssid[i];
    return m;
}

}  // namespace

TEST(RegistryUsb, WifiScanReplyGivesNetwork)
{
    RegistryFixture f;
    auto& r = f.make();
    QSignalSpy added(&r, &VideoDeviceManage::networkAdded);
    const QByteArray ok = wifiListReply("home-net", 8);
    r.receiveDataSync(0x328F, 0x00DD, "W1", ok, size_t(ok.size()));
    ASSERT_EQ(added.count(), 1);
    const auto net = added.at(0).at(0).value<WirelessNetworkInfo>();
    EXPECT_EQ(net.ssid(), "home-net");
    EXPECT_EQ(net.bssid(), "00:1A:FF:10:0B:C3");
    EXPECT_TRUE(net.isEncrypted());

    // QByteArray copies on write, so changing byte 1 here leaves the valid reply intact for the
    // calls below.
    QByteArray otherType = ok;
    otherType[1] = 0x26;
    // An SSID has at most 32 bytes, so a stated length of 33 makes the reply invalid.
    const QByteArray tooLong = wifiListReply("x", 33);
    // The buffer is complete, but the stated size of 7 ends before the network data, so the reply
    // is dropped.
    r.receiveDataSync(0x328F, 0x00DD, "W1", ok, 7);
    r.receiveDataSync(0x328F, 0x00DD, "W1", tooLong, size_t(tooLong.size()));
    r.receiveDataSync(0x328F, 0x00DD, "W1", otherType, size_t(otherType.size()));
    r.receiveDataSync(0x328F, 0x00DD, "W1", ok.left(20), 64);  // claims more than arrived
    EXPECT_EQ(added.count(), 1);
}

// Using USB needs the camera in the manager's list. Until it is plugged in, sureSwitchToUsb
// returns false and leaves the record on Wi-Fi, and connectedWithUsb reports a failure.
TEST(RegistryUsb, SwitchAndUseOverUsb)
{
    RegistryFixture f;
    auto& r = f.make();
    QSignalSpy result(&r, &VideoDeviceManage::sigConnectedWifiResult);
    r.addVideoDevice(makeDevice(kWifi, 0x00DD, WIFI_CONNECTED, 1, 0x80000001u));
    EXPECT_FALSE(r.sureSwitchToUsb(kWifi));
    EXPECT_EQ(r.findVideoDeviceByKey(kWifi)->connectedType(), WIFI_CONNECTED);
    r.connectedWithUsb(kWifi);
    ASSERT_EQ(result.count(), 1);
    EXPECT_FALSE(result.at(0).at(1).toBool());  // no camera plugged in: not reported as success
    f.usb->plug(0x00DD, "W1", 6, "CAM-W");
    r.connectedWithUsb(kWifi);
    ASSERT_EQ(result.count(), 2);
    EXPECT_TRUE(result.at(1).at(1).toBool());
    // Code 4 comes with a success here and with a failure on a Wi-Fi timeout, so the bool has to
    // be read first.
    EXPECT_EQ(result.at(1).at(2).toInt(), 4);
    EXPECT_EQ(r.findVideoDeviceByKey(kWifi)->connectedType(), USB_CONNECTED);
}

TEST(RegistrySavedList, SavedUsbCameraPluggedInAtLoad)
{
    RegistryFixture f(R"({"301_12943_S1": {"deviceKey": "301_12943_S1", "deviceType": 301, "productId": 301,
                                            "connectedType": 1, "deviceSn": "S1"}})");
    // The camera must be plugged in before make(), which loads the saved list and matches it
    // against the cameras present.
    f.usb->plug(0x012D, "S1", 5);
    auto& r = f.make();
    auto d = r.findVideoDeviceByKey(kPlain);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_TRUE(d->isUsbInserted());
    EXPECT_EQ(d->deviceIndex(), 5u);
}

// Code 3 ends the attempt with failure 3. Code 0 asks for the station state and rescans: results 0
// and -2 leave the attempt open, and -1 ends it with failure 5.
TEST(RegistryUsb, WifiConnectReplyEndsOrContinuesAttempt)
{
    struct Case {
        int code;
        int scan;
        QString hostWifi;
        QList<int> failures;  // codes of the failures reported
        QStringList calls;
    };
    const QString key = VideoDeviceManage::generateUniqueSn(0x328F, 0x00DD, "W1", 0);
    const Case cases[] = {
        {3, 0, "home", {3}, {"ssidHistory " + key}},
        {3, 0, "", {3}, {}},
        {0, 0, "home", {}, {"ctrlStaNetInfo " + key + " 1", "scan"}},
        {0, -2, "home", {}, {"ctrlStaNetInfo " + key + " 1", "scan"}},
        {0, -1, "home", {5}, {"ctrlStaNetInfo " + key + " 1", "scan"}},
    };
    for (const auto& c : cases) {
        RegistryFixture f;
        f.hostWifi = c.hostWifi;
        auto& r = f.make();
        f.installAll(r);
        // The link writes to the same log as the other fakes, so the expected lists also fix the
        // order of calls between them.
        auto link = std::make_shared<FakeNetLink>(f.log);
        r.installNetLink(link);
        link->scanResult = c.scan;
        f.log->calls.clear();
        QSignalSpy result(&r, &VideoDeviceManage::sigConnectedWifiResult);
        // The length is given because the text contains zero bytes; without it the array would
        // stop after the first four. The result code then lands in byte 8.
        QByteArray reply("\x09\x06\x01\x01\x00\x00\x00\x00", 8);
        reply.append(char(c.code));
        r.receiveDataSync(0x328F, 0x00DD, "W1", reply, size_t(reply.size()));
        QList<int> failures;
        for (const auto& args : result) {
            EXPECT_FALSE(args.at(1).toBool());
            failures << args.at(2).toInt();
        }
        EXPECT_EQ(failures, c.failures) << c.code << " " << c.scan;
        EXPECT_EQ(f.log->calls, c.calls) << c.code << " " << c.scan;
        // After the deadline the reply is ignored.
        r.setWirelessConnectionTimedOut(key, true);
        f.log->calls.clear();
        result.clear();
        r.receiveDataSync(0x328F, 0x00DD, "W1", reply, size_t(reply.size()));
        EXPECT_EQ(result.count(), 0);
        EXPECT_TRUE(f.log->calls.isEmpty());
    }
}
