#pragma once

#include "VnSecureStore.h"

#include <QThread>

#include <functional>

namespace QKeychain {
class Job;
}

namespace vn::os::keychain {

// The desktop's Secret Service through QtKeychain. Its jobs run on a thread of their
// own; a caller waits at most timeoutMs for an answer (no nested event loop). No
// insecure fallback: without a Secret Service nothing is stored.
class SecretServiceStore : public SecureStore {
public:
    explicit SecretServiceStore(int timeoutMs);
    ~SecretServiceStore() override;

    FindResult find(const QString& service, const QString& account) override;
    StoreStatus add(const QString& service, const QString& account, const QByteArray& secret) override;
    StoreStatus replace(const QString& service, const QString& account, const QByteArray& secret) override;
    StoreStatus remove(const QString& service, const QString& account) override;

    struct Outcome {
        bool answered = false;
        int error = 0;  // QKeychain::Error
        QByteArray data;
    };

private:
    Outcome run(const std::function<QKeychain::Job*(QObject* parent)>& make);
    StoreStatus write(const QString& service, const QString& account, const QByteArray& secret);

    int timeoutMs_;
    QThread thread_;
    QObject* worker_ = nullptr;
};

}  // namespace vn::os::keychain
