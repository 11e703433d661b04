// The UVC controllers against hand-made descriptors and simulated cameras.
#include "UVCController.h"
#include "UvcTestBench.h"
#include "VnUvcController.h"

#include <gtest/gtest.h>

#include <linux/usb/ch9.h>
#include <linux/usb/video.h>
#include <map>

using namespace vn::os::uvc;
using vn::sim::simLe;
using vn::sim::SimUvcCamera;
using vn::sim::SimUvcControl;
using vn::sim::SimVideoControlLayout;

namespace {

// Plugs simulated cameras into a UvcTestBench and judges UVCController and VnUvcController by the
// statuses they return and by the requests and closes the camera records. The camera's descriptors
// decide which controllers can be made and which controls are tried; they come from a
// SimVideoControlLayout, sometimes with single bytes patched afterwards. Standard controls are
// reached through controlWithName, extension-unit controls through transferExtensionControl. The
// request log builds up inside the camera, so a test that counts requests starts from a new camera
// or calls clearRequests first.
constexpr uint32_t kLocation = 0x01200000;

// Replaces the descriptors alone; the controls the camera answers stay those of webcam().
// Descriptors and answers can therefore disagree, which the tests use to see which of the two a
// controller relies on.
std::shared_ptr<SimUvcCamera> cameraWith(const SimVideoControlLayout& layout)
{
    auto cam = SimUvcCamera::webcam();
    cam->setDescriptors(vn::sim::simVideoControlDescriptors(layout));
    return cam;
}

// The unit kind has to match as well, because selectors repeat between units: 0x04 is gain in the
// processing unit but absolute exposure time in the camera terminal.
size_t countRequests(const SimUvcCamera& cam, uint8_t selector, uint8_t request, UvcUnitKind kind)
{
    size_t n = 0;
    for (const auto& r : cam.requests())
        n += r.selector == selector && r.request == request && r.kind == kind;
    return n;
}

// Both tables must hold the 39 standard rows in the same order, 20 for the camera terminal and 19
// for the processing unit. The full table adds nine extension-unit rows at indexes 39 to 47.
TEST(UvcControlTableTest, StandardRowsMatchTheKernelHeader)
{
    // Selectors of the header by name; the UVC 1.5 ones it lacks are listed by value.
    const std::map<std::string, std::pair<UvcUnitKind, int>> expected = {
        {"scanning-mode", {UvcUnitKind::CameraTerminal, UVC_CT_SCANNING_MODE_CONTROL}},
        {"auto-exposure-mode", {UvcUnitKind::CameraTerminal, UVC_CT_AE_MODE_CONTROL}},
        {"auto-exposure-priority", {UvcUnitKind::CameraTerminal, UVC_CT_AE_PRIORITY_CONTROL}},
        {"exposure-time-abs", {UvcUnitKind::CameraTerminal, UVC_CT_EXPOSURE_TIME_ABSOLUTE_CONTROL}},
        {"exposure-time-rel", {UvcUnitKind::CameraTerminal, UVC_CT_EXPOSURE_TIME_RELATIVE_CONTROL}},
        {"focus-abs", {UvcUnitKind::CameraTerminal, UVC_CT_FOCUS_ABSOLUTE_CONTROL}},
        {"focus-rel", {UvcUnitKind::CameraTerminal, UVC_CT_FOCUS_RELATIVE_CONTROL}},
        {"auto-focus", {UvcUnitKind::CameraTerminal, UVC_CT_FOCUS_AUTO_CONTROL}},
        {"iris-abs", {UvcUnitKind::CameraTerminal, UVC_CT_IRIS_ABSOLUTE_CONTROL}},
        {"iris-rel", {UvcUnitKind::CameraTerminal, UVC_CT_IRIS_RELATIVE_CONTROL}},
        {"zoom-abs", {UvcUnitKind::CameraTerminal, UVC_CT_ZOOM_ABSOLUTE_CONTROL}},
        {"zoom-rel", {UvcUnitKind::CameraTerminal, UVC_CT_ZOOM_RELATIVE_CONTROL}},
        {"pan-tilt-abs", {UvcUnitKind::CameraTerminal, UVC_CT_PANTILT_ABSOLUTE_CONTROL}},
        {"pan-tilt-rel", {UvcUnitKind::CameraTerminal, UVC_CT_PANTILT_RELATIVE_CONTROL}},
        {"roll-abs", {UvcUnitKind::CameraTerminal, UVC_CT_ROLL_ABSOLUTE_CONTROL}},
        {"roll-rel", {UvcUnitKind::CameraTerminal, UVC_CT_ROLL_RELATIVE_CONTROL}},
        {"privacy", {UvcUnitKind::CameraTerminal, UVC_CT_PRIVACY_CONTROL}},
        {"focus-simple", {UvcUnitKind::CameraTerminal, 0x12}},
        {"window", {UvcUnitKind::CameraTerminal, 0x13}},
        {"region-of-interest", {UvcUnitKind::CameraTerminal, 0x14}},
        {"backlight-compensation", {UvcUnitKind::ProcessingUnit, UVC_PU_BACKLIGHT_COMPENSATION_CONTROL}},
        {"brightness", {UvcUnitKind::ProcessingUnit, UVC_PU_BRIGHTNESS_CONTROL}},
        {"contrast", {UvcUnitKind::ProcessingUnit, UVC_PU_CONTRAST_CONTROL}},
        {"gain", {UvcUnitKind::ProcessingUnit, UVC_PU_GAIN_CONTROL}},
        {"power-line-frequency", {UvcUnitKind::ProcessingUnit, UVC_PU_POWER_LINE_FREQUENCY_CONTROL}},
        {"hue", {UvcUnitKind::ProcessingUnit, UVC_PU_HUE_CONTROL}},
        {"saturation", {UvcUnitKind::ProcessingUnit, UVC_PU_SATURATION_CONTROL}},
        {"sharpness", {UvcUnitKind::ProcessingUnit, UVC_PU_SHARPNESS_CONTROL}},
        {"gamma", {UvcUnitKind::ProcessingUnit, UVC_PU_GAMMA_CONTROL}},
        {"white-balance-temp", {UvcUnitKind::ProcessingUnit, UVC_PU_WHITE_BALANCE_TEMPERATURE_CONTROL}},
        {"auto-white-balance-temp", {UvcUnitKind::ProcessingUnit, UVC_PU_WHITE_BALANCE_TEMPERATURE_AUTO_CONTROL}},
        {"white-balance-component", {UvcUnitKind::ProcessingUnit, UVC_PU_WHITE_BALANCE_COMPONENT_CONTROL}},
        {"auto-white-balance-component", {UvcUnitKind::ProcessingUnit, UVC_PU_WHITE_BALANCE_COMPONENT_AUTO_CONTROL}},
        {"digital-multiplier", {UvcUnitKind::ProcessingUnit, UVC_PU_DIGITAL_MULTIPLIER_CONTROL}},
        {"digital-multiplier-limit", {UvcUnitKind::ProcessingUnit, UVC_PU_DIGITAL_MULTIPLIER_LIMIT_CONTROL}},
        {"auto-hue", {UvcUnitKind::ProcessingUnit, UVC_PU_HUE_AUTO_CONTROL}},
        {"analog-video-standard", {UvcUnitKind::ProcessingUnit, UVC_PU_ANALOG_VIDEO_STANDARD_CONTROL}},
        {"analog-lock-status", {UvcUnitKind::ProcessingUnit, UVC_PU_ANALOG_LOCK_STATUS_CONTROL}},
        {"auto-contrast", {UvcUnitKind::ProcessingUnit, 0x13}},
    };
    const UvcControlTable& full = UVCController::controlTable();
    const UvcControlTable& standard = VnUvcController::controlTable();
    // The sizes are asserted first because the loops below index rows up to 47 and 38 without
    // further checks.
    ASSERT_EQ(full.size(), 48u);
    ASSERT_EQ(standard.size(), 39u);
    for (size_t i = 0; i < 39; ++i) {
        const UvcControlRow& row = full.row(i);
        const auto it = expected.find(row.name);
        // This has to be an ASSERT, since the next lines dereference the iterator.
        ASSERT_NE(it, expected.end()) << row.name;
        EXPECT_EQ(row.kind, it->second.first) << row.name;
        EXPECT_EQ(row.selector, it->second.second) << row.name;
        const UvcControlRow& mine = standard.row(i);
        // Compares the text, not the pointers, so the two tables may keep separate copies of a
        // name.
        EXPECT_STREQ(mine.name, row.name);
        EXPECT_EQ(mine.kind, row.kind);
        EXPECT_STREQ(mine.unitIdKey, row.unitIdKey);
        EXPECT_EQ(mine.selector, row.selector);
        EXPECT_STREQ(mine.typeString, row.typeString);
        // A non-null type means that the row's type string parsed.
        EXPECT_TRUE(full.typeAt(i)) << row.typeString;
    }
    for (size_t i = 39; i < 48; ++i) {
        EXPECT_EQ(full.row(i).kind, UvcUnitKind::ExtensionUnit);
        // Extension selectors run from 1 in row order: row 39 has selector 1 and row 47,
        // "packet_unit", has selector 9.
        EXPECT_EQ(full.row(i).selector, i - 38);
        EXPECT_TRUE(full.typeAt(i)) << full.row(i).typeString;
    }
    EXPECT_EQ(full.controlIndexForString("packet_unit"), 47u);
    // An unknown name gives the largest size_t, so a caller must compare against it before using
    // the result as an index.
    EXPECT_EQ(full.controlIndexForString("nothing"), size_t(-1));
    EXPECT_STREQ(UVCExtensionCmdGetPackUnitLength, "packet_unit");
    EXPECT_STREQ(VnUvcProcessingUnitControlBrightness, "brightness");
    EXPECT_STREQ(VnUvcTerminalControlWindow, "window");

    // The tests below compare requests with the kUvc constants; these lines tie the constants to
    // the kernel header's values.
    EXPECT_EQ(kUvcSetCur, UVC_SET_CUR);
    EXPECT_EQ(kUvcGetCur, UVC_GET_CUR);
    EXPECT_EQ(kUvcGetMin, UVC_GET_MIN);
    EXPECT_EQ(kUvcGetMax, UVC_GET_MAX);
    EXPECT_EQ(kUvcGetRes, UVC_GET_RES);
    EXPECT_EQ(kUvcGetLen, UVC_GET_LEN);
    EXPECT_EQ(kUvcGetInfo, UVC_GET_INFO);
    EXPECT_EQ(kUvcGetDef, UVC_GET_DEF);
}

// Walks the generated bytes with a loop of its own before handing them to
// walkVideoControlDescriptors, so an error in the fixture can be told from an error in the walk.
TEST(UvcDescriptorWalkTest, SubtypesOfTheFixtureAreTheKernelOnes)
{
    SimVideoControlLayout layout;
    layout.extensionUnit = true;
    const std::vector<uint8_t> bytes = vn::sim::simVideoControlDescriptors(layout);
    std::vector<int> subtypes;
    // The first condition keeps the subtype byte inside the buffer. The second stops at a bLength
    // below 2, as a length of 0 would never move i forward.
    for (size_t i = 0; i + 2 < bytes.size() && bytes[i] >= 2; i += bytes[i]) {
        // Skips the standard descriptors, such as interfaces, whose third byte is not a subtype.
        if (bytes[i + 1] == USB_DT_CS_INTERFACE)
            subtypes.push_back(bytes[i + 2]);
    }
    // VideoControl: header, camera terminal, processing unit, extension unit, output
    // terminal; then the VideoStreaming header (subtype 1 again).
    EXPECT_EQ(subtypes, (std::vector<int>{UVC_VC_HEADER, UVC_VC_INPUT_TERMINAL, UVC_VC_PROCESSING_UNIT,
                                          UVC_VC_EXTENSION_UNIT, UVC_VC_OUTPUT_TERMINAL, 1}));
    const UvcVideoControlInfo info = walkVideoControlDescriptors(bytes.data(), bytes.size());
    EXPECT_TRUE(info.hasHeader);
    // The version is binary-coded decimal, so 0x0110 is UVC 1.1.
    EXPECT_EQ(info.uvcVersion, 0x0110);
    EXPECT_TRUE(info.extensionFound);
    EXPECT_EQ(info.extensionUnitId, 6);
    EXPECT_EQ(info.processingUnitId, 2);
    // The bitmap is little-endian, lowest byte first: 0xFF, 0xFF, 0x03 sets bits 0 to 17.
    EXPECT_EQ(info.terminalControls, (std::vector<uint8_t>{0xFF, 0xFF, 0x03}));
}

// One set of descriptors and what each controller class should make of it. The two controller
// flags say whether a lookup by location gives an object; brightnessTried counts only when
// vnController is true, because the loop skips the rest of the case otherwise.
struct FixtureCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool uvcController;
    bool vnController;
    bool brightnessTried;  // a GET_INFO for brightness goes out
};

