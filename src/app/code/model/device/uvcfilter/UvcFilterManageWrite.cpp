#include "EvHelper.h"
#include "ImageSourceLoader.h"
#include "UsbUvcAsyncCtrl.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

void writeKey(UvcAsyncCtrl& c, FilterParamKey key, qint64 value, bool isAuto)
{
    switch (key) {
    case FilterParamKey::Brightness: c.setBrightness(value, isAuto); break;
    case FilterParamKey::Contrast: c.setContrast(value, isAuto); break;
    case FilterParamKey::Gain: c.setGain(value, isAuto); break;
    case FilterParamKey::Sharpness: c.setSharpness(value, isAuto); break;
    case FilterParamKey::Saturation: c.setSaturation(value, isAuto); break;
    case FilterParamKey::Hue: c.setHue(value, isAuto); break;
    case FilterParamKey::WhiteBalance: c.setWhiteBalance(value, isAuto); break;
    case FilterParamKey::BacklightContrast: c.setBacklightCompensation(value, isAuto); break;
    case FilterParamKey::PowerLineFrequency: c.setPowerLineFrequency(value, isAuto); break;
    case FilterParamKey::Zoom: c.setZoom(value, isAuto); break;
    case FilterParamKey::Focus: c.setFocus(value, isAuto); break;
    case FilterParamKey::Roll: c.setRoll(value, isAuto); break;
    case FilterParamKey::Gamma: c.setGamma(value, isAuto); break;
    case FilterParamKey::ColorEnable: c.setColorEnable(value, isAuto); break;
    case FilterParamKey::Pan: c.setPan(value, isAuto); break;
    case FilterParamKey::Tilt: c.setTilt(value, isAuto); break;
    case FilterParamKey::Iris: c.setIris(value, isAuto); break;
    default: break;
    }
}

}  // namespace

void UvcFilterManage::changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto)
{
    auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record) {
        qWarning() << "[UvcSet] changeUvcParam abort, device not found, deviceKey:" << deviceKey
                   << "| uvcKey:" << keyName(key) << "| value:" << value << "| isAuto:" << boolText(isAuto);
        return;
    }
    qInfo() << "changeUvcParam.deviceKey:" << deviceKey;
    emit sigUvcParamChosen(deviceKey, key, value, isAuto);
    setUvcParamsByUsbAsyncCtrl(deviceKey, record->deviceIndex(), record->connectedType(), key, value, isAuto);
}

void UvcFilterManage::setUvcParamsByUsbAsyncCtrl(const QString& deviceKey, quint32 deviceIndex, ConnectedType type,
                                                 FilterParamKey key, qint64 value, bool isAuto)
{
    std::shared_ptr<UvcAsyncCtrl> ctrl = getUvcAsyncCtrl(deviceKey, type, deviceIndex);
    if (!ctrl) {
        const bool queued = type == USB_CONNECTED;
        if (queued)
            pendingUvcParams_[deviceKey].insert(key, PendingUvcParam{value, isAuto});
        qWarning() << "[UvcSet] abort setUvcParamsByUsbAsyncCtrl, UvcAsyncCtrl is null"
                   << "| deviceKey:" << deviceKey << "| deviceIndex:" << deviceIndex << "| uvcKey:" << keyName(key)
                   << "| val:" << value << "| queued:" << boolText(queued);
        return;
    }
    markSelfUvcWrite(deviceIndex, key);
    const bool streamRunning = reapplyHookSource_ && reapplyHookSource_->isVideoStreamRunning(deviceIndex);
    qInfo() << "[UvcSet] write through, uvcKey:" << keyName(key) << "| val:" << value << "| isAuto:" << boolText(isAuto)
            << "| deviceIndex:" << deviceIndex << "| streamRunning:" << boolText(streamRunning);
    if (auto* usb = dynamic_cast<UsbUvcAsyncCtrl*>(ctrl.get()))
        usb->source = UvcParamSource::User;
    qInfo() << "[UvcSet] setUvcParamsByUsbAsyncCtrl, uvcKey:" << keyName(key) << "| value:" << value
            << "| isAuto:" << boolText(isAuto) << "| deviceIndex:" << deviceIndex;
    if (key == FilterParamKey::EV) {
        auto record = registry()->findVideoDeviceByKey(deviceKey);
        if (!record)
            return;
        const qint64 converted =
            type == USB_CONNECTED ? EvHelper::instance().uiToDevice(record->deviceType(), int(value)) : value;
        ctrl->setExposure(converted, isAuto);
        return;
    }
    writeKey(*ctrl, key, value, isAuto);
}

