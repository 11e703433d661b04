#pragma once

#include "DeviceType.h"
#include "FilterModel.h"

#include <QObject>
#include <QString>

// What the image-parameter, HDMI and detail-enhancement view models call in the device
// layer, and the device layer's reports they follow. An empty key stands for the
// controlled device. Lives on the GUI thread; reports from other threads arrive queued.
class UvcConfigPeers : public QObject {
    Q_OBJECT
public:
    // Image parameters and filter presets.
    virtual void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto) = 0;
    virtual void commitSonixParam(const QString& deviceKey, FilterParamKey key) = 0;
    virtual void changeCurrentFilter(const QString& deviceKey, FilterKey key) = 0;
    virtual void applyFilter(const QString& deviceKey, FilterKey key) = 0;

    // Device controls.
    virtual void sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode) = 0;
    virtual void sendSetExposureLock(const QString& deviceKey, bool lock) = 0;
    virtual void sendSetWhiteBalanceLock(const QString& deviceKey, bool lock) = 0;
    virtual void sendSetFocusLock(const QString& deviceKey, bool lock) = 0;
    virtual bool getUvcExtLockStatus(const QString& deviceKey, bool& exposureLock, bool& whiteBalanceLock,
                                     bool& focusLock) = 0;
    virtual void sendSetImageHdrSwitch(const QString& deviceKey, bool on) = 0;

    // HID channel of a USB camera.
    virtual void sendSetHdmiVideoDir(const QString& deviceKey, quint8 dir) = 0;
    virtual void sendSetMultiSpectral(const QString& deviceKey, quint8 enable) = 0;

    // Model type from the camera's USB connection; 0xFFFF when it has none.
    virtual DeviceType usbDeviceType(const QString& deviceKey) = 0;

signals:
    void sigCurrentFilterChanged(QString deviceKey, FilterKey currentFilter);
    void sigUvcParamChanged(QString deviceKey, FilterParamKey filterParamKey, FilterParam filterParam);
    void sigUvcExtLockStatusLoaded(QString deviceKey, bool exposureLock, bool whiteBalanceLock, bool focusLock);
    void sigUvcExtExposureLockChanged(QString deviceKey, bool locked);
    void sigUvcExtWhiteBalanceLockChanged(QString deviceKey, bool locked);
    void sigUvcExtFocusLockChanged(QString deviceKey, bool locked);
    void sigPowerLineModeChanged(QString deviceKey, bool isAutoMode);
};
