// Wi-Fi provisioning of a camera that is plugged in: the credentials go to a simulated
// HID camera, which joins the network; its network side then comes up on loopback, is
// announced, and the record becomes a Wi-Fi device once its link is verified.

#include "DeviceControlManage.h"
#include "HidTestRig.h"
#include "NetConfigManage.h"
#include "NetDeviceState.h"
#include "NetLinkTestSupport.h"
#include "NetworkManage.h"
#include "NetworkUtils.h"
#include "RegistryFakes.h"
#include "VnNmcliWifi.h"

#include <QSignalSpy>

using namespace vn::test;

namespace {

// The vendor and product numbers and the serial are repeated in SetUp and in deliverHidReplies.
// Keep them the same in all three places, or the HID replies will not belong to the record kept
// under this key.
const QString kKey = VideoDeviceManage::generateUniqueSn(0x1A2B, 0x00C4, "SIM-SN", 0);
// SetUp puts this name on the USB record and the tests announce the network camera with it; the id
// used there, SIM-P-ID, differs from the USB serial.
constexpr const char* kName = "CAM-P";

// The registry's view of the link, without the broadcast scan.
class LinkView : public RegistryNetLink {
public:
    explicit LinkView(NetDeviceManager* mgr) : mgr_(mgr) {}
    // Only counts the call, so a network camera appears when a test adds one and not because a
    // scan found it.
    int beginScanNetDevice() override
    {
        ++scans;
        return 0;
    }
    QList<RegistryNetCamera> netDevices() override
    {
        QList<RegistryNetCamera> out;
        for (const auto& d : mgr_->getNetDevices())
            out.append({d->deviceModel(), d->deviceName(), d->index()});
        return out;
    }
    // An index the manager does not know gives nullopt, which keeps a missing device apart from
    // one whose state is 0.
    std::optional<int> deviceState(quint32 index) override
    {
        auto d = mgr_->getNetDevice(index);
        return d ? std::optional<int>(d->getState()) : std::nullopt;
    }
    void connectManually(quint32 index) override
    {
        if (auto d = mgr_->getNetDevice(index))
            d->connectManually();
    }
    int scans = 0;

private:
    NetDeviceManager* mgr_;
};

}  // namespace

// Ties one registry to both sides of the same camera: the HID rig answers what is sent over USB,
// while the NetDeviceManager of the base fixture supplies the network side through LinkView and
// deviceAddedSig. SetUp leaves a single record, connected over USB; the tests then drive cfg_ and
// read the outcome from that record and from sigConnectedWifiResult.
class NetConfigWifi : public NetLinkTest {
protected:
    void SetUp() override
    {
        NetLinkTest::SetUp();
        VnUsbDevice usb(0x1A2B, 0x00C4, "SIM-SN", "maker", "cam");
        // The record added below carries the same index 4. A successful attempt replaces it with
        // the network device's index, and a late one must leave it at 4.
        usb.index = 4;
        fix_.usb->devices.append(usb);
        fix_.usb->ctrl = rig_.ctrl;
        fix_.usb->ctrlSn = "SIM-SN";
        reg_ = &fix_.make();
        fix_.installAll(*reg_);
        view_ = std::make_shared<LinkView>(mgr_);
        reg_->installNetLink(view_);
        // Carries discovery into the registry; without it a camera passed to addCamera would be
        // known to the manager alone.
        QObject::connect(mgr_, &NetDeviceManager::deviceAddedSig, reg_, &VideoDeviceManage::onNetDeviceAdded);
        control_ = std::make_unique<DeviceControlManage>(reg_);
        // The lambda reads hostWifi_ at each call, so a test moves the computer to another network
        // just by assigning the string.
        cfg_ = std::make_unique<NetConfigManage>(
            NetConfigManage::Options{reg_, control_.get(), mgr_, netClock().clock(), [this] { return hostWifi_; }});
        reg_->installNetConfig(cfg_->registryNeighbour());
        auto rec = makeDevice(kKey, 0x00DD, USB_CONNECTED, CONNECTED_STA_CONNECTED, 4);
        rec.setProductName(kName);
        rec.setIsUsbInserted(true);
        reg_->addVideoDevice(rec);
    }

    void TearDown() override
    {
        // NetConfigManage was given the raw pointer of control_, so it has to go first.
        cfg_.reset();
        control_.reset();
        // Only the rig may hold the channel when it goes.
        fix_.usb->ctrl.reset();
        NetLinkTest::TearDown();
    }

