/*
 * Checks the V4L2 capture backend against a scripted driver, and the arithmetic on frame
 * durations. The fake stands where the backend would open nodes and send ioctls: it answers
 * enumeration from fixed tables, remembers the intervals it was given and keeps a map of the
 * descriptors now open. Tests share the fake with the backend, so they can switch on a failure
 * halfway and then look at what reached the driver. The map of open descriptors shows that queries
 * close their node and that a configuration lock holds one open until it is released. One test
 * goes to the real system instead and so has to pass with or without a camera.
 */
#include "VnCapturePlatform.h"
#include "VnV4l2Capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>

using namespace vn::os::capture;

namespace {

// A scripted V4L2 driver: one capture node with MJPG (discrete sizes and intervals)
// and YUYV (a stepwise size with a continuous interval), and one metadata node.
class FakeIo final : public V4l2Io {
public:
    struct Node {
        uint32_t caps;
        std::string card;
    };
    // The second camera has no streaming flag and must still be listed. nodes() also names
    // /dev/video9, which is not in this table, so opening it fails like a node that has just
    // vanished.
    std::map<std::string, Node> nodeTable = {
        {"/dev/video0", {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, "USB Cam"}},
        {"/dev/video1", {V4L2_CAP_META_CAPTURE, "USB Cam"}},
        {"/dev/video4", {V4L2_CAP_VIDEO_CAPTURE, "Second Cam"}},
    };
    std::map<int, std::string> open_;
    // Numbers are not reused, so a descriptor kept after its close can't be mistaken for a newer
    // one.
    int nextFd = 10;
    // The driver's present interval: VIDIOC_S_PARM replaces it and VIDIOC_G_PARM reports it.
    v4l2_fract current{1, 30};
    std::vector<v4l2_fract> setCalls;
    bool refuseSet = false;
    bool failOpen = false;

    std::vector<std::string> nodes() override { return {"/dev/video0", "/dev/video1", "/dev/video4", "/dev/video9"}; }
    int open(const std::string& path) override
    {
        if (failOpen || !nodeTable.count(path)) {
            errno = ENOENT;
            return -1;
        }
        open_[nextFd] = path;
        return nextFd++;
    }
    void close(int fd) override { open_.erase(fd); }

    int ioctl(int fd, unsigned long req, void* arg) override
    {
        // at() throws for a descriptor that is not open, so an ioctl after the close fails the
        // test.
        const std::string& path = open_.at(fd);
        const bool first = path == "/dev/video0";
        switch (req) {
        case VIDIOC_QUERYCAP: {
            auto* c = static_cast<v4l2_capability*>(arg);
            // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in; that field
            // describes this one node, while capabilities covers the whole device.
            c->capabilities = nodeTable[path].caps | V4L2_CAP_DEVICE_CAPS;
            c->device_caps = nodeTable[path].caps;
            // Copies at most one byte less than the field holds and writes no terminator, so it
            // counts on the caller having zeroed the struct.
            std::memcpy(c->card, nodeTable[path].card.c_str(), std::min(nodeTable[path].card.size(), sizeof c->card - 1));
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto* d = static_cast<v4l2_fmtdesc*>(arg);
            const uint32_t fmts[] = {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV};
            // The limit is 2 for the first camera and 0 for other nodes, so the second camera
            // fails at index 0 and ends up with no formats.
            if (d->index >= (first ? 2u : 0u))
                return fail();
            d->pixelformat = fmts[d->index];
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto* s = static_cast<v4l2_frmsizeenum*>(arg);
            if (s->pixel_format == V4L2_PIX_FMT_MJPEG) {
                const uint32_t sizes[][2] = {{1920, 1080}, {1280, 720}};
                if (s->index >= 2)
                    return fail();
                s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                s->discrete = {sizes[s->index][0], sizes[s->index][1]};
                return 0;
            }
            // A stepwise answer covers the whole range in one entry, so there is only index 0.
            if (s->index >= 1)
                return fail();
            s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
            // Smallest, largest and step, first for the width and then for the height: 320 to 640
            // and 240 to 480, both in steps of 16.
            s->stepwise = {320, 640, 16, 240, 480, 16};
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto* iv = static_cast<v4l2_frmivalenum*>(arg);
            if (iv->pixel_format == V4L2_PIX_FMT_MJPEG) {
                const v4l2_fract rates[] = {{1, 60}, {1001, 30000}, {1, 15}};
                // The 1920 size offers all three rates, the 1280 size only the first, 1/60 s.
                const uint32_t n = iv->width == 1920 ? 3 : 1;
                if (iv->index >= n)
                    return fail();
                iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                iv->discrete = rates[iv->index];
                return 0;
            }
            if (iv->index >= 1)
                return fail();
            iv->type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
            // These are durations, so min is the shortest frame, 30 a second, and max the longest,
            // 5 a second.
            iv->stepwise.min = {1, 30};
            iv->stepwise.max = {1, 5};
            iv->stepwise.step = {1, 1};
            return 0;
        }
        case VIDIOC_G_FMT: {
            auto* f = static_cast<v4l2_format*>(arg);
            // Size and pixel format equal the first enumerated entry, which is how the active
            // format can be matched to that entry's three ranges.
            f->fmt.pix.width = 1920;
            f->fmt.pix.height = 1080;
            f->fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
            return 0;
        }
        case VIDIOC_G_PARM: {
            auto* p = static_cast<v4l2_streamparm*>(arg);
            p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
            p->parm.capture.timeperframe = current;
            return 0;
        }
        case VIDIOC_S_PARM: {
            auto* p = static_cast<v4l2_streamparm*>(arg);
            // Refuses before anything is stored, so setCalls and current keep the last accepted
            // interval.
            if (refuseSet) {
                errno = EBUSY;
                return -1;
            }
            setCalls.push_back(p->parm.capture.timeperframe);
            current = p->parm.capture.timeperframe;
            return 0;
        }
        default:
            return fail();
        }
    }

private:
    static int fail()
    {
        // V4L2 ends an enumeration with EINVAL, so this is the normal way out of the backend's
        // index loops as well as the answer to unknown requests.
        errno = EINVAL;
        return -1;
    }
};

}  // namespace

