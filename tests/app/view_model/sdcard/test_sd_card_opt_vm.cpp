// The SD-card recording view model over the real registry on a manual clock: option lists
// from the reported formats, the selection repair, the 200 ms coalescing, the hold while
// recording, parameter sends, the capacity refresh and the notices.
#include "RegistryFakes.h"
#include "SdCardOptVM.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives SdCardOptVM through fake peers that turn each outgoing call into a line of text in one
// shared list, so a test can compare arguments, count and order together. Rig joins those peers,
// the registry and the manual clock. A test first makes a device controlled, then emits a format
// report or changes the record, moves the clock on and reads the option lists or the call list.
// The debounce and the polling advance only when a test moves the clock, so the expected times are
// exact.
class FakeSdPeers final : public SdCardPeers {
public:
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override { calls << "support " + key; }
    void sendSetSdcardRecordParam(const QString& key, const SDCardRecordInfo& info) override
    {
        // A field that is not set is written as -1, which keeps it apart from a real 0. A record
        // with resolution 2 and rate 30 for CAM reads "record CAM res=2 fps=30".
        calls << QStringLiteral("record %1 res=%2 fps=%3")
                     .arg(key)
                     .arg(info.sdRecordResolution() ? int(*info.sdRecordResolution()) : -1)
                     .arg(info.sdRecordFps() ? int(*info.sdRecordFps()) : -1);
    }
    void sendSetSdRecordSegmentDuration(const QString& key, TimeType d) override
    {
        calls << QStringLiteral("seg %1 %2").arg(key).arg(int(d));
    }
    void toggleSdRecordSta(const QString& key) override { calls << "toggle " + key; }
    void sendGetSdcardInfo(const QString& key) override { calls << "sdinfo " + key; }
    void setSdRecordStaConfig(const QString& key, RecordSta sta) override
    {
        calls << QStringLiteral("sta %1 %2").arg(key).arg(int(sta));
    }
    QStringList calls;
};

SupportVideoParam fmt(quint16 w, quint16 h, quint8 fps)
{
    SupportVideoParam p;
    p.width = w;
    p.height = h;
    p.fps = fps;
    return p;
}

// An empty optional leaves the field unset instead of storing 0, so record(0, std::nullopt) has a
// resolution of 0 and no rate at all.
SDCardRecordInfo record(std::optional<int> res, std::optional<int> fps, RecordSta sta = RecordSta::NotRecording)
{
    SDCardRecordInfo r;
    if (res)
        r.setSdRecordResolution(VideoResolution(*res));
    if (fps)
        r.setSdRecordFps(VideoFps(*fps));
    r.setSdRecordSta(sta);
    return r;
}

QStringList labels(const QList<ListItemConfig*>& items)
{
    QStringList out;
    for (ListItemConfig* i : items)
        out << i->label();
    return out;
}

struct Rig {
    // The members are initialised before this body runs, so the view model already exists when the
    // fakes are installed in the registry.
    Rig() { fx.installAll(*registry); }
    // The record is put on the device before registration, and the device is registered before it
    // becomes the controlled one, so the view model meets a complete device at the switch.
    void addControlled(const QString& key, std::optional<SDCardRecordInfo> rec)
    {
        VideoDeviceInfo d = makeDevice(key, 0x00E1, 1, 1, 4);
        d.setSdCardRecordInfo(rec);
        registry->addVideoDevice(d);
        registry->setControlledDevice({key, 4});
        // Delayed work started by the switch gets 500 ms to run out before the call list is
        // emptied. Each test then counts only what it causes itself.
        fx.advance(500);
        peers.calls.clear();
    }
    void setRecord(const QString& key, const SDCardRecordInfo& rec)
    {
        registry->updateDeviceSdCardRecordInfo(key, rec);
        // Handles events the update may have posted, so a caller can check the result right after
        // this returns.
        QCoreApplication::processEvents();
    }
    // By default the clock moves by exactly the debounce time, which makes the rebuild due. A
    // shorter time leaves the report waiting. The report carries the key of the controlled device,
    // so addControlled must come first.
    void report(const QList<SupportVideoParam>& list, qint64 thenMs = SdCardOptVM::kDebounceMs)
    {
        emit peers.sdRecordSupportVideoParamChanged(registry->controlledDeviceKey(), list);
        fx.clock.advance(thenMs);
    }
    RegistryFixture fx;
    VideoDeviceManage* registry = &fx.make();
    FakeSdPeers peers;
    // Declared last because it takes the registry, the peers and the clock. It is therefore also
    // destroyed first, while they still exist.
    SdCardOptVM vm{registry, &peers, fx.clock.clock(), false};
};

}  // namespace

