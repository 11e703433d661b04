#include "UartUpgradeController.h"

#include "PostDeviceClientSevice.h"
#include "UsbUartCtrl.h"
#include "VnDeviceUpgrade.h"
#include "VnHandedOverConnect.h"
#include "VnHidChecksum.h"
#include "VnThreadName.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr quint8 kUpgradeFunction = 9;
constexpr quint8 kReplyOk = 0x20;

// The state machine's sends, over the serial link.
class UartLinkAdapter final : public UartUpgradeLink {
public:
    explicit UartLinkAdapter(std::shared_ptr<UsbUartCtrl> link) : link_(std::move(link)) {}
    int sendCmdStartUpgradeTarget(quint8 target) override { return link_->sendCmdStartUpgradeTarget(target); }
    int sendCmdStartUpgradePartition(quint8 partition, QString name, quint32 size) override
    {
        return link_->sendCmdStartUpgradePartition(partition, name, size);
    }
    int sendCmdEndUpgradePartition(quint8 target, quint8 partition, QByteArray md5) override
    {
        return link_->sendCmdEndUpgradePartition(target, partition, md5);
    }
    int sendCmdEndUpgradeTarget(quint8 target) override { return link_->sendCmdEndUpgradeTarget(target); }
    int sendCmdEndUpgradeDevice() override { return link_->sendCmdEndUpgradeDevice(); }
    int sendBatchData(const QByteArray& data) override { return link_->sendBatchData(data); }

private:
    std::shared_ptr<UsbUartCtrl> link_;
};

}  // namespace

UartUpgradeController::UartUpgradeController(QObject* parent, const VnUsbDevice* record, vn::Clock clock)
    : BaseDeviceUpgradeController(parent), clock_(clock), seedTimer_(clock)
{
    if (!record) {
        qCritical() << "handle is null!";
        queueStatus(UpgradeFailed);
        return;
    }
    uartCtrl_ = std::make_shared<UsbUartCtrl>(*record, kBaudRate);
    vn::connectHandedOver(uartCtrl_.get(), &UsbUartCtrl::resCreateSig, this, &UartUpgradeController::onUartCreate);
    vn::connectHandedOver(uartCtrl_.get(), &UsbUartCtrl::cmdRecvSig, this, &UartUpgradeController::onCmdRecv);
    uartCtrl_->setStreamAckRecvCallback([this](bool ok) { onStreamAckRecv(ok); });

    threadMy_ = new QThread();
    // Set on the worker as its last act: what the destructor's wait orders after it.
    threadDone_ = std::make_shared<std::atomic<bool>>(false);
    connect(
        threadMy_, &QThread::finished, threadMy_,
        [done = threadDone_] { done->store(true, std::memory_order_release); }, Qt::DirectConnection);
    connect(threadMy_, &QThread::finished, threadMy_, &QObject::deleteLater);
    uartCtrl_->moveToThread(threadMy_);
    connect(
        threadMy_, &QThread::started, threadMy_, [] { vnSetThreadName("[UPGRADE][Uart upgrade]"); },
        Qt::DirectConnection);
    threadMy_->start();
    qDebug() << "threadMy:" << threadMy_;

    connect(&seedTimer_, &vn::ClockTimer::timeout, this, &UartUpgradeController::onSeedTimerOut);
    seedTimer_.start(100);

    upgradeFsm_ = std::make_shared<UartUpgradeFsm>(
        std::make_shared<UartLinkAdapter>(uartCtrl_), [this](UartUpgCmd cmd) { onUpgCmdRecv(cmd); },
        [this](quint8 t, quint8 p, UartUpgSta from, UartUpgSta to) { onUpgStaChg(t, p, from, to); },
        [this](UartUpgPhase phase, quint8 t, bool ok, quint32 total, quint32 done) {
            onUpgProgressChg(phase, t, ok, total, done);
        });
}

