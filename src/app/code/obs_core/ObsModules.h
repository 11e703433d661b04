#pragma once

#include <string>
#include <vector>

namespace vn::obs {

// The OBS modules this program loads; every other module found is skipped (some packaged
// ones link another Qt and build widgets when loaded).
const std::vector<std::string>& allowedModules();
// Folder of the program's own OBS modules ("obs-plugins" beside the executable).
std::string ownModuleFolder();
// Adds the program's module folder, walks the search paths and loads the allowed modules
// (the first found of each name), logging each skipped one. Answers the names loaded.
std::vector<std::string> loadAllowedModules();

}  // namespace vn::obs
