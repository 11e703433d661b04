#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace LivePlatform {
Q_NAMESPACE

enum OAuthState {
    NotLoggedIn = 0,
    Authorizing = 1,
    LoggedIn = 2,
    LoginFailed = 3,
    TokenExpired = 4,
};
Q_ENUM_NS(OAuthState)

struct OAuthCredentials {
    QString accessToken;   // secret
    QString refreshToken;  // secret
    qint64 expiresAt = 0;  // seconds since the epoch, 0 when none was given
    QString userId;
    QString userName;

    QJsonObject toJson() const;
    static OAuthCredentials fromJson(const QJsonObject& json);
};

struct StreamInfo {
    QString rtmpUrl;
    QString streamKey;  // secret
    QString broadcastId;

    QJsonObject toJson() const;
    static StreamInfo fromJson(const QJsonObject& json);
};

}  // namespace LivePlatform

Q_DECLARE_METATYPE(LivePlatform::OAuthCredentials)
Q_DECLARE_METATYPE(LivePlatform::StreamInfo)
