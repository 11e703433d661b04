/*
 * Checks how USB devices, microphones and capture indexes are found, and how plug events reach the
 * monitor, against simulated USB, audio and HID backends. The device set comes from two sources: a
 * walk of the bus that gives detailed records, and a plain device list that adds supported devices
 * the walk did not give. The list is used once initEnv() has succeeded. HID and microphone paths
 * are then filled into a record by separate calls. Many checks read the log, because skipped
 * devices leave no other trace.
 */
#include "UsbDeviceHelper.h"
#include "UsbDeviceMac.h"
#include "UsbTestLog.h"
#include "VnAudioPlatform.h"
#include "VnHidTransport.h"
#include "VnSimAudioBackend.h"
#include "VnSimHidDevice.h"
#include "VnSimUsbBackend.h"
#include "VnUsbPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using vn::os::usb::SimUsbBackend;
using vn::os::usb::UsbBusEntry;
using vn::os::usb::UsbWalkEntry;

namespace {

// A null serial means the device reports none, which differs from an empty one: hasSerial is then
// false. The session id is fixed at 77 for the record check.
UsbWalkEntry walkEntry(uint16_t vid, uint16_t pid, const char* serial, const char* product = "", uint32_t loc = 0,
                       const char* node = "")
{
    UsbWalkEntry e;
    e.vendorId = vid;
    e.productId = pid;
    e.hasSerial = serial != nullptr;
    e.serialNumber = serial ? serial : "";
    e.productName = product;
    e.sessionId = 77;
    e.locationId = loc;
    e.videoNode = node;
    return e;
}

// Supported-device table of the tests: kind per vid:pid (1 normal, 2 upgrade, 3 remote).
struct Table {
    std::map<std::pair<quint16, quint16>, int> kinds;
    // Both functions capture this, so the table must outlive them; kinds changed later are seen by
    // functions already handed out.
    UsbSupportedFn supported() const
    {
        return [this](quint16 v, quint16 p) { return kinds.count({v, p}) > 0; };
    }
    // Kinds 1 and 4 get full records. Other supported kinds give ids alone.
    UsbSupportedFn detailed() const
    {
        return [this](quint16 v, quint16 p) {
            auto it = kinds.find({v, p});
            return it != kinds.end() && (it->second == 1 || it->second == 4);
        };
    }
};

// Runs each test against its own three backends and puts the previous ones back. The log collector
// is a member, so it is in place before SetUp and still collects during TearDown.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousUsb_ = vn::os::usb::setUsbBackend(usb_);
        previousAudio_ = vn::os::audio::setAudioBackend(audio_);
        previousHid_ = vn::os::hid::setHidBackend(hid_);
    }
    void TearDown() override
    {
        // Must come before the backends are swapped back, since it shuts down the USB and HID
        // layers through the installed ones. It also runs after tests that never called initEnv()
        // or have already called deinitEnv().
        UsbDeviceHelper::deinitEnv();
        vn::os::usb::setUsbBackend(previousUsb_);
        vn::os::audio::setAudioBackend(previousAudio_);
        vn::os::hid::setHidBackend(previousHid_);
    }

    std::shared_ptr<SimUsbBackend> usb_ = std::make_shared<SimUsbBackend>();
    std::shared_ptr<vn::sim::SimAudioBackend> audio_ = std::make_shared<vn::sim::SimAudioBackend>();
    std::shared_ptr<vn::sim::SimHidBackend> hid_ = std::make_shared<vn::sim::SimHidBackend>();
    std::shared_ptr<vn::os::usb::UsbBackend> previousUsb_;
    std::shared_ptr<vn::os::audio::AudioBackend> previousAudio_;
    std::shared_ptr<vn::os::hid::HidBackend> previousHid_;
    UsbTestLog log_;
};

}  // namespace

