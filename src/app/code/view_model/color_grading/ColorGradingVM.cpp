/*
 * Holds the editing state of colour grading: offsets for the preset anchors and the picked
 * colours, which of them is selected, and the filter intensity. An edit changes the selected slot,
 * emits the change signals, recomputes the derived flags and calls requestSend; the debouncer
 * later has the whole state written to the camera. Camera reports come back through the peers'
 * signals and update the same fields. The filter itself is kept per device in the registry, so
 * code that changes it there must emit currentFilterChanged itself.
 */
#include "ColorGradingVM.h"

#include "ColorGradingPeers.h"
#include "Debouncer.h"
#include "DeviceCapabilityConfig.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QColor>
#include <QDebug>
#include <QMetaEnum>
#include <QVariantMap>

namespace {

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

template <typename E> QByteArray enumName(E value)
{
    const char* n = QMetaEnum::fromType<E>().valueToKey(int(value));
    return n ? QByteArray(n) : QByteArray::number(int(value));
}

}  // namespace

// The registry and peers are used from here on without a null test and are not owned through the
// QObject tree, so both must be valid and outlive this object.
ColorGradingVM::ColorGradingVM(VideoDeviceManage* registry, ColorGradingPeers* peers, vn::Clock clock, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers)
{
    // Every anchor gets an entry up front, so the loops over presetOffsets_ that reset or test all
    // presets miss none.
    for (const Anchor& a : kPresetAnchors)
        presetOffsets_.insert(a.preset, HslOffsets{});
    compareTimer_ = new vn::ClockTimer(clock, this);
    sendDebouncer_ = new Debouncer(
        kSendDebounceMs, [this] { onSendDebounceTimeout(); }, this, clock);
    // The debouncer is a child, deleted by the QObject destructor after this class's own members
    // are gone. A last callback at that point would run onSendDebounceTimeout on a half-destroyed
    // object.
    sendDebouncer_->flushOnDestroy = false;

    connect(peers_, &ColorGradingPeers::sigOpenResult, this, &ColorGradingVM::onCdcOpenResult);
    connect(peers_, &ColorGradingPeers::sigResetFactoryResult, this, &ColorGradingVM::onResetFactoryResult);
    connect(peers_, &ColorGradingPeers::sigSimpleHslRecv, this, &ColorGradingVM::onSimpleHslRecv);
    compareTimer_->setSingleShot(true);
    connect(compareTimer_, &vn::ClockTimer::timeout, this, &ColorGradingVM::onCompareTimeout);
    connect(peers_, &ColorGradingPeers::sigLut3dModeSetResult, this, &ColorGradingVM::onLut3dModeSetResult);
    connect(peers_, &ColorGradingPeers::sigVideoFilterIntensityRecv, this, &ColorGradingVM::onFilterIntensityRecv);
    connect(
        registry_, &VideoDeviceManage::deviceUpdated, this,
        [this](const QString& key, const VideoDeviceInfo&, const VideoDeviceInfo&) { onControlledDeviceUpdated(key); });
    connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this, &ColorGradingVM::onControlledDeviceChanged);
    connect(peers_, &ColorGradingPeers::sigStartOrDone, this, &ColorGradingVM::onUpgradeStartOrDone);
}

ColorGradingVM::~ColorGradingVM() = default;

// Without a controlled device the answer is Origin, so the views and updateHasGradingEffect see no
// filter.
ColorGrading::Filter ColorGradingVM::currentFilter() const
{
    if (registry_->controlledDeviceKey().isEmpty())
        return ColorGrading::Filter::Origin;
    return registry_->controlledGradingFilter();
}

// The index alone does not tell what is selected: setSelectedPreset clears only pickedSelected_
// and leaves the index standing. The range test lets callers index pickedColors_ directly after a
// true result.
bool ColorGradingVM::selectedIsPicked() const
{
    return pickedSelected_ && selectedFavoriteIndex_ >= 0 && selectedFavoriteIndex_ < pickedColors_.size();
}

// Returns a copy; a change has to be written back to the picked colour or the preset, as
// setComponent does.
ColorGradingVM::HslOffsets ColorGradingVM::currentSlot() const
{
    if (selectedIsPicked())
        return pickedColors_[selectedFavoriteIndex_].offsets;
    return presetOffsets_.value(selectedPreset_);
}

QVariantList ColorGradingVM::favoriteColors() const
{
    QVariantList out;
    for (int i = 0; i < pickedColors_.size(); ++i)
        out << QVariantMap{{"index", i}, {"color", pickedColors_[i].color}};
    return out;
}

