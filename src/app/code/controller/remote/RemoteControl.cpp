#include "RemoteControl.h"

#include "AvDeviceInfo.h"
#include "Debouncer.h"
#include "PeriodicCaller.h"
#include "RemoteServices.h"
#include "VideoDeviceInfo.h"
#include "VnModelManager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRestoreWindowMs = 3000;
constexpr int kDirectionRepeatMs = 200;
constexpr int kOtherRepeatMs = 100;

bool isPtzModel(DeviceType type)
{
    switch (static_cast<quint32>(type)) {
    case 0x00C0:
    case 0x00DD:
    case 0x0102:
    case 0x0116:
    case 0x0118:
    case 0x0126: return true;
    default: return false;
    }
}

bool isPicturePanModel(DeviceType type)
{
    switch (static_cast<quint32>(type)) {
    case 0x00C6:
    case 0x00C7:
    case 0x00C8: return true;
    default: return false;
    }
}

bool isConnected(const VideoDeviceInfo& d)
{
    return d.connectedSta() == CONNECTED_STA_CONNECTED;
}

const char* keyLabel(KeyType key)
{
    static const char* const labels[] = {"恢复",   "切换",   "水平翻转", "垂直翻转", "顺时针旋转", "向左",
                                         "向上",   "向右",   "向下",     "主页",     "隐私模式",   "静音",
                                         "录制",   "放大",   "缩小",     "亮度增加", "亮度减少",   "对焦",
                                         "设备一", "设备二", "设备三",   "设备四"};
    if (key >= 1 && key <= 22)
        return labels[key - 1];
    return "不支持的按键";
}

const char* kUnsupported = "不支持的按键";

}  // namespace

RemoteControl::RemoteControl(std::shared_ptr<RemoteServices> services, VnModelManager* models, vn::Clock clock)
    : services_(std::move(services)), models_(models)
{
    if (models) {
        connect(models, &VnModelManager::sigRemoteDevicesChanged, this, &RemoteControl::onRemoteDevicesChanged);
        // Receivers present at start were announced before anyone listened: tell the
        // listeners of the start-up once the event loop runs.
        if (models->getRemoteDeviceNum() > 0)
            QMetaObject::invokeMethod(this, "onRemoteDevicesChanged", Qt::QueuedConnection,
                                      Q_ARG(int, models->getRemoteDeviceNum()));
    }
    periodicCaller_ = new PeriodicCaller(this, clock);
    connect(periodicCaller_, &PeriodicCaller::actionTriggered, this, [this](KeyType key) {
        qInfo() << "periodicCaller_ slot";
        setOptForLongKey(key, true);
    });
    restoreThrottle_ = new Throttle(kRestoreWindowMs, true, false, this, clock);
    connect(restoreThrottle_, &Throttle::throttled, this, &RemoteControl::restore);
}

RemoteControl::~RemoteControl()
{
    periodicCaller_->stopAll();
    delete periodicCaller_;
    periodicCaller_ = nullptr;
}

void RemoteControl::disconnectRemote()
{
    if (models_)
        models_->clearRemoteDevices();
}

bool RemoteControl::anyConfiguredConnected() const
{
    const QList<VideoDeviceInfo> all = services_->allConfiguredDevices();
    return std::any_of(all.cbegin(), all.cend(), [](const VideoDeviceInfo& d) { return isConnected(d); });
}

std::shared_ptr<AvDeviceInfo> RemoteControl::findControlledAvDeviceInfo() const
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return nullptr;
    return services_->previewAvDeviceInfo(d->deviceIndex());
}

void RemoteControl::onRemoteEvent(quint16 vid, quint16 pid, QString sn, int key, int val)
{
    Q_UNUSED(vid)
    Q_UNUSED(pid)
    Q_UNUSED(sn)
    if (!anyConfiguredConnected()) {
        // A release still ends the repeats of its hold, so nothing keeps moving once a
        // camera comes back.
        if (val == 2)
            periodicCaller_->stopAll();
        return;
    }
    qInfo() << "onRemoteEvent key=" << key << ",val=" << val;
    qInfo() << "toClear periodicCaller_";
    periodicCaller_->stopAll();
    qInfo() << "clear periodicCaller_ done!";
    if (val == 1)
        setOptForShortKey(static_cast<KeyType>(key));
    if (val == 2)
        setOptForLongKey(static_cast<KeyType>(key), false);
}

void RemoteControl::onRemoteLongEvent(quint16 vid, quint16 pid, QString sn, int key)
{
    Q_UNUSED(vid)
    Q_UNUSED(pid)
    Q_UNUSED(sn)
    if (!anyConfiguredConnected())
        return;
    qInfo() << "onRemoteLongEvent" << key;
    periodicCaller_->stopAll();
    const int interval = key >= 6 && key <= 9 ? kDirectionRepeatMs : kOtherRepeatMs;
    periodicCaller_->startAction(static_cast<KeyType>(key), 0, interval);
}

void RemoteControl::onRemoteDevicesChanged(int size)
{
    // Without a receiver no release can come: end any repeat.
    if (size <= 0)
        periodicCaller_->stopAll();
    emit sigChangeRemoteBtnVisible(size > 0);
}

