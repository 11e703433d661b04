#pragma once

// The registry of the maker's USB devices attached to the computer: cameras and
// speakerphones, excluded models, microphones and remote-control receivers. One refresh
// thread re-enumerates the bus when something may have changed and turns the
// differences into signals; the manager opens, caches, watches and rebuilds the HID
// channels and routes what they receive.
//
// Every signal is raised from a task of the manager's own serial queue, so listeners
// receive them on the manager's thread, in the order queued, with copies of the records.

#include "LineTaskObjet.h"
#include "RemoteInterpret.h"
#include "SonixCameraCtrl.h"
#include "UVCParameter.h"
#include "UsbHidCtrl.h"
#include "UsbMicCtrl.h"
#include "UsbSupportDevice.h"
#include "UsbUvcCtrl.h"
#include "UvcAsyncCtrl.h"
#include "UvcKind.h"
#include "VnClock.h"
#include "VnHidReplyRouter.h"
#include "VnInstalled.h"
#include "VnMutex.h"
#include "VnScDevice.h"
#include "VnUsbDevice.h"

#include <QAbstractNativeEventFilter>
#include <QCameraFormat>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QMediaDevices;
class UsbDeviceMacMonitor;
class UsbUvcMsgHandler;

// 0 a control was returned or nothing reported; -1 a creation for the camera failed
// less than 500 ms before; anything else is what the control factory wrote.
using UvcCreateError = qint64;

class UsbDeviceManager : public LineTaskObjet, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Opens one HID interface (the factory's createOne by default).
    using HidOpener = std::function<std::shared_ptr<UsbHidCtrl>(quint16 vid, quint16 pid, std::string key,
                                                                quint16 usagePage, std::shared_ptr<VnHidCmdRecvFsm> fsm,
                                                                HidDataCallback callback, bool bySerial)>;

    // Makes the standard UVC control of a camera (UsbUvcCtrlFactory::createOne by default).
    using UvcCtrlFactory = std::function<std::shared_ptr<UsbUvcCtrl>(const VnUsbDevice& device, long* error)>;
    using MicStateCallback = std::function<void(quint32 index, bool muted, float volScalar, float volDb)>;
    // Makes the volume and mute control of a microphone (UsbMicCtrlMac by default).
    using MicCtrlFactory =
        std::function<std::unique_ptr<UsbMicCtrl>(quint32 index, quint32 deviceId, MicStateCallback callback)>;

    struct Options {
        // Health windows, the rebuild timers and the control-object windows.
        vn::Clock clock;
        HidOpener hidOpener;
        UvcCtrlFactory uvcCtrlFactory;
        MicCtrlFactory micCtrlFactory;
        // UVC message worker; the process's one when null.
        UsbUvcMsgHandler* uvcHandler = nullptr;
        // Remote long-press machine; RemoteLongFsm::instance() when null.
        RemoteLongFsm* remoteFsm = nullptr;
        // Watch the system's video inputs (Qt Multimedia).
        bool watchVideoInputs = true;
    };

    // The process's manager: the one the start-up installed (made on the first call, on the
    // thread that will own it, when make-on-first-use is on); null once releaseInstance() ran.
    static UsbDeviceManager* instance();
    // Where the start-up installs the manager it owns.
    static vn::Installed<UsbDeviceManager>& installed();
    // GUI thread, after the event loop: later callers get null; a manager made on first
    // use is destroyed here, an installed one by its owner.
    static void releaseInstance();

    // Tests make their own managers.
    explicit UsbDeviceManager(Options options);
    ~UsbDeviceManager() override;

    // Consumes no event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Owner's thread. Starts discovery; always true.
    bool initialize(const QList<UsbSupportDevice>& devices);
    // Any thread. Empty providers count as false.
    void setUpgradeStateProvider(std::function<bool()> upgradeMode, std::function<bool()> waitingRestart);
    // Before discovery starts: the first row of an id pair wins.
    void addSupportDevice(const QList<UsbSupportDevice>& devices);
    // Any thread. 0 none, 1 V1, 2 V2.
    quint16 getHidProtocolVer(quint16 vid, quint16 pid);

    // Any thread. Queues one refresh request; false when 100 are pending.
    bool reqRefreshDevices();
    // Any thread. Asks the refresh loop to end.
    void stopRefreshThread();

    // HID channels. Any thread.
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice& device, bool bypassLostGate = false);
    std::shared_ptr<UsbHidCtrl> getRemoteHidCtrl(const VnRemoteDevice& device);
    static std::shared_ptr<VnHidCmdRecvFsm> createHidCmdResvFsm(quint16 protocolVersion);
    // Any thread; the work runs on the manager's thread.
    void onHidCtrlFailed(quint16 vid, quint16 pid, QString sn, QString reason);
    // Any thread; arms one rebuild attempt on the manager's thread.
    void scheduleHidRebuild(quint16 vid, quint16 pid, QString sn, quint16 realProductId, int attempt, int delayMs,
                            quint64 generation);
    static QString hidChannelKey(quint16 vid, quint16 pid, quint16 realProductId, const QString& sn);

    // Lists and look-ups. Any thread; look-ups answer 0 found, -1 not found.
    QList<VnUsbDevice> getVnUsbDevices();
    // The product names of the supported cameras on the bus that the last refresh left out
    // because the system has no video device for them; any thread.
    QStringList videoLessDevices() const;
    QList<VnMicDevice> getVnMicDevices();
    QList<VnRemoteDevice> getVnRemoteDevices();
    QList<VnMicDevice> get3rdMicDevices();
    int getDeviceByIndex(quint32 index, VnUsbDevice& out);
    int getMicDeviceByIndex(quint32 index, VnMicDevice& out);
    int getRemoteDeviceByIndex(quint32 index, VnRemoteDevice& out);
    int getMicDeviceByUsb(const VnUsbDevice& device, VnMicDevice& out);
    int getUsbDeviceByMic(const VnMicDevice& mic, VnUsbDevice& out);
    void removeDeviceByIndex(quint32 index);
    void addDeviceByIndex(quint32 index);
    void removeRemoteByIndex(quint32 index);
    void addRemoteByIndex(quint32 index);
    bool isRemoteOnline(quint16 vid, quint16 pid, QString path);
    QList<QCameraFormat> getSupportVideoParam(quint32 index);
    // Refresh thread. Warns once per id pair.
    void reportUnsupportedDevice(quint16 vid, quint16 pid, const std::string& product);

    // Control objects. Any thread.
    std::shared_ptr<UsbUvcCtrl> getUsbUvcCtrl(const VnUsbDevice& device, UvcCreateError* error);
    void invalidateUvcCtrl(const VnUsbDevice& device);
    // A new facade on every call, never null.
    std::shared_ptr<UvcAsyncCtrl> getUvcAsyncCtrl(const VnUsbDevice& device);
    std::shared_ptr<UsbMicCtrl> getUsbMicCtrl(const VnMicDevice& device);
    // A new controller on every call, or null.
    std::shared_ptr<SonixCameraCtrl> getSonixCameraCtrl(const VnUsbDevice& device);
    // Always empty here.
    QString getCorePath(const VnUsbDevice& device);
    // Rebuilds the Sonix registry; the last step of every refresh.
    void refreshSonixDevices();
    // Result callback of the UVC worker; the worker's thread.
    void onUvcParamRecv(const VnUsbDevice& device, UvcKind kind, UVCParameter param, UvcParamSource source);

    // Receive callback of every channel the manager opens; HID read threads.
    void onHidDataRecv(quint16 vid, quint16 pid, std::string sn, const char* data, size_t length);
    // The object-tracking head that the latency trace follows.
    static bool isTracedHead(const char* data, size_t length);
    // Hands every message that hidDataRecvSig carries, decoded, to the consumers of its
    // head, right after the signal and on the same task.
    VnHidReplyRouter& hidReplyRouter() { return hidReplyRouter_; }