TEST_F(Discovery, WalkBuildsRecordsByKind)
{
    Table t;
    t.kinds = {{{0x1A2B, 0x00C4}, 1}, {{0x1A2B, 0x0002}, 2}};
    auto bulkCam = walkEntry(0x1A2B, 0x00C4, "CAM1", "Cam_Pro_X", 0x123, "/dev/video2");
    // Set on the normal camera so that the flag can be seen to reach its record.
    bulkCam.videoBulkTransfer = true;
    usb_->plug(bulkCam);
    usb_->plug(walkEntry(0x1A2B, 0x0002, "BOOT", "Loader"));
    usb_->plug(walkEntry(0x0BDA, 0x1111, "OTHER", "Foreign_Cam"));
    usb_->plug(walkEntry(0x0BDA, 0x2222, nullptr, "NoSerial"));  // neither listed nor reported

    std::vector<std::pair<quint16, std::string>> reported;
    const auto set = enumUvcDevicesMac(t.supported(), t.detailed(), [&](quint16, quint16 pid, const std::string& p) {
        reported.push_back({pid, p});
    });
    ASSERT_EQ(set.size(), 2u);
    // The lookup succeeds without the product name, so a record is found by its ids and serial.
    auto cam = set.find(VnUsbDevice(0x1A2B, 0x00C4, "CAM1", "", ""));
    ASSERT_NE(cam, set.end());
    // Underscores in product names become hyphens, in records and in reported names alike.
    EXPECT_EQ(cam->product, "Cam-Pro-X");
    EXPECT_EQ(cam->uvcUniqueId, "0x1231a2b00c4");
    EXPECT_EQ(cam->uvcPath, "/dev/video2");
    EXPECT_EQ(cam->locationId, 0x123u);
    EXPECT_EQ(cam->sessionId, 77u);
    EXPECT_EQ(cam->manufacturer, "");
    EXPECT_TRUE(cam->isVideoBulkTransfer);
    // Kind 2 gives ids only.
    auto boot = set.find(VnUsbDevice(0x1A2B, 0x0002, "", "", ""));
    // Found under an empty serial although it was plugged as "BOOT": the walk drops serial and
    // product for this kind.
    ASSERT_NE(boot, set.end());
    EXPECT_EQ(boot->product, "");
    EXPECT_FALSE(boot->isVideoBulkTransfer);
    // An unsupported device with a serial goes to the report callback instead of the set.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::pair<quint16, std::string>{0x1111, "Foreign-Cam"}));

    // Empty report callback is allowed; missing supported/detailed give nothing.
    EXPECT_EQ(enumUvcDevicesMac(t.supported(), t.detailed(), {}).size(), 2u);
    EXPECT_TRUE(enumUvcDevicesMac({}, t.detailed(), {}).empty());
}

TEST(DiscoveryRules, UvcUniqueIdFormat)
{
    // The location is written in hex without padding, followed by two ids of four lowercase digits
    // each: 1, 0001 and 0002 give "0x100010002".
    EXPECT_EQ(UsbDiscoveryRules::makeUvcUniqueId(0x1, 0x1, 0x2), "0x100010002");
    EXPECT_EQ(UsbDiscoveryRules::makeUvcUniqueId(0x123, 0x1A2B, 0xC4), "0x1231a2b00c4");
    EXPECT_EQ(UsbDiscoveryRules::makeUvcUniqueId(0, 0xFFFF, 0), "0x0ffff0000");
    EXPECT_EQ(UsbDiscoveryRules::makeUvcUniqueId(0x14200000, 0x046d, 0x085e), "0x14200000046d085e");
}

