/*
 * Runs a command channel to one opened HID device on two threads. The read thread reassembles
 * input reports, hands complete messages to the data callback and sends at most one queued command
 * per pass; the heartbeat thread queues a status probe after a long silence and counts misses.
 * Callers either push commands, which wait in a send queue or on a parked list, or hold an
 * exchange, which pauses the read thread and talks to the device directly. Both routes write
 * through the same function. Failure is final: health never leaves 2, and a reported failure ends
 * the read loop.
 */
#include "UsbHidCtrl.h"

#include "UsbCommonUtils.h"
#include "VnHidTransport.h"
#include "VnHidWire.h"
#include "VnThreadName.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using vn::hidwire::kReportSize;

// The status command, which is also the heartbeat probe.
constexpr quint8 kStatusCmd[4] = {vn::hidwire::kHidStatusHead.protocolId, vn::hidwire::kHidStatusHead.type,
                                  vn::hidwire::kHidStatusHead.group, vn::hidwire::kHidStatusHead.cmd};

// Steady time, so a change of the system clock cannot fake or hide a silence, a park window or a
// quiet period.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wall time is used in the latency trace only; no interval is computed from it.
qint64 wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool isStatusCmd(const quint8* data, size_t len)
{
    return vn::hidwire::startsWithHead(data, len, vn::hidwire::kHidStatusHead);
}

// Only the head of a command is logged: payloads can carry keys and passwords.
std::string headDump(const quint8* data, size_t len)
{
    // A 32-byte command is logged as its first 4 bytes followed by "...(32 bytes)"; one of 4 bytes
    // or fewer is logged whole.
    const size_t n = len < 4 ? len : 4;
    return UsbCommonUtils::hexDump(data, n) + (len > 4 ? "...(" + std::to_string(len) + " bytes)" : "");
}

vn::Mutex g_timingMutex;
UsbHidCtrlTiming g_timing VN_GUARDED_BY(g_timingMutex);

void log(LogLevel level, const std::string& text)
{
    UsbCommonUtils::printLog(level, text);
}

}  // namespace

// A null source, a zero length or a failed allocation leaves data null and size 0, which push
// tests before it queues the command.
UsbHidCmd::UsbHidCmd(const void* src, quint32 len, bool isProbe) : probe(isProbe)
{
    if (!src || len == 0)
        return;
    data = static_cast<quint8*>(std::malloc(len));
    if (!data)
        return;
    std::memcpy(data, src, len);
    size = len;
}

UsbHidCmd::~UsbHidCmd()
{
    std::free(data);
}

VnHidCmdRecvFsm::~VnHidCmdRecvFsm()
{
    std::free(msgBuf_);
}

// Invalidates the pointer that getMsgBuf gave out earlier. The length stays 0 even on success, so
// the derived machine has to set msgLen_ itself. Size 0 just drops the message and counts as
// success.
bool VnHidCmdRecvFsm::resetMessage(size_t size)
{
    std::free(msgBuf_);
    msgBuf_ = nullptr;
    msgLen_ = 0;
    if (size == 0)
        return true;
    msgBuf_ = static_cast<quint8*>(std::calloc(1, size));
    return msgBuf_ != nullptr;
}

UsbHidCtrlTiming UsbHidCtrl::defaultTiming()
{
    vn::LockGuard<vn::Mutex> lock(g_timingMutex);
    return g_timing;
}

void UsbHidCtrl::setDefaultTiming(const UsbHidCtrlTiming& timing)
{
    vn::LockGuard<vn::Mutex> lock(g_timingMutex);
    g_timing = timing;
}

