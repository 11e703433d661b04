#pragma once

#include "VnClockTimer.h"

#include <QObject>
#include <QString>

// Hides the camera's transient "off" reports while it takes over a new target: armed by
// each target request, it asks for a refresh when it runs out or is fired early.
class ObjectTrackRetargetGuard : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1500;

    explicit ObjectTrackRetargetGuard(vn::Clock clock = {}, QObject* parent = nullptr);

    void arm(const QString& deviceKey);
    void cancel();
    void fire(const QString& deviceKey);
    bool isActive() const { return timer_.isActive(); }
    QString pendingDeviceKey() const { return pendingDeviceKey_; }

signals:
    void refreshRequired(QString deviceKey);

private:
    vn::ClockTimer timer_;
    QString pendingDeviceKey_;
};
