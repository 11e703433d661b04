#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Readers of the live platforms' reply bodies: pure functions of the bytes, so the
// platform classes, their tests and the fuzzers share them.
namespace LivePlatform::replies {

struct TokenReply {
    QString accessToken;
    std::optional<QString> refreshToken;  // absent when the reply has no "refresh_token"
    qint64 expiresIn = 3600;              // "expires_in", 3600 when missing or not a number
};
TokenReply token(const QByteArray& body);

struct User {
    QString id;
    QString name;
};
// YouTube: "id", "name" at the top level.
User youtubeUser(const QByteArray& body);
// Twitch: the first element of "data" ("id", "display_name"); none when "data" is empty.
std::optional<User> twitchUser(const QByteArray& body);
// Trovo: "userId", "nickName" at the top level.
User trovoUser(const QByteArray& body);

struct Target {
    QString rtmpUrl;
    QString streamKey;
};
// YouTube liveStreams: the first item's cdn.ingestionInfo; none when "items" is empty.
std::optional<Target> youtubeLiveStream(const QByteArray& body);
// The "HTTP code: status - message" text of an error body, or `fallback` without "error".
QString youtubeErrorText(const QByteArray& body, const QString& fallback);
// Twitch stream key: "stream_key" of the first element of "data"; none when empty.
std::optional<QString> twitchStreamKey(const QByteArray& body);
// Twitch ingests: the first "url_template" with "/{stream_key}" removed; none when the
// list is empty.
std::optional<QString> twitchIngestUrl(const QByteArray& body);
// Trovo stream key: "key" and "url" at the top level.
Target trovoStreamKey(const QByteArray& body);

}  // namespace LivePlatform::replies
