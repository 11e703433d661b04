/*
 * Turns the controlled camera's stored parameters into row maps for the page, and the page's edits
 * into requests to the peers. A device change or a language switch rebuilds the groups, reads the
 * locks, restores the anti-flicker mode and then replays the stored parameters through the path
 * that live reports take. Parameter, filter and lock requests leave the local state alone: it
 * changes when the matching report comes back, and reports for other cameras are dropped. Device
 * records are looked up when needed and not kept between calls.
 */
#include "UvcConfigVM.h"

#include "DeviceCapabilityConfig.h"
#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

// The translation context for the texts built here. A translation filed under another context is
// not found, and translate() then returns the key itself.
constexpr const char* kContext = "VANTRELSTUDIO";

QString translated(const char* key)
{
    return QCoreApplication::translate(kContext, key);
}

// These are lookup keys for translated(), not display text, so their spelling has to match the
// translation entries. Changing one here alone would show the raw key on the page. Parameters not
// listed use the name FilterParam supplies.
const char* labelKeyOf(FilterParamKey key)
{
    switch (key) {
    case FilterParamKey::Brightness: return "Brightness";
    case FilterParamKey::Contrast: return "Contrast";
    case FilterParamKey::EV: return "Explosure";
    case FilterParamKey::Gain: return "ExplosureGain";
    case FilterParamKey::Sharpness: return "Clearity";
    case FilterParamKey::Saturation: return "Saturation";
    case FilterParamKey::Hue: return "ColorTone";
    case FilterParamKey::WhiteBalance: return "WhiteBalance";
    case FilterParamKey::BacklightContrast: return "BacklightContrast";
    case FilterParamKey::Focus: return "Focus";
    default: return FilterParam::getTranslatedName(key);
    }
}

QVariantMap stop(double position, const char* color)
{
    return {{QStringLiteral("position"), position}, {QStringLiteral("color"), QString::fromLatin1(color)}};
}

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

// The peers pointer is used unchecked throughout, so it must be non-null and outlive this object.
UvcConfigVM::UvcConfigVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent)
    : QObject(parent), registry_(registry ? registry : VideoDeviceManage::Instance()), peers_(peers)
{
    connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this, &UvcConfigVM::onControlledDeviceChanged);
    connect(peers_, &UvcConfigPeers::sigCurrentFilterChanged, this, &UvcConfigVM::onCurrentFilterChanged);
    connect(peers_, &UvcConfigPeers::sigUvcParamChanged, this, &UvcConfigVM::onUvcParamChanged);
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
            &UvcConfigVM::retranslateOptions);
    connect(peers_, &UvcConfigPeers::sigUvcExtLockStatusLoaded, this, &UvcConfigVM::onUvcExtLockStatusLoaded);
    connect(peers_, &UvcConfigPeers::sigUvcExtExposureLockChanged, this, &UvcConfigVM::onUvcExtExposureLockChanged);
    connect(peers_, &UvcConfigPeers::sigUvcExtWhiteBalanceLockChanged, this,
            &UvcConfigVM::onUvcExtWhiteBalanceLockChanged);
    connect(peers_, &UvcConfigPeers::sigUvcExtFocusLockChanged, this, &UvcConfigVM::onUvcExtFocusLockChanged);
    connect(peers_, &UvcConfigPeers::sigPowerLineModeChanged, this, &UvcConfigVM::onPowerLineModeChanged);
    // The signal covers later changes only, so a camera that is already controlled is loaded here.
    // This comes after the connections, so a report triggered by the load is not missed.
    onControlledDeviceChanged(registry_->controlledDevice(), {});
}

UvcConfigVM::~UvcConfigVM() = default;

QList<int> UvcConfigVM::toInts(const QList<FilterParamKey>& keys)
{
    QList<int> out;
    out.reserve(keys.size());
    for (FilterParamKey k : keys)
        out << int(k);
    return out;
}

// Automatic is the default: both an empty list and a first row without "isAuto" give true.
bool UvcConfigVM::firstIsAuto(const QVariantList& rows)
{
    if (rows.isEmpty())
        return true;
    const QVariantMap row = rows.first().toMap();
    return row.contains(QStringLiteral("isAuto")) ? row.value(QStringLiteral("isAuto")).toBool() : true;
}