// Reads the identity from the device and then starts both threads. The ids and times have to be
// set before that, because the threads use them without a lock.
UsbHidCtrl::UsbHidCtrl(std::unique_ptr<vn::os::hid::HidDevice> device, std::shared_ptr<VnHidCmdRecvFsm> fsm,
                       HidDataCallback callback, std::string serialNumber, const UsbHidCtrlTiming& timing)
    : dev_(std::move(device)), sn_(std::move(serialNumber)), timing_(timing), fsm_(std::move(fsm))
{
    if (callback) {
        vn::LockGuard<vn::Mutex> lock(callbackMutex_);
        dataCallback_ = std::make_shared<const HidDataCallback>(std::move(callback));
    }
    if (dev_) {
        vn::os::hid::HidDeviceInfo info;
        if (dev_->info(info)) {
            // A serial number given by the caller wins over the one stored in the device.
            if (sn_.empty())
                sn_ = UsbCommonUtils::wstringToString(info.serialNumber);
            vid_ = info.vendorId;
            pid_ = info.productId;
        }
        // The read thread holds passMutex_ while it reads, so a blocking read would keep setPause
        // waiting until the device sent something.
        dev_->setNonblocking(1);
    }
    createdMs_ = nowMs();
    // Counts silence from creation; a value of 0 would look like a very long silence.
    lastRecvMs_ = createdMs_;
    readThread_ = std::thread(&UsbHidCtrl::dataHandleFunc, this);
    heartbeatThread_ = std::thread(&UsbHidCtrl::heartbeatFunc, this);
}

// The threads have to end before the device is released, since both the read loop and its writes
// use dev_. After an earlier close the second call finds nothing left to join.
UsbHidCtrl::~UsbHidCtrl()
{
    const std::string id = "vid=" + std::to_string(vid_) + ", pid=" + std::to_string(pid_) + ", sn=" + sn_;
    log(LOG_LEVEL_INFO, "[HID][Health] hid_dispose_start, " + id);
    close();
    dev_.reset();
    log(LOG_LEVEL_INFO, "[HID][Health] hid_dispose_done, " + id);
}

// The heartbeat ends first, while the read thread still runs, then the reader. Joining waits for a
// data or fail callback in progress on those threads, so the caller must not hold a lock such a
// callback needs.
void UsbHidCtrl::close()
{
    std::lock_guard<std::mutex> closing(closeMutex_);
    auto joinOrDetach = [](std::thread& t, const char* prefix) {
        // True on a repeated close, when the thread has been joined already.
        if (!t.joinable())
            return;
        try {
            // A thread that joins itself gets an exception here. Detaching afterwards leaves the
            // std::thread no longer joinable, so its destructor does not terminate the process.
            t.join();
        } catch (const std::exception& e) {
            log(LOG_LEVEL_ERROR, std::string(prefix) + e.what());
            t.detach();
        } catch (...) {
            log(LOG_LEVEL_ERROR, std::string(prefix) + "unknown exception");
            t.detach();
        }
    };
    {
        // The flag changes under the mutex of the wait. Otherwise a sleeper that had just tested
        // the flag could miss the notification and sleep its full time.
        vn::LockGuard<vn::Mutex> lock(wakeMutex_);
        heartbeatStop_ = true;
    }
    wakeCv_.notify_all();
    joinOrDetach(heartbeatThread_, "[HID][Health] heartbeat join failed: ");
    {
        vn::LockGuard<vn::Mutex> lock(wakeMutex_);
        running_ = false;
    }
    wakeCv_.notify_all();
    joinOrDetach(readThread_, "[HID][Health] data thread join failed: ");
    readerStopped_ = true;
    // A synchronous request under way ends first.
    std::lock_guard<std::recursive_mutex> exchange(ctrlMutex_);
    // Set while ctrlMutex_ is held, so an exchange on another thread finishes with a working
    // device, and a later one gets -1 from both write and read.
    closed_ = true;
}

namespace {
// Chooses the thread that runs the destructor. If the last reference is dropped inside a callback
// on a channel thread, the helper thread blocks in close until that callback has returned and its
// loop has ended.
struct ChannelDeleter {
    void operator()(UsbHidCtrl* ctrl) const
    {
        if (!ctrl)
            return;
        if (ctrl->isChannelThread()) {
            // The channel cannot join its own thread: let another thread free it.
            std::thread([ctrl] { delete ctrl; }).detach();
            return;
        }
        delete ctrl;
    }
};
}  // namespace

