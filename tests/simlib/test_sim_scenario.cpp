// Scenario files, the backends built from one, and the program's backend choice
// driven by VN_SIMULATE with the simulation library linked.
#include "SupportDeviceConfig.h"
#include "VnAudioPlatform.h"
#include "VnBackends.h"
#include "VnCaptureInput.h"
#include "VnCapturePlatform.h"
#include "VnHidTransport.h"
#include "VnNetworkPlatform.h"
#include "VnSimAt32Loader.h"
#include "VnSimAudioBackend.h"
#include "VnSimCapture.h"
#include "VnSimCskLoader.h"
#include "VnSimCw32Loader.h"
#include "VnSimHidCamera.h"
#include "VnSimScenario.h"
#include "VnSimScenarioBackends.h"
#include "VnSimUsbBackend.h"
#include "VnSimUvc.h"
#include "VnSimWifi.h"
#include "VnTestSupport.h"
#include "VnUsbPlatform.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <tuple>

extern "C" {
#include <libavutil/error.h>
}

using namespace vn::sim;
namespace usb = vn::os::usb;

namespace {

Scenario shipped()
{
    // A function that returns a value cannot use ASSERT, so a failed load is reported here and the
    // caller still gets the scenario as it stands.
    Scenario s;
    std::string error;
    EXPECT_TRUE(loadScenario("gimbal-camera", &s, &error)) << error;
    return s;
}

template <class T> std::shared_ptr<T> made(ScenarioBackends& b)
{
    // The interface type is both the key for make and the target of the cast. The cast is not
    // checked at run time, so T has to be the interface that was asked for, not a simulated class
    // derived from it.
    return std::static_pointer_cast<T>(b.make(typeid(T)));
}

}  // namespace

TEST(SimScenario, ShipsTheGimbalCamera)
{
    // The whole list is compared in alphabetical order, so a scenario that is added or renamed has
    // to be changed here and also in the error text that NamesAndFiles expects.
    EXPECT_EQ(shippedScenarios(), (std::vector<std::string>{"colour-grading", "device-extras", "device-page",
                                                            "fill-light-camera", "gimbal-camera", "image-parameters",
                                                            "lip-sync-camera", "ptz-tracking-camera", "two-cameras"}));
    const Scenario s = shipped();
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.name, "gimbal-camera");
    ASSERT_EQ(s.devices.size(), 1u);
    const ScenarioDevice& d = s.devices[0];
    // A V2 camera of the supported-device table, with the usage page of its HID rows.
    bool found = false;
    // The loop does not stop at the first match: a model can have several rows, and the checks
    // inside hold for each matching one. The found flag keeps the test from passing when no row
    // matches at all.
    for (const UsbSupportDevice& row : SupportDeviceConfig::supportDeviceTable()) {
        if (row.vendorId == d.vendorId && row.productId == d.productId) {
            found = true;
            EXPECT_EQ(row.protocolVer, 2);
            EXPECT_EQ(row.kind, 1);
            EXPECT_EQ(row.usagePage, d.usagePage);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(d.hasHid);
    EXPECT_EQ(d.hidModel, "gimbal-v2");
    EXPECT_TRUE(d.hasMicrophone);
    EXPECT_FALSE(d.videoNode.empty());
}

// Follows one scenario device through the USB, HID, audio, capture and capture-input backends, all
// made from the same ScenarioBackends object. The identifiers must agree between them, because
// that is how the program can join a camera's parts.
TEST(SimScenario, ItsDevicesAppearThroughEveryBackend)
{
    ScenarioBackends b(shipped());
    // Loaded a second time because the first scenario was handed to the backends; just the
    // microphone source is needed from it.
    const ScenarioDevice d = shipped().devices[0];

    auto bus = made<usb::UsbBackend>(b);
    std::vector<usb::UsbWalkEntry> walk;
    // A result of 0 means the walk succeeded. The size is asserted before walk[0] is used, here
    // and in the later tests, so that a missing device ends the test instead of reading past the
    // vector.
    ASSERT_EQ(bus->walk(walk), 0);
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0].vendorId, 0x328F);
    EXPECT_EQ(walk[0].productId, 0x0116);
    EXPECT_EQ(walk[0].serialNumber, "VNSIM4720001");
    EXPECT_EQ(walk[0].productName, "R4720");
    EXPECT_EQ(walk[0].locationId, 0x01200000u);  // bus 1, port 2
    const auto inputs = bus->videoInputs();
    ASSERT_EQ(inputs.size(), 1u);
    // The id is the location in hex without its leading zero, followed by the vendor and product
    // ids in four digits each: 0x1200000, 328f, 0116.
    EXPECT_EQ(inputs[0].uniqueId, "0x1200000328f0116");
    EXPECT_EQ(inputs[0].node, "/dev/video0");

    // The HID interface answers as the camera: its serial number over V2.
    auto hid = made<vn::os::hid::HidBackend>(b);
    const auto infos = hid->enumerate(0x328F, 0x0116);
    // Enumerating by vendor and product id gives the path that openPath needs below.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].usagePage, 0x0083);
    EXPECT_EQ(vn::os::hid::hidPathId(infos[0]), "1-2-1.3");
    EXPECT_EQ(infos[0].serialNumber, L"VNSIM4720001");
    auto dev = hid->openPath(infos[0].path);
    ASSERT_NE(dev, nullptr);
    // Byte 3 selects the query for the serial number. The request is then padded with zeros to the
    // full 32-byte report, and write returns that padded length.
    Bytes q{9, 1, 0, 3, 0, 0, 0, 0};
    q.resize(32, 0);
    ASSERT_EQ(dev->write(q.data(), q.size()), 32);
    Bytes r(32);
    ASSERT_GT(dev->read(r.data(), r.size()), 0);
    // Byte 7 of the reply holds the length of the text and the text starts at byte 8. For
    // "VNSIM4720001" the length is 12, so bytes 8 to 19 are taken.
    EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 8 + r[7]), "VNSIM4720001");
    ASSERT_EQ(b.cameras().size(), 1u);
    // The camera keeps the requests it has decoded, so the name shows that it understood the query
    // and did not just send a fitting reply. If none had been recorded, at(0) would throw and fail
    // the test.
    EXPECT_EQ(b.cameras()[0]->requests().at(0).function, "get serial number");

    auto audio = made<vn::os::audio::AudioBackend>(b);
    const auto mics = audio->devices();
    ASSERT_EQ(mics.size(), 1u);
    EXPECT_EQ(mics[0].name, "R4720 Microphone");
    // The microphone's uid is its model uid followed by the serial number and the source name from
    // the scenario. Two microphones of one model therefore differ as long as their serial or
    // source does.
    EXPECT_EQ(mics[0].uid, "usb:328F:0116:VNSIM4720001:" + d.micSource);
    EXPECT_EQ(mics[0].modelUid, "usb:328F:0116");
    EXPECT_TRUE(mics[0].hasInput);

    auto capture = made<vn::os::capture::CaptureBackend>(b);
    const auto cams = capture->videoDevices();
    ASSERT_EQ(cams.size(), 1u);
    EXPECT_EQ(cams[0]->name(), "R4720");
    ASSERT_EQ(cams[0]->formats().size(), 3u);
    ASSERT_TRUE(cams[0]->activeFormat());
    EXPECT_EQ(cams[0]->activeFormat()->width, 1920);
    // The first letter sits in the lowest byte: M is 0x4D, J 0x4A, P 0x50 and G 0x47, which gives
    // 0x47504A4D.
    EXPECT_EQ(cams[0]->activeFormat()->pixelFormat, 0x47504A4Du);  // "MJPG"
    // The frame duration is the inverse of the frame rate, so the active format runs at 30 frames
    // per second.
    EXPECT_DOUBLE_EQ(cams[0]->activeMinFrameDuration().seconds(), 1.0 / 30);

    auto wifi = made<vn::os::network::WifiBackend>(b);
    ASSERT_NE(wifi, nullptr);
    // The Wi-Fi backend exists although the scenario has no active network; an empty optional
    // stands for not being connected.
    EXPECT_FALSE(wifi->activeWifi().has_value());

    // Its camera delivers generated frames, its microphone a tone.
    auto input = made<vn::os::capture::CaptureInputBackend>(b);
    // The same id as the USB backend gave for its video input, and below the same uid as the audio
    // backend gave. Capture is opened with these ids, so a difference would leave a listed device
    // that cannot be opened.
    EXPECT_EQ(input->videoInputIds(), std::vector<std::string>{"0x1200000328f0116"});
    EXPECT_EQ(input->audioInputIds(), std::vector<std::string>{mics[0].uid});
    const auto cam = input->videoInput("0x1200000328f0116", 640, 360, 30);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->format, "lavfi");
    // The size and rate asked for end up in the source description: 640, 360 and 30 give
    // size=640x360:rate=30. The realtime filter paces the frames, which would otherwise come as
    // fast as they can be generated.
    EXPECT_EQ(cam->url, "testsrc2=size=640x360:rate=30,format=nv12,realtime");
    const auto mic = input->audioInput(mics[0].uid, 48000, 2);
    ASSERT_TRUE(mic);
    EXPECT_EQ(mic->format, "lavfi");
    // rfind with start position 0 can match just at the beginning, so a result of 0 means that the
    // url starts with "sine=".
    EXPECT_EQ(mic->url.rfind("sine=", 0), 0u);
    // The shipped scenario's camera is not marked as bulk; MarksABulkCamera covers the other case.
    EXPECT_FALSE(walk[0].videoBulkTransfer);
}

