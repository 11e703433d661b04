/*
 * Drives the preview's view model and its item against fake peers on a manual clock, so that
 * retries, polls and delays are checked to the millisecond. A test fills rig.peers with devices
 * and formats, builds the view model with make() and names the controlled camera with control(),
 * which binds it to item 0. Later events enter as signals of the peers or as direct calls. Results
 * are read from the peers' call log, the camera's record and captured log lines; in the call log
 * "sel 1 0" opens camera 1 and "sel 0 1" closes it.
 */
#include "PreviewRig.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Holds neither 25 fps nor 720P at 60. FlagsFollowModelAndSupportedFormats depends on both gaps,
// so a format added here changes the flags it expects.
PreviewModelConfig modelFormats()
{
    PreviewModelConfig c;
    c.formats = {format(1920, 1080, 30), format(1920, 1080, 60), format(1280, 720, 30)};
    return c;
}

// Call it before rig.make(). The camera's formats equal the model's list, so a test that wants
// them to differ replaces them afterwards. It assigns the device list instead of appending, so a
// second camera has to be added after this call.
void setupUsbCamera(PreviewRig& rig, bool ristUsed = false)
{
    VideoDeviceInfo d = FakePreviewPeers::device("A", 1);
    d.setIsRistUsed(ristUsed);
    rig.peers.setFormats(d, {format(1920, 1080, 30), format(1920, 1080, 60), format(1280, 720, 30)});
    rig.peers.devices = {d};
    rig.peers.config = modelFormats();
}

// A caller that needs an exact match compares the name of the returned item, as the flag test does
// before it reads the flags.
ComboxItem* named(ComboxList* list, const QString& name)
{
    return list->getComboxItemByName(name);
}

}  // namespace

// The controlled camera is named before make() and no device is added for it: the item takes index
// 7 at once, while its key stays empty.
TEST(PreviewVM, InitViewMakesOneFreeItem)
{
    PreviewRig rig;
    rig.peers.controlled = {"A", 7};
    PreviewVM& vm = rig.make();
    ASSERT_EQ(vm.previewItemList().size(), 1);
    PreviewItem* item = vm.previewItemList()[0];
    EXPECT_EQ(item->cameraIndex(), 7u);
    EXPECT_EQ(item->deviceKey(), QString());
    EXPECT_TRUE(item->deviceZoomAvailable());
    EXPECT_EQ(item->deviceZoomMode(), 0);
    EXPECT_EQ(item->transportBufferList()->select()->index(), 2);
    EXPECT_EQ(vm.layerList()->list().size(), 4);
    EXPECT_TRUE(vm.singleViewModel());
}

// The input parameters have to reach the peers before the selection that opens the camera, so the
// test compares positions in the call log and not just presence.
TEST(PreviewVM, ControlledCameraGetsInputParamsBeforeItOpens)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    EXPECT_EQ(vm.currentCameraIndex(), 1u);
    EXPECT_EQ(vm.previewItemList()[0]->deviceKey(), "A");
    // indexOf gives -1 for a call that was not made. Without the two asserts below, a missing
    // input call would pass the order check, as -1 is less than any position.
    const int input = int(rig.peers.calls.indexOf(QRegularExpression("input 1 .*")));
    const int open = int(rig.peers.calls.indexOf("sel 1 0"));
    ASSERT_GE(input, 0);
    ASSERT_GE(open, 0);
    EXPECT_LT(input, open);
    EXPECT_TRUE(rig.peers.calls.contains("raw 1"));
    // A new camera opens with its greatest supported format.
    EXPECT_EQ(rig.peers.records["A"]->resolution(), QSize(1920, 1080));
    // The size ties between 1080P at 30 and 1080P at 60, so the higher rate decides.
    EXPECT_EQ(rig.peers.records["A"]->fps(), 60.0f);
}

