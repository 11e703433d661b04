// The device information view model over the real registry: rows per model, version
// texts, the clipboard, battery reports, the SD-card format request and its time-out,
// and a language switch.
#include "DeviceInfoVM.h"
#include "FakeDevicePagePeers.h"
#include "LanguageManagerV2.h"
#include "RegistryFakes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Marks every text of the pages' context, so a test sees which context a label used.
class MarkingTranslator final : public QTranslator {
public:
    // No translation file is loaded, so the base class would answer true here, and
    // installTranslator() would then return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // The null string for other contexts lets Qt go on to the next translator or the source
        // text. "DeviceName" in the marked context becomes "[de]DeviceName".
        return QByteArray(context) == "VANTRELSTUDIO" ? QStringLiteral("[de]") + QString::fromUtf8(source) : QString();
    }
};

// One registry with one controlled camera, and the view model built over both on first use.
struct InfoRig {
    explicit InfoRig(quint32 pid = 0x0144, const QString& key = "CAM")
    {
        registry = &fx.make();
        fx.installAll(*registry);
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, 4);
        d.setDeviceName("Cam " + key);
        registry->addVideoDevice(d);
        // The pair repeats the key and the index 4 given to makeDevice() above; the two must agree
        // for the camera to be found.
        registry->setControlledDevice({key, 4});
        // Time here is the fixture's clock, which the view model also gets, so nothing really
        // waits. The 500 ms let the choice of the camera settle before a test goes on.
        fx.advance(500);
    }
    DeviceInfoVM& vm()
    {
        // Built on the first call, so it starts from whatever the registry holds then. A test that
        // needs it to see a later change must call vm() before that change.
        if (!model)
            model = std::make_unique<DeviceInfoVM>(registry, &peers, fx.clock.clock());
        return *model;
    }
    QStringList rowKeys()
    {
        QStringList keys;
        for (const QJsonObject& o : vm().infoOptions())
            keys << o.value("key").toString();
        return keys;
    }
    QJsonObject row(const QString& key)
    {
        for (const QJsonObject& o : vm().infoOptions())
            if (o.value("key").toString() == key)
                return o;
        // A missing row gives an empty object, whose values read as "", so a comparison with a
        // non-empty text fails instead of crashing.
        return {};
    }

    // The order of these members matters: the view model holds pointers to the registry and the
    // peers, and being last it is destroyed first.
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakeDevicePagePeers peers;
    std::unique_ptr<DeviceInfoVM> model;
};

}  // namespace

// Each model gets its own rig because the product id is fixed when the camera is made.
TEST(DeviceInfoVM, RowsFollowTheModel)
{
    struct Case {
        quint32 pid;
        QStringList keys;
        QString serialLabel;
    };
    const QStringList plain{"deviceName", "packageSn", "pid", "firmwareVersion"};
    const QStringList wireless{"deviceName", "packageSn", "pid", "macAddress", "firmwareVersion"};
    const Case cases[] = {
        {0x0151, {"deviceName", "deviceSn", "pid", "firmwareVersion"}, "DeviceCode"},
        {0x0152, {"deviceName", "deviceSn", "pid", "firmwareVersion"}, "DeviceCode"},
        {0x0144, plain, "SeriesNo"},
        {0x00DD, wireless, "SeriesNo"},
        {0x0117, wireless, "SeriesNo"},
        {0x0126, wireless, "SeriesNo"},
    };
    for (const Case& c : cases) {
        InfoRig rig(c.pid);
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(rig.rowKeys(), c.keys);
        // Row 1 is the serial number in every case, under the key deviceSn or packageSn, so it is
        // looked up by position.
        EXPECT_EQ(rig.vm().infoOptions().at(1).value("label").toString(), c.serialLabel);
        EXPECT_EQ(rig.vm().infoOptions().at(1).value("icon").toString(), "qrc:res2/data/image/icon/copy/blue.svg");
        EXPECT_EQ(rig.row("pid").value("icon").toString(), "qrc");
        EXPECT_EQ(rig.row("pid").value("label").toString(), "PID");
        // Padded to four digits: 0x00DD must read "0X00DD".
        EXPECT_EQ(rig.row("pid").value("children").toString(), QString::asprintf("0X%04X", c.pid));
        EXPECT_EQ(rig.row("deviceName").value("children").toString(), "Cam CAM");
        // The wireless models are the ones with the additional macAddress row, so five keys stand
        // for wireless in this table.
        EXPECT_EQ(rig.vm().isWirelessDevice(), c.keys.size() == 5);
    }
}