bool UvcConfigVM::hasCap(DeviceType type, quint64 cap) const
{
    return DeviceCapabilityConfig::Instance()->hasCapability(type, DeviceCapability(cap));
}

// Builds the full map for one parameter: first the fields common to all rows, then display hints
// for the particular key. Label and side texts are translated now and stored as plain text, which
// is why a language switch has to rebuild the rows.
QVariantMap UvcConfigVM::buildRow(FilterParamKey key, const FilterParam& param)
{
    QVariantMap row{
        {QStringLiteral("id"), int(key)},
        {QStringLiteral("key"), FilterParam::getStrByKey(key)},
        {QStringLiteral("label"), translated(labelKeyOf(key))},
        {QStringLiteral("isAuto"), param.getIsAuto()},
        {QStringLiteral("min"), QVariant::fromValue<qint64>(param.getMin())},
        {QStringLiteral("max"), QVariant::fromValue<qint64>(param.getMax())},
        {QStringLiteral("val"), QVariant::fromValue<qint64>(param.getVal())},
        {QStringLiteral("isShowAuto"), param.getIsShowAuto()},
        {QStringLiteral("unit"), key == FilterParamKey::EV             ? QStringLiteral("EV")
                                 : key == FilterParamKey::WhiteBalance ? QStringLiteral("K")
                                                                       : QString()},
    };
    switch (key) {
    case FilterParamKey::Brightness: row.insert(QStringLiteral("reverseGradientInDark"), true); break;
    case FilterParamKey::Contrast:
    case FilterParamKey::Sharpness:
    case FilterParamKey::Saturation:
    case FilterParamKey::BacklightContrast: row.insert(QStringLiteral("reverseGradient"), true); break;
    case FilterParamKey::Hue: row.insert(QStringLiteral("flatGradient"), true); break;
    case FilterParamKey::EV: row.insert(QStringLiteral("bottomSpacing"), 12); break;
    // insert replaces an existing entry, so the isShowAuto set above from the record is overridden
    // with false. The row carries "EV" as the parameter whose auto state it follows instead of
    // offering its own switch.
    case FilterParamKey::Gain:
        row.insert(QStringLiteral("hideLabel"), false);
        row.insert(QStringLiteral("isShowAuto"), false);
        row.insert(QStringLiteral("compactMode"), true);
        row.insert(QStringLiteral("followAutoFrom"), QStringLiteral("EV"));
        break;
    case FilterParamKey::WhiteBalance:
        // Positions run from 0 to 1 along the slider, in ascending order, from the blue end to the
        // orange end.
        row.insert(QStringLiteral("gradientStops"),
                   QVariantList{stop(0.0, "#7DCBFF"), stop(0.2404, "#B9EFFF"), stop(0.5034, "#EDFFED"),
                                stop(0.7618, "#F4E3B9"), stop(1.0, "#FF9781")});
        break;
    case FilterParamKey::Focus:
        row.insert(QStringLiteral("leftText"), translated("Far"));
        row.insert(QStringLiteral("rightText"), translated("Near"));
        row.insert(QStringLiteral("showValueEditor"), false);
        row.insert(QStringLiteral("flatGradient"), true);
        break;
    default: break;
    }
    return row;
}

// Divides by 100 and keeps one decimal: raw 100 gives 1.0, 124 gives 1.2, and 125 becomes 12.5,
// rounds to 13 and gives 1.3.
double UvcConfigVM::zoomValueOf(qint64 raw)
{
    // std::round rounds halves away from zero.
    return std::round(double(raw) / 100.0 * 10.0) / 10.0;
}

// Gives one row for each key, in the order of the keys. A key the camera has no record for still
// gets a row, made from a default FilterParam, so the rows stay in step with the key list.
QVariantList UvcConfigVM::rowsOf(const QList<FilterParamKey>& keys, const ParamMap& params) const
{
    QVariantList rows;
    for (FilterParamKey k : keys)
        rows << buildRow(k, params.value(k));
    return rows;
}

