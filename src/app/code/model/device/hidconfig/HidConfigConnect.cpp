// A camera's HID configuration at connection: the ready handshake of the model that
// must first report an open HID channel, the configuration start, the start deferred
// by a firmware upgrade with its post-upgrade probe, the query burst and the
// function-usage query.

#include "HidConfigConnect.h"

#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

namespace {

// Decides when a connected camera may be configured and then queries its settings in one burst.
// Most models start at once through initHidConfig; the handshake model is polled for its HID
// status first, and handleHidReadyResponse starts the configuration when it reports open. A
// firmware upgrade parks the start in deferredHidConfigs_, and a probe waits for the channel to
// open again afterwards. The ready, pending and attempt containers are shared by handshake and
// probe, and delayed steps check them again before acting, so removing a key is enough to cancel
// them.
constexpr int kSendTimeout = 50;
constexpr quint8 kHidOpen = 1;

bool has(DeviceType type, DeviceCapability cap)
{
    return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
}

// Pads to four hex digits, so 0xDD is shown as 0x00dd; longer values are not cut.
QString typeText(quint32 type)
{
    return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

}  // namespace

// ---- handshake ----

bool HidConfigConnect::isHandshakeModel(const QString& deviceKey) const
{
    return quint32(context_.deviceTypeOf(deviceKey)) == HidConfigManage::kHidReadyModel;
}

bool HidConfigConnect::isHidReady(const QString& deviceKey) const
{
    // Models without the handshake count as ready from the start and never appear in
    // hidReadyDevices_.
    if (!isHandshakeModel(deviceKey))
        return true;
    return hidReadyDevices_.contains(deviceKey);
}

// Timers are not cancelled here. A retry that is already scheduled finds the key gone from
// hidReadyPending_ and ends by itself. A deferred start is kept; forget removes that too. The
// result tells whether the channel had been open.
bool HidConfigConnect::stopHandshake(const QString& deviceKey)
{
    const bool wasReady = hidReadyDevices_.remove(deviceKey);
    hidReadyPending_.remove(deviceKey);
    hidReadyAttempts_.remove(deviceKey);
    return wasReady;
}

// Removes every trace of the device, the deferred start included, so a later end of an upgrade
// does not start a configuration for it.
bool HidConfigConnect::forget(const QString& deviceKey)
{
    const bool wasReady = stopHandshake(deviceKey);
    deferredHidConfigs_.remove(deviceKey);
    return wasReady;
}

void HidConfigConnect::restoreChannel(const QString& deviceKey)
{
    qInfo().noquote().nospace() << "[HID][Recover] re-init HID channel, deviceKey=" << deviceKey;
    if (auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey); ctrl && isHandshakeModel(deviceKey))
        ctrl->setHidReady(false);
    // Must go even if a handshake is still running, because initHidConfig returns early in that
    // case. With the mark left in place, the next open report would be ignored as a duplicate.
    hidReadyDevices_.remove(deviceKey);
    initHidConfig(deviceKey);
}

// Closes the channel's gate and remembers the channel for a start after the upgrade. ctrl must not
// be null, since it is used at once.
void HidConfigConnect::deferAfterUpgrade(const QString& deviceKey, const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    ctrl->setHidReady(false);
    stopHandshake(deviceKey);
    // An entry that exists already stays, so the first channel remembered is the one compared
    // later. The map holds weak references and does not keep a closed channel alive.
    if (!deferredHidConfigs_.contains(deviceKey))
        deferredHidConfigs_.insert(deviceKey, ctrl);
}

void HidConfigConnect::initHidConfig(const QString& deviceKey)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // Other models need no open report and are configured straight away.
    if (!isHandshakeModel(deviceKey)) {
        startHidConfig(deviceKey);
        return;
    }
    // The gate is closed before the pending check, so it also shuts when a handshake is already
    // under way.
    ctrl->setHidReady(false);
    if (hidReadyPending_.contains(deviceKey))
        return;  // the running handshake or probe goes on
    hidReadyDevices_.remove(deviceKey);
    // The attempt number and the pending mark must both be set before the first request, because
    // requestHidReady returns at once without them.
    hidReadyAttempts_.insert(deviceKey, 0);
    hidReadyPending_.insert(deviceKey);
    requestHidReady(deviceKey, 0);
}