// Applies one edit to a default layout, which has a header and a processing unit but no extension
// unit. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
std::vector<uint8_t> layoutBytes(void (*edit)(SimVideoControlLayout&))
{
    SimVideoControlLayout layout;
    edit(layout);
    return vn::sim::simVideoControlDescriptors(layout);
}

// Offset of the first byte of the first descriptor with this subtype inside the VideoControl part.
size_t offsetOf(const std::vector<uint8_t>& bytes, uint8_t subtype)
{
    for (size_t i = 0; i + 2 < bytes.size() && bytes[i] >= 2; i += bytes[i]) {
        // The first match counts for subtype 1, which the VideoStreaming header uses as well; the
        // VideoControl header comes earlier in the buffer. 0x24 is the class-specific interface
        // type.
        if (bytes[i + 1] == 0x24 && bytes[i + 2] == subtype)
            return i;
    }
    // A result of 0 also means not found, so callers ask just for subtypes that their layout
    // contains.
    return 0;
}

// UVCController needs a readable extension unit, while VnUvcController does with less. For
// brightness, a readable processing-unit bitmap decides whether the camera is asked; without one
// the control is tried anyway.
TEST(UvcDescriptorFixtures, ControllersOfEachFixture)
{
    std::vector<FixtureCase> cases;
    cases.push_back(
        {"extension unit", layoutBytes([](SimVideoControlLayout& l) { l.extensionUnit = true; }), true, true, true});
    // The flags are in the order uvcController, vnController, brightnessTried. Without the
    // extension unit just the first turns false.
    cases.push_back({"no extension unit", layoutBytes([](SimVideoControlLayout&) {}), false, true, true});
    // With no descriptor there is no bitmap that could rule brightness out, so GET_INFO is still
    // sent.
    cases.push_back({"no processing unit",
                     layoutBytes([](SimVideoControlLayout& l) { l.processingUnitControls.reset(); }), false, true,
                     true});
    cases.push_back({"bit 0 of the processing unit clear", layoutBytes([](SimVideoControlLayout& l) {
                         // 0xFE is 1111 1110 in binary: bit 0, which stands for brightness, is off
                         // while the other bits of that byte stay on. The controller is made, but
                         // no brightness request goes out.
                         l.processingUnitControls = {{0xFE, 0xFF, 0x07}};
                     }),
                     false, true, false});
    cases.push_back({"no class-specific header", layoutBytes([](SimVideoControlLayout& l) {
                         // The extension unit is present in these bytes, yet without the header in
                         // front UVCController is not offered.
                         l.header = false;
                         l.extensionUnit = true;
                     }),
                     false, true, true});
    {
        // A zero bLength in the units ends the walk there; the extension unit after it is not seen.
        std::vector<uint8_t> b = layoutBytes([](SimVideoControlLayout& l) { l.extensionUnit = true; });
        // Overwrites bLength of the processing unit, which comes before the extension unit. Its
        // bitmap is lost as well, so brightness is tried for lack of one.
        b[offsetOf(b, 0x05)] = 0;
        cases.push_back({"bLength 0", b, false, true, true});
    }
    {
        // Truncated in the middle of the extension unit: the buffer ends there.
        std::vector<uint8_t> b = layoutBytes([](SimVideoControlLayout& l) { l.extensionUnit = true; });
        // Keeps the first 12 bytes of the extension unit, which ends the buffer inside its 16-byte
        // GUID. The processing unit before it is whole, so brightness is tried because its bit is
        // set.
        b.resize(offsetOf(b, 0x06) + 12);
        cases.push_back({"truncated extension unit", b, false, true, true});
    }
    {
        // A processing unit whose bControlSize runs past its bLength is ignored.
        std::vector<uint8_t> b = layoutBytes([](SimVideoControlLayout& l) { l.extensionUnit = true; });
        // Byte 7 of a processing unit descriptor is bControlSize. Its bLength is left alone, so
        // the walk can still step over it and reach the extension unit, and UVCController is still
        // made.
        b[offsetOf(b, 0x05) + 7] = 200;
        cases.push_back({"control size past bLength", b, true, true, true});
    }
    {
        // wTotalLength that stops right after the header: no bitmaps.
        std::vector<uint8_t> b = layoutBytes([](SimVideoControlLayout& l) { l.extensionUnit = true; });
        const size_t h = offsetOf(b, 0x01);
        // Bytes 5 and 6 hold wTotalLength, low byte first. 13 is the length of a header that lists
        // one streaming interface: 12 fixed bytes plus one interface number. The units after it
        // then fall outside the total.
        b[h + 5] = 13;
        b[h + 6] = 0;
        cases.push_back({"header total is its own length", b, false, true, true});
    }
    // The bytes are a lone 18-byte device descriptor with no interface after it, so neither
    // controller can be made.
    cases.push_back({"no VideoControl interface",
                     std::vector<uint8_t>{18, 0x01, 0, 2, 0, 0, 0, 64, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}, false, false,
                     false});

    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each case keeps the previous camera out of the way, since the cases
        // share one location.
        UvcTestBench bench;
        auto cam = SimUvcCamera::webcam();
        cam->setDescriptors(c.bytes);
        bench.plug(kLocation, cam);
        EXPECT_EQ(UVCController::uvcControllerWithLocationId(kLocation) != nullptr, c.uvcController);
        // The UVCController above was a temporary and is already gone. Clearing the log drops
        // whatever it sent, so the count below belongs to the VnUvcController.
        cam->clearRequests();
        auto vn = VnUvcController::uvcControllerWithLocationId(kLocation);
        // Ends the test when the result differs from the table; a null that was expected moves on
        // to the next case.
        ASSERT_EQ(vn != nullptr, c.vnController);
        if (!vn)
            continue;
        vn->controlWithName("brightness");
        // True for exactly one GET_INFO, so asking twice fails a case that expects brightness to
        // be tried.
        EXPECT_EQ(countRequests(*cam, 0x02, kUvcGetInfo, UvcUnitKind::ProcessingUnit) == 1, c.brightnessTried);
    }
}

