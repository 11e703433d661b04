/*
 * Lists the V4L2 capture nodes, and reads or sets their formats and frame interval through V4l2Io,
 * which stands between this code and the system calls. The backend keeps one device object per
 * node path from one list to the next. A device opens its node for the length of a query and
 * closes it again; only the configuration lock keeps a descriptor open, and the interval setters
 * work through that one. Durations are seconds per frame, as in V4L2, so fractions are taken over
 * without being inverted.
 */
#include "VnV4l2Capture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <numeric>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vn::os::capture {

namespace {

// The timescale is a signed 32-bit number that must be positive, so a denominator of zero or above
// INT32_MAX gives an invalid duration. 1001/30000 becomes value 1001 with timescale 30000.
FrameDuration fromFraction(uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0 || denominator > static_cast<uint32_t>(INT32_MAX))
        return {};
    return {static_cast<int64_t>(numerator), static_cast<int32_t>(denominator)};
}

class SystemIo final : public V4l2Io {
public:
    std::vector<std::string> nodes() override
    {
        std::vector<std::pair<long, std::string>> found;
        if (DIR* d = ::opendir("/dev")) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                // Length 5 is the bare name "video", which has no number to sort by.
                if (n.rfind("video", 0) != 0 || n.size() == 5)
                    continue;
                const std::string digits = n.substr(5);
                if (!std::all_of(digits.begin(), digits.end(), ::isdigit))
                    continue;
                // Kept with its number so that video2 sorts before video10; sorting by name would
                // turn them round.
                found.emplace_back(std::stol(digits), "/dev/" + n);
            }
            ::closedir(d);
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (auto& f : found)
            out.push_back(std::move(f.second));
        return out;
    }
    // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    int open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        int r;
        // A signal can interrupt the call. Without the repeat, EINTR would look like a refusal or,
        // in the enumerations, like the end of the list.
        do {
            r = ::ioctl(fd, request, arg);
        } while (r == -1 && errno == EINTR);
        return r;
    }
    void close(int fd) override { ::close(fd); }
};

// Opens the node for one query and closes it again.
class ScopedFd {
public:
    // The io is held by reference and must outlive this object. After a failed open get() is
    // negative, so callers test it first, and the destructor then has nothing to close.
    ScopedFd(V4l2Io& io, const std::string& path) : io_(io), fd_(io.open(path)) {}
    ~ScopedFd()
    {
        if (fd_ >= 0)
            io_.close(fd_);
    }
    int get() const { return fd_; }

private:
    V4l2Io& io_;
    int fd_;
};

// mutex_ guards the lock count and lockFd_, which is open just while the count is above zero.
// Queries use descriptors of their own and do not take the mutex, so they work whether or not the
// device is locked.
class V4l2Device final : public CaptureDevice {
public:
    V4l2Device(std::shared_ptr<V4l2Io> io, std::string path, std::string card)
        : io_(std::move(io)), path_(std::move(path)), card_(std::move(card))
    {
    }
    // Closes the descriptor of a lock that was never paired with its unlock.
    ~V4l2Device() override
    {
        if (lockFd_ >= 0)
            io_->close(lockFd_);
    }

    std::string name() const override { return card_; }
    std::string node() const override { return path_; }

    std::vector<VideoFormat> formats() const override
    {
        ScopedFd fd(*io_, path_);
        return fd.get() < 0 ? std::vector<VideoFormat>{} : enumerate(fd.get());
    }

