#pragma once

#include "DeviceControlTypes.h"
#include "VnDeviceViewContext.h"

#include <QVariant>

class VnDeviceViewPtz;
class VnDeviceViewRecording;

// The keyboard hotkeys, the mediator's calibration requests, the whiteboard and desk
// flags of the controlled camera and the rules for switching resolution or screen mode.
// GUI thread.
class VnDeviceViewHotkeys : private VnDeviceViewConcern {
public:
    VnDeviceViewHotkeys(VnDeviceViewContext& view, const VnDeviceViewRecording& recording, VnDeviceViewPtz& ptz)
        : VnDeviceViewConcern(view), recording_(recording), ptz_(ptz)
    {}

    // The eight hotkeys of the hotkey manager (forwarded by the application models).
    void bindHotKey();
    // Resets and re-reads of one image parameter asked for through the mediator.
    void initCalibrate();

    // Neither while recording or with the virtual camera open; resolution also not in
    // whiteboard or desk mode.
    bool isEnableToSwitchResolution() const;
    bool isEnableToSwitchScreenMode() const;

    // A camera's whiteboard or desk flag; device 0 is the controlled camera. False without
    // its record.
    bool whiteBoardActive(quint32 deviceIndex) const;
    bool deskModeActive(quint32 deviceIndex) const;
    bool isWhiteBoardAuto() const;

    // Kept in the controlled camera's record; nothing without one.
    void setWhiteBoardMode(bool automatic);
    void setManualWhiteBoardData(const QVariant& data);
    void setDeskModeStatus(bool status);
    void setLastDeviceMode(DeviceMode mode);
    // Device mode 1 again, when that was the controlled camera's last one.
    void restoreLastDeviceMode();

    quint32 viewMutexType() const { return viewMutexType_; }

private:
    const VnDeviceViewRecording& recording_;
    VnDeviceViewPtz& ptz_;
    quint32 viewMutexType_ = 0;
};
