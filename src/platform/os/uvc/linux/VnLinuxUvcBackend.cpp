/*
 * Carries UVC control requests to a camera through its video node. Camera-terminal and
 * processing-unit requests are looked up in one table and sent as V4L2 controls, field by field,
 * while extension-unit requests go to uvcvideo as raw bytes. The interface must be open before
 * requests are sent or a change handler is installed, and closing it drops the handler, which has
 * to be set again after reopening. Change events arrive on a thread of the link, which shares the
 * file descriptor and the mutex with the request path.
 */
#include "VnLinuxUvc.h"
#include "VnMutex.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace vn::os::uvc {

namespace {

// One field of a UVC control value and the V4L2 control that carries it.
struct V4l2Field {
    uint32_t cid;
    uint8_t width;  // bytes
    bool isSigned;
};

// A camera-terminal or processing-unit control that uvcvideo exposes as V4L2 controls,
// field by field. The exposure mode is a bitmap on the wire and a menu in V4L2.
struct V4l2Row {
    // The fields stand in wire order without gaps, so a field's offset is the sum of the widths
    // before it.
    UvcUnitKind kind;
    uint8_t selector;
    uint8_t fieldCount;
    V4l2Field fields[2];
    bool exposureMenu = false;

    // The control's length on the wire: pan and tilt give 4 + 4 = 8. It answers GET_LEN and is the
    // only length accepted for values.
    size_t size() const
    {
        size_t n = 0;
        for (uint8_t i = 0; i < fieldCount; ++i)
            n += fields[i].width;
        return n;
    }
};

constexpr UvcUnitKind CT = UvcUnitKind::CameraTerminal;
constexpr UvcUnitKind PU = UvcUnitKind::ProcessingUnit;

// Requests and change events both work from this table, so a row added here enables both. A
// control without a row is refused as unsupported and never reported. The kind is part of the key
// because selector numbers repeat between unit kinds.
const V4l2Row kRows[] = {
    {CT, UVC_CT_AE_MODE_CONTROL, 1, {{V4L2_CID_EXPOSURE_AUTO, 1, false}}, true},
    {CT, UVC_CT_AE_PRIORITY_CONTROL, 1, {{V4L2_CID_EXPOSURE_AUTO_PRIORITY, 1, false}}},
    {CT, UVC_CT_EXPOSURE_TIME_ABSOLUTE_CONTROL, 1, {{V4L2_CID_EXPOSURE_ABSOLUTE, 4, false}}},
    {CT, UVC_CT_FOCUS_ABSOLUTE_CONTROL, 1, {{V4L2_CID_FOCUS_ABSOLUTE, 2, false}}},
    {CT, UVC_CT_FOCUS_AUTO_CONTROL, 1, {{V4L2_CID_FOCUS_AUTO, 1, false}}},
    {CT, UVC_CT_IRIS_ABSOLUTE_CONTROL, 1, {{V4L2_CID_IRIS_ABSOLUTE, 2, false}}},
    {CT, UVC_CT_IRIS_RELATIVE_CONTROL, 1, {{V4L2_CID_IRIS_RELATIVE, 1, true}}},
    {CT, UVC_CT_ZOOM_ABSOLUTE_CONTROL, 1, {{V4L2_CID_ZOOM_ABSOLUTE, 2, false}}},
    {CT, UVC_CT_PANTILT_ABSOLUTE_CONTROL, 2, {{V4L2_CID_PAN_ABSOLUTE, 4, true}, {V4L2_CID_TILT_ABSOLUTE, 4, true}}},
    {CT, UVC_CT_PRIVACY_CONTROL, 1, {{V4L2_CID_PRIVACY, 1, false}}},
    {PU, UVC_PU_BACKLIGHT_COMPENSATION_CONTROL, 1, {{V4L2_CID_BACKLIGHT_COMPENSATION, 2, false}}},
    {PU, UVC_PU_BRIGHTNESS_CONTROL, 1, {{V4L2_CID_BRIGHTNESS, 2, true}}},
    {PU, UVC_PU_CONTRAST_CONTROL, 1, {{V4L2_CID_CONTRAST, 2, false}}},
    {PU, UVC_PU_GAIN_CONTROL, 1, {{V4L2_CID_GAIN, 2, false}}},
    {PU, UVC_PU_POWER_LINE_FREQUENCY_CONTROL, 1, {{V4L2_CID_POWER_LINE_FREQUENCY, 1, false}}},
    {PU, UVC_PU_HUE_CONTROL, 1, {{V4L2_CID_HUE, 2, true}}},
    {PU, UVC_PU_SATURATION_CONTROL, 1, {{V4L2_CID_SATURATION, 2, false}}},
    {PU, UVC_PU_SHARPNESS_CONTROL, 1, {{V4L2_CID_SHARPNESS, 2, false}}},
    {PU, UVC_PU_GAMMA_CONTROL, 1, {{V4L2_CID_GAMMA, 2, false}}},
    {PU, UVC_PU_WHITE_BALANCE_TEMPERATURE_CONTROL, 1, {{V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2, false}}},
    {PU, UVC_PU_WHITE_BALANCE_TEMPERATURE_AUTO_CONTROL, 1, {{V4L2_CID_AUTO_WHITE_BALANCE, 1, false}}},
    {PU,
     UVC_PU_WHITE_BALANCE_COMPONENT_CONTROL,
     2,
     {{V4L2_CID_BLUE_BALANCE, 2, false}, {V4L2_CID_RED_BALANCE, 2, false}}},
    {PU, UVC_PU_HUE_AUTO_CONTROL, 1, {{V4L2_CID_HUE_AUTO, 1, false}}},
};

// uvcvideo's exposure menu: entry index to the UVC mode bit.
constexpr uint8_t kExposureModeBits[] = {2, 1, 4, 8};

const V4l2Row* findRow(UvcUnitKind kind, uint8_t selector)
{
    for (const V4l2Row& row : kRows) {
        if (row.kind == kind && row.selector == selector)
            return &row;
    }
    return nullptr;
}

// Leads an event back to its UVC control. Either field of a pair finds the same row, so a change
// of pan or of tilt is reported as the one pan-tilt selector.
const V4l2Row* findRowByCid(uint32_t cid)
{
    for (const V4l2Row& row : kRows) {
        for (uint8_t i = 0; i < row.fieldCount; ++i) {
            if (row.fields[i].cid == cid)
                return &row;
        }
    }
    return nullptr;
}

// Writes the lowest width bytes, least significant first, and drops the rest: -2 in two bytes
// becomes FE FF.
void storeLe(uint8_t* out, uint8_t width, int64_t value)
{
    for (uint8_t i = 0; i < width; ++i)
        out[i] = uint8_t(uint64_t(value) >> (8 * i));
}

int64_t loadLe(const uint8_t* in, const V4l2Field& f)
{
    uint64_t v = 0;
    for (uint8_t i = 0; i < f.width; ++i)
        v |= uint64_t(in[i]) << (8 * i);
    // Extends the sign of a narrow field: FE FF reads as 0xFFFE, bit 15 is set, and filling the
    // bits from 16 up gives -2. An unsigned field would stay 65534. The width test avoids a shift
    // by 64, which is undefined.
    if (f.isSigned && f.width < 8 && (v >> (8 * f.width - 1)) & 1)
        v |= ~uint64_t(0) << (8 * f.width);
    return int64_t(v);
}

class SystemIo final : public UvcSystemIo {
public:
    int openNode(const std::string& path) override
    {
        // Non-blocking matters for the event loop, which fetches events with the link's mutex
        // held: a blocking fetch with nothing pending would hold up every request.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return fd < 0 ? -errno : fd;
    }
    void closeNode(int fd) override { ::close(fd); }
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        int r;
        do {
            // A signal can interrupt the call before it completes; it is then repeated, so callers
            // never see EINTR.
            r = ::ioctl(fd, request, arg);
        } while (r < 0 && errno == EINTR);
        return r < 0 ? -errno : 0;
    }
    bool readFile(const std::string& path, std::vector<uint8_t>& out) override
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    int waitEvent(int fd, int timeoutMs) override
    {
        // V4L2 signals a pending event as POLLPRI; ordinary readability would mean video frames.
        pollfd p{fd, POLLPRI, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        // An interrupted wait counts as a timeout, so the event loop checks its stop flag and
        // waits again.
        if (r < 0)
            return errno == EINTR ? 0 : -errno;
        // A pending event takes precedence over an error state, so it can still be fetched. An
        // error or hang-up alone is reported as a lost device.
        return r > 0 && (p.revents & POLLPRI) ? 1 : (r > 0 && (p.revents & (POLLERR | POLLHUP)) ? -ENODEV : 0);
    }
};

class LinuxCameraLink final : public UvcCameraLink {
public:
    LinuxCameraLink(std::shared_ptr<UvcSystemIo> io, std::string node) : io_(std::move(io)), node_(std::move(node)) {}

