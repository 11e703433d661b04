// The audio view model on a manual clock with recording neighbours: rows follow the
// registry and the microphone list, mutes and the stepped master mute, and Audio.json
// read back with Python's json module.
#include "AudioVMTestSupport.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vn::test::LogCapture;

namespace {

// One event-loop turn: the posted calls queued before it, not those they post.
void oneTurn()
{
    // A null receiver takes the queued calls of all objects in this thread, while the MetaCall
    // filter leaves other posted events, deferred deletions among them, in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The helper returns void because ASSERT_TRUE needs that. The text reaches the disk when f closes
// at the end of the scope, so a model made afterwards reads the whole file.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Python's view of every row: "key:type:value" for the keys asked, and whether
// "micIndex" is present.
QStringList pythonRows(const QString& path)
{
    QProcess p;
    // One line per row and a last one for the document, so n rows give n + 1 strings. The type
    // names tell a mode stored as the string "2" from the number 2, which print would show alike.
    p.start("/usr/bin/python3",
            {"-c",
             "import json,sys\n"
             "d=json.load(open(sys.argv[1]))\n"
             "for r in d['inputArray']:\n"
             "  print('micIndex' in r, type(r['mode']).__name__, r['mode'], type(r['masterStoreMode']).__name__,"
             " r['value'], r['name'])\n"
             "print(type(d['masterMute']).__name__, d['outputSoundValue'], d['outputSelect'])\n",
             path});
    p.waitForFinished(30000);
    // A key missing from the file ends the script early and shortens the list, so callers check
    // its size before they index it.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Collects mode signals in the order they are emitted. The lambda holds the recorder's address, so
// a recorder must not be copied or moved while vm can still emit.
struct ModeRecorder {
    explicit ModeRecorder(AudioVM* vm)
    {
        QObject::connect(vm, &AudioVM::micModeChanged, vm,
                         [this](quint32 mic, MicPickupMode mode) { modes.emplace_back(mic, int(mode)); });
    }
    // Pairs of microphone index and mode number: 0 is PickupWithVideoMode, 1 PickupMode and 2
    // MuteMode, so {9, 1} means microphone 9 went to PickupMode.
    std::vector<std::pair<quint32, int>> modes;
};

}  // namespace

// A row belongs to the camera's key, not to its index: "cam-a" moves from 5 to 9, and the
// neighbours, which address microphones by index, have to be told its mode, level and delay again.
TEST(AudioVMRows, CameraBackUnderAnotherIndexKeepsItsRowAndReannounces)
{
    AudioVMHarness h;
    auto vm = h.make();
    ModeRecorder rec(vm.get());
    h.devices = {AudioVMHarness::camera("cam-a", 5, "Cam A")};
    vm->on_DeviceConnectedStaChanged("cam-a", CONNECTED_STA_CONNECTED, USB_CONNECTED, 5);
    ASSERT_EQ(vm->inputDeviceList().size(), 1);
    AudioInputItem* row = vm->inputDeviceList().first();
    // Values unlike the defaults (delay 0, mode 0, level 100), so that a row rebuilt from scratch
    // could not pass for the kept one.
    row->setDelay(0.25);
    row->setMode(VnMic::PickupMode);
    vm->on_InputValudChanged(5, 60);
    // The recorders are emptied so that the checks below see only what the change of index sends.
    h.volumes.clear();
    h.delays.clear();
    rec.modes.clear();

    h.devices = {AudioVMHarness::camera("cam-a", 9, "Cam A")};
    vm->on_DeviceConnectedTypeChanged("cam-a", USB_CONNECTED, CONNECTED_STA_CONNECTED, 9);
    ASSERT_EQ(vm->inputDeviceList().size(), 1);
    // The same pointer, not just equal contents: the row is updated in place and pointers to it
    // stay valid.
    EXPECT_EQ(vm->inputDeviceList().first(), row);
    EXPECT_EQ(row->micIndex(), 9u);
    EXPECT_EQ(rec.modes, (std::vector<std::pair<quint32, int>>{{9, 1}}));
    EXPECT_EQ(h.volumes, (std::vector<std::pair<quint32, double>>{{9, 60.0}}));
    EXPECT_EQ(h.delays, (std::vector<std::pair<quint32, double>>{{9, 0.25}}));
    EXPECT_EQ(vm->getMicVolume(9), 60);
    // The old index is forgotten: it answers 100 like an unknown one, not the row's 60.
    EXPECT_EQ(vm->getMicVolume(5), 100);

    // The same index again announces nothing.
    h.volumes.clear();
    vm->on_DeviceConnectedTypeChanged("cam-a", USB_CONNECTED, CONNECTED_STA_CONNECTED, 9);
    EXPECT_TRUE(h.volumes.empty());
}

TEST(AudioVMRows, RemovedCameraLosesItsRowAndThirdPartyRowsStay)
{
    AudioVMHarness h;
    auto vm = h.make();
    h.devices = {AudioVMHarness::camera("cam-a", 1, "Cam A"), AudioVMHarness::camera("cam-b", 2, "Cam B")};
    h.mics = {AudioVMHarness::mic(7, "Desk Mic", "alsa_input.desk")};
    vm->on_micDeviceListChanged();
    // An empty key and index 0 still bring rows for both cameras: the slot goes by the device list
    // in the harness, not by the one device named in the signal.
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
    ASSERT_EQ(vm->inputDeviceList().size(), 3);

    h.devices = {AudioVMHarness::camera("cam-b", 2, "Cam B")};
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_INITIAL, USB_CONNECTED, 1);
    QStringList names;
    for (const AudioInputItem* r : vm->inputDeviceList())
        names << r->name();
    // "Desk Mic" comes first because its slot ran before the cameras were added; taking "Cam A"
    // out leaves the order of the others alone.
    EXPECT_EQ(names, (QStringList{"Desk Mic", "Cam B"}));
    EXPECT_EQ(vm->getMicVolume(1), 100);

    // The microphone unplugged: its row goes too.
    h.mics.clear();
    vm->on_micDeviceListChanged();
    ASSERT_EQ(vm->inputDeviceList().size(), 1);
    EXPECT_EQ(vm->inputDeviceList().first()->name(), "Cam B");
}

TEST(AudioVMRows, NewThirdPartyMicrophoneIsAudioOffAtFullVolumeAndSent)
{
    AudioVMHarness h;
    auto vm = h.make();
    ModeRecorder rec(vm.get());
    h.mics = {AudioVMHarness::mic(4, "Desk Mic", "alsa_input.desk")};
    vm->on_firstMicEnumDone();
    ASSERT_EQ(vm->inputDeviceList().size(), 1);
    const AudioInputItem* row = vm->inputDeviceList().first();
    EXPECT_TRUE(row->is3rdDevice());
    EXPECT_EQ(row->mode(), VnMic::MuteMode);
    EXPECT_EQ(row->value(), 100);
    EXPECT_EQ(row->micPath(), "alsa_input.desk");
    EXPECT_EQ(h.volumes, (std::vector<std::pair<quint32, double>>{{4, 100.0}}));
    // Not in the list while its mode was set: no mode signal.
    EXPECT_TRUE(rec.modes.empty());
    // micMode returns an optional, so this comparison also fails if the index is unknown.
    EXPECT_EQ(vm->micMode(4), VnMic::MuteMode);
}

// The saved path is empty, so only the name can tie the row to the microphone. Index 0 is used on
// purpose: it is a real index and must not be mistaken for "no index yet".
TEST(AudioVMRows, SavedRowWithoutPathMatchesByNameAndTakesThePath)
{
    AudioVMHarness h;
    writeFile(h.jsonPath(), R"({"inputArray":[{"name":"Desk Mic","micPath":"","is3rdDevice":true,
        "value":55,"mode":"1","delay":0.5}],"masterMute":false})");
    auto vm = h.make();
    ASSERT_EQ(vm->inputDeviceList().size(), 1);
    // Unclaimed: no index answers with the saved row.
    EXPECT_EQ(vm->getMicVolume(0), 100);
    // Connected after the file was read, so it records just what is announced when the microphone
    // claims the row.
    ModeRecorder rec(vm.get());
    h.mics = {AudioVMHarness::mic(0, "Desk Mic", "alsa_input.desk")};
    vm->on_micDeviceListChanged();
    ASSERT_EQ(vm->inputDeviceList().size(), 1);
    const AudioInputItem* row = vm->inputDeviceList().first();
    EXPECT_EQ(row->micPath(), "alsa_input.desk");
    EXPECT_EQ(row->value(), 55);
    // Unlike a new microphone, a claimed row announces its mode, here the saved "1", together with
    // the saved level 55.
    EXPECT_EQ(rec.modes, (std::vector<std::pair<quint32, int>>{{0, 1}}));
    EXPECT_EQ(h.volumes, (std::vector<std::pair<quint32, double>>{{0, 55.0}}));
    EXPECT_EQ(vm->getMicVolume(0), 55);
    EXPECT_DOUBLE_EQ(vm->getMicDelay(0), 0.5);
}