TEST(DeviceInfoVM, VersionsShowTheirPrefixAndAreCopiedWithout)
{
    InfoRig rig(0x0151);
    QSignalSpy infoSpy(&rig.vm(), &DeviceInfoVM::deviceInfoChanged);
    // Emitted by hand, without changing the registry's record, so the texts below can come from
    // nowhere but the signal arguments. The spy above has already built the view model that
    // receives them.
    emit rig.registry->sigDeviceSnChanged("CAM", "SN-77", SnType::Device);
    emit rig.registry->sigMajorVerChanged("CAM", "1.2.3/2.0.1");
    emit rig.registry->sigIsNeedUpdateFirewareChanged("CAM", true);
    EXPECT_EQ(infoSpy.count(), 3);
    EXPECT_EQ(rig.row("deviceSn").value("children").toString(), "SN-77");
    // The prefix goes before each part between slashes, not once before the whole text.
    EXPECT_EQ(rig.row("firmwareVersion").value("children").toString(), "v1.2.3/v2.0.1");
    EXPECT_EQ(rig.row("firmwareVersion").value("btnText").toString(), "Upgrade");

    EXPECT_TRUE(rig.vm().copyDeviceInfo());
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "DeviceName:Cam CAM\nDeviceCode:SN-77\nPID:0X0151\nFirmware:1.2.3/2.0.1\n\n");

    emit rig.registry->sigMajorVerChanged("CAM", "V1//v2");
    // Each part is judged alone: "V1" gets a prefix because a capital V does not count as one, the
    // empty middle part stays empty, and "v2" is left as it is.
    EXPECT_EQ(rig.row("firmwareVersion").value("children").toString(), "vV1//v2");
    // A newest-version report is stored as given; the next take-over prefixes it.
    emit rig.registry->sigNewestFirewareVerChanged("CAM", "3.0/V4");
    EXPECT_EQ(rig.vm().deviceInfo().value("newestVersion").toString(), "3.0/V4");
    QJsonObject o = rig.vm().deviceInfo();
    // Handing the unchanged object back is enough to run the take-over: "3.0" becomes "v3.0" and
    // "V4" becomes "vV4".
    rig.vm().setDeviceInfo(o);
    EXPECT_EQ(rig.vm().deviceInfo().value("newestVersion").toString(), "v3.0/vV4");

    // Reports for another camera are ignored; a serial number of any camera is announced.
    QSignalSpy anySn(&rig.vm(), &DeviceInfoVM::sigAnyDeviceSnChanged);
    // The spy has counted all changes since the start of the test, so the check compares with this
    // value and not with zero.
    const int before = int(infoSpy.count());
    emit rig.registry->sigMajorVerChanged("OTHER", "9.9");
    emit rig.registry->sigDeviceSnChanged("OTHER", "X", SnType::Package);
    EXPECT_EQ(infoSpy.count(), before);
    ASSERT_EQ(anySn.count(), 1);
    EXPECT_EQ(anySn.at(0).at(0).toString(), "OTHER");
}

TEST(DeviceInfoVM, BatteryReportsChangeTheirPropertiesOnly)
{
    InfoRig rig;
    QSignalSpy infoSpy(&rig.vm(), &DeviceInfoVM::deviceInfoChanged);
    QSignalSpy levelSpy(&rig.vm(), &DeviceInfoVM::batteryLevelChanged);
    QSignalSpy chargeSpy(&rig.vm(), &DeviceInfoVM::isChargingChanged);
    emit rig.registry->sigDeviceBatteryLevelChanged("CAM", 40);
    // The same level again must not be announced, hence one level signal for the two reports.
    emit rig.registry->sigDeviceBatteryLevelChanged("CAM", 40);
    emit rig.registry->sigDeviceIsChargingChanged("CAM", true);
    emit rig.registry->sigDeviceBatteryLevelChanged("OTHER", 90);
    EXPECT_EQ(levelSpy.count(), 1);
    EXPECT_EQ(chargeSpy.count(), 1);
    EXPECT_EQ(infoSpy.count(), 0);
    EXPECT_EQ(rig.vm().batteryLevel(), 40);
    // The object carries the new level although deviceInfoChanged was not emitted, so whoever
    // shows the battery must listen to batteryLevelChanged and isChargingChanged.
    EXPECT_EQ(rig.vm().deviceInfo().value("batteryLevel").toInt(), 40);
    EXPECT_TRUE(rig.vm().deviceInfo().value("isCharging").toBool());
}

