#include "UserProto.h"

using namespace proto_fields;

namespace UserProto {

QByteArray RefreshUserTokenReq::encode() const
{
    return fieldsInOrder(userId, refreshToken);
}

RefreshUserTokenResp RefreshUserTokenResp::decode(const QByteArray& data)
{
    using R = RefreshUserTokenResp;
    return decodeReply<R>(data, &R::token, &R::expiresTs);
}

QByteArray GetUserInfoReq::encode() const
{
    return fieldsInOrder(userId, field2);
}

GetUserInfoResp GetUserInfoResp::decode(const QByteArray& data)
{
    return decodeReply<GetUserInfoResp>(data, &GetUserInfoResp::userInfo);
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
    using R = GetThirdPartyKeyResp;
    return decodeReply<R>(data, &R::keyCipher, &R::appIdCipher, &R::appSecretCipher);
}

QByteArray CheckUserTokenReq::encode() const
{
    return fieldsInOrder(field1, field2);
}

}  // namespace UserProto
