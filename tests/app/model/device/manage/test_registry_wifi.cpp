/*
 * Drives the Wi-Fi set-up of one USB-connected camera, "K", through the registry and checks its
 * configuration state, its deadline flag and the results signalled. State 1 means an attempt is
 * running, 2 that it has ended, 3 that its deadline has passed, and 0 follows when the deadline
 * flag is cleared. Results enter through connectedWithWirelessResult, which ignores them while the
 * flag is set, so the flag must be cleared before a new attempt can succeed.
 */
#include "RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Starts each test with a registry that holds "K" as a connected USB camera with index 3, and with
// a fake link that shares the log. The log is cleared last, so it shows only what the test itself
// causes.
struct WifiFixture : RegistryFixture {
    WifiFixture()
    {
        auto& r = make();
        installAll(r);
        link = std::make_shared<FakeNetLink>(log);
        r.installNetLink(link);
        r.installHostNetworkRefresh([this] { log->calls << "hostNetwork"; });
        auto d = makeDevice("K", 0x00DD, 1, 1, 3);
        d.setIsUsbInserted(true);
        r.addVideoDevice(d);
        log->calls.clear();
    }
    // Looks the record up on each call, so it shows the current state; "K" must exist, because the
    // lookup result is not checked.
    quint8 configSta() const { return reg->findVideoDeviceByKey("K")->configuringNetInfo().configSta; }
    std::shared_ptr<FakeNetLink> link;
};

// Network cameras in these tests have the top bit set in their index, unlike the small USB
// numbers.
constexpr quint32 kNet = 0x80000009u;

}  // namespace

// Starting gives state 1 and stopping gives 2, with one signal for each real change. Repeating a
// value or naming an absent key signals nothing.
TEST(RegistryWifi, ConfigurationStateSequence)
{
    WifiFixture f;
    auto& r = *f.reg;
    QSignalSpy info(&r, &VideoDeviceManage::sigDeviceConfiguringNetInfoChanged);
    r.updateDeviceIsInConfigWireless("K", true);
    EXPECT_EQ(f.configSta(), 1);
    EXPECT_TRUE(r.findVideoDeviceByKey("K")->isInConfigWireless());
    r.updateDeviceIsInConfigWireless("K", true);  // same value: nothing
    r.updateDeviceIsInConfigWireless("absent", false);
    EXPECT_EQ(info.count(), 1);
    r.updateDeviceIsInConfigWireless("K", false);
    EXPECT_EQ(f.configSta(), 2);
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info.at(1).at(1).value<ConfiguringNetInfo>().configSta, 2);
}

TEST(RegistryWifi, DeadlineSet)
{
    WifiFixture f;
    auto& r = *f.reg;
    r.updateDeviceIsInConfigWireless("K", true);
    // The spy is made after the attempt has started, so that first change is not in the counts
    // below.
    QSignalSpy info(&r, &VideoDeviceManage::sigDeviceConfiguringNetInfoChanged);
    // Clearing a key that is not in the set leaves the record alone.
    r.setWirelessConnectionTimedOut("K", false);
    EXPECT_EQ(info.count(), 0);
    EXPECT_EQ(f.configSta(), 1);
    // An empty key is not entered in the deadline set.
    r.setWirelessConnectionTimedOut("", true);
    EXPECT_FALSE(r.hasWirelessConnectionTimedOut(""));
    r.setWirelessConnectionTimedOut("K", true);
    EXPECT_TRUE(r.hasWirelessConnectionTimedOut("K"));
    EXPECT_EQ(f.configSta(), 3);
    EXPECT_FALSE(r.findVideoDeviceByKey("K")->isInConfigWireless());
    // Whatever the caller stores while the deadline has passed, the state stays 3.
    ConfiguringNetInfo mine;
    mine.configSta = 1;
    mine.currentSsid = "home";
    // Only the state is overruled while the flag is set: the stored SSID "home" is kept, but state
    // 1 is turned into 3.
    r.updateDeviceConfiguringNetInfo("K", mine);
    EXPECT_EQ(f.configSta(), 3);
    EXPECT_EQ(r.findVideoDeviceByKey("K")->configuringNetInfo().currentSsid, "home");
    r.setWirelessConnectionTimedOut("K", false);
    EXPECT_FALSE(r.hasWirelessConnectionTimedOut("K"));
    // Clearing the flag gives state 0 and does not bring back the 1 from before the deadline.
    EXPECT_EQ(f.configSta(), 0);
    // The three signals match setting the flag, storing under it and clearing it. The next store
    // adds the fourth, and the absent key adds none.
    EXPECT_EQ(info.count(), 3);
    r.updateDeviceConfiguringNetInfo("K", mine);
    EXPECT_EQ(f.configSta(), 1);
    r.updateDeviceConfiguringNetInfo("absent", mine);
    EXPECT_EQ(info.count(), 4);
}

TEST(RegistryWifi, LateResultIgnoredUntilNextAttempt)
{
    WifiFixture f;
    auto& r = *f.reg;
    QSignalSpy result(&r, &VideoDeviceManage::sigConnectedWifiResult);
    // The timeout reports failure 4, refreshes the host network and leaves the key flagged, which
    // is why the success that follows is ignored.
    r.handleWirelessConnectionTimeout("K");
    ASSERT_EQ(result.count(), 1);
    EXPECT_FALSE(result.at(0).at(1).toBool());
    EXPECT_EQ(result.at(0).at(2).toInt(), 4);
    EXPECT_TRUE(f.log->calls.contains("hostNetwork"));
    QSignalSpy updated(&r, &VideoDeviceManage::deviceUpdated);
    r.connectedWithWirelessResult(true, "K", true, kNet, false, 4);
    EXPECT_EQ(result.count(), 1);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(r.findVideoDeviceByKey("K")->connectedType(), USB_CONNECTED);
    // Once the flag is cleared, the very same call is accepted and turns the record into a Wi-Fi
    // camera.
    r.setWirelessConnectionTimedOut("K", false);
    r.connectedWithWirelessResult(true, "K", true, kNet, false, 4);
    EXPECT_EQ(r.findVideoDeviceByKey("K")->connectedType(), WIFI_CONNECTED);
}

