#pragma once

#include "DeviceControlTypes.h"
#include "VnDeviceSetting.h"
#include "VnDeviceViewRecords.h"
#include "VnInstalled.h"
#include "VnUsbDevice.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class UsbHidCtrl;
class UsbMicCtrl;
class UsbUvcCtrl;

// What the device view needs of the application models, the handheld remote and the
// hotkeys. Their owners install a forwarding object at start-up; until then the default
// answers from the USB devices connected when the general list is first asked for.
class VnAppModels : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The installed object, else the default (made on first use when make-on-first-use
    // is on, owned by the process).
    static VnAppModels* instance();
    // Installs `models` (not owned); nullptr goes back to the default.
    static void install(VnAppModels* models);

    virtual QMap<int, VnDeviceSetting> getDeviceSettingMap() = 0;
    virtual DeviceType getDeviceType(const QString& deviceKey);
    virtual QMap<int, VnDeviceScene> getSceneMap() { return {}; }
    virtual QString getOutputPath() { return {}; }
    virtual int getOutputCapabilIndex() { return 0; }
    virtual int getOutputModeIndex() { return 0; }
    // Minutes of one recording segment.
    virtual int getRecordTime() { return 120; }
    // Orientation per device key outside scene mode (quarter turns 0 to 3, flips); the
    // default keeps them in memory.
    virtual int getRotateValue(const QString& deviceKey) { return rotations_.value(deviceKey, 0); }
    virtual void updateRotateValue(const QString& deviceKey, int value) { rotations_.insert(deviceKey, value); }
    virtual bool getHorizontalFlip(const QString& deviceKey) { return horizontalFlips_.value(deviceKey, false); }
    virtual void updateHorizontalFlip(const QString& deviceKey, bool v) { horizontalFlips_.insert(deviceKey, v); }
    virtual bool getVerticalFlip(const QString& deviceKey) { return verticalFlips_.value(deviceKey, false); }
    virtual void updateVerticalFlip(const QString& deviceKey, bool v) { verticalFlips_.insert(deviceKey, v); }
    virtual void updateMode(bool vertical) { Q_UNUSED(vertical) }
    // Software scale per device key (1.0 by default, kept in memory).
    virtual double getScaleValue(const QString& deviceKey) { return scales_.value(deviceKey, 1.0); }
    virtual void updateScaleValue(const QString& deviceKey, double value) { scales_.insert(deviceKey, value); }
    // Tells the settings page which resolution row is current.
    virtual void resolutionChangedToSetting(int position) { Q_UNUSED(position) }

signals:
    // application models
    void sigUpdateRecordPath(QString path);
    void sigDeviceSettingMapChanged(const QMap<int, VnDeviceSetting>& map);
    void sigSceneDeviceListChanged(int order, const QList<VnDeviceSetting>& list);
    void sigInsertSceneMap(int order, VnDeviceScene scene);
    void sigWidgetSceneRemove(int order);
    void sigUpdateSceneName(int order, QString name);
    void sigUpdateCapabilToView(int index);
    void sigOutputModeChange(bool vertical);
    void sigUpdateScaleValue(double value);
    // handheld remote
    void sigToggleControlledAndPreviewedDevice();
    void sigToggleExtendBaseView();
    void sigSetControlledAndPreviewedDevice(int order);
    void sigToggleRecord(bool isRecording);
    void sigToggleRotateSta(const ViewMutexType& type);
    void sigToggleMuteMonitor();
    void sigUpdateRelativePos(const CloudPlatformDirect& direction, int step);
    void sigSwitchPresetPos(quint32 deviceIndex);
    void sigChangeDeviceMode(const DeviceMode& mode);
    void sigMoveVideo(const CloudPlatformDirect& direction, quint32 deviceIndex);
    // type 0 steps up, 1 down
    void sigAdjustUvc(const FilterParamKey& key, int type, quint8 step);
    void sigToggleUvcIsAuto(const FilterParamKey& key);
    void sigResetRemote(quint32 deviceIndex);
    void sigResetControlTab();
    void sigResetPos();
    void sigResetSoftwareScale();
    // type 0 up, 1 down
    void sigAdjustSoftwareScale(int type, double step);
    void sigToggleReverseSta(const ReverseType& type);
    // keyboard hotkeys
    void sigLarge();
    void sigReduce();
    void sigSwitchDevice(int deviceNumber);
    void sigAi();
    void sigBoard();
    void sigDesk();
    void sigTripodMove(CloudPlatformDirect direct);
    void sigPosition(quint8 index);

private:
    QMap<QString, int> rotations_;
    QMap<QString, bool> horizontalFlips_;
    QMap<QString, bool> verticalFlips_;
    QMap<QString, double> scales_;
};

