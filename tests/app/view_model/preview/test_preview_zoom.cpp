// Device zoom, SD-recording limit, the 4K sharpness step, retranslation and the aspect
// refresh of the preview item, against the fake peers on a manual clock.
#include "PreviewRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One model from each of the limit groups 1 to 4 that ModeAndLimitByModel lists. Moving a model to
// another group there also changes what the tests using these names expect.
constexpr quint16 kLimit1 = 0x00C0;
constexpr quint16 kLimit2 = 0x00F1;
constexpr quint16 kLimit3 = 0x0102;
constexpr quint16 kLimit4 = 0x00E1;
// Belongs to limit group 0, so no zoom restriction interferes when the sharpness test selects 4K.
constexpr quint16 kSharpModel = 0x00DD;

// Serves both as the camera's formats and as the model's list, so a test can select any of these
// combinations without meeting a disabled entry.
QList<PushPullParam> allFormats()
{
    return {format(3840, 2160, 30), format(3840, 2160, 60), format(1920, 1080, 30),
            format(1920, 1080, 60), format(1280, 720, 30),  format(1280, 720, 60)};
}

// USB camera "A" at index 1 of model `type`, offering and supporting every format, with
// a zoom control; controlled and bound to item 0.
PreviewItem* bindCamera(PreviewRig& rig, quint16 type, std::shared_ptr<FakeZoomCtrl> ctrl = {})
{
    // All peers have to be filled before make(), and the zoom control too, because the item asks
    // it for its values as soon as the camera index is set.
    VideoDeviceInfo d = FakePreviewPeers::device("A", 1);
    d.setDeviceType(DeviceType(type));
    rig.peers.setFormats(d, allFormats());
    rig.peers.devices = {d};
    rig.peers.config = PreviewModelConfig{allFormats(), std::nullopt};
    rig.peers.usbIndexes.insert(1);
    if (ctrl)
        rig.peers.usbZoom.insert(1, ctrl);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    // Lets the timers started by the binding run out, so that a test counts only what its own
    // steps cause.
    rig.advance(1000);
    return vm.previewItemList()[0];
}

// The resolution goes first, as the rate list follows the selected resolution.
void select(PreviewItem* item, const QString& res, const QString& fps)
{
    item->resolutionList()->setComboxItemByName(res);
    item->fpsList()->setComboxItemByName(fps);
}

// Plays the camera's own zoom report. The index says which camera sent it, and an item carrying
// another index ignores it.
void report(PreviewRig& rig, quint32 index, qint64 min, qint64 max, qint64 val)
{
    UVCParameter p;
    p.min = min;
    p.max = max;
    p.val = val;
    emit rig.peers.uvcParamRecvSig(index, UvcKind::Zoom, p, UvcParamSource::Default);
}

// A lensOnly of 1 marks a format in which zooming only switches between lenses; 0 marks ordinary
// zoom.
SupportZoomParam zoomFormat(quint16 w, quint16 h, quint8 fps, quint16 lo, quint16 hi, quint8 lensOnly)
{
    SupportZoomParam p;
    p.width = w;
    p.height = h;
    p.fps = fps;
    p.minZoom = lo;
    p.maxZoom = hi;
    p.zoomKind = lensOnly;
    return p;
}

}  // namespace

