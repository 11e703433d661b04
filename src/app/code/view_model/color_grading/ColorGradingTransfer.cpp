// The exchange with the camera: activation, the colour link, the simple-HSL payloads and
// replies, filters, LUT modes and hold-to-compare.
#include "ColorGradingPeers.h"
#include "ColorGradingVM.h"
#include "Debouncer.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"

#include <QColor>
#include <QDebug>
#include <QMetaEnum>

namespace {

// Writes one six-byte record: red, green, blue, then the hue, saturation and brightness offsets,
// the layout onSimpleHslRecv reads back. Colour 255, 0, 0 with offsets 10, 20, 30 becomes FF 00 00
// 0A 14 1E. Offsets must lie in 0 to 255, since only their low byte is kept.
void appendRecord(QByteArray& out, int r, int g, int b, const ColorGradingVM::HslOffsets& o)
{
    out.append(char(quint8(r)));
    out.append(char(quint8(g)));
    out.append(char(quint8(b)));
    out.append(char(quint8(o.hue & 0xFF)));
    out.append(char(quint8(o.saturation & 0xFF)));
    out.append(char(quint8(o.brightness & 0xFF)));
}

// For the log only; a value with no enum name is written as its number.
QByteArray filterText(ColorGrading::Filter f)
{
    const char* n = QMetaEnum::fromType<ColorGrading::Filter>().valueToKey(int(f));
    return n ? QByteArray(n) : QByteArray::number(int(f));
}

// Null means there is no cube file: Origin has none, nor has a value outside the enum. applyFilter
// has to tell the two apart.
const char* lutFileName(ColorGrading::Filter f)
{
    switch (f) {
    case ColorGrading::Filter::Posi: return "posi";
    case ColorGrading::Filter::Nega: return "nega";
    case ColorGrading::Filter::JFilm: return "jfilm";
    case ColorGrading::Filter::Bleach: return "bleach";
    case ColorGrading::Filter::Mono: return "mono";
    default: return nullptr;
    }
}

}  // namespace

void ColorGradingVM::sendLutMode(const QString& key, LutMode mode)
{
    peers_->sendSetLut3dMode(key, quint8(mode));
}

// Binds the view model to the controlled device and asks for the colour link. What depends on the
// link waits for onCdcOpenResult.
void ColorGradingVM::activate()
{
    // Leaves before active_ is set, so device updates do not reopen the link during the upgrade;
    // onUpgradeStartOrDone calls activate again when it ends.
    if (upgradeActive_) {
        qWarning().noquote() << "[ColorGradingVM] activate skipped: firmware upgrade in progress";
        return;
    }
    // Set before the device is looked up, so that if there is none yet, onControlledDeviceChanged
    // or onControlledDeviceUpdated can still open the link later.
    active_ = true;
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[ColorGradingVM] activate: no controlled device";
        return;
    }
    const ColorGrading::Filter saved = registry_->controlledGradingFilter();
    qInfo().noquote() << "[ColorGradingVM] activate, device:" << key << "lastFilter:" << filterText(saved);
    const std::optional<VnUsbDevice> usb = peers_->usbDeviceOf(key);
    if (!usb) {
        qCritical().noquote() << "[ColorGradingVM] activate: usb device not found:" << key;
        return;
    }
    refreshFilterIntensitySupport();
    // The slots and picked colours belong to one device. Another key starts from defaults until
    // the camera's reply fills them in; the same key, as after deactivate and activate, keeps the
    // edits.
    if (key != activeDeviceKey_) {
        qInfo().noquote() << "[ColorGradingVM] device switched:" << activeDeviceKey_ << "->" << key
                          << ", clear picked & reset presets";
        activeDeviceKey_ = key;
        pickedColors_.clear();
        selectedFavoriteIndex_ = -1;
        pickedSelected_ = false;
        selectedPreset_ = Red;
        for (auto it = presetOffsets_.begin(); it != presetOffsets_.end(); ++it)
            *it = HslOffsets{};
        // The filter is saved per device in the registry, so it can differ after a switch although
        // nothing was assigned here.
        emit currentFilterChanged();
        updateHasGradingEffect();
        emit favoriteColorsChanged();
        emit selectedFavoriteIndexChanged();
        emit selectedIsPickedChanged();
        emit selectedPresetChanged();
        emitOffsetsChanged();
        updateCurrentPresetModified();
    }
    // A filter needs its cube sent over the link, which is not open yet, so it is put off to
    // onCdcOpenResult. Origin needs only a mode command, which travels by HID and can go now.
    if (saved != ColorGrading::Filter::Origin)
        filterReplayPending_ = true;
    else
        sendLutMode(key, LutMode::SimpleHsl);
    peers_->openLink(*usb);
}

