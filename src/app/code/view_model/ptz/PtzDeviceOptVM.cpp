#include "PtzDeviceOptVM.h"

#include "AvDeviceInfo.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcLatency, "vn.ptz.latency", QtWarningMsg)

constexpr DeviceType kTargetIdType = toDeviceType(0x0116);

struct Row {
    int value;
    const char* key;
};

QString text(const char* key)
{
    return QCoreApplication::translate("VANTRELSTUDIO", key);
}

QList<ListItemConfig*> makeRows(std::initializer_list<Row> rows)
{
    QList<ListItemConfig*> list;
    for (const Row& r : rows)
        list.append(new ListItemConfig(QVariant(r.value), text(r.key)));
    return list;
}

bool hasCapability(DeviceType type, DeviceCapability cap)
{
    return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
}

bool isDravik(DeviceType type)
{
    const quint32 v = static_cast<quint32>(type);
    return v == 0x00C0 || v == 0x0102 || v == 0x0116 || v == 0x0118;
}

bool floatChanged(float a, float b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

ptz_track::PreviewGeometry geometryOf(const AvDeviceInfo& info)
{
    ptz_track::PreviewGeometry g;
    g.rotation = info.rotation();
    g.hFlip = info.hFlip();
    g.vFlip = info.vFlip();
    g.ptzX = info.ptzX();
    g.ptzY = info.ptzY();
    g.ptzW = info.ptzW();
    g.ptzH = info.ptzH();
    return g;
}

// A box side on the device's 0..255 scale: clamped to 0..1, then truncated.
quint8 squareByte(double v)
{
    const double c = std::max(std::min(v, 1.0), 0.0);
    return static_cast<quint8>(c * 255.0);
}

SquareInfo encodeSquare(double nx, double ny, double nw, double nh)
{
    return SquareInfo{squareByte(nx), squareByte(ny), squareByte(nw), squareByte(nh)};
}

bool isZero(const SquareInfo& s)
{
    return s == SquareInfo{};
}

// The stored area of a device record, when it holds one that is not all zero.
std::optional<SquareInfo> storedSquare(const std::optional<VideoDeviceInfo>& device)
{
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->focusSquare)
        return std::nullopt;
    const SquareInfo s = *device->deviceCtrlConfig()->focusSquare;
    if (isZero(s))
        return std::nullopt;
    return s;
}

// The alias travels over HID with a one-byte length.
constexpr int kMaxAliasBytes = 255;

}  // namespace

PtzDeviceOptVM::PtzDeviceOptVM(VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers), clock_(clock), gimbalExitTimer_(clock), retargetGuard_(clock)
{
    gimbalExitTimer_.setSingleShot(true);
    connect(&gimbalExitTimer_, &vn::ClockTimer::timeout, this, [this] {
        if (gimbalExitTimerToken_ == gimbalExitToken_)
            finishGimbalProtectExit();
    });
    vizaGuideHiddenByConfig_ = peers_->objectTrackGuideHidden();

    connect(&retargetGuard_, &ObjectTrackRetargetGuard::refreshRequired, this, &PtzDeviceOptVM::onRetargetRefresh);
    connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this,
            [this](std::pair<QString, quint32> device, std::pair<QString, quint32> old) {
                onControlledDeviceChanged(device, old);
            });
    connect(registry_, &VideoDeviceManage::sigDeviceMicInfoChanged, this, &PtzDeviceOptVM::onDeviceMicInfoChanged);
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
            &PtzDeviceOptVM::retranslateOptions);
    connect(peers_, &PtzPeers::setDeviceAliasResult, this, &PtzDeviceOptVM::onSetDeviceAliasResult);
    connect(peers_, &PtzPeers::wirelessLinkDegraded, this, &PtzDeviceOptVM::onWirelessLinkDegraded);
    connect(registry_, &VideoDeviceManage::sigDeviceConnectedStaChanged, this,
            [this](QString key, ConnectedSta sta) { onDeviceConnectedStaChanged(key, sta); });
    connect(peers_, &PtzPeers::objectTrackReport, this, &PtzDeviceOptVM::onObjectTrackReport);
    connect(peers_, &PtzPeers::setObjectTrackResult, this, &PtzDeviceOptVM::onSetObjectTrackResult);
    connect(
        peers_, &PtzPeers::areaClipStateChanged, this,
        [this](QString key, int state) { onAreaClipStateChanged(key, state); }, Qt::QueuedConnection);
    connect(this, &PtzDeviceOptVM::vizaTrackingActiveChanged, this, &PtzDeviceOptVM::deviceModeSelectedValueChanged);
    connect(this, &PtzDeviceOptVM::deviceModeSelectedValueChanged, this,
            &PtzDeviceOptVM::vizaInteractionEnabledChanged);
    connect(this, &PtzDeviceOptVM::vizaTrackingActiveChanged, this, &PtzDeviceOptVM::vizaGuideVisibleChanged);
    connect(this, &PtzDeviceOptVM::vizaInteractionEnabledChanged, this, &PtzDeviceOptVM::vizaGuideVisibleChanged);
    connect(registry_, &VideoDeviceManage::sigDeviceCtrlConfigChanged, this,
            [this](QString key, std::optional<DeviceCtrlConfig> config) { onDeviceCtrlConfigChanged(key, config); });
    connect(registry_, &VideoDeviceManage::sigSupportWbFineTuneChanged, this,
            &PtzDeviceOptVM::onSupportWbFineTuneChanged);
    for (auto signal : {&PtzDeviceOptVM::deviceModeSelectedValueChanged, &PtzDeviceOptVM::focusModeIntentChanged,
                        &PtzDeviceOptVM::meterModeIntentChanged, &PtzDeviceOptVM::meterFollowsFocusChanged})
        connect(this, signal, this, &PtzDeviceOptVM::spotMeteringActiveChanged);
    connect(peers_, &PtzPeers::uvcParamChanged, this, [this](QString key, FilterParamKey param) {
        if (isControlled(key) && (param == FilterParamKey::Focus || param == FilterParamKey::EV))
            emit spotMeteringActiveChanged();
    });
    connect(peers_, &PtzPeers::electricSupplyStaChanged, this, &PtzDeviceOptVM::onElectricSupplyStaChanged);
    connect(registry_, &VideoDeviceManage::sigDevicePresetPosListChanged, this,
            &PtzDeviceOptVM::onDevicePresetPosListChanged);
    connect(peers_, &PtzPeers::powerOnPosChanged, this, &PtzDeviceOptVM::onPowerOnPosChanged);
    connect(peers_, &PtzPeers::gimbalProtectChanged, this, [this](QString key, bool isProtect) {
        if (!isProtect && gimbalProtectExiting_ && key == gimbalExitDeviceKey_)
            finishGimbalProtectExit();
    });
    connect(peers_, &PtzPeers::remoteAppliedPresetPos, this, &PtzDeviceOptVM::onRemoteAppliedPresetPos);
    connect(registry_, &VideoDeviceManage::sigFirewareVersionChanged, this, [this](QString key) {
        if (!isControlled(key))
            return;
        updateFillLightOptionsForDevice(key);
        emit powerOnPosDataChanged();
    });
    connect(peers_, &PtzPeers::uvcParamsMapLoaded, this, [this](QString key) {
        if (isControlled(key))
            emit spotMeteringActiveChanged();
    });

    initOptionLists(false);
}

PtzDeviceOptVM::~PtzDeviceOptVM()
{
    for (auto* list :
         {&deviceModeOptions_, &privacyTimeOptions_, &musicModeOptions_, &denoiseModeOptions_,
          &ledIndicatorColorOptions_, &autoPowerOffTimeOptions_, &brightnessOptions_, &singleClickOptionsOfPower_,
          &fillLightColorTempOptions_, &fillLightAmbientColorOptions_, &morrinLightColorOptions_})
        qDeleteAll(*list);
    // The published focus and metering rows are rows of the full lists, or of the full
    // lists of an earlier language.
    QSet<ListItemConfig*> rows;
    for (auto* list : {&allMeterModeOptions_, &allFocusModeOptions_, &meterModeOptions_, &focusModeOptions_})
        for (ListItemConfig* item : *list)
            rows.insert(item);
    qDeleteAll(rows);
}

