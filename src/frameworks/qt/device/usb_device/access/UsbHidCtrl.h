#pragma once

#include "VnDeviceLink.h"
#include "VnMutex.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vn::os::hid {
class HidDevice;
}

using HidDataCallback = std::function<void(quint16 vid, quint16 pid, std::string sn, const char* data, size_t len)>;
using HidFailCallback = std::function<void(quint16 vid, quint16 pid, std::string sn, std::string why)>;

// One queued outgoing command: an owned copy of its bytes.
class UsbHidCmd {
public:
    UsbHidCmd(const void* data, quint32 size, bool probe = false);
    ~UsbHidCmd();
    UsbHidCmd(const UsbHidCmd&) = delete;
    UsbHidCmd& operator=(const UsbHidCmd&) = delete;

    quint8* data = nullptr;
    quint32 size = 0;
    bool probe = false;
};

// Receive state machine: reassembles multi-report messages.
class VnHidCmdRecvFsm {
public:
    enum State : quint8 { StateIdle = 1, StateReceiving = 2, StateComplete = 3 };

    VnHidCmdRecvFsm() = default;
    virtual ~VnHidCmdRecvFsm();
    VnHidCmdRecvFsm(const VnHidCmdRecvFsm&) = delete;
    VnHidCmdRecvFsm& operator=(const VnHidCmdRecvFsm&) = delete;

    // One input report: 0 message complete, 1 more reports needed, 2 and up rejected.
    virtual quint8 onDataRecv(quint8* report, quint8 length) = 0;

    quint8 getState() const { return state_; }
    const quint8* getMsgBuf() const { return msgBuf_; }
    quint16 getMsgLen() const { return msgLen_; }

protected:
    // Frees the previous message and takes a zeroed buffer of size bytes; false when
    // the allocation failed (the machine then holds no message).
    bool resetMessage(size_t size);

    quint8 state_ = StateIdle;
    quint8* msgBuf_ = nullptr;
    quint16 msgLen_ = 0;
};

// Timing and limits of a channel. The defaults are the production values; tests
// shorten them.
struct UsbHidCtrlTiming {
    qint64 sendIntervalMs = 20;       // pace of queued reports
    qint64 idleSleepMs = 20;          // read-thread sleep on an idle pass
    qint64 parkWindowMs = 3000;       // while the gate is closed, commands are parked this long
    qint64 heartbeatTickMs = 100;
    qint64 heartbeatCheckMs = 2000;
    qint64 heartbeatSilenceMs = 5000; // silence before a probe
    qint64 probeWaitMs = 1000;
    int heartbeatMaxMisses = 3;
    size_t queueLimit = 256;          // send queue and parked list together
    qint64 rejectLogQuietMs = 1000;
    qint64 aliveLogMs = 60001;
};

// Command channel to one opened HID interface: read thread, paced send queue, ready
// gate, heartbeat and health. The data callback runs on the read thread (or on the
// thread of a synchronous exchange) and must not wait for a thread that pauses the
// channel; the fail callback runs on whichever thread saw the failure.
//
// Made only by UsbHidCtrlFactory and shared as std::shared_ptr; the last owner may let
// go on one of the channel's own threads: the destruction then moves to another
// thread. Owners other than the device manager keep a std::weak_ptr.
class UsbHidCtrl final : public VnDeviceLink {
public:
    // One synchronous request: holds the controller mutex (so that requests never
    // interleave) and keeps the read thread paused while it lives; the previous pause
    // state comes back at its end. Made, used and destroyed on one thread.
    class Exchange {
    public:
        ~Exchange();
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;

        // Writes one 32-byte report now: hid_write's result (32) or -1.
        int write(const quint8* data, quint32 len);
        // One non-blocking read: the byte count, 0 when nothing is waiting, -1 on a
        // null buffer or a read error.
        int read(quint8* buffer, quint32 len);
        // Hands a message that is not the reply to the data callback, on this thread.
        void notifyDataRecv(const quint8* data, size_t len);

    private:
        friend class UsbHidCtrl;
        explicit Exchange(UsbHidCtrl& ctrl);

        UsbHidCtrl& ctrl_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool wasPaused_ = false;
    };

    // Any thread but the channel's own two (see the class comment for the last owner).
    ~UsbHidCtrl() override;
    UsbHidCtrl(const UsbHidCtrl&) = delete;
    UsbHidCtrl& operator=(const UsbHidCtrl&) = delete;

    // Any thread. Timing given to channels made without one (tests shorten it).
    static UsbHidCtrlTiming defaultTiming();
    // Any thread; applies to channels made afterwards.
    static void setDefaultTiming(const UsbHidCtrlTiming& timing);

    // Any thread; blocks while another thread holds an exchange. Starts an exchange.
    Exchange beginExchange();

    // Any thread. Asynchronous send through the queue: 0 queued or parked, -1 refused.
    int push(const quint8* data, quint32 len) VN_EXCLUDES(queueMutex_);
    // Any thread. The link's send: the same as push.
    int send(const std::uint8_t* data, std::uint32_t len) VN_EXCLUDES(queueMutex_) override;
    // Any thread; replaces the data callback with one that is given the bytes only.
    void setReceiveCallback(ReceiveCallback callback) VN_EXCLUDES(callbackMutex_) override;
    // Any thread. Closed once the read thread has ended.
    State state() const override;
    // Any thread. The health value as the link's enumeration.
    Health health() const override;

