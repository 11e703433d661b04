/*
 * Checks how MacCameraMonitoring reads, plans and locks camera frame rates, with simulated cameras
 * in place of hardware. Each test puts a simulated backend in through SimScope, adds cameras with
 * hand-written format tables, and calls the functions with a device index, the camera's place in
 * the backend's list. It then compares the returned values, the log lines, and the set and lock
 * calls that the simulated camera recorded. The backend is one setting for the whole process, so a
 * SimScope has to restore the previous one when it ends.
 */
#include "MacCameraMonitoring.h"
#include "VnSimCapture.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

using namespace vn::os::capture;

namespace {

// A range from two rates (frames per second as fractions of a second).
FrameRateRange range(FrameDuration shortest, FrameDuration longest)
{
    // Durations are the inverse of rates, so the shortest one gives the top rate: range(k60fps,
    // k1fps) means 1 to 60 fps. One planning case passes them the other way round.
    return {shortest, longest};
}
FrameDuration per(int64_t value, int32_t timescale)
{
    return {value, timescale};
}

VideoFormat fmt(int w, int h, std::vector<FrameRateRange> ranges)
{
    return {w, h, 0x47504A4D /* MJPG */, std::move(ranges)};
}

// Replaces the process-wide capture backend for one scope; the destructor puts back the one
// setCaptureBackend() returned. Two scopes alive at once nest, since the inner one ends first and
// hands back the outer one's backend.
struct SimScope {
    std::shared_ptr<SimCaptureBackend> backend = std::make_shared<SimCaptureBackend>();
    std::shared_ptr<CaptureBackend> previous;
    SimScope() { previous = setCaptureBackend(backend); }
    ~SimScope() { setCaptureBackend(previous); }
    std::shared_ptr<SimCaptureDevice> add(std::vector<VideoFormat> formats, int active = 0)
    {
        auto d = std::make_shared<SimCaptureDevice>("Cam \"A\"", std::move(formats));
        d->setActiveFormatIndex(active);
        devices.push_back(d);
        // The whole list is handed over again after each add, so the n-th camera added answers to
        // index n - 1.
        backend->setDevices(devices);
        return d;
    }
    std::vector<std::shared_ptr<CaptureDevice>> devices;
};

const FrameDuration k1fps = per(1, 1);
const FrameDuration k15fps = per(1, 15);
const FrameDuration k2997fps = per(1001, 30000);
const FrameDuration k30fps = per(100, 3000);  // the device's own form of 1/30
const FrameDuration k60fps = per(1, 60);

}  // namespace

TEST(MacCameraMonitoring, MaxFrameDurationTable)
{
    SimScope sim;
    sim.add({fmt(640, 480, {range(k15fps, k1fps), range(per(1, 10), per(1, 5))}),
             fmt(1280, 720, {}),
             fmt(1920, 1080, {range(k2997fps, k1fps), range(k60fps, k1fps)}),
             fmt(1920, 1080, {range(per(1, 120), k1fps)}),  // second 1080p format: never looked at
             fmt(3840, 2160, {range(per(1, 0), k1fps), range(per(2, 49), k1fps)})});
    vn::test::LogCapture log;
    // The result does not fall below 30 once a format matches: tops of 15 and 10 fps still give
    // 30. A size that matches nothing gives 0 instead, as does a bad index.
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 640, 480), 30);   // all ranges end at 15
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 1280, 720), 30);  // no ranges
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 1920, 1080), 60);
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 3840, 2160), 30); // invalid range skipped; 24.5 < 30
    EXPECT_TRUE(log.contains("[MacFps] maxFrameDuration: dev=0 name=\"Cam \\\"A\\\"\" res=1920x1080 "
                             "ranges=[1.00~29.97, 1.00~60.00] => max=60fps"));
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 1024, 768), 0);
    EXPECT_TRUE(log.contains("[MacFps] maxFrameDuration: no format matched 1024x768 on Cam \"A\""));
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(1, 640, 480), 0);
    EXPECT_TRUE(log.contains("[MacFps] maxFrameDuration: invalid device index 1 (deviceCount=1)"));
    EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(-1, 640, 480), 0);
}

