#pragma once

#include "StartupRunner.h"
#include "VnInstalled.h"

#include <memory>
#include <string>
#include <utility>

namespace vn::startup {

// A step that keeps what `make()` answers in `slot` and installs it behind T's accessor;
// its stop half uninstalls and destroys it.
template <typename T, typename Make> Step installedStep(std::string name, std::unique_ptr<T>& slot, Make make)
{
    return {std::move(name),
            [&slot, make = std::move(make)] {
                vn::installOwned(slot, make());
                return true;
            },
            [&slot] { vn::uninstallOwned(slot); }};
}

}  // namespace vn::startup