    std::optional<VideoFormat> activeFormat() const override
    {
        ScopedFd fd(*io_, path_);
        if (fd.get() < 0)
            return std::nullopt;
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io_->ioctl(fd.get(), VIDIOC_G_FMT, &f) != 0)
            return std::nullopt;
        // VIDIOC_G_FMT tells nothing of frame rates, so the entry with the ranges is looked up in
        // the enumeration. Size and pixel format must match exactly: a current size between the
        // two listed ends of a stepwise range gives nullopt.
        for (VideoFormat& vf : enumerate(fd.get())) {
            if (vf.width == static_cast<int>(f.fmt.pix.width) && vf.height == static_cast<int>(f.fmt.pix.height) &&
                vf.pixelFormat == f.fmt.pix.pixelformat)
                return vf;
        }
        return std::nullopt;
    }

    // V4L2 has one frame interval: both active durations are that interval.
    FrameDuration activeMinFrameDuration() const override { return currentInterval(); }
    FrameDuration activeMaxFrameDuration() const override { return currentInterval(); }

    bool lockForConfiguration(std::string* error) override
    {
        std::lock_guard lock(mutex_);
        // Only the outermost lock opens the node; nested ones just count. A failed open is not
        // counted, so it needs no unlock.
        if (lockCount_ == 0) {
            lockFd_ = io_->open(path_);
            if (lockFd_ < 0) {
                if (error)
                    *error = std::strerror(errno);
                return false;
            }
        }
        ++lockCount_;
        return true;
    }

    void unlockForConfiguration() override
    {
        std::lock_guard lock(mutex_);
        // An unlock without a lock is ignored, which keeps the count from going negative.
        if (lockCount_ == 0)
            return;
        if (--lockCount_ == 0) {
            io_->close(lockFd_);
            lockFd_ = -1;
        }
    }

    // Both setters write the same single interval, so the later call wins: a minimum of 1/30
    // followed by a maximum of 1/15 leaves 1/15 requested.
    std::optional<SetError> setActiveMinFrameDuration(FrameDuration d) override { return setInterval(d); }
    std::optional<SetError> setActiveMaxFrameDuration(FrameDuration d) override { return setInterval(d); }

private:
    std::vector<VideoFormat> enumerate(int fd) const
    {
        std::vector<VideoFormat> out;
        // The list has no count: the driver fails the request at the first index past the end.
        // Sizes and intervals are walked the same way, so an error on the first index reads as an
        // empty list.
        for (uint32_t fi = 0;; ++fi) {
            v4l2_fmtdesc desc{};
            desc.index = fi;
            desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (io_->ioctl(fd, VIDIOC_ENUM_FMT, &desc) != 0)
                break;
            // A pixel format for which no frame size is reported adds no entry.
            for (const auto& [w, h] : frameSizes(fd, desc.pixelformat)) {
                VideoFormat vf;
                vf.width = static_cast<int>(w);
                vf.height = static_cast<int>(h);
                vf.pixelFormat = desc.pixelformat;
                vf.ranges = intervals(fd, desc.pixelformat, w, h);
                out.push_back(std::move(vf));
            }
        }
        return out;
    }

    std::vector<std::pair<uint32_t, uint32_t>> frameSizes(int fd, uint32_t pixelFormat) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
        for (uint32_t i = 0;; ++i) {
            v4l2_frmsizeenum s{};
            s.index = i;
            s.pixel_format = pixelFormat;
            if (io_->ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &s) != 0)
                break;
            if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(s.discrete.width, s.discrete.height);
                continue;
            }
            // Stepwise or continuous: only the two ends are formats of their own.
            sizes.emplace_back(s.stepwise.min_width, s.stepwise.min_height);
            // A range of 640x480 to 1920x1080 gives two entries; one whose ends are equal gives a
            // single entry, not a duplicate.
            if (s.stepwise.max_width != s.stepwise.min_width || s.stepwise.max_height != s.stepwise.min_height)
                sizes.emplace_back(s.stepwise.max_width, s.stepwise.max_height);
            // The answer at index 0 already describes the whole range, so there is no further
            // index to ask for.
            break;
        }
        return sizes;
    }

    std::vector<FrameRateRange> intervals(int fd, uint32_t pixelFormat, uint32_t w, uint32_t h) const
    {
        std::vector<FrameRateRange> ranges;
        for (uint32_t i = 0;; ++i) {
            v4l2_frmivalenum iv{};
            iv.index = i;
            iv.pixel_format = pixelFormat;
            iv.width = w;
            iv.height = h;
            if (io_->ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) != 0)
                break;
            ranges.push_back(rangeFromFrameInterval(iv));
            // A stepwise or continuous answer covers its whole span in one range. Discrete answers
            // continue, each adding a range with equal ends.
            if (iv.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                break;
        }
        return ranges;
    }

    FrameDuration currentInterval() const
    {
        // A node that cannot be opened or queried gives the default duration, whose timescale of 0
        // marks it as invalid.
        ScopedFd fd(*io_, path_);
        if (fd.get() < 0)
            return {};
        v4l2_streamparm p{};
        p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io_->ioctl(fd.get(), VIDIOC_G_PARM, &p) != 0)
            return {};
        return fromFraction(p.parm.capture.timeperframe.numerator, p.parm.capture.timeperframe.denominator);
    }

    std::optional<SetError> setInterval(FrameDuration d)
    {
        std::lock_guard lock(mutex_);
        if (lockFd_ < 0)
            return SetError{"InvalidArgument", "device is not locked for configuration"};
        // V4L2 takes the numerator as an unsigned 32-bit number, hence the upper limit. Requiring
        // positive values also keeps the divisor below at 1 or more.
        if (!d.isValid() || d.value <= 0 || d.value > UINT32_MAX)
            return SetError{"InvalidArgument", "frame duration out of range"};
        // Sends the fraction in lowest terms: 20/600 has the divisor 20 and goes out as 1/30.
        const int64_t g = std::gcd(d.value, static_cast<int64_t>(d.timescale));
        v4l2_streamparm p{};
        p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        p.parm.capture.timeperframe.numerator = static_cast<uint32_t>(d.value / g);
        p.parm.capture.timeperframe.denominator = static_cast<uint32_t>(d.timescale / g);
        // A driver may adjust the interval and still report success, so the one in force has to be
        // read back through currentInterval().
        if (io_->ioctl(lockFd_, VIDIOC_S_PARM, &p) != 0)
            return SetError{"VIDIOC_S_PARM", std::strerror(errno)};
        return std::nullopt;
    }

    std::shared_ptr<V4l2Io> io_;
    std::string path_;
    std::string card_;
    std::mutex mutex_;
    int lockCount_ = 0;
    int lockFd_ = -1;
};

