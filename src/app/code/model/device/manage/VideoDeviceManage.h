#pragma once

#include "RegistryNeighbours.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"
#include "VnHidReport.h"
#include "VnInstalled.h"
#include "VnUsbDevice.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <utility>

class Debouncer;
class UsbDeviceManager;
class UsbHelperManage;

// Registry of every known camera: one record per device key, handed out as copies.
// Records change on the registry's thread; lookups may come from any thread. No lock
// is held while a signal is emitted or a neighbour is called.
class VideoDeviceManage : public QObject {
    Q_OBJECT
public:
    using DevicePair = std::pair<QString, quint32>;

    struct Options {
        // Folder of the saved list; the configuration folder when empty.
        QString configFolder;
        vn::Clock clock;
        // Network link known at construction (tests); otherwise installed later.
        std::shared_ptr<RegistryNetLink> netLink;
        // USB devices; create() uses the USB device manager and connects its signals.
        std::shared_ptr<RegistryUsbSource> usb;
        // The computer's Wi-Fi name, empty when it is on no Wi-Fi; none when unknown.
        std::function<QString()> hostWifiName;
    };

    // The process's registry: the one the start-up installed (made by create() over the
    // process's USB manager on the first call when make-on-first-use is on).
    static VideoDeviceManage* Instance();
    // Where the start-up installs the registry it owns.
    static vn::Installed<VideoDeviceManage>& installed();
    // The process's registry over `usbSource` (the saved list loaded), with the Wi-Fi
    // replies and the device signals of `usb` (may be null) connected; the host's Wi-Fi
    // from NetworkManage::Instance() when asked. Lives on the GUI thread.
    static std::unique_ptr<VideoDeviceManage> create(UsbDeviceManager* usb,
                                                     std::shared_ptr<RegistryUsbSource> usbSource);

    explicit VideoDeviceManage(Options options, QObject* parent = nullptr);
    ~VideoDeviceManage() override;

    // Neighbours; each installed once, on the registry's thread.
    void installHidConfig(std::shared_ptr<RegistryHidConfig> hid) { hid_ = std::move(hid); }
    void installDeviceControl(std::shared_ptr<RegistryDeviceControl> ctrl) { deviceControl_ = std::move(ctrl); }
    // The installer forwards the service's parameter signals to onUvcParamsLoaded/onUvcParamChanged.
    void installUvcFilter(std::shared_ptr<RegistryUvcFilter> uvc) { uvcFilter_ = std::move(uvc); }
    void installNetConfig(std::shared_ptr<RegistryNetConfig> cfg) { netConfig_ = std::move(cfg); }
    void installHidArrival(std::shared_ptr<RegistryHidArrival> hid) { hidArrival_ = std::move(hid); }
    void installHidQueries(std::shared_ptr<RegistryHidQueries> hid) { hidQueries_ = std::move(hid); }
    void installUpgrade(std::shared_ptr<RegistryUpgrade> upgrade) { upgrade_ = std::move(upgrade); }
    // Connects nothing by itself: the installer forwards the link's announcements to
    // onNetDeviceAdded/onNetDeviceRemoved. Starts a scan and replays the known cameras.
    void installNetLink(std::shared_ptr<RegistryNetLink> link);

    // Device key: pid_vid_sn in decimal; an empty sn becomes the real product id when not 0.
    static QString generateUniqueSn(quint16 vid, quint16 pid, QString sn, quint16 realProductId);
    static bool isWirelessDevice(const DeviceType& type);
    static bool isMorrin4KDevice(const DeviceType& type);

    // Records.
    void addVideoDevice(const VideoDeviceInfo& info, bool unused = false);
    bool updateVideoDeviceByKey(const QString& key, const VideoDeviceInfo& info);
    bool removeVideoDeviceByKey(const QString& key);
    void clearAllVideoDevices();

