// Image parameters of the device view's cameras: the per-camera maps as they arrive, the
// queued writes and the reads, the zoom conversion and the filter matching.
#include "VnDeviceViewUvc.h"

#include "HIDOldCmdHelper.h"
#include "ImageSourceLoader.h"
#include "UsbUvcCtrl.h"
#include "UvcParamKeys.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewFilters.h"
#include "VnDeviceViewTasks.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// Zoom has two scales: the camera's own range and the view's 100 to 150. Reads convert to the view
// scale and writes convert back, while these two device types keep the camera's numbers in both
// directions.
constexpr int kZoomPassThroughA = 0x00E1;
constexpr int kZoomPassThroughB = 0x0137;
// The limits of the view scale. Saved scenes hold zoom in these units too, so a change here also
// changes what stored values mean.
constexpr double kViewZoomMin = 100.0;
constexpr double kViewZoomMax = 150.0;

// Has to be asked on the way in (convertZoom) and on the way out (writeUvcParam,
// loadUvcParamsConfig). If one side skipped it, a value would be converted once and never back.
bool zoomPassesThrough(int deviceType)
{
    return deviceType == kZoomPassThroughA || deviceType == kZoomPassThroughB;
}

// The control's getter for a key other than Zoom; false for a key no control serves.
bool getByKey(UsbUvcCtrl& c, FilterParamKey key, UVCParameter& out)
{
    // The return value says that the key has a getter, not that the read worked; the latter is in
    // out.result, which readUvcParam checks next. Zoom ends in the default case because its
    // conversion needs the device index and type.
    switch (key) {
    case FilterParamKey::Brightness: out = c.getBrightness(); return true;
    case FilterParamKey::Contrast: out = c.getContrast(); return true;
    case FilterParamKey::EV: out = c.getExposure(); return true;
    case FilterParamKey::Gain: out = c.getGain(); return true;
    case FilterParamKey::Sharpness: out = c.getSharpness(); return true;
    case FilterParamKey::Saturation: out = c.getSaturation(); return true;
    case FilterParamKey::Hue: out = c.getHue(); return true;
    case FilterParamKey::WhiteBalance: out = c.getWhiteBalance(); return true;
    case FilterParamKey::BacklightContrast: out = c.getBacklightCompensation(); return true;
    case FilterParamKey::PowerLineFrequency: out = c.getPowerLineFrequency(); return true;
    case FilterParamKey::Focus: out = c.getFocus(); return true;
    default: return false;
    }
}

// Serves the same keys as getByKey, and the two lists must stay equal because writeUvcParam reads
// back each key it wrote. True means that a setter was called, not that the camera accepted the
// value. Zoom gives false, so callers handle it before they come here.
bool setByKey(UsbUvcCtrl& c, FilterParamKey key, long value, bool isAuto)
{
    switch (key) {
    case FilterParamKey::Brightness: c.setBrightness(value, isAuto); return true;
    case FilterParamKey::Contrast: c.setContrast(value, isAuto); return true;
    case FilterParamKey::EV: c.setExposure(value, isAuto); return true;
    case FilterParamKey::Gain: c.setGain(value, isAuto); return true;
    case FilterParamKey::Sharpness: c.setSharpness(value, isAuto); return true;
    case FilterParamKey::Saturation: c.setSaturation(value, isAuto); return true;
    case FilterParamKey::Hue: c.setHue(value, isAuto); return true;
    case FilterParamKey::WhiteBalance: c.setWhiteBalance(value, isAuto); return true;
    case FilterParamKey::BacklightContrast: c.setBacklightCompensation(value, isAuto); return true;
    case FilterParamKey::PowerLineFrequency: c.setPowerLineFrequency(value, isAuto); return true;
    case FilterParamKey::Focus: c.setFocus(value, isAuto); return true;
    default: return false;
    }
}

}  // namespace

// ---- records ----

std::shared_ptr<UsbUvcCtrl> VnDeviceViewUvc::uvcCtrlOf(quint32 deviceIndex)
{
    // The handle is shared: a task that holds it keeps the control alive until it is done. It can
    // be null, so each caller tests it before use.
    return view_.services->getUVCHandle(deviceIndex);
}

// ---- arrival of a camera's map ----

void VnDeviceViewUvc::initUvcConfig(const QString& deviceKey, quint32 deviceIndex, bool force)
{
    // Outside scene mode, or when forced, the camera's present values count; in scene mode those
    // saved in the scene come first. Either way a map that was obtained is announced with
    // sigUvcParamsMapLoaded, later and not before this returns.
    if (force || !view_.front.isSceneMode())
        loadUvcParamsByDevice(deviceIndex);
    else
        loadUvcParamsConfig(deviceKey, deviceIndex);
}

