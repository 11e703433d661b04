#include "UartUpgradeFsm.h"

#include <QDebug>
#include <QFile>

#include <algorithm>

namespace {

int num(UartUpgSta s)
{
    return int(s);
}

}  // namespace

UartUpgradeFsm::UartUpgradeFsm(std::shared_ptr<UartUpgradeLink> link, std::function<void(UartUpgCmd)> cmdCallback,
                               std::function<void(quint8, quint8, UartUpgSta, UartUpgSta)> staChgCallback,
                               std::function<void(UartUpgPhase, quint8, bool, quint32, quint32)> progressCallback)
    : link_(std::move(link)), cmdCallback_(std::move(cmdCallback)), staChgCallback_(std::move(staChgCallback)),
      progressCallback_(std::move(progressCallback))
{}

UartUpgradeFsm::~UartUpgradeFsm() = default;

UartUpgSta UartUpgradeFsm::state() const
{
    vn::LockGuard lock(mutex_);
    return curSta_;
}

bool UartUpgradeFsm::configPartitionInfos(QList<quint8> targets, QList<QList<UpgPartitionInfo>> partitions)
{
    vn::LockGuard lock(mutex_);
    qInfo() << "configPartitionInfos begin";
    if (targets.size() != partitions.size()) {
        qCritical() << "configPartitionInfos error, targets:" << targets.size()
                    << ", partition lists:" << partitions.size();
        return false;
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (partitions.at(i).isEmpty() || partitions.at(i).size() > 255) {
            qCritical() << "configPartitionInfos error, target without partitions:" << targets.at(i);
            return false;
        }
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        partitionMap_[targets.at(i)] = partitions.at(i);
        needTargetList_.append(targets.at(i));
        for (const UpgPartitionInfo& p : partitions.at(i))
            totalSize_ += p.fileSize;
    }
    qInfo() << "configPartitionInfos end, needTargetList_ size is:" << needTargetList_.size();
    return true;
}

void UartUpgradeFsm::configTimeoutMs(quint64 ack, quint64 sendFile, quint64 endPartition, quint64 endDevice)
{
    vn::LockGuard lock(mutex_);
    ackTimeoutMs_ = ack;
    sendFileTimeoutMs_ = sendFile;
    endPartitionTimeoutMs_ = endPartition;
    endDeviceTimeoutMs_ = endDevice;
}

void UartUpgradeFsm::setNeedUpdateVer(bool need)
{
    vn::LockGuard lock(mutex_);
    needUpdateVer_ = need;
}

void UartUpgradeFsm::setFileNameConvertFunc(std::function<QString(const QString&)> func)
{
    vn::LockGuard lock(mutex_);
    fileNameConvertFunc_ = std::move(func);
}

void UartUpgradeFsm::chgUpgSta(UartUpgSta s, quint64 now)
{
    const UartUpgSta old = curSta_;
    staEnterMs_[size_t(num(s))] = now;
    curSta_ = s;
    qInfo() << "chgUpgSta from:" << num(old) << ", to" << num(s);
    staChgCallback_(upgControl_, upgPartition_, old, s);
}

bool UartUpgradeFsm::expect(UartUpgSta s, const char* input) const
{
    if (curSta_ == s)
        return true;
    qWarning().noquote() << QString::fromLatin1(input) + QStringLiteral(" Not From");
    return false;
}

bool UartUpgradeFsm::acked(UartUpgSta s, const char* input, bool ok, quint64 nowMs, AckNames names)
{
    if (!expect(s, input))
        return false;
    if (ok)
        return true;
    {
        QDebug error = qCritical();  // written out at the end of this block, before the state change's line
        if (names == AckNames::None)
            error << input << "error";
        else
            error << input << "error, control:" << upgControl_;
        if (names == AckNames::ControlAndPartition)
            error << ", partition:" << upgPartition_;
    }
    chgUpgSta(UartUpgSta::Fail, nowMs);
    return false;
}

void UartUpgradeFsm::afterCmdStartUpgradeDevice(quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (isFinal(curSta_))
        return;
    chgUpgSta(UartUpgSta::StartDevice, nowMs);
}

void UartUpgradeFsm::nextTarget(quint64 now, bool fromStartDevice)
{
    if (!needTargetList_.isEmpty()) {
        startUpgradeTarget(needTargetList_.takeFirst(), now);
    } else if (needUpdateVer_) {
        updateDeviceVer(now);
    } else if (fromStartDevice) {
        qCritical() << "onAckStartUpgradeDevice error, no needTargetList_ and needUpdateVer_ is false";
        chgUpgSta(UartUpgSta::Fail, now);
    } else {
        endUpgradeDevice(now);
    }
}

