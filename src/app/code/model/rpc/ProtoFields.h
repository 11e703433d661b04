#pragma once

#include "ProtobufCodec.h"

#include <QStringList>

// Readers of one field of a decoded message. None looks at the wire type: an integer
// field that arrived length-delimited reads as 0, a text field sent as a varint as empty.
namespace proto_fields {

inline qint32 int32Of(const ProtobufCodec::Field& f)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(f.varint)));
}

inline qint32 int32At(const ProtobufCodec::FieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() ? 0 : int32Of(*it);
}

inline qint64 int64At(const ProtobufCodec::FieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() ? 0 : it->varint;
}

inline QString stringAt(const ProtobufCodec::FieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() ? QString() : QString::fromUtf8(it->bytes);
}

inline QByteArray bytesAt(const ProtobufCodec::FieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() ? QByteArray() : it->bytes;
}

// First occurrence of a singular field.
inline const ProtobufCodec::Field* firstAt(const ProtobufCodec::RepeatedFieldMap& m, int n)
{
    const auto it = m.constFind(n);
    return it == m.cend() || it->isEmpty() ? nullptr : &it->first();
}

inline qint32 int32First(const ProtobufCodec::RepeatedFieldMap& m, int n)
{
    const auto* f = firstAt(m, n);
    return f ? int32Of(*f) : 0;
}

inline qint64 int64First(const ProtobufCodec::RepeatedFieldMap& m, int n)
{
    const auto* f = firstAt(m, n);
    return f ? f->varint : 0;
}

inline QString stringFirst(const ProtobufCodec::RepeatedFieldMap& m, int n)
{
    const auto* f = firstAt(m, n);
    return f ? QString::fromUtf8(f->bytes) : QString();
}

inline QStringList stringsAll(const ProtobufCodec::RepeatedFieldMap& m, int n)
{
    QStringList out;
    const auto it = m.constFind(n);
    if (it != m.cend())
        for (const auto& f : *it)
            out << QString::fromUtf8(f.bytes);
    return out;
}

inline void appendStrings(QByteArray& out, int n, const QStringList& list)
{
    for (const QString& s : list)
        ProtobufCodec::appendString(out, n, s);
}

}  // namespace proto_fields

// The common reply shape: 1 code (0 is success), 2 msg.
template <class T> struct ProtoCommonReply {
    qint32 code = 0;
    QString msg;
    static T decode(const QByteArray& data)
    {
        const auto m = ProtobufCodec::decode(data);
        T t;
        t.code = proto_fields::int32At(m, 1);
        t.msg = proto_fields::stringAt(m, 2);
        return t;
    }
};