    ~LinuxCameraLink() override
    {
        // The thread must be gone before the descriptor is closed. stopEvents takes the mutex
        // itself, so it has to run before the lock below.
        stopEvents();
        LockGuard<Mutex> lock(mutex_);
        if (fd_ >= 0)
            io_->closeNode(fd_);
    }

    // Reads sysfs, not the video node, so it works with the interface closed. An empty result
    // means that the file could not be read.
    std::vector<uint8_t> descriptors() override
    {
        std::vector<uint8_t> bytes;
        if (!io_->readFile(descriptorsPathForNode(node_), bytes))
            bytes.clear();
        return bytes;
    }

    IOReturn openInterface() override VN_EXCLUDES(mutex_)
    {
        LockGuard<Mutex> lock(mutex_);
        // Opening an open interface succeeds and keeps the existing descriptor, so opens are not
        // counted and one close ends them all.
        if (fd_ >= 0)
            return kIOReturnSuccess;
        const int fd = io_->openNode(node_);
        if (fd < 0)
            return ioReturnFromErrno(-fd);
        fd_ = fd;
        return kIOReturnSuccess;
    }

    IOReturn closeInterface() override VN_EXCLUDES(mutex_)
    {
        // Must run without the mutex: the event thread needs it to fetch an event, and joining
        // that thread with the lock held could wait forever.
        stopEvents();
        LockGuard<Mutex> lock(mutex_);
        if (fd_ >= 0)
            io_->closeNode(fd_);
        fd_ = -1;
        return kIOReturnSuccess;
    }

