#pragma once

#include "DeviceType.h"
#include "HidDeviceParams.h"
#include "VnInstalled.h"

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QSet>

inline size_t qHash(FocusMode mode, size_t seed = 0) noexcept { return ::qHash(quint8(mode), seed); }

// Metering and focus modes a model offers, and the model's default of each.
// Queries resolve mapped product ids to their template; read-only, any thread.
class DeviceCtrlConfigHelper {
public:
    struct ModeConfig {
        QSet<FocusMode> supportedModes;
        FocusMode defaultMode = FocusMode::Center;
    };

    // The process's table: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static DeviceCtrlConfigHelper* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<DeviceCtrlConfigHelper>& installed();

    DeviceCtrlConfigHelper();

    QSet<FocusMode> getSupportedMeterModes(const DeviceType& type) const;
    QSet<FocusMode> getSupportedFocusModes(const DeviceType& type) const;
    FocusMode getDefaultMeterMode(const DeviceType& type) const;
    FocusMode getDefaultFocusMode(const DeviceType& type) const;
    bool isMeterModeSupported(const DeviceType& type, const FocusMode& mode) const;
    bool isFocusModeSupported(const DeviceType& type, const FocusMode& mode) const;
    bool isMeterModeAvailable(const DeviceType& type) const;
    bool isFocusModeAvailable(const DeviceType& type) const;
    QList<DeviceType> getMeterModeSupportedDeviceTypes() const;
    QList<DeviceType> getFocusModeSupportedDeviceTypes() const;

private:
    void initMeterModeConfigs();
    void initFocusModeConfigs();

    QMap<DeviceType, ModeConfig> meterModeConfigs;
    QMap<DeviceType, ModeConfig> focusModeConfigs;
};
