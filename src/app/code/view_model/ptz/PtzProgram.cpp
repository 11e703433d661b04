/*
 * Connects the PTZ view model to the program's real services by implementing PtzPeers on top of
 * their singletons. Commands and queries go down to the device control, HID, preset, power-on
 * position, image parameter, configuration or preview object, mostly with unchanged arguments.
 * Notices come up through the connections made in the constructor, which re-emit them as PtzPeers
 * signals. The preview is the exception in timing: previewReady_ keeps the methods here away from
 * it until the event loop has run the queued start-up step.
 */
#include "PtzProgram.h"

#include "AppConfig.h"
#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "PowerOnPosManage.h"
#include "PresetPosManage.h"
#include "PreviewItem.h"
#include "PreviewVM.h"
#include "UvcFilterManage.h"
#include "VnGlobalSignalSlot.h"

namespace {

// Fetched on each call, so no pointer is kept in this file.
DeviceControlManage* control()
{
    return DeviceControlManage::Instance();
}

}  // namespace

// Apart from the preview, the services are reached right here, so they must be ready to be
// instantiated when this object is built.
PtzProgramPeers::PtzProgramPeers()
{
    // Signals are connected straight to signals: the arguments pass on as they are, and the
    // signatures have to stay compatible or the connect does not compile.
    connect(control(), &DeviceControlManage::sigObjectTrackReport, this, &PtzPeers::objectTrackReport);
    connect(control(), &DeviceControlManage::sigSetObjectTrackResult, this, &PtzPeers::setObjectTrackResult);
    connect(control(), &DeviceControlManage::sigSetDeviceAliasResult, this, &PtzPeers::setDeviceAliasResult);
    // The preview view model is set up by a later start-up row: it is reached only once
    // the event loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set in the same step that makes the connection, so previewItems and areaClipState
            // begin to answer from the preview when its change notices begin to arrive. Since this
            // is the context object, the step is dropped if the object is destroyed before the
            // event loop gets to it.
            previewReady_ = true;
            connect(
                PreviewVM::Instance(), &PreviewVM::sigAreaClipStateChanged, this,
                [this](QString key, PreviewVM::AreaClipState state) { emit areaClipStateChanged(key, int(state)); });
        },
        Qt::QueuedConnection);
    // This notice names the device by an index, not by a key as the others do, so the receiver has
    // to find the device itself.
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigWirelessLinkDegraded, this,
            &PtzPeers::wirelessLinkDegraded);
    connect(HidConfigManage::Instance(), &HidConfigManage::sigElectricSupplyStaChanged, this,
            &PtzPeers::electricSupplyStaChanged);
    connect(control(), &DeviceControlManage::sigGimbalProtectChanged, this, &PtzPeers::gimbalProtectChanged);
    connect(PowerOnPosManage::Instance(), &PowerOnPosManage::sigPowerOnPosChanged, this, &PtzPeers::powerOnPosChanged);
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigRemoteAppliedPresetPos, this,
            &PtzPeers::remoteAppliedPresetPos);
    // The new value is dropped on purpose of the narrower signal: listeners learn which parameter
    // changed and ask again, for example through isParamAuto.
    connect(UvcFilterManage::Instance(), &UvcFilterManage::sigUvcParamChanged, this,
            [this](QString key, FilterParamKey param, FilterParam) { emit uvcParamChanged(key, param); });
    // Here the whole map is left out and only the device key goes on, so listeners must treat any
    // parameter of that device as changed.
    connect(UvcFilterManage::Instance(), &UvcFilterManage::sigUvcParamsMapLoaded, this,
            [this](QString key, QHash<FilterParamKey, FilterParam>) { emit uvcParamsMapLoaded(key); });
}