std::shared_ptr<UsbHidCtrl> UsbHidCtrl::adopt(UsbHidCtrl* ctrl)
{
    return std::shared_ptr<UsbHidCtrl>(ctrl, ChannelDeleter());
}

bool UsbHidCtrl::isChannelThread() const
{
    // Until a thread has stored its id, the stored value is the default id, which equals that of
    // no running thread.
    const std::thread::id self = std::this_thread::get_id();
    return self == readThreadId_.load() || self == heartbeatThreadId_.load();
}

template <typename Stop> void UsbHidCtrl::sleepUnless(qint64 ms, Stop stop)
{
    if (ms <= 0)
        return;
    vn::UniqueLock lock(wakeMutex_);
    // The condition is tested before the wait begins and after each wakeup, so a stop requested
    // earlier returns at once and a spurious wakeup does not shorten the sleep.
    wakeCv_.wait_for(lock.native(), std::chrono::milliseconds(ms), stop);
}

bool UsbHidCtrl::guardRejectLogDue()
{
    const qint64 now = nowMs();
    // The time is stored for unlogged refusals too, so a steady stream stays quiet. With 1000 ms,
    // after a logged refusal at 5000, those at 5400, 5800 and 6200 are silent, and the next at
    // 7200 is logged.
    const qint64 previous = lastRejectMs_.exchange(now);
    return now - previous >= timing_.rejectLogQuietMs;
}

// Returning 0 means accepted, not sent. The read thread is not woken, so the command waits for a
// later pass, which may follow an idle sleep and the send interval.
int UsbHidCtrl::push(const quint8* data, quint32 len)
{
    if (!dev_) {
        log(LOG_LEVEL_ERROR, "hid device has closed");
        return -1;
    }
    // Counts a refused push; logged at most once per quiet period.
    const auto refuse = [this](const char* what, const std::string& extra) {
        const quint32 total = ++rejectedTotal_;
        if (guardRejectLogDue())
            log(LOG_LEVEL_WARNING, std::string("[HID][Guard] ") + what + ", vid=" + std::to_string(vid_) +
                                       ", pid=" + std::to_string(pid_) + ", sn=" + sn_ + extra +
                                       ", rejectedTotal=" + std::to_string(total));
        return -1;
    };
    if (health_ == 2)
        return refuse("push rejected, channel failed", {});
    if (readerStopped_)  // nobody would ever send it
        return refuse("push rejected, reader stopped", {});
    if (len == 0 || len > kReportSize) {
        log(LOG_LEVEL_ERROR, "length is err:" + std::to_string(len));
        return -1;
    }
    vn::LockGuard<vn::RecursiveMutex> lock(queueMutex_);
    const size_t pending = pendingLocked();
    const bool status = isStatusCmd(data, len);
    // The status command passes a closed gate here just as it does in writeInternal; otherwise the
    // device could not be asked for its status before it is ready.
    const bool toQueue = hidReady_ || upgrade_ || status;
    // The window runs from the creation of the channel, not from the closing of the gate. With
    // 3000 ms, a push at 2500 is parked and one at 3500 is refused.
    if (!toQueue && nowMs() - createdMs_ > timing_.parkWindowMs)
        return refuse("not ready, push rejected", ", pending=" + std::to_string(pending));
    auto cmd = std::make_shared<UsbHidCmd>(data, len);
    if (!cmd->data) {
        log(LOG_LEVEL_ERROR, "failed to copy HID command");
        return -1;
    }
    // The limit covers both lists, but the send queue loses its head first, even if a parked
    // command is older. With 200 queued and 56 parked, the 257th command evicts a queued one. A
    // queueLimit of at least 1 ensures there is an element to drop.
    if (pending >= timing_.queueLimit) {
        // Full: the oldest pending command makes room for the new one.
        if (!sendQueue_.empty())
            sendQueue_.pop_front();
        else
            parked_.pop_front();
        log(LOG_LEVEL_WARNING, "[HID][Queue] overflow, drop oldest, pending=" + std::to_string(pending) +
                                   ", vid=" + std::to_string(vid_) + ", pid=" + std::to_string(pid_));
    }
    if (toQueue)
        sendQueue_.push_back(std::move(cmd));
    else
        parked_.push_back(std::move(cmd));
    return 0;
}

