#pragma once

// Runs the standard UVC gets and sets of the USB cameras on one worker thread. Callers
// post messages; each camera has its own first-in-first-out queue, in which bursts of
// like requests merge while they wait. A manual set is checked by reading the control
// back, every set is followed by a get of the same control, and every value read goes
// to the callback (on the worker thread).

#include "UVCParameter.h"
#include "UsbUvcCtrl.h"
#include "UvcKind.h"
#include "VnClock.h"
#include "VnInstalled.h"
#include "VnUsbDevice.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

struct UvcMsg {
    UvcType type = UvcType::Get;
    UvcKind msg = UvcKind::None;
    quint32 begin = 0;  // ms, 32 bits
    quint32 end = 0;    // ms of the last merge
    quint32 repeat = 0;
    qint64 val = 0;
    bool isAuto = false;
    UvcParamSource source = UvcParamSource::Default;

    QString toString() const;
};

class UsbUvcMsgHandler {
public:
    static constexpr int MAX_DEVICE_NUM = 16;

    using Callback = std::function<void(const VnUsbDevice&, UvcKind, UVCParameter, UvcParamSource)>;

    // Where the worker finds a device and its control; the process's handler asks the
    // process's device manager. The clock gives the merge window's milliseconds.
    struct Hooks {
        vn::Clock clock;
        std::function<int(quint32 index, VnUsbDevice& out)> deviceByIndex;
        std::function<std::shared_ptr<UsbUvcCtrl>(const VnUsbDevice&)> uvcCtrl;
        std::function<void(const VnUsbDevice&)> invalidateUvcCtrl;
    };

    // The process's handler: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static UsbUvcMsgHandler* getInstance();
    // Where the start-up installs the one it owns.
    static vn::Installed<UsbUvcMsgHandler>& installed();
    // The hooks over the process's device manager.
    static Hooks processHooks();

    explicit UsbUvcMsgHandler(Hooks hooks);
    ~UsbUvcMsgHandler();
    UsbUvcMsgHandler(const UsbUvcMsgHandler&) = delete;
    UsbUvcMsgHandler& operator=(const UsbUvcMsgHandler&) = delete;

    // Any thread. 0 queued or merged (or dropped once destruction began), -1 when no
    // slot is free for the device.
    int sendMsg(const VnUsbDevice& device, UvcType type, UvcKind kind, qint64 val, bool isAuto, UvcParamSource source);
    // Before messages flow. Also lets the worker use its hooks again after detach().
    void setCallback(Callback callback);
    // The owner of the hooks goes: waits for a device's work in progress, then drops the
    // callback and stops using the hooks; messages of later passes are dropped.
    void detach();
    // Frees the device's slot and drops its waiting messages.
    void onDeviceRemove(const VnUsbDevice& device);

private:
    using Queue = std::list<UvcMsg>;

    // mutex_ held; wakes nobody.
    int sendMsgInner(const VnUsbDevice& device, UvcType type, UvcKind kind, qint64 val, bool isAuto,
                     UvcParamSource source);
    void msgHandleLoop();
    void msgHandleNotify();
    // Runs one device's messages; collects the follow-up gets.
    void processDevice(quint32 index, const Queue& queue, Queue& followUps);
    quint32 nowMs() const;

    // Held shared by the worker while it runs a device's messages.
    std::shared_mutex hookGate_;
    bool attached_ = true;  // under hookGate_
    Hooks hooks_;
    Callback callback_;  // under hookGate_
    std::mutex mutex_;
    std::unordered_map<quint32, int> slots_;    // under mutex_
    std::array<Queue, MAX_DEVICE_NUM> queues_;  // under mutex_
    std::condition_variable msgCond_;
    std::condition_variable notifyCond_;
    std::atomic<bool> running_{true};
    std::thread worker_;
    std::thread relay_;
};
