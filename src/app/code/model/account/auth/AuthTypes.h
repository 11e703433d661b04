#pragma once

#include "RegionTypes.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The account session state: 0 Initial, 1 LoggedOut, 2 LoggingIn, 3 LoggedIn, 4 Refreshing.
enum class AuthState : quint8 {
    Initial = 0,
    LoggedOut = 1,
    LoggingIn = 2,
    LoggedIn = 3,
    Refreshing = 4
};

// The token pair of a session; expiries in seconds since the epoch (0: none).
struct AuthToken {
    QString accessToken;
    QString refreshToken;
    qint64 accessExpiresAt = 0;
    qint64 refreshExpiresAt = 0;

    // Expired from the second of expiry on; an expiry of 0 always counts as expired.
    bool isAccessExpired() const;
    bool isRefreshExpired() const;
    bool isAccessExpired(qint64 nowSecs) const { return nowSecs >= accessExpiresAt; }
    bool isRefreshExpired(qint64 nowSecs) const { return nowSecs >= refreshExpiresAt; }

    QJsonObject toJson() const;
    static AuthToken fromJson(const QJsonObject& o);

    friend bool operator==(const AuthToken&, const AuthToken&) = default;
};

// The signed-in user's record.
struct UserInfo {
    QString userId;  // decimal
    QString nickname;
    QString headimg;
    QString email;
    QString phone;
    qint32 gender = 0;  // 0 unset, 1 male, 2 female
    QString country;
    QStringList hobbies;
    QString gmail;
    QStringList hobbiesCfg;
    RegionType region = RegionType::Global;
    AuthMethod authMethod = AuthMethod::Phone;

    QJsonObject toJson() const;
    static UserInfo fromJson(const QJsonObject& o);

    friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

// The failure record of every account operation.
struct AuthError {
    qint32 code = 0;
    QString message;
    QString detail;

    friend bool operator==(const AuthError&, const AuthError&) = default;
};

struct LoginRequest {
    AuthMethod method = AuthMethod::Phone;
    QString email;
    QString phone;
    QString password;
    QString verifyCode;  // not empty: the code sign-in
    QString authCode;    // browser sign-in result
};

struct RegisterRequest {
    AuthMethod method = AuthMethod::Phone;
    QString email;
    QString phone;
    QString password;
    QString verifyCode;
    QString nickname;
};

Q_DECLARE_METATYPE(AuthState)
Q_DECLARE_METATYPE(UserInfo)
Q_DECLARE_METATYPE(AuthError)
