// The ID token's claims on arbitrary text: never more than the second part gives, and
// no claims at all from a token of fewer than two parts.
#include "../app/FuzzQuiet.h"
#include "OAuthLoopback.h"

#include <QJsonDocument>

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString token = QString::fromUtf8(vn::fuzz::bytesOf(data, size));
    const QJsonObject claims = oauth::decodeJwtPayload(token);
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        check(claims.isEmpty(), "one part gives no claims");
    if (!claims.isEmpty()) {
        const auto bytes = QByteArray::fromBase64Encoding(
            parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        check(bool(bytes), "claims only from base64url");
        check(QJsonDocument::fromJson(*bytes).object() == claims, "the claims are the second part's object");
    }
    check(oauth::decodeJwtPayload(parts.mid(0, 2).join(QLatin1Char('.'))) == claims, "later parts do not matter");
    return 0;
}