TEST(MacCameraMonitoring, FrameRateSupportedLooksOnlyAtTheHighBound)
{
    SimScope sim;
    sim.add({fmt(1280, 720, {range(k60fps, k1fps)}), fmt(1920, 1080, {range(k2997fps, k1fps), range(k60fps, k1fps)})});
    // A rate passes when it is within 0.5 of the top of one of the format's ranges. Against 29.97,
    // 29.48 is 0.49 away and passes, 29.46 is 0.51 away and fails; 60.5 sits exactly on the limit
    // and passes. 25 lies inside 1~29.97 but near no top, so it fails.
    const struct {
        int w, h;
        double fps;
        bool supported;
    } cases[] = {
        {1920, 1080, 30, true},  {1920, 1080, 29.48, true}, {1920, 1080, 29.46, false}, {1920, 1080, 25, false},
        {1920, 1080, 60, true},  {1920, 1080, 60.5, true},  {1920, 1080, 0, false},     {1920, 1080, -30, false},
        {1280, 720, 30, false},  {1920, 1081, 30, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacCameraMonitoring::isFrameRateSupported(0, c.w, c.h, c.fps), c.supported) << c.w << "x" << c.h << "@" << c.fps;
    EXPECT_FALSE(MacCameraMonitoring::isFrameRateSupported(1, 1920, 1080, 30));
}

TEST(MacCameraMonitoring, PlanningTable)
{
    // The plan takes the range nearest to the target and clamps the target into it. At either end
    // of a range the range's own duration is used; in between it is counted in millionths of a
    // second, so 24 fps becomes 41667/1000000. In the tie, 30 is 10 away from both 20 and 40, and
    // the first range gives 20.
    const struct {
        const char* name;
        std::vector<FrameRateRange> ranges;
        double target;
        double planned;
        FrameDuration duration;
        double rangeMin, rangeMax;
        const char* rangesText;
    } cases[] = {
        {"24 inside 1~30: exact 1/24", {range(k30fps, k1fps)}, 24, 24, per(41667, 1000000), 1, 30, "1.00~30.00"},
        {"30 at the top: the range's own minimum", {range(k30fps, k1fps)}, 30, 30, k30fps, 1, 30, "1.00~30.00"},
        {"60 from the second range", {range(k30fps, k1fps), range(k60fps, k30fps)}, 60, 60, k60fps, 1, 60,
         "1.00~30.00, 30.00~60.00"},
        {"tie keeps the first range", {range(per(1, 20), k1fps), range(k60fps, per(1, 40))}, 30, 20, per(1, 20), 1, 60,
         "1.00~20.00, 40.00~60.00"},
        {"above every range: clamped to the top", {range(k2997fps, k1fps)}, 60, 30000.0 / 1001, k2997fps, 1,
         30000.0 / 1001, "1.00~29.97"},
        {"at the low end: the longest duration", {range(k30fps, per(1, 5))}, 5, 5, per(1, 5), 5, 30, "5.00~30.00"},
        {"durations listed the other way round", {range(k1fps, k30fps)}, 30, 30, k30fps, 1, 30, "1.00~30.00"},
        {"invalid range skipped", {range(per(0, 1), k1fps), range(k30fps, k1fps)}, 25, 25, per(40000, 1000000), 1, 30,
         "1.00~30.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimScope sim;
        auto dev = sim.add({fmt(1920, 1080, c.ranges)});
        dev->setActiveDurations(k30fps, k30fps);
        // The device stores what it is given, so the read-back matches the planned rate.
        const MacFpsLockResult r = MacCameraMonitoring::lockVideoFrameRate(0, c.target);
        EXPECT_NEAR(r.plannedFps, c.planned, 1e-9);
        EXPECT_DOUBLE_EQ(r.rangeMinFps, c.rangeMin);
        EXPECT_NEAR(r.rangeMaxFps, c.rangeMax, 1e-9);
        EXPECT_EQ(r.rangesText, c.rangesText);
        const auto calls = dev->setCalls();
        // Setting both the minimum and the maximum to one duration pins the rate, hence two calls.
        // ASSERT leaves the test if the count differs, before they are indexed.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].duration.value, c.duration.value);
        EXPECT_EQ(calls[0].duration.timescale, c.duration.timescale);
        EXPECT_EQ(calls[1].duration.value, c.duration.value);
        EXPECT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(r.reason, "ok");
        // The applied rate comes from the duration read back, not from the plan: 24 planned is
        // stored as 0.041667 s, which gives about 23.9998.
        EXPECT_NEAR(r.appliedFps, 1.0 / c.duration.seconds(), 1e-9);
        EXPECT_EQ(dev->lockDepth(), 0);
        EXPECT_EQ(r.deviceCount, 1);
    }
}

TEST(MacCameraMonitoring, SetOrderFollowsTheCurrentMaximum)
{
    for (const bool longerThanCurrentMax : {true, false}) {
        SimScope sim;
        auto dev = sim.add({fmt(1280, 720, {range(k60fps, k1fps)})});
        // The target duration is 1/24 s, about 0.0417 s. With a current maximum of 1/60 s, setting
        // the minimum first would lift it above the maximum, so the maximum goes first; with 1/10
        // s there is room and the minimum goes first.
        dev->setActiveDurations(k60fps, longerThanCurrentMax ? k60fps : per(1, 10));
        MacCameraMonitoring::lockVideoFrameRate(0, 24);
        const auto calls = dev->setCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].min, !longerThanCurrentMax) << "D longer than the current maximum sets the maximum first";
    }
}

