/*
 * Stands in for the application around the hotkey actions: a test fills in cameras, preview items
 * and capability bits, runs an action, and compares the text lines it left in one list. Queries
 * answer from the public fields and leave no line, while requests append one in call order, so an
 * exact comparison of the list also shows that nothing more was asked. Only an image parameter
 * write changes a stored camera, which lets repeated zoom presses build on each other.
 */
#pragma once

// Records what the hotkey actions ask of their neighbours.

#include "HotkeyServices.h"
#include "PreviewItem.h"

#include <QStringList>

#include <map>
#include <vector>

class FakeHotkeyServices : public HotkeyServices {
public:
    // Unset, or a key that no entry of the device list has, both make controlledDevice() return
    // nullopt.
    std::optional<QString> controlledKey;
    QList<VideoDeviceInfo> devices;  // display order
    // Keyed by device index, not list position; the pointers are borrowed from the test.
    std::map<quint32, PreviewItem*> items;
    std::map<quint64, bool> caps;  // DeviceCapability bits of every model
    QStringList calls;

    // The pointer goes into the device list, so it must not be kept across a change of that list.
    VideoDeviceInfo* device(const QString& key)
    {
        for (VideoDeviceInfo& d : devices)
            if (d.deviceKey() == key)
                return &d;
        return nullptr;
    }

    std::optional<VideoDeviceInfo> controlledDevice() const override
    {
        for (const VideoDeviceInfo& d : devices)
            if (controlledKey && d.deviceKey() == *controlledKey)
                return d;
        return std::nullopt;
    }
    QList<VideoDeviceInfo> devicesInDisplayOrder() const override { return devices; }
    // Recorded only: controlledKey stays as it was, so a later action still works on the old
    // camera.
    void setControlledDevice(const QString& key, quint32 index) override
    {
        calls << QStringLiteral("controlled %1 %2").arg(key).arg(index);
    }
    PreviewItem* previewItem(quint32 cameraIndex) const override
    {
        auto it = items.find(cameraIndex);
        return it == items.end() ? nullptr : it->second;
    }
    void changeUvcParam(const QString& key, FilterParamKey k, qint64 value, bool isAuto) override
    {
        calls << QStringLiteral("uvc %1 %2 %3 %4").arg(key).arg(int(k)).arg(value).arg(isAuto);
        // The camera takes the value, as its reply would store it in the registry.
        if (VideoDeviceInfo* d = device(key)) {
            auto params = d->uvcParams();
            params[k].setVal(value);
            // The map above is a copy; without this call the next zoom press would start from the
            // old value.
            d->setUvcParams(params);
        }
    }
    void sendSetDeviceMode(const QString& key, DeviceMode mode) override
    {
        calls << QStringLiteral("mode %1 %2").arg(key).arg(int(mode));
    }
    void updateRelativePos(const QString& key, CloudPlatformDirect direction, float toPos) override
    {
        calls << QStringLiteral("move %1 %2 %3").arg(key).arg(int(direction)).arg(double(toPos));
    }
    void sendSetMotorDefaultPos(const QString& key) override { calls << QStringLiteral("centre %1").arg(key); }
    // The device type is ignored, and a capability the test never entered counts as absent.
    bool hasCapability(DeviceType, DeviceCapability cap) const override
    {
        auto it = caps.find(cap);
        return it != caps.end() && it->second;
    }
    void applyVirtualPresetPos(const QString& key, const QString& preset) override
    {
        calls << QStringLiteral("virtual %1 %2").arg(key, preset);
    }
    void setMotorPos(const QString& key, const QString& preset) override
    {
        calls << QStringLiteral("motor %1 %2").arg(key, preset);
    }
    void announceAppliedPreset(const QString& key, const QString& preset) override
    {
        calls << QStringLiteral("applied %1 %2").arg(key, preset);
    }
};

inline VideoDeviceInfo makeCamera(const QString& key, quint32 index, quint32 type, bool connected)
{
    VideoDeviceInfo d;
    d.setDeviceKey(key);
    d.setDeviceIndex(index);
    d.setDeviceType(toDeviceType(type));
    d.setConnectedSta(connected ? CONNECTED_STA_CONNECTED : CONNECTED_STA_INITIAL);
    return d;
}
