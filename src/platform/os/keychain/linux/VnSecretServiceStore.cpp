#include "VnSecretServiceStore.h"

#include <QDebug>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <memory>

namespace vn::os::keychain {

SecretServiceStore::SecretServiceStore(int timeoutMs) : timeoutMs_(timeoutMs)
{
    thread_.setObjectName(QStringLiteral("SecureStore"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

SecretServiceStore::~SecretServiceStore()
{
    thread_.quit();
    thread_.wait();
}

SecretServiceStore::Outcome SecretServiceStore::run(const std::function<QKeychain::Job*(QObject* parent)>& make)
{
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    QObject* worker = worker_;
    QMetaObject::invokeMethod(
        worker,
        [promise, make, worker] {
            QKeychain::Job* job = make(worker);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, worker, [promise](QKeychain::Job* j) {
                Outcome o;
                o.answered = true;
                o.error = j->error();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                    o.data = read->binaryData();
                promise->set_value(std::move(o));
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (future.wait_for(std::chrono::milliseconds(timeoutMs_)) != std::future_status::ready) {
        qWarning() << "[SecureStore] no answer from the Secret Service within" << timeoutMs_ << "ms";
        return {};
    }
    return future.get();
}

FindResult SecretServiceStore::find(const QString& service, const QString& account)
{
    const Outcome o = run([&](QObject* parent) {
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
    const Outcome o = run([&](QObject* parent) {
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
    const Outcome o = run([&](QObject* parent) {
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
