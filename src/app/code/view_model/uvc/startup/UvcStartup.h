#pragma once

#include "QmlTable.h"

// Start-up of the image-parameter view models: rows 23 "uvcConfigVM", 25 "hdmiOutputVM"
// (followed by the module "HdmiOutput") and 26 "detailEnhancementVM", each made without
// a parent and destroyed after the event loop, in the reverse order.
namespace uvc_vm {

inline constexpr const char* kHdmiOutputVMText = "HdmiOutputVM enum access only";

vn::startup::QmlEntries rows();

}  // namespace uvc_vm
