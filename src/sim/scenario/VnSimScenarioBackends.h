#pragma once

// The simulated backends of a scenario: its devices on the USB bus (device walk and
// HID interfaces, each HID interface answered by a simulated camera), its microphones
// and its cameras' capture devices; the computer's Wi-Fi is not connected. Registered
// with the platform's backend choice (VnBackends.h) by the simulation library.

#include "VnBackends.h"
#include "VnSimHidCamera.h"
#include "VnSimScenario.h"

#include "VnMutex.h"

#include <memory>
#include <vector>

namespace vn::sim {

class ScenarioBackends final : public vn::os::SimulatedBackends {
public:
    ScenarioBackends() = default;
    // With a scenario already read (tests).
    explicit ScenarioBackends(Scenario scenario);

    bool loadScenario(const std::string& value, std::string* name, std::string* error) override VN_EXCLUDES(mutex_);
    std::shared_ptr<void> make(std::type_index area) override VN_EXCLUDES(mutex_);

    // The simulated cameras behind the HID interfaces made so far, in device order.
    std::vector<std::shared_ptr<SimHidCamera>> cameras() const VN_EXCLUDES(mutex_);

private:
    mutable vn::Mutex mutex_;
    Scenario scenario_ VN_GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<SimHidCamera>> cameras_ VN_GUARDED_BY(mutex_);
    bool announced_ VN_GUARDED_BY(mutex_) = false;
};

}  // namespace vn::sim
