// Resets of a camera (controls, effect, assistant, all), the remote's resets and the
// software scale steps.
#include "VnDeviceViewResets.h"

#include "ImageSourceLoader.h"
#include "UsbHidCtrl.h"
#include "UsbUvcCtrl.h"
#include "VnDeviceViewAudio.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewFilters.h"
#include "VnDeviceViewTasks.h"
#include "VnHidCmdHelper.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 kGimbalPid = 0x00C0;
constexpr quint8 kResetHidTimeout = 50;

// The tolerance is relative, one part in 10^12 of the smaller magnitude: 2.0 and 2.0000000000001
// are equal, 2.0 and 1.999 are not. Zero equals only zero.
bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

}  // namespace

// A camera without a HID control counts as no gimbal.
bool VnDeviceViewResets::isGimbalHid(quint32 deviceIndex)
{
    const auto ctrl = view_.front.getHidCtrlByDeviceIndex(deviceIndex);
    return ctrl && ctrl->getPid() == kGimbalPid;
}

// Runs the control, focus and filter resets in turn, each of which queues its own completion
// message, then queues ResetAll behind them. A camera without a record is left alone.
void VnDeviceViewResets::onResetTabs(quint32 deviceIndex)
{
    if (!view_.recordOf(view_.front.getFnDeviceIndexParam(deviceIndex)))
        return;
    view_.front.updateFilterParam(FilterParamKey::PowerLineFrequency, 1, false, false, false, deviceIndex);
    // A gimbal skips this step and posts no ResetControl. Its zoom is reset by
    // restoreDefaultFocus() and its backlight contrast by restoreDefaultFilter().
    if (!isGimbalHid(deviceIndex))
        restoreDefaultControl(deviceIndex);
    restoreDefaultFocus(deviceIndex, false);
    restoreDefaultFilter(deviceIndex);
    // Announced once the queued steps before it have run.
    tasks_.enqueueUvcTask([this] { tasks_.postResetComplete(VnDeviceViewController::ResetAll); });
}

// Turns a switch into an end of the controlled camera's backlight contrast range: with a range of
// 0 to 2, on gives 2 and off gives 0. Without a record or without that parameter the result is 0.
qint64 VnDeviceViewResets::convertBlContrastByChecked(bool on) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return 0;
    const auto it = record->uvcParamsMap.constFind(FilterParamKey::BacklightContrast);
    if (it == record->uvcParamsMap.constEnd())
        return 0;
    return on ? it->getMax() : it->getMin();
}

void VnDeviceViewResets::restoreDefaultControl(quint32 deviceIndex)
{
    // The index is resolved first and the queued step captures the result, so the direct calls and
    // the later ones address the same camera.
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    view_.front.updateFilterParam(FilterParamKey::BacklightContrast, convertBlContrastByChecked(false), false, false,
                                  false, deviceIndex);
    resetDefaultZoom(deviceIndex);
    tasks_.enqueueUvcTask([this, deviceIndex] {
        view_.front.setToogleMusicMode(MusicMode(2), deviceIndex);
        tasks_.postResetComplete(VnDeviceViewController::ResetControl);
    });
}

void VnDeviceViewResets::resetDefaultZoom(quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    // Without a record, or without a zoom entry in it, a freshly built zoom parameter supplies the
    // range and the value.
    const FilterParam zoom = record
                                 ? record->uvcParamsMap.value(FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom))
                                 : FilterParam(FilterParamKey::Zoom);
    const UVCParameter p = zoom.getParam();
    // Written only when there is something to change. With a minimum of 100, a manual zoom at 100
    // sends nothing, while 150 or an automatic zoom sends 100.
    if (p.val != p.min || view_.front.getUVCParamIsAuto(FilterParamKey::Zoom, p.flags, {}))
        view_.front.updateFilterParam(FilterParamKey::Zoom, p.min, false, false, false, deviceIndex);
}