// The three values are read from the selected slot, so they have to be announced after a change of
// selection as well as after an edit.
void ColorGradingVM::emitOffsetsChanged()
{
    emit hueOffsetChanged();
    emit saturationOffsetChanged();
    emit brightnessOffsetChanged();
}

// Call this after any change to the offsets or the selection, once the fields hold their new
// values. The modified flag covers the selected slot only.
void ColorGradingVM::updateCurrentPresetModified()
{
    const bool modified = !currentSlot().isCentred();
    if (modified != currentPresetModified_) {
        currentPresetModified_ = modified;
        emit currentPresetModifiedChanged();
    }
    // Runs even if the flag did not change, because another slot may have: resetting all colours
    // while a centred preset is selected leaves the flag false but can end the overall effect.
    updateHasGradingEffect();
}

// True if a filter other than Origin is set or any slot is off centre, selected or not. With
// Origin and all presets centred, one moved picked colour is enough. Each loop stops at the first
// hit.
void ColorGradingVM::updateHasGradingEffect()
{
    bool effect = currentFilter() != ColorGrading::Filter::Origin;
    for (auto it = presetOffsets_.cbegin(); !effect && it != presetOffsets_.cend(); ++it)
        effect = !it->isCentred();
    for (int i = 0; !effect && i < pickedColors_.size(); ++i)
        effect = !pickedColors_[i].offsets.isCentred();
    if (effect != hasGradingEffect_) {
        hasGradingEffect_ = effect;
        emit hasGradingEffectChanged();
    }
}

// The flag is set at once, not when the write goes out, so that a camera reply arriving in between
// cannot overwrite the edit.
void ColorGradingVM::requestSend()
{
    sendPending_ = true;
    sendDebouncer_->emitSignal();
}

// Common path of the three offset setters: it edits a copy of the selected slot, stores it back,
// then notifies and asks for a write.
void ColorGradingVM::setComponent(Component c, int offset)
{
    // Each offset travels as one byte, so 300 becomes 255 and -5 becomes 0. The comparison below
    // uses the clamped value: asking for 300 when the slot holds 255 neither signals nor sends.
    const int v = std::clamp(offset, 0, 255);
    HslOffsets slot = currentSlot();
    // A reference into the local copy, so the stored slot is untouched until the write-back below.
    qint32& field = c == Component::Hue ? slot.hue : c == Component::Saturation ? slot.saturation : slot.brightness;
    if (field == v)
        return;
    field = v;
    const bool picked = selectedIsPicked();
    if (picked)
        pickedColors_[selectedFavoriteIndex_].offsets = slot;
    else
        presetOffsets_[selectedPreset_] = slot;
    if (c == Component::Hue) {
        emit hueOffsetChanged();
        qInfo().noquote() << "[ColorGradingVM] setHueOffset picked:" << boolText(picked) << "value:" << v;
    } else if (c == Component::Saturation) {
        emit saturationOffsetChanged();
    } else {
        emit brightnessOffsetChanged();
    }
    updateCurrentPresetModified();
    requestSend();
}

void ColorGradingVM::setHueOffset(int offset)
{
    setComponent(Component::Hue, offset);
}
void ColorGradingVM::setSaturationOffset(int offset)
{
    setComponent(Component::Saturation, offset);
}
void ColorGradingVM::setBrightnessOffset(int offset)
{
    setComponent(Component::Brightness, offset);
}

// Accepts only presets that have an anchor, since a preset without one would have no record in the
// payload.
void ColorGradingVM::selectPreset(ColorPreset preset)
{
    bool known = false;
    for (const Anchor& a : kPresetAnchors)
        known = known || a.preset == preset;
    if (!known) {
        qWarning().noquote() << "[ColorGradingVM] Invalid preset value:" << enumName(preset);
        return;
    }
    setSelectedPreset(preset);
}

void ColorGradingVM::setSelectedPreset(ColorPreset preset)
{
    // Choosing the same preset again still counts as a change if a picked colour is selected at
    // the moment.
    if (!selectedIsPicked() && preset == selectedPreset_)
        return;
    selectedPreset_ = preset;
    pickedSelected_ = false;
    if (!presetOffsets_.contains(preset))
        presetOffsets_.insert(preset, HslOffsets{});
    const HslOffsets s = presetOffsets_.value(preset);
    qInfo().noquote() << "[ColorGradingVM] setSelectedPreset to:" << enumName(preset) << "hue:" << s.hue
                      << "sat:" << s.saturation << "bright:" << s.brightness;
    emit selectedPresetChanged();
    emit selectedIsPickedChanged();
    emitOffsetsChanged();
    updateCurrentPresetModified();
}

