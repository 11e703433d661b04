/*
 * Drives the registry through camera announcements, losses and link state changes, called by hand
 * as the network link would, and checks records, signals, the saved list and the call log the
 * fakes share. The fake link answers from cameras, states, MACs and addresses the test sets, so
 * these are filled before the event that needs them. Announcements reach a record by its product
 * name, while the tests look it up by key. Saving is delayed, so time is moved on before the saved
 * file is read. The binding tests start from a saved list.
 */
#include "RegistryFakes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The link is installed while it knows no camera, so a test starts with an empty map and no
// replayed arrivals. Calls logged by the installs stay in the log until add() clears it.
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
        // A copy is changed and set back before the record goes in; configSta 1 is how the tests
        // make a camera that is being configured.
        auto info = d.configuringNetInfo();
        info.configSta = quint8(configSta);
        d.setConfiguringNetInfo(info);
        reg->addVideoDevice(d);
        log->calls.clear();
    }
    std::shared_ptr<FakeNetLink> link;
};

// Above the largest signed 32-bit value and far from the small indices of the USB records, such as
// 3, so a mix-up of the two shows at once.
constexpr quint32 kNet = 0x80000001u;

}  // namespace

TEST(RegistryNet, AnnouncementsFillTheMapAndLossesEmptyIt)
{
    NetFixture f;
    auto& r = *f.reg;
    f.link->cameras = {{"m", "CAM-X", kNet + 1}};  // the link knows a camera: lookups use the map
    r.onNetDeviceAdded("m", "CAM-X", kNet);
    r.onNetDeviceAdded("m", "CAM-X", kNet + 1);
    EXPECT_EQ(r.getNetDeviceIndex("CAM-X"), kNet + 1);
    // The loss of the camera that had the name before keeps the newer one's entry.
    r.onNetDeviceRemoved("m", "CAM-X", kNet);
    // The loss names kNet while the entry holds kNet + 1; a removal by name alone would empty it.
    EXPECT_EQ(r.getNetDeviceIndex("CAM-X"), kNet + 1);
    r.onNetDeviceRemoved("m", "CAM-X", kNet + 1);
    EXPECT_FALSE(r.containsNetDevice("CAM-X"));
    // The link still lists the camera here, so the 7 comes from the miss in the map, not from the
    // rule that a link without cameras gives the fallback.
    EXPECT_EQ(r.getNetDeviceIndexByProductName("CAM-X", 7), 7u);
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
    // A record on USB keeps its index 3. Taking kNet from the announcement would point a camera in
    // use over USB at its network side.
    EXPECT_EQ(f.reg->findVideoDeviceByKey("U")->deviceIndex(), 3u);
    EXPECT_TRUE(f.log->calls.isEmpty());
}

