#include "TokenStorage.h"

#include "FileStoreManager.h"
#include "VnSafeFile.h"
#include "VnSecureStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace ks = vn::os::keychain;

TokenStorage::TokenStorage()
{
    QDir().mkpath(storagePath());
}

QString TokenStorage::storagePath() const
{
    return FileStoreManager::getConfigPath() + QStringLiteral("account");
}

QString TokenStorage::userCachePath() const
{
    return storagePath() + QStringLiteral("/user_cache.dat");
}

bool TokenStorage::saveRefreshToken(const QString& token)
{
    std::lock_guard lock(mutex_);
    const auto store = ks::secureStore();
    return store && ks::saveItem(*store, keychainService(), keychainAccount(), token.toUtf8()) == ks::StoreStatus::Ok;
}

QString TokenStorage::loadRefreshToken() const
{
    std::lock_guard lock(mutex_);
    const auto store = ks::secureStore();
    if (!store)
        return {};
    const ks::FindResult found = store->find(keychainService(), keychainAccount());
    if (found.status != ks::StoreStatus::Ok)
        return {};
    return QString::fromUtf8(found.secret);
}

void TokenStorage::clearRefreshToken()
{
    std::lock_guard lock(mutex_);
    if (const auto store = ks::secureStore())
        store->remove(keychainService(), keychainAccount());
}

bool TokenStorage::saveUserInfoCache(const UserInfo& user)
{
    return writeJsonFile(userCachePath(), user.toJson());
}

std::optional<UserInfo> TokenStorage::loadUserInfoCache() const
{
    const QJsonObject o = readJsonFile(userCachePath());
    if (o.isEmpty())
        return std::nullopt;
    return UserInfo::fromJson(o);
}

void TokenStorage::clearUserInfoCache()
{
    std::lock_guard lock(mutex_);
    QFile::remove(userCachePath());
}

void TokenStorage::clearAll()
{
    clearRefreshToken();
    clearUserInfoCache();
}

bool TokenStorage::writeJsonFile(const QString& path, const QJsonObject& object) const
{
    std::lock_guard lock(mutex_);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The record holds the e-mail address and phone number: owner only.
    return vn::SafeFileWriter::save(path, bytes, QFile::ReadOwner | QFile::WriteOwner);
}

QJsonObject TokenStorage::readJsonFile(const QString& path) const
{
    std::lock_guard lock(mutex_);
    QJsonObject o;
    FileStoreManager::readSettingsObject(path, o);
    return o;
}
