#pragma once

#include "StartupRunner.h"

#include <memory>

class MacVirtualCamera;
class VirtualCameraManager;
class VirtualCameraSettingsPort;
class VirtualVideoManager;
namespace vn::vcam {
class HostClock;
}

// Start-up and close steps of the virtual camera.
namespace vcam_startup {

inline constexpr const char* kCameraExtension = "camera extension";

// What the virtual camera works over: the host clock (installed behind its accessor), the
// extension's manager and the frame manager over it, made in this order; destroyed in
// reverse, each manager stopping its threads as it goes, the clock last.
struct Managers {
    Managers();
    ~Managers();
    Managers(const Managers&) = delete;
    Managers& operator=(const Managers&) = delete;

    std::unique_ptr<vn::vcam::HostClock> clock;
    std::unique_ptr<VirtualCameraManager> camera;
    std::unique_ptr<VirtualVideoManager> video;
};

// Makes the managers, kept in `managers`, and the virtual camera over them, kept in `slot`
// and installed behind its accessor; hands the camera to the media controller and asks,
// without waiting, for the camera extension to be installed or brought up to date. Its
// stop half, near the end of the shutdown list, takes the camera from the media
// controller, uninstalls and destroys it, then the managers.
vn::startup::Step cameraExtension(std::unique_ptr<Managers>& managers, std::unique_ptr<MacVirtualCamera>& slot);

// The main window's close handler: stops feeding the virtual camera.
void closingStopWork();

// What the virtual-camera view model asks: whether the extension is installed, and its
// settings page.
VirtualCameraSettingsPort* settingsPort();

}  // namespace vcam_startup
