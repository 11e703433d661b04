#pragma once

#include "DeviceType.h"
#include "VideoDeviceInfo.h"
#include "VnUsbDevice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// What the registry calls on the services around it. Each is installed once the
// service exists; until then the registry skips its calls and its queries answer
// "absent".

// HID configuration of USB cameras. Once installed it answers the USB record of a
// device key in place of the registry's own walk of the USB list.
class RegistryHidConfig {
public:
    virtual ~RegistryHidConfig() = default;
    virtual void getFirmwareConfigFromServers(DeviceType type, bool flag) = 0;
    virtual std::optional<VnUsbDevice> getUsbDeviceByDeviceKey(const QString& deviceKey) = 0;
};

// HID queries of the function usage and the camera's networks.
class RegistryHidQueries {
public:
    virtual ~RegistryHidQueries() = default;
    virtual void sendGetStaNetInfo(const QString& deviceKey) = 0;
    virtual void sendGetDeviceFuncUsageSta(const QString& deviceKey) = 0;
    virtual void sendGetSsidHistory(const QString& deviceKey, const QString& hostWifiName) = 0;
};

// Device control: sets a connected camera up.
class RegistryDeviceControl {
public:
    virtual ~RegistryDeviceControl() = default;
    virtual void initDeviceCtrlConfig(const QString& deviceKey, ConnectedType type, quint32 index) = 0;
    // Asks the camera, over the given connection, for the network it is on.
    virtual void sendGetStaNetInfo(const QString& deviceKey, ConnectedType type) = 0;
};

// Image-parameter service.
class RegistryUvcFilter {
public:
    virtual ~RegistryUvcFilter() = default;
    virtual void loadUvcParamsByUsbAsyncCtrl(const QString& deviceKey, ConnectedType type, quint32 index) = 0;
    // Emits the service's parameter-change signal (the registry's onUvcParamChanged among its listeners).
    virtual void announceUvcParamChanged(const QString& deviceKey, FilterParamKey paramKey,
                                         const FilterParam& param) = 0;
    // Emits the service's current-preset signal.
    virtual void announceCurrentFilterChanged(const QString& deviceKey, FilterKey filterKey) = 0;
    // The preset of filters that the parameters match; empty when none does.
    virtual std::optional<Filter> matchFilter(const QList<Filter>& filters,
                                              const QHash<FilterParamKey, FilterParam>& params) = 0;
    // Writes param into the parameter paramKey of the preset filterKey inside filters.
    virtual void updatedFiltersByUvcKey(QList<Filter>& filters, FilterKey filterKey, FilterParamKey paramKey,
                                        const FilterParam& param) = 0;
};

// One camera as the network link knows it.
struct RegistryNetCamera {
    QString deviceModel;
    QString deviceId;  // the name it is announced with
    quint32 index = 0;
    QString serial;  // the id it answers discovery with
};

// Network camera link.
class RegistryNetLink {
public:
    virtual ~RegistryNetLink() = default;
    // 0 started, -1 no network, -2 a scan is running.
    virtual int beginScanNetDevice() = 0;
    virtual QList<RegistryNetCamera> netDevices() = 0;
    // Link state of the camera with that index; empty when the link does not know it.
    virtual std::optional<int> deviceState(quint32 index) = 0;
    virtual void connectManually(quint32 index) = 0;
    // Binds a saved camera's id and name to the MAC it was verified with (see
    // NetDeviceManager::bindCamera).
    virtual void bindCamera(const QString& id, const QString& mac, const QString& name)
    {
        Q_UNUSED(id);
        Q_UNUSED(mac);
        Q_UNUSED(name);
    }
    // The MAC of the camera with that index on its link; empty when it is not known.
    virtual QString linkMac(quint32 index)
    {
        Q_UNUSED(index);
        return {};
    }
    // The address the camera with that index answered from; empty when it is not known.
    virtual QString linkAddress(quint32 index)
    {
        Q_UNUSED(index);
        return {};
    }
    // The address a saved camera without a binding was saved with (see
    // NetDeviceManager::setSavedAddress).
    virtual void setSavedAddress(const QString& name, const QString& address)
    {
        Q_UNUSED(name);
        Q_UNUSED(address);
    }
};

// Network camera configuration.
class RegistryNetConfig {
public:
    virtual ~RegistryNetConfig() = default;
    virtual void updateConnStaByProductName(const QString& productName) = 0;
    virtual void finishDisconnect(const QString& deviceKey) = 0;
    virtual void sendGetStaNetInfo(const QString& deviceKey) = 0;
    virtual void refreshIsSameNetAsComputer(const QString& deviceKey) = 0;
};

// Firmware upgrade.
class RegistryUpgrade {
public:
    virtual ~RegistryUpgrade() = default;
    virtual bool isUpgradeMode() = 0;
};

class UsbHidCtrl;

// The USB device manager as the registry uses it.
class RegistryUsbSource {
public:
    virtual ~RegistryUsbSource() = default;
    virtual QList<VnUsbDevice> usbDevices() = 0;
    // Opens or fetches the device's HID channel; false when there is none.
    virtual bool hasHidChannel(const VnUsbDevice& device) = 0;
    // The device's HID channel, opened when it is not open yet; empty when there is none.
    virtual std::shared_ptr<UsbHidCtrl> usbHidCtrl(const VnUsbDevice& device) = 0;
};

// HID requests a plugged-in camera is asked for on arrival.
class RegistryHidArrival {
public:
    virtual ~RegistryHidArrival() = default;
    virtual void sendGetBatteryLevel(const QString& deviceKey) = 0;
    virtual void sendGetChargeStatus(const QString& deviceKey) = 0;
    virtual void checkIsNeedUpdatedByDeviceKey(const QString& deviceKey) = 0;
    virtual void failedUpgradeStaDuringUpgrade() = 0;
};
