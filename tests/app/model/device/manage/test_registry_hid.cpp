// The registry's two Wi-Fi sends over a HID channel to a simulated camera, whose own
// decoder gives the bytes, and its replies fed back through the receive path.

#include "HidTestRig.h"
#include "RegistryFakes.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The fixture's USB device carries the same two ids and serial this key is built from, so a lookup
// by key and one by device info end at the same channel.
const QString kKey = VideoDeviceManage::generateUniqueSn(0x1A2B, 0x00C4, "SIM-SN", 0);

struct HidFixture : RegistryFixture {
    HidFixture()
    {
        VnUsbDevice d(0x1A2B, 0x00C4, "SIM-SN", "maker", "cam");
        d.index = 4;
        usb->devices.append(d);
        // The fake gives out this channel for the serial in ctrlSn; changing ctrlSn alone leaves
        // the device plugged in but without a channel, as ChannelByKey does.
        usb->ctrl = rig.ctrl;
        usb->ctrlSn = "SIM-SN";
        auto& r = make();
        installAll(r);
        link = std::make_shared<FakeNetLink>(log);
        r.installNetLink(link);
        r.installHostNetworkRefresh([this] { log->calls << "hostNetwork"; });
        auto rec = makeDevice(kKey, 0x00DD, 1, 1, 4);
        rec.setIsUsbInserted(true);
        r.addVideoDevice(rec);
        // The installs and the added record may log calls of their own; with the list emptied, a
        // test can compare it whole.
        log->calls.clear();
    }
    // Members are destroyed before the base, so the rig would go while the base's registry and USB
    // fake still held its channel. Both let go of it here first.
    ~HidFixture()
    {
        // Only the rig may hold the channel when it goes.
        reg.reset();
        usb->ctrl.reset();
    }
    // Waits for the camera's next reply and hands it to the registry as the USB manager would.
    bool deliverReply()
    {
        // Replies are counted, not taken out: delivered is the index of the first one not yet
        // handed over, so a reply that came before this call counts too, and none is handed over
        // twice.
        const size_t before = delivered;
        if (!vn::test::waitUntil([&] { return rig.receivedCopy().size() > before; }))
            return false;
        // A fresh copy after the wait may hold several new replies; they go in by the order
        // received. With delivered at 1 and three replies held, those at index 1 and 2 are handed
        // over and delivered becomes 3.
        const auto all = rig.receivedCopy();
        for (; delivered < all.size(); ++delivered) {
            const QByteArray msg(reinterpret_cast<const char*>(all[delivered].data()),
                                 qsizetype(all[delivered].size()));
            reg->receiveDataSync(0x1A2B, 0x00C4, "SIM-SN", msg, size_t(msg.size()));
        }
        return true;
    }
    size_t sentCount() const { return rig.camera->requests().size(); }

    HidRig rig{vn::sim::simModelPtzV2()};
    std::shared_ptr<FakeNetLink> link;
    size_t delivered = 0;
};

}  // namespace

TEST(RegistryHid, ChannelByKey)
{
    HidFixture f;
    EXPECT_EQ(f.reg->getUsbHidCtrlByKey(kKey), f.rig.ctrl);
    EXPECT_EQ(f.reg->getUsbHidCtrlByDeviceInfo(0x1A2B, 0x00C4, "SIM-SN"), f.rig.ctrl);
    EXPECT_EQ(f.reg->getUsbHidCtrlByKey("absent"), nullptr);
    // A plugged-in device without a channel answers empty, and nothing is sent.
    f.usb->ctrlSn = "other";
    EXPECT_EQ(f.reg->getUsbHidCtrlByKey(kKey), nullptr);
    QSignalSpy nets(f.reg.get(), &VideoDeviceManage::networkAdded);
    f.reg->scanWifiList(kKey);
    EXPECT_FALSE(f.reg->sendSetConnWifi(kKey, "SimNet", "", "password1", true));
    EXPECT_EQ(f.rig.device->writeCount(), 0u);
}

TEST(RegistryHid, ScanAnnouncesTheCamerasNetworks)
{
    HidFixture f;
    vn::test::LogCapture logs;
    QSignalSpy nets(f.reg.get(), &VideoDeviceManage::networkAdded);
    f.reg->scanWifiList(kKey);
    ASSERT_TRUE(f.deliverReply());
    ASSERT_EQ(f.sentCount(), 1u);
    EXPECT_EQ(f.rig.lastHead(), (Bytes{9, 6, 1, 0}));
    EXPECT_TRUE(f.rig.lastPayload().empty());
    EXPECT_EQ(logs.count("VnHidCmdHelper::hidCmdSendGetWifiList.deviceKey: \"" + kKey + "\""), 1);
    ASSERT_EQ(nets.count(), 1);
    const auto net = nets.at(0).at(0).value<WirelessNetworkInfo>();
    EXPECT_EQ(net.ssid(), "SimNet");
    EXPECT_TRUE(net.isEncrypted());
    EXPECT_EQ(net.bssid(), "01:02:03:04:05:06");
    EXPECT_EQ(net.signalStrength(), 200);
}

