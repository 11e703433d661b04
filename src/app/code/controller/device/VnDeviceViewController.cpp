/*
 * Ties the device view together: it creates the concern objects, connects them to the signals of
 * the models, the services and the global hub, and itself keeps the scenes, the device records and
 * the choice of previewed and controlled cameras. A changed device list rebuilds the records, then
 * settles the previews and then the controlled camera, whose change loads filters and HID
 * settings. The concerns share this state through view_, and most of their public methods are
 * reached through one-line forwarders. Scene changes collect in a debouncer, which must be flushed
 * before the records go away.
 */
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

// The largest quint32, returned by getDevicesMapKeyByDeviceIndex when no record has the device. It
// must be tested before the order is used with devicesMap[order], which would otherwise insert an
// empty record under it.
constexpr quint32 kNoOrder = quint32(-1);
// A record of this type stays in the list, but no filter table is looked up for it: both places
// that switch the table skip it.
constexpr int kUpgradeBootType = 0x7609;
// Compared with the record's type and with the setting's real product id. A match makes
// onControledDeviceIndexChanged ask for preset positions, device mode, gestures and the like.
constexpr int kGimbalCameraType = 0x00C0;
// Only the first four entries of a settings list become view records; with six entries the last
// two are ignored.
constexpr int kMaxDevices = 4;

QString translated(const char* key)
{
    return LanguageManagerV2::getInstance()->vntr(key);
}

VnDeviceViewController* makeController()
{
    return new VnDeviceViewController(VnDeviceViewController::Options{});
}

// constinit makes the compiler reject any initialisation at run time, so the holder is already
// usable when other static objects are being constructed.
constinit vn::Installed<VnDeviceViewController> g_installed{"VnDeviceViewController", &makeController};

}  // namespace

VnDeviceViewController* VnDeviceViewController::Instance()
{
    return g_installed.get();
}

vn::Installed<VnDeviceViewController>& VnDeviceViewController::installed()
{
    return g_installed;
}

// Null pointers in the options fall back to the shared models and services, so a caller can supply
// its own. Several concerns take references to others, such as resets_ to filters_ and audio_.
// Members are constructed in the order of their declaration, not of this list, so the class must
// declare the referenced ones first.
VnDeviceViewController::VnDeviceViewController(Options options)
    : view_(*this, options.models ? options.models : VnAppModels::instance(),
            options.services ? options.services : VnDeviceViewServices::system(), options.clock),
      recording_(std::make_unique<VnDeviceViewRecording>(view_)), audio_(std::make_unique<VnDeviceViewAudio>(view_)),
      ptz_(std::make_unique<VnDeviceViewPtz>(view_)), filters_(std::make_unique<VnDeviceViewFilters>(view_)),
      hotkeys_(std::make_unique<VnDeviceViewHotkeys>(view_, *recording_, *ptz_)),
      orientation_(std::make_unique<VnDeviceViewOrientation>(view_)),
      restore_(std::make_unique<VnDeviceViewRestore>(view_, tasks_)),
      resets_(std::make_unique<VnDeviceViewResets>(view_, tasks_, *filters_, *audio_)),
      hid_(std::make_unique<VnDeviceViewHid>(view_, tasks_, *restore_)),
      hidReplies_(std::make_unique<VnDeviceViewHidReplies>(view_, *hid_)),
      uvc_(std::make_unique<VnDeviceViewUvc>(view_, tasks_, *filters_)),
      settings_(std::make_unique<VnDeviceViewSettings>(view_, tasks_))
{
    // Qt copies the arguments of queued signals through its meta-type system. The types are
    // registered before the first connection is made, so that such a delivery can find them.
    qRegisterMetaType<FilterParamKey>("FilterParamKey");
    qRegisterMetaType<UVCParameter>("UVCParameter");
    qRegisterMetaType<QMap<FilterParamKey, FilterParam>>("QMap<FilterParamKey, FilterParam>");

    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    connect(hub, &VnGlobalSignalSlot::sigWhiteBoardStatus, this, &VnDeviceViewController::onWhiteBoardStatusChanged);
    connect(hub, &VnGlobalSignalSlot::sigDeskModeStatus, this, &VnDeviceViewController::onDeskModeStatusChanged);
    connect(hub, &VnGlobalSignalSlot::sigUvcReset, this, [this](int index) { onDeviceReseted(quint32(index)); });
    audio_->setAudioModeOptions();

    QString folder = options.configFolder.isEmpty() ? FileStoreManager::getConfigPath() : options.configFolder;
    // The folder carries a trailing "/"; one separator in the file paths.
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // With the trailing separators removed, a folder "cfg//" becomes "cfg" and the path
    // "cfg/deviceView.json".
    view_.deviceViewPath = folder + QStringLiteral("/deviceView.json");
    qDebug() << "tmpPath" << folder;
    settings_->setPositionSliderPath(folder + QStringLiteral("/positionSilder.json"));
    // Must be set before initialize(), which connects slots that store the video configuration:
    // storeVideoConfigInActiveScene calls this function without a check, and an empty
    // std::function throws.
    view_.saveScenes = [this] { saveScenesToJson(view_.deviceViewPath); };

    if (options.connectApplication && QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &VnDeviceViewController::destroyView);
    // The paths and the save function above have to be ready here, because this call already loads
    // files and applies the present devices.
    initialize();
    initRemote();
    recording_->initRecord();

    hid_->initDebouncer();
    // A save requested during initialize() is not lost although the debouncer is made only now:
    // debounceSave posts the request to the event queue and looks the debouncer up when the
    // request runs.
    scenesSaveDebouncer_ = new Debouncer(400, this, view_.clock);
    settings_->initDebouncer();
    filters_->initDebouncer();
    ptz_->initDebouncer();

    // A save still waiting at quit is written then.
    if (options.connectApplication)
        if (auto* app = qobject_cast<VnApplication*>(QCoreApplication::instance()))
            app->addQuitFlush([guard = QPointer<VnDeviceViewController>(this)] {
                // The application may outlive the controller. The QPointer turns null when the
                // controller is destroyed, and the flush then does nothing.
                if (guard)
                    guard->flushPendingSaves();
            });
}

VnDeviceViewController::~VnDeviceViewController()
{
    // With the flag down, sortMicDevices no longer picks a new active microphone while the view is
    // being taken apart.
    view_.isConnectedPage = false;
    // Cuts the signals this object sends, including those to its own slots. Nothing done during
    // the teardown can then start work in the views.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    // A pending save is written now, while the records it reads still exist; the other
    // debouncers' actions would address cameras of a view that is going away.
    flushPendingSaves();
    // The concerns and tasks_ are members and are destroyed after this body, so background work
    // that uses them has to be dealt with here, while they still exist.
    hid_->waitForTasks();
    tasks_.stopUvcTasks();
    uvc_->stopLoads();
    if (scenesSaveDebouncer_) {
        // The pending save was written above, so deletion must not run it again. The debouncer is
        // deleted by hand because QObject would delete its children only after the members, and
        // its action reads view_.
        scenesSaveDebouncer_->flushOnDestroy = false;
        delete scenesSaveDebouncer_.data();
    }
}

// Runs at aboutToQuit and only silences the controller: views get no more signals while the
// application closes, but the object and its records remain, so the quit flush can still write
// them.
void VnDeviceViewController::destroyView()
{
    QObject::disconnect(this, nullptr, nullptr, nullptr);
}

// Delivers this object's queued calls, not just the save requests, and then writes what the scene
// debouncer and the settings still hold. It runs on the thread that owns the controller, since
// posted events can only be sent there.
void VnDeviceViewController::flushPendingSaves()
{
    // The requests still on the event queue reach their debouncers first.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // The test for a pending save avoids writing the file when nothing has changed since the last
    // write.
    if (scenesSaveDebouncer_ && scenesSaveDebouncer_->isPending())
        scenesSaveDebouncer_->emitImmediately();
    settings_->flushPendingSave();
}

void VnDeviceViewController::onWhiteBoardStatusChanged(bool status)
{
    // The records are keyed by order, not by device index, so the controlled camera has to be
    // searched for. The loop takes references, because a status set on a copy would be lost.
    for (auto& record : view_.devicesMap)
        if (record.deviceIndex == view_.controlledDeviceIndex) {
            record.setWhiteBoardStatus(status);
            return;
        }
}

void VnDeviceViewController::onDeskModeStatusChanged(bool status)
{
    // Works like the whiteboard slot above: only the first record of the controlled camera takes
    // the status, and without a match nothing happens.
    for (auto& record : view_.devicesMap)
        if (record.deviceIndex == view_.controlledDeviceIndex) {
            record.setDeskModeStatus(status);
            return;
        }
}

void VnDeviceViewController::initialize()
{
    // During an upgrade the index is still stored and announced, but the filter and HID loading
    // that follows a change is held back, so the camera is not addressed. The flag is read when
    // the signal arrives, not when it is connected.
    connect(this, &VnDeviceViewController::sigControledDeviceIndexChanged, this, [this](quint32, quint32) {
        if (!upgradeMode_.load())
            onControledDeviceIndexChanged();
        else
            qDebug() << "sigControledDeviceIndexChanged do nothing";
    });
    connect(view_.services, &VnDeviceViewServices::sigHidReady, this, &VnDeviceViewController::onHidReady);
    connect(this, &VnDeviceViewController::sigUvcChanged, this, &VnDeviceViewController::onUvcChanged);
    connect(this, &VnDeviceViewController::sigSaveDeviceConfig, this, &VnDeviceViewController::onSaveDeviceConfig);
    connect(this, &VnDeviceViewController::sigSetMusicModeForUI, this, &VnDeviceViewController::setMusicModeForUI);
    connect(view_.services, &VnDeviceViewServices::sigStartOrDone, this, &VnDeviceViewController::onUpgradeStartOrDone);

    // The order matters: the filter tables must exist before devices are applied, as each record
    // picks its table by type, and the scene map must hold the general entry before that is
    // activated.
    loadFiltersMap();
    initScenesMap();
    // Activating the general scene already applies the devices found in the settings.
    // initUsbDevices then connects the list signals and applies the list once more.
    setActiveScene(0);
    initUsbDevices();
    initMicDevices();
    initSettings();
    // Comes last, from the path that the constructor set before calling initialize().
    loadPosAndSliderFromJson(settings_->positionSliderPath());
}