TEST(SdCardOptVM, OptionListsFromTheReportedFormats)
{
    Rig r;
    r.addControlled("CAM", record(2, 30));
    // Repeated values collapse: 1920x1080 and 30 each occur twice, yet three formats give two
    // resolutions and two rates.
    r.report({fmt(1920, 1080, 30), fmt(1920, 1080, 25), fmt(1280, 720, 30)});
    EXPECT_EQ(labels(r.vm.sdRecordResolutions()), (QStringList{"1080P", "720P"}));
    EXPECT_EQ(labels(r.vm.sdRecordFpsOptions()), (QStringList{"30 FPS", "25 FPS"}));
    // The item values are the codes a record stores, so 720P is 3 here and the 2 in the record
    // above stands for 1080P.
    EXPECT_EQ(r.vm.sdRecordResolutions()[1]->value().toInt(), 3);
    EXPECT_EQ(r.vm.sdRecordFpsOptions()[1]->value().toInt(), 25);
    // A record within the offered values sends nothing.
    EXPECT_TRUE(r.peers.calls.isEmpty());

    // 854x480 is not a recognised size: no resolutions, and no repair.
    r.report({fmt(854, 480, 30)});
    EXPECT_TRUE(r.vm.sdRecordResolutions().isEmpty());
    EXPECT_EQ(labels(r.vm.sdRecordFpsOptions()), QStringList{"30 FPS"});
    EXPECT_TRUE(r.peers.calls.isEmpty());
}

TEST(SdCardOptVM, SelectionRepairSendsOnce)
{
    Rig r;
    // Resolution 0 is not offered and the rate is missing, so both need repair, and one send must
    // carry both. The result is 1080P at 30 although the report names 720P at 25 first.
    r.addControlled("CAM", record(0, std::nullopt));
    r.report({fmt(1280, 720, 25), fmt(1920, 1080, 30)});
    EXPECT_EQ(r.peers.calls, QStringList{"record CAM res=2 fps=30"});
    // The exposed record follows the registry, not the send.
    EXPECT_FALSE(r.vm.sdCardRecordInfo().contains("sdRecordFps"));
}

TEST(SdCardOptVM, BurstsRebuildOnceFromTheLastReport)
{
    Rig r;
    r.addControlled("CAM", record(2, 30));
    QSignalSpy res(&r.vm, &SdCardOptVM::sdRecordResolutionsChanged);
    // The reports arrive at 0, 80 and 160 ms and each restarts the wait. After the 199 ms step the
    // clock is at 359, well past the 200 at which the first report alone would have been due, and
    // nothing is rebuilt until 360.
    r.report({fmt(3840, 2160, 30)}, 80);
    r.report({fmt(2560, 1440, 30)}, 80);
    r.report({fmt(1920, 1080, 30), fmt(1280, 720, 30)}, 199);
    EXPECT_EQ(res.size(), 0);
    r.fx.clock.advance(1);
    EXPECT_EQ(res.size(), 1);
    EXPECT_EQ(labels(r.vm.sdRecordResolutions()), (QStringList{"1080P", "720P"}));
}

