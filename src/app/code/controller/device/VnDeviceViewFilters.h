#pragma once

#include "FilterModel.h"
#include "VnDeviceViewContext.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class Debouncer;

// The filter presets of the view (per camera model and those of the controlled camera),
// the filter-list files they come from and the choice of a camera's active filter.
// GUI thread.
class VnDeviceViewFilters : private VnDeviceViewConcern {
public:
    using VnDeviceViewConcern::VnDeviceViewConcern;
    ~VnDeviceViewFilters();

    // The debounce of the active-filter choice; once, from the controller's constructor.
    void initDebouncer();
    void createFilter(const Filter& filter);
    int matchFilter(const QMap<FilterParamKey, FilterParam>& map) const;
    int matchFilterReverse(const QMap<FilterParamKey, FilterParam>& map) const;
    // Loads one filter-list file into a per-model map; false when it is unreadable,
    // malformed or holds an unknown filter name.
    bool loadFiltersFromFile(const QString& path);
    // Every filter-list file of the resources.
    void loadFiltersMap();
    // The last of a burst within 400 ms is applied.
    void setActiveFilter(int filterId, bool save);
    void onSetActiveFilter(int filterId, bool save);
    void applyFilter(int filterId, quint32 deviceIndex);
    void updateFilter(int filterId, const QList<PresetFilterParam>& params);
    void setActiveFilterToCustom(quint32 deviceIndex);
    void setDeviceTypeFilters(int filterType, const QMap<int, Filter>& filters);

    // The presets of the controlled camera's model.
    QMap<int, Filter>& filtersMap() { return filtersMap_; }
    const QMap<int, Filter>& filtersMap() const { return filtersMap_; }
    QMap<int, QMap<int, Filter>>& deviceTypeFiltersMap() { return deviceTypeFiltersMap_; }
    const QMap<int, QMap<int, Filter>>& deviceTypeFiltersMap() const { return deviceTypeFiltersMap_; }
    int customFilterId() const { return customFilterId_; }
    const Filter& customFilter() const { return customFilter_; }

private:
    QMap<int, Filter> filtersMap_;
    QMap<int, QMap<int, Filter>> deviceTypeFiltersMap_;
    int customFilterId_ = 0;
    Filter customFilter_;
    QPointer<Debouncer> activeFilterDebouncer_;
};
