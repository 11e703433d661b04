#include "VnSecretServiceStore.h"

#include <QDebug>
#include <QSocketNotifier>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <memory>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vn::os::keychain {

SecretServiceStore::SecretServiceStore(int timeoutMs) : timeoutMs_(timeoutMs)
{
    // The jobs are handed over under queueMutex_ and announced through an eventfd, so
    // that no Qt event crosses the threads (the race detector cannot see Qt's locks).
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_.setObjectName(QStringLiteral("SecureStore"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::started, worker_, [this] {
        auto* notifier = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, worker_);
        QObject::connect(notifier, &QSocketNotifier::activated, worker_, [this] {
            quint64 n = 0;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &n, sizeof n);
            startPending(worker_);
        });
    });
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

SecretServiceStore::~SecretServiceStore()
{
    thread_.quit();
    thread_.wait();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void SecretServiceStore::startPending(QObject* worker)
{
    for (;;) {
        Pending p;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (queue_.empty())
                return;
            p = std::move(queue_.front());
            queue_.pop_front();
        }
        QKeychain::Job* job = p.make(worker);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        auto promise = p.promise;
        QObject::connect(job, &QKeychain::Job::finished, worker, [promise](QKeychain::Job* j) {
            Outcome o;
            o.answered = true;
            o.error = j->error();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                o.data = read->binaryData();
            promise->set_value(std::move(o));
        });
        job->start();
    }
}

SecretServiceStore::Outcome SecretServiceStore::run(MakeJob make)
{
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back({std::move(make), promise});
    }
    const quint64 one = 1;
    if (wakeFd_ < 0 || ::write(wakeFd_, &one, sizeof one) != sizeof one) {
        qWarning() << "[SecureStore] cannot reach the store's thread";
        return {};
    }
    if (future.wait_for(std::chrono::milliseconds(timeoutMs_)) != std::future_status::ready) {
        qWarning() << "[SecureStore] no answer from the Secret Service within" << timeoutMs_ << "ms";
        return {};
    }
    return future.get();
}

FindResult SecretServiceStore::find(const QString& service, const QString& account)
{
    const Outcome o = run([service, account](QObject* parent) {
        auto* job = new QKeychain::ReadPasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
    if (!o.answered)
        return {};
    if (o.error == QKeychain::NoError)
        return {StoreStatus::Ok, o.data};
    if (o.error != QKeychain::EntryNotFound)
        qWarning() << "[SecureStore] find failed, read as no item; error" << o.error;
    return {};
}

StoreStatus SecretServiceStore::write(const QString& service, const QString& account, const QByteArray& secret)
{
    const Outcome o = run([service, account, secret](QObject* parent) {
        auto* job = new QKeychain::WritePasswordJob(service, parent);
        job->setKey(account);
        job->setBinaryData(secret);
        return job;
    });
    if (o.answered && o.error == QKeychain::NoError)
        return StoreStatus::Ok;
    qWarning() << "[SecureStore] write failed; error" << (o.answered ? o.error : -1);
    return StoreStatus::Failed;
}

StoreStatus SecretServiceStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    if (find(service, account).status == StoreStatus::Ok)
        return StoreStatus::Duplicate;
    return write(service, account, secret);
}

StoreStatus SecretServiceStore::replace(const QString& service, const QString& account, const QByteArray& secret)
{
    if (find(service, account).status != StoreStatus::Ok)
        return StoreStatus::NotFound;
    return write(service, account, secret);
}

StoreStatus SecretServiceStore::remove(const QString& service, const QString& account)
{
    const Outcome o = run([service, account](QObject* parent) {
        auto* job = new QKeychain::DeletePasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
    if (o.answered && (o.error == QKeychain::NoError || o.error == QKeychain::EntryNotFound))
        return StoreStatus::Ok;
    qWarning() << "[SecureStore] delete failed; error" << (o.answered ? o.error : -1);
    return StoreStatus::Failed;
}

}  // namespace vn::os::keychain
