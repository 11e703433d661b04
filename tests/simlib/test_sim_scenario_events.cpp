// Scenario remotes and timed plug/unplug events: what the file may say, and what the
// backends show before and after each event.
#include "VnAudioPlatform.h"
#include "VnHidTransport.h"
#include "VnSimScenario.h"
#include "VnSimScenarioBackends.h"
#include "VnTestSupport.h"
#include "VnUsbPlatform.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace vn::sim;
namespace usb = vn::os::usb;

namespace {

// The tests that build their JSON with doc() share this one device, and their expectations are
// tied to it: ids 328f:0116, serial S1, port 2, one HID interface and one microphone. The remotes
// used for backend checks sit on port 3, so the two have separate bus paths.
const char* kDevice = R"({ "vendorId": "0x328F", "productId": "0x0116", "serial": "S1", "ports": "2",
  "video": { "node": "/dev/video0" }, "hid": { "model": "gimbal-v2", "usagePage": "0x0083" },
  "microphone": { "name": "Mic", "source": "src" } })";

// Fills the three lists in a single arg() call, which replaces the markers in one pass, so a
// percent sign inside the inserted JSON is not taken for another marker. An empty string leaves
// its list empty. The version is fixed at 1, and a test that needs version 2 edits the resulting
// bytes.
QByteArray doc(const QString& remotes, const QString& events)
{
    return QStringLiteral(R"({ "version": 1, "devices": [ %1 ], "remotes": [ %2 ], "events": [ %3 ] })")
        .arg(QString::fromUtf8(kDevice), remotes, events)
        .toUtf8();
}

// The cast is unchecked, so the type asked of make() and the type cast to must agree; taking both
// from T guarantees that.
template <class T> std::shared_ptr<T> made(ScenarioBackends& b)
{
    return std::static_pointer_cast<T>(b.make(typeid(T)));
}

}  // namespace

TEST(SimScenarioEvents, ReadsRemotesAndEventsInTimeOrder)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario(doc(R"({ "vendorId": "0x328F", "productId": "0x00DB", "ports": "3", "interface": 1 })",
                                  R"({ "atMs": 900, "action": "plug", "device": 0 },
                                     { "atMs": 100, "action": "unplug", "remote": 0 },
                                     { "atMs": 100, "action": "unplug", "device": 0 })"),
                              &s, &error))
        << error;
    ASSERT_EQ(s.remotes.size(), 1u);
    EXPECT_EQ(s.remotes[0].productId, 0x00DB);
    // The remote's JSON gives no usagePage, so this pins the value that the parser supplies.
    EXPECT_EQ(s.remotes[0].usagePage, 0x0083);
    EXPECT_EQ(s.remotes[0].ports, "3");
    EXPECT_EQ(s.remotes[0].hidInterface, 1);
    ASSERT_EQ(s.events.size(), 3u);
    // The file lists 900, 100, 100 and the result is 100, 100, 900. The two events at 100 ms keep
    // their file order, remote before device, so the sort by time has to be stable.
    EXPECT_EQ(s.events[0].atMs, 100);
    EXPECT_TRUE(s.events[0].remote);
    EXPECT_FALSE(s.events[1].remote);
    EXPECT_FALSE(s.events[1].plug);
    EXPECT_EQ(s.events[2].atMs, 900);
    EXPECT_TRUE(s.events[2].plug);
}

