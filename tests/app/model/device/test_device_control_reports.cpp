// Device control: the Wi-Fi station report and the SD-card updaters against the real
// registry.

#include "DeviceControlManage.h"
#include "VnClock.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The SSID history request goes to a recorder instead of a device. The lambda captures this, so a
// fixture has to stay where it was built.
struct ReportsFixture {
    ReportsFixture() : reg(f.make()), ctrl(&reg)
    {
        reg.addVideoDevice(makeDevice("K", 0x00C7, 1, 1, 3));
        ctrl.installSsidHistorySender([this](const QString& k, const QString& s) { asked.emplace_back(k, s); });
    }
    VideoDeviceInfo record() const { return *reg.findVideoDeviceByKey("K"); }
    // Falls back to a default record, so tests that care whether one exists must ask record()
    // instead.
    SDCardRecordInfo recording() const { return record().sdCardRecordInfo().value_or(SDCardRecordInfo()); }

    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
    std::vector<std::pair<QString, QString>> asked;
};

}  // namespace

TEST(DeviceControlReports, StationReportStoresTheNetworkAndAsksOnlyForAnUnknownSsid)
{
    // Starts before the fixture, so the check at the end also covers the log output from storing
    // the key.
    vn::test::LogCapture log;
    ReportsFixture fx;
    ConfiguringNetInfo info;
    info.setSsidConfig("Known", false, false, "k3yOfKnown");
    fx.reg.updateDeviceConfiguringNetInfo("K", info);

    EXPECT_TRUE(fx.ctrl.updateDeviceNetworkInfo("K", "0A:1B:2C:3D:4E:5F", "Known", 150));
    SsidConfigInfo e;
    ASSERT_TRUE(fx.record().configuringNetInfo().getSsidConfig("Known", e));
    // The report only marks the entry as saved; its encryption flag and key stay as they were
    // entered.
    EXPECT_TRUE(e.isSaved);
    EXPECT_FALSE(e.isEncrypted);
    EXPECT_EQ(e.psk, QStringLiteral("k3yOfKnown"));
    EXPECT_TRUE(fx.asked.empty());
    EXPECT_EQ(fx.record().macAddress(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    EXPECT_EQ(fx.record().connWifiInfo()->signalStrength(), 150);

    // A strength of 0 keeps the stored one; an unknown SSID is entered and asked for.
    EXPECT_FALSE(fx.ctrl.updateDeviceNetworkInfo("K", "0A:1B:2C:3D:4E:5F", "Fresh", 0));
    EXPECT_EQ(fx.record().connWifiInfo()->ssid(), QStringLiteral("Fresh"));
    EXPECT_EQ(fx.record().connWifiInfo()->signalStrength(), 150);
    ASSERT_TRUE(fx.record().configuringNetInfo().getSsidConfig("Fresh", e));
    // A network known only from the report is entered as saved and encrypted with an empty key,
    // and the history request is what asks for more.
    EXPECT_TRUE(e.isSaved);
    EXPECT_TRUE(e.isEncrypted);
    EXPECT_TRUE(e.psk.isEmpty());
    EXPECT_EQ(fx.asked, (std::vector<std::pair<QString, QString>>{{"K", "Fresh"}}));

    // With no SSID there is nothing to ask for, so the count stays at 1.
    EXPECT_FALSE(fx.ctrl.updateDeviceNetworkInfo("K", "0A:1B:2C:3D:4E:5F", "", 0));
    EXPECT_EQ(fx.asked.size(), 1u);
    EXPECT_FALSE(fx.ctrl.updateDeviceNetworkInfo("nobody", "0A:1B:2C:3D:4E:5F", "Known", 1));
    EXPECT_TRUE(log.contains("updateDeviceNetworkInfo: device not found, deviceKey: nobody"));
    // The network key must not reach the log.
    EXPECT_FALSE(log.contains("k3yOfKnown"));
}

TEST(DeviceControlReports, SlowCardFlagIsStoredOnlyWhenItChanges)
{
    ReportsFixture fx;
    QSignalSpy stored(&fx.reg, &VideoDeviceManage::sigSdCardInfoChanged);
    fx.ctrl.updateSdCardIsLowSpeed("K", false);
    // With no card record the flag counts as false, so reporting false stores nothing and creates
    // no record.
    EXPECT_EQ(stored.size(), 0);
    EXPECT_FALSE(fx.record().sdCardInfo().has_value());
    fx.ctrl.updateSdCardIsLowSpeed("K", true);
    ASSERT_EQ(stored.size(), 1);
    const SDCardInfo card = *fx.record().sdCardInfo();
    EXPECT_TRUE(card.isLowSpeed);
    // The record made for the flag leaves the other card fields at their defaults.
    EXPECT_EQ(card.totalSpace, 0);
    EXPECT_FALSE(card.isMounted);
    fx.ctrl.updateSdCardIsLowSpeed("K", true);
    EXPECT_EQ(stored.size(), 1);
}

TEST(DeviceControlReports, RecordingStateTimeAndSegment)
{
    vn::ManualClock clock;
    // The clock counts milliseconds and the record keeps seconds: 1700000000000 becomes
    // 1700000000.
    clock.advance(1700000000000);
    // The clock belongs to the type, not to a fixture, so both fixtures in this test use it.
    SDCardRecordInfo::setClockForTest(clock.clock());
    ReportsFixture fx;
    fx.ctrl.setSdRecordStaConfig("K", RecordSta::Recording);
    EXPECT_EQ(fx.recording().sdRecordSta(), RecordSta::Recording);
    EXPECT_EQ(fx.recording().lastRecordTime(), 1700000000);
    clock.advance(5000);
    fx.ctrl.setSdRecordStaConfig("K", RecordSta::Recording);  // unchanged: the start stays
    EXPECT_EQ(fx.recording().lastRecordTime(), 1700000000);
    fx.ctrl.setSdRecordTimeConfig("K", 120);
    EXPECT_EQ(fx.recording().totalRecordTime(), 120);
    fx.ctrl.setSdRecordStaConfig("K", RecordSta::NotRecording);
    // Leaving the recording state also clears the 120 seconds reported before.
    EXPECT_EQ(fx.recording().totalRecordTime(), 0);
    fx.ctrl.setSdRecordSegDurationConfig("K", Time_1Hour);
    EXPECT_EQ(fx.recording().sdRecordSegDuration(), 3600);

    // Created only now, so the earlier stores are not counted.
    QSignalSpy stored(&fx.reg, &VideoDeviceManage::sigSdCardRecordInfoChanged);
    fx.ctrl.setSdRecordStaConfig("nobody", RecordSta::Recording);
    fx.ctrl.setSdRecordTimeConfig("nobody", 1);
    fx.ctrl.setSdRecordSegDurationConfig("nobody", Time_1Hour);
    fx.ctrl.setSdErrorConfig("nobody", SdErrorType{3});
    EXPECT_EQ(stored.size(), 0);
    // An error report announces the record as it is.
    fx.ctrl.setSdErrorConfig("K", SdErrorType{3});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(fx.recording().sdRecordSegDuration(), 3600);
    EXPECT_EQ(fx.recording().sdRecordSta(), RecordSta::NotRecording);
    // Without a record a default one is stored.
    ReportsFixture fresh;
    ASSERT_FALSE(fresh.record().sdCardRecordInfo().has_value());
    fresh.ctrl.setSdErrorConfig("K", SdErrorType{1});
    EXPECT_TRUE(fresh.record().sdCardRecordInfo().has_value());
    // Puts the steady clock back, because the manual one is local to this test and the type would
    // otherwise keep using it afterwards.
    SDCardRecordInfo::setClockForTest(vn::Clock::steady());
}
