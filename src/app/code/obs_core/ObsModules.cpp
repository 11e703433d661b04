/*
 * Loads the OBS plugins named on a fixed list and leaves the others alone. loadAllowedModules
 * registers the program's own folder, lets libobs collect candidates from all its search paths,
 * then opens and initializes the listed ones in the order found. A module that fails is logged and
 * left out of the answer, and the others still load.
 */
#include "ObsModules.h"

#include <QCoreApplication>

#include <algorithm>
#include <obs-module.h>
#include <obs.h>
#include <set>

namespace vn::obs {

const std::vector<std::string>& allowedModules()
{
    static const std::vector<std::string> names = {
        "obs-transitions", "image-source", "VnVideoInput", "vn-retouch-filter", "retouch-filter", "keystone-filter",
    };
    return names;
}

std::string ownModuleFolder()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/obs-plugins")).toStdString();
}

namespace {

// Own copies of the strings libobs passes to the callback, so that loading can wait until the walk
// is over.
struct Found {
    std::string name;
    std::string bin;
    std::string data;
};

}  // namespace

std::vector<std::string> loadAllowedModules()
{
    const std::string own = ownModuleFolder();
    // A bin path without %module%: libobs 29 then takes every <own>/<name>.so (with %module%
    // it looks for <path with %module% replaced>/<name>.so instead).
    obs_add_module_path((own + "/").c_str(), (own + "/%module%/data").c_str());
    std::vector<Found> found;
    obs_find_modules2(
        [](void* param, const obs_module_info2* info) {
            static_cast<std::vector<Found>*>(param)->push_back({info->name ? info->name : "",
                                                                info->bin_path ? info->bin_path : "",
                                                                info->data_path ? info->data_path : ""});
        },
        &found);

    std::vector<std::string> loaded;
    std::set<std::string> seen;
    const auto& allowed = allowedModules();
    for (const Found& m : found) {
        // Names are marked as seen before anything else is checked. A second copy is therefore
        // neither logged again nor tried when the first copy failed to load.
        if (!seen.insert(m.name).second)
            continue;
        if (std::find(allowed.begin(), allowed.end(), m.name) == allowed.end()) {
            blog(LOG_INFO, "Skipping module '%s' (not on the allow list)", m.name.c_str());
            continue;
        }
        obs_module_t* module = nullptr;
        const int code = obs_open_module(&module, m.bin.c_str(), m.data.c_str());
        if (code != MODULE_SUCCESS) {
            blog(LOG_WARNING, "Failed to load module '%s' (%d)", m.name.c_str(), code);
            continue;
        }
        // Opening only brings in the library; this step runs the module's own load function, which
        // may refuse.
        if (!obs_init_module(module)) {
            blog(LOG_WARNING, "Failed to initialize module '%s'", m.name.c_str());
            continue;
        }
        loaded.push_back(m.name);
    }
    return loaded;
}

}  // namespace vn::obs