void VnDeviceViewUvc::onUvcParamsMapLoaded(quint32 deviceIndex, const QMap<FilterParamKey, FilterParam>& uvcParamsMap)
{
    // The map was read on another thread, so the camera's record may have gone by the time it
    // arrives; the map is then dropped.
    if (VnDeviceViewConfig* record = view_.recordOf(deviceIndex)) {
        record->uvcParamsMap = uvcParamsMap;
        // The last two arguments are references into the record, so the matched filter index and
        // the custom values land there directly. The map must already be stored, as it is what
        // gets matched.
        initFilterConfig(record->deviceKey, record->uvcParamsMap, record->activeFilterIndex, record->customFilters);
        view_.front.setUpHidOrPend(record->deviceKey, deviceIndex);
    }
    // The views show the controlled camera, so other cameras just have their records filled. Both
    // calls read the record and must follow the block above.
    if (deviceIndex == view_.controlledDeviceIndex) {
        loadUvcConfigByDevicesMap();
        loadFilterConfigByDevicesMap();
    }
}

void VnDeviceViewUvc::initFilterConfig(const QString& deviceKey, const QMap<FilterParamKey, FilterParam>& uvcParamsMap,
                                       int& activeFilterIndex, QList<PresetFilterParam>& customFilters)
{
    // Outside scene mode the filter is derived from the parameter values alone; in scene mode the
    // scene's saved custom values are taken over before the matching.
    if (!view_.front.isSceneMode())
        loadFilterByMatched(uvcParamsMap, activeFilterIndex, customFilters);
    else
        loadFilterConfig(deviceKey, uvcParamsMap, activeFilterIndex, customFilters);
}

void VnDeviceViewUvc::loadUvcConfigByDevicesMap()
{
    qDebug() << "遍历 QMap，获取图像调节参数列表，发送信号";
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return;
    // One signal per parameter, the same one onUvcChanged sends for a single change.
    for (auto it = record->uvcParamsMap.constBegin(); it != record->uvcParamsMap.constEnd(); ++it)
        view_.tell(&VnDeviceViewController::sigUvcParamsMapChanged, it.key(), it->getParam());
    const int type = view_.front.getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceType;
    if (ImageSourceLoader::checkFlipIsUVCControl(toDeviceType(quint32(type)))) {
        // The reversal of these models is the camera's roll control.
        long value = 0;
        // value starts at 0, so a call that leaves it untouched announces no flip. Just the low
        // byte is used below: 0x103 would count as 3, both flips.
        view_.services->getFlipByUVC(view_.controlledDeviceIndex, value);
        view_.tell(&VnDeviceViewController::sigGetReverseSta, ReverseType(quint8(value & 0xFF)),
                   HIDOldCmdHelper::checkFlipState(FlipType(quint8(value & 0xFF))));
    }
}

void VnDeviceViewUvc::loadFilterConfigByDevicesMap()
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return;
    qDebug() << "devicesMap_[key].activeFilterIndex" << record->activeFilterIndex;
    view_.tell(&VnDeviceViewController::sigActiveFilterChanged, record->activeFilterIndex);
    // filtersMap has one custom filter for all cameras, while each record keeps its own custom
    // list. Copying the list here makes the shared entry follow the controlled camera.
    filters_.filtersMap()[filters_.customFilterId()].setFilterParams(record->customFilters);
}

void VnDeviceViewUvc::onUvcChanged(quint32 deviceIndex, const FilterParamKey& key, const UVCParameter& uvcParam)
{
    // While the controller is in upgrade mode a reading is dropped: neither record, views nor
    // scene see it.
    if (view_.front.getIsUpgradeMode()) {
        qDebug() << "onUvcChanged do nothing";
        return;
    }
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    if (!record)
        return;
    // A single reading may come for a key that the full read left out, for example because it
    // failed then. The entry is added instead of losing the value.
    auto entry = record->uvcParamsMap.find(key);
    if (entry == record->uvcParamsMap.end())
        entry = record->uvcParamsMap.insert(key, FilterParam(key));
    entry->setParam(uvcParam);
    const bool controlled = deviceIndex == view_.controlledDeviceIndex;
    // constFind, because an index without a filter, such as -1, must not add one to the shared
    // map. It then counts as not custom.
    const auto active = filters_.filtersMap().constFind(record->activeFilterIndex);
    const bool customActive = active != filters_.filtersMap().constEnd() && active->getIsCustom();
    if (controlled) {
        view_.tell(&VnDeviceViewController::sigUvcParamsMapChanged, key, uvcParam);
        // With the custom filter active, a changed parameter is a change of that filter. This has
        // to follow setParam above, since the values are copied from the record's map.
        if (customActive)
            updateDeviceCustomFilters(record->customFilters, record->uvcParamsMap, true);
        if (record->hidConfig) {
            // A copy, so the three tests see one state even if setLockSta changes the record.
            const VnHidConfig hid = *record->hidConfig;
            // A lock in force is set again after its parameter changed: EV, white balance and
            // focus each have their own flag, and a reading of one does not touch the locks of the
            // others.
            if (key == FilterParamKey::EV && hid.getIsEvLocked())
                view_.front.setLockSta(FilterParamKey::EV, true, 0);
            else if (key == FilterParamKey::WhiteBalance && hid.getIsWbLocked())
                view_.front.setLockSta(FilterParamKey::WhiteBalance, true, 0);
            else if (key == FilterParamKey::Focus && hid.getIsFocusLocked())
                view_.front.setLockSta(FilterParamKey::Focus, true, 0);
        }
    }
    // The save type must name the custom filter when its list was updated above. With UvcParams
    // alone the scene would get the new parameter but keep the old custom values.
    view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex,
               controlled && customActive ? SceneConfigType::CustomFilterAndUvcParams : SceneConfigType::UvcParams);
}

