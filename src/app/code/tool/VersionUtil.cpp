/*
 * Turns build-time strings and 16-bit firmware numbers into version text; the release mode in
 * AppConfig decides whether the beta suffix appears.
 */
#include "VersionUtil.h"

#include "AppConfig.h"

#ifndef VN_APP_VERSION
#error "VN_APP_VERSION comes from the build system"
#endif
#ifndef VN_BUILD_INFO
#error "VN_BUILD_INFO comes from the build system"
#endif

QString MacVersion::getMacAppVersion()
{
    return QStringLiteral(VN_APP_VERSION);
}

QString VersionUtil::getVersion()
{
    return MacVersion::getMacAppVersion();
}

QString VersionUtil::getVersionStr()
{
    QString s = QStringLiteral("V") + getVersion();
    if (!AppConfig::Instance()->isReleaseMode())
        s += QStringLiteral("-Beta.6");
    return s;
}

QString VersionUtil::getBuildInfoStr()
{
    return QStringLiteral(VN_BUILD_INFO);
}

QString VersionUtil::convertVersion(quint16 version)
{
    // Hex drops leading zeros, so the digit count picks the form: 0x0012 becomes "12", then
    // "0.1.2".
    QString s = QString::number(version, 16);
    switch (s.size()) {
    case 1:
        return QStringLiteral("0.0.") + s;
    case 2:
        return QStringLiteral("0.%1.%2").arg(s[0]).arg(s[1]);
    case 3:
        return QStringLiteral("%1.%2.%3").arg(s[0]).arg(s[1]).arg(s[2]);
    default:
        // A zero that pads the last part is dropped: 0x1203 gives "1.2.3", 0x1200 gives "1.2.0".
        if (s[2] == QLatin1Char('0'))
            s.remove(2, 1);
        s.insert(2, QLatin1Char('.'));
        s.insert(1, QLatin1Char('.'));
        return s;
    }
}