void VnDeviceViewController::initUpgradeData()
{
    // Emptying the preview list first announces each camera's removal to the engine and the user
    // interface. The shrink on the next line then has no previewed cameras left to close.
    setPreviewedDeviceIndexList({});
    extendBaseView(false);
    emit sigWhiteBoardToggled(false);
    emit sigDeskModeToggled(false);
    emit sigGestureSwitchToggled(false);
    // Stops recording on the device that is being recorded, which need not be the controlled one,
    // and leaves the recording choice set to follow the controlled camera.
    recording_->sureToggleRecording(false, recording_->recordDeviceIndex(), true);
    recording_->setIsOpenVirtualCamera(false);
}

void VnDeviceViewController::onUpgradeStartOrDone(bool started)
{
    if (started) {
        // Must run before the flag is raised: extendBaseView returns at once in upgrade mode, so
        // the view would otherwise stay extended.
        initUpgradeData();
        // From here on, changed device lists, view extension and the reload after a change of the
        // controlled camera are ignored until the upgrade reports its end.
        upgradeMode_.store(true);
        qDebug() << "VnDeviceViewController enter upgrade mode";
    } else {
        upgradeMode_.store(false);
        qDebug() << "VnDeviceViewController exit upgrade mode";
    }
}

// Remote commands arrive as signals of the models and end in the same slots that serve other
// callers, so they follow the same rules, such as the upgrade check in extendBaseView for whatever
// reaches it.
void VnDeviceViewController::initRemote()
{
    connect(view_.models, &VnAppModels::sigToggleControlledAndPreviewedDevice, this,
            &VnDeviceViewController::onToggleControlledAndPreviewedDevice);
    connect(view_.models, &VnAppModels::sigToggleExtendBaseView, this, &VnDeviceViewController::onToggleExtendBaseView);
    connect(view_.models, &VnAppModels::sigSetControlledAndPreviewedDevice, this,
            &VnDeviceViewController::onSetControlledAndPreviewedDevice);
    connect(view_.models, &VnAppModels::sigToggleRecord, this, &VnDeviceViewController::onToggleIsRecord);
    connect(view_.models, &VnAppModels::sigToggleRotateSta, this, &VnDeviceViewController::onToggleRotateSta);
    connect(view_.models, &VnAppModels::sigToggleMuteMonitor, this, &VnDeviceViewController::onToggleMuteMonitor);
    connect(view_.models, &VnAppModels::sigMoveVideo, this, &VnDeviceViewController::onMoveVideo);
    connect(view_.models, &VnAppModels::sigAdjustUvc, this, &VnDeviceViewController::hotKeyUpdateUVCParam);
    connect(view_.models, &VnAppModels::sigToggleUvcIsAuto, this, &VnDeviceViewController::onToggleUvcIsAuto);
    connect(view_.models, &VnAppModels::sigResetRemote, this, &VnDeviceViewController::onRemoteReset);
    connect(view_.models, &VnAppModels::sigResetControlTab, this, &VnDeviceViewController::restoreDefaultControlAsync);
    connect(view_.models, &VnAppModels::sigResetPos, this, &VnDeviceViewController::onResetPos);
    connect(view_.models, &VnAppModels::sigResetSoftwareScale, this, &VnDeviceViewController::initScalingFactor);
    connect(view_.models, &VnAppModels::sigAdjustSoftwareScale, this, &VnDeviceViewController::onAdjustSoftwareScale);
    // The lambda is there to turn the signal's whole-number step into the float that the slot
    // takes.
    connect(view_.models, &VnAppModels::sigUpdateRelativePos, this,
            [this](const CloudPlatformDirect& direction, int step) {
                onUpdateRelativePosForPresss(direction, float(step));
            });
    connect(view_.models, &VnAppModels::sigSwitchPresetPos, this, &VnDeviceViewController::onSwitchPresetPos);
    // The signal names no camera, so the mode goes to the one controlled at the moment the command
    // arrives.
    connect(view_.models, &VnAppModels::sigChangeDeviceMode, this,
            [this](const DeviceMode& mode) { onSetActiveDeviceMode(mode, view_.controlledDeviceIndex); });
    connect(view_.models, &VnAppModels::sigToggleReverseSta, this, &VnDeviceViewController::onToggleReverseSta);
}

// ---- scenes ----

void VnDeviceViewController::initScenesMap()
{
    // The entry is replaced as a whole: it starts again with just the order, the name and the
    // number of devices. The complete map is then announced, so views need not merge changes.
    connect(view_.models, &VnAppModels::sigInsertSceneMap, this, [this](int order, const VnDeviceScene& scene) {
        view_.scenesMap.insert(order, VnDeviceViewSceneConfig(order, scene.sceneName, scene.deviceList.size()));
        qDebug() << "控制器，收到场景插入VnModelManager::sigInsertSceneMap-----------！" << view_.scenesMap.size();
        emit sigGetScenes(view_.scenesMap);
    });
    connect(view_.models, &VnAppModels::sigWidgetSceneRemove, this, [this](int order) {
        qDebug() << "控制器，收到场景删除-----------！" << order;
        // The scene is removed and the new map announced before the active one is checked, so
        // views no longer offer the deleted scene when the switch to general mode reaches them.
        view_.scenesMap.remove(order);
        emit sigGetScenes(view_.scenesMap);
        if (order == view_.activeSceneOrder) {
            qDebug() << "如果删除的是当前场景，切换回常规场景-----------！";
            setActiveScene(0);
        }
    });
    connect(view_.models, &VnAppModels::sigUpdateSceneName, this, [this](int order, const QString& name) {
        qDebug() << "控制器，收到场景更新-----------！" << order;
        // Only the name changes here, and the counts and configurations stay. A smaller signal
        // than sigGetScenes is enough, as no entry is added or removed.
        view_.scenesMap[order].sceneName = name;
        emit sigUpdateSceneName(order, name);
    });
    qDebug() << "控制器，初始化场景，常规放入首位----------!";
    // The map is rebuilt from nothing: general mode under order 0, then the scenes of the models
    // under their own orders. QMap sorts by key, so general mode comes before scenes with positive
    // orders.
    view_.scenesMap.clear();
    setGeneralMode();
    const QMap<int, VnDeviceScene> scenes = view_.models->getSceneMap();
    for (auto it = scenes.constBegin(); it != scenes.constEnd(); ++it)
        view_.scenesMap.insert(it.key(), VnDeviceViewSceneConfig(it.key(), it->sceneName, it->deviceList.size()));
    emit sigGetScenes(view_.scenesMap);
}

// The device count comes from the cameras connected now; onSettingDeviceListChanged replaces it
// with the size of the settings list once one is applied. Replacing the entry drops whatever
// configuration it held.
void VnDeviceViewController::setGeneralMode()
{
    view_.scenesMap[0] =
        VnDeviceViewSceneConfig(0, translated("NormalModeKey"), view_.services->getVnUsbDevices().size());
}

QString VnDeviceViewController::getGeneralModeText()
{
    // The text was translated when the entry was made, so it keeps that language until the entry
    // is made again.
    return view_.scenesMap[0].sceneName;
}

// A recording in progress blocks the switch without a signal or a return value, so a caller that
// must know has to compare the active order afterwards. sureSetActiveScene switches without this
// check.
void VnDeviceViewController::setActiveScene(int order)
{
    if (recording_->isRecording())
        return;
    qDebug() << "切换场景！！！！！！！！！！！！！！！！！！！！！！！！！";
    sureSetActiveScene(order);
}

// The steps build on each other: the order is set first because the later ones read it, and the
// file is merged before the video configuration is checked, since a stored one may come from
// there. The devices follow after the signal, so views know the scene when the cameras arrive.
void VnDeviceViewController::sureSetActiveScene(int order)
{
    qDebug() << "切换场景！！！！！！！！！！！！！！！！！！！！！！！！！";
    view_.activeSceneOrder = order;
    updateSceneFromFile(view_.scenesMap);
    initSceneVideoConfig();
    emit sigActiveScenesChanged(order);
    initUsbDevicesBySence(order);
}

void VnDeviceViewController::updateSceneFromFile(const QMap<int, VnDeviceViewSceneConfig>& scenes)
{
    qDebug() << "控制器，收到场景sigGetScenes，清理文件-----------！" << scenes.size();
    // General mode takes nothing from the file at this point.
    if (!isSceneMode())
        return;
    loadScenesFromJson(view_.deviceViewPath);
    QList<int> gone;
    for (auto it = view_.scenesMap.constBegin(); it != view_.scenesMap.constEnd(); ++it) {
        qDebug() << "遍历文件存储的scenesMap_" << it.key() << it->order << it->sceneName;
        if (!scenes.contains(it.key()))
            gone.append(it.key());
    }
    for (int key : gone)
        view_.scenesMap.remove(key);
    qDebug() << "控制器，收到场景sigGetScenes，清理文件-----------！" << scenes.size();
}

void VnDeviceViewController::loadScenesFromJson(const QString& path)
{
    // Shared with onSaveScenesToJson, so a read in this process does not meet a half-written file.
    // If the document cannot be merged, the method ends without the success message.
    QMutexLocker lock(&fileMutex_);
    if (!vn::device_view::mergeScenesFromDocument(FileStoreManager::readJsonDocumentFromFile(path), view_.scenesMap))
        return;
    qDebug() << "场景加载成功，加载了" << view_.scenesMap.size() << "个场景";
}

