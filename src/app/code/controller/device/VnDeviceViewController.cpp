#include "VnDeviceViewController.h"

#include "FileStoreManager.h"
#include "ImageSourceLoader.h"
#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"
#include "VnGlobalSignalSlot.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QMetaObject>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>

namespace {

constexpr quint32 kNoOrder = quint32(-1);
constexpr int kUpgradeBootType = 0x7609;
constexpr int kGimbalCameraType = 0x00C0;
constexpr int kMaxDevices = 4;

QString translated(const char* key)
{
    return LanguageManagerV2::getInstance()->vntr(key);
}

}  // namespace

VnDeviceViewController* VnDeviceViewController::Instance()
{
    static VnDeviceViewController controller{Options{}};
    return &controller;
}

VnDeviceViewController::VnDeviceViewController(Options options)
    : models_(options.models ? options.models : VnAppModels::instance()),
      services_(options.services ? options.services : VnDeviceViewServices::system()), clock_(options.clock)
{
    resolutionOptions_ = {
        {QStringLiteral("4K"), QStringLiteral("4K 30FPS"), 0, true},
        {QStringLiteral("2K"), QStringLiteral("2K 30FPS"), 1, true},
        {QStringLiteral("1080P 60FPS"), QStringLiteral("1080P 60FPS"), 4, true},
        {QStringLiteral("1080P"), QStringLiteral("1080P 30FPS"), 2, true},
        {QStringLiteral("720P"), QStringLiteral("720P 30FPS"), 3, true},
    };
    qRegisterMetaType<FilterParamKey>("FilterParamKey");
    qRegisterMetaType<UVCParameter>("UVCParameter");
    qRegisterMetaType<QMap<FilterParamKey, FilterParam>>("QMap<FilterParamKey, FilterParam>");

    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    connect(hub, &VnGlobalSignalSlot::sigWhiteBoardStatus, this, &VnDeviceViewController::onWhiteBoardStatusChanged);
    connect(hub, &VnGlobalSignalSlot::sigDeskModeStatus, this, &VnDeviceViewController::onDeskModeStatusChanged);
    connect(hub, &VnGlobalSignalSlot::sigUvcReset, this, [this](int index) { onDeviceReseted(quint32(index)); });
    setAudioModeOptions();

    QString folder = options.configFolder.isEmpty() ? FileStoreManager::getConfigPath() : options.configFolder;
    // The folder carries a trailing "/"; one separator in the file paths.
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    deviceViewPath_ = folder + QStringLiteral("/deviceView.json");
    qDebug() << "tmpPath" << folder;
    positionSliderPath_ = folder + QStringLiteral("/positionSilder.json");

    if (options.connectApplication && QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &VnDeviceViewController::destroyView);
    initialize();
    initRemote();
    initRecord();

    reverseDebouncer_ = new Debouncer(200, this, clock_);
    scenesSaveDebouncer_ = new Debouncer(400, this, clock_);
    sliderSaveDebouncer_ = new Debouncer(400, this, clock_);
    activeFilterDebouncer_ = new Debouncer(400, this, clock_);
    relativePosDebouncer_ = new Debouncer(200, this, clock_);

    // A save still waiting at quit is written then.
    if (options.connectApplication)
        if (auto* app = qobject_cast<VnApplication*>(QCoreApplication::instance()))
            app->addQuitFlush([guard = QPointer<VnDeviceViewController>(this)] {
                if (guard)
                    guard->flushPendingSaves();
            });
}

VnDeviceViewController::~VnDeviceViewController()
{
    isConnectedPage_ = false;
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    // A pending save is written now, while the records it reads still exist; the other
    // debouncers' actions would address cameras of a view that is going away.
    flushPendingSaves();
    if (hidTaskPool_)
        hidTaskPool_->waitForDone();
    uvcTaskPool_.reset();
    uvcLoadPool_.reset();
    for (Debouncer* d : {reverseDebouncer_.data(), scenesSaveDebouncer_.data(), sliderSaveDebouncer_.data(),
                         activeFilterDebouncer_.data(), relativePosDebouncer_.data()})
        if (d) {
            d->flushOnDestroy = false;
            delete d;
        }
}

void VnDeviceViewController::destroyView()
{
    QObject::disconnect(this, nullptr, nullptr, nullptr);
}

void VnDeviceViewController::flushPendingSaves()
{
    // The requests still on the event queue reach their debouncers first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    for (Debouncer* d : {scenesSaveDebouncer_.data(), sliderSaveDebouncer_.data()})
        if (d && d->isPending())
            d->emitImmediately();
}

