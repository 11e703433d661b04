#pragma once

#include "DeviceControlTypes.h"
#include "DeviceMicInfo.h"
#include "DeviceType.h"
#include "FilterModel.h"
#include "FirmwareConfig.h"
#include "HidConfigAudio.h"
#include "HidConfigCommands.h"
#include "HidConfigConnect.h"
#include "HidConfigContext.h"
#include "HidConfigDeviceMode.h"
#include "HidConfigFillLight.h"
#include "HidConfigFirmware.h"
#include "HidConfigGimbal.h"
#include "HidConfigImage.h"
#include "HidConfigLight.h"
#include "HidConfigLightColour.h"
#include "HidConfigNetwork.h"
#include "HidConfigReplies.h"
#include "HidConfigRequests.h"
#include "HidConfigReset.h"
#include "HidConfigRollAxis.h"
#include "HidConfigSdCard.h"
#include "HidConfigSystem.h"
#include "HidConfigTracking.h"
#include "HidDeviceParams.h"
#include "LightColorTables.h"
#include "RegistryNeighbours.h"
#include "SDCardInfo.h"
#include "SettingEnums.h"
#include "VnClock.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnHidCmdDefs.h"
#include "VnHidReport.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class DeviceControlManage;
class UsbHidCtrl;
class UsbUvcCtrl;
class VideoDeviceManage;
class VideoDeviceInfo;
class VnDeviceUpgradeManager;

// Result of a finished upgrade session as the upgrade session reports it (2 success).
using HidUpgradeStatus = quint8;

