#pragma once

// The sizes and frame rates the camera offers, one list per canvas orientation.

#include <cstdint>
#include <vector>

struct VirtualCameraMode {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int32_t> fpsList;
    bool operator==(const VirtualCameraMode&) const = default;
};

namespace VirtualCameraModes {
const std::vector<VirtualCameraMode>& landscape();
const std::vector<VirtualCameraMode>& portrait();
}  // namespace VirtualCameraModes

// Process-wide values set by the entry before anything else.
namespace VirtualCameraConstants {
inline int kFrameRate = 30;
inline int32_t fixedCamWidth = 1920;
inline int32_t fixedCamHeight = 1080;
}  // namespace VirtualCameraConstants