void VnDeviceViewController::setAudioModeOptions()
{
    audioModeOptions_ = {
        {QStringLiteral("mix"), translated("Mixing"), 0, true},
        {QStringLiteral("singer"), translated("SingleDevicePickup"), 1, true},
    };
}

void VnDeviceViewController::onWhiteBoardStatusChanged(bool status)
{
    for (auto& record : devicesMap_)
        if (record.deviceIndex == controlledDeviceIndex_) {
            record.setWhiteBoardStatus(status);
            return;
        }
}

void VnDeviceViewController::onDeskModeStatusChanged(bool status)
{
    for (auto& record : devicesMap_)
        if (record.deviceIndex == controlledDeviceIndex_) {
            record.setDeskModeStatus(status);
            return;
        }
}

void VnDeviceViewController::initialize()
{
    connect(this, &VnDeviceViewController::sigControledDeviceIndexChanged, this, [this](quint32, quint32) {
        if (!upgradeMode_.load())
            onControledDeviceIndexChanged();
        else
            qDebug() << "sigControledDeviceIndexChanged do nothing";
    });
    connect(services_, &VnDeviceViewServices::sigHidReady, this, &VnDeviceViewController::onHidReady);
    connect(this, &VnDeviceViewController::sigUvcChanged, this, &VnDeviceViewController::onUvcChanged);
    connect(this, &VnDeviceViewController::sigSaveDeviceConfig, this, &VnDeviceViewController::onSaveDeviceConfig);
    connect(this, &VnDeviceViewController::sigSetMusicModeForUI, this, &VnDeviceViewController::setMusicModeForUI);
    connect(services_, &VnDeviceViewServices::sigStartOrDone, this, &VnDeviceViewController::onUpgradeStartOrDone);

    loadFiltersMap();
    initScenesMap();
    setActiveScene(0);
    initUsbDevices();
    initMicDevices();
    initSettings();
    loadPosAndSliderFromJson(positionSliderPath_);
}

void VnDeviceViewController::onHidReady(const QString& deviceKey)
{
    auto setUp = pendingHidSetups_.find(deviceKey);
    if (setUp != pendingHidSetups_.end()) {
        const quint32 index = setUp->first;
        pendingHidSetups_.erase(setUp);
        QMetaObject::invokeMethod(
            this, [this, deviceKey, index] { initHidConfig(deviceKey, index, 0); }, Qt::QueuedConnection);
    }
    if (pendingHidLoads_.remove(deviceKey))
        QMetaObject::invokeMethod(this, &VnDeviceViewController::loadHidConfigByDevicesMap, Qt::QueuedConnection);
}

void VnDeviceViewController::onUpgradeStartOrDone(bool started)
{
    if (started) {
        initUpgradeData();
        upgradeMode_.store(true);
        qDebug() << "VnDeviceViewController enter upgrade mode";
    } else {
        upgradeMode_.store(false);
        qDebug() << "VnDeviceViewController exit upgrade mode";
    }
}

void VnDeviceViewController::initRemote()
{
    connect(models_, &VnAppModels::sigToggleControlledAndPreviewedDevice, this,
            &VnDeviceViewController::onToggleControlledAndPreviewedDevice);
    connect(models_, &VnAppModels::sigToggleExtendBaseView, this, &VnDeviceViewController::onToggleExtendBaseView);
    connect(models_, &VnAppModels::sigSetControlledAndPreviewedDevice, this,
            &VnDeviceViewController::onSetControlledAndPreviewedDevice);
    connect(models_, &VnAppModels::sigToggleRecord, this, &VnDeviceViewController::onToggleIsRecord);
    connect(models_, &VnAppModels::sigToggleRotateSta, this, &VnDeviceViewController::onToggleRotateSta);
    connect(models_, &VnAppModels::sigToggleMuteMonitor, this, &VnDeviceViewController::onToggleMuteMonitor);
    connect(models_, &VnAppModels::sigMoveVideo, this, &VnDeviceViewController::onMoveVideo);
    connect(models_, &VnAppModels::sigAdjustUvc, this, &VnDeviceViewController::hotKeyUpdateUVCParam);
    connect(models_, &VnAppModels::sigToggleUvcIsAuto, this, &VnDeviceViewController::onToggleUvcIsAuto);
    connect(models_, &VnAppModels::sigResetRemote, this, &VnDeviceViewController::onRemoteReset);
    connect(models_, &VnAppModels::sigResetControlTab, this, &VnDeviceViewController::restoreDefaultControlAsync);
    connect(models_, &VnAppModels::sigResetPos, this, &VnDeviceViewController::onResetPos);
    connect(models_, &VnAppModels::sigResetSoftwareScale, this, &VnDeviceViewController::initScalingFactor);
    connect(models_, &VnAppModels::sigAdjustSoftwareScale, this, &VnDeviceViewController::onAdjustSoftwareScale);
    connect(models_, &VnAppModels::sigUpdateRelativePos, this, [this](const CloudPlatformDirect& direction, int step) {
        onUpdateRelativePosForPresss(direction, float(step));
    });
    connect(models_, &VnAppModels::sigSwitchPresetPos, this, &VnDeviceViewController::onSwitchPresetPos);
    connect(models_, &VnAppModels::sigChangeDeviceMode, this,
            [this](const DeviceMode& mode) { onSetActiveDeviceMode(mode, controlledDeviceIndex_); });
    connect(models_, &VnAppModels::sigToggleReverseSta, this, &VnDeviceViewController::onToggleReverseSta);
}