void VnDeviceViewUvc::onSaveDeviceConfig(quint32 deviceIndex, const SceneConfigType& type)
{
    // Saved settings per scene exist in scene mode alone; otherwise the record in memory is all
    // there is.
    if (!view_.front.isSceneMode())
        return;
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    if (!record)
        return;
    // A reference into the scene, so the assignments below change the scene itself. operator[]
    // adds the device if the scene has no entry for it yet.
    VnDeviceViewConfig& saved = view_.scenesMap[view_.activeSceneOrder].devicesMap[record->deviceKey];
    switch (type) {
    // Each case copies just the parts it names, so a save of one part can't overwrite the scene's
    // other parts with the record's present state.
    case SceneConfigType::ActiveFilter: saved.activeFilterIndex = record->activeFilterIndex; break;
    case SceneConfigType::CustomFilter: saved.customFilters = record->customFilters; break;
    case SceneConfigType::UvcParams: saved.uvcParamsMap = record->uvcParamsMap; break;
    case SceneConfigType::HidConfig: saved.hidConfig = record->hidConfig; break;
    case SceneConfigType::ActiveAndCustomFilter:
        saved.activeFilterIndex = record->activeFilterIndex;
        saved.customFilters = record->customFilters;
        break;
    case SceneConfigType::CustomFilterAndUvcParams:
        saved.customFilters = record->customFilters;
        saved.uvcParamsMap = record->uvcParamsMap;
        break;
    // A type not listed replaces the scene's whole entry with the record.
    default: saved = *record; break;
    }
    // Each save ends in a write of the scenes, whichever part was copied.
    view_.front.saveScenesToJson(view_.deviceViewPath);
}

// ---- zoom ----

double VnDeviceViewUvc::convertRange(double value, double inMin, double inMax, double outMin, double outMax)
{
    // An empty input range would divide by zero; its one value maps to the lower output limit.
    if (inMax == inMin)
        return outMin;
    // Linear, without limits: 125 on 100 to 150 becomes 200 on 0 to 400, and 160 would become 480.
    // Callers that need the result inside the range must limit the input first.
    return (outMax - outMin) * (value - inMin) / (inMax - inMin) + outMin;
}

bool VnDeviceViewUvc::convertZoom(const std::shared_ptr<UsbUvcCtrl>& ctrl, UVCParameter& param, quint32 deviceIndex,
                                  int deviceType)
{
    param = ctrl->getZoom();
    // A failed read returns before the range is recorded, so a range noted earlier stays valid.
    if (param.result != 0)
        return false;
    {
        // The camera's own range is kept now because min and max are overwritten with view limits
        // below, and writes need it to convert back. Reads come from the load thread, the task
        // thread and direct callers, hence the lock, which is not held while the camera is asked.
        QMutexLocker lock(&zoomRangeMutex_);
        zoomRanges_.insert(deviceIndex, {param.min, param.max});
    }
    // The range is recorded for these types as well; val, min and max stay as read.
    if (zoomPassesThrough(deviceType))
        return true;
    if (param.max > param.min) {
        // A camera range of 0 to 400 with value 100 gives 100 * 50 / 400 + 100 = 112.5, cut to
        // 112. Back through convertRange that is 96, so several neighbouring camera values share
        // one view value.
        param.val = qint64(
            std::trunc(double(param.val - param.min) * (kViewZoomMax - kViewZoomMin) / double(param.max - param.min) +
                       kViewZoomMin));
        // Replaced after val was computed, since the formula above uses the camera's limits.
        param.min = qint64(kViewZoomMin);
        param.max = qint64(kViewZoomMax);
    } else {
        // A camera that offers one zoom value: one view value.
        param.val = param.min = param.max = qint64(kViewZoomMin);
    }
    return true;
}

