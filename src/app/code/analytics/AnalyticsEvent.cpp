/*
 * Turns one usage event into a JSON object and back, for storage in the pending file. Both
 * directions must use the same six keys, because a key that differs on one side reads back as its
 * default value.
 */
#include "AnalyticsEvent.h"

QJsonObject AnalyticsEvent::toJson() const
{
    return QJsonObject{{QStringLiteral("event"), event},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("userId"), userId},
                       {QStringLiteral("sessionId"), sessionId},
                       {QStringLiteral("timestamp"), static_cast<double>(timestamp)},
                       {QStringLiteral("eventId"), eventId}};
}

AnalyticsEvent AnalyticsEvent::fromJson(const QJsonObject& o)
{
    AnalyticsEvent e;
    e.event = o.value(QStringLiteral("event")).toString();
    e.properties = o.value(QStringLiteral("properties")).toObject();
    e.userId = o.value(QStringLiteral("userId")).toString();
    e.sessionId = o.value(QStringLiteral("sessionId")).toString();
    // A double holds integers exactly up to 2^53, so present-day millisecond times (around 1.7e12)
    // survive the round trip.
    const double ts = o.value(QStringLiteral("timestamp")).toDouble();
    // Truncated; a value outside the 64-bit range (or NaN) reads as 0.
    e.timestamp = (ts > -9.2e18 && ts < 9.2e18) ? static_cast<qint64>(ts) : 0;
    e.eventId = o.value(QStringLiteral("eventId")).toString();
    return e;
}