    // Hands the camera's HID replies to the registry as the USB manager does.
    bool deliverHidReplies()
    {
        // Waits for at least one reply beyond those already handed over, then delivers all that
        // have arrived. With delivered_ at 0 and two replies in, messages 0 and 1 go out and the
        // next call waits for a third. A timeout returns false and delivers nothing.
        const size_t before = delivered_;
        if (!waitUntil([&] { return rig_.receivedCopy().size() > before; }))
            return false;
        // The loop works on one copy; a reply that arrives meanwhile is left for the next call.
        const auto all = rig_.receivedCopy();
        for (; delivered_ < all.size(); ++delivered_) {
            const QByteArray m(reinterpret_cast<const char*>(all[delivered_].data()),
                               qsizetype(all[delivered_].size()));
            reg_->receiveDataSync(0x1A2B, 0x00C4, "SIM-SN", m, size_t(m.size()));
        }
        return true;
    }

    // The camera joined over HID: its network side comes up and is discovered.
    std::shared_ptr<VnNetDevice> bringUpNetworkSide(vn::sim::DevSim& sim)
    {
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // A failure is recorded and the helper goes on.
        EXPECT_EQ(rig_.camera->state().connectedSsid, "SimNet");
        EXPECT_TRUE(sim.start());
        return addCamera("SIM-P-ID", sim.controlPort(), kName);
    }

    // Returns a copy, so call it again after each step to see a change. The key must be in the
    // registry, since the result of the lookup is dereferenced directly.
    VideoDeviceInfo record() const { return *reg_->findVideoDeviceByKey(kKey); }

    HidRig rig_{vn::sim::simModelPtzV2()};
    RegistryFixture fix_;
    VideoDeviceManage* reg_ = nullptr;
    std::shared_ptr<LinkView> view_;
    std::unique_ptr<DeviceControlManage> control_;
    std::unique_ptr<NetConfigManage> cfg_;
    // An empty string means that the computer is not on Wi-Fi.
    QString hostWifi_ = "SimNet";
    size_t delivered_ = 0;
};

TEST_F(NetConfigWifi, CameraGivenCredentialsOverUsbBecomesAWifiDevice)
{
    // Capturing starts before the attempt, so the password check further down covers the log lines
    // of the whole exchange.
    LogCapture log;
    QSignalSpy result(reg_, &VideoDeviceManage::sigConnectedWifiResult);
    ASSERT_TRUE(cfg_->connectedWithWireless(kKey, "SimNet", "", "pa55-word", true, false));
    EXPECT_TRUE(record().isInConfigWireless());
    EXPECT_EQ(record().configuringNetInfo().configSta, 1);
    EXPECT_EQ(record().configuringNetInfo().currentSsid, "SimNet");
    const int scansBefore = view_->scans;
    ASSERT_TRUE(deliverHidReplies());
    EXPECT_EQ(view_->scans, scansBefore + 1);  // joined: the camera is looked for on the network
    // Joining over HID is not yet success: the result is held back until the network link is
    // verified.
    EXPECT_EQ(result.count(), 0);

    vn::sim::DevSim sim(simConfig());
    auto d = bringUpNetworkSide(sim);
    ASSERT_TRUE(waitUntil([&] { return result.count() == 1; }, 10000)) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(result.at(0).at(1).toBool());
    EXPECT_EQ(result.at(0).at(2).toInt(), 4);
    const auto r = record();
    EXPECT_EQ(r.connectedType(), WIFI_CONNECTED);
    EXPECT_EQ(r.connectedSta(), CONNECTED_STA_CONNECTED);
    EXPECT_EQ(r.deviceIndex(), d->index());
    EXPECT_FALSE(r.isInConfigWireless());
    EXPECT_EQ(reg_->getAllWirelessDevices().size(), 1);
    for (const auto& line : log.messages())
        EXPECT_FALSE(line.contains("pa55-word")) << line.toStdString();

    // The link's later changes are the connected camera's, not the attempt's.
    sim.stop();
    // At most 100 ticks, so a lost link that goes unnoticed fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 100 && record().connectedSta() == CONNECTED_STA_CONNECTED; ++i)
        ticks(1);
    EXPECT_EQ(record().connectedSta(), CONNECTED_STA_INITIAL);
    EXPECT_EQ(result.count(), 1);
}

