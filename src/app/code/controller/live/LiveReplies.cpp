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

// The first element of the body's array `key`; none when the array is empty.
std::optional<QJsonObject> firstOf(const QByteArray& body, const char* key)
{
    const QJsonArray a = object(body).value(QLatin1String(key)).toArray();
    if (a.isEmpty())
        return std::nullopt;
    return a.first().toObject();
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
    if (const auto first = firstOf(body, "data"))
        return User{first->value("id").toString(), first->value("display_name").toString()};
    return std::nullopt;
}

User trovoUser(const QByteArray& body)
{
    const QJsonObject o = object(body);
    return {o.value("userId").toString(), o.value("nickName").toString()};
}

std::optional<Target> youtubeLiveStream(const QByteArray& body)
{
    const auto first = firstOf(body, "items");
    if (!first)
        return std::nullopt;
    const QJsonObject info = first->value("cdn").toObject().value("ingestionInfo").toObject();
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
    if (const auto first = firstOf(body, "data"))
        return first->value("stream_key").toString();
    return std::nullopt;
}

std::optional<QString> twitchIngestUrl(const QByteArray& body)
{
    if (const auto first = firstOf(body, "ingests"))
        return first->value("url_template").toString().remove(QStringLiteral("/{stream_key}"), Qt::CaseSensitive);
    return std::nullopt;
}

Target trovoStreamKey(const QByteArray& body)
{
    const QJsonObject o = object(body);
    return {o.value("url").toString(), o.value("key").toString()};
}

}  // namespace LivePlatform::replies
