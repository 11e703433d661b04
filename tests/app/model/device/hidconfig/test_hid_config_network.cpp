// Network settings over USB against the simulated camera: the station information into
// the registry, and the saved-network history asked on the history thread with its key
// rules, the late answer, merged asks and the end of the manager while asks wait. No
// stored key may reach a log line.

#include "HidConfigRig.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

constexpr quint16 kModel = 0x00C7;
const Bytes kStaInfo{9, 6, 1, 10}, kHistory{9, 6, 1, 9};

// A station-information reply: state, strength, two bytes, 36 unused, MAC, SSID length, SSID.
Bytes staReply(const std::array<quint8, 6>& mac, const std::string& ssid, quint8 reportedLength, quint8 rssi = 180)
{
    Bytes p{1, rssi, 0, 0};
    p.resize(40, 0);
    p.insert(p.end(), mac.begin(), mac.end());
    p.push_back(reportedLength);
    p.insert(p.end(), ssid.begin(), ssid.end());
    return v2Reply(kStaInfo, p);
}

class HidNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cam = &w.plug(kModel, vn::sim::simModelPtzV2());
        hid = &w.make();
        w.control->installSsidHistorySender(
            [this](const QString& k, const QString& s) { hid->sendGetSsidHistory(k, s); });
        // Record the thread that stores each history answer.
        QObject::connect(
            w.registry.get(), &VideoDeviceManage::sigDeviceConfiguringNetInfoChanged, w.registry.get(),
            [this](const QString&, const ConfiguringNetInfo&) {
                if (QThread::currentThread() != guiThread)
                    storedOffGui.fetch_add(1);
            },
            Qt::DirectConnection);
    }
    // The history thread ends before the rig's channels go.
    void TearDown() override { w.hid.reset(); }
    void setKey(const std::string& ssid, const std::string& key)
    {
        auto s = cam->camera->state();
        s.savedKeys[ssid] = key;
        cam->camera->setState(s);
    }
    std::optional<SsidConfigInfo> entry(const QString& ssid) const
    {
        SsidConfigInfo e;
        if (!w.record(*cam)->configuringNetInfo().getSsidConfig(ssid, e))
            return std::nullopt;
        return e;
    }
    int historyRequests() const { return HidRigWorld::countHead(*cam, kHistory); }

    LogCapture log;  // before the objects that log from other threads
    HidRigWorld w;
    RigCamera* cam = nullptr;
    HidConfigManage* hid = nullptr;
    QThread* guiThread = QThread::currentThread();
    std::atomic<int> storedOffGui{0};
};

TEST_F(HidNetworkTest, StationReplyStoresTheNetworkAndAsksForAnUnknownSsid)
{
    setKey("HomeNet", "Secr3tKeyHome");
    w.inject(*cam, staReply({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}, "HomeNet", 7));
    const auto wifi = w.record(*cam)->connWifiInfo();
    ASSERT_TRUE(wifi.has_value());
    EXPECT_EQ(wifi->ssid(), QStringLiteral("HomeNet"));
    EXPECT_EQ(wifi->macAddress(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    EXPECT_EQ(wifi->signalStrength(), 180);
    EXPECT_EQ(w.record(*cam)->macAddress(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    EXPECT_TRUE(log.contains("updateDeviceNetworkInfo, ssid: HomeNet  | not in map, querying history"));
    // Entered at once as saved and encrypted; the camera's answer then stores its key.
    ASSERT_TRUE(waitUntil([&] {
        const auto e = entry(QStringLiteral("HomeNet"));
        return e && e->psk == QStringLiteral("Secr3tKeyHome");
    }));
    EXPECT_TRUE(entry(QStringLiteral("HomeNet"))->isSaved);
    // The change signal follows the store on the history thread: await it, do not race it.
    EXPECT_TRUE(waitUntil([&] { return storedOffGui.load() > 0; }));
    // Known now: a second report asks nothing.
    w.inject(*cam, staReply({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}, "HomeNet", 7));
    EXPECT_TRUE(log.contains("updateDeviceNetworkInfo, ssid: HomeNet  | isSaved: true  | isEncrypted: true"));
    EXPECT_EQ(historyRequests(), 1);
    EXPECT_FALSE(log.contains("Secr3tKeyHome"));
}

TEST_F(HidNetworkTest, StationReplyWithAnSsidOf33BytesIsRefused)
{
    w.inject(*cam, staReply({1, 2, 3, 4, 5, 6}, std::string(33, 'a'), 33));
    EXPECT_TRUE(log.contains("| ssidLen: 0 | ret: -1"));
    EXPECT_FALSE(w.record(*cam)->connWifiInfo().has_value());
    w.inject(*cam, staReply({1, 2, 3, 4, 5, 6}, std::string(32, 'a'), 32));
    ASSERT_TRUE(w.record(*cam)->connWifiInfo().has_value());
    EXPECT_EQ(w.record(*cam)->connWifiInfo()->ssid(), QString(32, QLatin1Char('a')));
}

TEST_F(HidNetworkTest, StationQueryOfTheHandshakeModelWaitsForItsOpenReport)
{
    auto& ptz = w.plug(HidConfigManage::kHidReadyModel, vn::sim::simModelPtzV2(), "SN-2", 2);
    hid->sendGetStaNetInfo(ptz.key);
    EXPECT_TRUE(log.contains("[HID][Ready] defer STA query until HID is open. deviceKey="));
    hid->sendGetStaNetInfo(cam->key);
    ASSERT_TRUE(w.waitHead(*cam, kStaInfo, 1));
    EXPECT_EQ(HidRigWorld::countHead(ptz, kStaInfo), 0);
}

TEST_F(HidNetworkTest, HistoryAnswersStoreByTheKeyRules)
{
    struct Case {
        const char* name;
        std::string key;  // empty with flag 0: the camera does not know the SSID
        bool known;
        bool stored;
        bool encrypted;
        QString psk;
        const char* warning;
    };
    const std::string nineWithTabs = std::string("\t\t\t\x01\x01\x01", 6) + "abc";
    const std::string twelveWithZeros = std::string("ab\0c\0d\0e\0f\0g", 12);
    const std::vector<Case> cases{
        {"empty", "", true, true, false, {}, nullptr},
        {"five", "Abc12", true, true, true, {}, "invalid password length: 5"},
        {"zeros", twelveWithZeros, true, true, true, {}, "too many null/control chars, nullCount: 5"},
        {"tabs", nineWithTabs, true, true, true, QString::fromUtf8(nineWithTabs.data(), 9), nullptr},
        {"forty", std::string(40, 'k'), true, false, false, {}, nullptr},
        {"unknown", "", false, true, true, {}, "clearing password due to invalid data"},
        {"bad utf8", "Pass\xff\xfeWord", true, true, true, {}, "replacement char found"},
        {"good", "Secr3tKey!", true, true, true, QStringLiteral("Secr3tKey!"), nullptr},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string ssid = std::string("Net") + std::to_string(i);
        if (c.known)
            setKey(ssid, c.key);
        log.clear();
        hid->sendGetSsidHistory(cam->key, QString::fromStdString(ssid));
        ASSERT_TRUE(waitUntil([&] { return log.contains("(sync callback)"); })) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !c.stored || entry(QString::fromStdString(ssid)).has_value(); })) << c.name;
        const auto e = entry(QString::fromStdString(ssid));
        ASSERT_EQ(e.has_value(), c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(e->isSaved, c.known) << c.name;
            EXPECT_EQ(e->isEncrypted, c.encrypted) << c.name;
            EXPECT_EQ(e->psk, c.psk) << c.name;
        } else {
            EXPECT_TRUE(log.contains("| ret: -2")) << c.name;
        }
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << c.name;
        }
        if (!c.known) {
            EXPECT_TRUE(log.contains("| isConnected: 0 | pskLen: 32 | ret: 0")) << c.name;
        }
        if (c.key.size() >= 5) {
            EXPECT_FALSE(log.contains(QString::fromStdString(c.key))) << c.name;
        }
    }
    EXPECT_EQ(storedOffGui.load(), 7);
}

