#include "ProtobufCodec.h"

#include <algorithm>
#include <limits>

namespace {

// Positions are 32-bit: a larger input is read no further than they reach.
qint32 readableSize(const QByteArray& data)
{
    return static_cast<qint32>(std::min<qsizetype>(data.size(), std::numeric_limits<qint32>::max()));
}

bool readVarint(const QByteArray& data, qint32& pos, quint64& value)
{
    value = 0;
    for (int shift = 0;; shift += 7) {
        if (pos >= readableSize(data))
            return false;
        const quint8 b = static_cast<quint8>(data.at(pos++));
        value |= static_cast<quint64>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return true;
        if (shift >= 63)
            return false;
    }
}

}  // namespace

void ProtobufCodec::appendVarint(QByteArray& out, quint64 value)
{
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

void ProtobufCodec::appendKey(QByteArray& out, int field, int wireType)
{
    const quint64 key = (static_cast<quint64>(static_cast<qint64>(field)) << 3) | static_cast<quint64>(wireType);
    appendVarint(out, key);
}

void ProtobufCodec::appendInt32(QByteArray& out, int field, int value)
{
    if (value == 0)
        return;
    appendKey(out, field, 0);
    appendVarint(out, static_cast<quint32>(value));
}

void ProtobufCodec::appendInt64(QByteArray& out, int field, qint64 value)
{
    if (value == 0)
        return;
    appendKey(out, field, 0);
    appendVarint(out, static_cast<quint64>(value));
}

void ProtobufCodec::appendString(QByteArray& out, int field, const QString& text, bool emitEmpty)
{
    if (text.isEmpty() && !emitEmpty)
        return;
    const QByteArray utf8 = text.toUtf8();
    appendKey(out, field, 2);
    appendVarint(out, static_cast<quint64>(utf8.size()));
    out.append(utf8);
}

void ProtobufCodec::appendBytes(QByteArray& out, int field, const QByteArray& payload)
{
    if (payload.isEmpty())
        return;
    appendKey(out, field, 2);
    appendVarint(out, static_cast<quint64>(payload.size()));
    out.append(payload);
}

bool ProtobufCodec::readField(const QByteArray& data, qint32& pos, qint32& number, Field& field, bool& dropped)
{
    dropped = false;
    quint64 key = 0;
    if (!readVarint(data, pos, key))
        return false;
    number = static_cast<qint32>(static_cast<quint32>(key >> 3));
    const int wireType = static_cast<int>(key & 7);
    field.wireType = wireType;
    const qint32 size = readableSize(data);
    const quint64 left = static_cast<quint64>(size - pos);
    switch (wireType) {
    case 0: {
        quint64 v = 0;
        if (!readVarint(data, pos, v))
            return false;
        field.varint = static_cast<qint64>(v);
        return true;
    }
    case 2: {
        quint64 len = 0;
        if (!readVarint(data, pos, len))
            return false;
        // Compared as unsigned 64-bit before narrowing: a huge length must not wrap.
        if (len > static_cast<quint64>(size - pos))
            return false;
        field.bytes = data.mid(pos, static_cast<qsizetype>(len));
        pos += static_cast<qint32>(len);
        return true;
    }
    case 1:    // 64-bit
    case 5: {  // 32-bit
        const qint32 width = wireType == 1 ? 8 : 4;
        if (left < static_cast<quint64>(width))
            return false;
        pos += width;
        dropped = true;
        return true;
    }
    default: return false;
    }
}

template <class Keep> void ProtobufCodec::readFields(const QByteArray& data, Keep&& keep)
{
    qint32 pos = 0;
    while (pos < readableSize(data)) {
        Field f;
        qint32 number = 0;
        bool dropped = false;
        if (!readField(data, pos, number, f, dropped))
            break;
        if (!dropped && number > 0)
            keep(number, f);
    }
}

ProtobufCodec::FieldMap ProtobufCodec::decode(const QByteArray& data)
{
    FieldMap map;
    readFields(data, [&map](qint32 number, const Field& f) { map.insert(number, f); });
    return map;
}

ProtobufCodec::RepeatedFieldMap ProtobufCodec::decodeAll(const QByteArray& data)
{
    RepeatedFieldMap map;
    readFields(data, [&map](qint32 number, const Field& f) { map[number].append(f); });
    return map;
}