void VnDeviceViewController::debounceSave(QPointer<Debouncer> VnDeviceViewController::*debouncer,
                                          std::function<void()> save)
{
    // Posting the request lets any thread ask for a save, while the debouncer is touched only on
    // the controller's own thread. The calls are dropped if the controller is destroyed first,
    // since it is their context object.
    QMetaObject::invokeMethod(
        this,
        [this, debouncer, save = std::move(save)] {
            // The debouncer is passed as a pointer to the member and read only now. It may have
            // been created after the request was posted, or be gone already, in which case the
            // request is ignored.
            if (const QPointer<Debouncer>& d = this->*debouncer)
                d->emitSignal(save);
        },
        Qt::QueuedConnection);
}

void VnDeviceViewController::saveScenesToJson(const QString& path)
{
    // Only the path is captured, not the scenes. The map is read when the write happens, so
    // changes made during the wait are included.
    debounceSave(&VnDeviceViewController::scenesSaveDebouncer_, [this, path] { onSaveScenesToJson(path); });
}

void VnDeviceViewController::onSaveScenesToJson(const QString& path)
{
    // Held while the whole map is turned into JSON and written, so a load cannot read the file in
    // between.
    QMutexLocker lock(&fileMutex_);
    qDebug() << "onSaveScenesToJson";
    FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(vn::device_view::scenesToJson(view_.scenesMap)));
}

void VnDeviceViewController::initSceneVideoConfig()
{
    // General mode applies the model's resolution through setResolution, which joins
    // with the resolution handling.
    if (!isSceneMode())
        return;
    // A scene that already has a video configuration keeps it. One without takes over the view's
    // present configuration, which is also saved, so the next activation finds it.
    const auto it = view_.scenesMap.constFind(view_.activeSceneOrder);
    if (it != view_.scenesMap.constEnd() && it->withVideoConfig)
        return;
    view_.storeVideoConfigInActiveScene();
}

// An unknown order counts as a scene without devices. The lookup does not insert an entry, as the
// index operator would.
int VnDeviceViewController::getSceneDeviceSize(int order) const
{
    const auto it = view_.scenesMap.constFind(order);
    return it == view_.scenesMap.constEnd() ? 0 : int(it->deviceCount);
}

void VnDeviceViewController::onScenesMapChanged(int, VnDeviceScene) {}

void VnDeviceViewController::initSettings()
{
    connect(view_.models, &VnAppModels::sigUpdateCapabilToView, this, &VnDeviceViewController::onCapabilToView);
    // The signal connected on the next line reports only later changes, so the present mode is
    // read once by hand. Any index other than 0 counts as vertical.
    view_.videoConfig.setVertical(view_.models->getOutputModeIndex() != 0);
    connect(view_.models, &VnAppModels::sigOutputModeChange, this, &VnDeviceViewController::onOutputModeChange);
    bindHotKey();
    // The value from the models is saved, as the second argument asks. The third argument has no
    // effect, because the forwarder does not pass it on.
    connect(view_.models, &VnAppModels::sigUpdateScaleValue, this,
            [this](double value) { setScalingFactor(value, true, false, 0); });
}

// The configuration is changed before the signal, so a slot that reads it sees the new
// orientation. It is then stored in the active scene, and this happens in general mode too, unlike
// the audio settings.
void VnDeviceViewController::onOutputModeChange(bool vertical)
{
    qDebug() << "sigOutputModeChange" << (vertical ? "true" : "false");
    view_.videoConfig.setVertical(vertical);
    emit sigVerticalScreenToggled(vertical);
    view_.storeVideoConfigInActiveScene();
}

// ---- devices ----

void VnDeviceViewController::initUsbDevices()
{
    connect(view_.models, &VnAppModels::sigDeviceSettingMapChanged, this,
            [this](const QMap<int, VnDeviceSetting>& map) {
                // The general list drives the view only in general mode. In a scene its own list
                // counts, which arrives through the signal connected below.
                if (isSceneMode())
                    return;
                qDebug() << "监听常规的设备列表增删---------------!" << map.size();
                onSettingDeviceListChanged(map.values());
                // The microphones follow the order of the device settings, so a changed list needs
                // a new sort even when no microphone came or went.
                sortMicDevices();
            });
    connect(view_.models, &VnAppModels::sigSceneDeviceListChanged, this,
            [this](int order, const QList<VnDeviceSetting>& list) {
                auto it = view_.scenesMap.find(order);
                // The count is updated only when a scene becomes empty or stops being empty: 3 to
                // 0 and 0 to 2 are announced, 2 to 3 is not. The lookup with find keeps an unknown
                // order from creating a scene.
                if (it != view_.scenesMap.end() && list.size() != it->deviceCount &&
                    (list.isEmpty() || (it->deviceCount == 0 && !list.isEmpty()))) {
                    it->deviceCount = list.size();
                    emit sigGetScenes(view_.scenesMap);
                }
                // Other scenes only get their count updated; their devices are applied when they
                // become active.
                if (order == view_.activeSceneOrder) {
                    qDebug() << "监听场景的设备列表增删---------------!" << view_.activeSceneOrder << order
                             << list.size();
                    onSettingDeviceListChanged(list);
                }
            });
    connect(this, &VnDeviceViewController::sigUvcParamsMapLoaded, this, &VnDeviceViewController::onUvcParamsMapLoaded);
    // Signals tell only of later changes, so the devices already in the settings are applied here
    // once.
    initUsbDevicesBySence(0);
}

// Order 0 means "whatever is active": with scene 3 active it becomes 3, and only in general mode
// does it stay 0 and use the settings' list. An empty list is not applied in either case, so an
// empty result does not trigger the move to the disconnected page.
void VnDeviceViewController::initUsbDevicesBySence(int order)
{
    if (order == 0)
        order = view_.activeSceneOrder;
    if (order != 0) {
        const VnDeviceScene scene = view_.models->getSceneMap().value(order);
        if (!scene.deviceList.isEmpty()) {
            qDebug() << "控制器，切换场景-------------：切场景，更新设备列表" << order << scene.sceneName;
            onSettingDeviceListChanged(scene.deviceList);
        }
        return;
    }
    const QList<VnDeviceSetting> values = view_.models->getDeviceSettingMap().values();
    if (values.isEmpty())
        return;
    qDebug() << "控制器，切换场景-------------：切常规，更新设备列表";
    onSettingDeviceListChanged(values);
    // Only general mode sorts here, as the order of the microphones comes from the general device
    // settings.
    sortMicDevices();
}

// Rebuilds the view from a device list: old records are dropped, the connected page is entered or
// left, records are made for the first four entries, and then the previews and the controlled
// camera are settled on the new records. It can call itself through setActiveScene(0).
void VnDeviceViewController::onSettingDeviceListChanged(const QList<VnDeviceSetting>& list)
{
    if (upgradeMode_.load()) {
        qDebug() << "onSettingDeviceListChanged do nothing";
        return;
    }
    // Checked before the records are cleared, so that a recording whose camera is missing from the
    // new list ends while its record still exists.
    recording_->stopIfRecordDeviceGone(list);
    if (isSceneMode())
        loadScenesFromJson(view_.deviceViewPath);
    qDebug() << "控制器，收到设置模块，设备列表变化--------------！";
    // All records are made anew, even for cameras that stay. Pointers or references into
    // devicesMap do not survive this call.
    initDeviceData();
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    if (!list.isEmpty()) {
        // The connected page is entered only once: later non-empty lists leave the flag, the
        // signal and the extended view alone.
        if (!view_.isConnectedPage) {
            emit hub->sigDeviceConnected();
            view_.isConnectedPage = true;
            extendBaseView(true);
        }
    } else if (view_.isConnectedPage) {
        // An empty scene does not mean that no camera is connected. It leads back to general mode,
        // which runs this method again with the settings' list; only an empty general list leads
        // to the disconnected page.
        if (isSceneMode()) {
            setActiveScene(0);
        } else {
            removeToDisConnect();
            emit hub->sigAllDeviceRemoved();
        }
    }
    // The return also protects the result of that nested run, which may have filled the records
    // again already.
    if (list.isEmpty()) {
        qInfo() << "device view controller device list: devices 0";
        return;
    }

    if (!view_.scenesMap.isEmpty()) {
        view_.scenesMap[0].deviceCount = list.size();
        emit sigGetScenes(view_.scenesMap);
    } else {
        // With no scene at all, the general entry is made before it is activated. The nested run
        // through setActiveScene(0) then finds the map filled and does not take this branch again.
        view_.activeSceneOrder = 0;
        view_.scenesMap[0] = VnDeviceViewSceneConfig(0, translated("NormalModeKey"), list.size());
        setActiveScene(0);
        emit sigGetScenes(view_.scenesMap);
    }

    qDebug() << "控制器，生成自己的deviceMap-----------：" << list.size();
    // Read once, so all settings are compared with the same state of the connected cameras.
    const QList<VnUsbDevice> usb = view_.services->getVnUsbDevices();
    int available = 0;
    for (int i = 0; i < list.size() && i < kMaxDevices; ++i) {
        const VnDeviceSetting& setting = list[i];
        VnDeviceViewConfig record;
        int type = int(view_.models->getDeviceType(setting.serialNumber));
        // Matches the setting with a connected camera by key. Without a match the record gets no
        // device index, and the set-up loop further down, which skips index 0, leaves it alone.
        for (const VnUsbDevice& d : usb) {
            const QString key = VideoDeviceManage::generateUniqueSn(
                d.vendorId, d.productId, QString::fromStdString(d.serialNumber), d.realProductId);
            if (key != setting.serialNumber)
                continue;
            record.deviceIndex = d.index;
            record.deviceKey = key;
            // The real product id is the better source for the type when the setting has one; 0
            // means it is unknown and the type is asked from the models.
            type = setting.realProductId == 0 ? int(view_.models->getDeviceType(setting.serialNumber))
                                              : int(setting.realProductId);
            break;
        }
        record.deviceType = type;
        record.deviceSetting = setting;
        record.deviceSetting.deviceType = toDeviceType(quint32(type));
        // Each record starts with its own copy of the shared custom filter's values, so a camera's
        // later adjustments do not alter the others.
        record.customFilters = filters_->customFilter().getFilterParams();
        if (setting.isPresent)
            ++available;
        qDebug() << "Setting.deviceIndex" << record.deviceIndex << record.deviceKey << setting.order << setting.index;
        // The key is the setting's order, not its position in the list. If two settings had the
        // same order, the later one would replace the earlier.
        view_.devicesMap.insert(quint32(setting.order), record);
    }
    qDebug() << "如果在工作室模式，status全为不可用，禁用整个面板";
    // The panel is disabled only in a scene whose devices are all absent. A scene with one present
    // device stays enabled, and so does general mode with none present.
    emit sigToogleConnectedEnabled(!(isSceneMode() && available == 0));

    // This loop runs after all records exist. as_const keeps the range loop from detaching the
    // shared map, which would copy it.
    for (const VnDeviceViewConfig& record : std::as_const(view_.devicesMap)) {
        if (record.deviceIndex == 0)
            continue;
        // filtersMap() is one table shared by all records, so it has to be switched to the type of
        // this camera before its UVC set-up on the next line.
        if (record.deviceType != kUpgradeBootType)
            filters_->filtersMap() = filters_->deviceTypeFiltersMap()[int(
                ImageSourceLoader::getFilterType(toDeviceType(quint32(record.deviceType))))];
        initUvcConfig(record.deviceKey, record.deviceIndex, false);
    }
    // The records are announced before the previews and the controlled camera, so views can look a
    // camera up when its signals arrive.
    emit sigGetDevicesMap(view_.devicesMap);
    // The previews come first because setControledDeviceIndex checks whether the new camera is
    // previewed to enable the whiteboard and desk mode buttons.
    loadPreviewedDeviceIndexList(view_.devicesMap);
    loadControlledDevicesIndex(view_.devicesMap);
    QStringList shown;
    // Each entry reads order:key@index, so "1:abc@5" is the camera with key abc and index 5 in
    // first place.
    for (auto it = view_.devicesMap.cbegin(); it != view_.devicesMap.cend(); ++it)
        shown.append(QStringLiteral("%1:%2@%3").arg(it.key()).arg(it->deviceKey).arg(it->deviceIndex));
    qInfo().noquote() << "device view controller device list: devices" << view_.devicesMap.size() << "controlled"
                      << view_.controlledDeviceIndex << shown.join(QLatin1Char(' '));
}