signals:
    void deviceListChanged();
    void deviceAddedSig(quint16 vid, quint16 pid, QString sn, quint32 index, QString product, quint16 realProductId);
    void deviceRemovedSig(quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realProductId);
    void excludedDeviceAddedSig(quint16 vid, quint16 pid, QString sn);
    void excludedDeviceRemovedSig(quint16 vid, quint16 pid, QString sn);
    void micDeviceListChanged();
    void firstMicEnumDone();
    void micAddedSig(quint16 vid, quint16 pid, QString sn, quint32 index, quint32 flag);
    void micRemovedSig(quint16 vid, quint16 pid, QString sn, quint32 index, quint32 flag);
    void remoteAddedSig(quint16 vid, quint16 pid, QString sn, quint32 index);
    void remoteRemovedSig(quint16 vid, quint16 pid, QString sn, quint32 index);
    void remoteAddedManuallySig(quint16 vid, quint16 pid, QString sn, quint32 index);
    void remoteRemovedManuallySig(quint16 vid, quint16 pid, QString sn, quint32 index);
    void deviceAddedManuallySig(quint16 vid, quint16 pid, QString sn, quint32 index);
    void deviceRemovedManuallySig(quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realProductId);
    void remoteEventSig(quint16 vid, quint16 pid, QString sn, qint32 key, qint32 val);
    void remoteLongSig(quint16 vid, quint16 pid, QString sn, qint32 key);
    void remoteRepeatSig(quint16 vid, quint16 pid, QString sn, qint32 key);
    void hidDataRecvSig(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length);
    void hidChannelLostSig(quint16 vid, quint16 pid, QString sn, quint16 realProductId, QString reason);
    void hidChannelRestoredSig(quint16 vid, quint16 pid, QString sn, quint16 realProductId);
    void hidChannelUnavailableSig(quint16 vid, quint16 pid, QString sn, quint16 realProductId);
    void videoInputsRefreshed();
    void videoLessDevicesChanged(QStringList products);
    void uvcParamRecvSig(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source);
    void uvcControlChanged(quint32 index, qint32 uvcControlId);
    void micStaChanged(quint32 index, bool muted, float volScalar, float volDb);
    // Declared for the application shell, which relays it; nothing here raises it.
    void sigCameraAccessDisabled();

