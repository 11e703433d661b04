/*
 * Follows the saved camera list through its whole life: read from the JSON file when a `PreviewVM`
 * is built, applied or replaced when a camera is bound, and written back after a change. Each test
 * fills the rig's fake peers and, where needed, the file before calling `make`, since the view
 * model reads the file then. Time moves only by `advance`, which lets the tests check the save
 * delay exactly. Written files are read back by Python, and some tests also build a second view
 * model on the same folder as a restart.
 */
#include "PreviewRig.h"
#include "VnTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Prints, per entry: key, size, the corner values and the excluded keys found.
const char* kSummary =
    "import json, sys\n"
    "d = json.load(open(sys.argv[1]))\n"
    "bad = {'cameraIndex','resolution','isUsed','isUVCUsed','isRistUsed','is3rdUsed','isPrivacy',\n"
    "       'isNetDevice','isOutPut','isStreamStartFailed','cameraDirection','virtualPtzEnabled',\n"
    "       'ptzX','ptzY','ptzW','ptzH','objectName'}\n"
    "for e in d['AvDeviceInfoList']:\n"
    "    corners = [e[k] for k in ('areaClipLT','areaClipLB','areaClipRT','areaClipRB')]\n"
    "    print(e['deviceKey'], e['resolution_w'], e['resolution_h'], e['fps'],\n"
    "          all(c is None for c in corners), sorted(bad & set(e)), type(e['userVisible']).__name__)\n";

// A failed ASSERT leaves only this helper, not the test that called it. The file is flushed and
// closed when `f` goes out of scope, so its content is complete before the view model reads it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(PreviewJson, FirstStartWritesOneEntryPerConfiguredCamera)
{
    PreviewRig rig;
    rig.peers.devices = {FakePreviewPeers::device("A", 1), FakePreviewPeers::device("B", 2)};
    vn::test::LogCapture log;
    PreviewVM& vm = rig.make();
    EXPECT_EQ(log.count("Coundn't open json file."), 1);
    EXPECT_TRUE(vm.savedList().isEmpty());
    emit rig.peers.sigDeviceConnectedStaChanged("A", CONNECTED_STA_CONNECTED, USB_CONNECTED, 1);
    // Tests both sides of the 500 ms delay: nothing is written at 499, and the file is there one
    // step later.
    rig.advance(499);
    EXPECT_FALSE(rig.jsonExists());
    rig.advance(1);
    ASSERT_TRUE(rig.jsonExists());
    // Only A was reported as connected, yet B has an entry too. A size that was never set is
    // written as -1 by -1, the four corners as null, and none of the excluded keys appears.
    EXPECT_EQ(pythonOnFile(kSummary, rig.jsonPath()).toStdString(), "A -1 -1 30 True [] bool\nB -1 -1 30 True [] bool");
}

TEST(PreviewJson, RemovedCameraLosesItsEntry)
{
    PreviewRig rig;
    rig.peers.devices = {FakePreviewPeers::device("A", 1), FakePreviewPeers::device("B", 2)};
    PreviewVM& vm = rig.make();
    vm.updateAvDeviceList();
    rig.peers.avDeviceInfoAdd(2, "B");
    rig.peers.records["B"]->set_resolution(QSize(1280, 720));
    // B is the last device in the list, so this unplugs it and leaves A.
    rig.peers.devices.removeLast();
    vm.updateAvDeviceList();
    ASSERT_EQ(vm.savedList().size(), 1);
    // The record outlives the saved entry, so it must be cleared as well or the old 1280x720 would
    // remain in it. The cleared size is 0 by 0, which differs from a default QSize of -1 by -1.
    EXPECT_EQ(rig.peers.records["B"]->resolution(), QSize(0, 0));
    EXPECT_EQ(rig.peers.records["B"]->fps(), 0.0f);
}

