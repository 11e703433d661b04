// The registry's bookkeeping: device indices, repeated answers, scans and expiry.

#include "NetLinkTestSupport.h"
#include "VlinkSimCamera.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>

#include <string>
#include <vector>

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

namespace {

std::vector<uint8_t> g_probe;

void keepProbe(lib_vlink_init_info, const uint8_t* frame, uint16_t len)
{
    g_probe.assign(frame, frame + len);
}

// Resident set size of this process in kB, from /proc.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

// Answers to the scan's probe with 10,000 invented ids, sent over loopback to the
// discovery socket: only the newest few unlinked cameras are kept, and memory stays
// within a coarse bound.
TEST_F(NetRegistry, ForgedAnswersKeepTheFoundListBounded)
{
    NetLinkSettings::setLoopbackDiscovery(true);
    ASSERT_EQ(mgr_->beginScanNetDevice(), 0);
    ticks(1);
    auto linked = addCamera("linked", 1);
    linked->connectManually();
    quint16 port = 0;
    for (QUdpSocket* s : mgr_->findChildren<QUdpSocket*>())
        if (s->localAddress() == QHostAddress(QHostAddress::LocalHost))
            port = s->localPort();
    ASSERT_NE(port, 0);

    // The probe as the program frames it, for the forger's camera to answer.
    lib_vlink_init_info info{};
    info.send_cb = &keepProbe;
    info.crypto_enable = 1;
    info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
    std::memcpy(info.key, testLinkKey().constData(), sizeof info.key);
    lib_vlink_t* prober = lib_vlink_create(&info);
    ASSERT_NE(prober, nullptr);
    lib_vlink_start(prober);
    lib_vlink_send_device_discovery_probe_set_cmd(prober, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON,
                                                  NetDeviceHelper::createReqPacketInfo());
    lib_vlink_exit(prober);
    ASSERT_FALSE(g_probe.empty());

    QUdpSocket forger;
    ASSERT_TRUE(forger.bind(QHostAddress::LocalHost, 0));
    vn::sim::VlinkLinkConfig link;
    std::memcpy(link.key.data(), testLinkKey().constData(), link.key.size());
    vn::sim::VlinkSimCamera cam(link, [&](const uint8_t* f, size_t n) {
        forger.writeDatagram(reinterpret_cast<const char*>(f), static_cast<qint64>(n), QHostAddress::LocalHost, port);
    });
    QSignalSpy added(mgr_, &NetDeviceManager::deviceAddedSig);
    auto forge = [&](int from, int to) {
        for (int i = from; i < to; i += 50) {
            for (int k = i; k < i + 50 && k < to; ++k) {
                lib_vlink_device_discovery_probe_resp_info_s r{};
                std::strncpy(r.src_ip, "127.0.0.1", sizeof r.src_ip - 1);
                const std::string id = "forged-" + std::to_string(k);
                std::strncpy(r.device_id, id.c_str(), sizeof r.device_id - 1);
                std::strncpy(r.device_name, id.c_str(), sizeof r.device_name - 1);
                std::strncpy(r.device_model, "VN-SIM", sizeof r.device_model - 1);
                cam.setReply(LIB_VLINK_CMD_device_discovery_probe_set, &r, sizeof r);
                cam.feed(g_probe.data(), g_probe.size());
            }
            const int want = std::min(i + 50, to);
            if (!waitUntil([&] { return added.size() >= want; }))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(forge(0, 500));
    QCoreApplication::processEvents();
    const qint64 before = residentKb();
    ASSERT_TRUE(forge(500, 10000));
    QCoreApplication::processEvents();
    const qint64 growthKb = residentKb() - before;

    const auto devices = mgr_->getNetDevices();
    EXPECT_EQ(devices.size(), NetDeviceManager::kMaxUnlinkedFound + 1);
    EXPECT_TRUE(devices.contains(linked));
    EXPECT_NE(mgr_->getNetDevice(added.last().at(2).toUInt()), nullptr);
    EXPECT_EQ(mgr_->getNetDevice(added.at(1).at(2).toUInt()), nullptr);
    EXPECT_LT(growthKb, 20 * 1024);
    mgr_->endScanNetDevice();
    NetLinkSettings::setLoopbackDiscovery(false);
}
