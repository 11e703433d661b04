#pragma once

#include <QByteArray>

namespace oauth {

// Proof key for code exchange (RFC 7636), method S256.
struct Pkce {
    QByteArray verifier;   // 43 characters of base64url from 32 random bytes
    QByteArray challenge;  // base64url(SHA-256(verifier)), no padding

    // A fresh pair from the system's random source.
    static Pkce generate();
    static QByteArray challengeFor(const QByteArray& verifier);
};

}  // namespace oauth