// The two usage flags block opposite connections: a USB camera is refused while isRistUsed is set
// and ignores isUvcUsed, a Wi-Fi camera the other way round. Not being controlled, not being in
// the connected state or being disconnected by the user refuses it whatever the flags say.
TEST(PreviewVM, GateNeedsControlledConnectedAndFree)
{
    struct Row {
        ConnectedType type;
        ConnectedSta sta;
        bool ristUsed, uvcUsed, controlled, open;
    };
    const QList<Row> rows = {
        {USB_CONNECTED, CONNECTED_STA_CONNECTED, false, false, true, true},
        {USB_CONNECTED, CONNECTED_STA_CONNECTED, true, false, true, false},
        {USB_CONNECTED, CONNECTED_STA_CONNECTED, false, true, true, true},
        {WIFI_CONNECTED, CONNECTED_STA_CONNECTED, false, true, true, false},
        {WIFI_CONNECTED, CONNECTED_STA_CONNECTED, true, false, true, true},
        {USB_CONNECTED, CONNECTED_STA_INITIAL, false, false, true, false},
        {USB_CONNECTED, CONNECTED_STA_CONNECTED, false, false, false, false},
        {USER_DISCONNECTED, CONNECTED_STA_CONNECTED, false, false, true, false},
    };
    for (const Row& r : rows) {
        PreviewRig rig;
        VideoDeviceInfo d = FakePreviewPeers::device("A", 1, r.type, r.sta);
        d.setIsRistUsed(r.ristUsed);
        d.setIsUvcUsed(r.uvcUsed);
        rig.peers.devices = {d, FakePreviewPeers::device("B", 2)};
        PreviewVM& vm = rig.make();
        if (r.controlled)
            rig.control("A", 1);
        else
            rig.control("B", 2);
        // With B controlled the item would carry index 2. Setting 1 here makes each row ask about
        // an index that the item really has.
        vm.previewItemList()[0]->setCameraIndex(1);
        EXPECT_EQ(vm.checkDeviceCanOuput(1), r.open) << int(r.type) << int(r.sta) << r.ristUsed << r.uvcUsed;
    }
}

// Failure 1 is retried on the next turn, failures 2 and 3 after 500 ms each, and failure 4 ends
// the series. The log numbers the retries 0, 1 and 2.
TEST(PreviewVM, FailedOpensRetryThreeTimesThenStop)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    vn::test::LogCapture log;
    rig.peers.calls.clear();
    // A reopen is a close followed by an open, in this order.
    const QStringList reopen = {"sel 0 1", "sel 1 0"};

    vm.on_startMediaCapturerDone(false, 1);
    EXPECT_TRUE(rig.selections().isEmpty());
    rig.advance(0);  // the first retry on the next turn
    EXPECT_EQ(rig.selections(), reopen);

    // The step of 499 ms and then 1 ms pins the delay to exactly 500 ms: an earlier retry fails
    // the first check, a later one the second.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        rig.peers.calls.clear();
        vm.on_startMediaCapturerDone(false, 1);
        rig.advance(499);
        EXPECT_TRUE(rig.selections().isEmpty()) << attempt;
        rig.advance(1);
        EXPECT_EQ(rig.selections(), reopen) << attempt;
    }
    rig.peers.calls.clear();
    // The fourth failure. Ten times the retry delay passes without a selection, so nothing is left
    // scheduled.
    vm.on_startMediaCapturerDone(false, 1);
    rig.advance(5000);
    EXPECT_TRUE(rig.selections().isEmpty());
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(log.count(QStringLiteral("retry index:1 times:%1").arg(n)), 1) << n;
    EXPECT_EQ(log.count("index:1 retry over.3"), 1);
    // The retries are spent: the record says the open failed, for the preview's notice.
    EXPECT_TRUE(vm.previewItemList()[0]->avDeviceInfo()->isStreamStartFailed());

    // A success resets the count: the next failure retries again.
    vm.on_startMediaCapturerDone(true, 1);
    // A successful start marks the record as output, clears the failure mark set above and asks
    // for the SD parameters of the camera by its key.
    EXPECT_TRUE(vm.previewItemList()[0]->avDeviceInfo()->isOutPut());
    EXPECT_FALSE(vm.previewItemList()[0]->avDeviceInfo()->isStreamStartFailed());
    EXPECT_TRUE(rig.peers.calls.contains("sdParams A"));
    rig.peers.calls.clear();
    vm.on_startMediaCapturerDone(false, 1);
    rig.advance(0);
    EXPECT_EQ(rig.selections(), QStringList());  // the record already outputs: counts as open
}