void UartUpgradeFsm::onAckStartUpgradeDevice(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!acked(UartUpgSta::StartDevice, "onAckStartUpgradeDevice", ok, nowMs, AckNames::None))
        return;
    nextTarget(nowMs, true);
}

void UartUpgradeFsm::startUpgradeTarget(quint8 t, quint64 now)
{
    upgControl_ = t;
    upgPartition_ = 0;
    partitionCount_ = quint8(partitionMap_.value(t).size());
    chgUpgSta(UartUpgSta::StartTarget, now);
    qInfo() << "startUpgradeTarget, upgControl_:" << t << ", upgPartition_:" << upgPartition_;
    link_->sendCmdStartUpgradeTarget(t);
}

void UartUpgradeFsm::onAckStartUpgradeTarget(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!acked(UartUpgSta::StartTarget, "onAckStartUpgradeTarget", ok, nowMs, AckNames::Control))
        return;
    startUpgradePartition(upgControl_, 0, nowMs);
}

void UartUpgradeFsm::startUpgradePartition(quint8 t, quint8 i, quint64 now)
{
    chgUpgSta(UartUpgSta::StartPartition, now);
    const UpgPartitionInfo p = partitionMap_.value(t).value(i);
    const QString name = fileNameConvertFunc_ ? fileNameConvertFunc_(p.fileName) : p.fileName;
    qInfo() << "startUpgradePartition, upgControl_:" << t << ", upgPartition_:" << i;
    link_->sendCmdStartUpgradePartition(quint8(i + 1), name, p.fileSize);
}

void UartUpgradeFsm::onAckStartUpgradePartition(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!acked(UartUpgSta::StartPartition, "onAckStartUpgradePartition", ok, nowMs, AckNames::ControlAndPartition))
        return;
    chgUpgSta(UartUpgSta::SendFile, nowMs);
    if (sendPartitionFile(upgControl_, upgPartition_, true, nowMs) != 0)
        chgUpgSta(UartUpgSta::Fail, nowMs);
}

int UartUpgradeFsm::sendPartitionFile(quint8 t, quint8 i, bool first, quint64 now)
{
    if (first) {
        const UpgPartitionInfo p = partitionMap_.value(t).value(i);
        md5Data_ = p.md5.toUtf8();
        QFile file(p.filePath);
        if (!file.exists()) {
            qCritical() << "file not exists:" << p.filePath;
            return -1;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical() << "failed to open file:" << file.errorString();
            return -1;
        }
        fileData_ = file.readAll();
        file.close();
        sendIndex_ = 0;
        fileSize_ = fileData_.size();
        if (fileSize_ == 0) {
            qWarning() << "文件为空:" << p.filePath;
            return -1;
        }
        // The announced size is what the device expects to receive.
        if (quint64(fileSize_) != p.fileSize) {
            qCritical() << "file size changed:" << p.filePath << ", announced:" << p.fileSize << ", read:" << fileSize_;
            return -1;
        }
        qInfo() << "read_data size:" << fileSize_;
    }
    if (sendIndex_ < fileSize_) {
        const qsizetype n = qsizetype(std::min<qint64>(fileSize_ - sendIndex_, kChunk));
        const int sent = link_->sendBatchData(fileData_.mid(qsizetype(sendIndex_), n));
        if (sent < 0) {
            qWarning() << "发送失败 control:" << t << ", partition:" << i << ", index:" << sendIndex_;
            return -1;
        }
        if (sendIndex_ % 1024000 == 0)
            qInfo() << "sendIndex:" << sendIndex_;
        qDebug() << "R4710UpgradeFsm sendBatchData:" << sendIndex_;
        sendIndex_ += n;
        sentSize_ += quint64(n);
        progressCallback_(UartUpgPhase::SendData, t, false, quint32(std::min<quint64>(totalSize_, 0xFFFFFFFFu)),
                          quint32(std::min<quint64>(sentSize_, 0xFFFFFFFFu)));
    } else {
        chgUpgSta(UartUpgSta::EndPartition, now);
        qInfo() << "endUpgradePartition, upgControl_:" << t << ", upgPartition_:" << i;
        link_->sendCmdEndUpgradePartition(t, quint8(i + 1), md5Data_);
    }
    return 0;
}

void UartUpgradeFsm::onAckStreamDataRecv(bool ok, quint64 nowMs)
{
    Q_UNUSED(ok);
    vn::LockGuard lock(mutex_);
    if (!expect(UartUpgSta::SendFile, "onAckStreamDataRecv"))
        return;
    staEnterMs_[size_t(num(UartUpgSta::SendFile))] = nowMs;
    sendPartitionFile(upgControl_, upgPartition_, false, nowMs);
}

