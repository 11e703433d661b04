#pragma once

#include "FileStoreManager.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceManage.h"
#include "VnClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// Records every neighbour call as one line, in order.
struct CallLog {
    QStringList calls;
};

class FakeHid : public RegistryHidConfig, public RegistryHidQueries {
public:
    // usbDevices: the list the USB look-up walks.
    FakeHid(std::shared_ptr<CallLog> log, std::function<QList<VnUsbDevice>()> usbDevices)
        : log_(std::move(log)), usbDevices_(std::move(usbDevices))
    {}
    void getFirmwareConfigFromServers(DeviceType type, bool) override
    {
        log_->calls << QStringLiteral("firmware %1").arg(static_cast<quint32>(type));
    }
    std::optional<VnUsbDevice> getUsbDeviceByDeviceKey(const QString& key) override
    {
        for (const auto& d : usbDevices_())
            if (VideoDeviceManage::generateUniqueSn(d.vendorId, d.productId, QString::fromStdString(d.serialNumber),
                                                    d.realProductId) == key)
                return d;
        return std::nullopt;
    }
    void sendGetStaNetInfo(const QString& key) override { log_->calls << "staNetInfo " + key; }
    void sendGetDeviceFuncUsageSta(const QString& key) override { log_->calls << "funcUsage " + key; }
    void sendGetSsidHistory(const QString& key, const QString&) override { log_->calls << "ssidHistory " + key; }

private:
    std::shared_ptr<CallLog> log_;
    std::function<QList<VnUsbDevice>()> usbDevices_;
};