// Sends one status request and schedules the check that follows it. The attempt number doubles as
// a token: a timer set for attempt 1 does nothing once the stored number is 2 or the key has been
// removed.
void HidConfigConnect::requestHidReady(const QString& deviceKey, int attempt)
{
    // The default of -1 matches no real attempt, as these count from 0.
    if (!hidReadyPending_.contains(deviceKey) || hidReadyAttempts_.value(deviceKey, -1) != attempt)
        return;
    if (const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey)) {
        qInfo().noquote() << "[HID][Ready] request deviceKey=" << deviceKey << "attempt=" << attempt
                          << "retryLimit=" << HidConfigManage::kHidReadyRetryLimit;
        // No callback is given; the answer is recognised by its head in handleHidReadyResponse.
        VnHidCmdHelper::hidCmdSendGetHidStatus(ctrl.get(), false, {}, kSendTimeout);
    } else {
        // A missing channel still uses up an attempt. The timer below runs regardless, so a
        // channel that appears later is asked on the next round.
        qWarning().noquote() << "[HID][Ready] controller not found deviceKey=" << deviceKey << "attempt=" << attempt;
    }
    context_.after(HidConfigManage::kHidReadyRetryMs, [this, deviceKey, attempt] {
        if (!hidReadyPending_.contains(deviceKey) || hidReadyAttempts_.value(deviceKey, -1) != attempt)
            return;
        // Attempt 0 is not counted as a retry, so a limit of 3, for example, would allow four
        // requests in all.
        if (attempt < HidConfigManage::kHidReadyRetryLimit) {
            // The new number is stored before the call, which would otherwise reject itself as
            // outdated.
            hidReadyAttempts_.insert(deviceKey, attempt + 1);
            requestHidReady(deviceKey, attempt + 1);
            return;
        }
        // The gate stays closed: the device's other commands are refused, not kept,
        // until it reports open or its channel is restored.
        qWarning().noquote() << "[HID][Ready] status is not open after retries, skip HID initialization. deviceKey="
                             << deviceKey;
        // Giving up ends only the polling. An open report that arrives later is still accepted,
        // because handleHidReadyResponse does not require a pending mark.
        hidReadyPending_.remove(deviceKey);
        hidReadyAttempts_.remove(deviceKey);
    });
}

// Handles both answers to a status request and reports the camera sends unasked. True means the
// message was a status message of the handshake model and is used up, even when it is ignored or
// rejected; false leaves it to other handlers.
bool HidConfigConnect::handleHidReadyResponse(const QString& deviceKey, const QByteArray& bytes,
                                              const VnHidReply& reply)
{
    // Limited before the narrowing cast: a size of 70000 becomes 65535, whereas a plain cast would
    // wrap it to 4464.
    const auto length = quint16(std::min<size_t>(reply.size, 0xFFFF));
    if (length < 8 || !isHandshakeModel(deviceKey) || !reply.is(VnHidCmdHelper::CMD_GET_HID_STATUS))
        return false;
    quint8 status = 0;
    const int ret =
        VnHidCmdHelper::hidCmdParseGetHidStatus(reinterpret_cast<const quint8*>(bytes.constData()), length, status);
    // The pending mark is left alone, so the running timer asks again. An unreadable reply is
    // logged with status 0.
    if (ret == -1 || status != kHidOpen) {
        if (hidReadyPending_.contains(deviceKey))
            qInfo().noquote() << "[HID][Ready] status is not open, wait for retry. deviceKey=" << deviceKey
                              << "status=" << (ret == -1 ? 0 : status) << "ret=" << ret;
        return true;
    }
    qInfo().noquote().nospace() << "[HID][Ready] hid_open_received deviceKey=" << deviceKey;
    // The camera may report open more than once, for instance unasked and again in answer to a
    // request. Only the first report may start the query burst.
    if (hidReadyDevices_.contains(deviceKey)) {
        qInfo().noquote() << "[HID][Ready] duplicate open report, ignore. deviceKey=" << deviceKey;
        return true;
    }
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    // An open report does not count while the channel itself is missing or unhealthy. Nothing is
    // marked, so polling that is still running goes on.
    if (!ctrl || !ctrl->isHealthy()) {
        qWarning().noquote().nospace() << "[HID][Health] reject open report, channel not healthy, deviceKey="
                                       << deviceKey << " ctrl=" << (ctrl ? "present" : "null");
        return true;
    }
    qInfo().noquote() << "[HID][Ready] status is open (active report or response), start HID initialization. deviceKey="
                      << deviceKey;
    // The state has to be complete before anything is started: startDeferredHidConfig would
    // schedule another probe, and sendGetDeviceFuncUsageSta would skip its query, if the key were
    // not yet in hidReadyDevices_.
    hidReadyPending_.remove(deviceKey);
    hidReadyAttempts_.remove(deviceKey);
    hidReadyDevices_.insert(deviceKey);
    ctrl->setHidReady(true);
    // A parked start takes precedence and includes its own usage query. The ready signal follows
    // whether or not that start went through, since the channel is open in either case.
    if (deferredHidConfigs_.contains(deviceKey)) {
        startDeferredHidConfig(deviceKey);
        context_.tell(&HidConfigManage::sigHidReady, deviceKey);
        return true;
    }
    // The channel is open but the upgrade still owns the device, so the burst is parked until
    // onUpgradeStartOrDone picks it up. Listeners are told of the open channel nevertheless.
    if (context_.isUpgradingDevice(deviceKey)) {
        deferredHidConfigs_.insert(deviceKey, ctrl);
        qInfo().noquote() << "[HID][Ready] device is upgrading, defer HID initialization. deviceKey=" << deviceKey;
        context_.tell(&HidConfigManage::sigHidReady, deviceKey);
        return true;
    }
    // The configuration queries are sent before the signal, so commands that listeners send in
    // response come after them.
    startHidConfig(deviceKey);
    context_.tell(&HidConfigManage::sigHidReady, deviceKey);
    sendGetDeviceFuncUsageSta(deviceKey);
    return true;
}

