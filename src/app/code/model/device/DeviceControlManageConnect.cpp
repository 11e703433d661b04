// A connected camera's set-up through the configuration services, the station-network
// query by connection, and the factory-reset result.

#include "DeviceControlManage.h"
#include "RegistryNeighbours.h"
#include "ServiceForwardCore.h"
#include "VideoDeviceManage.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <array>

namespace {

// The registry's calls into device control.
class DeviceControlNeighbour final : public RegistryDeviceControl,
                                     private vn::device::ServiceForward<DeviceControlManage> {
public:
    explicit DeviceControlNeighbour(DeviceControlManage* control) : ServiceForward(control) {}

    void initDeviceCtrlConfig(const QString& deviceKey, ConnectedType type, quint32 index) override
    {
        call(&DeviceControlManage::initDeviceCtrlConfig, deviceKey, type, index);
    }
    void sendGetStaNetInfo(const QString& deviceKey, ConnectedType type) override
    {
        call(&DeviceControlManage::sendGetStaNetInfo, deviceKey, type);
    }
};

// Models whose view shows the reset result prompt.
constexpr std::array<quint16, 19> kResetPromptProducts{0x00E6, 0x00E8, 0x00E9, 0x00EB, 0x00ED, 0x00EF, 0x00F3,
                                                       0x00FC, 0x0110, 0x0116, 0x0125, 0x0126, 0x0128, 0x012C,
                                                       0x012D, 0x0136, 0x0137, 0x013A, 0x013C};

}  // namespace

// The shared pointer owns only the adapter, which is built around a plain pointer to this object;
// holding it does not keep the device control alive. Each call makes a new adapter.
std::shared_ptr<RegistryDeviceControl> DeviceControlManage::registryNeighbour()
{
    return std::make_shared<DeviceControlNeighbour>(this);
}

// The key is taken by value, so it stays intact through all the USB steps even if a callback
// changes the string the caller passed.
void DeviceControlManage::initDeviceCtrlConfig(QString deviceKey, const ConnectedType& type, quint32 deviceIndex)
{
    // The network set-up is addressed by index alone, and Wi-Fi ends here: the microphone and lock
    // steps below are for USB.
    if (type == WIFI_CONNECTED) {
        if (netService_.initNetConfigByIndex)
            netService_.initNetConfigByIndex(deviceIndex);
        return;
    }
    if (type != USB_CONNECTED)
        return;
    // A callback that is not installed skips its own step only; the following ones still run.
    if (hidService_.initHidConfig)
        hidService_.initHidConfig(deviceKey);
    if (uacInit_)
        uacInit_(deviceKey, deviceIndex);
    initUvcExtLockConfig(deviceKey, deviceIndex);
}

void DeviceControlManage::sendGetStaNetInfo(const QString& deviceKey, const ConnectedType& type)
{
    // With USB and no HID callback the second test fails too, so a query never crosses to the
    // other transport.
    if (type == USB_CONNECTED && hidService_.sendGetStaNetInfo)
        hidService_.sendGetStaNetInfo(deviceKey);
    else if (type == WIFI_CONNECTED && netService_.sendGetStaNetInfo)
        netService_.sendGetStaNetInfo(deviceKey);
}

void DeviceControlManage::setResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart)
{
    // Cleared before the services are told, so a name they read back is not wiped afterwards. A
    // failed reset keeps the name.
    if (isSuccess)
        registry()->updateCustomDeviceName(deviceKey, QString());
    // Both services hear of every result, failures included, whatever the connection.
    if (hidService_.onResetFactoryResult)
        hidService_.onResetFactoryResult(deviceKey, isSuccess, isRestart);
    if (netService_.onResetFactoryResult)
        netService_.onResetFactoryResult(deviceKey, isSuccess, isRestart);
    emit sigResetFactoryResult(deviceKey, isSuccess, isRestart);
    // Looked up after the services and the signal have run; a device the registry does not hold by
    // then gets no prompt.
    const std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    // For example, 0x00E8 is listed and prompts, while 0x00E7 is not and only logs.
    if (device && std::find(kResetPromptProducts.begin(), kResetPromptProducts.end(), device->productId()) !=
                      kResetPromptProducts.end()) {
        emit sigShowResetFactoryResult(isSuccess, isRestart);
        return;
    }
    qInfo().noquote()
        << "[DeviceControlManage] suppress reset factory result prompt for unsupported product id, device:"
        << deviceKey;
}