    // Lookups (copies). An empty key stands for the controlled device.
    std::optional<VideoDeviceInfo> findVideoDeviceByKey(const QString& key) const;
    std::optional<VideoDeviceInfo> findVideoDeviceByIndex(quint32 index) const;
    std::optional<VideoDeviceInfo> findVideoDeviceByProductName(const QString& productName) const;
    std::optional<ConnectedType> findConnectedTypeByKey(const QString& key) const;
    QString getDisplayDeviceName(const QString& key) const;
    bool findDeviceIsNetConfiged(const QString& key);
    QList<VideoDeviceInfo> getAllVideoDevices() const;
    QList<VideoDeviceInfo> getAllConfiguredDevices() const;
    QList<VideoDeviceInfo> getInConfigWirelessDevices() const;
    void setDisplayOrder(const QList<QString>& keys);
    QList<VideoDeviceInfo> getAllConfiguredDevicesInDisplayOrder() const;
    int beginScanDeviceResult();
    void sortDevicesByConnectionSta();

    // Saved list.
    QString savedListPath() const { return savedListPath_; }
    VideoDeviceInfo loadDeviceInfo(const QJsonObject& entry);
    void saveWiressDeviceListToJson(const QString& path);
    // Saves a pending change now and returns when it is on disk.
    void flushPendingSave();

    // Controlled and preview devices.
    QString controlledDeviceKey() const;
    quint32 controlledDeviceIndex() const;
    DevicePair controlledDevice() const;
    std::optional<VideoDeviceInfo> findControlledVideoDevice() const;
    void setControlledDevice(const DevicePair& device);
    // The user's pick: kept in the saved list ("controlled" on its entry) and taken again
    // once its camera is connected after the next start.
    void chooseControlledDevice(const DevicePair& device);
    QString chosenControlledDeviceKey() const;
    void setControlledDeviceIndex(quint32 index);
    void refreshControlledVideoDevice();
    void addPreviewDevice(const QString& key, quint32 index);
    bool removePreviewDeviceByKey(const QString& key);
    bool containsPreviewDeviceByKey(const QString& key) const;
    QList<DevicePair> getAllPreviewDevices() const;
    void clearAllPreviewDevices();

    // Field updates.
    void updateDeviceIsSavedByDeviceKey(const QString& deviceKey, bool isSaved);
    void updateDeviceIsSavedByProductName(const QString& productName, bool isSaved);
    void updateDeviceIndexByKey(const QString& deviceKey, quint32 index);
    void updateDeviceIsSameNetAsComputer(const QString& deviceKey, bool isSame);
    void updateDeviceIsUsed(const QString& deviceKey, bool isUsed);
    void updateDeviceIsUvcUsed(const QString& deviceKey, bool isUsed);
    void updateDeviceIsRistUsed(const QString& deviceKey, bool isUsed);
    void updateDeviceMacAddress(const QString& deviceKey, const QString& address);
    void updateDeviceConnWifiInfo(const QString& deviceKey, const std::optional<WirelessNetworkInfo>& wifiInfo);
    void updateDevicePullParam(const QString& deviceKey, const QList<PushPullParam>& list);
    void updateDeviceFirewareConfig(const QString& deviceKey, const std::optional<FirmwareConfig>& config);
    void updateDeviceIsNeedUpdateFirmware(const QString& deviceKey, bool isNeedUpdate);
    // Type 0 the package serial number, 1 the device one; the signal goes out whatever the type.
    void updateDeviceSn(const QString& deviceKey, const QString& sn, const SnType& type);
    void updateDeviceMicInfo(const QString& deviceKey, const std::optional<DeviceMicInfo>& info);
    void updateSupportWbFineTune(const QString& deviceKey, bool support);
    void updateDeviceCtrlConfig(const QString& deviceKey, const std::optional<DeviceCtrlConfig>& config);
    void updateCustomDeviceName(const QString& deviceKey, const QString& name);
    void updateDevicePresetPosList(const QString& deviceKey, const QList<PresetPosConfig>& list);
    void updateDeviceBatteryLevel(const QString& deviceKey, quint8 val);
    void updateDeviceIsCharging(const QString& deviceKey, bool isCharging);
    void updateDeviceIsUsbInserted(const QString& deviceKey, bool isInserted);
    void updateDeviceConnectedType(const QString& deviceKey, const ConnectedType& type, quint32 index, bool unused);
    void updateDeviceConnectedSta(const QString& deviceKey, const ConnectedSta& sta);
    void updateDeviceConnectedStaByProductName(const QString& productName, const ConnectedSta& sta);
    void updateDeviceIndexByProductName(const QString& productName, quint32 index);
    void updateDeviceUvcParams(const QString& deviceKey, const QHash<FilterParamKey, FilterParam>& params);
    // The change is announced by the image-parameter service.
    void updateDeviceCurrentFilter(const QString& deviceKey, const FilterKey& filterKey);
    void updateDeviceFilter(const QString& deviceKey, const QList<Filter>& filters);
    void updateDeviceGradingFilter(const QString& deviceKey, ColorGrading::Filter filter);
    void setReleaseNotesI18n(const QString& deviceKey, const QMap<QString, QString>& notes);
    void updateDeviceSdCardInfo(const QString& deviceKey, const std::optional<SDCardInfo>& info);
    void updateDeviceSdCardRecordInfo(const QString& deviceKey, const std::optional<SDCardRecordInfo>& info);
    void updateSupportRename(const QString& deviceKey, bool support);
    void updateDevicePowerOnPosScreenshotPath(const QString& deviceKey, const QString& path);
    // Grading filter of the controlled device; Origin when there is none.
    ColorGrading::Filter controlledGradingFilter() const;