TEST(RegistryNet, InConfigurationConnectsWithoutResult)
{
    NetFixture f;
    f.add("C", 0, 0, 3, 1);
    // State 3 is short of the verified 6 used further down, so the registry has to open the link
    // itself, and the record's connected state must not change yet.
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
    // Type 2 drops to 0 with no call, type 3 stays connected and has finishDisconnect called for
    // its key, and type 1 keeps its state. The saved mark goes in all three.
    for (const auto& c : cases) {
        NetFixture f;
        f.add("K", c.type, 1, kNet);
        // Records start unsaved, so without this the check that the loss clears the mark would
        // pass by itself.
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
    // The cameras are in the link before it is installed, and no arrival is called by hand, so
    // only the install can have filled the map.
    r.installNetLink(link);
    EXPECT_EQ(r.getNetDeviceIndex("CAM-B"), kNet + 1);
    EXPECT_EQ(r.beginScanDeviceResult(), 0);
}

TEST(RegistryNet, IndexLookups)
{
    NetFixture f;
    auto& r = *f.reg;
    f.add("K", 2, 0, kNet + 2);
    // The map gets another index than the record, so the lookups show their source: by product
    // name the map's kNet + 5, by key the record's kNet + 2.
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
    // State 6 is a verified link, so the arrival alone finishes the configuration: no connect
    // call, a positive result, and the record moves from type 0 and index 3 to Wi-Fi and kNet.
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

namespace {

// A link with one camera of each kind the add list must tell apart.
struct FoundFixture : NetFixture {
    FoundFixture()
    {
        // The cameras go in after the install and without an announcement, so the found list has
        // to come from asking the link, not from the map.
        add("W", 2, 0, kNet + 4);  // the record of "CAM-W"
        link->cameras = {{"R4710", "Cam A", kNet, "ID-A"},
                         {"R4721", "Cam V", kNet + 1, "ID-V"},
                         {"VN-SIM", "Cam U", kNet + 2, "ID-U"},
                         {"R4710", "Cam E", kNet + 3, ""},
                         {"R4710", "CAM-W", kNet + 4, "ID-W"}};
    }
    QList<quint32> found() const
    {
        QList<quint32> out;
        for (const auto& c : reg->getFoundNetDevices())
            out << c.index;
        return out;
    }
};

}  // namespace

TEST(RegistryNet, FoundCamerasAreThoseOfAWifiModelWithAnIdAndNoRecord)
{
    // 0x00DD is 221 and 0x0117 is 279, the numbers that open the keys 221_0_ID-A and 279_0_ID-V in
    // the tests below.
    EXPECT_EQ(VideoDeviceManage::wirelessTypeOfModel("R4710"), toDeviceType(0x00DD));
    EXPECT_EQ(VideoDeviceManage::wirelessTypeOfModel("R4721"), toDeviceType(0x0117));
    EXPECT_EQ(VideoDeviceManage::wirelessTypeOfModel("VN-SIM"), std::nullopt);
    EXPECT_EQ(VideoDeviceManage::wirelessTypeOfModel(""), std::nullopt);
    EXPECT_EQ(VideoDeviceManage::wirelessTypeOfModel("DRAVIK"), std::nullopt);  // a USB-only model

    FoundFixture f;
    EXPECT_EQ(f.found(), QList<quint32>({kNet, kNet + 1}));
    // Neither the unknown model, the camera without an id nor the recorded one can be added.
    for (quint32 index : {kNet + 2, kNet + 3, kNet + 4, kNet + 9})
        EXPECT_FALSE(f.reg->addFoundNetDevice(index)) << index;
    EXPECT_TRUE(f.log->calls.isEmpty()) << f.log->calls.join(", ").toStdString();
}

TEST(RegistryNet, AFoundCameraGetsItsSavedRecordOnlyOnceItsLinkIsVerified)
{
    FoundFixture f;
    auto& r = *f.reg;
    QSignalSpy result(&r, &VideoDeviceManage::sigFoundNetDeviceAddResult);
    // The call only starts the link; the record waits for state 6, and until then the camera is
    // marked as being added.
    ASSERT_TRUE(r.addFoundNetDevice(kNet));
    EXPECT_EQ(f.log->calls, QStringList({QStringLiteral("connect %1").arg(kNet)}));
    EXPECT_TRUE(r.isFoundNetDeviceAdding(kNet));
    EXPECT_TRUE(r.addFoundNetDevice(kNet));  // a second click opens no second link
    EXPECT_EQ(f.log->calls.size(), 1);
    // The type, a 0 and the camera's id. A USB key has the vid in the middle, as in
    // 278_12943_VNSIM4720001; a found camera has none to give.
    const QString key = QStringLiteral("221_0_ID-A");
    // Link steps before the verification make nothing.
    r.onNetDeviceStateChanged("Cam A", kNet, 0, 1);
    // The two numbers are the state left and the state entered; this link goes from 0 to 1, then
    // 5, then 6.
    r.onNetDeviceStateChanged("Cam A", kNet, 1, 5);
    EXPECT_FALSE(r.findVideoDeviceByKey(key));
    EXPECT_EQ(result.count(), 0);

    f.link->states.insert(kNet, 6);
    r.onNetDeviceStateChanged("Cam A", kNet, 5, 6);
    const auto d = r.findVideoDeviceByKey(key);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->productName(), "Cam A");
    EXPECT_EQ(d->deviceSn(), "ID-A");
    EXPECT_EQ(d->deviceType(), toDeviceType(0x00DD));
    EXPECT_EQ(d->connectedType(), WIFI_CONNECTED);
    EXPECT_EQ(d->deviceIndex(), kNet);
    EXPECT_TRUE(d->isSaved());
    EXPECT_FALSE(r.isFoundNetDeviceAdding(kNet));
    // The arrival of a saved camera follows: the configuration confirms the link.
    EXPECT_TRUE(f.log->calls.contains("updateConnSta Cam A")) << f.log->calls.join(", ").toStdString();
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0).toString(), "Cam A");
    EXPECT_TRUE(result.at(0).at(1).toBool());
    EXPECT_EQ(f.found(), QList<quint32>({kNet + 1}));

    // The saved list holds the record, as the next start reads it.
    f.advance(5000);
    QFile file(f.savedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object().value(key).toObject();
    EXPECT_EQ(saved.value("productName").toString(), "Cam A");
    EXPECT_EQ(saved.value("deviceSn").toString(), "ID-A");
    EXPECT_EQ(saved.value("connectedType").toInt(), 2);
}

