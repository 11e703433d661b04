#pragma once

// Start-up step of the chip flashing libraries: the FIC760x handle layer over the UVC
// controllers, its boot-loader folder, and the chip-library table through which the USB
// layer reaches the Sonix library and the FIC760x boot-mode search.

#include "StartupRunner.h"

#include <QString>

namespace chiplib {

inline constexpr const char* kChipLibraries = "chip libraries";

// The boot-loader folder: the VN_FIC760X_BOOT_DIR setting, else the per-user data folder
// "fic760x-boot".
QString bootLoaderFolder();

vn::startup::Step chipLibraries();

}  // namespace chiplib