// ---- scenes ----

void VnDeviceViewController::initScenesMap()
{
    connect(models_, &VnAppModels::sigInsertSceneMap, this, [this](int order, const VnDeviceScene& scene) {
        scenesMap_.insert(order, VnDeviceViewSceneConfig(order, scene.sceneName, scene.deviceList.size()));
        qDebug() << "控制器，收到场景插入VnModelManager::sigInsertSceneMap-----------！" << scenesMap_.size();
        emit sigGetScenes(scenesMap_);
    });
    connect(models_, &VnAppModels::sigWidgetSceneRemove, this, [this](int order) {
        qDebug() << "控制器，收到场景删除-----------！" << order;
        scenesMap_.remove(order);
        emit sigGetScenes(scenesMap_);
        if (order == activeSceneOrder_) {
            qDebug() << "如果删除的是当前场景，切换回常规场景-----------！";
            setActiveScene(0);
        }
    });
    connect(models_, &VnAppModels::sigUpdateSceneName, this, [this](int order, const QString& name) {
        qDebug() << "控制器，收到场景更新-----------！" << order;
        scenesMap_[order].sceneName = name;
        emit sigUpdateSceneName(order, name);
    });
    qDebug() << "控制器，初始化场景，常规放入首位----------!";
    scenesMap_.clear();
    setGeneralMode();
    const QMap<int, VnDeviceScene> scenes = models_->getSceneMap();
    for (auto it = scenes.constBegin(); it != scenes.constEnd(); ++it)
        scenesMap_.insert(it.key(), VnDeviceViewSceneConfig(it.key(), it->sceneName, it->deviceList.size()));
    emit sigGetScenes(scenesMap_);
}

void VnDeviceViewController::setGeneralMode()
{
    scenesMap_[0] = VnDeviceViewSceneConfig(0, translated("NormalModeKey"), services_->getVnUsbDevices().size());
}

QString VnDeviceViewController::getGeneralModeText()
{
    return scenesMap_[0].sceneName;
}

void VnDeviceViewController::setActiveScene(int order)
{
    if (isRecording_)
        return;
    qDebug() << "切换场景！！！！！！！！！！！！！！！！！！！！！！！！！";
    sureSetActiveScene(order);
}

void VnDeviceViewController::sureSetActiveScene(int order)
{
    qDebug() << "切换场景！！！！！！！！！！！！！！！！！！！！！！！！！";
    activeSceneOrder_ = order;
    updateSceneFromFile(scenesMap_);
    initSceneVideoConfig();
    emit sigActiveScenesChanged(order);
    initUsbDevicesBySence(order);
}

void VnDeviceViewController::updateSceneFromFile(const QMap<int, VnDeviceViewSceneConfig>& scenes)
{
    qDebug() << "控制器，收到场景sigGetScenes，清理文件-----------！" << scenes.size();
    if (!isSceneMode())
        return;
    loadScenesFromJson(deviceViewPath_);
    QList<int> gone;
    for (auto it = scenesMap_.constBegin(); it != scenesMap_.constEnd(); ++it) {
        qDebug() << "遍历文件存储的scenesMap_" << it.key() << it->order << it->sceneName;
        if (!scenes.contains(it.key()))
            gone.append(it.key());
    }
    for (int key : gone)
        scenesMap_.remove(key);
    qDebug() << "控制器，收到场景sigGetScenes，清理文件-----------！" << scenes.size();
}

