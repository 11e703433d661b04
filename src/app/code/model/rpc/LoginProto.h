/*
 * Declares the login messages as plain value structs that callers fill or read directly. A request
 * is filled and then turned into bytes by encode(); a reply is built from bytes, either through
 * the shared reply base or through its own decode() where it carries more than the common head.
 * The structs check nothing themselves, so an empty member simply stays off the wire. The two
 * functions at the end supply the type codes for RegisterReq and LoginWithGoogleOrAppleReq.
 */
#pragma once

#include "ProtoFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Messages of the "login." methods. Requests encode, replies decode; members at their
// default are not written.
namespace LoginProto {

// One struct serves every way of registering, so it has room for both an e-mail address and a
// phone number, and registerType says which way applies.
struct RegisterReq {
    qint32 registerType = 0;  // 1 e-mail, 2 phone, 3 Google, 4 Apple
    QString nickname;
    QString email;
    QString password;
    QString verifyCode;
    QString phone;
    QByteArray encode() const;
};
// The struct names itself as the template argument, which lets the shared base work with the
// concrete reply type; it adds no members of its own.
struct RegisterResp : ProtoCommonReply<RegisterResp> {};

struct SendVerifyCodeReq {
    QString email;
    // A purpose of 0 is the default and is therefore not sent, so it looks the same on the wire as
    // one never set.
    qint32 purpose = 0;
    QByteArray encode() const;
};
struct SendVerifyCodeResp : ProtoCommonReply<SendVerifyCodeResp> {};

struct SendVerifyCodeByPhoneReq {
    QString phone;
    qint32 purpose = 0;
    QByteArray encode() const;
};
struct SendVerifyCodeByPhoneResp : ProtoCommonReply<SendVerifyCodeByPhoneResp> {};

struct CheckVerifyCodeReq {
    QString email;
    QString verifyCode;
    QByteArray encode() const;
};
struct CheckVerifyCodeResp : ProtoCommonReply<CheckVerifyCodeResp> {};

struct CheckVerifyCodeByPhoneReq {
    QString phone;
    QString verifyCode;
    QByteArray encode() const;
};
struct CheckVerifyCodeByPhoneResp : ProtoCommonReply<CheckVerifyCodeByPhoneResp> {};

// The phone variant below fills the same two positions with two strings, so the encoded bytes do
// not show whether the first one is an address or a number.
struct LoginWithEmailPwdReq {
    QString email;
    QString password;
    QByteArray encode() const;
};

struct LoginWithVerifyCodeReq {
    QString email;
    QString verifyCode;
    QByteArray encode() const;
};

struct LoginWithPhonePwdReq {
    QString phone;
    QString password;
    QByteArray encode() const;
};

struct LoginWithVerifyCodeByPhoneReq {
    QString phone;
    QString verifyCode;
    QByteArray encode() const;
};

struct LoginWithGoogleOrAppleReq {
    // loginTypeFor() gives 0 for other methods, and the field is then absent from the request.
    qint32 loginType = 0;  // 1 Google, 2 Apple
    QString authCode;
    QByteArray encode() const;
};

// Singular fields keep their first occurrence; the two lists every occurrence.
struct UserInfo {
    qint32 userId = 0;
    QString nickname;
    QString email;
    QString headimg;
    qint32 gender = 0;
    QString country;
    QStringList hobbies;
    QString gmail;
    QString field9;  // decoded, never read
    QString token;
    qint64 expiresTs = 0;
    QStringList hobbiesCfg;
    QString phone;
    QByteArray encode() const;
    static UserInfo decode(const QByteArray& data);
};

// This reply has its own decode() because it carries a nested message. A default user does not by
// itself mean failure or success; code and msg hold the outcome.
struct LoginResp : ProtoReplyHead {
    UserInfo user;
    static LoginResp decode(const QByteArray& data);
};

// Old comes before new on the wire. Both are strings, so swapping them in encode() would compile
// without complaint and exchange their meaning.
struct BindNewEmailReq {
    qint32 userId = 0;
    QString oldEmail;
    QString newEmail;
    QString verifyCode;
    QByteArray encode() const;
};
struct BindNewEmailResp : ProtoCommonReply<BindNewEmailResp> {};

struct BindNewPhoneReq {
    qint32 userId = 0;
    QString oldPhone;
    QString newPhone;
    QString verifyCode;
    QByteArray encode() const;
};
struct BindNewPhoneResp : ProtoCommonReply<BindNewPhoneResp> {};

struct ResetPwdReq {
    qint32 userId = 0;
    QString email;
    QString newPassword;
    QString verifyCode;
    QByteArray encode() const;
};
struct ResetPwdResp : ProtoCommonReply<ResetPwdResp> {};

// Has the layout of ResetPwdReq with the phone number in the place of the e-mail address.
struct ResetPwdByPhoneReq {
    qint32 userId = 0;
    QString phone;
    QString newPassword;
    QString verifyCode;
    QByteArray encode() const;
};
struct ResetPwdByPhoneResp : ProtoCommonReply<ResetPwdByPhoneResp> {};

struct LoginOutReq {
    qint32 userId = 0;
    QByteArray encode() const;
};
struct LoginOutResp : ProtoCommonReply<LoginOutResp> {};

// Messages of the schema that no operation sends or reads.
struct GetVerifyCodeReq {
    QString field1;
    qint32 field2 = 0;
    QByteArray encode() const;
};
// Needs its own decode() for the third member, which the common reply does not have.
struct GetVerifyCodeResp : ProtoReplyHead {
    QString field3;
    static GetVerifyCodeResp decode(const QByteArray& data);
};
struct BindGoogleOrAppleReq {
    qint32 field1 = 0;
    qint32 field2 = 0;
    qint32 field3 = 0;
    QString field4;
    QByteArray encode() const;
};
struct BindGoogleOrAppleResp : ProtoCommonReply<BindGoogleOrAppleResp> {};
// Has four fields like BindGoogleOrAppleReq, but the second and third are strings here and
// integers there, so the two are not interchangeable.
struct CancelAccountReq {
    qint32 field1 = 0;
    QString field2;
    QString field3;
    QString field4;
    QByteArray encode() const;
};
struct CancelAccountResp : ProtoCommonReply<CancelAccountResp> {};

// registerType of a registration by sign-in method (0 phone, 1 e-mail, 3 Google, 4 Apple).
qint32 registerTypeFor(int authMethod);
// loginType of a browser sign-in: 3 gives 1, 4 gives 2, others 0.
qint32 loginTypeFor(int authMethod);

}  // namespace LoginProto