TEST_F(NetConfigWifi, LateResultsAfterTheDeadlineChangeNothing)
{
    QSignalSpy result(reg_, &VideoDeviceManage::sigConnectedWifiResult);
    ASSERT_TRUE(cfg_->connectedWithWireless(kKey, "SimNet", "", "pa55-word", true, false));
    ASSERT_TRUE(deliverHidReplies());
    // The deadline is called by hand while no network side exists yet, so the attempt cannot have
    // succeeded before it.
    reg_->handleWirelessConnectionTimeout(kKey);
    ASSERT_EQ(result.count(), 1);
    EXPECT_FALSE(result.at(0).at(1).toBool());
    EXPECT_EQ(result.at(0).at(2).toInt(), 4);
    EXPECT_EQ(record().configuringNetInfo().configSta, 3);

    LogCapture log;
    vn::sim::DevSim sim(simConfig());
    auto d = bringUpNetworkSide(sim);
    // This line shows that the registry has seen the discovery. Without the wait, the checks for
    // no change could pass merely because nothing had arrived yet.
    ASSERT_TRUE(log.waitFor("ignore device discovery after connection deadline:"));
    d->connectManually();
    ASSERT_TRUE(waitState(d, NetDeviceState::Verified));
    // Lets queued signals of the verified link reach the registry before the record is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(result.count(), 1);
    EXPECT_EQ(record().connectedType(), USB_CONNECTED);
    EXPECT_EQ(record().deviceIndex(), 4u);
    EXPECT_TRUE(reg_->getAllWirelessDevices().isEmpty());
    EXPECT_FALSE(cfg_->connectedWithWireless(kKey, "SimNet", "", "pa55-word", true, false));
    EXPECT_FALSE(cfg_->connectedWirelessWithoutPwd(kKey));
}

TEST_F(NetConfigWifi, JoiningWithoutPasswordNeedsASavedConfiguration)
{
    // Nothing saved for the computer's network.
    auto v = cfg_->canConnectWirelessWithoutPwd(kKey);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.type, 8);
    EXPECT_EQ(cfg_->canConnectWirelessWithoutPwd("absent").type, 6);
    QSignalSpy result(reg_, &VideoDeviceManage::sigConnectedWifiResult);
    EXPECT_FALSE(cfg_->connectedWirelessWithoutPwd(kKey));
    // A refused attempt still emits a result, carrying the same 8 that the check returned as its
    // type.
    ASSERT_EQ(result.count(), 1);
    EXPECT_FALSE(result.at(0).at(1).toBool());
    EXPECT_EQ(result.at(0).at(2).toInt(), 8);
    EXPECT_EQ(rig_.camera->requests().size(), 0u);

    // A saved configuration for the computer's network: joined with its password.
    ConfiguringNetInfo info;
    info.setSsidConfig("SimNet", true, true, "saved-pass");
    info.setSsidConfig("Other", true, true, "other-pass");
    // The last joined network is deliberately not the computer's, so getting SimNet below shows
    // that the computer's network takes precedence.
    info.currentSsid = "Other";
    reg_->updateDeviceConfiguringNetInfo(kKey, info);
    v = cfg_->canConnectWirelessWithoutPwd(kKey);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.ssid, "SimNet");
    EXPECT_EQ(v.psk, "saved-pass");
    EXPECT_FALSE(v.linkUsable);
    // Off Wi-Fi the computer has no network to pick: the one the camera last joined.
    hostWifi_.clear();
    EXPECT_EQ(cfg_->canConnectWirelessWithoutPwd(kKey).ssid, "Other");
    hostWifi_ = "SimNet";
    ASSERT_TRUE(cfg_->connectedWirelessWithoutPwd(kKey));
    ASSERT_TRUE(waitUntil([&] { return rig_.camera->requests().size() == 1; }));
    const QByteArray s = "SimNet", k = "saved-pass";
    // Six zero bytes, one length byte each for name and password, then both texts without
    // terminators. Here the lengths are 6 and 10, which makes 8 + 6 + 10 = 24 bytes.
    Bytes want{0, 0, 0, 0, 0, 0, quint8(s.size()), quint8(k.size())};
    want.insert(want.end(), s.begin(), s.end());
    want.insert(want.end(), k.begin(), k.end());
    EXPECT_EQ(rig_.lastPayload(), want);
    EXPECT_TRUE(record().isInConfigWireless());
}

TEST_F(NetConfigWifi, VerifiedCameraOnTheComputersNetworkSucceedsAtOnce)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("SIM-P-ID", sim.controlPort(), kName);
    QCoreApplication::processEvents();
    d->connectManually();
    ASSERT_TRUE(waitState(d, NetDeviceState::Verified));
    WirelessNetworkInfo net;
    net.setSsid("Office");
    reg_->updateDeviceConnWifiInfo(kKey, net);

    // On another network than the camera: the credentials still go out.
    hostWifi_ = "SimNet";
    QSignalSpy result(reg_, &VideoDeviceManage::sigConnectedWifiResult);
    ASSERT_TRUE(cfg_->connectedWithWireless(kKey, "SimNet", "", "pa55-word", true, false));
    ASSERT_TRUE(waitUntil([&] { return rig_.camera->requests().size() == 1; }));
    EXPECT_EQ(result.count(), 0);
    // Ends the open attempt by hand, so the calls below start from a record that is not being
    // configured.
    reg_->updateDeviceIsInConfigWireless(kKey, false);

    // On the camera's network, or on none: success without sending.
    for (const QString& host : {QString("Office"), QString()}) {
        hostWifi_ = host;
        // The requested network is still SimNet while the camera is recorded on Office: what
        // decides is the computer's network against the camera's, not the name asked for.
        ASSERT_TRUE(cfg_->connectedWithWireless(kKey, "SimNet", "", "pa55-word", true, false));
        // The one request is the earlier send; a count of 2 would mean the credentials went out
        // again.
        EXPECT_EQ(rig_.camera->requests().size(), 1u);
        ASSERT_FALSE(result.isEmpty());
        EXPECT_TRUE(result.last().at(1).toBool());
        EXPECT_EQ(result.last().at(2).toInt(), 0);
        EXPECT_EQ(record().connectedType(), WIFI_CONNECTED);
        EXPECT_EQ(record().deviceIndex(), d->index());
    }
}

