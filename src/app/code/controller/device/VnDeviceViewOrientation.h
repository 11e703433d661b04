#pragma once

#include "DeviceControlTypes.h"
#include "VnDeviceViewContext.h"

// The orientation of the controlled camera (rotation and flips) and the tool bar mode.
// GUI thread.
class VnDeviceViewOrientation : private VnDeviceViewConcern {
public:
    using VnDeviceViewConcern::VnDeviceViewConcern;

    void toggleToobarBtn(bool isToolBarMode);
    void setRotation(const ViewMutexType& type, bool save);
    void initVideoConfig();
    RotationType getSceneRotationType();
    // The controlled device's horizontal or vertical flip: the active scene's record in
    // scene mode, the models otherwise. Setting it saves the video configuration.
    bool controlledFlip(bool horizontal);
    void setControlledFlip(bool horizontal, bool value);

private:
    const VnDeviceViewConfig* controlledEntry() const;
};
