#include "VideoDeviceManage.h"

#include <QDebug>

void VideoDeviceManage::onUvcParamsLoaded(const QString& deviceKey,
                                          const QHash<FilterParamKey, FilterParam>& uvcParamsMap)
{
    updateDeviceUvcParams(deviceKey, uvcParamsMap);
    if (!uvcFilter_)
        qDebug() << "uvc filter not installed, skip sigUvcParamChanged" << deviceKey;
    for (auto it = uvcParamsMap.cbegin(); it != uvcParamsMap.cend(); ++it) {
        const FilterParam& p = it.value();
        qInfo() << "deviceKey:" << deviceKey << "key:" << int(it.key()) << "val:" << p.getVal() << "min:" << p.getMin()
                << "max:" << p.getMax() << "isAuto:" << p.getIsAuto();
        if (uvcFilter_)
            uvcFilter_->announceUvcParamChanged(deviceKey, it.key(), p);
    }
    initCurrentFilter(deviceKey);
}

void VideoDeviceManage::onUvcParamChanged(const QString& deviceKey, const FilterParamKey& filterParamKey,
                                          const FilterParam& filterParam)
{
    if (!findVideoDeviceByKey(deviceKey)) {
        qWarning() << "[UvcApply] abort, device not found | deviceKey:" << deviceKey
                   << "| uvcKey:" << int(filterParamKey) << "| val:" << filterParam.getVal();
        return;
    }
    qInfo() << "[UvcApply] write into device model | deviceKey:" << deviceKey << "| uvcKey:" << int(filterParamKey)
            << "| val:" << filterParam.getVal() << "| isAuto:" << filterParam.getIsAuto();
    // The entry is written in the same lock scope that reads the map, so no other update is lost.
    FilterKey current = FilterKey::None;
    QList<Filter> filters;
    if (!modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
            current = d.currentFilter();
            filters = d.filters();
            auto params = d.uvcParams();
            params.insert(filterParamKey, filterParam);
            d.setUvcParams(params);
        }))
        return;
    if (current == FilterKey::None) {
        initCurrentFilter(deviceKey);
        return;
    }
    if (current != FilterKey::Custom)
        return;
    if (!uvcFilter_) {
        qDebug() << "uvc filter not installed, skip updatedFiltersByUvcKey" << deviceKey;
        return;
    }
    // The preset list is edited outside the lock: store it only over the list it was made from.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QList<Filter> updated = filters;
        uvcFilter_->updatedFiltersByUvcKey(updated, FilterKey::Custom, filterParamKey, filterParam);
        bool stored = false;
        if (!modifyByKey(deviceKey, [&](VideoDeviceInfo& d) {
                if (d.filters() == filters) {
                    d.setFilters(updated);
                    stored = true;
                } else {
                    filters = d.filters();
                }
            }))
            return;
        if (stored)
            return;
    }
    qWarning() << "[UvcApply] custom preset not stored, filters kept changing | deviceKey:" << deviceKey;
}

void VideoDeviceManage::initCurrentFilter(const QString& key)
{
    auto record = findVideoDeviceByKey(key);
    if (!record)
        return;
    std::optional<Filter> match;
    if (uvcFilter_)
        match = uvcFilter_->matchFilter(record->filters(), record->uvcParams());
    else
        qDebug() << "uvc filter not installed, no preset matches" << key;
    updateDeviceCurrentFilter(key, match ? match->getKey() : FilterKey::Custom);
}

void VideoDeviceManage::onAllTypeFiltersLoaded(QMap<DeviceType, QList<Filter>> filters)
{
    QList<std::pair<VideoDeviceInfo, VideoDeviceInfo>> changed;
    {
        std::lock_guard lock(registryMutex_);
        typeFilters_ = filters;
        for (VideoDeviceInfo& d : devices_) {
            const auto it = filters.constFind(d.deviceType());
            if (!d.filters().isEmpty() || it == filters.cend())
                continue;
            const VideoDeviceInfo old = d;
            d.setFilters(*it);
            changed.append({d, old});
        }
    }
    for (const auto& [now, old] : changed) {
        emit deviceUpdated(now.deviceKey(), now, old);
        initCurrentFilter(now.deviceKey());
    }
}