// ---- properties

#define VN_PTZ_LIST_SETTER(Name, member, signal) \
    VN_VM_SETTER(PtzDeviceOptVM, set##Name, const QList<ListItemConfig*>&, member, signal)

VN_PTZ_LIST_SETTER(DeviceModeOptions, deviceModeOptions_, deviceModeOptionsChanged)
VN_PTZ_LIST_SETTER(PrivacyTimeOptions, privacyTimeOptions_, privacyTimeOptionsChanged)
VN_PTZ_LIST_SETTER(MusicModeOptions, musicModeOptions_, musicModeOptionsChanged)
VN_PTZ_LIST_SETTER(DenoiseModeOptions, denoiseModeOptions_, denoiseModeOptionsChanged)
VN_PTZ_LIST_SETTER(AutoPowerOffTimeOptions, autoPowerOffTimeOptions_, autoPowerOffTimeOptionsChanged)
VN_PTZ_LIST_SETTER(BrightnessOptions, brightnessOptions_, brightnessOptionsChanged)
VN_PTZ_LIST_SETTER(MeterModeOptions, meterModeOptions_, meterModeOptionsChanged)
VN_PTZ_LIST_SETTER(FocusModeOptions, focusModeOptions_, focusModeOptionsChanged)
VN_PTZ_LIST_SETTER(LedIndicatorColorOptions, ledIndicatorColorOptions_, ledIndicatorColorOptionsChanged)
VN_PTZ_LIST_SETTER(SingleClickOptionsOfPower, singleClickOptionsOfPower_, singleClickOptionsOfPowerChanged)
#undef VN_PTZ_LIST_SETTER

void PtzDeviceOptVM::setWirelessGainMin(float v)
{
    if (!floatChanged(wirelessGainMin_, v))
        return;
    wirelessGainMin_ = v;
    emit wirelessGainMinChanged(v);
}

void PtzDeviceOptVM::setWirelessGainMax(float v)
{
    if (!floatChanged(wirelessGainMax_, v))
        return;
    wirelessGainMax_ = v;
    emit wirelessGainMaxChanged(v);
}

VN_VM_SETTER(PtzDeviceOptVM, setDeviceNameError, const QString&, deviceNameError_, deviceNameErrorChanged)

// The items of a replaced list may still be bound in QML until its bindings re-read
// the property, so they go only once control is back in the event loop.
void PtzDeviceOptVM::replaceList(const QList<ListItemConfig*>& current, ListSetter setter, QList<ListItemConfig*> next)
{
    const QList<ListItemConfig*> old = current;
    (this->*setter)(next);
    for (ListItemConfig* item : old)
        if (!next.contains(item))
            item->deleteLater();
}

// ---- option lists

void PtzDeviceOptVM::initDeviceModeOptions()
{
    replaceList(deviceModeOptions_, &PtzDeviceOptVM::setDeviceModeOptions,
                makeRows({{0, "Manual"}, {1, "Tracking"}, {2, "Privacy"}}));
}

void PtzDeviceOptVM::initMusicModeOptions()
{
    replaceList(musicModeOptions_, &PtzDeviceOptVM::setMusicModeOptions,
                makeRows({{2, "LiveMode"}, {1, "NoiseReductionMode"}, {3, "Origin"}}));
}

void PtzDeviceOptVM::initDenoiseModeOptions()
{
    replaceList(denoiseModeOptions_, &PtzDeviceOptVM::setDenoiseModeOptions,
                makeRows({{4, "NoiseReductionMode"}, {3, "Origin"}}));
}

void PtzDeviceOptVM::initPrivacyTimeOptions()
{
    replaceList(privacyTimeOptions_, &PtzDeviceOptVM::setPrivacyTimeOptions,
                makeRows({{900, "Min15"}, {1800, "Min30"}, {3600, "Min60"}, {0, "Never"}}));
}

void PtzDeviceOptVM::initAutoPowerOffTimeOptions()
{
    replaceList(autoPowerOffTimeOptions_, &PtzDeviceOptVM::setAutoPowerOffTimeOptions,
                makeRows({{7200, "Min120"}, {3600, "Min60"}, {1800, "Min30"}, {900, "Min15"}, {0, "Never"}}));
}

void PtzDeviceOptVM::initBrightnessOptions()
{
    replaceList(brightnessOptions_, &PtzDeviceOptVM::setBrightnessOptions,
                makeRows({{100, "100%"}, {80, "80%"}, {60, "60%"}, {40, "40%"}, {20, "20%"}, {0, "OFF"}}));
}

void PtzDeviceOptVM::initSingleClickOptionsOfPower()
{
    replaceList(singleClickOptionsOfPower_, &PtzDeviceOptVM::setSingleClickOptionsOfPower,
                makeRows({{2, "ShowWifiSignalInfo"}, {1, "StartSdRecording"}, {0, "None"}}));
}

void PtzDeviceOptVM::initDeviceModeOptionsForDevice(DeviceType type)
{
    if (type != kTargetIdType) {
        initDeviceModeOptions();
        return;
    }
    replaceList(deviceModeOptions_, &PtzDeviceOptVM::setDeviceModeOptions,
                makeRows({{0, "Manual"}, {1, "PortraitTracking"}, {2, "Privacy"}}));
}

void PtzDeviceOptVM::initMusicModeOptionsForDevice(DeviceType type)
{
    if (type != kTargetIdType) {
        initMusicModeOptions();
        return;
    }
    replaceList(musicModeOptions_, &PtzDeviceOptVM::setMusicModeOptions,
                makeRows({{3, "Origin"}, {1, "NoiseReductionMode"}}));
}

void PtzDeviceOptVM::initPrivacyTimeOptionsForDravikDevices(DeviceType type)
{
    if (!isDravik(type)) {
        initPrivacyTimeOptions();
        return;
    }
    replaceList(privacyTimeOptions_, &PtzDeviceOptVM::setPrivacyTimeOptions,
                makeRows({{10, "Min10s"}, {60, "Min1"}, {900, "Min15"}, {0, "Never"}}));
}

// Every option list in the current language, then the controlled device's variants; at
// construction the privacy times are left to the device.
void PtzDeviceOptVM::initOptionLists(bool withPrivacyTimes)
{
    initDeviceModeOptions();
    initMeterModeOptions();
    initFocusModeOptions();
    if (withPrivacyTimes)
        initPrivacyTimeOptions();
    initMusicModeOptions();
    initDenoiseModeOptions();
    initAutoPowerOffTimeOptions();
    initBrightnessOptions();
    initLedBrightnessCascadingOptions();
    initSingleClickOptionsOfPower();
    initFillLightColorTempOptions(false);
    initFillLightAmbientColorOptions(false);
    initMorrinLightColorOptions();
    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
}

void PtzDeviceOptVM::retranslateOptions()
{
    initOptionLists(true);
}

int PtzDeviceOptVM::currentDeviceMode() const
{
    const auto device = controlledDeviceInfo();
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->deviceMode)
        return -1;
    return static_cast<int>(*device->deviceCtrlConfig()->deviceMode);
}

int PtzDeviceOptVM::deviceModeSelectedValue() const
{
    const int mode = currentDeviceMode();
    if (mode == 6 || vizaTrackMode_ != ObjectTrackMode(0))
        return 0;
    return mode;
}

