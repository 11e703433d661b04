#pragma once

#include "AuthTypes.h"

#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>

// What outlives a restart of the session: the refresh token as a secure-store item
// (service "com.vantrel.studio2", account "refresh_token") and the user record as
// compact JSON in "account/user_cache.dat" of the configuration folder, owner-only.
// Every operation holds the one mutex for its store or file work; nothing throws.
class TokenStorage {
public:
    TokenStorage();
    TokenStorage(const TokenStorage&) = delete;
    TokenStorage& operator=(const TokenStorage&) = delete;

    static QString keychainService() { return QStringLiteral("com.vantrel.studio2"); }
    static QString keychainAccount() { return QStringLiteral("refresh_token"); }

    QString storagePath() const;
    QString userCachePath() const;

    // True when the secure store took the write.
    bool saveRefreshToken(const QString& token);
    // A null string when there is none or the store gives none.
    QString loadRefreshToken() const;
    void clearRefreshToken();

    bool saveUserInfoCache(const UserInfo& user);
    // No value for a missing file or one that does not hold a JSON object.
    std::optional<UserInfo> loadUserInfoCache() const;
    void clearUserInfoCache();

    void clearAll();

private:
    // Plain JSON, written through a temporary file and renamed, mode 0600.
    bool writeJsonFile(const QString& path, const QJsonObject& object) const;
    QJsonObject readJsonFile(const QString& path) const;

    mutable std::mutex mutex_;
};