    // receiveDataSync on a message decoded once; the USB manager routes the Wi-Fi scan and
    // connect replies here (CMD_GET_WIFI_LIST, CMD_SET_CONN_WIFI, exact heads).
    void onHidReport(const VnHidReport& report);

    // Wi-Fi provisioning. The camera's answers come back through receiveDataSync.
    void scanWifiList(const QString& deviceKey);
    // False without a HID channel, for an SSID that is empty or over 32 bytes, a password
    // over 64 bytes, or a send that could not be queued. The third argument and
    // isEncrypted are not sent.
    bool sendSetConnWifi(const QString& deviceKey, const QString ssid, const QString, const QString psk,
                         bool isEncrypted);
    // The refresh asks for the computer's network again (NetworkManage).
    void installHostNetworkRefresh(std::function<void()> refresh) { hostNetworkRefresh_ = std::move(refresh); }
    void updateDeviceIsInConfigWireless(const QString& deviceKey, bool isInConfig);
    void setWirelessConnectionTimedOut(const QString& deviceKey, bool timedOut);
    bool hasWirelessConnectionTimedOut(const QString& deviceKey) const;
    void updateDeviceConfiguringNetInfo(const QString& deviceKey, const ConfiguringNetInfo& info);
    // Changes the device's ConfiguringNetInfo in place under the registry lock, so that no
    // other writer's entry is lost; false when the registry does not hold the key.
    bool modifyDeviceConfiguringNetInfo(const QString& deviceKey, const std::function<void(ConfiguringNetInfo&)>& fn);
    void resetComputerWiFiIsConfigured();
    // type: 4 deadline passed or confirmed by discovery, 5 no network for a rescan, else the caller's code.
    void connectedWithWirelessResult(bool isConnected, const QString& deviceKey, bool apply, quint32 netDeviceIndex,
                                     bool rescanOnFailure, int type);
    void finishWirelessConnectionFailure(const QString& deviceKey, int type);
    void handleWirelessConnectionTimeout(const QString& deviceKey);
    // Cameras that joined Wi-Fi through this program during this run.
    void addWirelessDevice(const VideoDeviceInfo& device);
    void removeWirelessDevice(const QString& deviceKey);
    QList<VideoDeviceInfo> getAllWirelessDevices() const;