public slots:
    // Refresh thread: one full refresh.
    void onRefreshDevices();
    // Owner's thread, from the long-press machine.
    void onRemoteLong(quint16 vid, quint16 pid, QString sn, int key);
    void onRemoteRepeat(quint16 vid, quint16 pid, QString sn, int key);

private:
    // What outlives the manager for the tasks and callbacks it hands out: they enter
    // the manager only through the gate while alive is set.
    struct Life;

    void refreshThreadFunc();
    void createMacUsbDeviceMonitor();
    void onHotplug(bool inserted);
    void onVideoInputsChanged();

    void refreshUsbDevices();
    void enumerateUsbDevices(QList<VnUsbDevice>& normal, QList<VnUsbDevice>& excluded);
    void maintainExcludedUsbDevices(const QList<VnUsbDevice>& excluded);
    void maintainNormalUsbDevices(const QList<VnUsbDevice>& normal);
    void refreshMicDevices();
    void refreshRemoteDevices();

    void applyUsbDeviceIndex(VnUsbDevice& device);
    void applyMicDeviceIndex(VnMicDevice& device);
    void applyRemoteDeviceIndex(VnRemoteDevice& device);
    template <class Entry, class Match>
    int copyFirst(const QList<Entry>& entries, const char* name, Match match, Entry& out);
    template <class Entry, class Emit>
    void setManuallyRemoved(QList<Entry>& entries, quint32 index, const char* name, bool removed, Emit emitFor);

    void channelLostTask(quint16 vid, quint16 pid, QString sn, QString reason);
    void rebuildStep(quint16 vid, quint16 pid, QString sn, quint16 realProductId, int attempt, quint64 generation);
    void armTimer(int delayMs, std::function<void()> body);
    bool upgradeMode() const;
    bool waitingRestart() const;

    Options options_;
    RemoteLongFsm* remoteFsm_ = nullptr;
    std::shared_ptr<Life> life_;

    // Recursive; taken through the timed guard (a standard mutex, so that thread
    // checkers see it).
    std::recursive_mutex registryMutex_;
    quint32 nextIndex_ = 1;
    std::atomic<bool> alive_{true};
    std::atomic<bool> firstMicEnumDone_{false};
    QList<VnUsbDevice> usbDevices_;
    QList<VnUsbDevice> excludedUsbDevices_;
    QMap<quint32, QList<QCameraFormat>> videoParamCache_;
    QMediaDevices* mediaDevices_ = nullptr;
    QList<VnMicDevice> micDevices_;
    QList<VnRemoteDevice> remoteDevices_;
    QSet<UsbSupportDevice> supportDevices_;
    QSet<quint32> reportedUnsupported_;
    HidDataCallback hidDataCallback_;
    VnHidReplyRouter hidReplyRouter_;
    std::function<bool()> upgradeModeProvider_;
    std::function<bool()> waitingRestartProvider_;
    std::map<VnUsbDevice, std::shared_ptr<UsbHidCtrl>> hidCtrls_;
    QSet<QString> hidRebuildPending_;
    QMap<QString, quint64> hidRebuildGeneration_;
    QMap<QString, qint64> hidLostAtMs_;
    QMap<QString, qint32> hidFailStreak_;
    QMap<QString, qint64> hidFailAtMs_;
    QSet<QString> hidSlowRetry_;
    QSet<QString> hidLostKeys_;
    qint64 lastHidCtrlLogMs_ = 0;
    std::map<VnRemoteDevice, std::shared_ptr<UsbHidCtrl>> remoteHidCtrls_;
    UsbUvcMsgHandler* uvcHandler_ = nullptr;
    std::map<VnUsbDevice, std::shared_ptr<UsbUvcCtrl>> uvcCtrls_;
    std::map<VnUsbDevice, qint64> uvcCreateFailAtMs_;
    std::map<VnMicDevice, std::shared_ptr<UsbMicCtrl>> micCtrls_;
    std::map<std::string, VnScDevice_t> sonixDevices_;
    qint64 lastSonixEnumMs_ = 0;
    std::unique_ptr<UsbDeviceMacMonitor> macMonitor_;
    std::deque<qint64> refreshRequests_;
    std::thread refreshThread_;
    bool refreshRunning_ = true;
    std::mutex refreshMutex_;
    std::condition_variable refreshCond_;
    mutable vn::Mutex videoLessMutex_;
    QStringList videoLessDevices_ VN_GUARDED_BY(videoLessMutex_);
};