// The bulk flag travels from the scenario's video section to the USB walk entry. It must be a JSON
// boolean: true is taken, while the number 1 makes the whole scenario fail.
TEST(SimScenario, MarksABulkCamera)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario(R"({"version": 1, "devices": [{"vendorId": 1, "productId": 2,
        "video": {"node": "/dev/video3", "bulk": true}}]})",
                              &s, &error))
        << error;
    ScenarioBackends b(s);
    std::vector<usb::UsbWalkEntry> walk;
    ASSERT_EQ(made<usb::UsbBackend>(b)->walk(walk), 0);
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_TRUE(walk[0].videoBulkTransfer);
    EXPECT_FALSE(parseScenario(R"({"version": 1, "devices": [{"vendorId": 1, "productId": 2,
        "video": {"node": "/dev/video3", "bulk": 1}}]})",
                               &s, &error));
}

// A stalling camera's capture is a source that delivers nothing: a read waits until the
// reader is interrupted, as FFmpeg's open does when its time-out passes.
TEST(SimScenario, StallingCameraDeliversNothing)
{
    Scenario s;
    std::string error;
    // Two cameras of the same model, where just the first stalls. The second shows that the flag
    // belongs to one device and not to the model; 278 is 0x0116 in decimal.
    ASSERT_TRUE(parseScenario(R"({"version": 1, "devices": [{"vendorId": "0x328F", "productId": 278,
        "video": {"node": "/dev/video3", "stalls": true}}, {"vendorId": "0x328F", "productId": 278,
        "serial": "B", "video": {"node": "/dev/video4"}}]})",
                              &s, &error))
        << error;
    ScenarioBackends b(s);
    auto input = made<vn::os::capture::CaptureInputBackend>(b);
    const auto ids = input->videoInputIds();
    // The ids come in the order of the scenario's devices, so ids[0] is the stalling camera and
    // ids[1] the normal one.
    ASSERT_EQ(ids.size(), 2u);
    const auto stalled = input->videoInput(ids[0], 1280, 720, 30);
    ASSERT_TRUE(stalled);
    // The stalling camera has its own reader in place of a generated lavfi source, so the read can
    // be called directly here without opening FFmpeg.
    EXPECT_EQ(stalled->format, "rawvideo");
    ASSERT_TRUE(stalled->reader);
    uint8_t byte = 0;
    int polls = 0;
    // The callback asks whether to stop. It answers false for polls 1 to 3 and true at the fourth,
    // so the read has to keep asking while it waits and then give up with AVERROR_EXIT. A read
    // that asked just once would hang here.
    EXPECT_EQ(stalled->reader->read(&byte, 1, [&polls] { return ++polls > 3; }), AVERROR_EXIT);
    EXPECT_GT(polls, 3);
    const auto other = input->videoInput(ids[1], 1280, 720, 30);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->format, "lavfi");
    EXPECT_FALSE(parseScenario(R"({"version": 1, "devices": [{"vendorId": 1, "productId": 2,
        "video": {"node": "/dev/video3", "stalls": "yes"}}]})",
                               &s, &error));
    // The message carries the full path of the key, with the device's index, so that the user can
    // find the wrong value in a longer file.
    EXPECT_NE(error.find("devices[0].video.stalls"), std::string::npos) << error;
}

