#pragma once

#include "QmlTable.h"

// Start-up of the device page's view models: rows 14 "videoDeviceVM", 15
// "remoteDeviceVM", 19 "deviceModuleConfigVM" and 20 "deviceInfoVM", each made without a
// parent and destroyed after the event loop, in the reverse order.
namespace device_page {

vn::startup::QmlEntries rows();

}  // namespace device_page