    IOReturn controlRequest(UvcControlRequest& r) override VN_EXCLUDES(mutex_)
    {
        LockGuard<Mutex> lock(mutex_);
        // Cleared first, so every refused or failed request reports 0 bytes.
        r.transferred = 0;
        if (fd_ < 0)
            return kIOReturnNotOpen;
        // A null buffer passes only with length 0, and for table controls that length is refused
        // later, since no row has size 0.
        if (!r.data && r.wLength > 0)
            return kIOReturnBadArgument;
        if (r.unitKind == UvcUnitKind::ExtensionUnit)
            return extensionRequest(r);
        const V4l2Row* row = findRow(r.unitKind, r.selector());
        if (!row)
            return kIOReturnUnsupported;
        return standardRequest(*row, r);
    }

    // There is no separate query for event support, so this subscribes as a trial and reports
    // whether any control accepted it.
    bool changeEventsSupported() override VN_EXCLUDES(mutex_)
    {
        LockGuard<Mutex> lock(mutex_);
        if (fd_ < 0)
            return false;
        const bool supported = subscribeAll();
        // The trial is undone only when no handler is installed; otherwise removing all
        // subscriptions would silence the running event thread.
        if (!handler_) {
            v4l2_event_subscription all{};
            all.type = V4L2_EVENT_ALL;
            io_->ioctl(fd_, VIDIOC_UNSUBSCRIBE_EVENT, &all);
        }
        return supported;
    }

    // The old handler is stopped first in every case. If the interface is closed or no control
    // accepts a subscription, the new one is dropped without notice, so callers should ask
    // changeEventsSupported. The handler must not call this method or closeInterface, as both join
    // the thread it runs on.
    void setChangeHandler(std::function<void(UvcUnitKind, uint8_t)> handler) override VN_EXCLUDES(mutex_)
    {
        stopEvents();
        if (!handler)
            return;
        LockGuard<Mutex> lock(mutex_);
        if (fd_ < 0 || !subscribeAll())
            return;
        // The handler and the flag are set before the thread starts. The thread then waits for the
        // mutex, so it reads them only after this method is done.
        handler_ = std::move(handler);
        running_ = true;
        thread_ = std::thread([this] { eventLoop(); });
    }

private:
    bool subscribeAll() VN_REQUIRES(mutex_)
    {
        bool any = false;
        for (const V4l2Row& row : kRows) {
            for (uint8_t i = 0; i < row.fieldCount; ++i) {
                v4l2_event_subscription sub{};
                sub.type = V4L2_EVENT_CTRL;
                sub.id = row.fields[i].cid;
                // The ioctl stands left of the "||" so that it runs for each field; the other way
                // round, the first success would skip all remaining subscriptions.
                any = io_->ioctl(fd_, VIDIOC_SUBSCRIBE_EVENT, &sub) == 0 || any;
            }
        }
        return any;
    }

