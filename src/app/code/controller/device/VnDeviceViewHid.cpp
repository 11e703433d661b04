// HID set-up of a camera, the HID queries, locks, focus and meter ways, flips and the
// HID update queue of the device view.
#include "VnDeviceViewHid.h"

#include "HIDOldCmdHelper.h"
#include "ImageSourceLoader.h"
#include "UsbHidCtrl.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewRestore.h"
#include "VnHidCmdHelper.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThreadPool>

namespace {

constexpr quint8 kHidTimeout = 50;
constexpr quint16 kGimbalCameraPid = 0x00C0;

// The focus-mode byte that goes with a focus way; None sends nothing.
FocusMode focusModeOf(FocusWay way)
{
    switch (way) {
    case FocusWay::Face: return FocusMode::Face;
    case FocusWay::Custom: return FocusMode::Custom;
    default: return FocusMode::Center;
    }
}

const char* boolText(bool v)
{
    return v ? "true" : "false";
}

// The legacy get to an old-protocol device, the V2 one to any other.
int sendGet(const std::shared_ptr<UsbHidCtrl>& ctrl, bool old, const VnHidCmdV2Head& oldHead,
            int (*v2)(UsbHidCtrl*, bool, HidCmdCallback, quint8))
{
    return old ? HIDOldCmdHelper::hidDefaultSend(ctrl.get(), HIDOldCmdHelper::HIDCMDTYPE(oldHead))
               : v2(ctrl.get(), false, {}, kHidTimeout);
}

}  // namespace

bool VnDeviceViewHid::isOldProtocol(const std::shared_ptr<UsbHidCtrl>& ctrl) const
{
    return ImageSourceLoader::checkIsOldHIDProtocol(toDeviceType(ctrl->getPid()));
}

VnDeviceViewHid::VnDeviceViewHid(VnDeviceViewContext& view, VnDeviceViewTasks& tasks, VnDeviceViewRestore& restore)
    : VnDeviceViewConcern(view), tasks_(tasks), restore_(restore)
{}

VnDeviceViewHid::~VnDeviceViewHid()
{
    dropDebouncer(reverseDebouncer_);
}

void VnDeviceViewHid::initDebouncer()
{
    reverseDebouncer_ = new Debouncer(200, &view_.front, view_.clock);
}

void VnDeviceViewHid::waitForTasks()
{
    if (hidTaskPool_)
        hidTaskPool_->waitForDone();
}

// ---- channels and set-up ----

std::shared_ptr<UsbHidCtrl> VnDeviceViewHid::getHidCtrlByDeviceIndex(quint32 deviceIndex)
{
    if (deviceIndex == 0)
        deviceIndex = view_.controlledDeviceIndex;
    QMutexLocker lock(&hidCtrlCacheMutex_);
    return hidCtrlCache_.value(deviceIndex);
}

void VnDeviceViewHid::forgetChannels()
{
    QMutexLocker lock(&hidCtrlCacheMutex_);
    hidCtrlCache_.clear();
}

void VnDeviceViewHid::setHidControl(quint32 deviceIndex)
{
    VnUsbDevice device;
    if (view_.services->getDeviceByIndex(view_.front.getFnDeviceIndexParam(deviceIndex), device) != 0)
        return;
    hidContrl_ = view_.services->getUsbHidCtrl(device);
}

void VnDeviceViewHid::initHidConfig(const QString& deviceKey, quint32 deviceIndex)
{
    VnUsbDevice device;
    if (view_.services->getDeviceByIndex(deviceIndex, device) != 0)
        return;
    const std::shared_ptr<UsbHidCtrl> ctrl = view_.services->getUsbHidCtrl(device);
    const quint32 controlled = view_.front.getControlledDeviceIndex();
    if (controlled != 0 && controlled == deviceIndex)
        hidContrl_ = ctrl;
    if (!ctrl) {
        qDebug() << "hidContrl_ is null, cannot connect signals.";
        return;
    }
    {
        // A re-plugged camera comes with a new channel: the old one is dead.
        QMutexLocker lock(&hidCtrlCacheMutex_);
        hidCtrlCache_.insert(deviceIndex, ctrl);
    }
    if (view_.front.isSceneMode())
        loadHidConfig(deviceKey, deviceIndex);
    else
        loadHidConfigByDevice(deviceIndex);
}