// Any index outside the list means no picked colour: it becomes -1 and the selection falls back to
// selectedPreset_.
void ColorGradingVM::setSelectedFavoriteIndex(int index)
{
    if (index < 0 || index >= pickedColors_.size())
        index = -1;
    const bool picked = index >= 0;
    // Both values are compared because the index outlives a change to a preset. With index 2 kept
    // and a preset selected, choosing 2 again must still select the picked colour.
    if (index == selectedFavoriteIndex_ && picked == pickedSelected_)
        return;
    selectedFavoriteIndex_ = index;
    pickedSelected_ = picked;
    qInfo().noquote() << "[ColorGradingVM] selectedFavoriteIndex:" << index << "isPicked:" << boolText(picked);
    emit selectedFavoriteIndexChanged();
    emit selectedIsPickedChanged();
    emitOffsetsChanged();
    updateCurrentPresetModified();
}

void ColorGradingVM::setColorPickState(ColorPickState state)
{
    if (!vn::vm::assign(colorPickState_, state))
        return;
    qInfo().noquote() << "[ColorGradingVM] colorPickState:" << enumName(state);
    emit colorPickStateChanged();
}

void ColorGradingVM::setSimpleModuleActive(bool active)
{
    if (!vn::vm::assign(simpleModuleActive_, active))
        return;
    qInfo().noquote() << "[ColorGradingVM] setSimpleModuleActive:" << boolText(active);
    emit simpleModuleActiveChanged();
}

// Resets the offsets of the selected slot only; a picked colour stays in the list.
void ColorGradingVM::resetCurrentPreset()
{
    const bool picked = selectedIsPicked();
    if (picked)
        pickedColors_[selectedFavoriteIndex_].offsets = HslOffsets{};
    else
        presetOffsets_[selectedPreset_] = HslOffsets{};
    emitOffsetsChanged();
    updateCurrentPresetModified();
    requestSend();
    qInfo().noquote() << "[ColorGradingVM] resetCurrentSlot picked:" << boolText(picked);
}

// Puts all offsets back to their defaults but keeps the picked colours and the selection. It does
// not request a write: restoreAllColors adds one, while switchLutMode does not.
void ColorGradingVM::resetAllColorSlots()
{
    for (auto it = presetOffsets_.begin(); it != presetOffsets_.end(); ++it)
        *it = HslOffsets{};
    for (PickedColor& p : pickedColors_)
        p.offsets = HslOffsets{};
    emit favoriteColorsChanged();
    emitOffsetsChanged();
    updateCurrentPresetModified();
}

void ColorGradingVM::restoreAllColors()
{
    resetAllColorSlots();
    requestSend();
    qInfo().noquote() << "[ColorGradingVM] restoreAllColors";
}

// Selects the colour, adding it if it is new, and returns its index, or -1 if it is one of the
// presets. If the list already holds kMaxPicked colours, the last one gives way and the new one
// takes its index.
int ColorGradingVM::addFavoriteColor(const QString& hexColor)
{
    const QColor c = QColor::fromString(hexColor);
    const int r = c.red(), g = c.green(), b = c.blue();
    // Compared by components and not by text, so #FF0000 and #ff0000 are the same colour. A picked
    // colour equal to an anchor must not get in, because onSimpleHslRecv would read its record
    // back as the preset.
    for (const Anchor& a : kPresetAnchors) {
        if (a.r == r && a.g == g && a.b == b) {
            qInfo().noquote() << "[ColorGradingVM] addFavoriteColor: RGB matches preset" << enumName(a.preset)
                              << "-> select it, skip add";
            setSelectedPreset(a.preset);
            return -1;
        }
    }
    for (int i = 0; i < pickedColors_.size(); ++i) {
        const QColor e = QColor::fromString(pickedColors_[i].color);
        if (e.red() == r && e.green() == g && e.blue() == b) {
            qInfo().noquote() << "[ColorGradingVM] addFavoriteColor: RGB duplicate -> select existing index:" << i;
            setSelectedFavoriteIndex(i);
            return i;
        }
    }
    if (pickedColors_.size() < kMaxPicked) {
        pickedColors_.append(PickedColor{hexColor, {}});
        qInfo().noquote() << "[ColorGradingVM] addFavoriteColor:" << hexColor << "index:" << pickedColors_.size() - 1;
    } else {
        pickedColors_.removeLast();
        pickedColors_.append(PickedColor{hexColor, {}});
        qInfo().noquote() << "[ColorGradingVM] addFavoriteColor (replace last):" << hexColor
                          << "index:" << pickedColors_.size() - 1;
    }
    // On both paths the new colour is the last entry.
    selectedFavoriteIndex_ = int(pickedColors_.size()) - 1;
    pickedSelected_ = true;
    emit favoriteColorsChanged();
    emit selectedFavoriteIndexChanged();
    emit selectedIsPickedChanged();
    emitOffsetsChanged();
    updateCurrentPresetModified();
    // Needed even though the new offsets are defaults: the colour itself is part of the payload.
    requestSend();
    return selectedFavoriteIndex_;
}

