// The registry's bookkeeping: device indices, repeated answers, scans and expiry.

#include "NetLinkTestSupport.h"
#include "VlinkSimCamera.h"
#include "VnNetworkPlatform.h"
#include "VnNtpServer.h"
#include "VnTestSupport.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>

#include <algorithm>
#include <map>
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
    std::strcpy(again.src_ip, "127.0.0.1");
    again.battery_level = 42;
    mgr_->onNetDeviceArrived(0, NetDeviceHelper::getNetDeviceFromResInfo(&again));
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toUInt(), a->index());
    EXPECT_EQ(a->ipTo(), "127.0.0.1");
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

// The port of the newest discovery socket on loopback, 0 when there is none.
quint16 loopbackDiscoveryPort(NetDeviceManager* mgr)
{
    quint16 port = 0;
    for (QUdpSocket* s : mgr->findChildren<QUdpSocket*>())
        if (s->localAddress() == QHostAddress(QHostAddress::LocalHost))
            port = s->localPort();
    return port;
}

// Someone on the network answering the scan's probe, from an address of its own, with
// whatever the answer is made to say.
class DiscoveryPeer {
public:
    DiscoveryPeer(const QHostAddress& from, quint16 port)
        : cam_(linkConfig(), [this, port](const uint8_t* f, size_t n) {
              socket_.writeDatagram(reinterpret_cast<const char*>(f), static_cast<qint64>(n), QHostAddress::LocalHost,
                                    port);
          })
    {
        socket_.setProxy(QNetworkProxy::NoProxy);
        bound_ = socket_.bind(from, 0);
        if (g_probe.empty())
            frameProbe();
    }
    bool bound() const { return bound_ && !g_probe.empty(); }

    void answer(const std::string& id, const std::string& name, const char* srcIp = "127.0.0.1", int battery = 0)
    {
        lib_vlink_device_discovery_probe_resp_info_s r{};
        std::strncpy(r.src_ip, srcIp, sizeof r.src_ip - 1);
        std::strncpy(r.device_id, id.c_str(), sizeof r.device_id - 1);
        std::strncpy(r.device_name, name.c_str(), sizeof r.device_name - 1);
        std::strncpy(r.device_model, "VN-SIM", sizeof r.device_model - 1);
        r.battery_level = battery;
        cam_.setReply(LIB_VLINK_CMD_device_discovery_probe_set, &r, sizeof r);
        cam_.feed(g_probe.data(), g_probe.size());
    }

private:
    static vn::sim::VlinkLinkConfig linkConfig()
    {
        vn::sim::VlinkLinkConfig link;
        std::memcpy(link.key.data(), testLinkKey().constData(), link.key.size());
        return link;
    }

    // The probe as the program frames it, for the peer's camera to answer.
    static void frameProbe()
    {
        lib_vlink_init_info info{};
        info.send_cb = &keepProbe;
        info.crypto_enable = 1;
        info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
        std::memcpy(info.key, testLinkKey().constData(), sizeof info.key);
        lib_vlink_t* prober = lib_vlink_create(&info);
        if (!prober)
            return;
        lib_vlink_start(prober);
        lib_vlink_send_device_discovery_probe_set_cmd(prober, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON,
                                                      NetDeviceHelper::createReqPacketInfo());
        lib_vlink_exit(prober);
    }