void VnDeviceViewHid::loadHidConfig(const QString& deviceKey, quint32 deviceIndex)
{
    // Scenes live on the controller's thread, where the set-up runs.
    if (!view_.front.isSceneMode() || !view_.scenesMap.contains(view_.activeSceneOrder))
        return;
    const VnDeviceViewConfig saved = view_.scenesMap.value(view_.activeSceneOrder).devicesMap.value(deviceKey);
    if (!saved.hidConfig) {
        loadHidConfigByDevice(deviceIndex);
        return;
    }
    const VnHidConfig& hid = *saved.hidConfig;
    qDebug() << "设置从文件读出的配置" << boolText(hid.getIsHorizontalFliped()) << boolText(hid.getIsVerticalFliped());
    setToogleFocusWay(hid.getFocusWay(), hid.getFocusWaySquareInfo(), deviceIndex);
    tasks_.withHidQueue([&hid](VnDeviceViewTasks::HidSyncQueue& queue) {
        queue.clear();
        queue.append({1, quint8(hid.getIsHorizontalFliped() ? 1 : 0)});
        queue.append({2, quint8(hid.getIsVerticalFliped() ? 1 : 0)});
    });
    setToogleMusicMode(hid.getMusicModeForUI() != MusicMode{0} ? hid.getMusicModeForUI() : hid.getMusicMode(),
                       deviceIndex);
}

void VnDeviceViewHid::setUpHidOrPend(const QString& deviceKey, quint32 deviceIndex)
{
    if (view_.services->isHidReady(deviceKey)) {
        initHidConfig(deviceKey, deviceIndex);
        return;
    }
    pendingHidSetups_.insert(deviceKey, {deviceIndex, view_.front.getDevicesMapKeyByDeviceIndex(deviceIndex)});
    view_.services->initHidConfig(deviceKey);
}

void VnDeviceViewHid::onHidReady(const QString& deviceKey)
{
    auto setUp = pendingHidSetups_.find(deviceKey);
    if (setUp != pendingHidSetups_.end()) {
        const quint32 index = setUp->first;
        pendingHidSetups_.erase(setUp);
        QMetaObject::invokeMethod(
            &view_.front, [this, deviceKey, index] { initHidConfig(deviceKey, index); }, Qt::QueuedConnection);
    }
    if (pendingHidLoads_.remove(deviceKey))
        QMetaObject::invokeMethod(&view_.front, &VnDeviceViewController::loadHidConfigByDevicesMap,
                                  Qt::QueuedConnection);
}

void VnDeviceViewHid::loadHidConfigByDevicesMap()
{
    qDebug() << "loadHidConfigByDevicesMap";
    hidContrl_ = getHidCtrlByDeviceIndex(view_.controlledDeviceIndex);
    const VnDeviceViewConfig* found = view_.recordOf(view_.controlledDeviceIndex);
    if (!hidContrl_ || !found)
        return;
    const VnDeviceViewConfig record = *found;
    if (!view_.services->isHidReady(record.deviceKey)) {
        pendingHidLoads_.insert(record.deviceKey);
        view_.services->initHidConfig(record.deviceKey);
        return;
    }
    if (!record.hidConfig)
        return;
    const VnHidConfig& hid = *record.hidConfig;
    if (hid.getFocusWay() != FocusWay::None)
        view_.tell(&VnDeviceViewController::sigToogleFocusWay, hid.getFocusWay(), hid.getFocusWaySquareInfo());
    if (!ImageSourceLoader::checkIsOldHIDProtocol(toDeviceType(quint32(record.deviceType)))) {
        view_.tell(&VnDeviceViewController::sigGetReverseSta, ReverseType(1), hid.getIsHorizontalFliped());
        view_.tell(&VnDeviceViewController::sigGetReverseSta, ReverseType(2), hid.getIsVerticalFliped());
    }
    view_.tell(&VnDeviceViewController::sigGetReverseSta, ReverseType(4), hid.getIsAutoFliped());
    view_.tell(&VnDeviceViewController::sigGetLockSta, FilterParamKey::WhiteBalance, hid.getIsWbLocked());
    view_.tell(&VnDeviceViewController::sigGetLockSta, FilterParamKey::EV, hid.getIsEvLocked());
    view_.tell(&VnDeviceViewController::sigGetLockSta, FilterParamKey::Focus, hid.getIsFocusLocked());
    if (hid.getMusicMode() != MusicMode{0})
        view_.tell(&VnDeviceViewController::sigToogleMusicMode, hid.getMusicMode(), hid.getMusicModeForUI());
}