void VnDeviceViewResets::restoreDefaultFocus(quint32 deviceIndex, bool syncAll)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const QMap<FilterParamKey, FilterParam> map = view_.front.getUVCParamsMap(deviceIndex);
    // The focus value is sent back unchanged; what changes is the automatic flag after it, which
    // is set to true.
    view_.front.updateFilterParam(FilterParamKey::Focus, map.value(FilterParamKey::Focus).getVal(), true, false, false,
                                  deviceIndex);
    view_.front.updateFilterParam(FilterParamKey::Zoom, map.value(FilterParamKey::Zoom).getMin(), false, false, false,
                                  deviceIndex);
    // These three are read now and captured, so the queued task works with the state at the time
    // of the request, even if the mode or the record changes before it runs.
    const bool gimbal = isGimbalHid(deviceIndex);
    const bool tracking = gimbal && quint8(view_.front.getHidConfigImpl(deviceIndex).getDeviceMode()) == 1;
    const bool known = view_.recordOf(deviceIndex) != nullptr;
    tasks_.enqueueUvcTask([this, deviceIndex, syncAll, gimbal, tracking, known] {
        if (gimbal) {
            // With syncAll the pending entries are dropped and 11, 13 and 17 are added, unless the
            // device mode was 1. Otherwise nine entries go behind whatever is already waiting.
            // Both ways end with 7, 9 and 15, so a call adds 3, 6 or 12 entries.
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
            view_.front.setPrivacyTime(0, deviceIndex);
            // The camera's replies are not fed back here, so the sends end the reset.
            tasks_.postResetComplete(VnDeviceViewController::ResetAssistant);
            return;
        }
        // Only cameras that are no gimbal get here. The focus way is set for all of them, the lock
        // is released only where a record exists, and the completion message is posted either way.
        view_.front.setToogleFocusWay(FocusWay::Center, SquareInfo{}, deviceIndex, false);
        if (known)
            view_.front.setFocusLockSta(false, deviceIndex);
        tasks_.postResetComplete(VnDeviceViewController::ResetAssistant);
    });
}

void VnDeviceViewResets::restoreDefaultFilter(quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    // Done here for a gimbal because onResetTabs() leaves out restoreDefaultControl(), which does
    // it for other cameras.
    if (isGimbalHid(deviceIndex))
        view_.front.updateFilterParam(FilterParamKey::BacklightContrast, convertBlContrastByChecked(false), false,
                                      false, false, deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    const int active = record ? record->activeFilterIndex : -1;
    // The test for -1, no active filter, must come first, as that is no id to look up. An active
    // filter that reports itself as default stays active; otherwise the first filter with the
    // Default key is applied and made active, and if there is none the filter stays unchanged.
    if (active != -1 && filters_.filtersMap()[active].getIsDefault()) {
        view_.front.setActiveFilterToCustom(active, deviceIndex);
    } else {
        for (auto it = filters_.filtersMap().constBegin(); it != filters_.filtersMap().constEnd(); ++it)
            if (it->getKey() == FilterKey::Default) {
                const int id = it.key();
                view_.front.applyFilter(id, deviceIndex);
                view_.front.setActiveFilterToCustom(id, deviceIndex);
                break;
            }
    }
    // The flips go back and the automatic locks open, once, from the task runner.
    const auto ctrl = view_.front.getHidCtrlByDeviceIndex(deviceIndex);
    const bool known = record != nullptr;
    // The HID handle is captured by value, so the task holds its own copy until it runs. Without
    // one the flips are skipped, without a record the locks are, and ResetEffect is posted in any
    // case.
    tasks_.enqueueUvcTask([this, deviceIndex, ctrl, known] {
        if (ctrl) {
            VnHidCmdHelper::hidCmdSendSetReverseSta(ctrl.get(), ReverseType::Horizontal, 0, false, {},
                                                    kResetHidTimeout);
            VnHidCmdHelper::hidCmdSendSetReverseSta(ctrl.get(), ReverseType::Vertical, 0, false, {}, kResetHidTimeout);
        }
        if (known) {
            view_.front.setEvLockSta(false, deviceIndex);
            view_.front.setWbLockSta(false, deviceIndex);
        }
        tasks_.postResetComplete(VnDeviceViewController::ResetEffect);
    });
}

// Does nothing during an upgrade. Otherwise the camera's own reset is called first and the view's
// resets follow, so that the values they write are not undone by it.
void VnDeviceViewResets::onDeviceReseted(quint32 deviceIndex)
{
    if (view_.front.getIsUpgradeMode()) {
        qDebug() << "onDeviceReseted do nothing";
        return;
    }
    resetUvcByDeviceInterface(deviceIndex);
    onResetTabs(deviceIndex);
    const int type = view_.front.getDeviceByDeviceIndex(deviceIndex).deviceType;
    // Only for device types whose flip is a UVC control; for others the flip is left to the HID
    // commands queued by restoreDefaultFilter().
    if (ImageSourceLoader::checkFlipIsUVCControl(toDeviceType(quint32(type)))) {
        view_.front.onSetToogleReverseSta(ReverseType(0), false, deviceIndex);
        view_.tell(&VnDeviceViewController::sigSetLightMode);
    }
}

void VnDeviceViewResets::resetUvcByDeviceInterface(quint32 deviceIndex)
{
    if (const auto ctrl = view_.services->getUVCHandle(view_.front.getFnDeviceIndexParam(deviceIndex)))
        ctrl->cameraReset();
}

void VnDeviceViewResets::onUvcReset(quint32 deviceIndex)
{
    view_.front.loadUvcParamsByDevice(deviceIndex);
}

// Sends the recorded value again rather than a factory value, together with its present automatic
// flag. Without a record of the controlled camera, or without this parameter in it, nothing is
// sent.
void VnDeviceViewResets::resetUVCParam(const FilterParamKey& key)
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record || !record->uvcParamsMap.contains(key))
        return;
    const qint64 v = record->uvcParamsMap.value(key).getVal();
    const bool a = view_.front.getUVCParamIsAuto(key, -1, {});
    qDebug() << "reset uvc key:" << int(key);
    view_.front.updateFilterParam(key, v, a, false, false, 0);
}