TEST(OsCaptureV4l2, EnumeratesCaptureNodesFormatsAndIntervals)
{
    auto io = std::make_shared<FakeIo>();
    auto backend = makeV4l2CaptureBackend(io);
    const auto devices = backend->videoDevices();
    ASSERT_EQ(devices.size(), 2u);  // the metadata node and the missing node are left out
    EXPECT_EQ(devices[0]->name(), "USB Cam");
    EXPECT_EQ(devices[1]->name(), "Second Cam");
    EXPECT_TRUE(devices[1]->formats().empty());

    const auto formats = devices[0]->formats();
    // Two discrete MJPEG sizes plus the two ends of the YUYV size range.
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0].width, 1920);
    EXPECT_EQ(formats[0].pixelFormat, static_cast<uint32_t>(V4L2_PIX_FMT_MJPEG));
    ASSERT_EQ(formats[0].ranges.size(), 3u);
    // 1001/30000 s, the 29.97 rate, has to keep its exact fraction; turned into a rounded decimal
    // it would no longer equal what the driver offers.
    EXPECT_EQ(formats[0].ranges[1].minFrameDuration.value, 1001);
    EXPECT_EQ(formats[0].ranges[1].minFrameDuration.timescale, 30000);
    // A discrete interval becomes a range whose two ends are the same.
    EXPECT_EQ(compare(formats[0].ranges[1].minFrameDuration, formats[0].ranges[1].maxFrameDuration), 0);
    EXPECT_EQ(formats[1].width, 1280);
    EXPECT_EQ(formats[1].ranges.size(), 1u);
    // Stepwise size: both ends; continuous interval: one range from 1/30 to 1/5 s.
    EXPECT_EQ(formats[2].width, 320);
    EXPECT_EQ(formats[2].height, 240);
    EXPECT_EQ(formats[3].width, 640);
    ASSERT_EQ(formats[3].ranges.size(), 1u);
    EXPECT_DOUBLE_EQ(formats[3].ranges[0].minFrameDuration.seconds(), 1.0 / 30);
    EXPECT_DOUBLE_EQ(formats[3].ranges[0].maxFrameDuration.seconds(), 1.0 / 5);

    const auto active = devices[0]->activeFormat();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->ranges.size(), 3u);
    EXPECT_DOUBLE_EQ(devices[0]->activeMinFrameDuration().seconds(), 1.0 / 30);
    EXPECT_TRUE(io->open_.empty());  // every query closed its node
}

