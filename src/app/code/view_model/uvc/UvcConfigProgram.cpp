/*
 * Connects the view models' peer interface to the program's singleton services. Requests go down
 * as plain forwards, with the service looked up at each call, and reports come up through
 * signal-to-signal connections made once in the constructor. No state is kept here, so whatever a
 * caller reads back comes straight from the service.
 */
#include "UvcConfigProgram.h"

#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "UsbHelperManage.h"
#include "UvcFilterManage.h"

#include <QDebug>

// The connections use Qt's automatic type: a report emitted on another thread is queued to the
// thread this object lives in, and one from the same thread is delivered at once. Create the
// object on the GUI thread for that reason. The filter and control services are fetched here, so
// they must be available by then.
UvcConfigProgramPeers::UvcConfigProgramPeers()
{
    UvcFilterManage* filters = UvcFilterManage::Instance();
    connect(filters, &UvcFilterManage::sigCurrentFilterChanged, this, &UvcConfigPeers::sigCurrentFilterChanged);
    connect(filters, &UvcFilterManage::sigUvcParamChanged, this, &UvcConfigPeers::sigUvcParamChanged);
    DeviceControlManage* control = DeviceControlManage::Instance();
    connect(control, &DeviceControlManage::sigUvcExtLockStatusLoaded, this, &UvcConfigPeers::sigUvcExtLockStatusLoaded);
    connect(control, &DeviceControlManage::sigUvcExtExposureLockChanged, this,
            &UvcConfigPeers::sigUvcExtExposureLockChanged);
    connect(control, &DeviceControlManage::sigUvcExtWhiteBalanceLockChanged, this,
            &UvcConfigPeers::sigUvcExtWhiteBalanceLockChanged);
    connect(control, &DeviceControlManage::sigUvcExtFocusLockChanged, this, &UvcConfigPeers::sigUvcExtFocusLockChanged);
    connect(control, &DeviceControlManage::sigPowerLineModeChanged, this, &UvcConfigPeers::sigPowerLineModeChanged);
}

void UvcConfigProgramPeers::changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto)
{
    UvcFilterManage::Instance()->changeUvcParam(deviceKey, key, value, isAuto);
}

// A separate step from changeUvcParam: a caller that wants both must make both calls, as
// changeActiveAntiFlicker does.
void UvcConfigProgramPeers::commitSonixParam(const QString& deviceKey, FilterParamKey key)
{
    UvcFilterManage::Instance()->commitSonixParam(deviceKey, key);
}

void UvcConfigProgramPeers::changeCurrentFilter(const QString& deviceKey, FilterKey key)
{
    UvcFilterManage::Instance()->changeCurrentFilter(deviceKey, key);
}

void UvcConfigProgramPeers::applyFilter(const QString& deviceKey, FilterKey key)
{
    UvcFilterManage::Instance()->applyFilter(deviceKey, key);
}

void UvcConfigProgramPeers::sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode)
{
    DeviceControlManage::Instance()->sendSetPowerLineMode(deviceKey, isAutoMode);
}

void UvcConfigProgramPeers::sendSetExposureLock(const QString& deviceKey, bool lock)
{
    DeviceControlManage::Instance()->sendSetExposureLock(deviceKey, lock);
}

void UvcConfigProgramPeers::sendSetWhiteBalanceLock(const QString& deviceKey, bool lock)
{
    DeviceControlManage::Instance()->sendSetWhiteBalanceLock(deviceKey, lock);
}

void UvcConfigProgramPeers::sendSetFocusLock(const QString& deviceKey, bool lock)
{
    DeviceControlManage::Instance()->sendSetFocusLock(deviceKey, lock);
}

// The three states come back through the reference arguments. The caller must look at the result
// first, since UvcConfigVM::loadLocks uses them just when it is true.
bool UvcConfigProgramPeers::getUvcExtLockStatus(const QString& deviceKey, bool& exposureLock, bool& whiteBalanceLock,
                                                bool& focusLock)
{
    return DeviceControlManage::Instance()->getUvcExtLockStatus(deviceKey, exposureLock, whiteBalanceLock, focusLock);
}

void UvcConfigProgramPeers::sendSetImageHdrSwitch(const QString& deviceKey, bool on)
{
    DeviceControlManage::Instance()->sendSetImageHdrSwitch(deviceKey, on);
}

void UvcConfigProgramPeers::sendSetHdmiVideoDir(const QString& deviceKey, quint8 dir)
{
    // The HID service may be absent, in which case Instance() gives null. The request is then
    // dropped with a warning, not kept for later, and the caller gets no result to tell it so.
    if (HidConfigManage* hid = HidConfigManage::Instance())
        hid->sendSetHdmiVideoDir(deviceKey, dir);
    else
        qWarning() << "[UvcConfigVM] HID configuration not installed, HDMI direction dropped";
}

void UvcConfigProgramPeers::sendSetMultiSpectral(const QString& deviceKey, quint8 enable)
{
    if (HidConfigManage* hid = HidConfigManage::Instance())
        hid->sendSetMultiSpectral(deviceKey, enable);
    else
        qWarning() << "[UvcConfigVM] HID configuration not installed, multi-spectral switch dropped";
}

// Derives the type from the USB side, so it need not equal the type stored in the registry's
// device record.
DeviceType UvcConfigProgramPeers::usbDeviceType(const QString& deviceKey)
{
    return UsbHelperManage::Instance()->generateDeviceType(deviceKey);
}