// ---- configuration start ----

void HidConfigConnect::startHidConfig(const QString& deviceKey)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const std::optional<VideoDeviceInfo> device = context_.registry()->findVideoDeviceByKey(deviceKey);
    const DeviceType type = context_.deviceTypeOf(deviceKey);
    const quint32 t = quint32(type);
    // Forgets the stored automatic mode so that it counts as unknown again. Models with the
    // automatic anti-flicker capability are asked for it in refreshHidConfig.
    if (device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->isPowerLineAutoMode) {
        DeviceCtrlConfig config = *device->deviceCtrlConfig();
        config.isPowerLineAutoMode.reset();
        context_.registry()->updateDeviceCtrlConfig(deviceKey, config);
    }
    if (device && t == HidConfigManage::kHidReadyModel) {
        // Re-learnt from the device's replies.
        FirmwareConfig firmware = device->firmwareConfig().value_or(FirmwareConfig());
        firmware.setFirmwareVer(FirmwareModule(2), QString());
        context_.registry()->updateDeviceFirewareConfig(deviceKey, firmware);
        context_.control()->clearGestureAvailabilityConfig(deviceKey);
    }
    context_.hid().sendGetFirmwareVer(deviceKey);
    if (t == 0x0126 || t == 0x00DD)
        context_.hid().sendGetDeviceVer(deviceKey);
    context_.hid().sendGetPackageSn(deviceKey);
    // Read after the first queries have been sent; the value decides on the alias query below.
    const quint16 protocol = context_.hid().getHidProtocolVer(deviceKey);
    qInfo().noquote() << "[HID][ConfigInit] begin deviceKey=" << deviceKey << "deviceType=" << typeText(t)
                      << "protocol=" << protocol;
    // Protocol 2 is sufficient for the alias query, even for a type without the alias capability.
    if (has(type, CAP_DEVICE_ALIAS) || protocol == 2) {
        // The alias reply marks rename as supported again.
        context_.registry()->updateSupportRename(deviceKey, false);
        context_.hid().sendGetDeviceAlias(deviceKey);
    }
    // With afterReset false the burst leaves out the soft limit and motor enable queries. The
    // gimbal readback scheduled below takes care of them at connection.
    refreshHidConfig(deviceKey, false);
    const bool rollAxis = has(type, CAP_ROLL_AXIS);
    const bool limitTip = has(type, CAP_MOTOR_SOFT_LIMIT);
    const bool protect = has(type, CAP_MOTOR_ENABLE);
    // Scheduled once for whichever of the three capabilities the type has, with flags telling
    // which parts to read.
    if (rollAxis || limitTip || protect)
        context_.hid().scheduleConnectionInitGimbalReadback(deviceKey, ctrl, rollAxis, limitTip, protect);
}