// The first lookup sends GET_INFO and fails; the second has to fail from memory, without another
// request.
TEST(UvcControllerTest, UnavailableControlIsAskedOnceAndRemembered)
{
    UvcTestBench bench;
    // No processing-unit descriptor: every processing-unit control is tried; this camera lacks gain.
    auto cam = bench.plug(kLocation, cameraWith([] {
                              // The lambda is called on the spot, so that the edited layout can be
                              // built inside the argument list.
                              SimVideoControlLayout l;
                              l.processingUnitControls.reset();
                              return l;
                          }()));
    // The test still holds the camera that was plugged in, so its controls can be changed
    // afterwards. 0x04 is the gain selector.
    cam->removeControl(UvcUnitKind::ProcessingUnit, 0x04);
    auto controller = VnUvcController::uvcControllerWithLocationId(kLocation);
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->controlWithName("gain"));
    EXPECT_FALSE(controller->controlWithName("gain"));
    EXPECT_EQ(countRequests(*cam, 0x04, kUvcGetInfo, UvcUnitKind::ProcessingUnit), 1u);
    // One request in total also shows that no range or default request follows a failed GET_INFO.
    EXPECT_EQ(cam->requests().size(), 1u);
    EXPECT_FALSE(controller->controlWithName("no-such-control"));
}