TEST(PreviewJson, RestoreAppliesTheSavedFormatAndKeepsItAcrossARestart)
{
    PreviewRig rig;
    VideoDeviceInfo d = FakePreviewPeers::device("A", 1);
    rig.peers.setFormats(d, {format(1920, 1080, 30), format(1280, 720, 30)});
    rig.peers.devices = {d};
    rig.peers.config = PreviewModelConfig{{format(1920, 1080, 30), format(1280, 720, 30)}, std::nullopt};
    // The saved 720P is listed after 1080P and is the smaller of the two, so neither list order
    // nor the choice of the greatest format could give the result expected below.
    writeFile(rig.jsonPath(), R"({"AvDeviceInfoList": [
        {"deviceKey": "A", "resolution_w": 1280, "resolution_h": 720, "fps": 30, "ristBufferMs": 600,
         "hFlip": true, "previewWidth": 0.5}]})");
    PreviewVM& vm = rig.make();
    rig.control("A", 1);
    const auto record = rig.peers.records["A"];
    EXPECT_EQ(record->resolution(), QSize(1280, 720));
    EXPECT_TRUE(record->hFlip());
    EXPECT_EQ(record->ristBufferMs(), 600);
    PreviewItem* item = vm.previewItemList()[0];
    EXPECT_EQ(item->resolutionList()->select()->name(), "720P");
    EXPECT_EQ(item->fpsList()->select()->name(), "30");
    // The saved 600 ms shows up as the second entry of the buffer list, index 1.
    EXPECT_EQ(item->transportBufferList()->select()->index(), 1);

    // A change is saved 500 ms later and read back by the next start.
    record->set_vFlip(true);
    rig.advance(500);
    EXPECT_EQ(pythonOnFile("import json,sys\ne=json.load(open(sys.argv[1]))['AvDeviceInfoList'][0]\n"
                           "print(e['resolution_w'], e['resolution_h'], e['vFlip'], e['hFlip'], e['ristBufferMs'])",
                           rig.jsonPath())
                  .toStdString(),
              "1280 720 True True 600");
    // Stands for the next start: it shares the peers and the folder but reads the file anew. The
    // saved list is checked without binding the camera, so the values can only come from the file.
    PreviewVM again(PreviewVM::Options{&rig.peers, rig.clock.clock(), rig.dir.path(), 500, 500, {}});
    ASSERT_EQ(again.savedList().size(), 1);
    EXPECT_EQ(again.savedList()[0]->resolution(), QSize(1280, 720));
    EXPECT_TRUE(again.savedList()[0]->vFlip());
}

TEST(PreviewJson, NewCameraGetsConfiguredDefaultOrGreatest)
{
    struct Row {
        std::optional<PushPullParam> def;
        QSize size;
        float fps;
    };
    // The camera offers 1080P at 30 and 60 and 720P at 30. Without a default the greatest,
    // 1920x1080 at 60, is taken; a default of 3840x2160 isn't offered and ends at the same format.
    const QList<Row> rows = {
        {std::nullopt, QSize(1920, 1080), 60},
        {format(1280, 720, 30), QSize(1280, 720), 30},
        {format(1920, 1080, 30), QSize(1920, 1080), 30},  // the first entry
        {format(3840, 2160, 30), QSize(1920, 1080), 60},  // not offered by the camera
    };
    for (const Row& r : rows) {
        // A fresh rig per row keeps the file and the records of one row out of the next.
        PreviewRig rig;
        VideoDeviceInfo d = FakePreviewPeers::device("A", 1);
        rig.peers.setFormats(d, {format(1920, 1080, 30), format(1280, 720, 30), format(1920, 1080, 60)});
        rig.peers.devices = {d};
        rig.peers.config =
            PreviewModelConfig{{format(1920, 1080, 30), format(1920, 1080, 60), format(1280, 720, 30)}, r.def};
        // A saved entry without a size is a new camera.
        writeFile(rig.jsonPath(), R"({"AvDeviceInfoList": [{"deviceKey": "A", "fps": 60, "hFlip": true}]})");
        rig.make();
        rig.control("A", 1);
        EXPECT_EQ(rig.peers.records["A"]->resolution(), r.size) << (r.def ? r.def->print().toStdString() : "none");
        EXPECT_EQ(rig.peers.records["A"]->fps(), r.fps);
        // The saved entry is dropped as a whole, not just its size: `hFlip` was true in the file,
        // and its rate of 60 doesn't override a default of 30.
        EXPECT_FALSE(rig.peers.records["A"]->hFlip());
    }
}

TEST(PreviewJson, NetworkCameraAbove1080P30IsCappedAndSavedAtOnce)
{
    PreviewRig rig;
    const quint32 net = 0x80000001u;
    VideoDeviceInfo d = FakePreviewPeers::device("W", net, WIFI_CONNECTED);
    // Without a limit the 2560x1440 format would win as the greatest, so ending at 1920x1080 shows
    // the cap at work.
    rig.peers.setFormats(d, {format(2560, 1440, 30), format(1920, 1080, 30)});
    rig.peers.devices = {d};
    rig.peers.netIndexes = {net};
    rig.peers.config = PreviewModelConfig{{format(2560, 1440, 30), format(1920, 1080, 30)}, std::nullopt};
    rig.make();
    emit rig.peers.sigDeviceConnectedStaChanged("W", CONNECTED_STA_CONNECTED, WIFI_CONNECTED, net);
    rig.control("W", net);
    EXPECT_EQ(rig.peers.records["W"]->resolution(), QSize(1920, 1080));
    EXPECT_EQ(rig.peers.records["W"]->fps(), 30.0f);
    EXPECT_TRUE(rig.peers.calls.contains(QStringLiteral("sel %1 0").arg(net)));
    // The clock hasn't been advanced, so this file can't come from the delayed save.
    ASSERT_TRUE(rig.jsonExists());
    EXPECT_EQ(pythonOnFile(kSummary, rig.jsonPath()).toStdString(), "W 1920 1080 30 True [] bool");
}

