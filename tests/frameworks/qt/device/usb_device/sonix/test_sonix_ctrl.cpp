// Sonix camera control against a fake chip library: wrappers, enumeration, the
// register and flash map, locks with read-back, versions from the chip and from the
// USB revision.
#include "FakeSonixChip.h"
#include "SonixCameraCtrlAbstract.h"
#include "SonixCameraCtrlFactory.h"
#include "SonixCameraCtrlMac.h"
#include "SonixLib.h"
#include "UsbTestLog.h"
#include "VnSimUsbBackend.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The common class with its error texts recorded.
class RecordingCtrl : public SonixCameraCtrlAbstract {
public:
    using SonixCameraCtrlAbstract::SonixCameraCtrlAbstract;
    // Collects the texts in call order. Tests compare the whole vector, so an extra or missing
    // report fails them too.
    void printErrorCode(std::string what) override { errors.push_back(what); }
    std::vector<std::string> errors;
};

// Starts each test with one installed camera at location 0x01200000 that has the default ids, no
// registers set and an erased flash.
class SonixTest : public ::testing::Test {
protected:
    SonixTest()
    {
        FakeSonixChip::Camera cam;
        cam.locationId = 0x01200000;
        chip_.add(cam);
        chip_.install();
    }
    // Builds a new control object on camera 0 with an empty error list; registers and flash stay
    // in chip_ and carry over between objects.
    RecordingCtrl ctrl(bool upgradeMode = false) { return RecordingCtrl(chip_.record(0), upgradeMode); }

    FakeSonixChip chip_;
    UsbTestLog log_;
};

}  // namespace

// With no table each wrapper has to return false and log one fixed text, rather than call through
// an empty entry.
TEST(SonixLibWrappers, WithoutALibraryEveryWrapperFailsWithItsLine)
{
    vnSetChipLibTable(nullptr);
    UsbTestLog log;
    scDevice_t d;
    uint8_t buf[16] = {};
    // The names are the wrappers' log texts, which differ in places from the names setFailure()
    // takes, such as "block erase SF" against "BlockEraseSF".
    const std::vector<std::pair<std::string, std::function<bool()>>> calls = {
        {"restart", [&] { return SonixLib::restart(&d); }},
        {"GetDevDescriptor",
         [&] { return SonixLib::getDevDescriptor(&d, SC_PARAM_SERIAL_NUMBER, buf, 16, nullptr, 0); }},
        {"GetVersion", [&] { return SonixLib::getVersion(&d, buf, 16, nullptr); }},
        {"AsicRegisterRead", [&] { return SonixLib::asicRegisterRead(&d, 0x166D, buf, 1); }},
        {"AsicRegisterWrite", [&] { return SonixLib::asicRegisterWrite(&d, 0x166D, buf, 1); }},
        {"ReadFromSF", [&] { return SonixLib::readFromSF(&d, 0, buf, 4); }},
        {"WriteToSF", [&] { return SonixLib::writeToSF(&d, 0, buf, 4); }},
        {"SetStatusRegBitWP", [&] { return SonixLib::setStatusRegBitWP(&d, 0x1C); }},
        {"SetWriteProtectedSF", [&] { return SonixLib::setWriteProtectedSF(&d, true); }},
        {"block erase SF", [&] { return SonixLib::blockEraseSF(&d, 0, 0xD8); }},
        {"burnerFW", [&] { return SonixLib::burnerFW(&d, buf, 16, nullptr, nullptr, nullptr, true); }},
    };
    for (const auto& [name, call] : calls) {
        // Cleared for each call so that the line found below belongs to this wrapper.
        log.clear();
        EXPECT_FALSE(call()) << name;
        const auto line = log.first("Error occurred when ");
        EXPECT_EQ(line.text, "Error occurred when " + name);
        EXPECT_EQ(line.level, LOG_LEVEL_ERROR);
    }
    std::unordered_map<std::string, VnScDevice_t> devices;
    // Enumeration reports the missing library as -1, while init and unInit succeed without one.
    EXPECT_EQ(SonixLib::enumDevices(devices), -1);
    EXPECT_TRUE(SonixLib::init());
    EXPECT_TRUE(SonixLib::unInit());
}