    // Network cameras.
    void addOrUpdateNetDevice(const QString& id, quint32 index);
    bool removeNetDevice(const QString& id);
    // Removes the entry only while it holds index; true when one was removed.
    bool removeNetDevice(const QString& id, quint32 index);
    bool containsNetDevice(const QString& id) const;
    quint32 getNetDeviceIndex(const QString& id) const;
    // fallback while the link knows no camera, and for a name the map does not hold.
    quint32 getNetDeviceIndexByProductName(const QString& productName, quint32 fallback);
    // The record's device index; 0 when no record has the key.
    quint32 getNetDeviceIndexByKey(const QString& deviceKey) const;
    // The Wi-Fi-capable model a network camera announces by its model name.
    static std::optional<DeviceType> wirelessTypeOfModel(const QString& model);
    // Cameras discovery found that no record holds, of a Wi-Fi-capable model and with an id.
    QList<RegistryNetCamera> getFoundNetDevices() const;
    bool isFoundNetDeviceAdding(quint32 index) const { return foundNetAdds_.contains(index); }
    // Adds a found camera as a saved Wi-Fi camera once its link is verified: at once when
    // it is, else after the link this call opens. False for a camera it cannot add.
    bool addFoundNetDevice(quint32 index);
    // The Wi-Fi MAC a camera of that record reported over USB: from here only a link to that
    // MAC binds the record, and until then no host with another MAC is linked for it. An
    // all-zero or group MAC is not a station's and is ignored.
    void learnNetCameraMac(const QString& deviceKey, const QString& mac);
    // Whether what the verified camera with that index reports about itself may be written
    // into its record: it is bound to its MAC, or, when no MAC was learnt for it over USB,
    // linked from the address it was saved with.
    bool netCameraSpeaksForRecord(quint32 index);
    // The same for a verified camera linked from `linkAddress` and its record.
    static bool netCameraSpeaksFor(const VideoDeviceInfo& record, const QString& linkAddress);

    // Resolution table and BSSID text.
    QSize getResolutionSize(int resolution) const;
    std::optional<int> findResolutionBySize(int width, int height) const;
    static QString formatBssid(const char* bytes);

