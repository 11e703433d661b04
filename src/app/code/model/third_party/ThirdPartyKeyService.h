#pragma once

#include "VnInstalled.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

struct ThirdPartyAppCredentials {
    QString clientId;
    QString clientSecret;
    bool valid = false;
};

// The app credentials the cloud holds for a live platform ("user.getThirdPartyKey"),
// decrypted and kept for the run. GUI thread only.
class ThirdPartyKeyService {
public:
    using CredentialsCallback = std::function<void(const ThirdPartyAppCredentials&)>;

    // The process's service: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static ThirdPartyKeyService* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<ThirdPartyKeyService>& installed();
    // A service of its own, with nothing cached, for the start-up to install.
    static std::unique_ptr<ThirdPartyKeyService> create();

    // Runs callback exactly once: inside this call when the key is cached, else when
    // the cloud answered. Only successes are cached, under the key as given.
    void fetchCredentials(const QString& platform, CredentialsCallback callback);

    // nonce(12) | ciphertext(>= 1) | tag(16), standard Base64; empty on any failure.
    static QString decryptAesGcm(const QString& encoded);
    static QString decryptAesGcmWithKey(const QString& encoded, const QByteArray& key);

    // The credentials key: a secure-store item copied into 32 zero bytes; empty when
    // none is stored (nothing decrypts under it then). Never logged.
    static QString keyService() { return QStringLiteral("com.vantrel.studio2.cloud"); }
    static QString keyAccount() { return QStringLiteral("third_party_credentials_key"); }
    static QByteArray credentialsKey();

    // The key of a reply's field 3: its own bytes when they are 32, else its plaintext
    // under the credentials key.
    static QByteArray replyKey(const QString& field);

    // The reply handler's part after decoding, for tests and fuzzing.
    static ThirdPartyAppCredentials credentialsFromReply(const QByteArray& data, const QString& platform);

private:
    ThirdPartyKeyService() = default;
    QHash<QString, ThirdPartyAppCredentials> cache_;
};
