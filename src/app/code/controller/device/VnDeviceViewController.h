#pragma once

#include "CommonUtils.h"
#include "Debouncer.h"
#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "VnClockTimer.h"
#include "VnDeviceViewAudio.h"
#include "VnDeviceViewContext.h"
#include "VnDeviceViewFilters.h"
#include "VnDeviceViewHid.h"
#include "VnDeviceViewHidReplies.h"
#include "VnDeviceViewHotkeys.h"
#include "VnDeviceViewNeighbours.h"
#include "VnDeviceViewOrientation.h"
#include "VnDeviceViewPtz.h"
#include "VnDeviceViewRecording.h"
#include "VnDeviceViewRecords.h"
#include "VnDeviceViewResets.h"
#include "VnDeviceViewRestore.h"
#include "VnDeviceViewSettings.h"
#include "VnDeviceViewTasks.h"
#include "VnDeviceViewUvc.h"
#include "VnInstalled.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class UsbHidCtrl;
class UsbUvcCtrl;

// Resolution option id of the device view, one byte.
enum class OptionConfigId : quint8 {
};

// The controller behind the device views: which USB cameras are previewed and which
// one is controlled, one view record per camera of the active scene, the scenes of
// "deviceView.json" and the slider positions of "positionSilder.json". GUI thread.
class VnDeviceViewController : public QObject {
    Q_OBJECT
public:
    enum ResetType {
        ResetControl = 0,
        ResetEffect = 1,
        ResetAssistant = 2,
        ResetAll = 3,
    };
    Q_ENUM(ResetType)

    struct Options {
        VnAppModels* models = nullptr;             // default: VnAppModels::instance()
        VnDeviceViewServices* services = nullptr;  // default: VnDeviceViewServices::system()
        QString configFolder;                      // default: the file store's configuration folder
        vn::Clock clock;                           // of the debouncers
        bool connectApplication = true;            // aboutToQuit and the quit flush
    };

    // The process's controller: the one the start-up installed (made with the default
    // options on the first call when make-on-first-use is on); null once it was taken down.
    static VnDeviceViewController* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<VnDeviceViewController>& installed();
    explicit VnDeviceViewController(Options options);
    ~VnDeviceViewController() override;

    // Also read by the video effect stages on their own threads.
    quint32 getControlledDeviceIndex() const { return controlledIndexShared_.load(std::memory_order_relaxed); }
    void destroyView();
    // Runs the pending file saves now (quit).
    void flushPendingSaves();

    // Scenes and the saved device view.
    void initScenesMap();
    void setGeneralMode();
    QMap<int, VnDeviceViewSceneConfig> getScenesMap() const { return view_.scenesMap; }
    QString getGeneralModeText();
    bool isSceneMode() const { return view_.activeSceneOrder != 0; }
    int getActiveSceneOrder() const { return view_.activeSceneOrder; }
    void setActiveSceneOrder(int order) { view_.activeSceneOrder = order; }
    void initActiveSceneOrder() { setActiveScene(0); }
    void setActiveScene(int order);
    void sureSetActiveScene(int order);
    void updateSceneFromFile(const QMap<int, VnDeviceViewSceneConfig>& scenes);
    void loadScenesFromJson(const QString& path);
    void saveScenesToJson(const QString& path);
    void onSaveScenesToJson(const QString& path);
    void initSceneVideoConfig();
    int getSceneDeviceSize(int order) const;
    void initSettings();
    void loadPosAndSliderFromJson(const QString& path);
    QList<VnDevicePositionConfig> getPositionSliders() const { return settings_->positionSliders(); }
    QString scenesFilePath() const { return view_.deviceViewPath; }
    VnVideoConfig getVideoConfig() const { return view_.videoConfig; }