// The two tables are independent: 0x0116 has mode 2 but no limit, while 0x00C0 has mode 1 and
// limit 1. A model that neither table names, such as 0xFFFF, falls back to mode 1 and limit 0.
TEST(PreviewZoom, ModeAndLimitByModel)
{
    // Every value listed for a model, and some that are not.
    const QList<std::pair<QList<quint16>, int>> modes = {
        {{0x00DD, 0x0126, 0x0151, 0x0152}, 0},
        {{0x00E1, 0x00FD, 0x0101, 0x0102, 0x0111, 0x0116, 0x0137, 0x013E, 0x013F}, 2},
        {{0x0000, 0x00C0, 0x00FC, 0x0128, 0xFFFF}, 1},
    };
    for (const auto& [types, mode] : modes)
        for (quint16 t : types)
            EXPECT_EQ(PreviewItem::getDeviceZoomMode(DeviceType(t)), mode) << std::hex << t;
    const QList<std::pair<QList<quint16>, int>> limits = {
        {{0x00A5, 0x00C0, 0x00C7, 0x00C8, 0x00E5, 0x00E6, 0x00EB, 0x00EC, 0x00ED, 0x00EF, 0x00F3, 0x0110, 0x0118,
          0x0125, 0x0129, 0x012D, 0x0136, 0x013B, 0x014E},
         1},
        {{0x00F1, 0x0105, 0x012C, 0x0134, 0x0135}, 2},
        {{0x0102}, 3},
        {{0x00E1, 0x00FD, 0x0101, 0x0111, 0x0137, 0x013E, 0x013F}, 4},
        {{0x0000, 0x00DD, 0x0116, 0x00FC, 0xFFFF}, 0},
    };
    for (const auto& [types, limit] : limits)
        for (quint16 t : types)
            EXPECT_EQ(PreviewItem::getZoomLimitMode(DeviceType(t)), limit) << std::hex << t;
}

// Only formats whose maximum lies above their minimum count. None of them gives 0, ordinary ones
// alone give 1, and a single one with the lens flag gives 2. Bounds of 100 to 100 or 400 to 100
// are no range.
TEST(PreviewZoom, ModeFromZoomFormats)
{
    using L = QList<SupportZoomParam>;
    EXPECT_EQ(PreviewItem::getDeviceZoomModeFromZoomParams({}), 0);
    EXPECT_EQ(PreviewItem::getDeviceZoomModeFromZoomParams(
                  L{zoomFormat(1920, 1080, 30, 100, 100, 0), zoomFormat(1280, 720, 30, 7, 7, 1)}),
              0);
    EXPECT_EQ(PreviewItem::getDeviceZoomModeFromZoomParams(L{zoomFormat(1920, 1080, 30, 100, 500, 0)}), 1);
    EXPECT_EQ(PreviewItem::getDeviceZoomModeFromZoomParams(
                  L{zoomFormat(1920, 1080, 30, 100, 500, 0), zoomFormat(1280, 720, 30, 100, 400, 1)}),
              2);
    // A lens-switch flag without a range does not count.
    EXPECT_EQ(PreviewItem::getDeviceZoomModeFromZoomParams(
                  L{zoomFormat(1920, 1080, 30, 100, 500, 0), zoomFormat(1280, 720, 30, 400, 100, 1)}),
              1);
}

// In these rows limit 1 blocks zoom at 4K 30 and 1080P 60, and limit 2 at 4K 30 alone. Limits 3
// and 4 never block it but reduce it to lens switching: limit 3 at 4K 30 and 1080P 60, limit 4 at
// 4K 30 and 720P 60.
TEST(PreviewZoom, AvailabilityFollowsTheModelLimit)
{
    struct Row {
        quint16 type;
        const char* res;
        const char* fps;
        bool available;
        bool lensOnly;
    };
    const QList<Row> rows = {
        {kLimit1, "4K", "30", false, false},   {kLimit1, "1080P", "60", false, false},
        {kLimit1, "4K", "60", true, false},    {kLimit1, "720P", "60", true, false},
        {kLimit2, "4K", "30", false, false},   {kLimit2, "4K", "60", true, false},
        {kLimit2, "1080P", "60", true, false}, {kLimit3, "4K", "30", true, true},
        {kLimit3, "1080P", "60", true, true},  {kLimit3, "720P", "60", true, false},
        {kLimit4, "720P", "60", true, true},   {kLimit4, "720P", "30", true, false},
        {kLimit4, "4K", "30", true, true},     {0x00DD, "4K", "30", true, false},
    };
    for (const Row& r : rows) {
        // A new rig for each row, so that no selection or zoom state carries over from the model
        // before.
        PreviewRig rig;
        PreviewItem* item = bindCamera(rig, r.type);
        select(item, r.res, r.fps);
        const std::string what = QStringLiteral("%1 %2@%3").arg(r.type, 0, 16).arg(r.res).arg(r.fps).toStdString();
        EXPECT_EQ(item->deviceZoomAvailable(), r.available) << what;
        EXPECT_EQ(item->deviceZoomLensSwitchOnly(), r.lensOnly) << what;
        EXPECT_EQ(item->deviceZoomMode(), PreviewItem::getDeviceZoomMode(DeviceType(r.type))) << what;
    }
}