// The HID conversation with every connected USB camera: the get and set commands of
// each family, the replies of the V2, V1 and legacy framings carried into the registry
// and the device-control updaters, the firmware versions and the upgrade entry points.
// Lives on the GUI thread; every member runs there.
class HidConfigManage : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Null: the process-wide objects.
        VideoDeviceManage* registry = nullptr;
        DeviceControlManage* control = nullptr;
        VnDeviceUpgradeManager* upgrade = nullptr;
        // Every timer of the object runs on it.
        vn::Clock clock;
        // The computer's date and time (milliseconds since the epoch), for the device clock.
        vn::Clock wallClock = vn::Clock::wall();
        // Connected USB devices and their HID channels (the USB device manager's).
        std::function<QList<VnUsbDevice>()> usbDevices;
        std::function<std::shared_ptr<UsbHidCtrl>(const VnUsbDevice&)> hidCtrl;
        // The upgrade session: takes the upgrade handle (an empty key with force takes
        // the device in upgrade mode) and tells whether a device is being upgraded.
        // Without them no handle is taken and no device is upgrading.
        std::function<bool(const QString& deviceKey, bool force)> takeUpgradeHandle;
        std::function<bool(const QString& deviceKey)> isUpgradingDevice;
        // Developer flag "isUpdateRoot"; AppConfig's when empty.
        std::function<bool()> isUpdateRoot;
        // Standard UVC controls of the camera with that index; null when there is none.
        std::function<std::shared_ptr<UsbUvcCtrl>(quint32 index)> uvcCtrl;
        // Re-reads one UVC parameter of a USB camera. Empty until the image-parameter
        // service is there; the zoom report then only logs.
        std::function<void(const QString& deviceKey, quint32 index, FilterParamKey key)> loadSingleUvcParam;
        // Stores a motor position a preset's query asked for. Empty until the preset
        // service is there; the reply then only logs.
        std::function<void(const QString& deviceKey, const QString& presetPosKey, MotorType type, float value)>
            updateMotorPosOfPresetPos;
        // Reloads the UVC parameters a camera's change report names. Empty until the
        // image-parameter service is there; the report then only logs.
        std::function<void(const QString& deviceKey, const QByteArray& report, size_t length)> refreshUvcArgs;
    };

    // The instance install() set up; null before.
    static HidConfigManage* Instance();
    static void install(HidConfigManage* instance);

    explicit HidConfigManage(Options options, QObject* parent = nullptr);
    ~HidConfigManage() override;

    // Connects the USB device manager's HID data and channel signals (or a test's
    // source with the same signals), queued into this object's thread.
    template <class Source> void attachUsbSignals(Source* source);

    // What the registry calls on this object.
    std::shared_ptr<RegistryHidConfig> registryNeighbour();
    std::shared_ptr<RegistryHidArrival> registryArrival();

    // Look-ups. An empty key stands for the controlled device in getUsbHidCtrlByKey.
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrlByKey(QString deviceKey);
    std::optional<VnUsbDevice> getUsbDeviceByDeviceKey(const QString& deviceKey);
    quint16 getHidProtocolVer(const QString& deviceKey);
    bool isHidReady(const QString& deviceKey);
    // The reply callback of a request; it hands the whole reply length on.
    HidCmdCallback getCallback(const QString& deviceKey, const QString& extraParam);
    // Device key of a USB signal's device.
    static QString keyOf(quint16 vid, quint16 pid, const QString& sn, quint16 realProductId);
    // The HID-ready handshake concerns this model only.
    static constexpr quint32 kHidReadyModel = 0x0116;

    // Device lifecycle.
    void onDeviceRemoved(const QString& deviceKey);
    void onHidChannelLost(const QString& deviceKey, const QString& reason);
    void onHidChannelRestored(const QString& deviceKey);
    void onHidChannelUnavailable(const QString& deviceKey);

    // Replies.
    void handleHidResponse(const QString& deviceKey, const QString& extraParam, RetType ret, const quint8* data,
                           quint16 length);
    void parseHidResponse(const QString& deviceKey, const QString& extraParam, QByteArray bytes, quint16 length);
    bool parseHidResponseV1(const QString& deviceKey, const QString& extraParam, QByteArray bytes, quint16 length);

    // Firmware versions and upgrades.
    void initFirmwareVer(const QString& deviceKey);
    void sendGetFirmwareVer(const QString& deviceKey);
    void sendGetDeviceVer(const QString& deviceKey);
    void sendGetFirmwareVerForOrder(const QString& deviceKey, Order order, int attempt);
    void checkFirmwareVerTimeout(const QString& deviceKey, Order order, int attempt);
    void setFirmwareConfig(const QString& deviceKey, const FirmwareModule& module, quint16 version);
    void setFirmwareVersionText(const QString& deviceKey, const FirmwareModule& module, const QString& version);
    void updateDeviceFirmwareVersion(const QString& deviceKey, const QString& version);
    void checkIsNeedUpdated(const QString& deviceKey, const DeviceType& type, FirmwareConfig config, const QString& sn);
    void checkIsNeedUpdatedByDeviceKey(const QString& deviceKey);
    void checkNewestFirmware(const QString& deviceKey, const DeviceType& type, FirmwareConfig config);
    void getFirmwareConfigFromServers(const DeviceType& type, bool force);
    bool prepareUpgrade(const QString& deviceKey, VnDeviceLocalInfo& localInfo, bool& handleOk);
    bool upgradeFirmware(const QString& deviceKey);
    bool upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath);
    bool upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath);
    void cancelUpgrade(const QString& deviceKey);
    static constexpr int kFirmwareQueryTimeoutMs = 6000;
    static constexpr int kFirmwareQueryAttempts = 3;

    // Identity and power.
    void sendGetPackageSn(const QString& deviceKey);
    void sendGetDeviceAlias(const QString& deviceKey);
    void sendSetDeviceAlias(const QString& deviceKey, const QString& alias);
    void sendGetBatteryLevel(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetChargeStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetIsPowerOnWhenUsbConnect(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on);
    void sendGetAutoShutdownTime(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetAutoShutdownTime(const QString& deviceKey, const TimeType& time);
    void sendGetSingleClickOfPower(const QString& deviceKey, const SingleClickKeyType& key,
                                   std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetSingleClickOfPower(const QString& deviceKey, const SingleClickKeyType& key,
                                   const SingleClickFunType& fun);
    void sendSetRtcTime(const QString& deviceKey);
    void sendUnionRemoteDevice(const QString& deviceKey);

    // Device mode, standby and privacy time.
    void sendGetDeviceMode(const QString& deviceKey);
    void sendSetDeviceMode(const QString& deviceKey, const DeviceMode& mode);
    void scheduleModeReadback(const QString& deviceKey);
    void pollDeviceModeWhileStandby(const QString& deviceKey);
    void sendGetPrivacyTriggerTime(const QString& deviceKey);
    void sendSetPrivacyTriggerTime(const QString& deviceKey, const TimeType& time);
    static constexpr int kModeReadbackMs = 800;

    // Focus, metering, picture orientation.
    void sendGetFocusMode(const QString& deviceKey);
    void sendGetMeterMode(const QString& deviceKey);
    void sendSetFocusMode(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square);
    void sendSetMeterMode(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square);
    void sendGetReverseSta(const QString& deviceKey, const ReverseType& type);
    void sendSetReverseSta(const QString& deviceKey, const ReverseType& type, quint8 sta);
    void setFocusModeConfig(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square);
    static constexpr int kZoomRereadMs = 500;

    // Motors, gimbal and posture. The motor-position query is the one synchronous
    // request: it waits for its reply on the motor-query worker, one query at a time in the
    // order sent, and the reply is handled afterwards on this object's thread.
    void sendSetMotorPos(const QString& deviceKey, const MotorType& type, float toPos);
    void sendGetMotorPos(const QString& deviceKey, const QString& extraParam, const MotorType& type);
    void sendSetMotorSpeed(const QString& deviceKey, const MotorType& type, float speed);
    void sendSetMotorRelativePos(const QString& deviceKey, const MotorType& type, float step);
    void sendSetMotorRunning(const QString& deviceKey, float yaw, float pitch, float roll);
    void sendSetMotorDefaultPos(const QString& deviceKey);
    void sendSetMotorPresetPos(const QString& deviceKey, quint8 preset);
    void sendSetMotorPresetPosMode(const QString& deviceKey, const DefaultPosMode& mode, quint8 order);
    void sendGetMotorPresetPosMode(const QString& deviceKey, const Order& order);
    void sendSetMotorPowerOnDefaultPosMode(const QString& deviceKey, const DefaultPosMode& mode);
    void sendGetMotorPowerOnDefaultPosMode(const QString& deviceKey);
    void sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType);
    void sendGetMotorEnable(const QString& deviceKey, quint8 motorType);
    // Motor type 0 asks for the whole gimbal.
    void sendGetMotorSoftLimit(const QString& deviceKey, const MotorType& type);
    void sendResetGimbal(const QString& deviceKey);
    void sendSetGimbalMode(const QString& deviceKey, const GimbalMode& mode);
    void sendGetGimbalMode(const QString& deviceKey);
    void sendSetGimbalFollowSpeed(const QString& deviceKey, const GimbalFollowSpeed& speed);
    void sendGetGimbalFollowSpeed(const QString& deviceKey);
    void sendGetDevicePostureMode(const QString& deviceKey);
    static constexpr quint8 kMotorPosQueryTimeout = 200;

    // Roll-axis read-back and the gimbal-limit poll; every time is on the object's clock.
    using RollAxisReadbackMode = HidConfigRollAxis::RollAxisReadbackMode;
    using RollAxisReadbackState = HidConfigRollAxis::RollAxisReadbackState;
    // Records a read-back of the device's roll axis starting now, its first query after
    // nextQueryMs.
    void beginRollAxisReadback(const QString& deviceKey, bool requireArrival, bool connectionInit, qint64 nextQueryMs);
    void startRollAxisReadback(const QString& deviceKey, bool requireArrival);
    void startRollAxisConnectionInitReadback(const QString& deviceKey, bool schedule);
    void queryRollAxisConnectionInitReadback(const QString& deviceKey);
    bool isRollAxisReadbackConnectionValid(const QString& deviceKey, const RollAxisReadbackState& state);
    void clearRollAxisReadback(const QString& deviceKey);
    void scheduleRollAxisReadback();
    void rereadRollAxis(const QString& deviceKey, RollAxisReadbackMode mode);
    void scheduleConnectionInitGimbalReadback(const QString& deviceKey, const std::weak_ptr<UsbHidCtrl>& hidCtrl,
                                              bool rollAxis, bool limitTip, bool protect);
    void updateGimbalLimitPoll(const QString& deviceKey, bool limitReached);
    static constexpr int kRollArrivalIntervalMs = 1000;
    static constexpr int kRollArrivalTimeoutMs = 5000;
    static constexpr int kRollInitDelayMs = 2000;
    static constexpr int kRollInitWindowMs = 20000;
    static constexpr int kRollRereadMs = 500;
    static constexpr int kGimbalStatusDelayMs = 2000;
    static constexpr int kGimbalLimitPollMs = 2000;

    // Gestures and object tracking.
    void sendGetGestureRecogSta(const QString& deviceKey, const GestureType& type);
    void sendSetGestureRecogSta(const QString& deviceKey, const GestureType& type, quint8 enable);
    void sendGetObjectTrack(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetObjectTrackReport(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetObjectTrack(const QString& deviceKey, const ObjectTrackMode& mode, quint8 objId, float x, float y,
                            float w, float h, float conf);
    void sendSetObjectTrackReport(const QString& deviceKey, bool enable);

    // Audio.
    void sendGetMusicMode(const QString& deviceKey);
    void sendSetMusicMode(const QString& deviceKey, const MusicMode& mode);
    void sendGetMicrophoneInUse(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetMicSwitch(const QString& deviceKey, const DeviceMicType& type);
    void sendGetMicIsAgc(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetMicIsAgc(const QString& deviceKey, bool isAgc);
    void sendGetMicDecibelsLevel(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetMicDecibelsLevel(const QString& deviceKey, qint8 level);
    void sendGetMicIsMute(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetMicIsMute(const QString& deviceKey, bool isMute);
    void sendGetDenoiseSta(const QString& deviceKey);
    void sendSetDeviceDenoiseSta(const QString& deviceKey, bool isChecked);
    void setDenoiseStaConfig(const QString& deviceKey, const DenoiseMode& mode);
    // Microphone index on the HID link (0 built-in, 2 external) and the registry's type.
    static DeviceMicType toDeviceMicType(quint8 hidMicType);
    static quint8 toHidDeviceMicType(const DeviceMicType& type);

    // Image and video-output switches.
    void sendGetImageHdrSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetLowLightSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetPowerLineMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetHdmiVideoDir(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetHdmiConnectStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetUvcVideoDir(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetUvcSupportZoomParam(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetMultiSpectral(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetWbFineTune(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetLut3dMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetVideoFilterIntensity(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetImageHdrSwitch(const QString& deviceKey, bool isOpen);
    void sendSetLowLightSwitch(const QString& deviceKey, bool isOpen);
    void sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode);
    void sendSetMultiSpectral(const QString& deviceKey, quint8 enable);
    // The value is clamped to -50..50 and sent as 0..100.
    void sendSetWbFineTune(const QString& deviceKey, int uiVal);
    void sendSetLut3dMode(const QString& deviceKey, quint8 mode);
    void sendSetVideoFilterIntensity(const QString& deviceKey, quint8 val);
    void sendSetUvcVideoDir(const QString& deviceKey, quint8 dir);
    void sendSetHdmiVideoDir(const QString& deviceKey, quint8 dir);

    // White-balance, exposure and focus locks (V1 or V2 by the device's protocol).
    void sendSetLock(const QString& deviceKey, const FilterParamKey& key, bool isLock, long value);
    void sendGetLock(const QString& deviceKey, const FilterParamKey& key);

    // ---- Connection: the HID-ready handshake, the configuration start, the query burst,
    // the function-usage query and the factory reset ----
    void initHidConfig(QString deviceKey);
    void requestHidReady(const QString& deviceKey, int attempt);
    // True when the reply was the HID status of a handshake model and is consumed.
    bool handleHidReadyResponse(const QString& deviceKey, const QByteArray& bytes, quint16 length);
    bool handleHidReadyResponse(const QString& deviceKey, const QByteArray& bytes, const VnHidReply& reply);
    void startHidConfig(const QString& deviceKey);
    bool startDeferredHidConfig(const QString& deviceKey);
    void schedulePostUpgradeHidReadyProbe(const QString& deviceKey);
    void restartOnNewChannel(const QString& deviceKey, const std::shared_ptr<UsbHidCtrl>& stored,
                             const std::shared_ptr<UsbHidCtrl>& current);
    void requestPostUpgradeHidReady(const QString& deviceKey, int attempt);
    void refreshHidConfig(QString deviceKey, bool afterReset);
    void sendGetDeviceFuncUsageSta(const QString& deviceKey);
    void sendResetFactory(const QString& deviceKey);
    void onResetFactoryResult(const QString& deviceKey, bool success, bool isRestart);
    static constexpr int kHidReadyRetryLimit = 3;
    static constexpr int kHidReadyRetryMs = 1000;
    static constexpr int kPostUpgradeProbeDelayMs = 300;
    static constexpr int kPostUpgradeProbeIntervalMs = 500;
    static constexpr int kPostUpgradeProbeRetryLimit = 6;
    static constexpr int kResetRereadMs = 6000;
    // A reset without restart that is not acknowledged within this window failed.
    static constexpr int kResetAckGraceMs = 3000;

    // ---- SD card and network settings over USB ----
    // SD card 0. The reads use the controller given, else the device's; the sets look
    // it up and send nothing without one. Replies come back through the dispatcher.
    void sendGetSdcardInfo(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetSdcardRecordParam(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetSdcardRecordStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetSdcardRecordTime(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetSdRecordSegmentDuration(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendGetSdcardRecordSupportVideoParam(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl = {});
    void sendSetSdcardFormat(const QString& deviceKey);
    // Each value is cut to its field width; no range check.
    void sendSetSdcardRecordParam(const QString& deviceKey, int videoFormat, int videoBitrate, int videoWidth,
                                  int videoHeight, int fps, int audioFormat, int audioBitrate, int audioChannels);
    void sendSetSdcardRecordStatus(const QString& deviceKey, const RecordSta& sta);
    // The seconds travel in 16 bits.
    void sendSetSdRecordSegmentDuration(const QString& deviceKey, const TimeType& duration);
    void setSdCardInfoConfig(const QString& deviceKey, const SdInfo& info);
    void setSdCardRecordInfoConfig(const QString& deviceKey, const SdRecordInfo& info);
    // Wi-Fi of a camera on USB. The station query waits for the HID-ready handshake of
    // its model; the history ask returns at once and runs on the history thread, which
    // takes one ask at a time (a repeated ask still waiting is merged) and stores the
    // answer in the device's ConfiguringNetInfo. An empty SSID asks for the network the
    // registry records as the camera's. Stored keys are never logged.
    void sendGetStaNetInfo(const QString& deviceKey);
    void sendGetWifiByUsb(const QString& deviceKey);
    void sendGetSsidHistory(const QString& deviceKey, QString ssid);
    static constexpr quint8 kSsidHistoryPolls = 232;

    // ---- end of SD card and network settings over USB ----

public:
    // ---- LEDs, fill light and fill-light colours ----
    // LED id on the wire; LedIndicatorType is the application's name of the same lights.
    using HidLedIndicatorType = HidConfigLight::HidLedIndicatorType;
    // Light channel of the mode and colour commands; the wire carries its low byte.
    using LightId = HidConfigLight::LightId;
    static LedIndicatorType toLedIndicatorType(HidLedIndicatorType type);  // 256 when unknown
    static HidLedIndicatorType toHidLedIndicatorType(LedIndicatorType type);
    // Query senders: an empty ctrl is looked up by key (and handed on, maybe still empty).
    void sendGetLedLightSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                               const LedIndicatorType& type);
    void sendGetLedLight(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LedIndicatorType& type);
    void sendGetLightMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id);
    void sendGetLightRgbBrightness(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                                   const RepairLightMode& mode);
    void sendGetLightAdjustAllowSta(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetLedLightSwitch(const QString& deviceKey, const LedIndicatorType& type, bool open);
    void sendSetLightBreathingSwitch(const QString& deviceKey, bool enabled);
    void sendSetLightPowerOnEffectSwitch(const QString& deviceKey, bool enabled);
    void sendSetLedLight(const QString& deviceKey, const LedIndicatorType& type, quint8 val);
    void sendSetLightMode(const QString& deviceKey, const LightId& id, const RepairLightMode& mode);
    void sendSetLightBrightness(const QString& deviceKey, const RepairLightMode& mode, quint8 brightness);
    // The light queries of the device's model (end of the connection burst, after a switch change).
    void initLight(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    // How long a new light mode waits for its brightness before it is stored alone.
    static constexpr int kLightModeCommitMs = 200;
    // Fill-light record updates: read the record, change the field(s), write the
    // whole control configuration back; an unknown key changes nothing.
    void setFillLightSwitchConfig(const QString& deviceKey, const HidLedIndicatorType& type, bool enabled);
    void setFillLightBreathingConfig(const QString& deviceKey, bool enabled);
    void setFillLightPowerOnEffectConfig(const QString& deviceKey, bool enabled);
    void setFillLightModeConfig(const QString& deviceKey, const RepairLightMode& mode);
    void setFillLightModeAndBrightnessConfig(const QString& deviceKey, const RepairLightMode& mode, quint8 brightness);
    void setFillLightBrightnessConfig(const QString& deviceKey, quint8 brightness);
    void setFillLightLimitBrightnessConfig(const QString& deviceKey, quint8 limitBrightness);
    // Colours.
    void sendGetLightRgbColor(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id);
    void sendGetLightPaletteColor(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetLightColorType(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetLightFavoriteColors(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetLightRgbColor(const QString& deviceKey, const LightId& id, const LightColor& color);
    void sendSetLightRgbColorRaw(const QString& deviceKey, const LightId& id, quint8 red, quint8 green, quint8 blue);
    void sendSetLightPaletteColor(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void sendSetLightColorType(const QString& deviceKey, const LightColorType& type);
    void ensureLightColorType(const QString& deviceKey, const LightColorType& type);
    void sendSaveLightFavoriteColor(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void sendDeleteLightFavoriteColor(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void setFillLightPaletteColorConfig(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void setFillLightColorTypeConfig(const QString& deviceKey, const LightColorType& type);
    void setFillLightFavoriteColorsConfig(const QString& deviceKey, const QList<HidHslColor>& colors);
    void setFillLightRgbColorConfig(const QString& deviceKey, quint8 red, quint8 green, quint8 blue);
    // The current preset table when useCurrent, else the legacy one.
    static const LightColorRgbMap& getPresetLightColorRgbMap(bool useCurrent);
    // "#rrggbb" of a palette colour; hue is limited to 360, saturation and lightness to 100.
    static QString paletteRgbText(quint16 hue, quint8 saturation, quint8 lightness);
    // Source of the developer flag "orvellxUseNewPresetRgb"; AppConfig's when empty.
    void setUseNewPresetRgbSource(std::function<bool()> source);

signals:
    void sigWBCalibrateOver(const QString& deviceKey, const FilterParamKey& key, bool isSuccessful);
    void sigGetReverseSta(const ReverseType& reverseType, bool checked);
    void sigStartUpgradeFirmware(const QString& deviceKey, const VnDeviceLocalInfo& localInfo);
    void sigStartUpgradeFirmwareOffline(const QString& deviceKey, const VnDeviceLocalInfo& localInfo,
                                        const QString& filePath);
    void sigStartUpgradeFirmwareOfflineDir(const QString& deviceKey, const VnDeviceLocalInfo& localInfo,
                                           const QString& dirPath);
    void sigUpgradeProgressChanged(const QString& deviceKey, int progress);
    void sigCancelUpgradeFirmware(const QString& deviceKey);
    void sigUpgradeStatusChanged(const QString& deviceKey, HidUpgradeStatus status);
    // Why the upgrade failed (the session's UpgradeFailure), before its status report.
    void sigUpgradeFailed(const QString& deviceKey, int why);
    void sigDefaultPosModeChanged(const QString& deviceKey, DefaultPosMode posMode);
    void sigSdRecordSupportVideoParamChanged(const QString& deviceKey, const QList<SupportVideoParam>& list);
    void sigUvcSupportZoomParamChanged(const QString& deviceKey, const QList<SupportZoomParam>& list);
    void sigFailedUpgradeStaDuaringUpgrade();
    void sigDeviceAliasChanged(const QString& deviceKey, const QString& alias);
    void sigSetDeviceAliasResult(const QString& deviceKey, bool success);
    void sigLut3dModeRecv(const QString& deviceKey, quint8 mode);
    void sigLut3dModeSetResult(const QString& deviceKey, quint8 code);
    void sigVideoFilterIntensityRecv(const QString& deviceKey, quint8 val);
    void sigElectricSupplyStaChanged(const QString& deviceKey, bool insufficient);
    void sigSetObjectTrackResult(const QString& deviceKey, ObjectTrackMode mode, bool success, quint8 code);
    void sigHidReady(const QString& deviceKey);

private slots:
    void onJsonInfoUpdated();
    void onRemoteInfoUpdated(DeviceType type);
    void onHidDataRecv(quint16 vid, quint16 pid, QString sn, QByteArray pData, size_t length);
    void onUpgradeStatusChanged(const QString& deviceKey, HidUpgradeStatus status);

private:
    friend struct HidConfigProbe;  // tests look at the per-device containers
    friend class HidConfigContext;

    // A received message, decoded once (the asynchronous road), and the reply cases of
    // the families in their order, for a V2 reply the intake checked.
    void onHidReport(const VnHidReport& report);
    void dispatchReply(const QString& deviceKey, const QString& extraParam, quint32 value, const QByteArray& bytes,
                       quint16 length, const std::shared_ptr<UsbHidCtrl>& ctrl, const VideoDeviceInfo& device);

    VideoDeviceManage* registry() const;
    DeviceControlManage* control() const;
    VnDeviceUpgradeManager* upgrade() const;
    DeviceType deviceTypeOf(const QString& deviceKey);
    // Runs fn once after ms on the object's clock, unless the object is gone first.
    void after(int ms, std::function<void()> fn);

    Options options_;

    // The concerns, each with its own state, and what they share.
    HidConfigContext context_{*this};
    HidConfigTracking tracking_{context_};
    HidConfigReset reset_{context_};
    HidConfigNetwork network_{context_};
    HidConfigLight light_{context_};
    HidConfigFillLight fillLight_{context_};
    HidConfigLightColour lightColour_{context_};
    HidConfigDeviceMode deviceMode_{context_};
    HidConfigAudio audio_{context_};
    HidConfigSdCard sdCard_{context_};
    HidConfigImage image_{context_};
    HidConfigCommands commands_{context_};
    HidConfigFirmware firmware_{context_};
    HidConfigRollAxis rollAxis_{context_};
    HidConfigGimbal gimbal_{context_, rollAxis_};
    HidConfigConnect connection_{context_};
    HidConfigRequests requests_{context_};
    HidConfigSystem system_{context_, firmware_};
    HidConfigReplies replies_{context_, [this](const QString& deviceKey, const QString& extraParam, quint32 value,
                                               const QByteArray& bytes, quint16 length,
                                               const std::shared_ptr<UsbHidCtrl>& ctrl, const VideoDeviceInfo& device) {
                                  dispatchReply(deviceKey, extraParam, value, bytes, length, ctrl, device);
                              }};
    // The concerns' containers under the names the test peer reads.
    QSet<QString>& hidReadyDevices_ = connection_.readyDevices();
    QSet<QString>& hidReadyPending_ = connection_.pendingDevices();
    QMap<QString, int>& hidReadyAttempts_ = connection_.attempts();
    QHash<QString, std::weak_ptr<UsbHidCtrl>>& deferredHidConfigs_ = connection_.deferred();
    QMap<QString, ObjectTrackMode>& objectTrackModes_ = tracking_.requestedModes();
    QMap<QString, int>& firmwareVerQueries_ = firmware_.pendingQueries();
    QMap<QString, RollAxisReadbackState>& rollAxisReadbacks_ = rollAxis_.readbacks();
    QSet<QString>& gimbalLimitPollKeys_ = rollAxis_.limitPollKeys();
    // Runs the motor-position queries; waited for at destruction, so its tasks may post here.
    std::unique_ptr<QThreadPool>& motorQueries_ = gimbal_.motorQueries();
    QHash<QString, quint64>& resetAckPendingKeys_ = reset_.pendingAcks();
    QSet<QString>& modeReadbackKeys_ = deviceMode_.readbackKeys();
    QSet<QString>& standbyModePollKeys_ = deviceMode_.standbyPollKeys();
};

template <class Source> void HidConfigManage::attachUsbSignals(Source* source)
{
    // The manager hands its messages over decoded; another source gives the raw signal.
    if constexpr (requires { source->hidReplyRouter(); }) {
        if (source)
            source->hidReplyRouter().subscribe(this, [this](const VnHidReport& report) { onHidReport(report); });
    } else {
        connect(source, &Source::hidDataRecvSig, this, &HidConfigManage::onHidDataRecv, Qt::QueuedConnection);
    }
    connect(
        source, &Source::deviceRemovedSig, this,
        [this](quint16 vid, quint16 pid, QString sn, quint32, quint16 realPid) {
            onDeviceRemoved(keyOf(vid, pid, sn, realPid));
        },
        Qt::QueuedConnection);
    connect(
        source, &Source::hidChannelLostSig, this,
        [this](quint16 vid, quint16 pid, QString sn, quint16 realPid, QString reason) {
            onHidChannelLost(keyOf(vid, pid, sn, realPid), reason);
        },
        Qt::QueuedConnection);
    connect(
        source, &Source::hidChannelRestoredSig, this,
        [this](quint16 vid, quint16 pid, QString sn, quint16 realPid) {
            onHidChannelRestored(keyOf(vid, pid, sn, realPid));
        },
        Qt::QueuedConnection);
    connect(
        source, &Source::hidChannelUnavailableSig, this,
        [this](quint16 vid, quint16 pid, QString sn, quint16 realPid) {
            onHidChannelUnavailable(keyOf(vid, pid, sn, realPid));
        },
        Qt::QueuedConnection);
}
