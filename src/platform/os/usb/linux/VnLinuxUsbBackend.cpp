/*
 * Builds the list of USB devices and cameras from a sysfs tree, and uses libusb for a raw bus
 * listing and for arrival and departure events. The device walk and the video input list both fill
 * their records through readWalkEntry, so a camera's ids come from the same files in both. Neither
 * of them touches libusb, so they work before initLibrary, whereas listBus needs it first. Hotplug
 * keeps a libusb context, mutex and thread of its own, apart from those of the listing, and can be
 * started without initLibrary.
 */
#include "linux/VnLinuxUsb.h"

#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace vn::os::usb {

namespace {

// Only the first line is read. An existing but empty file gives true with an empty string, while a
// file that cannot be opened gives false and leaves out as it was.
bool readLine(const fs::path& file, std::string& out)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::getline(in, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return true;
}

// The file holds bare hex digits: "1a2b" gives 0x1A2B, and "12345" is refused because it exceeds
// 16 bits. On failure out keeps its old value, so callers that reuse a record must reset the field
// themselves.
bool readHex16(const fs::path& file, uint16_t& out)
{
    std::string text;
    if (!readLine(file, text) || text.empty())
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || v > 0xFFFF)
        return false;
    out = static_cast<uint16_t>(v);
    return true;
}

// Unlike readHex16, this writes out even when the text has no digits; strtoul then yields 0 and
// the result is false.
bool readDec(const fs::path& file, unsigned long& out)
{
    std::string text;
    if (!readLine(file, text) || text.empty())
        return false;
    char* end = nullptr;
    out = std::strtoul(text.c_str(), &end, 10);
    return end != text.c_str();
}

