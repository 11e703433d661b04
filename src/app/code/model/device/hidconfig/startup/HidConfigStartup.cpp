/*
 * Builds two startup steps that bring the USB camera configuration to life and connect it to its
 * neighbours. The first creates HidConfigManage with callbacks for what it needs from other
 * services, and publishes it; the second needs that instance and fails without it. Between the
 * services stand small adapters, each implementing one side's interface by forwarding to the other
 * side's manager. Commands run from device control and the registry through these adapters to the
 * HID, extension unit and microphone services, while results return through signals and report
 * interfaces. Upgrades take a separate route, through a session that gets its hooks when it is
 * first used.
 */
#include "HidConfigStartup.h"

#include "AppContext.h"
#include "DeviceControlManage.h"
#include "DeviceUpgradeHelper.h"
#include "HidConfigManage.h"
#include "PresetPosManage.h"
#include "ServiceForward.h"
#include "UacManage.h"
#include "UacNeighbours.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"

#include <QPointer>

namespace hidconfig {

namespace {

// The upgrade session, made when an upgrade first needs it; it reports back through
// the HID configuration's signals (hooked at the first need of each session).
DeviceUpgradeHelper* upgradeSession()
{
    // Callers here fetch the session through this function instead of calling Instance()
    // themselves, because that is what ensures the hooks are set before the session starts work.
    // The hasHidConfigHooks test keeps a session from being hooked twice and gives a new session
    // its hooks at the next call.
    DeviceUpgradeHelper* h = DeviceUpgradeHelper::Instance();
    if (h && !h->hasHidConfigHooks()) {
        DeviceUpgradeHelper::HidConfigHooks hooks;
        // Each hook looks the HID configuration up when it fires and does nothing if there is
        // none. A captured pointer would dangle once the service step has been stopped, as the
        // session is not owned by that step.
        hooks.progressChanged = [](const QString& key, int progress) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeProgressChanged(key, progress);
        };
        // The status is converted by number, so UpgradeStatus and HidUpgradeStatus must keep their
        // enumerators in step; a value added to one alone would be reported wrongly without a
        // compile error.
        hooks.statusChanged = [](const QString& key, UpgradeStatus status) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeStatusChanged(key, HidUpgradeStatus(status));
        };
        // The reason travels as a plain int, so receivers of sigUpgradeFailed have to read it with
        // the numbers of UpgradeFailure.
        hooks.failed = [](const QString& key, UpgradeFailure why) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeFailed(key, int(why));
        };
        h->setHidConfigHooks(std::move(hooks));
    }
    return h;
}

using vn::startup::CameraCommands;
using vn::startup::ServiceForward;

// The registry's HID queries of a camera's function usage and networks.
class HidQueries final : public RegistryHidQueries, ServiceForward<HidConfigManage> {
public:
    // The registry sees only the RegistryHidQueries interface and so needs no knowledge of
    // HidConfigManage. These queries return nothing to the caller; they only pass the request on.
    explicit HidQueries(HidConfigManage* hid) : ServiceForward(hid) {}
    void sendGetStaNetInfo(const QString& deviceKey) override { call(&HidConfigManage::sendGetStaNetInfo, deviceKey); }
    void sendGetDeviceFuncUsageSta(const QString& deviceKey) override
    {
        call(&HidConfigManage::sendGetDeviceFuncUsageSta, deviceKey);
    }
    void sendGetSsidHistory(const QString& deviceKey, const QString& hostWifiName) override
    {
        call(&HidConfigManage::sendGetSsidHistory, deviceKey, hostWifiName);
    }
};

