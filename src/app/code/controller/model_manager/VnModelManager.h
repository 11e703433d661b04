#pragma once

#include "DeviceType.h"
#include "VnDeviceSetting.h"
#include "VnDeviceViewRecords.h"
#include "VnInstalled.h"
#include "VnItemListModel.h"
#include "VnUsbDevice.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class VnModelManagerServices;
enum class RetType : quint8;

// Which devices are shown in which scene, with which view and output settings; the
// settings file, the four scene files, the device list made at construction and the
// remote receivers. GUI thread only.
class VnModelManager : public QObject {
    Q_OBJECT
public:
    // The process's manager: the one the start-up installed (built over the program's
    // services on the first call when make-on-first-use is on); null once it was taken down.
    static VnModelManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<VnModelManager>& installed();
    // A manager over the program's services.
    static std::unique_ptr<VnModelManager> makeForProgram();
    // Builds a manager over `services` (tests; Instance uses the program's).
    explicit VnModelManager(std::shared_ptr<VnModelManagerServices> services);
    ~VnModelManager() override;

    // Hooks installed at start-up: the device view's scene mode and the hotkey manager.
    void setSceneModeSource(std::function<bool()> isSceneMode);
    void setHotkeyInitializer(std::function<void()> init);

    void release() {}
    void initialize();

    // The values the AV converter reads at each recording or stream start; safe from any thread.
    struct OutputSettings {
        int capabil = 3;
        int rate = 0;
        int channel = 0;
        int form = 0;
        QString path;
        int segment = 3;
    };
    OutputSettings outputSettings() const;

    // read access
    QString outputPath() const { return outputPath_; }
    int outputModeIndex() const { return outputModeIndex_; }
    int outputCapabilIndex() const { return outputCapabilIndex_; }
    int outputRateIndex() const { return outputRateIndex_; }
    int outputChannelIndex() const { return outputChannelIndex_; }
    int outputFormIndex() const { return outputFormIndex_; }
    int recordSegmentIndex() const { return recordSegmentIndex_; }
    QString agreeFlag() const { return agreeFlag_; }
    QString settingFilePath() const { return settingFilePath_; }
    QMap<int, VnDeviceScene> scenesMap() const { return scenesMap_; }
    QMap<int, VnDeviceSetting> getDeviceSettingMap() const { return deviceSettingMap_; }
    QList<VnDeviceSetting> deviceSettingList() const { return deviceSettingList_; }
    QList<QPair<quint32, VnDeviceSetting>> remoteDevices() const { return remoteDevices_; }
    VnItemListModel* itemListModel() const { return itemListModel_; }
    int getRecordTime() const { return recordTime_; }
    int sceneIndex() const { return sceneIndex_; }

    // view values of one device
    void updateHorizontalFlip(QString deviceKey, bool flag);
    void updateVerticalFlip(QString deviceKey, bool flag);
    void updateRotateValue(QString deviceKey, RotationType value);
    void updateScaleValue(QString deviceKey, double value);
    bool getHorizontalFlip(QString deviceKey) const;
    bool getVerticalFlip(QString deviceKey) const;
    RotationType getRotateValue(QString deviceKey) const;
    double getScaleValue(QString deviceKey) const;
    // Image parameters the user set, kept beside the view values (value, automatic flag).
    void updateUvcParam(QString deviceKey, FilterParamKey key, qint64 value, bool isAuto);
    QMap<FilterParamKey, FilterParam> getUvcParamsMap(QString deviceKey) const;
    QStringList viewDeviceKeys() const { return devicesMap_.keys(); }

    // output settings
    void resolutionChangedToSetting(int index);
    void updateCapabil(int index);
    void updateMode(int mode);
    void updateChannel(int index);
    void updateRate(int index);
    void updateForm(int index);
    void updatePath(QString path);
    void updateRecordTime(int index, int minutes);