TEST(MacCameraMonitoring, FailureReasons)
{
    {
        SimScope sim;
        sim.add({fmt(640, 480, {range(k30fps, k1fps)})});
        for (const int index : {-1, 1}) {
            const MacFpsLockResult r = MacCameraMonitoring::lockVideoFrameRate(index, 30);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.reason, "device index out of range");
            EXPECT_EQ(r.deviceCount, 1);
            EXPECT_EQ(r.deviceIndex, index);
            EXPECT_DOUBLE_EQ(r.targetFps, 30);
        }
    }
    {
        SimScope sim;
        EXPECT_EQ(MacCameraMonitoring::lockVideoFrameRate(0, 30).reason, "device index out of range");
        // The list now has one entry that is null: index 0 passes the range check, and the null
        // check has its own reason.
        sim.backend->setDevices({nullptr});
        EXPECT_EQ(MacCameraMonitoring::lockVideoFrameRate(0, 30).reason, "device is nil");
        EXPECT_EQ(MacCameraMonitoring::maxFrameDuration(0, 640, 480), 0);
    }
    {
        SimScope sim;
        auto dev = sim.add({fmt(640, 480, {})});
        EXPECT_EQ(MacCameraMonitoring::lockVideoFrameRate(0, 30).reason, "activeFormat has no frame rate range");
        dev->setActiveFormatIndex(-1);
        EXPECT_EQ(MacCameraMonitoring::lockVideoFrameRate(0, 30).reason, "activeFormat has no frame rate range");
        dev->setFormats({fmt(640, 480, {range(per(0, 1), k1fps), range(per(1, 0), k1fps)})});
        dev->setActiveFormatIndex(0);
        const MacFpsLockResult r = MacCameraMonitoring::lockVideoFrameRate(0, 30);
        EXPECT_EQ(r.reason, "no usable frame rate range");
        EXPECT_TRUE(r.rangesText.isEmpty());
        // Without a usable range there is nothing to plan, so the three failures above return
        // before the device is locked.
        EXPECT_EQ(dev->lockCalls(), 0);
    }
    {
        SimScope sim;
        auto dev = sim.add({fmt(640, 480, {range(k30fps, k1fps)})});
        dev->failLock("device busy");
        EXPECT_EQ(MacCameraMonitoring::lockVideoFrameRate(0, 30).reason, "lockForConfiguration failed: device busy");
        dev->failLock("");
        EXPECT_EQ(MacCameraMonitoring::lockVideoFrameRate(0, 30).reason, "lockForConfiguration failed: unknown");
        EXPECT_TRUE(dev->setCalls().empty());
        EXPECT_EQ(dev->lockDepth(), 0);
    }
}