TEST(AudioVMLookups, UnknownIndexGivesFullVolumeAndNoDelay)
{
    AudioVMHarness h;
    auto vm = h.make();
    EXPECT_EQ(vm->getMicVolume(12345), 100);
    EXPECT_EQ(vm->getMicDelay(12345), 0.0);
    // An empty optional keeps an unknown index apart from mode 0, which is a real mode.
    EXPECT_FALSE(vm->micMode(12345).has_value());
}

// The master mute works through the rows one per event-loop turn. The rows start with levels 70,
// 80 and 100 and modes 0, 0 and 1, so each one's restored state can be recognised.
TEST(AudioVMMasterMute, ThreeRowsTakeThreeTurnsInListOrderAndAFourthSaves)
{
    AudioVMHarness h;
    auto vm = h.make();
    h.devices = {AudioVMHarness::camera("a", 1, "A"), AudioVMHarness::camera("b", 2, "B"),
                 AudioVMHarness::camera("c", 3, "C")};
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
    vm->on_InputValudChanged(1, 70);
    vm->on_InputValudChanged(2, 80);
    vm->inputDeviceList()[2]->setMode(VnMic::PickupMode);
    h.clock.advance(1000);  // the saves so far
    // With the pending saves written and the file removed, a file found later can only come from a
    // new save.
    QFile::remove(h.jsonPath());
    ModeRecorder rec(vm.get());
    h.volumes.clear();

    vm->on_MasterMuteChanged(true);
    // The switch itself changes no level; the first row follows in the next turn.
    EXPECT_TRUE(h.volumes.empty());
    for (quint32 turn = 1; turn <= 3; ++turn) {
        oneTurn();
        ASSERT_EQ(h.volumes.size(), turn);
        EXPECT_EQ(h.volumes.back(), (std::pair<quint32, double>{turn, 0.0}));
        // Turn n mutes the row with index n: level 0 and mode 2.
        EXPECT_EQ(rec.modes.back(), (std::pair<quint32, int>{turn, 2}));
    }
    // The switch itself saved; the fourth turn finds nothing and saves again.
    h.clock.advance(1000);
    // The removal succeeds only if the file was written again, which proves the save for the
    // switch.
    ASSERT_TRUE(QFile::remove(h.jsonPath()));
    oneTurn();
    // 499 ms and then 1 ms pin the delay at exactly 500 ms after the fourth turn.
    h.clock.advance(499);
    EXPECT_FALSE(QFile::exists(h.jsonPath()));
    h.clock.advance(1);
    EXPECT_TRUE(QFile::exists(h.jsonPath()));
    EXPECT_EQ(h.volumes.size(), 3u);

    // While on, the row controls are refused.
    vm->on_InputValudChanged(1, 50);
    EXPECT_EQ(vm->inputDeviceList()[0]->value(), 0);

    h.volumes.clear();
    rec.modes.clear();
    vm->on_MasterMuteChanged(false);
    // Three turns restore the rows and the fourth is the one that finds nothing left to do.
    for (int i = 0; i < 4; ++i)
        oneTurn();
    EXPECT_EQ(h.volumes, (std::vector<std::pair<quint32, double>>{{1, 70.0}, {2, 80.0}, {3, 100.0}}));
    EXPECT_EQ(rec.modes, (std::vector<std::pair<quint32, int>>{{1, 0}, {2, 0}, {3, 1}}));
}