void RemoteControl::setOptForShortKey(const KeyType& key)
{
    using T = HotKeyUpdateUVCParamType;
    switch (key) {
    case 1: restoreThrottle_->trigger(); break;
    case 2: handleSwitchKey(); break;
    case 3: handleFlipKey(ReverseType::Horizontal); break;
    case 4: handleFlipKey(ReverseType::Vertical); break;
    case 5: handleRotateKey(); break;
    case 10: handleSteeringWheelReset(); break;
    case 11: handleSwitchSecret(); break;
    case 12: services_->changeMasterMute(!services_->masterMute()); break;
    case 13: services_->setRecording(!services_->recording()); break;
    case 14: handleZoomKey(T::Increase, false); break;
    case 15: handleZoomKey(T::Decrease, false); break;
    case 16: handleBrightnessKey(T::Increase, false); break;
    case 17: handleBrightnessKey(T::Decrease, false); break;
    case 18: handleFocusKey(); break;
    case 19:
    case 20:
    case 21:
    case 22: handleSetDevice(key - 18); break;
    default: qInfo() << "Pressdown Remote Key-------->" << kUnsupported; return;
    }
    qInfo() << "Pressdown Remote Key-------->" << keyLabel(key);
}

void RemoteControl::setOptForLongKey(const KeyType& key, const bool isLongOpt)
{
    using T = HotKeyUpdateUVCParamType;
    switch (key) {
    case 6: handleDirectionKey(Direct_YawPlus, isLongOpt); break;
    case 7: handleDirectionKey(Direct_PitchPlus, isLongOpt); break;
    case 8: handleDirectionKey(Direct_YawMinus, isLongOpt); break;
    case 9: handleDirectionKey(Direct_PitchMinus, isLongOpt); break;
    case 14:
        if (isLongOpt)
            handleZoomKey(T::Increase, true);
        break;
    case 15:
        if (isLongOpt)
            handleZoomKey(T::Decrease, true);
        break;
    case 16:
        if (isLongOpt)
            handleBrightnessKey(T::Increase, true);
        break;
    case 17:
        if (isLongOpt)
            handleBrightnessKey(T::Decrease, true);
        break;
    default: qInfo() << "Pressdown Remote Key-------->" << kUnsupported; return;
    }
    qInfo() << "Pressdown Remote Key-------->" << keyLabel(key);
}

void RemoteControl::restore()
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return;
    if (const std::shared_ptr<AvDeviceInfo> av = services_->previewAvDeviceInfo(d->deviceIndex())) {
        av->set_hFlip(false);
        av->set_vFlip(false);
        av->set_rotation(0);
        av->set_softZoom(1.0f);
    }
    services_->confirmFactoryReset(d->deviceKey());
}

void RemoteControl::handleSwitchKey()
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (d && !isConnected(*d))
        return;
    if (!d || !isPtzModel(d->deviceType())) {
        services_->showTips(QStringLiteral("NoPresetPosTips"));
        return;
    }
    const QList<PresetPosConfig> presets = d->getPresetPosList();
    if (presets.isEmpty()) {
        services_->showTips(QStringLiteral("AddPresetPosTips"));
        return;
    }
    const QString key = d->deviceKey();
    const auto stored = presetIndexMap_.constFind(key);
    const int next = (stored == presetIndexMap_.cend() ? 0 : stored.value() + 1) % static_cast<int>(presets.size());
    presetIndexMap_.insert(key, next);
    const QString presetKey = presets.at(next).presetPosKey;
    const DeviceType type = d->deviceType();
    if (services_->hasCapability(type, CAP_VIRTUAL_PTZ) && !services_->hasCapability(type, CAP_PRESET_POS))
        services_->applyVirtualPresetPos(key, presetKey);
    else
        services_->setMotorPos(key, presetKey);
    services_->announceAppliedPreset(key, presetKey);
}

void RemoteControl::handleFlipKey(const ReverseType& type)
{
    const std::shared_ptr<AvDeviceInfo> av = findControlledAvDeviceInfo();
    if (!av)
        return;
    if (type == ReverseType::Horizontal)
        av->set_hFlip(!av->hFlip());
    else if (type == ReverseType::Vertical)
        av->set_vFlip(!av->vFlip());
}

void RemoteControl::handleRotateKey()
{
    if (const std::shared_ptr<AvDeviceInfo> av = findControlledAvDeviceInfo())
        av->set_rotation((av->rotation() + 90) % 360);
}

void RemoteControl::handleSteeringWheelReset()
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (d && !isConnected(*d))
        return;
    if (d && isPtzModel(d->deviceType()))
        services_->sendSetMotorDefaultPos(d->deviceKey());
    else
        services_->showTips(QStringLiteral("NoPlatformTips"));
}