    QUdpSocket socket_;
    vn::sim::VlinkSimCamera cam_;
    bool bound_ = false;
};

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
    const quint16 port = loopbackDiscoveryPort(mgr_);
    ASSERT_NE(port, 0);
    DiscoveryPeer forger(QHostAddress::LocalHost, port);
    ASSERT_TRUE(forger.bound());

    QSignalSpy added(mgr_, &NetDeviceManager::deviceAddedSig);
    auto forge = [&](int from, int to) {
        for (int i = from; i < to; i += 50) {
            for (int k = i; k < i + 50 && k < to; ++k) {
                const std::string id = "forged-" + std::to_string(k);
                forger.answer(id, id);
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

// One scan's answers, many new and some repeated: a few new cameras are logged by name,
// and the scan's one summary line, written once its socket is released, counts them all.
TEST_F(NetRegistry, AScanLogsAFewNewCamerasAndCountsEveryAnswerInOneLine)
{
    NetLinkSettings::setLoopbackDiscovery(true);
    LogCapture log;
    ASSERT_EQ(mgr_->beginScanNetDevice(), 0);
    ticks(1);
    const quint16 port = loopbackDiscoveryPort(mgr_);
    ASSERT_NE(port, 0);
    DiscoveryPeer forger(QHostAddress::LocalHost, port);
    ASSERT_TRUE(forger.bound());
    QSignalSpy added(mgr_, &NetDeviceManager::deviceAddedSig);
    QSignalSpy changed(mgr_, &NetDeviceManager::deviceInfoChgSig);
    QSignalSpy removed(mgr_, &NetDeviceManager::deviceRemovedSig);
    constexpr int kNew = 100;
    constexpr int kAgain = 20;
    // Three name an address they did not come from: warned about once.
    for (int k = 0; k < kNew; ++k)
        forger.answer("flood-" + std::to_string(k), "flood-" + std::to_string(k), k < 3 ? "10.9.9.9" : "127.0.0.1");
    ASSERT_TRUE(waitUntil([&] { return added.size() == kNew; }));
    // The newest are still registered: these answers are repeats.
    for (int k = kNew - kAgain; k < kNew; ++k)
        forger.answer("flood-" + std::to_string(k), "flood-" + std::to_string(k));
    ASSERT_TRUE(waitUntil([&] { return changed.size() == kAgain; }));
    ASSERT_TRUE(waitUntil([&] { return removed.size() == kNew - NetDeviceManager::kMaxUnlinkedFound; }));
    mgr_->endScanNetDevice();
    ticks(1);
    EXPECT_EQ(log.count("discovery scan"), 0);  // its socket still listens
    ticks(100);
    ASSERT_TRUE(log.waitFor("discovery scan"));
    EXPECT_EQ(log.count("discovery scan"), 1);
    EXPECT_EQ(log.count(": 120 answers, 100 new cameras (84 not logged), 20 from known cameras, 68 unlinked cameras "
                        "dropped as surplus, 3 answers readdressed",
                        QtInfoMsg),
              1)
        << log.messages().filter("discovery scan").join('\n').toStdString();
    EXPECT_EQ(log.count("deviceAddedSig deviceName:", QtInfoMsg), NetDeviceManager::kLoggedNewPerScan);
    // The first found were the least recently seen: they went first, and so did their lines.
    EXPECT_EQ(log.count("deviceRemovedSig deviceName:", QtInfoMsg), NetDeviceManager::kLoggedNewPerScan);
    EXPECT_EQ(log.count("- using the sender", QtWarningMsg), 1);
    EXPECT_EQ(log.count("onNetDeviceArrived:", QtInfoMsg), 0);
    EXPECT_EQ(log.count("deviceInfoChgSig index:", QtInfoMsg), 0);
    NetLinkSettings::setLoopbackDiscovery(false);
}

// A second address answering with a linked camera's id, even naming the camera's own
// address in its answer, is a conflict reported once: the camera keeps its address, its
// link and its values, and the other address is never connected to.
TEST_F(NetRegistry, AnswerFromAnotherAddressDoesNotTakeOverALinkedCamera)
{
    NetLinkSettings::setLoopbackDiscovery(true);
    vn::sim::DevSim real(simConfig());
    ASSERT_TRUE(real.start());
    auto rogueConfig = simConfig();
    rogueConfig.address = "127.0.0.2";
    vn::sim::DevSim rogue(rogueConfig);
    ASSERT_TRUE(rogue.start());
    ASSERT_EQ(mgr_->beginScanNetDevice(), 0);
    ticks(1);
    const quint16 port = loopbackDiscoveryPort(mgr_);
    ASSERT_NE(port, 0);
    DiscoveryPeer camera(QHostAddress::LocalHost, port);
    DiscoveryPeer other(QHostAddress("127.0.0.2"), port);
    ASSERT_TRUE(camera.bound() && other.bound());

    QSignalSpy added(mgr_, &NetDeviceManager::deviceAddedSig);
    QSignalSpy changed(mgr_, &NetDeviceManager::deviceInfoChgSig);
    QSignalSpy conflicts(mgr_, &NetDeviceManager::deviceConflictSig);
    camera.answer("CAM-R", "Real", "127.0.0.1", 50);
    ASSERT_TRUE(waitUntil([&] { return added.size() == 1; }));
    const auto d = mgr_->getNetDevice(added.at(0).at(2).toUInt());
    ASSERT_NE(d, nullptr);
    d->setPort(real.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));

    for (const char* claimed : {"127.0.0.2", "127.0.0.1", "127.0.0.2"})
        other.answer("CAM-R", "Real", claimed, 5);
    // The camera's own next answer comes after the other's on the same socket.
    camera.answer("CAM-R", "Real", "127.0.0.1", 77);
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.at(0).at(0).toString(), "Real");
    EXPECT_EQ(conflicts.at(0).at(1).toUInt(), d->index());
    EXPECT_EQ(conflicts.at(0).at(2).toString(), "127.0.0.1");
    EXPECT_EQ(conflicts.at(0).at(3).toString(), "127.0.0.2");
    EXPECT_EQ(d->ipTo(), "127.0.0.1");
    EXPECT_EQ(d->batteryLevel(), 77);
    EXPECT_EQ(mgr_->getNetDevices(), (QList<std::shared_ptr<VnNetDevice>>{d}));
    ticks(5);
    EXPECT_EQ(d->getState(), 6);
    EXPECT_EQ(rogue.requestCount(LIB_VLINK_CMD_identity_verify_set), 0);
    EXPECT_EQ(real.requestCount(LIB_VLINK_CMD_identity_verify_set), 1);
    mgr_->endScanNetDevice();
    NetLinkSettings::setLoopbackDiscovery(false);
}

// One forged discovery answer on loopback makes a camera known there, but the time service
// stays closed on loopback; it opens once a camera is linked and verified there.
TEST_F(NetRegistry, TimeServiceOpensOnlyWhereACameraIsVerified)
{
    NetLinkSettings::setLoopbackDiscovery(true);
    vn::sim::DevSim real(simConfig());
    ASSERT_TRUE(real.start());
    ASSERT_EQ(mgr_->beginScanNetDevice(), 0);
    ticks(1);
    const quint16 port = loopbackDiscoveryPort(mgr_);
    ASSERT_NE(port, 0);
    DiscoveryPeer forger(QHostAddress::LocalHost, port);
    ASSERT_TRUE(forger.bound());
    QSignalSpy added(mgr_, &NetDeviceManager::deviceAddedSig);
    forger.answer("CAM-T", "Timed", "127.0.0.1");
    ASSERT_TRUE(waitUntil([&] { return added.size() == 1; }));
    const auto d = mgr_->getNetDevice(added.at(0).at(2).toUInt());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->ipFrom(), "127.0.0.1");

    vn::test::LogCapture log;
    VnNtpServer server;
    server.setCameraAddresses([this] { return mgr_->verifiedCameraInterfaces(); });
    ASSERT_NE(server.localPort_, 0);
    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress("127.0.0.9"), 0));
    const QByteArray request(VnNtpServer::kPacketSize, '\0');
    client.writeDatagram(request, QHostAddress::LocalHost, server.localPort_);
    ASSERT_TRUE(log.waitFor("| answered=0 | refused=1")) << log.messages().join('\n').toStdString();
    EXPECT_FALSE(client.hasPendingDatagrams());
    EXPECT_TRUE(mgr_->verifiedCameraAddresses().isEmpty());

    d->setPort(real.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    EXPECT_EQ(mgr_->verifiedCameraAddresses(), QList<QHostAddress>{QHostAddress(d->ipTo())});
    client.writeDatagram(request, QHostAddress::LocalHost, server.localPort_);
    ASSERT_TRUE(waitUntil([&] { return client.hasPendingDatagrams(); }));
    EXPECT_EQ(client.receiveDatagram().data().size(), VnNtpServer::kPacketSize);
    mgr_->endScanNetDevice();
    NetLinkSettings::setLoopbackDiscovery(false);
}