TEST_F(HidNetworkTest, HistoryOfTheRecordedNetworkNeedsOne)
{
    hid->sendGetSsidHistory(cam->key, QString());  // no network recorded yet
    setKey("Recorded", "Rec0rdedKey");
    WirelessNetworkInfo wifi;
    wifi.setSsid(QStringLiteral("Recorded"));
    hid->sendGetSsidHistory(cam->key, QString("Other"));
    ASSERT_TRUE(waitUntil([&] { return entry(QStringLiteral("Other")).has_value(); }));
    EXPECT_EQ(historyRequests(), 1);  // the first ask ended without a request
    w.registry->updateDeviceConnWifiInfo(cam->key, wifi);
    hid->sendGetSsidHistory(cam->key, QString());
    ASSERT_TRUE(waitUntil([&] {
        const auto e = entry(QStringLiteral("Recorded"));
        return e && e->psk == QStringLiteral("Rec0rdedKey");
    }));
    EXPECT_FALSE(log.contains("Rec0rdedKey"));
}

TEST_F(HidNetworkTest, LateAnswerArrivesOnTheOtherRoadWithoutItsKeyInTheLog)
{
    setKey("Slow", "L4teAnswerKey");
    auto s = cam->camera->state();
    s.ssidHistoryDelayMs = 600;  // past the exchange's 232 polls
    cam->camera->setState(s);
    hid->sendGetSsidHistory(cam->key, QStringLiteral("Slow"));
    ASSERT_TRUE(waitUntil([&] { return log.contains("hidCmdSendGetSsidHistory failed, result: 3 | ssid: Slow"); }));
    ASSERT_TRUE(
        waitUntil([&] { return log.contains("CMD_GET_SSID_HISTORY_VAL received in async mode (unexpected)"); }));
    EXPECT_FALSE(entry(QStringLiteral("Slow")).has_value());
    EXPECT_FALSE(log.contains("L4teAnswerKey"));
    // Hex of the key as a raw dump would show it.
    EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("L4teAnswerKey").toHex(' '))));
}

TEST_F(HidNetworkTest, RepeatedAsksWaitingAreMergedAndTheEndDropsTheRest)
{
    setKey("First", "F1rstKeyValue");
    setKey("Second", "S3condKeyValue");
    auto s = cam->camera->state();
    s.ssidHistoryDelayMs = 150;  // each answer within the exchange, but not at once
    cam->camera->setState(s);
    hid->sendGetSsidHistory(cam->key, QStringLiteral("First"));
    ASSERT_TRUE(w.waitHead(*cam, kHistory, 1));
    for (int i = 0; i < 3; ++i)
        hid->sendGetSsidHistory(cam->key, QStringLiteral("Second"));
    ASSERT_TRUE(waitUntil([&] {
        const auto e = entry(QStringLiteral("Second"));
        return e && e->psk == QStringLiteral("S3condKeyValue");
    }));
    EXPECT_EQ(historyRequests(), 2);

    // Asks still waiting when the manager goes are dropped; the running one ends first.
    for (int i = 0; i < 5; ++i)
        hid->sendGetSsidHistory(cam->key, QStringLiteral("Net%1").arg(i));
    ASSERT_TRUE(w.waitHead(*cam, kHistory, 3));
    w.hid.reset();
    EXPECT_EQ(historyRequests(), 3);
}

}  // namespace