UartUpgradeController::~UartUpgradeController()
{
    qInfo() << "~UartUpgradeController()";
    if (uartCtrl_) {
        disconnect(uartCtrl_.get(), nullptr, this, nullptr);
        uartCtrl_->setStreamAckRecvCallback({});
        uartCtrl_->destroyResource();
        while (!uartCtrl_->resourceCleanEnd() && threadMy_ && threadMy_->isRunning())
            QThread::msleep(1);
    } else {
        qCritical() << "uartCtrl_ is nullptr";
    }
    seedTimer_.stop();
    disconnect(&seedTimer_, nullptr, this, nullptr);
    if (threadMy_) {
        uartCtrl_->quitThread();
        threadMy_->quit();
        threadMy_->wait();
        while (!threadDone_->load(std::memory_order_acquire))
            QThread::yieldCurrentThread();
    } else {
        qCritical() << "threadMy_ is nullptr";
    }
    upgradeFsm_.reset();
    uartCtrl_.reset();
}

void UartUpgradeController::queueStatus(UpgradeState state)
{
    enqueueTask([this, state] { emit sigUpgradeStatusChanged(state); });
}

void UartUpgradeController::configTimeoutMs(quint64 ackMs, quint64 sendFileMs, quint64 endPartitionMs,
                                            quint64 endDeviceMs)
{
    if (upgradeFsm_)
        upgradeFsm_->configTimeoutMs(ackMs, sendFileMs, endPartitionMs, endDeviceMs);
}

void UartUpgradeController::setNeedUpdateVer(bool need)
{
    if (upgradeFsm_)
        upgradeFsm_->setNeedUpdateVer(need);
}

void UartUpgradeController::setFileNameConvertFunc(std::function<QString(const QString&)> func)
{
    if (upgradeFsm_)
        upgradeFsm_->setFileNameConvertFunc(std::move(func));
}

bool UartUpgradeController::parseModelInfoOffline()
{
    qCritical() << "offline upgrade is not supported by this controller";
    return false;
}

bool UartUpgradeController::checkPartitionFiles() const
{
    for (const QList<UpgPartitionInfo>& list : partitionInfos_) {
        if (list.isEmpty()) {
            qCritical() << "upgrade target without partition files";
            return false;
        }
        for (const UpgPartitionInfo& p : list) {
            const QFileInfo info(p.filePath);
            if (!info.isFile() || info.size() <= 0 || quint64(info.size()) != p.fileSize) {
                qCritical() << "partition file missing or of another size:" << p.filePath
                            << ", expected:" << p.fileSize;
                return false;
            }
        }
    }
    return true;
}