// No item carries index 9. Its second failure is logged as times:0 again and not as times:1, so
// the count did not outlive the turn in which the first retry was due.
TEST(PreviewVM, OpenRetryOfAnotherCameraDropsItsCount)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    rig.peers.devices << FakePreviewPeers::device("B", 2);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    vn::test::LogCapture log;
    vm.on_startMediaCapturerDone(false, 9);
    rig.advance(0);
    vm.on_startMediaCapturerDone(false, 9);
    EXPECT_EQ(log.count("retry index:9 times:0"), 2);
}

TEST(PreviewVM, CameraHeldByNetworkStreamIsPolledThenOpened)
{
    PreviewRig rig;
    setupUsbCamera(rig, true);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    // The camera is held from the start, so becoming controlled selects 0 and opens nothing.
    EXPECT_TRUE(rig.peers.calls.contains("sel 0 0"));
    vn::test::LogCapture log;
    rig.peers.calls.clear();
    // The report that the camera is held closes it, marks the record and starts the polling, whose
    // first question goes out on the next turn.
    emit rig.peers.sigDeviceIsRistUsedChanged("A", true);
    EXPECT_EQ(rig.selections(), QStringList({"sel 0 1"}));
    EXPECT_TRUE(vm.previewItemList()[0]->avDeviceInfo()->isRistUsed());
    rig.advance(0);
    EXPECT_EQ(rig.count("hidUsage A"), 1);
    // Each answer still reports it held: one poll per 500 ms, 60 in all.
    for (int i = 1; i < 60; ++i) {
        emit rig.peers.sigDeviceIsRistUsedChanged("A", true);
        rig.advance(499);
        EXPECT_EQ(rig.count("hidUsage A"), i);
        rig.advance(1);
        EXPECT_EQ(rig.count("hidUsage A"), i + 1);
    }
    // The answer to question 60 ends the polling: no question 61 follows, and the end is logged
    // once.
    emit rig.peers.sigDeviceIsRistUsedChanged("A", true);
    rig.advance(5000);
    EXPECT_EQ(rig.count("hidUsage A"), 60);
    EXPECT_EQ(log.count("deviceKey:A retry over.60"), 1);

    rig.peers.calls.clear();
    // The registry's device is changed before the signal because the gate decides by the device's
    // own flag. With the old flag still set, the camera would be refused again.
    rig.peers.find("A")->setIsRistUsed(false);
    emit rig.peers.sigDeviceIsRistUsedChanged("A", false);
    EXPECT_TRUE(rig.selections().contains("sel 1 0"));
    EXPECT_FALSE(vm.previewItemList()[0]->avDeviceInfo()->isRistUsed());
}

TEST(PreviewVM, DisconnectOfControlledCameraClosesItAndReconnectReopens)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    rig.make();
    rig.control("A", 1);
    rig.peers.calls.clear();
    // No capture runs in this test, so the output flag is set by hand. Otherwise the check that
    // the disconnect clears it would prove nothing.
    rig.peers.records["A"]->set_isOutPut(true);
    rig.peers.find("A")->setConnectedSta(CONNECTED_STA_INITIAL);
    emit rig.peers.sigDeviceConnectedStaChanged("A", CONNECTED_STA_INITIAL, USB_CONNECTED, 1);
    EXPECT_EQ(rig.selections(), QStringList({"sel 0 1"}));
    EXPECT_FALSE(rig.peers.records["A"]->isConnected());
    EXPECT_FALSE(rig.peers.records["A"]->isOutPut());
    rig.peers.calls.clear();
    rig.peers.find("A")->setConnectedSta(CONNECTED_STA_CONNECTED);
    emit rig.peers.sigDeviceConnectedStaChanged("A", CONNECTED_STA_CONNECTED, USB_CONNECTED, 1);
    // Only the last selection matters here: the camera has to end up open, whatever was selected
    // before that.
    EXPECT_EQ(rig.selections().last(), "sel 1 0");
    EXPECT_TRUE(rig.peers.records["A"]->isConnected());
}