// Leaves activeDeviceKey_ and the slots alone, so activate can recognise the same device. A replay
// still waiting is cancelled, or a late open result would apply the filter after leaving.
void ColorGradingVM::deactivate()
{
    qInfo().noquote() << "[ColorGradingVM] deactivate";
    active_ = false;
    filterReplayPending_ = false;
    peers_->closeLink();
}

// Runs the work that waited for the link in a fixed order: pending reset, filter replay, then the
// read of the camera's HSL values, so that the read is requested last.
void ColorGradingVM::onCdcOpenResult(bool sta)
{
    if (!sta) {
        qCritical().noquote() << "[ColorGradingVM] cdc open failed";
        return;
    }
    if (resetPending_) {
        peers_->sendReset(pendingResetSelector_);
        resetPending_ = false;
    }
    if (filterReplayPending_) {
        // Cleared before applyFilter, which sets it again through tryReopenCdc if the link turns
        // out to be closed.
        filterReplayPending_ = false;
        const ColorGrading::Filter saved = registry_->controlledGradingFilter();
        qInfo().noquote() << "[ColorGradingVM] replay filter after reconnect:" << filterText(saved);
        applyFilter(saved);
    }
    // From here only a write made after this read makes its reply stale.
    hslSetSinceGet_ = false;
    peers_->sendSimpleHslGet();
}

// Packs the complete state, not just the last change, so one write covers several edits. The
// legacy form is six preset records, 36 bytes. The new form puts a count byte first and adds the
// picked colours: with two of them the count is 8 and the size 1 + 6 * 8 = 49 bytes.
QByteArray ColorGradingVM::buildSimpleHslData() const
{
    QByteArray out;
    if (protocolIsNew_) {
        out.reserve(1 + 6 * (6 + pickedColors_.size()));
        out.append(char(quint8(6 + pickedColors_.size())));
    } else {
        out.reserve(36);
    }
    for (const Anchor& a : kPresetAnchors)
        appendRecord(out, a.r, a.g, a.b, presetOffsets_.value(a.preset));
    if (protocolIsNew_) {
        for (const PickedColor& p : pickedColors_) {
            const QColor c = QColor::fromString(p.color);
            appendRecord(out, c.red(), c.green(), c.blue(), p.offsets);
        }
    }
    return out;
}

void ColorGradingVM::onSendDebounceTimeout()
{
    // Cleared even if the link is closed and nothing goes out; left set, it would make
    // onSimpleHslRecv drop every later reply.
    sendPending_ = false;
    if (!peers_->isLinkOpen()) {
        qWarning().noquote() << "[ColorGradingVM] send skipped, cdc not open";
        return;
    }
    // Marks the reply to any earlier read as outdated, since it may hold the values from before
    // this write.
    hslSetSinceGet_ = true;
    peers_->sendSimpleHslSet(buildSimpleHslData());
}