// Range, resolution and default are read when a control is first made and kept with it, while
// currentValue() goes to the camera on each call. The end of the test covers who keeps the
// controller alive.
TEST(UvcControllerTest, ControlReadsItsRangeOnceAndTheCurrentValueEachTime)
{
    UvcTestBench bench;
    auto cam = bench.plug(kLocation, SimUvcCamera::webcam());
    // This is a copy of the camera's control, so the change below takes effect when setControl
    // puts it back. 0x0B is absolute zoom.
    SimUvcControl zoom = *cam->control(UvcUnitKind::CameraTerminal, 0x0B);
    zoom.maximum.clear();  // GET_MAX stalls: no range at all
    cam->setControl(UvcUnitKind::CameraTerminal, 0x0B, zoom);

    auto controller = VnUvcController::uvcControllerWithLocationId(kLocation);
    ASSERT_TRUE(controller);
    auto brightness = controller->controlWithName("brightness");
    ASSERT_TRUE(brightness);
    // The low bits 0x03 are the GET_INFO reply, bit 0 for reading and bit 1 for writing. The
    // kUvcCapability flags are added for what could be read besides.
    EXPECT_EQ(brightness->capabilities(),
              0x03u | kUvcCapabilityRange | kUvcCapabilityResolution | kUvcCapabilityDefault);
    EXPECT_EQ(brightness->minimum()->stringValue(), "-64");
    EXPECT_EQ(brightness->maximum()->stringValue(), "64");
    // The second lookup must return the very same object, not an equal one.
    EXPECT_EQ(controller->controlWithName("brightness").get(), brightness.get());

    auto z = controller->controlWithName("zoom-abs");
    ASSERT_TRUE(z);
    // A range needs both ends. Just the maximum was removed, yet minimum() is empty too, while the
    // default does not depend on either.
    EXPECT_FALSE(z->hasRange());
    EXPECT_FALSE(z->minimum());
    EXPECT_FALSE(z->maximum());
    EXPECT_TRUE(z->hasDefaultValue());

    cam->clearRequests();
    ASSERT_TRUE(brightness->currentValue());
    ASSERT_TRUE(brightness->currentValue());
    const auto requests = cam->requests();
    // Two reads make two GET_CUR requests and nothing else, so the range is not fetched again.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.request, kUvcGetCur);
        EXPECT_EQ(r.unitId, 2);
    }
    // The controller goes when its last user does, and closes the interface.
    controller.reset();
    // Each control owns a share of the controller, so dropping the test's own pointer does not
    // close the interface yet.
    EXPECT_EQ(cam->closes(), 0) << "a control still holds the controller";
    brightness.reset();
    z.reset();
    // The close comes once, after the second of the two controls has gone.
    EXPECT_EQ(cam->closes(), 1);
}

