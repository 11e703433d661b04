#pragma once

// Helpers shared by the reply cases of the command families.

#include "VnHidCmdDefs.h"

#include <QByteArray>

namespace hidconfig {

// Dispatch value of a V2 head: the type byte counts by its function type only.
constexpr quint32 dispatchValue(const VnHidCmdV2Head& h)
{
    return (quint32(h.protocolId) << 24) | (quint32(h.type & 0x1F) << 16) | (quint32(h.group) << 8) | h.cmd;
}

inline const quint8* dataOf(const QByteArray& bytes)
{
    return reinterpret_cast<const quint8*>(bytes.constData());
}

inline const char* boolText(bool b)
{
    return b ? "true" : "false";
}

constexpr quint8 kSendTimeout = 50;
constexpr quint8 kCodeOk = 0x20;

}  // namespace hidconfig
