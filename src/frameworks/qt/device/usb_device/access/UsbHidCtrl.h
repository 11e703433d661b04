#pragma once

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
// thread of a synchronous request) and must not wait for a thread that pauses the
// channel; the fail callback runs on whichever thread saw the failure. Shared as std::shared_ptr; create it through create() or
// adopt() so that the last owner letting go on one of the channel's own threads hands
// the destruction to another thread.
class UsbHidCtrl {
public:
    // Takes ownership of device. An empty serial number is read from the device.
    UsbHidCtrl(std::unique_ptr<vn::os::hid::HidDevice> device, std::shared_ptr<VnHidCmdRecvFsm> fsm,
               HidDataCallback callback, std::string serialNumber,
               const UsbHidCtrlTiming& timing = defaultTiming());
    ~UsbHidCtrl();
    UsbHidCtrl(const UsbHidCtrl&) = delete;
    UsbHidCtrl& operator=(const UsbHidCtrl&) = delete;

    static std::shared_ptr<UsbHidCtrl> create(std::unique_ptr<vn::os::hid::HidDevice> device,
                                              std::shared_ptr<VnHidCmdRecvFsm> fsm, HidDataCallback callback,
                                              std::string serialNumber);
    static std::shared_ptr<UsbHidCtrl> adopt(UsbHidCtrl* ctrl);

    // Timing given to channels made without one (tests shorten it). Any thread.
    static UsbHidCtrlTiming defaultTiming();
    static void setDefaultTiming(const UsbHidCtrlTiming& timing);

    // Any thread. 0 queued or parked, -1 refused.
    int push(const quint8* data, quint32 len);
    // Any thread; the read thread should be paused. hid_write's result or -1.
    int write(const quint8* data, quint32 len);
    int read(quint8* buffer, quint32 len);
    void notifyDataRecv(const quint8* data, size_t len);

    void setHidReady(bool ready);
    void setUpgrade(bool upgrade);
    qint64 upgradeIoBrokenMs() const;
    void markStaleForRebuild();
    void setFailCallback(HidFailCallback callback);
    bool isHealthy() const;
    int getHealth() const;
    // Any thread. Pausing from another thread returns once the read thread's current
    // pass is over.
    void setPause(bool pause);
    bool getPause() const;
    // True once the read thread has ended; such a channel refuses every push.
    bool isReaderStopped() const;

    vn::os::hid::HidDevice* getHidDevHandle() const { return dev_.get(); }
    quint16 getVid() const { return vid_; }
    quint16 getPid() const { return pid_; }
    std::string getSn() const { return sn_; }

    bool enqueueHeartbeatProbe();
    void markFailed(const std::string& why);

    // Held by the HID command classes for a whole synchronous request.
    std::recursive_mutex& controllerMutex() { return ctrlMutex_; }

    // True on the channel's read or heartbeat thread.
    bool isChannelThread() const;

private:
    int writeInternal(const quint8* data, quint32 len, bool probe);
    void onDataRecv(quint16 vid, quint16 pid, const std::string& sn, const char* data, size_t len);
    void dataHandleFunc();
    void heartbeatFunc();
    bool guardRejectLogDue();
    // Waits up to ms, returning early when stop() turns true.
    template <typename Stop> void sleepUnless(qint64 ms, Stop stop);

    std::recursive_mutex ctrlMutex_;
    std::unique_ptr<vn::os::hid::HidDevice> dev_;
    std::string sn_;
    quint16 vid_ = 0;
    quint16 pid_ = 0;
    const UsbHidCtrlTiming timing_;
    std::recursive_mutex queueMutex_;
    std::thread readThread_;
    std::atomic<bool> running_{true};
    std::atomic<bool> paused_{false};
    std::atomic<bool> hidReady_{true};
    std::atomic<bool> upgrade_{false};
    std::atomic<bool> readerStopped_{false};
    std::atomic<qint64> upgradeIoBrokenMs_{0};
    std::shared_ptr<VnHidCmdRecvFsm> fsm_;
    std::list<std::shared_ptr<UsbHidCmd>> sendQueue_;
    std::list<std::shared_ptr<UsbHidCmd>> parked_;
    HidDataCallback dataCallback_;
    std::atomic<quint32> health_{0};
    std::mutex failCallbackMutex_;
    HidFailCallback failCallback_;
    std::atomic<qint64> lastAliveLogMs_{0};
    std::atomic<qint64> lastRejectMs_{0};
    std::atomic<quint32> rejectedTotal_{0};
    qint64 createdMs_ = 0;
    std::thread heartbeatThread_;
    std::atomic<bool> heartbeatStop_{false};
    std::atomic<qint64> lastRecvMs_{0};
    std::atomic<std::thread::id> readThreadId_{};
    std::atomic<std::thread::id> heartbeatThreadId_{};
    std::mutex wakeMutex_;
    std::condition_variable wakeCv_;
    std::mutex passMutex_;   // held by the read thread for the work of one pass
};
