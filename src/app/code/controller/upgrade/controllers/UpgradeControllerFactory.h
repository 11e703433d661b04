#pragma once

#include "BaseDeviceUpgradeController.h"
#include "SupportDeviceConfig.h"

// The program's upgrade controllers of the UART, Sonix and DFU kinds, made for the
// upgrade session's device; null for the other kinds.
BaseDeviceUpgradeController* makeUpgradeController(const UpgControllerChoice& choice);