    // Devices, previewed and controlled.
    void initUsbDevices();
    void initUsbDevicesBySence(int order);
    void onSettingDeviceListChanged(const QList<VnDeviceSetting>& list);
    void initDeviceData();
    void removeToDisConnect();
    void toConnectedPage();
    bool checkIsAllDeviceRemoved();
    void loadPreviewedDeviceIndexList(const QMap<quint32, VnDeviceViewConfig>& map);
    void setPreviewedDeviceIndexList(const QList<quint32>& list);
    QList<quint32> getPreviewedDeviceList() const { return previewedDeviceIndexList_; }
    bool checkPreviewedDevice(quint32 deviceIndex) const { return previewedDeviceIndexList_.contains(deviceIndex); }
    void loadControlledDevicesIndex(const QMap<quint32, VnDeviceViewConfig>& map);
    void setControledDeviceIndex(quint32 deviceIndex);
    void setControlledDeviceByOrder(int order);
    void onToggleControlledDevice();
    void onSetControlledAndPreviewedDevice(int order);
    void onToggleControlledAndPreviewedDevice();
    QMap<quint32, VnDeviceViewConfig> getDevicesMap() const { return view_.devicesMap; }
    VnDeviceViewConfig getDeviceByDeviceIndex(quint32 deviceIndex) const;
    std::optional<quint32> getDeviceIndexByKey(int order) const;
    quint32 getDevicesMapKeyByDeviceIndex(quint32 deviceIndex) const;
    void extendBaseView(bool extend);
    void onToggleExtendBaseView() { extendBaseView(!isExtended_); }
    bool getIsExtended() const { return isExtended_; }
    void loadHidConfigByDevicesMap();
    std::shared_ptr<UsbHidCtrl> getHidCtrlByDeviceIndex(quint32 deviceIndex);
    QMap<int, Filter> getFiltersMap() const { return filters_->filtersMap(); }
    // Filter presets per filter type (filled by the filter loader).
    void setDeviceTypeFilters(int filterType, const QMap<int, Filter>& filters);
    bool getIsUpgradeMode() const { return upgradeMode_.load(); }
    bool getIsRecording() const { return recording_->isRecording(); }
    void setIsRecording(bool recording) { recording_->setIsRecording(recording); }
    QList<OptionConfig> getResolutionOptions() const { return settings_->resolutionOptions(); }
    QList<OptionConfig> getAudioModeOptions() const { return audio_->audioModeOptions(); }

    // ---- HID set-up, queries, locks, ways and flips ----
    // Records the device's HID channel and asks the camera for its settings; may run on
    // a pool thread.
    void initHidConfig(QString deviceKey, quint32 deviceIndex, quint32);
    void loadHidConfigByDevice(quint32 deviceIndex);
    // Sets a camera's HID up now when its channel is ready, else once it reports ready.
    void setUpHidOrPend(const QString& deviceKey, quint32 deviceIndex);
    void getDeviceFocusWay(quint32 deviceIndex);
    void getDeviceReverseSta(const ReverseType& type, quint32 deviceIndex);
    void getDeviceWbLockSta(quint32 deviceIndex);
    void getDeviceEvLockSta(quint32 deviceIndex);
    void getDeviceFocusLockSta(quint32 deviceIndex);
    void getMusicMode(quint32 deviceIndex);
    void getDeviceMeterMode(quint32 deviceIndex);
    void getDenoiseSta(quint32 deviceIndex);
    void getPresetPosMode(quint32 deviceIndex);
    void getPresetPosModeForPosIndex(quint32 slot, quint32 deviceIndex);
    void getDeviceMode(quint32 deviceIndex);
    void getPrivacyTime(quint32 deviceIndex);
    void getGestureRecogSta(quint32 deviceIndex);
    void setWbLockSta(bool on, quint32 deviceIndex);
    void setEvLockSta(bool on, quint32 deviceIndex);
    void setFocusLockSta(bool on, quint32 deviceIndex);
    void setLockSta(const FilterParamKey& key, bool on, quint32 deviceIndex);
    void setToogleMeterMode(FocusWay way, quint32 deviceIndex);
    void setToogleFocusWayForDravik(FocusWay way, const SquareInfo& area, quint32 deviceIndex, bool);
    void setToogleFocusWay(FocusWay way, const SquareInfo& area, quint32 deviceIndex, bool);
    void setPrivacyTime(quint32 time, quint32 deviceIndex);
    void setDenoiseSta(bool on, quint32 deviceIndex);
    void setToogleMusicMode(const MusicMode& mode, quint32 deviceIndex);
    FocusWay getToogleFocusWay();
    void setToogleReverseSta(const ReverseType& type, bool on, quint32 deviceIndex);
    void onSetToogleReverseSta(const ReverseType& type, bool on, quint32 deviceIndex);
    // Advances the HID update queue by one step.
    void syncUpdateHid(int type, quint32 deviceIndex = 0);
    QList<std::pair<int, quint8>> getHidSyncQueue();
    void setHidSyncQueue(const QList<std::pair<int, quint8>>& queue);
    quint32 getLastPresetPosIndex() const { return hid_->lastPresetPosIndex(); }
    std::optional<FocusWay> getFocusWay(quint32 deviceIndex) const;
    VnHidConfig& getHidConfig(quint32 deviceIndex) { return getHidConfigImpl(deviceIndex); }
    std::optional<bool> getFlipSta(const ReverseType& type, quint32 deviceIndex) const;
    std::optional<std::pair<bool, bool>> getFlipSta(quint32 deviceIndex) const;
    bool isOriginModeAsLiveMode(quint32) const { return false; }
    // Gesture switches 8, 9 and 10 queued, then gesture type 1 sent (serial task runner).
    void setAllGestureRecogSta(bool on, quint32 deviceIndex);