void VnDeviceViewHid::loadHidConfigByDevice(quint32 deviceIndex)
{
    getDeviceFocusWay(deviceIndex);
    getDeviceReverseSta(ReverseType::Horizontal, deviceIndex);
    getDeviceReverseSta(ReverseType::Vertical, deviceIndex);
    getDeviceFocusLockSta(deviceIndex);
    getMusicMode(deviceIndex);
    getDeviceWbLockSta(deviceIndex);
    getDeviceEvLockSta(deviceIndex);
    const std::shared_ptr<UsbHidCtrl> ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    VnHidCmdHelper::hidCmdSendGetLightRgbColor(ctrl.get(), 0, false, {}, kHidTimeout);
    if (ctrl->getPid() != kGimbalCameraPid)
        return;
    const quint32 controlled = view_.front.getControlledDeviceIndex();
    getPresetPosModeForPosIndex(1, controlled);
    getDeviceMode(deviceIndex);
    getPrivacyTime(deviceIndex);
    getPresetPosModeForPosIndex(2, controlled);
    getGestureRecogSta(deviceIndex);
    getPresetPosModeForPosIndex(3, controlled);
    view_.front.getDefaultPosMode(controlled);
}

// ---- queries ----

void VnDeviceViewHid::getDeviceFocusWay(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetFocusMode(ctrl.get(), false, {}, kHidTimeout);
}

void VnDeviceViewHid::getDeviceReverseSta(const ReverseType& type, quint32 deviceIndex)
{
    qDebug() << "to getDeviceReverseSta";
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    const DeviceType pid = toDeviceType(ctrl->getPid());
    if (ImageSourceLoader::checkFlipIsUVCControl(pid) || !ImageSourceLoader::checkIsOldHIDProtocol(pid))
        VnHidCmdHelper::hidCmdSendGetReverseSta(ctrl.get(), type, false, {}, kHidTimeout);
    else
        HIDOldCmdHelper::hidDefaultSend(ctrl.get(),
                                        HIDOldCmdHelper::HIDCMDTYPE(type == ReverseType::Horizontal
                                                                        ? HIDOldCmdHelper::CMD_GET_HORIZONTAL_STA_OLD
                                                                        : HIDOldCmdHelper::CMD_GET_VERTICAL_STA_OLD));
}

void VnDeviceViewHid::getDeviceWbLockSta(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        sendGet(ctrl, isOldProtocol(ctrl), HIDOldCmdHelper::CMD_GET_WB_LOCK_STA_OLD,
                &VnHidCmdHelper::hidCmdSendGetWbLockSta);
}

void VnDeviceViewHid::getDeviceEvLockSta(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        sendGet(ctrl, isOldProtocol(ctrl), HIDOldCmdHelper::CMD_GET_EV_LOCK_STA_OLD,
                &VnHidCmdHelper::hidCmdSendGetEvLockSta);
}

void VnDeviceViewHid::getDeviceFocusLockSta(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        sendGet(ctrl, isOldProtocol(ctrl), HIDOldCmdHelper::CMD_GET_FOCUS_LOCK_STA_OLD,
                &VnHidCmdHelper::hidCmdSendGetFocusLockSta);
}

void VnDeviceViewHid::getMusicMode(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetMusicMode(ctrl.get(), false, {}, kHidTimeout);
}

