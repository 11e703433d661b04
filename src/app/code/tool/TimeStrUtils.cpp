#include "TimeStrUtils.h"

#include <QDateTime>

TimeStrUtils* TimeStrUtils::instance()
{
    static TimeStrUtils* s = new TimeStrUtils;
    return s;
}

QString TimeStrUtils::getCurrentTimeWithMs() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString TimeStrUtils::getRecordTimeStr(int seconds) const
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