    // Reply handling and the store operations.
    quint32 getDeviceIndexFromHidData(quint16 vid, quint16 pid, const QString& sn);
    void setLockStaConfig(quint8 value, quint32 deviceIndex, const FilterParamKey& key);
    void setReverseStaConfig(const ReverseType& type, quint8 value, quint32 deviceIndex);
    void setFocusModeConfig(const FocusWay& way, const SquareInfo& area, quint32 deviceIndex);
    void setMusicModeConfig(const MusicMode& mode, quint32 deviceIndex);
    int getDeviceType(quint32 deviceIndex) const;

public slots:
    void onToggleReverseSta(const ReverseType& type);
    void onHidDataRecv(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length);
    void onSetWbAdjust(quint32 deviceIndex, quint8 status, int, int);

public:
    // ---- PTZ and device-mode commands ----
    // The record's HID settings (created with defaults when missing); a shared fallback
    // without configuration when no record has that device index.
    VnHidConfig& getHidConfigImpl(quint32 deviceIndex);
    void onSetActiveDeviceMode(DeviceMode mode, quint32 deviceIndex);
    void setActiveDeviceMode(int mode, quint32) { onSetActiveDeviceMode(DeviceMode(quint8(mode)), 0); }
    void onSetDefaultPosMode(DefaultPosMode mode, quint32 deviceIndex);
    void setDefaultPosMode(DefaultPosMode mode, quint32) { onSetDefaultPosMode(mode, 0); }
    void onSetPresetPosMode(DefaultPosMode mode, quint8 index, quint32 deviceIndex);
    void setPresetPosMode(DefaultPosMode mode, quint8 index, quint32);
    int getLastPresetModeIndex() const { return ptz_->lastPresetModeIndex(); }
    void onSetToPresetPos(quint8 index, quint32 deviceIndex);
    void setToPresetPos(quint8 index, quint32 deviceIndex) { onSetToPresetPos(index, deviceIndex); }
    void onSetToDefaultPos(quint32 deviceIndex);
    void setToDefaultPos(quint32 deviceIndex) { onSetToDefaultPos(deviceIndex); }
    void getDefaultPosMode(quint32 deviceIndex);
    void setMotorPos(MotorType motor, float position, quint32 deviceIndex);
    void onSetRelativePos(MotorType motor, float delta, quint32 deviceIndex);
    void setRelativePos(MotorType motor, float delta, quint32);
    void onSetJoystickPos(float first, float second, float third, quint32 deviceIndex);
    void setJoystickPos(float first, float second, float third) { onSetJoystickPos(first, second, third, 0); }
    void onSetSpeed(MotorType motor, float speed, quint32 deviceIndex);
    void setSpeed(MotorType motor, float speed, quint32) { onSetSpeed(motor, speed, 0); }
    void onSetGestureRecogSta(GestureType gesture, quint8 value, quint32 deviceIndex);
    void setGestureRecogSta(GestureType gesture, quint8 value, quint32) { onSetGestureRecogSta(gesture, value, 0); }
    // True while the controlled gimbal camera tracks or is in privacy: no remote or hotkey moves.
    bool isEnabledClounPlatform();
    void updateRelativePos(const CloudPlatformDirect& direction, float step);
    void onUpdateRelativePos(const CloudPlatformDirect& direction);
    void onUpdateRelativePosForPresss(const CloudPlatformDirect& direction, float step);
    void setPresetBtnIndex(quint8 index) { ptz_->setPresetBtnIndex(index); }
    void onSwitchPresetPos(quint32);
    void onSwitchPresetPosForHotkey(quint8 id);