// A camera that connects and never answers the verify is no reason to open the time
// service on its interface; the same camera verified is.
TEST_F(NetRegistry, TimeServiceStaysClosedForAConnectedCameraNotYetVerified)
{
    for (const auto verify : {vn::sim::DevSimConfig::Verify::Missing, vn::sim::DevSimConfig::Verify::Accept}) {
        auto cfg = simConfig();
        cfg.verify = verify;
        vn::sim::DevSim sim(cfg);
        ASSERT_TRUE(sim.start());
        const bool verified = verify == vn::sim::DevSimConfig::Verify::Accept;
        auto d = addCamera(verified ? "T-2" : "T-1", sim.controlPort());
        // Found through loopback's interface, as a discovery answer there sets it.
        d->setIpFrom("127.0.0.1");
        d->connectManually();
        ASSERT_TRUE(waitState(d, verified ? 6 : 5));
        ASSERT_TRUE(d->isTcpConnected());
        EXPECT_EQ(mgr_->verifiedCameraInterfaces(),
                  verified ? QList<QHostAddress>{QHostAddress("127.0.0.1")} : QList<QHostAddress>{})
            << "state " << d->getState();
        d->disconnectManually();
    }
}

// Once the link is lost, the camera moves to another address only after its old one
// stayed silent for the quiet window while the new one kept answering.
TEST_F(NetRegistry, LostCameraMovesOnlyAfterItsOldAddressFellSilent)
{
    QSignalSpy conflicts(mgr_, &NetDeviceManager::deviceConflictSig);
    auto answer = [&](const char* ip, int battery) {
        lib_vlink_device_discovery_probe_resp_info_s r{};
        std::strcpy(r.src_ip, ip);
        std::strcpy(r.device_id, "CAM-M");
        std::strcpy(r.device_name, "Mover");
        r.battery_level = battery;
        mgr_->onNetDeviceArrived(0, NetDeviceHelper::getNetDeviceFromResInfo(&r));
    };
    answer("127.0.0.1", 10);
    const auto d = mgr_->getNetDevices().value(0);
    ASSERT_NE(d, nullptr);
    const qint64 quiet = NetDeviceManager::kMoveQuietMs;

    answer("127.0.0.3", 1);
    netClock().advance(1000);
    answer("127.0.0.1", 11);  // the old address still answers: the claim starts again
    netClock().advance(quiet);
    answer("127.0.0.3", 2);
    EXPECT_EQ(d->ipTo(), "127.0.0.1");
    netClock().advance(quiet - 1);
    answer("127.0.0.3", 3);
    EXPECT_EQ(d->ipTo(), "127.0.0.1");
    EXPECT_EQ(d->batteryLevel(), 11);
    netClock().advance(1);
    answer("127.0.0.3", 4);
    EXPECT_EQ(d->ipTo(), "127.0.0.3");
    EXPECT_EQ(d->batteryLevel(), 4);
    ASSERT_TRUE(waitUntil([&] { return conflicts.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(conflicts.size(), 1);
}

namespace {

// A neighbour table the test fills; what was asked to be resolved.
class FakeNeighbours : public vn::os::network::NeighbourBackend {
public:
    std::string macOf(const std::string& ipv4) override
    {
        const auto it = macs.find(ipv4);
        return it == macs.end() ? std::string() : it->second;
    }
    void resolve(const std::string& ipv4) override { resolved.push_back(ipv4); }
    // An entry set here answers for the link; otherwise every known MAC is fresh.
    Entry entryOf(const std::string& ipv4, int64_t confirmedWithinMs) override
    {
        const auto it = entries.find(ipv4);
        return it == entries.end() ? NeighbourBackend::entryOf(ipv4, confirmedWithinMs) : it->second;
    }

    std::map<std::string, std::string> macs;
    std::map<std::string, Entry> entries;
    std::vector<std::string> resolved;
};

class NetRegistryBinding : public NetLinkTest {
protected:
    void SetUp() override
    {
        NetLinkTest::SetUp();
        previous_ = vn::os::network::setNeighbourBackend(neighbours_);
    }
    void TearDown() override
    {
        vn::os::network::setNeighbourBackend(previous_);
        NetLinkTest::TearDown();
    }

    void answer(const char* id, const char* ip, int battery = 0, const char* name = "Answered name")
    {
        lib_vlink_device_discovery_probe_resp_info_s r{};
        std::strcpy(r.src_ip, ip);
        std::strcpy(r.device_id, id);
        std::strcpy(r.device_name, name);
        r.battery_level = battery;
        mgr_->onNetDeviceArrived(0, NetDeviceHelper::getNetDeviceFromResInfo(&r));
    }

    std::shared_ptr<VnNetDevice> byId(const QString& id) const
    {
        for (const auto& d : mgr_->getNetDevices())
            if (d->deviceId() == id)
                return d;
        return nullptr;
    }

    std::shared_ptr<FakeNeighbours> neighbours_ = std::make_shared<FakeNeighbours>();
    std::shared_ptr<vn::os::network::NeighbourBackend> previous_;
};

}  // namespace

// A camera bound to its MAC is taken only from a host with that MAC, under its id or its
// name: another MAC is a conflict reported once per address with the host's address and
// MAC; an address whose MAC is not known yet is asked to resolve and decides at its next
// answer; the same MAC at a new address moves the camera after the quiet window, as any move.
TEST_F(NetRegistryBinding, BoundCameraIsTakenOnlyFromItsMac)
{
    QSignalSpy impostors(mgr_, &NetDeviceManager::deviceImpostorSig);
    neighbours_->macs = {
        {"127.0.0.5", "0a:5e:00:00:00:05"}, {"127.0.0.6", "0a:5e:00:00:00:06"}, {"127.0.0.8", "0a:5e:00:00:00:05"}};
    mgr_->bindCamera("BND-1", "0A:5E:00:00:00:05", "Saved Cam");

    answer("BND-1", "127.0.0.6");
    answer("BND-1", "127.0.0.6");
    answer("BND-2", "127.0.0.6", 0, "Saved Cam");
    answer("BND-1", "127.0.0.7");
    EXPECT_EQ(byId("BND-1"), nullptr);
    EXPECT_EQ(byId("BND-2"), nullptr);
    EXPECT_EQ(neighbours_->resolved, (std::vector<std::string>{"127.0.0.7"}));
    ASSERT_TRUE(waitUntil([&] { return impostors.size() == 1; }));

    answer("BND-1", "127.0.0.5", 10);
    const auto d = byId("BND-1");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ipTo(), "127.0.0.5");
    // No control link yet: no MAC that a link's own traffic confirmed.
    EXPECT_EQ(mgr_->linkMacOf(d->index()), "");
    answer("BND-1", "127.0.0.6", 66);
    neighbours_->macs["127.0.0.7"] = "0a:5e:00:00:00:07";
    answer("BND-1", "127.0.0.7", 77);
    EXPECT_EQ(d->ipTo(), "127.0.0.5");
    EXPECT_EQ(d->batteryLevel(), 10);
    QCoreApplication::processEvents();
    ASSERT_EQ(impostors.size(), 2);
    EXPECT_EQ(impostors.at(0), (QVariantList{"Saved Cam", "127.0.0.6", "0a:5e:00:00:00:06"}));
    EXPECT_EQ(impostors.at(1), (QVariantList{"Saved Cam", "127.0.0.7", "0a:5e:00:00:00:07"}));

    // A new address of the same host.
    netClock().advance(1);
    answer("BND-1", "127.0.0.8", 1);
    netClock().advance(NetDeviceManager::kMoveQuietMs);
    answer("BND-1", "127.0.0.8", 2);
    EXPECT_EQ(d->ipTo(), "127.0.0.8");
    EXPECT_EQ(d->batteryLevel(), 2);
    // The same host under another id and the bound name; another name from another host.
    answer("BND-3", "127.0.0.8", 0, "Saved Cam");
    answer("BND-4", "127.0.0.6", 0, "Other Cam");
    EXPECT_NE(byId("BND-3"), nullptr);
    EXPECT_NE(byId("BND-4"), nullptr);
    EXPECT_EQ(mgr_->getNetDevices().size(), 3);
    mgr_->bindCamera("BND-1", {}, {});
}

// A linked camera that a later scan drops, its link lost, keeps its address: another
// address takes its id only after the old one stayed silent for the quiet window, while the
// old address is taken back at once.
TEST_F(NetRegistryBinding, LinkedCameraDroppedByAScanKeepsTheQuietRule)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto moving = addCamera("LQ-1", sim.controlPort());
    auto staying = addCamera("LQ-2", sim.controlPort());
    for (const auto& d : {moving, staying}) {
        d->connectManually();
        ASSERT_TRUE(waitState(d, 6));
        d->dropConnection();
    }
    ASSERT_TRUE(waitUntil([&] { return !moving->isTcpConnected() && !staying->isTcpConnected(); }));
    NetLinkSettings::setLoopbackDiscovery(true);
    ASSERT_EQ(mgr_->beginScanNetDevice(), 0);
    mgr_->endScanNetDevice();
    NetLinkSettings::setLoopbackDiscovery(false);
    ASSERT_EQ(byId("LQ-1"), nullptr);
    ASSERT_EQ(byId("LQ-2"), nullptr);

    answer("LQ-2", "127.0.0.1");
    ASSERT_NE(byId("LQ-2"), nullptr);
    EXPECT_EQ(byId("LQ-2")->ipTo(), "127.0.0.1");

    netClock().advance(1);
    answer("LQ-1", "127.0.0.3");
    netClock().advance(NetDeviceManager::kMoveQuietMs - 1);
    answer("LQ-1", "127.0.0.3");
    EXPECT_EQ(byId("LQ-1"), nullptr);
    netClock().advance(1);
    answer("LQ-1", "127.0.0.3");
    ASSERT_NE(byId("LQ-1"), nullptr);
    EXPECT_EQ(byId("LQ-1")->ipTo(), "127.0.0.3");
}

// Linked cameras dropped by a scan are remembered up to the bound; one more forgets the one
// whose last discovery answer is the oldest, and only that one: it is taken from a new
// address at once, while every remembered one keeps the quiet rule there.
TEST_F(NetRegistryBinding, DroppedLinkedCamerasBeyondTheBoundForgetTheLeastRecentlySeen)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();  // connections are refused: a link tried, never made

    const int n = NetDeviceManager::kMaxLostRemembered + 1;
    const auto id = [](int i) { return "LR-" + std::to_string(i); };
    std::vector<std::shared_ptr<VnNetDevice>> cameras;
    for (int i = 0; i < n; ++i) {
        netClock().advance(1);
        answer(id(i).c_str(), "127.0.0.1");
        const auto d = byId(QString::fromStdString(id(i)));
        ASSERT_NE(d, nullptr);
        // Linked before the next is found, which would trim the unlinked ones.
        d->setPort(port);
        d->connectManually();
        ASSERT_TRUE(waitUntil([&] { return d->linkTried(); })) << id(i);
        cameras.push_back(d);
    }
    // Heard again: the first found is the most recently seen but one, the second the most
    // recently seen; the third is now the least recently seen, the last found the newest
    // into the table.
    for (int i : {0, 1}) {
        netClock().advance(1);
        answer(id(i).c_str(), "127.0.0.1");
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(cameras.begin(), cameras.end(), [](const auto& d) { return d->isTcpConnected(); });
    }));
    NetLinkSettings::setLoopbackDiscovery(true);
    ASSERT_EQ(mgr_->beginScanNetDevice(), 0);
    mgr_->endScanNetDevice();
    NetLinkSettings::setLoopbackDiscovery(false);
    ASSERT_TRUE(mgr_->getNetDevices().isEmpty());

    for (int i = 0; i < n; ++i) {
        answer(id(i).c_str(), "127.0.0.9");
        EXPECT_EQ(byId(QString::fromStdString(id(i))) != nullptr, i == 2) << id(i);
    }
}