int UsbHidCtrl::send(const std::uint8_t* data, std::uint32_t len)
{
    return push(data, len);
}

size_t UsbHidCtrl::pendingLocked() const
{
    return sendQueue_.size() + parked_.size();
}

UsbHidCtrl::Exchange UsbHidCtrl::beginExchange()
{
    // Exchange can be neither copied nor moved; it is built directly in the caller's variable, so
    // the mutex is locked and later unlocked on the caller's thread.
    return Exchange(*this);
}

UsbHidCtrl::Exchange::Exchange(UsbHidCtrl& ctrl) : ctrl_(ctrl), lock_(ctrl.ctrlMutex_)
{
    // Read after the mutex is taken, so another thread's exchange is not mistaken for a standing
    // pause. A nested exchange on the same thread saves true and leaves the pause on for the outer
    // one.
    wasPaused_ = ctrl_.getPause();
    ctrl_.setPause(true);
}

UsbHidCtrl::Exchange::~Exchange()
{
    // Runs before the member lock_ is released, so the next exchange sees the restored pause
    // state.
    ctrl_.setPause(wasPaused_);
}

int UsbHidCtrl::Exchange::write(const quint8* data, quint32 len)
{
    // The ready gate applies here too: with the gate closed and no upgrade, anything but the
    // status command returns -1.
    return ctrl_.writeInternal(data, len, false);
}

int UsbHidCtrl::Exchange::read(quint8* buffer, quint32 len)
{
    return ctrl_.readInternal(buffer, len);
}

void UsbHidCtrl::Exchange::notifyDataRecv(const quint8* data, size_t len)
{
    ctrl_.notifyDataRecvInternal(data, len);
}

// Runs on the read thread during a pass or on the thread of an exchange that has paused it, so two
// writes do not overlap.
int UsbHidCtrl::writeInternal(const quint8* data, quint32 len, bool probe)
{
    if (!dev_ || closed_) {
        log(LOG_LEVEL_ERROR, "hid device has closed");
        return -1;
    }
    if (len > kReportSize) {
        log(LOG_LEVEL_ERROR, "length is over");
        return -1;
    }
    const bool status = isStatusCmd(data, len);
    // Checked again because the gate can close after the command left the queue. Such a command is
    // dropped, not parked again.
    if (!hidReady_ && !upgrade_ && !status) {
        log(LOG_LEVEL_DEBUG, "HID command blocked before ready: " + headDump(data, len));
        return -1;
    }
    // A full report goes out whatever the length: a 4-byte command is followed by 28 zero bytes.
    quint8 buffer[kReportSize] = {};
    if (data && len > 0)
        std::memcpy(buffer, data, len);
    const int r = dev_->write(buffer, kReportSize);
    if (probe) {
        log(LOG_LEVEL_DEBUG, "[HID][Heartbeat][TX] writeRet=" + std::to_string(r) + ", vid=" + std::to_string(vid_) +
                                 ", pid=" + std::to_string(pid_));
    } else if (status) {
        log(LOG_LEVEL_INFO, "[HID][Ready][TX] writeRet=" + std::to_string(r) +
                                ", cmd=" + UsbCommonUtils::hexDump(buffer, kReportSize));
    }
    if (r < 0) {
        const std::string err = UsbCommonUtils::wstringToString(dev_->error());
        log(LOG_LEVEL_ERROR, "Hid write error: " + err + ", vid=" + std::to_string(vid_) + ", pid=" +
                                 std::to_string(pid_) + ", sn=" + sn_ + ", length=" + std::to_string(len) +
                                 ", cmd=" + headDump(buffer, len));
        markFailed("write:" + err);
    }
    return r;
}

