#pragma once

#include "VnSecureStore.h"

#include <QThread>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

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
    bool mayWait() const override { return true; }

    struct Outcome {
        bool answered = false;
        int error = 0;  // QKeychain::Error
        QByteArray data;
    };

    using MakeJob = std::function<QKeychain::Job*(QObject* parent)>;
    struct Pending {
        MakeJob make;
        std::shared_ptr<std::promise<Outcome>> promise;
    };

    // The worker thread's side: starts the queued jobs.
    void startPending(QObject* worker);

private:
    // `make` runs later on the worker thread: it must own what it uses.
    Outcome run(MakeJob make);
    StoreStatus write(const QString& service, const QString& account, const QByteArray& secret);

    int timeoutMs_;
    QThread thread_;
    QObject* worker_ = nullptr;
    int wakeFd_ = -1;
    std::mutex queueMutex_;  // hands jobs to the worker where the race detector sees it
    std::deque<Pending> queue_;
};

}  // namespace vn::os::keychain