// An exclusive-access answer to the open counts as usable: the transfer goes out and the interface
// is reported open. It was not opened by this controller, though, so the controller must not close
// it.
TEST(UvcControllerTest, ExclusiveAccessStillSendsAndNeverCloses)
{
    UvcTestBench bench;
    SimVideoControlLayout layout;
    layout.extensionUnit = true;
    auto cam = bench.plug(kLocation, cameraWith(layout));
    cam->setOpenStatus(kIOReturnExclusiveAccess);
    // The handler has to report how many bytes it moved; reporting fewer than were asked for would
    // turn the transfer into an underrun.
    cam->setExtensionHandler([](uint8_t, uint8_t, uint8_t*, uint16_t length, uint32_t* transferred) {
        *transferred = length;
        return kIOReturnSuccess;
    });
    {
        // The inner scope destroys the controller before closes() is checked below. Checked any
        // earlier, a wrong close in the destructor would go unnoticed.
        auto controller = UVCController::uvcControllerWithLocationId(kLocation);
        ASSERT_TRUE(controller);
        uint8_t data[2] = {1, 0};
        EXPECT_EQ(controller->transferExtensionControl("dat_data", kUvcSetCur, data, 2), kIOReturnSuccess);
        EXPECT_TRUE(controller->isInterfaceOpen());
    }
    EXPECT_EQ(cam->requests().size(), 1u);
    EXPECT_EQ(cam->closes(), 0);
}