// Drops everything that refers to the old list together: the records, the HID channels and the
// queued HID requests. A request left in the queue could otherwise be applied to a device that is
// no longer listed.
void VnDeviceViewController::initDeviceData()
{
    qDebug() << "devicesMap_ clear";
    view_.devicesMap.clear();
    qDebug() << "devicesMap_ clear done";
    hid_->forgetChannels();
    tasks_.withHidQueue([](VnDeviceViewTasks::HidSyncQueue& queue) { queue.clear(); });
}

// Clearing the flag first makes the next non-empty list count as a new connection. The controlled
// camera is released next, and previews, recording, audio and rotation are then put back to their
// starting state.
void VnDeviceViewController::removeToDisConnect()
{
    qDebug() << "回到未连接页面！！！！！！！！！！！！！！！";
    view_.isConnectedPage = false;
    setControledDeviceIndex(0);
    initUpgradeData();
    initAudioConfig();
    initDeviceData();
    // Both rotations are cleared without saving, so the way back to the disconnected page does not
    // overwrite a stored configuration by itself.
    setRotation(ViewMutexType::RotateAnticlockwise, false);
    setRotation(ViewMutexType::RotateClockwise, false);
    // Puts the shared custom filter back into the current table under its id, whichever camera
    // type's table was loaded last.
    filters_->filtersMap().insert(filters_->customFilterId(), filters_->customFilter());
}

// Enters the connected page without sigDeviceConnected, which only onSettingDeviceListChanged
// sends. The flag is set here too, so a following non-empty list does not announce the connection.
void VnDeviceViewController::toConnectedPage()
{
    view_.isConnectedPage = true;
    extendBaseView(true);
}

bool VnDeviceViewController::checkIsAllDeviceRemoved()
{
    return view_.services->getVnUsbDevices().isEmpty();
}

bool VnDeviceViewController::hasRecordOf(quint32 deviceIndex) const
{
    return getDevicesMapKeyByDeviceIndex(deviceIndex) != kNoOrder;
}

void VnDeviceViewController::loadPreviewedDeviceIndexList(const QMap<quint32, VnDeviceViewConfig>&)
{
    // Works on a copy, since setPreviewedDeviceIndexList finds out what to announce by comparing
    // the new list with the member.
    QList<quint32> list = previewedDeviceIndexList_;
    list.removeIf([this](quint32 index) { return !hasRecordOf(index); });
    // A replacement is chosen only when no preview survived and the view is extended. With 5 and 7
    // previewed and 5 gone, 7 stays alone; with 7 gone as well, the first present device is taken.
    if (list.isEmpty() && isExtended_) {
        for (const VnDeviceViewConfig& record : std::as_const(view_.devicesMap))
            if (record.deviceSetting.isPresent) {
                list.append(record.deviceIndex);
                break;
            }
    }
    setPreviewedDeviceIndexList(list);
}

