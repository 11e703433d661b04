// The five operations the hotkey table binds: device switch, zoom, tracking, PTZ moves
// and presets. Each looks the controlled device up when it runs.

#include "AvDeviceInfo.h"
#include "HotkeyManager.h"
#include "HotkeyServices.h"
#include "PreviewItem.h"

#include <QDebug>

#include <array>
#include <cmath>

namespace {

// Gate for tracking, moves and presets: on a model not listed here those hotkeys do nothing. Zoom
// and device switching do not ask it.
bool isPtzModel(DeviceType type)
{
    switch (static_cast<quint32>(type)) {
    case 0x0102:
    case 0x0116:
    case 0x0118:
    case 0x0126:
    case 0x00C0:
    case 0x00DD: return true;
    default: return false;
    }
}

bool isConnected(const VideoDeviceInfo& d)
{
    return d.connectedSta() == CONNECTED_STA_CONNECTED;
}

}  // namespace

std::optional<VideoDeviceInfo> HotkeyManager::controlledPtzDevice() const
{
    std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d) || !isPtzModel(d->deviceType()))
        return std::nullopt;
    return d;
}

// Counts connected cameras only, from 1. With A online, B offline and C online, 2 selects C and 3
// does nothing.
void HotkeyManager::switchDevice(int n)
{
    QList<VideoDeviceInfo> connected;
    for (const VideoDeviceInfo& d : services_->devicesInDisplayOrder())
        if (isConnected(d))
            connected.append(d);
    if (n < 1 || n > 9 || n > connected.size())
        return;
    const VideoDeviceInfo& d = connected.at(n - 1);
    qInfo() << "hotkey switch device" << n << d.deviceKey();
    services_->setControlledDevice(d.deviceKey(), d.deviceIndex());
}

// Makes one zoom step, optical or digital, never both. Zooming in uses the optical range first and
// the digital one after it; zooming out undoes them in the reverse order.
void HotkeyManager::zoom(bool in)
{
    const std::optional<VideoDeviceInfo> d = services_->controlledDevice();
    if (!d || !isConnected(*d))
        return;
    PreviewItem* item = services_->previewItem(d->deviceIndex());
    const std::shared_ptr<AvDeviceInfo> av = item ? item->avDeviceInfo() : nullptr;
    const float s = av ? av->softZoom() : 1.0f;

    const auto params = d->uvcParams();
    const auto zoomParam = params.constFind(FilterParamKey::Zoom);
    const bool optical = item && item->deviceZoomMode() != 0 && item->deviceZoomAvailable() &&
                         !item->deviceZoomLensSwitchOnly() && zoomParam != params.constEnd();

    // Rounding to thousandths keeps float errors from building up over repeated steps of 0.1. At
    // 4.0 a step in gives 4.1, is clamped back to 4.0, and so counts as not possible.
    float t = std::round((in ? s + 0.1f : s - 0.1f) * 1000.0f) / 1000.0f;
    t = std::clamp(t, 1.0f, 4.0f);
    const bool softPossible = av && std::fabs(t - s) > 0.0001f;

    bool opticalPossible = false;
    qint64 next = 0;
    if (optical) {
        const qint64 v = zoomParam->getVal();
        const qint64 lo = zoomParam->getMin();
        const qint64 hi = zoomParam->getMax();
        const qint64 step = zoomParam->getParam().step;
        // An empty or inverted range offers no optical step, and std::clamp requires lo not to
        // exceed hi.
        if (hi > lo) {
            const qint64 u = step >= 2 ? step : 1;
            // About 5 % of the range, rounded up to whole device steps. For 0 to 250 with step 4,
            // 12.5 / 4 rounds up to 4 steps, so delta is 16; zooming in from 245 is then limited
            // to 250.
            auto delta =
                static_cast<qint64>(std::ceil(static_cast<double>(hi - lo) * 0.05 / static_cast<double>(u))) * u;
            delta = std::max(delta, u);
            next = std::clamp(in ? v + delta : v - delta, lo, hi);
            opticalPossible = next != v;
        }
    }

    auto opticalStep = [&] { services_->changeUvcParam(d->deviceKey(), FilterParamKey::Zoom, next, false); };
    auto softStep = [&] { av->set_softZoom(t); };
    if (in) {
        if (opticalPossible)
            opticalStep();
        else if (softPossible)
            softStep();
    } else {
        if (softPossible)
            softStep();
        else if (opticalPossible)
            opticalStep();
    }
}

void HotkeyManager::toggleTracking()
{
    const std::optional<VideoDeviceInfo> d = controlledPtzDevice();
    if (!d)
        return;
    const std::optional<DeviceCtrlConfig> ctrl = d->deviceCtrlConfig();
    // A camera without a control configuration or mode counts as not tracking, so the hotkey
    // switches tracking on.
    const bool tracking = ctrl && ctrl->deviceMode && *ctrl->deviceMode == DeviceMode::Tracking;
    services_->sendSetDeviceMode(d->deviceKey(), tracking ? DeviceMode::Manual : DeviceMode::Tracking);
}

void HotkeyManager::movePtz(CloudPlatformDirect direction)
{
    const std::optional<VideoDeviceInfo> d = controlledPtzDevice();
    if (!d)
        return;
    if (direction == Direct_Stop) {
        services_->sendSetMotorDefaultPos(d->deviceKey());
        return;
    }
    const std::optional<DeviceCtrlConfig> ctrl = d->deviceCtrlConfig();
    int dir = direction;
    // The yaw swap applies to the direction the user asked for, so it comes before the rotation.
    // Afterwards, a quarter turn would already have changed left and right into up and down.
    if (ctrl && ctrl->isReversePTZ) {
        if (dir == Direct_YawPlus)
            dir = Direct_YawMinus;
        else if (dir == Direct_YawMinus)
            dir = Direct_YawPlus;
    }
    // Up, right, down, left: each quarter turn of the mounting moves one place on.
    static constexpr std::array<int, 4> ring{0, 3, 1, 2};
    const int k = ctrl ? ctrl->devicePlacementOrientation : 0;
    for (int i = 0; i < 4; ++i) {
        // With k = 1, direction 0 becomes 3, and 2 wraps round to 0. An orientation above 3, or a
        // direction outside the ring, is sent unturned.
        if (ring[static_cast<size_t>(i)] == dir && k <= 3) {
            dir = ring[static_cast<size_t>((i + k) % 4)];
            break;
        }
    }
    services_->updateRelativePos(d->deviceKey(), static_cast<CloudPlatformDirect>(dir), 1.0f);
}

void HotkeyManager::applyPreset(int n)
{
    const std::optional<VideoDeviceInfo> d = controlledPtzDevice();
    if (!d)
        return;
    const QList<PresetPosConfig> presets = d->getPresetPosList();
    // Presets are numbered from 1 in list order and at most eight can be reached; a number past
    // the end of the list does nothing.
    if (n < 1 || n > 8 || n > presets.size())
        return;
    const QString key = presets.at(n - 1).presetPosKey;
    const DeviceType type = d->deviceType();
    // The virtual route is only for models that have virtual PTZ and lack the preset capability. A
    // model with both moves its motor.
    if (services_->hasCapability(type, CAP_VIRTUAL_PTZ) && !services_->hasCapability(type, CAP_PRESET_POS))
        services_->applyVirtualPresetPos(d->deviceKey(), key);
    else
        services_->setMotorPos(d->deviceKey(), key);
    services_->announceAppliedPreset(d->deviceKey(), key);
}
