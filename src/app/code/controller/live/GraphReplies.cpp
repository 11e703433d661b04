#include "GraphReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>
#include <limits>

namespace LivePlatform::graph {

QJsonObject objectOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

QString nodePath(const QString& id, const char* rest)
{
    return QStringLiteral("/v18.0/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QLatin1String(rest);
}

std::optional<QString> errorMessage(const QJsonObject& o)
{
    if (!o.contains(QLatin1String("error")))
        return std::nullopt;
    return o.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
}

MakerToken makerToken(const QByteArray& body, qint64 defaultExpiresIn)
{
    const QJsonObject o = objectOf(body);
    MakerToken t;
    const QJsonValue code = o.value(QLatin1String("error_code"));
    bool zero = code.isUndefined();
    if (code.isDouble()) {
        const double d = code.toDouble();
        zero = d == 0.0;
    }
    if (!zero) {
        t.error = o.value(QLatin1String("error_msg")).toString();
        if (t.error.isEmpty())
            t.error = QStringLiteral("Token exchange failed");
        return t;
    }
    t.ok = true;
    t.accessToken = o.value(QLatin1String("access_token")).toString();
    t.expiresIn = relay::expiresIn(o, defaultExpiresIn);
    return t;
}

QList<FacebookTarget> targetsOf(const QByteArray& body, FacebookTargetType type, const QString& userToken)
{
    static const QString kSuffix[] = {QStringLiteral(" (Personal)"), QStringLiteral(" (Page)"),
                                      QStringLiteral(" (Group)")};
    QList<FacebookTarget> out;
    const QJsonArray data = objectOf(body).value(QLatin1String("data")).toArray();
    for (const QJsonValue& v : data) {
        const QJsonObject e = v.toObject();
        FacebookTarget t;
        t.type = type;
        t.id = e.value(QLatin1String("id")).toString();
        t.name = e.value(QLatin1String("name")).toString() + kSuffix[type];
        t.accessToken = type == Page ? e.value(QLatin1String("access_token")).toString() : userToken;
        out << t;
    }
    return out;
}

QString streamUrlOf(const QJsonObject& video)
{
    const QString secure = video.value(QLatin1String("secure_stream_url")).toString();
    return secure.isEmpty() ? video.value(QLatin1String("stream_url")).toString() : secure;
}

relay::PushTarget splitFacebookUrl(const QString& streamUrl)
{
    relay::PushTarget t = relay::splitPushUrl(streamUrl);
    const QUrl url(streamUrl);
    if (t.streamKey.isEmpty() || url.port() > 0 || url.scheme().compare(QLatin1String("rtmps"), Qt::CaseInsensitive))
        return t;
    const QString host = url.host(QUrl::FullyDecoded);
    const qsizetype at = url.scheme().size() + 3 + host.size() + (host.contains(QLatin1Char(':')) ? 2 : 0);
    t.rtmpUrl.insert(at, QStringLiteral(":443"));
    return t;
}

relay::PushTarget splitInstagramUrl(const QString& streamUrl)
{
    return relay::splitPushUrl(streamUrl);
}

InstagramGrant instagramExchange(const QByteArray& body, qint64 defaultExpiresIn)
{
    const relay::Exchange e = relay::relayExchange(body, defaultExpiresIn);
    InstagramGrant g;
    g.ok = e.ok;
    g.error = e.error;
    if (!e.ok)
        return g;
    const QJsonObject data = objectOf(body).value(QLatin1String("data")).toObject();
    g.accessToken = data.value(QLatin1String("access_token")).toString();
    g.expiresIn = relay::expiresIn(data, defaultExpiresIn);
    g.userId = data.value(QLatin1String("user_id")).toString();
    if (data.contains(QLatin1String("instagram_account_id")))
        g.accountId = data.value(QLatin1String("instagram_account_id")).toString();
    return g;
}

std::optional<PageRef> firstPage(const QByteArray& body)
{
    const QJsonArray data = objectOf(body).value(QLatin1String("data")).toArray();
    if (data.isEmpty())
        return std::nullopt;
    const QJsonObject e = data.first().toObject();
    return PageRef{e.value(QLatin1String("id")).toString(), e.value(QLatin1String("access_token")).toString()};
}

QString businessAccountOf(const QByteArray& body)
{
    return objectOf(body)
        .value(QLatin1String("instagram_business_account"))
        .toObject()
        .value(QLatin1String("id"))
        .toString();
}

}  // namespace LivePlatform::graph
