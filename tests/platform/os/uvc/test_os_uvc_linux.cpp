// The Linux UVC backend's kernel requests, checked through its seam against a recording fake.
#include "linux/VnLinuxUvc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <map>
#include <mutex>
#include <set>

using namespace vn::os::uvc;

namespace {

// One kernel request as the fake saw it. Fields that a request has no use for keep their zero.
struct Call {
    unsigned long request;
    uint32_t id = 0;    // control id (V4L2) or unit << 8 | selector (UVC query)
    int64_t value = 0;  // S_CTRL value, UVC query code
    uint16_t size = 0;
};

// Stands in for the kernel behind the backend's system calls. A call is recorded before its result
// is decided, so refused requests show up in the list too. The mutex is needed because the link
// can wait for events on another thread while the test adds them.
class RecordingIo final : public UvcSystemIo {
public:
    std::mutex mutex;
    std::vector<Call> calls;
    std::vector<std::string> opened, read;
    // Returned by openNode as it is: a descriptor when not negative, otherwise a negated errno.
    int openResult = 7;
    std::map<uint32_t, v4l2_queryctrl> controls;
    std::map<uint32_t, int32_t> values;
    // The index has to stay below 16, or it would run into the bits of the id.
    std::set<uint32_t> menuEntries;  // (id << 4) | index
    // Runs with the mutex held, so it must not call take() or lock the mutex itself. When unset,
    // extension unit queries fail with -EINVAL.
    std::function<int(uvc_xu_control_query&)> xu;
    // Ids of changed controls, oldest first. Add to it under the mutex and then notify eventCv, or
    // a waiter may sleep until its timeout.
    std::deque<uint32_t> events;
    std::condition_variable eventCv;

    // Adding an id again replaces both its description and its value, which the tests use to
    // change flags. It takes no lock, so call it while no other thread is using the fake.
    void addControl(uint32_t id, int32_t min, int32_t max, int32_t step, int32_t def, int32_t value, uint32_t flags = 0)
    {
        v4l2_queryctrl q{};
        q.id = id;
        q.minimum = min;
        q.maximum = max;
        q.step = step;
        q.default_value = def;
        q.flags = flags;
        controls[id] = q;
        values[id] = value;
    }

    int openNode(const std::string& path) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened.push_back(path);
        return openResult;
    }
    void closeNode(int) override {}
    bool readFile(const std::string& path, std::vector<uint8_t>& out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        read.push_back(path);
        out = {18, 1, 0, 2};
        return true;
    }
    int waitEvent(int, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before sleeping, so an event queued earlier is noticed at once.
        // The event stays in the queue; only VIDIOC_DQEVENT removes it.
        eventCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !events.empty(); });
        return events.empty() ? 0 : 1;
    }
    int ioctl(int, unsigned long request, void* arg) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        Call c{request};
        switch (request) {
        case VIDIOC_QUERYCTRL: {
            auto* q = static_cast<v4l2_queryctrl*>(arg);
            c.id = q->id;
            calls.push_back(c);
            const auto it = controls.find(q->id);
            if (it == controls.end())
                return -EINVAL;
            *q = it->second;
            return 0;
        }
        case VIDIOC_G_CTRL:
        case VIDIOC_S_CTRL: {
            auto* ctl = static_cast<v4l2_control*>(arg);
            c.id = ctl->id;
            // For a get this is whatever the caller left in the struct, so the recorded value
            // means something only for VIDIOC_S_CTRL.
            c.value = ctl->value;
            calls.push_back(c);
            if (!values.count(ctl->id))
                return -EINVAL;
            if (request == VIDIOC_S_CTRL)
                values[ctl->id] = ctl->value;
            else
                ctl->value = values[ctl->id];
            return 0;
        }
        case VIDIOC_QUERYMENU: {
            auto* m = static_cast<v4l2_querymenu*>(arg);
            c.id = m->id;
            c.value = m->index;
            calls.push_back(c);
            return menuEntries.count((m->id << 4) | m->index) ? 0 : -EINVAL;
        }
        case UVCIOC_CTRL_QUERY: {
            auto* q = static_cast<uvc_xu_control_query*>(arg);
            // Unit 6 with selector 3 is recorded as 0x0603.
            c.id = uint32_t(q->unit << 8 | q->selector);
            c.value = q->query;
            c.size = q->size;
            calls.push_back(c);
            return xu ? xu(*q) : -EINVAL;
        }
        case VIDIOC_SUBSCRIBE_EVENT:
        case VIDIOC_UNSUBSCRIBE_EVENT: {
            auto* s = static_cast<v4l2_event_subscription*>(arg);
            // Subscribing succeeds for any id, even one never given to addControl.
            c.id = s->id;
            c.value = s->type;
            calls.push_back(c);
            return 0;
        }
        case VIDIOC_DQEVENT: {
            calls.push_back(c);
            // An empty queue answers -ENOENT, which tells the caller that there is nothing more to
            // fetch.
            if (events.empty())
                return -ENOENT;
            auto* e = static_cast<v4l2_event*>(arg);
            e->type = V4L2_EVENT_CTRL;
            e->id = events.front();
            events.pop_front();
            return 0;
        }
        // -ENOTTY is the usual errno for a request that a device does not know.
        default: calls.push_back(c); return -ENOTTY;
        }
    }

    std::vector<Call> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Handing the list over and emptying it happen under one lock. The next take() therefore
        // shows only the calls made since this one.
        return std::exchange(calls, {});
    }
};

