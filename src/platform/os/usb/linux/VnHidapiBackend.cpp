/*
 * Connects the HID interfaces to hidapi and gives each hidraw node an id that follows its USB port
 * instead of its node number. The backend enumerates interfaces and opens them by path; an opened
 * device owns its hidapi handle until it is destroyed. Both carry the sysfs root, because
 * fromHidapi needs it to have hidrawPathId trace a node to its port.
 */
#include "linux/VnLinuxUsb.h"

#include <hidapi/hidapi.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace vn::os::hid {

namespace {

HidDeviceInfo fromHidapi(const hid_device_info* d, const std::string& sysfsRoot)
{
    HidDeviceInfo info;
    info.path = d->path ? d->path : "";
    info.vendorId = d->vendor_id;
    info.productId = d->product_id;
    info.hasSerial = d->serial_number != nullptr;
    // hidapi reports an absent string as a null pointer, which a std::wstring must not be assigned
    // from.
    if (d->serial_number)
        info.serialNumber = d->serial_number;
    if (d->product_string)
        info.product = d->product_string;
    info.usagePage = d->usage_page;
    info.usage = d->usage;
    info.interfaceNumber = d->interface_number;
    info.pathId = hidrawPathId(sysfsRoot, info.path);
    return info;
}

class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(hid_device* dev, std::string sysfsRoot) : dev_(dev), root_(std::move(sysfsRoot)) {}
    // openPath creates this object just for a handle that is not null, and the handle must not be
    // used after this close.
    ~HidapiDevice() override { hid_close(dev_); }

    int write(const uint8_t* data, size_t length) override { return hid_write(dev_, data, length); }
    int read(uint8_t* data, size_t length) override { return hid_read(dev_, data, length); }
    int readTimeout(uint8_t* data, size_t length, int milliseconds) override
    {
        return hid_read_timeout(dev_, data, length, milliseconds);
    }
    int setNonblocking(int nonblock) override { return hid_set_nonblocking(dev_, nonblock); }
    std::wstring error() override
    {
        const wchar_t* text = hid_error(dev_);
        return text ? std::wstring(text) : std::wstring();
    }
    bool info(HidDeviceInfo& out) override
    {
        // The returned record belongs to the open device, so it is copied and not freed here.
        const hid_device_info* d = hid_get_device_info(dev_);
        if (!d)
            return false;
        out = fromHidapi(d, root_);
        return true;
    }

private:
    hid_device* dev_;
    std::string root_;
};

class HidapiBackend final : public HidBackend {
public:
    explicit HidapiBackend(std::string sysfsRoot) : root_(std::move(sysfsRoot)) {}
    int init() override { return hid_init(); }
    int exit() override { return hid_exit(); }

    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override
    {
        std::vector<HidDeviceInfo> out;
        hid_device_info* list = hid_enumerate(vendorId, productId);
        for (const hid_device_info* d = list; d; d = d->next)
            out.push_back(fromHidapi(d, root_));
        // fromHidapi has copied the strings by now, so the entries in out stay valid after the
        // list is freed. An empty list is null, which this call accepts.
        hid_free_enumeration(list);
        return out;
    }

    std::unique_ptr<HidDevice> openPath(const std::string& path) override
    {
        hid_device* dev = hid_open_path(path.c_str());
        if (!dev)
            return nullptr;
        return std::make_unique<HidapiDevice>(dev, root_);
    }

private:
    std::string root_;
};

}  // namespace

std::string hidrawPathId(const std::string& sysfsRoot, const std::string& hidrawPath)
{
    const std::string node = fs::path(hidrawPath).filename().string();
    if (node.empty())
        return hidrawPath;
    std::error_code ec;
    // The sysfs class entries are symbolic links. Resolving them gives the real device folder,
    // whose parents are the USB interface and the USB device that the walk below looks for.
    const fs::path real = fs::canonical(fs::path(sysfsRoot) / "class/hidraw" / node / "device", ec);
    if (ec)
        return node;
    // .../<port path>/<port path>:<config>.<interface>/<hid device>
    for (fs::path p = real; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        const std::string name = p.filename().string();
        const size_t colon = name.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        const std::string port = name.substr(0, colon);
        // A colon alone is not enough, since the HID device folder has colons too. For
        // .../1-2.4/1-2.4:1.1/0003:1234:5678.0001 the last folder gives "0003", which is not its
        // parent's name; one level up, "1-2.4" matches the parent and the result is "1-2.4-1.1".
        if (p.parent_path().filename().string() != port)
            continue;
        return port + "-" + name.substr(colon + 1);
    }
    // Reached when no folder on the way up has that form, as for a device that is not on USB. The
    // node name can change when the device is attached again.
    return node;
}

std::shared_ptr<HidBackend> makeHidapiBackend(const std::string& sysfsRoot)
{
    return std::make_shared<HidapiBackend>(sysfsRoot);
}

}  // namespace vn::os::hid
