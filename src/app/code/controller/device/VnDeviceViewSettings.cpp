// Resolution choice, the software scale and the movement of a zoomed picture, and the
// position sliders of "positionSilder.json".
#include "VnDeviceViewSettings.h"

#include "FileStoreManager.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewTasks.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

// Two numberings meet in this table: a row's position, which the settings page and its models
// exchange, and its id, which videoConfig stores and sigResolution carries. They differ after the
// second row: position 2 has id 4, position 3 has id 2 and position 4 has id 3, so a value must go
// through the table before it is used as the other kind. The fallback position 2 used below means
// the 1080P 60FPS row and moves with the order here.
VnDeviceViewSettings::VnDeviceViewSettings(VnDeviceViewContext& view, VnDeviceViewTasks& tasks)
    : VnDeviceViewConcern(view),
      tasks_(tasks), resolutionOptions_{
                         {QStringLiteral("4K"), QStringLiteral("4K 30FPS"), 0, true},
                         {QStringLiteral("2K"), QStringLiteral("2K 30FPS"), 1, true},
                         {QStringLiteral("1080P 60FPS"), QStringLiteral("1080P 60FPS"), 4, true},
                         {QStringLiteral("1080P"), QStringLiteral("1080P 30FPS"), 2, true},
                         {QStringLiteral("720P"), QStringLiteral("720P 30FPS"), 3, true},
                     }
{}

VnDeviceViewSettings::~VnDeviceViewSettings()
{
    // The pointer is a QPointer, so a debouncer that was already deleted elsewhere reads as null
    // here instead of dangling.
    dropDebouncer(sliderSaveDebouncer_);
}

void VnDeviceViewSettings::initDebouncer()
{
    // Until this has run the pointer is null and savePosAndSliderToJson drops its requests;
    // updatePosSilder writes straight to the file and does not depend on it.
    sliderSaveDebouncer_ = new Debouncer(400, &view_.front, view_.clock);
}

void VnDeviceViewSettings::flushPendingSave()
{
    // Without a waiting save nothing is written, so quitting with unchanged sliders leaves the
    // file as it is.
    if (sliderSaveDebouncer_ && sliderSaveDebouncer_->isPending())
        sliderSaveDebouncer_->emitImmediately();
}

// ---- resolution ----

int VnDeviceViewSettings::resolutionIdAt(int position) const
{
    // With five rows the positions 0 to 4 give an id; -1 and 5 both give -1, which setResolution
    // and onCapabilToView take as no choice.
    return (position < 0 || position >= resolutionOptions_.size()) ? -1 : resolutionOptions_[position].id;
}

int VnDeviceViewSettings::getResolutionId(int index)
{
    // The model's own index goes through the same range check, so a model without a valid
    // selection still yields -1.
    if (index == -1)
        index = view_.models->getOutputCapabilIndex();
    return resolutionIdAt(index);
}

int VnDeviceViewSettings::getResolutionComboxIndex(int id)
{
    // Goes from id to position, with a side effect: a row that is found is also selected on the
    // settings page, id 2 giving position 3. An id without a row returns the default position and
    // leaves the page alone.
    for (int position = 0; position < resolutionOptions_.size(); ++position)
        if (resolutionOptions_[position].id == id) {
            view_.models->resolutionChangedToSetting(position);
            return position;
        }
    return 2;
}

void VnDeviceViewSettings::setResolution(int id, bool save)
{
    // An id that is already stored ends here, so choosing the same resolution again neither
    // announces nor saves anything.
    if (id == -1 || id == view_.videoConfig.getResolutionId())
        return;
    qDebug() << "setResolution" << id;
    // Stored before the announcements, so whoever reads the id in answer to them, as
    // getIsDisableZoom does, gets the new one.
    view_.videoConfig.setResolutionId(id);
    // Ids 0 and 4, the 4K and 1080P 60FPS rows, switch zoom off. VnDeviceViewUvc::getIsDisableZoom
    // tests the same two ids, and both places have to change together.
    view_.tell(&VnDeviceViewController::sigDisableZoom, id == 0 || id == 4);
    // The settings page shows the row; an id without one shows the default row.
    int position = 2;
    for (int p = 0; p < resolutionOptions_.size(); ++p)
        if (resolutionOptions_[p].id == id) {
            position = p;
            break;
        }
    view_.models->resolutionChangedToSetting(position);
    view_.tell(&VnDeviceViewController::sigResolution, OptionConfigId(quint8(id)));
    if (save)
        view_.storeVideoConfigInActiveScene();
}