    // ---- recording state and orientation ----
    void sureToggleRecording(bool start, bool unused, quint32 deviceIndex, bool isFollowControlled);
    void setRecordDevicePairByOrder(bool isFollowControlled, int order);
    void onSureRecordOrder(bool isFollowControlled, int order);
    void onToggleIsRecord(bool isRecording);
    // True when recording must not run.
    bool checkDiskSpace(const QString& path);
    void toogleModelRecord(bool start);
    void updateRecordingTime();
    void setRecordDevicePair(quint32 deviceIndex, bool isFollowControlled);
    void setIsRecording(bool recording, bool)
    {
        if (!recording)
            recording_->sureToggleRecording(false, recording_->recordDeviceIndex(), true);
    }
    quint32 getRecordDeviceId() const { return recording_->recordDeviceIndex(); }
    bool getIsRecordFollowControlled() const { return recording_->isRecordFollowControlled(); }
    int getRecordingSeconds() const { return recording_->recordingSeconds(); }
    QString getRecordPath() const { return recording_->recordPath(); }
    void initUpgradeData();
    bool getIsOpenVirtualCamera() const { return recording_->isVirtualCameraOpen(); }
    void setIsOpenVirtualCamera(bool open);
    void toggleToobarBtn(bool isToolBarMode);
    void setRotation(const ViewMutexType& type, bool save);
    void onToggleRotateSta(const ViewMutexType& type) { setRotation(type, true); }
    void initVideoConfig();
    RotationType getSceneRotationType();
    RotationType getRotationVal() { return getSceneRotationType(); }
    bool getIsHorizontalFlip();
    bool getIsVerticalFlip();
    void setIsHorizontalFlip(bool value);
    void setIsVerticalFlip(bool value);
    void setIsVertical(bool value) { view_.models->updateMode(value); }
    void saveVideoConfig();

    // ---- audio output, monitor and microphones ----
    bool isSingleOutPutMode() const { return audio_->isSingleOutPutMode(); }
    void setAudioOutPutMode(AudioOutputMode mode, bool save);
    int getTypeSelectedIndex(AudioOutputMode mode) const;
    bool getIsMonitorOn() const { return audio_->config().isMonitorOn; }
    void setIsMonitorOn(bool on, bool save);
    double getMonitorVolume() const { return audio_->config().monitorVolume; }
    void setMonitorVolume(double volume, bool save);
    bool getIsMuteMonitor() const { return audio_->config().isMuteMonitor; }
    void setIsMuteMonitor(bool mute, bool save);
    void setMonitorSpeakerIndex(int index);
    int getMonitorSpeakerIndex() const { return audio_->monitorSpeakerIndex(); }
    bool isAudioStreamOutput() const;
    bool isVideoStreamOutput() const;
    quint32 getActiveSingleModeMicDeviceIndex() const
    {
        return quint32(audio_->config().activeSingleModeMicDeviceIndex);
    }
    void setActiveSingleModeMicDeviceIndex(quint32 micDeviceIndex, bool save);
    void muteMicDevice(quint32 micDeviceIndex, bool muted, bool save);
    void setAudioDeviceVolume(quint32 micDeviceIndex, double volume, bool save);
    void setOffset(quint32 micDeviceIndex, double offset, bool save);
    void setFollowMode(quint32 micDeviceIndex, const AudioFollowMode& mode, bool save);
    void saveAudioConfig();
    void loadAudioConfig();
    void initAudioConfig();
    VnAudioConfig getAudioConfig() const { return audio_->config(); }
    void initMicDevices();
    void initMicDevicesMap();
    void sortMicDevices();
    QMap<quint32, VnAudioDeviceConfig> getMicDevicesMap() const;
    QList<quint32> getSortedMicDevices() const;
    AudioFollowMode getFollowMode(quint32 micIndex) const;
    double getOffset(quint32 micIndex) const;
    bool getIsMuted(quint32 micIndex) const;
    // 0 when the USB device or its microphone is not known.
    quint32 getMicIndexByDeviceIndex(quint32 deviceIndex);
    quint32 getDeviceIndexByMicIndex(quint32 micIndex);
    // Read by the capture threads.
    bool getAudioSetDialogVisible() const { return audio_->getAudioSetDialogVisible(); }
    void setAudioSetDialogVisible(bool visible);

public slots:
    void onMicAdded(quint16 vid, quint16 pid, QString sn, quint32 micDeviceIndex, quint32 isOther);
    void onMicRemoved(quint16 vid, quint16 pid, QString sn, quint32 micDeviceIndex, quint32 isOther);
    void onMicStaChanged(quint32 micIndex, bool muted, float volume, float db);
    void onToggleMuteMonitor();

public:
    // ---- image parameters: maps, reads, writes, zoom, filters ----
    // Asks for a camera's parameters when it joins the view.
    void initUvcConfig(QString deviceKey, quint32 deviceIndex, bool force);
    void initFilterConfig(QString deviceKey, const QMap<FilterParamKey, FilterParam>& uvcParamsMap,
                          int& activeFilterIndex, QList<PresetFilterParam>& customFilters);
    void loadUvcConfigByDevicesMap();
    void loadFilterConfigByDevicesMap();
    void setMusicModeForUI(quint32 deviceIndex, const MusicMode& mode);
    void setHidControl(quint32 deviceIndex);
    quint32 getFnDeviceIndexParam(quint32 deviceIndex) const
    {
        return deviceIndex != 0 ? deviceIndex : view_.controlledDeviceIndex;
    }

