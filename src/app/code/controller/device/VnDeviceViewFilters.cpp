// The filter presets, the filter-list files they come from and the choice of a camera's
// active filter.
#include "VnDeviceViewFilters.h"

#include "Debouncer.h"
#include "ImageSourceLoader.h"
#include "VnDeviceViewController.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The member of a filter-list file that holds its filters.
const QString kFilterArrayMember = QStringLiteral("filters");
constexpr quint32 kDefaultFilterType = 0x00C0;

// Parameter names a filter-list file may carry (no Gain, nothing past Focus).
FilterParamKey fileParamKey(const QString& name)
{
    const FilterParamKey key = FilterParam::getKeyByStr(name);
    if (key == FilterParamKey::Gain || int(key) > int(FilterParamKey::Focus))
        return FilterParamKey::None;
    return key;
}

bool filterMatches(const VnDeviceViewController& c, const Filter& filter, const QMap<FilterParamKey, FilterParam>& map)
{
    for (const PresetFilterParam& p : filter.getFilterParams()) {
        const auto it = map.constFind(p.getKey());
        if (it == map.constEnd() || !it->getIsImgAdjust())
            return false;
        const bool a = c.getUVCParamIsAuto(p.getKey(), it->getFlags(), {});
        if (a != p.getIsAuto() || (!a && it->getVal() != p.getValue()))
            return false;
    }
    return true;
}
}  // namespace

VnDeviceViewFilters::~VnDeviceViewFilters()
{
    dropDebouncer(activeFilterDebouncer_);
}

void VnDeviceViewFilters::initDebouncer()
{
    activeFilterDebouncer_ = new Debouncer(400, &view_.front, view_.clock);
}

void VnDeviceViewFilters::createFilter(const Filter& filter)
{
    qDebug() << "VnDeviceViewController::createFilter" << filter.getId();
    filtersMap_.insert(filter.getId(), filter);
    if (filter.getIsCustom()) {
        customFilterId_ = filter.getId();
        customFilter_ = filter;
    }
}

int VnDeviceViewFilters::matchFilter(const QMap<FilterParamKey, FilterParam>& map) const
{
    qDebug() << "filters" << filtersMap_.size();
    for (auto it = filtersMap_.constBegin(); it != filtersMap_.constEnd(); ++it) {
        qDebug() << "遍历所有滤镜";
        if (filterMatches(view_.front, *it, map))
            return it.key();
    }
    return -1;
}

int VnDeviceViewFilters::matchFilterReverse(const QMap<FilterParamKey, FilterParam>& map) const
{
    qDebug() << "filters" << filtersMap_.size();
    for (auto it = filtersMap_.constEnd(); it != filtersMap_.constBegin();) {
        --it;
        qDebug() << "遍历所有滤镜";
        if (filterMatches(view_.front, *it, map))
            return it.key();
    }
    return -1;
}

bool VnDeviceViewFilters::loadFiltersFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open filters.json:" << file.errorString();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        qWarning() << "Invalid JSON format in filters.json";
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonValue array = root.value(kFilterArrayMember);
    if (!array.isArray())
        return false;
    int id = 0;
    for (const QJsonValue& element : array.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QString name = object.value(QStringLiteral("key")).toString();
        const FilterKey key = Filter::getKeyByStr(name);
        if (key == FilterKey::None) {
            qWarning() << "Invalid FilterKey:" << name;
            return false;
        }
        const int filterId = id++;
        const bool isCustom = object.value(QStringLiteral("isCustom")).toBool(false);
        const bool isDefault = object.value(QStringLiteral("isDefault")).toBool(false);
        QList<PresetFilterParam> params;
        const QJsonValue list = object.value(QStringLiteral("filterParams"));
        if (list.isArray())
            for (const QJsonValue& p : list.toArray()) {
                if (!p.isObject())
                    continue;
                const QJsonObject po = p.toObject();
                const QString paramName = po.value(QStringLiteral("key")).toString();
                const FilterParamKey paramKey = fileParamKey(paramName);
                if (paramKey == FilterParamKey::None) {
                    qWarning() << "Invalid filter parameter key:" << paramName;
                    continue;
                }
                params.append(PresetFilterParam(paramKey, po.value(QStringLiteral("value")).toInteger(),
                                                po.value(QStringLiteral("isAuto")).toBool(false)));
            }
        if (view_.activeSceneOrder != 0 && isCustom) {
            const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
            if (!view_.scenesMap.contains(view_.activeSceneOrder) || !record)
                continue;
            const auto& saved = view_.scenesMap[view_.activeSceneOrder].devicesMap;
            const auto it = saved.constFind(record->deviceKey);
            createFilter(Filter(filterId, key, name,
                                it != saved.constEnd() && !it->customFilters.isEmpty() ? it->customFilters : params,
                                true, isDefault));
            continue;
        }
        createFilter(Filter(filterId, key, name, params, isCustom, isDefault));
    }
    bool ok = false;
    const qulonglong parsed = root.value(QStringLiteral("DeviceType")).toString().toULongLong(&ok, 16);
    const quint32 type = (!ok || parsed == 0 || parsed > 0xFFFFFFFFull) ? kDefaultFilterType : quint32(parsed);
    deviceTypeFiltersMap_[int(type)] = filtersMap_;
    return true;
}

