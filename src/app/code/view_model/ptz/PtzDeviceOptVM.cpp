/*
 * Puts the camera's features, each held in its own member object, behind one view model. Signals
 * of the registry and the peers come in through the constructor's connections and go to the
 * feature concerned; calls from outside pass through the forwarding members at the end; the
 * features tell their changes as this object's signals, by way of context_. A new controlled
 * device, a language change and construction itself all run through onControlledDeviceChanged(),
 * which first resets the features and then fills them from that device.
 */
#include "PtzDeviceOptVM.h"

#include "LanguageManagerV2.h"
#include "PtzForwarding.h"
#include "VideoDeviceManage.h"

// Each feature keeps a reference to context_, and focus_ and indicators_ are also given tracking_
// and options_. Members are built in the order the class declares them, not the order written
// here, so a member must be declared before those that use it while they are being built.
PtzDeviceOptVM::PtzDeviceOptVM(VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock, QObject* parent)
    : QObject(parent), context_(this, registry, peers, clock), options_(context_), settings_(context_),
      gimbal_(context_), tracking_(context_), focus_(context_, tracking_), presets_(context_),
      indicators_(context_, options_), name_(context_), fillLight_(context_)
{
    // The guard and the method it triggers both sit in tracking_. The connection has this object
    // as its context, so it ends with the view model.
    connect(&tracking_.retargetGuard(), &ObjectTrackRetargetGuard::refreshRequired, this,
            [this](QString key) { tracking_.onRetargetRefresh(key); });
    connect(registry, &VideoDeviceManage::controlledDeviceChanged, this,
            [this](std::pair<QString, quint32> device, std::pair<QString, quint32> old) {
                onControlledDeviceChanged(device, old);
            });
    connect(registry, &VideoDeviceManage::sigDeviceMicInfoChanged, this, &PtzDeviceOptVM::onDeviceMicInfoChanged);
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
            &PtzDeviceOptVM::retranslateOptions);
    connect(peers, &PtzPeers::setDeviceAliasResult, this, &PtzDeviceOptVM::onSetDeviceAliasResult);
    connect(peers, &PtzPeers::wirelessLinkDegraded, this, &PtzDeviceOptVM::onWirelessLinkDegraded);
    connect(registry, &VideoDeviceManage::sigDeviceConnectedStaChanged, this,
            [this](QString key, ConnectedSta sta) { onDeviceConnectedStaChanged(key, sta); });
    connect(peers, &PtzPeers::objectTrackReport, this, &PtzDeviceOptVM::onObjectTrackReport);
    connect(peers, &PtzPeers::setObjectTrackResult, this, &PtzDeviceOptVM::onSetObjectTrackResult);
    // Queued, unlike its neighbours: the handler runs from the event loop, after the code that
    // emitted the signal has returned. The key and state are copied for the trip, but the
    // controlled device may have changed by the time they arrive.
    connect(
        peers, &PtzPeers::areaClipStateChanged, this,
        [this](QString key, int state) { tracking_.onAreaClipStateChanged(key, state); }, Qt::QueuedConnection);
    // These connections chain signals of properties that depend on one another: tracking active,
    // then selected mode, then interaction enabled, then guide visible. Tracking active also leads
    // straight to guide visible, so one vizaTrackingActiveChanged raises vizaGuideVisibleChanged
    // twice, once through the chain and once directly. Handlers must bear such repeats, and a
    // connection from a later signal back to an earlier one would make an endless loop.
    connect(this, &PtzDeviceOptVM::vizaTrackingActiveChanged, this, &PtzDeviceOptVM::deviceModeSelectedValueChanged);
    connect(this, &PtzDeviceOptVM::deviceModeSelectedValueChanged, this,
            &PtzDeviceOptVM::vizaInteractionEnabledChanged);
    connect(this, &PtzDeviceOptVM::vizaTrackingActiveChanged, this, &PtzDeviceOptVM::vizaGuideVisibleChanged);
    connect(this, &PtzDeviceOptVM::vizaInteractionEnabledChanged, this, &PtzDeviceOptVM::vizaGuideVisibleChanged);
    connect(registry, &VideoDeviceManage::sigDeviceCtrlConfigChanged, this,
            [this](QString key, std::optional<DeviceCtrlConfig> config) { onDeviceCtrlConfigChanged(key, config); });
    connect(registry, &VideoDeviceManage::sigSupportWbFineTuneChanged, this,
            &PtzDeviceOptVM::onSupportWbFineTuneChanged);
    // Spot metering is told as changed whenever one of these four changes. As the selected mode is
    // among them, a change of tracking reaches it as well, through the chain above.
    for (auto signal : {&PtzDeviceOptVM::deviceModeSelectedValueChanged, &PtzDeviceOptVM::focusModeIntentChanged,
                        &PtzDeviceOptVM::meterModeIntentChanged, &PtzDeviceOptVM::meterFollowsFocusChanged})
        connect(this, signal, this, &PtzDeviceOptVM::spotMeteringActiveChanged);
    // Focus and exposure can also change in the camera's own parameters, without a change of the
    // intents. Other parameters, and other cameras, are left out so that QML does not read the
    // value again for nothing.
    connect(peers, &PtzPeers::uvcParamChanged, this, [this](QString key, FilterParamKey param) {
        if (context_.isControlled(key) && (param == FilterParamKey::Focus || param == FilterParamKey::EV))
            emit spotMeteringActiveChanged();
    });
    connect(peers, &PtzPeers::electricSupplyStaChanged, this, &PtzDeviceOptVM::onElectricSupplyStaChanged);
    connect(registry, &VideoDeviceManage::sigDevicePresetPosListChanged, this,
            &PtzDeviceOptVM::onDevicePresetPosListChanged);
    connect(peers, &PtzPeers::powerOnPosChanged, this, &PtzDeviceOptVM::onPowerOnPosChanged);
    connect(peers, &PtzPeers::gimbalProtectChanged, this,
            [this](QString key, bool isProtect) { gimbal_.onGimbalProtectChanged(key, isProtect); });
    connect(peers, &PtzPeers::remoteAppliedPresetPos, this, &PtzDeviceOptVM::onRemoteAppliedPresetPos);
    // The fill light options and the power-on position are read again after a firmware version
    // arrives, because the version may come later than the switch to the device. Versions of other
    // cameras are ignored; theirs are looked at once they are controlled.
    connect(registry, &VideoDeviceManage::sigFirewareVersionChanged, this, [this](QString key) {
        if (!context_.isControlled(key))
            return;
        fillLight_.updateFillLightOptionsForDevice(key);
        emit powerOnPosDataChanged();
    });
    // A loaded map names no single parameter to test, so a load for the controlled device counts
    // as a possible change of focus or exposure.
    connect(peers, &PtzPeers::uvcParamsMapLoaded, this, [this](QString key) {
        if (context_.isControlled(key))
            emit spotMeteringActiveChanged();
    });

    // Comes last, because filling the lists emits signals of this object, and the chained
    // connections above must already be there to pass them on. With false the general privacy
    // times are skipped.
    initOptionLists(false);
}