// A throw from the library must not leave the wrapper. It is logged as an exception, which keeps
// it apart from a plain false.
TEST_F(SonixTest, LibraryExceptionsBecomeFalseWithTheirLine)
{
    chip_.setFailure("ReadFromSF", FakeSonixChip::Fail::Throw);
    chip_.setFailure("EnumCameras", FakeSonixChip::Fail::Throw);
    scDevice_t d = chip_.record(0);
    uint8_t buf[4];
    EXPECT_FALSE(SonixLib::readFromSF(&d, 0x40040, buf, 4));
    EXPECT_EQ(log_.first("occurred").text, "Exception occurred when ReadFromSF");
    // The exception line replaces the error line; the two are not both written.
    EXPECT_EQ(log_.count("Error occurred"), 0);
    std::unordered_map<std::string, VnScDevice_t> devices;
    EXPECT_EQ(SonixLib::enumDevices(devices), -1);
}

// The caller gives just the first value, 0x1C; the other four arguments and the erase opcode are
// filled in below the control class.
TEST_F(SonixTest, StatusRegisterProtectionPassesTheFlashOpcodes)
{
    auto c = ctrl();
    ASSERT_EQ(c.setStatusRegBitWP(0x1C), 0);
    EXPECT_EQ(chip_.lastStatusRegArgs(), (std::vector<uint8_t>{0x1C, 0x05, 0x01, 0x06, 3}));
    ASSERT_EQ(c.blockEraseSF(0x40010), 0);
    // The address reaches the library unrounded; the fake does the rounding to the block.
    EXPECT_EQ(chip_.lastEraseArgs(), (std::vector<uint32_t>{0x40010, 0xD8}));
    chip_.setFailure("BlockEraseSF", FakeSonixChip::Fail::False);
    // 262144 is 0x40000; the error text prints the address in decimal.
    EXPECT_EQ(c.blockEraseSF(262144), -1);
    EXPECT_EQ(c.errors, std::vector<std::string>{"blockEraseSF addr=262144"});
    // The erase is still set to fail here, and the factory reset answers -1.
    EXPECT_EQ(c.setFactoryReset(), -1);
}

// The camera without a handle sits between the two good ones, so the test also shows that skipping
// it does not end the listing.
TEST(SonixLibEnum, ListsCamerasWithHandlesKeyedByLocation)
{
    FakeSonixChip chip;
    FakeSonixChip::Camera a, b, none;
    a.locationId = 0x01200000;
    a.name = "Cam A";
    b.locationId = 0x01300000;
    b.vendorId = 0x328F;
    b.productId = 0x0151;
    none.locationId = 0x01400000;
    none.withHandle = false;
    chip.add(a);
    chip.add(none);
    chip.add(b);
    chip.install();
    UsbTestLog log;
    std::unordered_map<std::string, VnScDevice_t> devices;
    devices["7"] = VnScDevice_t{};  // kept: the map is not cleared
    ASSERT_EQ(SonixLib::enumDevices(devices), 0);
    // The entry "7" from before plus the two cameras with a handle.
    ASSERT_EQ(devices.size(), 3u);
    // The key is the location in decimal, so 0x01200000 is found under "18874368".
    const auto& ea = devices.at(std::to_string(0x01200000));
    EXPECT_EQ(ea.name, "Cam A");
    EXPECT_EQ(ea.vendorId, 0x0C45);
    EXPECT_EQ(ea.chipId, 0x2231);
    EXPECT_EQ(ea.locationId, 0x01200000u);
    EXPECT_NE(ea.handle, nullptr);
    EXPECT_EQ(devices.at(std::to_string(0x01300000)).productId, 0x0151);
    EXPECT_EQ(devices.count(std::to_string(0x01400000)), 0u);
    EXPECT_EQ(log.count("Camera null when enumDevices"), 1);
    EXPECT_EQ(log.first("Camera null").level, LOG_LEVEL_WARNING);

    // Installing a second fake replaces the first one's table. It has no cameras, so the library
    // call returns false and enumeration gives -1.
    FakeSonixChip empty;
    empty.install();
    std::unordered_map<std::string, VnScDevice_t> none2;
    EXPECT_EQ(SonixLib::enumDevices(none2), -1);
}