void PtzProgramPeers::sendSetMusicMode(const QString& k, MusicMode m)
{
    control()->sendSetMusicMode(k, m);
}
void PtzProgramPeers::sendSetDenoiseMode(const QString& k, DenoiseMode m)
{
    control()->sendSetDenoiseMode(k, m);
}
void PtzProgramPeers::sendSetImageHdrSwitch(const QString& k, bool on)
{
    control()->sendSetImageHdrSwitch(k, on);
}
void PtzProgramPeers::sendSetLowLightSwitch(const QString& k, bool on)
{
    control()->sendSetLowLightSwitch(k, on);
}
void PtzProgramPeers::sendSetIsPowerOnWhenUsbConnect(const QString& k, bool on)
{
    control()->sendSetIsPowerOnWhenUsbConnect(k, on);
}
void PtzProgramPeers::sendSetAutoShutdownTime(const QString& k, TimeType t)
{
    control()->sendSetAutoShutdownTime(k, t);
}
void PtzProgramPeers::sendSetSingleClickOfPower(const QString& k, SingleClickFunType f)
{
    control()->sendSetSingleClickOfPower(k, f);
}
void PtzProgramPeers::sendSetPrivacyTriggerTime(const QString& k, TimeType t)
{
    control()->sendSetPrivacyTriggerTime(k, t);
}
void PtzProgramPeers::sendSetGestureRecogSta(const QString& k, GestureType g, bool on)
{
    control()->sendSetGestureRecogSta(k, g, on);
}
void PtzProgramPeers::resetCloud(const QString& k)
{
    control()->resetCloud(k);
}
void PtzProgramPeers::restoreEffectParams(const QString& k)
{
    control()->restoreEffectParams(k);
}
void PtzProgramPeers::resetFactory(const QString& k)
{
    control()->resetFactory(k);
}
void PtzProgramPeers::sendSetDeviceMode(const QString& k, DeviceMode m)
{
    control()->sendSetDeviceMode(k, m);
}
void PtzProgramPeers::sendSetObjectTrack(const QString& k, ObjectTrackMode m, quint8 id, float x, float y, float w,
                                         float h, float conf)
{
    // The coordinates and the confidence go through without mapping or clamping, so the caller
    // must already have converted them from preview to device terms.
    control()->sendSetObjectTrack(k, m, id, x, y, w, h, conf);
}
void PtzProgramPeers::sendSetObjectTrackReport(const QString& k, bool enable)
{
    control()->sendSetObjectTrackReport(k, enable);
}
void PtzProgramPeers::sendGetObjectTrack(const QString& k)
{
    control()->sendGetObjectTrack(k);
}
void PtzProgramPeers::sendGetObjectTrackReport(const QString& k)
{
    control()->sendGetObjectTrackReport(k);
}
void PtzProgramPeers::sendSetDeviceAlias(const QString& k, const QString& alias)
{
    control()->sendSetDeviceAlias(k, alias);
}