// ---- start deferred by an upgrade, post-upgrade probe ----

bool HidConfigConnect::startDeferredHidConfig(const QString& deviceKey)
{
    const auto it = deferredHidConfigs_.constFind(deviceKey);
    // Nothing is parked for this device. As in the other false cases, the caller learns that no
    // configuration was started.
    if (it == deferredHidConfigs_.constEnd())
        return false;
    // Yields null if the channel was destroyed during the upgrade.
    const std::shared_ptr<UsbHidCtrl> stored = it->lock();
    const std::shared_ptr<UsbHidCtrl> current = context_.hid().getUsbHidCtrlByKey(deviceKey);
    const std::optional<VideoDeviceInfo> device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // The parked start is valid only for the very channel it was parked with. Testing current
    // first keeps two null pointers from passing as equal.
    if (current && current == stored && device && device->connectedSta() == CONNECTED_STA_CONNECTED &&
        device->connectedType() == USB_CONNECTED) {
        // After an upgrade the handshake model has to report open again. The entry stays in the
        // map, because the probe needs it and the open report comes back to this method through
        // handleHidReadyResponse.
        if (isHandshakeModel(deviceKey) && !hidReadyDevices_.contains(deviceKey)) {
            schedulePostUpgradeHidReadyProbe(deviceKey);
            return false;
        }
        // Removed before the start, so a second call finds nothing and the burst is not sent
        // twice.
        deferredHidConfigs_.remove(deviceKey);
        qInfo().noquote() << "[HID][Ready] upgrade finished, start deferred HID initialization. deviceKey="
                          << deviceKey;
        qInfo().noquote().nospace() << "[HID][Ready] hid_init_start deviceKey=" << deviceKey;
        startHidConfig(deviceKey);
        sendGetDeviceFuncUsageSta(deviceKey);
        qInfo().noquote().nospace() << "[HID][Ready] hid_init_done deviceKey=" << deviceKey;
        return true;
    }
    // The entry belongs to a channel that is gone or to a device no longer on USB, so it is
    // dropped and not tried again.
    deferredHidConfigs_.remove(deviceKey);
    qInfo().noquote() << "[HID][Ready] skip deferred HID initialization, HID handle replaced or device is not "
                         "connected by USB. deviceKey="
                      << deviceKey;
    return false;
}

// Takes the two channels the caller has just compared. It does nothing when there is no current
// channel, when it is still the old one or when it is unhealthy.
void HidConfigConnect::restartOnNewChannel(const QString& deviceKey, const std::shared_ptr<UsbHidCtrl>& stored,
                                           const std::shared_ptr<UsbHidCtrl>& current)
{
    // The camera came back on a channel of its own while the probe waited on the old one
    // (its arrival found the probe running): that channel gets the handshake, and with it
    // the configuration and the new versions.
    if (!current || current == stored || !current->isHealthy())
        return;
    qInfo().noquote().nospace() << "[HID][Ready] new channel after the upgrade, restart the handshake deviceKey="
                                << deviceKey;
    initHidConfig(deviceKey);
}