// Each case sets the lock register, changes one lock and compares the whole byte, so a change to a
// neighbouring bit shows up. The cases use bit 0x01 for exposure, 0x02 for focus and 0x04 for
// white balance.
TEST_F(SonixTest, LockBitsChangeOnlyTheirBitAndAreReadBack)
{
    struct Case {
        const char* what;
        uint8_t before;
        std::function<int(SonixCameraCtrl&)> set;
        uint8_t after;
    };
    // Clearing white balance in 0x07 leaves 0x03, and setting focus in 0x80 keeps the high bit and
    // gives 0x82. The last case clears a bit that is already clear and must still succeed.
    const std::vector<Case> cases = {
        {"exposure on", 0x04, [](SonixCameraCtrl& c) { return c.setExposureLock(true); }, 0x05},
        {"white balance off", 0x07, [](SonixCameraCtrl& c) { return c.setWhiteBalanceLock(false); }, 0x03},
        {"focus on", 0x80, [](SonixCameraCtrl& c) { return c.setFocusLock(true); }, 0x82},
        {"focus off when off", 0x01, [](SonixCameraCtrl& c) { return c.setFocusLock(false); }, 0x01},
    };
    for (const auto& k : cases) {
        chip_.camera(0).registers[0x166D] = k.before;
        auto c = ctrl();
        EXPECT_EQ(k.set(c), 0) << k.what;
        EXPECT_EQ(chip_.reg(0, 0x166D), k.after) << k.what;
    }
    // Drops the lines of the cases above, so that first() finds those of the next call.
    log_.clear();
    chip_.camera(0).registers[0x166D] = 0x04;
    auto c = ctrl();
    ASSERT_EQ(c.setExposureLock(true), 0);
    EXPECT_EQ(log_.first("read current").text, "setLockBit: read current regVal=0x4, bitMask=0x1, lock=true");
    EXPECT_EQ(log_.first("read current").level, LOG_LEVEL_INFO);
    // 0x04 with mask 0x01 set gives 0x05, which the read-back has to match.
    EXPECT_EQ(log_.first("verify regVal").text, "setLockBit: verify regVal=0x5, expected=0x5");

    // 0x05 has both neighbouring bits set but not 0x02, so a test for a nonzero register would
    // wrongly call it locked.
    const std::vector<std::pair<uint8_t, bool>> focus = {{0x02, true}, {0x05, false}, {0xFF, true}};
    for (const auto& [reg, expected] : focus) {
        chip_.camera(0).registers[0x166D] = reg;
        // Starts at the opposite of the expected answer, so a getter that leaves its output alone
        // fails.
        bool locked = !expected;
        ASSERT_EQ(c.getFocusLock(locked), 0);
        EXPECT_EQ(locked, expected) << int(reg);
    }
    // Both start at the wrong value for 0x04, in which the white balance bit is set and the
    // exposure bit is clear.
    bool wb = false, ex = true;
    chip_.camera(0).registers[0x166D] = 0x04;
    ASSERT_EQ(c.getWhiteBalanceLock(wb), 0);
    ASSERT_EQ(c.getExposureLock(ex), 0);
    EXPECT_TRUE(wb);
    EXPECT_FALSE(ex);
}