// Detects the payload layout from the reply, then takes over the camera's offsets and picked
// colours unless a local change is newer.
void ColorGradingVM::onSimpleHslRecv(const QByteArray& data)
{
    const qsizetype len = data.size();
    if (len == 0) {
        qCritical().noquote() << "[ColorGradingVM] simple hsl recv, empty";
        return;
    }
    const bool legacy = len == 36;
    // The size must agree with the count byte: 49 bytes need a count of 48 / 6 = 8, and 50 bytes
    // are refused because 49 is not a multiple of 6. A counted reply can never be 36 bytes long,
    // as 35 is not a multiple of 6 either, so the two layouts cannot be confused.
    const bool counted = !legacy && len >= 7 && (len - 1) % 6 == 0 && quint8(data[0]) == quint64(len - 1) / 6;
    if (!legacy && !counted) {
        qCritical().noquote() << "[ColorGradingVM] simple hsl recv, unrecognized len:" << len;
        return;
    }
    qInfo().noquote() << "[ColorGradingVM] protocol detected:" << (counted ? "new(1+6*N)" : "legacy(36B)")
                      << "recvLen:" << len;
    // Done before the stale checks: even a reply whose values are dropped shows which layout
    // buildSimpleHslData must use.
    setProtocolIsNew(counted);
    if (hslSetSinceGet_) {
        qInfo().noquote() << "[ColorGradingVM] simple hsl recv, stale (set after get), dropped";
        return;
    }
    // A change still to be written would be lost under the camera's older values.
    if (sendPending_) {
        qInfo().noquote() << "[ColorGradingVM] simple hsl recv, stale (change pending), dropped";
        return;
    }
    auto offsetsAt = [&data](qsizetype at) {
        return HslOffsets{quint8(data[at + 3]), quint8(data[at + 4]), quint8(data[at + 5])};
    };
    // Legacy records are matched by position, so their order must be that of kPresetAnchors; their
    // colour bytes are not read.
    if (legacy) {
        qInfo().noquote() << "[ColorGradingVM] simple hsl recv (legacy 36B)";
        for (int i = 0; i < 6; ++i)
            presetOffsets_[kPresetAnchors[i].preset] = offsetsAt(6 * i);
        emitOffsetsChanged();
        updateCurrentPresetModified();
        return;
    }
    const int n = quint8(data[0]);
    qInfo().noquote() << "[ColorGradingVM] simple hsl recv, anchors:" << n;
    QList<PickedColor> fresh;
    for (int k = 0; k < n; ++k) {
        const qsizetype at = 1 + 6 * k;
        const quint8 r = quint8(data[at]), g = quint8(data[at + 1]), b = quint8(data[at + 2]);
        bool anchor = false;
        // Counted records are matched by colour instead of position. An exact match with a preset
        // anchor updates that preset, anything else is a picked colour.
        for (const Anchor& a : kPresetAnchors) {
            if (a.r == r && a.g == g && a.b == b) {
                presetOffsets_[a.preset] = offsetsAt(at);
                anchor = true;
                break;
            }
        }
        // Picked colours past kMaxPicked are skipped, but the loop goes on because a preset record
        // may still follow.
        if (anchor || fresh.size() >= kMaxPicked)
            continue;
        const QString text = QColor(r, g, b).name();
        bool seen = false;
        for (const PickedColor& p : fresh)
            seen = seen || p.color == text;
        // If a colour is repeated, the first record wins.
        if (!seen)
            fresh.append(PickedColor{text, offsetsAt(at)});
    }
    // The list is replaced and announced only if its size, order, colours or offsets differ.
    bool changed = fresh.size() != pickedColors_.size();
    for (int i = 0; !changed && i < fresh.size(); ++i)
        changed = fresh[i].color != pickedColors_[i].color || !(fresh[i].offsets == pickedColors_[i].offsets);
    if (changed) {
        const bool hadPicked = selectedIsPicked();
        // The selection is remembered by colour, because the camera's list may hold the same
        // colour at another index. If it is gone, found stays -1 and the selection goes back to
        // the preset.
        const QString remembered = hadPicked ? pickedColors_[selectedFavoriteIndex_].color : QString();
        pickedColors_ = fresh;
        qInfo().noquote() << "[ColorGradingVM] simple hsl recv, picked colors reconciled:" << fresh.size();
        if (hadPicked) {
            int found = -1;
            for (int i = 0; i < pickedColors_.size() && found < 0; ++i)
                if (pickedColors_[i].color == remembered)
                    found = i;
            if (found != selectedFavoriteIndex_) {
                selectedFavoriteIndex_ = found;
                if (found == -1) {
                    pickedSelected_ = false;
                    emit selectedIsPickedChanged();
                }
                emit selectedFavoriteIndexChanged();
            }
        }
        emit favoriteColorsChanged();
    }
    qInfo().noquote() << "[ColorGradingVM] simple hsl recv, refresh ui";
    emitOffsetsChanged();
    updateCurrentPresetModified();
}

