#pragma once

// Sign-in against the fake cloud for the account tests: one user, its replies and the
// requests the fake decoded.
#include "AuthCloudFixture.h"
#include "AuthManager.h"

#include <QDateTime>
#include <QJsonArray>

namespace vn::test {

struct AccountUser {
    int userId = 42;
    QString nickname = QStringLiteral("Nick");
    QString email = QStringLiteral("me@example.invalid");
    QString phone = QStringLiteral("13800000001");
    int gender = 1;
    QString headimg;

    QJsonObject values(bool withToken = true) const
    {
        QJsonObject v{{"userId", userId}, {"nickname", nickname}, {"email", email},
                      {"phone", phone},   {"gender", gender},     {"headimg", headimg}};
        if (withToken) {
            v.insert("token", "tok-SECRET-account");
            v.insert("expiresTs", QString::number(QDateTime::currentSecsSinceEpoch() + 30 * 86400));
        }
        return v;
    }
    QJsonObject loginReply() const { return AuthCloud::reply("LoginProto.LoginResp", {{"user", values()}}); }
    QJsonObject profileReply() const
    {
        return AuthCloud::reply("UserProto.GetUserInfoResp",
                                {{"userInfo", QJsonObject{{"msg", "LoginProto.UserInfo"}, {"values", values(false)}}}});
    }
};

// The decoded request bodies of one method.
inline QList<QJsonObject> requestBodies(const QString& method)
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : AuthCloud::get().requests(method))
        out << r.value("req").toObject();
    return out;
}

// Signs the user in by e-mail and password; the fake answers the profile reload with
// the same record.
inline bool signIn(const AccountUser& user, QJsonObject rpc = {})
{
    rpc.insert("login.loginWithEmailPwd", user.loginReply());
    rpc.insert("user.getUserInfo", user.profileReply());
    AuthCloud::get().answer(rpc);
    LoginRequest r;
    r.method = AuthMethod::Email;
    r.email = user.email;
    r.password = QStringLiteral("pw-SECRET");
    AuthManager::Instance()->login(r);
    return waitUntil(
        [&] {
            const auto u = AuthManager::Instance()->currentUser();
            return AuthManager::Instance()->isLoggedIn() && u && u->nickname == user.nickname;
        },
        20000);
}

// Signs out and waits for the fake to have recorded the sign-out request.
inline bool signOut()
{
    const auto sent = AuthCloud::get().requests("login.loginOut").size();
    AuthManager::Instance()->logout();
    return waitUntil(
        [sent] {
            return !AuthManager::Instance()->currentUser() && AuthCloud::get().requests("login.loginOut").size() > sent;
        },
        20000);
}

}  // namespace vn::test
