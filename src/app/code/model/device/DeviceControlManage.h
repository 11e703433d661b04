#pragma once

#include "DeviceControlServices.h"
#include "DeviceControlTypes.h"
#include "DeviceCtrlConfig.h"
#include "DeviceMicInfo.h"
#include "HidDeviceParams.h"
#include "SDCardInfo.h"
#include "SettingEnums.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class Debouncer;
class DeviceModuleConfig;
class RegistryDeviceControl;
class Throttle;
class VideoDeviceManage;
namespace vn {
class ClockTimer;
}

// Model-independent control of the cameras. The state updaters below carry what a
// camera reports into the device registry: each looks the device up, changes one
// field of a copy of its record and hands the record back to the registry, which
// stores and announces it. Every member runs on the GUI thread.
class DeviceControlManage : public QObject {
    Q_OBJECT
public:
    // Sends a metering mode to a camera.
    using MeterModeSender = std::function<void(const QString& deviceKey, FocusMode mode, const SquareInfo& area)>;
    // Sends a white-balance fine tune (-50..50) to a USB camera.
    using WbFineTuneSender = std::function<void(const QString& deviceKey, int value)>;

    // The process's one: the one the start-up installed (made over the process-wide
    // registry on the first call when make-on-first-use is on); null once the start-up took
    // it down.
    static DeviceControlManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<DeviceControlManage>& installed();

    // Stores into registry, or into the process-wide registry when it is null. The PTZ
    // debounce, the focus and metering throttles and the 1 s SD recording clock run on clock.
    explicit DeviceControlManage(VideoDeviceManage* registry = nullptr, QObject* parent = nullptr,
                                 vn::Clock clock = {});
    ~DeviceControlManage() override;

    // The command through which an unsupported metering mode is corrected; by default
    // the throttled sendSetMeterMode.
    void installMeterModeSender(MeterModeSender sender) { meterModeSender_ = std::move(sender); }
    // The HID command behind sendSetWbFineTune; until one is installed nothing is sent.
    void installWbFineTuneSender(WbFineTuneSender sender) { wbFineTuneSender_ = std::move(sender); }

    // What the configuration services do for a camera that connects or is reset. Each
    // is installed by its service's start-up; until then that step is skipped.
    struct HidConfigService {
        std::function<void(const QString& deviceKey)> initHidConfig;
        std::function<void(const QString& deviceKey, bool isSuccess, bool isRestart)> onResetFactoryResult;
        std::function<void(const QString& deviceKey)> sendGetStaNetInfo;
    };
    struct NetConfigService {
        std::function<void(quint32 deviceIndex)> initNetConfigByIndex;
        std::function<void(const QString& deviceKey, bool isSuccess, bool isRestart)> onResetFactoryResult;
        std::function<void(const QString& deviceKey)> sendGetStaNetInfo;
    };
    using UacInit = std::function<void(const QString& deviceKey, quint32 deviceIndex)>;
    void installHidConfigService(HidConfigService service) { hidService_ = std::move(service); }
    void installNetConfigService(NetConfigService service) { netService_ = std::move(service); }
    void installUacInit(UacInit init) { uacInit_ = std::move(init); }
    // The services the commands below go to; until one is installed its commands are dropped.
    void installHid(std::shared_ptr<DeviceControlHid> hid) { hid_ = std::move(hid); }
    void installNet(std::shared_ptr<DeviceControlNet> net) { net_ = std::move(net); }
    void installUac(std::shared_ptr<DeviceControlUac> uac) { uac_ = std::move(uac); }
    void installUvcParams(std::shared_ptr<DeviceControlUvcParams> params) { uvcParams_ = std::move(params); }
    void installUvcExt(std::shared_ptr<DeviceControlUvcExt> ext) { uvcExt_ = std::move(ext); }
    // Where the capability masks and the device page tree come from; by default the
    // process-wide tables.
    using CapabilityLookup = std::function<quint64(DeviceType type)>;
    using ModuleTree = std::function<QList<DeviceModuleConfig>()>;
    void installCapabilityLookup(CapabilityLookup lookup) { capabilityLookup_ = std::move(lookup); }
    void installModuleTree(ModuleTree tree) { moduleTree_ = std::move(tree); }
    // What the registry calls on this object.
    std::shared_ptr<RegistryDeviceControl> registryNeighbour();