// The sample with a second microphone of another maker: the audio layer lists both, the
// second outside the supported-device table (so a 3rd-party microphone), each with a tone.
TEST(SimScenario, SampleWithAMicrophoneOfAnotherMaker)
{
    Scenario s;
    std::string error;
    // The path comes from a macro set by the build. It names a file and not a shipped scenario, so
    // the list of shipped names does not contain it.
    ASSERT_TRUE(loadScenario(VN_USB_MIC_SCENARIO, &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 2u);
    const ScenarioDevice& mic = s.devices[1];
    EXPECT_TRUE(mic.hasMicrophone);
    // Neither video nor HID: the second device takes part in the bus and audio side alone, which
    // is what makes it a plain microphone.
    EXPECT_TRUE(mic.videoNode.empty());
    EXPECT_FALSE(mic.hasHid);
    // A single row with both ids would make the program treat the microphone as one of its own
    // models, so the whole table is searched.
    for (const UsbSupportDevice& row : SupportDeviceConfig::supportDeviceTable())
        EXPECT_FALSE(row.vendorId == mic.vendorId && row.productId == mic.productId);

    ScenarioBackends b(s);
    const auto mics = made<vn::os::audio::AudioBackend>(b)->devices();
    ASSERT_EQ(mics.size(), 2u);
    EXPECT_EQ(mics[0].name, "R4720 Microphone");
    EXPECT_EQ(mics[1].name, "USB Audio Microphone");
    EXPECT_EQ(mics[1].modelUid, "usb:1209:7A31");
    EXPECT_EQ(mics[1].uid, "usb:1209:7A31:SIMMIC0001:" + mic.micSource);
    EXPECT_TRUE(mics[1].hasInput);
    auto input = made<vn::os::capture::CaptureInputBackend>(b);
    // The capture side lists the microphones with the same uids and in the same order as the audio
    // backend.
    EXPECT_EQ(input->audioInputIds(), (std::vector<std::string>{mics[0].uid, mics[1].uid}));
    // Another rate and channel count than in the test above, 44100 Hz and mono, so the tone source
    // is not tied to 48000 Hz stereo.
    EXPECT_TRUE(input->audioInput(mics[1].uid, 44100, 1));
}

// Each case breaks one rule of the format and names the text the error must contain. A new key
// with a limited range or type belongs in this table, with its full path in the expected error.
TEST(SimScenario, RefusesWhatIsNotAVersionOneScenario)
{
    // The inside of a device object without its braces, so that a case can append its own key
    // after a comma. It mixes both accepted notations: a hex string and a plain number, where 278
    // is 0x0116.
    const std::string device = R"("vendorId": "0x328F", "productId": 278)";
    // The error is a part of the message, so some cases give just the key's path. A version that
    // is no whole number, such as "1" or 1.5, counts as missing, while 3 is a proper number that
    // is not supported. For the ids, 0 is refused and so is 0x10000, one above the largest 16-bit
    // value.
    const struct {
        std::string json;
        std::string error;
    } cases[] = {
        {"{", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"devices": []})", "version: missing"},
        {R"({"version": "1", "devices": []})", "version: missing"},
        {R"({"version": 3, "devices": []})", "version: 3 is not supported"},
        {R"({"version": 1.5, "devices": []})", "version: missing"},
        {R"({"version": 1})", "devices: missing"},
        {R"({"version": 1, "devices": [7]})", "devices[0]: not an object"},
        {R"({"version": 1, "devices": [{"productId": 1}]})", "devices[0].vendorId"},
        {R"({"version": 1, "devices": [{"vendorId": 1, "productId": "0x10000"}]})", "devices[0].productId"},
        {R"({"version": 1, "devices": [{"vendorId": 1, "productId": 0}]})", "devices[0].productId"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "ports": "0"}]})", "devices[0].ports"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "hid": {"model": "x"}}]})", "devices[0].hid.model"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "hid": {"model": "v1", "logCommands": 1}}]})",
         "devices[0].hid.logCommands"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "hid": {"model": "v1", "refuseAlias": 256}}]})",
         "devices[0].hid.refuseAlias"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "hid": {"model": "v1", "deviceMode": -1}}]})",
         "devices[0].hid.deviceMode"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "hid": {"model": "v1", "motorsOff": 1}}]})",
         "devices[0].hid.motorsOff"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "hid": {"model": "v1", "adjustAllowed": 256}}]})",
         "devices[0].hid.adjustAllowed"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "microphone": {"name": "m"}}]})", "devices[0].microphone"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "video": {"node": "/etc/passwd"}}]})",
         "devices[0].video.node"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "video": {"node": "/dev/video2", "logControls": "yes"}}]})",
         "devices[0].video.logControls"},
        {R"({"version": 1, "devices": [{)" + device +
             R"(, "video": {"node": "/dev/video2", "controls": [{"unit": "XU", "selector": 2, "min": 0, "max": 1, "default": 0}]}}]})",
         "devices[0].video.controls[0].unit"},
        {R"({"version": 1, "devices": [{)" + device +
             R"(, "video": {"node": "/dev/video2", "controls": [{"unit": "PU", "selector": 2, "min": 9, "max": 1, "default": 5}]}}]})",
         "devices[0].video.controls[0]: not numbers"},
        {R"({"version": 1, "devices": [{)" + device +
             R"(, "video": {"node": "/dev/video2", "formats": [{"width": 64, "height": 64, "fourcc": "MJPG", "fps": [-1]}]}}]})",
         "devices[0].video.formats[0].fps"},
        {R"({"version": 1, "devices": [{}, {)" + device + R"(}]})", "devices[0].vendorId"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": "sonix"}]})", "devices[0].chip: not an object"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {}}]})", "devices[0].chip.kind"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {"kind": "Sonix"}}]})", "devices[0].chip.kind"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {"kind": "fic760x", "bootMode": 1}}]})",
         "devices[0].chip.bootMode"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {"kind": "fic760x", "refuseLocks": 1}}]})",
         "devices[0].chip.refuseLocks: only for a sonix chip"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {"kind": "sonix", "lockRegister": 256}}]})",
         "devices[0].chip.lockRegister: not a number 0..255"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {"kind": "sonix", "refuseLocks": true}}]})",
         "devices[0].chip.refuseLocks: not a number 0..255"},
        {R"({"version": 1, "devices": [{)" + device + R"(, "chip": {"kind": "fic760x", "faults": 1}}]})",
         "devices[0].chip.faults: not an object"},
        {R"({"version": 1, "devices": [{)" + device +
             R"(, "chip": {"kind": "fic760x", "faults": {"repliesLostAfter": -1}}}]})",
         "devices[0].chip.faults.repliesLostAfter: not a number 0..2147483647"},
    };
    for (const auto& c : cases) {
        Scenario s;
        // A marker: parseScenario must leave the caller's scenario as it was when it fails, so a
        // half-read file cannot mix with earlier contents.
        s.name = "untouched";
        std::string error;
        EXPECT_FALSE(parseScenario(QByteArray::fromStdString(c.json), &s, &error)) << c.json;
        // The JSON and the message actually received are both printed, since the line number alone
        // would not tell which case of the table failed.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
        EXPECT_EQ(s.name, "untouched");
    }
    // A chip's fault switches: the ones given, the others off.
    {
        Scenario f;
        std::string why;
        ASSERT_TRUE(parseScenario(QByteArray::fromStdString(R"({"version": 1, "devices": [{)" + device +
                                                            R"(, "chip": {"kind": "sonix", "faults": )"
                                                            R"({"repliesLostAfter": 0, "flipBitAt": 4096}}}]})"),
                                  &f, &why))
            << why;
        // 0 is a real setting here, so a switch that is off needs another value: -1, as the one
        // not given shows below.
        EXPECT_EQ(f.devices[0].chipFaults.repliesLostAfter, 0);
        EXPECT_EQ(f.devices[0].chipFaults.flipBitAt, 4096);
        EXPECT_EQ(f.devices[0].chipFaults.shortWriteAt, -1);
    }
    // The smallest valid one, with keys this version does not know.
    Scenario s;
    std::string error;
    // The unknown key "later" is ignored rather than refused, so a file with additional keys still
    // loads. The device gives no ports and gets "1".
    EXPECT_TRUE(parseScenario(
        R"({"version": 1, "devices": [{)" + QByteArray::fromStdString(device) + R"(}], "later": true})", &s, &error))
        << error;
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].productId, 0x0116);
    EXPECT_EQ(s.devices[0].ports, "1");
}