std::optional<std::pair<qint64, qint64>> VnDeviceViewUvc::getZoomRange(quint32 deviceIndex) const
{
    // Returns a copy made under the lock. No value means that this camera's zoom has not been read
    // successfully yet; the writers then call convertZoom once, which records the range, and ask
    // again.
    QMutexLocker lock(&zoomRangeMutex_);
    const auto it = zoomRanges_.constFind(deviceIndex);
    if (it == zoomRanges_.constEnd())
        return std::nullopt;
    return *it;
}

// ---- reads ----

std::optional<UVCParameter> VnDeviceViewUvc::readUvcParam(const std::shared_ptr<UsbUvcCtrl>& ctrl, UvcTarget target,
                                                          FilterParamKey key)
{
    UVCParameter p;
    bool served = true;
    if (key == FilterParamKey::Zoom) {
        if (!convertZoom(ctrl, p, target.deviceIndex, target.deviceType))
            p.result = p.result != 0 ? p.result : -1;
    } else {
        served = getByKey(*ctrl, key, p);
    }
    // Two kinds of nothing: a key without a getter is passed over silently, a read that the camera
    // failed is logged.
    if (!served)
        return std::nullopt;
    if (p.result != 0) {
        qWarning() << "UVC read failed" << FilterParam::getStrByKey(key) << "device" << target.deviceIndex << "result"
                   << p.result;
        return std::nullopt;
    }
    return p;
}

QMap<FilterParamKey, FilterParam> VnDeviceViewUvc::readUvcParams(const std::shared_ptr<UsbUvcCtrl>& ctrl,
                                                                 UvcTarget target, const QList<FilterParamKey>& keys)
{
    QMap<FilterParamKey, FilterParam> map;
    // Keys that could not be read are absent from the map instead of holding a zero, so the result
    // may have fewer entries than keys.
    for (FilterParamKey key : keys)
        if (const auto p = readUvcParam(ctrl, target, key))
            map.insert(key, FilterParam(key, *p));
    return map;
}

void VnDeviceViewUvc::loadSyncUvcParamsByDevice(quint32 deviceIndex, bool partial)
{
    const auto ctrl = uvcCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    // Depends on the order of the standard list: its first eight keys are always read, and the
    // partial read leaves out power line frequency, zoom and focus.
    QList<FilterParamKey> keys = standardUvcParamKeys().mid(0, 8);
    if (!partial)
        keys << FilterParamKey::PowerLineFrequency << FilterParamKey::Zoom << FilterParamKey::Focus;
    // Without a record the type is 0, which is none of the pass-through types, so zoom is
    // converted to the view scale.
    const UvcTarget target{deviceIndex, view_.recordOf(deviceIndex) ? view_.recordOf(deviceIndex)->deviceType : 0};
    // Runs on the calling thread, which waits for the camera; loadUvcParamsByDevice does the same
    // work on a thread of its own.
    const QMap<FilterParamKey, FilterParam> map = readUvcParams(ctrl, target, keys);
    // Both signals go in one posted call, so the map is announced before the request to save it.
    tasks_.postToGui([this, deviceIndex, map] {
        view_.tell(&VnDeviceViewController::sigUvcParamsMapLoaded, deviceIndex, map);
        view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, deviceIndex, SceneConfigType::UvcParams);
    });
}

void VnDeviceViewUvc::loadUvcParamsByDevice(quint32 deviceIndex)
{
    const auto ctrl = uvcCtrlOf(deviceIndex);
    if (!ctrl)
        return;
    // A worker of its own with one thread, made on first use. Full reads run one after the other
    // here and do not hold up the writes queued in tasks_.
    if (!uvcLoadPool_)
        uvcLoadPool_ = std::make_unique<VnTaskWorker>(1);
    // Looked up before posting: the records belong to the GUI thread, so the task gets index and
    // type by value.
    const UvcTarget target{deviceIndex, view_.recordOf(deviceIndex) ? view_.recordOf(deviceIndex)->deviceType : 0};
    // The captured handle keeps the control alive until the read is done, even if the camera is
    // removed meanwhile.
    uvcLoadPool_->post([this, ctrl, target] {
        const QMap<FilterParamKey, FilterParam> map = readUvcParams(ctrl, target, standardUvcParamKeys());
        tasks_.postToGui([this, index = target.deviceIndex, map] {
            view_.tell(&VnDeviceViewController::sigUvcParamsMapLoaded, index, map);
        });
    });
    qDebug() << "end loadUvcParamsByDevice";
}