    // ---- Commands. Each finds the device by key (empty: the controlled device) and goes
    // over its connection: USB to the HID configuration (microphone level and mute to the
    // microphone service), Wi-Fi to the network configuration. A key the registry does not
    // hold, a disconnected device or a transport the command does not serve sends nothing.
    // The stored state changes only when the device answers. ----
    // Sent only when the stored mode differs, is unknown, or the device is in standby.
    void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode);
    void sendSetImageHdrSwitch(const QString& deviceKey, bool on);
    // USB only.
    void sendSetLowLightSwitch(const QString& deviceKey, bool on);
    void sendSetGimbalMode(const QString& deviceKey, GimbalMode mode);
    void sendSetGimbalFollowSpeed(const QString& deviceKey, GimbalFollowSpeed speed);
    void sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType);
    void sendSetObjectTrack(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w,
                            float h, float conf);
    void sendSetObjectTrackReport(const QString& deviceKey, bool enable);
    void sendGetObjectTrack(const QString& deviceKey);
    void sendGetObjectTrackReport(const QString& deviceKey);
    void sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode);
    // Sent only when the stored value differs or is unknown.
    void sendSetPrivacyTriggerTime(const QString& deviceKey, const TimeType& time);
    void sendSetAutoShutdownTime(const QString& deviceKey, const TimeType& time);
    // Palm (2) and yes (3) only when the stored switch differs; other gestures always.
    void sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on);
    void sendSetReverseSta(const QString& deviceKey, const ReverseType& type, quint8 value);
    void sendSetMusicMode(const QString& deviceKey, const MusicMode& mode);
    // USB only; sent only when the stored mode differs or is unknown.
    void sendSetDenoiseMode(const QString& deviceKey, const DenoiseMode& mode);
    void sendSetMicSwitch(const QString& deviceKey, const DeviceMicType& type);
    // Over Wi-Fi rounded to whole decibels.
    void sendSetMicGain(const QString& deviceKey, float gainDb);
    // A fraction 0 to 1 (above 1: a percentage); over Wi-Fi in decibels of the
    // microphone's gain range (-3 to 3 dB when it is unknown).
    void sendSetMicVolume(const QString& deviceKey, float volume);
    void sendSetMicIsAgc(const QString& deviceKey, bool on);
    void sendSetMicIsMute(const QString& deviceKey, bool mute);
    // The opposite of the stored mute; mutes when nothing is stored.
    void toggleMicIsMute(const QString& deviceKey);
    void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on);
    void sendSetLedLight(const QString& deviceKey, const LedIndicatorType& type, quint8 value);
    void sendSetSingleClickOfPower(const QString& deviceKey, const SingleClickFunType& fun);
    void sendGetDeviceAlias(const QString& deviceKey);
    void sendSetDeviceAlias(const QString& deviceKey, const QString& alias);
    // Over HID for any registered device.
    void unionRemoteDevice(const QString& deviceKey);

    // ---- Gimbal, focus and metering ----
    // The camera stands on its side and stabilises pitch only: it takes no yaw.
    static bool isSideMountStabilizePitchOnly(const VideoDeviceInfo& info);
    // Moves by a PTZ button; short presses are debounced (200 ms, the last one wins).
    void updateRelativePos(const QString& deviceKey, CloudPlatformDirect direct, float toPos);
    // Continuous speeds; yaw forced to 0 on a side-mounted pitch-only camera.
    void sendSetJoystickPos(const QString& deviceKey, float yawPos, float pitchPos, float rollPos);
    void sendSetMotorRelativePos(const QString& deviceKey, MotorType motor, float delta);
    void sendSetMotorPos(const QString& deviceKey, MotorType motor, float pos);
    // Yaw, pitch and, when the model has a roll axis, roll; the replies carry presetPosKey.
    void sendGetMotorPos(const QString& deviceKey, const QString& presetPosKey);
    // Pitch, yaw and roll to 0.
    void sendSetMotorDefaultPos(const QString& deviceKey);
    void sendSetPowerOnDefaultPosMode(const QString& deviceKey, const DefaultPosMode& mode);
    // Throttled to one command per 500 ms, the first at once and the last always; an
    // unchanged mode without an area is not sent; a request for another device first
    // sends the pending one. Focus goes to USB cameras only.
    void sendSetFocusMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square);
    void sendSetMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square);

    // ---- Cross-setting rules ----
    // HDR goes off at a capture rate the model does not support it at.
    void onDeviceCaptureFpsChanged(const QString& deviceKey, float fps);
    // White balance from automatic to manual turns colour restoration off.
    void onUvcParamChangedForLinkage(const QString& deviceKey, const FilterParamKey& key, const FilterParam& param);
    // The camera announced changed image parameters: report bytes from offset 8 on are
    // change flags, one a byte.
    void refreshUvcArgs(const QString& deviceKey, const QByteArray& report, size_t length);
    // The extension unit's lock and power-line changes, by device index; an index no
    // device has is ignored.
    void onUvcExtExposureLockChanged(quint32 deviceIndex, bool locked);
    void onUvcExtWhiteBalanceLockChanged(quint32 deviceIndex, bool locked);
    void onUvcExtFocusLockChanged(quint32 deviceIndex, bool locked);
    void onUvcExtPowerLineFreqChanged(quint32 deviceIndex, bool is60Hz);
    void onAppQuit() {}

    // Sets a device that became connected up: over USB its HID configuration and its
    // microphone, over Wi-Fi its network configuration; other types nothing.
    void initDeviceCtrlConfig(QString deviceKey, const ConnectedType& type, quint32 deviceIndex);
    // Asks a camera, over the connection the caller names, for the network it is on.
    void sendGetStaNetInfo(const QString& deviceKey, const ConnectedType& type);
    // A camera answered a factory reset: on success its custom name goes; the services
    // re-read it, then the result is announced.
    void setResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart);

    // Asks a camera connected over USB for a white-balance fine tune; a network camera,
    // a disconnected one or an unknown key gets nothing. The camera's read-back reaches
    // setWbFineTuneConfig.
    void sendSetWbFineTune(const QString& deviceKey, int value);

    // Control configuration updaters.
    void setDeviceModeConfig(const QString& deviceKey, const DeviceMode& mode);
    void setDeviceStandbyConfig(const QString& deviceKey, bool isStandby);
    void setMeterModeConfig(const QString& deviceKey, const FocusMode& mode, const SquareInfo& area);
    void setPrivacyTimeConfig(const QString& deviceKey, int seconds);
    void setAutoShutdownTimeConfig(const QString& deviceKey, int seconds, bool enabled);
    void setGestureCtrlConfig(const QString& deviceKey, GestureType type, quint8 enabled,
                              std::optional<bool> available);
    void clearGestureAvailabilityConfig(const QString& deviceKey);
    void setReverseStaConfig(const QString& deviceKey, const ReverseType& type, quint8 on);
    void setHdrConfig(const QString& deviceKey, int value);
    void setLowLightConfig(const QString& deviceKey, int value);
    void setRollAxisConfig(const QString& deviceKey, int angle);
    void setObjectTrackModeConfig(const QString& deviceKey, ObjectTrackMode mode);
    void setObjectTrackReportEnableConfig(const QString& deviceKey, bool enable);
    void setGimbalModeConfig(const QString& deviceKey, GimbalMode mode);
    void setGimbalFollowSpeedConfig(const QString& deviceKey, GimbalFollowSpeed speed);
    void setDevicePostureModeConfig(const QString& deviceKey, DevicePostureMode mode);
    void setGimbalLimitReachedConfig(const QString& deviceKey, bool reached);
    void setGimbalProtectConfig(const QString& deviceKey, bool protect);
    void setMultiSpectralConfig(const QString& deviceKey, bool open);
    void setWbFineTuneConfig(const QString& deviceKey, int value);
    void setHdmiConnectedConfig(const QString& deviceKey, bool connected);
    void setHdmiVideoDirConfig(const QString& deviceKey, const HdmiVideoDir& dir);
    void setUvcVideoDirConfig(const QString& deviceKey, const UvcVideoDir& dir);
    void setPowerLineModeConfig(const QString& deviceKey, bool isAutoMode);
    void setAudioModeConfig(const QString& deviceKey, const MusicMode& mode);
    void setIsUsbAutoPowerOnConfig(const QString& deviceKey, bool on);
    void setLedLightConfig(const QString& deviceKey, const LedIndicatorType& type, quint8 level);
    void setLedIndicatorColorConfig(const QString& deviceKey, const LightColor& color);
    // An indicator colour reported as RGB; a triple in neither colour table stores nothing.
    void setLedIndicatorColorFromRgb(const QString& deviceKey, quint8 r, quint8 g, quint8 b);
    void setDeviceSingleClickConfig(const QString& deviceKey, const SingleClickKeyType& key,
                                    const SingleClickFunType& fun);

    // Microphone, power and identity updaters.
    void setDeviceMicTypeConfig(const QString& deviceKey, const DeviceMicType& type);
    // A gain above 127 that the range does not reach is a signed byte; kept to one
    // decimal. A volume of 0 is derived from the gain within the gain range.
    void setDeviceMicGainConfig(const QString& deviceKey, float gain, float volume);
    void setDeviceMicGainRangeConfig(const QString& deviceKey, float gainMin, float gainMax);
    void setDeviceMicIsAutoGainConfig(const QString& deviceKey, bool isAutoGain);
    void setDeviceMicIsMuteConfig(const QString& deviceKey, bool isMute);
    // Stored rounded up to tens, at most 100.
    void setBatteryLevelConfig(QString deviceKey, unsigned int level);
    void setChargeStatusConfig(QString deviceKey, bool isCharging);
    void setUsbInsertStatusConfig(QString deviceKey, bool isUsbInserted);
    // A device serial number loses its NUL characters; other types than 0 and 1 are ignored.
    void setSnConfig(const QString& deviceKey, const QString& sn, const SnType& type);
    void setDeviceMajorVerConfig(const QString& deviceKey, const QString& majorVer);
    // Handed to the registry without a lookup.
    void setCustomDeviceNameConfig(const QString& deviceKey, const QString& name);
    // The device reported its alias: it supports rename and the alias is its custom name.
    void handleDeviceAliasReceived(const QString& deviceKey, const QString& alias);
    // Only relayed as sigPowerOnDefaultPosModeChanged; nothing is stored.
    void setPowerOnDefaultPosModeConfig(const QString& deviceKey, DefaultPosMode mode);

    // ---- Wi-Fi station and SD-card reports ----
    // Asks a camera for its saved-network history; until one is installed the ask is skipped.
    using SsidHistorySender = std::function<void(const QString& deviceKey, const QString& ssid)>;
    void installSsidHistorySender(SsidHistorySender sender) { ssidHistorySender_ = std::move(sender); }
    // The network a camera reported it is on; true when its saved-network map already
    // held the SSID, else the SSID is entered (saved, encrypted, no key) and the camera
    // is asked for its history. Keys are never logged.
    bool updateDeviceNetworkInfo(const QString& deviceKey, const QString& macAddress, const QString& ssid,
                                 int signalStrength);
    // SD-card updaters. The card and the recording record are handed to the registry
    // without a lookup; the others do nothing for a key the registry does not hold.
    void setSdCardInfoConfig(const QString& deviceKey, const SDCardInfo& card);
    void updateSdCardIsLowSpeed(const QString& deviceKey, bool isLowSpeed);
    void setSdCardRecordInfoConfig(const QString& deviceKey, const SDCardRecordInfo& info);
    void setSdRecordSegDurationConfig(const QString& deviceKey, const TimeType& duration);
    void setSdRecordStaConfig(const QString& deviceKey, const RecordSta& sta);
    void setSdRecordTimeConfig(const QString& deviceKey, quint32 seconds);
    // A card error report: the recording record is stored again, unchanged, so that the
    // registry announces it; the error itself is not kept.
    void setSdErrorConfig(const QString& deviceKey, const SdErrorType& error);

    // ---- SD-card commands. A start is refused with sigShowSdCardRecordAbnormalInfo when
    // the card is missing, reports no capacity, is not mounted or is more than 98 % full. ----
    void formatSdCard(const QString& deviceKey);
    void sendGetSdcardInfo(const QString& deviceKey);
    void sendGetSdcardRecordSupportVideoParam(const QString& deviceKey);
    void sendSetSdcardRecordParam(const QString& deviceKey, const SDCardRecordInfo& info);
    void sendSetSdRecordSegmentDuration(const QString& deviceKey, const TimeType& duration);
    void sendSetSdcardRecordStart(const QString& deviceKey);
    void sendSetSdcardRecordStop(const QString& deviceKey);
    // Start when not recording, stop when recording; nothing without a recording record.
    void toggleSdRecordSta(const QString& deviceKey);
    // The start checks; emits the warnings and the refusal.
    bool verifiedSdCardRecord(const QString& deviceKey, const SDCardInfo& card);
    // One step of the recording clock: every recording device's time moves on.
    void updateRecordingTimes();

    // ---- Resets ----
    // Puts every effect the model has back to its default around a full UVC reset.
    void restoreEffectParams(const QString& deviceKey);
    // The effects page's capabilities that no restore rule covers; 0 when all are.
    quint64 checkEffectRestoreRulesCoverage() const;
    // Re-centres the gimbal.
    void resetCloud(QString deviceKey);
    void sendResetUvc(const QString& deviceKey);
    void resetFactory(const QString& deviceKey);
    // Colour restoration on unless the registry holds it on; over HID on any connection.
    void restoreMultiSpectral(const QString& deviceKey);

    // ---- Extension-unit locks and power-line frequency (models with the lock capability) ----
    // Reads the locks, the frequency and the identity of a camera that connected over USB.
    void initUvcExtLockConfig(const QString& deviceKey, quint32 deviceIndex);
    void sendSetExposureLock(const QString& deviceKey, bool lock);
    void sendSetWhiteBalanceLock(const QString& deviceKey, bool lock);
    void sendSetFocusLock(const QString& deviceKey, bool lock);
    void sendSetPowerLineFrequency(const QString& deviceKey, bool is60Hz);
    // False for an unknown key, a model without the capability or a failed read.
    bool getUvcExtLockStatus(const QString& deviceKey, bool& exposureLock, bool& whiteBalanceLock, bool& focusLock);
    bool getUvcExtPowerLineFrequency(const QString& deviceKey, bool& is60Hz);