// The default application models: the general list is made once, on the first call,
// from the USB devices connected then (at most four, orders 1 to 4); no scenes, no signals.
class VnDefaultAppModels final : public VnAppModels {
    Q_OBJECT
public:
    explicit VnDefaultAppModels(std::function<QList<VnUsbDevice>()> usbDevices, QObject* parent = nullptr);
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override;

private:
    std::function<QList<VnUsbDevice>()> usbDevices_;
    bool made_ = false;
    QMap<int, VnDeviceSetting> settings_;
};

// The device view's reach into USB discovery, the HID configuration and the firmware
// upgrade. The default forwards to the process's services.
class VnDeviceViewServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<VnUsbDevice> getVnUsbDevices() = 0;
    virtual bool isHidReady(const QString& deviceKey) = 0;
    virtual void initHidConfig(const QString& deviceKey) = 0;

    // Microphones and their USB devices; look-ups answer 0 found, -1 not found.
    virtual QList<VnMicDevice> getVnMicDevices() { return {}; }
    virtual QList<VnMicDevice> get3rdMicDevices() { return {}; }
    virtual int getDeviceByIndex(quint32, VnUsbDevice&) { return -1; }
    virtual int getMicDeviceByIndex(quint32, VnMicDevice&) { return -1; }
    virtual int getMicDeviceByUsb(const VnUsbDevice&, VnMicDevice&) { return -1; }
    virtual int getUsbDeviceByMic(const VnMicDevice&, VnUsbDevice&) { return -1; }
    virtual std::shared_ptr<UsbMicCtrl> getUsbMicCtrl(const VnMicDevice&) { return nullptr; }
    virtual std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice&) { return nullptr; }
    // The camera's standard controls; called from pool threads as well.
    virtual std::shared_ptr<UsbUvcCtrl> getUsbUvcCtrl(const VnUsbDevice&) { return nullptr; }
    // The same by device index, and the flip of models flipped through the Roll control
    // (a get without UVC control leaves value alone). The defaults use the look-ups above.
    virtual std::shared_ptr<UsbUvcCtrl> getUVCHandle(quint32 deviceIndex);
    virtual void getFlipByUVC(quint32 deviceIndex, long& value);
    virtual void setFlipByUVC(quint32 deviceIndex, long value);

    // The effect stage of a camera's picture: input resolution, output origin, scaled
    // space (zero sizes for a camera without a stage) and its software scale.
    virtual std::pair<int, int> getInputResolution(quint32 deviceIndex);
    virtual std::pair<int, int> getOutputOrigin(quint32 deviceIndex);
    virtual std::pair<int, int> getScaledSpace(quint32 deviceIndex);
    virtual void setOutputOrigin(quint32 deviceIndex, std::pair<int, int> origin);
    virtual void onScalingFactorChanged(double scale, quint32 deviceIndex);

    // What the default answers above forward to; the media controller's owner installs
    // it at start-up.
    struct VideoStages {
        std::function<std::pair<int, int>(quint32)> inputResolution;
        std::function<std::pair<int, int>(quint32)> outputOrigin;
        std::function<std::pair<int, int>(quint32)> scaledSpace;
        std::function<void(quint32, std::pair<int, int>)> setOutputOrigin;
        std::function<void(double, quint32)> scalingFactorChanged;
    };
    static void installVideoStages(VideoStages stages);

    // The process's services: the ones the start-up installed (made on the first call when
    // make-on-first-use is on), connected to the HID configuration once it is installed;
    // null once they were taken down.
    static VnDeviceViewServices* system();
    // Where the start-up installs the ones it owns.
    static vn::Installed<VnDeviceViewServices>& installed();
    // Services over the process's USB manager, HID configuration and firmware upgrade,
    // connected to their signals.
    static std::unique_ptr<VnDeviceViewServices> makeSystem();

signals:
    void sigHidReady(const QString& deviceKey);
    void sigStartOrDone(bool isStart);
    void micAddedSig(quint16 vid, quint16 pid, QString sn, quint32 index, quint32 flag);
    void micRemovedSig(quint16 vid, quint16 pid, QString sn, quint32 index, quint32 flag);
    void micStaChanged(quint32 index, bool muted, float volScalar, float volDb);
};
