#pragma once

#include "AvDeviceInfo.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "PushPullParam.h"
#include "UVCParameter.h"
#include "UvcAsyncCtrl.h"
#include "UvcKind.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// One capture format of a camera as its driver lists it.
struct PreviewCaptureFormat {
    int width = 0;
    int height = 0;
    double minFps = 0;
    double maxFps = 0;
};

// The preview settings of one camera model: the offered formats and the one it opens with.
struct PreviewModelConfig {
    QList<PushPullParam> formats;
    std::optional<PushPullParam> defaultFormat;
};

// What the preview view model and its items need from the registry, the AV side and the
// device services. Lives on the GUI thread; the signals mirror the registry's.
class PreviewPeers : public QObject {
    Q_OBJECT
public:
    using DevicePair = std::pair<QString, quint32>;

    // Registry.
    virtual std::optional<VideoDeviceInfo> findVideoDeviceByKey(const QString& key) const = 0;
    virtual std::optional<VideoDeviceInfo> findVideoDeviceByIndex(quint32 index) const = 0;
    virtual DevicePair controlledDevice() const = 0;
    virtual QList<VideoDeviceInfo> configuredDevices() const = 0;
    virtual void updateDevicePullParam(const QString& key, const QList<PushPullParam>& list) = 0;
    // Model configuration; none for a model without one.
    virtual std::optional<PreviewModelConfig> previewConfig(DeviceType type) const = 0;

    // Device services.
    virtual QList<PreviewCaptureFormat> captureFormats(quint32 deviceIndex) = 0;
    virtual void refreshWirelessPreviewParams(const VideoDeviceInfo& device) = 0;
    // The usage query over the device's own transport.
    virtual void sendGetDeviceFuncUsageSta(const VideoDeviceInfo& device) = 0;
    // The usage query over HID.
    virtual void sendHidFuncUsageSta(const QString& key) = 0;
    virtual void sendGetSdcardRecordSupportVideoParam(const QString& key) = 0;
    virtual bool isNetDevice(quint32 index) const = 0;
    virtual bool usesVntp(quint32 index) const = 0;

    // AV side.
    virtual std::shared_ptr<AvDeviceInfo> getAvDeviceInfo(const QString& key) const = 0;
    virtual void avDeviceInfoAdd(quint32 index, const QString& key) = 0;
    virtual void switchRawPreviewCamera(quint32 index) = 0;
    virtual void moveSceneItem(quint32 index, int movement) = 0;
    virtual void setInputParams(quint32 index, const AvInputParams& params) = 0;

    // Zoom and image controls; by default no camera has any.
    // The text form of the USB camera at `index`, none when it is not a USB camera.
    virtual std::optional<QString> findUsbDevice(quint32) const { return std::nullopt; }
    virtual std::shared_ptr<UvcAsyncCtrl> usbUvcCtrl(quint32) { return {}; }
    virtual bool findNetDevice(quint32) const { return false; }
    virtual std::shared_ptr<UvcAsyncCtrl> netUvcCtrl(quint32) { return {}; }
    virtual bool hasCapability(DeviceType, quint64) const { return false; }
    virtual std::optional<FilterParam> findFilterParam(const QString&, FilterParamKey) const { return std::nullopt; }
    virtual void changeUvcParam(const QString&, FilterParamKey, qint64, bool) {}

signals:
    void controlledDeviceChanged(std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice);
    void sigDeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType type, quint32 deviceIndex);
    void sigDeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta sta, quint32 deviceIndex);
    void sigDeviceIsUvcUsedChanged(QString deviceKey, bool isUsed);
    void sigDeviceIsRistUsedChanged(QString deviceKey, bool isUsed);
    void sigDevicePullParamChanged(QString deviceKey, QList<PushPullParam> list);
    void videoInputsRefreshed();
    void uvcParamRecvSig(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source);
    void sigUvcSupportZoomParamChanged(QString deviceKey, QList<SupportZoomParam> list);
    void sigSdRecordSupportVideoParamChanged(QString deviceKey, QList<SupportVideoParam> list);
    void sigSdCardRecordInfoChanged(QString deviceKey, std::optional<SDCardRecordInfo> info);
    void sigUvcParamChanged(QString deviceKey, FilterParamKey filterParamKey, FilterParam filterParam);
    void startVideoCapturerDone(bool success, quint32 index);
    void languageChanged();
    void sigAspectRatioChanged();
};

// Knows no device and no live record: the peers until configure() names real services.
class PreviewNoPeers : public PreviewPeers {
public:
    std::optional<VideoDeviceInfo> findVideoDeviceByKey(const QString&) const override { return std::nullopt; }
    std::optional<VideoDeviceInfo> findVideoDeviceByIndex(quint32) const override { return std::nullopt; }
    DevicePair controlledDevice() const override { return {}; }
    QList<VideoDeviceInfo> configuredDevices() const override { return {}; }
    void updateDevicePullParam(const QString&, const QList<PushPullParam>&) override {}
    std::optional<PreviewModelConfig> previewConfig(DeviceType) const override { return std::nullopt; }
    QList<PreviewCaptureFormat> captureFormats(quint32) override { return {}; }
    void refreshWirelessPreviewParams(const VideoDeviceInfo&) override {}
    void sendGetDeviceFuncUsageSta(const VideoDeviceInfo&) override {}
    void sendHidFuncUsageSta(const QString&) override {}
    void sendGetSdcardRecordSupportVideoParam(const QString&) override {}
    bool isNetDevice(quint32) const override { return false; }
    bool usesVntp(quint32) const override { return false; }
    std::shared_ptr<AvDeviceInfo> getAvDeviceInfo(const QString&) const override { return {}; }
    void avDeviceInfoAdd(quint32, const QString&) override {}
    void switchRawPreviewCamera(quint32) override {}
    void moveSceneItem(quint32, int) override {}
    void setInputParams(quint32, const AvInputParams&) override {}
};
