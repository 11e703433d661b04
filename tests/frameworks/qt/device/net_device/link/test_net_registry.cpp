// The registry's bookkeeping: device indices, repeated answers, scans and expiry.

#include "NetLinkTestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>

using namespace vn::test;

class NetRegistry : public NetLinkTest {};

TEST_F(NetRegistry, IndicesAndRepeatedAnswers)
{
    QSignalSpy added(mgr_, &NetDeviceManager::deviceAddedSig);
    QSignalSpy changed(mgr_, &NetDeviceManager::deviceInfoChgSig);
    auto a = addCamera("A", 1, "Same name");
    auto b = addCamera("B", 1, "Same name");
    EXPECT_EQ(a->index(), 2147483649u);
    EXPECT_EQ(b->index(), 2147483650u);
    EXPECT_TRUE(NetDeviceManager::isNetDevice(a->index()));
    EXPECT_FALSE(NetDeviceManager::isNetDevice(5));

    lib_vlink_device_discovery_probe_resp_info_s again{};
    std::strcpy(again.device_id, "A");
    std::strcpy(again.device_name, "Same name");
    std::strcpy(again.src_ip, "127.0.0.9");
    again.battery_level = 42;
    mgr_->onNetDeviceArrived(0, NetDeviceHelper::getNetDeviceFromResInfo(&again));
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toUInt(), a->index());
    EXPECT_EQ(a->ipTo(), "127.0.0.9");
    EXPECT_EQ(a->batteryLevel(), 42);
    EXPECT_EQ(mgr_->getNetDevices().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return added.size() == 2; }));
    EXPECT_EQ(added.at(0).at(1).toString(), "Same name");
    EXPECT_EQ(added.at(0).at(2).toUInt(), a->index());
    EXPECT_EQ(mgr_->getNetDevice(b->index()), b);
    EXPECT_EQ(mgr_->getNetDevice(7), nullptr);
}

TEST_F(NetRegistry, SecondScanIsRefusedAndScanDropsUnconnected)
{
    NetLinkSettings::setLoopbackDiscovery(true);
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto connected = addCamera("C", sim.controlPort());
    connected->connectManually();
    ASSERT_TRUE(waitState(connected, 6));
    auto idle = addCamera("I", 1);
    QSignalSpy removed(mgr_, &NetDeviceManager::deviceRemovedSig);
    LogCapture log;
    EXPECT_EQ(mgr_->beginScanNetDevice(), 0);
    EXPECT_EQ(mgr_->beginScanNetDevice(), -2);
    EXPECT_EQ(log.count("NetDeviceHelper inScanning_"), 1);
    ASSERT_TRUE(waitUntil([&] { return removed.size() == 1; }));
    EXPECT_EQ(removed.at(0).at(2).toUInt(), idle->index());
    EXPECT_EQ(mgr_->getNetDevices(), (QList<std::shared_ptr<VnNetDevice>>{connected}));
    mgr_->endScanNetDevice();
    NetLinkSettings::setLoopbackDiscovery(false);
}

TEST_F(NetRegistry, ExpiryKeepsConnectedAndConnecting)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    auto connected = addCamera("conn", sim.controlPort());
    connected->connectManually();
    ASSERT_TRUE(waitState(connected, 6));
    auto connecting = addCamera("ing", closedPort);
    connecting->connectManually();
    ASSERT_TRUE(waitState(connecting, 1));
    auto stale = addCamera("stale", 1);
    auto fresh = addCamera("fresh", 1);
    const qint64 now = NetDeviceHelper::getMsNow();
    for (const auto& d : {connected, connecting, stale})
        d->setLastSeenMs(now - 301000);
    fresh->setLastSeenMs(now - 299000);
    QSignalSpy removed(mgr_, &NetDeviceManager::deviceRemovedSig);
    // The sweep step of the tick, now (it runs when the last one is more than 10 s old).
    ASSERT_EQ(connecting->getState(), 1);
    mgr_->onTimerSupply(static_cast<quint64>(now) + 3'600'000);
    ASSERT_TRUE(waitUntil([&] { return removed.size() >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(2).toUInt(), stale->index());
    EXPECT_NE(mgr_->getNetDevice(connected->index()), nullptr);
    EXPECT_NE(mgr_->getNetDevice(connecting->index()), nullptr);
    EXPECT_NE(mgr_->getNetDevice(fresh->index()), nullptr);
}

TEST_F(NetRegistry, ExpireThresholdLimits)
{
    EXPECT_FALSE(mgr_->setExpireThresholdSec(29));
    EXPECT_FALSE(mgr_->setExpireThresholdSec(301));
    EXPECT_EQ(mgr_->getExpireThresholdSec(), 300u);
    EXPECT_TRUE(mgr_->setExpireThresholdSec(30));
    EXPECT_EQ(mgr_->getExpireThresholdSec(), 30u);
    EXPECT_TRUE(mgr_->setExpireThresholdSec(300));
}