void PtzProgramPeers::sendSetFocusMode(const QString& k, FocusMode m, const SquareInfo& square)
{
    control()->sendSetFocusMode(k, m, square);
}
void PtzProgramPeers::sendSetMeterMode(const QString& k, FocusMode m, const SquareInfo& square)
{
    control()->sendSetMeterMode(k, m, square);
}
void PtzProgramPeers::sendSetWbFineTune(const QString& k, int uiVal)
{
    control()->sendSetWbFineTune(k, uiVal);
}
void PtzProgramPeers::sendSetLedLight(const QString& k, LedIndicatorType type, quint8 val)
{
    // The indicator's value goes through the device control, while its on/off switch,
    // sendSetLedLightSwitch, goes through the HID configuration.
    control()->sendSetLedLight(k, type, val);
}
void PtzProgramPeers::sendSetLightRgbColor(const QString& k, LightColor color)
{
    // The interface has no light parameter; the channel is fixed here to FillLight, as it is in
    // sendSetLightMode. The other light calls below pass no channel at all.
    HidConfigManage::Instance()->sendSetLightRgbColor(k, HidConfigManage::LightId::FillLight, color);
}
void PtzProgramPeers::sendSetLedLightSwitch(const QString& k, LedIndicatorType type, bool on)
{
    HidConfigManage::Instance()->sendSetLedLightSwitch(k, type, on);
}
void PtzProgramPeers::sendSetLightMode(const QString& k, RepairLightMode mode)
{
    HidConfigManage::Instance()->sendSetLightMode(k, HidConfigManage::LightId::FillLight, mode);
}
void PtzProgramPeers::ensureLightColorType(const QString& k, LightColorType type)
{
    HidConfigManage::Instance()->ensureLightColorType(k, type);
}
void PtzProgramPeers::sendSetLightBrightness(const QString& k, RepairLightMode mode, quint8 brightness)
{
    HidConfigManage::Instance()->sendSetLightBrightness(k, mode, brightness);
}
void PtzProgramPeers::sendSetLightPaletteColor(const QString& k, quint16 h, quint8 s, quint8 l)
{
    HidConfigManage::Instance()->sendSetLightPaletteColor(k, h, s, l);
}
void PtzProgramPeers::sendSetLightBreathingSwitch(const QString& k, bool on)
{
    HidConfigManage::Instance()->sendSetLightBreathingSwitch(k, on);
}
void PtzProgramPeers::sendSetLightPowerOnEffectSwitch(const QString& k, bool on)
{
    HidConfigManage::Instance()->sendSetLightPowerOnEffectSwitch(k, on);
}
void PtzProgramPeers::sendSaveLightFavoriteColor(const QString& k, quint16 h, quint8 s, quint8 l)
{
    HidConfigManage::Instance()->sendSaveLightFavoriteColor(k, h, s, l);
}
void PtzProgramPeers::sendDeleteLightFavoriteColor(const QString& k, quint16 h, quint8 s, quint8 l)
{
    HidConfigManage::Instance()->sendDeleteLightFavoriteColor(k, h, s, l);
}
bool PtzProgramPeers::useNewPresetRgb() const
{
    // Read from the configuration on each call and not cached here, as is the other preset flag
    // below.
    return AppConfig::Instance()->orvellxUseNewPresetRgb();
}
bool PtzProgramPeers::useDeviceRgbForPresetFavorite() const
{
    return AppConfig::Instance()->orvellxUseDeviceRgbForPresetFavorite();
}
void PtzProgramPeers::sendSetGimbalMode(const QString& k, GimbalMode mode)
{
    control()->sendSetGimbalMode(k, mode);
}
void PtzProgramPeers::sendSetGimbalFollowSpeed(const QString& k, GimbalFollowSpeed speed)
{
    control()->sendSetGimbalFollowSpeed(k, speed);
}
void PtzProgramPeers::sendSetMotorEnable(const QString& k, bool enable, quint8 motorType)
{
    control()->sendSetMotorEnable(k, enable, motorType);
}
void PtzProgramPeers::sendSetMotorPos(const QString& k, MotorType motor, float pos)
{
    control()->sendSetMotorPos(k, motor, pos);
}
void PtzProgramPeers::sendSetReverseSta(const QString& k, ReverseType type, quint8 value)
{
    control()->sendSetReverseSta(k, type, value);
}
void PtzProgramPeers::sendSetUvcVideoDir(const QString& k, quint8 dir)
{
    // Unlike the gimbal and motor commands around it, this one goes to the HID configuration and
    // not to the device control.
    HidConfigManage::Instance()->sendSetUvcVideoDir(k, dir);
}
void PtzProgramPeers::unionRemoteDevice(const QString& k)
{
    control()->unionRemoteDevice(k);
}
void PtzProgramPeers::addPresetPos(const QString& k, bool virtualPtz)
{
    // The flag is decided by the caller from the device's capabilities and not checked again here.
    // The add, update and apply methods must get the same answer for a device, or a preset stored
    // as a view window would be handled as a motor position.
    if (virtualPtz)
        PresetPosManage::Instance()->addVirtualPresetPos(k);
    else
        PresetPosManage::Instance()->addPresetPos(k);
}
void PtzProgramPeers::updatePresetPos(const QString& k, const QString& presetPosKey, bool virtualPtz)
{
    if (virtualPtz)
        PresetPosManage::Instance()->updateVirtualPresetPos(k, presetPosKey);
    else
        PresetPosManage::Instance()->updatePresetPos(k, presetPosKey);
}
void PtzProgramPeers::applyPresetPos(const QString& k, const QString& presetPosKey, bool virtualPtz)
{
    // For a motor preset, applying means moving the motors to the stored position, hence the
    // differently named call.
    if (virtualPtz)
        PresetPosManage::Instance()->applyVirtualPresetPos(k, presetPosKey);
    else
        PresetPosManage::Instance()->setMotorPos(k, presetPosKey);
}
void PtzProgramPeers::deletePresetPos(const QString& k, const QString& presetPosKey)
{
    // One call serves both kinds of preset, so no virtual flag is needed.
    PresetPosManage::Instance()->deletePresetPos(k, presetPosKey);
}
void PtzProgramPeers::updateJoystickPos(const QString& k, float yawPos, float pitchPos, float rollPos)
{
    // Emits the device control's own signal instead of calling a method. The work is done by
    // whatever is connected to it, and no result comes back to the caller.
    emit control()->sigUpdateJoystickPos(k, yawPos, pitchPos, rollPos);
}
void PtzProgramPeers::updateRelativePos(const QString& k, CloudPlatformDirect direction, float step, bool isLongPress)
{
    // Raised as a signal in the same way as the joystick move; the step arrives ready-made, 1 or
    // 30 from PtzPresets.
    emit control()->sigUpdateRelativePos(k, direction, step, isLongPress);
}
void PtzProgramPeers::setPowerOnPos(const QString& k)
{
    PowerOnPosManage::Instance()->setPowerOnPos(k);
}
void PtzProgramPeers::clearPowerOnPos(const QString& k)
{
    PowerOnPosManage::Instance()->clearPowerOnPos(k);
}
QString PtzProgramPeers::powerOnScreenshotPath(const QString& k) const
{
    // PtzPresets takes an empty path to mean that no power-on position is set.
    return PowerOnPosManage::Instance()->getScreenshotPath(k);
}
bool PtzProgramPeers::hasPowerOnPos(const QString& k) const
{
    return PowerOnPosManage::Instance()->hasPowerOnPos(k);
}
bool PtzProgramPeers::supportsPowerOnPos(const QString& k) const
{
    return PowerOnPosManage::Instance()->supportsPowerOnPos(k);
}
bool PtzProgramPeers::isParamAuto(const QString& k, FilterParamKey key) const
{
    return UvcFilterManage::Instance()->isParamAuto(k, key);
}

QList<PtzPeers::PreviewSlot> PtzProgramPeers::previewItems() const
{
    QList<PreviewSlot> list;
    // Testing the flag first keeps an early call from creating the preview view model before its
    // start-up row; until then the list is simply empty.
    if (!previewReady_)
        return list;
    // A null item still adds an empty slot, so positions match the preview list: with items A,
    // null and C the result has three slots and C stays at index 2. Skipping nulls would shift the
    // later ones.
    for (PreviewItem* item : PreviewVM::Instance()->previewItemList())
        list.append(item ? PreviewSlot{item->deviceKey(), item->avDeviceInfoPtr()} : PreviewSlot{});
    return list;
}

int PtzProgramPeers::areaClipState(const QString& deviceKey) const
{
    // Before the preview is ready the answer is 0, off. The cast relies on the preview's enum
    // using the numbers 0, 1 and 2 that PtzPeers defines, as does the cast in the change notice.
    return previewReady_ ? int(PreviewVM::Instance()->areaClipState(deviceKey)) : 0;
}

bool PtzProgramPeers::objectTrackGuideHidden() const
{
    // Read anew on each call, so a caller that keeps the answer has to ask again to see a changed
    // preference.
    return AppConfig::Instance()->objectTrackManualGuideHidden();
}
