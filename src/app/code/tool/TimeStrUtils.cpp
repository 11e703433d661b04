/*
 * Formats the local time and durations as text, and keeps the process-wide instance in a
 * constant-initialised holder that builds it through makeTexts.
 */
#include "TimeStrUtils.h"

#include <QDateTime>

namespace {

TimeStrUtils* makeTexts()
{
    return new TimeStrUtils();
}

constinit vn::Installed<TimeStrUtils> g_installed{"TimeStrUtils", &makeTexts};

}  // namespace

TimeStrUtils* TimeStrUtils::instance()
{
    return g_installed.get();
}

vn::Installed<TimeStrUtils>& TimeStrUtils::installed()
{
    return g_installed;
}

QString TimeStrUtils::getCurrentTimeWithMs() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString TimeStrUtils::getRecordTimeStr(int seconds) const
{
    // Two is a minimum width, so 3725 gives "01:02:05" and 360000 gives "100:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