int UsbHidCtrl::readInternal(quint8* buffer, quint32 len)
{
    if (!buffer || !dev_ || closed_)
        return -1;
    // The report goes to the caller raw, without the receive machine. An error is only returned
    // and does not change the health, unlike one in the read loop.
    const int r = dev_->read(buffer, len);
    if (r >= 1)
        lastRecvMs_ = nowMs();
    return r;
}

void UsbHidCtrl::notifyDataRecvInternal(const quint8* data, size_t len)
{
    lastRecvMs_ = nowMs();
    onDataRecv(reinterpret_cast<const char*>(data), len);
}

void UsbHidCtrl::onDataRecv(const char* data, size_t len)
{
    std::shared_ptr<const HidDataCallback> callback;
    {
        // The pointer is copied under the lock and called without it. The callback may therefore
        // replace itself, and the old one stays alive until it returns, which can be after
        // setReceiveCallback has finished.
        vn::LockGuard<vn::Mutex> lock(callbackMutex_);
        callback = dataCallback_;
    }
    if (callback && *callback)
        (*callback)(vid_, pid_, sn_, data, len);
}

// An empty callback clears the pointer, and later messages are dropped.
void UsbHidCtrl::setReceiveCallback(ReceiveCallback callback)
{
    std::shared_ptr<const HidDataCallback> wrapped;
    if (callback)
        wrapped = std::make_shared<const HidDataCallback>(
            [cb = std::move(callback)](quint16, quint16, std::string, const char* data, size_t len) {
                cb(reinterpret_cast<const std::uint8_t*>(data), len);
            });
    vn::LockGuard<vn::Mutex> lock(callbackMutex_);
    dataCallback_ = std::move(wrapped);
}

VnDeviceLink::State UsbHidCtrl::state() const
{
    return (!dev_ || readerStopped_) ? State::Closed : State::Open;
}

VnDeviceLink::Health UsbHidCtrl::health() const
{
    switch (health_.load()) {
    case 1: return Health::Ready;
    case 2: return Health::Failed;
    default: return Health::Unconfirmed;
    }
}