// Flips the switch while rows are still being worked through. Whatever was half done, the rows
// must end in the state of the last switch, with their original levels kept.
TEST(AudioVMMasterMute, OnOffOnConvergesAndTheSameValueDoesNothing)
{
    AudioVMHarness h;
    auto vm = h.make();
    h.devices = {AudioVMHarness::camera("a", 1, "A"), AudioVMHarness::camera("b", 2, "B"),
                 AudioVMHarness::camera("c", 3, "C")};
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
    vm->on_InputValudChanged(2, 40);
    vm->on_MasterMuteChanged(true);
    oneTurn();
    vm->on_MasterMuteChanged(false);
    oneTurn();
    vm->on_MasterMuteChanged(true);
    // More turns than the three rows need, so that steps left over from the earlier switches run
    // as well.
    for (int i = 0; i < 8; ++i)
        oneTurn();
    for (const AudioInputItem* r : vm->inputDeviceList()) {
        EXPECT_EQ(r->value(), 0);
        EXPECT_EQ(r->mode(), VnMic::MuteMode);
        EXPECT_TRUE(r->masterMuteApplied_);
    }
    // Muting must not store the level of a row that is already muted: that would replace 40 with
    // 0, and the release could not bring it back.
    EXPECT_EQ(vm->inputDeviceList()[1]->masterStoreValue(), 40);
    vm->on_MasterMuteChanged(false);
    oneTurn();
    // On and off with no turn between them: the queued steps meet a switch that has already gone
    // back.
    vm->on_MasterMuteChanged(true);
    vm->on_MasterMuteChanged(false);
    for (int i = 0; i < 8; ++i)
        oneTurn();
    const std::vector<int> expected{100, 40, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vm->inputDeviceList()[i]->value(), expected[i]);
        EXPECT_EQ(vm->inputDeviceList()[i]->mode(), VnMic::PickupWithVideoMode);
        EXPECT_FALSE(vm->inputDeviceList()[i]->masterMuteApplied_);
    }

    LogCapture log;
    QSignalSpy spy(vm.get(), &AudioVM::masterMuteChanged);
    vm->on_MasterMuteChanged(false);
    // Setting the value it already has emits no signal and writes no log line.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(log.count("masterMute:"), 0);
}