class FakeControl : public RegistryDeviceControl, public RegistryUvcFilter {
public:
    explicit FakeControl(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void initDeviceCtrlConfig(const QString& key, ConnectedType type, quint32 index) override
    {
        log_->calls << QStringLiteral("init %1 %2 %3").arg(key).arg(int(type)).arg(index);
    }
    void sendGetStaNetInfo(const QString& key, ConnectedType type) override
    {
        log_->calls << QStringLiteral("ctrlStaNetInfo %1 %2").arg(key).arg(int(type));
    }
    void loadUvcParamsByUsbAsyncCtrl(const QString& key, ConnectedType type, quint32 index) override
    {
        log_->calls << QStringLiteral("uvc %1 %2 %3").arg(key).arg(int(type)).arg(index);
    }
    // Like the service's signal, which the installer forwards to the registry.
    void announceUvcParamChanged(const QString& key, FilterParamKey paramKey, const FilterParam& param) override
    {
        log_->calls << QStringLiteral("uvcChanged %1 %2 %3").arg(key).arg(int(paramKey)).arg(param.getVal());
        if (registry)
            registry->onUvcParamChanged(key, paramKey, param);
    }
    void announceCurrentFilterChanged(const QString& key, FilterKey filterKey) override
    {
        log_->calls << QStringLiteral("currentFilter %1 %2").arg(key).arg(int(filterKey));
        if (names)
            *names << "currentFilter";
    }
    std::optional<Filter> matchFilter(const QList<Filter>& filters, const QHash<FilterParamKey, FilterParam>&) override
    {
        for (const auto& f : filters)
            if (matchKey && f.getKey() == *matchKey)
                return f;
        return std::nullopt;
    }
    void updatedFiltersByUvcKey(QList<Filter>& filters, FilterKey filterKey, FilterParamKey paramKey,
                                const FilterParam& param) override
    {
        for (auto& f : filters) {
            if (f.getKey() != filterKey)
                continue;
            auto params = f.getFilterParams();
            params.removeIf([&](const PresetFilterParam& p) { return p.getKey() == paramKey; });
            params.append(PresetFilterParam(paramKey, param.getVal(), param.getIsAuto()));
            f.setFilterParams(params);
        }
    }

    VideoDeviceManage* registry = nullptr;
    QStringList* names = nullptr;
    // The preset matchFilter answers when the list holds it.
    std::optional<FilterKey> matchKey;

private:
    std::shared_ptr<CallLog> log_;
};

class FakeUpgrade : public RegistryUpgrade {
public:
    bool isUpgradeMode() override { return upgrading; }
    bool upgrading = false;
};

class FakeNetLink : public RegistryNetLink {
public:
    explicit FakeNetLink(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    int beginScanNetDevice() override
    {
        log_->calls << "scan";
        return scanResult;
    }
    QList<RegistryNetCamera> netDevices() override { return cameras; }
    std::optional<int> deviceState(quint32 index) override
    {
        return states.contains(index) ? std::optional<int>(states.value(index)) : std::nullopt;
    }
    void connectManually(quint32 index) override { log_->calls << QStringLiteral("connect %1").arg(index); }
    void bindCamera(const QString& id, const QString& mac, const QString& name) override
    {
        log_->calls << QStringLiteral("bind %1 %2 %3").arg(id, mac, name);
    }
    QString linkMac(quint32 index) override { return macs.value(index); }
    QString linkAddress(quint32 index) override { return addresses.value(index); }
    void setSavedAddress(const QString& name, const QString& address) override
    {
        log_->calls << QStringLiteral("saved %1 %2").arg(name, address);
    }

    int scanResult = 0;
    QList<RegistryNetCamera> cameras;
    QMap<quint32, int> states;
    QMap<quint32, QString> macs;
    QMap<quint32, QString> addresses;

private:
    std::shared_ptr<CallLog> log_;
};

class FakeNetConfig : public RegistryNetConfig {
public:
    explicit FakeNetConfig(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void updateConnStaByProductName(const QString& name) override { log_->calls << "updateConnSta " + name; }
    void finishDisconnect(const QString& key) override { log_->calls << "finishDisconnect " + key; }
    void sendGetStaNetInfo(const QString& key) override { log_->calls << "netStaInfo " + key; }
    void refreshIsSameNetAsComputer(const QString& key) override { log_->calls << "sameNet " + key; }

private:
    std::shared_ptr<CallLog> log_;
};

class FakeUsb : public RegistryUsbSource {
public:
    QList<VnUsbDevice> usbDevices() override { return devices; }
    bool hasHidChannel(const VnUsbDevice&) override { return hidChannel; }
    std::shared_ptr<UsbHidCtrl> usbHidCtrl(const VnUsbDevice& d) override
    {
        return d.serialNumber == ctrlSn ? ctrl : nullptr;
    }
    void plug(quint16 pid, const std::string& sn, quint32 index, const std::string& product = "cam",
              quint16 realPid = 0)
    {
        VnUsbDevice d(0x328F, pid, sn, "maker", product);
        d.index = index;
        d.realProductId = realPid;
        devices.append(d);
    }
    QList<VnUsbDevice> devices;
    bool hidChannel = true;
    // The channel usbHidCtrl answers for the device with that serial number.
    std::shared_ptr<UsbHidCtrl> ctrl;
    std::string ctrlSn;
};

class FakeHidArrival : public RegistryHidArrival {
public:
    explicit FakeHidArrival(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void sendGetBatteryLevel(const QString& key) override { log_->calls << "battery " + key; }
    void sendGetChargeStatus(const QString& key) override { log_->calls << "charge " + key; }
    void checkIsNeedUpdatedByDeviceKey(const QString& key) override { log_->calls << "needUpdate " + key; }
    void failedUpgradeStaDuringUpgrade() override { log_->calls << "failedUpgrade"; }

private:
    std::shared_ptr<CallLog> log_;
};

inline VideoDeviceInfo makeDevice(const QString& key, quint32 pid, int type = 0, int sta = 0, quint32 index = 0)
{
    VideoDeviceInfo d;
    d.setDeviceKey(key);
    d.setDeviceType(toDeviceType(pid));
    d.setProductId(quint16(pid));
    d.setConnectedType(ConnectedType(type));
    d.setConnectedSta(ConnectedSta(sta));
    d.setDeviceIndex(index);
    return d;
}

// A registry on a manual clock with a private folder for its saved list.
struct RegistryFixture {
    explicit RegistryFixture(const QByteArray& savedList = {})
    {
        SupportDeviceConfig::initSupportDeviceConfig();
        if (!savedList.isNull()) {
            QFile f(dir.path() + "/wiressDeviceListConfig.json");
            f.open(QIODevice::WriteOnly);
            f.write(savedList);
        }
    }
    VideoDeviceManage& make()
    {
        reg = std::make_unique<VideoDeviceManage>(
            VideoDeviceManage::Options{dir.path(), clock.clock(), nullptr, usb, [this] { return hostWifi; }});
        return *reg;
    }
    void installAll(VideoDeviceManage& r)
    {
        auto hid = std::make_shared<FakeHid>(log, [this] { return usb->devices; });
        r.installHidConfig(hid);
        r.installHidQueries(hid);
        control = std::make_shared<FakeControl>(log);
        r.installDeviceControl(control);
        r.installUvcFilter(control);
        upgrade = std::make_shared<FakeUpgrade>();
        r.installUpgrade(upgrade);
        netConfig = std::make_shared<FakeNetConfig>(log);
        r.installNetConfig(netConfig);
        r.installHidArrival(std::make_shared<FakeHidArrival>(log));
    }
    // Runs the queued calls, then moves the clock; returns when the saves it caused are on disk.
    void advance(qint64 ms)
    {
        QCoreApplication::processEvents();
        clock.advance(ms);
        QCoreApplication::processEvents();
        FileStoreManager::waitForWrites();
    }
    QString savedPath() const { return dir.path() + "/wiressDeviceListConfig.json"; }

    QTemporaryDir dir;
    vn::ManualClock clock;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<FakeControl> control;
    std::shared_ptr<FakeUpgrade> upgrade;
    std::shared_ptr<FakeNetConfig> netConfig;
    std::shared_ptr<FakeUsb> usb = std::make_shared<FakeUsb>();
    QString hostWifi;
    std::unique_ptr<VideoDeviceManage> reg;
};
