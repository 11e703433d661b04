#pragma once

#include "VnMutex.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

enum class UartUpgSta : int {
    Idle = 0,
    Success = 1,
    Fail = 2,
    Timeout = 3,
    StartDevice = 4,
    StartTarget = 5,
    StartPartition = 6,
    SendFile = 7,
    EndPartition = 8,
    EndTarget = 9,
    UpdateVersion = 10,
    EndDevice = 11,
};
enum class UartUpgCmd : int {
    UpdateDeviceVer = 0
};
enum class UartUpgPhase : int {
    SendData = 0,
    DeviceApply = 1
};

struct UpgPartitionInfo {
    quint8 id = 0;
    QString filePath;
    QString fileName;
    QString md5;
    quint32 fileSize = 0;
};
using UpgPartitionInfo_T = UpgPartitionInfo;

// What the state machine sends to the device; each returns the frame length or -1.
class UartUpgradeLink {
public:
    virtual ~UartUpgradeLink() = default;
    virtual int sendCmdStartUpgradeTarget(quint8 target) = 0;
    virtual int sendCmdStartUpgradePartition(quint8 partition, QString name, quint32 size) = 0;
    virtual int sendCmdEndUpgradePartition(quint8 target, quint8 partition, QByteArray md5) = 0;
    virtual int sendCmdEndUpgradeTarget(quint8 target) = 0;
    virtual int sendCmdEndUpgradeDevice() = 0;
    virtual int sendBatchData(const QByteArray& data) = 0;
};

// The command sequence of a UART package upgrade: start device, per target start it,
// per partition announce, stream (2048-byte stop-and-wait chunks) and close it, close
// the target; then the optional version step, end device and the device's notifications.
// Every waiting state has a timeout counted on the owner's tick. Inputs may come from
// the owner's thread and (stream acknowledgements) from the link's thread: all state is
// under one lock, and the callbacks run under it (they must only queue their work).
class UartUpgradeFsm : public QObject {
public:
    static constexpr int kChunk = 2048;

    UartUpgradeFsm(std::shared_ptr<UartUpgradeLink> link, std::function<void(UartUpgCmd)> cmdCallback,
                   std::function<void(quint8, quint8, UartUpgSta, UartUpgSta)> staChgCallback,
                   std::function<void(UartUpgPhase, quint8, bool, quint32, quint32)> progressCallback);
    ~UartUpgradeFsm() override;

    // False (nothing kept) when the lists differ in length or a target has no partition.
    bool configPartitionInfos(QList<quint8> targets, QList<QList<UpgPartitionInfo>> partitions);
    void configTimeoutMs(quint64 ack, quint64 sendFile, quint64 endPartition, quint64 endDevice);
    void setNeedUpdateVer(bool need);
    void setFileNameConvertFunc(std::function<QString(const QString&)> func);

    // nowMs: the owner's clock.
    void afterCmdStartUpgradeDevice(quint64 nowMs);
    void onAckStartUpgradeDevice(bool ok, quint64 nowMs);
    void onAckStartUpgradeTarget(bool ok, quint64 nowMs);
    void onAckStartUpgradePartition(bool ok, quint64 nowMs);
    void onAckEndUpgradePartition(bool ok, quint64 nowMs);
    void onAckEndUpgradeTarget(bool ok, quint64 nowMs);
    void onAckUpdateDeviceVer(bool ok, quint64 nowMs);
    void onAckEndUpgradeDevice(bool ok, quint64 nowMs);
    void onNotifyUpgradeStaChg(quint8 target, bool ok, quint64 nowMs);
    void onAckStreamDataRecv(bool ok, quint64 nowMs);
    void onTimerSupply(quint64 nowMs);
    void onDeviceRestartComplete() {}
    // Ends a running sequence as failed (a cancel); nothing more is sent.
    void abort(quint64 nowMs);

    UartUpgSta state() const;
    static bool isFinal(UartUpgSta s)
    {
        return s == UartUpgSta::Success || s == UartUpgSta::Fail || s == UartUpgSta::Timeout;
    }

private:
    void chgUpgSta(UartUpgSta s, quint64 now) VN_REQUIRES(mutex_);
    void nextTarget(quint64 now, bool fromStartDevice) VN_REQUIRES(mutex_);
    void startUpgradeTarget(quint8 t, quint64 now) VN_REQUIRES(mutex_);
    void startUpgradePartition(quint8 t, quint8 i, quint64 now) VN_REQUIRES(mutex_);
    int sendPartitionFile(quint8 t, quint8 i, bool first, quint64 now) VN_REQUIRES(mutex_);
    void endUpgradeTarget(quint8 t, quint64 now) VN_REQUIRES(mutex_);
    void updateDeviceVer(quint64 now) VN_REQUIRES(mutex_);
    void endUpgradeDevice(quint64 now) VN_REQUIRES(mutex_);
    bool expect(UartUpgSta s, const char* input) const VN_REQUIRES(mutex_);
    // What a failed acknowledgement's log line names besides the input.
    enum class AckNames {
        None,
        Control,
        ControlAndPartition
    };
    // True for a good acknowledgement in state `s`; a failed one is logged and fails the upgrade.
    bool acked(UartUpgSta s, const char* input, bool ok, quint64 nowMs, AckNames names) VN_REQUIRES(mutex_);
    quint64 timeoutOf(UartUpgSta s) const VN_REQUIRES(mutex_);

    mutable vn::RecursiveMutex mutex_;
    bool needUpdateVer_ VN_GUARDED_BY(mutex_) = false;
    UartUpgSta curSta_ VN_GUARDED_BY(mutex_) = UartUpgSta::Idle;
    std::array<quint64, 12> staEnterMs_ VN_GUARDED_BY(mutex_){};
    quint8 upgControl_ VN_GUARDED_BY(mutex_) = 0;
    quint8 upgPartition_ VN_GUARDED_BY(mutex_) = 0;
    quint8 partitionCount_ VN_GUARDED_BY(mutex_) = 0;
    quint64 ackTimeoutMs_ VN_GUARDED_BY(mutex_) = 20000;
    quint64 sendFileTimeoutMs_ VN_GUARDED_BY(mutex_) = 360000;
    quint64 endPartitionTimeoutMs_ VN_GUARDED_BY(mutex_) = 360000;
    quint64 endDeviceTimeoutMs_ VN_GUARDED_BY(mutex_) = 360000;
    std::shared_ptr<UartUpgradeLink> link_;
    QMap<quint8, QList<UpgPartitionInfo>> partitionMap_ VN_GUARDED_BY(mutex_);
    qint64 sendIndex_ VN_GUARDED_BY(mutex_) = 0;
    qint64 fileSize_ VN_GUARDED_BY(mutex_) = 0;
    quint64 totalSize_ VN_GUARDED_BY(mutex_) = 0;
    quint64 sentSize_ VN_GUARDED_BY(mutex_) = 0;
    QList<quint8> needTargetList_ VN_GUARDED_BY(mutex_);
    QByteArray fileData_ VN_GUARDED_BY(mutex_);
    QByteArray md5Data_ VN_GUARDED_BY(mutex_);
    std::function<void(UartUpgCmd)> cmdCallback_;
    std::function<void(quint8, quint8, UartUpgSta, UartUpgSta)> staChgCallback_;
    std::function<void(UartUpgPhase, quint8, bool, quint32, quint32)> progressCallback_;
    std::function<QString(const QString&)> fileNameConvertFunc_ VN_GUARDED_BY(mutex_);
};