TEST(PreviewZoom, CameraZoomFormatsDecideWhenTheModelReportsThem)
{
    PreviewRig rig;
    // Marks the model as one that reports its own zoom formats. Until that list arrives the
    // model's table still applies, and limit 1 refuses 1080P at 60.
    rig.peers.zoomParamModels.insert(kLimit1);
    PreviewItem* item = bindCamera(rig, kLimit1);
    select(item, "1080P", "60");
    ASSERT_FALSE(item->deviceZoomAvailable());
    emit rig.peers.sigUvcSupportZoomParamChanged("A", {zoomFormat(1920, 1080, 60, 100, 500, 0),
                                                       zoomFormat(1280, 720, 30, 100, 400, 1),
                                                       zoomFormat(3840, 2160, 30, 100, 100, 0)});
    // The table gives this model mode 1. The 2 comes from the lens-switch entry at 720P 30 in the
    // reported list, although the selected format itself has ordinary zoom.
    EXPECT_EQ(item->deviceZoomMode(), 2);
    EXPECT_TRUE(item->deviceZoomAvailable());
    EXPECT_FALSE(item->deviceZoomLensSwitchOnly());
    select(item, "720P", "30");
    EXPECT_TRUE(item->deviceZoomLensSwitchOnly());
    select(item, "4K", "30");
    // The list does name 4K at 30, but its bounds of 100 to 100 leave nothing to zoom.
    EXPECT_FALSE(item->deviceZoomAvailable());
    // Not in the camera's list.
    select(item, "720P", "60");
    EXPECT_FALSE(item->deviceZoomAvailable());
    // Another camera's list changes nothing.
    emit rig.peers.sigUvcSupportZoomParamChanged("B", {zoomFormat(1280, 720, 60, 1, 9, 0)});
    EXPECT_FALSE(item->deviceZoomAvailable());
    // A new key forgets the camera's list: the model's table applies again.
    item->setDeviceKey("C");
    item->setDeviceKey("A");
    // Limit 1 does not block 720P at 60, so zoom is available again, where the reported list had
    // refused the same format for being absent from it.
    select(item, "720P", "60");
    EXPECT_TRUE(item->deviceZoomAvailable());
    EXPECT_EQ(item->deviceZoomMode(), 1);
}

// The position is clamped to 0 to 1 and mapped onto the reported range as min + position * (max -
// min). With 100 to 500, 0.25 gives 200, 1.7 gives 500 and -0.2 gives 100. The result is cut and
// not rounded: 0.999 gives 499.6, sent as 499.
TEST(PreviewZoom, SliderPositionBecomesTheZoomValue)
{
    PreviewRig rig;
    auto ctrl = std::make_shared<FakeZoomCtrl>();
    PreviewItem* item = bindCamera(rig, kLimit1, ctrl);
    EXPECT_GE(ctrl->gets, 1);  // asked when the camera index was set
    QSignalSpy zoomSpy(item, &PreviewItem::zoomChanged);
    // A report from camera 2 while the item carries index 1: no signal, and the range stays empty.
    report(rig, 2, 0, 9, 4);
    EXPECT_EQ(zoomSpy.count(), 0);
    EXPECT_EQ(item->zoom()->max(), 0);
    report(rig, 1, 100, 500, 200);
    EXPECT_EQ(zoomSpy.count(), 1);
    EXPECT_EQ(item->zoom()->val(), 200);
    for (float position : {0.5f, 1.7f, -0.2f, 1.0f, 0.0f, 0.25f, 0.999f})
        item->deviceZoomChanged(position);
    EXPECT_EQ(ctrl->sets, QList<qint64>({300, 500, 100, 500, 100, 200, 499}));
    // The control is fetched once and reused.
    EXPECT_EQ(rig.peers.calls.count("usbCtrl 1"), 2);
}