// Three chips at ports 4, 5 and 6 of bus 1 show how the boot mode changes what the bus lists and
// that a chip in boot mode can be unplugged like any other device. Port paths tell the devices
// apart, since two of them share their ids.
TEST(SimScenario, ChipsPutTheirDevicesOnTheBus)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario(R"({"version": 1, "devices": [
        {"vendorId": "0x328F", "productId": "0x0103", "ports": "4", "chip": {"kind": "sonix", "bootMode": true}},
        {"vendorId": "0x328F", "productId": "0x0112", "ports": "5", "chip": {"kind": "fic760x", "bootMode": true}},
        {"vendorId": "0x328F", "productId": "0x0103", "ports": "6", "serial": "S6", "chip": {"kind": "sonix"}}],
        "events": [{"atMs": 0, "action": "unplug", "device": 0}]})",
                              &s, &error))
        << error;
    // The scenario is moved in because it is not needed again; tests that look at it afterwards
    // pass it without the move.
    ScenarioBackends b(std::move(s));
    auto bus = made<usb::UsbBackend>(b);
    ASSERT_NE(bus, nullptr);
    // The event is due at 0 ms but is carried out apart from this thread's calls. Walking the bus
    // before it is done could still find the device at port 4, so the test waits for the counter
    // first.
    ASSERT_TRUE(vn::test::waitUntil([&] { return b.eventsDone() == 1; }, 5000));
    std::vector<usb::UsbWalkEntry> walk;
    ASSERT_EQ(bus->walk(walk), 0);
    std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> seen;
    for (const usb::UsbWalkEntry& e : walk)
        seen.emplace_back(e.vendorId, e.productId, e.locationId);
    // Sorted so that the comparison does not depend on the order of the walk. The tuples compare
    // by vendor id first, which puts 0x1D6B before 0x328F.
    std::sort(seen.begin(), seen.end());
    // The unplugged Sonix in upgrade mode is gone; the FIC760x waits under its boot-ROM ids
    // and the committed Sonix shows the model's ids.
    const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> expected = {
        {0x1D6B, 0x7609, usb::locationIdFromPortPath(1, "5")},
        {0x328F, 0x0103, usb::locationIdFromPortPath(1, "6")},
    };
    EXPECT_EQ(seen, expected);
}

// Events start with the first backend; a device they unplug before the bus, the HID and
// the audio backends are made is missing from them until its plug event.
TEST(SimScenario, DeviceUnpluggedBeforeItsBackendsAreMadeStaysAway)
{
    Scenario s;
    std::string error;
    // Camera B is unplugged at once and comes back after 86400000 ms, which is 24 hours. The plug
    // event therefore stays pending during the test, and eventsDone stays at 1.
    ASSERT_TRUE(parseScenario(R"({"version": 1, "devices": [
        {"vendorId": "0x328F", "productId": "0x0116", "serial": "A", "ports": "2",
         "hid": {"model": "gimbal-v2", "usagePage": "0x0083", "interface": 3}},
        {"vendorId": "0x328F", "productId": "0x0151", "serial": "B", "ports": "3",
         "hid": {"model": "webcam-v2", "usagePage": "0x0083", "interface": 3},
         "microphone": {"name": "B Microphone", "source": "b-source"}}],
        "events": [{"atMs": 0, "action": "unplug", "device": 1},
                   {"atMs": 86400000, "action": "plug", "device": 1}]})",
                              &s, &error))
        << error;
    ScenarioBackends b(std::move(s));
    // Made first just to start the events. It has nothing to do with the two cameras, so the
    // unplug happens while their own backends do not exist yet.
    ASSERT_NE(made<vn::os::network::WifiBackend>(b), nullptr);
    ASSERT_TRUE(vn::test::waitUntil([&] { return b.eventsDone() == 1; }, 5000));

    auto bus = made<usb::UsbBackend>(b);
    std::vector<usb::UsbWalkEntry> walk;
    ASSERT_EQ(bus->walk(walk), 0);
    // Camera A is left, which shows that the missing one was removed by its event and not because
    // the bus came up empty.
    ASSERT_EQ(walk.size(), 1u);
    EXPECT_EQ(walk[0].serialNumber, "A");
    auto hid = made<vn::os::hid::HidBackend>(b);
    EXPECT_EQ(hid->enumerate(0x328F, 0x0116).size(), 1u);
    EXPECT_TRUE(hid->enumerate(0x328F, 0x0151).empty());
    auto audio = made<vn::os::audio::AudioBackend>(b);
    // Camera B has the scenario's single microphone, so the list must be empty while it is away.
    EXPECT_TRUE(audio->devices().empty());
}

namespace {

// One register access of the Sonix extension unit (selector 1: address, value, 0xFF to read).
bool sonixRegister(SimUvcCamera& cam, uint16_t address, uint8_t* value, bool write)
{
    // The address goes low byte first: 0x166D becomes 6D 16. The fourth byte tells the direction,
    // 0xFF for a read and 0 for a write, and the value byte is left 0 for a read.
    uint8_t data[4] = {uint8_t(address), uint8_t(address >> 8), write ? *value : uint8_t(0),
                       uint8_t(write ? 0x00 : 0xFF)};
    vn::os::uvc::UvcControlRequest r;
    // A class request to an interface, from host to device. A register read needs this step as
    // well: it first sets the address and then fetches the answer with a second request.
    r.bmRequestType = 0x21;
    r.bRequest = vn::os::uvc::kUvcSetCur;
    // UVC puts the control selector in the high byte of wValue, here 1.
    r.wValue = 1 << 8;
    // The unit id, here 3, goes in the high byte of wIndex and the interface number, here 0, in
    // the low byte.
    r.wIndex = 3 << 8;
    r.wLength = 4;
    r.data = data;
    r.unitKind = UvcUnitKind::ExtensionUnit;
    if (cam.request(r) != vn::os::uvc::kIOReturnSuccess)
        return false;
    // A write is complete after the first request. Success means that the transfer was accepted,
    // not that the register took the value; a caller who needs to know reads it back.
    if (write)
        return true;
    // The same class request in the other direction, from device to host. The selector, unit,
    // length and buffer are kept, so the answer overwrites the four bytes in data and the value is
    // found in the third.
    r.bmRequestType = 0xA1;
    r.bRequest = vn::os::uvc::kUvcGetCur;
    if (cam.request(r) != vn::os::uvc::kIOReturnSuccess)
        return false;
    *value = data[2];
    return true;
}

}  // namespace

