#pragma once

// A received HID message as the upper layers get it: the sender, the bytes and the
// length as received, and their decode (VnHidReply), made once.

#include "VnHidReply.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// The decode of a message held in a byte array that claims `claimed` bytes.
inline VnHidReply vnHidDecodeReply(const QByteArray& data, std::size_t claimed)
{
    return vnHidDecodeReply(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()), claimed);
}

struct VnHidReport {
    quint16 vid = 0;
    quint16 pid = 0;
    QString sn;
    QByteArray data;
    // The length the message claimed; reply.size is what may be read of data.
    std::size_t length = 0;
    VnHidReply reply;

    static VnHidReport decode(quint16 vid, quint16 pid, QString sn, QByteArray data, std::size_t length)
    {
        VnHidReport r{vid, pid, std::move(sn), std::move(data), length, {}};
        r.reply = vnHidDecodeReply(r.data, length);
        return r;
    }

    const quint8* bytes() const { return reinterpret_cast<const quint8*>(data.constData()); }
};