TEST(DiscoveryRules, LocationIdFromSysfsPortPath)
{
    // The bus number fills the top byte and each port takes the next four bits: bus 1 with ports 2
    // and 3 gives 0x01, 2, 3 and then zeros.
    EXPECT_EQ(vn::os::usb::locationIdFromPortPath(1, "2.3"), 0x01230000u);
    EXPECT_EQ(vn::os::usb::locationIdFromPortPath(2, "4"), 0x02400000u);
    EXPECT_EQ(vn::os::usb::locationIdFromPortPath(3, ""), 0x03000000u);
    // Port 16 does not fit four bits, and below the bus byte there is room for six ports, so seven
    // are too many. Both cases give 0 rather than a cut-off id.
    EXPECT_EQ(vn::os::usb::locationIdFromPortPath(1, "16"), 0u);
    EXPECT_EQ(vn::os::usb::locationIdFromPortPath(1, "1.2.3.4.5.6.7"), 0u);
}

TEST_F(Discovery, DeviceSetMergesWalkWithTheDeviceList)
{
    Table t;
    t.kinds = {{{0x1A2B, 0x00C4}, 1}, {{0x1A2B, 0x0002}, 2}, {{0x1A2B, 0x0003}, 3}, {{0x1A2B, 0x0004}, 2}};
    usb_->plug(walkEntry(0x1A2B, 0x00C4, "CAM1", "Cam", 0x1));
    usb_->plug(walkEntry(0x1A2B, 0x0004, "UPG", "Upg"));  // kind 2 with a serial: already in the set
    // Fields are the descriptor result, vendor id and product id. The failed entry has the same
    // pair as the next one, which shows that a failure does not mark the pair as seen.
    usb_->setFakeBusList(std::vector<UsbBusEntry>{
        {0, 0x1A2B, 0x00C4},   // detailed: only from the walk
        {-1, 0x1A2B, 0x0002},  // descriptor failure: skipped
        {0, 0x1A2B, 0x0002},   // upgrade-mode device without serial: added
        {0, 0x1A2B, 0x0002},   // same pair again: once
        {0, 0x1A2B, 0x0003},   // remote receiver: added
        {0, 0x1A2B, 0x0004},   // pair already in the set: skipped
        {0, 0x9999, 0x0001},   // unsupported: skipped
    });
    ASSERT_TRUE(UsbDeviceHelper::initEnv());
    const auto set = UsbDeviceHelper::getUsbDeviceSet(t.supported(), t.detailed(), {});
    std::set<std::pair<quint16, std::string>> got;
    for (const auto& d : set)
        got.insert({d.productId, d.serialNumber});
    // Product 0x0004 appears with an empty serial, since the walk gives ids alone for kind 2. Its
    // list entry therefore adds no second record.
    EXPECT_EQ(got, (std::set<std::pair<quint16, std::string>>{{0x00C4, "CAM1"}, {0x0002, ""}, {0x0003, ""}, {0x0004, ""}}));
    // The length counts the raw list, including failed, repeated and unsupported entries.
    EXPECT_TRUE(log_.contains("enum device length:7"));
    EXPECT_EQ(log_.count("获取设备描述符失败:-1"), 1);
    EXPECT_EQ(log_.count("enum device more:VnUsbDevice(index: 0, vendorId: 6699, productId: 2,"), 1);
    // Two records were added from the list, 0x0002 and 0x0003; the repeated pair logs nothing
    // more.
    EXPECT_EQ(log_.count("enum device more:"), 2);
}

TEST_F(Discovery, DeviceListFailureAndMissingLibraryKeepTheWalk)
{
    Table t;
    t.kinds = {{{0x1A2B, 0x00C4}, 1}, {{0x1A2B, 0x0003}, 3}};
    usb_->plug(walkEntry(0x1A2B, 0x00C4, "CAM1"));
    // The receiver is in the list but not in the walk, so the size of the set tells whether the
    // list was used: 1 without it, 2 with it.
    usb_->setFakeBusList(std::vector<UsbBusEntry>{{0, 0x1A2B, 0x0003}});
    // Not initialised: the walk alone.
    EXPECT_EQ(UsbDeviceHelper::getUsbDeviceSet(t.supported(), t.detailed(), {}).size(), 1u);
    ASSERT_TRUE(UsbDeviceHelper::initEnv());
    EXPECT_EQ(UsbDeviceHelper::getUsbDeviceSet(t.supported(), t.detailed(), {}).size(), 2u);
    // libusb's code -1 is LIBUSB_ERROR_IO, the name expected in the log. The error costs the
    // list's devices, while the camera from the walk remains.
    usb_->setListError(-1);
    EXPECT_EQ(UsbDeviceHelper::getUsbDeviceSet(t.supported(), t.detailed(), {}).size(), 1u);
    EXPECT_TRUE(log_.contains("Failed to get device list: LIBUSB_ERROR_IO"));
    UsbDeviceHelper::deinitEnv();
    EXPECT_EQ(usb_->exitCount(), 1);
    EXPECT_EQ(hid_->exitCount(), 1);
}

