// Camera controls of one USB camera against a simulated control table.
#include "UsbUvcCtrlMac.h"
#include "UsbUvcMac.h"
#include "UvcTestBench.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vn::os::uvc;
using vn::sim::simLe;
using vn::sim::SimUvcCamera;
using vn::sim::SimUvcControl;

namespace {

// A selector has a meaning only together with its unit: 0x02 is the exposure mode on CT but
// brightness on PU, so checks that could mix them up compare both.
constexpr UvcUnitKind CT = UvcUnitKind::CameraTerminal;
constexpr UvcUnitKind PU = UvcUnitKind::ProcessingUnit;

// Decodes a signed little-endian field; a width of 0 takes all bytes from offset to the end. The
// two bytes FB FF give 65531, and since the top bit is set, 65536 is subtracted, leaving -5.
int64_t le(const std::vector<uint8_t>& bytes, size_t offset = 0, size_t width = 0)
{
    width = width ? width : bytes.size() - offset;
    int64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= int64_t(bytes[offset + i]) << (8 * i);
    // Eight bytes already fill the result with its sign, and shifting by 64 bits would be
    // undefined, so only narrower fields are extended.
    if (width < 8 && (v >> (8 * width - 1)) & 1)
        v -= int64_t(1) << (8 * width);
    return v;
}

struct Write {
    UvcUnitKind kind;
    uint8_t selector;
    int64_t value;
    std::chrono::steady_clock::time_point at;
};

// Lists only the requests that set a value, in the order the camera got them. Reads are left out,
// so counts in the tests are counts of writes.
std::vector<Write> writes(const SimUvcCamera& cam)
{
    std::vector<Write> out;
    for (const auto& r : cam.requests()) {
        if (r.request == kUvcSetCur)
            out.push_back({r.kind, r.selector, le(r.data), r.at});
    }
    return out;
}

// Builds a control whose five values all take the same width in bytes, as a camera would answer
// them.
SimUvcControl range(int64_t lo, int64_t hi, int64_t step, int64_t def, int64_t cur, size_t width)
{
    SimUvcControl c;
    c.minimum = simLe(lo, width);
    c.maximum = simLe(hi, width);
    c.resolution = simLe(step, width);
    c.defaultValue = simLe(def, width);
    c.current = simLe(cur, width);
    return c;
}

class UsbUvcCtrlTest : public testing::Test {
protected:
    static constexpr uint32_t kLocation = 0x02130000;
    UvcTestBench bench;
    std::shared_ptr<SimUvcCamera> cam = SimUvcCamera::webcam();
    // The camera is plugged in before a test makes its first call; a call made without it would be
    // remembered as a failure.
    void SetUp() override { bench.plug(kLocation, cam); }
};

TEST_F(UsbUvcCtrlTest, ValuesAreClampedAndSnappedNotRefused)
{
    UsbUvcCtrlMac ctrl(kLocation);
    // With steps of 10 from 0, a value goes to the nearest step and a tie goes up: 14 becomes 10
    // and 15 becomes 20.
    cam->setControl(PU, 0x07, range(0, 255, 10, 0, 0, 2));  // saturation with resolution 10
    EXPECT_EQ(ctrl.setBrightness(1000, false), 0);
    EXPECT_EQ(ctrl.setSaturation(14, false), 0);
    EXPECT_EQ(ctrl.setSaturation(15, false), 0);
    EXPECT_EQ(ctrl.setContrast(-5, false), 0);
    // 4294967296 is 2 to the power of 32, so the low 32 bits of this argument are 30, which lies
    // within the range.
    EXPECT_EQ(ctrl.setContrast(4294967296L + 30, false), 0) << "cut to the low 32 bits";
    const auto w = writes(*cam);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0].value, 64);
    EXPECT_EQ(w[1].value, 10);
    EXPECT_EQ(w[2].value, 20);
    EXPECT_EQ(w[3].value, 0) << "negative contrast is below the minimum, not the maximum";
    EXPECT_EQ(w[4].value, 30);

    const UVCParameter b = ctrl.getBrightness();
    EXPECT_EQ(b, (UVCParameter{0, -64, 64, 64, 0, 0, 0, 0}));
}

