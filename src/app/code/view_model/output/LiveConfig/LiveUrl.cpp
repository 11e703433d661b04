/*
 * Stateless string helpers that build a publish URL, hide the end of a URL for logs and format a
 * duration.
 */
#include "LiveUrl.h"

namespace live_url {

QString publishUrl(const QString& serverUrl, const QString& streamKey)
{
    if (streamKey.isEmpty())
        return serverUrl;
    return serverUrl + QLatin1Char('/') + streamKey;
}

QString masked(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    const qsizetype pathStart = url.indexOf(QLatin1Char('/'), hostStart);
    if (pathStart < 0)
        return url;
    const qsizetype last = url.lastIndexOf(QLatin1Char('/'));
    if (last + 1 >= url.size())
        return url;
    return url.left(last + 1) + QLatin1String("****");
}

// Part seconds are dropped: 3725900 ms gives 01:02:05.
QString elapsedText(quint64 ms)
{
    const quint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace live_url
