#pragma once

#include "PtzPeers.h"

// The PTZ view model's peers in the running program: the device-control service, the
// preview view model, the saved preferences and the global signal hub.
class PtzProgramPeers final : public PtzPeers {
    Q_OBJECT
public:
    PtzProgramPeers();

    void sendSetMusicMode(const QString& deviceKey, MusicMode mode) override;
    void sendSetDenoiseMode(const QString& deviceKey, DenoiseMode mode) override;
    void sendSetImageHdrSwitch(const QString& deviceKey, bool on) override;
    void sendSetLowLightSwitch(const QString& deviceKey, bool on) override;
    void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on) override;
    void sendSetAutoShutdownTime(const QString& deviceKey, TimeType time) override;
    void sendSetSingleClickOfPower(const QString& deviceKey, SingleClickFunType fun) override;
    void sendSetPrivacyTriggerTime(const QString& deviceKey, TimeType time) override;
    void sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on) override;
    void resetCloud(const QString& deviceKey) override;
    void restoreEffectParams(const QString& deviceKey) override;
    void resetFactory(const QString& deviceKey) override;
    void sendSetDeviceMode(const QString& deviceKey, DeviceMode mode) override;
    void sendSetObjectTrack(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w,
                            float h, float conf) override;
    void sendSetObjectTrackReport(const QString& deviceKey, bool enable) override;
    void sendGetObjectTrack(const QString& deviceKey) override;
    void sendGetObjectTrackReport(const QString& deviceKey) override;
    void sendSetDeviceAlias(const QString& deviceKey, const QString& alias) override;

    QList<PreviewSlot> previewItems() const override;
    int areaClipState(const QString& deviceKey) const override;
    bool objectTrackGuideHidden() const override;

private:
    bool previewReady_ = false;
};
