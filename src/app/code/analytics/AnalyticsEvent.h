#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// One recorded usage event.
struct AnalyticsEvent {
    QString event;
    QJsonObject properties;  // merged with the super properties
    QString userId;          // empty when nobody was identified
    QString sessionId;
    qint64 timestamp = 0;  // ms since the epoch
    QString eventId;       // UUID without braces

    // The form of the pending file. A missing or mistyped key reads as empty or 0.
    QJsonObject toJson() const;
    static AnalyticsEvent fromJson(const QJsonObject& o);
};

// Delivers batches of events. reportEvents calls done exactly once, now or later, on
// the thread that owns the reporter: true when the batch was delivered.
class IAnalyticsReporter {
public:
    virtual ~IAnalyticsReporter() = default;
    virtual void reportEvents(const QList<AnalyticsEvent>& events, std::function<void(bool)> done) = 0;
    virtual QString name() const = 0;
};