// A full list of cameras found but never linked: one more drops the one whose last
// discovery answer is the oldest, and only that one.
TEST_F(NetRegistryBinding, OneCameraBeyondTheUnlinkedBoundDropsTheLeastRecentlySeen)
{
    const int bound = NetDeviceManager::kMaxUnlinkedFound;
    const auto id = [](int i) { return "UL-" + std::to_string(i); };
    for (int i = 0; i < bound; ++i) {
        netClock().advance(1);
        answer(id(i).c_str(), "127.0.0.1");
    }
    // Heard again, the first two are the most recently seen; the third is the least.
    for (int i : {0, 1}) {
        netClock().advance(1);
        answer(id(i).c_str(), "127.0.0.1");
    }
    ASSERT_EQ(mgr_->getNetDevices().size(), bound);
    netClock().advance(1);
    answer(id(bound).c_str(), "127.0.0.1");
    EXPECT_EQ(mgr_->getNetDevices().size(), bound);
    for (int i = 0; i <= bound; ++i)
        EXPECT_EQ(byId(QString::fromStdString(id(i))) == nullptr, i == 2) << id(i);
}

TEST(NetDeviceHelperNetwork, PeerWithinTheNetworkOfTheLocalAddress)
{
    const struct {
        const char* local;
        const char* peer;
        bool on;
    } cases[] = {
        {"127.0.0.1", "127.0.0.2", true},
        {"127.0.0.1", "127.255.255.254", true},
        {"127.0.0.1", "10.99.0.5", false},
        {"192.0.2.1", "192.0.2.2", false},  // no interface holds the local address
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetDeviceHelper::isOnNetworkOf(QHostAddress(c.local), QHostAddress(c.peer)), c.on)
            << c.local << " " << c.peer;
}