void VnDeviceViewHid::getDeviceMeterMode(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetMeterMode(ctrl.get(), false, {}, kHidTimeout);
}

void VnDeviceViewHid::getDenoiseSta(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex)) {
        qDebug() << "获取降噪状态";
        VnHidCmdHelper::hidCmdSendGetDenoiseSta(ctrl.get(), false, {}, kHidTimeout);
    }
}

void VnDeviceViewHid::getPresetPosMode(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        for (quint8 slot = 1; slot <= 3; ++slot)
            VnHidCmdHelper::hidCmdSendGetMotorPresetPosMode(ctrl.get(), slot, false, {}, kHidTimeout);
}

void VnDeviceViewHid::getPresetPosModeForPosIndex(quint32 slot, quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetMotorPresetPosMode(ctrl.get(), quint8(slot), false, {}, kHidTimeout);
}

void VnDeviceViewHid::getDeviceMode(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetDeviceMode(ctrl.get(), false, {}, kHidTimeout);
}

void VnDeviceViewHid::getPrivacyTime(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetPrivacyTriggerTime(ctrl.get(), false, {}, kHidTimeout);
}

void VnDeviceViewHid::getGestureRecogSta(quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendGetGestureRecogSta(ctrl.get(), GestureType(2), false, {}, kHidTimeout);
}

// ---- locks, ways, privacy, denoise, audio mode ----

void VnDeviceViewHid::setWbLockSta(bool on, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    const int rc = isOldProtocol(ctrl)
                       ? HIDOldCmdHelper::hidSetSendSwitch(
                             ctrl.get(), HIDOldCmdHelper::HIDCMDTYPE(HIDOldCmdHelper::CMD_SET_WB_LOCK_STA_OLD), on)
                       : VnHidCmdHelper::hidCmdSendSetWbLockSta(ctrl.get(), on ? 1 : 0, false, {}, kHidTimeout);
    if (rc != -1)
        qDebug() << "setWbLockSta" << boolText(on);
}

void VnDeviceViewHid::setEvLockSta(bool on, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    const int rc = isOldProtocol(ctrl)
                       ? HIDOldCmdHelper::hidSetSendSwitch(
                             ctrl.get(), HIDOldCmdHelper::HIDCMDTYPE(HIDOldCmdHelper::CMD_SET_EV_LOCK_STA_OLD), on)
                       : VnHidCmdHelper::hidCmdSendSetEvLockSta(ctrl.get(), on ? 1 : 0, 0, false, {}, kHidTimeout);
    if (rc != -1)
        qDebug() << "setEvLockSta" << boolText(on);
}

void VnDeviceViewHid::setFocusLockSta(bool on, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    if (isOldProtocol(ctrl))
        HIDOldCmdHelper::hidSetSendSwitch(ctrl.get(),
                                          HIDOldCmdHelper::HIDCMDTYPE(HIDOldCmdHelper::CMD_SET_FOCUS_LOCK_STA_OLD), on);
    else
        VnHidCmdHelper::hidCmdSendSetFocusLockSta(ctrl.get(), on ? 1 : 0, false, {}, kHidTimeout);
}

void VnDeviceViewHid::setLockSta(const FilterParamKey& key, bool on, quint32 deviceIndex)
{
    if (deviceIndex == 0)
        deviceIndex = view_.controlledDeviceIndex;
    if (!view_.recordOf(deviceIndex))
        return;
    if (key == FilterParamKey::EV)
        setEvLockSta(on, deviceIndex);
    else if (key == FilterParamKey::WhiteBalance)
        setWbLockSta(on, deviceIndex);
    else if (key == FilterParamKey::Focus)
        setFocusLockSta(on, deviceIndex);
}

void VnDeviceViewHid::setToogleMeterMode(FocusWay way, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl || way == FocusWay::None)
        return;
    VnHidCmdHelper::hidCmdSendSetMeterMode(ctrl.get(), focusModeOf(way), SquareInfo{}, false, {}, kHidTimeout);
    syncUpdateHid(13, deviceIndex);
}

