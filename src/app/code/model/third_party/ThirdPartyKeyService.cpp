/*
 * Obtains a live platform's client id and secret from the cloud and keeps them in memory.
 * fetchCredentials answers from cache_ or sends an RPC; credentialsFromReply then decodes the
 * reply and opens both values with AES-256-GCM, first under the key from the secure store, then
 * under a key carried in the reply. Failures travel as empty values through the decrypting helpers
 * and end as credentials whose valid flag is false. Only fetchCredentials touches the cache; the
 * helpers are static and hold no state.
 */
#include "ThirdPartyKeyService.h"

#include "RegionManager.h"
#include "RpcClient.h"
#include "UserProto.h"
#include "VnSecureStore.h"

#include <QDebug>

#include <memory>
#include <openssl/evp.h>

namespace {

// These sizes cut up the decoded blob: 40 bytes are a 12-byte nonce, 12 bytes of ciphertext and a
// 16-byte tag.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Needs a 32-byte key and more than 28 bytes of input, which decryptAesGcmWithKey checks. OpenSSL
// gets bare pointers and reads the full key and nonce length whatever the arrays hold.
QByteArray gcmDecrypt(const QByteArray& bytes, const QByteArray& key)
{
    const QByteArray nonce = bytes.left(kNonceSize);
    const QByteArray tag = bytes.right(kTagSize);
    const QByteArray cipher = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    // GCM adds no padding, so the plaintext is as long as the ciphertext.
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    int len = 0;
    int tail = 0;
    const auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    // The order matters: the nonce length is set before key and nonce, and the tag before the
    // final step. That step compares the tag, so a wrong key or altered data fails there and the
    // bytes already written to plain are dropped.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, u(cipher),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<char*>(tag.constData())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) != 1)
        return {};
    plain.resize(len + tail);
    return plain;
}

ThirdPartyKeyService* makeThirdPartyKeyService()
{
    return ThirdPartyKeyService::create().release();
}

// constinit has the holder ready before any dynamic initialiser runs, so a static object elsewhere
// can use it early; the service itself is made later.
constinit vn::Installed<ThirdPartyKeyService> g_installed{"ThirdPartyKeyService", &makeThirdPartyKeyService};

}  // namespace

ThirdPartyKeyService* ThirdPartyKeyService::instance()
{
    return g_installed.get();
}

vn::Installed<ThirdPartyKeyService>& ThirdPartyKeyService::installed()
{
    return g_installed;
}

std::unique_ptr<ThirdPartyKeyService> ThirdPartyKeyService::create()
{
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<ThirdPartyKeyService>(new ThirdPartyKeyService());
}

QByteArray ThirdPartyKeyService::credentialsKey()
{
    const auto item = vn::os::keychain::secureStore()->find(keyService(), keyAccount());
    if (item.status != vn::os::keychain::StoreStatus::Ok || item.secret.isEmpty())
        return {};
    // A 20-byte item becomes its 20 bytes plus 12 zeros, and a 40-byte one is cut to its first 32,
    // so the length fits the cipher either way.
    QByteArray key(kKeySize, '\0');
    key.replace(0, qMin<qsizetype>(item.secret.size(), kKeySize), item.secret.left(kKeySize));
    return key;
}

QString ThirdPartyKeyService::decryptAesGcmWithKey(const QString& encoded, const QByteArray& key)
{
    // fromBase64 skips characters outside the alphabet, so damaged text shows up as a wrong size
    // or a failed tag.
    const QByteArray bytes = QByteArray::fromBase64(encoded.toUtf8());
    if (bytes.size() <= kNonceSize + kTagSize || key.size() != kKeySize)
        return {};
    return QString::fromUtf8(gcmDecrypt(bytes, key));
}

QString ThirdPartyKeyService::decryptAesGcm(const QString& encoded)
{
    return decryptAesGcmWithKey(encoded, credentialsKey());
}

QByteArray ThirdPartyKeyService::replyKey(const QString& field)
{
    const QByteArray raw = QByteArray::fromBase64(field.toUtf8());
    // Length alone tells the two forms apart. A 32-byte key in encrypted form takes 12 + 32 + 16 =
    // 60 bytes, so it is not mistaken for a raw key.
    if (raw.size() == kKeySize)
        return raw;
    return decryptAesGcm(field).toUtf8();
}

ThirdPartyAppCredentials ThirdPartyKeyService::credentialsFromReply(const QByteArray& data, const QString& platform)
{
    const auto resp = UserProto::GetThirdPartyKeyResp::decode(data);
    if (resp.code != 0) {
        qWarning().noquote() << "[ThirdPartyKeyService] RPC error platform:" << platform << "code:" << resp.code
                             << "msg:" << resp.msg;
        return {};
    }
    const QByteArray storedKey = credentialsKey();
    QString id = decryptAesGcmWithKey(resp.appIdCipher, storedKey);
    QString secret = decryptAesGcmWithKey(resp.appSecretCipher, storedKey);
    // One failed value is enough to retry both, so id and secret come from the same key.
    if ((id.isEmpty() || secret.isEmpty()) && !resp.keyCipher.isEmpty()) {
        const QByteArray key = replyKey(resp.keyCipher);
        id = decryptAesGcmWithKey(resp.appIdCipher, key);
        secret = decryptAesGcmWithKey(resp.appSecretCipher, key);
    }
    if (id.isEmpty() || secret.isEmpty()) {
        if (storedKey.isEmpty())
            qWarning().noquote() << "[ThirdPartyKeyService] no credentials key in the secure store:"
                                 << "credentials sealed under it are not decrypted";
        qWarning().noquote() << "[ThirdPartyKeyService] credential decryption failed platform:" << platform;
        return {};
    }
    return ThirdPartyAppCredentials{id, secret, true};
}

void ThirdPartyKeyService::fetchCredentials(const QString& platform, CredentialsCallback callback)
{
    const auto it = cache_.constFind(platform);
    if (it != cache_.constEnd() && it->valid) {
        if (callback)
            callback(*it);
        return;
    }
    UserProto::GetThirdPartyKeyReq req;
    // The request is in lower case but the cache keeps the caller's spelling: "ABC" and "abc" send
    // the same request and fill two entries.
    req.platform = platform.toLower();
    // Nothing marks a request as pending, so two calls before the first answer send two requests.
    // The reply handler uses this, so the service must still exist when the answer arrives.
    RpcClient::call(
        RegionManager::Instance()->apiHost(), QStringLiteral("user.getThirdPartyKey"), QStringLiteral("0"), QString(),
        req.encode(),
        [this, platform, callback](const QByteArray& data) {
            const ThirdPartyAppCredentials creds = credentialsFromReply(data, platform);
            if (creds.valid)
                cache_.insert(platform, creds);
            if (callback)
                callback(creds);
        },
        [platform, callback](int code, const QString& msg) {
            qWarning().noquote() << "[ThirdPartyKeyService] RPC transport error platform:" << platform
                                 << "code:" << code << "msg:" << msg;
            if (callback)
                callback(ThirdPartyAppCredentials{});
        });
}
