/*
 * Turns mode choices and preview clicks into focus and metering commands, and keeps the displayed
 * state in step with the device's records. A mode command first stores the mode as an intent, then
 * goes out through context_.peers(); later records overwrite the intents. The intents decide which
 * commands a clicked area produces, so a click sends nothing unless a custom mode is selected.
 * Option lists are built in full by the init methods and published by the filter methods, so a
 * rebuilt list is not seen until the matching filter runs.
 */
#include "PtzFocusMetering.h"

#include "AvDeviceInfo.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceCtrlConfigHelper.h"
#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"
#include "PtzObjectTracking.h"
#include "PtzPeers.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

using ptz_vm::makeRows;

namespace {

// A box side on the device's 0..255 scale: clamped to 0..1, then truncated.
quint8 squareByte(double v)
{
    // Clamping comes first because a box dragged past the edge gives values outside 0..1, which
    // would not fit a byte: 1.2 becomes 255, -0.1 becomes 0, and 0.5 gives 127.5, cut to 127.
    const double c = std::max(std::min(v, 1.0), 0.0);
    return static_cast<quint8>(c * 255.0);
}

SquareInfo encodeSquare(double nx, double ny, double nw, double nh)
{
    return SquareInfo{squareByte(nx), squareByte(ny), squareByte(nw), squareByte(nh)};
}

bool isZero(const SquareInfo& s)
{
    return s == SquareInfo{};
}

// The stored area of a device record, when it holds one that is not all zero.
std::optional<SquareInfo> storedSquare(const std::optional<VideoDeviceInfo>& device)
{
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->focusSquare)
        return std::nullopt;
    const SquareInfo s = *device->deviceCtrlConfig()->focusSquare;
    // An all-zero square is what the mode commands send when they have no area, so it counts as
    // nothing stored and is not sent again as a real area.
    if (isZero(s))
        return std::nullopt;
    return s;
}

using List = QList<ListItemConfig*>;

// A new full list of modes. Its old rows that are not published go later; the published
// ones go when the next filtered list replaces them.
void rebuildAll(List& all, const List& published, List rows)
{
    // The copy keeps the old row pointers reachable after the list is overwritten. Rows still
    // published must survive here, since the page goes on showing them until publishSupported
    // swaps the list.
    const List old = all;
    all = std::move(rows);
    for (ListItemConfig* item : old)
        if (!published.contains(item))
            item->deleteLater();
}

// Publishes the rows of all whose modes the model supports; rows of the list published
// before that are in no full list any more go later.
template <typename Set>
void publishSupported(const List& all, const List& published, const QSet<FocusMode>& modes, Set set)
{
    // published refers to the very member that set overwrites, so the old rows have to be copied
    // before the call. Without the copy, the loop below would walk the new list and leave the
    // outdated rows undeleted.
    const List old = published;
    List rows;
    for (ListItemConfig* item : all)
        if (modes.contains(FocusMode(quint8(item->value().toInt()))))
            rows.append(item);
    set(rows);
    // Rows dropped just because this model lacks the mode are still in the full list and stay
    // alive for the next model. Rows left from an earlier rebuild are in neither list now, so this
    // is the last chance to release them.
    for (ListItemConfig* item : old)
        if (!all.contains(item))
            item->deleteLater();
}

}  // namespace

PtzFocusMetering::PtzFocusMetering(const PtzDeviceContext& context, const PtzObjectTracking& tracking)
    : PtzFeature(context), tracking_(tracking)
{}

PtzFocusMetering::~PtzFocusMetering()
{
    // The published focus and metering rows are rows of the full lists, or of the full
    // lists of an earlier language.
    QSet<ListItemConfig*> rows;
    // The same pointer usually sits in both a full list and a published one. Collecting them in a
    // set makes each row be deleted once.
    for (auto* list : {&allMeterModeOptions_, &allFocusModeOptions_, &meterModeOptions_, &focusModeOptions_})
        for (ListItemConfig* item : *list)
            rows.insert(item);
    qDeleteAll(rows);
}

