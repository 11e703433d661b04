// Exposure, white-balance and focus locks and the power-line frequency held in the
// vendor extension unit, for models with the lock capability.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "VideoDeviceManage.h"

#include <QDebug>

namespace {

// Tests a single capability bit, so a mask of 0, meaning no capabilities are known, counts as no
// lock support.
bool hasLockCapability(quint64 caps)
{
    return (caps & CAP_UVC_EXT_LOCK) != 0;
}

}  // namespace

// Gate for the methods of this unit: the device comes back only when its key is known and its
// model has the lock capability. A non-null warnOperation names the caller in the warning about a
// missing capability; null keeps that case quiet, which suits reads and start-up. An unknown key
// gives an empty result without a warning from here.
std::optional<VideoDeviceInfo> DeviceControlManage::lockDevice(const QString& deviceKey,
                                                               const char* warnOperation) const
{
    auto device = findDevice(deviceKey);
    if (!device)
        return std::nullopt;
    // The mask comes from capabilitiesOf, so an installed capabilityLookup_ decides here too.
    if (!hasLockCapability(capabilitiesOf(device->deviceType()))) {
        if (warnOperation)
            qWarning().noquote() << QStringLiteral("DeviceControlManage::%1 device does not support UVC_EXT_LOCK:")
                                        .arg(QLatin1String(warnOperation))
                                 << deviceKey;
        return std::nullopt;
    }
    return device;
}

// Reads the extension-unit state once for a camera and hands out each value on its own: locks and
// frequency by signal, serials and version into the registry. The reads do not depend on one
// another, so one that fails leaves out just its own signal or update. The index used is the
// deviceIndex argument, not the one in the device record.
void DeviceControlManage::initUvcExtLockConfig(const QString& deviceKey, quint32 deviceIndex)
{
    if (!lockDevice(deviceKey, nullptr) || !uvcExt_)
        return;
    qInfo().noquote() << "DeviceControlManage::initUvcExtLockConfig for device:" << deviceKey
                      << ", index:" << deviceIndex;
    if (!uvcExt_->isSonixCtrlAvailable(deviceIndex)) {
        qWarning().noquote() << "DeviceControlManage::initUvcExtLockConfig SonixCameraCtrl 不可用，跳过 UVC "
                                "扩展配置读取, device:"
                             << deviceKey << ", index:" << deviceIndex;
        return;
    }
    // These initial values are placeholders for the getter's references; they are announced only
    // after the getter has returned true.
    bool exposure = false;
    bool whiteBalance = false;
    bool focus = false;
    if (uvcExt_->getAllLockStatus(deviceIndex, exposure, whiteBalance, focus))
        emit sigUvcExtLockStatusLoaded(deviceKey, exposure, whiteBalance, focus);
    bool is60Hz = false;
    if (uvcExt_->getPowerLineFrequency(deviceIndex, is60Hz))
        emit sigUvcExtPowerLineFreqLoaded(deviceKey, is60Hz);
    QString sn;
    if (uvcExt_->getDeviceSn(deviceIndex, sn)) {
        qInfo().noquote() << "DeviceControlManage::initUvcExtLockConfig got packageSn:" << sn;
        registry()->updateDeviceSn(deviceKey, sn, SnType::Package);
    }
    QString pcba;
    if (uvcExt_->getPcbaCode(deviceIndex, pcba)) {
        qInfo().noquote() << "DeviceControlManage::initUvcExtLockConfig got pcba:" << pcba;
        registry()->updateDeviceSn(deviceKey, pcba, SnType::Device);
    }
    QString version;
    if (uvcExt_->getDeviceVersion(deviceIndex, version)) {
        qInfo().noquote() << "DeviceControlManage::initUvcExtLockConfig got version:" << version;
        // Goes through the updater rather than straight to the registry, because that one changes
        // the major version inside the stored firmware record and keeps the rest of it.
        setDeviceMajorVerConfig(deviceKey, version);
    }
}

// Common path of the four setters below. One member pointer picks the service call and the other
// the signal, so both must belong to the same setting. The signal follows a successful write only,
// so after a failure listeners keep the value they had.
void DeviceControlManage::setUvcExtValue(const QString& deviceKey, bool value, const char* operation,
                                         bool (DeviceControlUvcExt::*set)(quint32, bool),
                                         void (DeviceControlManage::*signal)(const QString&, bool))
{
    const auto device = lockDevice(deviceKey, operation);
    if (!device || !uvcExt_)
        return;
    if (((*uvcExt_).*set)(device->deviceIndex(), value))
        emit(this->*signal)(deviceKey, value);
}

void DeviceControlManage::sendSetExposureLock(const QString& deviceKey, bool lock)
{
    setUvcExtValue(deviceKey, lock, "sendSetExposureLock", &DeviceControlUvcExt::setExposureLock,
                   &DeviceControlManage::sigUvcExtExposureLockChanged);
}

void DeviceControlManage::sendSetWhiteBalanceLock(const QString& deviceKey, bool lock)
{
    setUvcExtValue(deviceKey, lock, "sendSetWhiteBalanceLock", &DeviceControlUvcExt::setWhiteBalanceLock,
                   &DeviceControlManage::sigUvcExtWhiteBalanceLockChanged);
}

void DeviceControlManage::sendSetFocusLock(const QString& deviceKey, bool lock)
{
    setUvcExtValue(deviceKey, lock, "sendSetFocusLock", &DeviceControlUvcExt::setFocusLock,
                   &DeviceControlManage::sigUvcExtFocusLockChanged);
}

void DeviceControlManage::sendSetPowerLineFrequency(const QString& deviceKey, bool is60Hz)
{
    setUvcExtValue(deviceKey, is60Hz, "sendSetPowerLineFrequency", &DeviceControlUvcExt::setPowerLineFrequency,
                   &DeviceControlManage::sigUvcExtPowerLineFreqChanged);
}

// The three references are left as the caller set them when the gate fails, so they carry a
// meaning only after a true result.
bool DeviceControlManage::getUvcExtLockStatus(const QString& deviceKey, bool& exposureLock, bool& whiteBalanceLock,
                                              bool& focusLock)
{
    const auto device = lockDevice(deviceKey, nullptr);
    if (!device || !uvcExt_)
        return false;
    return uvcExt_->getAllLockStatus(device->deviceIndex(), exposureLock, whiteBalanceLock, focusLock);
}

bool DeviceControlManage::getUvcExtPowerLineFrequency(const QString& deviceKey, bool& is60Hz)
{
    const auto device = lockDevice(deviceKey, nullptr);
    if (!device || !uvcExt_)
        return false;
    return uvcExt_->getPowerLineFrequency(device->deviceIndex(), is60Hz);
}
