#pragma once

#include "QmlTable.h"

// Start-up of the colour-grading view model: row 24 "colorGradingVM" (made without a
// parent, destroyed after the event loop), followed by the type "ColorGradingVM" of the
// module "ColorGrading".
namespace color_grading_vm {

inline constexpr const char* kColorGradingVMText = "ColorGradingVM enum access only";

vn::startup::QmlEntries rows();

// The serial port list of the colour links: the simulated cameras' links (none unless a
// scenario runs), then the system's ports.
void installColorLinkPorts();

}  // namespace color_grading_vm
