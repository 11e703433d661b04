#pragma once

#include "DeviceCtrlConfig.h"
#include "DeviceType.h"
#include "ListItemConfig.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class PtzDeviceContext;
class PtzObjectTracking;

// Focus and metering of the controlled device: the mode lists its model supports, the
// modes the user chose, the selected-area square from a click on the preview, the area
// the device reported and the white-balance fine-tune. GUI thread only.
class PtzFocusMetering {
public:
    using List = QList<ListItemConfig*>;
    struct Events {
        std::function<void(List)> meterModeOptionsChanged;
        std::function<void(List)> focusModeOptionsChanged;
        std::function<void()> focusModeIntentChanged;
        std::function<void()> meterModeIntentChanged;
        std::function<void()> meterFollowsFocusChanged;
        std::function<void()> wbFineTuneSupportedChanged;
        std::function<void()> focusAreaDataChanged;
    };

    // tracking: no area changes while the camera tracks.
    PtzFocusMetering(const PtzDeviceContext& context, const PtzObjectTracking& tracking, Events events);
    ~PtzFocusMetering();
    PtzFocusMetering(const PtzFocusMetering&) = delete;
    PtzFocusMetering& operator=(const PtzFocusMetering&) = delete;

    List meterModeOptions() const { return meterModeOptions_; }
    List focusModeOptions() const { return focusModeOptions_; }
    void setMeterModeOptions(const List& v);
    void setFocusModeOptions(const List& v);
    int focusModeIntent() const { return focusModeIntent_; }
    int meterModeIntent() const { return meterModeIntent_; }
    bool meterFollowsFocus() const { return meterFollowsFocus_; }
    bool wbFineTuneSupported() const { return wbFineTuneSupported_; }
    void setFocusModeIntent(int v);
    void setMeterModeIntent(int v);
    void setMeterFollowsFocus(bool v);
    void setWbFineTuneSupported(bool v);
    bool spotMeteringActive() const;
    QVariantMap focusAreaData() const;

    void changeFocusMode(QString deviceKey, int mode);
    void changeMeterMode(QString deviceKey, int mode);
    void setFocusMeteringAreaFromUI(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex);
    void setMeteringArea(double nx, double ny, double nw, double nh);
    void setFocusArea(double nx, double ny, double nw, double nh);
    void changeWbFineTune(QString deviceKey, int uiVal);

    void initMeterModeOptions();
    void initFocusModeOptions();
    void filterMeterOptions(DeviceType type);
    void filterFocusOptions(DeviceType type);
    void syncInitialMeterMode(QString deviceKey, std::optional<DeviceCtrlConfig> config);
    bool isMeterBoundToCenterDevice(QString deviceKey) const;

    // Steps of the view model's device changes: the initial metering is synced again for
    // the next device or connection.
    void restartInitialSync() { initialMeterSynced_ = false; }
    // What the model of the newly controlled device supports.
    void followDeviceType(const VideoDeviceInfo& device);
    // The intents from the device's record, then the initial metering.
    void followFocusState(const VideoDeviceInfo& device);
    void onDeviceCtrlConfigChanged(const QString& deviceKey, const std::optional<DeviceCtrlConfig>& config);
    void onSupportWbFineTuneChanged(QString deviceKey, bool supported);

private:
    const PtzDeviceContext& context_;
    const PtzObjectTracking& tracking_;
    Events events_;
    List allMeterModeOptions_;
    List allFocusModeOptions_;
    List meterModeOptions_;
    List focusModeOptions_;
    int focusModeIntent_ = -1;
    int meterModeIntent_ = -1;
    bool meterFollowsFocus_ = false;
    bool wbFineTuneSupported_ = false;
    bool initialMeterSynced_ = false;
};