// Device control's commands to USB cameras: those the network cameras take too, and these.
class HidCommands final : public CameraCommands<DeviceControlHid, HidConfigManage> {
public:
    using CameraCommands::CameraCommands;
    // The overrides below add what CameraCommands does not cover. Each passes its arguments on in
    // the same order, and override turns a signature that has drifted from DeviceControlHid into a
    // compile error.
    void sendSetLowLightSwitch(const QString& key, bool on) override
    {
        call(&HidConfigManage::sendSetLowLightSwitch, key, on);
    }
    void sendSetGimbalMode(const QString& key, GimbalMode mode) override
    {
        call(&HidConfigManage::sendSetGimbalMode, key, mode);
    }
    void sendSetGimbalFollowSpeed(const QString& key, GimbalFollowSpeed speed) override
    {
        call(&HidConfigManage::sendSetGimbalFollowSpeed, key, speed);
    }
    void sendSetMotorEnable(const QString& key, bool enable, quint8 motorType) override
    {
        call(&HidConfigManage::sendSetMotorEnable, key, enable, motorType);
    }
    // The outcome is not returned here. It comes back later as sigSetObjectTrackResult, which
    // hidConfiguration connects to device control.
    void sendSetObjectTrack(const QString& key, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
                            float conf) override
    {
        call(&HidConfigManage::sendSetObjectTrack, key, mode, objId, x, y, w, h, conf);
    }
    void sendSetObjectTrackReport(const QString& key, bool enable) override
    {
        call(&HidConfigManage::sendSetObjectTrackReport, key, enable);
    }
    // The interface has no notion of a controller, so null is passed in its place. It has to be
    // written out, because a call through a member pointer cannot use default arguments. The other
    // reads below that pass nullptr do so for the same reason.
    void sendGetObjectTrack(const QString& key) override { call(&HidConfigManage::sendGetObjectTrack, key, nullptr); }
    void sendGetObjectTrackReport(const QString& key) override
    {
        call(&HidConfigManage::sendGetObjectTrackReport, key, nullptr);
    }
    void sendSetPowerLineMode(const QString& key, bool isAutoMode) override
    {
        call(&HidConfigManage::sendSetPowerLineMode, key, isAutoMode);
    }
    void sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on) override
    {
        // Device control deals in on and off, while the gesture command takes a number: true
        // becomes 1 and false 0.
        call(&HidConfigManage::sendSetGestureRecogSta, key, gesture, on ? 1 : 0);
    }
    void sendSetReverseSta(const QString& key, ReverseType type, quint8 value) override
    {
        call(&HidConfigManage::sendSetReverseSta, key, type, value);
    }
    void sendSetMusicMode(const QString& key, MusicMode mode) override
    {
        call(&HidConfigManage::sendSetMusicMode, key, mode);
    }
    void sendSetDeviceDenoiseSta(const QString& key, bool on) override
    {
        call(&HidConfigManage::sendSetDeviceDenoiseSta, key, on);
    }
    void sendUnionRemoteDevice(const QString& key) override { call(&HidConfigManage::sendUnionRemoteDevice, key); }
    void sendSetMultiSpectral(const QString& key, quint8 enable) override
    {
        call(&HidConfigManage::sendSetMultiSpectral, key, enable);
    }
    void sendSetMotorRunning(const QString& key, float yaw, float pitch, float roll) override
    {
        call(&HidConfigManage::sendSetMotorRunning, key, yaw, pitch, roll);
    }
    void sendSetMotorRelativePos(const QString& key, MotorType motor, float delta) override
    {
        call(&HidConfigManage::sendSetMotorRelativePos, key, motor, delta);
    }
    void sendSetMotorPos(const QString& key, MotorType motor, float pos) override
    {
        call(&HidConfigManage::sendSetMotorPos, key, motor, pos);
    }
    void sendSetFocusMode(const QString& key, FocusMode mode, const SquareInfo& area) override
    {
        call(&HidConfigManage::sendSetFocusMode, key, mode, area);
    }
    // A null controller makes the SD card reads use the device's own.
    void sendGetSdcardInfo(const QString& key) override { call(&HidConfigManage::sendGetSdcardInfo, key, nullptr); }
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override
    {
        call(&HidConfigManage::sendGetSdcardRecordSupportVideoParam, key, nullptr);
    }
    void sendSetSdcardRecordStatus(const QString& key, RecordSta sta) override
    {
        call(&HidConfigManage::sendSetSdcardRecordStatus, key, sta);
    }
    void sendGetImageHdrSwitch(const QString& key) override
    {
        call(&HidConfigManage::sendGetImageHdrSwitch, key, nullptr);
    }
    void sendResetGimbal(const QString& key) override { call(&HidConfigManage::sendResetGimbal, key); }
};