TEST(UvcExtensionTransfer, StatusesOfTheEdgeCases)
{
    UvcTestBench bench;
    SimVideoControlLayout layout;
    layout.extensionUnit = true;
    // An id other than the fixture's usual 6 shows that the controller takes the unit id from the
    // descriptors; sent[0].unitId is checked against it below.
    layout.extensionUnitId = 9;
    auto cam = bench.plug(kLocation, cameraWith(layout));
    cam->setExtensionHandler(
        [](uint8_t selector, uint8_t request, uint8_t* data, uint16_t length, uint32_t* transferred) {
            // Selector 0x03 is "ver". It moves two bytes whatever length was asked for, which
            // allows both a short and a full read.
            if (request == kUvcGetCur && selector == 0x03) {
                data[0] = 0x12;
                data[1] = 0x34;
                *transferred = 2;  // a two-byte control
                return kIOReturnSuccess;
            }
            *transferred = length;
            return kIOReturnSuccess;
        });
    auto controller = UVCController::uvcControllerWithLocationId(kLocation);
    ASSERT_TRUE(controller);
    uint8_t data[4] = {};
    // A call that has to be refused before anything reaches the camera.
    struct Bad {
        const char* name;
        uint8_t request;
        uint8_t* data;
        uint16_t length;
    };
    // In order, the rows have a GET_LEN buffer of one byte instead of two, a GET_MIN request, a
    // zero length, a standard control, an empty name, a null buffer and an unknown name.
    const Bad bad[] = {
        {"packet_unit", kUvcGetLen, data, 1}, {"ver", kUvcGetMin, data, 2}, {"ver", kUvcGetCur, data, 0},
        {"brightness", kUvcGetCur, data, 2},  {"", kUvcGetCur, data, 2},    {"ver", kUvcGetCur, nullptr, 2},
        {"unknown", kUvcSetCur, data, 1},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(controller->transferExtensionControl(b.name, b.request, b.data, b.length), kIOReturnBadArgument)
            << b.name;
    EXPECT_TRUE(cam->requests().empty());

    // Four bytes were asked for and two came, so this is an underrun; the next call asks for two
    // and succeeds.
    EXPECT_EQ(controller->transferExtensionControl("ver", kUvcGetCur, data, 4), kIOReturnUnderrun);
    EXPECT_EQ(controller->transferExtensionControl("ver", kUvcGetCur, data, 2), kIOReturnSuccess);
    EXPECT_EQ(controller->transferExtensionControl("dat_data", kUvcSetCur, data, 4), kIOReturnSuccess);
    EXPECT_EQ(controller->transferExtensionControl("packet_unit", kUvcGetLen, data, 2), kIOReturnSuccess);
    const auto sent = cam->requests();
    // The underrun is counted too, because that request did reach the camera. Indexes 0 and 1 are
    // "ver", 2 is "dat_data" and 3 is "packet_unit".
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].unitId, 9);
    EXPECT_EQ(sent[0].selector, 0x03);
    EXPECT_EQ(sent[2].request, kUvcSetCur);
    EXPECT_EQ(sent[3].selector, 0x09);

    // Unplugged: the walk no longer has the camera; nothing is sent.
    EXPECT_TRUE(controller->isConnected());
    // The controller object outlives the camera, so it has to look the camera up again for each
    // check and transfer, even though the interface was opened before.
    bench.unplug(kLocation);
    EXPECT_FALSE(controller->isConnected());
    EXPECT_EQ(controller->transferExtensionControl("ver", kUvcGetCur, data, 2), kIOReturnNoDevice);
    EXPECT_EQ(cam->requests().size(), 4u);
}