// In a lens-only format the lens choice is kept in the camera's record: positions below 0.5 store
// 0 and send the camera to the minimum on re-entry, positions from 0.5 up store 1 and send it to
// the maximum.
TEST(PreviewZoom, LensSelectionFollowsThePositionInLensOnlyFormats)
{
    PreviewRig rig;
    auto ctrl = std::make_shared<FakeZoomCtrl>();
    // Limit 4 makes 720P lens-only at 60 but not at 30, so changing the rate alone enters and
    // leaves the lens-only state.
    PreviewItem* item = bindCamera(rig, kLimit4, ctrl);
    AvDeviceInfo* info = item->avDeviceInfoPtr();
    ASSERT_EQ(info->deviceKey(), "A");
    select(item, "720P", "30");
    ASSERT_FALSE(item->deviceZoomLensSwitchOnly());
    item->deviceZoomChanged(0.9f);
    EXPECT_EQ(info->lensSelect(), -1);  // not lens-only: untouched

    // Entering a lens-only format before any zoom report: applied once the report comes.
    info->set_lensSelect(1);
    // Drops whatever the 0.9 above sent, so that the checks below see only the stored lens being
    // applied.
    ctrl->sets.clear();
    select(item, "720P", "60");
    ASSERT_TRUE(item->deviceZoomLensSwitchOnly());
    // The range is still unknown, so there is no value to send yet. The first report brings 100 to
    // 500, and lens 1 then becomes 500.
    EXPECT_TRUE(ctrl->sets.isEmpty());
    report(rig, 1, 100, 500, 100);
    EXPECT_EQ(ctrl->sets, QList<qint64>({500}));
    report(rig, 1, 100, 500, 500);
    // The stored lens is applied once for each entry into the format. A second report must not
    // send it again, or each answer of the camera would cause another command.
    EXPECT_EQ(ctrl->sets.size(), 1);

    item->deviceZoomChanged(0.49f);
    EXPECT_EQ(info->lensSelect(), 0);
    item->deviceZoomChanged(0.5f);
    EXPECT_EQ(info->lensSelect(), 1);

    // Leaving and re-entering with a report already applied: sent at once, wide lens.
    info->set_lensSelect(0);
    select(item, "720P", "30");
    ctrl->sets.clear();
    select(item, "4K", "30");
    // The range is known from the earlier reports, so no new one is needed: lens 0 becomes the
    // minimum, 100, during the selection itself.
    EXPECT_EQ(ctrl->sets, QList<qint64>({100}));
}

TEST(PreviewZoom, NetworkCameraGetsAnEmptyRangeAndNoCommands)
{
    PreviewRig rig;
    auto net = std::make_shared<FakeZoomCtrl>();
    // The network control is registered, so an empty list of commands at the end cannot be
    // explained by a missing control. The index has its top bit set, unlike the USB index 1.
    rig.peers.netZoom.insert(0x80000001u, net);
    PreviewItem* item = bindCamera(rig, kLimit1);
    // Gives the item a real range first, so that the zeros after the change of index show a reset
    // and not the initial state.
    report(rig, 1, 100, 500, 300);
    QSignalSpy zoomSpy(item, &PreviewItem::zoomChanged);
    item->setCameraIndex(0x80000001u);
    EXPECT_EQ(zoomSpy.count(), 1);
    EXPECT_EQ(item->zoom()->max(), 0);
    EXPECT_EQ(item->zoom()->min(), 0);
    // Moving the slider over the empty range must not reach the network camera.
    item->deviceZoomChanged(0.5f);
    EXPECT_TRUE(net->sets.isEmpty());
    // Neither USB nor network: the zoom keeps its values.
    report(rig, 0x80000001u, 1, 9, 5);
    item->setCameraIndex(7);
    // Index 7 is in neither set of the peers, so the maximum of 9 from the report before it
    // remains.
    EXPECT_EQ(item->zoom()->max(), 9);
}

