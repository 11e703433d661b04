// The user cache file on arbitrary bytes: a user exactly for a non-empty JSON object,
// and that user survives its own cache file.
#include "../app/FuzzQuiet.h"
#include "TokenStorage.h"

#include <QFile>
#include <QJsonDocument>

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    vn::fuzz::usePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TokenStorage storage;
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    {
        QFile f(storage.userCachePath());
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the cache file opens");
        f.write(in);
    }
    const auto user = storage.loadUserInfoCache();
    const QJsonDocument doc = QJsonDocument::fromJson(in);
    check(bool(user) == (doc.isObject() && !doc.object().isEmpty()), "a user exactly for a non-empty object");
    if (user) {
        check(storage.saveUserInfoCache(*user), "saved");
        check(storage.loadUserInfoCache() == user, "the saved user reads back");
    }
    return 0;
}