// Prepares the status polling for a handshake model whose start was parked. It shares the pending
// and attempt containers with the normal handshake, so only one of the two can run for a device.
void HidConfigConnect::schedulePostUpgradeHidReadyProbe(const QString& deviceKey)
{
    if (!isHandshakeModel(deviceKey) || !deferredHidConfigs_.contains(deviceKey))
        return;
    const std::shared_ptr<UsbHidCtrl> stored = deferredHidConfigs_.value(deviceKey).lock();
    const std::shared_ptr<UsbHidCtrl> current = context_.hid().getUsbHidCtrlByKey(deviceKey);
    // Once this test has passed, current cannot be null, because it equals a stored channel that
    // exists.
    if (!stored || stored != current || !current->isHealthy()) {
        deferredHidConfigs_.remove(deviceKey);
        qWarning().noquote().nospace() << "[HID][Ready] hid_ready_timeout reason=handle_unavailable deviceKey="
                                       << deviceKey;
        restartOnNewChannel(deviceKey, stored, current);
        return;
    }
    // The open state from before the upgrade no longer counts. Clearing the ready mark also lets
    // the next open report through the duplicate check.
    current->setHidReady(false);
    hidReadyDevices_.remove(deviceKey);
    // A probe or handshake that is already running keeps its own attempt count and timer.
    if (hidReadyPending_.contains(deviceKey))
        return;
    hidReadyPending_.insert(deviceKey);
    hidReadyAttempts_.insert(deviceKey, 0);
    qInfo().noquote().nospace() << "[HID][Ready] hid_ready_probe scheduled deviceKey=" << deviceKey
                                << " delayMs=" << HidConfigManage::kPostUpgradeProbeDelayMs
                                << " retryIntervalMs=" << HidConfigManage::kPostUpgradeProbeIntervalMs
                                << " maxRetries=" << HidConfigManage::kPostUpgradeProbeRetryLimit;
    context_.after(HidConfigManage::kPostUpgradeProbeDelayMs, [this, deviceKey] {
        // The device may have been forgotten during the delay, so both marks are checked again
        // before the first request.
        if (deferredHidConfigs_.contains(deviceKey) && hidReadyPending_.contains(deviceKey))
            requestPostUpgradeHidReady(deviceKey, 0);
    });
}

// Works like requestHidReady but is stricter: the parked entry must still exist, and the channel
// and USB connection are checked before each request, because a camera may restart on another
// channel after an upgrade.
void HidConfigConnect::requestPostUpgradeHidReady(const QString& deviceKey, int attempt)
{
    // Captures the attempt by value, so the copy held by the timer keeps testing for the attempt
    // it was created for.
    const auto stillProbing = [this, deviceKey, attempt] {
        return hidReadyPending_.contains(deviceKey) && hidReadyAttempts_.value(deviceKey, -1) == attempt &&
               deferredHidConfigs_.contains(deviceKey);
    };
    if (!stillProbing())
        return;
    // Unlike the member of the same name, this clears the pending, attempt and parked entries and
    // leaves hidReadyDevices_ alone.
    const auto forget = [this, deviceKey] {
        hidReadyPending_.remove(deviceKey);
        hidReadyAttempts_.remove(deviceKey);
        deferredHidConfigs_.remove(deviceKey);
    };
    const std::shared_ptr<UsbHidCtrl> stored = deferredHidConfigs_.value(deviceKey).lock();
    const std::shared_ptr<UsbHidCtrl> current = context_.hid().getUsbHidCtrlByKey(deviceKey);
    const std::optional<VideoDeviceInfo> device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!stored || stored != current || !current->isHealthy() || !device ||
        device->connectedSta() != CONNECTED_STA_CONNECTED || device->connectedType() != USB_CONNECTED) {
        // Has to come before restartOnNewChannel: initHidConfig returns early while the key is
        // pending, and the new channel would get no handshake.
        forget();
        qWarning().noquote().nospace() << "[HID][Ready] hid_ready_timeout reason=handle_unavailable deviceKey="
                                       << deviceKey << " attempt=" << attempt;
        restartOnNewChannel(deviceKey, stored, current);
        return;
    }
    current->setHidReady(false);
    hidReadyDevices_.remove(deviceKey);
    qInfo().noquote().nospace() << "[HID][Ready] hid_ready_probe deviceKey=" << deviceKey << " attempt=" << attempt
                                << "/" << HidConfigManage::kPostUpgradeProbeRetryLimit;
    const int sent = VnHidCmdHelper::hidCmdSendGetHidStatus(current.get(), false, {}, kSendTimeout);
    // A failed send ends the probe only if the channel has gone bad as well. If it is still
    // healthy, the timer below gives it another attempt.
    if (sent < 0 && !current->isHealthy()) {
        forget();
        qWarning().noquote().nospace() << "[HID][Ready] hid_ready_timeout reason=channel_failed deviceKey=" << deviceKey
                                       << " attempt=" << attempt;
        return;
    }
    context_.after(HidConfigManage::kPostUpgradeProbeIntervalMs, [this, deviceKey, attempt, stillProbing, forget] {
        // An open report that came in meanwhile has removed the pending mark, so the probe stops
        // here without a message.
        if (!stillProbing())
            return;
        // With a limit of 5, for example, requests 0 to 5 are sent and the final message counts 6
        // attempts.
        if (attempt < HidConfigManage::kPostUpgradeProbeRetryLimit) {
            hidReadyAttempts_.insert(deviceKey, attempt + 1);
            requestPostUpgradeHidReady(deviceKey, attempt + 1);
            return;
        }
        forget();
        qWarning().noquote().nospace() << "[HID][Ready] hid_ready_timeout deviceKey=" << deviceKey
                                       << " attempts=" << attempt + 1;
    });
}

