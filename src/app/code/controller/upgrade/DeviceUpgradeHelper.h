#pragma once

#include "BaseDeviceUpgradeController.h"
#include "DeviceType.h"
#include "VnClock.h"
#include "VnClockTimer.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnHidReport.h"
#include "VnInstalled.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class UsbDeviceManager;
class UsbHidCtrl;
class VnDeviceUpgradeManager;

// Result of an upgrade session as the HID configuration hears it: 2 success,
// 3 failed; a cancel ends with 0, which is not reported.
enum UpgradeStatus : quint8 {
    UpgradeStatusNone = 0,
    UpgradeStatusSuccess = 2,
    UpgradeStatusInFailed = 3,
};

// Why a session failed, as the dialog tells it.
enum class UpgradeFailure : quint8 {
    None = 0,
    NoPackage = 1,     // no firmware record or its files could not be had (no network)
    Disconnected = 2,  // the device left the bus mid-way
    Flasher = 3,       // the flasher or the device refused or failed the write
    TimedOut = 4,      // the session heard nothing within kSilenceLimitMs
    NotFirmware = 5,   // the flasher refused the file as not firmware for this device, nothing written
};

// The one firmware-upgrade session of a USB device: binds the device and its HID
// channel, starts the upgrade through the coordinator, relays the controller's HID
// commands and the device's acknowledgements, follows the device through its restarts
// and reports progress and result upwards. GUI thread.
class DeviceUpgradeHelper : public QObject {
    Q_OBJECT
public:
    // What the session uses of the USB device manager.
    struct Devices {
        std::function<QList<VnUsbDevice>()> list;
        std::function<std::shared_ptr<UsbHidCtrl>(const VnUsbDevice&, bool fresh)> hidCtrl;
    };
    // What the session uses of the HID configuration; its owner attaches them.
    struct HidConfigHooks {
        std::function<void(const QString& deviceKey, int progress)> progressChanged;
        std::function<void(const QString& deviceKey, UpgradeStatus status)> statusChanged;
        std::function<void(const QString& deviceKey)> initHidConfig;
        // Before statusChanged of a failure.
        std::function<void(const QString& deviceKey, UpgradeFailure why)> failed;
    };
    // Once a controller runs, a session that hears nothing from it, its device or the
    // HID channel for this long ends as timed out (the controllers' own waits are shorter).
    static constexpr int kSilenceLimitMs = 420000;

    // The process's session, bound to the process's coordinator and device manager: the one
    // the start-up installed, or with make-on-first-use the one made on the first call;
    // null once taken down. The first call binds the installed one.
    static DeviceUpgradeHelper* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<DeviceUpgradeHelper>& installed();
    // The program's: bound to the coordinator and to the device manager `usbManager`
    // answers by the first Instance() call, as the session made on first use was at its
    // making.
    static std::unique_ptr<DeviceUpgradeHelper> createUnbound(VnDeviceUpgradeManager* coordinator,
                                                              UsbDeviceManager* (*usbManager)());

    // Bound to the coordinator at once. Tests make their own, on a clock of their own
    // (steady-clock milliseconds).
    explicit DeviceUpgradeHelper(VnDeviceUpgradeManager* coordinator, vn::Clock clock = vn::Clock());
    ~DeviceUpgradeHelper() override;

    void setDevices(Devices devices);
    // Uses the manager's list and channels and receives its three signals, queued.
    void attachDeviceManager(UsbDeviceManager* manager);
    void setHidConfigHooks(HidConfigHooks hooks);
    bool hasHidConfigHooks() const
    {
        return hooks_.progressChanged || hooks_.statusChanged || hooks_.initHidConfig || hooks_.failed;
    }