// Separates a lock that was written but did not hold, -2, from a failed library call, -1.
TEST_F(SonixTest, ALockThatDoesNotHoldGivesMinusTwoAndNamesBothValues)
{
    chip_.camera(0).registers[0x166D] = 0x04;
    // The first read gives the stored 0x04, the write stores 0x05, and the read-back is then
    // forced to 0x04, so verification sees a difference.
    chip_.camera(0).lockReadBack = 0x04;
    auto c = ctrl();
    EXPECT_EQ(c.setExposureLock(true), -2);
    const auto line = log_.first("verification failed");
    EXPECT_EQ(line.text, "setLockBit: verification failed! expected=0x5, got=0x4");
    EXPECT_EQ(line.level, LOG_LEVEL_ERROR);

    // Each failing step gives -1 with its own text.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"AsicRegisterRead", "asicRegisterRead LOCK_CTRL"},
        {"AsicRegisterWrite", "asicRegisterWrite LOCK_CTRL"},
    };
    for (const auto& [function, text] : steps) {
        // A new object for each step, so its error list holds the text of this step alone.
        auto d = ctrl();
        chip_.setFailure(function, FakeSonixChip::Fail::False);
        EXPECT_EQ(d.setFocusLock(true), -1);
        EXPECT_EQ(d.errors, std::vector<std::string>{text});
        // Cleared again so that the next step fails at its own function; with the read still
        // failing, the write would not be reached.
        chip_.setFailure(function, FakeSonixChip::Fail::None);
    }
}

