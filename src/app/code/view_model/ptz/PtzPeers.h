#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "SettingEnums.h"

#include <QList>
#include <QObject>
#include <QString>

class AvDeviceInfo;

// What the PTZ view model needs beyond the registry: the device controls, the preview
// items and their geometry, the saved guide preference and the notices of those
// services. Lives on the GUI thread. An empty key stands for the controlled device.
class PtzPeers : public QObject {
    Q_OBJECT
public:
    // One item of the preview list; a missing item has an empty key and no info.
    struct PreviewSlot {
        QString deviceKey;
        AvDeviceInfo* info = nullptr;
    };

    virtual void sendSetMusicMode(const QString& deviceKey, MusicMode mode) = 0;
    virtual void sendSetDenoiseMode(const QString& deviceKey, DenoiseMode mode) = 0;
    virtual void sendSetImageHdrSwitch(const QString& deviceKey, bool on) = 0;
    virtual void sendSetLowLightSwitch(const QString& deviceKey, bool on) = 0;
    virtual void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on) = 0;
    virtual void sendSetAutoShutdownTime(const QString& deviceKey, TimeType time) = 0;
    virtual void sendSetSingleClickOfPower(const QString& deviceKey, SingleClickFunType fun) = 0;
    virtual void sendSetPrivacyTriggerTime(const QString& deviceKey, TimeType time) = 0;
    virtual void sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on) = 0;
    virtual void resetCloud(const QString& deviceKey) = 0;
    virtual void restoreEffectParams(const QString& deviceKey) = 0;
    virtual void resetFactory(const QString& deviceKey) = 0;
    virtual void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) = 0;
    virtual void sendSetObjectTrack(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y,
                                    float w, float h, float conf) = 0;
    virtual void sendSetObjectTrackReport(const QString& deviceKey, bool enable) = 0;
    virtual void sendGetObjectTrack(const QString& deviceKey) = 0;
    virtual void sendGetObjectTrackReport(const QString& deviceKey) = 0;
    virtual void sendSetDeviceAlias(const QString& deviceKey, const QString& alias) = 0;

    // The preview items in list order.
    virtual QList<PreviewSlot> previewItems() const = 0;
    // 0 off, 1 selecting, 2 active.
    virtual int areaClipState(const QString& deviceKey) const = 0;
    // The saved preference that hides the tracking guide.
    virtual bool objectTrackGuideHidden() const = 0;

signals:
    void objectTrackReport(QString deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
                           float conf);
    void setObjectTrackResult(QString deviceKey, ObjectTrackMode mode, bool success, quint8 code);
    void setDeviceAliasResult(QString deviceKey, bool success);
    // Delivered queued by the view model.
    void areaClipStateChanged(QString deviceKey, int state);
    void wirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps);
};
