#include "MacCameraMonitoring.h"
#include "MacFpsPolicy.h"
#include "VnSimCapture.h"
#include "VnSimUsbBackend.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vn::os::capture;

namespace {

FrameDuration per(int fps)
{
    return {1, fps};
}

// Two cameras on the simulated bus and the same two as capture devices, in one order.
struct Table {
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    std::shared_ptr<SimCaptureBackend> capture = std::make_shared<SimCaptureBackend>();
    std::shared_ptr<vn::os::usb::UsbBackend> prevUsb;
    std::shared_ptr<CaptureBackend> prevCapture;
    std::shared_ptr<SimCaptureDevice> cam;
    QString id;

    // The second camera's 1920x1080 format lists ranges from 5 up to these rates.
    explicit Table(std::vector<int> maxRates)
    {
        prevUsb = vn::os::usb::setUsbBackend(usb);
        prevCapture = setCaptureBackend(capture);
        vn::os::usb::UsbWalkEntry a;
        a.vendorId = 0x2D6B;
        a.productId = 0x00C0;
        a.locationId = 0x01100000;
        a.videoNode = "/dev/video0";
        vn::os::usb::UsbWalkEntry b = a;
        b.productId = 0x00FC;
        b.locationId = 0x01200000;
        b.videoNode = "/dev/video2";
        usb->plug(a);
        usb->plug(b);
        id = QString::fromStdString(vn::os::usb::makeUvcUniqueId(b.locationId, b.vendorId, b.productId));
        std::vector<FrameRateRange> ranges;
        for (int r : maxRates)
            ranges.push_back({per(r), per(5)});  // 5 to r frames per second
        auto first = std::make_shared<SimCaptureDevice>("Cam A", std::vector<VideoFormat>{{1280, 720, 0, {}}});
        cam = std::make_shared<SimCaptureDevice>(
            "Cam B", std::vector<VideoFormat>{{1280, 720, 0, {{per(30), per(30)}}}, {1920, 1080, 0, ranges}});
        cam->setActiveFormatIndex(1);
        cam->setActiveDurations(per(maxRates.empty() ? 30 : maxRates.back()),
                                per(maxRates.empty() ? 30 : maxRates.back()));
        capture->setDevices({first, cam});
    }
    ~Table()
    {
        vn::os::usb::setUsbBackend(prevUsb);
        setCaptureBackend(prevCapture);
    }
};

struct Opens {
    std::vector<int> rates;
    std::vector<bool> answers;  // one per call; false after the list
    MacFpsPolicy::OpenFn fn()
    {
        return [this](int fps) {
            const size_t i = rates.size();
            rates.push_back(fps);
            return i < answers.size() && answers[i];
        };
    }
};

}  // namespace

TEST(MacFpsPolicy, OpensAtTheLargestRateAndLocksBack)
{
    Table t({60});
    vn::test::LogCapture log;
    Opens o{{}, {true}};
    MacFpsPolicy::Plan p;
    ASSERT_TRUE(MacFpsPolicy::open(5, t.id, 1920, 1080, 30, o.fn(), &p));
    EXPECT_EQ(o.rates, std::vector<int>{60});
    EXPECT_EQ(p.devIndex, 1);
    EXPECT_EQ(p.maxSupportedFps, 60);
    EXPECT_TRUE(p.restoreFps);
    EXPECT_TRUE(
        log.contains("userFps=30 userFpsSupported=no fpsProbe=on maxSupportedFps=60 openFps=60 restoreFps=true"));
    MacFpsPolicy::lock(5, t.id, p);
    EXPECT_TRUE(log.contains("[MacFps] lock begin: cam=5 devIndex=1 target=30 openFps=60"));
    EXPECT_TRUE(log.contains(
        "[MacFps] lock: cam=5 devIndex=1/2 target=30 planned=30.00 applied=30.00 ranges=[5.00~60.00] ok=true"));
    EXPECT_TRUE(log.contains("[MacFps] run in over macOS Sequoia(15.0) cam=5 openFps=60 userFps=30"));
    EXPECT_GE(t.cam->setCalls().size(), 1u);  // the device was asked to change its durations
}

