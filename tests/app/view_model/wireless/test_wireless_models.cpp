// The Wi-Fi provisioning and network list models over the real registry on a manual
// clock: Qt's model checks, the candidates of the USB walk, the connect waiting state and
// its limit, the outcome notices, the disconnect state and the host network.
#include "RegistryFakes.h"
#include "VnTestSupport.h"
#include "WirelessDeviceModel.h"
#include "WirelessNetworkModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class FakeWirelessPeers final : public WirelessPeers {
public:
    QList<VnUsbDevice> usbDevices() override { return usb; }
    bool connectedWithWireless(const QString& key, const QString& ssid, const QString&, const QString&, bool enc,
                               bool) override
    {
        // The flag is written as a number, so an encrypted join of "Cafe" by camera K reads "join
        // K Cafe 1". The two unnamed strings and the last flag are not recorded.
        calls << QStringLiteral("join %1 %2 %3").arg(key, ssid).arg(enc);
        return joinStarts;
    }
    // The same answer is given for every key. With {false, 8} the saved join is refused with
    // reason 8.
    Validation canConnectWirelessWithoutPwd(const QString&) override { return validation; }
    bool connectedWirelessWithoutPwd(const QString& key) override
    {
        calls << "joinSaved " + key;
        return joinStarts;
    }
    void updateConnStaByProductName(const QString& name) override { calls << "connSta " + name; }
    // Constant, so a test can observe only the refresh request below, not a change of the answer.
    bool generateIsSameNetAsComputer(const QString&) override { return true; }
    void refreshIsSameNetAsComputer(const QString& key) override { calls << "sameNet " + key; }
    void cancelDisconnect(const QString& key) override { calls << "cancelDisconnect " + key; }
    void sendGetSsidHistory(const QString& key, const QString& ssid) override
    {
        calls << "history " + key + " " + ssid;
    }
    QString hostWifiName() override { return hostWifi; }
    bool isWiredConnected() override { return wired; }
    bool isNetworkReachable() override { return false; }
    void getHostNetwork() override { calls << "hostNetwork"; }
    void setHostIsComputerUseWifi(bool use) override { calls << QStringLiteral("hostUseWifi %1").arg(use); }
    void setHostIsComputerWifiEncrypt(bool e) override { calls << QStringLiteral("hostEncrypt %1").arg(e); }

    QList<VnUsbDevice> usb;
    QStringList calls;
    // False makes both join calls report that no attempt began, which is the case where no outcome
    // would ever arrive later.
    bool joinStarts = true;
    Validation validation{true, 0};
    QString hostWifi;
    bool wired = false;
};

VnUsbDevice usbDevice(quint16 pid, const std::string& sn)
{
    VnUsbDevice d(0x328F, pid, sn, "maker", "cam");
    return d;
}

// Uses the registry's own key function, so the entry a test adds to the registry has the key
// derived from the same USB device. A key written by hand could drift from that rule and the two
// would no longer match.
QString keyOf(const VnUsbDevice& d)
{
    return VideoDeviceManage::generateUniqueSn(d.vendorId, d.productId, QString::fromStdString(d.serialNumber),
                                               d.realProductId);
}

struct Rig {
    Rig() { fx.installAll(*registry); }
    // Adds the device to the USB list and, unless told otherwise, to the registry under the same
    // key. Any product id is accepted, also one that the model should not offer. Plug before
    // making the model when the test needs the camera among its first rows.
    QString plugWireless(quint16 pid, const std::string& sn, bool inRegistry = true)
    {
        const VnUsbDevice u = usbDevice(pid, sn);
        peers.usb << u;
        const QString key = keyOf(u);
        if (inRegistry) {
            VideoDeviceInfo d = makeDevice(key, pid, 1, 1, 4);
            d.setDeviceName("Cam " + QString::fromStdString(sn));
            registry->addVideoDevice(d);
        }
        return key;
    }
    RegistryFixture fx;
    // Must stay below `fx`: members are initialised in declaration order, and this initialiser
    // calls into the fixture. The constructor body then already has a valid registry to install
    // into.
    VideoDeviceManage* registry = &fx.make();
    FakeWirelessPeers peers;
};

// Each network gets the same MAC address, so rows can differ only by name, strength and
// encryption.
WirelessNetworkInfo net(const QString& ssid, int strength, bool encrypted = true)
{
    WirelessNetworkInfo n;
    n.setSsid(ssid);
    n.setSignalStrength(strength);
    n.setIsEncrypted(encrypted);
    n.setMacAddress("aa:bb");
    return n;
}

}  // namespace

