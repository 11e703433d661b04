#pragma once

#include "PtzDeviceContext.h"
#include "VnClock.h"
#include "VnClockTimer.h"

#include <QString>
#include <QVariant>

#include <optional>

// Gimbal and mounting of the controlled device: the stabilisation mode and follow speed
// with their option lists, the roll axis, leaving the gimbal's protection, the mounting
// orientation, reversed PTZ, automatic rotation, the video direction and pairing the
// remote. GUI thread only.
class PtzGimbal : private PtzFeature {
public:
    static constexpr qint64 kGimbalProtectExitMs = 3000;

    explicit PtzGimbal(const PtzDeviceContext& context);

    QVariantList gimbalModeOptions() const;
    QVariantList gimbalFollowSpeedOptions() const;
    bool stabilizePitchOnly() const;
    bool gimbalProtectExiting() const { return gimbalProtectExiting_; }
    void setGimbalProtectExiting(bool v);

    void changeGimbalMode(QString deviceKey, int mode);
    void changeGimbalFollowSpeed(QString deviceKey, int level);
    void changeRollAxis(QString deviceKey, int angle);
    void exitGimbalProtect(QString deviceKey);
    void changeDevicePlacementOrientation(QString deviceKey, int orientation);
    void changeReversePTZ(QString deviceKey, bool isReverse);
    void changeIsAutoRotateWhenUpDown(QString deviceKey, bool isAuto);
    void changeUvcVideoDirection(QString deviceKey, int dir);
    void changeUnionRemote(QString deviceKey);

    // Tells that the three gimbal properties may have changed.
    void emitGimbalSignals();
    // Ends a pending exit from the protection: no key, no timer, not exiting.
    void finishGimbalProtectExit();
    void onGimbalProtectChanged(const QString& deviceKey, bool isProtect);
    // A device went away: the exit ends when it was that device's.
    void onDeviceDisconnected(const QString& deviceKey);

private:
    template <typename Field> std::optional<int> storedValue(Field field) const;

    bool gimbalProtectExiting_ = false;
    QString gimbalExitDeviceKey_;
    quint64 gimbalExitToken_ = 0;
    quint64 gimbalExitTimerToken_ = 0;
    vn::ClockTimer gimbalExitTimer_;
};