// Number N of a "videoN" name, -1 otherwise.
int videoNumber(const std::string& name)
{
    if (name.rfind("video", 0) != 0 || name.size() == 5)
        return -1;
    int n = 0;
    for (size_t i = 5; i < name.size(); ++i) {
        // The limit is tested before the multiplication, so n can reach at most 100000 * 10 + 9
        // and never overflows an int. "video12" goes through 1 to 12; a name such as "video1a" is
        // refused as a whole.
        if (name[i] < '0' || name[i] > '9' || n > 100000)
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// A capture node: its "index" attribute is 0 (the metadata node of a camera has 1).
bool isPrimaryNode(const fs::path& videoDir)
{
    unsigned long index = 0;
    // A node without a readable index counts as primary, so it is kept rather than lost.
    if (!readDec(videoDir / "index", index))
        return true;
    return index == 0;
}

// Lowest primary video node below the interfaces of one USB device folder.
std::string videoNodeOf(const fs::path& deviceDir)
{
    std::error_code ec;
    // Interface folders repeat the device name before a colon: device "1-2" holds "1-2:1.0".
    // Including the colon in the prefix keeps out a device plugged in further down, such as
    // "1-2.3".
    const std::string prefix = deviceDir.filename().string() + ":";
    int best = -1;
    for (const auto& entry : fs::directory_iterator(deviceDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // Interfaces without a video4linux folder are normal; the error goes to ec2 and the loop
        // simply has no entries.
        std::error_code ec2;
        for (const auto& v : fs::directory_iterator(entry.path() / "video4linux", ec2)) {
            const int n = videoNumber(v.path().filename().string());
            // Directory order is not defined, so the smallest number is tracked explicitly, and
            // compared as a number: 2 wins over 10.
            if (n >= 0 && isPrimaryNode(v.path()) && (best < 0 || n < best))
                best = n;
        }
    }
    return best < 0 ? std::string() : "/dev/video" + std::to_string(best);
}

// A video streaming interface (class 0x0e, subclass 2) of the device with a bulk
// endpoint in its current setting. An isochronous camera has none in setting 0.
bool hasBulkVideoStream(const fs::path& deviceDir)
{
    std::error_code ec;
    const std::string prefix = deviceDir.filename().string() + ":";
    for (const auto& entry : fs::directory_iterator(deviceDir, ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::string cls, sub;
        // sysfs prints these classes as two lower-case hex digits, so comparing text is enough and
        // needs no parsing.
        if (!readLine(entry.path() / "bInterfaceClass", cls) || !readLine(entry.path() / "bInterfaceSubClass", sub) ||
            cls != "0e" || sub != "02")
            continue;
        std::error_code ec2;
        for (const auto& ep : fs::directory_iterator(entry.path(), ec2)) {
            std::string type;
            if (ep.path().filename().string().rfind("ep_", 0) == 0 && readLine(ep.path() / "type", type) &&
                type == "Bulk")
                return true;
        }
    }
    return false;
}

// Only the vendor and product ids are required; without them the folder is not reported as a
// device. Everything else falls back to an empty or zero value.
bool readWalkEntry(const fs::path& dir, UsbWalkEntry& out)
{
    if (!readHex16(dir / "idVendor", out.vendorId) || !readHex16(dir / "idProduct", out.productId))
        return false;
    // hasSerial tells a missing serial file from one that exists but is empty, since both leave an
    // empty string.
    out.hasSerial = readLine(dir / "serial", out.serialNumber);
    if (!out.hasSerial)
        out.serialNumber.clear();
    if (!readLine(dir / "product", out.productName))
        out.productName.clear();
    // Both numbers stay 0 when their files are missing. Bus 1 with device number 5 gives the
    // session id 0x100000005: bus in the upper half, device number in the lower.
    unsigned long bus = 0, devnum = 0;
    readDec(dir / "busnum", bus);
    readDec(dir / "devnum", devnum);
    // No attachment counter in sysfs: bus and device number change with every attachment.
    out.sessionId = (static_cast<uint64_t>(bus) << 32) | static_cast<uint64_t>(devnum);
    // The port path is what follows the dash: "1-2.3" gives "2.3". A root hub such as "usb1" has
    // no dash and passes an empty path.
    const std::string name = dir.filename().string();
    const size_t dash = name.find('-');
    out.locationId = locationIdFromPortPath(static_cast<unsigned>(bus),
                                            dash == std::string::npos ? std::string() : name.substr(dash + 1));
    out.videoNode = videoNodeOf(dir);
    out.videoBulkTransfer = !out.videoNode.empty() && hasBulkVideoStream(dir);
    out.hasBcdDevice = readHex16(dir / "bcdDevice", out.bcdDevice);
    if (!out.hasBcdDevice)
        out.bcdDevice = 0;
    return true;
}

class LinuxUsbBackend final : public UsbBackend {
public:
    explicit LinuxUsbBackend(std::string sysfsRoot) : root_(std::move(sysfsRoot)) {}
    ~LinuxUsbBackend() override
    {
        // The event thread uses this object, so it has to be joined before any member goes away; a
        // std::thread destroyed while joinable would also end the process.
        stopHotplug();
        exitLibrary();
    }

    int initLibrary() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Calls are not counted: a repeated init changes nothing, and a single exitLibrary
        // releases the context.
        if (ctx_)
            return 0;
        return libusb_init(&ctx_);
    }

    void exitLibrary() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ctx_) {
            libusb_exit(ctx_);
            ctx_ = nullptr;
        }
    }

    // Returns the number of entries, or a negative libusb error code. A device whose descriptor
    // cannot be read still gets an entry, with the error in descriptorResult, so the count covers
    // it too.
    int listBus(std::vector<UsbBusEntry>& out) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out.clear();
        if (!ctx_)
            return LIBUSB_ERROR_NOT_FOUND;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx_, &list);
        if (n < 0)
            return static_cast<int>(n);
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor desc{};
            UsbBusEntry entry;
            entry.descriptorResult = libusb_get_device_descriptor(list[i], &desc);
            if (entry.descriptorResult == 0) {
                entry.idVendor = desc.idVendor;
                entry.idProduct = desc.idProduct;
            }
            out.push_back(entry);
        }
        // The 1 also drops the list's reference on each device. The entries hold copied ids only,
        // so nothing in out refers to the freed list.
        libusb_free_device_list(list, 1);
        return static_cast<int>(out.size());
    }

    std::string errorName(int code) const override { return libusb_error_name(code); }

    int walk(std::vector<UsbWalkEntry>& out) override
    {
        out.clear();
        std::error_code ec;
        const fs::path base = fs::path(root_) / "bus/usb/devices";
        fs::directory_iterator it(base, ec);
        // An unreadable devices folder is the one failure reported as -1; a readable folder with
        // no devices returns 0 and an empty list.
        if (ec)
            return -1;
        std::vector<fs::path> dirs;
        for (const auto& entry : it) {
            const std::string name = entry.path().filename().string();
            // Names with a colon are interfaces ("1-2:1.0"), which lie beside the devices ("1-2")
            // in this folder.
            if (name.find(':') == std::string::npos)
                dirs.push_back(entry.path());
        }
        // Makes the result independent of directory order. The order is by text, so "1-10" comes
        // before "1-2".
        std::sort(dirs.begin(), dirs.end());
        for (const auto& dir : dirs) {
            UsbWalkEntry entry;
            if (readWalkEntry(dir, entry))
                out.push_back(std::move(entry));
        }
        return 0;
    }

    std::vector<VideoInputEntry> videoInputs() override
    {
        std::vector<std::pair<int, VideoInputEntry>> found;
        std::error_code ec;
        for (const auto& v : fs::directory_iterator(fs::path(root_) / "class/video4linux", ec)) {
            const int n = videoNumber(v.path().filename().string());
            if (n < 0 || !isPrimaryNode(v.path()))
                continue;
            VideoInputEntry entry;
            entry.node = "/dev/video" + std::to_string(n);
            // The node path serves as the id until a USB device is found behind the node; nodes
            // without one keep it.
            entry.uniqueId = entry.node;
            std::error_code ec2;
            // "device" is a symbolic link. It must be resolved first, because usbDeviceDirOf
            // climbs by cutting the path text and would otherwise stay inside the class folder.
            const fs::path real = fs::canonical(v.path() / "device", ec2);
            if (!ec2) {
                const std::string dev = usbDeviceDirOf(real.string());
                UsbWalkEntry usb;
                if (!dev.empty() && readWalkEntry(dev, usb))
                    entry.uniqueId = makeUvcUniqueId(usb.locationId, usb.vendorId, usb.productId);
            }
            found.emplace_back(n, std::move(entry));
        }
        // Sorted by the number kept beside each entry, which puts /dev/video2 before /dev/video10;
        // sorting the node strings would not.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<VideoInputEntry> out;
        for (auto& f : found)
            out.push_back(std::move(f.second));
        return out;
    }

    int startHotplug(std::function<void(const UsbHotplugEvent&)> handler) override
    {
        std::lock_guard<std::mutex> lock(hotplugMutex_);
        // While hotplug is running, a further start reports success but keeps the first handler
        // and drops the new one.
        if (hpCtx_)
            return 0;
        if (libusb_init(&hpCtx_) != 0) {
            hpCtx_ = nullptr;
            return -1;
        }
        if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
            libusb_exit(hpCtx_);
            hpCtx_ = nullptr;
            return -1;
        }
        // Stored before registration and before the thread starts, because onHotplug reads
        // handler_ without a lock.
        handler_ = std::move(handler);
        // With no flags set, devices already attached are not reported; only changes after this
        // point are.
        const int rc = libusb_hotplug_register_callback(
            hpCtx_,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &LinuxUsbBackend::onHotplug, this, &hpHandle_);
        if (rc != LIBUSB_SUCCESS) {
            libusb_exit(hpCtx_);
            hpCtx_ = nullptr;
            handler_ = nullptr;
            return -1;
        }
        // A previous stop leaves the flag true, and the new thread would then leave its loop at
        // once.
        stop_ = false;
        eventThread_ = std::thread([this] {
            while (!stop_) {
                // Waits at most 100 ms per pass, which bounds the delay before stop_ is seen even
                // if nothing wakes the loop.
                timeval tv{0, 100000};
                libusb_handle_events_timeout_completed(hpCtx_, &tv, nullptr);
            }
        });
        return 0;
    }

    // The flag is set before the deregistration wakes the loop, so the loop sees it on its next
    // check. The join comes before libusb_exit because the thread uses hpCtx_ without a lock. A
    // handler must not call this: it runs on the event thread, which would then wait for itself.
    void stopHotplug() override
    {
        std::lock_guard<std::mutex> lock(hotplugMutex_);
        if (!hpCtx_)
            return;
        stop_ = true;
        libusb_hotplug_deregister_callback(hpCtx_, hpHandle_);  // wakes the event loop
        if (eventThread_.joinable())
            eventThread_.join();
        libusb_exit(hpCtx_);
        hpCtx_ = nullptr;
        handler_ = nullptr;
    }