    // Any thread. Opens or closes the ready gate.
    void setHidReady(bool ready) VN_EXCLUDES(queueMutex_);
    // Any thread.
    void setUpgrade(bool upgrade);
    // Any thread.
    qint64 upgradeIoBrokenMs() const;
    // Any thread. Health becomes failed; nothing else changes.
    void markStaleForRebuild();
    // Any thread.
    void setFailCallback(HidFailCallback callback) VN_EXCLUDES(callbackMutex_);
    // Any thread.
    bool isHealthy() const;
    // Any thread. 0 unconfirmed, 1 ready, 2 failed.
    int getHealth() const;
    // Any thread. Pausing from another thread returns once the read thread's current
    // pass is over.
    void setPause(bool pause) VN_EXCLUDES(passMutex_);
    // Any thread.
    bool getPause() const;
    // Any thread. True once the read thread has ended; such a channel refuses every push.
    bool isReaderStopped() const;
    // Any thread but the channel's own two; blocks while another thread holds an
    // exchange. Ends and joins the read and heartbeat threads; from then on the channel
    // neither sends nor reads. The device stays open until the last owner lets go.
    // The owner calls it when it stops, whoever else still holds the channel.
    void close() VN_EXCLUDES(wakeMutex_);
    // Any thread.
    bool isClosed() const { return closed_; }

    // Any thread. The raw device for the sub-chip flashers, which read it themselves
    // while the read thread is paused; owned by the channel.
    vn::os::hid::HidDevice* getHidDevHandle() const { return dev_.get(); }

    // Any thread.
    quint16 getVid() const { return vid_; }
    quint16 getPid() const { return pid_; }
    std::string getSn() const { return sn_; }

    // Any thread (the heartbeat thread). Queues the probe; false when it may not.
    bool enqueueHeartbeatProbe() VN_EXCLUDES(queueMutex_);
    // Any thread; runs the fail callback on the calling thread, at most once.
    void markFailed(const std::string& why) VN_EXCLUDES(queueMutex_, callbackMutex_);

    // Any thread. True on the channel's read or heartbeat thread.
    bool isChannelThread() const;

private:
    friend class UsbHidCtrlFactory;

    // Takes ownership of device. An empty serial number is read from the device.
    UsbHidCtrl(std::unique_ptr<vn::os::hid::HidDevice> device, std::shared_ptr<VnHidCmdRecvFsm> fsm,
               HidDataCallback callback, std::string serialNumber, const UsbHidCtrlTiming& timing);
    // The shared pointer that hands a destruction on a channel thread to another thread.
    static std::shared_ptr<UsbHidCtrl> adopt(UsbHidCtrl* ctrl);

    // The single place where reports are written; hidapi is never called under the
    // queue mutex.
    int writeInternal(const quint8* data, quint32 len, bool probe) VN_EXCLUDES(queueMutex_, callbackMutex_);
    int readInternal(quint8* buffer, quint32 len);
    void notifyDataRecvInternal(const quint8* data, size_t len) VN_EXCLUDES(callbackMutex_);
    void onDataRecv(const char* data, size_t len) VN_EXCLUDES(callbackMutex_);
    size_t pendingLocked() const VN_REQUIRES(queueMutex_);
    void dataHandleFunc() VN_EXCLUDES(passMutex_, queueMutex_, callbackMutex_, wakeMutex_);
    void heartbeatFunc() VN_EXCLUDES(queueMutex_, callbackMutex_, wakeMutex_);
    bool guardRejectLogDue();
    // Waits up to ms, returning early when stop() turns true.
    template <typename Stop> void sleepUnless(qint64 ms, Stop stop) VN_EXCLUDES(wakeMutex_);

    // Serialises whole exchanges (held across calls, so it guards no member here).
    std::recursive_mutex ctrlMutex_;
    // Used by the read thread and by exchanges, which pause the read thread first.
    std::unique_ptr<vn::os::hid::HidDevice> dev_;
    std::string sn_;   // set by the constructor only
    quint16 vid_ = 0;  // set by the constructor only
    quint16 pid_ = 0;  // set by the constructor only
    const UsbHidCtrlTiming timing_;
    vn::RecursiveMutex queueMutex_;
    std::thread readThread_;
    std::atomic<bool> running_{true};
    std::atomic<bool> paused_{false};
    std::atomic<bool> hidReady_{true};
    std::atomic<bool> upgrade_{false};
    std::atomic<bool> readerStopped_{false};
    std::atomic<bool> closed_{false};
    std::mutex closeMutex_;  // one close at a time
    std::atomic<qint64> upgradeIoBrokenMs_{0};
    std::shared_ptr<VnHidCmdRecvFsm> fsm_;  // used on the read thread only
    std::list<std::shared_ptr<UsbHidCmd>> sendQueue_ VN_GUARDED_BY(queueMutex_);
    std::list<std::shared_ptr<UsbHidCmd>> parked_ VN_GUARDED_BY(queueMutex_);
    vn::Mutex callbackMutex_;
    std::shared_ptr<const HidDataCallback> dataCallback_ VN_GUARDED_BY(callbackMutex_);
    std::atomic<quint32> health_{0};
    HidFailCallback failCallback_ VN_GUARDED_BY(callbackMutex_);
    std::atomic<qint64> lastAliveLogMs_{0};
    std::atomic<qint64> lastRejectMs_{0};
    std::atomic<quint32> rejectedTotal_{0};
    qint64 createdMs_ = 0;  // set by the constructor only
    std::thread heartbeatThread_;
    std::atomic<bool> heartbeatStop_{false};
    std::atomic<qint64> lastRecvMs_{0};
    std::atomic<std::thread::id> readThreadId_{};
    std::atomic<std::thread::id> heartbeatThreadId_{};
    // Taken around the changes of running_ and heartbeatStop_ that end a wait.
    vn::Mutex wakeMutex_;
    std::condition_variable wakeCv_;
    vn::Mutex passMutex_;  // held by the read thread for the work of one pass
};