    void stopEvents() VN_EXCLUDES(mutex_)
    {
        running_ = false;
        // Also needed when the loop has ended by itself after an error, because the thread stays
        // joinable until then. A running loop notices the flag within about 100 ms, once any
        // handler call has returned.
        if (thread_.joinable())
            thread_.join();
        LockGuard<Mutex> lock(mutex_);
        // A set handler means that subscriptions exist; without one there is nothing to remove.
        if (handler_ && fd_ >= 0) {
            v4l2_event_subscription all{};
            all.type = V4L2_EVENT_ALL;
            io_->ioctl(fd_, VIDIOC_UNSUBSCRIBE_EVENT, &all);
        }
        handler_ = nullptr;
    }

    void eventLoop() VN_EXCLUDES(mutex_)
    {
        int fd;
        // Works on copies, so the mutex is free during the wait and during the handler call, and
        // the handler may send control requests. The copied descriptor stays valid because it is
        // closed only after this thread is joined.
        std::function<void(UvcUnitKind, uint8_t)> handler;
        {
            LockGuard<Mutex> lock(mutex_);
            fd = fd_;
            handler = handler_;
        }
        while (running_) {
            const int r = io_->waitEvent(fd, 100);
            // A failed wait, such as an unplugged camera, ends the reports for good; the handler
            // has to be installed again to resume them.
            if (r < 0)
                break;
            if (r == 0)
                continue;
            v4l2_event event{};
            {
                LockGuard<Mutex> lock(mutex_);
                if (io_->ioctl(fd, VIDIOC_DQEVENT, &event) != 0)
                    continue;
            }
            if (event.type != V4L2_EVENT_CTRL)
                continue;
            if (const V4l2Row* row = findRowByCid(event.id))
                handler(row->kind, row->selector);
        }
    }

    // A control that the driver knows but marks as disabled is treated like one it does not have.
    IOReturn query(uint32_t cid, v4l2_queryctrl& q) VN_REQUIRES(mutex_)
    {
        q = {};
        q.id = cid;
        const int r = io_->ioctl(fd_, VIDIOC_QUERYCTRL, &q);
        if (r != 0)
            return ioReturnFromErrno(-r);
        return q.flags & V4L2_CTRL_FLAG_DISABLED ? kIOReturnUnsupported : kIOReturnSuccess;
    }

    IOReturn standardRequest(const V4l2Row& row, UvcControlRequest& r) VN_REQUIRES(mutex_)
    {
        // Answered from the table without asking the driver, so it succeeds even if the camera
        // lacks the control.
        if (r.bRequest == kUvcGetLen) {
            if (r.wLength != 2)
                return kIOReturnBadArgument;
            storeLe(r.data, 2, int64_t(row.size()));
            r.transferred = 2;
            return kIOReturnSuccess;
        }
        if (r.bRequest == kUvcGetInfo) {
            if (r.wLength != 1)
                return kIOReturnBadArgument;
            // Bit 0 stands for GET and bit 1 for SET. Each field can only clear bits, so a pair is
            // readable or writable only if both fields are: one read-only field turns 0x03 into
            // 0x01.
            uint8_t info = 0x03;
            for (uint8_t i = 0; i < row.fieldCount; ++i) {
                v4l2_queryctrl q;
                if (const IOReturn s = query(row.fields[i].cid, q); s != kIOReturnSuccess)
                    return s;
                if (q.flags & V4L2_CTRL_FLAG_WRITE_ONLY)
                    info &= uint8_t(~0x01);
                if (q.flags & V4L2_CTRL_FLAG_READ_ONLY)
                    info &= uint8_t(~0x02);
            }
            r.data[0] = info;
            r.transferred = 1;
            return kIOReturnSuccess;
        }
        if (r.wLength != row.size())
            return kIOReturnBadArgument;
        uint8_t* out = r.data;
        for (uint8_t i = 0; i < row.fieldCount; ++i) {
            const V4l2Field& f = row.fields[i];
            // The cursor points at the field's bytes in the caller's buffer, which are the input
            // of a SET and the output of a GET. If the second field of a pair fails, the first has
            // already been applied, though transferred stays 0.
            const IOReturn s = row.exposureMenu ? exposureField(r, out) : plainField(f, r, out);
            if (s != kIOReturnSuccess)
                return s;
            out += f.width;
        }
        r.transferred = r.wLength;
        return kIOReturnSuccess;
    }

