#include "PtzDeviceOptVM.h"

#include "AvDeviceInfo.h"
#include "DeviceCapabilityConfig.h"
#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>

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

// The alias travels over HID with a one-byte length.
constexpr int kMaxAliasBytes = 255;

}  // namespace

PtzDeviceOptVM::PtzDeviceOptVM(VideoDeviceManage* registry, PtzPeers* peers, vn::Clock clock, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers), clock_(clock), retargetGuard_(clock)
{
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
            [this](QString key) { onDeviceCtrlConfigChanged(key); });

    initDeviceModeOptions();
    initMusicModeOptions();
    initDenoiseModeOptions();
    initAutoPowerOffTimeOptions();
    initBrightnessOptions();
    initSingleClickOptionsOfPower();

    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
}

PtzDeviceOptVM::~PtzDeviceOptVM()
{
    for (auto* list : {&deviceModeOptions_, &privacyTimeOptions_, &musicModeOptions_, &denoiseModeOptions_,
                       &autoPowerOffTimeOptions_, &brightnessOptions_, &singleClickOptionsOfPower_})
        qDeleteAll(*list);
}

// ---- properties

#define VN_PTZ_LIST_SETTER(Name, member, signal)                    \
    void PtzDeviceOptVM::set##Name(const QList<ListItemConfig*>& v) \
    {                                                               \
        if (member == v)                                            \
            return;                                                 \
        member = v;                                                 \
        emit signal(member);                                        \
    }

VN_PTZ_LIST_SETTER(DeviceModeOptions, deviceModeOptions_, deviceModeOptionsChanged)
VN_PTZ_LIST_SETTER(PrivacyTimeOptions, privacyTimeOptions_, privacyTimeOptionsChanged)
VN_PTZ_LIST_SETTER(MusicModeOptions, musicModeOptions_, musicModeOptionsChanged)
VN_PTZ_LIST_SETTER(DenoiseModeOptions, denoiseModeOptions_, denoiseModeOptionsChanged)
VN_PTZ_LIST_SETTER(AutoPowerOffTimeOptions, autoPowerOffTimeOptions_, autoPowerOffTimeOptionsChanged)
VN_PTZ_LIST_SETTER(BrightnessOptions, brightnessOptions_, brightnessOptionsChanged)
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

void PtzDeviceOptVM::setDeviceNameError(const QString& v)
{
    if (deviceNameError_ == v)
        return;
    deviceNameError_ = v;
    emit deviceNameErrorChanged(v);
}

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

void PtzDeviceOptVM::retranslateOptions()
{
    initDeviceModeOptions();
    initPrivacyTimeOptions();
    initMusicModeOptions();
    initDenoiseModeOptions();
    initAutoPowerOffTimeOptions();
    initBrightnessOptions();
    initSingleClickOptionsOfPower();
    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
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
    retargetGuard_.cancel();
    vizaExitPending_ = false;
    vizaSmoother_.reset();
    emit sigVizaTrackingResultInvalidated();

    const QString key = controlledDevice.first;
    const auto device = registry_->findVideoDeviceByKey(key);
    if (!device)
        return;
    const DeviceType type = device->deviceType();

    changeTrackMode(ObjectTrackMode(0), false);

    vizaGuideHiddenByConfig_ = peers_->objectTrackGuideHidden();
    emit deviceModeSelectedValueChanged();

    if (hasCapability(type, CAP_TRACK_EVERYTHING)) {
        peers_->sendGetObjectTrack(key);
        peers_->sendGetObjectTrackReport(key);
    }

    initPrivacyTimeOptionsForDravikDevices(type);
    initMusicModeOptionsForDevice(type);
    initDeviceModeOptionsForDevice(type);

    onDeviceMicInfoChanged(key, device->deviceMicInfo());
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
    vizaTargetIds_.remove(deviceKey);
    weakNetworkToastTimes_.remove(deviceKey);
    if (!isControlled(deviceKey))
        return;
    retargetGuard_.cancel();
    emit sigVizaTrackingResultInvalidated();
    changeTrackMode(ObjectTrackMode(0), false);
}

void PtzDeviceOptVM::onDeviceCtrlConfigChanged(const QString& deviceKey)
{
    if (!isControlled(deviceKey) || !registry_->findVideoDeviceByKey(deviceKey))
        return;
    emit deviceModeSelectedValueChanged();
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