TEST(RegistryNet, AFoundCameraThatIsVerifiedAlreadyIsAddedAtOnce)
{
    FoundFixture f;
    // With state 6 already there, no later change would come to trigger the record, so the call
    // itself has to make it.
    f.link->states.insert(kNet + 1, 6);
    ASSERT_TRUE(f.reg->addFoundNetDevice(kNet + 1));
    const auto d = f.reg->findVideoDeviceByKey(QStringLiteral("279_0_ID-V"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->deviceType(), toDeviceType(0x0117));
    EXPECT_FALSE(f.log->calls.contains(QStringLiteral("connect %1").arg(kNet + 1)));
}

TEST(RegistryNet, AFoundCameraWhoseLinkFailsOrGoesGetsNoRecord)
{
    // Connect timeout, verification refused, verification timed out; 0: the camera went away.
    for (int failure : {4, 7, 8, 0}) {
        FoundFixture f;
        auto& r = *f.reg;
        QSignalSpy result(&r, &VideoDeviceManage::sigFoundNetDeviceAddResult);
        ASSERT_TRUE(r.addFoundNetDevice(kNet));
        if (failure == 0) {
            f.link->cameras.removeFirst();
            r.onNetDeviceRemoved("R4710", "Cam A", kNet);
        } else {
            r.onNetDeviceStateChanged("Cam A", kNet, 5, failure);
        }
        ASSERT_EQ(result.count(), 1) << failure;
        EXPECT_FALSE(result.at(0).at(1).toBool());
        EXPECT_FALSE(r.isFoundNetDeviceAdding(kNet));
        // A verification that comes late adds nothing either.
        f.link->states.insert(kNet, 6);
        // The failure has ended the attempt, so this verified state belongs to no pending add and
        // must make neither a record nor a second result.
        r.onNetDeviceStateChanged("Cam A", kNet, 5, 6);
        EXPECT_FALSE(r.findVideoDeviceByKey(QStringLiteral("221_0_ID-A"))) << failure;
        EXPECT_EQ(result.count(), 1);
    }
}

// A saved camera without a binding is bound to its id and the MAC of its address at a
// verified link only from the address it was saved with: not when the record holds no
// address, not from another address. Bound once; the saved list keeps the binding, the next
// start hands it to the link before the first scan, and removing the camera takes it away.
TEST(RegistryNet, ASavedCameraIsBoundOnlyAtAVerifiedLinkFromItsSavedAddress)
{
    const QString key = QStringLiteral("221_0_ID-W");
    const QByteArray record = R"("221_0_ID-W": {"deviceKey": "221_0_ID-W", "deviceSn": "ID-W", "productName": "Cam W",
                          "deviceName": "Cam W", "deviceType": 221, "productId": 221, "connectedType": 2)";
    const struct {
        const char* what;
        const char* savedAddress;
        const char* linkedFrom;
        bool bound;
    } cases[] = {
        {"a record without an address", nullptr, "10.0.0.5", false},
        {"linked from another address", "10.0.0.5", "10.0.0.6", false},
        {"linked from its saved address", "10.0.0.5", "10.0.0.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray extra = c.savedAddress ? QByteArray(R"(, "netLinkAddress": ")") + c.savedAddress + "\"" : "";
        RegistryFixture f("{" + record + extra + "}}");
        auto& r = f.make();
        f.installAll(r);
        auto link = std::make_shared<FakeNetLink>(f.log);
        r.installNetLink(link);
        EXPECT_FALSE(f.log->calls.join(';').contains("bind")) << f.log->calls.join(';').toStdString();
        EXPECT_EQ(f.log->calls.filter("saved"),
                  c.savedAddress ? QStringList{QStringLiteral("saved Cam W %1").arg(c.savedAddress)} : QStringList());
        link->cameras = {{"m", "Cam W", kNet, "ID-W"}};
        link->macs.insert(kNet, "0a:5e:00:00:00:01");
        link->addresses.insert(kNet, c.linkedFrom);
        link->states.insert(kNet, 6);
        f.log->calls.clear();
        r.onNetDeviceStateChanged("Cam W", kNet, 5, 6);
        // The answer follows the binding: a camera of the right name and id at a verified link
        // still does not count for the record when the saved address is missing or differs.
        EXPECT_EQ(r.netCameraSpeaksForRecord(kNet), c.bound);
        if (!c.bound) {
            EXPECT_TRUE(f.log->calls.filter("bind").isEmpty()) << f.log->calls.join(';').toStdString();
            EXPECT_EQ(r.findVideoDeviceByKey(key)->netLinkMac(), "");
            continue;
        }
        EXPECT_EQ(f.log->calls.filter("bind"), QStringList({"bind ID-W 0a:5e:00:00:00:01 Cam W"}));
        // Another MAC under the same name and id: the record keeps the one it was bound to, and no
        // second bind goes out.
        link->macs.insert(kNet, "0a:5e:00:00:00:02");
        r.onNetDeviceStateChanged("Cam W", kNet, 5, 6);
        EXPECT_EQ(f.log->calls.filter("bind").size(), 1);
        EXPECT_EQ(r.findVideoDeviceByKey(key)->netLinkMac(), "0a:5e:00:00:00:01");

        f.advance(5000);
        QFile file(f.savedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray list = file.readAll();
        const QJsonObject saved = QJsonDocument::fromJson(list).object().value(key).toObject();
        EXPECT_EQ(saved.value("netLinkId").toString(), "ID-W");
        EXPECT_EQ(saved.value("netLinkMac").toString(), "0a:5e:00:00:00:01");
        EXPECT_EQ(saved.value("netLinkAddress").toString(), c.savedAddress);
        EXPECT_EQ(saved.value("deviceSn").toString(), "ID-W");

        // The saved bytes themselves start the second registry, so this checks that what is
        // written can be read back into a binding.
        RegistryFixture next(list);
        auto& r2 = next.make();
        next.installAll(r2);
        // Cleared after the other installs, so that entries 0 and 1 below come from installing the
        // link. The bind must be first, or the scan could meet the camera before its binding is
        // known.
        next.log->calls.clear();
        r2.installNetLink(std::make_shared<FakeNetLink>(next.log));
        ASSERT_GE(next.log->calls.size(), 2);
        EXPECT_EQ(next.log->calls.at(0), "bind ID-W 0a:5e:00:00:00:01 Cam W");
        EXPECT_EQ(next.log->calls.at(1), "scan");
        next.log->calls.clear();
        EXPECT_TRUE(r2.removeVideoDeviceByKey(key));
        // The id followed by an empty MAC and an empty name, hence the two trailing spaces, takes
        // a binding away.
        EXPECT_EQ(next.log->calls.filter("bind"), QStringList({"bind ID-W  "}));
    }
}

// The Wi-Fi MAC a camera reports over USB is kept in its record and saved, and hands the link
// a binding by the camera's name at once: only a station's own MAC counts, and only for a
// Wi-Fi-capable model.
TEST(RegistryNet, TheWifiMacReportedOverUsbBindsTheCameraByItsName)
{
    // A group address has the lowest bit of its first byte set: 01 does, 0A does not. The
    // malformed row has five bytes instead of six. 0xC7 is 199, a model that has no Wi-Fi, so a
    // good MAC is refused there too.
    const struct {
        const char* what;
        int type;
        const char* reported;
        const char* learnt;  // nullptr: nothing learnt
    } cases[] = {
        {"a station's MAC, upper case", 221, "0A:5E:00:00:00:10", "0a:5e:00:00:00:10"},
        {"nothing reported", 221, "00:00:00:00:00:00", nullptr},
        {"a group address", 221, "01:00:5E:00:00:FB", nullptr},
        {"not a MAC", 221, "0A:5E:00:00:00", nullptr},
        {"a model without Wi-Fi", 0xC7, "0A:5E:00:00:00:10", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QStringLiteral("%1_12943_VNSIMW").arg(c.type);
        RegistryFixture f(QStringLiteral(R"({"%1": {"deviceKey": "%1", "deviceSn": "VNSIMW", "productName": "Cam W",
                          "deviceName": "Cam W", "deviceType": %2, "productId": %2, "connectedType": 1}})")
                              .arg(key)
                              .arg(c.type)
                              .toUtf8());
        auto& r = f.make();
        f.installAll(r);
        auto link = std::make_shared<FakeNetLink>(f.log);
        r.installNetLink(link);
        f.log->calls.clear();
        r.learnNetCameraMac(key, c.reported);
        f.advance(5000);
        QFile file(f.savedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object().value(key).toObject();
        if (!c.learnt) {
            EXPECT_TRUE(f.log->calls.filter("bind").isEmpty()) << f.log->calls.join(';').toStdString();
            EXPECT_EQ(r.findVideoDeviceByKey(key)->netWifiMac(), "");
            EXPECT_FALSE(saved.contains("netWifiMac"));
            continue;
        }
        // Two spaces after bind: the id is empty, because the report gives only a MAC, and the
        // name stands in for the id.
        EXPECT_EQ(f.log->calls.filter("bind"), QStringList({QStringLiteral("bind  %1 Cam W").arg(c.learnt)}));
        EXPECT_EQ(saved.value("netWifiMac").toString(), c.learnt);
        // The same report again changes nothing.
        f.log->calls.clear();
        // The report is in upper case and the record in lower case, so the comparison has to come
        // after the conversion; otherwise the same report would bind again.
        r.learnNetCameraMac(key, c.reported);
        EXPECT_TRUE(f.log->calls.isEmpty()) << f.log->calls.join(';').toStdString();
    }
}

// A saved camera whose Wi-Fi MAC was learnt over USB: the link hands it a binding by its name
// before the first scan; a verified link binds it only when the link's MAC is that MAC,
// wherever it comes from, and the record then keeps the address it was first verified at.
// What an unbound camera reports is written only once it is bound, whatever its address.
TEST(RegistryNet, ACameraWithALearntMacIsBoundOnlyByALinkToThatMac)
{
    const QString key = QStringLiteral("221_12943_VNSIMID-W");
    const struct {
        const char* what;
        const char* savedAddress;
        const char* linkedFrom;
        const char* linkMac;
        bool bound;
    } cases[] = {
        {"its MAC, never an address", nullptr, "10.0.0.5", "0a:5e:00:00:00:10", true},
        {"its MAC at a new address", "10.0.0.5", "10.0.0.9", "0A:5E:00:00:00:10", true},
        {"another MAC at its saved address", "10.0.0.5", "10.0.0.5", "0a:5e:00:00:00:20", false},
        {"no MAC known for the link", nullptr, "10.0.0.5", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray address = c.savedAddress ? QByteArray(R"(, "netLinkAddress": ")") + c.savedAddress + "\"" : "";
        RegistryFixture f(R"({"221_12943_VNSIMID-W": {"deviceKey": "221_12943_VNSIMID-W", "deviceSn": "VNSIMID-W",
                          "productName": "Cam W", "deviceName": "Cam W", "deviceType": 221, "productId": 221,
                          "connectedType": 2, "netWifiMac": "0a:5e:00:00:00:10")" +
                          address + "}}");
        auto& r = f.make();
        f.installAll(r);
        auto link = std::make_shared<FakeNetLink>(f.log);
        r.installNetLink(link);
        ASSERT_GE(f.log->calls.size(), 2);
        EXPECT_EQ(f.log->calls.at(0), "bind  0a:5e:00:00:00:10 Cam W");
        EXPECT_EQ(f.log->calls.at(1), "scan");
        // The rows with a saved address make no difference: once a MAC is learnt, the address is
        // not handed to the link.
        EXPECT_TRUE(f.log->calls.filter("saved").isEmpty()) << f.log->calls.join(';').toStdString();
        link->cameras = {{"m", "Cam W", kNet, "ID-W"}};
        link->macs.insert(kNet, c.linkMac);
        link->addresses.insert(kNet, c.linkedFrom);
        link->states.insert(kNet, 6);
        // The link is already in state 6, but no change has been reported yet; the camera counts
        // for the record only after that change is handled.
        EXPECT_FALSE(r.netCameraSpeaksForRecord(kNet));
        f.log->calls.clear();
        r.onNetDeviceStateChanged("Cam W", kNet, 5, 6);
        EXPECT_EQ(r.netCameraSpeaksForRecord(kNet), c.bound);
        if (!c.bound) {
            EXPECT_TRUE(f.log->calls.filter("bind").isEmpty()) << f.log->calls.join(';').toStdString();
            EXPECT_EQ(r.findVideoDeviceByKey(key)->netLinkMac(), "");
            continue;
        }
        // The MACs are compared without regard to case, but the bind and the saved netLinkMac
        // carry the link's spelling: the second row keeps its upper case.
        EXPECT_EQ(f.log->calls.filter("bind"), QStringList({QStringLiteral("bind ID-W %1 Cam W").arg(c.linkMac)}));
        f.advance(5000);
        QFile file(f.savedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object().value(key).toObject();
        EXPECT_EQ(saved.value("netLinkId").toString(), "ID-W");
        EXPECT_EQ(saved.value("netLinkMac").toString(), c.linkMac);
        // An address already saved stays: the second row links from a new one and keeps the old.
        // The first row had none and takes the link's.
        EXPECT_EQ(saved.value("netLinkAddress").toString(), c.savedAddress ? c.savedAddress : c.linkedFrom);
        // Removing the camera takes both bindings away.
        f.log->calls.clear();
        EXPECT_TRUE(r.removeVideoDeviceByKey(key));
        // One removal goes by id, the other by name with the id left empty, since the learnt MAC
        // gave a binding under the name as well.
        EXPECT_EQ(f.log->calls.filter("bind"), QStringList({"bind ID-W  ", "bind   Cam W"}));
    }
}