class V4l2Backend final : public CaptureBackend {
public:
    explicit V4l2Backend(std::shared_ptr<V4l2Io> io) : io_(std::move(io)) {}

    std::vector<std::shared_ptr<CaptureDevice>> videoDevices() override
    {
        std::vector<std::shared_ptr<CaptureDevice>> out;
        // Guards devices_ and is held while the nodes are probed, so concurrent calls take turns
        // and agree on one object per node.
        std::lock_guard lock(mutex_);
        for (const std::string& path : io_->nodes()) {
            ScopedFd fd(*io_, path);
            if (fd.get() < 0)
                continue;
            v4l2_capability cap{};
            if (io_->ioctl(fd.get(), VIDIOC_QUERYCAP, &cap) != 0)
                continue;
            // device_caps describes this node alone, while capabilities covers the whole physical
            // device. Going by the latter, a camera's metadata node would pass as a capture node.
            const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
                continue;  // metadata and output nodes
            // The length is bounded by the field, so a name that fills it without a terminator is
            // not read past its end.
            const std::string card(reinterpret_cast<const char*>(cap.card),
                                   strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
            // The same node keeps its object, so a configuration lock outlives the list.
            auto& dev = devices_[path];
            // Another card name at the same path is taken as a different device and gets a new
            // object. Whoever holds the old object keeps it.
            if (!dev || dev->name() != card)
                dev = std::make_shared<V4l2Device>(io_, path, card);
            out.push_back(dev);
        }
        return out;
    }

    AuthorizationStatus cameraAuthorization() override { return AuthorizationStatus::Authorized; }
    AuthorizationStatus microphoneAuthorization() override { return AuthorizationStatus::Authorized; }
    void requestCameraAccess(std::function<void(bool)> done) override
    {
        // Runs on the caller's thread before this returns, so the caller must not hold a
        // non-recursive lock that the callback takes.
        if (done)
            done(true);
    }

private:
    std::shared_ptr<V4l2Io> io_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<V4l2Device>> devices_;
};

}  // namespace

// The ends are durations, not rates: a stepwise 1/60 to 1/5 means 60 down to 5 frames per second,
// with the shortest duration first. The step itself is not carried over.
FrameRateRange rangeFromFrameInterval(const v4l2_frmivalenum& iv)
{
    if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
        const FrameDuration d = fromFraction(iv.discrete.numerator, iv.discrete.denominator);
        return {d, d};
    }
    return {fromFraction(iv.stepwise.min.numerator, iv.stepwise.min.denominator),
            fromFraction(iv.stepwise.max.numerator, iv.stepwise.max.denominator)};
}

std::shared_ptr<V4l2Io> systemV4l2Io()
{
    return std::make_shared<SystemIo>();
}

// A null io selects the real system calls; any other is shared by the backend and the devices it
// makes.
std::shared_ptr<CaptureBackend> makeV4l2CaptureBackend(std::shared_ptr<V4l2Io> io)
{
    return std::make_shared<V4l2Backend>(io ? std::move(io) : systemV4l2Io());
}

}  // namespace vn::os::capture