void UartUpgradeFsm::onAckEndUpgradePartition(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!acked(UartUpgSta::EndPartition, "onAckEndUpgradePartition", ok, nowMs, AckNames::ControlAndPartition))
        return;
    if (int(upgPartition_) >= int(partitionCount_) - 1) {
        endUpgradeTarget(upgControl_, nowMs);
    } else {
        ++upgPartition_;
        startUpgradePartition(upgControl_, upgPartition_, nowMs);
    }
}

void UartUpgradeFsm::endUpgradeTarget(quint8 t, quint64 now)
{
    chgUpgSta(UartUpgSta::EndTarget, now);
    qInfo() << "endUpgradeTarget, upgControl_:" << t;
    link_->sendCmdEndUpgradeTarget(t);
}

void UartUpgradeFsm::onAckEndUpgradeTarget(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!acked(UartUpgSta::EndTarget, "onAckEndUpgradeTarget", ok, nowMs, AckNames::Control))
        return;
    nextTarget(nowMs, false);
}

void UartUpgradeFsm::updateDeviceVer(quint64 now)
{
    qInfo() << "updateDeviceVer";
    chgUpgSta(UartUpgSta::UpdateVersion, now);
    cmdCallback_(UartUpgCmd::UpdateDeviceVer);
}

void UartUpgradeFsm::onAckUpdateDeviceVer(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!acked(UartUpgSta::UpdateVersion, "onAckUpdateDeviceVer", ok, nowMs, AckNames::None))
        return;
    endUpgradeDevice(nowMs);
}

void UartUpgradeFsm::endUpgradeDevice(quint64 now)
{
    chgUpgSta(UartUpgSta::EndDevice, now);
    qInfo() << "endUpgradeDevice, upgControl_:" << upgControl_ << ", upgPartition_:" << upgPartition_;
    link_->sendCmdEndUpgradeDevice();
}

void UartUpgradeFsm::onAckEndUpgradeDevice(bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!expect(UartUpgSta::EndDevice, "onAckEndUpgradeDevice"))
        return;
    if (!ok)
        qCritical() << "onAckEndUpgradeDevice error";
    chgUpgSta(ok ? UartUpgSta::Success : UartUpgSta::Fail, nowMs);
}

void UartUpgradeFsm::onNotifyUpgradeStaChg(quint8 target, bool ok, quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (!expect(UartUpgSta::EndDevice, "onNotifyUpgradeStaChg"))
        return;
    qInfo() << "onNotifyUpgradeStaChg control:" << target << ", sta:" << (ok ? "true" : "false");
    if (!ok)
        chgUpgSta(UartUpgSta::Fail, nowMs);
    staEnterMs_[size_t(num(curSta_))] = nowMs;
    progressCallback_(UartUpgPhase::DeviceApply, target, ok, 0, 0);
}

quint64 UartUpgradeFsm::timeoutOf(UartUpgSta s) const
{
    switch (s) {
    case UartUpgSta::EndDevice: return endDeviceTimeoutMs_;
    case UartUpgSta::EndPartition: return endPartitionTimeoutMs_;
    case UartUpgSta::SendFile: return sendFileTimeoutMs_;
    default: return ackTimeoutMs_;
    }
}

void UartUpgradeFsm::onTimerSupply(quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    const int s = num(curSta_);
    if (s < num(UartUpgSta::StartDevice) || s > num(UartUpgSta::EndDevice))
        return;
    quint64& stamp = staEnterMs_[size_t(s)];
    if (stamp == 0 || stamp >= nowMs) {
        stamp = nowMs;
        return;
    }
    if (nowMs - stamp <= timeoutOf(curSta_))
        return;
    qCritical() << "Timeout, sta:" << s << ", control:" << upgControl_ << ", partition:" << upgPartition_
                << ", enterMs:" << stamp << ", curMs:" << nowMs;
    if (curSta_ == UartUpgSta::UpdateVersion)
        endUpgradeDevice(nowMs);
    else
        chgUpgSta(UartUpgSta::Timeout, nowMs);
}

void UartUpgradeFsm::abort(quint64 nowMs)
{
    vn::LockGuard lock(mutex_);
    if (curSta_ == UartUpgSta::Idle || isFinal(curSta_))
        return;
    qWarning() << "upgrade stopped, state:" << num(curSta_);
    chgUpgSta(UartUpgSta::Fail, nowMs);
}
