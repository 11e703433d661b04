#include "UserProto.h"

using namespace proto_fields;

namespace UserProto {

QByteArray RefreshUserTokenReq::encode() const
{
    return fieldsInOrder(userId, refreshToken);
}

RefreshUserTokenResp RefreshUserTokenResp::decode(const QByteArray& data)
{
    RefreshUserTokenResp r;
    readInOrder(ProtobufCodec::decode(data), r.code, r.msg, r.token, r.expiresTs);
    return r;
}

QByteArray GetUserInfoReq::encode() const
{
    return fieldsInOrder(userId, field2);
}

GetUserInfoResp GetUserInfoResp::decode(const QByteArray& data)
{
    GetUserInfoResp r;
    readInOrder(ProtobufCodec::decode(data), r.code, r.msg, r.userInfo);
    return r;
}

QByteArray UpdateProfileReq::encode() const
{
    return fieldsInOrder(userId, nickname, headimg, gender, field5, field6);
}

QByteArray GetThirdPartyKeyReq::encode() const
{
    return fieldsInOrder(platform);
}

GetThirdPartyKeyResp GetThirdPartyKeyResp::decode(const QByteArray& data)
{
    GetThirdPartyKeyResp r;
    readInOrder(ProtobufCodec::decode(data), r.code, r.msg, r.keyCipher, r.appIdCipher, r.appSecretCipher);
    return r;
}

QByteArray CheckUserTokenReq::encode() const
{
    return fieldsInOrder(field1, field2);
}

}  // namespace UserProto
