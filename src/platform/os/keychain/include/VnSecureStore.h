#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace vn::os::keychain {

enum class StoreStatus {
    Ok,
    NotFound,   // no such item; also a locked, missing or unanswering keyring on find
    Duplicate,  // add: the item exists already
    Failed,     // the store refused or could not be reached
};

const char* storeStatusName(StoreStatus status);

struct FindResult {
    StoreStatus status = StoreStatus::NotFound;
    QByteArray secret;
};

// Secret items, one per service and account. Implementations: the Secret Service
// backend (QtKeychain, run on a worker thread with a time limit) and an in-memory
// one (VN_SIMULATE, tests). Every call may come from any thread and returns when the
// store answered or the time limit passed; no secret is ever logged or kept in clear
// on disk.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual FindResult find(const QString& service, const QString& account) = 0;
    virtual StoreStatus add(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // Changes an existing item; NotFound when there is none.
    virtual StoreStatus replace(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // Ok also when there was nothing to delete.
    virtual StoreStatus remove(const QString& service, const QString& account) = 0;
    // True when a call can wait on another process (up to the time limit): such calls
    // belong on a worker thread, never the GUI thread.
    virtual bool mayWait() const { return false; }
};

// Replaces the item when it exists, else adds it.
StoreStatus saveItem(SecureStore& store, const QString& service, const QString& account, const QByteArray& secret);

// The process's store: the simulated (in-memory) one under VN_SIMULATE, else the
// Secret Service one; a test may install another.
std::shared_ptr<SecureStore> secureStore();
std::shared_ptr<SecureStore> setSecureStore(std::shared_ptr<SecureStore> store);

std::shared_ptr<SecureStore> makeMemorySecureStore();
// timeoutMs bounds each call; a call still running then reads as NotFound / Failed.
std::shared_ptr<SecureStore> makeSecretServiceStore(int timeoutMs = 5000);

}  // namespace vn::os::keychain