// The MAC is checked again on the link: the answer came while the neighbour entry still named
// the bound MAC, but the entry the connection confirmed names another host, which is refused
// before any request reaches it and reported; an entry not confirmed yet holds the link short
// of verified until it is confirmed with the bound MAC.
TEST_F(NetRegistryBinding, LinkIsCheckedAgainstTheBindingOnceConnected)
{
    const std::string bound = "0a:5e:00:00:00:05";
    neighbours_->macs = {{"127.0.0.1", bound}};
    QSignalSpy impostors(mgr_, &NetDeviceManager::deviceImpostorSig);
    LogCapture log;
    const struct {
        const char* id;
        vn::os::network::NeighbourBackend::Entry entry;
        int state;
    } cases[] = {
        {"BND-A", {"0a:5e:00:00:00:20", true}, 7},
        {"BND-B", {bound, false}, 5},
        {"BND-C", {bound, true}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        vn::sim::DevSim cam(simConfig());
        ASSERT_TRUE(cam.start());
        mgr_->bindCamera(c.id, QString::fromStdString(bound), c.id);
        neighbours_->entries["127.0.0.1"] = c.entry;
        auto d = addCamera(c.id, cam.controlPort(), c.id);
        ASSERT_EQ(byId(c.id), d);
        d->connectManually();
        ASSERT_TRUE(waitState(d, c.state));
        const int verifies = c.state == 7 ? 0 : 1;
        ASSERT_TRUE(waitUntil([&] { return cam.requestCount(LIB_VLINK_CMD_identity_verify_set) == verifies; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(d->getState(), c.state);
        if (c.state == 5) {
            // Asked on connecting and again at the verify reply: the link waits for its peer.
            ASSERT_TRUE(waitUntil([&] { return log.count("neighbour entry not confirmed yet") == 2; }))
                << log.messages().join('\n').toStdString();
            EXPECT_EQ(d->getState(), 5);
            // Confirmed with the bound MAC: verified at the next tick.
            neighbours_->entries["127.0.0.1"] = {bound, true};
            ticks(1);
            EXPECT_TRUE(waitState(d, 6));
        }
        d->dropConnection();
    }
    ASSERT_TRUE(waitUntil([&] { return impostors.size() == 1; }));
    EXPECT_EQ(impostors.at(0).at(0).toString(), "BND-A");
    EXPECT_EQ(impostors.at(0).at(1).toString(), "127.0.0.1");
    EXPECT_EQ(impostors.at(0).at(2).toString(), "0a:5e:00:00:00:20");
}

// A camera bound by its name alone (its MAC learnt before its id was known) is taken under
// that name only from a host with its MAC, under any id; a binding by id under the name
// replaces it, and an empty MAC takes it away.
TEST_F(NetRegistryBinding, CameraBoundByItsNameAloneIsTakenOnlyFromItsMac)
{
    QSignalSpy impostors(mgr_, &NetDeviceManager::deviceImpostorSig);
    neighbours_->macs = {{"127.0.0.5", "0a:5e:00:00:00:05"}, {"127.0.0.6", "0a:5e:00:00:00:06"}};
    mgr_->bindCamera({}, "0A:5E:00:00:00:05", "Saved Cam");
    answer("ANY-1", "127.0.0.6", 0, "Saved Cam");
    EXPECT_EQ(byId("ANY-1"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return impostors.size() == 1; }));
    EXPECT_EQ(impostors.at(0), (QVariantList{"Saved Cam", "127.0.0.6", "0a:5e:00:00:00:06"}));
    answer("NAM-1", "127.0.0.5", 0, "Saved Cam");
    EXPECT_NE(byId("NAM-1"), nullptr);
    answer("OTH-1", "127.0.0.6", 0, "Other Cam");
    EXPECT_NE(byId("OTH-1"), nullptr);

    // Bound by its id now; that binding gone, nothing holds the name.
    mgr_->bindCamera("NAM-1", "0a:5e:00:00:00:05", "Saved Cam");
    answer("ANY-2", "127.0.0.6", 0, "Saved Cam");
    EXPECT_EQ(byId("ANY-2"), nullptr);
    mgr_->bindCamera("NAM-1", {}, {});
    answer("ANY-2", "127.0.0.6", 0, "Saved Cam");
    EXPECT_NE(byId("ANY-2"), nullptr);
    mgr_->bindCamera({}, "0a:5e:00:00:00:05", "Kept Cam");
    mgr_->bindCamera({}, {}, "Kept Cam");
    answer("ANY-3", "127.0.0.6", 0, "Kept Cam");
    EXPECT_NE(byId("ANY-3"), nullptr);
}

// A camera without a binding, verified at a new address: an answer under its id from the
// address its record was saved with is a conflict (of a camera not bound) and drops nothing.
// Once that link is gone the saved address takes the camera over at once, as before.
TEST_F(NetRegistryBinding, VerifiedLinkIsNeverDroppedForAnAnswerFromTheSavedAddress)
{
    vn::sim::DevSim real(simConfig());
    ASSERT_TRUE(real.start());
    mgr_->setSavedAddress("Saved Cam", "127.0.0.5");
    QSignalSpy conflicts(mgr_, &NetDeviceManager::deviceConflictSig);
    answer("SAV-1", "127.0.0.1", 10, "Saved Cam");
    const auto d = byId("SAV-1");
    ASSERT_NE(d, nullptr);
    d->setPort(real.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));

    answer("SAV-1", "127.0.0.5", 20, "Saved Cam");
    EXPECT_EQ(mgr_->getNetDevices(), (QList<std::shared_ptr<VnNetDevice>>{d}));
    EXPECT_EQ(d->ipTo(), "127.0.0.1");
    EXPECT_EQ(d->batteryLevel(), 10);
    ASSERT_TRUE(waitUntil([&] { return conflicts.size() == 1; }));
    EXPECT_EQ(conflicts.at(0).at(1).toUInt(), d->index());
    EXPECT_EQ(conflicts.at(0).at(2).toString(), "127.0.0.1");
    EXPECT_EQ(conflicts.at(0).at(3).toString(), "127.0.0.5");
    EXPECT_FALSE(conflicts.at(0).at(4).toBool());
    ticks(5);
    EXPECT_EQ(d->getState(), 6);

    d->dropConnection();
    answer("SAV-1", "127.0.0.5", 30, "Saved Cam");
    const auto moved = byId("SAV-1");
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, d);
    EXPECT_EQ(moved->ipTo(), "127.0.0.5");
    mgr_->setSavedAddress("Saved Cam", {});
}