TEST(OsCaptureV4l2, SetsTheIntervalOnlyWhileLocked)
{
    auto io = std::make_shared<FakeIo>();
    auto backend = makeV4l2CaptureBackend(io);
    auto dev = backend->videoDevices().at(0);
    // The setters return an error or nothing, so a value here means the call was refused, as no
    // lock is held yet.
    EXPECT_TRUE(dev->setActiveMinFrameDuration({1, 60}).has_value());
    std::string error;
    ASSERT_TRUE(dev->lockForConfiguration(&error));
    // The lock lives on the device object, which the next list hands out again.
    EXPECT_EQ(backend->videoDevices().at(0).get(), dev.get());
    EXPECT_FALSE(dev->setActiveMinFrameDuration({41667, 1000000}).has_value());
    ASSERT_EQ(io->setCalls.size(), 1u);
    // 41667 and 1000000 share no factor, so this fraction reaches the driver unchanged.
    EXPECT_EQ(io->setCalls[0].numerator, 41667u);
    EXPECT_EQ(io->setCalls[0].denominator, 1000000u);
    EXPECT_FALSE(dev->setActiveMaxFrameDuration({100, 3000}).has_value());
    // 100/3000 divided by the common factor 100 gives 1/30.
    EXPECT_EQ(io->setCalls[1].numerator, 1u);  // reduced fraction
    EXPECT_EQ(io->setCalls[1].denominator, 30u);
    io->refuseSet = true;
    const auto err = dev->setActiveMaxFrameDuration({1, 30});
    ASSERT_TRUE(err);
    // The error carries the name of the ioctl that failed, so a caller can tell which step the
    // driver refused.
    EXPECT_EQ(err->name, "VIDIOC_S_PARM");
    // The lock keeps a single descriptor open across all the set calls, and a refused one does not
    // end it.
    EXPECT_EQ(io->open_.size(), 1u);
    dev->unlockForConfiguration();
    EXPECT_TRUE(io->open_.empty());

    io->failOpen = true;
    EXPECT_FALSE(dev->lockForConfiguration(&error));
    EXPECT_FALSE(error.empty());
}

TEST(OsCaptureV4l2, PermissionsAreGranted)
{
    auto backend = makeV4l2CaptureBackend(std::make_shared<FakeIo>());
    EXPECT_EQ(backend->cameraAuthorization(), AuthorizationStatus::Authorized);
    EXPECT_EQ(backend->microphoneAuthorization(), AuthorizationStatus::Authorized);
    int answers = 0;
    // A grant adds 1 and a refusal 100, so a sum of 1 means exactly one call, and a grant. It is
    // read straight away, so the answer must come before requestCameraAccess returns.
    backend->requestCameraAccess([&](bool granted) { answers += granted ? 1 : 100; });
    EXPECT_EQ(answers, 1);
}

TEST(OsCaptureV4l2, SystemListWorksWithoutVideoNodes)
{
    // No camera on this machine: the real list is empty or lists real capture nodes.
    for (const auto& d : makeV4l2CaptureBackend()->videoDevices())
        EXPECT_TRUE(d);
}

TEST(OsCapture, DurationArithmetic)
{
    EXPECT_EQ(compare({1, 30}, {100, 3000}), 0);
    // 1001/30000 is about 0.033367 s, just longer than 1/30 at 0.033333 s; the result is the sign
    // of first minus second.
    EXPECT_EQ(compare({1001, 30000}, {1, 30}), 1);
    EXPECT_EQ(compare({1, 60}, {1, 30}), -1);
    const FrameDuration d = FrameDuration::fromSeconds(1.0 / 24, 1000000);
    // 1000000 / 24 = 41666.67, which is rounded to the nearest unit; cutting it off would give
    // 41666.
    EXPECT_EQ(d.value, 41667);
    EXPECT_EQ(d.timescale, 1000000);
    // A timescale of 0 would mean a division by zero, so the result is marked invalid.
    EXPECT_FALSE(FrameDuration::fromSeconds(1.0, 0).isValid());
    v4l2_frmivalenum iv{};
    iv.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    iv.discrete = {1, 0};  // a broken driver answer
    // The zero denominator must come out as an invalid duration that callers can test for, and not
    // as an infinite one.
    EXPECT_FALSE(rangeFromFrameInterval(iv).minFrameDuration.isValid());
}
