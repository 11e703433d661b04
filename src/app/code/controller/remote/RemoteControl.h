#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "RemoteKeyType.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AvDeviceInfo;
class PeriodicCaller;
class RemoteServices;
class Throttle;
class VideoDeviceInfo;
class VnModelManager;

// Turns the handheld remote's key events into actions on the controlled camera, its
// preview, the master mute and recording. GUI thread only.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    enum class HotKeyUpdateUVCParamType : int {
        Increase = 0,
        Decrease = 1
    };
    using DeviceOrder = int;

    // The process's remote: the one the start-up installed (built over the program's
    // services and the process's model manager on the first call when make-on-first-use
    // is on); null once it was taken down.
    static RemoteControl* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<RemoteControl>& installed();
    // A remote over the program's services and `models`, listening to the USB device manager.
    static std::unique_ptr<RemoteControl> makeForProgram(VnModelManager* models);
    // A remote over `services` whose receiver count comes from `models` (may be null).
    RemoteControl(std::shared_ptr<RemoteServices> services, VnModelManager* models, vn::Clock clock = {});
    ~RemoteControl() override;

    // The placement of the camera applied to a direction (reverse, then orientation).
    static CloudPlatformDirect applyPlacementMapping(CloudPlatformDirect direction, const VideoDeviceInfo& device);

public slots:
    void disconnectRemote();

signals:
    void sigChangeRemoteBtnVisible(bool isVisible);
    void sigResetTabs(uint deviceIndex = 0);
    void sigResetRemote(uint deviceIndex = 0);
    void sigSwitchPresetPos(uint deviceIndex = 0);
    void sigToggleControlledDevice();
    void sigToggleControlledAndPreviewedDevice();
    void sigToggleReverseSta(ReverseType reverseType);
    void sigToggleRotateSta(int type);
    void sigUpdateRelativePos(CloudPlatformDirect direction, int speed = 1);
    void sigResetControlTab();
    void sigResetPos();
    void sigResetSoftwareScale();
    void sigChangeDeviceMode(DeviceMode mode);
    void sigToggleExtendBaseView();
    void sigToggleMuteMonitor();
    void sigToggleRecord(bool isNeedSelectDevice = false);
    void sigAdjustUvc(int key, int type, uchar step = 1);
    void sigAdjustSoftwareScale(int type, double step = 0.1);
    void sigToggleUvcIsAuto(int key);
    void sigSetControlledDevice(int order);
    void sigSetControlledAndPreviewedDevice(int order);
    void sigMoveVideo(CloudPlatformDirect direction, uint deviceIndex = 0);

private slots:
    void onRemoteEvent(quint16 vid, quint16 pid, QString sn, int key, int val);
    void onRemoteDevicesChanged(int size);
    void onRemoteLongEvent(quint16 vid, quint16 pid, QString sn, int key);
    void setOptForShortKey(const KeyType& key);
    void setOptForLongKey(const KeyType& key, const bool isLongOpt = false);

private:
    void handleSwitchKey();
    void handleFlipKey(const ReverseType& type);
    void handleRotateKey();
    void handleSteeringWheelReset();
    void handleSwitchSecret();
    void handleSetDevice(const DeviceOrder& order);
    void handleZoomKey(const HotKeyUpdateUVCParamType& type, bool isLongOpt);
    void handleBrightnessKey(const HotKeyUpdateUVCParamType& type, bool isLongOpt);
    void handleDirectionKey(CloudPlatformDirect direction, bool isLongOpt);
    void handleFocusKey();
    void restore();
    bool anyConfiguredConnected() const;
    std::shared_ptr<AvDeviceInfo> findControlledAvDeviceInfo() const;

    std::shared_ptr<RemoteServices> services_;
    QPointer<VnModelManager> models_;
    PeriodicCaller* periodicCaller_ = nullptr;
    QPointer<Throttle> restoreThrottle_;
    QHash<QString, int> presetIndexMap_;
    QHash<QString, DeviceMode> lastDeviceModeMap_;
};