PtzDeviceOptVM::~PtzDeviceOptVM() = default;

// ---- following the controlled device

// Every option list in the current language, then the controlled device's variants; at
// construction the privacy times are left to the device.
void PtzDeviceOptVM::initOptionLists(bool withPrivacyTimes)
{
    // The general lists come first and the device's variants last: onControlledDeviceChanged()
    // filters or replaces what stands here, and in the other order the general rows would
    // overwrite the device's own.
    options_.initDeviceModeOptions();
    focus_.initMeterModeOptions();
    focus_.initFocusModeOptions();
    if (withPrivacyTimes)
        options_.initPrivacyTimeOptions();
    options_.initMusicModeOptions();
    options_.initDenoiseModeOptions();
    options_.initAutoPowerOffTimeOptions();
    options_.initBrightnessOptions();
    indicators_.initLedBrightnessCascadingOptions();
    options_.initSingleClickOptionsOfPower();
    fillLight_.initFillLightColorTempOptions(false);
    fillLight_.initFillLightAmbientColorOptions(false);
    fillLight_.initMorrinLightColorOptions();
    // Takes the same path as a real change of device, with an empty old device. So a language
    // change, too, restarts tracking and the initial focus sync and finishes a gimbal protect
    // exit, even though the camera is still the same.
    onControlledDeviceChanged(context_.registry()->controlledDevice(), {QString(), 0});
}