VN_PTZ_SETTER(PtzFocusMetering, setMeterModeOptions, const List&, meterModeOptions_, meterModeOptionsChanged)
VN_PTZ_SETTER(PtzFocusMetering, setFocusModeOptions, const List&, focusModeOptions_, focusModeOptionsChanged)
VN_PTZ_SETTER(PtzFocusMetering, setFocusModeIntent, int, focusModeIntent_, focusModeIntentChanged)
VN_PTZ_SETTER(PtzFocusMetering, setMeterModeIntent, int, meterModeIntent_, meterModeIntentChanged)
VN_PTZ_SETTER(PtzFocusMetering, setMeterFollowsFocus, bool, meterFollowsFocus_, meterFollowsFocusChanged)
VN_PTZ_SETTER(PtzFocusMetering, setWbFineTuneSupported, bool, wbFineTuneSupported_, wbFineTuneSupportedChanged)

// ---- option lists

void PtzFocusMetering::initMeterModeOptions()
{
    // The order here is the order shown, and it differs from the mode values: Average has value 3
    // but comes first. Filtering and commands use the value, not the position.
    rebuildAll(allMeterModeOptions_, meterModeOptions_,
               makeRows({{3, "Average"}, {0, "Central"}, {4, "Spot"}, {1, "FaceFocus"}, {2, "CustomFocus"}}));
}

void PtzFocusMetering::initFocusModeOptions()
{
    rebuildAll(allFocusModeOptions_, focusModeOptions_,
               makeRows({{0, "CenterFocus"}, {1, "FaceFocus"}, {2, "CustomFocus"}}));
}

void PtzFocusMetering::filterMeterOptions(DeviceType type)
{
    publishSupported(allMeterModeOptions_, meterModeOptions_,
                     DeviceCtrlConfigHelper::Instance()->getSupportedMeterModes(type),
                     [this](const List& rows) { setMeterModeOptions(rows); });
}

void PtzFocusMetering::filterFocusOptions(DeviceType type)
{
    publishSupported(allFocusModeOptions_, focusModeOptions_,
                     DeviceCtrlConfigHelper::Instance()->getSupportedFocusModes(type),
                     [this](const List& rows) { setFocusModeOptions(rows); });
}

// ---- following the controlled device

void PtzFocusMetering::followDeviceType(const VideoDeviceInfo& device)
{
    const DeviceType type = device.deviceType();
    setMeterFollowsFocus(ptz_vm::hasCapability(type, CAP_FOCUS_MODE));
    // Two conditions must hold: the model has the capability, and this device itself reports
    // support.
    setWbFineTuneSupported(ptz_vm::hasCapability(type, CAP_WB_FINE_TUNE) && device.supportWbFineTune());
}

void PtzFocusMetering::followFocusState(const VideoDeviceInfo& device)
{
    const std::optional<DeviceCtrlConfig>& config = device.deviceCtrlConfig();
    // A mode missing from the record becomes -1, which matches no option, so the previous device's
    // choice does not linger.
    setFocusModeIntent(config && config->focusMode ? int(*config->focusMode) : -1);
    setMeterModeIntent(config && config->meterMode ? int(*config->meterMode) : -1);
    // Runs after the intents are taken from the record, because it may replace the metering intent
    // with centre. In the reverse order the record's value would overwrite that.
    syncInitialMeterMode(device.deviceKey(), config);
}

void PtzFocusMetering::onDeviceCtrlConfigChanged(const QString& deviceKey,
                                                 const std::optional<DeviceCtrlConfig>& config)
{
    if (config && config->focusSquare)
        context_.tell(&PtzDeviceOptVM::focusAreaDataChanged);
    // Unlike followFocusState, a record without a mode leaves the current intent alone, so a
    // partial update does not clear the selection.
    if (config && config->focusMode && int(*config->focusMode) != focusModeIntent_)
        setFocusModeIntent(int(*config->focusMode));
    if (config && config->meterMode && int(*config->meterMode) != meterModeIntent_)
        setMeterModeIntent(int(*config->meterMode));
    syncInitialMeterMode(deviceKey, config);
}

