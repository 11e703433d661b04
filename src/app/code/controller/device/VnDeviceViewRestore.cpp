// The PTZ restore sequences of a camera (zoom out, then the HID steps that its replies
// work off) and the flips of cameras that flip through their UVC roll control.
#include "VnDeviceViewRestore.h"

#include "HIDOldCmdHelper.h"
#include "UsbUvcCtrl.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewTasks.h"

#include <QDebug>

namespace {

// The roll value with one flip axis set as asked (bit 0 horizontal, bit 1 vertical); a
// roll outside 0 to 3 counts as no flip. Other types clear both flips.
long rollFor(ReverseType type, bool on, long roll)
{
    const long current = roll >= 0 && roll <= 3 ? roll : 0;
    switch (type) {
    case ReverseType::Horizontal:
    case ReverseType::Vertical: {
        const long bit = long(quint8(type));
        return on ? (current | bit) : (current & ~bit);
    }
    case ReverseType::Both: return on ? 3 : 0;
    default: return 0;
    }
}

}  // namespace

// ---- restores ----

void VnDeviceViewRestore::restorePtzControlForMainPage(quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const FilterParam zoom =
        view_.front.getUVCParamsMap(deviceIndex).value(FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom));
    view_.front.updateFilterParam(FilterParamKey::Zoom, zoom.getMin(), false, false, false, deviceIndex);
    tasks_.enqueueUvcTask([this, deviceIndex] {
        tasks_.withHidQueue([](VnDeviceViewTasks::HidSyncQueue& queue) {
            queue.clear();
            queue << std::pair<int, quint8>{16, 0} << std::pair<int, quint8>{14, 0};
        });
        // The audio-mode reply leads to the device mode, whose reply ends the reset.
        tasks_.postToGui([this, deviceIndex] { view_.front.setToogleMusicMode(MusicMode::Live, deviceIndex); });
    });
}

void VnDeviceViewRestore::restorePtzControl(quint32 deviceIndex, bool clearFirst)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const FilterParam zoom =
        view_.front.getUVCParamsMap(deviceIndex).value(FilterParamKey::Zoom, FilterParam(FilterParamKey::Zoom));
    view_.front.updateFilterParam(FilterParamKey::Zoom, zoom.getMin(), false, false, false, deviceIndex);
    tasks_.enqueueUvcTask([this, deviceIndex, clearFirst] {
        tasks_.withHidQueue([&](VnDeviceViewTasks::HidSyncQueue& queue) {
            if (clearFirst)
                queue.clear();
            for (int type : {16, 3, 4, 5, 6, 0})
                queue.append({type, 0});
        });
        // The device mode is stored in the camera's record: sent from the controller's thread.
        tasks_.postToGui([this, deviceIndex] { view_.front.onSetActiveDeviceMode(DeviceMode{0}, deviceIndex); });
        tasks_.postResetComplete(VnDeviceViewController::ResetAssistant);
    });
}

void VnDeviceViewRestore::restoreDefaultFocusAsync(quint32 deviceIndex, bool syncAll)
{
    view_.front.restoreDefaultFocus(view_.front.getFnDeviceIndexParam(deviceIndex), syncAll);
}

// ---- flips through the UVC roll ----

std::optional<long> VnDeviceViewRestore::readUvcRoll(quint32 deviceIndex)
{
    const auto ctrl = view_.services->getUVCHandle(deviceIndex);
    if (!ctrl)
        return std::nullopt;
    const UVCParameter roll = ctrl->getRoll();
    if (roll.result != 0) {
        qWarning() << "UVC roll read failed, device" << deviceIndex;
        return std::nullopt;
    }
    return long(roll.val);
}

bool VnDeviceViewRestore::setFlipByUvcRoll(const ReverseType& type, bool on, quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const std::optional<long> roll = readUvcRoll(deviceIndex);
    if (!roll) {
        qWarning() << "setToogleReverseSta: no UVC roll of device" << deviceIndex << "to flip with";
        return false;
    }
    // The write reports nothing: the roll read back tells whether the camera took it.
    const long wanted = rollFor(type, on, *roll);
    view_.services->setFlipByUVC(deviceIndex, wanted);
    if (readUvcRoll(deviceIndex) != wanted) {
        qWarning() << "setToogleReverseSta: the UVC roll write failed, device" << deviceIndex;
        return false;
    }
    return true;
}

void VnDeviceViewRestore::refreshUVCFlip()
{
    const quint32 controlled = view_.controlledDeviceIndex;
    long value = 0;
    if (view_.services->getUVCHandle(controlled)) {
        const std::optional<long> roll = readUvcRoll(controlled);
        // A failed read says nothing about the flip.
        if (!roll)
            return;
        value = *roll;
    }
    const quint8 flip = quint8(value & 0xFF);
    view_.tell(&VnDeviceViewController::sigGetReverseSta, ReverseType(flip),
               HIDOldCmdHelper::checkFlipState(FlipType(flip)));
}