// Loads the page for a camera; also called by the constructor and by retranslateOptions, so it
// must stay repeatable for the same device. The second argument is ignored. If the key matches no
// device it returns before touching anything, and the page keeps what it showed.
void UvcConfigVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice, std::pair<QString, quint32>)
{
    const QString key = controlledDevice.first;
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(key);
    if (!device)
        return;

    filterGroup_.clear();
    for (const Filter& f : device->filters()) {
        const QString name = Filter::getStrByKey(f.getKey());
        // A custom filter gets no bottom tag and a small icon of 20; the others show their name
        // and use 80.
        filterGroup_ << QVariantMap{
            {QStringLiteral("buttonKey"), name},
            {QStringLiteral("bgImageSource"), f.getImg()},
            {QStringLiteral("bottomTagText"), f.getIsCustom() ? QString() : name},
            {QStringLiteral("topRightTagText"), QString()},
            {QStringLiteral("iconSize"), f.getIsCustom() ? 20 : 80},
        };
    }
    emit filterGroupDataChanged();

    const QString deviceKey = device->deviceKey();
    buildEffectExposureColour(deviceKey);
    buildAdvancedFocus(deviceKey);
    // Looked up again after the builders have emitted their signals, so the zoom comes from the
    // registry's current record and not from the copy taken at the start.
    if (const auto fresh = registry_->findVideoDeviceByKey(deviceKey)) {
        setZoomFrom(fresh->uvcParams().value(FilterParamKey::Zoom).getVal());
    }
    loadLocks(deviceKey);

    const QString active = Filter::getStrByKey(device->currentFilter());
    if (active != activeFilterKey_) {
        activeFilterKey_ = active;
        emit activeFilterKeyChanged();
    }

    // The capability is worked out on each read and not stored, so this signal is what makes a
    // binding ask again for the new camera.
    emit hasAntiFlickerAutoCapabilityChanged();
    restorePowerLineMode(*device);

    const std::optional<VideoDeviceInfo> replay = registry_->findVideoDeviceByKey(deviceKey);
    if (!replay)
        return;
    const ParamMap params = replay->uvcParams();
    // Marks the loop below as a replay, so that a stored manual exposure does not make
    // runReactions write the gain to the camera. The calls are direct, so the flag covers them
    // all, and it must be cleared right after or live EV reports would be treated as replays too.
    replaying_ = true;
    // The replay also fills state that the builders leave out, such as the active anti-flicker
    // text taken from PowerLineFrequency.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        onUvcParamChanged(replay->deviceKey(), it.key(), it.value());
    replaying_ = false;
}

// Builds the effect, exposure and colour groups from one reading of the device. In each group the
// keys are replaced and announced before the rows, so a handler of the keys signal still sees the
// former rows.
void UvcConfigVM::buildEffectExposureColour(const QString& deviceKey)
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    const DeviceType type = device->deviceType();
    const bool withGain = !hasCap(type, CAP_NO_GAIN);
    const ParamMap params = device->uvcParams();

    effectKeys_ = {FilterParamKey::EV,       FilterParamKey::WhiteBalance, FilterParamKey::Brightness,
                   FilterParamKey::Contrast, FilterParamKey::Hue,          FilterParamKey::Saturation};
    // Index 1 puts the gain directly after EV. With gain the group has seven keys, starting EV,
    // Gain, WhiteBalance; a type with CAP_NO_GAIN has six.
    if (withGain)
        effectKeys_.insert(1, FilterParamKey::Gain);
    emit effectUvcParamKeysChanged();
    effectRows_ = rowsOf(effectKeys_, params);
    emit effectUvcParamsChanged();

    QList<FilterParam> modelParams;
    // These records are made from the key alone; the camera's stored values go into the row maps.
    for (FilterParamKey k : effectKeys_)
        modelParams << FilterParam(k);
    paramsModel_.setParams(modelParams);

    exposureKeys_ = {FilterParamKey::EV};
    if (withGain)
        exposureKeys_ << FilterParamKey::Gain;
    emit exposureParamKeysChanged();
    exposureRows_ = rowsOf(exposureKeys_, params);
    emit exposureParamsChanged();

    colorKeys_ = {FilterParamKey::WhiteBalance, FilterParamKey::Brightness, FilterParamKey::Contrast,
                  FilterParamKey::Hue, FilterParamKey::Saturation};
    // This type shows sharpness and backlight contrast among the colours. buildAdvancedFocus
    // leaves its advanced group empty for the same type, so the two conditions must change
    // together or the rows appear twice or not at all.
    if (type == toDeviceType(0x0116))
        colorKeys_ << FilterParamKey::Sharpness << FilterParamKey::BacklightContrast;
    emit colorParamKeysChanged();
    colorRows_ = rowsOf(colorKeys_, params);
    emit colorParamsChanged();

    // Anti-flicker counts as enabled while exposure is automatic. runReactions applies the same
    // rule to later EV reports.
    antiFlickerEnabled_ = params.value(FilterParamKey::EV).getIsAuto();
    emit antiFlickerEnabledChanged();
    whiteBalanceAuto_ = params.value(FilterParamKey::WhiteBalance).getIsAuto();
    emit whiteBalanceAutoChanged();
}

