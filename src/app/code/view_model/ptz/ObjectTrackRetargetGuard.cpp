/*
 * Runs a one-shot wait for one device key at a time; the timeout and an early fire() both end in a
 * single refreshRequired for that key.
 */
#include "ObjectTrackRetargetGuard.h"

ObjectTrackRetargetGuard::ObjectTrackRetargetGuard(vn::Clock clock, QObject* parent) : QObject(parent), timer_(clock)
{
    timer_.setSingleShot(true);
    connect(&timer_, &vn::ClockTimer::timeout, this, [this] { fire(pendingDeviceKey_); });
}

void ObjectTrackRetargetGuard::arm(const QString& deviceKey)
{
    cancel();
    if (deviceKey.isEmpty())
        return;
    pendingDeviceKey_ = deviceKey;
    timer_.start(kIntervalMs);
}

void ObjectTrackRetargetGuard::cancel()
{
    timer_.stop();
    pendingDeviceKey_.clear();
}

void ObjectTrackRetargetGuard::fire(const QString& deviceKey)
{
    if (deviceKey.isEmpty() || deviceKey != pendingDeviceKey_)
        return;
    // Copied first, because in the timeout handler deviceKey refers to pendingDeviceKey_ itself,
    // which cancel() clears.
    const QString key = deviceKey;
    cancel();
    emit refreshRequired(key);
}