void VnDeviceViewController::loadScenesFromJson(const QString& path)
{
    QMutexLocker lock(&fileMutex_);
    if (!vn::device_view::mergeScenesFromDocument(FileStoreManager::readJsonDocumentFromFile(path), scenesMap_))
        return;
    qDebug() << "场景加载成功，加载了" << scenesMap_.size() << "个场景";
}

void VnDeviceViewController::debounceSave(QPointer<Debouncer> VnDeviceViewController::*debouncer,
                                          std::function<void()> save)
{
    QMetaObject::invokeMethod(
        this,
        [this, debouncer, save = std::move(save)] {
            if (const QPointer<Debouncer>& d = this->*debouncer)
                d->emitSignal(save);
        },
        Qt::QueuedConnection);
}

void VnDeviceViewController::saveScenesToJson(const QString& path)
{
    debounceSave(&VnDeviceViewController::scenesSaveDebouncer_, [this, path] { onSaveScenesToJson(path); });
}

void VnDeviceViewController::onSaveScenesToJson(const QString& path)
{
    QMutexLocker lock(&fileMutex_);
    qDebug() << "onSaveScenesToJson";
    FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(vn::device_view::scenesToJson(scenesMap_)));
}

void VnDeviceViewController::initSceneVideoConfig()
{
    // General mode applies the model's resolution through setResolution, which joins
    // with the resolution handling.
    if (!isSceneMode())
        return;
    const auto it = scenesMap_.constFind(activeSceneOrder_);
    if (it != scenesMap_.constEnd() && it->withVideoConfig)
        return;
    storeVideoConfigInActiveScene();
}

int VnDeviceViewController::getSceneDeviceSize(int order) const
{
    const auto it = scenesMap_.constFind(order);
    return it == scenesMap_.constEnd() ? 0 : int(it->deviceCount);
}

void VnDeviceViewController::onScenesMapChanged(int, VnDeviceScene) {}

int VnDeviceViewController::resolutionIdAt(int position) const
{
    return (position < 0 || position >= resolutionOptions_.size()) ? -1 : resolutionOptions_[position].id;
}

void VnDeviceViewController::storeVideoConfigInActiveScene()
{
    scenesMap_[activeSceneOrder_].videoConfig = videoConfig_;
    saveScenesToJson(deviceViewPath_);
}

void VnDeviceViewController::initSettings()
{
    connect(models_, &VnAppModels::sigUpdateCapabilToView, this, &VnDeviceViewController::onCapabilToView);
    videoConfig_.setVertical(models_->getOutputModeIndex() != 0);
    connect(models_, &VnAppModels::sigOutputModeChange, this, &VnDeviceViewController::onOutputModeChange);
    bindHotKey();
    connect(models_, &VnAppModels::sigUpdateScaleValue, this,
            [this](double value) { setScalingFactor(value, true, false, 0); });
}

void VnDeviceViewController::onCapabilToView(int index)
{
    const int position = index == -1 ? models_->getOutputCapabilIndex() : index;
    const int id = resolutionIdAt(position);
    if (id == -1 || id == videoConfig_.getResolutionId())
        return;
    qDebug() << "监听设置分辨率变化" << index << videoConfig_.getResolutionId();
    videoConfig_.setResolutionId(id);
    emit sigDisableZoom(id == 0 || id == 4);
    emit sigResolution(OptionConfigId(quint8(id)));
    storeVideoConfigInActiveScene();
}

void VnDeviceViewController::onOutputModeChange(bool vertical)
{
    qDebug() << "sigOutputModeChange" << (vertical ? "true" : "false");
    videoConfig_.setVertical(vertical);
    emit sigVerticalScreenToggled(vertical);
    storeVideoConfigInActiveScene();
}

void VnDeviceViewController::loadPosAndSliderFromJson(const QString& path)
{
    positionSliders_.clear();
    qDebug() << "onLoadPosAndSliderFromJson";
    if (vn::device_view::positionsFromDocument(FileStoreManager::readJsonDocumentFromFile(path), positionSliders_))
        qDebug() << "onLoadPosAndSliderFromJson success";
}

// ---- devices ----

