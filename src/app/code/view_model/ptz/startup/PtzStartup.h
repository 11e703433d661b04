#pragma once

#include "QmlTable.h"

// Start-up of the PTZ view model: row 22 "ptzDeviceOptVM", made without a parent after
// the "ListItemConfig" and "DevicePlacement" registrations and destroyed after the
// event loop.
namespace ptz_startup {

vn::startup::QmlEntries rows();

}  // namespace ptz_startup