public slots:
    void onUpdateRelativePosForPresss(const QString& deviceKey, CloudPlatformDirect direct, float toPos,
                                      bool isLongPress);

signals:
    // From the PTZ view: continuous speeds and button moves.
    void sigUpdateJoystickPos(const QString& deviceKey, float yawPos, float pitchPos, float rollPos);
    void sigUpdateRelativePos(const QString& deviceKey, CloudPlatformDirect direct, float toPos, bool isLongPress);
    // Forwarded from the configuration services.
    void sigSetDeviceAliasResult(const QString& deviceKey, bool success);
    void sigSetObjectTrackResult(const QString& deviceKey, ObjectTrackMode mode, bool success, quint8 code);
    void sigUvcExtExposureLockChanged(const QString& deviceKey, bool locked);
    void sigUvcExtWhiteBalanceLockChanged(const QString& deviceKey, bool locked);
    void sigUvcExtFocusLockChanged(const QString& deviceKey, bool locked);
    void sigUvcExtPowerLineFreqChanged(const QString& deviceKey, bool is60Hz);
    // Read when the camera connected.
    void sigUvcExtLockStatusLoaded(const QString& deviceKey, bool exposureLock, bool whiteBalanceLock, bool focusLock);
    void sigUvcExtPowerLineFreqLoaded(const QString& deviceKey, bool is60Hz);
    // Result of an SD format as the device reported it.
    void sigSdFormatted(const QString& deviceKey, const RequestSta& result);
    // An SD recording problem to show to the user.
    void sigShowSdCardRecordAbnormalInfo(const QString& deviceKey, const SdRecordErrType& error);

    // The mode as the device reported it (standby stays 3).
    void sigDeviceModeChanged(const QString& deviceKey, DeviceMode deviceMode);
    void sigGimbalProtectChanged(const QString& deviceKey, bool protect);
    void sigPowerLineModeChanged(const QString& deviceKey, bool isAutoMode);
    void sigPowerOnDefaultPosModeChanged(const QString& deviceKey, DefaultPosMode posMode);
    // A network camera confirmed an image-parameter reset; its parameters were asked again.
    void sigUvcResetted(const QString& deviceKey);
    // A camera reported its tracking state and target (emitted by the HID configuration).
    void sigObjectTrackReport(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w,
                              float h, float conf);
    void sigResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart);
    // The result prompt, for the models that show one.
    void sigShowResetFactoryResult(bool isSuccessed, bool isRestart);