void UvcFilterManage::reapplyPendingUvcParams(const QString& deviceKey, quint32 deviceIndex, ConnectedType type)
{
    auto it = pendingUvcParams_.find(deviceKey);
    if (it == pendingUvcParams_.end())
        return;
    if (it->isEmpty()) {
        pendingUvcParams_.erase(it);
        return;
    }
    const QMap<FilterParamKey, PendingUvcParam> pending = std::move(*it);
    pendingUvcParams_.erase(it);
    qInfo() << "[UvcSet] reapply pending params after stream start (ctrl was unavailable when user changed it), "
               "deviceKey:"
            << deviceKey << "| deviceIndex:" << deviceIndex << "| count:" << pending.size();
    for (auto p = pending.cbegin(); p != pending.cend(); ++p) {
        qInfo() << "[UvcSet] reapply, uvcKey:" << keyName(p.key()) << "| val:" << p->value
                << "| isAuto:" << boolText(p->isAuto);
        setUvcParamsByUsbAsyncCtrl(deviceKey, deviceIndex, type, p.key(), p->value, p->isAuto);
    }
}

void UvcFilterManage::restoreUvcParams(const QString& deviceKey, const QMap<FilterParamKey, PendingUvcParam>& values)
{
    if (deviceKey.isEmpty() || values.isEmpty())
        return;
    QMap<FilterParamKey, PendingUvcParam>& pending = pendingUvcParams_[deviceKey];
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!pending.contains(it.key()))
            pending.insert(it.key(), it.value());
    qInfo() << "[UvcSet] restore saved params, deviceKey:" << deviceKey << "| count:" << values.size();
    const auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (record && reapplyHookSource_ && reapplyHookSource_->isVideoStreamRunning(record->deviceIndex()))
        reapplyPendingUvcParams(deviceKey, record->deviceIndex(), record->connectedType());
}

void UvcFilterManage::resetUvc(const QString& deviceKey)
{
    auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record)
        return;
    const auto params = record->uvcParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const FilterParamKey key = it.key();
        const UVCParameter p = it.value().getParam();
        if (key == FilterParamKey::EV || key == FilterParamKey::WhiteBalance || key == FilterParamKey::Focus)
            changeUvcParam(deviceKey, key, p.def, true);
        else if (p.val != p.def || it.value().getIsAuto())
            changeUvcParam(deviceKey, key, p.def, false);
    }
    registry()->updateDeviceCurrentFilter(deviceKey, FilterKey::Custom);
}

void UvcFilterManage::commitSonixParam(const QString& deviceKey, FilterParamKey key)
{
    auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record || !isSonix(record->deviceType()))
        return;
    if (hasCapability(record->deviceType(), CAP_FOLLOW_DEVICE_EV_WB) &&
        (key == FilterParamKey::WhiteBalance || key == FilterParamKey::EV)) {
        qInfo() << "commitSonixParam: skip reopen for follow-device EV/WB"
                << "| deviceKey:" << deviceKey << "| uvcKey:" << keyName(key);
        return;
    }
    qInfo() << "commitSonixParam: (re)start reopen debounce for Sonix device, deviceKey:" << deviceKey
            << "uvcKey:" << keyName(key);
    scheduleSonixReopen(deviceKey, kSonixCommitReopenMs);
}

void UvcFilterManage::commitSonixReset(const QString& deviceKey)
{
    auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record || !isSonix(record->deviceType()))
        return;
    qInfo() << "commitSonixReset: start reopen debounce after factory reset, deviceKey:" << deviceKey;
    scheduleSonixReopen(deviceKey, kSonixResetReopenMs);
}

void UvcFilterManage::scheduleSonixReopen(const QString& deviceKey, int delayMs)
{
    singleShotTimer(sonixReopenTimers_[deviceKey], [this, deviceKey] { reopenSonix(deviceKey); })->start(delayMs);
}

void UvcFilterManage::reopenSonix(const QString& deviceKey)
{
    const std::optional<quint32> camera =
        reapplyHookSource_ ? reapplyHookSource_->cameraIndexOf(deviceKey) : std::nullopt;
    if (!camera) {
        qWarning() << "scheduleSonixReopen: getAvDeviceInfo failed, deviceKey:" << deviceKey;
        return;
    }
    qInfo() << "scheduleSonixReopen: debounce elapsed, force reopen for Sonix device persistence, deviceKey:"
            << deviceKey << "camIndex:" << *camera;
    reapplyHookSource_->forceReopenVideoCapturer(*camera);
}

