#pragma once

#include <string>

namespace vn::sim {

// A Wi-Fi-capable model the program adopts from discovery.
constexpr int kSavedWifiType = 0x00DD;

// Adds (or replaces) the saved Wi-Fi record of a simulated camera in the program's saved
// device list, keeping every other entry; the file is replaced in one step. A file
// that exists but is not a JSON object is left alone. False with `error` on failure.
// type: the record's device type (0x00DD streams over RIST, 0x0117 over vntp); address:
// the camera's address, saved as the one the camera was added from (none when empty).
bool addSavedCameraRecord(const std::string &path, const std::string &id, const std::string &name, std::string *error,
                          int type = kSavedWifiType, const std::string &address = {});

// The record's device key.
std::string savedCameraKey(const std::string &id, int type = kSavedWifiType);

}  // namespace vn::sim
