#include "LoginProto.h"

using namespace proto_fields;

namespace LoginProto {

namespace {
QByteArray twoStrings(const QString& a, const QString& b)
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, a);
    ProtobufCodec::appendString(out, 2, b);
    return out;
}

QByteArray stringThenInt(const QString& a, qint32 b)
{
    QByteArray out;
    ProtobufCodec::appendString(out, 1, a);
    ProtobufCodec::appendInt32(out, 2, b);
    return out;
}

QByteArray intThenThreeStrings(qint32 a, const QString& b, const QString& c, const QString& d)
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, a);
    ProtobufCodec::appendString(out, 2, b);
    ProtobufCodec::appendString(out, 3, c);
    ProtobufCodec::appendString(out, 4, d);
    return out;
}
}  // namespace

QByteArray RegisterReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, registerType);
    ProtobufCodec::appendString(out, 2, nickname);
    ProtobufCodec::appendString(out, 3, email);
    ProtobufCodec::appendString(out, 4, password);
    ProtobufCodec::appendString(out, 5, verifyCode);
    ProtobufCodec::appendString(out, 6, phone);
    return out;
}

QByteArray SendVerifyCodeReq::encode() const
{
    return stringThenInt(email, purpose);
}

QByteArray SendVerifyCodeByPhoneReq::encode() const
{
    return stringThenInt(phone, purpose);
}

QByteArray CheckVerifyCodeReq::encode() const
{
    return twoStrings(email, verifyCode);
}

QByteArray CheckVerifyCodeByPhoneReq::encode() const
{
    return twoStrings(phone, verifyCode);
}

QByteArray LoginWithEmailPwdReq::encode() const
{
    return twoStrings(email, password);
}

QByteArray LoginWithVerifyCodeReq::encode() const
{
    return twoStrings(email, verifyCode);
}

QByteArray LoginWithPhonePwdReq::encode() const
{
    return twoStrings(phone, password);
}

QByteArray LoginWithVerifyCodeByPhoneReq::encode() const
{
    return twoStrings(phone, verifyCode);
}

QByteArray LoginWithGoogleOrAppleReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, loginType);
    ProtobufCodec::appendString(out, 2, authCode);
    return out;
}

QByteArray UserInfo::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, userId);
    ProtobufCodec::appendString(out, 2, nickname);
    ProtobufCodec::appendString(out, 3, email);
    ProtobufCodec::appendString(out, 4, headimg);
    ProtobufCodec::appendInt32(out, 5, gender);
    ProtobufCodec::appendString(out, 6, country);
    appendStrings(out, 7, hobbies);
    ProtobufCodec::appendString(out, 8, gmail);
    ProtobufCodec::appendString(out, 9, field9);
    ProtobufCodec::appendString(out, 10, token);
    ProtobufCodec::appendInt64(out, 11, expiresTs);
    appendStrings(out, 12, hobbiesCfg);
    ProtobufCodec::appendString(out, 13, phone);
    return out;
}

UserInfo UserInfo::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decodeAll(data);
    UserInfo u;
    u.userId = int32First(m, 1);
    u.nickname = stringFirst(m, 2);
    u.email = stringFirst(m, 3);
    u.headimg = stringFirst(m, 4);
    u.gender = int32First(m, 5);
    u.country = stringFirst(m, 6);
    u.hobbies = stringsAll(m, 7);
    u.gmail = stringFirst(m, 8);
    u.field9 = stringFirst(m, 9);
    u.token = stringFirst(m, 10);
    u.expiresTs = int64First(m, 11);
    u.hobbiesCfg = stringsAll(m, 12);
    u.phone = stringFirst(m, 13);
    return u;
}

LoginResp LoginResp::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    LoginResp r;
    r.code = int32At(m, 1);
    r.msg = stringAt(m, 2);
    if (m.contains(3))
        r.user = UserInfo::decode(m.value(3).bytes);
    return r;
}

QByteArray BindNewEmailReq::encode() const
{
    return intThenThreeStrings(userId, oldEmail, newEmail, verifyCode);
}

QByteArray BindNewPhoneReq::encode() const
{
    return intThenThreeStrings(userId, oldPhone, newPhone, verifyCode);
}

QByteArray ResetPwdReq::encode() const
{
    return intThenThreeStrings(userId, email, newPassword, verifyCode);
}

QByteArray ResetPwdByPhoneReq::encode() const
{
    return intThenThreeStrings(userId, phone, newPassword, verifyCode);
}

QByteArray LoginOutReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, userId);
    return out;
}

QByteArray GetVerifyCodeReq::encode() const
{
    return stringThenInt(field1, field2);
}

GetVerifyCodeResp GetVerifyCodeResp::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    GetVerifyCodeResp r;
    r.code = int32At(m, 1);
    r.msg = stringAt(m, 2);
    r.field3 = stringAt(m, 3);
    return r;
}

QByteArray BindGoogleOrAppleReq::encode() const
{
    QByteArray out;
    ProtobufCodec::appendInt32(out, 1, field1);
    ProtobufCodec::appendInt32(out, 2, field2);
    ProtobufCodec::appendInt32(out, 3, field3);
    ProtobufCodec::appendString(out, 4, field4);
    return out;
}

QByteArray CancelAccountReq::encode() const
{
    return intThenThreeStrings(field1, field2, field3, field4);
}

qint32 registerTypeFor(int authMethod)
{
    switch (authMethod) {
    case 0: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 1;
    }
}

qint32 loginTypeFor(int authMethod)
{
    switch (authMethod) {
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

}  // namespace LoginProto
