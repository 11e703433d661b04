// Resets of a camera (controls, effect, assistant, all), the remote's resets and the
// software scale steps.
#include "ImageSourceLoader.h"
#include "UsbHidCtrl.h"
#include "UsbUvcCtrl.h"
#include "VnDeviceViewController.h"
#include "VnHidCmdHelper.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 kGimbalPid = 0x00C0;
constexpr quint8 kResetHidTimeout = 50;

bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

}  // namespace

bool VnDeviceViewController::isGimbalHid(quint32 deviceIndex)
{
    const auto ctrl = getHidCtrlByDeviceIndex(deviceIndex);
    return ctrl && ctrl->getPid() == kGimbalPid;
}

void VnDeviceViewController::onResetTabs(quint32 deviceIndex)
{
    if (!view_.recordOf(getFnDeviceIndexParam(deviceIndex)))
        return;
    updateFilterParam(FilterParamKey::PowerLineFrequency, 1, false, false, false, deviceIndex);
    if (!isGimbalHid(deviceIndex))
        restoreDefaultControl(deviceIndex);
    restoreDefaultFocus(deviceIndex, false);
    restoreDefaultFilter(deviceIndex);
    // Announced once the queued steps before it have run.
    tasks_.enqueueUvcTask([this] { tasks_.postResetComplete(ResetAll); });
}

qint64 VnDeviceViewController::convertBlContrastByChecked(bool on) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return 0;
    const auto it = record->uvcParamsMap.constFind(FilterParamKey::BacklightContrast);
    if (it == record->uvcParamsMap.constEnd())
        return 0;
    return on ? it->getMax() : it->getMin();
}

void VnDeviceViewController::restoreDefaultControl(quint32 deviceIndex)
{
    deviceIndex = getFnDeviceIndexParam(deviceIndex);
    updateFilterParam(FilterParamKey::BacklightContrast, convertBlContrastByChecked(false), false, false, false,
                      deviceIndex);
    resetDefaultZoom(deviceIndex);
    tasks_.enqueueUvcTask([this, deviceIndex] {
        setToogleMusicMode(MusicMode(2), deviceIndex);
        tasks_.postResetComplete(ResetControl);
    });
}

void VnDeviceViewController::resetDefaultZoom(quint32 deviceIndex)
{
    deviceIndex = getFnDeviceIndexParam(deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    const FilterParam zoom = record
                                 ? record->uvcParamsMap.value(FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom))
                                 : FilterParam(FilterParamKey::Zoom);
    const UVCParameter p = zoom.getParam();
    if (p.val != p.min || getUVCParamIsAuto(FilterParamKey::Zoom, p.flags, {}))
        updateFilterParam(FilterParamKey::Zoom, p.min, false, false, false, deviceIndex);
}

void VnDeviceViewController::restoreDefaultFocus(quint32 deviceIndex, bool syncAll)
{
    deviceIndex = getFnDeviceIndexParam(deviceIndex);
    const QMap<FilterParamKey, FilterParam> map = getUVCParamsMap(deviceIndex);
    updateFilterParam(FilterParamKey::Focus, map.value(FilterParamKey::Focus).getVal(), true, false, false,
                      deviceIndex);
    updateFilterParam(FilterParamKey::Zoom, map.value(FilterParamKey::Zoom).getMin(), false, false, false, deviceIndex);
    const bool gimbal = isGimbalHid(deviceIndex);
    const bool tracking = gimbal && quint8(getHidConfigImpl(deviceIndex).getDeviceMode()) == 1;
    const bool known = view_.recordOf(deviceIndex) != nullptr;
    tasks_.enqueueUvcTask([this, deviceIndex, syncAll, gimbal, tracking, known] {
        if (gimbal) {
            tasks_.withHidQueue([&](VnDeviceViewTasks::HidSyncQueue& queue) {
                if (syncAll) {
                    queue.clear();
                    if (!tracking)
                        for (int t : {11, 13, 17})
                            queue.append({t, 0});
                } else {
                    for (int t : {16, 3, 4, 5, 6, 0, 11, 13, 17})
                        queue.append({t, 0});
                }
                queue.append({7, 0});
                queue.append({9, 1});
                queue.append({15, 1});
            });
            setPrivacyTime(0, deviceIndex);
            // The camera's replies are not fed back here, so the sends end the reset.
            tasks_.postResetComplete(ResetAssistant);
            return;
        }
        setToogleFocusWay(FocusWay::Center, SquareInfo{}, deviceIndex, false);
        if (known)
            setFocusLockSta(false, deviceIndex);
        tasks_.postResetComplete(ResetAssistant);
    });
}

