// Registers the scenario backends with the platform's backend choice when the program
// (or a test) starts; they are used only when VN_SIMULATE is set.
#include "VnSimScenarioBackends.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
    vn::os::Backends::registerSimulated(std::make_shared<vn::sim::ScenarioBackends>());
    return true;
}();

}  // namespace