TEST(WirelessDeviceModel, RowsPassQtsModelChecks)
{
    Rig r;
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    // Attached before the first row exists, so it watches each insert, change and removal that
    // follows. Fatal mode aborts the run at the first breach of the model contract.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    VideoDeviceInfo a = makeDevice("A", 0x00DD, 1, 1, 4);
    a.setDeviceName("Alpha");
    a.setBatteryLevel(61);
    m.onWirelessDeviceAdded(a);
    m.onWirelessDeviceAdded(makeDevice("B", 0x0126, 1, 1, 5));
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(m.deviceCount(), 2);
    EXPECT_EQ(m.data(m.index(0), m.roleNames().key("name")).toString(), "Alpha");
    EXPECT_EQ(m.data(m.index(0), m.roleNames().key("batteryLevel")).toUInt(), 61u);
    EXPECT_EQ(m.data(m.index(0), m.roleNames().key("key")).toString(), "A");
    // A role number outside the model's roles must give an invalid QVariant, not a default value.
    EXPECT_FALSE(m.data(m.index(0), Qt::UserRole + 40).isValid());
    m.onDeviceBatteryLevelChanged("A", 12);
    EXPECT_EQ(m.data(m.index(0), WirelessDeviceModel::BatteryLevelRole).toUInt(), 12u);
    m.removeDevice("A");
    // Removing an unknown key must change nothing: the count goes from 2 to 1 for "A" and stays
    // there.
    m.removeDevice("NONE");
    EXPECT_EQ(m.deviceCount(), 1);
    m.loadFromManage();
    m.clearAllDevices();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(WirelessDeviceModel, CandidatesArePluggedWirelessCamerasOnly)
{
    Rig r;
    r.plugWireless(0x00E1, "PLAIN");
    r.plugWireless(0x00DD, "UNKNOWN", false);  // the registry does not hold it (yet)
    const QString w = r.plugWireless(0x00DD, "W1");
    r.peers.hostWifi = "Home";
    ConfiguringNetInfo info;
    info.setSsidConfig("Home", true, true, "secret-pass");
    r.registry->updateDeviceConfiguringNetInfo(w, info);
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    const QVariantList list = m.getDeviceGroupData();
    // Three cameras are plugged and one is listed: PLAIN has a product id that is not offered, and
    // UNKNOWN has no registry entry to take a name from.
    ASSERT_EQ(list.size(), 1);
    const QVariantMap c = list.first().toMap();
    EXPECT_EQ(c.value("key").toString(), w);
    EXPECT_EQ(c.value("name").toString(), "Cam W1");
    EXPECT_EQ(c.value("type").toInt(), 0x00DD);
    EXPECT_TRUE(c.value("computerWiFiIsConfigured").toBool());
    // No signal is sent here; the next call must compare the saved networks with the host's
    // current name, not with one remembered from the first call.
    r.peers.hostWifi = "Elsewhere";
    EXPECT_FALSE(m.getDeviceGroupData().first().toMap().value("computerWiFiIsConfigured").toBool());
    // The registry still holds W1, so an empty list shows that being plugged in decides, not being
    // known.
    r.peers.usb.clear();
    EXPECT_TRUE(m.getDeviceGroupData().isEmpty());
}

TEST(WirelessDeviceModel, WaitingStateTimer)
{
    Rig r;
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    m.setIsWirelessConnDlgLoading(true);
    EXPECT_TRUE(m.isConnectWaitRunning());
    r.fx.clock.advance(100000);
    m.setCurrentConnectingDeviceKey("K");  // restarts the limit
    // Now 279999 ms have passed since the wait began but only 179999 since the key was set. The
    // wait still holds, so the limit counts from the later call.
    r.fx.clock.advance(179999);
    EXPECT_TRUE(m.isWirelessConnDlgLoading());
    m.setIsWirelessConnDlgLoading(false);
    EXPECT_FALSE(m.isConnectWaitRunning());
    // Expiry without a key only ends the waiting state.
    m.setCurrentConnectingDeviceKey("");
    m.setIsWirelessConnDlgLoading(true);
    r.fx.clock.advance(WirelessDeviceModel::kConnectWaitMs);
    EXPECT_FALSE(m.isWirelessConnDlgLoading());
}

TEST(WirelessDeviceModel, ExpiryFailsTheConnectAndDropsALateSuccess)
{
    Rig r;
    const QString w = r.plugWireless(0x00DD, "W1");
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    QSignalSpy result(&m, &WirelessDeviceModel::sigConnectedResult);
    // The model itself enters the waiting state and records the key here; the page does not have
    // to do so first.
    m.connectedNetwork(w, "Cafe", "", "pw-123456", true, false);
    EXPECT_TRUE(m.isWirelessConnDlgLoading());
    r.fx.clock.advance(WirelessDeviceModel::kConnectWaitMs);
    // Lets queued deliveries run before the spy is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0][0].toString(), w);
    EXPECT_FALSE(result[0][1].toBool());
    EXPECT_FALSE(m.isWirelessConnDlgLoading());
    EXPECT_EQ(m.currentConnectingDeviceKey(), "");
    // The success arrives after the expiry has already reported a failure. Without the event
    // processing below, the unchanged count could merely mean that a queued notice had not been
    // delivered yet.
    r.registry->connectedWithWirelessResult(true, w, true, 0x80000001, false, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(result.size(), 1);
}

TEST(WirelessDeviceModel, OutcomeTable)
{
    Rig r;
    const QString w = r.plugWireless(0x00DD, "W1");
    r.peers.hostWifi = "Home";
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    QSignalSpy result(&m, &WirelessDeviceModel::sigConnectedResult);
    QSignalSpy config(&m, &WirelessDeviceModel::sigShowConfigWifiDlg);
    QSignalSpy toast(&m, &WirelessDeviceModel::sigShowWirelessReconnectFailedToast);

    m.setIsWirelessConnDlgLoading(true);
    m.setCurrentConnectingDeviceKey(w);
    // Reason 6 ends the wait silently: none of the three notices is sent. The other reasons below
    // each lead to one: 10 to the toast, 8 to the network choice, 4 to the plain result.
    m.onConnectedWifiResult(w, false, 6);
    EXPECT_FALSE(m.isWirelessConnDlgLoading());
    EXPECT_EQ(result.size() + config.size() + toast.size(), 0);

    m.onConnectedWifiResult(w, false, 10);
    EXPECT_EQ(toast.size(), 1);
    m.onConnectedWifiResult(w, false, 8);
    ASSERT_EQ(config.size(), 1);
    EXPECT_EQ(config[0][1].toString(), "Cam W1");
    // A camera the registry does not know still gets its notice, with an empty name.
    m.onConnectedWifiResult("GONE", false, 8);
    EXPECT_EQ(config[1][1].toString(), "");

    // No entry for the SSID: empty password, encrypted.
    m.onConnectedWifiResult(w, false, 4);
    ASSERT_EQ(result.size(), 1);
    // Nothing is stored for this camera yet, so the network name falls back to the host's Wi-Fi.
    EXPECT_EQ(result[0][2].toString(), "Home");
    EXPECT_EQ(result[0][3].toString(), "");
    EXPECT_TRUE(result[0][4].toBool());

    ConfiguringNetInfo info;
    // The current SSID selects which stored entry the result reports. With "Cafe" the notice
    // carries that entry's password and encryption flag, no longer the host's "Home".
    info.currentSsid = "Cafe";
    info.setSsidConfig("Cafe", false, false, "open-pass");
    r.registry->updateDeviceConfiguringNetInfo(w, info);
    // An outcome for another camera does not end this camera's waiting state.
    m.setIsWirelessConnDlgLoading(true);
    m.setCurrentConnectingDeviceKey("OTHER");
    m.onConnectedWifiResult(w, true, 0);
    EXPECT_TRUE(m.isWirelessConnDlgLoading());
    // The notice is sent even though the wait belongs to "OTHER"; only ending the wait depends on
    // the key.
    ASSERT_EQ(result.size(), 2);
    EXPECT_TRUE(result[1][1].toBool());
    EXPECT_EQ(result[1][2].toString(), "Cafe");
    EXPECT_EQ(result[1][3].toString(), "open-pass");
    EXPECT_FALSE(result[1][4].toBool());
}

TEST(WirelessDeviceModel, JoinsThatDoNotStartAnswerAtOnce)
{
    Rig r;
    const QString w = r.plugWireless(0x00DD, "W1");
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    QSignalSpy result(&m, &WirelessDeviceModel::sigConnectedResult);
    QSignalSpy config(&m, &WirelessDeviceModel::sigShowConfigWifiDlg);
    vn::test::LogCapture log;

    r.peers.joinStarts = false;
    m.connectedNetwork(w, "Cafe", "", "very-secret-pw", true);
    // Read without processing events: the failure must be reported before the call returns.
    ASSERT_EQ(result.size(), 1);
    EXPECT_FALSE(result[0][1].toBool());
    EXPECT_FALSE(m.isWirelessConnDlgLoading());
    EXPECT_FALSE(m.isConnectWaitRunning());

    // Not valid for a saved join: the page's waiting dialog ends now, and 8 reopens the choice.
    r.peers.validation = {false, 8};
    m.setIsWirelessConnDlgLoading(true);
    m.setCurrentConnectingDeviceKey(w);
    m.connectedNetworkWithoutPwd(w);
    EXPECT_FALSE(m.isWirelessConnDlgLoading());
    EXPECT_EQ(config.size(), 1);
    // The validity check comes first, so a refused saved join never reaches the peers.
    EXPECT_FALSE(r.peers.calls.contains("joinSaved " + w));

    r.peers.validation = {true, 0};
    r.peers.joinStarts = true;
    m.connectedNetworkWithoutPwd(w);
    EXPECT_TRUE(m.isWirelessConnDlgLoading());
    EXPECT_EQ(m.currentConnectingDeviceKey(), w);

    // The capture began before the first join, so these messages cover the call that was given the
    // password.
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains("very-secret-pw")) << line.toStdString();
}

TEST(WirelessDeviceModel, CancelKeepsTheAttemptsOutcome)
{
    Rig r;
    const QString w = r.plugWireless(0x00DD, "W1");
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    QSignalSpy result(&m, &WirelessDeviceModel::sigConnectedResult);
    m.connectedNetwork(w, "Cafe", "", "", false);
    m.cancelConnectWireless(w);
    EXPECT_FALSE(m.isWirelessConnDlgLoading());
    EXPECT_EQ(m.currentConnectingDeviceKey(), "");
    // Cancelling closes the dialog and clears the key but does not abandon the attempt, so its
    // outcome is still reported. This differs from expiry, after which a late success is dropped.
    m.onConnectedWifiResult(w, true, 0);
    EXPECT_EQ(result.size(), 1);
}

TEST(WirelessDeviceModel, DisconnectStateAndHostWifi)
{
    Rig r;
    const QString w = r.plugWireless(0x00DD, "W1");
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    ASSERT_EQ(m.deviceCount(), 1);
    emit r.peers.startDisconnecting(w);
    EXPECT_TRUE(m.isWirelessDisconnDlgLoading());
    EXPECT_EQ(m.currentDisconnectingDeviceKey(), w);
    // The end of another camera's disconnect must leave this camera's waiting state and key alone.
    emit r.peers.finishDisconnecting("OTHER");
    EXPECT_TRUE(m.isWirelessDisconnDlgLoading());
    emit r.peers.finishDisconnecting(w);
    EXPECT_FALSE(m.isWirelessDisconnDlgLoading());
    EXPECT_EQ(m.currentDisconnectingDeviceKey(), "");

    // Drops whatever was recorded while the model was made, so the exact comparison below sees
    // only the effect of the two signals.
    r.peers.calls.clear();
    emit r.peers.wifiNameReady("Home");
    // The repeated name must cause no further requests: the list holds one pair, not two.
    emit r.peers.wifiNameReady("Home");
    EXPECT_EQ(r.peers.calls, (QStringList{"sameNet " + w, "history " + w + " Home"}));
    EXPECT_EQ(m.hostWifiName(), "Home");
}

TEST(WirelessNetworkModel, RowsBySsidPassQtsModelChecks)
{
    Rig r;
    WirelessNetworkModel m(r.registry, &r.peers);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy count(&m, &WirelessNetworkModel::countChanged);
    m.addNetwork(net("Cafe", 200));
    // The first entry for a name wins: row 0 keeps strength 200 and its encryption, not the
    // stronger open entry with 240. Names are compared with case, so "cafe" below gets its own
    // row.
    m.addNetwork(net("Cafe", 240, false));  // another access point of the same network
    m.addNetwork(net("cafe", 180));
    emit r.registry->networkAdded(net("Lab", 230, false));
    ASSERT_EQ(m.count(), 3);
    EXPECT_EQ(count.size(), 3);
    EXPECT_EQ(m.data(m.index(0), m.roleNames().key("signalStrength")).toInt(), 200);
    EXPECT_TRUE(m.data(m.index(0), m.roleNames().key("isEncrypted")).toBool());
    EXPECT_EQ(m.data(m.index(1), m.roleNames().key("ssid")).toString(), "cafe");
    EXPECT_FALSE(m.data(m.index(2), WirelessNetworkModel::IsEncryptedRole).toBool());
    EXPECT_FALSE(m.data(m.index(9), WirelessNetworkModel::SsidRole).isValid());
    m.clearAllNetWork();
    m.clearAllNetWork();
    // Three inserts and two clears make five: clearing an already empty list also signals, while
    // the duplicate "Cafe" did not.
    EXPECT_EQ(count.size(), 5);
    EXPECT_EQ(m.count(), 0);
}

TEST(WirelessNetworkModel, HostNetworkCases)
{
    struct Case {
        bool wired;
        QString name;
        bool hasNetwork;
        bool useWifi;
    };
    // A Wi-Fi name decides first: with one, the computer counts as using Wi-Fi even when wired.
    // Without a name, the wire alone decides whether there is a network.
    const Case cases[] = {
        {true, "", true, false},
        {false, "", false, false},
        {false, "Home", true, true},
        {true, "Home", true, true},
    };
    for (const Case& c : cases) {
        Rig r;
        WirelessNetworkModel m(r.registry, &r.peers);
        // Gives the model a network first, so the cases with an empty name test a real change and
        // not just the starting values.
        emit r.peers.wifiNameReady("Before");
        r.peers.wired = c.wired;
        emit r.peers.wifiNameReady(c.name);
        EXPECT_EQ(m.hasNetwork(), c.hasNetwork) << c.wired << c.name.toStdString();
        EXPECT_EQ(m.isComputerUseWifi(), c.useWifi) << c.wired << c.name.toStdString();
    }
    Rig r;
    WirelessNetworkModel m(r.registry, &r.peers);
    QSignalSpy name(&m, &WirelessNetworkModel::hostWifiNameChanged);
    emit r.peers.wifiNameReady("Home");
    emit r.peers.wifiNameReady("Home");
    EXPECT_EQ(name.size(), 1);
    EXPECT_TRUE(r.peers.calls.contains("hostUseWifi 1"));
    // The encryption answer alone re-runs the update.
    r.peers.wired = true;
    m.setHostWifiName("");
    r.peers.calls.clear();
    m.setIsComputerWifiEncrypt(false);
    EXPECT_TRUE(m.hasNetwork());
    // The whole list is compared, so re-running the update must not send the Wi-Fi use to the
    // peers again when it has not changed.
    EXPECT_EQ(r.peers.calls, QStringList{"hostEncrypt 0"});
    EXPECT_FALSE(m.isNetworkReachable());
}

TEST(WirelessDeviceModel, FoundCamerasFollowTheLinkTheAddingStateAndTheRecords)
{
    Rig r;
    // Shared with the registry, so the test can still change the link's camera states after
    // installing it.
    auto link = std::make_shared<FakeNetLink>(r.fx.log);
    constexpr quint32 kNet = 0x80000001u;
    // Both cameras are found by the link but only the first is offered; the second is also refused
    // when adding is tried by its index at the end.
    link->cameras = {{"R4710", "Porch", kNet, "ID-P"}, {"VN-SIM", "Other", kNet + 1, "ID-O"}};
    r.registry->installNetLink(link);
    WirelessDeviceModel m(r.registry, &r.peers, r.fx.clock.clock());
    QSignalSpy changed(&m, &WirelessDeviceModel::foundNetDevicesChanged);
    QSignalSpy added(&m, &WirelessDeviceModel::sigFoundNetDeviceAdded);
    // Reads the list afresh on each call. On an empty list, value(0) gives an invalid QVariant and
    // so an empty map, not an out-of-range access.
    const auto row = [&] { return m.foundNetDevices().value(0).toMap(); };
    ASSERT_EQ(m.foundNetDevices().size(), 1);
    EXPECT_EQ(row().value("name").toString(), "Porch");
    EXPECT_EQ(row().value("model").toString(), "R4710");
    EXPECT_EQ(row().value("index").toUInt(), kNet);
    EXPECT_FALSE(row().value("adding").toBool());

    ASSERT_TRUE(m.addFoundNetDevice(kNet));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(row().value("adding").toBool());
    // The link's state is set before the registry is told, so code that asks the link while
    // handling the change reads the same 6 as the notice carries.
    link->states.insert(kNet, 6);
    r.registry->onNetDeviceStateChanged("Porch", kNet, 5, 6);
    EXPECT_TRUE(m.foundNetDevices().isEmpty());
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), "Porch");
    EXPECT_TRUE(added.at(0).at(1).toBool());

    // The record removed: the camera is one to add again.
    const int before = changed.count();
    // The record's key joins 221 (0xDD), 0 and the id "ID-P" from the link's camera. The link
    // still finds the camera, so removing the record is enough to list it again.
    ASSERT_TRUE(r.registry->removeVideoDeviceByKey("221_0_ID-P"));
    // Only growth is required, because one removal may signal more than once.
    EXPECT_GT(changed.count(), before);
    EXPECT_EQ(m.foundNetDevices().size(), 1);
    EXPECT_FALSE(m.addFoundNetDevice(kNet + 1));
}
