#pragma once

#include "BackdoorDeviceConfig.h"
#include "SupportDeviceConfig.h"
#include "ReferenceTables.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// Every test starts from empty tables and no mapping.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SupportDeviceConfig::reset();
        BackdoorDeviceConfig::reset();
        BackdoorDeviceConfig::setConfigFolder(QString());
    }
    void TearDown() override
    {
        SupportDeviceConfig::reset();
        BackdoorDeviceConfig::reset();
        BackdoorDeviceConfig::setConfigFolder(QString());
    }
};

inline QList<QStringList> parseMdRows(const char* md)
{
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(md).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(QLatin1Char('|'));
        cells.removeFirst();
        cells.removeLast();
        for (QString& c : cells) {
            c = c.trimmed();
        }
        rows.append(cells);
    }
    return rows;
}

inline uint hexCell(const QString& s) { return s.toUInt(nullptr, 16); }

// The 93 supported rows, in order, as published.
inline QList<UsbSupportDevice> referenceSupportRows()
{
    QList<UsbSupportDevice> head, tail;
    static const QRegularExpression kindRe(QStringLiteral("\\((\\d)\\)"));
    for (const QStringList& c : parseMdRows(kSupportRowsMd)) {
        UsbSupportDevice d;
        d.vendorId = hexCell(c[1]);
        d.productId = hexCell(c[2]);
        d.kind = kindRe.match(c[3]).captured(1).toUShort();
        d.usagePage = hexCell(c[4]);
        d.protocolVer = c[5].toUShort();
        d.flags = hexCell(c[6]);
        (c[0].toInt() <= 5 ? head : tail).append(d);
    }
    QList<UsbSupportDevice> all = head;
    for (const QString& p : QString::fromUtf8(kExcludedPidsText).split(QStringLiteral(", "))) {
        all.append(UsbSupportDevice{0x328F, quint16(hexCell(p)), 4, 0, 0, 0x01});
    }
    all += tail;
    return all;
}
