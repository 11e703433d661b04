// Protobuf decoding on arbitrary bytes: both decoders agree, every stored field is
// well formed, a re-encoding of what was read reads back the same, and every reply
// decoder runs without touching memory it does not own.
#include "../app/FuzzQuiet.h"
#include "LoginProto.h"
#include "ProtobufCodec.h"
#include "UserProto.h"

using vn::fuzz::check;

namespace {

// Writes each field as a tag, the number shifted left by three plus the wire type, and then its
// value. Field 1 with varint 5 becomes the bytes 08 05; field 7 with three bytes becomes 3A 03 and
// those bytes. Anything not of wire type 0 is written as length-delimited, which relies on
// decodeAll storing only types 0 and 2.
QByteArray reencode(const ProtobufCodec::RepeatedFieldMap& all)
{
    // Field order is lost across numbers, but within one number it is kept.
    QByteArray out;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        for (const ProtobufCodec::Field& f : *it) {
            if (f.wireType == 0) {
                ProtobufCodec::appendVarint(out, quint64(it.key()) << 3);
                ProtobufCodec::appendVarint(out, quint64(f.varint));
            } else {
                ProtobufCodec::appendVarint(out, (quint64(it.key()) << 3) | 2);
                ProtobufCodec::appendVarint(out, quint64(f.bytes.size()));
                out.append(f.bytes);
            }
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    const auto last = ProtobufCodec::decode(in);
    const auto all = ProtobufCodec::decodeAll(in);
    check(last.keys() == all.keys(), "both decoders see the same field numbers");
    qsizetype payload = 0;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        check(it.key() > 0, "only positive field numbers are stored");
        check(!it->isEmpty(), "no empty lists");
        // value() returns a copy, and binding it to a const reference keeps that copy alive for
        // the checks below.
        const ProtobufCodec::Field& l = last.value(it.key());
        check(l.wireType == it->last().wireType && l.varint == it->last().varint && l.bytes == it->last().bytes,
              "decode keeps the last occurrence");
        for (const ProtobufCodec::Field& f : *it) {
            check(f.wireType == 0 || f.wireType == 2, "only varint and length-delimited fields are stored");
            check(f.wireType == 0 ? f.bytes.isEmpty() : f.varint == 0, "a field holds one kind of value");
            payload += f.bytes.size();
        }
    }
    // Fields do not overlap in the input, so their payloads together can never be longer than it.
    check(payload <= in.size(), "payloads come from the input");
    // The two maps are compared, not the bytes, since the re-encoding may order fields differently
    // or write a varint in fewer bytes than the input did.
    const auto again = ProtobufCodec::decodeAll(reencode(all));
    check(again.keys() == all.keys(), "a re-encoding reads back the same numbers");
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto& b = again.value(it.key());
        check(b.size() == it->size(), "and the same number of occurrences");
        for (qsizetype i = 0; i < b.size(); ++i)
            check(b[i].varint == (*it)[i].varint && b[i].bytes == (*it)[i].bytes, "and the same values");
    }

    const auto user = LoginProto::UserInfo::decode(in);
    // Occurrences of field 7 count whatever their wire type, and a missing field gives an empty
    // list and so 0.
    check(user.hobbies.size() == all.value(7).size(), "every hobby is kept");
    const auto login = LoginProto::LoginResp::decode(in);
    // A varint of 4294967301 gives 5, and 4294967295 gives -1. If the last field 1 is
    // length-delimited the code is 0, even when an earlier one was a varint.
    check(login.code == (last.contains(1) && last.value(1).wireType == 0 ? qint32(quint32(last.value(1).varint)) : 0),
          "code is the low 32 bits of the last varint field 1");
    (void)LoginProto::RegisterResp::decode(in);
    (void)LoginProto::GetVerifyCodeResp::decode(in);
    (void)UserProto::RefreshUserTokenResp::decode(in);
    // The nested userInfo bytes are then decoded as a message of their own.
    const auto info = UserProto::GetUserInfoResp::decode(in);
    (void)LoginProto::UserInfo::decode(info.userInfo);
    (void)UserProto::GetThirdPartyKeyResp::decode(in);
    (void)UserProto::UpdateProfileResp::decode(in);
    return 0;
}