// Builds a UVC class request as it would go over USB. The type is 0x21 for host to device and 0xA1
// for device to host. Selector and unit go in the high bytes, so selector 3 on unit 6 gives wValue
// 0x0300 and wIndex 0x0600. The data pointer is only borrowed, so the buffer must outlive the
// request.
UvcControlRequest request(UvcUnitKind kind, uint8_t code, uint8_t selector, uint8_t unit, uint8_t* data,
                          uint16_t length)
{
    UvcControlRequest r;
    r.bmRequestType = code == kUvcSetCur ? 0x21 : 0xA1;
    r.bRequest = code;
    r.wValue = uint16_t(selector << 8);
    r.wIndex = uint16_t(unit << 8);
    r.wLength = length;
    r.data = data;
    r.unitKind = kind;
    return r;
}

// Gives each test a link that is already open on a fake with no controls; tests add the ones they
// need.
class LinuxUvcTest : public testing::Test {
protected:
    std::shared_ptr<RecordingIo> io = std::make_shared<RecordingIo>();
    std::shared_ptr<UvcCameraLink> link;

    void SetUp() override
    {
        UvcCameraIdentity id;
        id.videoNode = "/dev/video3";
        link = makeLinuxUvcBackend(io)->openCamera(id);
        ASSERT_TRUE(link);
        ASSERT_EQ(link->openInterface(), kIOReturnSuccess);
        // Drops whatever opening the link recorded, so that the tests can count calls from zero.
        io->take();
    }
};

TEST(LinuxUvcBackend, NodeAndDescriptorsOfTheCamera)
{
    auto io = std::make_shared<RecordingIo>();
    auto backend = makeLinuxUvcBackend(io);
    EXPECT_FALSE(backend->openCamera(UvcCameraIdentity{})) << "a device without a video node";
    UvcCameraIdentity id;
    id.videoNode = "/dev/video3";
    auto link = backend->openCamera(id);
    ASSERT_TRUE(link);
    // The descriptors are available before openInterface() is called.
    EXPECT_EQ(link->descriptors().size(), 4u);
    // The device link of a video node leads to the USB interface, and the descriptors file belongs
    // to the device one level above it.
    EXPECT_EQ(io->read, std::vector<std::string>{"/sys/class/video4linux/video3/device/../descriptors"});
    uint8_t b[2];
    UvcControlRequest r = request(UvcUnitKind::ProcessingUnit, kUvcGetCur, UVC_PU_BRIGHTNESS_CONTROL, 2, b, 2);
    EXPECT_EQ(link->controlRequest(r), kIOReturnNotOpen);
    // The same link is opened three times over, which shows that a failed open can be tried again.
    io->openResult = -EBUSY;
    EXPECT_EQ(link->openInterface(), kIOReturnExclusiveAccess);
    io->openResult = -ENODEV;
    EXPECT_EQ(link->openInterface(), kIOReturnNoDevice);
    io->openResult = 5;
    EXPECT_EQ(link->openInterface(), kIOReturnSuccess);
    EXPECT_EQ(io->opened.back(), "/dev/video3");
}