// The relay passes maximum, minimum and value in that order, unlike the order of the fields set
// here. A camera is found by its key among the items first; the controlled camera without an item
// of its own falls back to item 0.
TEST(PreviewZoom, ViewModelRelaysZoomOfTheItemOrTheControlledCamera)
{
    PreviewRig rig;
    PreviewItem* item = bindCamera(rig, kLimit1);
    QSignalSpy relay(rig.vm.get(), &PreviewVM::sigDeviceZoomChanged);
    UVCParameter p;
    p.min = 100;
    p.max = 500;
    p.val = 250;
    emit rig.peers.sigUvcParamChanged("A", FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom, p));
    ASSERT_EQ(relay.count(), 1);
    EXPECT_EQ(relay[0], QVariantList({500, 100, 250}));
    EXPECT_EQ(item->zoom()->val(), 250);
    // Not zoom, or a device the registry does not know: nothing.
    emit rig.peers.sigUvcParamChanged("A", FilterParamKey::Sharpness, FilterParam(FilterParamKey::Sharpness, p));
    emit rig.peers.sigUvcParamChanged("Z", FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom, p));
    EXPECT_EQ(relay.count(), 1);
    // The controlled camera that no item carries yet goes to item 0.
    VideoDeviceInfo b = FakePreviewPeers::device("B", 2);
    rig.peers.devices << b;
    // Written directly to the peers and not through rig.control(), which would bind B to the item
    // and so miss the case meant here.
    rig.peers.controlled = {"B", 2};
    p.val = 400;
    emit rig.peers.sigUvcParamChanged("B", FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom, p));
    EXPECT_EQ(relay.count(), 2);
    EXPECT_EQ(item->zoom()->val(), 400);
}

TEST(PreviewItem, SdRecordingLimitsTheResolutions)
{
    PreviewRig rig;
    PreviewItem* item = bindCamera(rig, kLimit1);
    // Collects the names of the enabled resolutions in list order, so the comparisons below check
    // the order as well.
    auto enabled = [item] {
        QStringList out;
        for (ComboxItem* it : item->resolutionList()->list())
            if (it->enable())
                out << it->name();
        return out;
    };
    SupportVideoParam sd;
    sd.width = 1280;
    sd.height = 720;
    sd.fps = 30;
    // The list arrives before recording starts: it is remembered but restricts nothing yet.
    emit rig.peers.sigSdRecordSupportVideoParamChanged("A", {sd});
    EXPECT_EQ(enabled(), QStringList({"4K", "1080P", "720P"}));  // not recording
    SDCardRecordInfo recording;
    recording.setSdRecordSta(RecordSta::Recording);
    rig.peers.calls.clear();
    // Starting to record applies the remembered list, which leaves only 720P, and asks for the
    // camera's formats at once and again after 500 ms.
    emit rig.peers.sigSdCardRecordInfoChanged("A", recording);
    EXPECT_TRUE(item->isRecording());
    EXPECT_EQ(enabled(), QStringList({"720P"}));
    EXPECT_EQ(rig.peers.calls.count("pullParam A"), 1);
    rig.advance(499);
    EXPECT_EQ(rig.peers.calls.count("pullParam A"), 1);
    rig.advance(1);
    EXPECT_EQ(rig.peers.calls.count("pullParam A"), 2);
    // An empty list while recording is a late answer: kept.
    emit rig.peers.sigSdRecordSupportVideoParamChanged("A", {});
    EXPECT_EQ(enabled(), QStringList({"720P"}));
    // Another camera's state changes nothing.
    emit rig.peers.sigSdCardRecordInfoChanged("B", std::nullopt);
    EXPECT_TRUE(item->isRecording());
    emit rig.peers.sigSdCardRecordInfoChanged("A", std::nullopt);
    EXPECT_FALSE(item->isRecording());
    EXPECT_EQ(enabled(), QStringList({"4K", "1080P", "720P"}));
    // No new list was sent since the first recording, so the remembered one restricts the second
    // recording too.
    emit rig.peers.sigSdCardRecordInfoChanged("A", recording);
    EXPECT_EQ(enabled(), QStringList({"720P"}));
    emit rig.peers.sigSdCardRecordInfoChanged("A", std::nullopt);
    // After recording an empty list clears the restriction for the next recording.
    emit rig.peers.sigSdRecordSupportVideoParamChanged("A", {});
    emit rig.peers.sigSdCardRecordInfoChanged("A", recording);
    EXPECT_EQ(enabled(), QStringList({"4K", "1080P", "720P"}));
}