private:
    // Static because libusb takes a plain function pointer; the object comes back through the user
    // argument given at registration. Runs on the event thread.
    static int LIBUSB_CALL onHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user)
    {
        auto* self = static_cast<LinuxUsbBackend*>(user);
        UsbHotplugEvent ev;
        ev.arrived = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
        libusb_device_descriptor desc{};
        // If the descriptor cannot be read, the event is still delivered, with the ids left at
        // their defaults.
        if (libusb_get_device_descriptor(device, &desc) == 0) {
            ev.vendorId = desc.idVendor;
            ev.productId = desc.idProduct;
        }
        if (self->handler_)
            self->handler_(ev);
        // Zero keeps the callback registered; a return of 1 would make libusb remove it.
        return 0;
    }

    std::string root_;
    std::mutex mutex_;
    libusb_context* ctx_ = nullptr;

    // Serialises start and stop. The event thread does not take it, and relies on hpCtx_ and
    // handler_ being set before it starts and cleared only after it is joined.
    std::mutex hotplugMutex_;
    libusb_context* hpCtx_ = nullptr;
    libusb_hotplug_callback_handle hpHandle_ = 0;
    std::function<void(const UsbHotplugEvent&)> handler_;
    std::atomic<bool> stop_{false};
    std::thread eventThread_;
};

}  // namespace

// Climbs from an interface or node folder to the first ancestor with both idVendor and busnum:
// ".../1-2/1-2:1.0" gives ".../1-2". The result is empty when there is none, as for a video node
// that is not on USB.
std::string usbDeviceDirOf(const std::string& sysfsPath)
{
    std::error_code ec;
    fs::path p(sysfsPath);
    // The parent of the root is the root itself, so reaching it must end the loop; the depth limit
    // caps the climb in any case.
    for (int depth = 0; depth < 16 && !p.empty() && p != p.root_path(); ++depth) {
        if (fs::exists(p / "idVendor", ec) && fs::exists(p / "busnum", ec))
            return p.string();
        p = p.parent_path();
    }
    return {};
}

std::shared_ptr<UsbBackend> makeLinuxUsbBackend(const std::string& sysfsRoot)
{
    return std::make_shared<LinuxUsbBackend>(sysfsRoot);
}

}  // namespace vn::os::usb