// A mute keeps the old level in a store and sends 0; an unmute sends the stored level. A new level
// set while muted ends the mute and clears the store.
TEST(AudioVMMutes, MuteStoreCases)
{
    AudioVMHarness h;
    auto vm = h.make();
    h.devices = {AudioVMHarness::camera("a", 1, "A")};
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
    AudioInputItem* row = vm->inputDeviceList().first();
    vm->on_InputValudChanged(1, 70);
    h.volumes.clear();

    vm->on_InputMuteChanged(1, true);
    EXPECT_EQ(h.volumes.back(), (std::pair<quint32, double>{1, 0.0}));
    EXPECT_EQ(row->muteStoreValue(), 70);
    EXPECT_TRUE(row->isMute());
    vm->on_InputMuteChanged(1, false);
    EXPECT_EQ(h.volumes.back(), (std::pair<quint32, double>{1, 70.0}));

    vm->on_InputMuteChanged(1, true);
    vm->on_InputValudChanged(1, 40);
    EXPECT_FALSE(row->isMute());
    EXPECT_EQ(row->value(), 40);
    EXPECT_EQ(row->muteStoreValue(), 0);
    // An unmute of a row that is not muted keeps its level.
    vm->on_InputMuteChanged(1, false);
    // The store is 0 by now, so an unmute that restored it without checking the mute flag would
    // drop the level from 40 to 0.
    EXPECT_EQ(row->value(), 40);

    vm->on_OutputValudChanged(60);
    vm->on_OutputMuteChanged(true);
    EXPECT_EQ(vm->outputSoundValue(), 0);
    EXPECT_EQ(vm->outputMuteStoreValue(), 60);
    vm->on_OutputValudChanged(30);
    EXPECT_FALSE(vm->outputMute());
    EXPECT_EQ(vm->outputSoundValue(), 30);
    EXPECT_EQ(vm->outputMuteStoreValue(), 0);
    vm->on_OutputMuteChanged(false);
    EXPECT_EQ(vm->outputSoundValue(), 30);
    // The last unmute adds no entry, since setting 30 had already ended the mute.
    EXPECT_EQ(h.outputLevels, (std::vector<double>{60, 0, 30}));
}