// Saves the filter for the controlled device and sends it. The filter is saved before the link is
// tested, because the replay after a reopen reads it back from the registry.
void ColorGradingVM::applyFilter(ColorGrading::Filter filter)
{
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[ColorGradingVM] applyFilter: no controlled device";
        return;
    }
    // A value outside the six is refused before it can reach the saved device list.
    const char* file = lutFileName(filter);
    if (filter != ColorGrading::Filter::Origin && !file) {
        qWarning().noquote() << "[ColorGradingVM] applyFilter: unknown filter:" << int(filter);
        return;
    }
    // A replay passes the value already saved, so it skips this block and only sends.
    if (filter != registry_->controlledGradingFilter()) {
        registry_->updateDeviceGradingFilter(key, filter);
        emit currentFilterChanged();
        updateHasGradingEffect();
    }
    // Nothing is lost by returning: once the link opens, onCdcOpenResult calls this method again
    // with the saved filter.
    if (!peers_->isLinkOpen()) {
        qWarning().noquote() << "[ColorGradingVM] applyFilter: cdc not open, try reopen";
        tryReopenCdc();
        return;
    }
    // Origin has no cube. The camera goes back to simple HSL and the current slots are written
    // again.
    if (filter == ColorGrading::Filter::Origin) {
        qInfo().noquote() << "[ColorGradingVM] applyFilter: origin -> simple HSL";
        sendLutMode(key, LutMode::SimpleHsl);
        requestSend();
        return;
    }
    const QByteArray payload = parseCubeToLut3d(QStringLiteral(":/res2/data/lut/%1.cube").arg(QLatin1String(file)));
    // Only a complete table may be sent; a cube that fails to parse leaves the camera's mode as it
    // was.
    if (payload.size() != kLutPayloadSize) {
        qCritical().noquote() << "[ColorGradingVM] applyFilter: parse cube failed:" << file
                              << "size:" << payload.size();
        return;
    }
    qInfo().noquote() << "[ColorGradingVM] applyFilter: cube ->" << file;
    sendLutMode(key, LutMode::Cube);
    peers_->sendCubeSet(payload);
}

// Returns true once an open was requested, not once the link is open.
bool ColorGradingVM::tryReopenCdc()
{
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty())
        return false;
    const std::optional<VnUsbDevice> usb = peers_->usbDeviceOf(key);
    if (!usb)
        return false;
    qInfo().noquote() << "[ColorGradingVM] reopen cdc:" << key;
    // Set for Origin too: the replay then sends the local slots instead of a cube.
    filterReplayPending_ = true;
    peers_->openLink(*usb);
    return true;
}

// Recovers a closed link when the registry reports news of the controlled device. With the link
// already open it does nothing, so frequent updates do not reopen it.
void ColorGradingVM::onControlledDeviceUpdated(const QString& deviceKey)
{
    if (!active_ || peers_->isLinkOpen() || deviceKey.isEmpty() || deviceKey != registry_->controlledDeviceKey())
        return;
    qInfo().noquote() << "[ColorGradingVM] controlled device updated, cdc closed, try reopen:" << deviceKey;
    tryReopenCdc();
}