void VnDeviceViewHid::setToogleFocusWayForDravik(FocusWay way, const SquareInfo& area, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl || way == FocusWay::None)
        return;
    const int rc = VnHidCmdHelper::hidCmdSendSetFocusMode(ctrl.get(), focusModeOf(way), area, false, {}, kHidTimeout);
    qDebug() << "setToogleFocusWayForDravik isSuccessful" << rc;
}

void VnDeviceViewHid::setToogleFocusWay(FocusWay way, const SquareInfo& area, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl || way == FocusWay::None)
        return;
    const int rc = VnHidCmdHelper::hidCmdSendSetFocusMode(ctrl.get(), focusModeOf(way), area, false, {}, kHidTimeout);
    qDebug() << "setToogleFocusWay isSuccessful" << rc;
    if (rc != -1) {
        setToogleMeterMode(way, deviceIndex);
        qDebug() << "设置对焦方式，已发送setToogleFocusWay";
    }
}

void VnDeviceViewHid::setPrivacyTime(quint32 time, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    qDebug() << "设置隐私时间";
    VnHidCmdHelper::hidCmdSendSetPrivacyTriggerTime(ctrl.get(), time, false, {}, kHidTimeout);
}

void VnDeviceViewHid::setDenoiseSta(bool on, quint32 deviceIndex)
{
    if (const auto ctrl = hidCtrlOf(deviceIndex))
        VnHidCmdHelper::hidCmdSendSetDenoiseSta(ctrl.get(), on ? 1 : 0, false, {}, kHidTimeout);
}

void VnDeviceViewHid::setToogleMusicMode(const MusicMode& mode, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl || mode == MusicMode{0})
        return;
    const MusicMode value = mode;
    tasks_.postToGui(
        [this, deviceIndex, value] { view_.tell(&VnDeviceViewController::sigSetMusicModeForUI, deviceIndex, value); });
    if (VnHidCmdHelper::hidCmdSendSetMusicMode(ctrl.get(), value, false, {}, kHidTimeout) != -1)
        qDebug() << "已发送setToogleMusicMode";
}

void VnDeviceViewHid::setMusicModeForUI(quint32 deviceIndex, const MusicMode& mode)
{
    VnDeviceViewConfig* record = view_.recordOf(view_.front.getFnDeviceIndexParam(deviceIndex));
    if (!record)
        return;
    VnHidConfig& hid = view_.front.getHidConfigImpl(deviceIndex);
    hid.setMusicModeForUI(mode);
}

FocusWay VnDeviceViewHid::getToogleFocusWay()
{
    const VnDeviceViewConfig record = view_.front.getDeviceByDeviceIndex(view_.controlledDeviceIndex);
    return record.hidConfig ? record.hidConfig->getFocusWay() : FocusWay::None;
}

// ---- flips ----

void VnDeviceViewHid::onToggleReverseSta(const ReverseType& type)
{
    if (type == ReverseType::Horizontal) {
        const bool value = !view_.front.getIsHorizontalFlip();
        view_.front.setIsHorizontalFlip(value);
        view_.tell(&VnDeviceViewController::sigHorizontalFlipToggled, value);
    } else if (type == ReverseType::Vertical) {
        const bool value = !view_.front.getIsVerticalFlip();
        view_.front.setIsVerticalFlip(value);
        view_.tell(&VnDeviceViewController::sigVerticalFlipToggled, value);
    }
}