void RemoteControl::handleSwitchSecret()
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return;
    if (isPtzModel(d->deviceType())) {
        const std::optional<DeviceCtrlConfig> ctrl = d->deviceCtrlConfig();
        const DeviceMode current = ctrl && ctrl->deviceMode ? *ctrl->deviceMode : DeviceMode::Manual;
        if (current == DeviceMode::Privacy) {
            services_->sendSetDeviceMode(d->deviceKey(), lastDeviceModeMap_.value(d->deviceKey(), DeviceMode::Manual));
        } else {
            lastDeviceModeMap_.insert(d->deviceKey(), current);
            services_->sendSetDeviceMode(d->deviceKey(), DeviceMode::Privacy);
        }
        return;
    }
    if (const std::shared_ptr<AvDeviceInfo> av = services_->previewAvDeviceInfo(d->deviceIndex()))
        av->set_userVisible(!av->userVisible());
}

void RemoteControl::handleFocusKey()
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return;
    const auto params = d->uvcParams();
    const auto focus = params.constFind(FilterParamKey::Focus);
    if (focus == params.constEnd())
        return;
    services_->changeUvcParam(d->deviceKey(), FilterParamKey::Focus, focus->getVal(), !focus->getIsAuto());
}

void RemoteControl::handleSetDevice(const DeviceOrder& order)
{
    QList<VideoDeviceInfo> connected;
    for (const VideoDeviceInfo& d : services_->devicesInDisplayOrder())
        if (isConnected(d))
            connected.append(d);
    if (order < 1 || order > connected.size())
        return;
    const VideoDeviceInfo& d = connected.at(order - 1);
    services_->setControlledDevice(d.deviceKey(), d.deviceIndex());
}

void RemoteControl::handleZoomKey(const HotKeyUpdateUVCParamType& type, bool isLongOpt)
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return;
    const bool in = type == HotKeyUpdateUVCParamType::Increase;
    const auto params = d->uvcParams();
    const auto zoom = params.constFind(FilterParamKey::Zoom);
    if (zoom != params.constEnd() && services_->previewDeviceZoomUsable(d->deviceIndex())) {
        const qint64 step = zoom->getParam().step >= 1 ? zoom->getParam().step : 1;
        const qint64 v = zoom->getVal();
        const qint64 next =
            std::clamp(in ? v + step : v - step, zoom->getMin(), std::max(zoom->getMin(), zoom->getMax()));
        if (next != v) {
            services_->changeUvcParam(d->deviceKey(), FilterParamKey::Zoom, next, false);
            return;
        }
    }
    const std::shared_ptr<AvDeviceInfo> av = services_->previewAvDeviceInfo(d->deviceIndex());
    if (!av)
        return;
    const float s = av->softZoom();
    const float step = isLongOpt ? 0.1f : 0.2f;
    float t = std::round((in ? s + step : s - step) * 1000.0f) / 1000.0f;
    t = std::clamp(t, 1.0f, 4.0f);
    if (std::fabs(t - s) > 0.0001f) {
        qInfo() << "remote soft zoom" << s << "->" << t;
        av->set_softZoom(t);
    }
}

void RemoteControl::handleBrightnessKey(const HotKeyUpdateUVCParamType& type, bool isLongOpt)
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return;
    const auto params = d->uvcParams();
    const auto b = params.constFind(FilterParamKey::Brightness);
    if (b == params.constEnd())
        return;
    const qint64 step = isLongOpt ? 1 : 2;
    const qint64 v = b->getVal();
    const qint64 next = std::clamp(type == HotKeyUpdateUVCParamType::Increase ? v + step : v - step, b->getMin(),
                                   std::max(b->getMin(), b->getMax()));
    services_->changeUvcParam(d->deviceKey(), FilterParamKey::Brightness, next, false);
}

void RemoteControl::handleDirectionKey(CloudPlatformDirect direction, bool isLongOpt)
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (d && !isConnected(*d))
        return;
    if (d && isPtzModel(d->deviceType())) {
        services_->updateRelativePos(d->deviceKey(), applyPlacementMapping(direction, *d), isLongOpt ? 6.0f : 1.0f);
        return;
    }
    if (d && isPicturePanModel(d->deviceType())) {
        qInfo() << "remote moves the picture of" << d->deviceKey() << "direction" << int(direction);
        emit sigMoveVideo(direction, 0);
        return;
    }
    services_->showTips(QStringLiteral("NoPlatformTips"));
}

CloudPlatformDirect RemoteControl::applyPlacementMapping(CloudPlatformDirect direction, const VideoDeviceInfo& device)
{
    const std::optional<DeviceCtrlConfig> ctrl = device.deviceCtrlConfig();
    if (!ctrl)
        return direction;
    int d = direction;
    if (ctrl->isReversePTZ) {
        if (d == Direct_YawPlus)
            d = Direct_YawMinus;
        else if (d == Direct_YawMinus)
            d = Direct_YawPlus;
    }
    if (d >= 0 && d <= 3) {
        switch (ctrl->devicePlacementOrientation) {
        case 1: d = 3 - d; break;
        case 2: d = d ^ 1; break;
        case 3: {
            static constexpr int leftSide[] = {2, 3, 0, 1};
            d = leftSide[d];
            break;
        }
        default: break;
        }
    }
    return static_cast<CloudPlatformDirect>(d);
}