// Rows keep the text they were made with, so a new language means building all the lists again. By
// now the privacy times may be on show, hence true, which renews them as well.
void PtzDeviceOptVM::retranslateOptions()
{
    initOptionLists(true);
}

// Follows a switch of the controlled camera. The old device has no name here because nothing
// depends on it: the features are reset whatever it was, also when the same device is handed in
// again.
void PtzDeviceOptVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                               std::pair<QString, quint32>)
{
    // These resets stand before the lookup, so they also happen when the new key is empty or
    // unknown. Moved below the return, they would leave the last camera's tracking and focus sync
    // running with no device controlled.
    focus_.restartInitialSync();
    tracking_.restart();
    gimbal_.finishGimbalProtectExit();
    emit sigVizaTrackingResultInvalidated();

    const QString key = controlledDevice.first;
    const auto device = context_.registry()->findVideoDeviceByKey(key);
    // Also sent when no device is found, so that QML reads the gimbal values again and does not go
    // on showing those of the camera before.
    gimbal_.emitGimbalSignals();
    // Without a device the option lists keep their present rows; only the resets and signals above
    // take effect.
    if (!device)
        return;
    const DeviceType type = device->deviceType();

    focus_.followDeviceType(*device);
    tracking_.followDevice(key, type);
    // The stored preset list is handed over as if the registry had just reported it, since a mere
    // change of the controlled device need not bring a report of its own. The microphone
    // information below is treated the same way.
    presets_.onDevicePresetPosListChanged(key, device->getPresetPosList());

    // From here on the lists are cut to what this type of camera offers. Each call depends on the
    // type alone, so two cameras of one type get the same choice.
    focus_.filterMeterOptions(type);
    focus_.filterFocusOptions(type);
    indicators_.updateLedIndicatorColorOptions(type);
    options_.initPrivacyTimeOptionsForDravikDevices(type);
    options_.initMusicModeOptionsForDevice(type);
    options_.initDeviceModeOptionsForDevice(type);

    settings_.onDeviceMicInfoChanged(key, device->deviceMicInfo());
    fillLight_.updateFillLightOptionsForDevice(key);

    // These two values belong to the controlled device but are not set here; the signals make QML
    // read them again for the new one.
    emit powerOnPosDataChanged();
    emit focusAreaDataChanged();
    // Comes last, when the focus and metering lists already fit this type of camera.
    focus_.followFocusState(*device);
}

// Any state other than connected is treated as a loss, including states on the way to a
// connection.
void PtzDeviceOptVM::onDeviceConnectedStaChanged(const QString& deviceKey, ConnectedSta sta)
{
    if (sta == CONNECTED_STA_CONNECTED) {
        tracking_.onDeviceConnected(deviceKey);
        return;
    }
    // These three run for every lost camera, controlled or not, so that what is remembered under
    // its key is gone before it connects again. What follows the test concerns only the camera in
    // control.
    gimbal_.onDeviceDisconnected(deviceKey);
    tracking_.forgetDevice(deviceKey);
    indicators_.forgetDevice(deviceKey);
    if (!context_.isControlled(deviceKey))
        return;
    focus_.restartInitialSync();
    tracking_.onControlledDeviceLost();
}

// Spreads a new control configuration of the controlled camera to the features. config may be
// empty; it is passed on as it is, and only the supply notice at the end needs its content.
void PtzDeviceOptVM::onDeviceCtrlConfigChanged(const QString& deviceKey, const std::optional<DeviceCtrlConfig>& config)
{
    // A configuration can arrive for a camera that is not controlled or that has already left the
    // registry; both are dropped before a signal goes out.
    if (!context_.isControlled(deviceKey) || !context_.registry()->findVideoDeviceByKey(deviceKey))
        return;
    gimbal_.emitGimbalSignals();
    focus_.onDeviceCtrlConfigChanged(deviceKey, config);
    emit deviceModeSelectedValueChanged();
    // Looked up anew, not kept from the test above: the signals in between run their handlers at
    // once, and one of them may have changed the registry.
    if (const auto device = context_.registry()->findVideoDeviceByKey(deviceKey))
        fillLight_.followFillLightState(*device, config);
    // The tests go from the outside in, as both the configuration and its fill light part may be
    // absent. With the light off nothing is shown, even on a weak supply; with the light on and
    // the supply insufficient, the call is made on each configuration, and the method itself
    // decides whether to show the notice.
    if (config && config->fillLightConfig && config->fillLightConfig->enabled &&
        indicators_.isSupplyInsufficient(deviceKey))
        indicators_.tryShowElectricEnoughToast(deviceKey);
}