void VnDeviceViewHid::setToogleReverseSta(const ReverseType& type, bool on, quint32 deviceIndex)
{
    if (view_.front.getIsHorizontalFlip()) {
        view_.tell(&VnDeviceViewController::sigHorizontalFlipToggled, false);
        view_.front.setIsHorizontalFlip(false);
    }
    if (view_.front.getIsVerticalFlip()) {
        view_.tell(&VnDeviceViewController::sigVerticalFlipToggled, false);
        view_.front.setIsVerticalFlip(false);
    }
    if (!reverseDebouncer_)
        return;
    const ReverseType t = type;
    reverseDebouncer_->emitSignal([this, t, on, deviceIndex] {
        tasks_.withHidQueue([&](VnDeviceViewTasks::HidSyncQueue& queue) {
            const VnDeviceViewConfig record = view_.front.getDeviceByDeviceIndex(deviceIndex);
            if (ImageSourceLoader::checkFlipIsUVCControl(toDeviceType(quint32(record.deviceType)))) {
                onSetToogleReverseSta(t, on, deviceIndex);
                return;
            }
            if (t != ReverseType::Horizontal && t != ReverseType::Vertical)
                return;
            bool queued = false;
            for (auto& entry : queue)
                if (entry.first == int(t)) {
                    entry.second = on ? 1 : 0;
                    queued = true;
                    break;
                }
            if (!queued)
                queue.append({int(t), quint8(on ? 1 : 0)});
            onSetToogleReverseSta(t, on, deviceIndex);
        });
    });
}

void VnDeviceViewHid::onSetToogleReverseSta(const ReverseType& type, bool on, quint32 deviceIndex)
{
    const auto ctrl = hidCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    if (ImageSourceLoader::checkFlipIsUVCControl(toDeviceType(ctrl->getPid()))) {
        // These cameras flip through their UVC roll control, not through HID.
        if (restore_.setFlipByUvcRoll(type, on, deviceIndex))
            view_.tell(&VnDeviceViewController::sigGetReverseSta, type, on);
        return;
    }
    qDebug() << "setToogleReverseSta" << int(type) << on;
    VnHidCmdHelper::hidCmdSendSetReverseSta(ctrl.get(), type, on ? 1 : 0, false, {}, kHidTimeout);
}

// ---- update queue ----

VnDeviceViewTasks::HidSyncQueue VnDeviceViewHid::getHidSyncQueue()
{
    return tasks_.withHidQueue([](const VnDeviceViewTasks::HidSyncQueue& queue) { return queue; });
}

void VnDeviceViewHid::setHidSyncQueue(const VnDeviceViewTasks::HidSyncQueue& queue)
{
    tasks_.withHidQueue([&queue](VnDeviceViewTasks::HidSyncQueue& held) { held = queue; });
}

void VnDeviceViewHid::syncUpdateHid(int type, quint32 deviceIndex)
{
    tasks_.withHidQueue([&](VnDeviceViewTasks::HidSyncQueue& queue) { syncUpdateHidLocked(queue, type, deviceIndex); });
}