// The image-parameter scenario's Sonix webcam is on the bus under its model's ids, at its
// own video node, whose camera keeps the webcam table and answers the Sonix unit; its lock
// register (0x166D) starts clear, ignores the first write and takes the next.
TEST(SimScenario, SonixWebcamShowsItsModelAndScriptsItsLocks)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("image-parameters", &s, &error)) << error;
    ASSERT_EQ(s.devices[1].chipKind, "sonix");
    // One refused write is scripted, which is what the loop over the lock register below relies
    // on.
    EXPECT_EQ(s.devices[1].chipRefuseLocks, 1);
    ScenarioBackends b(s);
    auto bus = made<usb::UsbBackend>(b);
    ASSERT_NE(bus, nullptr);
    std::vector<usb::UsbWalkEntry> walk;
    ASSERT_EQ(bus->walk(walk), 0);
    // Found by its serial number, so the test does not depend on where the chip's device stands in
    // the walk.
    const auto it = std::find_if(walk.begin(), walk.end(),
                                 [](const usb::UsbWalkEntry& e) { return e.serialNumber == "VNSIMIMG0105"; });
    ASSERT_NE(it, walk.end());
    EXPECT_EQ(it->vendorId, 0x328F);
    EXPECT_EQ(it->productId, 0x0105);
    EXPECT_EQ(it->videoNode, "/dev/video2");
    EXPECT_EQ(it->locationId, usb::locationIdFromPortPath(1, "3"));
    // The webcam must be listed once: its chip puts a device on the bus, and the scenario's own
    // entry must not add a second one beside it.
    EXPECT_EQ(std::count_if(walk.begin(), walk.end(), [](const usb::UsbWalkEntry& e) { return e.productId == 0x0105; }),
              1);

    // The helper made cannot be used here: the backend is asked for by its interface, but camera()
    // belongs to the simulated class, so the key and the type of the cast differ.
    const auto uvc = std::static_pointer_cast<SimUvcBackend>(b.make(typeid(vn::os::uvc::UvcBackend)));
    const auto cam = uvc->camera("/dev/video2");
    ASSERT_NE(cam, nullptr);
    // The brightness control shows that the camera kept the webcam's control table beside the
    // Sonix unit.
    EXPECT_TRUE(cam->control(UvcUnitKind::ProcessingUnit, 0x02));
    ASSERT_EQ(cam->open(), vn::os::uvc::kIOReturnSuccess);
    // Neither 0 nor 1, so the check below cannot pass on a value that the read left alone.
    uint8_t value = 0xAA;
    ASSERT_TRUE(sonixRegister(*cam, 0x166D, &value, false));
    EXPECT_EQ(value, 0x00);
    // Both rounds write 1. The first write is ignored although its request succeeds, so 0 is read
    // back; the second is taken and gives 1. The value is set anew in each round because the read
    // overwrites it.
    for (uint8_t expected : {0x00, 0x01}) {
        value = 0x01;
        ASSERT_TRUE(sonixRegister(*cam, 0x166D, &value, true));
        ASSERT_TRUE(sonixRegister(*cam, 0x166D, &value, false));
        EXPECT_EQ(value, expected);
    }

    // The capture side lists it under the same ids, in the bus's order of nodes.
    const auto input = made<vn::os::capture::CaptureInputBackend>(b);
    ASSERT_NE(input, nullptr);
    // The expected ids are built from the scenario in file order, with the same functions that
    // turn bus, ports and ids into the location and unique id. The chip's webcam must fit into
    // that order like the other two.
    std::vector<std::string> expected;
    for (const ScenarioDevice& d : s.devices)
        expected.push_back(usb::makeUvcUniqueId(usb::locationIdFromPortPath(d.bus, d.ports), d.vendorId, d.productId));
    EXPECT_EQ(input->videoInputIds(), expected);
}

// The device page's cameras: two USB cameras, a Wi-Fi-capable one plugged in later and a
// receiver unplugged later, each model one of the supported-device table.
TEST(SimScenario, ShipsTheDevicePageCameras)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("device-page", &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 3u);
    ASSERT_EQ(s.remotes.size(), 1u);
    for (const ScenarioDevice& d : s.devices) {
        // Reset for each device, so that one known model cannot cover for another that is missing
        // from the table.
        bool found = false;
        for (const UsbSupportDevice& row : SupportDeviceConfig::supportDeviceTable())
            found = found || (row.vendorId == d.vendorId && row.productId == d.productId);
        EXPECT_TRUE(found) << d.productId;
    }
    EXPECT_EQ(s.devices[1].productId, 0x0151);
    EXPECT_EQ(s.devices[2].productId, 0x00DD);
    // Two events for device 2 and then one for the receiver. The index counts within devices or
    // within remotes, depending on the remote flag, so the same number can mean different things.
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_FALSE(s.events[0].remote);
    EXPECT_EQ(s.events[0].index, 2u);
    EXPECT_EQ(s.events[1].index, 2u);
    // The receiver's event has to come after the camera's second one. The exact times are left
    // open, so the file can be retimed without changing this test.
    EXPECT_LT(s.events[1].atMs, s.events[2].atMs);
    EXPECT_TRUE(s.events[2].remote);
}

