#pragma once

#include <string>

namespace vn::sim {

// Adds (or replaces) the saved Wi-Fi record of a simulated camera in the program's saved
// device list, keeping every other entry; the file is replaced in one step. A file
// that exists but is not a JSON object is left alone. False with `error` on failure.
bool addSavedCameraRecord(const std::string &path, const std::string &id, const std::string &name, std::string *error);

// The record's device key.
std::string savedCameraKey(const std::string &id);

}  // namespace vn::sim