    // The central write: queued, one at a time; comes back as sigUvcChanged.
    void updateFilterParam(const FilterParamKey& key, qint64 value, bool isAuto, bool, bool, quint32 deviceIndex);
    void setUvc(FilterParamKey key, qint64 value, bool isAuto, quint32 deviceIndex);
    // Reads on the calling thread; `partial` reads the eight image keys only.
    void loadSyncUvcParamsByDevice(quint32 deviceIndex, bool partial);
    // Reads the twelve keys on a pool thread; comes back as sigUvcParamsMapLoaded.
    void loadUvcParamsByDevice(quint32 deviceIndex);
    void loadUvcParamsConfig(QString deviceKey, quint32 deviceIndex);
    // Blocks until the queued writes and the reads started so far have run; their
    // results are then on the event queue.
    void waitForUvcTasks();
    // Any thread.
    std::optional<UVCParameter> getUvcParamByDeviceAndKey(quint32 deviceIndex, FilterParamKey key);
    void getUvc(FilterParamKey key, quint32 deviceIndex);
    // The camera's zoom in the view range 100 to 150; the camera's own range is kept per
    // camera. Cameras of types 0x00E1 and 0x0137 keep their own values.
    bool convertZoom(const std::shared_ptr<UsbUvcCtrl>& ctrl, UVCParameter& param, quint32 deviceIndex, int deviceType);
    // Linear mapping; an empty input range maps to outMin.
    static double convertRange(double value, double inMin, double inMax, double outMin, double outMax);
    // The camera range of the last zoom read of that camera, if any.
    std::optional<std::pair<qint64, qint64>> getZoomRange(quint32 deviceIndex) const;
    QMap<FilterParamKey, FilterParam> getUVCParamsMap(quint32 deviceIndex) const;
    qint64 getUVCParamVal(const FilterParamKey& key) const;
    std::pair<bool, bool> getUVCParamIsImgAdjust(const FilterParamKey& key) const;
    bool isAllowUpdateFilterParam(const FilterParamKey& key) const;
    bool getIsDisableZoom() const;
    void preSetPowerLineFrequency(quint32 deviceIndex, qint64 value, bool isAuto);
    // type 0 steps up, 1 down (the remote's HotKeyUpdateUVCParamType values).
    void hotKeyUpdateUVCParam(const FilterParamKey& key, int type, quint8 step);
    void onToggleUvcIsAuto(const FilterParamKey& key);

    // Filters.
    void createFilter(const Filter& filter);
    int matchFilter(const QMap<FilterParamKey, FilterParam>& map) const;
    int matchFilterReverse(const QMap<FilterParamKey, FilterParam>& map) const;
    bool getUVCParamIsAuto(const FilterParamKey& key, const qint64& flags,
                           const QMap<FilterParamKey, FilterParam>& map) const;
    void loadFilterByMatched(const QMap<FilterParamKey, FilterParam>& map, int& activeFilterIndex,
                             QList<PresetFilterParam>& customFilters);
    void loadFilterConfig(QString deviceKey, const QMap<FilterParamKey, FilterParam>& map, int& activeFilterIndex,
                          QList<PresetFilterParam>& customFilters);
    int getActiveFilter(quint32 deviceIndex) const;
    void updateDeviceCustomFilters(QList<PresetFilterParam>& customFilters,
                                   const QMap<FilterParamKey, FilterParam>& map, bool store);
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
    void setActiveFilterToCustom(int filterId, quint32 deviceIndex);
    QMap<int, Filter> getFilters() const { return filters_->filtersMap(); }
    QMap<int, QMap<int, Filter>> getDeviceTypeFiltersMap() const { return filters_->deviceTypeFiltersMap(); }

