/*
 * Declares the concrete peer object that view models receive through the abstract interface, which
 * lets them run without naming the services behind it. Constructing it starts the flow of reports;
 * the overrides carry requests the other way.
 */
#pragma once

#include "UvcConfigPeers.h"

// The image-parameter view models' peers in the running program: the image-parameter
// service, the device controls, the HID configuration and the USB helper. GUI thread.
class UvcConfigProgramPeers final : public UvcConfigPeers {
    Q_OBJECT
public:
    // Takes no parent, so its owner must manage its lifetime and keep it alive as long as the view
    // models that hold a pointer to it.
    UvcConfigProgramPeers();

    void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto) override;
    void commitSonixParam(const QString& deviceKey, FilterParamKey key) override;
    void changeCurrentFilter(const QString& deviceKey, FilterKey key) override;
    void applyFilter(const QString& deviceKey, FilterKey key) override;
    void sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode) override;
    void sendSetExposureLock(const QString& deviceKey, bool lock) override;
    void sendSetWhiteBalanceLock(const QString& deviceKey, bool lock) override;
    void sendSetFocusLock(const QString& deviceKey, bool lock) override;
    bool getUvcExtLockStatus(const QString& deviceKey, bool& exposureLock, bool& whiteBalanceLock,
                             bool& focusLock) override;
    void sendSetImageHdrSwitch(const QString& deviceKey, bool on) override;
    // Dropped with a warning when no HID configuration is installed; the same holds for
    // sendSetMultiSpectral.
    void sendSetHdmiVideoDir(const QString& deviceKey, quint8 dir) override;
    void sendSetMultiSpectral(const QString& deviceKey, quint8 enable) override;
    DeviceType usbDeviceType(const QString& deviceKey) override;
};