void PtzDeviceOptVM::applyDeviceModeSelection(QVariant inputSelectedValue)
{
    QVariant selection = inputSelectedValue;
    if (inputSelectedValue.canConvert<QVariantList>()) {
        const QVariantList list = inputSelectedValue.toList();
        if (!list.isEmpty())
            selection = list.first();
    }
    if (!selection.isValid() || selection.isNull())
        return;
    bool ok = false;
    const int mode = selection.toInt(&ok);
    if (!ok)
        return;
    qInfo() << "[PtzDeviceOptVM] applyDeviceModeSelection:" << mode;
    if (mode == 6)
        return;
    if (currentDeviceMode() == 6 || vizaTrackMode_ != ObjectTrackMode(0) || isObjectTrackReportEnabled()) {
        if (mode != 0) {
            vizaExitPending_ = true;
            retargetGuard_.cancel();
            changeTrackMode(ObjectTrackMode(0), false);
            peers_->sendSetObjectTrackReport(QString(), false);
        } else {
            exitVizaTracking();
        }
    }
    peers_->sendSetDeviceMode(QString(), DeviceMode(static_cast<quint8>(mode)));
}

// ---- device commands

void PtzDeviceOptVM::changeMusicMode(QString deviceKey, int mode)
{
    peers_->sendSetMusicMode(deviceKey, MusicMode(static_cast<quint8>(mode)));
}

void PtzDeviceOptVM::changeDenoiseMode(QString deviceKey, int mode)
{
    peers_->sendSetDenoiseMode(deviceKey, DenoiseMode(static_cast<quint8>(mode)));
}

void PtzDeviceOptVM::changeIsHdrOpen(QString deviceKey, bool isOpen)
{
    peers_->sendSetImageHdrSwitch(deviceKey, isOpen);
}

void PtzDeviceOptVM::changeIsLowLightOpen(QString deviceKey, bool isOpen)
{
    peers_->sendSetLowLightSwitch(deviceKey, isOpen);
}

void PtzDeviceOptVM::changeAutoPowerOffTime(QString deviceKey, int mode)
{
    peers_->sendSetAutoShutdownTime(deviceKey, TimeType(mode));
}

void PtzDeviceOptVM::changeIsPowerOnWhenUsbConnect(QString deviceKey, bool isOpen)
{
    peers_->sendSetIsPowerOnWhenUsbConnect(deviceKey, isOpen);
}

void PtzDeviceOptVM::changeSingleClickOfPower(QString deviceKey, uchar val)
{
    peers_->sendSetSingleClickOfPower(deviceKey, SingleClickFunType(static_cast<quint32>(val)));
}

void PtzDeviceOptVM::changePrivacyTime(QString deviceKey, int mode)
{
    peers_->sendSetPrivacyTriggerTime(deviceKey, TimeType(mode));
}

void PtzDeviceOptVM::changeIsOpenPalmGesture(QString deviceKey, bool isOpen)
{
    peers_->sendSetGestureRecogSta(deviceKey, GestureType(2), isOpen);
}

void PtzDeviceOptVM::changeIsOpenYesGesture(QString deviceKey, bool isOpen)
{
    peers_->sendSetGestureRecogSta(deviceKey, GestureType(3), isOpen);
}

void PtzDeviceOptVM::resetCloud(QString deviceKey)
{
    peers_->resetCloud(deviceKey);
}

void PtzDeviceOptVM::restoreEffectParams(QString deviceKey)
{
    peers_->restoreEffectParams(deviceKey);
}

void PtzDeviceOptVM::resetFactory(QString key)
{
    peers_->resetFactory(key);
}

// ---- following the controlled device

QString PtzDeviceOptVM::controlledKey() const
{
    return registry_->controlledDeviceKey();
}

bool PtzDeviceOptVM::isControlled(const QString& deviceKey) const
{
    return deviceKey == controlledKey();
}

std::optional<VideoDeviceInfo> PtzDeviceOptVM::controlledDeviceInfo() const
{
    return registry_->findVideoDeviceByKey(controlledKey());
}

void PtzDeviceOptVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                               std::pair<QString, quint32>)
{
    initialMeterSynced_ = false;
    retargetGuard_.cancel();
    vizaExitPending_ = false;
    finishGimbalProtectExit();
    vizaSmoother_.reset();
    emit sigVizaTrackingResultInvalidated();

    const QString key = controlledDevice.first;
    const auto device = registry_->findVideoDeviceByKey(key);
    emitGimbalSignals();
    if (!device)
        return;
    const DeviceType type = device->deviceType();

    setMeterFollowsFocus(hasCapability(type, CAP_FOCUS_MODE));
    setWbFineTuneSupported(hasCapability(type, CAP_WB_FINE_TUNE) && device->supportWbFineTune());

    changeTrackMode(ObjectTrackMode(0), false);

    vizaGuideHiddenByConfig_ = peers_->objectTrackGuideHidden();
    emit deviceModeSelectedValueChanged();

    if (hasCapability(type, CAP_TRACK_EVERYTHING)) {
        peers_->sendGetObjectTrack(key);
        peers_->sendGetObjectTrackReport(key);
    }

    onDevicePresetPosListChanged(key, device->getPresetPosList());

    filterMeterOptions(type);
    filterFocusOptions(type);
    updateLedIndicatorColorOptions(type);
    initPrivacyTimeOptionsForDravikDevices(type);
    initMusicModeOptionsForDevice(type);
    initDeviceModeOptionsForDevice(type);

    onDeviceMicInfoChanged(key, device->deviceMicInfo());
    updateFillLightOptionsForDevice(key);

    emit powerOnPosDataChanged();
    emit focusAreaDataChanged();
    followFocusState(*device);
}

void PtzDeviceOptVM::followFocusState(const VideoDeviceInfo& device)
{
    const std::optional<DeviceCtrlConfig>& config = device.deviceCtrlConfig();
    setFocusModeIntent(config && config->focusMode ? int(*config->focusMode) : -1);
    setMeterModeIntent(config && config->meterMode ? int(*config->meterMode) : -1);
    syncInitialMeterMode(device.deviceKey(), config);
}

void PtzDeviceOptVM::onDeviceMicInfoChanged(QString deviceKey, std::optional<DeviceMicInfo> info)
{
    if (!isControlled(deviceKey) || !info)
        return;
    setWirelessGainMin(info->deviceMicGainMin());
    setWirelessGainMax(info->deviceMicGainMax());
}

void PtzDeviceOptVM::onDeviceConnectedStaChanged(const QString& deviceKey, ConnectedSta sta)
{
    if (sta == CONNECTED_STA_CONNECTED) {
        const auto device = registry_->findVideoDeviceByKey(deviceKey);
        if (device && device->deviceType() == kTargetIdType) {
            vizaGuideDismissed_ = false;
            vizaGuideHiddenByConfig_ = peers_->objectTrackGuideHidden();
            emit vizaGuideVisibleChanged();
        }
        return;
    }
    if (!gimbalExitDeviceKey_.isEmpty() && deviceKey == gimbalExitDeviceKey_)
        finishGimbalProtectExit();
    vizaTargetIds_.remove(deviceKey);
    weakNetworkToastTimes_.remove(deviceKey);
    electricSupplyInsufficient_.remove(deviceKey);
    electricToastTimes_.remove(deviceKey);
    if (!isControlled(deviceKey))
        return;
    initialMeterSynced_ = false;
    retargetGuard_.cancel();
    emit sigVizaTrackingResultInvalidated();
    changeTrackMode(ObjectTrackMode(0), false);
}

void PtzDeviceOptVM::onDeviceCtrlConfigChanged(const QString& deviceKey, const std::optional<DeviceCtrlConfig>& config)
{
    if (!isControlled(deviceKey) || !registry_->findVideoDeviceByKey(deviceKey))
        return;
    emitGimbalSignals();
    if (config && config->focusSquare)
        emit focusAreaDataChanged();
    if (config && config->focusMode && int(*config->focusMode) != focusModeIntent_)
        setFocusModeIntent(int(*config->focusMode));
    if (config && config->meterMode && int(*config->meterMode) != meterModeIntent_)
        setMeterModeIntent(int(*config->meterMode));
    syncInitialMeterMode(deviceKey, config);
    emit deviceModeSelectedValueChanged();
    if (const auto device = registry_->findVideoDeviceByKey(deviceKey))
        followFillLightState(*device, config);
    if (config && config->fillLightConfig && config->fillLightConfig->enabled &&
        electricSupplyInsufficient_.value(deviceKey, false))
        tryShowElectricEnoughToast(deviceKey);
}

