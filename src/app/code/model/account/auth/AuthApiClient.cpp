/*
 * Turns account operations into RPC requests and their binary replies into the JSON objects that
 * AuthManager reads. Three private helpers carry most calls: rpcCall works without a session,
 * rpcLoginCall also unpacks a token and a user, and rpcAuthCall sends the user's id and token and
 * announces refused credentials by signal. Renewal and profile fetch call RpcClient themselves,
 * because their replies have their own shapes. Reply bodies pass through accepted(), so a refusal
 * inside a delivered reply ends in the error callback just like a transport failure.
 */
#include "AuthApiClient.h"

#include "LoginProto.h"
#include "RegionManager.h"
#include "RpcClient.h"
#include "UserProto.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// Purpose numbers sent along with a code request. The reset number serves both phone and email;
// the two change numbers each belong to one channel.
constexpr int kPurposeReset = 3;
constexpr int kPurposePhoneChange = 5;
constexpr int kPurposeEmailChange = 6;

QString host()
{
    // Asked anew for each request, so a changed host applies from the next call on, while requests
    // already sent keep the old one.
    return RegionManager::Instance()->apiHost();
}

void fail(const AuthApiClient::ErrorCallback& onError, int code, const QString& message)
{
    // An empty callback is allowed and makes the failure silent. The third member of AuthError
    // stays empty for errors built here.
    if (onError)
        onError(AuthError{code, message, {}});
}

// The server gives one token with one expiry, so it fills both the access and the refresh half.
// The result has the form that AuthToken::fromJson reads back in AuthManager::parseAuthResponse.
QJsonObject tokenObject(const QString& token, qint64 expiresTs)
{
    AuthToken t;
    t.accessToken = token;
    t.refreshToken = token;
    t.accessExpiresAt = expiresTs;
    t.refreshExpiresAt = expiresTs;
    return t.toJson();
}

QJsonObject userObject(const LoginProto::UserInfo& u)
{
    // The id travels as text; AuthManager::currentUserId parses it back to a number. The token and
    // its expiry are not put here, since tokenObject carries them.
    return QJsonObject{{"userId", QString::number(u.userId)},
                       {"nickname", u.nickname},
                       {"headimg", u.headimg},
                       {"email", u.email},
                       {"phone", u.phone},
                       {"gender", u.gender},
                       {"country", u.country},
                       {"gmail", u.gmail},
                       {"hobbies", QJsonArray::fromStringList(u.hobbies)},
                       {"hobbiesCfg", QJsonArray::fromStringList(u.hobbiesCfg)}};
}

// A transport failure goes to onError as it is.
auto failing(const AuthApiClient::ErrorCallback& onError)
{
    // The callback is captured by value: the returned function runs when the reply arrives, long
    // after the caller's reference has ended.
    return [onError](int code, const QString& message) { fail(onError, code, message); };
}

// A reply's code other than 0 is a refusal in the body, a failure and not a success:
// logged and handed to `refuse`.
template <class Reply, class Refuse> bool accepted(const QString& method, const Reply& reply, const Refuse& refuse)
{
    // Works for any reply type with `code` and `msg`. When it answers false, `refuse` has already
    // run, so the caller must simply return; reporting again would give the user of the client two
    // errors for one request.
    if (reply.code == 0)
        return true;
    qWarning().noquote() << "[AuthApiClient]" << method << "biz error"
                         << "code:" << reply.code << "msg:" << reply.msg;
    refuse(reply.code, reply.msg);
    return false;
}

}  // namespace

