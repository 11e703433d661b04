#include "RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Pair = std::pair<QString, quint32>;

TEST(RegistryCore, DeviceKeys)
{
    EXPECT_EQ(VideoDeviceManage::generateUniqueSn(0x328F, 0x012D, "", 0x00A5), "301_12943_165");
    EXPECT_EQ(VideoDeviceManage::generateUniqueSn(0x328F, 0x012D, "ABC", 0x00A5), "301_12943_ABC");
    EXPECT_EQ(VideoDeviceManage::generateUniqueSn(0x328F, 0x012D, "", 0), "301_12943_");
    EXPECT_EQ(VideoDeviceManage::generateUniqueSn(0x328F, 0x00A5, "", 0), "165_12943_");
    EXPECT_EQ(VideoDeviceManage::generateUniqueSn(0xFFFF, 0xFFFF, "", 0xFFFF), "65535_65535_65535");
}

TEST(RegistryCore, ReplaceAgainstAdd)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    QSignalSpy added(&r, &VideoDeviceManage::deviceAdded);
    QSignalSpy updated(&r, &VideoDeviceManage::deviceUpdated);
    r.addVideoDevice(makeDevice("K1", 0x012D, 1, 0, 3));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(f.log->calls.count("firmware 301"), 1);

    auto second = makeDevice("K1", 0x012D, 1, 0, 4);
    second.setCustomDeviceName("renamed");
    f.log->calls.clear();
    r.addVideoDevice(second);
    EXPECT_EQ(added.count(), 1);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(2).value<VideoDeviceInfo>().deviceIndex(), 3u);  // old record
    EXPECT_EQ(updated.at(0).at(1).value<VideoDeviceInfo>().deviceIndex(), 4u);
    EXPECT_FALSE(f.log->calls.join(",").contains("firmware"));
    EXPECT_EQ(r.getAllVideoDevices().size(), 1);
    EXPECT_EQ(r.getDisplayDeviceName("K1"), "renamed");
    EXPECT_FALSE(r.updateVideoDeviceByKey("nope", second));
    EXPECT_FALSE(r.removeVideoDeviceByKey("nope"));
}

TEST(RegistryCore, EmptyKeyIsControlledDevice)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("K1", 0x012D, 1, 1, 3));
    EXPECT_FALSE(r.findVideoDeviceByKey("").has_value());
    f.advance(500);  // the automatic choice applies
    ASSERT_EQ(r.controlledDeviceKey(), "K1");
    ASSERT_TRUE(r.findVideoDeviceByKey("").has_value());
    EXPECT_EQ(r.findVideoDeviceByKey("")->deviceKey(), "K1");
    EXPECT_EQ(r.findConnectedTypeByKey(""), std::optional<ConnectedType>(USB_CONNECTED));
}

TEST(RegistryCore, FirstProductNameWins)
{
    RegistryFixture f;
    auto& r = f.make();
    auto a = makeDevice("A", 0x012D);
    a.setProductName("cam");
    auto b = makeDevice("B", 0x012D);
    b.setProductName("cam");
    r.addVideoDevice(a);
    r.addVideoDevice(b);
    EXPECT_EQ(r.findVideoDeviceByProductName("cam")->deviceKey(), "A");
}

namespace {
QStringList keys(const QList<VideoDeviceInfo>& l)
{
    QStringList out;
    for (const auto& d : l)
        out << d.deviceKey();
    return out;
}
}  // namespace

TEST(RegistryCore, SortByConnectionState)
{
    RegistryFixture f;
    auto& r = f.make();
    QSignalSpy sorted(&r, &VideoDeviceManage::sigVideoDevicesSorted);
    r.sortDevicesByConnectionSta();
    EXPECT_EQ(sorted.count(), 0);
    r.addVideoDevice(makeDevice("D1", 0x012D, 1, 0));
    r.addVideoDevice(makeDevice("D2", 0x012D, 1, 1));
    r.addVideoDevice(makeDevice("D3", 0x012D, 0, 1));
    r.addVideoDevice(makeDevice("D4", 0x012D, 2, 1));
    sorted.clear();
    r.sortDevicesByConnectionSta();
    EXPECT_EQ(keys(r.getAllVideoDevices()), QStringList({"D2", "D4", "D1", "D3"}));
    ASSERT_EQ(sorted.count(), 1);
    EXPECT_EQ(keys(sorted.at(0).at(0).value<QList<VideoDeviceInfo>>()), QStringList({"D2", "D4"}));
    EXPECT_EQ(keys(sorted.at(0).at(1).value<QList<VideoDeviceInfo>>()), QStringList({"D1", "D3"}));
}

TEST(RegistryCore, DisplayOrder)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    f.upgrade->upgrading = true;  // keeps the list in insertion order
    r.addVideoDevice(makeDevice("D1", 0x012D, 1, 1));
    r.addVideoDevice(makeDevice("D2", 0x012D, 1, 1));
    r.addVideoDevice(makeDevice("D3", 0x012D, 1, 0));
    r.addVideoDevice(makeDevice("D4", 0x012D, 1, 1));
    r.addVideoDevice(makeDevice("D0", 0x012D, 0, 1));  // not configured
    EXPECT_EQ(keys(r.getAllConfiguredDevicesInDisplayOrder()), QStringList({"D1", "D2", "D3", "D4"}));
    r.setDisplayOrder({"D4", "D2"});
    EXPECT_EQ(keys(r.getAllConfiguredDevicesInDisplayOrder()), QStringList({"D4", "D2", "D1", "D3"}));
}

