/*
 * Runs object tracking for the controlled device: it sends track requests from the preview, takes
 * in the device's reports and signals the resulting frame in preview coordinates. vizaTrackMode_
 * holds the current state and changes through changeTrackMode, which also resets the smoother and
 * emits the signals. Two guards keep late reports from undoing the user's last action:
 * vizaExitPending_ after an exit and retargetGuard_ after a new request. The camera mode, the
 * guide and the weak network notice are handled here too, since they depend on the same device and
 * state.
 */
#include "PtzObjectTracking.h"

#include "AvDeviceInfo.h"
#include "DeviceCapabilityConfig.h"
#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzPeers.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QLoggingCategory>

#include <cmath>

using ptz_vm::hasCapability;
using ptz_vm::kTargetIdType;

namespace {

// The category starts at warning level, so the latency traces below, which are debug messages,
// appear only when logging rules enable them.
Q_LOGGING_CATEGORY(lcLatency, "vn.ptz.latency", QtWarningMsg)

}  // namespace

PtzObjectTracking::PtzObjectTracking(const PtzDeviceContext& context)
    : PtzFeature(context), retargetGuard_(context.clock())
{
    vizaGuideHiddenByConfig_ = context_.peers()->objectTrackGuideHidden();
}

// ---- camera mode

int PtzObjectTracking::currentDeviceMode() const
{
    // -1 stands for no device, no record or no stored mode. Callers test for it, since 0 is a real
    // mode.
    const auto device = context_.controlledDeviceInfo();
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->deviceMode)
        return -1;
    return static_cast<int>(*device->deviceCtrlConfig()->deviceMode);
}

int PtzObjectTracking::deviceModeSelectedValue() const
{
    const int mode = currentDeviceMode();
    // Tracking is shown as selection 0: a stored 6 gives 0, as does a stored 1 while an object is
    // tracked. A stored 2 without tracking stays 2.
    if (mode == 6 || vizaTrackMode_ != ObjectTrackMode(0))
        return 0;
    return mode;
}

void PtzObjectTracking::applyDeviceModeSelection(QVariant inputSelectedValue)
{
    QVariant selection = inputSelectedValue;
    // The selection may arrive as a list, of which the first element counts. An empty list stays
    // as it is and is turned away by toInt below.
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
    // Any one of the three signs means that tracking must be ended before the mode is changed: the
    // stored mode, the local track mode or the report switch.
    if (currentDeviceMode() == 6 || vizaTrackMode_ != ObjectTrackMode(0) || isObjectTrackReportEnabled()) {
        if (mode != 0) {
            // For a mode other than 0, only the reports are switched off and the local state
            // cleared; the new mode is sent below. The flag is set first, so that reports still on
            // their way are dropped. Mode 0 takes the full exit, which also sends a track request
            // with mode off.
            vizaExitPending_ = true;
            retargetGuard_.cancel();
            changeTrackMode(ObjectTrackMode(0), false);
            context_.peers()->sendSetObjectTrackReport(QString(), false);
        } else {
            exitVizaTracking();
        }
    }
    context_.peers()->sendSetDeviceMode(QString(), DeviceMode(static_cast<quint8>(mode)));
}

// ---- following the controlled device

void PtzObjectTracking::restart()
{
    // Clearing the exit flag lets reports through again; otherwise an exit on the previous device
    // would keep blocking those of the next one.
    retargetGuard_.cancel();
    vizaExitPending_ = false;
    vizaSmoother_.reset();
}

void PtzObjectTracking::followDevice(const QString& deviceKey, DeviceType type)
{
    // The previous device's tracking is dropped locally, without a command, before the new device
    // is asked for its own state.
    changeTrackMode(ObjectTrackMode(0), false);
    vizaGuideHiddenByConfig_ = context_.peers()->objectTrackGuideHidden();
    // Told in any case, because the selected value is read from the controlled device and may
    // differ although the track mode did not change.
    context_.tell(&PtzDeviceOptVM::deviceModeSelectedValueChanged);
    if (hasCapability(type, CAP_TRACK_EVERYTHING)) {
        context_.peers()->sendGetObjectTrack(deviceKey);
        context_.peers()->sendGetObjectTrackReport(deviceKey);
    }
}

void PtzObjectTracking::onDeviceConnected(const QString& deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (device && device->deviceType() == kTargetIdType) {
        // A dismissal lasts only until a device of this type connects again, while the configured
        // hiding is read anew and still applies.
        vizaGuideDismissed_ = false;
        vizaGuideHiddenByConfig_ = context_.peers()->objectTrackGuideHidden();
        context_.tell(&PtzDeviceOptVM::vizaGuideVisibleChanged);
    }
}