// The old link is closed before activate opens one to the new device. A report naming the device
// already active is ignored.
void ColorGradingVM::onControlledDeviceChanged(std::pair<QString, quint32> device, std::pair<QString, quint32>)
{
    if (!active_ || device.first.isEmpty() || device.first == activeDeviceKey_)
        return;
    qInfo().noquote() << "[ColorGradingVM] controlled device changed while active:" << activeDeviceKey_ << "->"
                      << device.first;
    deactivate();
    activate();
}

void ColorGradingVM::switchLutMode(LutMode mode)
{
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[ColorGradingVM] switchLutMode: no controlled device";
        return;
    }
    qInfo().noquote() << "[ColorGradingVM] switchLutMode:" << QMetaEnum::fromType<LutMode>().valueToKey(int(mode));
    // Only noted here: the reset goes out at the next successful open, ahead of the filter replay
    // and the read.
    if (mode == LutMode::SimpleHsl) {
        resetPending_ = true;
        pendingResetSelector_ = 2;
    } else if (mode == LutMode::ProHsl) {
        if (peers_->isLinkOpen())
            peers_->sendReset(1);
        // Resets the local slots without requesting a write of them.
        resetAllColorSlots();
        sendLutMode(key, LutMode::ProHsl);
    }
}

// Starts hold-to-compare by switching the LUT off. State 1 waits for the acknowledgement of that,
// state 2 for the one after endCompare, and 0 means no wait.
void ColorGradingVM::beginCompare()
{
    const QString key = registry_->controlledDeviceKey();
    if (key.isEmpty()) {
        qWarning().noquote() << "[ColorGradingVM] beginCompare: no controlled device";
        return;
    }
    qInfo().noquote() << "[ColorGradingVM] beginCompare -> LUT off (show original)";
    compareState_ = 1;
    emit compareLoading(true);
    compareTimer_->start(kCompareTimeoutMs);
    sendLutMode(key, LutMode::Off);
}

void ColorGradingVM::endCompare()
{
    const ColorGrading::Filter saved = currentFilter();
    qInfo().noquote() << "[ColorGradingVM] endCompare -> reapply filter:" << filterText(saved);
    compareState_ = 2;
    emit compareLoading(false);
    // applyFilter may send no mode command, for instance with the link closed; the timeout then
    // ends the wait.
    compareTimer_->start(kCompareTimeoutMs);
    applyFilter(saved);
}

// The first mode acknowledgement from the controlled device ends the wait. Those from other
// devices are ignored, and with state 0 so are the ones caused by ordinary filter changes.
void ColorGradingVM::onLut3dModeSetResult(const QString& deviceKey, quint8)
{
    if (compareState_ == 0)
        return;
    const QString controlled = registry_->controlledDeviceKey();
    if (!controlled.isEmpty() && deviceKey != controlled)
        return;
    // The state is cleared before the signal, so a handler may start a new comparison without
    // having it wiped. compareFinished carries true after beginCompare and false after endCompare.
    const int state = std::exchange(compareState_, 0);
    compareTimer_->stop();
    qInfo().noquote() << "[ColorGradingVM] compare finished by device ack, restoringDefault:"
                      << (state == 1 ? "true" : "false");
    emit compareFinished(state == 1);
}

// Ends the wait as an acknowledgement would, so whoever waits for compareFinished is not left
// hanging if the camera stays silent.
void ColorGradingVM::onCompareTimeout()
{
    if (compareState_ == 0)
        return;
    const int state = std::exchange(compareState_, 0);
    qWarning().noquote() << "[ColorGradingVM] compare ack timeout, force finish, restoringDefault:"
                         << (state == 1 ? "true" : "false");
    emit compareFinished(state == 1);
}
