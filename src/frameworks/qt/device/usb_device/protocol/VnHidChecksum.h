#pragma once

// Checksums of the device links and ready-made V2 upgrade reports.

#include "VnHidCmdDefs.h"

#include <QByteArray>
#include <QString>

// CRC-4 (x^4 + x^2 + x + 1, MSB first, init 0) over the halves of p[0], p[1] and the low half of p[2].
quint8 calc_crc4(const quint8* p);
// CRC-8/MAXIM-DOW.
quint8 calc_crc8(const char* data, quint16 len);
// CRC-8/SMBUS.
quint8 ecp_calc_crc8(const quint8* data, quint16 len);
// CRC-16/XMODEM.
quint16 calc_rcr16(const char* data, quint16 len);
// XOR of all 4-bit halves / all bytes; -1 when out or data is null.
int lib_uart_device_xor4(quint8* out, const void* data, int len);
int lib_uart_device_xor8(quint8* out, const void* data, int len);

QByteArray genStartUpgDeviceCmd();
QByteArray genEndUpgDeviceCmd();
QByteArray genStartUpgTargetCmd(LibHidDeviceType_e chip);
QByteArray genEndUpgTargetCmd(LibHidDeviceType_e chip);
// true and a 32-byte report when the UTF-8 version is 5 to 24 bytes; else out is untouched.
bool genUpdateVersionCmd(const QString& version, QByteArray& out);
