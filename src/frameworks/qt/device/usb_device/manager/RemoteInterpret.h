#pragma once

// Remote-control key reports: the decoder interface, the decoder of the maker's
// receivers, the process-wide registry of decoders per receiver model, and the machine
// that turns held keys into long presses and repeats.

#include "RemoteKeyType.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vn {
class ClockTimer;
}

// Kind of key event: 1 pressed, 2 released, 0 none.
using ValType = quint16;

class RemoteInterpret {
public:
    virtual ~RemoteInterpret() = default;
    // 0 when the report is a key report (val set, key set when valid), -1 otherwise.
    virtual int interpret(const char* data, unsigned length, KeyType& key, ValType& val) = 0;
};

// Decoder of the maker's receivers. Stateless; any thread.
class RemoteInterpretVn final : public RemoteInterpret {
public:
    static constexpr KeyType kFirstKey = 1;
    static constexpr KeyType kLastKey = 22;
    int interpret(const char* data, unsigned length, KeyType& key, ValType& val) override;
};

// Decoder factories per (vendor id, product id). Registered at start-up before USB
// discovery runs; read afterwards from any thread without a lock.
class RemoteInterpretRegistry {
public:
    using Factory = std::function<std::unique_ptr<RemoteInterpret>()>;

    // The process's registry: the one the start-up installed (made on the first call when
    // make-on-first-use is on).
    static RemoteInterpretRegistry& instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<RemoteInterpretRegistry>& installed();
    RemoteInterpretRegistry() = default;
    ~RemoteInterpretRegistry();

    // Start-up only. An empty factory is refused; a second factory for a pair replaces
    // the first.
    void registerInterpret(quint16 vid, quint16 pid, Factory factory);
    // Any thread. A new decoder owned by the caller, or null.
    static std::unique_ptr<RemoteInterpret> createInterpret(quint16 vid, quint16 pid);
    // Tests only: forgets every factory.
    void clearForTest();

private:
    std::map<std::pair<quint16, quint16>, Factory> factories_;
    static std::atomic<bool> destroyed_;
};

// Identity of one held key; ordered by vid, pid, serial number (case-sensitive), key.
struct RemoteKeyId {
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    KeyType key = 0;

    bool operator<(const RemoteKeyId& other) const;
};

// Remembers the held keys of every receiver; every 50 ms it signals a long press once
// a key is held 1.5 s, then one repeat per 20 ms, and forgets a key after 20 s.
// Events may come from any thread; the tick and the signals run on the owner's thread.
class RemoteLongFsm : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 50;
    static constexpr qint64 kLongNs = 1'500'000'000;
    static constexpr qint64 kRepeatFromNs = 1'500'001'000;
    static constexpr qint64 kRepeatUs = 20'000;
    static constexpr qint64 kGiveUpNs = 20'000'000'000;

    // The process's machine, made on the first call (on the GUI thread).
    static RemoteLongFsm* instance();

    // Tests make their own, on a clock of their own.
    explicit RemoteLongFsm(vn::Clock clock = {}, QObject* parent = nullptr);
    ~RemoteLongFsm() override;

    void initialize();
    // Any thread.
    void remoteEventTrigger(quint16 vid, quint16 pid, QString sn, KeyType key, ValType val);
    // Any thread.
    void onRemoteDel(quint16 vid, quint16 pid, QString sn);
    // Owner's thread: the timer's handler.
    void remoteTickTrigger();
    // Any thread.
    int heldKeyCount() const;

signals:
    void remoteLongSig(quint16 vid, quint16 pid, QString sn, int key);
    void remoteRepeatSig(quint16 vid, quint16 pid, QString sn, int key);

private:
    qint64 nowNs() const { return clock_.nowMs() * 1'000'000; }

    vn::Clock clock_;
    mutable std::recursive_mutex mutex_;
    vn::ClockTimer* tickTimer_ = nullptr;
    std::map<RemoteKeyId, qint64> pressTimes_;  // under mutex_
    qint64 lastTick_ = 0;                       // under mutex_
};