void PtzFocusMetering::onSupportWbFineTuneChanged(QString deviceKey, bool supported)
{
    if (!context_.isControlled(deviceKey))
        return;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    // The model's capability is checked again, so a device's report alone cannot turn the control
    // on.
    setWbFineTuneSupported(ptz_vm::hasCapability(device->deviceType(), CAP_WB_FINE_TUNE) && supported);
}

bool PtzFocusMetering::isMeterBoundToCenterDevice(QString deviceKey) const
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // An unknown key gives false. This is the same capability that sets meterFollowsFocus_, but
    // looked up for the given device instead of the controlled one.
    return device && ptz_vm::hasCapability(device->deviceType(), CAP_FOCUS_MODE);
}

void PtzFocusMetering::syncInitialMeterMode(QString deviceKey, std::optional<DeviceCtrlConfig> config)
{
    // These early returns leave the flag unset, so a later record can still complete the sync once
    // the mode is known and the device is connected.
    if (initialMeterSynced_ || !config || !config->focusMode)
        return;
    if (!isMeterBoundToCenterDevice(deviceKey))
        return;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device || device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    // Set even when the focus mode is not custom: switching to region focus later does not trigger
    // this step until restartInitialSync clears the flag.
    initialMeterSynced_ = true;
    if (*config->focusMode == FocusMode::Custom) {
        qInfo() << "[PtzDeviceOptVM] initialize region focus with center metering, device:" << deviceKey;
        // Mode 2 does not reach the device here. The model is known to be bound to the centre, so
        // changeMeterMode turns 2 into 0, stores 0 as the intent and sends 0 with an empty square.
        changeMeterMode(deviceKey, 2);
    }
}

// ---- commands

void PtzFocusMetering::changeFocusMode(QString deviceKey, int mode)
{
    if (mode != focusModeIntent_)
        setFocusModeIntent(mode);
    if (mode == 2) {
        const QString key = deviceKey.isEmpty() ? context_.controlledKey() : deviceKey;
        // Returning to custom mode restores the area the device last reported. With none stored,
        // the call below sends custom mode with an all-zero square.
        if (const auto square = storedSquare(context_.registry()->findVideoDeviceByKey(key))) {
            context_.peers()->sendSetFocusMode(key, FocusMode::Custom, *square);
            return;
        }
    }
    context_.peers()->sendSetFocusMode(deviceKey, FocusMode(quint8(mode)), SquareInfo{});
}

void PtzFocusMetering::changeMeterMode(QString deviceKey, int mode)
{
    const QString key = deviceKey.isEmpty() ? context_.controlledKey() : deviceKey;
    // The replacement happens before the intent is stored, so the page highlights the mode really
    // sent.
    if (mode == 2 && isMeterBoundToCenterDevice(key))
        mode = 0;
    if (mode != meterModeIntent_)
        setMeterModeIntent(mode);
    if (mode == 2) {
        if (const auto square = storedSquare(context_.registry()->findVideoDeviceByKey(key))) {
            context_.peers()->sendSetMeterMode(key, FocusMode::Custom, *square);
            return;
        }
    }
    context_.peers()->sendSetMeterMode(key, FocusMode(quint8(mode)), SquareInfo{});
}

void PtzFocusMetering::setFocusMeteringAreaFromUI(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex)
{
    const auto item = context_.previewItemAt(itemIndex, "setFocusMeteringAreaFromUI");
    if (!item)
        return;
    // The box arrives relative to the preview and has to be converted to video coordinates, which
    // is what setMeteringArea encodes.
    const ptz_track::Box video = ptz_track::previewToVideo({uiNx, uiNy, uiNw, uiNh}, ptz_vm::geometryOf(*item->info));
    setMeteringArea(video.x, video.y, video.w, video.h);
}