    // ---- resets and scale steps ----
    // All four groups; ResetAll is announced after the queued steps have run.
    void onResetTabs(quint32 deviceIndex);
    void restoreDefaultControl(quint32 deviceIndex);
    void restoreDefaultControlAsync() { restoreDefaultControl(0); }
    void resetDefaultZoom(quint32 deviceIndex);
    qint64 convertBlContrastByChecked(bool on) const;
    void restoreDefaultFocus(quint32 deviceIndex, bool syncAll);
    void restoreDefaultFilter(quint32 deviceIndex);
    void resetUvcByDeviceInterface(quint32 deviceIndex);
    void onDeviceReseted(quint32 deviceIndex);
    void onUvcReset(quint32 deviceIndex);
    void resetUVCParam(const FilterParamKey& key);
    void onStartSourceResponse(bool success, quint64 cameraIndex);
    void initScalingFactor();
    // The handheld remote's resets.
    void onRemoteReset(quint32 deviceIndex);
    void onResetPos();
    void onResetSoftware();
    void onHidReset(quint32 deviceIndex);
    // type 0 up, 1 down
    void onAdjustSoftwareScale(int type, double step);

    // ---- resolution, software scale, movement and sliders ----
    // Id at a table position (-1: the settings' selected position); -1 when out of range.
    int getResolutionId(int index);
    // Table position of an id (announced to the settings page), 2 when absent.
    int getResolutionComboxIndex(int id);
    void setResolution(int id, bool save);
    void loadResolution();
    double getScalingFactor(quint32 = 0);
    void setScalingFactor(double scale, bool save, bool, quint32 deviceIndex);
    void updatePosSilder(int sliderId, double value);
    void removePosSilder(int sliderId);
    void updateSilderByPos(int sliderId);
    void savePosAndSliderToJson(const QString& path);
    void onSavePosAndSliderToJson(const QString& path);

    // ---- hotkeys, calibration requests, whiteboard and desk flags, switching rules ----
    // The eight hotkeys of the hotkey manager (forwarded by the application models).
    void bindHotKey();
    // Resets and re-reads of one image parameter asked for through the mediator.
    void initCalibrate();
    void onAiHotkey() { emit sigFollowDeviceMode(); }
    void onWhiteBoardHotkey() { emit sigWhiteBoardHotkey(); }
    void onDeskModeHotkey() { emit sigDeskModeHotkey(); }
    bool getIsWhiteBoardActive() const;
    bool getIsDeskModeActive() const;
    bool getWhiteBoardActiveByDevice(quint32 deviceIndex) const;
    bool getDeskModeActiveByDevice(quint32 deviceIndex) const;
    void setWhiteBoardMode(bool automatic);
    bool isWhiteBoardAuto() const;
    void setManualWhiteBoardData(const QVariant& data);
    void setDeskModeStatus(bool status);
    void setLastDeviceMode(DeviceMode mode);
    // Device mode 1 is applied again when it was the last one.
    void restoreLastDeviceMode();
    bool isEnableToSwitchResolution() const;
    bool isEnableToSwitchScreenMode() const;
    quint32 getViewMutexType() const { return hotkeys_->viewMutexType(); }
    void setIsShowConfirmDialog(bool, bool) {}

public slots:
    void onMoveVideo(const CloudPlatformDirect& direction, quint32 deviceIndex);

public slots:
    void onUvcParamsMapLoaded(quint32 deviceIndex, const QMap<FilterParamKey, FilterParam>& uvcParamsMap);
    void onUvcChanged(quint32 deviceIndex, const FilterParamKey& key, const UVCParameter& uvcParam);
    void onSaveDeviceConfig(quint32 deviceIndex, const SceneConfigType& type);

public slots:
    void onScenesMapChanged(int order, VnDeviceScene scene);
    void onControledDeviceIndexChanged();
    bool getIsShowOffsetTips() const;
    void setIsShowOffsetTips(bool isShow) { isShowOffsetTips_ = isShow; }
    void threadUVCWorkFinished() {}

