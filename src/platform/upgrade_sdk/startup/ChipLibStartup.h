#pragma once

// Start-up step of the chip flashing libraries: the FIC760x handle layer over the UVC
// controllers, its boot-loader folder, and the chip-library table through which the USB
// layer reaches the Sonix library and the FIC760x boot-mode search. Then the Sonix
// library's camera list, made right before the USB discovery, whose first refresh
// enumerates the cameras; its stop half, after everything else, destroys it under the
// library lock.

#include "StartupRunner.h"

#include <QString>

#include <memory>

namespace sonix {
class CameraManager;
}

namespace chiplib {

inline constexpr const char* kChipLibraries = "chip libraries";
inline constexpr const char* kSonixCameras = "sonix cameras";

// The boot-loader folder: the VN_FIC760X_BOOT_DIR setting, else the per-user data folder
// "fic760x-boot".
QString bootLoaderFolder();

vn::startup::Step chipLibraries();
vn::startup::Step sonixCameras(std::unique_ptr<sonix::CameraManager>& slot);

}  // namespace chiplib