void VnDeviceViewController::initUsbDevices()
{
    connect(models_, &VnAppModels::sigDeviceSettingMapChanged, this, [this](const QMap<int, VnDeviceSetting>& map) {
        if (isSceneMode())
            return;
        qDebug() << "监听常规的设备列表增删---------------!" << map.size();
        onSettingDeviceListChanged(map.values());
        sortMicDevices();
    });
    connect(models_, &VnAppModels::sigSceneDeviceListChanged, this,
            [this](int order, const QList<VnDeviceSetting>& list) {
                auto it = scenesMap_.find(order);
                if (it != scenesMap_.end() && list.size() != it->deviceCount &&
                    (list.isEmpty() || (it->deviceCount == 0 && !list.isEmpty()))) {
                    it->deviceCount = list.size();
                    emit sigGetScenes(scenesMap_);
                }
                if (order == activeSceneOrder_) {
                    qDebug() << "监听场景的设备列表增删---------------!" << activeSceneOrder_ << order << list.size();
                    onSettingDeviceListChanged(list);
                }
            });
    connect(this, &VnDeviceViewController::sigUvcParamsMapLoaded, this, &VnDeviceViewController::onUvcParamsMapLoaded);
    initUsbDevicesBySence(0);
}

void VnDeviceViewController::initUsbDevicesBySence(int order)
{
    if (order == 0)
        order = activeSceneOrder_;
    if (order != 0) {
        const VnDeviceScene scene = models_->getSceneMap().value(order);
        if (!scene.deviceList.isEmpty()) {
            qDebug() << "控制器，切换场景-------------：切场景，更新设备列表" << order << scene.sceneName;
            onSettingDeviceListChanged(scene.deviceList);
        }
        return;
    }
    const QList<VnDeviceSetting> values = models_->getDeviceSettingMap().values();
    if (values.isEmpty())
        return;
    qDebug() << "控制器，切换场景-------------：切常规，更新设备列表";
    onSettingDeviceListChanged(values);
    sortMicDevices();
}

void VnDeviceViewController::onSettingDeviceListChanged(const QList<VnDeviceSetting>& list)
{
    if (upgradeMode_.load()) {
        qDebug() << "onSettingDeviceListChanged do nothing";
        return;
    }
    if (isRecording_ && !isRecordFollowControlled_) {
        const bool present = std::any_of(list.begin(), list.end(), [this](const VnDeviceSetting& s) {
            return quint32(s.index) == recordDeviceIndex_ && s.isPresent;
        });
        if (!present)
            sureToggleRecording(false, false, recordDeviceIndex_, true);
    }
    if (isSceneMode())
        loadScenesFromJson(deviceViewPath_);
    qDebug() << "控制器，收到设置模块，设备列表变化--------------！";
    initDeviceData();
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    if (!list.isEmpty()) {
        if (!isConnectedPage_) {
            emit hub->sigDeviceConnected();
            isConnectedPage_ = true;
            extendBaseView(true);
        }
    } else if (isConnectedPage_) {
        if (isSceneMode()) {
            setActiveScene(0);
        } else {
            removeToDisConnect();
            emit hub->sigAllDeviceRemoved();
        }
    }
    if (list.isEmpty()) {
        qInfo() << "device view controller device list: devices 0";
        return;
    }

    if (!scenesMap_.isEmpty()) {
        scenesMap_[0].deviceCount = list.size();
        emit sigGetScenes(scenesMap_);
    } else {
        activeSceneOrder_ = 0;
        scenesMap_[0] = VnDeviceViewSceneConfig(0, translated("NormalModeKey"), list.size());
        setActiveScene(0);
        emit sigGetScenes(scenesMap_);
    }

    qDebug() << "控制器，生成自己的deviceMap-----------：" << list.size();
    const QList<VnUsbDevice> usb = services_->getVnUsbDevices();
    int available = 0;
    for (int i = 0; i < list.size() && i < kMaxDevices; ++i) {
        const VnDeviceSetting& setting = list[i];
        VnDeviceViewConfig record;
        int type = int(models_->getDeviceType(setting.serialNumber));
        for (const VnUsbDevice& d : usb) {
            const QString key = VideoDeviceManage::generateUniqueSn(
                d.vendorId, d.productId, QString::fromStdString(d.serialNumber), d.realProductId);
            if (key != setting.serialNumber)
                continue;
            record.deviceIndex = d.index;
            record.deviceKey = key;
            type = setting.realProductId == 0 ? int(models_->getDeviceType(setting.serialNumber))
                                              : int(setting.realProductId);
            break;
        }
        record.deviceType = type;
        record.deviceSetting = setting;
        record.deviceSetting.deviceType = toDeviceType(quint32(type));
        record.customFilters = customFilter_.getFilterParams();
        if (setting.isPresent)
            ++available;
        qDebug() << "Setting.deviceIndex" << record.deviceIndex << record.deviceKey << setting.order << setting.index;
        devicesMap_.insert(quint32(setting.order), record);
    }
    qDebug() << "如果在工作室模式，status全为不可用，禁用整个面板";
    emit sigToogleConnectedEnabled(!(isSceneMode() && available == 0));

    for (const VnDeviceViewConfig& record : std::as_const(devicesMap_)) {
        if (record.deviceIndex == 0)
            continue;
        if (record.deviceType != kUpgradeBootType)
            filtersMap_ =
                deviceTypeFiltersMap_[int(ImageSourceLoader::getFilterType(toDeviceType(quint32(record.deviceType))))];
        initUvcConfig(record.deviceKey, record.deviceIndex, false);
    }
    emit sigGetDevicesMap(devicesMap_);
    loadPreviewedDeviceIndexList(devicesMap_);
    loadControlledDevicesIndex(devicesMap_);
    QStringList shown;
    for (auto it = devicesMap_.cbegin(); it != devicesMap_.cend(); ++it)
        shown.append(QStringLiteral("%1:%2@%3").arg(it.key()).arg(it->deviceKey).arg(it->deviceIndex));
    qInfo().noquote() << "device view controller device list: devices" << devicesMap_.size() << "controlled"
                      << controlledDeviceIndex_ << shown.join(QLatin1Char(' '));
}

