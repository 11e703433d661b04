#pragma once

#include "DeviceControlTypes.h"
#include "VnDeviceViewContext.h"

#include <optional>

class VnDeviceViewTasks;

// The PTZ restore sequences of a camera (zoom out, then the HID steps that its replies
// work off) and the flips of cameras that flip through their UVC roll control. The
// sequences' HID steps are queued on the task thread.
class VnDeviceViewRestore : private VnDeviceViewConcern {
public:
    VnDeviceViewRestore(VnDeviceViewContext& view, VnDeviceViewTasks& tasks) : VnDeviceViewConcern(view), tasks_(tasks)
    {}

    void restorePtzControlForMainPage(quint32 deviceIndex);
    void restorePtzControl(quint32 deviceIndex, bool clearFirst);
    void restoreDefaultFocusAsync(quint32 deviceIndex, bool syncAll);
    // Sets one flip through the camera's UVC roll; true when the roll read back says so.
    bool setFlipByUvcRoll(const ReverseType& type, bool on, quint32 deviceIndex);
    // Announces the controlled camera's flip as its UVC roll says.
    void refreshUVCFlip();

private:
    // The camera's UVC roll (its flips); none without a control or when the read fails.
    std::optional<long> readUvcRoll(quint32 deviceIndex);

    VnDeviceViewTasks& tasks_;
};
