#pragma once

#include "FilterModel.h"
#include "VnDeviceViewContext.h"
#include "VnTaskWorker.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class UsbUvcCtrl;
class VnDeviceViewFilters;
class VnDeviceViewTasks;

// The image parameters of the view's cameras: the per-camera maps as they arrive, the
// queued writes and the reads, the zoom conversion and the filter matching. Writes and
// single reads run on the task thread, full reads on a thread of their own; the zoom
// ranges are read from both and have their own lock.
class VnDeviceViewUvc : private VnDeviceViewConcern {
public:
    VnDeviceViewUvc(VnDeviceViewContext& view, VnDeviceViewTasks& tasks, VnDeviceViewFilters& filters)
        : VnDeviceViewConcern(view), tasks_(tasks), filters_(filters)
    {}

    // Runs the full reads still queued, then ends their thread.
    void stopLoads() { uvcLoadPool_.reset(); }

    // ---- arrival of a camera's map ----
    void initUvcConfig(const QString& deviceKey, quint32 deviceIndex, bool force);
    void onUvcParamsMapLoaded(quint32 deviceIndex, const QMap<FilterParamKey, FilterParam>& uvcParamsMap);
    void initFilterConfig(const QString& deviceKey, const QMap<FilterParamKey, FilterParam>& uvcParamsMap,
                          int& activeFilterIndex, QList<PresetFilterParam>& customFilters);
    void loadUvcConfigByDevicesMap();
    void loadFilterConfigByDevicesMap();
    void onUvcChanged(quint32 deviceIndex, const FilterParamKey& key, const UVCParameter& uvcParam);
    void onSaveDeviceConfig(quint32 deviceIndex, const SceneConfigType& type);

    // ---- zoom ----
    static double convertRange(double value, double inMin, double inMax, double outMin, double outMax);
    bool convertZoom(const std::shared_ptr<UsbUvcCtrl>& ctrl, UVCParameter& param, quint32 deviceIndex, int deviceType);
    std::optional<std::pair<qint64, qint64>> getZoomRange(quint32 deviceIndex) const;

    // ---- reads ----
    void loadSyncUvcParamsByDevice(quint32 deviceIndex, bool partial);
    void loadUvcParamsByDevice(quint32 deviceIndex);
    void loadUvcParamsConfig(const QString& deviceKey, quint32 deviceIndex);
    std::optional<UVCParameter> getUvcParamByDeviceAndKey(quint32 deviceIndex, FilterParamKey key);
    void getUvc(FilterParamKey key, quint32 deviceIndex);

    // ---- writes ----
    void waitForUvcTasks();
    void updateFilterParam(const FilterParamKey& key, qint64 value, bool isAuto, quint32 deviceIndex);
    void setUvc(FilterParamKey key, qint64 value, bool isAuto, quint32 deviceIndex);

    // ---- saved values, permission and steps ----
    QMap<FilterParamKey, FilterParam> getUVCParamsMap(quint32 deviceIndex) const;
    qint64 getUVCParamVal(const FilterParamKey& key) const;
    std::pair<bool, bool> getUVCParamIsImgAdjust(const FilterParamKey& key) const;
    bool getIsDisableZoom() const;
    bool isAllowUpdateFilterParam(const FilterParamKey& key) const;
    void preSetPowerLineFrequency(quint32 deviceIndex, qint64 value, bool isAuto);
    void hotKeyUpdateUVCParam(const FilterParamKey& key, int type, quint8 step);
    void onToggleUvcIsAuto(const FilterParamKey& key);

    // ---- filters ----
    bool getUVCParamIsAuto(const FilterParamKey& key, const qint64& flags,
                           const QMap<FilterParamKey, FilterParam>& map) const;
    void loadFilterByMatched(const QMap<FilterParamKey, FilterParam>& map, int& activeFilterIndex,
                             QList<PresetFilterParam>& customFilters);
    void loadFilterConfig(const QString& deviceKey, const QMap<FilterParamKey, FilterParam>& map,
                          int& activeFilterIndex, QList<PresetFilterParam>& customFilters);
    int getActiveFilter(quint32 deviceIndex) const;
    void updateDeviceCustomFilters(QList<PresetFilterParam>& customFilters,
                                   const QMap<FilterParamKey, FilterParam>& map, bool store);

private:
    struct UvcTarget {
        quint32 deviceIndex = 0;
        int deviceType = 0;
    };
    std::shared_ptr<UsbUvcCtrl> uvcCtrlOf(quint32 deviceIndex);
    QMap<FilterParamKey, FilterParam> readUvcParams(const std::shared_ptr<UsbUvcCtrl>& ctrl, UvcTarget target,
                                                    const QList<FilterParamKey>& keys);
    std::optional<UVCParameter> readUvcParam(const std::shared_ptr<UsbUvcCtrl>& ctrl, UvcTarget target,
                                             FilterParamKey key);
    void writeUvcParam(FilterParamKey key, qint64 value, bool isAuto, UvcTarget target);

    VnDeviceViewTasks& tasks_;
    VnDeviceViewFilters& filters_;
    // Full reads of the cameras.
    std::unique_ptr<VnTaskWorker> uvcLoadPool_;
    mutable QMutex zoomRangeMutex_;
    QHash<quint32, std::pair<qint64, qint64>> zoomRanges_;
};