void VnDeviceViewController::restoreDefaultFilter(quint32 deviceIndex)
{
    deviceIndex = getFnDeviceIndexParam(deviceIndex);
    if (isGimbalHid(deviceIndex))
        updateFilterParam(FilterParamKey::BacklightContrast, convertBlContrastByChecked(false), false, false, false,
                          deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    const int active = record ? record->activeFilterIndex : -1;
    if (active != -1 && filters_->filtersMap()[active].getIsDefault()) {
        setActiveFilterToCustom(active, deviceIndex);
    } else {
        for (auto it = filters_->filtersMap().constBegin(); it != filters_->filtersMap().constEnd(); ++it)
            if (it->getKey() == FilterKey::Default) {
                const int id = it.key();
                applyFilter(id, deviceIndex);
                setActiveFilterToCustom(id, deviceIndex);
                break;
            }
    }
    // The flips go back and the automatic locks open, once, from the task runner.
    const auto ctrl = getHidCtrlByDeviceIndex(deviceIndex);
    const bool known = record != nullptr;
    tasks_.enqueueUvcTask([this, deviceIndex, ctrl, known] {
        if (ctrl) {
            VnHidCmdHelper::hidCmdSendSetReverseSta(ctrl.get(), ReverseType::Horizontal, 0, false, {},
                                                    kResetHidTimeout);
            VnHidCmdHelper::hidCmdSendSetReverseSta(ctrl.get(), ReverseType::Vertical, 0, false, {}, kResetHidTimeout);
        }
        if (known) {
            setEvLockSta(false, deviceIndex);
            setWbLockSta(false, deviceIndex);
        }
        tasks_.postResetComplete(ResetEffect);
    });
}

void VnDeviceViewController::onDeviceReseted(quint32 deviceIndex)
{
    if (upgradeMode_.load()) {
        qDebug() << "onDeviceReseted do nothing";
        return;
    }
    resetUvcByDeviceInterface(deviceIndex);
    onResetTabs(deviceIndex);
    const int type = getDeviceByDeviceIndex(deviceIndex).deviceType;
    if (ImageSourceLoader::checkFlipIsUVCControl(toDeviceType(quint32(type)))) {
        onSetToogleReverseSta(ReverseType(0), false, deviceIndex);
        emit sigSetLightMode();
    }
}

void VnDeviceViewController::resetUvcByDeviceInterface(quint32 deviceIndex)
{
    if (const auto ctrl = uvcCtrlOf(getFnDeviceIndexParam(deviceIndex)))
        ctrl->cameraReset();
}

void VnDeviceViewController::onUvcReset(quint32 deviceIndex)
{
    loadUvcParamsByDevice(deviceIndex);
}

void VnDeviceViewController::resetUVCParam(const FilterParamKey& key)
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record || !record->uvcParamsMap.contains(key))
        return;
    const qint64 v = record->uvcParamsMap.value(key).getVal();
    const bool a = getUVCParamIsAuto(key, -1, {});
    qDebug() << "reset uvc key:" << int(key);
    updateFilterParam(key, v, a, false, false, 0);
}

void VnDeviceViewController::onStartSourceResponse(bool success, quint64)
{
    if (success)
        resetUVCParam(FilterParamKey::PowerLineFrequency);
}

void VnDeviceViewController::initScalingFactor()
{
    setScalingFactor(1.0, getScalingFactor() != 0.0, false, 0);
}

void VnDeviceViewController::onAdjustSoftwareScale(int type, double step)
{
    double s = getScalingFactor();
    const double lo = view_.videoConfig.getMinScalingFactor();
    const double hi = view_.videoConfig.getMaxScalingFactor();
    if (type == 0) {
        if (fuzzyEqual(s, hi))
            return;
        s = std::min(s + step, hi);
    } else if (type == 1) {
        if (fuzzyEqual(s, lo))
            return;
        s = std::max(s - step, lo);
    }
    setScalingFactor(std::clamp(s, lo, hi), true, false, 0);
}

void VnDeviceViewController::onResetPos()
{
    setMotorPos(MotorType(2), 0.0f, 0);
    setMotorPos(MotorType(1), 0.0f, 0);
}

void VnDeviceViewController::onResetSoftware()
{
    setScalingFactor(1.0, getScalingFactor() != 0.0, false, 0);
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return;
    const QString key = record->deviceKey;
    view_.models->updateHorizontalFlip(key, false);
    view_.models->updateVerticalFlip(key, false);
    view_.models->updateRotateValue(key, 0);
    emit sigUpdateHorizontalFlip(false);
    setIsVerticalFlip(false);
    emit sigVerticalFlipToggled(false);
    emit sigUpdateVerticalFlip(false);
    setIsHorizontalFlip(false);
    emit sigHorizontalFlipToggled(false);
    if (view_.models->getOutputModeIndex() == 0)
        emit sigSetRotationType(RotationType(0));
}

void VnDeviceViewController::onRemoteReset(quint32 deviceIndex)
{
    onResetTabs(deviceIndex);
    onResetPos();
    onResetSoftware();
    audio_->unmuteMonitor();
    if (!isExtended_)
        extendBaseView(true);
}

void VnDeviceViewController::onHidReset(quint32 deviceIndex)
{
    if (!view_.recordOf(deviceIndex))
        return;
    setToogleFocusWay(FocusWay::Center, SquareInfo{}, 0, false);
    setLockSta(FilterParamKey::Focus, false, 0);
    setLockSta(FilterParamKey::EV, false, 0);
    setLockSta(FilterParamKey::WhiteBalance, false, 0);
    setToogleMusicMode(MusicMode(2), 0);
}
