// Resolution choice, the software scale and the movement of a zoomed picture, and the
// position sliders of "positionSilder.json".
#include "FileStoreManager.h"
#include "VnDeviceViewController.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

// ---- resolution ----

int VnDeviceViewController::getResolutionId(int index)
{
    if (index == -1)
        index = view_.models->getOutputCapabilIndex();
    return resolutionIdAt(index);
}

int VnDeviceViewController::getResolutionComboxIndex(int id)
{
    for (int position = 0; position < resolutionOptions_.size(); ++position)
        if (resolutionOptions_[position].id == id) {
            view_.models->resolutionChangedToSetting(position);
            return position;
        }
    return 2;
}

void VnDeviceViewController::setResolution(int id, bool save)
{
    if (id == -1 || id == view_.videoConfig.getResolutionId())
        return;
    qDebug() << "setResolution" << id;
    view_.videoConfig.setResolutionId(id);
    emit sigDisableZoom(id == 0 || id == 4);
    // The settings page shows the row; an id without one shows the default row.
    int position = 2;
    for (int p = 0; p < resolutionOptions_.size(); ++p)
        if (resolutionOptions_[p].id == id) {
            position = p;
            break;
        }
    view_.models->resolutionChangedToSetting(position);
    emit sigResolution(OptionConfigId(quint8(id)));
    if (save)
        view_.storeVideoConfigInActiveScene();
}

void VnDeviceViewController::loadResolution()
{
    if (!isSceneMode())
        return;
    const auto it = view_.scenesMap.constFind(view_.activeSceneOrder);
    if (it == view_.scenesMap.constEnd())
        return;
    const int stored = it->videoConfig.getResolutionId();
    qDebug() << "从文件读出的分辨率Id" << view_.activeSceneOrder << stored;
    emit sigResolution(OptionConfigId(quint8(stored)));
}

// ---- software scale ----

double VnDeviceViewController::getScalingFactor(quint32)
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return 1.0;
    if (isSceneMode())
        return view_.scenesMap[view_.activeSceneOrder].devicesMap[record->deviceKey].getScalingFactor();
    return view_.models->getScaleValue(record->deviceKey);
}

void VnDeviceViewController::setScalingFactor(double scale, bool save, bool, quint32 deviceIndex)
{
    deviceIndex = getFnDeviceIndexParam(deviceIndex);
    const double old = getScalingFactor();
    view_.services->onScalingFactorChanged(scale, deviceIndex);
    emit sigScalingFactorChanged(scale, old, deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return;
    if (isSceneMode())
        view_.scenesMap[view_.activeSceneOrder].devicesMap[record->deviceKey].setScalingFactor(scale);
    else
        view_.models->updateScaleValue(record->deviceKey, scale);
    if (save)
        view_.storeVideoConfigInActiveScene();
}

// ---- movement of a zoomed picture ----

void VnDeviceViewController::onMoveVideo(const CloudPlatformDirect& direction, quint32 deviceIndex)
{
    const double s = getScalingFactor();
    if (s < 1.0 || std::abs(s - 1.0) * 1e12 <= std::min(std::abs(s), 1.0))
        return;
    deviceIndex = getFnDeviceIndexParam(deviceIndex);
    const auto [width, height] = view_.services->getInputResolution(deviceIndex);
    auto [x, y] = view_.services->getOutputOrigin(deviceIndex);
    const int stepX = int(std::trunc(width * (0.05 / s)));
    const int stepY = int(std::trunc(height * (0.05 / s)));
    qInfo() << "deviceIndex:" << deviceIndex << "onMouseMovedInVideo offset in stream------>" << stepX << stepY;
    qInfo() << "deviceIndex:" << deviceIndex << "onMouseMovedInVideo current scaleOrigin in stream------>" << x << y;
    switch (quint8(direction)) {
    case 0: y -= stepY; break;
    case 1: y += stepY; break;
    case 2: x -= stepX; break;
    case 3: x += stepX; break;
    default: break;
    }
    const auto [maxX, maxY] = view_.services->getScaledSpace(deviceIndex);
    qInfo() << "onMouseMovedInVideo before limit value------>" << x << y;
    x = std::min(x, maxX);
    if (x <= 0)
        x = 0;
    y = std::min(y, maxY);
    if (y <= 0)
        y = 0;
    qInfo() << "onMouseMovedInVideo after limit value------>" << x << y;
    view_.services->setOutputOrigin(deviceIndex, {x, y});
    emit sigVideoPositionChanged({x, y}, {width, height});
}

// ---- position sliders ----

void VnDeviceViewController::updatePosSilder(int sliderId, double value)
{
    const QString key = getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceKey;
    auto it = std::find_if(positionSliders_.begin(), positionSliders_.end(),
                           [&key](const VnDevicePositionConfig& p) { return p.getDeviceKey() == key; });
    if (it != positionSliders_.end()) {
        it->setSlider(sliderId, value);
    } else {
        VnDevicePositionConfig entry;
        entry.setDeviceKey(key);
        entry.setSlider(sliderId, value);
        positionSliders_.append(entry);
    }
    onSavePosAndSliderToJson(positionSliderPath_);
}

void VnDeviceViewController::removePosSilder(int sliderId)
{
    const QString key = getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceKey;
    for (VnDevicePositionConfig& p : positionSliders_)
        if (p.getDeviceKey() == key) {
            p.removeSliderKey(sliderId);
            return;
        }
}

void VnDeviceViewController::updateSilderByPos(int sliderId)
{
    const QString key = getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceKey;
    for (const VnDevicePositionConfig& p : std::as_const(positionSliders_))
        if (p.getDeviceKey() == key) {
            const QMap<int, double> sliders = p.getSliders();
            const auto it = sliders.constFind(sliderId);
            if (it != sliders.constEnd())
                updateFilterParam(FilterParamKey::Zoom, qint64(std::trunc(*it)), false, false, false, 0);
            return;
        }
}

void VnDeviceViewController::savePosAndSliderToJson(const QString& path)
{
    debounceSave(&VnDeviceViewController::sliderSaveDebouncer_, [this, path] { onSavePosAndSliderToJson(path); });
}

void VnDeviceViewController::onSavePosAndSliderToJson(const QString& path)
{
    QMutexLocker lock(&positionFileMutex_);
    qDebug() << "onSavePosAndSliderToJson";
    if (FileStoreManager::writeJsonDocumentToFile(path,
                                                  QJsonDocument(vn::device_view::positionsToJson(positionSliders_))))
        qDebug() << "onSavePosAndSliderToJson success";
    else
        qDebug() << "onSavePosAndSliderToJson failed";
}