// The serial number is a field of 12 bytes at 0x40000, and the real ids are four bytes at 0x40040.
TEST_F(SonixTest, SerialNumberAndRealIdsFromTheFlash)
{
    auto& flash = chip_.camera(0).flash;
    const std::string twelve = "ABCDEFGHIJKLMN";  // two bytes past the field
    // All 14 characters go into the flash, so the expected "ABCDEFGHIJKL" shows that reading stops
    // at the field's end without needing a NUL.
    std::copy(twelve.begin(), twelve.end(), flash.begin() + 0x40000);
    auto c = ctrl();
    std::string sn;
    ASSERT_EQ(c.getDeviceSn(sn), 0);
    EXPECT_EQ(sn, "ABCDEFGHIJKL");
    // A shorter serial number ends at its first zero byte, and the padding does not become part of
    // the string.
    const uint8_t three[12] = {'X', 'Y', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(three, three + 12, flash.begin() + 0x40000);
    ASSERT_EQ(c.getDeviceSn(sn), 0);
    EXPECT_EQ(sn, "XYZ");

    // Vendor first, then product, each with its low byte first: 0x8F, 0x32 reads as 0x328F and
    // 0x51, 0x01 as 0x0151.
    const uint8_t ids[4] = {0x8F, 0x32, 0x51, 0x01};
    std::copy(ids, ids + 4, flash.begin() + 0x40040);
    uint16_t vid = 0, pid = 0;
    ASSERT_EQ(c.getRealVidAndPid(vid, pid), 0);
    EXPECT_EQ(vid, 0x328F);
    EXPECT_EQ(pid, 0x0151);

    chip_.setFailure("ReadFromSF", FakeSonixChip::Fail::False);
    // Known values in the outputs show that a failed read leaves them untouched.
    sn = "kept";
    vid = pid = 7;
    EXPECT_EQ(c.getDeviceSn(sn), -1);
    EXPECT_EQ(c.getRealVidAndPid(vid, pid), -1);
    EXPECT_EQ(sn, "kept");
    EXPECT_EQ(vid, 7);
    EXPECT_EQ(c.errors, (std::vector<std::string>{"readFromSF for SN", "readFromSF for VID_PID"}));
}

// The whole lock value comes back as the raw byte 0x06, without a mask for a single lock.
TEST_F(SonixTest, PowerLineAndWholeLockRegisters)
{
    chip_.camera(0).registers[0x0233] = 2;
    chip_.camera(0).registers[0x166D] = 0x06;
    auto c = ctrl();
    uint8_t plf = 0, whole = 0;
    ASSERT_EQ(c.getDefaultPlf(plf), 0);
    ASSERT_EQ(c.getWholeLock(whole), 0);
    EXPECT_EQ(plf, 2);
    EXPECT_EQ(whole, 0x06);
    ASSERT_EQ(c.triggerDefaultPlfSave(), 0);
    // The save is triggered by writing 1 to 0x166E, the register right after the lock register.
    EXPECT_EQ(chip_.reg(0, 0x166E), 1);
}

// The last four characters of a short text become the version: one digit, one digit, then a number
// of two digits. "0215" gives 0.2.15, and "02151234" uses "1234" and gives 1.2.34.
TEST_F(SonixTest, VersionTextBecomesThreeNumbers)
{
    struct Case {
        std::string text;
        std::string version;
    };
    // "1205" gives 1.2.5 because the last pair is read as a number, which drops its leading zero.
    // Texts that are too short or have a letter among the characters used give 0.0.0.
    const std::vector<Case> cases = {
        {"0215", "0.2.15"},
        {"1205", "1.2.5"},
        {"02151234", "1.2.34"},
        {"A215", "0.0.0"},
        {"021", "0.0.0"},
        {"", "0.0.0"},
        {"0215abcd", "0.0.0"},              // the characters used are digits too
        {std::string(128, '7'), "7.7.77"},  // fills the buffer: no NUL
    };
    for (const auto& k : cases) {
        chip_.camera(0).version.assign(k.text.begin(), k.text.end());
        auto c = ctrl();
        std::string v = "x";
        // A text that cannot be read still returns 0; the caller sees the failure as version
        // 0.0.0.
        EXPECT_EQ(c.getDeviceVer(v), 0) << k.text;
        EXPECT_EQ(v, k.version) << k.text;
        // 0.0.0 comes with exactly one error text, a readable version with none.
        EXPECT_EQ(c.errors.size(), k.version == "0.0.0" ? 1u : 0u) << k.text;
    }
    chip_.camera(0).version = {'0', '2', '1', '5'};
    // A failed library call ends in the same 0.0.0 and return value 0, but with its own error
    // text.
    chip_.setFailure("GetVersion", FakeSonixChip::Fail::False);
    auto c = ctrl();
    std::string v;
    EXPECT_EQ(c.getDeviceVer(v), 0);
    EXPECT_EQ(v, "0.0.0");
    EXPECT_EQ(c.errors, std::vector<std::string>{"getVersion"});
}

// In upgrade mode both getters succeed with fixed answers, 0.0.0 and an empty code, although the
// camera here could supply real ones.
TEST_F(SonixTest, PcbaCodeAndUpgradeModeAnswersWithoutTheChip)
{
    const std::string code = "PCBA-2231-07";
    chip_.camera(0).descriptor.assign(code.begin(), code.end());
    chip_.camera(0).version = {'0', '2', '1', '5'};
    auto c = ctrl();
    std::string pcba;
    ASSERT_EQ(c.getPcbaCode(pcba), 0);
    EXPECT_EQ(pcba, code);

    // The counter goes up for each call that finds a camera, so an equal count afterwards shows
    // that none did.
    const int before = chip_.calls();
    auto up = ctrl(true);
    std::string v = "x", p = "x";
    EXPECT_EQ(up.getDeviceVer(v), 0);
    EXPECT_EQ(up.getPcbaCode(p), 0);
    EXPECT_EQ(v, "0.0.0");
    EXPECT_EQ(p, "");
    EXPECT_EQ(chip_.calls(), before);
}

TEST(SonixUsbRevision, FormatsBcdDigits)
{
    const std::vector<std::pair<uint16_t, const char*>> ok = {{0x0102, "1.0.2"},   {0x0012, "0.1.2"},
                                                              {0x1234, "1.2.3.4"}, {0x1000, "1.0.0.0"},
                                                              {0x0000, "0.0.0"},   {0x9999, "9.9.9.9"}};
    for (const auto& [bcd, text] : ok) {
        std::string out;
        EXPECT_TRUE(SonixCameraCtrlAbstract::formatUsbRevision(bcd, out)) << bcd;
        EXPECT_EQ(out, text) << bcd;
    }
    // Each value has at least one hex digit above 9. The call returns false and empties the output
    // instead of keeping the old text.
    for (uint16_t bad : {0x0A00, 0xA000, 0x000F, 0x9FFF, 0xFFFF}) {
        std::string out = "x";
        EXPECT_FALSE(SonixCameraCtrlAbstract::formatUsbRevision(bad, out)) << bad;
        EXPECT_EQ(out, "");
    }
}

namespace {

// Runs a simulated USB bus next to the fake chip, so a test can tell from the version text which
// of the two was asked.
class UsbRevisionTest : public ::testing::Test {
protected:
    // Swaps the simulated backend in and keeps the one that was set before, which the destructor
    // puts back for later tests.
    UsbRevisionTest() : previous_(vn::os::usb::setUsbBackend(usb_))
    {
        FakeSonixChip::Camera cam;
        cam.vendorId = 0x328F;
        cam.productId = 0x0151;
        cam.locationId = 0x01200000;
        // The chip's own version reads 0.3.1, unlike any revision plugged in below, so the source
        // of an answer is visible.
        cam.version = {'0', '3', '0', '1'};
        chip_.add(cam);
        chip_.install();
    }
    ~UsbRevisionTest() override { vn::os::usb::setUsbBackend(previous_); }
    // Puts a device on the simulated bus. Without a bcd value the entry is marked as having none,
    // and the 0 stored there is just a filler.
    void plug(uint16_t vid, uint16_t pid, uint32_t location, std::optional<uint16_t> bcd)
    {
        vn::os::usb::UsbWalkEntry e;
        e.vendorId = vid;
        e.productId = pid;
        e.locationId = location;
        e.hasBcdDevice = bcd.has_value();
        e.bcdDevice = bcd.value_or(0);
        usb_->plug(e);
    }
    // The handle is camera 0's whatever the location, so a version read from the chip is 0.3.1 for
    // every device built here.
    VnScDevice_t device(uint16_t pid, uint32_t location) const
    {
        VnScDevice_t d;
        d.vendorId = 0x328F;
        d.productId = pid;
        d.locationId = location;
        d.handle = chip_.record(0).cameraHandle;
        return d;
    }

    // Declared before previous_ because members are initialised in this order, and the initialiser
    // of previous_ passes usb_ on.
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb_ = std::make_shared<vn::os::usb::SimUsbBackend>();
    std::shared_ptr<vn::os::usb::UsbBackend> previous_;
    FakeSonixChip chip_;
    UsbTestLog log_;
};

}  // namespace

TEST_F(UsbRevisionTest, FamilyVersionIsTheUsbRevision)
{
    // An unrelated device at another location comes first, so taking the first entry of the bus
    // would give the wrong version.
    plug(0x1D6B, 0x0002, 0x01000000, 0x0515);
    plug(0x328F, 0x0151, 0x01200000, 0x0102);
    auto ctrl = SonixCameraCtrlFactory::createOne(device(0x0151, 0x01200000), false);
    std::string v;
    ASSERT_EQ(ctrl->getDeviceVer(v), 0);
    EXPECT_EQ(v, "1.0.2");
    // The raw value is logged in decimal: 0x0102 is 258.
    EXPECT_EQ(log_.first("P220").text, "P220 USB revision: raw:258, version:1.0.2");
    EXPECT_EQ(log_.first("P220").level, LOG_LEVEL_INFO);
}

// For this model a missing or bad USB revision is an error. The version is emptied, -1 is returned
// and the chip's 0.3.1 is not used instead.
TEST_F(UsbRevisionTest, FamilyFailuresAreMinusOneWithTheirWarning)
{
    struct Case {
        const char* what;
        uint16_t walkPid;
        std::optional<uint16_t> bcd;
        uint32_t location;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"not BCD", 0x0151, 0x0A00, 0x01200000, "P220 USB revision: read bcdDevice failed or invalid BCD revision"},
        {"no bcdDevice", 0x0151, std::nullopt, 0x01200000,
         "P220 USB revision: read bcdDevice failed or invalid BCD revision"},
        {"other device there", 0x0160, 0x0102, 0x01200000,
         "P220 USB revision: read bcdDevice failed or invalid BCD revision"},
        {"nothing at the place", 0x0151, 0x0102, 0x01300000, "P220 USB revision: USB device not found by locationID"},
        {"no location", 0x0151, 0x0102, 0, "P220 USB revision: missing locationID"},
    };
    for (const auto& k : cases) {
        usb_->clear();
        log_.clear();
        // For the case with nothing at the place, the device is plugged in at 0x01200000 while the
        // control looks at 0x01300000; the other cases plug it in at their own location.
        plug(0x328F, k.walkPid, 0x01300000 == k.location ? 0x01200000 : k.location, k.bcd);
        auto ctrl = SonixCameraCtrlFactory::createOne(device(0x0151, k.location), false);
        std::string v = "x";
        EXPECT_EQ(ctrl->getDeviceVer(v), -1) << k.what;
        EXPECT_EQ(v, "") << k.what;
        EXPECT_EQ(log_.first("P220").text, k.line) << k.what;
        EXPECT_EQ(log_.first("P220").level, LOG_LEVEL_WARNING) << k.what;
    }
}

