#pragma once

#include "ColorGradingFilter.h"
#include "ConfiguringNetInfo.h"
#include "DeviceCtrlConfig.h"
#include "DeviceMicInfo.h"
#include "DeviceType.h"
#include "FilterModel.h"
#include "FirmwareConfig.h"
#include "PresetPosConfig.h"
#include "PushPullParam.h"
#include "SDCardInfo.h"
#include "WirelessNetworkInfo.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// How a registry device is connected; 0 means no connection type yet.
enum ConnectedType : quint8 {
    USB_CONNECTED = 1,
    WIFI_CONNECTED = 2,
    USER_DISCONNECTED = 3,
};

// Connection state of a registry device: 0 initial (not connected), 1 connected.
enum ConnectedSta : quint8 {
    CONNECTED_STA_INITIAL = 0,
    CONNECTED_STA_CONNECTED = 1,
};

// Which of a camera's serial numbers a report carries.
enum class SnType : quint32 {
    Package = 0,
    Device = 1,
};

#define VN_RECORD_FIELD(Type, name, Name, ParamType)          \
public:                                                       \
    Type name() const { return name##_; }                     \
    void set##Name(ParamType v) { name##_ = v; }              \
                                                              \
private:

// Record of one camera in the registry: identity, firmware, live state, Wi-Fi,
// image parameters, control configuration, SD card, microphone, stream formats
// and PTZ presets. A plain value; the registry's copy is guarded by the registry.
class VideoDeviceInfo {
    Q_GADGET
public:
    VideoDeviceInfo() = default;

    VN_RECORD_FIELD(quint32, deviceIndex, DeviceIndex, quint32)
    VN_RECORD_FIELD(QString, deviceSn, DeviceSn, const QString&)
public:
    QString packageSn() const { return packageSn_; }
    // Stores the normalised text: "--" for an unusable serial number.
    void setPackageSn(const QString& sn);
    VN_RECORD_FIELD(QString, deviceKey, DeviceKey, const QString&)
    VN_RECORD_FIELD(DeviceType, deviceType, DeviceType, DeviceType)
    VN_RECORD_FIELD(QString, deviceName, DeviceName, const QString&)
    VN_RECORD_FIELD(QString, customDeviceName, CustomDeviceName, const QString&)
    VN_RECORD_FIELD(bool, supportRename, SupportRename, bool)
    VN_RECORD_FIELD(bool, supportWbFineTune, SupportWbFineTune, bool)
    VN_RECORD_FIELD(quint16, productId, ProductId, quint16)
    VN_RECORD_FIELD(quint16, realProductId, RealProductId, quint16)
    VN_RECORD_FIELD(QString, macAddress, MacAddress, const QString&)
    // A network camera's id and the MAC address it was verified with (saved; empty until bound).
    VN_RECORD_FIELD(QString, netLinkId, NetLinkId, const QString&)
    VN_RECORD_FIELD(QString, netLinkMac, NetLinkMac, const QString&)
    // The address a network camera was added from (saved; empty in older records).
    VN_RECORD_FIELD(QString, netLinkAddress, NetLinkAddress, const QString&)
    // The Wi-Fi MAC the camera reported over USB, lower case (saved; empty when never
    // learnt): only a link to that MAC may bind the record.
    VN_RECORD_FIELD(QString, netWifiMac, NetWifiMac, const QString&)
    VN_RECORD_FIELD(QString, deviceVersion, DeviceVersion, const QString&)
    VN_RECORD_FIELD(std::optional<FirmwareConfig>, firmwareConfig, FirmwareConfig, const std::optional<FirmwareConfig>&)
    VN_RECORD_FIELD(bool, isNeedUpdateFireware, IsNeedUpdateFireware, bool)
    using ReleaseNotes = QMap<QString, QString>;
    VN_RECORD_FIELD(ReleaseNotes, releaseNotesI18n, ReleaseNotesI18n, const ReleaseNotes&)
    VN_RECORD_FIELD(QString, deviceImgUrl, DeviceImgUrl, const QString&)
    VN_RECORD_FIELD(QString, productName, ProductName, const QString&)
    VN_RECORD_FIELD(quint32, batteryLevel, BatteryLevel, quint32)
    VN_RECORD_FIELD(bool, isCharging, IsCharging, bool)
    VN_RECORD_FIELD(bool, isUsbInserted, IsUsbInserted, bool)
    VN_RECORD_FIELD(bool, isSaved, IsSaved, bool)
    VN_RECORD_FIELD(bool, isSameNetAsComputer, IsSameNetAsComputer, bool)
    VN_RECORD_FIELD(bool, isUsed, IsUsed, bool)
    VN_RECORD_FIELD(bool, isUvcUsed, IsUvcUsed, bool)
    VN_RECORD_FIELD(bool, isRistUsed, IsRistUsed, bool)
    VN_RECORD_FIELD(ConnectedType, connectedType, ConnectedType, ConnectedType)
    VN_RECORD_FIELD(ConnectedSta, connectedSta, ConnectedSta, ConnectedSta)
public:
    bool isInConfigWireless() const { return isInConfigWireless_; }
    // Also sets configSta of the configuring-network record to 1 or 0.
    void setIsInConfigWireless(bool b);
    VN_RECORD_FIELD(ConfiguringNetInfo, configuringNetInfo, ConfiguringNetInfo, const ConfiguringNetInfo&)
    VN_RECORD_FIELD(std::optional<WirelessNetworkInfo>, connWifiInfo, ConnWifiInfo, const std::optional<WirelessNetworkInfo>&)
    VN_RECORD_FIELD(QString, powerOnPosScreenshotPath, PowerOnPosScreenshotPath, const QString&)
    VN_RECORD_FIELD(FilterKey, currentFilter, CurrentFilter, const FilterKey&)
    VN_RECORD_FIELD(ColorGrading::Filter, gradingFilter, GradingFilter, ColorGrading::Filter)
    VN_RECORD_FIELD(QList<Filter>, filters, Filters, const QList<Filter>&)
    using UvcParams = QHash<FilterParamKey, FilterParam>;
    VN_RECORD_FIELD(UvcParams, uvcParams, UvcParams, const UvcParams&)
    VN_RECORD_FIELD(std::optional<DeviceCtrlConfig>, deviceCtrlConfig, DeviceCtrlConfig, const std::optional<DeviceCtrlConfig>&)
    VN_RECORD_FIELD(std::optional<SDCardInfo>, sdCardInfo, SdCardInfo, const std::optional<SDCardInfo>&)
    VN_RECORD_FIELD(std::optional<SDCardRecordInfo>, sdCardRecordInfo, SdCardRecordInfo, const std::optional<SDCardRecordInfo>&)
    VN_RECORD_FIELD(std::optional<DeviceMicInfo>, deviceMicInfo, DeviceMicInfo, const std::optional<DeviceMicInfo>&)
public:
    QList<PushPullParam> pushPullParam() const { return pushPullParam_; }
    // False, changing nothing, when the list equals the stored one element by element.
    bool setPushPullParam(const QList<PushPullParam>& list);

    // Model table.
    static DeviceType generateDeviceType(unsigned int productId);
    static QString generateDeviceName(const DeviceType& type);
    QString generateDeviceImgUrl(const DeviceType& type) const;
    QString generateDeviceRotateImgUrl(const DeviceType& type) const;
    QString deviceRotateImgUrl() const;

    static QString normalizePackageSn(const QString& sn);

    // Preset positions, addressed by key (first match in list order).
    QList<PresetPosConfig> getPresetPosList() const { return presetPosList_; }
    void setPresetPosList(const QList<PresetPosConfig>& list) { presetPosList_ = list; }
    std::optional<PresetPosConfig> findPresetPosConfig(const QString& key) const;
    void addPresetPos(PresetPosConfig preset);
    bool updatePresetPosByKey(const QString& key, PresetPosConfig preset);
    bool updatePresetPosYawByKey(const QString& key, float yaw);
    bool updatePresetPosPitchByKey(const QString& key, float pitch);
    bool updatePresetPosRollByKey(const QString& key, float roll);
    bool updatePresetPosZoomByKey(const QString& key, qint64 zoom);
    bool updatePresetPosIconByKey(const QString& key, QString icon);
    bool updatePresetPosVirtualParams(const QString& key, float softZoom, float ptzX, float ptzY, float ptzW,
                                      float ptzH);
    bool updatePresetPosVirtualParams(const QString& key, float softZoom, float ptzX, float ptzY, float ptzW,
                                      float ptzH, int resolutionWidth, int resolutionHeight, float fps,
                                      qint64 hardwareZoom);
    void deletePresetPos(const QString& key);
    // -1 without image parameters, else the value of the key (0 when absent).
    qint64 getUvcValueByKey(const FilterParamKey& key) const;

    // JSON: the saved-list form, the UI form and the reader of the saved form.
    QJsonObject toJsonForSaveFile() const;
    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    // Release-note language code of a UI language (1 to 14; others "en").
    static QString releaseNoteLanguageCode(int languageType);
    // Source of the current UI language; until set, English (1).
    static void setLanguageProvider(std::function<int()> provider);

private:
    template <typename Fn>
    bool updatePreset(const QString& key, Fn&& fn);

    quint32 deviceIndex_ = 0;
    QString deviceSn_;
    QString packageSn_;
    QString deviceKey_;
    DeviceType deviceType_ = kUnknownDeviceType;
    QString deviceName_;
    QString customDeviceName_;
    QString netLinkId_;
    QString netLinkMac_;
    QString netLinkAddress_;
    QString netWifiMac_;
    bool supportRename_ = false;
    bool supportWbFineTune_ = false;
    quint16 productId_ = 0;
    quint16 realProductId_ = 0;
    QString macAddress_;
    QString deviceVersion_;
    std::optional<FirmwareConfig> firmwareConfig_;
    bool isNeedUpdateFireware_ = false;
    ReleaseNotes releaseNotesI18n_;
    QString deviceImgUrl_;
    QString productName_;
    quint32 batteryLevel_ = 0;
    bool isCharging_ = false;
    bool isUsbInserted_ = false;
    bool isSaved_ = false;
    bool isSameNetAsComputer_ = false;
    bool isUsed_ = false;
    bool isUvcUsed_ = false;
    bool isRistUsed_ = false;
    ConnectedType connectedType_ = ConnectedType(0);
    ConnectedSta connectedSta_ = CONNECTED_STA_INITIAL;
    bool isInConfigWireless_ = false;
    ConfiguringNetInfo configuringNetInfo_;
    std::optional<WirelessNetworkInfo> connWifiInfo_;
    QList<PresetPosConfig> presetPosList_;
    QString powerOnPosScreenshotPath_;
    FilterKey currentFilter_ = FilterKey::None;
    ColorGrading::Filter gradingFilter_ = ColorGrading::Filter::Origin;
    QList<Filter> filters_;
    UvcParams uvcParams_;
    std::optional<DeviceCtrlConfig> deviceCtrlConfig_;
    std::optional<SDCardInfo> sdCardInfo_;
    std::optional<SDCardRecordInfo> sdCardRecordInfo_;
    std::optional<DeviceMicInfo> deviceMicInfo_;
    QList<PushPullParam> pushPullParam_;
};

#undef VN_RECORD_FIELD