void PtzDeviceOptVM::onSupportWbFineTuneChanged(QString deviceKey, bool supported)
{
    if (!isControlled(deviceKey))
        return;
    const auto device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    setWbFineTuneSupported(hasCapability(device->deviceType(), CAP_WB_FINE_TUNE) && supported);
}

void PtzDeviceOptVM::onAreaClipStateChanged(const QString& deviceKey, int state)
{
    if (!isControlled(deviceKey))
        return;
    if (state == 2 && vizaTrackMode_ != ObjectTrackMode(0))
        exitVizaTracking();
    emit vizaInteractionEnabledChanged();
}

// ---- object tracking

bool PtzDeviceOptVM::vizaInteractionEnabled() const
{
    const QString key = controlledKey();
    if (peers_->areaClipState(key) != 0)
        return false;
    const auto device = registry_->findVideoDeviceByKey(key);
    if (!device || !hasCapability(device->deviceType(), CAP_TRACK_EVERYTHING))
        return false;
    const int mode = currentDeviceMode();
    if (mode == 2 || mode < 0)
        return false;
    if (mode == 0 || mode == 6)
        return true;
    return vizaTrackMode_ != ObjectTrackMode(0);
}

bool PtzDeviceOptVM::vizaGuideVisible() const
{
    if (vizaGuideDismissed_ || vizaGuideHiddenByConfig_)
        return false;
    const auto device = controlledDeviceInfo();
    if (!device || device->connectedSta() != CONNECTED_STA_CONNECTED || device->deviceType() != kTargetIdType)
        return false;
    if (vizaTrackMode_ != ObjectTrackMode(0))
        return false;
    const int mode = currentDeviceMode();
    return (mode == 0 || mode == 6) && vizaInteractionEnabled();
}

bool PtzDeviceOptVM::supportsObjectTrackingTargetId() const
{
    const auto device = controlledDeviceInfo();
    return device && device->deviceType() == kTargetIdType && device->firmwareConfig() &&
           device->firmwareConfig()->supportsObjectTrackingTargetId();
}

bool PtzDeviceOptVM::isTrackingModeActive() const
{
    const auto device = controlledDeviceInfo();
    return device && device->deviceType() == kTargetIdType &&
           (vizaTrackMode_ != ObjectTrackMode(0) || currentDeviceMode() == 1);
}

bool PtzDeviceOptVM::isObjectTracking() const
{
    return currentDeviceMode() == 6 || vizaTrackMode_ != ObjectTrackMode(0);
}

bool PtzDeviceOptVM::isObjectTrackReportEnabled() const
{
    if (vizaExitPending_)
        return false;
    const auto device = controlledDeviceInfo();
    return device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->objectTrackReportEnable.value_or(false);
}

void PtzDeviceOptVM::confirmVizaTrackTarget(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex)
{
    sendVizaTrackRequest(ObjectTrackMode(1), uiNx, uiNy, uiNw, uiNh, itemIndex);
}

void PtzDeviceOptVM::confirmVizaTrackPoint(double uiNx, double uiNy, int itemIndex)
{
    sendVizaTrackRequest(ObjectTrackMode(2), uiNx, uiNy, 0.0, 0.0, itemIndex);
}

void PtzDeviceOptVM::sendVizaTrackRequest(ObjectTrackMode mode, double uiNx, double uiNy, double uiNw, double uiNh,
                                          int itemIndex)
{
    if (!vizaInteractionEnabled())
        return;
    const QList<PtzPeers::PreviewSlot> items = peers_->previewItems();
    if (itemIndex < 0 || itemIndex >= items.size()) {
        qWarning() << "[PtzDeviceOptVM] sendVizaTrackRequest: invalid itemIndex:" << itemIndex;
        return;
    }
    const PtzPeers::PreviewSlot& item = items.at(itemIndex);
    if (!item.info) {
        qWarning() << "[PtzDeviceOptVM] sendVizaTrackRequest: previewItem or avDeviceInfo is null";
        return;
    }
    const QString key = controlledKey();
    if (item.deviceKey != key || !item.info->userVisible())
        return;
    const ptz_track::Box video = ptz_track::previewToVideo({uiNx, uiNy, uiNw, uiNh}, geometryOf(*item.info));
    qInfo() << "[PtzDeviceOptVM] sendVizaTrackRequest: mode" << int(mode) << "ui" << uiNx << uiNy << uiNw << uiNh
            << "video" << video.x << video.y << video.w << video.h;
    const float confidence = mode == ObjectTrackMode(1) ? 1.0f : 0.0f;
    vizaExitPending_ = false;
    vizaSmoother_.reset();
    retargetGuard_.arm(key);
    const quint8 id = ptz_track::nextTargetId(vizaTargetIds_[key], supportsObjectTrackingTargetId());
    if (id != 0)
        emit sigVizaTrackingResultInvalidated();
    peers_->sendSetObjectTrack(QString(), mode, id, float(video.x), float(video.y), float(video.w), float(video.h),
                               confidence);
    peers_->sendSetObjectTrackReport(QString(), true);
}

void PtzDeviceOptVM::changeTrackMode(ObjectTrackMode mode, bool centreCrop)
{
    if (mode == vizaTrackMode_) {
        if (mode == ObjectTrackMode(0))
            vizaSmoother_.reset();
        return;
    }
    const bool wasActive = vizaTrackingActive();
    const bool wasLost = vizaTrackingLost();
    vizaTrackMode_ = mode;
    vizaSmoother_.reset();
    if (wasActive != vizaTrackingActive()) {
        if (centreCrop && vizaTrackingActive())
            centerSoftZoomCropOnTrackingActivated();
        emit vizaTrackingActiveChanged();
    }
    if (wasLost != vizaTrackingLost())
        emit vizaTrackingLostChanged();
}

void PtzDeviceOptVM::setVizaTrackMode(ObjectTrackMode mode)
{
    if (mode != vizaTrackMode_)
        changeTrackMode(mode, true);
}

void PtzDeviceOptVM::clearVizaTrackingLocalState()
{
    vizaExitPending_ = true;
    retargetGuard_.cancel();
    changeTrackMode(ObjectTrackMode(0), false);
}