TEST(MacCameraMonitoring, RefusedSetIsRetriedOnceInTheOtherOrder)
{
    SimScope sim;
    auto dev = sim.add({fmt(640, 480, {range(k30fps, k1fps)})});
    dev->setActiveDurations(k30fps, k30fps);
    // 1/24 s is longer than the current 1/30 s, so the first try starts with the maximum and is
    // refused there. The second try sets the minimum and then the maximum, which makes three
    // recorded calls.
    dev->failNextSets(1, {"InvalidArgument", "first refusal"});
    MacFpsLockResult r = MacCameraMonitoring::lockVideoFrameRate(0, 24);
    EXPECT_TRUE(r.ok);
    auto calls = dev->setCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].failed);
    EXPECT_NE(calls[0].min, calls[1].min);  // second try in the opposite order

    SimScope sim2;
    dev = sim2.add({fmt(640, 480, {range(k30fps, k1fps)})});
    dev->setActiveDurations(k30fps, k30fps);
    // One refusal for each try: both stop at their first set. The reason carries the second
    // refusal and then the first, with an empty name printed as (nil).
    dev->failNextSets(2, {"", "refused"});
    r = MacCameraMonitoring::lockVideoFrameRate(0, 24);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "ObjC exception: (nil) / refused (first try: refused)");
    EXPECT_DOUBLE_EQ(r.appliedFps, 0);
    EXPECT_EQ(dev->lockDepth(), 0);  // unlocked after the failure
}

TEST(MacCameraMonitoring, ReadBackTolerance)
{
    const struct {
        FrameDuration stored;
        bool ok;
        const char* reason;
    } cases[] = {
        {per(334, 10000), true, "ok"},  // 1/0.0334 = 29.94
        {per(400, 10000), false, "readback mismatch: expect 30.00fps, got minDuration=0.04000s maxDuration=0.04000s"},
        {per(0, 1), false, "readback mismatch: expect 30.00fps, got minDuration=0.00000s maxDuration=0.00000s"},
    };
    for (const auto& c : cases) {
        SimScope sim;
        auto dev = sim.add({fmt(640, 480, {range(k30fps, k1fps)})});
        dev->setActiveDurations(k30fps, k30fps);
        // Whatever is set, the camera stores this value, so the check after the set sees a rate
        // the plan did not ask for. 0.0334 s is 0.06 fps off 30 and accepted; 0.04 s is 25 fps and
        // is not.
        dev->setQuantizer([&](FrameDuration) { return c.stored; });
        const MacFpsLockResult r = MacCameraMonitoring::lockVideoFrameRate(0, 30);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.reason, c.reason);
        const double s = c.stored.seconds();
        EXPECT_DOUBLE_EQ(r.appliedFps, s > 0 ? 2.0 / (2 * s) : 0.0);
    }
}

TEST(MacCameraMonitoring, LockVideoHoldsTheLockUntilUnlock)
{
    SimScope sim;
    auto dev = sim.add({fmt(640, 480, {range(k30fps, k1fps)})});
    // Unlike lockVideoFrameRate(), which releases the lock itself, this one leaves it held until
    // unlockVideo() for the same index.
    MacCameraMonitoring::lockVideo(0);
    EXPECT_EQ(dev->lockDepth(), 1);
    MacCameraMonitoring::lockVideo(5);  // invalid index: nothing
    MacCameraMonitoring::unlockVideo(0);
    EXPECT_EQ(dev->lockDepth(), 0);
    sim.backend->setDevices({nullptr});
    vn::test::LogCapture log;
    MacCameraMonitoring::lockVideo(0);
    EXPECT_TRUE(log.contains("not found camera device"));
}