// Chooses both groups by device type. 0x00DD and 0x0126 get sharpness and backlight contrast but
// no focus row, 0x0116 gets an empty advanced group and a focus row, and other types get sharpness
// and focus.
void UvcConfigVM::buildAdvancedFocus(const QString& deviceKey)
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    const DeviceType type = device->deviceType();
    const bool dd = type == toDeviceType(0x00DD) || type == toDeviceType(0x0126);
    const ParamMap params = device->uvcParams();

    if (type == toDeviceType(0x0116))
        advancedKeys_.clear();
    else if (dd)
        advancedKeys_ = {FilterParamKey::Sharpness, FilterParamKey::BacklightContrast};
    else
        advancedKeys_ = {FilterParamKey::Sharpness};
    emit advanceUvcParamKeysChanged();
    advancedRows_ = rowsOf(advancedKeys_, params);
    emit advanceUvcParamsChanged();

    if (dd)
        focusKeys_.clear();
    else
        focusKeys_ = {FilterParamKey::Focus};
    emit focusParamKeysChanged();
    focusRows_ = rowsOf(focusKeys_, params);
    emit focusParamsChanged();
}

// Settles whether the camera has the lock controls before asking for their states, so a camera
// without them is not queried.
void UvcConfigVM::loadLocks(const QString& deviceKey)
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device) {
        supportsUvcExtLock_ = false;
        emit supportsUvcExtLockChanged();
        return;
    }
    const bool supports = hasCap(device->deviceType(), CAP_UVC_EXT_LOCK);
    if (supports != supportsUvcExtLock_) {
        supportsUvcExtLock_ = supports;
        emit supportsUvcExtLockChanged();
    }
    if (!supports)
        return;
    bool e = false;
    bool w = false;
    bool f = false;
    // The three flags mean something only when the call returns true; otherwise the known lock
    // states stay. A good result takes the same path as a report from the device.
    if (peers_->getUvcExtLockStatus(deviceKey, e, w, f))
        onUvcExtLockStatusLoaded(deviceKey, e, w, f);
}

void UvcConfigVM::restorePowerLineMode(const VideoDeviceInfo& device)
{
    const std::optional<DeviceCtrlConfig> config = device.deviceCtrlConfig();
    const bool hasReadback = config && config->isPowerLineAutoMode.has_value();
    // Automatic unless the device has reported manual: no configuration gives true, a
    // configuration without the value gives true, and only a stored false gives false.
    const bool isAutoMode = !(hasReadback && !*config->isPowerLineAutoMode);
    qInfo().noquote() << "[UvcConfigVM] restore power line mode, deviceKey:" << device.deviceKey()
                      << "| hasReadback:" << boolText(hasReadback) << "| isAutoMode:" << boolText(isAutoMode);
    // Goes through the report handler, so the change signal is emitted just when the mode differs
    // from the one shown.
    onPowerLineModeChanged(device.deviceKey(), isAutoMode);
}

// Also what moves the page's selection after changeActiveFilterKey, which does not set the active
// filter itself.
void UvcConfigVM::onCurrentFilterChanged(const QString& deviceKey, FilterKey currentFilter)
{
    if (deviceKey != registry_->controlledDeviceKey())
        return;
    const QString name = Filter::getStrByKey(currentFilter);
    if (name != activeFilterKey_) {
        activeFilterKey_ = name;
        emit activeFilterKeyChanged();
    }
}

// Entry point for live reports and for the replay. Rows are refreshed before the reactions, so a
// handler of a reaction's signal already finds the new values in them.
void UvcConfigVM::onUvcParamChanged(const QString& deviceKey, FilterParamKey filterParamKey,
                                    const FilterParam& filterParam)
{
    if (deviceKey != registry_->controlledDeviceKey() || !registry_->findVideoDeviceByKey(deviceKey))
        return;
    updateRows(filterParamKey, filterParam);
    runReactions(deviceKey, filterParamKey, filterParam);
}

