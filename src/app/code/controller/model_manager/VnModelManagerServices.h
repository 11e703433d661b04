#pragma once

#include "DeviceType.h"
#include "VnUsbDevice.h"

#include <QList>
#include <QString>

class VnDeviceLocalInfo;
class VnModelManager;

// What the model manager reaches outside itself: the storage folders, the USB device
// manager, the firmware-upgrade manager, the model tables and the developer flags.
class VnModelManagerServices {
public:
    virtual ~VnModelManagerServices() = default;

    virtual QString configPath() = 0;  // ends with "/"
    virtual QString moviePath() = 0;

    virtual QList<VnUsbDevice> usbDevices() = 0;
    virtual QList<VnRemoteDevice> remoteDevices() = 0;
    virtual void removeRemoteByIndex(quint32 index) = 0;

    virtual bool isSupportUpgradeDevice(DeviceType type) = 0;
    virtual bool isNeedUpgrade(DeviceType type, const VnDeviceLocalInfo& info) = 0;
    virtual void setEnvAlpha() = 0;
    virtual bool isOldHidProtocol(DeviceType type) = 0;

    virtual bool releaseMode() = 0;
    virtual bool isUpdateRoot() = 0;
    virtual bool guideFlag() = 0;
    virtual int languageType() = 0;
    virtual int ffmpegLogLevel() = 0;
    virtual void setLastLanguageType(int value) = 0;
    virtual void setFirstUse(bool value) = 0;

    // Connects the USB device manager's and the upgrade manager's notices to `manager`.
    virtual void connectNotices(VnModelManager* manager) = 0;
};