TEST(SimScenarioEvents, RefusesBadRemotesAndEvents)
{
    // Pairs a document with text its error must contain, mostly the path of the offending entry.
    // The list has a single device, so index 1 is the first one out of range; with no remotes,
    // index 0 already is. Ids written as plain numbers are accepted, which lets those cases reach
    // the later check they are meant for.
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {doc(R"({ "productId": "0x00DB" })", ""), "remotes[0].vendorId"},
        {doc(R"({ "vendorId": 1, "productId": 2, "usagePage": 0 })", ""), "remotes[0].usagePage"},
        {doc(R"({ "vendorId": 1, "productId": 2, "ports": "x" })", ""), "remotes[0].ports"},
        {doc("", R"({ "atMs": -1, "action": "plug", "device": 0 })"), "events[0].atMs"},
        {doc("", R"({ "atMs": 1, "action": "toggle", "device": 0 })"), "events[0].action"},
        {doc("", R"({ "atMs": 1, "action": "plug" })"), "events[0]: names neither"},
        {doc(R"({ "vendorId": 1, "productId": 2 })", R"({ "atMs": 1, "action": "plug", "device": 0, "remote": 0 })"),
         "events[0]: names neither or both"},
        {doc("", R"({ "atMs": 1, "action": "plug", "device": 1 })"), "events[0].device"},
        {doc("", R"({ "atMs": 1, "action": "plug", "remote": 0 })"), "events[0].remote"},
        {R"({ "version": 1, "devices": [], "events": {} })", "events: not a list"},
    };
    for (const auto& [json, where] : cases) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(parseScenario(json, &s, &error)) << where;
        // Matches a substring, so the rest of the message may be reworded, but the entry's path
        // and index must stay.
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(SimScenarioEvents, BackendsFollowTheEvents)
{
    Scenario s;
    std::string error;
    // The second unplug of device 0 is deliberate: it must count as a done event while changing
    // nothing on the bus.
    ASSERT_TRUE(parseScenario(doc(R"({ "vendorId": "0x328F", "productId": "0x00DB", "ports": "3" })",
                                  R"({ "atMs": 30, "action": "unplug", "device": 0 },
                                     { "atMs": 30, "action": "unplug", "device": 0 },
                                     { "atMs": 30, "action": "unplug", "remote": 0 },
                                     { "atMs": 300, "action": "plug", "device": 0 })"),
                              &s, &error))
        << error;
    ScenarioBackends b(s);
    vn::test::LogCapture log;
    auto bus = made<usb::UsbBackend>(b);
    auto hid = made<vn::os::hid::HidBackend>(b);
    auto audio = made<vn::os::audio::AudioBackend>(b);
    // Atomic because the hotplug callback may run on another thread than the test body.
    std::atomic<int> arrivals{0};
    std::atomic<int> removals{0};
    // The conditional yields the chosen counter itself, not a copy, so the increment lands in
    // arrivals or removals.
    ASSERT_EQ(bus->startHotplug([&](const usb::UsbHotplugEvent& e) { ++(e.arrived ? arrivals : removals); }), 0);

    std::vector<usb::UsbWalkEntry> before;
    bus->walk(before);
    ASSERT_EQ(before.size(), 2u);  // the receiver is on the bus beside the camera
    EXPECT_EQ(before[1].productId, 0x00DB);
    ASSERT_EQ(hid->enumerate(0x328F, 0x00DB).size(), 1u);
    // Reads as bus 1, port 3, configuration 1, interface 0. The 3 comes from the remote's ports,
    // and the 0 from its JSON naming no interface.
    EXPECT_EQ(vn::os::hid::hidPathId(hid->enumerate(0x328F, 0x00DB)[0]), "1-3:1.0");
    const auto infos = hid->enumerate(0x328F, 0x0116);
    ASSERT_EQ(infos.size(), 1u);
    // Opened before the unplug so that the same handle can be read afterwards and shown to fail.
    auto opened = hid->openPath(infos[0].path);
    ASSERT_NE(opened, nullptr);

    // Three events share the 30 ms mark, the repeated unplug included. The test is for at least 3
    // because a slow poll may first look when the plug is done too.
    ASSERT_TRUE(vn::test::waitUntil([&] { return b.eventsDone() >= 3; }, 5000));
    // The state in between lasts only from 30 to 300 ms, so on a slow run these checks are skipped
    // instead of failing against the replugged camera.
    if (b.eventsDone() == 3) {  // between the unplug and the plug
        std::vector<usb::UsbWalkEntry> walk;
        bus->walk(walk);
        EXPECT_TRUE(walk.empty());
        EXPECT_TRUE(hid->enumerate(0x328F, 0x0116).empty());
        EXPECT_TRUE(audio->devices().empty());
        uint8_t buffer[32];
        EXPECT_EQ(opened->read(buffer, sizeof buffer), -1);  // the opened interface fails
    }
    ASSERT_TRUE(vn::test::waitUntil([&] { return b.eventsDone() == 4; }, 5000));
    std::vector<usb::UsbWalkEntry> walk;
    bus->walk(walk);
    // Only the camera comes back, since no event plugs the receiver in again.
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0].serialNumber, "S1");
    EXPECT_EQ(hid->enumerate(0x328F, 0x0116).size(), 1u);
    EXPECT_TRUE(hid->enumerate(0x328F, 0x00DB).empty());
    EXPECT_EQ(audio->devices().size(), 1u);
    // The camera's and the receiver's departures; the repeated unplug changes nothing.
    EXPECT_EQ(removals.load(), 2);
    EXPECT_EQ(arrivals.load(), 1);
    // The count is one although the file unplugs this device twice: an event without effect is not
    // logged.
    EXPECT_EQ(log.count("[sim] event at 30 ms: unplug 328f:0116"), 1);
    EXPECT_EQ(log.count("[sim] event at 30 ms: unplug 328f:00db remote receiver at 1-3"), 1);
    EXPECT_EQ(log.count("[sim] event at 300 ms: plug 328f:0116"), 1);
    // The callback refers to arrivals and removals, which are destroyed before bus, so hotplug is
    // stopped while they still exist.
    bus->stopHotplug();
}