// A remembered Wi-Fi camera is bound before its link is up: the formats asked then are
// lost, so they are asked again when the link comes up (its transport never changes).
TEST(PreviewJson, RememberedNetworkCameraAsksItsFormatsWhenItsLinkComesUp)
{
    PreviewRig rig;
    const quint32 net = 0x80000001u;
    VideoDeviceInfo d = FakePreviewPeers::device("W", net, WIFI_CONNECTED, CONNECTED_STA_INITIAL);
    rig.peers.devices = {d};
    rig.peers.netIndexes = {net};
    rig.make();
    rig.control("W", net);
    // Binding may already have asked for the formats, so the checks below compare with this count
    // rather than with zero.
    const int bound = rig.count("wirelessParams W");
    // Neither signal may cause a request: the first concerns W but its link is still not up, and
    // the second reports a link that is up but belongs to another camera.
    emit rig.peers.sigDeviceConnectedStaChanged("W", CONNECTED_STA_INITIAL, WIFI_CONNECTED, net);
    emit rig.peers.sigDeviceConnectedStaChanged("X", CONNECTED_STA_CONNECTED, WIFI_CONNECTED, net + 1);
    EXPECT_EQ(rig.count("wirelessParams W"), bound);
    // The device list is updated before the signal, so that the list and the signal agree on the
    // state when the handler runs.
    rig.peers.devices[0].setConnectedSta(CONNECTED_STA_CONNECTED);
    emit rig.peers.sigDeviceConnectedStaChanged("W", CONNECTED_STA_CONNECTED, WIFI_CONNECTED, net);
    // Exactly one more request is wanted; asking twice would fail as well.
    EXPECT_EQ(rig.count("wirelessParams W"), bound + 1);
}

TEST(PreviewJson, UsbCameraAt4KKeepsItsFormat)
{
    PreviewRig rig;
    VideoDeviceInfo d = FakePreviewPeers::device("A", 1);
    rig.peers.setFormats(d, {format(3840, 2160, 30), format(1920, 1080, 30)});
    rig.peers.devices = {d};
    rig.peers.config = PreviewModelConfig{{format(3840, 2160, 30), format(1920, 1080, 30)}, std::nullopt};
    rig.make();
    rig.control("A", 1);
    // The counterpart of the network test: both formats are offered and the greater one stays, so
    // the cap must not depend on size alone.
    EXPECT_EQ(rig.peers.records["A"]->resolution(), QSize(3840, 2160));
}

TEST(PreviewJson, UnusableSizesAreNeverAppliedAndTheStateIsStable)
{
    struct Row {
        const char* entry;
        bool usable;
    };
    // Covers a missing size, negative numbers, a string and a number far beyond int. The -0.5 row
    // matters because plain truncation would turn it into 0 and let it pass. In the last row only
    // `rotation` and `fps` are bad, and that must not cost the entry its good size.
    const QList<Row> rows = {
        {R"({"deviceKey": "A"})", false},
        {R"({"deviceKey": "A", "resolution_w": -1, "resolution_h": 720})", false},
        {R"({"deviceKey": "A", "resolution_w": -0.5, "resolution_h": 720})", false},
        {R"({"deviceKey": "A", "resolution_w": "1280", "resolution_h": 720})", false},
        {R"({"deviceKey": "A", "resolution_w": 1e300, "resolution_h": 720})", false},
        {R"({"deviceKey": "A", "resolution_w": 1280, "resolution_h": 720, "rotation": 1e12, "fps": "x"})", true},
    };
    for (const Row& r : rows) {
        PreviewRig rig;
        writeFile(rig.jsonPath(), QByteArray(R"({"AvDeviceInfoList": [)") + r.entry + "]}");
        PreviewVM& vm = rig.make();
        ASSERT_EQ(vm.savedList().size(), 1) << r.entry;
        const QSize s = vm.savedList()[0]->resolution();
        // A usable size has both sides at zero or more, and an unusable one must leave at least
        // one side negative. The entry itself stays in the list either way.
        EXPECT_EQ(s.width() >= 0 && s.height() >= 0, r.usable) << r.entry;
        // Taken before the write, then compared with what a second view model loads from that
        // file. Any value that changed on its way through the file would drift a little further at
        // each start.
        const QJsonObject state = vm.Value2Json();
        vm.writeJson();
        PreviewVM again(PreviewVM::Options{&rig.peers, rig.clock.clock(), rig.dir.path(), 500, 500, {}});
        EXPECT_EQ(again.Value2Json(), state) << r.entry;
    }
}