// ---- members done by the feature classes

#define VN_PTZ_TO(Ret, Name, to, ...) VN_FORWARD(PtzDeviceOptVM, Ret, Name, to., __VA_ARGS__)
// VN_PTZ_TO and VN_PTZ_READ add the dot after the member: options_ becomes "options_." in front of
// the method's name. READ is for const members. The arguments after the member are parameter types
// only, so each line must agree with both the declaration in the class and the feature's method.
// The fill light helpers that need no object use VN_FORWARD directly, with "PtzFillLight::" in
// place of a member.
#define VN_PTZ_READ(Ret, Name, to, ...) VN_FORWARD_CONST(PtzDeviceOptVM, Ret, Name, to., __VA_ARGS__)
// A list property: its getter and its setter.
#define VN_PTZ_LIST(Name, Setter, to)             \
    VN_PTZ_READ(QList<ListItemConfig*>, Name, to) \
    VN_PTZ_TO(void, Setter, to, const QList<ListItemConfig*>&)

// Option lists.
VN_PTZ_LIST(deviceModeOptions, setDeviceModeOptions, options_)
VN_PTZ_LIST(privacyTimeOptions, setPrivacyTimeOptions, options_)
VN_PTZ_LIST(musicModeOptions, setMusicModeOptions, options_)
VN_PTZ_LIST(denoiseModeOptions, setDenoiseModeOptions, options_)
VN_PTZ_LIST(autoPowerOffTimeOptions, setAutoPowerOffTimeOptions, options_)
VN_PTZ_LIST(brightnessOptions, setBrightnessOptions, options_)
VN_PTZ_LIST(singleClickOptionsOfPower, setSingleClickOptionsOfPower, options_)
VN_PTZ_TO(void, initDeviceModeOptions, options_)
VN_PTZ_TO(void, initDeviceModeOptionsForDevice, options_, DeviceType)
VN_PTZ_TO(void, initMusicModeOptions, options_)
VN_PTZ_TO(void, initMusicModeOptionsForDevice, options_, DeviceType)
VN_PTZ_TO(void, initDenoiseModeOptions, options_)
VN_PTZ_TO(void, initPrivacyTimeOptions, options_)
VN_PTZ_TO(void, initPrivacyTimeOptionsForDravikDevices, options_, DeviceType)
VN_PTZ_TO(void, initAutoPowerOffTimeOptions, options_)
VN_PTZ_TO(void, initBrightnessOptions, options_)
VN_PTZ_TO(void, initSingleClickOptionsOfPower, options_)

// Plain device commands and the microphone's gain range.
VN_PTZ_TO(void, changeMusicMode, settings_, QString, int)
VN_PTZ_TO(void, changeDenoiseMode, settings_, QString, int)
VN_PTZ_TO(void, changeIsHdrOpen, settings_, QString, bool)
VN_PTZ_TO(void, changeIsLowLightOpen, settings_, QString, bool)
VN_PTZ_TO(void, changeAutoPowerOffTime, settings_, QString, int)
VN_PTZ_TO(void, changeIsPowerOnWhenUsbConnect, settings_, QString, bool)
VN_PTZ_TO(void, changeSingleClickOfPower, settings_, QString, uchar)
VN_PTZ_TO(void, changePrivacyTime, settings_, QString, int)
VN_PTZ_TO(void, changeIsOpenPalmGesture, settings_, QString, bool)
VN_PTZ_TO(void, changeIsOpenYesGesture, settings_, QString, bool)
VN_PTZ_TO(void, resetCloud, settings_, QString)
VN_PTZ_TO(void, restoreEffectParams, settings_, QString)
VN_PTZ_TO(void, resetFactory, settings_, QString)
VN_PTZ_READ(float, wirelessGainMin, settings_)
VN_PTZ_READ(float, wirelessGainMax, settings_)
VN_PTZ_TO(void, setWirelessGainMin, settings_, float)
VN_PTZ_TO(void, setWirelessGainMax, settings_, float)
VN_PTZ_TO(void, onDeviceMicInfoChanged, settings_, QString, std::optional<DeviceMicInfo>)

