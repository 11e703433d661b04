#include "AuthTypes.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

qint64 secondsOf(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    // Out-of-range numbers saturate instead of being undefined.
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(d);
}

QString textOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QStringList listOf(const QJsonObject& o, const char* key)
{
    QStringList out;
    for (const QJsonValue& v : o.value(QLatin1String(key)).toArray())
        out << (v.isString() ? v.toString() : QString());
    return out;
}

qint64 intOf(const QJsonObject& o, const char* key, qint64 def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInteger(def) : def;
}

}  // namespace

bool AuthToken::isAccessExpired() const
{
    return isAccessExpired(QDateTime::currentSecsSinceEpoch());
}

bool AuthToken::isRefreshExpired() const
{
    return isRefreshExpired(QDateTime::currentSecsSinceEpoch());
}

QJsonObject AuthToken::toJson() const
{
    return QJsonObject{{"accessToken", accessToken},
                       {"refreshToken", refreshToken},
                       {"accessExpiresAt", accessExpiresAt},
                       {"refreshExpiresAt", refreshExpiresAt}};
}

AuthToken AuthToken::fromJson(const QJsonObject& o)
{
    AuthToken t;
    t.accessToken = textOf(o, "accessToken");
    t.refreshToken = textOf(o, "refreshToken");
    t.accessExpiresAt = secondsOf(o.value(QLatin1String("accessExpiresAt")));
    t.refreshExpiresAt = secondsOf(o.value(QLatin1String("refreshExpiresAt")));
    return t;
}

QJsonObject UserInfo::toJson() const
{
    return QJsonObject{{"userId", userId},
                       {"nickname", nickname},
                       {"headimg", headimg},
                       {"email", email},
                       {"phone", phone},
                       {"gender", gender},
                       {"country", country},
                       {"hobbies", QJsonArray::fromStringList(hobbies)},
                       {"gmail", gmail},
                       {"hobbiesCfg", QJsonArray::fromStringList(hobbiesCfg)},
                       {"region", static_cast<int>(region)},
                       {"authMethod", static_cast<int>(authMethod)}};
}

UserInfo UserInfo::fromJson(const QJsonObject& o)
{
    UserInfo u;
    u.userId = textOf(o, "userId");
    u.nickname = textOf(o, "nickname");
    u.headimg = textOf(o, "headimg");
    u.email = textOf(o, "email");
    u.phone = textOf(o, "phone");
    u.gender = static_cast<qint32>(intOf(o, "gender", 0));
    u.country = textOf(o, "country");
    u.hobbies = listOf(o, "hobbies");
    u.gmail = textOf(o, "gmail");
    u.hobbiesCfg = listOf(o, "hobbiesCfg");
    u.region = static_cast<RegionType>(static_cast<quint8>(intOf(o, "region", 1)));
    u.authMethod = static_cast<AuthMethod>(static_cast<quint8>(intOf(o, "authMethod", 0)));
    return u;
}