TEST_F(Discovery, InitFailureIsReported)
{
    usb_->setInitResult(-99);
    EXPECT_FALSE(UsbDeviceHelper::initEnv());
    EXPECT_TRUE(log_.contains("Failed to initialize libusb"));
    // The HID layer is not started once libusb has failed.
    EXPECT_EQ(hid_->initCount(), 0);
}

TEST_F(Discovery, HidPathIsTheFirstInterfaceWithTheSerial)
{
    hid_->addDevice("/dev/hidraw0", 0x1A2B, 0x00C4, L"OTHER", 0xFF00);
    hid_->addDevice("/dev/hidraw1", 0x1A2B, 0x00C4, L"CAM1", 0x0001);
    hid_->addDevice("/dev/hidraw2", 0x1A2B, 0x00C4, L"CAM1", 0xFF00);
    VnUsbDevice d(0x1A2B, 0x00C4, "CAM1", "", "");
    UsbDeviceHelper::applyHidPath(d);
    // The usage page plays no part here: hidraw1 comes before hidraw2 and wins although its page
    // is 0x0001.
    EXPECT_EQ(d.hidPath, "/dev/hidraw1");
    VnUsbDevice missing(0x1A2B, 0x00C5, "CAM1", "", "");
    UsbDeviceHelper::applyHidPath(missing);
    EXPECT_EQ(missing.hidPath, "");
    // Ids are logged in decimal, 0x00C5 as 197.
    EXPECT_TRUE(log_.contains("hid_enumerate empty, vid: 6699, pid: 197"));
    VnUsbDevice noMatch(0x1A2B, 0x00C4, "CAM9", "", "");
    // Interfaces exist for these ids but none has the serial. A path set beforehand must survive
    // that.
    noMatch.hidPath = "kept";
    UsbDeviceHelper::applyHidPath(noMatch);
    EXPECT_EQ(noMatch.hidPath, "kept");
}