TEST(SdCardOptVM, HeldWhileRecordingAskedAgainAtItsEnd)
{
    Rig r;
    r.addControlled("CAM", record(2, 30));
    r.setRecord("CAM", record(2, 30, RecordSta::Recording));
    r.report({fmt(1920, 1080, 30)});
    EXPECT_TRUE(r.vm.sdRecordResolutions().isEmpty());
    EXPECT_TRUE(r.peers.calls.isEmpty());
    r.setRecord("CAM", record(2, 30, RecordSta::NotRecording));
    // The end of the recording leads to a fresh request for the formats, and this is the only call
    // expected over the whole recording.
    EXPECT_EQ(r.peers.calls, QStringList{"support CAM"});
    EXPECT_EQ(r.vm.sdCardRecordInfo().value("sdRecordSta").toInt(), 0);
}

TEST(SdCardOptVM, OtherDevicesAndMissingRecords)
{
    Rig r;
    r.addControlled("CAM", record(3, 30));
    // Emitted directly because report() would use the controlled key. The 300 ms that follow
    // exceed the debounce, so an empty list means the report was ignored, not merely delayed.
    emit r.peers.sdRecordSupportVideoParamChanged("OTHER", {fmt(1920, 1080, 30)});
    r.fx.clock.advance(300);
    EXPECT_TRUE(r.vm.sdRecordResolutions().isEmpty());
    const QJsonObject shown = r.vm.sdCardRecordInfo();
    EXPECT_EQ(shown.value("sdRecordResolution").toInt(), 3);
    // A device without a record leaves the previous record shown.
    r.addControlled("BARE", std::nullopt);
    EXPECT_EQ(r.vm.sdCardRecordInfo(), shown);
}

TEST(SdCardOptVM, ParameterSends)
{
    Rig r;
    r.addControlled("CAM", record(2, 30));
    r.vm.changeSdRecordFps("CAM", 30);
    r.vm.changeSdRecordResolution("CAM", 2);
    EXPECT_TRUE(r.peers.calls.isEmpty());
    // Each send takes the registry's record and replaces one field. The registry still holds 2 and
    // 30 after the first send, so the second one carries 3 with 30, not with 25.
    r.vm.changeSdRecordFps("CAM", 25);
    r.vm.changeSdRecordResolution("CAM", 3);
    r.vm.changeSdRecordSegDuration("CAM", 900);
    // No call is expected for a duration of 0, for the parameter pair 1 and 7, or for the unknown
    // key. The toggle is passed on even with an empty key.
    r.vm.changeSdRecordSegDuration("CAM", 0);
    r.vm.changeSdRecordParam("CAM", 1, 7);
    r.vm.changeSdRecordFps("NONE", 25);
    r.vm.toggleRecord("");
    EXPECT_EQ(r.peers.calls,
              (QStringList{"record CAM res=2 fps=25", "record CAM res=3 fps=30", "seg CAM 900", "toggle "}));
}

TEST(SdCardOptVM, CapacityRefreshWhileRecording)
{
    Rig r;
    r.addControlled("CAM", record(2, 30));
    r.vm.timedFetchSdInfo("", true);  // not recording: nothing
    EXPECT_FALSE(r.vm.isFetchTimerActive());
    r.setRecord("CAM", record(2, 30, RecordSta::Recording));
    r.peers.calls.clear();
    // An empty key stands for the controlled device, so the request goes out for CAM.
    r.vm.timedFetchSdInfo("", true);
    EXPECT_EQ(r.peers.calls, QStringList{"sdinfo CAM"});
    r.fx.clock.advance(SdCardOptVM::kFetchMs * 2);
    // One request goes out at once and one follows for each of the two periods, which makes three.
    EXPECT_EQ(r.peers.calls.size(), 3);
    // Once the recording ended, closing the card page still stops the polling.
    r.setRecord("CAM", record(2, 30, RecordSta::NotRecording));
    r.vm.timedFetchSdInfo("", false);
    EXPECT_FALSE(r.vm.isFetchTimerActive());
    r.peers.calls.clear();
    r.fx.clock.advance(SdCardOptVM::kFetchMs * 3);
    EXPECT_TRUE(r.peers.calls.isEmpty());
}

