#pragma once

#include "FilterModel.h"
#include "VnDeviceViewContext.h"

class VnDeviceViewAudio;
class VnDeviceViewFilters;
class VnDeviceViewTasks;

// Resets of a camera (controls, effect, assistant, all), the remote's resets and the
// software scale steps. The HID steps of a reset run on the task thread; each group is
// announced once they have run. GUI thread.
class VnDeviceViewResets : private VnDeviceViewConcern {
public:
    VnDeviceViewResets(VnDeviceViewContext& view, VnDeviceViewTasks& tasks, VnDeviceViewFilters& filters,
                       VnDeviceViewAudio& audio)
        : VnDeviceViewConcern(view), tasks_(tasks), filters_(filters), audio_(audio)
    {}

    // All four groups; ResetAll is announced after the queued steps have run.
    void onResetTabs(quint32 deviceIndex);
    // The control group (backlight contrast, zoom, audio mode) and the effect group
    // (filter, flips, automatic locks).
    void restoreDefaultControl(quint32 deviceIndex);
    void restoreDefaultFilter(quint32 deviceIndex);
    // Focus and zoom; a gimbal camera's assistant steps are queued (all of them with syncAll).
    void restoreDefaultFocus(quint32 deviceIndex, bool syncAll);
    void resetDefaultZoom(quint32 deviceIndex);
    // The backlight contrast that goes with the switch: the record's maximum or minimum.
    qint64 convertBlContrastByChecked(bool on) const;

    // The handheld remote's resets.
    void onRemoteReset(quint32 deviceIndex);
    void onHidReset(quint32 deviceIndex);
    void onResetPos();
    void onResetSoftware();

    // A camera that reset itself: its UVC factory reset, then all four groups.
    void onDeviceReseted(quint32 deviceIndex);
    void resetUvcByDeviceInterface(quint32 deviceIndex);
    // The re-read of the image parameters after a UVC reset.
    void onUvcReset(quint32 deviceIndex);
    // One image parameter written again with the controlled camera's stored value; the
    // power line frequency once a started source reports success.
    void resetUVCParam(const FilterParamKey& key);
    void onStartSourceResponse(bool success);

    // The software scale: back to 1, or one step (type 0 up, 1 down).
    void initScalingFactor();
    void onAdjustSoftwareScale(int type, double step);

private:
    bool isGimbalHid(quint32 deviceIndex);

    VnDeviceViewTasks& tasks_;
    VnDeviceViewFilters& filters_;
    VnDeviceViewAudio& audio_;
};