TEST_F(LinuxUvcTest, StandardRequestsBecomeControlQueriesGetsAndSets)
{
    io->addControl(V4L2_CID_BRIGHTNESS, -64, 64, 1, 0, -7);
    uint8_t b[2] = {};
    // Sends one brightness request through the shared buffer b and checks that transferred is the
    // full length on success and zero on failure.
    const auto run = [&](uint8_t code, uint16_t length = 2) {
        UvcControlRequest r = request(UvcUnitKind::ProcessingUnit, code, UVC_PU_BRIGHTNESS_CONTROL, 2, b, length);
        const IOReturn s = link->controlRequest(r);
        EXPECT_EQ(r.transferred, s == kIOReturnSuccess ? length : 0u);
        return s;
    };
    ASSERT_EQ(run(kUvcGetInfo, 1), kIOReturnSuccess);
    // Bit 0 says the control can be read and bit 1 that it can be set.
    EXPECT_EQ(b[0], 0x03);
    ASSERT_EQ(run(kUvcGetMin), kIOReturnSuccess);
    // Values are little-endian. The cast to 16 bits brings back the sign: -64 arrives as 0xC0,
    // 0xFF.
    EXPECT_EQ(int16_t(b[0] | b[1] << 8), -64);
    ASSERT_EQ(run(kUvcGetMax), kIOReturnSuccess);
    EXPECT_EQ(int16_t(b[0] | b[1] << 8), 64);
    ASSERT_EQ(run(kUvcGetCur), kIOReturnSuccess);
    EXPECT_EQ(int16_t(b[0] | b[1] << 8), -7);
    b[0] = 0xFB;  // -5
    b[1] = 0xFF;
    ASSERT_EQ(run(kUvcSetCur), kIOReturnSuccess);
    ASSERT_EQ(run(kUvcGetLen), kIOReturnSuccess);
    EXPECT_EQ(b[0], 2);
    // Brightness is two bytes long, so a four-byte read is refused.
    EXPECT_EQ(run(kUvcGetCur, 4), kIOReturnBadArgument);
    const auto calls = io->take();
    // Seven requests led to five kernel calls: info, minimum and maximum each query the control,
    // and the current value takes one get and one set. The length and the wrongly sized read are
    // settled without the kernel.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].request, VIDIOC_QUERYCTRL);
    EXPECT_EQ(calls[0].id, uint32_t(V4L2_CID_BRIGHTNESS));
    EXPECT_EQ(calls[3].request, VIDIOC_G_CTRL);
    EXPECT_EQ(calls[4].request, VIDIOC_S_CTRL);
    EXPECT_EQ(calls[4].value, -5);

    // A read-only control has no SET bit; a disabled one is not there.
    io->addControl(V4L2_CID_GAIN, 0, 100, 1, 0, 0, V4L2_CTRL_FLAG_READ_ONLY);
    UvcControlRequest info = request(UvcUnitKind::ProcessingUnit, kUvcGetInfo, UVC_PU_GAIN_CONTROL, 2, b, 1);
    ASSERT_EQ(link->controlRequest(info), kIOReturnSuccess);
    EXPECT_EQ(b[0], 0x01);
    io->addControl(V4L2_CID_GAIN, 0, 100, 1, 0, 0, V4L2_CTRL_FLAG_DISABLED);
    // A disabled control is reported as unsupported, unlike one the driver does not know, whose
    // -EINVAL becomes a bad argument below.
    EXPECT_EQ(link->controlRequest(info), kIOReturnUnsupported);
    // A control the driver lacks.
    UvcControlRequest hue = request(UvcUnitKind::ProcessingUnit, kUvcGetInfo, UVC_PU_HUE_CONTROL, 2, b, 1);
    EXPECT_EQ(link->controlRequest(hue), kIOReturnBadArgument);
}