void HidConfigConnect::onUpgradeStartOrDone(bool isStart)
{
    if (isStart)
        return;
    // After the signal has reached everyone else.
    QMetaObject::invokeMethod(
        &context_.hid(),
        [this] {
            // keys() returns a copy of the list, which is needed because startDeferredHidConfig
            // removes entries from the map during the loop.
            for (const QString& key : deferredHidConfigs_.keys()) {
                // Several devices can be parked at once; one that is still upgrading waits for a
                // later signal.
                if (!context_.isUpgradingDevice(key))
                    startDeferredHidConfig(key);
            }
        },
        Qt::QueuedConnection);
}

// ---- query burst ----

void HidConfigConnect::refreshHidConfig(const QString& deviceKey, bool afterReset)
{
    // One lookup serves the whole burst. Senders that accept a channel get this one and need not
    // search again.
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const DeviceType type = context_.deviceTypeOf(deviceKey);
    context_.hid().sendGetDeviceMode(deviceKey);
    // Queries for optional features are sent only to types that have them. The replies arrive
    // later, so nothing below may count on an earlier answer.
    if (DeviceCtrlConfigHelper::Instance()->isMeterModeAvailable(type))
        context_.hid().sendGetMeterMode(deviceKey);
    if (has(type, CAP_FOCUS_MODE))
        context_.hid().sendGetFocusMode(deviceKey);
    // Passes the reset flag on, since this readback runs both at connection and after a reset.
    if (has(type, CAP_ROLL_AXIS))
        context_.hid().startRollAxisConnectionInitReadback(deviceKey, afterReset);
    if (has(type, CAP_POWER_ON_POS))
        context_.hid().sendGetMotorPowerOnDefaultPosMode(deviceKey);
    context_.hid().sendGetAutoShutdownTime(deviceKey, ctrl);
    context_.hid().sendGetPrivacyTriggerTime(deviceKey);
    context_.hid().sendGetGestureRecogSta(deviceKey, GestureType(2));
    if (has(type, CAP_GESTURE_YES))
        context_.hid().sendGetGestureRecogSta(deviceKey, GestureType(3));
    context_.hid().sendGetReverseSta(deviceKey, ReverseType::ReversePtz);
    context_.hid().sendGetImageHdrSwitch(deviceKey, ctrl);
    if (has(type, CAP_LOW_LIGHT))
        context_.hid().sendGetLowLightSwitch(deviceKey, ctrl);
    if (has(type, CAP_STABILIZATION)) {
        context_.hid().sendGetDevicePostureMode(deviceKey);
        context_.hid().sendGetGimbalMode(deviceKey);
        context_.hid().sendGetGimbalFollowSpeed(deviceKey);
    }
    // Needed only after a reset. At connection startHidConfig schedules the gimbal readback, which
    // covers the soft limit and the motor enable state.
    if (afterReset && has(type, CAP_MOTOR_SOFT_LIMIT))
        context_.hid().sendGetMotorSoftLimit(deviceKey, MotorType(0));
    if (afterReset && has(type, CAP_MOTOR_ENABLE))
        context_.hid().sendGetMotorEnable(deviceKey, 0);
    if (has(type, CAP_TRACK_EVERYTHING)) {
        context_.hid().sendGetObjectTrack(deviceKey, ctrl);
        context_.hid().sendGetObjectTrackReport(deviceKey, ctrl);
    }
    if (has(type, CAP_ANTI_FLICKER_AUTO))
        context_.hid().sendGetPowerLineMode(deviceKey, ctrl);
    if (has(type, CAP_HDMI_OUTPUT)) {
        context_.hid().sendGetHdmiVideoDir(deviceKey, ctrl);
        context_.hid().sendGetHdmiConnectStatus(deviceKey, ctrl);
    }
    if (has(type, CAP_UVC_VIDEO_DIR))
        context_.hid().sendGetUvcVideoDir(deviceKey, ctrl);
    if (has(type, CAP_ZOOM_PARAM))
        context_.hid().sendGetUvcSupportZoomParam(deviceKey, ctrl);
    if (has(type, CAP_MULTI_SPECTRAL))
        context_.hid().sendGetMultiSpectral(deviceKey, ctrl);
    if (has(type, CAP_WB_FINE_TUNE)) {
        // Support is cleared before the query, so an earlier finding does not stand while the new
        // answer is outstanding.
        context_.registry()->updateSupportWbFineTune(deviceKey, false);
        context_.hid().sendGetWbFineTune(deviceKey, ctrl);
    }
    context_.hid().sendGetMicrophoneInUse(deviceKey, ctrl);
    context_.hid().sendGetMusicMode(deviceKey);
    context_.hid().sendGetMicIsAgc(deviceKey, ctrl);
    context_.hid().sendGetSdcardInfo(deviceKey, ctrl);
    context_.hid().sendGetSdcardRecordParam(deviceKey, ctrl);
    context_.hid().sendGetSdcardRecordStatus(deviceKey, ctrl);
    context_.hid().sendGetSdRecordSegmentDuration(deviceKey, ctrl);
    context_.hid().sendGetSdcardRecordSupportVideoParam(deviceKey, ctrl);
    context_.hid().sendGetBatteryLevel(deviceKey, ctrl);
    context_.hid().sendGetChargeStatus(deviceKey, ctrl);
    context_.hid().sendGetIsPowerOnWhenUsbConnect(deviceKey, ctrl);
    context_.hid().sendGetSingleClickOfPower(deviceKey, SingleClickKeyType(0), ctrl);
    // Held back by the sender itself until a handshake model's channel is open.
    context_.hid().sendGetStaNetInfo(deviceKey);
    // The one command here that writes to the device among the queries: each burst also sets the
    // camera's clock.
    context_.hid().sendSetRtcTime(deviceKey);
    // Marks the end of sending, not of the answers. The light setup still follows.
    qInfo().noquote() << "[HID][ConfigInit] finish deviceKey=" << deviceKey;
    context_.hid().initLight(deviceKey, ctrl);
}

