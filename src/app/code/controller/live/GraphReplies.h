#pragma once

#include "FacebookTarget.h"
#include "RelayReplies.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Readers of the Graph API's and the maker's API server's reply bodies, and the
// Facebook and Instagram stream-URL splits: pure functions of the bytes. A body that is
// not a JSON object reads as an empty object.
namespace LivePlatform::graph {

QJsonObject objectOf(const QByteArray& body);

// "/v18.0/<id><rest>" with the id percent-encoded.
QString nodePath(const QString& id, const char* rest);

// The "message" of a Graph API "error" member; none when there is no "error".
std::optional<QString> errorMessage(const QJsonObject& o);

// The maker's API server's token answer: success when "error_code" is missing or an
// integral 0; any other value (a string or a fraction too) fails with "error_msg".
struct MakerToken {
    bool ok = false;
    QString error;
    QString accessToken;
    qint64 expiresIn = 0;
};
MakerToken makerToken(const QByteArray& body, qint64 defaultExpiresIn);

// The targets of a pages or groups answer ("data"), in array order. Pages carry their
// own "access_token"; groups get the user's.
QList<FacebookTarget> targetsOf(const QByteArray& body, FacebookTargetType type, const QString& userToken);

// The stream URL of a live video: "secure_stream_url", else "stream_url".
QString streamUrlOf(const QJsonObject& video);

// Facebook's split: as relay::splitPushUrl, with ":443" written for an rtmps URL that
// names no port (other schemes keep their own default).
relay::PushTarget splitFacebookUrl(const QString& streamUrl);
// Instagram's split: the port only when the URL names one.
relay::PushTarget splitInstagramUrl(const QString& streamUrl);

// Instagram's relay exchange: the relay envelope, with "data"'s "access_token",
// "expires_in", "user_id" and, when present, "instagram_account_id".
struct InstagramGrant {
    bool ok = false;
    QString error;
    QString accessToken;
    qint64 expiresIn = 0;
    QString userId;
    std::optional<QString> accountId;
};
InstagramGrant instagramExchange(const QByteArray& body, qint64 defaultExpiresIn);

// The first page of a pages answer: its id and token; none when "data" is empty.
struct PageRef {
    QString id;
    QString accessToken;
};
std::optional<PageRef> firstPage(const QByteArray& body);

// The business account's id of a page answer; empty when it has none.
QString businessAccountOf(const QByteArray& body);

}  // namespace LivePlatform::graph
