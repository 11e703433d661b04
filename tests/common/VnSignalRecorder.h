// A signal's emissions with their arguments, recorded under a lock on the emitting thread,
// for signals emitted on other threads (QSignalSpy's list and wait flag are unguarded).
#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <mutex>

namespace vn::test {

class SignalRecorder {
public:
    template <typename Obj, typename... Args> SignalRecorder(Obj* obj, void (Obj::*sig)(Args...))
    {
        connection_ = QObject::connect(
            obj, sig, obj,
            [this](const Args&... a) {
                QVariantList args{QVariant::fromValue(a)...};
                std::lock_guard<std::mutex> lock(mutex_);
                calls_.append(args);
            },
            Qt::DirectConnection);
    }
    ~SignalRecorder() { QObject::disconnect(connection_); }
    SignalRecorder(const SignalRecorder&) = delete;
    SignalRecorder& operator=(const SignalRecorder&) = delete;

    qsizetype count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }
    QList<QVariantList> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The arguments of emission i.
    QVariantList at(qsizetype i) const { return calls().at(i); }

private:
    mutable std::mutex mutex_;
    QList<QVariantList> calls_;
    QMetaObject::Connection connection_;
};

}  // namespace vn::test