    bool initHandleWithID(QString deviceKey, bool force);
    bool isUpgradingDevice(const QString& deviceKey) const;
    VnUsbDevice* getUSBHandle() { return session_; }
    // The session device's HID channel (the flashers take exchanges on it); may be null.
    std::shared_ptr<UsbHidCtrl> hidCtrl() const { return hidCtrlCur_; }
    BaseDeviceUpgradeController* createUpgController(DeviceType type);
    void finishUpgradeSession(UpgradeStatus status, UpgradeFailure why = UpgradeFailure::None);
    void stopRestartProbe();
    bool needPauseHid(quint16 vid, quint16 pid) const;
    bool isSessionDeviceOnArrival(quint16 vid, quint16 pid, const QString& sn) const;
    bool isSessionDeviceOnRemoval(quint16 vid, quint16 pid, const QString& sn) const;
    bool onCmdStartAck(QByteArray data, size_t len, bool pauseHid);
    bool onCmdEndAck(QByteArray data, size_t len);
    bool onCmdVerUpdAck(QByteArray data, size_t len);
    void probeRestartByHid();
    bool isWaitingRestart() const { return waitingRestart_; }

    // Builds the device key of a record (the registry's rule).
    static QString deviceKeyOf(const VnUsbDevice& device);

signals:
    void sigStartUpgradeIC(UpgradeICType type);
    void sigUpgradeDeviceRestart();

public slots:
    void onHidCmdSendReq(QByteArray data, int len);
    void onHidDataArrival(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t len);
    void restartHIDThread(bool pause);
    void onUpgProgressChg(int progress);
    void onUpgStaChg(UpgradeState state);
    void onNewDeviceArrival(quint16 vid, quint16 pid, QString sn, quint32 index, QString product, quint16 realPid);
    void onDeviceRemoved(quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realPid);
    void onUpgradeBtnClicked(const VnDeviceLocalInfo& info);
    void onOfflineUpgradeBtnClicked(const VnDeviceLocalInfo& info, const QString& filePath);
    void onOfflineDirUpgradeBtnClicked(const VnDeviceLocalInfo& info, const QString& dir);

private:
    struct Unbound {};
    DeviceUpgradeHelper(VnDeviceUpgradeManager* coordinator, UsbDeviceManager* (*usbManager)(), Unbound);
    // Gives the coordinator its controller factory and hears its two signals.
    void bindCoordinator();
    // Once, for the unbound one: the coordinator, then the device manager.
    void bind();

    void onWaitingRestart();
    // The session heard from its controller or device: the silence limit starts again.
    void heard();
    void onSilence();
    bool sessionDeviceListed() const;
    DeviceType sessionDeviceType() const;
    qint64 elapsedSinceTransferDone() const;
    bool isSessionSender(quint16 vid, quint16 pid, const QString& sn) const;
    // onHidDataArrival and the three acknowledgement handlers on a message decoded once.
    void onHidReport(const VnHidReport& report);
    bool startAck(const VnHidReply& reply, const quint8* bytes, bool pauseHid);
    bool endAck(const VnHidReply& reply, const quint8* bytes);
    bool verUpdAck(const VnHidReply& reply, const quint8* bytes);

    // The session may outlive it at exit.
    QPointer<VnDeviceUpgradeManager> coordinator_;
    vn::Clock clock_;
    bool bound_ = false;
    UsbDeviceManager* (*usbManager_)() = nullptr;
    Devices devices_;
    HidConfigHooks hooks_;
    VnUsbDevice record_;
    VnUsbDevice* session_ = nullptr;
    std::shared_ptr<UsbHidCtrl> hidCtrlCur_;
    bool forced_ = false;
    bool waitingRestart_ = false;
    bool removeSeen_ = false;
    // The session's controller refused its file before writing (sigImageRefused).
    bool imageRefused_ = false;
    vn::ClockTimer probeTimer_;
    vn::ClockTimer silenceTimer_;
    qint64 transferDoneMs_ = 0;  // 0: none
    bool staleReleased_ = false;
    qint64 ioBrokenMs_ = 0;
    quint64 channelBackMs_ = 0;
};
