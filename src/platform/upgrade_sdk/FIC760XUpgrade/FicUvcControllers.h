#pragma once

// The FIC handle layer's cameras: the UVC controllers of the cameras with the vendor
// extension unit.

#include "FicDeviceHandle.h"

#include <memory>
#include <vector>

std::vector<std::shared_ptr<FicController>> ficUvcControllers();
// Installs ficUvcControllers as the handle layer's source.
void ficUseUvcControllers();
