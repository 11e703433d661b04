/*
 * Makes a random verifier and derives its challenge, both in unpadded base64url.
 */
#include "Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace oauth {

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

QByteArray Pkce::challengeFor(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

Pkce Pkce::generate()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), sizeof(words));
    Pkce p;
    p.verifier = raw.toBase64(kBase64Url);
    // The hash covers the verifier's base64url text, not the 32 raw bytes, because a server
    // recomputes it from the text it receives.
    p.challenge = challengeFor(p.verifier);
    return p;
}

}  // namespace oauth
