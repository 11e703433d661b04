#pragma once

#include "Debouncer.h"
#include "VnDeviceViewNeighbours.h"
#include "VnDeviceViewRecords.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class UsbHidCtrl;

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

    static VnDeviceViewController* Instance();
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
    QMap<int, VnDeviceViewSceneConfig> getScenesMap() const { return scenesMap_; }
    QString getGeneralModeText();
    bool isSceneMode() const { return activeSceneOrder_ != 0; }
    int getActiveSceneOrder() const { return activeSceneOrder_; }
    void setActiveSceneOrder(int order) { activeSceneOrder_ = order; }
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
    QList<VnDevicePositionConfig> getPositionSliders() const { return positionSliders_; }
    QString scenesFilePath() const { return deviceViewPath_; }
    VnVideoConfig getVideoConfig() const { return videoConfig_; }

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
    QMap<quint32, VnDeviceViewConfig> getDevicesMap() const { return devicesMap_; }
    VnDeviceViewConfig getDeviceByDeviceIndex(quint32 deviceIndex) const;
    std::optional<quint32> getDeviceIndexByKey(int order) const;
    quint32 getDevicesMapKeyByDeviceIndex(quint32 deviceIndex) const;
    void extendBaseView(bool extend);
    void onToggleExtendBaseView() { extendBaseView(!isExtended_); }
    bool getIsExtended() const { return isExtended_; }
    void loadHidConfigByDevicesMap();
    std::shared_ptr<UsbHidCtrl> getHidCtrlByDeviceIndex(quint32 deviceIndex);
    QMap<int, Filter> getFiltersMap() const { return filtersMap_; }
    // Filter presets per filter type (filled by the filter loader).
    void setDeviceTypeFilters(int filterType, const QMap<int, Filter>& filters);
    bool getIsUpgradeMode() const { return upgradeMode_.load(); }
    bool getIsRecording() const { return isRecording_; }
    void setIsRecording(bool recording) { isRecording_ = recording; }
    QList<OptionConfig> getResolutionOptions() const { return resolutionOptions_; }
    QList<OptionConfig> getAudioModeOptions() const { return audioModeOptions_; }

public slots:
    void onScenesMapChanged(int order, VnDeviceScene scene);
    void onControledDeviceIndexChanged();
    bool getIsShowOffsetTips() const;
    void setIsShowOffsetTips(bool isShow) { isShowOffsetTips_ = isShow; }
    void threadUVCWorkFinished() {}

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
    void sigVerticalScreenToggled(bool isChecked);
    void sigDeskModeStart();
    // image parameters and filters
    void sigActiveFilterChanged(int filterIndex);
    void sigFiltersMapInited(QMap<int, Filter> filtersMap);
    void sigDisableZoom(bool isDisabled);
    void sigUvcChanged(quint32 deviceIndex, FilterParamKey key, UVCParameter uvcParam);
    void sigUvcParamsMapLoaded(quint32 deviceIndex, QMap<FilterParamKey, FilterParam> uvcParamsMap);
    // HID state
    void sigToogleFocusWay(FocusWay focusWay, SquareInfo squareInfo);
    void sigGetReverseSta(ReverseType reverseType, bool checked);
    void sigGetLockSta(FilterParamKey key, bool isChecked);
    void sigToogleMusicMode(MusicMode mode, MusicMode modeForUI);
    // hotkeys and internal requests
    void sigWhiteBoardHotkey();
    void sigDeskModeHotkey();
    void sigSetRotationType(RotationType rotationValue);
    void sigExitWhiteBoard();
    void sigSetLightMode();
    void sigSaveDeviceConfig(quint32 deviceIndex, SceneConfigType type);
    void sigSetSingleButtonHide();

private:
    void initialize();
    void initRemote();
    void initRecord();
    void setAudioModeOptions();
    void onWhiteBoardStatusChanged(bool status);
    void onDeskModeStatusChanged(bool status);
    void onHidReady(const QString& deviceKey);
    void onUpgradeStartOrDone(bool started);
    void onCapabilToView(int index);
    void onOutputModeChange(bool vertical);
    void storeVideoConfigInActiveScene();
    int resolutionIdAt(int position) const;
    quint32 nextOrder() const;
    void applyFilterType(const VnDeviceViewConfig& record);
    bool hasRecordOf(quint32 deviceIndex) const;

    VnAppModels* models_;
    VnDeviceViewServices* services_;
    vn::Clock clock_;

    bool isConnectedPage_ = false;
    bool isExtended_ = false;
    std::atomic<bool> upgradeMode_{false};
    QMap<int, VnDeviceViewSceneConfig> scenesMap_;
    int activeSceneOrder_ = 0;
    QMap<quint32, VnDeviceViewConfig> devicesMap_;
    quint32 controlledDeviceIndex_ = 0;
    std::atomic<quint32> controlledIndexShared_{0};  // controlledDeviceIndex_ for other threads
    QList<quint32> previewedDeviceIndexList_;
    bool isShowOffsetTips_ = false;
    bool isRecording_ = false;
    bool isVirtualCameraOpen_ = false;
    QString recordPath_;
    quint32 recordDeviceIndex_ = 0;
    bool isRecordFollowControlled_ = false;
    QList<VnDevicePositionConfig> positionSliders_;
    QList<OptionConfig> audioModeOptions_;
    VnAudioConfig audioConfig_;
    QMap<int, Filter> filtersMap_;
    QMap<int, QMap<int, Filter>> deviceTypeFiltersMap_;
    int customFilterId_ = 0;
    Filter customFilter_;
    QPointer<Debouncer> reverseDebouncer_;
    QPointer<Debouncer> scenesSaveDebouncer_;
    QPointer<Debouncer> sliderSaveDebouncer_;
    QPointer<Debouncer> activeFilterDebouncer_;
    QPointer<Debouncer> relativePosDebouncer_;
    VnHidConfig defaultHidConfig_;
    std::shared_ptr<UsbHidCtrl> hidContrl_;
    QMutex hidCtrlCacheMutex_;
    QHash<quint32, std::shared_ptr<UsbHidCtrl>> hidCtrlCache_;
    QRecursiveMutex hidSyncMutex_;
    QList<std::pair<int, bool>> hidSyncQueue_;
    QMap<QString, std::pair<quint32, quint32>> pendingHidSetups_;
    QSet<QString> pendingHidLoads_;
    QString deviceViewPath_;
    QString positionSliderPath_;
    QMutex fileMutex_;
    VnVideoConfig videoConfig_;
    QList<OptionConfig> resolutionOptions_;
};
