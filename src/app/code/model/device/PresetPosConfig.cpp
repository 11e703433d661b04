/*
 * Converts a preset to and from a JSON object whose keys equal the member names. Reading is
 * lenient for the zoom numbers, which toInt64 accepts as numbers, text or bools, and an optional
 * roll position stays absent when it was never set.
 */
#include "PresetPosConfig.h"

#include "JsonRead.h"

namespace {

// A 64-bit integer from a number, a numeric text or a bool; empty otherwise.
std::optional<qint64> toInt64(const QJsonValue& v)
{
    if (v.isBool()) {
        return v.toBool() ? 1 : 0;
    }
    // The clamp comes before the cast because converting a double outside the range of qint64 is
    // undefined behaviour. The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.isDouble()) {
        return static_cast<qint64>(std::trunc(vn::json::clampToInt64Range(v.toDouble())));
    }
    // Whole numbers are parsed as integers first to stay exact: "9007199254740993" would lose its
    // last digit as a double. Text such as "120.9" or "1e3" falls through to the double parse and
    // gives 120 or 1000. "inf" and "nan" parse as doubles too, so isfinite turns them away.
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok) {
            return i;
        }
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d)) {
            return static_cast<qint64>(std::trunc(vn::json::clampToInt64Range(d)));
        }
    }
    return std::nullopt;
}

}  // namespace

QJsonObject PresetPosConfig::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("presetPosKey"), presetPosKey);
    o.insert(QStringLiteral("icon"), icon);
    o.insert(QStringLiteral("yawPos"), double(yawPos));
    o.insert(QStringLiteral("pitchPos"), double(pitchPos));
    // Left out when unset, so that reading the object into a fresh preset keeps "no roll" distinct
    // from a roll of 0.
    if (rollPos) {
        o.insert(QStringLiteral("rollPos"), double(*rollPos));
    }
    o.insert(QStringLiteral("zoomValue"), zoomValue);
    o.insert(QStringLiteral("isVirtualPreset"), isVirtualPreset);
    o.insert(QStringLiteral("softZoom"), double(softZoom));
    o.insert(QStringLiteral("ptzX"), double(ptzX));
    o.insert(QStringLiteral("ptzY"), double(ptzY));
    o.insert(QStringLiteral("ptzW"), double(ptzW));
    o.insert(QStringLiteral("ptzH"), double(ptzH));
    o.insert(QStringLiteral("resolutionWidth"), resolutionWidth);
    o.insert(QStringLiteral("resolutionHeight"), resolutionHeight);
    o.insert(QStringLiteral("fps"), double(fps));
    o.insert(QStringLiteral("hardwareZoom"), hardwareZoom);
    return o;
}

void PresetPosConfig::fromJson(const QJsonObject& o)
{
    using namespace vn::json;
    readString(o, "presetPosKey", presetPosKey);
    readString(o, "icon", icon);
    readFloat(o, "yawPos", yawPos);
    readFloat(o, "pitchPos", pitchPos);
    // A missing key leaves rollPos as it was, but a present key without a usable number sets it to
    // 0, which then counts as a saved roll position.
    if (o.contains(QLatin1String("rollPos"))) {
        const QJsonValue v = o.value(QLatin1String("rollPos"));
        rollPos = vn::json::finiteFloat(v).value_or(0.0f);
    }
    if (o.contains(QLatin1String("zoomValue"))) {
        // An unusable value keeps the member's current content, so a fresh preset stays at its
        // default.
        if (const auto v = toInt64(o.value(QLatin1String("zoomValue")))) {
            zoomValue = *v;
        }
    }
    readBool(o, "isVirtualPreset", isVirtualPreset);
    readFloat(o, "softZoom", softZoom);
    readFloat(o, "ptzX", ptzX);
    readFloat(o, "ptzY", ptzY);
    readFloat(o, "ptzW", ptzW);
    readFloat(o, "ptzH", ptzH);
    readInt32(o, "resolutionWidth", resolutionWidth);
    readInt32(o, "resolutionHeight", resolutionHeight);
    readFloat(o, "fps", fps);
    if (o.contains(QLatin1String("hardwareZoom"))) {
        if (const auto v = toInt64(o.value(QLatin1String("hardwareZoom")))) {
            hardwareZoom = *v;
        }
    }
}