void PtzFocusMetering::setMeteringArea(double nx, double ny, double nw, double nh)
{
    const QString key = context_.controlledKey();
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] setMeteringArea: no controlled device";
        return;
    }
    const auto device = context_.registry()->findVideoDeviceByKey(key);
    if (!device || !device->deviceCtrlConfig()) {
        qInfo() << "[PtzDeviceOptVM] setMeteringArea: device/ctrlConfig not found:" << key;
        return;
    }
    if (tracking_.isTrackingModeActive()) {
        qInfo() << "[PtzDeviceOptVM] setMeteringArea: ignored in tracking mode, deviceMode="
                << tracking_.deviceModeSelectedValue();
        return;
    }
    const SquareInfo square = encodeSquare(nx, ny, nw, nh);
    // The two checks are independent. With both intents at 2 on a model whose metering is not
    // bound to the centre, the same square goes out twice, once for focus and once for metering;
    // with neither at 2, nothing is sent.
    if (focusModeIntent_ == 2)
        context_.peers()->sendSetFocusMode(key, FocusMode::Custom, square);
    if (!isMeterBoundToCenterDevice(key) && meterModeIntent_ == 2)
        context_.peers()->sendSetMeterMode(key, FocusMode::Custom, square);
}

void PtzFocusMetering::setFocusArea(double nx, double ny, double nw, double nh)
{
    const QString key = context_.controlledKey();
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] setFocusArea: no controlled device";
        return;
    }
    if (tracking_.isTrackingModeActive()) {
        qInfo() << "[PtzDeviceOptVM] setFocusArea: ignored in tracking mode, deviceMode="
                << tracking_.deviceModeSelectedValue();
        return;
    }
    // Sends custom focus whatever the current intent is, and leaves the intent unchanged; it
    // catches up when a record reports the new mode.
    context_.peers()->sendSetFocusMode(key, FocusMode::Custom, encodeSquare(nx, ny, nw, nh));
}

void PtzFocusMetering::changeWbFineTune(QString deviceKey, int uiVal)
{
    const QString key = deviceKey.isEmpty() ? context_.controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] changeWbFineTune: no controlled device";
        return;
    }
    context_.peers()->sendSetWbFineTune(key, uiVal);
}

// ---- state shown

bool PtzFocusMetering::spotMeteringActive() const
{
    const QString key = context_.controlledKey();
    if (!context_.registry()->findVideoDeviceByKey(key) || tracking_.isTrackingModeActive())
        return false;
    // A selected custom mode is not enough: the matching parameter must also be on auto, Focus for
    // focusing and EV for metering. Metering is not considered when it follows focus.
    if (focusModeIntent_ == 2 && context_.peers()->isParamAuto(key, FilterParamKey::Focus))
        return true;
    return !meterFollowsFocus_ && meterModeIntent_ == 2 && context_.peers()->isParamAuto(key, FilterParamKey::EV);
}

QVariantMap PtzFocusMetering::focusAreaData() const
{
    const auto device = context_.controlledDeviceInfo();
    if (device && device->deviceCtrlConfig() && device->deviceCtrlConfig()->focusSquare) {
        const SquareInfo s = *device->deviceCtrlConfig()->focusSquare;
        // Reverses the byte encoding approximately, because truncation loses a little: 0.5 was
        // sent as 127 and comes back as about 0.498.
        return {{"nx", s.x / 255.0}, {"ny", s.y / 255.0}, {"nw", s.w / 255.0}, {"nh", s.h / 255.0}, {"valid", true}};
    }
    // Without a reported area, a box around the middle is returned (0.4 + 0.2 / 2 = 0.5), with
    // valid false to tell it from a real one.
    return {{"nx", 0.4}, {"ny", 0.4438}, {"nw", 0.2}, {"nh", 0.1125}, {"valid", false}};
}