void VnDeviceViewSettings::onCapabilToView(int index)
{
    // The counterpart of setResolution for a choice made on the page itself: it starts from a
    // position, does not send the row back to the page, and stores the scene on each real change.
    const int position = index == -1 ? view_.models->getOutputCapabilIndex() : index;
    const int id = resolutionIdAt(position);
    if (id == -1 || id == view_.videoConfig.getResolutionId())
        return;
    qDebug() << "监听设置分辨率变化" << index << view_.videoConfig.getResolutionId();
    view_.videoConfig.setResolutionId(id);
    view_.tell(&VnDeviceViewController::sigDisableZoom, id == 0 || id == 4);
    view_.tell(&VnDeviceViewController::sigResolution, OptionConfigId(quint8(id)));
    view_.storeVideoConfigInActiveScene();
}

void VnDeviceViewSettings::loadResolution()
{
    if (!view_.front.isSceneMode())
        return;
    // constFind leaves the map alone when the active scene has no entry, where operator[] would
    // add an empty scene.
    const auto it = view_.scenesMap.constFind(view_.activeSceneOrder);
    if (it == view_.scenesMap.constEnd())
        return;
    // The stored id is announced here but not copied into view_.videoConfig.
    const int stored = it->videoConfig.getResolutionId();
    qDebug() << "从文件读出的分辨率Id" << view_.activeSceneOrder << stored;
    view_.tell(&VnDeviceViewController::sigResolution, OptionConfigId(quint8(stored)));
}

// ---- software scale ----

double VnDeviceViewSettings::getScalingFactor()
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return 1.0;
    // The scale has two homes: the active scene's own entry for the device key in scene mode, the
    // models' table otherwise. setScalingFactor makes the same choice, so the two must stay in
    // step. operator[] adds a default entry for a device the scene does not know yet.
    if (view_.front.isSceneMode())
        return view_.scenesMap[view_.activeSceneOrder].devicesMap[record->deviceKey].getScalingFactor();
    return view_.models->getScaleValue(record->deviceKey);
}