void VnDeviceViewController::initDeviceData()
{
    qDebug() << "devicesMap_ clear";
    devicesMap_.clear();
    qDebug() << "devicesMap_ clear done";
    {
        QMutexLocker lock(&hidCtrlCacheMutex_);
        hidCtrlCache_.clear();
    }
    QMutexLocker lock(&hidSyncMutex_);
    hidSyncQueue_.clear();
}

void VnDeviceViewController::removeToDisConnect()
{
    qDebug() << "回到未连接页面！！！！！！！！！！！！！！！";
    isConnectedPage_ = false;
    setControledDeviceIndex(0);
    initUpgradeData();
    initAudioConfig();
    initDeviceData();
    setRotation(ViewMutexType::RotateAnticlockwise, false);
    setRotation(ViewMutexType::RotateClockwise, false);
    filtersMap_.insert(customFilterId_, customFilter_);
}

void VnDeviceViewController::toConnectedPage()
{
    isConnectedPage_ = true;
    extendBaseView(true);
}

bool VnDeviceViewController::checkIsAllDeviceRemoved()
{
    return services_->getVnUsbDevices().isEmpty();
}

bool VnDeviceViewController::hasRecordOf(quint32 deviceIndex) const
{
    return getDevicesMapKeyByDeviceIndex(deviceIndex) != kNoOrder;
}

void VnDeviceViewController::loadPreviewedDeviceIndexList(const QMap<quint32, VnDeviceViewConfig>&)
{
    QList<quint32> list = previewedDeviceIndexList_;
    list.removeIf([this](quint32 index) { return !hasRecordOf(index); });
    if (list.isEmpty() && isExtended_) {
        for (const VnDeviceViewConfig& record : std::as_const(devicesMap_))
            if (record.deviceSetting.isPresent) {
                list.append(record.deviceIndex);
                break;
            }
    }
    setPreviewedDeviceIndexList(list);
}

void VnDeviceViewController::setPreviewedDeviceIndexList(const QList<quint32>& list)
{
    if (list == previewedDeviceIndexList_) {
        qDebug() << "previewedDeviceIndexList_没变";
        return;
    }
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    for (quint32 index : list) {
        if (index == 0 || previewedDeviceIndexList_.contains(index))
            continue;
        qDebug() << "打开预览设备：" << index;
        emit sigAddPreviewedDevice(index);
        emit sigAddPreviewedDeviceForUI(index);
        emit hub->sigWhiteBoardEnabled(true);
        emit hub->sigDeskModeEnabled(true);
    }
    for (quint32 index : std::as_const(previewedDeviceIndexList_)) {
        if (index == 0 || list.contains(index))
            continue;
        qDebug() << "关闭预览设备：" << index;
        emit sigRemovePreviewedDevice(index);
        emit sigRemovePreviewedDeviceForUI(index);
        const quint32 order = getDevicesMapKeyByDeviceIndex(index);
        if (order != kNoOrder) {
            devicesMap_[order].setWhiteBoardStatus(false);
            devicesMap_[order].setDeskModeStatus(false);
            if (index == controlledDeviceIndex_) {
                emit sigSetSingleButtonHide();
                emit hub->sigWhiteBoardEnabled(false);
                emit hub->sigDeskModeEnabled(false);
            }
        }
    }
    previewedDeviceIndexList_ = list;
    emit sigPreviewedDeviceIndexListChanged(previewedDeviceIndexList_);
}