// Announces only the difference between the old and the new list: going from 1, 2 to 2, 3 adds 3
// and removes 1, while camera 2 runs on undisturbed. Index 0 is skipped on both sides, as it
// stands for no device.
void VnDeviceViewController::setPreviewedDeviceIndexList(const QList<quint32>& list)
{
    // The comparison includes the order. The same cameras in another order pass this test, cause
    // no add or remove signals and still announce the list.
    if (list == previewedDeviceIndexList_) {
        qDebug() << "previewedDeviceIndexList_没变";
        return;
    }
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    // New cameras are opened before old ones are closed. The member keeps the old list until both
    // loops are done, so a slot that asks for it during these signals gets the previous state.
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
        // The camera may have been unplugged and have no record any more. A closed preview cannot
        // keep the whiteboard or desk mode, so both are cleared on a record that exists.
        if (order != kNoOrder) {
            view_.devicesMap[order].setWhiteBoardStatus(false);
            view_.devicesMap[order].setDeskModeStatus(false);
            // The buttons belong to the controlled camera, so closing another camera's preview
            // does not disable them.
            if (index == view_.controlledDeviceIndex) {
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
    const quint32 first = view_.devicesMap.isEmpty() ? 0 : view_.devicesMap.first().deviceIndex;
    qDebug() << "加载控制设备" << view_.controlledDeviceIndex << "长度" << view_.devicesMap.size() << first << first;
    // The controlled camera stays if the new records still contain it. The setter is called
    // although the index is the same, because in scene mode it then loads that camera's settings
    // again.
    if (view_.controlledDeviceIndex != 0 && hasRecordOf(view_.controlledDeviceIndex)) {
        setControledDeviceIndex(view_.controlledDeviceIndex);
        return;
    }
    qWarning() << "VnDeviceViewController::loadControlledDevicesIndex没有找到设备，控制设备被拔出 或 初始化"
               << view_.controlledDeviceIndex << first;
    if (view_.devicesMap.isEmpty())
        return;
    // Prefers the first present device in order and falls back to the first record. If order 1 is
    // absent and order 2 is present with index 7, camera 7 is chosen.
    quint32 chosen = view_.devicesMap.first().deviceIndex;
    for (const VnDeviceViewConfig& record : std::as_const(view_.devicesMap))
        if (record.deviceSetting.isPresent) {
            chosen = record.deviceIndex;
            break;
        }
    setControledDeviceIndex(chosen);
}

// Three cases: nothing was or is controlled, and the call ends; the camera changes, and the change
// is stored and announced; or it stays the same, and only scene mode loads its settings again,
// since each scene may hold others for it.
void VnDeviceViewController::setControledDeviceIndex(quint32 deviceIndex)
{
    const quint32 old = view_.controlledDeviceIndex;
    qDebug() << "setControledDeviceIndex------------------------------------------>" << old << deviceIndex;
    if (old == 0 && deviceIndex == 0)
        return;
    if (old != deviceIndex) {
        view_.controlledDeviceIndex = deviceIndex;
        // A second copy of the index in an atomic, readable without a lock. The relaxed order
        // publishes only this number: a reader must not conclude from it that other view state is
        // already visible.
        controlledIndexShared_.store(deviceIndex, std::memory_order_relaxed);
        // Both copies of the index are set before this signal. The slot connected in initialize()
        // loads the camera's settings from it, so it has to find the new index.
        emit sigControledDeviceIndexChanged(deviceIndex, old);
        // Whiteboard and desk mode need a picture, so their buttons follow whether the new camera
        // is being previewed.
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
    // Such a record has no filter table of its own; the current table stays and no signal goes
    // out.
    if (record.deviceType == kUpgradeBootType)
        return;
    filters_->filtersMap() =
        filters_
            ->deviceTypeFiltersMap()[int(ImageSourceLoader::getFilterType(toDeviceType(quint32(record.deviceType))))];
    emit sigFiltersMapInited(filters_->filtersMap());
}

// Brings filters, HID settings and recording over to the camera that is now controlled. The
// filters come first, so the table fits the camera's type before its settings are loaded.
void VnDeviceViewController::onControledDeviceIndexChanged()
{
    const VnDeviceViewConfig record = getDeviceByDeviceIndex(view_.controlledDeviceIndex);
    applyFilterType(record);
    loadHidConfigByDevicesMap();
    recording_->followControlledDevice();
    // Either source may identify the camera, so both are compared. Other cameras are not asked for
    // preset positions, gestures or privacy time.
    if (record.deviceType == kGimbalCameraType || record.deviceSetting.realProductId == kGimbalCameraType) {
        // The index is copied so that all the requests below go to the same camera, even if one of
        // them leads to a change of control.
        const quint32 c = view_.controlledDeviceIndex;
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

// Wraps around after the last record: with three records, 1 leads to 2 and 3 leads to 1. This
// counts on orders that run from 1 without gaps; an order without a record is ignored by the
// methods that take it.
quint32 VnDeviceViewController::nextOrder() const
{
    const quint32 o = quint32(getDeviceByDeviceIndex(view_.controlledDeviceIndex).deviceSetting.order);
    return o < quint32(view_.devicesMap.size()) ? o + 1 : 1;
}

// An order without a record leaves the controlled camera as it is.
void VnDeviceViewController::setControlledDeviceByOrder(int order)
{
    if (const auto index = getDeviceIndexByKey(order))
        setControledDeviceIndex(*index);
}

void VnDeviceViewController::onToggleControlledDevice()
{
    // With one camera or none there is nothing to switch to, and the wrap-around would only select
    // the same camera again.
    if (view_.devicesMap.size() <= 1)
        return;
    setControlledDeviceByOrder(int(nextOrder()));
}

void VnDeviceViewController::onSetControlledAndPreviewedDevice(int order)
{
    const auto index = getDeviceIndexByKey(order);
    if (!index)
        return;
    // Control moves before the preview. When the old camera's preview closes, it is no longer the
    // controlled one, so its removal does not hide or disable the buttons of the new camera.
    setControledDeviceIndex(*index);
    setPreviewedDeviceIndexList({*index});
}

void VnDeviceViewController::onToggleControlledAndPreviewedDevice()
{
    // The same guard as in onToggleControlledDevice; here the preview moves along with the control
    // and shrinks to the one new camera.
    if (view_.devicesMap.size() <= 1)
        return;
    onSetControlledAndPreviewedDevice(int(nextOrder()));
}

// Index 0 stands for the controlled camera. The record is returned by value, so changing it does
// not touch devicesMap; recordOf of the context gives access to the record itself.
VnDeviceViewConfig VnDeviceViewController::getDeviceByDeviceIndex(quint32 deviceIndex) const
{
    if (deviceIndex == 0)
        deviceIndex = view_.controlledDeviceIndex;
    const quint32 order = getDevicesMapKeyByDeviceIndex(deviceIndex);
    if (order != kNoOrder)
        return view_.devicesMap.value(order);
    // Reached when no record has the device. The caller gets a default record and cannot tell it
    // from a real one except by its contents.
    static const VnDeviceViewConfig kDefault;
    return kDefault;
}

// The key is the record's order. An empty result means that no record has this order, which
// differs from index 0, the mark of a listed device that is not connected.
std::optional<quint32> VnDeviceViewController::getDeviceIndexByKey(int order) const
{
    const auto it = view_.devicesMap.constFind(quint32(order));
    if (it == view_.devicesMap.constEnd())
        return std::nullopt;
    return it->deviceIndex;
}

quint32 VnDeviceViewController::getDevicesMapKeyByDeviceIndex(quint32 deviceIndex) const
{
    // A plain search is enough, because the map is keyed by order and onSettingDeviceListChanged
    // makes at most four records.
    for (auto it = view_.devicesMap.constBegin(); it != view_.devicesMap.constEnd(); ++it)
        if (it->deviceIndex == deviceIndex)
            return it.key();
    return kNoOrder;
}

void VnDeviceViewController::extendBaseView(bool extend)
{
    // The view is already shrunk when upgrade mode begins, and this check keeps it that way until
    // the upgrade has ended.
    if (upgradeMode_.load()) {
        qDebug() << "extendBaseView do nothing";
        return;
    }
    isExtended_ = extend;
    emit sigViewExtendOrShrink(extend);
    emit sigExtendBaseView(extend);
    emit sigToggleWideoWrapper(isExtended_);
    // The preview list itself is not changed. Shrinking only closes its cameras, and the next
    // extension opens the same ones again.
    for (quint32 index : std::as_const(previewedDeviceIndexList_)) {
        if (extend) {
            qDebug() << "开启预览设备：" << index;
            emit sigAddPreviewedDevice(index);
        } else {
            qDebug() << "关闭预览设备：" << index;
            emit sigRemovePreviewedDevice(index);
            const quint32 order = getDevicesMapKeyByDeviceIndex(index);
            if (order != kNoOrder) {
                // A closed picture ends whiteboard and desk mode for its camera. Extending does
                // not bring them back.
                view_.devicesMap[order].setWhiteBoardStatus(false);
                view_.devicesMap[order].setDeskModeStatus(false);
            }
        }
    }
}

bool VnDeviceViewController::getIsShowOffsetTips() const
{
    // An offset between microphones matters only when several are mixed, so the single-device mode
    // hides the tips whatever the flag says.
    return isShowOffsetTips_ && audio_->config().audioOutPutMode == AudioOutputMode::Mix;
}

// Defines `ret VnDeviceViewController::name params` as `call`.
#define VN_DEVICE_VIEW_FORWARD(ret, name, params, call) \
    ret VnDeviceViewController::name params             \
    {                                                   \
        return call;                                    \
    }

// The parameter list is passed in parentheses, so its commas do not split the macro's arguments,
// and a trailing const belongs to that argument. Parameters without a name, such as the second
// bool of sureToggleRecording, are accepted for the callers' sake and have no effect.
VN_DEVICE_VIEW_FORWARD(void, sureToggleRecording, (bool start, bool, quint32 deviceIndex, bool isFollowControlled),
                       recording_->sureToggleRecording(start, deviceIndex, isFollowControlled))
VN_DEVICE_VIEW_FORWARD(void, setRecordDevicePairByOrder, (bool isFollowControlled, int order),
                       recording_->setRecordDevicePairByOrder(isFollowControlled, order))
VN_DEVICE_VIEW_FORWARD(void, onSureRecordOrder, (bool isFollowControlled, int order),
                       recording_->onSureRecordOrder(isFollowControlled, order))
VN_DEVICE_VIEW_FORWARD(void, onToggleIsRecord, (bool isRecording), recording_->onToggleIsRecord(isRecording))
VN_DEVICE_VIEW_FORWARD(bool, checkDiskSpace, (const QString& path), recording_->checkDiskSpace(path))
VN_DEVICE_VIEW_FORWARD(void, toogleModelRecord, (bool start), recording_->toogleModelRecord(start))
VN_DEVICE_VIEW_FORWARD(void, updateRecordingTime, (), recording_->updateRecordingTime())
VN_DEVICE_VIEW_FORWARD(void, setRecordDevicePair, (quint32 deviceIndex, bool isFollowControlled),
                       recording_->setRecordDevicePair(deviceIndex, isFollowControlled))
VN_DEVICE_VIEW_FORWARD(void, setIsOpenVirtualCamera, (bool open), recording_->setIsOpenVirtualCamera(open))

bool VnDeviceViewController::isAudioStreamOutput() const
{
    // Audio is needed for any video output and also for the monitor alone, so the monitor can keep
    // the audio running when nothing is recorded.
    return isVideoStreamOutput() || audio_->config().isMonitorOn;
}

bool VnDeviceViewController::isVideoStreamOutput() const
{
    // Either consumer is enough; the preview on screen does not count as output.
    return recording_->isVirtualCameraOpen() || recording_->isRecording();
}

QMap<quint32, VnAudioDeviceConfig> VnDeviceViewController::getMicDevicesMap() const
{
    // Written out by hand, because the comma in the return type would split it into two arguments
    // of the forwarding macro.
    return audio_->getMicDevicesMap();
}

// The microphone slots receive vendor id, product id and serial number with the signals but pass
// on only the index, by which the records are kept. Further down, getIsWhiteBoardActive and
// getIsDeskModeActive pass device index 0, and the flip methods share one call whose first
// argument is true for horizontal and false for vertical.
VN_DEVICE_VIEW_FORWARD(void, setAudioOutPutMode, (AudioOutputMode mode, bool save),
                       audio_->setAudioOutPutMode(mode, save))
VN_DEVICE_VIEW_FORWARD(int, getTypeSelectedIndex, (AudioOutputMode mode) const, audio_->getTypeSelectedIndex(mode))
VN_DEVICE_VIEW_FORWARD(void, setIsMonitorOn, (bool on, bool save), audio_->setIsMonitorOn(on, save))
VN_DEVICE_VIEW_FORWARD(void, setMonitorVolume, (double volume, bool save), audio_->setMonitorVolume(volume, save))
VN_DEVICE_VIEW_FORWARD(void, setIsMuteMonitor, (bool mute, bool save), audio_->setIsMuteMonitor(mute, save))
VN_DEVICE_VIEW_FORWARD(void, onToggleMuteMonitor, (), audio_->onToggleMuteMonitor())
VN_DEVICE_VIEW_FORWARD(void, setMonitorSpeakerIndex, (int index), audio_->setMonitorSpeakerIndex(index))
VN_DEVICE_VIEW_FORWARD(void, setActiveSingleModeMicDeviceIndex, (quint32 micDeviceIndex, bool save),
                       audio_->setActiveSingleModeMicDeviceIndex(micDeviceIndex, save))
VN_DEVICE_VIEW_FORWARD(void, muteMicDevice, (quint32 micDeviceIndex, bool muted, bool save),
                       audio_->muteMicDevice(micDeviceIndex, muted, save))
VN_DEVICE_VIEW_FORWARD(void, setAudioDeviceVolume, (quint32 micDeviceIndex, double volume, bool save),
                       audio_->setAudioDeviceVolume(micDeviceIndex, volume, save))
VN_DEVICE_VIEW_FORWARD(void, setOffset, (quint32 micDeviceIndex, double offset, bool save),
                       audio_->setOffset(micDeviceIndex, offset, save))
VN_DEVICE_VIEW_FORWARD(void, setFollowMode, (quint32 micDeviceIndex, const AudioFollowMode& mode, bool save),
                       audio_->setFollowMode(micDeviceIndex, mode, save))
VN_DEVICE_VIEW_FORWARD(void, saveAudioConfig, (), audio_->saveAudioConfig())
VN_DEVICE_VIEW_FORWARD(void, loadAudioConfig, (), audio_->loadAudioConfig())
VN_DEVICE_VIEW_FORWARD(void, initAudioConfig, (), audio_->initAudioConfig())
VN_DEVICE_VIEW_FORWARD(void, onMicStaChanged, (quint32 micIndex, bool muted, float volume, float),
                       audio_->onMicStaChanged(micIndex, muted, volume))
VN_DEVICE_VIEW_FORWARD(void, initMicDevices, (), audio_->initMicDevices())
VN_DEVICE_VIEW_FORWARD(void, initMicDevicesMap, (), audio_->initMicDevicesMap())
VN_DEVICE_VIEW_FORWARD(void, onMicAdded, (quint16, quint16, QString, quint32 micDeviceIndex, quint32 isOther),
                       audio_->onMicAdded(micDeviceIndex, isOther))
VN_DEVICE_VIEW_FORWARD(void, onMicRemoved, (quint16, quint16, QString, quint32 micDeviceIndex, quint32),
                       audio_->onMicRemoved(micDeviceIndex))
VN_DEVICE_VIEW_FORWARD(void, sortMicDevices, (), audio_->sortMicDevices())
VN_DEVICE_VIEW_FORWARD(QList<quint32>, getSortedMicDevices, () const, audio_->getSortedMicDevices())
VN_DEVICE_VIEW_FORWARD(AudioFollowMode, getFollowMode, (quint32 micIndex) const, audio_->getFollowMode(micIndex))
VN_DEVICE_VIEW_FORWARD(double, getOffset, (quint32 micIndex) const, audio_->getOffset(micIndex))
VN_DEVICE_VIEW_FORWARD(bool, getIsMuted, (quint32 micIndex) const, audio_->getIsMuted(micIndex))
VN_DEVICE_VIEW_FORWARD(quint32, getMicIndexByDeviceIndex, (quint32 deviceIndex),
                       audio_->getMicIndexByDeviceIndex(deviceIndex))
VN_DEVICE_VIEW_FORWARD(quint32, getDeviceIndexByMicIndex, (quint32 micIndex),
                       audio_->getDeviceIndexByMicIndex(micIndex))
VN_DEVICE_VIEW_FORWARD(void, setAudioSetDialogVisible, (bool visible), audio_->setAudioSetDialogVisible(visible))

VN_DEVICE_VIEW_FORWARD(VnHidConfig&, getHidConfigImpl, (quint32 deviceIndex), ptz_->getHidConfigImpl(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetActiveDeviceMode, (DeviceMode mode, quint32 deviceIndex),
                       ptz_->onSetActiveDeviceMode(mode, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetDefaultPosMode, (DefaultPosMode mode, quint32 deviceIndex),
                       ptz_->onSetDefaultPosMode(mode, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetPresetPosMode, (DefaultPosMode mode, quint8 index, quint32 deviceIndex),
                       ptz_->onSetPresetPosMode(mode, index, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setPresetPosMode, (DefaultPosMode mode, quint8 index, quint32),
                       ptz_->setPresetPosMode(mode, index))
VN_DEVICE_VIEW_FORWARD(void, onSetToPresetPos, (quint8 index, quint32 deviceIndex),
                       ptz_->onSetToPresetPos(index, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetToDefaultPos, (quint32 deviceIndex), ptz_->onSetToDefaultPos(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDefaultPosMode, (quint32 deviceIndex), ptz_->getDefaultPosMode(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setMotorPos, (MotorType motor, float position, quint32 deviceIndex),
                       ptz_->setMotorPos(motor, position, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetRelativePos, (MotorType motor, float delta, quint32 deviceIndex),
                       ptz_->onSetRelativePos(motor, delta, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setRelativePos, (MotorType motor, float delta, quint32),
                       ptz_->setRelativePos(motor, delta))
VN_DEVICE_VIEW_FORWARD(void, onSetJoystickPos, (float first, float second, float third, quint32 deviceIndex),
                       ptz_->onSetJoystickPos(first, second, third, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetSpeed, (MotorType motor, float speed, quint32 deviceIndex),
                       ptz_->onSetSpeed(motor, speed, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetGestureRecogSta, (GestureType gesture, quint8 value, quint32 deviceIndex),
                       ptz_->onSetGestureRecogSta(gesture, value, deviceIndex))
VN_DEVICE_VIEW_FORWARD(bool, isEnabledClounPlatform, (), ptz_->isEnabledClounPlatform())
VN_DEVICE_VIEW_FORWARD(void, updateRelativePos, (const CloudPlatformDirect& direction, float step),
                       ptz_->updateRelativePos(direction, step))
VN_DEVICE_VIEW_FORWARD(void, onUpdateRelativePos, (const CloudPlatformDirect& direction),
                       ptz_->onUpdateRelativePos(direction))
VN_DEVICE_VIEW_FORWARD(void, onUpdateRelativePosForPresss, (const CloudPlatformDirect& direction, float step),
                       ptz_->onUpdateRelativePosForPresss(direction, step))
VN_DEVICE_VIEW_FORWARD(void, onSwitchPresetPos, (quint32), ptz_->onSwitchPresetPos())
VN_DEVICE_VIEW_FORWARD(void, onSwitchPresetPosForHotkey, (quint8 id), ptz_->onSwitchPresetPosForHotkey(id))

VN_DEVICE_VIEW_FORWARD(void, createFilter, (const Filter& filter), filters_->createFilter(filter))
VN_DEVICE_VIEW_FORWARD(int, matchFilter, (const QMap<FilterParamKey, FilterParam>& map) const,
                       filters_->matchFilter(map))
VN_DEVICE_VIEW_FORWARD(int, matchFilterReverse, (const QMap<FilterParamKey, FilterParam>& map) const,
                       filters_->matchFilterReverse(map))
VN_DEVICE_VIEW_FORWARD(bool, loadFiltersFromFile, (const QString& path), filters_->loadFiltersFromFile(path))
VN_DEVICE_VIEW_FORWARD(void, loadFiltersMap, (), filters_->loadFiltersMap())
VN_DEVICE_VIEW_FORWARD(void, setActiveFilter, (int filterId, bool save), filters_->setActiveFilter(filterId, save))
VN_DEVICE_VIEW_FORWARD(void, onSetActiveFilter, (int filterId, bool save), filters_->onSetActiveFilter(filterId, save))
VN_DEVICE_VIEW_FORWARD(void, applyFilter, (int filterId, quint32 deviceIndex),
                       filters_->applyFilter(filterId, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, updateFilter, (int filterId, const QList<PresetFilterParam>& params),
                       filters_->updateFilter(filterId, params))
VN_DEVICE_VIEW_FORWARD(void, setActiveFilterToCustom, (int, quint32 deviceIndex),
                       filters_->setActiveFilterToCustom(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setDeviceTypeFilters, (int filterType, const QMap<int, Filter>& filters),
                       filters_->setDeviceTypeFilters(filterType, filters))

VN_DEVICE_VIEW_FORWARD(void, bindHotKey, (), hotkeys_->bindHotKey())
VN_DEVICE_VIEW_FORWARD(void, initCalibrate, (), hotkeys_->initCalibrate())
VN_DEVICE_VIEW_FORWARD(bool, getIsWhiteBoardActive, () const, hotkeys_->whiteBoardActive(0))
VN_DEVICE_VIEW_FORWARD(bool, getIsDeskModeActive, () const, hotkeys_->deskModeActive(0))
VN_DEVICE_VIEW_FORWARD(bool, getWhiteBoardActiveByDevice, (quint32 deviceIndex) const,
                       hotkeys_->whiteBoardActive(deviceIndex))
VN_DEVICE_VIEW_FORWARD(bool, getDeskModeActiveByDevice, (quint32 deviceIndex) const,
                       hotkeys_->deskModeActive(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setWhiteBoardMode, (bool automatic), hotkeys_->setWhiteBoardMode(automatic))
VN_DEVICE_VIEW_FORWARD(bool, isWhiteBoardAuto, () const, hotkeys_->isWhiteBoardAuto())
VN_DEVICE_VIEW_FORWARD(void, setManualWhiteBoardData, (const QVariant& data), hotkeys_->setManualWhiteBoardData(data))
VN_DEVICE_VIEW_FORWARD(void, setDeskModeStatus, (bool status), hotkeys_->setDeskModeStatus(status))
VN_DEVICE_VIEW_FORWARD(void, setLastDeviceMode, (DeviceMode mode), hotkeys_->setLastDeviceMode(mode))
VN_DEVICE_VIEW_FORWARD(void, restoreLastDeviceMode, (), hotkeys_->restoreLastDeviceMode())
VN_DEVICE_VIEW_FORWARD(bool, isEnableToSwitchResolution, () const, hotkeys_->isEnableToSwitchResolution())
VN_DEVICE_VIEW_FORWARD(bool, isEnableToSwitchScreenMode, () const, hotkeys_->isEnableToSwitchScreenMode())

VN_DEVICE_VIEW_FORWARD(void, toggleToobarBtn, (bool isToolBarMode), orientation_->toggleToobarBtn(isToolBarMode))
VN_DEVICE_VIEW_FORWARD(void, setRotation, (const ViewMutexType& type, bool save), orientation_->setRotation(type, save))
VN_DEVICE_VIEW_FORWARD(void, initVideoConfig, (), orientation_->initVideoConfig())
VN_DEVICE_VIEW_FORWARD(RotationType, getSceneRotationType, (), orientation_->getSceneRotationType())
VN_DEVICE_VIEW_FORWARD(bool, getIsHorizontalFlip, (), orientation_->controlledFlip(true))
VN_DEVICE_VIEW_FORWARD(bool, getIsVerticalFlip, (), orientation_->controlledFlip(false))
VN_DEVICE_VIEW_FORWARD(void, setIsHorizontalFlip, (bool value), orientation_->setControlledFlip(true, value))
VN_DEVICE_VIEW_FORWARD(void, setIsVerticalFlip, (bool value), orientation_->setControlledFlip(false, value))
VN_DEVICE_VIEW_FORWARD(void, saveVideoConfig, (), view_.storeVideoConfigInActiveScene())

VN_DEVICE_VIEW_FORWARD(void, restorePtzControlForMainPage, (quint32 deviceIndex),
                       restore_->restorePtzControlForMainPage(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, restorePtzControl, (quint32 deviceIndex, bool clearFirst),
                       restore_->restorePtzControl(deviceIndex, clearFirst))
VN_DEVICE_VIEW_FORWARD(void, restoreDefaultFocusAsync, (quint32 deviceIndex, bool syncAll),
                       restore_->restoreDefaultFocusAsync(deviceIndex, syncAll))
VN_DEVICE_VIEW_FORWARD(void, refreshUVCFlip, (), restore_->refreshUVCFlip())

VN_DEVICE_VIEW_FORWARD(void, onResetTabs, (quint32 deviceIndex), resets_->onResetTabs(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, restoreDefaultControl, (quint32 deviceIndex), resets_->restoreDefaultControl(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, resetDefaultZoom, (quint32 deviceIndex), resets_->resetDefaultZoom(deviceIndex))
VN_DEVICE_VIEW_FORWARD(qint64, convertBlContrastByChecked, (bool on) const, resets_->convertBlContrastByChecked(on))
VN_DEVICE_VIEW_FORWARD(void, restoreDefaultFocus, (quint32 deviceIndex, bool syncAll),
                       resets_->restoreDefaultFocus(deviceIndex, syncAll))
VN_DEVICE_VIEW_FORWARD(void, restoreDefaultFilter, (quint32 deviceIndex), resets_->restoreDefaultFilter(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, resetUvcByDeviceInterface, (quint32 deviceIndex),
                       resets_->resetUvcByDeviceInterface(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onDeviceReseted, (quint32 deviceIndex), resets_->onDeviceReseted(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onUvcReset, (quint32 deviceIndex), resets_->onUvcReset(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, resetUVCParam, (const FilterParamKey& key), resets_->resetUVCParam(key))
VN_DEVICE_VIEW_FORWARD(void, onStartSourceResponse, (bool success, quint64), resets_->onStartSourceResponse(success))
VN_DEVICE_VIEW_FORWARD(void, initScalingFactor, (), resets_->initScalingFactor())
VN_DEVICE_VIEW_FORWARD(void, onRemoteReset, (quint32 deviceIndex), resets_->onRemoteReset(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onResetPos, (), resets_->onResetPos())
VN_DEVICE_VIEW_FORWARD(void, onResetSoftware, (), resets_->onResetSoftware())
VN_DEVICE_VIEW_FORWARD(void, onHidReset, (quint32 deviceIndex), resets_->onHidReset(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onAdjustSoftwareScale, (int type, double step), resets_->onAdjustSoftwareScale(type, step))

VN_DEVICE_VIEW_FORWARD(std::shared_ptr<UsbHidCtrl>, getHidCtrlByDeviceIndex, (quint32 deviceIndex),
                       hid_->getHidCtrlByDeviceIndex(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onHidReady, (const QString& deviceKey), hid_->onHidReady(deviceKey))
VN_DEVICE_VIEW_FORWARD(void, loadHidConfigByDevicesMap, (), hid_->loadHidConfigByDevicesMap())
VN_DEVICE_VIEW_FORWARD(void, initHidConfig, (QString deviceKey, quint32 deviceIndex, quint32),
                       hid_->initHidConfig(deviceKey, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, loadHidConfig, (QString deviceKey, quint32 deviceIndex),
                       hid_->loadHidConfig(deviceKey, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setUpHidOrPend, (const QString& deviceKey, quint32 deviceIndex),
                       hid_->setUpHidOrPend(deviceKey, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, loadHidConfigByDevice, (quint32 deviceIndex), hid_->loadHidConfigByDevice(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceFocusWay, (quint32 deviceIndex), hid_->getDeviceFocusWay(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceReverseSta, (const ReverseType& type, quint32 deviceIndex),
                       hid_->getDeviceReverseSta(type, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceWbLockSta, (quint32 deviceIndex), hid_->getDeviceWbLockSta(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceEvLockSta, (quint32 deviceIndex), hid_->getDeviceEvLockSta(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceFocusLockSta, (quint32 deviceIndex), hid_->getDeviceFocusLockSta(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getMusicMode, (quint32 deviceIndex), hid_->getMusicMode(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceMeterMode, (quint32 deviceIndex), hid_->getDeviceMeterMode(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDenoiseSta, (quint32 deviceIndex), hid_->getDenoiseSta(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getPresetPosMode, (quint32 deviceIndex), hid_->getPresetPosMode(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getPresetPosModeForPosIndex, (quint32 slot, quint32 deviceIndex),
                       hid_->getPresetPosModeForPosIndex(slot, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getDeviceMode, (quint32 deviceIndex), hid_->getDeviceMode(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getPrivacyTime, (quint32 deviceIndex), hid_->getPrivacyTime(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, getGestureRecogSta, (quint32 deviceIndex), hid_->getGestureRecogSta(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setWbLockSta, (bool on, quint32 deviceIndex), hid_->setWbLockSta(on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setEvLockSta, (bool on, quint32 deviceIndex), hid_->setEvLockSta(on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setFocusLockSta, (bool on, quint32 deviceIndex), hid_->setFocusLockSta(on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setLockSta, (const FilterParamKey& key, bool on, quint32 deviceIndex),
                       hid_->setLockSta(key, on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setToogleMeterMode, (FocusWay way, quint32 deviceIndex),
                       hid_->setToogleMeterMode(way, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setToogleFocusWayForDravik,
                       (FocusWay way, const SquareInfo& area, quint32 deviceIndex, bool),
                       hid_->setToogleFocusWayForDravik(way, area, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setToogleFocusWay, (FocusWay way, const SquareInfo& area, quint32 deviceIndex, bool),
                       hid_->setToogleFocusWay(way, area, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setPrivacyTime, (quint32 time, quint32 deviceIndex),
                       hid_->setPrivacyTime(time, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setDenoiseSta, (bool on, quint32 deviceIndex), hid_->setDenoiseSta(on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setToogleMusicMode, (const MusicMode& mode, quint32 deviceIndex),
                       hid_->setToogleMusicMode(mode, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setMusicModeForUI, (quint32 deviceIndex, const MusicMode& mode),
                       hid_->setMusicModeForUI(deviceIndex, mode))
VN_DEVICE_VIEW_FORWARD(void, setHidControl, (quint32 deviceIndex), hid_->setHidControl(deviceIndex))
VN_DEVICE_VIEW_FORWARD(FocusWay, getToogleFocusWay, (), hid_->getToogleFocusWay())
VN_DEVICE_VIEW_FORWARD(void, onToggleReverseSta, (const ReverseType& type), hid_->onToggleReverseSta(type))
VN_DEVICE_VIEW_FORWARD(void, setToogleReverseSta, (const ReverseType& type, bool on, quint32 deviceIndex),
                       hid_->setToogleReverseSta(type, on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onSetToogleReverseSta, (const ReverseType& type, bool on, quint32 deviceIndex),
                       hid_->onSetToogleReverseSta(type, on, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, syncUpdateHid, (int type, quint32 deviceIndex), hid_->syncUpdateHid(type, deviceIndex))
VN_DEVICE_VIEW_FORWARD(VnDeviceViewTasks::HidSyncQueue, getHidSyncQueue, (), hid_->getHidSyncQueue())
VN_DEVICE_VIEW_FORWARD(void, setHidSyncQueue, (const QList<std::pair<int, quint8>>& queue),
                       hid_->setHidSyncQueue(queue))
VN_DEVICE_VIEW_FORWARD(std::optional<FocusWay>, getFocusWay, (quint32 deviceIndex) const,
                       hid_->getFocusWay(deviceIndex))
VN_DEVICE_VIEW_FORWARD(std::optional<bool>, getFlipSta, (const ReverseType& type, quint32 deviceIndex) const,
                       hid_->getFlipSta(type, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setAllGestureRecogSta, (bool on, quint32 deviceIndex),
                       hid_->setAllGestureRecogSta(on, deviceIndex))

std::optional<std::pair<bool, bool>> VnDeviceViewController::getFlipSta(quint32 deviceIndex) const
{
    // This overload gives both flip states in one pair; the forwarded one above asks for a single
    // ReverseType. The pair's comma again rules out the macro.
    return hid_->getFlipSta(deviceIndex);
}

// onHidDataRecv hands its arguments on in another order, with the serial number last.
// onSetWbAdjust drops its two trailing numbers and uses only the device and the status.
VN_DEVICE_VIEW_FORWARD(quint32, getDeviceIndexFromHidData, (quint16 vid, quint16 pid, const QString& sn),
                       hidReplies_->getDeviceIndexFromHidData(vid, pid, sn))
VN_DEVICE_VIEW_FORWARD(int, getDeviceType, (quint32 deviceIndex) const, hidReplies_->getDeviceType(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onHidDataRecv, (quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length),
                       hidReplies_->onHidDataRecv(vid, pid, data, length, sn))
VN_DEVICE_VIEW_FORWARD(void, onSetWbAdjust, (quint32 deviceIndex, quint8 status, int, int),
                       hidReplies_->onSetWbAdjust(deviceIndex, status))
VN_DEVICE_VIEW_FORWARD(void, setLockStaConfig, (quint8 value, quint32 deviceIndex, const FilterParamKey& key),
                       hidReplies_->setLockStaConfig(value, deviceIndex, key))
VN_DEVICE_VIEW_FORWARD(void, setReverseStaConfig, (const ReverseType& type, quint8 value, quint32 deviceIndex),
                       hidReplies_->setReverseStaConfig(type, value, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setFocusModeConfig, (const FocusWay& way, const SquareInfo& area, quint32 deviceIndex),
                       hidReplies_->setFocusModeConfig(way, area, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setMusicModeConfig, (const MusicMode& mode, quint32 deviceIndex),
                       hidReplies_->setMusicModeConfig(mode, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onUVCArgsRefresh, (QByteArray data, size_t length, quint32),
                       hidReplies_->onUVCArgsRefresh(data, length))
VN_DEVICE_VIEW_FORWARD(void, readyRefreshUI, (), hidReplies_->readyRefreshUI())

VN_DEVICE_VIEW_FORWARD(void, initUvcConfig, (QString deviceKey, quint32 deviceIndex, bool force),
                       uvc_->initUvcConfig(deviceKey, deviceIndex, force))
VN_DEVICE_VIEW_FORWARD(void, onUvcParamsMapLoaded,
                       (quint32 deviceIndex, const QMap<FilterParamKey, FilterParam>& uvcParamsMap),
                       uvc_->onUvcParamsMapLoaded(deviceIndex, uvcParamsMap))
VN_DEVICE_VIEW_FORWARD(void, initFilterConfig,
                       (QString deviceKey, const QMap<FilterParamKey, FilterParam>& uvcParamsMap,
                        int& activeFilterIndex, QList<PresetFilterParam>& customFilters),
                       uvc_->initFilterConfig(deviceKey, uvcParamsMap, activeFilterIndex, customFilters))
VN_DEVICE_VIEW_FORWARD(void, loadUvcConfigByDevicesMap, (), uvc_->loadUvcConfigByDevicesMap())
VN_DEVICE_VIEW_FORWARD(void, loadFilterConfigByDevicesMap, (), uvc_->loadFilterConfigByDevicesMap())
VN_DEVICE_VIEW_FORWARD(void, onUvcChanged,
                       (quint32 deviceIndex, const FilterParamKey& key, const UVCParameter& uvcParam),
                       uvc_->onUvcChanged(deviceIndex, key, uvcParam))
VN_DEVICE_VIEW_FORWARD(void, onSaveDeviceConfig, (quint32 deviceIndex, const SceneConfigType& type),
                       uvc_->onSaveDeviceConfig(deviceIndex, type))
VN_DEVICE_VIEW_FORWARD(double, convertRange, (double value, double inMin, double inMax, double outMin, double outMax),
                       VnDeviceViewUvc::convertRange(value, inMin, inMax, outMin, outMax))
VN_DEVICE_VIEW_FORWARD(bool, convertZoom,
                       (const std::shared_ptr<UsbUvcCtrl>& ctrl, UVCParameter& param, quint32 deviceIndex,
                        int deviceType),
                       uvc_->convertZoom(ctrl, param, deviceIndex, deviceType))
VN_DEVICE_VIEW_FORWARD(void, loadSyncUvcParamsByDevice, (quint32 deviceIndex, bool partial),
                       uvc_->loadSyncUvcParamsByDevice(deviceIndex, partial))
VN_DEVICE_VIEW_FORWARD(void, loadUvcParamsByDevice, (quint32 deviceIndex), uvc_->loadUvcParamsByDevice(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, loadUvcParamsConfig, (QString deviceKey, quint32 deviceIndex),
                       uvc_->loadUvcParamsConfig(deviceKey, deviceIndex))
VN_DEVICE_VIEW_FORWARD(std::optional<UVCParameter>, getUvcParamByDeviceAndKey,
                       (quint32 deviceIndex, FilterParamKey key), uvc_->getUvcParamByDeviceAndKey(deviceIndex, key))
VN_DEVICE_VIEW_FORWARD(void, getUvc, (FilterParamKey key, quint32 deviceIndex), uvc_->getUvc(key, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, waitForUvcTasks, (), uvc_->waitForUvcTasks())
VN_DEVICE_VIEW_FORWARD(void, updateFilterParam,
                       (const FilterParamKey& key, qint64 value, bool isAuto, bool, bool, quint32 deviceIndex),
                       uvc_->updateFilterParam(key, value, isAuto, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, setUvc, (FilterParamKey key, qint64 value, bool isAuto, quint32 deviceIndex),
                       uvc_->setUvc(key, value, isAuto, deviceIndex))
VN_DEVICE_VIEW_FORWARD(qint64, getUVCParamVal, (const FilterParamKey& key) const, uvc_->getUVCParamVal(key))
VN_DEVICE_VIEW_FORWARD(bool, getIsDisableZoom, () const, uvc_->getIsDisableZoom())
VN_DEVICE_VIEW_FORWARD(bool, isAllowUpdateFilterParam, (const FilterParamKey& key) const,
                       uvc_->isAllowUpdateFilterParam(key))
VN_DEVICE_VIEW_FORWARD(void, preSetPowerLineFrequency, (quint32 deviceIndex, qint64 value, bool isAuto),
                       uvc_->preSetPowerLineFrequency(deviceIndex, value, isAuto))
VN_DEVICE_VIEW_FORWARD(void, hotKeyUpdateUVCParam, (const FilterParamKey& key, int type, quint8 step),
                       uvc_->hotKeyUpdateUVCParam(key, type, step))
VN_DEVICE_VIEW_FORWARD(void, onToggleUvcIsAuto, (const FilterParamKey& key), uvc_->onToggleUvcIsAuto(key))
VN_DEVICE_VIEW_FORWARD(bool, getUVCParamIsAuto,
                       (const FilterParamKey& key, const qint64& flags, const QMap<FilterParamKey, FilterParam>& map)
                           const,
                       uvc_->getUVCParamIsAuto(key, flags, map))
VN_DEVICE_VIEW_FORWARD(void, loadFilterByMatched,
                       (const QMap<FilterParamKey, FilterParam>& map, int& activeFilterIndex,
                        QList<PresetFilterParam>& customFilters),
                       uvc_->loadFilterByMatched(map, activeFilterIndex, customFilters))
VN_DEVICE_VIEW_FORWARD(void, loadFilterConfig,
                       (QString deviceKey, const QMap<FilterParamKey, FilterParam>& map, int& activeFilterIndex,
                        QList<PresetFilterParam>& customFilters),
                       uvc_->loadFilterConfig(deviceKey, map, activeFilterIndex, customFilters))
VN_DEVICE_VIEW_FORWARD(int, getActiveFilter, (quint32 deviceIndex) const, uvc_->getActiveFilter(deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, updateDeviceCustomFilters,
                       (QList<PresetFilterParam> & customFilters, const QMap<FilterParamKey, FilterParam>& map,
                        bool store),
                       uvc_->updateDeviceCustomFilters(customFilters, map, store))

std::optional<std::pair<qint64, qint64>> VnDeviceViewController::getZoomRange(quint32 deviceIndex) const
{
    // An empty result stands for a range that is not available, so callers must test it before
    // using the limits.
    return uvc_->getZoomRange(deviceIndex);
}

QMap<FilterParamKey, FilterParam> VnDeviceViewController::getUVCParamsMap(quint32 deviceIndex) const
{
    // Returns the parameters by value, so a caller cannot change a camera's settings through the
    // result; updateFilterParam and setUvc are the way to do that.
    return uvc_->getUVCParamsMap(deviceIndex);
}

std::pair<bool, bool> VnDeviceViewController::getUVCParamIsImgAdjust(const FilterParamKey& key) const
{
    // The result is a pair of flags, and its comma is the reason for writing this method out.
    return uvc_->getUVCParamIsImgAdjust(key);
}

// The scaling factor is one value for the view: getScalingFactor ignores the device it is given.
// setScalingFactor does pass the device on, but drops its third argument.
VN_DEVICE_VIEW_FORWARD(int, getResolutionId, (int index), settings_->getResolutionId(index))
VN_DEVICE_VIEW_FORWARD(int, getResolutionComboxIndex, (int id), settings_->getResolutionComboxIndex(id))
VN_DEVICE_VIEW_FORWARD(void, setResolution, (int id, bool save), settings_->setResolution(id, save))
VN_DEVICE_VIEW_FORWARD(void, loadResolution, (), settings_->loadResolution())
VN_DEVICE_VIEW_FORWARD(void, onCapabilToView, (int index), settings_->onCapabilToView(index))
VN_DEVICE_VIEW_FORWARD(double, getScalingFactor, (quint32), settings_->getScalingFactor())
VN_DEVICE_VIEW_FORWARD(void, setScalingFactor, (double scale, bool save, bool, quint32 deviceIndex),
                       settings_->setScalingFactor(scale, save, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, onMoveVideo, (const CloudPlatformDirect& direction, quint32 deviceIndex),
                       settings_->onMoveVideo(direction, deviceIndex))
VN_DEVICE_VIEW_FORWARD(void, loadPosAndSliderFromJson, (const QString& path), settings_->loadPosAndSliderFromJson(path))
VN_DEVICE_VIEW_FORWARD(void, updatePosSilder, (int sliderId, double value), settings_->updatePosSilder(sliderId, value))
VN_DEVICE_VIEW_FORWARD(void, removePosSilder, (int sliderId), settings_->removePosSilder(sliderId))
VN_DEVICE_VIEW_FORWARD(void, updateSilderByPos, (int sliderId), settings_->updateSilderByPos(sliderId))
VN_DEVICE_VIEW_FORWARD(void, savePosAndSliderToJson, (const QString& path), settings_->savePosAndSliderToJson(path))
VN_DEVICE_VIEW_FORWARD(void, onSavePosAndSliderToJson, (const QString& path), settings_->onSavePosAndSliderToJson(path))