// The device page's extras: a camera with a microphone and a Wi-Fi-capable one whose SD
// card offers the scenario's formats, plugged in again later; both log their commands.
TEST(SimScenario, ShipsTheDeviceExtrasCameras)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("device-extras", &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 2u);
    for (const ScenarioDevice& d : s.devices) {
        bool found = false;
        for (const UsbSupportDevice& row : SupportDeviceConfig::supportDeviceTable())
            found = found || (row.vendorId == d.vendorId && row.productId == d.productId);
        EXPECT_TRUE(found) << d.productId;
        EXPECT_TRUE(d.hidLogCommands);
    }
    EXPECT_TRUE(s.devices[0].hasMicrophone);
    EXPECT_EQ(s.devices[1].productId, 0x00DD);
    // Both events belong to the second camera, and the later time of the second one lets it be
    // plugged in again after it has gone.
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].index, 1u);
    EXPECT_EQ(s.events[1].index, 1u);
    EXPECT_LT(s.events[0].atMs, s.events[1].atMs);

    ScenarioBackends b(s);
    auto hid = made<vn::os::hid::HidBackend>(b);
    // The cameras are looked at after the HID backend has been made, here and in the tests below.
    // They stand in the order of the scenario's devices.
    ASSERT_EQ(b.cameras().size(), 2u);
    // Without the key the model's formats stay.
    EXPECT_EQ(b.cameras()[0]->state().sdFormats.size(), simModelPtzV2().sdFormats.size());
    const auto& formats = b.cameras()[1]->state().sdFormats;
    ASSERT_EQ(formats.size(), 4u);
    // Width, height, frame rate and bit rate, in the order of the scenario file. The fields are
    // converted to int below so that they match the types of these tuples.
    const std::tuple<int, int, int, uint32_t> want[] = {
        {1920, 1080, 30, 8000000}, {1920, 1080, 25, 8000000}, {1280, 720, 30, 4000000}, {854, 480, 30, 2000000}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::make_tuple(int(formats[i].w), int(formats[i].h), int(formats[i].fps), formats[i].bitrate),
                  want[i])
            << i;

    // A format out of range or without its rate is refused, naming the key.
    for (const char* bad : {R"({"width": 1920, "height": 1080, "fps": 300, "bitrate": 1})",
                            R"({"width": 1920, "height": 1080, "bitrate": 1})", R"("1080p")"}) {
        // Three wrong entries: a rate of 300, an entry without its bitrate, and a string where an
        // object is needed. Each is the first in its list, so each error has to name sdFormats[0].
        Scenario refused;
        const std::string json =
            std::string(R"({"version": 1, "devices": [{"vendorId": 1, "productId": 2, "hid": {"model": "gimbal-v2", )"
                        R"("sdFormats": [)") +
            bad + "]}}]}";
        EXPECT_FALSE(parseScenario(QByteArray::fromStdString(json), &refused, &error)) << json;
        EXPECT_NE(error.find("sdFormats[0]"), std::string::npos) << error;
    }
}

// The image-parameter page's cameras: each a supported model with a video node, so each
// answers with the simulated UVC table; the gimbal and the anti-flicker camera have HID.
TEST(SimScenario, ShipsTheImageParameterCameras)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("image-parameters", &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 3u);
    // The order counts: the checks below and SonixWebcamShowsItsModelAndScriptsItsLocks address
    // these cameras by index, with the Sonix webcam at 1.
    const uint16_t pids[] = {0x0116, 0x0105, 0x00FC};
    for (size_t i = 0; i < 3; ++i) {
        const ScenarioDevice& d = s.devices[i];
        EXPECT_EQ(d.productId, pids[i]);
        EXPECT_FALSE(d.videoNode.empty());
        bool found = false;
        for (const UsbSupportDevice& row : SupportDeviceConfig::supportDeviceTable())
            found = found || (row.vendorId == d.vendorId && row.productId == d.productId);
        EXPECT_TRUE(found) << d.productId;
    }
    EXPECT_EQ(s.devices[0].hidModel, "gimbal-v2");
    EXPECT_TRUE(s.devices[0].videoLogControls);
    EXPECT_TRUE(s.devices[0].hidLogCommands);
    // Brightness in the model's own range, which its preset values need.
    ScenarioBackends b(s);
    // Asked for by the interface and cast to the simulated class, which is the one that can look
    // up a camera by its video node.
    const auto uvc = std::static_pointer_cast<SimUvcBackend>(b.make(typeid(vn::os::uvc::UvcBackend)));
    const auto brightness = uvc->camera(s.devices[0].videoNode)->control(UvcUnitKind::ProcessingUnit, 0x02);
    ASSERT_TRUE(brightness);
    // The range runs from 0 to 255 and starts at 128. The control keeps its values in the two-byte
    // form that simLe gives, so the expected numbers are converted the same way before they are
    // compared.
    EXPECT_EQ(brightness->minimum, simLe(0, 2));
    EXPECT_EQ(brightness->maximum, simLe(255, 2));
    EXPECT_EQ(brightness->current, simLe(128, 2));
    // The Sonix webcam has no HID part at all; an empty model name stands for that.
    EXPECT_TRUE(s.devices[1].hidModel.empty());
    EXPECT_EQ(s.devices[2].hidModel, "webcam-v2");
}

// A camera whose AI firmware (1.1.1, the version word 0x0111) numbers tracking targets.
TEST(SimScenario, ShipsTheTrackingCamera)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("ptz-tracking-camera", &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].productId, 0x0116);
    ScenarioBackends b(s);
    auto hid = made<vn::os::hid::HidBackend>(b);
    ASSERT_EQ(b.cameras().size(), 1u);
    // The AI firmware's version is entry 2 of the version words. Version 1.1.1 is packed as
    // 0x0111, one hex digit for each part.
    EXPECT_EQ(b.cameras()[0]->state().versions.at(2), 0x0111);
    // It refuses the first rename, keeping its name, and takes the next one.
    auto dev = hid->openPath(hid->enumerate(0x328F, 0x0116).at(0).path);
    ASSERT_NE(dev, nullptr);
    const auto rename = [&](const std::string& name) {
        // Bytes 5 and 7 hold the payload length, which is the name plus its own length byte, and
        // byte 8 holds the name's length. "Desk" gives 5, 5 and 4. The nine bytes in front leave
        // room for 23 characters in the 32-byte report.
        Bytes q{9, 1, 0, 0x0F, 0, uint8_t(name.size() + 1), 0, uint8_t(name.size() + 1), uint8_t(name.size())};
        q.insert(q.end(), name.begin(), name.end());
        q.resize(32, 0);
        EXPECT_EQ(dev->write(q.data(), q.size()), 32);
        Bytes r(32);
        EXPECT_GT(dev->read(r.data(), r.size()), 0);
        // The reply's payload is one byte long, the status in byte 8: 0x21 for a refused name and
        // 0x20 for one that was taken.
        EXPECT_EQ(r[7], 1);
        return r[8];
    };
    // A copy of the name, since the camera's state changes with the renames that follow.
    const std::string before = b.cameras()[0]->state().alias;
    EXPECT_EQ(rename("Desk"), 0x21);
    EXPECT_EQ(b.cameras()[0]->state().alias, before);
    EXPECT_EQ(rename("Desk"), 0x20);
    EXPECT_EQ(b.cameras()[0]->state().alias, "Desk");
    // A further rename is taken as well, so the refusal was used up by the first request and does
    // not come back.
    EXPECT_EQ(rename("Desk 2"), 0x20);
    // Without the field the model's version stays; a bad one is refused.
    ScenarioBackends plain(shipped());
    auto plainHid = made<vn::os::hid::HidBackend>(plain);
    ASSERT_EQ(plain.cameras().size(), 1u);
    // Compared with the model's own value and not with a number, so the test still holds if the
    // model's default version changes.
    EXPECT_EQ(plain.cameras()[0]->state().versions.at(2), simModelPtzV2().versions.at(2));
    EXPECT_EQ(plain.cameras()[0]->state().aliasRefusals, 0);
    Scenario bad;
    // 0x10000 is 65536, one more than the 16-bit version word can hold.
    EXPECT_FALSE(parseScenario(R"({"version": 1, "devices": [{"vendorId": 1, "productId": 2,
        "hid": {"model": "gimbal-v2", "aiVersion": "0x10000"}}]})",
                               &bad, &error));
    EXPECT_NE(error.find("aiVersion"), std::string::npos) << error;
}