// Object tracking and the camera mode.
VN_PTZ_READ(bool, vizaTrackingActive, tracking_)
VN_PTZ_READ(bool, vizaTrackingLost, tracking_)
VN_PTZ_READ(bool, vizaInteractionEnabled, tracking_)
VN_PTZ_READ(bool, vizaGuideVisible, tracking_)
VN_PTZ_READ(int, currentDeviceMode, tracking_)
VN_PTZ_READ(int, deviceModeSelectedValue, tracking_)
VN_PTZ_TO(void, applyDeviceModeSelection, tracking_, QVariant)
VN_PTZ_TO(void, confirmVizaTrackTarget, tracking_, double, double, double, double, int)
VN_PTZ_TO(void, confirmVizaTrackPoint, tracking_, double, double, int)
VN_PTZ_TO(void, exitVizaTracking, tracking_)
VN_PTZ_TO(void, dismissVizaGuide, tracking_)
VN_PTZ_TO(void, sendVizaTrackRequest, tracking_, ObjectTrackMode, double, double, double, double, int)
VN_PTZ_TO(void, setVizaTrackMode, tracking_, ObjectTrackMode)
VN_PTZ_TO(void, clearVizaTrackingLocalState, tracking_)
VN_PTZ_READ(bool, supportsObjectTrackingTargetId, tracking_)
VN_PTZ_READ(bool, isTrackingModeActive, tracking_)
VN_PTZ_READ(bool, isObjectTracking, tracking_)
VN_PTZ_READ(bool, isObjectTrackReportEnabled, tracking_)
VN_PTZ_TO(void, centerSoftZoomCropOnTrackingActivated, tracking_)
VN_PTZ_READ(const ObjectTrackRetargetGuard&, retargetGuard, tracking_)
VN_PTZ_TO(void, onObjectTrackReport, tracking_, QString, ObjectTrackMode, quint8, float, float, float, float, float)
VN_PTZ_TO(void, onSetObjectTrackResult, tracking_, QString, ObjectTrackMode, bool, quint8)
VN_PTZ_TO(void, onWirelessLinkDegraded, tracking_, uint, double, double)

// Focus and metering.
VN_PTZ_LIST(meterModeOptions, setMeterModeOptions, focus_)
VN_PTZ_LIST(focusModeOptions, setFocusModeOptions, focus_)
VN_PTZ_READ(int, focusModeIntent, focus_)
VN_PTZ_READ(int, meterModeIntent, focus_)
VN_PTZ_READ(bool, meterFollowsFocus, focus_)
VN_PTZ_READ(bool, wbFineTuneSupported, focus_)
VN_PTZ_TO(void, setFocusModeIntent, focus_, int)
VN_PTZ_TO(void, setMeterModeIntent, focus_, int)
VN_PTZ_TO(void, setMeterFollowsFocus, focus_, bool)
VN_PTZ_TO(void, setWbFineTuneSupported, focus_, bool)
VN_PTZ_READ(bool, spotMeteringActive, focus_)
VN_PTZ_READ(QVariantMap, focusAreaData, focus_)
VN_PTZ_TO(void, changeFocusMode, focus_, QString, int)
VN_PTZ_TO(void, changeMeterMode, focus_, QString, int)
VN_PTZ_TO(void, setFocusMeteringAreaFromUI, focus_, double, double, double, double, int)
VN_PTZ_TO(void, setMeteringArea, focus_, double, double, double, double)
VN_PTZ_TO(void, setFocusArea, focus_, double, double, double, double)
VN_PTZ_TO(void, changeWbFineTune, focus_, QString, int)
VN_PTZ_TO(void, initMeterModeOptions, focus_)
VN_PTZ_TO(void, initFocusModeOptions, focus_)
VN_PTZ_TO(void, filterMeterOptions, focus_, DeviceType)
VN_PTZ_TO(void, filterFocusOptions, focus_, DeviceType)
VN_PTZ_TO(void, syncInitialMeterMode, focus_, QString, std::optional<DeviceCtrlConfig>)
VN_PTZ_READ(bool, isMeterBoundToCenterDevice, focus_, QString)
VN_PTZ_TO(void, onSupportWbFineTuneChanged, focus_, QString, bool)