    // scenes
    void addScene(int order, const QString& name);
    void deleteScene(const int& order);
    void updateSceneName(const int& order, const QString& name);
    void deleteSceneDevice(const int& order, const QString& deviceKey);
    void addSceneDevice(const int& btnIndex, const QString& deviceKey);
    void addDeviceByChooseView(int row, int btnIndex);
    void updateSceneDeviceOrder(const int& order, const QStringList& deviceKeys);
    void updateDeviceSettingOrder(const QStringList& deviceKeys);
    void updateSceneLockStatus(int order, int button, bool flag);
    void updateSceneIndex(int index);
    bool checkSceneNameExists(int order, QString name) const;
    bool checkSceneDeviceExists(QString deviceKey) const;
    bool checkAddViewShow() const;
    bool checkDeviceOnline(QString deviceKey);
    void saveDataToFile();
    QJsonObject mapToJson(int n) const;
    void jsonToMap(int n);

    // developer flags
    bool checkAppIsReleaseMode();
    bool checkAppIsUpdateAlways();
    bool isAllowUpdateAlways();
    bool checkGuideFlag();
    int checkLastLanguageType();
    int checkFFmpegLogLevel();
    void saveLanguageType(int value);
    void changeGuideFlag(bool value);
    void initLocalConfig();
    void readDataFromFile();

    // devices, types, versions, receivers
    void getDeviceList();
    void generateDeviceSettingItem(const VnUsbDevice& device, int position, VnDeviceSetting& setting);
    void generateRemoteDeviceSettingItem(VnRemoteDevice& device, int order, VnDeviceSetting& setting);
    static QString generateUniqueSn(quint16 vid, quint16 pid, QString sn);
    static DeviceType getDeviceType(QString deviceKey);
    void updateDeviceStatus();
    QString getDeviceName(DeviceType type) const;
    QString getErrorVersion(DeviceType type) const;
    static DeviceType getDeviceTypeByRealPid(quint64 realPid);
    DeviceType getDeviceTypeForChooseDevice(QString deviceKey) const;
    DeviceType storedDeviceType(const VnDeviceSetting& setting) const;
    bool checkDeviceVersion() const;
    std::optional<VnDeviceSetting> findDeviceByUniqueSn(const QString& deviceKey) const;
    quint8 getRemoteDeviceNum() const;
    void clearRemoteDevices();
    void toGetRemoteHidData(const VnRemoteDevice&) {}
    void updateVersion(QString version, QString sn, quint16 pid, quint16 vid);
    void updateVersion(int module, quint16 version, QString sn, quint16 pid, quint16 vid);
    void updateShowSn(quint16 pid, quint16 vid, QString sn, QString showSn);
    void updateVersionForHidTimeout(quint16 pid, quint16 vid, QString sn, int module);
    // A reply of a device's HID channel (serial number or module version), handed to
    // getVersionByHid. GUI thread.
    void hidCallback(RetType ret, const quint8* data, quint8 length, QString sn, quint16 pid, quint16 vid);
    QString getAllVersionStr(const VnDeviceSetting& setting, DeviceType type) const;
    void setDeviceVersion(const int& module, const QString& deviceKey, const QString& text, VnDeviceSetting& setting);

public slots:
    void onWhiteBoardScanComplete(int devIndex, bool isSucceed);
    void checkUpgradeByJson();
    void onRemoteAdded(quint16 vid, quint16 pid, QString sn, quint32 index);
    void onRemoteRemoved(quint16 vid, quint16 pid, QString sn, quint32 index);
    // USB arrivals and departures (UsbDeviceManager::deviceListChanged): the device list
    // follows the connected devices and the first four reach the map through
    // updateDeviceSettingOrder.
    void checkDevicesConnect();

signals:
    void sigWhiteBoardScanComplete(uint deviceIndex, bool isSucceed);
    void sigManualWhiteBoardChecked(QVariant pointData);
    void sigDeviceSettingMapChanged(QMap<int, VnDeviceSetting> deviceSettingMap);
    void sigDeviceSettingListChanged(QString sn, bool isAppend, quint16 pid, qint64 vid, QString showSN,
                                     QString product, quint16 realPid);
    void sigDeviceOffline(QString sn);
    void sigWidgetSceneRemove(int order);
    void sigInsertSceneMap(int order, VnDeviceScene scene);
    void sigUpdateSceneName(int order, QString sceneName);
    void sigUpdateVersion(QString sn, QString version, bool needUpgrade);
    void sigSceneDeviceAddedForUpdateView(int sceneIndex, int btnIndex, QString sn, QString product, bool isOnline,
                                          QString showSn);
    void sigSceneDeviceListChanged(int sceneOrder, QList<VnDeviceSetting> deviceList);
    void sigSaveDataToFile();
    void sigUpdateStatus(QString sn, bool isOnline);
    void sigUpdateCapabilToView(int index);
    void sigUpdateCapabilToSetting(int index);
    void sigOutputModeChange(bool isVertical);
    void sigUpdateShowSn(QString sn, QString showSn);
    void sigUpdateSceneButton(int size);
    void sigRefreshItemView();
    void sigUpdateRecordPath(QString path);
    void sigRecordTimeChanged(int minute);
    void sigAgreeFlag();
    void sigAlphaUpgrade();
    void sigUpdateHorizontalFlip(bool flag);
    void sigUpdateVerticalFlip(bool flag);
    void sigUpdateRotateValue(int value);
    void sigUpdateScaleValue(double value);
    void sigRemoteDeviceAdded(QString uniqueID, QString version, QString showSn, QString product, DeviceType type);
    void sigRemoteDeviceRemoved(QString uniqueID, DeviceType type);
    void sigRemoteDevicesChanged(int remoteDeviceListsize);

private slots:
    // Stores the serial number or version a HID reply carries; other replies are ignored.
    void getVersionByHid(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length);

private:
    // Calls fn on each device setting of the scenes, then of the setting map.
    void forEachSceneAndMapSetting(const std::function<void(VnDeviceSetting&)>& fn);
    void loadSettingData();
    void saveOutputSettingToFile(QString key, const QVariant& value);
    // Sets an output member under outputMutex_.
    template <class T> void setOutput(T& field, const T& value);
    // Sets an output index and writes it to the settings file as `key`.
    void storeOutputIndex(int& field, int index, const QString& key);
    bool isSceneMode() const { return sceneMode_ && sceneMode_(); }
    VnDeviceViewConfig& viewConfigFor(const QString& deviceKey);
    void storeViewValue();
    // Applies `change` to the device's view settings and stores them; nothing in scene mode.
    template <class Change> void changeView(const QString& deviceKey, Change change);
    // The device's view setting that `read` gives; `fallback` for a device without settings.
    template <class T, class Read> T viewValue(const QString& deviceKey, Read read, T fallback) const;
    QString scenePath(int n) const;

