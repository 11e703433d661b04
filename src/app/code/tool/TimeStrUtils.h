#pragma once

#include <QObject>
#include <QString>

// Time texts. Reached through the process-wide instance().
class TimeStrUtils : public QObject {
    Q_OBJECT
public:
    static TimeStrUtils* instance();
    // Local now as "yyyyMMddHHmmsszzz".
    QString getCurrentTimeWithMs() const;
    // "hh:mm:ss" with unlimited hours.
    QString getRecordTimeStr(int seconds) const;

private:
    TimeStrUtils() = default;
};