// Gimbal and placement.
VN_PTZ_READ(QVariantList, gimbalModeOptions, gimbal_)
VN_PTZ_READ(QVariantList, gimbalFollowSpeedOptions, gimbal_)
VN_PTZ_READ(bool, stabilizePitchOnly, gimbal_)
VN_PTZ_READ(bool, gimbalProtectExiting, gimbal_)
VN_PTZ_TO(void, setGimbalProtectExiting, gimbal_, bool)
VN_PTZ_TO(void, changeGimbalMode, gimbal_, QString, int)
VN_PTZ_TO(void, changeGimbalFollowSpeed, gimbal_, QString, int)
VN_PTZ_TO(void, changeRollAxis, gimbal_, QString, int)
VN_PTZ_TO(void, exitGimbalProtect, gimbal_, QString)
VN_PTZ_TO(void, changeDevicePlacementOrientation, gimbal_, QString, int)
VN_PTZ_TO(void, changeReversePTZ, gimbal_, QString, bool)
VN_PTZ_TO(void, changeIsAutoRotateWhenUpDown, gimbal_, QString, bool)
VN_PTZ_TO(void, changeUvcVideoDirection, gimbal_, QString, int)
VN_PTZ_TO(void, changeUnionRemote, gimbal_, QString)

// Presets, joystick and power-on position.
VN_PTZ_READ(QVariantList, presetPosGroupData, presets_)
VN_PTZ_TO(void, setPresetPosGroupData, presets_, const QVariantList&)
VN_PTZ_READ(QString, presetPosKey, presets_)
VN_PTZ_READ(QVariantMap, powerOnPosData, presets_)
VN_PTZ_READ(bool, hasPowerOnPos, presets_)
VN_PTZ_READ(bool, supportsPowerOnPos, presets_)
VN_PTZ_TO(void, changePresetPosKey, presets_, QString, QString)
VN_PTZ_TO(void, addPresetPos, presets_)
VN_PTZ_TO(void, updatePresetPos, presets_, QString, QString)
VN_PTZ_TO(void, deletePresetPos, presets_, QString, QString)
VN_PTZ_TO(void, updateJoystickPos, presets_, QString, float, float, float)
VN_PTZ_TO(void, updateRelativePosForPresss, presets_, QString, int, bool)
VN_PTZ_TO(void, setPowerOnPos, presets_)
VN_PTZ_TO(void, updatePowerOnPos, presets_)
VN_PTZ_TO(void, clearPowerOnPos, presets_)
VN_PTZ_TO(void, onDevicePresetPosListChanged, presets_, QString, QList<PresetPosConfig>)
VN_PTZ_TO(void, onRemoteAppliedPresetPos, presets_, QString, QString)
VN_PTZ_TO(void, onPowerOnPosChanged, presets_, QString)

// LED indicators and the supply notice.
VN_PTZ_LIST(ledIndicatorColorOptions, setLedIndicatorColorOptions, indicators_)
VN_PTZ_READ(QList<QJsonObject>, ledBrightnessCascadingOptions, indicators_)
VN_PTZ_TO(void, setLedBrightnessCascadingOptions, indicators_, const QList<QJsonObject>&)
VN_PTZ_TO(void, initLedBrightnessCascadingOptions, indicators_)
VN_PTZ_TO(void, updateLedIndicatorColorOptions, indicators_, DeviceType)
VN_PTZ_TO(void, changeLedIndicatorColor, indicators_, QString, int)
VN_PTZ_TO(void, changeLedLight, indicators_, QString, int, quint8)
VN_PTZ_TO(void, changeStatusLight, indicators_, QString, quint8)
VN_PTZ_TO(void, changeBatteryLight, indicators_, QString, quint8)
VN_PTZ_TO(void, applyStatusLightSelection, indicators_, QString, quint8)
VN_PTZ_TO(void, confirmTurnOffLed, indicators_)
VN_PTZ_TO(void, onElectricSupplyStaChanged, indicators_, QString, bool)
VN_PTZ_TO(void, tryShowElectricEnoughToast, indicators_, QString)