TEST_F(Discovery, MicrophonesCarryTheirUsbIds)
{
    // The simulated backend builds the uid from the ids, serial and source name, as
    // "usb:1A2B:00C4:CAM1:" and the source.
    audio_->addUsbMic(11, "Cam Pro X Mic", 0x1A2B, 0x00C4, "CAM1", "alsa_input.usb-cam");
    audio_->addDevice({12, "Built-in Mic", "alsa_input.pci-0000_00_1f.3.analog-stereo", "", true});
    audio_->addDevice({13, "VANTREL Virtual Microphone 2", "vn.virtual", "", true});
    audio_->addDevice({14, "Monitor of Speakers", "alsa_output.pci.monitor", "", false});
    audio_->addDevice({15, "Four Parts", "usb:1A2B:00C4:CAM2", "usb:1A2B:00C4", true});  // 4 parts
    audio_->addDevice({16, "", "usb:1A2B:00C4:CAM3:src", "usb:1A2B:00C4", true});        // no name
    audio_->addDevice({17, "No Model", "usb:1A2B:00C4:CAM4:src", "", true});
    audio_->addDevice({18, "Short Model", "usb:1A2B:00C4:CAM5:src", "usb:1A2B", true});
    audio_->addDevice({19, "Bad Hex", "usb:1A2B:00C4:CAM6:src", "usb:1A2G:00C4", true});

    // The id list filters on the input flag alone, so 14 is the one left out; malformed and
    // virtual entries still appear.
    EXPECT_EQ(getAudioInputDeviceIDs(), (std::vector<quint32>{11, 12, 13, 15, 16, 17, 18, 19}));
    const auto mics = getMicDeviceSet();
    // Only 11 and 12 remain. For a uid starting with "usb:" the parts, name and model id must all
    // be well formed, and "1A2G" is no hex number. The built-in microphone has no such uid, so its
    // empty model id does no harm and its USB ids stay 0.
    ASSERT_EQ(mics.size(), 2u);
    auto usb = mics.find(VnMicDevice("Cam Pro X Mic", "11"));
    ASSERT_NE(usb, mics.end());
    EXPECT_EQ(usb->vendorId, 0x1A2B);
    EXPECT_EQ(usb->productId, 0x00C4);
    EXPECT_EQ(usb->serialNumber, "CAM1");
    EXPECT_EQ(usb->uid, "usb:1A2B:00C4:CAM1:alsa_input.usb-cam");
    EXPECT_EQ(vn::os::audio::sourceNameFromUid(usb->uid), "alsa_input.usb-cam");
    auto builtIn = mics.find(VnMicDevice("Built-in Mic", "12"));
    ASSERT_NE(builtIn, mics.end());
    EXPECT_EQ(builtIn->vendorId, 0);
    EXPECT_EQ(builtIn->serialNumber, "");

    // The capture-device rule accepts four parts where the list demands five.
    char out[kUsbTextBufferSize] = {};
    EXPECT_EQ(getUsbMicPath("Four Parts", 0x1A2B, 0x00C4, "CAM2", out), 0);
    EXPECT_STREQ(out, "usb:1A2B:00C4:CAM2");
    // Name, ids and serial must all agree: one wrong product id or another name gives -1.
    EXPECT_EQ(getUsbMicPath("Four Parts", 0x1A2B, 0x00C5, "CAM2", out), -1);
    EXPECT_EQ(getUsbMicPath("Other Name", 0x1A2B, 0x00C4, "CAM2", out), -1);

    // The last argument is the microphone's name, which must be there for the path lookup to
    // match.
    VnUsbDevice cam(0x1A2B, 0x00C4, "CAM1", "", "Cam Pro X Mic");
    UsbDeviceHelper::applyMicPath(cam);
    EXPECT_EQ(cam.micPath, "usb:1A2B:00C4:CAM1:alsa_input.usb-cam");
}

// Our own virtual devices are never microphones, whether the sound server shows them by
// their description or only by their device id.
TEST_F(Discovery, OwnVirtualDevicesAreNoMicrophones)
{
    audio_->addDevice({21, "VANTREL Virtual Audio", "vn.virtual.audio", "", true});
    audio_->addDevice({22, "VANTREL_VirtualAudio_next_UID", "VANTREL_VirtualAudio_next_UID.source", "", true});
    // The description looks harmless, so the device id has to give this one away.
    audio_->addDevice({23, "Loopback", "VANTREL_VirtualAudio_next_2_UID", "", true});
    audio_->addDevice({24, "VANTREL STUDIO Virtual Camera", "vn.vcam", "", true});
    audio_->addDevice({25, "Desk Mic", "alsa_input.pci-desk", "", true});
    const auto mics = getMicDeviceSet();
    ASSERT_EQ(mics.size(), 1u);
    EXPECT_EQ(mics.begin()->name, "Desk Mic");
}

