#pragma once

#include "DeviceType.h"
#include "FirmwareConfig.h"
#include "HidConfigContext.h"
#include "HidDeviceParams.h"
#include "VnDeviceUpgradeInfo.h"

#include <QMap>
#include <QString>

// Firmware versions of the USB cameras (with the repeat of a version query that gets no
// answer), the need-upgrade check and the upgrade entry points. GUI thread only.
class HidConfigFirmware : private HidConfigConcern {
public:
    explicit HidConfigFirmware(const HidConfigContext& context) : HidConfigConcern(context) {}

    void initFirmwareVer(const QString& deviceKey);
    void sendGetFirmwareVer(const QString& deviceKey);
    void sendGetDeviceVer(const QString& deviceKey);
    void sendGetFirmwareVerForOrder(const QString& deviceKey, Order order, int attempt);
    void checkFirmwareVerTimeout(const QString& deviceKey, Order order, int attempt);
    void setFirmwareConfig(const QString& deviceKey, const FirmwareModule& module, quint16 version);
    void setFirmwareVersionText(const QString& deviceKey, const FirmwareModule& module, const QString& text);
    void updateDeviceFirmwareVersion(const QString& deviceKey, const QString& version);
    void checkIsNeedUpdated(const QString& deviceKey, const DeviceType& type, FirmwareConfig config, const QString& sn);
    void checkIsNeedUpdatedByDeviceKey(const QString& deviceKey);
    void checkNewestFirmware(const QString& deviceKey, const DeviceType& type, FirmwareConfig config);
    void getFirmwareConfigFromServers(const DeviceType& type, bool force);
    bool prepareUpgrade(const QString& deviceKey, VnDeviceLocalInfo& localInfo, bool& handleOk);
    bool upgradeFirmware(const QString& deviceKey);
    bool upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath);
    bool upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath);
    void cancelUpgrade(const QString& deviceKey);
    // A version reply came: its query waits no longer.
    void answered(const QString& deviceKey, Order order);
    // The version queries waiting for an answer, each with its attempt.
    QMap<QString, int>& pendingQueries() { return firmwareVerQueries_; }

private:
    static QString queryKey(const QString& deviceKey, Order order);
    // Takes the upgrade handle and hands the device's local information to start: false,
    // start not called, when the handle is not taken.
    template <class Start> bool withUpgradeHandle(const QString& deviceKey, Start start);

    QMap<QString, int> firmwareVerQueries_;
};
