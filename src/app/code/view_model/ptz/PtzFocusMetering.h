#pragma once

#include "DeviceCtrlConfig.h"
#include "DeviceType.h"
#include "ListItemConfig.h"
#include "PtzDeviceContext.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class PtzObjectTracking;

// Focus and metering of the controlled device: the mode lists its model supports, the
// modes the user chose, the selected-area square from a click on the preview, the area
// the device reported and the white-balance fine-tune. GUI thread only.
class PtzFocusMetering : private PtzFeature {
public:
    using List = QList<ListItemConfig*>;

    // tracking: no area changes while the camera tracks.
    PtzFocusMetering(const PtzDeviceContext& context, const PtzObjectTracking& tracking);
    ~PtzFocusMetering();

    List meterModeOptions() const { return meterModeOptions_; }
    void setMeterModeOptions(const List& v);
    List focusModeOptions() const { return focusModeOptions_; }
    void setFocusModeOptions(const List& v);
    int focusModeIntent() const { return focusModeIntent_; }
    void setFocusModeIntent(int v);
    int meterModeIntent() const { return meterModeIntent_; }
    void setMeterModeIntent(int v);
    bool meterFollowsFocus() const { return meterFollowsFocus_; }
    void setMeterFollowsFocus(bool v);
    bool wbFineTuneSupported() const { return wbFineTuneSupported_; }
    void setWbFineTuneSupported(bool v);
    // Whether a click on the preview sets a focus or metering area now.
    bool spotMeteringActive() const;
    QVariantMap focusAreaData() const;

    void changeFocusMode(QString deviceKey, int mode);
    void changeMeterMode(QString deviceKey, int mode);
    void setFocusMeteringAreaFromUI(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex);
    void setMeteringArea(double nx, double ny, double nw, double nh);
    void setFocusArea(double nx, double ny, double nw, double nh);
    void changeWbFineTune(QString deviceKey, int uiVal);

    // The full lists in the current language, and the rows of them a model supports.
    void initMeterModeOptions();
    void filterMeterOptions(DeviceType type);
    void initFocusModeOptions();
    void filterFocusOptions(DeviceType type);

    // A model whose metering follows its focus meters in the centre.
    bool isMeterBoundToCenterDevice(QString deviceKey) const;
    void syncInitialMeterMode(QString deviceKey, std::optional<DeviceCtrlConfig> config);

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
    const PtzObjectTracking& tracking_;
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