TEST(SimScenarioEvents, VersionTwoScriptsTheRemotesKeys)
{
    const QString remote = R"({ "vendorId": "0x328F", "productId": "0x00DB", "ports": "3" })";
    // Listed out of order on purpose. Sorted, they run key 7 down at 20 ms, key 7 up at 40, unplug
    // at 60 and key 2 down at 80, when the receiver is already gone.
    const QString events = R"({ "atMs": 40, "action": "keyUp", "remote": 0, "key": 7 },
                              { "atMs": 20, "action": "keyDown", "remote": 0, "key": 7 },
                              { "atMs": 60, "action": "unplug", "remote": 0 },
                              { "atMs": 80, "action": "keyDown", "remote": 0, "key": 2 })";
    QByteArray v2 = doc(remote, events);
    // Finds the exact text that doc() writes, spacing included; if that template changes, this
    // must change with it.
    v2.replace("\"version\": 1", "\"version\": 2");
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario(v2, &s, &error)) << error;
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].key, 7);
    EXPECT_TRUE(s.events[0].keyDown);
    EXPECT_FALSE(s.events[1].keyDown);
    // An event that is not about a key carries 0, which lies outside the valid 1..22.
    EXPECT_EQ(s.events[2].key, 0);

    // Refused: keys in a version 1 file, a key outside 1..22, a key of a device.
    const std::vector<std::pair<QByteArray, std::string>> bad = {
        {doc(remote, R"({ "atMs": 1, "action": "keyDown", "remote": 0, "key": 7 })"), "key events need version 2"},
        {QByteArray(doc(remote, R"({ "atMs": 1, "action": "keyUp", "remote": 0, "key": 23 })"))
             .replace("\"version\": 1", "\"version\": 2"),
         "events[0].key"},
        {QByteArray(doc(remote, R"({ "atMs": 1, "action": "keyUp", "device": 0, "key": 3 })"))
             .replace("\"version\": 1", "\"version\": 2"),
         "names a remote only"},
    };
    for (const auto& [json, where] : bad) {
        // A separate Scenario keeps s as the good parse left it, because the backends below are
        // built from it.
        Scenario t;
        EXPECT_FALSE(parseScenario(json, &t, &error)) << where;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }

    // The receiver sends the report the maker's decoder reads; unplugged it sends nothing.
    ScenarioBackends b(s);
    vn::test::LogCapture log;
    auto hid = made<vn::os::hid::HidBackend>(b);
    const auto infos = hid->enumerate(0x328F, 0x00DB);
    ASSERT_EQ(infos.size(), 1u);
    auto opened = hid->openPath(infos[0].path);
    ASSERT_NE(opened, nullptr);
    std::vector<std::vector<uint8_t>> reports;
    // The predicate also does the reading, so reports are gathered while the events run. Timeouts
    // and failed reads give no positive count and are dropped.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            uint8_t buffer[64];
            const int n = opened->readTimeout(buffer, sizeof buffer, 10);
            if (n > 0)
                reports.emplace_back(buffer, buffer + n);
            // Waiting for the fourth event as well as two reports means that key 2's turn has
            // passed before the reports are counted.
            return b.eventsDone() == 4 && reports.size() >= 2;
        },
        5000));
    ASSERT_EQ(reports.size(), 2u);
    // The two reports differ only in the fourth byte, 0x00 for down and 0x01 for up; the last byte
    // is the key, 7.
    EXPECT_EQ(reports[0], (std::vector<uint8_t>{0x09, 0x03, 0x04, 0x00, 0, 1, 0, 1, 7}));
    EXPECT_EQ(reports[1], (std::vector<uint8_t>{0x09, 0x03, 0x04, 0x01, 0, 1, 0, 1, 7}));
    EXPECT_EQ(log.count("[sim] event at 20 ms: key 7 down 328f:00db remote receiver at 1-3"), 1);
    EXPECT_EQ(log.count("key 2 down"), 0);
}