void VnDeviceViewFilters::loadFiltersMap()
{
    filtersMap_.clear();
    for (const QString& path : ImageSourceLoader::getFilterJsons()) {
        if (!loadFiltersFromFile(path))
            qWarning() << "Failed to load filters:";
        filtersMap_.clear();
    }
    qDebug() << "loadFiltersMap加载完毕";
}

void VnDeviceViewFilters::setActiveFilter(int filterId, bool save)
{
    if (activeFilterDebouncer_)
        activeFilterDebouncer_->emitSignal([this, filterId, save] { onSetActiveFilter(filterId, save); });
}

void VnDeviceViewFilters::onSetActiveFilter(int filterId, bool save)
{
    const auto filter = filtersMap_.constFind(filterId);
    VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (filter == filtersMap_.constEnd() || !record)
        return;
    view_.tell(&VnDeviceViewController::sigActiveFilterChanged, filterId);
    if (filterId == record->activeFilterIndex)
        return;
    // A camera without an active filter keeps its current parameters.
    if (record->activeFilterIndex != -1)
        for (const PresetFilterParam& p : filter->getFilterParams())
            view_.front.updateFilterParam(p.getKey(), p.getValue(), p.getIsAuto(), false, false,
                                          view_.controlledDeviceIndex);
    qDebug() << "才更新" << record->activeFilterIndex << filterId;
    record->activeFilterIndex = filterId;
    if (filterId == customFilterId_)
        view_.front.updateDeviceCustomFilters(record->customFilters, record->uvcParamsMap, true);
    if (save)
        view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, view_.controlledDeviceIndex,
                   SceneConfigType::ActiveAndCustomFilter);
}

void VnDeviceViewFilters::applyFilter(int filterId, quint32 deviceIndex)
{
    const auto filter = filtersMap_.constFind(filterId);
    if (filter == filtersMap_.constEnd())
        return;
    for (const PresetFilterParam& p : filter->getFilterParams())
        view_.front.updateFilterParam(p.getKey(), p.getValue(), p.getIsAuto(), false, false, deviceIndex);
}

void VnDeviceViewFilters::updateFilter(int filterId, const QList<PresetFilterParam>& params)
{
    filtersMap_[filterId].setFilterParams(params);
}

void VnDeviceViewFilters::setActiveFilterToCustom(quint32 deviceIndex)
{
    int customId = -1;
    for (auto it = filtersMap_.constBegin(); it != filtersMap_.constEnd(); ++it)
        if (it->getIsCustom()) {
            customId = it.key();
            break;
        }
    if (customId == -1)
        return;
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    if (!record)
        return;
    const bool controlled = deviceIndex == view_.controlledDeviceIndex;
    view_.front.updateDeviceCustomFilters(record->customFilters, record->uvcParamsMap, controlled);
    record->activeFilterIndex = customId;
    if (controlled)
        view_.tell(&VnDeviceViewController::sigActiveFilterChanged, customId);
    view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex, SceneConfigType::ActiveAndCustomFilter);
}

void VnDeviceViewFilters::setDeviceTypeFilters(int filterType, const QMap<int, Filter>& filters)
{
    deviceTypeFiltersMap_[filterType] = filters;
}
