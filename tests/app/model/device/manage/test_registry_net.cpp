#include "RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct NetFixture : RegistryFixture {
    NetFixture()
    {
        auto& r = make();
        installAll(r);
        link = std::make_shared<FakeNetLink>(log);
        r.installNetLink(link);
    }
    void add(const QString& key, int type, int sta, quint32 index, int configSta = 0)
    {
        auto d = makeDevice(key, 0x00DD, type, sta, index);
        d.setProductName("CAM-" + key);
        auto info = d.configuringNetInfo();
        info.configSta = quint8(configSta);
        d.setConfiguringNetInfo(info);
        reg->addVideoDevice(d);
        log->calls.clear();
    }
    std::shared_ptr<FakeNetLink> link;
};

constexpr quint32 kNet = 0x80000001u;

}  // namespace

TEST(RegistryNet, AnnouncementsFillTheMap)
{
    NetFixture f;
    auto& r = *f.reg;
    r.onNetDeviceAdded("m", "CAM-X", kNet);
    r.onNetDeviceAdded("m", "CAM-X", kNet + 1);
    EXPECT_EQ(r.getNetDeviceIndex("CAM-X"), kNet + 1);
    r.onNetDeviceRemoved("m", "CAM-X", kNet + 1);
    EXPECT_TRUE(r.containsNetDevice("CAM-X"));
    EXPECT_TRUE(r.getAllVideoDevices().isEmpty());  // a network camera never makes a record
}

TEST(RegistryNet, SavedWifiCameraAnnounced)
{
    NetFixture f;
    auto& r = *f.reg;
    f.add("W", 2, 0, kNet);
    QSignalSpy index(&r, &VideoDeviceManage::sigDeviceIndexUpdated);
    QSignalSpy saved(&r, &VideoDeviceManage::sigDeviceIsSavedChanged);
    r.onNetDeviceAdded("m", "CAM-W", kNet);  // same index
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(r.findVideoDeviceByKey("W")->isSaved());
    EXPECT_EQ(f.log->calls, QStringList({"updateConnSta CAM-W"}));
    r.onNetDeviceAdded("m", "CAM-W", kNet + 4);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(r.findVideoDeviceByKey("W")->deviceIndex(), kNet + 4);
}

TEST(RegistryNet, NotWifiConnectedOnlyMarkedSaved)
{
    NetFixture f;
    f.add("U", 1, 1, 3);
    f.reg->onNetDeviceAdded("m", "CAM-U", kNet);
    EXPECT_TRUE(f.reg->findVideoDeviceByKey("U")->isSaved());
    EXPECT_EQ(f.reg->findVideoDeviceByKey("U")->deviceIndex(), 3u);
    EXPECT_TRUE(f.log->calls.isEmpty());
}

TEST(RegistryNet, InConfigurationConnectsWithoutResult)
{
    NetFixture f;
    f.add("C", 0, 0, 3, 1);
    f.link->states.insert(kNet, 3);
    QSignalSpy sta(f.reg.get(), &VideoDeviceManage::sigDeviceConnectedStaChanged);
    f.reg->onNetDeviceAdded("m", "CAM-C", kNet);
    EXPECT_EQ(f.log->calls, QStringList({QStringLiteral("connect %1").arg(kNet)}));
    EXPECT_EQ(sta.count(), 0);
}

TEST(RegistryNet, LossByConnectionType)
{
    struct Case {
        int type;
        int staAfter;
        QStringList calls;
    } cases[] = {{2, 0, {}}, {3, 1, {"finishDisconnect K"}}, {1, 1, {}}};
    for (const auto& c : cases) {
        NetFixture f;
        f.add("K", c.type, 1, kNet);
        f.reg->updateDeviceIsSavedByDeviceKey("K", true);
        f.reg->onNetDeviceRemoved("m", "CAM-K", kNet);
        auto d = f.reg->findVideoDeviceByKey("K");
        EXPECT_FALSE(d->isSaved());
        EXPECT_EQ(int(d->connectedSta()), c.staAfter) << c.type;
        EXPECT_EQ(f.log->calls, c.calls) << c.type;
    }
}

TEST(RegistryNet, InstallReplaysKnownCameras)
{
    RegistryFixture f;
    auto& r = f.make();
    auto link = std::make_shared<FakeNetLink>(f.log);
    link->cameras = {{"m", "CAM-A", kNet}, {"m", "CAM-B", kNet + 1}};
    r.installNetLink(link);
    EXPECT_EQ(r.getNetDeviceIndex("CAM-B"), kNet + 1);
    EXPECT_EQ(r.beginScanDeviceResult(), 0);
}

TEST(RegistryNet, IndexLookups)
{
    NetFixture f;
    auto& r = *f.reg;
    f.add("K", 2, 0, kNet + 2);
    r.addOrUpdateNetDevice("CAM-K", kNet + 5);
    // The link knows no camera: the fallback, whatever the map holds.
    EXPECT_EQ(r.getNetDeviceIndexByProductName("CAM-K", 7), 7u);
    f.link->cameras = {{"m", "CAM-K", kNet + 5}};
    EXPECT_EQ(r.getNetDeviceIndexByProductName("CAM-K", 7), kNet + 5);
    EXPECT_EQ(r.getNetDeviceIndexByProductName("CAM-none", 7), 7u);
    EXPECT_EQ(r.getNetDeviceIndexByKey("K"), kNet + 2);
    EXPECT_EQ(r.getNetDeviceIndexByKey("absent"), 0u);
}

TEST(RegistryNet, InConfigurationVerifiedGivesResult)
{
    NetFixture f;
    f.add("C", 0, 0, 3, 1);
    f.link->states.insert(kNet, 6);
    QSignalSpy result(f.reg.get(), &VideoDeviceManage::sigConnectedWifiResult);
    f.reg->onNetDeviceAdded("m", "CAM-C", kNet);
    ASSERT_EQ(result.count(), 1);
    EXPECT_TRUE(result.at(0).at(1).toBool());
    EXPECT_EQ(result.at(0).at(2).toInt(), 4);
    const auto d = *f.reg->findVideoDeviceByKey("C");
    EXPECT_EQ(d.connectedType(), WIFI_CONNECTED);
    EXPECT_EQ(d.deviceIndex(), kNet);
    EXPECT_FALSE(f.log->calls.contains(QStringLiteral("connect %1").arg(kNet)));
}
