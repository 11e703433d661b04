#pragma once

#include "ProtoFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Messages of the "user." methods.
namespace UserProto {

struct RefreshUserTokenReq {
    qint32 userId = 0;
    QString refreshToken;
    QByteArray encode() const;
};
struct RefreshUserTokenResp : ProtoReplyHead {
    QString token;
    qint64 expiresTs = 0;
    static RefreshUserTokenResp decode(const QByteArray& data);
};

struct GetUserInfoReq {
    qint32 userId = 0;
    QString field2;  // never filled
    QByteArray encode() const;
};
// userInfo holds the encoding of a LoginProto::UserInfo, decoded by the caller.
struct GetUserInfoResp : ProtoReplyHead {
    QByteArray userInfo;
    static GetUserInfoResp decode(const QByteArray& data);
};

struct UpdateProfileReq {
    qint32 userId = 0;
    QString nickname;
    QString headimg;
    qint32 gender = 0;
    QStringList field5;  // never filled
    QString field6;      // never filled
    QByteArray encode() const;
};
struct UpdateProfileResp : ProtoCommonReply<UpdateProfileResp> {};

struct GetThirdPartyKeyReq {
    QString platform;  // lower case
    QByteArray encode() const;
};
struct GetThirdPartyKeyResp : ProtoReplyHead {
    QString keyCipher;
    QString appIdCipher;
    QString appSecretCipher;
    static GetThirdPartyKeyResp decode(const QByteArray& data);
};

// Of the schema; no operation sends or reads them.
struct CheckUserTokenReq {
    qint32 field1 = 0;
    QString field2;
    QByteArray encode() const;
};
struct CheckUserTokenResp : ProtoCommonReply<CheckUserTokenResp> {};

}  // namespace UserProto