void VnDeviceViewController::loadControlledDevicesIndex(const QMap<quint32, VnDeviceViewConfig>&)
{
    const quint32 first = devicesMap_.isEmpty() ? 0 : devicesMap_.first().deviceIndex;
    qDebug() << "加载控制设备" << controlledDeviceIndex_ << "长度" << devicesMap_.size() << first << first;
    if (controlledDeviceIndex_ != 0 && hasRecordOf(controlledDeviceIndex_)) {
        setControledDeviceIndex(controlledDeviceIndex_);
        return;
    }
    qWarning() << "VnDeviceViewController::loadControlledDevicesIndex没有找到设备，控制设备被拔出 或 初始化"
               << controlledDeviceIndex_ << first;
    if (devicesMap_.isEmpty())
        return;
    quint32 chosen = devicesMap_.first().deviceIndex;
    for (const VnDeviceViewConfig& record : std::as_const(devicesMap_))
        if (record.deviceSetting.isPresent) {
            chosen = record.deviceIndex;
            break;
        }
    setControledDeviceIndex(chosen);
}

void VnDeviceViewController::setControledDeviceIndex(quint32 deviceIndex)
{
    const quint32 old = controlledDeviceIndex_;
    qDebug() << "setControledDeviceIndex------------------------------------------>" << old << deviceIndex;
    if (old == 0 && deviceIndex == 0)
        return;
    if (old != deviceIndex) {
        controlledDeviceIndex_ = deviceIndex;
        controlledIndexShared_.store(deviceIndex, std::memory_order_relaxed);
        emit sigControledDeviceIndexChanged(deviceIndex, old);
        const bool previewed = checkPreviewedDevice(deviceIndex);
        emit VnGlobalSignalSlot::instance()->sigWhiteBoardEnabled(previewed);
        emit VnGlobalSignalSlot::instance()->sigDeskModeEnabled(previewed);
        return;
    }
    if (isSceneMode())
        onControledDeviceIndexChanged();
    else
        qDebug() << "controlledDeviceIndex_没变";
}

void VnDeviceViewController::applyFilterType(const VnDeviceViewConfig& record)
{
    if (record.deviceType == kUpgradeBootType)
        return;
    filtersMap_ =
        deviceTypeFiltersMap_[int(ImageSourceLoader::getFilterType(toDeviceType(quint32(record.deviceType))))];
    emit sigFiltersMapInited(filtersMap_);
}

void VnDeviceViewController::onControledDeviceIndexChanged()
{
    const VnDeviceViewConfig record = getDeviceByDeviceIndex(controlledDeviceIndex_);
    applyFilterType(record);
    loadHidConfigByDevicesMap();
    if (isRecording_ && isRecordFollowControlled_) {
        emit sigChangeRecordForUI(controlledDeviceIndex_, recordDeviceIndex_, true);
        if (recordDeviceIndex_ != 0 && recordDeviceIndex_ != controlledDeviceIndex_)
            emit sigChangeRecordDeviceId(controlledDeviceIndex_, recordDeviceIndex_);
        recordDeviceIndex_ = controlledDeviceIndex_;
    }
    if (record.deviceType == kGimbalCameraType || record.deviceSetting.realProductId == kGimbalCameraType) {
        const quint32 c = controlledDeviceIndex_;
        getPresetPosModeForPosIndex(1, c);
        getDeviceMode(c);
        getPrivacyTime(c);
        getPresetPosModeForPosIndex(2, c);
        getGestureRecogSta(c);
        getPresetPosModeForPosIndex(3, c);
        getDefaultPosMode(c);
        getDeviceReverseSta(ReverseType::ReversePtz, c);
    }
}

quint32 VnDeviceViewController::nextOrder() const
{
    const quint32 o = quint32(getDeviceByDeviceIndex(controlledDeviceIndex_).deviceSetting.order);
    return o < quint32(devicesMap_.size()) ? o + 1 : 1;
}

void VnDeviceViewController::setControlledDeviceByOrder(int order)
{
    if (const auto index = getDeviceIndexByKey(order))
        setControledDeviceIndex(*index);
}

void VnDeviceViewController::onToggleControlledDevice()
{
    if (devicesMap_.size() <= 1)
        return;
    setControlledDeviceByOrder(int(nextOrder()));
}

void VnDeviceViewController::onSetControlledAndPreviewedDevice(int order)
{
    const auto index = getDeviceIndexByKey(order);
    if (!index)
        return;
    setControledDeviceIndex(*index);
    setPreviewedDeviceIndexList({*index});
}

void VnDeviceViewController::onToggleControlledAndPreviewedDevice()
{
    if (devicesMap_.size() <= 1)
        return;
    onSetControlledAndPreviewedDevice(int(nextOrder()));
}

