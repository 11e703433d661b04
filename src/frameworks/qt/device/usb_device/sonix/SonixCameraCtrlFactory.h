#pragma once

#include "SonixCameraCtrl.h"
#include "VnScDevice.h"

#include <memory>

// Creates the control object of one enumerated Sonix camera.
class SonixCameraCtrlFactory {
public:
    // upgradeMode: the camera's ids are an upgrade-mode row of the supported-device table.
    static std::unique_ptr<SonixCameraCtrl> createOne(const VnScDevice_t& device, bool upgradeMode);
};