void VnDeviceViewUvc::loadUvcParamsConfig(const QString& deviceKey, quint32 deviceIndex)
{
    // The contains test keeps the operator[] below from adding an empty scene.
    if (!view_.front.isSceneMode() || !view_.scenesMap.contains(view_.activeSceneOrder))
        return;
    const QMap<FilterParamKey, FilterParam> saved =
        view_.scenesMap[view_.activeSceneOrder].devicesMap[deviceKey].uvcParamsMap;
    // Nothing saved for this camera yet: its present values are read instead, and nothing is
    // written to it.
    if (saved.isEmpty()) {
        qDebug() << "场景文件中没有保存UVC配置，获取设备配置，并保存到文件";
        loadUvcParamsByDevice(deviceIndex);
        return;
    }
    qDebug() << "场景文件中保存了UVC配置";
    // The views get the saved values at once, without waiting for the camera, which receives them
    // in the task queued below.
    tasks_.postToGui(
        [this, deviceIndex, saved] { view_.tell(&VnDeviceViewController::sigUvcParamsMapLoaded, deviceIndex, saved); });
    const UvcTarget target{deviceIndex, view_.recordOf(deviceIndex) ? view_.recordOf(deviceIndex)->deviceType : 0};
    // Automatic flags of entries without their own are those of the controlled camera now.
    QMap<FilterParamKey, bool> autos;
    // Resolved before the task is queued because the lookup may read a record, and records are not
    // for the task thread.
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
        autos.insert(it.key(), getUVCParamIsAuto(it.key(), it->getFlags(), {}));
    tasks_.enqueueUvcTask([this, saved, autos, target] {
        qDebug() << "syncDeviceUvcParam" << target.deviceIndex;
        // Looked up when the task runs, since the camera may have gone while it waited.
        const auto ctrl = uvcCtrlOf(target.deviceIndex);
        if (!ctrl)
            return;
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
            const bool isAuto = autos.value(it.key());
            // Zoom is the one saved key whose value may need converting; the others go out as
            // stored.
            if (it.key() != FilterParamKey::Zoom) {
                setByKey(*ctrl, it.key(), long(it->getVal()), isAuto);
                continue;
            }
            qint64 value = it->getVal();
            if (!zoomPassesThrough(target.deviceType)) {
                // The saved zoom is in view units: 125 on a camera range of 0 to 400 is written as
                // 200. A range not known yet is read from the camera first.
                auto range = getZoomRange(target.deviceIndex);
                UVCParameter probe;
                if (!range && convertZoom(ctrl, probe, target.deviceIndex, target.deviceType))
                    range = getZoomRange(target.deviceIndex);
                // Without a range just the zoom is skipped; the loop goes on with the other
                // parameters.
                if (!range)
                    continue;
                value = qint64(std::trunc(convertRange(double(value), kViewZoomMin, kViewZoomMax, double(range->first),
                                                       double(range->second))));
            }
            ctrl->setZoom(long(value), isAuto);
        }
        qDebug() << "end syncDeviceUvcParamsMap";
    });
}

std::optional<UVCParameter> VnDeviceViewUvc::getUvcParamByDeviceAndKey(quint32 deviceIndex, FilterParamKey key)
{
    // Index 0 stands for the controlled camera.
    deviceIndex = deviceIndex != 0 ? deviceIndex : view_.front.getControlledDeviceIndex();
    int type = 0;
    {
        // Records are the GUI thread's; from elsewhere the type comes with the task.
        if (view_.front.thread() == QThread::currentThread()) {
            const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
            if (!record)
                return std::nullopt;
            type = record->deviceType;
        }
    }
    const auto ctrl = uvcCtrlOf(deviceIndex);
    if (!ctrl)
        return std::nullopt;
    // Reads on the calling thread and returns the value directly, without any signal. For a read
    // that does not block the caller there is getUvc.
    return readUvcParam(ctrl, {deviceIndex, type}, key);
}

void VnDeviceViewUvc::getUvc(FilterParamKey key, quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    if (!record)
        return;
    // Index and type are fixed while still on the caller's thread, so the task touches no record.
    const UvcTarget target{deviceIndex, record->deviceType};
    // Shares the queue with the writes, so a read asked for after a write sees that write's
    // effect.
    tasks_.enqueueUvcTask([this, key, target] {
        const auto ctrl = uvcCtrlOf(target.deviceIndex);
        if (!ctrl)
            return;
        const auto p = readUvcParam(ctrl, target, key);
        // A failed read announces nothing, and the record keeps its last value.
        if (!p)
            return;
        tasks_.postToGui([this, key, target, value = *p] {
            view_.tell(&VnDeviceViewController::sigUvcChanged, target.deviceIndex, key, value);
        });
    });
}