// The network manager is a child of this object and so ends with it.
AuthApiClient::AuthApiClient(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

bool AuthApiClient::isCredentialRefusal(int code)
{
    // Transport codes and codes from reply bodies arrive in the same int, so both kinds are listed
    // together. AuthManager erases the stored login on true and keeps it on false: 20104 costs the
    // user the saved session, while a host that cannot be found does not.
    switch (code) {
    case 204:  // QNetworkReply::AuthenticationRequiredError: HTTP 401
    case 10004:
    case 20104:
    case 20105:
    case 20110: return true;
    default: return false;
    }
}

QString AuthApiClient::authBaseUrl() const
{
    return host();
}

// For calls made without a session: the user id goes as "0" and the token is empty. Refusals reach
// onError only and unauthorizedReceived stays quiet, as there are no credentials that could have
// been refused.
void AuthApiClient::rpcCall(const QString& method, const QByteArray& body, SuccessCallback onSuccess,
                            ErrorCallback onError)
{
    RpcClient::call(
        host(), method, QStringLiteral("0"), QString(), body,
        [method, onSuccess, onError](const QByteArray& data) {
            // The common reply shape of the calls whose reply carries nothing else.
            if (accepted(method, LoginProto::LoginOutResp::decode(data), failing(onError)) && onSuccess)
                onSuccess(QJsonObject());
        },
        failing(onError), network_);
}

// Sent without a session like rpcCall, but the reply is decoded as a login reply and yields both
// "token" and "user".
void AuthApiClient::rpcLoginCall(const QString& method, const QByteArray& body, SuccessCallback onSuccess,
                                 ErrorCallback onError)
{
    RpcClient::call(
        host(), method, QStringLiteral("0"), QString(), body,
        [onSuccess, onError](const QByteArray& data) {
            const auto resp = LoginProto::LoginResp::decode(data);
            if (!accepted(QStringLiteral("login"), resp, failing(onError)))
                return;
            // The token and its expiry sit inside the user record of the reply, so both result
            // objects are built from this one value.
            const auto& u = resp.user;
            // The token, email and phone are left out of this line; keep them out when adding
            // fields.
            qInfo().noquote() << "[AuthApiClient] login resp"
                              << "userId:" << u.userId << "nickname:" << u.nickname << "headimg:" << u.headimg
                              << "gender:" << u.gender << "country:" << u.country << "expiresTs:" << u.expiresTs;
            if (onSuccess)
                onSuccess(QJsonObject{{"token", tokenObject(u.token, u.expiresTs)}, {"user", userObject(u)}});
        },
        failing(onError), network_);
}

// For calls on behalf of a signed-in user. `refused` serves both as the transport error callback
// and as the handler of a refusal in the body, so an HTTP 401 and a body code such as 20104 take
// the same path.
void AuthApiClient::rpcAuthCall(const QString& method, int userId, const QString& token, const QByteArray& body,
                                SuccessCallback onSuccess, ErrorCallback onError)
{
    // The callback may not assume that the client still exists; the pointer turns null when it is
    // destroyed, and then only the signal is skipped.
    const QPointer<AuthApiClient> self(this);
    // A refusal of the user's credentials, in the envelope or in the reply body.
    const auto refused = [self, onError](int code, const QString& message) {
        // The signal comes before onError. AuthManager answers it by renewing the token, so the
        // caller's error callback may already find the state Refreshing. Any other code, such as
        // 1, goes to onError alone.
        if (self && isCredentialRefusal(code))
            emit self->unauthorizedReceived();
        fail(onError, code, message);
    };
    RpcClient::call(
        host(), method, QString::number(userId), token, body,
        [method, onSuccess, refused](const QByteArray& data) {
            if (!accepted(method, LoginProto::LoginOutResp::decode(data), refused))
                return;
            // Only the method name is logged: the body of these replies carries nothing beyond its
            // code and message.
            qInfo().noquote() << "[AuthApiClient] rpc ok:" << method;
            if (onSuccess)
                onSuccess(QJsonObject());
        },
        refused, network_);
}

void AuthApiClient::login(const LoginRequest& r, SuccessCallback onSuccess, ErrorCallback onError)
{
    // The method picks the RPC. For email and phone the verification code takes precedence: a
    // request with both a code and a password goes out as a code login, and the password is not
    // sent.
    switch (r.method) {
    case AuthMethod::Google:
    case AuthMethod::Apple: {
        // Google and Apple share one RPC; the login type derived from the method tells them apart,
        // and authCode holds what the OAuth handler delivered.
        rpcLoginCall(QStringLiteral("login.loginWithGoogleOrApple"),
                     LoginProto::LoginWithGoogleOrAppleReq{
                         .loginType = LoginProto::loginTypeFor(static_cast<int>(r.method)), .authCode = r.authCode}
                         .encode(),
                     onSuccess, onError);
        return;
    }
    case AuthMethod::Email:
        if (!r.verifyCode.isEmpty()) {
            rpcLoginCall(QStringLiteral("login.loginWithVerifyCode"),
                         LoginProto::LoginWithVerifyCodeReq{.email = r.email, .verifyCode = r.verifyCode}.encode(),
                         onSuccess, onError);
        } else {
            // Reached with an empty code. An empty password is not caught here and goes to the
            // server as it is.
            rpcLoginCall(QStringLiteral("login.loginWithEmailPwd"),
                         LoginProto::LoginWithEmailPwdReq{.email = r.email, .password = r.password}.encode(), onSuccess,
                         onError);
        }
        return;
    case AuthMethod::Phone:
        if (!r.verifyCode.isEmpty()) {
            rpcLoginCall(
                QStringLiteral("login.loginWithVerifyCodeByPhone"),
                LoginProto::LoginWithVerifyCodeByPhoneReq{.phone = r.phone, .verifyCode = r.verifyCode}.encode(),
                onSuccess, onError);
        } else {
            rpcLoginCall(QStringLiteral("login.loginWithPhonePwd"),
                         LoginProto::LoginWithPhonePwdReq{.phone = r.phone, .password = r.password}.encode(), onSuccess,
                         onError);
        }
        return;
    }
    // Any other method value: nothing is sent.
}

void AuthApiClient::registerAccount(const RegisterRequest& r, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Email and phone are both filled in from the request whatever the method; registerType tells
    // the server which way was chosen. Success gives {} without a token, so registering does not
    // sign the user in.
    rpcCall(QStringLiteral("login.register"),
            LoginProto::RegisterReq{.registerType = LoginProto::registerTypeFor(static_cast<int>(r.method)),
                                    .nickname = r.nickname,
                                    .email = r.email,
                                    .password = r.password,
                                    .verifyCode = r.verifyCode,
                                    .phone = r.phone}
                .encode(),
            onSuccess, onError);
}

void AuthApiClient::sendSmsCode(const QString& phone, int purpose, SuccessCallback onSuccess, ErrorCallback onError)
{
    // The purpose is passed on unchecked. The code itself goes to the phone; the reply only tells
    // whether the request was accepted.
    rpcCall(QStringLiteral("login.sendVerifyCodeByPhone"),
            LoginProto::SendVerifyCodeByPhoneReq{.phone = phone, .purpose = purpose}.encode(), onSuccess, onError);
}

void AuthApiClient::sendEmailCode(const QString& email, int purpose, SuccessCallback onSuccess, ErrorCallback onError)
{
    rpcCall(QStringLiteral("login.sendVerifyCode"),
            LoginProto::SendVerifyCodeReq{.email = email, .purpose = purpose}.encode(), onSuccess, onError);
}

void AuthApiClient::sendCodeForResetPassword(const QString& identifier, bool byPhone, SuccessCallback onSuccess,
                                             ErrorCallback onError)
{
    // `identifier` is read as a phone number or an email address by `byPhone` alone; its form is
    // not examined. Both ways carry purpose 3.
    if (byPhone)
        sendSmsCode(identifier, kPurposeReset, onSuccess, onError);
    else
        sendEmailCode(identifier, kPurposeReset, onSuccess, onError);
}

void AuthApiClient::sendCodeForPasswordReset(const QString& identifier, bool byPhone, SuccessCallback onSuccess,
                                             ErrorCallback onError)
{
    // Same request as sendCodeForResetPassword under a second name; a change there reaches callers
    // of both.
    sendCodeForResetPassword(identifier, byPhone, onSuccess, onError);
}

void AuthApiClient::sendCodeForPhoneChange(const QString& phone, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Takes the number that is to receive the code and sends purpose 5.
    sendSmsCode(phone, kPurposePhoneChange, onSuccess, onError);
}

void AuthApiClient::sendCodeForEmailChange(const QString& email, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Email counterpart of the phone change, with purpose 6.
    sendEmailCode(email, kPurposeEmailChange, onSuccess, onError);
}

void AuthApiClient::checkVerifyCode(const QString& email, const QString& code, SuccessCallback onSuccess,
                                    ErrorCallback onError)
{
    // The verdict lies in the reply code alone: 0 runs onSuccess with {}, and any other code
    // reaches onError with the server's message.
    rpcCall(QStringLiteral("login.checkVerifyCode"),
            LoginProto::CheckVerifyCodeReq{.email = email, .verifyCode = code}.encode(), onSuccess, onError);
}

void AuthApiClient::checkVerifyCodeByPhone(const QString& phone, const QString& code, SuccessCallback onSuccess,
                                           ErrorCallback onError)
{
    // Same verdict rule as checkVerifyCode, keyed by phone number.
    rpcCall(QStringLiteral("login.checkVerifyCodeByPhone"),
            LoginProto::CheckVerifyCodeByPhoneReq{.phone = phone, .verifyCode = code}.encode(), onSuccess, onError);
}

void AuthApiClient::refreshToken(int userId, const QString& refreshToken, SuccessCallback onSuccess,
                                 ErrorCallback onError)
{
    UserProto::RefreshUserTokenReq req;
    req.userId = userId;
    req.refreshToken = refreshToken;
    // The token goes out twice, as the credential of the call and in its body. Failures use
    // failing() and not the path of rpcAuthCall: unauthorizedReceived asks AuthManager for a
    // renewal, so a refused renewal must not raise it.
    RpcClient::call(
        host(), QStringLiteral("user.refreshUserToken"), QString::number(userId), refreshToken, req.encode(),
        [onSuccess, onError](const QByteArray& data) {
            const auto resp = UserProto::RefreshUserTokenResp::decode(data);
            if (!accepted(QStringLiteral("refreshUserToken"), resp, failing(onError)))
                return;
            qInfo().noquote() << "[AuthApiClient] refreshUserToken resp"
                              << "expiresTs:" << resp.expiresTs;
            // There is no "user" key here, which makes AuthManager::parseAuthResponse replace the
            // token and leave the current user alone.
            if (onSuccess)
                onSuccess(QJsonObject{{"token", tokenObject(resp.token, resp.expiresTs)}});
        },
        failing(onError), network_);
}

void AuthApiClient::fetchUserProfile(int userId, const QString& token, SuccessCallback onSuccess, ErrorCallback onError)
{
    UserProto::GetUserInfoReq req;
    req.userId = userId;
    // A refusal here reaches onError only, even with a credential code; it does not start a
    // renewal through unauthorizedReceived.
    RpcClient::call(
        host(), QStringLiteral("user.getUserInfo"), QString::number(userId), token, req.encode(),
        [onSuccess, onError](const QByteArray& data) {
            const auto resp = UserProto::GetUserInfoResp::decode(data);
            if (!accepted(QStringLiteral("getUserInfo"), resp, failing(onError)))
                return;
            // Placed after accepted(), so a refusal is still logged and reported when the caller
            // gave no success callback.
            if (!onSuccess)
                return;
            // The profile is a message nested in the reply as encoded bytes and needs this second
            // decoding. It has the same type as the user of a login reply, so userObject gives
            // both the same keys.
            const auto u = LoginProto::UserInfo::decode(resp.userInfo);
            qInfo().noquote() << "[AuthApiClient] getUserInfo resp"
                              << "userId:" << u.userId << "nickname:" << u.nickname << "headimg:" << u.headimg
                              << "gender:" << u.gender << "country:" << u.country
                              << "hobbiesCount:" << u.hobbies.size();
            onSuccess(QJsonObject{{"user", userObject(u)}});
        },
        failing(onError), network_);
}

void AuthApiClient::logout(int userId, const QString& token, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Needs the token of the session being ended, so the caller must read it before clearing its
    // own copy.
    rpcAuthCall(QStringLiteral("login.loginOut"), userId, token, LoginProto::LoginOutReq{.userId = userId}.encode(),
                onSuccess, onError);
}

void AuthApiClient::updateProfile(int userId, const QString& token, const QString& nickname, const QString& headimg,
                                  int gender, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Nickname, picture and gender are put into each request together. Success brings {} and not
    // the stored profile; fetchUserProfile is the way to read that back.
    UserProto::UpdateProfileReq req;
    req.userId = userId;
    req.nickname = nickname;
    req.headimg = headimg;
    req.gender = gender;
    rpcAuthCall(QStringLiteral("user.updateProfile"), userId, token, req.encode(), onSuccess, onError);
}

void AuthApiClient::bindNewEmail(int userId, const QString& token, const QString& oldEmail, const QString& newEmail,
                                 const QString& code, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Names the old and the new address together with the verification code, in the name of the
    // signed-in user.
    rpcAuthCall(
        QStringLiteral("login.bindNewEmail"), userId, token,
        LoginProto::BindNewEmailReq{.userId = userId, .oldEmail = oldEmail, .newEmail = newEmail, .verifyCode = code}
            .encode(),
        onSuccess, onError);
}

void AuthApiClient::bindNewPhone(int userId, const QString& token, const QString& oldPhone, const QString& newPhone,
                                 const QString& code, SuccessCallback onSuccess, ErrorCallback onError)
{
    // Built like bindNewEmail, with phone numbers.
    rpcAuthCall(
        QStringLiteral("login.bindNewPhone"), userId, token,
        LoginProto::BindNewPhoneReq{.userId = userId, .oldPhone = oldPhone, .newPhone = newPhone, .verifyCode = code}
            .encode(),
        onSuccess, onError);
}

void AuthApiClient::resetPassword(int userId, const QString& token, const QString& identifier, bool byPhone,
                                  const QString& newPassword, const QString& code, SuccessCallback onSuccess,
                                  ErrorCallback onError)
{
    // Also serves users who are not signed in: AuthManager::resetForgotPassword passes user id 0
    // and an empty token, which leaves the identifier and the code to name the account. As above,
    // `byPhone` alone decides how the identifier is read.
    if (byPhone) {
        rpcAuthCall(QStringLiteral("login.resetPwdByPhone"), userId, token,
                    LoginProto::ResetPwdByPhoneReq{
                        .userId = userId, .phone = identifier, .newPassword = newPassword, .verifyCode = code}
                        .encode(),
                    onSuccess, onError);
    } else {
        rpcAuthCall(QStringLiteral("login.resetPwd"), userId, token,
                    LoginProto::ResetPwdReq{
                        .userId = userId, .email = identifier, .newPassword = newPassword, .verifyCode = code}
                        .encode(),
                    onSuccess, onError);
    }
}

void AuthApiClient::deleteAccount(int, const QString&, SuccessCallback, ErrorCallback onError)
{
    // onError runs before this method returns, unlike in the other calls, so the caller must be
    // ready for it. Code -1 is not a credential refusal and therefore leaves a session alone.
    fail(onError, -1, QStringLiteral("Delete account not yet implemented"));
}