TEST_F(NetConfigWifi, ConnectFollowsTheComputersNetworkFromNmcli)
{
    // The computer's network as NetworkManager reports it, through a stand-in nmcli.
    QTemporaryDir tmp;
    const QByteArray args = (tmp.path() + "/args").toUtf8();
    qputenv("VN_FAKE_NMCLI_ARGS", args);
    // The backend is shared by the whole process, so the previous one is kept and put back at the
    // end for the tests that follow.
    const auto previous = vn::os::network::setWifiBackend(vn::os::network::makeNmcliWifiBackend(VN_FAKE_NMCLI, 5000));
    // getHostNetwork leads to this callback, which asks the nmcli backend for the name and stores
    // it in the same host object.
    NetworkManage host(NetworkManage::Options{
        netClock().clock(), [&host] { host.setHostWifiName(NetworkUtils::instance()->connectedWifiName()); }});
    // A separate manager is needed because the fixture's cfg_ takes the network from hostWifi_ and
    // would not notice what nmcli reports.
    NetConfigManage cfg(NetConfigManage::Options{reg_, control_.get(), mgr_, netClock().clock(),
                                                 [&host] { return host.hostWifiName(); }});
    const auto hostOn = [&](const char* fixture) {
        qputenv("VN_FAKE_NMCLI_OUTPUT", QByteArray(VN_FIXTURES) + "/" + fixture);
        host.getHostNetwork();
    };

    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("SIM-P-ID", sim.controlPort(), kName);
    QCoreApplication::processEvents();
    d->connectManually();
    ASSERT_TRUE(waitState(d, NetDeviceState::Verified));
    WirelessNetworkInfo net;
    // The colon and the backslash are there on purpose: terse nmcli output puts a backslash before
    // each of them, so the name matches only after those are removed.
    net.setSsid("Home: Office \\ 2");
    reg_->updateDeviceConnWifiInfo(kKey, net);
    QSignalSpy result(reg_, &VideoDeviceManage::sigConnectedWifiResult);

    // Another network: the credentials go out over USB.
    hostOn("nmcli_wifi_open.txt");
    EXPECT_EQ(host.hostWifiName(), "CoffeeShop");
    ASSERT_TRUE(cfg.connectedWithWireless(kKey, "CoffeeShop", "", "pa55-word", false, false));
    ASSERT_TRUE(waitUntil([&] { return rig_.camera->requests().size() == 1; }));
    EXPECT_EQ(result.count(), 0);
    reg_->updateDeviceIsInConfigWireless(kKey, false);
    // nmcli is run with its arguments and never sees the camera's password.
    QFile f(QString::fromUtf8(args));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray seen = f.readAll();
    // The whole text is compared, one argument to a line, so any extra argument fails the test.
    EXPECT_EQ(seen, "-t\n-f\nACTIVE,SSID,SECURITY\ndevice\nwifi\nlist\n--rescan\nno\n");

    // The camera's network, then no Wi-Fi at all: success at once, nothing sent.
    for (const char* fixture : {"nmcli_wifi_connected.txt", "nmcli_wifi_not_connected.txt"}) {
        hostOn(fixture);
        ASSERT_TRUE(cfg.connectedWithWireless(kKey, "CoffeeShop", "", "pa55-word", false, false)) << fixture;
        EXPECT_EQ(rig_.camera->requests().size(), 1u) << fixture;
        ASSERT_FALSE(result.isEmpty()) << fixture;
        EXPECT_TRUE(result.last().at(1).toBool()) << fixture;
    }
    EXPECT_FALSE(host.isComputerUseWifi());
    vn::os::network::setWifiBackend(previous);
    qunsetenv("VN_FAKE_NMCLI_OUTPUT");
    qunsetenv("VN_FAKE_NMCLI_ARGS");
}
