/*
 * Converts the login messages to and from their wire form by listing struct members in field
 * order. Requests pass their members to fieldsInOrder(), while UserInfo and LoginResp also read
 * theirs back. An argument's place in the list is its field number, as field9 in ninth place
 * shows, so reordering a list changes the message even though it still compiles. Two small
 * functions translate sign-in methods into the type codes requests carry.
 */
#include "LoginProto.h"

using namespace proto_fields;

namespace LoginProto {

QByteArray RegisterReq::encode() const
{
    return fieldsInOrder(registerType, nickname, email, password, verifyCode, phone);
}

QByteArray SendVerifyCodeReq::encode() const
{
    return fieldsInOrder(email, purpose);
}

QByteArray SendVerifyCodeByPhoneReq::encode() const
{
    return fieldsInOrder(phone, purpose);
}

QByteArray CheckVerifyCodeReq::encode() const
{
    return fieldsInOrder(email, verifyCode);
}

QByteArray CheckVerifyCodeByPhoneReq::encode() const
{
    return fieldsInOrder(phone, verifyCode);
}

QByteArray LoginWithEmailPwdReq::encode() const
{
    return fieldsInOrder(email, password);
}

QByteArray LoginWithVerifyCodeReq::encode() const
{
    return fieldsInOrder(email, verifyCode);
}

QByteArray LoginWithPhonePwdReq::encode() const
{
    return fieldsInOrder(phone, password);
}

QByteArray LoginWithVerifyCodeByPhoneReq::encode() const
{
    return fieldsInOrder(phone, verifyCode);
}

QByteArray LoginWithGoogleOrAppleReq::encode() const
{
    return fieldsInOrder(loginType, authCode);
}

QByteArray UserInfo::encode() const
{
    // decode() below lists the same thirteen members in the same order; a member added to one has
    // to be added at the same place in the other.
    return fieldsInOrder(userId, nickname, email, headimg, gender, country, hobbies, gmail, field9, token, expiresTs,
                         hobbiesCfg, phone);
}

UserInfo UserInfo::decode(const QByteArray& data)
{
    UserInfo u;
    // decodeAll() is used because hobbies and hobbiesCfg may occur several times, whereas
    // LoginResp gets by with decode().
    readInOrder(ProtobufCodec::decodeAll(data), u.userId, u.nickname, u.email, u.headimg, u.gender, u.country,
                u.hobbies, u.gmail, u.field9, u.token, u.expiresTs, u.hobbiesCfg, u.phone);
    return u;
}

LoginResp LoginResp::decode(const QByteArray& data)
{
    const auto m = ProtobufCodec::decode(data);
    LoginResp r;
    readInOrder(m, r.code, r.msg);
    // The user is a message nested in field 3. A reply without it leaves r.user at its defaults,
    // with userId 0 and an empty token.
    if (m.contains(3))
        r.user = UserInfo::decode(m.value(3).bytes);
    return r;
}

QByteArray BindNewEmailReq::encode() const
{
    return fieldsInOrder(userId, oldEmail, newEmail, verifyCode);
}

QByteArray BindNewPhoneReq::encode() const
{
    return fieldsInOrder(userId, oldPhone, newPhone, verifyCode);
}

QByteArray ResetPwdReq::encode() const
{
    return fieldsInOrder(userId, email, newPassword, verifyCode);
}

QByteArray ResetPwdByPhoneReq::encode() const
{
    return fieldsInOrder(userId, phone, newPassword, verifyCode);
}

QByteArray LoginOutReq::encode() const
{
    return fieldsInOrder(userId);
}

QByteArray GetVerifyCodeReq::encode() const
{
    return fieldsInOrder(field1, field2);
}

GetVerifyCodeResp GetVerifyCodeResp::decode(const QByteArray& data)
{
    // The member pointer names the one extra member to fill beside the common reply head.
    return decodeReply<GetVerifyCodeResp>(data, &GetVerifyCodeResp::field3);
}

QByteArray BindGoogleOrAppleReq::encode() const
{
    return fieldsInOrder(field1, field2, field3, field4);
}

QByteArray CancelAccountReq::encode() const
{
    return fieldsInOrder(field1, field2, field3, field4);
}

qint32 registerTypeFor(int authMethod)
{
    switch (authMethod) {
    case 0: return 2;
    case 3: return 3;
    case 4: return 4;
    // Method 1 lands here together with every unknown value, so an unexpected method registers as
    // e-mail.
    default: return 1;
    }
}

qint32 loginTypeFor(int authMethod)
{
    // These codes differ from registerTypeFor(): method 3 gives 3 there but 1 here, so the two
    // results cannot be exchanged.
    switch (authMethod) {
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

}  // namespace LoginProto
