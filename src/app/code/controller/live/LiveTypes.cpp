#include "LiveTypes.h"

#include <QVariant>

namespace LivePlatform {

QJsonObject OAuthCredentials::toJson() const
{
    return QJsonObject{{"accessToken", accessToken},
                       {"refreshToken", refreshToken},
                       {"expiresAt", expiresAt},
                       {"userId", userId},
                       {"userName", userName}};
}

OAuthCredentials OAuthCredentials::fromJson(const QJsonObject& json)
{
    OAuthCredentials c;
    c.accessToken = json.value("accessToken").toString();
    c.refreshToken = json.value("refreshToken").toString();
    c.expiresAt = json.value("expiresAt").toVariant().toLongLong();
    c.userId = json.value("userId").toString();
    c.userName = json.value("userName").toString();
    return c;
}

QJsonObject StreamInfo::toJson() const
{
    return QJsonObject{{"rtmpUrl", rtmpUrl}, {"streamKey", streamKey}, {"broadcastId", broadcastId}};
}

StreamInfo StreamInfo::fromJson(const QJsonObject& json)
{
    StreamInfo s;
    s.rtmpUrl = json.value("rtmpUrl").toString();
    s.streamKey = json.value("streamKey").toString();
    s.broadcastId = json.value("broadcastId").toString();
    return s;
}

}  // namespace LivePlatform
