#include "UserProto.h"

using namespace proto_fields;

namespace UserProto {

QByteArray RefreshUserTokenReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, userId);
    ProtobufCodec::appendString(out, 2, refreshToken);
    return out;
}

RefreshUserTokenResp RefreshUserTokenResp::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    RefreshUserTokenResp r;
    r.code = int32At(m, 1);
    r.msg = stringAt(m, 2);
    r.token = stringAt(m, 3);
    r.expiresTs = int64At(m, 4);
    return r;
}

QByteArray GetUserInfoReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, userId);
    ProtobufCodec::appendString(out, 2, field2);
    return out;
}

GetUserInfoResp GetUserInfoResp::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    GetUserInfoResp r;
    r.code = int32At(m, 1);
    r.msg = stringAt(m, 2);
    r.userInfo = bytesAt(m, 3);
    return r;
}

QByteArray UpdateProfileReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, userId);
    ProtobufCodec::appendString(out, 2, nickname);
    ProtobufCodec::appendString(out, 3, headimg);
    ProtobufCodec::appendInt32(out, 4, gender);
    appendStrings(out, 5, field5);
    ProtobufCodec::appendString(out, 6, field6);
    return out;
}

QByteArray GetThirdPartyKeyReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, platform);
    return out;
}

GetThirdPartyKeyResp GetThirdPartyKeyResp::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    GetThirdPartyKeyResp r;
    r.code = int32At(m, 1);
    r.msg = stringAt(m, 2);
    r.keyCipher = stringAt(m, 3);
    r.appIdCipher = stringAt(m, 4);
    r.appSecretCipher = stringAt(m, 5);
    return r;
}

QByteArray CheckUserTokenReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, field1);
    ProtobufCodec::appendString(out, 2, field2);
    return out;
}

}  // namespace UserProto