// A webcam with a product id of a light model carries that model's fill light.
TEST(SimScenario, ShipsTheFillLightCamera)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("fill-light-camera", &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].productId, 0x0129);
    ScenarioBackends b(s);
    auto hid = made<vn::os::hid::HidBackend>(b);
    ASSERT_EQ(b.cameras().size(), 1u);
    // A reference into the camera that b keeps, so b has to outlive its use.
    const SimCameraState& light = b.cameras()[0]->state();
    // The fill light is chosen by the product id: the light model equals the id of the device,
    // 0x0129. A camera without such a light has 0 here, as the second half of the test shows.
    EXPECT_EQ(light.lightModel, 0x0129);
    EXPECT_EQ(light.favourites.size(), 2u);
    // Another webcam keeps the plain webcam's lights.
    ScenarioBackends plain(shipped());
    auto plainHid = made<vn::os::hid::HidBackend>(plain);
    for (const auto& camera : plain.cameras())
        EXPECT_EQ(camera->state().lightModel, 0);
}

// Motors off (all of them, 0 included) and the light's adjust state, on request only.
TEST(SimScenario, MotorsOffAndLightAdjustState)
{
    Scenario s;
    std::string error;
    // The second and third cameras are the same model and differ in adjustAllowed alone, so the
    // last checks show what the key changes and what stays when it is left out.
    ASSERT_TRUE(parseScenario(R"({"version": 1, "devices": [
        {"vendorId": "0x328F", "productId": "0x0116", "serial": "A", "hid": {"model": "gimbal-v2", "motorsOff": true}},
        {"vendorId": "0x328F", "productId": "0x0129", "serial": "B", "hid": {"model": "webcam-v2", "adjustAllowed": 1}},
        {"vendorId": "0x328F", "productId": "0x0129", "serial": "C", "hid": {"model": "webcam-v2"}}]})",
                              &s, &error))
        << error;
    ScenarioBackends b(s);
    auto hid = made<vn::os::hid::HidBackend>(b);
    ASSERT_EQ(b.cameras().size(), 3u);
    const SimCameraState gimbal = b.cameras()[0]->state();
    // The entry's presence is checked before at() is used, so a missing motor fails with its
    // number and not with an exception.
    for (uint8_t motor : {0, 1, 2, 3}) {
        ASSERT_TRUE(gimbal.motorEnable.count(motor)) << int(motor);
        EXPECT_FALSE(gimbal.motorEnable.at(motor)) << int(motor);
    }
    EXPECT_EQ(b.cameras()[1]->state().adjustAllowed, 1);
    EXPECT_EQ(b.cameras()[2]->state().adjustAllowed, 0);
    // Without motorsOff the motors stay on; motor 1 of the plain webcam stands for that.
    EXPECT_TRUE(b.cameras()[2]->state().motorEnable.at(1));
}

// The device's own version word (sub-device 0) and the sub-chip boot loaders it relays, on
// request; the rest stays the model's.
TEST(SimScenario, TheDeviceVersionWordAndSubChips)
{
    Scenario s;
    std::string error;
    // Three cameras of one model: A sets its version and both chips, B just the motor chip, and C
    // none of them. B and C show that a key left out changes nothing.
    ASSERT_TRUE(parseScenario(R"({"version": 1, "devices": [
        {"vendorId": "0x328F", "productId": "0x0116", "serial": "A",
         "hid": {"model": "gimbal-v2", "version": "0x0101", "audioChip": "csk", "motorChip": "at32"}},
        {"vendorId": "0x328F", "productId": "0x0116", "serial": "B", "hid": {"model": "gimbal-v2", "motorChip": "cw32"}},
        {"vendorId": "0x328F", "productId": "0x0116", "serial": "C", "hid": {"model": "gimbal-v2"}}]})",
                              &s, &error))
        << error;
    ScenarioBackends b(s);
    auto hid = made<vn::os::hid::HidBackend>(b);
    ASSERT_EQ(b.cameras().size(), 3u);
    const SimCameraState model = simModelPtzV2();
    EXPECT_EQ(b.cameras()[0]->state().versions.at(0), 0x0101);
    // The key sets entry 0 of the version words and must leave the others as they are in the
    // model, here entry 1.
    EXPECT_EQ(b.cameras()[0]->state().versions.at(1), model.versions.at(1));
    EXPECT_EQ(b.cameras()[2]->state().versions.at(0), model.versions.at(0));
    // A chip without a boot loader gives an empty string, so one comparison checks both whether
    // there is a loader and which kind it is. Chip 2 is the audio chip and chip 3 the motor chip.
    const auto loader = [&](size_t camera, uint8_t chip) {
        const auto l = b.cameras()[camera]->bootLoader(chip);
        return l ? std::string(l->name()) : std::string();
    };
    // The names are taken from the loaders themselves, so the test does not repeat their texts.
    const auto csk = SimCskLoader().name(), at32 = SimAt32Loader().name(), cw32 = SimCw32Loader().name();
    EXPECT_EQ(loader(0, 2), csk);
    EXPECT_EQ(loader(0, 3), at32);
    EXPECT_EQ(loader(1, 2), "");
    EXPECT_EQ(loader(1, 3), cw32);
    EXPECT_EQ(loader(2, 2), "");
    EXPECT_EQ(loader(2, 3), "");
    // A negative version, and the two chip kinds swapped: at32 is a motor chip and csk an audio
    // chip, so each is refused under the other's key.
    const struct {
        const char* hid;
        const char* key;
    } bad[] = {{R"("version": -1)", "hid.version"},
               {R"("audioChip": "at32")", "hid.audioChip"},
               {R"("motorChip": "csk")", "hid.motorChip"}};
    for (const auto& k : bad) {
        Scenario refused;
        EXPECT_FALSE(parseScenario(QStringLiteral(R"({"version": 1, "devices": [{"vendorId": 1, "productId": 2,
            "hid": {"model": "gimbal-v2", %1}}]})")
                                       .arg(QLatin1String(k.hid))
                                       .toUtf8(),
                                   &refused, &error))
            << k.hid;
        EXPECT_NE(error.find(k.key), std::string::npos) << error;
    }
}