    // ---- saved HID set-up, the UVC status report, restores and UVC flips ----
public:
    // The scene-mode branch of the HID set-up: the active scene's saved HID settings are
    // sent, or the camera is asked when the scene holds none.
    void loadHidConfig(QString deviceKey, quint32 deviceIndex);
    // A camera's report of which image parameters changed on it (one flag a byte).
    void onUVCArgsRefresh(QByteArray data, size_t length, quint32 deviceIndex);
    void readyRefreshUI();
    bool isUvcRefreshPending() const { return hidReplies_->isUvcRefreshPending(); }
    void restorePtzControlForMainPage(quint32 deviceIndex);
    void restorePtzControlAsync() { restorePtzControlForMainPage(0); }
    void restorePtzControl(quint32 deviceIndex, bool clearFirst);
    void restoreDefaultFocusAsync(quint32 deviceIndex, bool syncAll);
    // Announces the controlled camera's flip as its UVC roll says.
    void refreshUVCFlip();

Q_SIGNALS:
    void sigUpdateLightStatus(MorrinLightType type);

signals:
    // scenes
    void sigActiveScenesChanged(int order);
    void sigGetScenes(QMap<int, VnDeviceViewSceneConfig> scenes);
    void sigUpdateSceneName(int key, QString name);
    void sigActiveScenes();
    // devices and view
    void sigGetDevicesMap(QMap<quint32, VnDeviceViewConfig> deviceSetting);
    void sigToogleConnectedEnabled(bool isEnabled);
    void sigExtendBaseView(bool isExtend);
    void sigToggleWideoWrapper(bool isExtend);
    void sigViewExtendOrShrink(bool isExtend);
    void sigControledDeviceIndexChanged(quint32 deviceIndex, quint32 oldDeviceIndex);
    void sigPreviewedDeviceIndexListChanged(QList<quint32> indexList);
    void sigAddPreviewedDevice(quint32 deviceIndex);
    void sigAddPreviewedDeviceForUI(quint32 deviceIndex);
    void sigRemovePreviewedDevice(quint32 deviceIndex);
    void sigRemovePreviewedDeviceForUI(quint32 deviceIndex);
    // orientation, modes
    void sigHorizontalFlipToggled(bool isChecked);
    void sigVerticalFlipToggled(bool isChecked);
    void sigWhiteBoardToggled(bool isChecked);
    void sigDeskModeToggled(bool isChecked);
    void sigDeskModeComplete();
    void sigResolution(OptionConfigId id);
    void sigScalingFactorChanged(double newScale, double oldScale, quint32 deviceIndex);
    void sigUpdateHorizontalFlip(bool isChecked);
    void sigUpdateVerticalFlip(bool isChecked);
    void sigVerticalScreenToggled(bool isChecked);
    void sigDeskModeStart();
    // image parameters and filters
    void sigActiveFilterChanged(int filterIndex);
    void sigFiltersMapInited(QMap<int, Filter> filtersMap);
    void sigDisableZoom(bool isDisabled);
    void sigUvcChanged(quint32 deviceIndex, FilterParamKey key, UVCParameter uvcParam);
    void sigUvcParamsMapLoaded(quint32 deviceIndex, QMap<FilterParamKey, FilterParam> uvcParamsMap);
    void sigUvcParamsMapChanged(FilterParamKey key, UVCParameter uvcParam);
    void sigVideoPositionChanged(std::pair<int, int> originPos, std::pair<int, int> resolution);
    // HID state
    void sigToogleFocusWay(FocusWay focusWay, SquareInfo squareInfo);
    void sigGetReverseSta(ReverseType reverseType, bool checked);
    void sigGetLockSta(FilterParamKey key, bool isChecked);
    void sigToogleMusicMode(MusicMode mode, MusicMode modeForUI);
    // hotkeys and internal requests
    void sigFollowDeviceMode();
    void sigWhiteBoardHotkey();
    void sigDeskModeHotkey();
    void sigSetRotationType(RotationType rotationValue);
    void sigExitWhiteBoard();
    void sigSetLightMode();
    void sigSaveDeviceConfig(quint32 deviceIndex, SceneConfigType type);
    void sigSetSingleButtonHide();
    // HID
    void sigResetComplete(ResetType type);
    void sigWBCalibrateOver(FilterParamKey key, quint32 deviceIndex, bool isOver);
    void sigActiveDeviceModeChanged(DeviceMode mode);
    void sigActivePrivacyTimeChanged(quint32 time);
    void sigUpdatePresetBtn(quint8 slot, DefaultPosMode mode);
    void sigUpdateGestureRecogSta(GestureType gesture, quint8 state);
    void sigSetMusicModeForUI(quint32 deviceIndex, MusicMode mode);
    // PTZ
    void sigCycleTogglePresetPos(quint8 presetBtnIndex);
    // recording and orientation
    void sigChangeRecordForUI(quint32 deviceIndex, quint32 oldDeviceIndex, bool isFollowControlled);
    void sigChangeRecordDeviceId(quint32 deviceIndex, quint32 oldDeviceIndex);
    void sigChangeRecordForCombox(bool isFollowControlled, int order, int oldOrder);
    void sigToogleRecord(bool isRecording);
    void sigRecordingTimeUpdated(QString formattedTime);
    void sigToogleVirtualCamera(bool isOpenVirtualCamera);
    void sigGestureSwitchToggled(bool isChecked);
    void sigMainWindowVisible(bool isVisible);
    void sigToogleToolBarVisible(bool isToolBarMode);
    void sigClockwiseBtn();
    void sigAnticlockwiseBtn();
    // audio
    void sigAudioSetDialogVisibleChanged(bool isVisible);
    void sigChangeAudioOutPutMode(int audioOutPutMode);
    void sigChangeIsMonitorOn(bool isMonitorOn);
    void sigMonitorVolumeChanged(int volume);
    void sigIsMuteMonitorChanged(bool isMute);
    void sigChangeMonitorSpeakerIndex(int deviceIndex);
    void sigGetAudCapDevicesMap(QMap<quint32, VnAudioDeviceConfig> devices);
    void sigGetAudCapDevicesList(QList<VnAudioDeviceConfig> devices);
    void sigMute(quint32 micDdeviceIndex, bool isMuted);
    void sigPickupVolumeChanged(quint32 micDeviceIndex, double volumeLevel);
    void sigChangeActiveSingleModeMicDeviceIndex(quint32 micDeviceIndex, quint32 oldMicDeviceIndex);
    void sigAudioOffsetChanged(quint32 micDeviceIndex, double offset);
    void sigFollowModeChanged(quint32 micDeviceIndex, AudioFollowMode mode);
    void sigFollowModeChangedUpdateUI(quint32 micDeviceIndex, AudioFollowMode mode);

private:
    void initialize();
    void initRemote();
    // On this object's thread: `save` through the debouncer, when there is one then.
    void debounceSave(QPointer<Debouncer> VnDeviceViewController::*debouncer, std::function<void()> save);
    void onWhiteBoardStatusChanged(bool status);
    void onDeskModeStatusChanged(bool status);
    void onHidReady(const QString& deviceKey);
    void onUpgradeStartOrDone(bool started);
    void onCapabilToView(int index);
    void onOutputModeChange(bool vertical);
    quint32 nextOrder() const;
    void applyFilterType(const VnDeviceViewConfig& record);
    bool hasRecordOf(quint32 deviceIndex) const;

