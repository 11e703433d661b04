#include "ProtobufCodec.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

}  // namespace

TEST(ProtobufCodec, EncodesTheWireFormsOfTheReference)
{
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> append;
        const char* expected;
    };
    const Case cases[] = {
        {"int32 150", [](QByteArray& o) { ProtobufCodec::appendInt32(o, 1, 150); }, "089601"},
        {"int32 -1 in five bytes", [](QByteArray& o) { ProtobufCodec::appendInt32(o, 1, -1); }, "08ffffffff0f"},
        {"int64 -1 in ten bytes", [](QByteArray& o) { ProtobufCodec::appendInt64(o, 1, -1); },
         "08ffffffffffffffffff01"},
        {"int64 max", [](QByteArray& o) { ProtobufCodec::appendInt64(o, 2, INT64_MAX); }, "10ffffffffffffffff7f"},
        {"field 16 wire 2", [](QByteArray& o) { ProtobufCodec::appendString(o, 16, QStringLiteral("a")); },
         "820101"
         "61"},
        {"empty string emitted", [](QByteArray& o) { ProtobufCodec::appendString(o, 3, QString(), true); }, "1a00"},
        {"utf-8 byte count", [](QByteArray& o) { ProtobufCodec::appendString(o, 2, QStringLiteral("é中")); },
         "1205c3a9e4b8ad"},
        {"bytes", [](QByteArray& o) { ProtobufCodec::appendBytes(o, 3, hex("00ff")); }, "1a0200ff"},
        {"int32 0 omitted", [](QByteArray& o) { ProtobufCodec::appendInt32(o, 1, 0); }, ""},
        {"int64 0 omitted", [](QByteArray& o) { ProtobufCodec::appendInt64(o, 1, 0); }, ""},
        {"empty string omitted", [](QByteArray& o) { ProtobufCodec::appendString(o, 1, QString()); }, ""},
        {"empty bytes omitted", [](QByteArray& o) { ProtobufCodec::appendBytes(o, 1, QByteArray()); }, ""},
    };
    for (const Case& c : cases) {
        QByteArray out = "\x01";
        c.append(out);
        EXPECT_EQ(out.mid(1).toHex(), QByteArray(c.expected)) << c.what;
        EXPECT_EQ(out.at(0), '\x01') << c.what << ": appends, never rewrites";
    }
}

TEST(ProtobufCodec, DecodeKeepsTheLastAndDecodeAllEveryOccurrence)
{
    // 1:=5, fixed32 field 3 (skipped), 1:=7, 2:"ab", fixed64 field 4 (skipped), field 0 varint (dropped), 5:=1
    const QByteArray data = hex("0805"
                                "1d01020304"
                                "0807"
                                "12026162"
                                "210102030405060708"
                                "0009"
                                "2801");
    const auto last = ProtobufCodec::decode(data);
    ASSERT_EQ(last.keys(), (QList<qint32>{1, 2, 5}));
    EXPECT_EQ(last[1].varint, 7);
    EXPECT_EQ(last[1].wireType, 0);
    EXPECT_EQ(last[2].wireType, 2);
    EXPECT_EQ(last[2].bytes, QByteArray("ab"));
    EXPECT_EQ(last[2].varint, 0);
    EXPECT_EQ(last[5].varint, 1);
    const auto all = ProtobufCodec::decodeAll(data);
    ASSERT_EQ(all[1].size(), 2);
    EXPECT_EQ(all[1][0].varint, 5);
    EXPECT_EQ(all[1][1].varint, 7);
    EXPECT_TRUE(ProtobufCodec::decode(QByteArray()).isEmpty());
    EXPECT_TRUE(ProtobufCodec::decodeAll(QByteArray()).isEmpty());
}

TEST(ProtobufCodec, MalformedInputStopsAndKeepsEarlierFields)
{
    // Cut-off forms end the data; the others are followed by a good field 4 that
    // must not be read.
    struct Case {
        const char* what;
        const char* tail;
    };
    const Case cases[] = {
        {"truncated varint value", "10ff"},
        {"truncated key", "ff"},
        {"length past the end", "1205616263"},
        {"length 2^64-1", "12ffffffffffffffffff01"
                          "61"
                          "2005"},
        {"length 2^31 (wraps a 32-bit position)", "128080808008"
                                                  "61"
                                                  "2005"},
        {"length 2^32+1 (narrows to 1)", "1281808080106120"
                                         "05"},
        {"ten-byte varint still continued", "10ffffffffffffffffffff01"
                                            "2005"},
        {"group start", "1b"
                        "0801"
                        "2005"},
        {"group end", "1c"
                      "2005"},
        {"wire type 6", "1e01"
                        "2005"},
        {"wire type 7", "1f01"
                        "2005"},
        {"fixed64 cut short", "11010203"},
        {"fixed32 cut short", "150102"},
    };
    for (const Case& c : cases) {
        const QByteArray data = hex("0896011a026869") + hex(c.tail);
        const auto m = ProtobufCodec::decode(data);
        EXPECT_EQ(m.keys(), (QList<qint32>{1, 3})) << c.what;
        EXPECT_EQ(m.value(1).varint, 150) << c.what;
        EXPECT_EQ(m.value(3).bytes, QByteArray("hi")) << c.what;
        const auto all = ProtobufCodec::decodeAll(data);
        EXPECT_EQ(all.keys(), (QList<qint32>{1, 3})) << c.what;
    }
}

TEST(ProtobufCodec, TenByteVarintEndsAndOverflowBitsAreLost)
{
    // A ten-byte varint whose last byte has bit 0x80 clear is well formed.
    auto m = ProtobufCodec::decode(hex("08ffffffffffffffffff01"
                                       "1001"));
    EXPECT_EQ(m.value(1).varint, -1);
    EXPECT_EQ(m.value(2).varint, 1);
    // Bits beyond 64 in the tenth byte are dropped.
    m = ProtobufCodec::decode(hex("08ffffffffffffffffff7f"));
    EXPECT_EQ(m.value(1).varint, -1);
}

TEST(ProtobufCodec, RoundTripsValuesAcrossTheRange)
{
    const qint64 values[] = {1, 127, 128, 16383, 16384, INT32_MAX, INT32_MIN, -2, INT64_MIN, INT64_MAX};
    for (qint64 v : values) {
        QByteArray out;
        ProtobufCodec::appendInt64(out, 1000, v);
        EXPECT_EQ(ProtobufCodec::decode(out).value(1000).varint, v);
    }
    QByteArray big(300, 'x');
    QByteArray out;
    ProtobufCodec::appendBytes(out, 536870911, big);  // largest field number
    const auto m = ProtobufCodec::decode(out);
    ASSERT_TRUE(m.contains(536870911));
    EXPECT_EQ(m.value(536870911).bytes, big);
}