// ---- writes ----

void VnDeviceViewUvc::waitForUvcTasks()
{
    // Waits for the full reads, then for the queued writes and single reads. Their results are
    // posted to the controller's thread, so the signals may still be outstanding when this
    // returns.
    if (uvcLoadPool_)
        uvcLoadPool_->waitForIdle();
    tasks_.waitForUvcTasks();
}

void VnDeviceViewUvc::updateFilterParam(const FilterParamKey& key, qint64 value, bool isAuto, quint32 deviceIndex)
{
    deviceIndex = view_.front.getFnDeviceIndexParam(deviceIndex);
    VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    if (!record)
        return;
    // Switching to automatic ignores the value passed in: the stored one goes along with the flag.
    // A key without an entry gets a fresh one, whose initial value is then used.
    if (isAuto) {
        auto entry = record->uvcParamsMap.find(key);
        if (entry == record->uvcParamsMap.end())
            entry = record->uvcParamsMap.insert(key, FilterParam(key));
        value = entry->getVal();
    }
    // The power line frequency does not go out this way: setUvc writes it, and
    // preSetPowerLineFrequency notes it in the record.
    if (key == FilterParamKey::PowerLineFrequency)
        return;
    const UvcTarget target{deviceIndex, record->deviceType};
    // The new value is not put in the record here. It comes back with sigUvcChanged after the
    // camera was read again, so what is announced is what the camera took.
    tasks_.enqueueUvcTask([this, key, value, isAuto, target] { writeUvcParam(key, value, isAuto, target); });
}

void VnDeviceViewUvc::setUvc(FilterParamKey key, qint64 value, bool isAuto, quint32 deviceIndex)
{
    // The direct way to the camera: no record is needed, the value is taken as given even with
    // automatic on, and the power line frequency is not held back.
    const VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    const UvcTarget target{deviceIndex, record ? record->deviceType : 0};
    tasks_.enqueueUvcTask([this, key, value, isAuto, target] { writeUvcParam(key, value, isAuto, target); });
}

void VnDeviceViewUvc::writeUvcParam(FilterParamKey key, qint64 value, bool isAuto, UvcTarget target)
{
    qDebug() << "setUvc" << int(key) << value << (isAuto ? "true" : "false") << target.deviceIndex;
    // This runs on the task thread, so it works from target and the handle and must not look at a
    // record.
    const auto ctrl = uvcCtrlOf(target.deviceIndex);
    if (!ctrl)
        return;
    std::optional<UVCParameter> result;
    if (key == FilterParamKey::Zoom) {
        qint64 x = value;
        if (!zoomPassesThrough(target.deviceType)) {
            // The camera's own range; a camera not read yet is asked for it first.
            auto range = getZoomRange(target.deviceIndex);
            UVCParameter probe;
            if (!range && convertZoom(ctrl, probe, target.deviceIndex, target.deviceType))
                range = getZoomRange(target.deviceIndex);
            // Without the camera's range a view value has no meaning for it: 100 could be its
            // lowest zoom or lie far outside its limits. The write is given up, with nothing
            // announced.
            if (!range) {
                qWarning() << "setUvc: zoom range of device" << target.deviceIndex << "unknown, nothing written";
                return;
            }
            // The view's ends land on the camera's: on a range of 0 to 400, 100 becomes 0 and 150
            // becomes 400.
            x = qint64(std::trunc(
                convertRange(double(value), kViewZoomMin, kViewZoomMax, double(range->first), double(range->second))));
        }
        qDebug() << "zoomValue" << x;
        ctrl->setZoom(long(x), isAuto);
        // The setters report nothing, so the parameter is read again. readUvcParam also puts zoom
        // back on the view scale, which is the scale sigUvcChanged carries.
        result = readUvcParam(ctrl, target, key);
    } else if (setByKey(*ctrl, key, long(value), isAuto)) {
        result = readUvcParam(ctrl, target, key);
    } else {
        qWarning() << "setUvc: no control for key" << int(key);
        return;
    }
    // The write went out but could not be read back; the record and the views keep the previous
    // value.
    if (!result)
        return;
    tasks_.postToGui([this, key, target, value = *result] {
        view_.tell(&VnDeviceViewController::sigUvcChanged, target.deviceIndex, key, value);
    });
}

// ---- saved values, permission and steps ----

QMap<FilterParamKey, FilterParam> VnDeviceViewUvc::getUVCParamsMap(quint32 deviceIndex) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.front.getFnDeviceIndexParam(deviceIndex));
    // A copy, empty for a camera without a record; changing it does not change the record.
    return record ? record->uvcParamsMap : QMap<FilterParamKey, FilterParam>{};
}