void UsbHidCtrl::setHidReady(bool ready)
{
    vn::LockGuard<vn::RecursiveMutex> lock(queueMutex_);
    quint32 h = health_.load();
    // A failed exchange reloads h, so the loop ends either with the new value stored or on finding
    // 2. A failed channel therefore cannot become ready again.
    while (h != 2 && !health_.compare_exchange_weak(h, ready ? 1u : 0u)) {
    }
    hidReady_ = ready;
    if (ready) {
        // Restarts the silence count, so the heartbeat does not probe right after the gate opens
        // because of an earlier quiet time.
        lastRecvMs_ = nowMs();
        // Parked commands go behind those already queued and keep their own order.
        sendQueue_.splice(sendQueue_.end(), parked_);
    } else {
        // Moves out what writeInternal would refuse with the gate closed; status commands stay and
        // are still sent.
        for (auto it = sendQueue_.begin(); it != sendQueue_.end();) {
            if (!isStatusCmd((*it)->data, (*it)->size)) {
                parked_.push_back(*it);
                it = sendQueue_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void UsbHidCtrl::setUpgrade(bool upgrade)
{
    // Cleared before the flag is raised, so an error recorded during the new upgrade is not wiped.
    // Ending the upgrade keeps the time for a later query.
    if (upgrade)
        upgradeIoBrokenMs_ = 0;
    upgrade_ = upgrade;
}

qint64 UsbHidCtrl::upgradeIoBrokenMs() const
{
    return upgradeIoBrokenMs_;
}

void UsbHidCtrl::markStaleForRebuild()
{
    // The read loop goes on and queued commands are still sent, but new pushes are refused. A
    // later markFailed finds 2 and returns without running the fail callback.
    health_ = 2;
}

void UsbHidCtrl::setFailCallback(HidFailCallback callback)
{
    vn::LockGuard<vn::Mutex> lock(callbackMutex_);
    failCallback_ = std::move(callback);
}

bool UsbHidCtrl::isHealthy() const
{
    return health_ != 2;
}

int UsbHidCtrl::getHealth() const
{
    return static_cast<int>(health_.load());
}

void UsbHidCtrl::setPause(bool pause)
{
    // Set before the wait: a pass that starts later sees the flag, and the one in progress is
    // waited for. Channel threads skip the wait, because the read thread already holds passMutex_
    // inside a data callback and would block on itself.
    paused_ = pause;
    // Pausing waits for the read thread's current pass, so that no read or send of
    // that pass overlaps the caller's synchronous request.
    if (pause && !isChannelThread())
        vn::LockGuard<vn::Mutex> pass(passMutex_);
}

bool UsbHidCtrl::getPause() const
{
    return paused_;
}

bool UsbHidCtrl::isReaderStopped() const
{
    return readerStopped_;
}

bool UsbHidCtrl::enqueueHeartbeatProbe()
{
    vn::LockGuard<vn::RecursiveMutex> lock(queueMutex_);
    // Unlike push, a full queue refuses the probe instead of dropping a waiting command for it.
    if (health_ != 1 || upgrade_ || pendingLocked() >= timing_.queueLimit)
        return false;
    sendQueue_.push_back(std::make_shared<UsbHidCmd>(kStatusCmd, 4, true));
    return true;
}

// The fail callback may run with passMutex_ held, on the read thread, or with ctrlMutex_ held,
// during an exchange. It must not wait for another thread that needs to pause the channel.
void UsbHidCtrl::markFailed(const std::string& why)
{
    if (upgrade_) {
        upgradeIoBrokenMs_ = nowMs();
        log(LOG_LEVEL_WARNING, "[HID][Health] io error during upgrade, ignored, vid=" + std::to_string(vid_) +
                                   ", pid=" + std::to_string(pid_) + ", why=" + why);
        return;
    }
    // The read thread, the heartbeat and an exchange can fail at the same time; the exchange lets
    // the first one through, so cleanup and callback happen once.
    if (health_.exchange(2) == 2)
        return;
    {
        vn::LockGuard<vn::Mutex> lock(wakeMutex_);
        // Ends the read loop only. The heartbeat thread idles until close, or returns by itself if
        // it reported the failure.
        running_ = false;
    }
    wakeCv_.notify_all();
    size_t dropped = 0;
    {
        vn::LockGuard<vn::RecursiveMutex> lock(queueMutex_);
        dropped = pendingLocked();
        sendQueue_.clear();
        parked_.clear();
    }
    log(LOG_LEVEL_ERROR, "[HID][Health] failed vid=" + std::to_string(vid_) + ", pid=" + std::to_string(pid_) +
                             ", sn=" + sn_ + ", droppedCmds=" + std::to_string(dropped) + ", why=" + why);
    HidFailCallback callback;
    {
        vn::LockGuard<vn::Mutex> lock(callbackMutex_);
        callback = failCallback_;
    }
    if (callback)
        callback(vid_, pid_, sn_, why);
}

void UsbHidCtrl::dataHandleFunc()
{
    readThreadId_ = std::this_thread::get_id();
    vnSetThreadName("[USB][HID dataRecv]");
    if (!dev_) {
        readerStopped_ = true;
        return;
    }
    qint64 nextSendUs = nowUs();
    while (running_) {
        bool idle = true;
        // Taken before paused_ is tested, so setPause cannot return between the test and the read.
        vn::UniqueLock pass(passMutex_);
        if (!paused_) {
            quint8 buffer[kReportSize] = {};
            const qint64 t0 = nowUs();
            const int n = dev_->read(buffer, kReportSize);
            if (n < 0) {
                const std::string err = UsbCommonUtils::wstringToString(dev_->error());
                log(LOG_LEVEL_ERROR, "Hid read error: " + err);
                markFailed("read:" + err);
                break;
            }
            if (n > 0) {
                const qint64 t1 = nowUs();
                lastRecvMs_ = nowMs();
                if (n >= 4 && isStatusCmd(buffer, static_cast<size_t>(n)))
                    log(LOG_LEVEL_INFO, "[HID][Ready][RX] length=" + std::to_string(n) +
                                            ", data=" + UsbCommonUtils::hexDump(buffer, static_cast<size_t>(n)));
                const qint64 t2 = nowUs();
                // The cast loses nothing, as a read returns at most kReportSize bytes. Without a
                // receive machine the input is discarded, though it still counts as a sign of
                // life.
                const quint8 r = fsm_ ? fsm_->onDataRecv(buffer, static_cast<quint8>(n)) : 1;
                const qint64 t3 = nowUs();
                // Skips both sending and sleeping, so the remaining reports of a message are read
                // without delay. Leaving the scope releases the pass, which lets a waiting pause
                // in.
                if (r != 0)
                    continue;
                // The buffer belongs to the receive machine and is freed at its next reset, so a
                // callback has to copy what it wants to keep.
                const quint8* msg = fsm_->getMsgBuf();
                const quint16 msgLen = fsm_->getMsgLen();
                const bool traced = vn::hidwire::startsWithFamilyHead(msg, msgLen, vn::hidwire::kObjectTrackHead);
                const qint64 t4 = nowUs();
                onDataRecv(reinterpret_cast<const char*>(msg), msgLen);
                const qint64 t5 = nowUs();
                if (traced) {
                    log(LOG_LEVEL_INFO,
                        "[VizaLatency] stage=hid.read.callback wallMs=" + std::to_string(wallMs()) +
                            " readLen=" + std::to_string(n) + " packetLen=" + std::to_string(msgLen) +
                            " readCallBeginUs=" + std::to_string(t0) + " readDoneUs=" + std::to_string(t1) +
                            " fsmBeginUs=" + std::to_string(t2) + " fsmDoneUs=" + std::to_string(t3) +
                            " callbackBeginUs=" + std::to_string(t4) + " callbackDoneUs=" + std::to_string(t5) +
                            " preFsmUs=" + std::to_string(t2 - t1) + " fsmUs=" + std::to_string(t3 - t2) +
                            " readToFsmUs=" + std::to_string(t3 - t1) + " readCallUs=" + std::to_string(t1 - t0) +
                            " callbackUs=" + std::to_string(t5 - t4) + " raw=" + UsbCommonUtils::hexDump(msg, msgLen));
                }
                idle = false;
            }
        }
        // The channel may have failed or been closed during the callback; nothing more is sent
        // then.
        if (!running_)
            break;
        // Tested again, since a callback or another thread may have paused the channel during this
        // pass. The pace counts from the end of the last write: with 20 ms, a write done at 100 ms
        // allows the next at 120.
        if (!paused_ && nowUs() >= nextSendUs) {
            std::shared_ptr<UsbHidCmd> cmd;
            {
                // The lock covers just the removal, so pushes do not wait for a slow device write;
                // the shared pointer keeps the command alive meanwhile.
                vn::LockGuard<vn::RecursiveMutex> lock(queueMutex_);
                if (!sendQueue_.empty()) {
                    cmd = sendQueue_.front();
                    sendQueue_.pop_front();
                }
            }
            if (cmd) {
                writeInternal(cmd->data, cmd->size, cmd->probe);
                nextSendUs = nowUs() + timing_.sendIntervalMs * 1000;
            }
        }
        // Released before the sleep, so a pausing thread waits for the work of the pass but not
        // for its idle time. A paused pass counts as idle and sleeps too.
        pass.unlock();
        if (idle)
            sleepUnless(timing_.idleSleepMs, [this] { return !running_; });
    }
    readerStopped_ = true;
}

// Wakes every tick to notice a stop, but judges the silence at the longer check interval. The miss
// count survives between checks and returns to 0 on input, a pause, an upgrade or a change of
// health.
void UsbHidCtrl::heartbeatFunc()
{
    heartbeatThreadId_ = std::this_thread::get_id();
    vnSetThreadName("[USB][HID heartbeat]");
    if (heartbeatStop_)
        return;
    const std::string ids = ", vid=" + std::to_string(vid_) + ", pid=" + std::to_string(pid_);
    const std::string maxText = std::to_string(timing_.heartbeatMaxMisses);
    int miss = 0;
    qint64 lastCheckMs = nowMs();
    auto stopped = [this] { return heartbeatStop_.load(); };
    while (!heartbeatStop_) {
        sleepUnless(timing_.heartbeatTickMs, stopped);
        if (heartbeatStop_)
            break;
        const qint64 now = nowMs();
        if (now - lastCheckMs < timing_.heartbeatCheckMs)
            continue;
        lastCheckMs = now;
        if (health_ != 1 || upgrade_ || paused_ || now - lastRecvMs_ < timing_.heartbeatSilenceMs) {
            miss = 0;
            continue;
        }
        // Snapshot that the answer is compared with. Whatever input arrives later counts, not just
        // a status reply, as the loop looks at the receive time only.
        const qint64 last = lastRecvMs_;
        const qint64 silent = now - last;
        // A probe that could not be queued is not a miss; the count stays as it is.
        if (!enqueueHeartbeatProbe())
            continue;
        if (miss > 0)
            log(LOG_LEVEL_INFO, "[HID][Heartbeat] probe sent, silentMs=" + std::to_string(silent) +
                                    ", miss=" + std::to_string(miss) + "/" + maxText + ids);
        // Wait for any input, in ticks.
        const qint64 waitStart = nowMs();
        bool answered = false;
        while (!heartbeatStop_ && health_ == 1) {
            if (lastRecvMs_ > last) {
                answered = true;
                break;
            }
            if (nowMs() - waitStart >= timing_.probeWaitMs)
                break;
            sleepUnless(timing_.heartbeatTickMs, stopped);
        }
        // Catches input that came between the last look and the end of the wait.
        if (!answered && lastRecvMs_ > last)
            answered = true;
        if (heartbeatStop_)
            break;
        if (answered) {
            if (miss == 0) {
                const qint64 t = nowMs();
                if (t - lastAliveLogMs_ >= timing_.aliveLogMs) {
                    lastAliveLogMs_ = t;
                    log(LOG_LEVEL_INFO, "[HID][Heartbeat] alive, probe answered" + ids + ", sn=" + sn_);
                }
            } else {
                log(LOG_LEVEL_INFO,
                    "[HID][Heartbeat] responded after " + std::to_string(miss) + " miss, channel alive" + ids);
            }
            miss = 0;
        } else if (health_ == 1) {
            const int missNext = miss + 1;
            const qint64 s = nowMs() - last;
            // With 3 allowed misses, the counts 0 and 1 log a warning and the count 2 fails the
            // channel. By default the probes are about 2 seconds apart and wait 1 second, so
            // failure comes about 5 seconds after the first unanswered probe.
            if (miss >= timing_.heartbeatMaxMisses - 1) {
                markFailed("heartbeat: no response, silentMs=" + std::to_string(s) +
                           ", misses=" + std::to_string(missNext));
                return;
            }
            log(LOG_LEVEL_WARNING, "[HID][Heartbeat] no response, silentMs=" + std::to_string(s) +
                                       ", miss=" + std::to_string(missNext) + "/" + maxText + ids + ", sn=" + sn_);
            miss = missNext;
        } else {
            // The health changed during the wait, so the missing answer says nothing and counting
            // starts over.
            miss = 0;
        }
    }
}