void PtzDeviceOptVM::exitVizaTracking()
{
    peers_->sendSetObjectTrack(QString(), ObjectTrackMode(0), 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    peers_->sendSetObjectTrackReport(QString(), false);
    clearVizaTrackingLocalState();
}

void PtzDeviceOptVM::dismissVizaGuide()
{
    if (vizaGuideDismissed_)
        return;
    vizaGuideDismissed_ = true;
    emit vizaGuideVisibleChanged();
}

void PtzDeviceOptVM::centerSoftZoomCropOnTrackingActivated()
{
    const QString key = controlledKey();
    for (const PtzPeers::PreviewSlot& item : peers_->previewItems()) {
        if (item.deviceKey != key || !item.info)
            continue;
        const float x = (1.0f - item.info->ptzW()) * 0.5f;
        const float y = (1.0f - item.info->ptzH()) * 0.5f;
        if (item.info->ptzX() != x)
            item.info->set_ptzX(x);
        if (item.info->ptzY() != y)
            item.info->set_ptzY(y);
        return;
    }
}

std::optional<ptz_track::PreviewGeometry> PtzDeviceOptVM::firstPreviewGeometry() const
{
    const QList<PtzPeers::PreviewSlot> items = peers_->previewItems();
    if (items.isEmpty() || !items.first().info)
        return std::nullopt;
    return geometryOf(*items.first().info);
}

void PtzDeviceOptVM::onObjectTrackReport(QString deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y,
                                         float w, float h, float conf)
{
    const qint64 enter = clock_.nowMs();
    const auto drop = [&](const char* reason) {
        qCDebug(lcLatency).nospace() << "[VizaLatency] stage=vm.drop reason=" << reason << " t=" << enter;
    };
    qCDebug(lcLatency).nospace() << "[VizaLatency] stage=vm.enter t=" << enter;
    if (!isControlled(deviceKey))
        return drop("device_not_controlled");
    if (static_cast<quint8>(mode) > 3)
        return drop("invalid_mode");
    if (vizaExitPending_)
        return drop("exit_pending");
    if (mode == ObjectTrackMode(0) && retargetGuard_.isActive())
        return drop("retarget_guard");
    const bool lostExit = mode == ObjectTrackMode(0) && vizaTrackMode_ == ObjectTrackMode(3);
    if (mode != vizaTrackMode_)
        changeTrackMode(mode, true);
    if (lostExit)
        emit sigVizaTrackingExited();
    if (mode == ObjectTrackMode(0))
        return drop("track_off");
    if (supportsObjectTrackingTargetId()) {
        const auto it = vizaTargetIds_.constFind(deviceKey);
        if (it == vizaTargetIds_.cend() || !it->valid || it->lastId != objId)
            return drop("obj_id_rejected");
    }
    const auto geometry = firstPreviewGeometry();
    if (!geometry)
        return drop("preview_unavailable");
    // A report with values that are not finite (or a geometry that makes them so)
    // would put the frame nowhere; it is dropped and the smoother starts again.
    ptz_track::Box box = ptz_track::videoToPreview(x, y, w, h, *geometry);
    if (!ptz_track::isFinite(box) || !std::isfinite(conf)) {
        vizaSmoother_.reset();
        return drop("non_finite");
    }
    if (mode == ObjectTrackMode(3))
        vizaSmoother_.reset();
    else
        box = vizaSmoother_.apply(objId, static_cast<std::uint32_t>(ptz_track::geometryKey(*geometry)), box);
    if (!ptz_track::isFinite(box)) {
        vizaSmoother_.reset();
        return drop("non_finite");
    }
    qCDebug(lcLatency).nospace() << "[VizaLatency] stage=vm.flow t=" << enter << " done=" << clock_.nowMs();
    emit sigVizaTrackingResult(box.x, box.y, box.w, box.h, objId, double(conf));
}

void PtzDeviceOptVM::onSetObjectTrackResult(QString deviceKey, ObjectTrackMode mode, bool success, quint8 code)
{
    if (!isControlled(deviceKey) || success)
        return;
    if (mode == ObjectTrackMode(0)) {
        qInfo() << "[PtzDeviceOptVM] onSetObjectTrackResult: exit(Off) request rejected by device, ignored";
        return;
    }
    retargetGuard_.fire(deviceKey);
    qWarning() << "[PtzDeviceOptVM] onSetObjectTrackResult: request rejected, mode" << int(mode) << "code" << code;
    if (code == 0x40)
        emit sigVizaTrackingFailed();
    else
        emit sigVizaTrackTargetFailed();
}

void PtzDeviceOptVM::onRetargetRefresh(const QString& deviceKey)
{
    if (vizaExitPending_ || !isControlled(deviceKey))
        return;
    peers_->sendGetObjectTrack(deviceKey);
}

void PtzDeviceOptVM::onWirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps)
{
    const auto device = registry_->findVideoDeviceByIndex(deviceIndex);
    if (!device)
        return;
    const QString key = device->deviceKey();
    if (!VideoDeviceManage::isWirelessDevice(device->deviceType()) || !isControlled(key) ||
        device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    const qint64 now = clock_.nowMs();
    const auto it = weakNetworkToastTimes_.constFind(key);
    if (it != weakNetworkToastTimes_.cend() && now - *it < kWeakNetworkToastMs)
        return;
    weakNetworkToastTimes_.insert(key, now);
    qInfo() << "onWirelessLinkDegraded: show weak network toast, device:" << key << deviceIndex << degradedRatio
            << actualFps;
    emit sigShowWeakNetworkToast();
}

// ---- focus and metering

VN_VM_SETTER(PtzDeviceOptVM, setFocusModeIntent, int, focusModeIntent_, focusModeIntentChanged)
VN_VM_SETTER(PtzDeviceOptVM, setMeterModeIntent, int, meterModeIntent_, meterModeIntentChanged)
VN_VM_SETTER(PtzDeviceOptVM, setMeterFollowsFocus, bool, meterFollowsFocus_, meterFollowsFocusChanged)
VN_VM_SETTER(PtzDeviceOptVM, setWbFineTuneSupported, bool, wbFineTuneSupported_, wbFineTuneSupportedChanged)

void PtzDeviceOptVM::initMeterModeOptions()
{
    const QList<ListItemConfig*> old = allMeterModeOptions_;
    allMeterModeOptions_ =
        makeRows({{3, "Average"}, {0, "Central"}, {4, "Spot"}, {1, "FaceFocus"}, {2, "CustomFocus"}});
    // Rows still published go when the next filtered list replaces them.
    for (ListItemConfig* item : old)
        if (!meterModeOptions_.contains(item))
            item->deleteLater();
}

void PtzDeviceOptVM::initFocusModeOptions()
{
    const QList<ListItemConfig*> old = allFocusModeOptions_;
    allFocusModeOptions_ = makeRows({{0, "CenterFocus"}, {1, "FaceFocus"}, {2, "CustomFocus"}});
    for (ListItemConfig* item : old)
        if (!focusModeOptions_.contains(item))
            item->deleteLater();
}

namespace {

QList<ListItemConfig*> rowsIn(const QList<ListItemConfig*>& all, const QSet<FocusMode>& modes)
{
    QList<ListItemConfig*> rows;
    for (ListItemConfig* item : all)
        if (modes.contains(FocusMode(quint8(item->value().toInt()))))
            rows.append(item);
    return rows;
}

}  // namespace

void PtzDeviceOptVM::filterMeterOptions(DeviceType type)
{
    const QList<ListItemConfig*> old = meterModeOptions_;
    setMeterModeOptions(rowsIn(allMeterModeOptions_, DeviceCtrlConfigHelper::Instance()->getSupportedMeterModes(type)));
    for (ListItemConfig* item : old)
        if (!allMeterModeOptions_.contains(item))
            item->deleteLater();
}

void PtzDeviceOptVM::filterFocusOptions(DeviceType type)
{
    const QList<ListItemConfig*> old = focusModeOptions_;
    setFocusModeOptions(rowsIn(allFocusModeOptions_, DeviceCtrlConfigHelper::Instance()->getSupportedFocusModes(type)));
    for (ListItemConfig* item : old)
        if (!allFocusModeOptions_.contains(item))
            item->deleteLater();
}

bool PtzDeviceOptVM::isMeterBoundToCenterDevice(QString deviceKey) const
{
    const auto device = registry_->findVideoDeviceByKey(deviceKey);
    return device && hasCapability(device->deviceType(), CAP_FOCUS_MODE);
}

void PtzDeviceOptVM::syncInitialMeterMode(QString deviceKey, std::optional<DeviceCtrlConfig> config)
{
    if (initialMeterSynced_ || !config || !config->focusMode)
        return;
    if (!isMeterBoundToCenterDevice(deviceKey))
        return;
    const auto device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device || device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    initialMeterSynced_ = true;
    if (*config->focusMode == FocusMode::Custom) {
        qInfo() << "[PtzDeviceOptVM] initialize region focus with center metering, device:" << deviceKey;
        changeMeterMode(deviceKey, 2);
    }
}

void PtzDeviceOptVM::changeFocusMode(QString deviceKey, int mode)
{
    if (mode != focusModeIntent_)
        setFocusModeIntent(mode);
    if (mode == 2) {
        const QString key = deviceKey.isEmpty() ? controlledKey() : deviceKey;
        if (const auto square = storedSquare(registry_->findVideoDeviceByKey(key))) {
            peers_->sendSetFocusMode(key, FocusMode::Custom, *square);
            return;
        }
    }
    peers_->sendSetFocusMode(deviceKey, FocusMode(quint8(mode)), SquareInfo{});
}

void PtzDeviceOptVM::changeMeterMode(QString deviceKey, int mode)
{
    const QString key = deviceKey.isEmpty() ? controlledKey() : deviceKey;
    if (mode == 2 && isMeterBoundToCenterDevice(key))
        mode = 0;
    if (mode != meterModeIntent_)
        setMeterModeIntent(mode);
    if (mode == 2) {
        if (const auto square = storedSquare(registry_->findVideoDeviceByKey(key))) {
            peers_->sendSetMeterMode(key, FocusMode::Custom, *square);
            return;
        }
    }
    peers_->sendSetMeterMode(key, FocusMode(quint8(mode)), SquareInfo{});
}

void PtzDeviceOptVM::setFocusMeteringAreaFromUI(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex)
{
    const QList<PtzPeers::PreviewSlot> items = peers_->previewItems();
    if (itemIndex < 0 || itemIndex >= items.size()) {
        qWarning() << "[PtzDeviceOptVM] setFocusMeteringAreaFromUI: invalid itemIndex:" << itemIndex;
        return;
    }
    const PtzPeers::PreviewSlot& item = items.at(itemIndex);
    if (!item.info) {
        qWarning() << "[PtzDeviceOptVM] setFocusMeteringAreaFromUI: previewItem or avDeviceInfo is null";
        return;
    }
    const ptz_track::Box video = ptz_track::previewToVideo({uiNx, uiNy, uiNw, uiNh}, geometryOf(*item.info));
    setMeteringArea(video.x, video.y, video.w, video.h);
}

void PtzDeviceOptVM::setMeteringArea(double nx, double ny, double nw, double nh)
{
    const QString key = controlledKey();
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] setMeteringArea: no controlled device";
        return;
    }
    const auto device = registry_->findVideoDeviceByKey(key);
    if (!device || !device->deviceCtrlConfig()) {
        qInfo() << "[PtzDeviceOptVM] setMeteringArea: device/ctrlConfig not found:" << key;
        return;
    }
    if (isTrackingModeActive()) {
        qInfo() << "[PtzDeviceOptVM] setMeteringArea: ignored in tracking mode, deviceMode="
                << deviceModeSelectedValue();
        return;
    }
    const SquareInfo square = encodeSquare(nx, ny, nw, nh);
    if (focusModeIntent_ == 2)
        peers_->sendSetFocusMode(key, FocusMode::Custom, square);
    if (!isMeterBoundToCenterDevice(key) && meterModeIntent_ == 2)
        peers_->sendSetMeterMode(key, FocusMode::Custom, square);
}