private:
    void initialize(vn::Clock clock);
    // A focus or metering request waiting for its throttle.
    struct PendingArea {
        Throttle* throttle = nullptr;
        QString key;
        FocusMode mode = FocusMode::Center;
        SquareInfo square;
    };
    // Queues a request; one for another device first sends the pending one.
    static void queueArea(PendingArea& pending, const QString& deviceKey, FocusMode mode, const SquareInfo& square);
    // Queues a request for a known device; with skipUnchanged, not when its control record
    // already holds mode in stored.
    void queueAreaUnlessStored(PendingArea& pending, const QString& deviceKey, FocusMode mode, const SquareInfo& square,
                               std::optional<FocusMode> DeviceCtrlConfig::*stored, bool skipUnchanged);
    // The pending request's device, once the request is logged under sender; none when
    // the registry no longer holds it.
    std::optional<VideoDeviceInfo> pendingDevice(const char* sender, const PendingArea& pending) const;
    void doSendSetFocusMode();
    void doSendSetMeterMode();
    // skipUnchanged false: sent even when the registry holds the mode (a correction).
    void queueMeterMode(const QString& deviceKey, FocusMode mode, const SquareInfo& square, bool skipUnchanged);
    std::optional<ConnectedType> connectedTypeOf(const QString& deviceKey) const;
    // The service a camera's commands go to over its connection: USB to the HID
    // configuration, Wi-Fi to the network configuration; null over other connections
    // and while that service is not installed.
    DeviceControlCamera* cameraService(std::optional<ConnectedType> type) const;
    // The same for a command the two services name differently: toHid or toNet is
    // called with the service.
    template <typename ToHid, typename ToNet>
    void sendOverLink(std::optional<ConnectedType> type, ToHid toHid, ToNet toNet) const
    {
        if (type == USB_CONNECTED && hid_)
            toHid(*hid_);
        else if (type == WIFI_CONNECTED && net_)
            toNet(*net_);
    }
    // The HID configuration for a USB camera; null otherwise and while it is not installed.
    DeviceControlHid* usbHid(std::optional<ConnectedType> type) const;
    // The device deviceKey names, unless its control record already holds value in field.
    template <typename T>
    std::optional<VideoDeviceInfo> deviceUnlessStored(const QString& deviceKey,
                                                      std::optional<T> DeviceCtrlConfig::*field, const T& value) const
    {
        auto device = findDevice(deviceKey);
        if (!device)
            return std::nullopt;
        const auto& config = device->deviceCtrlConfig();
        if (config && (*config).*field == value)
            return std::nullopt;
        return device;
    }
    void announceUvcExtChange(quint32 deviceIndex, bool value,
                              void (DeviceControlManage::*signal)(const QString&, bool));
    quint64 capabilitiesOf(DeviceType type) const;
    // The OR of the capabilities the effects page's panels need.
    quint64 effectsCapabilitySet() const;
    // The device a lock command addresses, when the model has the lock capability.
    std::optional<VideoDeviceInfo> lockDevice(const QString& deviceKey, const char* warnOperation) const;
    void setUvcExtValue(const QString& deviceKey, bool value, const char* operation,
                        bool (DeviceControlUvcExt::*set)(quint32, bool),
                        void (DeviceControlManage::*signal)(const QString&, bool));

    VideoDeviceManage* registry() const;
    std::optional<VideoDeviceInfo> findDevice(const QString& deviceKey) const;
    // The device's control record, or a default one when it has none yet.
    static DeviceCtrlConfig ctrlConfigOf(const VideoDeviceInfo& device);
    // Hands the record back to the registry under the device's own key.
    void storeCtrlConfig(const VideoDeviceInfo& device, const DeviceCtrlConfig& config);
    // The device's microphone record, or a default one when it has none yet.
    static DeviceMicInfo micInfoOf(const VideoDeviceInfo& device);
    void storeMicInfo(const VideoDeviceInfo& device, const DeviceMicInfo& info);
    // Looks the device up, lets edit change a copy of one of its records and stores the
    // copy; an edit that returns false stores nothing. True when the copy was stored.
    template <typename Record, typename Edit>
    bool editRecord(const QString& deviceKey, Record (*read)(const VideoDeviceInfo&),
                    void (DeviceControlManage::*store)(const VideoDeviceInfo&, const Record&), Edit edit)
    {
        const auto device = findDevice(deviceKey);
        if (!device)
            return false;
        Record record = read(*device);
        if constexpr (std::is_same_v<std::invoke_result_t<Edit&, Record&>, bool>) {
            if (!edit(record))
                return false;
        } else {
            edit(record);
        }
        (this->*store)(*device, record);
        return true;
    }
    template <typename Edit> bool editCtrlConfig(const QString& deviceKey, Edit edit)
    {
        return editRecord(deviceKey, &ctrlConfigOf, &DeviceControlManage::storeCtrlConfig, std::move(edit));
    }
    template <typename Edit> bool editMicInfo(const QString& deviceKey, Edit edit)
    {
        return editRecord(deviceKey, &micInfoOf, &DeviceControlManage::storeMicInfo, std::move(edit));
    }
    // Looks the device up, lets edit change a copy of its SD-record record and stores the
    // copy under deviceKey as the caller passed it.
    template <typename Edit> void editSdRecordInfo(const QString& deviceKey, Edit edit)
    {
        const auto device = findDevice(deviceKey);
        if (!device)
            return;
        SDCardRecordInfo info = device->sdCardRecordInfo().value_or(SDCardRecordInfo());
        edit(info);
        setSdCardRecordInfoConfig(deviceKey, info);
    }

    VideoDeviceManage* registry_ = nullptr;
    // Devices whose metering mode is being corrected right now.
    QSet<QString> meterModeCorrecting_;
    MeterModeSender meterModeSender_;
    WbFineTuneSender wbFineTuneSender_;
    HidConfigService hidService_;
    NetConfigService netService_;
    UacInit uacInit_;
    SsidHistorySender ssidHistorySender_;
    std::shared_ptr<DeviceControlHid> hid_;
    std::shared_ptr<DeviceControlNet> net_;
    std::shared_ptr<DeviceControlUac> uac_;
    std::shared_ptr<DeviceControlUvcParams> uvcParams_;
    std::shared_ptr<DeviceControlUvcExt> uvcExt_;
    CapabilityLookup capabilityLookup_;
    ModuleTree moduleTree_;
    vn::ClockTimer* recordingClockTimer_ = nullptr;

    // Last reported automatic flag of white balance per device.
    QHash<QString, bool> whiteBalanceAutoMap_;
    Debouncer* relativeMoveDebouncer_ = nullptr;
    PendingArea pendingFocus_;
    PendingArea pendingMeter_;
};