void PtzObjectTracking::forgetDevice(const QString& deviceKey)
{
    // Without this record, reports of a device that supports target ids are rejected until a new
    // request creates one.
    vizaTargetIds_.remove(deviceKey);
    weakNetworkToastTimes_.remove(deviceKey);
}

void PtzObjectTracking::onControlledDeviceLost()
{
    // The guard is cancelled first, so it holds nothing for the lost device, and the last frame is
    // declared invalid before the mode goes to off.
    retargetGuard_.cancel();
    context_.tell(&PtzDeviceOptVM::sigVizaTrackingResultInvalidated);
    changeTrackMode(ObjectTrackMode(0), false);
}

void PtzObjectTracking::onAreaClipStateChanged(const QString& deviceKey, int state)
{
    if (!context_.isControlled(deviceKey))
        return;
    // State 2 ends a running tracking. The signal below is sent for every state, because any state
    // other than 0 disables the interaction.
    if (state == 2 && vizaTrackMode_ != ObjectTrackMode(0))
        exitVizaTracking();
    context_.tell(&PtzDeviceOptVM::vizaInteractionEnabledChanged);
}

// ---- object tracking

bool PtzObjectTracking::vizaInteractionEnabled() const
{
    const QString key = context_.controlledKey();
    if (context_.peers()->areaClipState(key) != 0)
        return false;
    const auto device = context_.registry()->findVideoDeviceByKey(key);
    if (!device || !hasCapability(device->deviceType(), CAP_TRACK_EVERYTHING))
        return false;
    // Modes 0 and 6 always allow the interaction, and mode 2 or an unknown mode never does. Any
    // other mode allows it only while an object is tracked, so mode 1 with tracking off gives
    // false.
    const int mode = currentDeviceMode();
    if (mode == 2 || mode < 0)
        return false;
    if (mode == 0 || mode == 6)
        return true;
    return vizaTrackMode_ != ObjectTrackMode(0);
}

bool PtzObjectTracking::vizaGuideVisible() const
{
    if (vizaGuideDismissed_ || vizaGuideHiddenByConfig_)
        return false;
    const auto device = context_.controlledDeviceInfo();
    if (!device || device->connectedSta() != CONNECTED_STA_CONNECTED || device->deviceType() != kTargetIdType)
        return false;
    if (vizaTrackMode_ != ObjectTrackMode(0))
        return false;
    const int mode = currentDeviceMode();
    // The guide needs a mode in which tracking can start and no tracking yet, so it disappears as
    // soon as a target is followed.
    return (mode == 0 || mode == 6) && vizaInteractionEnabled();
}

bool PtzObjectTracking::supportsObjectTrackingTargetId() const
{
    const auto device = context_.controlledDeviceInfo();
    return device && device->deviceType() == kTargetIdType && device->firmwareConfig() &&
           device->firmwareConfig()->supportsObjectTrackingTargetId();
}

bool PtzObjectTracking::isTrackingModeActive() const
{
    const auto device = context_.controlledDeviceInfo();
    // Counts camera mode 1 as well as object tracking, while isObjectTracking counts mode 6
    // instead and works for any device type.
    return device && device->deviceType() == kTargetIdType &&
           (vizaTrackMode_ != ObjectTrackMode(0) || currentDeviceMode() == 1);
}

bool PtzObjectTracking::isObjectTracking() const
{
    return currentDeviceMode() == 6 || vizaTrackMode_ != ObjectTrackMode(0);
}

bool PtzObjectTracking::isObjectTrackReportEnabled() const
{
    // After an exit the stored switch may still say enabled, so the pending exit overrides it
    // until a new request or restart.
    if (vizaExitPending_)
        return false;
    const auto device = context_.controlledDeviceInfo();
    return device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->objectTrackReportEnable.value_or(false);
}

void PtzObjectTracking::confirmVizaTrackTarget(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex)
{
    // Mode 1 asks for a target by its box, while mode 2 below asks by a point and sends a box of
    // zero size.
    sendVizaTrackRequest(ObjectTrackMode(1), uiNx, uiNy, uiNw, uiNh, itemIndex);
}

void PtzObjectTracking::confirmVizaTrackPoint(double uiNx, double uiNy, int itemIndex)
{
    sendVizaTrackRequest(ObjectTrackMode(2), uiNx, uiNy, 0.0, 0.0, itemIndex);
}

