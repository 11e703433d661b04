#pragma once

#include <QObject>
#include <QString>

// Storage size texts.
class TypeConversion : public QObject {
    Q_OBJECT
public:
    enum StorageUnit { Bytes = 0, KB = 1, MB = 2, GB = 3, TB = 4 };
    Q_ENUM(StorageUnit)

    // "<value> <unit>" with exactly clampDecimalPlaces(decimals) decimals.
    static QString bytesToUnitString(qint64 bytes, StorageUnit unit, int decimals);
    // 0..10; values outside are corrected with a warning.
    static int clampDecimalPlaces(int decimals);
};
