#pragma once

#include "VnInstalled.h"

#include <QObject>
#include <QString>

// Time texts. Reached through the process-wide instance().
class TimeStrUtils : public QObject {
    Q_OBJECT
public:
    // The process's one: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static TimeStrUtils* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<TimeStrUtils>& installed();
    TimeStrUtils() = default;

    // Local now as "yyyyMMddHHmmsszzz".
    QString getCurrentTimeWithMs() const;
    // "hh:mm:ss" with unlimited hours.
    QString getRecordTimeStr(int seconds) const;
};