void PtzDeviceOptVM::setFocusArea(double nx, double ny, double nw, double nh)
{
    const QString key = controlledKey();
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] setFocusArea: no controlled device";
        return;
    }
    if (isTrackingModeActive()) {
        qInfo() << "[PtzDeviceOptVM] setFocusArea: ignored in tracking mode, deviceMode=" << deviceModeSelectedValue();
        return;
    }
    peers_->sendSetFocusMode(key, FocusMode::Custom, encodeSquare(nx, ny, nw, nh));
}

void PtzDeviceOptVM::changeWbFineTune(QString deviceKey, int uiVal)
{
    const QString key = deviceKey.isEmpty() ? controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] changeWbFineTune: no controlled device";
        return;
    }
    peers_->sendSetWbFineTune(key, uiVal);
}

bool PtzDeviceOptVM::spotMeteringActive() const
{
    const QString key = controlledKey();
    if (!registry_->findVideoDeviceByKey(key) || isTrackingModeActive())
        return false;
    if (focusModeIntent_ == 2 && peers_->isParamAuto(key, FilterParamKey::Focus))
        return true;
    return !meterFollowsFocus_ && meterModeIntent_ == 2 && peers_->isParamAuto(key, FilterParamKey::EV);
}

QVariantMap PtzDeviceOptVM::focusAreaData() const
{
    const auto device = controlledDeviceInfo();
    if (device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->focusSquare) {
        const SquareInfo s = *device->deviceCtrlConfig()->focusSquare;
        return {{"nx", s.x / 255.0}, {"ny", s.y / 255.0}, {"nw", s.w / 255.0}, {"nh", s.h / 255.0}, {"valid", true}};
    }
    return {{"nx", 0.4}, {"ny", 0.4438}, {"nw", 0.2}, {"nh", 0.1125}, {"valid", false}};
}

// ---- gimbal and placement

namespace {

struct GimbalRow {
    const char* key;
    int mode;
};
constexpr GimbalRow kGimbalModes[] = {
    {"StabilizationDefault", 2}, {"StabilizationHorizontal", 3}, {"StabilizationViza", 4}, {"StabilizationFree", 1}};
struct SpeedRow {
    const char* name;
    const char* key;
    int value;
};
constexpr SpeedRow kFollowSpeeds[] = {{"high", "High", 3}, {"middle", "Middle", 2}, {"low", "Low", 1}};

}  // namespace

void PtzDeviceOptVM::emitGimbalSignals()
{
    emit stabilizePitchOnlyChanged();
    emit gimbalModeOptionsChanged();
    emit gimbalFollowSpeedOptionsChanged();
}

std::optional<VideoDeviceInfo> PtzDeviceOptVM::deviceOrControlled(const QString& deviceKey) const
{
    return registry_->findVideoDeviceByKey(deviceKey.isEmpty() ? controlledKey() : deviceKey);
}

QVariantList PtzDeviceOptVM::gimbalModeOptions() const
{
    const auto device = controlledDeviceInfo();
    std::optional<int> stored;
    if (device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->gimbalMode)
        stored = int(*device->deviceCtrlConfig()->gimbalMode);
    QVariantList rows;
    for (const GimbalRow& r : kGimbalModes)
        rows.append(QVariantMap{{"key", QString::fromLatin1(r.key)}, {"mode", r.mode}, {"selected", stored == r.mode}});
    return rows;
}

QVariantList PtzDeviceOptVM::gimbalFollowSpeedOptions() const
{
    const auto device = controlledDeviceInfo();
    std::optional<int> stored;
    if (device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->gimbalFollowSpeed)
        stored = int(*device->deviceCtrlConfig()->gimbalFollowSpeed);
    QVariantList rows;
    for (const SpeedRow& r : kFollowSpeeds)
        rows.append(QVariantMap{{"name", QString::fromLatin1(r.name)},
                                {"key", QString::fromLatin1(r.key)},
                                {"value", r.value},
                                {"selected", stored == r.value}});
    return rows;
}

bool PtzDeviceOptVM::stabilizePitchOnly() const
{
    const auto device = controlledDeviceInfo();
    return device && DeviceControlManage::isSideMountStabilizePitchOnly(*device);
}

VN_VM_SETTER(PtzDeviceOptVM, setGimbalProtectExiting, bool, gimbalProtectExiting_, gimbalProtectExitingChanged)

void PtzDeviceOptVM::changeGimbalMode(QString deviceKey, int mode)
{
    if (mode < 1 || mode > 4) {
        qWarning() << "[PtzDeviceOptVM] changeGimbalMode: invalid mode" << mode;
        return;
    }
    peers_->sendSetGimbalMode(deviceKey, GimbalMode(quint8(mode)));
}