// Removes one colour and keeps the selected index in step with the shortened list.
void ColorGradingVM::removeFavoriteColor(int index)
{
    if (index < 0 || index >= pickedColors_.size()) {
        qWarning().noquote() << "[ColorGradingVM] removeFavoriteColor: invalid index:" << index;
        return;
    }
    qInfo().noquote() << "[ColorGradingVM] removeFavoriteColor:" << pickedColors_[index].color << "index:" << index;
    pickedColors_.removeAt(index);
    // With three colours, removing selected index 2 moves the selection to 1. Removing selected
    // index 0 leaves the index at 0, but it now names the next colour, so the signals are needed
    // although the number is unchanged.
    if (index == selectedFavoriteIndex_) {
        if (pickedColors_.isEmpty()) {
            selectedFavoriteIndex_ = -1;
            pickedSelected_ = false;
            emit selectedIsPickedChanged();
        } else if (selectedFavoriteIndex_ >= pickedColors_.size()) {
            selectedFavoriteIndex_ = int(pickedColors_.size()) - 1;
        }
        emit selectedFavoriteIndexChanged();
        emitOffsetsChanged();
        updateCurrentPresetModified();
    } else if (index < selectedFavoriteIndex_) {
        --selectedFavoriteIndex_;
        emit selectedFavoriteIndexChanged();
    }
    emit favoriteColorsChanged();
    // The removed colour may have been the last one off centre, even if it was not selected.
    updateHasGradingEffect();
    requestSend();
}

void ColorGradingVM::removeSelectedFavorite()
{
    if (selectedFavoriteIndex_ >= 0)
        removeFavoriteColor(selectedFavoriteIndex_);
}

// Afterwards selectedPreset_ is the current slot again, and in the new layout the next payload
// carries only the six presets. An empty list causes no signal and no write.
void ColorGradingVM::clearAllFavorites()
{
    if (pickedColors_.isEmpty())
        return;
    pickedColors_.clear();
    selectedFavoriteIndex_ = -1;
    pickedSelected_ = false;
    qInfo().noquote() << "[ColorGradingVM] clearAllFavorites";
    emit favoriteColorsChanged();
    emit selectedFavoriteIndexChanged();
    emit selectedIsPickedChanged();
    updateCurrentPresetModified();
    requestSend();
}

// Does not touch the favourites: whoever handles colorPicked decides what to do with the colour. A
// directly connected handler still sees the old pick state, as Idle is set afterwards.
void ColorGradingVM::confirmPickedColor(const QString& hexColor)
{
    qInfo().noquote() << "[ColorGradingVM] confirmPickedColor:" << hexColor;
    emit colorPicked(hexColor);
    setColorPickState(Idle);
}

void ColorGradingVM::setProtocolIsNew(bool isNew)
{
    if (!vn::vm::assign(protocolIsNew_, isNew))
        return;
    qInfo().noquote() << "[ColorGradingVM] protocol switched to:" << (isNew ? "new(1+6*N)" : "legacy(36B)");
    // The 36-byte layout has no room for picked colours, so keeping them would show entries the
    // camera never receives.
    if (!isNew && !pickedColors_.isEmpty()) {
        pickedColors_.clear();
        selectedFavoriteIndex_ = -1;
        pickedSelected_ = false;
        emit favoriteColorsChanged();
        emit selectedFavoriteIndexChanged();
        emit selectedIsPickedChanged();
    }
    emit supportsPickedColorChanged();
}

// The key is the enum value as an integer; labelKey is a key for the label and not the text to
// display.
QVariantList ColorGradingVM::filterList() const
{
    struct Row {
        ColorGrading::Filter key;
        const char* label;
        const char* img;
    };
    static constexpr Row rows[] = {
        {ColorGrading::Filter::Origin, "FilterOriginPalette", "qrc:res2/data/image/picture/filter/Origin.png"},
        {ColorGrading::Filter::Posi, "FilterPosi", "qrc:res2/data/image/picture/filter/Posi.png"},
        {ColorGrading::Filter::Nega, "FilterNega", "qrc:res2/data/image/picture/filter/Nega.png"},
        {ColorGrading::Filter::JFilm, "FilterJFilm", "qrc:res2/data/image/picture/filter/JFilm.png"},
        {ColorGrading::Filter::Bleach, "FilterBleachBypass", "qrc:res2/data/image/picture/filter/BleachBypass.png"},
        {ColorGrading::Filter::Mono, "FilterMonoBW", "qrc:res2/data/image/picture/filter/MonoBW.png"},
    };
    QVariantList out;
    for (const Row& r : rows)
        out << QVariantMap{
            {"key", int(r.key)}, {"labelKey", QString::fromLatin1(r.label)}, {"img", QString::fromLatin1(r.img)}};
    return out;
}