    IOReturn plainField(const V4l2Field& f, UvcControlRequest& r, uint8_t* out) VN_REQUIRES(mutex_)
    {
        if (r.bRequest == kUvcGetCur || r.bRequest == kUvcSetCur) {
            v4l2_control c{};
            c.id = f.cid;
            if (r.bRequest == kUvcSetCur)
                c.value = int32_t(loadLe(out, f));
            const int e = io_->ioctl(fd_, r.bRequest == kUvcSetCur ? VIDIOC_S_CTRL : VIDIOC_G_CTRL, &c);
            if (e != 0)
                return ioReturnFromErrno(-e);
            if (r.bRequest == kUvcGetCur)
                storeLe(out, f.width, c.value);
            return kIOReturnSuccess;
        }
        // The range requests all come from one driver query, each taking a different member of the
        // answer.
        v4l2_queryctrl q;
        if (const IOReturn s = query(f.cid, q); s != kIOReturnSuccess)
            return s;
        switch (r.bRequest) {
        case kUvcGetMin: storeLe(out, f.width, q.minimum); return kIOReturnSuccess;
        case kUvcGetMax: storeLe(out, f.width, q.maximum); return kIOReturnSuccess;
        case kUvcGetRes: storeLe(out, f.width, q.step); return kIOReturnSuccess;
        case kUvcGetDef: storeLe(out, f.width, q.default_value); return kIOReturnSuccess;
        default: return kIOReturnBadArgument;
        }
    }

    // The exposure mode: a menu entry in V4L2, a bit on the wire.
    IOReturn exposureField(UvcControlRequest& r, uint8_t* out) VN_REQUIRES(mutex_)
    {
        const uint32_t cid = V4L2_CID_EXPOSURE_AUTO;
        switch (r.bRequest) {
        case kUvcGetCur: {
            v4l2_control c{};
            c.id = cid;
            if (const int e = io_->ioctl(fd_, VIDIOC_G_CTRL, &c); e != 0)
                return ioReturnFromErrno(-e);
            // The value indexes a table of four, so anything outside 0 to 3 must be refused before
            // the lookup.
            if (c.value < 0 || c.value > 3)
                return kIOReturnNotResponding;
            out[0] = kExposureModeBits[c.value];
            return kIOReturnSuccess;
        }
        case kUvcSetCur: {
            // The caller must name exactly one mode: 8 finds entry 3, while a combination such as
            // 3 matches no entry and is refused.
            int index = -1;
            for (int i = 0; i < 4; ++i) {
                if (kExposureModeBits[i] == out[0])
                    index = i;
            }
            if (index < 0)
                return kIOReturnBadArgument;
            v4l2_control c{};
            c.id = cid;
            c.value = index;
            const int e = io_->ioctl(fd_, VIDIOC_S_CTRL, &c);
            return e != 0 ? ioReturnFromErrno(-e) : kIOReturnSuccess;
        }
        case kUvcGetRes: {
            v4l2_queryctrl q;
            if (const IOReturn s = query(cid, q); s != kIOReturnSuccess)
                return s;
            uint8_t mask = 0;
            // For this bitmap, the resolution request returns the set of supported modes. The
            // driver refuses menu entries that the camera lacks, so a camera with entries 1 and 3
            // answers 1 | 8 = 9.
            for (int i = q.minimum < 0 ? 0 : q.minimum; i <= q.maximum && i < 4; ++i) {
                v4l2_querymenu m{};
                m.id = cid;
                m.index = uint32_t(i);
                if (io_->ioctl(fd_, VIDIOC_QUERYMENU, &m) == 0)
                    mask |= kExposureModeBits[i];
            }
            out[0] = mask;
            return kIOReturnSuccess;
        }
        case kUvcGetDef: {
            v4l2_queryctrl q;
            if (const IOReturn s = query(cid, q); s != kIOReturnSuccess)
                return s;
            if (q.default_value < 0 || q.default_value > 3)
                return kIOReturnNotResponding;
            out[0] = kExposureModeBits[q.default_value];
            return kIOReturnSuccess;
        }
        default:
            // A bitmap has no range.
            return kIOReturnUnsupported;
        }
    }

