/*
 * Wires up device control and gives it access to per-device state. Construction connects the
 * global hub, the object's own signals and its timers, which share one clock. Settings are handled
 * as copies: ctrlConfigOf or micInfoOf reads one, and a changed copy takes effect in the registry
 * only through the matching store call, which finds the device by key.
 */
#include "DeviceControlManage.h"

#include "Debouncer.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"
#include "VnGlobalSignalSlot.h"

namespace {

DeviceControlManage* makeControl()
{
    return new DeviceControlManage();
}

constinit vn::Installed<DeviceControlManage> g_installed{"DeviceControlManage", &makeControl};

}  // namespace

DeviceControlManage* DeviceControlManage::Instance()
{
    return g_installed.get();
}

vn::Installed<DeviceControlManage>& DeviceControlManage::installed()
{
    return g_installed;
}

DeviceControlManage::DeviceControlManage(VideoDeviceManage* registry, QObject* parent, vn::Clock clock)
    : QObject(parent), registry_(registry)
{
    // Queued connections can carry this type only once it is registered, hence before the
    // connections are made.
    qRegisterMetaType<ObjectTrackMode>("ObjectTrackMode");
    initialize(clock);
}

DeviceControlManage::~DeviceControlManage() = default;

void DeviceControlManage::initialize(vn::Clock clock)
{
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    connect(hub, &VnGlobalSignalSlot::sigAppQuit, this, &DeviceControlManage::onAppQuit);
    connect(hub, &VnGlobalSignalSlot::sigDeviceCaptureFpsChanged, this,
            [this](const QString& key, float fps) { onDeviceCaptureFpsChanged(key, fps); });
    // The object listens to its own signals, so emitting one from another thread queues the work
    // onto this object's thread.
    connect(this, &DeviceControlManage::sigUpdateRelativePos, this, &DeviceControlManage::onUpdateRelativePosForPresss);
    connect(this, &DeviceControlManage::sigUpdateJoystickPos, this, &DeviceControlManage::sendSetJoystickPos);
    relativeMoveDebouncer_ = new Debouncer(200, this, clock);
    // A move still pending when this object goes is dropped.
    relativeMoveDebouncer_->flushOnDestroy = false;
    // Focus and metering have separate throttles, so a burst of one does not hold back the other.
    pendingFocus_.throttle = new Throttle(500, true, true, this, clock);
    connect(pendingFocus_.throttle, &Throttle::throttled, this, &DeviceControlManage::doSendSetFocusMode);
    pendingMeter_.throttle = new Throttle(500, true, true, this, clock);
    connect(pendingMeter_.throttle, &Throttle::throttled, this, &DeviceControlManage::doSendSetMeterMode);
    recordingClockTimer_ = new vn::ClockTimer(clock, this);
    connect(recordingClockTimer_, &vn::ClockTimer::timeout, this, &DeviceControlManage::updateRecordingTimes);
    // Runs from construction, not from the start of a recording, so updateRecordingTimes may be
    // called when nothing records.
    recordingClockTimer_->start(1000);
}

VideoDeviceManage* DeviceControlManage::registry() const
{
    // Without an injected registry the shared one is looked up on each call, so no pointer to it
    // is kept here.
    return registry_ ? registry_ : VideoDeviceManage::Instance();
}

std::optional<ConnectedType> DeviceControlManage::connectedTypeOf(const QString& deviceKey) const
{
    return registry()->findConnectedTypeByKey(deviceKey);
}

std::optional<VideoDeviceInfo> DeviceControlManage::findDevice(const QString& deviceKey) const
{
    return registry()->findVideoDeviceByKey(deviceKey);
}

DeviceCtrlConfig DeviceControlManage::ctrlConfigOf(const VideoDeviceInfo& device)
{
    // A device with no stored config gets defaults, which the caller cannot tell from a stored
    // default config.
    return device.deviceCtrlConfig().value_or(DeviceCtrlConfig());
}

void DeviceControlManage::storeCtrlConfig(const VideoDeviceInfo& device, const DeviceCtrlConfig& config)
{
    registry()->updateDeviceCtrlConfig(device.deviceKey(), config);
}

DeviceMicInfo DeviceControlManage::micInfoOf(const VideoDeviceInfo& device)
{
    return device.deviceMicInfo().value_or(DeviceMicInfo());
}

void DeviceControlManage::storeMicInfo(const VideoDeviceInfo& device, const DeviceMicInfo& info)
{
    registry()->updateDeviceMicInfo(device.deviceKey(), info);
}