void UvcConfigVM::updateRows(FilterParamKey key, const FilterParam& param)
{
    // Each entry ties a key list to its rows and to the signal that announces them, so a new group
    // needs one more line here. A parameter may sit in several groups: an EV report rebuilds a row
    // in both the effect and the exposure group and emits both signals.
    const Group groups[] = {
        {&effectKeys_, &effectRows_, &UvcConfigVM::effectUvcParamsChanged},
        {&advancedKeys_, &advancedRows_, &UvcConfigVM::advanceUvcParamsChanged},
        {&focusKeys_, &focusRows_, &UvcConfigVM::focusParamsChanged},
        {&exposureKeys_, &exposureRows_, &UvcConfigVM::exposureParamsChanged},
        {&colorKeys_, &colorRows_, &UvcConfigVM::colorParamsChanged},
    };
    const QString name = FilterParam::getStrByKey(key);
    for (const Group& g : groups) {
        if (!g.keys->contains(key))
            continue;
        for (QVariant& row : *g.rows) {
            if (row.toMap().value(QStringLiteral("key")).toString() == name) {
                row = buildRow(key, param);
                emit(this->*g.rowsChanged)();
                // Leaves the loop straight after the signal, so the iteration does not go on over
                // a list that a handler may have rebuilt.
                break;
            }
        }
    }
}

// Updates the state that depends on a single parameter. White balance and the anti-flicker flag
// are announced on change only, the anti-flicker text and the zoom at every report.
void UvcConfigVM::runReactions(const QString& deviceKey, FilterParamKey key, const FilterParam& param)
{
    switch (key) {
    case FilterParamKey::WhiteBalance:
        if (param.getIsAuto() != whiteBalanceAuto_) {
            whiteBalanceAuto_ = param.getIsAuto();
            qInfo().noquote() << "[UvcConfigVM] whiteBalanceAuto ->" << boolText(whiteBalanceAuto_);
            emit whiteBalanceAutoChanged();
        }
        break;
    case FilterParamKey::EV: {
        if (param.getIsAuto() != antiFlickerEnabled_) {
            antiFlickerEnabled_ = param.getIsAuto();
            emit antiFlickerEnabledChanged();
        }
        // Manual exposure keeps the gain manual too. A replay of stored values (device
        // load, language switch) is no camera report and writes nothing.
        if (param.getIsAuto() || replaying_)
            break;
        const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(deviceKey);
        if (!device || hasCap(device->deviceType(), CAP_NO_GAIN))
            break;
        // Sends the stored gain value back with auto off, so the level stays and just the mode is
        // set. The gain report that may follow reaches the default branch, so this cannot loop.
        peers_->changeUvcParam(deviceKey, FilterParamKey::Gain,
                               device->uvcParams().value(FilterParamKey::Gain).getVal(), false);
        break;
    }
    case FilterParamKey::PowerLineFrequency:
        activeAntiFlicker_ = FilterParam::getPowerLineFrequencyStrByKey(PowerLineFrequencyType(param.getVal()));
        emit activeAntiFlickerChanged();
        break;
    case FilterParamKey::Zoom: setZoomFrom(param.getVal()); break;
    default: break;
    }
}

void UvcConfigVM::setZoomFrom(qint64 raw)
{
    zoomFilterValue_ = zoomValueOf(raw);
    emit zoomFilterValueChanged();
}

// Texts are fixed in the rows when they are built, so the whole page is loaded again in the new
// language. Running as a device load keeps the parameter pass a replay, which writes no gain.
void UvcConfigVM::retranslateOptions()
{
    onControlledDeviceChanged(registry_->controlledDevice(), {});
}

// The empty key asks the registry for the controlled camera. The filter is selected first and
// applied second, both with the key of the device that was found.
void UvcConfigVM::changeActiveFilterKey(const QString& key)
{
    qDebug().noquote() << "key:" << key;
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(QString());
    if (!device)
        return;
    const FilterKey filterKey = Filter::getKeyByStr(key);
    peers_->changeCurrentFilter(device->deviceKey(), filterKey);
    peers_->applyFilter(device->deviceKey(), filterKey);
}