TEST(RegistryHid, ConnectSendsTheCredentialsAndNeverLogsThePassword)
{
    struct Row {
        const char* name;
        QString ssid, psk;
    };
    const QString utf8Ssid = QString::fromUtf8("Caf\xC3\xA9-\xE7\xBD\x91");  // 10 bytes in UTF-8
    const Row rows[] = {
        {"plain", "SimNet", "s3cret-pass"},
        {"open network", "SimNet", ""},
        {"utf-8 lengths", utf8Ssid, QString::fromUtf8("p\xC3\xA4sswort")},
        {"longest", QString(32, 'S'), QString(64, 'a')},
    };
    for (const auto& row : rows) {
        HidFixture f;
        vn::test::LogCapture logs;
        ASSERT_TRUE(f.reg->sendSetConnWifi(kKey, row.ssid, "ignored", row.psk, false)) << row.name;
        ASSERT_TRUE(vn::test::waitUntil([&] { return f.sentCount() == 1; })) << row.name;
        // Lengths on the wire are UTF-8 bytes, not characters: the password in the utf-8 row has 8
        // characters but 9 bytes, and a length of 8 would cut off its last letter.
        const QByteArray s = row.ssid.toUtf8(), k = row.psk.toUtf8();
        // Six zero bytes, one length byte each for name and password, then both texts without
        // terminators. SimNet with s3cret-pass gives lengths 6 and 11, 25 bytes in all. The bssid
        // argument leaves no trace.
        Bytes want{0, 0, 0, 0, 0, 0, quint8(s.size()), quint8(k.size())};
        want.insert(want.end(), s.begin(), s.end());
        want.insert(want.end(), k.begin(), k.end());
        EXPECT_EQ(f.rig.lastHead(), (Bytes{9, 6, 1, 1})) << row.name;
        EXPECT_EQ(f.rig.lastPayload(), want) << row.name;
        EXPECT_EQ(logs.count(QStringLiteral("VnHidCmdHelper::hidCmdSendSetConnWifi,ssid: \"%1\" ,ssidLen: %2 "
                                            ",pskLen: %3 ,isEncrypted: false")
                                 .arg(row.ssid)
                                 .arg(s.size())
                                 .arg(k.size())),
                  1)
            << row.name;
        // Every string contains the empty one, so the open network's row would fail here without
        // this check.
        if (!row.psk.isEmpty()) {
            const QString hex = QString::fromLatin1(k.toHex(' '));
            for (const auto& line : logs.messages()) {
                EXPECT_FALSE(line.contains(row.psk)) << row.name << ": " << line.toStdString();
                EXPECT_FALSE(line.contains(hex)) << row.name << ": " << line.toStdString();
            }
        }
    }
}

TEST(RegistryHid, ConnectRefusesCredentialsThatCannotTravel)
{
    // These go past the longest row accepted above, 32 and 64 bytes. 17 characters of two bytes
    // make 34, so a count of characters would let them through; 257 cast to quint8 is 1, so a
    // check made after the cast would accept it.
    const std::pair<const char*, std::pair<QString, QString>> rows[] = {
        {"empty ssid", {"", "password1"}},
        {"ssid over 32 bytes", {QString(33, 'S'), "password1"}},
        {"ssid of 16 two-byte characters and one more", {QString(17, QChar(0xE9)), "password1"}},
        {"password over 64 bytes", {"SimNet", QString(65, 'a')}},
        {"password whose length would wrap", {"SimNet", QString(257, 'a')}},
    };
    HidFixture f;
    for (const auto& [name, cred] : rows)
        EXPECT_FALSE(f.reg->sendSetConnWifi(kKey, cred.first, "", cred.second, true)) << name;
    // One fixture serves the rows, so this single count covers every refusal: nothing may reach
    // the device, not even a shortened request.
    EXPECT_EQ(f.rig.device->writeCount(), 0u);
}

TEST(RegistryHid, ConnectRepliesEndTheAttemptOrStartTheScan)
{
    {
        // The camera knows the network: it joins, the registry asks where it is and scans for it.
        HidFixture f;
        QSignalSpy result(f.reg.get(), &VideoDeviceManage::sigConnectedWifiResult);
        ASSERT_TRUE(f.reg->sendSetConnWifi(kKey, "SimNet", "", "password1", true));
        ASSERT_TRUE(f.deliverReply());
        // The whole list is compared, so the order counts: the question goes out before the scan,
        // and no other call is logged.
        EXPECT_EQ(f.log->calls, QStringList({"ctrlStaNetInfo " + kKey + " 1", "scan"}));
        // Joining is not yet a result; the positive one comes when the camera's network link is
        // verified.
        EXPECT_EQ(result.count(), 0);
        EXPECT_EQ(f.rig.camera->state().connectedSsid, "SimNet");
    }
    {
        // An unknown network: the camera's code ends the attempt as a failure.
        HidFixture f;
        // Marks the record as being configured, so that the 2 read from configSta below is the
        // mark left by the failed reply.
        f.reg->updateDeviceIsInConfigWireless(kKey, true);
        QSignalSpy result(f.reg.get(), &VideoDeviceManage::sigConnectedWifiResult);
        ASSERT_TRUE(f.reg->sendSetConnWifi(kKey, "Elsewhere", "", "password1", true));
        ASSERT_TRUE(f.deliverReply());
        ASSERT_EQ(result.count(), 1);
        EXPECT_FALSE(result.at(0).at(1).toBool());
        EXPECT_EQ(result.at(0).at(2).toInt(), 1);
        EXPECT_EQ(f.reg->findVideoDeviceByKey(kKey)->configuringNetInfo().configSta, 2);
    }
}
