#pragma once

#include "ProtobufCodec.h"

#include <QStringList>

#include <type_traits>

// Readers of one field of a decoded message. None looks at the wire type: an integer
// field that arrived length-delimited reads as 0, a text field sent as a varint as empty.
namespace proto_fields {

using Field = ProtobufCodec::Field;

inline qint32 int32Of(const Field& f)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(f.varint)));
}

// The field a singular member reads: the last occurrence in a decode map, the first in
// a decodeAll map; null when the field is absent.
inline const Field* fieldAt(const ProtobufCodec::FieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() ? nullptr : &*it;
}

inline const Field* fieldAt(const ProtobufCodec::RepeatedFieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() || it->isEmpty() ? nullptr : &it->first();
}

// A field's value as a member of type T (qint32, qint64, QString or QByteArray).
template <class T> T valueOf(const Field& f)
{
    if constexpr (std::is_same_v<T, qint32>)
        return int32Of(f);
    else if constexpr (std::is_same_v<T, qint64>)
        return f.varint;
    else if constexpr (std::is_same_v<T, QString>)
        return QString::fromUtf8(f.bytes);
    else {
        static_assert(std::is_same_v<T, QByteArray>, "no reader for this member type");
        return f.bytes;
    }
}

inline void appendStrings(QByteArray& out, int n, const QStringList& list)
{
    for (const QString& s : list)
        ProtobufCodec::appendString(out, n, s);
}

// A text field written even when empty (key and zero length).
struct KeptEmpty {
    const QString& text;
};

// One field written by the value's type: integers as varints, text and bytes
// length-delimited, a list as one field per entry.
inline void appendField(QByteArray& out, int n, qint32 v)
{
    ProtobufCodec::appendInt32(out, n, v);
}
inline void appendField(QByteArray& out, int n, qint64 v)
{
    ProtobufCodec::appendInt64(out, n, v);
}
inline void appendField(QByteArray& out, int n, const QString& v)
{
    ProtobufCodec::appendString(out, n, v);
}
inline void appendField(QByteArray& out, int n, KeptEmpty v)
{
    ProtobufCodec::appendString(out, n, v.text, true);
}
inline void appendField(QByteArray& out, int n, const QByteArray& v)
{
    ProtobufCodec::appendBytes(out, n, v);
}
inline void appendField(QByteArray& out, int n, const QStringList& v)
{
    appendStrings(out, n, v);
}

// The values as fields first, first + 1, ... in that order.
template <class... T> QByteArray fieldsFrom(int first, const T&... values)
{
    QByteArray out;
    int n = first;
    (appendField(out, n++, values), ...);
    return out;
}

// The values as fields 1, 2, ... in that order.
template <class... T> QByteArray fieldsInOrder(const T&... values)
{
    return fieldsFrom(1, values...);
}

// One singular member; an absent field reads as the type's default.
template <class Map, class T> void readField(const Map& m, int n, T& v)
{
    const Field* f = fieldAt(m, n);
    v = f ? valueOf<T>(*f) : T();
}

// Hands every occurrence of field n of a decodeAll map, in order, to `use`.
template <class Use> void forEachAt(const ProtobufCodec::RepeatedFieldMap& m, int n, Use&& use)
{
    const auto it = m.constFind(n);
    if (it != m.cend())
        for (const Field& f : *it)
            use(f);
}

// Every occurrence of a repeated text field of a decodeAll map.
inline void readField(const ProtobufCodec::RepeatedFieldMap& m, int n, QStringList& v)
{
    v.clear();
    forEachAt(m, n, [&v](const Field& f) { v << QString::fromUtf8(f.bytes); });
}

// Fields 1, 2, ... into the members in that order.
template <class Map, class... T> void readInOrder(const Map& m, T&... members)
{
    int n = 1;
    (readField(m, n++, members), ...);
}

// A reply T: fields 1, 2 into its code and msg, fields 3, 4, ... into the members named
// (pointers to members of T), in that order.
template <class T, class... M> T decodeReply(const QByteArray& data, M... members)
{
    T t;
    readInOrder(ProtobufCodec::decode(data), t.code, t.msg, (t.*members)...);
    return t;
}

}  // namespace proto_fields

// The fields every reply starts with: 1 code (0 is success), 2 msg.
struct ProtoReplyHead {
    qint32 code = 0;
    QString msg;
};

// The common reply shape: the head alone.
template <class T> struct ProtoCommonReply : ProtoReplyHead {
    static T decode(const QByteArray& data) { return proto_fields::decodeReply<T>(data); }
};
