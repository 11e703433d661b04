#pragma once

#include "QmlTable.h"

// Start-up of the PTZ view model: row 22 "ptzDeviceOptVM", made without a parent after
// the "ListItemConfig" and "DevicePlacement" registrations, right after the power-on
// position service it connects to, installed behind its accessor; both are destroyed
// after the event loop, the view model first.
namespace ptz_startup {

vn::startup::QmlEntries rows();

}  // namespace ptz_startup