// Model 0x0160 answers from the chip even though the bus has a revision for it, and 0x0152 answers
// from the bus, 0x0207 giving 2.0.7. The same 0x0152 in upgrade mode gives 0.0.0.
TEST_F(UsbRevisionTest, OtherModelsAndUpgradeModeAskTheChip)
{
    plug(0x328F, 0x0160, 0x01200000, 0x0102);
    plug(0x328F, 0x0152, 0x01300000, 0x0207);
    std::string v;
    ASSERT_EQ(SonixCameraCtrlFactory::createOne(device(0x0160, 0x01200000), false)->getDeviceVer(v), 0);
    EXPECT_EQ(v, "0.3.1");
    ASSERT_EQ(SonixCameraCtrlFactory::createOne(device(0x0152, 0x01300000), false)->getDeviceVer(v), 0);
    EXPECT_EQ(v, "2.0.7");
    ASSERT_EQ(SonixCameraCtrlFactory::createOne(device(0x0152, 0x01300000), true)->getDeviceVer(v), 0);
    EXPECT_EQ(v, "0.0.0");
}

// The lengths sit around the limit of 256: 255 characters arrive whole, while 256 and more arrive
// as an empty name rather than a cut one.
TEST(SonixFactory, NameCopiedOnlyWhenItFits)
{
    FakeSonixChip chip;
    chip.add(FakeSonixChip::Camera{});
    chip.install();
    for (const size_t length : {size_t{0}, size_t{12}, size_t{255}, size_t{256}, size_t{300}}) {
        VnScDevice_t d;
        d.name = std::string(length, 'n');
        d.handle = chip.record(0).cameraHandle;
        auto ctrl = SonixCameraCtrlFactory::createOne(d, false);
        ASSERT_TRUE(ctrl);
        uint8_t plf = 9;
        // The fake learns the name from the record of a camera call, so one call has to succeed
        // before lastName() is read. The register is unset and reads as 0.
        ASSERT_EQ(ctrl->getDefaultPlf(plf), 0);
        EXPECT_EQ(chip.lastName(), length < 256 ? d.name : std::string()) << length;
    }
}