// The extension unit as device control reaches it.
class UvcExtCommands final : public DeviceControlUvcExt, ServiceForward<UvcExtConfigManage> {
public:
    // Unlike the HID commands, these calls answer at once: the bool is the manager's own return
    // value, and the values read come back through the reference arguments. That is why they go
    // through ask and not call. Cameras are addressed by device index here, not by device key.
    explicit UvcExtCommands(UvcExtConfigManage* ext) : ServiceForward(ext) {}
    bool isSonixCtrlAvailable(quint32 index) override { return ask(&UvcExtConfigManage::isSonixCtrlAvailable, index); }
    bool getAllLockStatus(quint32 index, bool& exposure, bool& whiteBalance, bool& focus) override
    {
        return ask(&UvcExtConfigManage::getAllLockStatus, index, exposure, whiteBalance, focus);
    }
    bool getPowerLineFrequency(quint32 index, bool& is60Hz) override
    {
        return ask(&UvcExtConfigManage::getPowerLineFrequency, index, is60Hz);
    }
    bool getDeviceSn(quint32 index, QString& sn) override { return ask(&UvcExtConfigManage::getDeviceSn, index, sn); }
    bool getPcbaCode(quint32 index, QString& pcba) override
    {
        return ask(&UvcExtConfigManage::getPcbaCode, index, pcba);
    }
    bool getDeviceVersion(quint32 index, QString& version) override
    {
        return ask(&UvcExtConfigManage::getDeviceVersion, index, version);
    }
    bool setExposureLock(quint32 index, bool lock) override
    {
        return ask(&UvcExtConfigManage::setExposureLock, index, lock);
    }
    bool setWhiteBalanceLock(quint32 index, bool lock) override
    {
        return ask(&UvcExtConfigManage::setWhiteBalanceLock, index, lock);
    }
    bool setFocusLock(quint32 index, bool lock) override { return ask(&UvcExtConfigManage::setFocusLock, index, lock); }
    bool setPowerLineFrequency(quint32 index, bool is60Hz) override
    {
        return ask(&UvcExtConfigManage::setPowerLineFrequency, index, is60Hz);
    }
};

// Device control's commands to the microphone of a USB camera.
class UacCommands final : public DeviceControlUac {
public:
    // Holds no pointer to the microphone service but looks it up at each call, so the adapter can
    // be made without it. UacManage must exist by the time a command is sent.
    void sendSetMicDecibelsLevel(const QString& key, quint32 deviceIndex, float dB) override
    {
        UacManage::Instance()->sendSetMicDecibelsLevel(key, deviceIndex, dB);
    }
    void sendSetMicVolume(const QString& key, quint32 deviceIndex, float volume) override
    {
        UacManage::Instance()->sendSetMicVolume(key, deviceIndex, volume);
    }
    void sendSetMicIsMute(const QString& key, quint32 deviceIndex, bool mute) override
    {
        UacManage::Instance()->sendSetMicIsMute(key, deviceIndex, mute);
    }
};

// The microphone service's reports into the registry, through device control.
class UacReports final : public UacDeviceControl, ServiceForward<DeviceControlManage> {
public:
    // The opposite direction to UacCommands: what the microphone service finds out is handed to
    // device control. It is built with the DeviceControlManage that it forwards to.
    explicit UacReports(DeviceControlManage* control) : ServiceForward(control) {}
    void setDeviceMicIsMuteConfig(const QString& deviceKey, bool mute) override
    {
        call(&DeviceControlManage::setDeviceMicIsMuteConfig, deviceKey, mute);
    }
    // Gain and volume are reported together in one call, whereas the limits of the gain come
    // separately through the next method.
    void setDeviceMicGainConfig(const QString& deviceKey, float gain, float volume) override
    {
        call(&DeviceControlManage::setDeviceMicGainConfig, deviceKey, gain, volume);
    }
    void setDeviceMicGainRangeConfig(const QString& deviceKey, float minGain, float maxGain) override
    {
        call(&DeviceControlManage::setDeviceMicGainRangeConfig, deviceKey, minGain, maxGain);
    }
};

}  // namespace