void VnDeviceViewHid::syncUpdateHidLocked(VnDeviceViewTasks::HidSyncQueue& queue, int type, quint32 deviceIndex)
{
    if (queue.isEmpty())
        return;
    auto removeAll = [&queue](int t) { queue.removeIf([t](const std::pair<int, quint8>& e) { return e.first == t; }); };
    auto find = [&queue](int t) -> int {
        for (int i = 0; i < queue.size(); ++i)
            if (queue[i].first == t)
                return i;
        return -1;
    };
    auto complete = [this] { tasks_.postResetComplete(VnDeviceViewController::ResetAssistant); };
    int at = -1;
    switch (type) {
    case 0:
        qDebug() << "获取音频模式后准备同步更新水平翻转";
        if ((at = find(1)) >= 0) {
            qDebug() << "获取音频模式后同步更新水平翻转";
            onSetToogleReverseSta(ReverseType::Horizontal, queue[at].second != 0, deviceIndex);
        }
        break;
    case 1:
        removeAll(1);
        qDebug() << "获取水平翻转后同步更新垂直翻转";
        if ((at = find(2)) >= 0)
            onSetToogleReverseSta(ReverseType::Vertical, queue[at].second != 0, deviceIndex);
        break;
    case 2: removeAll(2); break;
    case 3:
    case 4:
    case 5:
        removeAll(type);
        if (find(type + 1) >= 0) {
            const quint8 slot = quint8(type - 2);
            view_.front.onSetPresetPosMode(DefaultPosMode::None, slot, deviceIndex);
            lastPresetPosIndex_ = slot;
        } else if (type == 3) {
            complete();
        }
        break;
    case 6:
        removeAll(6);
        if (find(0) >= 0)
            setToogleMusicMode(MusicMode::Live, deviceIndex);
        break;
    case 7:
        removeAll(7);
        if ((at = find(9)) >= 0)
            view_.front.onSetGestureRecogSta(GestureType(2), queue[at].second, 0);
        break;
    case 9:
        removeAll(9);
        if (find(15) >= 0)
            onSetToogleReverseSta(ReverseType::ReversePtz, false, deviceIndex);
        break;
    case 11:
        removeAll(11);
        if (find(13) >= 0)
            setToogleMeterMode(getToogleFocusWay(), deviceIndex);
        break;
    case 13:
        removeAll(13);
        setLockSta(FilterParamKey::Focus, false, deviceIndex);
        break;
    case 14:
        removeAll(14);
        removeAll(0);
        if (find(16) >= 0)
            view_.front.onSetActiveDeviceMode(DeviceMode{0}, deviceIndex);
        break;
    case 15:
        removeAll(15);
        if (find(11) >= 0)
            setToogleFocusWayForDravik(FocusWay::Center, SquareInfo{}, deviceIndex);
        else
            complete();
        break;
    case 16:
        removeAll(16);
        if (find(3) >= 0)
            view_.front.onSetDefaultPosMode(DefaultPosMode::None, deviceIndex);
        else
            complete();
        break;
    case 17: {
        removeAll(17);
        at = find(16);
        if (at >= 0)
            view_.front.onSetActiveDeviceMode(DeviceMode{0}, deviceIndex);
        removeAll(16);
        if (at < 0 || at >= queue.size())
            complete();
        break;
    }
    default: break;
    }
}

// ---- read-only and gesture sequence ----

std::optional<VnHidConfig> VnDeviceViewHid::hidRecordOf(quint32 deviceIndex) const
{
    const VnDeviceViewConfig record = view_.front.getDeviceByDeviceIndex(deviceIndex);
    if (!view_.recordOf(deviceIndex == 0 ? view_.controlledDeviceIndex : deviceIndex))
        return std::nullopt;
    return record.hidConfig;
}

std::optional<FocusWay> VnDeviceViewHid::getFocusWay(quint32 deviceIndex) const
{
    const auto hid = hidRecordOf(deviceIndex);
    return hid ? std::optional<FocusWay>(hid->getFocusWay()) : std::nullopt;
}

std::optional<bool> VnDeviceViewHid::getFlipSta(const ReverseType& type, quint32 deviceIndex) const
{
    const auto hid = hidRecordOf(deviceIndex);
    if (!hid)
        return std::nullopt;
    if (type == ReverseType::Horizontal)
        return hid->getIsHorizontalFliped();
    if (type == ReverseType::Vertical)
        return hid->getIsVerticalFliped();
    return std::nullopt;
}

std::optional<std::pair<bool, bool>> VnDeviceViewHid::getFlipSta(quint32 deviceIndex) const
{
    const auto hid = hidRecordOf(deviceIndex);
    if (!hid)
        return std::nullopt;
    return std::make_pair(hid->getIsHorizontalFliped(), hid->getIsVerticalFliped());
}

void VnDeviceViewHid::setAllGestureRecogSta(bool on, quint32 deviceIndex)
{
    if (deviceIndex == 0)
        deviceIndex = view_.controlledDeviceIndex;
    if (!hidTaskPool_) {
        hidTaskPool_ = std::make_unique<QThreadPool>();
        hidTaskPool_->setMaxThreadCount(1);
    }
    hidTaskPool_->start([this, on, deviceIndex] {
        tasks_.withHidQueue([&](VnDeviceViewTasks::HidSyncQueue& queue) {
            queue.clear();
            const quint8 v = on ? 1 : 0;
            queue << std::pair<int, quint8>{8, v} << std::pair<int, quint8>{9, v} << std::pair<int, quint8>{10, v};
            view_.front.onSetGestureRecogSta(GestureType(1), v, deviceIndex);
        });
    });
}