// Called on each activation that finds its USB device, because support depends on the type of the
// device.
void ColorGradingVM::refreshFilterIntensitySupport()
{
    const std::optional<VideoDeviceInfo> d = registry_->findVideoDeviceByKey(QString());
    const bool supported =
        d && DeviceCapabilityConfig::Instance()->hasCapability(d->deviceType(), CAP_VIDEO_FILTER_INTENSITY);
    if (supported != filterIntensitySupported_) {
        filterIntensitySupported_ = supported;
        emit filterIntensitySupportedChanged();
    }
    if (!supported)
        return;
    // -1 stands for not known yet, so the old device's value is not shown as the new one's. The
    // reply is a quint8 and can never equal -1, so the first one accepted is always announced.
    if (filterIntensity_ != -1) {
        filterIntensity_ = -1;
        emit filterIntensityChanged();
    }
    peers_->sendGetVideoFilterIntensity(registry_->controlledDeviceKey());
}

// Clamps to 1 to 100, so 0 becomes 1 and 150 becomes 100. The value is kept locally even if the
// device cannot take it, and is sent even if it equals the one already held.
void ColorGradingVM::setFilterIntensity(int value)
{
    value = std::clamp(value, 1, 100);
    if (value != filterIntensity_) {
        filterIntensity_ = value;
        emit filterIntensityChanged();
    }
    if (!filterIntensitySupported_)
        return;
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[ColorGradingVM] setFilterIntensity: no controlled device";
        return;
    }
    peers_->sendSetVideoFilterIntensity(key, quint8(value));
}

void ColorGradingVM::beginFilterIntensityDrag()
{
    intensityDragging_ = true;
}

// Replies were ignored during the drag, so the camera's value is asked for once more. The flag is
// cleared first, or that reply would be ignored as well.
void ColorGradingVM::endFilterIntensityDrag()
{
    intensityDragging_ = false;
    const QString key = registry_->controlledDeviceKey();
    if (filterIntensitySupported_ && !key.isEmpty())
        peers_->sendGetVideoFilterIntensity(key);
}

void ColorGradingVM::onFilterIntensityRecv(const QString& deviceKey, quint8 val)
{
    if (deviceKey != registry_->controlledDeviceKey())
        return;
    if (val < 1 || val > 100)
        qWarning().noquote() << "[ColorGradingVM] filter intensity recv out of range [1,100]. device:" << deviceKey
                             << "val:" << val;
    // While the user drags, a reply may answer an older setting and would pull the slider back.
    if (intensityDragging_) {
        qInfo().noquote() << "[ColorGradingVM] filter intensity recv while dragging, ignore. device:" << deviceKey
                          << "val:" << val;
        return;
    }
    if (int(val) == filterIntensity_)
        return;
    qInfo().noquote() << "[ColorGradingVM] filter intensity recv, device:" << deviceKey << "val:" << val;
    filterIntensity_ = val;
    emit filterIntensityChanged();
}

// upgradeActive_ already has its new value when activate is called below; activate refuses to run
// while it is true.
void ColorGradingVM::onUpgradeStartOrDone(bool isStart)
{
    if (!vn::vm::assign(upgradeActive_, isStart))
        return;
    emit upgradeActiveChanged();
    // Only if the simple module is in use; otherwise the link stays as it is.
    if (!isStart && simpleModuleActive_)
        activate();
}

// Brings the saved filter in line with a device that was reset. Failed resets and those reported
// with isRestart leave it unchanged.
void ColorGradingVM::onResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart)
{
    if (!isSuccess || isRestart || deviceKey.isEmpty())
        return;
    qInfo().noquote() << "[ColorGradingVM] onResetFactoryResult: reset gradingFilter to Origin, device:" << deviceKey;
    registry_->updateDeviceGradingFilter(deviceKey, ColorGrading::Filter::Origin);
    // The device that was reset need not be the controlled one; for another device only its saved
    // filter changes and the views are not notified.
    if (deviceKey == registry_->controlledDeviceKey()) {
        emit currentFilterChanged();
        updateHasGradingEffect();
    }
}