TEST(SdCardOptVM, NoticeTable)
{
    struct Case {
        int err;
        QString text;
        bool dialog;
    };
    const Case cases[] = {
        {1, "SdCardSpeedLow", false}, {2, "SdCardCapacityLow", false},       {3, "SdCardCapacityNo", true},
        {4, "SdCardUnMounted", true}, {5, "SdCardAutoEnd", false},           {6, "SdCardNotExist", true},
        {7, "SdCardConflict", true},  {8, "SdCardPrivacyModeEnabled", true}, {9, "SdCardDuringInitEnabled", true},
    };
    Rig r;
    r.addControlled("CAM", record(2, 30));
    VideoDeviceInfo off = makeDevice("OFF", 0x00E1, 1, 0, 9);
    r.registry->addVideoDevice(off);
    QSignalSpy dlg(&r.vm, &SdCardOptVM::sigShowSdCardRecordAbnormalDlg);
    QSignalSpy toast(&r.vm, &SdCardOptVM::sigShowSdCardRecordAbnormalToast);
    for (const Case& c : cases) {
        // Both spies are emptied for every code, so a size of 1 belongs to the current case and a
        // 0 shows that the other kind of notice stayed silent.
        dlg.clear();
        toast.clear();
        emit r.peers.showSdCardRecordAbnormalInfo("CAM", SdRecordErrType(c.err));
        QSignalSpy& shown = c.dialog ? dlg : toast;
        ASSERT_EQ(shown.size(), 1) << c.err;
        EXPECT_EQ(shown[0][0].toString(), "CAM");
        EXPECT_EQ(shown[0][1].toString(), c.text);
        EXPECT_EQ((c.dialog ? toast : dlg).size(), 0);
    }
    // The call list is not cleared inside the loop, so this covers all nine codes together:
    // exactly one of them resets the recording state to 0.
    EXPECT_EQ(r.peers.calls, QStringList{"sta CAM 0"});
    dlg.clear();
    toast.clear();
    // Code 10 lies past the table. Code 3 opens a dialog for CAM but must stay silent for OFF.
    emit r.peers.showSdCardRecordAbnormalInfo("CAM", SdRecordErrType(10));
    emit r.peers.showSdCardRecordAbnormalInfo("OFF", SdRecordErrType(3));
    EXPECT_EQ(dlg.size() + toast.size(), 0);
}

TEST(SdCardOptVM, LanguageSwitchRelabelsWithoutWritingTheCamera)
{
    Rig r;
    r.addControlled("CAM", record(2, 30));
    r.report({fmt(1920, 1080, 30)});
    // The camera's record now lies outside the offered formats (it changed its preview).
    r.setRecord("CAM", record(0, 60));
    r.peers.calls.clear();
    // The guarded pointer becomes null once the item is deleted, which lets the test watch the old
    // item's lifetime without touching freed memory.
    QPointer<ListItemConfig> oldSeg = r.vm.sdRecordSegDurationOptions().first();
    // Invoked by name through the meta-object. Both sides live in the same thread, so the slot has
    // finished when this returns.
    QMetaObject::invokeMethod(&r.vm, "retranslateOptions");
    EXPECT_TRUE(r.peers.calls.isEmpty());
    EXPECT_EQ(labels(r.vm.sdRecordFpsOptions()), QStringList{"30 FPS"});
    EXPECT_EQ(labels(r.vm.sdRecordSegDurationOptions()), (QStringList{"Min120", "Min60", "Min30", "Min15", "NoLimit"}));
    EXPECT_NE(r.vm.sdRecordSegDurationOptions().first(), oldSeg.data());
    // The old item may be deleted only from the event loop, so the test keeps the loop running for
    // up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return oldSeg.isNull(); }, 2000));
}
