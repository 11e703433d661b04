#include "LiveReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LivePlatform::replies {

namespace {

QJsonObject object(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

QJsonObject firstOf(const QJsonObject& o, const char* key, bool* empty)
{
    const QJsonArray a = o.value(QLatin1String(key)).toArray();
    *empty = a.isEmpty();
    return a.isEmpty() ? QJsonObject() : a.first().toObject();
}

}  // namespace

TokenReply token(const QByteArray& body)
{
    const QJsonObject o = object(body);
    TokenReply r;
    r.accessToken = o.value("access_token").toString();
    if (o.contains("refresh_token"))
        r.refreshToken = o.value("refresh_token").toString();
    const QJsonValue expires = o.value("expires_in");
    if (expires.isDouble())
        r.expiresIn = expires.toInteger(3600);
    return r;
}

User youtubeUser(const QByteArray& body)
{
    const QJsonObject o = object(body);
    return {o.value("id").toString(), o.value("name").toString()};
}

std::optional<User> twitchUser(const QByteArray& body)
{
    bool empty = true;
    const QJsonObject first = firstOf(object(body), "data", &empty);
    if (empty)
        return std::nullopt;
    return User{first.value("id").toString(), first.value("display_name").toString()};
}

User trovoUser(const QByteArray& body)
{
    const QJsonObject o = object(body);
    return {o.value("userId").toString(), o.value("nickName").toString()};
}

std::optional<Target> youtubeLiveStream(const QByteArray& body)
{
    bool empty = true;
    const QJsonObject first = firstOf(object(body), "items", &empty);
    if (empty)
        return std::nullopt;
    const QJsonObject info = first.value("cdn").toObject().value("ingestionInfo").toObject();
    return Target{info.value("ingestionAddress").toString(), info.value("streamName").toString()};
}

QString youtubeErrorText(const QByteArray& body, const QString& fallback)
{
    const QJsonObject o = object(body);
    if (!o.contains("error"))
        return fallback;
    const QJsonObject e = o.value("error").toObject();
    return QStringLiteral("HTTP %1: %2 - %3")
        .arg(e.value("code").toInt())
        .arg(e.value("status").toString(), e.value("message").toString());
}

std::optional<QString> twitchStreamKey(const QByteArray& body)
{
    bool empty = true;
    const QJsonObject first = firstOf(object(body), "data", &empty);
    if (empty)
        return std::nullopt;
    return first.value("stream_key").toString();
}

std::optional<QString> twitchIngestUrl(const QByteArray& body)
{
    bool empty = true;
    const QJsonObject first = firstOf(object(body), "ingests", &empty);
    if (empty)
        return std::nullopt;
    return first.value("url_template").toString().remove(QStringLiteral("/{stream_key}"), Qt::CaseSensitive);
}

Target trovoStreamKey(const QByteArray& body)
{
    const QJsonObject o = object(body);
    return {o.value("url").toString(), o.value("key").toString()};
}

}  // namespace LivePlatform::replies