QString UartUpgradeController::notFirmwareKind(const QByteArray& head)
{
    const auto at = [&head](qsizetype offset, QByteArrayView magic) {
        return head.size() >= offset + magic.size() && QByteArrayView(head).sliced(offset, magic.size()) == magic;
    };
    if (at(0, "PK\x03\x04") || at(0, "PK\x05\x06") || at(0, "PK\x07\x08"))
        return QStringLiteral("a ZIP archive");
    if (at(0, QByteArrayView("7z\xBC\xAF\x27\x1C", 6)))
        return QStringLiteral("a 7z archive");
    if (at(0, "Rar!\x1A\x07"))
        return QStringLiteral("a RAR archive");
    if (at(257, "ustar"))
        return QStringLiteral("a tar archive");
    if (at(0, "%PDF-"))
        return QStringLiteral("a PDF document");
    if (at(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("an Office document");
    // Markup: after a byte-order mark and blanks, a tag that opens a web page or XML.
    QByteArray text = head.left(512);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed().toLower();
    if (text.startsWith("<!doctype html") || text.startsWith("<html") || text.startsWith("<head") ||
        text.startsWith("<body"))
        return QStringLiteral("an HTML page");
    if (text.startsWith("<?xml"))
        return QStringLiteral("an XML document");
    return {};
}

QString UartUpgradeController::partitionContentFault() const
{
    for (const QList<UpgPartitionInfo>& list : partitionInfos_) {
        for (const UpgPartitionInfo& p : list) {
            QFile f(p.filePath);
            if (!f.open(QIODevice::ReadOnly))
                return QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(p.filePath).fileName(), f.errorString());
            if (const QString kind = notFirmwareKind(f.read(512)); !kind.isEmpty())
                return QStringLiteral("%1 is %2, not firmware (%3 bytes)")
                    .arg(QFileInfo(p.filePath).fileName(), kind)
                    .arg(f.size());
        }
    }
    return {};
}

QString UartUpgradeController::partitionRecordFault() const
{
    for (const QList<UpgPartitionInfo>& list : partitionInfos_) {
        for (const UpgPartitionInfo& p : list) {
            if (p.md5.isEmpty())
                continue;
            const QString md5 = VnDeviceUpgrade::calFileMd5(p.filePath);
            if (md5 != p.md5.toLower())
                return QStringLiteral("%1 is not the file of the firmware record (MD5 %2, the record's %3, %4 bytes)")
                    .arg(p.fileName, md5, p.md5.toLower())
                    .arg(p.fileSize);
        }
    }
    return {};
}

bool UartUpgradeController::initUpgradeModel(VnUpgradeInfoModel* model)
{
    if (!model) {
        queueStatus(UpgradeFailed);
        return false;
    }
    BaseDeviceUpgradeController::initUpgradeModel(model);
    bool parsed = false;
    if (model->isOfflineMode()) {
        qInfo() << "offline upgrade, skip remote info and version check";
        parsed = parseModelInfoOffline();
    } else {
        VnDeviceRemoteInfo* remote = model->getRemoteInfo();
        if (!remote) {
            qCritical() << "remoteInfo is null!";
            queueStatus(UpgradeFailed);
            return false;
        }
        remoteInfo_ = dynamic_cast<PostDeviceRemoteInfo*>(remote);
        if (!remoteInfo_) {
            qCritical() << "remoteInfo cast fail!";
            queueStatus(UpgradeFailed);
            return false;
        }
        const QString local = model->getLocalInfo().displayVersion;
        if (!local.isEmpty() && VnDeviceUpgrade::compareSingleVersion(local, remoteInfo_->version) == 1) {
            qInfo() << "no need to upgrade, local version:" << local << ", remote version:" << remoteInfo_->version;
            queueStatus(UpgradeFailed);
            return false;
        }
        parsed = parseModelInfo();
    }
    if (!parsed || targetList_.size() != partitionInfos_.size() || !checkPartitionFiles()) {
        queueStatus(UpgradeFailed);
        return false;
    }
    // Before the link opens: each file is the one its record names (a picked file has none),
    // and none is plainly something else than firmware.
    QString fault = model->isOfflineMode() ? QString() : partitionRecordFault();
    if (fault.isEmpty())
        fault = partitionContentFault();
    if (!fault.isEmpty()) {
        qCritical().noquote() << "firmware file refused before the link opens:" << fault;
        enqueueTask([this, fault] {
            emit sigImageRefused(fault);
            emit sigUpgradeStatusChanged(UpgradeFailed);
        });
        return false;
    }
    if (!upgradeFsm_) {
        qCritical() << "upgradeFsm_ is nullptr";
        queueStatus(UpgradeFailed);
        return false;
    }
    if (!upgradeFsm_->configPartitionInfos(targetList_, partitionInfos_)) {
        queueStatus(UpgradeFailed);
        return false;
    }
    return true;
}

void UartUpgradeController::createLink()
{
    if (!uartCtrl_ || stopped_.load())
        return;
    uartCreateMs_ = nowMs();
    uartCtrl_->createResource();
}

void UartUpgradeController::onDeviceRestartComplete()
{
    if (upgradeFsm_)
        upgradeFsm_->onDeviceRestartComplete();
}

void UartUpgradeController::stopUpgrade()
{
    stopped_.store(true);
    uartCreateMs_ = 0;
    if (upgradeFsm_)
        upgradeFsm_->abort(nowMs());
    if (uartCtrl_)
        uartCtrl_->destroyResource();
    readyRelease_.store(true);
    enqueueTask([this] { stopUpgradeComplete(); });
}

void UartUpgradeController::onCmdVerUpdAck(quint8 status)
{
    if (upgradeFsm_)
        upgradeFsm_->onAckUpdateDeviceVer(status == kReplyOk, nowMs());
}

void UartUpgradeController::onUartCreate(bool ok)
{
    uartCreateMs_ = 0;
    // After the watch gave up (already reported) or a stop, a late answer changes nothing.
    if (stopped_.load() || linkGivenUp_)
        return;
    if (ok) {
        uartCtrl_->sendCmdStartUpgradeDevice();
        upgradeFsm_->afterCmdStartUpgradeDevice(nowMs());
    } else {
        readyRelease_.store(true);
        queueStatus(UpgradeFailed);
    }
}

void UartUpgradeController::onCmdRecv(const VLINK_HEADER_T_CTRL& header, const QByteArray& payload)
{
    if (upgradeFsm_)
        dispatchReply(*upgradeFsm_, header, payload, nowMs());
}

void UartUpgradeController::dispatchReply(UartUpgradeFsm& fsm, const VLINK_HEADER_T_CTRL& header,
                                          const QByteArray& payload, quint64 now)
{
    if ((header.type & 0x1F) != kUpgradeFunction)
        return;
    const bool response = (header.check & 0x10) != 0;
    qDebug() << "onCmdRecv cmd:" << header.subcmd << ", index:" << response;
    if (!response || payload.isEmpty())
        return;
    const bool ok = quint8(payload.at(0)) == kReplyOk;
    switch (header.subcmd) {
    case 0: fsm.onAckStartUpgradeDevice(ok, now); break;
    case 1: fsm.onAckStartUpgradeTarget(ok, now); break;
    case 2: fsm.onAckStartUpgradePartition(ok, now); break;
    case 3: fsm.onAckEndUpgradePartition(ok, now); break;
    case 4: fsm.onAckEndUpgradeTarget(ok, now); break;
    case 5: fsm.onAckEndUpgradeDevice(ok, now); break;
    case 6:
        fsm.onNotifyUpgradeStaChg(quint8(payload.at(0)), payload.size() > 1 && quint8(payload.at(1)) == kReplyOk, now);
        break;
    default: break;
    }
}

void UartUpgradeController::onStreamAckRecv(bool ok)
{
    if (upgradeFsm_)
        upgradeFsm_->onAckStreamDataRecv(ok, nowMs());
}

void UartUpgradeController::onSeedTimerOut()
{
    const quint64 now = nowMs();
    if (uartCreateMs_ != 0 && now > uartCreateMs_ + quint64(kLinkCreateTimeoutMs)) {
        qInfo() << "Wait uart create timeout.";
        uartCreateMs_ = 0;
        linkGivenUp_ = true;
        readyRelease_.store(true);
        queueStatus(UpgradeFailed);
    }
    if (upgradeFsm_)
        upgradeFsm_->onTimerSupply(now);
}

void UartUpgradeController::onUpgCmdRecv(UartUpgCmd cmd)
{
    if (cmd != UartUpgCmd::UpdateDeviceVer)
        return;
    if (!remoteInfo_) {
        qWarning() << "offline upgrade, no remote version to update";
        return;
    }
    const QString version = remoteInfo_->version;
    enqueueTask([this, version] {
        QByteArray out;
        if (genUpdateVersionCmd(version, out))
            emit sigSendHidCmd(out, int(out.size()));
        else
            qCritical() << "genUpdateVersionCmd fail, version=" << version;
    });
}

void UartUpgradeController::onUpgStaChg(quint8 target, quint8 partition, UartUpgSta from, UartUpgSta to)
{
    Q_UNUSED(target);
    Q_UNUSED(partition);
    qInfo() << "UartUpgradeController::onUpgStaChg,from:" << int(from) << "to:" << int(to);
    if (stopped_.load())
        return;
    switch (to) {
    case UartUpgSta::Fail:
    case UartUpgSta::Timeout:
        readyRelease_.store(true);
        queueStatus(UpgradeFailed);
        break;
    case UartUpgSta::StartDevice: queueStatus(UpgradeStarted); break;
    case UartUpgSta::Success:
        readyRelease_.store(true);
        queueStatus(UpgradeSucceeded);
        break;
    default: queueStatus(UpgradeInProgress); break;
    }
}

void UartUpgradeController::onUpgProgressChg(UartUpgPhase phase, quint8 target, bool ok, quint32 total, quint32 done)
{
    Q_UNUSED(target);
    int value = 0;
    if (phase == UartUpgPhase::SendData) {
        value = total == 0 ? 0 : int(std::min<quint64>(quint64(done) * 50 / total, 50));
    } else if (phase == UartUpgPhase::DeviceApply) {
        if (!ok)
            return;
        applyCount_ = quint8(std::min(int(applyCount_) + 1, 255));
        value = 50 + (targetCount_ == 0 ? 50 : int(applyCount_) * 50 / int(targetCount_));
        qDebug() << "upgProgress_ chg:" << value;
    } else {
        return;
    }
    // Progress only grows and never passes 100.
    value = std::min(value, 100);
    if (value <= upgProgress_)
        return;
    upgProgress_ = value;
    enqueueTask([this, value] { emit sigProgressUpdate(value); });
}