VnDeviceViewConfig VnDeviceViewController::getDeviceByDeviceIndex(quint32 deviceIndex) const
{
    if (deviceIndex == 0)
        deviceIndex = controlledDeviceIndex_;
    const quint32 order = getDevicesMapKeyByDeviceIndex(deviceIndex);
    if (order != kNoOrder)
        return devicesMap_.value(order);
    static const VnDeviceViewConfig kDefault;
    return kDefault;
}

std::optional<quint32> VnDeviceViewController::getDeviceIndexByKey(int order) const
{
    const auto it = devicesMap_.constFind(quint32(order));
    if (it == devicesMap_.constEnd())
        return std::nullopt;
    return it->deviceIndex;
}

quint32 VnDeviceViewController::getDevicesMapKeyByDeviceIndex(quint32 deviceIndex) const
{
    for (auto it = devicesMap_.constBegin(); it != devicesMap_.constEnd(); ++it)
        if (it->deviceIndex == deviceIndex)
            return it.key();
    return kNoOrder;
}

void VnDeviceViewController::extendBaseView(bool extend)
{
    if (upgradeMode_.load()) {
        qDebug() << "extendBaseView do nothing";
        return;
    }
    isExtended_ = extend;
    emit sigViewExtendOrShrink(extend);
    emit sigExtendBaseView(extend);
    emit sigToggleWideoWrapper(isExtended_);
    for (quint32 index : std::as_const(previewedDeviceIndexList_)) {
        if (extend) {
            qDebug() << "开启预览设备：" << index;
            emit sigAddPreviewedDevice(index);
        } else {
            qDebug() << "关闭预览设备：" << index;
            emit sigRemovePreviewedDevice(index);
            const quint32 order = getDevicesMapKeyByDeviceIndex(index);
            if (order != kNoOrder) {
                devicesMap_[order].setWhiteBoardStatus(false);
                devicesMap_[order].setDeskModeStatus(false);
            }
        }
    }
}

std::shared_ptr<UsbHidCtrl> VnDeviceViewController::getHidCtrlByDeviceIndex(quint32 deviceIndex)
{
    if (deviceIndex == 0)
        deviceIndex = controlledDeviceIndex_;
    QMutexLocker lock(&hidCtrlCacheMutex_);
    return hidCtrlCache_.value(deviceIndex);
}

void VnDeviceViewController::loadHidConfigByDevicesMap()
{
    qDebug() << "loadHidConfigByDevicesMap";
    hidContrl_ = getHidCtrlByDeviceIndex(controlledDeviceIndex_);
    const quint32 order = getDevicesMapKeyByDeviceIndex(controlledDeviceIndex_);
    if (!hidContrl_ || order == kNoOrder)
        return;
    const VnDeviceViewConfig record = devicesMap_.value(order);
    if (!services_->isHidReady(record.deviceKey)) {
        pendingHidLoads_.insert(record.deviceKey);
        services_->initHidConfig(record.deviceKey);
        return;
    }
    if (!record.hidConfig)
        return;
    const VnHidConfig& hid = *record.hidConfig;
    if (hid.getFocusWay() != FocusWay::None)
        emit sigToogleFocusWay(hid.getFocusWay(), hid.getFocusWaySquareInfo());
    if (!ImageSourceLoader::checkIsOldHIDProtocol(toDeviceType(quint32(record.deviceType)))) {
        emit sigGetReverseSta(ReverseType(1), hid.getIsHorizontalFliped());
        emit sigGetReverseSta(ReverseType(2), hid.getIsVerticalFliped());
    }
    emit sigGetReverseSta(ReverseType(4), hid.getIsAutoFliped());
    emit sigGetLockSta(FilterParamKey::WhiteBalance, hid.getIsWbLocked());
    emit sigGetLockSta(FilterParamKey::EV, hid.getIsEvLocked());
    emit sigGetLockSta(FilterParamKey::Focus, hid.getIsFocusLocked());
    if (hid.getMusicMode() != MusicMode{0})
        emit sigToogleMusicMode(hid.getMusicMode(), hid.getMusicModeForUI());
}

void VnDeviceViewController::setDeviceTypeFilters(int filterType, const QMap<int, Filter>& filters)
{
    deviceTypeFiltersMap_[filterType] = filters;
}

bool VnDeviceViewController::getIsShowOffsetTips() const
{
    return isShowOffsetTips_ && audioConfig_.audioOutPutMode == AudioOutputMode::Mix;
}