// A rate is shown if the model's list or the camera offers it at the selected resolution, and
// enabled only if the camera does. So 1080P at 60, known to the model alone, is shown but
// disabled, 1080P at 25, offered by the camera alone, is both, and 720P at 60, in neither list, is
// hidden.
TEST(PreviewItem, FlagsFollowModelAndSupportedFormats)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    // The camera offers 25 at 1080P, which the model's own list does not name.
    rig.peers.setFormats(*rig.peers.find("A"), {format(1920, 1080, 30), format(1920, 1080, 25), format(1280, 720, 30)});
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    PreviewItem* item = vm.previewItemList()[0];
    // Three formats give two entries, as both 1080P rates share one resolution.
    ASSERT_EQ(item->resolutionList()->list().size(), 2);
    struct Row {
        QString res, fps;
        bool show, enable;
    };
    const QList<Row> rows = {
        {"1080P", "30", true, true}, {"1080P", "60", true, false}, {"1080P", "25", true, true},
        {"720P", "30", true, true},  {"720P", "60", false, false}, {"720P", "25", false, false},
    };
    for (const Row& r : rows) {
        // The rate flags belong to the selected resolution, so it has to be chosen before they are
        // read.
        item->resolutionList()->setComboxItemByName(r.res);
        const ComboxItem* rate = named(item->fpsList(), r.fps);
        ASSERT_EQ(rate->name(), r.fps) << r.fps.toStdString() << " is not in the list";
        EXPECT_EQ(rate->show(), r.show) << r.res.toStdString() << " " << r.fps.toStdString();
        EXPECT_EQ(rate->enable(), r.enable) << r.res.toStdString() << " " << r.fps.toStdString();
        EXPECT_TRUE(named(item->resolutionList(), r.res)->enable());
    }
    // Chosen, it reaches the camera's record.
    item->resolutionList()->setComboxItemByName("1080P");
    item->fpsList()->setComboxItemByName("25");
    EXPECT_EQ(rig.peers.records["A"]->fps(), 25.0f);
}

// Each choice restarts a 50 ms wait. The choices fall at 0, 20 and 40 ms, so the single
// announcement comes at 90 ms; a wait counted from the first choice would end at 50 ms and fail
// the check at 89 ms.
TEST(PreviewItem, BurstOfChoicesAnnouncesOnce)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    // Lets the announcements caused by the setup run out before the call log is cleared.
    rig.advance(1000);
    rig.peers.calls.clear();
    PreviewItem* item = vm.previewItemList()[0];
    item->resolutionList()->setComboxItemByName("720P");
    rig.advance(20);
    item->resolutionList()->setComboxItemByName("1080P");
    rig.advance(20);
    item->fpsList()->setComboxItemByName("60");
    item->transportBufferList()->setComboxItemByIndex(0);
    rig.advance(49);
    EXPECT_EQ(rig.count("params 1"), 0);
    rig.advance(1);
    EXPECT_EQ(rig.count("params 1"), 1);
    rig.advance(1000);
    EXPECT_EQ(rig.count("params 1"), 1);
    EXPECT_EQ(rig.peers.records["A"]->resolution(), QSize(1920, 1080));
    EXPECT_EQ(rig.peers.records["A"]->fps(), 60.0f);
    EXPECT_EQ(rig.peers.records["A"]->ristBufferMs(), 300);
}

