/*
 * Holds the portrait and landscape mode tables, each built on its first call and returned by
 * reference; sizes above 1920x1080, in either orientation, are offered at 30 fps only.
 */
#include "VirtualCameraMode.h"

namespace VirtualCameraModes {

const std::vector<VirtualCameraMode>& landscape()
{
    static const std::vector<VirtualCameraMode> modes{
        {1280, 720, {30, 60}}, {1920, 1080, {30, 60}}, {2560, 1440, {30}}, {3840, 2160, {30}}};
    return modes;
}

const std::vector<VirtualCameraMode>& portrait()
{
    static const std::vector<VirtualCameraMode> modes{
        {720, 1280, {30, 60}}, {1080, 1920, {30, 60}}, {1440, 2560, {30}}, {2160, 3840, {30}}};
    return modes;
}

}  // namespace VirtualCameraModes
