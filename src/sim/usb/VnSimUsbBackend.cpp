/*
 * Keeps a list of plugged devices and derives the bus list, the walk and the video inputs from it,
 * unless an injected error or a fake list takes over. mutex_ guards the registry and the injected
 * results, while handlerMutex_ guards only the hot-plug handler. plug and unplug change the
 * registry first and then call fire with mutex_ released, so the handler can query the backend and
 * sees the new state.
 */
#include "VnSimUsbBackend.h"

#include "VnLockedAccess.h"

#include <algorithm>

namespace vn::os::usb {

void SimUsbBackend::plug(const Device& device)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        devices_.push_back(device);
    }
    fire({true, device.walk.vendorId, device.walk.productId});
}

bool SimUsbBackend::unplug(uint16_t vendorId, uint16_t productId, const std::string& serialNumber)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) {
            return d.walk.vendorId == vendorId && d.walk.productId == productId && d.walk.serialNumber == serialNumber;
        });
        // Nothing matched, so no event is fired.
        if (it == devices_.end())
            return false;
        devices_.erase(it);
    }
    fire({false, vendorId, productId});
    return true;
}

VN_LOCKED_DO(SimUsbBackend::clear(), mutex_, devices_.clear())

VN_LOCKED_SETTER(SimUsbBackend::setInitResult, int, mutex_, initResult_)

VN_LOCKED_SETTER(SimUsbBackend::setWalkResult, int, mutex_, walkResult_)

VN_LOCKED_SETTER(SimUsbBackend::setListError, int, mutex_, listError_)

VN_LOCKED_SETTER(SimUsbBackend::setFakeBusList, std::optional<std::vector<UsbBusEntry>>, mutex_, fakeList_)

VN_LOCKED_GETTER(int SimUsbBackend::initCount, mutex_, inits_)

VN_LOCKED_GETTER(int SimUsbBackend::exitCount, mutex_, exits_)

VN_LOCKED_GETTER(bool SimUsbBackend::hotplugActive, handlerMutex_, static_cast<bool>(handler_))

int SimUsbBackend::initLibrary()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the result is known, so failed initialisations are included.
    ++inits_;
    return initResult_;
}

VN_LOCKED_DO(SimUsbBackend::exitLibrary(), mutex_, ++exits_)

int SimUsbBackend::listBus(std::vector<UsbBusEntry>& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    // Only negative values count as errors, because a result of zero or more is the number of
    // entries.
    if (listError_ < 0)
        return listError_;
    // An engaged but empty fake list reports an empty bus. The fake affects this call alone; walk
    // and videoInputs still use devices_.
    if (fakeList_) {
        out = *fakeList_;
    } else {
        for (const Device& d : devices_)
            out.push_back({d.descriptorResult, d.walk.vendorId, d.walk.productId});
    }
    return static_cast<int>(out.size());
}

std::string SimUsbBackend::errorName(int code) const
{
    switch (code) {
    case -1: return "LIBUSB_ERROR_IO";
    case -3: return "LIBUSB_ERROR_ACCESS";
    case -4: return "LIBUSB_ERROR_NO_DEVICE";
    case -5: return "LIBUSB_ERROR_NOT_FOUND";
    case -11: return "LIBUSB_ERROR_NO_MEM";
    default: return "LIBUSB_ERROR_OTHER";
    }
}

int SimUsbBackend::walk(std::vector<UsbWalkEntry>& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    if (walkResult_ != 0)
        return walkResult_;
    for (const Device& d : devices_)
        out.push_back(d.walk);
    return 0;
}

std::vector<VideoInputEntry> SimUsbBackend::videoInputs()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<VideoInputEntry> out;
    for (const Device& d : devices_) {
        if (!d.walk.videoNode.empty())
            out.push_back({makeUvcUniqueId(d.walk.locationId, d.walk.vendorId, d.walk.productId), d.walk.videoNode});
    }
    // Shorter names sort first so that numbers order naturally: /dev/video2 comes before
    // /dev/video10, which plain text order would reverse.
    std::stable_sort(out.begin(), out.end(), [](const VideoInputEntry& a, const VideoInputEntry& b) {
        return a.node.size() != b.node.size() ? a.node.size() < b.node.size() : a.node < b.node;
    });
    return out;
}

// Holds one handler; a second call replaces the first.
int SimUsbBackend::startHotplug(std::function<void(const UsbHotplugEvent&)> handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex_);
    handler_ = std::move(handler);
    return 0;
}

VN_LOCKED_DO(SimUsbBackend::stopHotplug(), handlerMutex_, handler_ = nullptr)

void SimUsbBackend::fire(const UsbHotplugEvent& ev)
{
    // The lock is held while the handler runs, so stopHotplug from another thread returns only
    // after a running call has ended. The handler itself must not plug, unplug, start or stop
    // hot-plug, as that would lock this non-recursive mutex again.
    std::lock_guard<std::mutex> lock(handlerMutex_);
    if (handler_)
        handler_(ev);
}

}  // namespace vn::os::usb