TEST(RegistryWifi, SuccessMakesWifiDevice)
{
    WifiFixture f;
    auto& r = *f.reg;
    r.updateDeviceIsInConfigWireless("K", true);
    QStringList order;
    // Declared after the list, so it is destroyed first and breaks both connections before the
    // list they write to is gone.
    QObject ctx;
    QObject::connect(&r, &VideoDeviceManage::sigConnectedWifiResult, &ctx,
                     [&](QString, bool ok, int) { order << (ok ? "result true" : "result false"); });
    QObject::connect(&r, &VideoDeviceManage::deviceUpdated, &ctx, [&] { order << "updated"; });
    r.connectedWithWirelessResult(true, "K", false, kNet, false, 0);  // not applied
    EXPECT_TRUE(order.isEmpty());
    r.connectedWithWirelessResult(true, "K", true, kNet, false, 0);
    const auto d = *r.findVideoDeviceByKey("K");
    EXPECT_EQ(d.deviceIndex(), kNet);
    EXPECT_TRUE(d.isSaved());
    EXPECT_EQ(d.connectedType(), WIFI_CONNECTED);
    EXPECT_EQ(d.connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_FALSE(d.isInConfigWireless());
    // Listeners of the result find the record already updated, so this order must hold.
    EXPECT_EQ(order, QStringList({"updated", "result true"}));
    // The station information is asked for after the result.
    EXPECT_EQ(f.log->calls.last(), "netStaInfo K");
    ASSERT_EQ(r.getAllWirelessDevices().size(), 1);
    EXPECT_EQ(r.getAllWirelessDevices().first().connectedType(), WIFI_CONNECTED);
}

// A reported success cannot be applied without a record, so it is turned into a failure and the
// wireless list stays empty.
TEST(RegistryWifi, SuccessWithoutRecordIsFailure)
{
    WifiFixture f;
    QSignalSpy result(f.reg.get(), &VideoDeviceManage::sigConnectedWifiResult);
    f.reg->connectedWithWirelessResult(true, "absent", true, kNet, false, 0);
    ASSERT_EQ(result.count(), 1);
    EXPECT_FALSE(result.at(0).at(1).toBool());
    EXPECT_TRUE(f.reg->getAllWirelessDevices().isEmpty());
}

// When a rescan is asked for, its result decides and the caller's code 9 is not reported: 0 and -2
// keep the attempt running in state 1, while -1 reports 5 and ends in state 2.
TEST(RegistryWifi, FailureByRescanResult)
{
    struct Case {
        int scan;
        QList<int> results;  // ConnWifiResultType of every failure reported
    } cases[] = {{0, {}}, {-2, {}}, {-1, {5}}};
    for (const auto& c : cases) {
        WifiFixture f;
        f.reg->updateDeviceIsInConfigWireless("K", true);
        f.link->scanResult = c.scan;
        QSignalSpy result(f.reg.get(), &VideoDeviceManage::sigConnectedWifiResult);
        f.reg->connectedWithWirelessResult(false, "K", true, 0, true, 9);
        QList<int> got;
        // A success is noted as -100, a value in none of the expected lists, so it cannot pass for
        // a failure.
        for (const auto& args : result)
            got << (args.at(1).toBool() ? -100 : args.at(2).toInt());
        EXPECT_EQ(got, c.results) << c.scan;
        EXPECT_EQ(f.configSta(), c.results.isEmpty() ? 1 : 2) << c.scan;
    }
    // Without a rescan the caller's code is reported at once.
    WifiFixture f;
    QSignalSpy result(f.reg.get(), &VideoDeviceManage::sigConnectedWifiResult);
    f.reg->connectedWithWirelessResult(false, "K", true, 0, false, 9);
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(2).toInt(), 9);
    EXPECT_FALSE(f.log->calls.contains("scan"));
}

// The reset empties the list of configured networks but leaves the state of a running attempt at
// 1.
TEST(RegistryWifi, ResetClearsNetworkEntries)
{
    WifiFixture f;
    auto& r = *f.reg;
    ConfiguringNetInfo info;
    info.configSta = 1;
    info.setSsidConfig("home", true, true, "secret-psk");
    r.updateDeviceConfiguringNetInfo("K", info);
    QSignalSpy reset(&r, &VideoDeviceManage::sigDeviceConfiguringNetInfoReseted);
    r.resetComputerWiFiIsConfigured();
    EXPECT_EQ(reset.count(), 1);
    const auto stored = r.findVideoDeviceByKey("K")->configuringNetInfo();
    EXPECT_TRUE(stored.getConfiguredSsidList().isEmpty());
    EXPECT_EQ(stored.configSta, 1);
}

// The list does not merge equal keys: adding "K" twice gives two entries, and one removal takes
// away one of them.
TEST(RegistryWifi, WirelessDeviceList)
{
    WifiFixture f;
    auto& r = *f.reg;
    const auto d = *r.findVideoDeviceByKey("K");
    r.addWirelessDevice(d);
    r.addWirelessDevice(d);
    EXPECT_EQ(r.getAllWirelessDevices().size(), 2);
    r.removeWirelessDevice("K");
    EXPECT_EQ(r.getAllWirelessDevices().size(), 1);
    r.removeWirelessDevice("absent");
    EXPECT_EQ(r.getAllWirelessDevices().size(), 1);
}
