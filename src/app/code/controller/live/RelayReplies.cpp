#include "RelayReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <cmath>
#include <limits>

namespace LivePlatform::relay {

namespace {

QJsonObject object(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

bool isSuccess(const QJsonObject& o)
{
    return o.value(QLatin1String("message")).toString() == QLatin1String("success");
}

// "error_code" as an integer; 0 when absent or not an integral number.
qint64 errorCode(const QJsonObject& o)
{
    const QJsonValue v = o.value(QLatin1String("error_code"));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (std::floor(d) != d || std::fabs(d) > 9.0e15)
        return 0;
    return static_cast<qint64>(d);
}

std::optional<QString> optionalString(const QJsonObject& o, const char* key)
{
    if (!o.contains(QLatin1String(key)))
        return std::nullopt;
    return o.value(QLatin1String(key)).toString();
}

}  // namespace

PollReply pollReply(const QByteArray& body)
{
    const QJsonObject o = object(body);
    const QString code = o.value(QLatin1String("code")).toString();
    if (!code.isEmpty())
        return {PollReply::Code, code};
    if (o.contains(QLatin1String("error")))
        return {PollReply::Error, o.value(QLatin1String("error")).toString()};
    return {};
}

std::optional<QString> plainPollCode(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty() || text == QLatin1String("not exists"))
        return std::nullopt;
    return text;
}

PushTarget splitPushUrl(const QString& pushUrl)
{
    const QUrl url(pushUrl);
    const QString path = url.path(QUrl::FullyDecoded);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == path.size() - 1)
        return {pushUrl, {}};
    PushTarget t;
    t.streamKey = path.mid(slash + 1);
    const QString host = url.host(QUrl::FullyDecoded);
    // An IPv6 address keeps its brackets.
    t.rtmpUrl = url.scheme() + QStringLiteral("://") +
                (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    if (url.port() > 0)
        t.rtmpUrl += QLatin1Char(':') + QString::number(url.port());
    t.rtmpUrl += path.left(slash);
    if (url.hasQuery())
        t.streamKey += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return t;
}

qint64 expiresIn(const QJsonObject& o, qint64 fallback)
{
    const QJsonValue v = o.value(QLatin1String("expires_in"));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (std::floor(d) != d || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return fallback;
    return static_cast<qint64>(d);
}

Tokens tokensOf(const QJsonObject& data, qint64 defaultExpiresIn)
{
    Tokens t;
    t.accessToken = data.value(QLatin1String("access_token")).toString();
    t.refreshToken = optionalString(data, "refresh_token");
    t.expiresIn = expiresIn(data, defaultExpiresIn);
    t.openId = data.value(QLatin1String("open_id")).toString();
    return t;
}

Exchange relayExchange(const QByteArray& body, qint64 defaultExpiresIn)
{
    const QJsonObject o = object(body);
    Exchange e;
    if (o.contains(QLatin1String("error"))) {
        e.error = o.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
        return e;
    }
    if (!isSuccess(o)) {
        e.error = o.value(QLatin1String("description")).toString();
        return e;
    }
    e.ok = true;
    e.tokens = tokensOf(o.value(QLatin1String("data")).toObject(), defaultExpiresIn);
    return e;
}

Envelope douyinEnvelope(const QByteArray& body)
{
    const QJsonObject o = object(body);
    if (!isSuccess(o))
        return {false, o.value(QLatin1String("description")).toString(), {}};
    return {true, {}, o.value(QLatin1String("data")).toObject()};
}

Envelope tiktokEnvelope(const QByteArray& body)
{
    const QJsonObject o = object(body);
    if (o.contains(QLatin1String("error"))) {
        const QJsonObject error = o.value(QLatin1String("error")).toObject();
        if (error.value(QLatin1String("code")).toString() != QLatin1String("ok"))
            return {false, error.value(QLatin1String("message")).toString(), {}};
    }
    return {true, {}, o.value(QLatin1String("data")).toObject()};
}

Envelope relayStream(const QByteArray& body)
{
    return douyinEnvelope(body);
}

Envelope xErrors(const QByteArray& body)
{
    const QJsonObject o = object(body);
    if (o.contains(QLatin1String("errors"))) {
        const QJsonArray errors = o.value(QLatin1String("errors")).toArray();
        QString text =
            errors.isEmpty() ? QString() : errors.first().toObject().value(QLatin1String("message")).toString();
        if (errors.isEmpty())
            text = QStringLiteral("Unknown error");
        return {false, text, {}};
    }
    return {true, {}, o.value(QLatin1String("data")).toObject()};
}

Refresh xRefresh(const QByteArray& body)
{
    const QJsonObject o = object(body);
    if (o.contains(QLatin1String("error")))
        return {false, o.value(QLatin1String("error_description")).toString(), {}};
    return {true, {}, tokensOf(o, 7200)};
}

Refresh kuaishouExchange(const QByteArray& body)
{
    const QJsonObject o = object(body);
    if (o.contains(QLatin1String("error_code")) || o.contains(QLatin1String("error"))) {
        QString detail = o.value(QLatin1String("error_msg")).toString();
        if (detail.isEmpty())
            detail = o.value(QLatin1String("error")).toString();
        return {false, detail, {}};
    }
    return {true, {}, tokensOf(o, 172800)};
}

Envelope kuaishouAnswer(const QByteArray& body)
{
    const QJsonObject o = object(body);
    if (errorCode(o) != 0)
        return {false, o.value(QLatin1String("error_msg")).toString(), {}};
    return {true, {}, o};
}

Refresh envelopeRefresh(const Envelope& e, qint64 defaultExpiresIn)
{
    if (!e.ok)
        return {false, e.error, {}};
    return {true, {}, tokensOf(e.data, defaultExpiresIn)};
}

Refresh kuaishouRefresh(const QByteArray& body)
{
    return envelopeRefresh(kuaishouAnswer(body), 172800);
}

QString kuaishouPushUrl(const QJsonObject& answer)
{
    QString url = answer.value(QLatin1String("push_url")).toString();
    const QJsonArray urls = answer.value(QLatin1String("push_urls")).toArray();
    if (url.isEmpty() && !urls.isEmpty())
        url = urls.first().toString();
    return url;
}

}  // namespace LivePlatform::relay