void PtzObjectTracking::sendVizaTrackRequest(ObjectTrackMode mode, double uiNx, double uiNy, double uiNw, double uiNh,
                                             int itemIndex)
{
    if (!vizaInteractionEnabled())
        return;
    const auto item = context_.previewItemAt(itemIndex, "sendVizaTrackRequest");
    if (!item)
        return;
    const QString key = context_.controlledKey();
    // The slot at itemIndex must show the controlled device and be visible; otherwise its geometry
    // would convert the coordinates for the wrong picture.
    if (item->deviceKey != key || !item->info->userVisible())
        return;
    const ptz_track::Box video = ptz_track::previewToVideo({uiNx, uiNy, uiNw, uiNh}, ptz_vm::geometryOf(*item->info));
    qInfo() << "[PtzDeviceOptVM] sendVizaTrackRequest: mode" << int(mode) << "ui" << uiNx << uiNy << uiNw << uiNh
            << "video" << video.x << video.y << video.w << video.h;
    const float confidence = mode == ObjectTrackMode(1) ? 1.0f : 0.0f;
    // All local state is prepared before sending: the flag would drop the new target's reports,
    // the smoother would start from the old target's box, and the guard must already be armed when
    // an off report for the previous target arrives.
    vizaExitPending_ = false;
    vizaSmoother_.reset();
    retargetGuard_.arm(key);
    // The index operator creates the device's record on the first request. onObjectTrackReport
    // later compares the reported id with this record. An id of 0 means that none is used, and the
    // earlier frame is then not invalidated here.
    const quint8 id = ptz_track::nextTargetId(vizaTargetIds_[key], supportsObjectTrackingTargetId());
    if (id != 0)
        context_.tell(&PtzDeviceOptVM::sigVizaTrackingResultInvalidated);
    context_.peers()->sendSetObjectTrack(QString(), mode, id, float(video.x), float(video.y), float(video.w),
                                         float(video.h), confidence);
    context_.peers()->sendSetObjectTrackReport(QString(), true);
}

void PtzObjectTracking::changeTrackMode(ObjectTrackMode mode, bool centreCrop)
{
    // No change means no signals, yet a repeated off still clears the smoother, so that nothing of
    // an earlier target remains.
    if (mode == vizaTrackMode_) {
        if (mode == ObjectTrackMode(0))
            vizaSmoother_.reset();
        return;
    }
    // Both states follow from the mode, so they are read before it is replaced and compared
    // afterwards. Each signal goes out only when its own state changed, and listeners already see
    // the new mode.
    const bool wasActive = vizaTrackingActive();
    const bool wasLost = vizaTrackingLost();
    vizaTrackMode_ = mode;
    vizaSmoother_.reset();
    if (wasActive != vizaTrackingActive()) {
        // The crop is centred before the signal, so that listeners find it in place. Callers that
        // only switch tracking off pass false.
        if (centreCrop && vizaTrackingActive())
            centerSoftZoomCropOnTrackingActivated();
        context_.tell(&PtzDeviceOptVM::vizaTrackingActiveChanged);
    }
    if (wasLost != vizaTrackingLost())
        context_.tell(&PtzDeviceOptVM::vizaTrackingLostChanged);
}

void PtzObjectTracking::setVizaTrackMode(ObjectTrackMode mode)
{
    // Unlike changeTrackMode, setting the same mode again leaves the smoother alone, even for off.
    if (mode != vizaTrackMode_)
        changeTrackMode(mode, true);
}

void PtzObjectTracking::clearVizaTrackingLocalState()
{
    // The flag stays set until sendVizaTrackRequest or restart clears it; until then
    // onObjectTrackReport drops every report of the controlled device.
    vizaExitPending_ = true;
    retargetGuard_.cancel();
    changeTrackMode(ObjectTrackMode(0), false);
}