// The step that owns the service: the first function creates and publishes it, the second takes it
// down. Both capture ctx by reference, so the context must outlive the step.
vn::startup::Step hidConfigService(AppContext& ctx)
{
    return {kHidConfigService,
            [&ctx] {
                HidConfigManage::Options o;
                // The callbacks look up the USB device manager each time they run and do not
                // capture it. If there is no manager, the caller gets an empty list or a null
                // controller and has to cope with that.
                o.usbDevices = [] {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getVnUsbDevices() : QList<VnUsbDevice>();
                };
                o.hidCtrl = [](const VnUsbDevice& d) -> std::shared_ptr<UsbHidCtrl> {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getUsbHidCtrl(d, false) : nullptr;
                };
                o.uvcCtrl = [](quint32 index) -> std::shared_ptr<UsbUvcCtrl> {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    VnUsbDevice d;
                    // getDeviceByIndex returns 0 on success and fills d; with another result d
                    // describes no device, so no controller is requested for it.
                    if (!m || m->getDeviceByIndex(index, d) != 0)
                        return nullptr;
                    return m->getUsbUvcCtrl(d, nullptr);
                };
                // Going through upgradeSession sets the hooks before the handle is taken, so that
                // progress is reported from the start.
                o.takeUpgradeHandle = [](const QString& key, bool force) {
                    return upgradeSession()->initHandleWithID(key, force);
                };
                o.isUpgradingDevice = [](const QString& key) { return upgradeSession()->isUpgradingDevice(key); };
                // The filter, preset and device control services are likewise fetched only when a
                // callback runs. They need not exist when this step runs, but must by the first
                // use.
                o.loadSingleUvcParam = [](const QString& key, quint32 index, FilterParamKey param) {
                    UvcFilterManage::Instance()->loadSingleUvcParamByUsbDevice(key, index, param);
                };
                o.updateMotorPosOfPresetPos = [](const QString& key, const QString& preset, MotorType type, float v) {
                    PresetPosManage::Instance()->updateMotorPosOfPresetPos(key, preset, type, v);
                };
                o.refreshUvcArgs = [](const QString& key, const QByteArray& report, size_t length) {
                    DeviceControlManage::Instance()->refreshUvcArgs(key, report, length);
                };
                // The context owns the object, and install only publishes a plain pointer to it.
                // All callbacks are set before this point because the options are moved into the
                // constructor.
                ctx.hidConfig = std::make_unique<HidConfigManage>(std::move(o));
                HidConfigManage::install(ctx.hidConfig.get());
                return true;
            },
            [&ctx] {
                // Unpublishes the instance before destroying it. In the reverse order Instance()
                // could hand out a pointer to a dead object, for instance to an upgrade hook that
                // fires during shutdown.
                HidConfigManage::install(nullptr);
                ctx.hidConfig.reset();
            }};
}