    // USB cameras.
    void getUsbDeviceList();
    std::optional<VnUsbDevice> getUsbDeviceByDeviceKey(const QString& key);
    // HID channel of the plugged-in device with the key; empty when none.
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrlByKey(const QString& key);
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrlByDeviceInfo(quint16 vid, quint16 pid, const QString& sn);
    DeviceType generateDeviceType(const QString& key);
    void refreshBaseFieldsFromUsb(VideoDeviceInfo& record);
    bool sureSwitchToUsb(const QString& key);
    void connectedWithUsb(const QString& key);
    static QString excludedModelName(quint16 pid);
    // Stores the preset that the record's parameters match, Custom when none does.
    void initCurrentFilter(const QString& key);

public slots:
    void onUsbDeviceAdded(quint16 vid, quint16 pid, QString sn, quint32 index, QString product, quint16 realProductId);
    void onUsbDeviceRemoved(quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realProductId,
                            bool isSigWirelessRemoved);
    void onExcludedUsbDeviceAdded(quint16 vid, quint16 pid, QString sn);
    void receiveDataSync(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length);
    void onNetDeviceAdded(QString deviceModel, QString deviceId, quint32 index);
    void onNetDeviceRemoved(QString deviceModel, QString deviceId, quint32 index);
    void onNetDeviceStateChanged(QString deviceName, quint32 index, int from, int to);
    void onUvcParamsLoaded(const QString& deviceKey, const QHash<FilterParamKey, FilterParam>& uvcParamsMap);
    void onUvcParamChanged(const QString& deviceKey, const FilterParamKey& filterParamKey,
                           const FilterParam& filterParam);
    // Per-model default presets are not kept here.
    void onAllTypeFiltersLoaded(QMap<DeviceType, QList<Filter>> filters);

private slots:
    void getNetDeviceOnCtrlIndexChange(const std::pair<QString, quint32>& controlledDevice);

signals:
    void deviceAdded(VideoDeviceInfo device);
    void deviceRemoved(QString key);
    void deviceUpdated(QString deviceKey, VideoDeviceInfo newDevice, VideoDeviceInfo oldDevice);
    void sigDeviceIndexUpdated(QString deviceKey, quint32 deviceIndex);
    void sigVideoDevicesSorted(QList<VideoDeviceInfo> onlineDevices, QList<VideoDeviceInfo> offlineDevices);
    void previewDeviceAdded(std::pair<QString, quint32> device);
    void previewDeviceRemoved(QString key);
    void controlledDeviceChanged(std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice);
    void sigDeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType connectedType,
                                      quint32 deviceIndex);
    void sigDeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta connectedSta,
                                       quint32 deviceIndex);
    void sigDeviceIsSavedChanged(QString deviceKey, bool isSaved);
    void sigDeviceIsUsedChanged(QString deviceKey, bool isUsed);
    void sigDeviceIsUsbInsertedChanged(QString deviceKey, bool isInserted);
    void sigDeviceIsSameNetAsComputerChanged(QString deviceKey, bool isSame);
    void sigDeviceIsUvcUsedChanged(QString deviceKey, bool isUsed);
    void sigDeviceIsRistUsedChanged(QString deviceKey, bool isUsed);
    void sigDeviceMacAddressChanged(QString deviceKey, QString address);
    void sigConnWifiChanged(QString deviceKey, std::optional<WirelessNetworkInfo> wifiInfo);
    void sigDevicePullParamChanged(QString deviceKey, QList<PushPullParam> list);
    void sigFirewareConfigChanged(QString deviceKey, std::optional<FirmwareConfig> config);
    void sigFirewareVersionChanged(QString deviceKey, QString newFirewareVer);
    void sigNewestFirewareVerChanged(QString deviceKey, QString newFirewareVer);
    void sigMajorVerChanged(QString deviceKey, QString newMajorVer);
    void sigIsNeedUpdateFirewareChanged(QString deviceKey, bool isNeedUpdate);
    void sigDeviceSnChanged(QString deviceKey, QString sn, SnType type);
    void sigDeviceMicInfoChanged(QString deviceKey, std::optional<DeviceMicInfo> info);
    void sigSdCardInfoChanged(QString deviceKey, std::optional<SDCardInfo> info);
    void sigSdCardRecordInfoChanged(QString deviceKey, std::optional<SDCardRecordInfo> info);
    void sigSupportRenameChanged(QString deviceKey, bool support);
    void sigSupportWbFineTuneChanged(QString deviceKey, bool support);
    void sigDeviceCtrlConfigChanged(QString deviceKey, std::optional<DeviceCtrlConfig> config);
    void sigCustomDeviceNameChanged(QString deviceKey, QString name);
    void sigDevicePresetPosListChanged(QString deviceKey, QList<PresetPosConfig> list);
    void sigDeviceBatteryLevelChanged(QString deviceKey, quint8 val);
    void sigDeviceIsChargingChanged(QString deviceKey, bool isCharging);
    void networkAdded(WirelessNetworkInfo wirelessNetworkInfo);
    void sigUsbDeviceAdded(QString deviceKey, ConnectedSta sta, ConnectedType connectedType, bool isWirelessDev);
    void wirelessDeviceAdded(VideoDeviceInfo device);
    void wirelessDeviceRemoved(QString deviceKey);
    void sigConnectedWifiResult(QString deviceKey, bool isConnected, int type);
    void sigDeviceConfiguringNetInfoChanged(QString deviceKey, ConfiguringNetInfo info);
    void sigDeviceConfiguringNetInfoReseted();
    // The found cameras (getFoundNetDevices) or their adding state changed.
    void sigFoundNetDevicesChanged();
    // The end of addFoundNetDevice: the camera's record exists, or its link failed.
    void sigFoundNetDeviceAddResult(QString deviceName, bool isAdded);

