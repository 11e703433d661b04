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
    // The filter-list files: all of them, or one into a per-model map.
    void loadFiltersMap();
    bool loadFiltersFromFile(const QString& path);
    void createFilter(const Filter& filter);
    void setDeviceTypeFilters(int filterType, const QMap<int, Filter>& filters);
    // The first (last) preset whose parameters the map holds; -1 when none.
    int matchFilter(const QMap<FilterParamKey, FilterParam>& map) const;
    int matchFilterReverse(const QMap<FilterParamKey, FilterParam>& map) const;
    // Debounced by 400 ms.
    void setActiveFilter(int filterId, bool save);
    void onSetActiveFilter(int filterId, bool save);
    void applyFilter(int filterId, quint32 deviceIndex);
    void updateFilter(int filterId, const QList<PresetFilterParam>& params);
    void setActiveFilterToCustom(quint32 deviceIndex);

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