qint64 VnDeviceViewUvc::getUVCParamVal(const FilterParamKey& key) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return 0;
    const auto it = record->uvcParamsMap.constFind(key);
    // 0 also stands for a missing record or key, so a caller can't tell that from a real value of
    // 0.
    return it == record->uvcParamsMap.constEnd() ? 0 : it->getVal();
}

// The first flag says whether the controlled camera has the parameter at all, the second whether
// it belongs to image adjustment. {false, false} is therefore unknown, {true, false} a known
// parameter of another kind.
std::pair<bool, bool> VnDeviceViewUvc::getUVCParamIsImgAdjust(const FilterParamKey& key) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return {false, false};
    const auto it = record->uvcParamsMap.constFind(key);
    if (it == record->uvcParamsMap.constEnd())
        return {false, false};
    return {true, it->getIsImgAdjust()};
}

bool VnDeviceViewUvc::getIsDisableZoom() const
{
    const int id = view_.videoConfig.getResolutionId();
    // The 4K and 1080P 60FPS ids, the same pair that VnDeviceViewSettings announces with
    // sigDisableZoom.
    return id == 0 || id == 4;
}

bool VnDeviceViewUvc::isAllowUpdateFilterParam(const FilterParamKey& key) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    if (!record)
        return false;
    const auto it = record->uvcParamsMap.constFind(key);
    if (it == record->uvcParamsMap.constEnd())
        return false;
    // Image adjustment parameters are set by the active filter, so they can be changed by hand
    // just while the custom filter is active. Parameters without that flag pass whatever the
    // filter.
    if (it->getIsImgAdjust() && record->activeFilterIndex != filters_.customFilterId())
        return false;
    // Zoom also depends on the resolution in use.
    if (key == FilterParamKey::Zoom)
        return !getIsDisableZoom();
    return true;
}

void VnDeviceViewUvc::preSetPowerLineFrequency(quint32 deviceIndex, qint64 value, bool isAuto)
{
    VnDeviceViewConfig* record = view_.recordOf(deviceIndex);
    if (!record)
        return;
    auto entry = record->uvcParamsMap.find(FilterParamKey::PowerLineFrequency);
    if (entry == record->uvcParamsMap.end())
        entry = record->uvcParamsMap.insert(FilterParamKey::PowerLineFrequency,
                                            FilterParam(FilterParamKey::PowerLineFrequency));
    // Starts from the stored parameter, so its limits survive; value and flag alone change.
    // Nothing is sent to the camera and nothing is announced.
    UVCParameter p = entry->getParam();
    p.val = value;
    // 1 for automatic, 2 for manual. getUVCParamIsAuto takes 1 as automatic and anything else but
    // -1 as manual.
    p.flags = 2 - (isAuto ? 1 : 0);
    entry->setParam(p);
}

void VnDeviceViewUvc::hotKeyUpdateUVCParam(const FilterParamKey& key, int type, quint8 step)
{
    if (view_.front.isEnabledClounPlatform())
        return;
    const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
    // contains must come before the lookup below, which would otherwise give a default parameter
    // for a missing key.
    if (!record || !record->uvcParamsMap.contains(key) || !isAllowUpdateFilterParam(key))
        return;
    const FilterParam& saved = record->uvcParamsMap[key];
    qint64 v = saved.getVal();
    const qint64 lo = saved.getMin();
    const qint64 hi = saved.getMax();
    // At the limit in the direction asked for there is nothing to write, so a held key does not
    // fill the task queue.
    if ((type == 0 && v == hi) || (type == 1 && v == lo)) {
        qDebug() << "Value is already at the limit for key: " << int(key);
        return;
    }
    // -1 and an empty map ask for the controlled camera's present state, so a step does not switch
    // automatic on or off.
    const bool isAuto = getUVCParamIsAuto(key, -1, {});
    // The last step may be shorter: from 98 with a step of 5 and a maximum of 100 the result is
    // 100.
    if (type == 0)
        v = std::min(v + step, hi);
    else if (type == 1)
        v = std::max(v - step, lo);
    // Brings in a stored value that was outside the range in the other direction. The limits are
    // sorted first because std::clamp needs the lower one first.
    v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    updateFilterParam(key, v, isAuto, 0);
}

void VnDeviceViewUvc::onToggleUvcIsAuto(const FilterParamKey& key)
{
    if (!isAllowUpdateFilterParam(key))
        return;
    // The present value matters when automatic goes off: it becomes the manual value. When
    // automatic goes on, updateFilterParam takes the stored one itself.
    const qint64 v = getUVCParamVal(key);
    const bool isAuto = getUVCParamIsAuto(key, -1, {});
    updateFilterParam(key, v, !isAuto, 0);
}