// A failed open is handed back to the caller unchanged and no request follows it. Creating the
// controller still works with that status set; the failure shows at the transfer.
TEST(UvcExtensionTransfer, OpenFailureIsAnsweredAsItCame)
{
    UvcTestBench bench;
    SimVideoControlLayout layout;
    layout.extensionUnit = true;
    auto cam = bench.plug(kLocation, cameraWith(layout));
    cam->setOpenStatus(kIOReturnNotPrivileged);
    auto controller = UVCController::uvcControllerWithLocationId(kLocation);
    ASSERT_TRUE(controller);
    uint8_t data[2] = {};
    EXPECT_EQ(controller->transferExtensionControl("ver", kUvcGetCur, data, 2), kIOReturnNotPrivileged);
    EXPECT_TRUE(cam->requests().empty());
    // Extension rows never go through the standard value path.
    auto ver = controller->controlWithName("ver");
    // Lets the open succeed from here on, so the refusals below cannot be put down to it.
    cam->setOpenStatus(kIOReturnSuccess);
    UVCValue v = *UVCValue::uvcValueWithType(UVCType::uvcTypeWithCString("{U2}"));
    // 41 is the row of "ver": the extension rows start at 39 and its selector is 3, so 39 + 2.
    // getValue and setValue must refuse it without sending anything.
    EXPECT_FALSE(controller->getValue(v, 41));
    EXPECT_FALSE(controller->setValue(v, 41));
    EXPECT_TRUE(cam->requests().empty());
}