// The step that connects the published service to its neighbours. It must run after
// hidConfigService and has no stop function. The context is not used, as the services are reached
// through their instances.
vn::startup::Step hidConfiguration(AppContext&)
{
    return {kHidConfiguration, [] {
                HidConfigManage* hid = HidConfigManage::Instance();
                // Without the service there is nothing to connect, so the step reports failure
                // before anything has been installed.
                if (!hid)
                    return false;
                hid->attachUsbSignals(UsbDeviceManager::instance());
                // With hid as the context object, Qt drops the connection when hid is destroyed
                // and runs the lambda in hid's thread. The device key is ignored, since the
                // session works from the device information. The two offline variants follow the
                // same pattern and add a file or a directory.
                QObject::connect(
                    hid, &HidConfigManage::sigStartUpgradeFirmware, hid,
                    [](const QString&, const VnDeviceLocalInfo& info) { upgradeSession()->onUpgradeBtnClicked(info); });
                QObject::connect(hid, &HidConfigManage::sigStartUpgradeFirmwareOffline, hid,
                                 [](const QString&, const VnDeviceLocalInfo& info, const QString& file) {
                                     upgradeSession()->onOfflineUpgradeBtnClicked(info, file);
                                 });
                QObject::connect(hid, &HidConfigManage::sigStartUpgradeFirmwareOfflineDir, hid,
                                 [](const QString&, const VnDeviceLocalInfo& info, const QString& dir) {
                                     upgradeSession()->onOfflineDirUpgradeBtnClicked(info, dir);
                                 });
                DeviceControlManage::Instance()->installWbFineTuneSender(
                    vn::startup::guarded(hid, &HidConfigManage::sendSetWbFineTune));
                // Device control gets its own way to the history query here; the registry reaches
                // the same method through HidQueries.
                DeviceControlManage::Instance()->installSsidHistorySender(
                    vn::startup::guarded(hid, &HidConfigManage::sendGetSsidHistory));
                // A connected camera's set-up goes through device control.
                DeviceControlManage* control = DeviceControlManage::Instance();
                // Only the three calls needed around a camera's set-up are bundled here. The
                // everyday commands go through the HidCommands adapter installed below.
                DeviceControlManage::HidConfigService service;
                service.initHidConfig = vn::startup::guarded(hid, &HidConfigManage::initHidConfig);
                service.onResetFactoryResult = vn::startup::guarded(hid, &HidConfigManage::onResetFactoryResult);
                service.sendGetStaNetInfo = vn::startup::guarded(hid, &HidConfigManage::sendGetStaNetInfo);
                // The bundle is moved, so each member has to be set before this line.
                control->installHidConfigService(std::move(service));
                control->installHid(std::make_shared<HidCommands>(hid));
                control->installUac(std::make_shared<UacCommands>());
                // Set-up of the microphone is installed as a function of its own, apart from the
                // commands in UacCommands.
                control->installUacInit(
                    [](const QString& key, quint32 index) { UacManage::Instance()->initUac(key, index); });
                // Closes the circle with the microphone service: device control sends through
                // UacCommands, and UacManage reports back through UacReports.
                UacManage::Instance()->installDeviceControl(std::make_shared<UacReports>(control));
                // Connects signal to signal, so device control emits the result again and its
                // listeners need not know the HID service. The value originates in the reply to
                // the alias command, where false also covers a reply that could not be parsed.
                QObject::connect(hid, &HidConfigManage::sigSetDeviceAliasResult, control,
                                 &DeviceControlManage::sigSetDeviceAliasResult);
                // Passes on the requested mode, the success flag and the device's code in the same
                // way.
                QObject::connect(hid, &HidConfigManage::sigSetObjectTrackResult, control,
                                 &DeviceControlManage::sigSetObjectTrackResult);
                // Changes seen by the extension unit reach device control through these four
                // connections; the commands in the other direction go through UvcExtCommands
                // below. Qt ends a connection when either object is destroyed.
                UvcExtConfigManage* ext = UvcExtConfigManage::instance();
                QObject::connect(ext, &UvcExtConfigManage::exposureLockChanged, control,
                                 &DeviceControlManage::onUvcExtExposureLockChanged);
                QObject::connect(ext, &UvcExtConfigManage::whiteBalanceLockChanged, control,
                                 &DeviceControlManage::onUvcExtWhiteBalanceLockChanged);
                QObject::connect(ext, &UvcExtConfigManage::focusLockChanged, control,
                                 &DeviceControlManage::onUvcExtFocusLockChanged);
                QObject::connect(ext, &UvcExtConfigManage::powerLineFrequencyChanged, control,
                                 &DeviceControlManage::onUvcExtPowerLineFreqChanged);
                control->installUvcExt(std::make_shared<UvcExtCommands>(ext));
                VideoDeviceManage* registry = VideoDeviceManage::Instance();
                // The registry is connected last, after device control has received its HID,
                // microphone and extension unit adapters. It gets the HID side through its
                // neighbour and arrival interfaces, device control through another neighbour
                // interface, and the queries through HidQueries.
                registry->installHidConfig(hid->registryNeighbour());
                registry->installHidArrival(hid->registryArrival());
                registry->installDeviceControl(control->registryNeighbour());
                registry->installHidQueries(std::make_shared<HidQueries>(hid));
                return true;
            }};
}

}  // namespace hidconfig