void PtzObjectTracking::exitVizaTracking()
{
    context_.peers()->sendSetObjectTrack(QString(), ObjectTrackMode(0), 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    context_.peers()->sendSetObjectTrackReport(QString(), false);
    clearVizaTrackingLocalState();
}

void PtzObjectTracking::dismissVizaGuide()
{
    if (vizaGuideDismissed_)
        return;
    vizaGuideDismissed_ = true;
    context_.tell(&PtzDeviceOptVM::vizaGuideVisibleChanged);
}

void PtzObjectTracking::centerSoftZoomCropOnTrackingActivated()
{
    const QString key = context_.controlledKey();
    for (const PtzPeers::PreviewSlot& item : context_.peers()->previewItems()) {
        if (item.deviceKey != key || !item.info)
            continue;
        // Half of the uncropped remainder goes on each side: a width of 0.5 gives x = 0.25, and a
        // full width of 1 gives 0. Only the first slot of the controlled device that has info is
        // changed.
        const float x = (1.0f - item.info->ptzW()) * 0.5f;
        const float y = (1.0f - item.info->ptzH()) * 0.5f;
        if (item.info->ptzX() != x)
            item.info->set_ptzX(x);
        if (item.info->ptzY() != y)
            item.info->set_ptzY(y);
        return;
    }
}

std::optional<ptz_track::PreviewGeometry> PtzObjectTracking::firstPreviewGeometry() const
{
    const QList<PtzPeers::PreviewSlot> items = context_.peers()->previewItems();
    if (items.isEmpty() || !items.first().info)
        return std::nullopt;
    return ptz_vm::geometryOf(*items.first().info);
}

void PtzObjectTracking::onObjectTrackReport(QString deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y,
                                            float w, float h, float conf)
{
    const qint64 enter = context_.clock().nowMs();
    // Logs why the report is left out. It returns nothing, so "return drop(...)" both logs and
    // leaves the method.
    const auto drop = [&](const char* reason) {
        qCDebug(lcLatency).nospace() << "[VizaLatency] stage=vm.drop reason=" << reason << " t=" << enter;
    };
    qCDebug(lcLatency).nospace() << "[VizaLatency] stage=vm.enter t=" << enter;
    if (!context_.isControlled(deviceKey))
        return drop("device_not_controlled");
    if (static_cast<quint8>(mode) > 3)
        return drop("invalid_mode");
    if (vizaExitPending_)
        return drop("exit_pending");
    // Shortly after a new request, an off report can still belong to the previous target, and
    // taking it would end the tracking just asked for.
    if (mode == ObjectTrackMode(0) && retargetGuard_.isActive())
        return drop("retarget_guard");
    // Must be worked out before changeTrackMode overwrites the old mode. Only the step from 3 to 0
    // tells that tracking exited.
    const bool lostExit = mode == ObjectTrackMode(0) && vizaTrackMode_ == ObjectTrackMode(3);
    if (mode != vizaTrackMode_)
        changeTrackMode(mode, true);
    if (lostExit)
        context_.tell(&PtzDeviceOptVM::sigVizaTrackingExited);
    if (mode == ObjectTrackMode(0))
        return drop("track_off");
    // Devices with target ids must report the id of the latest request, so boxes of an earlier
    // target are not drawn. With a last id of 5, a report for 4 is dropped.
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
    // In mode 3 the box is passed on as reported, and the reset makes smoothing start afresh when
    // tracking resumes.
    if (mode == ObjectTrackMode(3))
        vizaSmoother_.reset();
    else
        box = vizaSmoother_.apply(objId, static_cast<std::uint32_t>(ptz_track::geometryKey(*geometry)), box);
    // Smoothing computes new values, so the result is tested again. The reset keeps a bad value
    // from spreading into later boxes.
    if (!ptz_track::isFinite(box)) {
        vizaSmoother_.reset();
        return drop("non_finite");
    }
    qCDebug(lcLatency).nospace() << "[VizaLatency] stage=vm.flow t=" << enter << " done=" << context_.clock().nowMs();
    context_.tell(&PtzDeviceOptVM::sigVizaTrackingResult, box.x, box.y, box.w, box.h, objId, double(conf));
}

void PtzObjectTracking::onSetObjectTrackResult(QString deviceKey, ObjectTrackMode mode, bool success, quint8 code)
{
    // Success needs no action, because the track mode is taken from the reports and not from this
    // answer.
    if (!context_.isControlled(deviceKey) || success)
        return;
    // A rejected exit changes nothing here: the local state was already cleared when the exit was
    // sent.
    if (mode == ObjectTrackMode(0)) {
        qInfo() << "[PtzDeviceOptVM] onSetObjectTrackResult: exit(Off) request rejected by device, ignored";
        return;
    }
    retargetGuard_.fire(deviceKey);
    qWarning() << "[PtzDeviceOptVM] onSetObjectTrackResult: request rejected, mode" << int(mode) << "code" << code;
    // Code 0x40 is told as a failure of tracking itself, any other code as a failure for the
    // chosen target.
    if (code == 0x40)
        context_.tell(&PtzDeviceOptVM::sigVizaTrackingFailed);
    else
        context_.tell(&PtzDeviceOptVM::sigVizaTrackTargetFailed);
}

void PtzObjectTracking::onRetargetRefresh(const QString& deviceKey)
{
    // After an exit the device must not be asked again, as its answer would concern the tracking
    // that was just left.
    if (vizaExitPending_ || !context_.isControlled(deviceKey))
        return;
    context_.peers()->sendGetObjectTrack(deviceKey);
}

void PtzObjectTracking::onWirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps)
{
    const auto device = context_.registry()->findVideoDeviceByIndex(deviceIndex);
    if (!device)
        return;
    const QString key = device->deviceKey();
    if (!VideoDeviceManage::isWirelessDevice(device->deviceType()) || !context_.isControlled(key) ||
        device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    // Comes after the wireless, controlled and connected tests, so that only a notice really shown
    // starts the device's waiting time.
    if (!ptz_vm::takeNoticeTime(weakNetworkToastTimes_, key, context_.clock().nowMs(), kWeakNetworkToastMs))
        return;
    qInfo() << "onWirelessLinkDegraded: show weak network toast, device:" << key << deviceIndex << degradedRatio
            << actualFps;
    context_.tell(&PtzDeviceOptVM::sigShowWeakNetworkToast);
}