// ---- filters ----

bool VnDeviceViewUvc::getUVCParamIsAuto(const FilterParamKey& key, const qint64& flags,
                                        const QMap<FilterParamKey, FilterParam>& map) const
{
    // Three sources in order: the flags given, then the map given, then the controlled camera's
    // record. -1 means no flags were given; any other value decides alone, so flags of 2 is manual
    // even if the record says automatic.
    if (flags != -1)
        return flags == 1;
    const QMap<FilterParamKey, FilterParam>* source = &map;
    // An empty map means none was given, not a camera without parameters.
    if (map.isEmpty()) {
        const VnDeviceViewConfig* record = view_.recordOf(view_.controlledDeviceIndex);
        if (!record)
            return false;
        source = &record->uvcParamsMap;
    }
    const auto it = source->constFind(key);
    // A parameter that is not in the source counts as manual.
    return it != source->constEnd() && it->getFlags() == 1;
}

void VnDeviceViewUvc::loadFilterByMatched(const QMap<FilterParamKey, FilterParam>& map, int& activeFilterIndex,
                                          QList<PresetFilterParam>& customFilters)
{
    const int m = view_.front.matchFilter(map);
    qDebug() << "是否匹配到滤镜" << m << filters_.customFilterId();
    // A preset whose values match becomes the active filter, and the custom list stays untouched.
    // A match with the custom filter itself is handled like no match, so that its values are
    // brought up to date below.
    if (m != -1 && m != filters_.customFilterId()) {
        activeFilterIndex = m;
        return;
    }
    for (auto it = filters_.filtersMap().constBegin(); it != filters_.filtersMap().constEnd(); ++it)
        if (it->getIsCustom()) {
            activeFilterIndex = it.key();
            // false leaves the shared custom filter alone: this camera need not be the controlled
            // one, for which loadFilterConfigByDevicesMap fills that entry.
            updateDeviceCustomFilters(customFilters, map, false);
            return;
        }
}

void VnDeviceViewUvc::loadFilterConfig(const QString& deviceKey, const QMap<FilterParamKey, FilterParam>& map,
                                       int& activeFilterIndex, QList<PresetFilterParam>& customFilters)
{
    if (!view_.front.isSceneMode())
        return;
    if (view_.scenesMap.contains(view_.activeSceneOrder)) {
        const VnDeviceViewConfig& saved = view_.scenesMap[view_.activeSceneOrder].devicesMap[deviceKey];
        qDebug() << "loadFilterByMatched";
        // The saved list decides which keys the custom filter has, because
        // updateDeviceCustomFilters changes existing entries and adds none. An empty saved list
        // must not replace the camera's own, or there would be nothing left to update.
        if (!saved.customFilters.isEmpty())
            customFilters = saved.customFilters;
        // The filter follows from the parameter values, not from the index saved in the scene.
        loadFilterByMatched(map, activeFilterIndex, customFilters);
        // The save signal needs a device index, but just the key is known here; the first record
        // with that key supplies it.
        for (const VnDeviceViewConfig& record : std::as_const(view_.devicesMap))
            if (record.deviceKey == deviceKey) {
                view_.tell(&VnDeviceViewController::sigSaveDeviceConfig, record.deviceIndex,
                           activeFilterIndex == filters_.customFilterId() ? SceneConfigType::ActiveAndCustomFilter
                                                                          : SceneConfigType::CustomFilter);
                break;
            }
    }
    qDebug() << "end loadFilterConfig";
}

int VnDeviceViewUvc::getActiveFilter(quint32 deviceIndex) const
{
    const VnDeviceViewConfig* record = view_.recordOf(view_.front.getFnDeviceIndexParam(deviceIndex));
    // -1 for a camera without a record, the value matchFilter also uses for no filter.
    return record ? record->activeFilterIndex : -1;
}

void VnDeviceViewUvc::updateDeviceCustomFilters(QList<PresetFilterParam>& customFilters,
                                                const QMap<FilterParamKey, FilterParam>& map, bool store)
{
    for (PresetFilterParam& p : customFilters) {
        // A key that the map lacks keeps the value it had in the custom list, so a parameter that
        // could not be read does not reset it.
        const auto it = map.constFind(p.getKey());
        if (it == map.constEnd())
            continue;
        p = PresetFilterParam(p.getKey(), it->getVal(), getUVCParamIsAuto(p.getKey(), -1, {}));
    }
    // With store the list also becomes the shared custom filter, which belongs to the controlled
    // camera; onUvcChanged passes true for that camera alone.
    if (store)
        filters_.filtersMap()[filters_.customFilterId()].setFilterParams(customFilters);
}