// Only sends the request; the rows change when sigUvcParamChanged reports the result. long has 32
// bits on Windows, hence the widening to qint64 for the peer call and the log.
void UvcConfigVM::changeUvcParam(const QString& key, long value, bool isAuto)
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(QString());
    if (!device) {
        qWarning().noquote() << "[UvcConfigVM] changeUvcParam ignored, no controlled device, key:" << key
                             << "| value:" << qint64(value) << "| isAuto:" << boolText(isAuto);
        return;
    }
    peers_->changeUvcParam(device->deviceKey(), FilterParam::getKeyByStr(key), qint64(value), isAuto);
}

void UvcConfigVM::commitSonixParam(const QString& key)
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(QString());
    if (!device) {
        qWarning().noquote() << "[UvcConfigVM] commitSonixParam ignored, no controlled device, key:" << key;
        return;
    }
    peers_->commitSonixParam(device->deviceKey(), FilterParam::getKeyByStr(key));
}

// Finds the row by the parameter's name, looking in the effect, advanced and focus groups in that
// order. Exposure needs no search of its own, since its keys, EV and Gain, are also in the effect
// group. An invalid QVariant means no row was found.
QVariant UvcConfigVM::getParamByKeyFromList(int keyId) const
{
    qDebug().noquote() << "getParamByKeyFromList keyId:" << keyId;
    const FilterParamKey key = FilterParamKey(keyId);
    const QString name = FilterParam::getStrByKey(key);
    const auto find = [&name](const QVariantList& rows) -> QVariant {
        for (const QVariant& row : rows)
            if (row.toMap().value(QStringLiteral("key")).toString() == name)
                return row;
        return {};
    };
    if (effectKeys_.contains(key)) {
        const QVariant hit = find(effectRows_);
        if (hit.isValid()) {
            qDebug().noquote() << "getParamByKeyFromList itemKey:" << name;
            return hit;
        }
    }
    if (advancedKeys_.contains(key)) {
        const QVariant hit = find(advancedRows_);
        if (hit.isValid())
            return hit;
    }
    if (focusKeys_.contains(key))
        return find(focusRows_);
    return {};
}

// ---- Modes, anti-flicker, locks and zoom ----

bool UvcConfigVM::hasAntiFlickerAutoCapability() const
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(QString());
    if (!device) {
        qInfo().noquote() << "[UvcConfigVM] hasAntiFlickerAutoCapability: device not found, return false";
        return false;
    }
    // Takes the type from the USB connection, unlike the gain and lock checks, which use the type
    // in the registry record. setAntiFlickerAutoMode asks the same way, so the page and the setter
    // agree.
    const DeviceType type = peers_->usbDeviceType(device->deviceKey());
    const bool has = hasCap(type, CAP_ANTI_FLICKER_AUTO);
    qInfo().noquote() << "[UvcConfigVM] hasAntiFlickerAutoCapability:"
                      << "deviceKey:" << device->deviceKey() << "| deviceType:" << quint32(type)
                      << "| hasCapability:" << boolText(has);
    return has;
}

// Switches between automatic and a fixed frequency, in a way that depends on the camera. A repeat
// of the current mode sends nothing.
void UvcConfigVM::setAntiFlickerAutoMode(bool autoMode)
{
    if (autoMode == antiFlickerAutoMode_)
        return;
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(QString());
    if (!device)
        return;
    const QString deviceKey = device->deviceKey();
    const DeviceType type = peers_->usbDeviceType(deviceKey);
    // Zero stands for no frequency to go back to: with an empty text, switching to manual sends no
    // frequency at all.
    const qint64 manualValue =
        activeAntiFlicker_.isEmpty() ? 0 : qint64(FilterParam::getPowerLineFrequencyKeyByStr(activeAntiFlicker_));
    if (hasCap(type, CAP_ANTI_FLICKER_AUTO)) {
        // The mode field is not set on this path; it follows when the device's report reaches
        // onPowerLineModeChanged. Going manual also sends the last known frequency, after the mode
        // command.
        peers_->sendSetPowerLineMode(deviceKey, autoMode);
        if (!autoMode && manualValue != 0)
            peers_->changeUvcParam(deviceKey, FilterParamKey::PowerLineFrequency, manualValue, false);
    } else {
        if (autoMode)
            peers_->changeUvcParam(deviceKey, FilterParamKey::PowerLineFrequency, 0, false);
        else if (manualValue != 0)
            peers_->changeUvcParam(deviceKey, FilterParamKey::PowerLineFrequency, manualValue, false);
        // No mode command is sent on this path, and automatic is expressed by writing frequency 0.
        // The field is therefore set here at once, without waiting for a mode report.
        antiFlickerAutoMode_ = autoMode;
        emit antiFlickerAutoModeChanged();
    }
    qInfo().noquote() << "[UvcConfigVM] setAntiFlickerAutoMode:" << boolText(autoMode);
}

