/*
 * Answers the preview view model from plain containers that a test fills, so no camera or hub
 * service is needed. Lookups read those containers and actions append text lines to one log, where
 * the rig also writes its hub signals, so a test can check order across both. State is not linked
 * between containers: a test must fill each one that the path under test reads. Registry changes
 * go out as signals from the same object, after the container has been updated.
 */
#pragma once

#include "PreviewPeers.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// A camera's zoom control: every request is recorded.
class FakeZoomCtrl : public UvcAsyncCtrl {
public:
    QList<qint64> sets;
    int gets = 0;
// The controls other than zoom answer 0 and leave no trace; only the zoom pair below is written
// out, because it has to record.
#define VN_FAKE_UVC(Name)                \
    int get##Name() override             \
    {                                    \
        return 0;                        \
    }                                    \
    int set##Name(qint64, bool) override \
    {                                    \
        return 0;                        \
    }
    VN_FAKE_UVC(Brightness)
    VN_FAKE_UVC(Contrast)
    VN_FAKE_UVC(Hue)
    VN_FAKE_UVC(Saturation)
    VN_FAKE_UVC(Sharpness)
    VN_FAKE_UVC(Gamma)
    VN_FAKE_UVC(ColorEnable)
    VN_FAKE_UVC(WhiteBalance)
    VN_FAKE_UVC(BacklightCompensation)
    VN_FAKE_UVC(Gain)
    VN_FAKE_UVC(PowerLineFrequency)
    VN_FAKE_UVC(Pan)
    VN_FAKE_UVC(Tilt)
    VN_FAKE_UVC(Roll)
    VN_FAKE_UVC(Exposure)
    VN_FAKE_UVC(Iris)
    VN_FAKE_UVC(Focus)
#undef VN_FAKE_UVC
    int getZoom() override
    {
        ++gets;
        return 0;
    }
    int setZoom(qint64 value, bool isAuto) override
    {
        // An automatic request is stored as -1 whatever its value: (300, false) appends 300, (300,
        // true) appends -1.
        sets << (isAuto ? -1 : value);
        return 0;
    }
};

// Registry, device services and AV records of the preview, in memory; every call is
// recorded as one line.
class FakePreviewPeers : public PreviewPeers {
public:
    QList<VideoDeviceInfo> devices;
    // Setting this emits nothing. The rig's control() sets it first and then emits the change, so
    // a handler that asks back gets the new pair.
    DevicePair controlled;
    QMap<QString, std::shared_ptr<AvDeviceInfo>> records;
    QMap<quint32, QList<PreviewCaptureFormat>> capture;
    std::optional<PreviewModelConfig> config;
    // The rig's count() compares whole strings, so the wording and spacing of each line are part
    // of what tests rely on.
    QStringList calls;
    // Read by isNetDevice() alone; findNetDevice() looks in netZoom, so a network camera with zoom
    // needs its index in both.
    QList<quint32> netIndexes;
    // Zoom controls of USB cameras (by index) and network cameras.
    QMap<quint32, std::shared_ptr<FakeZoomCtrl>> usbZoom;
    // Separate from usbZoom, so a camera can be found here and still yield a null control.
    QSet<quint32> usbIndexes;
    QMap<quint32, std::shared_ptr<FakeZoomCtrl>> netZoom;
    QSet<quint16> zoomParamModels;
    QMap<QString, FilterParam> filters;

    static VideoDeviceInfo device(const QString& key, quint32 index, ConnectedType type = USB_CONNECTED,
                                  ConnectedSta sta = CONNECTED_STA_CONNECTED)
    {
        VideoDeviceInfo d;
        d.setDeviceKey(key);
        d.setDeviceIndex(index);
        d.setConnectedType(type);
        d.setConnectedSta(sta);
        d.setDeviceType(DeviceType(0x00C0));
        return d;
    }
    // The camera's supported formats, both as the registry holds them and as its driver lists them.
    void setFormats(VideoDeviceInfo& d, const QList<PushPullParam>& list)
    {
        // This changes the caller's object, not a copy already placed in the devices list.
        d.setPushPullParam(list);
        QList<PreviewCaptureFormat> formats;
        for (const PushPullParam& p : list)
            formats.append({int(p.width()), int(p.height()), double(p.fps()), double(p.fps())});
        // Keyed by index, so the device needs its index before this call; a second call replaces
        // the earlier formats.
        capture[d.deviceIndex()] = formats;
    }
    // The pointer leads into the devices list itself, so edits through it are seen by later
    // lookups. Adding or removing devices can leave it dangling.
    VideoDeviceInfo* find(const QString& key)
    {
        for (auto& d : devices)
            if (d.deviceKey() == key)
                return &d;
        return nullptr;
    }