// A plain name is looked up among the shipped scenarios, while text with a slash is taken as a
// path. The two ways fail with different messages, and both are checked here.
TEST(SimScenario, NamesAndFiles)
{
    Scenario s;
    std::string error;
    // An unknown name, wrong capitals, a space and a leading dash all end in the same message, so
    // a mistyped name shows the user which ones exist.
    for (const char* name : {"no-such-scenario", "Gimbal-Camera", "gimbal camera", "-x"}) {
        EXPECT_FALSE(loadScenario(name, &s, &error)) << name;
        EXPECT_NE(
            error.find(
                "no shipped scenario of that name (shipped: colour-grading, device-extras, device-page, "
                "fill-light-camera, gimbal-camera, image-parameters, lip-sync-camera, ptz-tracking-camera, two-cameras)"),
            std::string::npos)
            << error;
    }
    // Anything with a slash is a file; a missing file, a folder and a pipe are refused.
    QTemporaryDir dir;
    // Having a slash, this is looked for on disk and does not fall back to the shipped scenario of
    // a similar name.
    EXPECT_FALSE(loadScenario("../gimbal-camera", &s, &error));
    EXPECT_EQ(error, "no such file");
    EXPECT_FALSE(loadScenario(dir.path().toStdString(), &s, &error));
    EXPECT_EQ(error, "not a regular file");
    const QString fifo = dir.filePath(QStringLiteral("pipe.json"));
    // Opening a pipe for reading waits until someone writes to it, and here nobody does. The
    // loader has to look at the kind of file first, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(loadScenario(fifo.toStdString(), &s, &error));
    EXPECT_EQ(error, "not a regular file");

    const QString path = dir.filePath(QStringLiteral("mine.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty device list is valid, unlike a missing one, which
    // RefusesWhatIsNotAVersionOneScenario expects to fail.
    f.write(R"({"version": 1, "devices": []})");
    f.close();
    ASSERT_TRUE(loadScenario(path.toStdString(), &s, &error)) << error;
    EXPECT_EQ(s.name, path.toStdString());  // named after the file when it has no name
    EXPECT_TRUE(s.devices.empty());
}

// Goes through three settings of VN_SIMULATE in one process: a shipped scenario, a broken file and
// no variable. After each change restoreAll must run, or the backends chosen before would stay in
// use.
TEST(SimScenario, TheVariableSwitchesEveryAreaAtOnePoint)
{
    // Drops the backend of each area and then forgets the choice made from the variable. Both are
    // needed: the areas keep their own pointers, and the choice is remembered for all of them
    // together.
    auto restoreAll = [] {
        usb::setUsbBackend(nullptr);
        vn::os::hid::setHidBackend(nullptr);
        vn::os::audio::setAudioBackend(nullptr);
        vn::os::capture::setCaptureBackend(nullptr);
        vn::os::network::setWifiBackend(nullptr);
        vn::os::Backends::resetChoice();
    };
    vn::test::LogCapture log;
    qputenv("VN_SIMULATE", "gimbal-camera");
    restoreAll();
    // The first request for a backend makes the choice. The dynamic cast tells the simulated class
    // from the Linux one, giving null for the latter.
    auto bus = std::dynamic_pointer_cast<usb::SimUsbBackend>(usb::usbBackend());
    ASSERT_NE(bus, nullptr);
    std::vector<usb::UsbWalkEntry> walk;
    bus->walk(walk);
    EXPECT_EQ(walk.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<SimHidBackend>(vn::os::hid::hidBackend()), nullptr);
    // Ids of 0 match any device, so this counts all the simulated HID interfaces.
    EXPECT_EQ(vn::os::hid::hidBackend()->enumerate(0, 0).size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<SimAudioBackend>(vn::os::audio::audioBackend()), nullptr);
    EXPECT_EQ(vn::os::capture::captureBackend()->videoDevices().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<vn::os::network::SimWifiBackend>(vn::os::network::wifiBackend()), nullptr);
    // Several areas have asked for their backend by now, but the line may appear just once: the
    // scenario is loaded for all of them together.
    EXPECT_EQ(
        log.count(QStringLiteral("[Backends] simulated devices of scenario gimbal-camera (VN_SIMULATE=gimbal-camera)"),
                  QtInfoMsg),
        1);
    EXPECT_EQ(log.count(QStringLiteral("[sim] device 328f:0116 \"R4720\" serial VNSIM4720001 at 1-2")), 1);

    // A broken file: one critical line naming it, simulated backends without devices.
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"version": 1, "devices": [{"vendorId": 1}]})");
    f.close();
    // The name goes through the environment in the local 8-bit encoding, and its slash makes it a
    // file for the loader.
    qputenv("VN_SIMULATE", bad.toLocal8Bit());
    restoreAll();
    // Cleared so that the counts below belong to the broken file alone.
    log.clear();
    bus = std::dynamic_pointer_cast<usb::SimUsbBackend>(usb::usbBackend());
    ASSERT_NE(bus, nullptr);
    bus->walk(walk);
    // The vector still held the device of the first walk, so this also shows that a walk replaces
    // the earlier contents.
    EXPECT_TRUE(walk.empty());
    EXPECT_TRUE(vn::os::hid::hidBackend()->enumerate(0, 0).empty());
    EXPECT_TRUE(vn::os::audio::audioBackend()->devices().empty());
    EXPECT_TRUE(vn::os::capture::captureBackend()->videoDevices().empty());
    EXPECT_EQ(log.count(QStringLiteral("[Backends] scenario ") + bad +
                            QStringLiteral(" cannot be used: devices[0].productId"),
                        QtCriticalMsg),
              1)
        << log.messages().join('\n').toStdString();
    // Counted without regard to the level: beside the critical line there must be no second one
    // that claims simulated devices.
    EXPECT_EQ(log.count(QStringLiteral("[Backends]")), 1);

    // Without it, the Linux backends.
    qunsetenv("VN_SIMULATE");
    restoreAll();
    log.clear();
    // Two areas are enough here, one for a device backend and one for Wi-Fi. Asking for them also
    // makes the choice, which must not log anything when the variable is not set.
    EXPECT_EQ(std::dynamic_pointer_cast<usb::SimUsbBackend>(usb::usbBackend()), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<vn::os::network::SimWifiBackend>(vn::os::network::wifiBackend()), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("[Backends]")), 0);
    // Leaves no backend behind, so tests that run later in the same process start with a fresh
    // choice.
    restoreAll();
}

// The hotkeys' cameras: a PTZ gimbal camera whose commands are logged, then a webcam.
TEST(SimScenario, ShipsTwoCamerasTheFirstLogged)
{
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario("two-cameras", &s, &error)) << error;
    ASSERT_EQ(s.devices.size(), 2u);
    // The order of the devices matters: the gimbal camera has to come first and the webcam second.
    EXPECT_EQ(s.devices[0].productId, 0x0116);
    EXPECT_EQ(s.devices[0].hidModel, "gimbal-v2");
    EXPECT_TRUE(s.devices[0].hidLogCommands);
    EXPECT_EQ(s.devices[1].productId, 0x0151);
    // Logging is set for each device on its own and stays off for the webcam, so the commands in
    // the log can be told to be the first camera's.
    EXPECT_FALSE(s.devices[1].hidLogCommands);
}