    // Unit, selector and request code are passed on as given, with no table and no byte
    // conversion; the caller defines the layout of the data.
    IOReturn extensionRequest(UvcControlRequest& r) VN_REQUIRES(mutex_)
    {
        uvc_xu_control_query q{};
        q.unit = r.unitId();
        q.selector = r.selector();
        q.query = r.bRequest;
        q.size = r.wLength;
        q.data = r.data;
        int e = io_->ioctl(fd_, UVCIOC_CTRL_QUERY, &q);
        if (e == 0) {
            r.transferred = r.wLength;
            return kIOReturnSuccess;
        }
        // uvcvideo refuses a size other than the control's; a shorter control answers
        // with its own length, as the device would.
        if (e == -ENOBUFS && r.bRequest != kUvcSetCur && r.bRequest != kUvcGetLen && r.bRequest != kUvcGetInfo) {
            // Only value reads are retried. A SET must not be cut short, and GET_LEN and GET_INFO
            // have fixed lengths, so asking for the control's length would not help them.
            uint8_t len[2] = {};
            uvc_xu_control_query l{};
            l.unit = q.unit;
            l.selector = q.selector;
            l.query = kUvcGetLen;
            l.size = 2;
            l.data = len;
            if (io_->ioctl(fd_, UVCIOC_CTRL_QUERY, &l) == 0) {
                const uint16_t actual = uint16_t(len[0] | (len[1] << 8));
                // The caller's buffer holds only wLength bytes, so a longer control cannot be read
                // into it. With wLength 60 and a control of 16 bytes, the retry fills the first
                // 16, reports 16 as transferred and leaves the rest of the buffer alone.
                if (actual > r.wLength)
                    return kIOReturnOverrun;
                q.size = actual;
                e = io_->ioctl(fd_, UVCIOC_CTRL_QUERY, &q);
                if (e == 0) {
                    r.transferred = actual;
                    return kIOReturnSuccess;
                }
            }
        }
        // Reports the latest error of the request itself: the retry's if there was one, otherwise
        // the first. A failed length query therefore still ends as kIOReturnOverrun, from ENOBUFS.
        return ioReturnFromErrno(-e);
    }

    std::shared_ptr<UvcSystemIo> io_;
    const std::string node_;
    Mutex mutex_;
    // -1 means closed.
    int fd_ VN_GUARDED_BY(mutex_) = -1;
    std::function<void(UvcUnitKind, uint8_t)> handler_ VN_GUARDED_BY(mutex_);
    // Atomic because stopEvents clears it without the mutex while the event thread reads it.
    std::atomic<bool> running_{false};
    // Not covered by the mutex: starting and joining rely on the link's methods being called one
    // at a time.
    std::thread thread_;
};

class LinuxUvcBackend final : public UvcBackend {
public:
    explicit LinuxUvcBackend(std::shared_ptr<UvcSystemIo> io) : io_(std::move(io)) {}
    std::shared_ptr<UvcCameraLink> openCamera(const UvcCameraIdentity& camera) override
    {
        // Without a video node there is no way to reach the controls. Otherwise the link is
        // created without touching the device, so a wrong path shows up only in openInterface.
        if (camera.videoNode.empty())
            return nullptr;
        return std::make_shared<LinuxCameraLink>(io_, camera.videoNode);
    }

private:
    std::shared_ptr<UvcSystemIo> io_;
};

}  // namespace

// "/dev/video2" gives "/sys/class/video4linux/video2/device/../descriptors". "device" is a
// symbolic link, so the ".." must be left for the system to resolve after following it; shortening
// the text would lead to the wrong folder.
std::string descriptorsPathForNode(const std::string& videoNode)
{
    const size_t slash = videoNode.rfind('/');
    const std::string name = slash == std::string::npos ? videoNode : videoNode.substr(slash + 1);
    // The node's device is the VideoControl interface; its parent is the USB device.
    return "/sys/class/video4linux/" + name + "/device/../descriptors";
}

std::shared_ptr<UvcSystemIo> systemUvcIo()
{
    // One instance serves all callers, which works because SystemIo keeps no state.
    static const std::shared_ptr<UvcSystemIo> io = std::make_shared<SystemIo>();
    return io;
}

std::shared_ptr<UvcBackend> makeLinuxUvcBackend(std::shared_ptr<UvcSystemIo> io)
{
    return std::make_shared<LinuxUvcBackend>(std::move(io));
}

}  // namespace vn::os::uvc