void VnDeviceViewSettings::setScalingFactor(double scale, bool save, quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    // Read before the new scale is stored further down, since the signal carries both the new and
    // the old value.
    const double old = getScalingFactor();
    view_.services->onScalingFactorChanged(scale, deviceIndex);
    view_.tell(&VnDeviceViewController::sigScalingFactorChanged, scale, old, deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return;
    if (view_.front.isSceneMode())
        view_.scenesMap[view_.activeSceneOrder].devicesMap[record->deviceKey].setScalingFactor(scale);
    else
        view_.models->updateScaleValue(record->deviceKey, scale);
    // Without save the new scale still holds in memory; just the storing of the scene is left out.
    if (save)
        view_.storeVideoConfigInActiveScene();
}

// ---- movement of a zoomed picture ----

void VnDeviceViewSettings::onMoveVideo(const CloudPlatformDirect& direction, quint32 deviceIndex)
{
    const double s = getScalingFactor();
    // At a scale of 1 or less there is no hidden part of the picture to move to. The second test
    // is a relative comparison with 1 like qFuzzyCompare, so a rounding remainder from repeated
    // scale steps does not count as zoomed.
    if (s < 1.0 || std::abs(s - 1.0) * 1e12 <= std::min(std::abs(s), 1.0))
        return;
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const auto [width, height] = view_.services->getInputResolution(deviceIndex);
    auto [x, y] = view_.services->getOutputOrigin(deviceIndex);
    // A step is 5% of the visible part, in input pixels, so it shrinks as the zoom grows: a 1920 x
    // 1080 input at scale 2 moves by 48 or 27 pixels.
    const int stepX = int(std::trunc(width * (0.05 / s)));
    const int stepY = int(std::trunc(height * (0.05 / s)));
    qInfo() << "deviceIndex:" << deviceIndex << "onMouseMovedInVideo offset in stream------>" << stepX << stepY;
    qInfo() << "deviceIndex:" << deviceIndex << "onMouseMovedInVideo current scaleOrigin in stream------>" << x << y;
    // Values 0 and 1 move the origin along y, 2 and 3 along x. Another value moves nothing, but
    // the limits below still apply and the position is still announced.
    switch (quint8(direction)) {
    case 0: y -= stepY; break;
    case 1: y += stepY; break;
    case 2: x -= stepX; break;
    case 3: x += stepX; break;
    default: break;
    }
    const auto [maxX, maxY] = view_.services->getScaledSpace(deviceIndex);
    qInfo() << "onMouseMovedInVideo before limit value------>" << x << y;
    // Upper limit first, then zero: with maxX at 960 an x of 988 becomes 960. In this order a
    // negative limit also ends at 0, a case std::clamp does not allow.
    x = std::min(x, maxX);
    if (x <= 0)
        x = 0;
    y = std::min(y, maxY);
    if (y <= 0)
        y = 0;
    qInfo() << "onMouseMovedInVideo after limit value------>" << x << y;
    view_.services->setOutputOrigin(deviceIndex, {x, y});
    view_.tell(&VnDeviceViewController::sigVideoPositionChanged, std::pair<int, int>{x, y},
               std::pair<int, int>{width, height});
}

// ---- position sliders ----

void VnDeviceViewSettings::loadPosAndSliderFromJson(const QString& path)
{
    // Cleared before the read, so sliders of a previously loaded file do not survive even if the
    // new one can't be read.
    positionSliders_.clear();
    qDebug() << "onLoadPosAndSliderFromJson";
    if (vn::device_view::positionsFromDocument(FileStoreManager::readJsonDocumentFromFile(path), positionSliders_))
        qDebug() << "onLoadPosAndSliderFromJson success";
}

void VnDeviceViewSettings::updatePosSilder(int sliderId, double value)
{
    const QString key = view_.front.getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceKey;
    // Sliders are grouped by device key, not by device index. A key without an entry gets one
    // here, which keeps this method from adding a second entry for the same camera.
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
    // Written at once to the configured path, without the debouncer.
    onSavePosAndSliderToJson(positionSliderPath_);
}

void VnDeviceViewSettings::removePosSilder(int sliderId)
{
    const QString key = view_.front.getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceKey;
    for (VnDevicePositionConfig& p : positionSliders_)
        if (p.getDeviceKey() == key) {
            // Changes the list in memory; the file still has the slider until the next save. A
            // camera or slider without an entry is no error.
            p.removeSliderKey(sliderId);
            return;
        }
}

void VnDeviceViewSettings::updateSilderByPos(int sliderId)
{
    const QString key = view_.front.getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceKey;
    for (const VnDevicePositionConfig& p : std::as_const(positionSliders_))
        if (p.getDeviceKey() == key) {
            // The map needs a name of its own because the iterator below points into it.
            const QMap<int, double> sliders = p.getSliders();
            const auto it = sliders.constFind(sliderId);
            // Recalls the position as a zoom value, cut to a whole number: 120.9 is sent as 120. A
            // slider that was never stored leaves the zoom as it is.
            if (it != sliders.constEnd())
                view_.front.updateFilterParam(FilterParamKey::Zoom, qint64(std::trunc(*it)), false, false, false, 0);
            return;
        }
}

void VnDeviceViewSettings::savePosAndSliderToJson(const QString& path)
{
    // The debouncer is used on the controller's thread, so the request is posted there with its
    // own copy of the path and the caller does not wait for the write.
    tasks_.postToGui([this, path] {
        // Tested when the posted call runs, not when it was posted: the debouncer may have gone in
        // between.
        if (sliderSaveDebouncer_)
            sliderSaveDebouncer_->emitSignal([this, path] { onSavePosAndSliderToJson(path); });
    });
}

void VnDeviceViewSettings::onSavePosAndSliderToJson(const QString& path)
{
    // Held while the list is turned into JSON and written, so two saves can't mix in one file. The
    // mutex is not recursive: nothing called from here may save again.
    QMutexLocker lock(&positionFileMutex_);
    qDebug() << "onSavePosAndSliderToJson";
    if (FileStoreManager::writeJsonDocumentToFile(path,
                                                  QJsonDocument(vn::device_view::positionsToJson(positionSliders_))))
        qDebug() << "onSavePosAndSliderToJson success";
    else
        qDebug() << "onSavePosAndSliderToJson failed";
}
