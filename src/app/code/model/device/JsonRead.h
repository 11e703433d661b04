#pragma once

// Tolerant readers of JSON members: a missing or mistyped member leaves the
// target as it was, unless a function says otherwise.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

namespace vn::json {

// A whole number within the signed 32-bit range, else empty.
inline std::optional<qint32> wholeInt32(const QJsonValue& v)
{
    if (!v.isDouble()) {
        return std::nullopt;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<qint32>::min() ||
        d > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(d);
}

// A number as a 32-bit integer: 0 when it is not a whole number in range.
inline qint32 toInt32OrZero(const QJsonValue& v) { return wholeInt32(v).value_or(0); }

inline double clampToInt64Range(double d)
{
    if (d >= 9.2233720368547758e18) {
        return 9.2233720368547748e18;
    }
    if (d <= -9.2233720368547758e18) {
        return -9.2233720368547758e18;
    }
    return d;
}

inline void readString(const QJsonObject& o, const char* key, QString& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) {
        out = v.toString();
    }
}

inline void readBool(const QJsonObject& o, const char* key, bool& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool()) {
        out = v.toBool();
    }
}

// A number within the range of a float, else empty (a larger one would turn
// into an infinity, which the JSON text cannot carry back).
inline std::optional<float> finiteFloat(const QJsonValue& v)
{
    if (!v.isDouble()) {
        return std::nullopt;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
        return std::nullopt;
    }
    return static_cast<float>(d);
}

inline void readFloat(const QJsonObject& o, const char* key, float& out)
{
    if (const auto v = finiteFloat(o.value(QLatin1String(key)))) {
        out = *v;
    }
}

inline void readInt32(const QJsonObject& o, const char* key, qint32& out)
{
    if (const auto v = wholeInt32(o.value(QLatin1String(key)))) {
        out = *v;
    }
}

}  // namespace vn::json
