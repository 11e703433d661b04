#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Which device an offline firmware file is meant for.
struct OfflineFirmwareInfo {
    bool found = false;  // a vendor and product id pair was found in the file name
    quint16 vid = 0;
    quint16 pid = 0;
    bool confirmedByContent = false;  // the pair also occurs in the file's bytes
    bool ambiguous = false;           // the name holds more than one pair
};

// Tells from an offline firmware file alone which device it is for: a vendor and a
// product id as two four-digit hexadecimal fields of the file name, confirmed when
// the same ids occur in the file. Keeps no state; reads the file, never writes it.
class OfflineFirmwareInspector {
public:
    // Largest file whose content is searched.
    static constexpr qint64 kMaxContentBytes = 16777216;

    static OfflineFirmwareInfo inspect(const QString& path);

    // The pair of the name fields (the last one wins) and the number of pairs found.
    static int findIdPair(const QString& completeBaseName, quint16& vid, quint16& pid);
    // The ids in the bytes, most significant byte first or least significant byte first.
    static bool contentHasIds(const QByteArray& bytes, quint16 vid, quint16 pid);
};
