#pragma once

// Simulated USB bus: a scripted device registry with plug and unplug, a device list
// that can be replaced by a fake one, and failures on demand.

#include "VnUsbPlatform.h"

#include <mutex>
#include <optional>

namespace vn::os::usb {

class SimUsbBackend final : public UsbBackend {
public:
    struct Device {
        UsbWalkEntry walk;
        int descriptorResult = 0;   // what the device list reports for its descriptor
    };

    // Registry. plug and unplug fire the hot-plug handler (on the calling thread) once.
    void plug(const Device& device);
    void plug(const UsbWalkEntry& walk) { plug(Device{walk, 0}); }
    // Removes the first device with these ids and serial number; false when none.
    bool unplug(uint16_t vendorId, uint16_t productId, const std::string& serialNumber);
    void clear();

    // Faults and fakes.
    void setInitResult(int result);
    void setWalkResult(int result);             // -1: the walk cannot list devices
    void setListError(int negativeCode);        // 0 clears
    void setFakeBusList(std::optional<std::vector<UsbBusEntry>> list);
    int initCount() const;
    int exitCount() const;
    bool hotplugActive() const;

    int initLibrary() override;
    void exitLibrary() override;
    int listBus(std::vector<UsbBusEntry>& out) override;
    std::string errorName(int code) const override;
    int walk(std::vector<UsbWalkEntry>& out) override;
    std::vector<VideoInputEntry> videoInputs() override;
    int startHotplug(std::function<void(const UsbHotplugEvent&)> handler) override;
    void stopHotplug() override;

private:
    void fire(const UsbHotplugEvent& ev);

    mutable std::mutex mutex_;
    std::vector<Device> devices_;
    int initResult_ = 0;
    int walkResult_ = 0;
    int listError_ = 0;
    std::optional<std::vector<UsbBusEntry>> fakeList_;
    int inits_ = 0;
    int exits_ = 0;
    mutable std::mutex handlerMutex_;
    std::function<void(const UsbHotplugEvent&)> handler_;
};

}  // namespace vn::os::usb