// Two cameras are plugged in, one of them with an extension unit. UVCController lists that one,
// VnUvcController lists both.
TEST(UvcControllerTest, ListsOnlyCamerasWithTheExtensionUnit)
{
    UvcTestBench bench;
    SimVideoControlLayout with;
    with.extensionUnit = true;
    bench.plug(0x01100000, cameraWith(with));
    bench.plug(0x01200000, cameraWith(SimVideoControlLayout{}));
    const auto all = UVCController::uvcControllers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->locationId(), 0x01100000u);
    // to_string prints the location in decimal, so the serial number is "SN17825792", while the
    // description below shows the same location in hexadecimal.
    EXPECT_EQ(all[0]->serialNumber(), "SN" + std::to_string(0x01100000));
    EXPECT_EQ(VnUvcController::uvcControllers().size(), 2u);
    EXPECT_NE(all[0]->description().find("vendor-id=0x2e1a; product-id=0x4c01; location-id=0x01100000; uvc-version: "
                                         "0x0110 interface-index: 0 }"),
              std::string::npos)
        << all[0]->description();
}

// A controller over a table whose one row does not parse.
class BadRowController final : public UvcControllerBase {
public:
    static const UvcControlTable& table()
    {
        // Function-local statics are built once and last until the program ends, so the table
        // reference given to the base class stays valid. No component type is called S3, so this
        // row's type cannot parse.
        static const UvcControlRow rows[] = {
            {"brightness", UvcUnitKind::ProcessingUnit, kUvcProcessingUnitIdKey, 0x02, "{S3}", 0}};
        static const UvcControlTable t(rows, 1);
        return t;
    }
    // Goes through the steps a controller needs in order: find the link, probe it to fill info,
    // then construct. It returns null when either of the first two fails.
    static std::shared_ptr<BadRowController> make(const UvcCameraIdentity& id)
    {
        auto link = linkFor(id);
        UvcVideoControlInfo info;
        // The test for a null link must come first, because probe takes the link by reference.
        if (!link || !probe(*link, {false, false, false}, &info))
            return nullptr;
        // Uses new because the constructor is private and make_shared could not reach it.
        return std::shared_ptr<BadRowController>(new BadRowController(id, link, info));
    }
    // Gives the test a public way into the base class lookup.
    std::shared_ptr<UvcControlBase> control(const std::string& name) { return controlBaseWithName(name); }

private:
    BadRowController(const UvcCameraIdentity& id, std::shared_ptr<UvcCameraLink> link, UvcVideoControlInfo info)
        : UvcControllerBase(table(), {false, false, false}, id, std::move(link), std::move(info))
    {}
    // Returns null as well, so an empty control alone would not prove that the type failed to
    // parse; the test below therefore looks for the warning too.
    std::unique_ptr<UvcControlBase> makeControl(size_t, std::shared_ptr<const UVCType>, uint64_t) override
    {
        return nullptr;
    }
};

TEST(UvcControllerTest, RowTypeThatDoesNotParseLeavesTheControlUnavailable)
{
    UvcTestBench bench;
    bench.plug(kLocation, SimUvcCamera::webcam());
    UvcCameraIdentity id;
    // The node name carries the location in decimal, here "/dev/video18874368", and must match the
    // plugged camera for make() to find its link.
    id.videoNode = "/dev/video" + std::to_string(kLocation);
    auto controller = BadRowController::make(id);
    ASSERT_TRUE(controller);
    // Capturing starts after make(), so the captured text comes from the lookup.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(controller->control("brightness"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unable to instantiate UVCType for description {S3}"),
              std::string::npos);
}

}  // namespace