TEST_F(Discovery, CaptureIndexLookups)
{
    // The lookups return a position in the device list, not the device id, so this entry has index
    // 0 although its id is 1.
    audio_->addDevice({1, "Built-in", "pci-src", "", true});
    audio_->addDevice({2, "Lower", "usb:1a2b:00ab:SN7:src", "usb:1a2b:00ab", true});  // lowercase model id
    audio_->addUsbMic(3, "Cam", 0x1A2B, 0x00AB, "SN7", "src");
    // Index 2 is the entry with id 3. Entry 2 has the same serial, but its model id is in
    // lowercase.
    EXPECT_EQ(getSystemAudioIndex("SN7", 0x1A2B, 0x00AB), 2);  // the lowercase one does not match
    EXPECT_EQ(getSystemAudioIndex("SN8", 0x1A2B, 0x00AB), -1);
    // Ids are compared as text of four uppercase hex digits, so 0xAB must appear as "00AB".
    EXPECT_TRUE(UsbDiscoveryRules::audioIndexMatches("x:SN:y", "m:00AB:1A2B", "SN", 0xAB, 0x1A2B));
    EXPECT_FALSE(UsbDiscoveryRules::audioIndexMatches("x:SN:y", "m:00ab:1a2b", "SN", 0xAB, 0x1A2B));
    EXPECT_EQ(getSystemAudioIndexWithUid("pci-src"), 0);
    EXPECT_EQ(getSystemAudioIndexWithUid("nope"), -1);

    // The camera on video4 is plugged first but gets index 1, behind video0: the index does not
    // follow the order of plugging.
    usb_->plug(walkEntry(0x1A2B, 0x00C4, "A", "", 0x1, "/dev/video4"));
    usb_->plug(walkEntry(0x1A2B, 0x00C5, "B", "", 0x2, "/dev/video0"));
    // This id joins the first camera's location with the second one's product id, so it belongs to
    // neither.
    EXPECT_EQ(getSystemVideoIndex("0x11a2b00c5"), -1);
    EXPECT_EQ(getSystemVideoIndex("0x21a2b00c5"), 0);
    EXPECT_EQ(getSystemVideoIndex("0x11a2b00c4"), 1);
}

TEST_F(Discovery, PlugAndUnplugFireTheCallbacksOnceEach)
{
    usb_->plug(walkEntry(0x1A2B, 0x00C4, "A"));
    usb_->plug(walkEntry(0x1A2B, 0x00C5, "B"));
    // Declared outside the inner block, like the vector, because the callback refers to both until
    // the monitor is gone.
    std::mutex m;
    std::vector<bool> calls;
    {
        UsbDeviceMacMonitor monitor([&](bool inserted) {
            std::lock_guard<std::mutex> lock(m);
            calls.push_back(inserted);
        });
        monitor.startMonitoring();
        EXPECT_EQ(log_.count("Usb Device added"), 2);
        // Two devices were already there and both are logged, yet starting calls back just once
        // with true and once with false.
        EXPECT_EQ(calls, (std::vector<bool>{true, false}));
        calls.clear();

        usb_->plug(walkEntry(0x1A2B, 0x00C6, "C"));
        // The list is checked right after plug(), so this relies on the simulated bus calling back
        // before plug() returns.
        EXPECT_EQ(calls, (std::vector<bool>{true}));
        EXPECT_TRUE(usb_->unplug(0x1A2B, 0x00C6, "C"));
        EXPECT_EQ(calls, (std::vector<bool>{true, false}));
        EXPECT_EQ(log_.count("Usb Device removed"), 1);

        calls.clear();
        audio_->addUsbMic(5, "Mic", 1, 2, "S", "src");
        // A change of the audio devices is passed on through the same callback, as an insertion.
        EXPECT_EQ(calls, (std::vector<bool>{true}));
        EXPECT_TRUE(log_.contains("Audio devices changed"));
        EXPECT_TRUE(usb_->hotplugActive());
        EXPECT_EQ(audio_->listenerCount(), 1);
    }
    // Gone with the monitor.
    EXPECT_FALSE(usb_->hotplugActive());
    EXPECT_EQ(audio_->listenerCount(), 0);
    calls.clear();
    // A plug after the monitor's end must not reach the callback.
    usb_->plug(walkEntry(0x1A2B, 0x00C7, "D"));
    EXPECT_TRUE(calls.empty());
}