TEST(MacFpsPolicy, ListedRateOpensDirectly)
{
    Table t({30});
    vn::test::LogCapture log;
    Opens o{{}, {true}};
    MacFpsPolicy::Plan p;
    ASSERT_TRUE(MacFpsPolicy::open(5, t.id, 1920, 1080, 30, o.fn(), &p));
    EXPECT_EQ(o.rates, std::vector<int>{30});
    EXPECT_FALSE(p.restoreFps);
    EXPECT_TRUE(log.contains("[MacFps] prepare: cam=5 device supports 30fps, opening with user fps directly"));
    MacFpsPolicy::lock(5, t.id, p);
    EXPECT_TRUE(log.contains("[MacFps] lock: cam=5 skipped (openFps == userFps=30)"));
    EXPECT_TRUE(t.cam->setCalls().empty());
}

TEST(MacFpsPolicy, OneRetryAtTheLargestRate)
{
    // 30 is listed, 60 too: the user's rate is tried first, then 60 once.
    for (bool retryOpens : {true, false}) {
        Table t({30, 60});
        vn::test::LogCapture log;
        Opens o{{}, {false, retryOpens}};
        MacFpsPolicy::Plan p;
        EXPECT_EQ(MacFpsPolicy::open(5, t.id, 1920, 1080, 30, o.fn(), &p), retryOpens);
        EXPECT_EQ(o.rates, (std::vector<int>{30, 60}));
        EXPECT_EQ(p.openFps, 60);
        EXPECT_TRUE(p.restoreFps);  // set whatever the retry gave
        EXPECT_TRUE(
            log.contains("[MacFps] retry: cam=5 open with user fps 30 failed, retry with max supported fps 60"));
        EXPECT_TRUE(log.contains(
            QStringLiteral("[MacFps] retry result: cam=5 openFps=60 opened=%1").arg(retryOpens ? "true" : "false")));
    }
}

TEST(MacFpsPolicy, NoRateKnownNoRetry)
{
    Table t({60});
    vn::test::LogCapture log;
    Opens o{{}, {false}};
    MacFpsPolicy::Plan p;
    EXPECT_FALSE(MacFpsPolicy::open(5, t.id, 3840, 2160, 30, o.fn(), &p));  // no such format
    EXPECT_EQ(o.rates, std::vector<int>{30});
    EXPECT_EQ(p.maxSupportedFps, 0);
    EXPECT_TRUE(
        log.contains("[MacFps] prepare: cam=5 devIndex=1 maxFrameDuration unavailable, opening with user fps 30"));
    // An unknown device: index -1, the same path.
    Opens q{{}, {false}};
    EXPECT_FALSE(MacFpsPolicy::open(6, "0xdead2d6b00fc", 1920, 1080, 30, q.fn(), &p));
    EXPECT_EQ(p.devIndex, -1);
    EXPECT_EQ(q.rates, std::vector<int>{30});
}

TEST(MacFpsPolicy, NoUserRate)
{
    Table t({30});
    vn::test::LogCapture log;
    Opens o{{}, {true}};
    MacFpsPolicy::Plan p;
    ASSERT_TRUE(MacFpsPolicy::open(5, t.id, 1920, 1080, 0, o.fn(), &p));
    EXPECT_EQ(o.rates, std::vector<int>{30});
    EXPECT_TRUE(p.restoreFps);
    EXPECT_TRUE(log.contains("userFpsSupported=n/a"));
    MacFpsPolicy::lock(5, t.id, p);
    EXPECT_TRUE(log.contains("[MacFps] lock skipped: cam=5 invalid userFps(0), keep openFps=30fps"));
    MacFpsPolicy v;
    v.published(p.openFps, p.userFps);
    for (int i = 0; i < 5; ++i)
        v.verifyOnce(5, 30.0);
    EXPECT_EQ(log.count("[MacFps] verify"), 0);
}