    VnDeviceViewContext view_;
    // The HID update queue and the image-parameter task thread; its tasks have run
    // when the controller goes.
    VnDeviceViewTasks tasks_{*this};
    std::unique_ptr<VnDeviceViewRecording> recording_;
    std::unique_ptr<VnDeviceViewAudio> audio_;
    std::unique_ptr<VnDeviceViewPtz> ptz_;
    std::unique_ptr<VnDeviceViewFilters> filters_;
    std::unique_ptr<VnDeviceViewHotkeys> hotkeys_;
    std::unique_ptr<VnDeviceViewOrientation> orientation_;
    std::unique_ptr<VnDeviceViewRestore> restore_;
    std::unique_ptr<VnDeviceViewResets> resets_;
    std::unique_ptr<VnDeviceViewHid> hid_;
    std::unique_ptr<VnDeviceViewHidReplies> hidReplies_;
    std::unique_ptr<VnDeviceViewUvc> uvc_;
    std::unique_ptr<VnDeviceViewSettings> settings_;
    bool isExtended_ = false;
    std::atomic<bool> upgradeMode_{false};
    std::atomic<quint32> controlledIndexShared_{0};  // view_.controlledDeviceIndex for other threads
    QList<quint32> previewedDeviceIndexList_;
    bool isShowOffsetTips_ = false;
    QPointer<Debouncer> scenesSaveDebouncer_;
    QMutex fileMutex_;
};