TEST(RegistryCore, RemovingControlledDeviceHandsItOn)
{
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("A", 0x012D, 1, 1, 1));
    r.addVideoDevice(makeDevice("B", 0x012D, 1, 0, 2));
    f.advance(500);
    ASSERT_EQ(r.controlledDeviceKey(), "A");
    QSignalSpy changed(&r, &VideoDeviceManage::controlledDeviceChanged);
    EXPECT_TRUE(r.removeVideoDeviceByKey("A"));
    f.advance(499);
    EXPECT_EQ(changed.count(), 0);
    f.advance(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Pair>(), Pair("B", 2));
    EXPECT_TRUE(r.removeVideoDeviceByKey("B"));
    f.advance(500);
    EXPECT_EQ(r.controlledDevice(), Pair(QString(), 0));
}

TEST(RegistryControlled, LastRequestWinsAfterDebounce)
{
    RegistryFixture f;
    auto& r = f.make();
    QSignalSpy changed(&r, &VideoDeviceManage::controlledDeviceChanged);
    r.setControlledDevice({"A", 1});
    f.advance(100);
    r.setControlledDevice({"B", 2});
    f.advance(499);
    EXPECT_EQ(changed.count(), 0);
    f.advance(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Pair>(), Pair("B", 2));
    EXPECT_EQ(changed.at(0).at(1).value<Pair>(), Pair(QString(), 0));

    r.setControlledDevice({"B", 2});  // unchanged
    f.advance(600);
    EXPECT_EQ(changed.count(), 1);
    r.setControlledDeviceIndex(7);
    f.advance(500);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<Pair>(), Pair("B", 7));
    EXPECT_EQ(changed.at(1).at(1).value<Pair>(), Pair("B", 2));
}

// A camera that gets its index while the choice of it still waits is chosen with that index,
// not the one it had when it was chosen.
TEST(RegistryControlled, WaitingChoiceTakesTheNewIndex)
{
    for (const ConnectedType type : {USB_CONNECTED, WIFI_CONNECTED}) {
        RegistryFixture f;
        auto& r = f.make();
        f.installAll(r);
        QSignalSpy changed(&r, &VideoDeviceManage::controlledDeviceChanged);
        r.setControlledDevice({"W", 0});
        f.advance(100);
        r.updateDeviceConnectedType("W", type, 0, true);  // not yet known: nothing
        r.addVideoDevice(makeDevice("W", 0x012D, 0, 0, 0));
        r.updateDeviceConnectedType("W", type, 2147483649u, true);  // connects with its index
        f.advance(600);
        ASSERT_FALSE(changed.isEmpty()) << int(type);
        EXPECT_EQ(changed.last().at(0).value<Pair>(), Pair("W", 2147483649u)) << int(type);
        EXPECT_EQ(r.controlledDeviceIndex(), 2147483649u) << int(type);
    }
}

TEST(RegistryControlled, AutomaticChoice)
{
    struct Case {
        int pSta, qSta;
        QString expected;
    } cases[] = {{0, 1, "Q"}, {0, 0, "P"}};
    for (const auto& c : cases) {
        RegistryFixture f;
        auto& r = f.make();
        r.addVideoDevice(makeDevice("P", 0x012D, 1, c.pSta));
        r.addVideoDevice(makeDevice("Q", 0x012D, 1, c.qSta));
        f.advance(500);
        EXPECT_EQ(r.controlledDeviceKey(), c.expected);
    }
    RegistryFixture f;
    auto& r = f.make();
    r.addVideoDevice(makeDevice("U", 0x012D, 0, 1));  // discovered only
    f.advance(500);
    EXPECT_EQ(r.controlledDeviceKey(), QString());
}

TEST(RegistryControlled, UpgradeKeepsControlledDevice)
{
    RegistryFixture f;
    auto& r = f.make();
    f.installAll(r);
    r.addVideoDevice(makeDevice("A", 0x012D, 1, 1));
    f.advance(500);
    r.updateDeviceConnectedSta("A", CONNECTED_STA_INITIAL);
    f.upgrade->upgrading = true;
    r.addVideoDevice(makeDevice("B", 0x012D, 1, 1));
    f.advance(600);
    EXPECT_EQ(r.controlledDeviceKey(), "A");
}

TEST(RegistryPreview, AddRemoveClear)
{
    RegistryFixture f;
    auto& r = f.make();
    QSignalSpy added(&r, &VideoDeviceManage::previewDeviceAdded);
    QSignalSpy removed(&r, &VideoDeviceManage::previewDeviceRemoved);
    r.addPreviewDevice("K1", 1);
    r.addPreviewDevice("K1", 9);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(r.getAllPreviewDevices(), QList<Pair>({Pair("K1", 1)}));
    r.addPreviewDevice("K2", 2);
    EXPECT_FALSE(r.removePreviewDeviceByKey("none"));
    r.clearAllPreviewDevices();
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(0).at(0).toString(), "K1");
    EXPECT_EQ(removed.at(1).at(0).toString(), "K2");
    r.clearAllPreviewDevices();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_FALSE(r.containsPreviewDeviceByKey("K1"));
}

TEST(RegistryCore, ResolutionsAndBssid)
{
    RegistryFixture f;
    auto& r = f.make();
    EXPECT_EQ(r.findResolutionBySize(1920, 1080), std::optional<int>(2));
    EXPECT_FALSE(r.findResolutionBySize(1920, 1200).has_value());
    EXPECT_EQ(r.getResolutionSize(4), QSize(864, 486));
    EXPECT_EQ(r.getResolutionSize(6), QSize(0, 0));
    const char bytes[] = {0x00, 0x1A, char(0xFF), 0x10, 0x0B, char(0xC3)};
    EXPECT_EQ(VideoDeviceManage::formatBssid(bytes), "00:1A:FF:10:0B:C3");
}