private:
    void initialize();
    // Applies `fn` to the device's ConfiguringNetInfo under the registry lock, a timed-out
    // configuration marked failed; the record stored, or none for an unknown device.
    std::optional<ConfiguringNetInfo> storeConfiguringNetInfo(const QString& deviceKey,
                                                              const std::function<void(ConfiguringNetInfo&)>& fn);
    void loadDeviceListFromJson(const QString& path);
    void onSaveWiressDeviceListToJson(const QString& path);
    void realSetControlledDevice(const DevicePair& device);
    // Announces a change of the found network cameras and looks up the record of deviceId,
    // logging notFound or found.
    std::optional<VideoDeviceInfo> netDeviceRecordAfterChange(const QString& deviceId, const char* notFound,
                                                              const char* found);
    void onDeviceUpdated(const QString& deviceKey, const VideoDeviceInfo& newDevice, const VideoDeviceInfo& oldDevice);
    void onDeviceConnectedStaChanged(const QString& deviceKey, const ConnectedSta& sta,
                                     const ConnectedType& connectedType, quint32 deviceIndex);
    void getNetDeviceList();
    void adoptFoundNetDevice(const RegistryNetCamera& camera, DeviceType type);
    // Hands the link the MAC bindings of the saved network cameras.
    void bindSavedNetCameras();
    // Binds the saved record of the camera just verified at index to its id and MAC, when
    // it has no binding yet: a link to the MAC learnt over USB, or else one from the
    // address the record was saved with.
    void bindVerifiedNetCamera(quint32 index);
    void updateOldDeviceInfo(VideoDeviceInfo& record, quint32 index, std::optional<ConnectedType> type);
    VideoDeviceInfo generateNewDeviceInfo(const QString& key, quint16 pid, quint16 realProductId, const QString& sn,
                                          quint32 index, const QString& productName, std::optional<ConnectedType> type);
    std::optional<ConnectedSta> generateConnStaByProductName(const QString& key, ConnectedType type);
    bool isUpgradeMode();
    // refreshControlledVideoDevice, except in upgrade mode, where the controlled device stays.
    void refreshControlledUnlessUpgrading();
    void refreshHostNetwork();
    void setUpDevice(const QString& key, ConnectedType type, quint32 index);
    void requestSave(const char* reason, const QString& key);
    // Applies fn to the first record with the key under the registry lock; false when none.
    bool modifyByKey(const QString& key, const std::function<void(VideoDeviceInfo&)>& fn);
    // A copy of the first record that matches, read under the registry lock.
    std::optional<VideoDeviceInfo> firstWhere(const std::function<bool(const VideoDeviceInfo&)>& matches) const;

    Options options_;
    QList<VideoDeviceInfo> devices_;
    QList<QString> displayOrder_;
    // Saved entries of models this build does not know, written back unchanged.
    QMap<QString, QJsonObject> unknownEntries_;
    mutable std::mutex registryMutex_;
    // Preset lists by model, given to each record that arrives without one (registry lock).
    QMap<DeviceType, QList<Filter>> typeFilters_;
    std::set<QString> wirelessTimedOutKeys_;
    QList<VideoDeviceInfo> wirelessDevices_;
    mutable std::shared_mutex wirelessDevicesMutex_;
    std::function<void()> hostNetworkRefresh_;
    QList<DevicePair> previewDevices_;
    mutable std::mutex previewMutex_;
    DevicePair controlledDevice_{QString(), 0};
    mutable std::mutex controlledMutex_;
    QPointer<Debouncer> controlledDebouncer_;
    QString pendingControlledKey_;     // the key of a choice waiting in controlledDebouncer_
    QString chosenControlledKey_;      // the user's pick (controlled lock)
    bool chosenAwaitsCamera_ = false;  // the pick read from the saved list is not yet taken
    QString savedListPath_;
    std::mutex saveMutex_;
    QPointer<Debouncer> saveDebouncer_;
    QMap<QString, quint32> netDeviceIndexMap_;
    mutable std::mutex netDeviceIndexMutex_;
    // Found cameras whose link addFoundNetDevice opened, until it is verified or fails (GUI thread).
    QSet<quint32> foundNetAdds_;
    QMap<int, QSize> resolutionTable_;

    std::shared_ptr<RegistryHidConfig> hid_;
    std::shared_ptr<RegistryDeviceControl> deviceControl_;
    std::shared_ptr<RegistryUvcFilter> uvcFilter_;
    std::shared_ptr<RegistryNetLink> netLink_;
    std::shared_ptr<RegistryNetConfig> netConfig_;
    std::shared_ptr<RegistryUpgrade> upgrade_;
    std::shared_ptr<RegistryUsbSource> usb_;
    // Types USB devices over usb_.
    std::unique_ptr<UsbHelperManage> usbHelper_;
    std::shared_ptr<RegistryHidArrival> hidArrival_;
    std::shared_ptr<RegistryHidQueries> hidQueries_;
};