TEST_F(UsbUvcCtrlTest, ManualWhiteBalanceIsWrittenTwiceAutomaticOnce)
{
    UsbUvcCtrlMac ctrl(kLocation);
    // Switching to automatic writes only the mode; the temperature passed along is not sent.
    EXPECT_EQ(ctrl.setWhiteBalance(0, true), 0);
    // Each manual setting writes the mode and then the temperature, and the pair is sent again
    // about 100 ms later. With the one automatic write before it, that makes 1 + 2 + 2 = 5.
    EXPECT_EQ(ctrl.setWhiteBalance(5000, false), 0);
    // The automatic write has no repeat: once the manual one's repeat is in, there are five.
    ASSERT_TRUE(vn::test::waitUntil([&] { return writes(*cam).size() >= 5; }));
    const auto w = writes(*cam);
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0].selector, 0x0B);
    EXPECT_EQ(w[0].value, 1);
    // The first manual pair starts at write 1 and its repeat at write 3. In both, automatic mode
    // goes off before the temperature is set.
    for (size_t pair : {1u, 3u}) {
        EXPECT_EQ(w[pair].selector, 0x0B);
        EXPECT_EQ(w[pair].value, 0);
        EXPECT_EQ(w[pair + 1].selector, 0x0A);
        EXPECT_EQ(w[pair + 1].value, 5000);
    }
    // The repeat comes after 100 ms; 5 ms are allowed for timer inaccuracy.
    EXPECT_GE(w[3].at - w[1].at, std::chrono::milliseconds(95));
    const UVCParameter p = ctrl.getWhiteBalance();
    EXPECT_EQ(p.val, 5000);
    EXPECT_EQ(p.flags, 0);
}

TEST_F(UsbUvcCtrlTest, AutomaticExposureIsMaskedAndReadBackOnlyAtEight)
{
    UsbUvcCtrlMac ctrl(kLocation);
    // Automatic mode sends only the mode, here 8. The manual call sends mode 1 and then the
    // exposure time, which makes three writes.
    EXPECT_EQ(ctrl.setExposure(300, true), 0);
    EXPECT_EQ(ctrl.setExposure(300, false), 0);
    auto w = writes(*cam);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].selector, 0x02);
    EXPECT_EQ(w[0].value, 8);
    EXPECT_EQ(w[1].value, 1);
    EXPECT_EQ(w[2].selector, 0x04);
    EXPECT_EQ(w[2].value, 300);

    // A camera that offers manual exposure only: 8 masked with its bitmap is 0.
    SimUvcControl ae = *cam->control(CT, 0x02);
    // For this control the resolution is a bitmap of the modes on offer. With only bit 0 set, 8 &
    // 1 gives 0.
    ae.resolution = simLe(0x01, 1);
    cam->setControl(CT, 0x02, ae);
    // The helper keeps what it read from the camera, so it has to go before the changed bitmap can
    // take effect.
    removeUvcHelper(kLocation);
    cam->clearRequests();
    ctrl.setExposure(0, true);
    w = writes(*cam);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, 0);

    // Only the exact value 8 is reported as automatic. Mode 9 contains that bit too, yet its flag
    // is 0.
    for (const auto& [mode, flags] : std::vector<std::pair<int, int>>{{8, 1}, {9, 0}, {1, 0}, {2, 0}}) {
        SimUvcControl c = *cam->control(CT, 0x02);
        c.current = simLe(mode, 1);
        cam->setControl(CT, 0x02, c);
        EXPECT_EQ(ctrl.getExposure().flags, flags) << mode;
    }
}