TEST_F(LinuxUvcTest, MultiFieldRowsMapFieldByField)
{
    // One UVC control carries both axes as two 32-bit numbers, pan first, while V4L2 has a
    // separate control for each.
    io->addControl(V4L2_CID_PAN_ABSOLUTE, -36000, 36000, 3600, 0, 100);
    io->addControl(V4L2_CID_TILT_ABSOLUTE, -18000, 18000, 3600, 0, -200);
    uint8_t pt[8] = {};
    UvcControlRequest get = request(UvcUnitKind::CameraTerminal, kUvcGetCur, UVC_CT_PANTILT_ABSOLUTE_CONTROL, 1, pt, 8);
    ASSERT_EQ(link->controlRequest(get), kIOReturnSuccess);
    int32_t pan, tilt;
    // Copying avoids an unaligned read from the byte buffer. It takes the bytes in host order, so
    // the test expects a little-endian machine.
    std::memcpy(&pan, pt, 4);
    std::memcpy(&tilt, pt + 4, 4);
    EXPECT_EQ(pan, 100);
    EXPECT_EQ(tilt, -200);
    UvcControlRequest min = request(UvcUnitKind::CameraTerminal, kUvcGetMin, UVC_CT_PANTILT_ABSOLUTE_CONTROL, 1, pt, 8);
    ASSERT_EQ(link->controlRequest(min), kIOReturnSuccess);
    std::memcpy(&tilt, pt + 4, 4);
    EXPECT_EQ(tilt, -18000);
    pan = 7200;
    tilt = 3600;
    std::memcpy(pt, &pan, 4);
    std::memcpy(pt + 4, &tilt, 4);
    // Clears the calls of the two reads above, leaving just the set to be counted.
    io->take();
    UvcControlRequest set = request(UvcUnitKind::CameraTerminal, kUvcSetCur, UVC_CT_PANTILT_ABSOLUTE_CONTROL, 1, pt, 8);
    ASSERT_EQ(link->controlRequest(set), kIOReturnSuccess);
    const auto calls = io->take();
    // One set request becomes two writes, in the order in which the fields lie in the buffer.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, uint32_t(V4L2_CID_PAN_ABSOLUTE));
    EXPECT_EQ(calls[0].value, 7200);
    EXPECT_EQ(calls[1].id, uint32_t(V4L2_CID_TILT_ABSOLUTE));
    EXPECT_EQ(calls[1].value, 3600);

    io->addControl(V4L2_CID_BLUE_BALANCE, 0, 255, 1, 128, 10);
    io->addControl(V4L2_CID_RED_BALANCE, 0, 255, 1, 128, 20);
    uint8_t wb[4] = {};
    UvcControlRequest comp =
        request(UvcUnitKind::ProcessingUnit, kUvcGetCur, UVC_PU_WHITE_BALANCE_COMPONENT_CONTROL, 2, wb, 4);
    ASSERT_EQ(link->controlRequest(comp), kIOReturnSuccess);
    // Blue is the first 16-bit field and red the second, so the low byte of red is at offset 2.
    EXPECT_EQ(wb[0], 10);
    EXPECT_EQ(wb[2], 20);

    // Roll has no V4L2 control: not asked at all.
    uint8_t roll[2] = {};
    UvcControlRequest r = request(UvcUnitKind::CameraTerminal, kUvcGetInfo, UVC_CT_ROLL_ABSOLUTE_CONTROL, 1, roll, 1);
    EXPECT_EQ(link->controlRequest(r), kIOReturnUnsupported);
    // The two calls are the blue and red reads from above; the roll request added none.
    EXPECT_EQ(io->take().size(), 2u);
}