// The argument is the text of one frequency. The value is changed first and committed second, and
// the shown text follows when the parameter report arrives.
void UvcConfigVM::changeActiveAntiFlicker(const QString& list)
{
    const std::optional<VideoDeviceInfo> device = registry_->findVideoDeviceByKey(QString());
    if (!device)
        return;
    const qint64 value = qint64(FilterParam::getPowerLineFrequencyKeyByStr(list));
    peers_->changeUvcParam(device->deviceKey(), FilterParamKey::PowerLineFrequency, value, false);
    peers_->commitSonixParam(device->deviceKey(), FilterParamKey::PowerLineFrequency);
}

void UvcConfigVM::onPowerLineModeChanged(const QString& deviceKey, bool isAutoMode)
{
    if (deviceKey != registry_->controlledDeviceKey() || isAutoMode == antiFlickerAutoMode_)
        return;
    antiFlickerAutoMode_ = isAutoMode;
    emit antiFlickerAutoModeChanged();
    qInfo().noquote() << "[UvcConfigVM] onPowerLineModeChanged from device:" << boolText(isAutoMode);
}

// Changes the shown number only and sends nothing to the camera. The next zoom report or device
// load replaces it through setZoomFrom.
void UvcConfigVM::setZoomFilterValue(double value)
{
    zoomFilterValue_ = value;
    emit zoomFilterValueChanged();
}

// Sends a request only when the wanted state differs from the last reported one. The field waits
// for onUvcExtExposureLockChanged, so without a report the page keeps showing the old state. The
// other two lock setters work alike.
void UvcConfigVM::setExposureLock(bool lock)
{
    if (lock != exposureLock_)
        peers_->sendSetExposureLock(registry_->controlledDeviceKey(), lock);
}

void UvcConfigVM::setWhiteBalanceLock(bool lock)
{
    if (lock != whiteBalanceLock_)
        peers_->sendSetWhiteBalanceLock(registry_->controlledDeviceKey(), lock);
}

void UvcConfigVM::setFocusLock(bool lock)
{
    if (lock != focusLock_)
        peers_->sendSetFocusLock(registry_->controlledDeviceKey(), lock);
}

// Accepts reports for the controlled camera only and signals real changes only, as do the two
// handlers below.
void UvcConfigVM::onUvcExtExposureLockChanged(const QString& deviceKey, bool locked)
{
    if (deviceKey == registry_->controlledDeviceKey() && locked != exposureLock_) {
        exposureLock_ = locked;
        emit exposureLockChanged();
    }
}

void UvcConfigVM::onUvcExtWhiteBalanceLockChanged(const QString& deviceKey, bool locked)
{
    if (deviceKey == registry_->controlledDeviceKey() && locked != whiteBalanceLock_) {
        whiteBalanceLock_ = locked;
        emit whiteBalanceLockChanged();
    }
}

void UvcConfigVM::onUvcExtFocusLockChanged(const QString& deviceKey, bool locked)
{
    if (deviceKey == registry_->controlledDeviceKey() && locked != focusLock_) {
        focusLock_ = locked;
        emit focusLockChanged();
    }
}

// Splits the combined report into the single handlers, which check the key and compare for
// themselves. If all three were false and the report says true, false, false, only
// exposureLockChanged is emitted.
void UvcConfigVM::onUvcExtLockStatusLoaded(const QString& deviceKey, bool exposureLock, bool whiteBalanceLock,
                                           bool focusLock)
{
    onUvcExtExposureLockChanged(deviceKey, exposureLock);
    onUvcExtWhiteBalanceLockChanged(deviceKey, whiteBalanceLock);
    onUvcExtFocusLockChanged(deviceKey, focusLock);
}

VN_VM_SETTER(UvcConfigVM, setExposureSectionOpen, bool, exposureSectionOpen_, exposureSectionOpenChanged)