TEST_F(UsbUvcCtrlTest, ResetKeepsAutomaticModesAndPowerLineFrequency)
{
    UsbUvcCtrlMac ctrl(kLocation);
    // Each control set up here has a current value different from its default, so a reset that
    // touched it would show.
    cam->setControl(PU, 0x02, range(-64, 64, 1, 0, 33, 2));  // brightness away from its default
    cam->setControl(PU, 0x05, range(0, 2, 1, 1, 2, 1));      // power-line frequency 60 Hz
    cam->setControl(PU, 0x0A, range(2800, 6500, 1, 4600, 5000, 2));
    // A control the camera lacks must not make the whole reset return an error.
    cam->removeControl(CT, 0x0F);  // no roll
    EXPECT_EQ(ctrl.cameraReset(), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return cam->control(PU, 0x02)->current == simLe(0, 2); }));
    EXPECT_EQ(le(cam->control(PU, 0x05)->current), 2);
    EXPECT_EQ(le(cam->control(PU, 0x0A)->current), 5000) << "automatic white balance: the temperature is left";
    EXPECT_EQ(le(cam->control(PU, 0x0B)->current), 1);
    EXPECT_EQ(le(cam->control(CT, 0x02)->current), 8);
    EXPECT_EQ(le(cam->control(CT, 0x08)->current), 1);
    // The current values alone would not reveal a write that put the same value back, so the
    // requests are searched as well.
    for (const Write& w : writes(*cam)) {
        EXPECT_NE(w.selector == 0x05 && w.kind == PU, true) << "power-line frequency written";
        EXPECT_NE(w.selector == 0x04 && w.kind == CT, true) << "exposure time written in automatic mode";
        EXPECT_NE(w.selector == 0x0A && w.kind == PU, true) << "temperature written in automatic mode";
    }
}

// Pan and tilt share one eight-byte control, pan in bytes 0 to 3 and tilt in bytes 4 to 7. Each
// setter has to write both fields while keeping the other's value.
TEST_F(UsbUvcCtrlTest, PanAndTiltEachOwnOneField)
{
    UsbUvcCtrlMac ctrl(kLocation);
    EXPECT_EQ(ctrl.setTilt(7200, false), 0);
    EXPECT_EQ(ctrl.setPan(-3600, false), 0);
    EXPECT_EQ(ctrl.setPan(1000000, false), 0);
    const auto w = writes(*cam);
    ASSERT_EQ(w.size(), 3u);
    const auto pt = cam->control(CT, 0x0D)->current;
    // The last pan of 1000000 was limited to 36000; the tilt of 7200 set first has survived two
    // pan writes.
    EXPECT_EQ(le(pt, 0, 4), 36000);
    EXPECT_EQ(le(pt, 4, 4), 7200);
    EXPECT_EQ(ctrl.getPan(), (UVCParameter{0, -36000, 36000, 36000, 0, 0, 0, 0}));
    EXPECT_EQ(ctrl.getTilt().val, 7200);
}

TEST_F(UsbUvcCtrlTest, FailuresAreReportedAndColourEnableIsANoOp)
{
    UsbUvcCtrlMac ctrl(kLocation);
    // The injected error hits one request only, so the same call succeeds the second time.
    cam->failNext(PU, 0x02, kUvcSetCur, kIOReturnNotResponding);
    EXPECT_EQ(ctrl.setBrightness(5, false), -1);
    EXPECT_EQ(ctrl.setBrightness(5, false), 0);
    cam->failNext(PU, 0x02, kUvcGetCur, kIOReturnNotResponding);
    const UVCParameter p = ctrl.getBrightness();
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.val, 0);
    EXPECT_EQ(p.max, 64) << "the range read at creation stays";
    EXPECT_EQ(ctrl.getRoll(), (UVCParameter{-1, 0, 0, 0, 0, 0, 0, 0})) << "the camera has no roll";
    EXPECT_EQ(ctrl.setRoll(3, false), -1);

    cam->clearRequests();
    EXPECT_EQ(ctrl.getColorEnable(), UVCParameter{});
    EXPECT_EQ(ctrl.setColorEnable(1, false), 0);
    // Getting and setting colour enable both report success without a single request to the
    // camera.
    EXPECT_TRUE(cam->requests().empty());
}

