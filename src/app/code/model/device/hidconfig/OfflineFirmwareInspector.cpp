/*
 * Works out the target of a firmware file from its name and uses the content only as a second
 * opinion. The path is checked first, then the name is searched for an id pair, and a file of
 * acceptable size is read and searched for the same ids. Without a pair in the name the content is
 * not read at all. A failed content check does not withdraw the result, it only leaves it
 * unconfirmed.
 */
#include "OfflineFirmwareInspector.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Tests each field with its left neighbour, so pairs may overlap: "fw_1234_abcd" gives one pair,
// while "1234_abcd_5678" gives two and returns abcd and 5678. With no pair, vid and pid are left
// untouched.
int OfflineFirmwareInspector::findIdPair(const QString& completeBaseName, quint16& vid, quint16& pid)
{
    static const QRegularExpression idField(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    const QStringList fields = completeBaseName.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    int pairs = 0;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        if (!idField.match(fields[i - 1]).hasMatch() || !idField.match(fields[i]).hasMatch())
            continue;
        vid = quint16(fields[i - 1].toUInt(nullptr, 16));
        pid = quint16(fields[i].toUInt(nullptr, 16));
        ++pairs;
    }
    return pairs;
}

bool OfflineFirmwareInspector::contentHasIds(const QByteArray& bytes, quint16 vid, quint16 pid)
{
    // The ids must be adjacent, vendor first. For 0x1234 and 0xABCD the searches are for 12 34 AB
    // CD and 34 12 CD AB.
    const char big[4] = {char(vid >> 8), char(vid & 0xFF), char(pid >> 8), char(pid & 0xFF)};
    const char little[4] = {char(vid & 0xFF), char(vid >> 8), char(pid & 0xFF), char(pid >> 8)};
    return bytes.contains(QByteArrayView(big, 4)) || bytes.contains(QByteArrayView(little, 4));
}

OfflineFirmwareInfo OfflineFirmwareInspector::inspect(const QString& path)
{
    OfflineFirmwareInfo info;
    if (path.isEmpty())
        return info;
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) {
        qWarning().noquote() << "[OfflineFirmwareInspector] file not exist:" << path;
        return info;
    }
    quint16 vid = 0, pid = 0;
    const int pairs = findIdPair(file.completeBaseName(), vid, pid);
    if (pairs == 0) {
        qWarning().noquote() << "[OfflineFirmwareInspector] target id not found in file name:" << file.fileName();
        return info;
    }
    bool confirmed = false;
    // The file is read into memory in one piece, hence the limit; a file of exactly
    // kMaxContentBytes is still read.
    if (file.size() > kMaxContentBytes) {
        qInfo().noquote() << "[OfflineFirmwareInspector] file too large, skip content check, size:" << file.size();
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "[OfflineFirmwareInspector] open failed:" << path;
        } else {
            const QByteArray bytes = f.readAll();
            f.close();
            confirmed = contentHasIds(bytes, vid, pid);
        }
    }
    qInfo().noquote() << "[OfflineFirmwareInspector] inspect done, file:" << file.fileName()
                      << "| vid:" << QString::number(vid, 16) << "| pid:" << QString::number(pid, 16)
                      << "| confirmedByContent:" << (confirmed ? "true" : "false")
                      << "| ambiguous:" << (pairs > 1 ? "true" : "false");
    // Found depends on the name alone, so callers have to look at confirmedByContent and ambiguous
    // themselves.
    info.found = true;
    info.vid = vid;
    info.pid = pid;
    info.confirmedByContent = confirmed;
    info.ambiguous = pairs > 1;
    return info;
}