// Each change restarts the save delay. The first changes come at 0 ms and the last at 300 ms, so
// nothing is written at 500 or 799 ms and the single write comes at 800 ms.
TEST(AudioJson, OneWriteHalfASecondAfterABurstReadByPython)
{
    AudioVMHarness h;
    auto vm = h.make();
    h.clock.advance(1000);
    QFile::remove(h.jsonPath());
    h.devices = {AudioVMHarness::camera("a", 3, "Cam A")};
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
    vm->inputDeviceList().first()->setMode(VnMic::MuteMode);
    h.clock.advance(300);
    vm->on_InputValudChanged(3, 45);
    vm->on_OutputValudChanged(65);
    h.clock.advance(499);
    EXPECT_FALSE(QFile::exists(h.jsonPath()));
    LogCapture log;
    h.clock.advance(1);
    ASSERT_TRUE(QFile::exists(h.jsonPath()));
    EXPECT_EQ(log.count("write to json file."), 1);
    // Two more seconds show that the timer fires once and does not repeat.
    h.clock.advance(2000);
    EXPECT_EQ(log.count("write to json file."), 1);

    const QStringList py = pythonRows(h.jsonPath());
    ASSERT_EQ(py.size(), 2) << py.join('|').toStdString();
    // No "micIndex" is stored for the row, both modes are strings, and the level 45 is kept
    // although the mode is MuteMode: mode and level are separate.
    EXPECT_EQ(py[0], "False str 2 str 45 Cam A");
    // The name in the brackets depends on the machine's default speaker, so only the start of the
    // label is compared.
    EXPECT_TRUE(py[1].startsWith("bool 65 Follow System(")) << py[1].toStdString();
}