TEST(UsbUvcCtrlCameraTest, ControlWithItsBitClearIsNeverAskedAndOneWithoutBitmapOnce)
{
    UvcTestBench bench;
    vn::sim::SimVideoControlLayout layout;
    // The lowest bit of the first byte stands for brightness; 0xFE leaves it clear while the other
    // bits of that byte are set.
    layout.processingUnitControls = {{0xFE, 0xFF, 0x07}};  // no brightness
    auto cam = SimUvcCamera::webcam();
    cam->setDescriptors(vn::sim::simVideoControlDescriptors(layout));
    bench.plug(0x03100000, cam);
    UsbUvcCtrlMac ctrl(0x03100000);
    EXPECT_EQ(ctrl.getBrightness().result, -1);
    EXPECT_EQ(ctrl.setBrightness(3, false), -1);
    // Neither the read nor the write may send a request for brightness; the bitmap alone decides
    // that it is absent.
    for (const auto& r : cam->requests())
        EXPECT_FALSE(r.kind == PU && r.selector == 0x02);

    // Without a processing-unit descriptor, a control the camera lacks is asked once.
    layout.processingUnitControls.reset();
    cam->setDescriptors(vn::sim::simVideoControlDescriptors(layout));
    cam->removeControl(PU, 0x04);
    // Dropping the helper makes the next call read the new descriptors; the requests are cleared
    // afterwards so that the count below starts from there.
    removeUvcHelper(0x03100000);
    cam->clearRequests();
    EXPECT_EQ(ctrl.getGain().result, -1);
    EXPECT_EQ(ctrl.getGain().result, -1);
    EXPECT_EQ(ctrl.setGain(1, false), -1);
    // The first read asks the camera and fails. That result is kept, so the second read and the
    // write fail without another request.
    EXPECT_EQ(cam->requests().size(), 1u);
}

TEST(UsbUvcCtrlCameraTest, CameraAbsentAtTheFirstCallStaysUnansweredUntilItsHelperGoes)
{
    UvcTestBench bench;
    constexpr uint32_t location = 0x03200000;
    // Held by pointer so that it can be destroyed before the final check of the cache.
    auto ctrl = std::make_unique<UsbUvcCtrlMac>(location);
    EXPECT_EQ(ctrl->getBrightness().result, -1);
    auto cam = bench.plug(location, SimUvcCamera::webcam());
    // The failed lookup was remembered, so plugging the camera in does not help, and nothing is
    // sent to it.
    EXPECT_EQ(ctrl->getBrightness().result, -1);
    EXPECT_EQ(ctrl->setBrightness(1, false), -1);
    EXPECT_TRUE(cam->requests().empty());
    // Another object of the same camera goes: the next call looks the camera up again.
    UsbUvcCtrlMac(location).isAvailable();
    EXPECT_EQ(ctrl->getBrightness().result, 0);
    EXPECT_EQ(ctrl->setBrightness(1, false), 0);
    ctrl.reset();
    // Destroying the object also removes the cache entry of its location.
    EXPECT_TRUE(UsbUvcMacCache::shared().map().empty());
}

TEST(UsbUvcCtrlCameraTest, ChangeReportsNameTheTableRow)
{
    UvcTestBench bench;
    // Two cameras are used, one that supports change events and one that does not, to show that
    // support is decided for each camera.
    auto cam = bench.plug(0x03300000, SimUvcCamera::webcam());
    auto quiet = bench.plug(0x03400000, SimUvcCamera::webcam());
    quiet->setChangeEventsSupported(false);
    auto ctrl = UsbUvcCtrlFactory::createOne(VnUsbDevice{}, nullptr);
    EXPECT_FALSE(ctrl->isSystemChangeMonitorSupported()) << "no camera at location 0";
    UsbUvcCtrlMac mac(0x03300000);
    UsbUvcCtrlMac other(0x03400000);
    EXPECT_TRUE(mac.isSystemChangeMonitorSupported());
    EXPECT_FALSE(other.isSystemChangeMonitorSupported());
    std::atomic<int> row{-1};
    mac.setControlChangeCallback([&](UvcControlId id) { row = int(id); });
    cam->emitChange(PU, 0x02);
    // The callback gets the row of the control table, not the selector: brightness is row 21, the
    // shared pan and tilt control row 12.
    EXPECT_EQ(row.load(), 21);
    cam->emitChange(CT, 0x0D);
    EXPECT_EQ(row.load(), 12);
    mac.setControlChangeCallback(nullptr);
    cam->emitChange(PU, 0x03);
    // With the callback removed, the later event leaves the row at 12.
    EXPECT_EQ(row.load(), 12);
}