TEST_F(LinuxUvcTest, ExposureModeBitmapIsTheExposureMenu)
{
    // V4L2 numbers the exposure modes as menu entries, while UVC gives each mode one bit. Manual
    // is entry 1 and bit 0x01; aperture priority is entry 3 and bit 0x08.
    io->addControl(V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, V4L2_EXPOSURE_APERTURE_PRIORITY, V4L2_EXPOSURE_MANUAL);
    io->menuEntries = {(V4L2_CID_EXPOSURE_AUTO << 4) | V4L2_EXPOSURE_MANUAL,
                       (V4L2_CID_EXPOSURE_AUTO << 4) | V4L2_EXPOSURE_APERTURE_PRIORITY};
    uint8_t m = 0;
    const auto run = [&](uint8_t code) {
        UvcControlRequest r = request(UvcUnitKind::CameraTerminal, code, UVC_CT_AE_MODE_CONTROL, 1, &m, 1);
        return link->controlRequest(r);
    };
    // For this control the resolution request returns the set of modes on offer. The two menu
    // entries give 0x01 | 0x08 = 0x09.
    ASSERT_EQ(run(kUvcGetRes), kIOReturnSuccess);
    EXPECT_EQ(m, 0x09) << "manual and aperture priority";
    ASSERT_EQ(run(kUvcGetDef), kIOReturnSuccess);
    EXPECT_EQ(m, 8);
    ASSERT_EQ(run(kUvcGetCur), kIOReturnSuccess);
    EXPECT_EQ(m, 1);
    EXPECT_NE(run(kUvcGetMin), kIOReturnSuccess) << "a bitmap has no range";
    m = 8;
    ASSERT_EQ(run(kUvcSetCur), kIOReturnSuccess);
    // Bit 8 has been translated back to menu entry 3 on its way to the driver.
    EXPECT_EQ(io->values[V4L2_CID_EXPOSURE_AUTO], V4L2_EXPOSURE_APERTURE_PRIORITY);
    io->take();
    // Two bits at once name no single mode, so the request has to fail before it reaches the
    // kernel.
    m = 3;
    EXPECT_EQ(run(kUvcSetCur), kIOReturnBadArgument);
    EXPECT_TRUE(io->take().empty()) << "not a mode: nothing sent";
}

TEST_F(LinuxUvcTest, ExtensionUnitRequestsUseTheControlQuery)
{
    // Plays a two-byte control: it reports its length as a little-endian 2 and refuses any other
    // query whose size is not 2.
    io->xu = [](uvc_xu_control_query& q) {
        if (q.query == UVC_GET_LEN) {
            q.data[0] = 2;
            q.data[1] = 0;
            return 0;
        }
        if (q.size != 2)
            return -ENOBUFS;
        q.data[0] = 0xAB;
        q.data[1] = 0xCD;
        return 0;
    };
    uint8_t data[4] = {};
    UvcControlRequest r = request(UvcUnitKind::ExtensionUnit, kUvcGetCur, 0x03, 6, data, 2);
    ASSERT_EQ(link->controlRequest(r), kIOReturnSuccess);
    EXPECT_EQ(r.transferred, 2u);
    auto calls = io->take();
    // When the size is right, one query is enough and the length is not asked for.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request, UVCIOC_CTRL_QUERY);
    EXPECT_EQ(calls[0].id, 0x0603u);
    EXPECT_EQ(calls[0].value, UVC_GET_CUR);
    EXPECT_EQ(calls[0].size, 2);

    // Four bytes asked of a two-byte control: the driver refuses the size, the control's
    // own length is read and the short answer reported as such.
    r = request(UvcUnitKind::ExtensionUnit, kUvcGetCur, 0x03, 6, data, 4);
    ASSERT_EQ(link->controlRequest(r), kIOReturnSuccess);
    EXPECT_EQ(r.transferred, 2u);
    EXPECT_EQ(data[0], 0xAB);
    calls = io->take();
    // The first read with size 4 fails with -ENOBUFS, the length query returns 2, and the second
    // read uses that size.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].value, UVC_GET_LEN);
    EXPECT_EQ(calls[2].size, 2);

    // Only a size error leads to another attempt; a missing device is passed on as a status.
    io->xu = [](uvc_xu_control_query&) { return -ENODEV; };
    r = request(UvcUnitKind::ExtensionUnit, kUvcSetCur, 0x01, 6, data, 1);
    EXPECT_EQ(link->controlRequest(r), kIOReturnNoDevice);
}

