#pragma once

// The simulated backends of a scenario: its devices on the USB bus (device walk and
// HID interfaces, each HID interface answered by a simulated camera), its microphones
// and its cameras' capture devices, the chips behind their extension units (one UVC
// backend for them all); the computer's Wi-Fi is not connected. Registered
// with the platform's backend choice (VnBackends.h) by the simulation library.

#include "VnBackends.h"
#include "VnMutex.h"
#include "VnSimHidCamera.h"
#include "VnSimScenario.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vn::os::usb {
class SimUsbBackend;
}

namespace vn::sim {

class SimAudioBackend;
class SimColorLink;
class SimHidBackend;
class SimHidDevice;
class SimUvcBackend;
struct ScenarioChipLink;

class ScenarioBackends final : public vn::os::SimulatedBackends {
public:
    ScenarioBackends() = default;
    // With a scenario already read (tests).
    explicit ScenarioBackends(Scenario scenario);
    ~ScenarioBackends() override;
    ScenarioBackends(const ScenarioBackends&) = delete;
    ScenarioBackends& operator=(const ScenarioBackends&) = delete;

    bool loadScenario(const std::string& value, std::string* name, std::string* error) override VN_EXCLUDES(mutex_);
    std::shared_ptr<void> make(std::type_index area) override VN_EXCLUDES(mutex_);

    // The simulated cameras behind the HID interfaces made so far, in device order.
    std::vector<std::shared_ptr<SimHidCamera>> cameras() const VN_EXCLUDES(mutex_);
    // The colour links started so far, in device order.
    std::vector<std::shared_ptr<SimColorLink>> colorLinks() const VN_EXCLUDES(mutex_);
    // Number of events applied or skipped so far.
    size_t eventsDone() const VN_EXCLUDES(mutex_);

private:
    void runEvents() VN_EXCLUDES(mutex_);
    void apply(const ScenarioEvent& event) VN_REQUIRES(mutex_);
    void stopEvents() VN_EXCLUDES(mutex_);

    mutable vn::Mutex mutex_;
    Scenario scenario_ VN_GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<SimHidCamera>> cameras_ VN_GUARDED_BY(mutex_);
    bool announced_ VN_GUARDED_BY(mutex_) = false;
    // What the events act on: the backends made so far and each listed interface.
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<SimUvcBackend> uvc_ VN_GUARDED_BY(mutex_);
    std::vector<std::function<void(bool)>> chips_ VN_GUARDED_BY(mutex_);  // per device: its chip's power, may be null
    std::vector<std::shared_ptr<ScenarioChipLink>> chipLinks_ VN_GUARDED_BY(mutex_);  // per device, may be null
    std::shared_ptr<SimAudioBackend> audio_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<SimHidBackend> hid_ VN_GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<SimHidDevice>> deviceHid_ VN_GUARDED_BY(mutex_);  // per device, may be null
    std::vector<std::shared_ptr<SimHidDevice>> remoteHid_ VN_GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<SimColorLink>> colorLinks_ VN_GUARDED_BY(mutex_);
    std::vector<bool> devicePlugged_ VN_GUARDED_BY(mutex_);
    std::vector<bool> remotePlugged_ VN_GUARDED_BY(mutex_);
    size_t eventsDone_ VN_GUARDED_BY(mutex_) = 0;
    bool stop_ VN_GUARDED_BY(mutex_) = false;
    std::condition_variable wake_;
    std::thread events_;
};

}  // namespace vn::sim