// Once the source has started, the recorded power line frequency is written again; a failed start
// changes nothing.
void VnDeviceViewResets::onStartSourceResponse(bool success)
{
    if (success)
        resetUVCParam(FilterParamKey::PowerLineFrequency);
}

void VnDeviceViewResets::initScalingFactor()
{
    view_.front.setScalingFactor(1.0, view_.front.getScalingFactor() != 0.0, false, 0);
}

// Type 0 steps up and type 1 steps down, stopping at the limits. With limits 1.0 and 2.0, a step
// of 0.3 from 1.9 gives 2.0 rather than 2.2, and the next step up returns early. Any other type
// applies the current factor again, clamped.
void VnDeviceViewResets::onAdjustSoftwareScale(int type, double step)
{
    double s = view_.front.getScalingFactor();
    const double lo = view_.videoConfig.getMinScalingFactor();
    const double hi = view_.videoConfig.getMaxScalingFactor();
    if (type == 0) {
        // Compared with a tolerance because repeated steps can leave the factor a rounding error
        // away from the limit.
        if (fuzzyEqual(s, hi))
            return;
        s = std::min(s + step, hi);
    } else if (type == 1) {
        if (fuzzyEqual(s, lo))
            return;
        s = std::max(s - step, lo);
    }
    view_.front.setScalingFactor(std::clamp(s, lo, hi), true, false, 0);
}

void VnDeviceViewResets::onResetPos()
{
    view_.front.setMotorPos(MotorType(2), 0.0f, 0);
    view_.front.setMotorPos(MotorType(1), 0.0f, 0);
}

void VnDeviceViewResets::onResetSoftware()
{
    view_.front.setScalingFactor(1.0, view_.front.getScalingFactor() != 0.0, false, 0);
    // The scale is already reset at this point, so a missing record skips only the flips and the
    // rotation.
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return;
    const QString key = record->deviceKey;
    // The models are updated under the device key before the signals go out, so a listener that
    // reads them back finds the new values.
    view_.models->updateHorizontalFlip(key, false);
    view_.models->updateVerticalFlip(key, false);
    view_.models->updateRotateValue(key, 0);
    view_.tell(&VnDeviceViewController::sigUpdateHorizontalFlip, false);
    view_.front.setIsVerticalFlip(false);
    view_.tell(&VnDeviceViewController::sigVerticalFlipToggled, false);
    view_.tell(&VnDeviceViewController::sigUpdateVerticalFlip, false);
    view_.front.setIsHorizontalFlip(false);
    view_.tell(&VnDeviceViewController::sigHorizontalFlipToggled, false);
    // The stored rotation is set to 0 in every case, but the signal is sent only in output mode 0.
    if (view_.models->getOutputModeIndex() == 0)
        view_.tell(&VnDeviceViewController::sigSetRotationType, RotationType(0));
}

// The index selects the camera for onResetTabs() only; the motor and software resets take none.
// Steps queued by onResetTabs() may still be waiting when the later calls run.
void VnDeviceViewResets::onRemoteReset(quint32 deviceIndex)
{
    onResetTabs(deviceIndex);
    onResetPos();
    onResetSoftware();
    audio_.unmuteMonitor();
    if (!view_.front.getIsExtended())
        view_.front.extendBaseView(true);
}

// Makes its calls directly instead of through enqueueUvcTask(), and posts no completion message. A
// camera without a record is ignored.
void VnDeviceViewResets::onHidReset(quint32 deviceIndex)
{
    if (!view_.recordOf(deviceIndex))
        return;
    view_.front.setToogleFocusWay(FocusWay::Center, SquareInfo{}, 0, false);
    view_.front.setLockSta(FilterParamKey::Focus, false, 0);
    view_.front.setLockSta(FilterParamKey::EV, false, 0);
    view_.front.setLockSta(FilterParamKey::WhiteBalance, false, 0);
    view_.front.setToogleMusicMode(MusicMode(2), 0);
}
