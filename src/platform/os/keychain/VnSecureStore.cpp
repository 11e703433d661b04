#include "VnSecureStore.h"

#include "VnBackends.h"
#include "VnMutex.h"
#include "linux/VnSecretServiceStore.h"

#include <map>
#include <utility>

namespace vn::os::keychain {

const char* storeStatusName(StoreStatus status)
{
    switch (status) {
    case StoreStatus::Ok: return "ok";
    case StoreStatus::NotFound: return "not found";
    case StoreStatus::Duplicate: return "duplicate";
    case StoreStatus::Failed: return "failed";
    }
    return "unknown";
}

StoreStatus saveItem(SecureStore& store, const QString& service, const QString& account, const QByteArray& secret)
{
    const StoreStatus r = store.replace(service, account, secret);
    if (r != StoreStatus::NotFound)
        return r;
    return store.add(service, account, secret);
}

namespace {

class MemorySecureStore : public SecureStore {
public:
    FindResult find(const QString& service, const QString& account) override
    {
        LockGuard<Mutex> lock(mutex_);
        const auto it = items_.find({service, account});
        if (it == items_.end())
            return {};
        return {StoreStatus::Ok, it->second};
    }
    StoreStatus add(const QString& service, const QString& account, const QByteArray& secret) override
    {
        LockGuard<Mutex> lock(mutex_);
        return items_.emplace(std::make_pair(service, account), secret).second ? StoreStatus::Ok
                                                                               : StoreStatus::Duplicate;
    }
    StoreStatus replace(const QString& service, const QString& account, const QByteArray& secret) override
    {
        LockGuard<Mutex> lock(mutex_);
        const auto it = items_.find({service, account});
        if (it == items_.end())
            return StoreStatus::NotFound;
        it->second = secret;
        return StoreStatus::Ok;
    }
    StoreStatus remove(const QString& service, const QString& account) override
    {
        LockGuard<Mutex> lock(mutex_);
        items_.erase({service, account});
        return StoreStatus::Ok;
    }

private:
    Mutex mutex_;
    std::map<std::pair<QString, QString>, QByteArray> items_ VN_GUARDED_BY(mutex_);
};

}  // namespace

std::shared_ptr<SecureStore> makeMemorySecureStore()
{
    return std::make_shared<MemorySecureStore>();
}

std::shared_ptr<SecureStore> makeSecretServiceStore(int timeoutMs)
{
    return std::make_shared<SecretServiceStore>(timeoutMs);
}

VN_BACKEND_ACCESSORS(SecureStore, "keychain", makeSecretServiceStore, secureStore, setSecureStore)

}  // namespace vn::os::keychain