    std::optional<VideoDeviceInfo> findVideoDeviceByKey(const QString& key) const override
    {
        for (const auto& d : devices)
            if (d.deviceKey() == key)
                return d;
        return std::nullopt;
    }
    std::optional<VideoDeviceInfo> findVideoDeviceByIndex(quint32 index) const override
    {
        for (const auto& d : devices)
            if (d.deviceIndex() == index)
                return d;
        return std::nullopt;
    }
    DevicePair controlledDevice() const override { return controlled; }
    QList<VideoDeviceInfo> configuredDevices() const override { return devices; }
    void updateDevicePullParam(const QString& key, const QList<PushPullParam>& list) override
    {
        // Logged before the lookup, so a request for an unknown key shows up too. The signal needs
        // both a known device and a setter that returned true.
        calls << "pullParam " + key;
        VideoDeviceInfo* d = find(key);
        if (d && d->setPushPullParam(list))
            emit sigDevicePullParamChanged(key, list);
    }
    std::optional<PreviewModelConfig> previewConfig(DeviceType) const override { return config; }
    QList<PreviewCaptureFormat> captureFormats(quint32 index) override { return capture.value(index); }
    void refreshWirelessPreviewParams(const VideoDeviceInfo& d) override { calls << "wirelessParams " + d.deviceKey(); }
    void sendGetDeviceFuncUsageSta(const VideoDeviceInfo& d) override { calls << "usage " + d.deviceKey(); }
    void sendHidFuncUsageSta(const QString& key) override { calls << "hidUsage " + key; }
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override { calls << "sdParams " + key; }
    bool isNetDevice(quint32 index) const override { return netIndexes.contains(index); }
    bool usesVntp(quint32) const override { return false; }
    std::shared_ptr<AvDeviceInfo> getAvDeviceInfo(const QString& key) const override { return records.value(key); }
    void avDeviceInfoAdd(quint32 index, const QString& key) override
    {
        calls << QStringLiteral("avAdd %1 %2").arg(index).arg(key);
        // A repeated add is logged but keeps the first record, so pointers already handed out
        // still refer to the current object.
        if (!records.contains(key)) {
            auto r = std::make_shared<AvDeviceInfo>();
            r->set_cameraIndex(index);
            r->set_deviceKey(key);
            records.insert(key, r);
        }
    }
    void switchRawPreviewCamera(quint32 index) override { calls << QStringLiteral("raw %1").arg(index); }
    void moveSceneItem(quint32 index, int movement) override
    {
        calls << QStringLiteral("move %1 %2").arg(index).arg(movement);
    }
    std::optional<QString> findUsbDevice(quint32 index) const override
    {
        if (!usbIndexes.contains(index))
            return std::nullopt;
        return QStringLiteral("usb %1").arg(index);
    }
    std::shared_ptr<UvcAsyncCtrl> usbUvcCtrl(quint32 index) override
    {
        calls << QStringLiteral("usbCtrl %1").arg(index);
        // An index without an entry gives a null pointer, after the request has been logged.
        return usbZoom.value(index);
    }
    bool findNetDevice(quint32 index) const override { return netZoom.contains(index); }
    std::shared_ptr<UvcAsyncCtrl> netUvcCtrl(quint32 index) override { return netZoom.value(index); }
    bool hasCapability(DeviceType type, quint64 cap) const override
    {
        // The capability must equal bit 42 exactly; a mask with further bits gives false. For a
        // device from device(), zoomParamModels must hold 0x00C0.
        return cap == (1ull << 42) && zoomParamModels.contains(quint16(type));
    }
    std::optional<FilterParam> findFilterParam(const QString& key, FilterParamKey k) const override
    {
        if (k != FilterParamKey::Sharpness || !filters.contains(key))
            return std::nullopt;
        return filters.value(key);
    }
    void changeUvcParam(const QString& key, FilterParamKey k, qint64 value, bool isAuto) override
    {
        // The parameter is written as its enum number and isAuto as 1 or 0.
        calls << QStringLiteral("uvc %1 %2 %3 %4").arg(key).arg(int(k)).arg(value).arg(isAuto);
    }
    void setInputParams(quint32 index, const AvInputParams& p) override
    {
        calls << QStringLiteral("input %1 %2x%3@%4").arg(index).arg(p.width).arg(p.height).arg(p.fps);
    }
};

// Leaves the constructor's last three arguments at 0; setFormats() reads only width, height and
// rate when it fills the capture list.
inline PushPullParam format(uint w, uint h, uint fps)
{
    return PushPullParam(w, h, fps, 0, 0, 0);
}