TEST_F(LinuxUvcTest, ControlEventsReachTheHandler)
{
    io->addControl(V4L2_CID_BRIGHTNESS, -64, 64, 1, 0, 0);
    EXPECT_TRUE(link->changeEventsSupported());
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<UvcUnitKind, uint8_t>> seen;
    // The handler runs on another thread and holds references to locals of this test, so it has to
    // be removed before they go out of scope.
    link->setChangeHandler([&](UvcUnitKind kind, uint8_t selector) {
        std::lock_guard<std::mutex> lock(m);
        seen.emplace_back(kind, selector);
        cv.notify_all();
    });
    {
        std::lock_guard<std::mutex> lock(io->mutex);
        io->events.push_back(V4L2_CID_BRIGHTNESS);
        // Tilt was never added as a control, but the fake delivers any id put in the queue. It
        // must be reported under the combined pan and tilt selector.
        io->events.push_back(V4L2_CID_TILT_ABSOLUTE);
    }
    io->eventCv.notify_all();
    {
        std::unique_lock<std::mutex> lock(m);
        // Waiting for a count of two, with a time limit, makes a lost event fail the test instead
        // of hanging it.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() == 2; }));
    }
    // From here on, seen is read without its lock, which relies on no handler call coming after
    // this returns.
    link->setChangeHandler(nullptr);
    EXPECT_EQ(seen[0], std::make_pair(UvcUnitKind::ProcessingUnit, uint8_t(UVC_PU_BRIGHTNESS_CONTROL)));
    EXPECT_EQ(seen[1], std::make_pair(UvcUnitKind::CameraTerminal, uint8_t(UVC_CT_PANTILT_ABSOLUTE_CONTROL)));
    bool subscribedBrightness = false, unsubscribed = false;
    for (const Call& c : io->take()) {
        subscribedBrightness |=
            c.request == VIDIOC_SUBSCRIBE_EVENT && c.id == V4L2_CID_BRIGHTNESS && c.value == V4L2_EVENT_CTRL;
        // Unsubscribing with V4L2_EVENT_ALL drops every subscription in one call, so no id is
        // checked.
        unsubscribed |= c.request == VIDIOC_UNSUBSCRIBE_EVENT && c.value == V4L2_EVENT_ALL;
    }
    EXPECT_TRUE(subscribedBrightness);
    EXPECT_TRUE(unsubscribed);
}

TEST(IoReturnTest, ErrnoValuesMapOntoTheStatusesCallersCompare)
{
    // The numbers are written out beside the constants so that a change to a constant's value
    // fails here, even if the mapping still agrees with itself.
    struct Case {
        int error;
        IOReturn status;
        const char* name;
        uint32_t value;
    };
    // Several errnos share a status on purpose: ENODEV and ENOENT both mean no device, and EPIPE,
    // ETIMEDOUT and EIO all mean not responding. EAGAIN checks the general error.
    const Case cases[] = {
        {0, kIOReturnSuccess, "kIOReturnSuccess", 0},
        {ENODEV, kIOReturnNoDevice, "kIOReturnNoDevice", 0xE00002C0},
        {ENOENT, kIOReturnNoDevice, "kIOReturnNoDevice", 0xE00002C0},
        {EINVAL, kIOReturnBadArgument, "kIOReturnBadArgument", 0xE00002C2},
        {EBUSY, kIOReturnExclusiveAccess, "kIOReturnExclusiveAccess", 0xE00002C5},
        {EPIPE, kIOReturnNotResponding, "kIOReturnNotResponding", 0xE00002ED},
        {ETIMEDOUT, kIOReturnNotResponding, "kIOReturnNotResponding", 0xE00002ED},
        {EIO, kIOReturnNotResponding, "kIOReturnNotResponding", 0xE00002ED},
        {EACCES, kIOReturnNotPrivileged, "kIOReturnNotPrivileged", 0xE00002C1},
        {EAGAIN, kIOReturnError, "kIOReturnError", 0xE00002BC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ioReturnFromErrno(c.error), c.status) << c.error;
        EXPECT_EQ(uint32_t(c.status), c.value);
        EXPECT_EQ(ioReturnName(c.status), c.name);
    }
    EXPECT_EQ(uint32_t(kIOReturnUnderrun), 0xE00002E7u);
    EXPECT_EQ(ioReturnName(kIOReturnUnderrun), "kIOReturnUnderrun");
    // A status without a name is printed as its eight hex digits, so logs still show the value.
    EXPECT_EQ(ioReturnName(int32_t(0xE0000001)), "kIOReturn(0xe0000001)");
}

}  // namespace
