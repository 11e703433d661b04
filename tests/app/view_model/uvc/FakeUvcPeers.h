/*
 * Lets a test drive a view model without a camera and read back what it asked of the device layer.
 * The fake peers append to one string list in call order, and tests compare that whole list.
 * UvcRig fills a registry with a camera and makes it the controlled one; a test then passes the
 * rig's registry and peers to the view model. The view model holds pointers into the rig, so the
 * rig is declared first and outlives it.
 */
#pragma once

#include "RegistryFakes.h"
#include "UvcConfigPeers.h"
#include "VideoDeviceManage.h"

#include <QStringList>

#include <functional>

// Records every call into the device layer as one line; the lock status and the USB
// type are what a test sets.
class FakeUvcPeers final : public UvcConfigPeers {
    Q_OBJECT
public:
    void changeUvcParam(const QString& k, FilterParamKey key, qint64 value, bool isAuto) override
    {
        // Keys are written as their numbers and flags as 1 or 0: EV at -2 with automatic on gives
        // "param CAM 2 -2 1".
        calls << QString("param %1 %2 %3 %4").arg(k).arg(int(key)).arg(value).arg(isAuto);
    }
    void commitSonixParam(const QString& k, FilterParamKey key) override
    {
        calls << QString("commit %1 %2").arg(k).arg(int(key));
    }
    void changeCurrentFilter(const QString& k, FilterKey key) override
    {
        calls << QString("current %1 %2").arg(k).arg(int(key));
    }
    void applyFilter(const QString& k, FilterKey key) override { calls << QString("apply %1 %2").arg(k).arg(int(key)); }
    void sendSetPowerLineMode(const QString& k, bool isAutoMode) override
    {
        calls << QString("mode %1 %2").arg(k).arg(isAutoMode);
    }
    void sendSetExposureLock(const QString& k, bool lock) override { calls << QString("elock %1 %2").arg(k).arg(lock); }
    void sendSetWhiteBalanceLock(const QString& k, bool lock) override
    {
        calls << QString("wlock %1 %2").arg(k).arg(lock);
    }
    void sendSetFocusLock(const QString& k, bool lock) override { calls << QString("flock %1 %2").arg(k).arg(lock); }
    bool getUvcExtLockStatus(const QString& k, bool& e, bool& w, bool& f) override
    {
        calls << "lockStatus " + k;
        // The three flags are filled in even when lockStatusOk makes the call return false.
        e = locks[0];
        w = locks[1];
        f = locks[2];
        return lockStatusOk;
    }
    void sendSetImageHdrSwitch(const QString& k, bool on) override
    {
        calls << QString("hdr %1 %2").arg(k).arg(on);
        // Calling an empty std::function throws, so the hook is tested first.
        if (onHdr)
            onHdr(k, on);
    }
    void sendSetHdmiVideoDir(const QString& k, quint8 dir) override { calls << QString("hdmi %1 %2").arg(k).arg(dir); }
    void sendSetMultiSpectral(const QString& k, quint8 enable) override
    {
        calls << QString("spectral %1 %2").arg(k).arg(enable);
    }
    // Leaves no line in calls, so asking for the type never alters an expected list.
    DeviceType usbDeviceType(const QString&) override { return usbType; }

    QStringList calls;
    // Where an HDR switch goes on from here, when set.
    std::function<void(const QString&, bool)> onHdr;
    bool locks[3] = {false, false, false};
    bool lockStatusOk = true;
    DeviceType usbType = kUnknownDeviceType;
};

// The value is not held to the range: param(K::EV, -3) keeps -3 below the default minimum of 0.
inline FilterParam param(FilterParamKey key, qint64 val, qint64 min = 0, qint64 max = 100, bool isAuto = false)
{
    UVCParameter p;
    p.val = val;
    p.min = min;
    p.max = max;
    p.flags = isAuto ? 1 : 2;
    return FilterParam(key, p);
}

// A registry holding one controlled camera.
struct UvcRig {
    explicit UvcRig(quint32 pid = 0x0144, QHash<FilterParamKey, FilterParam> params = {}, const QString& key = "CAM",
                    std::function<void(VideoDeviceInfo&)> edit = {})
    {
        registry = &fx.make();
        fx.installAll(*registry);
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, 4);
        d.setUvcParams(params);
        // Runs before the device is handed to the registry, so what it sets, such as filters, is
        // there from the start.
        if (edit)
            edit(d);
        registry->addVideoDevice(d);
        // The 4 must match the last argument given to makeDevice above.
        registry->setControlledDevice({key, 4});
        fx.advance(500);
    }
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakeUvcPeers peers;
};
