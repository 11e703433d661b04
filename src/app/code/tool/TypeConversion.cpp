/*
 * Turns a byte count into text in a chosen unit, with 1024 as the step between units.
 * bytesToUnitString limits the decimals through clampDecimalPlaces, scales, rounds and adds the
 * name from unitText.
 */
#include "TypeConversion.h"

#include <QDebug>

#include <cmath>

namespace {
QString unitText(TypeConversion::StorageUnit unit)
{
    switch (unit) {
    case TypeConversion::Bytes: return QStringLiteral("Bytes");
    case TypeConversion::KB: return QStringLiteral("KB");
    case TypeConversion::MB: return QStringLiteral("MB");
    case TypeConversion::GB: return QStringLiteral("GB");
    case TypeConversion::TB: return QStringLiteral("TB");
    }
    // Reached only by a value outside the enumerators, since the switch covers the five named
    // units.
    return QStringLiteral("Unknown");
}
}  // namespace

int TypeConversion::clampDecimalPlaces(int decimals)
{
    if (decimals < 0) {
        qWarning() << "[TypeConversion] " << "小数位数不能为负数，已修正为0";
        return 0;
    }
    if (decimals > 10) {
        qWarning() << "[TypeConversion] " << "小数位数超过最大限制(10)，已修正为10";
        return 10;
    }
    return decimals;
}

QString TypeConversion::bytesToUnitString(qint64 bytes, StorageUnit unit, int decimals)
{
    // A negative count in KB or above gives a bare "0 KB", without the decimals asked for; in
    // Bytes it is formatted as it is.
    if (bytes < 0 && unit != Bytes) {
        qWarning() << "[TypeConversion] " << "负数字节数";
        return QStringLiteral("%1 %2").arg(0).arg(unitText(unit));
    }
    const int d = clampDecimalPlaces(decimals);
    double factor = 1.0;
    switch (unit) {
    case Bytes: factor = 1.0; break;
    case KB: factor = 1.0 / 1024.0; break;
    case MB: factor = 1.0 / (1024.0 * 1024.0); break;
    case GB: factor = 1.0 / (1024.0 * 1024.0 * 1024.0); break;
    case TB: factor = 1.0 / (1024.0 * 1024.0 * 1024.0 * 1024.0); break;
    }
    double value = double(bytes) * factor;
    if (d != 0) {
        const double scale = std::pow(10.0, d);
        // Rounds halves away from zero before formatting: 1280 bytes in KB with one decimal is
        // 1.25, then 12.5, 13 and "1.3 KB". With no decimals, the formatting below does the
        // rounding.
        value = std::round(value * scale) / scale;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', d), unitText(unit));
}