    std::shared_ptr<VnModelManagerServices> services_;
    mutable std::mutex outputMutex_;  // guards the output members written after construction
    std::function<bool()> sceneMode_;
    std::function<void()> hotkeyInit_;
    QString configFolder_;

    QMap<int, VnDeviceSetting> deviceSettingMap_;
    QList<VnDeviceSetting> deviceSettingList_;
    QMap<int, VnDeviceScene> scenesMap_;
    QPointer<VnItemListModel> itemListModel_;
    int sceneIndex_ = 1;
    int outputCapabilIndex_ = 3;
    int outputModeIndex_ = 0;
    int outputChannelIndex_ = 0;
    int outputRateIndex_ = 0;
    int outputFormIndex_ = 0;
    int recordSegmentIndex_ = 3;
    QString outputPath_;
    QString settingFilePath_;
    bool needUpgrade_ = false;
    QString agreeFlag_ = QStringLiteral("notAgree");
    QStringList errorVersions_{QStringLiteral("0.0.0"), QStringLiteral("255.255.255")};
    double defaultScale_ = 1.0;
    int recordTime_ = 120;
    quint64 noRealProductId_ = 0;
    QList<QPair<quint32, VnDeviceSetting>> remoteDevices_;
    QString quentaName_ = QStringLiteral("Quenta");
    QString morrinName_ = QStringLiteral("Morrin4K");
    QString dravikName_ = QStringLiteral("VANTREL DRAVIK");
    QString kessaName_ = QStringLiteral("VANTREL Kessa");
    QString kessaPlusName_ = QStringLiteral("VANTREL Kessa+");
    QString remoteName_ = QStringLiteral("REMOTE");
    QString orvelName_ = QStringLiteral("Orvel");
    QString errorVersionDual_ = QStringLiteral("0.0.0/0.0.0");
    QString errorVersionTriple_ = QStringLiteral("0.0.0/0.0.0/0.0.0");
    QString unreadVersionMark_ = QStringLiteral("255");
    QMap<QString, VnDeviceViewConfig> devicesMap_;
};