TEST(PreviewItem, PollTurnsCaptureFormatsIntoSupportedList)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    // Each entry is width, height, lowest and highest rate. 720P from 5 to 30 becomes 10, 20 and
    // 30, 640x480 is dropped, and 29.97 is rounded to 30. It is set before make(), as the list is
    // read right after control() without advancing the clock.
    rig.peers.capture[1] = {{1280, 720, 5, 30}, {640, 480, 30, 30}, {1920, 1080, 29.97, 29.97}};
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    PreviewItem* item = vm.previewItemList()[0];
    QStringList got;
    for (const PushPullParam& p : item->pullParam())
        got << QStringLiteral("%1@%2").arg(p.name()).arg(p.fps());
    EXPECT_EQ(got, QStringList({"720P@10", "720P@20", "720P@30", "1080P@30"}));
    EXPECT_TRUE(item->pollRunning());
    // The camera lost 1080P60: the record moves to a supported format.
    EXPECT_EQ(rig.peers.records["A"]->resolution(), QSize(1920, 1080));
    EXPECT_EQ(rig.peers.records["A"]->fps(), 30.0f);
    // The poll lives only as long as the item has a camera key.
    item->setDeviceKey(QString());
    EXPECT_FALSE(item->pollRunning());
}

// On a working stream a refresh only asks for the camera's usage. With the failure mark set it
// closes and reopens the camera and clears the mark, so a second click would not reopen it.
TEST(PreviewItem, RefreshReopensAFailedStream)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    PreviewItem* item = vm.previewItemList()[0];
    rig.peers.calls.clear();
    item->refreshClick();
    EXPECT_TRUE(rig.selections().isEmpty());
    EXPECT_TRUE(rig.peers.calls.contains("usage A"));
    item->avDeviceInfo()->set_isStreamStartFailed(true);
    item->refreshClick();
    EXPECT_EQ(rig.selections(), QStringList({"sel 0 1", "sel 1 0"}));
    EXPECT_FALSE(item->avDeviceInfo()->isStreamStartFailed());
}

TEST(PreviewVM, LayerMenuAndRemoval)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    vn::test::LogCapture log;
    vm.itemLayerChanged(0, 3);
    EXPECT_TRUE(rig.peers.calls.contains("move 1 3"));
    EXPECT_EQ(vm.previewItemList()[0]->avDeviceInfo()->previewZ(), 0);
    // With one item its Z stays 0. Choice 0 aims at Z 1, which is logged as no change, though the
    // peers are still told of the move.
    vm.itemLayerChanged(0, 0);
    EXPECT_TRUE(rig.peers.calls.contains("move 1 0"));
    EXPECT_EQ(log.count("No need to change.Target Z =  1"), 1);
    // Index 1 is one past the only item and is rejected with a log line. Removing item 0 empties
    // its key but keeps the item in the list, so a second removal finds it already gone.
    vm.removeItem(1);
    EXPECT_EQ(log.count("| PREVIEWITEMMAX 1"), 1);
    vm.previewItemList()[0]->setMultiVisible(true);
    vm.removeItem(0);
    EXPECT_EQ(vm.previewItemList()[0]->deviceKey(), QString());
    vm.removeItem(0);
    EXPECT_EQ(log.count("index is already remove"), 1);
}

TEST(PreviewVM, AreaClipStateFollowsTheRecord)
{
    PreviewRig rig;
    setupUsbCamera(rig);
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    QSignalSpy spy(&vm, &PreviewVM::sigAreaClipStateChanged);
    AvDeviceInfo* info = vm.previewItemList()[0]->avDeviceInfoPtr();
    info->set_areaClipSelecting(true);
    EXPECT_EQ(vm.areaClipState("A"), PreviewVM::AreaClipState::Selecting);
    // The selecting flag is still set here, so an active clip takes precedence over a selection in
    // progress.
    info->set_areaClip(true);
    EXPECT_EQ(vm.areaClipState("A"), PreviewVM::AreaClipState::Active);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.last().at(1).value<PreviewVM::AreaClipState>(), PreviewVM::AreaClipState::Active);
    EXPECT_EQ(vm.areaClipState("Z"), PreviewVM::AreaClipState::Off);
}