std::optional<Filter> UvcFilterManage::matchFilter(QList<Filter> filters,
                                                   const QHash<FilterParamKey, FilterParam>& params)
{
    for (const Filter& filter : filters) {
        bool matches = true;
        for (const PresetFilterParam& preset : filter.getFilterParams()) {
            auto it = params.constFind(preset.getKey());
            if (it == params.cend()) {
                matches = false;
                break;
            }
            FilterParam cur = it.value();
            const bool curAuto = cur.transferIsAuto();
            if (curAuto != preset.getIsAuto() || (!curAuto && cur.getVal() != preset.getValue())) {
                matches = false;
                break;
            }
        }
        if (matches)
            return filter;
    }
    return std::nullopt;
}

std::optional<Filter> UvcFilterManage::findFilterByKey(const QList<Filter>& filters, FilterKey key)
{
    for (const Filter& filter : filters)
        if (filter.getKey() == key)
            return filter;
    return Filter();
}

void UvcFilterManage::applyFilter(const QString& deviceKey, FilterKey key)
{
    auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record)
        return;
    const Filter filter = *findFilterByKey(record->filters(), key);
    for (const PresetFilterParam& p : filter.getFilterParams())
        changeUvcParam(deviceKey, p.getKey(), p.getValue(), p.getIsAuto());
}

void UvcFilterManage::changeCurrentFilter(const QString& deviceKey, FilterKey key)
{
    registry()->updateDeviceCurrentFilter(deviceKey, key);
}

void UvcFilterManage::updatedFiltersByUvcKey(QList<Filter>& filters, FilterKey filterKey, FilterParamKey paramKey,
                                             const FilterParam& param)
{
    for (Filter& filter : filters) {
        if (filter.getKey() != filterKey)
            continue;
        QList<PresetFilterParam> presets = filter.getFilterParams();
        for (PresetFilterParam& p : presets)
            if (p.getKey() == paramKey)
                p = PresetFilterParam(paramKey, param.getVal(), param.getIsAuto());
        filter.setFilterParams(presets);
    }
}

QMap<DeviceType, QList<Filter>> UvcFilterManage::readTypeFilters(const QString& folder)
{
    QMap<DeviceType, QList<Filter>> out;
    for (const QString& path : ImageSourceLoader::getFilterJsonsByPath(folder)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = file.readAll();
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        const QJsonObject root = QJsonDocument::fromJson(text).object();
        QList<Filter> filters;
        for (const QJsonValue& v : root.value(QLatin1String("filters")).toArray()) {
            const QJsonObject f = v.toObject();
            const QString name = f.value(QLatin1String("key")).toString();
            const FilterKey key = Filter::getKeyByStr(name);
            if (key == FilterKey::None)
                continue;
            QList<PresetFilterParam> params;
            for (const QJsonValue& pv : f.value(QLatin1String("filterParams")).toArray()) {
                const QJsonObject p = pv.toObject();
                const FilterParamKey paramKey = FilterParam::getKeyByStr(p.value(QLatin1String("key")).toString());
                const QJsonValue value = p.value(QLatin1String("value"));
                if (paramKey == FilterParamKey::None || !value.isDouble())
                    continue;
                params << PresetFilterParam(paramKey, value.toInteger(), p.value(QLatin1String("isAuto")).toBool());
            }
            filters << Filter(f.value(QLatin1String("id")).toInt(), key, name, params,
                              f.value(QLatin1String("isCustom")).toBool(), f.value(QLatin1String("isActive")).toBool());
        }
        if (filters.isEmpty())
            continue;
        for (const QJsonValue& t : root.value(QLatin1String("DeviceType")).toArray()) {
            bool ok = false;
            const uint id = t.toString().toUInt(&ok, 16);
            if (ok)
                out.insert(VideoDeviceInfo::generateDeviceType(id), filters);
        }
    }
    return out;
}

void UvcFilterManage::loadAllTypeFilters(const QString& folder)
{
    const QMap<DeviceType, QList<Filter>> filters = readTypeFilters(folder);
    qInfo() << "[UvcFilter] preset lists loaded for" << filters.size() << "models from" << folder;
    emit sigAllTypeFiltersLoaded(filters);
}
