#pragma once

#include "BaseDeviceUpgradeController.h"
#include "UartUpgradeFsm.h"
#include "VnClock.h"
#include "VnClockTimer.h"
#include "VnUsbDevice.h"
#include "lib_vlink_ctrl_header.h"

#include <QList>
#include <QThread>

#include <atomic>
#include <memory>

class PostDeviceRemoteInfo;
class UsbUartCtrl;

// Base of the controllers that write a firmware package over the device's USB serial
// link: opens the link on a worker thread, checks the model, feeds the state machine
// with the device's replies and a 100 ms tick, and turns its callbacks into the
// controller's signals (always emitted on the controller's thread). Subclasses say
// which files make which target and how the transfer starts.
class UartUpgradeController : public BaseDeviceUpgradeController {
    Q_OBJECT
public:
    static constexpr int kBaudRate = 2000000;
    static constexpr qint64 kLinkCreateTimeoutMs = 10000;

    // record: the device under upgrade (null: the upgrade fails at once).
    UartUpgradeController(QObject* parent, const VnUsbDevice* record, vn::Clock clock = vn::Clock());
    ~UartUpgradeController() override;

    void configTimeoutMs(quint64 ackMs, quint64 sendFileMs, quint64 endPartitionMs, quint64 endDeviceMs);
    void setNeedUpdateVer(bool need);
    void setFileNameConvertFunc(std::function<QString(const QString&)> func);

    bool initUpgradeModel(VnUpgradeInfoModel* model) override;
    void onDeviceRestartComplete() override;
    bool isReadyRelease() override { return readyRelease_.load(); }
    // Ends a running transfer (nothing more is sent), closes the link and reports the
    // controller ready for release.
    void stopUpgrade() override;
    void onCmdVerUpdAck(quint8 status) override;

    // What the first bytes of a file say it is when that is plainly not firmware (for
    // example "an HTML page", "a ZIP archive"); empty otherwise.
    static QString notFirmwareKind(const QByteArray& head);

    // One decoded control frame of the device into the state machine: upgrade replies
    // (function type 9, response flag, status 0x20 is success) and notifications.
    static void dispatchReply(UartUpgradeFsm& fsm, const VLINK_HEADER_T_CTRL& header, const QByteArray& payload,
                              quint64 now);

    virtual bool parseModelInfo() = 0;
    virtual bool parseModelInfoOffline();

public slots:
    void onUartCreate(bool ok);
    void onCmdRecv(const VLINK_HEADER_T_CTRL& header, const QByteArray& payload);
    void onSeedTimerOut();

protected:
    // Asks the link to open and arms the creation watch.
    void createLink();
    quint64 nowMs() const { return quint64(clock_.nowMs()); }

    PostDeviceRemoteInfo* remoteInfo_ = nullptr;
    quint8 targetCount_ = 0;
    quint8 applyCount_ = 0;
    int upgProgress_ = 0;
    QList<quint8> targetList_;
    QList<QList<UpgPartitionInfo>> partitionInfos_;
    std::shared_ptr<UsbUartCtrl> uartCtrl_;

private:
    void onStreamAckRecv(bool ok);
    void onUpgCmdRecv(UartUpgCmd cmd);
    void onUpgStaChg(quint8 target, quint8 partition, UartUpgSta from, UartUpgSta to);
    void onUpgProgressChg(UartUpgPhase phase, quint8 target, bool ok, quint32 total, quint32 done);
    void queueStatus(UpgradeState state);
    bool checkPartitionFiles() const;
    // Why a partition file is not the file its record names (MD5); empty when each is.
    QString partitionRecordFault() const;
    // Why a partition file is plainly not firmware (a web page, an archive or a document by
    // its first bytes); empty when none is.
    QString partitionContentFault() const;

    vn::Clock clock_;
    quint64 uartCreateMs_ = 0;
    bool linkGivenUp_ = false;
    vn::ClockTimer seedTimer_;
    std::shared_ptr<UartUpgradeFsm> upgradeFsm_;
    QThread* threadMy_ = nullptr;
    std::shared_ptr<std::atomic<bool>> threadDone_;
    std::atomic<bool> readyRelease_{false};
    std::atomic<bool> stopped_{false};
};
