#pragma once

#include "QmlTable.h"

// Root-context rows of the microphone, SD-card, firmware-upgrade and Wi-Fi view models.
namespace device_extras {

vn::startup::QmlEntries rows();

}  // namespace device_extras
