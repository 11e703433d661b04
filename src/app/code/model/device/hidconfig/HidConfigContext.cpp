#include "HidConfigContext.h"

#include "AppConfig.h"
#include "HidConfigManage.h"

VideoDeviceManage* HidConfigContext::registry() const
{
    return hid_.registry();
}

DeviceControlManage* HidConfigContext::control() const
{
    return hid_.control();
}

VnDeviceUpgradeManager* HidConfigContext::upgrade() const
{
    return hid_.upgrade();
}

DeviceType HidConfigContext::deviceTypeOf(const QString& deviceKey) const
{
    return hid_.deviceTypeOf(deviceKey);
}

void HidConfigContext::refreshUvcArgs(const QString& deviceKey, const QByteArray& report, size_t length) const
{
    if (hid_.options_.refreshUvcArgs)
        hid_.options_.refreshUvcArgs(deviceKey, report, length);
}

vn::Clock HidConfigContext::clock() const
{
    return hid_.options_.clock;
}

void HidConfigContext::after(int ms, std::function<void()> fn) const
{
    hid_.after(ms, std::move(fn));
}

bool HidConfigContext::takeUpgradeHandle(const QString& deviceKey, bool force) const
{
    return hid_.options_.takeUpgradeHandle && hid_.options_.takeUpgradeHandle(deviceKey, force);
}

QList<VnUsbDevice> HidConfigContext::usbDevices() const
{
    return hid_.options_.usbDevices ? hid_.options_.usbDevices() : QList<VnUsbDevice>();
}

bool HidConfigContext::isUpgradingDevice(const QString& deviceKey) const
{
    return hid_.options_.isUpgradingDevice && hid_.options_.isUpgradingDevice(deviceKey);
}

bool HidConfigContext::isUpdateRoot() const
{
    return hid_.options_.isUpdateRoot ? hid_.options_.isUpdateRoot() : AppConfig::Instance()->isUpdateAlways();
}

qint64 HidConfigContext::wallNowMs() const
{
    return hid_.options_.wallClock.nowMs();
}

std::shared_ptr<UsbUvcCtrl> HidConfigContext::uvcCtrl(quint32 index) const
{
    return hid_.options_.uvcCtrl ? hid_.options_.uvcCtrl(index) : nullptr;
}

bool HidConfigContext::loadSingleUvcParam(const QString& deviceKey, quint32 index, FilterParamKey key) const
{
    if (!hid_.options_.loadSingleUvcParam)
        return false;
    hid_.options_.loadSingleUvcParam(deviceKey, index, key);
    return true;
}

void HidConfigContext::updateMotorPosOfPresetPos(const QString& deviceKey, const QString& presetPosKey, MotorType type,
                                                 float value) const
{
    if (hid_.options_.updateMotorPosOfPresetPos)
        hid_.options_.updateMotorPosOfPresetPos(deviceKey, presetPosKey, type, value);
}

qint64 HidConfigContext::parseEntryUs() const
{
    return hid_.replies_.parseEntryUs();
}

qint64 HidConfigContext::monotonicUs()
{
    return HidConfigReplies::monotonicUs();
}