// Device name.
VN_PTZ_READ(QString, deviceNameError, name_)
VN_PTZ_TO(void, setDeviceNameError, name_, const QString&)
VN_PTZ_TO(void, changeCustomDeviceName, name_, QString, QString)
VN_PTZ_TO(void, resetToFactoryName, name_, QString)
VN_PTZ_TO(void, onSetDeviceAliasResult, name_, QString, bool)

// Fill light.
VN_FORWARD(PtzDeviceOptVM, bool, isFillLightCapableDevice, PtzFillLight::, DeviceType)
VN_FORWARD(PtzDeviceOptVM, bool, isOrvelLXDevice, PtzFillLight::, DeviceType)
VN_FORWARD(PtzDeviceOptVM, bool, checkOrvelLightNewFirmware, PtzFillLight::, const QString&)
VN_FORWARD(PtzDeviceOptVM, QString, quantizeColorToHslStr, PtzFillLight::, const QColor&)
VN_FORWARD(PtzDeviceOptVM, bool, parseHslStr, PtzFillLight::, const QString&, int&, int&, int&)
VN_PTZ_LIST(fillLightColorTempOptions, setFillLightColorTempOptions, fillLight_)
VN_PTZ_LIST(fillLightAmbientColorOptions, setFillLightAmbientColorOptions, fillLight_)
VN_PTZ_LIST(morrinLightColorOptions, setMorrinLightColorOptions, fillLight_)
VN_PTZ_READ(bool, fillLightShowAmbientColors, fillLight_)
VN_PTZ_READ(int, fillLightHighlightedMode, fillLight_)
VN_PTZ_READ(bool, fillLightBreathingActive, fillLight_)
VN_PTZ_TO(void, setFillLightShowAmbientColors, fillLight_, bool)
VN_PTZ_TO(void, setFillLightHighlightedMode, fillLight_, int)
VN_PTZ_TO(void, setFillLightBreathingActive, fillLight_, bool)
VN_PTZ_TO(void, changeFillLightEnabled, fillLight_, QString, bool)
VN_PTZ_TO(void, changeFillLightColorTemp, fillLight_, QString, int)
VN_PTZ_TO(void, changeFillLightAmbientEnabled, fillLight_, QString, bool)
VN_PTZ_TO(void, changeFillLightAmbientColor, fillLight_, QString, int)
VN_PTZ_TO(void, changeFillLightBrightness, fillLight_, QString, int, int)
VN_PTZ_READ(QVariantMap, getFillLightBrightnessRange, fillLight_, int)
VN_PTZ_TO(void, changeFillLightPaletteHsl, fillLight_, QString, QString)
VN_PTZ_TO(void, changeFillLightBreathingEnabled, fillLight_, QString, bool)
VN_PTZ_TO(void, changeFillLightPowerOnEffectEnabled, fillLight_, QString, bool)
VN_PTZ_TO(bool, addFillLightFavoriteColor, fillLight_, QString)
VN_PTZ_READ(QString, getFillLightFavoriteUiColor, fillLight_, QString)
VN_PTZ_TO(void, removeFillLightFavoriteColor, fillLight_, QString)
VN_PTZ_TO(void, initFillLightColorTempOptions, fillLight_, bool)
VN_PTZ_TO(void, initFillLightAmbientColorOptions, fillLight_, bool)
VN_PTZ_TO(void, initMorrinLightColorOptions, fillLight_)
VN_PTZ_TO(void, initOrvelLXLightModeOptions, fillLight_)
VN_PTZ_TO(void, updateFillLightOptionsForDevice, fillLight_, QString)
VN_PTZ_TO(void, updateFillLightUIState, fillLight_, int, bool)
VN_PTZ_TO(void, resendBreathingIfEnabled, fillLight_, QString)
