#pragma once

#include "BaseDeviceUpgradeController.h"
#include "SupportDeviceConfig.h"

// The program's upgrade controllers (staged, UART, Sonix and DFU kinds), made for the
// upgrade session's device.
BaseDeviceUpgradeController* makeUpgradeController(const UpgControllerChoice& choice);