// ---- function usage ----

void HidConfigConnect::sendGetDeviceFuncUsageSta(const QString& deviceKey)
{
    // Nothing is queued at this point. The query is made again by handleHidReadyResponse or
    // startDeferredHidConfig once the channel has opened.
    if (isHandshakeModel(deviceKey) && !hidReadyDevices_.contains(deviceKey)) {
        qInfo().noquote() << "[HID][Ready] defer function usage query until HID is open. deviceKey=" << deviceKey;
        return;
    }
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    VnHidCmdHelper::hidCmdSendGetFuncSta(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                         kSendTimeout);
}

// Handles the function usage reply alone and returns false for any other head. A reply that cannot
// be parsed still counts as handled.
bool HidConfigConnect::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length)
{
    using H = VnHidCmdHelper;
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    const auto valueOf = hidconfig::dispatchValue;
    if (value == valueOf(H::CMD_GET_FUNC_STA)) {
        quint32 state = 0;
        const int ret = H::hidCmdParseGetFuncSta(b, length, state);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_FUNC_STA_VA.sta:L" << state
                          << "| DEV_FUNC_USING_UVC:" << (state & 1) << "| DEV_FUNC_USING_RIST:" << (state & 8)
                          << "| ret:" << ret;
        // The usage flags in the registry keep their last values when the reply is unreadable.
        if (ret == -1)
            return true;
        // Bit 0 stands for UVC and bit 3 for RIST. A state of 8 gives RIST only, and 9 gives both.
        const bool uvc = (state & 1) != 0;
        const bool rist = (state & 8) != 0;
        qInfo().noquote() << "deviceKey: " << deviceKey << " | isUvcUsed : " << uvc << " | isRistUsed : " << rist;
        // The mask 9 joins the two bits, so the device counts as used if either is set. A state of
        // 2 sets neither and marks it unused.
        context_.registry()->updateDeviceIsUsed(deviceKey, (state & 9) != 0);
        context_.registry()->updateDeviceIsUvcUsed(deviceKey, uvc);
        context_.registry()->updateDeviceIsRistUsed(deviceKey, rist);
        return true;
    }
    return false;
}