void PtzDeviceOptVM::changeGimbalFollowSpeed(QString deviceKey, int level)
{
    if (level < 1 || level > 3) {
        qWarning() << "[PtzDeviceOptVM] changeGimbalFollowSpeed: invalid level" << level;
        return;
    }
    peers_->sendSetGimbalFollowSpeed(deviceKey, GimbalFollowSpeed(quint8(level)));
}

void PtzDeviceOptVM::changeRollAxis(QString deviceKey, int angle)
{
    const auto device = deviceOrControlled(deviceKey);
    if (device && DeviceControlManage::isSideMountStabilizePitchOnly(*device)) {
        qInfo().noquote() << "[PtzDeviceOptVM][Posture] blocked roll axis. deviceKey:" << device->deviceKey()
                          << "| angle:" << angle;
        return;
    }
    peers_->sendSetMotorPos(deviceKey, MotorType::Roll, float(angle));
}

void PtzDeviceOptVM::exitGimbalProtect(QString deviceKey)
{
    if (deviceKey.isEmpty())
        return;
    gimbalExitDeviceKey_ = deviceKey;
    gimbalExitTimerToken_ = ++gimbalExitToken_;
    setGimbalProtectExiting(true);
    gimbalExitTimer_.start(int(kGimbalProtectExitMs));
    peers_->sendSetMotorEnable(deviceKey, true, 0);
}

void PtzDeviceOptVM::finishGimbalProtectExit()
{
    ++gimbalExitToken_;
    gimbalExitTimer_.stop();
    gimbalExitDeviceKey_.clear();
    setGimbalProtectExiting(false);
}

void PtzDeviceOptVM::changeDevicePlacementOrientation(QString deviceKey, int orientation)
{
    if (static_cast<unsigned>(orientation) > 3) {
        qWarning() << "[PtzDeviceOptVM] changeDevicePlacementOrientation: invalid orientation" << orientation;
        return;
    }
    const auto device = deviceOrControlled(deviceKey);
    if (!device)
        return;
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig{});
    config.devicePlacementOrientation = quint8(orientation);
    registry_->updateDeviceCtrlConfig(device->deviceKey(), config);
}

void PtzDeviceOptVM::changeReversePTZ(QString deviceKey, bool isReverse)
{
    const auto device = deviceOrControlled(deviceKey);
    if (!device)
        return;
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig{});
    config.isReversePTZ = isReverse;
    registry_->updateDeviceCtrlConfig(device->deviceKey(), config);
}

void PtzDeviceOptVM::changeIsAutoRotateWhenUpDown(QString deviceKey, bool isAuto)
{
    peers_->sendSetReverseSta(deviceKey, ReverseType::ReversePtz, isAuto ? 1 : 0);
}

void PtzDeviceOptVM::changeUvcVideoDirection(QString deviceKey, int dir)
{
    const QString key = deviceKey.isEmpty() ? controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] changeUvcVideoDirection: no controlled device";
        return;
    }
    peers_->sendSetUvcVideoDir(key, quint8(dir));
}

void PtzDeviceOptVM::changeUnionRemote(QString deviceKey)
{
    peers_->unionRemoteDevice(deviceKey);
}

// ---- presets, joystick and power-on position

VN_VM_SETTER(PtzDeviceOptVM, setPresetPosGroupData, const QVariantList&, presetPosGroupData_, presetPosListChanged)

// A screenshot's URL with a suffix that makes every rebuilt URL new, so QML reloads a
// picture overwritten under the same name.
QString PtzDeviceOptVM::refreshedUrl(const QString& path) const
{
    const QString url = path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
    return QStringLiteral("%1?refresh=%2").arg(url).arg(clock_.nowMs());
}

void PtzDeviceOptVM::onDevicePresetPosListChanged(QString deviceKey, QList<PresetPosConfig> presetPosList)
{
    if (!isControlled(deviceKey))
        return;
    QVariantList records;
    int number = 1;
    for (const PresetPosConfig& preset : presetPosList) {
        records.append(QVariantMap{{"buttonKey", preset.presetPosKey},
                                   {"bgImageSource", refreshedUrl(preset.icon)},
                                   {"bottomTagText", QString()},
                                   {"topRightTagText", QStringLiteral("No.%1").arg(number++)}});
    }
    setPresetPosGroupData(records);
}

bool PtzDeviceOptVM::isVirtualPtz(const VideoDeviceInfo& device) const
{
    return hasCapability(device.deviceType(), CAP_VIRTUAL_PTZ) && !hasCapability(device.deviceType(), CAP_PRESET_POS);
}

void PtzDeviceOptVM::changePresetPosKey(QString deviceKey, QString presetPosKey)
{
    if (presetPosKey != presetPosKey_) {
        presetPosKey_ = presetPosKey;
        emit presetPosKeyChanged();
    }
    const auto device = controlledDeviceInfo();
    if (!device)
        return;
    peers_->applyPresetPos(deviceKey, presetPosKey, isVirtualPtz(*device));
}

void PtzDeviceOptVM::addPresetPos()
{
    const auto device = controlledDeviceInfo();
    if (!device)
        return;
    peers_->addPresetPos(QString(), isVirtualPtz(*device));
}

void PtzDeviceOptVM::updatePresetPos(QString deviceKey, QString presetPosKey)
{
    const auto device = controlledDeviceInfo();
    if (!device)
        return;
    peers_->updatePresetPos(deviceKey, presetPosKey, isVirtualPtz(*device));
}

void PtzDeviceOptVM::deletePresetPos(QString deviceKey, QString presetPosKey)
{
    peers_->deletePresetPos(deviceKey, presetPosKey);
}

void PtzDeviceOptVM::onRemoteAppliedPresetPos(QString deviceKey, QString presetPosKey)
{
    if (!isControlled(deviceKey) || presetPosKey == presetPosKey_)
        return;
    presetPosKey_ = presetPosKey;
    emit presetPosKeyChanged();
}

void PtzDeviceOptVM::updateJoystickPos(QString deviceKey, float yawPos, float pitchPos, float)
{
    // The joystick never moves the roll axis.
    peers_->updateJoystickPos(deviceKey, yawPos, pitchPos, 0.0f);
}

void PtzDeviceOptVM::updateRelativePosForPresss(QString deviceKey, int direction, bool isLongPress)
{
    qDebug() << "------------------updateRelativePosForPresss:" << isLongPress;
    peers_->updateRelativePos(deviceKey, CloudPlatformDirect(quint8(direction)),
                              isLongPress ? kLongPressStep : kShortPressStep, isLongPress);
}

void PtzDeviceOptVM::setPowerOnPos()
{
    qInfo() << "[PtzDeviceOptVM] setPowerOnPos:" << controlledKey();
    peers_->setPowerOnPos(controlledKey());
}

void PtzDeviceOptVM::updatePowerOnPos()
{
    qInfo() << "[PtzDeviceOptVM] updatePowerOnPos:" << controlledKey();
    peers_->setPowerOnPos(controlledKey());
}

void PtzDeviceOptVM::clearPowerOnPos()
{
    qInfo() << "[PtzDeviceOptVM] clearPowerOnPos:" << controlledKey();
    peers_->clearPowerOnPos(controlledKey());
}

void PtzDeviceOptVM::onPowerOnPosChanged(QString deviceKey)
{
    if (!isControlled(deviceKey))
        return;
    qInfo() << "[PtzDeviceOptVM] onPowerOnPosChanged:" << deviceKey;
    emit powerOnPosDataChanged();
}

QVariantMap PtzDeviceOptVM::powerOnPosData() const
{
    const QString path = peers_->powerOnScreenshotPath(controlledKey());
    if (path.isEmpty())
        return {{"isSet", false}, {"screenshotPath", QString()}};
    return {{"isSet", true}, {"screenshotPath", refreshedUrl(path)}};
}

bool PtzDeviceOptVM::hasPowerOnPos() const
{
    return peers_->hasPowerOnPos(controlledKey());
}

bool PtzDeviceOptVM::supportsPowerOnPos() const
{
    return peers_->supportsPowerOnPos(controlledKey());
}

