/*
 * Decodes key reports from remote receivers and turns held keys into long-press and repeat
 * signals. The registry makes a decoder for a vendor and product pair, and the key and value the
 * decoder yields are in the form remoteEventTrigger takes. That method stores a press time or
 * erases it on release, while a timer compares the stored times with the thresholds. The map of
 * press times and the time of the last tick are shared between threads, so each access takes the
 * recursive mutex.
 */
#include "RemoteInterpret.h"

#include "VnClockTimer.h"

#include <QDebug>

#include <vector>

int RemoteInterpretVn::interpret(const char* data, unsigned length, KeyType& key, ValType& val)
{
    if (!data || length < 9)
        return -1;
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    if (b[0] != 0x09)
        return -1;
    if (b[1] != 0x03 || b[2] != 0x04)
        return -1;
    if (b[3] == 0x00)
        val = 1;
    else if (b[3] == 0x01)
        val = 2;
    else
        return -1;
    // A key outside 1 to 22 leaves the caller's key as it was while the result is still 0, so the
    // caller has to set key beforehand. Byte 3 = 0 with byte 8 = 5 gives val 1 and key 5.
    if (b[8] >= kFirstKey && b[8] <= kLastKey)
        key = b[8];
    return 0;
}

std::atomic<bool> RemoteInterpretRegistry::destroyed_{false};

namespace {

RemoteInterpretRegistry* makeRegistry()
{
    return new RemoteInterpretRegistry();
}

constinit vn::Installed<RemoteInterpretRegistry> g_installed{"RemoteInterpretRegistry", &makeRegistry};

}  // namespace

RemoteInterpretRegistry& RemoteInterpretRegistry::instance()
{
    return *g_installed.get();
}

vn::Installed<RemoteInterpretRegistry>& RemoteInterpretRegistry::installed()
{
    return g_installed;
}

RemoteInterpretRegistry::~RemoteInterpretRegistry()
{
    destroyed_ = true;
}

void RemoteInterpretRegistry::registerInterpret(quint16 vid, quint16 pid, Factory factory)
{
    // An empty std::function would throw when createInterpret calls it.
    if (factory)
        factories_[{vid, pid}] = std::move(factory);
}

std::unique_ptr<RemoteInterpret> RemoteInterpretRegistry::createInterpret(quint16 vid, quint16 pid)
{
    const RemoteInterpretRegistry* self = g_installed.get();
    if (destroyed_ || !self) {
        qDebug() << "Create after des";
        return nullptr;
    }
    const auto it = self->factories_.find({vid, pid});
    if (it == self->factories_.end())
        return nullptr;
    Factory factory = it->second;
    return factory();
}

void RemoteInterpretRegistry::clearForTest()
{
    factories_.clear();
}

bool RemoteKeyId::operator<(const RemoteKeyId& o) const
{
    if (vendorId != o.vendorId)
        return vendorId < o.vendorId;
    if (productId != o.productId)
        return productId < o.productId;
    const int c = serialNumber.compare(o.serialNumber, Qt::CaseSensitive);
    if (c != 0)
        return c < 0;
    return key < o.key;
}

RemoteLongFsm* RemoteLongFsm::instance()
{
    static RemoteLongFsm fsm;
    return &fsm;
}

RemoteLongFsm::RemoteLongFsm(vn::Clock clock, QObject* parent) : QObject(parent), clock_(clock)
{
    tickTimer_ = new vn::ClockTimer(clock_, this);
    tickTimer_->setSingleShot(false);
    connect(tickTimer_, &vn::ClockTimer::timeout, this, &RemoteLongFsm::remoteTickTrigger);
    tickTimer_->start(int(kTickMs));
}

RemoteLongFsm::~RemoteLongFsm()
{
    // QObject deletes children only after this class's members are gone, so the timer goes first,
    // while the mutex and the map still exist.
    tickTimer_->stop();
    delete tickTimer_;
    tickTimer_ = nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    pressTimes_.clear();
}

void RemoteLongFsm::initialize()
{
    qDebug() << "RemoteLongFsm initialize";
}

void RemoteLongFsm::remoteEventTrigger(quint16 vid, quint16 pid, QString sn, KeyType key, ValType val)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const RemoteKeyId id{vid, pid, std::move(sn), key};
    if (val == 2) {
        qDebug() << "Remote up:" << key;
        pressTimes_.erase(id);
        return;
    }
    qDebug() << "Remote down:" << key;
    // A second press without a release starts the hold time again.
    pressTimes_[id] = nowNs();
}

void RemoteLongFsm::onRemoteDel(quint16 vid, quint16 pid, QString sn)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Erasing inside the range loop would invalidate its iterator, so the ids are collected first.
    std::vector<RemoteKeyId> keys;
    for (const auto& [id, at] : pressTimes_) {
        if (id.vendorId == vid && id.productId == pid && id.serialNumber == sn)
            keys.push_back(id);
    }
    for (const RemoteKeyId& id : keys) {
        qDebug() << "Remote del:" << id.key;
        pressTimes_.erase(id);
    }
}

void RemoteLongFsm::remoteTickTrigger()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const qint64 now = nowNs();
    if (lastTick_ == 0)
        lastTick_ = now;
    // The signals are emitted with the mutex held. It is recursive, so a directly connected slot
    // may change pressTimes_, and the loop walks a copy for that reason.
    std::vector<std::pair<RemoteKeyId, qint64>> snapshot(pressTimes_.begin(), pressTimes_.end());
    for (const auto& [id, pressed] : snapshot) {
        const qint64 elapsed = now - pressed;
        const qint64 previous = lastTick_ - pressed;
        if (elapsed >= kLongNs && previous < kLongNs) {
            qDebug() << "Long Pressed:" << id.key;
            emit remoteLongSig(id.vendorId, id.productId, id.serialNumber, id.key);
        }
        if (elapsed >= kRepeatFromNs) {
            const qint64 e = elapsed / 1000;
            const qint64 p = previous / 1000;
            // Works in microseconds and counts the 20 ms marks passed since the last tick. At 1520
            // ms after 1470 ms, n is 20000, one repeat. At 1570 ms after 1520 ms, n is 50000, two
            // repeats. At 1620 ms after 1570 ms, p is rounded down to 1560000 and n is 60000,
            // three repeats, so the half interval left over before is not lost.
            const qint64 n = previous < kLongNs ? e - kLongNs / 1000 : e - (p - p % kRepeatUs);
            for (qint64 i = 0; i < n / kRepeatUs; ++i) {
                qDebug() << "Long Repeat:" << id.key;
                emit remoteRepeatSig(id.vendorId, id.productId, id.serialNumber, id.key);
            }
        }
        if (elapsed >= kGiveUpNs) {
            qDebug() << "Long Over:" << id.key;
            pressTimes_.erase(id);
        }
    }
    lastTick_ = now;
}

int RemoteLongFsm::heldKeyCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return int(pressTimes_.size());
}