TEST(UsbUvcCtrlCameraTest, GetsAndSetsFromSeveralThreads)
{
    UvcTestBench bench;
    constexpr uint32_t location = 0x03500000;
    auto cam = bench.plug(location, SimUvcCamera::webcam());
    // The delay makes requests take long enough for the threads to overlap.
    cam->setLatency(std::chrono::microseconds(50));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Each thread has its own object, but all use the same location and so the same helper, which
    // is where their calls meet. The comparisons add 1 for each failed call.
    const auto work = [&](int t) {
        UsbUvcCtrlMac ctrl(location);
        for (int i = 0; i < 40; ++i) {
            switch (t) {
            case 0:
                failures += ctrl.setBrightness(i, false) != 0;
                failures += ctrl.getBrightness().result != 0;
                break;
            case 1:
                failures += ctrl.setContrast(i, false) != 0;
                failures += ctrl.getContrast().result != 0;
                break;
            case 2:
                failures += ctrl.setWhiteBalance(3000 + i, false) != 0;
                failures += ctrl.getWhiteBalance().result != 0;
                break;
            default:
                // The values run from 0 to 32400 in steps of 3600 and then start again, so they
                // stay within the range. Reading tilt here uses the same control that pan has just
                // written.
                failures += ctrl.setPan(i * 3600 % 36000, false) != 0;
                failures += ctrl.getTilt().result != 0;
                break;
            }
        }
    };
    // One object per thread that stays, so that no helper is dropped while others work.
    UsbUvcCtrlMac keeper(location);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t);
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    // The loop ends at i = 39 and only one thread writes each control, so the last value is known
    // despite the threads.
    EXPECT_EQ(keeper.getBrightness().val, 39);
    EXPECT_EQ(keeper.getContrast().val, 39);
    // Every manual white balance is written again 100 ms later: wait for all of them.
    ASSERT_TRUE(vn::test::waitUntil([&] {
        size_t n = 0;
        for (const Write& w : writes(*cam))
            n += w.kind == PU && w.selector == 0x0A;
        // 40 settings with two temperature writes each give 80; the mode writes use selector 0x0B
        // and are not counted.
        return n == 80;
    }));
    EXPECT_EQ(keeper.getWhiteBalance().val, 3039);
}

}  // namespace

// The object reaches its camera through the cache entry of its location, so changing that entry
// redirects an existing object.
TEST(UsbUvcCtrlCameraTest, CacheMapSetFromOutsideDecidesWhichCameraAnswers)
{
    UvcTestBench bench;
    constexpr uint32_t first = 0x03600000, second = 0x03700000;
    auto cam1 = bench.plug(first, SimUvcCamera::webcam());
    auto cam2 = bench.plug(second, SimUvcCamera::webcam());
    UsbUvcCtrlMac ctrl(first);
    ASSERT_EQ(ctrl.setBrightness(7, false), 0);
    auto map = UsbUvcMacCache::shared().map();
    ASSERT_EQ(map.size(), 1u);
    // The entry of the first location now holds the second camera's helper.
    map[int32_t(first)] = UsbUvcMacHelper::UvcHelperWithLocationID(second);
    UsbUvcMacCache::shared().setMap(map);
    // Cleared on both cameras, so that only writes made after the swap count.
    cam1->clearRequests();
    cam2->clearRequests();
    EXPECT_EQ(ctrl.setBrightness(9, false), 0);
    EXPECT_TRUE(writes(*cam1).empty());
    ASSERT_EQ(writes(*cam2).size(), 1u);
    EXPECT_EQ(writes(*cam2)[0].value, 9);
    EXPECT_EQ(ctrl.getBrightness().val, 9);
    // An empty map drops every helper: the next call looks the camera up again.
    UsbUvcMacCache::shared().setMap({});
    EXPECT_TRUE(UsbUvcMacCache::shared().map().empty());
    // 7 is the value the first camera got before the swap, which shows that the new lookup goes by
    // location again and not by the replaced entry.
    EXPECT_EQ(ctrl.getBrightness().val, 7);
    EXPECT_EQ(UsbUvcMacCache::shared().map().size(), 1u);
}