// ---- LED indicators and the supply notice

VN_VM_SETTER(PtzDeviceOptVM, setLedBrightnessCascadingOptions, const QList<QJsonObject>&,
             ledBrightnessCascadingOptions_, ledBrightnessCascadingOptionsChanged)

void PtzDeviceOptVM::initLedBrightnessCascadingOptions()
{
    QJsonArray levels;
    for (ListItemConfig* item : brightnessOptions_)
        levels.append(QJsonObject{{"value", QJsonValue::fromVariant(item->value())}, {"label", item->label()}});
    setLedBrightnessCascadingOptions({QJsonObject{{"value", 1}, {"label", text("Status")}, {"children", levels}},
                                      QJsonObject{{"value", 3}, {"label", text("Battery")}, {"children", levels}}});
}

void PtzDeviceOptVM::updateLedIndicatorColorOptions(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    const char* folder = nullptr;
    QList<Row> rows;
    if (t == 0x00E1 || t == 0x0111) {
        folder = "morrin_4k_dual_light";
        rows = {{10, "Blue"}, {4, "Green"}, {5, "Red"}};
    } else if (t == 0x0137 || t == 0x013F) {
        folder = "morrin_4k_dual_light";
        rows = {{11, "Blue"}, {4, "Green"}, {5, "Red"}};
    } else if (t == 0x00FD || t == 0x013E) {
        folder = "tessal_4k_dual_light";
        rows = {{0, "Yellow"}, {11, "Blue"}, {4, "Green"}, {5, "Red"}};
    }
    QList<ListItemConfig*> items;
    for (const Row& r : rows) {
        const QString base = QStringLiteral("qrc:res2/data/image/picture/%1/").arg(QLatin1String(folder));
        const QString colour = QString::fromLatin1(r.key).toLower();
        auto* item = new ListItemConfig(QVariant(r.value), text(r.key));
        item->setImgUrl(base + colour + QStringLiteral("_light_device.png"));
        item->setIcon(base + colour + QStringLiteral("_light.png"));
        item->setSelIcon(base + colour + QStringLiteral("_light_sel.png"));
        items.append(item);
    }
    replaceList(ledIndicatorColorOptions_, &PtzDeviceOptVM::setLedIndicatorColorOptions, items);
}

void PtzDeviceOptVM::changeLedIndicatorColor(QString deviceKey, int color)
{
    peers_->sendSetLightRgbColor(deviceKey, LightColor(quint8(color & 0xFF)));
}

void PtzDeviceOptVM::changeLedLight(QString deviceKey, int type, quint8 val)
{
    peers_->sendSetLedLight(deviceKey, LedIndicatorType(type), val);
}

void PtzDeviceOptVM::changeStatusLight(QString deviceKey, quint8 val)
{
    peers_->sendSetLedLight(deviceKey, LedIndicatorType::StatusLight, val);
}

void PtzDeviceOptVM::changeBatteryLight(QString deviceKey, quint8 val)
{
    peers_->sendSetLedLight(deviceKey, LedIndicatorType::BatteryLight, val);
}

void PtzDeviceOptVM::applyStatusLightSelection(QString deviceKey, quint8 val)
{
    const auto device = controlledDeviceInfo();
    if (device && device->deviceType() == kTargetIdType && val == 0) {
        emit sigNeedConfirmTurnOffLed();
        return;
    }
    peers_->sendSetLedLight(deviceKey, LedIndicatorType::StatusLight, val);
}

void PtzDeviceOptVM::confirmTurnOffLed()
{
    peers_->sendSetLedLight(QString(), LedIndicatorType::StatusLight, 0);
}

bool PtzDeviceOptVM::isFillLightCapableDevice(DeviceType type)
{
    const quint32 t = static_cast<quint32>(type);
    return t == 0x00EF || t == 0x0125 || t == 0x014E || t == 0x0129 || t == 0x012D;
}

QString PtzDeviceOptVM::quantizeColorToHslStr(const QColor& color)
{
    const QColor hsl = color.toHsl();
    const int h = std::max(0, hsl.hslHue());
    const long s = std::lround(float(hsl.hslSaturationF()) * 100.0f);
    const long l = std::lround(float(hsl.lightnessF()) * 100.0f);
    return QStringLiteral("%1,%2,%3").arg(h).arg(s).arg(l);
}

bool PtzDeviceOptVM::parseHslStr(const QString& text, int& h, int& s, int& l)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    bool okH = false, okS = false, okL = false;
    h = parts[0].toInt(&okH, 10);
    s = parts[1].toInt(&okS, 10);
    l = parts[2].toInt(&okL, 10);
    return okH && okS && okL && h >= 0 && h <= 360 && s >= 0 && s <= 100 && l >= 0 && l <= 100;
}

void PtzDeviceOptVM::onElectricSupplyStaChanged(QString deviceKey, bool insufficient)
{
    electricSupplyInsufficient_.insert(deviceKey, insufficient);
    if (insufficient)
        tryShowElectricEnoughToast(deviceKey);
}

void PtzDeviceOptVM::tryShowElectricEnoughToast(QString deviceKey)
{
    if (deviceKey != controlledKey())
        return;
    const auto device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device || !isFillLightCapableDevice(device->deviceType()) || device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (!config || !config->fillLightConfig || !config->fillLightConfig->enabled)
        return;
    const qint64 now = clock_.nowMs();
    const auto last = electricToastTimes_.constFind(deviceKey);
    if (last != electricToastTimes_.constEnd() && now - *last < kElectricToastMs)
        return;
    electricToastTimes_.insert(deviceKey, now);
    qInfo() << "[PtzDeviceOptVM] insufficient supply for the fill light, device:" << deviceKey;
    emit sigShowElectricEnoughToast();
}

// ---- device name

void PtzDeviceOptVM::changeCustomDeviceName(QString deviceKey, QString name)
{
    const QString key = deviceKey.isEmpty() ? controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] changeCustomDeviceName: no device key";
        return;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        qInfo() << "[PtzDeviceOptVM] changeCustomDeviceName: empty name, resetting to factory name";
        resetToFactoryName(key);
        return;
    }
    setDeviceNameError(QString());
    qInfo() << "[PtzDeviceOptVM] changeCustomDeviceName:" << key << "name:" << name;
    // The camera never answers a name it cannot take; say so now.
    if (trimmed.toUtf8().size() > kMaxAliasBytes) {
        qWarning() << "[PtzDeviceOptVM] changeCustomDeviceName: name longer than" << kMaxAliasBytes << "bytes";
        setDeviceNameError(text("DeviceNameSaveFailed"));
        return;
    }
    peers_->sendSetDeviceAlias(key, trimmed);
}

void PtzDeviceOptVM::resetToFactoryName(QString deviceKey)
{
    const QString key = deviceKey.isEmpty() ? controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] resetToFactoryName: no device key";
        return;
    }
    setDeviceNameError(QString());
    qInfo() << "[PtzDeviceOptVM] resetToFactoryName:" << key << "(clearing alias)";
    peers_->sendSetDeviceAlias(key, QString());
}

void PtzDeviceOptVM::onSetDeviceAliasResult(QString deviceKey, bool success)
{
    qInfo() << "[PtzDeviceOptVM] onSetDeviceAliasResult: deviceKey=" << deviceKey
            << "success=" << (success ? "true" : "false");
    if (!isControlled(deviceKey)) {
        qInfo() << "[PtzDeviceOptVM] onSetDeviceAliasResult: ignored, controlledKey=" << controlledKey();
        return;
    }
    if (success) {
        qInfo() << "[PtzDeviceOptVM] onSetDeviceAliasResult: success";
        setDeviceNameError(QString());
    } else {
        qWarning() << "[PtzDeviceOptVM] onSetDeviceAliasResult: failed";
        setDeviceNameError(text("DeviceNameSaveFailed"));
    }
}