TEST(DeviceInfoVM, FormatRequestAnsweredOrTimedOut)
{
    InfoRig rig;
    QList<int> states;
    QList<bool> loading;
    QObject::connect(&rig.vm(), &DeviceInfoVM::sdFormatReqStaChanged, [&](int s) { states << s; });
    QObject::connect(&rig.vm(), &DeviceInfoVM::isSdFormatDlgLoadingChanged, [&](bool b) { loading << b; });

    rig.vm().setIsSdFormatDlgOpen(true);
    // The empty key is passed on as given, yet the answer for "CAM" below is accepted: answers are
    // matched with the controlled camera, not with the key of the request.
    rig.vm().formatSdCard("");
    EXPECT_EQ(rig.peers.calls, QStringList({"formatSd "}));
    emit rig.peers.sdFormatted("CAM", RequestSta::Succeeded);
    // State 1 is a request under way and 2 a success; the time-out below ends in 3.
    EXPECT_EQ(states, QList<int>({1, 2}));
    EXPECT_EQ(loading, QList<bool>({true, false}));
    EXPECT_FALSE(rig.vm().isSdFormatDlgOpen());

    // Unanswered (or answered for another camera): failed after the time-out.
    states.clear();
    // The success closed the dialog, so it is opened again to see the time-out close it too.
    rig.vm().setIsSdFormatDlgOpen(true);
    rig.vm().formatSdCard("");
    emit rig.peers.sdFormatted("OTHER", RequestSta::Succeeded);
    // One millisecond short of the limit the request must still be pending, which also shows that
    // the answer for the other camera did not end it.
    rig.fx.advance(DeviceInfoVM::kSdFormatTimeoutMs - 1);
    EXPECT_EQ(rig.vm().sdFormatReqSta(), 1);
    EXPECT_TRUE(rig.vm().isSdFormatDlgLoading());
    rig.fx.advance(1);
    EXPECT_EQ(states, QList<int>({1, 3}));
    EXPECT_FALSE(rig.vm().isSdFormatDlgLoading());
    EXPECT_FALSE(rig.vm().isSdFormatDlgOpen());
}

TEST(DeviceInfoVM, LanguageSwitchAnnouncesTwiceAndResetResultsPass)
{
    InfoRig rig;
    QSignalSpy infoSpy(&rig.vm(), &DeviceInfoVM::deviceInfoChanged);
    QSignalSpy rowsSpy(&rig.vm(), &DeviceInfoVM::infoOptionsChanged);
    LanguageManagerV2* language = LanguageManagerV2::getInstance();
    QTranslator translator;
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    language->setQTranslator(&translator);
    language->setKeyMode(true);
    // The manager is a singleton and may hold either language by now; choosing the one not in use
    // makes sure there is a real switch.
    language->setCurrentLanguage(language->currentLanguage() == de_DE ? fr_FR : de_DE);
    // Checked before the update report below, which would add a change of its own.
    EXPECT_EQ(infoSpy.count(), 2);
    EXPECT_GE(rowsSpy.count(), 2);
    // Gives the firmware row its button text, so that its translation can be checked as well.
    emit rig.registry->sigIsNeedUpdateFirewareChanged("CAM", true);
    EXPECT_EQ(rig.row("deviceName").value("label").toString(), "[de]DeviceName");
    EXPECT_EQ(rig.row("packageSn").value("label").toString(), "[de]SeriesNo");
    EXPECT_EQ(rig.row("pid").value("label").toString(), "PID");
    EXPECT_EQ(rig.row("firmwareVersion").value("btnText").toString(), "[de]Upgrade");
    // Both translators are locals while the application and the manager outlive them, so they are
    // detached before the test returns. Labels read after this are unmarked again.
    QCoreApplication::removeTranslator(&marking);
    language->setQTranslator(nullptr);

    QSignalSpy reset(&rig.vm(), &DeviceInfoVM::sigShowResetResultDlg);
    emit rig.peers.resetFactoryResult(true, true);
    ASSERT_EQ(reset.count(), 1);
    EXPECT_EQ(reset.at(0), QVariantList({true, true}));

    rig.vm().changeDeviceMode("", 2);
    EXPECT_EQ(rig.peers.calls, QStringList({"deviceMode  2"}));
}

TEST(DeviceInfoVM, AnUnknownControlledCameraKeepsThePreviousOne)
{
    InfoRig rig;
    // Builds the view model while "CAM" is still controlled; built after the next line, it would
    // have no previous camera to keep.
    rig.vm();
    rig.registry->setControlledDevice({"GONE", 9});
    rig.fx.advance(500);
    EXPECT_EQ(rig.vm().deviceInfo().value("deviceKey").toString(), "CAM");
    EXPECT_EQ(rig.rowKeys().size(), 4);
}

TEST(DeviceInfoVM, AnUpgradeModeCameraIsShownAsSuchWithItsModel)
{
    InfoRig rig;
    EXPECT_FALSE(rig.vm().isUpgradeMode());
    EXPECT_EQ(rig.vm().upgradeModeModelName(), "");
    VideoDeviceInfo d = makeDevice("BOOT", 0x0103, 1, 1, 7);
    d.setProductId(0x6377);  // the Sonix boot loader's ids
    rig.registry->addVideoDevice(d);
    // The spy starts after the camera was added, so what it sees comes from the choice and not
    // from the addition. The number of changes is left open.
    QSignalSpy changed(&rig.vm(), &DeviceInfoVM::deviceInfoChanged);
    rig.registry->setControlledDevice({"BOOT", 7});
    rig.fx.advance(500);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(rig.vm().isUpgradeMode());
    EXPECT_EQ(rig.vm().upgradeModeModelName(), "Y305");
}
