// HID channels of the manager: hand-out and cache, loss and rebuild, and the routing
// of what the channels receive.
#include "SimpleTimedMutexLocker.h"
#include "UsbDeviceManager.h"
#include "UsbDeviceManagerLife.h"
#include "UsbSupportDeviceUtils.h"
#include "VnClockTimer.h"
#include "VnHidCmdRecvFsms.h"
#include "VnHidReply.h"
#include "VnSlowCallGuard.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

using vn::usbmgr::nowUs;
using vn::usbmgr::qs;

#define REGISTRY_LOCK(name) \
    SimpleTimedMutexLocker<std::recursive_mutex> registryLock(&registryMutex_, __FILE__, name, __LINE__)

namespace {

constexpr int kAttemptDelayMs[] = {0, 200, 500, 1000};
constexpr int kStreakDelayMs[] = {0, 200, 500, 1000, 2000};
constexpr qint64 kStreakWindowMs = 2999;
constexpr int kSlowRetryMs = 5000;
constexpr int kStreakResetMs = 5000;
constexpr int kOpenAttempts = 5;

const void* threadHandle()
{
    return reinterpret_cast<const void*>(QThread::currentThreadId());
}

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

QString UsbDeviceManager::hidChannelKey(quint16 vid, quint16 pid, quint16 realProductId, const QString& sn)
{
    return QStringLiteral("%1_%2_%3_%4").arg(pid).arg(vid).arg(realProductId).arg(sn);
}

std::shared_ptr<VnHidCmdRecvFsm> UsbDeviceManager::createHidCmdResvFsm(quint16 protocolVersion)
{
    if (protocolVersion == 2)
        return std::make_shared<VnHidCmdV2RecvFsm>();
    if (protocolVersion == 1)
        return std::make_shared<VnHidCmdV1RecvFsm>();
    return nullptr;
}

std::shared_ptr<UsbHidCtrl> UsbDeviceManager::getUsbHidCtrl(const VnUsbDevice& device, bool bypassLostGate)
{
    if (!UsbSupportDeviceUtils::isSupportHid(supportDevices_, device.vendorId, device.productId))
        return nullptr;
    VnSlowCallGuard guard("UsbDeviceManager::getUsbHidCtrl", 100);
    QElapsedTimer total;
    total.start();
    const QString key = hidChannelKey(device.vendorId, device.productId, device.realProductId, qs(device.serialNumber));
    for (int attempt = 0;; ++attempt) {
        if (attempt >= kOpenAttempts) {
            qCritical() << "getUsbHidCtrl, "
                        << "curThread=" << threadHandle() << ", "
                        << "return nullptr"
                        << ", 重试 " << kOpenAttempts << " 次共耗时 " << total.elapsed() << "ms";
            return nullptr;
        }
        std::shared_ptr<UsbHidCtrl> stale;
        quint16 usagePage = 0;
        quint16 protocolVersion = 0;
        {
            REGISTRY_LOCK("getUsbHidCtrl");
            if (!bypassLostGate && hidLostKeys_.contains(key))
                return nullptr;
            if (auto it = hidCtrls_.find(device); it != hidCtrls_.end()) {
                if (it->second && it->second->isHealthy())
                    return it->second;
                stale = std::move(it->second);
                hidCtrls_.erase(it);
                const qint64 now = options_.clock.nowMs();
                if (now - lastHidCtrlLogMs_ >= 1000) {
                    lastHidCtrlLogMs_ = now;
                    qWarning().nospace() << "[HID][Health] cached ctrl is failed, release handle and re-open, vid="
                                         << device.vendorId << " pid=" << device.productId;
                }
            }
            usagePage =
                UsbSupportDeviceUtils::getDeviceHidUsagePage(supportDevices_, device.vendorId, device.productId);
            if (usagePage == 0) {
                qCritical() << "usagePage not set, vid=" << device.vendorId << ", pid=" << device.productId;
                return nullptr;
            }
            protocolVersion =
                UsbSupportDeviceUtils::getHidProtocolVer(supportDevices_, device.vendorId, device.productId);
        }
        stale.reset();  // outside the lock, before the new handle opens

        auto fsm = createHidCmdResvFsm(protocolVersion);
        QElapsedTimer openWatch;
        openWatch.start();
        std::shared_ptr<UsbHidCtrl> ctrl = options_.hidOpener(device.vendorId, device.productId, device.serialNumber,
                                                              usagePage, fsm, hidDataCallback_, true);
        if (openWatch.elapsed() >= 100) {
            qWarning().nospace()
                << "[耗时] UsbDeviceManager::getUsbHidCtrl | createOne(hid_enumerate/hid_open, 锁外) => "
                << openWatch.elapsed() << "ms, vid=" << device.vendorId << " pid=" << device.productId
                << " index=" << device.index;
        }
        if (!ctrl) {
            qCritical() << "getUsbHidCtrl, "
                        << "curThread=" << threadHandle() << ", "
                        << "nullptr"
                        << ", tryCnt=" << attempt << ", elapsed=" << total.elapsed() << "ms";
            continue;
        }
        ctrl->setFailCallback([life = life_, this](quint16 vid, quint16 pid, std::string sn, std::string why) {
            std::shared_lock<std::shared_mutex> gate(life->gate);
            if (life->alive)
                onHidCtrlFailed(vid, pid, qs(sn), qs(why));
        });
        std::shared_ptr<UsbHidCtrl> winner;
        {
            REGISTRY_LOCK("getUsbHidCtrl");
            if (!usbDevices_.contains(device)) {
                qWarning() << "getUsbHidCtrl: device detached during createOne, discard, vid=" << device.vendorId
                           << ", pid=" << device.productId;
                winner = nullptr;
            } else if (auto it = hidCtrls_.find(device); it != hidCtrls_.end() && it->second) {
                winner = it->second;
            } else {
                hidCtrls_[device] = ctrl;
                return ctrl;
            }
        }
        ctrl.reset();  // the loser closes outside the lock
        return winner;
    }
}

std::shared_ptr<UsbHidCtrl> UsbDeviceManager::getRemoteHidCtrl(const VnRemoteDevice& device)
{
    REGISTRY_LOCK("getRemoteHidCtrl");
    auto it = remoteHidCtrls_.find(device);
    return it == remoteHidCtrls_.end() ? nullptr : it->second;
}

void UsbDeviceManager::onHidCtrlFailed(quint16 vid, quint16 pid, QString sn, QString reason)
{
    enqueueTask([this, vid, pid, sn, reason] { channelLostTask(vid, pid, sn, reason); });
}

void UsbDeviceManager::channelLostTask(quint16 vid, quint16 pid, QString sn, QString reason)
{
    quint16 realProductId = 0;
    {
        REGISTRY_LOCK("operator()");
        bool found = false;
        for (const VnUsbDevice& d : std::as_const(usbDevices_)) {
            if (d.vendorId == vid && d.productId == pid && qs(d.serialNumber) == sn) {
                realProductId = d.realProductId;
                found = true;
                break;
            }
        }
        if (!found) {
            for (const auto& [d, ctrl] : hidCtrls_) {
                if (d.vendorId == vid && d.productId == pid && qs(d.serialNumber) == sn) {
                    realProductId = d.realProductId;
                    break;
                }
            }
        }
    }
    const QString key = hidChannelKey(vid, pid, realProductId, sn);
    const qint64 now = options_.clock.nowMs();
    std::shared_ptr<UsbHidCtrl> failed;
    qint32 streak = 1;
    {
        REGISTRY_LOCK("operator()");
        for (auto it = hidCtrls_.begin(); it != hidCtrls_.end(); ++it) {
            if (it->first.vendorId == vid && it->first.productId == pid && qs(it->first.serialNumber) == sn) {
                failed = std::move(it->second);
                hidCtrls_.erase(it);
                break;
            }
        }
        hidLostKeys_.insert(key);
        hidLostAtMs_[key] = now;
        const qint64 previous = hidFailAtMs_.value(key, 0);
        hidFailAtMs_[key] = now;
        streak = now - previous <= kStreakWindowMs ? hidFailStreak_.value(key, 0) + 1 : 1;
        hidFailStreak_[key] = streak;
    }
    qWarning().nospace() << "[HID][Health] channel lost, vid=" << vid << " pid=" << pid << " sn=" << sn
                         << " reason=" << reason << " failStreak=" << streak;
    emit hidChannelLostSig(vid, pid, sn, realProductId, reason);

    auto post = [life = life_, this, vid, pid, sn, realProductId] {
        std::shared_lock<std::shared_mutex> gate(life->gate);
        if (!life->alive)
            return;
        enqueueTask([this, vid, pid, sn, realProductId] { scheduleHidRebuild(vid, pid, sn, realProductId, 0, -1, 0); });
    };
    if (!failed) {
        post();
        return;
    }
    // The failed channel may have reported from one of its own threads, which its
    // destructor joins: it is let go on a pool thread, never here or under the lock.
    {
        std::lock_guard<std::mutex> lock(life_->sleepMutex);
        ++life_->jobs;
    }
    QThreadPool::globalInstance()->start([life = life_, failed = std::move(failed), post]() mutable {
        failed.reset();
        post();
        {
            std::lock_guard<std::mutex> lock(life->sleepMutex);
            --life->jobs;
        }
        life->sleepCv.notify_all();
    });
}

void UsbDeviceManager::scheduleHidRebuild(quint16 vid, quint16 pid, QString sn, quint16 realProductId, int attempt,
                                          int delayMs, quint64 generation)
{
    if (QThread::currentThread() != thread()) {
        // The timers live on the manager's thread.
        QMetaObject::invokeMethod(
            this, [=, this] { scheduleHidRebuild(vid, pid, sn, realProductId, attempt, delayMs, generation); },
            Qt::QueuedConnection);
        return;
    }
    const QString key = hidChannelKey(vid, pid, realProductId, sn);
    int delay = 0;
    {
        REGISTRY_LOCK("scheduleHidRebuild");
        const bool pending = hidRebuildPending_.contains(key);
        if (generation == 0 && delayMs < 0 && pending) {
            qInfo().nospace() << "[HID][Rebuild] already in progress, vid=" << vid << " pid=" << pid;
            return;
        }
        if (generation == 0) {
            generation = hidRebuildGeneration_.value(key, 0) + 1;
            hidRebuildGeneration_[key] = generation;
        }
        hidRebuildPending_.insert(key);
        delay = kAttemptDelayMs[std::clamp(attempt, 0, 3)];
        if (attempt == 0)
            delay = std::max(delay, kStreakDelayMs[std::clamp(hidFailStreak_.value(key, 0), 0, 4)]);
        if (delayMs >= 0)
            delay = delayMs;
    }
    armTimer(delay, [=, this] { rebuildStep(vid, pid, sn, realProductId, attempt, generation); });
}

void UsbDeviceManager::armTimer(int delayMs, std::function<void()> body)
{
    auto* timer = new vn::ClockTimer(options_.clock, this);
    timer->setSingleShot(true);
    connect(timer, &vn::ClockTimer::timeout, this, [timer, body = std::move(body)] {
        timer->deleteLater();
        body();
    });
    timer->start(delayMs);
}

void UsbDeviceManager::rebuildStep(quint16 vid, quint16 pid, QString sn, quint16 realProductId, int attempt,
                                   quint64 generation)
{
    const QString key = hidChannelKey(vid, pid, realProductId, sn);
    VnUsbDevice device;
    bool present = false;
    qint64 lostAt = 0;
    {
        REGISTRY_LOCK("operator()");
        auto it = hidRebuildGeneration_.constFind(key);
        if (it == hidRebuildGeneration_.constEnd() || *it != generation)
            return;
        hidRebuildPending_.remove(key);
        for (const VnUsbDevice& d : std::as_const(usbDevices_)) {
            if (d.vendorId == vid && d.productId == pid && qs(d.serialNumber) == sn) {
                device = d;
                present = true;
                break;
            }
        }
        lostAt = hidLostAtMs_.value(key, 0);
    }
    if (present) {
        if (std::shared_ptr<UsbHidCtrl> ctrl = getUsbHidCtrl(device, true)) {
            const qint64 now = options_.clock.nowMs();
            const qint64 elapsed = lostAt > 0 ? now - lostAt : -1;
            qint64 failAt = 0;
            {
                REGISTRY_LOCK("operator()");
                hidLostAtMs_.remove(key);
                hidSlowRetry_.remove(key);
                hidLostKeys_.remove(key);
                failAt = hidFailAtMs_.value(key, 0);
            }
            qInfo().nospace() << "[HID][Recover] channel restored, vid=" << vid << " pid=" << pid << " sn=" << sn
                              << " attempt=" << attempt << " elapsedMs=" << elapsed;
            emit hidChannelRestoredSig(vid, pid, sn, realProductId);
            armTimer(kStreakResetMs, [this, key, failAt] {
                REGISTRY_LOCK("operator()");
                if (hidFailAtMs_.value(key, 0) == failAt)
                    hidFailStreak_.remove(key);
            });
            return;
        }
    }
    if (attempt > 2) {
        bool first = false;
        {
            REGISTRY_LOCK("operator()");
            if (!hidSlowRetry_.contains(key)) {
                hidSlowRetry_.insert(key);
                first = true;
            }
        }
        if (first) {
            qCritical().nospace() << "[HID][Rebuild] fast retries exhausted, retry every 5s until device returns, vid="
                                  << vid << " pid=" << pid << " sn=" << sn << " devicePresent=" << boolText(present);
            emit hidChannelUnavailableSig(vid, pid, sn, realProductId);
        }
        armTimer(kSlowRetryMs, [this, key, vid, pid, sn, realProductId] {
            bool due = false;
            {
                REGISTRY_LOCK("operator()");
                due = hidSlowRetry_.contains(key) && !hidRebuildPending_.contains(key);
            }
            if (due)
                scheduleHidRebuild(vid, pid, sn, realProductId, 0, -1, 0);
        });
        return;
    }
    if (attempt == 0) {
        qWarning().nospace() << "[HID][Rebuild] retry, vid=" << vid << " pid=" << pid << " sn=" << sn
                             << " attempt=" << attempt << " devicePresent=" << boolText(present);
    }
    scheduleHidRebuild(vid, pid, sn, realProductId, attempt + 1, -1, generation);
}

// ---- routing ----

namespace {

VnHidReply decodeMessage(const char* data, size_t length)
{
    return vnHidDecodeReply(reinterpret_cast<const std::uint8_t*>(data), length);
}

}  // namespace

bool UsbDeviceManager::isTracedHead(const char* data, size_t length)
{
    return decodeMessage(data, length).isFamily(vn::hidwire::kObjectTrackHead);
}

void UsbDeviceManager::onHidDataRecv(quint16 vid, quint16 pid, std::string sn, const char* data, size_t length)
{
    const qint64 callbackBeginUs = nowUs();
    const VnHidReply reply = decodeMessage(data, length);
    const bool probe = reply.isFamily(vn::hidwire::kObjectTrackHead);
    if (probe) {
        qInfo().nospace() << "[VizaLatency] stage=usb.callback.begin wallMs=" << QDateTime::currentMSecsSinceEpoch()
                          << " callbackBeginUs=" << callbackBeginUs << " len=" << length;
    }
    const qint64 convertBeginUs = nowUs();
    const QString qsn = qs(sn);
    const QByteArray bytes(data, data ? qsizetype(length) : 0);
    const qint64 convertDoneUs = nowUs();
    if (probe) {
        qInfo().nospace().noquote() << "[VizaLatency] stage=usb.convert.done callbackBeginUs=" << callbackBeginUs
                                    << " convertDoneUs=" << convertDoneUs
                                    << " convertUs=" << (convertDoneUs - convertBeginUs) << " raw=" << bytes.toHex(' ');
    }

    const qint64 remoteBeginUs = nowUs();
    std::unique_ptr<RemoteInterpret> interpret = RemoteInterpretRegistry::createInterpret(vid, pid);
    const qint64 remoteLookupDoneUs = nowUs();
    if (interpret) {
        KeyType key = 0;
        ValType val = 0;
        if (interpret->interpret(data, unsigned(length), key, val) < 0)
            return;
        qDebug() << "keyType=" << key << ",valType=" << val;
        if (isRemoteOnline(vid, pid, qsn)) {
            enqueueTask(
                [this, vid, pid, qsn, key, val] { emit remoteEventSig(vid, pid, qsn, qint32(key), qint32(val)); });
        } else {
            qDebug() << "Remote removed, vid:" << vid << "pid:" << pid << "sn:" << qsn;
        }
        remoteFsm_->remoteEventTrigger(vid, pid, qsn, key, val);
    }
    const qint64 remoteDoneUs = nowUs();

    const qint64 debugLogBeginUs = nowUs();
    qDebug() << "onHidDataRecv vid:" << vid << ", pid:" << pid << ", sn:" << qsn << ", length:" << length;
    const qint64 debugLogDoneUs = nowUs();
    const qint64 enqueueBeginUs = nowUs();
    if (probe) {
        qInfo().nospace() << "[VizaLatency] stage=usb.callback.prepare callbackBeginUs=" << callbackBeginUs
                          << " convertDoneUs=" << convertDoneUs << " remoteBeginUs=" << remoteBeginUs
                          << " remoteLookupDoneUs=" << remoteLookupDoneUs << " remoteDoneUs=" << remoteDoneUs
                          << " debugLogBeginUs=" << debugLogBeginUs << " debugLogDoneUs=" << debugLogDoneUs
                          << " enqueueBeginUs=" << enqueueBeginUs
                          << " remoteLookupUs=" << (remoteLookupDoneUs - remoteBeginUs)
                          << " remoteProcessUs=" << (remoteDoneUs - remoteBeginUs)
                          << " debugLogUs=" << (debugLogDoneUs - debugLogBeginUs)
                          << " prepareUs=" << (enqueueBeginUs - convertDoneUs) << " thread=" << threadHandle();
    }
    enqueueTask([this, probe, callbackBeginUs, enqueueBeginUs, vid, pid, qsn, bytes, length, reply] {
        const qint64 taskBeginUs = nowUs();
        if (probe) {
            qInfo().nospace() << "[VizaLatency] stage=usb.task.begin callbackBeginUs=" << callbackBeginUs
                              << " enqueueBeginUs=" << enqueueBeginUs << " taskBeginUs=" << taskBeginUs
                              << " enqueueToTaskUs=" << (taskBeginUs - enqueueBeginUs) << " thread=" << threadHandle();
        }
        const qint64 emitBeginUs = nowUs();
        emit hidDataRecvSig(vid, pid, qsn, bytes, length);
        hidReplyRouter_.route(VnHidReport{vid, pid, qsn, bytes, length, reply});
        const qint64 emitDoneUs = nowUs();
        if (probe) {
            qInfo().nospace() << "[VizaLatency] stage=usb.task.done callbackBeginUs=" << callbackBeginUs
                              << " enqueueBeginUs=" << enqueueBeginUs << " taskBeginUs=" << taskBeginUs
                              << " emitBeginUs=" << emitBeginUs << " emitDoneUs=" << emitDoneUs
                              << " emitUs=" << (emitDoneUs - emitBeginUs) << " thread=" << threadHandle();
        }
    });
    const qint64 enqueueDoneUs = nowUs();
    if (probe) {
        qInfo().nospace() << "[VizaLatency] stage=usb.enqueue.done callbackBeginUs=" << callbackBeginUs
                          << " enqueueBeginUs=" << enqueueBeginUs << " enqueueDoneUs=" << enqueueDoneUs
                          << " enqueueUs=" << (enqueueDoneUs - enqueueBeginUs) << " thread=" << threadHandle();
    }
}

void UsbDeviceManager::onRemoteLong(quint16 vid, quint16 pid, QString sn, int key)
{
    if (isRemoteOnline(vid, pid, sn)) {
        enqueueTask([this, vid, pid, sn, key] { emit remoteLongSig(vid, pid, sn, key); });
        return;
    }
    qDebug() << "Remote removed, vid:" << vid << "pid:" << pid << "sn:" << sn;
}

void UsbDeviceManager::onRemoteRepeat(quint16 vid, quint16 pid, QString sn, int key)
{
    if (isRemoteOnline(vid, pid, sn)) {
        enqueueTask([this, vid, pid, sn, key] { emit remoteRepeatSig(vid, pid, sn, key); });
        return;
    }
    qDebug() << "Remote removed, vid:" << vid << "pid:" << pid << "sn:" << sn;
}
