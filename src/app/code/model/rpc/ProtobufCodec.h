#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

// Protocol Buffers wire format without a schema: varint (wire type 0) and
// length-delimited (wire type 2) fields are written and read; fixed-width fields are
// skipped, groups end decoding. Reentrant; any thread.
class ProtobufCodec {
public:
    struct Field {
        qint32 wireType = 0;
        qint64 varint = 0;
        QByteArray bytes;
    };
    using FieldMap = QMap<qint32, Field>;
    using RepeatedFieldMap = QMap<qint32, QList<Field>>;

    // Each writes nothing for a default value (0 or empty).
    static void appendInt32(QByteArray& out, int field, int value);
    static void appendInt64(QByteArray& out, int field, qint64 value);
    static void appendString(QByteArray& out, int field, const QString& text, bool emitEmpty = false);
    static void appendBytes(QByteArray& out, int field, const QByteArray& payload);

    // Malformed input ends decoding; the fields read before it are returned.
    // decode keeps the last occurrence of a field, decodeAll every one in order.
    static FieldMap decode(const QByteArray& data);
    static RepeatedFieldMap decodeAll(const QByteArray& data);

    static void appendVarint(QByteArray& out, quint64 value);

private:
    // Reads one key and its value at `pos`; false when the input is malformed there.
    // `dropped` is set for fixed-width fields, which are read past.
    static bool readField(const QByteArray& data, qint32& pos, qint32& number, Field& field, bool& dropped);
    // Reads the fields in order, up to the first malformed one, and hands each kept one
    // (not dropped, numbered above 0) to `keep`.
    template <class Keep> static void readFields(const QByteArray& data, Keep&& keep);
    static void appendKey(QByteArray& out, int field, int wireType);
};
