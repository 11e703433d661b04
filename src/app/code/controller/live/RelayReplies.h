#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Readers of the relay portal's and the relay members' reply bodies: pure functions of
// the bytes, shared by the platform classes, their tests and the fuzzers. A body that
// is not a JSON object reads as an empty object.
namespace LivePlatform::relay {

// One poll answer of the relay portal (JSON form).
struct PollReply {
    enum Kind {
        Pending,
        Code,
        Error
    };
    Kind kind = Pending;
    QString text;  // the code, or the error text (empty when "error" is not a string)
};
PollReply pollReply(const QByteArray& body);
// Kuaishou's plain-text poll answer: the code, or none while pending ("not exists").
std::optional<QString> plainPollCode(const QByteArray& body);

// A push URL cut into server URL and stream key: the key is the path after its last
// "/" (with "?" and the query when there is one); the server keeps scheme, host, port
// and the path before it. A path without a key keeps the whole URL as the server.
struct PushTarget {
    QString rtmpUrl;
    QString streamKey;
};
PushTarget splitPushUrl(const QString& pushUrl);

// "expires_in": an integral number within the signed 32-bit range, else the default.
qint64 expiresIn(const QJsonObject& o, qint64 fallback);

struct Tokens {
    QString accessToken;
    std::optional<QString> refreshToken;  // none when the member is absent
    qint64 expiresIn = 0;
    QString openId;
};

// A token answer: its tokens, or the failure text.
struct TokenAnswer {
    bool ok = false;
    QString error;
    Tokens tokens;
};

// The relay's code exchange: success without "error" and with "message" "success";
// the failure text is "error"."message" when "error" is present, else "description";
// the tokens are those of "data".
using Exchange = TokenAnswer;
Exchange relayExchange(const QByteArray& body, qint64 defaultExpiresIn);

// An answer in an envelope: the payload ("data") or the failure text.
struct Envelope {
    bool ok = false;
    QString error;
    QJsonObject data;
};
// Douyin: success when "message" is "success"; the text is "description".
Envelope douyinEnvelope(const QByteArray& body);
// TikTok: a failure only when "error" is present and its "code" is not the string "ok";
// the text is "error"."message".
Envelope tiktokEnvelope(const QByteArray& body);
// The relay's X stream lookup: success when "message" is "success"; the text is
// "description".
Envelope relayStream(const QByteArray& body);
// X's answers with "errors": the first one's "message" ("Unknown error" when empty);
// "data" otherwise.
Envelope xErrors(const QByteArray& body);

// Tokens inside a payload ("data" of Douyin and TikTok).
Tokens tokensOf(const QJsonObject& data, qint64 defaultExpiresIn);

// X's refresh answer: "error" fails with "error_description"; tokens at the top level.
using Refresh = TokenAnswer;
Refresh xRefresh(const QByteArray& body);
// A refresh answered in an envelope: its failure, or the tokens of its payload.
Refresh envelopeRefresh(const Envelope& e, qint64 defaultExpiresIn);

// Kuaishou's open platform. The code exchange fails on any "error_code" or "error"
// (text "error_msg", else "error"); the other answers fail on a non-zero integral
// "error_code" (text "error_msg").
Refresh kuaishouExchange(const QByteArray& body);
Envelope kuaishouAnswer(const QByteArray& body);
Refresh kuaishouRefresh(const QByteArray& body);
// The push URL of a push-URL answer: "push_url", else the first of "push_urls".
QString kuaishouPushUrl(const QJsonObject& answer);

}  // namespace LivePlatform::relay