TEST(MacFpsPolicy, VerificationOncePerOpenOnTheThirdWindow)
{
    struct Case {
        int o, u;
        double measured;
        const char* line;
    } cases[] = {
        {60, 30, 27.0, "[MacFps] verify: cam=5 measured=27.0fps ~= userFps=30 (openFps=60) => PASS lock effective"},
        {60, 30, 26.9, "[MacFps] verify: cam=5 measured=26.9fps matches neither openFps=60 nor userFps=30"},
        {60, 30, 59.0,
         "[MacFps] verify: cam=5 measured=59.0fps ~= openFps=60 but userFps=30 => FAIL lock not effective!"},
        {30, 30, 29.5,
         "[MacFps] verify: cam=5 openFps=userFps=30 measured=29.5fps => PASS (no frame rate lock needed)"},
    };
    for (const Case& c : cases) {
        vn::test::LogCapture log;
        MacFpsPolicy v;
        v.verifyOnce(5, c.measured);  // no open yet
        v.published(c.o, c.u);
        v.verifyOnce(5, c.measured);
        v.verifyOnce(5, c.measured);
        EXPECT_EQ(log.count("[MacFps] verify"), 0);
        v.verifyOnce(5, c.measured);
        v.verifyOnce(5, c.measured);
        EXPECT_EQ(log.count("[MacFps] verify"), 1) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        v.published(c.o, c.u);  // a new open arms one more
        for (int i = 0; i < 3; ++i)
            v.verifyOnce(5, c.measured);
        EXPECT_EQ(log.count("[MacFps] verify"), 2);
    }
}

namespace {

// A capture device on a node, as the V4L2 backend reports it.
class NodeDevice final : public CaptureDevice {
public:
    NodeDevice(std::string node, std::vector<VideoFormat> formats)
        : node_(std::move(node)), sim_("Cam", std::move(formats))
    {}
    std::string name() const override { return sim_.name(); }
    std::string node() const override { return node_; }
    std::vector<VideoFormat> formats() const override { return sim_.formats(); }
    std::optional<VideoFormat> activeFormat() const override { return sim_.activeFormat(); }
    FrameDuration activeMinFrameDuration() const override { return sim_.activeMinFrameDuration(); }
    FrameDuration activeMaxFrameDuration() const override { return sim_.activeMaxFrameDuration(); }
    bool lockForConfiguration(std::string* e) override { return sim_.lockForConfiguration(e); }
    void unlockForConfiguration() override { sim_.unlockForConfiguration(); }
    std::optional<SetError> setActiveMinFrameDuration(FrameDuration d) override
    {
        return sim_.setActiveMinFrameDuration(d);
    }
    std::optional<SetError> setActiveMaxFrameDuration(FrameDuration d) override
    {
        return sim_.setActiveMaxFrameDuration(d);
    }

private:
    std::string node_;
    SimCaptureDevice sim_;
};

}  // namespace

// A video node that is no capture device (an output or codec node) sits before the
// camera in the system's list: the frame-rate queries still find the camera at the
// index getSystemVideoIndex gives.
TEST(MacFpsPolicy, CamerasCountedAlikeWithANonCaptureNodeFirst)
{
    auto usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    auto capture = std::make_shared<SimCaptureBackend>();
    auto prevUsb = vn::os::usb::setUsbBackend(usb);
    auto prevCapture = setCaptureBackend(capture);
    vn::os::usb::UsbWalkEntry output;
    output.vendorId = 0x1D6B;
    output.productId = 0x0104;
    output.locationId = 0x01100000;
    output.videoNode = "/dev/video0";
    vn::os::usb::UsbWalkEntry cam = output;
    cam.vendorId = 0x2D6B;
    cam.productId = 0x00FC;
    cam.locationId = 0x01200000;
    cam.videoNode = "/dev/video2";
    usb->plug(output);
    usb->plug(cam);
    capture->setDevices(
        {std::make_shared<NodeDevice>("/dev/video2", std::vector<VideoFormat>{{1920, 1080, 0, {{per(60), per(5)}}}})});
    const QString id =
        QString::fromStdString(vn::os::usb::makeUvcUniqueId(cam.locationId, cam.vendorId, cam.productId));
    Opens o{{}, {true}};
    MacFpsPolicy::Plan p;
    ASSERT_TRUE(MacFpsPolicy::open(5, id, 1920, 1080, 30, o.fn(), &p));
    EXPECT_EQ(p.devIndex, 1);
    EXPECT_EQ(p.maxSupportedFps, 60);  // found at index 1, not "invalid device index"
    vn::test::LogCapture log;
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 1920, 1080), 0);  // the output node
    EXPECT_TRUE(log.contains("[MacFps] maxFrameDuration: nil device at index 0"));
    vn::os::usb::setUsbBackend(prevUsb);
    setCaptureBackend(prevCapture);
}