TEST(SimScenarioEvents, RemoteControlSampleReads)
{
    Scenario s;
    std::string error;
    // The path is a macro that the build must define. The values below mirror that sample file, so
    // an edit to it may need one here.
    ASSERT_TRUE(loadScenario(VN_REMOTE_SCENARIO, &s, &error)) << error;
    EXPECT_EQ(s.name, "remote-control");
    ASSERT_EQ(s.devices.size(), 2u);
    EXPECT_EQ(s.devices[0].productId, 0x0116);
    EXPECT_TRUE(s.devices[0].hidLogCommands);
    EXPECT_EQ(s.devices[0].hidDeviceMode, 1);
    EXPECT_EQ(s.devices[1].productId, 0x00C7);
    ASSERT_EQ(s.remotes.size(), 1u);
    EXPECT_EQ(s.remotes[0].productId, 0x00DB);
    ASSERT_GE(s.events.size(), 4u);
    // Device two first, then the Up key tapped and held for 2 s.
    ASSERT_GE(s.events.size(), 6u);
    EXPECT_EQ(s.events[0].atMs, 40000);
    EXPECT_EQ(s.events[0].key, 20);
    EXPECT_TRUE(s.events[0].keyDown);
    EXPECT_EQ(s.events[2].key, 7);
    EXPECT_EQ(s.events[5].atMs - s.events[4].atMs, 2000);
    // Steps through the events in pairs: a key's down must be followed directly by its own up.
    // Writing i + 1 < size avoids the unsigned wrap that size - 1 would give on an empty list.
    for (size_t i = 0; i + 1 < s.events.size(); i += 2) {
        EXPECT_EQ(s.events[i].key, s.events[i + 1].key);
        EXPECT_TRUE(s.events[i].keyDown && !s.events[i + 1].keyDown);
    }
}

// With VN_SIM_EVENT_GATE, event i waits for the gate's file i whatever its time: the state
// between two events holds until the test opens the next.
TEST(SimScenarioEvents, GatedEventsWaitForTheirFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path prefix, not a folder: the event's index is appended, giving event-0 and event-1.
    const QString gate = dir.filePath("event-");
    const QByteArray saved = qgetenv("VN_SIM_EVENT_GATE");
    // Set before the ScenarioBackends is built, so that the gate is in force before an event can
    // run.
    qputenv("VN_SIM_EVENT_GATE", gate.toUtf8());
    Scenario s;
    std::string error;
    // Both events are due at 0 ms, so nothing but the gate can hold them apart.
    ASSERT_TRUE(parseScenario(doc("", R"({ "atMs": 0, "action": "unplug", "device": 0 },
                                         { "atMs": 0, "action": "plug", "device": 0 })"),
                              &s, &error))
        << error;
    ScenarioBackends b(s);
    auto bus = made<usb::UsbBackend>(b);
    auto hid = made<vn::os::hid::HidBackend>(b);
    auto audio = made<vn::os::audio::AudioBackend>(b);
    // Creates an empty file, and the temporary QFile closes it at once; its existence is the
    // signal.
    const auto open = [&](int i) { QFile(gate + QString::number(i)).open(QIODevice::WriteOnly); };
    const auto onBus = [&] {
        std::vector<usb::UsbWalkEntry> walk;
        bus->walk(walk);
        return walk.size();
    };
    EXPECT_EQ(b.eventsDone(), 0u);
    EXPECT_EQ(onBus(), 1u);
    open(0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return b.eventsDone() >= 1; }, 5000));
    // The second event's time has long come, yet it must still wait for its own file.
    EXPECT_EQ(b.eventsDone(), 1u);
    EXPECT_EQ(onBus(), 0u);
    open(1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return b.eventsDone() == 2; }, 5000));
    EXPECT_EQ(onBus(), 1u);
    // A null array means the variable was not set before, so it is removed, not left behind as an
    // empty value for later tests in this process.
    if (saved.isNull())
        qunsetenv("VN_SIM_EVENT_GATE");
    else
        qputenv("VN_SIM_EVENT_GATE", saved);
}