// Row A contradicts the master mute (mode 1, level 80) and is muted on reading, with 1 and 80
// moved to its store. Row B is already muted with 35 stored and must stay as it is.
TEST(AudioJson, MasterMuteOnWithAnUnmutedRowIsFixedOnRead)
{
    AudioVMHarness h;
    writeFile(h.jsonPath(), R"({"masterMute":true,"inputArray":[
        {"deviceKey":"a","name":"A","mode":"1","value":80},
        {"deviceKey":"b","name":"B","mode":"2","value":0,"masterStoreValue":35,"masterStoreMode":"1"}]})");
    LogCapture log;
    auto vm = h.make();
    ASSERT_EQ(vm->inputDeviceList().size(), 2);
    const AudioInputItem* a = vm->inputDeviceList()[0];
    EXPECT_EQ(a->mode(), VnMic::MuteMode);
    EXPECT_EQ(a->value(), 0);
    EXPECT_EQ(a->masterStoreMode(), VnMic::PickupMode);
    EXPECT_EQ(a->masterStoreValue(), 80);
    EXPECT_TRUE(a->masterMuteApplied_);
    EXPECT_EQ(log.count("master mute inconsistency fixed:", QtWarningMsg), 1);
    const AudioInputItem* b = vm->inputDeviceList()[1];
    // Storing B's current level again would put 0 in place of 35.
    EXPECT_EQ(b->masterStoreValue(), 35);
    EXPECT_TRUE(b->masterMuteApplied_);

    // Released after the start: the stored levels come back.
    h.devices = {AudioVMHarness::camera("a", 1, "A"), AudioVMHarness::camera("b", 2, "B")};
    // The saved rows are claimed by their cameras first, so the release works on rows with real
    // indexes.
    vm->on_DeviceConnectedStaChanged({}, CONNECTED_STA_CONNECTED, USB_CONNECTED, 0);
    vm->on_MasterMuteChanged(false);
    for (int i = 0; i < 3; ++i)
        oneTurn();
    EXPECT_EQ(vm->inputDeviceList()[0]->value(), 80);
    EXPECT_EQ(vm->inputDeviceList()[1]->value(), 35);
    EXPECT_EQ(vm->inputDeviceList()[1]->mode(), VnMic::PickupMode);
}

TEST(AudioJson, ValuesReadAsDecided)
{
    struct Case {
        const char* row;
        int value;
        double delay;
        int mode;
    };
    // Numbers out of range are clamped: 150 to 100, a delay of 1e6 to 3.0, negatives to 0. A mode
    // may be a number or a string; the unknown "9" reads as 2 (mute), whereas a value of the wrong
    // type, such as true or "70", gives the default.
    const Case cases[] = {
        {R"("mode":1,"value":50)", 50, 0.0, 1},
        {R"("mode":"2","value":150,"delay":1e6)", 100, 3.0, 2},
        {R"("mode":"9","value":-5,"delay":-1)", 0, 0.0, 2},
        {R"("mode":true,"value":"70","delay":"1")", 100, 0.0, 0},
    };
    for (const Case& c : cases) {
        AudioVMHarness h;
        writeFile(h.jsonPath(), QByteArray(R"({"outputSoundValue":55.9,"inputArray":[{"name":"x",)") + c.row + "}]}");
        auto vm = h.make();
        ASSERT_EQ(vm->inputDeviceList().size(), 1) << c.row;
        EXPECT_EQ(vm->inputDeviceList()[0]->value(), c.value) << c.row;
        EXPECT_DOUBLE_EQ(vm->inputDeviceList()[0]->delay(), c.delay) << c.row;
        EXPECT_EQ(int(vm->inputDeviceList()[0]->mode()), c.mode) << c.row;
        // 55.9 is cut to 55, not rounded to 56.
        EXPECT_EQ(vm->outputSoundValue(), 55);
    }
}

TEST(AudioJson, MissingOrBrokenFileKeepsTheDefaults)
{
    // Three cases: no file at all, valid JSON whose top level is an array instead of an object,
    // and text that does not parse.
    for (const QByteArray& text : {QByteArray(), QByteArray("[1,2]"), QByteArray("{not json")}) {
        AudioVMHarness h;
        if (!text.isEmpty())
            writeFile(h.jsonPath(), text);
        // The capture starts before make() because the model reads the file while it is being
        // made.
        LogCapture log;
        auto vm = h.make();
        EXPECT_TRUE(vm->inputDeviceList().isEmpty());
        EXPECT_EQ(vm->outputSoundValue(), 100);
        EXPECT_FALSE(vm->outputMute());
        EXPECT_FALSE(vm->masterMute());
        // A file that cannot be opened and one that cannot be used log different messages, once
        // each; both unusable texts share the second.
        EXPECT_EQ(log.count(text.isEmpty() ? "Coundn't open json file." : "doc is not a json file."), 1);
    }
}