// Selecting 4K sends sharpness 1 in place of the camera's 200, and the old value goes back once
// the capture has started. In the logged call the number after the 4 is the value sent.
TEST(PreviewItem, FourKOpenLowersSharpnessUntilTheCaptureStarts)
{
    PreviewRig rig;
    PreviewItem* item = bindCamera(rig, kSharpModel);
    UVCParameter sharp;
    sharp.min = 0;
    sharp.max = 255;
    sharp.val = 200;
    rig.peers.filters.insert("A", FilterParam(FilterParamKey::Sharpness, sharp));
    select(item, "1080P", "30");
    rig.peers.calls.clear();
    select(item, "4K", "30");
    EXPECT_EQ(rig.peers.calls.filter("uvc "), QStringList({"uvc A 4 1 0"}));
    // Pending: another 4K selection does not lower it again.
    select(item, "1080P", "30");
    select(item, "4K", "30");
    // The result of another camera index must neither restore the sharpness nor end the pending
    // state.
    emit rig.peers.startVideoCapturerDone(false, 2);
    EXPECT_EQ(rig.peers.calls.filter("uvc ").size(), 1);
    // A failed start of the own camera sends the low value again and stays pending, so that the
    // next attempt also runs with it.
    emit rig.peers.startVideoCapturerDone(false, 1);
    EXPECT_EQ(rig.peers.calls.filter("uvc ").last(), "uvc A 4 1 0");
    EXPECT_EQ(rig.peers.calls.filter("uvc ").size(), 2);
    emit rig.peers.startVideoCapturerDone(true, 1);
    EXPECT_EQ(rig.peers.calls.filter("uvc ").last(), "uvc A 4 200 0");
    // The first success ended the pending state. A further one sends nothing, so a sharpness
    // changed in the meantime is not overwritten.
    emit rig.peers.startVideoCapturerDone(true, 1);
    EXPECT_EQ(rig.peers.calls.filter("uvc ").size(), 3);

    // A sharpness at or below 160, or another model, is left alone.
    sharp.val = 160;
    rig.peers.filters.insert("A", FilterParam(FilterParamKey::Sharpness, sharp));
    select(item, "1080P", "30");
    select(item, "4K", "30");
    EXPECT_EQ(rig.peers.calls.filter("uvc ").size(), 3);
}

// The entries are rebuilt for the new language while the selection stays on entry 1. Restoring it
// must not count as a choice by the user, or the stream parameters would be announced again.
TEST(PreviewItem, LanguageChangeKeepsTheBufferAndSendsNothing)
{
    PreviewRig rig;
    PreviewItem* item = bindCamera(rig, kLimit1);
    item->transportBufferList()->setComboxItemByIndex(1);
    // Lets the announcement of the choice above go out before the call log is cleared; otherwise
    // it would be counted against the language change.
    rig.advance(1000);
    const int ms = item->avDeviceInfo()->ristBufferMs();
    rig.peers.calls.clear();
    QSignalSpy listSpy(item->transportBufferList(), &ComboxList::listChanged);
    emit rig.peers.languageChanged();
    rig.advance(1000);
    EXPECT_GE(listSpy.count(), 1);
    EXPECT_EQ(item->transportBufferList()->list().size(), 3);
    EXPECT_EQ(item->transportBufferList()->select()->index(), 1);
    EXPECT_EQ(item->avDeviceInfo()->ristBufferMs(), ms);
    EXPECT_EQ(rig.count("params 1"), 0);
    // The rebuilt list still reaches the record.
    item->transportBufferList()->setComboxItemByIndex(0);
    EXPECT_EQ(item->avDeviceInfo()->ristBufferMs(), 300);
}

// The record is told 100 ms after the signal and not during it, so the check at 99 ms expects
// silence and the one at 100 ms a single update.
TEST(PreviewItem, AspectChangeUpdatesTheRecordAfter100Ms)
{
    PreviewRig rig;
    PreviewItem* item = bindCamera(rig, kLimit1);
    QSignalSpy update(item->avDeviceInfoPtr(), &AvDeviceInfo::update);
    emit rig.peers.sigAspectRatioChanged();
    rig.advance(99);
    EXPECT_EQ(update.count(), 0);
    rig.advance(1);
    EXPECT_EQ(update.count(), 1);
}
