#pragma once

#include "VnDeviceSetting.h"
#include "VnUsbDevice.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// What the device view needs of the application models, the handheld remote and the
// hotkeys. Their owners install a forwarding object at start-up; until then the default
// answers from the USB devices connected when the general list is first asked for.
class VnAppModels : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The installed object, else the default (owned by the process).
    static VnAppModels* instance();
    // Installs `models` (not owned); nullptr goes back to the default.
    static void install(VnAppModels* models);

    virtual QMap<int, VnDeviceSetting> getDeviceSettingMap() = 0;
    virtual DeviceType getDeviceType(const QString& deviceKey);
    virtual QMap<int, VnDeviceScene> getSceneMap() { return {}; }
    virtual QString getOutputPath() { return {}; }
    virtual int getOutputCapabilIndex() { return 0; }
    virtual int getOutputModeIndex() { return 0; }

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

    // The process's services, connected to their signals on first use.
    static VnDeviceViewServices* system();

signals:
    void sigHidReady(const QString& deviceKey);
    void sigStartOrDone(bool isStart);
};
